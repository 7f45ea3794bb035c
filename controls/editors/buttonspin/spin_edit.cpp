// TqxSpinEditButtons, TqxSpinEditPropertiesValues, TqxCustomSpinEditProperties,
// TqxCustomSpinEdit, TqxSpinEdit and the registration of the "SpinEdit" kind.
#include "controls/editors/buttonspin/spin_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/buttonspin/numeric_text.h"
#include "controls/editors/buttonspin/spin_edit_view_info.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/control.h"
#include "controls/foundation/held_press.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// A held button steps again after the first interval, then after each of the next.
constexpr Cardinal kFirstRepeatMs = 400;
constexpr Cardinal kRepeatMs = 100;
// Lies a little below the largest finite double, about 1.797e308, so a value within the limit
// stays finite when it is narrowed from Extended to double.
constexpr Extended kFloatLimit = 1.7e308L;

using Wide = __int128;

// Lets StartSpinEdit run more than once with a single registration.
bool spinEditRegistered = false;

void StartSpinEdit() {
    if (spinEditRegistered) return;
    spinEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxSpinEditProperties::StaticClass(), GetEditText(sqxSEditRepositorySpinItem));
}

// Tells which variants are read exactly through AsInt64. Numbers of other types go through
// Extended and, for a vtInt editor, through rounding.
bool IsWholeVariant(const Variant& V) {
    switch (VarType(V)) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
    }
}

// Rounds to the nearest whole number, halves to the even neighbour.
Extended RoundHalfEven(Extended V) {
    // floor goes toward minus infinity, so the fraction is never negative, even for negative
    // input: -2.5 gives down = -3 and fraction = 0.5.
    const Extended down = std::floor(V);
    const Extended fraction = V - down;
    if (fraction > 0.5L) return down + 1;
    if (fraction < 0.5L) return down;
    // Compared with 0 and not with 1, because fmod keeps the sign: for down = -3 it is -1. So 2.5
    // becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
    return std::fmod(down, 2.0L) == 0 ? down : down + 1;
}

// Rounds and saturates: a number beyond the Int64 range becomes the nearest limit, since
// converting it directly would be undefined behaviour.
Int64 ToInt64(Extended V) {
    const Extended rounded = RoundHalfEven(V);
    if (rounded <= static_cast<Extended>(std::numeric_limits<Int64>::min())) return std::numeric_limits<Int64>::min();
    // The test includes equality because Extended may be unable to hold the Int64 maximum exactly;
    // it then rounds up to 2^63, which no longer fits an Int64.
    if (rounded >= static_cast<Extended>(std::numeric_limits<Int64>::max())) return std::numeric_limits<Int64>::max();
    return static_cast<Int64>(rounded);
}

// 128 bits leave room for the difference of two Int64 values: from the lowest to the highest is
// 2^64 - 1, which would overflow Int64 in TryAddIncrement.
Wide WideOf(const Variant& V) { return IsWholeVariant(V) ? Wide(V.AsInt64()) : Wide(ToInt64(V.AsExtended())); }

// The fractional counterpart of WideOf: whole variants are read as Int64 first, others directly as
// Extended.
Extended ExtendedOf(const Variant& V) {
    return IsWholeVariant(V) ? static_cast<Extended>(V.AsInt64()) : V.AsExtended();
}

// The keys that step the value: the arrows by Increment, the page keys by LargeIncrement.
bool IsStepKey(Word Key) { return Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT; }

// Gives the step code shared with the buttons: even codes go down, odd ones up, and 2 and 3 use
// the large increment. The default branch stands for VK_PRIOR, so callers must test the key with
// IsStepKey first.
Byte StepCodeOf(Word Key) {
    switch (Key) {
    case VK_DOWN: return 0;
    case VK_UP: return 1;
    case VK_NEXT: return 2;
    default: return 3;
    }
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 21, EditorsSpinEdit, StartSpinEdit, nullptr);

// --- TqxSpinEditButtons --------------------------------------------------------------

TPersistent* TqxSpinEditButtons::GetOwner() { return owner_; }

// Copies the two settings and leaves owner_ alone, so the object stays tied to its own properties.
// A source of another class is left to TPersistent.
void TqxSpinEditButtons::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxSpinEditButtons*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Brackets both setters in one update of the owner; the scope guard closes it even when a
    // setter throws.
    owner_->BeginUpdate();
    TScopeExit endUpdate([this] { owner_->EndUpdate(); });
    SetPosition(source->position_);
    SetShowFastButtons(source->showFastButtons_);
}

void TqxSpinEditButtons::SetPosition(TqxSpinEditButtonsPosition Value) {
    if (position_ == Value) return;
    position_ = Value;
    owner_->Changed();
}

// Setting this changes the number of buttons: the owner's Changed adds or deletes the two fast
// buttons to match.
void TqxSpinEditButtons::SetShowFastButtons(bool Value) {
    if (showFastButtons_ == Value) return;
    showFastButtons_ = Value;
    owner_->Changed();
}

QV_DEFINE_CLASS(TqxSpinEditButtons) {
    using B = TqxSpinEditButtons;
    c.Property(L"Position", &B::Position, &B::SetPosition).Default(sbpVert);
    c.Property(L"ShowFastButtons", &B::ShowFastButtons, &B::SetShowFastButtons).Default(false);
}

// --- TqxSpinEditPropertiesValues ------------------------------------------------------

void TqxSpinEditPropertiesValues::Assign(TPersistent* Source) {
    // Keeps the inherited assignment and the flag below within one update.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxTextEditPropertiesValues::Assign(Source);
    // The value-type flag is taken only from a source of this class; another source leaves it as
    // it was.
    if (auto* source = dynamic_cast<TqxSpinEditPropertiesValues*>(Source)) SetValueType(source->valueType_);
}

void TqxSpinEditPropertiesValues::RestoreDefaults() {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxTextEditPropertiesValues::RestoreDefaults();
    // Clearing the flag makes GetValueType fall back to the default values provider, or to vtFloat
    // without one.
    SetValueType(false);
}

