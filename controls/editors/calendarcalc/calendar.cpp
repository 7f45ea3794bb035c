// TqxCustomCalendar and TqxPopupCalendar: layout, painting, keys and mouse.
#include "controls/editors/calendarcalc/calendar.h"

#include <cmath>
#include <utility>
#include <vector>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/format_controller.h"
#include "controls/editors/calendarcalc/date_edit.h"
#include "controls/editors/calendarcalc/date_parts.h"
#include "controls/editors/calendarcalc/month_list.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

namespace {

constexpr Cardinal kScrollInterval = 200;

// The theme's header item (its left part, normal state) over R.
void DrawHeaderBackground(TqxCanvas* ACanvas, const TRect& R) {
    qd::DrawThemeBackgroundByRef(CachedThemeHandle(totHeader), ACanvas->GetHandle(), 2, 1, R);
}

// DecodeDate fills Words, while the callers step the year and month as Integers and pass them by
// reference to the month helpers, so the parts are widened here.
void DecodeYearMonth(TDateTime D, Integer& AYear, Integer& AMonth, Integer& ADay) {
    Word y = 0, m = 0, d = 0;
    DecodeDate(D, y, m, d);
    AYear = y;
    AMonth = m;
    ADay = d;
}

// PtInRect leaves out the right and bottom edges, so two rectangles that share an edge, such as a
// title and the arrow beside it, cannot both claim a point.
bool Contains(const TRect& R, const TPoint& P) { return PtInRect(R.AsRect(), POINT{P.X, P.Y}) != 0; }

// Counted from 0 for Sunday, one less than DayOfWeek and the index into ShortDayNames. The callers
// bridge that difference.
Integer StartOfWeek() { return FormatControllerInstance()->FirstWeekDay(); }

}  // namespace

// --- Construction ----------------------------------------------------------------

TqxCustomCalendar::TqxCustomCalendar(TComponent* AOwner) : TqxControl(AOwner) {
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
    arrowsForYear_ = true;
    hotPart_ = 0;
    selectDate_ = Date();
    Integer year = 0, month = 0, day = 0;
    DecodeYearMonth(selectDate_, year, month, day);
    // From here on firstDate_ holds the first day of the shown month without a time part. The grid
    // arithmetic relies on it, and SetFirstDate keeps it so.
    firstDate_ = EncodeDate(year, month, 1);
    SetWidth(20);
    SetHeight(20);
    heldPress_ = std::make_unique<TqxHeldPress>(this, kScrollInterval, kScrollInterval);
    heldPress_->OnStep = TNotifyEvent(this, &TqxCustomCalendar::ArrowStep);
    monthList_ = std::make_unique<TMonthListBox>(this);
    monthList_->SetOwnerParent(this);
    monthList_->SetCaptureFocus(false);
    monthList_->SetTopMost(true);
    SetKeys(TqxControlKeys{ckAll, ckArrows, ckChars, ckTab});
    // The tag, second argument, selects the case in ButtonClick: 0 clears, 1 takes now, 2 takes
    // today and 3 accepts the selected day. The tab order that follows it matches the order
    // CalculateLayout sets again in date-time mode.
    todayButton_ = CreateButton(GetEditText(sqxDatePopupToday), 2, 1, false);
    nowButton_ = CreateButton(GetEditText(sqxDatePopupNow), 1, 2, false);
    clearButton_ = CreateButton(GetEditText(sqxDatePopupClear), 0, 3, false);
    okButton_ = CreateButton(GetEditText(sqxDatePopupOK), 3, 4, true);
    timeEdit_ = new TqxTimeEdit(this);
    timeEdit_->Properties()->SetCircular(true);
    timeEdit_->Properties()->OnChange = TNotifyEvent(this, &TqxCustomCalendar::TimeChanged);
    timeEdit_->SetTabOrder(0);
    clock_ = new TqxClock(this);
    clock_->SetTabStop(false);
    // The calls from here on touch the buttons, the time editor or a layout that uses them, so
    // they come after those controls have been created.
    SetKind(ckDate);
    SetDateButtons(TDateButtons{btnClear, btnToday});
    SetFlat(true);
    yearsInMonthList_ = true;
}

// The held press goes first, so that no step can call ArrowStep on a half-destroyed calendar. The
// buttons, the clock and the time editor are not deleted here, having been created with this
// calendar as their owner.
TqxCustomCalendar::~TqxCustomCalendar() {
    heldPress_.reset();
    EndMouseTracking(&tracker_);
    monthList_.reset();
}

TqxButton* TqxCustomCalendar::CreateButton(const String& ACaption, Integer ATag, Integer ATabOrder, bool ADefault) {
    auto* button = new TqxButton(this);
    button->SetCaption(ACaption);
    button->SetTag(ATag);
    button->SetTabOrder(ATabOrder);
    button->SetDefault(ADefault);
    button->SetUseSystemPaint(false);
    button->OnClick = TNotifyEvent(this, &TqxCustomCalendar::ButtonClick);
    return button;
}

// FontChanged at the end runs the layout again, now that the inner controls have a parent. It has
// no effect on the layout until the window handle exists.
void TqxCustomCalendar::SetInternalControlsParent() {
    TqxControl::SetInternalControlsParent();
    for (TControl* control :
         std::initializer_list<TControl*>{todayButton_, nowButton_, clearButton_, okButton_, clock_, timeEdit_})
        control->SetParent(this);
    FontChanged();
}

// --- Settings --------------------------------------------------------------------

void TqxCustomCalendar::SetArrowsForYear(bool Value) {
    if (arrowsForYear_ == Value) return;
    arrowsForYear_ = Value;
    CalculateLayout();
}

void TqxCustomCalendar::SetFlat(bool Value) {
    if (flat_ == Value) return;
    flat_ = Value;
    CalculateLayout();
}

// The click styles are set before the test for an unchanged kind, so a call with the current kind
// still brings them in line. Date-time mode needs double clicks because DblClick accepts a day
// there, while in date mode a plain release does.
void TqxCustomCalendar::SetKind(TqxCalendarKind Value) {
    TControlStyle style = ControlStyle();
    if (Value == ckDateTime)
        style += TControlStyle{csClickEvents, csDoubleClicks};
    else
        style -= TControlStyle{csClickEvents, csDoubleClicks};
    SetControlStyle(style);
    if (kind_ == Value) return;
    kind_ = Value;
    CalculateLayout();
}

void TqxCustomCalendar::SetDateButtons(TDateButtons Value) {
    clearButton_->SetVisible(Value.Contains(btnClear));
    nowButton_->SetVisible(Value.Contains(btnNow));
    todayButton_->SetVisible(Value.Contains(btnToday));
    if (dateButtons_ == Value) return;
    dateButtons_ = Value;
    CalculateLayout();
}

