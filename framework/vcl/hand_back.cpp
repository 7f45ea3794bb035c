// The activation handed back when the active window goes, carried to the
// window system with the current time.
#include "framework/vcl/forms.h"

#include "framework/rtl/handles.h"
#include "framework/vcl/messages.h"

namespace {

// Posted to the thread and taken at once: the message taken last gives the
// time of what the thread does next.
constexpr UINT kHandBackTime = CM_BASE + 82;

// Without a window manager Wine moves the X focus along with the activation,
// stamped with the time of the message the thread took last. When the active
// window goes, that is the message that closed it: a key typed before the
// window had the X focus is older than the focus the window was given, and the
// X server ignores a focus request older than the last change. The focus then
// falls to the root window as the window goes, no window of the program has
// the keys, and Wine, seeing its window lose the X focus to no window of its
// own, makes the desktop the foreground window. So before the active window
// hides, the thread takes a message of the current time: the focus request
// that hands the activation on is newer than any before. Taken before the
// hide, not as the activation moves: what Wine reads of the X server meanwhile
// then still finds the window in front with the focus.
LRESULT CALLBACK StampHandBack(int Code, WPARAM WParam, LPARAM LParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Code == HC_ACTION && sent && sent->message == WM_WINDOWPOSCHANGING) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
        if (pos && (pos->flags & SWP_HIDEWINDOW) && sent->hwnd == GetActiveWindow() && IsWindowVisible(sent->hwnd) &&
            PostThreadMessageW(GetCurrentThreadId(), kHandBackTime, 0, 0)) {
            MSG taken;
            PeekMessageW(&taken, reinterpret_cast<HWND>(-1), kHandBackTime, kHandBackTime, PM_REMOVE);
        }
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

}  // namespace

void form_detail::WatchHandBack() {
    static thread_local TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook;
    if (!hook) hook.Reset(SetWindowsHookExW(WH_CALLWNDPROC, &StampHandBack, nullptr, GetCurrentThreadId()));
}
