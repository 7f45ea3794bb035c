// The Office 2003 colours (scheme detection, the fixed and mixed sets, mixing,
// scaling, gradients) and the Office 2003 painter drawn into bitmaps.
#include "controls/foundation/office11_painter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/painter_resources.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A pixel that still has this value after a draw was not painted, which is how the tests find
// where a shape ends. Being a plain colour value and not a system colour index, it also stays the
// same when a test changes the system colours.
constexpr TColor kOffice11Back = 0xFF00FF;  // magenta: no system colour

using qvtest::Rgb;

// ClassOps is asked of the class reference made for TqxOffice11LookAndFeelPainter itself, so the
// downcast fits the object. The derived type is needed for the calls that name Office 2003 members
// directly.
const TqxOffice11LookAndFeelPainter* Office11() {
    return static_cast<const TqxOffice11LookAndFeelPainter*>(
        TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>().ClassOps());
}

// Joins the Google Test life cycle to the bitmap helper: SetUp gives each test a 40 x 30 magenta
// bitmap, and a test calls Reset again whenever it needs another size, another background or clean
// pixels.
struct Office11Fixture : ::testing::Test, qvtest::BitmapFixture {
    void SetUp() override { Reset(40, 30, kOffice11Back); }
    // Hides the base Reset on purpose, because the canvas wraps bitmap.Canvas() and has to be made
    // anew after the bitmap is prepared. Calling BitmapFixture::Reset alone would leave the old
    // wrapper, with its old pen, brush and clip state, in use.
    void Reset(Integer width, Integer height, TColor back) {
        BitmapFixture::Reset(width, height, back);
        canvas = std::make_unique<TqxCanvas>(bitmap.Canvas());
    }
    std::unique_ptr<TqxCanvas> canvas;
};

TEST(Office11Scheme, FollowsTheLunaFileAndItsColourVariant) {
    // The rows fix three rules. Only the last path component counts, so a folder called
    // Luna.msstyles does not match while a bare file name does. Letter case in the file name is
    // ignored. A Luna file with an unknown variant, such as Royale, falls back to the system
    // scheme, as do empty names.
    const struct {
        const wchar_t* file;
        const wchar_t* color;
        Byte scheme;
    } cases[] = {
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor", qxOffice11SchemeBlue},
        {L"c:\\windows\\resources\\themes\\luna\\luna.msstyles", L"homestead", qxOffice11SchemeOlive},
        {L"Luna.msstyles", L"Metallic", qxOffice11SchemeSilver},
        {L"C:\\Themes\\Luna.msstyles", L"Royale", qxOffice11SchemeSystem},
        {L"C:\\windows\\resources\\themes\\light\\light.msstyles", L"NormalColor", qxOffice11SchemeSystem},
        {L"C:\\Luna.msstyles\\other.msstyles", L"NormalColor", qxOffice11SchemeSystem},
        {L"", L"", qxOffice11SchemeSystem},
    };
    // The wide path is narrowed one character at a time for the failure message, which is enough
    // because the paths in the table are plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(Office11SchemeOfTheme(c.file, c.color), c.scheme) << std::string(c.file, c.file + wcslen(c.file));
}

TEST(Office11Scheme, TheCurrentSetIsTheDetectedSchemes) {
    // The set in use is cached, so it is rebuilt first; otherwise the comparison with a fresh
    // detection could meet a set left by an earlier test.
    RefreshOffice11Colors();
    EXPECT_EQ(GetOffice11Scheme(), DetectOffice11Scheme());
    // Wine's own visual style is not Luna: the colours are mixed from the system's.
    EXPECT_EQ(GetOffice11Scheme(), qxOffice11SchemeSystem);
    EXPECT_FALSE(Office11SchemeColorsInUse());
    // Compares the whole colour array in use with one built on demand for the same scheme, so the
    // cached and the computed route have to agree in each entry.
    EXPECT_EQ(Office11Colors(), Office11ColorSetOf(qxOffice11SchemeSystem).Colors);
    EXPECT_EQ(Rgb(Office11FaceColor()), Rgb(clBtnFace));
    EXPECT_GT(Office11ColorsUsageCount(), 0);  // the look-and-feel holds the set
    EXPECT_NE(Office11ExpandButtonBitmap(true), nullptr);
    EXPECT_NE(Office11ExpandButtonBitmap(false), nullptr);
}

