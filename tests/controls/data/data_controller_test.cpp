// The data controller: fields and references, range checks, records and their
// notifications, values by the storage, a custom data source and a grid-mode
// provider, a handler that frees the controller while it runs, and the class.
#include "controls/data/controller/data_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/component.h"
#include "framework/rtl/strings.h"
#include "tests/controls/data/controller_fixture.h"
#include "tests/controls/data/test_allocator.h"

using namespace qv_test;

namespace {

// A provider that reports grid mode and answers from its own buffer.
class GridModeProvider : public TqxCustomDataProvider {
    // This class macro has its counterpart in QV_DEFINE_CLASS below, which stands outside the
    // unnamed namespace. The class reference is needed because the grid-mode test hands the
    // provider to the controller as a class, not as an object.
    QV_CLASS(GridModeProvider, TqxCustomDataProvider)
public:
    using TqxCustomDataProvider::TqxCustomDataProvider;
    bool IsGridMode() override { return true; }
    // The value is made from the index alone, so record 1 gives 1001. The test stores no such
    // number, so a 1001 can only have come from here.
    Variant GetGridModeValue(Integer ARecordIndex, TqxCustomDataField*) override {
        return Variant(1000 + ARecordIndex);
    }
    // The text is deliberately not the value's text: record 1 gives "grid 1", not "1001". That
    // shows display texts are asked of the provider separately rather than formatted from its
    // value.
    String GetGridModeDisplayText(Integer ARecordIndex, TqxCustomDataField*) override {
        return L"grid " + IntToStr(ARecordIndex);
    }
};

}  // namespace

// Names the constructor that takes a controller, the one inherited from the base, as the way to
// create this provider through its class reference.
QV_DEFINE_CLASS(GridModeProvider) { c.template Constructor<TqxCustomDataController*>(); }

// Fields --------------------------------------------------------------------------

TEST(DataFieldTest, ItemFieldsStayBeforeInternalOnes) {
    // Internal and item fields are created in turns, so the creation order (internal, item,
    // internal, item) differs from the expected list order (item, item, internal, internal).
    RecordingController controller;
    TqxCustomDataField* internal1 = controller.CreateInternalField();
    const Integer first = controller.AddTestItem();
    TqxCustomDataField* internal2 = controller.CreateInternalField();
    const Integer second = controller.AddTestItem();
    TqxCustomDataFieldList* fields = controller.Fields();
    // The first item gets index 0 although an internal field was there before it. Item indexes
    // therefore equal positions in the field list, which holds only while the internal fields stay
    // behind them.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(fields->Count(), 4);
    EXPECT_EQ(fields->ItemCount(), 2);
    EXPECT_EQ(controller.GetItemCount(), 2);
    // Internal fields keep their own creation order while the items push them back: internal1
    // started at position 0 and ends at 2, after two items went in front of it.
    EXPECT_EQ(fields->Items(2), internal1);
    EXPECT_EQ(fields->Items(3), internal2);
    EXPECT_EQ(fields->FindByItem(controller.GetItem(1)), fields->Items(1));
}

TEST(DataFieldTest, ReferenceChainsCollapseAndCyclesAreRefused) {
    RecordingController controller;
    // Only this field is a string. AddTestItem without an argument makes an integer item, so a
    // string type seen on b later must have come through the reference.
    TqxCustomDataField* a = controller.FieldOf(controller.AddTestItem(StringType()));
    TqxCustomDataField* b = controller.FieldOf(controller.AddTestItem());
    TqxCustomDataField* c = controller.FieldOf(controller.AddTestItem());
    // Counted before any link is made, because the check below looks at the difference a link
    // makes and not at an absolute number.
    const Integer definitions = controller.DataStorage()->Definitions()->DefinitionCount();

    b->SetReferenceField(a);
    EXPECT_EQ(b->GetValueDef(), a->GetValueDef());
    EXPECT_EQ(b->GetValueTypeClass(), StringType());
    EXPECT_EQ(controller.DataStorage()->Definitions()->DefinitionCount(), definitions - 1);  // b's own went
    // b already refers to a, so c is linked straight to a. With chains kept one step long, a
    // lookup through a reference need not walk over other references.
    c->SetReferenceField(b);
    EXPECT_EQ(c->ReferenceField(), a);  // collapsed to the chain's end

    // Following c leads back to a itself, so the request is dropped without an error. a must keep
    // its own definition here, since b and c use it as well.
    a->SetReferenceField(c);  // would close a -> a
    EXPECT_EQ(a->ReferenceField(), nullptr);
    EXPECT_NE(a->GetValueDef(), nullptr);

    // A reference field keeps its type: it has no definition of its own.
    b->SetValueTypeClass(IntegerType());
    EXPECT_EQ(b->GetValueTypeClass(), StringType());
}

