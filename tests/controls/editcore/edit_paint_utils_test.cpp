// The solid brush cache (eviction, system colours, palette changes, brushes held
// by a selection) and the shared drawing routines on bitmap pixels.
#include "controls/editcore/edit_paint_utils.h"

#include <gtest/gtest.h>

#include "framework/vcl/bitmap.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// Checks cached brushes by asking Windows whether a handle is still alive, and the drawing
// routines by reading or counting pixels on a 40 x 40 bitmap. PaintFixture fills that bitmap with
// this background colour, so an untouched pixel can be told from a drawn one. Some tests call
// SetUp again halfway to get a clean bitmap and canvas. The last tests need neither and compare
// plain conversion results.
constexpr TColor kPaintBack = 0x00FF00;

// GetObjectType returns 0 for a handle that no longer exists, which is how a test sees that the
// cache deleted a brush.
bool IsLiveBrush(HBRUSH brush) { return GetObjectType(brush) == OBJ_BRUSH; }

TEST(SolidBrushCache, EvictsTheLowestLeastUsedColour) {
    TqxSolidBrushCache cache(128);
    HBRUSH first = nullptr;
    // The colours 1000 to 1127 fill the 128 places exactly, each used once. With all uses equal
    // the lowest colour loses, so asking for 5000 deletes the brush of 1000 and the depth stays
    // 128.
    for (TColor color = 1000; color < 1128; ++color) {
        const HBRUSH brush = cache.GetBrush(color);
        if (color == 1000) first = brush;
    }
    EXPECT_EQ(cache.Depth(), 128);
    EXPECT_TRUE(IsLiveBrush(first));
    cache.GetBrush(5000);
    EXPECT_EQ(cache.Depth(), 128);
    EXPECT_FALSE(IsLiveBrush(first));
    // A used colour survives: 1001 is asked again, so 1002 goes next.
    const HBRUSH used = cache.GetBrush(1001);
    EXPECT_EQ(cache.GetBrush(1001), used);
    cache.GetBrush(5001);
    EXPECT_TRUE(IsLiveBrush(used));
}

TEST(SolidBrushCache, SystemColoursUseThePlatformBrushes) {
    ASSERT_NE(SolidBrushCache(), nullptr);
    // The very handle that Windows hands out. Such brushes belong to the system and must not be
    // deleted, so the cache does not store them and its depth stays 0.
    EXPECT_EQ(GetSolidBrush(clBtnFace), GetSysColorBrush(COLOR_BTNFACE));
    TqxSolidBrushCache cache;
    cache.GetBrush(clWindow);
    EXPECT_EQ(cache.Depth(), 0);
}

TEST(SolidBrushCache, PaletteChangeEmptiesTheCache) {
    TqxSolidBrushCache cache;
    const HBRUSH brush = cache.GetBrush(0x123456);
    ASSERT_NE(SystemPaletteChangedListenerWindow(), nullptr);
    // The cache hears of colour changes through this listener window. SendMessageW returns after
    // the message is handled, so the cache can be checked at once.
    SendMessageW(SystemPaletteChangedListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(cache.Depth(), 0);
    EXPECT_FALSE(IsLiveBrush(brush));
    EXPECT_TRUE(IsLiveBrush(cache.GetBrush(0x123456)));
}

// A brush selected into a context is never deleted under it: not by eviction,
// not by a palette change; it goes when its selection ends.
TEST(SolidBrushCache, KeepsABrushWhileASelectionHoldsIt) {
    TqxSolidBrushCache cache(4);
    TMemoryDC dc;
    HBRUSH held = nullptr;
    {
        auto selection = cache.SelectBrush(dc, 0x000010);
        held = selection->Brush();
        // 64 colours pass through a cache of 4 places, so the held colour would be evicted many
        // times over if its selection did not protect it.
        for (TColor color = 0x000100; color < 0x000140; ++color) cache.GetBrush(color);
        EXPECT_TRUE(IsLiveBrush(held));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), held);
        cache.Clear();
        EXPECT_TRUE(IsLiveBrush(held));
        // Clear drops the entry although its brush lives on: from here the selection alone keeps
        // the brush alive.
        EXPECT_EQ(cache.Depth(), 0);
    }
    EXPECT_FALSE(IsLiveBrush(held));
    // The context must have let go of the brush by now, since Windows does not properly delete a
    // brush that is still selected.
    EXPECT_NE(GetCurrentObject(dc, OBJ_BRUSH), held);
}

struct PaintFixture : ::testing::Test, qvtest::BitmapFixture {
    void SetUp() override {
        Reset(40, 40, kPaintBack);
        // Made anew after each Reset, because it wraps the canvas of the bitmap.
        canvas = std::make_unique<TqxCanvas>(bitmap.Canvas());
    }
    std::unique_ptr<TqxCanvas> canvas;
};

