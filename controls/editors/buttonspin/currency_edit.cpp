// TqxCustomCurrencyEditProperties, TqxCustomCurrencyEdit, TqxCurrencyEdit and
// the registration of the "CurrencyEdit" kind.
#include "controls/editors/buttonspin/currency_edit.h"

#include <cmath>

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/format_controller.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/buttonspin/numeric_text.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"

namespace {

// The smallest positive denormal and the largest magnitude a value may have.
constexpr Extended kSmallestMagnitude = 4.9406564584124654e-324L;
// TryTextToValue compares with this bound while the number is still an Extended, before it is
// narrowed to double. The bound itself is allowed, so 1.7e308 passes, while 1.75e308 is refused
// although a double could hold it.
constexpr Extended kLargestMagnitude = 1.7e308L;

bool currencyEditRegistered = false;

void StartCurrencyEdit() {
    // A repeated start of the unit must not register the kind twice. The flag is not reset
    // anywhere, because the unit names no shutdown routine.
    if (currencyEditRegistered) return;
    currencyEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxCurrencyEditProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryCurrencyItem));
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 20, EditorsCurrencyEdit, StartCurrencyEdit, nullptr);

// --- TqxCustomCurrencyEditProperties -------------------------------------------------

TqxCustomCurrencyEditProperties::TqxCustomCurrencyEditProperties(TPersistent* AOwner)
    : TqxCustomTextEditProperties(AOwner) {
    // This has to agree with the Default(true) under which TqxCurrencyEditProperties publishes
    // ValidateOnEnter. A property equal to its declared default is left out when a form is stored,
    // so a different start value would come back changed on loading.
    SetValidateOnEnter(true);
}

void TqxCustomCurrencyEditProperties::Assign(TPersistent* Source) {
    // A source that is no currency properties object has only the inherited part to offer.
    auto* source = dynamic_cast<TqxCustomCurrencyEditProperties*>(Source);
    if (!source) {
        TqxCustomTextEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // Closes the update on each way out, also when an assignment throws. The setters below call
    // Changed inside this bracket.
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomTextEditProperties::Assign(Source);
    // Copied straight into the field, as its setter notifies nobody either. The other three go
    // through their setters, which call Changed only for a value that really differs.
    decimalPlaces_ = source->decimalPlaces_;
    SetNullable(source->nullable_);
    SetNullString(source->nullString_);
    SetUseThousandSeparator(source->useThousandSeparator_);
}

void TqxCustomCurrencyEditProperties::SetNullable(bool Value) {
    // An equal value must not reach Changed, or each Assign from an identical source would notify
    // for nothing.
    if (nullable_ == Value) return;
    nullable_ = Value;
    Changed();
}

void TqxCustomCurrencyEditProperties::SetNullString(const String& Value) {
    if (nullString_ == Value) return;
    nullString_ = Value;
    Changed();
}

void TqxCustomCurrencyEditProperties::SetUseThousandSeparator(bool Value) {
    if (useThousandSeparator_ == Value) return;
    useThousandSeparator_ = Value;
    Changed();
}

// Works in three steps: drop the thousand separators, convert to Extended, check the range. With
// "," as thousand and "." as decimal separator "1,234.5" becomes "1234.5" and yields 1234.5.
// AValue is set to 0 first, so callers find 0 there after a failure.
bool TqxCustomCurrencyEditProperties::TryTextToValue(const String& AText, double& AValue) {
    AValue = 0;
    String text = AText;
    // The separators are removed in place, hence the copy of the constant argument.
    RemoveThousandSeparators(text);
    Extended value = 0;
    if (!TextToNumber(text, value)) return false;
    const Extended magnitude = std::fabs(value);
    // Zero is let through by name, because its magnitude lies below the smallest allowed one and
    // would otherwise be refused.
    if (value != 0 && (magnitude < kSmallestMagnitude || magnitude > kLargestMagnitude)) return false;
    AValue = static_cast<double>(value);
    return true;
}

TqxEditControlClass TqxCustomCurrencyEditProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxCurrencyEdit>();
}

