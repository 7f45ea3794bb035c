// The metafile reader against the platform's player: records whose state the player reads
// are refused before it faults on them, the drawing bound follows the mapping, pen and font
// the player really plays with, and the records of the older bitmap blts are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/metafile_records.h"
#include "tests/framework/vcl/metafile_fixture.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::BitmapInfoHeader;
using qvtest::EmfOf;
using qvtest::EmfRecord;
using qvtest::FloatBits;
using qvtest::FontOf;
using qvtest::Get;
using qvtest::kFirstRecord;
using qvtest::Pen;
using qvtest::Put;
using qvtest::Select;
using qvtest::Shape;
using qvtest::TextAt;
using qvtest::WmfOf;
using qvtest::WmfRecord;
using qvtest::WorldTransform;

namespace {

// A 4 x 4 bitmap of 24 bits, its header and bits: 88 bytes.
std::string SourceBitmap() { return BitmapInfoHeader(4, 4, 24) + std::string(48, '\x40'); }

// A mask blt (128 bytes) or parallelogram blt (140) of a 4 x 4 source bitmap after its fixed
// part onto 10 x 10 at the origin, its mask's header at `maskAt` with a mask of no bytes.
std::string BltWithMaskAt(DWORD type, LONG maskAt) {
    const bool plg = type == EMR_PLGBLT;
    std::vector<LONG> fields(plg ? 33 : 30, 0);
    const auto put = [&](size_t offset, LONG value) { fields[(offset - 8) / 4] = value; };
    const LONG fixed = plg ? 140 : 128;
    if (plg) {  // three points at 24, the source's size at 56
        put(32, 10);
        put(44, 10);
        put(56, 4);
        put(60, 4);
    } else {  // destination and size at 24, the raster operation at 40
        put(32, 10);
        put(36, 10);
        put(40, SRCCOPY);
    }
    const size_t source = plg ? 96 : 84;  // header offset, size, bits offset, size
    put(source, fixed);
    put(source + 4, 40);
    put(source + 8, fixed + 40);
    put(source + 12, 48);
    put(plg ? 124 : 112, maskAt);
    return EmfRecord(type, fields, SourceBitmap());
}

std::string Mode(LONG mode) { return EmfRecord(EMR_SETMAPMODE, {mode}); }
std::string Transform(float m11, float m12, float m21, float m22, float dx, float dy) {
    return EmfRecord(EMR_SETWORLDTRANSFORM,
                     {FloatBits(m11), FloatBits(m12), FloatBits(m21), FloatBits(m22), FloatBits(dx), FloatBits(dy)});
}
std::string Modify(DWORD mode, float m11, float m12, float m21, float m22, float dx, float dy) {
    return EmfRecord(EMR_MODIFYWORLDTRANSFORM, {FloatBits(m11), FloatBits(m12), FloatBits(m21), FloatBits(m22),
                                                FloatBits(dx), FloatBits(dy), static_cast<LONG>(mode)});
}
std::string Extents(DWORD type, LONG x, LONG y) { return EmfRecord(type, {x, y}); }
std::string LineTo(LONG x, LONG y) { return EmfRecord(EMR_LINETO, {x, y}); }

// The byte the record `index` of `records` starts at in EmfOf's metafile.
size_t RecordAt(const std::vector<std::string>& records, size_t index) {
    size_t at = kFirstRecord;
    for (size_t i = 0; i < index; ++i) at += records[i].size();
    return at;
}

}  // namespace

TEST(MetafilePlayer, RecordsWhoseStateThePlayerReadsAreCheckedBeforeItIsGiven) {
    // Each faulted inside the platform's player when drawn.
    const struct {
        const char* what;
        std::vector<std::string> records;
        size_t fault;
        const wchar_t* words;
    } cases[] = {
        {"a restore of -2^31 (140 bytes)",
         {EmfRecord(EMR_RESTOREDC, {INT32_MIN})},
         0,
         L"record 2 (type 34), its byte 8: restores the state -2147483648"},
        {"a restore of -2^31 after a save",
         {EmfRecord(EMR_SAVEDC, {}), EmfRecord(EMR_RESTOREDC, {INT32_MIN})},
         1,
         L"record 3 (type 34), its byte 8: restores the state -2147483648"},
        {"a mask blt's mask header at 1 MB, no mask bytes",
         {BltWithMaskAt(EMR_MASKBLT, 1 << 20)},
         0,
         L"record 2 (type 78), its byte 112: places none"},
        {"a parallelogram blt's mask header at 1 MB, no mask bytes",
         {BltWithMaskAt(EMR_PLGBLT, 1 << 20)},
         0,
         L"record 2 (type 79), its byte 124: places none"},
        {"a mask blt's mask header a byte past its end",
         {BltWithMaskAt(EMR_MASKBLT, 217)},
         0,
         L"record 2 (type 78), its byte 112: places none, which the player reads there all the same, at its byte "
         L"217, past its 216 bytes"},
    };
    for (const auto& c : cases)
        qvtest::ExpectMetafileRefused(EmfOf(c.records), RecordAt(c.records, c.fault), c.words, c.what);

    // A blt of a mask of none at 0 whose bits are counted: the source's 48 bytes.
    const auto maskOfNoneWithBits = [](DWORD type) {
        std::string blt = BltWithMaskAt(type, 0);
        const bool plg = type == EMR_PLGBLT;
        Put<DWORD>(blt, plg ? 132 : 120, plg ? 180 : 168);  // the mask's bits offset, then size
        Put<DWORD>(blt, plg ? 136 : 124, 48);
        return blt;
    };
    // What the platform plays unharmed draws, and saves to bytes that load and save the same:
    // restores of states saved or not, masks of none at the record's end or at 0, with bits
    // counted or not.
    const struct {
        const char* what;
        std::vector<std::string> records;
    } sound[] = {
        {"a restore of -1 after a save", {EmfRecord(EMR_SAVEDC, {}), EmfRecord(EMR_RESTOREDC, {-1})}},
        {"a restore of -4096 with none saved", {EmfRecord(EMR_RESTOREDC, {-4096})}},
        {"a mask blt's mask of none at its end", {BltWithMaskAt(EMR_MASKBLT, 216)}},
        {"a mask blt's mask of none at 0", {BltWithMaskAt(EMR_MASKBLT, 0)}},
        {"a parallelogram blt's mask of none at its end", {BltWithMaskAt(EMR_PLGBLT, 228)}},
        {"a mask blt's mask of none with bits counted", {maskOfNoneWithBits(EMR_MASKBLT)}},
        {"a parallelogram blt's mask of none with bits counted", {maskOfNoneWithBits(EMR_PLGBLT)}},
    };
    for (const auto& c : sound) {
        std::vector<std::string> records = c.records;
        records.push_back(Shape(EMR_RECTANGLE, 0, 0, 20, 20));
        TMetafile metafile;
        const TRect ink = qvtest::LoadAndDraw(EmfOf(records), c.what, metafile);
        EXPECT_NEAR(ink.Right, 20, 1) << c.what;
        const std::string saved = qvtest::Saved(metafile, true);
        TStringStream stream(saved);
        TMetafile again;
        bool loaded = false;
        EXPECT_NO_THROW({
            again.LoadFromStream(&stream);
            loaded = true;
        }) << c.what;
        if (loaded) {
            EXPECT_EQ(qvtest::Saved(again, true), saved) << c.what;
        }
    }
}

TEST(MetafilePlayer, TheBoundRefusesAFontTooHighThoughNotTooWide) {
    // The player's font is drawn 16 high and 7 wide: under 20, 320 pixels high, past the
    // bound's 160, and 140 wide, within it. (A font made 0 high the platform draws at its
    // device size whatever the mapping, and no font is drawn higher here than made.)
    const LONG stockFont = static_cast<LONG>(0x80000000u | SYSTEM_FONT);
    const struct {
        const char* what;
        std::vector<std::string> records;
    } cases[] = {
        {"the default font under 20", {WorldTransform(EMR_SETWORLDTRANSFORM, 20), TextAt(0, 0)}},
        {"the stock font under 20",
         {WorldTransform(EMR_SETWORLDTRANSFORM, 20), EmfRecord(EMR_SELECTOBJECT, {stockFont}), TextAt(0, 0)}},
    };
    for (const auto& c : cases)
        qvtest::ExpectMetafileRefused(EmfOf(c.records), RecordAt(c.records, c.records.size() - 1),
                                      L"its byte 36: draws with a font 320.00 pixels high", c.what);
    // Under 10, 160 pixels high: drawn.
    TMetafile metafile;
    qvtest::LoadAndDraw(EmfOf({WorldTransform(EMR_SETWORLDTRANSFORM, 10), TextAt(0, 0)}), "under 10", metafile);
    // A font made 0 high is drawn at its device size under any scale, unlike the player's
    // own: under 11 to 22 the player's would pass the bound, this one is drawn.
    for (const float scale : {11.0f, 16.0f, 22.0f}) {
        TMetafile made;
        qvtest::LoadAndDraw(EmfOf({FontOf(0), Select(1), WorldTransform(EMR_SETWORLDTRANSFORM, scale), TextAt(0, 0)}),
                            "a font made 0 high under " + std::to_string(scale), made);
    }
}

