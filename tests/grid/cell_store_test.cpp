// The cell store: defaults, bulk setters, merged blocks, store resizing.
#include "tests/grid/grid_fixture.h"

namespace {

// Gives each cell of the block the same MergeRange. Right and Bottom are inclusive, so TRect(2, 2,
// 3, 3) marks four cells. The block must lie within the grid's counts, as CellAt throws outside
// them.
void Merge(TCustomCellGrid& grid, const TRect& block) {
    for (Integer col = block.Left; col <= block.Right; ++col)
        for (Integer row = block.Top; row <= block.Bottom; ++row) grid.CellAt(col, row).MergeRange = block;
}

}  // namespace

// Column 0 and row 0 are the titles and take the button colour. An unmerged cell's MergeRange is
// the cell itself, not an empty rectangle.
TEST_F(GridTest, NewGridHasDefaultRecordsWithTitleColours) {
    ASSERT_EQ(5, grid->ColCount());
    ASSERT_EQ(5, grid->RowCount());
    for (Integer col = 0; col < 5; ++col) {
        for (Integer row = 0; row < 5; ++row) {
            const TCellInfo& cell = grid->CellAt(col, row);
            EXPECT_EQ(col > 0 && row > 0 ? clWhite : clBtnFace, cell.Color) << col << "," << row;
            EXPECT_EQ(TRect(col, row, col, row), cell.MergeRange);
            EXPECT_EQ(dsText, cell.DataStyle);
            EXPECT_TRUE(cell.AutoWordBreak);
            EXPECT_TRUE(cell.ShowForeText);
            EXPECT_TRUE(cell.AllowNegative);
            // New cells keep these off although the grid's defaults are on.
            EXPECT_FALSE(cell.ZeroNull);
            EXPECT_FALSE(cell.ThousandSep);
            EXPECT_EQ(255, cell.MaxLength);
            EXPECT_EQ(3, cell.IntLength);
            EXPECT_EQ(2, cell.DecLength);
            EXPECT_EQ(L"MS Sans Serif", cell.FontName);
        }
    }
    // With five columns the last index is 4, so 5 is the first to throw.
    EXPECT_THROW(grid->CellAt(5, 0), EListError);
    EXPECT_THROW(grid->CellAt(0, -1), EListError);
}

TEST_F(GridTest, BulkSettersTouchOnlyNonTitleCellsOfTheirSet) {
    grid->SetColCellProp(0, cpColor, clRed);  // a title column: nothing
    for (Integer row = 0; row < 5; ++row) EXPECT_EQ(clBtnFace, grid->CellAt(0, row).Color);
    grid->SetColCellProp(3, cpColor, clRed);
    EXPECT_EQ(clBtnFace, grid->CellAt(3, 0).Color);
    for (Integer row = 1; row < 5; ++row) EXPECT_EQ(clRed, grid->CellAt(3, row).Color);
    EXPECT_EQ(clWhite, grid->CellAt(2, 1).Color);

    // Cell (0,2) sits in the title column, so the row setter passes it by.
    grid->SetRowCellProp(2, cpReadOnly, true);
    for (Integer col = 0; col < 5; ++col) EXPECT_EQ(col > 0, grid->CellAt(col, 2).ReadOnly);
    grid->SetRowCellProp(7, cpReadOnly, true);  // outside: ignored

    // The range is cut to the grid and the titles are left out: 0 to 100 reaches columns and rows
    // 1 to 4, and title cells keep UserValue 0.
    grid->SetRangeCellProp(TRect(0, 0, 100, 100), cpUserValue, 7);
    for (Integer col = 0; col < 5; ++col)
        for (Integer row = 0; row < 5; ++row) EXPECT_EQ(col > 0 && row > 0 ? 7 : 0, grid->CellAt(col, row).UserValue);
    grid->SetRangeCellProp(TRect(3, 3, 2, 2), cpUserValue, 9);  // corners crossed: nothing
    EXPECT_EQ(7, grid->CellAt(2, 2).UserValue);

    // Codes 7 and 8 are the right and the bottom line.
    grid->SetAllCellProp(cpRightLine, true);
    grid->SetAllCellProp(cpAlignMode, TAlignMode::taCenter);
    grid->SetAllCellProp(cpFontStyle, TFontStyles{fsBold});
    grid->SetAllCellProp(cpFontName, L"Arial");
    const TCellInfo& cell = grid->CellAt(4, 4);
    EXPECT_TRUE(cell.RightLine);
    EXPECT_FALSE(cell.BottomLine);
    EXPECT_EQ(TAlignMode::taCenter, cell.AlignMode);
    EXPECT_EQ(TFontStyles{fsBold}, cell.FontStyle);
    EXPECT_EQ(L"Arial", cell.FontName);
    EXPECT_EQ(L"MS Sans Serif", grid->CellAt(0, 4).FontName);
}

