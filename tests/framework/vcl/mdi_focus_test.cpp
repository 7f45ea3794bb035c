// MDI frames and the focus: a child's focused control is left when the user
// leaves its window (another child activated, a control of the frame taking the
// focus), a control that refuses brings its window back, and the frame gives
// the focus back to its own control when it is activated again. A form freed
// while its own release waits is freed once.
#include "tests/framework/vcl/window_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/dialog_driver.h"

using qvtest::PumpUntil;

namespace {

// Counts the exits of a control and refuses them while `refuse` is set.
struct ExitWatch : TObject {
    void Exit(TObject*) {
        ++exits;
        if (refuse) throw Exception(L"Refused");
    }
    int exits = 0;
    bool refuse = false;
};

class TFocusChild : public TForm {
    QV_CLASS(TFocusChild, TForm)
public:
    explicit TFocusChild(TComponent* AOwner) : TForm(AOwner) {
        SetFormStyle(fsMDIChild);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(10, 10, 120, 24);
    }
    TEdit* Edit = nullptr;
    // Whether the control was back in the focus, for each refusal; the text a
    // control that could not take it back is put back to.
    std::vector<bool> refusedBack;
    String accepted = L"accepted";

protected:
    void ExitRefused(TWinControl* Control, bool FocusBack) override {
        refusedBack.push_back(FocusBack);
        if (!FocusBack && Control == Edit) Edit->SetText(accepted);
    }
};

// Takes the focus for its control when the wheel turns over it, as a grid does.
struct WheelFocus : TObject {
    void Wheel(TObject* Sender, TShiftState, Integer, TPoint, bool& Handled) {
        static_cast<TWinControl*>(Sender)->SetFocus();
        ++turns;
        Handled = true;
    }
    int turns = 0;
};

// Counts OnDestroy and runs the application's loop in it, as a message box
// shown while a window goes would.
struct DestroyWatch : TObject {
    void Destroyed(TObject*) {
        ++count;
        Application->ProcessMessages();
    }
    int count = 0;
};

class MDIFocusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame.reset(static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>())));
        frame->SetFormStyle(fsMDIForm);
        frame->SetBounds(20, 20, 640, 480);
        // A control of the frame itself, as the main window's tree.
        own = new TEdit(frame.get());
        own->SetParent(frame.get());
        own->SetAlign(alTop);
        frame->Show();
        ASSERT_TRUE(qvtest::ShowInFront(frame->Handle()));
        for (TFocusChild*& child : children) child = CreateForm<TFocusChild>(Application);
        children[1]->SetBounds(340, 150, 260, 200);
        for (int i = 0; i < 2; ++i) children[i]->Edit->OnExit = TNotifyEvent(&watch[i], &ExitWatch::Exit);
    }
    void TearDown() override {
        for (TFocusChild* child : children) delete child;
        frame.reset();
        WindowTest::TearDown();
    }

    static void Click(TWinControl* control) { qvtest::ClickAt(control->Handle(), 5, 5); }
    bool FocusedIn(int child) { return frame->ActiveMDIChild() == children[child] && children[child]->Edit->Focused(); }

    std::unique_ptr<TForm> frame;
    TEdit* own = nullptr;
    TFocusChild* children[2] = {};
    ExitWatch watch[2];
};

}  // namespace

QV_DEFINE_CLASS(TFocusChild) {}