TEST(DataFieldTest, DestroyingAReferencedFieldHandsItsDefinitionToTheFirstReferrer) {
    RecordingController controller;
    // The owner is a string field and the other two start as integer fields. Once linked, the
    // three share the owner's definition, and with it the stored values.
    TqxCustomDataField* owner = controller.FieldOf(controller.AddTestItem(StringType()));
    TqxCustomDataField* first = controller.FieldOf(controller.AddTestItem());
    TqxCustomDataField* second = controller.FieldOf(controller.AddTestItem());
    first->SetReferenceField(owner);
    second->SetReferenceField(owner);
    controller.AppendRecord();
    // Written through item 0, the owner, so the value lies under the shared definition and can
    // later be read through the fields that refer to it.
    controller.SetValue(0, 0, Variant(L"kept"));
    // Kept so that the test can tell the same definition handed over from an equal one newly made.
    // A new definition would not carry the stored value.
    TqxValueDef* def = owner->GetValueDef();

    // This destroys the owner's field, so the owner pointer must not be used from here on. The
    // item indexes move down by one as well, which is why the fields are addressed by pointer
    // below.
    controller.RemoveItem(controller.GetItem(0));

    EXPECT_EQ(controller.GetItemCount(), 2);
    EXPECT_EQ(first->ReferenceField(), nullptr);
    EXPECT_EQ(first->GetValueDef(), def);
    // The definition points back at its field, so handing it over has to rebind that pointer too,
    // or it would still name the destroyed owner.
    EXPECT_EQ(def->BoundObject(), first);
    // The second referrer is redirected to the new owner. It reads "kept" through it, although the
    // value was written by a field that no longer exists.
    EXPECT_EQ(second->ReferenceField(), first);
    EXPECT_EQ(VarToStr(controller.GetValue(0, second)), L"kept");
}

TEST(DataFieldTest, ChangesUnderARecreationLockMakeOneDefinitionAtTheEnd) {
    RecordingController controller;
    TqxCustomDataField* field = controller.FieldOf(controller.AddTestItem());
    TqxValueDefs* defs = controller.DataStorage()->Definitions();
    // The lock is counted, so two begins need two ends. The definition is already gone while the
    // lock is held, and code that runs inside it must expect a null GetValueDef.
    field->BeginRecreateData();
    field->BeginRecreateData();
    EXPECT_EQ(field->GetValueDef(), nullptr);
    // The type is set twice with a text setting in between. The last type wins, float over string,
    // and the text setting survives the second type change.
    field->SetValueTypeClass(StringType());
    field->SetTextStored(true);
    field->SetValueTypeClass(TqxValueTypeClass::Of<TqxFloatValueType>());
    EXPECT_EQ(defs->DefinitionCount(), 0);
    field->EndRecreateData();
    // Two begins and one end leave one lock, so there is still no definition. Making it here would
    // mean making it again for later changes inside the outer lock.
    EXPECT_EQ(field->GetValueDef(), nullptr);
    field->EndRecreateData();
    // An assertion and not an expectation, because the next line reads the definition at position
    // 0.
    ASSERT_EQ(defs->DefinitionCount(), 1);
    EXPECT_EQ(field->GetValueDef(), defs->DefinitionAt(0));
    EXPECT_EQ(field->GetValueDef()->ValueTypeClass(), TqxValueTypeClass::Of<TqxFloatValueType>());
    EXPECT_TRUE(field->GetValueDef()->HoldsText());
    EXPECT_EQ(field->GetValueDef()->BoundObject(), field);
}