// This is the flag that says whether a value type was set explicitly, not the type itself, which
// is kept in TqxCustomSpinEditProperties.
void TqxSpinEditPropertiesValues::SetValueType(bool Value) {
    if (valueType_ == Value) return;
    valueType_ = Value;
    Changed();
}

QV_DEFINE_CLASS(TqxSpinEditPropertiesValues) {
    using V = TqxSpinEditPropertiesValues;
    c.Property(L"ValueType", &V::ValueType, &V::SetValueType).Default(false);
}

// --- TqxCustomSpinEditProperties ------------------------------------------------------

TqxCustomSpinEditProperties::TqxCustomSpinEditProperties(TPersistent* AOwner)
    : TqxCustomSpinEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxSpinEditPropertiesValues>()) {}

// AValuesClass must derive from TqxSpinEditPropertiesValues, because AssignedValues casts to it
// without a check.
TqxCustomSpinEditProperties::TqxCustomSpinEditProperties(TPersistent* AOwner,
                                                         TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxCustomMaskEditProperties(AOwner, AValuesClass) {
    // The two ordinary buttons, down at index 0 and up at index 1, are made here; their indexes
    // serve as step codes in DoStep.
    BeginUpdate();
    Buttons()->Add();
    Buttons()->Add();
    EndUpdate(false);
    // Created last: until it exists, Changed leaves the button collection alone.
    spinButtons_ = std::make_unique<TqxSpinEditButtons>(this);
}

TqxCustomSpinEditProperties::~TqxCustomSpinEditProperties() = default;

TqxSpinEditPropertiesValues* TqxCustomSpinEditProperties::AssignedValues() const {
    return static_cast<TqxSpinEditPropertiesValues*>(TqxCustomMaskEditProperties::AssignedValues());
}

// Copies one set of properties to another inside one update. A source of another class gets the
// inherited assignment only.
void TqxCustomSpinEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomSpinEditProperties*>(Source);
    if (!source) {
        TqxCustomMaskEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    // The provider comes first, because without an explicit value type it decides between vtInt
    // and vtFloat.
    SetDefaultValuesProvider(source->DefaultValuesProvider());
    // The flag is cleared directly, then raised again by SetValueType if the source has an
    // explicit type. Without this, a type set earlier here would survive a source that leaves it
    // to the provider.
    AssignedValues()->valueType_ = false;
    if (source->AssignedValues()->ValueType()) SetValueType(source->valueType_);
    TqxCustomMaskEditProperties::Assign(Source);
    canEdit_ = source->canEdit_;
    SetCircular(source->circular_);
    exceptionOnInvalidInput_ = source->exceptionOnInvalidInput_;
    // These plain fields are copied without a Changed call of their own; the surrounding update
    // covers them.
    increment_ = source->increment_;
    largeIncrement_ = source->largeIncrement_;
    // Copies the settings into this object's own TqxSpinEditButtons; the two sets of properties
    // never share one.
    spinButtons_->Assign(source->spinButtons_.get());
    useCtrlIncrement_ = source->useCtrlIncrement_;
    OnGetValue = source->OnGetValue;
}

void TqxCustomSpinEditProperties::SetCircular(bool Value) {
    if (circular_ == Value) return;
    circular_ = Value;
    Changed();
}

// An explicit type wins, then the provider's choice, then vtFloat. The answer can therefore change
// with the provider although no setter here was called.
TqxSpinEditValueType TqxCustomSpinEditProperties::GetValueType() {
    if (AssignedValues()->ValueType()) return valueType_;
    if (IqxEditDefaultValuesProvider* provider = DefaultValuesProvider())
        return provider->DefaultIsFloatValue() ? vtFloat : vtInt;
    return vtFloat;
}

void TqxCustomSpinEditProperties::SetValueType(TqxSpinEditValueType Value) {
    // Both conditions matter: setting the type that valueType_ already holds is still a change
    // while the flag is down, as it pins a type that the provider decided until then.
    if (AssignedValues()->ValueType() && valueType_ == Value) return;
    // The flag is written directly and not through its setter, so that Changed runs once, after
    // both fields agree.
    AssignedValues()->valueType_ = true;
    valueType_ = Value;
    Changed();
}

// An inherited type is not stored, so it goes on following the provider after loading.
bool TqxCustomSpinEditProperties::IsValueTypeStored() const { return AssignedValues()->ValueType(); }

// Brings the number of buttons into line with ShowFastButtons before the inherited notification. A
// call that comes back here during the adjustment finds adjustingButtons_ set and skips straight
// to the inherited part.
void TqxCustomSpinEditProperties::Changed() {
    if (spinButtons_ && !adjustingButtons_) {
        adjustingButtons_ = true;
        BeginUpdate();
        // The flag drops after EndUpdate, so a Changed call made while the update closes still
        // counts as nested.
        TScopeExit done([this] {
            EndUpdate(false);
            adjustingButtons_ = false;
        });
        const bool fast = spinButtons_->ShowFastButtons();
        // Acts only on exactly two or four buttons; a collection of another size is left as it is.
        if (fast && Buttons()->Count() == 2) {
            Buttons()->Add();
            Buttons()->Add();
        } else if (!fast && Buttons()->Count() == 4) {
            // The higher index goes first: deleting 2 first would leave three buttons and no index
            // 3.
            Buttons()->Delete(3);
            Buttons()->Delete(2);
        }
    }
    TqxCustomMaskEditProperties::Changed();
}

// The widest range of the current value type, used where no bound is defined.
Variant TqxCustomSpinEditProperties::GetTypeLimit(bool AMax) {
    if (GetValueType() == vtInt)
        return Variant(AMax ? std::numeric_limits<Int64>::max() : std::numeric_limits<Int64>::min());
    return Variant(static_cast<double>(AMax ? kFloatLimit : -kFloatLimit));
}

// Brings a number to Int64 or double as the value type asks; in a vtInt editor 2.5 becomes 2 and
// 3.5 becomes 4. Null, strings and other non-numbers pass through unchanged, so the result is not
// necessarily a number.
Variant TqxCustomSpinEditProperties::CastToValueType(const Variant& V) {
    if (!VariantHoldsNumber(V)) return V;
    if (GetValueType() == vtInt) return Variant(IsWholeVariant(V) ? V.AsInt64() : ToInt64(V.AsExtended()));
    return Variant(static_cast<double>(ExtendedOf(V)));
}

void TqxCustomSpinEditProperties::EffectiveBound(bool AMax, Variant& V) {
    // Bound 0 is the minimum and 1 the maximum. An undefined bound is replaced by the type's
    // limit, so callers can compare against the result without asking whether a bound exists.
    if (IsValueBoundDefined(AMax ? 1 : 0)) {
        const Extended bound = AMax ? MaxValue() : MinValue();
        V = GetValueType() == vtInt ? Variant(ToInt64(bound)) : Variant(static_cast<double>(bound));
    } else {
        V = GetTypeLimit(AMax);
    }
    V = CastToValueType(V);
}

void TqxCustomSpinEditProperties::GetEffectiveMaxValue(Variant& V) { EffectiveBound(true, V); }

void TqxCustomSpinEditProperties::GetEffectiveMinValue(Variant& V) { EffectiveBound(false, V); }

// Decides what a step does when it would cross a bound. Circular takes precedence over clamping;
// with neither, the step is refused and the value stays.
Integer TqxCustomSpinEditProperties::GetValueBoundsMode() {
    if (circular_) return qxsbmWrap;
    return CanClampToBounds() ? qxsbmClamp : qxsbmRefuse;
}

// Null and an empty string become zero of the value type. The bounds are not applied here;
// ClampValue does that where it is wanted.
void TqxCustomSpinEditProperties::NormalizeValue(const Variant& V, Variant& AResult) {
    AResult = VariantIsNullOrEmptyString(V) ? CastToValueType(Variant(0)) : CastToValueType(V);
}

// On failure AValue is Null. The text must suit the value type: a text with a fraction converts
// for vtFloat and is refused for vtInt, not rounded.
bool TqxCustomSpinEditProperties::TryTextToValue(const String& AText, Variant& AValue) {
    AValue = Null;
    if (GetValueType() == vtFloat) {
        Extended value = 0;
        // A number beyond the limit is refused here, before the narrowing to double could turn it
        // into infinity.
        if (!TextToNumber(AText, value) || std::fabs(value) > kFloatLimit) return false;
        AValue = Variant(static_cast<double>(value));
        return true;
    }
    Int64 value = 0;
    if (!TryStrToInt64(AText, value)) return false;
    AValue = Variant(value);
    return true;
}

// Looks only at defined bounds and not at the type's limits. A clamped result is a double even for
// vtInt while an unclamped one keeps its type, which is why callers pass it on to CastToValueType.
// With MinValue 5, zero becomes 5.0.
void TqxCustomSpinEditProperties::ClampValue(const Variant& V, Variant& AResult) {
    AResult = V;
    if (!VariantHoldsNumber(V)) return;
    const Extended value = ExtendedOf(V);
    if (IsValueBoundDefined(0) && value < MinValue())
        AResult = Variant(static_cast<double>(MinValue()));
    else if (IsValueBoundDefined(1) && value > MaxValue())
        AResult = Variant(static_cast<double>(MaxValue()));
}

TqxEditControlClass TqxCustomSpinEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxSpinEdit>(); }

