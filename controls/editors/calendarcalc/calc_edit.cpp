// TqxPopupCalculator, the calc edit's properties and assigned-value flags,
// TqxCustomCalcEdit, TqxCalcEdit and the registration of the "CalcEdit" kind.
#include "controls/editors/calendarcalc/calc_edit.h"

#include <cmath>

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// The lower bound is the smallest positive value a double can hold. The upper bound sits just
// under the largest finite double, so a number accepted between them can be narrowed to double
// without overflowing.
constexpr Extended kSmallestMagnitude = 4.9406564584124654e-324L;
constexpr Extended kLargestMagnitude = 1.7e308L;
// Upper end of the clamp in Precision(); a double carries 15 significant decimal digits
// dependably.
constexpr Byte kMaxPrecision = 15;

bool calcEditRegistered = false;

// The flag makes a second call a no-op, so the kind is registered once however often the unit
// start runs.
void StartCalcEdit() {
    if (calcEditRegistered) return;
    calcEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxCalcEditProperties::StaticClass(), GetEditText(sqxSEditRepositoryCalcItem));
}

// Trailing zeros of the mantissa's fraction (and a separator left alone) go; the exponent stays.
void TrimScientificMantissa(String& AText) {
    // The exponent is set aside first so that its own zeros survive: 1.2500E+10 becomes 1.25E+10,
    // and 5.000E+10 becomes 5E+10.
    String exponent;
    ExtractExponentPart(AText, exponent);
    // Without a separator the zeros are part of the whole number, so a mantissa such as 100 must
    // not be trimmed to 1.
    if (AText.find(DecimalSeparator) != String::npos) {
        while (!AText.empty() && AText.back() == L'0') AText.pop_back();
        if (!AText.empty() && AText.back() == DecimalSeparator) AText.pop_back();
    }
    AText += exponent;
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 46, EditorsCalcEdit, StartCalcEdit, nullptr);

// AValue is written on both paths, so a caller that ignores the result still reads a defined
// number. The text is copied because removing the separators changes it.
bool TryCalcTextToFloat(const String& AText, Extended& AValue) {
    String text = AText;
    RemoveThousandSeparators(text);
    Extended value = 0;
    const bool converted = TryStrToFloat(text, value);
    const Extended magnitude = std::fabs(value);
    // Zero needs its own test because it lies below the smallest magnitude. Infinity fails the
    // upper comparison, and a NaN fails both.
    if (converted && (value == 0 || (magnitude >= kSmallestMagnitude && magnitude <= kLargestMagnitude))) {
        AValue = value;
        return true;
    }
    AValue = 0;
    return false;
}

// --- TqxPopupCalculator -----------------------------------------------------------

TqxPopupCalculator::TqxPopupCalculator(TComponent* AOwner) : TqxCustomCalculator(AOwner) { isPopup_ = true; }

// Until SetEdit has been called there is no editor to take a look from, so the base painter
// serves.
TqxCustomLookAndFeelPainterClass TqxPopupCalculator::GetButtonPainter() {
    if (!edit_) return TqxCustomCalculator::GetButtonPainter();
    return GetButtonPainterClass(edit_->PopupControlsLookAndFeel());
}

// Without an editor the text comes back empty, which GetDisplayValue reads as 0.
void TqxPopupCalculator::GetDisplayText(String& AText) {
    AText.clear();
    if (edit_) edit_->GetDisplayText(AText);
}

// DoEditing asks the editor whether its text may change now; if it refuses, the key leaves the
// text alone. The text goes straight to the inner edit, and since that is done by code, the
// user-modified flag has to be set by hand.
void TqxPopupCalculator::SetDisplayText(const String& AText) {
    if (!edit_ || !edit_->DoEditing()) return;
    edit_->InnerEdit()->WriteValue(Variant(AText));
    edit_->SetUserModifiedFlag(true);
}

// Resize is what turns the new font into button sizes: with automatic font size off, CalcMetrics
// makes a button twice the font's height. It ends in LayoutButtons, so a call also clears the
// memory and the pending operation.
void TqxPopupCalculator::TakeFont(TFont* AFont) {
    SetFont(AFont);
    FontChanged();
    Resize();
}

