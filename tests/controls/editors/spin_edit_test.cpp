// The spin editor on a shown form: stepping by real keys as a table (bounds,
// Circular, increments, page keys, Ctrl-only stepping, the 64-bit limit), a
// value typed outside the bounds, characters refused by value type, the
// auto-repeat of a held button with its pause off the button and after a slow
// step, a press ended by losing the mouse, the wheel, and
// the buttons' layout and painting on pixels (classic and themed); a held step
// key drawing its button pressed and refusing mouse presses; the hot-flat frames
// and the left-right layout.
#include "controls/editors/buttonspin/spin_edit.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editors/buttonspin/spin_edit_view_info.h"
#include "controls/editors/filter_edit_helpers.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/held_press.h"
#include "controls/foundation/themes.h"
#include "controls/foundation/timers.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

// Long enough for several 100-ms repeats to have come had the repetition not paused.
constexpr DWORD kPauseObservedMs = 350;
// Long enough for a repetition started after a message to have stepped: its
// pause, a repeat and a loaded machine's lateness (250 ms).
constexpr DWORD kRepeatWouldHaveComeMs = 400 + 100 + 250;

// Where a message shows while the spin's arrow is pressed, as the user meets it.
enum class MessageDuringPress {
    None,             // the focus comes quietly
    InTheStep,        // the step's change shows it
    WhileHeld,        // after the step, before the release
    AsTheFocusComes,  // the control left says something as it is left
    FocusRefused,     // the control left refuses to be left
    MouseTaken,       // another window takes the mouse for a moment, the focus staying
    PressEnded,       // the application ends the held press, as before a message
    OtherProgram      // the user switches to another program while holding it
};

// The handlers that show the messages: boxes owned by the form, as a program shows them.
struct PressMessages : TObject {
    HWND owner = nullptr;
    bool boxInChange = false;
    int changes = 0;
    int clicks = 0;
    void Change(TObject*) {
        ++changes;
        if (std::exchange(boxInChange, false)) MessageBoxW(owner, L"Stepped", L"Spin", MB_OK);
    }
    void ButtonClick(TObject*, Integer) { ++clicks; }
    void ExitWithBox(TObject*) { MessageBoxW(owner, L"Left", L"Other", MB_OK); }
    void ExitRefused(TObject*) { throw Exception(L"Not left"); }
};

struct SpinLog : TObject {
    int changes = 0;
    int valueChanges = 0;
    std::vector<String> errors;
    void Change(TObject*) { ++changes; }
    void ValueChanged(TObject*) { ++valueChanges; }
    void Caught(TObject*, const Exception& E) { errors.push_back(E.Message()); }
};

struct SpinEditTest : qvtest::ShownFormTest {
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    qvtest::LocaleGuard locale{qvtest::MonthFirstLocale()};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        spin = new TqxSpinEdit(form);
        spin->SetParent(form);
        spin->SetBounds(10, 10, 160, 24);
        spin->SetTabOrder(0);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 100, 120, 24);
        other->SetTabOrder(1);
        spin->Properties()->OnChange = TNotifyEvent(&log, &SpinLog::Change);
        spin->Properties()->OnEditValueChanged = TNotifyEvent(&log, &SpinLog::ValueChanged);
        Application->OnException = TExceptionEvent(&log, &SpinLog::Caught);
    }
    void TearDown() override {
        Application->OnException = nullptr;
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    void Focus() {
        spin->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == spin->InnerControl()->Handle(); }));
        qvtest::PumpPending();
    }
    void Press(WORD key) {
        qvtest::PressKey(key);
        qvtest::PumpPending();
    }
    void Type(const String& AText) {
        qvtest::TypeText(AText);
        qvtest::PumpPending();
    }
    String Shown() {
        String text;
        spin->GetDisplayText(text);
        return text;
    }
    Int64 IntValue() { return spin->Value().AsInt64(); }
    void SelectAllText() { SendMessageW(spin->InnerControl()->Handle(), EM_SETSEL, 0, -1); }
    // The middle of the button of a code in the spin's client coordinates.
    TPoint ButtonCentre(Integer ACode) {
        const TRect r = spin->GetViewInfo()->ButtonInfo(ACode)->Bounds;
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    POINT cursor{};
    TqxSpinEdit* spin = nullptr;
    TEdit* other = nullptr;
    SpinLog log;
};

