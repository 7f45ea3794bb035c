#include "framework/vcl/metafile_records.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/gdi_handles.h"

void RefuseMetafile(const TMetafileOrigin& Origin, Int64 At, const String& Reason) {
    if (Origin.Refused) Origin.Refused(At, -1, Reason);
    throw EInvalidGraphic(L"Metafile is not valid: " + (Origin.File.empty() ? String() : Origin.File + L", ") +
                          Origin.Part + L"byte " + std::to_wstring(Origin.Start + At) + L": " + Reason);
}

namespace {

// A little-endian field of a record; the caller has checked it lies inside.
template <class T>
T Field(const Byte* record, size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// `count` items of `itemSize` bytes from `offset` on fit in `size` bytes.
bool Fits(Int64 offset, Int64 count, Int64 itemSize, Int64 size) {
    return offset >= 0 && count >= 0 && offset <= size && count <= (size - offset) / itemSize;
}

String Number(Int64 value) { return std::to_wstring(value); }

String Hex(DWORD value) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%X", static_cast<unsigned>(value));
    return text;
}

using enum TRecordRule;
using enum TRecordDrawing;

// --- layouts, as the file formats define them ------------------------------------------------

// Enhanced metafile records: offsets from the record's first byte (its type at 0, its size
// at 4), every field 4 bytes unless said; bounds rectangles at 8 where the record has them.
constexpr TRecordRun kNoRun{};
constexpr TRecordRun Run(uint16_t countAt, uint8_t itemBytes, uint16_t start = 0, uint8_t countBytes = 4) {
    return {countAt, countBytes, itemBytes, start};
}

struct TEnhancedEntry : TEnhancedRecordLayout {
    bool Strokes = false;          // draws with the selected pen
    bool PairsAreBitmaps = false;  // the blocks are pairs of bitmap header and bits
    // The player takes its bitmaps compressed or not, their colours of any usage; or only
    // uncompressed ones of RGB colours, bit fields only where each mask holds a bit.
    bool AnyBitmap = true;
    bool MakesBounds = false;  // the player makes a bitmap of the bounds at 8
};

constexpr TEnhancedEntry Fixed(DWORD type, uint16_t bytes) {
    TEnhancedEntry e;
    e.Type = type;
    e.Fixed = bytes;
    return e;
}
constexpr TEnhancedEntry Drawn(DWORD type, uint16_t bytes, TRecordDrawing drawing, uint16_t at, uint16_t sizeAt = 0,
                               bool strokes = false) {
    TEnhancedEntry e = Fixed(type, bytes);
    e.Drawing = drawing;
    e.DrawAt = at;
    e.SizeAt = sizeAt;
    e.Strokes = strokes;
    return e;
}
// Points in run `pointRun`; the polygons' counts, if any, in run 0.
constexpr TEnhancedEntry Poly(DWORD type, uint16_t bytes, TRecordRun first, TRecordRun second, uint8_t pointBytes,
                              uint16_t pointRun, TRecordRule rule = TRecordRule::None) {
    TEnhancedEntry e = Drawn(type, bytes, Points, pointRun, 0, true);
    e.Runs[0] = first;
    e.Runs[1] = second;
    e.PointBytes = pointBytes;
    e.Rule = rule;
    return e;
}
constexpr TEnhancedEntry WithRun(TEnhancedEntry e, TRecordRun run) {
    e.Runs[0] = run;
    return e;
}
constexpr TEnhancedEntry WithRule(TEnhancedEntry e, TRecordRule rule, uint16_t at = 0) {
    e.Rule = rule;
    e.RuleAt = at;
    return e;
}
// A record carrying bitmaps: (offset, size) field pairs of header and bits; `usageAt` the
// colour usage field (0: none, colours are RGB quads).
constexpr TEnhancedEntry WithBitmaps(TEnhancedEntry e, std::initializer_list<std::pair<uint16_t, uint16_t>> blocks,
                                     uint16_t usageAt) {
    size_t i = 0;
    for (const auto& [offsetAt, countAt] : blocks) e.Blocks[i++] = {offsetAt, countAt, 1};
    e.PairsAreBitmaps = true;
    e.UsageAt = usageAt;
    return e;
}
constexpr TEnhancedEntry BoundsMade(TEnhancedEntry e) {
    e.MakesBounds = true;
    return e;
}
constexpr TEnhancedEntry RgbBitmaps(TEnhancedEntry e) {
    e.AnyBitmap = false;
    return e;
}

// Fields the platform computes with: what each may hold.
constexpr TEnhancedEntry WithFields(TEnhancedEntry e, std::initializer_list<TRecordField> fields) {
    size_t i = 0;
    for (const TRecordField& field : fields) e.Fields[i++] = field;
    return e;
}
constexpr TRecordField Whole(uint16_t at, int32_t least, int32_t most) { return {at, false, least, most}; }
// A finite number, as large as a 32-bit whole number at most.
constexpr TRecordField Finite(uint16_t at) { return {at, true, INT32_MIN + 1, INT32_MAX}; }
constexpr int32_t kPicture = static_cast<int32_t>(kLargestPicturePixels);
// The rectangles the record reads from its bitmaps.
constexpr TEnhancedEntry WithSources(TEnhancedEntry e, std::initializer_list<TRecordSource> sources) {
    size_t i = 0;
    for (const TRecordSource& source : sources) e.Sources[i++] = source;
    return e;
}

// Blt records share their first fields: destination x, y, cx, cy at 24..36, then the
// raster operation, source x, y, its transform (24 bytes), background colour, colour
// usage at 80, header offset and size at 84, 88, bits offset and size at 92, 96.
constexpr std::initializer_list<std::pair<uint16_t, uint16_t>> kSourceBitmap = {{84, 88}, {92, 96}};

// clang-format off
const TEnhancedEntry kEnhancedLayouts[] = {
    Poly(EMR_POLYBEZIER, 28, Run(24, 8, 28), kNoRun, 8, 0),
    Poly(EMR_POLYGON, 28, Run(24, 8, 28), kNoRun, 8, 0),
    Poly(EMR_POLYLINE, 28, Run(24, 8, 28), kNoRun, 8, 0),
    Poly(EMR_POLYBEZIERTO, 28, Run(24, 8, 28), kNoRun, 8, 0),
    Poly(EMR_POLYLINETO, 28, Run(24, 8, 28), kNoRun, 8, 0),
    Poly(EMR_POLYPOLYLINE, 32, Run(24, 4, 32), Run(28, 8), 8, 1, PolyCounts),
    Poly(EMR_POLYPOLYGON, 32, Run(24, 4, 32), Run(28, 8), 8, 1, PolyCounts),
    Fixed(EMR_SETWINDOWEXTEX, 16),
    Fixed(EMR_SETWINDOWORGEX, 16),
    Fixed(EMR_SETVIEWPORTEXTEX, 16),
    Fixed(EMR_SETVIEWPORTORGEX, 16),
    Fixed(EMR_SETBRUSHORGEX, 16),
    [] {  // palette entry count at 8, their offset at 12
        TEnhancedEntry e = Fixed(EMR_EOF, 20);
        e.Blocks[0] = {12, 8, 4};
        return e;
    }(),
    Drawn(EMR_SETPIXELV, 20, Point, 8),
    Fixed(EMR_SETMAPPERFLAGS, 12),
    Fixed(EMR_SETMAPMODE, 12),
    Fixed(EMR_SETBKMODE, 12),
    Fixed(EMR_SETPOLYFILLMODE, 12),
    Fixed(EMR_SETROP2, 12),
    Fixed(EMR_SETSTRETCHBLTMODE, 12),
    Fixed(EMR_SETTEXTALIGN, 12),
    Fixed(EMR_SETCOLORADJUSTMENT, 32),  // twelve 2-byte fields
    Fixed(EMR_SETTEXTCOLOR, 12),
    Fixed(EMR_SETBKCOLOR, 12),
    Fixed(EMR_OFFSETCLIPRGN, 16),
    Drawn(EMR_MOVETOEX, 16, Point, 8),
    Fixed(EMR_SETMETARGN, 8),
    Fixed(EMR_EXCLUDECLIPRECT, 24),
    Fixed(EMR_INTERSECTCLIPRECT, 24),
    Fixed(EMR_SCALEVIEWPORTEXTEX, 24),
    Fixed(EMR_SCALEWINDOWEXTEX, 24),
    Fixed(EMR_SAVEDC, 8),
    Fixed(EMR_RESTOREDC, 12),
    Fixed(EMR_SETWORLDTRANSFORM, 32),  // six 4-byte floats
    Fixed(EMR_MODIFYWORLDTRANSFORM, 36),
    Fixed(EMR_SELECTOBJECT, 12),
    WithRule(Fixed(EMR_CREATEPEN, 28), Pen, 12),  // style at 12, width at 16
    Fixed(EMR_CREATEBRUSHINDIRECT, 24),
    Fixed(EMR_DELETEOBJECT, 12),
    // The start and sweep angles at 20, 24.
    WithFields(Drawn(EMR_ANGLEARC, 28, Circle, 8, 16, true), {Finite(20), Finite(24)}),
    Drawn(EMR_ELLIPSE, 24, Box, 8, 0, true),
    Drawn(EMR_RECTANGLE, 24, Box, 8, 0, true),
    Drawn(EMR_ROUNDRECT, 32, Box, 8, 24, true),  // the corners' size at 24
    Drawn(EMR_ARC, 40, Box, 8, 0, true),
    Drawn(EMR_CHORD, 40, Box, 8, 0, true),
    Drawn(EMR_PIE, 40, Box, 8, 0, true),
    Fixed(EMR_SELECTPALETTE, 12),
    WithRun(Fixed(EMR_CREATEPALETTE, 16), Run(14, 4, 16, 2)),  // version and count: 2 bytes each
    WithRun(Fixed(EMR_SETPALETTEENTRIES, 20), Run(16, 4, 20)),
    // The new count of entries at 12: a palette holds a 2-byte count of them, and at least
    // one (resized to none, the platform frees its entries twice).
    WithFields(Fixed(EMR_RESIZEPALETTE, 16), {Whole(12, 1, 0xFFFF)}),
    Fixed(EMR_REALIZEPALETTE, 8),
    Drawn(EMR_EXTFLOODFILL, 24, Point, 8),
    Drawn(EMR_LINETO, 16, Point, 8, 0, true),
    Drawn(EMR_ARCTO, 40, Box, 8, 0, true),
    Poly(EMR_POLYDRAW, 28, Run(24, 8, 28), Run(24, 1), 8, 0),
    Fixed(EMR_SETARCDIRECTION, 12),
    WithFields(Fixed(EMR_SETMITERLIMIT, 12), {Finite(8)}),
    Fixed(EMR_BEGINPATH, 8),
    Fixed(EMR_ENDPATH, 8),
    Fixed(EMR_CLOSEFIGURE, 8),
    Fixed(EMR_FILLPATH, 24),
    Drawn(EMR_STROKEANDFILLPATH, 24, Stroke, 0, 0, true),
    Drawn(EMR_STROKEPATH, 24, Stroke, 0, 0, true),
    Fixed(EMR_FLATTENPATH, 8),
    Drawn(EMR_WIDENPATH, 8, Stroke, 0, 0, true),
    Fixed(EMR_SELECTCLIPPATH, 12),
    Fixed(EMR_ABORTPATH, 8),
    WithRun(Fixed(EMR_GDICOMMENT, 12), Run(8, 1, 12)),
    // Region data: its size at 24 (at 8 for the clipping region), the data after the
    // fixed part; the frame's stroke size at 32.
    WithRule(WithRun(Drawn(EMR_FILLRGN, 32, Rectangles, 0), Run(24, 1, 32)), TRecordRule::Region),
    WithRule(WithRun(Drawn(EMR_FRAMERGN, 40, Rectangles, 0, 32), Run(24, 1, 40)), TRecordRule::Region),
    WithRule(WithRun(Drawn(EMR_INVERTRGN, 28, Rectangles, 0), Run(24, 1, 28)), TRecordRule::Region),
    WithRule(WithRun(Drawn(EMR_PAINTRGN, 28, Rectangles, 0), Run(24, 1, 28)), TRecordRule::Region),
    WithRule(WithRun(Fixed(EMR_EXTSELECTCLIPRGN, 16), Run(8, 1, 16)), TRecordRule::Region),
    WithSources(WithBitmaps(Drawn(EMR_BITBLT, 100, Placed, 24, 32), kSourceBitmap, 80), {{44, 32, 52, 0}}),
    // The source's size at 100.
    WithSources(WithBitmaps(Drawn(EMR_STRETCHBLT, 108, Placed, 24, 32), kSourceBitmap, 80), {{44, 100, 52, 0}}),
    // The mask's x, y at 100, its usage at 108, its header and bits at 112..124.
    WithSources(WithBitmaps(Drawn(EMR_MASKBLT, 128, Placed, 24, 32), {{84, 88}, {92, 96}, {112, 116}, {120, 124}}, 80),
                {{44, 32, 52, 0}, {100, 32, 0, 1}}),
    // Three destination points at 24, source at 48..60, its transform at 64, colour, usage
    // at 92, the mask's x, y at 112. The player makes a bitmap of its bounds, as it does of a
    // setting of bits to the device's.
    WithSources(BoundsMade(WithBitmaps(Drawn(EMR_PLGBLT, 140, Parallelogram, 24),
                                       {{96, 100}, {104, 108}, {124, 128}, {132, 136}}, 92)),
                {{48, 56, 64, 0}, {112, 56, 0, 1}}),
    // Destination at 24, source x, y, cx, cy at 32..44, usage at 64, scans at 68, 72.
    WithSources(BoundsMade(WithBitmaps(Drawn(EMR_SETDIBITSTODEVICE, 76, Placed, 24, 40), {{48, 52}, {56, 60}}, 64)),
                {{32, 40, 0, 0}}),
    // As above, the raster operation at 68, destination size at 72.
    WithSources(WithBitmaps(Drawn(EMR_STRETCHDIBITS, 80, Placed, 24, 72), {{48, 52}, {56, 60}}, 64), {{32, 40, 0, 0}}),
    // The font's height and width at 12, 16; the smallest logical font ends at 104.
    WithRule(Fixed(EMR_EXTCREATEFONTINDIRECTW, 104), Font, 12),
    // Graphics mode and scales at 24..32, the text item at 36: reference point, character
    // count at 44, string offset at 48, options at 52, rectangle at 56, widths offset at 72.
    WithRule(Drawn(EMR_EXTTEXTOUTA, 76, Texts, 0), Text, 36),
    WithRule(Drawn(EMR_EXTTEXTOUTW, 76, Texts, 0), Text, 36),
    Poly(EMR_POLYBEZIER16, 28, Run(24, 4, 28), kNoRun, 4, 0),
    Poly(EMR_POLYGON16, 28, Run(24, 4, 28), kNoRun, 4, 0),
    Poly(EMR_POLYLINE16, 28, Run(24, 4, 28), kNoRun, 4, 0),
    Poly(EMR_POLYBEZIERTO16, 28, Run(24, 4, 28), kNoRun, 4, 0),
    Poly(EMR_POLYLINETO16, 28, Run(24, 4, 28), kNoRun, 4, 0),
    Poly(EMR_POLYPOLYLINE16, 32, Run(24, 4, 32), Run(28, 4), 4, 1, PolyCounts),
    Poly(EMR_POLYPOLYGON16, 32, Run(24, 4, 32), Run(28, 4), 4, 1, PolyCounts),
    Poly(EMR_POLYDRAW16, 28, Run(24, 4, 28), Run(24, 1), 4, 0),
    // Usage at 12, header offset and size at 16, 20, bits at 24, 28.
    WithBitmaps(Fixed(EMR_CREATEMONOBRUSH, 32), {{16, 20}, {24, 28}}, 12),
    WithBitmaps(Fixed(EMR_CREATEDIBPATTERNBRUSHPT, 32), {{16, 20}, {24, 28}}, 12),
    // Header and bits at 12..24, the pen: style at 28, width at 32, brush style, colour,
    // hatch, the count of style entries at 48 and the entries.
    WithRule(WithBitmaps(WithRun(Fixed(EMR_EXTCREATEPEN, 52), Run(48, 4, 52)), {{12, 16}, {20, 24}}, 0), Pen, 28),
    // Graphics mode and scales at 24..32, the count of text items at 36, the items at 40.
    WithRule(WithRun(Drawn(EMR_POLYTEXTOUTA, 40, Texts, 0), Run(36, 40, 40)), PolyTexts),
    WithRule(WithRun(Drawn(EMR_POLYTEXTOUTW, 40, Texts, 0), Run(36, 40, 40)), PolyTexts),
    Fixed(EMR_SETICMMODE, 12),
    // The player faults on an alpha blend of a compressed bitmap, of colours of another usage, or
    // of bit fields with a mask of none.
    WithSources(RgbBitmaps(WithBitmaps(Drawn(EMR_ALPHABLEND, 108, Placed, 24, 32), kSourceBitmap, 80)),
                {{44, 100, 52, 0}}),
    Fixed(EMR_SETLAYOUT, 12),
    WithSources(WithBitmaps(Drawn(EMR_TRANSPARENTBLT, 108, Placed, 24, 32), kSourceBitmap, 80), {{44, 100, 52, 0}}),
    // Vertex count at 24, triangle or rectangle count at 28, mode at 32; vertices of 16
    // bytes (x, y, then four 2-byte colours), then the shapes: 3 or 2 vertex indexes.
    [] {
        TEnhancedEntry e = Drawn(EMR_GRADIENTFILL, 36, Vertices, 0);
        e.Runs[0] = Run(24, 16, 36);
        e.Runs[1] = Run(28, 8);
        e.Rule = TRecordRule::Gradient;
        return e;
    }(),
    // Text justification: the extra space at 8 shared among the count of breaks at 12, by
    // which the platform divides it.
    WithFields(Fixed(120, 16), {Whole(8, -kPicture, kPicture), Whole(12, 0, kPicture)}),
};
// clang-format on

const TEnhancedEntry* EnhancedLayout(DWORD type) {
    for (const TEnhancedEntry& e : kEnhancedLayouts)
        if (e.Type == type) return &e;
    return nullptr;
}

// Windows metafile records: offsets from the record's first byte (its size in words at 0,
// its function at 4); parameters are 2 bytes unless said.
constexpr TWindowsRecordLayout W(WORD function, uint16_t bytes, TRecordRun run = {}, TRecordRule rule = None,
                                 uint16_t ruleAt = 0) {
    TWindowsRecordLayout w;
    w.Function = function;
    w.Fixed = bytes;
    w.Runs[0] = run;
    w.Rule = rule;
    w.RuleAt = ruleAt;
    return w;
}
constexpr TRecordRun W2(uint16_t countAt, uint8_t itemBytes, uint16_t start) {
    return Run(countAt, itemBytes, start, 2);
}

// clang-format off
const TWindowsRecordLayout kWindowsLayouts[] = {
    W(0x0000, 6),                            // end
    W(0x001E, 6),                            // save
    W(0x0035, 6),                            // realize palette
    W(0x0037, 10, W2(8, 4, 10)),             // palette entries: start, count, entries
    W(0x00F7, 10, W2(8, 4, 10)),             // create palette: version, count, entries
    W(0x0436, 10, W2(8, 4, 10)),             // animate palette
    W(0x0102, 8),                            // background mode
    W(0x0103, 8),                            // map mode
    W(0x0104, 8),                            // raster operation
    W(0x0105, 6),                            // relative or absolute
    W(0x0106, 8),                            // fill mode
    W(0x0107, 8),                            // stretch mode
    W(0x0108, 8),                            // character extra
    W(0x0127, 8),                            // restore
    W(0x0139, 8),                            // resize palette
    W(0x012A, 8),                            // invert region
    W(0x012B, 8),                            // paint region
    W(0x012C, 8),                            // select clip region
    W(0x012D, 8),                            // select object
    W(0x012E, 8),                            // text align
    W(0x01F0, 8),                            // delete object
    W(0x0234, 8),                            // select palette
    W(0x0149, 10),                           // layout: 4 bytes
    W(0x0201, 10),                           // background colour: 4 bytes
    W(0x0209, 10),                           // text colour
    W(0x020A, 10),                           // text justification
    W(0x020B, 10),                           // window origin
    W(0x020C, 10),                           // window extent
    W(0x020D, 10),                           // viewport origin
    W(0x020E, 10),                           // viewport extent
    W(0x020F, 10),                           // offset window origin
    W(0x0211, 10),                           // offset viewport origin
    W(0x0213, 10),                           // line to
    W(0x0214, 10),                           // move to
    W(0x0220, 10),                           // offset clip region
    W(0x0228, 10),                           // fill region: region, brush
    W(0x0231, 10),                           // mapper flags: 4 bytes
    W(0x0410, 14),                           // scale window extent
    W(0x0412, 14),                           // scale viewport extent
    W(0x0415, 14),                           // exclude clip rectangle
    W(0x0416, 14),                           // intersect clip rectangle
    W(0x0418, 14),                           // ellipse
    W(0x0419, 14),                           // flood fill: colour (4 bytes), y, x
    W(0x041B, 14),                           // rectangle
    W(0x041F, 14),                           // pixel: colour (4 bytes), y, x
    W(0x0429, 14),                           // frame region: region, brush, height, width
    W(0x0548, 16),                           // extended flood fill
    W(0x061C, 18),                           // round rectangle
    W(0x061D, 18),                           // pattern blt: operation (4 bytes), h, w, y, x
    W(0x0817, 22),                           // arc
    W(0x081A, 22),                           // pie
    W(0x0830, 22),                           // chord
    W(0x0324, 8, W2(6, 4, 8)),               // polygon: count, points
    W(0x0325, 8, W2(6, 4, 8)),               // polyline
    W(0x0538, 8, W2(6, 2, 8), PolyCounts),   // poly polygon: count, counts, points
    W(0x0521, 8, W2(6, 1, 8), Text),         // text: length, string (to a word), y, x
    W(0x0A32, 14, {}, Text),                 // extended text: y, x, length, options, ...
    W(0x0626, 10, W2(8, 1, 10)),             // escape: function, byte count, bytes
    W(0x02FA, 16),                           // pen: style, width (4 bytes), colour (4 bytes)
    W(0x02FB, 56),                           // font: 18 bytes, the face name's 32
    W(0x02FC, 14),                           // brush: style, colour (4 bytes), hatch
    W(0x06FF, 28, {}, TRecordRule::Region),  // region: 22 bytes, then its scans
    W(0x0142, 10, {}, Bitmaps, 10),          // pattern brush: style, usage, bitmap
    W(0x0922, 22, {}, DeviceBitmap, 22),     // device bitmap blt: operation (4 bytes), 6 fields, bitmap
    W(0x0B23, 26, {}, DeviceBitmap, 26),     // device bitmap stretch: operation, 8 fields, bitmap
    W(0x0940, 22, {}, Bitmaps, 22),          // bitmap blt: operation (4 bytes), 6 fields, bitmap
    W(0x0B41, 26, {}, Bitmaps, 26),          // stretched bitmap blt: operation, 8 fields, bitmap
    W(0x0F43, 28, {}, Bitmaps, 28),          // stretch bitmap: operation, usage, 8 fields, bitmap
    W(0x0D33, 24, {}, Bitmaps, 24),          // bitmap to device: usage, 8 fields, bitmap
};
// clang-format on

const TWindowsRecordLayout* WindowsLayout(WORD function) {
    for (const TWindowsRecordLayout& w : kWindowsLayouts)
        if (w.Function == function) return &w;
    return nullptr;
}

}  // namespace