TEST_F(GridTest, TextCodeGoesThroughValidationAndFiresPerCell) {
    TGridEventLog log;
    grid->OnSetForeText = TSetCellTextEvent(&log, &TGridEventLog::ForeText);
    // The style comes before the text because a text is normalised by the style its cell has when
    // it is written; under the default dsText, "12.500" would stay as typed.
    grid->SetAllCellProp(cpDataStyle, dsNumber);
    grid->SetAllCellProp(cpForeText, L"12.500");
    // Four columns by four rows without the titles, one event for each cell.
    EXPECT_EQ(16u, log.events.size());
    for (Integer col = 1; col < 5; ++col)
        for (Integer row = 1; row < 5; ++row) EXPECT_EQ(L"12.5", grid->GetForeText(col, row));
    EXPECT_EQ(L"", grid->GetForeText(0, 1));
    grid->SetAllCellProp(cpBackText, L"code");
    EXPECT_EQ(L"code", grid->GetBackText(2, 3));
}

TEST_F(GridTest, DefaultSettersWriteExistingCellsButNotLaterOnes) {
    grid->SetCellZeroNull(true);
    grid->SetCellAllowNegative(false);
    grid->SetCellColor(clYellow);
    EXPECT_TRUE(grid->CellAt(4, 4).ZeroNull);
    EXPECT_FALSE(grid->CellAt(4, 4).AllowNegative);
    // Columns 5 and 6 are created here, after the setters ran, so they show which settings a new
    // cell takes over.
    grid->SetColCount(7);
    EXPECT_FALSE(grid->CellAt(6, 1).ZeroNull);
    EXPECT_TRUE(grid->CellAt(6, 1).AllowNegative);
    EXPECT_EQ(clYellow, grid->CellAt(6, 1).Color);  // the colour is one InitCell takes
    EXPECT_EQ(clBtnFace, grid->CellAt(6, 0).Color);
    // Rows 3 and 4 go with the shrink; growing to 6 builds rows 3 to 5 anew, with the colour set
    // above and no text.
    grid->SetRowCount(3);
    EXPECT_THROW(grid->CellAt(1, 3), EListError);
    grid->SetRowCount(6);
    EXPECT_EQ(clYellow, grid->CellAt(2, 5).Color);
    EXPECT_EQ(L"", grid->GetForeText(2, 5));
}

TEST_F(GridTest, ResetCellRangeRestoresDefaultsAndDissolvesBlocks) {
    Merge(*grid, TRect(2, 2, 3, 3));
    grid->SetForeText(2, 2, L"x");
    grid->SetAllCellProp(cpColor, clRed);
    // The range takes in the block and some titles, and cells return to their own default: white
    // at (1,1), the button colour at (0,0). Cell (4,4) lies outside and stays red.
    grid->ResetCellRange(TRect(0, 0, 3, 3));
    EXPECT_EQ(TRect(2, 2, 2, 2), grid->CellAt(2, 2).MergeRange);
    EXPECT_EQ(TRect(3, 3, 3, 3), grid->CellAt(3, 3).MergeRange);
    EXPECT_EQ(L"", grid->GetForeText(2, 2));
    EXPECT_EQ(clWhite, grid->CellAt(1, 1).Color);
    EXPECT_EQ(clRed, grid->CellAt(4, 4).Color);
    EXPECT_EQ(clBtnFace, grid->CellAt(0, 0).Color);
}

