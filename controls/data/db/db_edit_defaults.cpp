/*
 * Supplies an editor's defaults, such as alignment, formats, limits and read-only state, from the
 * data set field the editor works on. SetField keeps a pointer to that field, and a free
 * notificator clears it through FieldFreed when the field goes away. Apart from precision and
 * currency, which need just the field, the answers depend on IsDataAvailable; without an open data
 * set they come from the inherited provider or are a fixed false or 0. Properties that exist in
 * certain field classes are reached by casting the field, and a class that lacks them falls back
 * in the same way.
 */
#include "controls/data/db/db_edit_defaults.h"

#include "controls/data/db/db_fields.h"
#include "controls/data/db/field_cast.h"
#include "controls/foundation/shared_classes.h"
#include "framework/data/data_set.h"
#include "framework/data/field_types.h"
#include "framework/rtl/float_format.h"

namespace {

// The `currency` property of the float-like and aggregate fields.
bool FieldCurrency(TField* AField, bool& ACurrency) {
    // A false result means that the class has no such property and leaves ACurrency untouched. It
    // differs from a currency that is switched off, which returns true with ACurrency false.
    if (auto* f = As<TFloatField>(AField))
        ACurrency = f->currency();
    else if (auto* b = As<TBCDField>(AField))
        ACurrency = b->currency();
    else if (auto* a = As<TAggregateField>(AField))
        ACurrency = a->currency();
    else if (auto* m = As<TFMTBCDField>(AField))
        ACurrency = m->currency();
    else
        return false;
    return true;
}

// Covers the same four classes as FieldCurrency. For others, such as integer fields, it returns
// false and APrecision keeps its value, so the caller can use the inherited precision.
bool FieldPrecision(TField* AField, Integer& APrecision) {
    if (auto* f = As<TFloatField>(AField))
        APrecision = f->Precision();
    else if (auto* b = As<TBCDField>(AField))
        APrecision = b->Precision();
    else if (auto* a = As<TAggregateField>(AField))
        APrecision = a->Precision();
    else if (auto* m = As<TFMTBCDField>(AField))
        APrecision = m->Precision();
    else
        return false;
    return true;
}

}  // namespace

QV_DEFINE_CLASS(TqxCustomDBEditDefaultValuesProvider) {}

TqxCustomDBEditDefaultValuesProvider::TqxCustomDBEditDefaultValuesProvider(TPersistent* AOwner)
    : TqxCustomEditDefaultValuesProvider(AOwner), freeNotificator_(std::make_unique<TqxFreeNotificator>(nullptr)) {
    freeNotificator_->OnFreeNotification = {this, &TqxCustomDBEditDefaultValuesProvider::FieldFreed};
}

TqxCustomDBEditDefaultValuesProvider::~TqxCustomDBEditDefaultValuesProvider() = default;

void TqxCustomDBEditDefaultValuesProvider::SetField(TField* AValue) {
    if (field_ == AValue) return;
    // The old field must be unregistered before field_ is overwritten, because field_ is what
    // identifies the sender to remove.
    if (field_) freeNotificator_->RemoveSender(field_);
    field_ = AValue;
    if (field_) freeNotificator_->AddSender(field_);
}

void TqxCustomDBEditDefaultValuesProvider::FieldFreed(TComponent* AComponent) {
    if (AComponent == field_) field_ = nullptr;
}

// The checks run from field to data set to its state, each guarding the next. A field on a closed
// data set counts as unavailable.
bool TqxCustomDBEditDefaultValuesProvider::IsDataAvailable() {
    return field_ && field_->DataSet() && field_->DataSet()->Active();
}

TAlignment TqxCustomDBEditDefaultValuesProvider::DefaultAlignment() {
    return IsDataAvailable() ? field_->Alignment() : TqxCustomEditDefaultValuesProvider::DefaultAlignment();
}

Byte TqxCustomDBEditDefaultValuesProvider::DefaultBlobKind() {
    if (!IsDataAvailable()) return 0;
    switch (field_->DataType()) {
    case ftMemo:
    case ftFmtMemo: return 3;
    case ftGraphic: return 2;
    case ftParadoxOle:
    case ftDBaseOle: return 4;
    // Also the answer without an open data set, so 0 alone does not tell an unlisted type from
    // missing data.
    default: return 0;
    }
}

bool TqxCustomDBEditDefaultValuesProvider::CanModify() {
    if (!IsDataAvailable()) return false;
    // A lookup field may refuse modification itself and still be editable when
    // CanModifyLookupField agrees; a read-only field is refused in either case.
    return !DefaultReadOnly() && (field_->CanModify() || (field_->Lookup() && CanModifyLookupField(field_)));
}

void TqxCustomDBEditDefaultValuesProvider::DefaultDisplayFormat(String& AResult) {
    // Date fields are not numeric and take the inherited branch; HasNonNumericDisplayFormat relies
    // on this.
    if (auto* numeric = IsDataAvailable() ? As<TNumericField>(field_) : nullptr)
        AResult = numeric->DisplayFormat();
    else
        TqxCustomEditDefaultValuesProvider::DefaultDisplayFormat(AResult);
}

void TqxCustomDBEditDefaultValuesProvider::DefaultEditFormat(String& AResult) {
    if (auto* numeric = IsDataAvailable() ? As<TNumericField>(field_) : nullptr)
        AResult = numeric->EditFormat();
    else
        TqxCustomEditDefaultValuesProvider::DefaultEditFormat(AResult);
}

