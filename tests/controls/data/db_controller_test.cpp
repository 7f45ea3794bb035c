// The database data controller over in-memory record sets: loading, the data
// set's cursor moving the focus and the focus moving the cursor, edits carried
// to the data set, several controllers on one data source, a refused post,
// smart refresh, the new-item row, deleting lists of records and lookup fields.
#include "controls/data/db/db_controller.h"

#include <gtest/gtest.h>

#include "framework/data/data_link.h"
#include "framework/rtl/class_builder.h"
#include "tests/controls/data/db_fixture.h"

namespace qv_test {
QV_DEFINE_CLASS(TCountingDBReader) {}
QV_DEFINE_CLASS(TCountingDBProvider) { c.template Constructor<TqxCustomDataController*>(); }
}  // namespace qv_test

using qv_test::ShopData;
using qv_test::TestDBController;
using enum qv_test::CustomerColumn;

namespace {

// The controller with its focus where the data set stands.
void ExpectFollows(TestDBController& AController, TDataSet* ADataSet) {
    // The ID values are compared rather than positions, because record indexes count from 0 and
    // the data set's record numbers from 1. The caller must have bound the ID field as item cID. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_NE(AController.GetFocusedRowIndex(), -1);
    EXPECT_EQ(AController.FocusedValue(cID), ADataSet->FieldByName(L"ID")->Value());
}

TEST(DBControllerTest, LoadsTheDataSetAndBindsItsFields) {
    ShopData shop;
    // An empty string binds without key fields. Loading must give the same records either way;
    // only the key navigation differs.
    for (const wchar_t* keys : {L"", L"ID"}) {
        SCOPED_TRACE(testing::Message() << "keys: " << String(keys));
        TestDBController controller;
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City", L"Balance"}, keys);
        ASSERT_EQ(controller.GetRecordCount(), 300);
        // Record indexes start at 0 and IDs at 1, so record 41 is customer 42, with a balance of
        // 41 * 1.5 = 61.5.
        EXPECT_EQ(controller.Value(41, cName), Variant(L"Customer 42"));
        EXPECT_EQ(controller.Value(41, cID), Variant(42));
        EXPECT_EQ(controller.Value(41, cBalance), Variant(41 * 1.5));
        EXPECT_EQ(controller.GetItemField(cCity), shop.customers->FieldByName(L"City"));
        EXPECT_EQ(controller.GetItemValueTypeClass(cBalance), TqxValueTypeClass::Of<TqxFloatValueType>());
        EXPECT_EQ(controller.IsKeyNavigation(), String(keys) == L"ID");
        ExpectFollows(controller, shop.customers.get());
    }
}

TEST(DBControllerTest, TheDataSetMovingMovesTheFocusAndBack) {
    struct Move {
        const wchar_t* name;
        void (*move)(TDataSet*);
    };
    // The moves run one after another on the same data set, each from where the one before left
    // it: record 6, 7, 300, 299, 200, 1 and 77. The order therefore keeps every step a real move.
    const Move moves[] = {
        {L"MoveBy 5", [](TDataSet* d) { d->MoveBy(5); }},
        {L"Next", [](TDataSet* d) { d->Next(); }},
        {L"Last", [](TDataSet* d) { d->Last(); }},
        {L"Prior", [](TDataSet* d) { d->Prior(); }},
        {L"Locate", [](TDataSet* d) { d->Locate(L"Name", Variant(L"Customer 200"), TLocateOptions()); }},
        {L"First", [](TDataSet* d) { d->First(); }},
        {L"RecNo", [](TDataSet* d) { d->SetRecNo(77); }},
    };
    ShopData shop;
    for (const wchar_t* keys : {L"", L"ID"}) {
        SCOPED_TRACE(testing::Message() << "keys: " << String(keys));
        TestDBController controller;
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, keys);
        for (const Move& move : moves) {
            SCOPED_TRACE(testing::Message() << String(move.name));
            move.move(shop.customers.get());
            ExpectFollows(controller, shop.customers.get());
        }
        // The other direction: the controller's focus leads and the data set's cursor follows. The
        // rows include both ends, 299 and 0, and each gives the record number one higher.
        for (Integer row : {10, 299, 0, 150}) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            ASSERT_TRUE(controller.ChangeFocusedRowIndex(row));
            EXPECT_EQ(shop.customers->RecNo(), row + 1);
            ExpectFollows(controller, shop.customers.get());
        }
        // Both passes share the data set, so the second must start from the same record as the
        // first.
        shop.customers->First();
    }
}

