// The currency editor: a single-line text editor whose edit value is a number
// (a Double, or Null when Nullable). Unfocused it shows the number through its
// display format (the locale's currency format when none is assigned), focused
// as plain digits; typing is filtered character by character so that the text
// stays a convertible number with at most DecimalPlaces decimals.
#pragma once

#include "controls/editcore/text_edit.h"
#include "controls/editcore/text_edit_properties.h"

class TqxCustomCurrencyEditProperties : public TqxCustomTextEditProperties {
    QV_CLASS(TqxCustomCurrencyEditProperties, TqxCustomTextEditProperties)
public:
    explicit TqxCustomCurrencyEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    // A plain field: changing it notifies nobody.
    Integer DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(Integer Value) { decimalPlaces_ = Value; }
    bool Nullable() const { return nullable_; }
    void SetNullable(bool Value);
    const String& NullString() const { return nullString_; }
    void SetNullString(const String& Value);
    bool UseThousandSeparator() const { return useThousandSeparator_; }
    void SetUseThousandSeparator(bool Value);

    // The editor's one conversion of a text to a number: thousand separators
    // dropped, the locale's decimal separator; 0 or a magnitude within the
    // Double range (4.9406564584124654e-324 .. 1.7e308).
    static bool TryTextToValue(const String& AText, double& AValue);

    // Overrides.
    Byte GetDisplayFormatOptions() override { return qxdfoSupports | qxdfoNoCurrencyValue; }
    TqxEditControlClass GetEditClass() const override;
    Byte GetDataValueKind(bool AEditFocused) override;
    void GetDefaultDisplayFormat(String& AFormat) override;
    bool IsThousandSeparatorUsed(bool AFlag) override { return !AFlag && useThousandSeparator_; }
    bool IsValueFormatted() override { return true; }
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;

private:
    // A format in effect while focused, or the data source's text: typed text is then not checked.
    bool EditsThroughFormat(TqxCustomEdit* AEdit);

    Integer decimalPlaces_ = 2;
    bool nullable_ = true;
    String nullString_;
    bool useThousandSeparator_ = false;
};

class TqxCurrencyEditProperties : public TqxCustomCurrencyEditProperties {
    QV_CLASS(TqxCurrencyEditProperties, TqxCustomCurrencyEditProperties)
public:
    explicit TqxCurrencyEditProperties(TPersistent* AOwner) : TqxCustomCurrencyEditProperties(AOwner) {}
};

class TqxCustomCurrencyEdit : public TqxCustomTextEdit {
    QV_CLASS(TqxCustomCurrencyEdit, TqxCustomTextEdit)
public:
    explicit TqxCustomCurrencyEdit(TComponent* AOwner);

    TqxCustomCurrencyEditProperties* ActiveProperties() {
        return static_cast<TqxCustomCurrencyEditProperties*>(GetActiveProperties());
    }

    // 0 for Null and for a text that is no number.
    double GetValue();
    // Clamped to a bound only where that bound counts as defined.
    void SetValue(double Value);
    double Value() { return GetValue(); }

    // Overrides.
    bool IsValidChar(WideChar AChar) override;
    void DoEditKeyPress(WideChar& Key) override;
    void PropertiesChanged(TObject* Sender) override;
    void PasteFromClipboard() override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;

protected:
    TqxCustomCurrencyEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

private:
    void InitializeCurrencyEdit();
};

class TqxCurrencyEdit : public TqxCustomCurrencyEdit {
    QV_CLASS(TqxCurrencyEdit, TqxCustomCurrencyEdit)
public:
    explicit TqxCurrencyEdit(TComponent* AOwner);

    TqxCurrencyEditProperties* Properties() const {
        return static_cast<TqxCurrencyEditProperties*>(TqxCustomCurrencyEdit::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxCurrencyEditProperties* Value) { TqxCustomCurrencyEdit::Properties()->Assign(Value); }
};
