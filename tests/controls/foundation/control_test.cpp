// The base control: scroll bars that show, hide and disable by their data,
// focus on click and its refusal, wheel and keyboard routing, the context menu,
// the internal drag-and-drop with its cursors, a platform drag with the copy
// cursor, mouse tracking, and middle-button scrolling; driven with real input.
#include "controls/foundation/control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/screen.h"
#include "tests/controls/foundation/control_fixture.h"

// A drag object that accepts over the right half of the control.
class TQxTestHalfAcceptingObject : public TqxDragAndDropObject {
    QV_CLASS(TQxTestHalfAcceptingObject, TqxDragAndDropObject)
public:
    explicit TQxTestHalfAcceptingObject(TqxControl* AControl) : TqxDragAndDropObject(AControl) {}
    static inline std::vector<bool> ends;
    void DragAndDrop(const TPoint& P, bool& Accepted) override {
        Accepted = P.X >= Control()->Width() / 2;
        TqxDragAndDropObject::DragAndDrop(P, Accepted);
    }
    void EndDragAndDrop(bool Accepted) override { ends.push_back(Accepted); }
};
QV_DEFINE_CLASS(TQxTestHalfAcceptingObject) { c.Constructor<TqxControl*>(); }

namespace {

// Five rounds of the 10 ms mouse-leave watch: a leave it would report has been
// reported by then.
constexpr DWORD kMouseWatchSpanMs = 50;
// Bound on a sticky scroll driven through its own loop: it scrolls on timer
// steps, which a loaded machine stretches.
constexpr DWORD kStickyScrollMs = 20000;

// A control whose contents have a size: the bars show what does not fit.
class TContentControl : public TqxControl {
public:
    explicit TContentControl(TComponent* AOwner) : TqxControl(AOwner) {}

    TSize content{100, 100};
    bool hidesWhenFits = true;
    bool allowHide = true;
    Integer hPos = 0, vPos = 0;
    bool startsDragAndDrop = false;
    bool assumeBars = false;
    struct Step {
        TScrollBarKind kind;
        TScrollCode code;
    };
    std::vector<Step> scrolls;
    std::vector<TMouseButton> presses;
    bool focusedAfterPress = false;

protected:
    void InitScrollBarsParameters() override {
        TRect r = ClientBounds();
        if (assumeBars)
            r = TRect(0, 0, Width() - GetSystemMetrics(SM_CXVSCROLL), Height() - GetSystemMetrics(SM_CYHSCROLL));
        SetScrollBarInfo(sbHorizontal, 0, content.cx - 1, 1, r.Width(), hPos, true, allowHide);
        SetScrollBarInfo(sbVertical, 0, content.cy - 1, 1, r.Height(), vPos, true, allowHide);
    }
    bool HidesScrollBarWhenFits(TScrollBarKind) override { return hidesWhenFits; }
    void Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer&) override { scrolls.push_back({AKind, ACode}); }
    bool StartDragAndDrop(const TPoint&) override { return startsDragAndDrop; }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        presses.push_back(Button);
        TqxControl::MouseDown(Button, Shift, X, Y);
        focusedAfterPress = IsFocused();
    }
};

// A popup menu of the library's kind that records where it was asked to show.
class TRecordingMenu : public TComponent, public IqxPopupMenu {
public:
    explicit TRecordingMenu(TComponent* AOwner) : TComponent(AOwner) {}
    std::vector<TPoint> shown;
    WORD shortCut = 0;
    bool IsShortCutKey(TWMKey& Message) override { return shortCut != 0 && Message.CharCode == shortCut; }
    void Popup(Integer X, Integer Y) override { shown.push_back(TPoint(X, Y)); }
};

class ControlTest : public ControlFormTest {
protected:
    void SetUp() override {
        ControlFormTest::SetUp();
        control = new TContentControl(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 200, 150);
    }
    HWND Wnd() { return control->Handle(); }
    void Relayout() { control->BoundsChanged(); }

    TContentControl* control = nullptr;
};

struct BarCase {
    const char* name;
    bool assumeBars;
    TSize content;
    TScrollStyle style;
    bool hidesWhenFits;
    bool allowHide;
    Integer vPos;
    bool hVisible, vVisible, hEnabled, vEnabled;
};

