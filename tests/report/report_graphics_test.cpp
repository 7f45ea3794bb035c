// The report engine's image routines, checked on the pixels they draw: strips cut
// into image lists (with the grey variants), transparent bitmaps, graphics
// stretched as device-independent bitmaps onto bitmaps and into metafiles, and
// the preview's button images from the program's resources.
#include <gtest/gtest.h>

#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/metafile.h"
#include "report/support/report_graphics.h"
#include "report/support/report_resources.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::Rgb;

namespace {

constexpr TColor kTransparent = clFuchsia;  // the tiles' bottom-left pixel
constexpr TColor kGrey = static_cast<TColor>(0xE0E0E0);
const TColor kTileColors[] = {clRed, clLime, clBlue, clYellow, clAqua, clBlack};

// A strip of 3 x 2 tiles of 16 x 16 (and a cut-off column and row beyond them):
// each tile transparent around an 8 x 8 square of its colour with a white bar below it.
void MakeStrip(TBitmap& Strip) {
    qvtest::Fill(Strip, 3 * 16 + 8, 2 * 16 + 5, kTransparent);
    for (int k = 0; k < 6; ++k) {
        const int left = k % 3 * 16, top = k / 3 * 16;
        Strip.Canvas()->Brush()->SetColor(kTileColors[k]);
        Strip.Canvas()->FillRect(TRect(left + 4, top + 2, left + 12, top + 10));
        Strip.Canvas()->Brush()->SetColor(clWhite);
        Strip.Canvas()->FillRect(TRect(left + 4, top + 11, left + 12, top + 13));
    }
    Strip.Canvas()->Brush()->SetColor(clRed);
    Strip.Canvas()->FillRect(TRect(48, 0, 56, 37));  // pieces of tiles only
    Strip.Canvas()->FillRect(TRect(0, 32, 56, 37));
}

struct ImageCheck : qvtest::BitmapFixture {
    ImageCheck() : BitmapFixture(16, 16, clGray) {}
    // Draws image Index of List alone on grey.
    void Show(TImageList& List, int Index) {
        Reset(16, 16, clGray);
        List.Draw(bitmap.Canvas(), 0, 0, Index);
    }
};

}  // namespace

TEST(ReportGraphics, StripsAreCutIntoTilesRowByRowWithoutTheirTransparentColour) {
    TBitmap strip;
    MakeStrip(strip);
    TImageList list(nullptr, 16, 16);
    CutImages(&strip, 16, 16, nullptr, &list);
    ASSERT_EQ(list.Count(), 6);
    ImageCheck check;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        check.Show(list, k);
        EXPECT_EQ(check.At(8, 6), Rgb(kTileColors[k]));
        EXPECT_EQ(check.At(8, 12), Rgb(clWhite));
        EXPECT_EQ(check.At(1, 1), Rgb(clGray));  // transparent
        EXPECT_EQ(check.Count(kTransparent), 0);
    }
    // Without a size nothing is cut (and nothing hangs).
    CutImages(&strip, 0, 16, nullptr, &list);
    CutImages(&strip, 16, -1, nullptr, &list);
    EXPECT_EQ(list.Count(), 6);
}

TEST(ReportGraphics, WithAGreyListEverySecondTileGoesThereWithWhiteTurnedLightGrey) {
    TBitmap strip;
    MakeStrip(strip);
    TImageList list(nullptr, 16, 16), grey(nullptr, 16, 16);
    CutImages(&strip, 16, 16, &grey, &list);
    ASSERT_EQ(list.Count(), 3);
    ASSERT_EQ(grey.Count(), 3);
    ImageCheck check;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        check.Show(k % 2 == 0 ? list : grey, k / 2);
        EXPECT_EQ(check.At(8, 6), Rgb(kTileColors[k]));
        EXPECT_EQ(check.At(8, 12), k % 2 == 0 ? Rgb(clWhite) : kGrey);
        EXPECT_EQ(check.At(1, 1), Rgb(clGray));
    }
}

TEST(ReportGraphics, TransparentBitmapsLeaveTheirTransparentColourOut) {
    TBitmap picture;
    qvtest::Fill(picture, 10, 10, kTransparent);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect(TRect(3, 3, 7, 7));
    qvtest::BitmapFixture target(20, 20, clBlue);
    DrawTransparent(target.bitmap.Canvas(), 5, 5, &picture);
    EXPECT_EQ(target.BoundsOf(clRed), TRect(8, 8, 12, 12));
    EXPECT_EQ(target.Count(clRed), 16);
    EXPECT_EQ(target.Count(clBlue), 400 - 16);

    DrawTransparent(target.bitmap.Canvas(), 0, 0, nullptr);
    TBitmap empty;
    DrawTransparent(target.bitmap.Canvas(), 0, 0, &empty);
    EXPECT_EQ(target.Count(clBlue), 400 - 16);
}

