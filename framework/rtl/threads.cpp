/*
 * Runs worker threads and carries their calls and errors to the main thread through one
 * process-wide queue. Synchronize and Queue push requests from other threads; the main thread
 * drains them in CheckSynchronize, which WaitFor also calls while it blocks there. A Synchronize
 * caller sleeps on its own event until its request has run, then raises again whatever error it
 * left. A thread's life passes through ThreadProc: the body, then the OnTerminate call, then the
 * report of a fatal error, and last the finished flag. Thin wrappers over Win32 critical sections
 * and events complete the file.
 */
#include "framework/rtl/win32.h"
#include <process.h>

#include "framework/rtl/threads.h"

#include <deque>
#include <memory>
#include <mutex>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"

const Cardinal MainThreadID = GetCurrentThreadId();
TThreadExceptionHook ThreadExceptionHook = nullptr;
TWakeMainThreadHook WakeMainThread = nullptr;

QV_DEFINE_CLASS(TThread) {}
QV_DEFINE_CLASS(TCriticalSection) {}
QV_DEFINE_CLASS(TSyncEvent) {}
QV_DEFINE_CLASS(TSimpleEvent) {}

namespace {

// A call left for the main thread. A waiting caller owns `done`.
struct SyncRequest {
    TThreadMethod method;
    // Written by the main thread before `done` is set and read by the waiter only afterwards, so
    // it needs no lock.
    std::exception_ptr error;
    HANDLE done = nullptr;
};

// The calls waiting for the main thread, and an event set while there are any.
class SyncQueue {
public:
    // Manual reset: a wait does not consume the signal, which stays set until Pop finds or leaves
    // the queue empty.
    SyncQueue() : pending_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    void Push(std::shared_ptr<SyncRequest> request) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(std::move(request));
            // Set under the same lock as the push, so that a concurrent Pop cannot reset the event
            // after a new request has arrived.
            SetEvent(pending_);
        }
        // Called after the lock is released, as the mutex is not recursive and the hook may come
        // back to the queue.
        if (WakeMainThread) WakeMainThread();
    }

    // With requests A and B waiting, the first call gives A and leaves the event set, the second
    // gives B and resets it, and the third gives null.
    std::shared_ptr<SyncRequest> Pop() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (requests_.empty()) {
            ResetEvent(pending_);
            return nullptr;
        }
        auto request = requests_.front();
        requests_.pop_front();
        if (requests_.empty()) ResetEvent(pending_);
        return request;
    }

    HANDLE Pending() const { return pending_; }

private:
    std::mutex mutex_;
    std::deque<std::shared_ptr<SyncRequest>> requests_;
    TKernelHandle pending_;
};

SyncQueue& Requests() {
    static SyncQueue* queue = new SyncQueue;  // lives as long as the process; threads may outlive statics
    return *queue;
}

bool OnMainThread() { return GetCurrentThreadId() == MainThreadID; }

// The table is indexed by the enumeration's value, so its order must match TThreadPriority:
// tpLower is 2 and gives THREAD_PRIORITY_BELOW_NORMAL.
int PlatformPriority(TThreadPriority priority) {
    static const int kValues[] = {
        THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
        THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};
    return kValues[priority];
}

}  // namespace

bool CheckSynchronize(Cardinal timeoutMs) {
    if (!OnMainThread()) throw EThread(L"CheckSynchronize called from a thread that is not the main thread");
    if (timeoutMs > 0) WaitForSingleObject(Requests().Pending(), timeoutMs);
    bool ran = false;
    // The queue's lock is not held while a method runs, so a method may queue further calls; this
    // same loop runs them too.
    while (auto request = Requests().Pop()) {
        ran = true;
        try {
            request->method();
        } catch (...) {
            if (request->done) {
                request->error = std::current_exception();
            } else if (ThreadExceptionHook) {
                ThreadExceptionHook(std::current_exception());
            }
        }
        // Comes last, after any error is stored: the waiter may wake at once and close the event.
        if (request->done) SetEvent(request->done);
    }
    return ran;
}

void TThread::Synchronize(TThread* /*thread*/, const TThreadMethod& method) {
    // Waiting here on the main thread would deadlock, since no other thread drains the queue.
    if (OnMainThread()) {
        method();
        return;
    }
    auto request = std::make_shared<SyncRequest>();
    request->method = method;
    TKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) throw EThread(L"Cannot create the synchronisation event");
    request->done = done;
    Requests().Push(request);
    WaitForSingleObject(done, INFINITE);
    if (request->error) std::rethrow_exception(request->error);
}

// Even on the main thread the method is only queued, and runs at a later CheckSynchronize.
void TThread::Queue(const TThreadMethod& method) {
    auto request = std::make_shared<SyncRequest>();
    request->method = method;
    Requests().Push(request);
}

TThread::TThread(bool createSuspended) {
    unsigned id = 0;
    // Always created suspended, whatever the argument, so that the handle and thread id are stored
    // before the body can run.
    handle_.Reset(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id)));
    if (!handle_) throw EThread(L"Thread creation error: " + std::to_wstring(errno));
    threadId_ = id;
    suspended_ = true;
    if (!createSuspended) Start();
}

TThread::~TThread() {
    if (handle_ && !finished_ && GetCurrentThreadId() != threadId_) {
        Terminate();
        if (!started_) Start();  // let the body see Terminated and end
        // WaitFor throws while this flag is set, so it is cleared first.
        freeOnTerminate_ = false;
        WaitFor();
    }
}

