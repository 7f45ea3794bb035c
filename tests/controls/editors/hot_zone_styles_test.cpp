// The splitter's hot-zone styles: their registry by name, the zone sized by
// SizePercent and centred on the bar, and each style's arrow or dots on
// pixels, plain and highlighted, for bars running either way.
#include "controls/editors/indicators/hot_zone_styles.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/bitmap.h"

namespace {

struct TestSplitter : IqxHotZoneStyleOwner {
    Integer alignment = 2;
    int changes = 0;
    Integer HotZoneAlignment() const override { return alignment; }
    TColor HotZoneColor() const override { return clBtnFace; }
    void HotZoneStyleChanged(TqxHotZoneStyle*) override { ++changes; }
};

constexpr TColor kUntouched = static_cast<TColor>(0xFF00FF);

struct Drawn {
    TBitmap bitmap;
    TRect zone;
    COLORREF At(Integer X, Integer Y) { return GetPixel(bitmap.Canvas()->Handle(), X, Y); }
};

// The style draws on a bar of AWidth x 7 (bar running horizontally) or 7 x AWidth.
void Draw(TqxHotZoneStyle* AStyle, bool AVertical, Integer ALength, bool AHighlighted, Drawn& AResult) {
    AResult.bitmap.SetSize(AVertical ? 7 : ALength, AVertical ? ALength : 7);
    TCanvas* canvas = AResult.bitmap.Canvas();
    canvas->Brush()->SetColor(kUntouched);
    canvas->FillRect(TRect(0, 0, AResult.bitmap.Width(), AResult.bitmap.Height()));
    TqxCanvas qx(canvas);
    AStyle->DrawHotZone(&qx, TRect(0, 0, AResult.bitmap.Width(), AResult.bitmap.Height()), AHighlighted, false,
                        AResult.zone);
}

// Where a style's mark shows and in which colour.
struct Mark {
    TPoint at;
    TColor color;
};

// The middle stroke of an arrow in R, its apex toward the bar's right (alignment 0) or bottom (2).
TPoint ArrowTip(const TRect& R, bool AVertical) {
    if (AVertical) return TPoint(R.Left + 5, R.Top + R.Height() / 2 + 1);
    return TPoint(R.Left + R.Width() / 2 + 1, R.Top + 5);
}

Mark MarkOf(TqxHotZoneStyle* AStyle, bool AVertical, bool AHighlighted) {
    if (auto* s = dynamic_cast<TqxMediaPlayer9Style*>(AStyle))
        return {ArrowTip(s->ArrowBounds, AVertical), AHighlighted ? s->ArrowHighlightColor() : s->ArrowColor()};
    if (auto* s = dynamic_cast<TqxMediaPlayer8Style*>(AStyle))
        return {ArrowTip(s->ArrowBounds, AVertical), AHighlighted ? s->ArrowHighlightColor() : s->ArrowColor()};
    if (auto* s = dynamic_cast<TqxSimpleStyle*>(AStyle))
        return {ArrowTip(s->LeadingArrowBounds, AVertical), AHighlighted ? s->ArrowHighlightColor() : s->ArrowColor()};
    // The first sunken dot of the leading row, 4 pixels in: its top-left pixel in the shadow colour.
    auto* s = dynamic_cast<TqxXPTaskBarStyle*>(AStyle);
    const TRect& R = s->LeadingDotsBounds;
    return {AVertical ? TPoint(R.Left, R.Top + 4) : TPoint(R.Left + 4, R.Top), s->ShadowColor()};
}

TEST(HotZoneStylesTest, TheFourStylesAreRegisteredByName) {
    TqxRegisteredClasses* registry = HotZoneStyleRegistry();
    ASSERT_NE(registry, nullptr);
    const struct {
        const wchar_t* name;
        TClass style;
    } expected[] = {{L"MediaPlayer8", TqxMediaPlayer8Style::StaticClass()},
                    {L"MediaPlayer9", TqxMediaPlayer9Style::StaticClass()},
                    {L"XPTaskBar", TqxXPTaskBarStyle::StaticClass()},
                    {L"Simple", TqxSimpleStyle::StaticClass()}};
    ASSERT_EQ(registry->Count(), 4);
    for (Integer i = 0; i < 4; ++i) {
        EXPECT_EQ(registry->Descriptions(i), expected[i].name);
        EXPECT_EQ(registry->Classes(i), expected[i].style);
    }
}

TEST(HotZoneStylesTest, EachStyleDrawsItsZoneWithItsMarks) {
    TqxRegisteredClasses* registry = HotZoneStyleRegistry();
    for (Integer i = 0; i < registry->Count(); ++i) {
        for (bool vertical : {false, true}) {
            for (bool highlighted : {false, true}) {
                SCOPED_TRACE(testing::Message() << registry->GetDescriptionName(i) << (vertical ? " vertical" : "")
                                                << (highlighted ? " highlighted" : ""));
                TestSplitter splitter;
                splitter.alignment = vertical ? 0 : 2;
                std::unique_ptr<TqxHotZoneStyle> style(TqxHotZoneStyleClass(registry->Classes(i)).Create(&splitter));
                style->SetSizePercent(50);
                EXPECT_EQ(splitter.changes, 1);
                Drawn drawn;
                Draw(style.get(), vertical, 200, highlighted, drawn);
                // Half of 200 pixels, centred, 7 thick.
                const TRect expected = vertical ? TRect(0, 50, 7, 150) : TRect(50, 0, 150, 7);
                EXPECT_EQ(drawn.zone, expected);
                EXPECT_EQ(style->HotZoneBounds, expected);
                const TPoint before = vertical ? TPoint(3, 48) : TPoint(48, 3);
                const TPoint after = vertical ? TPoint(3, 152) : TPoint(152, 3);
                EXPECT_EQ(drawn.At(before.X, before.Y), static_cast<COLORREF>(kUntouched)) << "outside the zone";
                EXPECT_EQ(drawn.At(after.X, after.Y), static_cast<COLORREF>(kUntouched)) << "outside the zone";
                const Mark mark = MarkOf(style.get(), vertical, highlighted);
                EXPECT_EQ(drawn.At(mark.at.X, mark.at.Y), static_cast<COLORREF>(ColorToRGB(mark.color)));
            }
        }
    }
}

TEST(HotZoneStylesTest, AssignCopiesTheSizeAndTheColours) {
    TestSplitter splitter;
    TqxSimpleStyle source(&splitter), target(&splitter);
    source.SetSizePercent(70);
    source.SetDotsColor(clRed);
    source.SetVisible(false);
    target.Assign(&source);
    EXPECT_EQ(target.SizePercent(), 70);
    EXPECT_EQ(target.DotsColor(), clRed);
    EXPECT_FALSE(target.Visible());
    // No owner: alignment 0 and nothing told.
    TqxXPTaskBarStyle orphan(nullptr);
    EXPECT_EQ(orphan.GetAlignment(), 0);
    orphan.SetSizePercent(40);
}

}  // namespace
