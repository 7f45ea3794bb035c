// Modal forms: their own loop, modal results, nesting, and a quit message.
#include "tests/framework/vcl/window_fixture.h"

#include <gtest/gtest-spi.h>

#include <functional>

#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/screen.h"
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
    const qvtest::ModalWindowNet net;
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
    EXPECT_EQ(nullptr, qvtest::FindThreadWindow(L"#32770"));
}

// So does a form shown with ShowModal, named by its caption and closed, also
// when it shows from the action of a driver's last step.
TEST_F(WindowTest, AModalFormNoDriverExpectsFailsTheTestAtOnce) {
    const qvtest::ModalWindowNet net;
    TForm* form = NewForm();
    form->SetCaption(L"Nobody's form");
    Integer result = mrNone;
    EXPECT_NONFATAL_FAILURE(result = form->ShowModal(), "caption \"Nobody's form\"");
    EXPECT_EQ(mrCancel, result);
    EXPECT_FALSE(form->Visible());

    TForm* inner = NewForm();
    inner->SetCaption(L"One form too many");
    qvtest::DialogDriver driver;
    driver.Then([] { return true; },
                [&] {
                    result = inner->ShowModal();
                    form->SetModalResult(mrOk);
                });
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(mrOk, form->ShowModal()), "caption \"One form too many\"");
    EXPECT_EQ(mrCancel, result);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

// A message box that shows while a driver's next step waits for something else
// (another window) is unexpected too: it fails the test at once, not when the
// driver's bound has passed, and the driver still answers what it waits for.
TEST_F(WindowTest, AMessageBoxTheNextStepIsNotForFailsTheTestAtOnce) {
    const qvtest::ModalWindowNet net;
    TForm* form = NewForm();
    qvtest::DialogDriver driver;
    driver.Then([&] { return form->Visible(); }, [&] { form->SetModalResult(mrOk); });
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = Application->MessageBox(L"Not the awaited window", L"Stray", MB_OKCANCEL),
                            "\"Not the awaited window\" (caption \"Stray\")");
    EXPECT_EQ(IDCANCEL, answer);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(mrOk, form->ShowModal());
    EXPECT_TRUE(driver.Done());
}

namespace {

// Shows a message box and records the answer.
DWORD WINAPI ShowWorkerBox(LPVOID Answer) {
    *static_cast<int*>(Answer) = MessageBoxW(nullptr, L"From a worker", L"Worker", MB_OKCANCEL);
    return 0;
}

}  // namespace

// A message box of another thread of the program fails the test at once too,
// and is closed, so the thread goes on.
TEST_F(WindowTest, AMessageBoxOfAnotherThreadFailsTheTestAtOnce) {
    int answer = 0;
    auto runWorker = [&] {
        DWORD id = 0;
        const TKernelHandle worker(CreateThread(nullptr, 0, &ShowWorkerBox, &answer, 0, &id));
        ASSERT_TRUE(worker);
        const auto ended = [&] { return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; };
        if (PumpUntil(ended)) return;
        // Closes what a watch that does not work let through.
        EnumThreadWindows(
            id,
            [](HWND window, LPARAM) {
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            },
            0);
        EXPECT_TRUE(PumpUntil(ended));
    };
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(runWorker(), "\"From a worker\" (caption \"Worker\")");
    EXPECT_EQ(IDCANCEL, answer);
}