// The time column is as wide as the larger of clock and editor, and the editor is measured by its
// view data, so a new format can change the width of the whole calendar.
void TqxCustomCalendar::SetTimeFormat(TqxTimeEditTimeFormat Value) {
    if (timeEdit_->Properties()->TimeFormat() == Value) return;
    timeEdit_->Properties()->SetTimeFormat(Value);
    CalculateLayout();
}

void TqxCustomCalendar::SetUse24HourFormat(bool Value) {
    if (timeEdit_->Properties()->Use24HourFormat() == Value) return;
    timeEdit_->Properties()->SetUse24HourFormat(Value);
    CalculateLayout();
}

// Takes any day of the month to show and snaps it to the first: the 17th loses 16 days. A null or
// out-of-range date leaves the shown month as it is, which is also how Scroll stops at the ends of
// the range.
void TqxCustomCalendar::SetFirstDate(TDateTime Value) {
    if (Value == NullDate || !IsDateInRange(Value)) return;
    Integer year = 0, month = 0, day = 0;
    DecodeYearMonth(Value, year, month, day);
    Value = DatePart(Value) - (day - 1);
    if (firstDate_ == Value) return;
    firstDate_ = Value;
    Repaint();
}

// Keeps the time part in selectDate_ but shows the month by the day alone. Clearing the selection
// leaves the shown month where it was. No change event is raised here; the handlers that accept a
// date raise OnDateTimeChanged themselves.
void TqxCustomCalendar::SetSelectDate(TDateTime Value) {
    if (selectDate_ == Value || !IsDateInRange(Value)) return;
    selectDate_ = Value;
    if (Value != NullDate) SetFirstDate(DatePart(Value));
    Repaint();
}

bool TqxCustomCalendar::IsOffice11() const {
    // Resizes during construction come before the buttons.
    return todayButton_ && todayButton_->LookAndFeel()->GetPainter().ClassOps()->PainterStyle() == qxpsOffice11;
}

bool TqxCustomCalendar::IsNativeLook() const {
    return todayButton_ && todayButton_->LookAndFeel()->GetNativeStyle() && ThemeClassUsable(totHeader);
}

bool TqxCustomCalendar::MonthListShowing() const { return monthList_ && monthList_->Visible(); }

// The Now button is not asked about because PlaceControls shows it in date-time mode alone, and
// that mode has the area anyway for its OK button.
bool TqxCustomCalendar::HasButtonArea() const {
    return kind_ == ckDateTime || dateButtons_.Contains(btnToday) || dateButtons_.Contains(btnClear);
}

// --- Dates -----------------------------------------------------------------------

Integer TqxCustomCalendar::DayOfWeekIndex(TDateTime D) const {
    // Column of a date, 0 to 6, counted from the first day of the week. DayOfWeek gives 1 for
    // Sunday. With weeks starting on Monday (1), a Monday gives 2 - 1 = 1 and column 0, and a
    // Sunday gives 1 - 1 = 0, which wraps to column 6.
    const Integer difference = DayOfWeek(D) - StartOfWeek();
    return difference > 0 ? difference - 1 : difference + 6;
}

// Cell (0, 0) lies as many days before the first of the month as that day's column. If the first
// falls in column 3, the grid starts three days earlier and column 3 of row 0 is the 1st. The
// result may lie outside the supported range, so callers check it before use.
TDateTime TqxCustomCalendar::DateOfCell(Integer ACol, Integer ARow) const {
    const Integer index = DayOfWeekIndex(firstDate_);
    TDateTime result = firstDate_ - index + 7 * ARow + ACol;
    // A month never starts in the first row: the first row then shows the week before.
    if (index == 0 && firstDate_ > MinimumDate) result -= 7;
    // In the earliest supported month the extra week is not subtracted, because the whole first
    // row would then lie before MinimumDate.
    return result;
}

TDateTime TqxCustomCalendar::GetLastDate() {
    Integer year = 0, month = 0, day = 0;
    DecodeYearMonth(firstDate_, year, month, day);
    return firstDate_ + MonthDayCount(year, month) - 1;
}

TDateTime TqxCustomCalendar::GetFirstVisibleDate() {
    const Integer index = DayOfWeekIndex(firstDate_);
    return index == 0 ? firstDate_ - 7 : firstDate_ - index;
}

// The grid has 42 cells, so the last one follows from the days before and in the month. With 31
// days and the first in column 3, 42 - 31 - 3 = 8 days of the next month are shown. A first in
// column 0 has a whole week ahead of it, which takes 7 days off the end.
TDateTime TqxCustomCalendar::GetLastVisibleDate() {
    Integer year = 0, month = 0, day = 0;
    DecodeYearMonth(firstDate_, year, month, day);
    const Integer index = DayOfWeekIndex(firstDate_);
    const TDateTime last = GetLastDate() + 42 - MonthDayCount(year, month) - index;
    return index == 0 ? last - 7 : last;
}

// daysRect_ also holds the row of day names and a margin on both sides. This is the part with the
// 7 by 6 day cells, shared by hit testing and painting so that the two agree.
TRect TqxCustomCalendar::DayGridRect() const {
    const Integer left = daysRect_.Left + sideWidth_;
    const Integer top = daysRect_.Top + daysOfWeekHeight_;
    return TRect(left, top, left + 7 * colWidth_, top + 6 * rowHeight_);
}

// NullDate stands for a point on no cell. The size tests guard the divisions before the first
// layout. With columns 18 wide, a point 40 pixels into the grid gives 40 / 18 = 2, the third
// column.
TDateTime TqxCustomCalendar::GetDateAt(const TPoint& P) {
    const TRect grid = DayGridRect();
    if (!Contains(ClientRect(), P) || !Contains(grid, P) || colWidth_ <= 0 || rowHeight_ <= 0) return NullDate;
    return DateOfCell((P.X - grid.Left) / colWidth_, (P.Y - grid.Top) / rowHeight_);
}

// The kind equals the index in arrowRects_: 0 and 1 step the month back and forward, 2 and 3 the
// year. The wheel passes the same numbers. The selected date stays as it is; the shown month alone
// moves.
void TqxCustomCalendar::Scroll(Integer AKind) {
    Integer year = 0, month = 0, day = 0;
    DecodeYearMonth(firstDate_, year, month, day);
    switch (AKind) {
    case 0: MoveToPreviousMonth(year, month); break;
    case 1: MoveToNextMonth(year, month); break;
    case 2: --year; break;
    default: ++year; break;
    }
    SetFirstDate(EncodeDateIfValid(year, month, 1));
}