TEST_F(SpinEditTest, StepsByKeysAsATable) {
    struct Case {
        const wchar_t* name;
        double minValue, maxValue;
        bool circular;
        double increment;
        Int64 start;
        WORD key;
        Int64 expected;
    };
    const Case cases[] = {
        {L"up inside", 1, 10, false, 1, 5, VK_UP, 6},
        {L"up at the maximum stays", 1, 10, false, 1, 10, VK_UP, 10},
        {L"down at the minimum stays", 1, 10, false, 1, 1, VK_DOWN, 1},
        {L"circular up at the maximum", 1, 10, true, 1, 10, VK_UP, 1},
        {L"circular down at the minimum", 1, 10, true, 1, 1, VK_DOWN, 10},
        {L"increment 2.5 rounds to the even 2", 0, 0, false, 2.5, 0, VK_UP, 2},
        {L"increment 3.5 rounds to 4", 0, 0, false, 3.5, 0, VK_UP, 4},
        {L"page up adds the large increment", 0, 0, false, 1, 3, VK_PRIOR, 13},
        {L"page down clamps at the minimum", 1, 10, false, 1, 5, VK_NEXT, 1},
        {L"the 64-bit limit holds", 0, 0, false, 1, std::numeric_limits<Int64>::max(), VK_UP,
         std::numeric_limits<Int64>::max()},
        {L"the 64-bit minimum holds", 0, 0, false, 1, std::numeric_limits<Int64>::min(), VK_DOWN,
         std::numeric_limits<Int64>::min()},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TqxSpinEditProperties* props = spin->Properties();
        props->SetMinValue(c.minValue);
        props->SetMaxValue(c.maxValue);
        props->SetCircular(c.circular);
        props->SetIncrement(c.increment);
        spin->SetValueVariant(Variant(c.start));
        Focus();
        Press(c.key);
        EXPECT_EQ(IntValue(), c.expected);
        EXPECT_EQ(Shown(), IntToStr(c.expected));
        other->SetFocus();
        qvtest::PumpPending();
    }
}

TEST_F(SpinEditTest, AStepFiresBothChangeEventsOnceAndARefusedStepNone) {
    spin->Properties()->SetMinValue(1);
    spin->Properties()->SetMaxValue(10);
    spin->SetValueVariant(Variant(Int64(9)));
    Show();
    Focus();
    log.changes = log.valueChanges = 0;
    Press(VK_UP);
    EXPECT_EQ(IntValue(), 10);
    EXPECT_EQ(log.changes, 1);
    EXPECT_EQ(log.valueChanges, 1);
    EXPECT_FALSE(spin->DoStep(1));
    EXPECT_EQ(log.changes, 1);
    EXPECT_EQ(log.valueChanges, 1);
}

TEST_F(SpinEditTest, WithUseCtrlIncrementOnlyCtrlAndAStepKeyStep) {
    spin->Properties()->SetUseCtrlIncrement(true);
    spin->SetValueVariant(Variant(Int64(5)));
    Show();
    Focus();
    Press(VK_UP);
    EXPECT_EQ(IntValue(), 5);
    // The form takes real Ctrl+arrows for its navigation; the editor gets them directly.
    Word key = VK_UP;
    spin->DoEditKeyDown(key, TShiftState{ssCtrl});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(IntValue(), 6);
    EXPECT_EQ(spin->KeySpinButton(), 2);
    key = VK_UP;
    spin->DoEditKeyUp(key, TShiftState{ssCtrl});
    EXPECT_EQ(spin->KeySpinButton(), 0);
}