std::span<const TEnhancedRecordLayout> EnhancedRecordLayouts() {
    static const std::vector<TEnhancedRecordLayout> layouts(std::begin(kEnhancedLayouts), std::end(kEnhancedLayouts));
    return layouts;
}

std::span<const TWindowsRecordLayout> WindowsRecordLayouts() { return kWindowsLayouts; }

void SelectPlayersDefaults(HDC dc) {
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

namespace {

// Refuses for one record: names it and the byte of the field at fault.
struct TRecordRefusal {
    const TMetafileOrigin& Origin;
    size_t RecordAt;
    String What;  // "record 3 (type 97)"
    // The refusal names the record's first byte, and the field's offset in it when not 0.
    [[noreturn]] void operator()(Int64 At, const String& Reason) const {
        if (Origin.Refused) Origin.Refused(static_cast<Int64>(RecordAt), At, Reason);
        RefuseMetafile(Origin, static_cast<Int64>(RecordAt),
                       What + (At ? L", its byte " + Number(At) + L":" : String()) + L" " + Reason);
    }
};

// What a bitmap's colour table holds, as its record's colour usage says: colours, indexes
// into the palette, or nothing (a monochrome brush's bitmap takes the text and background
// colours: usage 2).
enum class TColourTable { Colours, Indexes, None };
constexpr DWORD kMonochromeUsage = 2;

TColourTable ColourTableOf(DWORD usage) {
    return usage == DIB_PAL_COLORS     ? TColourTable::Indexes
           : usage == kMonochromeUsage ? TColourTable::None
                                       : TColourTable::Colours;
}

// Why a bitmap header of `infoBytes` with its bits cannot be drawn; empty when it can. The bits
// are `bitsBytes` long, or for a packed bitmap (`bitsBytes` < 0) what follows the colours.
String BitmapFault(const Byte* info, Int64 infoBytes, Int64 bitsBytes, TColourTable table) {
    if (infoBytes < 12) return L"a bitmap header of " + Number(infoBytes) + L" bytes";
    const Int64 headerBytes = Field<DWORD>(info, 0);
    const bool paletteIndexes = table == TColourTable::Indexes;
    Int64 width = 0, height = 0, used = 0;
    int bits = 0, entry = paletteIndexes ? 2 : 4;
    int planes = 0;
    DWORD compression = BI_RGB;
    if (headerBytes == 12) {  // width, height, planes, bits: 2 bytes each
        width = Field<WORD>(info, 4);
        height = Field<WORD>(info, 6);
        planes = Field<WORD>(info, 8);
        bits = Field<WORD>(info, 10);
        entry = paletteIndexes ? 2 : 3;
    } else if (headerBytes >= 40 && headerBytes <= infoBytes) {  // width, height at 4, 8; bits at 14
        width = Field<LONG>(info, 4);
        height = Field<LONG>(info, 8);
        planes = Field<WORD>(info, 12);
        bits = Field<WORD>(info, 14);
        compression = Field<DWORD>(info, 16);
        used = Field<DWORD>(info, 32);
    } else {
        return L"a bitmap header of " + Number(headerBytes) + L" bytes in " + Number(infoBytes);
    }
    const Int64 rows = height < 0 ? -height : height;
    if (width < 1 || rows < 1 || width > kLargestPicturePixels || rows > kLargestPicturePixels ||
        width * rows > kLargestBitmapPixels)
        return L"a bitmap of " + Number(width) + L" x " + Number(height) + L" pixels";
    // (A bitmap has one plane; the platform's blend faults on another count.)
    if (planes != 1) return L"a bitmap of " + Number(planes) + L" planes";
    const bool depthFits = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    bool sound = false;
    switch (compression) {
    case BI_RGB: sound = depthFits; break;
    case BI_RLE8: sound = bits == 8 && height > 0; break;
    case BI_RLE4: sound = bits == 4 && height > 0; break;
    case BI_BITFIELDS: sound = bits == 16 || bits == 32; break;
    case BI_JPEG:
    case BI_PNG: sound = true; break;
    default: break;
    }
    if (!sound) return L"a bitmap of " + Number(bits) + L" bits a pixel in compression " + Number(compression);
    if (bits <= 8 && bits > 0 && used > (Int64{1} << bits))
        return Number(used) + L" colours for " + Number(bits) + L" bits a pixel";
    if (table == TColourTable::None && bits != 1)
        return L"a bitmap of " + Number(bits) + L" bits a pixel where a monochrome one has 1";
    const Int64 colours = table == TColourTable::None          ? 0
                          : bits <= 8 && bits > 0 && used == 0 ? Int64{1} << bits
                                                               : used;
    const Int64 masks = compression == BI_BITFIELDS && headerBytes == 40 ? 12 : 0;
    if (!Fits(headerBytes + masks, colours, entry, infoBytes))
        return L"a bitmap header of " + Number(headerBytes) + L" bytes and " + Number(colours) + L" colours in " +
               Number(infoBytes);
    const Int64 tableEnd = headerBytes + masks + colours * entry;
    const Int64 available = bitsBytes < 0 ? infoBytes - tableEnd : bitsBytes;
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        const Int64 needed = (width * bits + 31) / 32 * 4 * rows;
        if (needed > available)
            return L"a bitmap of " + Number(width) + L" x " + Number(height) + L" pixels at " + Number(bits) +
                   L" bits in " + Number(available) + L" bytes, where it needs " + Number(needed);
    } else if (headerBytes >= 40) {
        // Compressed data is as long as the header says: the platform copies that much.
        const Int64 image = Field<DWORD>(info, 20);
        if (image < 1 || image > available)
            return L"compressed data of " + Number(image) + L" bytes in " + Number(available);
    }
    return String();
}

// A sound bitmap header of 40 bytes or more made to count its colours and bytes: the
// platform's writers of metafile records copy as many colours and bytes as the header
// counts, however many the bitmap has (a count of 0 colours standing for all that its depth
// has, one of 0 bytes for uncompressed rows, takes none). Whether it changed.
bool CountBitmap(Byte* info) {
    const int bits = Field<WORD>(info, 14);
    const DWORD compression = Field<DWORD>(info, 16);
    bool changed = false;
    if (bits <= 8 && Field<DWORD>(info, 32) == 0) {
        const DWORD colours = DWORD{1} << bits;
        std::memcpy(info + 32, &colours, sizeof colours);
        changed = true;
    }
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        const Int64 height = Field<LONG>(info, 8);
        const DWORD image =
            static_cast<DWORD>((Int64{Field<LONG>(info, 4)} * bits + 31) / 32 * 4 * (height < 0 ? -height : height));
        changed = changed || Field<DWORD>(info, 20) != image;
        std::memcpy(info + 20, &image, sizeof image);
    }
    return changed;
}

