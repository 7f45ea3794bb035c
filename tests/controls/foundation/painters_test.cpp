// The Standard, Flat and UltraFlat painters drawn into bitmaps, checked at the
// pixels that tell the looks apart.
#include "controls/foundation/look_and_feel_painters.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/painter_resources.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// A plain colour value, so it can be compared with At directly, while system colours have to go
// through Rgb first.
constexpr TColor kPaintersBack = 0xFF00FF;  // magenta: no system colour

// This and the next two functions return the common base type, which lets the tables and loops
// below mix the three looks and reach the drawing through virtual calls.
const TqxCustomLookAndFeelPainter* StandardPainter() {
    return TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>().ClassOps();
}
const TqxCustomLookAndFeelPainter* Flat() {
    return TqxCustomLookAndFeelPainterClass::Of<TqxFlatLookAndFeelPainter>().ClassOps();
}
const TqxCustomLookAndFeelPainter* UltraFlat() {
    return TqxCustomLookAndFeelPainterClass::Of<TqxUltraFlatLookAndFeelPainter>().ClassOps();
}

using qvtest::Rgb;

// Each test starts with a 40 x 30 magenta bitmap. Drawing adds to what is already there, so tests
// call Reset between cases whenever pixels from the previous one could satisfy or spoil a check.
struct PainterFixture : ::testing::Test, qvtest::BitmapFixture {
    void SetUp() override { Reset(40, 30); }
    // The canvas wraps the bitmap's own canvas and is therefore made anew after the bitmap has
    // been prepared, which also drops pen, brush and clip settings from the case before.
    void Reset(Integer width, Integer height) {
        BitmapFixture::Reset(width, height, kPaintersBack);
        canvas = std::make_unique<TqxCanvas>(bitmap.Canvas());
    }
    std::unique_ptr<TqxCanvas> canvas;
};

// A pixel the drawing must show: (x, y) counted from the left/top, or from the
// right/bottom edge when negative (-1 is the last column or row).
struct Probe {
    int x, y;
    TColor color;
};

// Takes the fixture because the pixels are read through its At. In a rectangle from 5 to 35, x = 1
// means column 6 and x = -1 means column 34, since Right is exclusive. The message gives the
// offsets as written in the table, not the bitmap coordinates, so a failure can be found there.
void ExpectProbes(PainterFixture& f, const TRect& r, std::initializer_list<Probe> probes, const char* what) {
    for (const Probe& p : probes) {
        const int x = p.x >= 0 ? r.Left + p.x : r.Right + p.x;
        const int y = p.y >= 0 ? r.Top + p.y : r.Bottom + p.y;
        EXPECT_EQ(f.At(x, y), Rgb(p.color)) << what << " at " << p.x << "," << p.y;
    }
}

