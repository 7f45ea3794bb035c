// The date edit on a shown form, driven by real keys and mouse: defaults by
// kind, dates typed in each input kind, the date words, DateOnError, the
// bounds, the kept time of day, the calendar opened by F4 and the button with
// a real click on a day, Esc and a drag outside changing nothing, the null
// date, and the date-and-time kind with its time editor and OK button.
#include "controls/editors/calendarcalc/date_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controls/editcore/format_controller.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/class_registries.h"
#include "framework/vcl/application.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

// Half a second of a day: what tells two date-times apart here.
constexpr double kSameMoment = 0.5 / 86400;

struct DateEditLog : TObject {
    std::vector<String> errors;
    void Caught(TObject*, const Exception& E) { errors.push_back(E.Message()); }
};

TDateTime Day(Word AYear, Word AMonth, Word ADay) { return EncodeDate(AYear, AMonth, ADay); }
TDateTime At(Word AHour, Word AMinute) { return EncodeTime(AHour, AMinute, 0, 0); }

struct DateEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        // Month first, a 12-hour clock: the masks are rebuilt for it.
        locale.emplace(qvtest::MonthFirstLocale());
        FormatControllerInstance()->RebuildFormats();
        edit = new TqxDateEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 200, 24);
        edit->SetTabOrder(0);
        edit->Properties()->SetBeepOnError(false);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(230, 10, 120, 24);  // in sight, clear of the calendar below the editor
        other->SetTabOrder(1);
        Application->OnException = TExceptionEvent(&log, &DateEditLog::Caught);
        Show();
        Focus();
    }
    void TearDown() override {
        Application->OnException = nullptr;
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
        locale.reset();
        FormatControllerInstance()->RebuildFormats();
    }
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->InnerControl()->Handle(); }));
        qvtest::PumpPending();
    }
    String Text() const {
        String text;
        edit->GetDisplayText(text);
        return text;
    }
    // Empties the editor, types the text from the start and leaves by Tab.
    void TypeAndLeave(const String& AText) {
        edit->SetEditValue(Null);
        Focus();
        qvtest::PressKey(VK_HOME);
        qvtest::TypeText(AText);
        qvtest::PressKey(VK_TAB);
        qvtest::PumpPending();
    }
    void Open() {
        qvtest::PressKey(VK_F4);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->DroppedDown() && calendarFocused(); }));
    }
    bool calendarFocused() const {
        const HWND focus = GetFocus();
        return focus == edit->Calendar()->Handle() || IsChild(edit->Calendar()->Handle(), focus);
    }
    void WaitClosed() {
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !edit->DroppedDown(); }));
        qvtest::PumpPending();
    }
    // The centre of the calendar's cell that shows ADate, in its client coordinates.
    TPoint CellOf(TDateTime ADate) const {
        TqxPopupCalendar* calendar = edit->Calendar();
        const TRect grid = calendar->DayGridRect();
        for (Integer row = 0; row < 6; ++row)
            for (Integer col = 0; col < 7; ++col)
                if (calendar->DateOfCell(col, row) == ADate)
                    return TPoint(grid.Left + col * calendar->ColWidth() + calendar->ColWidth() / 2,
                                  grid.Top + row * calendar->RowHeight() + calendar->RowHeight() / 2);
        ADD_FAILURE() << "no cell shows the date";
        return TPoint(0, 0);
    }

    std::optional<qvtest::LocaleGuard> locale;
    // A click in the popup calendar's time editor.
    void FocusTimeEdit() {
        HWND inner = edit->Calendar()->TimeEdit()->InnerControl()->Handle();
        qvtest::ClickAt(inner, 2, 2);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner; }));
    }

    TqxDateEdit* edit = nullptr;
    TEdit* other = nullptr;
    DateEditLog log;
    POINT cursor{};
};