// The runs and blocks a layout gives fit the record; where each run starts.
struct TRuns {
    Int64 Start[2]{};
    Int64 Count[2]{};
};

TRuns CheckRuns(const Byte* r, Int64 size, Int64 fixed, const TRecordRun (&runs)[2], const TRecordRefusal& refuse) {
    TRuns found;
    Int64 next = fixed;
    for (size_t i = 0; i < 2; ++i) {
        const TRecordRun& run = runs[i];
        if (!run.CountBytes) continue;
        const Int64 count = run.CountBytes == 2 ? Int64{Field<WORD>(r, run.CountAt)} : Field<DWORD>(r, run.CountAt);
        const Int64 start = run.Start ? run.Start : next;
        if (!Fits(start, count, run.ItemBytes, size))
            refuse(run.CountAt, L"counts " + Number(count) + L" items of " + Number(run.ItemBytes) +
                                    L" bytes from its byte " + Number(start) + L", past its " + Number(size) +
                                    L" bytes");
        found.Start[i] = start;
        found.Count[i] = count;
        next = start + count * run.ItemBytes;
    }
    return found;
}

// One text item (reference point, count, string offset, options, rectangle, widths offset)
// at `at`: its string and widths inside the record.
void CheckTextItem(const Byte* r, Int64 at, Int64 size, int charBytes, bool widthsAlways,
                   const TRecordRefusal& refuse) {
    const Int64 chars = Field<DWORD>(r, static_cast<size_t>(at + 8));
    const Int64 stringAt = Field<DWORD>(r, static_cast<size_t>(at + 12));
    const DWORD options = Field<DWORD>(r, static_cast<size_t>(at + 16));
    const Int64 widthsAt = Field<DWORD>(r, static_cast<size_t>(at + 36));
    if (chars && !Fits(stringAt, chars, charBytes, size))
        refuse(at + 12, L"places " + Number(chars) + L" characters of " + Number(charBytes) + L" bytes at its byte " +
                            Number(stringAt) + L", past its " + Number(size) + L" bytes");
    const int widthBytes = (options & ETO_PDY) ? 8 : 4;
    if (chars && (widthsAt || widthsAlways) && !Fits(widthsAt, chars, widthBytes, size))
        refuse(at + 36, L"places " + Number(chars) + L" widths of " + Number(widthBytes) + L" bytes at its byte " +
                            Number(widthsAt) + L", past its " + Number(size) + L" bytes");
}

// Region data of `bytes` at `at`: a 32-byte header (its size, type 1, the rectangle count at
// 8), then the rectangles of 16 bytes.
void CheckRegionData(const Byte* r, Int64 at, Int64 bytes, bool noneAllowed, const TRecordRefusal& refuse) {
    if (bytes == 0 && noneAllowed) return;
    if (bytes < 32) refuse(at, L"holds a region of " + Number(bytes) + L" bytes, short of its 32-byte header");
    const DWORD headerBytes = Field<DWORD>(r, static_cast<size_t>(at)),
                kind = Field<DWORD>(r, static_cast<size_t>(at + 4));
    if (headerBytes != 32 || kind != 1)
        refuse(at, L"holds a region header of " + Number(headerBytes) + L" bytes and type " + Number(kind));
    const Int64 rects = Field<DWORD>(r, static_cast<size_t>(at + 8));
    if (!Fits(32, rects, 16, bytes))
        refuse(at + 8, L"counts " + Number(rects) + L" rectangles in a region of " + Number(bytes) + L" bytes");
}

void CheckBitmapPairs(const Byte* r, const TEnhancedEntry& layout, const TRecordRefusal& refuse) {
    const DWORD usage = layout.UsageAt ? Field<DWORD>(r, layout.UsageAt) : DIB_RGB_COLORS;
    if (!layout.AnyBitmap && usage != DIB_RGB_COLORS)
        refuse(layout.UsageAt, L"names colours of usage " + Number(usage) + L", where its bitmaps' are RGB colours");
    const TColourTable table = ColourTableOf(usage);
    for (size_t i = 0; i + 1 < std::size(layout.Blocks) && layout.Blocks[i].CountAt; i += 2) {
        const TRecordBlock& info = layout.Blocks[i];
        const TRecordBlock& bits = layout.Blocks[i + 1];
        const Int64 infoBytes = Field<DWORD>(r, info.CountAt);
        if (infoBytes == 0) continue;  // no bitmap: the operation uses none
        const Byte* header = r + Field<DWORD>(r, info.OffsetAt);
        const String fault = BitmapFault(header, infoBytes, Field<DWORD>(r, bits.CountAt), table);
        if (!fault.empty()) refuse(info.OffsetAt, L"holds " + fault);
        const DWORD compression = Field<DWORD>(header, 0) >= 40 ? Field<DWORD>(header, 16) : DWORD{BI_RGB};
        if (!layout.AnyBitmap && compression != BI_RGB && compression != BI_BITFIELDS)
            refuse(info.OffsetAt,
                   L"holds a bitmap in compression " + Number(compression) + L", where its bitmaps are uncompressed");
        if (!layout.AnyBitmap && compression == BI_BITFIELDS) {
            // The red, green and blue masks, after a 40-byte header or inside a longer one: the
            // blend makes a bitmap section of them, which the platform makes only where each
            // mask holds a bit, and writes its bits into the section it did not make.
            if (infoBytes < 52) refuse(info.OffsetAt, L"holds a bitmap of bit fields whose masks lie past its header");
            const DWORD red = Field<DWORD>(header, 40), green = Field<DWORD>(header, 44),
                        blue = Field<DWORD>(header, 48);
            if (!red || !green || !blue)
                refuse(info.OffsetAt, L"holds a bitmap of bit fields masked " + Hex(red) + L", " + Hex(green) + L", " +
                                          Hex(blue) + L", where each mask holds a bit");
        }
    }
}

// A field holds what its layout allows.
void CheckField(const Byte* r, const TRecordField& field, const TRecordRefusal& refuse) {
    const auto range = [&] { return L", where it holds " + Number(field.Least) + L" to " + Number(field.Most); };
    if (field.Floating) {
        const float value = Field<float>(r, field.At);
        if (!std::isfinite(value) || value < field.Least || value > field.Most)
            refuse(field.At, L"holds a number of " + (std::isfinite(value) ? Number(std::llround(value)) : L"none") +
                                 L", where it holds a finite one" + range());
        return;
    }
    const Int64 value = Field<LONG>(r, field.At);
    if (value < field.Least || value > field.Most) refuse(field.At, L"holds " + Number(value) + range());
}

// The width and height of a bitmap whose header BitmapFault found sound.
std::pair<Int64, Int64> BitmapPixels(const Byte* info) {
    if (Field<DWORD>(info, 0) == 12) return {Field<WORD>(info, 4), Field<WORD>(info, 6)};
    const Int64 height = Field<LONG>(info, 8);
    return {Field<LONG>(info, 4), height < 0 ? -height : height};
}

// The rectangle a blt reads from its bitmap lies within a picture's size of it, as a
// bitmap's pixels do: the platform clips what lies outside the bitmap, but its stretch
// computes the rectangle's sides in 32 bits and writes past the bitmap beyond that.
void CheckSource(const Byte* r, const TEnhancedEntry& layout, const TRecordSource& source,
                 const TRecordRefusal& refuse) {
    const TRecordBlock& info = layout.Blocks[source.Bitmap * 2];
    if (Field<DWORD>(r, info.CountAt) == 0) return;  // no bitmap: none is read
    const auto [width, height] = BitmapPixels(r + Field<DWORD>(r, info.OffsetAt));
    const double x = Field<LONG>(r, source.At), y = Field<LONG>(r, source.At + 4u);
    const double cx = Field<LONG>(r, source.SizeAt), cy = Field<LONG>(r, source.SizeAt + 4u);
    static constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};
    float m[6];
    std::memcpy(m, source.TransformAt ? r + source.TransformAt : reinterpret_cast<const Byte*>(kIdentity), sizeof m);
    for (const float value : m)
        if (!std::isfinite(value))
            refuse(source.TransformAt, L"reads its bitmap through a transform that is no number");
    // The platform reads the source as if there were no transform where the transform's
    // determinant, worked out in single precision, is 0: a scale of 1e-23 each way (1e-22,
    // whose determinant is a denormal number, it applies).
    const float determinant = m[0] * m[3] - m[1] * m[2];
    if (determinant == 0) std::memcpy(m, kIdentity, sizeof m);
    const auto inside = [&](double px, double py) {
        const double bx = px * m[0] + py * m[2] + m[4], by = px * m[1] + py * m[3] + m[5];
        return bx >= -kLargestPicturePixels && bx <= width + kLargestPicturePixels && by >= -kLargestPicturePixels &&
               by <= height + kLargestPicturePixels;
    };
    if (!inside(x, y) || !inside(x + cx, y) || !inside(x, y + cy) || !inside(x + cx, y + cy))
        refuse(source.At, L"reads (" + Number(Field<LONG>(r, source.At)) + L", " +
                              Number(Field<LONG>(r, source.At + 4u)) + L") to " +
                              Number(Field<LONG>(r, source.SizeAt)) + L" x " +
                              Number(Field<LONG>(r, source.SizeAt + 4u)) + L" pixels from its " +
                              (source.Bitmap ? L"mask" : L"bitmap") + L" of " + Number(width) + L" x " +
                              Number(height) + L", beyond " + Number(kLargestPicturePixels) + L" pixels around it");
}

// The sound bitmaps of a record counting their colours and bytes (CountBitmap); a
// monochrome brush's has no colours to count.
void CountBitmaps(Byte* r, const TEnhancedEntry& layout) {
    if (layout.UsageAt && ColourTableOf(Field<DWORD>(r, layout.UsageAt)) == TColourTable::None) return;
    for (size_t i = 0; i + 1 < std::size(layout.Blocks) && layout.Blocks[i].CountAt; i += 2) {
        Byte* info = r + Field<DWORD>(r, layout.Blocks[i].OffsetAt);
        if (Field<DWORD>(r, layout.Blocks[i].CountAt) >= 40 && Field<DWORD>(info, 0) >= 40) CountBitmap(info);
    }
}

