// TSerBaseDispatcher: the per-port engine behind the port component. It owns the
// open device, the input ring the worker threads fill, the output ring a worker
// thread drains, the cached line settings, modem and line status, the triggers
// with their handler lists, and the trace and dispatch log. Every operation
// returns 0 or a count for success and a negative result code for failure; none
// raises. The device is reached only through the first sixteen virtual
// operations (the device layer).
#pragma once

#include "framework/rtl/win32.h"
// The header defines Yield() as a macro; the dispatcher has an operation of that name.
#undef Yield

#include <atomic>
#include <memory>
#include <vector>

#include "comm/ser_errors.h"
#include "comm/ser_log.h"
#include "comm/ser_timing.h"
#include "comm/ser_triggers.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/threads.h"

class TSerCustomComPort;
class TSerDispatcherThread;

constexpr int kInputRingSize = 8192;

// Line-error bits of the driver, accumulated until taken.
constexpr Cardinal kLineOverflow = 0x01, kLineOverrun = 0x02, kLineParity = 0x04, kLineFraming = 0x08,
                   kLineBreak = 0x10;

// Modem-status byte: current lines in bits 4 to 7, changes in bits 0 to 3.
constexpr Byte kDeltaCTS = 0x01, kDeltaDSR = 0x02, kTrailingRI = 0x04, kDeltaDCD = 0x08, kLineCTS = 0x10,
               kLineDSR = 0x20, kLineRI = 0x40, kLineDCD = 0x80;

// OpenLine flags.
constexpr Cardinal kOpenDTR = 0x01, kOpenRTS = 0x02, kOpenAutoDTR = 0x10, kOpenAutoRTS = 0x20;

// Flow-control option bits of SetHardwareFlow and SetSoftwareFlow.
constexpr Cardinal kHwUseDTR = 1, kHwUseRTS = 2, kHwRequireDSR = 4, kHwRequireCTS = 8;
constexpr Cardinal kSwTransmit = 1, kSwReceive = 2;

// Parity codes as the driver takes them; 5 keeps the current parity.
constexpr int kKeepParity = 5;
constexpr int kKeepDataBits = 9;

struct TSerComStatus {
    Cardinal InQueue = 0;   // bytes waiting in the driver's input queue
    Cardinal OutQueue = 0;  // bytes in the output ring
};

class TSerBaseDispatcher {
public:
    explicit TSerBaseDispatcher(TSerCustomComPort* owner);
    virtual ~TSerBaseDispatcher();
    TSerBaseDispatcher(const TSerBaseDispatcher&) = delete;
    TSerBaseDispatcher& operator=(const TSerBaseDispatcher&) = delete;

    // Device layer.
    virtual int EscapeFunction(int code) = 0;
    virtual int PurgeQueue(bool input) = 0;
    virtual int ReadComStatus(TSerComStatus& status) = 0;  // the error bits
    virtual int ReportDeviceError(int code) = 0;
    virtual int ReadDeviceState(DCB& state) = 0;
    virtual int ReadDevice(Byte* buffer, int count) = 0;
    virtual int WriteDeviceState(DCB& state) = 0;
    virtual int QueueOutput(const Byte* data, int count) = 0;
    virtual bool WaitDeviceEvent(DWORD& mask, OVERLAPPED* overlapped) = 0;
    virtual bool SetupQueues(int inSize, int outSize) = 0;
    virtual void ReleaseBuffers();
    virtual void StartThreads();
    virtual void StopThreads();
    virtual int OpenDevice(const String& name, int inSize, int outSize) = 0;
    virtual int CloseDevice() = 0;
    virtual int Yield() = 0;
    virtual void ApplyPriorityBoost(int boost);
    virtual void RefreshServiceFlags(int mode);

    // Leaves the dispatcher list: notifications still on their way find no
    // dispatcher and are dropped. The destructor does it first.
    void Detach();

    // Identity.
    TSerCustomComPort* Owner() const { return owner_; }
    int Handle() const { return handle_; }
    const String& DeviceName() const { return deviceName_; }
    void SetDeviceName(const String& name) { deviceName_ = name; }
    HANDLE ComHandle() const { return comHandle_ ? comHandle_.Get() : INVALID_HANDLE_VALUE; }
    bool IsOpen() const { return static_cast<bool>(comHandle_); }

    // Line.
    int OpenLine(const String& name, int baud, Cardinal flags, int outSize, int inSize, int stopBits, int dataBits,
                 int parity);
    // Closes the device. Called from a handler inside a notification
    // (`insideNotification`), the threads and buffers are released when the
    // notification has returned, not here.
    int CloseLine(bool insideNotification = false);
    int ApplyLineSettings(int baud, int parity, int stopBits, int dataBits);
    void ReadLineSettings(int& baud, int& parity, int& stopBits, int& dataBits);
    int SetDTRLine(bool on);
    int SetRTSLine(bool on);
    int ResizeQueues(int inSize, int outSize);

