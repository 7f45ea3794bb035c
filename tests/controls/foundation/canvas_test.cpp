// The library's canvas on bitmaps: text flags and placement, frames, fills and
// tiling, rotation, clip regions, and state that survives drawing that throws.
#include "controls/foundation/canvas.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// The tests draw through a TqxCanvas laid over a plain bitmap, then read the pixels back, either
// as the box around everything that differs from the background or as the box around one colour. A
// box whose Right is -1 means that no such pixel was found. Expected text positions come from the
// canvas's own measurements, so they do not depend on the font in use. Later tests cover bitmap
// rotation, regions and colour mixing, and two of them throw in the middle of drawing to check
// that font, brush and device context come back.
constexpr TColor kBack = 0x00FF00;  // green: no system colour

using qvtest::Fill;
using qvtest::InkBounds;
using qvtest::PixelBounds;
using qvtest::Rgb;

// The wrapper draws on the bitmap's own canvas, so it must go first. As a member of the derived
// struct it is destroyed before the base fixture. The brush starts in the background colour, so an
// opaque text box leaves no ink until a test picks another colour.
struct CanvasFixture : ::testing::Test, qvtest::BitmapFixture {
    void SetUp() override {
        Fill(bitmap, 120, 60, kBack);
        canvas = std::make_unique<TqxCanvas>(bitmap.Canvas());
        canvas->GetFont()->SetColor(clBlack);
        canvas->GetBrush()->SetColor(kBack);
    }
    std::unique_ptr<TqxCanvas> canvas;
};

