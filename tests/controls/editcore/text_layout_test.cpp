// Text layout for editors: rows of long texts, line ends, breaks inside words,
// placement, and drawing checked on bitmap pixels (alignment, ellipsis,
// highlighted ranges).
#include "controls/editcore/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/vcl/bitmap.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// Checks text splitting, placement and painting by running the layout code on a small off-screen
// bitmap. Row tests go through the fixture's RowTexts, placement is tested on hand-filled
// parameters, and drawing tests paint with DrawTextLayout and then search the pixels by colour.
// Background, text, highlight fill and highlighted text have distinct colours, so one search can
// tell them apart. Expected widths are measured on the same device context that draws, which keeps
// them free of fixed font metrics.
constexpr TColor kLayoutBack = 0x00FF00;  // green
constexpr TColor kLayoutInk = 0x000000;
constexpr TColor kLayoutSelBack = 0xFF0000;  // blue
constexpr TColor kLayoutSelText = 0x0000FF;  // red

// gtest runs SetUp before each test, and tests that draw more than once call it again to get a
// blank bitmap with the same font.
struct LayoutFixture : ::testing::Test, qvtest::BitmapFixture {
    void SetUp() override {
        Reset(200, 120, kLayoutBack);
        Canvas()->Font()->SetName(L"Tahoma");
        Canvas()->Font()->SetHeight(-12);
        Canvas()->Font()->SetColor(kLayoutInk);
        // DrawTextLayout receives a bare HDC, so the text colour is set on the context itself as
        // well as on the canvas font.
        SetTextColor(DC(), 0);
    }
    TCanvas* Canvas() { return bitmap.Canvas(); }
    HDC DC() { return Canvas()->Handle(); }
    // Measures with the font currently selected in the context. Trailing spaces count towards the
    // result.
    Integer Width(const String& text) {
        SIZE size{};
        GetTextExtentPoint32W(DC(), text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // Prepares the parameters from the flags first, because MakeTextRows takes them as input. Rows
    // are copied by pointer and length, since a row is a slice of the text and not a terminated
    // string.
    std::vector<String> RowTexts(const String& text, const TRect& r, Integer flags, Integer maxLines = 0) {
        TqxTextLayoutParams params;
        PrepareTextLayoutParams(DC(), flags, params);
        TqxTextRows rows;
        Integer count = 0;
        MakeTextRows(DC(), text.c_str(), r, params, rows, count, maxLines);
        std::vector<String> result;
        for (Integer i = 0; i < count; ++i) result.emplace_back(rows[i].Text, rows[i].Length);
        return result;
    }
};

// A CR LF pair is one line end, so two pairs leave one empty row between a and b. The reversed
// pair LF CR counts as two line ends and also yields an empty row.
TEST_F(LayoutFixture, LineEndsMakeRowsAndEmptyRows) {
    const TRect r(0, 0, 200, 120);
    EXPECT_EQ(RowTexts(L"a\r\n\r\nb", r, 0), (std::vector<String>{L"a", L"", L"b"}));
    EXPECT_EQ(RowTexts(L"a\n\rb", r, 0), (std::vector<String>{L"a", L"", L"b"}));
    // Single line keeps the line ends in its one row.
    EXPECT_EQ(RowTexts(L"a\r\nb", r, qxtoSingleLine).size(), 1u);
}

TEST_F(LayoutFixture, LongTextBreaksAtSpacesKeepingTheBreakOnTheRow) {
    const String text = L"alpha beta gamma delta epsilon zeta";
    // Includes the space after beta, so the first row has room for exactly two words.
    const Integer width = Width(L"alpha beta ");
    const auto rows = RowTexts(text, TRect(0, 0, width, 120), qxtoWordBreak);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], L"alpha beta ");
    String joined;
    for (const String& row : rows) {
        // The space at a break may hang past the right side, so it is trimmed before measuring.
        // For a row of spaces alone, npos + 1 wraps to 0 and the trimmed text is empty.
        EXPECT_LE(Width(row.substr(0, row.find_last_not_of(L' ') + 1)), width) << ToUtf8(row);
        joined += row;
    }
    // Joining the rows must give back the text, which shows that no character is lost or repeated
    // at a break.
    EXPECT_EQ(joined, text);
    // Leading spaces of the text stay in the first row; a run of spaces after a break is skipped.
    const auto spaced = RowTexts(L"  ab   cd", TRect(0, 0, Width(L"  ab "), 120), qxtoWordBreak);
    ASSERT_EQ(spaced.size(), 2u);
    // Checks the first four characters and leaves open how many of the following spaces stay on
    // the row.
    EXPECT_EQ(spaced[0].substr(0, 4), L"  ab");
    EXPECT_EQ(spaced[1], L"cd");
}

