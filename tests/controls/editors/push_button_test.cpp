// The push button on a shown dialog, driven by real keys and mouse: Enter and
// Esc, hot tracking, the drop-down kinds and their menu, the glyph and caption
// layout on pixels (mirrored right to left), and the glyph images kept in the
// shared cache.
#include "controls/editors/buttonspin/push_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/foundation/control.h"
#include "controls/foundation/popup_window.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/menus.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The watch that notices the mouse leaving looks at the pointer every 10 ms: a
// hot look it would wrongly end is gone after this many of its looks.
constexpr DWORD kMouseWatchLooksMs = 100;

class Recorder : public TObject {
public:
    std::vector<String> events;
    TPoint popupPoint;
    void OkClick(TObject*) { events.push_back(L"ok"); }
    void CancelClick(TObject*) { events.push_back(L"cancel"); }
    void Click(TObject*) { events.push_back(L"click"); }
    // The menu opened: note where, and end its loop from inside it.
    void MenuPopup(TObject* Sender) {
        events.push_back(L"menu");
        popupPoint = static_cast<TPopupMenu*>(Sender)->PopupPoint();
        SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            EndMenu();
        });
    }
};

struct PushButtonTest : qvtest::ShownFormTest {
    // Enter and Esc take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 120, 24);
        edit->SetTabOrder(0);
        menu = new TPopupMenu(form);
        auto* item = new TMenuItem(menu);
        item->SetCaption(L"First");
        menu->Items()->Add(item);
        menu->OnPopup = TNotifyEvent(&recorder, &Recorder::MenuPopup);
    }
    TqxButton* AddButton(const String& ACaption, Integer X, Integer Y, Integer W = 75, Integer H = 25) {
        auto* button = new TqxButton(form);
        button->SetParent(form);
        button->SetBounds(X, Y, W, H);
        button->SetCaption(ACaption);
        return button;
    }
    TEdit* edit = nullptr;
    TPopupMenu* menu = nullptr;
    Recorder recorder;
};

TEST_F(PushButtonTest, EnterAndEscReachTheDefaultAndCancelButtons) {
    TqxButton* ok = AddButton(L"&Ok", 10, 60);
    ok->SetDefault(true);
    ok->OnClick = TNotifyEvent(&recorder, &Recorder::OkClick);
    TqxButton* cancel = AddButton(L"&Cancel", 100, 60);
    cancel->SetCancel(true);
    cancel->OnClick = TNotifyEvent(&recorder, &Recorder::CancelClick);
    Show();
    edit->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->Handle(); }));
    qvtest::PressKey(VK_RETURN);
    qvtest::PressKey(VK_ESCAPE);
    qvtest::PumpPending();
    EXPECT_EQ(recorder.events, (std::vector<String>{L"ok", L"cancel"}));
    // Owner-drawn, the button keeps the default look given by the class library.
    EXPECT_EQ(GetWindowLongW(ok->Handle(), GWL_STYLE) & 0x0F, BS_OWNERDRAW);
}

// The hot face follows the real mouse; the mouse leaving is noticed by the tracking.
TEST_F(PushButtonTest, TheHotLookFollowsRealMouseMoves) {
    TqxButton* button = AddButton(String(), 10, 60, 100, 30);
    button->LookAndFeel()->SetKind(lfUltraFlat);
    button->Colors()->SetHot(clLime);
    button->Colors()->SetNormal(clYellow);
    Show();
    auto face = [&] { return qvtest::CaptureClient(button->Handle()).At(50, 15); };
    // The pointer may rest where an earlier test left it, over the button: the
    // button shown under it turns hot when the display reports it there.
    qvtest::MoveMouseTo(edit->Handle(), 20, 10);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !button->MouseInControl(); }));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return face() == COLORREF(qvtest::Rgb(clYellow)); }));
    qvtest::MoveMouseTo(button->Handle(), 50, 15);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return button->MouseInControl(); }));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return face() == COLORREF(qvtest::Rgb(clLime)); }));
    qvtest::PumpFor(kMouseWatchLooksMs);
    EXPECT_TRUE(button->MouseInControl()) << "the mouse stayed on the button";
    EXPECT_EQ(face(), COLORREF(qvtest::Rgb(clLime)));
    qvtest::MoveMouseTo(edit->Handle(), 20, 10);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !button->MouseInControl(); }));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return face() == COLORREF(qvtest::Rgb(clYellow)); }));
}