TEST(DBControllerTest, ControllerEditsBecomeDataSetEditsAndPosts) {
    ShopData shop;
    for (bool smartRefresh : {false, true}) {
        SCOPED_TRACE(testing::Message() << "smart refresh " << smartRefresh);
        TestDBController controller;
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
        controller.DataModeController()->SetSmartRefresh(smartRefresh);
        controller.ChangeFocusedRowIndex(4);
        // No call to Edit is needed: storing a value for the focused record puts the data set into
        // its edit state first, and the value goes straight into the field's edit buffer.
        ASSERT_TRUE(controller.SetEditValue(cName, Variant(L"Renamed"), 0));
        EXPECT_EQ(shop.customers->State(), dsEdit);
        EXPECT_EQ(shop.customers->FieldByName(L"Name")->AsString(), L"Renamed");
        EXPECT_EQ(controller.FocusedValue(cName), Variant(L"Renamed"));
        // The edit state is a set of bits. Only the one of value 2 is tested, as others may be set
        // along with it.
        EXPECT_EQ(controller.GetEditState() & 2, 2);
        controller.Post();
        EXPECT_EQ(shop.customers->State(), dsBrowse);
        // Posting must neither add or lose a record nor move the cursor, whether the whole set is
        // loaded again or only the one record.
        EXPECT_EQ(controller.GetRecordCount(), 300);
        EXPECT_EQ(controller.Value(4, cName), Variant(L"Renamed"));
        EXPECT_EQ(shop.customers->RecNo(), 5);
        ExpectFollows(controller, shop.customers.get());

        // Cancel puts the record back.
        controller.SetEditValue(cCity, Variant(L"Bern"), 0);
        controller.Cancel();
        EXPECT_EQ(shop.customers->State(), dsBrowse);
        EXPECT_EQ(controller.Value(4, cCity), Variant(L"Paris"));

        // Moving the focus posts the edit on the way.
        controller.SetEditValue(cCity, Variant(L"Bern"), 0);
        // The data set can edit only its current record, so the pending edit has to be posted
        // before the cursor leaves it. Bern ends in record 4 and the cursor on record number 9.
        ASSERT_TRUE(controller.ChangeFocusedRowIndex(8));
        EXPECT_EQ(shop.customers->State(), dsBrowse);
        EXPECT_EQ(controller.Value(4, cCity), Variant(L"Bern"));
        EXPECT_EQ(shop.customers->RecNo(), 9);
        // Puts the changed record back through the data set itself, since the second pass runs on
        // the same data and expects Paris and the old name again.
        shop.customers->Locate(L"ID", Variant(5), TLocateOptions());
        shop.customers->Edit();
        shop.customers->FieldByName(L"City")->SetAsString(L"Paris");
        shop.customers->FieldByName(L"Name")->SetAsString(L"Customer 5");
        shop.customers->Post();
        shop.customers->First();
    }
}

TEST(DBControllerTest, TwoControllersOnOneDataSource) {
    ShopData shop;
    TestDBController first, second;
    first.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
    // The second controller has the fields in the other order, so its ID is item 1 and its name
    // item 0. It also has no key fields.
    second.Bind(shop.customerSource.get(), {L"Name", L"ID"});
    // The controllers don't know each other; they meet only in the data set's cursor. Row 20 moves
    // it to ID 21, and the second controller follows it there.
    first.ChangeFocusedRowIndex(20);
    EXPECT_EQ(second.FocusedValue(1), Variant(21));
    second.ChangeFocusedRowIndex(30);
    EXPECT_EQ(first.FocusedValue(cID), Variant(31));

    first.SetEditValue(cName, Variant(L"Shared"), 0);
    // The edit was started by the first controller, but its state belongs to the shared data set,
    // so the second shows it as well, and loses it again after the post.
    EXPECT_EQ(second.GetEditState() & 2, 2);
    first.Post();
    EXPECT_EQ(second.Value(30, 0), Variant(L"Shared"));
    EXPECT_EQ(first.Value(30, cName), Variant(L"Shared"));
    EXPECT_EQ(second.GetEditState(), 0);

    // The second hears of what the first does while it reloads, once it is done.
    first.DataModeController()->SetSmartRefresh(true);
    // The record is added through the data set, past both controllers. Only the first uses smart
    // refresh, yet both must end with 301 records and the focus on the new one.
    shop.customers->Append();
    shop.customers->FieldByName(L"Name")->SetAsString(L"Newcomer");
    shop.customers->Post();
    EXPECT_EQ(first.GetRecordCount(), 301);
    EXPECT_EQ(second.GetRecordCount(), 301);
    EXPECT_EQ(second.FocusedValue(0), Variant(L"Newcomer"));
    EXPECT_EQ(first.FocusedValue(cName), Variant(L"Newcomer"));
}

TEST(DBControllerTest, AMoveWhileAnotherProviderIsBusyIsHandledOnceItIsDone) {
    ShopData shop;
    TestDBController first, second;
    first.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
    second.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
    auto* busy = static_cast<TqxDBDataProvider*>(first.Provider());
    // Reset after both controllers are bound, so that only records read from here on are counted.
    qv_test::recordsRead = 0;
    // While its notify lock is held, the first provider counts as busy. The second controller then
    // doesn't act on the move but has its provider put on the busy one's list of listeners.
    busy->BeginNotifyLock();
    shop.customers->SetRecNo(12);
    busy->EndNotifyLock();
    // Releasing the lock alone tells nobody: the second controller still stands on the first
    // record, and its provider is still waiting.
    EXPECT_EQ(second.FocusedValue(cID), Variant(1));
    ASSERT_EQ(busy->Listeners.size(), 1u);
    EXPECT_EQ(busy->Listeners[0], second.Provider());

    // This is the step that works off the list: the waiting provider is told, catches up with the
    // data set and is taken off the list.
    first.AfterReload();
    EXPECT_TRUE(busy->Listeners.empty());
    ExpectFollows(second, shop.customers.get());
    EXPECT_EQ(second.FocusedValue(cID), Variant(12));
    // With the list empty a second call has nobody left to tell. The read counter covers both
    // calls.
    first.AfterReload();
    EXPECT_EQ(qv_test::recordsRead, 0) << "a move reloads nothing";
}