// --- Buttons and the time editor --------------------------------------------------

void TqxCustomCalendar::ButtonClick(TObject* Sender) {
    // Now takes the current time, while Today and OK combine their day with the time on the clock.
    // OK with nothing selected still works on selectDate_ as it stands.
    TDateTime value = NullDate;
    switch (static_cast<TComponent*>(Sender)->Tag()) {
    case 0: value = NullDate; break;
    case 1: value = Now(); break;
    case 2: value = Date() + clock_->Time(); break;
    default: value = WithTime(DatePart(selectDate_), clock_->Time()); break;
    }
    // The clock is set first because the time editor then copies the clock's time. A cleared date
    // resets both to midnight.
    clock_->SetTime(value == NullDate ? 0 : TimePart(value));
    timeEdit_->SetTime(clock_->Time());
    SetSelectDate(value);
    // The event comes before the popup is hidden here, whereas MouseUp and DblClick hide first and
    // then raise it.
    if (OnDateTimeChanged) OnDateTimeChanged(this);
    HidePopup(this, pcrAccept);
}

// An edited time is not written to selectDate_. The band at the top joins the two when it paints,
// so that strip is what has to be redrawn, and ButtonClick joins them when the user accepts.
void TqxCustomCalendar::TimeChanged(TObject*) {
    clock_->SetTime(timeEdit_->Time());
    TRect band(0, 0, Width(), headerHeight_ - 1);
    if (!flat_) InflateRect(band.AsRect(), -1, -1);
    if (HandleAllocated()) InvalidateRect(band, false);
}

// --- Layout ----------------------------------------------------------------------

Integer TqxCustomCalendar::GetTimeAreaMargin() { return Font()->Size() / 2; }

// Margin around the month in date-time mode, three quarters of the font size: 6 for a size of 8.
void TqxCustomCalendar::GetDateTimeOffset(TPoint& P) {
    const Integer offset = ::MulDiv(Font()->Size(), 3, 4);
    P = TPoint(offset, offset);
}

// Derives the cell and button sizes from the font, then resizes, then computes the rectangles. The
// order matters: AdjustSize sets calendarWidth_ and the control's width, and CalculateRects reads
// both. Without a window handle nothing is done, so setters may run earlier.
void TqxCustomCalendar::CalculateLayout() {
    if (!HandleAllocated()) return;
    const bool dateTime = kind_ == ckDateTime;
    for (TWinControl* control :
         std::initializer_list<TWinControl*>{todayButton_, nowButton_, clearButton_, okButton_, timeEdit_})
        control->SetTabStop(dateTime);
    // In date-time mode Tab has to walk through the inner controls, so ckTab is left out of the
    // wanted keys. In date mode the calendar asks for Tab itself, and the popup calendar hands it
    // on to its editor.
    if (dateTime) {
        todayButton_->SetTabOrder(1);
        nowButton_->SetTabOrder(2);
        clearButton_->SetTabOrder(3);
        okButton_->SetTabOrder(4);
        timeEdit_->SetTabOrder(0);
        SetKeys(TqxControlKeys{ckAll, ckArrows, ckChars});
    } else {
        SetKeys(TqxControlKeys{ckAll, ckArrows, ckChars, ckTab});
    }
    {
        // One screen canvas at a time: AdjustSize below measures with its own.
        TqxScreenCanvas canvas;
        canvas.SetFont(Font());
        const TSize zero = canvas.TextExtent(L"0");
        // The digit 0 is the unit of the grid. If it measures 6 by 13, columns are 18 wide, side
        // margins 12, rows 15 high, the header 18 and the day names 16, which makes the month 2 *
        // 12 + 7 * 18 = 150 wide.
        colWidth_ = 3 * zero.cx;
        sideWidth_ = 2 * zero.cx;
        rowHeight_ = zero.cy + 2;
        headerHeight_ = zero.cy + 5 - (!dateTime && IsOffice11() ? 1 : 0);
        daysOfWeekHeight_ = rowHeight_ + 1;
        Integer widest = 0;
        if (dateButtons_.Contains(btnToday)) widest = std::max(widest, canvas.TextWidth(todayButton_->Caption()));
        if (dateTime && dateButtons_.Contains(btnNow))
            widest = std::max(widest, canvas.TextWidth(nowButton_->Caption()));
        if (dateButtons_.Contains(btnClear)) widest = std::max(widest, canvas.TextWidth(clearButton_->Caption()));
        if (dateTime) widest = std::max(widest, canvas.TextWidth(okButton_->Caption()));
        // The buttons share one width, that of the widest caption in use plus a column for
        // padding.
        buttonWidth_ = widest + colWidth_;
        buttonsOffset_ = Font()->Size() / 2;
        buttonHeight_ = ::MulDiv(canvas.TextHeight(L"Wg"), 20, 13) + 1;
        if (dateTime) {
            // An odd e gets one more pixel so that the space left around the buttons halves evenly
            // in CalculateTimeColumn. Size 8 gives e = 10 and 11 pixels beyond the button height,
            // so the gap is (11 - 1) / 2 = 5. Size 9 gives e = 11 and 13 pixels, so the gap is 6.
            const Integer e = ::MulDiv(Font()->Size(), 5, 4);
            buttonsAreaHeight_ = e + 1 + (e % 2 != 0 ? 1 : 0) + buttonHeight_;
        } else {
            buttonsAreaHeight_ = ::MulDiv(Font()->Size(), 3, 4) + buttonHeight_ + buttonsOffset_;
        }
    }
    AdjustSize();
    CalculateRects();
    Invalidate();
}

// P is the gap used above the clock, between clock and time editor, and between the editor and the
// button area, hence 3 * P. The clock is a square that takes the height left over. The editor is
// measured for a sample value and given one more digit of width. CalculateSize and PlaceControls
// both call this, so size and placement agree.
void TqxCustomCalendar::CalculateTimeColumn(Integer AHeight, Integer& P, Integer& AClockSize, Integer& AEditWidth) {
    TPoint offset;
    GetDateTimeOffset(offset);
    P = (buttonsAreaHeight_ - buttonHeight_ - 1) / 2;
    AClockSize = AHeight - (headerHeight_ + offset.Y + buttonsAreaHeight_ + timeEdit_->Height() + 3 * P);
    TqxScreenCanvas canvas;
    canvas.SetFont(timeEdit_->Font());
    TSize size;
    {
        std::unique_ptr<TqxCustomEditViewData> data(
            timeEdit_->Properties()->CreateViewData(timeEdit_->ActiveStyle(), false, false));
        data->CalculateEditSize(&canvas, Variant(0.0), size, 0, TqxEditSizeProperties{});
    }
    AEditWidth = size.cx + canvas.TextWidth(L"0");
}

