// The application object: hooks on its window see its messages, sent ones
// included, and may answer them; automation objects work on its thread; the
// owners of the forms' windows and of message boxes and system dialogs; a
// wait's messages.
#include "tests/framework/vcl/window_fixture.h"

#include <functional>
#include <memory>

#include "framework/rtl/com_objects.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/wait_messages.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/screen_forms.h"

namespace {

constexpr UINT kProbe = WM_APP + 17;

class THooks : public TObject {
public:
    std::vector<std::wstring> seen;
    bool First(TMessage& Message) {
        if (Message.Msg != kProbe) return false;
        seen.push_back(L"first");
        if (Message.WParam != 1) return false;
        Message.Result = 42;  // answered here: the second hook does not see it
        return true;
    }
    bool Second(TMessage& Message) {
        if (Message.Msg == kProbe) seen.push_back(L"second");
        return false;
    }
};

}  // namespace

TEST(ApplicationHookTest, HooksSeeSentMessagesInOrderAndMayAnswerThem) {
    THooks hooks;
    const TWindowHook first(&hooks, &THooks::First);
    const TWindowHook second(&hooks, &THooks::Second);
    Application->HookMainWindow(first);
    Application->HookMainWindow(second);
    Application->HookMainWindow(first);  // once only

    EXPECT_EQ(0, SendMessageW(Application->Handle(), kProbe, 0, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), hooks.seen);
    hooks.seen.clear();
    EXPECT_EQ(42, SendMessageW(Application->Handle(), kProbe, 1, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"first"}), hooks.seen);

    Application->UnhookMainWindow(first);
    Application->UnhookMainWindow(second);
    hooks.seen.clear();
    SendMessageW(Application->Handle(), kProbe, 1, 0);
    EXPECT_TRUE(hooks.seen.empty());
}

// The application entered COM for its thread: no test code does.
TEST(ApplicationComTest, AutomationObjectsWorkOnTheApplicationsThread) {
    const Variant dictionary = CreateOleObject(L"Scripting.Dictionary");
    DispatchInvoke(dictionary.AsDispatch(), L"Add", ikMethod, {L"key", L"value"}, false);
    EXPECT_EQ(1, DispatchInvoke(dictionary.AsDispatch(), L"Count", ikPropertyGet, {}).AsInteger());
}

namespace {

// A form that makes its window while it is made.
class TEagerForm : public TForm {
    QV_CLASS(TEagerForm, TForm)
public:
    explicit TEagerForm(TComponent* AOwner) : TForm(AOwner) { HandleNeeded(); }
};

std::unique_ptr<TForm> MakeMainForm() {
    std::unique_ptr<TForm> main(static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>())));
    EXPECT_EQ(main.get(), Application->MainForm());
    main->SetBounds(20, 20, 400, 300);
    return main;
}

}  // namespace

QV_DEFINE_CLASS(TEagerForm) {}

