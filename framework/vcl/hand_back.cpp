// The activation handed back when the active window of the thread goes (a
// modal form, a message box, a system dialog): carried to the window system
// with or without a window manager. Each window of the thread that becomes
// active is watched until it goes, so the hand-back is seen just before the
// window hides, whoever hides it. Watched by a subclass, not a hook on every
// message sent: with such a hook the platform calls each window procedure
// through a path that swallows a fault in it.
#include "framework/vcl/hand_back.h"

#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <memory>

#include "framework/rtl/handles.h"
#include "framework/rtl/units.h"
#include "framework/vcl/messages.h"

namespace {

// ---- Without a window manager: the focus request stamped with the current time ----
//
// Wine moves the X focus along with the activation, stamped with the time of
// the message the thread took last. When the active window goes, that is the
// message that closed it: a key typed before the window had the X focus is
// older than the focus the window was given, and the X server ignores a focus
// request older than the last change. The focus then falls to the root window
// as the window goes, no window of the program has the keys, and Wine, seeing
// its window lose the X focus to no window of its own, makes the desktop the
// foreground window. So before the active window hides, the thread takes a
// message of the current time: the focus request that hands the activation on
// is newer than any before. Taken before the hide, not as the activation
// moves: what Wine reads of the X server meanwhile then still finds the window
// in front with the focus.

// Posted to the thread and taken at once.
constexpr UINT kHandBackTime = CM_BASE + 82;

void TakeCurrentTime() {
    if (!PostThreadMessageW(GetCurrentThreadId(), kHandBackTime, 0, 0)) return;
    MSG taken;
    PeekMessageW(&taken, reinterpret_cast<HWND>(-1), kHandBackTime, kHandBackTime, PM_REMOVE);
}

// ---- Under a window manager: a relay for its focus ----
//
// The platform tells no window manager of the hand-back: the window manager
// gives the focus to the window it focused last, which after a visit to
// another program (or the program minimised and brought back: a click on the
// disabled owner gives the focus to the window in front) is the other
// program's. So a relay window of no shape, owned by the same owner, is shown
// just before the active window hides: a window manager puts it under the
// focused window in its order and offers it the focus when that one goes. The
// relay is disabled, so it never becomes active: the platform passes the offer
// on to the window with the keyboard, the owner, and never picks the relay
// when it looks for a window to activate (an active window hiding while its
// owner is held disabled, as a progress window does). Without a window manager
// nothing offers it anything, and it shows nothing. It stays until the window
// manager has surely acted.
//
// The window system may still take the activation away as the window goes: a
// focus change of the window manager's that the thread takes only after the
// hand-back (the focus it gave the window that went, which left the owner) is
// read as the keys gone to another program, while the focus lies with no
// window between the window that went and the window manager's next choice.
// The thread then has no active window, and the window manager's offer to the
// relay finds none to pass on to. So while the thread has no active window,
// the relay takes the offer itself: it makes its owner the foreground window
// again and lets the offer pass on to it, never becoming active.

constexpr wchar_t kFocusRelayClass[] = L"TFocusRelay";
constexpr UINT_PTR kFocusRelayTimer = 1;
// A window manager answers within milliseconds; a second leaves room for a
// busy machine and ends before the user could do much elsewhere.
constexpr UINT kFocusRelayMs = 1000;

// The holds living (form_detail::TFocusRelayHold), and the relay whose time ran
// out under them.
unsigned relayHolds = 0;
HWND relayDue = nullptr;

void WithdrawFocusRelay(HWND Relay) {
    KillTimer(Relay, kFocusRelayTimer);
    if (relayDue == Relay) relayDue = nullptr;
    SetWindowPos(Relay, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetWindowLongPtrW(Relay, GWLP_HWNDPARENT, 0);
}

LRESULT CALLBACK FocusRelayProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_TIMER:
        if (WParam != kFocusRelayTimer) break;
        if (relayHolds == 0) {
            WithdrawFocusRelay(Wnd);
        } else {
            KillTimer(Wnd, kFocusRelayTimer);
            relayDue = Wnd;
        }
        return 0;
    // Takes an offer only while the thread has no active window.
    case WM_ACTIVATEAPP: EnableWindow(Wnd, WParam == FALSE && IsWindowVisible(Wnd)); return 0;
    // The window manager's offer, while enabled: passed on to the owner.
    case WM_MOUSEACTIVATE: {
        const HWND owner = GetWindow(Wnd, GW_OWNER);
        if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner) && !IsIconic(owner)) SetForegroundWindow(owner);
        return MA_NOACTIVATE;
    }
    // Closed (by a window manager, by a test's clean-up), it only goes.
    case WM_CLOSE: WithdrawFocusRelay(Wnd); return 0;
    default: break;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// The activation hook and the relay of the thread; the relay made again when an owner
