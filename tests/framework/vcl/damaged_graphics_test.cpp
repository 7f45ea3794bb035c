// Damaged bitmap, icon and metafile files: refused on load with the invalid-graphic
// error, the graphic keeping what it had, before anything draws them; placeable
// metafiles saved with the frame they were read with, or refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/metafile.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

template <class T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}
template <class T>
T Get(const std::string& bytes, size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// A bitmap file header and info header declaring the given picture; `pixels` bytes follow.
std::string BitmapFile(LONG width, LONG height, WORD depth, DWORD compression, size_t pixels, DWORD sizeImage = 0,
                       DWORD colorsUsed = 0) {
    const DWORD colors = depth <= 8 ? (colorsUsed ? colorsUsed : 1u << depth) : 0;
    const DWORD offset = 14 + 40 + colors * 4;
    std::string bytes(offset + pixels, '\0');
    Put<WORD>(bytes, 0, 0x4D42);
    Put<DWORD>(bytes, 2, static_cast<DWORD>(bytes.size()));
    Put<DWORD>(bytes, 10, offset);
    Put<DWORD>(bytes, 14, 40);
    Put<LONG>(bytes, 18, width);
    Put<LONG>(bytes, 22, height);
    Put<WORD>(bytes, 26, 1);
    Put<WORD>(bytes, 28, depth);
    Put<DWORD>(bytes, 30, compression);
    Put<DWORD>(bytes, 34, sizeImage);
    Put<DWORD>(bytes, 46, colorsUsed);
    return bytes;
}

template <class Graphic>
void ExpectRefused(const std::string& bytes, const std::function<void(Graphic&)>& prepare,
                   const std::function<void(Graphic&)>& check, const char* what) {
    Graphic graphic;
    prepare(graphic);
    TStringStream stream(bytes);
    try {
        graphic.LoadFromStream(&stream);
        ADD_FAILURE() << "accepted: " << what;
    } catch (const EInvalidGraphic&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
    check(graphic);
}

// Offsets of the records of an enhanced metafile.
std::vector<size_t> RecordOffsets(const std::string& emf) {
    std::vector<size_t> offsets;
    for (size_t at = 0; at + 8 <= emf.size(); at += Get<DWORD>(emf, at + 4)) offsets.push_back(at);
    return offsets;
}

size_t FindRecord(const std::string& emf, DWORD type) {
    for (size_t at : RecordOffsets(emf))
        if (Get<DWORD>(emf, at) == type) return at;
    return std::string::npos;
}

// The first record of a type whose field at `offset` satisfies `test`.
size_t FindRecordWhere(const std::string& emf, DWORD type, size_t offset, const std::function<bool(DWORD)>& test) {
    for (size_t at : RecordOffsets(emf))
        if (Get<DWORD>(emf, at) == type && test(Get<DWORD>(emf, at + offset))) return at;
    return std::string::npos;
}

// A PNG file of opaque blue pixels whose header chunk gives the size `header`
// (the pixels' own size when 0), its data in stored deflate blocks.
std::string PngOf(int size, int header = 0) {
    const auto big = [](DWORD value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        DWORD crc = 0xFFFFFFFF;
        for (char byte : type + data) {
            crc ^= static_cast<Byte>(byte);
            for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
        }
        return big(static_cast<DWORD>(data.size())) + type + data + big(~crc);
    };
    std::string rows;
    for (int y = 0; y < size; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < size; ++x) rows += std::string("\0\0\xFF\xFF", 4);
    }
    std::string deflated = "\x78\x01";
    for (size_t at = 0; at < rows.size(); at += 0xFFFF) {
        const size_t length = std::min<size_t>(0xFFFF, rows.size() - at);
        deflated += static_cast<char>(at + length == rows.size());
        deflated += {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(~length),
                     static_cast<char>(~length >> 8)};
        deflated += rows.substr(at, length);
    }
    DWORD a = 1, b = 0;
    for (char byte : rows) {
        a = (a + static_cast<Byte>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    deflated += big(b << 16 | a);
    const DWORD shown = static_cast<DWORD>(header ? header : size);
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           chunk("IHDR", big(shown) + big(shown) + std::string("\x08\x06\0\0\0", 5)) + chunk("IDAT", deflated) +
           chunk("IEND", "");
}

// An icon file of one image per entry: blue colour rows (palette index 1 at 8 bits
// and less) under a clear mask, or a PNG file. Size 256 goes into the directory as 0.
struct IconImageSpec {
    int size;
    WORD depth;
    bool png = false;
    int pngHeader = 0;  // the size its PNG header gives, when not its own
};

// A bitmap image of an icon: header, colour table, colour rows, mask rows.
std::string IconBitmapOf(int size, int depth) {
    const auto rowBytes = [](int width, int bits) { return static_cast<size_t>((width * bits + 31) / 32 * 4); };
    std::string image(40, '\0');
    Put<DWORD>(image, 0, 40);
    Put<LONG>(image, 4, size);
    Put<LONG>(image, 8, 2 * size);  // colour rows, then as many mask rows
    Put<WORD>(image, 12, 1);
    Put<WORD>(image, 14, static_cast<WORD>(depth));
    if (depth <= 8) {
        std::string colors(4 << depth, '\0');
        colors[4] = '\xFF';  // entry 1: blue
        image += colors;
    }
    const std::string pixel = depth == 32   ? std::string("\xFF\0\0\xFF", 4)
                              : depth == 24 ? std::string("\xFF\0\0", 3)
                              : depth == 16 ? std::string("\x1F\0", 2)
                              : depth == 8  ? std::string("\x01")
                              : depth == 4  ? std::string("\x11")
                                            : std::string("\xFF");
    std::string row;
    while (row.size() < rowBytes(size, depth)) row += pixel;
    row.resize(rowBytes(size, depth));
    for (int y = 0; y < size; ++y) image += row;
    return image + std::string(rowBytes(size, 1) * size, '\0');
}

std::string IconFileOf(const std::vector<IconImageSpec>& images) {
    std::string bytes(6 + 16 * images.size(), '\0');
    Put<WORD>(bytes, 2, 1);
    Put<WORD>(bytes, 4, static_cast<WORD>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].size, depth = images[i].depth;
        const std::string image = images[i].png ? PngOf(size, images[i].pngHeader) : IconBitmapOf(size, depth);
        const size_t entry = 6 + 16 * i;
        bytes[entry] = bytes[entry + 1] = static_cast<char>(size >= 256 ? 0 : size);
        Put<WORD>(bytes, entry + 4, 1);
        Put<WORD>(bytes, entry + 6, static_cast<WORD>(depth));
        Put<DWORD>(bytes, entry + 8, static_cast<DWORD>(image.size()));
        Put<DWORD>(bytes, entry + 12, static_cast<DWORD>(bytes.size()));
        bytes += image;
    }
    return bytes;
}

// Draws the icon on red and gives the colour at its centre.
TColor IconCentre(TIcon& icon) {
    TBitmap target;
    qvtest::Fill(target, icon.Width(), icon.Height(), clRed);
    target.Canvas()->Draw(0, 0, &icon);
    return target.Canvas()->Pixels(icon.Width() / 2, icon.Height() / 2);
}

std::string Saved(TMetafile& metafile, bool enhanced) {
    metafile.SetEnhanced(enhanced);
    TMemoryStream stream;
    metafile.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Draws a red left half on a 40 x 40 metafile, then what `more` draws.
void DrawRedLeftHalf(TMetafile& source, const std::function<void(TMetafileCanvas&)>& more = {}) {
    source.SetWidth(40);
    source.SetHeight(40);
    TMetafileCanvas canvas(&source, nullptr);
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 20, 40));
    if (more) more(canvas);
}

// A placeable metafile of a red left half, its header giving the frame and units per inch.
std::string PlaceableWith(SHORT left, SHORT top, SHORT right, SHORT bottom, WORD inch = 1440) {
    TMetafile source;
    DrawRedLeftHalf(source);
    std::string bytes = Saved(source, false);
    const SHORT frame[] = {left, top, right, bottom};
    std::memcpy(bytes.data() + 6, frame, sizeof frame);
    Put<WORD>(bytes, 14, inch);
    WORD sum = 0;
    for (size_t at = 0; at < 20; at += 2) sum ^= Get<WORD>(bytes, at);
    Put<WORD>(bytes, 20, sum);
    return bytes;
}

}  // namespace

