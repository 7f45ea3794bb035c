// The container control on a shown form: focus passing to its inner edit, hot
// tracking on real mouse input, the frame painted per border style, window
// regions, and styles resolved through a real container. Also glyphs and
// image-list images drawn onto backgrounds.
#include "controls/editcore/container.h"

#include <gtest/gtest.h>

#include "controls/editcore/edit_paint_utils.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/forms.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Five rounds of the 10 ms mouse watch behind hot tracking: a change the mouse
// would bring has come by then.
constexpr DWORD kMouseWatchSpanMs = 50;

class TestContainer;

// An edit hosted by a container; it tells the container when it gains or loses the focus.
class TestInnerEdit : public TEdit, public IqxContainerInnerControl {
public:
    TestInnerEdit(TComponent* AOwner, TqxContainer* AContainer) : TEdit(AOwner), container_(AContainer) {}
    TWinControl* GetHostedControl() override { return this; }
    TqxContainer* GetControlContainer() override { return container_; }

protected:
    void WndProc(TMessage& Message) override {
        TEdit::WndProc(Message);
        if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS) container_->RefreshViewStateAtCursor(false);
    }

private:
    TqxContainer* container_;
};

class TestContainer : public TqxContainer {
public:
    explicit TestContainer(TComponent* AOwner, bool AWithInner = false) : TqxContainer(AOwner) {
        if (!AWithInner) return;
        inner = new TestInnerEdit(this, this);
        inner->SetParent(this);
        SetInnerControl(inner);
    }
    TqxContainerStyleValues GetIgnoredStyleValues() const override { return ignored; }

    TestInnerEdit* inner = nullptr;
    TqxContainerStyleValues ignored = 0;
};

struct ContainerTest : qvtest::ShownFormTest {
    // An edit that holds the focus away from the containers.
    TEdit* AddFocusHolder() {
        auto* edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(200, 250, 80, 24);
        edit->SetTabOrder(0);
        return edit;
    }
    TestContainer* AddContainer(bool AWithInner, const TRect& R) {
        auto* container = new TestContainer(form, AWithInner);
        container->SetParent(form);
        container->SetBoundsRect(R);
        return container;
    }
};

// Paints the view info onto a bitmap of the container's size filled with clBlue.
struct PaintedContainer : qvtest::BitmapFixture {
    explicit PaintedContainer(TqxContainer* AContainer)
        : BitmapFixture(AContainer->Width(), AContainer->Height(), clBlue) {
        AContainer->CalculateViewInfo(TPoint(-1, -1), false);
        TqxCanvas canvas(bitmap.Canvas());
        AContainer->ViewInfo()->Paint(&canvas);
    }
};

using qvtest::Rgb;

TEST_F(ContainerTest, FocusPassesToTheInnerEditAndShowsTheFocusedStyle) {
    TestContainer* container = AddContainer(true, TRect(10, 10, 160, 35));
    TEdit* other = AddFocusHolder();
    Show();
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
    // The inner edit lies on the client rectangle, inside the frame.
    EXPECT_EQ(container->inner->BoundsRect(), container->ViewInfo()->ClientRect);
    EXPECT_FALSE(container->Focused());

    container->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == container->inner->WindowHandle(); }));
    EXPECT_TRUE(container->Focused());
    EXPECT_TRUE(container->ViewInfo()->ContainerState.Contains(qcsFocused));
    EXPECT_EQ(container->ActiveStyle(), container->StyleFocused());
    EXPECT_EQ(form->ActiveControl(), container->inner);

    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
    EXPECT_FALSE(container->Focused());
    EXPECT_EQ(container->ViewInfo()->ContainerState, TqxContainerState{qcsNormal});
    EXPECT_EQ(container->ActiveStyle(), container->Style());

    // Focus arriving on the container's own window from elsewhere goes on to the inner edit.
    SetFocus(container->WindowHandle());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == container->inner->WindowHandle(); }));
    EXPECT_TRUE(container->Focused());
}

