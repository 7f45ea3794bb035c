// A tab's image and caption on the screen's pixels: centred when they fit, cut
// with an ellipsis, left out when not even the ellipsis fits, embossed when
// disabled, turned on a side strip; an image list freed while in use.
#include <gtest/gtest.h>

#include <climits>

#include "framework/vcl/image_list.h"
#include "tests/controls/pagecontrol/test_painter.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// A colour no system colour of the test display has.
constexpr TColor kTabColor = 0xE0C0A0;
// Images are one solid colour, so a drawn image can be found by its bounds and counted as exactly
// 16 * 16 = 256 pixels.
constexpr TColor kImageColor = clRed;

// TTestPainter takes its measures from static members, so the tests set tab widths by caption
// before adding the tabs and thereby decide how much room the content gets. They then compare the
// rectangles the painter calculates with the pixels of a screen capture.
class TabContentTest : public TabControlTest {
protected:
    void SetUp() override {
        TabControlTest::SetUp();
        TTestPainter::TabHeight = 24;
        TTestPainter::TabColor = kTabColor;
        images = new TImageList(nullptr, 16, 16);
        // Without a mask all 256 pixels of the image are drawn, which the exact counts rely on.
        images->SetMasked(false);
        TBitmap red;
        qvtest::Fill(red, 16, 16, kImageColor);
        images->Add(&red, nullptr);
        control->HandleNeeded();
    }
    void TearDown() override {
        // The base class is torn down first and the list deleted after it. The list was created
        // without an owner, so the fixture has to free it; a test that has already done so sets
        // images to null, which makes the delete do nothing.
        TabControlTest::TearDown();
        delete images;
    }
    // Shows the form and captures the control.
    void Capture() {
        if (!form->Visible()) Show();
        // Invalidate and Update force a full repaint before the capture, so pixels never shows the
        // state before the latest change.
        control->Invalidate();
        control->Update();
        pixels = qvtest::CaptureClient(control->Handle());
    }
    // Returns the box around the pixels that have AColor or, with AOther, around those that do
    // not. Right and Bottom are exclusive: a single match at (5, 7) gives (5, 7, 6, 8). With no
    // match the result keeps its inverted start values, Left above Right, so callers check Left <
    // Right before using its width or height.
    TRect Bounds(TColor AColor, bool AOther, const TRect& AArea) {
        const COLORREF rgb = qvtest::Rgb(AColor);
        TRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = std::max<int>(AArea.Top, 0); y < std::min<int>(AArea.Bottom, pixels.height); ++y)
            for (int x = std::max<int>(AArea.Left, 0); x < std::min<int>(AArea.Right, pixels.width); ++x)
                if ((pixels.At(x, y) == rgb) != AOther) {
                    r.Left = std::min<Integer>(r.Left, x);
                    r.Top = std::min<Integer>(r.Top, y);
                    r.Right = std::max<Integer>(r.Right, x + 1);
                    r.Bottom = std::max<Integer>(r.Bottom, y + 1);
                }
        return r;
    }
    // Counts exact matches only, so blended pixels at the edges of glyphs are not included.
    int Count(TColor AColor, const TRect& AArea) {
        const COLORREF rgb = qvtest::Rgb(AColor);
        int n = 0;
        for (int y = std::max<int>(AArea.Top, 0); y < std::min<int>(AArea.Bottom, pixels.height); ++y)
            for (int x = std::max<int>(AArea.Left, 0); x < std::min<int>(AArea.Right, pixels.width); ++x)
                n += pixels.At(x, y) == rgb;
        return n;
    }
    void ContentRects(Integer VisibleIndex, TRect& AImage, TRect& AText) {
        control->Painter()->CalculateTabContentRects(VisibleIndex, AImage, AText);
    }
    TqxTab* Tab(Integer VisibleIndex) { return control->Tabs()->GetVisibleTab(VisibleIndex); }

    TImageList* images = nullptr;
    qvtest::Pixels pixels;
};

TEST_F(TabContentTest, AFittingCaptionIsCentredWithItsImage) {
    TTestPainter::Widths = {{L"Tab", 120}};
    AddTabs({L"Tab"});
    control->SetImages(images);
    Capture();
    const TRect tab = Tab(0)->GetFullRect();
    TRect image;
    TRect text;
    ContentRects(0, image, text);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(text.Left, image.Right + 3);
    // One pixel of difference is allowed for an odd remainder. If the image, the gap of 3 and the
    // text took 39 of the 120 pixels, 81 would be left, split 40 and 41.
    EXPECT_LE(std::abs((image.Left - tab.Left) - (tab.Right - text.Right)), 1) << "the block is centred";
    EXPECT_EQ(Bounds(kImageColor, false, tab), image);
    // The area starts at the text, because the image also differs from the tab colour and would
    // count as ink.
    const TRect ink = Bounds(kTabColor, true, TRect(text.Left, tab.Top, tab.Right, tab.Bottom));
    EXPECT_GE(ink.Left, text.Left);
    EXPECT_LE(ink.Right, text.Right);
    EXPECT_GT(Count(clBtnText, text), 0);
}

