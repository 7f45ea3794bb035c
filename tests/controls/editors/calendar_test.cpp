// The calendar and its month list on a shown form, driven by real keys and
// mouse: the 42-day grid with Monday as start of week, the moving keys, the
// year limits, pressing and releasing in date mode, the double click of
// date-and-time mode, the cells on pixels; the month list's pick in months
// mode, its capture-held scrolling in years mode and its blank years before 100;
// with a native look, the title and date bands drawn as the theme's header.
#include "controls/editors/calendarcalc/calendar.h"

#include <gtest/gtest.h>
#include <optional>

#include "controls/editcore/format_controller.h"
#include "controls/editors/calendarcalc/month_list.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/scope_guard.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

constexpr LCID kGermanLocale = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);

struct CloseLog : TObject {
    int hides = 0;
    TqxPopupCloseReason reason = pcrOther;
    int changes = 0;
    void Hide(TObject*, TqxPopupCloseReason AReason) {
        ++hides;
        reason = AReason;
    }
    void Changed(TObject*) { ++changes; }
};

struct CalendarTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        // Monday starts the week.
        threadLocale.emplace(kGermanLocale);
        FormatControllerInstance()->RebuildFormats();
        calendar = new TqxPopupCalendar(form);
        calendar->SetParent(form);
        calendar->SetLeft(10);
        calendar->SetTop(10);
        calendar->OnHidePopup = TqxCalendarHidePopupEvent(&log, &CloseLog::Hide);
        calendar->OnDateTimeChanged = TNotifyEvent(&log, &CloseLog::Changed);
        Show();
        calendar->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == calendar->Handle(); }));
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        threadLocale.reset();
        FormatControllerInstance()->RebuildFormats();
        SetCursorPos(cursor.x, cursor.y);
    }
    HWND Handle() const { return calendar->Handle(); }
    TPoint CellCentre(Integer ACol, Integer ARow) const {
        const TRect grid = calendar->DayGridRect();
        return TPoint(grid.Left + ACol * calendar->ColWidth() + calendar->ColWidth() / 2,
                      grid.Top + ARow * calendar->RowHeight() + calendar->RowHeight() / 2);
    }
    TPoint Centre(const TRect& R) const { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

    TqxPopupCalendar* calendar = nullptr;
    CloseLog log;
    std::optional<qvtest::ThreadLocaleGuard> threadLocale;
    POINT cursor{};
};

TEST_F(CalendarTest, TheGridShows42DaysWithMondayFirst) {
    struct Case {
        TDateTime first;
        TDateTime topLeft;  // the date in column 0 of row 0
    };
    const Case cases[] = {
        {EncodeDate(2024, 4, 1), EncodeDate(2024, 3, 25)},  // a Monday: the week before fills the first row
        {EncodeDate(2024, 9, 1), EncodeDate(2024, 8, 26)},  // a Sunday: column 6
        {EncodeDate(2024, 2, 1), EncodeDate(2024, 1, 29)},  // a Thursday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DateToStr(c.first));
        calendar->SetFirstDate(c.first + 12);  // any day of the month shows the month
        EXPECT_EQ(c.first, calendar->FirstDate());
        EXPECT_EQ(c.topLeft, calendar->DateOfCell(0, 0));
        EXPECT_EQ(c.topLeft + 41, calendar->DateOfCell(6, 5));
        EXPECT_EQ(calendar->GetFirstVisibleDate(), calendar->DateOfCell(0, 0));
        EXPECT_EQ(calendar->GetLastVisibleDate(), calendar->DateOfCell(6, 5));
    }
    EXPECT_EQ(6, calendar->DayOfWeekIndex(EncodeDate(2024, 9, 1)));  // Sunday
    EXPECT_EQ(0, calendar->DayOfWeekIndex(EncodeDate(2024, 9, 2)));  // Monday
}