TEST(DamagedGraphics, BitmapsDeclaringMoreThanTheyHoldAreRefused) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"row size past 32 bits", BitmapFile(1 << 27, 1, 32, BI_RGB, 64)},
        {"2^28 pixels in 100 bytes", BitmapFile(1 << 16, 1 << 12, 24, BI_RGB, 46)},
        {"rows a byte short", BitmapFile(3, 3, 24, BI_RGB, 3 * 12 - 1)},
        {"the lowest height", BitmapFile(4, INT32_MIN, 24, BI_RGB, 64)},
        {"colour table past the end", BitmapFile(4, 4, 8, BI_RGB, 0, 0, 256).substr(0, 100)},
        {"colours beyond 256", BitmapFile(4, 4, 8, BI_RGB, 16, 0, 257)},
        {"run-length data past the end", BitmapFile(4, 4, 8, BI_RLE8, 4, 0x7FFFFFFF)},
        {"16384 x 16384 from four bytes of runs", BitmapFile(16384, 16384, 8, BI_RLE8, 4, 4)},
        {"run-length on 24 bits", BitmapFile(4, 4, 24, BI_RLE8, 64, 64)},
        {"bit fields on 8 bits", BitmapFile(4, 4, 8, BI_BITFIELDS, 64)},
    };
    std::vector<std::pair<const char*, std::string>> all;
    for (const auto& c : cases) all.emplace_back(c.what, c.bytes);
    std::string hugeHeader = BitmapFile(2, 2, 24, BI_RGB, 16);
    Put<DWORD>(hugeHeader, 14, 1000);
    all.emplace_back("header past the end", hugeHeader);
    std::string farPixels = BitmapFile(2, 2, 24, BI_RGB, 16);
    Put<DWORD>(farPixels, 10, 0xFFFFFFF0);
    all.emplace_back("pixel offset past the end", farPixels);
    for (const auto& [what, bytes] : all) {
        ExpectRefused<TBitmap>(
            bytes, [](TBitmap& b) { qvtest::Fill(b, 5, 7, clRed); },
            [&](TBitmap& b) {
                EXPECT_EQ(b.Width(), 5) << what;
                EXPECT_EQ(b.Canvas()->Pixels(2, 2), clRed) << what;
            },
            what);
    }
    // The same files, made whole, load.
    TBitmap good;
    TStringStream whole(BitmapFile(3, 3, 24, BI_RGB, 3 * 12));
    good.LoadFromStream(&whole);
    EXPECT_EQ(good.Width(), 3);
    TStringStream runs(BitmapFile(16, 16, 8, BI_RLE8, 4, 4));  // 256 pixels from 2 runs' room
    EXPECT_NO_THROW(good.LoadFromStream(&runs));
}

