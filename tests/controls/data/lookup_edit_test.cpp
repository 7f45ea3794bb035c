// The lookup editor base on a shown form, through a small descendant whose list
// is a plain window over a controller holding one column of names: typed text
// completes in the list's letter case, the list narrows while typing and a
// fixed list never empties, Enter or a click takes the row's key, Esc keeps the
// value; stepping by pages and round the end; a display value that matches the
// current key's text keeps that key.
#include "controls/data/lookup/lookup_edit.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/canvas.h"
#include "tests/controls/data/controller_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Builds a minimal lookup editor and drives it with typed text, keys and clicks. The properties
// object owns one controller and lends it to the list window. Presses and arrow keys in that
// window move the controller's focused row, and a mouse release fires the close event that
// SetListEvents stored there. Most tests show the form first and pump messages until a state is
// reached, since opening, filtering and closing may not be finished when the key call returns; the
// last two use the lookup data interface directly, without a shown form.
constexpr Integer kRowHeight = 16;
// A name's position is the key the tests expect: Baker is 1, the first Smith 2, Smythe 3. Smith
// stands at both 2 and 6 so that a test can tell which record was taken. Adding or reordering
// names shifts these keys and the row counts checked below.
const wchar_t* const kListNames[] = {L"Adams", L"Baker", L"Smith", L"Smythe", L"Stone", L"Taylor", L"Smith"};

// Rows of the controller's one column; a press focuses a row, its release asks to close.
class TestLookupList : public TCustomControl {
    QV_CLASS(TestLookupList, TCustomControl)
public:
    explicit TestLookupList(qv_test::RecordingController* AController)
        : TCustomControl(nullptr), controller_(AController) {}

    // Returns -1 outside the rows. The test for a negative Y is needed because division truncates
    // towards zero: -5 / 16 is 0 and would pass as the first row.
    Integer RowAt(Integer Y) const {
        const Integer row = Y / kRowHeight;
        return Y >= 0 && row < controller_->GetRowCount() ? row : -1;
    }
    TqxLookupListCloseEvent OnCloseRequest;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clWindow);
        Canvas()->FillRect(ClientRect());
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        if (const Integer row = RowAt(Y); row != -1) {
            controller_->ChangeFocusedRowIndex(row);
            controller_->SetFocusSelected(true);
        }
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        // Sends true only when the release is over a row, wherever the press was; a release below
        // the last row asks to close without accepting.
        if (OnCloseRequest.Assigned()) OnCloseRequest(this, RowAt(Y) != -1);
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        TCustomControl::KeyDown(Key, Shift);
        if (Key != VK_UP && Key != VK_DOWN) return;
        const Integer row = controller_->GetFocusedRowIndex() + (Key == VK_DOWN ? 1 : -1);
        // At either end the focus stays where it is, but the row is still marked selected by the
        // next line.
        if (row >= 0 && row < controller_->GetRowCount()) controller_->ChangeFocusedRowIndex(row);
        controller_->SetFocusSelected(true);
    }

private:
    qv_test::RecordingController* controller_;
};

QV_DEFINE_CLASS(TestLookupList) {}

class TestLookupProperties : public TqxCustomLookupEditProperties {
    QV_CLASS(TestLookupProperties, TqxCustomLookupEditProperties)
public:
    // The list takes the controller's address, so controller_ must stay declared before list_:
    // members are built in that order and destroyed in reverse, and the list never outlives the
    // controller it points to.
    explicit TestLookupProperties(TPersistent* AOwner)
        : TqxCustomLookupEditProperties(AOwner), list_(std::make_unique<TestLookupList>(&controller_)) {
        std::vector<Variant> names;
        for (const wchar_t* name : kListNames) names.emplace_back(String(name));
        controller_.FillColumn(names, qv_test::StringType());
        // Comes after the fill, so listening starts with all the names in place.
        StartListening();
    }
    // Runs while controller_ still exists, because members are destroyed only after this body.
    ~TestLookupProperties() override { StopListening(); }

    qv_test::RecordingController* Controller() { return &controller_; }
    TestLookupList* List() { return list_.get(); }

