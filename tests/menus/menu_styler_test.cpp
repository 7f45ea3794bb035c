// The menu styler on a real form read from its form file: colours, menu item
// sizes and pixels, tool bar buttons, switching off and on, a subclassed edit,
// the popup menu window's region, and nothing left behind when the form goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tool_bar.h"
#include "menus/control_subclass.h"
#include "menus/menu_colors.h"
#include "menus/menu_styler.h"
#include "menus/menu_styler_manager.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_support.h"

using qvtest::PumpUntil;

class TStyledForm : public TForm {
    QV_CLASS(TStyledForm, TForm)
public:
    explicit TStyledForm(TComponent* AOwner) : TForm(AOwner) {}
    TToolBar* Bar = nullptr;
    TToolButton* tbOpen = nullptr;
    TEdit* Edit = nullptr;
    TMainMenu* MainMenu = nullptr;
    TPopupMenu* Popup = nullptr;
    TMenuItem* nFile = nullptr;
    TMenuItem* nOpen = nullptr;
    TMenuItem* nLine = nullptr;
    TMenuItem* nGone = nullptr;
    TMenuItem* nCheck = nullptr;
    TMenuItem* nPlain = nullptr;
    TMenuItem* nInner = nullptr;
    TMenuItem* pFirst = nullptr;
    TMenuItem* pSecond = nullptr;
    TMenuStyler* Styler = nullptr;
    // An application's own drawing handler.
    void OwnDraw(TObject*, TCanvas*, TRect, bool) {}
};

QV_DEFINE_CLASS(TStyledForm) {
    using F = TStyledForm;
    c.Field(L"Bar", &F::Bar);
    c.Field(L"tbOpen", &F::tbOpen);
    c.Field(L"Edit", &F::Edit);
    c.Field(L"MainMenu", &F::MainMenu);
    c.Field(L"Popup", &F::Popup);
    c.Field(L"nFile", &F::nFile);
    c.Field(L"nOpen", &F::nOpen);
    c.Field(L"nLine", &F::nLine);
    c.Field(L"nGone", &F::nGone);
    c.Field(L"nCheck", &F::nCheck);
    c.Field(L"nPlain", &F::nPlain);
    c.Field(L"nInner", &F::nInner);
    c.Field(L"pFirst", &F::pFirst);
    c.Field(L"pSecond", &F::pSecond);
    c.Field(L"Styler", &F::Styler);
}

// A lookup combo, which the styler knows by its class name only.
class TDBLookupComboBox : public TCustomControl {
    QV_CLASS(TDBLookupComboBox, TCustomControl)
public:
    explicit TDBLookupComboBox(TComponent* AOwner) : TCustomControl(AOwner) {}
};

QV_DEFINE_CLASS(TDBLookupComboBox) {}

namespace {

using qvtest::Rgb;

// Bound on the wait for the flat frame of a subclassed edit: it is drawn by the
// edit's next paint, which a loaded machine may hold back a while.
constexpr DWORD kFlatFrameMs = 1000;

// An item drawn by the styler into a bitmap at (10, 0), 200 x 28 pixels.
struct DrawnItem : qvtest::BitmapFixture {
    static constexpr int kLeft = 10;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 28;
    DrawnItem(TMenuStyler* styler, TMenuItem* item, bool selected) {
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(kLeft + kWidth, kHeight);
        styler->DrawItem(item, bitmap.Canvas(), Rect(kLeft, 0, kLeft + kWidth, kHeight), selected);
    }
};

}  // namespace

class MenuStylerTest : public testing::Test {
protected:
    void SetUp() override {
        form.reset(CreateForm<TStyledForm>(nullptr));
        ASSERT_NE(nullptr, form->Styler);
    }
    void TearDown() override {
        form.reset();
        qvtest::PumpPending();
    }
    std::unique_ptr<TStyledForm> form;
};

TEST(MenuColors, ChannelArithmetic) {
    EXPECT_EQ(0x808080u, Rgb(LightenColor(clBlack, 50)));   // 127.5 rounds to the even 128
    EXPECT_EQ(0xFFFFFFu, Rgb(LightenColor(clBlack, 150)));  // the percentage is cut to 100
    EXPECT_EQ(static_cast<Cardinal>(70 | 72 << 8 | 70 << 16), Rgb(DarkenColor(0x646464, 30)));
    EXPECT_EQ(0u, Rgb(DarkenColor(0x050505, 30)));      // kept at 0
    EXPECT_EQ(0xF0F0F0u, Rgb(GrayColor(clWhite, 10)));  // at most 240
    EXPECT_EQ(static_cast<Cardinal>(0x5A5A5A), Rgb(GrayColor(0x3C3C3C, 30)));
    EXPECT_EQ(0x7F7F7Fu, Rgb(AverageColor({clWhite, clBlack})));  // 127 + 0 per channel
}

