// The data controller: fields and references, range checks, records and their
// notifications, values by the storage, a custom data source and a grid-mode
// provider, the provider's load paths, record handles above 4 GiB, and a handler
// that frees the controller while it runs.
#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "controls/data/controller/data_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/data/storage/data_utils.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/component.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "tests/controls/data/controller_fixture.h"
#include "tests/controls/data/test_allocator.h"

namespace {

TqxValueTypeClass IntegerType() { return TqxValueTypeClass::Of<TqxIntegerValueType>(); }
TqxValueTypeClass StringType() { return TqxValueTypeClass::Of<TqxStringValueType>(); }

struct Item : TObject {};

// A control's controller whose items are plain objects; it records every data
// change the control is told of.
class TestController : public TqxCustomDataController {
public:
    TestController() : TqxCustomDataController(nullptr) { Hook(); }
    explicit TestController(TqxCustomDataProviderClass AProviderClass)
        : TqxCustomDataController(nullptr, AProviderClass) {
        Hook();
    }
    ~TestController() override {
        // The fields go with the controller; the items after them.
        Fields()->Clear();
    }

    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }

    Integer AddTestItem(TqxValueTypeClass AType = IntegerType()) {
        items_.push_back(std::make_unique<Item>());
        TqxCustomDataField* field = AddItem(items_.back().get());
        field->SetValueTypeClass(AType);
        return field->GetIndex();
    }
    TqxCustomDataField* FieldOf(Integer AItemIndex) { return Fields()->Items(AItemIndex); }

    struct Notice {
        TqxDataChangeKind kind;
        Integer item, record;
    };
    std::vector<Notice> notices;
    // Every notification object's class name, in the order received.
    std::vector<String> received;
    std::vector<Integer> selectionRows;

    // The selection, as the focus layer would report it.
    Integer selectedCount = 0;
    Integer selectedRow = -1;
    Integer GetSelectedCount() override { return selectedCount; }
    Integer GetSelectedRowIndex(Integer) override { return selectedRow; }

    std::vector<Integer> RecordList() { return DataControllerInfo()->RecordList(); }
    using TqxCustomDataController::SetNewItemRowMode;

private:
    void Hook() { OnUpdateControl = TqxUpdateControlEvent(this, &TestController::ControlUpdated); }
    void ControlUpdated(TqxUpdateControlInfo* AInfo) {
        received.push_back(AInfo->ClassName());
        if (auto* info = dynamic_cast<TqxDataChangedInfo*>(AInfo))
            notices.push_back({info->Kind, info->ItemIndex, info->RecordIndex});
        if (auto* info = dynamic_cast<TqxSelectionChangedInfo*>(AInfo)) {
            selectionRows.clear();
            for (Integer i = 0; i < info->GetRowIndexCount(); ++i) selectionRows.push_back(info->GetRowIndex(i));
        }
    }
    std::vector<std::unique_ptr<Item>> items_;
};

// A source over an array of records; a record's handle is its place in a block
// that lies above 4 GiB, so a handle cut to 32 bits names another record.
class ArraySource : public TqxCustomDataSource {
public:
    static constexpr uintptr_t kHandleBase = 0x1'2345'0000ull;
    struct Row {
        Variant values[2];
        bool alive = true;
    };
    std::vector<Row> rows;
    std::vector<TqxDataRecordHandle> loadOrder;  // when set, loaded instead of the rows
    bool failLoad = false;

    static TqxDataRecordHandle HandleOf(size_t AIndex) {
        return reinterpret_cast<TqxDataRecordHandle>(kHandleBase + AIndex * 16);
    }
    static size_t IndexOf(TqxDataRecordHandle AHandle) {
        return (reinterpret_cast<uintptr_t>(AHandle) - kHandleBase) / 16;
    }

    void LoadRecordHandles() override {
        if (failLoad) throw Exception(L"source unavailable");
        if (!loadOrder.empty()) {
            for (TqxDataRecordHandle handle : loadOrder) Provider()->AddSourceRecordHandle(handle);
            return;
        }
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].alive) Provider()->AddSourceRecordHandle(HandleOf(i));
    }
    Variant GetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem) override {
        return rows.at(IndexOf(AHandle)).values[reinterpret_cast<uintptr_t>(AItem)];
    }
    void SetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem, const Variant& AValue) override {
        rows.at(IndexOf(AHandle)).values[reinterpret_cast<uintptr_t>(AItem)] = AValue;
    }
    String GetDisplayText(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem) override {
        return L"#" + VarToStr(GetValue(AHandle, AItem));
    }
    TqxDataRecordHandle AppendRecord() override {
        rows.push_back({});
        return HandleOf(rows.size() - 1);
    }
    void DeleteRecord(TqxDataRecordHandle AHandle) override { rows.at(IndexOf(AHandle)).alive = false; }
    // Tells the controller its data changed (as an application's source would).
    void Changed() { Provider()->DataChanged(dckTotal, -1, -1); }
};

// A provider that reports grid mode and answers from its own buffer.
class GridModeProvider : public TqxCustomDataProvider {
    QV_CLASS(GridModeProvider, TqxCustomDataProvider)
public:
    using TqxCustomDataProvider::TqxCustomDataProvider;
    bool IsGridMode() override { return true; }
    Variant GetGridModeValue(Integer ARecordIndex, TqxCustomDataField*) override {
        return Variant(1000 + ARecordIndex);
    }
    String GetGridModeDisplayText(Integer ARecordIndex, TqxCustomDataField*) override {
        return L"grid " + IntToStr(ARecordIndex);
    }
};

}  // namespace

QV_DEFINE_CLASS(GridModeProvider) { c.template Constructor<TqxCustomDataController*>(); }

// Fields --------------------------------------------------------------------------

TEST(DataFieldTest, ItemFieldsStayBeforeInternalOnes) {
    TestController controller;
    TqxCustomDataField* internal1 = controller.CreateInternalField();
    const Integer first = controller.AddTestItem();
    TqxCustomDataField* internal2 = controller.CreateInternalField();
    const Integer second = controller.AddTestItem();
    TqxCustomDataFieldList* fields = controller.Fields();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(fields->Count(), 4);
    EXPECT_EQ(fields->ItemCount(), 2);
    EXPECT_EQ(controller.GetItemCount(), 2);
    EXPECT_EQ(fields->Items(2), internal1);
    EXPECT_EQ(fields->Items(3), internal2);
    EXPECT_EQ(fields->FindByItem(controller.GetItem(1)), fields->Items(1));
}

TEST(DataFieldTest, ReferenceChainsCollapseAndCyclesAreRefused) {
    TestController controller;
    TqxCustomDataField* a = controller.FieldOf(controller.AddTestItem(StringType()));
    TqxCustomDataField* b = controller.FieldOf(controller.AddTestItem());
    TqxCustomDataField* c = controller.FieldOf(controller.AddTestItem());
    const Integer definitions = controller.DataStorage()->Definitions()->DefinitionCount();

    b->SetReferenceField(a);
    EXPECT_EQ(b->GetValueDef(), a->GetValueDef());
    EXPECT_EQ(b->GetValueTypeClass(), StringType());
    EXPECT_EQ(controller.DataStorage()->Definitions()->DefinitionCount(), definitions - 1);  // b's own went
    c->SetReferenceField(b);
    EXPECT_EQ(c->ReferenceField(), a);  // collapsed to the chain's end

    a->SetReferenceField(c);  // would close a -> a
    EXPECT_EQ(a->ReferenceField(), nullptr);
    EXPECT_NE(a->GetValueDef(), nullptr);

    // A reference field keeps its type: it has no definition of its own.
    b->SetValueTypeClass(IntegerType());
    EXPECT_EQ(b->GetValueTypeClass(), StringType());
}

TEST(DataFieldTest, DestroyingAReferencedFieldHandsItsDefinitionToTheFirstReferrer) {
    TestController controller;
    TqxCustomDataField* owner = controller.FieldOf(controller.AddTestItem(StringType()));
    TqxCustomDataField* first = controller.FieldOf(controller.AddTestItem());
    TqxCustomDataField* second = controller.FieldOf(controller.AddTestItem());
    first->SetReferenceField(owner);
    second->SetReferenceField(owner);
    controller.AppendRecord();
    controller.SetValue(0, 0, Variant(L"kept"));
    TqxValueDef* def = owner->GetValueDef();

    controller.RemoveItem(controller.GetItem(0));

    EXPECT_EQ(controller.GetItemCount(), 2);
    EXPECT_EQ(first->ReferenceField(), nullptr);
    EXPECT_EQ(first->GetValueDef(), def);
    EXPECT_EQ(def->BoundObject(), first);
    EXPECT_EQ(second->ReferenceField(), first);
    EXPECT_EQ(VarToStr(controller.GetValue(0, second)), L"kept");
}

