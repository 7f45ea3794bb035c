/*
 * Adds edit masks to the text editor. The properties hold the mask and its kind and create the
 * matching mode object, which formats text, derives the value from it and judges keys; the editor
 * hands its keys, caret moves and pastes to that mode, and the mode reaches the editor back
 * through TModeEditor. When a property changes, PropertiesChanged brings the mode into line,
 * replacing it if the kind differs. The editor keeps valueText_, the value belonging to the shown
 * text, and refreshes it after text or mask changes. Without a mask, editing falls back to the
 * inherited text editor.
 */
#include "controls/editcore/mask_edit.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/clipboard.h"

QV_DEFINE_CLASS(TqxCustomMaskEditProperties) {
    using P = TqxCustomMaskEditProperties;
    c.Declare(L"AlwaysShowBlanksAndLiterals", &P::AlwaysShowBlanksAndLiterals, &P::SetAlwaysShowBlanksAndLiterals)
        .Default(false);
    // This default and that of MaskKind equal the values the constructor sets; change them only
    // together.
    c.Declare(L"CaseInsensitive", &P::CaseInsensitive, &P::SetCaseInsensitive).Default(true);
    c.Declare(L"IgnoreMaskBlank", &P::IgnoreMaskBlank, &P::SetIgnoreMaskBlank).Default(false);
    // Declared ahead of EditMask because SetEditMask compiles its text in the current kind: code
    // that sets the properties in this order needs the kind first.
    c.Declare(L"MaskKind", &P::MaskKind, &P::SetMaskKind).Default(emkStandard);
    c.Declare(L"EditMask", &P::EditMask, &P::SetEditMask);
}

QV_DEFINE_CLASS(TqxMaskEditProperties) {
    c.Publish({L"Alignment",         L"AlwaysShowBlanksAndLiterals",
               L"AssignedValues",    L"AutoSelect",
               L"BeepOnError",       L"CaseInsensitive",
               L"CharCase",          L"EchoMode",
               L"HideSelection",     L"IgnoreMaskBlank",
               L"ImeMode",           L"ImeName",
               L"IncrementalSearch", L"LookupItems",
               L"LookupItemsSorted", L"MaskKind",
               L"EditMask",          L"MaxLength",
               L"OEMConvert",        L"PasswordChar",
               L"ReadOnly",          L"UseLeftAlignmentOnEditing"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnChange", L"OnEditValueChanged", L"OnNewLookupDisplayText", L"OnValidate"});
}

QV_DEFINE_CLASS(TqxCustomMaskEdit) {}

QV_DEFINE_CLASS(TqxMaskEdit) {
    using E = TqxMaskEdit;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    PublishEditorStyles(c);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}

namespace {

// Makes start and stop repeatable: a second start registers nothing, and a stop without a start
// unregisters nothing.
bool maskEditRegistered = false;

void StartMaskEdit() {
    if (maskEditRegistered) return;
    maskEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxMaskEditProperties::StaticClass(),
                                         LoadResString(sqxSEditRepositoryMaskItem));
}

void StopMaskEdit() {
    if (!maskEditRegistered) return;
    maskEditRegistered = false;
    EditorPropertiesRegistry()->Unregister(TqxMaskEditProperties::StaticClass());
}

}  // namespace

QV_UNIT(kUnitEditCore + 15, EditCoreMaskEdit, StartMaskEdit, StopMaskEdit);

// --- TqxCustomMaskEditProperties ---------------------------------------------

TqxCustomMaskEditProperties::TqxCustomMaskEditProperties(TPersistent* AOwner)
    : TqxCustomMaskEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxTextEditPropertiesValues>()) {}

TqxCustomMaskEditProperties::TqxCustomMaskEditProperties(TPersistent* AOwner,
                                                         TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxCustomTextEditProperties(AOwner, AValuesClass) {
    SetMaskKind(emkStandard);
    SetCaseInsensitive(true);
    SetValidateOnEnter(true);
}

TqxCustomMaskEditProperties::~TqxCustomMaskEditProperties() = default;

// A source of another class is left to the inherited Assign. For mask properties all changes lie
// between BeginUpdate and EndUpdate, which also runs if a setter throws.
void TqxCustomMaskEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomMaskEditProperties*>(Source);
    if (!source) {
        TqxCustomTextEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomTextEditProperties::Assign(Source);
    // The kind has to come before the mask, because SetEditMask compiles the mask with the kind
    // set at that moment; a regular expression would otherwise be tested as a standard mask.
    SetMaskKind(source->MaskKind());
    // EditMask gives the mask in effect, so one the source takes from its default values provider
    // is stored here as this object's own.
    SetEditMask(source->EditMask());
    SetCaseInsensitive(source->CaseInsensitive());
    ignoreMaskBlank_ = source->ignoreMaskBlank_;
    SetAlwaysShowBlanksAndLiterals(source->AlwaysShowBlanksAndLiterals());
}

void TqxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool Value) {
    if (alwaysShowBlanksAndLiterals_ == Value) return;
    alwaysShowBlanksAndLiterals_ = Value;
    Changed();
}