TEST_F(ControlTest, ScrollBarsShowHideAndDisableByTheirData) {
    const Integer bw = GetSystemMetrics(SM_CXVSCROLL), bh = GetSystemMetrics(SM_CYHSCROLL);
    const BarCase cases[] = {
        {"fits", false, {150, 100}, ssBoth, true, true, 0, false, false, true, true},
        {"tall", false, {150, 400}, ssBoth, true, true, 0, false, true, true, true},
        // Each fits only because of the other: neither shows.
        {"mutual", true, {200 - bw / 2, 150 - bh / 2}, ssBoth, true, true, 0, false, false, true, true},
        {"mutual kept", true, {200 - bw / 2, 150 - bh / 2}, ssBoth, false, true, 0, true, true, true, true},
        {"wide and tall", false, {400, 400}, ssBoth, true, true, 0, true, true, true, true},
        {"horizontal style", false, {400, 400}, ssHorizontal, true, true, 0, true, false, true, true},
        {"below min hides", false, {150, 400}, ssBoth, true, true, -1, false, false, true, true},
        {"below min disables", false, {150, 400}, ssBoth, true, false, -1, true, true, false, false},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        control->assumeBars = c.assumeBars;
        control->content = c.content;
        control->SetScrollBars(c.style);
        control->hidesWhenFits = c.hidesWhenFits;
        control->allowHide = c.allowHide;
        control->vPos = c.vPos;
        Relayout();
        EXPECT_EQ(control->HScrollBar()->Visible(), c.hVisible);
        EXPECT_EQ(control->VScrollBar()->Visible(), c.vVisible);
        if (c.hVisible) {
            EXPECT_EQ(control->HScrollBar()->Enabled(), c.hEnabled);
        }
        if (c.vVisible) {
            EXPECT_EQ(control->VScrollBar()->Enabled(), c.vEnabled);
        }
        EXPECT_EQ(control->SizeGrip()->Visible(), c.hVisible && c.vVisible);
        const TRect client = control->ClientBounds();
        EXPECT_EQ(client.Right, 200 - (c.vVisible ? bw : 0));
        EXPECT_EQ(client.Bottom, 150 - (c.hVisible ? bh : 0));
        if (c.vVisible) {
            EXPECT_EQ(control->VScrollBar()->BoundsRect(), Bounds(200 - bw, 0, bw, client.Bottom));
        }
    }
}

TEST_F(ControlTest, BarsDriveScrollAndAWheelTurnStepsTheSystemsLineCount) {
    control->content = TSize(150, 400);
    Show();
    Relayout();
    ASSERT_TRUE(control->VScrollBar()->Visible());
    qvtest::ClickAt(control->VScrollBar()->Handle(), 5, control->VScrollBar()->Height() - 4);
    ASSERT_FALSE(control->scrolls.empty());
    EXPECT_EQ(control->scrolls.front().kind, sbVertical);
    EXPECT_EQ(control->scrolls.front().code, scLineDown);
    EXPECT_TRUE(control->Focused());  // the bar's press focused its control

    control->scrolls.clear();
    qvtest::MoveMouseTo(Wnd(), 50, 50);
    qvtest::TurnWheel(WHEEL_DELTA);
    const Integer lines = Mouse->WheelScrollLines();
    ASSERT_EQ(static_cast<Integer>(control->scrolls.size()), lines);
    for (const auto& s : control->scrolls) EXPECT_EQ(s.code, scLineUp);
    control->scrolls.clear();
    qvtest::TurnWheel(-WHEEL_DELTA);
    ASSERT_EQ(static_cast<Integer>(control->scrolls.size()), lines);
    EXPECT_EQ(control->scrolls.front().code, scLineDown);
}

