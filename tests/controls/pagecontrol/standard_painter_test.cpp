// The standard painter's measures and navigator layout, through the Tabs
// style's classic road and the style services; the tab control's client
// rectangle streamed round and its painting into a WM_PRINTCLIENT context.
#include "controls/pagecontrol/styles/standard_painter.h"

#include <gtest/gtest.h>

#include "controls/pagecontrol/styles/style_services.h"
#include "controls/pagecontrol/styles/tabs_painter.h"
#include "controls/pagecontrol/tab_control.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"

namespace {

// The first tests call the drawing helpers directly: colour brightening, border lines that eat
// into a rectangle, and regions built from an outline. The rest go through a real tab control
// fixed to style 1, changing its tabs and options and then reading the measures and button
// positions its painter has worked out. The last test compares two routes to the same picture, the
// window's own pixels and a WM_PRINTCLIENT bitmap. Except for that one, the tests need a window
// handle but no visible form.
TEST(StyleServicesTest, BrightenColorKeepsHueAndStopsAtFullBrightness) {
    EXPECT_EQ(BrightenColor(clBlack, 85), static_cast<TColor>(RGB(0, 0, 0)));
    EXPECT_EQ(BrightenColor(RGB(100, 100, 100), 50), static_cast<TColor>(RGB(150, 150, 150)));
    EXPECT_EQ(BrightenColor(RGB(255, 0, 0), 50), static_cast<TColor>(RGB(255, 0, 0)));
    // A percentage of 0 should change nothing, but a channel may come back one off through
    // rounding, hence the limit of 1.
    const TColor same = BrightenColor(RGB(10, 200, 90), 0);
    EXPECT_LE(std::abs(GetGValue(same) - 200), 1);
    EXPECT_LE(std::abs(GetRValue(same) - 10), 1);
}

TEST(StyleServicesTest, RectLinesShrinkTheRectangleSideBySide) {
    qvtest::BitmapFixture f(20, 20, clWhite);
    TqxCanvas canvas(f.bitmap.Canvas());
    TRect r(2, 2, 12, 10);
    // The sides are drawn in turn and each takes its pixels off r, which is changed in place. Left
    // uses column 2 and leaves (3, 2, 12, 10); top uses row 2 from column 3 and leaves (3, 3, 12,
    // 10); right uses column 11 from row 3 and leaves (3, 3, 11, 10). No bottom line is asked for,
    // so Bottom stays 10.
    DrawRectLines(&canvas, r, {qxSideLeft, qxSideTop, qxSideRight}, false, {clRed, clLime, clBlue});
    EXPECT_EQ(r, TRect(3, 3, 11, 10));
    EXPECT_EQ(f.BoundsOf(clRed), TRect(2, 2, 3, 10)) << "the left line covers the full height";
    EXPECT_EQ(f.BoundsOf(clLime), TRect(3, 2, 12, 3)) << "the top line starts right of the left edge";
    EXPECT_EQ(f.BoundsOf(clBlue), TRect(11, 3, 12, 10)) << "the right line starts below the top";
}

TEST(StyleServicesTest, OutlineRegionsWithAndWithoutTheirBorderPixels) {
    TPoints points;
    TLinePositions lines;
    // Four points make three segments, tagged left, top and right in the order they are walked.
    // The shape is open at the bottom.
    AddOutlinePoints(points, {TPoint(0, 10), TPoint(0, 0), TPoint(10, 0), TPoint(10, 10)}, lines, {lpL, lpT, lpR});
    // The last argument decides whether pixels on the outline itself are left out: (10, 5) lies on
    // the right line, so it is in the outer region but not in the interior one.
    std::unique_ptr<TqxRegion> interior(CreateOutlineRegion(points, lines, true));
    std::unique_ptr<TqxRegion> outer(CreateOutlineRegion(points, lines, false));
    EXPECT_FALSE(interior->PtInRegionXY(0, 5)) << "the left border pixel is left out";
    EXPECT_FALSE(interior->PtInRegionXY(5, 0));
    EXPECT_TRUE(interior->PtInRegionXY(1, 1));
    EXPECT_TRUE(outer->PtInRegionXY(10, 5)) << "the right border pixel is included";
    EXPECT_FALSE(interior->PtInRegionXY(10, 5));
}

class StandardPainterTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        ShownFormTest::SetUp();
        control = new TqxCustomTabControl(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 360, 200);
        control->LookAndFeel()->SetNativeStyle(false);
        // A fixed style is needed because style 0 would let the look-and-feel choose the painter,
        // and Painter() casts without checking.
        control->SetStyle(1);
        control->HandleNeeded();
    }
    TqxPCStandardPainter* Painter() { return static_cast<TqxPCStandardPainter*>(control->Painter()); }
    // The screen canvas is shared, so the control's font is assigned on each call before
    // measuring. Otherwise the width would be that of whichever font was used last.
    Integer TextWidth(const String& AText) {
        TqxScreenCanvas* screen = GetScreenCanvas();
        screen->GetFont()->Assign(control->QxCanvas()->GetFont());
        return screen->TextWidth(AText);
    }

    TqxCustomTabControl* control = nullptr;
};

