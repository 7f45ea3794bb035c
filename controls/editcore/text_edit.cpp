// TqxCustomTextEdit: construction, value and text, selection, insertion,
// clipboard, text messages, inner-edit placement and the drawn text;
// TqxTextEdit and the registration of the "TextEdit" kind.
#include "controls/editcore/text_edit.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/clipboard.h"

// Implements a single-line text editor around a hosted inner edit, keeping three things in step:
// the edit value, the text in the inner edit, and the text the editor draws itself while the inner
// edit is hidden. SynchronizeEditValue derives the value from the text, SynchronizeDisplayValue
// goes the other way, and UpdateDrawnValue refreshes the drawing. The text editing mode decides
// what may be inserted, selected or shown. Window messages pass a filter that keeps input from
// editing the text of a fixed list. Unit start-up registers the properties class of the plain text
// editor.
QV_DEFINE_CLASS(TqxCustomTextEdit) {
    using E = TqxCustomTextEdit;
    c.Declare(L"BeepOnEnter", &E::BeepOnEnter, &E::SetBeepOnEnter).Default(true);
}

QV_DEFINE_CLASS(TqxTextEdit) {
    using E = TqxTextEdit;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    PublishEditorStyles(c);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}

namespace {

String ConvertCase(const String& AText, TEditCharCase ACase) {
    switch (ACase) {
    case ecUpperCase: return AnsiUpperCase(AText);
    case ecLowerCase: return AnsiLowerCase(AText);
    default: return AText;
    }
}

// The types must match too, so the number 1 and the text "1" count as different and a switch
// between them is reported as a change.
bool exactlyEqual(const Variant& A, const Variant& B) { return VarType(A) == VarType(B) && VariantsEqual(A, B); }

bool textEditRegistered = false;

void StartTextEdit() {
    // A repeated start does nothing, and the flag lets the stop unregister only what was
    // registered.
    if (textEditRegistered) return;
    textEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxTextEditProperties::StaticClass(),
                                         LoadResString(sqxSEditRepositoryTextItem));
}

void StopTextEdit() {
    if (!textEditRegistered) return;
    textEditRegistered = false;
    EditorPropertiesRegistry()->Unregister(TqxTextEditProperties::StaticClass());
}

}  // namespace

QV_UNIT(kUnitEditCore + 14, EditCoreTextEdit, StartTextEdit, StopTextEdit);

// ---------------------------------------------------------------------------
// Construction

TqxCustomTextEdit::TqxCustomTextEdit(TComponent* AOwner)
    : TqxCustomTextEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomTextEditProperties>()) {}

// A null inner edit class means the standard inner text edit; the data binding class is passed on
// as it is.
TqxCustomTextEdit::TqxCustomTextEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                                     TqxInnerEditClass AInnerEditClass, TqxEditDataBindingClass ADataBindingClass,
                                     bool AIsInplace)
    : TqxCustomEdit(AOwner, APropertiesClass,
                    AInnerEditClass ? AInnerEditClass : TqxInnerEditClass::Of<TqxCustomInnerTextEdit>(),
                    ADataBindingClass, AIsInplace) {
    InitializeTextEdit();
}

void TqxCustomTextEdit::InitializeTextEdit() {
    beepOnEnter_ = true;
    searching_ = false;
    if (TWinControl* inner = InnerControl()) inner->SetColor(clWindow);
    SetBounds(Left(), Top(), 121, 21);
    // Lookup data is optional: without a class from the properties no lookup object is created
    // here.
    if (const TClass lookupClass = ActiveProperties()->GetLookupDataClass()) {
        // Any persistent class implementing the lookup interface will do.
        lookupDataObject_.reset(TClassOf<TqxInterfacedPersistent, TPersistent*>(lookupClass).Create(this));
        // A plain pointer into the object that lookupDataObject_ owns, so the two must be set and
        // cleared together.
        lookupData_ = dynamic_cast<IqxTextEditLookupData*>(lookupDataObject_.get());
        if (!lookupData_) throw EInvalidCast(lookupClass->ClassName() + L" is not lookup data");
        lookupData_->SetOnSelectItem(TNotifyEvent(this, &TqxCustomTextEdit::LookupItemChanged));
    }
    // The format controller now holds a pointer to this editor, which the destructor has to take
    // back.
    FormatControllerInstance()->AddListener(this);
}

TqxCustomTextEdit::~TqxCustomTextEdit() {
    // The text messages answer from lastText_ when the properties are gone, so it is read while
    // the inner edit can still be asked.
    GetDisplayText(lastText_);
    FormatControllerInstance()->RemoveListener(this);
    // Cleared before its owner, so that it does not point at a destroyed object.
    lookupData_ = nullptr;
    lookupDataObject_.reset();
}

void TqxCustomTextEdit::Loaded() {
    TqxCustomEdit::Loaded();
    RefreshContainer(false);
}

void TqxCustomTextEdit::DoExit() {
    TqxCustomEdit::DoExit();
    // Leaving the editor ends a list search and its highlight.
    SetSearchSelection(false);
}

// Null when there is no inner edit or it is of another kind; callers have to test the result.
IqxInnerTextEdit* TqxCustomTextEdit::GetInnerTextEdit() const { return dynamic_cast<IqxInnerTextEdit*>(InnerEdit()); }

TqxCustomTextEditViewInfo* TqxCustomTextEdit::GetViewInfo() const {
    return dynamic_cast<TqxCustomTextEditViewInfo*>(ViewInfo());
}