TEST_F(ControlTest, KeysAnswerTheDialogCodes) {
    Show();
    control->SetKeys(TqxControlKeys{ckArrows, ckChars, ckTab});
    EXPECT_EQ(SendMessageW(Wnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
    control->SetKeys(TqxControlKeys{ckAll});
    EXPECT_EQ(SendMessageW(Wnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

// An edit that will not give up the focus.
class TStubbornEdit : public TObject {
public:
    void Exit(TObject*) { throw Exception(L"stay here"); }
    void Swallow(TObject*, const Exception&) {}
    void Down(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++downs; }
    int downs = 0;
};

TEST_F(ControlTest, APressFocusesAndARefusedFocusReleasesTheCaptureAndStopsThePress) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(250, 10, 100, 24);
    TStubbornEdit stubborn;
    control->OnMouseDown = TMouseEvent(&stubborn, &TStubbornEdit::Down);
    Show();
    edit->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
    qvtest::ClickAt(Wnd(), 50, 50);
    EXPECT_TRUE(control->Focused());
    EXPECT_TRUE(control->focusedAfterPress);
    ASSERT_EQ(stubborn.downs, 1);

    edit->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
    edit->OnExit = TNotifyEvent(&stubborn, &TStubbornEdit::Exit);
    Application->OnException = TExceptionEvent(&stubborn, &TStubbornEdit::Swallow);
    // Away from the first click: a second press there would be a double click,
    // which never asks for the focus.
    qvtest::MoveMouseTo(Wnd(), 120, 90);
    qvtest::PressMouseButton();
    EXPECT_FALSE(control->focusedAfterPress);
    EXPECT_TRUE(edit->Focused());
    EXPECT_FALSE(control->Focused());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(stubborn.downs, 1);  // OnMouseDown not reached
    qvtest::ReleaseMouseButton();
    edit->OnExit = nullptr;
    Application->OnException = nullptr;
}

TEST_F(ControlTest, ContextMenuShowsAtTheClickOrTheClientOriginFromTheKeyboard) {
    auto* menu = new TRecordingMenu(form);
    control->SetPopupMenu(menu);
    EXPECT_EQ(control->PopupMenuComponent(), menu);
    EXPECT_EQ(control->PopupMenu(), nullptr);  // not a platform popup menu
    control->SetPopupMenu(new TButton(form));  // neither kind: nil
    EXPECT_EQ(control->PopupMenuComponent(), nullptr);
    control->SetPopupMenu(menu);
    Show();

    // The release of the right button asks for the menu at the click.
    qvtest::MoveMouseTo(Wnd(), 30, 40);
    qvtest::RawMouse(MOUSEEVENTF_RIGHTDOWN);
    qvtest::RawMouse(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !menu->shown.empty(); }));
    EXPECT_EQ(menu->shown.back(), control->ClientToScreen(TPoint(30, 40)));

    // The context-menu key asks for it at the client origin.
    control->SetFocus();
    qvtest::PressKey(VK_APPS);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return menu->shown.size() == 2; }));
    EXPECT_EQ(menu->shown.back(), control->ClientToScreen(TPoint(0, 0)));

    // The menu's shortcut runs through the key handling.
    menu->shortCut = VK_F7;
    qvtest::PressKey(VK_F7);
    delete menu;
    EXPECT_EQ(control->PopupMenuComponent(), nullptr);

    // Shift+F10 with a platform popup menu: it tracks at the client origin for
    // this control. Its loop takes the release of F10, which would otherwise
    // put the form into keyboard menu mode.
    auto* popup = new TPopupMenu(form);
    auto* item = new TMenuItem(popup);
    item->SetCaption(L"Item");
    popup->Items()->Add(item);
    control->SetPopupMenu(popup);
    EXPECT_EQ(control->PopupMenu(), popup);
    RECT shownAt{};
    qvtest::DialogDriver driver;
    driver.Then([] { return qvtest::FindThreadWindow(L"#32768") != nullptr; },
                [&] {
                    HWND window = qvtest::FindThreadWindow(L"#32768");
                    GetWindowRect(window, &shownAt);
                    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
                });
    qvtest::PressKey(VK_F10, {VK_SHIFT});
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !qvtest::FindThreadWindow(L"#32768"); }));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(popup->PopupComponent(), control);
    EXPECT_EQ(popup->PopupPoint(), control->ClientToScreen(TPoint(0, 0)));
    EXPECT_EQ(TPoint(shownAt.left, shownAt.top), control->ClientToScreen(TPoint(0, 0)));
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    EXPECT_EQ(info.flags & GUI_INMENUMODE, 0u);
}