TEST_F(MenuStylerTest, LoadedStylerStylesItsMenusAndRegistersWithTheManager) {
    TMenuStyler* styler = form->Styler;
    ASSERT_NE(nullptr, MenuStylerManager());
    EXPECT_EQ(styler, MenuStylerManager()->ActiveMenu());
    EXPECT_TRUE(form->MainMenu->OwnerDraw());
    EXPECT_TRUE(form->Popup->OwnerDraw());
    const TMenuDrawItemEvent ours(styler, &TMenuStyler::DrawItem);
    EXPECT_EQ(ours, form->nOpen->OnDrawItem);
    EXPECT_EQ(ours, form->pSecond->OnDrawItem);
    // Tag 999 keeps the item to the system's drawing; its sub-items are styled.
    EXPECT_FALSE(form->nPlain->OnDrawItem.Assigned());
    EXPECT_EQ(ours, form->nInner->OnDrawItem);
    EXPECT_EQ(TTBCustomDrawBtnEvent(styler, &TMenuStyler::ToolBarDrawButton), form->Bar->OnCustomDrawButton);
    EXPECT_TRUE(form->Bar->Flat());
    // Colours from the properties, derived again before drawing.
    EXPECT_TRUE(styler->ColorsDirty());
    styler->UpdateColors();
    const TMenuStylerColors& c = styler->Colors();
    EXPECT_EQ(Rgb(clWhite), Rgb(c.Background));
    EXPECT_EQ(Rgb(clLime), Rgb(c.IconColumn));
    EXPECT_EQ(Rgb(clAqua), Rgb(c.SelectFill));
    EXPECT_EQ(Rgb(clRed), Rgb(c.SelectFrame));
}

TEST_F(MenuStylerTest, SystemColoursAreDerivedFromTheButtonFace) {
    TMenuStyler* styler = form->Styler;
    styler->SetUseSystemColors(true);
    styler->UpdateColors();
    if (styler->HighColor())
        EXPECT_EQ(Rgb(LightenColor(clBtnFace, 86)), Rgb(styler->Colors().Background));
    else
        EXPECT_EQ(Rgb(clWhite), Rgb(styler->Colors().Background));
    EXPECT_EQ(Rgb(clHighlight), Rgb(styler->Colors().SelectFrame));
}

TEST_F(MenuStylerTest, ItemsMeasureByCaptionShortcutAndIconColumn) {
    TMenuStyler* styler = form->Styler;
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TCanvas* canvas = bitmap.Canvas();
    canvas->SetFont(styler->Font());
    const Integer expected = canvas->TextWidth(L"&OpenCtrl+OWWW") + 5 - canvas->TextWidth(L"&") + 24;
    const Integer textHeight = canvas->TextHeight(L"&OpenCtrl+OWWW");
    Integer width = 0, height = 0;
    styler->MeasureItem(form->nOpen, canvas, width, height);
    EXPECT_EQ(L"Ctrl+O", ShortCutToText(form->nOpen->ShortCut()));
    EXPECT_EQ(expected, width);
    EXPECT_EQ(textHeight + (textHeight * 3 + 2) / 4, height);  // text height and three quarters
    // A separator asks for 4 pixels; a larger size offered stays.
    width = height = 0;
    styler->MeasureItem(form->nLine, canvas, width, height);
    EXPECT_EQ(4, height);
    width = 1000;
    height = 50;
    styler->MeasureItem(form->nOpen, canvas, width, height);
    EXPECT_EQ(1000, width);
    EXPECT_EQ(50, height);
}