// A blt of a mask (its second bitmap) of none, with a header of a bitmap of 0 x 0 pixels at
// its end that the mask's offsets name and no bytes of bits: the player reads a mask's header
// at the offset whether there is one or not, and makes a bitmap of the size it finds there (of
// the record's own fields, or the next record's). Its bits are counted 0 with the header's:
// bytes counted at the moved offset would lie past the record. Empty: the record stays as it is.
std::vector<Byte> WithMaskOfNone(const Byte* r, size_t size, const TEnhancedEntry& layout) {
    const TRecordBlock& header = layout.Blocks[2];
    if (!layout.PairsAreBitmaps || !header.CountAt || Field<DWORD>(r, header.CountAt) != 0) return {};
    const size_t at = Field<DWORD>(r, header.OffsetAt);
    constexpr Byte kNone[sizeof(BITMAPINFOHEADER)] = {};
    if (at <= size && size - at >= sizeof kNone && std::memcmp(r + at, kNone, sizeof kNone) == 0) return {};
    std::vector<Byte> record(r, r + size);
    record.resize(size + sizeof(BITMAPINFOHEADER), 0);
    const DWORD grown = static_cast<DWORD>(record.size()), end = static_cast<DWORD>(size);
    std::memcpy(record.data() + 4, &grown, sizeof grown);
    std::memcpy(record.data() + header.OffsetAt, &end, sizeof end);
    std::memcpy(record.data() + layout.Blocks[3].OffsetAt, &end, sizeof end);
    constexpr DWORD kNoBits = 0;
    std::memcpy(record.data() + layout.Blocks[3].CountAt, &kNoBits, sizeof kNoBits);
    return record;
}

// The fixed part, runs, blocks and rule of an enhanced record's layout hold in its `size` bytes.
TRuns CheckEnhancedLayout(const Byte* r, Int64 size, const TEnhancedEntry& layout, const TRecordRefusal& refuse) {
    if (size < layout.Fixed)
        refuse(0, L"of " + Number(size) + L" bytes, short of the " + Number(layout.Fixed) + L" its type has");
    const TRuns runs = CheckRuns(r, size, layout.Fixed, layout.Runs, refuse);
    for (const TRecordBlock& block : layout.Blocks) {
        if (!block.CountAt) continue;
        const Int64 count = Field<DWORD>(r, block.CountAt), at = Field<DWORD>(r, block.OffsetAt);
        // The player reads at the offset even where the count is 0 (a mask of none): it
        // lies inside the record, its end included, whatever the count.
        if (!Fits(at, count, block.ItemBytes, size))
            refuse(
                block.OffsetAt,
                (count ? L"places " + Number(count) + L" items of " + Number(block.ItemBytes) + L" bytes at its byte "
                       : String(L"places none, which the player reads there all the same, at its byte ")) +
                    Number(at) + L", past its " + Number(size) + L" bytes");
    }
    if (layout.PairsAreBitmaps) CheckBitmapPairs(r, layout, refuse);
    for (const TRecordField& field : layout.Fields)
        if (field.At) CheckField(r, field, refuse);
    for (const TRecordSource& source : layout.Sources)
        if (source.At) CheckSource(r, layout, source, refuse);
    switch (layout.Rule) {
    case PolyCounts: {
        Int64 total = 0;
        for (Int64 i = 0; i < runs.Count[0]; ++i) total += Field<DWORD>(r, static_cast<size_t>(runs.Start[0] + i * 4));
        if (total > runs.Count[1])
            refuse(runs.Start[0],
                   L"counts " + Number(total) + L" points in its polygons where it holds " + Number(runs.Count[1]));
        break;
    }
    case Text: CheckTextItem(r, layout.RuleAt, size, layout.Type == EMR_EXTTEXTOUTW ? 2 : 1, false, refuse); break;
    case PolyTexts:
        for (Int64 i = 0; i < runs.Count[0]; ++i)
            CheckTextItem(r, runs.Start[0] + i * 40, size, layout.Type == EMR_POLYTEXTOUTW ? 2 : 1, true, refuse);
        break;
    case TRecordRule::Region:
        CheckRegionData(r, runs.Start[0], runs.Count[0], layout.Type == EMR_EXTSELECTCLIPRGN, refuse);
        break;
    case TRecordRule::Gradient: {
        const DWORD mode = Field<DWORD>(r, 32);
        if (mode > GRADIENT_FILL_TRIANGLE) refuse(32, L"fills in mode " + Number(mode));
        const Int64 vertices = runs.Count[0], shapes = runs.Count[1];
        const int indexes = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        if (!Fits(runs.Start[1], shapes, indexes * 4, size))
            refuse(28, L"counts " + Number(shapes) + L" shapes of " + Number(indexes * 4) + L" bytes from its byte " +
                           Number(runs.Start[1]) + L", past its " + Number(size) + L" bytes");
        for (Int64 i = 0; i < shapes * indexes; ++i) {
            const Int64 at = runs.Start[1] + i * 4;
            if (Field<DWORD>(r, static_cast<size_t>(at)) >= vertices)
                refuse(at, L"names vertex " + Number(Field<DWORD>(r, static_cast<size_t>(at))) + L" of " +
                               Number(vertices));
        }
        break;
    }
    case Pen: {
        const Int64 width = layout.Type == EMR_CREATEPEN ? Int64{Field<LONG>(r, layout.RuleAt + 4)}
                                                         : Int64{Field<DWORD>(r, layout.RuleAt + 4)};
        if (width < -kLargestPicturePixels || width > kLargestPicturePixels)
            refuse(0, L"creates a pen wider than a picture's " + Number(kLargestPicturePixels) + L" units");
        break;
    }
    case Font:
        for (const size_t at : {size_t{layout.RuleAt}, size_t{layout.RuleAt} + 4u}) {
            const Int64 value = Field<LONG>(r, at);
            if (value < -kLargestPicturePixels || value > kLargestPicturePixels)
                refuse(0, L"creates a font larger than a picture's " + Number(kLargestPicturePixels) + L" units");
        }
        break;
    default: break;
    }
    return runs;
}

// The object-table indexes a record names lie inside the header's table of `Handles`
// entries. Entry 0 is the metafile itself; only selections may name a stock object
// (the high bit set): the player looks every other index up in the table unchecked.
bool EnhancedObjectsFit(const Byte* Record, DWORD Type, Int64 Size, DWORD Handles) {
    constexpr DWORD kStockObject = 0x80000000;
    size_t at = 8;  // the index follows the record's type and size
    bool stockAllowed = false;
    switch (Type) {
    case EMR_SELECTOBJECT:
    case EMR_SELECTPALETTE: stockAllowed = true; break;
    case EMR_DELETEOBJECT:
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEPALETTE:
    case EMR_SETPALETTEENTRIES:
    case EMR_RESIZEPALETTE: break;
    case EMR_FILLRGN:
    case EMR_FRAMERGN: at = 28; break;  // the brush, after the bounds and the region's size
    default: return true;
    }
    if (Size < static_cast<Int64>(at + 4)) return false;
    const DWORD index = Field<DWORD>(Record, at);
    if (stockAllowed && (index & kStockObject)) return true;
    return index >= 1 && index < Handles;
}

// Saved states a metafile may nest: far beyond what a drawing program writes.
constexpr Int64 kDeepestSave = 4096;

// What a record that changes the player's state holds, checked before the player is given
// it: a transform of numbers, a save no deeper than kDeepestSave, a restore naming a state
// by its relative index, -1 (the last saved) to -kDeepestSave. The player reads them
// unchecked; a restore of -2^31 faults inside it.
class TStateRecords {
public:
    void Check(const Byte* r, DWORD type, const TRecordRefusal& refuse) {
        switch (type) {
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM: {
            float f[6];
            std::memcpy(f, r + 8, sizeof f);
            for (const float value : f)
                if (!std::isfinite(value)) refuse(8, L"sets a transform that is no number");
            break;
        }
        case EMR_SAVEDC:
            if (depth_ >= kDeepestSave) refuse(0, L"saves a state inside " + Number(kDeepestSave) + L" saved ones");
            ++depth_;
            break;
        case EMR_RESTOREDC: {
            const Int64 which = Field<LONG>(r, 8);
            if (which > -1 || which < -kDeepestSave)
                refuse(8, L"restores the state " + Number(which) + L", where a restore names one of the " +
                              Number(kDeepestSave) + L" last saved, -1 to -" + Number(kDeepestSave));
            if (-which <= depth_) depth_ += which;  // else the player restores nothing
            break;
        }
        default: break;
        }
    }

private:
    Int64 depth_ = 0;
};

// A record the drawing bound is given: where it lies in the data, and its layout (none for
// the header).
struct TPlayedRecord {
    size_t At = 0;
    DWORD Number = 0;  // from 1, the header's
    const TEnhancedEntry* Layout = nullptr;
    TRuns Runs;
};

// What each record draws, under the mapping the player really plays it with: the metafile
// is played record by record into a context, and before each drawing record the context's
// transform, window and viewport, pen and font are read from it. A drawing record is not
// played: what it draws, its pen's width and its font's drawn height lie within
// kLargestDrawingFrames of the frame, or the metafile is refused there. Lengths are
// reported in the reference device's pixels.
class TDrawingBound {
public:
    explicit TDrawingBound(const Byte* header) {
        // Reference device: pixels at 72, millimetres at 80; the frame (hundredths of a
        // millimetre) at 24.
        const double pixelsX = Field<LONG>(header, 72), pixelsY = Field<LONG>(header, 76);
        const double mmX = Field<LONG>(header, 80), mmY = Field<LONG>(header, 84);
        frameX_ = Field<LONG>(header, 24) * pixelsX / (mmX * 100.0);
        frameY_ = Field<LONG>(header, 28) * pixelsY / (mmY * 100.0);
        const double wide = std::abs(Field<LONG>(header, 32) * pixelsX / (mmX * 100.0) - frameX_);
        const double high = std::abs(Field<LONG>(header, 36) * pixelsY / (mmY * 100.0) - frameY_);
        frameSize_ = std::max(wide, high);
        // Played into a rectangle of kPlayedPixels on its larger side: the reference
        // device's pixels times `scale_`.
        scale_ = frameSize_ > 0 ? kPlayedPixels / frameSize_ : 1;
        // A picture is drawn into rectangles of every shape, 1,000 x 750 among them: a frame
        // narrower than that is played stretched as it is drawn there.
        played_ = {0, 0, std::max(kPlayedShortSide, std::lround(wide * scale_)),
                   std::max(kPlayedShortSide, std::lround(high * scale_))};
        scaleX_ = wide > 0 ? played_.right / wide : scale_;
        scaleY_ = high > 0 ? played_.bottom / high : scale_;
        reach_ = kLargestDrawingFrames * double(std::max(played_.right, played_.bottom));
    }

    // Plays the data's records (those of `records`, in order) and refuses the first that
    // draws beyond the bound, naming it as it lies in the data read.
    void Check(const std::vector<Byte>& data, const std::vector<TPlayedRecord>& records,
               const TMetafileOrigin& origin) {
        TEnhMetafileHandle metafile(SetEnhMetaFileBits(static_cast<UINT>(data.size()), data.data()));
        if (!metafile) RefuseMetafile(origin, 0, L"the platform cannot read it");
        TMemoryDC dc;
        SelectPlayersDefaults(dc);
        records_ = &records;
        next_ = 0;
        EnumEnhMetaFile(dc, metafile, &OnRecord, this, &played_);
        if (fault_) {
            const TPlayedRecord& record = records[fault_->Record];
            TRecordRefusal{origin, record.At,
                           L"record " + Number(record.Number) + L" (type " + Number(record.Layout->Type) + L")"}(
                fault_->At, fault_->Reason);
        }
        if (next_ != records.size())
            RefuseMetafile(origin, static_cast<Int64>(next_ < records.size() ? records[next_].At : 0),
                           L"the platform stops playing it at record " + Number(next_ + 1));
    }

private:
    static constexpr double kPlayedPixels = 1000;
    static constexpr long kPlayedShortSide = 750;

    struct TFault {
        size_t Record;
        Int64 At;
        String Reason;
    };
    // The player's mapping, logical units to the played rectangle's pixels, as row vectors:
    // (x, y, 1) times [m11 m12 0; m21 m22 0; dx dy 1].
    struct TMapping {
        double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
        // The most a logical length can grow to: the mapping's largest singular value.
        double LengthScale() const {
            const double half = (m11 * m11 + m12 * m12 + m21 * m21 + m22 * m22) / 2, det = m11 * m22 - m12 * m21;
            return std::sqrt(half + std::sqrt(std::max(0.0, half * half - det * det)));
        }
    };

