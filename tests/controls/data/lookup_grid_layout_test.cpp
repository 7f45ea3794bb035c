// The lookup grid's rows: how many fit whole, the partly visible row, the full
// last page, and heights fitted to whole rows.
#include "controls/data/lookup/lookup_grid_layout.h"

#include <gtest/gtest.h>

// Checks the row arithmetic on plain numbers, without a window. Each layout is built from a header
// height, a row height and a row count; Calculate then places rows for a client height and a first
// row, and CorrectFirstVisibleRow supplies a first row that leaves no gap on the last page. At
// 190, (190 - 20) / 18 gives 9 whole rows and a tenth is built partly visible, so the last page
// starts at 20 - 9 = 11.
TEST(LookupGridRowLayout, WholeRowsPartlyVisibleRowAndFullLastPage) {
    struct Case {
        Integer clientHeight;
        Integer wholeRows;
        Integer builtRows;
        Integer lastPageFirst;
    };
    // Header 20, rows 18 with their grid line, twenty rows.
    const Case cases[] = {
        {190, 9, 10, 11},
        {200, 10, 11, 10},
        {201, 10, 11, 10},
        {30, 1, 1, 19},  // no row fits whole: one counts as visible
    };
    for (const Case& c : cases) {
        TqxLookupGridRowLayout layout(20, 18, 20);
        layout.Calculate(c.clientHeight, 0);
        EXPECT_EQ(layout.VisibleRowCount(), c.wholeRows) << c.clientHeight;
        ASSERT_EQ(static_cast<Integer>(layout.Rows().size()), c.builtRows) << c.clientHeight;
        EXPECT_EQ(layout.Rows().front().Top, 20);
        const Integer first = layout.CorrectFirstVisibleRow(c.clientHeight, 19);
        EXPECT_EQ(first, c.lastPageFirst) << c.clientHeight;
        layout.Calculate(c.clientHeight, first);
        EXPECT_EQ(layout.Rows().back().RowIndex, 19);
        // Below 38, the header plus one row, even a single row passes the client bottom.
        if (c.clientHeight >= 38) {
            EXPECT_LE(layout.Rows().back().Bottom, c.clientHeight);
        }
    }
}

TEST(LookupGridRowLayout, AFirstRowInsideTheDataIsKeptAndFewRowsStartAtTheTop) {
    TqxLookupGridRowLayout layout(20, 18, 20);
    EXPECT_EQ(layout.CorrectFirstVisibleRow(190, 5), 5);
    EXPECT_EQ(layout.CorrectFirstVisibleRow(190, -3), 0);
    TqxLookupGridRowLayout few(20, 18, 4);
    // Four rows end at 20 + 4 * 18 = 92, well inside 190, so they cannot scroll.
    EXPECT_EQ(few.CorrectFirstVisibleRow(190, 3), 0);
    few.Calculate(190, 0);
    EXPECT_TRUE(few.HasEmptyAreaBelow());
    TqxLookupGridRowLayout none(20, 18, 0);
    none.Calculate(190, 0);
    EXPECT_TRUE(none.Rows().empty());
    EXPECT_EQ(none.VisibleRowCount(), 0);
}

TEST(LookupGridRowLayout, HeightsFitWholeRows) {
    TqxLookupGridRowLayout layout(20, 18, 20);
    // (100 - 20) / 18 gives 4 whole rows, and 20 + 72 is 92.
    EXPECT_EQ(layout.FitHeightToRows(100), 92);
    // Never less than one row, even when the height is below the header's.
    EXPECT_EQ(layout.FitHeightToRows(10), 38);
    EXPECT_EQ(layout.FitHeightToRows(1000), 20 + 18 * 20);
    EXPECT_EQ(layout.HeightForRows(3), 74);
    TqxLookupGridRowLayout empty(20, 18, 0);
    EXPECT_EQ(empty.FitHeightToRows(100), 38);
}
