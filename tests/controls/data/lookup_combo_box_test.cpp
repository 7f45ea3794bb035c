// The lookup combo box: its registrations, new properties, the list width of
// its columns, the circular source check, properties assigned into a box bound
// to a lookup field; on a shown form with real keys and mouse over a list of
// names: typed letters complete and narrow the grid, Enter and a click on a row
// take the key, Esc keeps the value, and a header click sorts the list.
#include "controls/data/lookup/lookup_combo_box.h"

#include <gtest/gtest.h>

#include "controls/data/db/db_edit_defaults.h"
#include "controls/data/lookup/lookup_grid_view_info.h"
#include "controls/data/lookup/registered_repository_items.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/properties.h"
#include "tests/controls/data/db_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Checks the lookup combo box first without a window, through its registries, properties and
// filter helper, then bound to a data field, and last on a shown form driven by keys and clicks.
// In the bound tests a provider passes the field's settings to the box's properties. The form
// tests look names up in a small table by key. Input there takes effect as messages are pumped, so
// these tests wait for the expected state before they go on.
TEST(LookupComboBox, IsRegisteredWithItsItemAndFilterHelper) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxLookupComboBoxProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"LookupComboBox|Represents a lookup combo box control", registry->Descriptions(index));
    EXPECT_EQ(FilterEditsController()->GetClass(TqxLookupComboBoxProperties::StaticClass()),
              TqxFilterLookupComboBoxHelper::StaticClass());
    // Plain combo boxes keep their own helper.
    EXPECT_EQ(FilterEditsController()->GetClass(TqxComboBoxProperties::StaticClass()),
              TqxFilterComboBoxHelper::StaticClass());

    // A lookup field is edited by the registered lookup item: no header, no grid lines.
    qv_test::ShopData shop(3, 0);
    TqxEditRepositoryItem* item = EditDBRepositoryItems()->GetItemByField(shop.orders->FieldByName(L"CustName"));
    ASSERT_TRUE(item && item->InheritsFrom(TqxEditRepositoryLookupComboBoxItem::StaticClass()));
    auto* properties = static_cast<TqxEditRepositoryLookupComboBoxItem*>(item)->Properties();
    EXPECT_EQ(glNone, properties->ListOptions()->GridLines());
    EXPECT_FALSE(properties->ListOptions()->ShowHeader());
    EXPECT_EQ(lsEditFixedList, properties->DropDownListStyle());

    TqxLookupComboBox box(nullptr);
    for (const wchar_t* name : {L"ListSource", L"ListColumns", L"ListOptions", L"KeyFieldNames", L"ListFieldNames",
                                L"ListFieldIndex", L"GridMode", L"IncrementalFiltering", L"OnSortingChanged"})
        EXPECT_TRUE(IsPublishedProp(box.Properties(), name)) << name;
    for (const wchar_t* name : {L"Properties", L"EditValue", L"OnKeyDown"})
        EXPECT_TRUE(IsPublishedProp(&box, name)) << name;
}

TEST(LookupComboBox, NewPropertiesAndTheListWidthOfTheirColumns) {
    TqxLookupComboBox box(nullptr);
    TqxLookupComboBoxProperties* properties = box.Properties();
    EXPECT_EQ(lsEditFixedList, properties->DropDownListStyle());
    EXPECT_TRUE(properties->IncrementalFiltering());
    EXPECT_EQ(0, properties->ListColumns()->Count());
    // The list is as wide as its columns together: 64 + 100 + 50 = 214.
    for (Integer width : {64, 100, 50}) properties->ListColumns()->AddColumn()->SetWidth(width);
    EXPECT_EQ(214, properties->GetListWidth());
}

TEST(LookupComboBox, FilterValuesAreEnteredInAFixedSizeableList) {
    const TqxCustomFilterEditHelper* helper =
        TqxCustomFilterEditHelperClass::Of<TqxFilterLookupComboBoxHelper>().ClassOps();
    TqxLookupComboBox source(nullptr);
    TqxLookupComboBoxProperties filter(nullptr);
    // The box's own properties start as lsEditFixedList, so the lsFixedList expected below shows
    // that the helper sets the style itself and does not copy it from the source.
    helper->InitializeFilterProperties(&filter, source.Properties(), true);
    EXPECT_EQ(lsFixedList, filter.DropDownListStyle());
    EXPECT_TRUE(filter.DropDownAutoSize());
    EXPECT_TRUE(filter.DropDownSizeable());
    EXPECT_TRUE(filter.IncrementalFiltering());
    const TqxFilterOperatorSet expected = FilterOperators(1, 2) | FilterOperators(9, 10);
    EXPECT_EQ(expected, helper->SupportedOperators(source.Properties(), TqxFilterValueKind::Text, true));
    EXPECT_TRUE(helper->AcceptsAnyValue());
    EXPECT_FALSE(helper->KeepsDefaultValuesProvider(source.Properties()));
    EXPECT_TRUE(helper->GetFilterEditClass().ClassInfo()->InheritsFrom(TqxLookupComboBox::StaticClass()));
}