    static int CALLBACK OnRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects, LPARAM data) {
        auto* self = reinterpret_cast<TDrawingBound*>(data);
        if (self->next_ >= self->records_->size()) return 0;
        const TPlayedRecord& played = (*self->records_)[self->next_];
        const Byte* r = reinterpret_cast<const Byte*>(record);
        if (played.Layout && played.Layout->Drawing != Nothing) {
            if (!self->Drawn(dc, r, played) || !self->Worked(dc, r, played)) return 0;
        } else {
            if (played.Layout && !self->PathWorked(played.Layout->Type)) return 0;
            PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
        }
        ++self->next_;
        return 1;
    }

    static TMapping Mapping(HDC dc) {
        XFORM world{1, 0, 0, 1, 0, 0};
        GetWorldTransform(dc, &world);
        POINT windowOrigin{}, viewportOrigin{};
        SIZE window{1, 1}, viewport{1, 1};
        GetWindowOrgEx(dc, &windowOrigin);
        GetViewportOrgEx(dc, &viewportOrigin);
        GetWindowExtEx(dc, &window);
        GetViewportExtEx(dc, &viewport);
        // World space to device: (world - window origin) * viewport / window + viewport origin.
        const double sx = window.cx ? double(viewport.cx) / window.cx : 0;
        const double sy = window.cy ? double(viewport.cy) / window.cy : 0;
        return {world.eM11 * sx,
                world.eM12 * sy,
                world.eM21 * sx,
                world.eM22 * sy,
                (world.eDx - windowOrigin.x) * sx + viewportOrigin.x,
                (world.eDy - windowOrigin.y) * sy + viewportOrigin.y};
    }

    // The selected pen's width in logical units; 0: a pixel, whatever the mapping.
    static double PenWidth(HDC dc) {
        const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
        if (GetObjectType(pen) == OBJ_EXTPEN) {
            std::vector<Byte> bytes(static_cast<size_t>(std::max(0, GetObjectW(pen, 0, nullptr))));
            if (bytes.size() < sizeof(EXTLOGPEN) - sizeof(DWORD)) return 0;
            GetObjectW(pen, static_cast<int>(bytes.size()), bytes.data());
            const DWORD style = Field<DWORD>(bytes.data(), offsetof(EXTLOGPEN, elpPenStyle));
            const bool drawn = (style & PS_TYPE_MASK) == PS_GEOMETRIC && (style & PS_STYLE_MASK) != PS_NULL;
            return drawn ? double(Field<DWORD>(bytes.data(), offsetof(EXTLOGPEN, elpWidth))) : 0;
        }
        LOGPEN logical{};
        if (!GetObjectW(pen, sizeof logical, &logical)) return 0;
        return (logical.lopnStyle & PS_STYLE_MASK) == PS_NULL ? 0 : std::abs(double(logical.lopnWidth.x));
    }

    // The selected font's character height and average width as it draws them, in logical
    // units: what the player realises it at (a font of height 0, a stock or the default
    // one, too), and no less than it was created with.
    static std::pair<double, double> FontSize(HDC dc) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        LOGFONTW font{};
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
        return {std::max(std::abs(double(font.lfHeight)), double(metrics.tmHeight) - metrics.tmInternalLeading),
                std::max(std::abs(double(font.lfWidth)), double(metrics.tmAveCharWidth))};
    }

    static String Pixels(double value) {
        if (!std::isfinite(value)) return L"no number of";
        wchar_t text[64];
        std::swprintf(text, std::size(text), L"%.2f", value);
        return text;
    }

    bool Fault(Int64 at, const String& reason) {
        fault_ = TFault{next_, at, reason};
        return false;
    }

    bool Reach(const TMapping& m, double x, double y, Int64 at) {
        const double deviceX = x * m.m11 + y * m.m21 + m.dx, deviceY = x * m.m12 + y * m.m22 + m.dy;
        if (deviceX >= -reach_ && deviceX <= played_.right + reach_ && deviceY >= -reach_ &&
            deviceY <= played_.bottom + reach_)
            return true;
        return Fault(at, L"draws at (" + Pixels(deviceX / scaleX_ + frameX_) + L", " +
                             Pixels(deviceY / scaleY_ + frameY_) + L") pixels, beyond " +
                             Number(kLargestDrawingFrames) + L" times the frame's " + Pixels(frameSize_) +
                             L" pixels around it");
    }
    bool ReachBox(const TMapping& m, double left, double top, double right, double bottom, Int64 at) {
        return Reach(m, left, top, at) && Reach(m, right, top, at) && Reach(m, left, bottom, at) &&
               Reach(m, right, bottom, at);
    }
    bool Size(const TMapping& m, double logical, const wchar_t* what, const wchar_t* way, Int64 at) {
        if (logical == 0) return true;
        const double pixels = logical * m.LengthScale();
        if (pixels <= reach_) return true;
        return Fault(at, L"draws with " + String(what) + L" " + Pixels(pixels / scale_) + L" pixels " + way +
                             L", beyond " + Number(kLargestDrawingFrames) + L" times the frame's " +
                             Pixels(frameSize_) + L" pixels");
    }

    // What the drawing record draws lies within the bound under the context's mapping, pen
    // and font as the player left them.
    bool Drawn(HDC dc, const Byte* r, const TPlayedRecord& record) {
        const TEnhancedEntry& layout = *record.Layout;
        const TRuns& runs = record.Runs;
        const TMapping m = Mapping(dc);
        const auto at = [&](Int64 offset) { return double(Field<LONG>(r, static_cast<size_t>(offset))); };
        bool within = true;
        switch (layout.Drawing) {
        case Points: {
            const Int64 first = runs.Start[layout.DrawAt], count = runs.Count[layout.DrawAt];
            for (Int64 i = 0; within && i < count; ++i) {
                const Int64 p = first + i * layout.PointBytes;
                within = layout.PointBytes == 8 ? Reach(m, at(p), at(p + 4), p)
                                                : Reach(m, Field<SHORT>(r, static_cast<size_t>(p)),
                                                        Field<SHORT>(r, static_cast<size_t>(p + 2)), p);
            }
            break;
        }
        case Point: within = Reach(m, at(layout.DrawAt), at(layout.DrawAt + 4), layout.DrawAt); break;
        case Box:
            within = ReachBox(m, at(layout.DrawAt), at(layout.DrawAt + 4), at(layout.DrawAt + 8),
                              at(layout.DrawAt + 12), layout.DrawAt) &&
                     (!layout.SizeAt || (Size(m, std::abs(at(layout.SizeAt)), L"corners", L"wide", layout.SizeAt) &&
                                         Size(m, std::abs(at(layout.SizeAt + 4)), L"corners", L"high", layout.SizeAt)));
            break;
        case Placed: {
            const double x = at(layout.DrawAt), y = at(layout.DrawAt + 4);
            within = ReachBox(m, x, y, x + at(layout.SizeAt), y + at(layout.SizeAt + 4), layout.DrawAt);
            break;
        }
        case Circle: {
            const double x = at(layout.DrawAt), y = at(layout.DrawAt + 4), radius = Field<DWORD>(r, layout.SizeAt);
            within = ReachBox(m, x - radius, y - radius, x + radius, y + radius, layout.DrawAt);
            break;
        }
        case Parallelogram: {
            const double x0 = at(layout.DrawAt), y0 = at(layout.DrawAt + 4), x1 = at(layout.DrawAt + 8),
                         y1 = at(layout.DrawAt + 12), x2 = at(layout.DrawAt + 16), y2 = at(layout.DrawAt + 20);
            within = Reach(m, x0, y0, layout.DrawAt) && Reach(m, x1, y1, layout.DrawAt) &&
                     Reach(m, x2, y2, layout.DrawAt) && Reach(m, x1 + x2 - x0, y1 + y2 - y0, layout.DrawAt);
            break;
        }
        case Texts: {
            const bool many = layout.Rule == PolyTexts;
            const Int64 count = many ? runs.Count[0] : 1, first = many ? runs.Start[0] : layout.RuleAt;
            const auto [height, width] = FontSize(dc);
            for (Int64 i = 0; within && i < count; ++i) {
                const Int64 item = first + i * 40;
                within = Reach(m, at(item), at(item + 4), item) &&
                         (!(Field<DWORD>(r, static_cast<size_t>(item + 16)) & (ETO_OPAQUE | ETO_CLIPPED)) ||
                          ReachBox(m, at(item + 20), at(item + 24), at(item + 28), at(item + 32), item + 20));
                // In a path each glyph's outline is made where it starts: the path's extent
                // is what filling or clipping to it costs.
                if (open_)
                    for (const TPoint& glyph : GlyphOrigins(r, item, width))
                        if (within) within = Reach(m, glyph.x, glyph.y, item);
            }
            within = within && Size(m, height, L"a font", L"high", layout.RuleAt) &&
                     Size(m, width, L"a font", L"wide", layout.RuleAt);
            break;
        }
        case Rectangles: {
            const Int64 rects = runs.Count[0] >= 32 ? Field<DWORD>(r, static_cast<size_t>(runs.Start[0] + 8)) : 0;
            for (Int64 i = 0; within && i < rects; ++i) {
                const Int64 rect = runs.Start[0] + 32 + i * 16;
                within = ReachBox(m, at(rect), at(rect + 4), at(rect + 8), at(rect + 12), rect);
            }
            within = within &&
                     (!layout.SizeAt || (Size(m, std::abs(at(layout.SizeAt)), L"a frame", L"wide", layout.SizeAt) &&
                                         Size(m, std::abs(at(layout.SizeAt + 4)), L"a frame", L"high", layout.SizeAt)));
            break;
        }
        case Vertices:
            for (Int64 i = 0; within && i < runs.Count[0]; ++i) {
                const Int64 vertex = runs.Start[0] + i * 16;
                within = Reach(m, at(vertex), at(vertex + 4), vertex);
            }
            break;
        case Stroke:
        case Nothing: break;
        }
        // The bounds the player makes a bitmap of (the reference device's pixels at 8) lie
        // within the bound as what the record draws does.
        if (within && layout.MakesBounds) {
            const TMapping reference{scaleX_, 0, 0, scaleY_, -frameX_ * scaleX_, -frameY_ * scaleY_};
            within = ReachBox(reference, at(8), at(12), at(16), at(20), 8);
        }
        return within && (!layout.Strokes || Size(m, PenWidth(dc), L"a pen", L"wide", 0));
    }

    // --- the drawing work (kLargestDrawingWork) ---------------------------------------

    struct TPoint {
        double x = 0, y = 0;
    };
    // An edge of a shape to fill, in the played rectangle's pixels; a widened path's edges
    // stand for as many as its pen made of each (`weight`).
    struct TEdge {
        TPoint from, to;
        double weight = 1;
    };

    static TPoint Device(const TMapping& m, double x, double y) {
        return {x * m.m11 + y * m.m21 + m.dx, x * m.m12 + y * m.m22 + m.dy};
    }

    bool Charge(double work) {
        work_ += work;
        if (work_ <= double(kLargestDrawingWork)) return true;
        return Fault(0, L"brings the work of drawing the picture to " + Number(std::llround(work_)) +
                            L" pixel steps, past the " + Number(kLargestDrawingWork) + L" a picture may take");
    }

    // The pixels of the played rectangle a box covers.
    double Covered(double left, double top, double right, double bottom) const {
        const auto span = [](double from, double to, double limit) {
            return std::max(0.0, std::min(std::max(from, to), limit) - std::max(std::min(from, to), 0.0));
        };
        return span(left, right, double(played_.right)) * span(top, bottom, double(played_.bottom));
    }

    // Filling: every scan line costs the square of the edges crossing it and those edges; the
    // pixels covered cost one each.
    double FillWork(const std::vector<TEdge>& edges) const {
        if (edges.empty()) return 0;
        double top = edges[0].from.y, bottom = top, left = edges[0].from.x, right = left;
        for (const TEdge& e : edges) {
            top = std::min({top, e.from.y, e.to.y});
            bottom = std::max({bottom, e.from.y, e.to.y});
            left = std::min({left, e.from.x, e.to.x});
            right = std::max({right, e.from.x, e.to.x});
        }
        const Int64 first = static_cast<Int64>(std::floor(top)),
                    rows = static_cast<Int64>(std::ceil(bottom)) - first + 1;
        std::vector<double> starts(static_cast<size_t>(rows) + 1);
        for (const TEdge& e : edges) {
            const double from = std::min(e.from.y, e.to.y), to = std::max(e.from.y, e.to.y);
            starts[static_cast<size_t>(std::lround(from) - first)] += e.weight;
            starts[static_cast<size_t>(std::lround(to) - first)] -= e.weight;
        }
        double work = Covered(left, top, right, bottom), crossing = 0;
        for (const double start : starts) {
            crossing += start;
            work += crossing * crossing + crossing;
        }
        return work;
    }

    static double StrokeWork(const std::vector<TEdge>& edges, double pen) {
        double work = 0;
        for (const TEdge& e : edges) work += std::hypot(e.to.x - e.from.x, e.to.y - e.from.y) * e.weight;
        return work * std::max(1.0, pen);
    }

    // Where each glyph of the text item at `item` starts, in logical units: its reference
    // point, then on by the widths the item gives, with their heights where it gives them
    // too (ETO_PDY), else by the font's average `width`.
    static std::vector<TPoint> GlyphOrigins(const Byte* r, Int64 item, double width) {
        const Int64 chars = Field<DWORD>(r, static_cast<size_t>(item + 8));
        const Int64 widthsAt = Field<DWORD>(r, static_cast<size_t>(item + 36));
        const bool heights = Field<DWORD>(r, static_cast<size_t>(item + 16)) & ETO_PDY;
        TPoint at{double(Field<LONG>(r, static_cast<size_t>(item))),
                  double(Field<LONG>(r, static_cast<size_t>(item + 4)))};
        std::vector<TPoint> origins;
        for (Int64 i = 0; i < chars; ++i) {
            origins.push_back(at);
            if (!widthsAt) {
                at.x += width;
                continue;
            }
            const size_t advance = static_cast<size_t>(widthsAt + i * (heights ? 8 : 4));
            at.x += Field<LONG>(r, advance);
            if (heights) at.y += Field<LONG>(r, advance + 4);
        }
        return origins;
    }

    // The edges text adds to a path: each glyph's outline, as the sides of its box from its
    // origin (GlyphOrigins), crossed by a scan line as often as a glyph's strokes are
    // (kGlyphCrossings).
    static void AddGlyphEdges(std::vector<TEdge>& edges, const TMapping& m, const Byte* r, Int64 item, double height,
                              double width) {
        constexpr double kGlyphCrossings = 8;
        for (const TPoint& g : GlyphOrigins(r, item, width)) {
            edges.push_back({Device(m, g.x, g.y), Device(m, g.x, g.y + height), kGlyphCrossings / 2});
            edges.push_back({Device(m, g.x + width, g.y), Device(m, g.x + width, g.y + height), kGlyphCrossings / 2});
        }
    }

    // The edges of the points, closed into a polygon or not.
    static void AddEdges(std::vector<TEdge>& edges, const std::vector<TPoint>& points, bool closed) {
        for (size_t i = 1; i < points.size(); ++i) edges.push_back({points[i - 1], points[i]});
        if (closed && points.size() > 2) edges.push_back({points.back(), points.front()});
    }

    // What a drawing record costs, or adds to the path being made.
    bool Worked(HDC dc, const Byte* r, const TPlayedRecord& record) {
        const TEnhancedEntry& layout = *record.Layout;
        const TRuns& runs = record.Runs;
        const TMapping m = Mapping(dc);
        const double pen = PenWidth(dc) * m.LengthScale();
        const auto at = [&](Int64 offset) { return double(Field<LONG>(r, static_cast<size_t>(offset))); };
        const auto point = [&](Int64 offset) { return Device(m, at(offset), at(offset + 4)); };
        std::vector<TEdge> edges;
        bool filled = false;
        double pixels = 0;
        switch (layout.Drawing) {
        case Points: {
            // Each polygon's points from the counts of run 0, or all of them one figure.
            const Int64 first = runs.Start[layout.DrawAt], count = runs.Count[layout.DrawAt];
            const bool many = layout.Rule == PolyCounts;
            const DWORD type = layout.Type;
            filled =
                type == EMR_POLYGON || type == EMR_POLYGON16 || type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
            const bool fromCurrent = type == EMR_POLYLINETO || type == EMR_POLYLINETO16 || type == EMR_POLYBEZIERTO ||
                                     type == EMR_POLYBEZIERTO16;
            std::vector<TPoint> figure;
            if (fromCurrent) figure.push_back(current_);
            Int64 figures = many ? runs.Count[0] : 1, left = many ? 0 : count, figureIndex = 0;
            for (Int64 i = 0; i < count; ++i) {
                while (many && left == 0 && figureIndex < figures)
                    left = Field<DWORD>(r, static_cast<size_t>(runs.Start[0] + 4 * figureIndex++));
                const Int64 p = first + i * layout.PointBytes;
                figure.push_back(layout.PointBytes == 8 ? point(p)
                                                        : Device(m, Field<SHORT>(r, static_cast<size_t>(p)),
                                                                 Field<SHORT>(r, static_cast<size_t>(p + 2))));
                if (--left == 0 || i + 1 == count) {
                    AddEdges(edges, figure, filled);
                    if (!figure.empty()) current_ = figure.back();
                    figure.clear();
                }
            }
            break;
        }
        case Point:
            if (layout.Type == EMR_LINETO) {
                edges.push_back({current_, point(layout.DrawAt)});
            } else if (layout.Type == EMR_EXTFLOODFILL) {
                pixels = Covered(0, 0, played_.right, played_.bottom);
            }
            current_ = point(layout.DrawAt);
            break;
        case Box:
        case Circle: {
            double left = at(layout.DrawAt), top = at(layout.DrawAt + 4), right = 0, bottom = 0;
            if (layout.Drawing == Circle) {
                const double radius = Field<DWORD>(r, layout.SizeAt);
                right = left + radius;
                bottom = top + radius;
                left -= radius;
                top -= radius;
            } else {
                right = at(layout.DrawAt + 8);
                bottom = at(layout.DrawAt + 12);
            }
            const TPoint corners[] = {Device(m, left, top), Device(m, right, top), Device(m, right, bottom),
                                      Device(m, left, bottom)};
            AddEdges(edges, {std::begin(corners), std::end(corners)}, true);
            filled = true;
            break;
        }
        case Placed: {
            const double x = at(layout.DrawAt), y = at(layout.DrawAt + 4);
            const TPoint a = Device(m, x, y), b = Device(m, x + at(layout.SizeAt), y + at(layout.SizeAt + 4));
            pixels = Covered(a.x, a.y, b.x, b.y);
            break;
        }
        case Parallelogram: {
            const TPoint a = point(layout.DrawAt), b = point(layout.DrawAt + 8), c = point(layout.DrawAt + 16);
            pixels = std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
            break;
        }
        case Texts: {
            const bool many = layout.Rule == PolyTexts;
            const Int64 count = many ? runs.Count[0] : 1, first = many ? runs.Start[0] : layout.RuleAt;
            // The platform renders each glyph's outline anew, drawn or made into a path: a
            // glyph's pixel took as long as 24 pixel steps of a fill (95 ms a glyph 4,000
            // pixels high).
            constexpr double kGlyphPixelSteps = 24;
            const auto [height, width] = FontSize(dc);
            const double glyph =
                kGlyphPixelSteps * std::max(1.0, height * m.LengthScale()) * std::max(1.0, width * m.LengthScale());
            for (Int64 i = 0; i < count; ++i) {
                const Int64 item = first + i * 40;
                pixels += glyph * Field<DWORD>(r, static_cast<size_t>(item + 8));
                if (open_) AddGlyphEdges(edges, m, r, item, height, width);
            }
            break;
        }
        case Rectangles: {
            const Int64 rects = runs.Count[0] >= 32 ? Field<DWORD>(r, static_cast<size_t>(runs.Start[0] + 8)) : 0;
            for (Int64 i = 0; i < rects; ++i) {
                const Int64 rect = runs.Start[0] + 32 + i * 16;
                const TPoint a = point(rect), b = point(rect + 8);
                pixels += Covered(a.x, a.y, b.x, b.y) + 1;
            }
            break;
        }
        case Vertices: {
            // Each shape is filled on its own: a triangle's pixel took 25 ns (20 steps of a
            // budget spent in half a second), a rectangle's as long as a fill's. A rectangle's
            // colour is worked out for each pixel along the way the gradient runs (across each
            // line for a horizontal one, once a line for a vertical one): 6.6 to 8 ns each, 6
            // steps of the budget, 3 to 4 times a thin fill's pixel (`gradient_benchmark`); and
            // each of its lines costs 4 to 5 ns besides.
            constexpr double kTrianglePixelSteps = 20, kGradientColourSteps = 6, kGradientLineSteps = 4;
            const DWORD mode = Field<DWORD>(r, 32);
            const bool triangles = mode == GRADIENT_FILL_TRIANGLE;
            const int corners = triangles ? 3 : 2;
            for (Int64 i = 0; i < runs.Count[1]; ++i) {
                TPoint v[3];
                for (int k = 0; k < corners; ++k) {
                    const DWORD index = Field<DWORD>(r, static_cast<size_t>(runs.Start[1] + (i * corners + k) * 4));
                    v[k] = point(runs.Start[0] + Int64{index} * 16);
                }
                const double left = std::min({v[0].x, v[1].x, triangles ? v[2].x : v[0].x}),
                             right = std::max({v[0].x, v[1].x, triangles ? v[2].x : v[0].x}),
                             top = std::min({v[0].y, v[1].y, triangles ? v[2].y : v[0].y}),
                             bottom = std::max({v[0].y, v[1].y, triangles ? v[2].y : v[0].y});
                // Its scan lines, then its pixels.
                const double lines = Covered(0, top, 1, bottom) + 1;
                if (triangles) {
                    pixels += lines + kTrianglePixelSteps * std::min(Covered(left, top, right, bottom),
                                                                     std::abs((v[1].x - v[0].x) * (v[2].y - v[0].y) -
                                                                              (v[1].y - v[0].y) * (v[2].x - v[0].x)) /
                                                                         2);
                } else {
                    const double colours = mode == GRADIENT_FILL_RECT_H ? Covered(left, 0, right, 1) + 1 : lines;
                    pixels +=
                        kGradientLineSteps * lines + kGradientColourSteps * colours + Covered(left, top, right, bottom);
                }
            }
            break;
        }
        case Stroke:
            // The path made before: stroked, filled, or widened by the pen.
            if (layout.Type == EMR_WIDENPATH) {
                double work = 0;
                for (TEdge& e : path_) {
                    e.weight *= 2 + pen;
                    work += e.weight;
                }
                return Charge(work);
            }
            if (!Charge(StrokeWork(path_, pen))) return false;
            if (layout.Type == EMR_STROKEANDFILLPATH && !Charge(FillWork(path_))) return false;
            path_.clear();
            return true;
        case Nothing: break;
        }
        if (open_) {  // the path is made; what is drawn besides (glyphs, bitmaps) costs as ever
            path_.insert(path_.end(), edges.begin(), edges.end());
            return Charge(pixels);
        }
        return Charge(pixels) && (!filled || Charge(FillWork(edges))) &&
               (!layout.Strokes || Charge(StrokeWork(edges, pen)));
    }

    // The path records the player plays: what filling or clipping to the path costs.
    bool PathWorked(DWORD type) {
        switch (type) {
        case EMR_BEGINPATH:
            path_.clear();
            open_ = true;
            return true;
        case EMR_ENDPATH: open_ = false; return true;
        case EMR_ABORTPATH:
            path_.clear();
            open_ = false;
            return true;
        case EMR_FILLPATH:
        case EMR_SELECTCLIPPATH: {
            const double work = FillWork(path_);
            path_.clear();
            return Charge(work);
        }
        default: return true;
        }
    }

    double work_ = 0;
    std::vector<TEdge> path_;
    bool open_ = false;
    TPoint current_;

    double frameX_ = 0, frameY_ = 0, frameSize_ = 0, scale_ = 1, scaleX_ = 1, scaleY_ = 1, reach_ = 0;
    RECT played_{};
    const std::vector<TPlayedRecord>* records_ = nullptr;
    size_t next_ = 0;
    std::optional<TFault> fault_;
};