TEST_F(MenuStylerTest, ItemsDrawTheirColumnSelectionCheckDisabledTextAndSeparator) {
    TMenuStyler* styler = form->Styler;
    const int left = DrawnItem::kLeft;
    const int mid = DrawnItem::kHeight / 2;
    {
        DrawnItem plain(styler, form->nOpen, false);
        EXPECT_EQ(Rgb(clLime), plain.At(left + 2, 2));     // icon column
        EXPECT_EQ(Rgb(clWhite), plain.At(left + 190, 2));  // background
        EXPECT_EQ(Rgb(clWhite), plain.At(left - 2, 2)) << "background reaches 4 pixels left";
    }
    {
        DrawnItem selected(styler, form->nOpen, true);
        EXPECT_EQ(Rgb(clRed), selected.At(left + 100, 1));   // frame, one in from the top
        EXPECT_EQ(Rgb(clAqua), selected.At(left + 190, 4));  // fill
        EXPECT_EQ(Rgb(clRed), selected.At(left, mid));       // frame on the left edge
    }
    {
        // No glyph: a 10 x 10 square centred in the 24-pixel column, framed in CheckedColor.
        DrawnItem checked(styler, form->nCheck, false);
        const int cx = left + (24 - 10) / 2;
        const int cy = (DrawnItem::kHeight - 10) / 2;
        EXPECT_EQ(Rgb(clGreen), checked.At(cx, cy + 5));
        int ticks = 0;
        for (int y = cy; y < cy + 10; ++y)
            for (int x = cx + 1; x < cx + 9; ++x) ticks += checked.At(x, y) == 0 ? 1 : 0;
        EXPECT_GT(ticks, 5) << "a black tick inside";
    }
    {
        DrawnItem disabled(styler, form->nGone, true);
        int purple = 0;
        for (int y = 0; y < DrawnItem::kHeight; ++y)
            for (int x = left + 24; x < left + 120; ++x) purple += disabled.At(x, y) == Rgb(clPurple);
        EXPECT_GT(purple, 5) << "caption in DisabledColor";
        EXPECT_NE(Rgb(clAqua), disabled.At(left + 190, 4)) << "a disabled item shows no selection";
    }
    {
        DrawnItem separator(styler, form->nLine, false);
        const int y = mid;
        EXPECT_EQ(Rgb(clBlue), separator.At(left + 24 + 7, y));
        EXPECT_EQ(Rgb(clBlue), separator.At(left + 150, y));
        EXPECT_EQ(Rgb(clWhite), separator.At(left + 24 + 5, y)) << "the line starts 7 pixels in";
        EXPECT_EQ(Rgb(clWhite), separator.At(left + 150, y - 2));
    }
}

TEST_F(MenuStylerTest, CaptionsAreDrawnWithOneLeadingBlank) {
    TMenuStyler* styler = form->Styler;
    DrawnItem item(styler, form->nOpen, false);
    TBitmap measure;
    measure.Canvas()->SetFont(styler->Font());
    // The text starts 3 pixels past the 24-pixel icon column; the blank comes first.
    const int textLeft = DrawnItem::kLeft + 24 + 3;
    const int blank = measure.Canvas()->TextWidth(L" ");
    ASSERT_GT(blank, 1);
    int firstInk = DrawnItem::kLeft + DrawnItem::kWidth;
    for (int y = 0; y < DrawnItem::kHeight; ++y)
        for (int x = textLeft - 2; x < firstInk; ++x)
            if (item.At(x, y) != Rgb(clWhite)) firstInk = x;
    EXPECT_GE(firstInk, textLeft + blank);
    EXPECT_LE(firstInk, textLeft + blank + 2);
}

TEST_F(MenuStylerTest, ToolBarButtonsHotAndPressed) {
    TMenuStyler* styler = form->Styler;
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->tbOpen->Width() > 0; }));
    const TRect b = form->tbOpen->BoundsRect();
    qvtest::BitmapFixture bar;
    TBitmap& bitmap = bar.bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(form->Bar->Width(), form->Bar->Height());
    auto draw = [&](TCustomDrawState state) {
        bool defaultDraw = true;
        TCanvasContextScope scope(*form->Bar->Canvas(), bitmap.Canvas()->Handle());
        styler->ToolBarDrawButton(form->Bar, form->tbOpen, state, defaultDraw);
        EXPECT_FALSE(defaultDraw);
    };
    draw(TCustomDrawState{cdsHot});
    EXPECT_EQ(Rgb(LightenColor(clAqua, 68)), bar.At(b.Left + b.Width() / 2, b.Top + b.Height() / 2));
    EXPECT_EQ(Rgb(clRed), bar.At(b.Left + 1, b.Top + b.Height() / 2));
    form->tbOpen->SetDown(true);
    draw(TCustomDrawState{cdsHot, cdsChecked});
    EXPECT_EQ(Rgb(clAqua), bar.At(b.Left + b.Width() / 2, b.Top + b.Height() / 2));
    EXPECT_EQ(Rgb(clRed), bar.At(b.Left + 1, b.Top + b.Height() / 2));
}

