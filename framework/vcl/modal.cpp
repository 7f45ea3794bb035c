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

}  // namespace

Integer TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
        throw EInvalidOperation(L"Cannot make a visible window modal");
    if (Application) Application->SetCaptureControl(nullptr);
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
