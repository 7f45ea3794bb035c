// Metafile samples and aims made from the reader's own layout and range tables: a
// picture holding each record type the reader plays, with its fields in range, and
// aims at each range row's edges, at the rectangles blts read, and at record types.
#include "tests/fuzz/metafile_samples.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/metafile_records.h"
#include "tests/fuzz/readers.h"
#include "tests/support/placeable_metafile.h"

namespace fuzz {

namespace {

template <class T>
void Put(std::string& bytes, size_t at, T value) {
    if (at + sizeof value <= bytes.size()) std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// ---- bitmaps: every header and compression a record may carry ----

struct TBitmapKind {
    const char* name;
    bool core;  // the 12-byte header
    WORD bits;
    DWORD compression;
};

const TBitmapKind kBitmapKinds[] = {
    {"core 1 bit", true, 1, BI_RGB},
    {"core 4 bits", true, 4, BI_RGB},
    {"core 8 bits", true, 8, BI_RGB},
    {"core 24 bits", true, 24, BI_RGB},
    {"1 bit", false, 1, BI_RGB},
    {"4 bits", false, 4, BI_RGB},
    {"8 bits", false, 8, BI_RGB},
    {"24 bits", false, 24, BI_RGB},
    {"32 bits", false, 32, BI_RGB},
    {"RLE4", false, 4, BI_RLE4},
    {"RLE8", false, 8, BI_RLE8},
    {"16-bit fields", false, 16, BI_BITFIELDS},
    {"32-bit fields", false, 32, BI_BITFIELDS},
};

constexpr int kBitmapSidePixels = 8;   // the bitmaps' width and height
constexpr DWORD kMonochromeUsage = 2;  // a monochrome brush: no colour table

// A packed bitmap of kBitmapSidePixels x kBitmapSidePixels pixels: header, colours, bits. RLE data is padded to 4
// bytes.
std::string PackedBitmap(const TBitmapKind& kind) {
    std::string bits;
    if (kind.compression == BI_RLE8 || kind.compression == BI_RLE4) {
        for (int y = 0; y < kBitmapSidePixels; ++y) {
            bits += static_cast<char>(kBitmapSidePixels);
            bits += static_cast<char>(kind.compression == BI_RLE8 ? y * 3 + 1 : 0x12 + y);
            bits += std::string("\0\0", 2);  // end of line
        }
        bits[bits.size() - 1] = 1;  // end of bitmap
        bits.resize((bits.size() + 3) / 4 * 4, '\0');
    } else {
        const size_t stride = (kBitmapSidePixels * kind.bits + 31) / 32 * 4;
        for (int y = 0; y < kBitmapSidePixels; ++y) {
            for (size_t i = 0; i < stride; ++i) bits += static_cast<char>((y * 37 + i * 11) & 0xFF);
        }
    }
    const int colours = kind.bits <= 8 ? 1 << kind.bits : 0;
    std::string header(kind.core ? 12 : 40, '\0');
    if (kind.core) {
        Put<DWORD>(header, 0, 12);
        Put<WORD>(header, 4, kBitmapSidePixels);
        Put<WORD>(header, 6, kBitmapSidePixels);
        Put<WORD>(header, 8, 1);
        Put<WORD>(header, 10, kind.bits);
    } else {
        Put<DWORD>(header, 0, 40);
        Put<LONG>(header, 4, kBitmapSidePixels);
        Put<LONG>(header, 8, kBitmapSidePixels);
        Put<WORD>(header, 12, 1);
        Put<WORD>(header, 14, kind.bits);
        Put<DWORD>(header, 16, kind.compression);
        Put<DWORD>(header, 20, static_cast<DWORD>(bits.size()));
        Put<DWORD>(header, 32, static_cast<DWORD>(colours));
    }
    std::string table;
    for (int i = 0; i < colours; ++i) {
        const char c[4] = {static_cast<char>(i * 40), static_cast<char>(255 - i * 16), static_cast<char>(i * 90), 0};
        table.append(c, kind.core ? 3 : 4);
    }
    if (kind.compression == BI_BITFIELDS) {
        const DWORD masks[3] = {kind.bits == 16 ? 0xF800u : 0xFF0000u, kind.bits == 16 ? 0x07E0u : 0xFF00u,
                                kind.bits == 16 ? 0x001Fu : 0xFFu};
        table.append(reinterpret_cast<const char*>(masks), sizeof masks);
    }
    return header + table + bits;
}

// ---- enhanced metafiles ----

constexpr size_t kEmfHeader = 108;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr DWORD kHandles = 12;  // the object table: entry 0 is the metafile

std::string EmfRecord(DWORD type, size_t fixed) {
    std::string r((fixed + 3) / 4 * 4, '\0');
    Put<DWORD>(r, 0, type);
    return r;
}
void Seal(std::string& r) {
    r.resize((r.size() + 3) / 4 * 4, '\0');
    Put<DWORD>(r, 4, static_cast<DWORD>(r.size()));
}

// A frame of 40 x 40 pixels at 4 pixels a millimetre.
std::string EmfOf(const std::vector<std::string>& records) {
    std::string bytes(kEmfHeader, '\0');
    Put<DWORD>(bytes, 0, EMR_HEADER);
    Put<DWORD>(bytes, 4, kEmfHeader);
    Put<LONG>(bytes, 16, 40);
    Put<LONG>(bytes, 20, 40);
    Put<LONG>(bytes, 32, 1000);
    Put<LONG>(bytes, 36, 1000);
    Put<DWORD>(bytes, 40, ENHMETA_SIGNATURE);
    Put<DWORD>(bytes, 44, 0x10000);
    Put<WORD>(bytes, 56, static_cast<WORD>(kHandles));
    for (const size_t at : {72, 76}) Put<LONG>(bytes, at, 1000);
    for (const size_t at : {80, 84}) Put<LONG>(bytes, at, 250);
    for (const size_t at : {100, 104}) Put<LONG>(bytes, at, 250000);
    for (const std::string& record : records) bytes += record;
    std::string eof = EmfRecord(EMR_EOF, 20);
    Put<DWORD>(eof, 12, 16);
    Put<DWORD>(eof, 16, 20);
    Seal(eof);
    bytes += eof;
    Put<DWORD>(bytes, 48, static_cast<DWORD>(bytes.size()));
    Put<DWORD>(bytes, 52, static_cast<DWORD>(records.size() + 2));
    return bytes;
}

// The objects each record of a type names, as the records of the samples create them.
enum : DWORD { kPen = 1, kBrush, kFont, kPalette, kExtPen, kMonoBrush, kPatternBrush };

// A text item (the extended text records' and each poly text item) at `at` of `r`,
// its string and widths appended to the record; with `steps`, each glyph's width and height
// (ETO_PDY).
void TextItem(std::string& r, size_t at, bool wide, LONG x, LONG y, bool steps = false) {
    const std::wstring text = L"Fuzz 12";
    Put<LONG>(r, at, x);
    Put<LONG>(r, at + 4, y);
    Put<DWORD>(r, at + 8, static_cast<DWORD>(text.size()));
    Put<DWORD>(r, at + 12, static_cast<DWORD>(r.size()));
    for (const wchar_t c : text) {
        r += static_cast<char>(c);
        if (wide) r += '\0';
    }
    r.resize((r.size() + 3) / 4 * 4, '\0');
    Put<DWORD>(r, at + 16, steps ? ETO_PDY : 0);  // options
    Put<RECT>(r, at + 20, RECT{0, 0, 40, 40});
    Put<DWORD>(r, at + 36, static_cast<DWORD>(r.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        r.append(steps ? 8 : 4, '\0');
        Put<LONG>(r, r.size() - (steps ? 8 : 4), 5);
    }
}

// Region data of one rectangle appended; its size written at `sizeAt`.
void RegionData(std::string& r, size_t sizeAt) {
    std::string data(48, '\0');
    Put<DWORD>(data, 0, 32);
    Put<DWORD>(data, 4, RDH_RECTANGLES);
    Put<DWORD>(data, 8, 1);
    Put<DWORD>(data, 12, 16);
    Put<RECT>(data, 16, RECT{4, 4, 30, 30});
    Put<RECT>(data, 32, RECT{4, 4, 30, 30});
    Put<DWORD>(r, sizeAt, static_cast<DWORD>(data.size()));
    r += data;
}

// A record of the layout with every field in range: its runs hold a few items, its
// bitmaps are small, what it draws lies inside the frame.
std::string SoundEnhancedRecord(const TEnhancedRecordLayout& l, const TBitmapKind& bitmap, bool triangles,
                                bool glyphSteps = false) {
    std::string r = EmfRecord(l.Type, l.Fixed);
    if (l.Fixed > 24 && l.Drawing != TRecordDrawing::Nothing) Put<RECT>(r, 8, RECT{0, 0, 40, 40});  // bounds
    // Runs: a few items each, their counts given.
    for (size_t i = 0; i < std::size(l.Runs); ++i) {
        const TRecordRun& run = l.Runs[i];
        if (!run.CountBytes) continue;
        if (i == 1 && run.CountAt == l.Runs[0].CountAt) {
            // The point types of a poly draw: a move, then lines.
            for (int n = 0; n < 4; ++n) r += static_cast<char>(n == 0 ? PT_MOVETO : PT_LINETO);
            continue;
        }
        const bool counts = l.Rule == TRecordRule::PolyCounts && i == 0;
        DWORD count = counts ? 2 : 4;
        if (l.Rule == TRecordRule::Gradient) count = i == 0 ? 4 : (triangles ? 2 : 2);
        if (l.Rule == TRecordRule::PolyTexts || l.Type == EMR_GDICOMMENT || l.Rule == TRecordRule::Region) {
            continue;  // filled below
        }
        if (run.CountBytes == 2)
            Put<WORD>(r, run.CountAt, static_cast<WORD>(count));
        else
            Put<DWORD>(r, run.CountAt, count);
        if (counts && l.Runs[1].CountBytes) Put<DWORD>(r, l.Runs[1].CountAt, 4);
        for (DWORD n = 0; n < count; ++n) {
            std::string item(run.ItemBytes, '\0');
            if (counts) {
                Put<DWORD>(item, 0, 2);
            } else if (run.ItemBytes == 8) {
                Put<LONG>(item, 0, 5 + 7 * static_cast<LONG>(n));
                Put<LONG>(item, 4, n % 2 ? 30 : 6);
            } else if (run.ItemBytes == 4) {
                Put<SHORT>(item, 0, static_cast<SHORT>(5 + 7 * n));
                Put<SHORT>(item, 2, static_cast<SHORT>(n % 2 ? 30 : 6));
            } else if (run.ItemBytes == 16) {  // a gradient's vertex: x, y, colours
                Put<LONG>(item, 0, n % 2 ? 36 : 2);
                Put<LONG>(item, 4, n / 2 ? 36 : 2);
                Put<WORD>(item, 8, static_cast<WORD>(0x4000 * n));
                Put<WORD>(item, 12, 0xFF00);
            }
            r += item;
        }
    }
    if (l.Rule == TRecordRule::Gradient) {
        Put<DWORD>(r, 32, triangles ? GRADIENT_FILL_TRIANGLE : GRADIENT_FILL_RECT_H);
        r.resize(l.Fixed + 4 * 16);
        for (const DWORD index : triangles ? std::vector<DWORD>{0, 1, 2, 1, 2, 3} : std::vector<DWORD>{0, 3, 1, 2}) {
            r.append(4, '\0');
            Put<DWORD>(r, r.size() - 4, index);
        }
        Put<DWORD>(r, 28, 2);
    }
    if (l.Type == EMR_GDICOMMENT) {
        Put<DWORD>(r, 8, 8);
        r += std::string("fuzz\0\0\0\0", 8);
    }
    if (l.Rule == TRecordRule::Region) RegionData(r, l.Runs[0].CountAt);
    if (l.Rule == TRecordRule::Text) {
        Put<DWORD>(r, 24, GM_COMPATIBLE);
        Put<DWORD>(r, 28, Bits(1));
        Put<DWORD>(r, 32, Bits(1));
        TextItem(r, l.RuleAt, l.Type == EMR_EXTTEXTOUTW, 4, 20, glyphSteps);
    }
    if (l.Rule == TRecordRule::PolyTexts) {
        Put<DWORD>(r, 24, GM_COMPATIBLE);
        Put<DWORD>(r, 28, Bits(1));
        Put<DWORD>(r, 32, Bits(1));
        Put<DWORD>(r, 36, 2);
        r.resize(40 + 80);
        TextItem(r, 40, l.Type == EMR_POLYTEXTOUTW, 4, 10, glyphSteps);
        TextItem(r, 80, l.Type == EMR_POLYTEXTOUTW, 4, 26, glyphSteps);
    }
    // What it draws, inside the frame.
    switch (l.Drawing) {
    case TRecordDrawing::Point: Put<POINTL>(r, l.DrawAt, POINTL{12, 14}); break;
    case TRecordDrawing::Box:
        Put<RECT>(r, l.DrawAt, RECT{4, 6, 34, 30});
        if (l.Fixed >= 40) {  // arcs: their start and end points
            Put<POINTL>(r, 24, POINTL{34, 18});
            Put<POINTL>(r, 32, POINTL{4, 18});
        }
        if (l.SizeAt) Put<SIZEL>(r, l.SizeAt, SIZEL{6, 6});
        break;
    case TRecordDrawing::Circle:
        Put<POINTL>(r, l.DrawAt, POINTL{20, 20});
        Put<DWORD>(r, l.SizeAt, 10);
        break;
    case TRecordDrawing::Placed:
        Put<POINTL>(r, l.DrawAt, POINTL{3, 5});
        Put<SIZEL>(r, l.SizeAt, SIZEL{kBitmapSidePixels * 3, kBitmapSidePixels * 2});
        break;
    case TRecordDrawing::Parallelogram:
        Put<POINTL>(r, 24, POINTL{4, 4});
        Put<POINTL>(r, 32, POINTL{30, 8});
        Put<POINTL>(r, 40, POINTL{8, 30});
        break;
    default: break;
    }
    // Bitmaps: header and bits after the fixed part; a mask's (the second pair) is none,
    // its offsets at the record's end.
    for (size_t i = 0; i + 1 < std::size(l.Blocks) && l.Blocks[i].CountAt; i += 2) {
        if (l.Blocks[i].ItemBytes != 1) break;
        if (i == 0 && l.Type != EMR_EXTCREATEPEN) {
            // The platform's alpha blend takes no compressed bitmap: it faults on one.
            if (l.Type == EMR_ALPHABLEND && (bitmap.compression == BI_RLE4 || bitmap.compression == BI_RLE8)) {
                return {};
            }
            const std::string packed = PackedBitmap(l.Type == EMR_CREATEMONOBRUSH ? kBitmapKinds[4] : bitmap);
            const size_t header = bitmap.core && l.Type != EMR_CREATEMONOBRUSH ? 12 : 40;
            const size_t colours = packed.size() - header - [&] {
                const TBitmapKind& k = l.Type == EMR_CREATEMONOBRUSH ? kBitmapKinds[4] : bitmap;
                if (k.compression == BI_RLE4 || k.compression == BI_RLE8) return size_t{4 * kBitmapSidePixels};
                return size_t{(kBitmapSidePixels * k.bits + 31u) / 32u * 4u * kBitmapSidePixels};
            }();
            Put<DWORD>(r, l.Blocks[i].OffsetAt, static_cast<DWORD>(r.size()));
            Put<DWORD>(r, l.Blocks[i].CountAt, static_cast<DWORD>(header + colours));
            Put<DWORD>(r, l.Blocks[i + 1].OffsetAt, static_cast<DWORD>(r.size() + header + colours));
            Put<DWORD>(r, l.Blocks[i + 1].CountAt, static_cast<DWORD>(packed.size() - header - colours));
            r += packed;
        }
    }
    for (size_t i = 0; i < std::size(l.Blocks) && l.Blocks[i].CountAt; ++i) {
        // Blocks of none point at the end; those filled above are left.
        if (r.size() >= 8 && l.Blocks[i].ItemBytes == 1 && (i >= 2 || l.Type == EMR_EXTCREATEPEN)) {
            Put<DWORD>(r, l.Blocks[i].OffsetAt, static_cast<DWORD>(r.size()));
        }
    }
    // The rectangles blts read: the whole bitmap, through the identity.
    for (const TRecordSource& s : l.Sources) {
        if (!s.At) continue;
        if (s.Bitmap == 0) Put<SIZEL>(r, s.SizeAt, SIZEL{kBitmapSidePixels, kBitmapSidePixels});
        if (s.TransformAt) {
            Put<DWORD>(r, s.TransformAt, Bits(1));
            Put<DWORD>(r, s.TransformAt + 12, Bits(1));
        }
    }
    switch (l.Type) {
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_MASKBLT: Put<DWORD>(r, 40, SRCCOPY); break;
    case EMR_PLGBLT: Put<SIZEL>(r, 56, SIZEL{kBitmapSidePixels, kBitmapSidePixels}); break;
    case EMR_STRETCHDIBITS: Put<DWORD>(r, 68, SRCCOPY); break;
    case EMR_SETDIBITSTODEVICE: Put<DWORD>(r, 72, kBitmapSidePixels); break;
    case EMR_ALPHABLEND: Put<DWORD>(r, 40, 0x00FF0000); break;  // constant alpha 255
    default: break;
    }
    // Fields the platform computes with: inside their rows.
    for (const TRecordField& f : l.Fields) {
        if (!f.At) continue;
        if (f.Floating)
            Put<DWORD>(r, f.At, Bits(std::clamp(30.0f, float(f.Least), float(f.Most))));
        else
            Put<LONG>(r, f.At, std::clamp<LONG>(2, f.Least, f.Most));
    }
    // Objects: created, selected and deleted by their indexes.
    switch (l.Type) {
    case EMR_CREATEPEN:
        Put<DWORD>(r, 8, kPen);
        Put<DWORD>(r, 16, 2);
        Put<DWORD>(r, 24, 0x0000FF);
        break;
    case EMR_CREATEBRUSHINDIRECT:
        Put<DWORD>(r, 8, kBrush);
        Put<DWORD>(r, 16, 0x00FF00);
        break;
    case EMR_EXTCREATEFONTINDIRECTW:
        Put<DWORD>(r, 8, kFont);
        Put<LONG>(r, 12, -12);
        Put<LONG>(r, 28, 400);
        break;
    case EMR_CREATEPALETTE:
        Put<DWORD>(r, 8, kPalette);
        Put<WORD>(r, 12, 0x300);
        for (size_t at = 16; at + 4 <= r.size(); at += 4) Put<DWORD>(r, at, 0x102030u * static_cast<DWORD>(at));
        break;
    case EMR_SETPALETTEENTRIES:
    case EMR_RESIZEPALETTE:
    case EMR_SELECTPALETTE: Put<DWORD>(r, 8, kPalette); break;
    case EMR_EXTCREATEPEN:
        Put<DWORD>(r, 8, kExtPen);
        Put<DWORD>(r, 28, PS_GEOMETRIC | PS_SOLID);
        Put<DWORD>(r, 32, 3);
        Put<DWORD>(r, 40, 0xFF0000);
        Put<DWORD>(r, 48, 0);
        r.resize(52);
        Put<DWORD>(r, 12, 52);
        Put<DWORD>(r, 16, 0);
        Put<DWORD>(r, 20, 52);
        Put<DWORD>(r, 24, 0);
        break;
    case EMR_CREATEMONOBRUSH:
        Put<DWORD>(r, 8, kMonoBrush);
        Put<DWORD>(r, 12, kMonochromeUsage);
        break;
    case EMR_CREATEDIBPATTERNBRUSHPT: Put<DWORD>(r, 8, kPatternBrush); break;
    case EMR_SELECTOBJECT: Put<DWORD>(r, 8, kBrush); break;
    case EMR_DELETEOBJECT: Put<DWORD>(r, 8, kMonoBrush); break;
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
        Put<DWORD>(r, 28, kBrush);
        if (l.Type == EMR_FRAMERGN) Put<SIZEL>(r, 32, SIZEL{2, 2});
        break;
    case EMR_EXTSELECTCLIPRGN: Put<DWORD>(r, 12, RGN_AND); break;
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: Put<SIZEL>(r, 8, SIZEL{40, 40}); break;
    case EMR_SETMAPMODE: Put<DWORD>(r, 8, MM_TEXT); break;
    case EMR_SETBKMODE: Put<DWORD>(r, 8, TRANSPARENT); break;
    case EMR_SETPOLYFILLMODE: Put<DWORD>(r, 8, WINDING); break;
    case EMR_SETROP2: Put<DWORD>(r, 8, R2_COPYPEN); break;
    case EMR_SETSTRETCHBLTMODE: Put<DWORD>(r, 8, COLORONCOLOR); break;
    case EMR_SETTEXTALIGN: Put<DWORD>(r, 8, TA_BASELINE); break;
    case EMR_SETCOLORADJUSTMENT: Put<DWORD>(r, 8, 24); break;
    case EMR_SETTEXTCOLOR: Put<DWORD>(r, 8, 0x800000); break;
    case EMR_SETBKCOLOR: Put<DWORD>(r, 8, 0xE0E0E0); break;
    case EMR_RESTOREDC: Put<LONG>(r, 8, -1); break;
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT: Put<RECT>(r, 8, RECT{1, 1, 39, 39}); break;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
        for (const size_t at : {8, 12, 16, 20}) Put<LONG>(r, at, 1);
        break;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM:
        Put<DWORD>(r, 8, Bits(1));
        Put<DWORD>(r, 20, Bits(1));
        if (l.Type == EMR_MODIFYWORLDTRANSFORM) Put<DWORD>(r, 32, MWT_IDENTITY);
        break;
    case EMR_SETARCDIRECTION: Put<DWORD>(r, 8, AD_COUNTERCLOCKWISE); break;
    case EMR_SELECTCLIPPATH: Put<DWORD>(r, 8, RGN_AND); break;
    case EMR_SETICMMODE: Put<DWORD>(r, 8, ICM_OFF); break;
    case EMR_EXTFLOODFILL: Put<DWORD>(r, 16, 0xFFFFFF); break;
    default: break;
    }
    Seal(r);
    return r;
}

bool Creates(DWORD type) {
    switch (type) {
    case EMR_CREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEPALETTE:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: return true;
    default: return false;
    }
}

std::vector<std::string> leftOut;  // the refusals of records left out of the samples

// Loads without a refusal, else notes it.
bool Loads(const std::string& bytes) {
    TMetafile metafile;
    try {
        LoadBytes(metafile, bytes);
        return true;
    } catch (const Exception& e) {
        leftOut.push_back(ToUtf8(e.Message()));
        return false;
    }
}

// A picture of the records, each kept only where the picture with it loads: a record
// the samples cannot make sound is left out, not a reason for no sample.
std::string EmfKeeping(const std::vector<std::string>& records) {
    std::vector<std::string> kept;
    for (const std::string& record : records) {
        kept.push_back(record);
        if (!Loads(EmfOf(kept))) kept.pop_back();
    }
    return EmfOf(kept);
}

std::vector<std::string> RecordsOf(const std::function<bool(const TEnhancedRecordLayout&)>& which,
                                   const TBitmapKind& bitmap, bool triangles) {
    std::vector<std::string> records;
    // Objects first, then the state records, then what draws: each state has a drawing after it.
    const auto group = [](const TEnhancedRecordLayout& l) {
        return Creates(l.Type) ? 0 : l.Drawing == TRecordDrawing::Nothing ? 1 : 2;
    };
    for (const int pass : {0, 1, 2}) {
        for (const TEnhancedRecordLayout& l : EnhancedRecordLayouts()) {
            if (l.Type == EMR_EOF || group(l) != pass || !which(l)) continue;
            if (std::string record = SoundEnhancedRecord(l, bitmap, triangles); !record.empty())
                records.push_back(std::move(record));
        }
    }
    return records;
}

bool Draws(const TEnhancedRecordLayout& l) { return l.Drawing != TRecordDrawing::Nothing; }

// ---- Windows metafiles ----

constexpr WORD kWmfObjects = 8;

std::string WmfRecord(WORD function, size_t fixed) {
    std::string r(std::max<size_t>(fixed, 6), '\0');
    Put<WORD>(r, 4, function);
    return r;
}
void SealWmf(std::string& r) {
    if (r.size() % 2) r += '\0';
    Put<DWORD>(r, 0, static_cast<DWORD>(r.size() / 2));
}

std::string WmfOf(const std::vector<std::string>& records) {
    return qvtest::PlaceableMetafileOf(records, kWmfObjects, 1000, 1440);
}

// A device-dependent bitmap of kBitmapSidePixels x kBitmapSidePixels, 1 bit a pixel.
std::string DeviceBitmap() {
    std::string b(10, '\0');
    Put<WORD>(b, 2, kBitmapSidePixels);
    Put<WORD>(b, 4, kBitmapSidePixels);
    Put<WORD>(b, 6, 2);
    b[8] = 1;
    b[9] = 1;
    for (int y = 0; y < kBitmapSidePixels; ++y) b += std::string("\x5A\0", 2);
    return b;
}

std::string SoundWindowsRecord(const TWindowsRecordLayout& l, const TBitmapKind& bitmap) {
    std::string r = WmfRecord(l.Function, l.Fixed);
    // Parameters: small coordinates inside the frame (stored last first).
    for (size_t at = 6, n = 0; at + 2 <= l.Fixed; at += 2, ++n) Put<WORD>(r, at, static_cast<WORD>(30 - 3 * (n % 8)));
    if (l.Runs[0].CountBytes) {
        const TRecordRun& run = l.Runs[0];
        const bool counts = l.Rule == TRecordRule::PolyCounts;
        if (l.Rule == TRecordRule::Text) {
            Put<WORD>(r, 6, 6);
            r.resize(8);
            r += "Fuzz 1";
            r += std::string("\x14\0\x04\0", 4);  // y, x
        } else if (counts) {
            Put<WORD>(r, 6, 2);
            r.resize(8);
            r += std::string("\x03\0\x03\0", 4);
            for (const WORD v : {4, 4, 30, 6, 8, 30, 20, 4, 34, 30, 6, 24}) r += std::string{char(v), 0};
        } else if (run.ItemBytes == 1) {  // an escape's bytes
            Put<WORD>(r, 6, 0x000F);      // a comment
            Put<WORD>(r, 8, 4);
            r.resize(10);
            r += "fuzz";
        } else {
            const WORD count = 4;
            Put<WORD>(r, run.CountAt, count);
            if (l.Function == 0x00F7 || l.Function == 0x0037 || l.Function == 0x0436) {
                Put<WORD>(r, 6, l.Function == 0x00F7 ? 0x300 : 0);
            }
            r.resize(run.Start);
            for (WORD n = 0; n < count; ++n) {
                std::string item(4, '\0');
                Put<SHORT>(item, 0, static_cast<SHORT>(5 + 7 * n));
                Put<SHORT>(item, 2, static_cast<SHORT>(n % 2 ? 30 : 6));
                r += item;
            }
        }
    }
    switch (l.Function) {
    case 0x0A32:  // extended text: y, x, length, options, string, widths
        Put<SHORT>(r, 6, 20);
        Put<SHORT>(r, 8, 4);
        Put<WORD>(r, 10, 6);
        Put<WORD>(r, 12, 0);
        r.resize(14);
        r += "Fuzz 1";
        break;
    case 0x02FA:  // pen
        Put<WORD>(r, 6, PS_SOLID);
        Put<WORD>(r, 8, 2);
        Put<WORD>(r, 10, 0);
        Put<DWORD>(r, 12, 0x0000FF);
        break;
    case 0x02FB:  // font
        std::fill(r.begin() + 6, r.end(), '\0');
        Put<SHORT>(r, 6, -12);
        Put<SHORT>(r, 14, 400);
        std::memcpy(r.data() + 24, "Arial", 5);
        break;
    case 0x02FC:  // brush
        Put<WORD>(r, 6, BS_SOLID);
        Put<DWORD>(r, 8, 0x00FF00);
        Put<WORD>(r, 12, 0);
        break;
    case 0x06FF: {  // region: one scan of one span
        std::fill(r.begin() + 6, r.end(), '\0');
        Put<WORD>(r, 8, 6);
        Put<WORD>(r, 14, 22 + 12);
        Put<WORD>(r, 16, 1);
        Put<WORD>(r, 18, 4);
        for (const auto& [at, v] : {std::pair{20, 4}, {22, 4}, {24, 30}, {26, 30}})
            Put<SHORT>(r, at, static_cast<SHORT>(v));
        for (const WORD v : {2, 4, 30, 4, 30, 2}) r += std::string{char(v), 0};
        break;
    }
    case 0x012D: Put<WORD>(r, 6, 2); break;  // select object: the font
    case 0x012A:                             // the region
    case 0x012B:
    case 0x012C: Put<WORD>(r, 6, 5); break;
    case 0x01F0: Put<WORD>(r, 6, 4); break;  // delete the pattern brush
    case 0x0234:
    case 0x0139: Put<WORD>(r, 6, 3); break;  // the palette
    case 0x0228: Put<WORD>(r, 6, 5), Put<WORD>(r, 8, 1); break;
    case 0x0429: Put<WORD>(r, 6, 5), Put<WORD>(r, 8, 1); break;
    case 0x0103: Put<WORD>(r, 6, MM_ANISOTROPIC); break;
    case 0x0102: Put<WORD>(r, 6, TRANSPARENT); break;
    case 0x0104: Put<WORD>(r, 6, R2_COPYPEN); break;
    case 0x0106: Put<WORD>(r, 6, WINDING); break;
    case 0x0107: Put<WORD>(r, 6, COLORONCOLOR); break;
    case 0x012E: Put<WORD>(r, 6, TA_BASELINE); break;
    case 0x0127: Put<SHORT>(r, 6, -1); break;
    case 0x020B:
    case 0x020D: Put<DWORD>(r, 6, 0); break;
    case 0x020C:
    case 0x020E: Put<SHORT>(r, 6, 40), Put<SHORT>(r, 8, 40); break;
    case 0x0410:
    case 0x0412:
        for (const size_t at : {6, 8, 10, 12}) Put<SHORT>(r, at, 1);
        break;
    case 0x0149: Put<DWORD>(r, 6, 0); break;
    case 0x061D: Put<DWORD>(r, 6, PATCOPY); break;
    default: break;
    }
    if (l.Rule == TRecordRule::Bitmaps) {
        r.resize(l.RuleAt);
        if (l.Function != 0x0142) Put<DWORD>(r, 6, SRCCOPY);
        if (l.Function == 0x0142) {
            Put<WORD>(r, 6, BS_DIBPATTERNPT);
            Put<WORD>(r, 8, DIB_RGB_COLORS);
        }
        if (l.Function == 0x0F43) Put<WORD>(r, 10, DIB_RGB_COLORS);
        if (l.Function == 0x0D33) {
            Put<WORD>(r, 6, DIB_RGB_COLORS);
            Put<WORD>(r, 8, kBitmapSidePixels);  // scans
            Put<WORD>(r, 10, 0);
        }
        // Source sizes and positions: the whole bitmap.
        const auto source = [&](size_t yAt, size_t xAt, size_t hAt, size_t wAt) {
            Put<WORD>(r, yAt, 0);
            Put<WORD>(r, xAt, 0);
            if (hAt) Put<WORD>(r, hAt, kBitmapSidePixels);
            if (wAt) Put<WORD>(r, wAt, kBitmapSidePixels);
        };
        if (l.Function == 0x0940) source(10, 12, 14, 16);
        if (l.Function == 0x0B41) source(14, 16, 10, 12);
        if (l.Function == 0x0F43) source(16, 18, 12, 14);
        if (l.Function == 0x0D33) source(12, 14, 16, 18);
        r += PackedBitmap(bitmap);
    }
    if (l.Rule == TRecordRule::DeviceBitmap) {
        r.resize(l.RuleAt);
        Put<DWORD>(r, 6, SRCCOPY);
        if (l.Function == 0x0922) {
            Put<WORD>(r, 10, 0), Put<WORD>(r, 12, 0), Put<WORD>(r, 14, kBitmapSidePixels),
                Put<WORD>(r, 16, kBitmapSidePixels);
        } else {
            Put<WORD>(r, 10, kBitmapSidePixels), Put<WORD>(r, 12, kBitmapSidePixels), Put<WORD>(r, 14, 0),
                Put<WORD>(r, 16, 0);
        }
        r += DeviceBitmap();
    }
    SealWmf(r);
    return r;
}

bool WmfCreates(WORD function) {
    return function == 0x02FA || function == 0x02FC || function == 0x00F7 || function == 0x02FB || function == 0x0142 ||
           function == 0x06FF;
}

std::string WmfKeeping(const std::vector<std::string>& records) {
    std::vector<std::string> kept;
    for (const std::string& record : records) {
        kept.push_back(record);
        if (!Loads(WmfOf(kept))) kept.pop_back();
    }
    return WmfOf(kept);
}

// Windows objects take the lowest free index: pen 0, brush 1... as created below.
std::vector<std::string> WmfRecordsOf(const TBitmapKind& bitmap, bool bitmapsOnly) {
    std::vector<std::string> records;
    // Created in this order: pen 0, brush 1, font 2, palette 3, pattern brush 4, region 5.
    for (const WORD function : {0x02FA, 0x02FC, 0x02FB, 0x00F7, 0x0142, 0x06FF}) {
        for (const TWindowsRecordLayout& l : WindowsRecordLayouts())
            if (l.Function == function) records.push_back(SoundWindowsRecord(l, bitmap));
    }
    for (const TWindowsRecordLayout& l : WindowsRecordLayouts()) {
        if (l.Function == 0 || WmfCreates(l.Function)) continue;
        const bool carries = l.Rule == TRecordRule::Bitmaps || l.Rule == TRecordRule::DeviceBitmap;
        if (bitmapsOnly && !carries) continue;
        records.push_back(SoundWindowsRecord(l, bitmap));
    }
    return records;
}

}  // namespace

std::vector<std::string> EnhancedSamples() {
    std::vector<std::string> samples;
    const auto all = [](const TEnhancedRecordLayout&) { return true; };
    // Every record type, a gradient of triangles among them (the path sample's fills
    // rectangles); then the blts and brushes with bitmaps of each kind an enhanced record
    // carries (not the core header).
    samples.push_back(EmfKeeping(RecordsOf(all, kBitmapKinds[7], true)));
    for (const TBitmapKind& kind : kBitmapKinds) {
        if (kind.core || kind.bits == 24) continue;
        samples.push_back(EmfKeeping(RecordsOf(
            [](const TEnhancedRecordLayout& l) {
                return l.Sources[0].At || Creates(l.Type) || l.Rule == TRecordRule::Gradient;
            },
            kind, true)));
    }
    // Every drawing record inside a path, then the path filled, stroked and clipped to.
    {
        std::vector<std::string> records =
            RecordsOf([](const TEnhancedRecordLayout& l) { return Creates(l.Type); }, kBitmapKinds[7], false);
        const auto simple = [](DWORD type) {
            std::string r = EmfRecord(type, 8);
            Seal(r);
            return r;
        };
        const auto withMode = [](DWORD type, size_t fixed, DWORD mode) {
            std::string r = EmfRecord(type, fixed);
            Put<DWORD>(r, 8, mode);
            Seal(r);
            return r;
        };
        for (const TEnhancedRecordLayout& l : EnhancedRecordLayouts()) {
            if (!Draws(l)) continue;
            records.push_back(simple(EMR_BEGINPATH));
            records.push_back(SoundEnhancedRecord(l, kBitmapKinds[7], false));
            records.push_back(simple(EMR_ENDPATH));
            records.push_back(withMode(EMR_FILLPATH, 24, 0));
        }
        records.push_back(simple(EMR_BEGINPATH));
        for (const TEnhancedRecordLayout& l : EnhancedRecordLayouts())
            if (l.Drawing == TRecordDrawing::Texts) {
                records.push_back(SoundEnhancedRecord(l, kBitmapKinds[7], false));
                // Glyphs stepping across and down as the text gives them.
                records.push_back(SoundEnhancedRecord(l, kBitmapKinds[7], false, true));
            }
        records.push_back(simple(EMR_ENDPATH));
        records.push_back(withMode(EMR_SELECTCLIPPATH, 12, RGN_COPY));
        for (const TEnhancedRecordLayout& l : EnhancedRecordLayouts())
            if (l.Type == EMR_RECTANGLE) records.push_back(SoundEnhancedRecord(l, kBitmapKinds[7], false));
        samples.push_back(EmfKeeping(records));
    }
    return samples;
}

std::vector<std::string> WindowsSamples() {
    std::vector<std::string> samples;
    samples.push_back(WmfKeeping(WmfRecordsOf(kBitmapKinds[7], false)));
    for (const TBitmapKind& kind : kBitmapKinds) samples.push_back(WmfKeeping(WmfRecordsOf(kind, true)));
    return samples;
}

std::vector<std::string> MissingRecordTypes(const std::vector<std::string>& samples, bool enhanced) {
    std::vector<std::string> missing = leftOut;
    leftOut.clear();
    const auto holds = [&](std::uint32_t type) {
        for (const std::string& s : samples) {
            if (enhanced) {
                for (size_t at = 0; at + 8 <= s.size();) {
                    DWORD t, size;
                    std::memcpy(&t, s.data() + at, 4);
                    std::memcpy(&size, s.data() + at + 4, 4);
                    if (t == type) return true;
                    if (size < 8) break;
                    at += size;
                }
            } else {
                for (size_t at = 40; at + 6 <= s.size();) {
                    DWORD words;
                    WORD function;
                    std::memcpy(&words, s.data() + at, 4);
                    std::memcpy(&function, s.data() + at + 4, 2);
                    if (function == type) return true;
                    if (words < 3) break;
                    at += 2 * words;
                }
            }
        }
        return false;
    };
    if (enhanced) {
        for (const TEnhancedRecordLayout& l : EnhancedRecordLayouts())
            if (!holds(l.Type)) missing.push_back("no record of type " + std::to_string(l.Type));
    } else {
        for (const TWindowsRecordLayout& l : WindowsRecordLayouts())
            if (!holds(l.Function)) missing.push_back("no record of function " + std::to_string(l.Function));
    }
    return missing;
}

// ---- aims ----

namespace {

// Float edges: tiny scales that make huge sources small, huge ones, and no numbers.
const float kFloatEdges[] = {0.0f,   -0.0f, 1e-10f, 1e-21f,  1e-25f,  1e-30f, 1e-38f,
                             1e-45f, 1e10f, 1e30f,  3.4e38f, -1e-21f, -1e30f};

const TEnhancedRecordLayout* LayoutOf(std::uint32_t type) {
    for (const TEnhancedRecordLayout& l : EnhancedRecordLayouts())
        if (l.Type == type) return &l;
    return nullptr;
}

// The records of an enhanced metafile: offsets, in bounded walks.
std::vector<size_t> Records(const std::string& b) {
    std::vector<size_t> at;
    for (size_t r = 0; at.size() < 4000 && r + 8 <= b.size();) {
        at.push_back(r);
        const auto size = ReadAt<std::uint32_t>(b, r + 4);
        if (size < 8 || size > b.size() - r) break;
        r += size;
    }
    return at;
}

// A field of `width` bytes aimed at the values.
TField Aimed(size_t at, size_t width, std::initializer_list<std::int64_t> values) {
    TField field{at, width};
    for (const std::int64_t v : values) field.values.push_back(static_cast<std::uint64_t>(v));
    return field;
}

// Every field of the bitmap header at `header` of the data (ending at `end`): its size, width,
// height, planes, bits a pixel, compression, bytes and colours, the masks of bit fields; each
// at the values a platform takes and those beside them.
void BitmapHeaderFields(const std::string& b, size_t header, size_t end, std::vector<TField>& f) {
    if (header + 12 > end || end > b.size()) return;
    f.push_back(Aimed(header, 4, {0, 12, 16, 39, 40, 41, 52, 56, 64, 108, 124, 0xFFFFFFFF}));
    const std::initializer_list<std::int64_t> planes = {0, 1, 2, 3, 127, 32512, 0xFFFF};
    const std::initializer_list<std::int64_t> bits = {0, 1, 2, 3, 4, 5, 8, 15, 16, 24, 32, 48, 64, 0xFFFF};
    const std::initializer_list<std::int64_t> sides = {
        0,      1,      -1,     2,      kBitmapSidePixels, -kBitmapSidePixels, 0x7FFF,
        0x8000, 0xFFFF, 100000, 100001, INT32_MAX,         INT32_MIN};
    if (ReadAt<std::uint32_t>(b, header) == 12) {  // the core header: 2-byte fields
        f.push_back(Aimed(header + 4, 2, sides));
        f.push_back(Aimed(header + 6, 2, sides));
        f.push_back(Aimed(header + 8, 2, planes));
        f.push_back(Aimed(header + 10, 2, bits));
        return;
    }
    if (header + 40 > end) return;
    f.push_back(Aimed(header + 4, 4, sides));
    f.push_back(Aimed(header + 8, 4, sides));
    f.push_back(Aimed(header + 12, 2, planes));
    f.push_back(Aimed(header + 14, 2, bits));
    f.push_back(Aimed(header + 16, 4, {BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS, BI_JPEG, BI_PNG, 6, 0xFFFFFFFF}));
    for (const size_t count : {20, 32, 36})  // bytes, colours used, colours important
        f.push_back(Aimed(header + count, 4, {0, 1, 2, 15, 16, 17, 255, 256, 257, 0x10000, INT32_MAX, 0xFFFFFFFF}));
    // The masks, after a 40-byte header or inside a longer one.
    for (size_t mask = 40; mask < 52 && header + mask + 4 <= end; mask += 4)
        f.push_back(Aimed(header + mask, 4,
                          {0, 1, 0x1F, 0x3E0, 0x7C00, 0x7E0, 0xF800, 0x10000, 0xFF, 0xFF00, 0xFF0000, 0xFF000000,
                           0x80000000, 0xFFFFFFFF}));
}

// Colour usages a record's bitmaps may name: colours, palette indexes, a monochrome brush's
// none, and others.
const std::initializer_list<std::int64_t> kUsages = {DIB_RGB_COLORS, DIB_PAL_COLORS, 2,         3,
                                                     0x355,          0xFFFF0000,     0xFFFFFFFF};

// Each glyph's width and height (ETO_PDY) of the text item at `item` of the record at `at`,
// and its options: glyphs stepping as far as a number goes.
void GlyphStepFields(const std::string& b, size_t at, size_t size, size_t item, std::vector<TField>& f) {
    if (item + 40 > size) return;
    f.push_back(Aimed(at + item + 16, 4, {0, ETO_PDY, ETO_PDY | ETO_GLYPH_INDEX, ETO_PDY | ETO_CLIPPED | ETO_OPAQUE}));
    const size_t chars = std::min<size_t>(ReadAt<std::uint32_t>(b, at + item + 8), 64);
    const size_t widths = ReadAt<std::uint32_t>(b, at + item + 36);
    const size_t step = ReadAt<std::uint32_t>(b, at + item + 16) & ETO_PDY ? 8 : 4;
    for (size_t i = 0; widths && i < chars && widths + (i + 1) * step <= size; ++i)
        for (size_t way = 0; way < step; way += 4)
            f.push_back(Aimed(at + widths + i * step + way, 4,
                              {1 << 30, -(1 << 30), INT32_MAX, INT32_MIN, 100000, -100000, 1000000, 40, 0}));
}

// A whole row's edges: low and high, one inside each, one past each; and its type's.
std::vector<std::int64_t> WholeEdges(const TRecordField& row) {
    const std::int64_t least = row.Least, most = row.Most;
    return {least, most, least + 1, most - 1, least - 1, most + 1, INT32_MIN, INT32_MAX, -1, 0};
}

}  // namespace

std::vector<TField> EnhancedRangeFields(const std::string& b) {
    std::vector<TField> f;
    // The header's sizes the player scales by: bounds, frame, the reference device's
    // pixels and millimetres, at their edges, an empty or inverted side among them.
    if (b.size() >= kEmfHeader && ReadAt<std::uint32_t>(b, 0) == EMR_HEADER) {
        for (const size_t at : {8, 12, 16, 20, 24, 28, 32, 36, 72, 76, 80, 84, 100, 104}) {
            const auto now = static_cast<std::int64_t>(ReadAt<std::int32_t>(b, at));
            TField field{at, 4};
            for (const std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1}, now - 1, now + 1,
                                         std::int64_t{kLargestFrameUnits}, std::int64_t{kLargestFrameUnits} + 1,
                                         std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}})
                field.values.push_back(static_cast<std::uint32_t>(v));
            // The far side at the near one's edge: 0 and -1 high or wide.
            if (at == 16 || at == 20 || at == 32 || at == 36) {
                const auto nearSide = static_cast<std::int64_t>(ReadAt<std::int32_t>(b, at - 8));
                for (const std::int64_t d : {-1, 0, 1})
                    field.values.push_back(static_cast<std::uint32_t>(nearSide + d));
            }
            f.push_back(field);
        }
    }
    for (const size_t at : Records(b)) {
        const TEnhancedRecordLayout* l = LayoutOf(ReadAt<std::uint32_t>(b, at));
        if (!l) continue;
        const auto size = ReadAt<std::uint32_t>(b, at + 4);
        for (const TRecordField& row : l->Fields) {
            if (!row.At || row.At + 4u > size) continue;
            TField field{at + row.At, 4};
            if (row.Floating) {
                for (const float v : {float(row.Least), float(row.Most), std::nextafter(float(row.Least), -3e38f),
                                      std::nextafter(float(row.Most), 3e38f), 0.5f, 0.0f})
                    field.values.push_back(Bits(v));
                for (const float v : kFloatEdges) field.values.push_back(Bits(v));
                for (const std::uint32_t nan : {0x7FC00000u, 0x7F800000u, 0xFF800000u}) field.values.push_back(nan);
            } else {
                for (const std::int64_t v : WholeEdges(row)) field.values.push_back(static_cast<std::uint32_t>(v));
            }
            f.push_back(field);
        }
        // A pen's width and a font's height and width, held to a picture's size.
        if (l->Rule == TRecordRule::Pen || l->Rule == TRecordRule::Font) {
            const TRecordField row{0, false, -static_cast<int32_t>(kLargestPicturePixels),
                                   static_cast<int32_t>(kLargestPicturePixels)};
            for (const size_t field : {size_t{l->RuleAt} + 4u, l->Rule == TRecordRule::Font ? size_t{l->RuleAt} : 0u}) {
                if (!field || field + 4 > size) continue;
                TField aimed{at + field, 4};
                for (const std::int64_t v : WholeEdges(row)) aimed.values.push_back(static_cast<std::uint32_t>(v));
                for (const std::int64_t v : {-5000, 5000, -1000, 1000})
                    aimed.values.push_back(static_cast<std::uint32_t>(v));
                f.push_back(aimed);
            }
        }
        // Every bitmap the record carries: its header's fields, its colours' usage.
        for (size_t i = 0; i + 1 < std::size(l->Blocks) && l->Blocks[i].CountAt; i += 2) {
            if (l->Blocks[i].ItemBytes != 1 || l->Blocks[i].CountAt + 4u > size) continue;
            const size_t header = ReadAt<std::uint32_t>(b, at + l->Blocks[i].OffsetAt);
            const size_t bytes = ReadAt<std::uint32_t>(b, at + l->Blocks[i].CountAt);
            if (bytes && header < size && bytes <= size - header)
                BitmapHeaderFields(b, at + header, at + header + bytes, f);
        }
        if (l->UsageAt && l->UsageAt + 4u <= size) f.push_back(Aimed(at + l->UsageAt, 4, kUsages));
        // Text items: their glyphs' steps.
        if (l->Rule == TRecordRule::Text) GlyphStepFields(b, at, size, l->RuleAt, f);
        if (l->Rule == TRecordRule::PolyTexts && size >= 40)
            for (size_t i = 0, items = std::min<size_t>(ReadAt<std::uint32_t>(b, at + 36), 16); i < items; ++i)
                GlyphStepFields(b, at, size, 40 + 40 * i, f);
        // A source transform's scales: tiny and huge floats.
        for (const TRecordSource& s : l->Sources) {
            if (!s.TransformAt || s.TransformAt + 24u > size) continue;
            for (const size_t m : {0u, 4u, 8u, 12u}) {
                TField field{at + s.TransformAt + m, 4};
                for (const float v : kFloatEdges) field.values.push_back(Bits(v));
                f.push_back(field);
            }
        }
    }
    return f;
}