TEST_F(MenuStylerTest, SwitchingOffRestoresTheOwnDrawingAndOnStylesAgain) {
    TMenuStyler* styler = form->Styler;
    const TMenuDrawItemEvent ours(styler, &TMenuStyler::DrawItem);
    const TMenuDrawItemEvent own(form.get(), &TStyledForm::OwnDraw);
    form->nPlain->OnDrawItem = own;  // the application's handler
    styler->SetActive(false);
    EXPECT_FALSE(form->MainMenu->OwnerDraw());
    EXPECT_FALSE(form->Popup->OwnerDraw());
    EXPECT_FALSE(form->nOpen->OnDrawItem.Assigned());
    EXPECT_FALSE(form->nOpen->OnMeasureItem.Assigned());
    EXPECT_EQ(own, form->nPlain->OnDrawItem) << "only the styler's handlers are cleared";
    EXPECT_FALSE(form->Bar->OnCustomDrawButton.Assigned());

    styler->SetActive(true);
    EXPECT_TRUE(form->MainMenu->OwnerDraw());
    EXPECT_EQ(ours, form->nOpen->OnDrawItem);
    EXPECT_TRUE(form->Bar->OnCustomDrawButton.Assigned());
    // The application's handler on an item stays until OverrideOwnerDraw is set.
    form->nOpen->OnDrawItem = own;
    styler->SetActive(false);
    styler->SetActive(true);
    EXPECT_EQ(own, form->nOpen->OnDrawItem);
    styler->SetOverrideOwnerDraw(true);
    EXPECT_EQ(ours, form->nOpen->OnDrawItem);
}

TEST_F(MenuStylerTest, SubclassedEditIsDrawnFlatAndGivenBackWhenStylingStops) {
    TEdit* edit = form->Edit;
    ASSERT_NE(nullptr, dynamic_cast<TControlSubClass*>(edit->WindowProc.Data()));
    form->Show();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    // The expected colour depends on the focus: the edit takes it first.
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    edit->Repaint();
    qvtest::PumpPending();
    auto framePixel = [&](int x, int y) { return qvtest::WindowPixel(edit->Handle(), x, y); };
    // The focused edit is framed in the lightened selection frame.
    const Cardinal rest = Rgb(LightenColor(clRed, 60));
    EXPECT_TRUE(PumpUntil([&] { return framePixel(0, 5) == rest; }, kFlatFrameMs))
        << std::hex << framePixel(0, 5) << " " << framePixel(1, 5) << " " << rest;
    EXPECT_EQ(Rgb(edit->Color()), framePixel(1, 5)) << "no sunken edge inside the line";

    form->Styler->SetActive(false);
    edit->Perform(WM_NULL);
    EXPECT_EQ(nullptr, dynamic_cast<TControlSubClass*>(edit->WindowProc.Data()));
    EXPECT_TRUE(edit->Ctl3D());
}