// The properties react first, so that the value is then formatted again by the new settings.
void TqxCustomTextEdit::FormatChanged() {
    GetActiveProperties()->Changed();
    SynchronizeDisplayValue();
}

// ---------------------------------------------------------------------------
// Properties

void TqxCustomTextEdit::PropertiesChanged(TObject* Sender) {
    TqxCustomTextEditProperties* props = ActiveProperties();
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (inner) inner->SetAlignment(props->GetAlignment()->Horz());
    // The list is brought up to date before the text is checked against it further down.
    if (UsesLookupData()) {
        lookupData_->ListItemsChanged();
        if (!lookupText_) lookupData_->SyncSelection();
    }
    if (!IsInnerEditUnavailable() && !IsInnerEditShown()) UpdateDrawnValue();
    // Without an inner text edit the rest is skipped, the inherited handling included.
    if (!inner) return;
    SetImeMode(props->ImeMode());
    SetImeName(props->ImeName());
    inner->SetAlignment(props->GetAlignment()->Horz());
    // An in-place editor does not let the inner edit select on focus; Activate makes the selection
    // itself.
    inner->SetAutoSelect(props->AutoSelect() && !IsInplace());
    inner->SetCharCase(props->CharCase());
    inner->SetEchoMode(props->EchoMode() == eemPassword);
    inner->SetHideSelection(props->HideSelection());
    inner->SetImeMode(props->ImeMode());
    inner->SetImeName(props->ImeName());
    inner->SetMaxLength(props->MaxLength());
    inner->SetOEMConvert(props->OEMConvert());
    inner->SetPasswordChar(props->PasswordChar());
    EnforceValueBounds();
    // Left out during a commit, because the check can replace the text by a fallback or reload it.
    if (!Committing()) ValidateListText();
    UpdateDrawnValue();
    TqxCustomEdit::PropertiesChanged(Sender);
    inner->GetHostedControl()->Invalidate();
}

// Clamps only when the binding allows corrections, the value is formatted, the inner edit is
// available and bounds are defined.
void TqxCustomTextEdit::EnforceValueBounds() {
    if (!DataBinding()->AllowsValueCorrection()) return;
    TqxCustomTextEditProperties* props = ActiveProperties();
    if (props->IsValueFormatted() && !IsInnerEditUnavailable() && props->IsValueBoundsDefined()) ClampValueToBounds();
}

// A character passes if the inherited rule or the additional set allows it. Otherwise an editing
// format or the use of data text lets it through, leaving the judgement to later validation of the
// whole text.
bool TqxCustomTextEdit::IsValidChar(WideChar AChar) {
    if (TqxCustomEdit::IsValidChar(AChar)) return true;
    TqxCustomTextEditProperties* props = ActiveProperties();
    // The set is indexed by character code, so codes from 256 up are kept from the test.
    if (AChar < 256 && props->AdditionalValidChars().test(AChar)) return true;
    bool isCurrency = false;
    bool useDataText = false;
    String format;
    props->GetEditingFormat(isCurrency, useDataText, format, this);
    return !format.empty() || useDataText;
}

bool TqxCustomTextEdit::CanModify() { return ActiveProperties()->GetTextEditingMode() != qxtemNoEditing; }

bool TqxCustomTextEdit::IsStandaloneValue() {
    return !IsInplace() && !GetActiveProperties()->DefaultValuesProvider()->IsDataBound();
}

void TqxCustomTextEdit::DoNewLookupDisplayText(const String& AText) {
    auto* own = static_cast<TqxCustomTextEditProperties*>(Properties());
    own->OnNewLookupDisplayText(this, AText);
    // With a repository item the active properties are told as well as the editor's own.
    if (RepositoryItem()) ActiveProperties()->OnNewLookupDisplayText(this, AText);
}

// ---------------------------------------------------------------------------
// Value and text

void TqxCustomTextEdit::GetDisplayText(String& AText) {
    // Stays empty without an inner text edit. Otherwise it is what the inner edit holds now, which
    // may be ahead of the edit value.
    AText.clear();
    if (IqxInnerTextEdit* inner = GetInnerTextEdit()) {
        Variant value;
        inner->ReadValue(value);
        AText = VarToStr(value);
    }
}

void TqxCustomTextEdit::SetDisplayValue(const Variant& Value) {
    if (IqxInnerTextEdit* inner = GetInnerTextEdit()) inner->WriteValue(Value);
}

void TqxCustomTextEdit::InternalSetDisplayValue(const Variant& Value) {
    DataBinding()->WriteDisplayValue(Value);
    // During a user action only the display changes here. Outside one, the edit value follows at
    // once and the editor counts as unmodified.
    if (UserAction()) return;
    HideListSelection();
    SynchronizeEditValue();
    SetModifiedFlag(false);
}

void TqxCustomTextEdit::StoreValidatedDisplayValue(const Variant& ADisplayValue) {
    if (ActiveProperties()->GetTextEditingMode() == qxtemFreeText && UsesLookupData()) {
        const String text = VarToStr(ADisplayValue);
        // A free text that matches no list item is announced before it is stored, so a handler can
        // react to the new text first.
        if (!lookupData_->IsItemText(text)) DoNewLookupDisplayText(text);
    }
    TqxCustomEdit::StoreValidatedDisplayValue(ADisplayValue);
}

