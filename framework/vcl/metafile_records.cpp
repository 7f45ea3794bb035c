#include "framework/vcl/metafile_records.h"

#include "framework/rtl/win32.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "framework/rtl/exceptions.h"

void RefuseMetafile(const TMetafileOrigin& Origin, Int64 At, const String& Reason) {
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

// --- enhanced metafiles --------------------------------------------------------------------

// Records that carry bitmaps: pairs of (offset, byte count) fields inside the record.
struct BitmapFields {
    DWORD type;
    size_t minSize;
    std::initializer_list<std::pair<size_t, size_t>> blocks;
};

#define QV_BLOCK(S, off, cb) \
    std::pair<size_t, size_t> { offsetof(S, off), offsetof(S, cb) }
const BitmapFields kBitmapRecords[] = {
    {EMR_BITBLT,
     sizeof(EMRBITBLT),
     {QV_BLOCK(EMRBITBLT, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRBITBLT, offBitsSrc, cbBitsSrc)}},
    {EMR_STRETCHBLT,
     sizeof(EMRSTRETCHBLT),
     {QV_BLOCK(EMRSTRETCHBLT, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRSTRETCHBLT, offBitsSrc, cbBitsSrc)}},
    {EMR_MASKBLT,
     sizeof(EMRMASKBLT),
     {QV_BLOCK(EMRMASKBLT, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRMASKBLT, offBitsSrc, cbBitsSrc),
      QV_BLOCK(EMRMASKBLT, offBmiMask, cbBmiMask), QV_BLOCK(EMRMASKBLT, offBitsMask, cbBitsMask)}},
    {EMR_PLGBLT,
     sizeof(EMRPLGBLT),
     {QV_BLOCK(EMRPLGBLT, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRPLGBLT, offBitsSrc, cbBitsSrc),
      QV_BLOCK(EMRPLGBLT, offBmiMask, cbBmiMask), QV_BLOCK(EMRPLGBLT, offBitsMask, cbBitsMask)}},
    {EMR_SETDIBITSTODEVICE,
     sizeof(EMRSETDIBITSTODEVICE),
     {QV_BLOCK(EMRSETDIBITSTODEVICE, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRSETDIBITSTODEVICE, offBitsSrc, cbBitsSrc)}},
    {EMR_STRETCHDIBITS,
     sizeof(EMRSTRETCHDIBITS),
     {QV_BLOCK(EMRSTRETCHDIBITS, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRSTRETCHDIBITS, offBitsSrc, cbBitsSrc)}},
    {EMR_ALPHABLEND,
     sizeof(EMRALPHABLEND),
     {QV_BLOCK(EMRALPHABLEND, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRALPHABLEND, offBitsSrc, cbBitsSrc)}},
    {EMR_TRANSPARENTBLT,
     sizeof(EMRTRANSPARENTBLT),
     {QV_BLOCK(EMRTRANSPARENTBLT, offBmiSrc, cbBmiSrc), QV_BLOCK(EMRTRANSPARENTBLT, offBitsSrc, cbBitsSrc)}},
    {EMR_CREATEMONOBRUSH,
     sizeof(EMRCREATEMONOBRUSH),
     {QV_BLOCK(EMRCREATEMONOBRUSH, offBmi, cbBmi), QV_BLOCK(EMRCREATEMONOBRUSH, offBits, cbBits)}},
    {EMR_CREATEDIBPATTERNBRUSHPT,
     sizeof(EMRCREATEDIBPATTERNBRUSHPT),
     {QV_BLOCK(EMRCREATEDIBPATTERNBRUSHPT, offBmi, cbBmi), QV_BLOCK(EMRCREATEDIBPATTERNBRUSHPT, offBits, cbBits)}},
};
#undef QV_BLOCK

// The counts and offsets one record declares fit inside it.
bool EnhancedRecordFits(const Byte* r, DWORD type, Int64 size) {
    constexpr Int64 kPolyHead = offsetof(EMRPOLYLINE, aptl);  // also EMRPOLYLINE16's apts
    constexpr Int64 kPolyPolyHead = offsetof(EMRPOLYPOLYLINE, aPolyCounts);
    switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
        return size >= kPolyHead && Fits(kPolyHead, Field<DWORD>(r, offsetof(EMRPOLYLINE, cptl)), 8, size);
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
        return size >= kPolyHead && Fits(kPolyHead, Field<DWORD>(r, offsetof(EMRPOLYLINE16, cpts)), 4, size);
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
        if (size < kPolyHead) return false;
        const Int64 n = Field<DWORD>(r, offsetof(EMRPOLYDRAW, cptl));
        return Fits(kPolyHead, n, type == EMR_POLYDRAW ? 9 : 5, size);
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        if (size < kPolyPolyHead) return false;
        const Int64 polys = Field<DWORD>(r, offsetof(EMRPOLYPOLYLINE, nPolys));
        const Int64 points = Field<DWORD>(r, offsetof(EMRPOLYPOLYLINE, cptl));
        if (!Fits(kPolyPolyHead, polys, 4, size)) return false;
        const Int64 pointsAt = kPolyPolyHead + polys * 4;
        const bool wide = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON;
        if (!Fits(pointsAt, points, wide ? 8 : 4, size)) return false;
        Int64 total = 0;
        for (Int64 i = 0; i < polys; ++i) total += Field<DWORD>(r, static_cast<size_t>(kPolyPolyHead + i * 4));
        return total <= points;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        if (size < static_cast<Int64>(sizeof(EMREXTTEXTOUTW))) return false;
        const EMRTEXT text = Field<EMRTEXT>(r, offsetof(EMREXTTEXTOUTW, emrtext));
        const Int64 chars = text.nChars;
        if (!Fits(text.offString, chars, type == EMR_EXTTEXTOUTW ? 2 : 1, size)) return false;
        return text.offDx == 0 || Fits(text.offDx, chars, (text.fOptions & ETO_PDY) ? 8 : 4, size);
    }
    default: break;
    }
    for (const BitmapFields& record : kBitmapRecords) {
        if (record.type != type) continue;
        if (size < static_cast<Int64>(record.minSize)) return false;
        for (const auto& [offsetField, countField] : record.blocks) {
            const Int64 count = Field<DWORD>(r, countField);
            if (count && !Fits(Field<DWORD>(r, offsetField), count, 1, size)) return false;
        }
    }
    return true;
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
    case EMR_RESIZEPALETTE:
    case EMR_CREATECOLORSPACE:
    case EMR_CREATECOLORSPACEW:
    case EMR_SETCOLORSPACE:
    case EMR_DELETECOLORSPACE: break;
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
        static_assert(offsetof(EMRFILLRGN, ihBrush) == offsetof(EMRFRAMERGN, ihBrush));
        at = offsetof(EMRFILLRGN, ihBrush);
        break;
    default: return true;
    }
    if (Size < static_cast<Int64>(at + 4)) return false;
    const DWORD index = Field<DWORD>(Record, at);
    if (stockAllowed && (index & kStockObject)) return true;
    return index >= 1 && index < Handles;
}