// Also sets calendarWidth_, the width of the month part alone, which the rectangles and the
// date-mode buttons use. There are always six rows, so the height does not change from month to
// month. With the 6 by 13 digit, no Office 2003 look and a 31 pixel button area, date mode needs
// 16 + 90 + 18 + 1 + 31 + 1 = 157.
void TqxCustomCalendar::CalculateSize(Integer& AWidth, Integer& AHeight) {
    calendarWidth_ = 2 * sideWidth_ + 7 * colWidth_;
    TPoint offset;
    GetDateTimeOffset(offset);
    AHeight = daysOfWeekHeight_ + 6 * rowHeight_ + headerHeight_ + 1;
    if (HasButtonArea()) AHeight += buttonsAreaHeight_;
    if (kind_ == ckDateTime)
        AHeight += offset.Y + headerHeight_ + GetTimeAreaMargin();
    else
        AHeight += 1;
    if (kind_ == ckDate && IsOffice11()) AHeight += 2;
    AWidth = calendarWidth_;
    // The width comes after the height because the clock is square: its side follows from the
    // finished height. The extra colWidth_ is the space between month and clock where Paint draws
    // the dividing line.
    if (kind_ == ckDateTime) {
        Integer p = 0, clockSize = 0, editWidth = 0;
        CalculateTimeColumn(AHeight, p, clockSize, editWidth);
        AWidth = 2 * offset.X + calendarWidth_ + colWidth_ + 2 * p + std::max(clockSize, editWidth);
    }
}

// The inner controls are placed after SetBounds, since PlaceControls works from the new width and
// height.
void TqxCustomCalendar::AdjustSize() {
    Integer width = 0, height = 0;
    CalculateSize(width, height);
    SetBounds(Left(), Top(), width, height);
    PlaceControls();
}

// A window class keeps the style it was first registered with, and the kind may
// change later: double clicks always arrive, and without csClickEvents (date
// mode) the second click is a plain press.
void TqxCustomCalendar::CreateParams(TCreateParams& Params) {
    TqxControl::CreateParams(Params);
    Params.WindowClass.style |= CS_DBLCLKS;
}

// Replaces whatever size was asked for, so the calendar's size follows from its font, kind and
// buttons and cannot be set from outside.
bool TqxCustomCalendar::CanResize(Integer& NewWidth, Integer& NewHeight) {
    CalculateSize(NewWidth, NewHeight);
    return true;
}

// Lays out title, arrows and days as if the month stood at the top left corner. Date-time mode
// then moves them down and right as a block, below the date band. The metrics and calendarWidth_
// must be up to date.
void TqxCustomCalendar::CalculateRects() {
    const bool dateTime = kind_ == ckDateTime;
    const Integer b = dateTime ? 1 : (flat_ ? 0 : 1);
    const bool office = !dateTime && IsOffice11();
    const Integer ol = office ? 2 : 0, ot = office ? 2 : 0, orr = office ? 2 : 0;
    // An empty rectangle means that the arrow does not exist. Without year arrows the first two
    // remain, at the two ends of the title, and the painting and hit-test loops skip the others.
    arrowRects_ = {};
    arrowRects_[0] = TRect(b + ol, b + ot, b + ol + colWidth_ - 2, headerHeight_ + ot - 1);
    const TRect lastArrow(calendarWidth_ - colWidth_ - b - orr + 2, b + ot, calendarWidth_ - b - orr,
                          ot + headerHeight_ - 1);
    yearTitleRect_ = TRect();
    if (!arrowsForYear_) {
        arrowRects_[1] = lastArrow;
        monthTitleRect_ = TRect(arrowRects_[0].Right, ot, arrowRects_[1].Left, ot + headerHeight_);
    } else {
        TqxScreenCanvas canvas;
        canvas.SetFont(Font());
        Integer m = 0;
        for (Integer i = 1; i <= 12; ++i) m = std::max(m, canvas.TextWidth(LongMonthNames[i]));
        const Integer y = canvas.TextWidth(L"9999");
        arrowRects_[3] = lastArrow;
        // The space left after four arrows, each colWidth_ - 2 wide, and the two texts is shared
        // in the ratio of the text widths. With a width of 150, columns of 18, no border, m = 54
        // and y = 24, 8 pixels are left. The month gets 54 * 8 / 78 = 5 of them and is 59 wide, so
        // the next arrow starts at 16 + 59 = 75. The year keeps 27.
        const Integer left =
            m + m * (calendarWidth_ - 2 * b - ol - orr - m - y - 4 * colWidth_ + 8) / (m + y) + arrowRects_[0].Right;
        arrowRects_[1] = TRect(left, arrowRects_[0].Top, left + colWidth_ - 2, arrowRects_[0].Bottom);
        arrowRects_[2] = arrowRects_[1];
        OffsetRect(arrowRects_[2].AsRect(), colWidth_ - 2, 0);
        monthTitleRect_ = TRect(arrowRects_[0].Right, ot, arrowRects_[1].Left, ot + headerHeight_);
        yearTitleRect_ = TRect(arrowRects_[2].Right, ot, arrowRects_[3].Left, ot + headerHeight_);
    }
    titleRect_ = TRect(0, monthTitleRect_.Top, calendarWidth_, monthTitleRect_.Bottom);
    daysRect_ =
        TRect(0, titleRect_.Bottom + 1, calendarWidth_, titleRect_.Bottom + 1 + daysOfWeekHeight_ + 6 * rowHeight_ + 1);
    dateBandRect_ = TRect();
    if (!dateTime) return;
    dateBandRect_ = TRect(0, 0, Width(), headerHeight_);
    if (IsOffice11()) dateBandRect_ = TRect(2, 2, Width() - 2, headerHeight_);
    TPoint offset;
    GetDateTimeOffset(offset);
    const Integer dy = offset.Y + dateBandRect_.Bottom;
    for (TRect* r : {&arrowRects_[0], &arrowRects_[1], &arrowRects_[2], &arrowRects_[3], &monthTitleRect_,
                     &yearTitleRect_, &titleRect_, &daysRect_})
        if (!IsRectEmpty(r->AsRect())) OffsetRect(r->AsRect(), offset.X, dy);
}

// The title without its border lines. Text, hit tests and hot repaints use this same rectangle, so
// what lights up is what reacts.
TRect TqxCustomCalendar::MonthTitleRect() const {
    const Integer b = kind_ == ckDateTime ? 1 : (flat_ ? 0 : 1);
    return TRect(monthTitleRect_.Left, monthTitleRect_.Top + b, monthTitleRect_.Right, monthTitleRect_.Bottom - 1);
}

