// Geometry: counts and sizes, cell rectangles and hit tests, scrolling and the
// scroll bars.
#include "tests/grid/grid_fixture.h"

namespace {

// Columns are 80 pixels and rows 30, each followed by a 1-pixel line; the
// titles take the first 81 pixels across and 31 down.
class GridGeometryTest : public GridTest {
protected:
    // The pixel numbers in these tests hold only for a client area of exactly 600 by 400, so
    // border and scroll bars are taken off before the grid is shown. If the size still differs,
    // the failed assertion keeps the test body from running.
    void SetUp() override {
        GridTest::SetUp();
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        Show();
        ASSERT_EQ(600, grid->ClientWidth());
        ASSERT_EQ(400, grid->ClientHeight());
    }
};

}  // namespace

TEST_F(GridGeometryTest, CountsAreBoundedAndFixedBandsFit) {
    // Column counts out of bounds are brought to the nearest bound, 256 or 2, without an
    // exception.
    grid->SetColCount(300);
    EXPECT_EQ(256, grid->ColCount());
    EXPECT_NO_THROW(grid->CellAt(255, 4));
    grid->SetColCount(1);
    EXPECT_EQ(2, grid->ColCount());
    grid->SetColCount(4);
    grid->SetFixedCols(3);  // would leave no scrolling column
    // Asking for too many fixed columns gives none at all, not the largest number that fits.
    EXPECT_EQ(0, grid->FixedCols());
    grid->SetFixedCols(2);
    EXPECT_EQ(2, grid->FixedCols());
    // Column 0 holds the titles and columns 1 and 2 are now fixed, so the current cell and the
    // origin are moved to column 3, the first that scrolls.
    EXPECT_EQ(TPoint(3, 1), grid->CurrentCell());
    EXPECT_EQ(TPoint(3, 1), grid->ScrollOrigin());
    EXPECT_THROW(grid->SetFixedRows(-1), EInvalidGridOperation);
    grid->SetColCount(3);  // the fixed band shrinks with the count
    // With 3 columns, one for titles and one left to scroll, a single fixed column remains. Here
    // the band is cut to fit, unlike the direct request above.
    EXPECT_EQ(1, grid->FixedCols());
    // Too many rows are refused with an exception and the old count stays; they are not cut down
    // as columns are.
    EXPECT_THROW(grid->SetRowCount(200000000), EInvalidGridOperation);
    EXPECT_EQ(5, grid->RowCount());
}

TEST_F(GridGeometryTest, SizesAndDefaults) {
    EXPECT_EQ(80, grid->GetColWidths(3));
    // The first size set makes the list for all columns, filled with the current default of 80;
    // that is why column 3 keeps 80 when the default changes.
    grid->SetColWidths(2, 50);
    EXPECT_EQ(50, grid->GetColWidths(2));
    EXPECT_THROW(grid->SetColWidths(5, 10), EInvalidGridOperation);
    EXPECT_THROW(grid->SetRowHeights(-1, 10), EInvalidGridOperation);
    grid->SetDefaultColWidth(40);  // existing widths stay
    EXPECT_EQ(80, grid->GetColWidths(3));
    EXPECT_EQ(50, grid->GetColWidths(2));
    grid->SetColCount(7);
    EXPECT_EQ(40, grid->GetColWidths(6));
    // Reading a size outside the grid is allowed, though setting one throws.
    EXPECT_EQ(40, grid->GetColWidths(9)) << "outside the list: the default";
    // The refused SetRowHeights above made the row list: existing rows keep 30.
    grid->SetDefaultRowHeight(20);
    EXPECT_EQ(30, grid->GetRowHeights(3));
    grid->SetRowCount(6);
    EXPECT_EQ(20, grid->GetRowHeights(5));
}