TEST(DataFieldTest, ChangesUnderARecreationLockMakeOneDefinitionAtTheEnd) {
    TestController controller;
    TqxCustomDataField* field = controller.FieldOf(controller.AddTestItem());
    TqxValueDefs* defs = controller.DataStorage()->Definitions();
    field->BeginRecreateData();
    field->BeginRecreateData();
    EXPECT_EQ(field->GetValueDef(), nullptr);
    field->SetValueTypeClass(StringType());
    field->SetTextStored(true);
    field->SetValueTypeClass(TqxValueTypeClass::Of<TqxFloatValueType>());
    EXPECT_EQ(defs->DefinitionCount(), 0);
    field->EndRecreateData();
    EXPECT_EQ(field->GetValueDef(), nullptr);
    field->EndRecreateData();
    ASSERT_EQ(defs->DefinitionCount(), 1);
    EXPECT_EQ(field->GetValueDef(), defs->DefinitionAt(0));
    EXPECT_EQ(field->GetValueDef()->ValueTypeClass(), TqxValueTypeClass::Of<TqxFloatValueType>());
    EXPECT_TRUE(field->GetValueDef()->HoldsText());
    EXPECT_EQ(field->GetValueDef()->BoundObject(), field);
}

// Range checks --------------------------------------------------------------------

TEST(DataControllerTest, RangeChecksRefuseWithTheirTexts) {
    TestController controller;
    controller.AddTestItem();
    controller.SetRecordCount(2);
    const Integer newItem = controller.GetNewItemRecordIndex();
    controller.Provider()->SaveEditingRecord(0);
    const Integer saved = controller.Provider()->SavedRecordIndex();
    ASSERT_LT(saved, 0);
    ASSERT_NE(saved, newItem);

    struct Case {
        const char* name;
        std::function<void()> call;
        const wchar_t* error;  // nullptr: allowed
    };
    const Case cases[] = {
        {"item -1", [&] { controller.GetValueByItem(0, -1); }, L"ItemIndex out of range"},
        {"item = count", [&] { controller.SetValue(0, 1, Variant(1)); }, L"ItemIndex out of range"},
        {"record = count", [&] { controller.GetValueByItem(2, 0); }, L"RecordIndex out of range"},
        {"unknown internal record", [&] { controller.SetValue(-9, 0, Variant(1)); }, L"RecordIndex out of range"},
        {"new-item record", [&] { controller.SetValue(newItem, 0, Variant(5)); }, nullptr},
        {"saved record", [&] { controller.GetValueByItem(saved, 0); }, nullptr},
        {"record id of an internal record", [&] { controller.GetRecordId(newItem); }, L"RecordIndex out of range"},
        {"insert past the count", [&] { controller.InsertRecord(3); }, L"RecordIndex out of range"},
        {"delete past the count", [&] { controller.DeleteRecord(2); }, L"RecordIndex out of range"},
        {"item added twice", [&] { controller.AddItem(controller.GetItem(0)); }, L"Item already exists"},
        {"nil item", [&] { controller.AddItem(nullptr); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Integer records = controller.GetRecordCount();
        try {
            c.call();
            EXPECT_EQ(c.error, nullptr);
        } catch (const EqxInvalidDataControllerOperation& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_EQ(e.Message(), c.error);
        }
        EXPECT_EQ(controller.GetRecordCount(), records);
    }
    EXPECT_EQ(controller.GetValueByItem(newItem, 0).AsInteger(), 5);
}

TEST(DataControllerTest, GetValueOnTheNewItemRecordWorksBeforeAnyRecordExists) {
    TestController controller;
    controller.AddTestItem();
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(-1, 0)));
    EXPECT_EQ(controller.GetNewItemRecordIndex(), -1);
}

// Records -------------------------------------------------------------------------

TEST(DataControllerTest, RecordCountChangesNotifyOnceWithTheirKind) {
    struct Case {
        Integer from, to;
        bool notified;
        TqxDataChangeKind kind;
        Integer count;
    };
    const Case cases[] = {
        {0, 3, true, dckRecordsAdded, 3},    {5, 2, true, dckRecordsDeleted, 2}, {4, 4, false, dckTotal, 4},
        {2, -1, true, dckRecordsDeleted, 0}, {0, -5, false, dckTotal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        TestController controller;
        controller.AddTestItem();
        controller.SetRecordCount(c.from);
        controller.notices.clear();
        controller.SetRecordCount(c.to);
        EXPECT_EQ(controller.GetRecordCount(), c.count);
        ASSERT_EQ(controller.notices.size(), c.notified ? 1u : 0u);
        if (c.notified) {
            EXPECT_EQ(controller.notices[0].kind, c.kind);
        }
    }
}

TEST(DataControllerTest, InsertAtTheCountAppendsAndDeleteShiftsValues) {
    TestController controller;
    controller.AddTestItem();
    for (int i = 0; i < 3; ++i) controller.SetValue(controller.AppendRecord(), 0, Variant(i * 10));
    EXPECT_EQ(controller.InsertRecord(3), 3);
    EXPECT_EQ(controller.InsertRecord(1), 1);
    EXPECT_EQ(controller.GetRecordCount(), 5);
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(1, 0)));
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(4, 0)));
    EXPECT_EQ(controller.GetValueByItem(2, 0).AsInteger(), 10);
    controller.DeleteRecord(1);
    EXPECT_EQ(controller.GetValueByItem(1, 0).AsInteger(), 10);
    EXPECT_EQ(controller.GetRecordCount(), 4);
}

TEST(DataControllerTest, DeletingTheEditedRecordEndsTheEdit) {
    TestController controller;
    controller.AddTestItem();
    controller.SetRecordCount(3);
    TqxCustomDataProvider* provider = controller.Provider();
    provider->SetEditingRecordIndex(1);
    controller.DeleteRecord(2);  // after the edited one: the edit goes on
    EXPECT_TRUE(provider->IsEditing());
    controller.DeleteRecord(1);
    EXPECT_FALSE(provider->IsEditing());
    EXPECT_EQ(provider->EditingRecordIndex(), kqxNoRecordIndex);

    provider->SetEditingRecordIndex(0);
    controller.SetRecordCount(0);  // the edited record is gone with the shrink
    EXPECT_FALSE(provider->IsEditing());
}

TEST(DataControllerTest, CopyRecordCopiesValuesAndTextsIntoAnInternalRecordAndBack) {
    TestController controller;
    controller.AddTestItem(StringType());
    controller.SetItemTextStored(0, true);
    controller.SetRecordCount(2);
    controller.SetValue(0, 0, Variant(L"value"));
    controller.SetDisplayText(0, 0, L"shown");
    controller.Provider()->SaveEditingRecord(0);
    const Integer saved = controller.Provider()->SavedRecordIndex();
    EXPECT_EQ(VarToStr(controller.GetValueByItem(saved, 0)), L"value");
    controller.notices.clear();
    controller.CopyRecord(saved, 1);
    EXPECT_EQ(VarToStr(controller.GetValueByItem(1, 0)), L"value");
    EXPECT_EQ(controller.GetDisplayTextByItem(1, 0), L"shown");
    ASSERT_EQ(controller.notices.size(), 1u);
    // A whole record without index is a total change, unless -1 is the
    // new-item record of a control that shows the new-item row.
    EXPECT_EQ(controller.GetNewItemRecordIndex(), -1);
    EXPECT_EQ(controller.notices[0].kind, dckTotal);
    controller.SetNewItemRowMode(true);
    controller.CopyRecord(saved, 1);
    ASSERT_EQ(controller.notices.size(), 2u);
    EXPECT_EQ(controller.notices[1].kind, dckRecord);
}

// Values and notifications ----------------------------------------------------------