TEST(DamagedGraphics, MetafilesWithABrokenRecordChainAreRefusedOnLoad) {
    TMetafile source;
    source.SetWidth(40);
    source.SetHeight(40);
    {
        TMetafileCanvas canvas(&source, nullptr);
        canvas.Brush()->SetColor(clRed);
        canvas.FillRect(Rect(0, 0, 20, 40));
        const TPoint points[] = {{0, 0}, {30, 30}, {5, 30}};
        canvas.Polyline(points);
        canvas.TextOut(2, 2, L"QV");
    }
    const std::string emf = Saved(source, true);
    const std::string wmf = Saved(source, false);
    const std::vector<size_t> records = RecordOffsets(emf);
    ASSERT_GE(records.size(), 4u);
    const size_t eof = records.back(), second = records[1];

    std::vector<std::pair<const char*, std::string>> cases;
    const auto emfCase = [&](const char* what, const std::function<void(std::string&)>& damage) {
        std::string bytes = emf;
        damage(bytes);
        cases.emplace_back(what, bytes);
    };
    emfCase("record count one too many", [](std::string& b) { Put<DWORD>(b, 52, Get<DWORD>(b, 52) + 1); });
    emfCase("record of size 0", [&](std::string& b) { Put<DWORD>(b, second + 4, 0); });
    emfCase("record size not a multiple of 4",
            [&](std::string& b) { Put<DWORD>(b, second + 4, Get<DWORD>(b, second + 4) + 2); });
    emfCase("record past the end", [&](std::string& b) { Put<DWORD>(b, second + 4, 0x7FFFFFF0); });
    emfCase("end record not last", [&](std::string& b) { Put<DWORD>(b, second, EMR_EOF); });
    emfCase("no end record", [&](std::string& b) { Put<DWORD>(b, eof, EMR_SETPIXELV); });
    emfCase("second header", [&](std::string& b) { Put<DWORD>(b, second, EMR_HEADER); });
    emfCase("header size past the file", [&](std::string& b) { Put<DWORD>(b, 4, Get<DWORD>(b, 48) + 4); });
    emfCase("file size short of the records", [&](std::string& b) {
        Put<DWORD>(b, 48, static_cast<DWORD>(eof));
        b.resize(eof);
    });
    emfCase("no handles", [](std::string& b) { Put<WORD>(b, 56, 0); });
    emfCase("description past the header", [](std::string& b) {
        Put<DWORD>(b, 60, 200);
        Put<DWORD>(b, 64, 0x10000);
    });
    const size_t polyline = FindRecord(emf, EMR_POLYLINE16) != std::string::npos ? FindRecord(emf, EMR_POLYLINE16)
                                                                                 : FindRecord(emf, EMR_POLYLINE);
    if (polyline != std::string::npos)
        emfCase("more points than the record holds", [&](std::string& b) { Put<DWORD>(b, polyline + 24, 0x10000000); });
    const size_t text = FindRecord(emf, EMR_EXTTEXTOUTW);
    if (text != std::string::npos)
        emfCase("more characters than the record holds", [&](std::string& b) { Put<DWORD>(b, text + 44, 0x10000000); });

    // Placeable Windows metafiles: the metafile header follows 22 bytes of placement.
    const auto wmfCase = [&](const char* what, const std::function<void(std::string&)>& damage) {
        std::string bytes = wmf;
        damage(bytes);
        cases.emplace_back(what, bytes);
    };
    const size_t firstRecord = 22 + 18;
    wmfCase("placeable: size past the data",
            [](std::string& b) { Put<DWORD>(b, 22 + 6, Get<DWORD>(b, 22 + 6) + 100); });
    wmfCase("placeable: record of size 0", [&](std::string& b) { Put<DWORD>(b, firstRecord, 0); });
    wmfCase("placeable: record past the end", [&](std::string& b) { Put<DWORD>(b, firstRecord, 0x00FFFFFF); });
    wmfCase("placeable: no end record", [&](std::string& b) { Put<WORD>(b, b.size() - 2, 0x0201); });
    wmfCase("placeable: largest record over the header's", [](std::string& b) { Put<DWORD>(b, 22 + 12, 3); });
    wmfCase("placeable: header of the wrong size", [](std::string& b) { Put<WORD>(b, 22 + 2, 12); });

    for (const auto& [what, bytes] : cases) {
        ExpectRefused<TMetafile>(
            bytes, [&](TMetafile& m) { m.Assign(&source); },
            [&](TMetafile& m) {
                ASSERT_FALSE(m.Empty()) << what;
                TBitmap target;
                qvtest::Fill(target, 40, 40, clWhite);
                target.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &m);
                EXPECT_EQ(clRed, target.Canvas()->Pixels(5, 20)) << what;
            },
            what);
    }
    // Undamaged, both forms load.
    for (const std::string& bytes : {emf, wmf}) {
        TStringStream stream(bytes);
        TMetafile loaded;
        EXPECT_NO_THROW(loaded.LoadFromStream(&stream));
        EXPECT_FALSE(loaded.Empty());
    }
}