    // Input.
    bool InputReady();
    int TakeInput(Byte& value);
    int PeekInput(Byte& value, int n);
    int InputCount();
    int DiscardInputQueue();
    bool FillInputRing();

    // Output.
    int WriteOutput(const Byte* data, int length);
    int OutputCount();
    int OutputFree();
    int DiscardOutputQueue();

    // Line and modem status.
    void RefreshLineStatus();
    int RefreshModemStatus(Byte mask);
    int TakeLineError();
    bool TakeLineBreak();
    Byte ModemStatus();
    // The last driver failure seen by a worker (a Win32 error number), 0 when none;
    // set when the device stops answering, e.g. the far end of the line went away.
    DWORD DeviceFailure() const { return deviceFailure_; }
    // Why the driver could not wait for communications events (0 while it can);
    // received bytes are then picked up by the dispatch thread's poll.
    DWORD EventWaitFailure() const { return eventWaitFailure_; }
    // Whether the event thread is waiting for the driver's communications
    // events: only while a modem or line status trigger is set.
    bool WaitingForDeviceEvents() const { return inDeviceWait_; }

    // Flow control.
    int SetHardwareFlow(int full, int resume, Cardinal options);
    int SetSoftwareFlow(int full, int resume, Cardinal options);
    int ClearSoftwareFlow();
    int SetFlowChars(char xOn, char xOff);
    void ReadFlowSettings(Cardinal& hardware, Cardinal& software, char& xOn, char& xOff);
    void SetRS485Mode(bool on);
    void SetOptionFlag(Cardinal flag, bool on);

    // Triggers and handlers.
    void AddWindowHandler(HWND window);
    void RemoveWindowHandler(HWND window);
    void AddProcedureHandler(TSerTriggerProc procedure);
    void RemoveProcedureHandler(TSerTriggerProc procedure);
    void AddEventHandler(const TSerTriggerMethod& method, bool synchronised);
    void RemoveEventHandler(const TSerTriggerMethod& method);
    void SetLengthTrigger(int length);
    int LengthTrigger();
    int AddTimerTrigger();
    int AddDataTrigger(const std::string& data, bool ignoreCase);
    int AddStatusTrigger(int kind);
    int SetTimerTrigger(int handle, Cardinal ticks, bool activate);
    int SetStatusTrigger(int handle, Word value, bool activate);
    int RemoveTrigger(int handle);
    void SaveTriggers(TSerTriggerCopy& copy);
    void RestoreTriggers(const TSerTriggerCopy& copy);
    static void FreeTriggerCopy(TSerTriggerCopy& copy);
    bool NotifyHandlers(UINT message, int triggerHandle, int data);
    bool CheckDataTriggers();
    bool CheckStatusTriggers();
    bool CheckTimerTriggers();
    bool Notifying();
    bool CloseRequested() const { return closeRequested_; }
    bool ThreadsRunning() const { return threadCount_.Value() > 0; }

    // Trace and dispatch log.
    int BeginTrace(Cardinal size);
    void AddTraceEntry(char kind, Byte value);
    void ClearTrace();
    void EndTrace();
    void ResumeTrace();
    void PauseTrace();
    bool TraceActive();
    int WriteTraceFile(const String& name, bool append, bool hex, bool allHex);
    int BeginLog(Cardinal size);
    void AddLogEntry(int kind, int subKind, Cardinal length, const Byte* payload, Cardinal data);
    void ClearLog();
    void EndLog();
    void ResumeLog();
    void PauseLog();
    bool LogActive();
    int WriteLogFile(const String& name, bool append, bool hex, bool allHex);

protected:
    friend class TSerDispatcherThread;
    friend class TComThread;
    friend class TDispThread;
    friend class TOutThread;

    void LaunchThread(TSerDispatcherThread* thread, TSerDispatcherThread*& slot, TKernelHandle& handle);
    bool OutputThreadRunning();

    int WriteCheckedState(DCB& state);
    void WaitLineIdle();
    void ResetTriggers();
    // Under the general lock, after the status triggers changed: the event thread
    // waits for device events while a modem or line status trigger is set.
    void RefreshEventWatch();
    bool RunStatusTriggers();
    void ClearStatusHits();
    int RawInputCount() const;
    int OutputRingCount() const;
    void AdvanceOutputTail(int count);
    void EventPass();
    void TimerPass();
    void RunEventThread();
    void RunDispatchThread();
    void RunOutputThread();
    void WriteRing(OVERLAPPED& overlapped);
    // The next contiguous run of the output ring to write, from its tail; 0 when
    // empty. Under the output-ring lock.
    int NextOutputChunk(const Byte*& start);
    // Finishes a pending write of `chunk` bytes: true when it completed, false
    // when a flush stopped it. On the output thread.
    bool FinishPendingWrite(OVERLAPPED& overlapped, int chunk);
    // Writes what was just queued on the calling thread (the line was idle);
    // a write that does not complete at once is left to the output thread.
    void WriteQueuedOutput();
    void StopHandedOverWrite();
    // The dispatch thread's wait for its next pass: a communications event, the
    // first byte received or the poll time (see dispatcher_threads.cpp).
    void WaitForInput(HANDLE readEvent);
    void ThreadEnded(TSerDispatcherThread* thread);
    void RunEventHandler(const TSerEventHandler& handler, UINT message, int triggerHandle, LPARAM lParam);
    void ApplyThreadPriorities();
    void PutLogBytes(const Byte* data, Cardinal length);
    void GetLogBytes(Byte* data, Cardinal length);
    bool CreateEvents();
    void CloseEvents();
    void NoteDeviceFailure(DWORD error);