TEST(MetafilePlayer, BitmapsOfDepthsAndCompressionsTheFormatDoesNotHoldAreRefused) {
    // A stretch of a 4 x 4 bitmap at the given depth and compression, room for its colours
    // and rows at 32 bits: depths are 1, 4, 8, 16, 24 and 32, bit fields go with 16 and 32.
    const auto stretch = [](WORD bits, DWORD compression) {
        std::string info = BitmapInfoHeader(4, 4, bits);
        Put<DWORD>(info, 16, compression);
        info += std::string((bits <= 8 ? 4 << bits : 0) + (compression == BI_BITFIELDS ? 12 : 0), '\0');
        const LONG infoBytes = static_cast<LONG>(info.size());
        return EmfRecord(
            EMR_STRETCHDIBITS,
            {0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 80, infoBytes, 80 + infoBytes, 64, DIB_RGB_COLORS, SRCCOPY, 10, 10},
            info + std::string(64, '\0'));
    };
    for (const WORD bits : {2, 3, 7, 12, 31}) {
        qvtest::ExpectMetafileRefused(EmfOf({stretch(bits, BI_RGB)}), kFirstRecord,
                                      L"record 2 (type 81), its byte 48: holds a bitmap of " + std::to_wstring(bits) +
                                          L" bits a pixel in compression 0",
                                      "bit count " + std::to_string(bits));
    }
    for (const WORD bits : {1, 4, 8, 24}) {
        qvtest::ExpectMetafileRefused(EmfOf({stretch(bits, BI_BITFIELDS)}), kFirstRecord,
                                      L"record 2 (type 81), its byte 48: holds a bitmap of " + std::to_wstring(bits) +
                                          L" bits a pixel in compression 3",
                                      "bit fields on " + std::to_string(bits));
    }
    // The depths the format has draw, and are kept through a save as a placeable metafile:
    // the platform writes as many bytes of the bitmap as its header counts (here 0, which
    // leaves uncompressed rows uncounted).
    for (const WORD bits : {1, 4, 8, 16, 24, 32}) {
        const std::string what = "bit count " + std::to_string(bits);
        TMetafile metafile;
        qvtest::LoadAndDraw(EmfOf({stretch(bits, BI_RGB)}), what, metafile);
        TStringStream saved(qvtest::Saved(metafile, false));
        TMetafile copy;
        EXPECT_NO_THROW(copy.LoadFromStream(&saved)) << what;
    }
}

TEST(MetafilePlayer, TheBoundFollowsTheMappingPenAndFontThePlayerDrawsWith) {
    // Each ran for seconds or did not end in the platform's player, where the bound reckoned
    // a mapping, pen or font of its own; each is refused where it would draw, or drawn at
    // once. The frame is 40 pixels: the bound reaches 160 around it.
    const LONG stockFont = static_cast<LONG>(0x80000000u | SYSTEM_FONT);
    const struct {
        const char* what;
        std::vector<std::string> records;
        size_t fault;  // the record refused, if it is
        const wchar_t* words;
    } cases[] = {
        {"the default font under 300",
         {WorldTransform(EMR_SETWORLDTRANSFORM, 300), TextAt(0, 0)},
         1,
         L"its byte 36: draws with a font"},
        {"a stock font under 300",
         {WorldTransform(EMR_SETWORLDTRANSFORM, 300), EmfRecord(EMR_SELECTOBJECT, {stockFont}), TextAt(0, 0)},
         2,
         L"its byte 36: draws with a font"},
        {"a font of height 0 under 300",
         {FontOf(0), Select(1), WorldTransform(EMR_SETWORLDTRANSFORM, 300), TextAt(0, 0)},
         3,
         L"its byte 36: draws with a font"},
        {"a font of height 0 in a window of 1 on a viewport of 300",
         {FontOf(0), Select(1), Mode(MM_ANISOTROPIC), Extents(EMR_SETWINDOWEXTEX, 1, 1),
          Extents(EMR_SETVIEWPORTEXTEX, 300, 300), TextAt(0, 0)},
         5,
         L"its byte 36: draws with a font"},
        {"a singular transform after one of 10,000,000, a pen 1 wide",
         {Pen(1), Select(1), WorldTransform(EMR_SETWORLDTRANSFORM, 1e7f), Transform(0, 0, 0, 0, 0, 0), LineTo(0, 0)},
         4,
         L"draws with a pen 10000000.00 pixels wide"},
        {"a transform modified in mode 4 after one of 10,000,000, a pen 1 wide",
         {Pen(1), Select(1), WorldTransform(EMR_SETWORLDTRANSFORM, 1e7f), Modify(4, 1, 0, 0, 1, 0, 0), LineTo(0, 0)},
         4,
         L"draws with a pen 10000000.00 pixels wide"},
        {"a window of 4 scaled by 2^30: 2^32, 0 in 32 bits",
         {Mode(MM_ANISOTROPIC), Extents(EMR_SETWINDOWEXTEX, 4, 4), Extents(EMR_SETVIEWPORTEXTEX, 300, 300),
          EmfRecord(EMR_SCALEWINDOWEXTEX, {1 << 30, 1, 1 << 30, 1}), TextAt(0, 0)},
         4,
         L"its byte 36: draws with a font"},
        {"a window of 641 scaled by 6,700,417: 2^32 + 1, 1 in 32 bits",
         {Mode(MM_ANISOTROPIC), Extents(EMR_SETWINDOWEXTEX, 641, 641), Extents(EMR_SETVIEWPORTEXTEX, 300, 300),
          EmfRecord(EMR_SCALEWINDOWEXTEX, {6700417, 1, 6700417, 1}), TextAt(0, 0)},
         4,
         L"its byte 36: draws with a font"},
        {"a window of 1,000 scaled by 1/2,000: 0 in integers",
         {Mode(MM_ANISOTROPIC), Extents(EMR_SETWINDOWEXTEX, 1000, 1000), Extents(EMR_SETVIEWPORTEXTEX, 300, 300),
          EmfRecord(EMR_SCALEWINDOWEXTEX, {1, 2000, 1, 2000}), TextAt(0, 0)},
         4,
         L"its byte 36: draws with a font"},
    };
    for (const auto& c : cases) {
        const std::string bytes = EmfOf(c.records);
        TMetafile metafile;
        TStringStream stream(bytes);
        try {
            metafile.LoadFromStream(&stream);
        } catch (const EInvalidGraphic& e) {
            const std::wstring record =
                L"Metafile is not valid: byte " + std::to_wstring(RecordAt(c.records, c.fault)) + L": record " +
                std::to_wstring(c.fault + 2) + L" (type " + std::to_wstring(Get<DWORD>(c.records[c.fault], 0)) + L")";
            EXPECT_EQ(e.Message().find(record), 0u) << c.what << ": " << e.what();
            EXPECT_NE(e.Message().find(c.words), String::npos) << c.what << ": " << e.what();
            continue;
        }
        TBitmap target;
        qvtest::Fill(target, 400, 400, clWhite);
        qvtest::DrawWithinBound(metafile, target, c.what);
    }
}

namespace {

// A blt of the older form (function 0x0922, or the stretching 0x0B23) of a device-dependent
// bitmap of 4 x 2 pixels at a bit each, onto 20 x 20 at the origin: the raster operation,
// the source's size (0x0B23 only) and origin, the destination's size and origin, then the
// bitmap: type, width, height, bytes a row, planes, bits a pixel, its rows.
std::string DeviceBitmapBlt(WORD function) {
    std::vector<WORD> parameters{LOWORD(SRCCOPY), HIWORD(SRCCOPY)};
    if (function == 0x0B23) parameters.insert(parameters.end(), {2, 4});
    parameters.insert(parameters.end(), {0, 0, 20, 20, 0, 0});
    std::string bitmap(10, '\0');
    Put<WORD>(bitmap, 2, 4);
    Put<WORD>(bitmap, 4, 2);
    Put<WORD>(bitmap, 6, 2);
    bitmap[8] = 1;
    bitmap[9] = 1;
    return WmfRecord(function, parameters, bitmap + std::string("\x50\0\xA0\0", 4));
}

// The pixels of a 40 x 40 bitmap, row by row.
std::vector<TColor> PixelsOf(TBitmap& target) {
    std::vector<TColor> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) pixels.push_back(target.Canvas()->Pixels(x, y));
    return pixels;
}

// The pixels of the metafile drawn over 40 x 40 on white.
std::vector<TColor> PixelsOf(TMetafile& metafile) {
    TBitmap target;
    qvtest::Fill(target, 40, 40, clWhite);
    target.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &metafile);
    return PixelsOf(target);
}

}  // namespace

TEST(MetafilePlayer, BltsOfDeviceBitmapsAreKeptSavedAndDrawnAsThePlatformDrawsThem) {
    for (const WORD function : {WORD(0x0922), WORD(0x0B23)}) {
        const std::string what = "function " + std::to_string(function);
        const std::string bytes = WmfOf({WmfRecord(0x020C, {40, 40}), DeviceBitmapBlt(function)});
        // The platform's own playing of the records makes a blt of a bitmap of them. (Here it
        // makes the bitmap's pixels of what it does not read, so they are not compared.)
        const std::string records = bytes.substr(22);
        const METAFILEPICT picture{MM_ANISOTROPIC, MulDiv(1000, 2540, 1440), MulDiv(1000, 2540, 1440), nullptr};
        TMetafile platform;
        platform.SetHandle(SetWinMetaFileBits(static_cast<UINT>(records.size()),
                                              reinterpret_cast<const BYTE*>(records.data()), nullptr, &picture));
        ASSERT_FALSE(platform.Empty()) << what;
        const DWORD blt = function == 0x0922 ? EMR_BITBLT : EMR_STRETCHBLT;
        const auto bitmapOf = [&](TMetafile& metafile) {
            const std::string emf = qvtest::Saved(metafile, true);
            const size_t at = qvtest::FindRecord(emf, blt);
            if (at == std::string::npos) return std::string();
            const DWORD headerAt = Get<DWORD>(emf, at + 84), headerBytes = Get<DWORD>(emf, at + 88);
            return emf.substr(at + headerAt, headerBytes + Get<DWORD>(emf, at + 96));
        };
        ASSERT_NE(bitmapOf(platform), "") << what;

        TMetafile loaded;
        TStringStream stream(bytes);
        ASSERT_NO_THROW(loaded.LoadFromStream(&stream)) << what;
        const std::string bitmap = bitmapOf(loaded);
        EXPECT_NE(bitmap, "") << what << ": the blt is dropped";
        EXPECT_EQ(bitmap.size(), bitmapOf(platform).size()) << what;
        // A save writes it, bitmap and all, and it draws again as it did.
        TStringStream saved(qvtest::Saved(loaded, false));
        TMetafile copy;
        ASSERT_NO_THROW(copy.LoadFromStream(&saved)) << what;
        EXPECT_EQ(bitmapOf(copy), bitmap) << what;
        EXPECT_EQ(PixelsOf(copy), PixelsOf(loaded)) << what;
    }
    // Without a bitmap: as long as the function's high byte says, plus 3 words.
    for (const WORD function : {WORD(0x0922), WORD(0x0B23)}) {
        const std::string bytes =
            WmfOf({WmfRecord(function, std::vector<WORD>(function >> 8, 0)), WmfRecord(0x041B, {20, 20, 0, 0})});
        TMetafile metafile;
        TStringStream stream(bytes);
        EXPECT_NO_THROW(metafile.LoadFromStream(&stream)) << function;
    }
    // A bitmap larger than its record holds is refused naming its header.
    std::string record = DeviceBitmapBlt(0x0B23);
    Put<WORD>(record, 26 + 4, 3);  // 3 rows of 2 bytes in 4
    qvtest::ExpectMetafileRefused(WmfOf({record}), 40, L"its byte 26: holds a device bitmap of 4 x 3 pixels", "3 rows");
}