TEST(Office11Scheme, LunaRowsHoldTheFixedColours) {
    // Picked entries of the fixed sets, with their index in Colors. The values are TColor, blue in
    // the high byte and red in the low one: 0xCCF4FF is red FF, green F4, blue CC, a pale yellow.
    // Entries 22 to 25, 30, 31 and 33 are the same in the three schemes.
    const struct {
        int entry;
        TColor blue, olive, silver;
    } entries[] = {
        {0, 0xFEECDD, 0xDEF7F4, 0xFAF4F3},  {1, 0xE2A981, 0x91C6B7, 0xB59799},  {2, 0xF5BE9E, 0xA7D9D9, 0xE5D7D7},
        {3, 0xF9DAC3, 0xE4F0F2, 0xF7F3F3},  {14, 0xCB8C6A, 0x588060, 0x8F6D6E}, {15, 0xFFF9F1, 0xDEF7F4, 0xFFFFFF},
        {16, 0xC9662A, 0x5E8674, 0x99797A}, {18, 0x962D00, 0x5E8D75, 0x947C7C}, {21, 0x800000, 0x385D3F, 0x6F4B4B},
        {22, 0xCCF4FF, 0xCCF4FF, 0xCCF4FF}, {23, 0x91D0FF, 0x91D0FF, 0x91D0FF}, {24, 0x8ED3FF, 0x8ED3FF, 0x8ED3FF},
        {25, 0x4E91FE, 0x4E91FE, 0x4E91FE}, {30, 0x000000, 0x000000, 0x000000}, {31, 0x8D8D8D, 0x8D8D8D, 0x8D8D8D},
        {32, 0xFBDABE, 0x91BAAF, 0xEBE5E5}, {33, 0x94E6FB, 0x94E6FB, 0x94E6FB}, {34, 0xFADAC4, 0xE4F1F2, 0xF7F3F3},
        {35, 0x962D00, 0x588060, 0x947C7C},
    };
    // One pair per scheme, in the order blue, olive, silver. The expected middle shadow is worked
    // out with MixColors and not written as a number, so this test fixes the two ends and the 50
    // percent, while the rounding is pinned by the mixing test below.
    const TColor midShadowEnds[3][2] = {{0x913500, 0xE0A47B}, {0x6B7760, 0x8FC4B5}, {0x927476, 0xB09193}};
    // Relies on the scheme constants being 1 for blue, 2 for olive and 3 for silver: the number
    // picks the column of the table and, less one, the row of midShadowEnds. Renumbering them
    // would compare the wrong columns.
    for (Byte scheme = 1; scheme <= 3; ++scheme) {
        const TqxOffice11ColorSet set = Office11ColorSetOf(scheme);
        for (const auto& e : entries) {
            const TColor expected = scheme == 1 ? e.blue : scheme == 2 ? e.olive : e.silver;
            EXPECT_EQ(set.Colors[e.entry], expected) << "scheme " << int(scheme) << " entry " << e.entry;
        }
        EXPECT_EQ(set.HighlightEdgeColor, clWhite);
        EXPECT_EQ(set.MidShadowColor, MixColors(midShadowEnds[scheme - 1][0], midShadowEnds[scheme - 1][1], 50));
    }
}