// --- Windows metafiles ---------------------------------------------------------------------

constexpr WORD kMetaEof = 0x0000;
constexpr WORD kMetaExtTextOut = 0x0A32;
constexpr WORD kMetaEscape = 0x0626;
constexpr WORD kMetaSelectPalette = 0x0234;
constexpr WORD kMfComment = 15;  // the escape that carries a comment
// Records naming entries of the object table: how many leading parameters are indexes,
// and a byte the converter reads an index from besides (0: none).
struct TMetaObjectRecord {
    WORD Function = 0;
    int Indexes = 0;
    size_t AlsoReadAt = 0;
};
constexpr TMetaObjectRecord kMetaObjectRecords[] = {
    {0x012D, 1},     // select object
    {0x01F0, 1},     // delete object
    {0x0234, 1, 8},  // select palette: one holding a word at 8 is converted from it
    {0x012C, 1},     // select clip region
    {0x012A, 1},     // invert region
    {0x012B, 1},     // paint region
    {0x0228, 2},     // fill region: region, brush
    {0x0429, 2},     // frame region: region, brush, height, width
};

// A comment record at `at` says it carries a chunk of an enhanced metafile: its own words hold
// the magic after the escape function and byte count.
bool CarriesChunk(const Byte* Data, size_t Size, size_t at) {
    constexpr DWORD kMagic = 0x43464D57;  // "WMFC"
    constexpr size_t kMagicAt = 10;
    return at < Size && Size - at >= kMagicAt + 4 &&
           Int64{Field<DWORD>(Data, at)} * 2 >= static_cast<Int64>(kMagicAt + 4) &&
           Field<WORD>(Data, at + 4) == kMetaEscape && Field<WORD>(Data, at + 6) == kMfComment &&
           Field<DWORD>(Data, at + kMagicAt) == kMagic;
}

// The object indexes one record names lie inside the header's table of `Objects`
// entries; the player looks them up unchecked when the file is converted.
bool WindowsObjectsFit(const Byte* Record, WORD Function, Int64 Bytes, WORD Objects) {
    for (const TMetaObjectRecord& names : kMetaObjectRecords) {
        if (names.Function != Function) continue;
        if (Bytes < 6 + names.Indexes * 2) return false;
        for (int i = 0; i < names.Indexes; ++i)
            if (Field<WORD>(Record, static_cast<size_t>(6 + i * 2)) >= Objects) return false;
        if (names.AlsoReadAt && Bytes >= static_cast<Int64>(names.AlsoReadAt + 2) &&
            Field<WORD>(Record, names.AlsoReadAt) >= Objects)
            return false;
    }
    return true;
}

// The kinds of object the table's entries hold as the records are converted, for the palette
// selections: the converter records whatever object a selection names as the palette, and
// the platform's writer later reads it as one, past the object.
class TWindowsObjects {
public:
    explicit TWindowsObjects(WORD objects) : palettes_(objects, -1) {}

    // The record's effect on the table, or its refusal: a palette selection names a palette
    // by the word the converter reads it from (the second; the first where there is one).
    void Play(const Byte* r, WORD function, Int64 bytes, const TRecordRefusal& refuse) {
        switch (function) {
        case 0x02FA:  // pen, brush, font, palette, pattern brush, region: the lowest free entry
        case 0x02FB:
        case 0x02FC:
        case 0x00F7:
        case 0x0142:
        case 0x06FF:
            for (signed char& entry : palettes_) {
                if (entry >= 0) continue;
                entry = function == 0x00F7;
                break;
            }
            break;
        case 0x01F0: palettes_[Field<WORD>(r, 6)] = -1; break;  // WindowsObjectsFit found it inside
        case kMetaSelectPalette: {
            const size_t at = bytes >= 10 ? 8 : 6;
            const WORD index = Field<WORD>(r, at);
            if (palettes_[index] != 1)
                refuse(static_cast<Int64>(at), L"selects entry " + Number(index) + L" of the object table, " +
                                                   (palettes_[index] < 0 ? L"empty then" : L"not a palette") +
                                                   L", as its palette");
            break;
        }
        default: break;
        }
    }

private:
    std::vector<signed char> palettes_;  // -1: empty, 0: another object, 1: a palette
};

