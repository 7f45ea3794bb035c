// Buttons, check boxes, radio groups, accelerators and modal results.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/dialog_driver.h"

using qvtest::ClickAt;
using qvtest::PressKey;
using qvtest::PumpUntil;

namespace {

// Records the names of clicked controls in order. The cast to TComponent is unchecked, so only
// events of components may use it.
struct TClickLog : TObject {
    std::vector<std::wstring> clicks;
    void Clicked(TObject* Sender) { clicks.push_back(static_cast<TComponent*>(Sender)->Name()); }
};

// Makes a named control of 120 by 24 inside the parent. It takes the parent's owner, or the parent
// itself when that has none, so a radio button in a group box has the same owner as the box.
// Callers that need another size set the bounds again afterwards.
template <class T>
T* Make(TWinControl* parent, const wchar_t* name, Integer left, Integer top) {
    auto* c = new T(parent->Owner() ? parent->Owner() : parent);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, 120, 24);
    return c;
}

// Clicks 8 pixels in from the left edge, at half the height. On a check box or radio button with
// the box at the left this falls at the box's end of the control.
void ClickCentre(TWinControl* control) { ClickAt(control->Handle(), 8, control->Height() / 2); }

// A push button that draws itself: yellow, navy while it takes Enter.
class TOwnerDrawnButton : public TButton {
public:
    using TButton::TButton;
    std::vector<bool> styleChanges;  // what SetButtonStyle was told, in order
    int paints = 0;

protected:
    // The button type is a number in the low bits of the style, not a set of flags. The inherited
    // type has to be masked out before BS_OWNERDRAW goes in, or the two values would mix.
    void CreateParams(TCreateParams& Params) override {
        TButton::CreateParams(Params);
        Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
    }
    // The inherited method is deliberately not called: the type stays BS_OWNERDRAW, and the change
    // shows only as a repaint. A call can arrive while the window does not exist yet, and then
    // there is nothing to invalidate.
    void SetButtonStyle(bool ADefault) override {
        styleChanges.push_back(ADefault);
        if (HandleAllocated()) Invalidate();
    }
    // Only the draw request is handled here; other messages go on to TButton.
    void Dispatch(TMessage& Message) override {
        if (Message.Msg != CN_DRAWITEM) return TButton::Dispatch(Message);
        const DRAWITEMSTRUCT* item = Crack<TWMDrawItem>(Message).DrawItemStruct;
        ++paints;
        // The canvas draws on the device context that came with the message and does not own it.
        // The scope is declared after the canvas, so it ends first and lets go of the context
        // while the canvas still exists.
        TCanvas canvas;
        TCanvasContextScope scope(canvas, item->hDC);
        canvas.Brush()->SetColor(Active() ? clNavy : clYellow);
        canvas.FillRect(TRect(item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom));
        // TRUE tells the system that the item has been drawn.
        Message.Result = TRUE;
    }
};

}  // namespace

// Window creation and focus changes reach the button through SetButtonStyle,
// so a button that draws itself keeps BS_OWNERDRAW and paints its own way.
TEST_F(WindowTest, OwnerDrawnButtonKeepsItsStyleAcrossFocusChanges) {
    TForm* form = NewForm(300, 120);
    auto* edit = Make<TEdit>(form, L"Edit", 8, 8);
    auto* button = Make<TOwnerDrawnButton>(form, L"Drawn", 8, 40);
    // As the default button it takes Enter while the edit has the focus too, so it should be navy
    // in both states.
    button->SetDefault(true);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    // Reads the type from the live window, so a style changed behind the framework's back would
    // show.
    auto style = [&] { return GetWindowLongW(button->Handle(), GWL_STYLE) & BS_TYPEMASK; };
    auto centre = [&] { return qvtest::CaptureClient(button->Handle()).At(button->Width() / 2, button->Height() / 2); };
    ASSERT_FALSE(button->styleChanges.empty());  // creation went through it
    EXPECT_EQ(BS_OWNERDRAW, style());

    const struct {
        TWinControl* focus;
        bool active;
        COLORREF colour;
    } steps[] = {
        {button, true, RGB(0, 0, 0x80)},
        {edit, true, RGB(0, 0, 0x80)},  // no button focused: the default takes Enter
        {button, true, RGB(0, 0, 0x80)},
    };
    // The number of style changes is noted before the focus moves. Each step then has to bring a
    // new call, not merely find an old one that happens to have the right value.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.focus->Name());
        const size_t changes = button->styleChanges.size();
        step.focus->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return step.focus->Focused(); }));
        EXPECT_GT(button->styleChanges.size(), changes);
        EXPECT_EQ(step.active, button->styleChanges.back());
        EXPECT_EQ(BS_OWNERDRAW, style());
        // Invalidate only asks for a paint. Waiting until the counter passes its old value makes
        // sure that the pixel read next comes from a paint after the focus change.
        const int paints = button->paints;
        button->Invalidate();
        ASSERT_TRUE(PumpUntil([&] { return button->paints > paints; }));
        EXPECT_EQ(step.colour, centre());
    }
    // Another button taking the focus takes Enter from it.
    auto* other = Make<TButton>(form, L"Other", 140, 40);
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return other->Focused(); }));
    EXPECT_FALSE(button->styleChanges.back());
    EXPECT_EQ(BS_OWNERDRAW, style());
    const int paints = button->paints;
    button->Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return button->paints > paints; }));
    EXPECT_EQ(RGB(0xFF, 0xFF, 0), centre());
}

