// TqxTimeEdit: the time of day in a fixed-position masked text (09:05:30, or
// 09:05:30 PM in 12-hour form). A spin editor whose number is the seconds since
// midnight: buttons, arrow and page keys and the wheel step the hour, minute,
// second or AM/PM part under the caret, and each typed digit is checked so
// that every part stays in range. The edit value is a date-time; the date of
// a value assigned from outside is kept and put back when the time changes.
// One process-wide listener keeps the 12-hour masks in line with the regional
// AM and PM designators.
#pragma once

#include "controls/editors/buttonspin/spin_edit.h"

QV_ENUM(TqxTimeEditTimeFormat, tfHourMinSec, tfHourMin, tfHour)

// Part kinds of TqxTimePartInfo.
constexpr Integer qxtpHour = 0;
constexpr Integer qxtpMinute = 1;
constexpr Integer qxtpSecond = 2;
constexpr Integer qxtpAmPm = 3;

struct TqxTimePartInfo {
    Integer Kind = qxtpHour;
    // 1-based position of the part's first character in the text.
    Integer Start = 1;
    Integer Length = 2;
    // 0 "A" and "P", 1 "AM" and "PM", 2 the regional designators.
    Byte DesignatorKind = 2;
    bool Use24HourFormat = true;
};

class TqxTimeEditMaskMode : public TqxMaskEditStandardMode {
    QV_CLASS(TqxTimeEditMaskMode, TqxMaskEditStandardMode)
public:
    using TqxMaskEditStandardMode::TqxMaskEditStandardMode;

    // No blank in the AM/PM part.
    WideChar GetBlankChar(Integer APosition) override;
};

// A time edit's value type is assigned from the start.
class TqxTimeEditPropertiesValues : public TqxSpinEditPropertiesValues {
    QV_CLASS(TqxTimeEditPropertiesValues, TqxSpinEditPropertiesValues)
public:
    explicit TqxTimeEditPropertiesValues(TPersistent* AOwner) : TqxSpinEditPropertiesValues(AOwner) {
        valueType_ = true;
    }
};

class TqxCustomTimeEditProperties : public TqxCustomSpinEditProperties {
    QV_CLASS(TqxCustomTimeEditProperties, TqxCustomSpinEditProperties)
public:
    explicit TqxCustomTimeEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    bool AutoCorrectHours() const { return autoCorrectHours_; }
    void SetAutoCorrectHours(bool Value) { autoCorrectHours_ = Value; }
    bool ShowDate() const { return showDate_; }
    void SetShowDate(bool Value);
    TqxTimeEditTimeFormat TimeFormat() const { return timeFormat_; }
    void SetTimeFormat(TqxTimeEditTimeFormat Value);
    bool Use24HourFormat() const { return use24HourFormat_; }
    void SetUse24HourFormat(bool Value);
    bool UseTimeFormatWhenUnfocused() const { return useTimeFormatWhenUnfocused_; }
    void SetUseTimeFormatWhenUnfocused(bool Value);

    // The pattern of the table for TimeFormat and the hour form.
    String CurrentFormat() const;
    // The part at APosition (1-based): qxtpHour .. qxtpAmPm.
    Integer GetTimePart(Integer APosition);
    // A time in the current format, trailing blanks removed.
    String FormatTime(TDateTime ATime) const;

    // Operations of the class, in their order.
    virtual void GetTimePartInfo(Integer APosition, TqxTimePartInfo& AInfo);
    virtual Integer GetTimePartLength(Integer) { return 2; }
    virtual Integer GetTimePartStart(Integer APart);
    virtual Byte GetDesignatorKind() { return 2; }

    // Overrides.
    TqxEditControlClass GetEditClass() const override;
    TqxMaskEditModeClass GetModeClass(TqxEditMaskKind AMaskKind) const override;
    Byte GetDisplayFormatOptions() override { return 3; }
    bool IsValueFormatted() override { return false; }
    Byte GetDataValueKind(bool AEditFocused) override { return IsDataDisplayFormatUsed(AEditFocused) ? 1 : 0; }
    bool CanClampToBounds() override { return false; }
    bool ChecksNumericText() override { return false; }
    void NormalizeValue(const Variant&, Variant& AResult) override { AResult = Variant(0); }
    bool KeepSelectionOnSpin() override { return true; }
    void FormatChanged() override;
    void GetDefaultDisplayValue(Variant& ADisplayValue) override;
    bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;
    bool IsEditValueValid(Variant& AEditValue) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;

private:
    void UpdateMask();

    bool autoCorrectHours_ = true;
    bool showDate_ = false;
    TqxTimeEditTimeFormat timeFormat_ = tfHourMinSec;
    bool use24HourFormat_ = true;
    bool useTimeFormatWhenUnfocused_ = true;
};

class TqxTimeEditProperties : public TqxCustomTimeEditProperties {
    QV_CLASS(TqxTimeEditProperties, TqxCustomTimeEditProperties)
public:
    explicit TqxTimeEditProperties(TPersistent* AOwner) : TqxCustomTimeEditProperties(AOwner) {}
};

class TqxCustomTimeEdit;

// The digit and designator entry rule for the part AInfo describes, editing
// AEdit's text: False refuses AChar; #0 in AChar means the text was edited here.
bool ValidateTimePartChar(TqxCustomMaskEdit* AEdit, WideChar& AChar, Integer APosition, const TqxTimePartInfo& AInfo);

class TqxCustomTimeEdit : public TqxCustomSpinEdit {
    QV_CLASS(TqxCustomTimeEdit, TqxCustomSpinEdit)
public:
    explicit TqxCustomTimeEdit(TComponent* AOwner);

    TqxCustomTimeEditProperties* ActiveProperties() {
        return static_cast<TqxCustomTimeEditProperties*>(GetActiveProperties());
    }
    // The whole days of the last value assigned from outside.
    double DatePart() const { return datePart_; }
    TDateTime Time();
    void SetTime(TDateTime Value);

    // Overrides.
    void Clear() override { SetTime(0); }
    bool IsValidChar(WideChar) override { return true; }
    void GetMessageText(String& AText) override { GetDisplayText(AText); }
    bool SetMessageText(const String& AText) override { return TrySetDisplayText(AText); }
    void InternalSetDisplayValue(const Variant& Value) override;
    void InternalSetEditValue(const Variant& Value) override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void PropertiesChanged(TObject* Sender) override;
    bool ValidateMaskChar(WideChar& AChar, Integer APosition) override;
    double GetIncrement(Byte AButton) override;
    Variant GetValue() override;
    void ValueToText(const Variant& V, String& AText) override;
    void SetValue(const Variant& V) override;
    bool DoStep(Byte AButton) override;

protected:
    TqxCustomTimeEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

private:
    double datePart_ = 0;
};

class TqxTimeEdit : public TqxCustomTimeEdit {
    QV_CLASS(TqxTimeEdit, TqxCustomTimeEdit)
public:
    explicit TqxTimeEdit(TComponent* AOwner);

    TqxTimeEditProperties* Properties() const {
        return static_cast<TqxTimeEditProperties*>(TqxCustomTimeEdit::Properties());
    }
    TqxTimeEditProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxTimeEditProperties* Value) { TqxCustomTimeEdit::Properties()->Assign(Value); }
    Variant GetEditValueProp() { return EditValue(); }
    void SetEditValueProp(const Variant& Value) { SetEditValue(Value); }
};
