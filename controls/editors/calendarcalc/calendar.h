// The month calendar: a title of month and year between arrows, a row of day
// names, a fixed grid of 6 weeks by 7 days and a row of buttons ("Today",
// "Clear"; in date-and-time mode also "Now" and "OK", with a band showing the
// selected date and time, a clock and a time editor). A press on the month
// title opens the month list. The control sizes itself: every resize request
// is answered with its calculated size. TqxPopupCalendar is the one the date
// edit places in its popup; it closes the popup through OnHidePopup.
#pragma once

#include <array>
#include <memory>

#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/buttonspin/time_edit.h"
#include "controls/editors/calendarcalc/calendar_dates.h"
#include "controls/editors/calendarcalc/clock.h"
#include "controls/editors/dropdown/edit_popup_window.h"
#include "controls/foundation/held_press.h"
#include "controls/foundation/mouse_tracking.h"
#include "controls/foundation/timers.h"

class TMonthListBox;
class TqxCustomDateEdit;
class TqxDateEditPopupWindow;

QV_ENUM(TqxCalendarKind, ckDate, ckDateTime)
QV_ENUM(TCalendarButton, btnClear, btnNow, btnToday, btnOk)
using TDateButton = TCalendarButton;
QV_SET(TDateButtons, TDateButton)

using TqxCalendarHidePopupEvent = TEvent<void(TObject* Sender, TqxPopupCloseReason AReason)>;

class TqxCustomCalendar : public TqxControl {
    QV_CLASS(TqxCustomCalendar, TqxControl)
public:
    explicit TqxCustomCalendar(TComponent* AOwner);
    ~TqxCustomCalendar() override;