// Each kind of control the styler subclasses, at a pixel its flat painter
// owns: styled, and given back once styling stops.
TEST_F(MenuStylerTest, SubclassedControlsAreDrawnFlatAndGivenBack) {
    TMenuStyler* styler = form->Styler;
    form->SetClientWidth(560);
    form->SetClientHeight(330);
    struct Case {
        const char* name;
        TWinControl* control;
        TPoint at;  // in the whole window
        std::function<Cardinal()> expected;
    };
    const auto place = [&](TWinControl* c, int left, int top, int width, int height) {
        c->SetParent(form.get());
        c->SetBounds(left, top, width, height);
        return c;
    };
    const TColor parent = form->Color();
    auto* combo = static_cast<TComboBox*>(place(new TComboBox(form.get()), 160, 40, 120, 24));
    auto* list = place(new TListBox(form.get()), 300, 40, 100, 60);
    auto* progress = place(new TProgressBar(form.get()), 420, 40, 100, 16);
    auto* panel = static_cast<TPanel*>(place(new TPanel(form.get()), 20, 120, 100, 50));
    auto* group = place(new TGroupBox(form.get()), 140, 120, 120, 80);
    group->SetCaption(L"Group");
    auto* button = place(new TButton(form.get()), 280, 120, 90, 28);
    auto* upDown = place(new TUpDown(form.get()), 400, 120, 17, 40);
    auto* bit = static_cast<TBitBtn*>(place(new TBitBtn(form.get()), 280, 160, 90, 28));
    bit->SetCaption(L"Go");
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
    glyph.Canvas()->SetPixels(0, 15, clWhite);  // the transparent colour
    bit->SetGlyph(&glyph);
    auto* check = static_cast<TCheckBox*>(place(new TCheckBox(form.get()), 20, 220, 120, 24));
    auto* disabledCheck = static_cast<TCheckBox*>(place(new TCheckBox(form.get()), 160, 220, 120, 24));
    disabledCheck->SetChecked(true);
    disabledCheck->SetEnabled(false);
    // Right to left: the box on the right, the group's caption 9 pixels from the right.
    auto* rtlCheck = static_cast<TCheckBox*>(place(new TCheckBox(form.get()), 300, 220, 120, 24));
    rtlCheck->SetBiDiMode(bdRightToLeft);
    auto* rtlRadio = static_cast<TRadioButton*>(place(new TRadioButton(form.get()), 430, 220, 120, 24));
    rtlRadio->SetBiDiMode(bdRightToLeft);
    rtlRadio->SetChecked(true);
    auto* rtlGroup = place(new TGroupBox(form.get()), 160, 250, 120, 70);
    rtlGroup->SetCaption(L"Group");
    rtlGroup->SetBiDiMode(bdRightToLeft);
    auto* lookup = place(new TDBLookupComboBox(form.get()), 20, 260, 120, 22);
    // The box: SM_CXHTHUMB square at the left, centred in the client less 3 at top and bottom.
    const int side = GetSystemMetrics(SM_CXHTHUMB);
    const int boxTop = 3 + std::max((24 - 6 - side) / 2, 0);
    // A radio button's circle is one smaller, in the client less 4.
    const int radioSide = side - 1;
    const int radioTop = 4 + std::max((24 - 8 - radioSide) / 2, 0);
    TBitmap groupMeasure;
    groupMeasure.Canvas()->SetFont(rtlGroup->Font());
    const int groupLine = groupMeasure.Canvas()->TextExtent(L"Group").cy / 2;
    const std::vector<Case> cases = {
        {"combo: its own colour where the sunken edge was", combo, {0, 12}, [&] { return Rgb(combo->Color()); }},
        {"list border: the parent darkened", list, {0, 20}, [&] { return Rgb(DarkenColor(parent, 60)); }},
        {"progress bar: the parent darkened", progress, {0, 8}, [&] { return Rgb(DarkenColor(parent, 60)); }},
        {"panel: the raised bevel lightened", panel, {0, 25}, [&] { return Rgb(LightenColor(panel->Color(), 60)); }},
        {"group box: the frame darkened", group, {0, 60}, [&] { return Rgb(DarkenColor(group->Color(), 60)); }},
        {"button: the icon column face", button, {4, 14}, [&] { return Rgb(styler->Colors().IconColumn); }},
        {"bit button: the same face", bit, {4, 14}, [&] { return Rgb(styler->Colors().IconColumn); }},
        {"up-down: the upper half filled",
         upDown,
         {8, 6},
         [&] { return Rgb(LightenColor(styler->Colors().SelectFill, 16)); }},
        {"check box: the box outlined in the shadow colour",
         check,
         {2, boxTop + side / 2},
         [&] { return Rgb(clBtnShadow); }},
        {"disabled check box: the tick in the disabled colour",
         disabledCheck,
         {2 + 3, boxTop + side - 2 - 4},
         [&] { return Rgb(styler->Colors().DisabledText); }},
        {"right-to-left check box: the box outlined on the right",
         rtlCheck,
         {120 - side + 2, boxTop + side / 2},
         [&] { return Rgb(clBtnShadow); }},
        {"right-to-left radio button: the checked dot on the right",
         rtlRadio,
         {120 - radioSide + radioSide / 2, radioTop + radioSide / 2},
         [&] { return Rgb(clHighlight); }},
        {"right-to-left group box: the top line left of the caption",
         rtlGroup,
         {12, groupLine},
         [&] { return Rgb(DarkenColor(rtlGroup->Color(), 60)); }},
        {"lookup combo: the arrow 8 below the top and 9 in, on the whole window",
         lookup,
         {120 - 8, 9},
         [&] { return Rgb(clBlack); }},
    };
    // Styled anew with the controls in place, none hot and none focused.
    styler->SetActive(false);
    for (const Case& c : cases) c.control->Perform(WM_NULL);
    styler->SetActive(true);
    form->Show();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    form->Edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return form->Edit->Focused(); }));
    qvtest::MoveMouseTo(form->Handle(), form->ClientWidth() - 2, form->ClientHeight() - 2);
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, dynamic_cast<TControlSubClass*>(c.control->WindowProc.Data())) << c.name;
        RedrawWindow(c.control->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_TRUE(PumpUntil([&] { return qvtest::WindowPixel(c.control->Handle(), c.at.X, c.at.Y) == c.expected(); },
                              kFlatFrameMs))
            << c.name << std::hex << " " << qvtest::WindowPixel(c.control->Handle(), c.at.X, c.at.Y) << " "
            << c.expected();
    }
    // The bit button's glyph lies where the shared layout puts it, left of its caption.
    TBitmap measure;
    measure.Canvas()->SetFont(bit->Font());
    TPoint glyphAt, textAt;
    CalcButtonLayout(TRect(0, 0, bit->Width(), bit->Height()), TSize{16, 16}, measure.Canvas()->TextExtent(L"Go"),
                     blGlyphLeft, -1, bit->Spacing(), glyphAt, textAt);
    const Cardinal glyphPixel = qvtest::WindowPixel(bit->Handle(), glyphAt.X + 8, glyphAt.Y + 8);
    EXPECT_NE(glyphPixel, Rgb(styler->Colors().IconColumn)) << "the glyph is drawn";
    EXPECT_GT(glyphPixel & 0xFF, (glyphPixel >> 16) & 0xFF) << "and it is red";

    // Given back: the next message restores the window procedure and the look.
    styler->SetActive(false);
    for (const Case& c : cases) {
        c.control->Perform(WM_NULL);
        EXPECT_EQ(nullptr, dynamic_cast<TControlSubClass*>(c.control->WindowProc.Data())) << c.name;
        RedrawWindow(c.control->Handle(), nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        qvtest::PumpPending();
        EXPECT_NE(qvtest::WindowPixel(c.control->Handle(), c.at.X, c.at.Y), c.expected())
            << c.name << ": its own look again";
    }
    EXPECT_TRUE(list->Ctl3D());
}