// Each way of leaving a child's control runs its exit once; a refused exit
// brings its window back with the focus in the control and the reason told.
TEST_F(MDIFocusTest, AChildsControlIsLeftWhenTheUserLeavesItsWindow) {
    struct Way {
        const char* name;
        std::function<void()> leave;
        std::function<bool()> left;
    };
    const Way ways[] = {
        {"a click into the other child", [&] { Click(children[1]->Edit); }, [&] { return FocusedIn(1); }},
        {"the next child (Ctrl+Tab)", [&] { frame->Next(); }, [&] { return frame->ActiveMDIChild() == children[1]; }},
        {"a click into the frame's own control", [&] { Click(own); }, [&] { return own->Focused(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Click(children[0]->Edit);
        ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
        watch[0].exits = 0;
        way.leave();
        EXPECT_TRUE(PumpUntil(way.left));
        EXPECT_EQ(1, watch[0].exits);

        // Refused: the window comes back with the focus in the control.
        Click(children[0]->Edit);
        ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
        watch[0].exits = 0;
        watch[0].refuse = true;
        reported.clear();
        way.leave();
        EXPECT_TRUE(PumpUntil([&] { return !reported.empty() && FocusedIn(0); }));
        qvtest::PumpPending();
        EXPECT_TRUE(FocusedIn(0));
        EXPECT_EQ(std::vector<std::wstring>{L"Refused"}, reported);
        EXPECT_EQ(1, watch[0].exits);
        watch[0].refuse = false;
    }
}

// A refused child that was minimised (leaving it) comes back restored with the
// focus in its control; the reason shows once.
TEST_F(MDIFocusTest, ARefusedChildThatWasMinimisedComesBackRestored) {
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    watch[0].refuse = true;
    children[0]->SetWindowState(wsMinimized);
    EXPECT_TRUE(PumpUntil([&] { return !reported.empty() && FocusedIn(0); }));
    qvtest::PumpPending();
    EXPECT_FALSE(IsIconic(children[0]->Handle()));
    EXPECT_EQ(std::vector<std::wstring>{L"Refused"}, reported);
    EXPECT_EQ(std::vector<bool>{true}, children[0]->refusedBack);
}

// A refusal set off again with no input from the user since the last was shown
// (a window activated again by what showing it did) is not shown again; after
// input it is.
TEST_F(MDIFocusTest, ARefusalShowsOncePerUserAction) {
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    watch[0].refuse = true;
    frame->Next();
    EXPECT_TRUE(PumpUntil([&] { return !reported.empty() && FocusedIn(0); }));
    frame->Next();
    EXPECT_TRUE(PumpUntil([&] { return watch[0].exits == 2 && FocusedIn(0); }));
    qvtest::PumpPending();
    EXPECT_EQ(1u, reported.size());
    Click(children[1]->Edit);
    EXPECT_TRUE(PumpUntil([&] { return reported.size() == 2 && FocusedIn(0); }));
    EXPECT_EQ(3, watch[0].exits);
}

// The same with the reason in a real message box closed by a real key: the
// activation the closed box gives back to the frame is no action of the user's,
// so the refusal set off again at once (the next child activated from code)
// shows no second box; the user's next click is a new action and shows it.
TEST_F(MDIFocusTest, ARefusalInABoxClosedByAKeyShowsAgainOnlyOnTheNextAction) {
    const TExceptionEvent catcher = Application->OnException;
    Application->OnException = TExceptionEvent();
    TScopeExit restore([&] { Application->OnException = catcher; });
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    watch[0].refuse = true;
    std::vector<std::wstring> shown;
    // Answers the boxes that show with Return, as the user does.
    const auto answerWithReturn = [&](qvtest::DialogDriver& driver) {
        auto box = std::make_shared<HWND>(nullptr);
        driver.Then(
            [box] {
                *box = qvtest::FindThreadWindow(L"#32770");
                return *box != nullptr && IsWindowVisible(*box);
            },
            [box, &shown] {
                shown.push_back(qvtest::ReadMessageBox(*box).text);
                qvtest::RawKey(VK_RETURN);
            });
        driver.Then([box] { return !IsWindow(*box); }, [] {});
    };
    {
        qvtest::DialogDriver driver;
        answerWithReturn(driver);
        frame->Next();
        EXPECT_TRUE(PumpUntil([&] { return driver.Done() && FocusedIn(0); }));
        frame->Next();
        EXPECT_TRUE(PumpUntil([&] { return watch[0].exits == 2 && FocusedIn(0); }));
        qvtest::PumpPending();
    }
    EXPECT_EQ(std::vector<std::wstring>{L"Refused."}, shown);
    {
        qvtest::DialogDriver driver;
        answerWithReturn(driver);
        Click(children[1]->Edit);
        EXPECT_TRUE(PumpUntil([&] { return driver.Done() && FocusedIn(0); }));
    }
    EXPECT_EQ(2u, shown.size());
    EXPECT_EQ(3, watch[0].exits);
}

// A control that cannot take the focus back after refusing is put back to its
// accepted value by its form: nothing refuses again, the user can go on.
TEST_F(MDIFocusTest, AControlThatCannotTakeTheFocusBackIsPutBack) {
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    children[0]->Edit->SetText(L"refused");
    watch[0].refuse = true;
    frame->Next();
    ASSERT_TRUE(form_detail::RefusalWaits());
    children[0]->Edit->SetEnabled(false);
    EXPECT_TRUE(PumpUntil([&] { return !reported.empty(); }));
    qvtest::PumpPending();
    EXPECT_EQ(std::vector<bool>{false}, children[0]->refusedBack);
    EXPECT_EQ(L"accepted", children[0]->Edit->Text());
    EXPECT_EQ(std::vector<std::wstring>{L"Refused"}, reported);
}

// The wheel turned over an inactive child scrolls it (its control's wheel
// handling runs, taking the focus as a grid's does) and activates nothing.
// Once the turn is over, a control of that child taking the focus activates it.
TEST_F(MDIFocusTest, TheWheelOverAnInactiveChildActivatesNothing) {
    WheelFocus wheel;
    children[1]->Edit->OnMouseWheel = TMouseWheelEvent(&wheel, &WheelFocus::Wheel);
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    qvtest::MoveMouseTo(children[1]->Edit->Handle(), 5, 5);
    qvtest::TurnWheel(-WHEEL_DELTA);
    EXPECT_TRUE(PumpUntil([&] { return wheel.turns == 1; }));
    qvtest::PumpPending();
    EXPECT_TRUE(FocusedIn(0));
    EXPECT_EQ(0, watch[0].exits);
    EXPECT_EQ(children[1]->Edit, children[1]->ActiveControl());
    children[1]->Edit->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return FocusedIn(1); }));
}

