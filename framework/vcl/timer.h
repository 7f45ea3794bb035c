// A timer component: OnTimer every Interval milliseconds while Enabled, on the
// user-interface thread, through a hidden window of its own.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/rtl/component.h"
#include "framework/rtl/handles.h"
#include "framework/vcl/messages.h"

class TTimer : public TComponent {
    QV_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    Cardinal Interval() const { return interval_; }
    void SetInterval(Cardinal Value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(const TNotifyEvent& Value);

protected:
    virtual void Timer();
    void Loaded() override;

private:
    void UpdateTimer();
    void WndProc(TMessage& Message);

    TOwnedHandle<HWND, &DeallocateHWnd> window_;
    bool enabled_ = true;
    Cardinal interval_ = 1000;
    TNotifyEvent onTimer_;
    bool running_ = false;
};
