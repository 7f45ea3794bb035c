// TCustomForm::ShowModal: the form's own message loop with the other windows of
// the thread disabled.
#include "framework/vcl/forms.h"

#include <memory>
#include <vector>

#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"

namespace {

struct TDisabledWindows {
    HWND keep;
    std::vector<HWND> windows;
};

BOOL CALLBACK DisableWindow(HWND wnd, LPARAM data) {
    auto* list = reinterpret_cast<TDisabledWindows*>(data);
    if (wnd != list->keep && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
        EnableWindow(wnd, FALSE);
        list->windows.push_back(wnd);
    }
    return TRUE;
}

// The first window, front to back, that a click could go to: visible, enabled
// and with a caption, a modal form or a message box.
BOOL CALLBACK FindModalWindow(HWND wnd, LPARAM data) {
    const LONG style = GetWindowLongW(wnd, GWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & (WS_DISABLED | WS_CHILD)) || (style & WS_CAPTION) != WS_CAPTION) return TRUE;
    *reinterpret_cast<HWND*>(data) = wnd;
    return FALSE;
}

// ---- The activation handed back under a window manager ----
//
// A window that hides while active hands the activation to its owner, and the
// platform tells no window manager of that: the window manager gives the focus
// to the window it focused last, which after a visit to another program (or the
// program minimised and brought back: a click on the disabled owner gives the
// focus to the window in front) is the other program's. So a relay window of
// no shape, owned by the same owner, is shown just before the active window
// hides: a window manager puts it under the focused window in its order and
// offers it the focus when that one goes. The relay is disabled, so it never
// becomes active: the platform passes the offer on to the window with the
// keyboard, the owner, and never picks the relay when it looks for a window to
// activate (an active window hiding while its owner is held disabled, as a
// progress window does). Without a window manager nothing offers it anything,
// and it shows nothing. It stays until the window manager has surely acted.

constexpr wchar_t kFocusRelayClass[] = L"TFocusRelay";
constexpr UINT_PTR kFocusRelayTimer = 1;
// A window manager answers within milliseconds; a second leaves room for a
// busy machine and ends before the user could do much elsewhere.
constexpr UINT kFocusRelayMs = 1000;

void WithdrawFocusRelay(HWND Relay) {
    KillTimer(Relay, kFocusRelayTimer);
    SetWindowPos(Relay, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetWindowLongPtrW(Relay, GWLP_HWNDPARENT, 0);
}

LRESULT CALLBACK FocusRelayProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_TIMER:
        if (WParam != kFocusRelayTimer) break;
        WithdrawFocusRelay(Wnd);
        return 0;
    // Closed (by a window manager, by a test's clean-up), it only goes.
    case WM_CLOSE: WithdrawFocusRelay(Wnd); return 0;
    default: break;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// The relay of the thread, made again when an owner took it along as it went.
struct TFocusRelay {
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook;
    TOwnedHandle<HWND, &DestroyWindow> window;

    HWND Window() {
        if (window && IsWindow(window)) return window;
        window.Release();
        // A popup with a system menu is one the platform hands to a window manager.
        window.Reset(CreateWindowExW(0, kFocusRelayClass, L"", WS_POPUP | WS_SYSMENU | WS_DISABLED, 0, 0, 1, 1, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr));
        if (window) SetWindowRgn(window, CreateRectRgn(0, 0, 0, 0), FALSE);
        return window;
    }
};

TFocusRelay* focusRelay = nullptr;

LRESULT CALLBACK WatchHiding(int Code, WPARAM WParam, LPARAM LParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Code == HC_ACTION && focusRelay && call->message == WM_WINDOWPOSCHANGING &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_HIDEWINDOW) && call->hwnd == GetActiveWindow() &&
        IsWindowVisible(call->hwnd)) {
        const HWND owner = GetWindow(call->hwnd, GW_OWNER);
        const HWND relay = owner && IsWindowVisible(owner) && IsWindowEnabled(owner) && !IsIconic(owner)
                               ? focusRelay->Window()
                               : nullptr;
        if (relay && relay != call->hwnd) {
            // Shown anew, so that it comes under the window that has the focus now.
            if (IsWindowVisible(relay)) WithdrawFocusRelay(relay);
            RECT r{};
            GetWindowRect(call->hwnd, &r);
            SetWindowLongPtrW(relay, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
            SetWindowPos(relay, HWND_TOP, r.left, r.top, 1, 1, SWP_NOACTIVATE | SWP_SHOWWINDOW);
            SetTimer(relay, kFocusRelayTimer, kFocusRelayMs, nullptr);
        }
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// For the thread that starts the units, the program's windows' thread.
void StartFocusRelay() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FocusRelayProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kFocusRelayClass;
    RegisterClassExW(&wc);
    auto relay = std::make_unique<TFocusRelay>();
    if (!relay->Window()) return;
    relay->hook.Reset(SetWindowsHookExW(WH_CALLWNDPROC, &WatchHiding, nullptr, GetCurrentThreadId()));
    focusRelay = relay.release();
}

void StopFocusRelay() {
    delete focusRelay;
    focusRelay = nullptr;
}

}  // namespace