// Range checks --------------------------------------------------------------------

TEST(DataControllerTest, RangeChecksRefuseWithTheirTexts) {
    RecordingController controller;
    // One item and two records make the valid ranges as small as they can be: item 0, and records
    // 0 and 1. The cases below step just outside them.
    controller.AddTestItem();
    controller.SetRecordCount(2);
    const Integer newItem = controller.GetNewItemRecordIndex();
    // Saving creates a second internal record with a negative index. The test needs one that
    // exists besides the new-item record, to set against the unknown index -9.
    controller.Provider()->SaveEditingRecord(0);
    const Integer saved = controller.Provider()->SavedRecordIndex();
    ASSERT_LT(saved, 0);
    ASSERT_NE(saved, newItem);

    // The calls capture the one controller by reference and run in the order of the table, so what
    // an allowed case does is still there for the cases after it.
    struct Case {
        const char* name;
        std::function<void()> call;
        const wchar_t* error;  // nullptr: allowed
    };
    // The limits differ by operation. With two records an insert at 2 would be an append, so 3 is
    // the first index refused, while a delete is refused at 2 already because no record stands
    // there.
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
        // Taken anew for each case, so the check after the call shows that a refused insert or
        // delete left the number of records as it was.
        const Integer records = controller.GetRecordCount();
        try {
            c.call();
            // Reached only when the call did not throw. A case that expects an error text fails
            // here, since its text is not null.
            EXPECT_EQ(c.error, nullptr);
        } catch (const EqxInvalidDataControllerOperation& e) {
            // An error in a case that allows the call ends the test and prints the message. Going
            // on would compare the message with a null text.
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_EQ(e.Message(), c.error);
        }
        EXPECT_EQ(controller.GetRecordCount(), records);
    }
    // The 5 was written by the new-item case in the middle of the table and must have outlived the
    // refused calls and the nil item added after it.
    EXPECT_EQ(controller.GetValueByItem(newItem, 0).AsInteger(), 5);
}

TEST(DataControllerTest, GetValueOnTheNewItemRecordWorksBeforeAnyRecordExists) {
    RecordingController controller;
    controller.AddTestItem();
    // No record count has been set, so every ordinary index would be out of range. The new-item
    // record is exempt from that check and answers Null instead of raising an error.
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(-1, 0)));
    // Confirms that the literal -1 above is the new-item index. It is asked for afterwards, so
    // that the value request is the first thing to touch that record.
    EXPECT_EQ(controller.GetNewItemRecordIndex(), -1);
}

// Records -------------------------------------------------------------------------

TEST(DataControllerTest, RecordCountChangesNotifyOnceWithTheirKind) {
    // For a case with notified false the kind is only a filler and is not compared.
    struct Case {
        Integer from, to;
        bool notified;
        TqxDataChangeKind kind;
        Integer count;
    };
    // A negative count is taken as 0. So 2 to -1 deletes both records and announces it, while 0 to
    // -5 ends at the count it already had and stays silent like 4 to 4.
    const Case cases[] = {
        {0, 3, true, dckRecordsAdded, 3},    {5, 2, true, dckRecordsDeleted, 2}, {4, 4, false, dckTotal, 4},
        {2, -1, true, dckRecordsDeleted, 0}, {0, -5, false, dckTotal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        RecordingController controller;
        controller.AddTestItem();
        controller.SetRecordCount(c.from);
        // Adding the item and setting the starting count may announce changes of their own. They
        // are dropped so that the single notice below belongs to the change under test.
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
    RecordingController controller;
    controller.AddTestItem();
    // AppendRecord returns the new record's index, which serves at once as the target of the
    // write. Records 0 to 2 then hold 0, 10 and 20.
    for (int i = 0; i < 3; ++i) controller.SetValue(controller.AppendRecord(), 0, Variant(i * 10));
    // From 0, 10, 20 the append gives 0, 10, 20, Null, and the insert at 1 then gives 0, Null, 10,
    // 20, Null. The two Nulls at 1 and 4 are the new records.
    EXPECT_EQ(controller.InsertRecord(3), 3);
    EXPECT_EQ(controller.InsertRecord(1), 1);
    EXPECT_EQ(controller.GetRecordCount(), 5);
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(1, 0)));
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(4, 0)));
    EXPECT_EQ(controller.GetValueByItem(2, 0).AsInteger(), 10);
    // Removes the Null at 1, which leaves 0, 10, 20, Null. The 10 moves back from record 2 to
    // record 1, so values shift together with their records.
    controller.DeleteRecord(1);
    EXPECT_EQ(controller.GetValueByItem(1, 0).AsInteger(), 10);
    EXPECT_EQ(controller.GetRecordCount(), 4);
}

