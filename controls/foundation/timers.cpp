// Shared timer window, TqxTimer, the shared message window and the start-up and
// shut-down of the control library's base unit.
#include "controls/foundation/timers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/screen.h"

// Lets TqxTimer objects share one hidden window instead of each owning one. A timer's address
// travels as the WM_TIMER identifier, and the window calls a timer only if that address is in the
// list of running ones. Property changes go through UpdateTimer, which stops the timer and starts
// it again. The windows and the list are made at first use and dropped by StopControls.
QV_DEFINE_CLASS(TqxMessageWindow) {}

QV_DEFINE_CLASS(TqxTimerWindow) {}

QV_DEFINE_CLASS(TqxTimer) {
    c.Property(L"Enabled", &TqxTimer::Enabled, &TqxTimer::SetEnabled).Default(true);
    c.Property(L"Interval", &TqxTimer::Interval, &TqxTimer::SetInterval).Default(1000u);
    c.Property(L"OnTimer", &TqxTimer::OnTimer, &TqxTimer::SetOnTimer);
}

namespace {

std::unique_ptr<TqxTimerWindow> timerWindow;
// Not owned; SetTimerOn adds and removes entries in step with timerOn_.
std::unique_ptr<std::vector<TqxTimer*>> runningTimers;
std::unique_ptr<TqxMessageWindow> messageWindow;
TOwnedHandle<HMODULE, &FreeLibrary> user32Library;

std::vector<TqxTimer*>& RunningTimers() {
    if (!runningTimers) runningTimers = std::make_unique<std::vector<TqxTimer*>>();
    return *runningTimers;
}

}  // namespace

// TqxMessageWindow

TqxMessageWindow::TqxMessageWindow() : handle_(AllocateHWnd(TWndMethod(this, &TqxMessageWindow::MainWndProc))) {}

TqxMessageWindow::TqxMessageWindow(TMessageOnly)
    : handle_(AllocateMessageHWnd(TWndMethod(this, &TqxMessageWindow::MainWndProc))) {}

void TqxMessageWindow::WndProc(TMessage& Message) {
    Message.Result = DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
}

// TqxTimerWindow

void TqxTimerWindow::WndProc(TMessage& Message) {
    if (Message.Msg != WM_TIMER) {
        TqxMessageWindow::WndProc(Message);
        return;
    }
    // Only identifiers of running timers: a stale message of a stopped or freed
    // timer is dropped.
    if (!runningTimers) return;
    // The address is only compared until it is found in the list, since a message may still be
    // queued after its timer was freed.
    auto* timer = reinterpret_cast<TqxTimer*>(Message.WParam);
    if (std::find(runningTimers->begin(), runningTimers->end(), timer) != runningTimers->end()) timer->TimeOut();
}

TqxTimerWindow* GetTimerWindow() {
    if (!timerWindow) timerWindow = std::make_unique<TqxTimerWindow>();
    return timerWindow.get();
}

TqxMessageWindow* GetMessageWindow() {
    if (!messageWindow) messageWindow = std::make_unique<TqxMessageWindow>();
    return messageWindow.get();
}

// TqxTimer

TqxTimer::TqxTimer(TComponent* AOwner) : TComponent(AOwner) {}

// Also takes the timer off the list, so its address does not stay there after it is freed.
TqxTimer::~TqxTimer() { KillTimer(); }

void TqxTimer::SetEnabled(bool AValue) {
    if (enabled_ == AValue) return;
    enabled_ = AValue;
    UpdateTimer();
}

void TqxTimer::SetInterval(Cardinal AValue) {
    // Zero is ignored and the old interval stays.
    if (AValue == 0 || AValue == interval_) return;
    interval_ = AValue;
    UpdateTimer();
}

void TqxTimer::SetOnTimer(const TNotifyEvent& AValue) {
    onTimer_ = AValue;
    UpdateTimer();
}

void TqxTimer::UpdateTimer() {
    // A full restart: the wait begins again from zero, and the timer stays stopped if CanSetTimer
    // says no.
    KillTimer();
    SetTimer();
}

void TqxTimer::SetTimer() {
    if (!CanSetTimer()) return;
    // The system call answers 0 on failure; timerOn_ then stays false and the timer unlisted.
    SetTimerOn(::SetTimer(GetTimerWindow()->Handle(), EventID(), interval_, nullptr) != 0);
}

void TqxTimer::KillTimer() {
    if (!timerOn_) return;
    // Tests the pointer instead of calling GetTimerWindow, which would create a window just to
    // stop a timer. After StopControls the window is gone, and its system timers with it.
    if (timerWindow) ::KillTimer(timerWindow->Handle(), EventID());
    SetTimerOn(false);
}

void TqxTimer::SetTimerOn(bool AValue) {
    if (timerOn_ == AValue) return;
    if (AValue)
        RunningTimers().push_back(this);
    else
        std::erase(RunningTimers(), this);
    timerOn_ = AValue;
}

void TqxTimer::TimeOut() {
    if (onTimer_) onTimer_(this);
}

// Cursors and the unit's start-up and shut-down

const wchar_t* const qxCursorResourceNames[15] = {
    L"QX_DRAGCOPYCURSOR", L"QX_FULLSCROLLCURSOR",  L"QX_HORSCROLLCURSOR",  L"QX_VERSCROLLCURSOR",
    L"QX_UPSCROLLCURSOR", L"QX_RIGHTSCROLLCURSOR", L"QX_DOWNSCROLLCURSOR", L"QX_LEFTSCROLLCURSOR",
    L"QX_REMOVECURSOR",   L"QX_VERTSIZECURSOR",    L"QX_HORZSIZECURSOR",   L"QX_MULTIDRAGCURSOR",
    L"QX_NODROPCURSOR",   L"QX_DRAGCURSOR",        L"QX_HANDPOINTCURSOR"};

HMODULE MonitorFunctionsLibrary() { return user32Library; }

namespace {

void StartControls() {
    // Loaded when first shown: most never are.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Cursor numbers run on from crqxDragCopy in table order, so the last name, at index 14, gets
    // crqxDragCopy + 14.
    for (int i = 0; i < 15; ++i)
        Screen->SetCursorResource(static_cast<TCursor>(crqxDragCopy + i), instance, qxCursorResourceNames[i]);
    user32Library.Reset(LoadLibraryW(L"USER32"));
}

void StopControls() {
    user32Library.Reset();
    // The window goes before the list, so no tick arrives without one. A timer stopped later finds
    // no window and works on a fresh, empty list.
    timerWindow.reset();
    runningTimers.reset();
    messageWindow.reset();
}

}  // namespace

QV_UNIT(kUnitControlsFoundation + 3, ControlsBase, StartControls, StopControls);