void TqxCustomTextEdit::SynchronizeDisplayValue() {
    TqxCustomTextEditProperties* props = ActiveProperties();
    const bool focused = InternalFocused();
    Variant display;
    // With validation, a valid value is formatted. An invalid one shows the default text while
    // focused and its raw text otherwise.
    if (props->CanValidate()) {
        Variant value = EditValue();
        if (props->IsEditValueValid(value)) {
            EditValueToDisplayValue(value, display, focused);
        } else if (focused) {
            props->GetDefaultDisplayValue(display);
        } else {
            try {
                display = VarToStr(value);
            } catch (const EVariantError&) {
                // A value with no text form shows as empty instead of raising an error.
                display = String();
            }
        }
    } else {
        EditValueToDisplayValue(EditValue(), display, focused);
    }
    {
        // Writing the display is not an edit by the user, so the modified flags are put back
        // afterwards, even if the write throws.
        PushModifiedFlags();
        TScopeExit pop([this] { PopModifiedFlags(); });
        // Passed on by InnerEditChanged, so the properties can tell this write from typing when
        // thousand separators are decided.
        synchronizing_ = true;
        TScopeExit clear([this] { synchronizing_ = false; });
        DataBinding()->WriteDisplayValue(display);
    }
    HideListSelection();
    UpdateDrawnValue();
}

void TqxCustomTextEdit::SynchronizeEditValue() {
    const bool compare = GetActiveProperties()->CanCompareEditValue();
    // Taken before the field is overwritten; the comparison below needs the earlier value.
    const Variant old = EditValue();
    String text;
    GetDisplayText(text);
    Variant value;
    DisplayValueToEditValue(text, value, InternalFocused());
    SetEditValueField(value);
    if (UserAction())
        SetUserModifiedFlag(true);
    else
        SetModifiedFlag(false);
    // Change handlers run only for a real difference in type or content, and only if the
    // properties can compare values. HandleChange is left out when the change events are kept
    // separate.
    if (compare && !exactlyEqual(old, value)) {
        HandleEditValueChanged();
        if (!GetActiveProperties()->AreChangeEventsSeparate()) HandleChange();
    }
}

bool TqxCustomTextEdit::TrySetDisplayText(const String& AText) {
    Variant value = AText;
    if (!ActiveProperties()->IsDisplayValueValid(value, InternalFocused())) return false;
    // Editing is requested after validation, so a refused text does not put the editor into the
    // editing state.
    if (UserAction() && !DoEditing()) return false;
    InternalSetDisplayValue(ConvertCase(AText, ActiveProperties()->CharCase()));
    return true;
}

// Nothing is written if editing is refused. The flag comes after the write so that the finished
// text counts as the user's.
void TqxCustomTextEdit::SetTextByUser(const String& Value) {
    if (!DoEditing()) return;
    SetText(Value);
    SetUserModifiedFlag(true);
}

void TqxCustomTextEdit::InnerEditChanged(TObject* Sender) {
    // Holds change events back until the inherited handling and the regrouping are both done, so
    // that they are not raised on a half-updated text.
    LockChangeEvents(true);
    TScopeExit unlock([this] { LockChangeEvents(false); });
    TqxCustomEdit::InnerEditChanged(Sender);
    if (TqxCustomTextEditViewInfo* vi = GetViewInfo(); vi && !vi->InnerEditShowsText) UpdateDrawnValue();
    TqxCustomTextEditProperties* props = ActiveProperties();
    // Regrouping writes the display and may lead back here; the nested run finds the text already
    // grouped and stops.
    if (Focused() && props->IsValueFormatted() && props->IsThousandSeparatorUsed(synchronizing_)) RegroupDigits();
}

// Puts the separators back after typing and keeps the caret behind the same character. If "1,2345"
// becomes "12,345", a caret behind the 2 has two characters before it, separators aside, and lands
// at position 2.
void TqxCustomTextEdit::RegroupDigits() {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner) return;
    const String current = Text();
    String grouped = current;
    InsertThousandSeparators(grouped);
    String plain = grouped;
    RemoveThousandSeparators(plain);
    Extended number = 0;
    // A text that is not a number yet, such as a lone minus sign, is left as typed.
    if (!TryStrToFloat(plain, number)) return;
    if (grouped == current) return;  // already grouped: writing it again would only notify again
    const auto isSeparator = [](WideChar C) { return ThousandSeparator != 0 && C == ThousandSeparator; };
    const Integer caret = std::min<Integer>(inner->GetSelStart(), static_cast<Integer>(current.size()));
    Integer digits = 0;
    // Counts whatever is not a separator, so signs and the decimal point are included.
    for (Integer i = 0; i < caret; ++i)
        if (!isSeparator(current[i])) ++digits;
    SetDisplayValue(grouped);
    // With nothing but separators before the caret, it stays where the write left it.
    if (digits == 0) return;
    Integer position = 0;
    for (Integer seen = 0; position < static_cast<Integer>(grouped.size()) && seen < digits; ++position)
        if (!isSeparator(grouped[position])) ++seen;
    inner->SetSelStart(position);
    inner->SetSelLength(0);
}

// ---------------------------------------------------------------------------
// Selection and insertion

Integer TqxCustomTextEdit::GetSelStart() {
    const Byte mode = ActiveProperties()->GetTextEditingMode();
    // A fixed list reports no selection except during a search, when the inner edit's selection
    // marks the part of the item beyond the typed prefix.
    if (mode == qxtemNoEditing || (mode == qxtemItemsOnly && !searching_)) return 0;
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    return inner ? inner->GetSelStart() : 0;
}