// A child freed while its refused control waits to bring it back takes the
// refusal with it: the clicks that follow reach their windows.
TEST_F(MDIFocusTest, AChildFreedWhileItsRefusalWaitsHoldsNoClickBack) {
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    watch[0].refuse = true;
    frame->Next();
    ASSERT_TRUE(form_detail::RefusalWaits());
    delete std::exchange(children[0], nullptr);
    EXPECT_FALSE(form_detail::RefusalWaits());
    Click(own);
    EXPECT_TRUE(PumpUntil([&] { return own->Focused(); }));
    EXPECT_TRUE(reported.empty());
}

// The frame activated again (after a message box, or another window) gives the
// focus back to its own control that had it, not to the active child's.
TEST_F(MDIFocusTest, TheFrameGivesTheFocusBackToItsOwnControl) {
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    Click(own);
    ASSERT_TRUE(PumpUntil([&] { return own->Focused(); }));
    {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        Application->MessageBox(L"Box", L"Caption", MB_OK);
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_TRUE(PumpUntil([&] { return own->Focused(); }));
    TForm* other = NewForm();
    other->Show();
    ASSERT_TRUE(qvtest::ShowInFront(other->Handle()));
    ASSERT_TRUE(qvtest::ShowInFront(frame->Handle()));
    EXPECT_TRUE(PumpUntil([&] { return own->Focused(); }));
    EXPECT_EQ(1, watch[0].exits);

    // With the focus in a child, the child's control gets it back.
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    ASSERT_TRUE(qvtest::ShowInFront(other->Handle()));
    ASSERT_TRUE(qvtest::ShowInFront(frame->Handle()));
    EXPECT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
}

// A message box belongs to the top-level window in front that takes input,
// whatever stands first in the order it looks in: the frame of the active child
// (never the child), the innermost of nested modal forms while another program
// is in front or another form is active, and the platform's box in front when
// every form is held disabled. A box owned by a child or a disabled window
// comes up behind.
TEST_F(MDIFocusTest, ABoxBelongsToTheTopLevelWindowInFrontThatTakesInput) {
    TForm* outer = NewForm(200, 150);
    TForm* inner = NewForm(150, 100);
    Click(children[1]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(1); }));
    // Shows a box, records whom DialogOwner names and whom the box belongs to.
    struct Seen {
        HWND named = nullptr, owner = nullptr, expected = nullptr;
    };
    const auto showBox = [](Seen& seen, HWND expected) {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        seen.expected = expected;
        seen.named = Application->DialogOwner();
        Application->MessageBox(L"Whose", L"Caption", MB_OK);
        EXPECT_TRUE(driver.Done());
        if (!driver.AnsweredBoxes().empty()) seen.owner = driver.AnsweredBoxes()[0].owner;
    };
    const struct {
        const char* name;
        std::function<void(Seen&)> run;
    } rows[] = {
        {"an MDI child active",
         [&](Seen& seen) {
             ASSERT_EQ(children[1], Screen->ActiveForm());
             showBox(seen, frame->Handle());
         }},
        {"nested modal forms while another program is in front",
         [&](Seen& seen) {
             std::optional<qvtest::OtherThreadInFront> other;
             qvtest::DialogDriver driver;
             driver.Then([&] { return GetActiveWindow() == outer->Handle(); }, [&] { inner->ShowModal(); })
                 .Then([&] { return GetActiveWindow() == inner->Handle(); },
                       [&] {
                           other.emplace();
                           showBox(seen, inner->Handle());
                           other.reset();
                           inner->SetModalResult(mrOk);
                       })
                 .Then([&] { return !inner->Visible(); }, [&] { outer->SetModalResult(mrOk); });
             outer->ShowModal();
             EXPECT_TRUE(driver.Done());
         }},
        {"nested modal forms with a form shown meanwhile active",
         [&](Seen& seen) {
             TForm* meanwhile = NewForm(120, 80);
             qvtest::DialogDriver driver;
             driver.Then([&] { return GetActiveWindow() == outer->Handle(); }, [&] { inner->ShowModal(); })
                 .Then([&] { return GetActiveWindow() == inner->Handle(); }, [&] { meanwhile->Show(); })
                 .Then([&] { return Screen->ActiveForm() == meanwhile; },
                       [&] {
                           showBox(seen, inner->Handle());
                           meanwhile->Hide();
                           inner->SetModalResult(mrOk);
                       })
                 .Then([&] { return !inner->Visible(); }, [&] { outer->SetModalResult(mrOk); });
             outer->ShowModal();
             EXPECT_TRUE(driver.Done());
         }},
        {"only the platform's box up, over an MDI child",
         [&](Seen& seen) {
             qvtest::DialogDriver driver;
             driver.Then([] { return qvtest::FindThreadWindow(L"#32770") != nullptr; },
                         [&] { showBox(seen, qvtest::FindThreadWindow(L"#32770")); });
             driver.AnswerMessageBox(IDOK);
             Application->MessageBox(L"In front", L"Caption", MB_OK);
             EXPECT_TRUE(driver.Done());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Seen seen;
        row.run(seen);
        ASSERT_NE(nullptr, seen.expected);
        EXPECT_EQ(seen.expected, seen.named);
        EXPECT_EQ(seen.expected, seen.owner);
    }
}

// The frame's own keys (Ctrl+F6, Ctrl+Tab: the next child) and the keys of its
// controls do nothing while a modal window holds the frame disabled, also when
// no window can take the key in its place: here the modal form has hidden
// itself and another program is in front.
TEST_F(MDIFocusTest, KeysOfTheFrameDoNothingWhileAModalWindowHoldsIt) {
    const struct {
        const char* name;
        UINT message;
        WPARAM key;
        bool ctrl;
    } rows[] = {{"Ctrl+F6", WM_KEYDOWN, VK_F6, true},
                {"Ctrl+Tab", WM_KEYDOWN, VK_TAB, true},
                {"a letter", WM_KEYDOWN, 'X', false},
                {"a character", WM_CHAR, 'x', false}};
    struct KeyCount : TObject {
        void KeyDown(TObject*, Word&, TShiftState) { ++keys; }
        void KeyPress(TObject*, WideChar&) { ++keys; }
        int keys = 0;
    } heard;
    children[1]->Edit->OnKeyDown = TKeyEvent(&heard, &KeyCount::KeyDown);
    children[1]->Edit->OnKeyPress = TKeyPressEvent(&heard, &KeyCount::KeyPress);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(qvtest::ShowInFront(frame->Handle()));
        Click(children[1]->Edit);
        ASSERT_TRUE(PumpUntil([&] { return FocusedIn(1); }));
        const String text = children[1]->Edit->Text();
        heard.keys = 0;
        TForm* dialog = NewForm(150, 100);
        std::optional<qvtest::OtherThreadInFront> other;
        bool posted = false;
        BYTE state[256] = {};
        GetKeyboardState(state);
        const TScopeExit restore([&] { SetKeyboardState(state); });
        qvtest::DialogDriver driver;
        driver
            .Then([&] { return GetActiveWindow() == dialog->Handle(); },
                  [&] {
                      dialog->Hide();
                      other.emplace();
                      EXPECT_EQ(nullptr, Application->DialogOwner());
                      EXPECT_EQ(nullptr, GetFocus());
                      // The key as typed before the modal form came.
                      BYTE held[256];
                      std::copy(std::begin(state), std::end(state), held);
                      if (row.ctrl) held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
                      SetKeyboardState(held);
                      PostMessageW(children[1]->Edit->Handle(), row.message, row.key, 1);
                      posted = true;
                  })
            // A timer's tick comes once the queue holds nothing else: the key was handled.
            .Then([&] { return posted; },
                  [&] {
                      SetKeyboardState(state);
                      other.reset();
                      dialog->SetModalResult(mrOk);
                  });
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(children[1], frame->ActiveMDIChild());
        EXPECT_EQ(text, children[1]->Edit->Text());
        EXPECT_EQ(0, heard.keys) << "the key reached the control of the frame held disabled";
    }
}

