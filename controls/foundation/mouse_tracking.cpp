// Mouse tracking timers and the drag-start test.
#include "controls/foundation/mouse_tracking.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/screen.h"

// Watches areas of controls for the mouse leaving them, and tells a click from the start of a
// drag. BeginMouseTracking puts one timer per caller into a shared list; the timer's Tick compares
// the cursor with the watched area and, once it is outside, notifies the control and the caller
// and ends the watch. The list owns the timers, so ending a watch destroys its timer, possibly
// from within that timer's own Tick. DetectDragStart is separate from the timers: it blocks in its
// own message loop while it holds the mouse capture. At unit stop the list and what is left in it
// are freed.
QV_DEFINE_CLASS(TMouseTrackingTimer) {}

namespace {

using TTrackingTimers = std::vector<std::unique_ptr<TMouseTrackingTimer>>;

std::unique_ptr<TTrackingTimers> trackingTimers;

TTrackingTimers& TrackingTimers() {
    if (!trackingTimers) trackingTimers = std::make_unique<TTrackingTimers>();
    return *trackingTimers;
}

// Goes through TrackingTimers(), which creates a missing list. FindMouseTrackingTimer and
// EndMouseTracking test the pointer first, so a mere query leaves the list uncreated.
TTrackingTimers::iterator FindTrackingTimer(IqxMouseTrackingCaller* ACaller) {
    TTrackingTimers& timers = TrackingTimers();
    return std::find_if(timers.begin(), timers.end(), [&](const auto& timer) { return timer->Caller() == ACaller; });
}

}  // namespace

TMouseTrackingTimer::TMouseTrackingTimer(IqxMouseTrackingCaller* ACaller, TWinControl* AControl, const TRect& ABounds)
    : TqxTimer(nullptr), caller_(ACaller), control_(AControl), bounds_(ABounds) {
    SetInterval(10);
    SetOnTimer(TNotifyEvent(this, &TMouseTrackingTimer::Tick));
}

// Clears the Ref of links to this timer, which is how Tick learns that a leave handler has
// destroyed it.
TMouseTrackingTimer::~TMouseTrackingTimer() { qxClearObjectLinks(this); }

void TMouseTrackingTimer::Tick(TObject*) {
    TPoint p;
    GetMouseCursorPos(p);
    bool inside;
    if (auto* tester = dynamic_cast<IqxMouseTrackingCaller2*>(caller_)) {
        // With a tester the stored bounds play no part. A control that is null or has no window
        // handle counts as outside, so the watch ends on this tick.
        inside = control_ && control_->HandleAllocated() && tester->PtInCaller(control_->ScreenToClient(p));
    } else {
        inside = p.X >= bounds_.Left && p.X < bounds_.Right && p.Y >= bounds_.Top && p.Y < bounds_.Bottom;
    }
    if (inside) return;
    // Copied to a local because MouseLeave may end the watch and free this timer; caller_ could
    // not be read after that. EndMouseTracking then finds no entry and does nothing.
    IqxMouseTrackingCaller* caller = caller_;
    if (control_ && control_->HandleAllocated()) {
        const TPoint local = control_->ScreenToClient(p);
        const TRect client = control_->ClientRect();
        // The watched area can be smaller than the control, so CM_MOUSELEAVE is sent just when the
        // cursor has left the whole client area too.
        if (local.X < client.Left || local.X >= client.Right || local.Y < client.Top || local.Y >= client.Bottom) {
            // A leave handler may end the watch itself, which frees this timer.
            TqxObjectLink* link = qxAddObjectLink(this);
            TScopeExit release([&] { qxRemoveObjectLink(link); });
            control_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(control_));
            if (!link->Ref) return;
        }
    }
    caller->MouseLeave();
    EndMouseTracking(caller);  // frees this timer
}

void BeginMouseTracking(TWinControl* AControl, const TRect& ABounds, IqxMouseTrackingCaller* ACaller) {
    if (IsMouseTracking(ACaller)) return;
    // Converted to screen coordinates once, here. The bounds do not follow a control that moves
    // during the watch.
    TRect bounds = ABounds;
    if (AControl) {
        const TPoint topLeft = AControl->ClientToScreen(TPoint(bounds.Left, bounds.Top));
        const TPoint bottomRight = AControl->ClientToScreen(TPoint(bounds.Right, bounds.Bottom));
        bounds = TRect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
    }
    TrackingTimers().push_back(std::make_unique<TMouseTrackingTimer>(ACaller, AControl, bounds));
}

