// Threads and locks: worker threads whose end and errors reach the main
// thread, calls run on the main thread for a worker (Synchronize), critical
// sections, events and interlocked counters.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "framework/rtl/events.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/object.h"

// The thread that ran the program's start-up.
extern const Cardinal MainThreadID;

// Called on the main thread with an error that ended a thread body. The window
// layer installs it (to show the error); unset, the error is only kept in the
// thread's FatalException.
using TThreadExceptionHook = void (*)(const std::exception_ptr& error);
extern TThreadExceptionHook ThreadExceptionHook;

// Called on the worker thread whenever a call waits for the main thread, so the
// main thread's message loop runs CheckSynchronize soon (the window layer posts
// a message). Unset, only CheckSynchronize and WaitFor on the main thread serve.
using TWakeMainThreadHook = void (*)();
extern TWakeMainThreadHook WakeMainThread;

// Runs the calls worker threads have left for the main thread; waits up to
// `timeoutMs` for one when none is waiting. Returns whether any ran. Only the
// main thread may call it (EThread otherwise).
bool CheckSynchronize(Cardinal timeoutMs = 0);

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TThreadMethod = std::function<void()>;

// A Win32 handle, opaque here so that this header needs no <windows.h>.
using THandle = void*;
constexpr Cardinal InfiniteWait = 0xFFFFFFFF;

class TThread : public TObject {
    QV_CLASS(TThread, TObject)
public:
    // Created suspended, the thread runs after Start (or Resume). A descendant
    // passes true and calls Start at the end of its own constructor when it is to
    // run at once: started from here, Execute could run before the descendant's
    // members exist.
    explicit TThread(bool createSuspended);
    // Terminates the thread and waits for it when it still runs.
    ~TThread() override;

    void Start();
    void Resume() { Start(); }
    bool Suspended() const { return suspended_; }

    // Asks the body to stop: sets Terminated, which the body checks.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Finished() const { return finished_; }

    // Waits for the end of the thread and gives its ReturnValue. On the main
    // thread it runs the thread's synchronised calls meanwhile. EThread for a
    // thread that frees itself, or when a thread waits for itself.
    Cardinal WaitFor();

    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
    TThreadPriority Priority() const;
    void SetPriority(TThreadPriority value);
    THandle Handle() const { return handle_; }
    Cardinal ThreadID() const { return threadId_; }
    Integer ReturnValue() const { return returnValue_; }

    // The error that ended the body, or null.
    std::exception_ptr FatalException() const { return fatalException_; }

    // Runs on the main thread once the body has ended, before the thread is freed.
    TNotifyEvent OnTerminate;

    // Runs `method` on the main thread and waits for it; an error it raises is
    // raised again here. On the main thread the method runs at once.
    static void Synchronize(TThread* thread, const TThreadMethod& method);
    // Leaves `method` to run on the main thread without waiting.
    static void Queue(const TThreadMethod& method);

protected:
    virtual void Execute() = 0;
    // Calls OnTerminate on the main thread.
    virtual void DoTerminate();
    void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
    void SetReturnValue(Integer value) { returnValue_ = value; }

private:
    static unsigned __stdcall ThreadProc(void* parameter);

    TKernelHandle handle_;
    Cardinal threadId_ = 0;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> freeOnTerminate_{false};
    bool started_ = false;
    Integer returnValue_ = 0;
    std::exception_ptr fatalException_;
};

// Mutual exclusion within the process.
class TCriticalSection : public TObject {
    QV_CLASS(TCriticalSection, TObject)
public:
    TCriticalSection();
    ~TCriticalSection() override;
    void Enter();
    void Leave();
    bool TryEnter();
    void Acquire() { Enter(); }
    void Release() { Leave(); }

private:
    struct Section;
    std::unique_ptr<Section> section_;
};

// Holds a critical section for the length of a scope.
class TCriticalSectionLock {
public:
    explicit TCriticalSectionLock(TCriticalSection& section) : section_(section) { section_.Enter(); }
    ~TCriticalSectionLock() { section_.Leave(); }
    TCriticalSectionLock(const TCriticalSectionLock&) = delete;
    TCriticalSectionLock& operator=(const TCriticalSectionLock&) = delete;

private:
    TCriticalSection& section_;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// A Win32 event object. (TEvent is the name of event closures, so the
// synchronisation event is TSyncEvent.)
class TSyncEvent : public TObject {
    QV_CLASS(TSyncEvent, TObject)
public:
    TSyncEvent(bool manualReset, bool initialState, const String& name = String());
    void SetEvent();
    void ResetEvent();
    TWaitResult WaitFor(Cardinal timeoutMs = InfiniteWait);
    THandle Handle() const { return handle_; }

private:
    TKernelHandle handle_;
};

// A manual-reset event, initially not set.
class TSimpleEvent : public TSyncEvent {
    QV_CLASS(TSimpleEvent, TSyncEvent)
public:
    TSimpleEvent() : TSyncEvent(true, false) {}
};

// A counter safe to change from several threads; the operations give the new value.
class TInterlockedCounter {
public:
    explicit TInterlockedCounter(Integer initial = 0) : value_(initial) {}
    Integer Increment() { return ++value_; }
    Integer Decrement() { return --value_; }
    Integer Add(Integer amount) { return value_ += amount; }
    Integer Value() const { return value_; }

private:
    std::atomic<Integer> value_;
};

// Milliseconds from `startTicks` (a GetTickCount value) to now, across the counter's wrap.
Cardinal TicksSince(Cardinal startTicks);