TEST(DamagedGraphics, MetafilesNamingObjectsOutsideTheirTableAreRefusedOnLoad) {
    // A pen and a brush are created, selected and deleted: records that name object-table entries.
    TMetafile source;
    source.SetWidth(40);
    source.SetHeight(40);
    {
        TMetafileCanvas canvas(&source, nullptr);
        canvas.Brush()->SetColor(clRed);
        canvas.Pen()->SetColor(clBlue);
        canvas.Rectangle(0, 0, 20, 40);
    }
    const std::string emf = Saved(source, true);
    const std::string wmf = Saved(source, false);
    const WORD handles = Get<WORD>(emf, 56);
    const auto inTable = [](DWORD index) { return (index & 0x80000000) == 0; };
    const size_t select = FindRecordWhere(emf, EMR_SELECTOBJECT, 8, inTable);
    const size_t create = FindRecordWhere(emf, EMR_CREATEBRUSHINDIRECT, 8, inTable);
    ASSERT_NE(select, std::string::npos);
    ASSERT_NE(create, std::string::npos);

    // A delete record has the select record's layout: the select becomes one.
    const struct {
        const char* what;
        size_t record;
        DWORD type;
        DWORD index;
    } indexes[] = {
        {"selects the entry just past the table", select, EMR_SELECTOBJECT, handles},
        {"selects entry 65535", select, EMR_SELECTOBJECT, 0xFFFF},
        {"selects entry 0, the metafile itself", select, EMR_SELECTOBJECT, 0},
        {"deletes the entry just past the table", select, EMR_DELETEOBJECT, handles},
        {"deletes a stock object", select, EMR_DELETEOBJECT, 0x80000000 | WHITE_BRUSH},
        {"creates a brush past the table", create, EMR_CREATEBRUSHINDIRECT, handles},
        {"creates a brush in entry 0", create, EMR_CREATEBRUSHINDIRECT, 0},
    };
    std::vector<std::pair<std::string, std::string>> cases;
    for (const auto& c : indexes) {
        std::string bytes = emf;
        Put<DWORD>(bytes, c.record, c.type);
        Put<DWORD>(bytes, c.record + 8, c.index);
        cases.emplace_back(c.what, bytes);
    }
    // A select record too short to hold its index.
    std::string shortSelect = emf;
    shortSelect.erase(select + 8, 4);
    Put<DWORD>(shortSelect, select + 4, 8);
    Put<DWORD>(shortSelect, 48, static_cast<DWORD>(shortSelect.size()));
    cases.emplace_back("select record without its index", shortSelect);
    // Placeable Windows metafile: the object count at offset 10 of the metafile header.
    std::string noObjects = wmf;
    Put<WORD>(noObjects, 22 + 10, 0);
    cases.emplace_back("placeable: selections with an empty object table", noObjects);
    // The entry just past the table: the header counts one object fewer than the
    // highest index a selection names.
    WORD highest = 0;
    for (size_t at = 22 + 18; at + 8 <= wmf.size() && Get<DWORD>(wmf, at) >= 3; at += Get<DWORD>(wmf, at) * 2)
        if (Get<WORD>(wmf, at + 4) == 0x012D) highest = std::max(highest, Get<WORD>(wmf, at + 6));
    ASSERT_GT(highest, 0);
    std::string pastTable = wmf;
    Put<WORD>(pastTable, 22 + 10, highest);
    cases.emplace_back("placeable: selects the entry just past the table", pastTable);

    for (const auto& [what, bytes] : cases) {
        ExpectRefused<TMetafile>(
            bytes, [&](TMetafile& m) { m.Assign(&source); },
            [&](TMetafile& m) {
                ASSERT_FALSE(m.Empty()) << what;
                TBitmap target;
                qvtest::Fill(target, 40, 40, clWhite);
                target.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &m);
                EXPECT_EQ(clRed, target.Canvas()->Pixels(5, 20)) << what;
            },
            what.c_str());
    }
    // The last entry of the table is sound, for a select and for a delete.
    std::string lastEntry = emf;
    Put<DWORD>(lastEntry, select + 8, handles - 1u);
    std::string deleteLast = lastEntry;
    Put<DWORD>(deleteLast, select, EMR_DELETEOBJECT);
    for (const std::string& bytes : {emf, wmf, lastEntry, deleteLast}) {
        TStringStream stream(bytes);
        TMetafile loaded;
        EXPECT_NO_THROW(loaded.LoadFromStream(&stream));
        EXPECT_FALSE(loaded.Empty());
    }
}

