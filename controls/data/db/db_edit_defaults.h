// Editor defaults taken from one TField: an editor bound to a data set field
// shows the field's alignment, formats, mask, limits and rules unless its own
// properties say otherwise. With the field's data set closed (or no field) the
// answers are the fixed ones, except precision and currency.
#pragma once

#include <memory>

#include "controls/editcore/edit_properties.h"

class TField;
class TqxFreeNotificator;
class TComponent;

class TqxCustomDBEditDefaultValuesProvider : public TqxCustomEditDefaultValuesProvider {
    QV_CLASS(TqxCustomDBEditDefaultValuesProvider, TqxCustomEditDefaultValuesProvider)
public:
    explicit TqxCustomDBEditDefaultValuesProvider(TPersistent* AOwner = nullptr);
    ~TqxCustomDBEditDefaultValuesProvider() override;

    // Not owned; cleared when the field is destroyed.
    TField* Field() const { return field_; }
    void SetField(TField* AValue);

    TAlignment DefaultAlignment() override;
    Byte DefaultBlobKind() override;
    bool CanModify() override;
    void DefaultDisplayFormat(String& AResult) override;
    void DefaultEditFormat(String& AResult) override;
    void DefaultEditMask(String& AResult) override;
    bool DefaultIsFloatValue() override;
    Integer DefaultMaxLength() override;
    Extended DefaultMaxValue() override;
    Extended DefaultMinValue() override;
    Integer DefaultPrecision() override;
    bool DefaultReadOnly() override;
    bool DefaultRequired() override;
    bool IsBlob() override;
    bool DefaultCurrency() override;
    bool IsDataAvailable() override;
    bool IsDataBound() override { return true; }
    bool IsDisplayFormatDefined(bool AIsCurrencyAccepted) override;
    bool HasNonNumericDisplayFormat() override;
    bool IsCharAllowed(WideChar AChar) override;

private:
    void FieldFreed(TComponent* AComponent);
    // A limit of a numeric field as the editor takes it.
    Extended FieldLimit(bool AMaximum, Extended ABase);

    TField* field_ = nullptr;
    std::unique_ptr<TqxFreeNotificator> freeNotificator_;
};
