// The held press of every auto-repeating arrow (the spin editor's and the time
// editor's buttons, the scroll bar's arrow, the calendar's and the page
// control's navigator arrows) as one table, driven by real mouse input: one
// click is one step; a held press repeats after its first delay and stops when
// let go; whatever takes the mouse during the press (a message box or a form
// shown modal, another window's capture, in the step or after it) ends it with
// the steps made, the arrow drawn up (on the screen too) and nothing
// repeating; a press that lost the mouse before its step steps nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/buttonspin/time_edit.h"
#include "controls/editors/calendarcalc/calendar.h"
#include "controls/foundation/held_press.h"
#include "controls/foundation/scroll_bar.h"
#include "controls/pagecontrol/page_control.h"
#include "controls/pagecontrol/styles/standard_painter.h"
#include "framework/vcl/application.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

// How late a loaded machine may hand over a timer's message.
constexpr DWORD kHeldPressLatenessMs = 250;

// An auto-repeating arrow of a control on the form, as the table drives it.
struct HeldArrow {
    virtual ~HeldArrow() = default;
    virtual TWinControl* Control() = 0;
    virtual TqxHeldPress* Press() = 0;
    // The arrow's centre in the control's client coordinates.
    virtual TPoint Centre() = 0;
    // Back to where the arrow has many steps to go; steps count from here.
    virtual void Reset() = 0;
    virtual int Steps() = 0;
    virtual bool DrawnPressed() = 0;
    // The scroll ends the control reported since Reset, -1 for a control that reports none.
    virtual int ReportedEnds() { return -1; }
    // Letting go of the arrow did what a release over the days does (closed the calendar).
    virtual bool ReleaseActedElsewhere() { return false; }
};

// Counts the editors' changes: one per step.
struct ChangeCount : TObject {
    int changes = 0;
    void Change(TObject*) { ++changes; }
};