TEST_F(ControlTest, InternalDragAndDropShowsItsCursorsAndEndsOnReleaseOrEsc) {
    TQxTestHalfAcceptingObject::ends.clear();
    control->startsDragAndDrop = true;
    control->SetDragAndDropObjectClass(TqxDragAndDropObjectClass::Of<TQxTestHalfAcceptingObject>());
    Show();
    qvtest::MoveMouseTo(Wnd(), 20, 50);
    qvtest::PressMouseButton();
    EXPECT_EQ(control->DragAndDropState(), ddsStarting);
    qvtest::MoveMouseTo(Wnd(), 22, 51);  // inside the drag-detect area
    EXPECT_EQ(control->DragAndDropState(), ddsStarting);
    qvtest::MoveMouseTo(Wnd(), 40, 50);
    EXPECT_EQ(control->DragAndDropState(), ddsDragging);
    EXPECT_EQ(Screen->Cursor(), crNoDrop);
    qvtest::MoveMouseTo(Wnd(), 150, 50);
    EXPECT_EQ(Screen->Cursor(), crDrag);
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(control->DragAndDropState(), ddsNone);
    ASSERT_EQ(TQxTestHalfAcceptingObject::ends.size(), 1u);
    EXPECT_TRUE(TQxTestHalfAcceptingObject::ends[0]);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // Esc ends it as not accepted and gives the screen cursor back. (Away from
    // the first press: a press there would be a double click, which starts none.)
    qvtest::MoveMouseTo(Wnd(), 30, 90);
    qvtest::PressMouseButton();
    ASSERT_EQ(control->DragAndDropState(), ddsStarting);
    qvtest::MoveMouseTo(Wnd(), 150, 100);
    ASSERT_EQ(control->DragAndDropState(), ddsDragging);
    qvtest::PressKey(VK_ESCAPE);
    EXPECT_EQ(control->DragAndDropState(), ddsNone);
    ASSERT_EQ(TQxTestHalfAcceptingObject::ends.size(), 2u);
    EXPECT_FALSE(TQxTestHalfAcceptingObject::ends[1]);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    qvtest::ReleaseMouseButton();
}

class TDropTarget : public TObject {
public:
    void DragOver(TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) { Accept = true; }
};

TEST_F(ControlTest, APlatformDragStartsAfterTheThresholdWithTheLibrarysObjectAndCopyCursor) {
    control->SetDragMode(dmAutomatic);
    auto* target = new TContentControl(form);
    target->SetParent(form);
    target->SetBounds(250, 10, 150, 150);
    TDropTarget accept;
    target->OnDragOver = TDragOverEvent(&accept, &TDropTarget::DragOver);
    Show();
    qvtest::MoveMouseTo(Wnd(), 20, 20);
    // DetectDragStart runs its own loop inside the press: the moves come from there.
    qvtest::DialogDriver driver;
    driver.Then([] { return true; }, [&] { qvtest::RawMoveTo(Wnd(), 40, 20); })
        .Then([] { return DragObject() != nullptr; },
              [&] {
                  EXPECT_NE(dynamic_cast<TqxDragControlObject*>(DragObject()), nullptr);
                  qvtest::RawMoveTo(target->Handle(), 40, 40);
              });
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Screen->Cursor() == crDrag; }));
    // Ctrl pressed and released with the pointer at rest (under the test
    // display moving the pointer lets go of keys held through SendInput).
    std::optional<qvtest::THeldKey> ctrl;
    ctrl.emplace(VK_CONTROL);
    EXPECT_TRUE(qvtest::PumpUntil([] { return Screen->Cursor() == crqxDragCopy; })) << Screen->Cursor();
    ctrl.reset();
    EXPECT_TRUE(qvtest::PumpUntil([] { return Screen->Cursor() == crDrag; })) << Screen->Cursor();
    // Over a control that does not accept, Ctrl changes nothing.
    qvtest::MoveMouseTo(Wnd(), 60, 60);
    EXPECT_EQ(Screen->Cursor(), crNoDrop);
    ctrl.emplace(VK_CONTROL);
    EXPECT_EQ(Screen->Cursor(), crNoDrop);
    ctrl.reset();
    qvtest::MoveMouseTo(target->Handle(), 50, 50);
    EXPECT_EQ(Screen->Cursor(), crDrag);
    ASSERT_NE(CurrentDragObject(), nullptr);
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(CurrentDragObject(), nullptr);  // freed itself at the end
}

TEST_F(ControlTest, APressReleasedWithoutMovingStartsNoPlatformDrag) {
    control->SetDragMode(dmAutomatic);
    Show();
    qvtest::ClickAt(Wnd(), 20, 20);
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

// A tracked area's owner: counts the leave notifications; with a point test it
// decides itself what counts as inside (client points left of `insideUpTo`).
class TTrackingCaller : public IqxMouseTrackingCaller {
public:
    int leaves = 0;
    void MouseLeave() override { ++leaves; }
};

class TPointTestingCaller : public IqxMouseTrackingCaller2 {
public:
    int leaves = 0;
    Integer insideUpTo = 0;
    void MouseLeave() override { ++leaves; }
    bool PtInCaller(const TPoint& P) override { return P.X < insideUpTo; }
};

// Records the enter and leave messages a control receives, with the control
// each names (0 for the platform's own, the control for the tracking watch's).
class TEnterLeaveControl : public TContentControl {
public:
    using TContentControl::TContentControl;
    std::vector<LPARAM> leaveMessages;
    std::vector<TControl*> entered, left;
    // Run on the tracking watch's leave message.
    std::function<void()> onWatchLeave;

protected:
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == CM_MOUSELEAVE) leaveMessages.push_back(Message.LParam);
        if (Message.Msg == CM_MOUSELEAVE && Message.LParam == reinterpret_cast<LPARAM>(this) && onWatchLeave)
            onWatchLeave();
        TContentControl::Dispatch(Message);
    }
    void MouseEnter(TControl* AControl) override {
        entered.push_back(AControl);
        TContentControl::MouseEnter(AControl);
    }
    void MouseLeave(TControl* AControl) override {
        left.push_back(AControl);
        TContentControl::MouseLeave(AControl);
    }
};