TEST_F(GridGeometryTest, CellRectanglesAndHitTests) {
    EXPECT_EQ(TRect(81, 31, 161, 61), grid->CellRect(1, 1));
    EXPECT_EQ(TRect(0, 0, 80, 30), grid->CellRect(0, 0));
    // Two cells with their lines: 81 + 2 × 81 = 243 across and 31 + 2 × 31 = 93 down, so the line
    // after the last cell is included.
    EXPECT_EQ(TRect(81, 31, 243, 93), grid->CellRangeRect(TRect(1, 1, 2, 2), true));
    // A range whose left lies beyond its right gives an empty rectangle.
    EXPECT_EQ(TRect(), grid->CellRangeRect(TRect(2, 1, 1, 1), true));
    EXPECT_EQ(TPoint(0, 0), grid->CellAtPoint(10, 10));
    // Column 2 starts at 81 + 81 = 162 and row 3 at 31 + 2 × 31 = 93.
    EXPECT_EQ(TPoint(2, 3), grid->CellAtPoint(170, 100));
    EXPECT_EQ(TPoint(1, 1), grid->CellAtPoint(161, 61)) << "a line belongs to the cell before it";
    EXPECT_EQ(TPoint(4, 4), grid->CellAtPoint(590, 390)) << "beyond the last cells: the last ones";

    grid->SetColWidths(2, 100);
    grid->SetRowHeights(1, 10);
    EXPECT_EQ(TRect(162, 31, 262, 41), grid->CellRect(2, 1));
    EXPECT_EQ(TRect(263, 42, 343, 72), grid->CellRect(3, 2));

    grid->SetShowRowTitle(false);
    grid->SetShowColTitle(false);
    // Hidden titles take no space, so cell (1, 1) moves to the client corner.
    EXPECT_EQ(TPoint(1, 1), grid->CellAtPoint(0, 0));
    EXPECT_EQ(TRect(0, 0, 80, 10), grid->CellRect(1, 1));
}

TEST_F(GridGeometryTest, ScrollingMovesTheOriginWithinItsBounds) {
    grid->SetColCount(20);
    grid->SetRowCount(40);
    TGridLayout l = grid->CalcLayout();
    // Beside the titles 600 - 81 = 519 pixels hold 6 whole columns of 81, and below them 400 - 31
    // = 369 hold 11 whole rows of 31.
    EXPECT_EQ(6, l.Horz.LastFullCell);
    EXPECT_EQ(11, l.Vert.LastFullCell);
    EXPECT_EQ(6, grid->VisibleColCount());
    // The furthest origin still shows the last cell whole: 19 - 6 + 1 = 14 and 39 - 11 + 1 = 29.
    EXPECT_EQ(TPoint(14, 29), grid->MaxScrollOrigin(TPoint(19, 39)));

    grid->ScrollByCode(SB_HORZ, SB_LINEDOWN, 0);
    EXPECT_EQ(TPoint(2, 1), grid->ScrollOrigin());
    EXPECT_EQ(TRect(81, 31, 161, 61), grid->CellRect(2, 1));
    EXPECT_EQ(0, grid->CellRect(1, 1).Left) << "scrolled out: left of the fixed end";
    EXPECT_EQ(TPoint(2, 1), grid->CellAtPoint(85, 40));
    grid->ScrollByCode(SB_HORZ, SB_BOTTOM, 0);
    EXPECT_EQ(14, grid->ScrollOrigin().X);
    EXPECT_EQ(81 - 13 * 81, grid->CellRect(1, 1).Left);
    grid->ScrollByCode(SB_HORZ, SB_LINEDOWN, 0);
    EXPECT_EQ(14, grid->ScrollOrigin().X) << "never beyond the last full page";
    grid->ScrollByCode(SB_VERT, SB_PAGEDOWN, 0);
    // A page is one row less than the 11 shown whole, so the last of them becomes the first: 1 +
    // 10 = 11.
    EXPECT_EQ(11, grid->ScrollOrigin().Y);
    grid->ScrollByCode(SB_VERT, SB_PAGEUP, 0);
    EXPECT_EQ(1, grid->ScrollOrigin().Y);
    grid->ScrollByCode(SB_VERT, SB_THUMBTRACK, 127);  // no thumb tracking
    EXPECT_EQ(1, grid->ScrollOrigin().Y);
    grid->ScrollByCode(SB_VERT, SB_THUMBPOSITION, 127);
    // The bar runs from 0 to 127 whatever the row count, and its end stands for the furthest
    // origin.
    EXPECT_EQ(29, grid->ScrollOrigin().Y);

    grid->ScrollCellIntoView(TPoint(3, 5));
    // A cell before the view becomes its first cell; one after it, as below, becomes the last
    // shown whole.
    EXPECT_EQ(TPoint(3, 5), grid->ScrollOrigin());
    grid->ScrollCellIntoView(TPoint(19, 39));
    EXPECT_EQ(TPoint(14, 29), grid->ScrollOrigin());

    // Hidden columns are stepped over.
    grid->SetScrollOrigin(2, 1);
    grid->SetColWidths(3, -1);
    grid->ScrollByCode(SB_HORZ, SB_LINEDOWN, 0);
    EXPECT_EQ(4, grid->ScrollOrigin().X);

    // Shrinking pulls the origin back so the last cells fill the view.
    grid->SetColWidths(3, 80);
    grid->SetScrollOrigin(14, 29);
    grid->SetColCount(8);
    grid->SetRowCount(10);
    // Columns: 7 - 6 + 1 = 2. The 9 rows below the titles fit whole, so the vertical origin
    // returns to 1.
    EXPECT_EQ(TPoint(2, 1), grid->ScrollOrigin());
}