TClass TqxCustomSpinEditProperties::GetViewDataClass() const { return TqxSpinEditViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomSpinEditProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxSpinEditViewInfo>();
}

Byte TqxCustomSpinEditProperties::GetDataValueKind(bool AEditFocused) {
    return AEditFocused || AssignedValues()->DisplayFormat() ? 0 : 1;
}

// Whole numbers in full: the general layout keeps 15 digits only.
void TqxCustomSpinEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
    if (IsWholeVariant(AEditValue)) {
        bool isCurrency = false;
        bool useDataText = false;
        String format;
        // The format in force depends on the focus: the editing format while the editor is
        // focused, DisplayFormat otherwise.
        if (AEditFocused)
            GetEditingFormat(isCurrency, useDataText, format, nullptr);
        else
            format = DisplayFormat();
        // Only an unformatted number takes this path, where 1234567890123456789 keeps its 19
        // digits. With a format, currency or data text the inherited conversion does the work.
        if (format.empty() && !isCurrency && !useDataText) {
            ADisplayValue = IntToStr(AEditValue.AsInt64());
            return;
        }
    }
    TqxCustomMaskEditProperties::EditValueToDisplayValue(AEditValue, ADisplayValue, AEditFocused);
}

void TqxCustomSpinEditProperties::GetDefaultDisplayValue(Variant& ADisplayValue) {
    // The default is the number nearest to zero within the defined bounds: with MinValue 5 the
    // text shows 5, not 0.
    Variant zero;
    ClampValue(Variant(0), zero);
    EditValueToDisplayValue(CastToValueType(zero), ADisplayValue, true);
}

