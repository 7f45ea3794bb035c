// Mouse tracking: the platform reports leaving only for the control under the
// cursor, so a control that must know when the mouse left an area of its own
// (a hot button, a child window over it) polls every 10 ms. Also the test that a
// press turned into a drag.
#pragma once

#include "framework/rtl/win32.h"

#include <vector>

#include "controls/foundation/timers.h"
#include "framework/vcl/controls.h"

// Told when the tracked mouse has left the bounds given to BeginMouseTracking.
class IqxMouseTrackingCaller {
public:
    virtual ~IqxMouseTrackingCaller() = default;
    virtual void MouseLeave() = 0;
};

// A caller that decides itself whether a client point still counts as inside.
class IqxMouseTrackingCaller2 : public IqxMouseTrackingCaller {
public:
    virtual bool PtInCaller(const TPoint& P) = 0;
};

class TMouseTrackingTimer : public TqxTimer {
    QV_CLASS(TMouseTrackingTimer, TqxTimer)
public:
    TMouseTrackingTimer(IqxMouseTrackingCaller* ACaller, TWinControl* AControl, const TRect& ABounds);
    ~TMouseTrackingTimer() override;

    IqxMouseTrackingCaller* Caller() const { return caller_; }
    TWinControl* Control() const { return control_; }
    const TRect& Bounds() const { return bounds_; }

private:
    void Tick(TObject* Sender);

    IqxMouseTrackingCaller* caller_;
    TWinControl* control_;
    TRect bounds_;  // screen coordinates
};

// Starts the 10 ms watch of ABounds (AControl's client coordinates; screen ones
// without a control) unless ACaller is watched already.
void BeginMouseTracking(TWinControl* AControl, const TRect& ABounds, IqxMouseTrackingCaller* ACaller);
// Stops and frees the caller's watch; nothing when there is none.
void EndMouseTracking(IqxMouseTrackingCaller* ACaller);
TMouseTrackingTimer* FindMouseTrackingTimer(IqxMouseTrackingCaller* ACaller);
bool IsMouseTracking(IqxMouseTrackingCaller* ACaller);
// How many watches run.
int MouseTrackingTimerCount();

// Answers of DetectDragStart.
constexpr Integer qxDragNone = 0;     // a button was released first
constexpr Integer qxDragStarted = 1;  // the mouse left the square around the press
constexpr Integer qxDragAborted = 2;  // Esc, capture lost, message error or quit

// Captures the mouse for AWnd and runs a private message loop until the mouse
// leaves the square of side 2 x drag threshold around where it is now.
Integer DetectDragStart(HWND AWnd);
// Both distances below the drag threshold.
bool IsPointInDragDetectArea(const TPoint& AMouseDownPos, Integer X, Integer Y);
bool IsCtrlPressed();
void GetMouseCursorPos(TPoint& P);
