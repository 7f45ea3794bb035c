// TqxCustomEdit: in-place activation by focus, key or mouse press, the edit data
// a host keeps between activations, the inner edit's window-procedure hook,
// the clipboard messages and actions; the rest of the base data binding.
#include "controls/editcore/edit.h"

#include <algorithm>

#include "controls/foundation/shared_classes.h"
#include "controls/foundation/timers.h"
#include "framework/rtl/basic_actions.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxCustomEditData) {}

// ---------------------------------------------------------------------------
// Edit data

TqxCustomEditData::TqxCustomEditData(TqxCustomEdit* AEdit)
    : edit_(AEdit), freeNotificator_(std::make_unique<TqxFreeNotificator>(nullptr)) {
    freeNotificator_->OnFreeNotification = TEvent<void(TComponent*)>(this, &TqxCustomEditData::EditFreed);
    fresh_ = true;
    if (!edit_) return;
    freeNotificator_->AddSender(edit_);
    edit_->ApplyEditData(this);
}

TqxCustomEditData::~TqxCustomEditData() {
    // An editor that outlives its data must not keep pointing at it.
    if (edit_ && edit_->editData_ == this) edit_->editData_ = nullptr;
    if (edit_) freeNotificator_->RemoveSender(edit_);
}

void TqxCustomEditData::EditFreed(TComponent* AComponent) {
    if (AComponent == edit_) edit_ = nullptr;
}

void TqxCustomEdit::ApplyEditData(TqxCustomEditData* AEditData) {
    if (!AEditData || AEditData != editData_ || !AEditData->fresh_) return;
    InitializeEditData();
    AEditData->fresh_ = false;
}

// ---------------------------------------------------------------------------
// Activation

void TqxCustomEdit::Activate(TqxCustomEditData*& AEditData) {
    if (!AEditData && GetEditDataClass()) AEditData = GetEditDataClass().Create(this);
    editData_ = AEditData;
    ApplyEditData(AEditData);
    SetVisible(true);
    if (HandleAllocated() && CanFocus()) {
        SetFocus();
        if (GetActiveProperties()->AutoSelect()) SelectAll();
    }
    SynchronizeDisplayValue();
    SetModifiedFlag(false);
}

void TqxCustomEdit::ActivateByKey(WideChar Key, TqxCustomEditData*& AEditData) {
    HookInnerEditWndProc();
    TScopeExit unhook([this] { UnhookInnerEditWndProc(); });
    Activate(AEditData);
    if (CanSendActivationKey(Key)) SendMessageW(Handle(), WM_CHAR, static_cast<WPARAM>(Key), 0);
}

void TqxCustomEdit::ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData) {
    Activate(AEditData);
    TPoint screen(X, Y);
    if (Parent()) screen = Parent()->ClientToScreen(screen);
    // The press goes where it would have gone at that screen point: to the
    // editor's window or to its child window there (the inner edit).
    HWND target = Handle();
    POINT local = *ScreenToClient(screen).AsPoint();
    HWND child = ChildWindowFromPointEx(target, local, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
    if (child) target = child;
    POINT P = *screen.AsPoint();
    ::ScreenToClient(target, &P);
    const LPARAM position = MAKELPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y));
    const WPARAM keys = ShiftStateToMouseKeys(Shift);
    if (Shift.Contains(ssLeft)) {
        SendMessageW(target, WM_LBUTTONDOWN, keys, position);
        // The button went up before the editor showed: nobody will release the capture.
        const HWND capture = GetCapture();
        if (capture && (capture == target || capture == WindowHandle()) && !CurrentShiftState().Contains(ssLeft))
            ReleaseCapture();
    } else {
        SendMessageW(target, WM_LBUTTONUP, keys, position);
    }
    clickTimer_->SetEnabled(true);
}

bool TqxCustomEdit::Deactivate() {
    const bool result = CheckEnteredValue(true);
    if (result) {
        SynchronizeDisplayValue();
        validated_ = true;
    }
    return result;
}

// ---------------------------------------------------------------------------
// The inner edit's window-procedure hook

TqxCustomEdit::TWndProcInstance::~TWndProcInstance() { FreeObjectInstance(proc_); }