TEST(DBControllerTest, KeyLocatesOverTheLoadedRecords) {
    ShopData shop;
    struct Case {
        const wchar_t* keys;
        Variant key;
        Integer record;
    };
    // With two key fields the key must be an array with one value for each field, and all of them
    // have to match: Customer 7 is found with Oslo but not with Rome. A plain value doesn't fit
    // such a key, and without key fields nothing is found at all. ID 301 lies one past the last
    // record.
    const Case cases[] = {
        {L"ID", Variant(42), 41},
        {L"ID", Variant(300), 299},
        {L"ID", Variant(301), -1},
        {L"ID", Null, -1},
        {L"Name;City", VarArrayOf({Variant(L"Customer 7"), Variant(L"Oslo")}), 6},
        {L"Name;City", VarArrayOf({Variant(L"Customer 7"), Variant(L"Rome")}), -1},
        {L"Name;City", Variant(L"Customer 7"), -1},
        {L"", Variant(42), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys: " << String(c.keys) << ", record " << c.record);
        TestDBController controller;
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, c.keys);
        // The data set is shared between the cases and stands where the previous one left it, so
        // the starting focus is read and not assumed to be the first record.
        const Integer focused = controller.FocusedRecord();
        EXPECT_EQ(controller.FindRecordIndexByKey(c.key), c.record);
        // LocateByKey has to succeed exactly where the search above found a record. Unlike the
        // search, it is meant to move the focus.
        EXPECT_EQ(controller.LocateByKey(c.key), c.record != -1);
        // The data set keeps a current record: a key not found leaves the focus there.
        EXPECT_EQ(controller.FocusedRecord(), c.record == -1 ? focused : c.record);
        ExpectFollows(controller, shop.customers.get());
    }
}

TEST(DBControllerTest, AControllerLocatingOnItsOwnIsNotFollowed) {
    ShopData shop;
    struct Case {
        const wchar_t* name;
        void (*begin)(TestDBController&);
        void (*end)(TestDBController&);
        size_t listeners;
    };
    // In both cases the second controller ignores the move, but by different ways. While the
    // provider locates, the second is put on its list to be told later; while only the controller
    // locates, the move is dropped and the list stays empty.
    const Case cases[] = {
        {L"provider locate", [](TestDBController& c) { c.Provider()->BeginLocate(); },
         [](TestDBController& c) { c.Provider()->EndLocate(); }, 1},
        {L"controller locate", [](TestDBController& c) { c.BeginLocate(); }, [](TestDBController& c) { c.EndLocate(); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.name));
        // Both controllers bind with the focus on the first record, so that a second controller
        // still showing ID 1 at the end proves that it didn't follow.
        shop.customers->First();
        TestDBController first, second;
        first.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
        second.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
        auto* busy = static_cast<TqxDBDataProvider*>(first.Provider());
        c.begin(first);
        // Moved with the controls disabled: the others hear a data set change.
        shop.customers->DisableControls();
        shop.customers->SetRecNo(12);
        shop.customers->EnableControls();
        c.end(first);
        EXPECT_EQ(busy->Listeners.size(), c.listeners);
        // Nothing has worked off the list by now, so the second controller is still on ID 1 in the
        // case with a listener too.
        EXPECT_EQ(second.FocusedValue(cID), Variant(1));
        // Each begin needs its end: a count left above 0 would make the controller look busy for
        // good.
        EXPECT_EQ(first.LocateCount(), 0);
        EXPECT_EQ(busy->LocateCount(), 0);
    }
}

TEST(DBControllerTest, ARefusedPostLeavesControlsEnabledAndCountersBalanced) {
    ShopData shop;
    struct Refuser : TObject {
        bool refuse = true;
        void BeforePost(TDataSet*) {
            // DatabaseError throws, so the post is broken off before anything is written. The flag
            // lets the same handler pass a later attempt.
            if (refuse) DatabaseError(L"Refused");
        }
    } refuser;
    shop.customers->SetBeforePost(TDataSetNotifyEvent(&refuser, &Refuser::BeforePost));
    for (const wchar_t* keys : {L"", L"ID"}) {
        // A post can be asked for directly or come about because the focus leaves the edited
        // record. Both ways have to survive the exception with the same state.
        for (bool byFocus : {false, true}) {
            SCOPED_TRACE(testing::Message() << "keys: " << String(keys) << ", by focus " << byFocus);
            TestDBController controller;
            controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, keys);
            controller.ChangeFocusedRowIndex(3);
            controller.SetEditValue(cName, Variant(L"Refused"), 0);
            refuser.refuse = true;
            if (byFocus)
                EXPECT_THROW(controller.ChangeFocusedRowIndex(9), EDatabaseError);
            else
                EXPECT_THROW(controller.Post(), EDatabaseError);
            // The exception passes through code that disables controls and raises counters. If one
            // of these were not taken back, the controller would stop following the data set after
            // the first refused post.
            EXPECT_FALSE(shop.customers->ControlsDisabled());
            EXPECT_EQ(controller.Provider()->LocateCount(), 0);
            EXPECT_EQ(controller.Provider()->NotifyLock(), 0);
            // The edit is still open, and the focus is on ID 4, although row 9 was asked for in
            // the second variant: the move fails together with the post.
            EXPECT_EQ(shop.customers->State(), dsEdit);
            EXPECT_EQ(controller.FocusedValue(cID), Variant(4));
            // The typed value was kept through the refusal, so the post can simply be tried again
            // without setting it a second time.
            refuser.refuse = false;
            controller.Post();
            EXPECT_EQ(controller.Value(3, cName), Variant(L"Refused"));
            ExpectFollows(controller, shop.customers.get());
        }
    }
}

