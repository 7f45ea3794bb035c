// Focus, navigation, selection and bookmark of the data controller, through
// the recording control: the rows reached, the notifications sent, and the focus
// and selection kept across sorting, filtering and regrouping.
#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "controls/data/controller/data_summary.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

namespace {

// Keeps the entries of the log that begin with the prefix, in their logged order. rfind from
// position 0 can match only at the very start, so a prefix found further inside an entry does not
// count.
std::vector<String> Only(const std::vector<String>& ALog, const String& APrefix) {
    std::vector<String> result;
    for (const String& entry : ALog)
        if (entry.rfind(APrefix, 0) == 0) result.push_back(entry);
    return result;
}

// Makes one Variant per number, in the given order. The tests pass the result to FillColumn, where
// the position of a value becomes its record index: in 30, 10, 20 the value 10 belongs to record
// 1.
std::vector<Variant> Ints(std::initializer_list<int> AValues) {
    std::vector<Variant> result;
    for (int value : AValues) result.emplace_back(value);
    return result;
}

}  // namespace

// Nothing is sorted, grouped or filtered here, so a row and its record have the same index. That
// is why one expected number serves for both the focused row and the focused record, -1 included.
TEST(DataFocusTest, NavigationClampsToTheRows) {
    struct Case {
        const char* name;
        // Row focused before the move; the log is emptied after it is set, so only the move itself
        // is judged.
        Integer start;
        std::function<void(TqxCustomDataController&)> move;
        // Row expected after the move. When it equals start, the log has to stay empty as well.
        Integer row;
    };
    // With five rows the valid indexes are 0 to 4. A target past either end is pulled back to it,
    // so 2 - 5 gives 0 and 9 gives 4, but -1 given to ChangeFocusedRowIndex is kept and means that
    // no row is focused.
    const Case cases[] = {
        {"Prior on row 0", 0, [](auto& c) { c.Prior(); }, 0},
        {"MoveBy(-5) from row 2", 2, [](auto& c) { c.MoveBy(-5); }, 0},
        {"Next on the last row", 4, [](auto& c) { c.Next(); }, 4},
        {"Next", 1, [](auto& c) { c.Next(); }, 2},
        {"MoveBy(2)", 1, [](auto& c) { c.MoveBy(2); }, 3},
        {"First", 3, [](auto& c) { c.First(); }, 0},
        {"Last", 0, [](auto& c) { c.Last(); }, 4},
        {"a row beyond the end", 1, [](auto& c) { c.ChangeFocusedRowIndex(9); }, 4},
        {"no row", 1, [](auto& c) { c.ChangeFocusedRowIndex(-1); }, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new controller per case keeps the focus left by one move from becoming the start of
        // the next.
        RecordingController controller;
        controller.FillColumn(Ints({10, 11, 12, 13, 14}));
        controller.ChangeFocusedRowIndex(test.start);
        // Empties what the control has recorded, not the data: the move below still finds its five
        // rows and the start row in focus.
        controller.ClearRecords();
        test.move(controller);
        EXPECT_EQ(controller.GetFocusedRowIndex(), test.row);
        EXPECT_EQ(controller.GetFocusedRecordIndex(), test.row);
        // A move that stays on its row tells the control nothing.
        EXPECT_EQ(controller.log.empty(), test.row == test.start);
    }
    // Without rows both ends are reported at once, so a loop that runs until IsEOF ends before its
    // first step.
    RecordingController controller;
    EXPECT_TRUE(controller.IsBOF() && controller.IsEOF());  // no rows
    controller.FillColumn(Ints({1, 2, 3}));
    controller.First();
    EXPECT_TRUE(controller.IsBOF());
    EXPECT_FALSE(controller.IsEOF());
    controller.Last();
    EXPECT_TRUE(controller.IsEOF());
}

TEST(DataFocusTest, AFocusChangeSendsTheRowAndTheRecordOnce) {
    RecordingController controller;
    controller.FillColumn(Ints({10, 11, 12}));
    controller.ClearRecords();
    controller.ChangeFocusedRowIndex(1);
    // Each entry reads old>new. A filled controller has no focus yet, hence the -1, and the row is
    // announced before the record.
    EXPECT_EQ(controller.log, (std::vector<String>{L"row -1>1", L"record -1>1"}));
    controller.ClearRecords();
    // Inside the bracket the focus goes from 1 to 2 to 0, but nothing is sent until EndUpdate. The
    // stop at row 2 is therefore never seen by the control.
    controller.BeginUpdate();
    controller.ChangeFocusedRowIndex(2);
    controller.ChangeFocusedRowIndex(0);
    EXPECT_TRUE(controller.log.empty());
    controller.EndUpdate();
    // One pair, from the row before the bracket to the last one.
    EXPECT_EQ(controller.log, (std::vector<String>{L"row 1>0", L"record 1>0"}));
}

TEST(DataFocusTest, ReSortingKeepsTheFocusedRecordAtItsNewRow) {
    RecordingController controller;
    controller.FillColumn(Ints({30, 10, 20}));
    controller.ChangeFocusedRowIndex(0);
    controller.ClearRecords();
    // Values 30, 10, 20 become 10, 20, 30, which are records 1, 2, 0. The focused record 0 thus
    // moves from row 0 to row 2.
    controller.ChangeSorting(0, soAscending);
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{1, 2, 0}));
    EXPECT_EQ(controller.GetFocusedRowIndex(), 2);
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 0);
    // The prefix r lets both the row and the record entries through and leaves out whatever else
    // the sorting logged. The record entry is sent along with the row change even though the
    // record stays 0.
    EXPECT_EQ(Only(controller.log, L"r"), (std::vector<String>{L"row 0>2", L"record 0>0"}));

    // With optFocusFirstRowAfterSorting the first row takes the focus instead.
    controller.SetOptions(controller.Options() + optFocusFirstRowAfterSorting);
    controller.ChangeSorting(0, soDescending);
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{0, 2, 1}));
    EXPECT_EQ(controller.GetFocusedRowIndex(), 0);
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 0);
    controller.ChangeFocusedRowIndex(2);
    controller.ChangeSorting(0, soAscending);
    EXPECT_EQ(controller.GetFocusedRowIndex(), 0);
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 1);
}

