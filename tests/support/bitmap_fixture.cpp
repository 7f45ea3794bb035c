#include "tests/support/bitmap_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace qvtest {

namespace {
TRect Whole(TBitmap& bitmap) { return TRect(0, 0, bitmap.Width(), bitmap.Height()); }
}  // namespace

TColor Rgb(TColor color) { return static_cast<TColor>(ColorToRGB(color)); }

bool Near(TColor a, TColor b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

void Fill(TBitmap& bitmap, Integer width, Integer height, TColor color) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
}

TRect PixelBounds(TBitmap& bitmap, TColor color, bool other, const TRect& area) {
    TRect bounds(area.Right, area.Bottom, -1, -1);
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if ((bitmap.Canvas()->Pixels(x, y) == color) != other) {
                bounds.Left = std::min(bounds.Left, x);
                bounds.Top = std::min(bounds.Top, y);
                bounds.Right = std::max(bounds.Right, x + 1);
                bounds.Bottom = std::max(bounds.Bottom, y + 1);
            }
    return bounds;
}

TRect PixelBounds(TBitmap& bitmap, TColor color, bool other) {
    return PixelBounds(bitmap, color, other, Whole(bitmap));
}

int CountPixels(TBitmap& bitmap, TColor color, const TRect& area) {
    int count = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) count += bitmap.Canvas()->Pixels(x, y) == color;
    return count;
}

int CountPixels(TBitmap& bitmap, TColor color) { return CountPixels(bitmap, color, Whole(bitmap)); }

}  // namespace qvtest
