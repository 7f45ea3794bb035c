// Memo text layout: wrapping (one character wider than the box, hyphenation in
// the Cyrillic code page only), justified lines, rotated start points, the text
// beyond the box with its formatting tags, lines ending at the measured place
// at zoom 1 and 2, a 100,000-character line, and a drawing re-entered while
// another holds the shared layout. The page font is stood in for by DejaVu
// Sans, installed on the test machine.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/vcl/forms.h"
#include "report/text/draw_text.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/test_support.h"

using qvtest::Rgb;

namespace {

const wchar_t kFont[] = L"DejaVu Sans";

struct Layout {
    explicit Layout(Integer Width, Integer Height = 400, Extended Scale = 1) {
        TFont font;
        font.SetName(kFont);
        font.SetSize(10);
        text.SetFont(&font);
        // As used in these tests, the first option is word wrap, the second formatting tags, the
        // third the rotation in degrees and the fifth breaking words by syllables.
        text.SetOptions(true, true, 0, false, false, false);
        text.SetGaps(0, 0, 0);
        const TRect rect(0, 0, Width, Height);
        // The first rectangle is the box at zoom 1, the second the same box multiplied by the
        // zoom, rounded to whole pixels.
        text.SetDimensions(rect, TRect(0, 0, Round(Width * Scale), Round(Height * Scale)), Scale, Scale);
    }
    std::vector<String> Lines() {
        std::vector<String> out;
        for (Integer i = 0; i < text.LineCount(); ++i) out.push_back(text.Line(i));
        return out;
    }
    static Integer Round(Extended X) { return static_cast<Integer>(std::lround(X)); }
    TrpDrawText text;
};

// The width a one-line text takes at 96 dpi, as the layout measures it.
Extended WidthOf(const String& Text) {
    // The box is far wider than the short texts measured here, so that they stay on one line.
    Layout l(10000);
    l.text.SetText(std::vector<String>{Text});
    return l.text.CalcWidth();
}

std::vector<String> Wrap(const String& Text, Extended Width, bool WordBreak = false, unsigned CodePage = 1251) {
    // Rounded up, since cutting the fraction off could leave the box too narrow for the very text
    // it was measured from.
    Layout l(static_cast<Integer>(std::ceil(Width)));
    l.text.SetOptions(true, true, 0, false, WordBreak, false);
    // The options and the code page are in place before SetText, because the lines are read
    // straight after it.
    l.text.HyphenCodePage = CodePage;
    l.text.SetText(std::vector<String>{Text});
    return l.Lines();
}

using Lines = std::vector<String>;

}  // namespace

TEST(MemoLayout, WrappingTable) {
    // The box has room up to the first b, so the break goes back to the blank, which then belongs
    // to neither line.
    EXPECT_EQ(Wrap(L"aaa bbb", WidthOf(L"aaa b")), (Lines{L"aaa", L"bbb"}));
    EXPECT_EQ(Wrap(L"aaa bbb", WidthOf(L"aaa bbb") + 1), (Lines{L"aaa bbb"}));
    EXPECT_EQ(Wrap(L"aaabbb", WidthOf(L"aaab")), (Lines{L"aaab", L"bb"}));  // no blank: cut where it ends
    // A character wider than the box still gets a line of its own.
    EXPECT_EQ(Wrap(L"WW", 2), (Lines{L"W", L"W"}));
    // With WordBreak a Russian word breaks by syllables in the Cyrillic code page only.
    const Extended room = WidthOf(L"ДА МОЛОК");
    // The room is one letter short of the whole text. The hyphen needs space as well, so the break
    // falls after a syllable that leaves room for it; with code page 936 or without WordBreak the
    // whole word moves down.
    EXPECT_EQ(Wrap(L"ДА МОЛОКО", room, true), (Lines{L"ДА МОЛО-", L"КО"}));
    EXPECT_EQ(Wrap(L"ДА МОЛОКО", room, true, 936), (Lines{L"ДА", L"МОЛОКО"}));
    EXPECT_EQ(Wrap(L"ДА МОЛОКО", room, false), (Lines{L"ДА", L"МОЛОКО"}));
    // Without WordWrap a line stays whole.
    Layout l(10);
    l.text.SetOptions(false, true, 0, false, false, false);
    l.text.SetText(std::vector<String>{L"aaa bbb", L""});
    // An empty source line comes out as a single blank, and SourceText returns it in that form
    // too.
    EXPECT_EQ(l.Lines(), (Lines{L"aaa bbb", L" "}));
    EXPECT_EQ(l.text.LineFlags(0), TrpDrawText::FirstLine | TrpDrawText::LastLine);
    EXPECT_EQ(l.text.SourceText(), L"aaa bbb\r\n \r\n");
}

