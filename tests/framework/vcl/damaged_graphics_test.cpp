// Damaged bitmap, icon and metafile files: refused on load with the invalid-graphic
// error, the graphic keeping what it had, before anything draws them; placeable
// metafiles saved with the frame they were read with, or refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/dib_file.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/metafile_records.h"
#include "tests/framework/vcl/metafile_fixture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using qvtest::BitmapInfoHeader;
using qvtest::DrawRedLeftHalf;
using qvtest::EmfOf;
using qvtest::EmfRecord;
using qvtest::ExpectMetafileRefused;
using qvtest::ExtPen;
using qvtest::FindRecord;
using qvtest::FindRecordWhere;
using qvtest::FloatBits;
using qvtest::FontOf;
using qvtest::Get;
using qvtest::GradientOf;
using qvtest::kDrawingBound;
using qvtest::kFirstRecord;
using qvtest::LoadAndDraw;
using qvtest::Pen;
using qvtest::PlaceableWith;
using qvtest::PolyTextOf;
using qvtest::Put;
using qvtest::RecordOffsets;
using qvtest::RecordTypes;
using qvtest::Saved;
using qvtest::Select;
using qvtest::Shape;
using qvtest::TextAt;
using qvtest::WmfOf;
using qvtest::WmfRecord;
using qvtest::WorldTransform;

// A bitmap file header and info header declaring the given picture; `pixels` bytes follow.
std::string BitmapFile(LONG width, LONG height, WORD depth, DWORD compression, size_t pixels, DWORD sizeImage = 0,
                       DWORD colorsUsed = 0) {
    // A palette is written for depths of 8 bits and less, with 2^depth entries when the caller
    // gives no count. At 8 bits that is 256 entries, so the pixels start at 14 + 40 + 1,024 =
    // 1,078; at 24 bits there is no table and they start at 54.
    const DWORD colors = depth <= 8 ? (colorsUsed ? colorsUsed : 1u << depth) : 0;
    const DWORD offset = 14 + 40 + colors * 4;
    // The file's length follows from `pixels` alone, never from width and height, which is what
    // lets a caller declare more rows than the file holds. The rest stays zero, so the palette is
    // black and the pixel bytes are 0 unless a test writes over them.
    std::string bytes(offset + pixels, '\0');
    Put<WORD>(bytes, 0, 0x4D42);
    // The size field gives the real length, so a case built here disagrees with its data only in
    // the figures its caller chose.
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

// Takes one damaged file through the load: `prepare` gives the graphic something to hold, the load
// must throw EInvalidGraphic, and `check` then looks at what the graphic still holds. `check` also
// runs after a wrong outcome, since ADD_FAILURE records a failure without leaving the function, so
// it has to cope with a graphic that took in the damaged file.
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
        // Another exception type counts as a failure, with its text shown. The handler for
        // EInvalidGraphic stands first so that the expected refusal does not land here.
        ADD_FAILURE() << what << ": " << e.what();
    }
    check(graphic);
}

// A PNG file of opaque blue pixels whose header chunk gives the size `header` (the pixels'
// own size when 0), and the height `headerHeight` when not 0, its data in stored deflate blocks.
std::string PngOf(int size, int header = 0, int headerHeight = 0) {
    // PNG numbers are written with the high byte first, unlike the bitmap and icon fields that Put
    // writes elsewhere in these helpers.
    const auto big = [](DWORD value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    // Builds one chunk as length, type, data and checksum. The checksum covers the type and the
    // data but not the length, and is worked out from whatever data is passed, so a header chunk
    // that gives a wrong size still has a matching checksum and can be refused for its size alone.
    const auto chunk = [&](const std::string& type, const std::string& data) {
        DWORD crc = 0xFFFFFFFF;
        for (char byte : type + data) {
            // The cast to Byte matters where char is signed: 0xFF would otherwise widen to
            // 0xFFFFFFFF and disturb the upper 24 bits of the running checksum.
            crc ^= static_cast<Byte>(byte);
            for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
        }
        return big(static_cast<DWORD>(data.size())) + type + data + big(~crc);
    };
    // The uncompressed picture: one filter byte before the four bytes of each pixel in a row. A
    // picture of 16 x 16 takes 16 * (1 + 64) = 1,040 bytes. The pixel string is given its length
    // of 4 because it starts with zero bytes, which would end it at once if it were read as a C
    // string.
    std::string rows;
    for (int y = 0; y < size; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < size; ++x) rows += std::string("\0\0\xFF\xFF", 4);
    }
    std::string deflated = "\x78\x01";
    // A stored deflate block holds at most 65,535 bytes, so larger pictures are split. At 256 x
    // 256 the rows take 256 * 1,025 = 262,400 bytes: four full blocks of 65,535 and a last one of
    // 260.
    for (size_t at = 0; at < rows.size(); at += 0xFFFF) {
        const size_t length = std::min<size_t>(0xFFFF, rows.size() - at);
        // The comparison gives 1 for the block that reaches the end of the rows and 0 for those
        // before it; the decoder stops at the block marked 1.
        deflated += static_cast<char>(at + length == rows.size());
        // The block's length and its complement go in with the low byte first, the opposite order
        // to the chunk fields around them. A decoder compares the two, so they must change
        // together.
        deflated += {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(~length),
                     static_cast<char>(~length >> 8)};
        deflated += rows.substr(at, length);
    }
    // The Adler-32 sum that closes the zlib data. It runs over the uncompressed rows, not over the
    // deflated bytes, and is written with the high byte first.
    DWORD a = 1, b = 0;
    for (char byte : rows) {
        a = (a + static_cast<Byte>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    deflated += big(b << 16 | a);
    // These sizes go into the header chunk alone; the pixel data above keeps `size`. With a size
    // of 16 and a header of 30,000 the file claims 30,000 x 30,000 pixels over 1,040 bytes of
    // rows. A height given by itself leaves the width at `shown`.
    const DWORD shown = static_cast<DWORD>(header ? header : size);
    const DWORD high = headerHeight ? static_cast<DWORD>(headerHeight) : shown;
    // The signature and the end of the header data contain zero or high bytes, so their lengths
    // are spelled out: 8 and 5. The 5 bytes give 8 bits a channel and colour type 6, which matches
    // the four bytes a pixel written above.
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           chunk("IHDR", big(shown) + big(high) + std::string("\x08\x06\0\0\0", 5)) + chunk("IDAT", deflated) +
           chunk("IEND", "");
}

// An icon file of one image per entry: blue colour rows (palette index 1 at 8 bits
// and less) under a clear mask, or a PNG file. Size 256 goes into the directory as 0.
struct IconImageSpec {
    // The size sets both the directory entry and the pixels made for the image. The depth of a PNG
    // goes into the directory alone, since PngOf writes four bytes a pixel whatever is asked for.
    int size;
    WORD depth;
    bool png = false;
    int pngHeader = 0;  // the size its PNG header gives, when not its own
    int pngHeight = 0;  // the height its PNG header gives, when not that size
};

// A bitmap image of an icon: header, colour table, colour rows, mask rows.
std::string IconBitmapOf(int size, int depth) {
    // Rows are padded to whole groups of 4 bytes. 16 pixels at 1 bit are 16 bits, and (16 + 31) /
    // 32 * 4 gives 4 bytes; 5 pixels at 24 bits are 120 bits and take 16 bytes.
    const auto rowBytes = [](int width, int bits) { return static_cast<size_t>((width * bits + 31) / 32 * 4); };
    std::string image(40, '\0');
    Put<DWORD>(image, 0, 40);
    Put<LONG>(image, 4, size);
    Put<LONG>(image, 8, 2 * size);  // colour rows, then as many mask rows
    Put<WORD>(image, 12, 1);
    Put<WORD>(image, 14, static_cast<WORD>(depth));
    if (depth <= 8) {
        // Four bytes an entry for 2^depth entries: 8 bytes at 1 bit, 1,024 at 8 bits. Entries keep
        // blue in their first byte, so byte 4 is the blue of entry 1 and entry 0 stays black.
        std::string colors(4 << depth, '\0');
        colors[4] = '\xFF';  // entry 1: blue
        image += colors;
    }
    // The shortest run of whole bytes that repeats as blue pixels. At 4 bits 0x11 holds two pixels
    // of index 1, at 1 bit 0xFF holds eight of them, and at 16 bits 0x001F sets the five low bits,
    // which are blue.
    const std::string pixel = depth == 32   ? std::string("\xFF\0\0\xFF", 4)
                              : depth == 24 ? std::string("\xFF\0\0", 3)
                              : depth == 16 ? std::string("\x1F\0", 2)
                              : depth == 8  ? std::string("\x01")
                              : depth == 4  ? std::string("\x11")
                                            : std::string("\xFF");
    std::string row;
    while (row.size() < rowBytes(size, depth)) row += pixel;
    // The loop adds whole patterns and may run past the row's end, so the row is cut back. 5
    // pixels at 24 bits need 16 bytes: six patterns make 18, and 2 are dropped.
    row.resize(rowBytes(size, depth));
    for (int y = 0; y < size; ++y) image += row;
    // Zero mask bits mean that the colour rows show everywhere, so the icon covers what it is
    // drawn on. The mask is padded like the colour rows at 1 bit a pixel: 64 bytes for 16 x 16.
    return image + std::string(rowBytes(size, 1) * size, '\0');
}

// Lays out the 6-byte directory header and a 16-byte entry for each image first, then appends the
// images in order. With one image its data starts at byte 22, with two at byte 38; the tests rely
// on these places when they patch a file.
std::string IconFileOf(const std::vector<IconImageSpec>& images) {
    std::string bytes(6 + 16 * images.size(), '\0');
    Put<WORD>(bytes, 2, 1);
    Put<WORD>(bytes, 4, static_cast<WORD>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].size, depth = images[i].depth;
        const std::string image =
            images[i].png ? PngOf(size, images[i].pngHeader, images[i].pngHeight) : IconBitmapOf(size, depth);
        const size_t entry = 6 + 16 * i;
        bytes[entry] = bytes[entry + 1] = static_cast<char>(size >= 256 ? 0 : size);
        Put<WORD>(bytes, entry + 4, 1);
        Put<WORD>(bytes, entry + 6, static_cast<WORD>(depth));
        Put<DWORD>(bytes, entry + 8, static_cast<DWORD>(image.size()));
        // The offset is the file's length before the image is appended, so this line has to come
        // before `bytes += image`.
        Put<DWORD>(bytes, entry + 12, static_cast<DWORD>(bytes.size()));
        bytes += image;
    }
    return bytes;
}

// Draws the icon on red and gives the colour at its centre.
TColor IconCentre(TIcon& icon) {
    TBitmap target;
    // The red ground tells a drawn icon from one that drew nothing: the centre turns blue when the
    // colour rows show there, and stays red when the icon is empty or see-through.
    qvtest::Fill(target, icon.Width(), icon.Height(), clRed);
    target.Canvas()->Draw(0, 0, &icon);
    return target.Canvas()->Pixels(icon.Width() / 2, icon.Height() / 2);
}

}  // namespace