// However a modal form ends, the window that was active before it takes the
// activation back before it hides, and the next key reaches that window: never
// another program's window that stands next in line (here one just behind the
// owner). Nested, each level hands back to the one below it.
TEST_F(WindowTest, AModalFormHandsTheActivationBackHoweverItEnds) {
    TForm* owner = NewForm();
    auto* box = new TTestBox(owner);
    box->SetParent(owner);
    box->SetBounds(10, 10, 100, 60);
    std::vector<std::wstring> keys;
    box->Log = &keys;
    box->SetName(L"Box");
    owner->Show();
    const qvtest::OtherThreadInFront other;
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    box->SetFocus();

    struct Case {
        const char* way;
        std::function<void(TForm*)> end;
    };
    const Case cases[] = {
        {"modal result", [](TForm* f) { f->SetModalResult(mrOk); }},
        {"Close", [](TForm* f) { f->Close(); }},
        {"WM_CLOSE", [](TForm* f) { PostMessageW(f->Handle(), WM_CLOSE, 0, 0); }},
        {"system command Close", [](TForm* f) { PostMessageW(f->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Alt+F4", [](TForm*) { qvtest::PressKey(VK_F4, {VK_MENU}); }},
        {"quit", [](TForm*) { PostQuitMessage(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        TForm* dialog = NewForm(150, 100);
        qvtest::DialogDriver driver;
        driver.Then([&] { return GetActiveWindow() == dialog->Handle(); }, [&] { c.end(dialog); });
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_EQ(owner->Handle(), GetActiveWindow());
        EXPECT_EQ(owner->Handle(), GetForegroundWindow());
        keys.clear();
        qvtest::PressKey('A');
        EXPECT_TRUE(PumpUntil([&] { return !keys.empty(); })) << "the key reached no window of the owner";
    }

    TForm* outer = NewForm(200, 150);
    TForm* inner = NewForm(150, 100);
    HWND activeAfterInner = nullptr;
    qvtest::DialogDriver driver;
    driver.Then([&] { return GetActiveWindow() == outer->Handle(); }, [&] { inner->ShowModal(); })
        .Then([&] { return GetActiveWindow() == inner->Handle(); }, [&] { inner->SetModalResult(mrOk); })
        .Then([&] { return !inner->Visible(); },
              [&] {
                  activeAfterInner = GetActiveWindow();
                  outer->SetModalResult(mrOk);
              });
    outer->ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(outer->Handle(), activeAfterInner);
    EXPECT_EQ(owner->Handle(), GetForegroundWindow());
}

// What a modal form leaves for a window manager when it ends never takes the
// activation: a window active while its owner is held disabled (a progress
// window) that goes right after, hidden or destroyed, leaves no window of the
// thread active, and the owner takes the activation back once enabled.
TEST_F(WindowTest, AfterAModalFormAWindowGoingWhileItsOwnerIsHeldLeavesNothingActive) {
    TForm* owner = NewForm();
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    struct Case {
        const char* way;
        std::function<void(TOwnedHandle<HWND, &DestroyWindow>&)> end;
    };
    const Case cases[] = {
        {"hidden", [](auto& w) { ShowWindow(w, SW_HIDE); }},
        {"destroyed", [](auto& w) { w.Reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        TForm* dialog = NewForm(150, 100);
        qvtest::DialogDriver driver;
        driver.Then([&] { return GetActiveWindow() == dialog->Handle(); }, [&] { dialog->SetModalResult(mrOk); });
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        ASSERT_EQ(owner->Handle(), GetActiveWindow());
        TOwnedHandle<HWND, &DestroyWindow> progress(CreateWindowExW(0, L"STATIC", L"Progress", WS_POPUP | WS_CAPTION,
                                                                    40, 40, 160, 60, owner->Handle(), nullptr, nullptr,
                                                                    nullptr));
        ASSERT_TRUE(progress);
        ShowWindow(progress, SW_SHOW);
        SetActiveWindow(progress);
        EnableWindow(owner->Handle(), FALSE);
        const TScopeExit enable([&] { EnableWindow(owner->Handle(), TRUE); });
        ASSERT_EQ(progress.Get(), GetActiveWindow());
        c.end(progress);
        qvtest::PumpPending();
        EXPECT_EQ(nullptr, GetActiveWindow());
        EnableWindow(owner->Handle(), TRUE);
        SetActiveWindow(owner->Handle());
        EXPECT_EQ(owner->Handle(), GetActiveWindow());
    }
}

// A message box or a system dialog belongs to the window in front that takes
// input: the innermost modal form, even when a window it holds disabled is
// the active form.
TEST_F(WindowTest, AMessageBoxFromAModalFormBelongsToIt) {
    TForm* owner = NewForm();
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    TForm* dialog = NewForm(150, 100);
    qvtest::DialogDriver driver;
    driver
        .Then([&] { return GetActiveWindow() == dialog->Handle(); },
              [&] {
                  // As an MDI child activated by a key of its frame would be.
                  owner->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
                  ASSERT_EQ(owner, Screen->ActiveForm());
                  Application->MessageBox(L"From the dialog", L"Caption");
              })
        .AnswerMessageBox(IDOK)
        .Then([] { return true; }, [&] { dialog->SetModalResult(mrOk); });
    dialog->ShowModal();
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(1u, driver.AnsweredBoxes().size());
    EXPECT_EQ(dialog->Handle(), driver.AnsweredBoxes()[0].owner);
}

// A modal form minimised by itself comes back, restored and active, at a click
// on the window it holds disabled: left minimised, nothing would take the
// click and the program would look hung.
TEST_F(WindowTest, AModalFormMinimisedByItselfComesBackAtAClickOnItsOwner) {
    TForm* owner = NewForm();
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    TForm* dialog = NewForm(150, 100);
    qvtest::DialogDriver driver;
    driver
        .Then([&] { return GetActiveWindow() == dialog->Handle(); },
              [&] { SendMessageW(dialog->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0); })
        .Then([&] { return IsIconic(dialog->Handle()) != FALSE; },
              [&] {
                  // Beside the dialog's place, on the owner.
                  qvtest::RawMoveTo(owner->Handle(), 250, 150);
                  qvtest::RawMouse(MOUSEEVENTF_LEFTDOWN);
                  qvtest::RawMouse(MOUSEEVENTF_LEFTUP);
              })
        .Then([&] { return !IsIconic(dialog->Handle()) && GetActiveWindow() == dialog->Handle(); },
              [&] { dialog->SetModalResult(mrOk); });
    dialog->ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

// A form's window carries the program's icon, big and small, for the task bar
// and the window switcher; a form's own icon takes its place.
TEST_F(WindowTest, AFormWindowCarriesTheProgramsIcon) {
    const HICON big = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    const HICON smallIcon = CopyIcon(LoadIconW(nullptr, IDI_INFORMATION));
    Application->Icon()->SetHandle(big);
    Application->SmallIcon()->SetHandle(smallIcon);
    TScopeExit restore([] {
        Application->Icon()->SetHandle(nullptr);
        Application->SmallIcon()->SetHandle(nullptr);
    });
    TForm* form = NewForm();
    form->Show();
    EXPECT_EQ(big, reinterpret_cast<HICON>(SendMessageW(form->Handle(), WM_GETICON, ICON_BIG, 0)));
    EXPECT_EQ(smallIcon, reinterpret_cast<HICON>(SendMessageW(form->Handle(), WM_GETICON, ICON_SMALL, 0)));

    TForm* own = NewForm();
    own->Icon()->SetHandle(CopyIcon(LoadIconW(nullptr, IDI_WARNING)));
    own->Show();
    EXPECT_EQ(own->Icon()->Handle(), reinterpret_cast<HICON>(SendMessageW(own->Handle(), WM_GETICON, ICON_BIG, 0)));
    EXPECT_EQ(own->Icon()->Handle(), reinterpret_cast<HICON>(SendMessageW(own->Handle(), WM_GETICON, ICON_SMALL, 0)));
}

// A key queued for a window that a modal form has since disabled (typed ahead
// of it, or where a window manager put the focus on a click) goes to the focus
// in front: no control of the disabled window acts on it.
TEST_F(WindowTest, AKeyQueuedForAWindowAModalFormHoldsGoesToTheModalForm) {
    std::vector<std::wstring> keys;
    const auto boxOn = [&](TForm* form, const wchar_t* name) {
        auto* box = new TTestBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 80, 40);
        box->SetName(name);
        box->Log = &keys;
        return box;
    };
    TForm* owner = NewForm();
    TTestBox* held = boxOn(owner, L"Held");
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    TForm* dialog = NewForm(150, 100);
    TTestBox* front = boxOn(dialog, L"Front");
    qvtest::DialogDriver driver;
    driver
        .Then([&] { return GetActiveWindow() == dialog->Handle(); },
              [&] {
                  front->SetFocus();
                  keys.clear();
                  PostMessageW(held->Handle(), WM_KEYDOWN, 'A', 1);
              })
        .Then([&] { return !keys.empty(); }, [&] { dialog->SetModalResult(mrOk); });
    dialog->ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ((std::vector<std::wstring>{L"Front.CN_KEYDOWN", L"Front.KeyDown", L"Front.KeyPress"}), keys);
}

// A step whose action raises fails the test, naming what it raised, and
// closes the dialog it was for: the test goes on instead of waiting in the
// dialog's loop for steps that will not come.
TEST_F(WindowTest, ADialogDriverStepThatRaisesFailsTheTestAndClosesTheDialog) {
    TForm* form = NewForm();
    Integer result = mrNone;
    // Closes the form at its bound should the failing step leave it open.
    qvtest::DialogDriver guard(10000);
    guard.ThenWithoutWindow([] { return false; }, [] {});
    {
        qvtest::DialogDriver driver;
        driver.Then([&] { return form->Visible(); }, [] { throw Exception(L"Cannot do that now"); });
        EXPECT_NONFATAL_FAILURE(result = form->ShowModal(), "raised: Cannot do that now");
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(mrCancel, result);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(guard.TimedOut());
}