// Notes each record it is asked to focus after a refresh.
class FocusRequestController : public TestDBController {
public:
    std::vector<Integer> requests;
    Integer TakeRecordToFocusAfterRefresh() override {
        // The base method gives the record up as it is taken, so it is called once, and its result
        // is both noted and passed on. A value of -1 means that none is waiting.
        const Integer record = TestDBController::TakeRecordToFocusAfterRefresh();
        if (record != -1) requests.push_back(record);
        return record;
    }
};

TEST(DBControllerTest, SmartRefreshRereadsOnlyThePostedRecord) {
    ShopData shop;
    TestDBController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
    controller.DataModeController()->SetSmartRefresh(true);
    controller.ChangeFocusedRowIndex(100);
    // Reset after the focus has moved, so that only the edit and the post are counted.
    qv_test::recordsRead = 0;
    controller.SetEditValue(cName, Variant(L"Smart"), 0);
    controller.Post();
    // The bound is loose on purpose: the posted record may be read more than once, but the number
    // must stay far below the 300 of a full load.
    EXPECT_LT(qv_test::recordsRead, 10) << "the one record, read again as it changes";
    EXPECT_EQ(controller.Value(100, cName), Variant(L"Smart"));

    // Without smart refresh the post reloads everything.
    controller.DataModeController()->SetSmartRefresh(false);
    // Reset after smart refresh is switched off, so that a reload caused by the switch itself
    // would not be taken for the one after the post.
    qv_test::recordsRead = 0;
    controller.SetEditValue(cName, Variant(L"Plain"), 0);
    controller.Post();
    EXPECT_GE(qv_test::recordsRead, 300);
}

TEST(DBControllerTest, SmartRefreshDropsARecordThatLeftTheFilter) {
    ShopData shop;
    // One customer in four lives in Rome, so the filter leaves 75 of the 300 records.
    shop.customers->SetFilter(L"City = 'Rome'");
    shop.customers->SetFiltered(true);
    FocusRequestController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
    controller.DataModeController()->SetSmartRefresh(true);
    ASSERT_EQ(controller.GetRecordCount(), 75);
    controller.ChangeFocusedRowIndex(10);
    // The ID is kept now, because after the post the record can no longer be read from the
    // controller.
    const Variant leaving = controller.FocusedValue(cID);
    qv_test::recordsRead = 0;
    controller.SetEditValue(cCity, Variant(L"Oslo"), 0);
    controller.Post();
    // The new city takes the record out of the filter. The controller has to notice that the
    // posted record is gone from the data set and remove it, instead of reading it again in place.
    EXPECT_EQ(controller.GetRecordCount(), 74);
    EXPECT_EQ(controller.FindRecordIndexByKey(leaving), -1);
    EXPECT_LT(qv_test::recordsRead, 10);
    ExpectFollows(controller, shop.customers.get());
    // The refresh after a post can ask for its record to be focused. Here that record no longer
    // exists in the controller, so no request may be made, and the focus goes where the data set
    // stands.
    EXPECT_TRUE(controller.requests.empty()) << "the removed record is not to be focused";
}

TEST(DBControllerTest, SmartRefreshKeepsTheAutoIncrementKeyOfAnInsert) {
    ShopData shop(20);
    TestDBController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
    controller.DataModeController()->SetSmartRefresh(true);
    controller.Append();
    EXPECT_EQ(shop.customers->State(), dsInsert);
    // The inserted record is a row of the controller from the start, so the count is 21 even
    // before the post.
    EXPECT_EQ(controller.GetRecordCount(), 21);
    controller.SetEditValue(cName, Variant(L"Fresh"), 0);
    // The data set gives out the key only when it posts, so a record under insertion can't be
    // found by its key.
    EXPECT_TRUE(VarIsNull(controller.FocusedValue(cID)));
    controller.Post();
    EXPECT_EQ(shop.customers->State(), dsBrowse);
    // The count stays at 21: the row under insertion becomes the posted record. Were the new key
    // 21 not matched to that row, the record would appear twice or be lost.
    ASSERT_EQ(controller.GetRecordCount(), 21);
    EXPECT_EQ(controller.FocusedValue(cID), Variant(21));
    EXPECT_EQ(controller.FocusedValue(cName), Variant(L"Fresh"));
    ExpectFollows(controller, shop.customers.get());
}