// took it along as it went.
struct THandBack {
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook;
    TOwnedHandle<HWND, &DestroyWindow> relay;

    HWND Relay() {
        if (relay && IsWindow(relay)) return relay;
        relay.Release();
        // A popup with a system menu is one the platform hands to a window manager.
        relay.Reset(CreateWindowExW(0, kFocusRelayClass, L"", WS_POPUP | WS_SYSMENU | WS_DISABLED, 0, 0, 1, 1, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr));
        if (relay) SetWindowRgn(relay, CreateRectRgn(0, 0, 0, 0), FALSE);
        return relay;
    }

    void ShowRelay(HWND Going) {
        const HWND owner = GetWindow(Going, GW_OWNER);
        if (!owner || !IsWindowVisible(owner) || !IsWindowEnabled(owner) || IsIconic(owner)) return;
        const HWND window = Relay();
        if (!window || window == Going) return;
        // Shown anew, so that it comes under the window that has the focus now.
        if (IsWindowVisible(window)) WithdrawFocusRelay(window);
        RECT r{};
        GetWindowRect(Going, &r);
        SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        SetWindowPos(window, HWND_TOP, r.left, r.top, 1, 1, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        SetTimer(window, kFocusRelayTimer, kFocusRelayMs, nullptr);
    }
};

THandBack* handBack = nullptr;

constexpr UINT_PTR kHandBackWatchId = 0x4842;

LRESULT CALLBACK WatchHiding(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
    if (Msg == WM_WINDOWPOSCHANGING && handBack) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(LParam);
        if (pos && (pos->flags & SWP_HIDEWINDOW) && Wnd == GetActiveWindow() && IsWindowVisible(Wnd)) {
            handBack->ShowRelay(Wnd);
            TakeCurrentTime();
        }
    } else if (Msg == WM_NCDESTROY) {
        RemoveWindowSubclass(Wnd, &WatchHiding, kHandBackWatchId);
    }
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

// A window of the thread about to become active is watched from then on (once:
// the subclass is kept by its id).
LRESULT CALLBACK WatchActivation(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HCBT_ACTIVATE) {
        const auto window = reinterpret_cast<HWND>(WParam);
        if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            SetWindowSubclass(window, &WatchHiding, kHandBackWatchId, 0);
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// For the thread that starts the units, the program's windows' thread.
void StartHandBack() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FocusRelayProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kFocusRelayClass;
    RegisterClassExW(&wc);
    auto watch = std::make_unique<THandBack>();
    watch->hook.Reset(SetWindowsHookExW(WH_CBT, &WatchActivation, nullptr, GetCurrentThreadId()));
    if (!watch->hook) return;
    handBack = watch.release();
}

void StopHandBack() {
    delete handBack;
    handBack = nullptr;
}

}  // namespace

form_detail::TFocusRelayHold::TFocusRelayHold() { ++relayHolds; }

form_detail::TFocusRelayHold::~TFocusRelayHold() {
    if (--relayHolds == 0 && relayDue) {
        if (IsWindow(relayDue)) WithdrawFocusRelay(relayDue);
        relayDue = nullptr;
    }
}

QV_UNIT(kUnitVcl + 110, VclHandBack, StartHandBack, StopHandBack);
