// Drives what a modal loop shows (a tracked menu, a dialog) by messages, from
// a timer that fires inside that loop, as a user would answer it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// While it lives, `step` runs on every tick of a thread timer until it returns
// true. Once the default wait has passed it closes whatever is still open so
// that no loop hangs: menus are ended and dialogs of this thread cancelled,
// each tick (TimedOut).
class ModalDriver {
public:
    explicit ModalDriver(std::function<bool()> step);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool Done() const { return done_; }
    bool TimedOut() const { return timedOut_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    std::function<bool()> step_;
    UINT_PTR timer_ = 0;
    DWORD start_ = 0;
    bool done_ = false;
    bool timedOut_ = false;
    bool running_ = false;
};

// A visible top-level window of this thread with that class ("#32768" menus,
// "#32770" dialogs), or nullptr.
HWND FindThreadWindow(const wchar_t* className);
// A window's text.
std::wstring WindowText(HWND window);