// Two mouse clicks go from unchecked to checked and back. With grayed allowed, the space key goes
// through checked, grayed and unchecked. That makes 2 + 3 = 5 clicks in the log.
TEST_F(WindowTest, CheckBoxesCycleTheirStates) {
    TForm* form = NewForm(300, 200);
    auto* box = Make<TCheckBox>(form, L"Box", 8, 8);
    TClickLog log;
    box->OnClick = TNotifyEvent(&log, &TClickLog::Clicked);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    ClickCentre(box);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(BST_CHECKED, SendMessageW(box->Handle(), BM_GETCHECK, 0, 0));
    ClickCentre(box);
    EXPECT_EQ(cbUnchecked, box->State());
    box->SetAllowGrayed(true);
    // Keys go to the focused control, so the box must have the focus before the first space is
    // pressed.
    box->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return box->Focused(); }));
    PressKey(VK_SPACE);
    PressKey(VK_SPACE);
    EXPECT_EQ(cbGrayed, box->State());
    EXPECT_EQ(BST_INDETERMINATE, SendMessageW(box->Handle(), BM_GETCHECK, 0, 0));
    PressKey(VK_SPACE);
    EXPECT_EQ(cbUnchecked, box->State());
    EXPECT_EQ(5u, log.clicks.size());
    // Set in code: the click is told too, and the state outlives a new window.
    box->SetChecked(true);
    EXPECT_EQ(6u, log.clicks.size());
    // The alignment is part of the window's style, and changing it makes the window anew. The
    // check mark lives in the native control, so the framework has to set it again on the new one.
    box->SetAlignment(taLeftJustify);
    EXPECT_EQ(BST_CHECKED, SendMessageW(box->Handle(), BM_GETCHECK, 0, 0));
}

// Right to left, the box goes to the other side and a group box's caption to
// the right; reading order alone moves neither.
TEST_F(WindowTest, RightToLeftMirrorsCheckBoxesRadioButtonsAndGroupCaptions) {
    TForm* form = NewForm(300, 200);
    auto* box = Make<TCheckBox>(form, L"Box", 8, 8);
    auto* radio = Make<TRadioButton>(form, L"Radio", 8, 40);
    auto* group = Make<TGroupBox>(form, L"Group", 8, 80);
    group->SetBounds(8, 80, 200, 80);
    group->SetCaption(L"Group");
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    // BS_LEFTTEXT puts the text to the left of the box, which leaves the box on the right.
    const auto boxOnRight = [](TWinControl* c) { return (GetWindowLongW(c->Handle(), GWL_STYLE) & BS_LEFTTEXT) != 0; };
    EXPECT_FALSE(boxOnRight(box));
    EXPECT_FALSE(boxOnRight(radio));
    box->SetBiDiMode(bdRightToLeft);
    radio->SetBiDiMode(bdRightToLeft);
    EXPECT_TRUE(boxOnRight(box));
    EXPECT_TRUE(boxOnRight(radio));
    // Left-justified text already means a box on the right. Mirrored by right to left, it returns
    // to the left, so the style bit must be gone.
    box->SetAlignment(taLeftJustify);
    EXPECT_FALSE(boxOnRight(box)) << "left-justified mirrors back";
    radio->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_FALSE(boxOnRight(radio));

    // Dark caption ink in the first rows: near the left edge, or near the right one.
    const auto inkNear = [&](bool right) {
        // RDW_UPDATENOW has the group box painted before the call returns, so the pixels read
        // below are up to date.
        RedrawWindow(group->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // Both strips are 40 pixels wide and keep 8 pixels from the edge. In a box 200 wide they
        // cover columns 8 to 47 and 152 to 191.
        const int from = right ? group->Width() - 48 : 8;
        int ink = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = from; x < from + 40; ++x) {
                const COLORREF c = qvtest::WindowPixel(group->Handle(), x, y);
                // A pixel counts as ink only if red, green and blue are all below 0x60, which
                // keeps lighter greys out of the count.
                ink += GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60 ? 1 : 0;
            }
        return ink;
    };
    EXPECT_GT(inkNear(false), 0);
    EXPECT_EQ(0, inkNear(true));
    group->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(0, inkNear(false));
    EXPECT_GT(inkNear(true), 0);
}

