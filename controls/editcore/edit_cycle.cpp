// TqxCustomEdit: editing permission, validation, commit and revert, the keys,
// entering and leaving.
#include "controls/editcore/edit.h"

#include "controls/editcore/edit_texts.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

namespace {

constexpr Word kKeyTab = 9;
constexpr Word kKeyEnter = 13;
// Escape has the same value as a key code in KeyDown and as a character in KeyPress, so both
// compare with this constant.
constexpr Word kKeyEscape = 27;
// Page up, page down, end, home and the four arrows have consecutive codes from 33 to 40, so one
// range test covers them.
constexpr Word kFirstNavigationKey = 33;  // page up
constexpr Word kLastNavigationKey = 40;   // down arrow

}  // namespace

// ---------------------------------------------------------------------------
// Editing permission

bool TqxCustomEdit::DoEditing() {
    if (!CanModify()) return false;
    // An edit already under way is not asked about again, so OnEditing and BeginDataEdit are
    // skipped from then on.
    if (dataBinding_->IsEditorModified()) return true;
    bool canEdit;
    {
        inEditableTest_ = true;
        TScopeExit clear([this] { inEditableTest_ = false; });
        canEdit = IsEditable();
    }
    if (canEdit && OnEditing.Assigned()) {
        if (IsInplace()) {
            // In place, the handler runs with value changing locked; the guard releases the lock
            // even if the handler throws.
            LockEditValueChanging(true);
            TScopeExit unlock([this] { LockEditValueChanging(false); });
            OnEditing(this, canEdit);
        } else {
            OnEditing(this, canEdit);
        }
    }
    // The data is put into edit mode last, after the other tests and the handler have agreed. Its
    // answer becomes the result.
    if (canEdit && !IsInplace()) {
        LockEditValueChanging(true);
        TScopeExit unlock([this] { LockEditValueChanging(false); });
        canEdit = dataBinding_->BeginDataEdit();
    }
    return canEdit;
}

bool TqxCustomEdit::IsEditable() {
    TqxCustomEditProperties* active = GetActiveProperties();
    if (IsInplace()) return active->IsValueEditable();
    // A ReadOnly value assigned explicitly decides alone, so an assigned false allows editing
    // without asking the provider. Otherwise the provider and the binding must both agree.
    if (active->AssignedValues()->ReadOnly()) return !active->ReadOnly();
    return dataBinding_->GetProviderInterface()->CanModify() && dataBinding_->CanEditData();
}

bool TqxCustomEdit::CanKeyDownModifyEdit(Word& Key, TShiftState Shift) {
    // The order matters because DoEditing can start a data edit: it is reached just for a
    // value-changing key in an unmodified editor.
    return dataBinding_->IsEditorModified() || !IsValueChangingKey(Key, Shift) || DoEditing();
}

bool TqxCustomEdit::CanKeyPressModifyEdit(WideChar& Key) {
    // Refusal is signalled by zeroing Key. Characters below 32, such as backspace (8), skip the
    // validity test but still need permission if they change the value.
    if (Key >= 32 && !IsValidChar(Key))
        Key = 0;
    else if (!dataBinding_->IsEditorModified() && IsValueChangingChar(Key) && !DoEditing())
        Key = 0;
    return Key != 0;
}

// ---------------------------------------------------------------------------
// Validation, commit and revert

bool TqxCustomEdit::CheckEnteredValue(bool ARaiseException) {
    if (!userModified_ || validated_) return true;
    String text;
    GetDisplayText(text);
    Variant displayValue = text;
    bool error = false;
    TCaption errorText;
    TqxCustomEditProperties* active = GetActiveProperties();
    // The validation may also replace displayValue; the value it leaves is what gets stored below,
    // or shown again after an error.
    if (active->CanValidate()) active->ValidateDisplayValue(displayValue, errorText, error, this);
    if (error) {
        // Whether the handler returns or raises, the editor shows what the
        // validation left and selects it.
        TScopeExit reshow([&] {
            String shown;
            GetDisplayText(shown);
            if (shown != VarToStr(displayValue)) SetDisplayValue(displayValue);
            if (Visible()) {
                SelectAll();
                if (!IsInnerEditShown()) UpdateDrawnValue();
            }
        });
        if (ARaiseException) {
            // With a text this call throws. With an empty text it gets null and returns, so the
            // function goes on to report false.
            HandleValidationError(errorText.empty() ? nullptr : &errorText);
            if (errorText.empty()) Application->ProcessMessages();
        }
        return false;
    }
    // Within a user action the store needs permission from DoEditing. CommitEditValue and DoExit
    // clear userAction_ first, so their checks store without asking.
    if (!userAction_ || DoEditing()) {
        StoreValidatedDisplayValue(displayValue);
        if (!IsInplace() && !Focused()) SetUserModifiedFlag(false);
        validated_ = true;
    }
    return true;
}

