// Small fixtures of the graphics tests: bitmaps of a colour, pixel searches.
#pragma once

#include "framework/vcl/bitmap.h"

namespace vcltest {

// A 24-bit bitmap of the size, filled with the colour.
inline void Fill(TBitmap& bitmap, Integer width, Integer height, TColor color) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
}

// The smallest rectangle holding every pixel that is not `background`.
inline TRect InkBounds(TBitmap& bitmap, TColor background) {
    TRect bounds(bitmap.Width(), bitmap.Height(), -1, -1);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Canvas()->Pixels(x, y) != background) {
                bounds.Left = std::min(bounds.Left, x);
                bounds.Top = std::min(bounds.Top, y);
                bounds.Right = std::max(bounds.Right, x + 1);
                bounds.Bottom = std::max(bounds.Bottom, y + 1);
            }
    return bounds;
}

inline bool Near(TColor a, TColor b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

}  // namespace vcltest
