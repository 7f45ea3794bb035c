// TSerBaseDispatcher: the three worker threads of an open port and their events.
//   event thread     waits for the driver's communications events
//   dispatch thread  moves received bytes into the input ring, runs the triggers
//   output thread    writes the output ring to the device
#include "framework/rtl/win32.h"

#include <algorithm>
#include <utility>

#include "comm/ser_dispatcher.h"
#include "comm/ser_threads.h"
#include "framework/vcl/wait_messages.h"

namespace {

constexpr DWORD kStartWaitMs = 3000;
constexpr DWORD kDispatchPollMs = 50;
constexpr DWORD kEventMaskNT = EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_BREAK | EV_ERR | EV_RING;  // 0x1F9
constexpr DWORD kModemEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING | 0x2000;                         // 0x2138
constexpr DWORD kLineEvents = EV_BREAK | EV_ERR;                                                     // 0xC0

// Waits for `handle` while handling this thread's messages, so that
// notifications already sent to the port window can still be answered. Input
// stays queued: a port closed as its window closes leaves the keys typed with
// the closing key to the window in front.
bool WaitPumping(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        while (HandleWaitMessage()) {
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        const DWORD result =
            MsgWaitForMultipleObjects(1, &handle, FALSE, static_cast<DWORD>(deadline - now), kWaitMessages);
        if (result == WAIT_OBJECT_0) return true;
        if (result == WAIT_FAILED) return false;
    }
}

}  // namespace

bool TSerBaseDispatcher::CreateEvents() {
    CloseEvents();
    comEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    readyEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    generalEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    outputEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    overlappedWriteEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    flushEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    watchEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    return comEvent_ && readyEvent_ && generalEvent_ && outputEvent_ && overlappedWriteEvent_ && flushEvent_ &&
           watchEvent_;
}

void TSerBaseDispatcher::CloseEvents() {
    for (TKernelHandle* event :
         {&comEvent_, &readyEvent_, &generalEvent_, &outputEvent_, &overlappedWriteEvent_, &flushEvent_, &watchEvent_})
        event->Reset();
}

void TSerBaseDispatcher::NoteDeviceFailure(DWORD error) {
    if (error != ERROR_OPERATION_ABORTED && !killThreads_) deviceFailure_ = error;
}

// Records a new worker (counted in before it runs, so that the count covers
// every thread whose end is still to come) and starts it.
void TSerBaseDispatcher::LaunchThread(TSerDispatcherThread* thread, TSerDispatcherThread*& slot,
                                      TKernelHandle& handle) {
    // Our own handle outlives the thread object, which frees itself at its end.
    HANDLE duplicate = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread->Handle(), GetCurrentProcess(), &duplicate, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    handle.Reset(duplicate);
    {
        TCriticalSectionLock lock(threadLock_);
        slot = thread;
    }
    threadCount_.Increment();
    thread->Start();
}

void TSerBaseDispatcher::StartThreads() {
    {
        TCriticalSectionLock lock(generalLock_);
        if (threadsStarted_) throw Exception(L"Dispatcher already started");
        threadsStarted_ = true;
        killThreads_ = false;
        releaseAtEnd_ = false;
    }
    LaunchThread(new TComThread(this), comThread_, comThreadHandle_);
    WaitForSingleObject(generalEvent_, kStartWaitMs);
    LaunchThread(new TDispThread(this), dispThread_, dispThreadHandle_);
    WaitForSingleObject(generalEvent_, kStartWaitMs);
    LaunchThread(new TOutThread(this), outThread_, outThreadHandle_);
    WaitForSingleObject(generalEvent_, kStartWaitMs);
    ApplyThreadPriorities();
}

