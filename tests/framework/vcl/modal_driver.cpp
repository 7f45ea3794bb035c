/*
 * Runs a caller's step from a thread timer, so it fires inside whatever modal loop dispatches this
 * thread's messages. The timer callback gets no instance pointer, so it finds the driver through a
 * thread-local set by the constructor. The window search covers only the calling thread.
 */
#include "tests/framework/vcl/modal_driver.h"

#include "tests/support/test_support.h"

namespace {
thread_local ModalDriver* current = nullptr;
constexpr UINT kTickMs = 30;

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // Posted, not sent, so the dialog handles the cancel in its own loop after this enumeration.
    if (IsWindowVisible(window) && std::wstring(name) == L"#32770") PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}
}  // namespace

ModalDriver::ModalDriver(std::function<bool()> step) : step_(std::move(step)), start_(GetTickCount()) {
    current = this;
    timer_ = SetTimer(nullptr, 0, kTickMs, &ModalDriver::Tick);
}

ModalDriver::~ModalDriver() {
    KillTimer(nullptr, timer_);
    if (current == this) current = nullptr;
}

void CALLBACK ModalDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalDriver* self = current;
    // A step may open a modal loop that dispatches this timer again; the flag stops it re-entering
    // itself.
    if (!self || self->running_) return;
    // Past the wait, whatever is still open (a step that never matched, or a
    // window its answer brought up) is closed, each tick, until the loops end.
    if (GetTickCount() - self->start_ > qvtest::kDefaultWaitMs) {
        self->timedOut_ = true;
        self->done_ = true;
        EndMenu();
        EnumThreadWindows(GetCurrentThreadId(), &CancelDialog, 0);
        return;
    }
    if (self->done_) return;
    self->running_ = true;
    // The driver must outlive the step, as members are written after it returns.
    self->done_ = self->step_();
    self->running_ = false;
}

namespace {
struct FindData {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindWindowOfClass(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<FindData*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (IsWindowVisible(window) && std::wstring(name) == find->className) {
        find->found = window;
        // Stops the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindThreadWindow(const wchar_t* className) {
    FindData data{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindWindowOfClass, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    // Longer text is cut to 511 characters plus the terminator.
    GetWindowTextW(window, text, 512);
    return text;
}
