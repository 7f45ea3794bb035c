/*
 * Turns edit values into the text an editor shows, checks them against lookup items and numeric
 * bounds, and keeps the settings that steer both. Formats, maximum length and bounds each pair a
 * field with an assigned flag in a companion values object; while the flag is off, the getters
 * fall back to a defaults provider and then to an empty or zero default. A value to be shown goes
 * through MakeDisplayValue and EditValueToDisplayValue to FormatValueForDisplay, and
 * GetDisplayText finishes by masking it or changing its case. ValidateDisplayValue checks the
 * bounds before it hands over to the inherited validation.
 */
#include "controls/editcore/text_edit_properties.h"

#include <algorithm>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/lookup_data.h"
#include "controls/editcore/text_edit.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

// Four of these flags are stored under a condition: the setting is assigned, yet its value is an
// empty string or 0, which by itself looks just like an unassigned one. MaxLength has no such
// condition and uses a plain default of false.
QV_DEFINE_CLASS(TqxTextEditPropertiesValues) {
    using V = TqxTextEditPropertiesValues;
    c.Property(L"DisplayFormat", &V::DisplayFormat, &V::SetDisplayFormat).Stored(&V::IsDisplayFormatStored);
    c.Property(L"EditFormat", &V::EditFormat, &V::SetEditFormat).Stored(&V::IsEditFormatStored);
    c.Property(L"MaxLength", &V::MaxLength, &V::SetMaxLength).Default(false);
    c.Property(L"MaxValue", &V::MaxValue, &V::SetMaxValue).Stored(&V::IsMaxValueStored);
    c.Property(L"MinValue", &V::MinValue, &V::SetMinValue).Stored(&V::IsMinValueStored);
}

// Declared here; TqxTextEditProperties and the editors' properties publish them.
QV_DEFINE_CLASS(TqxCustomTextEditProperties) {
    using P = TqxCustomTextEditProperties;
    c.Declare(L"CharCase", &P::CharCase, &P::SetCharCase).Default(ecNormal);
    c.Declare(L"DisplayFormat", &P::DisplayFormat, &P::SetDisplayFormat).Stored(&P::IsDisplayFormatStored);
    c.Declare(L"EchoMode", &P::EchoMode, &P::SetEchoMode).Default(eemNormal);
    c.Declare(L"EditFormat", &P::EditFormat, &P::SetEditFormat).Stored(&P::IsEditFormatStored);
    c.Declare(L"HideCursor", &P::HideCursor, &P::SetHideCursor).Default(false);
    c.Declare(L"HideSelection", &P::HideSelection, &P::SetHideSelection).Default(true);
    c.Declare(L"ImeMode", &P::ImeMode, &P::SetImeMode).Default(imDontCare);
    c.Declare(L"ImeName", &P::ImeName, &P::SetImeName);
    c.Declare(L"ImmediateUpdateText", &P::ImmediateUpdateText, &P::SetImmediateUpdateText).Default(false);
    c.Declare(L"IncrementalSearch", &P::IncrementalSearch, &P::SetIncrementalSearch).Default(true);
    c.Declare(L"LookupItems", &P::LookupItems, &P::SetLookupItems);
    c.Declare(L"LookupItemsSorted", &P::LookupItemsSorted, &P::SetLookupItemsSorted).Default(false);
    c.Declare(L"MaxLength", &P::MaxLength, &P::SetMaxLength).Stored(&P::IsMaxLengthStored);
    c.Declare(L"MaxValue", &P::MaxValue, &P::SetMaxValue).Stored(&P::IsMaxValueStored);
    c.Declare(L"MinValue", &P::MinValue, &P::SetMinValue).Stored(&P::IsMinValueStored);
    c.Declare(L"OEMConvert", &P::OEMConvert, &P::SetOEMConvert).Default(false);
    c.Declare(L"PasswordChar", &P::PasswordChar, &P::SetPasswordChar).Default(WideChar(0));
    c.Declare(L"UseDisplayFormatWhenEditing", &P::UseDisplayFormatWhenEditing, &P::SetUseDisplayFormatWhenEditing)
        .Default(false);
    c.Declare(L"ViewStyle", &P::ViewStyle, &P::SetViewStyle).Default(vsNormal);
    c.Declare(L"OnNewLookupDisplayText", &P::OnNewLookupDisplayText, &P::OnNewLookupDisplayText);
}

