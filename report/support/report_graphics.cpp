/*
 * Cuts strips of button images into image lists and draws bitmaps and other graphics on a canvas.
 * Both the cutting and the stretched drawing go through a 32-bit bitmap, which gives a known
 * layout of four bytes a pixel. Masking is left to an image list, for the tiles as for a single
 * transparent bitmap. Temporary bitmaps and lists live no longer than the call.
 */
#include "report/support/report_graphics.h"

#include "framework/rtl/win32.h"

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/metafile.h"

namespace {

// Light grey that white becomes in the grey images.
constexpr Byte kGreyLevel = 224;

// Turns the pure white pixels of a 32-bit bitmap light grey (in place: the
// bitmap's memory is the one its canvas draws with).
void GreyWhite(TBitmap& Tile) {
    for (Integer y = 0; y < Tile.Height(); ++y) {
        auto* pixel = static_cast<Byte*>(Tile.ScanLine(y));
        // Steps by 4 bytes, so the bitmap must be 32-bit; the fourth byte is left as it is.
        for (Integer x = 0; x < Tile.Width(); ++x, pixel += 4)
            if (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255) pixel[0] = pixel[1] = pixel[2] = kGreyLevel;
    }
}

}  // namespace

void CutImages(TBitmap* Strip, Integer Width, Integer Height, TImageList* GreyList, TImageList* List) {
    if (!Strip || !List || Width <= 0 || Height <= 0) return;
    TBitmap tile;
    tile.SetPixelFormat(pf32bit);
    tile.SetSize(Width, Height);
    bool toGrey = false;
    for (Integer top = 0; top + Height <= Strip->Height(); top += Height) {
        // Whole tiles only: a strip 40 wide with 16-wide tiles gives those at 0 and 16, as 32 + 16
        // passes the edge.
        for (Integer left = 0; left + Width <= Strip->Width(); left += Width) {
            tile.Canvas()->CopyRect(TRect(0, 0, Width, Height), Strip->Canvas(),
                                    TRect(left, top, left + Width, top + Height));
            TImageList* target = List;
            if (GreyList && toGrey) {
                GreyWhite(tile);
                target = GreyList;
            }
            // The alternation runs on from one row to the next; with an odd number of tiles in a
            // row, the next row starts with the other list.
            if (GreyList) toGrey = !toGrey;
            // The transparent colour is asked for after the greying, so it fits the pixels the
            // tile has now.
            target->AddMasked(&tile, tile.TransparentColor());
        }
    }
}

void DrawTransparent(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap) {
    if (!Bitmap || Bitmap->Empty()) return;
    // A list of one image, sized to the bitmap, does the masking.
    TImageList list(nullptr, Bitmap->Width(), Bitmap->Height());
    list.AddMasked(Bitmap, Bitmap->TransparentColor());
    list.Draw(Canvas, X, Y, 0);
}

void DrawGraphic(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    if (dynamic_cast<TMetafile*>(Graphic)) {
        Canvas->StretchDraw(Rect, Graphic);
        return;
    }
    const Integer width = Graphic->Width(), height = Graphic->Height();
    if (width <= 0 || height <= 0) return;
    TBitmap image;
    image.SetPixelFormat(pf32bit);
    image.SetSize(width, height);
    image.Canvas()->Draw(0, 0, Graphic);
    const void* bits = image.ScanLine(0);  // rows top first, one after the other

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height tells Windows that the top row comes first, matching bits, which starts at
    // row 0; a positive one would draw the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = Canvas->Handle();
    auto* bitmap = dynamic_cast<TBitmap*>(Graphic);
    // 0 means the mode was not changed, or could not be, and leaves nothing to restore.
    const int oldMode = bitmap && bitmap->Monochrome() ? 0 : SetStretchBltMode(dc, COLORONCOLOR);
    TScopeExit restoreMode([&] {
        if (oldMode) SetStretchBltMode(dc, oldMode);
    });
    StretchDIBits(dc, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), 0, 0, width, height, bits, &info,
                  DIB_RGB_COLORS, SRCCOPY);
}