    Integer GetListColumnCount() override { return 1; }
    TWinControl* GetListControl() override { return list_.get(); }
    TqxCustomDataController* GetListDataController() override { return &controller_; }
    Integer GetListWidth() override { return 150; }
    Integer GetListRowsHeight(Integer ARows) override { return ARows * kRowHeight; }
    // Rounds down to whole rows but keeps at least one: 40 gives 2 * 16 = 32, and 10 gives 16.
    Integer SnapListHeight(Integer AHeight) override { return std::max<Integer>(1, AHeight / kRowHeight) * kRowHeight; }
    bool ListHitTest(const TPoint& P) override { return list_->RowAt(P.Y) != -1; }
    // Only the close event is passed on to the list; the other two are dropped, as this list has
    // no use for them.
    void SetListEvents(const TNotifyEvent&, const TqxLookupListCloseEvent& AClose, const TNotifyEvent&) override {
        list_->OnCloseRequest = AClose;
    }
    // A key without a record gives an empty string, so the controller is not asked for record -1.
    String GetDisplayTextByKey(const Variant& AKey) override {
        const Integer record = GetRecordIndexByKey(AKey);
        return record == -1 ? String() : controller_.GetDisplayTextByItem(record, 0);
    }

private:
    qv_test::RecordingController controller_;
    std::unique_ptr<TestLookupList> list_;
};

QV_DEFINE_CLASS(TestLookupProperties) { c.Constructor<TPersistent*>(); }

class TestLookupEdit : public TqxCustomLookupEdit {
    QV_CLASS(TestLookupEdit, TqxCustomLookupEdit)
public:
    explicit TestLookupEdit(TComponent* AOwner)
        : TqxCustomLookupEdit(AOwner, TqxCustomEditPropertiesClass::Of<TestLookupProperties>()) {}
    // The cast relies on the constructor above naming TestLookupProperties as the properties
    // class.
    TestLookupProperties* Props() const { return static_cast<TestLookupProperties*>(Properties()); }
};

QV_DEFINE_CLASS(TestLookupEdit) { c.Constructor<TComponent*>(); }

struct LookupEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // Saved because ClickAt may move the real cursor; TearDown puts it back.
        GetCursorPos(&cursor);
        edit = new TestLookupEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on.
    void ShowAndFocus() {
        Show();
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
        qvtest::PumpPending();
    }
    // DroppedDown alone is not enough for a test that clicks in the list: its window must also
    // exist and be visible. The handle is checked before it is used.
    bool WaitOpen() {
        TestLookupList* list = edit->Props()->List();
        return qvtest::PumpUntil(
            [&] { return edit->DroppedDown() && list->HandleAllocated() && IsWindowVisible(list->WindowHandle()); });
    }
    bool WaitClosed() {
        return qvtest::PumpUntil([&] { return !edit->DroppedDown(); });
    }
    Integer Rows() { return edit->Props()->Controller()->GetRowCount(); }

    TestLookupEdit* edit = nullptr;
    POINT cursor{};
};

TEST_F(LookupEditTest, NewPropertiesFilterAFixedListAndTheEditorIs145Wide) {
    auto* props = edit->Props();
    EXPECT_EQ(lsEditFixedList, props->DropDownListStyle());
    EXPECT_TRUE(props->IncrementalFiltering());
    EXPECT_EQ(0, props->DropDownHeight());
    EXPECT_FALSE(props->DropDownAutoSize());
    EXPECT_FALSE(props->DropDownSizeable());
    // A second editor is needed because SetUp has already given the fixture's one a width of 160.
    TestLookupEdit fresh(nullptr);
    EXPECT_EQ(145, fresh.Width());
}

TEST_F(LookupEditTest, TypedLettersCompleteInTheListsCaseWithTheTailSelected) {
    ShowAndFocus();
    qvtest::TypeText(L"sm");
    ASSERT_TRUE(WaitOpen());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Text() == L"Smith"; })) << edit->Text();
    // The two typed letters stay unselected and "ith" is selected, so the next letter replaces the
    // tail: "y" makes "smy", which completes to Smythe.
    EXPECT_EQ(2, edit->SelStart());
    EXPECT_EQ(3, edit->SelLength());
    // Smith, Smythe and the second Smith stay.
    EXPECT_EQ(3, Rows());
    qvtest::TypeText(L"y");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Text() == L"Smythe"; })) << edit->Text();
    EXPECT_EQ(1, Rows());
    EXPECT_EQ(3, edit->SelStart());
}