// Any CharCase but ecNormal forces the value to true: with ecUpperCase, passing false still stores
// true. Changed is called even when the value stays the same.
void TqxCustomMaskEditProperties::SetCaseInsensitive(bool Value) {
    caseInsensitive_ = CharCase() != ecNormal || Value;
    Changed();
}

// The mask in effect, which may differ from editMask_: a blank mask of the standard kind is
// replaced by the provider's default. The regular-expression kinds return their own text even when
// it is blank.
TqxEditMask TqxCustomMaskEditProperties::EditMask() const {
    if (maskKind_ == emkStandard && IsBlankMask(editMask_)) {
        String mask;
        if (IqxEditDefaultValuesProvider* provider = DefaultValuesProvider()) provider->DefaultEditMask(mask);
        return mask;
    }
    return editMask_;
}

// The new value is compared with the mask in effect. Setting the very mask the provider already
// supplies stores it as this object's own but notifies nobody, since the effective mask stays the
// same.
void TqxCustomMaskEditProperties::SetEditMask(const TqxEditMask& Value) {
    if (Value == EditMask()) {
        editMask_ = Value;
        return;
    }
    // The mask must compile before it is taken.
    std::unique_ptr<TqxMaskEditCustomMode> mode(CreateMode());
    // If this throws, the old mask remains and no change is reported; the trial mode is freed
    // either way.
    mode->ApplyMask(Value);
    editMask_ = Value;
    Changed();
}

// Only stores the kind and reports the change. The editor's PropertiesChanged then swaps the mode
// and may clear the mask.
void TqxCustomMaskEditProperties::SetMaskKind(TqxEditMaskKind Value) {
    if (maskKind_ == Value) return;
    maskKind_ = Value;
    Changed();
}

TqxMaskEditModeClass TqxCustomMaskEditProperties::GetModeClass(TqxEditMaskKind AMaskKind) const {
    switch (AMaskKind) {
    case emkStandard: return TqxMaskEditModeClass::Of<TqxMaskEditStandardMode>();
    case emkRegExpr: return TqxMaskEditModeClass::Of<TqxMaskEditRegExprMode>();
    // Takes the extended regular-expression kind and any other value.
    default: return TqxMaskEditModeClass::Of<TqxMaskEditRegExprExMode>();
    }
}

// The mode gets no editor, so it serves for compiling, formatting and testing text. The caller
// owns the result.
TqxMaskEditCustomMode* TqxCustomMaskEditProperties::CreateMode() {
    return GetModeClass(maskKind_).Create(nullptr, this);
}

// Returns nullptr for a blank mask, which callers have to test. The caller owns the mode; until
// release, the smart pointer frees it if ApplyMask throws.
TqxMaskEditCustomMode* TqxCustomMaskEditProperties::CreateModeWithMask() {
    const String mask = EditMask();
    if (IsBlankMask(mask)) return nullptr;
    std::unique_ptr<TqxMaskEditCustomMode> mode(CreateMode());
    mode->ApplyMask(mask);
    return mode.release();
}

Byte TqxCustomMaskEditProperties::GetDisplayFormatOptions() {
    return HasEditMask() ? 0 : TqxCustomTextEditProperties::GetDisplayFormatOptions();
}

// With a mask every value passes here; whether the text is complete is tested in
// ValidateDisplayValue.
bool TqxCustomMaskEditProperties::IsEditValueValid(Variant& AEditValue) {
    return HasEditMask() || TqxCustomTextEditProperties::IsEditValueValid(AEditValue);
}

// A mask switches the lookup off, since typed characters then belong to the mode.
bool TqxCustomMaskEditProperties::UseLookupData() {
    return !HasEditMask() && TqxCustomTextEditProperties::UseLookupData();
}

