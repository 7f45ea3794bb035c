// TqxHeldPress: a press that steps and repeats only while it holds the mouse.
#include "controls/foundation/held_press.h"

#include <commctrl.h>

#include "controls/foundation/shared_classes.h"
#include "controls/foundation/timers.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxHeldPress) {}

namespace {

// The subclass identifier of the watch on a pressed control's window.
constexpr UINT_PTR kHeldPressWatchId = 0x51485052;

}  // namespace

TqxHeldPress::TqxHeldPress(TWinControl* AControl, Cardinal AFirstDelayMs, Cardinal ARepeatMs)
    : control_(AControl),
      firstDelayMs_(AFirstDelayMs),
      repeatMs_(ARepeatMs),
      timer_(std::make_unique<TqxTimer>(nullptr)) {
    timer_->SetEnabled(false);
    timer_->SetInterval(firstDelayMs_);
    timer_->SetOnTimer(TNotifyEvent(this, &TqxHeldPress::TimerTick));
}

TqxHeldPress::~TqxHeldPress() {
    Unwatch();
    qxClearObjectLinks(this);
}

bool TqxHeldPress::Start(bool ARepeat) {
    // A press going on (back on its arrow after leaving it) starts again as it is.
    const unsigned press = ++serial_;
    active_ = true;
    repeat_ = ARepeat;
    paused_ = false;
    timer_->SetEnabled(false);
    // A press that lost the mouse on its way here (its focus refused, a message
    // shown as the focus came) steps nothing.
    if (!control_->MouseCapture()) {
        Stop();
        return false;
    }
    Watch();
    timer_->SetInterval(firstDelayMs_);
    // The step's message took the mouse and so ended the press.
    return Step(press);
}

void TqxHeldPress::Stop() {
    if (!active_) return;
    active_ = false;
    timer_->SetEnabled(false);
    Unwatch();
    if (OnEnd) OnEnd(this);
}

void TqxHeldPress::SetPaused(bool AValue) {
    paused_ = AValue;
    if (active_) ArmTimer();
}

bool TqxHeldPress::Repeating() const { return active_ && timer_->Enabled(); }

Cardinal TqxHeldPress::Interval() const { return timer_->Interval(); }

void TqxHeldPress::ArmTimer() { timer_->SetEnabled(repeat_ && !paused_ && !stepping_); }

bool TqxHeldPress::Step(unsigned APress) {
    // A step that waits for something (a slow handler) is not stepped into.
    timer_->SetEnabled(false);
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    {
        stepping_ = true;
        TScopeExit done([&] {
            if (link->Ref) stepping_ = false;
        });
        if (OnStep) OnStep(this);
    }
    if (!link->Ref || serial_ != APress || !active_) return false;
    ArmTimer();
    return true;
}

void TqxHeldPress::TimerTick(TObject*) {
    timer_->SetEnabled(false);
    timer_->SetInterval(repeatMs_);
    Step(serial_);
}

void TqxHeldPress::Watch() {
    if (!control_->HandleAllocated()) return;
    const HWND window = control_->WindowHandle();
    if (watched_ == window) return;
    Unwatch();
    if (SetWindowSubclass(window, &TqxHeldPress::WatchProc, kHeldPressWatchId, reinterpret_cast<DWORD_PTR>(this)))
        watched_ = window;
}

void TqxHeldPress::Unwatch() {
    if (!watched_) return;
    RemoveWindowSubclass(watched_, &TqxHeldPress::WatchProc, kHeldPressWatchId);
    watched_ = nullptr;
}

LRESULT CALLBACK TqxHeldPress::WatchProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR Data) {
    auto* press = reinterpret_cast<TqxHeldPress*>(Data);
    const unsigned serial = press->serial_;
    // Letting go lets the mouse go first: the control handles its release
    // (a click, a popup left open) with the press still on, which ends after.
    const bool letGo = Msg == WM_LBUTTONUP;
    if (letGo) press->releasing_ = true;
    TqxObjectLink* link = qxAddObjectLink(press);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    const LRESULT result = DefSubclassProc(Wnd, Msg, WParam, LParam);
    if (!link->Ref) return result;
    if (letGo) press->releasing_ = false;
    if (press->serial_ != serial) return result;
    // Anything else that moves the mouse away (a message, a modal window, the
    // held press cancelled, another window's capture) ends the press.
    const bool taken = Msg == WM_CAPTURECHANGED && !press->releasing_ && reinterpret_cast<HWND>(LParam) != Wnd;
    if (letGo || taken || Msg == WM_NCDESTROY) press->Stop();
    return result;
}
