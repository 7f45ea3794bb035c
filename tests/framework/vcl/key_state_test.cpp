// The thread's key state and the keys really down (FollowKeysReallyDown): a
// key the thread holds is let go once the keyboard has it up and the thread
// has taken every key, in the application's loop as it goes idle and in the
// platform's loops; a key really held stays held.
#include <algorithm>
#include <set>

#include "framework/rtl/handles.h"
#include "tests/framework/vcl/window_fixture.h"
#include "tests/support/dialog_driver.h"

using qvtest::PumpUntil;

namespace {

// The keys a control takes and whether Ctrl was held for each (as its
// handlers read it: the thread's key state when the key is taken).
class TKeyRecord : public TObject {
public:
    void KeyDown(TObject*, Word& Key, TShiftState Shift) {
        if (Key != VK_CONTROL && Key != VK_LCONTROL) withCtrl.push_back(Shift.Contains(ssCtrl));
    }
    std::vector<bool> withCtrl;
};

// Turns the application's own loop until it has gone idle twice (the second
// time after a message taken, or at once when none came).
class TIdleTurns : public TObject {
public:
    TIdleTurns() { Application->OnIdle = TIdleEvent(this, &TIdleTurns::Idled); }
    ~TIdleTurns() override { Application->OnIdle = nullptr; }
    void Run() {
        const int until = idles_ + 2;
        while (idles_ < until) Application->HandleMessage();
    }

private:
    void Idled(TObject*, bool& Done) {
        ++idles_;
        Done = false;  // no wait for a message: Run goes on
    }
    int idles_ = 0;
};

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Ctrl down for the thread alone: as a press the thread took whose release
// the window system kept (a window manager's grab took it).
void HoldCtrlForTheThreadOnly() {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] |= 0x80;
    state[VK_LCONTROL] |= 0x80;
    SetKeyboardState(state);
}

class KeyStateTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm();
        box = new TTestBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 100, 60);
        box->OnKeyDown = TKeyEvent(&record, &TKeyRecord::KeyDown);
        form->Show();
        ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
        box->SetFocus();
    }

    TForm* form = nullptr;
    TTestBox* box = nullptr;
    TKeyRecord record;
};

// Each way a key stands for the thread as the rule runs, and whether the
// next key, S, is typed with Ctrl held.
TEST_F(KeyStateTest, AKeyIsLetGoOnlyWhenReallyUpWithNoKeyWaiting) {
    // Held by the user across an idle moment: a Ctrl or Shift held between keys.
    {
        SCOPED_TRACE("held across an idle moment");
        record.withCtrl.clear();
        qvtest::THeldKey ctrl(VK_CONTROL);
        TIdleTurns().Run();
        EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "let go while really held";
        qvtest::PressKey('S');
        EXPECT_EQ(std::vector<bool>{true}, record.withCtrl);
    }
    // Ctrl+S typed while the program was busy: the thread has taken Ctrl's
    // press, and S and Ctrl's release wait for it. The rule runs as the read
    // of the keyboard brings them in (the window system's events that came
    // meanwhile are read then): Ctrl is up on the keyboard, and S still
    // comes with it.
    {
        SCOPED_TRACE("released, S and the release waiting");
        record.withCtrl.clear();
        INPUT press = KeyInput(VK_CONTROL, false);
        SendInput(1, &press, sizeof(INPUT));
        ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_CONTROL) < 0 && GetQueueStatus(QS_INPUT) == 0; }));
        INPUT rest[] = {KeyInput('S', false), KeyInput('S', true), KeyInput(VK_CONTROL, true)};
        SendInput(3, rest, sizeof(INPUT));
        ASSERT_GE(GetAsyncKeyState(VK_CONTROL), 0);
        form_detail::FollowKeysReallyDown();
        EXPECT_TRUE(PumpUntil([&] { return !record.withCtrl.empty() && GetKeyState(VK_CONTROL) >= 0; }));
        EXPECT_EQ(std::vector<bool>{true}, record.withCtrl);
    }
    // The release kept by the window system: let go at the next idle moment.
    {
        SCOPED_TRACE("its release kept by the window system");
        record.withCtrl.clear();
        HoldCtrlForTheThreadOnly();
        TIdleTurns().Run();
        EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "Ctrl left held";
        qvtest::PressKey('S');
        EXPECT_EQ(std::vector<bool>{false}, record.withCtrl);
    }
}

// The thread's timers taken while a message box of the platform stands, and
// when each was taken last.
class TTimerTicks {
public:
    TTimerTicks() {
        watching = this;
        hook_.Reset(SetWindowsHookExW(WH_GETMESSAGE, &Taken, nullptr, GetCurrentThreadId()));
    }
    ~TTimerTicks() { watching = nullptr; }
    TTimerTicks(const TTimerTicks&) = delete;
    TTimerTicks& operator=(const TTimerTicks&) = delete;
    bool boxShows = false;
    std::set<UINT_PTR> duringBox;
    ULONGLONG lastTakenAt = 0;  // a timer of those

private:
    static LRESULT CALLBACK Taken(int Code, WPARAM Removed, LPARAM Msg) {
        const auto* msg = reinterpret_cast<const MSG*>(Msg);
        if (Code == HC_ACTION && Removed == PM_REMOVE && watching && msg->message == WM_TIMER && !msg->hwnd) {
            if (watching->boxShows) watching->duringBox.insert(msg->wParam);
            if (watching->duringBox.count(msg->wParam)) watching->lastTakenAt = GetTickCount64();
        }
        return CallNextHookEx(nullptr, Code, Removed, Msg);
    }
    static inline TTimerTicks* watching = nullptr;
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook_;
};

// Ten ticks of the platform's loop's timer: none came, it has stopped.
constexpr DWORD kTimerStoppedMs = 1000;

// A message box runs the platform's loop, where the application never goes
// idle: a Ctrl whose release the window system kept is let go there too, and
// once the box has gone the timer that runs the rule there stops.
TEST_F(KeyStateTest, AKeyIsLetGoInThePlatformsLoopWhichLeavesNoTimerRunning) {
    TTimerTicks ticks;
    bool letGo = false;
    {
        qvtest::DialogDriver driver;
        driver
            .Then(
                [&] {
                    HWND box = qvtest::FindThreadWindow(L"#32770");
                    return box && IsWindowVisible(box) && (ticks.boxShows = true);
                },
                [] { HoldCtrlForTheThreadOnly(); })
            .Then([] { return GetKeyState(VK_CONTROL) >= 0; }, [&] { letGo = true; })
            .AnswerMessageBox(IDOK);
        MessageBoxW(form->Handle(), L"Text", L"Caption", MB_OK);
        ticks.boxShows = false;
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_TRUE(letGo) << "Ctrl left held in the box";
    // The driver's own timer has gone with it.
    ticks.lastTakenAt = GetTickCount64();
    EXPECT_TRUE(PumpUntil([&] { return GetTickCount64() - ticks.lastTakenAt > kTimerStoppedMs; }))
        << "a timer of the box's loop still ticks";
}

}  // namespace
