#include "framework/vcl/metafile_records.h"

#include "framework/rtl/win32.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "framework/rtl/exceptions.h"

void RaiseInvalidMetafile() { throw EInvalidGraphic(L"Metafile is not valid"); }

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

// --- Windows metafiles ---------------------------------------------------------------------

constexpr WORD kMetaEof = 0x0000;
constexpr WORD kMetaPolygon = 0x0324;
constexpr WORD kMetaPolyline = 0x0325;
constexpr WORD kMetaPolyPolygon = 0x0538;
constexpr WORD kMetaTextOut = 0x0521;
constexpr WORD kMetaExtTextOut = 0x0A32;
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

void CheckEnhancedMetafile(const Byte* data, size_t size) {
    constexpr size_t kMinHeader = offsetof(ENHMETAHEADER, cbPixelFormat);  // 88: the oldest header
    if (size < kMinHeader) RaiseInvalidMetafile();
    ENHMETAHEADER header{};
    std::memcpy(&header, data, kMinHeader);
    if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE || header.nBytes != size ||
        header.nSize < kMinHeader || header.nSize % 4 != 0 || header.nSize > size || header.nHandles == 0)
        RaiseInvalidMetafile();
    if (header.nDescription && !Fits(header.offDescription, header.nDescription, 2, header.nSize))
        RaiseInvalidMetafile();
    if (header.nSize >= offsetof(ENHMETAHEADER, bOpenGL)) {
        const DWORD cb = Field<DWORD>(data, offsetof(ENHMETAHEADER, cbPixelFormat));
        const DWORD off = Field<DWORD>(data, offsetof(ENHMETAHEADER, offPixelFormat));
        if (cb && !Fits(off, cb, 1, header.nSize)) RaiseInvalidMetafile();
    }
    DWORD records = 0;
    size_t at = 0;
    bool ended = false;
    while (at < size) {
        if (ended || size - at < sizeof(EMR)) RaiseInvalidMetafile();
        const EMR record = Field<EMR>(data, at);
        if (record.nSize < sizeof(EMR) || record.nSize % 4 != 0 || record.nSize > size - at) RaiseInvalidMetafile();
        if ((record.iType == EMR_HEADER) != (at == 0)) RaiseInvalidMetafile();
        if (record.iType == EMR_EOF) {
            if (record.nSize < sizeof(EMREOF)) RaiseInvalidMetafile();
            const EMREOF eof = Field<EMREOF>(data, at);
            if (eof.nPalEntries && !Fits(eof.offPalEntries, eof.nPalEntries, 4, record.nSize)) RaiseInvalidMetafile();
            ended = true;
        } else if (!EnhancedRecordFits(data + at, record.iType, record.nSize) ||
                   !EnhancedObjectsFit(data + at, record.iType, record.nSize, header.nHandles)) {
            RaiseInvalidMetafile();
        }
        ++records;
        at += record.nSize;
    }
    if (!ended || records != header.nRecords) RaiseInvalidMetafile();
}

void CheckWindowsMetafile(const Byte* data, size_t size) {
    constexpr size_t kHeader = 18;  // METAHEADER, in 9 words
    if (size < kHeader) RaiseInvalidMetafile();
    const WORD type = Field<WORD>(data, 0), headerWords = Field<WORD>(data, 2), version = Field<WORD>(data, 4);
    const Int64 words = Field<DWORD>(data, 6);
    const WORD objects = Field<WORD>(data, 10);
    const Int64 maxRecord = Field<DWORD>(data, 12);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300) ||
        words * 2 != static_cast<Int64>(size))
        RaiseInvalidMetafile();
    Int64 largest = 0;
    size_t at = kHeader;
    bool ended = false;
    while (at < size) {
        if (ended || size - at < 6) RaiseInvalidMetafile();
        const Int64 recordWords = Field<DWORD>(data, at);
        const WORD function = Field<WORD>(data, at + 4);
        if (recordWords < 3 || recordWords > static_cast<Int64>(size - at) / 2) RaiseInvalidMetafile();
        if (function == kMetaEof) {
            ended = true;
        } else if (!WindowsRecordFits(data + at, function, recordWords) ||
                   !WindowsObjectsFit(data + at, function, recordWords, objects)) {
            RaiseInvalidMetafile();
        }
        largest = std::max(largest, recordWords);
        at += static_cast<size_t>(recordWords) * 2;
    }
    if (!ended || largest > maxRecord) RaiseInvalidMetafile();
}