// A form whose release is queued and which is then freed while a loop runs (a
// message box shown as its window goes) is freed once: the queued release finds
// it going.
TEST_F(WindowTest, AFormFreedWhileItsReleaseWaitsIsFreedOnce) {
    auto* form = CreateForm<TForm>(nullptr);
    form->Show();
    DestroyWatch watch;
    form->OnDestroy = TNotifyEvent(&watch, &DestroyWatch::Destroyed);
    form->Release();
    delete form;
    qvtest::PumpPending();
    EXPECT_EQ(1, watch.count);
}

namespace {

// Counts the presses of the left button a control hears.
struct PressWatch : TObject {
    void Down(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++presses; }
    int presses = 0;
};

}  // namespace

// While a refused control waits for its window to come back, the click that
// left the window goes no further: the control clicked in the other child
// hears no press (let through, it would act in a window the user never
// reached). Accepted, the same click goes through.
TEST_F(MDIFocusTest, TheClickThatLeftARefusingChildGoesNoFurther) {
    PressWatch other;
    children[1]->Edit->OnMouseDown = TMouseEvent(&other, &PressWatch::Down);
    Click(children[0]->Edit);
    ASSERT_TRUE(PumpUntil([&] { return FocusedIn(0); }));
    watch[0].refuse = true;
    Click(children[1]->Edit);
    EXPECT_TRUE(PumpUntil([&] { return !reported.empty() && FocusedIn(0); }));
    qvtest::PumpPending();
    EXPECT_EQ(0, other.presses);
    EXPECT_TRUE(FocusedIn(0));
    EXPECT_EQ(std::vector<std::wstring>{L"Refused"}, reported);
    EXPECT_FALSE(form_detail::RefusalWaits());

    watch[0].refuse = false;
    Click(children[1]->Edit);
    EXPECT_TRUE(PumpUntil([&] { return FocusedIn(1); }));
    EXPECT_EQ(1, other.presses);
}