TEST(DataFocusTest, FocusFollowsItsRecordIntoCollapsedGroups) {
    RecordingController controller;
    controller.FillColumn({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    controller.ChangeSorting(0, soAscending);
    controller.ChangeFocusedRowIndex(2);  // record 2, value b
    controller.ChangeGroupIndex(0, 0);
    // The groups start collapsed: b is expanded to show the focused record.
    EXPECT_EQ(controller.GetRowCount(), 4);
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 2);
    EXPECT_EQ(controller.GetFocusedRowIndex(), 3);
    EXPECT_EQ(controller.GetRowInfo(controller.GetFocusedRowIndex()).Level, 1);

    // A focused group row stays focused as that group's row.
    controller.ChangeFocusedRowIndex(1);
    EXPECT_EQ(controller.GetRowInfo(1).Level, 0);
    // The refresh must find the same group row again, and not hand the focus to one of the records
    // under it.
    controller.Refresh();
    EXPECT_EQ(controller.GetFocusedRowIndex(), 1);
    EXPECT_EQ(controller.GetRowInfo(1).Level, 0);
}

// The answer is the row after the deleted one, or the row before it when the last row goes,
// counted as the rows stand before the deletion. Nothing is deleted here; the method is only
// asked.
TEST(DataFocusTest, GetRowIndexToFocusAfterDelete) {
    RecordingController flat;
    flat.FillColumn(Ints({1, 2, 3}));
    // Row 0 of three gives 1, its successor. Row 2 is the last, so its predecessor 1 is given.
    EXPECT_EQ(flat.GetRowIndexToFocusAfterDelete(0), 1);
    EXPECT_EQ(flat.GetRowIndexToFocusAfterDelete(2), 1);
    RecordingController single;
    single.FillColumn(Ints({1}));
    // The only row has no neighbour on either side, so the result is -1, no focus. A row index
    // outside the rows is an error and throws instead.
    EXPECT_EQ(single.GetRowIndexToFocusAfterDelete(0), -1);
    EXPECT_THROW(single.GetRowIndexToFocusAfterDelete(1), EqxInvalidDataControllerOperation);

    // Rows: 0 group a, 1 its record, 2 group b, 3 and 4 its records.
    RecordingController grouped;
    grouped.FillColumn({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    grouped.ChangeGroupIndex(0, 0);
    // Groups start collapsed, which would leave two rows; the option opens them so that group rows
    // and record rows can both be asked about.
    grouped.SetOptions(grouped.Options() + optGroupsAlwaysExpanded);
    ASSERT_EQ(grouped.GetRowCount(), 5);
    // Group rows and record rows are treated alike as neighbours: record row 1 is followed by
    // group row 2, and only the last row, 4, goes back to 3.
    const Integer expected[] = {1, 2, 3, 4, 3};
    for (Integer row = 0; row < 5; ++row) EXPECT_EQ(grouped.GetRowIndexToFocusAfterDelete(row), expected[row]) << row;
}

// Without multi-select there is no separate list to maintain: the selected row is read from the
// focus, so the count is 0 or 1.
TEST(DataSelectionTest, SingleSelectionIsTheFocusedRow) {
    RecordingController controller;
    controller.FillColumn(Ints({1, 2, 3, 4}));
    EXPECT_EQ(controller.GetSelectedCount(), 0);
    controller.ChangeFocusedRowIndex(2);
    EXPECT_EQ(controller.GetSelectedCount(), 1);
    EXPECT_EQ(controller.GetSelectedRowIndex(0), 2);
    EXPECT_TRUE(controller.IsRowSelected(2));
    // Neither call may add to the selection in this mode. Row 2 keeps the focus and stays the only
    // selected row, although the range 0 to 3 names all four.
    controller.ChangeRowSelection(3, true);
    controller.SelectRows(0, 3);
    EXPECT_EQ(controller.GetSelectedCount(), 1);
    EXPECT_FALSE(controller.IsRowSelected(3));

    // The focused row counts as selected only while the flag says so.
    controller.selectionRows = {99};
    // The 99 planted in selectionRows cannot come from the controller, so finding 2 there
    // afterwards shows that this call sent a notification naming the focused row.
    controller.SetFocusSelected(false);
    EXPECT_EQ(controller.GetSelectedCount(), 0);
    EXPECT_EQ(controller.selectionRows, (std::vector<Integer>{2}));
    // Moving the focus makes the focused row count as selected again, without another
    // SetFocusSelected(true).
    controller.ChangeFocusedRowIndex(1);
    EXPECT_EQ(controller.GetSelectedCount(), 1);
    EXPECT_EQ(controller.GetSelectedRowIndex(0), 1);
}

TEST(DataSelectionTest, RangesAnchorAndTheNotificationOfSingleRows) {
    RecordingController controller;
    controller.SetMultiSelect(true);
    controller.FillColumn(Ints({1, 2, 3, 4, 5}));
    // The bounds may come in either order: 3 and 1 select rows 1, 2 and 3, and the selected rows
    // are then listed in ascending order.
    controller.SelectRows(3, 1);
    EXPECT_EQ(controller.GetSelectedCount(), 3);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(controller.GetSelectedRowIndex(i), i + 1);
    EXPECT_TRUE(controller.selectionRows.empty());  // to a three-row selection: no rows named

    controller.SetSelectionAnchor(2);
    // Five rows end at index 4, so an anchor on row 5 is refused with an exception rather than
    // pulled back to the last row, as a focus change would be.
    EXPECT_THROW(controller.SetSelectionAnchor(5), EqxInvalidDataControllerOperation);
    // With false the range replaces the old selection: rows 2 to 4 are selected and row 1,
    // selected before, drops out.
    controller.SelectFromAnchor(4, false);
    EXPECT_EQ(controller.GetSelectedCount(), 3);
    EXPECT_TRUE(controller.IsRowSelected(4));
    EXPECT_FALSE(controller.IsRowSelected(1));
    // Deleting the anchor's entry clears the anchor.
    controller.ChangeRowSelection(2, false);
    EXPECT_FALSE(controller.IsSelectionAnchorSet());
    // With the anchor gone there is no range to build. The count of 2 is what was left of rows 2
    // to 4 once row 2 was deselected.
    controller.SelectFromAnchor(0, false);
    EXPECT_EQ(controller.GetSelectedCount(), 2);

    controller.ClearSelection();
    controller.ChangeRowSelection(1, true);
    EXPECT_EQ(controller.selectionRows, (std::vector<Integer>{1}));
    // Both the old selection, row 1, and the new one, row 3, are single rows, so the one
    // notification after the bracket names the row to repaint on each side.
    controller.BeginUpdate();
    controller.ClearSelection();
    controller.ChangeRowSelection(3, true);
    controller.EndUpdate();
    EXPECT_EQ(controller.selectionRows, (std::vector<Integer>{1, 3}));

    controller.SelectAll();
    EXPECT_EQ(controller.GetSelectedCount(), 5);
    std::vector<Integer> visited;
    // Derives from TObject because the row callback is bound as an object together with one of its
    // methods. The caller has to set rows before the walk starts, as Visit writes through it
    // unchecked.
    struct Collector : TObject {
        std::vector<Integer>* rows;
        // Packs the row and its record into one number, so a single comparison checks both: row 2
        // with record 2 gives 22. This is unambiguous while record indexes stay below 10.
        void Visit(void*, Integer ARowIndex, const TqxRowInfo& AInfo) {
            rows->push_back(ARowIndex * 10 + AInfo.RecordIndex);
        }
    } collector;
    collector.rows = &visited;
    controller.ForEachRow(true, TqxCustomDataController::TqxForEachRowProc(&collector, &Collector::Visit), nullptr);
    EXPECT_EQ(visited, (std::vector<Integer>{0, 11, 22, 33, 44}));
}

// The selection belongs to records, not to row positions. Values 30 and 20 are selected at rows 0
// and 2 and are found at rows 2 and 1 after sorting.
TEST(DataSelectionTest, SelectedRecordsFollowSortingAndLeaveWithTheFilter) {
    RecordingController controller;
    controller.SetMultiSelect(true);
    controller.FillColumn(Ints({30, 10, 20, 40}));
    controller.ChangeRowSelection(0, true);    // record 0
    controller.ChangeRowSelection(2, true);    // record 2
    controller.ChangeSorting(0, soAscending);  // 10 20 30 40: records 1 2 0 3
    EXPECT_EQ(controller.GetSelectedCount(), 2);
    EXPECT_TRUE(controller.IsRowSelected(1));
    EXPECT_TRUE(controller.IsRowSelected(2));
    EXPECT_FALSE(controller.IsRowSelected(0));

    struct Filter : TObject {
        // Refuses record 2 by its index, whatever its value, so the sort order has no influence on
        // which record disappears.
        void Accept(TObject*, Integer ARecordIndex, bool& AAccept) { AAccept = ARecordIndex != 2; }
    } filter;
    controller.OnFilterRecord = TqxDataControllerFilterRecordEvent(&filter, &Filter::Accept);
    controller.Refresh();
    // Record 2 takes its selection with it. The rows left are records 1, 0 and 3, so the surviving
    // entry, record 0, is now at row 1.
    EXPECT_EQ(controller.GetSelectedCount(), 1);
    EXPECT_EQ(controller.GetSelectedRowIndex(0), 1);  // record 0 after 10
    EXPECT_EQ(controller.GetRowInfo(1).RecordIndex, 0);

    // Fewer records than selected entries name: those entries go.
    controller.OnFilterRecord = {};
    // Brings record 2 back into the rows first, so that SelectAll starts from four selected
    // entries and cutting to two records has two of them to drop.
    controller.Refresh();
    controller.SelectAll();
    controller.SetRecordCount(2);
    EXPECT_EQ(controller.GetSelectedCount(), 2);
    controller.SetRecordCount(0);
    EXPECT_EQ(controller.GetSelectedCount(), 0);
}

TEST(DataSelectionTest, SelectedGroupRowsSurviveARegroupingByValue) {
    RecordingController controller;
    controller.SetMultiSelect(true);
    controller.FillColumn({Variant(L"b"), Variant(L"a"), Variant(L"c")}, StringType());
    controller.ChangeGroupIndex(0, 0);  // rows: a, b, c
    controller.ChangeRowSelection(1, true);
    ASSERT_EQ(controller.GetSelectedCount(), 1);
    // The edit regroups at once, with no Refresh. Group b moves from row 1 to row 0 and its
    // selection goes along, since a selected group row is recognised by its value; by position, c
    // would be selected now.
    controller.SetValue(1, 0, Variant(L"d"));  // a becomes d: rows b, c, d
    EXPECT_EQ(controller.GetSelectedCount(), 1);
    EXPECT_EQ(controller.GetSelectedRowIndex(0), 0);
    // A group row's RecordIndex names a record of that group, so the text of that record is the
    // key of the group.
    EXPECT_EQ(controller.GetDisplayTextByItem(controller.GetRowInfo(0).RecordIndex, 0), L"b");
}

TEST(DataSelectionTest, ANewSettingOfASortedItemReSortsAndOfAGroupedOneClearsTheSelection) {
    // Either setting makes the item's values anew (Null), so a sorted item's
    // records fall back to their own order, and selected rows of a grouped one
    // no longer stand for what was selected.
    const std::function<void(RecordingController&)> settings[] = {
        [](RecordingController& c) { c.SetItemValueTypeClass(0, TqxValueTypeClass::Of<TqxVariantValueType>()); },
        [](RecordingController& c) { c.SetItemTextStored(0, true); },
    };
    // Each setting is tried on a sorted and on a grouped controller, both new, since the change
    // wipes the values the next round would need.
    for (const auto& change : settings) {
        RecordingController sorted;
        sorted.FillColumn(Ints({30, 10, 20}));
        sorted.ChangeSorting(0, soAscending);
        // The order has to differ from 0, 1, 2 before the change; otherwise the check after it
        // would pass without any sorting anew.
        ASSERT_EQ(sorted.RecordList(), (std::vector<Integer>{1, 2, 0}));
        change(sorted);
        EXPECT_EQ(sorted.RecordList(), (std::vector<Integer>{0, 1, 2}));

        RecordingController grouped;
        grouped.SetMultiSelect(true);
        grouped.FillColumn({Variant(L"b"), Variant(L"a"), Variant(L"c")}, StringType());
        grouped.AddTestItem();
        grouped.ChangeGroupIndex(0, 0);
        grouped.ChangeRowSelection(1, true);
        // Stops the test unless a group row really was selected, because a count of 0 further down
        // would otherwise prove nothing.
        ASSERT_EQ(grouped.GetSelectedCount(), 1);
        change(grouped);
        EXPECT_EQ(grouped.GetSelectedCount(), 0);
    }
}

TEST(DataBookmarkTest, BookmarkGoesBackAndIsDroppedWithItsRecord) {
    RecordingController controller;
    controller.FillColumn(Ints({1, 2, 3, 4}));
    EXPECT_FALSE(controller.SetBookmark());  // no focused record, none before
    controller.ChangeFocusedRowIndex(2);
    // The result says whether the bookmark changed: true for the first call on record 2, false for
    // the second, which finds it already there.
    EXPECT_TRUE(controller.SetBookmark());
    EXPECT_FALSE(controller.SetBookmark());
    EXPECT_TRUE(controller.IsBookmarkRow(2));
    // Takes the focus away from the bookmarked row, so that row 2 below can only be the work of
    // GotoBookmark.
    controller.First();
    controller.GotoBookmark();
    EXPECT_EQ(controller.GetFocusedRowIndex(), 2);

    // Forgets the notifications of setting the bookmark, so that the one looked for below must
    // come from losing it.
    controller.ClearRecords();
    struct Filter : TObject {
        void Accept(TObject*, Integer ARecordIndex, bool& AAccept) { AAccept = ARecordIndex != 2; }
    } filter;
    controller.OnFilterRecord = TqxDataControllerFilterRecordEvent(&filter, &Filter::Accept);
    // The filter refuses record 2, the bookmarked one. The bookmark is given up and the control is
    // told, instead of being left pointing at a record without a row.
    controller.Refresh();
    EXPECT_FALSE(controller.IsBookmarkAvailable());
    EXPECT_NE(std::find(controller.received.begin(), controller.received.end(), L"TqxBookmarkChangedInfo"),
              controller.received.end());
}

namespace {

// Two items: a group key and an amount per record.
void FillKeysAndAmounts(RecordingController& AController, const std::vector<std::pair<const wchar_t*, int>>& ARows) {
    // The order of the two calls matters: the key becomes item 0 and the amount item 1, the
    // numbers used by SetValue below and by the callers in FieldOf(1).
    AController.AddTestItem(StringType());
    AController.AddTestItem();
    AController.BeginUpdate();
    for (const auto& [key, amount] : ARows) {
        const Integer record = AController.AppendRecord();
        AController.SetValue(record, 0, Variant(key));
        AController.SetValue(record, 1, Variant(amount));
    }
    AController.EndUpdate();
}

// Joins the keys of the outermost group rows in row order, so the order of the groups can be
// compared as one word such as bca. Record rows and nested group rows have a level above 0 and are
// skipped.
String GroupRowKeys(RecordingController& AController) {
    String keys;
    for (Integer row = 0; row < AController.GetRowCount(); ++row)
        if (AController.GetRowInfo(row).Level == 0)
            keys += AController.GetDisplayTextByItem(AController.GetRowInfo(row).RecordIndex, 0);
    return keys;
}

}  // namespace

TEST(DataSummaryTest, GroupRowsSortedByASummaryOnlyWithOneGroupingField) {
    RecordingController controller;
    FillKeysAndAmounts(controller, {{L"a", 5}, {L"b", 1}, {L"c", 3}, {L"b", 1}});
    controller.ChangeGroupIndex(0, 0);
    TqxDataSummaryItem* sum = controller.Summary()->DefaultGroupSummaryItems()->Add();
    sum->SetField(controller.FieldOf(1));
    sum->SetKind(skSum);
    EXPECT_EQ(GroupRowKeys(controller), L"abc");
    controller.SetGroupSummarySort(sum, soAscending);  // sums a 5, b 2, c 3
    EXPECT_EQ(GroupRowKeys(controller), L"bca");
    controller.SetGroupSummarySort(sum, soDescending);
    EXPECT_EQ(GroupRowKeys(controller), L"acb");
    // The rows still reach their own records.
    controller.SetOptions(controller.Options() + optGroupsAlwaysExpanded);
    // Three groups and four records. In the order a, c, b the group rows are 0, 2 and 4, so rows
    // 1, 3 and 6 are records of a, c and b; b fills rows 5 and 6.
    EXPECT_EQ(controller.GetRowCount(), 7);
    EXPECT_EQ(controller.GetDisplayTextByItem(controller.GetRowInfo(1).RecordIndex, 0), L"a");
    EXPECT_EQ(controller.GetDisplayTextByItem(controller.GetRowInfo(3).RecordIndex, 0), L"c");
    EXPECT_EQ(controller.GetDisplayTextByItem(controller.GetRowInfo(6).RecordIndex, 0), L"b");

    // A second grouping level: the groups keep their value order.
    controller.ChangeGroupIndex(1, 1);
    EXPECT_EQ(GroupRowKeys(controller), L"abc");
    // Freeing the item ends the summary sort.
    controller.ChangeGroupIndex(1, -1);
    // The controller holds this item as its sort item and has to let go of it here, as the Refresh
    // below would otherwise sort by a deleted object.
    delete sum;
    EXPECT_EQ(controller.GroupSummarySortItem(), nullptr);
    controller.Refresh();
    EXPECT_EQ(GroupRowKeys(controller), L"abc");
}

// The same calls give two sums. Without multi-select only the focused row 1 counts, which is 10.
// With it rows 0 and 2 count, 1 + 100 = 101, and the focused row adds nothing as it was not
// selected itself.
TEST(DataSummaryTest, SelectedRecordsOnlyCountTheSelection) {
    for (bool multiSelect : {false, true}) {
        SCOPED_TRACE(multiSelect);
        RecordingController controller;
        controller.SetMultiSelect(multiSelect);
        FillKeysAndAmounts(controller, {{L"a", 1}, {L"b", 10}, {L"c", 100}});
        TqxDataSummaryItem* sum = controller.Summary()->FooterSummaryItems()->Add();
        sum->SetField(controller.FieldOf(1));
        sum->SetKind(skSum);
        controller.Summary()->SetOptions({soSelectedRecords});
        controller.ChangeFocusedRowIndex(1);
        controller.ChangeRowSelection(0, true);
        controller.ChangeRowSelection(2, true);
        // No Refresh comes before this: the footer value has to follow the selection changes on
        // its own.
        EXPECT_EQ(controller.Summary()->FooterSummaryValues()[0], Variant(multiSelect ? 101 : 10));
    }
}

namespace {

class SummaryHandlers : public TObject {
public:
    // AText arrives with the text made by default and leaves with the one to show. Keeping the old
    // text at the end lets the test see both.
    void GetText(TqxDataSummaryItem*, const Variant& AValue, bool AIsFooter, String& AText) {
        AText = (AIsFooter ? L"total " : L"group ") + VarToStr(AValue) + L" was " + AText;
    }
    // Amounts above 50 count as 50; record 0 is summed by the handler itself, as 1000.
    void Summary(TqxDataSummaryItems*, const TqxSummaryEventArguments& AArguments, TqxSummaryEventOutArguments& AOut) {
        // SummaryValue is Empty until something has been added, so the first amount is assigned
        // rather than added. Done keeps the normal summing off this record, which is why the
        // handler also has to raise CountValue itself.
        if (AArguments.RecordIndex == 0) {
            AOut.SummaryValue = VarIsEmpty(AOut.SummaryValue) ? Variant(1000) : AOut.SummaryValue + Variant(1000);
            ++AOut.CountValue;
            AOut.Done = true;
        } else if (AOut.Value > Variant(50))
            AOut.Value = Variant(50);
    }
};

}  // namespace

TEST(DataSummaryTest, HandlersChangeTextsAndValues) {
    RecordingController controller;
    FillKeysAndAmounts(controller, {{L"a", 5}, {L"b", 100}, {L"a", 7}});
    TqxDataSummaryItem* sum = controller.Summary()->FooterSummaryItems()->Add();
    sum->SetField(controller.FieldOf(1));
    sum->SetKind(skSum);
    SummaryHandlers handlers;
    sum->OnGetText = TqxDataSummaryItemGetTextEvent(&handlers, &SummaryHandlers::GetText);
    // Asks for the text directly, so no summary needs to have been calculated: the 3 is simply
    // formatted as 3.00 and handed to the handler.
    EXPECT_EQ(sum->DisplayText(Variant(3), true), L"total 3 was 3.00");
    controller.Summary()->FooterSummaryItems()->OnSummary = TqxSummaryEvent(&handlers, &SummaryHandlers::Summary);
    controller.Refresh();
    // Record 0 adds 1000 instead of its 5, record 1 is cut from 100 to 50 and record 2 adds its 7
    // unchanged: 1057.
    EXPECT_EQ(controller.Summary()->FooterSummaryValues()[0], Variant(1057));
}

// A summary group is chosen per grouping level, through a link to the item that level groups by. A
// level whose item has no link uses the default items.
TEST(DataSummaryTest, SummaryGroupsServeTheLevelsOfTheirLinkedItems) {
    RecordingController controller;
    FillKeysAndAmounts(controller, {{L"a", 5}, {L"b", 1}, {L"a", 7}});
    const Integer third = controller.AddTestItem(StringType());
    // The same value in all three records gives a single group x at level 0, with a and b nested
    // in it.
    for (Integer record = 0; record < 3; ++record) controller.SetValue(record, third, Variant(L"x"));
    TqxDataSummary* summary = controller.Summary();
    TqxDataSummaryItem* count = summary->DefaultGroupSummaryItems()->Add();
    count->SetKind(skCount);
    TqxDataSummaryGroup* group = summary->SummaryGroups()->Add();
    group->Links()->Add()->SetItemLink(controller.GetItem(0));
    TqxDataSummaryItem* max = group->SummaryItems()->Add();
    max->SetField(controller.FieldOf(1));
    max->SetKind(skMax);
    controller.ChangeGroupIndex(third, 0);  // level 0: x, default items
    controller.ChangeGroupIndex(0, 1);      // level 1: a, b, the group's items
    EXPECT_EQ(summary->GroupSummaryItems(0), summary->DefaultGroupSummaryItems());
    EXPECT_EQ(summary->GroupSummaryItems(1), group->SummaryItems());
    // There are only levels 0 and 1, so level 2 has no items, not even the default ones.
    EXPECT_EQ(summary->GroupSummaryItems(2), nullptr);
    TqxDataGroups* groups = controller.DataControllerInfo()->DataGroups();
    // Each group is followed by its children: x, then a and b. All three hold one summary value,
    // but that of x is a count while those of a and b are maxima.
    ASSERT_EQ(groups->Count(), 3);
    EXPECT_EQ(groups->Items(0).SummaryValues[0], Variant(3));  // x: three rows
    EXPECT_EQ(groups->Items(1).SummaryValues[0], Variant(7));  // a: max 7
    EXPECT_EQ(groups->Items(2).SummaryValues[0], Variant(1));

    // A link takes its field away from every other summary group.
    TqxDataSummaryGroup* other = summary->SummaryGroups()->Add();
    other->Links()->Add()->SetItemLink(controller.GetItem(0));
    // The first group keeps its link object; only the field in it is cleared, so code that walks
    // the links has to expect a null field.
    EXPECT_EQ(group->Links()->Items(0)->Field(), nullptr);
    EXPECT_EQ(summary->SummaryGroups()->FindByItemLink(controller.GetItem(0)), other);

    // Assign into another controller with the same items links by identity: here the same items.
    RecordingController copy;
    // The copy gets the same two leading items before Assign, so that the links have items to be
    // matched with.
    copy.AddTestItem(StringType());
    copy.AddTestItem();
    copy.Assign(&controller);
    EXPECT_EQ(copy.Summary()->SummaryGroups()->Count(), 2);
    EXPECT_EQ(copy.Summary()->DefaultGroupSummaryItems()->Items(0)->Kind(), skCount);
    EXPECT_EQ(copy.Summary()->SummaryGroups()->Items(0)->SummaryItems()->Items(0)->Kind(), skMax);

    // Removing the field clears it from items and links alike.
    controller.RemoveItem(controller.GetItem(1));
    // Item 1 held the amounts that max reads. The summary item itself lives on without a field, so
    // the pointer can still be used here.
    EXPECT_EQ(max->Field(), nullptr);
}