// A record typed into the new-item row and posted, by the controller or by the
// data set, is added to the controller and focused, with or without smart refresh.
TEST(DBControllerTest, ARecordPostedFromTheNewItemRowIsAdded) {
    struct NewItemCase {
        bool smartRefresh;
        bool startByInsert;
        bool postThroughDataSet;
    };
    // All eight combinations of the three flags.
    const NewItemCase cases[] = {
        {false, false, false}, {false, true, false}, {false, false, true}, {false, true, true},
        {true, false, false},  {true, true, false},  {true, false, true},  {true, true, true},
    };
    for (const NewItemCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "smart " << c.smartRefresh << ", by Insert " << c.startByInsert
                                        << ", data set post " << c.postThroughDataSet);
        ShopData shop(20);
        TestDBController controller;
        // The mode is set before the binding, so the row exists when the records are loaded.
        controller.SetNewItemRowMode(true);
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
        controller.DataModeController()->SetSmartRefresh(c.smartRefresh);
        controller.ChangeFocusedRowIndex(5);
        controller.SetNewItemRowFocused(true);
        // Without this call the first value typed starts the insertion by itself. Both ways must
        // lead to the same state.
        if (c.startByInsert) controller.Insert();
        ASSERT_TRUE(controller.SetEditValue(cName, Variant(L"Fresh"), 0));
        ASSERT_TRUE(controller.SetEditValue(cCity, Variant(L"Oslo"), 0));
        ASSERT_EQ(shop.customers->State(), dsInsert);
        // The new-item row has a record index of its own that is not among the counted records,
        // which is why the count is still 20 although the data set is inserting.
        const Integer newItem = controller.GetNewItemRecordIndex();
        EXPECT_EQ(controller.Provider()->EditingRecordIndex(), newItem) << "the row's record is the one edited";
        EXPECT_TRUE(controller.IsNewItemRowFocused());
        EXPECT_EQ(controller.GetRecordCount(), 20);
        // A post through the data set goes round the controller, which then learns of it only from
        // the notifications.
        if (c.postThroughDataSet)
            shop.customers->Post();
        else
            controller.Post();
        EXPECT_EQ(shop.customers->State(), dsBrowse);
        EXPECT_EQ(shop.customers->RecordCount(), 21);
        // The data set is checked first and on its own, to tell a record that was not stored from
        // one that the controller failed to pick up. ID 21 follows the 20 customers of the shop.
        ASSERT_TRUE(shop.customers->Locate(L"ID", Variant(21), TLocateOptions()));
        EXPECT_EQ(shop.customers->FieldByName(L"Name")->Value(), Variant(L"Fresh"));
        ASSERT_EQ(controller.GetRecordCount(), 21);
        // The record is looked up by its key, so the test doesn't depend on the place at which it
        // was added.
        const Integer fresh = controller.FindRecordIndexByKey(Variant(21));
        ASSERT_NE(fresh, -1);
        EXPECT_EQ(controller.Value(fresh, cName), Variant(L"Fresh"));
        EXPECT_EQ(controller.Value(fresh, cCity), Variant(L"Oslo"));
        EXPECT_FALSE(controller.IsNewItemRowFocused());
        EXPECT_EQ(controller.GetFocusedRecordIndex(), fresh);
        ExpectFollows(controller, shop.customers.get());
    }
}

// The records of the single-record changes the control is told of.
struct RecordChanges : TObject {
    void Updated(TqxUpdateControlInfo* AInfo) {
        // The notices come as different classes, told apart by the cast. Those that are not about
        // data, and data changes wider or narrower than one record, are left out.
        if (auto* data = dynamic_cast<TqxDataChangedInfo*>(AInfo); data && data->Kind == dckRecord)
            records.push_back(data->RecordIndex);
    }
    std::vector<Integer> records;
};

// The data set's default for a new customer.
struct NewCustomerDefaults : TObject {
    void NewRecord(TDataSet* ADataSet) { ADataSet->FieldByName(L"City")->SetAsString(L"Lima"); }
};

// Starting to edit the focused new-item row inserts into the data set: the row
// keeps the focus, in grid mode too, and the control is told of the row's
// record, which shows the data set's default before anything is typed.
TEST(DBControllerTest, EditingTheNewItemRowShowsTheInsertedRecordThere) {
    // In grid mode the controller holds only the data link's buffer instead of all records, so the
    // inserted record comes to it by another way. The row must behave alike in both modes.
    for (const bool gridMode : {false, true}) {
        SCOPED_TRACE(gridMode ? "grid mode" : "loaded");
        ShopData shop(20);
        TestDBController controller;
        controller.SetNewItemRowMode(true);
        controller.DataModeController()->SetGridMode(gridMode);
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
        NewCustomerDefaults defaults;
        shop.customers->SetOnNewRecord(TDataSetNotifyEvent(&defaults, &NewCustomerDefaults::NewRecord));
        controller.ChangeFocusedRowIndex(5);
        controller.SetNewItemRowFocused(true);
        RecordChanges changes;
        // Connected only after the row has the focus, so that the list holds nothing but what the
        // start of the edit causes.
        controller.OnUpdateControl = TqxUpdateControlEvent(&changes, &RecordChanges::Updated);
        // This call opens the insertion before any value is typed, and with it the data set runs
        // its handler for new records.
        ASSERT_TRUE(controller.PrepareItemEdit(cName));
        ASSERT_EQ(shop.customers->State(), dsInsert);
        const Integer newItem = controller.GetNewItemRecordIndex();
        EXPECT_TRUE(controller.IsNewItemRowFocused());
        EXPECT_EQ(controller.GetFocusedRecordIndex(), newItem);
        // Exactly one notice, and for the row's own record: a control redraws just this row to
        // show the default city.
        EXPECT_EQ(changes.records, std::vector<Integer>{newItem});
        EXPECT_EQ(controller.Value(newItem, cCity), Variant(L"Lima"));
        // Typing happens in the insertion already open, so neither the focus nor the record index
        // may change.
        ASSERT_TRUE(controller.SetEditValue(cName, Variant(L"Fresh"), 0));
        EXPECT_TRUE(controller.IsNewItemRowFocused());
        EXPECT_EQ(controller.GetFocusedRecordIndex(), newItem);
        controller.Post();
        EXPECT_EQ(shop.customers->State(), dsBrowse);
        ASSERT_EQ(shop.customers->RecordCount(), 21);
        ASSERT_TRUE(shop.customers->Locate(L"ID", Variant(21), TLocateOptions()));
        // The stored record has both the name that was typed and the city that came from the
        // handler.
        EXPECT_EQ(shop.customers->FieldByName(L"Name")->Value(), Variant(L"Fresh"));
        EXPECT_EQ(shop.customers->FieldByName(L"City")->Value(), Variant(L"Lima"));
        // The handler is taken off because defaults is destroyed before the shop, whose data set
        // would otherwise keep an event to a dead object.
        shop.customers->SetOnNewRecord(TDataSetNotifyEvent());
    }
}