// The flag is set before the inherited call, so that a notification sent from there finds case and
// flag in agreement. Going back to ecNormal leaves the flag as it is.
void TqxCustomMaskEditProperties::SetCharCase(TEditCharCase Value) {
    if (Value == ecUpperCase || Value == ecLowerCase) caseInsensitive_ = true;
    TqxCustomTextEditProperties::SetCharCase(Value);
}

void TqxCustomMaskEditProperties::MaxLengthChanged() {
    if (!HasEditMask()) {
        TqxCustomTextEditProperties::MaxLengthChanged();
        return;
    }
    // SetMaxLength(0) below can lead back into this method; the flag ends the second pass at once.
    if (maxLengthSetting_) return;
    // A mask always runs with MaxLength 0.
    maxLengthSetting_ = true;
    // Scope guards run in reverse order: EndUpdate comes first and the flag is cleared after it,
    // so a notification sent by EndUpdate still finds the flag set.
    TScopeExit clearFlag([this] { maxLengthSetting_ = false; });
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomTextEditProperties::SetMaxLength(0);
}

// The mask formats the value unless there is none, or the editor is not focused and the provider
// defines a display format of its own.
void TqxCustomMaskEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
    IqxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    if (!HasEditMask() || (!AEditFocused && provider && provider->IsDisplayFormatDefined(true))) {
        TqxCustomTextEditProperties::EditValueToDisplayValue(AEditValue, ADisplayValue, AEditFocused);
        return;
    }
    const String text = VarToStr(AEditValue);
    // The temporary mode is kept while kind and mask stay the same, so a
    // regular expression is not compiled again for every value shown. The
    // class must be the kind's own: the extended mode derives from the plain
    // regular-expression mode but formats differently.
    if (!tempMode_ || tempMode_->ClassType() != GetModeClass(maskKind_).ClassInfo() ||
        tempMode_->EditMask() != EditMask())
        tempMode_.reset(CreateModeWithMask());
    // No mode means a blank mask: the text is shown as it is.
    if (!tempMode_) {
        ADisplayValue = text;
        return;
    }
    // Only a standard mask without focus and without AlwaysShowBlanksAndLiterals shows the value
    // text; the other cases show the text formatted by the mask. InternalSetDisplayValue applies
    // the same rule in the editor, so keep the two alike.
    if (AEditFocused || tempMode_->ModeKind() != emkStandard || alwaysShowBlanksAndLiterals_)
        ADisplayValue = tempMode_->FormatByMask(text);
    else
        ADisplayValue = tempMode_->ValueFromText(text);
}