TEST(DataControllerTest, DeletingTheEditedRecordEndsTheEdit) {
    RecordingController controller;
    controller.AddTestItem();
    controller.SetRecordCount(3);
    TqxCustomDataProvider* provider = controller.Provider();
    provider->SetEditingRecordIndex(1);
    controller.DeleteRecord(2);  // after the edited one: the edit goes on
    EXPECT_TRUE(provider->IsEditing());
    // Record 1 is the edited one, still at its old index since the delete before it was behind it.
    // The edit must end here, or the provider would go on with an index that now means another
    // record.
    controller.DeleteRecord(1);
    EXPECT_FALSE(provider->IsEditing());
    EXPECT_EQ(provider->EditingRecordIndex(), kqxNoRecordIndex);

    // Two of the three records are deleted by now, so index 0 is the only one left to edit. This
    // covers the other way to lose the edited record, a smaller count instead of a delete.
    provider->SetEditingRecordIndex(0);
    controller.SetRecordCount(0);  // the edited record is gone with the shrink
    EXPECT_FALSE(provider->IsEditing());
}

TEST(DataControllerTest, CopyRecordCopiesValuesAndTextsIntoAnInternalRecordAndBack) {
    RecordingController controller;
    controller.AddTestItem(StringType());
    // Without stored texts the display text would follow the value. Here "shown" has to be kept
    // apart from "value", so that the copy can be seen to carry both.
    controller.SetItemTextStored(0, true);
    controller.SetRecordCount(2);
    controller.SetValue(0, 0, Variant(L"value"));
    controller.SetDisplayText(0, 0, L"shown");
    // Copies record 0 into the internal saved record, which becomes the source of the copies
    // below. Its index is negative, so the copy has to accept internal records and not just
    // ordinary ones.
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
    // The same copy is made again, and only the row mode differs. The notices are not cleared in
    // between, so a size of 2 also shows that switching the mode announced nothing.
    controller.SetNewItemRowMode(true);
    controller.CopyRecord(saved, 1);
    ASSERT_EQ(controller.notices.size(), 2u);
    EXPECT_EQ(controller.notices[1].kind, dckRecord);
}

// Values and notifications ----------------------------------------------------------

