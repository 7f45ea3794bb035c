// Painting, checked on the pixels of a grid shown on the test display.
#include "tests/grid/grid_fixture.h"
#include "tests/support/bitmap_fixture.h"

namespace {

using qvtest::Rgb;

class GridPaintTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(7);
        grid->SetRowCount(8);
    }
    qvtest::Pixels Capture() {
        grid->Invalidate();
        grid->Update();
        return qvtest::CaptureClient(grid->Handle());
    }
    // Pixels of the rectangle whose colour is not `background`.
    static int CountOther(const qvtest::Pixels& p, const TRect& r, COLORREF background) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (p.At(x, y) != background) ++n;
        return n;
    }
};

}  // namespace

TEST(GridColumnTitle, LettersForColumns) {
    const std::pair<Integer, const wchar_t*> cases[] = {{0, L"A"},   {25, L"Z"},   {26, L"AA"}, {51, L"AZ"},
                                                        {52, L"BA"}, {255, L"IV"}, {256, L""},  {-1, L""}};
    for (const auto& [index, title] : cases) EXPECT_EQ(title, TCustomCellGrid::ColumnTitle(index)) << index;
}

TEST_F(GridPaintTest, LinesCellsTitlesAndMergedBlock) {
    grid->SetFixedCols(1);
    grid->SetFixedLineColor(clBlue);
    grid->CellAt(4, 1).Color = clRed;
    for (Integer col = 2; col <= 3; ++col)
        for (Integer row = 3; row <= 4; ++row) grid->CellAt(col, row).MergeRange = TRect(2, 3, 3, 4);
    grid->CellAt(2, 3).Color = clLime;
    grid->CellAt(3, 4).Color = clRed;  // not shown: only the block's first cell is drawn
    Show();
    const qvtest::Pixels p = Capture();
    // Titles: black lines, button-face background, a column letter in the middle.
    EXPECT_EQ(Rgb(clBlack), p.At(80, 10));
    EXPECT_EQ(Rgb(clBlack), p.At(40, 30));
    EXPECT_EQ(Rgb(clBtnFace), p.At(100, 4));
    EXPECT_GT(CountOther(p, TRect(81 + 30, 5, 81 + 50, 26), Rgb(clBtnFace)), 5) << "the letter A";
    EXPECT_GT(CountOther(p, TRect(30, 31 + 5, 50, 31 + 26), Rgb(clBtnFace)), 3) << "the row number 1";
    // The fixed column's lines take FixedLineColor; the scrolling ones ClientLineColor.
    EXPECT_EQ(Rgb(clBlue), p.At(161, 100));
    EXPECT_EQ(Rgb(clSilver), p.At(242, 80));
    EXPECT_EQ(Rgb(clSilver), p.At(300, 61));
    // A plain and a coloured cell.
    EXPECT_EQ(Rgb(clWhite), p.At(200, 50));
    EXPECT_EQ(Rgb(clRed), p.At(324 + 40, 31 + 15));
    // The block (2,3)-(3,4) is one lime cell with no grid line inside.
    const TRect block = grid->CellRangeRect(TRect(2, 3, 3, 4), false);
    EXPECT_EQ(TRect(162, 93, 323, 154), block);
    for (const TPoint pt : {TPoint(170, 100), TPoint(242, 100), TPoint(242, 123), TPoint(300, 150), TPoint(200, 123)})
        EXPECT_EQ(Rgb(clLime), p.At(pt.X, pt.Y)) << pt.X << "," << pt.Y;
    EXPECT_EQ(Rgb(clSilver), p.At(200, 154)) << "the line below the block";
    // Nothing beyond the last column and row but the grid's colour.
    EXPECT_EQ(Rgb(clWindow), p.At(595, 200));
}