TEST_F(DateEditTest, IsRegisteredWithDefaultsByKind) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxDateEditProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"DateEdit|Represents an edit control with a dropdown calendar", registry->Descriptions(index));

    TqxDateEditProperties* p = edit->Properties();
    EXPECT_EQ(ikRegExpr, p->InputKind());
    EXPECT_EQ((TDateButtons{btnClear, btnToday}), p->DateButtons());
    EXPECT_EQ(emkRegExprEx, p->MaskKind());
    EXPECT_EQ(FormatControllerInstance()->RegExprDateMask(), p->EditMask());
    EXPECT_FALSE(p->ImmediateDropDown());
    EXPECT_FALSE(p->PopupSizeable());
    p->SetKind(ckDateTime);
    EXPECT_EQ(ikMask, p->InputKind());
    EXPECT_EQ((TDateButtons{btnClear, btnNow}), p->DateButtons());
    EXPECT_EQ(emkStandard, p->MaskKind());
    EXPECT_EQ(FormatControllerInstance()->StandardDateTimeMask(), p->EditMask());
    // Assigned values stay whatever the kind.
    p->SetInputKind(ikStandard);
    p->SetDateButtons(TDateButtons{btnToday});
    p->SetKind(ckDate);
    EXPECT_EQ(ikStandard, p->InputKind());
    EXPECT_EQ(TDateButtons{btnToday}, p->DateButtons());
    EXPECT_EQ(L"", p->EditMask());
    EXPECT_TRUE(p->AssignedValues()->InputKind());
    // A copy takes the assigned flags with the values.
    TqxDateEditProperties copy(nullptr);
    copy.Assign(p);
    EXPECT_EQ(ikStandard, copy.InputKind());
    EXPECT_EQ(TDateButtons{btnToday}, copy.DateButtons());
    EXPECT_EQ(L"", copy.EditMask());
}

TEST_F(DateEditTest, DatesTypedInEachInputKind) {
    struct Case {
        TqxCalendarKind kind;
        TqxInputKind input;
        const wchar_t* typed;
        TDateTime expected;
        const wchar_t* focusedText;  // shown when the editor is entered again
    };
    const Case cases[] = {
        {ckDate, ikStandard, L"3/5/2024", Day(2024, 3, 5), L"3/5/2024"},
        {ckDate, ikStandard, L"12/31/9999", Day(9999, 12, 31), L"12/31/9999"},
        {ckDate, ikMask, L"03052024", Day(2024, 3, 5), L"03/05/2024"},
        {ckDate, ikRegExpr, L"3/5/2024", Day(2024, 3, 5), L"3/5/2024"},
        {ckDateTime, ikStandard, L"3/5/2024 2:30 PM", Day(2024, 3, 5) + At(14, 30), L"3/5/2024 2:30:00 PM"},
        // The time digits are typed over the zero time; "p" turns the designator.
        {ckDateTime, ikMask, L"03052024023000p", Day(2024, 3, 5) + At(14, 30), L"03/05/2024 02:30:00 PM"},
        {ckDateTime, ikRegExpr, L"3/5/2024 2:30:00 PM", Day(2024, 3, 5) + At(14, 30), L"3/5/2024 2:30:00 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " input " << c.input << " " << ToUtf8(c.typed));
        edit->Properties()->SetKind(c.kind);
        edit->Properties()->SetInputKind(c.input);
        TypeAndLeave(c.typed);
        EXPECT_TRUE(log.errors.empty()) << (log.errors.empty() ? "" : ToUtf8(log.errors[0]));
        log.errors.clear();
        EXPECT_NEAR(c.expected, edit->Date(), kSameMoment);
        EXPECT_TRUE(VariantHoldsDate(edit->EditValue()));
        Focus();
        EXPECT_EQ(c.focusedText, Text());
    }
}

TEST_F(DateEditTest, DateWordsAreUnderstoodOnValidation) {
    struct Case {
        TqxInputKind input;
        const wchar_t* typed;
        Integer days;  // from today
        bool firstOfMonth;
    };
    const Case cases[] = {
        {ikStandard, L"today", 0, false},      {ikStandard, L"TOMORROW", 1, false},
        {ikStandard, L"yesterday", -1, false}, {ikStandard, L"today+10", 10, false},
        {ikStandard, L"today - 3", -3, false}, {ikStandard, L"bom", 0, true},
        {ikRegExpr, L"today", 0, false},       {ikRegExpr, L"tomorrow+2", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.typed));
        edit->Properties()->SetInputKind(c.input);
        TDateTime today = 0;
        qvtest::RunOnOneDay([&] {
            today = ::Date();
            edit->SetEditValue(Null);
            Focus();
            qvtest::TypeText(c.typed);
            qvtest::PressKey(VK_RETURN);
        });
        EXPECT_TRUE(log.errors.empty());
        log.errors.clear();
        Word year = 0, month = 0, day = 0;
        DecodeDate(today, year, month, day);
        const TDateTime expected = c.firstOfMonth ? Day(year, month, 1) : today + c.days;
        EXPECT_EQ(expected, edit->Date());
        EXPECT_EQ(DateToStr(expected), Text());
    }
}

