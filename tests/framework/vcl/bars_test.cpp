// Tool bars (clicks, check groups, custom drawing) and status bars (panel
// texts, parts, the simple panel, owner-drawn panels).
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tool_bar.h"
#include "tests/framework/vcl/window_fixture.h"

using qvtest::ClickAt;
using qvtest::PumpUntil;

namespace {

// Collects what the bars' events report, so that a test can compare it after pumping messages.
// Click casts its sender to TComponent without a check, so it may only be attached to events of
// components, such as tool buttons and menu items. The two draw handlers fill with one solid
// colour each, which a single pixel then proves.
class TBarLog : public TObject {
public:
    std::vector<std::wstring> clicks;
    std::vector<TCustomDrawState> states;
    void Click(TObject* Sender) { clicks.push_back(static_cast<TComponent*>(Sender)->Name()); }
    // Only button 0 is painted here. For the others the early return leaves DefaultDraw as it was
    // passed in, so the bar draws them itself; clearing it for button 0 keeps the bar from
    // painting over the red.
    void DrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw) {
        if (Button->Index() != 0) return;
        states.push_back(State);
        Sender->Canvas()->Brush()->SetColor(clRed);
        Sender->Canvas()->FillRect(Button->BoundsRect());
        DefaultDraw = false;
    }
    void DrawPanel(TStatusBar* Sender, TStatusPanel* Panel, const TRect& Rect) {
        drawnPanel = Panel->Index();
        Sender->Canvas()->Brush()->SetColor(clLime);
        Sender->Canvas()->FillRect(Rect);
    }
    // -1 is no panel's index, so a wait for panel 1 cannot end before the handler has run.
    int drawnPanel = -1;
};

}  // namespace

