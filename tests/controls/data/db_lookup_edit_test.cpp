// The database lookup editor base through a descendant whose columns are its
// controller's items: bound to a lookup field it takes key fields, list field
// and columns from the field and refuses them from outside; the master chain
// check finds a list in the chain and stops at a circle; in grid mode a second
// text request is served by the cache without moving the list data set.
#include "controls/data/lookup/db_lookup_edit.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/data/db/db_edit_defaults.h"
#include "controls/data/db/db_fields.h"
#include "framework/data/data_types.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/string_lists.h"
#include "tests/controls/data/db_fixture.h"

namespace {

struct ColumnItem : TObject {};

// The list's columns are the controller's items, bound to fields by name.
class ColumnController : public TqxDBDataController {
public:
    ColumnController() : TqxDBDataController(nullptr) {}
    // The fields are cleared in the destructor's body, while items_ still exists. The base
    // destructor runs only after the items are destroyed and could no longer reach them.
    ~ColumnController() override { Fields()->Clear(); }

    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }
    // Replaces the whole set of columns. The old items are taken out of the controller before the
    // vector frees them, so it never holds a pointer to a dead one. Both lists are then filled in
    // the same order, which keeps GetItem(i) in step with the controller's item i: "Name", "City"
    // become columns 0 and 1. The update bracket joins these steps into one change.
    void SetColumns(const std::vector<String>& ANames) {
        BeginUpdate();
        for (auto& item : items_) RemoveItem(item.get());
        items_.clear();
        for (const String& name : ANames) {
            // The vector owns the item before the controller hears of it, so GetItem can already
            // answer for the new index.
            items_.push_back(std::make_unique<ColumnItem>());
            ChangeFieldName(AddItem(items_.back().get())->GetIndex(), name);
        }
        EndUpdate();
    }
    std::vector<String> Names() {
        std::vector<String> names;
        for (Integer i = 0; i < GetItemCount(); ++i) names.push_back(GetItemFieldName(i));
        return names;
    }

private:
    std::vector<std::unique_ptr<ColumnItem>> items_;
};

// Answers the base class's questions about list columns from its own ColumnController, so a
// column's index is the item's index there and no second list has to be kept in step.
class TestDBLookupProperties : public TqxCustomDBLookupEditProperties {
    QV_CLASS(TestDBLookupProperties, TqxCustomDBLookupEditProperties)
public:
    explicit TestDBLookupProperties(TPersistent* AOwner) : TqxCustomDBLookupEditProperties(AOwner) {}

    ColumnController* Controller() { return &controller_; }

    Integer GetListColumnCount() override { return controller_.GetItemCount(); }
    TqxDBDataController* GetDBListDataController() override { return &controller_; }
    TField* GetColumnField(Integer AIndex) override { return controller_.GetItemField(AIndex); }
    String GetColumnFieldName(Integer AIndex) override { return controller_.GetItemFieldName(AIndex); }
    // Compares without regard to case and returns the first match, or -1 when no column has the
    // name.
    Integer GetColumnIndexByFieldName(const String& AName) override {
        for (Integer i = 0; i < GetListColumnCount(); ++i)
            if (SameText(GetColumnFieldName(i), AName)) return i;
        return -1;
    }
    void SetColumnsFromFieldNames(const String& ANames) override {
        TStringList list;
        SplitFieldNames(ANames, &list);
        std::vector<String> names;
        for (Integer i = 0; i < list.Count(); ++i) names.push_back(list.Strings(i));
        controller_.SetColumns(names);
    }
    // A column already present stays in its place; a new one goes to the front, and the whole set
    // is rebuilt from the names. Adding "Name" to "City" gives "Name;City", so the added column
    // has index 0.
    void AddColumnForFieldName(const String& AName) override {
        if (GetColumnIndexByFieldName(AName) != -1) return;
        std::vector<String> names = controller_.Names();
        names.insert(names.begin(), AName);
        controller_.SetColumns(names);
    }

private:
    ColumnController controller_;
};

QV_DEFINE_CLASS(TestDBLookupProperties) { c.Constructor<TPersistent*>(); }

class TestDBLookupEdit : public TqxCustomDBLookupEdit {
    QV_CLASS(TestDBLookupEdit, TqxCustomDBLookupEdit)
public:
    explicit TestDBLookupEdit(TComponent* AOwner)
        : TqxCustomDBLookupEdit(AOwner, TqxCustomEditPropertiesClass::Of<TestDBLookupProperties>()) {}
    // The cast holds because the constructor names TestDBLookupProperties as the class of the
    // editor's properties.
    TestDBLookupProperties* Props() const { return static_cast<TestDBLookupProperties*>(Properties()); }
};