    bool ArrowsForYear() const { return arrowsForYear_; }
    void SetArrowsForYear(bool Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    TqxCalendarKind Kind() const { return kind_; }
    void SetKind(TqxCalendarKind Value);
    TDateButtons DateButtons() const { return dateButtons_; }
    void SetDateButtons(TDateButtons Value);
    bool YearsInMonthList() const { return yearsInMonthList_; }
    void SetYearsInMonthList(bool Value) { yearsInMonthList_ = Value; }
    TDateTime FirstDate() const { return firstDate_; }
    TDateTime SelectDate() const { return selectDate_; }
    void SetTimeFormat(TqxTimeEditTimeFormat Value);
    void SetUse24HourFormat(bool Value);

    // 0 none, 1 the month title, 2 the year title.
    Integer HotPart() const { return hotPart_; }
    TMonthListBox* MonthList() const { return monthList_.get(); }
    // The press of an arrow, repeating while held.
    TqxHeldPress* HeldPress() const { return heldPress_.get(); }
    TqxButton* TodayButton() const { return todayButton_; }
    TqxButton* NowButton() const { return nowButton_; }
    TqxButton* ClearButton() const { return clearButton_; }
    TqxButton* OKButton() const { return okButton_; }
    TqxTimeEdit* TimeEdit() const { return timeEdit_; }
    TqxClock* Clock() const { return clock_; }

    // Metrics and rectangles of the layout.
    Integer ColWidth() const { return colWidth_; }
    Integer RowHeight() const { return rowHeight_; }
    Integer HeaderHeight() const { return headerHeight_; }
    Integer SideWidth() const { return sideWidth_; }
    Integer DaysOfWeekHeight() const { return daysOfWeekHeight_; }
    Integer CalendarWidth() const { return calendarWidth_; }
    Integer ButtonsAreaHeight() const { return buttonsAreaHeight_; }
    const TRect& ArrowRect(Integer AIndex) const { return arrowRects_[AIndex]; }
    const TRect& DaysRect() const { return daysRect_; }
    // The title band across the calendar and, in date-and-time mode, the band above it.
    const TRect& TitleRect() const { return titleRect_; }
    const TRect& DateBandRect() const { return dateBandRect_; }
    // The title rectangles as drawn and hit-tested.
    TRect MonthTitleRect() const;
    TRect YearTitleRect() const;
    // The day grid: below the day names, without the side margins, 6 rows high.
    TRect DayGridRect() const;

    // A calendar button's click, by its Tag.
    void ButtonClick(TObject* Sender);
    // 0 previous month, 1 next month, 2 previous year, 3 next year.
    void Scroll(Integer AKind);
    Integer DayOfWeekIndex(TDateTime D) const;
    TDateTime DateOfCell(Integer ACol, Integer ARow) const;
    void TimeChanged(TObject* Sender);
    void AdjustSize();
    void PlaceControls();

    TNotifyEvent OnDateTimeChanged;

    // Operations of the class, in their order.
    virtual void CalculateLayout();
    virtual void UpdateHotPart();
    virtual Integer GetTimeAreaMargin();
    virtual TDateTime GetLastDate();
    virtual void GetDateTimeOffset(TPoint& P);
    virtual TDateTime GetFirstVisibleDate();
    virtual TDateTime GetLastVisibleDate();
    virtual void CalculateSize(Integer& AWidth, Integer& AHeight);
    virtual void HidePopup(TObject* Sender, TqxPopupCloseReason AReason);
    virtual TDateTime GetDateAt(const TPoint& P);
    virtual void SetFirstDate(TDateTime Value);
    virtual void SetSelectDate(TDateTime Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
    void Paint() override;
    bool WantsEraseBackground() override;
    void SetInternalControlsParent() override;
    void FontChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;

    void SetHotPart(Integer Value);
    // The day grid repainted after SelectDate was set directly.
    void InvalidateDays();
    // SelectDate set without bringing its month into view.
    void SetSelectDateDirectly(TDateTime Value) { selectDate_ = Value; }
    bool IsOffice11() const;
    // The bands are drawn as the theme's header: the buttons' look is native and styles are on.
    bool IsNativeLook() const;
    bool MonthListShowing() const;

private:
    // Hears when the mouse left the control without a leave message.
    struct Tracker : IqxMouseTrackingCaller {
        explicit Tracker(TqxCustomCalendar* AOwner) : owner(AOwner) {}
        void MouseLeave() override { owner->MouseLeave(nullptr); }
        TqxCustomCalendar* owner;
    };

    TqxButton* CreateButton(const String& ACaption, Integer ATag, Integer ATabOrder, bool ADefault);
    // The time column: P, the clock's side and the time editor's width.
    void CalculateTimeColumn(Integer AHeight, Integer& P, Integer& AClockSize, Integer& AEditWidth);
    void CalculateRects();
    // A step of the pressed arrow, then of the arrow under the cursor.
    void ArrowStep(TObject* Sender);
    void MoveSelection(Integer ADays);
    void PaintDateBand(TqxCanvas* ACanvas);
    void PaintTitle(TqxCanvas* ACanvas);
    void PaintDayNames(TqxCanvas* ACanvas);
    void PaintDays(TqxCanvas* ACanvas);
    bool HasButtonArea() const;

    bool arrowsForYear_ = true;
    bool flat_ = true;
    TqxCalendarKind kind_ = ckDate;
    TDateButtons dateButtons_;
    bool yearsInMonthList_ = false;
    TDateTime firstDate_ = 0;
    TDateTime selectDate_ = 0;
    Integer hotPart_ = 0;
    TCursor savedCursor_ = crDefault;
    std::unique_ptr<TMonthListBox> monthList_;
    std::unique_ptr<TqxHeldPress> heldPress_;
    Integer pressedArrow_ = -1;
    TqxButton* todayButton_ = nullptr;
    TqxButton* nowButton_ = nullptr;
    TqxButton* clearButton_ = nullptr;
    TqxButton* okButton_ = nullptr;
    TqxTimeEdit* timeEdit_ = nullptr;
    TqxClock* clock_ = nullptr;

    Integer colWidth_ = 0;
    Integer sideWidth_ = 0;
    Integer rowHeight_ = 0;
    Integer headerHeight_ = 0;
    Integer daysOfWeekHeight_ = 0;
    Integer buttonWidth_ = 0;
    Integer buttonsOffset_ = 0;
    Integer buttonHeight_ = 0;
    Integer buttonsAreaHeight_ = 0;
    Integer calendarWidth_ = 0;
    std::array<TRect, 4> arrowRects_;
    TRect monthTitleRect_;
    TRect yearTitleRect_;
    TRect titleRect_;
    TRect daysRect_;
    TRect dateBandRect_;
    Tracker tracker_{this};
};

// The calendar of the date edit's popup.
class TqxPopupCalendar : public TqxCustomCalendar {
    QV_CLASS(TqxPopupCalendar, TqxCustomCalendar)
public:
    explicit TqxPopupCalendar(TComponent* AOwner) : TqxCustomCalendar(AOwner) {}

    // The date edit that owns the popup; its Date is what a drag outside puts back.
    TqxCustomDateEdit* Edit() const { return edit_; }
    void SetEdit(TqxCustomDateEdit* Value) { edit_ = Value; }

    TqxCalendarHidePopupEvent OnHidePopup;

    // Overrides.
    void UpdateHotPart() override;
    void HidePopup(TObject* Sender, TqxPopupCloseReason AReason) override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

private:
    // Its popup window hands it the closing keys pressed elsewhere in the popup.
    friend class TqxDateEditPopupWindow;

    TqxCustomDateEdit* edit_ = nullptr;
};