// A shown form with a bar of five buttons: 0 is a push button, 1 a separator, and 2 to 4 a run of
// grouped check buttons. The tests address them by these indexes.
class ToolBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        bar = new TToolBar(form);
        bar->SetParent(form);
        bar->SetFlat(true);
        // The order in which the buttons get their parent decides their indexes: "Plain" becomes 0
        // and "Right" 4. The names are what the log records for a click.
        for (const wchar_t* name : {L"Plain", L"Sep", L"Left", L"Middle", L"Right"}) {
            auto* button = new TToolButton(form);
            button->SetName(name);
            button->OnClick = TNotifyEvent(&log, &TBarLog::Click);
            button->SetParent(bar);
        }
        Button(1)->SetStyle(tbsSeparator);
        for (int i = 2; i < 5; ++i) {
            Button(i)->SetStyle(tbsCheck);
            Button(i)->SetGrouped(true);
        }
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    }

    TToolButton* Button(int i) { return bar->Buttons(i); }
    // Clicks the middle of the button's present rectangle, so it stays right when the row shifts.
    // The tests pump messages afterwards until the log or a button's state shows the effect.
    void Click(int i) {
        const TRect r = bar->ButtonRect(i);
        ClickAt(bar->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // TB_ISBUTTONCHECKED takes a command identifier, not an index, and the identifiers here count
    // from 1: button 2 is asked for as command 3.
    bool NativeChecked(int i) {
        return SendMessageW(bar->Handle(), TB_ISBUTTONCHECKED, static_cast<WPARAM>(i + 1), 0) != 0;
    }

    TForm* form = nullptr;
    TToolBar* bar = nullptr;
    // The buttons' events point at this object, so it has to live for as long as they can fire.
    TBarLog log;
};

TEST_F(ToolBarTest, ButtonsFollowTheNativeButtonsAndClickWithTheMouse) {
    ASSERT_EQ(5, bar->ButtonCount());
    EXPECT_EQ(5, SendMessageW(bar->Handle(), TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < 5; ++i) {
        // The framework's bounds must equal the native control's rectangles, separator included,
        // since mouse clicks are aimed by them.
        EXPECT_EQ(bar->ButtonRect(i), Button(i)->BoundsRect()) << i;
        EXPECT_EQ(i, Button(i)->Index());
    }
    Click(0);
    ASSERT_TRUE(PumpUntil([&] { return !log.clicks.empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{L"Plain"}, log.clicks);

    // A disabled button does not click; a menu item stands in for a missing handler.
    Button(0)->SetEnabled(false);
    // Nothing is checked right after this click. Had the disabled button answered, "Plain" would
    // stand in the log twice, and the comparison after the next click would fail.
    Click(0);
    auto* item = new TMenuItem(form);
    item->SetName(L"Item");
    item->OnClick = TNotifyEvent(&log, &TBarLog::Click);
    // With no handler of its own, the button passes the click to the menu item. The log then shows
    // "Item", the sender, and not "Left", the button that was pressed.
    Button(2)->OnClick = nullptr;
    Button(2)->SetMenuItem(item);
    Click(2);
    ASSERT_TRUE(PumpUntil([&] { return log.clicks.size() >= 2; }));
    EXPECT_EQ((std::vector<std::wstring>{L"Plain", L"Item"}), log.clicks);

    // Hidden buttons leave the row; freed ones leave the bar.
    const Integer rightBefore = Button(4)->Left();
    Button(3)->SetVisible(false);
    EXPECT_LT(Button(4)->Left(), rightBefore);
    // Hiding did not change the indexes, so Button(3) is still the hidden button. Deleting it
    // brings the count from 5 to 4, in the framework and in the native bar alike.
    delete Button(3);
    EXPECT_EQ(4, bar->ButtonCount());
    EXPECT_EQ(4, SendMessageW(bar->Handle(), TB_BUTTONCOUNT, 0, 0));
}

// Other controls take their places in the bar's order, whatever their Align,
// and keep what they hold inside them.
TEST_F(ToolBarTest, ControlsSitInTheRowBetweenButtons) {
    // alLeft would normally dock the panel at the left edge. On the bar it must not: the panel
    // belongs after the five buttons that were there first.
    auto* panel = new TPanel(form);
    panel->SetAlign(alLeft);
    panel->SetBounds(0, 0, 60, 22);
    panel->SetParent(bar);
    // Put in after the panel is on the bar: the bar hears of it too, and leaves it to the panel.
    auto* edit = new TEdit(form);
    edit->SetParent(panel);
    edit->SetBounds(2, 1, 50, 20);
    auto* after = new TToolButton(form);
    after->SetParent(bar);
    // The panel is no tool button, so ButtonCount gives 5 + 1 = 6. The native bar also holds a
    // place for it in the row, which makes 7.
    ASSERT_EQ(6, bar->ButtonCount());
    EXPECT_EQ(7, SendMessageW(bar->Handle(), TB_BUTTONCOUNT, 0, 0));

    // The places follow each other without a gap: the last of the first five buttons, the panel's
    // 60 pixels, then the new button.
    const TRect place = bar->ItemRect(panel);
    EXPECT_EQ(Button(4)->BoundsRect().Right, place.Left);
    EXPECT_EQ(60, place.Width());
    EXPECT_EQ(place.Left, panel->Left());
    EXPECT_EQ(place.Right, after->Left());
    // The edit is still where it was inside the panel, on the screen too.
    EXPECT_EQ(TPoint(2, 1), TPoint(edit->Left(), edit->Top()));
    // Left and Top are the framework's own record. The window rectangles show whether the windows
    // themselves are in those places.
    RECT panelOnScreen{}, editOnScreen{};
    GetWindowRect(panel->Handle(), &panelOnScreen);
    GetWindowRect(edit->Handle(), &editOnScreen);
    EXPECT_EQ(panelOnScreen.left + 2, editOnScreen.left);

    // Wider, hidden and shown again, the row follows.
    panel->SetWidth(80);
    EXPECT_EQ(panel->Left() + 80, after->Left());
    panel->SetVisible(false);
    // A hidden panel gives up its place altogether, so the new button moves up against button 4.
    EXPECT_EQ(Button(4)->BoundsRect().Right, after->Left());
    panel->SetVisible(true);
    EXPECT_EQ(panel->Left() + 80, after->Left());

    // A click on the button after it is that button's, not another's.
    after->SetName(L"After");
    after->OnClick = TNotifyEvent(&log, &TBarLog::Click);
    // Index 5 counts tool buttons only. The native bar has the panel's place before this button,
    // so mixing up the two ways of counting would hit or report the wrong one.
    Click(5);
    ASSERT_TRUE(PumpUntil([&] { return !log.clicks.empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{L"After"}, log.clicks);
}

// Both rounds press Left, then Right, then Right again. When all may be up, the second press on
// Right releases it; otherwise it stays down. The framework's Down and the native check state must
// agree at each step.
TEST_F(ToolBarTest, GroupedCheckButtonsKeepOneDownUnlessAllMayBeUp) {
    struct Case {
        bool allowAllUp;
        bool downAfterSecondClick;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        // The first round ends with Right still down, so all three are raised again before the
        // next round.
        for (int i = 2; i < 5; ++i) {
            Button(i)->SetAllowAllUp(c.allowAllUp);
            Button(i)->SetDown(false);
        }
        log.clicks.clear();
        // Buttons 2 and 4 are not neighbours: pressing one raises the other across button 3, as
        // the group is the whole run.
        Click(2);
        Click(4);
        ASSERT_TRUE(PumpUntil([&] { return log.clicks.size() >= 2; }));
        EXPECT_FALSE(Button(2)->Down());
        EXPECT_TRUE(Button(4)->Down());
        EXPECT_FALSE(NativeChecked(2));
        EXPECT_TRUE(NativeChecked(4));
        Click(4);
        // The third click is logged even when it leaves the button down, so this wait ends in both
        // rounds.
        ASSERT_TRUE(PumpUntil([&] { return log.clicks.size() >= 3; }));
        EXPECT_EQ(c.downAfterSecondClick, Button(4)->Down()) << c.allowAllUp;
        EXPECT_EQ(c.downAfterSecondClick, NativeChecked(4)) << c.allowAllUp;
    }
    // Down set in code takes the others of the run up, natively too.
    Button(3)->SetDown(true);
    EXPECT_FALSE(Button(4)->Down());
    EXPECT_TRUE(NativeChecked(3));
    EXPECT_FALSE(NativeChecked(4));
    // An ungrouped check button toggles on its own.
    Button(2)->SetGrouped(false);
    Click(2);
    ASSERT_TRUE(PumpUntil([&] { return Button(2)->Down(); }));
    EXPECT_TRUE(Button(3)->Down());
}

TEST_F(ToolBarTest, CustomDrawButtonPaintsInsteadOfTheBar) {
    bar->OnCustomDrawButton = TTBCustomDrawBtnEvent(&log, &TBarLog::DrawButton);
    // A check button that is down makes the state passed to the handler carry cdsChecked, which
    // the last check looks for.
    Button(0)->SetStyle(tbsCheck);
    Button(0)->SetDown(true);
    // The form was shown, and may have been painted, before the handler was attached; a fresh
    // paint has to be asked for.
    bar->Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return !log.states.empty(); }));
    // Paints what is still invalid at once, so that the capture does not show a half-drawn bar.
    bar->Update();
    const qvtest::Pixels pixels = qvtest::CaptureClient(bar->Handle());
    const TRect first = bar->ButtonRect(0);
    // Button 2 is one the handler skips. It must not be red, or the handler's fill would have
    // spread beyond its own button.
    const TRect other = bar->ButtonRect(2);
    EXPECT_EQ(RGB(255, 0, 0), pixels.At((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2));
    EXPECT_NE(RGB(255, 0, 0), pixels.At((other.Left + other.Right) / 2, (other.Top + other.Bottom) / 2));
    EXPECT_TRUE(log.states.back().Contains(cdsChecked));
}

TEST_F(WindowTest, StatusBarShowsPanelTextsPartsAndOwnerDrawnPanels) {
    TForm* form = NewForm(400, 200);
    auto* status = new TStatusBar(form);
    status->SetParent(form);
    TBarLog log;
    status->OnDrawPanel = TDrawPanelEvent(&log, &TBarLog::DrawPanel);
    // The native bar wants right edges, not widths: 50 and 80 become 50 and 50 + 80 = 130. The
    // third width, 120, gives way to the bar's end.
    for (Integer width : {50, 80, 120}) status->Panels()->Add()->SetWidth(width);
    status->Panels()->Items(0)->SetText(L"Ready");
    status->Panels()->Items(2)->SetText(L"COM1");
    status->Panels()->Items(2)->SetAlignment(taRightJustify);
    status->Panels()->Items(1)->SetStyle(psOwnerDraw);
    form->Show();
    const HWND wnd = status->Handle();
    EXPECT_EQ(form->ClientHeight(), status->Top() + status->Height());  // aligned to the bottom

    int edges[4] = {};
    // The message returns the number of parts and fills at most the four edges it is offered; the
    // array has one to spare.
    ASSERT_EQ(3, SendMessageW(wnd, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)));
    EXPECT_EQ(50, edges[0]);
    EXPECT_EQ(130, edges[1]);
    EXPECT_EQ(-1, edges[2]);  // the last panel reaches the end
    wchar_t text[64] = {};
    SendMessageW(wnd, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"Ready", text);
    SendMessageW(wnd, SB_GETTEXTW, 2, reinterpret_cast<LPARAM>(text));
    // The native bar has no alignment setting: text after one tab is centred, and text after two
    // is right-aligned. The framework therefore puts two tabs before the panel's own text.
    EXPECT_STREQ(L"\t\tCOM1", text);
    status->Panels()->Items(0)->SetText(L"Busy");
    SendMessageW(wnd, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"Busy", text);

    status->Repaint();
    // Panel 1 is the only owner-drawn one, so no other index can be reported.
    ASSERT_TRUE(PumpUntil([&] { return log.drawnPanel == 1; }));
    const TRect owner = status->PanelRect(1);
    const qvtest::Pixels pixels = qvtest::CaptureClient(wnd);
    EXPECT_EQ(RGB(0, 255, 0), pixels.At((owner.Left + owner.Right) / 2, (owner.Top + owner.Bottom) / 2));
    const TRect plain = status->PanelRect(0);
    EXPECT_NE(RGB(0, 255, 0), pixels.At((plain.Left + plain.Right) / 2, (plain.Top + plain.Bottom) / 2));

    // The simple panel stands in for the panels and gives them back.
    status->SetSimpleText(L"Reading...");
    status->SetSimplePanel(true);
    EXPECT_TRUE(SendMessageW(wnd, SB_ISSIMPLE, 0, 0));
    SendMessageW(wnd, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));  // the simple part's text
    EXPECT_STREQ(L"Reading...", text);
    // Leaving the simple panel must bring back panel 0's latest text, "Busy", and not the simple
    // text or the first one, "Ready".
    status->SetSimplePanel(false);
    EXPECT_FALSE(SendMessageW(wnd, SB_ISSIMPLE, 0, 0));
    SendMessageW(wnd, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"Busy", text);
}

namespace {

// Counts how deep WM_SIZE nests in the control whose WindowProc it takes over.
class TSizeNesting : public TObject {
public:
    // Saves the control's present WindowProc and puts its own in front. The destructor writes the
    // saved one back, so the control has to outlive this object, and nothing else may replace
    // WindowProc in between and expect to keep its place.
    explicit TSizeNesting(TControl* AControl) : control_(AControl), saved_(AControl->WindowProc) {
        AControl->WindowProc = TWndMethod(this, &TSizeNesting::WndProc);
    }
    ~TSizeNesting() override { control_->WindowProc = saved_; }
    void WndProc(TMessage& Message) {
        const bool size = Message.Msg == WM_SIZE;
        // The depth rises before the message is passed on and falls after it returns. Two sizes
        // one after the other give 1 both times; one sent from inside the other's handling gives
        // 2.
        if (size) deepest = std::max(deepest, ++depth_);
        saved_(Message);
        if (size) --depth_;
    }
    int deepest = 0;

private:
    TControl* control_;
    TWndMethod saved_;
    int depth_ = 0;
};

}  // namespace

TEST_F(WindowTest, StatusBarTakesASizeOnceAndFollowsItsForm) {
    TForm* form = NewForm(400, 200);
    auto* status = new TStatusBar(form);
    status->SetParent(form);
    status->Panels()->Add()->SetWidth(50);
    form->Show();
    // Created after the form is shown, so only the resize below is counted. As a local it is
    // destroyed at the end of the test body and gives the status bar its own WindowProc back.
    TSizeNesting nesting(status);
    form->SetBounds(form->Left(), form->Top(), 500, 300);
    EXPECT_EQ(1, nesting.deepest);  // it used to send itself WM_SIZE again from its WM_SIZE, without end
    EXPECT_EQ(form->ClientHeight(), status->Top() + status->Height());
    EXPECT_EQ(form->ClientWidth(), status->Width());
    // The width of the native window is checked too, as Width alone is the framework's record of
    // it.
    RECT bar{};
    GetWindowRect(status->Handle(), &bar);
    EXPECT_EQ(form->ClientWidth(), bar.right - bar.left);
}
