// The dispatcher's worker threads over the in-memory device: how a stop ends them.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/comm/fake_dispatcher.h"
#include "tests/support/test_support.h"

namespace {

// A stop's bounded waits for the dispatch thread, short so that a handler
// outlasts them quickly.
constexpr DWORD kStopWaitMs = 20;
// How long the slow handler works: well past both bounded waits of the stop
// (the stop starts as soon as the test sees the handler entered).
constexpr DWORD kSlowHandlerMs = 10 * kStopWaitMs;

// Keeps the dispatch thread inside its first notification for a while, as a
// handler doing slow work on that thread does.
struct SlowHandler {
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};

    static void Called(void* self, UINT, int, LPARAM) {
        auto* handler = static_cast<SlowHandler*>(self);
        if (handler->entered.exchange(true)) return;
        Sleep(kSlowHandlerMs);  // the slow work
        handler->left = true;
    }
};

// The dispatch thread runs on the dispatcher and waits on its events: a stop
// that gave up on it and closed the events (or freed the dispatcher) would
// leave it on dead handles. The stop returns only once the thread has ended.
TEST(DispatcherThreadsTest, AStopWaitsForADispatchThreadAHandlerHoldsPastTheBoundedWaits) {
    TFakeDispatcher dispatcher(true);
    dispatcher.SetStopWait(kStopWaitMs);
    ASSERT_EQ(0, dispatcher.OpenLine(L"COM", 9600, kOpenDTR | kOpenRTS, 16, 4096, 1, 8, NOPARITY));
    ASSERT_TRUE(dispatcher.ThreadsRunning());
    SlowHandler handler;
    dispatcher.AddEventHandler({&handler, &SlowHandler::Called}, false);
    dispatcher.SetLengthTrigger(1);
    dispatcher.Arrive("x");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return handler.entered.load(); }));

    dispatcher.CloseLine();
    EXPECT_TRUE(handler.left);
    EXPECT_FALSE(dispatcher.ThreadsRunning());
}

}  // namespace