// DT_NOPREFIX is present unless qxShowPrefix removes it, and a word break also allows breaks
// inside words (DT_EDITCONTROL) unless qxDontBreakChars is given.
TEST(TextFlags, MapToDrawTextFlags) {
    const struct {
        Integer flags;
        UINT expected;
    } cases[] = {
        {0, DT_NOPREFIX},
        {qxAlignRight | qxAlignBottom, DT_NOPREFIX | DT_RIGHT | DT_BOTTOM},
        {qxAlignHCenter | qxAlignVCenter | qxSingleLine, DT_NOPREFIX | DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {qxDontClip | qxExpandTabs, DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS},
        {qxShowPrefix, 0},
        {qxWordBreak, DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL},
        {qxWordBreak | qxDontBreakChars, DT_NOPREFIX | DT_WORDBREAK},
        {qxShowEndEllipsis | qxDontPrint | qxShowPathEllipsis,
         DT_NOPREFIX | DT_END_ELLIPSIS | DT_CALCRECT | DT_PATH_ELLIPSIS},
    };
    for (const auto& c : cases) EXPECT_EQ(TextFlagsToDrawTextFlags(c.flags), c.expected) << std::hex << c.flags;
}

TEST_F(CanvasFixture, EmptyTextDrawsNothingAndChangesNothing) {
    // A solid brush and the disabled flag choose the path that changes font colour and brush
    // style, so a missing restore would show even when there is no text.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->DrawText(L"", Rect(0, 0, 120, 60), qxSingleLine, false);
    EXPECT_EQ(InkBounds(bitmap, kBack).Right, -1);
    EXPECT_EQ(canvas->GetFont()->Color(), clBlack);
    EXPECT_EQ(canvas->GetBrush()->Style(), bsSolid);
}

TEST_F(CanvasFixture, SingleLineTextIsPlacedByItsAlignmentFlags) {
    const TSize size = canvas->TextExtent(L"Wide");
    ASSERT_GT(size.cx, 0);
    // The area is 100 by 50. A text 30 wide and 16 high would be centred at ((10 + 110 - 30) / 2,
    // (5 + 55 - 16) / 2) = (45, 22).
    const TRect r(10, 5, 110, 55);
    const struct {
        Integer flags;
        Integer left, top;  // where the text's box starts
    } cases[] = {
        {qxAlignLeft | qxAlignTop, r.Left, r.Top},
        {qxAlignRight | qxAlignBottom, r.Right - size.cx, r.Bottom - size.cy},
        {qxAlignHCenter | qxAlignVCenter, (r.Left + r.Right - size.cx) / 2, (r.Top + r.Bottom - size.cy) / 2},
    };
    for (const auto& c : cases) {
        // Ink adds up over the cases, so without a refill the box would span the earlier texts
        // too.
        Fill(bitmap, 120, 60, kBack);
        // An opaque brush shows the text's box.
        canvas->GetBrush()->SetColor(clWhite);
        // DrawText obeys DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so the flag is
        // added to each case.
        canvas->DrawText(L"Wide", r, c.flags | qxSingleLine);
        EXPECT_EQ(InkBounds(bitmap, kBack), Bounds(c.left, c.top, size.cx, size.cy)) << std::hex << c.flags;
    }
}

TEST_F(CanvasFixture, DisabledRightAlignedTextIsEmbossedOnePixelLeftAndRestoresTheCanvas) {
    const TRect r(10, 10, 100, 40);
    canvas->DrawText(L"Embossed", r, qxAlignRight | qxAlignVCenter | qxSingleLine, true);
    const TRect enabled = PixelBounds(bitmap, Rgb(clBlack));
    // If no black pixel was drawn, the positions compared below would mean nothing.
    ASSERT_GT(enabled.Right, 0);

    Fill(bitmap, 120, 60, kBack);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->DrawText(L"Embossed", r, qxAlignRight | qxAlignVCenter | qxSingleLine, false);
    const TRect highlight = PixelBounds(bitmap, Rgb(clBtnHighlight));
    const TRect shadow = PixelBounds(bitmap, Rgb(clBtnShadow));
    // The shadow copy sits one pixel up and left of the highlight copy. The highlight keeps the
    // right edge of enabled text, so the embossed pair does not spill past the aligned edge.
    EXPECT_EQ(shadow.Left, enabled.Left - 1);
    EXPECT_EQ(highlight.Right, enabled.Right);
    EXPECT_EQ(highlight.Bottom, shadow.Bottom + 1);
    EXPECT_EQ(canvas->GetFont()->Color(), clBlack);
    EXPECT_EQ(canvas->GetBrush()->Style(), bsSolid);
}

TEST_F(CanvasFixture, MultiLineTextIsPlacedVerticallyBeforeDrawing) {
    const Integer line = canvas->TextHeight(L"Qq");
    const TRect r(0, 0, 120, 60);
    // The white box shows where the first line's cell starts; glyph ink alone would start lower,
    // by an amount that depends on the font.
    canvas->GetBrush()->SetColor(clWhite);
    canvas->DrawText(L"one\r\ntwo", r, qxAlignLeft | qxAlignBottom);
    EXPECT_EQ(InkBounds(bitmap, kBack).Top, 60 - 2 * line);
    Fill(bitmap, 120, 60, kBack);
    canvas->GetBrush()->SetColor(clWhite);
    canvas->DrawText(L"one\r\ntwo", r, qxAlignLeft | qxAlignVCenter);
    EXPECT_EQ(InkBounds(bitmap, kBack).Top, (60 - 2 * line) / 2);
}

TEST_F(CanvasFixture, PrefixesShowOnlyWhenAsked) {
    canvas->DrawText(L"&A", Rect(0, 0, 120, 60), qxSingleLine);
    const TRect withAmpersand = PixelBounds(bitmap, Rgb(clBlack));
    Fill(bitmap, 120, 60, kBack);
    canvas->DrawText(L"&A", Rect(0, 0, 120, 60), qxSingleLine | qxShowPrefix);
    const TRect underlined = PixelBounds(bitmap, Rgb(clBlack));
    // Without the flag both characters are drawn. With it the ampersand only marks the underlined
    // letter, so the ink is narrower.
    EXPECT_LT(underlined.Width(), withAmpersand.Width());
}

TEST_F(CanvasFixture, CalculateTextRectPlacesTheMeasuredTextInside) {
    const TSize size = canvas->TextExtent(L"Text");
    // The rectangle goes in as the available area and comes out as the text's box, so it must be
    // set again before the second call.
    TRect r(0, 0, 100, 40);
    canvas->CalculateTextRect(L"Text", r, qxAlignHCenter | qxAlignVCenter | qxSingleLine);
    EXPECT_EQ(r, Bounds((100 - size.cx) / 2, (40 - size.cy) / 2, size.cx, size.cy));
    r = TRect(0, 0, 100, 40);
    canvas->CalculateTextRect(L"Text", r, qxAlignRight | qxAlignBottom | qxSingleLine);
    EXPECT_EQ(r, Bounds(100 - size.cx, 40 - size.cy, size.cx, size.cy));
    // Empty text has no height either, not the height of one line.
    EXPECT_EQ(canvas->TextExtent(L""), TSize(0, 0));
}

// A canvas whose font change fails once its font takes a given colour.
class TFailingCanvas : public TCanvas {
public:
    TColor failOn = clNone;

protected:
    // The base class handles the change before the throw. Putting the old colour back raises this
    // notification again, but that colour is not failOn, so the restore itself does not throw.
    void FontChanged(TObject* sender) override {
        TCanvas::FontChanged(sender);
        if (Font()->Color() == failOn) throw std::runtime_error("drawing failed");
    }
};

TEST(TextState, ComesBackWhenDrawingThrows) {
    TBitmap target;
    Fill(target, 60, 30, kBack);
    TFailingCanvas failing;
    // Declared after the canvas and the bitmap, the scope ends before either of them is destroyed.
    TCanvasContextScope scope(failing, target.Canvas()->Handle());
    TqxCanvas canvas(&failing);
    canvas.GetFont()->SetColor(clNavy);
    canvas.GetBrush()->SetStyle(bsSolid);
    // The embossed text draws its highlight copy, then fails on the shadow colour.
    failing.failOn = clBtnShadow;
    EXPECT_THROW(canvas.DrawText(L"Fails", Rect(0, 0, 60, 30), qxSingleLine, false), std::runtime_error);
    // Highlight pixels prove that the failure came halfway through, after the state had already
    // been changed.
    EXPECT_NE(PixelBounds(target, Rgb(clBtnHighlight)).Right, -1);
    EXPECT_EQ(canvas.GetFont()->Color(), clNavy);
    EXPECT_EQ(canvas.GetBrush()->Style(), bsSolid);
}

TEST_F(CanvasFixture, FramesStayInsideTheirRectangleAndComplexFramesDoNot) {
    // A width of 20 is far more than the 6 by 4 rectangle can hold, yet no pixel may fall outside
    // it.
    canvas->FrameRect(Rect(10, 10, 16, 14), clRed, 20, qxBordersAll);
    EXPECT_EQ(InkBounds(bitmap, kBack), Rect(10, 10, 16, 14));
    canvas->FrameRect(Rect(30, 30, 30, 40), clRed, 2);  // empty: nothing
    EXPECT_EQ(InkBounds(bitmap, kBack), Rect(10, 10, 16, 14));

    Fill(bitmap, 120, 60, kBack);
    // This frame does grow outwards: the 4 by 4 rectangle ends up as 8 by 8, two pixels more on
    // each side.
    canvas->DrawComplexFrame(Rect(40, 10, 44, 14), clRed, clBlue, qxBordersAll, 6);
    EXPECT_EQ(InkBounds(bitmap, kBack), Rect(38, 8, 46, 16));
    EXPECT_EQ(canvas->GetBrush()->Color(), kBack);  // the brush colour comes back

    Fill(bitmap, 120, 60, kBack);
    canvas->FrameRect(Rect(10, 10, 30, 30), clRed, 2, TqxBorders{bLeft, bBottom});
    EXPECT_EQ(At(10, 15), Rgb(clRed));
    EXPECT_EQ(At(11, 15), Rgb(clRed));
    EXPECT_EQ(At(12, 15), kBack);
    // Right and bottom are exclusive, so row 29 is the last one inside.
    EXPECT_EQ(At(20, 29), Rgb(clRed));
    EXPECT_EQ(At(29, 15), kBack);  // no right side
    EXPECT_EQ(At(20, 10), kBack);  // no top
}

TEST_F(CanvasFixture, EdgesUseTheSystemColoursOfTheirKind) {
    const struct {
        bool sunken, outer;
        TColor leftTop, rightBottom;
    } cases[] = {
        {true, true, clBtnShadow, clBtnHighlight},
        {true, false, cl3DDkShadow, cl3DLight},
        {false, true, cl3DLight, cl3DDkShadow},
        {false, false, clBtnHighlight, clBtnShadow},
    };
    for (const auto& c : cases) {
        // The samples are taken halfway along each side, clear of the corners where two colours
        // meet.
        canvas->DrawEdge(Rect(10, 10, 30, 30), c.sunken, c.outer);
        EXPECT_EQ(At(10, 20), Rgb(c.leftTop));
        EXPECT_EQ(At(20, 10), Rgb(c.leftTop));
        EXPECT_EQ(At(29, 20), Rgb(c.rightBottom));
        EXPECT_EQ(At(20, 29), Rgb(c.rightBottom));
        EXPECT_EQ(At(20, 20), kBack);
    }
}

TEST_F(CanvasFixture, FillRectTilesABitmapFromTheOriginAndDrawsNothingForAnEmptyRectangle) {
    TBitmap tile;
    Fill(tile, 4, 4, clWhite);
    // One red corner pixel per tile shows where the pattern begins.
    tile.Canvas()->SetPixels(0, 0, clRed);
    canvas->FillRect(Rect(5, 5, 5, 20), &tile);
    EXPECT_EQ(InkBounds(bitmap, kBack).Right, -1);

    canvas->FillRect(Rect(6, 6, 17, 13), &tile);
    EXPECT_EQ(InkBounds(bitmap, kBack), Rect(6, 6, 17, 13));
    // The pattern is anchored at the canvas origin, not at the rectangle's corner. The first red
    // pixel is therefore at (8, 8) and not at (6, 6), and neighbouring fills join without a seam.
    for (int y = 6; y < 13; ++y)
        for (int x = 6; x < 17; ++x)
            EXPECT_EQ(At(x, y), (x % 4 == 0 && y % 4 == 0) ? Rgb(clRed) : Rgb(clWhite)) << x << "," << y;

    TqxPaintParams params;
    params.Color = clBlue;
    canvas->FillRectByParams(Rect(30, 30, 40, 40), params);
    EXPECT_EQ(At(30, 30), Rgb(clBlue));
    EXPECT_EQ(At(39, 39), Rgb(clBlue));
}

TEST_F(CanvasFixture, FocusRectanglesEraseThemselvesAndInvertRectInverts) {
    canvas->DrawFocusRect(Rect(10, 10, 30, 30));
    EXPECT_NE(InkBounds(bitmap, kBack).Right, -1);
    // Focus rectangles are drawn by XOR, so the same call a second time brings the old pixels
    // back.
    canvas->DrawFocusRect(Rect(10, 10, 30, 30));
    EXPECT_EQ(InkBounds(bitmap, kBack).Right, -1);
    EXPECT_EQ(canvas->GetBrush()->Color(), kBack);

    canvas->InvertRect(Rect(0, 0, 10, 10));
    // Inverting each channel turns the green 0x00FF00 into 0xFF00FF.
    EXPECT_EQ(At(5, 5), 0xFF00FF);
    EXPECT_EQ(At(15, 5), kBack);
    EXPECT_EQ(bitmap.Canvas()->CopyMode(), cmSrcCopy);
}

TEST(RotateBitmap, TurnsAndMirrorsThePixels) {
    // A 3x2 bitmap with a marked corner: (0, 0) red, (2, 0) blue.
    auto make = [](TBitmap& b) {
        Fill(b, 3, 2, clWhite);
        b.Canvas()->SetPixels(0, 0, clRed);
        b.Canvas()->SetPixels(2, 0, clBlue);
    };
    // The angle values are codes, not counts of quarter turns: 1 turns left, 2 turns right and 3
    // is a half turn. Under a left turn (x, y) goes to (y, 2 - x), so blue moves from (2, 0) to
    // (0, 0). Mirror with 0 flips top to bottom, and with 3 it flips left to right.
    const struct {
        Integer angle;
        bool mirror;
        Integer width, height;
        TPoint red, blue;
    } cases[] = {
        {0, true, 3, 2, {0, 1}, {2, 1}},  {1, false, 2, 3, {0, 2}, {0, 0}}, {2, false, 2, 3, {1, 0}, {1, 2}},
        {3, false, 3, 2, {2, 1}, {0, 1}}, {1, true, 2, 3, {0, 0}, {0, 2}},  {3, true, 3, 2, {2, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        TBitmap b;
        make(b);
        TqxCanvas::RotateBitmap(&b, c.angle, c.mirror);
        // The bitmap is changed in place and a quarter turn swaps its sides, so the size must be
        // right before pixels are read at the new positions.
        ASSERT_EQ(b.Width(), c.width) << c.angle << c.mirror;
        ASSERT_EQ(b.Height(), c.height);
        EXPECT_EQ(b.Canvas()->Pixels(c.red.X, c.red.Y), 0x0000FF) << c.angle << c.mirror;
        EXPECT_EQ(b.Canvas()->Pixels(c.blue.X, c.blue.Y), 0xFF0000) << c.angle << c.mirror;
        EXPECT_EQ(b.PixelFormat(), pf24bit);
    }
    TBitmap untouched;
    make(untouched);
    TqxCanvas::RotateBitmap(&untouched, 0, false);
    EXPECT_EQ(untouched.Canvas()->Pixels(0, 0), 0x0000FF);
}

TEST(Regions, CombineByEachOperation) {
    const struct {
        TqxRegionCombineMode mode;
        bool inFirstOnly, inBoth, inSecondOnly;
    } cases[] = {
        {rcmSet, false, true, true},
        {rcmAdd, true, true, true},
        {rcmSubtract, true, false, false},
        {rcmIntersect, false, true, false},
    };
    for (const auto& c : cases) {
        // The regions cover x from 0 to 20 and from 10 to 30. The probes at 5, 15 and 25 fall in
        // the first only, in both, and in the second only.
        std::unique_ptr<TqxRegion> region(TqxRegion::CreateFromRect(Rect(0, 0, 20, 20)));
        // The final true hands the second region over to be destroyed, which is why no pointer to
        // it is kept.
        region->Combine(TqxRegion::CreateFromCoords(10, 0, 30, 20), c.mode, true);
        EXPECT_EQ(region->PtInRegionXY(5, 5), c.inFirstOnly) << c.mode;
        EXPECT_EQ(region->PtInRegion(TPoint(15, 5)), c.inBoth) << c.mode;
        EXPECT_EQ(region->PtInRegionXY(25, 5), c.inSecondOnly) << c.mode;
    }
    TqxRegion kept(Rect(0, 0, 5, 5));
    TqxRegion region;
    EXPECT_TRUE(region.IsEmpty());
    region.Combine(&kept, rcmAdd, false);  // not destroyed: still usable
    // Moving the combined region must leave the source alone, which shows that the two share no
    // data.
    region.Offset(10, 20);
    EXPECT_EQ(region.BoundsRect(), Rect(10, 20, 15, 25));
    EXPECT_EQ(kept.BoundsRect(), Rect(0, 0, 5, 5));
    std::unique_ptr<TqxRegion> adopted(TqxRegion::CreateFromHandle(CreateRectRgn(1, 2, 3, 4)));
    EXPECT_EQ(adopted->BoundsRect(), Rect(1, 2, 3, 4));
}

TEST_F(CanvasFixture, ClipRegionsAreReadSetAndCombinedInLogicalCoordinates) {
    // With no clip set, the canvas answers with a large fixed square instead of the bitmap's size.
    // The caller owns the returned region.
    std::unique_ptr<TqxRegion> everything(canvas->GetClipRegion());
    EXPECT_EQ(everything->BoundsRect(), Rect(0, 0, 30000, 30000));

    canvas->SetWindowOrg(TPoint(10, 5));
    EXPECT_EQ(canvas->GetDCOrigin(), TPoint(-10, -5));
    // Passing true asks for logical coordinates: the window origin (10, 5) is added to each
    // corner, so 30000 becomes 30010 across and 30005 down.
    std::unique_ptr<TqxRegion> moved(canvas->GetClipRegion(true));
    EXPECT_EQ(moved->BoundsRect(), Rect(10, 5, 30010, 30005));

    // Set without destroying: the caller's region stays where it was.
    TqxRegion clip(Rect(20, 15, 60, 45));
    canvas->SetClipRegion(&clip, rcmSet, false, true);
    EXPECT_EQ(clip.BoundsRect(), Rect(20, 15, 60, 45));
    std::unique_ptr<TqxRegion> read(canvas->GetClipRegion(true));
    EXPECT_EQ(read->BoundsRect(), Rect(20, 15, 60, 45));

    // Left to its defaults, the call takes over the new region and reads it in logical
    // coordinates. Cutting 20..30 here and 50..60 on the next line leaves 30..50 of the clip.
    canvas->SetClipRegion(TqxRegion::CreateFromRect(Rect(20, 15, 30, 45)), rcmSubtract);
    canvas->ExcludeClipRect(Rect(50, 15, 60, 45));
    canvas->GetBrush()->SetColor(clRed);
    // The fill is larger than the bitmap, so the red area shows exactly the clip.
    canvas->FillRect(Rect(0, 0, 200, 100));
    // The clip stays fixed in device pixels when the origin changes. Resetting the origin lets the
    // pixels be read at their device positions.
    canvas->SetWindowOrg(TPoint(0, 0));
    // Logical (30..50, 15..45) is device (20..40, 10..40).
    EXPECT_EQ(PixelBounds(bitmap, Rgb(clRed)), Rect(20, 10, 40, 40));

    // The corner has to be added first: it lies outside the old clip, so intersecting alone would
    // leave nothing to paint. The intersection then drops the old area and keeps 3 by 3 pixels.
    canvas->SetClipRegion(TqxRegion::CreateFromRect(Rect(0, 0, 5, 5)), rcmAdd, true, false);
    canvas->IntersectClipRect(Rect(0, 0, 3, 3));
    canvas->GetBrush()->SetColor(clBlue);
    canvas->FillRect(Rect(0, 0, 200, 100));
    EXPECT_EQ(PixelBounds(bitmap, Rgb(clBlue)), Rect(0, 0, 3, 3));
}

TEST(ContextScope, ADeviceContextGetsItsStateBackWhenPaintingThroughTheLibraryCanvasThrows) {
    TBitmap target;
    Fill(target, 50, 50, clWhite);
    HDC dc = target.Canvas()->Handle();
    const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    const COLORREF textColor = GetTextColor(dc);
    // GetClipRgn returns 0 when no clip is set and 1 when there is one. The temporary region only
    // receives the copy and lives until the call is over.
    const int clips = GetClipRgn(dc, TqxRegion().Handle());

    TCanvas painterCanvas;
    TqxCanvas canvas(&painterCanvas);
    try {
        // Because the scope is inside the try block, unwinding ends it before the handler runs, so
        // the checks below see the context after its release.
        TCanvasContextScope scope(painterCanvas, dc);
        canvas.GetFont()->SetColor(clRed);
        canvas.GetFont()->SetHeight(-30);
        canvas.IntersectClipRect(Rect(0, 0, 10, 10));
        // Drawing makes the canvas put its font and text colour into the context, so there is
        // something to restore.
        canvas.DrawText(L"X", Rect(0, 0, 50, 50), qxSingleLine);
        throw std::runtime_error("painting failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    EXPECT_EQ(GetTextColor(dc), textColor);
    EXPECT_EQ(GetClipRgn(dc, TqxRegion().Handle()), clips);
}

TEST(ScreenCanvas, MeasuresWithTheScreenContext) {
    TqxScreenCanvas screen;
    TFont font;
    font.SetHeight(-20);
    // A negative height sets the character height without internal leading, so the full line is at
    // least 20 pixels high.
    EXPECT_GE(screen.FontHeight(&font), 20);
    EXPECT_GT(screen.TextWidth(L"Measure"), 0);
}

TEST(Colours, MixSystemColoursAndRectContent) {
    const COLORREF face = ColorToRGB(clBtnFace), highlight = ColorToRGB(clHighlight), window = ColorToRGB(clWindow);
    // Each channel is the sum of three rounded percentages. For face 240, highlight 0 and window
    // 255 with weights -2, 30 and 72 it is -5 + 0 + 184 = 179. The clamp matters because the
    // weights can leave the byte range: 0, 255 and 255 give 77 + 184 = 261, cut to 255.
    auto mix = [&](int a, int b, int c, int shift) {
        return std::clamp(MulDiv((face >> shift) & 0xFF, a, 100) + MulDiv((highlight >> shift) & 0xFF, b, 100) +
                              MulDiv((window >> shift) & 0xFF, c, 100),
                          0, 255);
    };
    const TColor mixed = MixSystemColors(-2, 30, 72);
    for (int shift : {0, 8, 16}) EXPECT_EQ((mixed >> shift) & 0xFF, mix(-2, 30, 72, shift)) << shift;
    EXPECT_EQ(UltraFlatHotColor(), NearestScreenColor(mixed));
    EXPECT_EQ(UltraFlatPressedColor(), NearestScreenColor(MixSystemColors(14, 44, 40)));

    // A white button face gives the highlight colour unmixed.
    const int element = COLOR_BTNFACE;
    const COLORREF white = 0xFFFFFF;
    ASSERT_TRUE(SetSysColors(1, &element, &white));
    // SetSysColors changes the colours of the whole desktop, so the old face colour must return
    // however the test ends.
    TScopeExit restore([&] { SetSysColors(1, &element, &face); });
    EXPECT_EQ(static_cast<COLORREF>(MixSystemColors(14, 44, 40)), highlight);

    TRect r(10, 10, 50, 50);
    // The second rectangle holds four margins, not a position: 10 + 1, 10 + 2, 50 - 3 and 50 - 4.
    EXPECT_EQ(qxRectContent(r, Rect(1, 2, 3, 4)), Rect(11, 12, 47, 46));
}

}  // namespace