// With one column beside the titles there is no other column to scroll to, so horizontal scrolling
// shifts the view inside it by pixels.
TEST_F(GridGeometryTest, TwoColumnGridScrollsByPixels) {
    grid->SetColCount(2);
    grid->SetColWidths(1, 2000);
    grid->ScrollByCode(SB_HORZ, SB_LINEDOWN, 0);
    // The step is the width of a zero in the grid's font, measured because it depends on the
    // system.
    const Integer step = grid->Canvas()->TextWidth(L"0");
    EXPECT_GT(step, 0);
    EXPECT_EQ(step, grid->PixelOffset());
    EXPECT_EQ(81 - step, grid->CellRect(1, 1).Left);
    grid->ScrollByCode(SB_HORZ, SB_BOTTOM, 0);
    // The end of the column meets the right edge: 2000 - 519 = 1481.
    EXPECT_EQ(2000 - (600 - 81), grid->PixelOffset());
    grid->ScrollByCode(SB_HORZ, SB_TOP, 0);
    EXPECT_EQ(0, grid->PixelOffset());
}

TEST_F(GridTest, ScrollBarsFollowTheOrigin) {
    grid->SetColCount(20);
    Show();
    const HWND wnd = grid->Handle();
    int lo = -1, hi = -1;
    GetScrollRange(wnd, SB_HORZ, &lo, &hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(127, hi);
    GetScrollRange(wnd, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, lo) << "five rows fit: nothing to scroll";
    // A real scroll message moves the origin and the bar.
    SendMessageW(wnd, WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // Border and bars are left on here and their sizes vary by system, so the furthest origin is
    // asked for, not written as a number.
    const TPoint max = grid->MaxScrollOrigin(TPoint(19, 4));
    EXPECT_EQ(max.X, grid->ScrollOrigin().X);
    EXPECT_EQ(127, GetScrollPos(wnd, SB_HORZ));
    SendMessageW(wnd, WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(max.X - 1, grid->ScrollOrigin().X);
    // Origin 1 maps to 0 and max.X to 127. Were max.X 14, origin 13 would give 12 × 127 / 13,
    // rounded to 117.
    EXPECT_EQ(MulDiv(max.X - 2, 127, max.X - 1), GetScrollPos(wnd, SB_HORZ));
    // Enough rows for a vertical bar: the range appears on the next count change.
    grid->SetRowCount(50);
    GetScrollRange(wnd, SB_VERT, &lo, &hi);
    EXPECT_EQ(127, hi);
    // A wheel step down scrolls one row.
    grid->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<Word>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(2, grid->ScrollOrigin().Y);
}
