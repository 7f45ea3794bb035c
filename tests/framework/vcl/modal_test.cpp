// Modal forms: their own loop, modal results, nesting, and a quit message.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/timer.h"

using qvtest::PumpUntil;

namespace {

// Acts from inside a modal loop: each tick runs the next step.
class TScript : public TObject {
public:
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    void Tick(TObject*) {
        if (next < steps.size()) steps[next++]();
    }
};

}  // namespace

TEST_F(WindowTest, ShowModalReturnsTheModalResultAndNests) {
    TForm* outer = NewForm(200, 150);
    TForm* inner = NewForm(150, 100);
    TForm* owner = NewForm(100, 100);
    owner->Show();
    TScript script;
    TTimer timer(nullptr);
    timer.SetInterval(10);
    Integer innerResult = -1;
    bool ownerDisabledInside = false;
    script.steps = {
        [&] {
            ownerDisabledInside = !IsWindowEnabled(owner->Handle());
            innerResult = inner->ShowModal();
        },
        [&] { inner->SetModalResult(mrYes); },
        [&] {
            EXPECT_TRUE(outer->FormState().Contains(fsModal));
            outer->SetModalResult(mrOk);
        },
    };
    // The timer's ticks run inside whichever loop is current; the inner modal
    // loop takes the second tick, the outer one the third.
    timer.SetOnTimer(TNotifyEvent(&script, &TScript::Tick));
    EXPECT_EQ(mrOk, outer->ShowModal());
    timer.SetEnabled(false);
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
    TScript script;
    TTimer timer(nullptr);
    timer.SetInterval(10);
    script.steps = {[&] { form->Close(); }, [&] { EXPECT_TRUE(form->Visible()); form->Close(); }};
    timer.SetOnTimer(TNotifyEvent(&script, &TScript::Tick));
    EXPECT_EQ(mrCancel, form->ShowModal());
    EXPECT_EQ(2, guard.asked);
}

TEST_F(WindowTest, AQuitInANestedLoopEndsItAndIsPostedAgain) {
    TForm* outer = NewForm();
    TForm* inner = NewForm();
    TScript script;
    TTimer timer(nullptr);
    timer.SetInterval(10);
    Integer innerResult = -1;
    script.steps = {[&] { innerResult = inner->ShowModal(); }, [&] { PostQuitMessage(7); }};
    timer.SetOnTimer(TNotifyEvent(&script, &TScript::Tick));
    EXPECT_EQ(mrCancel, outer->ShowModal());
    timer.SetEnabled(false);
    EXPECT_EQ(mrCancel, innerResult);
    // The quit reaches the loop around the outermost modal one.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_FALSE(Application->Terminated());
}