    TSerCustomComPort* owner_;
    int handle_ = -1;
    String deviceName_;
    TKernelHandle comHandle_;
    DCB deviceState_{};

    // Rings.
    std::vector<Byte> inBuffer_;
    int inHead_ = 0;
    int inTail_ = 0;
    bool inFull_ = false;
    std::vector<Byte> outBuffer_;
    int outHead_ = 0;
    int outTail_ = 0;
    bool outFull_ = false;
    // A write of the ring is under way (on the output thread, or a direct one on
    // the caller's); a direct write that did not complete at once is handed to
    // the output thread as `handedOverWrite_` bytes in `directWrite_`.
    bool outWriting_ = false;
    int handedOverWrite_ = 0;
    OVERLAPPED directWrite_{};
    int inputDiscards_ = 0;  // counts discards, so a byte read across one is dropped
    int inSize_ = 4096;
    int outSize_ = 4096;

    // Status.
    Cardinal lineErrors_ = 0;
    TSerComStatus status_;
    Byte modemStatus_ = 0;
    bool ringSeen_ = false;
    bool dtrOn_ = true, dtrAuto_ = false, rtsOn_ = true, rtsAuto_ = false;
    Cardinal lastBaud_ = 115200;
    bool rs485Mode_ = false;
    Cardinal uartBase_ = 0;
    Cardinal optionFlags_ = 0;
    int priorityBoost_ = 0;
    std::atomic<DWORD> deviceFailure_{0};
    std::atomic<DWORD> eventWaitFailure_{0};

    // Threads (see dispatcher_threads.cpp).
    TKernelHandle comEvent_;              // event thread -> dispatch thread
    TKernelHandle readyEvent_;            // dispatch thread -> event thread
    TKernelHandle generalEvent_;          // thread started, ended, flush acknowledged
    TKernelHandle outputEvent_;           // bytes were queued
    TKernelHandle overlappedWriteEvent_;  // output thread's write completion
    TKernelHandle flushEvent_;            // stop the current write
    TKernelHandle watchEvent_;            // the event thread is to wait for device events
    TCriticalSection generalLock_;
    TCriticalSection outputLock_;
    TCriticalSection inputLock_;
    TCriticalSection threadLock_;  // the thread references below; never held while waiting
    TInterlockedCounter threadCount_;
    bool threadsStarted_ = false;
    DWORD stopWaitMs_ = 36 * kTickMs;  // a stop's wait for the dispatch thread before it nudges it
    std::atomic<bool> killThreads_{false};
    std::atomic<bool> releaseAtEnd_{false};
    std::atomic<bool> closeRequested_{false};
    std::atomic<DWORD> eventMask_{0};  // written by the event thread, taken by the dispatch thread
    std::atomic<bool> watchDeviceEvents_{false};
    std::atomic<bool> inDeviceWait_{false};
    TSerDispatcherThread* comThread_ = nullptr;
    TSerDispatcherThread* dispThread_ = nullptr;
    TSerDispatcherThread* outThread_ = nullptr;
    TKernelHandle comThreadHandle_;  // our own handles of the threads, for waiting on their ends
    TKernelHandle dispThreadHandle_;
    TKernelHandle outThreadHandle_;

    // Triggers and notification (see dispatcher_triggers.cpp).
    TSerTriggers triggers_;
    std::vector<TSerWindowHandler> windowHandlers_;
    std::vector<TSerProcedureHandler> procedureHandlers_;
    std::vector<TSerEventHandler> eventHandlers_;
    bool portHandlerInstalled_ = false;
    bool serviceNeeded_ = false;
    std::atomic<bool> notifying_{false};
    bool purgePending_ = false;
    bool readInNotification_ = false;
    int notifyReadCount_ = 0;
    int largestReadCount_ = 0;
    int lastCheckedPos_ = 0;     // next ring position the data triggers look at
    int lastNotifiedHead_ = -1;  // head at the last 0x7E01
    bool outputQueued_ = false;  // for the output-sent status trigger

    // Trace and log (see dispatcher_trace.cpp).
    TSerTrace trace_;
    TSerLog log_;
    Cardinal startTime_ = 0;
};

// Process-wide list of dispatchers, indexed by handle; its lock is held by the
// port window while the component's events run.
TCriticalSection& DispatcherListLock();
TSerBaseDispatcher* DispatcherAt(int handle);
