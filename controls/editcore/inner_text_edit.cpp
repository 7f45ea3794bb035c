// The inner text edit: window creation, key, message and mouse routing to the
// owning editor, and its companion that implements IqxInnerTextEdit.
#include "controls/editcore/inner_text_edit.h"

#include "controls/editcore/inner_control_access.h"
#include "controls/editcore/text_edit_properties.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TqxCustomInnerTextEditHelper) {}

QV_DEFINE_CLASS(TqxCustomInnerTextEdit) {}

namespace {

// Deriving from TqxCustomEdit gives access to its protected members. A member pointer named
// through EditAccess still has the type of the class that declares the member, so it applies to
// any TqxCustomEdit without a downcast.
struct EditAccess : TqxCustomEdit {
    static bool UserActionOf(TqxCustomEdit* E) { return (E->*&EditAccess::UserAction)(); }
    static void SetUserActionOf(TqxCustomEdit* E, bool Value) { (E->*&EditAccess::SetUserAction)(Value); }
};

// Runs AAction with the editor's user-action flag set, restoring it afterwards.
template <class F>
void AsUserAction(TqxCustomEdit* AEdit, F&& AAction) {
    // Without an editor there is no flag to set, but the action still has to run.
    if (!AEdit) {
        AAction();
        return;
    }
    // The earlier value is put back rather than false, so a nested call leaves the outer action's
    // flag set. The scope guard also restores it when the action throws.
    const bool prev = EditAccess::UserActionOf(AEdit);
    EditAccess::SetUserActionOf(AEdit, true);
    TScopeExit restore([&] { EditAccess::SetUserActionOf(AEdit, prev); });
    AAction();
}

// GetKeyState sets the high bit of its signed 16-bit result while the key is down, so a held key
// reads as negative.
bool ControlKeyDown() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

// --- TqxCustomInnerTextEditHelper ------------------------------------------

void TqxCustomInnerTextEditHelper::WriteValue(const Variant& Value) {
    const String text = VarToStr(Value);
    // The comparison has to come before SetText; afterwards both texts would be equal and the
    // design-time notification below would never fire.
    const bool changed = edit_->Text() != text;
    edit_->SetText(text);
    // At design time the window reports no change of its own.
    if (changed && edit_->ComponentState().Contains(csDesigning) && edit_->OnChange.Assigned()) edit_->OnChange(edit_);
}

bool TqxCustomInnerTextEditHelper::GetEchoMode() { return edit_->EchoMode(); }

WideChar TqxCustomInnerTextEditHelper::GetPendingSecondByte() {
    return edit_->pendingImeChars_ == 2 ? edit_->secondByte_ : WideChar(0);
}

WideChar TqxCustomInnerTextEditHelper::GetPasswordChar() { return edit_->EchoPasswordChar(); }

// While an input-method character is pending, callers see the selection recorded by WMImeChar
// instead of the window's current one. GetSelStart follows the same rule, so start and length
// belong together.
Integer TqxCustomInnerTextEditHelper::GetSelLength() {
    return edit_->pendingImeChars_ > 0 ? savedSelLength_ : edit_->SelLength();
}

Integer TqxCustomInnerTextEditHelper::GetSelStart() {
    return edit_->pendingImeChars_ > 0 ? savedSelStart_ : edit_->SelStart();
}

// The editor's properties can override the request: with UseLeftAlignmentOnEditing, asking for
// taCenter still gives the edit taLeftJustify.
void TqxCustomInnerTextEditHelper::SetAlignment(TAlignment Value) {
    auto* owner = dynamic_cast<TqxCustomEdit*>(edit_->Container());
    if (owner && owner->GetActiveProperties()->UseLeftAlignmentOnEditing()) Value = taLeftJustify;
    edit_->SetAlignment(Value);
}

void TqxCustomInnerTextEditHelper::SetEchoMode(bool Value) { edit_->SetEchoMode(Value); }

void TqxCustomInnerTextEditHelper::SetPasswordChar(WideChar Value) { edit_->SetEchoPasswordChar(Value); }

// Without a window the value is dropped, not kept for later. While an input-method character is
// pending it goes into the saved selection, which WMCharMessage puts into the window if a search
// is then in progress.
void TqxCustomInnerTextEditHelper::SetSelLength(Integer Value) {
    if (!edit_->HandleAllocated()) return;
    if (edit_->pendingImeChars_ > 0)
        savedSelLength_ = Value;
    else
        edit_->TCustomEdit::SetSelLength(Value);
}

void TqxCustomInnerTextEditHelper::SetSelStart(Integer Value) {
    if (!edit_->HandleAllocated()) return;
    if (edit_->pendingImeChars_ > 0)
        savedSelStart_ = Value;
    else
        edit_->TCustomEdit::SetSelStart(Value);
}

// --- TqxCustomInnerTextEdit ------------------------------------------------

TqxCustomInnerTextEdit::TqxCustomInnerTextEdit(TComponent* AOwner) : inherited(AOwner) {
    // The flag covers the whole constructor body, and the guard clears it even if a step below
    // throws.
    creating_ = true;
    TScopeExit created([&] { creating_ = false; });
    helper_ = std::make_unique<TqxCustomInnerTextEditHelper>(this);
    // Clicks and double clicks reach the editor (the framework's edit raises neither).
    SetControlStyle(ControlStyle() + csDoubleClicks + csClickEvents);
    SetParentColor(true);
    SetParentFont(false);
    ApplyPasswordChar();
}

// reset() empties the pointer before it deletes the companion, so a QueryInterface call arriving
// during that deletion falls through to the platform's edit.
TqxCustomInnerTextEdit::~TqxCustomInnerTextEdit() { helper_.reset(); }

void* TqxCustomInnerTextEdit::QueryInterface(const std::type_info& iid) {
    // The companion answers for the edit.
    if (helper_) {
        // The cast to the exact interface must come before the conversion to void*. The interface
        // is a second base of the companion and can lie at another address, so returning
        // helper_.get() directly could hand out a wrong pointer.
        if (iid == typeid(IqxInnerTextEdit)) return static_cast<IqxInnerTextEdit*>(helper_.get());
        if (iid == typeid(IqxCustomInnerEdit)) return static_cast<IqxCustomInnerEdit*>(helper_.get());
        if (iid == typeid(IqxContainerInnerControl)) return static_cast<IqxContainerInnerControl*>(helper_.get());
    }
    return TCustomEdit::QueryInterface(iid);
}

// Alignment is a window style that CreateParams sets, so a change needs a new window. The early
// return spares that cost when the value is the same.
void TqxCustomInnerTextEdit::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    RecreateWnd();
}