TEST_F(CalendarTest, KeysMoveTheSelectionAndShowItsMonth) {
    struct Case {
        TDateTime start;
        WORD key;
        std::initializer_list<WORD> modifiers;
        TDateTime expected;
    };
    const Case cases[] = {
        {EncodeDate(2024, 3, 15), VK_PRIOR, {}, EncodeDate(2024, 2, 15)},
        {EncodeDate(2024, 3, 31), VK_PRIOR, {}, EncodeDate(2024, 2, 29)},  // clamped to the shorter month
        {EncodeDate(2024, 12, 31), VK_NEXT, {}, EncodeDate(2025, 1, 31)},
        {EncodeDate(2024, 3, 15), VK_HOME, {}, EncodeDate(2024, 3, 11)},  // the Monday of its week
        {EncodeDate(2024, 3, 15), VK_HOME, {VK_CONTROL}, EncodeDate(2024, 3, 1)},
        {EncodeDate(2024, 3, 15), VK_END, {}, EncodeDate(2024, 3, 17)},  // the Sunday
        {EncodeDate(2024, 3, 15), VK_END, {VK_CONTROL}, EncodeDate(2024, 3, 31)},
        {EncodeDate(2024, 3, 1), VK_LEFT, {}, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 3, 15), VK_RIGHT, {}, EncodeDate(2024, 3, 16)},
        {EncodeDate(2024, 3, 15), VK_UP, {}, EncodeDate(2024, 3, 8)},
        {EncodeDate(2024, 3, 29), VK_DOWN, {}, EncodeDate(2024, 4, 5)},
        {EncodeDate(100, 1, 1), VK_LEFT, {}, EncodeDate(100, 1, 1)},         // no day before the year 100
        {EncodeDate(9999, 12, 31), VK_RIGHT, {}, EncodeDate(9999, 12, 31)},  // nor after 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << DateToStr(c.start) << " key " << c.key);
        calendar->SetSelectDate(c.start);
        qvtest::PressKey(c.key, c.modifiers);
        EXPECT_EQ(c.expected, calendar->SelectDate());
        Word year = 0, month = 0, day = 0;
        DecodeDate(c.expected, year, month, day);
        EXPECT_EQ(EncodeDate(year, month, 1), calendar->FirstDate());
    }
    // Without a selected date the keys do nothing.
    calendar->SetSelectDate(NullDate);
    qvtest::PressKey(VK_RIGHT);
    qvtest::PressKey(VK_NEXT);
    EXPECT_EQ(NullDate, calendar->SelectDate());
}

