/*
 * Keeps the popup month list in terms of one base month and offsets from it. PopupFor takes the
 * base from the calendar's first shown date, and row i then stands for the month firstOffset_ + i
 * away from it. Mouse moves change itemIndex_, the timer shifts firstOffset_ while the pointer is
 * above or below the list, and GetSelectedDate joins the two. In years mode the pick reaches the
 * calendar through ClosePopup; in months mode Click passes it on after closing.
 */
#include "controls/editors/calendarcalc/month_list.h"

#include "controls/editcore/date_words.h"
#include "controls/editors/calendarcalc/calendar.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

namespace {

// A starting value: MouseMove puts one of kScrollIntervals in its place before it enables the
// timer.
constexpr Cardinal kMonthListScrollInterval = 200;
// Timer intervals by the pointer's distance from the list, in item heights.
constexpr Cardinal kScrollIntervals[] = {500, 250, 100, 50};

// Rows outside these years stay blank in Paint and cannot be highlighted; TimerTick stops
// scrolling at the same limits.
bool IsYearShown(Integer AYear) { return AYear >= 100 && AYear <= 9999; }

}  // namespace

TMonthListBox::TMonthListBox(TqxCustomCalendar* ACalendar)
    : TqxCustomPopupWindow(ACalendar), calendar_(ACalendar), timer_(std::make_unique<TqxTimer>(nullptr)) {
    TControlStyle style{csCaptureMouse, csOpaque};
    // Years mode picks in MouseUp, so click events are asked for in months mode, where Click does
    // the picking.
    if (!IsYearsMode()) style += csClickEvents;
    SetControlStyle(style);
    timer_->SetEnabled(false);
    timer_->SetInterval(kMonthListScrollInterval);
    timer_->SetOnTimer(TNotifyEvent(this, &TMonthListBox::TimerTick));
    SetAdjustable(false);
    SetBorderStyle(pwbsFlat);
}

TMonthListBox::~TMonthListBox() { timer_.reset(); }

bool TMonthListBox::IsYearsMode() const { return !calendar_->ArrowsForYear() || calendar_->YearsInMonthList(); }

void TMonthListBox::CreateParams(TCreateParams& Params) {
    TqxCustomPopupWindow::CreateParams(Params);
    // Windows keeps the screen image under the list, so closing it need not make the windows
    // beneath repaint.
    Params.WindowClass.style |= CS_SAVEBITS;
}

// With year_ 2024, month_ 2 and AOffset -3 the result is November 2023.
void TMonthListBox::ItemYearMonth(Integer AOffset, Integer& AYear, Integer& AMonth) const {
    AYear = year_;
    AMonth = month_;
    MoveMonths(AYear, AMonth, AOffset);
}

void TMonthListBox::SetItemIndex(Integer AIndex) {
    if (!HandleAllocated() || itemIndex_ == AIndex) return;
    if (AIndex != -1) {
        Integer year = 0, month = 0;
        ItemYearMonth(firstOffset_ + AIndex, year, month);
        if (!IsYearShown(year)) AIndex = -1;
    }
    // The year check may have turned AIndex into -1, which can be the current index again.
    if (itemIndex_ == AIndex) return;
    auto invalidateItem = [this](Integer AItem) {
        if (AItem < 0) return;
        // The one-pixel frame moves the rows down by 1: with itemHeight_ 16, row 2 covers y 33 to
        // 49, as in Paint.
        const RECT r{1, 1 + AItem * itemHeight_, ClientWidth() - 1, 1 + (AItem + 1) * itemHeight_};
        ::InvalidateRect(WindowHandle(), &r, FALSE);
    };
    invalidateItem(itemIndex_);
    itemIndex_ = AIndex;
    invalidateItem(itemIndex_);
}

// itemIndex_ is left alone, so a highlight would stay on its row and stand for another month.
void TMonthListBox::SetFirstOffset(Integer AValue) {
    if (firstOffset_ == AValue) return;
    firstOffset_ = AValue;
    Repaint();
}

TDateTime TMonthListBox::GetSelectedDate() const {
    if (itemIndex_ == -1) return NullDate;
    Integer year = 0, month = 0;
    ItemYearMonth(firstOffset_ + itemIndex_, year, month);
    return EncodeDateIfValid(year, month, 1);
}

// Tests the month about to scroll in, not one already listed: with seven rows and firstOffset_ -3,
// scrolling down looks at offset 4.
void TMonthListBox::TimerTick(TObject*) {
    Integer year = 0, month = 0;
    if (scrollSign_ < 0) {
        ItemYearMonth(firstOffset_ - 1, year, month);
        if (year >= 100) SetFirstOffset(firstOffset_ - 1);
    } else {
        ItemYearMonth(firstOffset_ + itemCount_, year, month);
        if (year <= 9999) SetFirstOffset(firstOffset_ + 1);
    }
}

// --- Opening and closing ---------------------------------------------------------