// Stays empty without year arrows, so no point hits the year. The month title then carries the
// year as well.
TRect TqxCustomCalendar::YearTitleRect() const {
    if (IsRectEmpty(yearTitleRect_.AsRect())) return TRect();
    const Integer b = kind_ == ckDateTime ? 1 : (flat_ ? 0 : 1);
    return TRect(yearTitleRect_.Left, yearTitleRect_.Top + b, yearTitleRect_.Right, yearTitleRect_.Bottom - 1);
}

// Needs the final size of the control and the button metrics. It also decides which buttons show,
// with Now and OK limited to date-time mode.
void TqxCustomCalendar::PlaceControls() {
    if (!HandleAllocated()) return;
    const bool dateTime = kind_ == ckDateTime;
    clearButton_->SetVisible(dateButtons_.Contains(btnClear));
    nowButton_->SetVisible(dateTime && dateButtons_.Contains(btnNow));
    okButton_->SetVisible(dateTime);
    todayButton_->SetVisible(dateButtons_.Contains(btnToday));
    clock_->SetVisible(dateTime);
    timeEdit_->SetVisible(dateTime);
    if (dateTime) {
        Integer p = 0, clockSize = 0, editWidth = 0;
        CalculateTimeColumn(Height(), p, clockSize, editWidth);
        TPoint offset;
        GetDateTimeOffset(offset);
        const Integer gap = ::MulDiv(Font()->Size(), 5, 4);
        const Integer top = Height() - buttonsAreaHeight_ + p + 1;
        const Integer okLeft = Width() - gap - buttonWidth_ - 1;
        okButton_->SetBounds(okLeft, top, buttonWidth_, buttonHeight_);
        std::vector<TqxButton*> others;
        for (TqxButton* button : {todayButton_, nowButton_, clearButton_})
            if (button->Visible()) others.push_back(button);
        // OK keeps the right end. A single other button stands directly beside it, while two or
        // three are lined up from the left edge.
        if (others.size() == 1) {
            others[0]->SetBounds(okLeft - gap - 1 - buttonWidth_, top, buttonWidth_, buttonHeight_);
        } else {
            Integer left = gap;
            for (TqxButton* button : others) {
                button->SetBounds(left, top, buttonWidth_, buttonHeight_);
                left += gap + buttonWidth_ + 1;
            }
        }
        const Integer clockLeft = Width() - offset.X - p - clockSize;
        clock_->SetBounds(clockLeft, offset.Y + headerHeight_ + p, clockSize, clockSize);
        const Integer editHeight = timeEdit_->Height();
        // Centred under the clock. If the editor is the wider one, the offset is negative and it
        // sticks out equally on both sides.
        timeEdit_->SetBounds(clockLeft + (clockSize - editWidth) / 2, Height() - buttonsAreaHeight_ - editHeight - p,
                             editWidth, editHeight);
        timeEdit_->SetSelStart(0);
        return;
    }
    // Leaves buttonsOffset_ above the buttons and the rest of the area below. With an area of 31,
    // an offset of 4 and buttons 21 high, the top is 27 above the bottom edge and 6 pixels stay
    // free underneath.
    const Integer top = ClientHeight() + buttonsOffset_ - buttonsAreaHeight_;
    const bool today = todayButton_->Visible(), clear = clearButton_->Visible();
    if (today && clear) {
        // Two buttons leave three equal gaps: with 150 and buttons of 48, (150 - 96) / 3 = 18, so
        // Today starts at 18 and Clear at 84.
        const Integer gap = (calendarWidth_ - 2 * buttonWidth_) / 3;
        todayButton_->SetBounds(gap, top, buttonWidth_ + 1, buttonHeight_);
        clearButton_->SetBounds(calendarWidth_ - buttonWidth_ - gap, top, buttonWidth_ + 1, buttonHeight_);
    } else if (today || clear) {
        (today ? todayButton_ : clearButton_)
            ->SetBounds((calendarWidth_ - buttonWidth_) / 2, top, buttonWidth_ + 1, buttonHeight_);
    }
}

void TqxCustomCalendar::FontChanged() {
    TqxControl::FontChanged();
    CalculateLayout();
}

bool TqxCustomCalendar::WantsEraseBackground() {
    return todayButton_ && todayButton_->LookAndFeel()->GetNativeStyle() && ThemeClassUsable(totButton);
}

// --- Painting --------------------------------------------------------------------

void TqxCustomCalendar::Paint() {
    // The whole client area is filled first because the control is declared opaque, and the parts
    // are then drawn over it. Each of them sets the colours it needs.
    TqxCanvas* canvas = QxCanvas();
    canvas->SetFont(Font());
    canvas->SetBrushColor(Color());
    canvas->FillRect(ClientRect());
    if (kind_ == ckDateTime) PaintDateBand(canvas);
    PaintTitle(canvas);
    PaintDayNames(canvas);
    PaintDays(canvas);
    if (kind_ == ckDateTime) {
        const Integer top = Height() - buttonsAreaHeight_;
        canvas->GetPen()->SetColor(clBtnText);
        canvas->MoveTo(0, top);
        canvas->LineTo(Width(), top);
        if (!flat_) canvas->DrawEdge(TRect(0, top + 1, Width(), Height()), false, false);
        // Half a column to the right of the days, in the middle of the space that CalculateSize
        // adds between month and clock.
        const Integer x = daysRect_.Right + colWidth_ / 2;
        canvas->GetPen()->SetColor(clBtnShadow);
        canvas->MoveTo(x, daysRect_.Top);
        canvas->LineTo(x, timeEdit_->Top() + timeEdit_->Height());
    }
}

