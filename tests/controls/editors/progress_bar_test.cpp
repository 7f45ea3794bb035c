// The progress bar: its range rules and position as a table of setter steps,
// the peak, the displayed text, the layout, and its painting on pixels (the
// solid bar with its text inverted over the fill, LEDs, the visual-style road,
// gradients, bevels, a tiled image, a vertical bar with text reading downwards),
// and its registrations.
#include "controls/editors/indicators/progress_bar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "controls/editcore/edit_repository.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/themes.h"
#include "framework/vcl/forms.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

struct ProgressBarTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        bar = new TqxProgressBar(form);
        bar->SetParent(form);
        bar->SetLeft(10);
        bar->SetTop(10);
        bar->SetWidth(325);
    }
    // A bar drawn by the standard look, without visual styles.
    void PlainLook() {
        for (TqxContainerStyle* style : {bar->Style(), bar->StyleDisabled(), bar->StyleFocused(), bar->StyleHot()}) {
            style->LookAndFeel()->SetKind(lfStandard);
            style->LookAndFeel()->SetNativeStyle(false);
        }
    }
    qvtest::Pixels Shown() {
        qvtest::PumpPending();
        return qvtest::CaptureClient(bar->Handle());
    }

    TqxProgressBar* bar = nullptr;
};

// Each step is applied in turn and then the range and position are checked.
TEST_F(ProgressBarTest, SettersKeepTheRangeAndThePosition) {
    TqxProgressBarProperties* p = bar->Properties();
    struct Step {
        const char* what;
        std::function<void()> apply;
        double min, max, position;
    };
    const Step steps[] = {
        {"defaults", [] {}, 0, 100, 0},
        {"Max 44", [&] { p->SetMax(44); }, 0, 44, 0},
        {"Position 150 is clamped", [&] { bar->SetPosition(150); }, 0, 44, 44},
        {"Position 0", [&] { bar->SetPosition(0); }, 0, 44, 0},
        {"44 steps of + 1",
         [&] {
             for (int i = 0; i < 44; ++i) bar->SetPosition(bar->Position() + 1);
         },
         0, 44, 44},
        {"Position := Max changes nothing", [&] { bar->SetPosition(p->Max()); }, 0, 44, 44},
        {"Max equal to Min is ignored", [&] { p->SetMax(0); }, 0, 44, 44},
        {"Max below Min is ignored", [&] { p->SetMax(-5); }, 0, 44, 44},
        {"Max lowered clamps the edit value", [&] { p->SetMax(30); }, 0, 30, 30},
        // An empty range clamps nothing.
        {"Min above Max drags Max up", [&] { p->SetMin(50); }, 50, 50, 30},
        {"Max above Min again clamps", [&] { p->SetMax(60); }, 50, 60, 50},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        EXPECT_EQ(p->Min(), step.min);
        EXPECT_EQ(p->Max(), step.max);
        EXPECT_EQ(bar->Position(), step.position);
        if (!VarIsNull(bar->EditValue())) {
            EXPECT_EQ(bar->EditValue().AsDouble(), step.position);
        }
    }
    EXPECT_EQ(p->OverloadValue(), 50) << "dragged down with Max, up with Min";
}

TEST_F(ProgressBarTest, ThePeakFollowsTheHighestPositionShown) {
    TqxProgressBarProperties* p = bar->Properties();
    p->SetShowPeak(true);
    Show();
    bar->SetPosition(70);
    qvtest::PumpPending();
    bar->SetPosition(20);
    qvtest::PumpPending();
    EXPECT_EQ(p->PeakValue(), 70);
    EXPECT_EQ(bar->ProgressBarViewInfo()->PeakPosition, 70);
    p->SetMax(50);
    EXPECT_EQ(p->PeakValue(), 50);
}

