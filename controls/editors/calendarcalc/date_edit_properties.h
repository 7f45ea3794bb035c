// The date edit's settings: which calendar the popup shows, how a date is
// typed (free text, the locale's standard mask, or the locale's regular
// expression with the date words), how a date becomes text and text a date,
// what an unconvertible entry becomes (DateOnError) and the MinDate..MaxDate
// bounds. The null date (and Null) shows as the empty text.
#pragma once

#include "controls/editors/calendarcalc/calendar.h"
#include "controls/editors/dropdown/popup_edit.h"

QV_ENUM(TDateOnError, deNoChange, deToday, deNull)
QV_ENUM(TqxInputKind, ikStandard, ikMask, ikRegExpr)

class TqxCustomDateEdit;

// A date or number variant as a date-time; the null date too.
TDateTime VariantToDateTime(const Variant& AValue);

// The text settings' flags and whether DateButtons and InputKind were assigned;
// MaxDate and MinDate are the MaxValue and MinValue flags.
class TqxDateEditPropertiesValues : public TqxTextEditPropertiesValues {
    QV_CLASS(TqxDateEditPropertiesValues, TqxTextEditPropertiesValues)
public:
    explicit TqxDateEditPropertiesValues(TPersistent* AOwner) : TqxTextEditPropertiesValues(AOwner) {}

    void Assign(TPersistent* Source) override;
    void RestoreDefaults() override;

    bool DateButtons() const { return dateButtons_; }
    void SetDateButtons(bool Value);
    bool InputKind() const { return inputKind_; }
    void SetInputKind(bool Value);
    bool MaxDate() const { return MaxValue(); }
    void SetMaxDate(bool Value) { SetMaxValue(Value); }
    bool MinDate() const { return MinValue(); }
    void SetMinDate(bool Value) { SetMinValue(Value); }
    bool IsMaxDateStored() const;
    bool IsMinDateStored() const;

private:
    bool dateButtons_ = false;
    bool inputKind_ = false;
};

// A standard mask whose empty time digits show "0" (the date digits a blank).
class TqxDateEditMaskStandardMode : public TqxMaskEditStandardMode {
    QV_CLASS(TqxDateEditMaskStandardMode, TqxMaskEditStandardMode)
public:
    using TqxMaskEditStandardMode::TqxMaskEditStandardMode;

    WideChar GetBlankChar(Integer APosition) override;
};

class TqxCustomDateEditProperties : public TqxCustomPopupEditProperties {
    QV_CLASS(TqxCustomDateEditProperties, TqxCustomPopupEditProperties)
public:
    explicit TqxCustomDateEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    TqxDateEditPropertiesValues* AssignedValues() const;

    bool ArrowsForYear() const { return arrowsForYear_; }
    void SetArrowsForYear(bool Value);
    // The assigned buttons, else by Kind: Clear and Today, or Clear and Now.
    TDateButtons DateButtons() const;
    void SetDateButtons(TDateButtons Value);
    bool IsDateButtonsStored() const { return AssignedValues()->DateButtons(); }
    TDateOnError DateOnError() const { return dateOnError_; }
    void SetDateOnError(TDateOnError Value);
    // The assigned kind, else by Kind: ikRegExpr for dates, ikMask with the time.
    TqxInputKind InputKind() const;
    void SetInputKind(TqxInputKind Value);
    bool IsInputKindStored() const { return AssignedValues()->InputKind(); }
    TqxCalendarKind Kind() const { return kind_; }
    void SetKind(TqxCalendarKind Value);
    // The value bounds (MaxValue and MinValue); 0 is no bound.
    TDateTime MaxDate() const { return MaxValue(); }
    void SetMaxDate(TDateTime Value) { SetMaxValue(Value); }
    TDateTime MinDate() const { return MinValue(); }
    void SetMinDate(TDateTime Value) { SetMinValue(Value); }
    bool SaveTime() const { return saveTime_; }
    void SetSaveTime(bool Value);
    bool ShowTime() const { return showTime_; }
    void SetShowTime(bool Value);
    bool YearsInMonthList() const { return yearsInMonthList_; }
    void SetYearsInMonthList(bool Value);

    // The mask kind and mask of InputKind and Kind, from the format controller.
    void UpdateEditMask();
    // The mask's empty text; focused in the date-time mask the time part shows as zero.
    String GetEmptyDisplayText(bool AEditFocused);
    // Whether a text of D shows its time part.
    bool ShowsTimePart(bool AEditFocused, TDateTime D) const;
    // The text as a date variant; Null for an empty text or none (today or now
    // with deToday). Knows no date words.
    void TextToDateValue(const String& AText, Variant& AValue);
    // The text the focused editor shows for D (mask-shaped with ikMask).
    String DateToFocusedText(TDateTime D);

    // Operations of the class, in their order.
    virtual WideChar GetMaskBlankChar(Integer APosition);
    virtual bool GetTimePartAt(Integer APosition, TqxTimePartInfo& APart);

    // Overrides.
    void Changed() override;
    void FormatChanged() override { Changed(); }
    TqxEditControlClass GetEditClass() const override;
    TqxCustomEditPopupWindowClass GetPopupWindowClass() const override;
    TqxMaskEditModeClass GetModeClass(TqxEditMaskKind AMaskKind) const override;
    Byte GetDisplayFormatOptions() override { return qxdfoSupports | qxdfoNoCurrencyValue; }
    Byte GetDataValueKind(bool AEditFocused) override { return IsDataDisplayFormatUsed(AEditFocused) ? 1 : 0; }
    bool IsValueFormatted() override { return true; }
    bool IsValueBoundDefined(Integer ABound) override;
    bool IsValueBoundsDefined() override;
    bool PostOnPopupClosed() override { return true; }
    bool IsPopupSizeAdjustable() override { return false; }
    bool IsEditValueValid(Variant& AEditValue) override;
    bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;

protected:
    TqxCustomDateEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);

private:
    bool UsesDerivedDateTimeMask() const;
    // The date-time text of D, or of its date part when no time part shows.
    TDateTime ShownDate(bool AEditFocused, TDateTime D) const;

    bool arrowsForYear_ = true;
    TDateButtons dateButtons_;
    TDateOnError dateOnError_ = deNoChange;
    TqxInputKind inputKind_ = ikRegExpr;
    TqxCalendarKind kind_ = ckDate;
    bool saveTime_ = true;
    bool showTime_ = true;
    bool yearsInMonthList_ = true;
};

class TqxDateEditProperties : public TqxCustomDateEditProperties {
    QV_CLASS(TqxDateEditProperties, TqxCustomDateEditProperties)
public:
    explicit TqxDateEditProperties(TPersistent* AOwner) : TqxCustomDateEditProperties(AOwner) {}
};