// AEditValue is both input and output: on success it holds the normalized value. Callers that must
// keep the original pass a copy, as SynchronizeDisplayValue does.
bool TqxCustomSpinEditProperties::IsEditValueValid(Variant& AEditValue) {
    // The conversion is only a test and its result is dropped. Numbers take it too, so 2.5 is
    // refused by a vtInt editor and not rounded. Null and dates skip the test, and Null then
    // becomes zero.
    if (VarIsStr(AEditValue) || VariantHoldsNumber(AEditValue)) {
        Variant converted;
        if (!TryTextToValue(VarToStr(AEditValue), converted)) return false;
    } else if (!AEditValue.IsNull() && !VariantHoldsDate(AEditValue)) {
        return false;
    }
    // A conversion that throws counts as an invalid value and does not reach the caller as an
    // exception.
    try {
        Variant normalized;
        NormalizeValue(AEditValue, normalized);
        AEditValue = CastToValueType(normalized);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

bool TqxCustomSpinEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) {
    if (!TqxCustomMaskEditProperties::IsDisplayValueValid(ADisplayValue, AEditFocused)) return false;
    // Without numeric checking the inherited answer stands; an empty text is accepted as well, as
    // ParseText has its own rule for it.
    if (!ChecksNumericText()) return true;
    const String text = VarToStr(ADisplayValue);
    if (text.empty()) return true;
    try {
        Variant value;
        if (!TryTextToValue(text, value)) return false;
        Variant minValue, maxValue;
        GetEffectiveMinValue(minValue);
        GetEffectiveMaxValue(maxValue);
        // A number outside the bounds gets its text rewritten from the converted value but still
        // counts as valid; ValidateDisplayValue is where it becomes an error.
        if (CompareVariants(value, minValue) < 0 || CompareVariants(value, maxValue) > 0)
            ADisplayValue = VarToStr(value);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

// Finds the number behind the text, checks it against the effective bounds and leaves the last
// word to DoValidate. AEdit may be null or another kind of editor; the text alone is judged then.
void TqxCustomSpinEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                       IqxEditValidation* AEdit) {
    auto* edit = dynamic_cast<TqxCustomSpinEdit*>(AEdit);
    Variant value;
    // Text is parsed only if the user typed it. Otherwise InternalValue is used, because a
    // formatted text need not convert back to the number it shows.
    if (edit && edit->TextTyped()) {
        String errorText;
        // With false, ParseText reports bad text by its result and not by an exception. The error
        // text may be empty, since ParseText clears it unless ExceptionOnInvalidInput is set.
        if (!edit->ParseText(ADisplayValue, false, errorText, value)) {
            AError = true;
            AErrorText = errorText;
        }
    } else if (edit) {
        value = edit->InternalValue();
    } else if (!TryTextToValue(VarToStr(ADisplayValue), value)) {
        AError = true;
    }
    if (!AError) {
        // An empty input is judged as the clamped zero, so that leaving the text empty does not
        // fail the bounds test below when zero is outside the bounds.
        if (value.IsNull() || VarType(value) == varEmpty) {
            Variant zero;
            ClampValue(Variant(0), zero);
            value = CastToValueType(zero);
        }
        // The text is rebuilt from the number, so that what is shown and what is checked agree.
        if (edit) {
            String text;
            edit->ValueToText(value, text);
            ADisplayValue = text;
        }
        Variant minValue, maxValue;
        GetEffectiveMinValue(minValue);
        GetEffectiveMaxValue(maxValue);
        AError = CompareVariants(value, minValue) < 0 || CompareVariants(value, maxValue) > 0;
        if (AError) AErrorText = GetEditText(sqxEditValueOutOfBounds);
    }
    // Runs after a failure too, and is given the error flag and text found so far.
    bool changed = false;
    DoValidate(ADisplayValue, AErrorText, changed, AEdit, AError);
}

QV_DEFINE_CLASS(TqxCustomSpinEditProperties) {
    using P = TqxCustomSpinEditProperties;
    c.Declare(L"CanEdit", &P::CanEdit, &P::SetCanEdit).Default(true);
    c.Declare(L"Circular", &P::Circular, &P::SetCircular).Default(false);
    c.Declare(L"ExceptionOnInvalidInput", &P::ExceptionOnInvalidInput, &P::SetExceptionOnInvalidInput).Default(false);
    c.Declare(L"Increment", &P::Increment, &P::SetIncrement).Default(1.0);
    c.Declare(L"LargeIncrement", &P::LargeIncrement, &P::SetLargeIncrement).Default(10.0);
    c.Declare(L"SpinButtons", &P::SpinButtons, &P::SetSpinButtons);
    c.Declare(L"UseCtrlIncrement", &P::UseCtrlIncrement, &P::SetUseCtrlIncrement).Default(false);
    // Stored by the flag and not by comparison with a fixed default, because the value it falls
    // back to depends on the provider.
    c.Declare(L"ValueType", &P::ValueType, &P::SetValueType).Stored(&P::IsValueTypeStored);
    c.Declare(L"OnGetValue", &P::OnGetValue, &P::OnGetValue);
}

QV_DEFINE_CLASS(TqxSpinEditProperties) {
    c.Publish({L"Alignment",
               L"AssignedValues",
               L"AutoSelect",
               L"BeepOnError",
               L"CanEdit",
               L"DisplayFormat",
               L"EchoMode",
               L"EditFormat",
               L"ExceptionOnInvalidInput",
               L"HideSelection",
               L"ImeMode",
               L"ImeName",
               L"ImmediatePost",
               L"Increment",
               L"LargeIncrement",
               L"MaxValue",
               L"MinValue",
               L"PasswordChar",
               L"ReadOnly",
               L"SpinButtons",
               L"UseCtrlIncrement",
               L"UseDisplayFormatWhenEditing",
               L"UseLeftAlignmentOnEditing"});
    // Published apart from the list because it carries a default of its own here.
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"ValueType", L"OnChange", L"OnEditValueChanged", L"OnGetValue", L"OnValidate"});
}

// --- TqxCustomSpinEdit: value ---------------------------------------------------------

TqxCustomSpinEdit::TqxCustomSpinEdit(TComponent* AOwner)
    : TqxCustomSpinEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomSpinEditProperties>()) {}

TqxCustomSpinEdit::TqxCustomSpinEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomMaskEdit(AOwner, APropertiesClass),
      heldPress_(std::make_unique<TqxHeldPress>(this, kFirstRepeatMs, kRepeatMs)) {
    // The held press works through these two handlers: PressStep makes each step and PressEnded
    // runs when the press is over.
    heldPress_->OnStep = TNotifyEvent(this, &TqxCustomSpinEdit::PressStep);
    heldPress_->OnEnd = TNotifyEvent(this, &TqxCustomSpinEdit::PressEnded);
    InitializeSpinEdit();
}

