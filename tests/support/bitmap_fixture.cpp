/*
 * Paints a bitmap in one colour, then reads it back pixel by pixel through its canvas to count or
 * bound what was drawn. The scans compare colours exactly, so a system colour has to pass through
 * Rgb first. Separately, a pixel buffer can be saved as a picture beside the program.
 */
#include "tests/support/bitmap_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/rtl/exceptions.h"

namespace qvtest {

namespace {
TRect Whole(TBitmap& bitmap) { return TRect(0, 0, bitmap.Width(), bitmap.Height()); }
}  // namespace

TColor Rgb(TColor color) { return static_cast<TColor>(ColorToRGB(color)); }

// With tolerance 2, 0x102030 is near 0x122030 but not 0x132030; the top byte is not compared.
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
    // Starts inside out, so the first match sets all four edges: a lone match at (3, 4) gives (3,
    // 4, 4, 5).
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

String KeepArtefact(const Pixels& pixels, const String& name) {
    wchar_t self[MAX_PATH];
    String folder(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    // Without a separator, npos + 1 wraps to 0 and the whole name is erased, leaving a relative
    // folder.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    folder += L"artefacts";
    CreateDirectoryW(folder.c_str(), nullptr);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(pixels.width, pixels.height);
    // Copied by row, since ScanLine finds where the bitmap stores row y; in a source 10 wide, row
    // 2 starts at index 20.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(bitmap.ScanLine(y), &pixels.data[static_cast<size_t>(y) * pixels.width],
                    static_cast<size_t>(pixels.width) * sizeof(uint32_t));
    const String path = folder + L"\\" + name + L".bmp";
    try {
        bitmap.SaveToFile(path);
    } catch (const Exception&) {
        return String();
    }
    return path;
}

}  // namespace qvtest