// A caption set once the window exists is the one drawn: the window holds it.
TEST_F(WindowTest, GroupCaptionsChangedAfterShowingAreDrawn) {
    TForm* form = NewForm(300, 120);
    auto* group = Make<TGroupBox>(form, L"Group", 8, 8);
    group->SetBounds(8, 8, 280, 80);
    // The first caption has to end before column 60: the check that nothing dark lies beyond it is
    // what makes ink found there later proof of the new caption.
    group->SetCaption(L"ab");
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    // Dark caption ink in the first rows from x on.
    const auto inkFrom = [&](int from) {
        // Paints at once, so the scan does not read the previous caption's pixels.
        RedrawWindow(group->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        int ink = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = from; x < group->Width() - 8; ++x) {
                const COLORREF c = qvtest::WindowPixel(group->Handle(), x, y);
                ink += GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60 ? 1 : 0;
            }
        return ink;
    };
    EXPECT_GT(inkFrom(8), 0);
    EXPECT_EQ(0, inkFrom(60));
    group->SetCaption(L"a caption far longer than the first");
    EXPECT_EQ(L"a caption far longer than the first", group->Caption());
    EXPECT_GT(inkFrom(60), 0);
}

// All four radio buttons have the same owner; only their parents differ. Checking a2 clears a1 in
// the same box and leaves b1 alone, so exclusion must go by parent.
TEST_F(WindowTest, RadioButtonsAreExclusiveAmongSiblingsOnly) {
    TForm* form = NewForm(400, 200);
    auto* groupA = Make<TGroupBox>(form, L"GroupA", 8, 8);
    groupA->SetBounds(8, 8, 180, 120);
    auto* groupB = Make<TGroupBox>(form, L"GroupB", 200, 8);
    groupB->SetBounds(200, 8, 180, 120);
    auto* a1 = Make<TRadioButton>(groupA, L"A1", 8, 20);
    auto* a2 = Make<TRadioButton>(groupA, L"A2", 8, 50);
    auto* a3 = Make<TRadioButton>(groupA, L"A3", 8, 80);
    auto* b1 = Make<TRadioButton>(groupB, L"B1", 8, 20);
    TClickLog log;
    for (TRadioButton* r : {a1, a2, a3, b1}) r->OnClick = TNotifyEvent(&log, &TClickLog::Clicked);
    // Set before the form is shown, and still reported as clicks: A1 and B1 come first in the log
    // that is compared at the end.
    a1->SetChecked(true);
    b1->SetChecked(true);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    ClickCentre(a2);
    EXPECT_TRUE(a2->Checked());
    EXPECT_FALSE(a1->Checked());
    EXPECT_TRUE(b1->Checked());
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(a1->Handle(), BM_GETCHECK, 0, 0));
    // The arrow keys move through the group and check what they reach.
    ASSERT_TRUE(PumpUntil([&] { return a2->Focused(); }));
    // The arrow key acts from the focused button, hence the wait for a2 above. It moves the focus
    // to a3 and checks it.
    PressKey(VK_DOWN);
    EXPECT_TRUE(PumpUntil([&] { return a3->Checked(); }));
    EXPECT_FALSE(a2->Checked());
    EXPECT_TRUE(b1->Checked());
    // Only the button that becomes checked reports a click; the one cleared by it stays silent.
    EXPECT_EQ((std::vector<std::wstring>{L"A1", L"B1", L"A2", L"A3"}), log.clicks);
}