void TqxCustomCalendar::PaintDateBand(TqxCanvas* ACanvas) {
    if (IsNativeLook()) {
        DrawHeaderBackground(ACanvas, dateBandRect_);
    } else {
        const TColor header =
            IsOffice11() ? todayButton_->LookAndFeel()->GetPainter().ClassOps()->DefaultContentColor() : clBtnFace;
        ACanvas->SetBrushColor(header);
        ACanvas->FillRect(dateBandRect_);
        if (!IsOffice11()) {
            if (flat_) {
                ACanvas->GetPen()->SetColor(clBtnText);
                ACanvas->MoveTo(dateBandRect_.Left, dateBandRect_.Bottom - 1);
                ACanvas->LineTo(dateBandRect_.Right, dateBandRect_.Bottom - 1);
            } else {
                ACanvas->DrawEdge(dateBandRect_, false, false);
            }
        }
    }
    if (selectDate_ == NullDate) return;
    ACanvas->GetFont()->SetColor(clBtnText);
    ACanvas->GetBrush()->SetStyle(bsClear);
    // The time comes from the editor and not from selectDate_, so the band shows what OK would
    // accept while the user is still typing. Without a selected date the band stays blank.
    ACanvas->DrawText(DateTimeToStr(WithTime(DatePart(selectDate_), timeEdit_->Time())), dateBandRect_,
                      qxAlignHCenter | qxAlignVCenter | qxSingleLine);
    // The brush was cleared so that the text does not paint a box behind itself. It must be solid
    // again for the fills that follow.
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

void TqxCustomCalendar::PaintTitle(TqxCanvas* ACanvas) {
    const TqxCustomLookAndFeelPainterClass painter = todayButton_->LookAndFeel()->GetPainter();
    const bool office = IsOffice11();
    const bool native = IsNativeLook();
    const TColor header = office ? painter.ClassOps()->DefaultContentColor() : clBtnFace;
    if (native) {
        DrawHeaderBackground(ACanvas, titleRect_);
    } else {
        ACanvas->SetBrushColor(header);
        ACanvas->FillRect(titleRect_);
    }
    for (Integer i = 0; i < 4; ++i) {
        TRect cell = arrowRects_[i];
        if (IsRectEmpty(cell.AsRect())) continue;
        cell.Bottom -= 1;
        if (flat_ && kind_ == ckDate && !office) cell.Top += 1;
        // Even arrows point left and odd ones right, in step with the meaning Scroll gives to the
        // index.
        const TqxArrowPoints points =
            painter.ClassOps()->CalculateArrowPoints(cell, i % 2 == 0 ? adLeft : adRight, false);
        ACanvas->GetPen()->SetColor(clBtnText);
        ACanvas->SetBrushColor(clBtnText);
        ACanvas->Polygon(points);
    }
    Integer year = 0, month = 0, day = 0;
    DecodeYearMonth(firstDate_, year, month, day);
    ACanvas->GetBrush()->SetStyle(bsClear);
    const Integer flags = qxAlignHCenter | qxAlignVCenter | qxSingleLine;
    ACanvas->GetFont()->SetColor(hotPart_ == 1 ? HotLightColor() : clBtnText);
    if (arrowsForYear_) {
        ACanvas->DrawText(LongMonthNames[month], MonthTitleRect(), flags);
        ACanvas->GetFont()->SetColor(hotPart_ == 2 ? HotLightColor() : clBtnText);
        ACanvas->DrawText(IntToStr(year), YearTitleRect(), flags);
    } else {
        ACanvas->DrawText(LongMonthNames[month] + L" " + IntToStr(year), MonthTitleRect(), flags);
    }
    ACanvas->GetBrush()->SetStyle(bsSolid);
    if (native) return;  // the theme's header has its own edges
    if (!flat_) {
        ACanvas->DrawEdge(titleRect_, false, false);
    } else if (kind_ == ckDateTime) {
        ACanvas->FrameRect(titleRect_, office ? Color() : clBtnShadow);
    } else if (office) {
        ACanvas->FrameRect(TRect(titleRect_.Left, titleRect_.Top - 2, titleRect_.Right, titleRect_.Bottom + 1), Color(),
                           2);
    } else {
        ACanvas->GetPen()->SetColor(clBtnText);
        ACanvas->MoveTo(titleRect_.Left, titleRect_.Bottom - 1);
        ACanvas->LineTo(titleRect_.Right, titleRect_.Bottom - 1);
    }
}

void TqxCustomCalendar::PaintDayNames(TqxCanvas* ACanvas) {
    const UINT charset = GetTextCharset(ACanvas->GetHandle());
    // A column has room for one character. Chinese weekday names begin alike and differ in their
    // last character, so the first one would give seven equal headings.
    const bool lastCharacter = charset == GB2312_CHARSET || charset == CHINESEBIG5_CHARSET || charset == ARABIC_CHARSET;
    const Integer left = daysRect_.Left + sideWidth_;
    const Integer top = daysRect_.Top;
    ACanvas->GetFont()->SetColor(clBtnText);
    ACanvas->GetBrush()->SetStyle(bsClear);
    for (Integer i = 0; i < 7; ++i) {
        // ShortDayNames counts from 1 for Sunday. With weeks starting on Monday (1), i = 0 gives
        // entry 2, Monday, and i = 6 gives 7 % 7 + 1 = 1, Sunday. An empty name is tested for
        // below, as it has no first or last character to take.
        const String& name = ShortDayNames[(StartOfWeek() + i) % 7 + 1];
        const String text = name.empty() ? String() : String(1, lastCharacter ? name.back() : name.front());
        const TRect cell(left + i * colWidth_, top, left + (i + 1) * colWidth_ - 3, top + daysOfWeekHeight_ - 2);
        ACanvas->DrawText(text, cell, qxAlignRight | qxAlignVCenter | qxSingleLine);
    }
    ACanvas->GetBrush()->SetStyle(bsSolid);
    const Integer lineY = top + daysOfWeekHeight_ - 2;
    ACanvas->GetPen()->SetColor(clBtnShadow);
    ACanvas->MoveTo(left, lineY);
    ACanvas->LineTo(left + 7 * colWidth_, lineY);
    ACanvas->GetPen()->SetColor(clWindow);
    ACanvas->MoveTo(left, lineY + 1);
    ACanvas->LineTo(left + 7 * colWidth_, lineY + 1);
    if (kind_ == ckDate && HasButtonArea()) {
        const Integer y = Height() - buttonsAreaHeight_ - 1;
        ACanvas->GetPen()->SetColor(clBtnShadow);
        ACanvas->MoveTo(left, y);
        ACanvas->LineTo(left + 7 * colWidth_, y);
    }
}

void TqxCustomCalendar::PaintDays(TqxCanvas* ACanvas) {
    const TqxCustomLookAndFeelPainterClass painter = todayButton_->LookAndFeel()->GetPainter();
    const TRect grid = DayGridRect();
    const TDateTime today = Date();
    // With nothing selected, today gets the highlight. The time part is cut off because the cells
    // are whole days and are compared for equality.
    const TDateTime selected = selectDate_ == NullDate ? today : DatePart(selectDate_);
    const TDateTime last = GetLastDate();
    for (Integer row = 0; row < 6; ++row)
        for (Integer col = 0; col < 7; ++col) {
            const TDateTime d = DateOfCell(col, row);
            TRect cell(grid.Left + col * colWidth_, grid.Top + row * rowHeight_, grid.Left + (col + 1) * colWidth_,
                       grid.Top + (row + 1) * rowHeight_);
            if (d == today) {
                ACanvas->FrameRect(cell, clMaroon);
                // The cell shrinks by a pixel so that the fill below does not cover today's frame.
                InflateRect(cell.AsRect(), -1, -1);
            }
            TColor textColor = clWindowText;
            if (d == selected) {
                ACanvas->SetBrushColor(painter.ClassOps()->DefaultSelectionColor());
                textColor = painter.ClassOps()->DefaultSelectionTextColor();
            } else {
                ACanvas->SetBrushColor(Color());
                if (d < firstDate_ || d > last) textColor = clGrayText;
            }
            ACanvas->FillRect(cell);
            // Days beyond the supported range get their background but no number, and are not
            // decoded.
            if (d < MinimumDate || d > MaximumDate) continue;
            Integer year = 0, month = 0, day = 0;
            DecodeYearMonth(d, year, month, day);
            ACanvas->GetFont()->SetColor(textColor);
            ACanvas->GetBrush()->SetStyle(bsClear);
            TRect text = cell;
            // The same 3 pixels as in PaintDayNames, so the numbers line up under their headings.
            text.Right -= 3;
            ACanvas->DrawText(IntToStr(day), text, qxAlignRight | qxAlignVCenter | qxSingleLine);
            ACanvas->GetBrush()->SetStyle(bsSolid);
        }
}

// Redraws the day cells without the title and buttons, which keeps dragging over the days cheap.
void TqxCustomCalendar::InvalidateDays() {
    if (!HandleAllocated()) return;
    const TRect grid(daysRect_.Left, daysRect_.Top + daysOfWeekHeight_, daysRect_.Right, daysRect_.Bottom);
    InvalidateRect(grid, false);
}

// --- Hot part --------------------------------------------------------------------

void TqxCustomCalendar::SetHotPart(Integer Value) {
    // Both the part that loses the highlight and the one that gains it have to be redrawn: 1 is
    // the month, 2 the year and 0 neither.
    if (hotPart_ == Value) return;
    auto invalidatePart = [this](Integer APart) {
        if (APart == 1) InvalidateRect(MonthTitleRect(), false);
        if (APart == 2) InvalidateRect(YearTitleRect(), false);
    };
    if (HandleAllocated()) invalidatePart(hotPart_);
    hotPart_ = Value;
    if (HandleAllocated()) invalidatePart(hotPart_);
}

// Works from the real cursor position, so it can be called from any mouse handler. While the mouse
// is captured or the month list is open no part is hot, which is why MouseDown and MouseUp call it
// after the inherited handling.
void TqxCustomCalendar::UpdateHotPart() {
    Integer part = 0;
    if (HandleAllocated() && !MonthListShowing() && GetCapture() == nullptr) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ::ScreenToClient(WindowHandle(), &cursor);
        const TPoint p(cursor.x, cursor.y);
        if (Contains(MonthTitleRect(), p))
            part = 1;
        else if (Contains(YearTitleRect(), p))
            part = 2;
    }
    SetHotPart(part);
}

