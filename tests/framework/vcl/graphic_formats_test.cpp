/*
 * Round-trip and failure tests for the graphic classes: bitmaps, cursors, JPEG images, metafiles,
 * icons and the picture that holds one of them. Several tests share a 16 x 16 four-colour image:
 * one helper paints it, the graphic goes through a stream, file, conversion or draw, and the other
 * helper samples the result. Streams are rewound between writing and reading, because saving
 * leaves the position at the end. Damaged input must raise a specific exception, and several tests
 * then check that the target still holds its earlier image.
 */
#include <gtest/gtest.h>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/picture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/temp_folder.h"

using qvtest::Fill;
using qvtest::Near;

namespace {

// Four 8 x 8 blocks: red, green / blue, white.
void PaintFormatQuadrants(TBitmap& bitmap) {
    // The white ground doubles as the fourth block, so only three rectangles are painted over it.
    Fill(bitmap, 16, 16, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    const std::pair<TRect, TColor> blocks[] = {
        {Rect(0, 0, 8, 8), clRed}, {Rect(8, 0, 16, 8), clLime}, {Rect(0, 8, 8, 16), clBlue}};
    for (const auto& [rect, color] : blocks) {
        canvas->Brush()->SetColor(color);
        canvas->FillRect(rect);
    }
}

// Samples one pixel well inside each block, so colours bleeding across block edges in a lossy
// format do not count. A tolerance of 0 asks for the exact colour. A failure prints the pixel in
// hex, with blue in the high byte and red in the low one.
void ExpectQuadrants(TBitmap& bitmap, int tolerance) {
    TCanvas* canvas = bitmap.Canvas();
    EXPECT_TRUE(Near(clRed, canvas->Pixels(3, 3), tolerance)) << std::hex << canvas->Pixels(3, 3);
    EXPECT_TRUE(Near(clLime, canvas->Pixels(12, 3), tolerance)) << std::hex << canvas->Pixels(12, 3);
    EXPECT_TRUE(Near(clBlue, canvas->Pixels(3, 12), tolerance)) << std::hex << canvas->Pixels(3, 12);
    EXPECT_TRUE(Near(clWhite, canvas->Pixels(12, 12), tolerance)) << std::hex << canvas->Pixels(12, 12);
}

}  // namespace

TEST(Bitmap, SavesAndLoadsEveryPixelFormat) {
    for (TPixelFormat format : {pfDevice, pf24bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        TBitmap original;
        PaintFormatQuadrants(original);
        // The format changes after painting, so the conversion has to carry the pixels over as
        // well as the save and load.
        original.SetPixelFormat(format);
        TMemoryStream stream;
        original.SaveToStream(&stream);
        stream.SetPosition(0);
        TBitmap loaded;
        loaded.LoadFromStream(&stream);
        // Loading must consume exactly what saving wrote; otherwise data following the bitmap in
        // the same stream would be misread.
        EXPECT_EQ(stream.Size(), stream.Position());
        EXPECT_EQ(16, loaded.Width());
        EXPECT_EQ(16, loaded.Height());
        ExpectQuadrants(loaded, 0);
    }
    // One bit a pixel: dark becomes black, white stays white.
    TBitmap mono;
    PaintFormatQuadrants(mono);
    mono.SetMonochrome(true);
    TMemoryStream stream;
    mono.SaveToStream(&stream);
    stream.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(&stream);
    EXPECT_EQ(pf1bit, loaded.PixelFormat());
    EXPECT_EQ(clBlack, loaded.Canvas()->Pixels(3, 3));
    EXPECT_EQ(clWhite, loaded.Canvas()->Pixels(12, 12));
}

TEST(Bitmap, ScanLinesAreRowsOfPixelsTopFirst) {
    TBitmap bitmap;
    Fill(bitmap, 3, 2, clWhite);
    // At three bytes a pixel, pixel x of a row starts at byte 3 * x, so x = 1 covers bytes 3 to 5.
    auto* row = static_cast<Byte*>(bitmap.ScanLine(1));
    row[3] = 0x10;  // pixel (1, 1): blue, green, red
    row[4] = 0x20;
    row[5] = 0x30;
    // A TColor keeps red in its lowest byte, the reverse of the order in memory: blue 0x10, green
    // 0x20 and red 0x30 read back as 0x102030.
    EXPECT_EQ(static_cast<TColor>(0x102030), bitmap.Canvas()->Pixels(1, 1));
    bitmap.Canvas()->SetPixels(2, 0, clRed);
    // The other direction: a pixel set through the canvas shows in the row memory. Pixel 2 starts
    // at byte 6 with blue, and its red is byte 8.
    auto* top = static_cast<Byte*>(bitmap.ScanLine(0));
    EXPECT_EQ(0xFF, top[8]);
    EXPECT_EQ(0x00, top[6]);
    // A height of 2 leaves rows 0 and 1 valid, so the height itself is the first index out of
    // range.
    EXPECT_THROW(bitmap.ScanLine(2), ERangeError);

    TBitmap device;  // a device bitmap turns into 32 bits a pixel
    device.SetSize(2, 2);
    // Called for its side effect alone: asking for row memory is what forces the conversion
    // checked next.
    device.ScanLine(0);
    EXPECT_EQ(pf32bit, device.PixelFormat());
}

TEST(Bitmap, DormantAndReleasedHandles) {
    TBitmap bitmap;
    PaintFormatQuadrants(bitmap);
    bitmap.Dormant();
    EXPECT_FALSE(bitmap.HandleAllocated());
    ExpectQuadrants(bitmap, 0);  // back on first use
    EXPECT_TRUE(bitmap.HandleAllocated());

    // The caller owns the handle from here on, so it goes straight into a wrapper. The bitmap is
    // left empty, while the GDI object lives on with its size intact.
    const TGdiObject<HBITMAP> released(bitmap.ReleaseHandle());
    ASSERT_TRUE(released);
    EXPECT_TRUE(bitmap.Empty());
    BITMAP info{};
    ASSERT_NE(0, GetObjectW(released, sizeof(info), &info));
    EXPECT_EQ(16, info.bmWidth);

    TBitmap resized;
    PaintFormatQuadrants(resized);
    // Going from 16 x 16 to 8 x 20 cuts off the right-hand blocks and adds rows 16 to 19, so (3,
    // 18) lies in the new part.
    resized.SetSize(8, 20);  // keeps what fits, new parts white
    EXPECT_EQ(clRed, resized.Canvas()->Pixels(3, 3));
    EXPECT_EQ(clBlue, resized.Canvas()->Pixels(3, 12));
    EXPECT_EQ(clWhite, resized.Canvas()->Pixels(3, 18));
}

TEST(Bitmap, RejectsDamagedFilesAndKeepsItsPicture) {
    TBitmap good;
    PaintFormatQuadrants(good);
    TMemoryStream saved;
    good.SaveToStream(&saved);
    // Copies the saved bytes with an explicit length, since a bitmap file contains zero bytes that
    // would end a plain C string.
    const std::string whole(static_cast<const char*>(saved.Memory()), static_cast<size_t>(saved.Size()));

    std::string wrongMagic = whole;
    wrongMagic[0] = 'X';
    std::string hugeWidth = whole;
    // The width is a little-endian 32-bit field at bytes 18 to 21, after the 14-byte file header
    // and the 4-byte size field. Setting its lowest and highest bytes turns 16 into 0x7F00007F,
    // over two thousand million pixels.
    hugeWidth[18] = '\x7F';
    hugeWidth[21] = '\x7F';
    // Ten bytes end inside the 14-byte file header, while dropping the last seven leaves the
    // headers whole and cuts the pixel data short.
    for (const std::string& bytes : {whole.substr(0, 10), whole.substr(0, whole.size() - 7), wrongMagic, hugeWidth}) {
        TStringStream stream(bytes);
        TBitmap target;
        // Painted before the load, so that a failed load which had already cleared or partly
        // replaced the image would show.
        PaintFormatQuadrants(target);
        EXPECT_THROW(target.LoadFromStream(&stream), EInvalidGraphic);
        ExpectQuadrants(target, 0);
    }
}

TEST(Bitmap, LoadsResourcesAndCursors) {
    TBitmap bitmap;
    // A null module name means the running executable, so these resources must be linked into the
    // test program.
    bitmap.LoadFromResourceName(GetModuleHandleW(nullptr), L"QUADRANTS");
    EXPECT_EQ(4, bitmap.Width());
    EXPECT_EQ(2, bitmap.Height());
    EXPECT_EQ(clRed, bitmap.Canvas()->Pixels(0, 0));
    EXPECT_EQ(clLime, bitmap.Canvas()->Pixels(3, 1));
    EXPECT_THROW(bitmap.LoadFromResourceName(GetModuleHandleW(nullptr), L"MISSING"), EResNotFound);

    {
        const TCursorHandle cursor(LoadCursorResource(GetModuleHandleW(nullptr), L"POINTER"));
        const TIconInfo info(cursor);
        ASSERT_TRUE(info);
        // Windows describes icons and cursors with the same structure; fIcon is false for a
        // cursor, and only then do the hotspot fields carry meaning.
        EXPECT_FALSE(info->fIcon);
        EXPECT_EQ(3u, info->xHotspot);
        EXPECT_EQ(5u, info->yHotspot);
    }
    EXPECT_THROW(LoadCursorResource(GetModuleHandleW(nullptr), L"MISSING"), EResNotFound);
    EXPECT_NE(nullptr, SystemCursor(crHourGlass));

    // A cursor file kept as data.
    {
        const TCursorHandle cursor(LoadCursorDataResource(GetModuleHandleW(nullptr), L"POINTER_DATA"));
        const TIconInfo info(cursor);
        ASSERT_TRUE(info);
        EXPECT_FALSE(info->fIcon);
        EXPECT_EQ(3u, info->xHotspot);
        EXPECT_EQ(5u, info->yHotspot);
    }
    EXPECT_THROW(LoadCursorDataResource(GetModuleHandleW(nullptr), L"MISSING"), EResNotFound);
    // These names must exist as resources: data that is found but unfit gives EInvalidGraphic,
    // whereas a missing name gives EResNotFound as above.
    for (const wchar_t* damaged : {L"SHORT_CURSOR_DATA", L"LYING_CURSOR_DATA", L"ICON_DATA"})
        EXPECT_THROW(LoadCursorDataResource(GetModuleHandleW(nullptr), damaged), EInvalidGraphic) << damaged;
}

TEST(JPEGImage, CompressesSavesLoadsAndDecodes) {
    TBitmap original;
    PaintFormatQuadrants(original);
    TJPEGImage jpeg;
    jpeg.Assign(&original);
    jpeg.SetCompressionQuality(95);
    TMemoryStream stream;
    jpeg.SaveToStream(&stream);
    ASSERT_GT(stream.Size(), 100);
    // A JPEG file starts with the bytes FF D8, which read as a little-endian word give 0xD8FF.
    EXPECT_EQ(0xD8FF, *static_cast<const Word*>(stream.Memory()));

    stream.SetPosition(0);
    TJPEGImage loaded;
    loaded.LoadFromStream(&stream);
    EXPECT_EQ(16, loaded.Width());
    EXPECT_EQ(16, loaded.Height());
    TBitmap target;
    // Black differs from all four block colours, so a draw that did nothing would fail every
    // sample.
    Fill(target, 16, 16, clBlack);
    target.Canvas()->Draw(0, 0, &loaded);
    ExpectQuadrants(target, 40);  // lossy, but the colours stay

    TBitmap copy;  // a bitmap takes the decoded picture
    copy.Assign(&loaded);
    ExpectQuadrants(copy, 40);

    // Refused on load, the old image kept: no image; a second frame header; a quantisation
    // table named by the frame that the file does not define (each loaded, then refused
    // when first drawn).
    const std::string whole(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    // FF C0 opens a baseline frame header and FF DB a quantisation table segment; the edits below
    // are made relative to these two positions.
    const size_t frame = whole.find("\xFF\xC0"), tables = whole.find("\xFF\xDB");
    ASSERT_NE(frame, std::string::npos);
    ASSERT_NE(tables, std::string::npos);
    // The segment length is big-endian and counts its own two bytes but not the marker, hence the
    // extra 2. A three-component frame has length 0x0011, so 19 bytes are copied.
    const size_t frameBytes = 2 + (static_cast<Byte>(whole[frame + 2]) << 8 | static_cast<Byte>(whole[frame + 3]));
    std::string twoFrames = whole;
    twoFrames.insert(frame, whole.substr(frame, frameBytes));
    std::string undefinedTable = whole;
    // Marker and length take four bytes, so the byte at offset 4 holds the table's precision and
    // number. Setting its low bits renumbers table 0 as 3, while the frame still asks for 0.
    undefinedTable[tables + 4] = static_cast<char>(undefinedTable[tables + 4] | 0x03);  // table 0 defined as 3
    const std::pair<const char*, std::string> damaged[] = {
        {"not a jpeg", std::string("\xFF\xD8not a jpeg at all", 19)},
        {"two frame headers", twoFrames},
        {"an undefined quantisation table", undefinedTable},
    };
    for (const auto& [what, bytes] : damaged) {
        TStringStream file(bytes);
        EXPECT_THROW(loaded.LoadFromStream(&file), EInvalidGraphic) << what;
        EXPECT_EQ(16, loaded.Width()) << what;  // the old image stays
        // Wiped on each pass, or the picture drawn on the previous one would satisfy the check
        // even if this draw did nothing.
        Fill(target, 16, 16, clBlack);
        target.Canvas()->Draw(0, 0, &loaded);
        ExpectQuadrants(target, 40);
    }
}

TEST(JPEGImage, GrayscaleDropsTheColour) {
    TBitmap original;
    PaintFormatQuadrants(original);
    TJPEGImage jpeg;
    jpeg.SetGrayscale(true);
    jpeg.Assign(&original);
    TMemoryStream stream;
    jpeg.SaveToStream(&stream);
    stream.SetPosition(0);
    TJPEGImage loaded;
    loaded.LoadFromStream(&stream);
    TColor pixel = loaded.Bitmap()->Canvas()->Pixels(3, 3);
    // Red, green and blue sit in successive bytes from the lowest up; equal values in all three
    // mean a pure grey, whatever its brightness.
    EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF);
    EXPECT_EQ(pixel & 0xFF, (pixel >> 16) & 0xFF);
}

TEST(Metafile, RecordsAndReplaysIntoABitmap) {
    TMetafile metafile;
    metafile.SetWidth(40);
    metafile.SetHeight(40);
    {
        // The canvas lives only inside this block, so recording has ended before the metafile is
        // examined and replayed.
        TMetafileCanvas canvas(&metafile, nullptr);
        canvas.Brush()->SetColor(clRed);
        canvas.FillRect(Rect(0, 0, 20, 40));
        canvas.Brush()->SetColor(clBlue);
        canvas.FillRect(Rect(20, 0, 40, 40));
    }
    ASSERT_FALSE(metafile.Empty());
    EXPECT_EQ(40, metafile.Width());

    // Draws onto a fresh white bitmap and samples each half well away from the seam at x = 20, so
    // edge rounding in the scaling cannot matter.
    auto replay = [](TMetafile& m) {
        TBitmap target;
        Fill(target, 40, 40, clWhite);
        target.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &m);
        EXPECT_EQ(clRed, target.Canvas()->Pixels(5, 20));
        EXPECT_EQ(clBlue, target.Canvas()->Pixels(34, 20));
    };
    replay(metafile);

    for (bool enhanced : {true, false}) {
        SCOPED_TRACE(enhanced ? "enhanced" : "placeable");
        metafile.SetEnhanced(enhanced);
        TMemoryStream stream;
        metafile.SaveToStream(&stream);
        // The first four bytes tell the formats apart: an enhanced metafile opens with its header
        // record, type 1, and a placeable one with the key 0x9AC6CDD7.
        DWORD key = *static_cast<const DWORD*>(stream.Memory());
        EXPECT_EQ(enhanced ? 1u : 0x9AC6CDD7u, key);
        stream.SetPosition(0);
        TMetafile loaded;
        loaded.LoadFromStream(&stream);
        EXPECT_EQ(enhanced, loaded.Enhanced());
        replay(loaded);
    }
    TStringStream garbage(std::string(64, 'x'));
    EXPECT_THROW(metafile.LoadFromStream(&garbage), EInvalidGraphic);
}

TEST(Icon, SavesLoadsAndDrawsWithItsMask) {
    // An icon of a blue square on a transparent ground.
    TBitmap color;
    Fill(color, 16, 16, clBlack);
    color.Canvas()->Brush()->SetColor(clBlue);
    color.Canvas()->FillRect(Rect(4, 4, 12, 12));
    TBitmap mask;
    Fill(mask, 16, 16, clWhite);
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(4, 4, 12, 12));
    // The mask has to be one bit a pixel: white becomes 1 and keeps the background, black becomes
    // 0 and lets the colour bitmap through. The colour bitmap is black wherever the mask is white,
    // so nothing is mixed into the kept background.
    mask.SetMonochrome(true);
    // TRUE asks for an icon rather than a cursor, so the hotspot zeros are ignored.
    // CreateIconIndirect copies both bitmaps, and mask and color go on owning their handles.
    ICONINFO info{TRUE, 0, 0, mask.Handle(), color.Handle()};
    TIcon icon;
    icon.SetHandle(CreateIconIndirect(&info));
    EXPECT_EQ(16, icon.Width());

