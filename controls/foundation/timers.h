// The control library's timers share one hidden window and use their own object
// as the timer identifier; the window runs only identifiers it knows to be
// running, so a WM_TIMER that arrives after its timer stopped is dropped. Also the
// small base that owns a hidden window, and the library's cursors.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/rtl/component.h"
#include "framework/rtl/handles.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/messages.h"

// Owns a hidden window whose messages go to WndProc.
class TqxMessageWindow : public TObject {
    QV_CLASS(TqxMessageWindow, TObject)
public:
    TqxMessageWindow();
    HWND Handle() const { return handle_; }

protected:
    // A window that only hears what is sent or posted to it (no broadcasts).
    struct TMessageOnly {};
    explicit TqxMessageWindow(TMessageOnly);
    // The base answers with the default window procedure.
    virtual void WndProc(TMessage& Message);

private:
    void MainWndProc(TMessage& Message) { WndProc(Message); }
    TOwnedHandle<HWND, &DeallocateHWnd> handle_;
};

// The one window every TqxTimer runs on (created on first use, on the thread
// that first uses it).
class TqxTimerWindow : public TqxMessageWindow {
    QV_CLASS(TqxTimerWindow, TqxMessageWindow)
public:
    TqxTimerWindow() : TqxMessageWindow(TMessageOnly{}) {}

protected:
    void WndProc(TMessage& Message) override;
};

TqxTimerWindow* GetTimerWindow();
// A hidden window for callers that need any.
TqxMessageWindow* GetMessageWindow();

class TqxTimer : public TComponent {
    QV_CLASS(TqxTimer, TComponent)
public:
    explicit TqxTimer(TComponent* AOwner);
    ~TqxTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool AValue);
    Cardinal Interval() const { return interval_; }
    // 0 and the current value are ignored; else the timer restarts.
    void SetInterval(Cardinal AValue);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    // Every assignment restarts the timer; a timer runs only with OnTimer assigned.
    void SetOnTimer(const TNotifyEvent& AValue);
    bool Running() const { return timerOn_; }

protected:
    virtual void TimeOut();

private:
    friend class TqxTimerWindow;
    bool CanSetTimer() const { return enabled_ && !timerOn_ && onTimer_.Assigned(); }
    void UpdateTimer();
    void SetTimer();
    void KillTimer();
    void SetTimerOn(bool AValue);
    UINT_PTR EventID() const { return reinterpret_cast<UINT_PTR>(this); }

    bool enabled_ = true;
    Cardinal interval_ = 1000;
    TNotifyEvent onTimer_;
    bool timerOn_ = false;
};

// Screen cursor numbers of the library's cursors.
constexpr TCursor crqxDragCopy = 2100;
constexpr TCursor crqxFullScroll = 2101;
constexpr TCursor crqxHorScroll = 2102;
constexpr TCursor crqxVerScroll = 2103;
constexpr TCursor crqxUpScroll = 2104;
constexpr TCursor crqxRightScroll = 2105;
constexpr TCursor crqxDownScroll = 2106;
constexpr TCursor crqxLeftScroll = 2107;
constexpr TCursor crqxRemove = 2108;
constexpr TCursor crqxVertSize = 2109;
constexpr TCursor crqxHorzSize = 2110;
constexpr TCursor crqxMultiDrag = 2111;
constexpr TCursor crqxNoDrop = 2112;
constexpr TCursor crqxDrag = 2113;
constexpr TCursor crqxHandPoint = 2114;

// The resource name of each library cursor, by number from 2100.
extern const wchar_t* const qxCursorResourceNames[15];

// The user-interface library the monitor functions are bound from (nullptr when
// it did not load).
HMODULE MonitorFunctionsLibrary();