// Flat speed buttons on a yellow panel: hot under the mouse, a transparent one
// blending its face into the panel, the glyph laid out as a bit button's.
TEST_F(MenuStylerTest, FlatSpeedButtonsHotTransparentAndLaidOut) {
    TMenuStyler* styler = form->Styler;
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(20, 100, 220, 80);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clYellow);
    const auto speedButton = [&](int left, int top) {
        auto* b = new TSpeedButton(form.get());
        b->SetParent(panel);
        b->SetBounds(left, top, 60, 60);
        b->SetFlat(true);
        styler->ActivateComponent(b, true, true);
        return b;
    };
    auto* opaque = speedButton(10, 10);
    opaque->SetTransparent(false);
    opaque->SetCaption(L"Go");
    opaque->SetLayout(blGlyphTop);
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
    glyph.Canvas()->SetPixels(0, 15, clWhite);  // the transparent colour
    opaque->SetGlyph(&glyph);
    auto* clear = speedButton(120, 10);
    clear->SetTransparent(true);
    form->Show();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    const auto pixel = [&](TSpeedButton* b, int x, int y) {
        return static_cast<TColor>(qvtest::WindowPixel(panel->Handle(), b->Left() + x, b->Top() + y));
    };
    const auto hover = [&](TSpeedButton* b) {
        qvtest::MoveMouseTo(form->Handle(), panel->Left() + b->Left() + 30, panel->Top() + b->Top() + 55);
    };
    const TMenuStylerColors& k = styler->Colors();

    hover(opaque);
    EXPECT_TRUE(PumpUntil([&] { return pixel(opaque, 55, 55) == Rgb(k.SelectFill); }, kFlatFrameMs))
        << std::hex << pixel(opaque, 55, 55);
    EXPECT_EQ(Rgb(k.SelectFrame), pixel(opaque, 30, 59)) << "framed in the selection frame colour";
    TBitmap measure;
    measure.Canvas()->SetFont(opaque->Font());
    TPoint glyphAt, textAt;
    CalcButtonLayout(TRect(0, 0, 60, 60), TSize{16, 16}, measure.Canvas()->TextExtent(L"Go"), blGlyphTop, -1,
                     opaque->Spacing(), glyphAt, textAt);
    const Cardinal glyphPixel = pixel(opaque, glyphAt.X + 8, glyphAt.Y + 8);
    EXPECT_EQ(0xFFu, glyphPixel & 0xFF) << std::hex << glyphPixel << ": the glyph above the caption";
    EXPECT_EQ(0u, glyphPixel & 0xFFFF00) << std::hex << glyphPixel;

    // The transparent one: the panel ANDed with the lightened hot face.
    hover(clear);
    const TColor blended = Rgb(clYellow) & Rgb(styler->HighColor() ? LightenColor(k.SelectFill, 20) : k.SelectFill);
    EXPECT_TRUE(PumpUntil([&] { return pixel(clear, 30, 30) == blended; }, kFlatFrameMs))
        << std::hex << pixel(clear, 30, 30) << " " << blended;
    EXPECT_EQ(Rgb(k.SelectFrame), pixel(clear, 30, 59));
    EXPECT_TRUE(PumpUntil([&] { return pixel(opaque, 55, 55) == Rgb(opaque->Color()); }, kFlatFrameMs))
        << "the other button at rest again";
}

// A title of the menu bar is drawn hot while the mouse is on it; the platform
// draws it again only when the keys select or leave it, so once the mouse has
// left it the bar is drawn again, the title plain.
TEST_F(MenuStylerTest, AMenuBarTitleIsDrawnPlainAgainOnceTheMouseLeavesIt) {
    form->Show();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    const HWND window = form->Handle();
    RECT title{};
    ASSERT_TRUE(GetMenuItemRect(window, GetMenu(window), 0, &title));
    RECT frame{};
    GetWindowRect(window, &frame);
    // Pixels of the title drawn in the selection's fill.
    const auto fill = static_cast<COLORREF>(Rgb(clAqua));
    const auto hotPixels = [&] {
        int count = 0;
        for (LONG y = title.top; y < title.bottom; y += 2)
            for (LONG x = title.left; x < title.right; x += 2)
                count += qvtest::WindowPixel(window, x - frame.left, y - frame.top) == fill;
        return count;
    };
    POINT on = {(title.left + title.right) / 2, (title.top + title.bottom) / 2};
    ScreenToClient(window, &on);
    qvtest::MoveMouseTo(window, on.x, on.y);
    DrawMenuBar(window);
    EXPECT_TRUE(PumpUntil([&] { return hotPixels() > 10; }));
    qvtest::MoveMouseTo(window, form->ClientWidth() / 2, form->ClientHeight() - 20);
    EXPECT_TRUE(PumpUntil([&] { return hotPixels() == 0; })) << hotPixels();
}