// An error already found is not tested again, and its message stays. The inherited method runs in
// every case and receives the result so far.
void TqxCustomMaskEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                       IqxEditValidation* AEdit) {
    if (!AError) {
        if (HasEditMask()) {
            AError = !IsDisplayTextComplete(VarToStr(ADisplayValue), AEdit);
            if (AError) AErrorText = GetEditText(sqxMaskEditInvalidEditValue);
        } else {
            AError = false;
        }
    }
    TqxCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

// An editor's live mode is preferred over a new one, which saves compiling the mask again. AEdit
// may be nil: the cast then gives nil and the properties' own mask decides. Without a mask any
// text is complete.
bool TqxCustomMaskEditProperties::IsDisplayTextComplete(const String& AText, IqxEditValidation* AEdit) {
    if (auto* owner = dynamic_cast<IqxMaskEditModeOwner*>(AEdit))
        if (TqxMaskEditCustomMode* mode = owner->Mode()) return mode->IsTextComplete(AText);
    // Without a mask editor the text is tested against these properties' mask.
    std::unique_ptr<TqxMaskEditCustomMode> mode(CreateModeWithMask());
    return !mode || mode->IsTextComplete(AText);
}

// --- TqxCustomMaskEdit -------------------------------------------------------

// What the mode reads and changes of the editor.
class TqxCustomMaskEdit::TModeEditor : public IqxMaskEditModeEditor {
public:
    explicit TModeEditor(TqxCustomMaskEdit* AEdit) : edit_(AEdit) {}

    TqxCustomMaskEditProperties* ModeProperties() override { return edit_->ActiveProperties(); }
    bool IsInnerEditUnavailable() override { return edit_->IsInnerEditUnavailable(); }
    bool HasWindow() override { return edit_->HandleAllocated(); }
    bool IsFocused() override { return edit_->InternalFocused(); }
    bool IsUserModified() override { return edit_->UserModified(); }
    bool Selecting() override { return edit_->selecting_; }
    void SetSelecting(bool AValue) override { edit_->selecting_ = AValue; }

    Integer SelStart() override { return edit_->SelStart(); }
    Integer SelLength() override { return edit_->SelLength(); }
    Integer GetCaretIndex() override { return edit_->GetCaretIndex(); }
    void SetSelStart(Integer AValue) override { edit_->SetSelStart(AValue); }
    void SetSelLength(Integer AValue) override { edit_->SetSelLength(AValue); }
    // Goes to the inner edit directly. SetSelStart of the editor would report the move back to the
    // mode through CaretMoved, so this is the way to place the caret without being called again;
    // the same holds for the length.
    void SetInnerSelStart(Integer AValue) override {
        if (IqxInnerTextEdit* inner = edit_->GetInnerTextEdit()) inner->SetSelStart(AValue);
    }
    void SetInnerSelLength(Integer AValue) override {
        if (IqxInnerTextEdit* inner = edit_->GetInnerTextEdit()) inner->SetSelLength(AValue);
    }

    // The text as the inner edit holds it, not the value text that GetMessageText returns for a
    // masked editor.
    String Text() override { return edit_->GetMaskedText(); }
    String GetMaskedText() override { return edit_->GetMaskedText(); }
    String GetDisplayText() override {
        String text;
        edit_->GetDisplayText(text);
        return text;
    }
    Variant GetEditValue() override { return edit_->GetEditValue(); }
    void SetDisplayValue(const Variant& AValue) override { edit_->SetDisplayValue(AValue); }
    void ChangeEditValue(const Variant& AValue) override { edit_->ChangeEditValue(AValue); }
    // Asks the data binding for its text, whatever the inner edit shows at the moment.
    String ReadDisplayText() override {
        Variant text;
        edit_->DataBinding()->ReadDisplayText(text);
        return VarToStr(text);
    }
    void WriteDisplayValue(const Variant& AValue) override { edit_->DataBinding()->WriteDisplayValue(AValue); }

    bool ValidateMaskChar(WideChar& AChar, Integer APosition) override {
        return edit_->ValidateMaskChar(AChar, APosition);
    }
    void SendSyntheticKey(Word AKey) override { edit_->SendSyntheticKey(AKey); }
    void SendSyntheticChar(WideChar AChar) override { edit_->SendSyntheticChar(AChar); }

private:
    // Not owned: the editor owns this object and outlives it.
    TqxCustomMaskEdit* edit_;
};

TqxCustomMaskEdit::TqxCustomMaskEdit(TComponent* AOwner)
    : TqxCustomMaskEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomMaskEditProperties>()) {}

TqxCustomMaskEdit::TqxCustomMaskEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace)
    : TqxCustomMaskEdit(AOwner, APropertiesClass, nullptr, AIsInplace) {}

TqxCustomMaskEdit::TqxCustomMaskEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                                     TqxInnerEditClass AInnerEditClass, bool AIsInplace)
    : TqxCustomTextEdit(AOwner, APropertiesClass, AInnerEditClass, nullptr, AIsInplace) {
    InitializeMaskEdit();
}

// The mode keeps a pointer to modeEditor_, so that object has to be created first.
void TqxCustomMaskEdit::InitializeMaskEdit() {
    modeEditor_ = std::make_unique<TModeEditor>(this);
    // Always a standard mode first: the first properties change replaces it
    // when the kind differs.
    mode_.reset(ActiveProperties()->GetModeClass(emkStandard).Create(modeEditor_.get(), ActiveProperties()));
    selecting_ = false;
    // The text of an empty value is kept in the properties and has to be renewed whenever mask or
    // kind changes, as PropertiesChanged does. Without a mask it is empty.
    ActiveProperties()->emptyMaskText_ = GetModeEmptyText();
}

// The mode is freed first, while the editor and modeEditor_ it points to still exist, whatever the
// order of the members.
TqxCustomMaskEdit::~TqxCustomMaskEdit() { mode_.reset(); }

// Accepts every character. Descendants can refuse one, or replace it through the reference.
bool TqxCustomMaskEdit::ValidateMaskChar(WideChar&, Integer) { return true; }

// Reads the shown text and sends it through InternalSetDisplayValue again, which formats it by the
// current mask.
void TqxCustomMaskEdit::ReapplyText() { InternalSetDisplayValue(GetMaskedText()); }