TEST(MemoLayout, ParagraphsMarkTheirFirstAndLastLines) {
    // Wide enough for "aaa b", so the first paragraph breaks at both blanks into three lines,
    // which gives a first, a middle and a last line to check.
    Layout l(static_cast<Integer>(WidthOf(L"aaa b")));
    l.text.SetText(std::vector<String>{L"aaa bbb ccc", L"d"});
    ASSERT_EQ(l.Lines(), (Lines{L"aaa", L"bbb", L"ccc", L"d"}));
    EXPECT_EQ(l.text.LineFlags(0), TrpDrawText::FirstLine);
    EXPECT_EQ(l.text.LineFlags(1), 0);
    EXPECT_EQ(l.text.LineFlags(2), TrpDrawText::LastLine);
    EXPECT_EQ(l.text.LineFlags(3), TrpDrawText::FirstLine | TrpDrawText::LastLine);
}

TEST(MemoLayout, TheLastLineOfAJustifiedParagraphIsDrawnLeftAligned) {
    // The 20 spare pixels make stretching visible: justified ink would end near the right edge of
    // the box, past the width - 10 tested below. Comparing the two pictures alone would not notice
    // if both were stretched.
    const Integer width = static_cast<Integer>(WidthOf(L"a b c")) + 20;
    qvtest::BitmapFixture left(200, 40, clWhite), block(200, 40, clWhite);
    for (auto [align, target] : {std::pair{haLeft, &left}, std::pair{haBlock, &block}}) {
        Layout l(width, 40);
        l.text.SetText(std::vector<String>{L"a b c"});
        l.text.DrawTo(target->bitmap.Canvas(), align, vaTop);
    }
    EXPECT_EQ(qvtest::InkBounds(left.bitmap, Rgb(clWhite)), qvtest::InkBounds(block.bitmap, Rgb(clWhite)));
    EXPECT_LT(qvtest::InkBounds(block.bitmap, Rgb(clWhite)).Right, width - 10);
}

TEST(MemoLayout, JustifiedBlanksTakeThreeAndTwoOfFiveExtraPixels) {
    TBitmap probe;
    qvtest::Fill(probe, 10, 10, clWhite);
    probe.Canvas()->Font()->SetName(kFont);
    // 10 points at 96 dpi are 13.3 pixels, rounded to 13. The minus sign asks Windows for the
    // height of the characters instead of that of the whole cell.
    probe.Canvas()->Font()->SetHeight(-Layout::Round(10 * 96 / 72.0));
    const String line = L"a b c";
    int extents[5];
    int fit = 0;
    SIZE size{};
    GetTextExtentExPointW(probe.Canvas()->Handle(), line.c_str(), 5, 0, &fit, extents, &size);
    std::vector<Integer> expected{extents[0]};
    // The extents count from the start of the line, so the differences give the width of each
    // single character, the form in which Advances returns them.
    for (int k = 1; k < 5; ++k) expected.push_back(extents[k] - extents[k - 1]);
    // Entries 1 and 3 are the two blanks. The five spare pixels do not divide evenly, and the
    // first blank gets the larger share.
    expected[1] += 3;
    expected[3] += 2;

    const Integer width = extents[4] + 5;
    Layout l(width);
    // The long run of x goes to the following lines, so "a b c" is not the last line of its
    // paragraph and is really justified.
    l.text.SetText(std::vector<String>{line + L" " + String(60, L'x')});
    ASSERT_EQ(l.text.Line(0), line);
    // A box one line high: the rest stays beyond it.
    const auto high = static_cast<Integer>(l.text.LineHeight());
    l.text.SetDimensions(TRect(0, 0, width, high), TRect(0, 0, width, high), 1, 1);
    // Called for its effect here: it takes the lines that do not fit out of the layout, so that
    // the advances read after drawing are those of the justified line.
    l.text.TextBeyondBounds();
    ASSERT_EQ(l.text.LineCount(), 1);
    qvtest::BitmapFixture target(200, 50, clWhite);
    l.text.DrawTo(target.bitmap.Canvas(), haBlock, vaTop);
    EXPECT_EQ(l.text.Advances(), expected);
}