TEST_F(ContainerTest, RealMouseMakesTheContainerHotAndLeavingEndsIt) {
    TestContainer* container = AddContainer(false, TRect(20, 20, 140, 50));
    container->Style()->SetBorderStyle(cbsSingle);
    container->Style()->SetHotTrack(true);
    container->Style()->SetTransparentBorder(false);
    AddFocusHolder();
    Show();
    qvtest::MoveMouseTo(form->Handle(), 5, 5);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !container->ViewInfo()->ContainerState.Contains(qcsHot); }));
    EXPECT_EQ(container->ViewInfo()->HotState, qxhsNotHot);

    qvtest::MoveMouseTo(form->Handle(), 60, 35);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return container->ViewInfo()->ContainerState.Contains(qcsHot); }));
    EXPECT_EQ(container->ViewInfo()->HotState, qxhsHot);
    // The hot style of a single border with hot tracking draws a thick one.
    EXPECT_EQ(container->ActiveStyle(), container->StyleHot());
    EXPECT_EQ(container->ViewInfo()->BorderStyle, cbsThick);
    EXPECT_EQ(container->ViewInfo()->BorderWidth, 2);

    qvtest::MoveMouseTo(form->Handle(), 250, 200);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !container->ViewInfo()->ContainerState.Contains(qcsHot); }));
    EXPECT_EQ(container->ViewInfo()->BorderStyle, cbsSingle);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !IsMouseTracking(container); }));

    // Without hot tracking the mouse changes nothing.
    container->Style()->SetHotTrack(false);
    qvtest::MoveMouseTo(form->Handle(), 60, 35);
    qvtest::PumpFor(kMouseWatchSpanMs);
    EXPECT_FALSE(container->ViewInfo()->ContainerState.Contains(qcsHot));
    EXPECT_EQ(container->ViewInfo()->HotState, qxhsNoHotTrack);
}

TEST_F(ContainerTest, FramePaintedPerBorderStyle) {
    TestContainer* container = AddContainer(false, TRect(0, 0, 60, 20));
    container->Style()->SetTransparentBorder(false);
    container->Style()->SetBorderColor(clRed);
    container->Style()->SetColor(clWhite);
    const struct {
        TqxContainerBorderStyle style;
        TColor outer, second, third;
    } cases[] = {
        {cbsNone, clWhite, clWhite, clWhite},
        {cbsSingle, clRed, clWhite, clWhite},
        {cbsThick, clRed, clRed, clWhite},
        {cbsFlat, clBtnShadow, clBtnFace, clWhite},
        {cbs3D, clBtnShadow, cl3DDkShadow, clWhite},
        // Drawn as single frames in clBtnShadow while neither focused nor hot.
        {cbsUltraFlat, clBtnShadow, clWhite, clWhite},
        {cbsOffice11, clBtnShadow, clWhite, clWhite},
    };
    for (const auto& c : cases) {
        container->Style()->SetBorderStyle(c.style);
        PaintedContainer painted(container);
        EXPECT_EQ(painted.At(0, 10), Rgb(c.outer)) << c.style;
        EXPECT_EQ(painted.At(1, 10), Rgb(c.second)) << c.style;
        EXPECT_EQ(painted.At(2, 10), Rgb(c.third)) << c.style;
        EXPECT_EQ(painted.At(30, 0), Rgb(c.outer)) << c.style;
        EXPECT_EQ(painted.At(30, 10), Rgb(clWhite)) << c.style;
    }
    // A transparent border leaves a two-pixel ring whatever the style; the frame sits inside it.
    container->Style()->SetTransparentBorder(true);
    container->Style()->SetBorderStyle(cbsThick);
    PaintedContainer transparent(container);
    EXPECT_EQ(container->ViewInfo()->BorderRect, TRect(2, 2, 58, 18));
    EXPECT_EQ(transparent.At(0, 10), Rgb(clRed));
    EXPECT_EQ(transparent.At(2, 10), Rgb(clWhite));
}