TEST(DataControllerTest, ValuesGoByTheStorageTheSourceOrTheGridModeBuffer) {
    {
        SCOPED_TRACE("storage");
        TestController controller;
        controller.AddTestItem();
        controller.SetRecordCount(1);
        controller.SetValue(0, 0, Variant(42));
        EXPECT_EQ(controller.GetValueByItem(0, 0).AsInteger(), 42);
        EXPECT_EQ(controller.GetDisplayTextByItem(0, 0), L"42");
    }
    {
        SCOPED_TRACE("custom data source");
        TestController controller;
        controller.AddTestItem();
        controller.AddTestItem();
        ArraySource source;
        source.rows = {{{Variant(1), Variant(2)}}, {{Variant(3), Variant(4)}}};
        controller.SetCustomDataSource(&source);
        ASSERT_EQ(controller.GetRecordCount(), 2);
        EXPECT_EQ(controller.GetValueByItem(1, 1).AsInteger(), 4);
        EXPECT_EQ(controller.GetDisplayTextByItem(1, 0), L"#3");
        controller.SetValue(1, 0, Variant(30));
        EXPECT_EQ(source.rows[1].values[0].AsInteger(), 30);
        // The new-item record is the storage's, not the source's.
        const Integer newItem = controller.GetNewItemRecordIndex();
        controller.SetValue(newItem, 0, Variant(7));
        EXPECT_EQ(controller.GetValueByItem(newItem, 0).AsInteger(), 7);
        controller.SetCustomDataSource(nullptr);
    }
    {
        SCOPED_TRACE("grid mode");
        TestController controller(TqxCustomDataProviderClass::Of<GridModeProvider>());
        controller.AddTestItem();
        controller.DataStorage()->SetRecordsHeld(2);
        EXPECT_EQ(controller.GetValueByItem(1, 0).AsInteger(), 1001);
        EXPECT_EQ(controller.GetDisplayTextByItem(1, 0), L"grid 1");
        controller.SetValue(1, 0, Variant(5));  // ignored: the buffer is the provider's
        controller.SetRecordCount(5);
        EXPECT_EQ(controller.GetRecordCount(), 2);
        EXPECT_TRUE(controller.notices.empty());
        // An internal field is not the provider's: the storage answers.
        TqxCustomDataField* internal = controller.CreateInternalField();
        internal->SetValueTypeClass(IntegerType());
        controller.SetStoredValue(1, internal, Variant(9));
        EXPECT_EQ(controller.GetValue(1, internal).AsInteger(), 9);
    }
}

TEST(DataControllerTest, SetValueOnAFieldWithoutDefinitionChangesAndNotifiesNothing) {
    TestController controller;
    controller.AddItem(nullptr);  // no value type: no definition
    controller.SetRecordCount(1);
    controller.notices.clear();
    controller.SetValue(0, 0, Variant(1));
    controller.SetDisplayText(0, 0, L"x");
    EXPECT_TRUE(controller.notices.empty());
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(0, 0)));
    EXPECT_EQ(controller.GetDisplayTextByItem(0, 0), L"");
}

