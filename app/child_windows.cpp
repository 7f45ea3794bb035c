#include "app/child_windows.h"

#include "framework/rtl/win32.h"

#include "controls/editcore/edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"

QV_DEFINE_CLASS(TfChildWindow) {}

TqxCustomEdit* TfChildWindow::FocusedEdit() {
    TqxCustomEdit* edit = nullptr;
    for (TWinControl* control = ActiveControl(); control && control != this && !edit; control = control->Parent())
        edit = dynamic_cast<TqxCustomEdit*>(control);
    return edit;
}

bool TfChildWindow::CommitPendingEdit() {
    if (discarded_) return true;
    TqxCustomEdit* edit = FocusedEdit();
    if (!edit) return true;
    try {
        // The value-changed handlers run when the lock goes, after the check.
        edit->LockChangeEvents(true);
        TScopeExit unlock([edit] { edit->LockChangeEvents(false); });
        if (!edit->CheckEnteredValue(true)) return false;
        if (edit->CanPostEditValue()) edit->CommitEditValue(false);
    } catch (...) {
        // As any refused exit: the window comes back with the field, then the
        // reason shows (a command may come from a shortcut, outside any window
        // procedure).
        ReturnToRefusedControl(ActiveControl(), std::current_exception());
        return false;
    }
    return true;
}

bool TfChildWindow::SettleBeforeStore(TObject* Changed) {
    // The field's own store (its value accepted) and a field with nothing typed pass.
    TqxCustomEdit* edit = FocusedEdit();
    if (!edit || edit == Changed || !edit->UserModified()) return true;
    waitingStore_ = edit;
    TScopeExit done([this] { waitingStore_ = nullptr; });
    if (CommitPendingEdit()) return true;
    // Refused without a reason to show: the other controls go back all the same.
    if (waitingStore_) LoadFromImage(edit);
    return false;
}

void TfChildWindow::ExitRefused(TWinControl*, bool FocusBack) {
    // A field that cannot take the focus back shows the image's value again;
    // a store stopped by the field's refusal leaves the image's values shown
    // in the other controls, the change that asked for it undone.
    if (!FocusBack)
        LoadFromImage(nullptr);
    else if (waitingStore_)
        LoadFromImage(waitingStore_);
    waitingStore_ = nullptr;
}

bool TfChildWindow::CloseQuery() { return CommitPendingEdit() && TForm::CloseQuery(); }

void TfChildWindow::Discard() {
    if (discarded_) return;
    discarded_ = true;
    Release();
}

bool TfChildWindow::HoldsFocus() {
    const HWND focus = GetFocus();
    return Active() && HandleAllocated() && focus && (focus == Handle() || IsChild(Handle(), focus));
}