TEST_F(PainterFixture, PushButtonFramesAndFacesOfEveryLookAndState) {
    // These two are derived from the current system colours, so they are asked for at run time and
    // not written as constants.
    const TColor hot = UltraFlatHotColor(), pressed = UltraFlatPressedColor();
    const struct {
        const TqxCustomLookAndFeelPainter* painter;
        TqxButtonState state;
        // The lists are initialised in place within the array, so their elements live as long as
        // cases does. A list copied out of it would only refer to the same elements and would not
        // keep them alive.
        std::initializer_list<Probe> probes;
        const char* what;
    } cases[] = {
        {StandardPainter(),
         qxbsNormal,
         {{0, 0, clBtnHighlight}, {1, 1, cl3DLight}, {-1, -1, cl3DDkShadow}, {-2, -2, clBtnShadow}, {2, 2, clBtnFace}},
         "standard normal"},
        {StandardPainter(),
         qxbsHot,
         {{0, 0, clBtnHighlight}, {-1, -1, cl3DDkShadow}, {2, 2, clBtnFace}},
         "standard hot"},
        {StandardPainter(),
         qxbsDefault,
         {{0, 0, clBlack},
          {-1, -1, clBlack},
          {1, 1, clBtnHighlight},
          {2, 2, cl3DLight},
          {-3, -3, clBtnShadow},
          {3, 3, clBtnFace}},
         "standard default"},
        {StandardPainter(),
         qxbsPressed,
         {{0, 0, clBlack}, {-1, -1, clBlack}, {1, 1, clBtnShadow}, {-2, -2, clBtnShadow}, {2, 2, clBtnFace}},
         "standard pressed"},
        {StandardPainter(),
         qxbsDisabled,
         {{0, 0, clBtnHighlight}, {-1, -1, cl3DDkShadow}, {2, 2, clBtnFace}},
         "standard disabled"},
        {Flat(), qxbsNormal, {{0, 0, clBtnHighlight}, {-1, -1, clBtnShadow}, {1, 1, clBtnFace}}, "flat normal"},
        {Flat(),
         qxbsDefault,
         {{0, 0, clBlack}, {1, 1, clBtnHighlight}, {-2, -2, clBtnShadow}, {2, 2, clBtnFace}},
         "flat default"},
        {Flat(), qxbsPressed, {{0, 0, clBtnShadow}, {-1, -1, clBtnHighlight}, {1, 1, clBtnFace}}, "flat pressed"},
        {UltraFlat(), qxbsNormal, {{0, 0, clBtnText}, {-1, -1, clBtnText}, {1, 1, clBtnFace}}, "ultra-flat normal"},
        {UltraFlat(), qxbsHot, {{0, 0, clHighlight}, {-1, -1, clHighlight}, {1, 1, hot}}, "ultra-flat hot"},
        {UltraFlat(), qxbsPressed, {{0, 0, clHighlight}, {1, 1, pressed}}, "ultra-flat pressed"},
        {UltraFlat(), qxbsDisabled, {{0, 0, clBtnShadow}, {1, 1, clBtnFace}}, "ultra-flat disabled"},
        {UltraFlat(),
         qxbsDefault,
         {{0, 0, clWindowFrame}, {1, 1, clWindowFrame}, {2, 2, clBtnFace}},
         "ultra-flat default"},
    };
    for (const auto& c : cases) {
        Reset(40, 30);
        // The rectangle leaves a margin of 5 pixels, so the pixel at (4, 4), diagonally next to
        // the corner, can show whether a frame has spilled over.
        const TRect r(5, 5, 35, 25);
        c.painter->DrawPushButton(canvas.get(), r, L"", c.state);
        ExpectProbes(*this, r, c.probes, c.what);
        EXPECT_EQ(At(4, 4), kPaintersBack) << c.what;  // nothing outside
    }
    const struct {
        const TqxCustomLookAndFeelPainter* painter;
        // Indexed by the numeric value of TqxButtonState, so the order here has to follow the
        // enumeration; reordering its values would shift the expected widths.
        Integer widths[5];  // by state
        // The number of pixels the caption moves when the button is pressed. The caption test
        // below sees the same values in the drawing: one pixel for Standard, none for UltraFlat.
        Integer shift;
        bool hotTracks;
    } metrics[] = {
        {StandardPainter(), {3, 2, 2, 2, 2}, 1, false},
        {Flat(), {2, 1, 1, 1, 1}, 1, false},
        {UltraFlat(), {2, 1, 1, 1, 1}, 0, true},
    };
    for (const auto& m : metrics) {
        for (int s = 0; s < 5; ++s) EXPECT_EQ(m.painter->ButtonFrameWidth(static_cast<TqxButtonState>(s)), m.widths[s]);
        EXPECT_EQ(m.painter->ButtonPressedShift(), m.shift);
        EXPECT_EQ(m.painter->HotTracksButtons(), m.hotTracks);
    }
}

TEST_F(PainterFixture, APressedCaptionShiftsInTheClassicLooksAndTurnsHighlightTextInTheUltraFlatOne) {
    // Draws the button and returns the left and top edge of the caption, found by its ink. Only
    // pixels of exactly the ink colour count, so the caller has to pick one that the frame and
    // face do not use; red meets that here.
    auto captionBounds = [&](const TqxCustomLookAndFeelPainter* painter, TqxButtonState state, TColor ink) {
        Reset(60, 30);
        painter->DrawPushButton(canvas.get(), Rect(0, 0, 60, 30), L"OK", state, true, clWhite, ink);
        // Starts beyond the bitmap on the left and top, so the first ink pixel replaces both
        // values. Only Left and Top are used; with no ink found the result would be (60, 30).
        TRect b(60, 30, -1, -1);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                if (At(x, y) == Rgb(ink)) {
                    b.Left = std::min(b.Left, x);
                    b.Top = std::min(b.Top, y);
                }
        return TPoint(b.Left, b.Top);
    };
    const TPoint normal = captionBounds(StandardPainter(), qxbsNormal, clRed);
    const TPoint pushed = captionBounds(StandardPainter(), qxbsPressed, clRed);
    // The text moves by one pixel in both directions, which matches ButtonPressedShift being 1 for
    // the Standard look.
    EXPECT_EQ(pushed, TPoint(normal.X + 1, normal.Y + 1));
    EXPECT_EQ(captionBounds(UltraFlat(), qxbsPressed, clRed), captionBounds(UltraFlat(), qxbsNormal, clRed));

    Reset(60, 30);
    // The colours are left out this time, so the painter picks the text colour itself. A colour
    // passed in, as in captionBounds, is used as it is.
    UltraFlat()->DrawPushButton(canvas.get(), Rect(0, 0, 60, 30), L"OK", qxbsPressed);
    EXPECT_GT(Count(clHighlightText), 0);
    Reset(60, 30);
    StandardPainter()->DrawPushButton(canvas.get(), Rect(0, 0, 60, 30), L"OK", qxbsDisabled);
    EXPECT_GT(Count(clBtnShadow), 0);  // embossed
}