void TqxCustomDBEditDefaultValuesProvider::DefaultEditMask(String& AResult) {
    if (IsDataAvailable())
        AResult = field_->EditMask();
    else
        TqxCustomEditDefaultValuesProvider::DefaultEditMask(AResult);
}

bool TqxCustomDBEditDefaultValuesProvider::DefaultIsFloatValue() {
    if (!IsDataAvailable()) return TqxCustomEditDefaultValuesProvider::DefaultIsFloatValue();
    const TFieldType type = field_->DataType();
    return type == ftFloat || type == ftCurrency || type == ftBCD;
}

Integer TqxCustomDBEditDefaultValuesProvider::DefaultMaxLength() {
    // Size is a text length just for string types; for a BCD field, for example, it is the number
    // of decimals.
    if (IsDataAvailable() && (field_->DataType() == ftString || field_->DataType() == ftWideString))
        return field_->Size();
    return TqxCustomEditDefaultValuesProvider::DefaultMaxLength();
}

// ABase is the inherited limit, returned when no data is available or the field is not an integer,
// float or BCD one.
Extended TqxCustomDBEditDefaultValuesProvider::FieldLimit(bool AMaximum, Extended ABase) {
    if (!IsDataAvailable()) return ABase;
    if (auto* integer = As<TIntegerField>(field_)) return AMaximum ? integer->MaxValue() : integer->MinValue();
    if (auto* real = As<TFloatField>(field_)) {
        // The limit as the field's precision shows it, so that the editor
        // accepts exactly what the field displays.
        const Extended limit = AMaximum ? real->MaxValue() : real->MinValue();
        // Rounds by way of text: a maximum of 1234.567 with precision 4 becomes "1235" and so
        // 1235. A limit can therefore end up slightly beyond the field's own.
        return StrToFloat(FloatToStrF(limit, ffGeneral, real->Precision(), real->Precision()));
    }
    if (auto* bcd = As<TBCDField>(field_)) return (AMaximum ? bcd->MaxValue() : bcd->MinValue()).ToDouble();
    return ABase;
}

Extended TqxCustomDBEditDefaultValuesProvider::DefaultMaxValue() {
    // The qualified call fetches the inherited limit up front, as the fallback for FieldLimit.
    return FieldLimit(true, TqxCustomEditDefaultValuesProvider::DefaultMaxValue());
}

Extended TqxCustomDBEditDefaultValuesProvider::DefaultMinValue() {
    return FieldLimit(false, TqxCustomEditDefaultValuesProvider::DefaultMinValue());
}

Integer TqxCustomDBEditDefaultValuesProvider::DefaultPrecision() {
    Integer precision = 0;
    if (field_ && FieldPrecision(field_, precision)) return precision;
    return TqxCustomEditDefaultValuesProvider::DefaultPrecision();
}

bool TqxCustomDBEditDefaultValuesProvider::DefaultCurrency() {
    bool currency = false;
    // The field's own setting wins even when it is false; the inherited default serves classes
    // without the property.
    if (field_ && FieldCurrency(field_, currency)) return currency;
    return TqxCustomEditDefaultValuesProvider::DefaultCurrency();
}

bool TqxCustomDBEditDefaultValuesProvider::DefaultReadOnly() {
    return IsDataAvailable() ? field_->ReadOnly() : TqxCustomEditDefaultValuesProvider::DefaultReadOnly();
}

bool TqxCustomDBEditDefaultValuesProvider::DefaultRequired() {
    return IsDataAvailable() ? field_->Required() : TqxCustomEditDefaultValuesProvider::DefaultRequired();
}

bool TqxCustomDBEditDefaultValuesProvider::IsBlob() { return IsDataAvailable() && field_->IsBlob(); }

bool TqxCustomDBEditDefaultValuesProvider::IsDisplayFormatDefined(bool AIsCurrencyAccepted) {
    // With an OnGetText handler the field's text comes from that handler, so no display format is
    // reported.
    if (!IsDataAvailable() || field_->OnGetText()) return false;
    bool currency = false;
    // A float field with currency on and an empty DisplayFormat returns true here if
    // AIsCurrencyAccepted is set; otherwise it falls through to the numeric test and returns
    // false. Aggregates apply the same rule in their own branch below.
    if (AIsCurrencyAccepted && (As<TFloatField>(field_) || As<TBCDField>(field_) || As<TFMTBCDField>(field_)) &&
        FieldCurrency(field_, currency) && currency)
        return true;
    if (auto* date = As<TDateTimeField>(field_)) return !date->DisplayFormat().empty();
    if (auto* aggregate = As<TAggregateField>(field_))
        return !aggregate->DisplayFormat().empty() || (AIsCurrencyAccepted && aggregate->currency());
    if (auto* numeric = As<TNumericField>(field_)) return !numeric->DisplayFormat().empty();
    return false;
}

bool TqxCustomDBEditDefaultValuesProvider::HasNonNumericDisplayFormat() {
    if (!IsDataAvailable()) return false;
    String format;
    DefaultDisplayFormat(format);
    // A format exists, yet DefaultDisplayFormat did not deliver it. A float field with "0.00"
    // gives false because format is filled; a date field with "dd.mm.yyyy" gives true as long as
    // the inherited DefaultDisplayFormat leaves format empty.
    return IsDisplayFormatDefined(false) && format.empty();
}

bool TqxCustomDBEditDefaultValuesProvider::IsCharAllowed(WideChar AChar) {
    return IsDataAvailable() ? field_->IsValidChar(AChar) : TqxCustomEditDefaultValuesProvider::IsCharAllowed(AChar);
}