// The held press calls back into this editor, so it goes first, while the other members still
// exist.
TqxCustomSpinEdit::~TqxCustomSpinEdit() { heldPress_.reset(); }

// Starts from whole zero with no key-held button; in keySpinButton_ 0 means none and 1 to 4 are
// the step codes plus one.
void TqxCustomSpinEdit::InitializeSpinEdit() {
    ChangeEditValue(Variant(Int64(0)));
    keySpinButton_ = 0;
}

// Either set may have a handler: the editor's own properties or the active ones, which can belong
// to a repository item. ParseText asks them in the same order.
bool TqxCustomSpinEdit::HasOnGetValue() {
    return static_cast<TqxCustomSpinEditProperties*>(Properties())->OnGetValue.Assigned() ||
           ActiveProperties()->OnGetValue.Assigned();
}

// Stands in where no usable number exists: zero, moved to the nearest defined bound. With MaxValue
// -3 it is -3.
Variant TqxCustomSpinEdit::ClampedZero() {
    Variant zero;
    ActiveProperties()->ClampValue(Variant(0), zero);
    return ActiveProperties()->CastToValueType(zero);
}

void TqxCustomSpinEdit::InitializeViewData(TqxCustomEditViewData* AViewData) {
    TqxCustomMaskEdit::InitializeViewData(AViewData);
    // Hands the key-held button to the view data, so that painting can show it pressed although no
    // mouse is on it.
    if (auto* data = dynamic_cast<TqxSpinEditViewData*>(AViewData)) data->KeySpinButton = keySpinButton_;
}

// Buttons 0 and 1 step by Increment, 2 and 3 by LargeIncrement, and the even ones get a negative
// sign. For vtInt the increment is rounded first, so 2.5 steps by 2.
double TqxCustomSpinEdit::GetIncrement(Byte AButton) {
    TqxCustomSpinEditProperties* props = ActiveProperties();
    Extended increment = AButton >= 2 ? props->LargeIncrement() : props->Increment();
    if (props->GetValueType() == vtInt) increment = RoundHalfEven(increment);
    return static_cast<double>(AButton == 0 || AButton == 2 ? -increment : increment);
}

// Returns a number of the value type in every case, without clamping a valid one. While focused,
// it may raise EConvertError through DisplayValueToEditValue if the typed text is bad and
// ExceptionOnInvalidInput is set.
Variant TqxCustomSpinEdit::GetValue() {
    TqxCustomSpinEditProperties* props = ActiveProperties();
    Variant result;
    if (InternalFocused()) {
        // Typed text is newer than internalValue_ and has to be parsed. After a step or an
        // assignment internalValue_ is current, and the detour through formatted text is avoided.
        if (textTyped_) {
            String text;
            GetDisplayText(text);
            DisplayValueToEditValue(text, result, true);
        } else {
            result = internalValue_;
        }
        // An emptied text parses to Null, which counts as zero here. Unlike in the unfocused
        // branch, zero is not clamped.
        if (!VariantHoldsNumber(result)) result = Variant(0);
    } else {
        result = EditValue();
        // A string that was typed is converted before it is handed out.
        if (VarIsStr(result)) {
            Variant converted;
            result = props->TryTextToValue(VarToStr(result), converted) ? converted : ClampedZero();
        } else if (!VariantHoldsNumber(result)) {
            result = ClampedZero();
        }
    }
    return props->CastToValueType(result);
}

// The same number can give different texts, since the focus selects the editing or the display
// format.
void TqxCustomSpinEdit::ValueToText(const Variant& V, String& AText) {
    Variant display;
    ActiveProperties()->EditValueToDisplayValue(V, display, InternalFocused());
    AText = VarToStr(display);
}

// Ignores non-numbers and numbers the properties refuse, leaving the old value without an error.
// The bounds are not applied.
void TqxCustomSpinEdit::SetValue(const Variant& V) {
    if (!VariantHoldsNumber(V)) return;
    Variant value = V;
    if (ActiveProperties()->IsEditValueValid(value)) ChangeEditValue(value);
}

// Turns text into a value and returns whether that worked. Bad text goes to OnGetValue before it
// is given up; ARaiseError chooses between an exception and a false result.
bool TqxCustomSpinEdit::ParseText(const Variant& ADisplayValue, bool ARaiseError, String& AErrorText, Variant& AValue) {
    TqxCustomSpinEditProperties* props = ActiveProperties();
    const String text = VarToStr(ADisplayValue);
    if (text.empty()) {
        IqxEditDefaultValuesProvider* provider = props->DefaultValuesProvider();
        // Empty text is no error: it means Null, or the clamped zero where the provider says a
        // value is required.
        AValue = provider && provider->DefaultRequired() ? ClampedZero() : Variant(Null);
        return true;
    }
    bool error = !props->TryTextToValue(text, AValue);
    if (error) {
        AErrorText.clear();
        // The handlers see only text the standard conversion refused. One that can read it sets
        // AValue and clears error, as an editor accepting expressions might.
        if (HasOnGetValue()) {
            try {
                auto* own = static_cast<TqxCustomSpinEditProperties*>(Properties());
                if (own->OnGetValue.Assigned()) own->OnGetValue(this, text, AValue, AErrorText, error);
                // The second handler receives what the first one left. The RepositoryItem test
                // avoids calling one handler twice when both pointers lead to the same properties.
                if (RepositoryItem() && props->OnGetValue.Assigned())
                    props->OnGetValue(this, text, AValue, AErrorText, error);
            } catch (const Exception& E) {
                if (ARaiseError) throw Exception(E.Message());
                AErrorText = E.Message();
                return false;
            }
        }
    }
    if (error) {
        // A handler's own message is kept; the standard text fills in only when there is none.
        if (AErrorText.empty()) AErrorText = GetEditText(sqxEditInvalidNumericValue);
        if (!props->ExceptionOnInvalidInput()) AErrorText.clear();
        if (ARaiseError && props->ExceptionOnInvalidInput()) throw EConvertError(AErrorText);
        // Bad text leaves the last good value in force, so GetValue and the next step go on from
        // there.
        AValue = internalValue_;
    }
    // A handler may deliver a number of another type: 2.7 becomes 3 in a vtInt editor.
    if (VariantHoldsNumber(AValue)) AValue = props->CastToValueType(AValue);
    return !error;
}