TEST_F(CalendarTest, TheArrowsStopAtTheYears100And9999) {
    struct Case {
        TDateTime first;
        Integer arrow;
        TDateTime expected;
    };
    const Case cases[] = {
        {EncodeDate(2024, 1, 1), 0, EncodeDate(2023, 12, 1)},  {EncodeDate(2024, 12, 1), 1, EncodeDate(2025, 1, 1)},
        {EncodeDate(2024, 5, 1), 2, EncodeDate(2023, 5, 1)},   {EncodeDate(2024, 5, 1), 3, EncodeDate(2025, 5, 1)},
        {EncodeDate(100, 1, 1), 0, EncodeDate(100, 1, 1)},     {EncodeDate(100, 5, 1), 2, EncodeDate(100, 5, 1)},
        {EncodeDate(9999, 12, 1), 1, EncodeDate(9999, 12, 1)}, {EncodeDate(9999, 5, 1), 3, EncodeDate(9999, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << DateToStr(c.first) << " arrow " << c.arrow);
        calendar->SetFirstDate(c.first);
        const TPoint p = Centre(calendar->ArrowRect(c.arrow));
        qvtest::ClickAt(Handle(), p.X, p.Y);
        EXPECT_EQ(c.expected, calendar->FirstDate());
        EXPECT_FALSE(calendar->HeldPress()->Active());
    }
}

TEST_F(CalendarTest, InDateModeAPressSelectsAndTheReleaseCloses) {
    calendar->SetSelectDate(EncodeDate(2024, 3, 15));
    const TPoint p = CellCentre(2, 3);
    const TDateTime target = calendar->DateOfCell(2, 3);
    qvtest::MoveMouseTo(Handle(), p.X, p.Y);
    qvtest::PressMouseButton();
    EXPECT_EQ(target, calendar->SelectDate());
    EXPECT_EQ(0, log.hides);
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(1, log.hides);
    EXPECT_EQ(pcrAccept, log.reason);
    EXPECT_EQ(1, log.changes);
}

TEST_F(CalendarTest, InDateTimeModeOnlyADoubleClickCloses) {
    calendar->SetKind(ckDateTime);
    EXPECT_TRUE(calendar->OKButton()->Visible());
    EXPECT_TRUE(calendar->Clock()->Visible());
    EXPECT_TRUE(calendar->TimeEdit()->Visible());
    calendar->SetSelectDate(EncodeDate(2024, 3, 15));
    TPoint p = CellCentre(3, 2);
    qvtest::ClickAt(Handle(), p.X, p.Y);
    EXPECT_EQ(calendar->DateOfCell(3, 2), calendar->SelectDate());
    EXPECT_EQ(0, log.hides);
    p = CellCentre(4, 2);
    qvtest::DoubleClickAt(Handle(), p.X, p.Y);
    EXPECT_EQ(calendar->DateOfCell(4, 2), calendar->SelectDate());
    EXPECT_EQ(1, log.hides);
    EXPECT_EQ(pcrAccept, log.reason);
    EXPECT_EQ(1, log.changes);
}

TEST_F(CalendarTest, ResizingByCodeKeepsTheCalculatedSize) {
    const Integer width = calendar->Width(), height = calendar->Height();
    EXPECT_GT(width, 7 * calendar->ColWidth());
    calendar->SetBounds(10, 10, width + 50, height - 30);
    EXPECT_EQ(width, calendar->Width());
    EXPECT_EQ(height, calendar->Height());
}

TEST_F(CalendarTest, CellsShowTheSelectionTodayAndOtherMonthsOnPixels) {
    const TDateTime today = Date();
    Word year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    // A date of the month shown, other than today.
    const TDateTime selected = EncodeDate(year, month, day == 10 ? 11 : 10);
    calendar->SetSelectDate(selected);
    UpdateWindow(Handle());
    Integer selCol = -1, selRow = -1, todayCol = -1, todayRow = -1;
    for (Integer row = 0; row < 6; ++row)
        for (Integer col = 0; col < 7; ++col) {
            if (calendar->DateOfCell(col, row) == selected) selCol = col, selRow = row;
            if (calendar->DateOfCell(col, row) == today) todayCol = col, todayRow = row;
        }
    ASSERT_NE(-1, selCol);
    ASSERT_NE(-1, todayCol);
    const qvtest::Pixels pixels = qvtest::CaptureClient(Handle());
    const TRect grid = calendar->DayGridRect();
    auto cellLeftTop = [&](Integer col, Integer row) {
        return TPoint(grid.Left + col * calendar->ColWidth(), grid.Top + row * calendar->RowHeight());
    };
    // The selected cell is filled with the selection colour (its left edge holds no digit).
    const TPoint sel = cellLeftTop(selCol, selRow);
    EXPECT_EQ(ColorToRGB(clHighlight), pixels.At(sel.X + 1, sel.Y + calendar->RowHeight() / 2));
    // Today's cell has a maroon frame.
    const TPoint t = cellLeftTop(todayCol, todayRow);
    EXPECT_EQ(ColorToRGB(clMaroon), pixels.At(t.X, t.Y));
    EXPECT_EQ(ColorToRGB(clMaroon), pixels.At(t.X + calendar->ColWidth() - 1, t.Y + calendar->RowHeight() - 1));
    // A plain cell is the control's colour around its text.
    const Integer plainCol = selCol == 3 ? 4 : 3;
    const TPoint plain = cellLeftTop(plainCol, 2);
    if (calendar->DateOfCell(plainCol, 2) != today) {
        EXPECT_EQ(ColorToRGB(calendar->Color()), pixels.At(plain.X + 1, plain.Y + 1));
    }
    // With no date selected, today's cell is drawn selected.
    calendar->SetSelectDate(NullDate);
    UpdateWindow(Handle());
    const qvtest::Pixels none = qvtest::CaptureClient(Handle());
    EXPECT_EQ(ColorToRGB(clHighlight), none.At(t.X + 2, t.Y + calendar->RowHeight() / 2));
}

TEST_F(CalendarTest, WithANativeLookTheBandsAreTheThemesHeader) {
    ASSERT_TRUE(ThemeClassUsable(totHeader)) << "the test prefixes run with a visual style";
    calendar->TodayButton()->LookAndFeel()->SetNativeStyle(true);
    calendar->SetSelectDate(NullDate);  // the date band then holds no text
    // Pixels of a band's rows that differ from the theme's header drawn alone at the band's size.
    auto differing = [&](const qvtest::Pixels& APixels, const TRect& ABand, Integer AFirstRow, Integer ALastRow) {
        TBitmap expected;
        qvtest::Fill(expected, ABand.Width(), ABand.Height(), calendar->Color());
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totHeader), expected.Canvas()->Handle(), 2, 1,
                                     TRect(0, 0, ABand.Width(), ABand.Height()));
        int count = 0;
        for (Integer y = AFirstRow; y <= ALastRow; ++y)
            for (Integer x = 0; x < ABand.Width(); ++x)
                count += (expected.Canvas()->Pixels(x, y) & 0xFFFFFF) != APixels.At(ABand.Left + x, ABand.Top + y);
        return count;
    };
    for (TqxCalendarKind kind : {ckDate, ckDateTime}) {
        SCOPED_TRACE(kind == ckDate ? "date" : "date and time");
        calendar->SetKind(kind);
        calendar->Invalidate();
        UpdateWindow(Handle());
        const qvtest::Pixels pixels = qvtest::CaptureClient(Handle());
        // The title band's first and last rows hold neither the title nor the arrows.
        const TRect title = calendar->TitleRect();
        EXPECT_EQ(0, differing(pixels, title, 0, 0));
        EXPECT_EQ(0, differing(pixels, title, title.Height() - 1, title.Height() - 1));
        // Without a selected date the date band holds no text at all.
        if (kind == ckDateTime) {
            const TRect band = calendar->DateBandRect();
            EXPECT_EQ(0, differing(pixels, band, 0, band.Height() - 1));
        }
    }
}