TEST_F(PainterFixture, AnOddButtonHeightPlacesTheCaptionAsTheEvenHeightBelowIt) {
    // Gives the first row that contains caption ink, or -1 if there is none. Rows have to be the
    // outer loop: the first hit ends the search, and only then is it the topmost one.
    auto captionTop = [&](Integer height) {
        Reset(60, 40);
        // Only the height changes between calls; the top stays at 0, so a different result comes
        // from the vertical placing alone.
        Flat()->DrawPushButton(canvas.get(), Rect(0, 0, 60, height), L"Wg", qxbsNormal, false, clWhite, clRed);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (At(x, y) == Rgb(clRed)) return y;
        return -1;
    };
    EXPECT_EQ(captionTop(25), captionTop(24));
    // Below 18 pixels the top moves up one as well.
    EXPECT_EQ(captionTop(17), captionTop(16));
    // Makes sure the comparison before it was between two real positions and not between two
    // results of -1.
    EXPECT_NE(captionTop(16), -1);
}

TEST_F(PainterFixture, StandardHeaderWithArrowsFramesOnlyTheSidesWithoutNeighbours) {
    // The rectangle is inset by 2, so its frame lies clear of the bitmap's edge and the probes
    // count from its own corners.
    const TRect r(2, 2, 38, 22);
    TqxViewParams params;
    params.Color = clBtnFace;
    params.TextColor = clBtnText;
    // With neighbours on both sides the black frame is left out there and the bevel reaches the
    // edge: highlight on the left, shadow on the right. Top and bottom are still black.
    StandardPainter()->DrawHeaderWithArrows(canvas.get(), r, L"", TqxNeighbors{nLeft, nRight}, params, haNone, 0);
    ExpectProbes(*this, r, {{10, 0, clBlack}, {10, -1, clBlack}, {0, 10, clBtnHighlight}, {-1, 10, clBtnShadow}},
                 "both neighbours");
    Reset(40, 30);
    StandardPainter()->DrawHeaderWithArrows(canvas.get(), r, L"", {}, params, haBoth, 5);
    ExpectProbes(*this, r, {{0, 10, clBlack}, {-1, 10, clBlack}}, "no neighbours");
    // The arrows, inside the frame.
    int arrows = 0;
    // Skips the two outermost pixels on each side. The frame is black and the window text colour
    // often is too, so frame pixels would otherwise be counted as arrow.
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
        for (int x = r.Left + 2; x < r.Right - 2; ++x) arrows += At(x, y) == Rgb(clWindowText);
    EXPECT_GT(arrows, 4);
}