// Asks ParseText to raise, so bad text can stop the caller here, unlike in ValidateDisplayValue.
void TqxCustomSpinEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
    String errorText;
    ParseText(ADisplayValue, true, errorText, AEditValue);
}

void TqxCustomSpinEdit::SynchronizeDisplayValue() {
    // A copy, because IsEditValueValid rewrites its argument; the edit value itself stays as it
    // is, even when it is Null.
    Variant value = EditValue();
    TqxCustomSpinEditProperties* props = ActiveProperties();
    if (props->IsEditValueValid(value)) {
        Variant normalized;
        props->NormalizeValue(value, normalized);
        internalValue_ = normalized;
    } else {
        // An edit value that is no number still leaves a usable starting point for steps.
        internalValue_ = ClampedZero();
    }
    TqxCustomMaskEdit::SynchronizeDisplayValue();
}

void TqxCustomSpinEdit::SynchronizeEditValue() {
    TqxCustomMaskEdit::SynchronizeEditValue();
    // Read after the inherited call, which has just brought the edit value up to date with the
    // text.
    internalValue_ = ActiveProperties()->CastToValueType(EditValue());
}

void TqxCustomSpinEdit::InnerEditChanged(TObject* Sender) {
    // Tells typed text from text set by code. The key and paste handlers raise keyTyped_ before
    // the text changes, and this call uses it up. It is set before the inherited call, so that
    // code run from there already reads the value from the right source.
    textTyped_ = keyTyped_;
    TqxCustomMaskEdit::InnerEditChanged(Sender);
    keyTyped_ = false;
}

// Moves a value outside the effective bounds to the nearer one. The user-action flag follows
// UserModified and is dropped again on exit.
void TqxCustomSpinEdit::ClampValueToBounds() {
    SetUserAction(UserModified());
    TScopeExit clear([this] { SetUserAction(false); });
    TqxCustomSpinEditProperties* props = ActiveProperties();
    Variant minValue, maxValue;
    props->GetEffectiveMinValue(minValue);
    props->GetEffectiveMaxValue(maxValue);
    const Variant value = GetValue();
    if (CompareVariants(value, minValue) < 0)
        SetValue(minValue);
    else if (CompareVariants(value, maxValue) > 0)
        SetValue(maxValue);
}

void TqxCustomSpinEdit::PropertiesChanged(TObject* Sender) {
    TqxCustomMaskEdit::PropertiesChanged(Sender);
    // New bounds are applied at once only to a value the user has changed; an untouched one is not
    // altered just because a property changed.
    if (!IsDesigning() && UserModified() && !IsInnerEditUnavailable()) ClampValueToBounds();
}

// --- TqxCustomSpinEdit: stepping ----------------------------------------------------

bool TqxCustomSpinEdit::TryAddIncrement(Variant& V, double ADelta) {
    // V must already lie within the bounds; GetNextValue deals with the values outside. When false
    // is returned, V is unchanged.
    TqxCustomSpinEditProperties* props = ActiveProperties();
    Variant minValue, maxValue;
    props->GetEffectiveMinValue(minValue);
    props->GetEffectiveMaxValue(maxValue);
    const Integer mode = props->GetValueBoundsMode();
    // Whole numbers in 128 bits and fractions in extended precision: no distance overflows.
    auto step = [&](auto value, auto delta, auto low, auto high) -> std::optional<decltype(value)> {
        // Within the bounds toLow is at most 0 and toHigh at least 0, so the step can be compared
        // with the room on either side before it is added.
        const auto toLow = low - value;
        const auto toHigh = high - value;
        if (toLow <= delta && delta <= toHigh) return value + delta;
        switch (mode) {
        case qxsbmRefuse: return std::nullopt;
        case qxsbmClamp: return delta < toLow ? low : high;
        default: {
            // Wrapping counts the passage between the bounds as one unit. In 0 to 100, 95 plus 10
            // gives 0 + 10 - 1 - 5 = 4, and 3 minus 10 gives 100 - 10 + 1 + 3 = 94.
            auto wrapped = delta < toLow ? high + delta + 1 - toLow : low + delta - 1 - toHigh;
            // One wrap may not be enough, or too much for a narrow range. In 0 to 5, 3 plus 20
            // gives 17 and ends at 5; in 0 to 1, 0.8 plus 0.5 gives -0.7 and ends at 0.
            if (wrapped < low) wrapped = low;
            if (wrapped > high) wrapped = high;
            return wrapped;
        }
        }
    };
    if (props->GetValueType() == vtInt) {
        const auto result = step(WideOf(V), Wide(ToInt64(ADelta)), WideOf(minValue), WideOf(maxValue));
        if (!result) return false;
        // The result lies between bounds that came from Int64 values, so the narrowing loses
        // nothing.
        V = Variant(static_cast<Int64>(*result));
    } else {
        const auto result =
            step(ExtendedOf(V), static_cast<Extended>(ADelta), ExtendedOf(minValue), ExtendedOf(maxValue));
        if (!result) return false;
        V = Variant(static_cast<double>(*result));
    }
    return true;
}