TEST_F(PushButtonTest, AStandardPainterDoesNotHotTrackAndADisabledButtonNeverIs) {
    TqxButton* button = AddButton(String(), 10, 60, 100, 30);
    button->LookAndFeel()->SetKind(lfStandard);
    Show();
    qvtest::MoveMouseTo(button->Handle(), 50, 15);
    qvtest::PumpPending();
    EXPECT_FALSE(button->MouseInControl());
    button->LookAndFeel()->SetKind(lfUltraFlat);
    button->SetEnabled(false);
    qvtest::MoveMouseTo(button->Handle(), 40, 12);
    qvtest::PumpPending();
    EXPECT_FALSE(button->MouseInControl());
}

// A 100-pixel drop-down button: its face covers 0..87, the part 85..100. A press
// at x 86 opens the menu; one at x 84 is an ordinary press.
TEST_F(PushButtonTest, ADropDownButtonOpensItsMenuOnlyFromItsPart) {
    TqxButton* button = AddButton(L"Go", 10, 60, 100, 25);
    button->SetKind(qxbkDropDownButton);
    button->SetDropDownMenu(menu);
    button->OnClick = TNotifyEvent(&recorder, &Recorder::Click);
    Show();
    EXPECT_EQ(button->DropDownPartRect(), TRect(85, 0, 100, 25));
    qvtest::ClickAt(button->Handle(), 86, 12);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !button->LockDown() && !button->MenuVisible(); }));
    EXPECT_EQ(recorder.events, (std::vector<String>{L"menu"}));
    recorder.events.clear();
    qvtest::ClickAt(button->Handle(), 84, 12);
    qvtest::PumpPending();
    EXPECT_EQ(recorder.events, (std::vector<String>{L"click"}));
}

TEST_F(PushButtonTest, ADropDownKindOpensItsMenuAndNeverClicks) {
    TqxButton* button = AddButton(L"Menu", 10, 60, 100, 25);
    button->SetKind(qxbkDropDown);
    button->SetDropDownMenu(menu);
    button->OnClick = TNotifyEvent(&recorder, &Recorder::Click);
    Show();
    button->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == button->Handle(); }));
    qvtest::PressKey(VK_SPACE);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !recorder.events.empty() && !button->MenuVisible(); }));
    qvtest::ClickAt(button->Handle(), 30, 12);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return recorder.events.size() == 2 && !button->MenuVisible(); }));
    EXPECT_EQ(recorder.events, (std::vector<String>{L"menu", L"menu"}));
}

// Near the bottom of the work area the menu opens above the button.
TEST_F(PushButtonTest, TheMenuOpensAboveNearTheScreenBottom) {
    TRect work;
    GetMonitorWorkArea(TPoint(200, 200), work);
    form->SetBounds(80, work.Bottom - 60, 360, 60);
    TqxButton* button = AddButton(L"Go", 10, 2, 100, 25);
    button->SetKind(qxbkDropDown);
    button->SetDropDownMenu(menu);
    Show();
    const TPoint top = button->ClientToScreen(TPoint(0, 0));
    const Integer menuHeight = GetPopupMenuHeight(menu);
    ASSERT_GT(top.Y + 25 + menuHeight, work.Bottom) << "the form must lie near the bottom";
    button->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == button->Handle(); }));
    qvtest::PressKey(VK_SPACE);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !recorder.events.empty() && !button->MenuVisible(); }));
    EXPECT_EQ(recorder.popupPoint.Y, top.Y + 25 - (menuHeight + 25 + 2));
    EXPECT_LT(recorder.popupPoint.Y + menuHeight, top.Y + 1);
}

