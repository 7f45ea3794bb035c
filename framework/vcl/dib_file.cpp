/*
 * Checks bitmap and icon data before the rest of the program builds a picture from it. ReadDibFile
 * walks a stream in file order, from headers through colour table to pixels, and compares the
 * declared sizes with the bytes present before it allocates the pixel buffer; a failed check ends
 * in InvalidBitmap, which throws. IconImageFault does a similar job on an image already in memory,
 * but returns its reason as text so that the caller can report it. Both use DibRowBytes for the
 * length of a row, and do their size arithmetic in 64 bits so that large declared values cannot
 * wrap.
 */
#include "framework/vcl/dib_file.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "framework/rtl/exceptions.h"

namespace {

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(L"Bitmap image is not valid"); }

// The largest picture a file may declare: 2^28 pixels (1 GiB at 32 bits).
constexpr Int64 kMaxPixels = Int64{1} << 28;
// Each two bytes of run-length data draw at most 255 pixels; a picture larger than
// its runs can draw is refused rather than allocated.
constexpr Int64 kMaxPixelsPerRunByte = 128;

}  // namespace

// Adding 31 before the division rounds the bits up to whole 32-bit units: 3 pixels of 24 bits are
// 72 bits, (72 + 31) / 32 = 3 units, so 12 bytes.
Int64 DibRowBytes(Int64 width, int bitsPerPixel) {
    if (width < 0 || bitsPerPixel <= 0 || bitsPerPixel > 32) return -1;
    const Int64 bytes = (width * bitsPerPixel + 31) / 32 * 4;
    return bytes > INT32_MAX ? -1 : bytes;
}

// The header and colour table are filled in as the checks proceed, so after an exception dib may
// hold part of the file; use it only after a normal return.
void ReadDibFile(TStream* stream, TDibFile& dib) {
    // Info() hands out the header as a BITMAPINFO, which expects the colours directly behind it;
    // padding between the two fields would shift the whole table.
    static_assert(offsetof(TDibFile, colors) == sizeof(BITMAPINFOHEADER));
    const Int64 start = stream->Position();
    // Offsets in the file count from its own first byte, which need not be the start of the
    // stream, so they are measured from here.
    const Int64 available = stream->Size() - start;
    BITMAPFILEHEADER file{};
    if (available < static_cast<Int64>(sizeof(file) + sizeof(BITMAPINFOHEADER))) InvalidBitmap();
    stream->ReadBuffer(&file, sizeof(file));
    if (file.bfType != 0x4D42) InvalidBitmap();
    DWORD headerSize = 0;
    stream->ReadBuffer(&headerSize, sizeof(headerSize));
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > 1024 ||
        static_cast<Int64>(sizeof(file) + headerSize) > available)
        InvalidBitmap();
    BITMAPINFOHEADER& h = dib.header;
    h.biSize = headerSize;
    // The size field has been read already, so the rest of the header goes in 4 bytes further on.
    stream->ReadBuffer(reinterpret_cast<Byte*>(&h) + 4, sizeof(BITMAPINFOHEADER) - 4);
    // Skips what a longer header adds: 84 bytes for one of 124. The stream then stands at the
    // colour table.
    stream->Seek(headerSize - sizeof(BITMAPINFOHEADER), soCurrent);

    // Sizes first, in 64 bits, before any of them is trusted.
    if (h.biHeight == INT32_MIN) InvalidBitmap();
    // A negative height marks rows stored from the top down; the checks work on its absolute
    // value, taken in 64 bits.
    const Int64 width = h.biWidth, height = h.biHeight < 0 ? -Int64{h.biHeight} : Int64{h.biHeight};
    const int depth = h.biBitCount;
    if (width <= 0 || height <= 0 || width * height > kMaxPixels || h.biPlanes != 1) InvalidBitmap();
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) InvalidBitmap();
    const bool rle = (h.biCompression == BI_RLE8 && depth == 8) || (h.biCompression == BI_RLE4 && depth == 4);
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS && !rle) InvalidBitmap();
    if (h.biCompression == BI_BITFIELDS && depth != 16 && depth != 32) InvalidBitmap();
    // Run-length data has no top-down form.
    if (rle && h.biHeight < 0) InvalidBitmap();

    // The colour table (or the bit-field masks) follows the header.
    Int64 colors = depth <= 8 ? (h.biClrUsed ? Int64{h.biClrUsed} : Int64{1} << depth) : 0;
    // dib.colors has 256 entries; this bound keeps the read below inside it.
    if (colors > 256) InvalidBitmap();
    // With the short header the three masks stand where a colour table would and take the first
    // three entries of dib.colors. The depth is 16 or 32 here, so no palette is displaced.
    if (h.biCompression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER)) colors = 3;
    if (static_cast<Int64>(sizeof(file) + headerSize) + colors * 4 > available) InvalidBitmap();
    if (colors) stream->ReadBuffer(dib.colors, static_cast<Integer>(colors * sizeof(RGBQUAD)));
    // The masks of a larger header are already part of it; GDI reads only this much.
    h.biSize = sizeof(BITMAPINFOHEADER);
    if (h.biCompression == BI_BITFIELDS && headerSize > sizeof(BITMAPINFOHEADER)) {
        // The masks lie 40 bytes into the longer header, which the stream has already passed,
        // hence the seek back.
        stream->Seek(start + sizeof(file) + 40, soBeginning);
        stream->ReadBuffer(dib.colors, 3 * sizeof(DWORD));
    }

    // The pixel data must be there, whole, before it is read.
    const Int64 offset = file.bfOffBits;
    if (offset < static_cast<Int64>(sizeof(file) + sizeof(BITMAPINFOHEADER)) || offset > available) InvalidBitmap();
    const Int64 present = available - offset;
    Int64 bitsSize;
    if (rle) {
        bitsSize = h.biSizeImage;
        // The length of run data cannot be worked out from the dimensions, so the declared size is
        // used and weighed against them: 1000 x 1000 pixels need at least 7813 bytes, as 7812 *
        // 128 is 999,936.
        if (bitsSize <= 0 || bitsSize > present || width * height > bitsSize * kMaxPixelsPerRunByte) InvalidBitmap();
    } else {
        const Int64 rowBytes = DibRowBytes(width, depth);
        // Dividing the bytes present gives the longest row that can be whole: with 23 bytes for 2
        // rows that is 11, so rows of 12 are refused.
        if (rowBytes <= 0 || rowBytes > present / height) InvalidBitmap();
        bitsSize = rowBytes * height;
    }
    dib.pixels.resize(static_cast<size_t>(bitsSize));
    stream->Seek(start + offset, soBeginning);
    stream->ReadBuffer(dib.pixels.data(), static_cast<Integer>(bitsSize));
    dib.width = static_cast<Integer>(width);
    // This height is positive; the row direction remains in the sign of header.biHeight.
    dib.height = static_cast<Integer>(height);
    dib.depth = depth;
}