// With smart refresh the record that took the new-item row's post is handed
// to the controller to focus once the rows are rebuilt; the row is left.
TEST(DBControllerTest, SmartRefreshFocusesTheRecordThatTookTheNewItemRowsPost) {
    ShopData shop(20);
    FocusRequestController controller;
    controller.SetNewItemRowMode(true);
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
    controller.DataModeController()->SetSmartRefresh(true);
    controller.ChangeFocusedRowIndex(5);
    controller.SetNewItemRowFocused(true);
    ASSERT_TRUE(controller.SetEditValue(cName, Variant(L"Fresh"), 0));
    ASSERT_EQ(shop.customers->State(), dsInsert);
    // The focus has to be on the new-item row here, or the move to the new record checked below
    // would prove nothing.
    ASSERT_EQ(controller.GetFocusedRecordIndex(), controller.GetNewItemRecordIndex());
    qv_test::recordsRead = 0;
    // Posted inside an update: the rows are rebuilt only at its end, after the
    // data set's cursor was reported.
    controller.BeginUpdate();
    controller.Post();
    controller.EndUpdate();
    EXPECT_EQ(shop.customers->State(), dsBrowse);
    EXPECT_LT(qv_test::recordsRead, 10) << "no reload";
    ASSERT_EQ(controller.GetRecordCount(), 21);
    EXPECT_FALSE(controller.IsNewItemRowFocused());
    // The 20 existing records have the indexes 0 to 19, so the added one gets 20.
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 20);
    EXPECT_EQ(controller.FocusedValue(cID), Variant(21));
    EXPECT_EQ(controller.FocusedValue(cName), Variant(L"Fresh"));
    ExpectFollows(controller, shop.customers.get());
    // Exactly one request, for the new record. Two would mean that the focus was moved again after
    // it had already arrived.
    EXPECT_EQ(controller.requests, (std::vector<Integer>{20}));
    EXPECT_EQ(controller.RecordToFocusAfterRefresh, -1) << "taken once";
}

TEST(DBControllerTest, DeletingListsOfRecords) {
    struct DeleteCase {
        const wchar_t* keys;
        bool smartRefresh;
        std::vector<Integer> rows;
        std::vector<Integer> remainingIds;
    };
    // Row n holds ID n + 1, so deleting rows 2, 5 and 9 removes the IDs 3, 6 and 10. The lists
    // cover scattered rows, the end and the beginning, where the cursor has no record after it or
    // before it to go to. Smart refresh appears only with ID as key, since it needs key fields.
    const DeleteCase cases[] = {
        {L"", false, {2, 5, 9}, {1, 2, 4, 5, 7, 8, 9}},   {L"", false, {7, 8, 9}, {1, 2, 3, 4, 5, 6, 7}},
        {L"", false, {0, 1}, {3, 4, 5, 6, 7, 8, 9, 10}},  {L"ID", false, {2, 5, 9}, {1, 2, 4, 5, 7, 8, 9}},
        {L"ID", false, {7, 8, 9}, {1, 2, 3, 4, 5, 6, 7}}, {L"ID", true, {2, 5, 9}, {1, 2, 4, 5, 7, 8, 9}},
        {L"ID", true, {7, 8, 9}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys: " << String(c.keys) << ", smart " << c.smartRefresh << ", first "
                                        << c.rows[0]);
        ShopData shop(10);
        TestDBController controller;
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, c.keys);
        controller.DataModeController()->SetSmartRefresh(c.smartRefresh);
        // Several rows can be selected only in this mode, so it is switched on before the
        // selection is built.
        controller.SetMultiSelect(true);
        // The focus stands on a record that is about to be deleted, so the deletion also has to
        // find it a new place.
        controller.ChangeFocusedRowIndex(c.rows[0]);
        for (Integer row : c.rows) controller.ChangeRowSelection(row, true);
        controller.DeleteSelection();
        std::vector<Integer> ids;
        // The data set is read from start to end on its own, so the controller's records are
        // compared with what was really left and not only with each other.
        for (shop.customers->First(); !shop.customers->Eof(); shop.customers->Next())
            ids.push_back(shop.customers->FieldByName(L"ID")->AsInteger());
        EXPECT_EQ(ids, c.remainingIds);
        // The loop below uses the controller's count as an index into the expected list, so the
        // sizes have to agree first.
        ASSERT_EQ(controller.GetRecordCount(), static_cast<Integer>(c.remainingIds.size()));
        for (Integer i = 0; i < controller.GetRecordCount(); ++i)
            EXPECT_EQ(controller.Value(i, cID), Variant(c.remainingIds[static_cast<size_t>(i)]));
        EXPECT_FALSE(shop.customers->ControlsDisabled());
    }
}

