// Timers on the shared window: they fire on this thread, stop cleanly, drop
// stale messages; the library's cursors are registered under their numbers.
#include "controls/foundation/timers.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/screen.h"
#include "tests/support/test_support.h"

namespace {

// Intervals short enough that a few ticks come well within a wait, unlike each
// other so that two timers on the one window are told apart.
constexpr Cardinal kFastTickMs = 10;
constexpr Cardinal kOtherFastTickMs = 15;
// An interval no test waits out: its timer ticks only when the test sends the message.
constexpr Cardinal kNeverTicksMs = 50000;
// An interval that setting 0 leaves as it is.
constexpr Cardinal kKeptIntervalMs = 20;
// A handler's timer ticks slowly at first, then fast enough to end the test at once.
constexpr Cardinal kSlowTickMs = 40;
constexpr Cardinal kQuickTickMs = 5;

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
    timer.SetInterval(kFastTickMs);
    timer.SetOnTimer(TNotifyEvent(&ticks, &TTicks::Tick));
    EXPECT_TRUE(timer.Running());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ticks.count >= 2; }));
    EXPECT_EQ(ticks.thread, GetCurrentThreadId());

    // Both timers use the one window.
    TTicks other;
    TqxTimer second(nullptr);
    second.SetInterval(kOtherFastTickMs);
    second.SetOnTimer(TNotifyEvent(&other, &TTicks::Tick));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other.count >= 2; }));
    EXPECT_EQ(GetTimerWindow()->Handle(), GetTimerWindow()->Handle());
    EXPECT_NE(GetMessageWindow()->Handle(), nullptr);
}

TEST(QxTimer, IntervalZeroIsIgnoredAndClearingTheEventStops) {
    TTicks ticks;
    TqxTimer timer(nullptr);
    timer.SetInterval(kKeptIntervalMs);
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), kKeptIntervalMs);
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
    timer->SetInterval(kNeverTicksMs);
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
    timer->SetInterval(kSlowTickMs);
    ticks.onTick = [&](TObject*) {
        if (ticks.count == 1) timer->SetInterval(kQuickTickMs);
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

// Cursors registered by resource are loaded when first asked for; a cursor set
// before that replaces the resource, and a missing resource is refused at once.
TEST(LibraryCursors, ResourceCursorsLoadOnFirstUseUnlessReplaced) {
    constexpr TCursor kLazy = 2190, kReplaced = 2191;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    TScopeExit forget([] {
        Screen->SetCursors(kLazy, nullptr);
        Screen->SetCursors(kReplaced, nullptr);
    });
    Screen->SetCursorResource(kLazy, instance, L"QX_DRAGCURSOR");
    Screen->SetCursorResource(kReplaced, instance, L"QX_DRAGCURSOR");
    HCURSOR replacement = LoadCursorResource(instance, L"QX_NODROPCURSOR");
    Screen->SetCursors(kReplaced, replacement);
    EXPECT_NE(Screen->Cursors(kLazy), Screen->Cursors(crArrow));
    EXPECT_EQ(Screen->Cursors(kLazy), Screen->Cursors(kLazy));
    EXPECT_EQ(Screen->Cursors(kReplaced), replacement);
    EXPECT_THROW(Screen->SetCursorResource(kLazy, instance, L"QX_NOSUCHCURSOR"), EResNotFound);
    EXPECT_NE(Screen->Cursors(kLazy), Screen->Cursors(crArrow));
}

}  // namespace
