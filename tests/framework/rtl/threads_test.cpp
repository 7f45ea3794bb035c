/*
 * Exercises threads, synchronised calls, termination, error reporting, locks, events and tick
 * arithmetic with real threads. TestThread runs a function passed in by the test, and a shared
 * counter of live instances shows whether all of them were freed. Work meant for the main thread
 * runs only while that thread serves it, either inside WaitFor or through PumpWithSync, so a test
 * must do one of these or the worker stays blocked. Global hooks set by a test are cleared again
 * before it ends.
 */
#include "framework/rtl/win32.h"

#include "framework/rtl/threads.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/rtl/exceptions.h"
#include "tests/support/test_support.h"

namespace {

// How long a test watches for something that must not happen (a suspended
// thread running, an unset event signalling): long enough for a thread that
// was free to run to have run.
constexpr Cardinal kNotHappeningMs = 50;

// Counts TestThread objects, not running threads: up in the constructor, down in the destructor.
// Being atomic, it may be changed from any thread.
TInterlockedCounter liveThreads;

// Runs a body given as a function; counts its instances.
class TestThread : public TThread {
public:
    // The base is always created suspended, because a thread started there could call Execute
    // before body_ exists. Start follows only once the members are ready.
    explicit TestThread(std::function<void(TestThread&)> body, bool suspended = false)
        : TThread(true), body_(std::move(body)) {
        liveThreads.Increment();
        if (!suspended) Start();
    }
    ~TestThread() override { liveThreads.Decrement(); }
    using TThread::SetReturnValue;
    using TThread::Synchronize;

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(TestThread&)> body_;
};

// Serves synchronised calls on every turn before testing the condition. Without that, a worker
// inside Synchronize would never finish and the condition could not come true.
bool PumpWithSync(const std::function<bool()>& condition) {
    return qvtest::PumpUntil([&] {
        CheckSynchronize();
        return condition();
    });
}

TEST(ThreadsTest, ThreadsRunJoinAndFreeWithoutLeaks) {
    TInterlockedCounter ran;
    {
        std::vector<TestThread*> threads;
        for (int i = 0; i < 8; ++i) {
            // The index is captured by value, as the loop variable is gone by the time some bodies
            // run. The counter is shared by reference.
            threads.push_back(new TestThread([&ran, i](TestThread& self) {
                ran.Increment();
                self.SetReturnValue(i * 10);
            }));
        }
        // WaitFor hands back what the body passed to SetReturnValue, for example 30 for the fourth
        // thread.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(threads[i]->WaitFor(), static_cast<Cardinal>(i * 10));
        for (TestThread* thread : threads) {
            EXPECT_TRUE(thread->Finished());
            EXPECT_NE(thread->ThreadID(), MainThreadID);
            delete thread;
        }
    }
    EXPECT_EQ(ran.Value(), 8);
    EXPECT_EQ(liveThreads.Value(), 0);

    // Threads that free themselves.
    for (int i = 0; i < 4; ++i) {
        // Created suspended so that FreeOnTerminate is set before the body can end. After Start
        // the pointer must not be used, since the object may already be gone; for the same reason
        // waiting on such a thread raises an error.
        auto* thread = new TestThread([&ran](TestThread&) { ran.Increment(); }, true);
        thread->SetFreeOnTerminate(true);
        EXPECT_THROW(thread->WaitFor(), EThread);
        thread->Start();
    }
    EXPECT_TRUE(PumpWithSync([] { return liveThreads.Value() == 0; }));
    // Eight runs from the first part and four from this one.
    EXPECT_EQ(ran.Value(), 12);
}

TEST(ThreadsTest, SuspendedUntilStartedAndTerminatedOnRequest) {
    TSimpleEvent started;
    TInterlockedCounter loops;
    auto* thread = new TestThread(
        [&](TestThread& self) {
            // Nobody sets this event, so waiting on it is just a pause of one millisecond per
            // round. The loop tests Terminated at its end and therefore runs at least once.
            TSimpleEvent never;
            do {
                loops.Increment();
                started.SetEvent();
                never.WaitFor(1);
            } while (!self.Terminated());
        },
        true);
    EXPECT_TRUE(thread->Suspended());
    EXPECT_EQ(started.WaitFor(kNotHappeningMs), wrTimeout);
    thread->SetPriority(tpHigher);
    EXPECT_EQ(thread->Priority(), tpHigher);
    thread->Start();
    EXPECT_FALSE(thread->Suspended());
    EXPECT_EQ(started.WaitFor(qvtest::kDefaultWaitMs), wrSignaled);
    thread->Terminate();
    EXPECT_TRUE(thread->Terminated());
    thread->WaitFor();
    EXPECT_GT(loops.Value(), 0);
    delete thread;

    // Freeing a running thread stops it; a never-started one ends without running its body.
    TInterlockedCounter bodies;
    // The delete may come before the body has begun, so the count afterwards may be 0 or 1. The
    // thread that was never started must add nothing.
    delete new TestThread([&](TestThread& self) {
        bodies.Increment();
        while (!self.Terminated()) TSimpleEvent().WaitFor(1);
    });
    delete new TestThread([&](TestThread&) { bodies.Increment(); }, true);
    EXPECT_LE(bodies.Value(), 1);
    EXPECT_EQ(liveThreads.Value(), 0);
}

TEST(ThreadsTest, SynchronizeRunsOnTheMainThread) {
    // Needs no lock, because the synchronised calls that fill it all run on the main thread.
    std::vector<Cardinal> callers;
    auto* thread = new TestThread([&](TestThread& self) {
        for (int i = 0; i < 3; ++i) self.Synchronize([&] { callers.push_back(GetCurrentThreadId()); });
    });
    thread->WaitFor();  // serves the calls meanwhile
    delete thread;
    ASSERT_EQ(callers.size(), 3u);
    for (Cardinal caller : callers) EXPECT_EQ(caller, MainThreadID);

    // Through the message loop, woken by the hook the window layer installs.
    static int wakes = 0;
    // Static, so the hook can reach it without a capture, and set to zero again in case the test
    // is repeated in one process.
    wakes = 0;
    WakeMainThread = [] {
        ++wakes;
        // An empty message is enough to wake a waiting message loop, and posting to the thread
        // needs no window.
        PostThreadMessageW(MainThreadID, WM_NULL, 0, 0);
    };
    bool done = false;
    Cardinal caller = 0;
    thread = new TestThread([&](TestThread& self) { self.Synchronize([&] { caller = GetCurrentThreadId(); }); });
    // Pumps instead of calling WaitFor, so that the call is served by way of the message loop and
    // the hook.
    EXPECT_TRUE(PumpWithSync([&] { return thread->Finished(); }));
    WakeMainThread = nullptr;
    delete thread;
    EXPECT_EQ(caller, MainThreadID);
    EXPECT_GE(wakes, 1);

    // An error in the synchronised call comes back to the worker.
    String seen;
    thread = new TestThread([&](TestThread& self) {
        try {
            // Thrown on the main thread, but caught here in the worker, inside its own body.
            self.Synchronize([] { throw EConvertError(L"bad value"); });
        } catch (const EConvertError& error) {
            seen = error.Message();
        }
        try {
            // Only the main thread may serve synchronised calls; from a worker this raises
            // EThread.
            CheckSynchronize();
        } catch (const EThread&) {
            done = true;
        }
    });
    thread->WaitFor();
    delete thread;
    EXPECT_EQ(seen, L"bad value");
    EXPECT_TRUE(done);
}

class TerminateWatcher : public TObject {
public:
    Cardinal calledOn = 0;
    TObject* sender = nullptr;
    void ThreadEnded(TObject* Sender) {
        calledOn = GetCurrentThreadId();
        sender = Sender;
    }
};

TEST(ThreadsTest, OnTerminateRunsOnTheMainThread) {
    TerminateWatcher watcher;
    auto* thread = new TestThread([](TestThread&) {}, true);
    // Set while the thread is still suspended, so the handler is in place before the body can end.
    thread->OnTerminate = TNotifyEvent(&watcher, &TerminateWatcher::ThreadEnded);
    thread->Start();
    thread->WaitFor();
    EXPECT_EQ(watcher.calledOn, MainThreadID);
    EXPECT_EQ(watcher.sender, thread);
    delete thread;
}

TEST(ThreadsTest, AnErrorInTheBodyReachesTheHook) {
    static std::vector<String> reported;
    static Cardinal reportedOn = 0;
    reported.clear();
    // Reports a framework exception by its message and anything else as "?". The rethrow is needed
    // because an exception pointer can only be examined by catching it.
    ThreadExceptionHook = [](const std::exception_ptr& error) {
        reportedOn = GetCurrentThreadId();
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            reported.push_back(e.Message());
        } catch (...) {
            reported.push_back(L"?");
        }
    };
    auto* kept = new TestThread([](TestThread&) { throw EConvertError(L"body failed"); });
    kept->WaitFor();
    // The error stays with the thread object after the hook has seen it, so it must be read before
    // the delete.
    ASSERT_TRUE(kept->FatalException());
    EXPECT_THROW(std::rethrow_exception(kept->FatalException()), EConvertError);
    delete kept;

