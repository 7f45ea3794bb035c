// The database controller in grid mode: the selection kept as data set
// bookmarks (ranges with and without keeping the selection, select all, delete),
// the buffer following data set changes, the buffer moving, and the
// incremental search over the whole data set.
#include "controls/data/db/db_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "controls/data/db/db_selection.h"
#include "framework/data/data_link.h"
#include "tests/controls/data/db_fixture.h"

using qv_test::ShopData;
using qv_test::TestDBController;
using enum qv_test::CustomerColumn;

namespace {

// What the control was told.
struct UpdateLog : TObject {
    // The two tests are independent and go by the dynamic type of AInfo, so an update of another
    // type leaves the log as it was. Data changes keep their kind and order, layout changes only
    // their number.
    void Updated(TqxUpdateControlInfo* AInfo) {
        if (dynamic_cast<TqxLayoutChangedInfo*>(AInfo)) ++layoutChanges;
        if (auto* data = dynamic_cast<TqxDataChangedInfo*>(AInfo)) dataChanges.push_back(data->Kind);
    }
    Integer layoutChanges = 0;
    std::vector<TqxDataChangeKind> dataChanges;
};

// The customers a row walk visits.
struct RowVisits : TObject {
    explicit RowVisits(TestDBController* AController) : controller(AController) {}
    // The row index is handed to Value as a record index, so the visit relies on rows and records
    // sharing one order, as they do here without sorting. The IDs are appended in the order of the
    // walk, so a test can check the order too.
    void Visit(void*, Integer ARowIndex, const TqxRowInfo&) {
        ids.push_back(controller->Value(ARowIndex, cID).AsInteger());
    }
    TestDBController* controller;
    std::vector<Integer> ids;
};

// Counts the texts the incremental search reads, by customer.
struct SearchReads : TObject {
    SearchReads(TqxDBDataProvider* AProvider, TField* AID) : provider(AProvider), id(AID) {}
    // The text is passed through unchanged, so the hook doesn't alter what the search compares.
    // The customer is taken from the ID field of the same data set, which names the right one
    // because the data set stands on the record being read. Reads outside an incremental search,
    // such as those that fill the buffer, are not counted.
    void GetText(TField* AField, String& AText, bool) {
        AText = AField->AsString();
        if (provider->IncrementalSearching) ++reads[id->AsInteger()];
    }
    TqxDBDataProvider* provider;
    TField* id;
    std::map<Integer, Integer> reads;
};

// Answers the detail expanding and collapsing questions, noting the record asked.
struct ExpandAnswer : TObject {
    // The record is noted whatever the answer, so a test can tell a refused question from one
    // never asked, which leaves -1.
    void Ask(TObject*, Integer ARecordIndex, bool& AAllow) {
        asked = ARecordIndex;
        AAllow = allow;
    }
    bool allow = true;
    Integer asked = -1;
};

// A grid-mode controller with multiple selection over the customers, its
// buffer smaller than the data set, and what its control was told.
class GridModeTest : public ::testing::Test {
protected:
    // Grid mode and the buffer size are set before Bind, so the source is first read in grid mode.
    // The log is attached after Bind and misses the binding, but it does hear the bookmark walk
    // below; a test that counts updates must therefore reset the log first.
    explicit GridModeTest(Integer ACustomers = 30) : shop(ACustomers) {
        controller.DataModeController()->SetGridMode(true);
        controller.DataModeController()->SetGridModeBufferCount(10);
        controller.SetMultiSelect(true);
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name"});
        controller.OnUpdateControl = TqxUpdateControlEvent(&updates, &UpdateLog::Updated);
        // Bookmarks are stable: one walk names them all.
        for (shop.customers->First(); !shop.customers->Eof(); shop.customers->Next())
            ids[shop.customers->GetBookmark()] = shop.customers->FieldByName(L"ID")->AsInteger();
        // The walk ends behind the last record; going back makes customer 1 the starting point of
        // each test.
        shop.customers->First();
    }
    // The data set goes to the customer; the row it takes in the buffer.
    Integer GoTo(Integer AID) {
        // The result is a row of the buffer, not a position in the data set: with 10 rows it lies
        // between 0 and 9. It holds only until the buffer moves, so take it after the last move. A
        // customer that isn't found fails the test but does not stop it, and the row returned is
        // then that of the old position.
        EXPECT_TRUE(shop.customers->Locate(L"ID", Variant(AID), TLocateOptions()));
        return controller.DBProvider()->DataLink()->ActiveRecord();
    }
    // Keeps the order of the bookmark list, so a comparison with an ascending vector also checks
    // that the selection is in data set order, however the range was drawn. A bookmark the
    // fixture's walk did not meet makes at() throw.
    std::vector<Integer> SelectedIDs() {
        std::vector<Integer> result;
        for (const TBookmark& bookmark : controller.DBSelection()->Bookmarks()) result.push_back(ids.at(bookmark));
        return result;
    }
    Integer CurrentID() { return shop.customers->FieldByName(L"ID")->AsInteger(); }

