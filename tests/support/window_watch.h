// What this thread does to native windows while a watch lives, seen by a CBT
// hook: for checking that work makes, destroys and activates no window it does
// not need, by counting rather than timing.
#pragma once

#include "framework/rtl/win32.h"

#include <string>
#include <vector>

#include "framework/rtl/handles.h"

namespace qvtest {

class WindowWatch {
public:
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Class names of the windows created, in order.
    const std::vector<std::wstring>& Created() const { return created_; }
    // Class names of the windows destroyed, in order.
    const std::vector<std::wstring>& Destroyed() const { return destroyed_; }
    // Windows activated or given the focus.
    int Activations() const { return activations_; }
    int FocusChanges() const { return focusChanges_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    std::vector<std::wstring> created_, destroyed_;
    int activations_ = 0;
    int focusChanges_ = 0;
    WindowWatch* previous_;
    // Held by the outermost watch only.
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook_;
};

}  // namespace qvtest
