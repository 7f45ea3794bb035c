// TCustomForm::ShowModal: the form's own message loop with the other windows of
// the thread disabled.
#include "framework/vcl/forms.h"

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

}  // namespace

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
    // Raised in front of every window, then made the foreground window.
    SetWindowPos(modal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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