// The same form is shown three times, so a result left over from one round must not close the
// next. Neither button needs a handler to close the form: the modal result it carries is enough.
TEST_F(WindowTest, ButtonsCloseAModalFormWithTheirModalResult) {
    TForm* form = NewForm(300, 120);
    auto* edit = Make<TEdit>(form, L"Edit", 8, 8);
    auto* ok = Make<TButton>(form, L"Ok", 8, 40);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* cancel = Make<TButton>(form, L"Cancel", 140, 40);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    TClickLog log;
    ok->OnClick = TNotifyEvent(&log, &TClickLog::Clicked);

    // Enter in the edit: the default button.
    {
        // ShowModal does not return until the form closes, so the step that closes it has to be
        // queued beforehand. Its condition keeps the key from being pressed before the form is
        // ready for it.
        qvtest::DialogDriver driver;
        driver.Then([&] { return edit->Focused(); }, [] { PressKey(VK_RETURN); });
        EXPECT_EQ(mrOk, form->ShowModal());
    }
    EXPECT_EQ(std::vector<std::wstring>{L"Ok"}, log.clicks);

    // Escape: the cancel button.
    {
        qvtest::DialogDriver driver;
        driver.Then([&] { return form->Active(); }, [] { PressKey(VK_ESCAPE); });
        EXPECT_EQ(mrCancel, form->ShowModal());
    }

    // A click on the other button.
    {
        qvtest::DialogDriver driver;
        driver.Then([&] { return form->Active(); }, [&] { ClickAt(cancel->Handle(), 10, 10); });
        EXPECT_EQ(mrCancel, form->ShowModal());
    }
    // Still the one click from the first round: neither Escape nor the cancel button set off the
    // OK button.
    EXPECT_EQ(1u, log.clicks.size());
}

// Alt and the letter marked in the label's caption move the focus to the control the label names.
// The focus is first put on the other edit, so that the move can be seen.
TEST_F(WindowTest, LabelAcceleratorsFocusTheirControl) {
    TForm* form = NewForm(300, 120);
    auto* first = Make<TEdit>(form, L"First", 100, 8);
    auto* second = Make<TEdit>(form, L"Second", 100, 40);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(8, 40, 80, 20);
    label->SetCaption(L"&Name");
    label->SetFocusControl(second);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    first->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return first->Focused(); }));
    PressKey('N', {VK_MENU});
    EXPECT_TRUE(PumpUntil([&] { return second->Focused(); }));
    // Auto size fits the text, without the ampersand.
    EXPECT_LT(label->Width(), 80);
    EXPECT_GT(label->Width(), 10);
    // The label keeps a pointer to a control it does not own. It has to drop it when that control
    // is freed, or a later accelerator would reach for freed memory.
    delete second;
    EXPECT_EQ(nullptr, label->FocusControl());
}

TEST_F(WindowTest, SpeedButtonsOfAGroupStayDownOneAtATime) {
    TForm* form = NewForm(300, 120);
    auto* b1 = new TSpeedButton(form);
    b1->SetParent(form);
    b1->SetBounds(8, 8, 30, 30);
    auto* b2 = new TSpeedButton(form);
    b2->SetParent(form);
    b2->SetBounds(48, 8, 30, 30);
    b1->SetGroupIndex(1);
    b2->SetGroupIndex(1);
    TClickLog log;
    b1->SetName(L"B1");
    b2->SetName(L"B2");
    b1->OnClick = TNotifyEvent(&log, &TClickLog::Clicked);
    b2->OnClick = TNotifyEvent(&log, &TClickLog::Clicked);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    // Speed buttons have no window of their own, so the clicks go to the form in its coordinates:
    // 20 lies in the first button, from 8 to 38, and 60 in the second, from 48 to 78.
    ClickAt(form->Handle(), 20, 20);
    EXPECT_TRUE(b1->Down());
    ClickAt(form->Handle(), 60, 20);
    EXPECT_TRUE(b2->Down());
    EXPECT_FALSE(b1->Down());
    // Without AllowAllUp the last down button stays down.
    ClickAt(form->Handle(), 60, 20);
    EXPECT_TRUE(b2->Down());
    // The second press on B2 changes nothing but is still a click, so it is logged twice. B1 going
    // up is not logged.
    EXPECT_EQ((std::vector<std::wstring>{L"B1", L"B2", L"B2"}), log.clicks);
}