std::vector<TField> WindowsRangeFields(const std::string& b) {
    std::vector<TField> f;
    const size_t header = b.size() >= 22 && ReadAt<std::uint32_t>(b, 0) == kPlaceableKey ? 22 : 0;
    if (header) {
        // The frame far under a pixel and beside it, at every count of units an inch.
        for (const size_t side : {6, 8, 10, 12}) f.push_back(Aimed(side, 2, {0, 1, 2, 3, -1, 1000, 0x7FFF, -0x8000}));
        f.push_back(Aimed(14, 2, {1, 2, 96, 1440, 2540, 32768, 65534, 65535}));
    }
    for (size_t at = header + 18, n = 0; n < 4000 && at + 6 <= b.size(); ++n) {
        const size_t bytes = 2 * size_t{ReadAt<std::uint32_t>(b, at)};
        if (bytes < 6 || bytes > b.size() - at) break;
        const auto function = ReadAt<std::uint16_t>(b, at + 4);
        for (const TWindowsRecordLayout& l : WindowsRecordLayouts()) {
            if (l.Function != function || l.Rule != TRecordRule::Bitmaps || l.RuleAt >= bytes) continue;
            BitmapHeaderFields(b, at + l.RuleAt, at + bytes, f);
            // The colours' usage: a pattern brush's at 8, a stretch's at 10, to device's at 6.
            const size_t usage = function == 0x0142 ? 8 : function == 0x0F43 ? 10 : function == 0x0D33 ? 6 : 0;
            if (usage) f.push_back(Aimed(at + usage, 2, {DIB_RGB_COLORS, DIB_PAL_COLORS, 2, 3, 0x355, 0xFFFF}));
        }
        at += bytes;
    }
    return f;
}