QV_DEFINE_CLASS(TestDBLookupEdit) { c.Constructor<TComponent*>(); }

// A data set that follows a master source.
class TMasteredDataSet : public TADODataSet {
    QV_CLASS(TMasteredDataSet, TADODataSet)
public:
    TMasteredDataSet() : TADODataSet(nullptr) {}
    // Gives the master chain its next link; null, the initial value, ends the chain. The source
    // isn't owned and must outlive its use here.
    TDataSource* GetDataSource() const override { return master; }
    TDataSource* master = nullptr;
};

QV_DEFINE_CLASS(TMasteredDataSet) {}

// The order of the members matters: props is read from edit and so comes after it, and shop comes
// first so that its data sets outlive the editor bound to them.
struct DBLookupEditTest : ::testing::Test {
    qv_test::ShopData shop{5, 3};
    TestDBLookupEdit edit{nullptr};
    TqxCustomDBEditDefaultValuesProvider provider;
    TestDBLookupProperties* props = edit.Props();

    void BindToCustName() {
        // The provider needs its field before it is handed over, because the properties read the
        // lookup definition at that moment.
        provider.SetField(shop.orders->FieldByName(L"CustName"));
        props->SetDefaultValuesProvider(&provider);
    }
    // The provider is a later member than the editor and is destroyed before it, so the link is
    // cut first.
    ~DBLookupEditTest() override { props->SetDefaultValuesProvider(nullptr); }
};

TEST_F(DBLookupEditTest, ALookupFieldDefinesKeysListAndTextAndRefusesThemFromOutside) {
    BindToCustName();
    EXPECT_TRUE(props->IsDefinedByLookup());
    EXPECT_EQ(L"ID", props->KeyFieldNames());
    EXPECT_EQ(L"Name", props->ListFieldNames());
    EXPECT_EQ(shop.customers.get(), props->Controller()->DataSet());
    EXPECT_EQ(2, props->GetDataValueKind(true));
    EXPECT_EQ(1, props->GetDataValueKind(false));
    // The value is a key: 3 is looked up in the customers' ID field and shown as that customer's
    // Name. With five customers, key 99 has no record and gives an empty text.
    edit.SetEditValue(3);
    EXPECT_EQ(L"Customer 3", edit.Text());
    EXPECT_EQ(L"Customer 5", props->GetDisplayTextByKey(5));
    EXPECT_EQ(L"", props->GetDisplayTextByKey(99));

    const std::function<void()> outside[] = {[&] { props->SetKeyFieldNames(L"Name"); },
                                             [&] { props->SetListFieldIndex(0); }};
    for (const auto& change : outside)
        EXPECT_EQ(L"Property already defined by lookup field", qv_test::DatabaseErrorOf(change));
    EXPECT_EQ(L"ID", props->KeyFieldNames());

    // Unbound again, the settings are the editor's own.
    props->SetDefaultValuesProvider(nullptr);
    EXPECT_FALSE(props->IsDefinedByLookup());
    EXPECT_EQ(L"", qv_test::DatabaseErrorOf([&] { props->SetKeyFieldNames(L"Name"); }));
}

TEST_F(DBLookupEditTest, AnExistingResultColumnStaysAndALostOneComesBackFirst) {
    // The name column is already listed, so binding leaves the three columns alone and only points
    // the list field index at it, 2. When the later list of just "City" drops it,
    // AddColumnForFieldName puts it back in front and the index becomes 0.
    props->SetListFieldNames(L"ID;City;Name");
    BindToCustName();
    EXPECT_EQ(L"ID;City;Name", props->ListFieldNames());
    EXPECT_EQ(2, props->ListFieldIndex());
    EXPECT_EQ(L"Customer 2", props->GetDisplayTextByKey(2));
    props->SetListFieldNames(L"City");
    EXPECT_EQ(L"Name;City", props->ListFieldNames());
    EXPECT_EQ(0, props->ListFieldIndex());
}