// The percent text is the share of the range the bar paints, not the position.
TEST_F(ProgressBarTest, ThePercentTextIsTheShareOfTheRange) {
    TqxProgressBarProperties* p = bar->Properties();
    p->SetMax(44);
    EXPECT_EQ(p->GetDisplayText(Variant(22), false), L"50 %");
    EXPECT_EQ(p->GetDisplayText(Variant(44), false), L"100 %");
    EXPECT_EQ(p->GetDisplayText(Variant(100), false), L"100 %");
    p->SetMax(200);
    EXPECT_EQ(p->GetDisplayText(Variant(1), false), L"0 %") << "a half rounds to the even neighbour";
    EXPECT_EQ(p->GetDisplayText(Variant(3), false), L"2 %");
    p->SetShowTextStyle(qxtsPosition);
    EXPECT_EQ(p->GetDisplayText(Variant(22), false), L"22");
    bar->SetEditValue(Variant(L"12.5"));
    EXPECT_EQ(bar->Position(), 12.5);
    bar->SetEditValue(Variant(L"abc"));
    EXPECT_EQ(bar->Position(), 0);
    bar->SetEditValue(Null);
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ProgressBarTest, LayoutFillsThePartOfTheRangeAndSplitsAtTheOverload) {
    PlainLook();
    bar->SetWidth(204);
    Show();
    bar->SetPosition(50);
    qvtest::PumpPending();
    TqxCustomProgressBarViewInfo* vi = bar->ProgressBarViewInfo();
    EXPECT_EQ(vi->BarRect.Width(), 100) << "half of an inner width of 200";
    TqxProgressBarProperties* p = bar->Properties();
    p->SetShowOverload(true);
    p->SetOverloadValue(40);
    qvtest::PumpPending();
    ASSERT_TRUE(vi->OverloadActive);
    EXPECT_EQ(vi->BarRect.Width(), 80);
    EXPECT_EQ(vi->OverloadRect.Left, vi->BarRect.Right);
    EXPECT_EQ(vi->OverloadRect.Width(), 20);
    p->SetShowPeak(true);
    bar->SetPosition(100);
    qvtest::PumpPending();
    EXPECT_EQ(vi->PeakRect.Right, vi->BorderRect.Right) << "the marker touches the far edge";
    EXPECT_EQ(vi->PeakRect.Width(), 2);
}

// A solid bar at 50 of 0..100: filled to the middle, the text centred, inverted
// where it lies over the fill and in the text colour beyond.
TEST_F(ProgressBarTest, ASolidBarInvertsItsTextLeftOfTheFillEdge) {
    PlainLook();
    Show();
    bar->SetPosition(50);
    TqxCustomProgressBarViewInfo* vi = bar->ProgressBarViewInfo();
    const qvtest::Pixels shown = Shown();
    const TRect fill = vi->BarRect;
    ASSERT_FALSE(fill.IsEmpty());
    const Integer edge = fill.Right;
    const COLORREF navy = COLORREF(qvtest::Rgb(clNavy)), back = COLORREF(qvtest::Rgb(bar->Color()));
    EXPECT_EQ(shown.At(fill.Left + 2, fill.Top + 1), navy);
    EXPECT_EQ(shown.At(edge + 30, fill.Top + 1), back);
    // The text "50 %" straddles the edge. Left of it the text shows light, the
    // inverse of the dark fill; drawn with SolidTextColor it stays dark there.
    // Right of it the text is the same dark text either way.
    auto luminance = [](COLORREF c) { return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100; };
    bar->Properties()->SetSolidTextColor(true);
    const qvtest::Pixels solid = Shown();
    Integer lightLeft = 0, lightLeftSolid = 0, darkRight = 0, differingRight = 0, navyRight = 0;
    for (Integer y = fill.Top; y < fill.Bottom; ++y)
        for (Integer x = fill.Left; x < vi->OuterRect.Right; ++x) {
            const COLORREF c = shown.At(x, y);
            if (x < edge) {
                if (luminance(c) > 128) ++lightLeft;
                if (luminance(solid.At(x, y)) > 128) ++lightLeftSolid;
            } else {
                if (luminance(c) < 100) ++darkRight;
                if (c != solid.At(x, y)) ++differingRight;
                if (c == navy) ++navyRight;
            }
        }
    EXPECT_GT(lightLeft, 10);
    EXPECT_EQ(lightLeftSolid, 0);
    EXPECT_GT(darkRight, 3);
    EXPECT_EQ(differingRight, 0);
    EXPECT_EQ(navyRight, 0);
}