namespace {

// A record kind as the file format lays it out: its fixed part's size, type and size
// included, the runs counted in it (the count's offset, its bytes, and each item's bytes;
// a run starts after the fixed part or the run before), and the object index or restore
// it names at byte 8.
struct TFormatRun {
    uint16_t countAt;
    uint8_t countBytes, itemBytes;
};
struct TFormatRecord {
    DWORD type;
    uint16_t fixed;
    std::vector<TFormatRun> runs = {};
    LONG at8 = 0;       // the field at byte 8: an object index, a restore's
    bool whole = true;  // zeros from byte 8 on make a record the player takes
    LONG at12 = 0;      // the field at byte 12: a palette's new size
};

// Written from the format's description of each record, not from the reader's table.
const TFormatRecord kFormatRecords[] = {
    {EMR_POLYBEZIER, 28, {{24, 4, 8}}},
    {EMR_POLYGON, 28, {{24, 4, 8}}},
    {EMR_POLYLINE, 28, {{24, 4, 8}}},
    {EMR_POLYBEZIERTO, 28, {{24, 4, 8}}},
    {EMR_POLYLINETO, 28, {{24, 4, 8}}},
    {EMR_POLYPOLYLINE, 32, {{24, 4, 4}, {28, 4, 8}}},
    {EMR_POLYPOLYGON, 32, {{24, 4, 4}, {28, 4, 8}}},
    {EMR_SETWINDOWEXTEX, 16},
    {EMR_SETWINDOWORGEX, 16},
    {EMR_SETVIEWPORTEXTEX, 16},
    {EMR_SETVIEWPORTORGEX, 16},
    {EMR_SETBRUSHORGEX, 16},
    {EMR_SETPIXELV, 20},
    {EMR_SETMAPPERFLAGS, 12},
    {EMR_SETMAPMODE, 12},
    {EMR_SETBKMODE, 12},
    {EMR_SETPOLYFILLMODE, 12},
    {EMR_SETROP2, 12},
    {EMR_SETSTRETCHBLTMODE, 12},
    {EMR_SETTEXTALIGN, 12},
    {EMR_SETCOLORADJUSTMENT, 32},
    {EMR_SETTEXTCOLOR, 12},
    {EMR_SETBKCOLOR, 12},
    {EMR_OFFSETCLIPRGN, 16},
    {EMR_MOVETOEX, 16},
    {EMR_SETMETARGN, 8},
    {EMR_EXCLUDECLIPRECT, 24},
    {EMR_INTERSECTCLIPRECT, 24},
    {EMR_SCALEVIEWPORTEXTEX, 24},
    {EMR_SCALEWINDOWEXTEX, 24},
    {EMR_SAVEDC, 8},
    {EMR_RESTOREDC, 12, {}, -1},
    {EMR_SETWORLDTRANSFORM, 32},
    {EMR_MODIFYWORLDTRANSFORM, 36},
    {EMR_SELECTOBJECT, 12, {}, 1},
    {EMR_CREATEPEN, 28, {}, 1},
    {EMR_CREATEBRUSHINDIRECT, 24, {}, 1},
    {EMR_DELETEOBJECT, 12, {}, 1},
    {EMR_ANGLEARC, 28},
    {EMR_ELLIPSE, 24},
    {EMR_RECTANGLE, 24},
    {EMR_ROUNDRECT, 32},
    {EMR_ARC, 40},
    {EMR_CHORD, 40},
    {EMR_PIE, 40},
    {EMR_SELECTPALETTE, 12, {}, 1},
    {EMR_CREATEPALETTE, 16, {{14, 2, 4}}, 1},
    {EMR_SETPALETTEENTRIES, 20, {{16, 4, 4}}, 1},
    {EMR_RESIZEPALETTE, 16, {}, 1, true, 1},
    {EMR_REALIZEPALETTE, 8},
    {EMR_EXTFLOODFILL, 24},
    {EMR_LINETO, 16},
    {EMR_ARCTO, 40},
    {EMR_POLYDRAW, 28, {{24, 4, 8}}},  // and as many type bytes after the points
    {EMR_SETARCDIRECTION, 12},
    {EMR_SETMITERLIMIT, 12},
    {EMR_BEGINPATH, 8},
    {EMR_ENDPATH, 8},
    {EMR_CLOSEFIGURE, 8},
    {EMR_FILLPATH, 24},
    {EMR_STROKEANDFILLPATH, 24},
    {EMR_STROKEPATH, 24},
    {EMR_FLATTENPATH, 8},
    {EMR_WIDENPATH, 8},
    {EMR_SELECTCLIPPATH, 12},
    {EMR_ABORTPATH, 8},
    {EMR_GDICOMMENT, 12, {{8, 4, 1}}},
    {EMR_FILLRGN, 32, {{24, 4, 1}}, 0, false},
    {EMR_FRAMERGN, 40, {{24, 4, 1}}, 0, false},
    {EMR_INVERTRGN, 28, {{24, 4, 1}}, 0, false},
    {EMR_PAINTRGN, 28, {{24, 4, 1}}, 0, false},
    {EMR_EXTSELECTCLIPRGN, 16, {{8, 4, 1}}},
    {EMR_BITBLT, 100},
    {EMR_STRETCHBLT, 108},
    {EMR_MASKBLT, 128},
    {EMR_PLGBLT, 140},
    {EMR_SETDIBITSTODEVICE, 76},
    {EMR_STRETCHDIBITS, 80},
    {EMR_EXTCREATEFONTINDIRECTW, 104, {}, 1},
    {EMR_EXTTEXTOUTA, 76},
    {EMR_EXTTEXTOUTW, 76},
    {EMR_POLYBEZIER16, 28, {{24, 4, 4}}},
    {EMR_POLYGON16, 28, {{24, 4, 4}}},
    {EMR_POLYLINE16, 28, {{24, 4, 4}}},
    {EMR_POLYBEZIERTO16, 28, {{24, 4, 4}}},
    {EMR_POLYLINETO16, 28, {{24, 4, 4}}},
    {EMR_POLYPOLYLINE16, 32, {{24, 4, 4}, {28, 4, 4}}},
    {EMR_POLYPOLYGON16, 32, {{24, 4, 4}, {28, 4, 4}}},
    {EMR_POLYDRAW16, 28, {{24, 4, 4}}},
    {EMR_CREATEMONOBRUSH, 32, {}, 1},
    {EMR_CREATEDIBPATTERNBRUSHPT, 32, {}, 1},
    {EMR_EXTCREATEPEN, 52, {{48, 4, 4}}, 1},
    {EMR_POLYTEXTOUTA, 40, {{36, 4, 40}}},
    {EMR_POLYTEXTOUTW, 40, {{36, 4, 40}}},
    {EMR_SETICMMODE, 12},
    {EMR_ALPHABLEND, 108},
    {EMR_SETLAYOUT, 12},
    {EMR_TRANSPARENTBLT, 108},
    {EMR_GRADIENTFILL, 36, {{24, 4, 16}}},
    {120, 16},  // set text justification
};

// The record of `bytes`, zeros from byte 8 on but for the field at 8.
std::string FormatRecord(const TFormatRecord& kind, size_t bytes) {
    std::string r(bytes, '\0');
    Put<DWORD>(r, 0, kind.type);
    Put<DWORD>(r, 4, static_cast<DWORD>(bytes));
    if (kind.at8 && bytes >= 12) Put<LONG>(r, 8, kind.at8);
    if (kind.at12 && bytes >= 16) Put<LONG>(r, 12, kind.at12);
    return r;
}

}  // namespace

TEST(MetafilePlayer, RecordLayoutsAreThoseOfTheFileFormat) {
    const auto refused = [](const std::string& record, const std::wstring& words, const std::string& what) {
        qvtest::ExpectMetafileRefused(EmfOf({record}), kFirstRecord, words, what);
    };
    for (const TFormatRecord& kind : kFormatRecords) {
        const std::string what = "type " + std::to_string(kind.type);
        const std::wstring record = L"record 2 (type " + std::to_wstring(kind.type) + L")";
        // Its fixed part whole, and a word short of it.
        if (kind.whole) {
            TMetafile metafile;
            TStringStream stream(EmfOf({FormatRecord(kind, kind.fixed)}));
            EXPECT_NO_THROW(metafile.LoadFromStream(&stream)) << what << ": " << kind.fixed << " bytes";
        }
        if (kind.fixed > 8)
            refused(FormatRecord(kind, kind.fixed - 4u),
                    record + L" of " + std::to_wstring(kind.fixed - 4) + L" bytes, short of the", what + " short");
        // Each run counting 2 items where its items' bytes hold less (1 byte items: 5 in 4).
        for (const TFormatRun& run : kind.runs) {
            const size_t count = run.itemBytes == 1 ? 5 : 2;
            const size_t room = run.itemBytes == 1 ? 4 : count * run.itemBytes - 4;
            std::string r = FormatRecord(kind, kind.fixed + room);
            if (run.countBytes == 2)
                Put<WORD>(r, run.countAt, static_cast<WORD>(count));
            else
                Put<DWORD>(r, run.countAt, static_cast<DWORD>(count));
            refused(r, record + L", its byte " + std::to_wstring(run.countAt) + L": counts " + std::to_wstring(count),
                    what + " run at " + std::to_string(run.countAt));
        }
    }
}