TEST_F(DateEditTest, AnUnconvertibleEntryFollowsDateOnError) {
    struct Case {
        TDateOnError onError;
        bool error;        // "Invalid Date" reported, the text kept
        bool becomesNull;  // otherwise today
    };
    const Case cases[] = {{deNoChange, true, false}, {deNull, false, true}, {deToday, false, false}};
    edit->Properties()->SetInputKind(ikStandard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onError);
        edit->Properties()->SetDateOnError(c.onError);
        other->SetFocus();  // Esc gives back the value the editor was entered with
        edit->SetDate(Day(2024, 3, 5));
        TDateTime today = 0;
        qvtest::RunOnOneDay([&] {
            today = ::Date();
            Focus();
            qvtest::PressKey(VK_END);
            qvtest::TypeText(L"x");  // "3/5/2024x"
            qvtest::PressKey(VK_RETURN);
            qvtest::PumpPending();
        });
        if (c.error) {
            ASSERT_EQ(1u, log.errors.size());
            EXPECT_EQ(L"Invalid Date", log.errors[0]);
            EXPECT_EQ(L"3/5/2024x", Text());
            EXPECT_EQ(Day(2024, 3, 5), edit->Date());  // the value as before
            qvtest::PressKey(VK_ESCAPE);
            EXPECT_EQ(L"3/5/2024", Text());
        } else if (c.becomesNull) {
            EXPECT_TRUE(log.errors.empty());
            EXPECT_TRUE(edit->EditValue().IsNull());
            EXPECT_EQ(NullDate, edit->Date());
            EXPECT_EQ(L"", Text());
        } else {
            EXPECT_TRUE(log.errors.empty());
            EXPECT_EQ(today, edit->Date());
            EXPECT_EQ(DateToStr(today), Text());
        }
        log.errors.clear();
    }
}