TEST(DataControllerTest, ValuesGoByTheStorageTheSourceOrTheGridModeBuffer) {
    {
        SCOPED_TRACE("storage");
        RecordingController controller;
        controller.AddTestItem();
        controller.SetRecordCount(1);
        controller.SetValue(0, 0, Variant(42));
        EXPECT_EQ(controller.GetValueByItem(0, 0).AsInteger(), 42);
        // No text was set, so the storage's answer is made from the value, 42 giving "42". The two
        // blocks below return texts that differ from this form, to show who answered.
        EXPECT_EQ(controller.GetDisplayTextByItem(0, 0), L"42");
    }
    {
        SCOPED_TRACE("custom data source");
        RecordingController controller;
        controller.AddTestItem();
        controller.AddTestItem();
        ArraySource source;
        source.rows = {{{Variant(1), Variant(2)}}, {{Variant(3), Variant(4)}}};
        // Attaching the source loads its two rows, so the record count is 2 without a call to
        // SetRecordCount.
        controller.SetCustomDataSource(&source);
        ASSERT_EQ(controller.GetRecordCount(), 2);
        EXPECT_EQ(controller.GetValueByItem(1, 1).AsInteger(), 4);
        // Row 1, item 0 holds 3. The storage would show it as "3", so the "#" marks the text as
        // the source's own.
        EXPECT_EQ(controller.GetDisplayTextByItem(1, 0), L"#3");
        // A write to an ordinary record goes through to the source's rows, which is checked in the
        // source itself and not by reading back through the controller.
        controller.SetValue(1, 0, Variant(30));
        EXPECT_EQ(source.rows[1].values[0].AsInteger(), 30);
        // The new-item record is the storage's, not the source's.
        const Integer newItem = controller.GetNewItemRecordIndex();
        controller.SetValue(newItem, 0, Variant(7));
        EXPECT_EQ(controller.GetValueByItem(newItem, 0).AsInteger(), 7);
        // The source is declared after the controller and so is destroyed first. Detaching it here
        // keeps the controller from holding a pointer to a destroyed source while it is torn down.
        controller.SetCustomDataSource(nullptr);
    }
    {
        SCOPED_TRACE("grid mode");
        RecordingController controller(TqxCustomDataProviderClass::Of<GridModeProvider>());
        controller.AddTestItem();
        // The number of records is set on the storage itself, because the controller's
        // SetRecordCount has no effect in grid mode, as the call with 5 below shows.
        controller.DataStorage()->SetRecordsHeld(2);
        EXPECT_EQ(controller.GetValueByItem(1, 0).AsInteger(), 1001);
        EXPECT_EQ(controller.GetDisplayTextByItem(1, 0), L"grid 1");
        controller.SetValue(1, 0, Variant(5));  // ignored: the buffer is the provider's
        controller.SetRecordCount(5);
        EXPECT_EQ(controller.GetRecordCount(), 2);
        // The notices were not cleared in this block, so this covers the ignored write and the
        // ignored count as well as the setup before them.
        EXPECT_TRUE(controller.notices.empty());
        // An internal field is not the provider's: the storage answers.
        TqxCustomDataField* internal = controller.CreateInternalField();
        // The type comes before the value, because changing a field's type drops what was stored
        // under the old one.
        internal->SetValueTypeClass(IntegerType());
        controller.SetStoredValue(1, internal, Variant(9));
        EXPECT_EQ(controller.GetValue(1, internal).AsInteger(), 9);
    }
}