void TqxCustomInnerTextEdit::SetEchoMode(bool Value) {
    if (echoMode_ == Value) return;
    echoMode_ = Value;
    ApplyPasswordChar();
}

void TqxCustomInnerTextEdit::SetEchoPasswordChar(WideChar Value) {
    if (passwordChar_ == Value) return;
    passwordChar_ = Value;
    // With echo off the character is only stored; SetEchoMode applies it when echo is turned on.
    if (echoMode_) ApplyPasswordChar();
}

// Echo on with '#' stored shows '#', echo on with 0 stored shows '*', and echo off sets 0, which
// shows the text itself.
void TqxCustomInnerTextEdit::ApplyPasswordChar() {
    SetPasswordChar(echoMode_ ? (passwordChar_ ? passwordChar_ : L'*') : WideChar(0));
}

// The low word is the left margin and the high word the right, so this asks for 0 pixels on the
// left and 1 on the right.
void TqxCustomInnerTextEdit::SetMargins() {
    if (HandleAllocated())
        SendMessageW(WindowHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 1));
}

// --- Window creation --------------------------------------------------------

void TqxCustomInnerTextEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // The table is indexed by the alignment's ordinal, so its order must match TAlignment: left,
    // right, center. taCenter, with ordinal 2, picks ES_CENTER.
    static constexpr DWORD alignmentStyles[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    Params.Style |= alignmentStyles[alignment_] | ES_AUTOHSCROLL;
    // The border bits are cleared after the base class has filled in Params, otherwise it could
    // set them again.
    Params.Style &= ~static_cast<DWORD>(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
}

void TqxCustomInnerTextEdit::CreateWindowHandle(const TCreateParams& Params) {
    // The text goes in through the edit's own procedure, past the owner's text handling.
    TCreateParams params = Params;
    params.Caption = L"";
    TCustomEdit::CreateWindowHandle(params);
    // This must follow the base call, which creates the window. The text comes from text_, since
    // the caption in the local copy was emptied.
    CallWindowProcW(DefWndProc(), WindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
}

// Margins belong to the window, so every newly created one needs them again. SetMargins does
// nothing without a handle and therefore comes last.
void TqxCustomInnerTextEdit::CreateWnd() {
    if (TqxContainer* container = Container()) container->ResetInnerControlRegion();
    TCustomEdit::CreateWnd();
    SetMargins();
}

void TqxCustomInnerTextEdit::DestroyWnd() {
    // Character messages posted to the old window are lost with it; the
    // selection is the window's again.
    pendingImeChars_ = 0;
    TCustomEdit::DestroyWnd();
}

// --- Keys ------------------------------------------------------------------

void TqxCustomInnerTextEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The container receives the key by reference and swallows it by setting it to 0. The
    // platform's edit then never sees it, and keyConsumed_ carries that outcome back to
    // WMKeyDownMessage, which reads it after dispatching.
    keyConsumed_ = false;
    if (TqxContainer* container = Container()) TqxHostAccess::CallKeyDown(container, Key, Shift);
    if (Key == 0)
        keyConsumed_ = true;
    else
        TCustomEdit::KeyDown(Key, Shift);
}

void TqxCustomInnerTextEdit::KeyPress(WideChar& Key) {
    keyConsumed_ = false;
    // Tab is zeroed before the container is called, so the container gets a key press of 0 instead
    // of a tab character.
    if (Key == VK_TAB) Key = 0;
    TqxContainer* container = Container();
    if (container) {
        TqxHostAccess::CallKeyPress(container, Key);
        // This tests the key as the container left it, so an Enter it has already swallowed skips
        // the block.
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            auto* owner = dynamic_cast<IqxInnerTextEditOwner*>(container);
            const bool closedByKey = owner && owner->ClosedByKey();
            const bool beepOnEnter = !owner || owner->BeepOnEnter();
            // In-place editing or a popup just closed by a key swallows both Enter and Esc.
            // BeepOnEnter matters to Enter alone: when it is false, Enter stops here while Esc
            // still reaches the window.
            if (container->IsInplace() || closedByKey || (Key == VK_RETURN && !beepOnEnter)) {
                Key = 0;
                // The flag serves one key press. It needs no reset when the key passes, because it
                // was then already false.
                if (owner) owner->SetClosedByKey(false);
            }
        }
    }
    if (Key == 0)
        keyConsumed_ = true;
    else
        TCustomEdit::KeyPress(Key);
}