void TqxCustomEdit::HandleValidationError(const String* AErrorText) {
    if (Visible() && !Focused()) {
        TWinControl* target = innerEdit_ ? innerEdit_->GetHostedControl() : this;
        // While this flag is set, DoEnter takes no new snapshot, and ProcessExit and FocusChanged
        // return at once. Taking the focus back therefore starts no second round of validation.
        refocusing_ = true;
        TScopeExit clear([this] { refocusing_ = false; });
        if (target->CanFocus()) target->SetFocus();
    }
    if (Visible()) SelectAll();
    if (GetActiveProperties()->BeepOnError()) MessageBeep(MB_OK);
    if (AErrorText) throw Exception(*AErrorText);
}

bool TqxCustomEdit::CanPostEditValue() { return dataBinding_->IsEditorModified() && !IsDesigning(); }

void TqxCustomEdit::CommitEditValue(bool AValidateFirst) {
    if (AValidateFirst) {
        const bool saved = userAction_;
        userAction_ = false;
        TScopeExit restore([this, saved] { userAction_ = saved; });
        // A failed check returns before BeginCommit, so no commit is opened for a value that was
        // refused.
        if (!CheckEnteredValue(true)) return;
    }
    BeginCommit();
    TScopeExit end([this] { EndCommit(); });
    try {
        if (IsInplace()) {
            DoInplacePost();
            SetModifiedFlag(false);
        } else {
            dataBinding_->WriteDataValue(GetEditValue());
        }
    } catch (...) {
        if (IsInplace()) return;  // an in-place commit failure is dropped
        // Null asks for the focus, selection and beep without a new exception, so the original one
        // is rethrown below.
        HandleValidationError(nullptr);
        throw;
    }
}

void TqxCustomEdit::RevertEditValue() {
    TqxCustomEditProperties* active = GetActiveProperties();
    if (!userModified_ || !active->CanResetEditValue()) return;
    {
        LockChangeEvents(true);
        TScopeExit unlock([this] { LockChangeEvents(false); });
        userModified_ = false;
        if (IsDataBound()) {
            // A bound editor goes back to the stored data; an unbound one to the value DoEnter
            // remembered.
            Variant stored;
            dataBinding_->ReadStoredValue(stored);
            ChangeEditValue(stored);
        } else {
            ChangeEditValue(prevEditValue_);
        }
    }
    SetModifiedFlag(true);
    SelectAll();
    // The restored value is posted without another validation.
    if (GetActiveProperties()->ImmediatePost() && CanPostEditValue()) CommitEditValue(false);
}

// ---------------------------------------------------------------------------
// Keys

void TqxCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    // DoEditKeyDown sets this flag when Escape reverts the value, and KeyPress then swallows the
    // matching character 27. Clearing it on each key press keeps an old flag from eating a later
    // Escape.
    escHandled_ = false;
    if (!IsEditorKey(Key, Shift)) TqxContainer::KeyDown(Key, Shift);
    if (Key != 0) DoEditKeyDown(Key, Shift);
}

void TqxCustomEdit::KeyPress(WideChar& Key) {
    if (Key == kKeyEscape && escHandled_) {
        escHandled_ = false;
        Key = 0;
        return;
    }
    TqxContainer::KeyPress(Key);
    if (Key != 0) DoEditKeyPress(Key);
}

void TqxCustomEdit::KeyUp(Word& Key, TShiftState Shift) {
    TqxContainer::KeyUp(Key, Shift);
    if (Key != 0) DoEditKeyUp(Key, Shift);
}

void TqxCustomEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (Key == 0) return;
    TqxCustomEditProperties* active = GetActiveProperties();
    const TShortCut S = ShortCut(Key, Shift);
    // A clear key of 0 means none is set. The Null is marked validated, so CheckEnteredValue will
    // not validate it later.
    if (active->ClearKey() != 0 && S == active->ClearKey()) {
        const bool saved = userAction_;
        userAction_ = true;
        TScopeExit restore([this, saved] { userAction_ = saved; });
        ChangeEditValue(Null);
        validated_ = true;
        Key = 0;
        return;
    }
    if (DefaultButtonIndex() >= 0 && S == active->ClickKey()) {
        MSG msg;
        // The shortcut's pending character is removed so that it is not typed into the editor.
        // PeekMessageW can return WM_QUIT whatever the filter, so a quit taken by accident is
        // posted again.
        if (HandleAllocated() && PeekMessageW(&msg, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE) && msg.message == WM_QUIT)
            PostQuitMessage(static_cast<int>(msg.wParam));
        ClickDefaultButton();
        Key = 0;
        return;
    }
    if (!CanKeyDownModifyEdit(Key, Shift)) {
        // A refused key is still shown to DoAfterKeyDown before it is consumed.
        DoAfterKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    switch (Key) {
    case kKeyTab:
        if (Focused() && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && !active->WantsTabKey()) {
            BeforeTabNavigation(Shift);
            DoAfterKeyDown(Key, Shift);
            // DoAfterKeyDown takes Key by reference and may have consumed it, in which case the
            // focus stays here.
            if (Key != 0) {
                Key = 0;
                if (TCustomForm* form = GetParentForm(this))
                    form->SelectNext(form->ActiveControl(), !Shift.Contains(ssShift), true);
                // If the focus is still on this editor's own window after the move, it is handed
                // to the inner edit, keeping its selection.
                if (HandleAllocated() && GetFocus() == Handle() && innerEdit_) innerEdit_->FocusWithoutSelecting();
            }
        }
        break;
    case kKeyEnter:
        if (active->ValidateOnEnter()) {
            // The key is consumed first, so it stays consumed even when the validation throws.
            Key = 0;
            LockChangeEvents(true);
            TScopeExit unlock([this] { LockChangeEvents(false); });
            if (CheckEnteredValue(true) && CanPostEditValue()) CommitEditValue(false);
        }
        break;
    case kKeyEscape:
        // With nothing to revert, Escape is left in Key for others to handle.
        if (userModified_) {
            RevertEditValue();
            escHandled_ = true;
            Key = 0;
        }
        break;
    default:
        // With navigation keys not wanted, down arrow (40) is consumed here while 41 passes.
        if (!WantNavigationKeys() && Key >= kFirstNavigationKey && Key <= kLastNavigationKey) {
            DoAfterKeyDown(Key, Shift);
            Key = 0;
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Entering and leaving

void TqxCustomEdit::DoEnter() {
    if (IsDestroying()) return;
    if (!refocusing_) {
        PushModifiedFlags();
        // The flag is cleared after the pop, so the editor starts unmodified whatever the pop
        // restores.
        TScopeExit pop([this] {
            PopModifiedFlags();
            userModified_ = false;
        });
        TqxContainer::DoEnter();
        if (SynchronizeOnFocusChange()) dataBinding_->RefreshDisplayValue();
        // The snapshot is taken after the refresh, so RevertEditValue returns to the value current
        // on entry.
        if (GetActiveProperties()->CanResetEditValue()) prevEditValue_ = GetEditValue();
        if (SynchronizeOnFocusChange()) SynchronizeDisplayValue();
    }
    RefreshContainer(false);
}

void TqxCustomEdit::DoExit() {
    const bool saved = userAction_;
    // Leaving is not a user edit: the check in ProcessExit stores the text without asking
    // DoEditing.
    userAction_ = false;
    TScopeExit restore([this, saved] { userAction_ = saved; });
    ProcessExit();
}

void TqxCustomEdit::ProcessExit() {
    if (IsDestroying() || refocusing_) return;
    {
        PushModifiedFlags();
        TScopeExit pop([this] { PopModifiedFlags(); });
        if (userModified_) {
            LockChangeEvents(true);
            TScopeExit unlock([this] { LockChangeEvents(false); });
            // A failure without an exception ends here; an exception refuses the focus change.
            if (!CheckEnteredValue(true)) return;
            // An in-place editor is validated here but not committed.
            if (!IsInplace() && CanPostEditValue()) CommitEditValue(false);
        }
        if (SynchronizeOnFocusChange()) dataBinding_->RefreshDisplayValue();
        UpdateDrawnValue();
        RefreshContainer(false);
    }
    // Declared after the block, this guard is skipped when validation fails, so the user's
    // modified flag survives a refused exit. Once reached, it runs even if the inherited DoExit
    // throws.
    TScopeExit finish([this] {
        SetUserModifiedFlag(false);
        PushModifiedFlags();
        PopModifiedFlags();
    });
    TqxContainer::DoExit();
}

void TqxCustomEdit::FocusChanged() {
    if (IsDestroying() || refocusing_) return;
    const bool focusedAndActive = Focused() && Application->Active();
    // Focus and application activity count as one state, so switching to another application is a
    // change even if the editor keeps its focus.
    if (focusedAndActive == focusedAndActive_) return;
    focusedAndActive_ = focusedAndActive;
    TqxContainer::FocusChanged();
    UpdateDrawnValue();
    TCustomForm* form = GetParentForm(this);
    // A modal form that is already hidden with a result other than none or cancel is being
    // accepted, so pending text is checked now, without raising an error.
    if (form && !form->Visible() && form->FormState().Contains(fsModal) && form->ModalResult() != mrNone &&
        form->ModalResult() != mrCancel)
        CheckEnteredValue(false);
}

void TqxCustomEdit::Click() {
    // The lock is a count, so nested locks must all be released before clicks pass again.
    if (IsDestroying() || clickLockCount_ > 0) return;
    if (IsLoading() && !CanClickAtDesignTime()) return;
    TqxContainer::Click();
}