TEST(DataControllerTest, SetValueOnAFieldWithoutDefinitionChangesAndNotifiesNothing) {
    RecordingController controller;
    // A nil item still takes an item position, so index 0 passes the range checks below and the
    // calls reach the field that has no definition.
    controller.AddItem(nullptr);  // no value type: no definition
    controller.SetRecordCount(1);
    controller.notices.clear();
    controller.SetValue(0, 0, Variant(1));
    controller.SetDisplayText(0, 0, L"x");
    EXPECT_TRUE(controller.notices.empty());
    // Reading is as quiet as writing: Null and an empty text come back instead of an error.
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
    // Merging keeps the narrowest kind that covers the writes. Items 0 and 1 of record 1 widen to
    // the record, with item -1 for no single item, and records 0 and 1 widen to a total change
    // that still carries the last record written.
    const Case cases[] = {
        {"one value", {{1, 0}}, dckValue, 0, 1},
        {"one item twice", {{1, 0}, {1, 0}}, dckValue, 0, 1},
        {"two items of a record", {{1, 0}, {1, 1}}, dckRecord, -1, 1},
        {"two records", {{0, 0}, {1, 0}}, dckTotal, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingController controller;
        controller.AddTestItem();
        controller.AddTestItem();
        controller.SetRecordCount(2);
        controller.notices.clear();
        controller.BeginUpdate();
        // The record index doubles as the value written. Which value it is does not matter, as
        // only the position of the change is merged.
        for (auto [record, item] : c.writes) controller.SetValue(record, item, Variant(record));
        EXPECT_TRUE(controller.notices.empty());
        controller.EndUpdate();
        ASSERT_EQ(controller.notices.size(), 1u);
        EXPECT_EQ(controller.notices[0].kind, c.kind);
        EXPECT_EQ(controller.notices[0].record, c.record);
        // After a total change the item is not compared, so the 0 in that row of the table
        // promises nothing about it.
        if (c.kind != dckTotal) {
            EXPECT_EQ(controller.notices[0].item, c.item);
        }
    }
}

// Handlers --------------------------------------------------------------------------

namespace {

// Deletes the controller from inside one of its own notifications, while the controller's methods
// are still on the call stack.
class Freer : public TObject {
public:
    RecordingController* victim = nullptr;
    int calls = 0;
    // Clearing the pointer makes a second call harmless, so a repeated notification shows up as a
    // wrong count and not as a double delete. It also tells the test that nothing is left to free.
    void Free(TObject*) {
        ++calls;
        delete victim;
        victim = nullptr;
    }
    // This and the next method only adapt Free to the signatures of the other events, so the count
    // works alike for each of the four places.
    void FreeOnUpdate(TqxUpdateControlInfo*) { Free(nullptr); }
    void FreeOnRecord(TObject* ASender, Integer, Integer) { Free(ASender); }
};

}  // namespace

TEST(DataControllerTest, AHandlerThatFreesTheControllerLeavesItUntouched) {
    enum Where { onDataChanged, onRecordChanged, listener, onUpdateControl };
    for (Where where : {onDataChanged, onRecordChanged, listener, onUpdateControl}) {
        SCOPED_TRACE(where);
        Freer freer;
        // Created with new, because the handler deletes it. The item and the record are added
        // before a handler is attached, so that the write below is what sets it off.
        auto* controller = new RecordingController();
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
        // Opened after the setup and before the write, so the memory that the handler frees during
        // SetValue falls under it.
        qvtest::FreedMemoryQuarantine quarantine;
        controller->SetValue(0, 0, Variant(1));
        // Exactly one call: after the handler returns, the controller must not go on to notify
        // through members that no longer exist.
        EXPECT_EQ(freer.calls, 1);
        // Guards the next check, which would prove nothing if no freed block had been held.
        EXPECT_GT(quarantine.BlocksHeld(), 0);
        EXPECT_TRUE(quarantine.Intact());
        // Reached with a victim only if the handler did not run. Then the count above has failed
        // already, and this keeps the failure from leaking the controller too.
        if (freer.victim) delete freer.victim;
    }
}

// Class -----------------------------------------------------------------------------

namespace {

// The bodies are empty because the test compares the events for equality and does not fire them to
// see a result. Each method just supplies one event signature.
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
    RecordingController source;
    RecordingController target;
    EXPECT_EQ(source.Options(),
              (TqxDataControllerOptions{optAssignGroupValues, optAssignMasterKeys, optSaveExpanding}));
    // 0x1C is 4 + 8 + 16, so the three default options stand at bits 2, 3 and 4. Reordering the
    // enumeration would change this number even if the set above still compared equal.
    EXPECT_EQ(source.Options().Bits(), 0x1Cu);
    // Neither option is among the defaults, so finding them in the target proves that the set was
    // copied.
    source.SetOptions({optCaseInsensitive, optImmediatePost});
    source.OnCompare = TqxDataControllerCompareEvent(&handlers, &Handlers::Compare);
    source.OnDataChanged = TNotifyEvent(&handlers, &Handlers::Notify);
    source.OnRecordChanged = TqxDataControllerRecordChangedEvent(&handlers, &Handlers::RecordChanged);
    source.OnSortingChanged = TNotifyEvent(&handlers, &Handlers::Notify);
    // These two belong to editing, and Assign must leave them behind. They are set on the source
    // so that the unassigned events in the target mean something.
    source.OnAfterPost = TNotifyEvent(&handlers, &Handlers::Notify);
    source.OnNewRecord = TqxDataControllerRecordEvent(&handlers, &Handlers::Record);
    // The target's own logging handlers are taken off, so that a copied one shows.
    target.OnAfterPost = {};
    target.OnNewRecord = {};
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

    // A plain TPersistent is not a controller, so there is nothing to copy from and the call is
    // refused with the conversion error.
    TPersistent other;
    EXPECT_THROW(target.Assign(&other), EConvertError);
}

TEST(DataControllerTest, ItemIndexesFollowTheControlsOrder) {
    // The control's items in the order it shows them; the fields follow.
    class Reordering : public RecordingController {
    public:
        // Left empty while the items are added, so they get their usual indexes. Once it is
        // filled, position i shows the item that was created as number order[i].
        std::vector<Integer> order;
        TObject* GetItem(Integer AIndex) override {
            return RecordingController::GetItem(order.empty() ? AIndex : order.at(static_cast<size_t>(AIndex)));
        }
    } controller;
    controller.AddTestItem(IntegerType());
    controller.AddTestItem(StringType());
    controller.AddTestItem(TqxValueTypeClass::Of<TqxFloatValueType>());
    controller.CreateInternalField();
    controller.SetRecordCount(1);
    // Stored under item 1, the string item, before the order changes, to see whether the value
    // travels with its field.
    controller.SetValue(0, 1, Variant(L"text"));
    // Position 0 now shows the old item 2 (float), position 1 the old item 0 (integer) and
    // position 2 the old item 1 (string). The fields keep their old order until UpdateItemIndexes
    // is called.
    controller.order = {2, 0, 1};
    controller.UpdateItemIndexes();
    EXPECT_EQ(controller.GetItemValueTypeClass(0), TqxValueTypeClass::Of<TqxFloatValueType>());
    EXPECT_EQ(controller.GetItemValueTypeClass(2), StringType());
    // Written as item 1 and read as item 2. Reordering moves the fields but leaves the stored
    // values under their definitions.
    EXPECT_EQ(VarToStr(controller.GetValueByItem(0, 2)), L"text");
    EXPECT_TRUE(controller.Fields()->Items(3)->GetIsInternal());
}

TEST(DataControllerTest, ItemSettingsChangeOnlyWhenTheyDiffer) {
    RecordingController controller;
    controller.AddTestItem();
    controller.SetRecordCount(1);
    controller.SetValue(0, 0, Variant(5));
    // Kept to show that setting the same type does not remake the definition, which would lose the
    // 5 stored under it.
    TqxValueDef* def = controller.FieldOf(0)->GetValueDef();
    controller.SetItemValueTypeClass(0, IntegerType());  // the same: the values stay
    EXPECT_EQ(controller.FieldOf(0)->GetValueDef(), def);
    EXPECT_EQ(controller.GetValueByItem(0, 0).AsInteger(), 5);
    // A different type drops the old value. The result is Null, not the 5 converted to the text
    // "5".
    controller.SetItemValueTypeClass(0, StringType());
    EXPECT_TRUE(VarIsNull(controller.GetValueByItem(0, 0)));
    controller.SetValue(0, 0, Variant(L"abc"));
    EXPECT_EQ(VarToStr(controller.GetValueByItem(0, 0)), L"abc");
    controller.SetItemTextStored(0, true);
    EXPECT_TRUE(controller.GetItemTextStored(0));
    EXPECT_TRUE(controller.FieldOf(0)->GetValueDef()->HoldsText());
    // With one item, index 1 is out of range, so the item settings go through the same check as
    // the values.
    EXPECT_THROW(controller.SetItemTextStored(1, true), EqxInvalidDataControllerOperation);
}

TEST(DataControllerTest, AComponentRemovalReachesEveryField) {
    class WatchingField : public TqxCustomDataField {
    public:
        using TqxCustomDataField::TqxCustomDataField;
        std::vector<TComponent*>* removed = nullptr;
        // Records the component's address in a list shared by both fields, so the list shows how
        // many fields were told.
        void RemoveNotification(TComponent* AComponent) override { removed->push_back(AComponent); }
    };
    // Declared before the controller, so it outlives the fields that hold a pointer to it.
    std::vector<TComponent*> removed;
    RecordingController controller;
    auto* first = new WatchingField(controller.Fields());
    auto* second = new WatchingField(controller.Fields());
    first->removed = second->removed = &removed;
    controller.Fields()->Add(first);
    controller.Fields()->Add(second);
    auto* component = new TComponent(nullptr);
    // Signs the controller's notifier up for this component's destruction, so the delete below is
    // reported to the controller, which passes it on to its fields.
    component->FreeNotification(controller.Notifier());
    delete component;
    // The same address appears twice, once from each field. The first field's handling must not
    // keep the second from being told.
    EXPECT_EQ(removed, (std::vector<TComponent*>{component, component}));
}