TEST_F(SpinEditTest, AValueTypedOutsideTheBoundsStepsInAndFailsValidation) {
    spin->Properties()->SetMinValue(1);
    spin->Properties()->SetMaxValue(10);
    Show();
    Focus();
    SelectAllText();
    Type(L"50");
    Press(VK_UP);
    EXPECT_EQ(Shown(), L"50");
    Press(VK_DOWN);
    EXPECT_EQ(IntValue(), 10);
    SelectAllText();
    Type(L"50");
    spin->Properties()->SetCircular(true);
    Press(VK_UP);
    EXPECT_EQ(IntValue(), 1);
    SelectAllText();
    Type(L"50");
    EXPECT_EQ(IntValue(), 50);
    Press(VK_RETURN);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], L"Value out of bounds");
}

TEST_F(SpinEditTest, WholeNumbersRefuseExponentsAndFractionsTakeThem) {
    Show();
    Focus();
    SelectAllText();
    Type(L"1e5E2.5");
    // Without e, E and the separator the text stays a whole number that validates.
    EXPECT_EQ(Shown(), L"1525");
    Press(VK_RETURN);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(IntValue(), 1525);
    spin->Properties()->SetValueType(vtFloat);
    SelectAllText();
    Type(L"1,5e2");
    EXPECT_EQ(Shown(), L"1.5e2");
    Press(VK_RETURN);
    EXPECT_EQ(spin->Value().AsDouble(), 150.0);
}

TEST_F(SpinEditTest, ValueReadUnfocusedConvertsAStringEditValue) {
    spin->SetEditValue(String(L"7"));
    const Variant value = spin->Value();
    EXPECT_EQ(VarType(value), varInt64);
    EXPECT_EQ(value.AsInt64(), 7);
    spin->SetEditValue(Null);
    EXPECT_EQ(spin->Value().AsInt64(), 0);
}

TEST_F(SpinEditTest, AHeldButtonRepeatsAfter400ThenEvery100AndPausesOffTheButton) {
    spin->SetValueVariant(Variant(Int64(0)));
    Show();
    Focus();
    const TPoint up = ButtonCentre(1);
    qvtest::MoveMouseTo(spin->Handle(), up.X, up.Y);
    const DWORD pressed = GetTickCount();
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IntValue() >= 1; }));
    EXPECT_EQ(IntValue(), 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IntValue() >= 2; }));
    const DWORD firstRepeat = GetTickCount() - pressed;
    EXPECT_GE(firstRepeat, 400u - 16u);  // the tick count moves in steps of up to 16 ms
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IntValue() >= 3; }));
    // The later repeats come quicker: the timer's period, which a loaded machine
    // stretches on the clock but not on the timer.
    ASSERT_TRUE(spin->HeldPress()->Repeating());
    EXPECT_EQ(spin->HeldPress()->Interval(), 100u);
    // Off the button the repetition pauses; back on it, it goes on.
    qvtest::MoveMouseTo(spin->Handle(), 5, 5);
    const Int64 paused = IntValue();
    qvtest::PumpFor(kPauseObservedMs);
    EXPECT_EQ(IntValue(), paused);
    qvtest::MoveMouseTo(spin->Handle(), up.X, up.Y);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return IntValue() > paused; }));
    qvtest::ReleaseMouseButton();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !spin->HeldPress()->Active(); }));
    const Int64 released = IntValue();
    qvtest::PumpFor(kPauseObservedMs);
    EXPECT_EQ(IntValue(), released);
}