TEST(DamagedGraphics, BitmapsDeclaringMoreThanTheyHoldAreRefused) {
    // The figures sit where arithmetic goes wrong. A row of 2^27 pixels at 32 bits is 2^32 bits,
    // which is 0 in 32-bit arithmetic. Three pixels at 24 bits take 12 bytes with padding, so
    // three rows need 36 and the file has 35. INT32_MIN has no positive counterpart when a
    // top-down height is negated. The cut file ends at byte 100, inside a table that runs from
    // byte 54 to 1,078.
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
    // The table's cases are gathered here with two more that BitmapFile cannot express, since they
    // change a header field after the file is built.
    std::vector<std::pair<const char*, std::string>> all;
    for (const auto& c : cases) all.emplace_back(c.what, c.bytes);
    std::string hugeHeader = BitmapFile(2, 2, 24, BI_RGB, 16);
    // The info header now claims 1,000 bytes in a file of 14 + 40 + 16 = 70.
    Put<DWORD>(hugeHeader, 14, 1000);
    all.emplace_back("header past the end", hugeHeader);
    std::string farPixels = BitmapFile(2, 2, 24, BI_RGB, 16);
    // The offset is chosen so that a sum wraps: 0xFFFFFFF0 plus the 16 bytes of pixels is 2^32,
    // which is 0 in 32 bits and would look as if it lay inside the file.
    Put<DWORD>(farPixels, 10, 0xFFFFFFF0);
    all.emplace_back("pixel offset past the end", farPixels);
    for (const auto& [what, bytes] : all) {
        ExpectRefused<TBitmap>(
            bytes, [](TBitmap& b) { qvtest::Fill(b, 5, 7, clRed); },
            [&](TBitmap& b) {
                // The 5 x 7 red bitmap from before the load must still be there in size and in
                // colour; none of the cases declares 5 x 7.
                EXPECT_EQ(b.Width(), 5) << what;
                EXPECT_EQ(b.Canvas()->Pixels(2, 2), clRed) << what;
            },
            what);
    }
    // The same files, made whole, load.
    TBitmap good;
    // The counterpart of the case a byte short: the same 3 x 3 picture with its full 36 bytes. It
    // shows that the refusal hung on the missing byte and not on something else BitmapFile writes.
    TStringStream whole(BitmapFile(3, 3, 24, BI_RGB, 3 * 12));
    good.LoadFromStream(&whole);
    EXPECT_EQ(good.Width(), 3);
    // Each pair of run-length bytes can cover up to 255 pixels, so 4 bytes can cover 510. That is
    // enough for 16 x 16, while the refused picture of 16,384 x 16,384 asks for 268,435,456.
    TStringStream runs(BitmapFile(16, 16, 8, BI_RLE8, 4, 4));  // 256 pixels from 2 runs' room
    EXPECT_NO_THROW(good.LoadFromStream(&runs));
}

TEST(DamagedGraphics, BitmapsOfBitFieldsLoadAtTheirTwoDepthsOnly) {
    // 4 x 4 pixels, room for the masks and every row at 32 bits.
    const auto fields = [](WORD depth) {
        // 12 bytes for three masks and 64 for four rows of 16 bytes, the most any of the depths
        // tried here needs. Lack of room can therefore not be the cause of a refusal.
        std::string bytes = BitmapFile(4, 4, depth, BI_BITFIELDS, 12 + 64);
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        // The masks go straight after the info header and, at 8 bits and less, after the colour
        // table: byte 54 at 16 bits, byte 1,078 at 8 bits.
        std::memcpy(bytes.data() + 14 + 40 + (depth <= 8 ? 4 << depth : 0), masks, sizeof masks);
        // BitmapFile knows nothing of the masks, so the pixel offset is moved past their 12 bytes;
        // otherwise they would be counted as the first pixels.
        Put<DWORD>(bytes, 10, Get<DWORD>(bytes, 10) + 12);
        return bytes;
    };
    // The reader refuses them before the platform sees them (which refuses them too).
    for (const WORD depth : {1, 4, 8, 24}) {
        TStringStream stream(fields(depth));
        TDibFile dib;
        EXPECT_THROW(ReadDibFile(&stream, dib), EInvalidGraphic) << "bit fields on " << depth << " bits";
    }
    // The same builder with the two depths that bit fields belong to, so that the depth alone
    // separates these files from the refused ones.
    for (const WORD depth : {16, 32}) {
        TBitmap loaded;
        TStringStream stream(fields(depth));
        EXPECT_NO_THROW(loaded.LoadFromStream(&stream)) << depth;
        EXPECT_EQ(loaded.Width(), 4) << depth;
    }
}

