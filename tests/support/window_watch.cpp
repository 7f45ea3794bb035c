/*
 * Records window events of the constructing thread through one CBT hook, which walks the nested
 * watches from the innermost outwards, so an event inside two watches lands in both.
 */
#include "tests/support/window_watch.h"

#include <iterator>

namespace qvtest {

namespace {
// The innermost watch of this thread; the outermost holds the hook and every
// watch in the chain sees what it reports.
thread_local WindowWatch* current = nullptr;

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}
}  // namespace

WindowWatch::WindowWatch() : previous_(current) {
    // A second hook for a nested watch would record each event twice in every watch.
    if (!previous_) hook_.Reset(SetWindowsHookExW(WH_CBT, &WindowWatch::Hook, nullptr, GetCurrentThreadId()));
    current = this;
}

// Watches must end in reverse order of construction, on their own thread, or current is left
// pointing at a dead one.
WindowWatch::~WindowWatch() { current = previous_; }

LRESULT CALLBACK WindowWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        const auto window = reinterpret_cast<HWND>(wParam);
        for (WindowWatch* watch = current; watch; watch = watch->previous_) {
            switch (code) {
            case HCBT_CREATEWND: watch->created_.push_back(ClassOf(window)); break;
            // The hook runs before the window is destroyed, so its class can still be read.
            case HCBT_DESTROYWND: watch->destroyed_.push_back(ClassOf(window)); break;
            case HCBT_ACTIVATE: ++watch->activations_; break;
            case HCBT_SETFOCUS: ++watch->focusChanges_; break;
            default: break;
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace qvtest