// LEDs on a bar of outer height 21 are 14 pixels long with 2-pixel gaps, a
// partial LED closes the fill, and at Max the last gap is filled too.
TEST_F(ProgressBarTest, LedsAreTwoThirdsOfTheHeightWithTwoPixelGaps) {
    PlainLook();
    TqxProgressBarProperties* p = bar->Properties();
    p->SetBarStyle(qxbsLEDs);
    p->SetShowText(false);
    bar->SetAutoSize(false);
    Show();
    bar->SetHeight(25);
    bar->SetPosition(50);
    TqxCustomProgressBarViewInfo* vi = bar->ProgressBarViewInfo();
    qvtest::PumpPending();
    ASSERT_EQ(vi->OuterRect.Height(), 21);
    const qvtest::Pixels shown = Shown();
    const Integer y = (vi->BarRect.Top + vi->BarRect.Bottom) / 2;
    const COLORREF navy = COLORREF(qvtest::Rgb(clNavy));
    // Runs of navy along the middle row, from the bar's start.
    std::vector<std::pair<Integer, Integer>> runs;
    for (Integer x = vi->BarRect.Left; x < vi->BarRect.Right; ++x) {
        const bool on = shown.At(x, y) == navy;
        if (on && (runs.empty() || runs.back().first + runs.back().second != x)) runs.push_back({x, 0});
        if (on) ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 3u);
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        EXPECT_EQ(runs[i].second, 14) << "LED " << i;
        EXPECT_EQ(runs[i + 1].first - (runs[i].first + runs[i].second), 2) << "gap " << i;
    }
    EXPECT_EQ(runs.back().first + runs.back().second, vi->BarRect.Right) << "the partial LED closes the fill";
    bar->SetPosition(100);
    const qvtest::Pixels full = Shown();
    EXPECT_EQ(full.At(vi->BarRect.Right - 1, y), navy) << "the fill reaches the far edge";
    EXPECT_EQ(vi->BarRect.Right, vi->BorderRect.Right);
}

// With visual styles the trough is the theme's bar and the fill repeats one
// line of the theme's chunk.
TEST_F(ProgressBarTest, TheNativeBarRepeatsTheThemesChunk) {
    ASSERT_TRUE(ThemeClassUsable(totProgress)) << "the test prefixes run with a visual style";
    for (TqxContainerStyle* style : {bar->Style(), bar->StyleDisabled(), bar->StyleFocused(), bar->StyleHot()}) {
        style->LookAndFeel()->SetKind(lfUltraFlat);
        style->LookAndFeel()->SetNativeStyle(true);
    }
    bar->Properties()->SetShowText(false);
    Show();
    bar->SetPosition(50);
    const qvtest::Pixels shown = Shown();
    TqxCustomProgressBarViewInfo* vi = bar->ProgressBarViewInfo();
    ASSERT_TRUE(vi->NativeStyle);
    EXPECT_EQ(vi->OuterRect, TRect(0, 0, bar->Width(), bar->Height()));
    EXPECT_EQ(vi->BarRect.Left, 3);
    // Every column of the fill is the same slice of the chunk.
    Integer differing = 0;
    for (Integer x = vi->BarRect.Left + 1; x < vi->BarRect.Right; ++x)
        for (Integer y = vi->BarRect.Top; y < vi->BarRect.Bottom; ++y)
            if (shown.At(x, y) != shown.At(vi->BarRect.Left, y)) ++differing;
    EXPECT_EQ(differing, 0);
    // Beyond the fill lies the theme's trough.
    TBitmap trough;
    trough.SetSize(bar->Width(), bar->Height());
    RECT r{0, 0, bar->Width(), bar->Height()};
    qd::DrawThemeBackground(CachedThemeHandle(totProgress), trough.Canvas()->Handle(), 1, 1, &r, nullptr);
    const Integer x = vi->BarRect.Right + 20, y = (vi->BarRect.Top + vi->BarRect.Bottom) / 2;
    EXPECT_EQ(shown.At(x, y), static_cast<COLORREF>(trough.Canvas()->Pixels(x, y)));
    EXPECT_NE(shown.At(vi->BarRect.Left, y), shown.At(x, y));
}