// A message that takes the mouse while an arrow is pressed ends the press: a
// step made stays, nothing repeats and the arrow is drawn up, whether the
// button is held on or released in the message; so do another window taking
// the mouse without the focus moving and the user switching to another
// program; a press that lost the mouse
// before its step (the focus it moves refused, or a message shown as the focus
// came) steps nothing. One message per click.
TEST_F(SpinEditTest, AMessageTakingTheMouseEndsThePressOfAnArrow) {
    struct Row {
        const char* name;
        MessageDuringPress when;
        Int64 steps;
    };
    const Row rows[] = {{"no message, the focus coming", MessageDuringPress::None, 1},
                        {"a box in the step", MessageDuringPress::InTheStep, 1},
                        {"a box while held", MessageDuringPress::WhileHeld, 1},
                        {"a box as the focus comes", MessageDuringPress::AsTheFocusComes, 0},
                        {"the focus refused", MessageDuringPress::FocusRefused, 0},
                        {"the mouse taken by another window", MessageDuringPress::MouseTaken, 1},
                        {"the held press ended", MessageDuringPress::PressEnded, 1},
                        {"another program in front", MessageDuringPress::OtherProgram, 1}};
    Show();
    PressMessages messages;
    messages.owner = FormHandle();
    spin->Properties()->OnChange = TNotifyEvent(&messages, &PressMessages::Change);
    spin->Properties()->OnButtonClick = TqxEditButtonClickEvent(&messages, &PressMessages::ButtonClick);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        spin->SetValueVariant(Variant(Int64(0)));
        messages.changes = 0;
        messages.clicks = 0;
        log.errors.clear();
        other->OnExit = nullptr;
        const bool fromOther = row.when == MessageDuringPress::None ||
                               row.when == MessageDuringPress::AsTheFocusComes ||
                               row.when == MessageDuringPress::FocusRefused;
        if (fromOther) {
            other->SetFocus();
            ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
            if (row.when == MessageDuringPress::AsTheFocusComes)
                other->OnExit = TNotifyEvent(&messages, &PressMessages::ExitWithBox);
            if (row.when == MessageDuringPress::FocusRefused)
                other->OnExit = TNotifyEvent(&messages, &PressMessages::ExitRefused);
        } else {
            Focus();
        }
        const TPoint up = ButtonCentre(1);
        qvtest::MoveMouseTo(spin->Handle(), up.X, up.Y);
        {
            qvtest::DialogDriver driver;
            const bool box = row.when == MessageDuringPress::InTheStep || row.when == MessageDuringPress::WhileHeld ||
                             row.when == MessageDuringPress::AsTheFocusComes;
            if (box) driver.AnswerMessageBox(IDOK);
            messages.boxInChange = row.when == MessageDuringPress::InTheStep;
            qvtest::PressMouseButton();
            // Without a message the click ends as the user lets go.
            if (row.when == MessageDuringPress::None) qvtest::ReleaseMouseButton();
            if (row.when == MessageDuringPress::WhileHeld) {
                ASSERT_EQ(IntValue(), 1);
                MessageBoxW(FormHandle(), L"Meanwhile", L"Elsewhere", MB_OK);
            }
            if (row.when == MessageDuringPress::MouseTaken) {
                ASSERT_EQ(IntValue(), 1);
                SetCapture(other->Handle());
                ReleaseCapture();
            }
            if (row.when == MessageDuringPress::PressEnded) {
                ASSERT_EQ(IntValue(), 1);
                Application->EndHeldPress();
            }
            std::optional<qvtest::OtherThreadInFront> other;
            if (row.when == MessageDuringPress::OtherProgram) {
                ASSERT_EQ(IntValue(), 1);
                other.emplace();
            }
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_EQ(driver.AnsweredBoxes().size(), box ? 1u : 0u);
        }
        EXPECT_EQ(log.errors.size(), row.when == MessageDuringPress::FocusRefused ? 1u : 0u);
        EXPECT_FALSE(spin->HeldPress()->Active()) << "the repetition ended";
        EXPECT_NE(spin->GetViewInfo()->ButtonInfo(1)->Data.State, ebsPressed) << "the arrow is drawn up";
        EXPECT_FALSE(spin->MouseCapture());
        EXPECT_FALSE(qvtest::PumpUntil([&] { return IntValue() != row.steps; }, kRepeatWouldHaveComeMs))
            << "stepped on to " << IntValue();
        EXPECT_EQ(messages.changes, row.steps);
        // The button, let go now if the message did not take its release, changes nothing.
        qvtest::ReleaseMouseButton();
        qvtest::PumpPending();
        EXPECT_EQ(IntValue(), row.steps);
        // The next click is one step again.
        other->OnExit = nullptr;
        Focus();
        qvtest::ClickAt(spin->Handle(), up.X, up.Y);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return !spin->HeldPress()->Active(); }));
        EXPECT_EQ(IntValue(), row.steps + 1);
        // A press ended before its release is no click; a whole one is.
        EXPECT_EQ(messages.clicks, row.when == MessageDuringPress::None ? 2 : 1);
    }
}