TEST_F(ControlTest, MouseTrackingNoticesTheMouseLeavingItsBoundsWithRealMoves) {
    delete control;
    auto* tracked = new TEnterLeaveControl(form);
    control = tracked;
    control->SetParent(form);
    control->SetBounds(10, 10, 200, 150);
    control->content = TSize(150, 400);
    Show();
    Relayout();
    ASSERT_TRUE(control->VScrollBar()->Visible());
    const LPARAM self = reinterpret_cast<LPARAM>(control);
    TTrackingCaller caller;
    TPointTestingCaller tester;
    TScopeExit stop([&] {
        EndMouseTracking(&caller);
        EndMouseTracking(&tester);
    });

    // Entering the control names the control.
    qvtest::MoveMouseTo(FormHandle(), 300, 300);
    qvtest::MoveMouseTo(Wnd(), 20, 20);
    ASSERT_FALSE(tracked->entered.empty());
    EXPECT_EQ(tracked->entered.back(), control);

    // The area left of the bar is watched every 10 ms; moves inside it are no leave.
    BeginMouseTracking(control, control->ClientBounds(), &caller);
    BeginMouseTracking(control, control->ClientBounds(), &caller);  // watched already
    EXPECT_EQ(MouseTrackingTimerCount(), 1);
    ASSERT_TRUE(IsMouseTracking(&caller));
    EXPECT_EQ(FindMouseTrackingTimer(&caller)->Interval(), 10u);
    qvtest::MoveMouseTo(Wnd(), 60, 90);
    qvtest::PumpFor(kMouseWatchSpanMs);
    EXPECT_EQ(caller.leaves, 0);

    // Onto the bar, a child window inside the control: the caller hears of it,
    // the control gets no leave from the watch, and the watch ends.
    tracked->leaveMessages.clear();
    qvtest::MoveMouseTo(control->VScrollBar()->Handle(), 5, 40);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return caller.leaves == 1; }));
    EXPECT_FALSE(IsMouseTracking(&caller));
    EXPECT_EQ(std::count(tracked->leaveMessages.begin(), tracked->leaveMessages.end(), self), 0);
    ASSERT_FALSE(tracked->entered.empty());
    EXPECT_EQ(tracked->entered.back(), control->VScrollBar());

    // Out of the control onto the form: the watch tells the control too.
    qvtest::MoveMouseTo(Wnd(), 20, 20);
    BeginMouseTracking(control, control->ClientBounds(), &caller);
    tracked->leaveMessages.clear();
    tracked->left.clear();
    qvtest::MoveMouseTo(FormHandle(), 300, 300);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return caller.leaves == 2; }));
    EXPECT_EQ(std::count(tracked->leaveMessages.begin(), tracked->leaveMessages.end(), self), 1);
    EXPECT_NE(std::find(tracked->left.begin(), tracked->left.end(), control), tracked->left.end());
    EXPECT_EQ(MouseTrackingTimerCount(), 0);

    // A watch ended by its caller reports nothing.
    qvtest::MoveMouseTo(Wnd(), 20, 20);
    BeginMouseTracking(control, control->ClientBounds(), &caller);
    EndMouseTracking(&caller);
    qvtest::MoveMouseTo(FormHandle(), 300, 300);
    qvtest::PumpFor(kMouseWatchSpanMs);
    EXPECT_EQ(caller.leaves, 2);

    // A caller with a point test decides alone: the given bounds do not count.
    tester.insideUpTo = 100;
    qvtest::MoveMouseTo(Wnd(), 20, 20);
    BeginMouseTracking(control, TRect(0, 0, 200, 150), &tester);
    qvtest::MoveMouseTo(Wnd(), 90, 20);
    qvtest::PumpFor(kMouseWatchSpanMs);
    EXPECT_EQ(tester.leaves, 0);
    tracked->leaveMessages.clear();
    qvtest::MoveMouseTo(Wnd(), 120, 20);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return tester.leaves == 1; }));
    EXPECT_EQ(std::count(tracked->leaveMessages.begin(), tracked->leaveMessages.end(), self), 0);
    EXPECT_FALSE(IsMouseTracking(&tester));

    // The control's leave handler ends the watch, freeing the timer that is
    // telling it: the freed watch tells the caller nothing more.
    qvtest::MoveMouseTo(Wnd(), 20, 20);
    BeginMouseTracking(control, control->ClientBounds(), &caller);
    tracked->onWatchLeave = [&] { EndMouseTracking(&caller); };
    tracked->leaveMessages.clear();
    qvtest::MoveMouseTo(FormHandle(), 300, 300);
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] { return std::count(tracked->leaveMessages.begin(), tracked->leaveMessages.end(), self) == 1; }));
    qvtest::PumpFor(50);
    EXPECT_EQ(caller.leaves, 2);
    EXPECT_EQ(MouseTrackingTimerCount(), 0);
}