Integer TqxCustomTextEdit::GetSelLength() {
    const Byte mode = ActiveProperties()->GetTextEditingMode();
    if (mode == qxtemNoEditing || (mode == qxtemItemsOnly && !searching_)) return 0;
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    return inner ? inner->GetSelLength() : 0;
}

String TqxCustomTextEdit::SelText() {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    return inner ? inner->GetSelText() : String();
}

void TqxCustomTextEdit::SetSelStart(Integer Value) {
    if (ActiveProperties()->GetTextEditingMode() == qxtemNoEditing) return;
    if (IqxInnerTextEdit* inner = GetInnerTextEdit()) inner->SetSelStart(Value);
}

void TqxCustomTextEdit::SetSelLength(Integer Value) {
    if (ActiveProperties()->GetTextEditingMode() == qxtemNoEditing) return;
    if (IqxInnerTextEdit* inner = GetInnerTextEdit()) inner->SetSelLength(Value);
}

void TqxCustomTextEdit::SetSelection(Integer AStart, Integer ALength) {
    SetSelStart(AStart);
    SetSelLength(ALength);
}

void TqxCustomTextEdit::SelectAll() {
    if (IqxInnerTextEdit* inner = GetInnerTextEdit()) inner->SelectAll();
}

// Works out the text and caret an insertion would give and whether it is allowed, but writes
// nothing to the display; the caller does that. In a user action it may start editing. The output
// arguments can be filled even when the answer is false.
bool TqxCustomTextEdit::CanInsertText(const String& AText, String& ANewText, Integer& ANewSelStart) {
    TqxCustomTextEditProperties* props = ActiveProperties();
    const Byte mode = props->GetTextEditingMode();
    const bool user = UserAction();
    if (user && mode == qxtemNoEditing) return false;
    // In these modes the text is replaced as a whole.
    if (mode == qxtemItemsOnly || mode == qxtemNoEditing) SelectAll();
    String text;
    GetDisplayText(text);
    const Integer length = static_cast<Integer>(text.size());
    // Selection and text are read separately, so both ends are held inside the text before substr
    // uses them.
    const Integer selStart = std::min(GetSelStart(), length);
    const Integer selEnd = std::min(selStart + GetSelLength(), length);
    const Integer maxLength = props->MaxLength();
    if (user && (mode == qxtemFreeText || mode == qxtemNoEditing) && maxLength > 0) {
        // Counted in characters; a cut never splits a surrogate pair.
        const auto keptOf = [maxLength](const String& S) {
            Integer kept = std::min(static_cast<Integer>(S.size()), maxLength);
            if (kept > 0 && kept < static_cast<Integer>(S.size()) && IS_HIGH_SURROGATE(S[kept - 1])) --kept;
            return kept;
        };
        // With a limit of 5, "abcd", the caret at 2 and "XYZW" inserted, the head "abXYZW" is cut
        // to 5, which is the new caret. The tail is added and the whole cut again, giving "abXYZ".
        ANewText = text.substr(0, selStart) + AText;
        ANewSelStart = keptOf(ANewText);
        // The caret already lies beyond the limit, so there is no room to insert.
        if (ANewSelStart < selStart) return false;
        ANewText += text.substr(selEnd);
        ANewText.resize(keptOf(ANewText));
    } else {
        if (mode == qxtemItemsOnly)
            ANewText = AText;
        else
            ANewText = text.substr(0, selStart) + AText + text.substr(selEnd);
        ANewSelStart = selStart + static_cast<Integer>(AText.size());
    }
    // Validation works on a copy, so what it does to the value does not reach ANewText.
    Variant value = ANewText;
    if (!props->IsDisplayValueValid(value, InternalFocused())) return false;
    if (user && !DoEditing()) return false;
    ANewText = ConvertCase(ANewText, props->CharCase());
    return true;
}

void TqxCustomTextEdit::SetSelText(const String& AText) {
    String text;
    Integer selStart = 0;
    // A refused insertion leaves text and caret untouched.
    if (!CanInsertText(AText, text, selStart)) return;
    InternalSetDisplayValue(text);
    // The caret follows the write, since its new position may not exist in the old text.
    SetSelStart(selStart);
}

void TqxCustomTextEdit::ClearSelection() {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner || inner->GetSelLength() == 0) return;
    String text;
    GetDisplayText(text);
    // Asks the inner edit directly, because GetSelStart answers 0 for a list outside a search.
    const Integer start = std::min<Integer>(inner->GetSelStart(), static_cast<Integer>(text.size()));
    text.erase(start, inner->GetSelLength());
    // The caret moves only if the shortened text was accepted.
    if (TrySetDisplayText(text)) SetSelStart(start);
}

// ---------------------------------------------------------------------------
// Clipboard

void TqxCustomTextEdit::CopyToClipboard() {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner) return;
    const Byte mode = ActiveProperties()->GetTextEditingMode();
    // Where the text cannot be edited in parts, it is copied whole.
    if (mode == qxtemItemsOnly || mode == qxtemNoEditing) SelectAll();
    if (inner->GetSelLength() > 0) inner->CopySelectedText();
}

