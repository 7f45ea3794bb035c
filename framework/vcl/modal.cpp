// TCustomForm::ShowModal: the form's own message loop with the other windows of
// the thread disabled.
#include "framework/vcl/forms.h"

#include <string_view>
#include <vector>

#include "framework/rtl/scope_guard.h"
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

// Whether a window manager may hide the program's windows where the platform
// does not know: under Wine, unless its X11 driver hands no window to one (its
// Managed setting, on by default).
bool WindowManagerMayHideWindows() {
    static const bool may = [] {
        if (!GetProcAddress(GetModuleHandleW(L"ntdll"), "wine_get_version")) return false;
        wchar_t value[8] = L"Y";
        DWORD size = sizeof(value);
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", RRF_RT_REG_SZ, nullptr, value,
                     &size);
        return std::wstring_view(L"YyTt1").find(value[0]) != std::wstring_view::npos;
    }();
    return may;
}

}  // namespace

// The platform brings a modal window in front, activated with its focus, when
// the window it holds disabled is clicked. A window manager may also have
// minimised it where the platform does not know (its frame has no minimise
// box, so the platform keeps it as shown, not iconic, and even active): hidden
// and shown again, it is handed to the window manager anew, which shows it
// whether it had minimised it or not. Without a window manager a window that
// holds the activation is shown: hidden, it would take the input focus away
// with it, and the keys would go nowhere.
void form_detail::BringBackModalWindow(HWND Disabled) {
    if (!Disabled || IsWindowEnabled(Disabled)) return;
    HWND modal = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindModalWindow, reinterpret_cast<LPARAM>(&modal));
    if (!modal || modal == Disabled) return;
    if (IsIconic(modal)) {
        ShowWindow(modal, SW_RESTORE);
    } else if (GetForegroundWindow() != modal || WindowManagerMayHideWindows()) {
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
    HWND activeWindow = GetActiveWindow();
    TDisabledWindows disabled{WindowHandle(), {}};
    EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    if (Application) ++Application->modalLevel_;
    bool quit = false;
    TScopeExit restore([&] {
        for (HWND wnd : disabled.windows)
            if (IsWindow(wnd)) EnableWindow(wnd, TRUE);
        if (Application) --Application->modalLevel_;
        formState_ -= fsModal;
        if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
        // A quit that ended this loop ends the loops around it too.
        if (quit && Application) {
            Application->terminated_ = false;
            PostQuitMessage(static_cast<int>(Application->quitCode_));
        }
    });
    Integer result;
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
    result = modalResult_;
    if (Visible()) Hide();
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