// The main form's window is the program's entry in the task bar: the platform
// gives one to a window that no window owns and that is no tool window. Every
// other form's window is owned by it, made before it or after, and again when
// it is made anew; they outlive it. A main form whose window was made before
// it became the main form is owned by none too.
TEST_F(WindowTest, TheMainFormIsOwnedByNoWindowAndOwnsTheOtherForms) {
    {
        std::unique_ptr<TForm> eager(static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TEagerForm>())));
        ASSERT_EQ(eager.get(), Application->MainForm());
        EXPECT_EQ(nullptr, GetWindow(eager->Handle(), GW_OWNER));
    }
    TForm* early = NewForm();
    early->HandleNeeded();
    std::unique_ptr<TForm> main = MakeMainForm();
    main->Show();
    TForm* later = NewForm();
    later->Show();
    EXPECT_EQ(nullptr, GetWindow(main->Handle(), GW_OWNER));
    EXPECT_EQ(0, GetWindowLongW(main->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    for (TForm* form : {early, later}) EXPECT_EQ(main->Handle(), GetWindow(form->Handle(), GW_OWNER));

    const HWND first = main->Handle();
    const HWND earlyWindow = early->Handle();
    main->SetBorderStyle(bsSingle);  // a window made anew
    ASSERT_TRUE(main->HandleAllocated());
    EXPECT_NE(first, main->Handle());
    EXPECT_EQ(earlyWindow, early->WindowHandle());
    EXPECT_EQ(main->Handle(), GetWindow(earlyWindow, GW_OWNER));

    const HWND laterWindow = later->Handle();
    main.reset();
    EXPECT_EQ(laterWindow, later->WindowHandle());
    EXPECT_TRUE(IsWindowVisible(laterWindow));
    EXPECT_EQ(Application->Handle(), GetWindow(laterWindow, GW_OWNER));
}

// A message box or a system dialog belongs to the form the user works in: a
// modal form over the main form, else the main form, also while another
// program is in front. Owned by no window, it would leave the main form
// usable behind it and have a task bar button of its own.
TEST_F(WindowTest, DialogsBelongToTheFormTheUserWorksIn) {
    std::unique_ptr<TForm> main = MakeMainForm();
    main->Show();
    ASSERT_TRUE(qvtest::ShowInFront(main->Handle()));
    TForm* modal = NewForm(200, 150);
    struct Way {
        const char* name;
        std::function<void()> show;
        std::function<void(qvtest::DialogDriver&)> answer;
    };
    const auto answerBox = [](qvtest::DialogDriver& driver) { driver.AnswerMessageBox(IDOK); };
    const auto cancel = [](qvtest::DialogDriver& driver) {
        driver.Then([] { return qvtest::FindThreadWindow(L"#32770") != nullptr; },
                    [] { qvtest::PressDialogButton(qvtest::FindThreadWindow(L"#32770"), IDCANCEL); });
    };
    const Way ways[] = {
        {"Application->MessageBox", [] { Application->MessageBox(L"Text", L"Caption"); }, answerBox},
        {"MessageDlg", [] { MessageDlg(L"Text", mtInformation, TMsgDlgButtons{mbOK}, 0); }, answerBox},
        {"ShowMessage", [] { ShowMessage(L"Text"); }, answerBox},
        {"InputQuery",
         [] {
             String value;
             InputQuery(L"Caption", L"Prompt", value);
         },
         cancel},
        {"TOpenDialog",
         [] {
             TOpenDialog dialog(nullptr);
             dialog.Execute();
         },
         [](qvtest::DialogDriver& driver) { driver.AnswerFileDialog(L""); }},
    };
    enum class Where { OverTheMainForm, OverAModalForm, WithAnotherProgramInFront };
    for (const Way& way : ways)
        for (Where where : {Where::OverTheMainForm, Where::OverAModalForm, Where::WithAnotherProgramInFront}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(static_cast<int>(where)));
            HWND owner = nullptr;
            qvtest::DialogDriver driver(qvtest::kFileDialogMs);
            if (where == Where::OverAModalForm)
                driver.Then([&] { return GetActiveWindow() == modal->Handle(); }, way.show);
            driver.Then(
                [&] {
                    HWND box = qvtest::FindThreadWindow(L"#32770");
                    if (box) owner = GetWindow(box, GW_OWNER);
                    return box != nullptr;
                },
                [] {});
            way.answer(driver);
            if (where == Where::OverAModalForm) {
                driver.Then([] { return qvtest::FindThreadWindow(L"#32770") == nullptr; },
                            [&] { modal->SetModalResult(mrOk); });
                modal->ShowModal();
            } else if (where == Where::WithAnotherProgramInFront) {
                qvtest::OtherThreadInFront other;
                way.show();
            } else {
                way.show();
            }
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_EQ(where == Where::OverAModalForm ? modal->Handle() : main->Handle(), owner);
            ASSERT_TRUE(qvtest::ShowInFront(main->Handle()));
        }
}

// A wait that keeps the windows alive (a worker thread's end) handles what is
// sent and posted, and leaves queued the quit message, for the loop that owns
// it, and input, for the loop that routes it to the focus of its moment.
TEST_F(WindowTest, AWaitLeavesInputAndTheQuitMessageQueued) {
    TForm* form = NewForm();
    form->Show();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    const HWND window = form->Handle();
    const struct {
        const char* name;
        std::function<void()> queue;
        UINT first, last;
        bool stays;
    } cases[] = {
        {"a posted message", [&] { PostMessageW(window, kProbe, 0, 0); }, kProbe, kProbe, false},
        {"the quit message", [] { PostQuitMessage(7); }, WM_QUIT, WM_QUIT, true},
        {"a key", [] { qvtest::RawKey(VK_SHIFT); }, WM_KEYDOWN, WM_KEYDOWN, true},
        {"a click",
         [&] {
             qvtest::RawMoveTo(window, 20, 20);
             qvtest::RawMouse(MOUSEEVENTF_LEFTDOWN);
             qvtest::RawMouse(MOUSEEVENTF_LEFTUP);
         },
         WM_LBUTTONDOWN, WM_LBUTTONDOWN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.queue();
        while (HandleWaitMessage()) {
        }
        MSG message;
        EXPECT_EQ(c.stays, PeekMessageW(&message, nullptr, c.first, c.last, PM_REMOVE) != FALSE);
        if (c.first == WM_QUIT) {
            EXPECT_EQ(7u, message.wParam);
        }
        EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "a quit posted twice";
        qvtest::PumpPending();
    }
}