TEST_F(LayoutFixture, LongWordsStayWholeUnlessBreakingInsideWords) {
    const String word = L"abcdefghijklmnop";
    const Integer width = Width(L"abcde");
    if (GetSystemMetrics(SM_DBCSENABLED)) GTEST_SKIP() << "a Far East locale always breaks inside words";
    EXPECT_EQ(RowTexts(word + L" x", TRect(0, 0, width, 120), qxtoWordBreak), (std::vector<String>{word + L" ", L"x"}));
    const auto broken = RowTexts(word, TRect(0, 0, width, 120), qxtoWordBreak | qxtoCharBreak);
    // Sixteen letters at a width of five need more than two rows. The exact count depends on the
    // font, as letters differ in width.
    ASSERT_GT(broken.size(), 2u);
    EXPECT_EQ(broken[0], L"abcde");
    // A character wider than the rectangle still makes a row of one character.
    EXPECT_EQ(RowTexts(L"WW", TRect(0, 0, 2, 120), qxtoWordBreak | qxtoCharBreak), (std::vector<String>{L"W", L"W"}));
}

TEST_F(LayoutFixture, DistributedRowsWidenTheFirstGaps) {
    TqxTextLayoutParams params;
    params.FontHeight = 10;
    params.RowHeight = 10;
    params.VertAlignment = 3;
    TqxTextRows rows(3);
    // Three rows of 10 in a height of 41 leave 11 spare pixels for two gaps: 5 each, with the odd
    // pixel going to the first. The rows start at 0, 0 + 10 + 6 = 16 and 16 + 10 + 5 = 31, and the
    // last ends at 41.
    PlaceTextRows(DC(), TRect(0, 0, 100, 41), params, rows, 3);
    EXPECT_EQ(rows[0].Y, 0);
    EXPECT_EQ(rows[1].Y, 16);
    EXPECT_EQ(rows[2].Y, 31);
    // Too tall for the height: from the top, unchanged.
    TqxTextLayoutParams tall = params;
    tall.RowHeight = 10;
    // Three rows need 30 but the height is 21, so there is nothing to share out and the second row
    // follows directly at 10.
    PlaceTextRows(DC(), TRect(0, 0, 100, 21), tall, rows, 3);
    EXPECT_EQ(rows[1].Y, 10);
}

TEST_F(LayoutFixture, AlignmentPlacesTheInkOnThePixels) {
    const String text = L"Wide text";
    const Integer w = Width(text);
    const struct {
        Integer flags;
        // The rectangle spans 10 to 190. A text 50 wide would start at 10, at 140 or at 10 + 130 /
        // 2 = 75.
        Integer expectedLeft;
    } cases[] = {
        {qxtoAlignLeft, 10},
        {qxtoAlignRight, 190 - w},
        {qxtoAlignHCenter, 10 + (180 - w) / 2},
    };
    for (const auto& c : cases) {
        // Without a fresh bitmap, ink from the previous case would widen the bounds found for this
        // one.
        SetUp();
        TRect r(10, 10, 190, 110);
        DrawTextLayout(DC(), text.c_str(), r, c.flags | qxtoSingleLine | qxtoAlignVCenter, 0, 0, kLayoutSelBack,
                       kLayoutSelText);
        const TRect ink = qvtest::InkBounds(bitmap, kLayoutBack);
        // A glyph's ink need not start exactly at the edge of its cell, hence the tolerance.
        EXPECT_NEAR(ink.Left, c.expectedLeft, 2) << c.flags;
        EXPECT_LE(ink.Right, c.expectedLeft + w + 1) << c.flags;
        // Vertically centred in 10..110.
        EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 60, 4) << c.flags;
    }
}

TEST_F(LayoutFixture, EndEllipsisCutsTheLastRowInsideTheRectangle) {
    const String text = L"A rather long line of text that does not fit";
    TRect r(10, 10, 110, 40);
    DrawTextLayout(DC(), text.c_str(), r, qxtoSingleLine | qxtoEndEllipsis, 0, 0, kLayoutSelBack, kLayoutSelText);
    const TRect ink = qvtest::InkBounds(bitmap, kLayoutBack);
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 110);
    // The dots end the row: the last inked columns are the ellipsis, right of the cut text.
    TqxTextLayoutParams params;
    PrepareTextLayoutParams(DC(), qxtoEndEllipsis, params);
    // The cut removes whole characters, so the gap left at the right should be narrower than one
    // wide letter, here W.
    EXPECT_GT(ink.Right, 110 - params.EllipsisWidth - Width(L"W"));
    // Without the ellipsis the text is clipped at the right side.
    SetUp();
    TRect plain(10, 10, 110, 40);
    DrawTextLayout(DC(), text.c_str(), plain, qxtoSingleLine, 0, 0, kLayoutSelBack, kLayoutSelText);
    EXPECT_LE(qvtest::InkBounds(bitmap, kLayoutBack).Right, 110);
    // The clip edge can fall between two letters, so ink may stop a few pixels short of 110.
    EXPECT_GE(qvtest::InkBounds(bitmap, kLayoutBack).Right, 105);
}