// Sends a key to the editor's own window. While syntheticKey_ is set, KeyDown, KeyPress and KeyUp
// return at once, so the key is neither masked again nor seen by key event handlers. SendMessageW
// returns only after the message is handled, so the flag covers all of it. Without a window
// nothing is sent.
void TqxCustomMaskEdit::SendSynthetic(UINT AMsg, WPARAM AWParam) {
    if (!HandleAllocated()) return;
    syntheticKey_ = true;
    TScopeExit clear([this] { syntheticKey_ = false; });
    SendMessageW(WindowHandle(), AMsg, AWParam, 0);
}

void TqxCustomMaskEdit::SendSyntheticKey(Word AKey) { SendSynthetic(WM_KEYDOWN, AKey); }

void TqxCustomMaskEdit::SendSyntheticChar(WideChar AChar) { SendSynthetic(WM_CHAR, AChar); }

// Gives an empty string when there is no inner edit.
String TqxCustomMaskEdit::GetMaskedText() {
    String text;
    if (IqxInnerTextEdit* inner = GetInnerTextEdit()) {
        Variant value;
        inner->ReadValue(value);
        text = VarToStr(value);
    }
    return text;
}

// Call it only after the inner edit holds the new text: valueText_ is derived from that text, not
// from AText.
void TqxCustomMaskEdit::PassTextToMode(const String& AText) {
    if (!mode_ || !HasMask()) return;
    // A text written by code need not notify the editor: the value text follows here too.
    valueText_ = mode_->ValueFromText(GetMaskedText());
    mode_->TextAssigned(AText);
}

String TqxCustomMaskEdit::GetModeEmptyText() {
    String text;
    if (mode_ && HasMask()) mode_->EmptyValueText(text);
    return text;
}

// While the editor is loading, InternalSetDisplayValue stores the text without the mask. Here,
// after the inherited Loaded, the same text is formatted, with change events locked meanwhile.
void TqxCustomMaskEdit::Loaded() {
    TqxCustomTextEdit::Loaded();
    if (!HasMask()) return;
    // A stored text passes through the mask.
    LockChangeEvents(true);
    TScopeExit unlock([this] { LockChangeEvents(false, false); });
    ReapplyText();
}

void TqxCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (syntheticKey_) return;
    TqxCustomTextEdit::KeyDown(Key, Shift);
}

void TqxCustomMaskEdit::KeyPress(WideChar& Key) {
    if (syntheticKey_) return;
    TqxCustomTextEdit::KeyPress(Key);
}

void TqxCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
    if (syntheticKey_) return;
    TqxCustomTextEdit::KeyUp(Key, Shift);
}

// The mode's key methods return true when the inner edit should still act on the key, and false
// when the key is done with or refused. Key is then set to 0, and the inherited handler is not
// called.
void TqxCustomMaskEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (!HasMask()) {
        TqxCustomTextEdit::DoEditKeyDown(Key, Shift);
        return;
    }
    // A key that may not change the editor is dropped, but DoAfterKeyDown still sees it before it
    // becomes 0.
    if (!CanKeyDownModifyEdit(Key, Shift)) {
        DoAfterKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    if (Key != VK_TAB) {
        // With Shift held, the mode treats a caret move as extending the selection; it reads this
        // through TModeEditor.
        selecting_ = Shift.Contains(ssShift);
        switch (Key) {
        // In a single line these keys move nothing, so they are dropped after DoAfterKeyDown. With
        // a popup window they pass on to the inherited handler.
        case VK_UP:
        case VK_DOWN:
            if (!HasPopupWindow()) {
                DoAfterKeyDown(Key, Shift);
                Key = 0;
            }
            break;
        case VK_LEFT:
            // Ctrl+Left is treated as Home: the synthetic key moves the inner caret first, then
            // the mode is told. Ctrl+Right does the same with End.
            if (Shift.Contains(ssCtrl)) {
                SendSyntheticKey(VK_HOME);
                if (!mode_->KeyHome()) Key = 0;
            } else {
                // Read before KeyLeft, which may itself move the caret. DoAfterKeyDown should get
                // the key only if the caret stood at the edge already, not when this key brought
                // it there.
                const bool atStart = mode_->CaretAtStart();
                if (!mode_->KeyLeft()) {
                    if (atStart) DoAfterKeyDown(Key, Shift);
                    Key = 0;
                }
            }
            break;
        case VK_RIGHT:
            if (Shift.Contains(ssCtrl)) {
                SendSyntheticKey(VK_END);
                if (!mode_->KeyEnd()) Key = 0;
            } else {
                const bool atEnd = mode_->CaretAtEnd();
                if (!mode_->KeyRight()) {
                    if (atEnd) DoAfterKeyDown(Key, Shift);
                    Key = 0;
                }
            }
            break;
        // Shift+Delete with a selection passes on unchanged, as the usual key for cutting; without
        // a selection it works like Backspace.
        case VK_DELETE:
            if (!Shift.Contains(ssShift)) {
                if (!mode_->KeyDelete()) Key = 0;
            } else if (SelLength() == 0 && !mode_->KeyBackspace()) {
                Key = 0;
            }
            break;
        case VK_HOME:
            if (!mode_->KeyHome()) Key = 0;
            break;
        case VK_END:
            if (!mode_->KeyEnd()) Key = 0;
            break;
        default: break;
        }
    }
    if (Key == 0) return;
    TqxCustomTextEdit::DoEditKeyDown(Key, Shift);
}