TEST_F(CalendarTest, TheMonthListPicksAMonthInMonthsMode) {
    calendar->SetYearsInMonthList(false);
    calendar->SetFirstDate(EncodeDate(2024, 7, 1));
    TMonthListBox* list = calendar->MonthList();
    const TPoint title = Centre(calendar->MonthTitleRect());
    qvtest::ClickAt(Handle(), title.X, title.Y);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return list->Visible(); }));
    EXPECT_FALSE(list->IsYearsMode());
    EXPECT_EQ(12, list->ItemCount());
    EXPECT_EQ(-6, list->FirstOffset());  // January first
    // March is the third item.
    qvtest::ClickAt(list->Handle(), list->ClientWidth() / 2, 1 + 2 * list->ItemHeight() + list->ItemHeight() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !list->Visible(); }));
    EXPECT_EQ(EncodeDate(2024, 3, 1), calendar->FirstDate());
}

TEST_F(CalendarTest, TheMonthListScrollsFasterWithDistanceWhileHeldInYearsMode) {
    calendar->SetFirstDate(EncodeDate(2024, 7, 1));
    TMonthListBox* list = calendar->MonthList();
    const TPoint title = Centre(calendar->MonthTitleRect());
    qvtest::MoveMouseTo(Handle(), title.X, title.Y);
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return list->Visible(); }));
    EXPECT_TRUE(list->IsYearsMode());
    EXPECT_EQ(7, list->ItemCount());
    EXPECT_EQ(list->Handle(), GetCapture());
    const Integer h = list->ItemHeight();
    // Below the list: the interval shrinks with the distance in item heights.
    struct Step {
        Integer distance;
        Cardinal interval;
    };
    const Step steps[] = {{1, 500}, {h + 1, 250}, {2 * h + 1, 100}, {5 * h, 50}};
    for (const Step& s : steps) {
        qvtest::MoveMouseTo(list->Handle(), list->ClientWidth() / 2, list->ClientHeight() - 1 + s.distance);
        EXPECT_TRUE(list->Timer()->Enabled()) << s.distance;
        EXPECT_EQ(s.interval, list->Timer()->Interval()) << s.distance;
    }
    ASSERT_TRUE(qvtest::PumpUntil([&] { return list->FirstOffset() > -3; }));
    // Back over the list the scrolling stops; releasing outside any item changes nothing.
    qvtest::MoveMouseTo(list->Handle(), list->ClientWidth() / 2, list->ClientHeight() / 2);
    EXPECT_FALSE(list->Timer()->Enabled());
    qvtest::MoveMouseTo(list->Handle(), list->ClientWidth() + 40, list->ClientHeight() / 2);
    EXPECT_EQ(-1, list->ItemIndex());
    qvtest::ReleaseMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !list->Visible(); }));
    EXPECT_EQ(EncodeDate(2024, 7, 1), calendar->FirstDate());
    EXPECT_EQ(nullptr, GetCapture());
    // Releasing over an item shows its month: the fifth item is one month on.
    qvtest::MoveMouseTo(Handle(), title.X, title.Y);
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return list->Visible(); }));
    qvtest::MoveMouseTo(list->Handle(), list->ClientWidth() / 2, 1 + 4 * h + h / 2);
    EXPECT_EQ(4, list->ItemIndex());
    qvtest::ReleaseMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !list->Visible(); }));
    EXPECT_EQ(EncodeDate(2024, 8, 1), calendar->FirstDate());
}

