// TTimer.
#include "framework/vcl/timer.h"

#include "framework/rtl/class_builder.h"

// Turns the WM_TIMER messages of a private window into OnTimer calls. A changed property and the
// end of loading both lead to UpdateTimer, the one place that starts the native timer, and
// running_ records whether it exists. Exceptions from a handler are caught in WndProc, so they do
// not unwind through the system's window procedure call.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    window_.Reset(AllocateMessageHWnd(TWndMethod(this, &TTimer::WndProc)));
}

TTimer::~TTimer() {
    enabled_ = false;
    if (running_) KillTimer(window_, 1);
}

void TTimer::UpdateTimer() {
    if (running_) {
        KillTimer(window_, 1);
        running_ = false;
    }
    if (enabled_ && interval_ != 0 && onTimer_.Assigned() && !ComponentState().Contains(csLoading)) {
        if (!SetTimer(window_, 1, interval_, nullptr)) {
            // Reset before the throw, so Enabled reads false when no timer could be had.
            enabled_ = false;
            throw EOutOfResources(L"Not enough timers available");
        }
        running_ = true;
    }
}

void TTimer::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
    if (interval_ == Value) return;
    interval_ = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& Value) {
    onTimer_ = Value;
    UpdateTimer();
}

void TTimer::Loaded() {
    TComponent::Loaded();
    UpdateTimer();
}

void TTimer::Timer() {
    if (onTimer_.Assigned()) onTimer_(this);
}

void TTimer::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER) {
        try {
            // A WM_TIMER queued before KillTimer can still arrive afterwards; running_ filters it
            // out.
            if (running_) Timer();
        } catch (...) {
            HandleCallbackException();
        }
        return;
    }
    Message.Result = DefWindowProcW(window_, Message.Msg, Message.WParam, Message.LParam);
}

QV_DEFINE_CLASS(TTimer) {
    c.Property(L"Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    c.Property(L"Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000u);
    c.Property(L"OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}