TEST(DamagedGraphics, SizesThePlatformWouldTrustAreCheckedAgainstTheDataFirst) {
    // A red left half, a line and a pen of width 7: the enhanced metafile and the
    // placeable one, whose first record is the comment carrying the enhanced metafile.
    TMetafile source;
    DrawRedLeftHalf(source, [](TMetafileCanvas& canvas) {
        canvas.Pen()->SetWidth(7);
        canvas.MoveTo(20, 0);
        canvas.LineTo(39, 39);
    });
    const std::string emf = Saved(source, true);
    const std::string wmf = Saved(source, false);
    // The comment: placeable header, metafile header, then escape function, byte count and
    // the comment's magic, type, version, checksum, flags, count, chunk size, bytes left,
    // total, chunk.
    constexpr size_t kComment = 22 + 18, kChunkSize = kComment + 32, kTotal = kComment + 40, kCarried = kComment + 44;
    ASSERT_EQ(Get<WORD>(wmf, kComment + 4), 0x0626);
    ASSERT_EQ(Get<DWORD>(wmf, kComment + 10), 0x43464D57u);           // "WMFC"
    ASSERT_EQ(Get<DWORD>(wmf, kChunkSize), Get<DWORD>(wmf, kTotal));  // one chunk
    const DWORD pen = static_cast<DWORD>(FindRecord(emf, EMR_CREATEPEN));
    ASSERT_NE(pen, std::string::npos);
    constexpr size_t kPenWidth = offsetof(EMRCREATEPEN, lopn.lopnWidth.x);
    constexpr size_t kPixels = offsetof(ENHMETAHEADER, szlDevice), kMm = offsetof(ENHMETAHEADER, szlMillimeters);
    constexpr size_t kMicrons = offsetof(ENHMETAHEADER, szlMicrometers), kFrame = offsetof(ENHMETAHEADER, rclFrame);
    constexpr size_t kBounds = offsetof(ENHMETAHEADER, rclBounds);

    const struct {
        const char* what;
        bool placeable;
        std::vector<std::pair<size_t, LONG>> fields;  // offset, value
        const wchar_t* part;                          // the refusal's words before "byte N"
        size_t at;                                    // N
    } cases[] = {
        // The comment's sizes, as found: past the 1,436 bytes its record holds.
        {"chunk and total of 65,536", true, {{kChunkSize, 65536}, {kTotal, 65536}}, L"", kChunkSize},
        {"chunk and total of 16,777,216", true, {{kChunkSize, 16777216}, {kTotal, 16777216}}, L"", kChunkSize},
        {"chunk and total one byte past the record", true, {{kChunkSize, 0}, {kTotal, 0}}, L"", kChunkSize},
        {"chunk and total of 4,096", true, {{kChunkSize, 4096}, {kTotal, 4096}}, L"", kChunkSize},
        {"chunk of 65,536 alone", true, {{kChunkSize, 65536}}, L"", kChunkSize},
        {"total of 65,536 alone", true, {{kTotal, 65536}}, L"", kTotal},
        {"total a byte short of the chunk", true, {{kTotal, -1}}, L"", kChunkSize},
        {"escape's byte count past its record", true, {{kComment + 8, 0xFFFF}}, L"", kComment},
        {"two chunks, one there", true, {{kComment + 28, 2}}, L"", 0},
        // The carried metafile is what the platform plays: its header is checked too.
        {"carried: millimetres of 2,000,000,000",
         true,
         {{kCarried + kMm, 2000000000}},
         L"the enhanced metafile its comments carry from byte 40, at its ",
         kMm},
        // The header's sizes the player scales by, and a pen's width.
        {"millimetres of 2,000,000,000", false, {{kMm, 2000000000}}, L"", kMm},
        {"millimetres of -2,000,000,000", false, {{kMm + 4, -2000000000}}, L"", kMm},
        {"millimetres of 0", false, {{kMm, 0}}, L"", kMm},
        {"fewer pixels than millimetres", false, {{kPixels, 100}, {kMm, 101}}, L"", kMm},
        {"pixels of 0", false, {{kPixels + 4, 0}}, L"", kPixels},
        {"pixels of 2,000,000,000", false, {{kPixels, 2000000000}, {kMm, 1000}}, L"", kPixels},
        {"micrometres of 2,000,000,000", false, {{kMicrons, 2000000000}}, L"", kMicrons},
        {"frame right at 2,000,000,000", false, {{kFrame + 8, 2000000000}}, L"", kFrame + 8},
        {"frame left at -2,000,000,000", false, {{kFrame, -2000000000}}, L"", kFrame},
        {"bounds bottom at 2,000,000,000", false, {{kBounds + 12, 2000000000}}, L"", kBounds + 12},
        {"pen width 2,000,000,000", false, {{pen + kPenWidth, 2000000000}}, L"", pen},
        {"pen width -2,000,000,000", false, {{pen + kPenWidth, -2000000000}}, L"", pen},
    };
    qvtest::TempFolder folder;
    for (const auto& c : cases) {
        std::string bytes = c.placeable ? wmf : emf;
        for (const auto& [at, value] : c.fields) {
            // 0 and -1 for the comment's sizes: one byte past the record, one short of the chunk.
            LONG put = value;
            if (c.placeable && at == kChunkSize && value == 0) put = Get<WORD>(wmf, kComment + 8) - 34 + 1;
            if (c.placeable && at == kTotal && value == 0) put = Get<WORD>(wmf, kComment + 8) - 34 + 1;
            if (c.placeable && at == kTotal && value == -1) put = static_cast<LONG>(Get<DWORD>(wmf, kTotal)) - 1;
            if (c.placeable && at == kComment + 8)
                Put<WORD>(bytes, at, static_cast<WORD>(put));
            else
                Put<LONG>(bytes, at, put);
        }
        folder.WriteBytes(L"damaged.wmf", bytes);
        const String file = folder.File(L"damaged.wmf");
        TMetafile metafile;
        metafile.Assign(&source);
        try {
            metafile.LoadFromFile(file);
            ADD_FAILURE() << "accepted: " << c.what;
            continue;  // not drawn: what it holds may never finish drawing
        } catch (const EInvalidGraphic& e) {
            const size_t at =
                c.at ? c.at : kComment + Get<DWORD>(wmf, kComment) * 2;  // 0: where the second comment should be
            const String where = file + L", " + c.part + L"byte " + std::to_wstring(at) + L": ";
            EXPECT_EQ(e.Message().find(L"Metafile is not valid: " + where), 0u) << c.what << ": " << e.what();
        }
        // Nothing changed.
        ASSERT_FALSE(metafile.Empty()) << c.what;
        TBitmap target;
        qvtest::Fill(target, 40, 40, clWhite);
        target.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &metafile);
        EXPECT_EQ(clRed, target.Canvas()->Pixels(5, 20)) << c.what;
    }

    // What a real device and picture can have loads and draws: the largest device at a
    // pixel per millimetre, the widest pen, Windows' micrometres.
    const std::vector<std::pair<size_t, LONG>> sound[] = {
        {},
        {{kPixels, 100000}, {kPixels + 4, 100000}, {kMm, 100000}, {kMm + 4, 100000}, {kMicrons, 0}, {kMicrons + 4, 0}},
        {{pen + kPenWidth, 100000}},
        {{kMicrons, Get<LONG>(emf, kMm) * 1000 + 999}},
        {{kFrame, -10000000}, {kFrame + 8, 10000000}},
    };
    for (const auto& fields : sound) {
        std::string bytes = emf;
        for (const auto& [at, value] : fields) Put<LONG>(bytes, at, value);
        TStringStream stream(bytes);
        TMetafile loaded;
        EXPECT_NO_THROW(loaded.LoadFromStream(&stream)) << fields.size();
        TBitmap target;
        qvtest::Fill(target, 40, 40, clWhite);
        target.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &loaded);
    }
    TStringStream placeable(wmf);
    TMetafile loaded;
    EXPECT_NO_THROW(loaded.LoadFromStream(&placeable));
}