namespace {

// A picture's frame 1,000 pixels square, played a pixel a unit.
void FrameOfAThousandPixels(std::string& b) {
    WriteAt(b, 8, 4, 0), WriteAt(b, 12, 4, 0), WriteAt(b, 16, 4, 999), WriteAt(b, 20, 4, 999);
    WriteAt(b, 24, 4, 0), WriteAt(b, 28, 4, 0), WriteAt(b, 32, 4, 25000), WriteAt(b, 36, 4, 25000);
    for (const size_t at : {72, 76}) WriteAt(b, at, 4, 1000);
    for (const size_t at : {80, 84}) WriteAt(b, at, 4, 250);
}

// The shape a drawing record draws made as thin as a pixel, or none, and as long as the
// frame; a gradient's made so, then repeated up to some hundred thousand times, its colours
// running along the shape or across it.
void ThinAndLong(TRandom& r, std::string& b, const std::vector<size_t>& records) {
    std::vector<size_t> shapes;
    for (size_t i = 1; i + 1 < records.size(); ++i) {
        const TEnhancedRecordLayout* l = LayoutOf(ReadAt<std::uint32_t>(b, records[i]));
        if (l && (l->Drawing == TRecordDrawing::Box || l->Drawing == TRecordDrawing::Placed ||
                  l->Rule == TRecordRule::Gradient))
            shapes.push_back(records[i]);
    }
    if (shapes.empty() || b.size() < kEmfHeader) return;
    const size_t at = shapes[r.Below(shapes.size())];
    const TEnhancedRecordLayout& l = *LayoutOf(ReadAt<std::uint32_t>(b, at));
    const auto size = ReadAt<std::uint32_t>(b, at + 4);
    FrameOfAThousandPixels(b);
    const std::int64_t thin = static_cast<std::int64_t>(r.Below(3)), wide = r.OneIn(2);
    const std::int64_t cx = wide ? 1000 : thin, cy = wide ? thin : 1000;
    if (l.Rule != TRecordRule::Gradient) {
        WriteAt(b, at + l.DrawAt, 4, 0);
        WriteAt(b, at + l.DrawAt + 4, 4, 0);
        const size_t corner = l.Drawing == TRecordDrawing::Box ? l.DrawAt + 8u : l.SizeAt;
        if (corner + 8u <= size) {
            WriteAt(b, at + corner, 4, static_cast<std::uint64_t>(cx));
            WriteAt(b, at + corner + 4, 4, static_cast<std::uint64_t>(cy));
        }
        return;
    }
    // Two vertices, then `count` rectangles naming both, within the largest input.
    static const size_t kCounts[] = {1000, 10000, 100000, 300000};
    const size_t room = kLargestReshaped > b.size() + 200 ? (kLargestReshaped - b.size() - 200) / 8 : 0;
    const size_t count = std::min(kCounts[r.Below(std::size(kCounts))], room);
    std::string record = b.substr(at, 36);
    WriteAt(record, 24, 4, 2);
    WriteAt(record, 28, 4, count);
    WriteAt(record, 32, 4, r.OneIn(2) ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
    std::string vertices(32, '\0');
    WriteAt(vertices, 16, 4, static_cast<std::uint64_t>(cx));
    WriteAt(vertices, 20, 4, static_cast<std::uint64_t>(cy));
    WriteAt(vertices, 8, 2, 0xFF00), WriteAt(vertices, 28, 2, 0xFF00);
    record += vertices;
    for (size_t i = 0; i < count; ++i) record += std::string("\0\0\0\0\1\0\0\0", 8);
    WriteAt(record, 4, 4, record.size());
    b.replace(at, size, record);
    WriteAt(b, 48, 4, b.size());
}

}  // namespace

void ReshapeEnhanced(TRandom& r, std::string& b) {
    const std::vector<size_t> records = Records(b);
    if (records.size() < 3) return;
    if (r.OneIn(5)) {
        ThinAndLong(r, b, records);
        return;
    }
    if (r.OneIn(4)) {
        // The range rows of one record set together to edges: a divisor of -1 under the
        // lowest dividend faults where either alone does not.
        std::vector<size_t> ranged;
        for (size_t i = 1; i + 1 < records.size(); ++i) {
            const TEnhancedRecordLayout* l = LayoutOf(ReadAt<std::uint32_t>(b, records[i]));
            if (l && l->Fields[0].At && !l->Fields[0].Floating) ranged.push_back(records[i]);
        }
        if (ranged.empty()) return;
        const size_t at = ranged[r.Below(ranged.size())];
        const auto size = ReadAt<std::uint32_t>(b, at + 4);
        for (const TRecordField& row : LayoutOf(ReadAt<std::uint32_t>(b, at))->Fields) {
            if (!row.At || row.Floating || row.At + 4u > size) continue;
            const std::vector<std::int64_t> edges = WholeEdges(row);
            WriteAt(b, at + row.At, 4, static_cast<std::uint64_t>(edges[r.Below(edges.size())]));
        }
        return;
    }
    const size_t way = r.Below(3);
    // The record changed: any for a new type; one with a run, or with a source, for the others.
    std::vector<size_t> candidates;
    for (size_t i = 1; i + 1 < records.size(); ++i) {
        const TEnhancedRecordLayout* l = LayoutOf(ReadAt<std::uint32_t>(b, records[i]));
        if (way == 0 || (l && way == 1 && l->Runs[0].CountBytes) || (l && way == 2 && l->Sources[0].TransformAt))
            candidates.push_back(records[i]);
    }
    if (candidates.empty()) return;
    const size_t at = candidates[r.Below(candidates.size())];
    const auto size = ReadAt<std::uint32_t>(b, at + 4);
    const TEnhancedRecordLayout* l = LayoutOf(ReadAt<std::uint32_t>(b, at));
    switch (way) {
    case 0: {
        // Turned into another type whose fixed part the record holds.
        std::vector<const TEnhancedRecordLayout*> fits;
        for (const TEnhancedRecordLayout& other : EnhancedRecordLayouts())
            if (other.Fixed <= size && other.Type != EMR_EOF) fits.push_back(&other);
        if (!fits.empty()) WriteAt(b, at, 4, fits[r.Below(fits.size())]->Type);
        break;
    }
    case 1: {
        // The run that ends the record grown by copies of its last item.
        if (!l) return;
        std::uint64_t end = l->Fixed;
        for (size_t i = 0; i < std::size(l->Runs); ++i) {
            const TRecordRun& run = l->Runs[i];
            if (!run.CountBytes) continue;
            const std::uint64_t count =
                ReadAt<std::uint32_t>(b, at + run.CountAt) & (run.CountBytes == 2 ? 0xFFFF : ~0u);
            std::uint64_t item = run.ItemBytes;
            if (l->Rule == TRecordRule::Gradient && i == 1)
                item = ReadAt<std::uint32_t>(b, at + 32) == GRADIENT_FILL_TRIANGLE ? 12 : 8;
            const std::uint64_t start = run.Start ? run.Start : end;
            end = start + count * item;
            if (count == 0 || count > 100000 || item < 2 || (end + 3) / 4 * 4 != size) continue;
            static const size_t kGrowth[] = {10, 100, 1000, 5000};
            const size_t more = kGrowth[r.Below(std::size(kGrowth))];
            const std::string last = b.substr(at + end - item, item);
            std::string copies;
            for (size_t n = 0; n < more; ++n) copies += last;
            copies.resize((copies.size() + 3) / 4 * 4, '\0');
            b.insert(at + end, copies);
            WriteAt(b, at + 4, 4, size + copies.size());
            WriteAt(b, at + run.CountAt, run.CountBytes, count + more);
            WriteAt(b, 48, 4, ReadAt<std::uint32_t>(b, 48) + copies.size());
            return;
        }
        break;
    }
    default: {
        // A blt's source scaled down and its rectangle grown to the row's edge.
        if (!l) return;
        for (const TRecordSource& s : l->Sources) {
            if (!s.At || !s.TransformAt || s.TransformAt + 24u > size || s.SizeAt + 8u > size) continue;
            const float scale = kFloatEdges[r.Below(std::size(kFloatEdges))];
            WriteAt(b, at + s.TransformAt, 4, Bits(scale));
            WriteAt(b, at + s.TransformAt + 12, 4, Bits(scale));
            const double reach =
                scale == 0 ? 2147483647.0 : (kLargestPicturePixels + kBitmapSidePixels) / std::fabs(double(scale));
            const std::int64_t side = static_cast<std::int64_t>(std::min(reach, 2147483647.0)) + r.Below(3) - 1;
            WriteAt(b, at + s.SizeAt + (r.OneIn(2) ? 0 : 4), 4, static_cast<std::uint64_t>(side));
            return;
        }
        break;
    }
    }
}

void ReshapeWindows(TRandom& r, std::string& b) {
    const size_t header = b.size() >= 22 && ReadAt<std::uint32_t>(b, 0) == 0x9AC6CDD7 ? 22 : 0;
    std::vector<size_t> records;
    for (size_t at = header + 18; records.size() < 4000 && at + 6 <= b.size();) {
        records.push_back(at);
        const size_t words = ReadAt<std::uint32_t>(b, at);
        if (words < 3 || words > (b.size() - at) / 2) break;
        at += 2 * words;
    }
    if (records.size() < 2) return;
    if (header && r.OneIn(4)) {
        // The placeable frame a few units across one way, at many units an inch.
        static const std::uint16_t kInches[] = {96, 1440, 2540, 32768, 65534, 65535};
        const bool wide = r.OneIn(2);
        WriteAt(b, 6, 4, 0);
        WriteAt(b, wide ? 10 : 12, 2, 1000);
        WriteAt(b, wide ? 12 : 10, 2, r.Below(4));
        WriteAt(b, 14, 2, kInches[r.Below(std::size(kInches))]);
        return;
    }
    if (r.OneIn(2)) {
        // A packed bitmap's bits a word or two shorter or longer, the record's, the header's
        // and the bitmap's sizes agreeing: compressed bits of any length.
        std::vector<size_t> carrying;
        for (const size_t at : records) {
            const auto function = ReadAt<std::uint16_t>(b, at + 4);
            for (const TWindowsRecordLayout& l : WindowsRecordLayouts())
                if (l.Function == function && l.Rule == TRecordRule::Bitmaps && at + l.RuleAt + 40 <= b.size() &&
                    ReadAt<std::uint32_t>(b, at + l.RuleAt) == 40)
                    carrying.push_back(at + l.RuleAt);
        }
        if (carrying.empty()) return;
        const size_t bitmap = carrying[r.Below(carrying.size())];
        size_t at = records[0];
        for (const size_t record : records)
            if (record < bitmap) at = record;
        const size_t words = ReadAt<std::uint32_t>(b, at);
        const size_t end = at + 2 * words;
        if (end > b.size() || end < bitmap + 42) return;
        const int change = static_cast<int>(r.Below(5)) - 2;  // words
        if (change == 0) return;
        if (change < 0)
            b.erase(end - 2 * size_t(-change), 2 * size_t(-change));
        else
            b.insert(end, std::string(2 * size_t(change), '\0'));
        WriteAt(b, at, 4, words + change);
        const auto image = ReadAt<std::uint32_t>(b, bitmap + 20);
        if (image) WriteAt(b, bitmap + 20, 4, image + 2 * change);
        WriteAt(b, header + 6, 4, ReadAt<std::uint32_t>(b, header + 6) + change);
        WriteAt(b, header + 12, 4, std::max<std::uint32_t>(ReadAt<std::uint32_t>(b, header + 12), words + change));
        return;
    }
    const size_t at = records[r.Below(records.size() - 1)];
    const size_t bytes = 2 * size_t{ReadAt<std::uint32_t>(b, at)};
    std::vector<WORD> fits;
    for (const TWindowsRecordLayout& other : WindowsRecordLayouts())
        if (other.Fixed <= bytes && other.Function != 0) fits.push_back(other.Function);
    if (!fits.empty()) WriteAt(b, at + 4, 2, fits[r.Below(fits.size())]);
}

}  // namespace fuzz