TEST_F(PushButtonTest, SettersRefuseWhatTheyDoNotTake) {
    TqxButton* button = AddButton(L"x", 10, 60);
    button->SetMargin(3);
    button->SetMargin(-2);
    EXPECT_EQ(button->Margin(), 3);
    button->SetNumGlyphs(7);
    EXPECT_EQ(button->NumGlyphs(), 4);
    button->Colors()->SetHot(clRed);
    EXPECT_TRUE(button->Colors()->AssignedColors().Contains(qxbsHot));
    button->Colors()->SetHot(clNone);
    EXPECT_FALSE(button->Colors()->AssignedColors().Contains(qxbsHot));
    EXPECT_EQ(button->Colors()->Hot(), clDefault);
    // At run time the set is not assigned directly.
    button->Colors()->SetAssignedColors(TqxButtonAssignedColors{qxbsNormal});
    EXPECT_TRUE(button->Colors()->AssignedColors().Empty());
    button->SetPopupMenu(edit);
    EXPECT_EQ(button->PopupMenu(), nullptr);
    button->SetPopupMenu(menu);
    EXPECT_EQ(button->PopupMenu(), menu);
}

TEST(ButtonPainterTest, Office2003ButtonsAreDrawnByTheNativeOrTheStandardPainter) {
    TqxLookAndFeel lookAndFeel(nullptr);
    lookAndFeel.SetKind(lfOffice11);
    const TqxCustomLookAndFeelPainterClass painter = GetButtonPainterClass(&lookAndFeel);
    if (ThemeClassUsable(totButton))
        EXPECT_EQ(painter.ClassOps()->PainterStyle(), qxpsNative);
    else
        EXPECT_EQ(painter.ClassOps()->PainterStyle(), qxpsStandard);
    lookAndFeel.SetKind(lfFlat);
    EXPECT_EQ(GetButtonPainterClass(&lookAndFeel).ClassOps()->PainterStyle(), qxpsFlat);
}

// --- Glyph and caption layout ------------------------------------------------------------

void SolidGlyph(TBitmap& AGlyph, Integer W, Integer H, TColor AColor) {
    AGlyph.SetSize(W, H);
    AGlyph.Canvas()->Brush()->SetColor(AColor);
    AGlyph.Canvas()->FillRect(TRect(0, 0, W, H));
    // The bottom-left pixel is the transparent one.
    AGlyph.Canvas()->SetPixels(0, H - 1, clOlive);
}

// Margin and Spacing along the layout axis: the glyph's and caption's places,
// then the glyph found there on the shown button.
TEST_F(PushButtonTest, MarginAndSpacingPlaceGlyphAndCaption) {
    TBitmap glyph;
    SolidGlyph(glyph, 16, 16, clRed);
    TqxButton* button = AddButton(L"Test", 10, 60, 120, 30);
    button->LookAndFeel()->SetKind(lfStandard);
    button->SetGlyph(&glyph);
    Show();
    TqxCanvas* canvas = button->PaintCanvas();
    canvas->SetFont(button->Font());
    const Integer textWidth = canvas->TextWidth(L"Test");
    const TqxCustomLookAndFeelPainter* painter = button->GetPainterClass().ClassOps();
    const Integer frame = painter->ButtonFrameWidth(qxbsDefault);
    const TRect content(frame, frame, 120 - frame, 30 - frame);
    const Integer free = content.Width() - 16 - textWidth;
    struct Row {
        Integer margin, spacing;
        Integer glyphX, textX;  // from the content's left edge
    };
    const Row rows[] = {
        {-1, 4, (free - 4) / 2, (free - 4) / 2 + 16 + 4},
        {-1, -1, free / 3, free / 3 + 16 + free / 3},
        {2, -1, 2, 2 + 16 + (free - 2) / 2},
        {5, 0, 5, 21},
        {0, 10, 0, 26},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "Margin " << row.margin << ", Spacing " << row.spacing);
        TPoint glyphPos;
        TRect textBounds;
        button->ButtonGlyph()->CalcButtonLayout(canvas, content, TPoint(0, 0), L"Test", blGlyphLeft, row.margin,
                                                row.spacing, glyphPos, textBounds, 0, false);
        EXPECT_EQ(glyphPos.X, content.Left + row.glyphX);
        EXPECT_EQ(textBounds.Left, content.Left + row.textX);
        button->SetMargin(row.margin);
        button->SetSpacing(row.spacing);
        qvtest::PumpPending();
        const qvtest::Pixels shown = qvtest::CaptureClient(button->Handle());
        Integer firstRed = -1;
        for (Integer x = 0; x < shown.width && firstRed < 0; ++x)
            if (shown.At(x, 15) == COLORREF(qvtest::Rgb(clRed))) firstRed = x;
        EXPECT_EQ(firstRed, glyphPos.X);
    }
}