String IconImageFault(const Byte* data, size_t size, int entryWidth, int entryHeight) {
    const Int64 width = entryWidth ? entryWidth : 256, height = entryHeight ? entryHeight : 256;
    const auto number = [](Int64 value) { return std::to_wstring(value); };
    const String entrySize = number(width) + L" x " + number(height);
    static constexpr Byte kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0) {
        // The header chunk comes first: length 13, "IHDR", width and height big-endian.
        const auto big = [data](size_t at) {
            return DWORD{data[at]} << 24 | DWORD{data[at + 1]} << 16 | DWORD{data[at + 2]} << 8 | data[at + 3];
        };
        // Signature 8, chunk length and type 8, header data 13 and checksum 4 make 33 bytes; past
        // this test the reads up to data[28] are in bounds.
        if (size < 8 + 8 + 13 + 4 || big(8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
            return L"its PNG data has no header chunk";
        const Int64 pngWidth = big(16), pngHeight = big(20);
        if (pngWidth != width || pngHeight != height)
            return L"its PNG header gives " + number(pngWidth) + L" x " + number(pngHeight) +
                   L" pixels, its directory entry " + entrySize;
        // Bit depth, colour type, compression, filter and interlace at 24..28: the depths
        // each colour type has (grey, colour, palette, grey and alpha, colour and alpha),
        // method 0 for compression and filter, no interlace or Adam7.
        const int depth = data[24], colour = data[25];
        const bool depthFits = colour == 0   ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                               : colour == 3 ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                               : colour == 2 || colour == 4 || colour == 6 ? depth == 8 || depth == 16
                                                                           : false;
        if (!depthFits || data[26] != 0 || data[27] != 0 || data[28] > 1)
            return L"its PNG header gives bit depth " + number(depth) + L", colour type " + number(colour) +
                   L", compression " + number(data[26]) + L", filter " + number(data[27]) + L" and interlace " +
                   number(data[28]);
        return {};
    }
    BITMAPINFOHEADER h{};
    if (size < sizeof(h)) return L"it is too short for a bitmap header";
    std::memcpy(&h, data, sizeof(h));
    if (h.biSize < sizeof(h) || h.biSize > size) return L"its header size is " + number(h.biSize);
    // Colour rows, then as many mask rows: the header counts both.
    if (h.biWidth != width || h.biHeight != 2 * height)
        return L"its header gives " + number(h.biWidth) + L" x " + number(h.biHeight) +
               L" pixels of colour and mask, its directory entry " + entrySize;
    if (h.biPlanes != 1) return L"it has " + number(h.biPlanes) + L" planes";
    const int depth = h.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return L"its bit count is " + number(depth);
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32)))
        return L"its compression is " + number(h.biCompression) + L" on " + number(depth) + L" bits";
    // A count given at more than 8 bits still takes up room in the data, so it is included.
    Int64 colors = depth <= 8 && !h.biClrUsed ? Int64{1} << depth : Int64{h.biClrUsed};
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(h)) colors += 3;
    // For 32 x 32 at 8 bits with a full palette: 40 + 256 * 4 + (32 + 4) * 32 = 2216 bytes.
    const Int64 needed = Int64{h.biSize} + colors * 4 + (DibRowBytes(width, depth) + DibRowBytes(width, 1)) * height;
    if (needed > static_cast<Int64>(size))
        return L"it holds " + number(static_cast<Int64>(size)) + L" bytes of the " + number(needed) +
               L" its header declares";
    return {};
}