TEST(MetafilePlayer, ATransformMultipliedOnTheLeftAppliesBeforeTheOneInForce) {
    // In force: y times 4. Multiplied on the left: a quarter turn, (x, y) to (-y, x), which
    // does not commute with it. (0, 50) turns to (-50, 0), then stays; (60, 0) turns to
    // (0, 60), then reaches 240, past the bound's 200. The other way round (0, 50) would
    // reach (-200, 0) and (60, 0) only (0, 60).
    const auto line = [](LONG x, LONG y) { return EmfRecord(EMR_POLYLINE, {0, 0, 0, 0, 2, 0, 0, x, y}); };
    const std::vector<std::string> mapping{Transform(1, 0, 0, 4, 0, 0), Modify(MWT_LEFTMULTIPLY, 0, 1, -1, 0, 0, 0)};
    std::vector<std::string> inside = mapping, past = mapping;
    inside.push_back(line(0, 50));
    past.push_back(line(60, 0));
    TMetafile drawn;
    const TRect ink = qvtest::LoadAndDraw(EmfOf(inside), "(0, 50)", drawn);
    EXPECT_LE(ink.Right, 1) << "drawn at the picture's left edge, x from -50 to 0";
    qvtest::ExpectMetafileRefused(EmfOf(past), RecordAt(past, 2), L"draws at (0.00, 240.00) pixels", "(60, 0)");
}

TEST(MetafilePlayer, PlaceableFramesTooTallButNotTooWideAreRefused) {
    // 100 x 32,767 units at 10 per inch: 10 inches wide, 3,276.7 high.
    qvtest::ExpectMetafileRefused(qvtest::PlaceableWith(0, 0, 100, 32767, 10), 6,
                                  L"the frame (0, 0, 100, 32767) at 10 units per inch", "too tall");
    qvtest::ExpectMetafileRefused(qvtest::PlaceableWith(0, 0, 32767, 100, 10), 6,
                                  L"the frame (0, 0, 32767, 100) at 10 units per inch", "too wide");
}

TEST(MetafilePlayer, PlaceableFramesUnderHalfAPixelAreRefusedAtEveryUnitsPerInch) {
    // A frame of 1 or 2 units at 65,535 an inch was taken for one of no size and drawn at the
    // records' size, where the platform's player draws nothing; at 1,440 an inch it was refused
    // in the picture the platform converts it to.
    const struct {
        SHORT right, bottom;
        WORD inch;
        const wchar_t* words;  // nullptr: drawn
    } frames[] = {
        {1000, 1, 65535, L"the frame (0, 0, 1000, 1) at 65535 units per inch is"},
        {1000, 2, 65535, L"the frame (0, 0, 1000, 2) at 65535 units per inch is"},
        {2, 1000, 65535, L"the frame (0, 0, 2, 1000) at 65535 units per inch is"},
        {1, 1, 65535, L"the frame (0, 0, 1, 1) at 65535 units per inch is 0.00 x 0.00 pixels"},
        {1000, 1, 1440, L"the frame (0, 0, 1000, 1) at 1440 units per inch is"},
        {1000, 20, 1440, nullptr},
        {1000, 1000, 65535, nullptr},
    };
    for (const auto& f : frames) {
        const std::string what =
            std::to_string(f.right) + " x " + std::to_string(f.bottom) + " at " + std::to_string(f.inch);
        if (f.words) {
            qvtest::ExpectMetafileRefused(qvtest::PlaceableWith(0, 0, f.right, f.bottom, f.inch), 6, f.words, what);
            continue;
        }
        TMetafile metafile;
        qvtest::LoadAndDraw(qvtest::PlaceableWith(0, 0, f.right, f.bottom, f.inch), what, metafile);
    }
}

namespace {

// Loads the bytes, or fails the test naming what they are.
bool LoadedInto(TMetafile& metafile, const std::string& bytes, const std::string& what) {
    TStringStream stream(bytes);
    try {
        metafile.LoadFromStream(&stream);
        return true;
    } catch (const Exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
        return false;
    }
}

// A bitmap of 4 x 4 pixels at `bits` a pixel (1, 4, 8 or 24), its colour table in full
// (colours used: 0) and each pixel a colour of its own where the depth has room: its
// header (40 bytes, or the 12-byte core header with colour triples) and bits.
std::string PaintedBitmap(int bits, bool core = false) {
    std::string bitmap;
    if (core) {
        bitmap.assign(12, '\0');
        Put<DWORD>(bitmap, 0, 12);
        Put<WORD>(bitmap, 4, 4);
        Put<WORD>(bitmap, 6, 4);
        Put<WORD>(bitmap, 8, 1);
        Put<WORD>(bitmap, 10, static_cast<WORD>(bits));
    } else {
        bitmap = BitmapInfoHeader(4, 4, static_cast<WORD>(bits));
    }
    const int colours = bits <= 8 ? 1 << bits : 0;
    for (int i = 0; i < colours; ++i) {
        const char colour[4] = {static_cast<char>(i * 37), static_cast<char>(255 - i * 11), static_cast<char>(i * 73),
                                0};
        bitmap.append(colour, core ? 3 : 4);
    }
    const int rowBytes = (4 * bits + 31) / 32 * 4;
    for (int y = 0; y < 4; ++y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < 4; ++x) {
            const int index = (y * 4 + x) % (colours ? colours : 256);
            if (bits == 24) {
                row[x * 3] = static_cast<char>(40 * x);
                row[x * 3 + 1] = static_cast<char>(60 * y);
                row[x * 3 + 2] = static_cast<char>(200 - 30 * x);
            } else {
                const int bit = x * bits;
                row[bit / 8] = static_cast<char>(row[bit / 8] | index << (8 - bits - bit % 8));
            }
        }
        bitmap += row;
    }
    return bitmap;
}

// A stretch (108 bytes) of the 4 x 4 bitmap to (0, 0, 90, 70), reading `cx` x `cy` from (x, y)
// through a source transform scaling by `scale`.
std::string StretchOf(const std::string& bitmap, LONG x, LONG y, LONG cx, LONG cy, float scale = 1) {
    const LONG one = FloatBits(scale);
    const LONG header = 40 + (Get<WORD>(bitmap, 14) <= 8 ? 4 << Get<WORD>(bitmap, 14) : 0);
    return EmfRecord(EMR_STRETCHBLT,
                     {0,
                      0,
                      90,
                      70,
                      0,
                      0,
                      90,
                      70,
                      static_cast<LONG>(SRCCOPY),
                      x,
                      y,
                      one,
                      0,
                      0,
                      one,
                      0,
                      0,
                      0,
                      DIB_RGB_COLORS,
                      108,
                      header,
                      108 + header,
                      static_cast<LONG>(bitmap.size()) - header,
                      cx,
                      cy},
                     bitmap);
}

}  // namespace

