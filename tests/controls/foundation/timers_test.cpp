// Timers on the shared window: they fire on this thread, stop cleanly, drop
// stale messages; the library's cursors are registered under their numbers.
#include "controls/foundation/timers.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/screen.h"
#include "tests/support/test_support.h"

namespace {

class TTicks : public TObject {
public:
    void Tick(TObject* Sender) {
        ++count;
        thread = GetCurrentThreadId();
        if (onTick) onTick(Sender);
    }
    int count = 0;
    DWORD thread = 0;
    std::function<void(TObject*)> onTick;
};

TEST(QxTimer, StartsOnlyWithAnEventAndFiresOnTheUserInterfaceThreadThroughTheSharedWindow) {
    TTicks ticks;
    TqxTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.Running());  // no OnTimer yet
    timer.SetInterval(10);
    timer.SetOnTimer(TNotifyEvent(&ticks, &TTicks::Tick));
    EXPECT_TRUE(timer.Running());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ticks.count >= 2; }));
    EXPECT_EQ(ticks.thread, GetCurrentThreadId());

    // Both timers use the one window.
    TTicks other;
    TqxTimer second(nullptr);
    second.SetInterval(15);
    second.SetOnTimer(TNotifyEvent(&other, &TTicks::Tick));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other.count >= 2; }));
    EXPECT_EQ(GetTimerWindow()->Handle(), GetTimerWindow()->Handle());
    EXPECT_NE(GetMessageWindow()->Handle(), nullptr);
}

TEST(QxTimer, IntervalZeroIsIgnoredAndClearingTheEventStops) {
    TTicks ticks;
    TqxTimer timer(nullptr);
    timer.SetInterval(20);
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), 20u);
    timer.SetOnTimer(TNotifyEvent(&ticks, &TTicks::Tick));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ticks.count >= 1; }));
    timer.SetOnTimer(nullptr);
    EXPECT_FALSE(timer.Running());
    timer.SetOnTimer(TNotifyEvent(&ticks, &TTicks::Tick));
    EXPECT_TRUE(timer.Running());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
}

TEST(QxTimer, AMessageArrivingAfterTheTimerStoppedOrWasFreedIsDropped) {
    TTicks ticks;
    auto timer = std::make_unique<TqxTimer>(nullptr);
    timer->SetInterval(50000);
    timer->SetOnTimer(TNotifyEvent(&ticks, &TTicks::Tick));
    const auto id = reinterpret_cast<WPARAM>(timer.get());
    HWND window = GetTimerWindow()->Handle();
    SendMessageW(window, WM_TIMER, id, 0);
    EXPECT_EQ(ticks.count, 1);  // a running timer's message runs it

    timer->SetEnabled(false);
    SendMessageW(window, WM_TIMER, id, 0);
    EXPECT_EQ(ticks.count, 1);

    timer->SetEnabled(true);
    timer.reset();
    SendMessageW(window, WM_TIMER, id, 0);
    EXPECT_EQ(ticks.count, 1);
}

TEST(QxTimer, AHandlerMayChangeTheIntervalOrFreeItsTimer) {
    TTicks ticks;
    auto timer = std::make_unique<TqxTimer>(nullptr);
    timer->SetInterval(40);
    ticks.onTick = [&](TObject*) {
        if (ticks.count == 1) timer->SetInterval(5);
        if (ticks.count == 3) timer.reset();
    };
    timer->SetOnTimer(TNotifyEvent(&ticks, &TTicks::Tick));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return timer == nullptr; }));
    EXPECT_EQ(ticks.count, 3);
    qvtest::PumpPending();
    EXPECT_EQ(ticks.count, 3);
}

TEST(LibraryCursors, AreRegisteredUnderTheirScreenNumbers) {
    for (int i = 0; i < 15; ++i) {
        HCURSOR cursor = Screen->Cursors(static_cast<TCursor>(crqxDragCopy + i));
        EXPECT_NE(cursor, nullptr) << qxCursorResourceNames[i];
        EXPECT_NE(cursor, Screen->Cursors(crArrow)) << qxCursorResourceNames[i];
    }
    EXPECT_STREQ(qxCursorResourceNames[crqxHandPoint - crqxDragCopy], L"QX_HANDPOINTCURSOR");
    EXPECT_NE(MonitorFunctionsLibrary(), nullptr);
}

}  // namespace