struct BoundBox : ::testing::Test {
    qv_test::ShopData shop{5, 3};
    TqxLookupComboBox box{nullptr};
    TqxCustomDBEditDefaultValuesProvider provider;
    // Members are destroyed in reverse order, so the provider goes before the box. Detaching it
    // here keeps the box's properties from holding a provider that no longer exists.
    ~BoundBox() override { box.Properties()->SetDefaultValuesProvider(nullptr); }
    void Bind(const wchar_t* AField) {
        // The field is set before the provider is attached, so the properties find it already in
        // place.
        provider.SetField(shop.orders->FieldByName(AField));
        box.Properties()->SetDefaultValuesProvider(&provider);
    }
};

// The box edits a field of the orders, so a list drawn from the same orders would make the source
// depend on the record being edited. The refused source must not stick, which is why ListSource is
// still null afterwards; the customers are a different data set and are accepted.
TEST_F(BoundBox, ASourceOnTheEditedDataSetIsACircularLink) {
    Bind(L"Amount");
    EXPECT_EQ(L"Circular datalinks are not allowed",
              qv_test::DatabaseErrorOf([&] { box.Properties()->SetListSource(shop.orderSource.get()); }));
    EXPECT_EQ(nullptr, box.Properties()->ListSource());
    // An empty string from DatabaseErrorOf means that no database error was raised.
    EXPECT_EQ(L"", qv_test::DatabaseErrorOf([&] { box.Properties()->SetListSource(shop.customerSource.get()); }));
    EXPECT_EQ(shop.customerSource.get(), box.Properties()->ListSource());
}

TEST_F(BoundBox, AssignedPropertiesKeepTheLookupFieldsColumnsAndKeys) {
    Bind(L"CustName");
    // While the field defines the lookup, the list source cannot be set by hand, even to the
    // customers.
    EXPECT_EQ(L"Property already defined by lookup field",
              qv_test::DatabaseErrorOf([&] { box.Properties()->SetListSource(shop.customerSource.get()); }));
    // Properties of the same binding (the field's defaults come along with them).
    TqxLookupComboBoxProperties other(nullptr);
    other.SetDefaultValuesProvider(&provider);
    other.Changed();
    other.SetListFieldNames(L"City");
    other.SetDropDownRows(4);
    box.Properties()->Assign(&other);
    EXPECT_TRUE(box.Properties()->IsDefinedByLookup());
    // The lookup field's own column stays in front and the assigned City is added behind it.
    // ListFieldIndex must still point at Name, or the box would show cities.
    EXPECT_EQ(L"Name;City", box.Properties()->ListFieldNames());
    EXPECT_EQ(4, box.Properties()->DropDownRows());
    EXPECT_EQ(L"ID", box.Properties()->KeyFieldNames());
    EXPECT_EQ(L"Name", box.Properties()->GetColumnFieldName(box.Properties()->ListFieldIndex()));
    // Shows that the lookup still works after the assignment: key 2 is found through ID and
    // displayed through Name.
    box.SetEditValue(2);
    EXPECT_EQ(L"Customer 2", box.Text());
    // Detached while both objects are alive; the local properties are destroyed before the
    // fixture's provider.
    other.SetDefaultValuesProvider(nullptr);
}

// Kept in alphabetical order, so the row order of the unsorted list is also the ascending one.
// Exactly two names begin with "Sm", and only one with "Smy".
const wchar_t* const kNames[] = {L"Adams", L"Baker", L"Smith", L"Smythe", L"Stone", L"Taylor", L"Young"};

struct LookupComboBoxTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // The tests click with the mouse, so the pointer's position is saved here and put back in
        // TearDown.
        GetCursorPos(&cursor);
        names = std::make_unique<TADODataSet>(nullptr);
        // The fields must exist before CreateDataSet, which builds the table from them.
        qv_test::AddDataSetField<TIntegerField>(names.get(), L"ID");
        qv_test::AddDataSetField<TStringField>(names.get(), L"Name", 20);
        names->CreateDataSet();
        for (Integer i = 0; i < static_cast<Integer>(std::size(kNames)); ++i) {
            names->Append();
            // Keys start at 100, so a key cannot be mistaken for a row index: Baker is row 1 with
            // key 101, Smythe row 3 with key 103.
            names->FieldByName(L"ID")->SetAsInteger(100 + i);
            names->FieldByName(L"Name")->SetAsString(kNames[i]);
            names->Post();
        }
        source = std::make_unique<TDataSource>(nullptr);
        source->SetDataSet(names.get());
        // The form owns the box, so the fixture keeps a plain pointer and does not delete it.
        box = new TqxLookupComboBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 160, 24);
        box->Properties()->SetListSource(source.get());
        // ID is what ends up in EditValue, while Name is what the box shows and searches.
        box->Properties()->SetKeyFieldNames(L"ID");
        box->Properties()->SetListFieldNames(L"Name");
    }
    void TearDown() override {
        // Goes first so that the form is dealt with while the source and data set used by its box
        // still exist. The source is then released before the data set it points to.
        ShownFormTest::TearDown();
        source.reset();
        names.reset();
        SetCursorPos(cursor.x, cursor.y);
    }
    void ShowAndFocus() {
        Show();
        box->SetFocus();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return box->Focused(); }));
        qvtest::PumpPending();
    }
    TqxLookupDBGrid* Grid() { return box->Properties()->Grid(); }
    // A dropped-down state alone is not enough, since the tests click into the grid's window: it
    // must exist and be visible. HandleAllocated is asked before WindowHandle so that the handle
    // is used only once there is one.
    bool WaitOpen() {
        return qvtest::PumpUntil(
            [&] { return box->DroppedDown() && Grid()->HandleAllocated() && IsWindowVisible(Grid()->WindowHandle()); });
    }
    bool WaitClosed() {
        return qvtest::PumpUntil([&] { return !box->DroppedDown(); });
    }
    // Counts the rows left by the current filter, so it is 7 for the full list and 2 after "sm".
    Integer Rows() { return Grid()->RowCount(); }

    std::unique_ptr<TADODataSet> names;
    std::unique_ptr<TDataSource> source;
    TqxLookupComboBox* box = nullptr;
    POINT cursor{};
};