// The general lock is not held while waiting: a worker that is about to take
// it (to notify, or to read the modem status) must be able to finish. The
// waits are on our own thread handles, valid after the objects freed themselves.
void TSerBaseDispatcher::StopThreads() {
    if (comThreadHandle_ == nullptr && dispThreadHandle_ == nullptr && outThreadHandle_ == nullptr) {
        threadsStarted_ = false;
        return;
    }
    killThreads_ = true;
    if (outThreadHandle_ != nullptr) {
        if (flushEvent_) SetEvent(flushEvent_);
        if (outputEvent_) SetEvent(outputEvent_);
        WaitPumping(outThreadHandle_, INFINITE);
        outThreadHandle_.Reset();
    }
    if (comThreadHandle_ != nullptr) {
        if (generalEvent_) ResetEvent(generalEvent_);
        // Ends its wait for a device event, again each tick: a wait it began
        // just after the cancel, before it saw the kill, would otherwise last.
        do {
            if (IsOpen()) {
                SetCommMask(comHandle_, 0);
                CancelIoEx(comHandle_, nullptr);
            }
            if (readyEvent_) SetEvent(readyEvent_);
            if (watchEvent_) SetEvent(watchEvent_);
        } while (!WaitPumping(comThreadHandle_, kTickMs));
        comThreadHandle_.Reset();
    }
    if (dispThreadHandle_ != nullptr) {
        // Nudged when it does not see the kill within a while (it may be
        // waiting for the com event), then waited for to its end however long a
        // handler keeps it: it runs on this dispatcher and on the events closed
        // below, so it is never left running once the stop returns.
        if (!WaitPumping(dispThreadHandle_, stopWaitMs_)) {
            if (comEvent_) SetEvent(comEvent_);
            if (!WaitPumping(dispThreadHandle_, stopWaitMs_)) WaitPumping(dispThreadHandle_, INFINITE);
        }
        dispThreadHandle_.Reset();
    }
    threadsStarted_ = false;
    CloseEvents();
}

void TSerBaseDispatcher::ApplyPriorityBoost(int boost) {
    if (boost == priorityBoost_) return;
    priorityBoost_ = boost;
    ApplyThreadPriorities();
}

namespace {

TThreadPriority Raised(int steps) {
    return static_cast<TThreadPriority>(
        std::clamp(static_cast<int>(tpNormal) + steps, static_cast<int>(tpIdle), static_cast<int>(tpTimeCritical)));
}

}  // namespace

void TSerBaseDispatcher::ApplyThreadPriorities() {
    TCriticalSectionLock lock(threadLock_);
    if (comThread_) comThread_->SetPriority(Raised(priorityBoost_));
    if (dispThread_) dispThread_->SetPriority(Raised(priorityBoost_));
    if (outThread_) outThread_->SetPriority(Raised(priorityBoost_ + (rs485Mode_ ? 1 : 0)));
}

bool TSerBaseDispatcher::OutputThreadRunning() {
    TCriticalSectionLock lock(threadLock_);
    return outThread_ != nullptr;
}

// Thread end, on the ending thread. Nothing of the dispatcher is touched after
// the count drops: a deferred close may free the dispatcher at once.
void TSerBaseDispatcher::ThreadEnded(TSerDispatcherThread* thread) {
    bool wasDispatchThread = false;
    {
        TCriticalSectionLock lock(threadLock_);
        wasDispatchThread = thread == dispThread_;
        if (thread == comThread_) comThread_ = nullptr;
        if (thread == dispThread_) dispThread_ = nullptr;
        if (thread == outThread_) outThread_ = nullptr;
    }
    if (wasDispatchThread && releaseAtEnd_) {
        // A close requested inside a notification: the rings go now.
        TCriticalSectionLock input(inputLock_);
        TCriticalSectionLock output(outputLock_);
        inBuffer_.clear();
        outBuffer_.clear();
        inHead_ = inTail_ = outHead_ = outTail_ = 0;
        inFull_ = outFull_ = false;
    }
    threadCount_.Decrement();
}