Byte TqxCustomCurrencyEditProperties::GetDataValueKind(bool AEditFocused) {
    // The result is 1 only for an unfocused editor whose default values provider reports a
    // non-numeric display format. With the focus, or without a provider, it is 0.
    if (AEditFocused) return 0;
    IqxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider && provider->HasNonNumericDisplayFormat() ? 1 : 0;
}

void TqxCustomCurrencyEditProperties::GetDefaultDisplayFormat(String& AFormat) {
    AFormat = FormatControllerInstance()->CurrencyDisplayFormat();
}

// Only the format and the data text flag decide; isCurrency is fetched because the call demands
// it. IsDisplayValueValid asks without an editor, while IsValidChar makes the same test itself and
// passes the editor along, so a change of the rule has to be made in both places.
bool TqxCustomCurrencyEditProperties::EditsThroughFormat(TqxCustomEdit* AEdit) {
    bool isCurrency = false;
    bool useDataText = false;
    String format;
    GetEditingFormat(isCurrency, useDataText, format, AEdit);
    return !format.empty() || useDataText;
}

void TqxCustomCurrencyEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                              bool AEditFocused) {
    // Null and the empty string are treated alike. A focused editor starts with an empty text, an
    // unfocused one shows NullString when Nullable, and otherwise 0 runs through the inherited
    // formatting, so the user sees a formatted zero instead of a blank.
    if (VariantIsNullOrEmptyString(AEditValue)) {
        if (AEditFocused)
            ADisplayValue = String();
        else if (nullable_)
            ADisplayValue = nullString_;
        else
            TqxCustomTextEditProperties::EditValueToDisplayValue(Variant(0), ADisplayValue, false);
        return;
    }
    // An edit value that cannot be converted, such as a string with letters, must not break
    // painting or entering. Unfocused the raw value is shown as it stands; focused the text starts
    // empty, so that typing begins from something the character filter can work with. Exceptions
    // of other kinds pass through.
    try {
        TqxCustomTextEditProperties::EditValueToDisplayValue(AEditValue, ADisplayValue, AEditFocused);
    } catch (const EConvertError&) {
        ADisplayValue = AEditFocused ? Variant(String()) : AEditValue;
    } catch (const EVariantError&) {
        ADisplayValue = AEditFocused ? Variant(String()) : AEditValue;
    }
}

bool TqxCustomCurrencyEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) {
    // Unfocused or formatted text may carry currency signs and other literals that TryTextToValue
    // does not read, so it is accepted without a check.
    if (!AEditFocused || EditsThroughFormat(nullptr)) return true;
    // VarToStr can raise for a variant that has no text form. That counts as an invalid value and
    // is not passed on to the caller.
    try {
        double value = 0;
        return TryTextToValue(VarToStr(ADisplayValue), value);
    } catch (const Exception&) {
        return false;
    }
}

void TqxCustomCurrencyEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                           IqxEditValidation* AEdit) {
    // Cleared before the inherited validation, so that a flag left over from the caller does not
    // count as an error found here.
    AError = false;
    TqxCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

QV_DEFINE_CLASS(TqxCustomCurrencyEditProperties) {
    using P = TqxCustomCurrencyEditProperties;
    // The defaults declared here have to match the field initializers in the header (2, true,
    // false). If only one side is changed, a value that was not stored loads as something else.
    c.Declare(L"DecimalPlaces", &P::DecimalPlaces, &P::SetDecimalPlaces).Default(2);
    c.Declare(L"Nullable", &P::Nullable, &P::SetNullable).Default(true);
    c.Declare(L"NullString", &P::NullString, &P::SetNullString);
    c.Declare(L"UseThousandSeparator", &P::UseThousandSeparator, &P::SetUseThousandSeparator).Default(false);
}

QV_DEFINE_CLASS(TqxCurrencyEditProperties) {
    // Raises properties declared further up the class chain to published by their names. The four
    // currency ones come from the declarations just above.
    c.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"DecimalPlaces", L"DisplayFormat", L"EchoMode",
               L"EditFormat", L"HideSelection", L"ImeMode", L"ImeName", L"MaxValue", L"MinValue", L"Nullable",
               L"NullString", L"PasswordChar", L"ReadOnly", L"UseDisplayFormatWhenEditing",
               L"UseLeftAlignmentOnEditing", L"UseThousandSeparator"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnChange", L"OnEditValueChanged", L"OnValidate"});
}

// --- TqxCustomCurrencyEdit ------------------------------------------------------------

TqxCustomCurrencyEdit::TqxCustomCurrencyEdit(TComponent* AOwner)
    : TqxCustomCurrencyEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomCurrencyEditProperties>()) {}