TEST(DataControllerTest, ChangesInsideAnUpdateAreAnnouncedOnceMerged) {
    struct Case {
        const char* name;
        std::vector<std::pair<Integer, Integer>> writes;  // (record, item)
        TqxDataChangeKind kind;
        Integer item, record;
    };
    const Case cases[] = {
        {"one value", {{1, 0}}, dckValue, 0, 1},
        {"one item twice", {{1, 0}, {1, 0}}, dckValue, 0, 1},
        {"two items of a record", {{1, 0}, {1, 1}}, dckRecord, -1, 1},
        {"two records", {{0, 0}, {1, 0}}, dckTotal, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestController controller;
        controller.AddTestItem();
        controller.AddTestItem();
        controller.SetRecordCount(2);
        controller.notices.clear();
        controller.BeginUpdate();
        for (auto [record, item] : c.writes) controller.SetValue(record, item, Variant(record));
        EXPECT_TRUE(controller.notices.empty());
        controller.EndUpdate();
        ASSERT_EQ(controller.notices.size(), 1u);
        EXPECT_EQ(controller.notices[0].kind, c.kind);
        EXPECT_EQ(controller.notices[0].record, c.record);
        if (c.kind != dckTotal) {
            EXPECT_EQ(controller.notices[0].item, c.item);
        }
    }
}

// Provider and custom data source ----------------------------------------------------

TEST(DataProviderTest, AttachingAndDetachingASource) {
    TestController controller;
    controller.AddTestItem();
    ArraySource source;
    source.rows.resize(3);
    controller.SetCustomDataSource(&source);
    EXPECT_EQ(source.Providers().size(), 1u);
    EXPECT_EQ(controller.GetRecordCount(), 3);
    ASSERT_NE(controller.RecordHandleField(), nullptr);
    EXPECT_TRUE(controller.RecordHandleField()->GetIsInternal());
    EXPECT_EQ(controller.GetItemCount(), 1);

    source.rows.resize(5);  // loaded only by a reset: attaching again does nothing
    controller.SetCustomDataSource(&source);
    EXPECT_EQ(controller.GetRecordCount(), 3);
    EXPECT_EQ(source.Providers().size(), 1u);

    controller.GetValueByItem(0, 0);  // the provider is now the source's current one
    EXPECT_EQ(source.CurrentProvider(), controller.Provider());
    EXPECT_EQ(source.DataController(), &controller);
    controller.SetCustomDataSource(nullptr);
    EXPECT_EQ(source.CurrentProvider(), nullptr);
    EXPECT_TRUE(source.Providers().empty());
    EXPECT_EQ(controller.RecordHandleField(), nullptr);
    EXPECT_EQ(controller.GetRecordCount(), 0);
    EXPECT_EQ(controller.Fields()->Count(), 1);
}

TEST(DataProviderTest, ResetAndReloadWithAndWithoutSource) {
    TestController controller;
    controller.AddTestItem();
    controller.SetRecordCount(2);
    // Without source the base provider is not active: a reset clears and loads nothing.
    controller.ResetData();
    EXPECT_EQ(controller.GetRecordCount(), 0);
    controller.SetRecordCount(2);
    controller.ReloadData();
    EXPECT_EQ(controller.GetRecordCount(), 0);

    ArraySource source;
    source.rows.resize(2);
    controller.SetCustomDataSource(&source);
    ASSERT_EQ(controller.GetRecordCount(), 2);
    source.rows.resize(4);
    controller.ReloadData();
    EXPECT_EQ(controller.GetRecordCount(), 4);
    source.rows[0].alive = false;
    controller.ResetData();
    EXPECT_EQ(controller.GetRecordCount(), 3);
    EXPECT_EQ(controller.GetRecordHandle(0), ArraySource::HandleOf(1));

    // A source's own change report reloads it.
    source.rows.resize(6);
    controller.notices.clear();
    source.Changed();
    EXPECT_EQ(controller.GetRecordCount(), 5);
    ASSERT_EQ(controller.notices.size(), 1u);
    EXPECT_EQ(controller.notices[0].kind, dckTotal);
    controller.SetCustomDataSource(nullptr);
}

TEST(DataProviderTest, LoadDataLowersItsNotificationLockWhenTheSourceRaises) {
    TestController controller;
    controller.AddTestItem();
    ArraySource source;
    source.rows.resize(2);
    controller.SetCustomDataSource(&source);
    source.failLoad = true;
    EXPECT_THROW(controller.LoadData(), Exception);
    EXPECT_EQ(controller.Provider()->NotifyLock(), 0);
    EXPECT_THROW(controller.ResetData(), Exception);
    EXPECT_EQ(controller.Provider()->NotifyLock(), 0);
    EXPECT_FALSE(controller.IsLocked());
    source.failLoad = false;
    controller.ResetData();
    EXPECT_EQ(controller.GetRecordCount(), 2);
    controller.SetCustomDataSource(nullptr);
}

TEST(DataProviderTest, RecordHandlesKeepAllTheirBits) {
    TestController controller;
    controller.AddTestItem();
    ArraySource source;
    source.rows.resize(3);
    const TqxDataRecordHandle high = ArraySource::HandleOf(2);
    const auto low32 = reinterpret_cast<TqxDataRecordHandle>(reinterpret_cast<uintptr_t>(high) & 0xFFFFFFFFu);
    ASSERT_GT(reinterpret_cast<uintptr_t>(high), 0xFFFFFFFFull);
    // The same handle twice, and one that equals it in its low 32 bits.
    source.loadOrder = {low32, ArraySource::HandleOf(0), high, ArraySource::HandleOf(1), high};
    controller.SetCustomDataSource(&source);
    ASSERT_EQ(controller.GetRecordCount(), 5);
    EXPECT_EQ(controller.GetRecordHandle(0), low32);
    EXPECT_EQ(controller.GetRecordHandle(2), high);
    EXPECT_EQ(controller.GetRecordIndexByHandle(high), 2);  // the lower of the two
    EXPECT_EQ(controller.GetRecordIndexByHandle(low32), 0);
    EXPECT_EQ(controller.GetRecordIndexByHandle(ArraySource::HandleOf(1)), 3);
    EXPECT_EQ(controller.GetRecordIndexByHandle(ArraySource::HandleOf(7)), -1);

    source.loadOrder.clear();
    source.rows[2].values[0] = Variant(77);
    controller.ResetData();
    EXPECT_EQ(controller.GetValueByItem(2, 0).AsInteger(), 77);
    controller.DeleteRecord(1);
    EXPECT_FALSE(source.rows[1].alive);
    EXPECT_EQ(controller.AppendRecord(), -1);  // the new handle comes with the next load
    controller.ResetData();
    EXPECT_EQ(controller.GetRecordIndexByHandle(ArraySource::HandleOf(3)), 2);
    controller.SetCustomDataSource(nullptr);
}

TEST(DataProviderTest, ADataChangeUnderTheNotificationLockStillEndsTheEdit) {
    TestController controller;
    controller.AddTestItem();
    controller.SetRecordCount(1);
    TqxCustomDataProvider* provider = controller.Provider();
    provider->SetEditingRecordIndex(0);
    provider->BeginNotifyLock();
    controller.notices.clear();
    provider->DataChanged(dckValue, 0, 0);
    provider->EndNotifyLock();
    EXPECT_TRUE(controller.notices.empty());
    EXPECT_FALSE(provider->IsEditing());
}

// Handlers --------------------------------------------------------------------------

namespace {

class Freer : public TObject {
public:
    TestController* victim = nullptr;
    int calls = 0;
    void Free(TObject*) {
        ++calls;
        delete victim;
        victim = nullptr;
    }
    void FreeOnUpdate(TqxUpdateControlInfo*) { Free(nullptr); }
    void FreeOnRecord(TObject* ASender, Integer, Integer) { Free(ASender); }
};

}  // namespace

TEST(DataControllerTest, AHandlerThatFreesTheControllerLeavesItUntouched) {
    enum Where { onDataChanged, onRecordChanged, listener, onUpdateControl };
    for (Where where : {onDataChanged, onRecordChanged, listener, onUpdateControl}) {
        SCOPED_TRACE(where);
        Freer freer;
        auto* controller = new TestController();
        controller->AddTestItem();
        controller->SetRecordCount(1);
        freer.victim = controller;
        switch (where) {
        case onDataChanged: controller->OnDataChanged = TNotifyEvent(&freer, &Freer::Free); break;
        case onRecordChanged:
            controller->OnRecordChanged = TqxDataControllerRecordChangedEvent(&freer, &Freer::FreeOnRecord);
            break;
        case listener: controller->AddDataChangedListener(TNotifyEvent(&freer, &Freer::Free)); break;
        case onUpdateControl: controller->OnUpdateControl = TqxUpdateControlEvent(&freer, &Freer::FreeOnUpdate); break;
        }
        qvtest::FreedMemoryQuarantine quarantine;
        controller->SetValue(0, 0, Variant(1));
        EXPECT_EQ(freer.calls, 1);
        EXPECT_GT(quarantine.BlocksHeld(), 0);
        EXPECT_TRUE(quarantine.Intact());
        if (freer.victim) delete freer.victim;
    }
}

// Class -----------------------------------------------------------------------------

namespace {

class Handlers : public TObject {
public:
    void Notify(TObject*) {}
    void Record(TObject*, Integer) {}
    void Compare(TqxCustomDataController*, Integer, Integer, Integer, const Variant&, const Variant&, Integer&) {}
    void RecordChanged(TObject*, Integer, Integer) {}
};

}  // namespace

TEST(DataControllerTest, AssignCopiesOptionsAndViewEventsButNotEditEvents) {
    Handlers handlers;
    TestController source;
    TestController target;
    EXPECT_EQ(source.Options(),
              (TqxDataControllerOptions{optAssignGroupValues, optAssignMasterKeys, optSaveExpanding}));
    EXPECT_EQ(source.Options().Bits(), 0x1Cu);
    source.SetOptions({optCaseInsensitive, optImmediatePost});
    source.OnCompare = TqxDataControllerCompareEvent(&handlers, &Handlers::Compare);
    source.OnDataChanged = TNotifyEvent(&handlers, &Handlers::Notify);
    source.OnRecordChanged = TqxDataControllerRecordChangedEvent(&handlers, &Handlers::RecordChanged);
    source.OnSortingChanged = TNotifyEvent(&handlers, &Handlers::Notify);
    source.OnAfterPost = TNotifyEvent(&handlers, &Handlers::Notify);
    source.OnNewRecord = TqxDataControllerRecordEvent(&handlers, &Handlers::Record);
    target.notices.clear();
    target.Assign(&source);
    EXPECT_EQ(target.Options(), source.Options());
    EXPECT_TRUE(target.IsImmediatePost());
    EXPECT_EQ(target.notices.size(), 1u);  // the new options refreshed it
    EXPECT_EQ(target.OnCompare, source.OnCompare);
    EXPECT_EQ(target.OnDataChanged, source.OnDataChanged);
    EXPECT_EQ(target.OnRecordChanged, source.OnRecordChanged);
    EXPECT_EQ(target.OnSortingChanged, source.OnSortingChanged);
    EXPECT_FALSE(target.OnAfterPost.Assigned());
    EXPECT_FALSE(target.OnNewRecord.Assigned());

    TPersistent other;
    EXPECT_THROW(target.Assign(&other), EConvertError);
}

TEST(DataControllerTest, ItemIndexesFollowTheControlsOrder) {
    // The control's items in the order it shows them; the fields follow.
    class Reordering : public TestController {
    public:
        std::vector<Integer> order;
        TObject* GetItem(Integer AIndex) override {
            return TestController::GetItem(order.empty() ? AIndex : order.at(static_cast<size_t>(AIndex)));
        }
    } controller;
    controller.AddTestItem(IntegerType());
    controller.AddTestItem(StringType());
    controller.AddTestItem(TqxValueTypeClass::Of<TqxFloatValueType>());
    controller.CreateInternalField();
    controller.SetRecordCount(1);
    controller.SetValue(0, 1, Variant(L"text"));
    controller.order = {2, 0, 1};
    controller.UpdateItemIndexes();
    EXPECT_EQ(controller.GetItemValueTypeClass(0), TqxValueTypeClass::Of<TqxFloatValueType>());
    EXPECT_EQ(controller.GetItemValueTypeClass(2), StringType());
    EXPECT_EQ(VarToStr(controller.GetValueByItem(0, 2)), L"text");
    EXPECT_TRUE(controller.Fields()->Items(3)->GetIsInternal());
}

TEST(DataControllerTest, ItemSettingsChangeOnlyWhenTheyDiffer) {
    TestController controller;
    controller.AddTestItem();
    controller.SetRecordCount(1);
    controller.SetValue(0, 0, Variant(5));
    TqxValueDef* def = controller.FieldOf(0)->GetValueDef();
    controller.SetItemValueTypeClass(0, IntegerType());  // the same: the values stay
    EXPECT_EQ(controller.FieldOf(0)->GetValueDef(), def);
    EXPECT_EQ(controller.GetValueByItem(0, 0).AsInteger(), 5);
    controller.SetItemValueTypeClass(0, StringType());
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(0, 0)));
    controller.SetValue(0, 0, Variant(L"abc"));
    EXPECT_EQ(VarToStr(controller.GetValueByItem(0, 0)), L"abc");
    controller.SetItemTextStored(0, true);
    EXPECT_TRUE(controller.GetItemTextStored(0));
    EXPECT_TRUE(controller.FieldOf(0)->GetValueDef()->HoldsText());
    EXPECT_THROW(controller.SetItemTextStored(1, true), EqxInvalidDataControllerOperation);
}

TEST(DataControllerTest, AComponentRemovalReachesEveryField) {
    class WatchingField : public TqxCustomDataField {
    public:
        using TqxCustomDataField::TqxCustomDataField;
        std::vector<TComponent*>* removed = nullptr;
        void RemoveNotification(TComponent* AComponent) override { removed->push_back(AComponent); }
    };
    std::vector<TComponent*> removed;
    TestController controller;
    auto* first = new WatchingField(controller.Fields());
    auto* second = new WatchingField(controller.Fields());
    first->removed = second->removed = &removed;
    controller.Fields()->Add(first);
    controller.Fields()->Add(second);
    auto* component = new TComponent(nullptr);
    component->FreeNotification(controller.Notifier());
    delete component;
    EXPECT_EQ(removed, (std::vector<TComponent*>{component, component}));
}