TEST(DamagedGraphics, MetafilesWithABrokenRecordChainAreRefusedOnLoad) {
    TMetafile source;
    source.SetWidth(40);
    source.SetHeight(40);
    {
        // The canvas lives in a block of its own so that it is gone before the metafile is saved.
        // As in the VCL, the recording reaches the metafile when its canvas is destroyed, so
        // saving inside the block would not see these drawings.
        TMetafileCanvas canvas(&source, nullptr);
        canvas.Brush()->SetColor(clRed);
        canvas.FillRect(Rect(0, 0, 20, 40));
        const TPoint points[] = {{0, 0}, {30, 30}, {5, 30}};
        // Gives the file a record with a point count to damage. Its lines run through (5, 5) and
        // then along y = 30, so they miss the pixel (5, 20) that the test later expects to be red.
        canvas.Polyline(points);
        canvas.TextOut(2, 2, L"QV");
    }
    const std::string emf = Saved(source, true);
    const std::string wmf = Saved(source, false);
    const std::vector<size_t> records = RecordOffsets(emf);
    // The cases below patch the record after the header and the last one, so the file must hold
    // more than a header and an end record.
    ASSERT_GE(records.size(), 4u);
    const size_t eof = records.back(), second = records[1];

    std::vector<std::pair<const char*, std::string>> cases;
    // Damages a fresh copy of the enhanced metafile for each case, so a case carries its own
    // defect and none from the case before.
    const auto emfCase = [&](const char* what, const std::function<void(std::string&)>& damage) {
        std::string bytes = emf;
        damage(bytes);
        cases.emplace_back(what, bytes);
    };
    // The header fields patched in these cases lie at fixed bytes: the file's size at 48, the
    // record count at 52, the handle count at 56, and the description's length and offset at 60
    // and 64. A record has its type at byte 0 and its size at byte 4.
    emfCase("record count one too many", [](std::string& b) { Put<DWORD>(b, 52, Get<DWORD>(b, 52) + 1); });
    // A walk that steps by the record's size would stay on this record for ever if it accepted 0.
    emfCase("record of size 0", [&](std::string& b) { Put<DWORD>(b, second + 4, 0); });
    emfCase("record size not a multiple of 4",
            [&](std::string& b) { Put<DWORD>(b, second + 4, Get<DWORD>(b, second + 4) + 2); });
    // The size is a multiple of 4, so the alignment rule tested just above does not catch it; what
    // refuses it has to be the comparison with the file's end.
    emfCase("record past the end", [&](std::string& b) { Put<DWORD>(b, second + 4, 0x7FFFFFF0); });
    emfCase("end record not last", [&](std::string& b) { Put<DWORD>(b, second, EMR_EOF); });
    // An end record and a pixel record are both 20 bytes long, so changing the type leaves a chain
    // of well-formed records that simply never ends with an end record.
    emfCase("no end record", [&](std::string& b) { Put<DWORD>(b, eof, EMR_SETPIXELV); });
    emfCase("second header", [&](std::string& b) { Put<DWORD>(b, second, EMR_HEADER); });
    emfCase("header size past the file", [&](std::string& b) { Put<DWORD>(b, 4, Get<DWORD>(b, 48) + 4); });
    // The file is cut before its end record and the size field lowered to match. Size and data
    // agree; the record count and the absent end record are what give it away.
    emfCase("file size short of the records", [&](std::string& b) {
        Put<DWORD>(b, 48, static_cast<DWORD>(eof));
        b.resize(eof);
    });
    emfCase("no handles", [](std::string& b) { Put<WORD>(b, 56, 0); });
    emfCase("description past the header", [](std::string& b) {
        Put<DWORD>(b, 60, 200);
        Put<DWORD>(b, 64, 0x10000);
    });
    // The platform may store the same polyline with 16-bit or 32-bit points, so both types are
    // looked for. The point count lies at byte 24 in both, after type, size and 16 bytes of
    // bounds.
    const size_t polyline = FindRecord(emf, EMR_POLYLINE16) != std::string::npos ? FindRecord(emf, EMR_POLYLINE16)
                                                                                 : FindRecord(emf, EMR_POLYLINE);
    if (polyline != std::string::npos)
        emfCase("more points than the record holds", [&](std::string& b) { Put<DWORD>(b, polyline + 24, 0x10000000); });
    // The character count of a text record lies at byte 44: 36 bytes for type, size, bounds, mode
    // and scales, then 8 for the reference point.
    const size_t text = FindRecord(emf, EMR_EXTTEXTOUTW);
    if (text != std::string::npos)
        emfCase("more characters than the record holds", [&](std::string& b) { Put<DWORD>(b, text + 44, 0x10000000); });

    // Placeable Windows metafiles: the metafile header follows 22 bytes of placement.
    const auto wmfCase = [&](const char* what, const std::function<void(std::string&)>& damage) {
        std::string bytes = wmf;
        damage(bytes);
        cases.emplace_back(what, bytes);
    };
    // Windows metafile records start at byte 40, after 22 bytes of placement and an 18-byte
    // metafile header. Sizes in that header and in the records count 16-bit words, not bytes. The
    // cases change bytes from 22 on, so the checksum of the placement part still agrees and is not
    // what gets them refused.
    const size_t firstRecord = 22 + 18;
    wmfCase("placeable: size past the data",
            [](std::string& b) { Put<DWORD>(b, 22 + 6, Get<DWORD>(b, 22 + 6) + 100); });
    wmfCase("placeable: record of size 0", [&](std::string& b) { Put<DWORD>(b, firstRecord, 0); });
    wmfCase("placeable: record past the end", [&](std::string& b) { Put<DWORD>(b, firstRecord, 0x00FFFFFF); });
    // The last two bytes are the function number of the end record, which is 0 in a whole file.
    // Another number there leaves the chain without an end while its sizes stay right.
    wmfCase("placeable: no end record", [&](std::string& b) { Put<WORD>(b, b.size() - 2, 0x0201); });
    // 3 words is the size of the end record, the smallest there is, so the records before it are
    // larger than the largest the header now admits.
    wmfCase("placeable: largest record over the header's", [](std::string& b) { Put<DWORD>(b, 22 + 12, 3); });
    wmfCase("placeable: header of the wrong size", [](std::string& b) { Put<WORD>(b, 22 + 2, 12); });

    for (const auto& [what, bytes] : cases) {
        // The graphic holds the undamaged picture before the load and must still draw it
        // afterwards. Drawing on white and looking at (5, 20), inside the red left half, tells the
        // kept picture from an empty one.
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
    // The handle count includes entry 0, which stands for the metafile itself. With a count of 3
    // the entries a record may name are 1 and 2, and 3 is the first past the table.
    const WORD handles = Get<WORD>(emf, 56);
    // Stock objects are named by an index with the top bit set and have no place in the table.
    // Leaving them out makes the searches below find records that name entries of the table.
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
    // Type and index are both written over the original. Where a select becomes a delete the
    // record keeps its 12 bytes, since both hold an index at byte 8 and nothing more, so the chain
    // around it stays whole.
    for (const auto& c : indexes) {
        std::string bytes = emf;
        Put<DWORD>(bytes, c.record, c.type);
        Put<DWORD>(bytes, c.record + 8, c.index);
        cases.emplace_back(c.what, bytes);
    }
    // A select record too short to hold its index.
    std::string shortSelect = emf;
    // Removes the index and sets the record's size to the 8 bytes that are left. The file's size
    // is lowered as well, and the record count still fits because the record itself remains; the
    // absent index is the sole defect.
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
    // Walks the Windows records to find the highest object a selection names. Sizes are in words,
    // hence the doubling. The bound of 8 bytes leaves room for size, function and first parameter,
    // so the walk stops before the 6-byte end record, and a size below 3 ends it instead of
    // looping.
    for (size_t at = 22 + 18; at + 8 <= wmf.size() && Get<DWORD>(wmf, at) >= 3; at += Get<DWORD>(wmf, at) * 2)
        if (Get<WORD>(wmf, at + 4) == 0x012D) highest = std::max(highest, Get<WORD>(wmf, at + 6));
    // An index above 0 keeps the next case apart from the one with an empty table.
    ASSERT_GT(highest, 0);
    std::string pastTable = wmf;
    // Object numbers start at 0, so a count equal to the highest number leaves that number just
    // outside: if 2 is the highest, a count of 2 admits 0 and 1.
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
    // The other side of the limit: `handles - 1` is accepted where `handles` was refused above.
    // Together the two pin the comparison to the exact entry.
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
    // The line and its pen of width 7 stay in the right half, clear of the pixel (5, 20) used for
    // the check. The pen is there so that the file holds a pen record whose width can be patched.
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
    // These checks confirm the layout the offsets above assume: an escape record first, the
    // comment's magic at its byte 10, and a single chunk that holds the whole enhanced metafile.
    // Without the last, kCarried would point at a part of it and the header offsets added to it
    // would be wrong.
    ASSERT_EQ(Get<WORD>(wmf, kComment + 4), 0x0626);
    ASSERT_EQ(Get<DWORD>(wmf, kComment + 10), 0x43464D57u);           // "WMFC"
    ASSERT_EQ(Get<DWORD>(wmf, kChunkSize), Get<DWORD>(wmf, kTotal));  // one chunk
    const DWORD pen = static_cast<DWORD>(FindRecord(emf, EMR_CREATEPEN));
    ASSERT_NE(pen, std::string::npos);
    // Taken from the platform's structures with offsetof. The header offsets count from the start
    // of the enhanced metafile, so they serve both for a bare file and, added to kCarried, for the
    // one inside the comment.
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
        // A case may patch several fields so that a simpler check does not catch it first: chunk
        // and total are raised together, for example, so that they agree with each other and
        // disagree with the record.
        for (const auto& [at, value] : c.fields) {
            // 0 and -1 for the comment's sizes: one byte past the record, one short of the chunk.
            LONG put = value;
            // The escape's byte count covers 34 bytes of the comment's own fields and then the
            // chunk. A count of 1,034 leaves room for 1,000 bytes, and this writes 1,001. The next
            // line does the same to the total, so that the two still agree.
            if (c.placeable && at == kChunkSize && value == 0) put = Get<WORD>(wmf, kComment + 8) - 34 + 1;
            if (c.placeable && at == kTotal && value == 0) put = Get<WORD>(wmf, kComment + 8) - 34 + 1;
            if (c.placeable && at == kTotal && value == -1) put = static_cast<LONG>(Get<DWORD>(wmf, kTotal)) - 1;
            // The escape's byte count is a 16-bit field. Writing 32 bits there would also
            // overwrite the start of the magic behind it, and the record would no longer be taken
            // for a comment that carries a metafile.
            if (c.placeable && at == kComment + 8)
                Put<WORD>(bytes, at, static_cast<WORD>(put));
            else
                Put<LONG>(bytes, at, put);
        }
        // The damaged bytes go through a real file because the refusal is expected to begin with
        // the file's path, which a stream could not supply.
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
            // Requires the message to start with this text, not just to contain it: the path
            // first, then the part of the file, then the byte at fault. The words after the byte
            // are left open.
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
    // pixel per millimetre, the widest pen the 40-pixel frame takes (4 times it, less a
    // margin for the screen's pixels per millimetre), Windows' micrometres.
    const std::vector<std::pair<size_t, LONG>> sound[] = {
        {},
        {{kPixels, 100000}, {kPixels + 4, 100000}, {kMm, 100000}, {kMm + 4, 100000}, {kMicrons, 0}, {kMicrons + 4, 0}},
        {{pen + kPenWidth, 150}},
        {{kMicrons, Get<LONG>(emf, kMm) * 1000 + 999}},
        {{kFrame, -10000000}, {kFrame + 8, 10000000}},
    };
    // Each set is written onto a fresh copy, and the empty set is the untouched file. The
    // micrometre set goes 999 above the whole millimetres: a device of 320 mm gets 320,999, which
    // still cuts down to 320.
    for (const auto& fields : sound) {
        std::string bytes = emf;
        for (const auto& [at, value] : fields) Put<LONG>(bytes, at, value);
        TStringStream stream(bytes);
        TMetafile loaded;
        EXPECT_NO_THROW(loaded.LoadFromStream(&stream)) << fields.size();
        TBitmap target;
        qvtest::Fill(target, 40, 40, clWhite);
        // No colour is looked at here, because the patched sizes change the scale of the picture.
        // What counts is that the drawing comes to an end.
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
    // The rows are 32 at first, 16 of colour and 16 of mask, stored as 20 00 00 00. Setting the
    // highest byte to 1 makes that 0x01000020, which is 16,777,248. The low byte of the bit count,
    // 32, becomes 0. The image itself is found through the offset in its directory entry, at byte
    // 6 + 12.
    std::string lying = IconFileOf({{16, 32}});
    const size_t lyingImage = Get<DWORD>(lying, 6 + 12);
    lying[lyingImage + 8 + 3] = '\x01';
    lying[lyingImage + 14] = 0;
    all.emplace_back("height 16,777,248 and bit count 0", lying);

    // Every image is checked, shown or not: damage to the 8-bit one beside the shown one.
    const int shown = GetSystemMetrics(SM_CXICON), other = shown == 16 ? 32 : 16;
    const std::string good = IconFileOf({{shown, 32}, {other, 8}});
    // The second directory entry starts at byte 22, and its last field, at 12, gives the place of
    // its image. The patches below go either into that image's header or into the entry.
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
        // Planes and bit count are 16-bit neighbours. A 32-bit write at 12 would clear the bit
        // count behind the planes, and one at 14 would reach into the compression, so a case would
        // no longer test one field.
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
    // These cases leave the image bytes in the file and lower what the directory entry grants. For
    // a second image of 16 x 16, the header, 256 colours and colour rows take 40 + 1,024 + 256 =
    // 1,320 bytes, so the case with short colour rows grants 1,319, and the mask brings the full
    // image to 1,384.
    for (const auto& e : entries) {
        std::string bytes = good;
        e.damage(bytes);
        all.emplace_back(e.what, bytes);
    }
    // The headers of these two PNG images disagree with the size in the directory entry, while
    // their pixel data still matches it.
    all.emplace_back("PNG header of 30000 x 30000", IconFileOf({{shown, 32}, {other, 32, true, 30000}}));
    all.emplace_back("PNG header of 48 x 48", IconFileOf({{shown, 32}, {other, 32, true, 48}}));
    std::string noHeader = IconFileOf({{shown, 32}, {other, 32, true}});
    // The type of the first chunk lies 12 bytes into a PNG: 8 of signature and 4 of length.
    // Renaming it leaves a file whose first chunk is not the header.
    noHeader.replace(Get<DWORD>(noHeader, entry + 12) + 12, 4, "IDAT");
    all.emplace_back("PNG without its header chunk", noHeader);

    // The picture each icon holds before the refused load: 16 x 16 and blue, so both its size and
    // its centre can be checked afterwards.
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

TEST(DamagedGraphics, IconImageFieldsTheFormatDoesNotHoldAreRefusedNamingTheField) {
    // Depths the format has are 1, 4, 8, 16, 24 and 32; bit fields go with 16 and 32 only.
    const int shown = GetSystemMetrics(SM_CXICON), other = shown == 16 ? 32 : 16;
    const std::string good = IconFileOf({{shown, 32}, {other, 8}});
    // The second image is the patched one. Its place stands at byte 34 of the file: 6 of directory
    // header, 16 of the first entry, 12 into the second.
    const size_t image = Get<DWORD>(good, 6 + 16 + 12);
    std::vector<std::tuple<std::string, std::string, std::wstring>> cases;
    // Each value lies between depths that the format has. The image is otherwise the whole 8-bit
    // one, so the message must speak of the bit count.
    for (const WORD bits : {2, 3, 5, 7, 12, 15, 31}) {
        std::string bytes = good;
        Put<WORD>(bytes, image + 14, bits);
        cases.emplace_back("bit count " + std::to_string(bits), bytes, L"its bit count is " + std::to_wstring(bits));
    }
    for (const int depth : {1, 4, 8, 24}) {
        // The image is really built at the depth under test, so its colour table and rows fit, and
        // the compression field at byte 16 of its header is what is wrong.
        std::string bytes = IconFileOf({{shown, 32}, {other, static_cast<WORD>(depth)}});
        Put<DWORD>(bytes, Get<DWORD>(bytes, 6 + 16 + 12) + 16, BI_BITFIELDS);
        cases.emplace_back("bit fields on " + std::to_string(depth) + " bits", bytes,
                           L"its compression is 3 on " + std::to_wstring(depth) + L" bits");
    }
    // A PNG whose width agrees with its directory entry, its height not.
    IconImageSpec png{other, 32, true};
    png.pngHeight = other * 2;
    cases.emplace_back("a PNG twice as high as its entry", IconFileOf({{shown, 32}, png}),
                       L"its PNG header gives " + std::to_wstring(other) + L" x " + std::to_wstring(other * 2) +
                           L" pixels, its directory entry " + std::to_wstring(other) + L" x " + std::to_wstring(other));
    for (const auto& [what, bytes, words] : cases) {
        TStringStream stream(bytes);
        TIcon icon;
        try {
            icon.LoadFromStream(&stream);
            ADD_FAILURE() << "accepted: " << what;
        } catch (const EInvalidGraphic& e) {
            // The first image is whole in these files, so the message must single out the second
            // and also give the words for its field.
            EXPECT_NE(e.Message().find(L"image 2 of 2 at byte "), String::npos) << what << ": " << e.what();
            EXPECT_NE(e.Message().find(words), String::npos) << what << ": " << e.what();
        }
    }
}

TEST(DamagedGraphics, IconFilesAreRefusedNamingTheByteAtFault) {
    // Each was refused as "Icon image is not valid", naming no place.
    const std::string good = IconFileOf({{16, 24}});
    const std::string png = IconFileOf({{16, 32, true}});
    const size_t pngAt = Get<DWORD>(png, 6 + 12);
    // Takes the file by value, so `good` and `png` stay as built and can serve several cases.
    const auto changed = [](std::string bytes, const std::function<void(std::string&)>& change) {
        change(bytes);
        return bytes;
    };
    // The two wrong counts fail at different places. The file is 22 + 40 + 768 + 64 = 894 bytes. A
    // directory of 13 images takes 214, which fits, so the fault shows in entry 2 at byte 22,
    // where image data is read as an entry and its size field lies at 30. A directory of 100 takes
    // 1,606 and is past the end, so the count at byte 4 is named.
    const struct {
        const char* what;
        std::string bytes;
        const wchar_t* words;
    } cases[] = {
        {"13 images counted, one entry there", changed(good, [](std::string& b) { Put<WORD>(b, 4, 13); }),
         L"byte 30: the directory entry of image 2 of 13 places"},
        {"100 images counted, past the file", changed(good, [](std::string& b) { Put<WORD>(b, 4, 100); }),
         L"byte 4: the directory counts 100 images"},
        {"no images counted", changed(good, [](std::string& b) { Put<WORD>(b, 4, 0); }),
         L"byte 4: the directory counts 0 images"},
        {"an image a byte longer than the file",
         changed(good, [&](std::string& b) { Put<DWORD>(b, 6 + 8, static_cast<DWORD>(good.size() - 22 + 1)); }),
         L"byte 14: the directory entry of image 1 of 1 places"},
        {"a PNG of bit depth 255", changed(png, [&](std::string& b) { b[pngAt + 24] = '\xFF'; }),
         L"image 1 of 1 at byte 22: its PNG header gives bit depth 255, colour type 6"},
        {"a PNG without its image data", changed(png, [&](std::string& b) { b.replace(b.find("IDAT"), 4, "IDAX"); }),
         L"byte 22: the image of 16 pixels the platform cannot read"},
    };
    TIcon held;
    TStringStream heldFile(good);
    held.LoadFromStream(&heldFile);
    for (const auto& c : cases) {
        TIcon icon;
        icon.Assign(&held);
        TStringStream stream(c.bytes);
        try {
            icon.LoadFromStream(&stream);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.words), String::npos) << c.what << ": " << e.what();
        }
        // The icon was given the held picture before the load, so blue here means that the refusal
        // left it in place.
        EXPECT_EQ(IconCentre(icon), clBlue) << c.what;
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
    // A file with one image is expected to show at that image's own size, and the one with several
    // at the system's icon size. The blue centre also proves that the pixels were decoded, through
    // the palette at 8 bits and less.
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
        // A black mask is all zero bits, which makes the icon opaque. CreateIconIndirect copies
        // both bitmaps, so the icon does not depend on them after the call.
        ICONINFO info{TRUE, 0, 0, mask.Handle(), color.Handle()};
        TIcon made;
        made.SetHandle(CreateIconIndirect(&info));
        TMemoryStream stream;
        if (size > 256) {
            EXPECT_THROW(made.SaveToStream(&stream), EInvalidGraphicOperation);
            // The refusal has to come before the first byte is written, so that the stream is not
            // left with part of a file.
            EXPECT_EQ(stream.Size(), 0);
            continue;
        }
        made.SaveToStream(&stream);
        // Saving leaves the stream at its end, so it is set back to the start before the icon is
        // read again.
        stream.SetPosition(0);
        TIcon loaded;
        EXPECT_NO_THROW(loaded.LoadFromStream(&stream));
        EXPECT_EQ(loaded.Width(), size);
    }
}

TEST(DamagedGraphics, PlaceableMetafilesSaveTheFrameTheyWereReadWith) {
    // Up to 65535 units each way: the header holds them with a negative left or top.
    // A frame that gives no size (a side of 0 units or less) shows at the records' size and
    // is saved as read all the same.
    const struct {
        // A side is the difference of two signed 16-bit values and may itself need more than 15
        // bits: 850 - (-32,768) = 33,618, and the largest is 32,767 + 32,768 = 65,535. Keeping a
        // side in a SHORT would turn these negative.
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
        {"sides running backwards", 1100, 850, 0, 0, 1440, true},
    };
    for (const auto& f : frames) {
        TStringStream file(PlaceableWith(f.left, f.top, f.right, f.bottom, f.inch));
        TMetafile loaded;
        loaded.LoadFromStream(&file);
        // Load, save and load again. The copy must report the size of the first picture, including
        // those whose size came from the records and not from the frame.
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
    // The file starts as 1,000 x 1,000 units at 1,440 per inch. At 96 per inch that is 1,000 * 96
    // / 1,440 = 66.7, saved as 67. A width of 2,540 hundredths of a millimetre is one inch, so
    // 1,440 units, while the height keeps its 1,000.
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
    // MulDiv rounds the result: 33,618 units at 1,440 per inch are 59,298 hundredths of a
    // millimetre. A save with sizes set anew has to fit in 32,767 units, which this is just meant
    // to exceed; at 96 per inch the same height is about 2,241 units and fits.
    const Integer tall = MulDiv(33618, 2540, 1440);  // hundredths of a millimetre
    const struct {
        const char* what;
        Integer mmWidth, mmHeight, inch;
        bool refused;
    } cases[] = {
        {"33,618 units high", 2000, tall, 1440, true},
        {"33,618 units wide", tall, 2000, 1440, true},
        {"70,000 units per inch", 2000, 2000, 70000, true},
        // Small enough at that many units per inch for the frame to fit: only the units per
        // inch do not, which 16 bits cut to 0 and 34,464.
        {"65,536 units per inch", 20, 20, 65536, true},
        {"100,000 units per inch", 20, 20, 100000, true},
        {"65,535 units per inch", 20, 20, 65535, false},
        {"negative units per inch", 2000, 2000, -1, true},
        {"32,767 units high", 2000, MulDiv(32767, 2540, 1440), 1440, false},
        {"33,618 units at 1440 per inch, kept at 96", 2000, tall, 96, false},
    };
    for (const auto& c : cases) {
        TStringStream file(PlaceableWith(0, 0, 1000, 1000));
        TMetafile metafile;
        metafile.LoadFromStream(&file);
        // Setting the sizes discards the frame that was read, so the save has to work out a new
        // one from these three figures.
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
            // As with icons, a refused save must leave the stream empty.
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

TEST(DamagedGraphics, RecordsAreRefusedWhereThePlayerWouldReadPastThemOrNeverEnd) {
    const struct {
        const char* what;
        std::vector<std::string> records;
        // An index into `records`, counted from 0. The messages count from 1 and include the
        // header, so index 0 is record 2 and index 4,096 is record 4,098.
        size_t fault;  // the record at fault
        const wchar_t* words;
        // The defaults make the frame 40 pixels square: 1,000 hundredths of a millimetre are 10
        // mm, on a device with 1,000 pixels over 250 mm, or 4 a millimetre. Pens and fonts may
        // then reach 4 * 40 = 160 pixels. The case with 50, 1 and 1 has a frame of half a
        // millimetre at one pixel each, hence 0.50 pixels.
        LONG frame = 1000, pixels = 1000, mm = 250;
    } cases[] = {
        {"5 text items over none",
         {PolyTextOf(5, 0)},
         0,
         L"record 2 (type 97), its byte 36: counts 5 items of 40 bytes"},
        {"text at byte 2,147,483,632",
         {PolyTextOf(1, 2147483632)},
         0,
         L"its byte 52: places 1 characters of 2 bytes at its byte 2147483632"},
        {"a text record of 8 bytes", {EmfRecord(EMR_POLYTEXTOUTW, {})}, 0, L"of 8 bytes, short of the 40"},
        {"100,000 vertices over 3", {GradientOf(100000)}, 0, L"its byte 24: counts 100000 items of 16 bytes"},
        {"an extended pen 2,000,000,000 wide", {ExtPen(2000000000, BS_SOLID)}, 0, L"creates a pen wider"},
        {"a font 100,000 high, one character",
         {FontOf(-100000), Select(1), TextAt(10, 10)},
         2,
         L"record 4 (type 84), its byte 36: draws with a font 100000.00 pixels high, beyond 4 times the frame's 40.00 "
         L"pixels"},
        {"window 1, viewport 100,000, an ellipse",
         {EmfRecord(EMR_SETMAPMODE, {MM_ANISOTROPIC}), EmfRecord(EMR_SETWINDOWEXTEX, {1, 1}),
          EmfRecord(EMR_SETVIEWPORTEXTEX, {100000, 100000}), Shape(EMR_ELLIPSE, 0, 0, 10, 10)},
         3,
         L"draws at (1000000.00, 0.00) pixels"},
        {"a 50 x 50 frame on a pixel of a millimetre, a pen 1,000 wide",
         {Pen(1000), Select(1), EmfRecord(EMR_MOVETOEX, {0, 0}), EmfRecord(EMR_LINETO, {0, 0})},
         3,
         L"draws with a pen 1000.00 pixels wide, beyond 4 times the frame's 0.50 pixels",
         50,
         1,
         1},
        {"a rectangle naming vertex 3 of 3",
         {[] {
             std::string r = GradientOf(3);
             // The last four bytes are the second corner of the gradient's rectangle. Three
             // vertices are numbered 0 to 2, so 3 is the first that does not exist. The vertices
             // start at byte 36 and take 48, the rectangle starts at 84, and its second corner is
             // at 88.
             Put<DWORD>(r, r.size() - 4, 3);
             return r;
         }()},
         0,
         L"its byte 88: names vertex 3 of 3"},
        {"a region counting 2 rectangles in room for 1",
         {EmfRecord(EMR_PAINTRGN, {0, 0, 0, 0, 48, 32, RDH_RECTANGLES, 2, 16, 0, 0, 10, 10, 0, 0, 10, 10})},
         0,
         L"its byte 36: counts 2 rectangles in a region of 48 bytes"},
        {"polygons of 3 points over 2",
         {EmfRecord(EMR_POLYPOLYGON16, {0, 0, 0, 0, 1, 2, 3, 0, 0x000A000A})},
         0,
         L"its byte 32: counts 3 points in its polygons where it holds 2"},
        {"corners of 100,000 on a rectangle of 10",
         {EmfRecord(EMR_ROUNDRECT, {0, 0, 10, 10, 100000, 100000})},
         0,
         L"its byte 24: draws with corners 100000.00 pixels wide"},
        {"4,097 states saved inside each other", std::vector<std::string>(4097, EmfRecord(EMR_SAVEDC, {})), 4096,
         L"record 4098 (type 33) saves a state inside 4096 saved ones"},
        {"a transform that is no number",
         {EmfRecord(EMR_SETWORLDTRANSFORM, {0x7FC00000, 0, 0, FloatBits(1), 0, 0})},
         0,
         L"sets a transform that is no number"},
        {"a bitmap of 1,000 x 1,000 in 4 bytes",
         {EmfRecord(EMR_STRETCHDIBITS, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 80, 40, 120, 4, DIB_RGB_COLORS, SRCCOPY, 10, 10},
                    BitmapInfoHeader(1000, 1000, 24) + std::string(4, '\0'))},
         0,
         L"holds a bitmap of 1000 x 1000 pixels at 24 bits in 4 bytes"},
    };
    for (const auto& c : cases) {
        // Works out where the faulty record starts by adding up the records before it, since the
        // refusal has to name the byte in the file as well as the record.
        size_t at = kFirstRecord;
        for (size_t i = 0; i < c.fault; ++i) at += c.records[i].size();
        ExpectMetafileRefused(EmfOf(c.records, c.frame, c.pixels, c.mm), at, c.words, c.what);
    }

    // The first comment of a placeable metafile that says it carries an enhanced metafile,
    // too short for its own fields: refused naming its size, not a count read past it.
    ExpectMetafileRefused(WmfOf({WmfRecord(0x0626, {15, 4}, "WMFC")}), 40,
                          L"comment 1 carrying an enhanced metafile is a record of 14 bytes, short of the 44", "WMFC");

    // A placeable metafile's records are played as the enhanced metafile the platform
    // converts them to: a window of 1 unit, the frame, and an ellipse of 10.
    const std::string wmf = WmfOf({WmfRecord(0x020C, {1, 1}), WmfRecord(0x0418, {10, 10, 0, 0})});
    TMetafile converted;
    TStringStream wmfStream(wmf);
    try {
        converted.LoadFromStream(&wmfStream);
        ADD_FAILURE() << "accepted: a placeable metafile's ellipse of 10 frames";
    } catch (const EInvalidGraphic& e) {
        // The message must lead back to the record in the file as read, its place and function
        // number, although the fault was found in the enhanced record it was converted to.
        EXPECT_EQ(e.Message().find(L"Metafile is not valid: byte 50: record 2 (function 1048), its byte 6, as the "
                                   L"platform converts it to a record of type 42: draws at"),
                  0u)
            << e.what();
    }

    // The same records whole, or within the bound, draw at once.
    const struct {
        const char* what;
        std::vector<std::string> records;
    } sound[] = {
        {"one text item", {PolyTextOf(1, 80)}},
        {"3 vertices", {GradientOf(3)}},
        {"a pen 1 wide, brush style 100,001",
         {ExtPen(1, 100001), Select(1), EmfRecord(EMR_MOVETOEX, {0, 0}), EmfRecord(EMR_LINETO, {30, 30})}},
        {"a font 160 high", {FontOf(-160), Select(1), TextAt(10, 10)}},
    };
    // These stand beside the refused cases with counts that fit or sizes within the bound. The
    // font of 160 is exactly 4 times the 40-pixel frame, so the limit itself is allowed.
    for (const auto& c : sound) {
        TMetafile metafile;
        EXPECT_LE(LoadAndDraw(EmfOf(c.records), c.what, metafile).Left, 40) << c.what;
    }
}

TEST(DamagedGraphics, RecordsOfTypesWithoutALayoutAreDroppedAndTheRestSavedAsRead) {
    // Types 200 and 108 (small text, not played here) around a rectangle.
    const std::string bytes = EmfOf(
        {EmfRecord(200, {1, 2}), Shape(EMR_RECTANGLE, 0, 0, 20, 20), EmfRecord(108, {0, 0, 0, 0, 0, 0, 0, 0, 0})});
    TMetafile metafile;
    // The picture is the rectangle alone, so the ink must end at 20 pixels, and the two dropped
    // records must not keep it from being drawn.
    const TRect ink = LoadAndDraw(bytes, "dropped", metafile);
    EXPECT_NEAR(ink.Right, 20, 1);
    EXPECT_NEAR(ink.Bottom, 20, 1);
    const std::string saved = Saved(metafile, true);
    EXPECT_EQ(RecordTypes(saved), (std::vector<DWORD>{EMR_HEADER, EMR_RECTANGLE, EMR_EOF}));
    // The header's record count has to follow the dropped records: five in the file as built,
    // three in the one saved. A count left at 5 would make the saved file one that the loader
    // refuses.
    EXPECT_EQ(Get<DWORD>(saved, 52), 3u);
    TMetafile copy;
    EXPECT_EQ(LoadAndDraw(saved, "saved", copy), ink);
    // A placeable metafile: its function 0x0777, which the format does not define, is dropped.
    const std::string wmf = WmfOf({WmfRecord(0x0777, {0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                   WmfRecord(0x041B, {20, 20, 0, 0})});  // rectangle: bottom, right, top, left
    TMetafile placeable;
    TStringStream stream(wmf);
    EXPECT_NO_THROW(placeable.LoadFromStream(&stream));
    EXPECT_FALSE(placeable.Empty());
}

TEST(DamagedGraphics, EveryRecordLayoutRefusesACountOnePastItsData) {
    // Each layout's record, zeros but for its type and size: a fixed part 4 bytes short,
    // each run counting 1 item where there is none, each block placing 1 item at its end.
    for (const TEnhancedRecordLayout& layout : EnhancedRecordLayouts()) {
        const std::wstring record = L"record 2 (type " + std::to_wstring(layout.Type) + L")";
        const auto made = [&](size_t bytes) {
            std::string r(bytes, '\0');
            Put<DWORD>(r, 0, layout.Type);
            Put<DWORD>(r, 4, static_cast<DWORD>(bytes));
            return r;
        };
        const auto check = [&](const std::string& r, const std::wstring& words, const std::string& what) {
            std::string bytes = EmfOf(layout.Type == EMR_EOF ? std::vector<std::string>{} : std::vector{r});
            // An end record cannot be followed by another one, so for this type the 20-byte end
            // record that EmfOf wrote is cut off and the one under test takes its place. The
            // file's size is set anew; the record count still fits, as one record replaced one.
            if (layout.Type == EMR_EOF) {
                bytes.resize(bytes.size() - 20);
                bytes += r;
                Put<DWORD>(bytes, 48, static_cast<DWORD>(bytes.size()));
            }
            ExpectMetafileRefused(bytes, kFirstRecord, record + words,
                                  "type " + std::to_string(layout.Type) + ": " + what);
        };
        // 8 bytes of type and size are the least a record can have, so a layout with nothing more
        // has no shorter form to try. The step is 4 because record sizes must be multiples of 4.
        if (layout.Fixed > 8)
            check(made(layout.Fixed - 4u), L" of " + std::to_wstring(layout.Fixed - 4) + L" bytes, short of the",
                  "short");
        for (const TRecordRun& run : layout.Runs) {
            // A run without a count field of its own has nothing to set to 1, so it is passed
            // over.
            if (!run.CountBytes) continue;
            // The record ends where its fixed part ends, so a count of 1 asks for an item that
            // would start just past it.
            std::string r = made(layout.Fixed);
            if (run.CountBytes == 2)
                Put<WORD>(r, run.CountAt, 1);
            else
                Put<DWORD>(r, run.CountAt, 1);
            check(r, L", its byte " + std::to_wstring(run.CountAt) + L": counts 1 items", "run");
        }
        for (const TRecordBlock& block : layout.Blocks) {
            if (!block.CountAt) continue;
            std::string r = made(layout.Fixed);
            Put<DWORD>(r, block.CountAt, 1);
            // The offset points at the first byte after the record. It is a place next to valid
            // data and not a wild one, so it tests the length of the item and not just its start.
            Put<DWORD>(r, block.OffsetAt, layout.Fixed);
            check(r, L", its byte " + std::to_wstring(block.OffsetAt) + L": places 1 items", "block");
        }
        if (layout.Rule == TRecordRule::Text) {  // a character at the record's end
            std::string r = made(layout.Fixed);
            // The text part starts with an 8-byte reference point, then the character count, then
            // the offset of the characters. One character at the record's end must be refused at
            // the offset field.
            Put<DWORD>(r, layout.RuleAt + 8, 1);
            Put<DWORD>(r, layout.RuleAt + 12, layout.Fixed);
            check(r, L", its byte " + std::to_wstring(layout.RuleAt + 12) + L": places 1 characters", "text");
        }
    }
    // Windows metafile records: the first at byte 40, after the placeable and metafile headers.
    for (const TWindowsRecordLayout& layout : WindowsRecordLayouts()) {
        const std::wstring record = L"record 1 (function " + std::to_wstring(layout.Function) + L")";
        // The 6 bytes taken off are the record's size and function; what remains becomes zero
        // parameters of 2 bytes. A fixed part of 10 bytes gives two of them.
        const auto made = [&](size_t bytes) { return WmfRecord(layout.Function, std::vector<WORD>((bytes - 6) / 2)); };
        const auto check = [&](const std::string& r, const std::wstring& words, const std::string& what) {
            ExpectMetafileRefused(WmfOf({r}), 40, record + words,
                                  "function " + std::to_string(layout.Function) + ": " + what);
        };
        // Windows records are measured in words, so the shortest step down is 2 bytes, against 4
        // for the enhanced ones.
        if (layout.Fixed > 6)
            check(made(layout.Fixed - 2u), L" of " + std::to_wstring(layout.Fixed - 2) + L" bytes, short of the",
                  "short");
        for (const TRecordRun& run : layout.Runs) {
            if (!run.CountBytes) continue;
            std::string r = made(layout.Fixed);
            Put<WORD>(r, run.CountAt, 1);
            check(r, L", its byte " + std::to_wstring(run.CountAt) + L": counts 1 items", "run");
        }
        if (layout.Rule == TRecordRule::Bitmaps)
            check(made(layout.Fixed), L", its byte " + std::to_wstring(layout.RuleAt) + L": holds a bitmap header of 0",
                  "bitmap");
        // Text records that count their characters through a run were tried in the loop above.
        // This is for those whose length stands at byte 10 and is handled by the rule.
        if (layout.Rule == TRecordRule::Text && layout.Runs[0].CountBytes == 0) {  // the length at 10
            std::string r = made(layout.Fixed);
            Put<WORD>(r, 10, 1);
            check(r, L", its byte 10: places 1 characters", "text");
        }
        if (layout.Rule == TRecordRule::Region) {  // the scan count at 16
            std::string r = made(layout.Fixed);
            Put<WORD>(r, 16, 1);
            check(r, L", its byte 16: counts 1 scans", "region");
        }
    }
}

TEST(DamagedGraphics, EveryMappingDrawsWhereTheBoundReckonsAndWithinIt) {
    // Each mapping as logical units per pixel and an offset (logical = pixels * unit +
    // offset; the fixed map modes run y upwards). The frame is 40 pixels square, so the
    // bound reaches from -160 to 200: a rectangle to (20, 20) pixels covers a quarter of
    // the picture, one to 180 draws, one to 240 is refused.
    const auto mode = [](LONG m) { return EmfRecord(EMR_SETMAPMODE, {m}); };
    // Logical units are window units, so a window of 1 over a viewport of 4 draws each unit 4
    // pixels wide, and one pixel is 0.25 units.
    const auto scaled = [&](LONG window, LONG viewportX, LONG viewportY) {
        return std::vector{mode(MM_ANISOTROPIC), EmfRecord(EMR_SETWINDOWEXTEX, {window, window}),
                           EmfRecord(EMR_SETVIEWPORTEXTEX, {viewportX, viewportY})};
    };
    std::vector<std::string> isotropic = scaled(1, 4, 100000);
    // Isotropic mapping keeps both axes at one scale by shrinking the larger, so a viewport of 4 x
    // 100,000 works as 4 x 4. If the bound were reckoned from the 100,000, the sound rectangles
    // below would be refused.
    isotropic[0] = mode(MM_ISOTROPIC);
    const struct {
        const char* what;
        std::vector<std::string> mapping;
        // For the fixed map modes the unit follows from the 4 pixels a millimetre of the device.
        // Tenths of a millimetre give 10 / 4 = 2.5 units a pixel, and twips 1,440 / 25.4 / 4,
        // about 14.17.
        double unit, offset;
        bool up = false;
    } cases[] = {
        {"pixels", {}, 1, 0},
        {"anisotropic, window 1, viewport 4", scaled(1, 4, 4), 0.25, 0},
        {"isotropic, viewport 4 x 100,000", isotropic, 0.25, 0},
        {"tenths of a millimetre", {mode(MM_LOMETRIC)}, 2.5, 0, true},
        {"hundredths of a millimetre", {mode(MM_HIMETRIC)}, 25, 0, true},
        {"hundredths of an inch", {mode(MM_LOENGLISH)}, 100 / 25.4 / 4, 0, true},
        {"thousandths of an inch", {mode(MM_HIENGLISH)}, 1000 / 25.4 / 4, 0, true},
        {"twips", {mode(MM_TWIPS)}, 1440 / 25.4 / 4, 0, true},
        {"a world transform of 4", {WorldTransform(EMR_SETWORLDTRANSFORM, 4)}, 0.25, 0},
        {"twice 2, multiplied on the left",
         {WorldTransform(EMR_MODIFYWORLDTRANSFORM, 2, MWT_LEFTMULTIPLY),
          WorldTransform(EMR_MODIFYWORLDTRANSFORM, 2, MWT_LEFTMULTIPLY)},
         0.25,
         0},
        {"a viewport scaled by 4",
         [&] {
             auto records = scaled(1, 1, 1);
             records.push_back(EmfRecord(EMR_SCALEVIEWPORTEXTEX, {4, 1, 4, 1}));
             return records;
         }(),
         0.25, 0},
        {"100,000 saved and restored",
         [&] {
             auto records = scaled(1, 100000, 100000);
             // The state is saved before the huge scale is set and restored after it, so the
             // drawing is at plain pixels. A check that forgot to restore would refuse the sound
             // drawings.
             records.insert(records.begin(), EmfRecord(EMR_SAVEDC, {}));
             records.push_back(EmfRecord(EMR_RESTOREDC, {-1}));
             return records;
         }(),
         1, 0},
        {"window origin at -100", {EmfRecord(EMR_SETWINDOWORGEX, {-100, -100})}, 1, -100},
        {"viewport origin at 100", {EmfRecord(EMR_SETVIEWPORTORGEX, {100, 100})}, 1, -100},
    };
    for (const auto& c : cases) {
        // Turns a pixel position into the units of the mapping. 20 pixels become 5 units under a
        // scale of 4, -80 with the window origin at -100, and -283 for a y in twips, where y runs
        // upwards.
        const auto logical = [&](double pixels, bool y) {
            return static_cast<LONG>(std::lround(pixels * c.unit * (y && c.up ? -1 : 1) + c.offset));
        };
        const auto with = [&](std::string record) {
            std::vector<std::string> records = c.mapping;
            records.push_back(std::move(record));
            return EmfOf(records);
        };
        const auto box = [&](double pixels) {
            return Shape(EMR_RECTANGLE, logical(0, false), logical(0, true), logical(pixels, false),
                         logical(pixels, true));
        };
        TMetafile quarter;
        const TRect ink = LoadAndDraw(with(box(20)), c.what, quarter);
        EXPECT_NEAR(ink.Left, 0, 1) << c.what;
        EXPECT_NEAR(ink.Top, 0, 1) << c.what;
        EXPECT_NEAR(ink.Right, 20, 1) << c.what;
        EXPECT_NEAR(ink.Bottom, 20, 1) << c.what;
        // Each kind of drawing record reaching (pixels, pixels) from the origin: inside the
        // bound it draws, past it it is refused.
        const auto x = [&](double pixels) { return logical(pixels, false); };
        const auto y = [&](double pixels) { return logical(pixels, true); };
        // Packs x into the low and y into the high 16 bits. Going through WORD first keeps a
        // negative value in its own half: -283 becomes 0xFEE5 and does not spill into its
        // neighbour.
        const auto point16 = [&](double pixels) {
            return static_cast<LONG>(static_cast<WORD>(x(pixels)) | static_cast<DWORD>(static_cast<WORD>(y(pixels)))
                                                                        << 16);
        };
        const std::pair<const char*, std::function<std::string(double)>> kinds[] = {
            {"rectangle", box},
            {"ellipse", [&](double p) { return Shape(EMR_ELLIPSE, x(0), y(0), x(p), y(p)); }},
            {"polyline",
             [&](double p) {
                 return EmfRecord(EMR_POLYLINE, {0, 0, 0, 0, 2, x(0), y(0), x(p), y(p)});
             }},
            {"polygon of 16 bits",
             [&](double p) {
                 return EmfRecord(EMR_POLYGON16, {0, 0, 0, 0, 3, point16(0), point16(p), point16(0)});
             }},
            {"pixel",
             [&](double p) {
                 return EmfRecord(EMR_SETPIXELV, {x(p), y(p), 0});
             }},
            {"gradient",
             [&](double p) {
                 return EmfRecord(EMR_GRADIENTFILL,
                                  {0, 0, 0, 0, 2, 1, GRADIENT_FILL_RECT_H, x(0), y(0), 0, 0, x(p), y(p), 0, 0, 0, 1});
             }},
            {"region",
             [&](double p) {
                 // The region's rectangle needs its top not above its bottom in value. With y
                 // running upwards y(p) is negative, so the two are put in order with min and max;
                 // the other records take their corners in either order.
                 return EmfRecord(EMR_PAINTRGN, {0, 0, 0, 0, 48, 32, RDH_RECTANGLES, 1, 16, 0, 0, 0, 0, x(0),
                                                 std::min(y(0), y(p)), x(p), std::max(y(0), y(p))});
             }},
            {"text", [&](double p) { return TextAt(x(p), y(p)); }},
        };
        // The place of the drawing record, which follows the mapping records. The refusal is
        // expected there and not at the record that set the scale.
        const size_t mappingBytes = [&] {
            size_t bytes = 0;
            for (const std::string& record : c.mapping) bytes += record.size();
            return bytes;
        }();
        for (const auto& [kind, record] : kinds) {
            const std::string what = std::string(c.what) + ", " + kind;
            TMetafile inside;
            // The two sizes stand on either side of the bound, 40 + 4 * 40 = 200 pixels. They keep
            // 20 and 40 pixels away from it, so rounding to whole logical units does not decide
            // the outcome.
            LoadAndDraw(with(record(180)), what, inside);
            ExpectMetafileRefused(with(record(240)), kFirstRecord + mappingBytes, L"draws at", what);
        }
        // A pen and a font as large as the bound reaches draw; larger, they are refused.
        const LONG reach = static_cast<LONG>(std::floor(160 * std::abs(c.unit)));
        for (const bool pen : {true, false}) {
            for (const LONG size : {reach, reach * 5 / 4 + 1}) {
                std::vector<std::string> records = c.mapping;
                records.push_back(pen ? Pen(size) : FontOf(-size));
                records.push_back(Select(1));
                // Summed before the drawing record is added, so it gives the place where that
                // record will start. Creating and selecting an oversized pen or font is accepted;
                // the refusal belongs to the record that draws with it.
                size_t at = kFirstRecord;
                for (const std::string& record : records) at += record.size();
                records.push_back(pen ? EmfRecord(EMR_LINETO, {logical(10, false), logical(10, true)})
                                      : TextAt(logical(10, false), logical(10, true)));
                TMetafile drawn;
                if (size == reach)
                    LoadAndDraw(EmfOf(records), c.what, drawn);
                else
                    ExpectMetafileRefused(EmfOf(records), at, pen ? L"draws with a pen" : L"draws with a font", c.what);
            }
        }
    }
}

TEST(DamagedGraphics, PlaceableFramesLoadOnlyWhereTheirSaveOpensAgain) {
    // Records that fill the placeable frame: the platform converts them to a picture of
    // the frame's size, which a save carries.
    const auto framed = [](SHORT side, WORD inch) {
        // A window from (0, 0) of the frame's size and a rectangle that fills it, so that the
        // converted picture is as large as the frame and a save has to carry the full size.
        return WmfOf({WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {static_cast<WORD>(side), static_cast<WORD>(side)}),
                      WmfRecord(0x041B, {static_cast<WORD>(side), static_cast<WORD>(side), 0, 0})},
                     side, inch);
    };
    // The frame as found: 32,767 units at 10 per inch, 3,276.7 inches.
    ExpectMetafileRefused(framed(32767, 10), 6, L"the frame (0, 0, 32767, 32767) at 10 units per inch", "83 m");
    // Every frame of a pixel or more loads, saves and opens again at the same size, or is
    // refused naming the frame when it is larger than a picture on the screen.
    const int dpi = GetDeviceCaps(TWindowDC(nullptr), LOGPIXELSX);
    for (const WORD inch : {1, 10, 96, 254, 1440, 65535}) {
        for (const SHORT side : {1, 100, 1000, 10000, 32767}) {
            const std::string what = std::to_string(side) + " at " + std::to_string(inch);
            // The side in whole pixels: 100 units at 254 per inch on a 96 dpi screen are 37. One
            // unit at 1,440 per inch gives 0, and such frames are skipped because they show less
            // than a pixel.
            const Int64 pixels = Int64{side} * dpi / inch;
            if (pixels < 1) continue;
            TStringStream file(framed(side, inch));
            TMetafile metafile;
            try {
                metafile.LoadFromStream(&file);
                // Checked from both sides: a frame that loads must be within the limit and a
                // refused one beyond it. A loader that refused too much would fail as surely as
                // one that refused too little.
                EXPECT_LE(pixels, kLargestPicturePixels) << what;
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.Message().find(L"Metafile is not valid: byte 6: the frame"), 0u) << what << e.what();
                EXPECT_GT(pixels, kLargestPicturePixels) << what;
                continue;
            }
            TStringStream saved(Saved(metafile, false));
            TMetafile copy;
            EXPECT_NO_THROW(copy.LoadFromStream(&saved)) << what;
            // Opening again is not enough; the width must survive the save unchanged, which also
            // shows that the rounding to units of the saved frame is steady at each of these
            // resolutions.
            EXPECT_EQ(copy.MMWidth(), metafile.MMWidth()) << what;
        }
    }
}