TEST(MetafilePlayer, ValuesThePlatformComputesWithLieWhereItComputesThemSafely) {
    // Each ended the program inside the platform: it divided -2^31 by -1, or its stretch
    // read and wrote past the bitmap.
    const LONG wide = INT32_MAX;
    std::string plg = BltWithMaskAt(EMR_PLGBLT, 0);
    Put<LONG>(plg, 48, 100005);  // reads x from 100,005 to 100,009 of 4
    std::string mask = BltWithMaskAt(EMR_MASKBLT, 216);
    mask += BitmapInfoHeader(10, 10, 1) + std::string(8 + 40, '\0');
    Put<DWORD>(mask, 4, static_cast<DWORD>(mask.size()));
    Put<DWORD>(mask, 116, 48);
    Put<DWORD>(mask, 120, 264);
    Put<DWORD>(mask, 124, 40);
    Put<LONG>(mask, 100, -100001);  // the mask's 10 x 10 read from (-100,001, 0) of 10 x 10
    const struct {
        const char* what;
        std::string record;
        const wchar_t* words;
    } cases[] = {
        {"a stretch of a 24-bit 4 x 4 bitmap reading 2^31-1 wide (300 bytes)",
         StretchOf(PaintedBitmap(24), 0, 0, wide, 4),
         L"record 2 (type 77), its byte 44: reads (0, 0) to 2147483647 x 4 pixels from its bitmap of 4 x 4"},
        {"a stretch reading 2^31-2^20 high", StretchOf(PaintedBitmap(24), 0, 0, 4, wide - (1 << 20) + 1),
         L"record 2 (type 77), its byte 44: reads (0, 0) to 4 x 2146435072"},
        {"a stretch of a 1-bit bitmap reading 2^31-1 wide", StretchOf(PaintedBitmap(1), 0, 0, wide, 4),
         L"its byte 44: reads"},
        {"a stretch of an 8-bit bitmap reading 2^31-1 wide", StretchOf(PaintedBitmap(8), 0, 0, wide, 4),
         L"its byte 44: reads"},
        {"a stretch reading from x -2^31", StretchOf(PaintedBitmap(24), INT32_MIN, 0, 4, 4), L"its byte 44: reads"},
        {"a stretch reading 60,000 wide through a source transform doubling it",
         StretchOf(PaintedBitmap(24), 0, 0, 60000, 4, 2),
         L"record 2 (type 77), its byte 44: reads (0, 0) to 60000 x 4 pixels from its bitmap of 4 x 4"},
        {"a parallelogram blt reading past its bitmap", plg, L"record 2 (type 79), its byte 48: reads (100005, 0)"},
        {"a mask blt reading past its mask", mask,
         L"record 2 (type 78), its byte 100: reads (-100001, 0) to 10 x 10 pixels from its mask of 10 x 10"},
        {"text justification of -2^31 over -1 breaks (144 bytes)", EmfRecord(120, {INT32_MIN, -1}),
         L"record 2 (type 120), its byte 8: holds -2147483648"},
        {"text justification over -1 breaks", EmfRecord(120, {10, -1}),
         L"record 2 (type 120), its byte 12: holds -1, where it holds 0 to 100000"},
        {"a palette resized to 2^30 entries", EmfRecord(EMR_RESIZEPALETTE, {1, 1 << 30}),
         L"record 2 (type 51), its byte 12: holds 1073741824, where it holds 1 to 65535"},
        {"an arc sweeping an angle that is no number", EmfRecord(EMR_ANGLEARC, {10, 10, 5, 0, 0x7FC00000}),
         L"record 2 (type 41), its byte 24: holds a number of none"},
    };
    for (const auto& c : cases) qvtest::ExpectMetafileRefused(EmfOf({c.record}), kFirstRecord, c.words, c.what);

    // At their edges they draw.
    std::string mirrored = StretchOf(PaintedBitmap(24), 4, 0, -4, 4);
    const struct {
        const char* what;
        std::string record;
    } sound[] = {
        {"a stretch of the whole bitmap", StretchOf(PaintedBitmap(24), 0, 0, 4, 4)},
        {"a stretch of an 8-bit bitmap's corner", StretchOf(PaintedBitmap(8), 2, 2, 2, 2)},
        {"a stretch of the whole bitmap mirrored", mirrored},
        {"a stretch reading 8 x 8 through a source transform halving it",
         StretchOf(PaintedBitmap(24), 0, 0, 8, 8, 0.5f)},
        // The platform clips what lies outside the bitmap.
        {"a stretch reading 100,000 x 100,000 from (-100,000, -100,000)",
         StretchOf(PaintedBitmap(24), -100000, -100000, 100000, 100000)},
        {"a stretch reading 100,004 wide", StretchOf(PaintedBitmap(8), 0, 0, 100004, 4)},
        {"text justification of 10 over 2 breaks", EmfRecord(120, {10, 2})},
        {"a mask blt with its mask",
         [&] {
             std::string sound = mask;
             Put<LONG>(sound, 100, 0);
             return sound;
         }()},
    };
    for (const auto& c : sound) {
        TMetafile metafile;
        qvtest::LoadAndDraw(EmfOf({c.record, Shape(EMR_RECTANGLE, 0, 0, 20, 20)}), c.what, metafile);
    }
}

namespace {

// An old bitmap record of the painted bitmap drawn to 20 x 20 at (4, 8) (the blt: 4 x 4):
// a stretch (0x0F43: raster operation, colour usage, source height, width, y, x, destination
// height, width, y, x), a stretching blt (0x0B41: no usage), a blt (0x0940: source y, x, then
// height, width, destination y, x) or a setting to the device (0x0D33: usage, scan count,
// first scan, source y, x, height, width, destination y, x).
std::string OldBitmapRecord(WORD function, const std::string& bitmap) {
    const WORD low = LOWORD(SRCCOPY), high = HIWORD(SRCCOPY);
    switch (function) {
    case 0x0F43: return WmfRecord(function, {low, high, DIB_RGB_COLORS, 4, 4, 0, 0, 20, 20, 8, 4}, bitmap);
    case 0x0B41: return WmfRecord(function, {low, high, 4, 4, 0, 0, 20, 20, 8, 4}, bitmap);
    case 0x0940: return WmfRecord(function, {low, high, 0, 0, 4, 4, 8, 4}, bitmap);
    default: return WmfRecord(function, {DIB_RGB_COLORS, 4, 0, 0, 0, 4, 4, 8, 4}, bitmap);
    }
}

// The pixels the platform's player of old metafiles draws of the records over 40 x 40.
std::vector<TColor> PlayedByTheOldPlayer(const std::string& placeable) {
    const std::string records = placeable.substr(22);
    const HMETAFILE old =
        SetMetaFileBitsEx(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.data()));
    TBitmap target;
    qvtest::Fill(target, 40, 40, clWhite);
    const HDC dc = target.Canvas()->Handle();
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 40, 40, nullptr);
    PlayMetaFile(dc, old);
    RestoreDC(dc, saved);
    DeleteMetaFile(old);
    return PixelsOf(target);
}

}  // namespace

TEST(MetafilePlayer, OldBitmapRecordsDrawAsTheOldPlayerDrawsThemAndAreKept) {
    // Paletted bitmaps ended the program or were refused, and corrupted what the next load
    // used: the platform's conversion wrote them without their colour table.
    for (const WORD function : {WORD(0x0F43), WORD(0x0B41), WORD(0x0940), WORD(0x0D33)}) {
        for (const int bits : {1, 4, 8, 24}) {
            for (const bool core : {false, true}) {
                const std::string what = "function " + std::to_string(function) + ", " + std::to_string(bits) +
                                         " bits" + (core ? ", core header" : "");
                const std::string bitmap = PaintedBitmap(bits, core);
                const std::string bytes = WmfOf({WmfRecord(0x020C, {40, 40}), OldBitmapRecord(function, bitmap)});
                // The old player reads a blt's colours by its raster operation's low word:
                // what the record holds is what its stretch to its own size draws.
                const std::string expected =
                    function == 0x0940
                        ? WmfOf({WmfRecord(0x020C, {40, 40}),
                                 WmfRecord(0x0B41, {LOWORD(SRCCOPY), HIWORD(SRCCOPY), 4, 4, 0, 0, 4, 4, 8, 4}, bitmap)})
                        : bytes;
                TMetafile loaded;
                if (!LoadedInto(loaded, bytes, what)) continue;
                EXPECT_EQ(PixelsOf(loaded), PlayedByTheOldPlayer(expected)) << what;
                // Saved and loaded again, it draws the same.
                TStringStream saved(qvtest::Saved(loaded, false));
                TMetafile copy;
                ASSERT_NO_THROW(copy.LoadFromStream(&saved)) << what;
                EXPECT_EQ(PixelsOf(copy), PixelsOf(loaded)) << what;
                // What loads next is whole.
                TMetafile next;
                TStringStream nextStream(qvtest::PlaceableWith(0, 0, 1000, 1000));
                ASSERT_NO_THROW(next.LoadFromStream(&nextStream)) << what;
                EXPECT_EQ(PixelsOf(next)[20 * 40 + 5], clRed) << what;
            }
        }
    }
}

namespace {

// A point of 16 bits each way, as the 16-bit polygons hold them.
LONG Point16(LONG x, LONG y) {
    return static_cast<LONG>(static_cast<WORD>(x) | static_cast<DWORD>(static_cast<WORD>(y)) << 16);
}

// A 16-bit polygon or polyline of `count` points zigzagging across the 40-pixel frame, from
// its top edge to its bottom edge and back: every edge crosses every scan line.
std::string Zigzag(DWORD type, int count) {
    std::vector<LONG> fields{0, 0, 0, 0, count};
    for (int i = 0; i < count; ++i) fields.push_back(Point16(i * 40 / count, i % 2 ? 0 : 40));
    return EmfRecord(type, fields);
}

// A polygon of `count` points round a circle of `radius` about (x, y).
std::string Round(int count, double x, double y, double radius) {
    std::vector<LONG> fields{0, 0, 0, 0, count};
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * 3.14159265358979 * i / count;
        fields.push_back(static_cast<LONG>(std::lround(x + radius * std::cos(angle))));
        fields.push_back(static_cast<LONG>(std::lround(y + radius * std::sin(angle))));
    }
    return EmfRecord(EMR_POLYGON, fields);
}

// A line of `count` characters from `first` on at (x, y), each `advance` on from the last.
std::string TextOf(int count, wchar_t first, LONG x, LONG y, LONG advance) {
    std::string tail;
    for (int i = 0; i < count; ++i) {
        const wchar_t c = static_cast<wchar_t>(first + i);
        tail.append(reinterpret_cast<const char*>(&c), 2);
    }
    tail.resize((tail.size() + 3) / 4 * 4, '\0');
    const LONG widthsAt = static_cast<LONG>(76 + tail.size());
    for (int i = 0; i < count; ++i) tail.append(reinterpret_cast<const char*>(&advance), 4);
    return EmfRecord(EMR_EXTTEXTOUTW, {0, 0, 0, 0, GM_COMPATIBLE, 0, 0, x, y, count, 76, 0, 0, 0, 0, 0, widthsAt},
                     tail);
}

// Loads the records and draws them over 1,000 x 750, the size the bound plays a picture at,
// within qvtest::kDrawingBound of processor time.
void DrawnAtTheBoundsSize(const std::string& bytes, const std::string& what) {
    TMetafile metafile;
    if (!LoadedInto(metafile, bytes, what)) return;
    TBitmap target;
    qvtest::Fill(target, 1000, 750, clWhite);
    qvtest::DrawWithinBound(metafile, target, what);
}

}  // namespace