TEST_F(ContainerTest, ShadowAndMissingEdgeShapeTheWindowRegion) {
    TestContainer* container = AddContainer(false, TRect(10, 10, 110, 40));
    container->Style()->SetBorderStyle(cbsSingle);
    container->Style()->SetBorderColor(clRed);
    container->Style()->SetTransparentBorder(false);
    container->Style()->SetShadow(true);
    AddFocusHolder();
    Show();
    qvtest::MoveMouseTo(form->Handle(), 250, 200);
    ASSERT_TRUE(
        qvtest::PumpUntil([&] { return container->ViewInfo()->ContainerState == TqxContainerState{qcsNormal}; }));
    TRect visible;
    container->GetVisibleBounds(visible);
    EXPECT_EQ(visible, TRect(0, 0, 97, 27));
    TRect hot;
    container->GetHotTrackBounds(hot);
    EXPECT_EQ(hot, TRect(0, 0, 97, 27));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(container->WindowHandle(), region), ERROR);
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 99, 29));  // the shadow copy's corner
    EXPECT_FALSE(PtInRegion(region, 99, 1));  // above the shadow strip
    EXPECT_FALSE(PtInRegion(region, 1, 29));  // left of the shadow strip
    DeleteObject(region);
    PaintedContainer painted(container);
    EXPECT_EQ(painted.At(98, 10), Rgb(clBtnShadow));
    EXPECT_EQ(painted.At(10, 28), Rgb(clBtnShadow));
    EXPECT_EQ(painted.At(96, 10), Rgb(clRed));

    // Without the right edge the border rectangle reaches the right side and
    // the frame line drawn there lies outside the window's region.
    container->Style()->SetShadow(false);
    container->Style()->SetEdges(TqxBorders{bLeft, bTop, bBottom});
    container->Style()->SetColor(clWhite);
    EXPECT_EQ(container->ViewInfo()->BorderRect, TRect(1, 1, 100, 29));
    container->GetVisibleBounds(visible);
    EXPECT_EQ(visible, TRect(0, 0, 100, 30));
    region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(container->WindowHandle(), region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 100, 10));
    EXPECT_TRUE(PtInRegion(region, 99, 10));
    DeleteObject(region);
    PaintedContainer open(container);
    EXPECT_EQ(open.At(0, 10), Rgb(clRed));
    EXPECT_EQ(open.At(99, 10), Rgb(clWhite));
    EXPECT_EQ(open.At(99, 0), Rgb(clRed));
}

TEST_F(ContainerTest, StylesResolveThroughTheContainer) {
    form->SetColor(clYellow);
    TestContainer* container = AddContainer(false, TRect(0, 0, 60, 20));
    TqxContainerStyle* style = container->Style();
    // A container is window-coloured: not ParentColor, clWindow, disabled clBtnFace.
    EXPECT_FALSE(container->ParentColor());
    EXPECT_EQ(container->Color(), clWindow);
    EXPECT_EQ(style->Color(), clWindow);
    EXPECT_EQ(container->StyleDisabled()->Color(), clBtnFace);
    EXPECT_FALSE(style->IsValueAssigned(csvColor));

    // ParentColor: the style reads the parent's colour.
    container->SetParentColor(true);
    EXPECT_EQ(container->Color(), clYellow);
    EXPECT_EQ(style->Color(), clYellow);

    // Setting the control's colour assigns the style's; a style change only reaches the control.
    container->SetColor(clRed);
    EXPECT_TRUE(style->IsValueAssigned(csvColor));
    EXPECT_EQ(style->Color(), clRed);
    style->SetColor(clLime);
    EXPECT_EQ(container->Color(), clLime);
    EXPECT_EQ(style->AssignedValues(), StyleValueBit(csvColor));
    container->SetEnabled(false);
    container->CalculateViewInfo(TPoint(-1, -1), false);
    EXPECT_EQ(container->ActiveStyle(), container->StyleDisabled());
    EXPECT_EQ(container->ViewInfo()->BackgroundColor, clBtnFace);  // the disabled style's own default
    container->SetEnabled(true);

    // Values the container ignores are not stored.
    style->SetShadow(true);
    container->StyleHot()->SetBorderColor(clRed);
    EXPECT_TRUE(style->IsShadowStored());
    EXPECT_TRUE(container->StyleHot()->IsBorderColorStored());
    container->ignored = StyleValueBit(csvShadow) | StyleValueBit(csvBorderColor);
    EXPECT_FALSE(style->IsShadowStored());
    EXPECT_FALSE(container->StyleHot()->IsBorderColorStored());
    EXPECT_TRUE(style->IsColorStored());
}

TEST(ContainerServices, BorderWidthsAndShrinking) {
    const Integer widths[] = {0, 1, 2, 2, 2, 1, 1};
    for (Integer s = cbsNone; s <= cbsOffice11; ++s)
        EXPECT_EQ(ContainerBorderWidth(static_cast<TqxContainerBorderStyle>(s)), widths[s]) << s;
    TRect r(0, 0, 10, 10);
    ShrinkRectWhereNoBorder(r, TqxBorders{bLeft, bBottom}, 2);
    EXPECT_EQ(r, TRect(0, 2, 8, 10));
    EXPECT_NE(ContainerScreenCanvas(), nullptr);
    EXPECT_EQ(ContainerScreenCanvas(), ContainerScreenCanvas());
    EXPECT_TRUE(OwnScrollBarsSupported());
}

// Glyphs and image-list images ------------------------------------------------------