    // Declared before the controller, which holds a pointer to it in OnUpdateControl: members die
    // in reverse order, so the controller goes first, then the shop with its sources, and the log
    // last.
    UpdateLog updates;
    ShopData shop;
    TestDBController controller;
    std::map<TBookmark, Integer> ids;
};

// The steps form one sequence: each starts from the selection and the anchor the one before it
// left, so they can't be reordered or run alone.
TEST_F(GridModeTest, RangesFromTheAnchorAsBookmarks) {
    struct Step {
        const char* what;
        Integer anchor;  // 0: the anchor stays
        Integer to;
        bool keep;
        std::vector<Integer> selected;
    };
    // With keep false the new range replaces the whole selection: anchor 3 and target 1 give 1 to
    // 3, and the earlier 4 to 6 are gone. With keep true it is joined to the old one: 2 to 13 over
    // {1, 2, 3, 12, 13, 14} gives 1 to 14, each customer once. Likewise 30 up to 24 over 21 to 25
    // gives 21 to 30.
    const Step steps[] = {
        {"down from 3 to 6", 3, 6, false, {3, 4, 5, 6}},
        {"one more down", 0, 7, false, {3, 4, 5, 6, 7}},
        {"one back up", 0, 6, false, {3, 4, 5, 6}},
        {"over the anchor upwards", 0, 1, false, {1, 2, 3}},
        {"one more up is refused at the first record", 0, 1, false, {1, 2, 3}},
        {"a second range kept, beyond the buffer", 12, 14, true, {1, 2, 3, 12, 13, 14}},
        {"a range over both merged once", 2, 13, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"the anchor alone", 25, 25, false, {25}},
        {"up from 25 to 20", 0, 20, false, {20, 21, 22, 23, 24, 25}},
        {"one back down", 0, 21, false, {21, 22, 23, 24, 25}},
        {"kept, upwards over the end", 30, 24, true, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.anchor) controller.SetSelectionAnchor(GoTo(step.anchor));
        ASSERT_TRUE(controller.IsSelectionAnchorSet());
        // An anchor is set and still has no row index: in grid mode it is held as a bookmark, so
        // it survives the buffer moving away from its row.
        EXPECT_EQ(controller.GetSelectionAnchorRowIndex(), -1);
        // Taken after the anchor is set, because this move may shift the buffer and make the
        // anchor's row number point to another customer.
        const Integer row = GoTo(step.to);
        controller.SelectFromAnchor(row, step.keep);
        EXPECT_EQ(SelectedIDs(), step.selected);
        EXPECT_EQ(controller.GetSelectedCount(), static_cast<Integer>(step.selected.size()));
        EXPECT_EQ(CurrentID(), step.to) << "the data set stays where it was";
        EXPECT_TRUE(controller.IsRowSelected(row));
    }
    // Selected rows in the buffer (21..30) by their bookmarks; none outside it.
    GoTo(30);
    // The last step left 21 to 30 selected, which are just the ten rows the buffer holds now, so
    // each selected index must give a row. The assertion on -1 keeps Value from being asked for a
    // record that does not exist.
    for (Integer i = 0; i < controller.GetSelectedCount(); ++i) {
        const Integer row = controller.GetSelectedRowIndex(i);
        ASSERT_NE(row, -1);
        EXPECT_EQ(controller.Value(row, cID), Variant(SelectedIDs()[static_cast<size_t>(i)]));
    }
    GoTo(1);
    EXPECT_EQ(controller.GetSelectedRowIndex(0), -1) << "record 21 is outside the buffer 1..10";
    // The anchor's bookmark leaves with its record's entry.
    controller.SetSelectionAnchor(GoTo(22));
    EXPECT_EQ(ids.at(controller.GetAnchorBookmark()), 22);
    // The GoTo above left the data set on customer 22, so the active record is the row of the
    // anchor itself. Taking it out of the selection must clear the anchor as well.
    controller.ChangeRowSelection(controller.DBProvider()->DataLink()->ActiveRecord(), false);
    EXPECT_EQ(SelectedIDs(), (std::vector<Integer>{21, 23, 24, 25, 26, 27, 28, 29, 30}));
    EXPECT_FALSE(controller.IsSelectionAnchorSet());
}

TEST_F(GridModeTest, SelectAllFocusSelectedAndForEachRow) {
    GoTo(17);
    controller.SelectAll();
    ASSERT_EQ(controller.GetSelectedCount(), 30);
    EXPECT_EQ(SelectedIDs().front(), 1);
    EXPECT_EQ(SelectedIDs().back(), 30);
    EXPECT_EQ(CurrentID(), 17) << "the position comes back";
    // Selected indexes count from 0, so with all customers selected index 4 is customer 5 and
    // index 29 is customer 30. Focusing a selected row moves the data set to its record.
    ASSERT_TRUE(controller.FocusSelectedRow(4));
    EXPECT_EQ(CurrentID(), 5);
    EXPECT_EQ(ids.at(controller.GetSelectedBookmark(29)), 30);
    // A row's selection key in grid mode is its bookmark carried in a Variant, so its string form
    // can be looked up directly in ids.
    EXPECT_EQ(ids.at(controller.GetSelectionKeyValue(controller.GetFocusedRowIndex()).AsString()), 5);

    controller.SetSelectionAnchor(GoTo(8));
    // Without keep, the range 8 to 10 replaces the 30 records selected above; otherwise the walk
    // over the selected rows below would not be limited to three.
    controller.SelectFromAnchor(GoTo(10), false);
    RowVisits visits(&controller);
    controller.ForEachRow(true, TqxCustomDataController::TqxForEachRowProc(&visits, &RowVisits::Visit), nullptr);
    EXPECT_EQ(visits.ids, (std::vector<Integer>{8, 9, 10}));
}

TEST_F(GridModeTest, DeletingTheSelectedRecords) {
    // Each call adds one row to the selection and leaves the others in it. The row is asked for
    // anew each time, since it is valid only for the present position of the buffer.
    for (Integer id : {2, 5, 9}) controller.ChangeRowSelection(GoTo(id), true);
    ASSERT_EQ(SelectedIDs(), (std::vector<Integer>{2, 5, 9}));
    controller.DeleteSelection();
    EXPECT_EQ(shop.customers->RecordCount(), 27);
    for (Integer id : {2, 5, 9}) EXPECT_FALSE(shop.customers->Locate(L"ID", Variant(id), TLocateOptions())) << id;
    EXPECT_EQ(controller.GetSelectedCount(), 0);
}

TEST_F(GridModeTest, ADeletedRecordLeavesTheSelection) {
    for (Integer id : {3, 4, 5}) controller.ChangeRowSelection(GoTo(id), true);
    GoTo(4);
    // The record is deleted through the data set, not the controller, so the controller has to
    // learn of it from the data set's notification and drop the bookmark of customer 4 by itself.
    shop.customers->Delete();
    EXPECT_EQ(SelectedIDs(), (std::vector<Integer>{3, 5}));
    EXPECT_EQ(controller.GetSelectedCount(), 2);
}

TEST_F(GridModeTest, AChangeOfTheDataSetRereadsTheBufferRowsOrReloadsThem) {
    struct Case {
        const char* what;
        void (*change)(TDataSet*);
        long loads;  // of the buffer
        Integer rows;
        Integer focused;  // customer
    };
    // The cases run in order on one data set. Posting and refreshing keep the ten rows and the
    // focus on 4 without a load. The filter removes customer 4 from view, so one load leaves three
    // rows with the focus on 1; lifting it costs another load, brings back ten rows and leaves the
    // focus on 1.
    const Case cases[] = {
        {"a value posted",
         [](TDataSet* d) {
             d->Edit();
             d->FieldByName(L"Name")->SetAsString(L"Renamed");
             d->Post();
         },
         0, 10, 4},
        {"a refresh", [](TDataSet* d) { d->Refresh(); }, 0, 10, 4},
        {"a filter leaving 3 records",
         [](TDataSet* d) {
             d->SetFilter(L"ID < 4");
             d->SetFiltered(true);
         },
         1, 3, 1},
        {"the filter gone", [](TDataSet* d) { d->SetFiltered(false); }, 1, 10, 1},
    };
    GoTo(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The load counter is shared by the whole program and the log by the whole test, so both
        // start anew for each case; otherwise the loads of earlier cases would be added.
        qv_test::gridBufferLoads = 0;
        updates.dataChanges.clear();
        c.change(shop.customers.get());
        EXPECT_FALSE(updates.dataChanges.empty()) << "the control hears of it";
        EXPECT_EQ(qv_test::gridBufferLoads, c.loads);
        EXPECT_EQ(controller.GetRecordCount(), c.rows);
        EXPECT_EQ(controller.FocusedValue(cID), Variant(c.focused));
    }
    GoTo(4);
    EXPECT_EQ(controller.FocusedValue(cName), Variant(L"Renamed"));
}

TEST_F(GridModeTest, TheBufferMovingIsALayoutChange) {
    // The constructor's walk over 30 records has already moved the buffer, so its layout changes
    // are wiped here. From customer 1, seven records on is 8, still within rows 1 to 10; seven
    // more is 15, which forces the buffer to move.
    updates.layoutChanges = 0;
    shop.customers->MoveBy(7);
    EXPECT_EQ(updates.layoutChanges, 0) << "within the buffer";
    shop.customers->MoveBy(7);
    EXPECT_EQ(updates.layoutChanges, 1) << "the buffer moved";
    EXPECT_EQ(controller.FocusedValue(cID), Variant(15));
}

TEST_F(GridModeTest, IncrementalSearchOverTheDataSet) {
    TField* name = shop.customers->FieldByName(L"Name");
    SearchReads counter(controller.DBProvider(), shop.customers->FieldByName(L"ID"));
    std::map<Integer, Integer>& reads = counter.reads;
    name->SetOnGetText(TFieldGetTextEvent(&counter, &SearchReads::GetText));
    TqxDataControllerSearch* search = controller.Search();

    GoTo(20);
    // The search compares beginnings without regard to case: "customer 2" fits "Customer 20",
    // where the data set already stands. For "customer 3" the first match from there on is 30,
    // since 3 lies behind the start.
    ASSERT_TRUE(search->Locate(cName, L"customer 2"));
    EXPECT_EQ(CurrentID(), 20) << "the current record matches first";
    ASSERT_TRUE(search->Locate(cName, L"customer 3"));
    EXPECT_EQ(CurrentID(), 30);
    EXPECT_EQ(controller.FocusedValue(cID), Variant(30));

    // Nothing after 25 begins so: the search wraps to the first record.
    GoTo(25);
    reads.clear();
    ASSERT_TRUE(search->Locate(cName, L"Customer 1"));
    EXPECT_EQ(CurrentID(), 1);

    // Found nowhere: every record is read once, the start last of all not twice,
    // and the data set goes back.
    GoTo(25);
    reads.clear();
    EXPECT_FALSE(search->Locate(cName, L"Customer X"));
    EXPECT_EQ(CurrentID(), 25);
    // The two checks belong together: 30 entries prove that no customer was left out, and a count
    // of 1 for each proves that none was read again when the search wrapped round to its start.
    EXPECT_EQ(reads.size(), 30u);
    for (const auto& [customer, count] : reads) EXPECT_EQ(count, 1) << "customer " << customer;

    // The next match never wraps.
    GoTo(9);
    // From 9 the first match is 10, and the next one forwards is 11. After 19 come 20 to 30, none
    // of which begins with "Customer 1", so the next match fails although customer 1 would match
    // after a wrap.
    ASSERT_TRUE(search->Locate(cName, L"Customer 1"));
    EXPECT_EQ(CurrentID(), 10);
    ASSERT_TRUE(search->LocateNext(true));
    EXPECT_EQ(CurrentID(), 11);
    GoTo(19);
    EXPECT_FALSE(search->LocateNext(true)) << "no match after 19";
    EXPECT_EQ(CurrentID(), 19);
    GoTo(10);
    EXPECT_FALSE(search->LocateNext(false)) << "the 1 before 10 is not a next match backwards";
    EXPECT_EQ(CurrentID(), 10);
    // The counter is local to this test while the field belongs to the fixture's shop, which
    // outlives it, so the handler must be taken off before the counter is gone.
    name->SetOnGetText(TFieldGetTextEvent());
}

TEST_F(GridModeTest, ExpandingADetailFocusesItsRecordFirst) {
    GoTo(1);
    ExpandAnswer answer;
    controller.OnDetailExpanding = TqxDataControllerDetailExpandingEvent(&answer, &ExpandAnswer::Ask);
    controller.OnDetailCollapsing = TqxDataControllerDetailExpandingEvent(&answer, &ExpandAnswer::Ask);
    // Record indexes count from 0, so index 4 is customer 5. Expanding moves the focus and the
    // data set there before the handler is asked, which is why the refused question for index 2
    // further down still leaves customer 3 current.
    EXPECT_TRUE(controller.CanChangeDetailExpanding(4, true));
    EXPECT_EQ(answer.asked, 4);
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 4);
    EXPECT_EQ(CurrentID(), 5);
    answer.allow = false;
    EXPECT_FALSE(controller.CanChangeDetailExpanding(2, true));
    EXPECT_EQ(CurrentID(), 3) << "focused before the question";
    EXPECT_FALSE(controller.CanChangeDetailExpanding(6, false));
    EXPECT_EQ(answer.asked, 6);
    EXPECT_EQ(CurrentID(), 3) << "collapsing does not focus";
}