// A character left in Key goes on to the inner edit; setting it to 0 drops it. The mode decides
// about ordinary characters, one at a time.
void TqxCustomMaskEdit::DoEditKeyPress(WideChar& Key) {
    if (!HasMask()) {
        TqxCustomTextEdit::DoEditKeyPress(Key);
        return;
    }
    if (Key == L'\t' || Key == 27 || !CanKeyPressModifyEdit(Key)) {
        Key = 0;
        return;
    }
    // Enter stays in Key, but neither the mode nor the inherited handler is called for it.
    if (Key == L'\r') return;
    // These control characters are not input for the mask: they go to the inherited handler and
    // skip the mode, which would otherwise judge them as typed text.
    if (Key == 3 || Key == 22 || Key == 24) {
        TqxCustomTextEdit::DoEditKeyPress(Key);
        return;
    }
    if (Key == 8) {
        if (!mode_->KeyBackspace()) Key = 0;
    } else if (!mode_->KeyChar(Key)) {
        Key = 0;
    }
}

void TqxCustomMaskEdit::InnerEditChanged(TObject* Sender) {
    // Updated before the inherited call, so that handlers run from there already read the new
    // value through GetMessageText.
    if (mode_) valueText_ = mode_->ValueFromText(GetMaskedText());
    TqxCustomTextEdit::InnerEditChanged(Sender);
}

// Without a mask, or while loading, the value is stored as it comes; Loaded applies the mask
// later.
void TqxCustomMaskEdit::InternalSetDisplayValue(const Variant& Value) {
    if (!HasMask() || IsLoading()) {
        TqxCustomTextEdit::InternalSetDisplayValue(Value);
        return;
    }
    const String text = VarToStr(Value);
    if (InternalFocused() || mode_->ModeKind() != emkStandard || ActiveProperties()->AlwaysShowBlanksAndLiterals())
        TqxCustomTextEdit::InternalSetDisplayValue(mode_->FormatByMask(text));
    else
        TqxCustomTextEdit::InternalSetDisplayValue(mode_->ValueFromText(text));
    // The mode gets the text read back from the inner edit, not the string handed over, so both
    // start from what is really there.
    PassTextToMode(GetMaskedText());
}

// The inherited method may write the inner text without passing through the mode, so the mode and
// valueText_ are brought up to date afterwards.
void TqxCustomMaskEdit::SynchronizeDisplayValue() {
    TqxCustomTextEdit::SynchronizeDisplayValue();
    if (HasMask()) PassTextToMode(GetMaskedText());
}

// With a mask the edit value is what the mode extracts from the shown text, so it can differ from
// the text on screen.
void TqxCustomMaskEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) {
    if (HasMask())
        AEditValue = mode_->ValueFromText(VarToStr(ADisplayValue));
    else
        TqxCustomTextEdit::DisplayValueToEditValue(ADisplayValue, AEditValue, AEditFocused);
}

// Window text read from outside is the value text, not the formatted text in the inner edit.
void TqxCustomMaskEdit::GetMessageText(String& AText) {
    if (HasMask())
        AText = valueText_;
    else
        TqxCustomTextEdit::GetMessageText(AText);
}