// A step whose change handler outlasts the first repeat's pause is not
// stepped into: the repetition starts once the step is done.
TEST_F(SpinEditTest, ASlowStepIsNotSteppedInto) {
    struct SlowChange : TObject {
        int changes = 0;
        int nested = 0;
        bool inside = false;
        void Change(TObject*) {
            ++changes;
            if (inside) ++nested;
            if (changes > 1) return;
            inside = true;
            qvtest::PumpFor(kRepeatWouldHaveComeMs);
            inside = false;
        }
    } slow;
    spin->Properties()->OnChange = TNotifyEvent(&slow, &SlowChange::Change);
    spin->SetValueVariant(Variant(Int64(0)));
    Show();
    Focus();
    const TPoint up = ButtonCentre(1);
    qvtest::MoveMouseTo(spin->Handle(), up.X, up.Y);
    qvtest::PressMouseButton();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return slow.changes >= 2; }));
    qvtest::ReleaseMouseButton();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !spin->HeldPress()->Active(); }));
    EXPECT_EQ(slow.nested, 0);
}

// Only the focused editor steps: with the focus in another control the wheel
// over the editor (its inner edit or its buttons) leaves its value alone.
TEST_F(SpinEditTest, TheWheelStepsOncePerNotification) {
    spin->SetValueVariant(Variant(Int64(5)));
    Show();
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
    for (const int x : {20, spin->Width() - 6}) {
        qvtest::MoveMouseTo(spin->Handle(), x, 10);
        qvtest::TurnWheel(WHEEL_DELTA);
        EXPECT_EQ(IntValue(), 5);
    }
    EXPECT_TRUE(other->Focused());
    Focus();
    qvtest::MoveMouseTo(spin->Handle(), 20, 10);
    qvtest::TurnWheel(WHEEL_DELTA);
    EXPECT_EQ(IntValue(), 6);
    qvtest::TurnWheel(-WHEEL_DELTA);
    qvtest::TurnWheel(-WHEEL_DELTA);
    EXPECT_EQ(IntValue(), 4);
}

// The editor holds the focus in its inner edit or in its own window (the first
// stop of the focus on its way in): the wheel over either, its inner edit or
// its buttons, turns over the focused control and steps once per notch.
TEST_F(SpinEditTest, TheWheelStepsTheFocusedEditorOverItsInnerEditAndItsButtons) {
    struct Row {
        const char* name;
        bool ownWindowFocused;  // else the inner edit
        bool overInnerEdit;     // else over the buttons
    };
    const Row rows[] = {
        {"inner edit focused, over it", false, true},
        {"inner edit focused, over the buttons", false, false},
        {"own window focused, over the inner edit", true, true},
        {"own window focused, over the buttons", true, false},
    };
    Show();
    const HWND inner = spin->InnerControl()->Handle();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        spin->SetValueVariant(Variant(Int64(5)));
        other->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
        Focus();
        if (row.ownWindowFocused) ::SetFocus(spin->Handle());
        const HWND focused = row.ownWindowFocused ? spin->Handle() : inner;
        ASSERT_EQ(focused, GetFocus());
        const TPoint at = row.overInnerEdit ? TPoint(20, 10) : ButtonCentre(1);
        POINT screen{at.X, at.Y};
        ClientToScreen(spin->Handle(), &screen);
        ASSERT_EQ(row.overInnerEdit ? inner : spin->Handle(), WindowFromPoint(screen));
        qvtest::MoveMouseTo(spin->Handle(), at.X, at.Y);
        qvtest::TurnWheel(WHEEL_DELTA);
        EXPECT_EQ(IntValue(), 6);
        qvtest::TurnWheel(-WHEEL_DELTA);
        qvtest::TurnWheel(-WHEEL_DELTA);
        EXPECT_EQ(IntValue(), 4);
        EXPECT_EQ(focused, GetFocus());
    }
}