QV_DEFINE_CLASS(TqxTextEditProperties) {
    // The two formats and the two bounds are declared above but left out of this list, as are
    // HideCursor, ViewStyle, ImmediateUpdateText and UseDisplayFormatWhenEditing.
    c.Publish({L"Alignment",
               L"AssignedValues",
               L"AutoSelect",
               L"BeepOnError",
               L"CharCase",
               L"EchoMode",
               L"HideSelection",
               L"ImeMode",
               L"ImeName",
               L"IncrementalSearch",
               L"LookupItems",
               L"LookupItemsSorted",
               L"MaxLength",
               L"OEMConvert",
               L"PasswordChar",
               L"ReadOnly",
               L"UseLeftAlignmentOnEditing",
               L"ValidateOnEnter",
               L"OnChange",
               L"OnEditValueChanged",
               L"OnNewLookupDisplayText",
               L"OnValidate"});
}

namespace {

// Only the ASCII letters change case.
void ApplyCharCase(String& AText, TEditCharCase ACharCase) {
    if (ACharCase == ecUpperCase) {
        for (WideChar& c : AText)
            if (c >= L'a' && c <= L'z') c = static_cast<WideChar>(c - L'a' + L'A');
    } else if (ACharCase == ecLowerCase) {
        for (WideChar& c : AText)
            if (c >= L'A' && c <= L'Z') c = static_cast<WideChar>(c - L'A' + L'a');
    }
}

// A number, or a text that must be one (EConvertError when it is not).
Extended NumberOf(const Variant& AValue) {
    if (VarIsStr(AValue)) return StrToFloat(AValue.AsString());
    return AValue.AsExtended();
}

// Counts tabs, line breaks and other control characters as blank, since their codes all lie below
// that of the space.
bool IsBlank(WideChar c) { return c <= L' '; }

}  // namespace

// --- assigned values ---------------------------------------------------------------

TqxTextEditPropertiesValues::TqxTextEditPropertiesValues(TPersistent* AOwner) : TqxCustomEditPropertiesValues(AOwner) {}

// Gives null when the owning properties are not of the text edit kind, so callers have to test the
// result before using it.
TqxCustomTextEditProperties* TqxTextEditPropertiesValues::TextProperties() const {
    return dynamic_cast<TqxCustomTextEditProperties*>(Properties());
}

void TqxTextEditPropertiesValues::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxTextEditPropertiesValues*>(Source);
    // A source of another type, or null, has no flags to copy here and is left to the inherited
    // method.
    if (!source) {
        TqxCustomEditPropertiesValues::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard closes the update when the scope ends, also when one of the calls below throws, so
    // BeginUpdate is not left unmatched.
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomEditPropertiesValues::Assign(Source);
    SetDisplayFormat(source->displayFormat_);
    SetEditFormat(source->editFormat_);
    SetMaxLength(source->maxLength_);
    SetMaxValue(source->maxValue_);
    SetMinValue(source->minValue_);
}

void TqxTextEditPropertiesValues::RestoreDefaults() {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomEditPropertiesValues::RestoreDefaults();
    // Clearing a flag does not touch the value field in the owning properties. The old format or
    // bound stays there, but the getters stop using it and return the default instead.
    SetDisplayFormat(false);
    SetEditFormat(false);
    SetMaxLength(false);
    SetMaxValue(false);
    SetMinValue(false);
}

void TqxTextEditPropertiesValues::SetFlag(bool& AFlag, bool AValue) {
    // Setting a flag to the value it already has must not report a change, because Assign and
    // RestoreDefaults set every flag whether or not it differs.
    if (AFlag == AValue) return;
    AFlag = AValue;
    Changed();
}

void TqxTextEditPropertiesValues::SetDisplayFormat(bool Value) { SetFlag(displayFormat_, Value); }
void TqxTextEditPropertiesValues::SetEditFormat(bool Value) { SetFlag(editFormat_, Value); }
void TqxTextEditPropertiesValues::SetMaxValue(bool Value) { SetFlag(maxValue_, Value); }
void TqxTextEditPropertiesValues::SetMinValue(bool Value) { SetFlag(minValue_, Value); }

void TqxTextEditPropertiesValues::SetMaxLength(bool Value) {
    if (maxLength_ == Value) return;
    maxLength_ = Value;
    // A new length limit is reported through the owner's MaxLengthChanged, the same route that the
    // owner's SetMaxLength takes. Plain Changed serves only when there is no text edit owner.
    if (TqxCustomTextEditProperties* properties = TextProperties())
        properties->MaxLengthChanged();
    else
        Changed();
}

bool TqxTextEditPropertiesValues::IsDisplayFormatStored() const {
    const TqxCustomTextEditProperties* properties = TextProperties();
    // Reads the field itself, not DisplayFormat(). The flag is tested first, and a published
    // property is required as well, so an assigned format such as "0.00" makes this false while an
    // assigned empty one can make it true.
    return displayFormat_ && properties && properties->displayFormat_.empty() && IsPropertyPublished(L"DisplayFormat");
}

bool TqxTextEditPropertiesValues::IsEditFormatStored() const {
    const TqxCustomTextEditProperties* properties = TextProperties();
    return editFormat_ && properties && properties->editFormat_.empty() && IsPropertyPublished(L"EditFormat");
}

