/*
 * Drives a serial port through the Windows communications calls: input is read from the device
 * with overlapped calls, while QueueOutput only fills a ring and signals an event. OpenDevice must
 * come first, since it fills comHandle_ and creates the event that reads complete on. CloseDevice
 * wakes the threads before it closes the handle, but leaves the read events for the next open or
 * the destructor to close. A second class differs only in where its handle comes from.
 */
#include "comm/ser_win32_dispatcher.h"

String ComDeviceName(int number) { return L"\\\\.\\COM" + std::to_wstring(number); }

TSerWin32Dispatcher::TSerWin32Dispatcher(TSerCustomComPort* owner) : TSerBaseDispatcher(owner) {}

TSerWin32Dispatcher::~TSerWin32Dispatcher() {
    // These steps run here because the base destructor could no longer reach this class's
    // overrides. The events go last, after the threads that may still be using them have been
    // stopped.
    Detach();
    if (IsOpen()) CloseLine();
    StopThreads();
    CloseDeviceEvents();
}

int TSerWin32Dispatcher::EscapeFunction(int code) {
    if (!IsOpen()) return ecCommNotOpen;
    // Negating the system error makes it a library code: 5, access denied, becomes -5, which is
    // ecAccessDenied.
    return EscapeCommFunction(comHandle_, static_cast<DWORD>(code)) ? 0 : -static_cast<int>(GetLastError());
}

int TSerWin32Dispatcher::PurgeQueue(bool input) {
    if (!IsOpen()) return 0;
    if (input) return PurgeComm(comHandle_, PURGE_RXABORT | PURGE_RXCLEAR) ? 0 : -static_cast<int>(GetLastError());
    if (OutputThreadRunning() && flushEvent_ != nullptr) {
        // Reset comes before the flush signal, so a leftover signal cannot end the wait early and
        // a quick answer is not lost. After 5 seconds the purge goes on regardless.
        ResetEvent(generalEvent_);
        SetEvent(flushEvent_);
        WaitForSingleObject(generalEvent_, 5000);
    }
    TCriticalSectionLock lock(outputLock_);
    outHead_ = outTail_ = 0;
    outFull_ = false;
    return PurgeComm(comHandle_, PURGE_TXABORT | PURGE_TXCLEAR) ? 0 : -static_cast<int>(GetLastError());
}

int TSerWin32Dispatcher::ReadComStatus(TSerComStatus& status) {
    DWORD errors = 0;
    COMSTAT comStat{};
    const bool ok = IsOpen() && ClearCommError(comHandle_, &errors, &comStat);
    TCriticalSectionLock lock(outputLock_);
    status.InQueue = ok ? comStat.cbInQue : 0;
    // Counts the bytes in the dispatcher's own ring, not the driver's cbOutQue.
    status.OutQueue = static_cast<Cardinal>(OutputRingCount());
    return ok ? static_cast<int>(errors) : 0;
}

int TSerWin32Dispatcher::ReportDeviceError(int) { return 0; }

int TSerWin32Dispatcher::ReadDeviceState(DCB& state) {
    state = DCB{};
    state.DCBlength = sizeof(DCB);
    if (!IsOpen() || !GetCommState(comHandle_, &state)) return -1;
    return 0;
}

int TSerWin32Dispatcher::ReadDevice(Byte* buffer, int count) {
    if (!IsOpen()) return 0;
    DWORD got = 0;
    // One OVERLAPPED serves all reads, so only one read may be under way at a time.
    ResetEvent(readOverlapped_.hEvent);
    if (ReadFile(comHandle_, buffer, static_cast<DWORD>(count), &got, &readOverlapped_)) return static_cast<int>(got);
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) {
        if (GetOverlappedResult(comHandle_, &readOverlapped_, &got, TRUE)) {
            ResetEvent(readOverlapped_.hEvent);
            return static_cast<int>(got);
        }
    }
    NoteDeviceFailure(GetLastError());
    return -static_cast<int>(GetLastError());
}

