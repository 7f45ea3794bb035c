// The application object: hooks on its window see its messages, sent ones
// included, and may answer them; automation objects work on its thread.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/rtl/com_objects.h"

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