TEST_F(PainterFixture, CheckBoxFramesAndMarks) {
    const struct {
        const TqxCustomLookAndFeelPainter* painter;
        std::initializer_list<Probe> probes;
        const char* what;
    } cases[] = {
        {StandardPainter(),
         {{0, 0, cl3DDkShadow}, {-1, -1, cl3DLight}, {1, 1, clBtnShadow}, {-2, -2, clBtnHighlight}},
         "standard"},
        {Flat(), {{0, 0, clBtnShadow}, {-1, -1, clBtnHighlight}, {1, 1, clWindow}, {-2, -2, clWindow}}, "flat"},
        {UltraFlat(), {{0, 0, clBtnText}, {-1, -1, clBtnText}, {1, 1, clWindow}}, "ultra flat"},
    };
    // 13 x 13 pixels, from 2 to 14 in both directions, which puts the centre at (8, 8).
    const TRect r(2, 2, 15, 15);
    for (const auto& c : cases) {
        Reset(20, 20);
        c.painter->DrawCheckBox(canvas.get(), r, qxbsNormal, false);
        ExpectProbes(*this, r, c.probes, c.what);
        EXPECT_EQ(At(8, 8), Rgb(clWindow)) << c.what;
        Reset(20, 20);
        c.painter->DrawCheckBox(canvas.get(), r, qxbsNormal, true);
        // The mark lies inside the frame.
        int ink = 0;
        // Rows and columns 4 to 12 are the box without a two-pixel frame. The UltraFlat frame has
        // the same colour as the mark, clBtnText, and would be counted as ink if the whole box
        // were searched.
        for (int y = 4; y < 13; ++y)
            for (int x = 4; x < 13; ++x) ink += At(x, y) == Rgb(clBtnText);
        EXPECT_GT(ink, 5) << c.what;
        Reset(20, 20);
        c.painter->DrawCheckBox(canvas.get(), r, qxbsDisabled, true);
        // The whole bitmap can be counted here, since none of the frames is expected in
        // clGrayText. The pixel at (5, 5) then shows that the field of a disabled box turns from
        // window colour to button face.
        EXPECT_GT(Count(clGrayText), 5) << c.what;
        EXPECT_EQ(At(5, 5), Rgb(clBtnFace)) << c.what;
    }
}

TEST_F(PainterFixture, RadioButtonsOfEachLookShowTheirRingBodyAndDot) {
    // The same pattern is read here that describes the glyph's parts, so the test can find a ring,
    // body or dot pixel without fixed coordinates and goes on working if the glyph size changes.
    TqxRadioButtonImageList* list = GetRadioButtonImageList();
    const TSize size = list->GlyphSize();
    ASSERT_GE(size.cx, 8);
    ASSERT_GE(size.cy, 8);
    // Where each pixel class lies in the pattern.
    TPoint of[7] = {};
    bool found[7] = {};
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            // The value is used as an index, so the arrays need room for each class in the
            // pattern, 0 to 6. Only the first pixel of a class, counted row by row, is kept as its
            // sample.
            const Byte k = list->PatternAt(x, y);
            if (!found[k]) of[k] = TPoint(x, y), found[k] = true;
        }
    // A class that was not found would leave its sample at (0, 0) and the checks would read the
    // wrong pixel, so the test stops here. Classes 3 and 4 are not sampled below and may be
    // absent.
    for (int k : {0, 1, 2, 5, 6}) ASSERT_TRUE(found[k]) << "pixel class " << k;

    const struct {
        const TqxCustomLookAndFeelPainter* painter;
        TqxButtonState state;
        bool checked, focused;
        // For an unchecked button the dot has the colour of the body, because nothing is to be
        // seen there. The last row shows that focus decides the ring even when the button is
        // disabled: it is clHighlight, not clBtnShadow.
        TColor ring, body, dot;
        const char* what;
    } cases[] = {
        {StandardPainter(), qxbsNormal, true, false, clBtnShadow, clWindow, clWindowText, "standard"},
        {StandardPainter(), qxbsPressed, false, false, clBtnShadow, clBtnFace, clBtnFace, "standard pressed"},
        {Flat(), qxbsDisabled, true, false, clBtnShadow, clBtnFace, clBtnShadow, "flat disabled"},
        {UltraFlat(), qxbsNormal, false, false, clBtnShadow, clWindow, clWindow, "ultra flat"},
        {UltraFlat(), qxbsHot, true, false, clHighlight, UltraFlatHotColor(), clWindowText, "ultra flat hot"},
        {UltraFlat(), qxbsDisabled, false, true, clHighlight, clBtnFace, clBtnFace, "ultra flat focused disabled"},
    };
    for (const auto& c : cases) {
        Reset(20, 20);
        // Drawn at (3, 4) and not at the origin, with different offsets for x and y, so that a
        // forgotten or swapped offset shows. Passing clDefault asks for no background, and the
        // pixels around the circle have to stay as they were.
        c.painter->DrawRadioButton(canvas.get(), 3, 4, c.state, c.checked, c.focused, clDefault);
        EXPECT_EQ(At(3 + of[1].X, 4 + of[1].Y), Rgb(c.ring)) << c.what;
        EXPECT_EQ(At(3 + of[5].X, 4 + of[5].Y), Rgb(c.body)) << c.what;
        EXPECT_EQ(At(3 + of[6].X, 4 + of[6].Y), Rgb(c.dot)) << c.what;
        // Outside the circle nothing is touched.
        EXPECT_EQ(At(3 + of[0].X, 4 + of[0].Y), kPaintersBack) << c.what;
    }
    // On a background colour the whole square shows it around the circle.
    Reset(20, 20);
    // A real background colour changes only the surroundings: class 0 is now yellow, while the dot
    // keeps the window text colour.
    UltraFlat()->DrawRadioButton(canvas.get(), 3, 4, qxbsNormal, true, false, clYellow);
    EXPECT_EQ(At(3 + of[0].X, 4 + of[0].Y), Rgb(clYellow));
    EXPECT_EQ(At(3 + of[6].X, 4 + of[6].Y), Rgb(clWindowText));
}