int TSerWin32Dispatcher::WriteDeviceState(DCB& state) {
    if (!IsOpen()) return ecCommNotOpen;
    state.DCBlength = sizeof(DCB);
    return SetCommState(comHandle_, &state) ? 0 : -static_cast<int>(GetLastError());
}

int TSerWin32Dispatcher::QueueOutput(const Byte* data, int count) {
    {
        TCriticalSectionLock lock(outputLock_);
        if (outBuffer_.empty()) return 0;
        for (int i = 0; i < count; ++i) {
            outBuffer_[outHead_] = data[i];
            // Wraps at the end: with size 8, a byte stored at index 7 moves the head to 0.
            if (++outHead_ == outSize_) outHead_ = 0;
        }
        // A direct write by the caller needs no output thread.
        if (!outWriting_) SetEvent(outputEvent_);
    }
    return count;
}

bool TSerWin32Dispatcher::WaitDeviceEvent(DWORD& mask, OVERLAPPED* overlapped) {
    return WaitCommEvent(comHandle_, &mask, overlapped) != FALSE;
}

bool TSerWin32Dispatcher::SetupQueues(int inSize, int outSize) {
    return IsOpen() && SetupComm(comHandle_, static_cast<DWORD>(inSize), static_cast<DWORD>(outSize));
}

bool TSerWin32Dispatcher::CreateDeviceEvents() {
    CloseDeviceEvents();
    readEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    secondEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    readOverlapped_ = OVERLAPPED{};
    readOverlapped_.hEvent = readEvent_;
    return readEvent_ && secondEvent_;
}

void TSerWin32Dispatcher::CloseDeviceEvents() {
    readOverlapped_.hEvent = nullptr;
    readEvent_.Reset();
    secondEvent_.Reset();
}

int TSerWin32Dispatcher::OpenDevice(const String& name, int, int) {
    // Share mode 0 makes the open exclusive; PortExists relies on the access-denied error this
    // gives for a port in use.
    comHandle_.Reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr));
    if (!comHandle_) return -1;
    if (!CreateDeviceEvents()) {
        CloseDeviceEvents();
        comHandle_.Reset();
        return ecOutOfMemory;
    }
    return 0;
}

// The read events stay until the dispatcher goes: the dispatch thread may still
// be inside a read while the device closes.
int TSerWin32Dispatcher::CloseDevice() {
    if (!IsOpen()) return 0;
    if (ThreadsRunning()) {
        // Set before the events, so a thread they wake finds the flag already up.
        killThreads_ = true;
        SetCommMask(comHandle_, 0);
        // Ends a wait the mask change leaves pending.
        CancelIoEx(comHandle_, nullptr);
        if (readyEvent_ != nullptr) SetEvent(readyEvent_);
        if (watchEvent_ != nullptr) SetEvent(watchEvent_);
        if (generalEvent_ != nullptr) ResetEvent(generalEvent_);
        if (flushEvent_ != nullptr) SetEvent(flushEvent_);
    }
    TCriticalSectionLock input(inputLock_);
    return comHandle_.Close() ? 0 : -1;
}

int TSerWin32Dispatcher::Yield() {
    Sleep(0);
    return 0;
}

TSerTAPI32Dispatcher::TSerTAPI32Dispatcher(TSerCustomComPort* owner, HANDLE handle)
    : TSerWin32Dispatcher(owner), givenHandle_(handle) {}

int TSerTAPI32Dispatcher::OpenDevice(const String&, int, int) {
    if (givenHandle_ == nullptr || givenHandle_ == INVALID_HANDLE_VALUE) {
        // 2007 matches the absolute value of ecCommNotOpen.
        SetLastError(2007);
        return ecCommNotOpen;
    }
    // From here CloseDevice closes the given handle as it would an opened one.
    comHandle_.Reset(givenHandle_);
    if (!CreateDeviceEvents()) {
        CloseDeviceEvents();
        comHandle_.Reset();
        return -1;
    }
    return 0;
}