TEST_F(DateEditTest, TheBoundsRefuseTypedDatesAndClampValues) {
    TqxDateEditProperties* p = edit->Properties();
    p->SetInputKind(ikStandard);
    p->SetMinDate(Day(2024, 3, 10));
    // Only the lower bound applies: a far date passes, an earlier one is refused.
    TypeAndLeave(L"12/31/2099");
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(Day(2099, 12, 31), edit->Date());
    edit->SetDate(Day(2024, 3, 20));
    Focus();
    qvtest::PressKey(VK_HOME);
    qvtest::PressKey(VK_END, {VK_SHIFT});
    qvtest::TypeText(L"3/5/2024");
    qvtest::PressKey(VK_RETURN);
    ASSERT_EQ(1u, log.errors.size());
    EXPECT_EQ(L"Value out of bounds", log.errors[0]);
    EXPECT_EQ(Day(2024, 3, 20), edit->Date());
    qvtest::PressKey(VK_ESCAPE);
    log.errors.clear();

    // The clamp (run where the data binding allows value corrections): the
    // lower bound first, then the upper; bounds the wrong way round bound nothing.
    qvtest::PressKey(VK_TAB);
    struct Case {
        TDateTime minDate, maxDate, value, clamped;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {Day(2024, 3, 10), 0, Day(2024, 3, 1), Day(2024, 3, 10), L"3/10/2024"},
        {Day(2024, 3, 10), Day(2024, 3, 31), Day(2024, 4, 2), Day(2024, 3, 31), L"3/31/2024"},
        {0, Day(2024, 3, 30), Day(2024, 4, 2), Day(2024, 3, 30), L"3/30/2024"},
        {0, Day(2024, 3, 30), Day(2024, 3, 2), Day(2024, 3, 2), L"3/2/2024"},
        {Day(2024, 5, 1), Day(2024, 4, 1), Day(2030, 1, 1), Day(2030, 1, 1), L"1/1/2030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.shown));
        p->SetMinDate(c.minDate);
        p->SetMaxDate(c.maxDate);
        edit->SetDate(c.value);
        edit->ClampValueToBounds();
        EXPECT_EQ(c.clamped, edit->Date());
        EXPECT_EQ(c.shown, Text());
    }
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(DateEditTest, SaveTimeKeepsTheTimeOfDayAndShowTimeHidesIt) {
    TqxDateEditProperties* p = edit->Properties();
    p->SetInputKind(ikStandard);
    qvtest::PressKey(VK_TAB);
    edit->SetDate(Day(2005, 3, 1) + At(14, 30));
    EXPECT_EQ(L"3/1/2005 2:30:00 PM", Text());  // not focused: the time shows
    edit->SetDate(Day(2005, 3, 2));
    EXPECT_EQ(Day(2005, 3, 2) + At(14, 30), edit->Date());
    // Typed without a time, the date keeps it too; focused the time is not shown in ckDate.
    Focus();
    EXPECT_EQ(L"3/2/2005 2:30:00 PM", Text());  // ikStandard with ShowTime shows it when focused
    p->SetShowTime(false);
    Focus();
    EXPECT_EQ(L"3/2/2005", Text());
    qvtest::PressKey(VK_HOME);
    qvtest::PressKey(VK_END, {VK_SHIFT});
    qvtest::TypeText(L"4/7/2005");
    qvtest::PressKey(VK_TAB);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_NEAR(Day(2005, 4, 7) + At(14, 30), edit->Date(), kSameMoment);
    EXPECT_EQ(L"4/7/2005", Text());  // ShowTime off: no time unfocused either
    // Without SaveTime the time goes.
    p->SetSaveTime(false);
    edit->SetDate(Day(2005, 3, 1) + At(14, 30));
    edit->SetDate(Day(2005, 3, 2));
    EXPECT_EQ(Day(2005, 3, 2), edit->Date());
}

TEST_F(DateEditTest, TheNullDateShowsAsTheEmptyText) {
    edit->Properties()->SetInputKind(ikStandard);
    qvtest::PressKey(VK_TAB);
    edit->SetDate(Day(2024, 3, 5));
    EXPECT_EQ(L"3/5/2024", Text());
    edit->SetDate(NullDate);
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_EQ(L"", Text());
    edit->SetDate(Day(2024, 3, 5));
    edit->Clear();
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_EQ(L"", Text());
    edit->SetEditValue(Variant(NullDate));
    EXPECT_EQ(L"", Text());
    edit->SetEditValue(Variant(L"no date"));
    EXPECT_EQ(NullDate, edit->Date());  // never raises
    // Emptied by the user, a value with a kept time of day becomes no date.
    edit->SetDate(Day(2024, 3, 5) + At(14, 30));
    Focus();
    qvtest::PressKey(VK_HOME);
    qvtest::PressKey(VK_END, {VK_SHIFT});
    qvtest::PressKey(VK_DELETE);
    qvtest::PressKey(VK_TAB);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_EQ(L"", Text());
}

TEST_F(DateEditTest, F4OnAnEmptyEditorShowsTodayAndEscLeavesItEmpty) {
    TDateTime today = 0;
    qvtest::RunOnOneDay([&] {
        today = ::Date();
        edit->SetEditValue(Null);
        Open();
    });
    TqxPopupCalendar* calendar = edit->Calendar();
    Word year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    EXPECT_EQ(today, calendar->SelectDate());
    EXPECT_EQ(Day(year, month, 1), calendar->FirstDate());
    EXPECT_EQ(NullDate, edit->PopupDate());
    qvtest::PressKey(VK_RIGHT);  // moves the selection only
    EXPECT_EQ(today + 1, calendar->SelectDate());
    EXPECT_TRUE(edit->EditValue().IsNull());
    qvtest::PressKey(VK_ESCAPE);
    WaitClosed();
    EXPECT_EQ(pcrCancel, edit->CloseReason());
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_EQ(L"", Text());
    EXPECT_EQ(GetFocus(), edit->InnerControl()->Handle());
}

TEST_F(DateEditTest, TheButtonOpensAndAClickOnADaySetsTheValue) {
    edit->Properties()->SetInputKind(ikStandard);
    edit->SetDate(Day(2024, 3, 5) + At(14, 30));
    const TRect r = edit->GetViewInfo()->ButtonInfo(0)->Bounds;
    qvtest::ClickAt(edit->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->DroppedDown() && calendarFocused(); }));
    TqxPopupCalendar* calendar = edit->Calendar();
    EXPECT_EQ(Day(2024, 3, 5), calendar->SelectDate());
    EXPECT_EQ(Day(2024, 3, 5) + At(14, 30), edit->PopupDate());
    const TPoint cell = CellOf(Day(2024, 3, 21));
    qvtest::ClickAt(calendar->Handle(), cell.X, cell.Y);
    WaitClosed();
    EXPECT_EQ(pcrAccept, edit->CloseReason());
    // The picked day keeps the time of day of the value it replaced.
    EXPECT_NEAR(Day(2024, 3, 21) + At(14, 30), edit->Date(), kSameMoment);
    EXPECT_EQ(L"3/21/2024 2:30:00 PM", Text());
    EXPECT_TRUE(edit->UserModified());
    qvtest::PressKey(VK_TAB);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_NEAR(Day(2024, 3, 21) + At(14, 30), edit->Date(), kSameMoment);
}