TEST_F(GridModeTest, TheBookmarkIsADataSetBookmark) {
    const Integer row = GoTo(5);
    EXPECT_FALSE(controller.IsBookmarkAvailable());
    EXPECT_TRUE(controller.SetBookmark());
    EXPECT_FALSE(controller.SetBookmark()) << "the same record";
    EXPECT_TRUE(controller.IsBookmarkAvailable());
    EXPECT_TRUE(controller.IsBookmarkRow(row));
    EXPECT_FALSE(controller.IsBookmarkRow(row + 1));
    GoTo(25);
    // The link's record count is the number of rows in the buffer, not in the data set, so the
    // loop asks each loaded row.
    for (Integer r = 0; r < controller.DBProvider()->DataLink()->RecordCount(); ++r)
        EXPECT_FALSE(controller.IsBookmarkRow(r)) << "customer 5 is outside the buffer";
    EXPECT_FALSE(controller.IsBookmarkInvalidated(-1));
    controller.GotoBookmark();
    EXPECT_EQ(CurrentID(), 5);
    EXPECT_EQ(controller.FocusedValue(cID), Variant(5));
    // The bookmarked record deleted: the bookmark is no longer valid.
    shop.customers->Delete();
    // Either state is accepted right after the deletion: the bookmark already dropped, or still
    // there but reported as invalid. CheckBookmarkValid must then bring both to the same end, with
    // no bookmark left.
    EXPECT_TRUE(!controller.IsBookmarkAvailable() || controller.IsBookmarkInvalidated(-1));
    controller.CheckBookmarkValid(-1);
    EXPECT_FALSE(controller.IsBookmarkAvailable());
    GoTo(7);
    EXPECT_TRUE(controller.SetBookmark());
    controller.ClearBookmark();
    EXPECT_FALSE(controller.IsBookmarkAvailable());
}