TEST_F(PaintFixture, RectSidesDrawOnePixelLinesAndMoveInward) {
    TRect r(5, 5, 15, 12);
    DrawRectSides(canvas.get(), r, TqxBorders{bLeft, bBottom}, clRed);
    // Right and bottom lie outside the rectangle, so the bottom line is at y = 12 - 1 = 11 and the
    // left one at x = 5. Each drawn side moves in by one pixel; top and right stay.
    EXPECT_EQ(r, TRect(6, 5, 15, 11));
    EXPECT_EQ(At(5, 5), clRed);
    EXPECT_EQ(At(5, 11), clRed);
    EXPECT_EQ(At(14, 11), clRed);
    EXPECT_EQ(At(6, 10), kPaintBack);
    EXPECT_EQ(At(14, 5), kPaintBack);
}

TEST_F(PaintFixture, ArrowsAreCentredTriangles) {
    TSize size;
    ArrowDimensions(TSize{16, 20}, 1, size);
    EXPECT_EQ(size, (TSize{7, 4}));
    ArrowDimensions(TSize{16, 20}, 2, size);
    EXPECT_EQ(size, (TSize{4, 7}));

    // The 7 x 4 box is centred: (17 - 7) / 2 = 5 and (10 - 4) / 2 = 3.
    DrawArrowGlyphs(canvas.get(), 4, TRect(0, 0, 17, 10), 1, false, false, clBlue);
    // Down: 7, 5, 3, 1 pixels from the top row of the box (box 7 x 4 at 5, 3).
    EXPECT_EQ(Count(clBlue), 16);
    EXPECT_EQ(At(5, 3), clBlue);
    EXPECT_EQ(At(11, 3), clBlue);
    EXPECT_EQ(At(8, 6), clBlue);
    EXPECT_EQ(At(7, 6), kPaintBack);
    SetUp();
    DrawArrowGlyphs(canvas.get(), 4, TRect(0, 0, 17, 10), 0, true, true, clBlue);
    // Two arrows of 16 pixels each. Together they are 8 high and start at (10 - 8) / 2 = 1, so the
    // tip is at (8, 1) before the move.
    EXPECT_EQ(Count(clBlue), 32);
    EXPECT_EQ(At(9, 2), clBlue);  // the tip, moved by (1, 1) when pressed
}

TEST_F(PaintFixture, ContainerShadowAndEllipsisDots) {
    DrawContainerShadow(canvas.get(), TRect(2, 2, 20, 20));
    EXPECT_EQ(At(10, 21), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(21, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(3, 21), kPaintBack);  // the strip starts 3 pixels in
    EXPECT_EQ(At(21, 3), kPaintBack);
    // The strips are out of the clip now.
    FillRectSolid(canvas.get(), TRect(0, 0, 40, 40), clRed);
    EXPECT_EQ(At(10, 21), ColorToRGB(clBtnShadow));
    // A new canvas also drops the clip that still leaves out the shadow strips.
    SetUp();
    DrawEditEllipsisDots(canvas.get(), 2, 2, 2, clBlack);
    // Three dots of 2 x 2 pixels. The first covers x 2 and 3, then come two pixels of gap, and the
    // next starts at 6.
    EXPECT_EQ(Count(clBlack), 12);
    EXPECT_EQ(At(6, 2), clBlack);
    EXPECT_EQ(At(4, 2), kPaintBack);
}

TEST(TextFlags, ConvertBetweenTextOutAndCanvasFlags) {
    EXPECT_EQ(MapTextOutFlagsToDT(0x211), 0x64);
    EXPECT_EQ(MapDTFlagsToTextOut(0x64), 0x211);
    EXPECT_EQ(MapTextOutFlagsToDT(0x3), qxAlignHCenter | qxAlignRight);
    // A flag without a counterpart is dropped, not passed through.
    EXPECT_EQ(MapTextOutFlagsToDT(0x4), 0);
    EXPECT_EQ(MapTextOutFlagsToDT(0x30), qxAlignVCenter | qxAlignBottom);
    EXPECT_EQ(MapDTFlagsToTextOut(qxAlignLeft | qxAlignTop | qxWordBreak), 0x100);
}

TEST(HotKeyPrefixes, AreStripped) {
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {{L"&Open", L"Open"}, {L"A&&B", L"A&B"}, {L"Save&", L"Save_"}, {L"", L""}, {L"plain", L"plain"}};
    for (const auto& c : cases) {
        // Starts with text in it to show that the result is overwritten, also when the caption is
        // empty.
        String result = L"stale";
        StripHotKeyPrefixes(c.text, result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(EditColours, HighlightColoursByLook) {
    EXPECT_EQ(GetEditBorderHighlightColor(false), clHighlight);
    EXPECT_EQ(GetEditButtonHighlightColor(true, false),
              PainterClassForKind(false, lfUltraFlat).ClassOps()->ButtonFaceColor(qxbsPressed));
    EXPECT_EQ(PainterClassForKind(false, lfStandard),
              TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>());
    const TColor hot = HotLightColor();
    // Which of the two it is depends on the system, so both are accepted.
    EXPECT_TRUE(hot == TColor(0xFF0000) || hot == SystemColor(COLOR_HOTLIGHT));
}

}  // namespace