// The base handler runs first, and the closing keys depend on that. Enter presses the equals
// button there, so the result is in the text before the popup is accepted. Esc presses C there,
// which writes 0 into the editor; PopupWindowClosed then puts the saved text back.
void TqxPopupCalculator::KeyDown(Word& Key, TShiftState Shift) {
    TqxCustomCalculator::KeyDown(Key, Shift);
    if (!edit_) return;
    switch (Key) {
    case VK_TAB: edit_->DoEditKeyDown(Key, Shift); break;
    case VK_RETURN: HidePopup(pcrAccept); break;
    case VK_ESCAPE: HidePopup(pcrCancel); break;
    case VK_F4: HidePopup(pcrToggle); break;
    case VK_UP:
    case VK_DOWN:
        // The comparison is for the exact set, so Alt+Down closes the popup but Ctrl+Alt+Down does
        // not.
        if (Shift == TShiftState{ssAlt}) HidePopup(pcrToggle);
        break;
    case VK_INSERT:
        if (Shift == TShiftState{ssShift})
            PasteFromClipboard();
        else if (Shift == TShiftState{ssCtrl})
            CopyToClipboard();
        break;
    default: break;
    }
}

// The base call has already computed the result when the popup closes. If the calculation failed,
// the text is the error message, which PopupWindowClosed turns into 0.
void TqxPopupCalculator::KeyPress(WideChar& Key) {
    TqxCustomCalculator::KeyPress(Key);
    if (Key == L'=' && edit_ && edit_->ActiveProperties()->QuickClose()) HidePopup(pcrAccept);
}

QV_DEFINE_CLASS(TqxPopupCalculator) {}

// --- TqxCalcEditPropertiesValues -----------------------------------------------------

void TqxCalcEditPropertiesValues::Assign(TPersistent* Source) {
    // The update pair gathers the inherited changes and the precision flag into one batch; the
    // scope guard ends it even if the inherited call throws.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxTextEditPropertiesValues::Assign(Source);
    if (auto* source = dynamic_cast<TqxCalcEditPropertiesValues*>(Source)) SetPrecision(source->precision_);
}

void TqxCalcEditPropertiesValues::RestoreDefaults() {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxTextEditPropertiesValues::RestoreDefaults();
    SetPrecision(false);
}

void TqxCalcEditPropertiesValues::SetPrecision(bool Value) {
    // Setting a flag to what it already is sends no notification.
    if (precision_ == Value) return;
    precision_ = Value;
    Changed();
}

QV_DEFINE_CLASS(TqxCalcEditPropertiesValues) {
    using V = TqxCalcEditPropertiesValues;
    c.Property(L"Precision", &V::Precision, &V::SetPrecision).Default(false);
}

// --- TqxCustomCalcEditProperties ----------------------------------------------------

TqxCustomCalcEditProperties::TqxCustomCalcEditProperties(TPersistent* AOwner)
    : TqxCustomCalcEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxCalcEditPropertiesValues>()) {}

TqxCustomCalcEditProperties::TqxCustomCalcEditProperties(TPersistent* AOwner,
                                                         TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxCustomPopupEditProperties(AOwner, AValuesClass) {
    // The defaults are set inside an update that ends with false, so construction sends no change
    // notification.
    BeginUpdate();
    SetPopupSizeable(false);
    SetImmediateDropDown(false);
    EndUpdate(false);
}

// The cast holds because the public constructor passes TqxCalcEditPropertiesValues. A descendant
// using the protected constructor must pass that class or one derived from it.
TqxCalcEditPropertiesValues* TqxCustomCalcEditProperties::AssignedValues() const {
    return static_cast<TqxCalcEditPropertiesValues*>(TqxCustomPopupEditProperties::AssignedValues());
}

// A source of another kind is left to the base class, and the calculator settings keep their
// values.
void TqxCustomCalcEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomCalcEditProperties*>(Source);
    if (!source) {
        TqxCustomPopupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomPopupEditProperties::Assign(Source);
    SetBeepOnError(source->BeepOnError());
    // The flag is cleared first so that a source without an assigned precision leaves this object
    // without one too. SetPrecision sets it again when the source has one, and is given the raw
    // field so that the source's number is copied unclamped.
    AssignedValues()->SetPrecision(false);
    if (source->AssignedValues()->Precision()) SetPrecision(source->precision_);
    SetQuickClose(source->quickClose_);
    SetScientificFormat(source->scientificFormat_);
    SetUseThousandSeparator(source->useThousandSeparator_);
}

// The number is clamped while still an Integer, before it is narrowed to a Byte. A provider's 20
// gives 15 and a -1 gives 0. An assigned value above 15 stays in precision_ as it was set and is
// limited here, on reading.
Byte TqxCustomCalcEditProperties::Precision() const {
    Integer value = 15;
    if (AssignedValues()->Precision())
        value = precision_;
    else if (IqxEditDefaultValuesProvider* provider = DefaultValuesProvider())
        value = provider->DefaultPrecision();
    return static_cast<Byte>(std::clamp<Integer>(value, 0, kMaxPrecision));
}

void TqxCustomCalcEditProperties::SetPrecision(Byte Value) {
    TqxCalcEditPropertiesValues* values = AssignedValues();
    // Both the flag and the number must match for the call to do nothing. On a new object
    // precision_ is 15 but unassigned, so SetPrecision(15) still marks it assigned, and a
    // provider's value no longer applies.
    if (values->Precision() && precision_ == Value) return;
    {
        // One notification, from Changed below.
        values->BeginUpdate();
        TScopeExit endUpdate([values] { values->EndUpdate(false); });
        values->SetPrecision(true);
    }
    precision_ = Value;
    Changed();
}

bool TqxCustomCalcEditProperties::IsPrecisionStored() const { return AssignedValues()->Precision(); }

void TqxCustomCalcEditProperties::SetQuickClose(bool Value) {
    if (quickClose_ == Value) return;
    quickClose_ = Value;
    Changed();
}

void TqxCustomCalcEditProperties::SetScientificFormat(bool Value) {
    if (scientificFormat_ == Value) return;
    scientificFormat_ = Value;
    Changed();
}

void TqxCustomCalcEditProperties::SetUseThousandSeparator(bool Value) {
    if (useThousandSeparator_ == Value) return;
    useThousandSeparator_ = Value;
    Changed();
}

TqxEditControlClass TqxCustomCalcEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxCalcEdit>(); }

// Null and the empty string pass, because an empty editor is allowed. A string must convert as it
// stands: thousand separators are not removed here and the magnitude is not checked.
bool TqxCustomCalcEditProperties::IsEditValueValid(Variant& AEditValue) {
    if (VarIsNumeric(AEditValue) || VariantIsNullOrEmptyString(AEditValue)) return true;
    if (!VarIsStr(AEditValue)) return false;
    Extended value = 0;
    return TryStrToFloat(VarToStr(AEditValue), value);
}

// Turns the edit value into the text shown, which depends on focus: DisplayFormat applies while
// the editor is not focused, and the plain number is shown during editing.
void TqxCustomCalcEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
    if (VariantIsNullOrEmptyString(AEditValue)) {
        ADisplayValue = String();
        return;
    }
    Extended value = 0;
    if (VarIsStr(AEditValue)) {
        // Text that is not a number is shown unchanged rather than replaced.
        if (!TryStrToFloat(VarToStr(AEditValue), value)) {
            ADisplayValue = VarToStr(AEditValue);
            return;
        }
    } else {
        value = AEditValue.AsExtended();
    }
    // A display format may add text that TextToEditValue cannot read back, so it is kept away from
    // the text being edited.
    if (!AEditFocused && AssignedValues()->DisplayFormat()) {
        ADisplayValue = FormatFloat(DisplayFormat(), value);
        return;
    }
    // Separators go in only outside scientific format, the same condition under which
    // TextToEditValue takes them out; the two must stay in step. With a comma as separator,
    // 1234567 is shown as 1,234,567.
    String text = FloatToStrF(value, scientificFormat_ ? ffExponent : ffGeneral, Precision(), 0);
    if (scientificFormat_)
        TrimScientificMantissa(text);
    else if (useThousandSeparator_)
        InsertThousandSeparators(text);
    ADisplayValue = text;
}

void TqxCustomCalcEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                       IqxEditValidation* AEdit) {
    // An error the caller has already noted is dropped, so the inherited validation starts from no
    // error and its verdict is the one that counts.
    AError = false;
    TqxCustomPopupEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

// Gives 1 in a single case: the editor is not focused, no DisplayFormat is assigned here, and a
// provider exists that defines one. An assigned format wins over the provider's.
Byte TqxCustomCalcEditProperties::GetDataValueKind(bool AEditFocused) {
    if (AEditFocused || AssignedValues()->DisplayFormat()) return 0;
    IqxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider && provider->IsDisplayFormatDefined(true) ? 1 : 0;
}

QV_DEFINE_CLASS(TqxCustomCalcEditProperties) {
    using P = TqxCustomCalcEditProperties;
    // Written out only while assigned, so an editor that follows its provider's precision still
    // does so after loading.
    c.Declare(L"Precision", &P::Precision, &P::SetPrecision).StoredBy<P>([](P* p) { return p->IsPrecisionStored(); });
    c.Declare(L"QuickClose", &P::QuickClose, &P::SetQuickClose).Default(false);
    c.Declare(L"ScientificFormat", &P::ScientificFormat, &P::SetScientificFormat).Default(false);
    c.Declare(L"UseThousandSeparator", &P::UseThousandSeparator, &P::SetUseThousandSeparator).Default(false);
}

QV_DEFINE_CLASS(TqxCalcEditProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"BeepOnError", L"ButtonGlyph", L"DisplayFormat",
               L"ImeMode", L"ImeName", L"ImmediatePost", L"Precision", L"QuickClose", L"ReadOnly", L"ScientificFormat",
               L"UseLeftAlignmentOnEditing", L"UseThousandSeparator"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnChange", L"OnCloseUp", L"OnEditValueChanged", L"OnInitPopup", L"OnPopup", L"OnValidate"});
}

// --- TqxCustomCalcEdit ----------------------------------------------------------------

TqxCustomCalcEdit::TqxCustomCalcEdit(TComponent* AOwner)
    : TqxCustomCalcEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomCalcEditProperties>()) {}

TqxCustomCalcEdit::TqxCustomCalcEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomPopupEdit(AOwner, APropertiesClass) {
    InitializeCalcEdit();
}

// Builds the calculator and ties it to the editor. SetEdit comes before the font mode is changed
// because the calculator's display has nothing to read or write until it knows its editor.
void TqxCustomCalcEdit::InitializeCalcEdit() {
    // The calculator popup runs no message loop of its own.
    if (PopupWindow()) PopupWindow()->SetModalMode(false);
    SetValue(0);
    calculator_ = std::make_unique<TqxPopupCalculator>(this);
    calculator_->SetParent(PopupWindow());
    calculator_->SetEdit(this);
    // The buttons are to follow the editor's font, which SetupPopupWindow hands over, instead of
    // being fitted to the client area.
    calculator_->SetAutoFontSize(false);
    calculator_->OnHidePopup =
        TqxCalcHidePopupEvent(static_cast<TqxCustomPopupEdit*>(this), &TqxCustomPopupEdit::HidePopup);
    Properties()->SetPopupControl(calculator_.get());
}

// The calculator is destroyed here, while the editor its edit_ points to still has all its
// members.
TqxCustomCalcEdit::~TqxCustomCalcEdit() { calculator_.reset(); }

// A string value is read with the range check, so text that is not a number, or one such as 1E400,
// counts as 0 instead of raising an error.
Extended TqxCustomCalcEdit::Value() {
    const Variant value = EditValue();
    if (VariantIsNullOrEmptyString(value)) return 0;
    if (VarIsStr(value)) {
        Extended number = 0;
        return TryCalcTextToFloat(VarToStr(value), number) ? number : 0;
    }
    return value.AsExtended();
}

// The value is narrowed to double before it goes into the Variant, so digits beyond a double's are
// dropped here.
void TqxCustomCalcEdit::SetValue(Extended Value) { ChangeEditValue(Variant(static_cast<double>(Value))); }

