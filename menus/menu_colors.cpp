/*
 * Computes shades of a colour by splitting it into red, green and blue, changing the channels and
 * joining them again. The bitmap functions run the same arithmetic over each pixel, in place.
 */
#include "menus/menu_colors.h"

#include <algorithm>

#include "framework/rtl/arithmetic.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/colors.h"

namespace {

struct Channels {
    Integer r, g, b;
};

// ColorToRGB comes first because a system colour such as clBtnFace holds an index in its low bits,
// not channels.
Channels Split(TColor color) {
    const Cardinal rgb = ColorToRGB(color);
    return {static_cast<Integer>(rgb & 0xFF), static_cast<Integer>((rgb >> 8) & 0xFF),
            static_cast<Integer>((rgb >> 16) & 0xFF)};
}

TColor Join(Integer r, Integer g, Integer b) {
    // Clamping comes before the shifts, as a channel of 256 or -1 would spill into its neighbours'
    // bits.
    auto clamp = [](Integer v) { return std::clamp<Integer>(v, 0, 255); };
    return static_cast<TColor>(clamp(r) | (clamp(g) << 8) | (clamp(b) << 16));
}

// Replaces every pixel of the bitmap by what Map makes of it.
template <class F>
void MapPixels(TBitmap* bitmap, F map) {
    if (!bitmap || bitmap->Empty()) return;
    // The loop steps four bytes a pixel, so other formats are converted first; the bitmap stays
    // 32-bit afterwards.
    if (bitmap->PixelFormat() != pf32bit) bitmap->SetPixelFormat(pf32bit);
    for (Integer y = 0; y < bitmap->Height(); ++y) {
        auto* row = static_cast<Byte*>(bitmap->ScanLine(y));
        for (Integer x = 0; x < bitmap->Width(); ++x) {
            Byte* p = row + 4 * x;  // blue, green, red, unused
            const Cardinal rgb = ColorToRGB(map(Join(p[2], p[1], p[0])));
            p[0] = static_cast<Byte>((rgb >> 16) & 0xFF);
            p[1] = static_cast<Byte>((rgb >> 8) & 0xFF);
            p[2] = static_cast<Byte>(rgb & 0xFF);
        }
    }
    bitmap->SetModified(true);
}

}  // namespace

TColor LightenColor(TColor Color, Integer Percent) {
    const Integer percent = std::clamp<Integer>(Percent, 0, 100);
    const Channels c = Split(Color);
    // Percent 50 takes a channel of 100 to 178: 155 * 50 / 100 is 77.5, which Round makes 78.
    auto lift = [&](Integer v) { return v + static_cast<Integer>(Round((255 - v) * percent / 100.0)); };
    return Join(lift(c.r), lift(c.g), lift(c.b));
}

TColor DarkenColor(TColor Color, Integer Amount) {
    const Channels c = Split(Color);
    return Join(c.r - Amount, c.g - (Amount - 2), c.b - Amount);
}

TColor GrayColor(TColor Color, Integer Amount) {
    const Channels c = Split(Color);
    // (30, 60, 90) with Amount 20 gives 60 + 20 = 80; Join holds a negative sum at 0.
    const Integer g = std::min<Integer>((c.r + c.g + c.b) / 3 + Amount, 240);
    return Join(g, g, g);
}

TColor AverageColor(std::initializer_list<TColor> Colors) {
    const auto n = static_cast<Integer>(Colors.size());
    if (n == 0) return clBlack;
    Integer r = 0, g = 0, b = 0;
    for (TColor color : Colors) {
        const Channels c = Split(color);
        // Each share is truncated before it is added: two whites give 127 + 127 = 254.
        r += c.r / n;
        g += c.g / n;
        b += c.b / n;
    }
    return Join(r, g, b);
}

void GrayBitmap(TBitmap* Bitmap, Integer Amount) {
    MapPixels(Bitmap, [&](TColor c) { return GrayColor(c, Amount); });
}

void DimBitmap(TBitmap* Bitmap, Integer Percent) {
    MapPixels(Bitmap, [&](TColor c) { return LightenColor(c, std::min<Integer>(Percent, 100)); });
}