// Update cycle and notifications -----------------------------------------------------

TEST(DataControllerUpdateTest, DirectDataChangesMergeIntoOneNotice) {
    struct Change {
        TqxDataChangeKind kind;
        Integer item, record;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        TqxDataChangeKind kind;
        Integer item;
    };
    const Case cases[] = {
        {"a value without record", {{dckValue, 0, -1}}, dckTotal, 0},
        {"a value without item", {{dckValue, -1, 1}}, dckRecord, -1},
        {"a record without record", {{dckRecord, -1, -1}}, dckTotal, -1},
        {"value then record of another", {{dckValue, 0, 0}, {dckRecord, -1, 1}}, dckTotal, -1},
        {"two values of one record", {{dckValue, 0, 1}, {dckValue, 1, 1}}, dckRecord, -1},
        {"records added", {{dckRecordsAdded, -1, -1}}, dckRecordsAdded, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestController controller;
        controller.AddTestItem();
        controller.AddTestItem();
        controller.SetRecordCount(2);
        controller.notices.clear();
        controller.BeginUpdate();
        for (const Change& change : c.changes) controller.DataChanged(change.kind, change.item, change.record);
        EXPECT_TRUE(controller.notices.empty());
        controller.EndUpdate();
        ASSERT_EQ(controller.notices.size(), 1u);
        EXPECT_EQ(controller.notices[0].kind, c.kind);
        if (c.kind != dckTotal) {
            EXPECT_EQ(controller.notices[0].item, c.item);
        }
    }
}

TEST(DataControllerUpdateTest, PendingChangesReachTheControlInTheirOrderOnce) {
    TestController controller;
    Integer sortingEvents = 0;
    controller.BeginUpdate();
    controller.Change(chBookmark | chSearch | chSelection | chData);
    controller.Change(chLayout);
    EXPECT_TRUE(controller.received.empty());
    controller.EndUpdate();
    const std::vector<String> expected = {L"TqxDataChangedInfo", L"TqxSelectionChangedInfo", L"TqxSearchChangedInfo",
                                          L"TqxBookmarkChangedInfo"};
    EXPECT_EQ(controller.received, expected);

    controller.received.clear();
    controller.Change(chSummary | chUpdateRecord);
    EXPECT_EQ(controller.received, std::vector<String>{L"TqxLayoutChangedInfo"});
    controller.received.clear();
    controller.Change(chUpdateRecord);
    EXPECT_EQ(controller.received, std::vector<String>{L"TqxUpdateRecordInfo"});
    (void)sortingEvents;
}

TEST(DataControllerUpdateTest, SelectionNoticeNamesTheSingleRowsOnly) {
    struct Case {
        Integer fromCount, fromRow, toCount, toRow;
        std::vector<Integer> rows;
    };
    const Case cases[] = {
        {1, 2, 1, 5, {2, 5}},  // one row to another: both
        {0, -1, 1, 3, {3}},    // nothing to one row
        {1, 4, 0, -1, {4}},    // one row to nothing
        {1, 4, 1, 4, {4}},     // the same row once
        {3, -1, 1, 2, {}},     // from several rows
        {1, 2, 3, -1, {}},     // to several rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromCount) + "/" + std::to_string(c.fromRow) + " -> " +
                     std::to_string(c.toCount) + "/" + std::to_string(c.toRow));
        TestController controller;
        controller.selectedCount = c.fromCount;
        controller.selectedRow = c.fromRow;
        controller.Change(chSelection);
        controller.selectedCount = c.toCount;
        controller.selectedRow = c.toRow;
        controller.Change(chSelection);
        EXPECT_EQ(controller.selectionRows, c.rows);
    }
}

TEST(DataControllerUpdateTest, ListenersAreCalledInOrderAndLinksOutliveTheController) {
    struct Listener : TObject {
        std::vector<int>* calls;
        int id;
        void Changed(TObject*) { calls->push_back(id); }
    };
    std::vector<int> calls;
    Listener first, second;
    first.calls = second.calls = &calls;
    first.id = 1;
    second.id = 2;
    auto controller = std::make_unique<TestController>();
    controller->AddTestItem();
    controller->AddDataChangedListener(TNotifyEvent(&first, &Listener::Changed));
    controller->AddDataChangedListener(TNotifyEvent(&second, &Listener::Changed));
    controller->SetRecordCount(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    controller->RemoveDataChangedListener(TNotifyEvent(&first, &Listener::Changed));
    controller->SetRecordCount(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));

    TqxDataListenerLink* link = controller->CreateListenerLink();
    EXPECT_EQ(link->DataController, controller.get());
    controller.reset();
    EXPECT_EQ(link->DataController, nullptr);
    TqxCustomDataController::FreeListenerLink(link);
}

// Recalculation and sorting --------------------------------------------------------

namespace {

// Records with the given values in item 0 (and their index in item 1).
std::unique_ptr<TestController> ControllerWith(const std::vector<Variant>& AValues,
                                               TqxValueTypeClass AType = IntegerType()) {
    auto controller = std::make_unique<TestController>();
    controller->AddTestItem(AType);
    controller->AddTestItem();
    controller->BeginUpdate();
    controller->SetRecordCount(static_cast<Integer>(AValues.size()));
    for (size_t i = 0; i < AValues.size(); ++i) {
        controller->SetValue(static_cast<Integer>(i), 0, AValues[i]);
        controller->SetValue(static_cast<Integer>(i), 1, Variant(static_cast<Integer>(i)));
    }
    controller->EndUpdate();
    return controller;
}

}  // namespace

TEST(DataControllerSortingTest, EqualValuesKeepRecordOrderBothWays) {
    struct Case {
        TqxDataSortOrder order;
        std::vector<Integer> list;
    };
    const Case cases[] = {
        {soAscending, {1, 3, 0, 2, 4}},
        {soDescending, {4, 0, 2, 1, 3}},
        {soNone, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        auto controller = ControllerWith({Variant(2), Variant(1), Variant(2), Variant(1), Variant(3)});
        controller->ChangeSorting(0, c.order);
        EXPECT_EQ(controller->RecordList(), c.list);
        EXPECT_EQ(controller->GetItemSortOrder(0), c.order);
    }
}

TEST(DataControllerSortingTest, SortingChangesNotifyOnceAndAnUnchangedOrderNothing) {
    auto controller = ControllerWith({Variant(2), Variant(1)});
    Integer events = 0;
    struct Counter : TObject {
        Integer* events;
        void Changed(TObject*) { ++*events; }
    } counter;
    counter.events = &events;
    controller->OnSortingChanged = TNotifyEvent(&counter, &Counter::Changed);
    controller->received.clear();
    controller->ChangeSorting(0, soAscending);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(controller->received, std::vector<String>{L"TqxLayoutChangedInfo"});
    controller->ChangeSorting(0, soAscending);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(controller->received.size(), 1u);
    controller->ClearSorting(false);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(controller->GetItemSortOrder(0), soNone);
}

TEST(DataControllerSortingTest, TheRecordBeingEditedKeepsItsPlace) {
    struct Case {
        const char* name;
        Integer append, insert;
        std::vector<Integer> list;
    };
    // Values 5, 1, 9, 3; record 0 (value 5) is being edited.
    const Case cases[] = {
        {"appended", 0, kqxNoRecordIndex, {1, 3, 2, 0}},
        {"inserted before record 2", kqxNoRecordIndex, 2, {1, 3, 0, 2}},
        {"inserted before record 1", kqxNoRecordIndex, 1, {0, 1, 3, 2}},
        {"not anchored", kqxNoRecordIndex, kqxNoRecordIndex, {1, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = ControllerWith({Variant(5), Variant(1), Variant(9), Variant(3)});
        controller->ChangeSorting(0, soAscending);  // a sorting change posts an edit first
        controller->Provider()->SetEditingRecordIndex(0);
        controller->Provider()->AppendAnchor = c.append;
        controller->Provider()->InsertAnchor = c.insert;
        controller->Refresh();
        EXPECT_EQ(controller->RecordList(), c.list);
        controller->Provider()->SetEditingRecordIndex(kqxNoRecordIndex);
    }
}

TEST(DataControllerSortingTest, OnCompareDecidesExceptForInternalFields) {
    auto controller = ControllerWith({Variant(1), Variant(2), Variant(3)});
    struct Reverser : TObject {
        Integer calls = 0;
        void Compare(TqxCustomDataController*, Integer, Integer, Integer, const Variant& V1, const Variant& V2,
                     Integer& ACompare) {
            ++calls;
            ACompare = CompareVariants(V2, V1);
        }
    } reverser;
    controller->OnCompare = TqxDataControllerCompareEvent(&reverser, &Reverser::Compare);
    controller->ChangeSorting(0, soAscending);
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{2, 1, 0}));
    EXPECT_GT(reverser.calls, 0);

    // An internal field compares through the storage even with OnCompare set.
    TqxCustomDataField* internal = controller->CreateInternalField();
    internal->SetValueTypeClass(IntegerType());
    controller->SetStoredValue(0, internal, Variant(30));
    controller->SetStoredValue(1, internal, Variant(10));
    controller->SetStoredValue(2, internal, Variant(20));
    reverser.calls = 0;
    EXPECT_LT(controller->CompareByField(1, 2, internal), 0);
    EXPECT_GT(controller->CompareByField(0, 2, internal), 0);
    EXPECT_EQ(reverser.calls, 0);
}

TEST(DataControllerSortingTest, TextCompareFollowsTheTwoOptions) {
    struct Case {
        bool ansi, caseInsensitive;
        const wchar_t *s1, *s2;
        int sign;
    };
    const Case cases[] = {
        {true, true, L"apple", L"APPLE", 0},    {true, true, L"apple", L"Banana", -1},
        {true, false, L"apple", L"Banana", -1}, {true, false, L"apple", L"APPLE", -1},
        {false, true, L"apple", L"APPLE", 0},   {false, true, L"apple", L"Banana", -1},
        {false, true, L"a_", L"aB", 1},  // upper-cased, then by code: '_' after 'B'
        {false, false, L"apple", L"APPLE", -1}, {false, false, L"Banana", L"apple", 1},  // as variants
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ansi) + std::to_string(c.caseInsensitive));
        TestController controller;
        TqxDataControllerOptions options;
        if (c.ansi) options.Include(optAnsiSort);
        if (c.caseInsensitive) options.Include(optCaseInsensitive);
        controller.SetOptions(options);
        const Integer result = controller.TextCompare(c.s1, c.s2);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(DataControllerSortingTest, AGroupedItemSortedToNoneStaysAscending) {
    auto controller = ControllerWith({Variant(2), Variant(1), Variant(3)});
    controller->ChangeGroupIndex(0, 0);
    controller->ChangeSorting(0, soDescending);
    EXPECT_EQ(controller->GetItemSortOrder(0), soDescending);
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{2, 0, 1}));
    controller->ChangeSorting(0, soNone);
    EXPECT_EQ(controller->GetItemSortOrder(0), soAscending);
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{1, 0, 2}));
}