TEST_F(LookupComboBoxTest, TypedLettersCompleteNarrowTheGridAndEnterTakesTheKey) {
    ShowAndFocus();
    qvtest::TypeText(L"sm");
    ASSERT_TRUE(WaitOpen());
    // "sm" is completed to the first match, Smith. The added "ith" is selected, from position 2
    // for 3 characters, so the next typed letter replaces it.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return box->Text() == L"Smith"; })) << box->Text();
    EXPECT_EQ(2, box->SelStart());
    EXPECT_EQ(3, box->SelLength());
    EXPECT_EQ(2, Rows());
    // The y replaces the selected tail and gives "Smy", which completes to Smythe. No name
    // continues with q, so that letter changes nothing in the text.
    qvtest::TypeText(L"yq");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return box->Text() == L"Smythe"; })) << box->Text();
    // The fixed list keeps the last filter that left rows.
    EXPECT_EQ(1, Rows());
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Variant(103), box->EditValue());
    EXPECT_EQ(L"Smythe", box->Text());
    // Taking the value also lifts the filter, so the list is back to all seven names.
    EXPECT_EQ(7, Rows());
}

TEST_F(LookupComboBoxTest, AClickOnARowTakesItsKeyAndEscapeKeepsTheValue) {
    ShowAndFocus();
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    TqxLookupGridViewInfo* info = Grid()->ViewInfo();
    // An ASSERT and not an EXPECT, because the next line indexes the rows and would read past the
    // end of a shorter list.
    ASSERT_GT(info->Rows.size(), 2u);
    // The bounds are copied, since the click that uses them also closes the list.
    const TRect row = info->Rows[1]->Bounds;
    qvtest::ClickAt(Grid()->WindowHandle(), row.Left + 10, (row.Top + row.Bottom) / 2);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Variant(101), box->EditValue());
    EXPECT_EQ(L"Baker", box->Text());

    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    qvtest::PressKey(VK_DOWN);
    qvtest::PressKey(VK_DOWN);
    // The list reopens on the current value, Baker in row 1, so two steps down lead to row 3.
    EXPECT_EQ(3, Grid()->FocusedRowIndex());
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());
    // Moving the focus through the list must not change the value; only accepting a row does.
    EXPECT_EQ(Variant(101), box->EditValue());
    EXPECT_EQ(L"Baker", box->Text());
}

TEST_F(LookupComboBoxTest, AHeaderClickInTheDropDownSortsTheList) {
    ShowAndFocus();
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    const TRect header = Grid()->ViewInfo()->HeadersRect;
    // The click needs a visible header, so a list without one stops the test here.
    ASSERT_GT(header.Height(), 0);
    qvtest::ClickAt(Grid()->WindowHandle(), header.Left + 10, (header.Top + header.Bottom) / 2);
    // Ascending first, descending on the second click.
    for (TqxDataSortOrder order : {soAscending, soDescending}) {
        // Each turn waits for its sort order before going on. The second click is sent only once
        // the ascending order has arrived, so the two clicks are handled as separate steps.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Grid()->Columns()->Items(0)->SortOrder() == order; }));
        if (order == soAscending)
            qvtest::ClickAt(Grid()->WindowHandle(), header.Left + 10, (header.Top + header.Bottom) / 2);
    }
    TqxCustomDataController* controller = Grid()->DataController();
    // The displayed row has to be mapped to its record first, as sorting changes the row order. In
    // descending order the last name, Young, stands in row 0.
    EXPECT_EQ(L"Young", controller->GetDisplayTextByItem(controller->GetRowInfo(0).RecordIndex, 0));
    // A click on the header must not count as choosing a row, so the list stays open until Esc
    // closes it.
    EXPECT_TRUE(box->DroppedDown());
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());
}

}  // namespace