// Lets a derived editor choose its properties class. It must descend from
// TqxCustomCurrencyEditProperties, because ActiveProperties casts to that without a check.
TqxCustomCurrencyEdit::TqxCustomCurrencyEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomTextEdit(AOwner, APropertiesClass) {
    InitializeCurrencyEdit();
}

// With csSetCaption the VCL would copy the component's name into the text of a newly named
// control, and a name is no number.
void TqxCustomCurrencyEdit::InitializeCurrencyEdit() { SetControlStyle(ControlStyle() - csSetCaption); }

double TqxCustomCurrencyEdit::GetValue() {
    const Variant value = EditValue();
    // Null and an unassigned variant are sorted out before AsDouble is reached. A string value,
    // say "12.5", takes the same conversion as typed text and gives 12.5.
    if (value.IsNull() || VarType(value) == varEmpty) return 0;
    if (VarIsStr(value)) {
        double number = 0;
        return TqxCustomCurrencyEditProperties::TryTextToValue(VarToStr(value), number) ? number : 0;
    }
    return value.AsDouble();
}

// With bounds 10 and 100 defined, 5 becomes 10 and 250 becomes 100. The upper test is written as a
// negated comparison so that NaN, for which both comparisons are false, also ends at the maximum
// when that bound is defined.
void TqxCustomCurrencyEdit::SetValue(double Value) {
    TqxCustomCurrencyEditProperties* props = ActiveProperties();
    if (props->IsValueBoundDefined(0) && Value < props->MinValue())
        Value = static_cast<double>(props->MinValue());
    else if (props->IsValueBoundDefined(1) && !(Value <= props->MaxValue()))
        Value = static_cast<double>(props->MaxValue());
    ChangeEditValue(Variant(Value));
}

// Judges a character by the text it would produce: the display text is copied, the selection cut
// out, the character put in its place, and the result has to be a number. DoEditKeyPress calls
// this after it has mapped "." and "," to the decimal separator.
bool TqxCustomCurrencyEdit::IsValidChar(WideChar AChar) {
    TqxCustomCurrencyEditProperties* props = ActiveProperties();
    const bool thousand = props->UseThousandSeparator() && ThousandSeparator != 0 && AChar == ThousandSeparator;
    if (!IsNumericChar(AChar, 2) && !thousand) return false;
    bool isCurrency = false;
    bool useDataText = false;
    String format;
    props->GetEditingFormat(isCurrency, useDataText, format, this);
    // Under an editing format the text may hold literals, so the resulting text cannot be tested
    // as a number. Passing the character test above is then enough.
    if (!format.empty() || useDataText) return true;

    String text;
    GetDisplayText(text);
    const Integer length = static_cast<Integer>(text.size());
    // Both ends are limited to the length of the fetched text, since erase and insert need
    // positions inside it.
    const Integer selStart = std::min(GetSelStart(), length);
    const Integer selEnd = std::min(selStart + GetSelLength(), length);
    // Typing replaces the selection. With "2.3" selected in "12.34" the start is 1 and the end 4,
    // so "14" remains and typing 5 gives "154".
    text.erase(selStart, selEnd - selStart);
    // A lone minus is not a number yet but has to be allowed as the beginning of one. With other
    // text present the sign goes through the full test below.
    if (AChar == L'-' && text.empty()) return true;
    text.insert(text.begin() + selStart, AChar);

    const size_t separator = text.find(DecimalSeparator);
    if (separator != String::npos) {
        const size_t exponent = text.find_first_of(L"Ee", separator + 1);
        // Digits of an exponent are no decimals. In "1.25E3" the separator is at 1 and the
        // exponent at 4, so 4 - 1 - 1 = 2 decimals count; "1.255" has 5 - 1 - 1 = 3 and is refused
        // when DecimalPlaces is 2.
        const size_t decimals = exponent != String::npos ? exponent - separator - 1 : text.size() - separator - 1;
        if (static_cast<Integer>(decimals) > props->DecimalPlaces()) return false;
    }
    double value = 0;
    return TqxCustomCurrencyEditProperties::TryTextToValue(text, value);
}