    TMemoryStream stream;
    icon.SaveToStream(&stream);
    stream.SetPosition(0);
    TIcon loaded;
    loaded.LoadFromStream(&stream);
    TBitmap target;
    Fill(target, 16, 16, clRed);
    target.Canvas()->Draw(0, 0, &loaded);
    // Outside the square the red ground must survive; at (8, 8), inside the square from 4 to 11,
    // the icon's blue must replace it.
    EXPECT_EQ(clRed, target.Canvas()->Pixels(1, 1));
    EXPECT_EQ(clBlue, target.Canvas()->Pixels(8, 8));
    EXPECT_THROW(loaded.SetWidth(32), EInvalidGraphicOperation);
}

TEST(Picture, ChoosesTheGraphicByExtension) {
    qvtest::TempFolder folder;
    TBitmap bitmap;
    PaintFormatQuadrants(bitmap);
    bitmap.SaveToFile(folder.File(L"q.bmp"));
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    // The upper-case extension checks that the later lookup ignores case.
    jpeg.SaveToFile(folder.File(L"q.JPG"));

    struct Counter : TObject {
        int changes = 0;
        void Changed(TObject*) { ++changes; }
    } counter;
    TPicture picture;
    // The counter is declared before the picture and so destroyed after it, which keeps the
    // handler's target alive for as long as the picture can call it.
    picture.OnChange = TNotifyEvent(&counter, &Counter::Changed);
    picture.LoadFromFile(folder.File(L"q.bmp"));
    EXPECT_EQ(L"TBitmap", picture.Graphic()->ClassName());
    picture.LoadFromFile(folder.File(L"q.JPG"));
    EXPECT_EQ(L"TJPEGImage", picture.Graphic()->ClassName());
    EXPECT_EQ(16, picture.Width());
    int before = counter.changes;
    // Two loads must report at least one change each; the exact number is left open.
    EXPECT_GE(before, 2);
    // No file of this name was written either, so getting EInvalidGraphic instead of EFOpenError
    // shows that the extension is judged before the file is opened.
    EXPECT_THROW(picture.LoadFromFile(folder.File(L"q.xyz")), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(folder.File(L"missing.bmp")), EFOpenError);
    EXPECT_EQ(L"TJPEGImage", picture.Graphic()->ClassName());  // kept
    // Neither failed load may notify listeners, since the picture did not change.
    EXPECT_EQ(before, counter.changes);

    // A change of the graphic itself reaches the picture's listeners.
    picture.Bitmap()->SetSize(3, 3);
    EXPECT_GT(counter.changes, before);
    EXPECT_EQ(TGraphicClass::Of<TJPEGImage>(), TPicture::FindFileFormat(L".jpeg"));
    EXPECT_NE(String::npos, GraphicFilter(nullptr).find(L"*.bmp"));
}