void TqxCustomTextEdit::CutToClipboard() {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner || inner->GetSelLength() == 0) return;
    if (UserAction()) {
        String text;
        Integer selStart = 0;
        // Inserting an empty text asks whether the selection may go. The edit window then does the
        // cut itself, so the computed text is not written here.
        if (CanInsertText(String(), text, selStart)) inner->PassToDefaultWindowProc(WM_CUT, 0, 0);
    } else {
        // From code the selection is copied first, and stays on the clipboard even if its removal
        // is refused.
        inner->CopySelectedText();
        SetSelText(String());
    }
}

void TqxCustomTextEdit::PasteFromClipboard() {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    // Without Unicode text on the clipboard the editor keeps its text and selection.
    if (!inner || !Clipboard()->HasFormat(CF_UNICODETEXT)) return;
    const String pasted = Clipboard()->AsText();
    if (UserAction()) {
        String text;
        Integer selStart = 0;
        // The check covers mode, validity and permission to edit; the insertion is left to the
        // edit window.
        if (CanInsertText(pasted, text, selStart)) inner->PassToDefaultWindowProc(WM_PASTE, 0, 0);
    } else {
        SetSelText(pasted);
    }
}

// ---------------------------------------------------------------------------
// Window messages

namespace {

// The code that the Ctrl+C key press delivers in WM_CHAR.
constexpr WPARAM kCtrlC = 3;

// The clipboard and undo commands and the edit window's own messages.
bool IsEditCommand(UINT Msg) { return (Msg >= WM_CUT && Msg <= WM_UNDO) || (Msg >= EM_GETSEL && Msg <= 0xFF); }

// The messages by which a user edits a text: keys and characters, the input
// method's, and the edit commands.
bool IsTextInput(UINT Msg) {
    // The tests rely on the platform numbering these message groups without gaps that matter;
    // WM_UNICHAR closes the keyboard range used here.
    return (Msg >= WM_KEYFIRST && Msg <= WM_UNICHAR) || (Msg >= WM_IME_STARTCOMPOSITION && Msg <= WM_IME_KEYLAST) ||
           (Msg >= WM_IME_SETCONTEXT && Msg <= WM_IME_KEYUP) || IsEditCommand(Msg);
}

// The keys by which an edit window only moves its caret or copies.
bool MovesOrCopies(WPARAM Key) {
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: return true;
    case VK_INSERT: return GetKeyState(VK_SHIFT) >= 0;  // Ctrl+Insert copies, Shift+Insert pastes
    default: return false;
    }
}

// The edit window's messages that leave its text as it is: they read it or set
// the selection, the view or the way it is shown.
bool LeavesTextAlone(UINT Msg) {
    // A message not named here, such as EM_REPLACESEL, EM_UNDO or WM_PASTE, counts as changing the
    // text. A new message is therefore refused until it is added.
    switch (Msg) {
    case WM_COPY:
    case EM_GETSEL:
    case EM_SETSEL:
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
    case EM_SCROLL:
    case EM_LINESCROLL:
    case EM_SCROLLCARET:
    case EM_GETMODIFY:
    case EM_SETMODIFY:
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_GETHANDLE:
    case EM_GETTHUMB:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_LIMITTEXT:
    case EM_CANUNDO:
    case EM_FMTLINES:
    case EM_LINEFROMCHAR:
    case EM_SETTABSTOPS:
    case EM_SETPASSWORDCHAR:
    case EM_EMPTYUNDOBUFFER:
    case EM_GETFIRSTVISIBLELINE:
    case EM_SETREADONLY:
    case EM_SETWORDBREAKPROC:
    case EM_GETWORDBREAKPROC:
    case EM_GETPASSWORDCHAR:
    case EM_SETMARGINS:
    case EM_GETMARGINS:
    case EM_GETLIMITTEXT:
    case EM_POSFROMCHAR:
    case EM_CHARFROMPOS:
    case EM_SETIMESTATUS:
    case EM_GETIMESTATUS: return true;
    default: return false;
    }
}

}  // namespace

// The one rule of a list of items only: its text and item change only by
// choosing an item (the drop-down, arrows, page keys, Home/End, a typed
// letter's search, the wheel), which the editor's own handling does before the
// edit window has its turn, writing the item whole. Of the text input the edit
// window then gets, it takes only the keys that move the caret or copy, keys
// let go, the Ctrl+C character, copying and the edit messages that leave the
// text alone. Everything else that would edit a text (characters typed or from
// the input method, Backspace, Delete, cut, paste, clear, replace, undo by
// Ctrl+Z, Alt+Backspace or message) gets the plain window's default handling:
// it edits nothing, and Alt+F4 and the menu keys still work.
bool TqxCustomTextEdit::FixedListTakes(const TMessage& Message) {
    // Messages that are no text input, and editors that do take text, are not restricted.
    if (!IsTextInput(Message.Msg) || !TakesNoText()) return true;
    switch (Message.Msg) {
    case WM_KEYDOWN: return MovesOrCopies(Message.WParam);
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    case WM_CHAR: return Message.WParam == kCtrlC;
    default: return LeavesTextAlone(Message.Msg);
    }
}

// True means the message is finished and its result set, so the caller must not pass it on.
// Without a window handle there is no default handling to call, and the result is 0.
bool TqxCustomTextEdit::RefuseFixedListInput(TMessage& Message, TWinControl* Window) {
    if (FixedListTakes(Message)) return false;
    Message.Result = Window && Window->HandleAllocated()
                         ? DefWindowProcW(Window->WindowHandle(), Message.Msg, Message.WParam, Message.LParam)
                         : 0;
    return true;
}