TEST_F(SpinEditTest, ANineteenPixelVerticalAreaGivesUpNineAndDownTen) {
    spin->Style()->LookAndFeel()->SetNativeStyle(false);
    spin->SetAutoSize(false);
    spin->SetBounds(10, 10, 120, 21);
    spin->SetValueVariant(Variant(Int64(3)));
    Show();
    other->SetFocus();
    qvtest::PumpPending();
    TqxCustomEditViewInfo* vi = spin->GetViewInfo();
    ASSERT_EQ(vi->ButtonCount(), 2);
    // The height that leaves 19 pixels inside the border.
    const Integer frame = 21 - vi->ButtonInfo(0)->Bounds.Height() - vi->ButtonInfo(1)->Bounds.Height();
    spin->SetBounds(10, 10, 120, 19 + frame);
    qvtest::PumpPending();
    const TRect down = vi->ButtonInfo(0)->Bounds;
    const TRect up = vi->ButtonInfo(1)->Bounds;
    ASSERT_EQ(up.Bottom - up.Top + down.Bottom - down.Top, 19);
    EXPECT_EQ(up.Height(), 9);
    EXPECT_EQ(down.Height(), 10);
    EXPECT_EQ(up.Bottom, down.Top);
    EXPECT_EQ(up.Width(), GetSystemMetrics(SM_CYHSCROLL));
    // Each arrow is drawn in its own button, pointing its way: the up arrow widens downwards.
    const qvtest::Pixels pixels = qvtest::CaptureClient(spin->Handle());
    const COLORREF arrow = ColorToRGB(clBtnText) & 0xFFFFFF;
    auto rowWidth = [&](const TRect& R, int y) {
        int n = 0;
        for (int x = R.Left; x < R.Right; ++x) n += pixels.At(x, y) == arrow;
        return n;
    };
    auto arrowRows = [&](const TRect& R) {
        std::vector<int> rows;
        for (int y = R.Top; y < R.Bottom; ++y)
            if (int n = rowWidth(R, y)) rows.push_back(n);
        return rows;
    };
    const std::vector<int> upRows = arrowRows(up);
    const std::vector<int> downRows = arrowRows(down);
    ASSERT_GE(upRows.size(), 2u);
    ASSERT_GE(downRows.size(), 2u);
    EXPECT_LT(upRows.front(), upRows.back());
    EXPECT_GT(downRows.front(), downRows.back());
}

TEST_F(SpinEditTest, TheThemedRoadDrawsTheSpinPartsWithAGapBetweenThem) {
    ASSERT_TRUE(ThemeClassUsable(totSpin)) << "the test prefixes run with a visual style";
    spin->Style()->LookAndFeel()->SetNativeStyle(true);
    spin->SetAutoSize(false);
    spin->SetBounds(10, 10, 120, 23);
    Show();
    other->SetFocus();
    qvtest::PumpPending();
    auto* vi = static_cast<TqxSpinEditViewInfo*>(spin->GetViewInfo());
    ASSERT_EQ(vi->ButtonCount(), 2);
    const TqxEditButtonViewInfo* down = vi->ButtonInfo(0);
    const TqxEditButtonViewInfo* up = vi->ButtonInfo(1);
    EXPECT_EQ(up->Data.NativePart, 1);
    EXPECT_EQ(down->Data.NativePart, 2);
    EXPECT_EQ(up->Data.NativeState, 1);
    EXPECT_EQ(down->Bounds.Top, up->Bounds.Bottom + 1);
    // The buttons show what the theme draws for their parts; the gap row the background.
    const qvtest::Pixels pixels = qvtest::CaptureClient(spin->Handle());
    for (const TqxEditButtonViewInfo* button : {up, down}) {
        const TRect r = button->Bounds;
        TBitmap expected;
        expected.SetPixelFormat(pf24bit);
        expected.SetSize(r.Width(), r.Height());
        const TRect local(0, 0, r.Width(), r.Height());
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totSpin), expected.Canvas()->Handle(), button->Data.NativePart,
                                     1, local);
        int differing = 0;
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x)
                differing += (expected.Canvas()->Pixels(x, y) & 0xFFFFFF) != pixels.At(r.Left + x, r.Top + y);
        EXPECT_EQ(differing, 0) << "part " << button->Data.NativePart;
    }
    const COLORREF background = ColorToRGB(vi->BackgroundColor) & 0xFFFFFF;
    for (int x = up->Bounds.Left; x < up->Bounds.Right; ++x) EXPECT_EQ(pixels.At(x, up->Bounds.Bottom), background);
}