TEST_F(MenuStylerTest, PopupMenuWindowGetsItsRegion) {
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    bool hadRegion = false;
    RECT regionBox{};
    RECT windowBox{};
    qvtest::DialogDriver driver([&] {
        HWND menuWindow = qvtest::FindThreadWindow(L"#32768");
        if (!menuWindow) return false;
        const TGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
        const bool has = GetWindowRgn(menuWindow, region) != ERROR;
        if (has) GetRgnBox(region, &regionBox);
        if (!has) return false;
        hadRegion = true;
        GetWindowRect(menuWindow, &windowBox);
        PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    });
    const TPoint at = form->ClientToScreen(TPoint(30, 40));
    form->Popup->Popup(at.X, at.Y);
    EXPECT_FALSE(driver.TimedOut());
    ASSERT_TRUE(hadRegion);
    EXPECT_EQ(windowBox.right - windowBox.left, regionBox.right - regionBox.left);
    EXPECT_EQ(windowBox.bottom - windowBox.top, regionBox.bottom - regionBox.top);
}

TEST(MenuStylerLifetime, FreedStyledFormLeavesNoHookOrSubclassBehind) {
    // A form without a styler, styled through the active menu of another.
    std::unique_ptr<TForm> plain(CreateForm<TForm>(nullptr));
    auto* edit = new TEdit(plain.get());
    edit->SetParent(plain.get());
    std::unique_ptr<TStyledForm> styled(CreateForm<TStyledForm>(nullptr));
    ASSERT_NE(nullptr, MenuStylerManager());
    PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return dynamic_cast<TControlSubClass*>(edit->WindowProc.Data()) != nullptr; }));

    styled.reset();
    EXPECT_EQ(nullptr, MenuStylerManager()) << "the manager and its hook went with the last styler";
    EXPECT_EQ(nullptr, dynamic_cast<TControlSubClass*>(edit->WindowProc.Data()));
    edit->Perform(WM_NULL);  // the control still answers
    plain.reset();
    qvtest::PumpPending();
}

