// TMonthListBox: the small list a press on the calendar's month title opens.
// In months mode it lists January to December of the shown year and a click
// picks one; in years mode it lists seven months with their years around the
// shown one, holds the mouse capture from the press that opened it, scrolls
// while the pointer is held above or below it (faster the further away) and
// picks the month under the pointer on release.
#pragma once

#include <memory>

#include "controls/editcore/edit_popup_window.h"
#include "controls/foundation/timers.h"

class TqxCustomCalendar;

class TMonthListBox : public TqxCustomPopupWindow {
    QV_CLASS(TMonthListBox, TqxCustomPopupWindow)
public:
    // The calendar is the owner control.
    explicit TMonthListBox(TqxCustomCalendar* ACalendar);
    ~TMonthListBox() override;

    TqxCustomCalendar* Calendar() const { return calendar_; }
    Integer Year() const { return year_; }
    Integer Month() const { return month_; }
    Integer ItemCount() const { return itemCount_; }
    Integer ItemHeight() const { return itemHeight_; }
    Integer FirstOffset() const { return firstOffset_; }
    void SetFirstOffset(Integer AValue);
    Integer ItemIndex() const { return itemIndex_; }
    void SetItemIndex(Integer AIndex);
    TqxTimer* Timer() const { return timer_.get(); }
    // The calendar's ArrowsForYear off or its YearsInMonthList on.
    bool IsYearsMode() const;
    // The year and month AOffset months from (Year, Month).
    void ItemYearMonth(Integer AOffset, Integer& AYear, Integer& AMonth) const;
    // The 1st of the highlighted month; the null date with none.
    TDateTime GetSelectedDate() const;
    void TimerTick(TObject* Sender);

    // Overrides.
    void CalculatePosition(TPoint& P) override;
    void ClosePopup() override;
    void DoShowed() override;
    void PopupFor(TWinControl* AFocusControl) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Click() override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;

private:
    TqxCustomCalendar* calendar_;
    Integer year_ = 0;
    Integer month_ = 0;
    Integer itemCount_ = 12;
    Integer firstOffset_ = 0;
    Integer itemIndex_ = -1;
    Integer itemHeight_ = 0;
    Integer scrollSign_ = 1;
    std::unique_ptr<TqxTimer> timer_;
    Integer popupLeft_ = 0;
    Integer popupTop_ = 0;
};