// Tab is zeroed first as in KeyPress; the rest follows KeyDown.
void TqxCustomInnerTextEdit::KeyUp(Word& Key, TShiftState Shift) {
    keyConsumed_ = false;
    if (Key == VK_TAB) Key = 0;
    if (TqxContainer* container = Container()) TqxHostAccess::CallKeyUp(container, Key, Shift);
    if (Key == 0)
        keyConsumed_ = true;
    else
        TCustomEdit::KeyUp(Key, Shift);
}

// --- Messages ----------------------------------------------------------------

void TqxCustomInnerTextEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN: WMKeyDownMessage(Message); return;
    case WM_CHAR: WMCharMessage(Message); return;
    case WM_IME_CHAR: WMImeChar(Message); return;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: WMClipboardCommand(Message); return;
    case WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case CM_WANTSPECIALKEY: {
        // Enter and Esc close an open popup rather than press the form's
        // default or cancel button.
        const auto key = static_cast<Word>(Message.WParam);
        TqxContainer* container = Container();
        Message.Result = (key == VK_RETURN || key == VK_ESCAPE) && container && container->HasPopupWindow() ? 1 : 0;
        return;
    }
    // A result of 1 tells the system that the background is already erased, so it does not fill
    // it.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_NCPAINT: Message.Result = 0; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: WMFocus(Message); return;
    case WM_SIZE:
    case WM_SETFONT:
        // A new font gives the window the font's margins again.
        TCustomEdit::Dispatch(Message);
        SetMargins();
        return;
    default: break;
    }
    TCustomEdit::Dispatch(Message);
}