TEST(DBControllerTest, DeletingTheFocusedRecord) {
    for (bool smartRefresh : {false, true}) {
        SCOPED_TRACE(testing::Message() << "smart refresh " << smartRefresh);
        ShopData shop(10);
        TestDBController controller;
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
        controller.DataModeController()->SetSmartRefresh(smartRefresh);
        controller.ChangeFocusedRowIndex(4);
        // Row 4 is ID 5. After the deletion the focus goes to the record that moved up into its
        // place, ID 6.
        controller.DeleteFocused();
        EXPECT_EQ(shop.customers->RecordCount(), 9);
        EXPECT_EQ(controller.GetRecordCount(), 9);
        EXPECT_EQ(controller.FindRecordIndexByKey(Variant(5)), -1);
        EXPECT_EQ(controller.FocusedValue(cID), Variant(6));
        ExpectFollows(controller, shop.customers.get());
        // Nine records are left, so row 8 is now the last, with ID 10. No record follows it, and
        // the focus falls back to the one before, ID 9.
        controller.ChangeFocusedRowIndex(8);
        controller.DeleteFocused();
        EXPECT_EQ(controller.FocusedValue(cID), Variant(9));
        ExpectFollows(controller, shop.customers.get());
    }
}

TEST(DBControllerTest, LookupFieldsAndSharedFields) {
    ShopData shop(5, 12);
    TestDBController controller;
    // CustName is bound twice on purpose, as items 1 and 3, for the check of shared fields below.
    controller.Bind(shop.orderSource.get(), {L"OrderID", L"CustName", L"Amount", L"CustName"}, L"OrderID");
    ASSERT_EQ(controller.GetRecordCount(), 12);
    EXPECT_EQ(controller.Value(6, 1), Variant(L"Customer 2"));
    // A lookup field's text is not stored in the orders. The controller keeps the key field CustID
    // beneath it as a sub-field and gets the text from that.
    TqxDBDataField* lookup = controller.DBField(1);
    ASSERT_TRUE(lookup->IsLookupField());
    ASSERT_EQ(lookup->FieldCount(), 1);
    EXPECT_EQ(lookup->Fields(0)->FieldName(), L"CustID");
    // The same record and field seen from two sides: Value gives the text Customer 2,
    // GetRecordValue the key 2 behind it.
    EXPECT_EQ(controller.GetRecordValue(6, lookup), Variant(2));
    // A filter has to work on a field the orders really store, so the item answers with the name
    // of the key field.
    EXPECT_EQ(controller.GetFilterItemFieldName(controller.GetItem(1)), L"CustID");
    EXPECT_FALSE(lookup->CanModifyKind(0));
    EXPECT_TRUE(lookup->CanModifyKind(2));
    // The second item on the same field refers to the first.
    EXPECT_EQ(controller.DBField(3)->ReferenceField(), lookup);
    EXPECT_EQ(controller.GetItemField(3), controller.GetItemField(1));
    // A new key of the lookup field shows the text looked up for it.
    shop.orders->SetRecNo(7);
    shop.orders->Edit();
    shop.orders->FieldByName(L"CustID")->SetAsInteger(4);
    shop.orders->Post();
    EXPECT_EQ(controller.Value(6, 1), Variant(L"Customer 4"));

    // Two key fields: the key is a variant array, and a plain value finds nothing.
    // A key that referred to the lookup's key field gets sub-fields of its own.
    controller.SetKeyFieldNames(L"CustID");
    controller.SetKeyFieldNames(L"CustID;OrderID");
    ASSERT_EQ(controller.KeyField()->FieldCount(), 2);
    EXPECT_EQ(controller.KeyField()->Fields(1)->FieldName(), L"OrderID");
    controller.SetKeyFieldNames(L"OrderID;CustID");
    // The ID of a record is made from the key fields in their order, so it can be handed back to
    // the search and must lead to the same record.
    const Variant key = controller.GetRecordId(3);
    ASSERT_TRUE(VarIsArray(key));
    EXPECT_EQ(controller.FindRecordIndexByKey(key), 3);
    EXPECT_EQ(controller.FindRecordIndexByKey(Variant(4)), -1);
}

TEST(DBControllerTest, ClosingAndReopeningTheDataSet) {
    ShopData shop(8);
    TestDBController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
    // Closing empties the controller but doesn't unbind it: the fields and keys stay set, and
    // opening the data set again loads the records without another Bind.
    shop.customers->Close();
    EXPECT_EQ(controller.GetRecordCount(), 0);
    EXPECT_FALSE(controller.Provider()->IsActive());
    shop.customers->Open();
    EXPECT_EQ(controller.GetRecordCount(), 8);
    ExpectFollows(controller, shop.customers.get());
}

TEST(DBControllerTest, DataModeSettings) {
    TestDBController controller;
    TqxDBDataModeController* mode = controller.DataModeController();
    EXPECT_TRUE(mode->SyncMode());
    // A negative count is stored as 0, the value that leaves the size of the buffer to the
    // default.
    mode->SetGridModeBufferCount(-5);
    EXPECT_EQ(mode->GridModeBufferCount(), 0);
    mode->SetSmartRefresh(true);
    // The settings are copied from one controller's mode object to the other's, without any data
    // set being bound.
    TestDBController other;
    other.DataModeController()->Assign(mode);
    EXPECT_TRUE(other.DataModeController()->SmartRefresh());
    // Smart refresh needs key fields.
    EXPECT_FALSE(other.IsSmartRefresh());
}