class SpinArrow : public HeldArrow {
public:
    explicit SpinArrow(TForm* AForm) : spin_(new TqxSpinEdit(AForm)) {
        spin_->SetParent(AForm);
        spin_->SetBounds(10, 10, 160, 24);
        spin_->Properties()->OnChange = TNotifyEvent(&count_, &ChangeCount::Change);
    }
    TWinControl* Control() override { return spin_; }
    TqxHeldPress* Press() override { return spin_->HeldPress(); }
    TPoint Centre() override {
        const TRect r = spin_->GetViewInfo()->ButtonInfo(1)->Bounds;
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void Reset() override {
        spin_->SetValueVariant(Variant(Int64(0)));
        count_.changes = 0;
    }
    int Steps() override { return count_.changes; }
    bool DrawnPressed() override { return spin_->GetViewInfo()->ButtonInfo(1)->Data.State == ebsPressed; }

private:
    TqxSpinEdit* spin_;
    ChangeCount count_;
};

class TimeArrow : public HeldArrow {
public:
    explicit TimeArrow(TForm* AForm) : edit_(new TqxTimeEdit(AForm)) {
        edit_->SetParent(AForm);
        edit_->SetBounds(10, 10, 160, 24);
        // Every part it may step goes round: a step is always a change.
        edit_->Properties()->SetCircular(true);
        edit_->Properties()->OnChange = TNotifyEvent(&count_, &ChangeCount::Change);
    }
    TWinControl* Control() override { return edit_; }
    TqxHeldPress* Press() override { return edit_->HeldPress(); }
    TPoint Centre() override {
        const TRect r = edit_->GetViewInfo()->ButtonInfo(1)->Bounds;
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void Reset() override {
        edit_->SetEditValue(Variant::FromDateTime(0));
        count_.changes = 0;
    }
    int Steps() override { return count_.changes; }
    bool DrawnPressed() override { return edit_->GetViewInfo()->ButtonInfo(1)->Data.State == ebsPressed; }

private:
    TqxTimeEdit* edit_;
    ChangeCount count_;
};

class ScrollBarArrow : public HeldArrow {
public:
    explicit ScrollBarArrow(TForm* AForm) : bar_(new TqxScrollBar(AForm)) {
        bar_->SetParent(AForm);
        bar_->SetKind(sbVertical);
        bar_->SetBounds(10, 10, GetSystemMetrics(SM_CXVSCROLL), 200);
        bar_->SetScrollParams(0, 1000, 0, 10);
        bar_->OnScroll = TScrollEvent(&ends_, &EndCount::Scroll);
    }
    TWinControl* Control() override { return bar_; }
    TqxHeldPress* Press() override { return bar_->HeldPress(); }
    TPoint Centre() override {
        const TRect& r = bar_->SecondArrowRect();
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void Reset() override {
        bar_->SetPosition(0);
        ends_.ends = 0;
    }
    int Steps() override { return bar_->Position(); }
    bool DrawnPressed() override { return bar_->PressedPart() != sbpNone; }
    int ReportedEnds() override { return ends_.ends; }

private:
    struct EndCount : TObject {
        int ends = 0;
        void Scroll(TObject*, TScrollCode ACode, Integer&) { ends += ACode == scEndScroll; }
    };
    TqxScrollBar* bar_;
    EndCount ends_;
};

class CalendarArrow : public HeldArrow {
public:
    explicit CalendarArrow(TForm* AForm) : calendar_(new TqxPopupCalendar(AForm)) {
        calendar_->SetParent(AForm);
        calendar_->SetLeft(10);
        calendar_->SetTop(10);
        calendar_->OnHidePopup = TqxCalendarHidePopupEvent(&hides_, &HideCount::Hide);
    }
    TWinControl* Control() override { return calendar_; }
    TqxHeldPress* Press() override { return calendar_->HeldPress(); }
    TPoint Centre() override {
        const TRect& r = calendar_->ArrowRect(1);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void Reset() override {
        calendar_->SetFirstDate(EncodeDate(2024, 5, 1));
        hides_.hides = 0;
    }
    int Steps() override {
        Word year = 0, month = 0, day = 0;
        DecodeDate(calendar_->FirstDate(), year, month, day);
        return (year - 2024) * 12 + month - 5;
    }
    // The calendar draws its arrows alike pressed or not.
    bool DrawnPressed() override { return false; }
    bool ReleaseActedElsewhere() override { return hides_.hides != 0; }

private:
    struct HideCount : TObject {
        int hides = 0;
        void Hide(TObject*, TqxPopupCloseReason) { ++hides; }
    };
    TqxPopupCalendar* calendar_;
    HideCount hides_;
};

class NavigatorArrow : public HeldArrow {
public:
    explicit NavigatorArrow(TForm* AForm) : pages_(new TqxPageControl(AForm)) {
        pages_->SetParent(AForm);
        pages_->SetBounds(10, 10, 300, 150);
        pages_->LookAndFeel()->SetKind(lfStandard);
        for (int i = 0; i < 40; ++i) {
            auto* sheet = new TqxTabSheet(AForm);
            sheet->SetCaption(L"Page " + std::to_wstring(i));
            sheet->SetPageControl(pages_);
        }
    }
    TWinControl* Control() override { return pages_; }
    TqxHeldPress* Press() override { return pages_->HeldPress(); }
    TPoint Centre() override {
        TRect arrow;
        if (auto* painter = dynamic_cast<TqxPCStandardPainter*>(pages_->Painter()))
            for (const auto& entry : painter->NavigatorButtonPositions)
                if (entry.Button == nbBottomRight) arrow = entry.Bounds;
        return TPoint((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    }
    void Reset() override {
        pages_->FirstVisibleTab = 0;
        pages_->RequestLayout();
        qvtest::PumpPending();
    }
    int Steps() override { return pages_->FirstVisibleTab; }
    bool DrawnPressed() override {
        return pages_->NavigatorButtonState[nbBottomRight] == nbsPressed || !pages_->PressedButtons.Empty();
    }

private:
    TqxPageControl* pages_;
};

enum class ArrowKind { SpinEdit, TimeEdit, ScrollBar, Calendar, Navigator };

std::string ArrowName(const testing::TestParamInfo<ArrowKind>& Info) {
    switch (Info.param) {
    case ArrowKind::SpinEdit: return "SpinEdit";
    case ArrowKind::TimeEdit: return "TimeEdit";
    case ArrowKind::ScrollBar: return "ScrollBar";
    case ArrowKind::Calendar: return "Calendar";
    case ArrowKind::Navigator: return "Navigator";
    }
    return "?";
}

// What happens while the arrow is pressed.
enum class During {
    Click,                   // pressed and let go
    Held,                    // held through several repeats, then let go
    BoxWhileHeld,            // a message box shows (the form's cancel takes the mouse)
    ModalFormWhileHeld,      // a form is shown modal
    BoxInTheStep,            // the step shows a message box
    MouseTakenWhileHeld,     // another window takes the mouse for a moment, nothing cancelled
    MouseTakenInTheStep,     // the step hands the mouse to another window, nothing cancelled
    MouseTakenBeforeTheStep  // the press's OnMouseDown hands the mouse away
};

// Runs something of the test's own in a press's step, once, after the step.
struct StepHook : TObject {
    TNotifyEvent step;
    std::function<void()> after;
    void Step(TObject* Sender) {
        step(Sender);
        if (after) std::exchange(after, nullptr)();
    }
};

// Hands the mouse away as a press begins.
struct MouseDownHook : TObject {
    HWND other = nullptr;
    void MouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
        SetCapture(other);
        ReleaseCapture();
    }
};

// Whether the display shows around `At` (the control's client coordinates)
// what the control paints there now: an arrow whose state went up but whose
// pressed look was never painted over differs.
bool ShowsWhatItPaints(TWinControl* Control, TPoint At) {
    qvtest::PumpPending();
    const qvtest::Pixels shown = qvtest::CaptureClient(Control->Handle());
    RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const qvtest::Pixels painted = qvtest::CaptureClient(Control->Handle());
    for (int y = At.Y - 3; y <= At.Y + 3; ++y)
        for (int x = At.X - 3; x <= At.X + 3; ++x)
            if (shown.At(x, y) != painted.At(x, y)) return false;
    return true;
}

class HeldPressTest : public qvtest::ShownFormTest, public testing::WithParamInterface<ArrowKind> {
protected:
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    qvtest::LocaleGuard locale{qvtest::MonthFirstLocale()};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        switch (GetParam()) {
        case ArrowKind::SpinEdit: arrow = std::make_unique<SpinArrow>(form); break;
        case ArrowKind::TimeEdit: arrow = std::make_unique<TimeArrow>(form); break;
        case ArrowKind::ScrollBar: arrow = std::make_unique<ScrollBarArrow>(form); break;
        case ArrowKind::Calendar: arrow = std::make_unique<CalendarArrow>(form); break;
        case ArrowKind::Navigator: arrow = std::make_unique<NavigatorArrow>(form); break;
        }
        form->SetBounds(40, 40, 420, 320);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(320, 10, 80, 24);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        arrow.reset();
        SetCursorPos(cursor.x, cursor.y);
    }
    // Long enough for a repeat to have come: the first delay, a period and a late timer.
    DWORD RepeatWouldHaveComeMs() {
        return arrow->Press()->FirstDelay() + arrow->Press()->RepeatPeriod() + kHeldPressLatenessMs;
    }