// A Windows record of bitmaps holds one: the blts without are as long as their function's
// high byte says, plus 3 words.
bool HoldsBitmap(Int64 size, const TWindowsRecordLayout& layout) {
    const bool blt = layout.Function == 0x0940 || layout.Function == 0x0B41;
    return !(blt && size == ((layout.Function >> 8) + 3) * 2);
}

// The colours of a Windows record's bitmap are palette indexes: its colour usage says so, a
// pattern brush's at 8, a stretch's at 10, to device's at 6; the others' are colours.
bool PaletteIndexes(const Byte* r, const TWindowsRecordLayout& layout) {
    const size_t usageAt = layout.Function == 0x0142   ? 8
                           : layout.Function == 0x0F43 ? 10
                           : layout.Function == 0x0D33 ? 6
                                                       : 0;
    return usageAt && Field<WORD>(r, usageAt) == DIB_PAL_COLORS;
}

// The fixed part, runs and rule of a Windows record's layout hold in its `size` bytes.
void CheckWindowsLayout(const Byte* r, Int64 size, const TWindowsRecordLayout& layout, const TRecordRefusal& refuse) {
    if (size < layout.Fixed)
        refuse(0, L"of " + Number(size) + L" bytes, short of the " + Number(layout.Fixed) + L" its function has");
    const TRuns runs = CheckRuns(r, size, layout.Fixed, layout.Runs, refuse);
    const auto word = [&](Int64 at) { return Int64{Field<WORD>(r, static_cast<size_t>(at))}; };
    switch (layout.Rule) {
    case PolyCounts: {  // the polygons' counts, then their points of 4 bytes
        Int64 points = 0;
        for (Int64 i = 0; i < runs.Count[0]; ++i) points += word(runs.Start[0] + i * 2);
        const Int64 at = runs.Start[0] + runs.Count[0] * 2;
        if (!Fits(at, points, 4, size))
            refuse(runs.Start[0], L"counts " + Number(points) + L" points from its byte " + Number(at) +
                                      L", past its " + Number(size) + L" bytes");
        break;
    }
    case Text: {
        if (layout.Function == kMetaExtTextOut) {  // y, x, length, options, [rectangle], string
            const Int64 length = Field<SHORT>(r, 10);
            const Int64 at = (word(12) & (ETO_OPAQUE | ETO_CLIPPED)) ? 22 : 14;
            if (length < 0 || !Fits(at, (length + 1) / 2 * 2, 1, size))
                refuse(10, L"places " + Number(length) + L" characters at its byte " + Number(at) + L", past its " +
                               Number(size) + L" bytes");
        } else if (!Fits(8, (word(6) + 1) / 2 * 2 + 4, 1, size)) {  // the string to a word, then y, x
            refuse(6, L"places " + Number(word(6)) + L" characters and a point at its byte 8, past its " +
                          Number(size) + L" bytes");
        }
        break;
    }
    case TRecordRule::Region: {  // 22 bytes, the scan count at 16; each scan: count, top,
                                 // bottom, count coordinates, count again
        Int64 at = 28;
        for (Int64 i = 0, scans = word(16); i < scans; ++i) {
            if (!Fits(at, 1, 6, size) || !Fits(at + 6, word(at) + 1, 2, size))
                refuse(16, L"counts " + Number(scans) + L" scans, past its " + Number(size) + L" bytes at scan " +
                               Number(i + 1));
            at += 8 + word(at) * 2;
        }
        break;
    }
    case DeviceBitmap: {
        // Without a bitmap the record is as long as its function's high byte says, plus 3 words.
        if (size == ((layout.Function >> 8) + 3) * 2) break;
        const Int64 bytes = size - layout.RuleAt;
        if (bytes < 10) refuse(layout.RuleAt, L"holds a device bitmap of " + Number(bytes) + L" bytes");
        const Byte* bitmap = r + layout.RuleAt;
        const Int64 width = Field<SHORT>(bitmap, 2), height = Field<SHORT>(bitmap, 4),
                    rowBytes = Field<SHORT>(bitmap, 6), planes = bitmap[8], bits = bitmap[9];
        // The rows as the format lays them out, and as the platform reads them: to a word.
        const Int64 needed = (width * bits * planes + 15) / 16 * 2;
        if (width < 1 || height < 1 || width * height > kLargestBitmapPixels || planes != 1 ||
            (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) || rowBytes < needed ||
            !Fits(10, height, rowBytes, bytes))
            refuse(layout.RuleAt, L"holds a device bitmap of " + Number(width) + L" x " + Number(height) +
                                      L" pixels, " + Number(planes) + L" planes of " + Number(bits) + L" bits, " +
                                      Number(rowBytes) + L" bytes a row, in " + Number(bytes - 10) + L" bytes");
        break;
    }
    case Bitmaps: {
        if (!HoldsBitmap(size, layout)) break;
        const String fault = BitmapFault(r + layout.RuleAt, size - layout.RuleAt, -1,
                                         PaletteIndexes(r, layout) ? TColourTable::Indexes : TColourTable::Colours);
        if (!fault.empty()) refuse(layout.RuleAt, L"holds " + fault);
        break;
    }
    default: break;
    }
}

// The header's sizes that the player scales by lie within a real device's and picture's.
void CheckEnhancedHeaderSizes(const Byte* Data, size_t HeaderSize, const TMetafileOrigin& Origin) {
    const auto refuse = [&](size_t at, const String& reason) {
        RefuseMetafile(Origin, static_cast<Int64>(at), reason);
    };
    const auto pair = [&](size_t at) {
        return std::pair<Int64, Int64>(Field<LONG>(Data, at), Field<LONG>(Data, at + 4));
    };
    const auto text = [](std::pair<Int64, Int64> size) {
        return std::to_wstring(size.first) + L" x " + std::to_wstring(size.second);
    };
    // The header: bounds (pixels) at 8, frame (hundredths of a millimetre) at 24, the
    // reference device's pixels at 72, millimetres at 80, micrometres at 100.
    constexpr size_t kPixelsAt = 72, kMmAt = 80, kMicronsAt = 100;
    const auto pixels = pair(kPixelsAt), mm = pair(kMmAt);
    if (pixels.first < 1 || pixels.second < 1 || pixels.first > kLargestPicturePixels ||
        pixels.second > kLargestPicturePixels)
        refuse(kPixelsAt, L"a reference device of " + text(pixels) + L" pixels, where a device has 1 to " +
                              std::to_wstring(kLargestPicturePixels));
    if (mm.first < 1 || mm.second < 1 || mm.first > pixels.first || mm.second > pixels.second)
        refuse(kMmAt, L"a reference device of " + text(mm) + L" millimetres for " + text(pixels) +
                          L" pixels, where a device has 1 millimetre to 1 pixel or more");
    // Newer headers give the size in micrometres too: none, or the millimetres' within one.
    if (HeaderSize >= kMicronsAt + 8) {
        const auto microns = pair(kMicronsAt);
        const auto within = [](Int64 microns, Int64 mm) {
            return microns >= (mm - 1) * 1000 && microns <= (mm + 1) * 1000;
        };
        if ((microns.first || microns.second) &&
            !(within(microns.first, mm.first) && within(microns.second, mm.second)))
            refuse(kMicronsAt,
                   L"a reference device of " + text(microns) + L" micrometres and " + text(mm) + L" millimetres");
    }
    const auto rect = [&](size_t at, Int64 largest, const wchar_t* what) {
        for (size_t i = 0; i < 4; ++i) {
            const Int64 value = Field<LONG>(Data, at + i * 4);
            if (value < -largest || value > largest)
                refuse(at + i * 4, String(what) + L" reaches " + std::to_wstring(value) +
                                       L", where a picture lies within " + std::to_wstring(largest) +
                                       L" of its origin");
        }
    };
    rect(8, kLargestPicturePixels, L"the bounds (pixels)");
    rect(24, kLargestFrameUnits, L"the frame (hundredths of a millimetre)");
    // The player stretches the frame over the rectangle it draws into: a frame of 0 pixels of
    // the reference device (less than half of one) either way would stretch what it holds
    // without bound.
    const double wide =
        (Int64{Field<LONG>(Data, 32)} - Field<LONG>(Data, 24)) * double(pixels.first) / (mm.first * 100.0);
    const double high =
        (Int64{Field<LONG>(Data, 36)} - Field<LONG>(Data, 28)) * double(pixels.second) / (mm.second * 100.0);
    if (wide < 0.5 || high < 0.5) {
        wchar_t size[64];
        std::swprintf(size, std::size(size), L"%.2f x %.2f", wide, high);
        refuse(24, L"the frame (" + std::to_wstring(Field<LONG>(Data, 24)) + L", " +
                       std::to_wstring(Field<LONG>(Data, 28)) + L", " + std::to_wstring(Field<LONG>(Data, 32)) + L", " +
                       std::to_wstring(Field<LONG>(Data, 36)) + L") is " + size +
                       L" pixels of the reference device, where a picture has at least 1 each way");
    }
}

// A record of the data replaced: by `Bytes` (none: the record is dropped).
struct TRecordEdit {
    size_t At = 0;
    size_t Size = 0;
    std::vector<Byte> Bytes;
};

// The data with the records edited, the header's byte count at `bytesAt` (`words` halves
// it) and record count at `recordsAt` (0: none) made to agree.
std::vector<Byte> Edited(const Byte* Data, size_t Size, const std::vector<TRecordEdit>& edits, size_t bytesAt,
                         size_t recordsAt, bool words) {
    std::vector<Byte> kept;
    kept.reserve(Size);
    size_t at = 0;
    DWORD dropped = 0;
    for (const TRecordEdit& edit : edits) {
        kept.insert(kept.end(), Data + at, Data + edit.At);
        kept.insert(kept.end(), edit.Bytes.begin(), edit.Bytes.end());
        dropped += edit.Bytes.empty();
        at = edit.At + edit.Size;
    }
    kept.insert(kept.end(), Data + at, Data + Size);
    const DWORD size = static_cast<DWORD>(words ? kept.size() / 2 : kept.size());
    std::memcpy(kept.data() + bytesAt, &size, sizeof size);
    if (recordsAt) {
        const DWORD records = Field<DWORD>(kept.data(), recordsAt) - dropped;
        std::memcpy(kept.data() + recordsAt, &records, sizeof records);
    }
    return kept;
}

// The older bitmap records as the platform converts and plays them right. Its conversion
// writes a bitmap's colour table only as long as the header's count of colours used says,
// and copies the whole table all the same, past what it made room for: so every bitmap gets
// a 40-byte header that counts its colours and bytes (CountBitmap), core headers' colour
// triples written as quads. Its player reads the colours of a DIB blt (0x0940) as the raster
// operation's low word says, so the blt is written as the stretch (0x0B41) to its own size
// that it is. Its conversion writes records of whole 4-byte words and stops the program at one
// that is not: run-length data (2-byte codes) is padded with end-of-line codes to 4 bytes.
// Empty: the record stays as it is.
std::vector<Byte> ConvertibleBitmapRecord(const Byte* r, size_t size, WORD function, size_t dibAt,
                                          bool paletteIndexes) {
    constexpr WORD kDibBlt = 0x0940, kDibStretchBlt = 0x0B41;
    std::vector<Byte> parameters(r + 6, r + dibAt);
    const Byte* dib = r + dibAt;
    const size_t dibBytes = size - dibAt;
    const DWORD headerBytes = Field<DWORD>(dib, 0);
    std::vector<Byte> bitmap;
    if (headerBytes == 12) {
        const int bits = Field<WORD>(dib, 10);
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = Field<WORD>(dib, 4);
        header.biHeight = Field<WORD>(dib, 6);
        header.biPlanes = Field<WORD>(dib, 8);
        header.biBitCount = static_cast<WORD>(bits);
        header.biClrUsed = bits <= 8 ? DWORD{1} << bits : 0;
        const auto* bytes = reinterpret_cast<const Byte*>(&header);
        bitmap.assign(bytes, bytes + sizeof header);
        const size_t entry = paletteIndexes ? 2 : 3;
        for (DWORD i = 0; i < header.biClrUsed; ++i) {
            const Byte* colour = dib + 12 + i * entry;
            bitmap.insert(bitmap.end(), colour, colour + entry);
            if (!paletteIndexes) bitmap.push_back(0);
        }
        bitmap.insert(bitmap.end(), dib + 12 + header.biClrUsed * entry, dib + dibBytes);
    } else {
        bitmap.assign(dib, dib + dibBytes);
    }
    bool changed = CountBitmap(bitmap.data());
    if (const DWORD compression = Field<DWORD>(bitmap.data(), 16); compression == BI_RLE4 || compression == BI_RLE8) {
        // BitmapFault found the compressed data (as long as the header says) in the record.
        const size_t tableEnd =
            size_t{Field<DWORD>(bitmap.data(), 0)} + size_t{Field<DWORD>(bitmap.data(), 32)} * (paletteIndexes ? 2 : 4);
        const DWORD image = Field<DWORD>(bitmap.data(), 20), padded = (image + 3) / 4 * 4;
        if (padded != image || bitmap.size() != tableEnd + padded) {
            bitmap.resize(tableEnd + image);
            bitmap.resize(tableEnd + padded, 0);
            std::memcpy(bitmap.data() + 20, &padded, sizeof padded);
            changed = true;
        }
    }
    if (!changed && headerBytes != 12 && function != kDibBlt) return {};
    WORD written = function;
    if (function == kDibBlt) {
        // Raster operation, source y, x, height, width, destination y, x: the stretch
        // takes the source's height and width after the operation, the destination's
        // after the source's origin.
        written = kDibStretchBlt;
        const std::vector<Byte> blt = parameters;
        parameters.assign(blt.begin(), blt.begin() + 4);
        parameters.insert(parameters.end(), blt.begin() + 8, blt.begin() + 12);
        parameters.insert(parameters.end(), blt.begin() + 4, blt.end());
    }
    std::vector<Byte> record(6);
    const DWORD words = static_cast<DWORD>((6 + parameters.size() + bitmap.size() + 1) / 2);
    std::memcpy(record.data(), &words, sizeof words);
    std::memcpy(record.data() + 4, &written, sizeof written);
    record.insert(record.end(), parameters.begin(), parameters.end());
    record.insert(record.end(), bitmap.begin(), bitmap.end());
    record.resize(words * 2, 0);
    return record;
}

}  // namespace