TEST(MetafilePlayer, TheWorkOfDrawingAPictureIsBounded) {
    // Each took from 13 to over 60 seconds to draw, every point and font within the bound.
    const LONG beginPath = EMR_BEGINPATH, endPath = EMR_ENDPATH;
    const struct {
        const char* what;
        std::vector<std::string> records;
        size_t fault;
    } cases[] = {
        {"a 16-bit polygon of 20,000 points zigzagging inside the frame", {Zigzag(EMR_POLYGON16, 20000)}, 0},
        {"10,000 points widened by a pen 10 wide and filled",
         {Pen(10), Select(1), EmfRecord(beginPath, {}), Zigzag(EMR_POLYLINE16, 10000), EmfRecord(endPath, {}),
          EmfRecord(EMR_WIDENPATH, {}), EmfRecord(EMR_FILLPATH, {0, 0, 0, 0})},
         6},
        {"2,000 characters of the largest font", {FontOf(-160), Select(1), TextOf(2000, 0x4E00, 0, 0, 1)}, 2},
        {"1,000 bitmaps stretched over the frame",
         std::vector<std::string>(1000, StretchOf(PaintedBitmap(24), 0, 0, 4, 4)), 0},
    };
    for (const auto& c : cases) {
        // The record that passes the budget is named: the first that does.
        const std::string bytes = EmfOf(c.records);
        TMetafile metafile;
        TStringStream stream(bytes);
        try {
            metafile.LoadFromStream(&stream);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(L"brings the work of drawing the picture to "), String::npos)
                << c.what << ": " << e.what();
            if (c.fault || c.records.size() == 1) {
                const std::wstring record = L"byte " + std::to_wstring(RecordAt(c.records, c.fault)) + L": record " +
                                            std::to_wstring(c.fault + 2) + L" ";
                EXPECT_NE(e.Message().find(record), String::npos) << c.what << ": " << e.what();
            }
        }
    }

    // What real pictures hold stays well within, and what the budget lets through draws
    // within the bound at the size the bound plays it.
    std::vector<std::string> drawing;  // 3,000 edges: 30 rings of 100
    for (int i = 0; i < 30; ++i) drawing.push_back(Round(100, 5 + i, 20, 3 + i / 3.0));
    std::vector<std::string> page{FontOf(-1), Select(1)};  // 60 lines of 80 characters
    for (int line = 0; line < 60; ++line) page.push_back(TextOf(80, L'A', 0, line * 2 / 3, 1));
    const struct {
        const char* what;
        std::vector<std::string> records;
    } sound[] = {
        {"a drawing of 3,000 edges", drawing},
        {"a page of text", page},
        {"a 16-bit polygon of 600 points zigzagging inside the frame", {Zigzag(EMR_POLYGON16, 600)}},
        {"2 characters of the largest font", {FontOf(-160), Select(1), TextOf(2, 0x4F00, 0, 0, 1)}},
        {"100 bitmaps stretched over the frame",
         std::vector<std::string>(100, StretchOf(PaintedBitmap(24), 0, 0, 4, 4))},
    };
    for (const auto& c : sound) DrawnAtTheBoundsSize(EmfOf(c.records), c.what);
}

TEST(MetafilePlayer, AMonochromePatternBrushThePlatformRecordsLoads) {
    // The platform records a pattern brush of a 1-bit bitmap without its two colours, which
    // the brush takes from the text and background colours.
    TMetafile source;
    qvtest::DrawRedLeftHalf(source, [](TMetafileCanvas& canvas) {
        const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
        const HBRUSH brush = CreatePatternBrush(pattern);
        const HDC dc = canvas.Handle();
        const HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, 20, 0, 20, 40, PATCOPY);
        SelectObject(dc, old);
        DeleteObject(brush);
        DeleteObject(pattern);
    });
    const std::string emf = qvtest::Saved(source, true);
    ASSERT_NE(qvtest::FindRecord(emf, EMR_CREATEMONOBRUSH), std::string::npos);
    TMetafile loaded;
    const TRect ink = qvtest::LoadAndDraw(emf, "a monochrome pattern brush", loaded);
    EXPECT_NEAR(ink.Right, 40, 1);
}

namespace {

// A picture's outcome from qvtest::LoadedAndDrawnApart is as expected: "drawn", or refused
// naming the byte and holding `words`.
void ExpectOutcome(const std::string& outcome, const char* expected, const std::string& what) {
    if (std::string(expected) == "drawn") {
        EXPECT_EQ(outcome, "drawn") << what;
        return;
    }
    EXPECT_EQ(outcome.rfind("refused: Metafile is not valid: ", 0), 0u) << what << ": " << outcome;
    EXPECT_NE(outcome.find(expected), std::string::npos) << what << ": " << outcome;
}

// A placeable metafile of one old bitmap record of a 4 x 4 run-length bitmap of 8 bits: its
// data `bytes` long (end-of-line codes after runs of 4, then an end-of-bitmap code), the
// header stating `stated`; `run` pixels in each run.
std::string OldRunLengthPicture(WORD function, int bytes, int stated, int run = 4) {
    std::string bitmap = BitmapInfoHeader(4, 4, 8);
    Put<DWORD>(bitmap, 16, BI_RLE8);
    Put<DWORD>(bitmap, 20, static_cast<DWORD>(stated));
    Put<DWORD>(bitmap, 32, 2);
    bitmap.append("\0\0\xff\0\xff\0\0\0", 8);
    std::string data;
    while (static_cast<int>(data.size()) + 4 <= bytes - 2) data += std::string{static_cast<char>(run), 1, 0, 0};
    while (static_cast<int>(data.size()) < bytes - 2) data += std::string{static_cast<char>(run), 1};
    data += std::string("\0\x01", 2);
    return WmfOf({WmfRecord(0x020C, {40, 40}), OldBitmapRecord(function, bitmap + data)});
}

// Text of `count` CJK characters all at (0, 0), each advancing none, in a path of a font
// `height` high, then `close` (filling or clipping to the path): on a frame of 4,000 pixels.
std::string StackedGlyphsInAPath(LONG height, int count, DWORD close) {
    const std::vector<LONG> closing =
        close == EMR_SELECTCLIPPATH ? std::vector<LONG>{RGN_COPY} : std::vector<LONG>{0, 0, 0, 0};
    return EmfOf({FontOf(-height), Select(1), EmfRecord(EMR_BEGINPATH, {}), TextOf(count, 0x4E00, 0, 0, 0),
                  EmfRecord(EMR_ENDPATH, {}), EmfRecord(close, closing)},
                 100000);
}

// A gradient of `count` triangles, each over the upper left half of the 40-pixel frame, or
// of rectangles over all of it.
std::string GradientOverTheFrame(int count, DWORD mode = GRADIENT_FILL_TRIANGLE) {
    const bool triangles = mode == GRADIENT_FILL_TRIANGLE;
    std::vector<LONG> fields{0, 0, 0, 0, 4, count, static_cast<LONG>(mode)};
    const LONG vertices[4][2] = {{0, 0}, {40, 0}, {0, 40}, {40, 40}};
    for (const auto& v : vertices) fields.insert(fields.end(), {v[0], v[1], 0xFF00, 0x8000});
    for (int i = 0; i < count; ++i) {
        if (triangles)
            fields.insert(fields.end(), {0, 1, 2});
        else
            fields.insert(fields.end(), {0, 3});
    }
    return EmfRecord(EMR_GRADIENTFILL, fields);
}

// A picture 1,000 pixels square of a gradient of `count` rectangles, each from (0, 0) to
// (`width`, `height`), its colours running across (GRADIENT_FILL_RECT_H) or down.
std::string GradientRectangles(int count, LONG width, LONG height, DWORD mode) {
    std::vector<LONG> fields{0, 0, width, height, 2, count, static_cast<LONG>(mode), 0, 0, 0xFF00, 0x8000};
    fields.insert(fields.end(), {width, height, 0x2000, 0xF000});
    fields.reserve(fields.size() + 2 * size_t(count));
    for (int i = 0; i < count; ++i) fields.insert(fields.end(), {0, 1});
    return EmfOf({EmfRecord(EMR_GRADIENTFILL, fields)}, 25000);
}

// An enhanced metafile of 8 characters whose frame's bottom is at `bottom`.
std::string TextInAFrameTo(LONG bottom) {
    std::string bytes = EmfOf({TextOf(8, L'A', 0, 0, 5)});
    Put<LONG>(bytes, 36, bottom);
    return bytes;
}

// An alpha blend (at constant alpha 255) of the bitmap, its colours of `usage`.
std::string BlendOf(const std::string& bitmap, DWORD usage) {
    std::string blend = StretchOf(bitmap, 0, 0, 4, 4);
    Put<DWORD>(blend, 0, EMR_ALPHABLEND);
    Put<DWORD>(blend, 40, 0x00FF0000);
    Put<DWORD>(blend, 80, usage);
    return blend;
}

// An alpha blend of a 4 x 4 bitmap of bit fields at `bits` a pixel masked red, green and blue,
// bottom-up or top-down, at constant alpha or each pixel's own.
std::string FieldsBlendOf(WORD bits, DWORD red, DWORD green, DWORD blue, bool topDown, bool perPixel) {
    std::string bitmap = BitmapInfoHeader(4, topDown ? -4 : 4, bits);
    Put<DWORD>(bitmap, 16, BI_BITFIELDS);
    for (const DWORD mask : {red, green, blue}) bitmap.append(reinterpret_cast<const char*>(&mask), 4);
    for (int i = 0; i < bits * 2; ++i) bitmap += static_cast<char>(i * 37 + 11);
    std::string blend = BlendOf(bitmap, DIB_RGB_COLORS);
    Put<DWORD>(blend, 88, 52);
    Put<DWORD>(blend, 92, 108 + 52);
    Put<DWORD>(blend, 96, static_cast<DWORD>(bitmap.size() - 52));
    if (perPixel) Put<DWORD>(blend, 40, 0x01FF0000);
    return blend;
}

// A bitmap of 4 x 4 pixels at 8 bits, run-length encoded: a run of 4 and an end of line a row.
std::string RunLengthBitmap() {
    std::string bitmap = PaintedBitmap(8);
    bitmap.resize(40 + 1024);
    Put<DWORD>(bitmap, 16, BI_RLE8);
    Put<DWORD>(bitmap, 20, 20);
    for (int row = 0; row < 4; ++row) bitmap += std::string("\x04\x01\0\0", 4);
    return bitmap + std::string("\0\x01\0\0", 4);
}

// A setting of the 4 x 4 bitmap's bits to the device at (0, 0), its bounds from `left` to 40.
std::string BitsToDeviceBoundedFrom(LONG left) {
    return EmfRecord(EMR_SETDIBITSTODEVICE, {left, 0, 40, 40, 0, 0, 0, 0, 4, 4, 76, 40, 116, 48, DIB_RGB_COLORS, 0, 4},
                     SourceBitmap());
}

// A parallelogram blt of the 4 x 4 bitmap (no mask), its bounds from `left` to 40.
std::string ParallelogramBoundedFrom(LONG left) {
    std::string plg = BltWithMaskAt(EMR_PLGBLT, 0);
    Put<LONG>(plg, 8, left);
    Put<LONG>(plg, 16, 40);
    Put<LONG>(plg, 20, 40);
    return plg;
}

// Text of 4 glyph indexes at (4, 10) in a path, each glyph on from the last by 5 across and
// `down`, then the path clipped to: as text of `type` (EMR_EXTTEXTOUTW, EMR_POLYTEXTOUTW).
std::string GlyphsDownInAPath(DWORD type, LONG down) {
    const bool many = type == EMR_POLYTEXTOUTW;
    const LONG fixed = many ? 80 : 76, widthsAt = fixed + 8;
    std::vector<LONG> fields{0, 0, 0, 0, GM_COMPATIBLE, 0, 0};
    if (many) fields.push_back(1);
    fields.insert(fields.end(), {4, 10, 4, fixed, ETO_GLYPH_INDEX | ETO_PDY, 0, 0, 0, 0, widthsAt});
    std::string tail("\x24\0\x25\0\x26\0\x27\0", 8);
    for (int i = 0; i < 4; ++i) {
        const LONG step[2] = {5, down};
        tail.append(reinterpret_cast<const char*>(step), sizeof step);
    }
    return EmfOf({EmfRecord(EMR_BEGINPATH, {}), EmfRecord(type, fields, tail), EmfRecord(EMR_ENDPATH, {}),
                  EmfRecord(EMR_SELECTCLIPPATH, {RGN_COPY}), Shape(EMR_RECTANGLE, 0, 0, 40, 40)});
}

}  // namespace