TEST(Picture, KeepsItsGraphicInTheFormFileStreamForm) {
    for (bool jpeg : {false, true}) {
        TBitmap bitmap;
        PaintFormatQuadrants(bitmap);
        TPicture picture;
        if (jpeg) {
            TJPEGImage image;
            image.Assign(&bitmap);
            // The image is destroyed at the end of this branch, before the picture is written, so
            // the picture must keep its own copy rather than the pointer.
            picture.SetGraphic(&image);
        } else {
            picture.SetBitmap(&bitmap);
        }
        TMemoryStream stream;
        picture.WriteData(&stream);
        const char* bytes = static_cast<const char*>(stream.Memory());
        const std::string name = jpeg ? "TJPEGImage" : "TBitmap";
        // The stream starts with one length byte and then the class name without a terminator: 10
        // and TJPEGImage, or 7 and TBitmap. The graphic's own data follows, and reading uses the
        // name to pick the class to create.
        EXPECT_EQ(name.size(), static_cast<size_t>(bytes[0]));
        EXPECT_EQ(name, std::string(bytes + 1, name.size()));

        stream.SetPosition(0);
        TPicture copy;
        copy.ReadData(&stream);
        ASSERT_NE(nullptr, copy.Graphic());
        EXPECT_EQ(String(name.begin(), name.end()), copy.Graphic()->ClassName());
        TBitmap target;
        Fill(target, 16, 16, clBlack);
        target.Canvas()->Draw(0, 0, copy.Graphic());
        ExpectQuadrants(target, jpeg ? 40 : 0);
    }
    TPicture empty, other;
    TMemoryStream stream;
    empty.WriteData(&stream);
    // With no graphic there is a single byte and no name after it; reading that back must give a
    // picture without a graphic, not an error.
    EXPECT_EQ(1, stream.Size());
    stream.SetPosition(0);
    other.ReadData(&stream);
    EXPECT_EQ(nullptr, other.Graphic());
    // A well-formed header, length 6 and six letters, that names no known graphic class. The
    // explicit size of 7 counts the length byte too.
    TStringStream unknown(std::string("\x06TThing", 7));
    EXPECT_THROW(other.ReadData(&unknown), EInvalidGraphic);
}