QV_UNIT(kUnitVcl + 110, VclFocusRelay, StartFocusRelay, StopFocusRelay);

// The platform brings a modal window in front, activated with its focus, when
// the window it holds disabled is clicked. One that is not the foreground
// window may have been hidden where the platform does not know (minimised by a
// window manager while its frame has no minimise box, which the platform keeps
// as shown): hidden and shown again, it is handed to the window manager anew,
// which shows it either way. The foreground window is never hidden: the input
// focus would go with it, and keys typed meanwhile would reach no window. A
// window manager minimises the modal windows with the main window, whose
// transients they are.
void form_detail::BringBackModalWindow(HWND Disabled) {
    if (!Disabled || IsWindowEnabled(Disabled)) return;
    HWND modal = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindModalWindow, reinterpret_cast<LPARAM>(&modal));
    if (!modal || modal == Disabled) return;
    if (IsIconic(modal)) {
        ShowWindow(modal, SW_RESTORE);
    } else if (GetForegroundWindow() != modal) {
        constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        SetWindowPos(modal, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW);
        SetWindowPos(modal, nullptr, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW);
    }
    SetWindowPos(modal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(modal);
}

Integer TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
        throw EInvalidOperation(L"Cannot make a visible window modal");
    // The modal loop takes the mouse: a press held meanwhile ends.
    if (Application) Application->EndHeldPress();
    ReleaseCapture();
    HandleNeeded();
    formState_ += fsModal;
    const HWND activeWindow = GetActiveWindow();
    TDisabledWindows disabled{WindowHandle(), {}};
    EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    if (Application) Application->modalForms_.push_back(this);
    // Owned by the form it interrupts while it shows, as the platform's own
    // modal dialogs are: hidden, it hands the activation back to that one. A
    // form that goes meanwhile gives its owned windows back to their owners
    // (UpdateFormOwners); a window of the platform's would take this one along.
    const HWND owner = GetWindow(WindowHandle(), GW_OWNER);
    const bool ownedByActive = activeWindow && activeWindow != owner && IsWindowVisible(activeWindow) &&
                               dynamic_cast<TCustomForm*>(TWinControl::FindControl(activeWindow)) &&
                               GetAncestor(activeWindow, GA_ROOTOWNER) != WindowHandle();
    if (ownedByActive) SetWindowLongPtrW(WindowHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(activeWindow));
    bool quit = false;
    // As the platform's own modal loop ends: the windows it disabled are
    // enabled before it hides, so the platform hands the activation to its
    // owner (and the focus relay a window manager's focus). Hidden first, it
    // would hand it to the next enabled window in front, which may be another
    // program's.
    bool enabledAgain = false;
    const auto enableAgain = [&] {
        if (enabledAgain) return;
        enabledAgain = true;
        for (HWND wnd : disabled.windows)
            if (IsWindow(wnd)) EnableWindow(wnd, TRUE);
        if (Application) std::erase(Application->modalForms_, this);
    };
    TScopeExit restore([&] {
        enableAgain();
        if (ownedByActive && HandleAllocated() && IsWindow(owner))
            SetWindowLongPtrW(WindowHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        formState_ -= fsModal;
        // A quit that ended this loop ends the loops around it too.
        if (quit && Application) {
            Application->terminated_ = false;
            PostQuitMessage(static_cast<int>(Application->quitCode_));
        }
    });
    Show();
    modalResult_ = mrNone;
    do {
        try {
            Application->HandleMessage();
        } catch (...) {
            Application->HandleException(this);
        }
        if (Application->Terminated()) {
            quit = true;
            modalResult_ = mrCancel;
        } else if (modalResult_ != mrNone) {
            CloseModal();
        }
    } while (modalResult_ == mrNone);
    const Integer result = modalResult_;
    enableAgain();
    const bool active = GetActiveWindow() == WindowHandle();
    if (Visible()) Hide();
    if (active && activeWindow && IsWindow(activeWindow) && IsWindowVisible(activeWindow) &&
        IsWindowEnabled(activeWindow))
        SetActiveWindow(activeWindow);
    return result;
}

void TCustomForm::CloseModal() {
    try {
        TCloseAction action = caHide;
        if (!CloseQuery()) {
            action = caNone;
        } else {
            DoClose(action);
        }
        if (action == caNone)
            modalResult_ = mrNone;
        else if (action == caFree)
            Release();
    } catch (...) {
        modalResult_ = mrNone;
        Application->HandleException(this);
    }
}
