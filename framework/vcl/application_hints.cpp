// TApplication: hints for the control under the mouse, and the long hint for a status bar.
#include "framework/vcl/application.h"

#include <algorithm>
#include <vector>

#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/hint_window.h"
#include "framework/vcl/screen.h"

namespace {

// The nearest control from Control up whose ShowHint is on.
TControl* HintControlOf(TControl* Control) {
    while (Control && !Control->ShowHint()) Control = Control->Parent();
    // The walk stops at the first control with ShowHint on; if that one is being designed there is
    // no hint at all, and no parent further up is tried.
    if (Control && Control->ComponentState().Contains(csDesigning)) return nullptr;
    return Control;
}

// Converts only the origin and carries the size over: a client rectangle (0, 0, 50, 20) whose
// origin lies at screen (100, 200) gives (100, 200, 150, 220).
TRect ScreenRectOf(TControl* Control, const TRect& ClientRect) {
    const TPoint origin = Control->ClientToScreen(TPoint(0, 0));
    return TRect(ClientRect.Left + origin.X, ClientRect.Top + origin.Y, ClientRect.Right + origin.X,
                 ClientRect.Bottom + origin.Y);
}

// How far below the hot spot the visible part of the cursor ends, so that the
// hint does not cover the cursor.
Integer CursorDepthBelowHotSpot() {
    // The answer whenever the mask cannot be read or has no visible pixel; a cursor height of 32
    // gives 21.
    const Integer fallback = GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
    HCURSOR cursor = GetCursor();
    TIconInfo info(cursor);
    if (!info) return fallback;
    Integer result = fallback;
    BITMAP mask{};
    if (info->hbmMask && GetObjectW(info->hbmMask, sizeof(mask), &mask)) {
        const int width = mask.bmWidth;
        // A monochrome cursor stacks its AND mask over its XOR mask.
        const int height = info->hbmColor ? mask.bmHeight : mask.bmHeight / 2;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = width;
        // A negative height asks for the top row first, so that row y of the cursor starts at
        // bits[y * width].
        bmi.bmiHeader.biHeight = -mask.bmHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        std::vector<DWORD> bits(static_cast<size_t>(width) * mask.bmHeight);
        const bool read =
            GetDIBits(TWindowDC(nullptr), info->hbmMask, 0, mask.bmHeight, bits.data(), &bmi, DIB_RGB_COLORS) != 0;
        if (read && width > 0 && height > 0) {
            int bottom = 0;
            // Searches from the lowest row up and stops at the first with a visible pixel; bottom
            // is that row plus one, so 0 means none was found.
            for (int y = height - 1; y >= 0 && bottom == 0; --y) {
                for (int x = 0; x < width; ++x) {
                    // A zero AND bit lets the cursor's own pixel cover the screen. In a monochrome
                    // cursor a set XOR bit, kept height rows further down, counts as well, since
                    // it inverts the screen.
                    const bool opaque = (bits[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == 0;
                    const bool inverted =
                        !info->hbmColor && (bits[static_cast<size_t>(y + height) * width + x] & 0xFFFFFF) != 0;
                    if (opaque || inverted) {
                        bottom = y + 1;
                        break;
                    }
                }
            }
            // With the lowest visible row 18 and the hot spot in row 4, the depth is 19 - 4 = 15.
            if (bottom > 0) result = std::max<Integer>(0, bottom - static_cast<Integer>(info->yHotspot));
        }
    }
    return result;
}

}  // namespace

// Takes the nearest non-empty Hint from the control upwards, whatever ShowHint says on the way.
String TApplication::ControlHint(TControl* Control) {
    for (; Control; Control = Control->Parent())
        if (!Control->Hint().empty()) return Control->Hint();
    return String();
}

void TApplication::SetHint(const String& Value) {
    if (hint_ == Value) return;
    hint_ = Value;
    if (OnHint.Assigned()) OnHint(this);
}

void TApplication::SetShowHint(bool Value) {
    if (showHint_ == Value) return;
    showHint_ = Value;
    if (!Value) {
        // CancelHint still uses the window, so it has to run before the delete; ShowHintNow makes
        // a new window when one is needed again.
        CancelHint();
        delete hintWindow_;
        hintWindow_ = nullptr;
    }
}

void TApplication::CancelHint() {
    HideHintWindow();
    hintControl_ = nullptr;
    hintActive_ = false;
}

// Leaves hintControl_ and hintActive_ alone, so that UpdateHintControl can hide one hint and still
// give the next the short pause.
void TApplication::HideHintWindow() {
    if (handle_) {
        KillTimer(handle_, kHintShowTimer);
        KillTimer(handle_, kHintHideTimer);
    }
    if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::CheckHintInput(const MSG& Msg) {
    if (!hintControl_) return;
    switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_MOUSEWHEEL: CancelHint(); break;
    default: break;
    }
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    switch (Message.Msg) {
    case WM_MOUSEMOVE: UpdateHintControl(Control); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // This clears hintControl_, so the next move over the same control starts the wait afresh.
        if (hintControl_) CancelHint();
        break;
    default: break;
    }
}

void TApplication::UpdateHintControl(TControl* Control) {
    // With hints off the target is null, which takes the path that hides and forgets the current
    // hint.
    TControl* target = showHint_ ? HintControlOf(Control) : nullptr;
    if (target && target == hintControl_) {
        // Within the area the hint belongs to, nothing changes; outside it the
        // control's hint for the new place follows shortly.
        POINT p;
        if (!GetCursorPos(&p) || PtInRect(hintCursorRect_.AsRect(), p)) return;
    }
    // Has to be read before HideHintWindow, which releases the window's handle.
    const bool wasShowing = hintWindow_ && hintWindow_->IsHintShowing();
    HideHintWindow();
    hintControl_ = target;
    if (!target) {
        hintActive_ = false;
        return;
    }
    hintCursorRect_ = ScreenRectOf(target, target->ClientRect());
    Integer pause = (hintActive_ || wasShowing) ? hintShortPause_ : hintPause_;
    // The control may change the pause through the pointer before the timer is set.
    target->Perform(CM_HINTSHOWPAUSE, hintActive_ || wasShowing, reinterpret_cast<LPARAM>(&pause));
    // The lower limit of 1 keeps a negative pause from turning into a huge unsigned delay.
    if (handle_) SetTimer(handle_, kHintShowTimer, static_cast<UINT>(std::max<Integer>(pause, 1)), nullptr);
}

void TApplication::ShowHintNow() {
    // A window timer repeats until killed, and one wait should show one hint.
    KillTimer(handle_, kHintShowTimer);
    if (!hintControl_ || !showHint_) return;
    POINT p;
    if (!GetCursorPos(&p)) return;
    const TPoint cursor(p.x, p.y);
    // The mouse may have gone where no message told of it.
    if (HintControlOf(FindControlAt(cursor)) != hintControl_) {
        CancelHint();
        return;
    }
    TControl* control = hintControl_;
    // These values are defaults: the CM_HINTSHOW handler gets a pointer to them, and the code
    // after the call reads back what it left there.
    THintInfo info;
    info.HintControl = control;
    info.HintPos = TPoint(cursor.X, cursor.Y + CursorDepthBelowHotSpot());
    info.HintMaxWidth = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
    info.HintColor = hintColor_;
    info.CursorRect = control->ClientRect();
    info.CursorPos = control->ScreenToClient(cursor);
    info.HideTimeout = hintHidePause_;
    info.HintStr = GetShortHint(ControlHint(control));
    const bool refused = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
    if (hintControl_ != control) return;  // the handler moved the hint on
    // Set even when the hint is refused or empty, so that moves inside this rectangle do not ask
    // the control again.
    hintCursorRect_ = ScreenRectOf(control, info.CursorRect);
    if (refused || info.HintStr.empty()) return;

    if (!hintWindow_) hintWindow_ = new THintWindow(this);
    hintWindow_->SetColor(info.HintColor);
    TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    const Integer width = r.Width(), height = r.Height();
    r = Bounds(info.HintPos.X, info.HintPos.Y, width, height);
    // Kept on the monitor under the mouse; above the cursor when there is no room below.
    TRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (TMonitor* monitor = Screen ? Screen->MonitorFromPoint(cursor) : nullptr) area = monitor->WorkareaRect();
    // With the area ending at 1920, a hint 200 wide at 1800 moves to 1720. The left edge is
    // checked afterwards and wins if the hint is too wide.
    if (r.Right > area.Right) r = Bounds(std::max(area.Left, area.Right - width), r.Top, width, height);
    if (r.Left < area.Left) r = Bounds(area.Left, r.Top, width, height);
    // With the area ending at 1040, the cursor at 1015 and a height of 20, a hint that would end
    // at 1050 gets its top at 995.
    if (r.Bottom > area.Bottom) r = Bounds(r.Left, std::max(area.Top, cursor.Y - height), width, height);
    hintWindow_->ActivateHint(r, info.HintStr);
    hintActive_ = true;
    // A timeout of zero or less sets no timer, and the hint then stays until something else hides
    // it.
    if (info.HideTimeout > 0) SetTimer(handle_, kHintHideTimer, static_cast<UINT>(info.HideTimeout), nullptr);
}
