#include "tests/support/bitmap_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace qvtest {

namespace {
// The area a search covers: `area`, or the whole bitmap when it is empty.
TRect SearchArea(TBitmap& bitmap, const TRect& area) {
    if (area.Right > area.Left && area.Bottom > area.Top) return area;
    return TRect(0, 0, bitmap.Width(), bitmap.Height());
}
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
    const TRect r = SearchArea(bitmap, area);
    TRect bounds(r.Right, r.Bottom, -1, -1);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if ((bitmap.Canvas()->Pixels(x, y) == color) != other) {
                bounds.Left = std::min(bounds.Left, x);
                bounds.Top = std::min(bounds.Top, y);
                bounds.Right = std::max(bounds.Right, x + 1);
                bounds.Bottom = std::max(bounds.Bottom, y + 1);
            }
    return bounds;
}

int CountPixels(TBitmap& bitmap, TColor color, const TRect& area) {
    const TRect r = SearchArea(bitmap, area);
    int count = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) count += bitmap.Canvas()->Pixels(x, y) == color;
    return count;
}

}  // namespace qvtest
