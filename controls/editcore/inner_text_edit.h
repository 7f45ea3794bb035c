// TqxCustomInnerTextEdit: the platform's single-line edit window that a text
// editor hosts as its inner control. It keeps the characters and the caret;
// keys, mouse, drag and focus go to the owning editor first (coordinates moved
// into the editor's client area), and the editor sees every window message
// before the edit does. It draws no border and no background: the editor
// paints them. The editor reaches it only through IqxInnerTextEdit, which the
// companion object TqxCustomInnerTextEditHelper implements.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/inner_control_forwarding.h"
#include "controls/foundation/shared_classes.h"
#include "framework/vcl/edit_controls.h"

class TqxCustomInnerTextEdit;

// What a text editor reaches in its inner edit, beyond the inner-edit operations
// every editor uses.
class IqxInnerTextEdit : public IqxCustomInnerEdit {
public:
    virtual void DeleteSelectedText() = 0;
    virtual void CopySelectedText() = 0;
    virtual TAlignment GetAlignment() = 0;
    virtual bool GetAutoSelect() = 0;
    virtual TEditCharCase GetCharCase() = 0;
    // Password echo is on.
    virtual bool GetEchoMode() = 0;
    virtual bool GetHideSelection() = 0;
    // The second half of a character from the input method while two character
    // messages are pending, else 0.
    virtual WideChar GetPendingSecondByte() = 0;
    virtual TImeMode GetImeMode() = 0;
    virtual TImeName GetImeName() = 0;
    // The owning editor handled the current key itself.
    virtual bool GetKeyConsumed() = 0;
    virtual Integer GetMaxLength() = 0;
    virtual bool GetMultiLine() = 0;
    virtual bool GetOEMConvert() = 0;
    virtual WideChar GetPasswordChar() = 0;
    virtual Integer GetSelLength() = 0;
    virtual Integer GetSelStart() = 0;
    virtual String GetSelText() = 0;
    virtual void SelectAll() = 0;
    virtual void SetAlignment(TAlignment Value) = 0;
    virtual void SetAutoSelect(bool Value) = 0;
    virtual void SetCharCase(TEditCharCase Value) = 0;
    virtual void SetEchoMode(bool Value) = 0;
    virtual void SetHideSelection(bool Value) = 0;
    virtual void SetKeyConsumed(bool Value) = 0;
    virtual void SetImeMode(TImeMode Value) = 0;
    virtual void SetImeName(const TImeName& Value) = 0;
    virtual void SetMaxLength(Integer Value) = 0;
    virtual void SetOEMConvert(bool Value) = 0;
    virtual void SetPasswordChar(WideChar Value) = 0;
    virtual void SetSelLength(Integer Value) = 0;
    virtual void SetSelStart(Integer Value) = 0;
    virtual void SetSelText(const String& Value) = 0;
};

// What a text editor lets its inner edit read and change beyond the edit base.
// An owner without it behaves as a plain editor: Enter reaches the window, no
// search runs, no key closed a popup.
class IqxInnerTextEditOwner {
public:
    virtual ~IqxInnerTextEditOwner() = default;
    // Enter reaches the inner window (and beeps there).
    virtual bool BeepOnEnter() = 0;
    // A key closed the popup; the next Enter or Esc is swallowed.
    virtual bool ClosedByKey() = 0;
    virtual void SetClosedByKey(bool Value) = 0;
    // An incremental search is in progress; SetSearchSelection (false) ends it.
    virtual bool SearchInProgress() = 0;
    virtual void SetSearchSelection(bool Value) = 0;
    // Set while the editor puts a searched text into the inner edit.
    virtual void SetLookupTextFlag(bool Value) = 0;
    // The list of the open popup, which takes the popup's keys; nil without one.
    virtual TWinControl* PopupKeysTarget() = 0;
    // The editor's clipboard commands, run for the clipboard messages of the window.
    virtual void CutToClipboard() = 0;
    virtual void CopyToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
    virtual void ClearSelection() = 0;
};