// Calls after the first do nothing. The flags change before ResumeThread because a thread that
// frees itself may have deleted this object by the time that call returns.
void TThread::Start() {
    if (!suspended_) return;
    started_ = true;
    suspended_ = false;
    ResumeThread(handle_);
}

TThreadPriority TThread::Priority() const {
    const int value = GetThreadPriority(handle_);
    for (int p = tpIdle; p <= tpTimeCritical; ++p) {
        if (PlatformPriority(static_cast<TThreadPriority>(p)) == value) return static_cast<TThreadPriority>(p);
    }
    // Reached when the system reports a value outside the table, including its error value.
    return tpNormal;
}

void TThread::SetPriority(TThreadPriority value) { SetThreadPriority(handle_, PlatformPriority(value)); }

Cardinal TThread::WaitFor() {
    if (GetCurrentThreadId() == threadId_) throw EThread(L"A thread cannot wait for itself");
    if (freeOnTerminate_) throw EThread(L"Cannot wait for a thread that frees itself");
    if (OnMainThread()) {
        // Keep serving the thread's synchronised calls and sent messages, or it could never end.
        for (;;) {
            // When both are signalled the lower index wins, so the thread's end stops the loop and
            // calls still queued wait for a later CheckSynchronize.
            HANDLE handles[2] = {handle_, Requests().Pending()};
            const DWORD result = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
            if (result == WAIT_OBJECT_0) break;
            if (result == WAIT_OBJECT_0 + 1) {
                CheckSynchronize();
            } else if (result == WAIT_OBJECT_0 + 2) {
                MSG message;
                PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // delivers sent messages
            } else {
                break;
            }
        }
    } else {
        WaitForSingleObject(handle_, INFINITE);
    }
    DWORD code = 0;
    // The exit code is ThreadProc's result, the return value as unsigned: -1 comes back as
    // 4294967295.
    GetExitCodeThread(handle_, &code);
    return code;
}

void TThread::DoTerminate() {
    // Capturing `this` is sound because Synchronize returns only after the handler has run.
    if (OnTerminate.Assigned()) Synchronize([this] { OnTerminate(this); });
}

unsigned __stdcall TThread::ThreadProc(void* parameter) {
    TThread* thread = static_cast<TThread*>(parameter);
    try {
        // A thread terminated before it started skips its body but still goes through DoTerminate.
        if (!thread->Terminated()) thread->Execute();
    } catch (...) {
        thread->fatalException_ = std::current_exception();
    }
    try {
        thread->DoTerminate();
    } catch (...) {
        // The first error is kept: if Execute raises A and OnTerminate then raises B, B is
        // dropped.
        if (!thread->fatalException_) thread->fatalException_ = std::current_exception();
    }
    const unsigned result = static_cast<unsigned>(thread->returnValue_);
    if (thread->fatalException_ && ThreadExceptionHook) {
        // Handed over by value: a thread that frees itself is gone by the time the hook runs.
        std::exception_ptr error = thread->fatalException_;
        TThread::Queue([error] {
            if (ThreadExceptionHook) ThreadExceptionHook(error);
        });
    }
    // Read before finished_ is set, as is the result above: from then on a destructor on another
    // thread no longer waits, and the object may vanish.
    const bool freeSelf = thread->freeOnTerminate_;
    thread->finished_ = true;
    if (freeSelf) delete thread;
    return result;
}

// Keeps CRITICAL_SECTION out of the header. It is not copyable because Windows requires an
// initialised section to stay at its address.
struct TCriticalSection::Section {
    Section() { InitializeCriticalSection(&value); }
    ~Section() { DeleteCriticalSection(&value); }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    CRITICAL_SECTION value;
};

TCriticalSection::TCriticalSection() : section_(std::make_unique<Section>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Section to delete
// it.
TCriticalSection::~TCriticalSection() = default;
void TCriticalSection::Enter() { EnterCriticalSection(&section_->value); }
void TCriticalSection::Leave() { LeaveCriticalSection(&section_->value); }
bool TCriticalSection::TryEnter() { return TryEnterCriticalSection(&section_->value) != FALSE; }

// An empty name makes an unnamed event. If an event of the given name already exists, Windows
// opens it and ignores the reset mode and initial state passed here.
TSyncEvent::TSyncEvent(bool manualReset, bool initialState, const String& name)
    : handle_(CreateEventW(nullptr, manualReset, initialState, name.empty() ? nullptr : name.c_str())) {
    if (!handle_) throw EOSError(L"Cannot create an event");
}

// The leading :: selects the Win32 function instead of the method of the same name.
void TSyncEvent::SetEvent() { ::SetEvent(handle_); }
void TSyncEvent::ResetEvent() { ::ResetEvent(handle_); }

TWaitResult TSyncEvent::WaitFor(Cardinal timeoutMs) {
    switch (WaitForSingleObject(handle_, timeoutMs)) {
    case WAIT_OBJECT_0: return wrSignaled;
    case WAIT_TIMEOUT: return wrTimeout;
    case WAIT_ABANDONED: return wrAbandoned;
    default: return wrError;
    }
}

// Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 gives 0x20, or 32 ms. Spans of
// 2^32 ms (about 49.7 days) or more lose the full turns.
Cardinal TicksSince(Cardinal startTicks) { return static_cast<Cardinal>(GetTickCount()) - startTicks; }