// Right to left, a glyph on the left goes to the right of the caption.
TEST_F(PushButtonTest, RightToLeftTheGlyphLayoutIsMirrored) {
    TBitmap glyph;
    SolidGlyph(glyph, 16, 16, clRed);
    auto* button = new TqxButton(form);
    button->SetBiDiMode(bdRightToLeft);
    button->SetParent(form);
    button->SetBounds(10, 60, 120, 30);
    button->SetCaption(L"Test");
    button->LookAndFeel()->SetKind(lfStandard);
    button->SetGlyph(&glyph);
    button->SetLayout(blGlyphLeft);
    Show();
    qvtest::PumpPending();
    const qvtest::Pixels shown = qvtest::CaptureClient(button->Handle());
    Integer firstRed = -1;
    for (Integer x = 0; x < shown.width && firstRed < 0; ++x)
        if (shown.At(x, 15) == COLORREF(qvtest::Rgb(clRed))) firstRed = x;
    EXPECT_GT(firstRed, shown.width / 2);
}

// An action's image becomes the glyph of a button that has none: on the
// image list's size, its masked pixels fuchsia and so left out when drawn.
TEST_F(PushButtonTest, AButtonWithoutGlyphShowsItsActionsImage) {
    auto* images = new TImageList(form, 16, 16);
    TBitmap image;
    SolidGlyph(image, 16, 16, clRed);
    images->AddMasked(&image, clOlive);
    auto* actions = new TActionList(form);
    actions->SetImages(images);
    auto* action = new TAction(form);
    action->SetCaption(L"Run");
    action->SetImageIndex(0);
    action->SetActionList(actions);

    TqxButton* button = AddButton(String(), 10, 60, 120, 30);
    button->LookAndFeel()->SetKind(lfStandard);
    button->SetAction(action);
    EXPECT_EQ(button->Caption(), L"Run");
    ASSERT_EQ(button->Glyph()->Width(), 16);
    ASSERT_EQ(button->Glyph()->Height(), 16);
    EXPECT_EQ(button->Glyph()->Canvas()->Pixels(5, 5), clRed);
    EXPECT_EQ(button->Glyph()->Canvas()->Pixels(0, 15), clFuchsia) << "the masked pixel";
    Show();
    const qvtest::Pixels shown = qvtest::CaptureClient(button->Handle());
    Integer red = 0, fuchsia = 0;
    for (Integer y = 0; y < shown.height; ++y)
        for (Integer x = 0; x < shown.width; ++x) {
            red += shown.At(x, y) == COLORREF(qvtest::Rgb(clRed));
            fuchsia += shown.At(x, y) == COLORREF(qvtest::Rgb(clFuchsia));
        }
    EXPECT_EQ(red, 16 * 16 - 1) << "the image but its masked pixel";
    EXPECT_EQ(fuchsia, 0);

    // A glyph of its own stays; no image, or none to draw, leaves the glyph empty.
    TBitmap own;
    SolidGlyph(own, 8, 8, clBlue);
    TqxButton* withGlyph = AddButton(String(), 10, 100);
    withGlyph->SetGlyph(&own);
    withGlyph->SetAction(action);
    EXPECT_EQ(withGlyph->Glyph()->Width(), 8);
    EXPECT_EQ(withGlyph->Glyph()->Canvas()->Pixels(2, 2), clBlue);
    struct Case {
        const char* name;
        bool inList;
        Integer imageIndex;
        bool withImages;
    };
    const Case cases[] = {
        {"no action list", false, 0, true},
        {"no image", true, -1, true},
        {"an index past the images", true, 1, true},
        {"a list without images", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = new TActionList(form);
        if (c.withImages) list->SetImages(images);
        auto* other = new TAction(form);
        other->SetImageIndex(c.imageIndex);
        if (c.inList) other->SetActionList(list);
        TqxButton* plain = AddButton(String(), 10, 130);
        plain->SetAction(other);
        EXPECT_TRUE(plain->Glyph()->Empty());
        delete plain;
    }
}

TEST(ButtonGlyphTest, TheFixedExampleOfTheLayout) {
    // Margin -1, Spacing 4, a 16-pixel glyph and a 40-pixel caption in a 75-pixel face.
    const Integer margin = (75 - 16 - 4 - 40) / 2;
    EXPECT_EQ(margin, 7);
    EXPECT_EQ(margin + 16 + 4, 27);
}

TEST(ButtonGlyphTest, AStripSetsNumGlyphsWhenItHoldsWholeSquareImages) {
    TqxButtonGlyph glyph;
    glyph.SetNumGlyphs(2);
    TBitmap strip;
    strip.SetSize(64, 16);
    glyph.SetGlyph(&strip);
    EXPECT_EQ(glyph.NumGlyphs(), 4);
    strip.SetSize(96, 16);
    glyph.SetGlyph(&strip);
    EXPECT_EQ(glyph.NumGlyphs(), 1);
    glyph.SetNumGlyphs(3);
    strip.SetSize(18, 16);
    glyph.SetGlyph(&strip);
    EXPECT_EQ(glyph.NumGlyphs(), 3);
}

// Buttons with glyphs of one size share one list; freeing one frees its slots
// only, and the last glyph object takes the cache with it.
TEST(ButtonGlyphTest, GlyphsOfOneSizeShareOneListOfTheCache) {
    TBitmap image;
    SolidGlyph(image, 16, 16, clBlue);
    auto first = std::make_unique<TqxButtonGlyph>();
    auto second = std::make_unique<TqxButtonGlyph>();
    first->SetGlyph(&image);
    second->SetGlyph(&image);
    const Integer a = first->CreateButtonGlyph(qxbsNormal);
    const Integer b = second->CreateButtonGlyph(qxbsNormal);
    ASSERT_NE(first->GlyphList(), nullptr);
    EXPECT_EQ(first->GlyphList(), second->GlyphList());
    EXPECT_NE(a, b);
    EXPECT_EQ(GlyphCache()->ListCount(), 1);
    TqxGlyphList* list = first->GlyphList();
    EXPECT_EQ(list->UsedCount(), 2);
    first.reset();
    EXPECT_EQ(list->UsedCount(), 1);
    // A freed slot is handed out again.
    auto third = std::make_unique<TqxButtonGlyph>();
    third->SetGlyph(&image);
    EXPECT_EQ(third->CreateButtonGlyph(qxbsNormal), a);
    second.reset();
    third.reset();
    EXPECT_EQ(GlyphCache(), nullptr);
}

// A disabled button without a disabled image shows the embossed image: shadow
// where the glyph is dark, highlight one pixel right and down.
TEST(ButtonGlyphTest, TheDisabledImageIsEmbossedFromTheUpImage) {
    TBitmap image;
    image.SetSize(8, 8);
    image.Canvas()->Brush()->SetColor(clWhite);
    image.Canvas()->FillRect(TRect(0, 0, 8, 8));
    image.Canvas()->Brush()->SetColor(clBlack);
    image.Canvas()->FillRect(TRect(2, 2, 5, 5));
    TqxButtonGlyph glyph;
    glyph.SetGlyph(&image);
    const Integer index = glyph.CreateButtonGlyph(qxbsDisabled);
    ASSERT_GE(index, 0);
    TBitmap shown;
    qvtest::Fill(shown, 8, 8, clBtnFace);
    glyph.GlyphList()->Draw(shown.Canvas(), 0, 0, index, true);
    EXPECT_EQ(shown.Canvas()->Pixels(3, 3), qvtest::Rgb(clBtnShadow));
    EXPECT_EQ(shown.Canvas()->Pixels(5, 5), qvtest::Rgb(clBtnHighlight));
    EXPECT_EQ(shown.Canvas()->Pixels(0, 0), qvtest::Rgb(clBtnFace));
}

}  // namespace