void TqxCustomEdit::HookInnerEditWndProc() {
    if (!innerEdit_ || innerEditHookInstance_) return;
    const HWND window = innerEdit_->GetHostedControl()->Handle();
    innerEditHookInstance_ =
        std::make_unique<TWndProcInstance>(MakeObjectInstance(TWndMethod(this, &TqxCustomEdit::InnerEditHookWndProc)));
    innerEditSavedWndProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(innerEditHookInstance_->Proc()));
}

void TqxCustomEdit::UnhookInnerEditWndProc() {
    if (!innerEdit_ || !innerEditHookInstance_) return;
    TWinControl* control = innerEdit_->GetHostedControl();
    if (control->HandleAllocated()) {
        const HWND window = control->WindowHandle();
        const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        // Someone replaced the procedure after us: the instance must stay alive for their chain.
        if (current != innerEditHookInstance_->Proc()) return;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(innerEditSavedWndProc_));
    }
    innerEditHookInstance_.reset();
    innerEditSavedWndProc_ = nullptr;
}

void TqxCustomEdit::InnerEditHookWndProc(TMessage& Message) {
    const HWND window = innerEdit_ ? innerEdit_->GetHostedControl()->WindowHandle() : nullptr;
    if (!window || !innerEditSavedWndProc_) {
        Message.Result = 0;
        return;
    }
    Message.Result = CallWindowProcW(innerEditSavedWndProc_, window, Message.Msg, Message.WParam, Message.LParam);
}

// ---------------------------------------------------------------------------
// Clipboard messages, actions and tab order

void TqxCustomEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_COPY:
    case WM_CUT:
    case WM_PASTE: WMClipboardCommand(Message); return;
    default: TqxContainer::Dispatch(Message);
    }
}

void TqxCustomEdit::WMClipboardCommand(TMessage& Message) {
    const bool editable = !GetActiveProperties()->GetReadOnly() && dataBinding_->IsDataAvailable();
    if (Message.Msg == WM_COPY) {
        CopyToClipboard();
        return;
    }
    if (Message.Msg == WM_PASTE && !editable) return;
    // Any value change that follows asks DoEditing first.
    const bool previous = userAction_;
    userAction_ = true;
    TScopeExit restore([this, previous] { userAction_ = previous; });
    if (Message.Msg == WM_PASTE)
        PasteFromClipboard();
    else if (editable)
        CutToClipboard();
    else
        CopyToClipboard();  // a read-only editor gives a copy and keeps its content
}

bool TqxCustomEdit::ExecuteAction(TBasicAction* Action) {
    return TqxContainer::ExecuteAction(Action) || dataBinding_->ExecuteDataAction(Action);
}

bool TqxCustomEdit::UpdateAction(TBasicAction* Action) {
    return TqxContainer::UpdateAction(Action) || dataBinding_->UpdateDataAction(Action);
}

void TqxCustomEdit::GetTabOrderList(std::vector<TWinControl*>& List) {
    TqxContainer::GetTabOrderList(List);
    // A visible in-place editor stands in its host's place.
    if (IsInplace() && Visible() && Parent()) List.erase(std::remove(List.begin(), List.end(), Parent()), List.end());
}

// ---------------------------------------------------------------------------
// Data binding

void TqxEditDataBinding::ProviderDefaultsChanged() {
    TqxEditRepositoryItem* item = edit_->RepositoryItem();
    if (!item) {
        edit_->GetActiveProperties()->Changed();
        return;
    }
    // The other editors sharing the item are not told: the defaults are this editor's.
    TqxCustomEditProperties* shared = item->Properties();
    shared->BeginUpdate();
    {
        TScopeExit end([shared] { shared->EndUpdate(false); });
        shared->Changed();
    }
    edit_->PropertiesChanged(shared);
}

void TqxEditDataBinding::ReadDisplayText(Variant& V) {
    String text;
    edit_->GetDisplayText(text);
    V = text;
}

void TqxEditDataBinding::RestoreEditorValue() { edit_->RevertEditValue(); }

void TqxEditDataBinding::WriteDisplayValue(const Variant& V) { edit_->SetDisplayValue(V); }

bool TqxEditDataBinding::AllowsValueCorrection() { return edit_->IsDesigning(); }
