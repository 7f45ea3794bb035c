// Drawing tested on pixels: a 24-bit bitmap to paint into and read back, and
// the colour helpers the checks compare with.
#pragma once

#include "framework/vcl/bitmap.h"
#include "tests/support/test_support.h"

namespace qvtest {

// The RGB value `color` paints as (a system colour resolved to the current one).
TColor Rgb(TColor color);

// Whether each of the three channels of `a` and `b` differs by at most `tolerance`.
bool Near(TColor a, TColor b, int tolerance);

// Makes `bitmap` a 24-bit bitmap of the size, filled with `color`.
void Fill(TBitmap& bitmap, Integer width, Integer height, TColor color);

// The smallest rectangle holding every pixel of `color` in `area` (or the whole
// bitmap), or with `other` every pixel that is not `color`; a rectangle with
// Right < Left when there is none.
TRect PixelBounds(TBitmap& bitmap, TColor color, bool other, const TRect& area);
TRect PixelBounds(TBitmap& bitmap, TColor color, bool other = false);

// The smallest rectangle holding every pixel that is not `background`: what was drawn on it.
inline TRect InkBounds(TBitmap& bitmap, TColor background) { return PixelBounds(bitmap, background, true); }

// How many pixels in `area` (or the whole bitmap) show `color`.
int CountPixels(TBitmap& bitmap, TColor color, const TRect& area);
int CountPixels(TBitmap& bitmap, TColor color);

// Keeps what a test saw as a picture for people to look at after the run: a
// bitmap file `name`.bmp in the folder "artefacts" beside the test program.
// Gives the file's path, empty when it could not be written.
String KeepArtefact(const Pixels& pixels, const String& name);

// A bitmap for a drawing test: a fixture derives from it (beside ::testing::Test)
// and paints into `bitmap`.
struct BitmapFixture {
    BitmapFixture() = default;
    BitmapFixture(Integer width, Integer height, TColor background) { Reset(width, height, background); }

    // Starts again on a 24-bit bitmap of the size filled with `background`.
    void Reset(Integer width, Integer height, TColor background) { Fill(bitmap, width, height, background); }
    // The RGB value of pixel (x, y).
    TColor At(int x, int y) { return bitmap.Canvas()->Pixels(x, y); }
    // How many pixels in `area` (or the whole bitmap) show `color` (a system colour is resolved).
    int Count(TColor color, const TRect& area) { return CountPixels(bitmap, Rgb(color), area); }
    int Count(TColor color) { return CountPixels(bitmap, Rgb(color)); }
    // The smallest rectangle in `area` (or the whole bitmap) holding the pixels of `color`
    // (a system colour is resolved); Right < Left when there is none.
    TRect BoundsOf(TColor color, const TRect& area) { return PixelBounds(bitmap, Rgb(color), false, area); }
    TRect BoundsOf(TColor color) { return PixelBounds(bitmap, Rgb(color)); }

    TBitmap bitmap;
};

}  // namespace qvtest