// The manager: other forms styled through the active menu on the next message of
// the application window, the role handed on, forms given back.
TEST(MenuStylerManagerTest, OtherFormsAreStyledHandedOverAndGivenBack) {
    // Forms owned by the application, as the program makes them: the styler
    // hears of a form made after its own.
    std::unique_ptr<TStyledForm> first(CreateForm<TStyledForm>(Application));
    TMenuStylerManager* manager = MenuStylerManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(first->Styler, manager->ActiveMenu());
    // A plain form, and one that asks to stay unstyled, created afterwards.
    std::unique_ptr<TForm> plain(CreateForm<TForm>(Application));
    auto* edit = new TEdit(plain.get());
    edit->SetParent(plain.get());
    std::unique_ptr<TForm> unstyled(CreateForm<TForm>(Application));
    unstyled->SetTag(kUnstyledTag);
    auto* unstyledEdit = new TEdit(unstyled.get());
    unstyledEdit->SetParent(unstyled.get());
    const auto subclass = [](TControl* c) { return dynamic_cast<TControlSubClass*>(c->WindowProc.Data()); };
    PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return subclass(edit) != nullptr; }));
    EXPECT_TRUE(manager->PendingForms().empty());
    EXPECT_EQ(nullptr, subclass(unstyledEdit)) << "Tag 999 keeps a form as it is";
    EXPECT_EQ(first->Styler, subclass(edit)->Menu());
    // CollectForms takes only forms that are not styled yet.
    manager->CollectForms();
    for (TCustomForm* pending : manager->PendingForms()) {
        EXPECT_NE(pending, plain.get());
        EXPECT_NE(pending, unstyled.get());
    }

    // A styled form that goes is forgotten, though by then it is a form no more.
    const auto styled = [&](const TCustomForm* f) {
        const auto& forms = manager->StyledForms();
        return std::find(forms.begin(), forms.end(), f) != forms.end();
    };
    auto* passing = CreateForm<TForm>(Application);
    ASSERT_TRUE(PumpUntil([&] { return styled(passing); }));
    delete passing;
    EXPECT_FALSE(styled(passing));

    // A styler loaded with DisableSubclassing never takes the role.
    std::unique_ptr<TForm> lonerForm(CreateForm<TForm>(nullptr));
    auto* loner = new TMenuStyler(lonerForm.get());
    loner->SetDisableSubclassing(true);
    loner->SetActive(true);
    manager->AddMenu(loner);  // as its loading does
    EXPECT_TRUE(loner->DisableSubclassing());
    // A second styler: when the first goes, it takes over the plain form's controls.
    std::unique_ptr<TStyledForm> second(CreateForm<TStyledForm>(nullptr));
    EXPECT_EQ(first->Styler, manager->ActiveMenu()) << "the first keeps the role while it lives";
    first.reset();
    EXPECT_EQ(second->Styler, manager->ActiveMenu()) << "the styler loaded earlier keeps out";
    ASSERT_NE(nullptr, subclass(edit));
    EXPECT_EQ(second->Styler, subclass(edit)->Menu());
    // Set on the active styler, DisableSubclassing hands the role on, and keeps
    // it away once the successor goes; cleared, the styler takes the role up again.
    std::unique_ptr<TStyledForm> third(CreateForm<TStyledForm>(nullptr));
    second->Styler->SetDisableSubclassing(true);
    EXPECT_TRUE(second->Styler->DisableSubclassing());
    EXPECT_EQ(third->Styler, manager->ActiveMenu());
    third.reset();
    EXPECT_EQ(nullptr, manager->ActiveMenu());
    EXPECT_EQ(nullptr, subclass(edit));
    second->Styler->SetDisableSubclassing(false);
    ASSERT_EQ(second->Styler, manager->ActiveMenu());
    PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return subclass(edit) != nullptr; }));
    EXPECT_EQ(second->Styler, subclass(edit)->Menu());
    // RestoreForm gives the plain form's edit its own procedure back.
    manager->RestoreForm(plain.get());
    EXPECT_EQ(nullptr, subclass(edit));
    EXPECT_TRUE(edit->Ctl3D());
    second.reset();
    lonerForm.reset();
    unstyled.reset();
    plain.reset();
    qvtest::PumpPending();
}

TEST_F(MenuStylerTest, StyledControlsChangedWhileActiveAndDetectedItems) {
    TMenuStyler* styler = form->Styler;
    const auto subclass = [](TControl* c) { return dynamic_cast<TControlSubClass*>(c->WindowProc.Data()); };
    // The main menu taken out of the list loses its styling; put back, it has it again.
    const TMenuDrawItemEvent drawn(styler, &TMenuStyler::DrawItem);
    styler->SetStyledControls(styler->StyledControls() - xcMainMenu);
    EXPECT_FALSE(form->MainMenu->OwnerDraw());
    EXPECT_FALSE(form->nOpen->OnDrawItem.Assigned());
    styler->SetStyledControls(styler->StyledControls() + xcMainMenu);
    EXPECT_TRUE(form->MainMenu->OwnerDraw());
    EXPECT_EQ(drawn, form->nOpen->OnDrawItem);
    // A kind put back into the list is styled at once; a subclassed control stays
    // subclassed while the styler is active (it gives itself back only then).
    auto* list = new TListBox(form.get());
    list->SetParent(form.get());
    styler->SetStyledControls(styler->StyledControls() - xcListBox);
    EXPECT_EQ(nullptr, subclass(list));
    styler->SetStyledControls(styler->StyledControls() + xcListBox);
    EXPECT_NE(nullptr, subclass(list));
    styler->SetStyledControls(styler->StyledControls() - xcEdit);
    form->Edit->Perform(WM_NULL);
    EXPECT_NE(nullptr, subclass(form->Edit));

    // With AutoDetect, a menu item added later is drawn by the styler.
    const TMenuDrawItemEvent ours(styler, &TMenuStyler::DrawItem);
    styler->SetAutoDetect(true);
    auto* late = new TMenuItem(form.get());
    late->SetCaption(L"Late");
    form->nFile->Add(late);
    qvtest::PumpPending();
    EXPECT_EQ(ours, late->OnDrawItem);
    // Without it, a later item is left alone.
    styler->SetAutoDetect(false);
    auto* later = new TMenuItem(form.get());
    form->nFile->Add(later);
    qvtest::PumpPending();
    EXPECT_FALSE(later->OnDrawItem.Assigned());
}

TEST(MenuStylerLifetime, OwnerMustBeAScrollingWindowedControl) {
    TComponent owner(nullptr);
    EXPECT_THROW(new TMenuStyler(&owner), EInvalidCast);
    EXPECT_EQ(0, owner.ComponentCount());
}