void TqxCustomInnerTextEdit::WMKeyDownMessage(TMessage& Message) {
    TqxContainer* container = Container();
    const auto key = static_cast<Word>(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(static_cast<Integer>(Message.LParam));
    auto* owner = dynamic_cast<TqxCustomEdit*>(container);
    if (owner && owner->HasPopupWindow()) {
        auto* properties = dynamic_cast<TqxCustomTextEditProperties*>(owner->GetActiveProperties());
        // A popup key goes synchronously to the list's window and the edit's own key handling is
        // skipped entirely. The return also applies when there is no list window, in which case
        // the key is dropped.
        if (properties && properties->IsPopupKey(key, shift)) {
            auto* hooks = dynamic_cast<IqxInnerTextEditOwner*>(owner);
            if (TWinControl* list = hooks ? hooks->PopupKeysTarget() : nullptr; list && list->HandleAllocated())
                SendMessageW(list->WindowHandle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
    }
    TqxCustomInnerTextEditPrevState state;
    // The snapshot must be taken before dispatching, because the key may move the caret or change
    // the text.
    SaveInnerTextEditState(this, true, state);
    keyConsumed_ = false;
    TCustomEdit::Dispatch(Message);
    // DoAfterKeyDown gets only keys that had no effect here. Left with the caret at 3 moves it to
    // 2, so the call is skipped; Left at 0 with nothing selected changes nothing, so the editor
    // may act on it. A window destroyed by the key counts as changed.
    if (owner && !keyConsumed_ && !InnerTextEditStateChanged(this, state)) {
        Word afterKey = key;
        owner->DoAfterKeyDown(afterKey, shift);
    }
}

void TqxCustomInnerTextEdit::WMCharMessage(TMessage& Message) {
    TqxCustomInnerTextEditPrevState state;
    SaveInnerTextEditState(this, true, state);
    keyConsumed_ = false;
    TCustomEdit::Dispatch(Message);
    auto* owner = dynamic_cast<IqxInnerTextEditOwner*>(Container());
    // The test for > 0 keeps the counter from going negative on ordinary characters, and the
    // decrement happens whether or not there is an owner. When the last pending character arrives
    // during a search, the saved selection is put into the window: start 2 and length 3 become
    // EM_SETSEL 2, 5.
    if (pendingImeChars_ > 0 && --pendingImeChars_ == 0 && owner && owner->SearchInProgress() && HandleAllocated())
        SendMessageW(WindowHandle(), EM_SETSEL, helper_->savedSelStart_,
                     static_cast<LPARAM>(helper_->savedSelStart_) + helper_->savedSelLength_);
    if (owner) {
        owner->SetLookupTextFlag(false);
        // Only a character that the editor left to the window and that changed something ends the
        // search. The comparison runs after the selection was put back, so it sees the final
        // state.
        if (!keyConsumed_ && InnerTextEditStateChanged(this, state)) owner->SetSearchSelection(false);
    }
}

void TqxCustomInnerTextEdit::WMImeChar(TMessage& Message) {
    // The window is a UTF-16 one: a character from the input method is one
    // character message, whatever its width in a double-byte code page.
    pendingImeChars_ = 1;
    secondByte_ = 0;
    if (HandleAllocated()) {
        // These are the edit's own SelStart and SelLength, which still read the window although
        // the counter is already 1. From here until the character message, the companion answers
        // with the saved values.
        helper_->savedSelStart_ = SelStart();
        helper_->savedSelLength_ = SelLength();
    }
    // The default window procedure posts the character message, so the
    // character takes the way of a typed one through the owner's key press;
    // the edit's own procedure would insert it directly.
    Message.Result = DefWindowProcW(WindowHandle(), Message.Msg, Message.WParam, Message.LParam);
}

void TqxCustomInnerTextEdit::WMClipboardCommand(TMessage& Message) {
    TqxContainer* container = Container();
    auto* owner = dynamic_cast<IqxInnerTextEditOwner*>(container);
    if (!owner) {
        // For a plain host the window handles the command itself. Paste and clear are dropped when
        // the edit is read-only; cut is passed on either way.
        if (Message.Msg == WM_CUT || !ReadOnly()) TCustomEdit::Dispatch(Message);
        return;
    }
    // This may be null for an owner that is not a TqxCustomEdit; AsUserAction then runs the
    // command without the flag.
    auto* edit = dynamic_cast<TqxCustomEdit*>(container);
    switch (Message.Msg) {
    case WM_CUT:
        // The editor's command replaces the window's own handling, so the message is not
        // dispatched further. Cutting from a read-only edit becomes a copy.
        AsUserAction(edit, [&] {
            if (ReadOnly())
                owner->CopyToClipboard();
            else
                owner->CutToClipboard();
        });
        break;
    case WM_PASTE:
        if (!ReadOnly()) AsUserAction(edit, [&] { owner->PasteFromClipboard(); });
        break;
    default:
        if (!ReadOnly()) AsUserAction(edit, [&] { owner->ClearSelection(); });
        break;
    }
}

void TqxCustomInnerTextEdit::WMGetDlgCode(TMessage& Message) {
    // The base class answers first, so the bits below adjust its result instead of being
    // overwritten by it.
    TCustomEdit::Dispatch(Message);
    Message.Result |= DLGC_WANTCHARS;
    // With Ctrl held the arrows are left to the dialog, which moves the focus.
    if (ControlKeyDown())
        Message.Result &= ~static_cast<LRESULT>(DLGC_WANTARROWS);
    else
        Message.Result |= DLGC_WANTARROWS;
    TqxContainer* container = Container();
    // Asking for Tab makes it arrive as a key message, so the container's KeyDown can handle it
    // while editing in place or with a popup open. Otherwise this code does not request it.
    if (container && (container->IsInplace() || container->HasPopupWindow())) Message.Result |= DLGC_WANTTAB;
}

void TqxCustomInnerTextEdit::WMFocus(TMessage& Message) {
    // The edit processes the focus change before the container is told, so the container's
    // reaction finds the window already updated.
    TCustomEdit::Dispatch(Message);
    NotifyContainerOfFocus(Message);
}

// --- State comparison --------------------------------------------------------

void SaveInnerTextEditState(TqxCustomInnerTextEdit* AEdit, bool ASaveText, TqxCustomInnerTextEditPrevState& AState) {
    // Clearing the record first keeps values from an earlier use out of it. Without a window it
    // stays at zeros with IsTextSaved false.
    AState = TqxCustomInnerTextEditPrevState{};
    if (!AEdit->HandleAllocated()) return;
    AState.PrevSelStart = AEdit->SelStart();
    AState.PrevSelLength = AEdit->SelLength();
    AState.IsTextSaved = ASaveText;
    if (ASaveText) AState.PrevText = AEdit->Text();
}

bool InnerTextEditStateChanged(TqxCustomInnerTextEdit* AEdit, const TqxCustomInnerTextEditPrevState& AState) {
    if (!AEdit->HandleAllocated()) return true;
    if (AEdit->SelStart() != AState.PrevSelStart || AEdit->SelLength() != AState.PrevSelLength) return true;
    // A change of letter case alone does not count: "abc" turned into "ABC" with the caret in the
    // same place compares as unchanged. Text is compared only if it was recorded.
    return AState.IsTextSaved && AnsiUpperCase(AEdit->Text()) != AnsiUpperCase(AState.PrevText);
}