// A gradient runs from BeginColor to EndColor over the outer width, a bevel edges
// the fill, and the bitmap style tiles its image from the control's origin.
TEST_F(ProgressBarTest, GradientBevelsAndTheTiledImageOnPixels) {
    PlainLook();
    TqxProgressBarProperties* p = bar->Properties();
    p->SetShowText(false);
    p->SetBarStyle(qxbsGradient);
    p->SetBeginColor(TColor(0x0000FF));  // plain RGB values: red to blue
    p->SetEndColor(TColor(0xFF0000));
    bar->SetAutoSize(false);
    Show();
    bar->SetHeight(25);
    bar->SetPosition(100);
    TqxCustomProgressBarViewInfo* vi = bar->ProgressBarViewInfo();
    const qvtest::Pixels gradient = Shown();
    const TRect fill = vi->BarRect;
    const Integer width = vi->OuterRect.Width(), y = (fill.Top + fill.Bottom) / 2;
    for (Integer step : {0, width / 3, fill.Width() - 1}) {
        // Each channel truncated as the bar computes it.
        const auto red = static_cast<BYTE>(std::trunc(step * -255.0 / width + 255));
        const auto blue = static_cast<BYTE>(std::trunc(step * 255.0 / width));
        EXPECT_EQ(gradient.At(fill.Left + step, y), COLORREF(RGB(red, 0, blue))) << "step " << step;
    }
    // Lowered: shadow on the left and top, highlight on the right and bottom; raised the reverse.
    struct Bevel {
        TqxProgressBarBevelOuter kind;
        TColor topLeft, bottomRight;
    };
    for (const Bevel& b :
         {Bevel{qxbvLowered, clBtnShadow, clBtnHighlight}, Bevel{qxbvRaised, clBtnHighlight, clBtnShadow}}) {
        SCOPED_TRACE(int(b.kind));
        p->SetBarBevelOuter(b.kind);
        const qvtest::Pixels bevelled = Shown();
        EXPECT_EQ(bevelled.At(fill.Left, y), COLORREF(qvtest::Rgb(b.topLeft)));
        EXPECT_EQ(bevelled.At(fill.Left + 5, fill.Top), COLORREF(qvtest::Rgb(b.topLeft)));
        EXPECT_EQ(bevelled.At(fill.Right - 1, y), COLORREF(qvtest::Rgb(b.bottomRight)));
        EXPECT_EQ(bevelled.At(fill.Left + 5, fill.Bottom - 1), COLORREF(qvtest::Rgb(b.bottomRight)));
    }
    p->SetBarBevelOuter(qxbvNone);
    // A 2 x 2 checker of red and lime tiles the fill.
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.SetSize(2, 2);
    for (Integer iy = 0; iy < 2; ++iy)
        for (Integer ix = 0; ix < 2; ++ix) image.Canvas()->SetPixels(ix, iy, (ix + iy) % 2 ? clLime : clRed);
    p->SetForegroundImage(&image);
    p->SetTransparentImage(false);
    p->SetBarStyle(qxbsBitmap);
    bar->SetPosition(50);
    const qvtest::Pixels tiled = Shown();
    Integer differing = 0;
    for (Integer ty = vi->BarRect.Top; ty < vi->BarRect.Bottom; ++ty)
        for (Integer tx = vi->BarRect.Left; tx < vi->BarRect.Right; ++tx)
            differing += tiled.At(tx, ty) != COLORREF(qvtest::Rgb((tx + ty) % 2 ? clLime : clRed));
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(tiled.At(vi->BarRect.Right + 5, y), COLORREF(qvtest::Rgb(bar->Color()))) << "beyond the fill";
}