// Event thread.
void TSerBaseDispatcher::RunEventThread() {
    const TKernelHandle waitEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = waitEvent;
    SetCommMask(comHandle_, kEventMaskNT);
    // A read returns once its count is there, or after the poll time: the
    // dispatch thread reads only what the driver holds, and waits with a
    // one-byte read for the next byte to come (WaitForInput).
    COMMTIMEOUTS timeouts{};
    timeouts.ReadTotalTimeoutConstant = kDispatchPollMs;
    SetCommTimeouts(comHandle_, &timeouts);
    SetEvent(generalEvent_);

    while (!killThreads_) {
        if (!watchDeviceEvents_) {
            // Nothing reads the device's events then: received bytes are waited
            // for by the dispatch thread's read, line errors gather at every
            // status refresh. A pending event wait is not free (under Wine a
            // helper thread polls the device each millisecond for it, which on
            // a busy machine holds up every exchange), so none is made.
            if (WaitForSingleObject(watchEvent_, INFINITE) == WAIT_FAILED) break;
            continue;
        }
        DWORD mask = 0;
        ResetEvent(overlapped.hEvent);
        inDeviceWait_ = true;
        bool waited = WaitDeviceEvent(mask, &overlapped);
        if (!waited && GetLastError() == ERROR_IO_PENDING) {
            DWORD unused = 0;
            waited = GetOverlappedResult(comHandle_, &overlapped, &unused, TRUE) != FALSE;
            if (waited && (mask & EV_RING)) {
                TCriticalSectionLock lock(generalLock_);
                ringSeen_ = true;
            }
        }
        inDeviceWait_ = false;
        if (killThreads_) break;
        if (!waited) {
            // The driver cannot wait for events on this device (or the device is
            // gone): the dispatch thread's poll carries on alone, rather than this
            // thread spinning on a wait that fails at once.
            eventWaitFailure_ = GetLastError();
            eventMask_ = 0;
            break;
        }
        eventMask_ = mask;
        SetEvent(comEvent_);
        WaitForSingleObject(readyEvent_, INFINITE);
    }
    SetEvent(generalEvent_);
}

// Dispatch thread.
void TSerBaseDispatcher::RunDispatchThread() {
    const TKernelHandle readEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    SetEvent(generalEvent_);
    while (!killThreads_ && !closeRequested_) {
        WaitForInput(readEvent);
        if (killThreads_) break;
        EventPass();
        TimerPass();
    }
    if (closeRequested_) releaseAtEnd_ = true;
    SetEvent(generalEvent_);
}

// Waits up to the poll time for the com event and meanwhile for the next byte
// received, with a one-byte read straight into the ring's head that the driver
// completes as the byte comes in: the communications event for received bytes
// can come late (under Wine only after tens of milliseconds), the read does
// not. Without room in the ring, or on a device that refuses the read, only
// the com event is waited for.
void TSerBaseDispatcher::WaitForInput(HANDLE readEvent) {
    const ULONGLONG start = GetTickCount64();
    if (WaitForSingleObject(comEvent_, 0) == WAIT_OBJECT_0) return;
    OVERLAPPED overlapped{};
    overlapped.hEvent = readEvent;
    int discards = 0;
    bool pending = false;
    DWORD got = 0;
    {
        // The handle stays open while the lock is held (CloseDevice takes it).
        TCriticalSectionLock lock(inputLock_);
        if (readEvent != nullptr && IsOpen() && !killThreads_ && !inBuffer_.empty() && !inFull_) {
            discards = inputDiscards_;
            ResetEvent(readEvent);
            if (!ReadFile(comHandle_, inBuffer_.data() + inHead_, 1, &got, &overlapped)) {
                got = 0;
                pending = GetLastError() == ERROR_IO_PENDING;
            }
        }
    }
    if (pending) {
        const HANDLE waits[2] = {readEvent, comEvent_};
        // The read's own time-out ends it after the poll time; this bound is
        // for a driver that keeps it longer.
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, 2 * kDispatchPollMs);
        if (which != WAIT_OBJECT_0) {
            TCriticalSectionLock lock(inputLock_);
            if (IsOpen()) CancelIoEx(comHandle_, &overlapped);
        }
        if (!GetOverlappedResult(comHandle_, &overlapped, &got, TRUE)) {
            got = 0;
            // A discard stopped the read: it is made again at once.
            if (GetLastError() == ERROR_OPERATION_ABORTED && which == WAIT_OBJECT_0) return;
        }
        if (got == 0 && which == WAIT_OBJECT_0 + 1) return;  // the com event came first
    }
    if (got > 0) {
        TCriticalSectionLock lock(inputLock_);
        // A byte read across a discard goes with the rest.
        if (discards != inputDiscards_ || inBuffer_.empty()) return;
        {
            TCriticalSectionLock general(generalLock_);
            if (log_.On) AddLogEntry(lkDispatch, lsReadCom, 1, inBuffer_.data() + inHead_, 1);
        }
        inHead_ = (inHead_ + 1) % kInputRingSize;
        if (inHead_ == inTail_) inFull_ = true;
        return;
    }
    // Nothing came: the rest of the poll time waits for the com event alone, so
    // that a read ending at once (a line that is gone) does not make this spin.
    const ULONGLONG spent = GetTickCount64() - start;
    if (!killThreads_ && spent < kDispatchPollMs)
        WaitForSingleObject(comEvent_, static_cast<DWORD>(kDispatchPollMs - spent));
}