// Works out where a step leads without changing the editor. A value already outside the bounds is
// not stepped but taken to a bound.
bool TqxCustomSpinEdit::GetNextValue(Byte AButton, Variant& V) {
    TqxCustomSpinEditProperties* props = ActiveProperties();
    Variant minValue, maxValue;
    props->GetEffectiveMinValue(minValue);
    props->GetEffectiveMaxValue(maxValue);
    const bool wrap = props->GetValueBoundsMode() == qxsbmWrap;
    const bool up = AButton == 1 || AButton == 3;
    V = GetValue();
    // Below the minimum, a step up enters the range at its lower end: with MinValue 10, 3 becomes
    // 10. A step down wraps to the maximum or is refused.
    if (CompareVariants(V, minValue) < 0) {
        if (up)
            V = minValue;
        else if (wrap)
            V = maxValue;
        else
            return false;
    } else if (CompareVariants(V, maxValue) > 0) {
        // The mirror case: above the maximum, a step down lands on it, and a step up wraps to the
        // minimum or is refused.
        if (!up)
            V = maxValue;
        else if (wrap)
            V = minValue;
        else
            return false;
    } else if (!TryAddIncrement(V, GetIncrement(AButton))) {
        return false;
    }
    V = props->CastToValueType(V);
    return true;
}

// Makes one step for a button, key or wheel notch and returns true only if the shown text changed.
bool TqxCustomSpinEdit::DoStep(Byte AButton) {
    // Change events wait until the value, text and selection agree; the guard releases them on
    // each way out.
    LockChangeEvents(true);
    TScopeExit unlock([this] { LockChangeEvents(false, true); });
    Variant next;
    // The order matters: DoEditing must allow the change before the next value is worked out.
    if (!DoEditing() || !GetNextValue(AButton, next)) return false;
    String previous;
    // Taken before the text is replaced: the comparison and the restored selection below need the
    // old state.
    GetDisplayText(previous);
    const Integer selStart = GetSelStart();
    const Integer selLength = GetSelLength();
    String text;
    ValueToText(next, text);
    // Set before the text, so that InternalValue already holds the new number while the text
    // change is handled.
    internalValue_ = ActiveProperties()->CastToValueType(next);
    {
        SetUserAction(true);
        TScopeExit clear([this] { SetUserAction(false); });
        SetDisplayValue(text);
        // The edit value follows the step, so that both change events fire for it.
        SynchronizeEditValue();
    }
    // The text now comes from the number, so GetValue must not parse it as typed input.
    textTyped_ = false;
    // A step that ends in the same text, such as one clamped at a bound already reached, does not
    // mark the editor as modified and posts nothing.
    if (text == previous) return false;
    SetUserModifiedFlag(true);
    if (ActiveProperties()->KeepSelectionOnSpin())
        SetSelection(selStart, selLength);
    else
        SetSelection(static_cast<Integer>(text.size()), 0);
    // The order of the tests keeps the entered value from being checked when it could not be
    // posted. After posting, the text is refreshed from the edit value.
    if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && CheckEnteredValue(true)) {
        CommitEditValue(false);
        SynchronizeDisplayValue();
    }
    return true;
}

// Remembers the button held by a key: 0 for none, otherwise the step code plus one.
// InitializeViewData passes it on to painting.
void TqxCustomSpinEdit::SetKeySpinButton(Byte AValue) {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo || viewInfo->ButtonCount() == 0 || keySpinButton_ == AValue) return;
    keySpinButton_ = AValue;
    // Without a window only the field is kept; there is nothing to repaint.
    if (!HandleAllocated()) return;
    CalculateViewInfoAtCursor();
    // Each button is repainted, since both the one released and the one now held change their
    // look.
    for (Integer i = 0; i < viewInfo->ButtonCount(); ++i)
        TqxControl::InvalidateRect(viewInfo->ButtonInfo(i)->Bounds, false);
}

// Ends a press by key or mouse and puts the buttons back up. The guard stops a second run when
// letting the mouse go below leads back here.
void TqxCustomSpinEdit::StopSpinning() {
    if (stopping_) return;
    stopping_ = true;
    TScopeExit clear([this] { stopping_ = false; });
    SetKeySpinButton(0);
    if (TqxCustomEditViewInfo* viewInfo = GetViewInfo(); viewInfo && HandleAllocated()) {
        const Integer count = std::min<Integer>(viewInfo->ButtonCount(), 2);
        for (Integer i = 0; i < count; ++i)
            if (viewInfo->ButtonInfo(i)->Data.State == ebsPressed) {
                CalculateViewInfoAtCursor();
                viewInfo->ButtonInfo(i)->Data.State = ebsNormal;
                TqxControl::InvalidateRect(viewInfo->ButtonInfo(i)->Bounds, false);
            }
        // Up again, the button is no press whose release would click it.
        viewInfo->PressedButton = -1;
    }
    // Letting the mouse go ends a held press.
    if (MouseCapture()) SetMouseCapture(false);
}

void TqxCustomSpinEdit::PressStep(TObject*) {
    // Off its button the press pauses.
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    // PressedButton counts visible buttons, while DoStep wants the step code. ButtonIndex
    // translates, so hidden buttons do not shift the codes.
    if (viewInfo && viewInfo->PressedButton != -1)
        DoStep(static_cast<Byte>(viewInfo->ButtonInfo(viewInfo->PressedButton)->ButtonIndex));
}

void TqxCustomSpinEdit::DoButtonDown(Integer AButtonVisibleIndex) {
    TqxCustomMaskEdit::DoButtonDown(AButtonVisibleIndex);
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    // While a key holds a button the mouse starts no second series of steps, and there is none
    // without a pressed button.
    if (keySpinButton_ != 0 || !viewInfo || viewInfo->PressedButton == -1) return;
    // A value that cannot change takes its one (refused) step and no repeats.
    heldPress_->Start(!ActiveProperties()->ReadOnly() && DataBinding()->IsDataAvailable());
}

// --- TqxCustomSpinEdit: keys and mouse ----------------------------------------------

void TqxCustomSpinEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    // Each key starts afresh, so a flag left by a key that changed no text does not mark a later
    // change as typed.
    keyTyped_ = false;
    TqxCustomSpinEditProperties* props = ActiveProperties();
    // With UseCtrlIncrement the bare arrow and page keys fall through to ordinary handling, and
    // Ctrl is needed to step.
    if (IsStepKey(Key) && (!props->UseCtrlIncrement() || Shift.Contains(ssCtrl))) {
        // An editor already modified has been granted its change, so DoEditing is asked only for
        // the first one.
        if (DataBinding()->IsEditorModified() || DoEditing()) {
            const Byte code = StepCodeOf(Key);
            // A mouse press ends as its mouse goes; the key holds the button then.
            if (MouseCapture()) SetMouseCapture(false);
            // One is added because 0 means that no button is held.
            SetKeySpinButton(static_cast<Byte>(code + 1));
            DoStep(code);
        }
        // The key is used up even when the step was refused, so it does not go on to move the
        // caret.
        Key = 0;
        return;
    }
    // A different key ends a step still held by key or mouse.
    StopSpinning();
    // Escape is no typing: a text change it causes must not be parsed as the user's input.
    if (Key != VK_ESCAPE) keyTyped_ = true;
    // With CanEdit off the text can change only by stepping. Keys that would alter it go to
    // DoAfterKeyDown and are then used up.
    if (!props->CanEdit() && IsValueChangingKey(Key, Shift)) {
        DoAfterKeyDown(Key, Shift);
        Key = 0;
    }
    if (Key != 0) TqxCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

void TqxCustomSpinEdit::DoEditKeyUp(Word& Key, TShiftState Shift) {
    keyTyped_ = false;
    TqxCustomMaskEdit::DoEditKeyUp(Key, Shift);
    // Releasing the step key puts up the button that DoEditKeyDown pressed.
    if (Key != 0 && IsStepKey(Key)) StopSpinning();
}

void TqxCustomSpinEdit::DoEditKeyPress(WideChar& Key) {
    // Either sign gives the decimal separator in force, so typing does not depend on the keyboard
    // layout.
    if (Key == L'.' || Key == L',') Key = DecimalSeparator;
    // 8 is the backspace, which changes the text as a printable character does. Other control
    // characters pass without a check.
    if (Key >= 32 || Key == 8) {
        if (IsValidChar(Key)) {
            keyTyped_ = true;
        } else {
            Key = 0;
            MessageBeep(MB_OK);
        }
    }
    if (Key != 0) TqxCustomMaskEdit::DoEditKeyPress(Key);
}

// The order of the tests decides: with an OnGetValue handler and CanEdit on, any character is let
// through, as the handler may understand more than numbers.
bool TqxCustomSpinEdit::IsValidChar(WideChar AChar) {
    TqxCustomSpinEditProperties* props = ActiveProperties();
    if (props->CanEdit() && HasOnGetValue()) return true;
    // Read-only typing still lets control characters through, except the backspace, which would
    // delete text.
    if (!props->CanEdit()) return AChar < 32 && AChar != 8;
    if (AChar < 32) return true;
    // A whole number takes no exponent: its conversion would refuse the text.
    return IsNumericChar(AChar, props->GetValueType() == vtFloat ? 2 : 0);
}

void TqxCustomSpinEdit::CutToClipboard() {
    // Only the user is held back by CanEdit; a cut requested by code goes ahead.
    if (UserAction() && !ActiveProperties()->CanEdit()) return;
    TqxCustomMaskEdit::CutToClipboard();
}

void TqxCustomSpinEdit::PasteFromClipboard() {
    if (UserAction() && !ActiveProperties()->CanEdit()) return;
    // Pasted text counts as typed, so that GetValue parses it. The guard clears the flag if the
    // paste changed nothing and InnerEditChanged never ran.
    keyTyped_ = true;
    TScopeExit clear([this] { keyTyped_ = false; });
    TqxCustomMaskEdit::PasteFromClipboard();
}

bool TqxCustomSpinEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TqxCustomMaskEdit::DoMouseWheelDown(Shift, MousePos)) return true;
    if (!UseMouseWheelNow(Shift)) return false;
    // The wheel uses the small steps, 0 down and 1 up. The message counts as handled even when the
    // step is refused.
    DoStep(0);
    return true;
}

bool TqxCustomSpinEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TqxCustomMaskEdit::DoMouseWheelUp(Shift, MousePos)) return true;
    if (!UseMouseWheelNow(Shift)) return false;
    DoStep(1);
    return true;
}

void TqxCustomSpinEdit::DblClick() {
    TqxCustomMaskEdit::DblClick();
    // A double click on a button is a second press in quick succession, so the spinning stops only
    // when the cursor is off the buttons.
    if (GetButtonIndexAt(ScreenToClient(GetCursorScreenPos())) == -1) StopSpinning();
}

void TqxCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomMaskEdit::MouseUp(Button, Shift, X, Y);
    // Comes after the inherited handler, because it sets PressedButton to -1 and the release could
    // no longer be matched to its button.
    StopSpinning();
}

void TqxCustomSpinEdit::FocusChanged() {
    TqxCustomMaskEdit::FocusChanged();
    // Leaving stops the spinning; the press on a button that brings the focus
    // keeps the mouse and goes on.
    if (!Focused()) StopSpinning();
}

QV_DEFINE_CLASS(TqxCustomSpinEdit) {}

// --- TqxSpinEdit ------------------------------------------------------------------------

TqxSpinEdit::TqxSpinEdit(TComponent* AOwner)
    : TqxCustomSpinEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxSpinEditProperties>()) {}

QV_DEFINE_CLASS(TqxSpinEdit) {
    using E = TqxSpinEdit;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    PublishEditorStyles(c);
    // Value is stored only when it differs from zero, the value InitializeSpinEdit starts with.
    c.Property(L"Value", &E::Value, &E::SetValueVariant).StoredBy<E>([](E* e) {
        return !VariantsEqualBoolAsText(e->Value(), Variant(0));
    });
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}