TEST(MemoLayout, RotatedTextStartsAtTheCornerOfItsAngle) {
    struct Case {
        Integer rotation;
        bool left, top;  // where the ink lies in the box
    } cases[] = {{0, true, true}, {45, true, false}, {90, true, false}, {180, false, false}, {270, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        Layout l(200, 200);
        l.text.SetOptions(false, true, c.rotation, false, false, false);
        l.text.SetText(std::vector<String>{L"WWWW"});
        qvtest::BitmapFixture target(200, 200, clWhite);
        l.text.DrawTo(target.bitmap.Canvas(), haLeft, vaTop);
        const TRect ink = qvtest::InkBounds(target.bitmap, Rgb(clWhite));
        ASSERT_GT(ink.Right, ink.Left);
        // Both edges of the ink are held against the middle of the 200-pixel box, so the text has
        // to lie wholly in the expected half.
        EXPECT_EQ(ink.Left < 100, c.left) << ink.Left;
        EXPECT_EQ(ink.Right <= 100, c.left) << ink.Right;
        EXPECT_EQ(ink.Top < 100, c.top) << ink.Top;
        EXPECT_EQ(ink.Bottom <= 100, c.top) << ink.Bottom;
    }
}

TEST(MemoLayout, TheTextBeyondTheBoxKeepsItsFirstCharactersFormatting) {
    Layout l(300);
    l.text.SetText(std::vector<String>{L"one", L"two", L"<b><font color=\"#0080FF\">three</font>", L"four"});
    const Extended line = l.text.LineHeight();
    // The box holds two lines, which puts "three" and "four" beyond it.
    l.text.SetDimensions(TRect(0, 0, 300, static_cast<Integer>(line * 2)), TRect(0, 0, 300, 100), 1, 1);
    // The tags open at the first character left over are written again in front of it, so that the
    // rest can be laid out alone. They come as font and then bold, the reverse of the source.
    EXPECT_EQ(l.text.TextBeyondBounds(), L"<font color=\"#0080FF\"><b>three</font>\r\nfour\r\n");
    EXPECT_EQ(l.Lines(), (Lines{L"one", L"two"}));
    EXPECT_EQ(l.text.SourceText(), L"one\r\ntwo\r\n<b><font color=\"#0080FF\">");  // cut at the "t"

    Layout plain(300);
    // With tags switched off, "<b>" is ordinary text, so it comes back as it stands and nothing is
    // put in front of it.
    plain.text.SetOptions(true, false, 0, false, false, false);
    plain.text.SetText(std::vector<String>{L"one", L"<b>two"});
    plain.text.SetDimensions(TRect(0, 0, 300, static_cast<Integer>(line)), TRect(0, 0, 300, 100), 1, 1);
    EXPECT_EQ(plain.text.TextBeyondBounds(), L"<b>two\r\n");
    EXPECT_GT(plain.text.FreeHeight(), 0);
}

TEST(MemoLayout, LinesEndAtTheMeasuredPlaceAtEveryZoom) {
    const String text = L"The quick brown fox jumps over the lazy dog again and again";
    // The line's end at 600 dpi, drawn by the platform alone.
    qvtest::BitmapFixture big(4000, 200, clWhite);
    big.bitmap.Canvas()->Font()->SetName(kFont);
    big.bitmap.Canvas()->Font()->SetHeight(-Layout::Round(10 * 600 / 72.0));
    big.bitmap.Canvas()->Brush()->SetStyle(bsClear);
    big.bitmap.Canvas()->TextOut(0, 0, text);
    // 600 / 96 = 6.25, so the division brings the end of the line back to pixels at zoom 1.
    // Multiplied by the zoom, it is where the layout must end within one pixel.
    const Extended measured = qvtest::InkBounds(big.bitmap, Rgb(clWhite)).Right / 6.25L;
    for (Extended zoom : {1.0L, 2.0L, 1.5L}) {
        SCOPED_TRACE(static_cast<double>(zoom));
        Layout l(1000, 100, zoom);
        l.text.SetText(std::vector<String>{text});
        qvtest::BitmapFixture target(Layout::Round(1000 * zoom), Layout::Round(100 * zoom), clWhite);
        l.text.DrawTo(target.bitmap.Canvas(), haLeft, vaTop);
        const TRect ink = qvtest::InkBounds(target.bitmap, Rgb(clWhite));
        EXPECT_NEAR(ink.Right, measured * zoom, 1.0);
    }
}

TEST(MemoLayout, ALineOf100000CharactersIsWrappedAndDrawn) {
    String text;
    for (int k = 0; k < 20000; ++k) text += L"abcd ";
    ASSERT_EQ(text.size(), 100000u);
    Layout l(300);
    l.text.SetText(std::vector<String>{text});
    EXPECT_GT(l.text.LineCount(), 100);
    Layout one(300);
    // Without wrapping the whole text becomes one line, far wider than the box.
    one.text.SetOptions(false, true, 0, false, false, false);
    one.text.SetText(std::vector<String>{text});
    ASSERT_EQ(one.text.LineCount(), 1);
    qvtest::BitmapFixture target(300, 50, clWhite);
    one.text.DrawTo(target.bitmap.Canvas(), haLeft, vaTop);
    // There is an advance for every character, including those that lie beyond the 300 pixels of
    // the box.
    EXPECT_EQ(one.text.Advances().size(), 100000u);
    EXPECT_LT(target.Count(clWhite), 300 * 50);
}

namespace {

// Draws a memo with the shared layout object whenever its form paints.
class TReenteringPainter : public TObject {
public:
    // Asks for the shared layout while the test may be holding it, records which one it was given,
    // and draws into a bitmap of its own to show that this layout works.
    void Paint(TObject*) {
        TrpDrawTextUse use(SharedDrawText());
        usedShared = use.IsShared();
        TFont font;
        font.SetName(kFont);
        use->SetFont(&font);
        use->SetOptions(true, true, 0, false, false, false);
        use->SetDimensions(TRect(0, 0, 100, 50), TRect(0, 0, 100, 50), 1, 1);
        use->SetText(std::vector<String>{L"paint"});
        qvtest::BitmapFixture target(100, 50, clWhite);
        use->DrawTo(target.bitmap.Canvas(), haLeft, vaTop);
        inked = target.Count(clWhite) < 100 * 50;
        // Counted last, so that the test, which waits for this number, finds the other results
        // already filled in.
        ++paints;
    }
    int paints = 0;
    // Starts with the value the test rejects, so a paint that did not take place cannot pass for a
    // good one.
    bool usedShared = true;
    bool inked = false;
};

}  // namespace

TEST(MemoLayout, APaintArrivingWhileTheSharedLayoutIsBusyUsesAnotherOne) {
    // Declared before the form and so destroyed after it, since the form's OnPaint points to this
    // object.
    TReenteringPainter painter;
    TForm form(nullptr);
    form.SetBounds(0, 0, 160, 120);
    form.OnPaint = TNotifyEvent(&painter, &TReenteringPainter::Paint);
    {
        // Holds the shared layout to the end of the block, so it is busy while the form paints.
        TrpDrawTextUse outer(SharedDrawText());
        ASSERT_TRUE(outer.IsShared());
        form.Show();
        // The outer drawing processes messages: the paint must not wait for it.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return painter.paints > 0; }));
        EXPECT_FALSE(painter.usedShared);
        EXPECT_TRUE(painter.inked);
        // A second request from the same code is turned away from the shared layout as well,
        // without any paint being involved.
        TrpDrawTextUse second(SharedDrawText());
        EXPECT_FALSE(second.IsShared());
    }
    // Once free, the shared one serves again.
    TrpDrawTextUse later(SharedDrawText());
    EXPECT_TRUE(later.IsShared());
}