TEST_F(SpinEditTest, FastButtonsAddTwoOuterButtonsHalfAsWideAgain) {
    spin->Style()->LookAndFeel()->SetNativeStyle(false);
    spin->Properties()->SpinButtons()->SetPosition(sbpHorzRight);
    spin->Properties()->SpinButtons()->SetShowFastButtons(true);
    EXPECT_EQ(spin->Properties()->Buttons()->Count(), 4);
    spin->SetValueVariant(Variant(Int64(0)));
    Show();
    other->SetFocus();
    qvtest::PumpPending();
    TqxCustomEditViewInfo* vi = spin->GetViewInfo();
    ASSERT_EQ(vi->ButtonCount(), 4);
    const TRect fastDown = vi->ButtonInfo(2)->Bounds;
    const TRect down = vi->ButtonInfo(0)->Bounds;
    const TRect up = vi->ButtonInfo(1)->Bounds;
    const TRect fastUp = vi->ButtonInfo(3)->Bounds;
    // Left to right: fast down, down, up, fast up.
    EXPECT_EQ(fastDown.Right, down.Left);
    EXPECT_EQ(down.Right, up.Left);
    EXPECT_EQ(up.Right, fastUp.Left);
    EXPECT_EQ(fastUp.Width(), (3 * up.Width() + 1) / 2);
    const TPoint p((fastUp.Left + fastUp.Right) / 2, (fastUp.Top + fastUp.Bottom) / 2);
    qvtest::ClickAt(spin->Handle(), p.X, p.Y);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return IntValue() == 10; }));
    spin->Properties()->SpinButtons()->SetShowFastButtons(false);
    EXPECT_EQ(spin->Properties()->Buttons()->Count(), 2);
}

TEST_F(SpinEditTest, AHeldStepKeyDrawsItsButtonPressedAndRefusesMousePresses) {
    spin->Style()->LookAndFeel()->SetNativeStyle(false);
    spin->SetValueVariant(Variant(Int64(5)));
    Show();
    Focus();
    TqxCustomEditViewInfo* vi = spin->GetViewInfo();
    const TPoint down = ButtonCentre(0);
    const TRect upBounds = vi->ButtonInfo(1)->Bounds;
    // The pointer rests away from the buttons before the key is held.
    qvtest::MoveMouseTo(spin->Handle(), 5, 5);
    {
        qvtest::THeldKey held(VK_UP);
        qvtest::PumpPending();
        EXPECT_EQ(IntValue(), 6);
        EXPECT_EQ(spin->KeySpinButton(), 2);
        EXPECT_EQ(vi->ButtonInfo(1)->Data.State, ebsPressed);
        const qvtest::Pixels pixels = qvtest::CaptureClient(spin->Handle());
        EXPECT_EQ(pixels.At(upBounds.Left + 2, upBounds.Top + 2),
                  ColorToRGB(GetEditButtonHighlightColor(true, false)) & 0xFFFFFF);
        // A press on the other button meanwhile steps nothing and presses nothing.
        const LPARAM at = MAKELPARAM(down.X, down.Y);
        SendMessageW(spin->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        EXPECT_NE(vi->ButtonInfo(0)->Data.State, ebsPressed);
        SendMessageW(spin->Handle(), WM_LBUTTONUP, 0, at);
        qvtest::PumpPending();
        EXPECT_EQ(IntValue(), 6);
    }
    qvtest::PumpPending();
    EXPECT_EQ(spin->KeySpinButton(), 0);
    EXPECT_NE(vi->ButtonInfo(1)->Data.State, ebsPressed);
    // A step key pressed while the mouse holds the other button takes over:
    // the mouse's press ends and the key's button is drawn pressed.
    qvtest::MoveMouseTo(spin->Handle(), down.X, down.Y);
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IntValue() == 5; }));
    {
        qvtest::THeldKey held(VK_UP);
        qvtest::PumpPending();
        EXPECT_EQ(IntValue(), 6);
        EXPECT_EQ(spin->KeySpinButton(), 2);
        EXPECT_EQ(vi->ButtonInfo(1)->Data.State, ebsPressed);
        EXPECT_NE(vi->ButtonInfo(0)->Data.State, ebsPressed);
        EXPECT_FALSE(spin->HeldPress()->Active());
    }
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    EXPECT_EQ(IntValue(), 6);
}