TEST(DamagedGraphics, IconImagesDisagreeingWithTheirDirectoryAreRefused) {
    // The damage as found: one 16 x 16 image whose header gives 16,777,248 rows
    // (8,388,624 of colour) and bit count 0, two bytes changed; its directory entry
    // still says 16 x 16.
    std::vector<std::pair<std::string, std::string>> all;
    std::string lying = IconFileOf({{16, 32}});
    const size_t lyingImage = Get<DWORD>(lying, 6 + 12);
    lying[lyingImage + 8 + 3] = '\x01';
    lying[lyingImage + 14] = 0;
    all.emplace_back("height 16,777,248 and bit count 0", lying);

    // Every image is checked, shown or not: damage to the 8-bit one beside the shown one.
    const int shown = GetSystemMetrics(SM_CXICON), other = shown == 16 ? 32 : 16;
    const std::string good = IconFileOf({{shown, 32}, {other, 8}});
    const size_t entry = 6 + 16, image = Get<DWORD>(good, entry + 12);
    const struct {
        const char* what;
        size_t field;  // offset in the image's header
        DWORD value;
        int bytes;  // of the value
    } fields[] = {
        {"8,388,624 rows", 8, 16777248, 4},
        {"rows not counting the mask", 8, static_cast<DWORD>(other), 4},
        {"wider than its entry", 4, static_cast<DWORD>(other + 1), 4},
        {"header of a core bitmap", 0, 12, 4},
        {"header past the image", 0, 2000, 4},
        {"no planes", 12, 0, 2},
        {"bit count 0", 14, 0, 2},
        {"bit count 64", 14, 64, 2},
        {"run-length colour rows", 16, BI_RLE8, 4},
        {"PNG compression in a bitmap header", 16, BI_PNG, 4},
        {"257 colours in room for 256", 32, 257, 4},
    };
    for (const auto& f : fields) {
        std::string bytes = good;
        if (f.bytes == 2)
            Put<WORD>(bytes, image + f.field, static_cast<WORD>(f.value));
        else
            Put<DWORD>(bytes, image + f.field, f.value);
        all.emplace_back(f.what, bytes);
    }
    // Entries that give less than the header declares, or a size the header lacks.
    const DWORD maskBytes = static_cast<DWORD>(other * ((other + 31) / 32 * 4));
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } entries[] = {
        {"no mask rows", [&](std::string& b) { Put<DWORD>(b, entry + 8, Get<DWORD>(b, entry + 8) - maskBytes); }},
        {"the mask a byte short", [&](std::string& b) { Put<DWORD>(b, entry + 8, Get<DWORD>(b, entry + 8) - 1); }},
        {"colour rows a byte short", [&](std::string& b) { Put<DWORD>(b, entry + 8, 40 + 1024 + other * other - 1); }},
        {"colour table past the image", [&](std::string& b) { Put<DWORD>(b, entry + 8, 40 + 1000); }},
        {"directory height 8", [&](std::string& b) { b[entry + 1] = 8; }},
        {"directory 0, that is 256", [&](std::string& b) { b[entry] = b[entry + 1] = 0; }},
    };
    for (const auto& e : entries) {
        std::string bytes = good;
        e.damage(bytes);
        all.emplace_back(e.what, bytes);
    }
    all.emplace_back("PNG header of 30000 x 30000", IconFileOf({{shown, 32}, {other, 32, true, 30000}}));
    all.emplace_back("PNG header of 48 x 48", IconFileOf({{shown, 32}, {other, 32, true, 48}}));
    std::string noHeader = IconFileOf({{shown, 32}, {other, 32, true}});
    noHeader.replace(Get<DWORD>(noHeader, entry + 12) + 12, 4, "IDAT");
    all.emplace_back("PNG without its header chunk", noHeader);

    TIcon held;
    TStringStream heldFile(IconFileOf({{16, 24}}));
    held.LoadFromStream(&heldFile);
    for (const auto& [what, bytes] : all) {
        ExpectRefused<TIcon>(
            bytes, [&](TIcon& icon) { icon.Assign(&held); },
            [&](TIcon& icon) {
                // The height first: a 16 x 8,388,624 icon is not to be drawn.
                ASSERT_EQ(icon.Height(), 16) << what;
                EXPECT_EQ(icon.Width(), 16) << what;
                EXPECT_EQ(IconCentre(icon), clBlue) << what;
            },
            what.c_str());
    }

    // The error names the image and where it starts, and the file it came from.
    TStringStream stream(std::string(7, 'x') + lying);
    stream.SetPosition(7);
    try {
        TIcon().LoadFromStream(&stream);
        ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find(L"image 1 of 1 at byte " + std::to_wstring(7 + lyingImage)), String::npos)
            << e.what();
        EXPECT_NE(e.Message().find(L"16 x 16777248"), String::npos) << e.what();
    }
    qvtest::TempFolder folder;
    folder.WriteBytes(L"lying.ico", lying);
    try {
        TIcon().LoadFromFile(folder.File(L"lying.ico"));
        ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find(folder.File(L"lying.ico")), String::npos) << e.what();
    }
}