TEST(MetafilePlayer, PicturesThatEndedTheProgramOrRanOnAreRefusedOrDrawnInTime) {
    // Loaded and drawn at 1,000 x 750 in a process of their own: each ended the program,
    // or its load or drawing ran for seconds or did not end.
    const std::string palette = EmfRecord(EMR_CREATEPALETTE, {1, 0x300 | 4 << 16, 0xFF, 0xFF00, 0xFF0000, 0});
    const std::string reachAll = StretchOf(PaintedBitmap(24), 0, 0, INT32_MAX, 4, 1e-25f);
    struct TRow {
        std::string what;
        std::string picture;
        const char* expected;  // "drawn", else words of the refusal
    };
    std::vector<TRow> rows{
        {"a palette resized to no entries", EmfOf({palette, EmfRecord(EMR_RESIZEPALETTE, {1, 0})}),
         "byte 140: record 3 (type 51), its byte 12: holds 0, where it holds 1 to 65535"},
        {"a stretch reading 2^31-1 wide through a transform of 1e-25, read as none", EmfOf({reachAll}),
         "byte 108: record 2 (type 77), its byte 44: reads (0, 0) to 2147483647 x 4 pixels from its bitmap"},
        {"a stretch reading 2^31-1 wide through a transform of 1e-22, read through it",
         EmfOf({StretchOf(PaintedBitmap(24), 0, 0, INT32_MAX, 4, 1e-22f)}), "drawn"},
        {"a stretch reading 2^31-1 high through a transform of 1e-30",
         EmfOf({StretchOf(PaintedBitmap(24), 0, 0, 4, INT32_MAX, 1e-30f)}), "its byte 44: reads (0, 0) to 4 x"},
        {"1,000 glyphs 3,999 high stacked in a path, clipped to", StackedGlyphsInAPath(3999, 1000, EMR_SELECTCLIPPATH),
         "byte 232: record 5 (type 84) brings the work of drawing"},
        {"1,000 glyphs 400 high stacked in a path, filled", StackedGlyphsInAPath(400, 1000, EMR_FILLPATH),
         "byte 6316: record 7 (type 62) brings the work of drawing"},
        {"20 glyphs 400 high in a path, filled",
         EmfOf({FontOf(-400), Select(1), EmfRecord(EMR_BEGINPATH, {}), TextOf(20, 0x4E00, 0, 0, 400),
                EmfRecord(EMR_ENDPATH, {}), EmfRecord(EMR_FILLPATH, {0, 0, 0, 0})},
               100000),
         "drawn"},
        {"a gradient of 1,000 triangles over the frame", EmfOf({GradientOverTheFrame(1000)}),
         "byte 108: record 2 (type 118) brings the work of drawing"},
        {"a gradient of 10 triangles over the frame", EmfOf({GradientOverTheFrame(10)}), "drawn"},
        {"a gradient of 10,000 rectangles over the frame", EmfOf({GradientOverTheFrame(10000, GRADIENT_FILL_RECT_H)}),
         "byte 108: record 2 (type 118) brings the work of drawing"},
        {"a gradient of 100 rectangles over the frame", EmfOf({GradientOverTheFrame(100, GRADIENT_FILL_RECT_V)}),
         "drawn"},
        // Along a thin rectangle's long side the platform works out each pixel's colour: 390,000
        // rows took 2.6 to 3.1 s.
        {"a gradient across 390,000 rectangles 1,000 wide and 1 high",
         GradientRectangles(390000, 1000, 1, GRADIENT_FILL_RECT_H),
         "byte 108: record 2 (type 118) brings the work of drawing"},
        {"a gradient down 150,000 rectangles 1 wide and 1,000 high",
         GradientRectangles(150000, 1, 1000, GRADIENT_FILL_RECT_V),
         "byte 108: record 2 (type 118) brings the work of drawing"},
        {"a gradient across 5,000 rectangles 1,000 wide and 1 high",
         GradientRectangles(5000, 1000, 1, GRADIENT_FILL_RECT_H), "drawn"},
        {"a gradient down 5,000 rectangles 1,000 wide and 1 high",
         GradientRectangles(5000, 1000, 1, GRADIENT_FILL_RECT_V), "drawn"},
        {"a frame -1 hundredth of a millimetre high", TextInAFrameTo(-1),
         "byte 24: the frame (0, 0, 1000, -1) is 40.00 x -0.04 pixels"},
        {"a frame 0 high", TextInAFrameTo(0), "byte 24: the frame (0, 0, 1000, 0) is 40.00 x 0.00 pixels"},
        // Half a pixel high, played at 1,000 x 750 as it is drawn: the player's font stretched
        // to 923 pixels took 2.6 s.
        {"8 characters in a frame 13 hundredths of a millimetre high", TextInAFrameTo(13),
         "byte 108: record 2 (type 84), its byte 36: draws with a font 923.08 pixels high"},
        {"a line in a frame 13 hundredths of a millimetre high",
         [] {
             std::string bytes = EmfOf({Shape(EMR_RECTANGLE, 0, 0, 40, 1)});
             Put<LONG>(bytes, 36, 13);
             return bytes;
         }(),
         "drawn"},
    };
    // The player faults on an alpha blend of a compressed bitmap or of colours other than RGB;
    // it reads a mask's header where the offset names one, there or not, and makes a bitmap of
    // the size it finds; it makes one of the bounds of a parallelogram blt and of bits set to
    // the device; glyphs that each move down as far as the text gives run on for seconds in a
    // path clipped to.
    // Its mask's header named 8 bytes before its end, where its bitmap's last pixels read as a
    // header's size and a width of 16,783,624 pixels, the next record's type as the height.
    std::string maskOfNone = BltWithMaskAt(EMR_MASKBLT, 208);
    Put<LONG>(maskOfNone, 120, 216);
    Put<DWORD>(maskOfNone, 208, 6152);
    Put<DWORD>(maskOfNone, 212, 16783624);
    const std::vector<TRow> more{
        {"an alpha blend of RGB colours", EmfOf({BlendOf(PaintedBitmap(24), DIB_RGB_COLORS)}), "drawn"},
        {"an alpha blend of palette colours", EmfOf({BlendOf(PaintedBitmap(24), DIB_PAL_COLORS)}),
         "byte 108: record 2 (type 114), its byte 80: names colours of usage 1, where its bitmaps' are RGB colours"},
        {"an alpha blend of colours of usage 0x355", EmfOf({BlendOf(PaintedBitmap(24), 0x355)}),
         "its byte 80: names colours of usage 853"},
        {"an alpha blend of a run-length bitmap", EmfOf({BlendOf(RunLengthBitmap(), DIB_RGB_COLORS)}),
         "byte 108: record 2 (type 114), its byte 84: holds a bitmap in compression 1, where its bitmaps are "
         "uncompressed"},
        {"a mask blt of no mask, its header named 8 bytes before the record's end",
         EmfOf({maskOfNone, BltWithMaskAt(EMR_PLGBLT, 0)}), "drawn"},
        {"a parallelogram blt bounded from x 524,288", EmfOf({ParallelogramBoundedFrom(524288)}),
         "byte 108: record 2 (type 79), its byte 8: draws at (524288.00, 0.00) pixels"},
        {"a parallelogram blt bounded from x -150", EmfOf({ParallelogramBoundedFrom(-150)}), "drawn"},
        {"bits set to the device bounded from x -2^25", EmfOf({BitsToDeviceBoundedFrom(-33554432)}),
         "byte 108: record 2 (type 80), its byte 8: draws at (-33554432.00, 0.00) pixels"},
        {"bits set to the device bounded from x -150", EmfOf({BitsToDeviceBoundedFrom(-150)}), "drawn"},
        {"poly text of glyphs each 2^30 further down in a path", GlyphsDownInAPath(EMR_POLYTEXTOUTW, 1 << 30),
         "byte 116: record 3 (type 97), its byte 40: draws at"},
        {"poly text of glyphs each 40 further down in a path", GlyphsDownInAPath(EMR_POLYTEXTOUTW, 40), "drawn"},
        {"text of glyphs each 2^30 further down in a path", GlyphsDownInAPath(EMR_EXTTEXTOUTW, 1 << 30),
         "byte 116: record 3 (type 84), its byte 36: draws at"},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    // The blend makes a bitmap section of a bitmap of bit fields, which the platform makes of
    // masks that each hold a bit, apart, overlapping or past the depth, and of no others.
    const struct {
        WORD bits;
        DWORD red, green, blue;
        const char* expected;
    } masks[] = {
        {16, 0xF800, 0, 0x1F, "record 2 (type 114), its byte 84: holds a bitmap of bit fields masked F800, 0, 1F"},
        {32, 0xFF0000, 0, 0xFF, "its byte 84: holds a bitmap of bit fields masked FF0000, 0, FF"},
        {16, 0, 0, 0, "its byte 84: holds a bitmap of bit fields masked 0, 0, 0"},
        {32, 0, 0, 0, "its byte 84: holds a bitmap of bit fields masked 0, 0, 0"},
        {32, 0xFF0000, 0xFF00, 0, "its byte 84: holds a bitmap of bit fields masked FF0000, FF00, 0"},
        {16, 0xF800, 0x7E0, 0x1F, "drawn"},
        {32, 0xFF0000, 0xFF00, 0xFF, "drawn"},
        {32, 0xF0F0, 0xF0F00, 0xF0F000, "drawn"},
        {16, 0x10000, 0x20000, 0x40000, "drawn"},
        {32, 0xFF0000, 0xFF0000, 0x1, "drawn"},
    };
    for (const auto& m : masks) {
        for (const bool topDown : {false, true}) {
            for (const bool perPixel : {false, true}) {
                char what[160];
                std::snprintf(what, sizeof what, "an alpha blend of %d-bit fields %X/%X/%X, %s, %s", m.bits,
                              unsigned(m.red), unsigned(m.green), unsigned(m.blue), topDown ? "top-down" : "bottom-up",
                              perPixel ? "per-pixel alpha" : "constant alpha");
                rows.push_back(
                    {what, EmfOf({FieldsBlendOf(m.bits, m.red, m.green, m.blue, topDown, perPixel)}), m.expected});
            }
        }
    }
    // The old bitmap records with run-length data of 4n+2 bytes: stated a byte short, sound,
    // and with runs past the bitmap.
    for (const WORD function : {WORD(0x0F43), WORD(0x0B41), WORD(0x0940), WORD(0x0D33)}) {
        const std::string name = "function " + std::to_string(function) + ", ";
        rows.push_back({name + "38 bytes stated as 37", OldRunLengthPicture(function, 38, 37), "drawn"});
        rows.push_back({name + "38 bytes", OldRunLengthPicture(function, 38, 38), "drawn"});
        rows.push_back({name + "34 bytes of runs of 200 pixels", OldRunLengthPicture(function, 34, 34, 200), "drawn"});
    }
    std::vector<std::string> pictures;
    for (const TRow& row : rows) pictures.push_back(row.picture);
    const std::vector<std::string> outcomes = qvtest::LoadedAndDrawnApart(pictures);
    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) ExpectOutcome(outcomes[i], rows[i].expected, rows[i].what);
}