TEST_F(DBLookupEditTest, TheMasterChainFindsTheListAndStopsAtACircle) {
    TMasteredDataSet a, b, c;
    TDataSource sourceA(nullptr), sourceB(nullptr), sourceC(nullptr);
    sourceA.SetDataSet(&a);
    sourceB.SetDataSet(&b);
    sourceC.SetDataSet(&c);
    a.master = &sourceB;
    struct Case {
        TDataSource* source;
        TDataSet* dataSet;
        bool circle;  // b's master is a
        bool inChain;
        const wchar_t* error;
    };
    // The walk starts at the data set and climbs through its masters, looking for the source's
    // data set. From a it meets a, then b; with the circle closed it comes back to a. So b is
    // still found before the circle closes, while c, which is in neither place, ends in the error.
    // From c there is no master, so the circle of the other two is never entered.
    const Case cases[] = {
        {&sourceA, &a, false, true, L""},
        {&sourceB, &a, false, true, L""},
        {&sourceC, &a, false, false, L""},
        {&sourceB, &a, true, true, L""},
        {&sourceC, &a, true, false, L"Circular datalinks are not allowed"},
        {&sourceA, &c, true, false, L""},
    };
    for (const Case& k : cases) {
        b.master = k.circle ? &sourceA : nullptr;
        bool inChain = false;
        const String error = qv_test::DatabaseErrorOf(
            [&] { inChain = TqxCustomDBLookupEditProperties::IsDataSetInMasterChain(k.source, k.dataSet); });
        EXPECT_EQ(k.error, error) << k.source->DataSet()->ClassName() << " " << k.circle;
        // When the call raises, inChain is never assigned and keeps its initial false, so it is
        // compared only when there was no error.
        if (error.empty()) {
            EXPECT_EQ(k.inChain, inChain);
        }
    }
}

TEST_F(DBLookupEditTest, AListInTheEditedDataSetsMasterChainIsACircularLink) {
    // Orders follow the customers, the lookup's own list.
    TMasteredDataSet details;
    qv_test::AddDataSetField<TIntegerField>(&details, L"CustID");
    TField* name = qv_test::AddDataSetField<TStringField>(&details, L"CustName", 30);
    name->SetFieldKind(fkLookup);
    name->SetLookupDataSet(shop.customers.get());
    name->SetKeyFields(L"CustID");
    name->SetLookupKeyFields(L"ID");
    name->SetLookupResultField(L"Name");
    details.CreateDataSet();
    // The master of the edited data set is now the same customers data set the lookup field lists,
    // so moving in the list would move the edited records. Binding must refuse this with an error.
    details.master = shop.customerSource.get();
    provider.SetField(name);
    EXPECT_EQ(L"Circular datalinks are not allowed",
              qv_test::DatabaseErrorOf([&] { props->SetDefaultValuesProvider(&provider); }));
    props->SetDefaultValuesProvider(nullptr);
    // The field belongs to the local data set, while the provider is a member of the fixture and
    // lives on after it, so it must let go of the field here.
    provider.SetField(nullptr);
}

TEST_F(DBLookupEditTest, InGridModeASecondTextOfAKeyComesFromTheCache) {
    BindToCustName();
    props->SetGridMode(true);
    EXPECT_FALSE(props->GetIncrementalFiltering());
    ASSERT_NE(nullptr, props->LookupCache());
    // The count after binding is the baseline, so the checks below hold whatever number of entries
    // is there already.
    const Integer cached = props->LookupCache()->Count();
    EXPECT_EQ(L"Customer 4", props->GetDisplayTextByKey(4));
    EXPECT_EQ(4, shop.customers->RecNo());
    // The first request left the list on record 4. Moving it to 1 makes the next check telling:
    // the same text with the record number still 1 can only have come without a new search in the
    // list.
    shop.customers->First();
    EXPECT_EQ(L"Customer 4", props->GetDisplayTextByKey(4));
    EXPECT_EQ(1, shop.customers->RecNo());
    EXPECT_EQ(cached + 1, props->LookupCache()->Count());
    // A missing key is cached with an empty text.
    EXPECT_EQ(L"", props->GetDisplayTextByKey(77));
    EXPECT_EQ(cached + 2, props->LookupCache()->Count());
    EXPECT_EQ(1, shop.customers->RecNo());
    // Changing the number of drop-down rows discards what was cached, so key 4, found a moment
    // ago, is no longer there. Leaving grid mode then removes the cache itself.
    props->SetDropDownRows(5);
    Integer place = 0;
    EXPECT_FALSE(props->LookupCache()->FindKey(4, place));
    props->SetGridMode(false);
    EXPECT_EQ(nullptr, props->LookupCache());
}

TEST_F(DBLookupEditTest, TheNullKeyOfTwoKeyFieldsIsAnArrayOfTwoNulls) {
    props->SetListFieldNames(L"Name");
    props->Controller()->SetDataSource(shop.customerSource.get());
    EXPECT_TRUE(props->GetNullKey().IsNull());
    // The list is bound straight to the controller, without a lookup field, so the key fields may
    // be set from outside. Two names make the key an array with bounds 0 to 1, one null for each
    // field, instead of a plain null.
    props->SetKeyFieldNames(L"ID;Name");
    const Variant key = props->GetNullKey();
    ASSERT_TRUE(VarIsArray(key));
    EXPECT_EQ(1, VarArrayHighBound(key, 1));
    EXPECT_TRUE(key[0].IsNull());
    EXPECT_TRUE(key[1].IsNull());
}

}  // namespace