    std::unique_ptr<HeldArrow> arrow;
    TEdit* other = nullptr;
    POINT cursor{};
};

TEST_P(HeldPressTest, AnArrowStepsAndRepeatsOnlyWhileItsPressHoldsTheMouse) {
    struct Row {
        const char* name;
        During during;
        int steps;  // steps made by the press, -1 for as many as came
    };
    const Row rows[] = {
        {"one click", During::Click, 1},
        {"held and let go", During::Held, -1},
        {"a message box while held", During::BoxWhileHeld, -1},
        {"a form shown modal while held", During::ModalFormWhileHeld, -1},
        {"a message box in the step", During::BoxInTheStep, 1},
        {"the mouse taken while held", During::MouseTakenWhileHeld, -1},
        {"the mouse taken in the step", During::MouseTakenInTheStep, 1},
        {"the mouse taken before the step", During::MouseTakenBeforeTheStep, 0},
    };
    TForm* modal = CreateForm<TForm>(form);
    modal->SetBounds(60, 200, 150, 100);
    Show();
    TWinControl* control = arrow->Control();
    TqxHeldPress* press = arrow->Press();
    StepHook hook;
    hook.step = press->OnStep;
    press->OnStep = TNotifyEvent(&hook, &StepHook::Step);
    MouseDownHook takeAtDown;
    takeAtDown.other = other->Handle();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        arrow->Reset();
        qvtest::PumpPending();
        const TPoint centre = arrow->Centre();
        control->OnMouseDown = row.during == During::MouseTakenBeforeTheStep
                                   ? TMouseEvent(&takeAtDown, &MouseDownHook::MouseDown)
                                   : TMouseEvent();
        {
            qvtest::DialogDriver driver;
            const bool box = row.during == During::BoxWhileHeld || row.during == During::BoxInTheStep;
            if (box) driver.AnswerMessageBox(IDOK);
            if (row.during == During::ModalFormWhileHeld)
                driver.Then([&] { return IsWindowVisible(modal->Handle()) != FALSE; },
                            [&] { modal->SetModalResult(mrOk); });
            if (row.during == During::BoxInTheStep)
                hook.after = [&] { MessageBoxW(FormHandle(), L"Stepped", L"Arrow", MB_OK); };
            if (row.during == During::MouseTakenInTheStep)
                hook.after = [&] {
                    SetCapture(other->Handle());
                    ReleaseCapture();
                };
            if (row.during == During::Click) {
                qvtest::ClickAt(control->Handle(), centre.X, centre.Y);
            } else {
                qvtest::MoveMouseTo(control->Handle(), centre.X, centre.Y);
                qvtest::PressMouseButton();
            }
            switch (row.during) {
            case During::Held:
                ASSERT_TRUE(press->Active());
                if (arrow->Steps() == 1) {
                    EXPECT_EQ(press->Interval(), press->FirstDelay()) << "the pause before the first repeat";
                }
                ASSERT_TRUE(qvtest::PumpUntil([&] { return arrow->Steps() >= 3; }));
                // The later repeats come quicker: the timer's period, which a
                // loaded machine stretches on the clock but not on the timer.
                EXPECT_EQ(press->Interval(), press->RepeatPeriod());
                qvtest::ReleaseMouseButton();
                break;
            case During::BoxWhileHeld:
                ASSERT_TRUE(press->Active());
                MessageBoxW(FormHandle(), L"Meanwhile", L"Elsewhere", MB_OK);
                break;
            case During::ModalFormWhileHeld:
                ASSERT_TRUE(press->Active());
                modal->ShowModal();
                break;
            case During::MouseTakenWhileHeld:
                ASSERT_TRUE(press->Active());
                ASSERT_TRUE(press->Repeating());
                SetCapture(other->Handle());
                ReleaseCapture();
                break;
            default: break;
            }
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_EQ(driver.AnsweredBoxes().size(), box ? 1u : 0u);
        }
        // The press has ended, the button let go or not.
        EXPECT_FALSE(press->Active()) << "the press ended";
        EXPECT_FALSE(press->Repeating());
        EXPECT_FALSE(arrow->DrawnPressed()) << "the arrow is drawn up";
        EXPECT_TRUE(ShowsWhatItPaints(control, centre)) << "the arrow's pressed look is left on the screen";
        const int steps = arrow->Steps();
        if (row.steps >= 0) {
            EXPECT_EQ(steps, row.steps);
        } else {
            EXPECT_GE(steps, 1) << "the press stepped at once";
        }
        EXPECT_FALSE(qvtest::PumpUntil([&] { return arrow->Steps() != steps; }, RepeatWouldHaveComeMs()))
            << "stepped on to " << arrow->Steps();
        const bool letGo = row.during == During::Click || row.during == During::Held;
        if (letGo) {
            EXPECT_FALSE(arrow->ReleaseActedElsewhere()) << "letting go of the arrow did more than end its press";
        } else {
            // The button, let go now if the message did not take its release, changes nothing.
            qvtest::ReleaseMouseButton();
            qvtest::PumpPending();
            EXPECT_EQ(arrow->Steps(), steps);
        }
        if (arrow->ReportedEnds() >= 0) {
            EXPECT_EQ(arrow->ReportedEnds(), 1) << "the scroll's end, once";
        }
        EXPECT_EQ(GetCapture(), nullptr);
        // The next click is one step again.
        control->OnMouseDown = TMouseEvent();
        qvtest::ClickAt(control->Handle(), centre.X, centre.Y);
        EXPECT_EQ(arrow->Steps(), steps + 1);
        EXPECT_FALSE(press->Active());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAutoRepeatingArrow, HeldPressTest,
                         testing::Values(ArrowKind::SpinEdit, ArrowKind::TimeEdit, ArrowKind::ScrollBar,
                                         ArrowKind::Calendar, ArrowKind::Navigator),
                         ArrowName);

}  // namespace