bool TqxTextEditPropertiesValues::IsMaxValueStored() const {
    const TqxCustomTextEditProperties* properties = TextProperties();
    // The flag has to be tested before MaxValue() is compared with 0: with the flag on, MaxValue()
    // returns the assigned number, while with it off a default of 0 from the provider would look
    // the same.
    return maxValue_ && properties && properties->MaxValue() == 0 && IsPropertyPublished(L"MaxValue");
}

bool TqxTextEditPropertiesValues::IsMinValueStored() const {
    const TqxCustomTextEditProperties* properties = TextProperties();
    return minValue_ && properties && properties->MinValue() == 0 && IsPropertyPublished(L"MinValue");
}

// --- text edit properties ------------------------------------------------------------

TqxCustomTextEditProperties::TqxCustomTextEditProperties(TPersistent* AOwner)
    : TqxCustomTextEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxTextEditPropertiesValues>()) {}

TqxCustomTextEditProperties::TqxCustomTextEditProperties(TPersistent* AOwner,
                                                         TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxCustomEditProperties(AOwner, AValuesClass), lookupItems_(std::make_unique<TStringList>()) {
    // Edits made directly to the list reach this object through this handler, so they need no
    // setter call.
    lookupItems_->OnChange = TNotifyEvent(this, &TqxCustomTextEditProperties::LookupItemsChanged);
    FormatControllerInstance()->AddListener(this);
}

TqxCustomTextEditProperties::~TqxCustomTextEditProperties() {
    // The format controller outlives this call and would otherwise keep a pointer to a destroyed
    // object.
    FormatControllerInstance()->RemoveListener(this);
    // The list is a member and is destroyed only after this body has run. Dropping the handler
    // first keeps a late notification from calling into an object that is already being torn down.
    lookupItems_->OnChange = nullptr;
}

TqxTextEditPropertiesValues* TqxCustomTextEditProperties::AssignedValues() const {
    // The values object is made from the class the constructor was given, a
    // TqxTextEditPropertiesValues descendant.
    return static_cast<TqxTextEditPropertiesValues*>(TqxCustomEditProperties::AssignedValues());
}

void TqxCustomTextEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomTextEditProperties*>(Source);
    if (!source) {
        TqxCustomEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomEditProperties::Assign(Source);
    SetCharCase(source->CharCase());
    SetEchoMode(source->EchoMode());
    SetKeepSearchPrefix(source->KeepSearchPrefix());
    SetHideCursor(source->HideCursor());
    SetHideSelection(source->HideSelection());
    // Written straight to the field, without a change report of its own; the same goes for the
    // additional valid characters below.
    immediateUpdateText_ = source->immediateUpdateText_;
    SetIncrementalSearch(source->IncrementalSearch());
    SetMRUMode(source->MRUMode());
    additionalValidChars_ = source->additionalValidChars_;
    // Sorting is switched off before the items are copied so that they arrive in the source's
    // order. The source's own sorted state is applied last, once the list is complete.
    SetLookupItemsSorted(false);
    lookupItems_->Assign(source->LookupItems());
    SetLookupItemsSorted(source->LookupItemsSorted());

    TqxTextEditPropertiesValues* values = AssignedValues();
    const TqxTextEditPropertiesValues* sourceValues = source->AssignedValues();
    // For each of these five settings the flag is cleared first, so one that the source never
    // assigned falls back to its default here too. If the source did assign it, the cleared flag
    // also gets the setter past its equality test, and the source's raw field is stored and marked
    // as assigned.
    values->SetDisplayFormat(false);
    if (sourceValues->DisplayFormat()) SetDisplayFormat(source->displayFormat_);
    values->SetEditFormat(false);
    if (sourceValues->EditFormat()) SetEditFormat(source->editFormat_);
    values->SetMaxLength(false);
    if (sourceValues->MaxLength()) SetMaxLength(source->maxLength_);
    values->SetMaxValue(false);
    if (sourceValues->MaxValue()) SetMaxValue(source->maxValue_);
    values->SetMinValue(false);
    if (sourceValues->MinValue()) SetMinValue(source->minValue_);

    SetOEMConvert(source->OEMConvert());
    SetImeMode(source->ImeMode());
    SetImeName(source->ImeName());
    SetPasswordChar(source->PasswordChar());
    SetUseDisplayFormatWhenEditing(source->UseDisplayFormatWhenEditing());
    OnNewLookupDisplayText = source->OnNewLookupDisplayText;
}

void TqxCustomTextEditProperties::DefineProperties(TFiler* Filer) {
    TqxCustomEditProperties::DefineProperties(Filer);
    // Older form data kept the display format's flag here; it is read, never written.
    Filer->DefineProperty(
        L"IsDisplayFormatAssigned",
        [this](TReader* Reader) { AssignedValues()->SetDisplayFormat(Reader->ReadBoolean()); }, nullptr, false);
}

// --- settings --------------------------------------------------------------------------

String TqxCustomTextEditProperties::DisplayFormat() {
    // An assigned format wins even when it is empty, which means no formatting. Only an unassigned
    // one goes on to the provider, and then to GetDefaultDisplayFormat if the provider leaves the
    // text empty.
    if (AssignedValues()->DisplayFormat()) return displayFormat_;
    String format;
    if (IqxEditDefaultValuesProvider* provider = Provider()) {
        provider->DefaultDisplayFormat(format);
        if (!format.empty()) return format;
    }
    GetDefaultDisplayFormat(format);
    return format;
}

void TqxCustomTextEditProperties::SetDisplayFormat(const String& Value) {
    TqxTextEditPropertiesValues* values = AssignedValues();
    // Equality alone is not enough to return early. Assigning an empty format to a new object
    // equals the field but must still raise the flag, since from then on the provider's default no
    // longer applies.
    if (values->displayFormat_ && displayFormat_ == Value) return;
    // Sets the flag's field directly, because the flag's own setter would report a second change
    // before the new format is in place.
    values->displayFormat_ = true;
    displayFormat_ = Value;
    Changed();
}

String TqxCustomTextEditProperties::EditFormat() {
    bool isCurrency = false;
    bool useDataText = false;
    String format;
    // With no edit passed in, the format is worked out as for an editor that is not in place. The
    // currency and data text results are dropped, so an empty string can also stand for one of
    // those cases.
    GetEditingFormat(isCurrency, useDataText, format, nullptr);
    return format;
}

void TqxCustomTextEditProperties::SetEditFormat(const String& Value) {
    TqxTextEditPropertiesValues* values = AssignedValues();
    if (values->editFormat_ && editFormat_ == Value) return;
    values->editFormat_ = true;
    editFormat_ = Value;
    Changed();
}

Integer TqxCustomTextEditProperties::MaxLength() {
    // The default comes from the provider, or is 0 when there is none.
    return AssignedValues()->MaxLength() ? maxLength_ : GetDefaultMaxLength();
}

void TqxCustomTextEditProperties::SetMaxLength(Integer Value) {
    // A negative length becomes 0 and still counts as assigned: -5 is stored as 0 with the flag
    // raised, so the provider's default length is no longer used.
    Value = std::max(Value, 0);
    TqxTextEditPropertiesValues* values = AssignedValues();
    if (values->maxLength_ && maxLength_ == Value) return;
    values->maxLength_ = true;
    maxLength_ = Value;
    MaxLengthChanged();
}

Extended TqxCustomTextEditProperties::MaxValue() const {
    // An assigned 0 is a real maximum here, whereas the 0 at the end only says that nobody
    // supplied one. The bound checks tell the two apart by the flag.
    if (AssignedValues()->MaxValue()) return maxValue_;
    if (IqxEditDefaultValuesProvider* provider = Provider()) return provider->DefaultMaxValue();
    return 0;
}

void TqxCustomTextEditProperties::SetMaxValue(Extended Value) {
    TqxTextEditPropertiesValues* values = AssignedValues();
    if (values->maxValue_ && maxValue_ == Value) return;
    values->maxValue_ = true;
    maxValue_ = Value;
    Changed();
}

Extended TqxCustomTextEditProperties::MinValue() const {
    if (AssignedValues()->MinValue()) return minValue_;
    if (IqxEditDefaultValuesProvider* provider = Provider()) return provider->DefaultMinValue();
    return 0;
}

void TqxCustomTextEditProperties::SetMinValue(Extended Value) {
    TqxTextEditPropertiesValues* values = AssignedValues();
    if (values->minValue_ && minValue_ == Value) return;
    values->minValue_ = true;
    minValue_ = Value;
    Changed();
}

// These follow the flags, not the values, so an assigned empty format or zero bound still counts
// as something to store.
bool TqxCustomTextEditProperties::IsDisplayFormatStored() const { return AssignedValues()->DisplayFormat(); }
bool TqxCustomTextEditProperties::IsEditFormatStored() const { return AssignedValues()->EditFormat(); }
bool TqxCustomTextEditProperties::IsMaxLengthStored() const { return AssignedValues()->MaxLength(); }
bool TqxCustomTextEditProperties::IsMaxValueStored() const { return AssignedValues()->MaxValue(); }
bool TqxCustomTextEditProperties::IsMinValueStored() const { return AssignedValues()->MinValue(); }

// Tells the caller whether the field really changed, so that the setters below call Changed only
// for a new value.
template <class T>
static bool StoreChanged(T& AField, const T& AValue) {
    if (AField == AValue) return false;
    AField = AValue;
    return true;
}

void TqxCustomTextEditProperties::SetCharCase(TEditCharCase Value) {
    if (StoreChanged(charCase_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetEchoMode(TqxEditEchoMode Value) {
    if (StoreChanged(echoMode_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetHideCursor(bool Value) {
    if (StoreChanged(hideCursor_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetHideSelection(bool Value) {
    if (StoreChanged(hideSelection_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetImeMode(TImeMode Value) {
    if (StoreChanged(imeMode_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetImeName(const TImeName& Value) {
    if (StoreChanged(imeName_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetIncrementalSearch(bool Value) {
    if (StoreChanged(incrementalSearch_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetMRUMode(bool Value) {
    if (StoreChanged(mruMode_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetOEMConvert(bool Value) {
    if (StoreChanged(oemConvert_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetPasswordChar(WideChar Value) {
    if (StoreChanged(passwordChar_, Value)) Changed();
}
void TqxCustomTextEditProperties::SetUseDisplayFormatWhenEditing(bool Value) {
    if (StoreChanged(useDisplayFormatWhenEditing_, Value)) Changed();
}

// Only the search of the item-only mode depends on it.
void TqxCustomTextEditProperties::SetKeepSearchPrefix(bool Value) {
    // The new value is stored in every mode, because StoreChanged runs first; only the change
    // report depends on the mode.
    if (StoreChanged(keepSearchPrefix_, Value) && GetTextEditingMode() == qxtemItemsOnly) Changed();
}

// The contents are copied into the list owned by this object. The caller keeps ownership of Value.
void TqxCustomTextEditProperties::SetLookupItems(TStringList* Value) { lookupItems_->Assign(Value); }

// The list itself holds the sorted state, so there is no separate field to keep in step.
bool TqxCustomTextEditProperties::LookupItemsSorted() const { return lookupItems_->Sorted(); }

void TqxCustomTextEditProperties::SetLookupItemsSorted(bool Value) { lookupItems_->SetSorted(Value); }

TqxTextEditViewStyle TqxCustomTextEditProperties::ViewStyle() const {
    // The style has no field of its own. It is read from the button layout mode and the hidden
    // cursor setting, and layouts 1 and 2 win over the cursor.
    switch (ButtonLayoutMode()) {
    case 1: return vsButtonsOnly;
    case 2: return vsButtonsAutoWidth;
    default: return hideCursor_ ? vsHideCursor : vsNormal;
    }
}

void TqxCustomTextEditProperties::SetViewStyle(TqxTextEditViewStyle Value) {
    if (Value == ViewStyle()) return;
    // Two settings change together here; the update keeps them in one batch, so that a style that
    // is only half applied is not reported in between.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    switch (Value) {
    case vsButtonsOnly: SetButtonLayoutMode(1); break;
    case vsButtonsAutoWidth: SetButtonLayoutMode(2); break;
    default: SetButtonLayoutMode(0); break;
    }
    // Both button styles hide the cursor as well, not only vsHideCursor, and that makes
    // GetTextEditingMode return qxtemNoEditing. Setting vsButtonsOnly gives layout 1 with a hidden
    // cursor; going back to vsNormal gives layout 0 and shows it again.
    SetHideCursor(Value != vsNormal);
}

// --- operations ------------------------------------------------------------------------

void TqxCustomTextEditProperties::FormatChanged() {
    // The field is true only while Changed runs, so code called from there can tell a change of
    // the regional formats from a change of a setting. The guard resets it even if Changed throws.
    formatChanging_ = true;
    TScopeExit done([this] { formatChanging_ = false; });
    Changed();
}

void TqxCustomTextEditProperties::GetDefaultDisplayValue(Variant& ADisplayValue) { ADisplayValue = String(); }

bool TqxCustomTextEditProperties::IsLookupItemText(const String& AText) {
    // The whole text is compared without regard to case: "apple" matches an item "Apple", but
    // "app" does not. Each call walks the list from the start until it finds a match.
    const String text = AnsiUpperCase(AText);
    for (Integer i = 0; i < lookupItems_->Count(); ++i)
        if (AnsiUpperCase(lookupItems_->Strings(i)) == text) return true;
    return false;
}

void TqxCustomTextEditProperties::GetDefaultDisplayFormat(String& AFormat) { AFormat.clear(); }

Integer TqxCustomTextEditProperties::GetDefaultMaxLength() {
    IqxEditDefaultValuesProvider* provider = Provider();
    return provider ? provider->DefaultMaxLength() : 0;
}

TClass TqxCustomTextEditProperties::GetLookupDataClass() const { return TqxCustomTextEditLookupData::StaticClass(); }

// Only two modes come from here. The two item modes that CanIncrementalSearch and
// IsDisplayValueValid also handle are not among them.
Byte TqxCustomTextEditProperties::GetTextEditingMode() { return hideCursor_ ? qxtemNoEditing : qxtemFreeText; }

bool TqxCustomTextEditProperties::CanIncrementalSearch() {
    // The IncrementalSearch setting counts only for free text. The item modes search regardless of
    // it, and an editor without text editing does not search at all.
    switch (GetTextEditingMode()) {
    case qxtemFreeText: return incrementalSearch_;
    case qxtemItemOrEmpty:
    case qxtemItemsOnly: return true;
    default: return false;
    }
}

// Picks how a value is written while it is edited. The first source that applies wins: the
// assigned edit format, the data's own text, the provider's edit format, then the display format.
// All three results are reset first, so the caller's earlier contents do not matter.
void TqxCustomTextEditProperties::GetEditingFormat(bool& AIsCurrency, bool& AUseDataText, String& AFormat,
                                                   TqxCustomEdit* AEdit) {
    AIsCurrency = false;
    AUseDataText = false;
    AFormat.clear();
    // An assigned edit format ends the search even when it is empty; the provider and the display
    // format are then not asked.
    if (AssignedValues()->EditFormat()) {
        AFormat = editFormat_;
        return;
    }
    IqxEditDefaultValuesProvider* provider = Provider();
    // A display format that is not numeric cannot format a number, so the data's text is used
    // instead. An in-place editor skips this step, while a missing edit counts as one that is not
    // in place.
    if ((!AEdit || !AEdit->IsInplace()) && provider && provider->HasNonNumericDisplayFormat()) {
        AUseDataText = true;
        return;
    }
    if (provider) {
        provider->DefaultEditFormat(AFormat);
        if (!AFormat.empty()) return;
    }
    // An assigned display format, even an empty one, rules out the currency case. Currency is
    // considered only when the provider supplies no display format either and the options do not
    // forbid it.
    if (AssignedValues()->DisplayFormat()) {
        AFormat = displayFormat_;
    } else if (provider) {
        provider->DefaultDisplayFormat(AFormat);
        if (AFormat.empty())
            AIsCurrency = (GetDisplayFormatOptions() & qxdfoNoCurrencyValue) == 0 && provider->DefaultCurrency();
    }
    // The display format found above is used for editing only if the setting allows it. The
    // currency result is kept, so with a currency default and no formats the caller gets currency
    // together with an empty format.
    if (!useDisplayFormatWhenEditing_) AFormat.clear();
}

String TqxCustomTextEditProperties::FormatValueForDisplay(const Variant& AValue, bool AEditFocused) {
    // Without focus only the display format matters. When there is one, a text value has to be a
    // number, or NumberOf raises EConvertError; without one the value's plain text is returned.
    if (!AEditFocused) {
        const String format = DisplayFormat();
        return format.empty() ? VarToStr(AValue) : FormatFloat(format, NumberOf(AValue));
    }
    bool isCurrency = false;
    bool useDataText = false;
    String format;
    GetEditingFormat(isCurrency, useDataText, format, nullptr);
    IqxEditDefaultValuesProvider* provider = Provider();
    // Decimal layouts take 1 to 18 significant digits.
    const int precision = std::clamp(provider ? provider->DefaultPrecision() : 15, 1, 18);
    TBcd number;
    if (isCurrency) {
        String text = VarToStr(AValue);
        // Text that cannot be read as a number is returned as it stands. Otherwise it gets a fixed
        // number of decimals: with CurrencyDecimals at 2, 12.5 ends in two decimal digits.
        if (TryStrToBcd(text, number)) text = BcdToStrF(number, ffFixed, precision, CurrencyDecimals);
        return text;
    }
    if (!format.empty()) return FormatFloat(format, NumberOf(AValue));
    String text = VarToStr(AValue);
    // With neither currency nor a format, a number is written in the general layout and grouped in
    // thousands only if the separator is in use. Other text passes through unchanged, without an
    // error.
    if (TryStrToBcd(text, number)) {
        text = BcdToStrF(number, ffGeneral, precision, 0);
        if (IsThousandSeparatorUsed(false)) InsertThousandSeparators(text);
    }
    return text;
}

void TqxCustomTextEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
    // Unformatted properties turn any value into its plain text. With formatting on, blank values
    // have to be sorted out before the number branch, because an empty string would fail in
    // StrToFloat. What is neither blank, a number nor a string raises EConvertError.
    if (!IsValueFormatted()) {
        ADisplayValue = VarToStr(AEditValue);
    } else if (VariantIsNullOrEmptyString(AEditValue)) {
        ADisplayValue = String();
    } else if (VariantHoldsNumber(AEditValue) || VarIsStr(AEditValue)) {
        ADisplayValue = FormatValueForDisplay(AEditValue, AEditFocused);
    } else {
        throw EConvertError(GetEditText(sqxEditNumericValueConvertError));
    }
}

void TqxCustomTextEditProperties::MakeDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                   bool AEditFocused) {
    // Works on a copy because IsEditValueValid may rewrite a string with the character case
    // applied. If the check fails, the text is made from the untouched original.
    Variant value = AEditValue;
    if (IsEditValueValid(value))
        EditValueToDisplayValue(value, ADisplayValue, AEditFocused);
    else
        ADisplayValue = VarToStr(AEditValue);  // a date shows as its date-time text
}

String TqxCustomTextEditProperties::GetDisplayText(const Variant& AEditValue, bool) {
    String text;
    // When the data brings its own display format, the value's text is taken as it is and
    // MakeDisplayValue is skipped. Masking and character case are still applied below.
    if (UsesDataDisplayFormat()) {
        text = VarToStr(AEditValue);
    } else {
        Variant displayValue;
        MakeDisplayValue(AEditValue, displayValue, false);
        text = VarToStr(displayValue);
    }
    DisplayValueToDisplayText(text);
    return text;
}

void TqxCustomTextEditProperties::DisplayValueToDisplayText(String& AText) {
    // Each character is replaced, so the length stays the same: "abc" becomes "***" when no
    // password character is set. Character case is skipped because the mask hides it.
    if (echoMode_ == eemPassword)
        AText.assign(AText.size(), passwordChar_ ? passwordChar_ : L'*');
    else
        ApplyCharCase(AText, charCase_);
}

bool TqxCustomTextEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool) {
    String text = VarToStr(ADisplayValue);
    const Byte mode = GetTextEditingMode();
    // An empty text passes in every mode. In the item modes any other text must match a lookup
    // item, provided lookup data is in use.
    if (!text.empty() && (mode == qxtemItemOrEmpty || mode == qxtemItemsOnly) && UseLookupData() &&
        !IsLookupItemText(text))
        return false;
    // Only an accepted value is written back, as a string in the configured case. A rejected one
    // leaves the caller's variant as it was.
    ApplyCharCase(text, charCase_);
    ADisplayValue = text;
    return true;
}

bool TqxCustomTextEditProperties::IsEditValueValid(Variant& AEditValue) {
    // Values that are not strings pass at once and keep their type. Sending a number through
    // IsDisplayValueValid would turn it into text.
    return !VarIsStr(AEditValue) || IsDisplayValueValid(AEditValue, false);
}

bool TqxCustomTextEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
    // Two values count as equal when they look the same: with the display format "0", 1.2 and 1.4
    // both show as 1.
    return GetDisplayText(AEditValue1, true) == GetDisplayText(AEditValue2, true);
}

Word TqxCustomTextEditProperties::GetCapabilityFlags() {
    return static_cast<Word>(TqxCustomEditProperties::GetCapabilityFlags() | qxecfTextEdit);
}

void TqxCustomTextEditProperties::AlignmentChanged(TObject* Sender) {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomEditProperties::AlignmentChanged(Sender);
}

void TqxCustomTextEditProperties::SetAlignment(TqxEditAlignment* Value) {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomEditProperties::SetAlignment(Value);
}

void TqxCustomTextEditProperties::GetValidateErrorText(Integer AErrorKind, String& AText) {
    if (AErrorKind == qxvekValueOutOfBounds)
        AText = GetEditText(sqxEditValueOutOfBounds);
    else
        TqxCustomEditProperties::GetValidateErrorText(AErrorKind, AText);
}

// --- value bounds ------------------------------------------------------------------------

// A bound counts when the bounds make a range, or, when they are reversed, when
// it is the only one assigned (a lone minimum of 5 with the maximum left at 0).
bool TqxCustomTextEditProperties::IsValueBoundDefined(Integer ABound) {
    const Extended maxValue = MaxValue();
    const Extended minValue = MinValue();
    // ABound is 0 for the minimum and anything else for the maximum. With only a minimum of 5
    // assigned and the maximum at 0, the minimum counts and the maximum does not. If both are
    // assigned in reverse, such as 10 and 2, neither counts, and equal bounds, such as the default
    // 0 and 0, set no limit.
    if (maxValue > minValue) return true;
    const TqxTextEditPropertiesValues* values = AssignedValues();
    if (maxValue < minValue && values->MinValue() != values->MaxValue())
        return ABound == 0 ? values->MinValue() : values->MaxValue();
    return false;
}

bool TqxCustomTextEditProperties::IsValueBoundsDefined() {
    const Extended maxValue = MaxValue();
    const Extended minValue = MinValue();
    if (maxValue > minValue) return true;
    const TqxTextEditPropertiesValues* values = AssignedValues();
    // True exactly when IsValueBoundDefined holds for at least one bound, so a change to the rule
    // in one method has to be made in the other too.
    return maxValue < minValue && values->MinValue() != values->MaxValue();
}

void TqxCustomTextEditProperties::CheckValueBounds(const Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                   TqxCustomEdit* AEdit) {
    Variant value = ADisplayValue;
    // The bounds apply to edit values, so an edit first converts the display value back, according
    // to whether it has the focus. Without an edit the display value itself is compared.
    if (AEdit) {
        value = Unassigned;
        AEdit->DisplayValueToEditValue(ADisplayValue, value, AEdit->InternalFocused());
    }
    if (!VariantHoldsNumber(value) && !VariantHoldsDate(value)) return;
    // Both bounds are inclusive, as only a value strictly outside is reported. With a lone minimum
    // of 5, 3 is an error, while 5 and 100 pass.
    const bool below = IsValueBoundDefined(0) && CompareVariants(value, Variant(MinValue())) < 0;
    const bool above = IsValueBoundDefined(1) && CompareVariants(value, Variant(MaxValue())) > 0;
    if (!below && !above) return;
    // The error is only ever raised here, not cleared, so one that the caller already had survives
    // a value within the bounds.
    AError = true;
    GetValidateErrorText(qxvekValueOutOfBounds, AErrorText);
}

void TqxCustomTextEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                       IqxEditValidation* AEdit) {
    // The cast gives null for a missing edit, and also for one that is not a TqxCustomEdit;
    // CheckValueBounds then compares the display value directly. The inherited validation runs
    // afterwards in any case and receives the error state found here.
    if (IsValueFormatted() && IsValueBoundsDefined())
        CheckValueBounds(ADisplayValue, AErrorText, AError, dynamic_cast<TqxCustomEdit*>(AEdit));
    TqxCustomEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

// --- number texts ----------------------------------------------------------------------

void ExtractExponentPart(String& S, String& AExponent) {
    // Cuts at the first E of either case and keeps the letter with the exponent: "1.5E+10" leaves
    // "1.5" in S and puts "E+10" in AExponent. Without an E, S stays whole and AExponent is
    // emptied.
    const size_t at = S.find_first_of(L"Ee");
    if (at == String::npos) {
        AExponent.clear();
        return;
    }
    AExponent = S.substr(at);
    S.erase(at);
}

void RemoveThousandSeparators(String& S) {
    // A separator of 0 stands for none, and the text is then left alone.
    if (ThousandSeparator != 0) std::erase(S, ThousandSeparator);
}

void InsertThousandSeparators(String& S) {
    // Blanks on either side are set apart and put back at the end, so that they do not count as
    // digits when the groups are formed.
    size_t start = 0;
    while (start < S.size() && IsBlank(S[start])) ++start;
    size_t end = S.size();
    while (end > start && IsBlank(S[end - 1])) --end;
    String body = S.substr(start, end - start);
    String exponent;
    // The exponent has to come off first, or its digits would be grouped as part of the integer
    // when there is no decimal separator.
    ExtractExponentPart(body, exponent);
    // Separators already present are dropped before regrouping, so a text that is grouped already
    // does not get them twice.
    RemoveThousandSeparators(body);
    if (ThousandSeparator != 0) {
        size_t integerEnd = body.find(DecimalSeparator);
        if (integerEnd == String::npos) integerEnd = body.size();
        // A leading sign is kept out of the grouping. Otherwise "-123" would get a separator right
        // after the minus.
        const size_t first = !body.empty() && (body[0] == L'-' || body[0] == L'+') ? 1 : 0;
        String grouped = body.substr(0, first);
        for (size_t i = first; i < integerEnd; ++i) {
            // Counts the digits left before the decimal separator. In "-1234567.89" integerEnd is
            // 8, so separators go before index 2, with 6 digits left, and index 5, with 3 left,
            // giving "-1,234,567.89" with a comma as separator.
            if (i > first && (integerEnd - i) % 3 == 0) grouped += ThousandSeparator;
            grouped += body[i];
        }
        body = grouped + body.substr(integerEnd);
    }
    S = S.substr(0, start) + body + exponent + S.substr(end);
}

TClass TqxCustomTextEditProperties::GetViewDataClass() const {
    // The class is looked up by name on the first call and the result is kept, so it must be
    // registered under exactly this name before then. GetViewInfoClass below repeats its lookup on
    // each call.
    static const TClass viewDataClass = GetClass(L"TqxCustomTextEditViewData");
    return viewDataClass;
}

TqxContainerViewInfoClass TqxCustomTextEditProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass(GetClass(L"TqxCustomTextEditViewInfo"));
}

TqxEditControlClass TqxCustomTextEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxTextEdit>(); }