TEST(MetafilePlayer, EveryRangeRowsEndsAreTakenAndDrawnWithoutHarm) {
    // Each field of the table at its least and its most, the record's other fields at 1 (an
    // object index: a palette of 4 made before), then text and a shape drawn after it.
    const std::string palette = EmfRecord(EMR_CREATEPALETTE, {1, 0x300 | 4 << 16, 0xFF, 0xFF00, 0xFF0000, 0});
    std::vector<std::string> whats, pictures;
    for (const TEnhancedRecordLayout& layout : EnhancedRecordLayouts()) {
        for (const TRecordField& field : layout.Fields) {
            if (!field.At) continue;
            for (const int32_t edge : {field.Least, field.Most}) {
                std::vector<LONG> fields((layout.Fixed - 8) / 4, 1);
                for (const TRecordField& other : layout.Fields)
                    if (other.At) fields[(other.At - 8) / 4] = other.Floating ? FloatBits(1) : std::max(other.Least, 1);
                fields[(field.At - 8) / 4] = field.Floating ? FloatBits(static_cast<float>(edge)) : edge;
                whats.push_back("type " + std::to_string(layout.Type) + ", its byte " + std::to_string(field.At) +
                                " at " + std::to_string(edge));
                pictures.push_back(
                    EmfOf({palette, EmfRecord(layout.Type, fields), TextAt(10, 10), Shape(EMR_ELLIPSE, 0, 0, 30, 30)}));
            }
        }
    }
    ASSERT_FALSE(pictures.empty());
    const std::vector<std::string> outcomes = qvtest::LoadedAndDrawnApart(pictures);
    ASSERT_EQ(outcomes.size(), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(outcomes[i], "drawn") << whats[i];
}

TEST(MetafilePlayer, OldPaletteSelectionsNameAnEntryOfTheTableWhereTheConverterReadsIt) {
    // The converter reads the entry a palette selection of more than its one index names from
    // the record's byte 8.
    const std::string pen = WmfRecord(0x02FA, {0, 3, 0, 0xFF, 0});
    const std::vector<std::string> made{pen, WmfRecord(0x02FC, {0, 0xFF00, 0, 0}),
                                        WmfRecord(0x02FB, std::vector<WORD>(25, 0)),
                                        WmfRecord(0x00F7, {0x300, 1, 0xFF, 0})};
    // The records and a rectangle, in a table of 4 entries: the palette is the last.
    const auto picture = [](std::vector<std::string> records) {
        records.insert(records.begin(), WmfRecord(0x020C, {40, 40}));
        records.push_back(WmfRecord(0x041B, {30, 30, 2, 2}));
        return WmfOf(records);
    };
    const auto selecting = [&](const std::vector<WORD>& parameters) {
        std::vector<std::string> records = made;
        records.push_back(WmfRecord(0x0234, parameters));
        return picture(records);
    };
    struct TRow {
        std::string what;
        std::string picture;
        const char* expected;  // "drawn", else words of the refusal
    };
    const std::vector<TRow> rows{
        // A brush record turned into a palette selection: the platform's conversion faulted.
        {"a brush record turned into a palette selection", picture({pen, WmfRecord(0x0234, {0, 0xFF00, 0, 0})}),
         "record 3 (function 564) names an object outside the table of 4"},
        {"a selection whose second word is the entry just past the table", selecting({0, 4}),
         "record 6 (function 564) names an object outside the table of 4"},
        {"the palette, the last entry, selected by both words", selecting({3, 3}), "drawn"},
    };
    std::vector<std::string> pictures;
    for (const TRow& row : rows) pictures.push_back(row.picture);
    const std::vector<std::string> outcomes = qvtest::LoadedAndDrawnApart(pictures);
    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) ExpectOutcome(outcomes[i], rows[i].expected, rows[i].what);
}

TEST(MetafilePlayer, OldMetafilesAreRefusedNamingTheirOwnRecordsAndFields) {
    // Refusals of what the platform converts an old metafile to named the converted picture's
    // records; a palette selection of the one word the format gives it, before an animation or
    // resizing of the palette, was refused so: the converter read its entry from the next
    // record's size.
    const std::string palette = WmfRecord(0x00F7, {0x300, 2, 0xFF, 0, 0xFF00, 0});
    const std::string rectangle = WmfRecord(0x041B, {30, 30, 2, 2});
    const std::string window = WmfRecord(0x020C, {40, 40});
    struct TRow {
        std::string what;
        std::string picture;
        const char* expected;  // "drawn", else words of the refusal
    };
    const std::vector<TRow> rows{
        {"a palette selected by one word, then animated",
         WmfOf({window, palette, WmfRecord(0x0234, {0}), WmfRecord(0x0436, {0, 1, 0xFF, 0}), rectangle}), "drawn"},
        {"a palette selected by one word, then resized",
         WmfOf({window, palette, WmfRecord(0x0234, {0}), WmfRecord(0x0139, {4}), rectangle}), "drawn"},
        {"a palette selected by one word, then realised",
         WmfOf({window, palette, WmfRecord(0x0234, {0}), WmfRecord(0x0035, {}), rectangle}), "drawn"},
        // The converter records the object a selection names as the palette, which the
        // platform's writer reads as one when the picture is saved, past the object.
        {"a pen selected by one word as the palette",
         WmfOf({window, WmfRecord(0x02FA, {0, 1, 0, 0xFF, 0}), palette, WmfRecord(0x0234, {0}), rectangle}),
         "byte 84: record 4 (function 564), its byte 6: selects entry 0 of the object table, not a palette"},
        {"a palette deleted, then selected",
         WmfOf({window, palette, WmfRecord(0x01F0, {0}), WmfRecord(0x0234, {0}), rectangle}),
         "record 4 (function 564), its byte 6: selects entry 0 of the object table, empty then"},
        {"an ellipse of 10 frames in a window of 1 unit",
         WmfOf({WmfRecord(0x020C, {1, 1}), WmfRecord(0x0418, {10, 10, 0, 0})}),
         "byte 50: record 2 (function 1048), its byte 6, as the platform converts it to a record of type 42: draws at"},
        {"a rectangle drawn with a pen 30,000 wide",
         WmfOf({window, WmfRecord(0x02FA, {0, 30000, 0, 0xFF, 0}), WmfRecord(0x012D, {0}), rectangle}),
         "byte 74: record 4 (function 1051), as the platform converts it to a record of type 43: draws with a pen"},
    };
    std::vector<std::string> pictures;
    for (const TRow& row : rows) pictures.push_back(row.picture);
    const std::vector<std::string> outcomes = qvtest::LoadedAndDrawnApart(pictures);
    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ExpectOutcome(outcomes[i], rows[i].expected, rows[i].what);
        EXPECT_EQ(outcomes[i].find("converts it to, at its"), std::string::npos) << rows[i].what;
    }
}