TEST(DBControllerTest, ThePlainControllerIsActiveFromItsConstruction) {
    // Only the two item methods are supplied, with no items and no owner. Being active must not
    // depend on either.
    struct Plain : TqxDataController {
        Plain() : TqxDataController(nullptr) {}
        TObject* GetItem(Integer) override { return nullptr; }
        Integer GetItemCount() override { return 0; }
    } plain;
    EXPECT_TRUE(plain.Active());
}

}  // namespace

namespace {

TEST(DBControllerTest, GridModeLoadsTheDataLinksBuffer) {
    ShopData shop;
    struct Case {
        Integer set;
        Integer stored;
        Integer buffer;
    };
    // A count of 0, or a negative one stored as 0, gives a buffer of 100 records. A count above
    // the size of the data set is stored as it is, but only the 300 existing records can be
    // loaded.
    const Case cases[] = {{0, 0, 100}, {-5, 0, 100}, {10, 10, 10}, {500, 500, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "GridModeBufferCount " << c.set);
        // The buffer is filled around the data set's position, so each case starts at the first
        // record to know what the buffer holds.
        shop.customers->First();
        TestDBController controller;
        controller.DataModeController()->SetGridMode(true);
        controller.DataModeController()->SetGridModeBufferCount(c.set);
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
        ASSERT_TRUE(controller.IsGridMode());
        EXPECT_EQ(controller.DataModeController()->GridModeBufferCount(), c.stored);
        ASSERT_EQ(controller.GetRecordCount(), c.buffer);
        EXPECT_EQ(controller.Value(5, cName), Variant(L"Customer 6"));
        // The buffer begins with ID 1, so its last record has an ID equal to its size: index 9
        // holds ID 10.
        EXPECT_EQ(controller.Value(c.buffer - 1, cID), Variant(c.buffer));
        EXPECT_EQ(controller.FocusedRecord(), 0);
        // Off although ID is given as key: in grid mode the controller does not hold all records,
        // and so can't look up keys among them.
        EXPECT_FALSE(controller.IsKeyNavigation());
    }
}

TEST(DBControllerTest, GridModeScrollsBeyondTheBuffer) {
    ShopData shop;
    TestDBController controller;
    controller.DataModeController()->SetGridMode(true);
    controller.DataModeController()->SetGridModeBufferCount(10);
    // The buffer now holds records 1 to 10, with the focus on the first.
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name"});
    auto* provider = static_cast<TqxDBDataProvider*>(controller.Provider());
    // One row down from the first: the data set goes one past the buffer's end.
    controller.Scroll(1);
    // The buffer moves by one record and now holds 2 to 11. The focus lands on its last row,
    // because the data set stops at the record that had to be fetched.
    EXPECT_EQ(shop.customers->RecNo(), 11);
    EXPECT_EQ(controller.FocusedValue(cID), Variant(11));
    EXPECT_EQ(controller.Value(0, cID), Variant(2));
    // One row up from the last row: one before the buffer's first.
    controller.Scroll(-1);
    // The buffer moves back to 1 to 10, and the focus comes to its first row.
    EXPECT_EQ(shop.customers->RecNo(), 1);
    EXPECT_EQ(controller.FocusedValue(cID), Variant(1));
    EXPECT_EQ(controller.Value(0, cID), Variant(1));
    // A row's bookmark leads the data set to that row.
    const TBookmark bookmark = provider->GetRowBookmark(4);
    EXPECT_EQ(shop.customers->RecNo(), 1) << "reading a row's bookmark does not move the data set";
    shop.customers->GotoBookmark(bookmark);
    EXPECT_EQ(shop.customers->RecNo(), 5);
    EXPECT_EQ(controller.FocusedValue(cID), Variant(5));
}

TEST(DBControllerTest, GridModeOnlyOverABidirectionalDataSet) {
    TADODataSet forwardOnly(nullptr);
    // The cursor type is set before the data set is created, since it decides how the data set can
    // be moved through. Forward only, it can't go back to fill a buffer.
    forwardOnly.SetCursorType(ctOpenForwardOnly);
    qv_test::AddDataSetField<TAutoIncField>(&forwardOnly, L"ID");
    qv_test::AddDataSetField<TStringField>(&forwardOnly, L"Name", 30);
    forwardOnly.CreateDataSet();
    TDataSource source(nullptr);
    source.SetDataSet(&forwardOnly);
    ShopData shop(20);
    // Both controllers ask for grid mode in the same way; only the data set behind the source
    // decides whether they get it.
    for (TDataSource* s : {&source, shop.customerSource.get()}) {
        const bool bidirectional = s == shop.customerSource.get();
        SCOPED_TRACE(testing::Message() << "bidirectional: " << bidirectional);
        TestDBController controller;
        controller.DataModeController()->SetGridMode(true);
        controller.Bind(s, {L"ID", L"Name"});
        EXPECT_EQ(controller.IsGridMode(), bidirectional);
        if (bidirectional) {
            // The anchor bookmark exists only in grid mode. For the other data set the controller
            // has fallen back to loading all records, and the same call must raise an error.
            EXPECT_NO_THROW(controller.GetAnchorBookmark());
            continue;
        }
        try {
            controller.GetAnchorBookmark();
            ADD_FAILURE() << "no error outside grid mode";
        } catch (const EqxInvalidDataControllerOperation& e) {
            // The message is compared too, so that another error of the same class doesn't pass
            // for the expected one.
            EXPECT_EQ(e.Message(), L"DataController not in GridMode");
        }
    }
}

}  // namespace