// OnKeyPress (the container's) has seen the character as typed; the filter
// sees it with "." and "," made the decimal separator.
void TqxCustomCurrencyEdit::DoEditKeyPress(WideChar& Key) {
    TqxCustomCurrencyEditProperties* props = ActiveProperties();
    const bool thousand = props->UseThousandSeparator() && ThousandSeparator != 0 && Key == ThousandSeparator;
    // The thousand separator is exempt while it is in use, otherwise it could not be typed at all.
    // With it switched off, "," becomes "." in a locale whose decimal separator is ".".
    if (!thousand && (Key == L'.' || Key == L',')) Key = DecimalSeparator;
    // Codes below 32 are control characters such as Backspace, which must reach the inherited
    // handling without the number test. Setting Key to 0 swallows a refused character.
    if (Key >= 32 && !IsValidChar(Key)) {
        Key = 0;
        MessageBeep(MB_OK);
        return;
    }
    TqxCustomTextEdit::DoEditKeyPress(Key);
}

// The refresh is limited to an unfocused editor, because with the focus it could replace text that
// is still being typed.
void TqxCustomCurrencyEdit::PropertiesChanged(TObject* Sender) {
    // A changed format shows at once.
    if (!Focused() && !IsInnerEditUnavailable()) DataBinding()->RefreshDisplayValue();
    TqxCustomTextEdit::PropertiesChanged(Sender);
}

void TqxCustomCurrencyEdit::PasteFromClipboard() {
    if (IsEditable()) TqxCustomTextEdit::PasteFromClipboard();
}

void TqxCustomCurrencyEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
    TqxCustomCurrencyEditProperties* props = ActiveProperties();
    const String text = VarToStr(ADisplayValue);
    double value = 0;
    // NullString is compared before any conversion. With NullString "0" and Nullable on, the text
    // "0" therefore gives Null and not the number 0. Empty text and text that is no number end in
    // the same two branches: Null when Nullable, otherwise zero.
    if (!text.empty() && text != props->NullString() && TqxCustomCurrencyEditProperties::TryTextToValue(text, value))
        AEditValue = Variant(value);
    else if (props->Nullable())
        AEditValue = Null;
    else
        AEditValue = Variant(Currency(0));
}

QV_DEFINE_CLASS(TqxCustomCurrencyEdit) {}

// --- TqxCurrencyEdit ------------------------------------------------------------------

TqxCurrencyEdit::TqxCurrencyEdit(TComponent* AOwner)
    : TqxCustomCurrencyEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCurrencyEditProperties>()) {}

QV_DEFINE_CLASS(TqxCurrencyEdit) {
    using E = TqxCurrencyEdit;
    c.Constructor<TComponent*>();
    c.Publish(L"Anchors");
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"BeepOnEnter", L"BiDiMode", L"Constraints", L"DragCursor", L"DragKind", L"DragMode"});
    c.Property(L"EditValue", &E::EditValue, &E::SetEditValue).StoredBy<E>([](E* e) { return e->IsEditValueStored(); });
    c.Publish({L"Enabled", L"ImeMode", L"ImeName", L"ParentBiDiMode"});
    PublishEditorStyles(c);
    // Not stored, because it is only another view of EditValue, which is stored under its own
    // condition above.
    c.Property(L"Value", &E::Value, &E::SetValue).Stored(false);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"OnEndDock", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
               L"OnMouseMove", L"OnMouseUp", L"OnStartDock"});
}