TEST_F(DateEditTest, EscAndADragOutsideTheCalendarChangeNothing) {
    edit->Properties()->SetInputKind(ikStandard);
    edit->SetDate(Day(2024, 3, 5) + At(14, 30));
    Open();
    TqxPopupCalendar* calendar = edit->Calendar();
    qvtest::PressKey(VK_NEXT);
    EXPECT_EQ(Day(2024, 4, 5), calendar->SelectDate());
    qvtest::PressKey(VK_ESCAPE);
    WaitClosed();
    EXPECT_EQ(pcrCancel, edit->CloseReason());
    EXPECT_NEAR(Day(2024, 3, 5) + At(14, 30), edit->Date(), kSameMoment);

    // A press on a day selects it; dragged outside, the selection goes back to
    // the editor's day, and a release there closes nothing.
    Open();
    const TPoint cell = CellOf(Day(2024, 3, 14));
    qvtest::MoveMouseTo(calendar->Handle(), cell.X, cell.Y);
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return calendar->SelectDate() == Day(2024, 3, 14); }));
    qvtest::MoveMouseTo(calendar->Handle(), calendar->Width() + 20, cell.Y);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return calendar->SelectDate() == Day(2024, 3, 5); }));
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    EXPECT_TRUE(edit->DroppedDown());
    // F4 closes as it opened.
    qvtest::PressKey(VK_F4);
    WaitClosed();
    EXPECT_EQ(pcrToggle, edit->CloseReason());
    EXPECT_NEAR(Day(2024, 3, 5) + At(14, 30), edit->Date(), kSameMoment);
    EXPECT_EQ(L"3/5/2024 2:30:00 PM", Text());
}

