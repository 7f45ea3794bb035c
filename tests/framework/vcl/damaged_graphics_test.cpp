// Damaged bitmap and metafile files: refused on load with the invalid-graphic
// error, the graphic keeping what it had, before anything draws them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/metafile.h"
#include "tests/support/bitmap_fixture.h"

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

std::string Saved(TMetafile& metafile, bool enhanced) {
    metafile.SetEnhanced(enhanced);
    TMemoryStream stream;
    metafile.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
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