TEST_F(PainterFixture, HeadersFootersAndControlBorders) {
    // The same rectangle serves for headers, borders and footers, so the probes of the looks can
    // be compared directly.
    const TRect r(2, 2, 38, 20);
    StandardPainter()->DrawHeader(canvas.get(), r, r, {}, qxBordersAll, qxbsNormal, taLeftJustify, vaCenter, false,
                                  false, L"", nullptr, clBtnText, clBtnFace);
    ExpectProbes(*this, r, {{0, 0, clBtnHighlight}, {-1, -1, clBtnShadow}, {1, 1, clBtnFace}}, "standard header");

    Reset(40, 30);
    // The borders come from the painter's own HeaderVisibleBorders for the same neighbour, so the
    // two methods are tested together. The left edge then shows the content colour clWindow where
    // a line would have been.
    UltraFlat()->DrawHeader(canvas.get(), r, r, TqxNeighbors{nLeft}, UltraFlat()->HeaderVisibleBorders({nLeft}),
                            qxbsNormal, taLeftJustify, vaCenter, false, false, L"", nullptr, clBtnText, clWindow);
    // Adjacent headers share one line: no left line with a left neighbour.
    ExpectProbes(*this, r, {{0, 5, clWindow}, {5, 0, clBtnText}, {-1, 5, clBtnText}, {5, -1, clBtnText}},
                 "ultra-flat header");

    // The width is that of the text plus 4 pixels when all borders are present; the height in the
    // next check is the text height plus 6, so 13 gives 19.
    EXPECT_EQ(StandardPainter()->HeaderWidthForText(canvas.get(), qxBordersAll, L"Name", nullptr),
              canvas->TextWidth(L"Name") + 4);
    EXPECT_EQ(StandardPainter()->HeaderHeightForText(13), 19);

    const struct {
        const TqxCustomLookAndFeelPainter* painter;
        Integer width;
        std::initializer_list<Probe> probes;
        const char* what;
    } borders[] = {
        {StandardPainter(),
         2,
         {{0, 0, clBtnShadow}, {-1, -1, clBtnHighlight}, {1, 1, cl3DDkShadow}, {-2, -2, cl3DLight}},
         "standard"},
        {Flat(), 1, {{0, 0, clBtnShadow}, {-1, -1, clBtnHighlight}, {1, 1, kPaintersBack}}, "flat"},
        {UltraFlat(), 1, {{0, 0, clBtnShadow}, {-1, -1, clBtnShadow}, {1, 1, kPaintersBack}}, "ultra flat"},
    };
    for (const auto& b : borders) {
        Reset(40, 30);
        // The reported width and the drawing have to agree: Standard, with 2, paints a second ring
        // at (1, 1), while the looks with 1 leave that pixel magenta. Controls that set aside
        // space by ControlBorderWidth depend on this.
        EXPECT_EQ(b.painter->ControlBorderWidth(), b.width) << b.what;
        b.painter->DrawControlBorder(canvas.get(), r);
        ExpectProbes(*this, r, b.probes, b.what);
    }

    Reset(40, 30);
    StandardPainter()->DrawFooterCell(canvas.get(), r, taLeftJustify, vaCenter, false, L"", nullptr, clBtnText,
                                      clWindow);
    ExpectProbes(*this, r, {{0, 0, clBtnShadow}, {-1, -1, clBtnHighlight}, {1, 1, clWindow}}, "standard footer");
    Reset(40, 30);
    UltraFlat()->DrawFooterCell(canvas.get(), r, taLeftJustify, vaCenter, false, L"", nullptr, clBtnText, clWindow);
    ExpectProbes(*this, r, {{0, 0, clBtnShadow}, {-1, -1, clBtnShadow}, {1, 1, clWindow}}, "ultra-flat footer");
    EXPECT_EQ(UltraFlat()->FooterCellSides(), TqxBorders({bRight, bBottom}));
}