bool TSerBaseDispatcher::RunStatusTriggers() {
    bool any = false;
    while (!closeRequested_ && CheckStatusTriggers()) any = true;
    return any;
}

void TSerBaseDispatcher::EventPass() {
    const DWORD mask = eventMask_.exchange(0);
    if (mask & kModemEvents) {
        {
            TCriticalSectionLock lock(generalLock_);
            const Byte previous = modemStatus_;
            DWORD lines = 0;
            if (GetCommModemStatus(comHandle_, &lines)) {
                const Byte now = static_cast<Byte>(lines & 0xF0);
                const Byte changed = static_cast<Byte>(((previous ^ now) & 0xF0) >> 4);
                modemStatus_ = static_cast<Byte>(now | (previous & 0x0F) | changed);
            }
            if (ringSeen_) {
                modemStatus_ |= kTrailingRI;
                ringSeen_ = false;
            }
        }
        if (!Notifying()) RunStatusTriggers();
        if (closeRequested_) return;
        ClearStatusHits();
    }
    if (mask & kLineEvents) {
        RefreshLineStatus();
        if (!Notifying()) RunStatusTriggers();
        if (closeRequested_) return;
        ClearStatusHits();
    }
    FillInputRing();
    if (!Notifying()) {
        RunStatusTriggers();
        if (closeRequested_) return;
        while (!closeRequested_ && CheckDataTriggers()) {
        }
        if (closeRequested_) return;
    }
    ClearStatusHits();
    SetEvent(readyEvent_);
}

void TSerBaseDispatcher::TimerPass() {
    if (closeRequested_ || Notifying()) return;
    ClearStatusHits();
    for (;;) {
        if (closeRequested_) break;
        const bool status = CheckStatusTriggers();
        if (closeRequested_) break;
        const bool timer = CheckTimerTriggers();
        if (!status && !timer) break;
    }
    ClearStatusHits();
}

// Output thread.
void TSerBaseDispatcher::RunOutputThread() {
    OVERLAPPED overlapped{};
    overlapped.hEvent = overlappedWriteEvent_;
    SetEvent(generalEvent_);
    const HANDLE waits[2] = {outputEvent_, flushEvent_};
    while (!killThreads_ && !closeRequested_) {
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0 + 1) {
            StopHandedOverWrite();
            SetEvent(generalEvent_);  // acknowledges a flush
            continue;
        }
        if (which != WAIT_OBJECT_0 || killThreads_) break;
        WriteRing(overlapped);
    }
    StopHandedOverWrite();
}

// A direct write handed over and not yet taken up when a flush or the thread's
// end comes is stopped: its bytes are in the ring, which is emptied or goes.
void TSerBaseDispatcher::StopHandedOverWrite() {
    {
        TCriticalSectionLock lock(outputLock_);
        if (std::exchange(handedOverWrite_, 0) == 0) return;
    }
    if (IsOpen()) CancelIoEx(comHandle_, &directWrite_);
    WaitForSingleObject(directWrite_.hEvent, kStartWaitMs);
    TCriticalSectionLock lock(outputLock_);
    outWriting_ = false;
}

int TSerBaseDispatcher::NextOutputChunk(const Byte*& start) {
    if (outBuffer_.empty() || (!outFull_ && outHead_ == outTail_)) return 0;
    int chunk = 0;
    if (outTail_ < outHead_) {
        chunk = outHead_ - outTail_;
    } else if (outHead_ != 0) {
        // The data wraps: rotate it to start at index 0 so one write sends it.
        std::rotate(outBuffer_.begin(), outBuffer_.begin() + outTail_, outBuffer_.end());
        outHead_ = outHead_ + outSize_ - outTail_;
        outTail_ = 0;
        chunk = outHead_;
        if (outHead_ == outSize_) outHead_ = 0;
    } else {
        chunk = outSize_ - outTail_;
    }
    start = outBuffer_.data() + outTail_;
    return chunk;
}