bool TqxCustomMaskEdit::SetMessageText(const String& AText) {
    if (!HasMask()) return TqxCustomTextEdit::SetMessageText(AText);
    ChangeEditValue(AText);
    // The stored value is taken from valueText_, which is what the mode made of the text, rather
    // than from AText as given.
    SetEditValueField(valueText_);
    return true;
}

// A caret moved by code has to be reported, or the mode would go on working from the old position.
// SetSelLength does the same.
void TqxCustomMaskEdit::SetSelStart(Integer Value) {
    TqxCustomTextEdit::SetSelStart(Value);
    if (mode_) mode_->CaretMoved();
}

void TqxCustomMaskEdit::SetSelLength(Integer Value) {
    TqxCustomTextEdit::SetSelLength(Value);
    if (mode_) mode_->CaretMoved();
}

// The mode learns the text and prepares before the insertion and finishes after it; the order
// matters, because PreparePaste works on the text set just before.
void TqxCustomMaskEdit::SetSelText(const String& AText) {
    if (!HasMask()) {
        TqxCustomTextEdit::SetSelText(AText);
        return;
    }
    mode_->SetClipboardText(AText);
    mode_->PreparePaste();
    TqxCustomTextEdit::SetSelText(AText);
    mode_->FinishPaste();
}

void TqxCustomMaskEdit::PasteFromClipboard() {
    // Without Unicode text on the clipboard nothing happens, and the selection stays, with or
    // without a mask.
    if (!Clipboard()->HasFormat(CF_UNICODETEXT)) return;
    if (!HasMask()) {
        TqxCustomTextEdit::PasteFromClipboard();
        return;
    }
    const String text = Clipboard()->AsText();
    mode_->SetClipboardText(text);
    mode_->PreparePaste();
    SetSelText(text);
    mode_->FinishPaste();
}

void TqxCustomMaskEdit::CutToClipboard() {
    if (!HasMask()) {
        TqxCustomTextEdit::CutToClipboard();
        return;
    }
    // Copying comes first, while the selected text is still there.
    CopyToClipboard();
    // As for the Delete key, the mode may leave the deletion to the inner edit.
    if (mode_->KeyDelete()) {
        if (IqxInnerTextEdit* inner = GetInnerTextEdit()) inner->DeleteSelectedText();
    }
}

void TqxCustomMaskEdit::DblClick() {
    if (HasMask()) mode_->HandleSelectAll();
    TqxCustomTextEdit::DblClick();
}

// With AutoSelect the mode is told that everything becomes selected before the inherited method
// runs.
void TqxCustomMaskEdit::DoEnter() {
    if (HasMask() && ActiveProperties()->AutoSelect()) mode_->HandleSelectAll();
    TqxCustomTextEdit::DoEnter();
}

void TqxCustomMaskEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (HasMask() && Button == mbLeft) mode_->CaretMoved();
    TqxCustomTextEdit::MouseDown(Button, Shift, X, Y);
}

// Dragging with the left button extends the selection as Shift does with the keys, so selecting_
// is true for this one call. The saved value is put back afterwards, even on an exception.
void TqxCustomMaskEdit::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (HasMask() && Shift.Contains(ssLeft)) {
        const bool saved = selecting_;
        selecting_ = true;
        TScopeExit restore([this, saved] { selecting_ = saved; });
        mode_->CaretMoved();
    }
    TqxCustomTextEdit::MouseMove(Shift, X, Y);
}