// A 6 x 6 lime glyph whose bottom-left 3 x 3 quarter is white, the transparent colour.
void MakeGlyph(TBitmap& AGlyph) {
    AGlyph.SetSize(6, 6);
    AGlyph.Canvas()->Brush()->SetColor(clLime);
    AGlyph.Canvas()->FillRect(TRect(0, 0, 6, 6));
    AGlyph.Canvas()->Brush()->SetColor(clWhite);
    AGlyph.Canvas()->FillRect(TRect(0, 3, 3, 6));
}

using qvtest::Fill;

TEST(EditPaintImages, GlyphDrawnWithoutItsTransparentColour) {
    TBitmap glyph;
    MakeGlyph(glyph);
    const struct {
        TColor background;
        bool withBitmap;
        TColor transparentShows;
    } cases[] = {{clNone, false, clBlue}, {clRed, false, clRed}, {clNone, true, clYellow}};
    for (const auto& c : cases) {
        TBitmap target, back;
        Fill(target, 20, 20, clBlue);
        if (c.withBitmap) Fill(back, 6, 6, clYellow);
        TqxCanvas canvas(target.Canvas());
        DrawGlyphBitmap(&canvas, 5, 5, &glyph, true, c.background, c.withBitmap ? &back : nullptr);
        EXPECT_EQ(target.Canvas()->Pixels(10, 5), clLime) << c.background;
        EXPECT_EQ(target.Canvas()->Pixels(5, 10), c.transparentShows) << c.background;
        EXPECT_EQ(target.Canvas()->Pixels(4, 4), clBlue) << c.background;
        EXPECT_EQ(target.Canvas()->Pixels(11, 11), clBlue) << c.background;
        EXPECT_EQ(target.Canvas()->Brush()->Color(), clBlue);  // the canvas brush is left as it was
    }
    // Disabled: the glyph is greyed, its transparent part still shows the background.
    TBitmap target;
    Fill(target, 20, 20, clBlue);
    TqxCanvas canvas(target.Canvas());
    DrawGlyphBitmap(&canvas, 5, 5, &glyph, false, clRed);
    EXPECT_NE(target.Canvas()->Pixels(10, 6), clLime);
    EXPECT_EQ(target.Canvas()->Pixels(5, 10), clRed);
    // Nothing to draw: nothing drawn.
    TBitmap empty;
    DrawGlyphBitmap(&canvas, 0, 0, &empty, true, clRed);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clBlue);
}

TEST(EditPaintImages, ImageListImageOnBackgroundInOneCopy) {
    TBitmap glyph;
    MakeGlyph(glyph);
    TImageList images(nullptr, 6, 6);
    images.AddMasked(&glyph, clWhite);
    for (bool enabled : {true, false}) {
        TBitmap target;
        Fill(target, 20, 20, clBlue);
        TqxCanvas canvas(target.Canvas());
        DrawImageListImage(&canvas, &images, 0, TRect(4, 4, 10, 10), clRed, enabled);
        EXPECT_EQ(target.Canvas()->Pixels(4, 9), clRed) << enabled;  // masked: the background colour
        EXPECT_EQ(target.Canvas()->Pixels(9, 4) == clLime, enabled);
        EXPECT_EQ(target.Canvas()->Pixels(3, 3), clBlue) << enabled;
    }
    // On a background bitmap, which then reaches the canvas.
    TBitmap target, back;
    Fill(target, 20, 20, clBlue);
    Fill(back, 6, 6, clYellow);
    TqxCanvas canvas(target.Canvas());
    DrawImageListImage(&canvas, &images, 0, TRect(4, 4, 10, 10), clRed, true, &back);
    EXPECT_EQ(target.Canvas()->Pixels(4, 9), clYellow);
    EXPECT_EQ(target.Canvas()->Pixels(9, 4), clLime);
}

TEST_F(ContainerTest, ParentBackgroundPaintedBehindTheControl) {
    form->SetColor(clYellow);
    auto* sibling = AddContainer(false, TRect(20, 20, 80, 60));
    sibling->Style()->SetTransparentBorder(false);
    sibling->Style()->SetBorderStyle(cbsNone);
    sibling->Style()->SetColor(clRed);
    TestContainer* container = AddContainer(false, TRect(10, 10, 100, 100));
    Show();
    TBitmap target;
    Fill(target, 90, 90, clBlue);
    DrawParentBackground(container, target.Canvas(), TRect(0, 0, 90, 90));
    EXPECT_EQ(target.Canvas()->Pixels(2, 2), clYellow);    // the form at (12, 12)
    EXPECT_EQ(target.Canvas()->Pixels(30, 30), clRed);     // the sibling below at (40, 40)
    EXPECT_EQ(target.Canvas()->Pixels(85, 85), clYellow);  // the form at (95, 95)
}

}  // namespace