// A pen no wider than a picture can be: the player widens every line it draws by it.
bool EnhancedPenFits(const Byte* Record, DWORD Type) {
    Int64 width = 0;
    if (Type == EMR_CREATEPEN)
        width = Field<LONG>(Record, offsetof(EMRCREATEPEN, lopn.lopnWidth.x));
    else if (Type == EMR_EXTCREATEPEN)
        width = Field<DWORD>(Record, offsetof(EMREXTCREATEPEN, elp.elpWidth));
    return width >= -kLargestPicturePixels && width <= kLargestPicturePixels;
}

// --- Windows metafiles ---------------------------------------------------------------------

constexpr WORD kMetaEof = 0x0000;
constexpr WORD kMetaPolygon = 0x0324;
constexpr WORD kMetaPolyline = 0x0325;
constexpr WORD kMetaPolyPolygon = 0x0538;
constexpr WORD kMetaTextOut = 0x0521;
constexpr WORD kMetaExtTextOut = 0x0A32;
constexpr WORD kMetaEscape = 0x0626;
constexpr WORD kMfComment = 15;  // the escape that carries a comment
// Records naming entries of the object table: how many leading parameters are indexes.
constexpr std::pair<WORD, int> kMetaObjectRecords[] = {
    {0x012D, 1},  // select object
    {0x01F0, 1},  // delete object
    {0x0234, 1},  // select palette
    {0x012C, 1},  // select clip region
    {0x012A, 1},  // invert region
    {0x012B, 1},  // paint region
    {0x0228, 2},  // fill region: region, brush
    {0x0429, 2},  // frame region: region, brush, height, width
};