// Compares the mode with the properties and applies kind, mask, case and echo mode in that order.
// The mode still holds the former settings and so serves as the record of what changed. Before a
// mode exists, only the inherited method runs.
void TqxCustomMaskEdit::PropertiesChanged(TObject* Sender) {
    if (!mode_) {
        TqxCustomTextEdit::PropertiesChanged(Sender);
        return;
    }
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    // The code below changes the properties itself, by clearing the mask and setting MaxLength.
    // Without the lock each such step would report a change and enter this method again.
    properties->LockChanges(true);
    bool kindChanged, maskChanged, caseChanged;
    {
        TScopeExit unlock([properties] { properties->LockChanges(false); });
        // Read before the kind is handled, because that step may clear editMask_; this copy is
        // what restores it further down.
        const String mask = properties->EditMask();
        maskChanged = mode_->EditMask() != mask;
        kindChanged = mode_->ModeKind() != properties->MaskKind();
        caseChanged = properties->CharCase() != mode_->CharCase();

        bool maskCleared = false;
        if (kindChanged) {
            const TqxEditMaskKind oldKind = mode_->ModeKind();
            const TqxEditMaskKind newKind = properties->MaskKind();
            // The old mode's case and echo mode are carried over to the new one, so the
            // comparisons further down still see the former state and apply a change made together
            // with the kind.
            const TEditCharCase charCase = mode_->CharCase();
            const TqxEditEchoMode echoMode = mode_->EchoMode();
            // The old mode is freed before the new one is created, so two modes are not attached
            // to the editor at once.
            mode_.reset();
            mode_.reset(properties->GetModeClass(newKind).Create(modeEditor_.get(), properties));
            mode_->SetCharCase(charCase);
            mode_->SetEchoMode(echoMode);
            // The standard and the regular-expression syntaxes differ: a kind
            // change between them alone discards the mask.
            if ((oldKind == emkStandard) != (newKind == emkStandard)) {
                properties->editMask_.clear();
                maskCleared = true;
            }
            // Read again, because after the clearing a standard kind may get the provider's
            // default mask.
            const String effective = properties->EditMask();
            mode_->ApplyMask(effective);
            if (!IsBlankMask(effective)) mode_->RefreshText();
            properties->emptyMaskText_ = GetModeEmptyText();
        }
        if (maskChanged) {
            properties->TqxCustomTextEditProperties::SetMaxLength(0);
            mode_->ApplyMask(mask);
            // The kind step has cleared the mask although a new one was set together with the
            // kind, so it is put back. If only the kind changed, maskChanged is false, this is not
            // reached and the mask stays cleared.
            if (maskCleared) properties->editMask_ = mask;
            if (!IsBlankMask(mask)) {
                mode_->RefreshText();
            } else if (mode_->ModeKind() == emkStandard && HandleAllocated() && SelLength() == 1) {
                const Integer start = SelStart();
                SetSelLength(0);
                SetSelStart(start);
            }
            properties->emptyMaskText_ = GetModeEmptyText();
        }
        if (caseChanged) {
            if (properties->CharCase() == ecNormal) {
                // The inner edit returns to normal case before the text is refreshed, so that the
                // refreshed text is not converted once more.
                if (IqxInnerTextEdit* inner = GetInnerTextEdit()) inner->SetCharCase(ecNormal);
                mode_->RefreshText();
            }
            mode_->SetCharCase(properties->CharCase());
        }
        Integer savedStart = 0, savedLength = 0;
        // Caret and selection are saved because the inherited call below may disturb them when the
        // echo mode changes. The mode keeps its old echo mode until after the restore, so the
        // second comparison gives the same answer as this one.
        if (properties->EchoMode() != mode_->EchoMode() && HandleAllocated()) {
            savedStart = SelStart();
            savedLength = SelLength();
        }
        const bool innerUnavailable = IsInnerEditUnavailable();
        // Needs a mask, and either an unavailable inner edit or a value that is not Null: a Null
        // value in an available inner edit is left alone.
        if ((innerUnavailable || !GetEditValue().IsNull()) && properties->HasEditMask()) mode_->ApplyPendingValue();
        // The guard was there for exceptions. From here the lock is released by hand, because the
        // inherited method has to run with changes unlocked, and a second release at the end of
        // the scope would unbalance it.
        unlock.Dismiss();
        properties->LockChanges(false);
        // The cast also matches the extended mode, which derives from this class.
        if (auto* regExprMode = dynamic_cast<TqxMaskEditRegExprMode*>(mode_.get()))
            regExprMode->UpdateCaseSensitivity();
        TqxCustomTextEdit::PropertiesChanged(Sender);
        if (properties->EchoMode() != mode_->EchoMode()) {
            if (HandleAllocated()) {
                SetSelStart(savedStart);
                SetSelLength(savedLength);
            }
            mode_->SetEchoMode(properties->EchoMode());
        }
    }
    // Done last, since the inherited call may have changed the shown text; kind, mask and case
    // each affect the value derived from it.
    if (kindChanged || maskChanged || caseChanged) valueText_ = mode_->ValueFromText(GetMaskedText());
}

// --- TqxMaskEdit ---------------------------------------------------------------

TqxMaskEdit::TqxMaskEdit(TComponent* AOwner)
    : TqxMaskEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxMaskEditProperties>(), false) {}

TqxMaskEdit::TqxMaskEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace)
    : TqxCustomMaskEdit(AOwner, APropertiesClass, AIsInplace) {}

TqxEditControlClass TqxCustomMaskEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxMaskEdit>(); }