TEST(DataControllerSortingTest, AnInconsistentComparisonStaysInsideTheList) {
    const Integer count = 100000;
    std::vector<Integer> values(count);
    for (Integer i = 0; i < count; ++i) values[static_cast<size_t>(i)] = i;
    unsigned state = 12345;
    qxQuickSort(values, 0, count - 1, [&](Integer, Integer) {
        state = state * 1103515245u + 12345u;
        return static_cast<Integer>((state >> 16) % 3) - 1;
    });
    std::vector<Integer> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (Integer i = 0; i < count; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);

    // A consistent comparison over a list already in order (the deep case of a
    // one-sided recursion) still sorts it.
    std::vector<Integer> descending(count);
    for (Integer i = 0; i < count; ++i) descending[static_cast<size_t>(i)] = count - 1 - i;
    qxQuickSort(descending, 0, count - 1, [](Integer A, Integer B) { return (A > B) - (A < B); });
    EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end()));
}

TEST(DataControllerSortingTest, AComparisonHandlerThatChangesRecordsWaitsForOneMorePass) {
    auto controller = ControllerWith({Variant(3), Variant(1), Variant(2)});
    struct Changer : TObject {
        TestController* controller;
        bool changed = false;
        void Compare(TqxCustomDataController*, Integer, Integer, Integer, const Variant& V1, const Variant& V2,
                     Integer& ACompare) {
            if (!changed) {
                changed = true;
                // Record 1 becomes the largest; a refresh asks for a reload.
                controller->SetValue(1, 0, Variant(10));
                controller->Refresh();
            }
            ACompare = CompareVariants(V1, V2);
        }
    } changer;
    changer.controller = controller.get();
    controller->OnCompare = TqxDataControllerCompareEvent(&changer, &Changer::Compare);
    controller->notices.clear();
    controller->ChangeSorting(0, soAscending);
    EXPECT_TRUE(changer.changed);
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{2, 0, 1}));
    EXPECT_EQ(controller->DataControllerInfo()->Changes(), 0);
}

// Groups ------------------------------------------------------------------------------

namespace {

struct RowShape {
    Integer level;
    bool expanded;
    Integer record;
};

std::vector<RowShape> RowsOf(TestController& AController) {
    std::vector<RowShape> rows;
    for (Integer row = 0; row < AController.GetRowCount(); ++row) {
        const TqxRowInfo info = AController.GetRowInfo(row);
        rows.push_back({info.Level, info.Expanded, info.RecordIndex});
    }
    return rows;
}

bool operator==(const RowShape& A, const RowShape& B) {
    return A.level == B.level && A.expanded == B.expanded && A.record == B.record;
}

void Expand(TestController& AController, Integer AGroup) {
    TqxDataGroups* groups = AController.DataControllerInfo()->DataGroups();
    groups->Items(AGroup).Expanded = true;
    groups->Renumber();
}

}  // namespace

TEST(DataControllerGroupsTest, OneLevelRowsCollapsedAndExpanded) {
    auto controller = ControllerWith({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    controller->ChangeGroupIndex(0, 0);
    TqxDataGroups* groups = controller->DataControllerInfo()->DataGroups();
    ASSERT_EQ(groups->Count(), 2);
    EXPECT_EQ(groups->GetChildCount(-1), 2);
    EXPECT_EQ(groups->GetChildCount(0), 1);
    EXPECT_EQ(groups->GetChildCount(1), 2);
    EXPECT_EQ(groups->GetChildRecordListIndex(1, 1), 2);
    EXPECT_EQ(groups->GetChildRecordListIndex(1, 2), -1);
    EXPECT_EQ(RowsOf(*controller), (std::vector<RowShape>{{0, false, 1}, {0, false, 0}}));
    EXPECT_EQ(controller->GetRowIndexByRecordIndex(2, false), -1);

    Expand(*controller, 1);
    EXPECT_EQ(RowsOf(*controller), (std::vector<RowShape>{{0, false, 1}, {0, true, 0}, {1, false, 0}, {1, false, 2}}));
    EXPECT_EQ(controller->GetRowIndexByRecordIndex(2, false), 3);
    EXPECT_THROW(controller->GetRowInfo(4), EqxInvalidDataControllerOperation);

    // Collapsing the last group leaves one row for it.
    groups->Items(1).Expanded = false;
    groups->Renumber();
    EXPECT_EQ(controller->GetRowCount(), 2);
}

TEST(DataControllerGroupsTest, MakeVisibleExpandsTheCollapsedAncestors) {
    // Item 0 groups, item 1 groups below it: (x,1) (y,1) (x,2) (x,1).
    auto controller = ControllerWith({Variant(L"x"), Variant(L"y"), Variant(L"x"), Variant(L"x")}, StringType());
    controller->SetValue(2, 1, Variant(2));
    controller->SetValue(0, 1, Variant(1));
    controller->SetValue(1, 1, Variant(1));
    controller->SetValue(3, 1, Variant(1));
    controller->ChangeGroupIndex(0, 0);
    controller->ChangeGroupIndex(1, 1);
    TqxDataGroups* groups = controller->DataControllerInfo()->DataGroups();
    // x{1{0,3} 2{2}} y{1{1}}: record list 0, 3, 2, 1.
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{0, 3, 2, 1}));
    ASSERT_EQ(groups->Count(), 5);
    EXPECT_EQ(groups->GetChildCount(0), 2);
    EXPECT_EQ(groups->GetChildGroupIndex(0, 1), 2);
    EXPECT_EQ(groups->GetChildGroupIndex(-1, 1), 3);
    EXPECT_EQ(controller->GetRowCount(), 2);

    controller->notices.clear();
    EXPECT_EQ(controller->GetRowIndexByRecordIndex(2, false), -1);
    EXPECT_EQ(controller->GetRowIndexByRecordIndex(2, true), 3);
    // x, x/1 (collapsed), x/2, record 2, y.
    EXPECT_EQ(RowsOf(*controller),
              (std::vector<RowShape>{{0, true, 0}, {1, false, 0}, {1, true, 2}, {2, false, 2}, {0, false, 1}}));
    ASSERT_EQ(controller->notices.size(), 1u);
    EXPECT_EQ(controller->notices[0].kind, dckTotal);

    // Ungrouping the second level keeps one level over the same records.
    controller->ChangeGroupIndex(1, -1);
    EXPECT_EQ(groups->FieldCount(), 1);
    EXPECT_EQ(controller->GetRowCount(), 2);
}