// A vertical bar fills from the bottom; vertical text reads downwards, centred.
TEST_F(ProgressBarTest, AVerticalBarFillsFromTheBottomWithItsTextTurned) {
    PlainLook();
    TqxProgressBarProperties* p = bar->Properties();
    p->SetOrientation(qxorVertical);
    p->SetTextOrientation(qxorVertical);
    bar->SetAutoSize(false);
    Show();
    bar->SetBounds(10, 10, 40, 200);
    bar->SetPosition(0);
    TqxCustomProgressBarViewInfo* vi = bar->ProgressBarViewInfo();
    const qvtest::Pixels empty = Shown();
    // The text "0 %": its dark pixels stand in a column taller than wide, about the middle.
    const COLORREF back = COLORREF(qvtest::Rgb(bar->Color()));
    TRect text(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (Integer y = vi->OuterRect.Top; y < vi->OuterRect.Bottom; ++y)
        for (Integer x = vi->OuterRect.Left; x < vi->OuterRect.Right; ++x)
            if (empty.At(x, y) != back) {
                text.Left = std::min(text.Left, x);
                text.Top = std::min(text.Top, y);
                text.Right = std::max(text.Right, x + 1);
                text.Bottom = std::max(text.Bottom, y + 1);
            }
    ASSERT_LT(text.Left, text.Right);
    EXPECT_GT(text.Height(), 2 * text.Width());
    EXPECT_NEAR((text.Top + text.Bottom) / 2, (vi->OuterRect.Top + vi->OuterRect.Bottom) / 2, 3);
    // Half the range fills the lower half.
    p->SetShowText(false);
    bar->SetPosition(50);
    const qvtest::Pixels half = Shown();
    const COLORREF navy = COLORREF(qvtest::Rgb(clNavy));
    const Integer x = (vi->BarRect.Left + vi->BarRect.Right) / 2;
    EXPECT_EQ(vi->BarRect.Bottom, vi->BorderRect.Bottom);
    EXPECT_NEAR(vi->BarRect.Height(), vi->BorderRect.Height() / 2, 1);
    EXPECT_EQ(half.At(x, vi->BarRect.Bottom - 1), navy);
    EXPECT_EQ(half.At(x, vi->BarRect.Top), navy);
    EXPECT_EQ(half.At(x, vi->BarRect.Top - 2), back);
}

TEST_F(ProgressBarTest, AStandAloneBarNeverTakesTheFocus) {
    Show();
    EXPECT_FALSE(bar->CanFocus());
    qvtest::ClickAt(bar->Handle(), 20, 5);
    qvtest::PumpPending();
    EXPECT_NE(GetFocus(), bar->Handle());
}

TEST(ProgressBarRegistrationTest, TheKindAndItsFilterHelperAreRegistered) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxProgressBarProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->Descriptions(index), L"ProgressBar|Represents a ProgressBar");
    EXPECT_EQ(FilterEditsController()->GetClass(TqxProgressBarProperties::StaticClass()),
              TqxFilterProgressBarHelper::StaticClass());
    // The spin editor, found by its class name.
    const auto* helper = ClassOps<TqxCustomFilterEditHelper>(TqxFilterProgressBarHelper::StaticClass());
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetFilterEditClass(), TqxEditControlClass(GetClass(L"TqxSpinEdit")));
    EXPECT_NE(helper->GetFilterEditClass(), nullptr);
}

}  // namespace