// Margin -1 centres the block. For a glyph on the left it is 16 + 4 + 30 = 50 wide, so it starts
// at (100 - 50) / 2 = 25, with the text at 25 + 16 + 4 = 45. Across, each part is centred alone:
// (40 - 16) / 2 = 12 and (40 - 12) / 2 = 14. With margin 3 the glyph starts at 3 and the text at
// 23.
TEST(ButtonLayout, GlyphAndCaptionFormOneBlockByLayout) {
    const TRect r(0, 0, 100, 40);
    const TSize glyph{16, 16}, text{30, 12};
    const struct {
        TButtonLayout layout;
        Integer margin, spacing;
        TPoint glyphPos, textPos;
    } cases[] = {
        {blGlyphLeft, -1, 4, {25, 12}, {45, 14}},                                           // block 50 wide, centred
        {blGlyphRight, -1, 4, {59, 12}, {25, 14}}, {blGlyphTop, -1, 4, {42, 4}, {35, 24}},  // block 32 high
        {blGlyphBottom, -1, 4, {42, 20}, {35, 4}}, {blGlyphLeft, 3, 4, {3, 12}, {23, 14}},  // at the margin
    };
    for (const auto& c : cases) {
        TPoint g, t;
        CalcButtonLayout(r, glyph, text, c.layout, c.margin, c.spacing, g, t);
        EXPECT_EQ(g, c.glyphPos) << static_cast<int>(c.layout);
        EXPECT_EQ(t, c.textPos) << static_cast<int>(c.layout);
    }
    // No caption: no spacing, the glyph alone centred.
    TPoint g, t;
    // (100 - 16) / 2 = 42. If the spacing of 4 still counted, the glyph would start at 40.
    CalcButtonLayout(r, glyph, TSize{0, 0}, blGlyphLeft, -1, 4, g, t);
    EXPECT_EQ(g, TPoint(42, 12));
}

TEST_F(WindowTest, BitButtonsDrawTheirGlyphByLayoutAndTakeTheirKind) {
    TForm* form = NewForm(300, 120);
    auto* button = Make<TBitBtn>(form, L"Bit", 8, 8);
    button->SetBounds(8, 8, 120, 40);
    TClickLog log;
    button->OnClick = TNotifyEvent(&log, &TClickLog::Clicked);
    // A red square; its bottom-left pixel, white, is the transparent colour.
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
    // Without this pixel red would itself be the transparent colour, and no glyph would show.
    glyph.Canvas()->SetPixels(0, 15, clWhite);
    button->SetGlyph(&glyph);
    button->SetCaption(L"Go");
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    EXPECT_EQ(GetWindowLongW(button->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    // Which side of the centre the red glyph shows on.
    const auto redSide = [&] {
        button->Repaint();
        const qvtest::Pixels p = qvtest::CaptureClient(button->Handle());
        Integer sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.At(x, y) == RGB(255, 0, 0)) sumX += x, sumY += y, ++count;
        if (count == 0) return TPoint(0, 0);
        return TPoint(sumX / count - p.width / 2, sumY / count - p.height / 2);
    };
    const struct {
        TButtonLayout layout;
        bool horizontal;
        int sign;
    } layouts[] = {
        {blGlyphLeft, true, -1}, {blGlyphRight, true, 1}, {blGlyphTop, false, -1}, {blGlyphBottom, false, 1}};
    // The sign turns the expected direction positive. A glyph 20 pixels left of the centre gives
    // -20 * -1 = 20, while one on the wrong side gives a negative number. More than 3 pixels are
    // asked for, so a centred glyph does not pass.
    for (const auto& l : layouts) {
        button->SetLayout(l.layout);
        const TPoint side = redSide();
        const Integer along = l.horizontal ? side.X : side.Y;
        EXPECT_GT(along * l.sign, 3) << static_cast<int>(l.layout);
    }
    EXPECT_EQ(button->NumGlyphs(), 1);

    // A click and a double click: one press each.
    ClickAt(button->Handle(), 10, 10);
    EXPECT_EQ(log.clicks.size(), 1u);
    // In a double click Windows sends WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN. A
    // button that listened for the latter alone would lose that press. Sending the message
    // directly keeps the test free of the system's double-click time.
    SendMessageW(button->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    ASSERT_TRUE(PumpUntil([&] { return log.clicks.size() == 2; }));

    // Kinds give the standard caption, modal result, Default and Cancel.
    button->SetKind(bkOK);
    EXPECT_EQ(button->Caption(), L"OK");
    EXPECT_EQ(button->ModalResult(), mrOk);
    EXPECT_TRUE(button->Default());
    button->SetKind(bkCancel);
    EXPECT_EQ(button->Caption(), L"Cancel");
    EXPECT_EQ(button->ModalResult(), mrCancel);
    EXPECT_TRUE(button->Cancel());
    // A new kind replaces all that the earlier one set: Default, turned on by bkOK, has to be off
    // again.
    EXPECT_FALSE(button->Default());
}