TEST(DataControllerGroupsTest, GroupsAlwaysExpandedShowEveryRecord) {
    auto controller = ControllerWith({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    TqxDataControllerOptions options = controller->Options();
    options.Include(optGroupsAlwaysExpanded);
    controller->SetOptions(options);
    controller->ChangeGroupIndex(0, 0);
    EXPECT_EQ(RowsOf(*controller),
              (std::vector<RowShape>{{0, true, 1}, {1, false, 1}, {0, true, 0}, {1, false, 0}, {1, false, 2}}));
}

// Summaries ---------------------------------------------------------------------------

namespace {

// Footer values of one item per kind over item 0.
std::vector<Variant> FooterValues(TestController& AController, std::initializer_list<TqxSummaryKind> AKinds,
                                  TqxSummaryOptions AOptions = {}) {
    TqxDataSummary* summary = AController.Summary();
    summary->BeginUpdate();
    summary->SetOptions(AOptions);
    for (TqxSummaryKind kind : AKinds) {
        TqxDataSummaryItem* item = summary->FooterSummaryItems()->Add();
        item->SetKind(kind);
        item->SetItemLink(AController.FieldOf(0)->Item());
    }
    summary->EndUpdate();
    std::vector<Variant> values;
    const Variant& all = summary->FooterSummaryValues();
    for (Integer i = 0; i <= VarArrayHighBound(all, 1); ++i) values.push_back(all[i]);
    return values;
}

}  // namespace

TEST(DataSummaryTest, FooterValuesWithAndWithoutNulls) {
    struct Case {
        const char* name;
        std::vector<Variant> values;
        bool nullIgnore;
        Variant sum, count, average, minimum, maximum;
    };
    const Case cases[] = {
        {"1, Null, 3",
         {Variant(1), Null, Variant(3)},
         false,
         Variant(4),
         Variant(3),
         Variant(4.0 / 3),
         Variant(1),
         Variant(3)},
        {"1, Null, 3 ignoring Null",
         {Variant(1), Null, Variant(3)},
         true,
         Variant(4),
         Variant(2),
         Variant(2.0),
         Variant(1),
         Variant(3)},
        {"Null, 5, 2",
         {Null, Variant(5), Variant(2)},
         false,
         Variant(7),
         Variant(3),
         Variant(7.0 / 3),
         Variant(2),
         Variant(5)},
        {"only Null", {Null, Null}, false, Variant(0), Variant(2), Variant(0.0), Null, Null},
        {"no records", {}, false, Null, Variant(0), Null, Null, Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = ControllerWith(c.values);
        TqxSummaryOptions options;
        if (c.nullIgnore) options.Include(soNullIgnore);
        const std::vector<Variant> got = FooterValues(*controller, {skSum, skCount, skAverage, skMin, skMax}, options);
        ASSERT_EQ(got.size(), 5u);
        const Variant expected[] = {c.sum, c.count, c.average, c.minimum, c.maximum};
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(VarIsNull(got[i]), VarIsNull(expected[i]));
            if (!VarIsNull(expected[i])) {
                EXPECT_NEAR(got[i].AsDouble(), expected[i].AsDouble(), 1e-9);
            }
        }
    }
}

TEST(DataSummaryTest, AnAverageOfDatesIsADate) {
    auto controller =
        ControllerWith({Variant(43831.0), Variant(43833.0)}, TqxValueTypeClass::Of<TqxDateTimeValueType>());
    const std::vector<Variant> got = FooterValues(*controller, {skAverage, skMin});
    EXPECT_EQ(VarType(got[0]), varDate);
    EXPECT_DOUBLE_EQ(got[0].AsDouble(), 43832.0);
    TqxDataSummaryItem* average = controller->Summary()->FooterSummaryItems()->Items(0);
    EXPECT_EQ(average->DisplayText(got[0], true), L"AVG=" + DateToStr(43832.0));
}

TEST(DataSummaryTest, AnItemThatCannotCombineItsValuesGivesNullAndTheOthersGoOn) {
    auto controller =
        ControllerWith({Variant(1), Variant(L"text"), Variant(2)}, TqxValueTypeClass::Of<TqxVariantValueType>());
    controller->notices.clear();
    const std::vector<Variant> got = FooterValues(*controller, {skSum, skCount, skMax});
    EXPECT_TRUE(VarIsNull(got[0]));
    EXPECT_EQ(got[1].AsDouble(), 3);
    // The rows still come up: a later reload recalculates and notifies.
    controller->notices.clear();
    controller->SetValue(0, 1, Variant(7));
    EXPECT_EQ(controller->notices.size(), 1u);
    EXPECT_EQ(controller->DataControllerInfo()->Changes(), 0);
}

TEST(DataSummaryTest, DefaultFormatsAndTheirTexts) {
    const WideChar decimal = DecimalSeparator;
    const String currency = CurrencyString;
    const Byte currencyFormat = CurrencyFormat;
    TScopeExit restore([&] {
        DecimalSeparator = decimal;
        CurrencyString = currency;
        CurrencyFormat = currencyFormat;
    });
    DecimalSeparator = L'.';
    struct Case {
        Integer valueClass;
        TqxSummaryKind kind;
        bool footer;
        const wchar_t* format;
    };
    CurrencyString = L"$";
    CurrencyFormat = 0;
    const String c = CurrencyDisplayFormat();
    const Case cases[] = {
        {0, skSum, false, L"SUM=0.00;SUM=-0.00"},
        {0, skSum, true, L"0.00;-0.00"},
        {2, skSum, true, L""},
        {2, skMin, false, L"MIN="},
        {0, skCount, false, L"COUNT=0"},
        {1, skCount, true, L"0"},
        {0, skAverage, true, L"AVG=0.00;AVG=-0.00"},
        {0, skNone, true, L""},
    };
    for (const Case& k : cases) EXPECT_EQ(TqxDataSummaryItems::DefaultFormat(k.valueClass, k.kind, k.footer), k.format);
    EXPECT_EQ(TqxDataSummaryItems::DefaultFormat(1, skMax, false), L"MAX=" + c + L";MAX=-" + c);
    EXPECT_EQ(TqxDataSummaryItems::DefaultFormat(1, skSum, true), c + L";-" + c);

    auto controller = ControllerWith({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    controller->ChangeGroupIndex(0, 0);
    TqxDataGroupSummaryItems* items = controller->Summary()->DefaultGroupSummaryItems();
    TqxDataSummaryItem* sum = items->Add();
    sum->SetKind(skSum);
    sum->SetItemLink(controller->FieldOf(1)->Item());
    items->Add()->SetKind(skCount);
    const TqxDataGroups* groups = controller->DataControllerInfo()->DataGroups();
    // Group b holds records 0 and 2 (item 1 holds the record index).
    EXPECT_EQ(items->GroupSummaryText(groups->Items(1).SummaryValues), L"(SUM=2.00, COUNT=2)");
    EXPECT_EQ(items->GroupSummaryText(groups->Items(0).SummaryValues), L"(SUM=1.00, COUNT=1)");
    DecimalSeparator = L',';
    EXPECT_EQ(sum->DisplayText(Variant(10.5), false), L"SUM=10,50");
    CurrencyFormat = 3;
    CurrencyString = L"kr";
    EXPECT_EQ(sum->DisplayText(Variant(Currency(12.5)), true),
              FormatFloat(CurrencyDisplayFormat() + L";-" + CurrencyDisplayFormat(), 12.5));
    EXPECT_NE(sum->DisplayText(Variant(Currency(12.5)), true).find(L"12,50"), String::npos);
}

TEST(DataSummaryTest, ItemsAreFoundByFieldAndByItemIndexAndPosition) {
    auto controller = ControllerWith({Variant(1), Variant(2)});
    TqxDataGroupSummaryItems* items = controller->Summary()->DefaultGroupSummaryItems();
    TqxDataSummaryItem* unbound = items->Add();
    TqxDataSummaryItem* footerOfFirst = items->Add();
    footerOfFirst->SetItemLink(controller->FieldOf(0)->Item());
    footerOfFirst->SetPosition(spFooter);
    TqxDataSummaryItem* groupOfFirst = items->Add();
    groupOfFirst->SetItemLink(controller->FieldOf(0)->Item());
    TqxDataSummaryItem* groupOfFirstAgain = items->Add();
    groupOfFirstAgain->SetItemLink(controller->FieldOf(0)->Item());

    EXPECT_EQ(items->IndexOfField(controller->FieldOf(0)), 1);
    EXPECT_EQ(items->ItemOfField(controller->FieldOf(0)), footerOfFirst);
    EXPECT_EQ(items->ItemOfField(controller->FieldOf(1)), nullptr);
    EXPECT_EQ(items->ItemOfField(nullptr), unbound);
    EXPECT_EQ(items->ItemOfItemIndex(0, spGroup), groupOfFirst) << "the first in the position asked";
    EXPECT_EQ(items->ItemOfItemIndex(0, spFooter), footerOfFirst);
    EXPECT_EQ(items->ItemOfItemIndex(1, spGroup), nullptr);
    // The footer collection puts every item in the footer.
    TqxDataSummaryItems* footer = controller->Summary()->FooterSummaryItems();
    TqxDataSummaryItem* inFooter = footer->Add();
    inFooter->SetItemLink(controller->FieldOf(1)->Item());
    EXPECT_EQ(footer->ItemOfItemIndex(1, spFooter), inFooter);
    EXPECT_EQ(footer->ItemOfItemIndex(1, spGroup), nullptr);
    for (Integer bad : {-1, 2}) {
        SCOPED_TRACE(bad);
        try {
            items->ItemOfItemIndex(bad, spGroup);
            ADD_FAILURE() << "no error";
        } catch (const EqxInvalidDataControllerOperation& e) {
            EXPECT_EQ(e.Message(), L"ItemIndex out of range");
        }
    }
}

TEST(DataSummaryTest, IsAllowedRefusesWhatTheMaskBitsName) {
    struct Case {
        Integer mask;
        bool a, b, allowed;
    };
    const Case cases[] = {
        {0, true, true, true},  {1, true, false, false}, {1, false, true, true},  {2, false, true, false},
        {2, true, false, true}, {3, false, false, true}, {3, true, false, false}, {3, false, true, false},
    };
    auto controller = ControllerWith({});
    TqxDataSummaryItems* items = controller->Summary()->FooterSummaryItems();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", a " << c.a << ", b " << c.b);
        EXPECT_EQ(items->IsAllowed(c.mask, c.a, c.b), c.allowed);
    }
}

TEST(DataControllerGroupsTest, ExpandedGroupsSurviveAReloadByValueOnlyUnderTheSameGrouping) {
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        auto controller = ControllerWith({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
        TqxDataControllerOptions options = controller->Options();
        if (save)
            options.Include(optSaveExpanding);
        else
            options.Exclude(optSaveExpanding);
        controller->SetOptions(options);
        controller->ChangeGroupIndex(0, 0);
        Expand(*controller, 1);
        ASSERT_EQ(controller->GetRowCount(), 4);

        // A new first group moves b to the third group; it stays expanded by its value.
        controller->BeginUpdate();
        controller->SetRecordCount(4);
        controller->SetValue(3, 0, Variant(L"0"));
        controller->EndUpdate();
        EXPECT_EQ(controller->GetRowCount(), save ? 5 : 3);
        if (save) {
            EXPECT_EQ(controller->GetRowInfo(2).Expanded, true);
            EXPECT_EQ(controller->GetRowInfo(3).RecordIndex, 0);
        }
    }
    // Another grouping field drops the saved state.
    auto controller = ControllerWith({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    controller->ChangeGroupIndex(0, 0);
    Expand(*controller, 1);
    controller->BeginUpdate();
    controller->ChangeGroupIndex(0, -1);
    controller->ChangeGroupIndex(1, 0);
    controller->EndUpdate();
    EXPECT_EQ(controller->GetRowCount(), 3);
    controller->BeginUpdate();
    controller->ChangeGroupIndex(1, -1);
    controller->ChangeGroupIndex(0, 0);
    controller->EndUpdate();
    EXPECT_EQ(controller->GetRowCount(), 2);
}

TEST(DataControllerGroupsTest, TheGroupsAccessorWalksGroupsDownToTheirRecords) {
    // (x,1) (y,1) (x,2) (x,1) grouped by item 0, then item 1: x{1{0,3} 2{2}} y{1{1}}.
    auto controller = ControllerWith({Variant(L"x"), Variant(L"y"), Variant(L"x"), Variant(L"x")}, StringType());
    controller->BeginUpdate();
    controller->SetValue(0, 1, Variant(1));
    controller->SetValue(1, 1, Variant(1));
    controller->SetValue(2, 1, Variant(2));
    controller->SetValue(3, 1, Variant(1));
    controller->ChangeGroupIndex(0, 0);
    controller->ChangeGroupIndex(1, 1);
    controller->EndUpdate();
    TqxDataControllerGroups accessor(controller.get());
    EXPECT_EQ(accessor.GroupingItemCount(), 2);
    EXPECT_EQ(accessor.GetGroupingItemIndex(1), 1);
    std::vector<Integer> records;
    accessor.LoadRecordIndexes(records, 0);
    EXPECT_EQ(records, (std::vector<Integer>{0, 3, 2}));
    records.clear();
    accessor.LoadRecordIndexesByRowIndex(records, 1);  // the collapsed y
    EXPECT_EQ(records, (std::vector<Integer>{1}));
    EXPECT_EQ(accessor.GetChildRecordIndex(1, 1), 3);
    EXPECT_EQ(accessor.GetChildRecordIndex(0, 0), -1);
    EXPECT_EQ(accessor.GetLevel(4), 1);
    EXPECT_EQ(accessor.GetLevel(5), -1);

    // Rows x, x/1, records 0 and 3, x/2, y: a data row's group, and by level.
    controller->GetRowIndexByRecordIndex(0, true);
    TqxDataGroups* groups = controller->DataControllerInfo()->DataGroups();
    EXPECT_EQ(groups->GetGroupIndexByRowIndex(3), 1);
    EXPECT_EQ(groups->GetGroupIndexByRowIndexAndLevel(3, 0), 0);
    EXPECT_EQ(groups->GetGroupIndexByRowIndexAndLevel(0, 1), 1);
    EXPECT_EQ(groups->GetGroupIndexByRowIndex(5), 3);
}

// Loading ---------------------------------------------------------------------------

namespace {

// A control read from a form: a value stored while it loads changes its record.
class LoadingHost : public TComponent {
    QV_CLASS(LoadingHost, TComponent)
public:
    explicit LoadingHost(TComponent* AOwner) : TComponent(AOwner), controller(this) {
        controller.AddTestItem();
        controller.SetRecordCount(1);
        controller.OnDataChanged = TNotifyEvent(this, &LoadingHost::DataChanged);
        controller.OnRecordChanged = TqxDataControllerRecordChangedEvent(this, &LoadingHost::RecordChanged);
    }
    Integer Number() const { return number_; }
    void SetNumber(Integer AValue) {
        number_ = AValue;
        controller.SetValue(0, 0, Variant(AValue));
        firedWhileLoading += fired;
    }
    qv_test::RecordingController controller;
    int fired = 0;
    int firedWhileLoading = 0;
    std::vector<Integer> changedRecords;

protected:
    void Loaded() override {
        TComponent::Loaded();
        controller.Loaded();
    }

private:
    void DataChanged(TObject*) { ++fired; }
    void RecordChanged(TObject*, Integer ARecordIndex, Integer) { changedRecords.push_back(ARecordIndex); }
    Integer number_ = 0;
};

}  // namespace

QV_DEFINE_CLASS(LoadingHost) { c.Property(L"Number", &LoadingHost::Number, &LoadingHost::SetNumber); }

TEST(DataControllerUpdateTest, DataChangedEventsWaitForLoadedAndComeOnce) {
    LoadingHost host(nullptr);
    host.fired = 0;
    ReadComponentText(L"object Host: LoadingHost\n  Number = 5\nend\n", &host);
    EXPECT_EQ(host.firedWhileLoading, 0);
    EXPECT_EQ(host.fired, 1);
    EXPECT_EQ(host.controller.ValueAt(0), Variant(5));
    // The control itself was told at once.
    ASSERT_FALSE(host.controller.notices.empty());
    EXPECT_EQ(host.controller.notices.back().kind, dckValue);
    host.SetNumber(6);
    EXPECT_EQ(host.fired, 2);
}