TEST_F(PainterFixture, CellContentLeavesTheBackgroundToACallbackThatPaintsIt) {
    // Stands in for a control's background handler. It paints nothing whatever it returns, so the
    // pixels tell whether the painter filled the cell itself. The event refers to this object,
    // which therefore has to outlive the calls.
    struct TBackground : TObject {
        bool paint = true;
        int calls = 0;
        bool Draw(TObject*, TqxCanvas*, const TRect&) {
            ++calls;
            return paint;
        }
    } background;
    const TRect r(0, 0, 40, 30);
    StandardPainter()->DrawCellContent(canvas.get(), r, r, 0, taLeftJustify, vaTop, false, false, L"", nullptr,
                                       clBtnText, clWhite, TqxDrawBackgroundEvent(&background, &TBackground::Draw));
    // One call per cell. After the handler has returned true the painter must not fill the cell,
    // so the magenta is still there.
    EXPECT_EQ(background.calls, 1);
    EXPECT_EQ(At(20, 15), kPaintersBack);
    // With false the painter has to fill the cell itself. No Reset is needed before the next call,
    // because the first one left the probed pixel magenta.
    background.paint = false;
    StandardPainter()->DrawCellContent(canvas.get(), r, r, 0, taLeftJustify, vaTop, false, false, L"", nullptr,
                                       clBtnText, clWhite, TqxDrawBackgroundEvent(&background, &TBackground::Draw));
    EXPECT_EQ(At(20, 15), Rgb(clWhite));
    // No handler is passed here, and real text is drawn, to check that text output leaves the
    // brush solid; a brush left clear would spoil the caller's next fill.
    StandardPainter()->DrawCellContent(canvas.get(), r, r, 0, taCenter, vaCenter, false, false, L"Text", nullptr, clRed,
                                       clWhite);
    EXPECT_GT(Count(clRed), 0);
    EXPECT_EQ(canvas->GetBrush()->Style(), bsSolid);
}