void TSerBaseDispatcher::WriteRing(OVERLAPPED& overlapped) {
    for (;;) {
        int chunk = 0;
        const Byte* start = nullptr;
        bool handedOver = false;
        {
            TCriticalSectionLock lock(outputLock_);
            if (handedOverWrite_ > 0) {
                chunk = std::exchange(handedOverWrite_, 0);
                handedOver = true;
            } else {
                // A direct write on another thread completes, or is handed over.
                if (outWriting_) return;
                chunk = NextOutputChunk(start);
                if (chunk == 0) return;
                outWriting_ = true;
            }
        }
        if (handedOver) {
            if (!FinishPendingWrite(directWrite_, chunk)) return;
        } else {
            DWORD written = 0;
            ResetEvent(overlapped.hEvent);
            if (WriteFile(comHandle_, start, static_cast<DWORD>(chunk), &written, &overlapped)) {
                TCriticalSectionLock lock(outputLock_);
                AdvanceOutputTail(static_cast<int>(written));
                outWriting_ = false;
            } else if (GetLastError() == ERROR_IO_PENDING) {
                if (!FinishPendingWrite(overlapped, chunk)) return;
            } else {
                // A failed write drops the chunk; the failure is kept for the caller.
                NoteDeviceFailure(GetLastError());
                TCriticalSectionLock lock(outputLock_);
                AdvanceOutputTail(chunk);
                outWriting_ = false;
            }
        }
        if (killThreads_) return;
    }
}

bool TSerBaseDispatcher::FinishPendingWrite(OVERLAPPED& overlapped, int chunk) {
    const HANDLE waits[2] = {overlapped.hEvent, flushEvent_};
    DWORD written = 0;
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        const BOOL done = GetOverlappedResult(comHandle_, &overlapped, &written, FALSE);
        if (!done) NoteDeviceFailure(GetLastError());
        TCriticalSectionLock lock(outputLock_);
        AdvanceOutputTail(done ? static_cast<int>(written) : chunk);
        outWriting_ = false;
        return true;
    }
    CancelIoEx(comHandle_, &overlapped);
    GetOverlappedResult(comHandle_, &overlapped, &written, TRUE);
    {
        TCriticalSectionLock lock(outputLock_);
        outWriting_ = false;
    }
    SetEvent(generalEvent_);
    return false;
}

// On the caller's thread, which claimed the write (outWriting_) while the ring
// was empty and the output thread idle.
void TSerBaseDispatcher::WriteQueuedOutput() {
    const Byte* start = nullptr;
    int chunk = 0;
    {
        TCriticalSectionLock lock(outputLock_);
        chunk = NextOutputChunk(start);
        if (chunk == 0) {
            outWriting_ = false;
            return;
        }
    }
    directWrite_ = OVERLAPPED{};
    directWrite_.hEvent = overlappedWriteEvent_;
    ResetEvent(overlappedWriteEvent_);
    DWORD written = 0;
    bool rest = true;
    if (WriteFile(comHandle_, start, static_cast<DWORD>(chunk), &written, &directWrite_)) {
        TCriticalSectionLock lock(outputLock_);
        AdvanceOutputTail(static_cast<int>(written));
        outWriting_ = false;
        rest = OutputRingCount() > 0;
    } else if (GetLastError() == ERROR_IO_PENDING) {
        TCriticalSectionLock lock(outputLock_);
        handedOverWrite_ = chunk;
    } else {
        NoteDeviceFailure(GetLastError());
        TCriticalSectionLock lock(outputLock_);
        AdvanceOutputTail(chunk);
        outWriting_ = false;
        rest = OutputRingCount() > 0;
    }
    if (rest) SetEvent(outputEvent_);
}

void TSerBaseDispatcher::RunEventHandler(const TSerEventHandler& handler, UINT message, int triggerHandle,
                                         LPARAM lParam) {
    handler.Method.Method(handler.Method.Object, message, triggerHandle, lParam);
}