TEST(DamagedGraphics, IconsOfEveryDepthAndSizeTheDirectoryCanHoldLoad) {
    const struct {
        const char* what;
        std::vector<IconImageSpec> images;
        int shown;
    } cases[] = {
        {"1 bit", {{16, 1}}, 16},
        {"4 bits", {{16, 4}}, 16},
        {"8 bits", {{32, 8}}, 32},
        {"16 bits", {{16, 16}}, 16},
        {"24 bits", {{48, 24}}, 48},
        {"256 x 256 at 32 bits, 0 in the directory", {{256, 32}}, 256},
        {"PNG", {{16, 32, true}}, 16},
        {"PNG of 256 x 256, 0 in the directory", {{256, 32, true}}, 256},
        {"three sizes, one PNG", {{16, 4}, {32, 32}, {48, 8, true}}, GetSystemMetrics(SM_CXICON)},
    };
    for (const auto& c : cases) {
        TStringStream stream(IconFileOf(c.images));
        TIcon icon;
        EXPECT_NO_THROW(icon.LoadFromStream(&stream)) << c.what;
        EXPECT_EQ(icon.Width(), c.shown) << c.what;
        EXPECT_EQ(IconCentre(icon), clBlue) << c.what;
    }
    // The program's own icon.
    TResourceStream appIcon(GetModuleHandleW(nullptr), L"APP_ICON", RT_RCDATA);
    TIcon icon;
    EXPECT_NO_THROW(icon.LoadFromStream(&appIcon));
    EXPECT_FALSE(icon.Empty());

    // Icons made in the program save what they load back, or nothing.
    for (const int size : {256, 257}) {
        TBitmap color, mask;
        qvtest::Fill(color, size, size, clBlue);
        qvtest::Fill(mask, size, size, clBlack);
        mask.SetMonochrome(true);
        ICONINFO info{TRUE, 0, 0, mask.Handle(), color.Handle()};
        TIcon made;
        made.SetHandle(CreateIconIndirect(&info));
        TMemoryStream stream;
        if (size > 256) {
            EXPECT_THROW(made.SaveToStream(&stream), EInvalidGraphicOperation);
            EXPECT_EQ(stream.Size(), 0);
            continue;
        }
        made.SaveToStream(&stream);
        stream.SetPosition(0);
        TIcon loaded;
        EXPECT_NO_THROW(loaded.LoadFromStream(&stream));
        EXPECT_EQ(loaded.Width(), size);
    }
}