bool TqxCustomCalcEdit::TextToEditValue(const String& AText, Variant& AEditValue) {
    TqxCustomCalcEditProperties* props = ActiveProperties();
    String text = AText;
    if (props->UseThousandSeparator() && !props->ScientificFormat()) RemoveThousandSeparators(text);
    // Null is set before the conversion, so both early returns leave it in place. Blank text
    // counts as empty and succeeds.
    AEditValue = Null;
    if (Trim(text).empty()) return true;
    Extended value = 0;
    if (!TryStrToFloat(text, value)) return false;
    AEditValue = Variant(static_cast<double>(value));
    return true;
}

void TqxCustomCalcEdit::PropertiesChanged(TObject* Sender) {
    TqxCustomCalcEditProperties* props = ActiveProperties();
    // While the format is changing, a notification with a sender is skipped; a call with nullptr
    // still goes through.
    if (Sender && props->FormatChanging()) return;
    TqxCustomPopupEdit::PropertiesChanged(Sender);
    // calculator_ is null until InitializeCalcEdit has made it, and a change can arrive before
    // that.
    if (IsInnerEditUnavailable() || !calculator_) return;
    calculator_->SetBeepOnError(props->BeepOnError());
    calculator_->SetPrecision(props->Precision());
    // Setting the popup control is itself a change of the properties. The lock keeps its
    // notification from coming back into this method.
    props->LockChanges(true);
    TScopeExit unlock([props] { props->LockChanges(false); });
    props->SetPopupControl(calculator_.get());
}

bool TqxCustomCalcEdit::CanDropDown() { return !ActiveProperties()->ReadOnly() && DataBinding()->IsDataAvailable(); }

// The modal setting belongs to the window, so a newly created one needs it again;
// InitializeCalcEdit could set it just on the window that existed then.
void TqxCustomCalcEdit::CreatePopupWindow() {
    TqxCustomPopupEdit::CreatePopupWindow();
    PopupWindow()->SetModalMode(false);
}

void TqxCustomCalcEdit::DoInitPopup() {
    TqxCustomPopupEdit::DoInitPopup();
    // The active properties need not be the object InitializeCalcEdit gave the calculator to, so
    // the link is set again before opening.
    ActiveProperties()->SetPopupControl(calculator_.get());
}

void TqxCustomCalcEdit::SetupPopupWindow() {
    TqxCustomPopupEdit::SetupPopupWindow();
    // The window handle is made first because TakeFont ends by setting the calculator's client
    // size.
    calculator_->HandleNeeded();
    calculator_->TakeFont(ActiveStyle()->GetPaintFont());
}

void TqxCustomCalcEdit::PopupWindowShowed(TObject* Sender) {
    // The state is saved before the inherited call, while no calculator key has touched it. Text
    // and value are kept apart because the calculator writes the text directly, without going
    // through the edit value.
    GetDisplayText(savedText_);
    savedValue_ = EditValue();
    savedModified_ = Modified();
    savedUserModified_ = UserModified();
    TqxCustomPopupEdit::PopupWindowShowed(Sender);
    // If a key closed the popup, its release may have gone to another window and keyboardButton_
    // would still name it. PressKeyboardButton would then ignore that key's first press in the new
    // popup.
    calculator_->ResetKeyboardButton();
}

void TqxCustomCalcEdit::PopupWindowClosed(TObject* Sender) {
    if (CloseReason() == pcrCancel) {
        // A cancelled calculation leaves nothing behind: the text and value are as before opening.
        if (!VariantsEqual(EditValue(), savedValue_)) ChangeEditValue(savedValue_);
        // The text is written even when the value has not changed. With 12 in the editor, typing 5
        // makes the text 5, Esc clears it to 0 on its way here, and this line brings back 12. The
        // flags follow last, since both writes may alter them.
        InnerEdit()->WriteValue(Variant(savedText_));
        SetModifiedFlag(savedModified_);
        SetUserModifiedFlag(savedUserModified_);
    } else {
        String text;
        GetDisplayText(text);
        // The error message is not a number and must not stay as the editor's text, so a failed
        // calculation is accepted as 0.
        if (text == GetEditText(sqxCalcError)) ChangeEditValue(Variant(0.0));
    }
    if (ActiveProperties()->AutoSelect())
        SelectAll();
    else {
        String text;
        GetDisplayText(text);
        // The calculator replaced the text behind the caret, so the caret is put at the end of the
        // new one.
        SetSelStart(static_cast<Integer>(text.size()));
    }
    TqxCustomPopupEdit::PopupWindowClosed(Sender);
}