// --- Keys ------------------------------------------------------------------------

void TqxCustomCalendar::MoveSelection(Integer ADays) {
    if (selectDate_ == NullDate) return;
    SetSelectDate(selectDate_ + ADays);
}

void TqxCustomCalendar::KeyDown(Word& Key, TShiftState Shift) {
    if (selectDate_ != NullDate) {
        Integer year = 0, month = 0, day = 0;
        DecodeYearMonth(selectDate_, year, month, day);
        // The month keys rebuild the date from year, month and day, so the time is set aside here
        // and added again. MoveSelection adds whole days and keeps it by itself.
        const TDateTime time = selectDate_ - DatePart(selectDate_);
        const bool ctrl = Shift == TShiftState{ssCtrl};
        switch (Key) {
        case VK_PRIOR:
        case VK_NEXT:
            if (Key == VK_PRIOR)
                MoveToPreviousMonth(year, month);
            else
                MoveToNextMonth(year, month);
            // The day is clamped to the length of the new month: Page Up on 31 March lands on the
            // last day of February.
            SetSelectDate(EncodeDateIfValid(year, month, ClampDayToMonth(year, month, day)) + time);
            break;
        case VK_HOME:
            if (ctrl)
                SetSelectDate(EncodeDateIfValid(year, month, 1) + time);
            else
                MoveSelection(-DayOfWeekIndex(selectDate_));
            break;
        case VK_END:
            if (ctrl)
                SetSelectDate(EncodeDateIfValid(year, month, MonthDayCount(year, month)) + time);
            else
                MoveSelection(6 - DayOfWeekIndex(selectDate_));
            break;
        case VK_LEFT: MoveSelection(-1); break;
        case VK_RIGHT: MoveSelection(1); break;
        case VK_UP:
            // Alt with Up or Down is left alone because the popup calendar uses it to toggle the
            // popup.
            if (Shift != TShiftState{ssAlt}) MoveSelection(-7);
            break;
        case VK_DOWN:
            if (Shift != TShiftState{ssAlt}) MoveSelection(7);
            break;
        default: break;
        }
    }
    TqxControl::KeyDown(Key, Shift);
}

// --- Mouse -----------------------------------------------------------------------

void TqxCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseDown(Button, Shift, X, Y);
    UpdateHotPart();
    if (Button != mbLeft) return;
    const TPoint p(X, Y);
    // Days are tested before arrows and titles. A click on a grey day of a neighbouring month also
    // turns the calendar to that month, through SetSelectDate.
    const TDateTime date = GetDateAt(p);
    if (date != NullDate) {
        SetSelectDate(date);
        return;
    }
    for (Integer i = 0; i < 4; ++i)
        if (!IsRectEmpty(arrowRects_[i].AsRect()) && Contains(arrowRects_[i], p)) {
            // Stored before the press starts, so that the first step uses the arrow that was hit,
            // wherever the cursor is by then.
            pressedArrow_ = i;
            heldPress_->Start();
            return;
        }
    if (Contains(MonthTitleRect(), p)) monthList_->PopupFor(this);
}

void TqxCustomCalendar::ArrowStep(TObject*) {
    // The pressed arrow counts for one step and is then forgotten. Later steps take the arrow
    // under the cursor: moving off the arrows pauses the scrolling, and moving to another one
    // changes its direction.
    Integer arrow = std::exchange(pressedArrow_, -1);
    if (arrow == -1 && HandleAllocated()) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ::ScreenToClient(WindowHandle(), &cursor);
        for (Integer i = 0; i < 4; ++i)
            if (!IsRectEmpty(arrowRects_[i].AsRect()) && Contains(arrowRects_[i], TPoint(cursor.x, cursor.y)))
                arrow = i;
    }
    if (arrow != -1) Scroll(arrow);
}