void TMonthListBox::PopupFor(TWinControl* AFocusControl) {
    itemCount_ = IsYearsMode() ? 7 : 12;
    SetFont(calendar_->Font());
    QxCanvas()->SetFont(Font());
    itemHeight_ = calendar_->HeaderHeight() - 2;
    // The extra 2, here and in the height, is the frame's pixel on either side.
    SetWidth(6 * calendar_->ColWidth() + 2);
    SetHeight(itemCount_ * itemHeight_ + 2);
    Word year = 0, month = 0, day = 0;
    DecodeDate(calendar_->FirstDate(), year, month, day);
    year_ = year;
    month_ = month;
    // In years mode the offsets run from -3 to 3, which puts the shown month in the middle row. In
    // months mode January must be row 0: for month_ 5 they run from -4 to 7.
    firstOffset_ = IsYearsMode() ? -3 : 1 - month_;
    TRect title = calendar_->MonthTitleRect();
    // A null target window means screen coordinates. The list is centred on the title, and
    // CalculatePosition later hands out the stored corner.
    MapWindowRect(calendar_->Handle(), nullptr, title);
    popupLeft_ = title.Left + (title.Width() - Width()) / 2;
    popupTop_ = (title.Top + title.Bottom) / 2 - Height() / 2;
    itemIndex_ = -1;
    TqxCustomPopupWindow::PopupFor(AFocusControl);
}

void TMonthListBox::CalculatePosition(TPoint& P) { P = TPoint(popupLeft_, popupTop_); }

void TMonthListBox::DoShowed() {
    TqxCustomPopupWindow::DoShowed();
    // The press that opened the list is still held.
    if (IsYearsMode())
        SetCapture(WindowHandle());
    else if (GetCapture())
        ReleaseCapture();
}

// In years mode closing a visible list applies the highlighted month, whatever closed it; with no
// highlight the calendar keeps its date.
void TMonthListBox::ClosePopup() {
    if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
    if (!Visible()) return;
    TqxCustomPopupWindow::ClosePopup();
    timer_->SetEnabled(false);
    if (!IsYearsMode()) return;
    const TDateTime date = GetSelectedDate();
    if (date != NullDate) calendar_->SetFirstDate(date);
}

// --- Mouse -------------------------------------------------------------------------

void TMonthListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxCustomPopupWindow::MouseMove(Shift, X, Y);
    if (PtInRect(ClientRect().AsRect(), POINT{X, Y})) {
        timer_->SetEnabled(false);
        SetItemIndex(itemHeight_ > 0 ? Y / itemHeight_ : -1);
        return;
    }
    SetItemIndex(-1);
    // Beside the list there is neither a highlight nor scrolling.
    if (Y >= 0 && Y < ClientHeight()) {
        timer_->SetEnabled(false);
        return;
    }
    // The first pixel outside counts as 1 on both sides. With itemHeight_ 16, a distance of 40
    // gives index 2 and so the interval 100.
    const Integer distance = Y < 0 ? -Y : Y + 1 - ClientHeight();
    scrollSign_ = Y < 0 ? -1 : 1;
    const Cardinal interval = kScrollIntervals[std::min<Integer>(itemHeight_ > 0 ? distance / itemHeight_ : 3, 3)];
    // Restarting an unchanged timer on each move would begin its wait anew, and a moving pointer
    // would hold back the scrolling.
    if (timer_->Enabled() && timer_->Interval() == interval) return;
    timer_->SetEnabled(false);
    timer_->SetInterval(interval);
    timer_->SetEnabled(true);
}

void TMonthListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    if (IsYearsMode()) ClosePopup();
}

void TMonthListBox::Click() {
    TqxCustomPopupWindow::Click();
    if (IsYearsMode()) return;
    // Read before the list closes. Row 0 is January in this mode, so row 4 gives May.
    const Integer index = itemIndex_;
    ClosePopup();
    if (index != -1) calendar_->SetFirstDate(EncodeDateIfValid(year_, index + 1, 1));
}

// --- Painting ----------------------------------------------------------------------

void TMonthListBox::Paint() {
    TqxCanvas* canvas = QxCanvas();
    canvas->SetFont(Font());
    canvas->FrameRect(ClientRect(), clBlack);
    const bool years = IsYearsMode();
    for (Integer i = 0; i < itemCount_; ++i) {
        const TRect item(1, 1 + i * itemHeight_, ClientWidth() - 1, 1 + (i + 1) * itemHeight_);
        const bool selected = i == itemIndex_;
        canvas->SetBrushColor(selected ? clWindowText : clWindow);
        canvas->FillRect(item);
        Integer year = 0, month = 0;
        ItemYearMonth(firstOffset_ + i, year, month);
        if (!IsYearShown(year)) continue;
        String text = LongMonthNames[month];
        if (years) text += L" " + IntToStr(year);
        canvas->GetFont()->SetColor(selected ? clWindow : clWindowText);
        // The text is drawn over the fill without a background of its own; the solid style must be
        // back for the next row's fill.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->DrawText(text, item, qxAlignHCenter | qxAlignVCenter | qxSingleLine);
        canvas->GetBrush()->SetStyle(bsSolid);
    }
}

QV_DEFINE_CLASS(TMonthListBox) {}