TEST_F(PainterFixture, DropDownButtonsAndArrows) {
    const TRect r(5, 5, 20, 25);
    // The last argument picks the arrow colour: blue when it is true, clBtnText when it is false,
    // as the next drawing shows.
    StandardPainter()->DrawDropDownButton(canvas.get(), r, qxbsNormal, true);
    ExpectProbes(*this, r, {{0, 0, clBtnHighlight}, {-1, -1, clBtnShadow}, {1, 1, clBtnFace}}, "standard");
    EXPECT_GT(Count(clBlue), 3);
    Reset(40, 30);
    StandardPainter()->DrawDropDownButton(canvas.get(), r, qxbsPressed, false);
    ExpectProbes(*this, r, {{0, 0, clBtnShadow}, {-1, -1, clBtnHighlight}}, "standard pressed");
    EXPECT_GT(Count(clBtnText), 3);

    Reset(40, 30);
    // The UltraFlat frame is one pixel wide, so the face or the hot colour already shows at (1,
    // 1).
    UltraFlat()->DrawDropDownButton(canvas.get(), r, qxbsNormal, false);
    ExpectProbes(*this, r, {{0, 0, clBtnShadow}, {1, 1, clBtnFace}}, "ultra flat");
    Reset(40, 30);
    UltraFlat()->DrawDropDownButton(canvas.get(), r, qxbsHot, false);
    ExpectProbes(*this, r, {{0, 0, clHighlight}, {1, 1, UltraFlatHotColor()}}, "ultra flat hot");

    // A proportional arrow is a centred, symmetric triangle.
    Reset(40, 30);
    StandardPainter()->DrawArrow(canvas.get(), Rect(0, 0, 21, 21), adDown, clRed);
    // Starts inside out, so the first ink pixel sets all four edges. Right and Bottom are stored
    // as x + 1 and y + 1 and are exclusive, like those of the rectangle that was drawn into.
    TRect ink(40, 30, -1, -1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (At(x, y) == Rgb(clRed)) {
                ink.Left = std::min(ink.Left, x), ink.Top = std::min(ink.Top, y);
                ink.Right = std::max(ink.Right, x + 1), ink.Bottom = std::max(ink.Bottom, y + 1);
            }
    // Equal margins on both sides mean Left = 21 - Right, so the sum has to be 21: ink in columns
    // 5 to 15, for example, gives 5 + 16. The odd width lets the tip sit on a single middle
    // column.
    EXPECT_EQ(ink.Left + ink.Right, 21);
    EXPECT_LT(ink.Height(), ink.Width());
}

TEST_F(PainterFixture, ScrollBarParts) {
    const TRect r(0, 0, 17, 17);
    for (auto* painter : {StandardPainter(), Flat(), UltraFlat()}) {
        Reset(40, 30);
        // Comes first after Reset because the check counts the whole bitmap: 40 x 30 magenta
        // pixels mean that nothing was drawn. The empty rectangle next is tested the same way and
        // needs no new bitmap.
        painter->DrawScrollBarElement(canvas.get(), false, r, sbpThumbnail, qxbsDisabled);
        EXPECT_EQ(Count(kPaintersBack), 40 * 30) << painter->ClassName();  // a disabled thumb is not drawn
        painter->DrawScrollBarElement(canvas.get(), false, Rect(0, 0, 0, 10), sbpLineUp, qxbsNormal);
        EXPECT_EQ(Count(kPaintersBack), 40 * 30) << painter->ClassName();

        painter->DrawScrollBarElement(canvas.get(), false, Rect(0, 0, 8, 8), sbpPageUp, qxbsNormal);
        // Two neighbouring pixels with different colours show that the track is filled with a
        // pattern and not a solid colour. The pressed track has the same pattern in cl3DDkShadow
        // and black, where (8, 0) corresponds to (0, 0).
        EXPECT_EQ(At(1, 0), Rgb(clBtnHighlight)) << painter->ClassName();
        EXPECT_EQ(At(0, 0), Rgb(clBtnFace)) << painter->ClassName();
        painter->DrawScrollBarElement(canvas.get(), false, Rect(8, 0, 16, 8), sbpPageDown, qxbsPressed);
        EXPECT_EQ(At(9, 0), Rgb(cl3DDkShadow)) << painter->ClassName();
        EXPECT_EQ(At(8, 0), Rgb(clBlack)) << painter->ClassName();
        // The pattern is a bitmap set on the brush, and it has to be taken off again; otherwise
        // the next fill on this canvas would use the pattern in place of its colour.
        EXPECT_EQ(canvas->GetBrush()->Bitmap(), nullptr);
    }
    // Standard arrows: the system's arrow under the bevel; hot looks like normal.
    Reset(40, 30);
    StandardPainter()->DrawScrollBarElement(canvas.get(), false, r, sbpLineDown, qxbsNormal);
    // The bevel differs from that of a push button: the face colour is outermost at the top left
    // and the highlight lies one pixel further in.
    ExpectProbes(*this, r, {{0, 0, clBtnFace}, {-1, -1, cl3DDkShadow}, {1, 1, clBtnHighlight}}, "standard arrow");
    EXPECT_GT(Count(clBtnText), 0);
    TBitmap normal;
    // The pixels are copied before Reset, because Reset clears the bitmap that holds the normal
    // arrow.
    normal.Assign(&bitmap);
    Reset(40, 30);
    StandardPainter()->DrawScrollBarElement(canvas.get(), false, r, sbpLineDown, qxbsHot);
    // ASSERT ends the test at the first difference; with EXPECT a changed arrow could report up to
    // 17 x 17 = 289 failures.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(At(x, y), normal.Canvas()->Pixels(x, y));
    // Ultra-flat arrows show their hot state.
    Reset(40, 30);
    UltraFlat()->DrawScrollBarElement(canvas.get(), true, r, sbpLineUp, qxbsHot);
    ExpectProbes(*this, r, {{0, 0, clHighlight}, {1, 1, UltraFlatHotColor()}}, "ultra-flat hot arrow");
    EXPECT_GT(Count(clBtnText), 0);
}

TEST_F(PainterFixture, SmallButtonsIndicatorsAndMetrics) {
    const TRect r(0, 0, 16, 14);
    UltraFlat()->DrawCrossButton(canvas.get(), r, qxbsNormal);
    EXPECT_GT(Count(clBtnText), 6);
    EXPECT_EQ(At(0, 0), Rgb(clBtnText));

    Reset(40, 30);
    StandardPainter()->DrawIndicatorCell(canvas.get(), Rect(0, 0, 20, 20), ikArrow, clBtnFace);
    EXPECT_GT(Count(clBlack), 3);
    Reset(40, 30);
    // No black at all without an image, so the cell's own frame and background use none, and the
    // black counted for ikArrow belongs to the arrow.
    StandardPainter()->DrawIndicatorCell(canvas.get(), Rect(0, 0, 20, 20), ikNone, clBtnFace);
    EXPECT_EQ(Count(clBlack), 0);
    // Stops the test if the list is missing, since the following checks call through the pointer.
    ASSERT_NE(IndicatorImages(), nullptr);
    EXPECT_EQ(IndicatorImages()->Count(), 5);
    EXPECT_EQ(IndicatorImages()->Width(), 5);
    EXPECT_EQ(IndicatorImages()->Height(), 9);

    // The focus rectangle is 4 pixels inside the button on each side, which would leave nothing of
    // a width of 8; there the bounds come back unchanged. UltraFlat uses 3 pixels, so a 20 x 20
    // button gives 3 to 17.
    EXPECT_EQ(StandardPainter()->ButtonFocusBounds(canvas.get(), Rect(0, 0, 8, 20)), Rect(0, 0, 8, 20));
    EXPECT_EQ(StandardPainter()->ButtonFocusBounds(canvas.get(), Rect(0, 0, 20, 20)), Rect(4, 4, 16, 16));
    EXPECT_EQ(UltraFlat()->ButtonFocusBounds(canvas.get(), Rect(0, 0, 20, 20)), Rect(3, 3, 17, 17));
    // The rectangle holds four margins here, not a position: left, top, right, bottom. The
    // arguments (1, 0) give 2 on the left and 1 on the right, and (3, 2) the reverse, while top
    // and bottom stay at 2.
    EXPECT_EQ(UltraFlat()->GroupButtonMargins(1, 0), Rect(2, 2, 1, 2));
    EXPECT_EQ(UltraFlat()->GroupButtonMargins(3, 2), Rect(1, 2, 2, 2));
    EXPECT_EQ(StandardPainter()->SortOrderMarkAreaSize(), TSize(16, 7));
    EXPECT_EQ(StandardPainter()->DefaultColor49(), clWindow);
    EXPECT_EQ(UltraFlat()->DefaultPlusSignColor(), clNavy);
    EXPECT_EQ(UltraFlat()->DefaultThinFrameColor(), clBtnShadow);
    EXPECT_EQ(Flat()->DefaultThinFrameColor(), clRed);
    EXPECT_EQ(StandardPainter()->PlusMinusButtonSize(), 12);
    EXPECT_EQ(UltraFlat()->ButtonGlyphColor(qxbsPressed), clHighlightText);
    // The given red is passed over for a disabled button and used for a normal one, so a caller's
    // colour cannot hide the disabled state.
    EXPECT_EQ(Flat()->ButtonGlyphColor(qxbsDisabled, clRed), clBtnShadow);
    EXPECT_EQ(Flat()->ButtonGlyphColor(qxbsNormal, clRed), clRed);
}

TEST_F(PainterFixture, PlusMinusButtonsTakeThemselvesOutOfTheClipRegion) {
    for (auto* painter : {StandardPainter(), Flat(), UltraFlat()}) {
        Reset(40, 30);
        const TRect r(2, 2, 2 + painter->PlusMinusButtonSize(), 2 + painter->PlusMinusButtonSize());
        // Drawing the button changes the canvas's clip region, so the old one is fetched
        // beforehand. The caller owns the returned region, hence the unique_ptr.
        std::unique_ptr<TqxRegion> saved(canvas->GetClipRegion());
        painter->DrawPlusMinusButton(canvas.get(), r, false, clDefault);
        // Counted before the red fill, while the bitmap shows nothing but the button on magenta.
        const int ink = Count(clBtnText);
        EXPECT_GT(ink, 4) << painter->ClassName();
        canvas->SetBrushColor(clRed);
        // Fills the whole bitmap, the button included. The pixel just inside its corner must not
        // turn red, which shows that the button's area was cut out of the clip region; callers
        // rely on this to paint a row's background after the button.
        canvas->FillRect(Rect(0, 0, 40, 30));
        EXPECT_EQ(At(r.Left + 1, r.Top + 1) == Rgb(clRed), false) << painter->ClassName();
        // release gives up ownership, so the region is handed to the canvas and is not freed a
        // second time here. rcmSet replaces the reduced clip region with the saved one instead of
        // combining the two.
        canvas->SetClipRegion(saved.release(), rcmSet);
    }
}

}  // namespace