// The edit commands do not reach the window's own handling of them, which would
// edit past the rule; keys go on to the editor's handling that chooses items.
bool TqxCustomTextEdit::InnerControlMessage(TMessage& Message) {
    if (IsEditCommand(Message.Msg) && RefuseFixedListInput(Message, InnerControl())) return true;
    return TqxCustomEdit::InnerControlMessage(Message);
}

// What is left of the input after the editor's handling, at the door of the
// edit window's own procedure.
bool TqxCustomTextEdit::InnerControlDefaultHandler(TMessage& Message) {
    if (RefuseFixedListInput(Message, InnerControl())) return true;
    return TqxCustomEdit::InnerControlDefaultHandler(Message);
}

// The text messages answer the editor's text whether or not its window exists.
void TqxCustomTextEdit::WndProc(TMessage& Message) {
    // Runs before the switch, so a fixed list refuses WM_CLEAR before the clearing below can
    // start.
    if (IsEditCommand(Message.Msg) && RefuseFixedListInput(Message, this)) return;
    switch (Message.Msg) {
    case WM_GETTEXT: WMGetText(Message); return;
    case WM_GETTEXTLENGTH: WMGetTextLength(Message); return;
    case WM_SETTEXT:
        // Setting the text can send WM_SETTEXT again; the nested message goes to the inherited
        // handling instead of starting over.
        if (handlingSetText_) break;
        WMSetText(Message);
        return;
    case WM_CLEAR:
        Message.Result = 0;
        // When read-only or without data the message is still consumed, with no effect.
        if (!ActiveProperties()->GetReadOnly() && DataBinding()->IsDataAvailable()) {
            const bool saved = UserAction();
            // Clearing by message counts as the user's act, so it has to pass DoEditing. The
            // earlier state returns even after an exception.
            SetUserAction(true);
            TScopeExit restore([this, saved] { SetUserAction(saved); });
            ClearSelection();
        }
        return;
    default: break;
    }
    TqxCustomEdit::WndProc(Message);
}

void TqxCustomTextEdit::WMGetText(TMessage& Message) {
    const auto capacity = static_cast<Integer>(Message.WParam);
    auto* buffer = reinterpret_cast<wchar_t*>(Message.LParam);
    if (capacity < 1 || !buffer) {
        Message.Result = 0;
        return;
    }
    String text;
    // Without properties the text cannot be worked out any more, so the copy taken by the
    // destructor answers.
    if (Properties())
        GetMessageText(text);
    else
        text = lastText_;
    // The capacity includes the closing zero: with room for 4, "Hello" is copied as "Hel" and the
    // result is 3.
    const Integer n = std::min<Integer>(capacity - 1, static_cast<Integer>(text.size()));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    Message.Result = n;
}

void TqxCustomTextEdit::WMGetTextLength(TMessage& Message) {
    String text;
    if (Properties())
        GetMessageText(text);
    else
        text = lastText_;
    // The length leaves out the closing zero, so a caller needs a buffer one character larger.
    Message.Result = static_cast<LRESULT>(text.size());
}

void TqxCustomTextEdit::WMSetText(TMessage& Message) {
    if (handlingSetText_) {  // a nested one goes to the default handling
        TqxCustomEdit::WndProc(Message);
        return;
    }
    handlingSetText_ = true;
    TScopeExit clear([this] { handlingSetText_ = false; });
    const auto* text = reinterpret_cast<const wchar_t*>(Message.LParam);
    // A null pointer sets an empty text, and the result tells the sender whether the text was
    // accepted.
    Message.Result = SetMessageText(text ? String(text) : String()) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Layout and drawing

Integer TqxCustomTextEdit::GetTextHeight() {
    TqxScreenCanvas* canvas = ContainerScreenCanvas();
    // Measured in the inner edit's font, because the result becomes that control's height.
    if (TWinControl* inner = InnerControl()) canvas->SetFont(inner->Font());
    return canvas->TextHeight(L"Wg");
}

void TqxCustomTextEdit::AdjustInnerEditPosition() {
    TWinControl* inner = InnerControl();
    // Moving and aligning the inner edit can lead back here; the flag ends the recursion.
    if (!inner || adjustingInnerEdit_) return;
    adjustingInnerEdit_ = true;
    TScopeExit clear([this] { adjustingInnerEdit_ = false; });
    const Integer h = GetTextHeight();
    TRect R = ViewInfo()->ClientRect;
    const TRect offsets = RememberedContentParams().Offsets;
    Integer top;
    switch (ActiveProperties()->GetAlignment()->Vert()) {
    case taBottomJustify: top = R.Bottom - h - offsets.Bottom; break;
    // In a height of 21 with a text height of 13 and offsets of 2, the top is 2 + (21 - 13 - 4) /
    // 2 = 4 below the edge.
    case taVCenter: top = R.Top + offsets.Top + (R.Bottom - R.Top - h - offsets.Top - offsets.Bottom) / 2; break;
    default: top = R.Top + offsets.Top; break;
    }
    // A text taller than the room would start above the offset; it is held there and loses its
    // lower part instead.
    top = std::max(top, R.Top + offsets.Top);
    const TRect bounds(R.Left + offsets.Left, top, R.Right + 1 - offsets.Right, top + h);
    if (inner->BoundsRect() != bounds) inner->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    // The child alignment then clips the inner edit to what it may show.
    if (IsInplace()) {
        R.Top += 1;
        R.Bottom -= 1;
    }
    AlignControls(inner, R);
}

void TqxCustomTextEdit::ApplyStyleToInnerEdit() {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner) return;
    // A new font can make the control resize itself, which would undo the placement by
    // AdjustInnerEditPosition.
    inner->LockBoundsChanges(true);
    TScopeExit unlock([inner] { inner->LockBoundsChanges(false); });
    TWinControl* control = inner->GetHostedControl();
    control->SetColor(ViewInfo()->BackgroundColor);
    control->Font()->Assign(ActiveStyle()->GetPaintFont());
    // Set after Assign, which would otherwise overwrite the colour.
    if (auto* vi = dynamic_cast<TqxCustomEditViewInfo*>(ViewInfo())) control->Font()->SetColor(vi->TextColor);
}