TEST_F(StandardPainterTest, TabsMeasureTheirCaptionWithinTheLimits) {
    ASSERT_EQ(control->Painter()->ClassType(), TqxPCTabsPainter::StaticClass());
    control->Tabs()->Add(L"&File");
    control->Tabs()->Add(L"");
    control->Tabs()->Add(L"A considerably long caption");
    TqxTabs* tabs = control->Tabs();
    // The ampersand marks the accelerator and takes no width, so "File" is measured. A tab is its
    // caption plus 12 but at least 42: the empty caption would give 12 and gets 42.
    EXPECT_EQ(tabs->GetTab(0)->NormalWidth, std::max(42, TextWidth(L"File") + 12));
    EXPECT_EQ(tabs->GetTab(1)->NormalWidth, 42);
    EXPECT_EQ(tabs->GetTab(2)->NormalWidth, TextWidth(L"A considerably long caption") + 12);
    control->SetTabWidth(10);
    EXPECT_EQ(tabs->GetTab(2)->NormalWidth, 10) << "TabWidth knows no lower bound";
    // Taken before TabHeight is set, as the height the tabs need by themselves. A smaller
    // TabHeight is then ignored and a larger one is used as given.
    const Integer natural = tabs->TabNormalHeight;
    control->SetTabHeight(static_cast<SmallInt>(natural - 5));
    EXPECT_EQ(tabs->TabNormalHeight, natural);
    control->SetTabHeight(static_cast<SmallInt>(natural + 9));
    EXPECT_EQ(tabs->TabNormalHeight, natural + 9);
}

TEST_F(StandardPainterTest, NavigatorButtonsLineUpAtTheStripsEnd) {
    // Twelve tabs of at least 42 pixels need 504 or more in a control 360 wide, so the strip
    // overflows and the two scroll buttons join the two requested by the options.
    for (int i = 0; i < 12; ++i) control->Tabs()->Add(L"Tab number " + std::to_wstring(i));
    control->SetOptions({pcoGoDialog, pcoCloseButton});
    TqxPCStandardPainter* painter = Painter();
    // Stops the test here if the count is wrong, since the lines below index up to 3.
    ASSERT_EQ(painter->NavigatorButtonPositions.size(), 4u);
    const TqxPCNavigatorButton expected[] = {nbGoDialog, nbTopLeft, nbBottomRight, nbClose};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(painter->NavigatorButtonPositions[i].Button, expected[i]);
    EXPECT_EQ(painter->NavigatorButtonPositions[3].Bounds, TRect(340, 0, 360, 20)) << "close at the right edge";
    // From the right edge, close takes 340 to 360, the two scroll buttons share 300 to 340, and
    // the go-dialog button is 12 wide at 288 to 300.
    EXPECT_EQ(painter->NavigatorButtonPositions[0].Bounds, TRect(360 - 72, 0, 360 - 60, 20));
    // Starts as a different button, so the check for nbClose shows that IsOverButton wrote its
    // result.
    TqxPCNavigatorButton button = nbTopLeft;
    EXPECT_TRUE(painter->IsOverButton(345, 5, button));
    EXPECT_EQ(button, nbClose);
    EXPECT_FALSE(painter->IsOverButton(360, 5, button));
    EXPECT_FALSE(painter->IsOverButton(345, 20, button)) << "the bottom edge is not over the button";
    // On the left side the order is reversed, with close again at the outer edge.
    control->SetNavigatorPosition(npLeftTop);
    EXPECT_EQ(painter->NavigatorButtonPositions[0].Button, nbClose);
    EXPECT_EQ(painter->NavigatorButtonPositions[0].Bounds.Left, 0);
    control->SetOptions({});
    control->Tabs()->Clear();
    EXPECT_TRUE(painter->NavigatorButtonPositions.empty());
    EXPECT_EQ(painter->GetButtonsRegionWidth({}), 0);
}

TEST_F(StandardPainterTest, ThePrintedClientAreaIsWhatTheScreenShows) {
    control->Tabs()->Add(L"One");
    control->Tabs()->Add(L"Two");
    Show();
    // Finishes any pending painting, so the capture does not catch a half-drawn window.
    control->Update();
    const qvtest::Pixels screen = qvtest::CaptureClient(control->Handle());
    TBitmap bitmap;
    // Fuchsia shows up as a difference wherever the printed output leaves a pixel untouched.
    qvtest::Fill(bitmap, control->Width(), control->Height(), clFuchsia);
    SendMessageW(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.Canvas()->Handle()), PRF_CLIENT);
    int differing = 0;
    for (int y = 0; y < control->Height(); ++y)
        for (int x = 0; x < control->Width(); ++x)
            differing += static_cast<COLORREF>(bitmap.Canvas()->Pixels(x, y)) != screen.At(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