TMouseTrackingTimer* FindMouseTrackingTimer(IqxMouseTrackingCaller* ACaller) {
    if (!trackingTimers) return nullptr;
    const auto found = FindTrackingTimer(ACaller);
    return found != trackingTimers->end() ? found->get() : nullptr;
}

bool IsMouseTracking(IqxMouseTrackingCaller* ACaller) { return FindMouseTrackingTimer(ACaller) != nullptr; }

void EndMouseTracking(IqxMouseTrackingCaller* ACaller) {
    if (!trackingTimers) return;
    const auto found = FindTrackingTimer(ACaller);
    if (found == trackingTimers->end()) return;
    // Out of the list before it goes: its own tick may be what ends it.
    const std::unique_ptr<TMouseTrackingTimer> timer = std::move(*found);
    trackingTimers->erase(found);
}

int MouseTrackingTimerCount() { return trackingTimers ? static_cast<int>(trackingTimers->size()) : 0; }

// --- Drag start --------------------------------------------------------------

Integer DetectDragStart(HWND AWnd) {
    const Integer threshold = Mouse ? Mouse->DragThreshold() : 5;
    TPoint start;
    GetMouseCursorPos(start);
    // Right and Bottom count as outside. With the press at 100 and a threshold of 5 the square
    // runs from 95 to 105: x = 104 is still inside, 105 starts a drag.
    const TRect square(start.X - threshold, start.Y - threshold, start.X + threshold, start.Y + threshold);
    SetCapture(AWnd);
    TScopeExit release([&] {
        if (GetCapture() == AWnd) ReleaseCapture();
    });
    Integer result = qxDragAborted;
    // Tested again after each dispatched message, so a handler that takes the capture away ends
    // the loop with qxDragAborted.
    while (GetCapture() == AWnd) {
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // GetMessageW has removed WM_QUIT from the queue; posting it again lets the outer
            // message loop end as well.
            if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (RepostQuitMessage(msg)) break;
        bool end = false;
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (msg.wParam == VK_ESCAPE) end = true;
            break;
        case WM_MOUSEMOVE:
            if (msg.hwnd == AWnd) {
                // The coordinates are signed: under capture the mouse can be left of or above the
                // window, which gives negative client values. They are turned into screen ones to
                // match the square.
                POINT p{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
                ClientToScreen(AWnd, &p);
                if (p.x < square.Left || p.x >= square.Right || p.y < square.Top || p.y >= square.Bottom) {
                    result = qxDragStarted;
                    end = true;
                }
            }
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            result = qxDragNone;
            end = true;
            break;
        default: break;
        }
        TranslateMessage(&msg);
        // The message that ends the loop is still dispatched first, so the window receives its
        // button release or Esc.
        DispatchMessageW(&msg);
        if (end) break;
    }
    return result;
}

bool IsPointInDragDetectArea(const TPoint& AMouseDownPos, Integer X, Integer Y) {
    const Integer threshold = Mouse ? Mouse->DragThreshold() : 5;
    // Strict on both axes: with a threshold of 5 a distance of 4 is inside and 5 is not.
    return std::abs(X - AMouseDownPos.X) < threshold && std::abs(Y - AMouseDownPos.Y) < threshold;
}

bool IsCtrlPressed() { return GetAsyncKeyState(VK_CONTROL) < 0; }

void GetMouseCursorPos(TPoint& P) {
    // Zeroed first, so a failed GetCursorPos yields 0, 0.
    POINT p{};
    GetCursorPos(&p);
    P = TPoint(p.x, p.y);
}

namespace {

// A control still watched when this unit stops (the pointer resting on it as
// the program ends) has its watch ended here; its own end later finds none.
void StopMouseTracking() { trackingTimers.reset(); }

}  // namespace

QV_UNIT(kUnitControlsFoundation + 6, ControlsMouseTracking, nullptr, StopMouseTracking);