bool TqxCustomTextEdit::RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) {
    if (!HandleAllocated() || IsDestroying()) return false;
    const bool changed = TqxCustomEdit::RefreshViewState(P, AButton, AShift, AIsMouseEvent);
    if (changed) ApplyStyleToInnerEdit();
    // Buffered while the editor draws the text itself, and not while the inner edit shows.
    SetDoubleBuffered(!IsInnerEditShown());
    return changed;
}

// The inner edit shows in the two modes that take typed text, when the editor is focused or
// active. Left-aligned text keeps it visible without focus too; otherwise the drawn text stands
// in.
bool TqxCustomTextEdit::IsInnerEditShown() {
    if (hideInnerEdit_) return false;
    const Byte mode = ActiveProperties()->GetTextEditingMode();
    if (mode != qxtemFreeText && mode != qxtemItemOrEmpty) return false;
    if (IsInnerEditUnavailable() || !InnerEdit() || IsDesigning()) return false;
    return IsFocusedOrActive() || ActiveProperties()->GetAlignment()->Horz() == taLeftJustify;
}

void TqxCustomTextEdit::CalculateInnerControlRegion(const TRect& ABounds, TWinControl* AControl,
                                                    TqxContainerInnerControlRegion& ARegion) {
    if (!IsInnerEditShown()) {
        // An empty region hides the inner edit, so the drawn text is seen.
        ARegion.Rect = TRect();
        ARegion.WholeVisible = false;
        return;
    }
    TqxCustomEdit::CalculateInnerControlRegion(ABounds, AControl, ARegion);
    auto* vi = GetViewInfo();
    const Byte mode = ActiveProperties()->GetTextEditingMode();
    if (!IsInplace() && vi && vi->NativeStyle && vi->ComboBoxLook &&
        (mode == qxtemFreeText || mode == qxtemItemOrEmpty)) {
        // Leaves one pixel free at the right and bottom of the native combo box look.
        ARegion.Rect.Right -= 1;
        ARegion.Rect.Bottom -= 1;
        ARegion.WholeVisible = false;
    }
}

void TqxCustomTextEdit::UpdateDrawnValue() {
    TqxCustomTextEditViewInfo* vi = GetViewInfo();
    if (!vi || IsDestroying()) return;
    {
        // The view data is a temporary helper; what it works out stays in the view info.
        std::unique_ptr<TqxCustomEditViewData> data(CreateViewData());
        String text;
        GetDisplayText(text);
        if (auto* textData = dynamic_cast<TqxCustomTextEditViewData*>(data.get()))
            textData->DisplayValueToDrawText(text, vi);
    }
    // While the inner edit shows the text, the drawn text lies hidden under it.
    if (!HandleAllocated() || (vi->InnerEditShowsText && IsInnerEditShown())) return;
    CalculateViewInfoAtCursor();
    // Comes after the recalculation because it reads the text and selected state from the view
    // info.
    CalculateSearchHighlight(vi);
    TqxControl::InvalidateRect(TRect(0, 0, Width(), Height()), false);
}

void TqxCustomTextEdit::CalculateSearchHighlight(TqxCustomTextEditViewInfo* AViewInfo) {
    TqxCustomTextEditProperties* props = ActiveProperties();
    const Byte mode = props->GetTextEditingMode();
    if (mode != qxtemItemsOnly && mode != qxtemNoEditing) return;
    // Without a running search that keeps its prefix, no part of the text is highlighted.
    if (mode == qxtemNoEditing || !searching_ || !props->KeepSearchPrefix()) {
        AViewInfo->SelStart = 0;
        AViewInfo->SelLength = 0;
        return;
    }
    if (AViewInfo->Selected) {
        AViewInfo->SelStart = 0;
        // A selected editor already has the highlight colours, so the typed prefix is drawn in
        // swapped ones. For "Monday" with 4 characters selected, the first 6 - 4 = 2 are marked.
        AViewInfo->SelLength = static_cast<Integer>(AViewInfo->Text.size()) - GetSelLength();
        AViewInfo->SelTextColor = clHighlight;
        AViewInfo->SelBackgroundColor = clHighlightText;
    } else {
        AViewInfo->SelStart = GetSelStart();
        AViewInfo->SelLength = GetSelLength();
        AViewInfo->SelTextColor = clHighlightText;
        AViewInfo->SelBackgroundColor = clHighlight;
    }
}

void TqxCustomTextEdit::SetSearchSelection(bool Value) {
    // Without a window the state does not change, and an unchanged state causes no repaint.
    if (!HandleAllocated() || searching_ == Value) return;
    searching_ = Value;
    UpdateDrawnValue();
}