std::vector<Byte> CheckEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin) {
    const auto refuse = [&](size_t at, const String& reason) {
        RefuseMetafile(Origin, static_cast<Int64>(at), reason);
    };
    // The header: type, size, bounds, frame, signature at 40, version, the file's bytes at
    // 48, records at 52, object table entries at 56 (2 bytes), reserved, description count
    // and offset at 60, 64, palette entries, reference device at 72..88; newer headers add
    // the pixel format's size and offset at 88, 92, and micrometres at 100.
    constexpr size_t kMinHeader = 88, kBytesAt = 48, kRecordsAt = 52, kHandlesAt = 56;
    if (Size < kMinHeader) refuse(0, L"the header needs " + std::to_wstring(kMinHeader) + L" bytes");
    const DWORD type = Field<DWORD>(Data, 0), headerSize = Field<DWORD>(Data, 4);
    if (type != EMR_HEADER || Field<DWORD>(Data, 40) != ENHMETA_SIGNATURE) refuse(0, L"no enhanced metafile header");
    const DWORD bytes = Field<DWORD>(Data, kBytesAt), records = Field<DWORD>(Data, kRecordsAt);
    const DWORD handles = Field<WORD>(Data, kHandlesAt);
    if (bytes != Size)
        refuse(kBytesAt,
               L"the header gives " + std::to_wstring(bytes) + L" bytes where the data holds " + std::to_wstring(Size));
    if (headerSize < kMinHeader || headerSize % 4 != 0 || headerSize > Size)
        refuse(4, L"a header of " + std::to_wstring(headerSize) + L" bytes");
    if (handles == 0) refuse(kHandlesAt, L"no object table");
    const DWORD descriptionChars = Field<DWORD>(Data, 60), descriptionAt = Field<DWORD>(Data, 64);
    if (descriptionChars && !Fits(descriptionAt, descriptionChars, 2, headerSize))
        refuse(60, L"the description lies outside the header");
    if (headerSize >= 100) {
        const DWORD cb = Field<DWORD>(Data, 88), off = Field<DWORD>(Data, 92);
        if (cb && !Fits(off, cb, 1, headerSize)) refuse(88, L"the pixel format lies outside the header");
    }
    CheckEnhancedHeaderSizes(Data, headerSize, Origin);
    TStateRecords states;
    std::vector<TPlayedRecord> played{{0, 1, nullptr, {}}};
    std::vector<TRecordEdit> edits;
    // The data with its bitmaps counting their colours and bytes.
    std::vector<Byte> counted(Data, Data + Size);
    DWORD count = 0;
    size_t at = 0;
    bool ended = false;
    while (at < Size) {
        if (ended) refuse(at, L"a record after the end record");
        if (Size - at < 8) refuse(at, L"the data ends inside a record");
        const DWORD recordType = Field<DWORD>(Data, at), recordSize = Field<DWORD>(Data, at + 4);
        const TRecordRefusal refuseRecord{Origin, at,
                                          L"record " + Number(count + 1) + L" (type " + Number(recordType) + L")"};
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > Size - at)
            refuse(at, refuseRecord.What + L" of " + std::to_wstring(recordSize) + L" bytes, " +
                           std::to_wstring(Size - at) + L" left");
        if ((recordType == EMR_HEADER) != (at == 0))
            refuse(at, at == 0 ? refuseRecord.What + L" where the header should be"
                               : refuseRecord.What + L": a second header");
        const Byte* r = Data + at;
        if (recordType == EMR_HEADER) {
            // checked above
        } else if (const TEnhancedEntry* layout = EnhancedLayout(recordType)) {
            const TRuns runs = CheckEnhancedLayout(r, recordSize, *layout, refuseRecord);
            if (!EnhancedObjectsFit(r, recordType, recordSize, handles))
                refuseRecord(0, L"names an object outside the table of " + std::to_wstring(handles));
            states.Check(r, recordType, refuseRecord);
            if (layout->PairsAreBitmaps) CountBitmaps(counted.data() + at, *layout);
            if (std::vector<Byte> record = WithMaskOfNone(counted.data() + at, recordSize, *layout); !record.empty())
                edits.push_back({at, recordSize, std::move(record)});
            played.push_back({at, count + 1, layout, runs});
            ended = recordType == EMR_EOF;
        } else {
            // A record no layout is known for is not played.
            edits.push_back({at, recordSize, {}});
        }
        ++count;
        at += recordSize;
    }
    if (!ended) refuse(Size, L"no end record");
    if (count != records)
        refuse(kRecordsAt, L"the header counts " + std::to_wstring(records) + L" records where there are " +
                               std::to_wstring(count));
    std::vector<Byte> kept =
        edits.empty() ? std::move(counted) : Edited(counted.data(), Size, edits, kBytesAt, kRecordsAt, false);
    TDrawingBound(Data).Check(kept, played, Origin);
    return kept;
}

std::vector<Byte> CheckWindowsMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin,
                                       std::vector<TKeptRecord>* Kept) {
    const auto refuse = [&](size_t at, const String& reason) {
        RefuseMetafile(Origin, static_cast<Int64>(at), reason);
    };
    // The header, 9 words: type, its size in words, version, the file's size in words at 6
    // (4 bytes), object table entries at 10, the largest record in words at 12 (4 bytes).
    constexpr size_t kHeader = 18;
    if (Size < kHeader) refuse(0, L"the header needs 18 bytes");
    const WORD type = Field<WORD>(Data, 0), headerWords = Field<WORD>(Data, 2), version = Field<WORD>(Data, 4);
    const Int64 words = Field<DWORD>(Data, 6);
    const WORD objects = Field<WORD>(Data, 10);
    const Int64 maxRecord = Field<DWORD>(Data, 12);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        refuse(0, L"no Windows metafile header");
    if (words * 2 != static_cast<Int64>(Size))
        refuse(6, L"the header gives " + std::to_wstring(words * 2) + L" bytes where the data holds " +
                      std::to_wstring(Size));
    std::vector<TRecordEdit> edits;
    Int64 largest = 0, largestKept = 0;
    // A file carrying an enhanced metafile is played as it, where its checksum over these
    // records holds: its records are kept as they are.
    const bool carries = CarriesChunk(Data, Size, kHeader);
    TWindowsObjects table(objects);
    size_t at = kHeader;
    bool ended = false;
    for (Int64 index = 1; at < Size; ++index) {
        if (ended) refuse(at, L"a record after the end record");
        if (Size - at < 6) refuse(at, L"the data ends inside a record");
        const Int64 recordWords = Field<DWORD>(Data, at);
        const WORD function = Field<WORD>(Data, at + 4);
        const TRecordRefusal refuseRecord{Origin, at,
                                          L"record " + Number(index) + L" (function " + Number(function) + L")"};
        if (recordWords < 3 || recordWords > static_cast<Int64>(Size - at) / 2)
            refuse(at, refuseRecord.What + L" of " + std::to_wstring(recordWords) + L" words, " +
                           std::to_wstring((Size - at) / 2) + L" left");
        const Int64 recordBytes = recordWords * 2;
        if (const TWindowsRecordLayout* layout = WindowsLayout(function)) {
            CheckWindowsLayout(Data + at, recordBytes, *layout, refuseRecord);
            if (!WindowsObjectsFit(Data + at, function, recordBytes, objects))
                refuseRecord(0, L"names an object outside the table of " + std::to_wstring(objects));
            table.Play(Data + at, function, recordBytes, refuseRecord);
            ended = function == kMetaEof;
            if (Kept) Kept->push_back({at, index});
            Int64 keptWords = recordWords;
            if (function == kMetaSelectPalette && recordBytes == 8 && !carries) {
                // The one word the format gives a palette selection: the converter reads the
                // entry from a second word, the next record's size where there is none, so it
                // is written with its entry in both.
                std::vector<Byte> record(Data + at, Data + at + 8);
                record.insert(record.end(), Data + at + 6, Data + at + 8);
                constexpr DWORD kWords = 5;
                std::memcpy(record.data(), &kWords, sizeof kWords);
                keptWords = kWords;
                edits.push_back({at, static_cast<size_t>(recordBytes), std::move(record)});
            }
            if (layout->Rule == Bitmaps && function != 0x0142 && HoldsBitmap(recordBytes, *layout)) {
                std::vector<Byte> converted =
                    ConvertibleBitmapRecord(Data + at, static_cast<size_t>(recordBytes), function, layout->RuleAt,
                                            PaletteIndexes(Data + at, *layout));
                if (!converted.empty()) {
                    keptWords = static_cast<Int64>(converted.size() / 2);
                    edits.push_back({at, static_cast<size_t>(recordBytes), std::move(converted)});
                }
            }
            largestKept = std::max(largestKept, keptWords);
        } else {
            edits.push_back({at, static_cast<size_t>(recordBytes), {}});
        }
        largest = std::max(largest, recordWords);
        at += static_cast<size_t>(recordBytes);
    }
    if (!ended) refuse(Size, L"no end record");
    if (largest > maxRecord)
        refuse(12, L"the header's largest record of " + std::to_wstring(maxRecord) + L" words is smaller than one of " +
                       std::to_wstring(largest));
    if (edits.empty()) return std::vector<Byte>(Data, Data + Size);
    std::vector<Byte> kept = Edited(Data, Size, edits, 6, 0, true);
    const DWORD keptLargest = static_cast<DWORD>(std::max<Int64>(largestKept, 3));
    std::memcpy(kept.data() + 12, &keptLargest, sizeof keptLargest);
    return kept;
}

std::vector<Byte> CarriedEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin) {
    const auto refuse = [&](size_t at, const String& reason) {
        RefuseMetafile(Origin, static_cast<Int64>(at), reason);
    };
    // After the record's header: escape function, byte count, then the comment: magic,
    // type, version, checksum (a word), flags, chunk count, this chunk's size, the bytes
    // left after it, the enhanced metafile's size, this chunk.
    constexpr size_t kTypeAt = 14, kVersionAt = 18, kCountAt = 28, kChunkAt = 32, kTotalAt = 40;
    constexpr size_t kCommentHead = 34, kChunkData = 10 + kCommentHead;
    const auto carries = [&](size_t at) { return CarriesChunk(Data, Size, at); };
    const size_t first = 18;  // after the metafile header
    if (!carries(first)) return {};
    // Each comment's fields lie inside its record before any is read: the record chain
    // was checked, so what the record holds is there.
    const auto head = [&](size_t at, const String& what) {
        const Int64 recordBytes = Int64{Field<DWORD>(Data, at)} * 2;
        if (recordBytes < static_cast<Int64>(kChunkData))
            refuse(at, what + L" is a record of " + Number(recordBytes) + L" bytes, short of the " +
                           Number(kChunkData) + L" its fields take");
        const WORD bytes = Field<WORD>(Data, at + 8);
        if (bytes < kCommentHead) refuse(at + 8, what + L" holds " + Number(bytes) + L" bytes, not its header");
        return bytes;
    };
    head(first, L"comment 1 carrying an enhanced metafile");
    const DWORD chunks = Field<DWORD>(Data, first + kCountAt), total = Field<DWORD>(Data, first + kTotalAt);
    std::vector<Byte> carried;
    size_t at = first;
    for (DWORD i = 1; i <= chunks; ++i) {
        const String what = L"comment " + Number(i) + L" of the " + Number(chunks) + L" carrying an enhanced metafile";
        if (!carries(at)) refuse(at, what + L" is missing");
        const WORD bytes = head(at, what);
        if (Field<DWORD>(Data, at + kTypeAt) != 1 || Field<DWORD>(Data, at + kVersionAt) != 0x00010000)
            refuse(at + kTypeAt, what + L" is of an unknown type or version");
        if (Field<DWORD>(Data, at + kCountAt) != chunks || Field<DWORD>(Data, at + kTotalAt) != total)
            refuse(at + kCountAt, what + L" gives another count or size than the first");
        const DWORD chunk = Field<DWORD>(Data, at + kChunkAt);
        if (chunk > bytes - kCommentHead)
            refuse(at + kChunkAt, what + L" gives a chunk of " + Number(chunk) + L" bytes where it holds " +
                                      Number(bytes - kCommentHead));
        if (chunk > total - carried.size())
            refuse(at + kChunkAt, what + L" gives more than the " + Number(total) + L" bytes of the metafile");
        carried.insert(carried.end(), Data + at + kChunkData, Data + at + kChunkData + chunk);
        at += static_cast<size_t>(Field<DWORD>(Data, at)) * 2;
    }
    if (carried.size() != total)
        refuse(first + kTotalAt,
               L"an enhanced metafile of " + Number(total) + L" bytes in chunks of " + Number(carried.size()));
    return carried;
}