TEST_F(GridPaintTest, TextsByPlacementColourAndSelection) {
    grid->SetAllCellProp(cpFontColor, clBlue);
    grid->SetForeText(2, 2, L"W");
    grid->CellAt(2, 2).AlignMode = TAlignMode::taBottomRight;
    grid->SetForeText(3, 2, L"W");
    grid->CellAt(3, 2).ShowForeText = false;  // shows the empty back text
    grid->SetBackText(4, 2, L"W");
    grid->CellAt(4, 2).ShowForeText = false;
    Show();
    const qvtest::Pixels p = Capture();
    const TRect c22 = grid->CellRect(2, 2);
    const COLORREF white = Rgb(clWhite);
    // Bottom-right: ink only in the lower right part.
    EXPECT_GT(CountOther(p, TRect(c22.Right - 20, c22.Bottom - 17, c22.Right - 3, c22.Bottom - 3), white), 5);
    EXPECT_EQ(0, CountOther(p, TRect(c22.Left + 1, c22.Top + 1, c22.Left + 40, c22.Top + 12), white));
    EXPECT_EQ(0, CountOther(p, grid->CellRect(3, 2), white));
    const TRect c42 = grid->CellRect(4, 2);
    EXPECT_GT(CountOther(p, TRect(c42.Left + 4, c42.Top + 4, c42.Left + 24, c42.Top + 20), white), 5);
    bool blue = false;
    const COLORREF fontColour = Rgb(clBlue);
    for (int x = c42.Left; x < c42.Right; ++x)
        for (int y = c42.Top; y < c42.Bottom; ++y) blue = blue || p.At(x, y) == fontColour;
    EXPECT_TRUE(blue) << "the text takes the cell's font colour";

    // Selected cells other than the current one take the highlight colour.
    grid->SetSelectedRange(TRect(1, 1, 3, 3));
    const qvtest::Pixels q = Capture();
    EXPECT_EQ(Rgb(clBlack), q.At(200, 80)) << "selected (2,2)";
    EXPECT_EQ(white, q.At(120, 50)) << "the current cell keeps its colour";
    // Titles of the selected columns are bold in FocusedTitleColor; others plain.
    const TRect t2 = grid->CellRect(2, 0);
    const TRect t5 = grid->CellRect(5, 0);
    const int bold = CountOther(q, TRect(t2.Left + 2, t2.Top + 2, t2.Right - 2, t2.Bottom - 2), Rgb(clBtnFace));
    const int plain = CountOther(q, TRect(t5.Left + 2, t5.Top + 2, t5.Right - 2, t5.Bottom - 2), Rgb(clBtnFace));
    EXPECT_GT(bold, 0);
    EXPECT_GT(plain, 0);
}

TEST_F(GridPaintTest, FocusFrameThickWithHandleOrDotted) {
    grid->SetAlwaysDrawFocus(true);
    Show();
    grid->SetSelectedRange(TRect(2, 2, 3, 3));
    const TRect R = grid->CellRangeRect(TRect(2, 2, 3, 3), true);
    qvtest::Pixels p = Capture();
    EXPECT_EQ(Rgb(clBlack), p.At(R.Left, R.Top + 20)) << "left edge";
    EXPECT_EQ(Rgb(clBlack), p.At(R.Left + 30, R.Top)) << "top edge";
    EXPECT_EQ(Rgb(clBlack), p.At(R.Right - 2, R.Top + 20)) << "right edge";
    EXPECT_EQ(Rgb(clBlack), p.At(R.Right - 1, R.Bottom - 1)) << "fill handle";
    EXPECT_EQ(Rgb(clWhite), p.At(R.Left + 2, R.Top + 20)) << "inner white line";
    EXPECT_EQ(Rgb(clWhite), p.At(R.Left + 30, R.Top + 2));

    // Neither copy, move nor fill: the dotted focus rectangle, not a black frame.
    grid->SetGridCanCopyMove(false);
    grid->SetGridCanFill(false);
    grid->SetHighLightColor(clYellow);
    p = Capture();
    int dots = 0;
    const COLORREF highlight = Rgb(clYellow);
    for (int y = R.Top + 4; y < R.Bottom - 4; ++y) dots += p.At(R.Left, y) != highlight;
    EXPECT_GT(dots, 3);
    EXPECT_LT(dots, R.Height() - 8) << "dotted";
    EXPECT_EQ(Rgb(clYellow), p.At(R.Right - 20, R.Bottom - 12));
}

TEST_F(GridPaintTest, WideLinesAndHiddenTitles) {
    grid->SetGridLineWidth(3);
    grid->SetShowColTitle(false);
    grid->SetShowRowTitle(false);
    Show();
    const qvtest::Pixels p = Capture();
    // Column 1 at 0..80, its 3-pixel line at 80..82, then column 2.
    EXPECT_EQ(TRect(0, 0, 80, 30), grid->CellRect(1, 1));
    EXPECT_EQ(TRect(83, 0, 163, 30), grid->CellRect(2, 1));
    for (int x = 80; x <= 82; ++x) EXPECT_EQ(Rgb(clSilver), p.At(x, 45)) << x;
    EXPECT_EQ(Rgb(clWhite), p.At(120, 50));
    EXPECT_EQ(Rgb(clWhite), p.At(5, 45)) << "no title column";
}
