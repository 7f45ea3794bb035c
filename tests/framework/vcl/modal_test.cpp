// Modal forms: their own loop, modal results, nesting, and a quit message.
#include "tests/framework/vcl/window_fixture.h"

#include <gtest/gtest-spi.h>

#include "tests/support/dialog_driver.h"

using qvtest::PumpUntil;

namespace {

// Acts from inside whichever modal loop is current: each tick runs the next action.
void RunInTurn(qvtest::DialogDriver& driver, std::vector<std::function<void()>> actions) {
    for (auto& action : actions) driver.Then([] { return true; }, std::move(action));
}

}  // namespace

TEST_F(WindowTest, ShowModalReturnsTheModalResultAndNests) {
    TForm* outer = NewForm(200, 150);
    TForm* inner = NewForm(150, 100);
    TForm* owner = NewForm(100, 100);
    owner->Show();
    qvtest::DialogDriver driver;
    Integer innerResult = -1;
    bool ownerDisabledInside = false;
    RunInTurn(driver, {
                          [&] {
                              ownerDisabledInside = !IsWindowEnabled(owner->Handle());
                              innerResult = inner->ShowModal();
                          },
                          [&] { inner->SetModalResult(mrYes); },
                          [&] {
                              EXPECT_TRUE(outer->FormState().Contains(fsModal));
                              outer->SetModalResult(mrOk);
                          },
                      });
    // The inner modal loop takes the second tick, the outer one the third.
    EXPECT_EQ(mrOk, outer->ShowModal());
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(mrYes, innerResult);
    EXPECT_TRUE(ownerDisabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_FALSE(outer->Visible());
    EXPECT_FALSE(inner->Visible());
    EXPECT_EQ(0, Application->ModalLevel());
}

TEST_F(WindowTest, CloseQueryCanKeepAModalFormOpen) {
    TForm* form = NewForm();
    struct TGuard : TObject {
        int asked = 0;
        void Query(TObject*, bool& CanClose) { CanClose = ++asked > 1; }
    } guard;
    form->OnCloseQuery = TCloseQueryEvent(&guard, &TGuard::Query);
    qvtest::DialogDriver driver;
    RunInTurn(driver, {[&] { form->Close(); },
                       [&] {
                           EXPECT_TRUE(form->Visible());
                           form->Close();
                       }});
    EXPECT_EQ(mrCancel, form->ShowModal());
    EXPECT_EQ(2, guard.asked);
}

TEST_F(WindowTest, AQuitInANestedLoopEndsItAndIsPostedAgain) {
    TForm* outer = NewForm();
    TForm* inner = NewForm();
    qvtest::DialogDriver driver;
    Integer innerResult = -1;
    RunInTurn(driver, {[&] { innerResult = inner->ShowModal(); }, [&] { PostQuitMessage(7); }});
    EXPECT_EQ(mrCancel, outer->ShowModal());
    EXPECT_EQ(mrCancel, innerResult);
    // The quit reaches the loop around the outermost modal one.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_FALSE(Application->Terminated());
}

// The driver's bound is on its waits: a step ready once a long action of the
// step before has ended (a command run, a window made on a loaded machine) is
// still taken, and only a step that never gets ready times out.
TEST_F(WindowTest, TheDialogDriverTimesOutOnlyOnAStepThatDoesNotGetReady) {
    constexpr DWORD kBoundMs = 100;
    bool last = false;
    {
        qvtest::DialogDriver driver(kBoundMs);
        driver.Then([] { return true; }, [] { Sleep(2 * kBoundMs); });  // the long work
        driver.Then([] { return true; }, [&] { last = true; });
        EXPECT_TRUE(PumpUntil([&] { return driver.Done() || driver.TimedOut(); }));
        EXPECT_TRUE(last);
        EXPECT_FALSE(driver.TimedOut());
    }
    qvtest::DialogDriver waiting(kBoundMs);
    waiting.Then([] { return false; }, [] {});
    EXPECT_TRUE(PumpUntil([&] { return waiting.TimedOut(); }));
    EXPECT_FALSE(waiting.Done());
}

// A message box no driver was armed for (none made, or every step taken) fails
// the test at once, naming its text, and is closed: the test goes on instead
// of waiting in the box's loop.
TEST_F(WindowTest, AMessageBoxNoDriverExpectsFailsTheTestAtOnce) {
    // Closes a box the watch let through, so that a watch that does not work
    // fails this test after the bound instead of hanging it.
    const UINT_PTR net = SetTimer(nullptr, 0, qvtest::kDefaultWaitMs, [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND box = qvtest::FindThreadWindow(L"#32770")) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_NONFATAL_FAILURE(Application->MessageBox(L"Nobody armed a driver", L"Caption", MB_OK),
                            "\"Nobody armed a driver\"");
    {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDYES);
        EXPECT_EQ(IDYES, Application->MessageBox(L"Answered", L"Caption", MB_YESNO));
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(answer = Application->MessageBox(L"One box too many", L"Caption", MB_YESNO),
                                "\"One box too many\"");
        EXPECT_EQ(IDNO, answer);  // left undecided
        EXPECT_FALSE(driver.TimedOut());
    }
    KillTimer(nullptr, net);
    EXPECT_EQ(nullptr, qvtest::FindThreadWindow(L"#32770"));
}
