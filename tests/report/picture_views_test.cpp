// Line views straightened along their longer side or drawn diagonally, picture
// views placed by their stretch, aspect and centre settings, and pictures
// loaded from blob data of every kind, with and without the blob header,
// refusing short or damaged data.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/rtl/streams.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/picture.h"
#include "report/model/bands.h"
#include "report/model/picture_views.h"
#include "report/prepared/page_output.h"
#include "tests/report/engine_fixture.h"
#include "tests/report/report_fixture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/temp_folder.h"

using qvtest::Rgb;

namespace {

// Red stands out from the white targets, so the bounds of red pixels give the place where a
// picture was drawn.
void RedBitmap(TBitmap& Bitmap, Integer Width, Integer Height) { qvtest::Fill(Bitmap, Width, Height, clRed); }

// Runs Save on a memory stream and copies the result out before the stream goes. The length is
// passed along because image data contains zero bytes, which would end a plain C string.
std::string Bytes(const std::function<void(TStream*)>& Save) {
    TMemoryStream stream;
    Save(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

std::string BitmapBytes(TColor Color = clRed) {
    TBitmap b;
    qvtest::Fill(b, 16, 8, Color);
    return Bytes([&](TStream* s) { b.SaveToStream(s); });
}

std::string JpegBytes() {
    TBitmap b;
    RedBitmap(b, 16, 8);
    TJPEGImage jpeg;
    jpeg.Assign(&b);
    return Bytes([&](TStream* s) { jpeg.SaveToStream(s); });
}

std::string MetafileBytes(bool Enhanced) {
    TMetafile metafile;
    metafile.SetWidth(40);
    metafile.SetHeight(20);
    {
        // The canvas records into the metafile and hands the recording over when it is destroyed,
        // so this block has to close before the metafile is saved.
        TMetafileCanvas canvas(&metafile, nullptr);
        canvas.Brush()->SetColor(clRed);
        canvas.FillRect(TRect(0, 0, 40, 20));
    }
    // Chooses the format SaveToStream writes: enhanced, or the older Windows metafile.
    metafile.SetEnhanced(Enhanced);
    return Bytes([&](TStream* s) { metafile.SaveToStream(s); });
}

std::string IconBytes() {
    TBitmap color, mask;
    qvtest::Fill(color, 16, 16, clBlue);
    // In an icon's mask black means opaque, so the whole blue square shows. The mask has to be
    // monochrome before its handle is taken.
    qvtest::Fill(mask, 16, 16, clBlack);
    mask.SetMonochrome(true);
    ICONINFO info{TRUE, 0, 0, mask.Handle(), color.Handle()};
    TIcon icon;
    // Windows copies both bitmaps into the new icon, so color and mask can be freed at the end of
    // the function.
    icon.SetHandle(CreateIconIndirect(&info));
    return Bytes([&](TStream* s) { icon.SaveToStream(s); });
}

// Builds the 8-byte blob header: two 16-bit values, 1 and 256, then the 32-bit data length at
// offset 4. The length is a parameter of its own so that a test can state one that does not match
// the data.
std::string WithHeader(const std::string& Data, uint32_t Length) {
    std::string header(8, '\0');
    const uint16_t one = 1, kind = 256;
    std::memcpy(&header[0], &one, 2);
    std::memcpy(&header[2], &kind, 2);
    std::memcpy(&header[4], &Length, 4);
    return header + Data;
}

HRESULT Load(TrpPictureView* View, const std::string& Data) {
    TMemoryStream stream;
    if (!Data.empty()) stream.Write(Data.data(), static_cast<Integer>(Data.size()));
    // Writing leaves the position at the end, where LoadPicture would find nothing to read.
    stream.SetPosition(0);
    return View->LoadPicture(&stream);
}

// Rows whose field "pic" is a blob holding the row's picture.
class TPictureRows : public TRowsDataSet {
public:
    TPictureRows(TComponent* AOwner, std::vector<std::string> Pictures)
        : TRowsDataSet(AOwner), pictures_(std::move(Pictures)) {
        // The row count comes from the member pictures_, because the parameter has already been
        // moved from. Each row holds a placeholder 0; the picture itself goes out through
        // CopyBlobTo.
        SetRows({L"pic"}, std::vector<std::vector<Variant>>(pictures_.size(), std::vector<Variant>{Variant(0)}));
    }
    bool IsBlobField(const String& FieldName) override { return FieldName == L"pic"; }
    void CopyBlobTo(const String&, TObject* Target) override {
        // RecNo is used directly as a zero-based index, and at() throws if the dataset stands on
        // no valid row. The cast on the next line is unchecked, so Target has to be a stream.
        const std::string& bytes = pictures_.at(static_cast<size_t>(RecNo));
        static_cast<TStream*>(Target)->Write(bytes.data(), static_cast<Integer>(bytes.size()));
    }

private:
    std::vector<std::string> pictures_;
};

}  // namespace

TEST(PictureView, LoadPictureTellsTheKindByItsFirstBytes) {
    TTestReport t;
    auto* view = new TrpPictureView(t.Band);
    const std::string jpeg = JpegBytes();
    // The damaged rows keep the right first bytes and are cut short later, so the kind is
    // recognised and the failure comes from reading the picture itself. That must come back as
    // E_INVALIDARG too, not as an exception. A blob header is skipped when its length matches the
    // data, and one that states 5 for a longer jpeg is refused.
    struct Case {
        const char* name;
        std::string data;
        HRESULT result;
        const char* graphicClass;
    } cases[] = {
        {"bitmap", BitmapBytes(), S_OK, "TBitmap"},
        {"jpeg", jpeg, S_OK, "TJPEGImage"},
        {"jpeg after a blob header", WithHeader(jpeg, static_cast<uint32_t>(jpeg.size())), S_OK, "TJPEGImage"},
        {"a header of the wrong length", WithHeader(jpeg, 5), E_INVALIDARG, nullptr},
        {"wmf", MetafileBytes(false), S_OK, "TMetafile"},
        {"emf", MetafileBytes(true), S_OK, "TMetafile"},
        {"icon", IconBytes(), S_OK, "TIcon"},
        {"3 bytes", std::string("BM\x01", 3), E_INVALIDARG, nullptr},
        {"nothing", std::string(), E_INVALIDARG, nullptr},
        {"text", std::string(200, 'x'), E_INVALIDARG, nullptr},
        {"a damaged bitmap", BitmapBytes().substr(0, 40), E_INVALIDARG, nullptr},
        {"a damaged jpeg", jpeg.substr(0, 30), E_INVALIDARG, nullptr},
        {"a damaged emf", MetafileBytes(true).substr(0, 120), E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(view, BitmapBytes());  // something to lose
        EXPECT_EQ(Load(view, c.data), c.result);
        TGraphic* graphic = view->Picture()->Graphic();
        if (c.graphicClass) {
            ASSERT_NE(graphic, nullptr);
            EXPECT_EQ(ToUtf8(graphic->ClassName()), c.graphicClass);
            EXPECT_FALSE(graphic->Empty());
        } else {
            // A refused load also removes the bitmap loaded just before, so a record with bad data
            // does not show the previous record's picture.
            EXPECT_EQ(graphic, nullptr);
        }
    }
}

TEST(PictureView, PicturesArePlacedByStretchAspectAndCentre) {
    TTestReport t;
    auto* view = new TrpPictureView(t.Band);
    view->SetBounds(0, 0, 200, 200);
    TBitmap picture;
    RedBitmap(picture, 100, 50);
    view->Picture()->SetGraphic(&picture);
    // The picture is 100 by 50 in a box of 200 by 200. Stretched with its aspect kept, it grows by
    // the smaller of 200 / 100 and 200 / 50, to 200 by 100, and centring moves it down by (200 -
    // 100) / 2 = 50. At its natural size, centring gives a left of 50 and a top of (200 - 50) / 2
    // = 75.
    struct Case {
        bool stretched, keep, center;
        TRect drawn;
    } cases[] = {
        {true, true, false, TRect(0, 0, 200, 100)},    {true, true, true, TRect(0, 50, 200, 150)},
        {true, false, false, TRect(0, 0, 200, 200)},   {false, true, false, TRect(0, 0, 100, 50)},
        {false, false, true, TRect(50, 75, 150, 125)},
    };
    // Larger than the view, so a picture drawn beyond the box would widen the bounds that are
    // found.
    qvtest::BitmapFixture target(220, 220, clWhite);
    for (const Case& c : cases) {
        // The three settings as decimal digits: 110 means stretched, aspect kept, not centred.
        SCOPED_TRACE(c.stretched * 100 + c.keep * 10 + c.center);
        view->SetStretched(c.stretched);
        view->SetKeepAspectRatio(c.keep);
        view->SetCenter(c.center);
        // Wipes the red of the case before, which would otherwise be counted in the bounds.
        target.Reset(220, 220, clWhite);
        view->Paint(target.bitmap.Canvas(), 1, 1, 0, 0);
        EXPECT_EQ(target.BoundsOf(clRed), c.drawn);
    }
    // At scale 2 the natural size doubles.
    view->SetStretched(false);
    view->SetCenter(false);
    target.Reset(420, 420, clWhite);
    view->Paint(target.bitmap.Canvas(), 2, 2, 0, 0);
    EXPECT_EQ(target.BoundsOf(clRed), TRect(0, 0, 200, 100));
}

TEST(PictureView, AutoSizeTakesThePicturesSizeAndChangesMarkThePictureLoaded) {
    TTestReport t;
    auto* view = new TrpPictureView(t.Band);
    view->SetAutoSize(true);
    EXPECT_EQ(view->Width(), 0);
    // Cleared first, so the check below proves that changing the picture sets it. The change is
    // made on the picture object, so the view has to be notified by it to take the new size.
    view->PictureLoaded = false;
    TBitmap picture;
    RedBitmap(picture, 64, 32);
    view->Picture()->SetGraphic(&picture);
    EXPECT_EQ(view->Width(), 64);
    EXPECT_EQ(view->Height(), 32);
    EXPECT_TRUE(view->PictureLoaded);
    EXPECT_EQ(view->Color(), clWhite);
}

// Two rows of three views whose template picture is red: one takes the row's
// blob, one is loaded by its script before printing, one is left alone.
TEST(PictureView, PicturesLoadedDuringTheRunReachThePreparedPages) {
    qvtest::TempFolder folder;
    folder.WriteBytes(L"green.bmp", BitmapBytes(clLime));
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 40);
    // Owns the dataset, so the test does not delete it. Declared after b, it is destroyed before
    // the report.
    TComponent holder(nullptr);
    auto* rows = new TPictureRows(&holder, {BitmapBytes(clBlue), BitmapBytes(clYellow)});
    rows->SetName(L"Rows");
    static_cast<TrpDataSetItem*>(b.report->Datasets()->Add())->SetDataSet(rows);
    master->SetDataSet(rows);
    TBitmap red;
    RedBitmap(red, 16, 8);
    // All three views start with the same red picture, so a red pixel on a prepared page means the
    // template's picture was used there.
    auto addView = [&](const wchar_t* Name, Extended Left) {
        auto* view = new TrpPictureView(master);
        view->SetName(Name);
        view->SetBounds(Left, 0, 32, 16);
        view->Picture()->SetGraphic(&red);
        return view;
    };
    auto* fromBlob = addView(L"FromBlob", 0);
    fromBlob->SetDataSet(rows);
    fromBlob->SetDataField(L"pic");
    // OnBeforePrint holds the name of a procedure in the report's script, so it has to match the
    // one declared in the text below.
    addView(L"FromScript", 50)->OnBeforePrint = L"LoadGreen";
    addView(L"Untouched", 100);
    b.report->ScriptText()->SetText(
        L"procedure LoadGreen(Sender: TComponent);\r\n"
        L"begin\r\n"
        L"  FromScript.LoadFromFile('" +
        folder.File(L"green.bmp") +
        L"');\r\n"
        L"end;\r\n"
        L"begin\r\n"
        L"end.");
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());

    qvtest::BitmapFixture shown(800, 400, clWhite);
    PaintPreparedPage(b.report->PreviewPages(), 0, shown.bitmap.Canvas(), 1, 1, 0, 0);
    // The points are the middles of the views. Each is 32 by 16, so its centre is 16 to the right
    // of its left edge and 8 down, and the second row lies one band height of 40 lower, at 48.
    const struct {
        const char* view;
        int x, y;
        TColor color;
    } expected[] = {
        {"blob, first row", 16, 8, clBlue},   {"blob, second row", 16, 48, clYellow},
        {"script, first row", 66, 8, clLime}, {"script, second row", 66, 48, clLime},
        {"untouched", 116, 8, clRed},         {"untouched, second row", 116, 48, clRed},
    };
    for (const auto& e : expected) EXPECT_EQ(shown.At(e.x, e.y), Rgb(e.color)) << e.view;

    // The source page keeps each template picture once; the pages carry only
    // the four pictures the run loaded.
    TMemoryStream saved;
    b.report->PreviewPages()->SaveToStream(&saved);
    const std::string text(static_cast<const char*>(saved.Memory()), static_cast<size_t>(saved.Size()));
    size_t carried = 0;
    for (size_t at = text.find("Picture.PropData"); at != std::string::npos; at = text.find("Picture.PropData", at + 1))
        ++carried;
    // Three template pictures, plus a blob and a script picture for each of the two rows. The
    // untouched view adds none; if each printed view carried its own picture, there would be 3 + 6
    // = 9.
    EXPECT_EQ(carried, 3u + 4u);
}

TEST(LineView, StraightLinesKeepTheirLongerSideAndDiagonalsCrossTheBox) {
    TTestReport t;
    auto* line = new TrpLineView(t.Band);
    qvtest::BitmapFixture target(260, 160, clWhite);
    // Wider than high, so the line becomes horizontal: the height of 5 drops to 0, and just the
    // top frame side is drawn, one pixel thick.
    line->SetBounds(10, 10, 200, 5);
    line->Paint(target.bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(line->Height(), 0);
    EXPECT_EQ(line->Frame()->Typ, TrpFrameTypes{ftTop});
    EXPECT_EQ(target.BoundsOf(clBlack), TRect(10, 10, 210, 11));

    // The same rule the other way round: the width of 1 drops to 0 and the left side is drawn.
    line->SetBounds(10, 10, 1, 100);
    target.Reset(260, 160, clWhite);
    line->Paint(target.bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(line->Width(), 0);
    EXPECT_EQ(line->Frame()->Typ, TrpFrameTypes{ftLeft});
    EXPECT_EQ(target.BoundsOf(clBlack), TRect(10, 10, 11, 110));

    // Set before the new bounds, so the box keeps both sides and is not straightened.
    line->SetDiagonal(true);
    line->SetBounds(10, 10, 100, 100);
    line->Frame()->Width = 2;
    target.Reset(260, 160, clWhite);
    line->Paint(target.bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(line->Width(), 100);
    EXPECT_TRUE(target.At(50, 50) == Rgb(clBlack));
    // Counts black in the single pixel column at x = 50. The line runs at 45 degrees from 10, 10,
    // so it crosses there at y = 50, and a frame width of 2 covers two pixels.
    EXPECT_EQ(target.Count(clBlack, TRect(50, 0, 51, 160)), 2);
    // No frame colour or width: nothing.
    line->Frame()->Width = 0;
    target.Reset(260, 160, clWhite);
    line->Paint(target.bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(target.Count(clBlack), 0);
}