struct MotionCase {
    const char* name;
    TPoint offset;
    bool horz, vert;
    Integer direction, speed;
};

TEST(MiddleButtonScroll, DirectionAndSpeedByDistanceFromTheAnchor) {
    const TPoint anchor(300, 300);
    const MotionCase cases[] = {
        {"neutral", {10, -15}, true, true, qxdirNone, 0},
        {"edge of square counts as outside", {16, 0}, true, true, qxdirRight, 1},
        {"40 below, 32 anchor", {0, 40}, true, true, qxdirDown, 5},
        {"up wins a tie", {-30, -30}, true, true, qxdirUp, 3},
        {"left", {-60, 10}, true, true, qxdirLeft, 9},
        {"capped at 12", {0, 500}, true, true, qxdirDown, 12},
        {"vertical bar only: sideways never leaves", {400, 2}, false, true, qxdirNone, 0},
        {"horizontal bar only: motion is horizontal", {40, 200}, true, false, qxdirRight, 5},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPoint p(anchor.X + c.offset.X, anchor.Y + c.offset.Y);
        const TqxMiddleScrollMotion m = MiddleScrollMotionAt(p, anchor, 32, c.horz, c.vert);
        EXPECT_EQ(m.Direction, c.direction);
        EXPECT_EQ(m.Speed, c.speed);
        EXPECT_EQ(m.Moved, c.direction != qxdirNone);
    }
}

TEST_F(ControlTest, MiddleClickStartsAStickyScrollThatScrollsDownAndALeftClickEnds) {
    control->content = TSize(150, 4000);
    Show();
    Relayout();
    ASSERT_TRUE(control->VScrollBar()->Visible());
    qvtest::MoveMouseTo(Wnd(), 60, 40);
    qvtest::DialogDriver driver(kStickyScrollMs);
    TCursor modeCursor = crDefault, downCursor = crDefault;
    driver.Then([] { return true; }, [] { qvtest::RawMouse(MOUSEEVENTF_MIDDLEUP); })
        .Then([&] { return Screen->Cursor() == crqxVerScroll; },
              [&] {
                  modeCursor = Screen->Cursor();
                  qvtest::RawMoveTo(Wnd(), 60, 40 + 60);  // speed (60 - 16) div 5 + 1 = 9
              })
        .Then([&] { return control->scrolls.size() >= 3; },
              [&] {
                  downCursor = Screen->Cursor();
                  qvtest::RawMouse(MOUSEEVENTF_LEFTDOWN);
                  qvtest::RawMouse(MOUSEEVENTF_LEFTUP);
              });
    qvtest::RawMouse(MOUSEEVENTF_MIDDLEDOWN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && GetCapture() == nullptr; }, kStickyScrollMs));
    qvtest::PumpPending();
    EXPECT_EQ(modeCursor, crqxVerScroll);
    EXPECT_EQ(downCursor, crqxDownScroll);
    for (const auto& s : control->scrolls) {
        EXPECT_EQ(s.kind, sbVertical);
        EXPECT_EQ(s.code, scLineDown);
    }
    // The left click ended the mode and never reached the control.
    for (TMouseButton b : control->presses) EXPECT_NE(b, mbLeft);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

}  // namespace