TEST_F(TabContentTest, ALongCaptionIsCutWithAnEllipsisAndAnImpossibleOneLeftOut) {
    TTestPainter::Widths = {{L"A caption far too long for its tab", 80}, {L"Another long caption", 30}};
    AddTabs({L"A caption far too long for its tab", L"Another long caption"});
    control->SetImages(images);
    // The control keeps the list but the list is now empty, so the first half of the test runs
    // without an image.
    images->Clear();
    Capture();
    TRect image;
    TRect text;
    ContentRects(0, image, text);
    const TRect tab = Tab(0)->GetFullRect();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(text.Left, tab.Left + 3) << "cut: the cut margin, no centring";
    EXPECT_LE(text.Right, tab.Right - 3);
    const TRect ink = Bounds(kTabColor, true, tab);
    ASSERT_LT(ink.Left, ink.Right);
    EXPECT_LE(ink.Right, text.Right);
    // The ellipsis: the last glyphs are dots on the base line, low in the text.
    const TRect dots = Bounds(kTabColor, true, TRect(ink.Right - 6, tab.Top, ink.Right, tab.Bottom));
    // Dots lie wholly in the lower half of the ink, whereas a letter cut off at this place would
    // reach higher.
    EXPECT_GE(dots.Top, ink.Top + ink.Height() / 2);

    // A tab of 30 with an image leaves 5 pixels for the caption: nothing, not even dots.
    TBitmap red;
    qvtest::Fill(red, 16, 16, kImageColor);
    images->Add(&red, nullptr);
    Tab(1)->SetImageIndex(0);
    Capture();
    ContentRects(1, image, text);
    EXPECT_TRUE(text.IsEmpty());
    const TRect second = Tab(1)->GetFullRect();
    EXPECT_EQ(Count(clBtnText, second), 0);
    EXPECT_EQ(Count(kImageColor, second), 16 * 16) << "the image is still drawn";
}

TEST_F(TabContentTest, ADisabledCaptionIsEmbossed) {
    TTestPainter::Widths = {{L"Off", 80}};
    AddTabs({L"Off"});
    Tab(0)->SetEnabled(false);
    Capture();
    const TRect tab = Tab(0)->GetFullRect();
    // A disabled caption is drawn twice, in the highlight and the shadow colour, and the offset is
    // measured from the boxes around the two.
    const TRect light = Bounds(clBtnHighlight, false, tab);
    const TRect shadow = Bounds(clBtnShadow, false, tab);
    ASSERT_LT(shadow.Left, shadow.Right);
    EXPECT_EQ(light.Left, shadow.Left + 1) << "the highlight copy lies one pixel right and down";
    EXPECT_EQ(light.Top, shadow.Top + 1);
    // None of the normal text colour may remain.
    EXPECT_EQ(Count(clBtnText, tab), 0);
}

TEST_F(TabContentTest, ACaptionOnALeftStripReadsUpwards) {
    TTestPainter::Widths = {{L"Wwwwwwww", 90}};
    TTestPainter::ExtentWithoutNavigator = 140;
    AddTabs({L"Wwwwwwww"});
    control->SetTabPosition(tpLeft);
    Capture();
    const TRect tab = Tab(0)->GetFullRect();
    // On a side strip the tab height of 24 becomes the width of the tab.
    EXPECT_EQ(tab.Width(), 24);
    const TRect ink = Bounds(kTabColor, true, tab);
    ASSERT_LT(ink.Left, ink.Right);
    EXPECT_GT(ink.Height(), 2 * ink.Width()) << "the caption runs along the strip";
    EXPECT_NE(Tab(0)->TextBitmap(), nullptr) << "the turned caption is cached on the tab";
    // Bottom to top: the wide capital W comes first, at the bottom; lowercase w above it.
    const TRect low = Bounds(kTabColor, true, TRect(tab.Left, ink.Bottom - 4, tab.Right, ink.Bottom));
    const TRect high = Bounds(kTabColor, true, TRect(tab.Left, ink.Top, tab.Right, ink.Top + 4));
    // Turned to read upwards, the top of the letters points left. The capital W at the bottom is
    // taller than the w at the other end, so its ink starts further left; text turned the other
    // way would fail here.
    EXPECT_LT(low.Left, high.Left) << "the capital's top reaches further to the left, the caption's top";
}

TEST_F(TabContentTest, AnImageListFreedInUseLeavesNoImagesAndRelaysOut) {
    TTestPainter::Widths = {{L"Tab", 120}};
    TTestPainter::ExtentWithoutNavigator = 140;
    AddTabs({L"Tab"});
    control->SetImages(images);
    control->SetTabPosition(tpLeft);
    EXPECT_EQ(control->ImageList()->RotationAngle(), 1) << "images turn with the captions";
    Capture();
    // The image is square, so turning it keeps the count at 256.
    EXPECT_EQ(Count(kImageColor, Tab(0)->GetFullRect()), 16 * 16);
    EXPECT_EQ(control->ImageList()->ValidTurnedImageCount(), 1);
    // Makes sure there is a cached caption, as the null check after the delete would otherwise
    // prove nothing.
    ASSERT_NE(Tab(0)->TextBitmap(), nullptr);
    delete images;
    // Keeps TearDown from deleting the list a second time.
    images = nullptr;
    EXPECT_EQ(control->Images(), nullptr);
    EXPECT_EQ(Tab(0)->TextBitmap(), nullptr) << "the layout ran again";
    EXPECT_EQ(Tab(0)->ImageIndex(), -1);
    // A new capture is needed, since pixels still holds the picture with the image in it.
    Capture();
    EXPECT_EQ(Count(kImageColor, Tab(0)->GetFullRect()), 0);
}

}  // namespace