void TqxCustomTextEdit::HideListSelection() {
    if (UsesLookupData()) SetSearchSelection(false);
}

// Finds the character at the caret by a binary search over horizontal positions. The caret
// position comes from the window that has the caret, so the answer means something only while the
// inner edit is that window.
Integer TqxCustomTextEdit::GetCaretIndex() {
    auto* inner = dynamic_cast<TqxCustomInnerTextEdit*>(InnerControl());
    if (!inner || !inner->HandleAllocated()) return 0;
    const Integer length = GetWindowTextLengthW(inner->Handle());
    if (length == 0) return 0;
    POINT caret{};
    GetCaretPos(&caret);
    const auto xOf = [inner](Integer AIndex) {
        const auto position = SendMessageW(inner->Handle(), EM_POSFROMCHAR, AIndex, 0);
        // The x coordinate is the signed low word: characters scrolled out to the left have
        // negative positions.
        return static_cast<Integer>(static_cast<SmallInt>(LOWORD(position)));
    };
    Integer low = 0;
    Integer high = length - 1;
    while (high - low >= 2) {
        const Integer middle = (low + high) / 2;
        if (xOf(middle) < caret.x)
            low = middle;
        else
            high = middle;
    }
    if (xOf(low) == caret.x) return low;
    // A caret that matches neither candidate stands behind the last one. With three characters and
    // the caret at the end, the search stops at 1 and 2 and the result is 3.
    return xOf(high) != caret.x ? high + 1 : high;
}

TqxEditSizeProperties TqxCustomTextEdit::GetEditSizeProperties() {
    if (!GetViewInfo()) return TqxCustomEdit::GetEditSizeProperties();
    TqxEditSizeProperties result;
    result.MaxLineCount = 1;
    result.Width = -1;
    return result;
}

// ---------------------------------------------------------------------------
// In-place activation

void TqxCustomTextEdit::Activate(TqxCustomEditData*& AEditData) {
    TqxCustomEdit::Activate(AEditData);
    if (!HandleAllocated()) return;
    // The caret starts at the front; selecting the whole text is done here because
    // PropertiesChanged turns the inner edit's own automatic selection off in place.
    SetSelStart(0);
    if (GetActiveProperties()->AutoSelect()) SelectAll();
}

void TqxCustomTextEdit::InnerEditHookWndProc(TMessage& Message) {
    // While the activation key is delivered the focus arrives without its usual handling.
    if (Message.Msg == WM_SETFOCUS) {
        IqxInnerTextEdit* inner = GetInnerTextEdit();
        if (inner && inner->GetAutoSelect()) inner->SelectAll();
        Message.Result = 0;
        return;
    }
    TqxCustomEdit::InnerEditHookWndProc(Message);
}

void TqxCustomTextEdit::UnhookInnerEditWndProc() {
    // Unhooked first, so that the focus message sent below reaches the normal handling and not
    // InnerEditHookWndProc.
    TqxCustomEdit::UnhookInnerEditWndProc();
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (!inner) return;
    TWinControl* control = inner->GetHostedControl();
    // The focus handling held back while hooked, now without selecting everything.
    if (!control->HandleAllocated() || GetFocus() != control->WindowHandle()) return;
    const bool autoSelect = inner->GetAutoSelect();
    // A selection made now would let the next typed character replace what the activation key has
    // just entered. SendMessageW returns after the handling, so restoring the setting afterwards
    // is enough.
    inner->SetAutoSelect(false);
    TScopeExit restore([inner, autoSelect] { inner->SetAutoSelect(autoSelect); });
    SendMessageW(control->WindowHandle(), WM_SETFOCUS, 0, 0);
}

// ---------------------------------------------------------------------------
// List text

void TqxCustomTextEdit::ValidateListText() {
    if (IsInnerEditUnavailable()) return;
    TqxCustomTextEditProperties* props = ActiveProperties();
    const Byte mode = props->GetTextEditingMode();
    if (mode == qxtemItemOrEmpty || mode == qxtemItemsOnly) {
        // In place or bound to data, a text the user has not touched is rebuilt from the edit
        // value and needs no check.
        if (!UserModified() && !IsStandaloneValue()) {
            SynchronizeDisplayValue();
            return;
        }
        String text;
        GetDisplayText(text);
        Variant value = text;
        if (props->IsDisplayValueValid(value, true)) return;
        // Replacing an unlisted text by the default is not a user edit, so the flags are restored
        // at the end.
        PushModifiedFlags();
        TScopeExit pop([this] { PopModifiedFlags(); });
        Variant fallback;
        props->GetDefaultDisplayValue(fallback);
        DataBinding()->WriteDisplayValue(fallback);
        // A user's pending change keeps the edit value as it is; otherwise the value follows the
        // fallback text.
        if (!UserModified()) SynchronizeEditValue();
    } else if (!UserModified()) {
        // In the other modes the text is not tied to the list, so it is refreshed from the binding
        // unless the user has changed it.
        DataBinding()->RefreshDisplayValue();
    }
}

// ---------------------------------------------------------------------------
// TqxTextEdit

TqxTextEdit::TqxTextEdit(TComponent* AOwner)
    : TqxTextEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxTextEditProperties>(), false) {}

// The null classes leave the choice of inner edit and data binding to the base constructors.
TqxTextEdit::TqxTextEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace)
    : TqxCustomTextEdit(AOwner, APropertiesClass, nullptr, nullptr, AIsInplace) {}