void TqxCustomCalendar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    UpdateHotPart();
    if (HandleAllocated()) BeginMouseTracking(this, ClientRect(), &tracker_);
    if (heldPress_->Active()) return;
    TqxControl::MouseMove(Shift, X, Y);
    if (!Shift.Contains(ssLeft)) return;
    const TDateTime date = GetDateAt(TPoint(X, Y));
    if (date == NullDate || !IsDateInRange(date) || date == selectDate_) return;
    // Written directly and not through SetSelectDate, which would turn to the month of a grey day
    // and shift the grid under the cursor in mid-drag. The range test has to be made here for the
    // same reason.
    selectDate_ = date;
    InvalidateDays();
}

void TqxCustomCalendar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseUp(Button, Shift, X, Y);
    UpdateHotPart();
    // An arrow's release ends its press and nothing else.
    if (heldPress_->Active()) return;
    const TPoint p(X, Y);
    // In date mode a release inside the calendar but off the titles closes the popup, and over a
    // day it also reports the date. A release outside does nothing, so a drag can be abandoned. In
    // date-time mode the selection waits for OK or a double click.
    if (kind_ != ckDate || !Contains(ClientRect(), p) || Contains(MonthTitleRect(), p) || Contains(YearTitleRect(), p))
        return;
    const bool overDay = GetDateAt(p) != NullDate;
    HidePopup(this, pcrAccept);
    if (overDay && OnDateTimeChanged) OnDateTimeChanged(this);
}

void TqxCustomCalendar::DblClick() {
    TqxControl::DblClick();
    if (kind_ != ckDateTime || !HandleAllocated()) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(WindowHandle(), &cursor);
    // DblClick gets no coordinates, so the cell is found from the cursor. A double click on no day
    // does nothing.
    const TDateTime date = GetDateAt(TPoint(cursor.x, cursor.y));
    if (date == NullDate) return;
    SetSelectDate(date);
    HidePopup(this, pcrAccept);
    if (OnDateTimeChanged) OnDateTimeChanged(this);
}

bool TqxCustomCalendar::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (TqxControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (MonthListShowing() || !HandleAllocated()) return false;
    // The wheel position arrives in screen coordinates. Turning up goes back and turning down goes
    // forward, by months over the month title and by years over the year. Elsewhere the message is
    // reported as not handled.
    POINT p{MousePos.X, MousePos.Y};
    ::ScreenToClient(WindowHandle(), &p);
    if (Contains(MonthTitleRect(), TPoint(p.x, p.y)))
        Scroll(WheelDelta > 0 ? 0 : 1);
    else if (Contains(YearTitleRect(), TPoint(p.x, p.y)))
        Scroll(WheelDelta > 0 ? 2 : 3);
    else
        return false;
    return true;
}

void TqxCustomCalendar::MouseEnter(TControl* AControl) {
    TqxControl::MouseEnter(AControl);
    UpdateHotPart();
    if (HandleAllocated()) BeginMouseTracking(this, ClientRect(), &tracker_);
}

void TqxCustomCalendar::MouseLeave(TControl* AControl) {
    TqxControl::MouseLeave(AControl);
    UpdateHotPart();
    EndMouseTracking(&tracker_);
}

// Stops what may still be running: the held arrow, the month list's timer and the list itself. It
// closes no window of the calendar; TqxPopupCalendar adds the event that its host reacts to.
void TqxCustomCalendar::HidePopup(TObject*, TqxPopupCloseReason) {
    heldPress_->Stop();
    monthList_->Timer()->SetEnabled(false);
    if (MonthListShowing()) monthList_->ClosePopup();
}

QV_DEFINE_CLASS(TqxCustomCalendar) {}

// --- TqxPopupCalendar --------------------------------------------------------------

void TqxPopupCalendar::UpdateHotPart() {
    // Titles light up only while the editor's popup window exists; otherwise a highlight that is
    // left over is cleared.
    if (edit_ && edit_->HasPopupWindow())
        TqxCustomCalendar::UpdateHotPart();
    else
        SetHotPart(0);
}

// The inherited part comes first, so the arrow and the month list are at rest before the handler
// learns of the close and its reason.
void TqxPopupCalendar::HidePopup(TObject* Sender, TqxPopupCloseReason AReason) {
    TqxCustomCalendar::HidePopup(Sender, AReason);
    if (OnHidePopup) OnHidePopup(Sender, AReason);
}

// The inherited handler moves the selection first; the keys here then close the popup or pass on
// to the editor. Key is a reference, so a handler that changes it also changes which case applies
// below.
void TqxPopupCalendar::KeyDown(Word& Key, TShiftState Shift) {
    TqxCustomCalendar::KeyDown(Key, Shift);
    switch (Key) {
    case VK_TAB:
        // In date-time mode Tab moves between the inner controls. In date mode the value is posted
        // first, if the properties ask for it, and the editor then handles the key as if it had
        // been typed there.
        if (Kind() == ckDateTime || !edit_) break;
        if (edit_->ActiveProperties()->PostPopupValueOnTab() && OnDateTimeChanged) OnDateTimeChanged(this);
        edit_->DoEditKeyDown(Key, Shift);
        break;
    case VK_RETURN:
        // With the month list open, Enter does not accept the date here.
        if (MonthListShowing()) break;
        HidePopup(this, pcrAccept);
        if (OnDateTimeChanged) OnDateTimeChanged(this);
        break;
    case VK_ESCAPE:
        // Escape closes an open month list first and leaves the calendar up, unless the list is in
        // years mode. Otherwise the whole popup is cancelled.
        if (MonthListShowing() && !MonthList()->IsYearsMode())
            MonthList()->ClosePopup();
        else
            HidePopup(this, pcrCancel);
        break;
    case VK_UP:
    case VK_DOWN:
        // The counterpart of the test in the inherited handler: Alt alone with an arrow toggles
        // the popup and does not move the selection.
        if (Shift == TShiftState{ssAlt}) HidePopup(this, pcrToggle);
        break;
    case VK_F4:
        // Alt+F4 is left out because Windows uses it to close the window.
        if (!Shift.Contains(ssAlt)) HidePopup(this, pcrToggle);
        break;
    default: break;
    }
}

void TqxPopupCalendar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxCustomCalendar::MouseMove(Shift, X, Y);
    // Dragging out of the calendar brings back the day of the editor's value. Releasing there does
    // not close the popup, since MouseUp ignores points outside the client area.
    if (edit_ && Shift.Contains(ssLeft) && !PtInRect(ClientRect().AsRect(), POINT{X, Y})) {
        // The day of the editor's value: a time part would leave no cell selected.
        const TDateTime date = edit_->Date();
        SetSelectDateDirectly(date == NullDate ? date : DatePart(date));
        InvalidateDays();
    }
}

QV_DEFINE_CLASS(TqxPopupCalendar) {}
