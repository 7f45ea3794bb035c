// Forms laid out at another pixel density than the screen's: read, they are
// scaled to the screen unless told not to.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/screen.h"

namespace {

class TTestPanel : public TCustomControl {
    QV_CLASS(TTestPanel, TCustomControl)
public:
    explicit TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
        SetControlStyle(ControlStyle() + csAcceptsControls);
    }
};

class TTestScaledForm : public TForm {
    QV_CLASS(TTestScaledForm, TForm)
public:
    explicit TTestScaledForm(TComponent* AOwner) : TForm(AOwner) {}
    TTestBox* Box1 = nullptr;
    TTestPanel* Panel1 = nullptr;
    TTestPad* Pad1 = nullptr;
};

class TTestUnscaledForm : public TForm {
    QV_CLASS(TTestUnscaledForm, TForm)
public:
    explicit TTestUnscaledForm(TComponent* AOwner) : TForm(AOwner) {}
    TTestBox* Box1 = nullptr;
};

}  // namespace

QV_DEFINE_CLASS(TTestPanel) {}
QV_DEFINE_CLASS(TTestScaledForm) {
    c.Field(L"Box1", &TTestScaledForm::Box1);
    c.Field(L"Panel1", &TTestScaledForm::Panel1);
    c.Field(L"Pad1", &TTestScaledForm::Pad1);
}
QV_DEFINE_CLASS(TTestUnscaledForm) { c.Field(L"Box1", &TTestUnscaledForm::Box1); }

TEST_F(WindowTest, AFormLaidOutAtAnotherDensityIsScaledToTheScreen) {
    const int screen = Screen->PixelsPerInch();
    // Edges scale, so controls that met still meet.
    auto scale = [&](int value) { return MulDiv(value, screen, 192); };
    std::unique_ptr<TTestScaledForm> form(CreateForm<TTestScaledForm>(nullptr));
    ASSERT_NE(nullptr, form->Pad1);
    EXPECT_EQ(screen, form->PixelsPerInch());

    // The form keeps its place; its client area and font scale.
    EXPECT_EQ(30, form->Left());
    EXPECT_EQ(40, form->Top());
    EXPECT_EQ(scale(480), form->ClientWidth());
    EXPECT_EQ(scale(320), form->ClientHeight());
    EXPECT_EQ(scale(-22), form->Font()->Height());

    struct Case {
        TControl* control;
        TRect designed;
    };
    for (const Case& c : {Case{form->Box1, TRect(16, 20, 216, 81)}, Case{form->Panel1, TRect(240, 100, 460, 300)},
                          Case{form->Pad1, TRect(10, 12, 50, 53)}}) {
        const TRect expected(scale(c.designed.Left), scale(c.designed.Top), scale(c.designed.Right),
                             scale(c.designed.Bottom));
        EXPECT_EQ(expected, c.control->BoundsRect()) << c.control->Name();
    }
    // A font of its own scales; a parent's font comes scaled from the parent.
    EXPECT_EQ(scale(-30), form->Box1->Font()->Height());
    EXPECT_EQ(scale(-22), form->Pad1->Font()->Height());
    EXPECT_EQ(scale(100), form->Box1->Constraints()->MinWidth());

    // The window shows the scaled layout.
    form->Show();
    EXPECT_EQ(scale(480), form->ClientWidth());
    RECT r;
    GetWindowRect(form->Box1->Handle(), &r);
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(scale(16), r.left);
    EXPECT_EQ(scale(216), r.right);
}

TEST_F(WindowTest, AnUnscaledFormKeepsItsLayoutAndDensity) {
    std::unique_ptr<TTestUnscaledForm> form(CreateForm<TTestUnscaledForm>(nullptr));
    ASSERT_NE(nullptr, form->Box1);
    EXPECT_FALSE(form->Scaled());
    EXPECT_EQ(192, form->PixelsPerInch());
    EXPECT_EQ(480, form->ClientWidth());
    EXPECT_EQ(-22, form->Font()->Height());
    EXPECT_EQ(TRect(16, 20, 216, 80), form->Box1->BoundsRect());

    // A form made in code was laid out for this screen.
    std::unique_ptr<TForm> plain(CreateForm<TForm>(nullptr));
    EXPECT_EQ(Screen->PixelsPerInch(), plain->PixelsPerInch());
}