void TqxCustomCalcEdit::DoEnter() {
    // The display text depends on focus, so on entry it is brought in line with the value before
    // the inherited handling looks at it.
    SynchronizeDisplayValue();
    TqxCustomPopupEdit::DoEnter();
}

void TqxCustomCalcEdit::DoExit() {
    TqxCustomPopupEdit::DoExit();
    // Runs after the inherited exit, so that a display format, which applies without focus, shows
    // again.
    DataBinding()->RefreshDisplayValue();
}

void TqxCustomCalcEdit::FormatChanged() { DataBinding()->RefreshDisplayValue(); }

// OnKeyPress (the container's) has seen the character as typed; the filter
// sees it with "." and "," made the decimal separator.
void TqxCustomCalcEdit::DoEditKeyPress(WideChar& Key) {
    if (Key == L'.' || Key == L',') Key = DecimalSeparator;
    // Characters below 32 are let through, so Backspace and the Ctrl combinations reach the
    // inherited handler. A refused character becomes 0, which swallows the key.
    if (Key >= 32 && !IsValidChar(Key)) {
        Key = 0;
        if (ActiveProperties()->BeepOnError()) MessageBeep(MB_OK);
        return;
    }
    TqxCustomPopupEdit::DoEditKeyPress(Key);
}

// Tries the key on a copy of the text: the selection is removed, the character is put at the
// caret, and the result must be a number in range. With the 2 of 12 selected, 5 gives 15 and is
// accepted; a minus between the digits gives 1-2 and is refused.
bool TqxCustomCalcEdit::IsValidChar(WideChar AChar) {
    if (!IsNumericChar(AChar, 2)) return false;
    String text;
    GetDisplayText(text);
    const Integer length = static_cast<Integer>(text.size());
    // Both ends are held to the text's length so that the erase and insert below stay inside the
    // string.
    const Integer selStart = std::min(SelStart(), length);
    const Integer selEnd = std::min(selStart + SelLength(), length);
    text.erase(selStart, selEnd - selStart);
    // A lone minus is no number yet but has to be allowed, or a negative one could not be typed
    // from its first character.
    if (AChar == L'-' && text.empty()) return true;
    text.insert(text.begin() + selStart, AChar);
    Extended value = 0;
    return TryCalcTextToFloat(text, value);
}

void TqxCustomCalcEdit::PasteFromClipboard() {
    // The calculator's own paste does the work, so currency signs are removed here as in the
    // popup, and DoEditing guards a read-only editor first.
    if (DoEditing()) calculator_->PasteFromClipboard();
}

void TqxCustomCalcEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
    AEditValue = Variant();
    // The result is not used: text that cannot be converted leaves Null in AEditValue.
    TextToEditValue(VarToStr(ADisplayValue), AEditValue);
}

QV_DEFINE_CLASS(TqxCustomCalcEdit) {}

// --- TqxCalcEdit ------------------------------------------------------------------------

TqxCalcEdit::TqxCalcEdit(TComponent* AOwner)
    : TqxCustomCalcEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCalcEditProperties>()) {}

QV_DEFINE_CLASS(TqxCalcEdit) {
    using E = TqxCalcEdit;
    c.Constructor<TComponent*>();
    c.Publish(L"Anchors");
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"BeepOnEnter", L"BiDiMode", L"Constraints", L"DragCursor", L"DragKind", L"DragMode"});
    c.Property(L"EditValue", &E::EditValue, &E::SetEditValue).StoredBy<E>([](E* e) { return e->IsEditValueStored(); });
    c.Publish({L"Enabled", L"ImeMode", L"ImeName", L"ParentBiDiMode"});
    PublishEditorStyles(c);
    // Value is a view of EditValue, which is stored already, so it is not written a second time.
    c.Property(L"Value", &E::Value, &E::SetValue).Stored(false);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp",
               L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
}
