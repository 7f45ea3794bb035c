// Bitmap files read and checked before anything is made of them.
#pragma once

#include "framework/rtl/win32.h"

#include <vector>

#include "framework/rtl/streams.h"

// A bitmap file's header, colour table (or bit-field masks) and pixel data.
struct TDibFile {
    BITMAPINFOHEADER header{};  // the colour table follows it, as BITMAPINFO wants
    RGBQUAD colors[256]{};
    std::vector<Byte> pixels;
    Integer width = 0;
    Integer height = 0;
    int depth = 0;  // bits per pixel

    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(&header); }
};

// Reads a bitmap file from the stream's position. Every size the file declares is
// checked against the bytes the stream holds before anything is allocated; a file
// that is damaged, or declares more than it holds, raises EInvalidGraphic
// "Bitmap image is not valid".
void ReadDibFile(TStream* stream, TDibFile& dib);

// Bytes of one row of pixels, rows padded to 32 bits; -1 when it does not fit an Integer.
Int64 DibRowBytes(Int64 width, int bitsPerPixel);

// Checks one image of an icon or cursor file against the size its directory entry
// gives (0 meaning 256) before the platform sees it: a bitmap header, colour table,
// colour rows and mask rows, all there, or a PNG file of that size whose header's depth,
// colour type and methods are the format's. Returns why it
// is refused; empty when it is sound.
String IconImageFault(const Byte* data, size_t size, int entryWidth, int entryHeight);
