// The date edit: a masked text editor whose drop-down button opens the
// calendar in a popup. The edit value is a date (or Null); Date reads and
// writes it with the null date for Null. In date-only mode with SaveTime the
// editor keeps the time of day of the last value and puts it back on a newly
// typed or picked date. The settings and text conversions are those of
// TqxCustomDateEditProperties.
#pragma once

#include <memory>

#include "controls/editors/calendarcalc/date_edit_properties.h"

// The popup window: F4, Alt+Up and Alt+Down, and Esc from a calendar button
// or an unchanged time editor, reach the calendar whatever has the focus.
class TqxDateEditPopupWindow : public TqxPopupEditPopupWindow {
    QV_CLASS(TqxDateEditPopupWindow, TqxPopupEditPopupWindow)
public:
    explicit TqxDateEditPopupWindow(TControl* AOwnerControl);

    // Operations of the class, in their order.
    virtual bool IsCalendarKey(Word Key, TShiftState Shift);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TqxCustomDateEdit : public TqxCustomPopupEdit {
    QV_CLASS(TqxCustomDateEdit, TqxCustomPopupEdit)
public:
    explicit TqxCustomDateEdit(TComponent* AOwner);
    ~TqxCustomDateEdit() override;

    TqxCustomDateEditProperties* ActiveProperties() {
        return static_cast<TqxCustomDateEditProperties*>(GetActiveProperties());
    }
    TqxCustomDateEditProperties* Properties() const {
        return static_cast<TqxCustomDateEditProperties*>(TqxCustomPopupEdit::Properties());
    }
    TqxPopupCalendar* Calendar() const { return calendar_.get(); }
    // The editor's date when the popup last opened; the null date before.
    TDateTime PopupDate() const { return popupDate_; }
    // The kept time of day (0 for none).
    TDateTime SavedTime() const { return savedTime_; }
    void SetSavedTime(TDateTime Value) { savedTime_ = Value; }

    // The null date for Null and for what does not convert; never raises.
    TDateTime Date();
    void SetDate(TDateTime Value);
    // The display text as the edit value would take it; the null date for none.
    TDateTime TextToDate(const String& AText);
    // The date of the text being typed, else Date.
    TDateTime GetCurrentDate();
    // The calendar's pick written into the editor.
    void CalendarDateTimeChanged(TObject* Sender);
    // Validation of an empty entry: Null and no saved time, without the value setters.
    void ClearValueDirectly();

    // Overrides.
    void Clear() override { SetDate(NullDate); }
    void InternalSetEditValue(const Variant& Value) override;
    void StoreValidatedDisplayValue(const Variant& ADisplayValue) override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void ClampValueToBounds() override;
    void GetMessageText(String& AText) override { GetDisplayText(AText); }
    bool SetMessageText(const String& AText) override { return TrySetDisplayText(AText); }
    bool ValidateMaskChar(WideChar& AChar, Integer APosition) override;
    void ReapplyText() override {}
    void CreatePopupWindow() override;
    void DropDown() override;
    void DoInitPopup() override;
    void SetupPopupWindow() override;
    void PopupWindowShowed(TObject* Sender) override;
    void PopupWindowClosed(TObject* Sender) override;

protected:
    TqxCustomDateEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

private:
    void InitializeDateEdit();

    std::unique_ptr<TqxPopupCalendar> calendar_;
    TDateTime popupDate_ = NullDate;
    TDateTime savedTime_ = 0;
};

class TqxDateEdit : public TqxCustomDateEdit {
    QV_CLASS(TqxDateEdit, TqxCustomDateEdit)
public:
    explicit TqxDateEdit(TComponent* AOwner);

    TqxDateEditProperties* Properties() const {
        return static_cast<TqxDateEditProperties*>(TqxCustomDateEdit::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxDateEditProperties* Value) { TqxCustomDateEdit::Properties()->Assign(Value); }
};