TEST_F(SpinEditTest, HotFlatFramesFollowTheButtonAndTheLayout) {
    // Which sides of a button are drawn in the shadow colour (the rest in the face colour).
    struct Sides {
        bool left, top, right, bottom;
    };
    struct Case {
        TqxSpinEditButtonsPosition position;
        Sides down, up;
    };
    const Sides frame{true, true, true, true};
    const Case cases[] = {
        {sbpHorzLeftRight, frame, frame},
        {sbpHorzRight, frame, {false, true, true, true}},
        {sbpVert, {true, false, true, true}, frame},
    };
    spin->Style()->LookAndFeel()->SetNativeStyle(false);
    spin->GetStyle()->SetButtonStyle(btsHotFlat);
    spin->SetValueVariant(Variant(Int64(5)));
    Show();
    other->SetFocus();
    qvtest::MoveMouseTo(other->Handle(), 5, 5);
    qvtest::PumpPending();
    const COLORREF shadow = ColorToRGB(clBtnShadow) & 0xFFFFFF;
    const COLORREF face = ColorToRGB(clBtnFace) & 0xFFFFFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        spin->Properties()->SpinButtons()->SetPosition(c.position);
        spin->Invalidate();
        qvtest::PumpPending();
        TqxCustomEditViewInfo* vi = spin->GetViewInfo();
        ASSERT_EQ(vi->ButtonCount(), 2);
        const qvtest::Pixels pixels = qvtest::CaptureClient(spin->Handle());
        for (Integer code : {0, 1}) {
            SCOPED_TRACE(code == 0 ? "down" : "up");
            const TRect r = vi->ButtonInfo(code)->Bounds;
            const Sides& sides = code == 0 ? c.down : c.up;
            const Integer midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
            EXPECT_EQ(pixels.At(r.Left, midY), sides.left ? shadow : face);
            EXPECT_EQ(pixels.At(midX, r.Top), sides.top ? shadow : face);
            EXPECT_EQ(pixels.At(r.Right - 1, midY), sides.right ? shadow : face);
            EXPECT_EQ(pixels.At(midX, r.Bottom - 1), sides.bottom ? shadow : face);
        }
        if (c.position != sbpHorzLeftRight) continue;
        // Left-right: the down button stands at the left end, before the text, and steps down.
        const TRect downBounds = vi->ButtonInfo(0)->Bounds;
        EXPECT_LT(downBounds.Right, vi->ClientRect.Left + vi->ClientRect.Width() / 2);
        EXPECT_GT(vi->ButtonInfo(1)->Bounds.Left, vi->ClientRect.Left + vi->ClientRect.Width() / 2);
        const TPoint p = ButtonCentre(0);
        qvtest::ClickAt(spin->Handle(), p.X, p.Y);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return IntValue() == 4; }));
        qvtest::MoveMouseTo(other->Handle(), 5, 5);
        qvtest::PumpPending();
    }
}

TEST(SpinEditRegistrationTest, IsRegisteredAndTheFilterHelperFindsIt) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxSpinEditProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->Descriptions(index), L"SpinEdit|Represents a spin editor");
    // The filter helper of the spin editor names it by its class name.
    const auto* helper = ClassOps<TqxCustomFilterEditHelper>(TqxFilterSpinEditHelper::StaticClass());
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetFilterEditClass(), TqxEditControlClass::Of<TqxSpinEdit>());
}

}  // namespace
