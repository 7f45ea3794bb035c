#include "app/child_windows.h"

#include "controls/editcore/edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"

QV_DEFINE_CLASS(TfChildWindow) {}

bool TfChildWindow::CommitPendingEdit() {
    // The focus sits in an editor's inner window or on the editor itself.
    TqxCustomEdit* edit = nullptr;
    for (TWinControl* control = ActiveControl(); control && control != this && !edit; control = control->Parent())
        edit = dynamic_cast<TqxCustomEdit*>(control);
    if (!edit) return true;
    try {
        // The value-changed handlers run when the lock goes, after the check.
        edit->LockChangeEvents(true);
        TScopeExit unlock([edit] { edit->LockChangeEvents(false); });
        if (!edit->CheckEnteredValue(true)) return false;
        if (edit->CanPostEditValue()) edit->CommitEditValue(false);
    } catch (...) {
        // The editor's own error (a value out of its bounds): shown here, since
        // a command may come from a shortcut, outside any window procedure.
        Application->HandleException(edit);
        return false;
    }
    return true;
}

bool TfChildWindow::CloseQuery() { return CommitPendingEdit() && TForm::CloseQuery(); }