TEST(ReportGraphics, GraphicsAreStretchedIntoTheRectangle) {
    // Four colours of 2 x 2 pixels, in a colour and in a one-bit bitmap.
    TBitmap colours;
    qvtest::Fill(colours, 2, 2, clRed);
    colours.Canvas()->SetPixels(1, 0, clLime);
    colours.Canvas()->SetPixels(0, 1, clBlue);
    colours.Canvas()->SetPixels(1, 1, clYellow);
    TBitmap mono;
    mono.SetMonochrome(true);
    mono.SetSize(2, 2);
    mono.Canvas()->SetPixels(0, 0, clBlack);
    mono.Canvas()->SetPixels(1, 1, clBlack);
    TMetafile metafile;
    metafile.SetWidth(10);
    metafile.SetHeight(10);
    {
        TMetafileCanvas canvas(&metafile, nullptr);
        canvas.Brush()->SetColor(clRed);
        canvas.FillRect(TRect(0, 0, 5, 10));
        canvas.Brush()->SetColor(clBlue);
        canvas.FillRect(TRect(5, 0, 10, 10));
    }

    qvtest::BitmapFixture target(40, 40, clWhite);
    DrawGraphic(target.bitmap.Canvas(), TRect(10, 10, 30, 30), &colours);
    EXPECT_EQ(target.BoundsOf(clRed), TRect(10, 10, 20, 20));
    EXPECT_EQ(target.BoundsOf(clLime), TRect(20, 10, 30, 20));
    EXPECT_EQ(target.BoundsOf(clBlue), TRect(10, 20, 20, 30));
    EXPECT_EQ(target.BoundsOf(clYellow), TRect(20, 20, 30, 30));

    target.Reset(40, 40, clGray);
    DrawGraphic(target.bitmap.Canvas(), TRect(0, 0, 40, 20), &mono);
    EXPECT_EQ(target.BoundsOf(clBlack), TRect(0, 0, 40, 20)) << "the one-bit pattern keeps its colours";
    EXPECT_EQ(target.At(5, 5), Rgb(clBlack));
    EXPECT_EQ(target.At(25, 5), Rgb(clWhite));
    EXPECT_EQ(target.At(25, 15), Rgb(clBlack));

    target.Reset(40, 40, clWhite);
    DrawGraphic(target.bitmap.Canvas(), TRect(0, 10, 40, 30), &metafile);
    EXPECT_EQ(target.At(10, 20), Rgb(clRed));
    EXPECT_EQ(target.At(30, 20), Rgb(clBlue));
    EXPECT_EQ(target.At(10, 5), Rgb(clWhite));

    // Recorded, as for a printer, and played back; the canvas keeps its own stretch mode.
    TMetafile recording;
    recording.SetWidth(40);
    recording.SetHeight(40);
    {
        TMetafileCanvas canvas(&recording, nullptr);
        SetStretchBltMode(canvas.Handle(), HALFTONE);
        DrawGraphic(&canvas, TRect(0, 0, 40, 40), &colours);
        EXPECT_EQ(GetStretchBltMode(canvas.Handle()), HALFTONE);
    }
    target.Reset(40, 40, clWhite);
    target.bitmap.Canvas()->StretchDraw(TRect(0, 0, 40, 40), &recording);
    EXPECT_EQ(target.At(10, 10), Rgb(clRed));
    EXPECT_EQ(target.At(30, 30), Rgb(clYellow));

    DrawGraphic(target.bitmap.Canvas(), TRect(0, 0, 40, 40), nullptr);
    EXPECT_EQ(target.At(30, 30), Rgb(clYellow));
}

TEST(ReportGraphics, ThePreviewsButtonImagesComeFromTheProgramsStrip) {
    TrpResources& resources = Resources();
    TImageList* images = resources.PreviewButtonImages();
    ASSERT_EQ(images->Count(), 25);
    EXPECT_EQ(images->Width(), 16);
    EXPECT_EQ(images->Height(), 16);
    ImageCheck check;
    for (int k : {0, 1, 2, 4, 24}) {
        SCOPED_TRACE(k);
        check.Show(*images, k);
        EXPECT_EQ(check.Count(kTransparent), 0);
        EXPECT_GT(check.Count(clBlack), 10) << "an outline is drawn";
        EXPECT_GT(check.Count(clGray), 20) << "the background shows through";
    }
    check.Show(*images, 6);  // not used: empty
    EXPECT_EQ(check.Count(clGray), 256);

    // Another strip replaces them, or is added to them; emptied, they come back from the program.
    TBitmap strip;
    MakeStrip(strip);
    resources.SetPreviewButtonImages(&strip, true);
    EXPECT_EQ(images->Count(), 6);
    resources.SetPreviewButtonImages(&strip, false);
    EXPECT_EQ(images->Count(), 12);
    resources.SetPreviewButtonImages(nullptr, true);
    EXPECT_EQ(resources.PreviewButtonImages()->Count(), 25);
}