// The object indexes one record names lie inside the header's table of `Objects`
// entries; the player looks them up unchecked when the file is converted.
bool WindowsObjectsFit(const Byte* Record, WORD Function, Int64 Words, WORD Objects) {
    for (const auto& [function, indexes] : kMetaObjectRecords) {
        if (function != Function) continue;
        if (Words - 3 < indexes) return false;
        for (int i = 0; i < indexes; ++i)
            if (Field<WORD>(Record, static_cast<size_t>(6 + i * 2)) >= Objects) return false;
    }
    return true;
}

// The counts one record declares fit in its `words` 16-bit words (3 of them its header).
bool WindowsRecordFits(const Byte* r, WORD function, Int64 words) {
    const Int64 params = words - 3;
    const auto param = [&](Int64 i) { return Field<WORD>(r, static_cast<size_t>(6 + i * 2)); };
    switch (function) {
    case kMetaPolygon:
    case kMetaPolyline: return params >= 1 && Fits(1, param(0), 2, params);
    case kMetaPolyPolygon: {
        if (params < 1 || !Fits(1, param(0), 1, params)) return false;
        Int64 points = 0;
        for (Int64 i = 0; i < param(0); ++i) points += param(1 + i);
        return Fits(1 + param(0), points, 2, params);
    }
    case kMetaEscape:  // function, byte count, the bytes
        return params >= 2 && Fits(4, param(1), 1, params * 2);
    case kMetaTextOut:  // count, the string padded to words, y, x
        return params >= 1 && Fits(1, (param(0) + 1) / 2 + 2, 1, params);
    case kMetaExtTextOut: {  // y, x, count, options, [rectangle], string, [widths]
        if (params < 4) return false;
        const Int64 count = static_cast<SHORT>(param(2));
        const Int64 at = (param(3) & (ETO_OPAQUE | ETO_CLIPPED)) ? 8 : 4;
        return count >= 0 && Fits(at, (count + 1) / 2, 1, params);
    }
    default: return true;
    }
}

}  // namespace

namespace {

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
    constexpr size_t kPixelsAt = offsetof(ENHMETAHEADER, szlDevice), kMmAt = offsetof(ENHMETAHEADER, szlMillimeters);
    const auto pixels = pair(kPixelsAt), mm = pair(kMmAt);
    if (pixels.first < 1 || pixels.second < 1 || pixels.first > kLargestPicturePixels ||
        pixels.second > kLargestPicturePixels)
        refuse(kPixelsAt, L"a reference device of " + text(pixels) + L" pixels, where a device has 1 to " +
                              std::to_wstring(kLargestPicturePixels));
    if (mm.first < 1 || mm.second < 1 || mm.first > pixels.first || mm.second > pixels.second)
        refuse(kMmAt, L"a reference device of " + text(mm) + L" millimetres for " + text(pixels) +
                          L" pixels, where a device has 1 millimetre to 1 pixel or more");
    // Newer headers give the size in micrometres too: none, or the millimetres' within one.
    constexpr size_t kMicronsAt = offsetof(ENHMETAHEADER, szlMicrometers);
    if (HeaderSize >= kMicronsAt + sizeof(SIZEL)) {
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
    rect(offsetof(ENHMETAHEADER, rclBounds), kLargestPicturePixels, L"the bounds (pixels)");
    rect(offsetof(ENHMETAHEADER, rclFrame), kLargestFrameUnits, L"the frame (hundredths of a millimetre)");
}

}  // namespace

void CheckEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin) {
    const auto refuse = [&](size_t at, const String& reason) {
        RefuseMetafile(Origin, static_cast<Int64>(at), reason);
    };
    constexpr size_t kMinHeader = offsetof(ENHMETAHEADER, cbPixelFormat);  // 88: the oldest header
    if (Size < kMinHeader) refuse(0, L"the header needs " + std::to_wstring(kMinHeader) + L" bytes");
    ENHMETAHEADER header{};
    std::memcpy(&header, Data, kMinHeader);
    if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE) refuse(0, L"no enhanced metafile header");
    if (header.nBytes != Size)
        refuse(offsetof(ENHMETAHEADER, nBytes), L"the header gives " + std::to_wstring(header.nBytes) +
                                                    L" bytes where the data holds " + std::to_wstring(Size));
    if (header.nSize < kMinHeader || header.nSize % 4 != 0 || header.nSize > Size)
        refuse(offsetof(ENHMETAHEADER, nSize), L"a header of " + std::to_wstring(header.nSize) + L" bytes");
    if (header.nHandles == 0) refuse(offsetof(ENHMETAHEADER, nHandles), L"no object table");
    if (header.nDescription && !Fits(header.offDescription, header.nDescription, 2, header.nSize))
        refuse(offsetof(ENHMETAHEADER, nDescription), L"the description lies outside the header");
    if (header.nSize >= offsetof(ENHMETAHEADER, bOpenGL)) {
        const DWORD cb = Field<DWORD>(Data, offsetof(ENHMETAHEADER, cbPixelFormat));
        const DWORD off = Field<DWORD>(Data, offsetof(ENHMETAHEADER, offPixelFormat));
        if (cb && !Fits(off, cb, 1, header.nSize))
            refuse(offsetof(ENHMETAHEADER, cbPixelFormat), L"the pixel format lies outside the header");
    }
    CheckEnhancedHeaderSizes(Data, header.nSize, Origin);
    DWORD records = 0;
    size_t at = 0;
    bool ended = false;
    while (at < Size) {
        if (ended) refuse(at, L"a record after the end record");
        if (Size - at < sizeof(EMR)) refuse(at, L"the data ends inside a record");
        const EMR record = Field<EMR>(Data, at);
        const String what =
            L"record " + std::to_wstring(records + 1) + L" (type " + std::to_wstring(record.iType) + L")";
        if (record.nSize < sizeof(EMR) || record.nSize % 4 != 0 || record.nSize > Size - at)
            refuse(at, what + L" of " + std::to_wstring(record.nSize) + L" bytes, " + std::to_wstring(Size - at) +
                           L" left");
        if ((record.iType == EMR_HEADER) != (at == 0))
            refuse(at, at == 0 ? what + L" where the header should be" : what + L": a second header");
        if (record.iType == EMR_EOF) {
            if (record.nSize < sizeof(EMREOF)) refuse(at, what + L": an end record too short for its palette count");
            const EMREOF eof = Field<EMREOF>(Data, at);
            if (eof.nPalEntries && !Fits(eof.offPalEntries, eof.nPalEntries, 4, record.nSize))
                refuse(at, what + L": a palette past the record");
            ended = true;
        } else if (!EnhancedRecordFits(Data + at, record.iType, record.nSize)) {
            refuse(at, what + L" declares more than its " + std::to_wstring(record.nSize) + L" bytes hold");
        } else if (!EnhancedObjectsFit(Data + at, record.iType, record.nSize, header.nHandles)) {
            refuse(at, what + L" names an object outside the table of " + std::to_wstring(header.nHandles));
        } else if (!EnhancedPenFits(Data + at, record.iType)) {
            refuse(at, what + L": a pen wider than a picture's " + std::to_wstring(kLargestPicturePixels) + L" units");
        }
        ++records;
        at += record.nSize;
    }
    if (!ended) refuse(Size, L"no end record");
    if (records != header.nRecords)
        refuse(offsetof(ENHMETAHEADER, nRecords), L"the header counts " + std::to_wstring(header.nRecords) +
                                                      L" records where there are " + std::to_wstring(records));
}

void CheckWindowsMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin) {
    const auto refuse = [&](size_t at, const String& reason) {
        RefuseMetafile(Origin, static_cast<Int64>(at), reason);
    };
    constexpr size_t kHeader = 18;  // METAHEADER, in 9 words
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
    Int64 largest = 0;
    size_t at = kHeader;
    bool ended = false;
    for (Int64 index = 1; at < Size; ++index) {
        if (ended) refuse(at, L"a record after the end record");
        if (Size - at < 6) refuse(at, L"the data ends inside a record");
        const Int64 recordWords = Field<DWORD>(Data, at);
        const WORD function = Field<WORD>(Data, at + 4);
        const String what = L"record " + std::to_wstring(index) + L" (function " + std::to_wstring(function) + L")";
        if (recordWords < 3 || recordWords > static_cast<Int64>(Size - at) / 2)
            refuse(at, what + L" of " + std::to_wstring(recordWords) + L" words, " + std::to_wstring((Size - at) / 2) +
                           L" left");
        if (function == kMetaEof) {
            ended = true;
        } else if (!WindowsRecordFits(Data + at, function, recordWords)) {
            refuse(at, what + L" declares more than its " + std::to_wstring(recordWords) + L" words hold");
        } else if (!WindowsObjectsFit(Data + at, function, recordWords, objects)) {
            refuse(at, what + L" names an object outside the table of " + std::to_wstring(objects));
        }
        largest = std::max(largest, recordWords);
        at += static_cast<size_t>(recordWords) * 2;
    }
    if (!ended) refuse(Size, L"no end record");
    if (largest > maxRecord)
        refuse(12, L"the header's largest record of " + std::to_wstring(maxRecord) + L" words is smaller than one of " +
                       std::to_wstring(largest));
}

std::vector<Byte> CarriedEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin) {
    const auto refuse = [&](size_t at, const String& reason) {
        RefuseMetafile(Origin, static_cast<Int64>(at), reason);
    };
    constexpr DWORD kMagic = 0x43464D57;  // "WMFC"
    // After the record's header: escape function, byte count, then the comment: magic,
    // type, version, checksum (a word), flags, chunk count, this chunk's size, the bytes
    // left after it, the enhanced metafile's size, this chunk.
    constexpr size_t kMagicAt = 10, kTypeAt = 14, kVersionAt = 18, kCountAt = 28, kChunkAt = 32, kTotalAt = 40;
    constexpr size_t kCommentHead = 34;
    const auto carries = [&](size_t at) {
        return at < Size && Size - at >= kMagicAt + 4 &&
               Int64{Field<DWORD>(Data, at)} * 2 >= static_cast<Int64>(kMagicAt + 4) &&
               Field<WORD>(Data, at + 4) == kMetaEscape && Field<WORD>(Data, at + 6) == kMfComment &&
               Field<DWORD>(Data, at + kMagicAt) == kMagic;
    };
    const size_t first = 18;  // after the metafile header
    if (!carries(first)) return {};
    const DWORD chunks = Field<DWORD>(Data, first + kCountAt), total = Field<DWORD>(Data, first + kTotalAt);
    std::vector<Byte> carried;
    size_t at = first;
    for (DWORD i = 1; i <= chunks; ++i) {
        const String what = L"comment " + std::to_wstring(i) + L" of the " + std::to_wstring(chunks) +
                            L" carrying an enhanced metafile";
        if (!carries(at)) refuse(at, what + L" is missing");
        const WORD bytes = Field<WORD>(Data, at + 8);
        if (bytes < kCommentHead)
            refuse(at + 8, what + L" holds " + std::to_wstring(bytes) + L" bytes, not its header");
        if (Field<DWORD>(Data, at + kTypeAt) != 1 || Field<DWORD>(Data, at + kVersionAt) != 0x00010000)
            refuse(at + kTypeAt, what + L" is of an unknown type or version");
        if (Field<DWORD>(Data, at + kCountAt) != chunks || Field<DWORD>(Data, at + kTotalAt) != total)
            refuse(at + kCountAt, what + L" gives another count or size than the first");
        const DWORD chunk = Field<DWORD>(Data, at + kChunkAt);
        if (chunk > bytes - kCommentHead)
            refuse(at + kChunkAt, what + L" gives a chunk of " + std::to_wstring(chunk) + L" bytes where it holds " +
                                      std::to_wstring(bytes - kCommentHead));
        if (chunk > total - carried.size())
            refuse(at + kChunkAt, what + L" gives more than the " + std::to_wstring(total) + L" bytes of the metafile");
        carried.insert(carried.end(), Data + at + 10 + kCommentHead, Data + at + 10 + kCommentHead + chunk);
        at += static_cast<size_t>(Field<DWORD>(Data, at)) * 2;
    }
    if (carried.size() != total)
        refuse(first + kTotalAt, L"an enhanced metafile of " + std::to_wstring(total) + L" bytes in chunks of " +
                                     std::to_wstring(carried.size()));
    return carried;
}