TEST(DBControllerGridModeTest, AnInsertLocksDataChangesInGridModeOnly) {
    for (const bool gridMode : {true, false}) {
        SCOPED_TRACE(gridMode ? "grid mode" : "loaded");
        ShopData shop(20);
        TestDBController controller;
        controller.DataModeController()->SetGridMode(gridMode);
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name"});
        ASSERT_EQ(controller.IsGridMode(), gridMode);
        EXPECT_FALSE(controller.IsDataChangeLocked());
        // An insert in progress counts as a lock in grid mode and ends with Cancel. With the
        // records loaded the same insert locks nothing, so the expected value is the mode itself.
        shop.customers->Insert();
        EXPECT_EQ(controller.IsDataChangeLocked(), gridMode);
        shop.customers->Cancel();
        EXPECT_FALSE(controller.IsDataChangeLocked());
        controller.LockDataChange();
        EXPECT_TRUE(controller.IsDataChangeLocked()) << "the controller's own lock still counts";
        // Pairs with the lock above, so the controller is not destroyed while locked.
        controller.UnlockDataChange();
    }
}

TEST(DBControllerGridModeTest, SelectedBookmarksOnlyInGridMode) {
    ShopData shop(20);
    TestDBController controller;
    controller.SetMultiSelect(true);
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name"});
    ASSERT_FALSE(controller.IsGridMode());
    const std::function<void()> asks[] = {[&] { controller.GetAnchorBookmark(); },
                                          [&] { controller.GetSelectedBookmark(0); }};
    for (const auto& ask : asks) {
        // The failure line is reached only when the call returns normally. An exception of another
        // type isn't caught here and fails the test as well.
        try {
            ask();
            ADD_FAILURE() << "no error outside grid mode";
        } catch (const EqxInvalidDataControllerOperation& e) {
            EXPECT_EQ(e.Message(), L"DataController not in GridMode");
        }
    }
    // Outside grid mode the rows themselves are selected and focused.
    controller.SetSelectionAnchor(2);
    // Rows 2 to 4 are three rows; selected index 2 is the last of them, row 4, which is customer 5
    // at record number 5. The data set follows the focus here too.
    controller.SelectFromAnchor(4, false);
    EXPECT_EQ(controller.GetSelectedCount(), 3);
    EXPECT_TRUE(controller.FocusSelectedRow(2));
    EXPECT_EQ(controller.FocusedValue(cID), Variant(5));
    EXPECT_EQ(shop.customers->RecNo(), 5);
}

}  // namespace