TEST(Office11Scheme, TheSystemSchemeIsMixedFromTheSystemColoursAndFollowsThem) {
    // Works out the expected values from the system colours at the moment of the call, so the same
    // checks can run before and after the button face is changed. It asks for a new set each time
    // and does not depend on the cached one.
    auto expectMixed = [](const char* what) {
        const TqxOffice11ColorSet set = Office11ColorSetOf(qxOffice11SchemeSystem);
        const TqxOffice11Colors& c = set.Colors;
        // The comparison is with the resolved value, so the entry has to hold a plain RGB colour
        // and not the index clBtnFace.
        EXPECT_EQ(c[2], TColor(Rgb(clBtnFace))) << what;
        // The percentage is the share of the first colour: at 20 the result is one fifth button
        // face and four fifths window, whereas entry 1 at 96 is nearly the face itself.
        EXPECT_EQ(c[3], MixColors(clBtnFace, clWindow, 20)) << what;
        EXPECT_EQ(c[0], MixColors(clBtnFace, clWindow, 22)) << what;
        EXPECT_EQ(c[1], MixColors(clBtnFace, clWindow, 96)) << what;
        EXPECT_EQ(c[14], MixColors(clBtnShadow, clWindow, 70)) << what;
        EXPECT_EQ(c[15], clWhite) << what;
        EXPECT_EQ(c[21], TColor(Rgb(clHighlight))) << what;
        EXPECT_EQ(c[22], UltraFlatHotColor()) << what;
        EXPECT_EQ(c[23], UltraFlatHotColor()) << what;
        EXPECT_EQ(c[24], UltraFlatPressedColor()) << what;
        EXPECT_EQ(c[31], TColor(Rgb(clGrayText))) << what;
        EXPECT_EQ(c[33], MixSystemColors(41, 11, 48)) << what;
        EXPECT_EQ(c[34], c[2]) << what;
        EXPECT_EQ(set.HighlightEdgeColor, TColor(Rgb(clBtnHighlight))) << what;
        EXPECT_EQ(set.MidShadowColor, MixColors(clBtnShadow, clBtnFace, 50)) << what;
    };
    expectMixed("system colours");

    // A white button face: every light-mixed colour is the highlight colour.
    const int element = COLOR_BTNFACE;
    // The old face has to be read before SetSysColors runs, since the guard below puts back this
    // saved value.
    const COLORREF face = Rgb(clBtnFace), white = 0xFFFFFF;
    ASSERT_TRUE(SetSysColors(1, &element, &white));
    // SetSysColors changes the colours of the whole desktop session, so they are put back on
    // leaving the test, also when an expectation has failed. The message afterwards makes the
    // cached set follow, or later tests would still see colours mixed from a white face.
    TScopeExit restore([&] {
        SetSysColors(1, &element, &face);
        SendMessageW(SystemPaletteChangedListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    });
    expectMixed("white face");
    const TqxOffice11Colors c = Office11ColorSetOf(qxOffice11SchemeSystem).Colors;
    // Checks the resolved values, because the entries may differ from clHighlight in form while
    // standing for the same colour.
    for (int entry : {22, 23, 24, 25, 33}) EXPECT_EQ(Rgb(c[entry]), Rgb(clHighlight)) << entry;

    // The set in use follows once the change is announced.
    SendMessageW(SystemPaletteChangedListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(Rgb(Office11FaceColor()), white);
    // SendMessageW returns only after the window has handled the message, so the new colours can
    // be checked at once without pumping a message queue.
    EXPECT_EQ(Rgb(Office11HotColor1()), Rgb(clHighlight));
}

TEST(Office11Colors, MixAndScaleChannelByChannel) {
    // The percentage weighs the first colour. For 0x0000FF and 0xFF0000 at 25, red is 255 x 0.25 =
    // 63.75, so 0x40, and blue is 255 x 0.75 = 191.25, so 0xBF, which gives 0xBF0040.
    const struct {
        TColor a, b;
        Integer percent;
        COLORREF mixed;
    } mixes[] = {
        {clWhite, clBlack, 50, 0x808080},  // 127.5 rounds up
        {0x0000FF, 0xFF0000, 25, 0xBF0040}, {0x102030, 0x102030, 37, 0x102030},
        {clWhite, clBlack, 200, 0xFFFFFF},  // capped
        {clWhite, clBlack, 0, 0x000000},    {clWhite, clBlack, 100, 0xFFFFFF},
    };
    // std::hex stays in force for the rest of the message, so the percentage is printed in
    // hexadecimal too: 50 appears as 32.
    for (const auto& m : mixes)
        EXPECT_EQ(Rgb(MixColors(m.a, m.b, m.percent)), m.mixed) << std::hex << m.a << " " << m.b << " " << m.percent;
    EXPECT_EQ(Rgb(MixColors(clBtnFace, clBlack, 100)), Rgb(clBtnFace));  // system colours by their values

    // Exact halves go to the even neighbour, which is why 2.5 becomes 2 but 3.5 becomes 4. The
    // 127.5 in the mixing table ends at 128, also the even one, so only these rows show the
    // difference from plain rounding up.
    const struct {
        TColor color;
        Integer percent;
        COLORREF scaled;
    } scales[] = {
        {0x808080, 50, 0x404040},  {0x070503, 50, 0x040202},  // 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
        {0x808080, 300, 0xFFFFFF},                            // capped per channel
        {0x123456, 100, 0x123456}, {0x123456, 0, 0x000000},  {0x0A0A0A, 90, 0x090909},
    };
    for (const auto& s : scales)
        EXPECT_EQ(Rgb(ScaleColor(s.color, s.percent)), s.scaled) << std::hex << s.color << " " << s.percent;
}

TEST_F(Office11Fixture, GradientsFillBandsOfEvenlySteppedColours) {
    // 600 rows: 256 bands, red stepping by one per band, the last band the second colour.
    Reset(4, 600, kOffice11Back);
    // 600 rows over 256 bands is about 2.34 rows each, so the bands are two or three rows high.
    FillTwoColorGradient(canvas->GetHandle(), TRect(0, 0, 4, 600), 0x000000, 0x0000FF, false);
    std::set<COLORREF> colours;
    for (int y = 0; y < 600; ++y) colours.insert(At(2, y));
    // Rows the gradient left unpainted would still be magenta and would add a colour of their own
    // to the set.
    EXPECT_EQ(colours.size(), 256u);
    EXPECT_EQ(At(0, 0), 0x000000u);
    EXPECT_EQ(At(3, 599), 0x0000FFu);
    for (int band : {0, 1, 100, 255}) {
        // The band edges are rounded by MulDiv. Band 1 starts at 600 / 256 = 2.34, so row 2, and
        // ends before 1200 / 256 = 4.69, so row 5: it covers rows 2 to 4. Checking the first and
        // the last row of a band catches an edge that is off by one.
        const int top = MulDiv(band, 600, 256), bottom = MulDiv(band + 1, 600, 256);
        EXPECT_EQ(At(1, top), COLORREF(band)) << band;
        EXPECT_EQ(At(1, bottom - 1), COLORREF(band)) << band;
    }

    // Three columns: first, middle, last colour.
    Reset(5, 2, kOffice11Back);
    // The rectangle leaves one column free on each side, so columns 0 and 4 show that the fill
    // stays within its bounds. The middle column is the half-way mix, 127.5 rounded to 0x80.
    FillTwoColorGradient(canvas->GetHandle(), TRect(1, 0, 4, 2), 0x000000, 0xFFFFFF, true);
    EXPECT_EQ(At(0, 0), Rgb(kOffice11Back));
    EXPECT_EQ(At(1, 0), 0x000000u);
    EXPECT_EQ(At(2, 1), 0x808080u);
    EXPECT_EQ(At(3, 0), 0xFFFFFFu);
    EXPECT_EQ(At(4, 0), Rgb(kOffice11Back));

    // One column wide: the first colour; equal colours: one solid fill; empty: nothing.
    Reset(3, 3, kOffice11Back);
    FillTwoColorGradient(canvas->GetHandle(), TRect(1, 0, 2, 3), 0x00FF00, 0xFF0000, true);
    EXPECT_EQ(At(1, 2), 0x00FF00u);
    // One colour is passed as a system index and the other as its resolved value, so the two are
    // equal only after conversion.
    FillTwoColorGradient(canvas->GetHandle(), TRect(0, 0, 1, 3), clBtnFace, TColor(Rgb(clBtnFace)), false);
    EXPECT_EQ(At(0, 0), Rgb(clBtnFace));
    EXPECT_EQ(At(0, 2), Rgb(clBtnFace));
    FillTwoColorGradient(canvas->GetHandle(), TRect(2, 0, 2, 3), 0x00FF00, 0xFF0000, true);
    EXPECT_EQ(At(2, 0), Rgb(kOffice11Back));
}

TEST_F(Office11Fixture, HeaderCellsHaveABottomGradientAndFramedSides) {
    const auto* p = Office11();
    const TColor back = p->HeaderBackgroundColor(), gradient = p->HeaderGradientColor();
    const TColor dark = p->HeaderDarkLineColor(), light = p->HeaderLightLineColor();
    // If the two colours were the same, the gradient rows could not be told from the flat part and
    // the checks below would mean nothing.
    ASSERT_NE(Rgb(back), Rgb(gradient));
    const TRect r(0, 0, 40, 20);
    // Empty text and a null font leave only the cell body and its frame in the picture, so each
    // probed pixel belongs to one of those.
    p->DrawHeader(canvas.get(), r, r, {}, qxBordersAll, qxbsNormal, taLeftJustify, vaTop, false, false, L"", nullptr,
                  clBlack, clRed);
    // Content 1..38 x 1..18: flat, then four gradient rows ending in the gradient colour.
    EXPECT_EQ(At(20, 5), Rgb(back));
    EXPECT_EQ(At(20, 14), Rgb(back));
    EXPECT_EQ(At(20, 15), Rgb(back));
    // The gradient takes rows 15 to 18, but its first row still has the start colour. Row 15
    // therefore matches the flat part, and row 18 is the first to be checked against the end
    // colour.
    EXPECT_EQ(At(20, 18), Rgb(gradient));
    EXPECT_NE(At(20, 17), Rgb(back));
    // Frame: top row B, bottom row D, light left line, dark right line with mixed ends.
    EXPECT_EQ(At(20, 0), Rgb(back));
    EXPECT_EQ(At(20, 19), Rgb(dark));
    EXPECT_EQ(At(0, 1), Rgb(back));
    EXPECT_EQ(At(0, 2), Rgb(light));
    EXPECT_EQ(At(0, 17), Rgb(light));
    EXPECT_EQ(At(0, 18), Rgb(gradient));
    // The dark right line is softened at both ends by an even mix with what the cell shows there:
    // the plain background at the top, the gradient colour at the bottom.
    EXPECT_EQ(At(39, 0), Rgb(MixColors(back, dark, 50)));
    EXPECT_EQ(At(39, 10), Rgb(dark));
    EXPECT_EQ(At(39, 18), Rgb(MixColors(gradient, dark, 50)));

    // Neighbours on both sides: the line ends blend into the cell.
    Reset(40, 30, kOffice11Back);
    // Only the frame is drawn this time, without content, so pixels off the two requested sides
    // stay magenta. With a neighbour the light line runs from row 3 to row 16, one row shorter at
    // each end than the line from 2 to 17 above.
    p->DrawHeaderFrame(canvas.get(), r, TqxNeighbors{nLeft, nRight}, TqxBorders{bLeft, bRight});
    EXPECT_EQ(At(0, 1), Rgb(back));
    EXPECT_EQ(At(0, 2), Rgb(back));
    EXPECT_EQ(At(0, 3), Rgb(light));
    EXPECT_EQ(At(0, 16), Rgb(light));
    // A quarter background and three quarters gradient colour, the step between the end of the
    // light line and the pure gradient colour in row 18.
    EXPECT_EQ(At(0, 17), Rgb(MixColors(back, gradient, 25)));
    EXPECT_EQ(At(0, 18), Rgb(gradient));
    EXPECT_EQ(At(39, 2), Rgb(back));
    EXPECT_EQ(At(39, 16), Rgb(dark));
    EXPECT_EQ(At(39, 18), Rgb(gradient));
    EXPECT_EQ(At(20, 0), Rgb(kOffice11Back));  // no top border asked for
}

TEST_F(Office11Fixture, HotCellsAreFlatWithAnUnderlineAndFooterCellsAreSolid) {
    const auto* p = Office11();
    const TRect r(5, 5, 35, 20);
    p->DrawCellContent(canvas.get(), r, r, qxbsHot, taLeftJustify, vaTop, false, false, L"", nullptr, clBlack, clRed);
    // Two rows far apart have the same colour, which rules out the bottom gradient that normal
    // header cells get.
    EXPECT_EQ(At(20, 6), Rgb(Office11GradientBeginColor()));
    EXPECT_EQ(At(20, 16), Rgb(Office11GradientBeginColor()));
    // The underline: rows bottom - 2 to bottom, from one column left of R.
    for (int y : {18, 19, 20}) {
        EXPECT_EQ(At(4, y), Rgb(Office11HotColor1())) << y;
        EXPECT_EQ(At(34, y), Rgb(Office11HotColor2())) << y;
    }
    // The underline reaches one column past R on the left and one row below it, but stops at R's
    // last column, 34, on the right. Code that repaints a hot cell has to allow for those extra
    // pixels.
    EXPECT_EQ(At(35, 19), Rgb(kOffice11Back));
    EXPECT_EQ(At(4, 17), Rgb(kOffice11Back));

    Reset(40, 30, kOffice11Back);
    p->DrawFooterCell(canvas.get(), r, taLeftJustify, vaTop, false, L"", nullptr, clBlack, clRed);
    EXPECT_EQ(At(5, 5), Rgb(p->FooterLineColor()));
    EXPECT_EQ(At(20, 7), Rgb(p->HeaderBackgroundColor()));
    EXPECT_EQ(At(20, 18), Rgb(p->HeaderBackgroundColor()));  // no gradient at the bottom
}

TEST_F(Office11Fixture, ButtonsTakeTheSchemeColours) {
    const auto* p = Office11();
    const struct {
        TqxButtonState state;
        TColor frame, face;
    } cases[] = {
        {qxbsNormal, clBtnText, Office11FaceColor()},
        {qxbsHot, Office11SelectedFrameColor(), Office11HotColor1()},
        {qxbsPressed, Office11SelectedFrameColor(), Office11PressedColor1()},
        {qxbsDisabled, Office11DisabledTextColor(), clBtnFace},
        {qxbsDefault, clWindowFrame, Office11FaceColor()},
    };
    for (const auto& c : cases) {
        Reset(40, 30, kOffice11Back);
        // With an empty caption the centre pixel shows the bare face. The two probed corners, (5,
        // 5) and (34, 24), are the first and last pixels of the rectangle, whose right and bottom
        // edges are exclusive.
        p->DrawPushButton(canvas.get(), TRect(5, 5, 35, 25), L"", c.state);
        EXPECT_EQ(At(5, 5), Rgb(c.frame)) << c.state;
        EXPECT_EQ(At(34, 24), Rgb(c.frame)) << c.state;
        EXPECT_EQ(At(20, 15), Rgb(c.face)) << c.state;
    }
    // Without the Luna colours a pressed glyph is in the highlight text colour.
    ASSERT_FALSE(Office11SchemeColorsInUse());
    EXPECT_EQ(p->ButtonGlyphColor(qxbsPressed), clHighlightText);
    // The red passed in does not come back: this painter answers with its own text colour, unlike
    // the Flat painter, which returns the given colour for a normal button.
    EXPECT_EQ(p->ButtonGlyphColor(qxbsNormal, clRed), Office11TextColor());
    EXPECT_EQ(p->ButtonGlyphColor(qxbsDisabled), Office11DisabledTextColor());
}

TEST_F(Office11Fixture, ExpandButtonsBlendTheirCornersWithTheBackground) {
    const auto* p = Office11();
    Reset(20, 20, clWhite);
    // The 11 x 11 button covers columns 2 to 12 and rows 3 to 13, so its corners are the four
    // pixels probed next and its centre is (7, 8).
    p->DrawPlusMinusButton(canvas.get(), TRect(2, 3, 13, 14), false, clDefault);
    // A corner pixel is one quarter corner colour and three quarters of what was on the canvas
    // before. The test is repeated on black below to show that the real background is used. The
    // top left corner has a colour of its own; the other three share the second one.
    EXPECT_EQ(At(2, 3), Rgb(MixColors(qxOffice11ExpandCornerColor1, clWhite, 25)));
    for (auto [x, y] : {std::pair{12, 13}, {2, 13}, {12, 3}})
        EXPECT_EQ(At(x, y), Rgb(MixColors(qxOffice11ExpandCornerColor2, clWhite, 25))) << x << "," << y;
    EXPECT_EQ(At(7, 8), 0u);  // the middle of the plus
    EXPECT_EQ(At(7, 6), 0u);  // its upright
    EXPECT_EQ(At(14, 8), 0xFFFFFFu);

    Reset(20, 20, clBlack);
    p->DrawPlusMinusBox(canvas.get(), TRect(0, 0, 11, 11), true, clRed, clRed);
    EXPECT_EQ(At(0, 0), Rgb(MixColors(qxOffice11ExpandCornerColor1, clBlack, 25)));
    EXPECT_EQ(At(5, 5), 0u);  // the minus
    // This is the same place within the button as (7, 6) in the one above, where the plus has its
    // upright. The background is black here, so a pixel that is not black was painted by the
    // button.
    EXPECT_NE(At(5, 3), 0u);  // no upright
}

TEST_F(Office11Fixture, TheOffice11KindDrawsWithThisPainterAndItsRadioImages) {
    EXPECT_EQ(LookAndFeelPainterClass(lfOffice11),
              TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>());
    TqxLookAndFeel lookAndFeel(nullptr);
    lookAndFeel.SetKind(lfOffice11);
    // Native style is switched off so that the kind alone decides which painter GetPainter
    // returns.
    lookAndFeel.SetNativeStyle(false);
    EXPECT_EQ(lookAndFeel.GetPainter().ClassOps(), Office11());

    // A hot radio button: Office 2003 hot face inside a selected-frame ring.
    TqxRadioButtonImageList* images = GetRadioButtonImageList();
    const TSize size = images->GlyphSize();
    // The bitmap is exactly as large as the glyph and the button is drawn at 0, 0, so pattern
    // coordinates and bitmap coordinates are the same.
    Reset(size.cx, size.cy, kOffice11Back);
    Office11()->DrawRadioButton(canvas.get(), 0, 0, qxbsHot, false, false, clDefault);
    int body = 0, ring = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            // The pattern tells which part of the button a pixel belongs to: 5 is compared with
            // the face, 1 and 2 with the ring. Pixels of kind 0 lie outside, and because clDefault
            // is passed as background each of them has to keep the magenta.
            const Byte kind = images->PatternAt(x, y);
            if (kind == 5) body += At(x, y) == Rgb(Office11HotColor1());
            if (kind == 1 || kind == 2) ring += At(x, y) == Rgb(Office11SelectedFrameColor());
            if (kind == 0) {
                EXPECT_EQ(At(x, y), Rgb(kOffice11Back)) << x << "," << y;
            }
        }
    EXPECT_GT(body, 0);
    EXPECT_GT(ring, 0);
}

}  // namespace