// The inner-edit operations that the single-line edit and the memo carry out
// alike on their window (TEdit: the inner control's class, which offers
// LockBounds and KeyConsumed beside the platform edit's members).
template <class TEdit>
class TqxInnerEditHelper : public TqxInterfacedPersistent, public IqxInnerTextEdit {
public:
    explicit TqxInnerEditHelper(TEdit* AEdit) : TqxInterfacedPersistent(nullptr), edit_(AEdit) {}

    TEdit* Edit() const { return edit_; }

    // IqxContainerInnerControl
    TWinControl* GetHostedControl() override { return edit_; }
    TqxContainer* GetControlContainer() override { return edit_->Container(); }
    // IqxCustomInnerEdit
    LRESULT PassToDefaultWindowProc(UINT Msg, WPARAM WParam, LPARAM LParam) override {
        return CallWindowProcW(edit_->DefWndProc(), edit_->Handle(), Msg, WParam, LParam);
    }
    // The window text itself (a memo's lines joined without a line break after the last).
    void ReadValue(Variant& Value) override { Value = Variant(edit_->Text()); }
    TNotifyEvent GetChangeHandler() override { return edit_->OnChange; }
    bool GetReadOnlyState() override { return edit_->ReadOnly(); }
    void LockBoundsChanges(bool ALock) override { edit_->LockBounds(ALock); }
    void FocusWithoutSelecting() override {
        const bool prev = edit_->AutoSelect();
        edit_->SetAutoSelect(false);
        TScopeExit restore([&] { edit_->SetAutoSelect(prev); });
        edit_->SetFocus();
    }
    void SetParentControl(TWinControl* AParent) override { edit_->SetParent(AParent); }
    void SetChangeHandler(const TNotifyEvent& Value) override { edit_->OnChange = Value; }
    void SetReadOnlyState(bool Value) override { edit_->SetReadOnly(Value); }
    // IqxInnerTextEdit
    void DeleteSelectedText() override { edit_->TCustomEdit::ClearSelection(); }
    void CopySelectedText() override { edit_->TCustomEdit::CopyToClipboard(); }
    TAlignment GetAlignment() override { return edit_->Alignment(); }
    bool GetAutoSelect() override { return edit_->AutoSelect(); }
    TEditCharCase GetCharCase() override { return edit_->CharCase(); }
    bool GetHideSelection() override { return edit_->HideSelection(); }
    TImeMode GetImeMode() override { return edit_->ImeMode(); }
    TImeName GetImeName() override { return edit_->ImeName(); }
    bool GetKeyConsumed() override { return edit_->KeyConsumed(); }
    Integer GetMaxLength() override { return edit_->MaxLength(); }
    bool GetOEMConvert() override { return edit_->OEMConvert(); }
    String GetSelText() override { return edit_->SelText(); }
    void SelectAll() override {
        if (edit_->HandleAllocated()) edit_->SelectAll();
    }
    void SetAutoSelect(bool Value) override { edit_->SetAutoSelect(Value); }
    void SetCharCase(TEditCharCase Value) override { edit_->TCustomEdit::SetCharCase(Value); }
    void SetHideSelection(bool Value) override { edit_->TCustomEdit::SetHideSelection(Value); }
    void SetKeyConsumed(bool Value) override { edit_->SetKeyConsumed(Value); }
    void SetImeMode(TImeMode Value) override { edit_->TWinControl::SetImeMode(Value); }
    void SetImeName(const TImeName& Value) override { edit_->TWinControl::SetImeName(Value); }
    void SetMaxLength(Integer Value) override { edit_->TCustomEdit::SetMaxLength(Value); }
    void SetOEMConvert(bool Value) override { edit_->TCustomEdit::SetOEMConvert(Value); }
    void SetSelText(const String& Value) override { edit_->TCustomEdit::SetSelText(Value); }

protected:
    TEdit* edit_;
};