TEST_F(DateEditTest, TheClearAndTodayButtonsWriteAndClose) {
    edit->Properties()->SetInputKind(ikStandard);
    edit->SetDate(Day(2024, 3, 5));
    Open();
    TqxButton* clear = edit->Calendar()->ClearButton();
    ASSERT_TRUE(clear->Visible());
    qvtest::ClickAt(clear->Handle(), clear->Width() / 2, clear->Height() / 2);
    WaitClosed();
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_EQ(L"", Text());

    // "Today" keeps the time of day of the value it replaces, whatever the
    // clock kept from an earlier date-and-time use.
    edit->SetDate(Day(2024, 3, 5) + At(14, 30));
    edit->Calendar()->Clock()->SetTime(At(11, 15));
    TDateTime today = 0;
    qvtest::RunOnOneDay([&] {
        today = ::Date();
        Open();
        TqxButton* todayButton = edit->Calendar()->TodayButton();
        qvtest::ClickAt(todayButton->Handle(), todayButton->Width() / 2, todayButton->Height() / 2);
        WaitClosed();
    });
    EXPECT_NEAR(today + At(14, 30), edit->Date(), kSameMoment);
}

TEST_F(DateEditTest, TheDateAndTimeKindTakesTheTimeEditorAndOK) {
    edit->Properties()->SetKind(ckDateTime);
    edit->SetDate(Day(2024, 3, 5) + At(9, 15));
    Open();
    TqxPopupCalendar* calendar = edit->Calendar();
    TqxTimeEdit* timeEdit = calendar->TimeEdit();
    ASSERT_TRUE(timeEdit->Visible());
    EXPECT_NEAR(At(9, 15), timeEdit->Time(), kSameMoment);
    // A single click on a day only selects it in this kind.
    TPoint cell = CellOf(Day(2024, 3, 12));
    qvtest::ClickAt(calendar->Handle(), cell.X, cell.Y);
    qvtest::PumpPending();
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(Day(2024, 3, 12), calendar->SelectDate());
    // Esc in the time editor the user has not changed closes the popup.
    FocusTimeEdit();
    qvtest::PressKey(VK_ESCAPE);
    WaitClosed();
    EXPECT_EQ(pcrCancel, edit->CloseReason());
    EXPECT_NEAR(Day(2024, 3, 5) + At(9, 15), edit->Date(), kSameMoment);

    // The hour typed in the time editor, a day clicked and OK.
    Open();
    cell = CellOf(Day(2024, 3, 12));
    qvtest::ClickAt(calendar->Handle(), cell.X, cell.Y);
    FocusTimeEdit();
    qvtest::PressKey(VK_HOME);
    qvtest::TypeText(L"11");
    EXPECT_NEAR(At(11, 15), timeEdit->Time(), kSameMoment);
    TqxButton* ok = calendar->OKButton();
    qvtest::ClickAt(ok->Handle(), ok->Width() / 2, ok->Height() / 2);
    WaitClosed();
    EXPECT_EQ(pcrAccept, edit->CloseReason());
    EXPECT_NEAR(Day(2024, 3, 12) + At(11, 15), edit->Date(), kSameMoment);
    EXPECT_EQ(L"03/12/2024 11:15:00 AM", Text());
    qvtest::PressKey(VK_TAB);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_NEAR(Day(2024, 3, 12) + At(11, 15), edit->Date(), kSameMoment);
}

}  // namespace