TEST(DamagedGraphics, PlaceableMetafilesSaveTheFrameTheyWereReadWith) {
    // Up to 65535 units each way: the header holds them with a negative left or top.
    // A frame that gives no size (a side of 0, or under a hundredth of a millimetre)
    // shows at the records' size and is saved as read all the same.
    const struct {
        const char* what;
        SHORT left, top, right, bottom;
        WORD inch;
        bool recordsSize;
    } frames[] = {
        {"33,618 units high", 0, -32768, 1140, 850, 1440, false},
        {"33,618 units wide", -32768, 0, 850, 1140, 1440, false},
        {"the largest frame", -32768, -32768, 32767, 32767, 1440, false},
        {"away from the origin", -100, 50, 1040, 1190, 1440, false},
        {"a frame of 0", 0, 0, 0, 0, 1440, true},
        {"a height of 0", 0, 0, 1100, 0, 1440, true},
        {"a width of 0", 0, 0, 0, 1100, 1440, true},
        {"one unit at 65,535 per inch", 0, 0, 1, 1, 65535, true},
        {"sides running backwards", 1100, 850, 0, 0, 1440, true},
    };
    for (const auto& f : frames) {
        TStringStream file(PlaceableWith(f.left, f.top, f.right, f.bottom, f.inch));
        TMetafile loaded;
        loaded.LoadFromStream(&file);
        const std::string saved = Saved(loaded, false);
        TStringStream copyFile(saved);
        TMetafile copy;
        copy.LoadFromStream(&copyFile);
        EXPECT_GT(loaded.Height(), 0) << f.what;
        EXPECT_GT(loaded.Width(), 0) << f.what;
        if (f.recordsSize) {
            // The records' size: the 40 x 40 pixels drawn, within a pixel.
            EXPECT_NEAR(loaded.Width(), 40, 1) << f.what;
            EXPECT_NEAR(loaded.Height(), 40, 1) << f.what;
        }
        EXPECT_EQ(copy.MMWidth(), loaded.MMWidth()) << f.what;
        EXPECT_EQ(copy.MMHeight(), loaded.MMHeight()) << f.what;
        EXPECT_EQ(copy.Height(), loaded.Height()) << f.what;
        // Frame and units per inch as read.
        EXPECT_EQ(saved.substr(6, 10), file.DataString().substr(6, 10)) << f.what;
    }
    // Setting the units per inch or a side gives a frame of them, not the one read.
    const struct {
        const char* what;
        std::function<void(TMetafile&)> set;
        SHORT right, bottom;
        WORD inch;
    } sets[] = {
        {"96 units per inch", [](TMetafile& m) { m.SetInch(96); }, 67, 67, 96},
        {"a width of 2540", [](TMetafile& m) { m.SetMMWidth(2540); }, 1440, 1000, 1440},
        {"a height of 2540", [](TMetafile& m) { m.SetMMHeight(2540); }, 1000, 1440, 1440},
    };
    for (const auto& c : sets) {
        TStringStream file(PlaceableWith(0, 0, 1000, 1000));
        TMetafile loaded;
        loaded.LoadFromStream(&file);
        c.set(loaded);
        const std::string saved = Saved(loaded, false);
        EXPECT_EQ(Get<SHORT>(saved, 10), c.right) << c.what;
        EXPECT_EQ(Get<SHORT>(saved, 12), c.bottom) << c.what;
        EXPECT_EQ(Get<WORD>(saved, 14), c.inch) << c.what;
    }
}

TEST(DamagedGraphics, PlaceableMetafilesTooLargeForTheirHeaderAreNotSaved) {
    const Integer tall = MulDiv(33618, 2540, 1440);  // hundredths of a millimetre
    const struct {
        const char* what;
        Integer mmWidth, mmHeight, inch;
        bool refused;
    } cases[] = {
        {"33,618 units high", 2000, tall, 1440, true},
        {"33,618 units wide", tall, 2000, 1440, true},
        {"70,000 units per inch", 2000, 2000, 70000, true},
        {"negative units per inch", 2000, 2000, -1, true},
        {"32,767 units high", 2000, MulDiv(32767, 2540, 1440), 1440, false},
        {"33,618 units at 1440 per inch, kept at 96", 2000, tall, 96, false},
    };
    for (const auto& c : cases) {
        TStringStream file(PlaceableWith(0, 0, 1000, 1000));
        TMetafile metafile;
        metafile.LoadFromStream(&file);
        metafile.SetMMWidth(c.mmWidth);
        metafile.SetMMHeight(c.mmHeight);
        metafile.SetInch(c.inch);
        TMemoryStream stream;
        if (c.refused) {
            // The refusal names the figures asked for.
            try {
                metafile.SaveToStream(&stream);
                ADD_FAILURE() << "saved: " << c.what;
            } catch (const EInvalidGraphicOperation& e) {
                EXPECT_NE(
                    e.Message().find(std::to_wstring(c.mmWidth) + L" x " + std::to_wstring(c.mmHeight) +
                                     L" hundredths of a millimetre at " + std::to_wstring(c.inch) + L" units per inch"),
                    String::npos)
                    << e.what();
            }
            EXPECT_EQ(stream.Size(), 0) << c.what;
            continue;
        }
        metafile.SaveToStream(&stream);
        stream.SetPosition(0);
        TMetafile copy;
        copy.LoadFromStream(&stream);
        // Within one unit of the header's.
        const Integer unit = 2540 / c.inch + 1;
        EXPECT_NEAR(copy.MMWidth(), c.mmWidth, unit) << c.what;
        EXPECT_NEAR(copy.MMHeight(), c.mmHeight, unit) << c.what;
    }
}
