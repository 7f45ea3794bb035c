// Actions on controls: the control follows the action's properties, a click
// runs the action, and the idle update drives the action's Enabled.
#include "tests/framework/vcl/window_fixture.h"

#include <memory>

#include "framework/rtl/form_text.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/image_list.h"

using qvtest::ClickAt;
using qvtest::PumpUntil;

namespace {

class TActionHandlers : public TObject {
public:
    int executed = 0;
    int clicked = 0;
    bool available = true;
    TComponent* runFor = nullptr;
    TAction* action = nullptr;
    void Execute(TObject* Sender) {
        ++executed;
        runFor = Sender == action ? action->ActionComponent() : nullptr;
    }
    void Update(TObject*) { action->SetEnabled(available); }
    void Click(TObject*) { ++clicked; }
    // Keeps the idle step from waiting for the next message.
    void Idle(TObject*, bool& Done) { Done = false; }
};

// A box that shows its action link.
class TLinkedBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    TControlActionLink* Link() const { return ActionLink(); }
};

}  // namespace

class ActionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        box = new TLinkedBox(form);
        box->SetBounds(10, 10, 60, 40);
        box->SetParent(form);
        action = new TAction(form);
        handlers.action = action;
        action->SetCaption(L"Run");
        action->SetHint(L"Runs it");
        action->OnExecute = TNotifyEvent(&handlers, &TActionHandlers::Execute);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    }
    TForm* form = nullptr;
    TLinkedBox* box = nullptr;
    TAction* action = nullptr;
    TActionHandlers handlers;
};

TEST_F(ActionTest, TheControlFollowsTheActionAndAClickRunsIt) {
    box->SetAction(action);
    EXPECT_EQ(L"Run", box->Caption());
    EXPECT_EQ(L"Runs it", box->Hint());
    EXPECT_TRUE(box->ControlStyle().Contains(csActionClient));

    action->SetEnabled(false);
    EXPECT_FALSE(box->Enabled());
    ClickAt(form->Handle(), 30, 30);
    EXPECT_EQ(0, handlers.executed);

    action->SetEnabled(true);
    EXPECT_TRUE(box->Enabled());
    ClickAt(form->Handle(), 30, 30);
    EXPECT_EQ(1, handlers.executed);
    EXPECT_EQ(box, handlers.runFor);  // the client that ran it, while it ran
    EXPECT_EQ(nullptr, action->ActionComponent());

    // Later changes of the action reach the control; the link tells which of
    // the control's properties still equal the action's.
    TControlActionLink* link = box->Link();
    ASSERT_NE(nullptr, link);
    EXPECT_TRUE(dynamic_cast<TWinControlActionLink*>(link));
    action->SetCaption(L"Go");
    action->SetVisible(false);
    EXPECT_EQ(L"Go", box->Caption());
    EXPECT_FALSE(box->Visible());
    EXPECT_TRUE(link->IsCaptionLinked());
    box->SetCaption(L"Mine");
    EXPECT_FALSE(link->IsCaptionLinked());
    EXPECT_TRUE(link->IsHintLinked());
}

TEST_F(ActionTest, AnOwnClickHandlerRunsInsteadOfTheAction) {
    box->SetAction(action);
    box->OnClick = TNotifyEvent(&handlers, &TActionHandlers::Click);
    ClickAt(form->Handle(), 30, 30);
    EXPECT_EQ(1, handlers.clicked);
    EXPECT_EQ(0, handlers.executed);
}

TEST_F(ActionTest, TheIdleUpdateEnablesAndDisablesTheControl) {
    action->OnUpdate = TNotifyEvent(&handlers, &TActionHandlers::Update);
    box->SetAction(action);
    Application->OnIdle = TIdleEvent(&handlers, &TActionHandlers::Idle);
    // The application's loop: each step handles a message or runs the idle work.
    const auto loopUntil = [](const std::function<bool()>& condition) {
        for (int step = 0; step < 1000 && !condition(); ++step) Application->HandleMessage();
        return condition();
    };
    handlers.available = false;
    EXPECT_TRUE(loopUntil([&] { return !box->Enabled(); }));
    handlers.available = true;
    EXPECT_TRUE(loopUntil([&] { return box->Enabled(); }));
    Application->OnIdle = nullptr;
}

TEST_F(ActionTest, AFreedActionLeavesItsControls) {
    box->SetAction(action);
    delete action;
    EXPECT_EQ(nullptr, box->Action());
    EXPECT_FALSE(box->ControlStyle().Contains(csActionClient));
    box->Click();  // OnClick keeps the handler it took; no link runs a freed action
    EXPECT_EQ(1, handlers.executed);
}

// Actions, their list and its image list each forget the others as they go.
TEST(ActionListTest, FreedPartiesAreForgotten) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* images = new TImageList(owner.get());
    auto* list = new TActionList(owner.get());
    list->SetImages(images);
    auto* first = new TAction(owner.get());
    auto* second = new TAction(owner.get());
    first->SetActionList(list);
    second->SetActionList(list);
    first->SetActionList(list);
    ASSERT_EQ(list->ActionCount(), 2);
    EXPECT_EQ(list->Actions(1), second);
    delete first;
    ASSERT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Actions(0), second);
    delete images;
    EXPECT_EQ(list->Images(), nullptr);
    delete list;
    EXPECT_EQ(second->ActionList(), nullptr);
}

// Without OnExecute the action goes to the focused control and its parents.
class TActionTarget : public TTestBox {
public:
    using TTestBox::TTestBox;
    int handled = 0;
    bool ExecuteAction(TBasicAction*) override {
        ++handled;
        return true;
    }
};

TEST_F(ActionTest, AnActionWithoutHandlerGoesToTheFocusedControl) {
    auto* target = new TActionTarget(form);
    target->SetParent(form);
    target->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return target->Focused(); }));
    action->OnExecute = nullptr;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(1, target->handled);
}

// A form file links a control to an action by name; the control takes the
// properties it left at their defaults.
TEST_F(WindowTest, AFormFileLinksAControlToItsAction) {
    std::unique_ptr<TComponent> root(
        ReadComponentText(L"object ActionForm: TForm\n"
                          L"  object Box: TTestBox\n"
                          L"    Action = RunAction\n"
                          L"    Hint = 'Own hint'\n"
                          L"  end\n"
                          L"  object RunAction: TAction\n"
                          L"    Caption = 'Run'\n"
                          L"    Hint = 'Runs it'\n"
                          L"    Enabled = False\n"
                          L"  end\n"
                          L"end\n",
                          nullptr));
    auto* box = dynamic_cast<TControl*>(root->FindComponent(L"Box"));
    auto* action = dynamic_cast<TAction*>(root->FindComponent(L"RunAction"));
    ASSERT_TRUE(box && action);
    EXPECT_EQ(action, box->Action());
    EXPECT_EQ(L"Run", box->Caption());
    EXPECT_EQ(L"Own hint", box->Hint());
    EXPECT_FALSE(box->Enabled());
}