TEST_F(CalendarTest, TheMonthListLeavesYearsBefore100BlankAndStopsThere) {
    calendar->SetFirstDate(EncodeDate(100, 2, 1));
    TMonthListBox* list = calendar->MonthList();
    const TPoint title = Centre(calendar->MonthTitleRect());
    qvtest::MoveMouseTo(Handle(), title.X, title.Y);
    qvtest::PressMouseButton();
    TScopeExit release([] { qvtest::ReleaseMouseButton(); });
    ASSERT_TRUE(qvtest::PumpUntil([&] { return list->Visible(); }));
    UpdateWindow(list->Handle());
    const qvtest::Pixels pixels = qvtest::CaptureClient(list->Handle());
    const Integer h = list->ItemHeight();
    // Items 0 and 1 (November and December of 99) are blank; item 3 (February 100) has text.
    auto hasText = [&](Integer AItem) {
        for (Integer y = 1 + AItem * h; y < 1 + (AItem + 1) * h; ++y)
            for (Integer x = 1; x < list->ClientWidth() - 1; ++x)
                if (pixels.At(x, y) != ColorToRGB(clWindow)) return true;
        return false;
    };
    EXPECT_FALSE(hasText(0));
    EXPECT_FALSE(hasText(1));
    EXPECT_TRUE(hasText(3));
    // Over a blank item nothing is highlighted; held above, the list does not scroll past the year 100.
    qvtest::MoveMouseTo(list->Handle(), list->ClientWidth() / 2, 1 + h / 2);
    EXPECT_EQ(-1, list->ItemIndex());
    qvtest::MoveMouseTo(list->Handle(), list->ClientWidth() / 2, -5);
    EXPECT_TRUE(list->Timer()->Enabled());
    list->TimerTick(nullptr);
    EXPECT_EQ(-3, list->FirstOffset());
}

}  // namespace
