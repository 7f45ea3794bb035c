// The data controller's group rows: collapsed and expanded, made visible, always
// expanded, kept across a reload, and the groups accessor.
#include "controls/data/controller/data_groups.h"
#include "controls/data/controller/data_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

// Groups ------------------------------------------------------------------------------

namespace {

// Groups a few records by one or two items and compares the resulting row list, row by row, with
// an expected one. Each visible row is reduced to its level, expanded flag and record index, so a
// single comparison covers order, nesting and collapse state together. Tests expand groups either
// by setting the flag and renumbering, or by asking for a record's row with the make-visible
// argument. Three index spaces run side by side: record indexes, positions in the grouped record
// list, and row indexes, which shift whenever a group opens or closes.
struct RowShape {
    Integer level;
    bool expanded;
    Integer record;
};

// Walks the rows from 0 up to the current row count, so records inside collapsed groups do not
// appear. A group row reports the first record of its group, as in {0, false, 1} for a group whose
// first record is 1.
std::vector<RowShape> RowsOf(RecordingController& AController) {
    std::vector<RowShape> rows;
    for (Integer row = 0; row < AController.GetRowCount(); ++row) {
        const TqxRowInfo info = AController.GetRowInfo(row);
        rows.push_back({info.Level, info.Expanded, info.RecordIndex});
    }
    return rows;
}

// Lets std::vector compare its elements in EXPECT_EQ. It sits in the same namespace as RowShape so
// that argument-dependent lookup finds it from inside the standard library.
bool operator==(const RowShape& A, const RowShape& B) {
    return A.level == B.level && A.expanded == B.expanded && A.record == B.record;
}

// AGroup is a group index, not a row index; the two differ as soon as a group before it is open or
// has subgroups. Renumber follows the flag so that the row numbering takes the new state into
// account.
void Expand(RecordingController& AController, Integer AGroup) {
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
    // The result is a position in the record list, not a record index. The list is 1, 0, 2 (a,
    // then both b), so the second child of group b stands at position 2; asking for a third child
    // gives -1.
    EXPECT_EQ(groups->GetChildRecordListIndex(1, 1), 2);
    EXPECT_EQ(groups->GetChildRecordListIndex(1, 2), -1);
    EXPECT_EQ(RowsOf(*controller), (std::vector<RowShape>{{0, false, 1}, {0, false, 0}}));
    // Record 2 lies in the collapsed group b and has no row. Passing false leaves the group
    // closed, so the answer is -1.
    EXPECT_EQ(controller->GetRowIndexByRecordIndex(2, false), -1);

    Expand(*controller, 1);
    EXPECT_EQ(RowsOf(*controller), (std::vector<RowShape>{{0, false, 1}, {0, true, 0}, {1, false, 0}, {1, false, 2}}));
    // With b open the rows are a, b, record 0, record 2, which puts record 2 at row 3 and makes
    // row 4 the first invalid index.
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
    // Values are set before grouping, and in mixed record order, so the expected list order comes
    // from the grouping and not from the order of the calls.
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
    // Groups are numbered parent first, then its children: x is 0, x/1 is 1, x/2 is 2, y is 3 and
    // y/1 is 4. The second child of x is therefore 2, and the second top-level group, asked for
    // with parent -1, is 3.
    EXPECT_EQ(groups->GetChildGroupIndex(0, 1), 2);
    EXPECT_EQ(groups->GetChildGroupIndex(-1, 1), 3);
    EXPECT_EQ(controller->GetRowCount(), 2);

    controller->notices.clear();
    EXPECT_EQ(controller->GetRowIndexByRecordIndex(2, false), -1);
    // Passing true opens x and x/2 on the way to record 2 but leaves the sibling x/1 closed, so
    // the rows before it are x, x/1 and x/2.
    EXPECT_EQ(controller->GetRowIndexByRecordIndex(2, true), 3);
    // x, x/1 (collapsed), x/2, record 2, y.
    EXPECT_EQ(RowsOf(*controller),
              (std::vector<RowShape>{{0, true, 0}, {1, false, 0}, {1, true, 2}, {2, false, 2}, {0, false, 1}}));
    // Two groups were opened, yet listeners get a single notice for the whole call.
    ASSERT_EQ(controller->notices.size(), 1u);
    EXPECT_EQ(controller->notices[0].kind, dckTotal);

    // Ungrouping the second level keeps one level over the same records.
    controller->ChangeGroupIndex(1, -1);
    EXPECT_EQ(groups->FieldCount(), 1);
    // Both groups are collapsed again although x was open before the change; an open x would add
    // its three records and give five rows.
    EXPECT_EQ(controller->GetRowCount(), 2);
}

TEST(DataControllerGroupsTest, GroupsAlwaysExpandedShowEveryRecord) {
    auto controller = ControllerWith({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    TqxDataControllerOptions options = controller->Options();
    options.Include(optGroupsAlwaysExpanded);
    controller->SetOptions(options);
    controller->ChangeGroupIndex(0, 0);
    // No group is expanded by hand here; the option alone makes both group rows report true and
    // shows the records below them.
    EXPECT_EQ(RowsOf(*controller),
              (std::vector<RowShape>{{0, true, 1}, {1, false, 1}, {0, true, 0}, {1, false, 0}, {1, false, 2}}));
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
        // The new record gets its value inside the same update, so the grouping seen after
        // EndUpdate already includes "0", which sorts before a and b.
        controller->SetRecordCount(4);
        controller->SetValue(3, 0, Variant(L"0"));
        controller->EndUpdate();
        // Groups 0, a and b give three rows; if b is still open, its records 0 and 2 make five.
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
    // The original grouping is back, but b is closed. Had its state outlived the change of field,
    // its two records would make four rows.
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
    // Loading from an outer group gathers the records of all its subgroups in list order: 0 and 3
    // from x/1, then 2 from x/2.
    accessor.LoadRecordIndexes(records, 0);
    EXPECT_EQ(records, (std::vector<Integer>{0, 3, 2}));
    records.clear();
    // This call takes a row index. Row 1 is y while x is collapsed, whereas group index 1 would be
    // x/1 with records 0 and 3.
    accessor.LoadRecordIndexesByRowIndex(records, 1);  // the collapsed y
    EXPECT_EQ(records, (std::vector<Integer>{1}));
    // Returns a record index rather than a list position: the second record of x/1 is record 3, at
    // list position 1. Group x has subgroups as its children, not records, so the next call gives
    // -1.
    EXPECT_EQ(accessor.GetChildRecordIndex(1, 1), 3);
    EXPECT_EQ(accessor.GetChildRecordIndex(0, 0), -1);
    EXPECT_EQ(accessor.GetLevel(4), 1);
    // Group indexes run from 0 to 4, so 5 is the first one past the end and has no level.
    EXPECT_EQ(accessor.GetLevel(5), -1);

    // Rows x, x/1, records 0 and 3, x/2, y: a data row's group, and by level.
    controller->GetRowIndexByRecordIndex(0, true);
    TqxDataGroups* groups = controller->DataControllerInfo()->DataGroups();
    // Row 3 is record 3, whose innermost group is x/1, index 1. Asked for level 0, the same row
    // gives its outer group x.
    EXPECT_EQ(groups->GetGroupIndexByRowIndex(3), 1);
    EXPECT_EQ(groups->GetGroupIndexByRowIndexAndLevel(3, 0), 0);
    // Row 0 is the level 0 group x itself; asking for the deeper level 1 gives its first subgroup,
    // x/1.
    EXPECT_EQ(groups->GetGroupIndexByRowIndexAndLevel(0, 1), 1);
    EXPECT_EQ(groups->GetGroupIndexByRowIndex(5), 3);
}