TEST_F(GridTest, MergeQueries) {
    grid->SetColCount(8);
    grid->SetRowCount(8);
    Merge(*grid, TRect(2, 2, 3, 4));
    EXPECT_TRUE(grid->IsMergedCell(3, 4));
    EXPECT_FALSE(grid->IsMergedCell(1, 1));
    struct Case {
        TPoint a, b;
        TRect expanded;
    };
    const Case cases[] = {
        {{1, 1}, {5, 6}, {1, 1, 5, 6}},                                  // unmerged corners: their normalised range
        {{5, 6}, {1, 1}, {1, 1, 5, 6}}, {{1, 1}, {2, 2}, {1, 1, 3, 4}},  // the block is pulled in whole
        {{3, 3}, {3, 3}, {2, 2, 3, 4}}, {{1, 3}, {2, 3}, {1, 2, 3, 4}},
        {{1, 1}, {6, 6}, {1, 1, 6, 6}},  // a block wholly inside changes nothing
    };
    // The corners {1,3} and {2,3} touch the block at (2,3), so the result grows to the union of
    // both: columns 1 to 3, rows 2 to 4.
    for (const Case& c : cases) EXPECT_EQ(c.expanded, grid->ExpandToMerges(c.a, c.b)) << c.a.X << "," << c.a.Y;

    // This range holds (2,2) but not (3,4), so it cuts the block; the next one reaches (3,4) and
    // takes it whole.
    EXPECT_TRUE(grid->RangeCutsMerge(TRect(1, 1, 2, 2)));
    EXPECT_FALSE(grid->RangeCutsMerge(TRect(1, 1, 3, 4)));
    EXPECT_TRUE(grid->RangeFitsMerges(TRect(2, 2, 3, 4)));
    EXPECT_TRUE(grid->RangeFitsMerges(TRect(1, 1, 5, 5)));
    EXPECT_FALSE(grid->RangeFitsMerges(TRect(3, 3, 5, 5)));
    EXPECT_TRUE(grid->RangeHasMerge(TRect(3, 4, 6, 6)));
    // The block ends at column 3, so a range starting at column 4 misses it.
    EXPECT_FALSE(grid->RangeHasMerge(TRect(4, 1, 6, 6)));
    EXPECT_FALSE(grid->RangeHasReadOnly(TRect(1, 1, 7, 7)));
    grid->CellAt(7, 7).ReadOnly = true;
    EXPECT_TRUE(grid->RangeHasReadOnly(TRect(6, 6, 7, 7)));

    // Counts that would cut a block off are refused.
    grid->SetColCount(3);
    EXPECT_EQ(8, grid->ColCount());
    grid->SetRowCount(4);
    EXPECT_EQ(8, grid->RowCount());
    // Indexes start at 0, so the block's bottom row 4 needs a count of 5: 4 was refused above, 5
    // is just enough.
    grid->SetRowCount(5);
    EXPECT_EQ(5, grid->RowCount());
}

// Both ends of a range belong to it: ranges sharing the one cell (2,2) overlap, while columns 1 to
// 2 and column 3 are mere neighbours and do not.
TEST(GridRanges, NormaliseContainAndOverlap) {
    EXPECT_EQ(TRect(1, 2, 4, 5), NormalizeRange(TPoint(4, 2), TPoint(1, 5)));
    EXPECT_TRUE(PointInRange(4, 5, TRect(1, 2, 4, 5)));
    EXPECT_FALSE(PointInRange(5, 5, TRect(1, 2, 4, 5)));
    EXPECT_TRUE(RangesOverlap(TRect(1, 1, 2, 2), TRect(2, 2, 3, 3)));
    EXPECT_FALSE(RangesOverlap(TRect(1, 1, 2, 2), TRect(3, 1, 3, 2)));
    TPoint p(9, -1);
    // The coordinates are limited separately: 9 comes down to 5 and -1 goes up to 1.
    ClampCell(p, 1, 1, 4, 5);
    EXPECT_EQ(TPoint(5, 1), p);
}