class TqxCustomInnerTextEditHelper : public TqxInnerEditHelper<TqxCustomInnerTextEdit> {
    QV_CLASS(TqxCustomInnerTextEditHelper, TqxInterfacedPersistent)
public:
    explicit TqxCustomInnerTextEditHelper(TqxCustomInnerTextEdit* AEdit) : TqxInnerEditHelper(AEdit) {}

    // IqxCustomInnerEdit
    void WriteValue(const Variant& Value) override;
    // IqxInnerTextEdit
    bool GetEchoMode() override;
    WideChar GetPendingSecondByte() override;
    bool GetMultiLine() override { return false; }
    WideChar GetPasswordChar() override;
    Integer GetSelLength() override;
    Integer GetSelStart() override;
    void SetAlignment(TAlignment Value) override;
    void SetEchoMode(bool Value) override;
    void SetPasswordChar(WideChar Value) override;
    void SetSelLength(Integer Value) override;
    void SetSelStart(Integer Value) override;

private:
    friend class TqxCustomInnerTextEdit;
    // The selection while input-method characters are pending.
    Integer savedSelLength_ = 0;
    Integer savedSelStart_ = 0;
};

class TqxCustomInnerTextEdit : public TqxInnerControlForwarding<TCustomEdit> {
    QV_CLASS(TqxCustomInnerTextEdit, TqxInnerControlForwarding<TCustomEdit>)
public:
    explicit TqxCustomInnerTextEdit(TComponent* AOwner);
    ~TqxCustomInnerTextEdit() override;

    TqxCustomInnerTextEditHelper* Helper() const { return helper_.get(); }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool EchoMode() const { return echoMode_; }
    void SetEchoMode(bool Value);
    // The character shown in echo mode; 0 shows "*".
    WideChar EchoPasswordChar() const { return passwordChar_; }
    void SetEchoPasswordChar(WideChar Value);
    bool KeyConsumed() const { return keyConsumed_; }
    void SetKeyConsumed(bool Value) { keyConsumed_ = Value; }
    // Character messages still to come from the last input-method character.
    Integer PendingImeChars() const { return pendingImeChars_; }
    WideChar SecondByte() const { return secondByte_; }

    void* QueryInterface(const std::type_info& iid) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;

private:
    friend class TqxInnerEditHelper<TqxCustomInnerTextEdit>;
    friend class TqxCustomInnerTextEditHelper;
    void ApplyPasswordChar();
    void SetMargins();
    void WMKeyDownMessage(TMessage& Message);
    void WMCharMessage(TMessage& Message);
    void WMImeChar(TMessage& Message);
    void WMClipboardCommand(TMessage& Message);
    void WMGetDlgCode(TMessage& Message);
    void WMFocus(TMessage& Message);

    bool echoMode_ = false;
    std::unique_ptr<TqxCustomInnerTextEditHelper> helper_;
    bool keyConsumed_ = false;
    TAlignment alignment_ = taLeftJustify;
    Integer pendingImeChars_ = 0;
    WideChar secondByte_ = 0;
    WideChar passwordChar_ = 0;
};

// The state of an inner edit before a key or character message, compared afterwards.
struct TqxCustomInnerTextEditPrevState {
    bool IsTextSaved = false;
    String PrevText;
    Integer PrevSelLength = 0;
    Integer PrevSelStart = 0;
};

// Records the selection and, with ASaveText, the text of the edit.
void SaveInnerTextEditState(TqxCustomInnerTextEdit* AEdit, bool ASaveText, TqxCustomInnerTextEditPrevState& AState);
// True when the edit has no window, when the selection moved, or when the
// recorded text differs from the window's ignoring case.
bool InnerTextEditStateChanged(TqxCustomInnerTextEdit* AEdit, const TqxCustomInnerTextEditPrevState& AState);