    // This error does not derive from Exception, so the hook takes its second branch.
    auto* freed = new TestThread([](TestThread&) { throw std::runtime_error("plain"); }, true);
    freed->SetFreeOnTerminate(true);
    freed->Start();
    // Waits for both the report and the release of the object, as the thread frees itself and
    // cannot be waited on.
    EXPECT_TRUE(PumpWithSync([] { return reported.size() == 2 && liveThreads.Value() == 0; }));
    ThreadExceptionHook = nullptr;
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], L"body failed");
    EXPECT_EQ(reported[1], L"?");
    EXPECT_EQ(reportedOn, MainThreadID);
}

TEST(ThreadsTest, LocksAndEvents) {
    TCriticalSection section;
    Integer shared = 0;  // changed only under the lock
    std::vector<TestThread*> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(new TestThread([&](TestThread&) {
            for (int n = 0; n < 10000; ++n) {
                TCriticalSectionLock lock(section);
                // A read followed by a write; without the lock two threads could read the same
                // value and lose a step, leaving less than 4 * 10000.
                shared = shared + 1;
            }
        }));
    }
    for (TestThread* thread : threads) {
        thread->WaitFor();
        delete thread;
    }
    EXPECT_EQ(shared, 40000);
    EXPECT_TRUE(section.TryEnter());
    section.Leave();

    // Starts signalled and resets itself, so one wait succeeds and the next times out. The simple
    // event below stays set until ResetEvent.
    TSyncEvent automatic(false, true);
    EXPECT_EQ(automatic.WaitFor(0), wrSignaled);
    EXPECT_EQ(automatic.WaitFor(0), wrTimeout);  // reset by the wait
    TSimpleEvent manual;
    EXPECT_EQ(manual.WaitFor(0), wrTimeout);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(kNotHappeningMs), wrTimeout);

    TInterlockedCounter counter(5);
    // Each operation returns the new value, not the old one.
    EXPECT_EQ(counter.Increment(), 6);
    EXPECT_EQ(counter.Decrement(), 5);
    EXPECT_EQ(counter.Add(-5), 0);
    // Ticks since a moment some time ago: at least that many, and not wildly more
    // however loaded the machine.
    constexpr Cardinal kAgoMs = 100;
    constexpr Cardinal kWildlyMoreMs = 100000;
    const Cardinal ticks = TicksSince(static_cast<Cardinal>(GetTickCount()) - kAgoMs);
    EXPECT_GE(ticks, kAgoMs);
    EXPECT_LT(ticks, kWildlyMoreMs);
    // Unsigned arithmetic wraps at 2^32: for one tick value t, t - 0xFFFFFFF0 equals t + 16, which
    // is 16 more than t - 0.
    EXPECT_EQ(TicksSince(0xFFFFFFF0u) - TicksSince(0u), 16u);  // across the wrap
}

}  // namespace