TEST_F(LayoutFixture, MaxLineCountWithWholeRowsCutsWithAnEllipsis) {
    const String text = L"one two three four five six seven eight nine ten";
    const Integer width = Width(L"one two three");
    TRect r(0, 0, width, 118);
    const Integer rows =
        DrawTextLayout(DC(), text.c_str(), r,
                       qxtoWordBreak | qxtoEndEllipsis | qxtoWholeRowsOnly | qxtoAlignVCenter | qxtoCalcRowCount, 0, 0,
                       kLayoutSelBack, kLayoutSelText, 2);
    // With qxtoCalcRowCount the result is the number of rows instead of the height. The limit of 2
    // applies although the text needs more rows.
    EXPECT_EQ(rows, 2);
    // Two rows drawn, centred in the height.
    TqxTextLayoutParams params;
    PrepareTextLayoutParams(DC(), 0, params);
    const TRect ink = qvtest::InkBounds(bitmap, kLayoutBack);
    // With a row height of 14, the block of 28 would start at (118 - 28) / 2 = 45 and end at 73.
    // One pixel of slack is allowed on both sides.
    EXPECT_GE(ink.Top, (118 - 2 * params.RowHeight) / 2 - 1);
    EXPECT_LE(ink.Bottom, (118 + 2 * params.RowHeight) / 2 + 1);
}

TEST_F(LayoutFixture, CalculateOnlyMeasuresWithoutDrawing) {
    const String text = L"first row\r\nsecond";
    TRect r(5, 5, 195, 115);
    const Integer height = DrawTextLayout(DC(), text.c_str(), r, qxtoCalcRect, 0, 0, kLayoutSelBack, kLayoutSelText);
    TqxTextLayoutParams params;
    PrepareTextLayoutParams(DC(), 0, params);
    // The last row adds its font height, not a full row height: 16 and 14 would give 30 for two
    // rows.
    EXPECT_EQ(height, params.RowHeight + params.FontHeight);
    EXPECT_EQ(r.Left, 5);
    // qxtoCalcRect writes the measured size back into the rectangle. Its right side moves to the
    // end of the widest row, while left and top act as the origin.
    EXPECT_EQ(r.Right, 5 + Width(L"first row"));
    EXPECT_EQ(r.Bottom, 5 + height);
    EXPECT_TRUE(qvtest::InkBounds(bitmap, kLayoutBack).IsEmpty());
    TRect counted(5, 5, 195, 115);
    EXPECT_EQ(DrawTextLayout(DC(), text.c_str(), counted, qxtoCalcRect | qxtoCalcRowCount, 0, 0, 0, 0), 2);
    TRect none(5, 5, 195, 115);
    EXPECT_EQ(DrawTextLayout(DC(), L"", none, 0, 0, 0, 0, 0), 0);
    TRect empty(5, 5, 5, 115);
    EXPECT_EQ(DrawTextLayout(DC(), L"x", empty, 0, 0, 0, 0, 0), 0);
}

TEST_F(LayoutFixture, HighlightedRangeFillsItsCharactersOnly) {
    const String text = L"abcdef";
    TRect r(10, 10, 190, 40);
    DrawTextLayout(DC(), text.c_str(), r, qxtoSingleLine, 2, 2, kLayoutSelBack, kLayoutSelText);
    const TRect selection = BoundsOf(kLayoutSelBack);
    // The fill covers whole character cells, so its edges can be compared exactly, unlike the
    // edges of ink. Start 2 and length 2 select c and d.
    EXPECT_EQ(selection.Left, 10 + Width(L"ab"));
    EXPECT_EQ(selection.Right, 10 + Width(L"abcd"));
    EXPECT_FALSE(BoundsOf(kLayoutSelText).IsEmpty());
    // Ranges at or after the end highlight nothing; one running past the end stops there.
    SetUp();
    TRect r2(10, 10, 190, 40);
    DrawTextLayout(DC(), text.c_str(), r2, qxtoSingleLine, 6, 3, kLayoutSelBack, kLayoutSelText);
    EXPECT_TRUE(BoundsOf(kLayoutSelBack).IsEmpty());
    SetUp();
    TRect r3(10, 10, 190, 40);
    // Start 4 with length 50 would reach 54, but the text has 6 characters, so the fill covers e
    // and f.
    DrawTextLayout(DC(), text.c_str(), r3, qxtoSingleLine, 4, 50, kLayoutSelBack, kLayoutSelText);
    EXPECT_EQ(BoundsOf(kLayoutSelBack).Right, 10 + Width(text));
}

TEST_F(LayoutFixture, DrawingLeavesTheContextAsFound) {
    const int mode = SetBkMode(DC(), OPAQUE);
    const HRGN clip = CreateRectRgn(0, 0, 150, 100);
    SelectClipRgn(DC(), clip);
    // SelectClipRgn works on a copy of the region, so the handle can be deleted at once.
    DeleteObject(clip);
    TRect r(10, 10, 60, 30);
    // The rectangle lies well inside the clip region, so a narrower clip left behind by the
    // drawing would show up in the clip box below.
    DrawTextLayout(DC(), L"a long highlighted text", r, qxtoSingleLine | qxtoEndEllipsis, 1, 5, kLayoutSelBack,
                   kLayoutSelText);
    EXPECT_EQ(GetBkMode(DC()), OPAQUE);
    RECT box{};
    EXPECT_EQ(GetClipBox(DC(), &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 150);
    EXPECT_EQ(box.bottom, 100);
    SetBkMode(DC(), mode);
}

}  // namespace
