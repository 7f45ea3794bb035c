#include "tests/support/editcore/test_editor.h"

#include "framework/rtl/float_format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/clipboard.h"

namespace qvtest {

void TTestEditViewData::InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant&, const TqxEditSizeProperties&,
                                                   TSize& ASize) {
    TSize margins;
    GetContentMarginsSize(margins);
    ACanvas->SetFont(Style->GetPaintFont());
    // Asks for no width. The height is the margins plus one line: margins of 4 and a text height
    // of 13 give 17.
    ASize = TSize(0, margins.cy + ACanvas->TextHeight(L"Zg"));
}

void TTestInnerEdit::Dispatch(TMessage& Message) {
    // The edit goes first: the editor then hears of a focus change already handled, and the dialog
    // code bits below add to the edit's own answer.
    TEdit::Dispatch(Message);
    if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS)
        if (TqxCustomEdit* edit = Editor()) edit->FocusChanged();
    if (Message.Msg == WM_GETDLGCODE && handsKeysToEditor) Message.Result |= DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

void TTestInnerEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (handsKeysToEditor)
        if (TqxCustomEdit* edit = Editor()) edit->KeyDown(Key, Shift);
    // An editor that sets Key to 0 has used it up, so the edit does not act on it too.
    if (Key != 0) TEdit::KeyDown(Key, Shift);
}

void TTestInnerEdit::KeyPress(WideChar& Key) {
    if (handsKeysToEditor) {
        // Tab is dropped as a character before the editor is asked, so its KeyPress runs with 0.
        if (Key == 9) Key = 0;
        if (TqxCustomEdit* edit = Editor()) edit->KeyPress(Key);
        // Enter and Esc would beep in a single-line edit.
        if (Key == 13 || Key == 27) Key = 0;
    }
    if (Key != 0) TEdit::KeyPress(Key);
}

TTestTextEdit::TTestTextEdit(TComponent* AOwner, bool AIsInplace, TqxEditDataBindingClass ABindingClass)
    : TqxCustomEdit(AOwner, TqxCustomEditPropertiesClass::Of<TTestEditProperties>(),
                    TqxInnerEditClass::Of<TTestInnerEdit>(), ABindingClass, AIsInplace) {
    // The editor gives the inner edit its bounds and draws the border.
    Inner()->SetAutoSize(false);
    Inner()->SetBorderStyle(bsNone);
}

void TTestTextEdit::CopyToClipboard() {
    if (Inner()->SelLength() > 0) Clipboard()->SetAsText(Inner()->SelText());
}

void TTestTextEdit::CutToClipboard() {
    if (Inner()->SelLength() == 0) return;
    // Copying comes first, as the replacement removes the selection.
    CopyToClipboard();
    ReplaceSelection(String());
}

void TTestTextEdit::PasteFromClipboard() {
    if (Clipboard()->HasFormat(CF_UNICODETEXT)) ReplaceSelection(Clipboard()->AsText());
}

void TTestTextEdit::DoButtonDown(Integer AIndex) { buttonEvents.push_back(L"down " + IntToStr(AIndex)); }

void TTestTextEdit::DoButtonUp(Integer AIndex) { buttonEvents.push_back(L"up " + IntToStr(AIndex)); }

// Splices AText over the selection: in "abcd" with start 1 and length 2, "X" gives "aXd" and the
// caret lands at 2. An empty selection inserts.
void TTestTextEdit::ReplaceSelection(const String& AText) {
    const Integer start = Inner()->SelStart();
    String text = InnerText();
    text.replace(static_cast<size_t>(start), static_cast<size_t>(Inner()->SelLength()), AText);
    ChangeEditValue(text);  // asks DoEditing under a user action
    // If the change was refused, the inner text differs and the caret stays.
    if (InnerText() == text) Inner()->SetSelStart(start + static_cast<Integer>(AText.size()));
}

void TTestTextEdit::SetInnerText(const String& AText) {
    if (Inner()->Text() == AText) return;
    LockChangeEvents(true);
    settingText_ = true;
    // Setting the text can fire the inner edit's change handler at once, so flag and lock must
    // already be on; the guard undoes both on every way out.
    TScopeExit clear([this] {
        settingText_ = false;
        LockChangeEvents(false, false);
    });
    Inner()->SetText(AText);
}

void TTestInnerTextEditor::KeyPress(WideChar& Key) {
    if (Key == 0) return TqxCustomEdit::KeyPress(Key);
    IqxInnerTextEdit* inner = InnerTextEdit();
    // Recorded before the hook, the rejection and the base handling, so it shows the selection the
    // key found.
    pressed.push_back({Key, inner->GetSelStart(), inner->GetSelLength(), Inner()->PendingImeChars()});
    if (onPress) onPress();
    if (rejected.find(Key) != String::npos) Key = 0;
    TqxCustomEdit::KeyPress(Key);
}

void TTestInnerTextEditor::Command(const String& AName, UINT AMsg) {
    commands.push_back(AName + (UserAction() ? L" as user action" : L""));
    InnerTextEdit()->PassToDefaultWindowProc(AMsg, 0, 0);
}

void TTestWindowlessEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                  bool AEditFocused) {
    focusedFlags.push_back(AEditFocused);
    Extended number = 0;
    // Text that is no number leaves AEditValue as it came, though the focus flag is already
    // recorded.
    if (TryStrToFloat(VarToStr(ADisplayValue), number)) AEditValue = number;
}

QV_DEFINE_CLASS(TTestEditViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }
QV_DEFINE_CLASS(TTestEditProperties) {}
QV_DEFINE_CLASS(TTestEditRepositoryItem) {}
QV_DEFINE_CLASS(TTestInnerEdit) {}
QV_DEFINE_CLASS(TTestEditData) {}
QV_DEFINE_CLASS(TTestTextEdit) {}
QV_DEFINE_CLASS(TTestInnerTextProperties) {}
QV_DEFINE_CLASS(TTestInnerTextEditor) {}
QV_DEFINE_CLASS(TTestWindowlessEdit) {}

}  // namespace qvtest