TEST_F(LookupEditTest, AMismatchKeepsTheLastFilterOfAFixedListAndEmptiesAFreeOne) {
    struct Case {
        TqxEditDropDownListStyle style;
        Integer rowsAfterMismatch;
    };
    // Both styles narrow to Smythe alone with "smy". No name starts with "smyq", so the fixed list
    // stays at that one row while the free one drops to none.
    for (const Case& c : {Case{lsEditFixedList, 1}, Case{lsEditList, 0}}) {
        edit->Props()->SetDropDownListStyle(c.style);
        ShowAndFocus();
        qvtest::PressKey(VK_F4);
        ASSERT_TRUE(WaitOpen());
        qvtest::TypeText(L"smy");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Rows() == 1; })) << Rows();
        qvtest::TypeText(L"q");
        // Pumps once instead of waiting for a condition, since with the fixed list the row count
        // is not meant to change.
        qvtest::PumpPending();
        EXPECT_EQ(c.rowsAfterMismatch, Rows()) << c.style;
        if (c.style == lsEditFixedList) {
            EXPECT_EQ(L"Smythe", edit->Text());
        }
        qvtest::PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitClosed());
        // Closing drops the filter.
        EXPECT_EQ(7, Rows());
        // Clears the value so that the second style starts from an empty editor.
        edit->SetEditValue(Null);
        qvtest::PumpPending();
    }
}

TEST_F(LookupEditTest, EnterOrAClickTakesTheKeyAndEscapeKeepsTheValue) {
    ShowAndFocus();
    // Enter on the completed row.
    qvtest::TypeText(L"smy");
    ASSERT_TRUE(WaitOpen());
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Variant(3), edit->EditValue());
    EXPECT_EQ(L"Smythe", edit->Text());

    // A click on Baker's row.
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    TestLookupList* list = edit->Props()->List();
    // The click below counts on an unfiltered list, where row 1 is Baker.
    ASSERT_EQ(7, Rows());
    // The middle of the second row: Y is 16 + 8 = 24, and 24 / 16 gives row 1.
    qvtest::ClickAt(list->WindowHandle(), 20, kRowHeight + kRowHeight / 2);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Variant(1), edit->EditValue());
    EXPECT_EQ(L"Baker", edit->Text());

    // Down moves the list, Esc leaves the value.
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    qvtest::PressKey(VK_DOWN);
    // The list opened on Baker, record 1, so one step down reaches record 2. Only the controller's
    // focus has moved; the value is checked after Esc.
    EXPECT_EQ(2, edit->Props()->Controller()->GetFocusedRecordIndex());
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Variant(1), edit->EditValue());
    EXPECT_EQ(L"Baker", edit->Text());
}

TEST_F(LookupEditTest, StepsGoByPagesOfDropDownRowsAndRoundTheEndWhenAsked) {
    edit->Props()->SetDropDownRows(3);
    IqxTextEditLookupData* data = edit->GetLookupData();
    struct Step {
        TqxLookupStepDirection direction;
        bool wrap;
        Integer expected;
    };
    // Each step starts from where the one before it ended, so the order matters. With pages of
    // three rows the key goes 0, 3, 6; a plain next stays at 6, and a wrapping one goes to 0.
    const Step steps[] = {{lsdFirst, false, 0},  {lsdPageDown, false, 3}, {lsdPageDown, false, 6},
                          {lsdNext, false, 6},   {lsdNext, true, 0},      {lsdPrevious, true, 6},
                          {lsdPageUp, false, 3}, {lsdPrevious, false, 2}, {lsdLast, false, 6}};
    for (const Step& s : steps) {
        data->StepCurrentItem(s.direction, s.wrap);
        Variant key;
        // The key is read back through the same interface, so no open list is needed.
        data->GetCurrentItemValue(key);
        EXPECT_EQ(Variant(s.expected), key) << s.direction << " " << s.wrap;
    }
}

TEST_F(LookupEditTest, ADisplayValueMatchingTheCurrentKeysTextKeepsThatKey) {
    IqxTextEditLookupData* data = edit->GetLookupData();
    data->MakeItemCurrent(Variant(6));  // the second Smith
    Variant value;
    // Without an exact match with the current text, the search ignores case and takes the first
    // hit, record 2, though record 6 was current.
    edit->DisplayValueToEditValue(String(L"smith"), value, true);
    // The text differs in case: the first Smith is found.
    EXPECT_EQ(Variant(2), value);
    // Made current again so that this case does not depend on what the conversion before it left
    // behind.
    data->MakeItemCurrent(Variant(6));
    edit->DisplayValueToEditValue(String(L"Smith"), value, true);
    EXPECT_EQ(Variant(6), value);
    edit->DisplayValueToEditValue(String(L"Nobody"), value, true);
    EXPECT_TRUE(value.IsNull());
}

}  // namespace