TEST(DBControllerGridModeTest, AKeyOutsideTheBufferIsLocatedInTheDataSet) {
    ShopData shop(40);
    TestDBController controller;
    controller.DataModeController()->SetGridMode(true);
    controller.DataModeController()->SetGridModeBufferCount(10);
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
    // This lookup sees only the loaded records, 1 to 10 at this point, while LocateByKey goes on
    // to search the data set itself. ID is the key field because Bind was given it as its last
    // argument.
    ASSERT_EQ(controller.FindRecordIndexByKey(Variant(25)), -1) << "not in the buffer";
    EXPECT_TRUE(controller.LocateByKey(Variant(25)));
    EXPECT_EQ(shop.customers->FieldByName(L"ID")->Value(), Variant(25));
    EXPECT_EQ(controller.FocusedValue(cID), Variant(25));
    // Within the buffer the loaded record is focused; a key nowhere leaves the data set alone.
    EXPECT_TRUE(controller.LocateByKey(Variant(24)));
    EXPECT_EQ(controller.FocusedValue(cID), Variant(24));
    EXPECT_FALSE(controller.LocateByKey(Variant(99)));
    EXPECT_EQ(shop.customers->FieldByName(L"ID")->Value(), Variant(24));
}

// A grid-mode controller that counts how often it finishes an edit.
class EditFinishCounter : public TestDBController {
public:
    // Counts first and then hands on to the base class, so edits are still finished as usual.
    void CheckBrowseMode() override {
        ++finished;
        TestDBController::CheckBrowseMode();
    }
    int finished = 0;
};

TEST(DBControllerGridModeTest, ScrollingWithoutDetailsFinishesNoEdit) {
    ShopData shop(30);
    EditFinishCounter controller;
    controller.DataModeController()->SetGridMode(true);
    controller.DataModeController()->SetGridModeBufferCount(10);
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name"});
    // Binding may finish edits of its own, so counting starts here. From customer 1, fourteen
    // records on is 15, outside the first ten rows.
    controller.finished = 0;
    shop.customers->MoveBy(14);  // the buffer moves
    EXPECT_EQ(controller.FocusedValue(cID), Variant(15));
    EXPECT_EQ(controller.finished, 0) << "no details to collapse";
}
