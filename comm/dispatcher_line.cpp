// TSerBaseDispatcher: the dispatcher list, opening and closing the line, line
// settings, modem-control lines and flow control.
#include "framework/rtl/win32.h"

#include <algorithm>

#include "comm/ser_dispatcher.h"

namespace {

// Registers serial dispatchers under small integer handles and drives a port from open to close,
// including its line and flow settings. Opening runs in a fixed order: events, device, queues,
// rings, modem lines, line settings and, last, the worker threads, which use what came before. A
// settings change reads the current DCB, edits a copy and passes it to WriteCheckedState, which
// keeps it as deviceState_ once the device accepts it. The general lock guards that state, while
// the two rings have locks of their own. Closing discards queued data, closes the device, then
// stops the threads before their buffers are freed.
struct DispatcherList {
    TCriticalSection lock;
    std::vector<TSerBaseDispatcher*> entries;
};

// Lives as long as the process: ports closed at exit, when the units still
// started are stopped, leave it after the static objects are gone.
DispatcherList& List() {
    static auto* list = new DispatcherList;
    return *list;
}

// Baud codes of the old driver interface, 0xFF10 onwards.
constexpr Cardinal kBaudCodes[24] = {110, 300, 600, 1200,  2400, 4800, 9600, 14400,  19200, 0, 0, 38400,
                                     0,   0,   0,   56000, 0,    0,    0,    128000, 0,     0, 0, 256000};

// Codes index the table from 0xFF10: 0xFF16 is entry 6, so 9600. A code whose entry is 0, and a
// plain rate such as 57600, come back unchanged.
Cardinal DecodeBaud(Cardinal code) {
    if (code == 0xFEFF) return 115200;
    if (code >= 0xFF10 && code <= 0xFF27 && kBaudCodes[code - 0xFF10] != 0) return kBaudCodes[code - 0xFF10];
    return code;
}

bool IsWindowsNT() { return true; }  // every platform we run on is of the NT line

}  // namespace

// Lets a caller keep the list still over several steps: construction and Detach wait for this same
// lock.
TCriticalSection& DispatcherListLock() { return List().lock; }

// Gives nullptr for a handle out of range or a freed slot. The lock ends with the call, so the
// pointer says only who held the slot at that moment.
TSerBaseDispatcher* DispatcherAt(int handle) {
    DispatcherList& list = List();
    TCriticalSectionLock lock(list.lock);
    if (handle < 0 || handle >= static_cast<int>(list.entries.size())) return nullptr;
    return list.entries[handle];
}

TSerBaseDispatcher::TSerBaseDispatcher(TSerCustomComPort* owner) : owner_(owner) {
    DispatcherList& list = List();
    TCriticalSectionLock lock(list.lock);
    // The lowest free slot is reused before the list grows: with entries A, null, C the new
    // dispatcher gets handle 1.
    const auto empty = std::find(list.entries.begin(), list.entries.end(), nullptr);
    if (empty != list.entries.end()) {
        *empty = this;
        handle_ = static_cast<int>(empty - list.entries.begin());
    } else {
        list.entries.push_back(this);
        handle_ = static_cast<int>(list.entries.size()) - 1;
    }
}

TSerBaseDispatcher::~TSerBaseDispatcher() {
    // Derived classes close their device first; what is left here is the
    // common part: threads, buffers and the list slot.
    Detach();
    StopThreads();
    // StopThreads returns early when no thread handle is left, without closing the events, so they
    // are closed here as well.
    CloseEvents();
}

// A slot is nulled rather than erased, because handles are indexes and erasing would shift the
// later ones. Only empty slots at the end are dropped: from A, null, C, detaching C leaves just A.
void TSerBaseDispatcher::Detach() {
    DispatcherList& list = List();
    TCriticalSectionLock lock(list.lock);
    // The identity check makes a second call harmless, even when another dispatcher has since
    // taken the slot.
    if (handle_ >= 0 && handle_ < static_cast<int>(list.entries.size()) && list.entries[handle_] == this)
        list.entries[handle_] = nullptr;
    while (!list.entries.empty() && list.entries.back() == nullptr) list.entries.pop_back();
}

// Returns 0 on success and otherwise an error code; system errors come back negated, so error 5
// becomes -5.
int TSerBaseDispatcher::OpenLine(const String& name, int baud, Cardinal flags, int outSize, int inSize, int stopBits,
                                 int dataBits, int parity) {
    ringSeen_ = false;
    notifying_ = false;
    purgePending_ = false;
    deviceFailure_ = 0;
    inSize_ = inSize;
    outSize_ = outSize;
    if (!CreateEvents()) {
        CloseEvents();
        return ecOutOfMemory;
    }
    const int opened = OpenDevice(name, inSize, outSize);
    if (opened < 0) {
        // The error is read before CloseEvents, whose own system calls could replace it.
        const int code = opened == ecOutOfMemory ? ecOutOfMemory : -static_cast<int>(GetLastError());
        CloseEvents();
        return code;
    }
    int result = ResizeQueues(inSize, outSize);
    if (result < 0) {
        // The device is open from here on, so a failure has to go through CloseLine.
        CloseLine();
        return result;
    }
    {
        TCriticalSectionLock input(inputLock_);
        inBuffer_.assign(kInputRingSize, 0);
        inHead_ = inTail_ = 0;
        // Equal head and tail mean either an empty or a full ring; this flag tells the two apart.
        inFull_ = false;
        readInNotification_ = false;
        notifyReadCount_ = largestReadCount_ = 0;
    }
    {
        TCriticalSectionLock output(outputLock_);
        outBuffer_.assign(static_cast<size_t>(outSize_), 0);
        outHead_ = outTail_ = 0;
        outFull_ = false;
    }
    lineErrors_ = 0;
    closeRequested_ = false;
    rs485Mode_ = false;
    uartBase_ = 0;
    ReadDeviceState(deviceState_);

    // A device without modem-control lines still carries data: a refused line
    // change does not fail the open.
    dtrAuto_ = FlagIsSet(flags, kOpenAutoDTR);
    // Needs dtrAuto_ already set, since SetDTRLine changes nothing while the driver runs the line.
    if (!dtrAuto_) SetDTRLine(FlagIsSet(flags, kOpenDTR));
    rtsAuto_ = FlagIsSet(flags, kOpenAutoRTS);
    if (!rtsAuto_) SetRTSLine(FlagIsSet(flags, kOpenRTS));

    {
        TCriticalSectionLock lock(generalLock_);
        ResetTriggers();
        modemStatus_ = 0;
    }
    RefreshModemStatus(0xF0);
    {
        TCriticalSectionLock lock(generalLock_);
        // The high four bits hold the line levels, the low four the change marks. Clearing the
        // marks, 0x33 to 0x30 for example, keeps lines already on at opening from counting as
        // changes.
        modemStatus_ &= 0xF0;
    }
    // WaitLineIdle reckons with this rate when the first settings are applied. A high value keeps
    // that wait short: about 2 ms for ten-bit characters.
    lastBaud_ = 115200;

    result = ApplyLineSettings(baud, parity, stopBits, dataBits);
    if (result < 0) {
        CloseLine();
        return result;
    }
    RefreshLineStatus();
    {
        TCriticalSectionLock lock(generalLock_);
        trace_.On = false;
        log_ = TSerLog();
        startTime_ = Milliseconds();
    }
    // Comes last because the dispatch thread starts reading into the ring and checking triggers at
    // once.
    StartThreads();
    return 0;
}

int TSerBaseDispatcher::CloseLine(bool insideNotification) {
    if (IsOpen()) {
        DiscardOutputQueue();
        DiscardInputQueue();
    }
    // Inside a notification the threads cannot be waited for here: the dispatch
    // thread releases them when the notification has returned.
    const bool deferred = insideNotification && Notifying();
    if (deferred) {
        // closeRequested_ ends the dispatch loop, and releaseAtEnd_ has ThreadEnded empty the
        // rings on that thread.
        closeRequested_ = true;
        releaseAtEnd_ = true;
    }
    const int result = IsOpen() ? CloseDevice() : 0;
    if (!deferred) ReleaseBuffers();
    return result;
}

void TSerBaseDispatcher::ReleaseBuffers() {
    // The threads stop before the ring locks are taken, as they need those locks to finish. The
    // memory must also outlast them, because the driver reads and writes directly in the rings.
    StopThreads();
    TCriticalSectionLock input(inputLock_);
    TCriticalSectionLock output(outputLock_);
    inBuffer_.clear();
    inBuffer_.shrink_to_fit();
    outBuffer_.clear();
    outBuffer_.shrink_to_fit();
    inHead_ = inTail_ = outHead_ = outTail_ = 0;
    inFull_ = outFull_ = false;
}

int TSerBaseDispatcher::ResizeQueues(int inSize, int outSize) {
    if (!SetupQueues(inSize, outSize)) return -static_cast<int>(GetLastError());
    return 0;
}

// Works in two passes: the first fills in the wanted values and returns 0 if the device already
// has them, so an unchanged setting costs no wait. Otherwise the output drains before the new
// state is written.
int TSerBaseDispatcher::ApplyLineSettings(int baud, int parity, int stopBits, int dataBits) {
    DCB wanted{};
    {
        TCriticalSectionLock lock(generalLock_);
        ReadDeviceState(deviceState_);
        wanted = deviceState_;
        wanted.fBinary = TRUE;
        wanted.fParity = FALSE;
        wanted.fDsrSensitivity = FALSE;
        wanted.fTXContinueOnXoff = TRUE;
        wanted.fNull = FALSE;

        if (stopBits == 0) stopBits = 1;
        // 3 is the value for keeping the device's stop bits; anything else above 2 counts as 2.
        if (stopBits > 2 && stopBits != 3) stopBits = 2;
        if (baud == 0) baud = static_cast<int>(deviceState_.BaudRate);
        if (parity == kKeepParity) parity = deviceState_.Parity;
        if (dataBits == kKeepDataBits) dataBits = deviceState_.ByteSize;
        Byte stopCode = deviceState_.StopBits;
        if (stopBits != 3) {
            stopCode = stopBits == 1 ? ONESTOPBIT : TWOSTOPBITS;
            // Five-bit characters take one and a half stop bits where two are asked.
            if (dataBits == 5 && stopBits == 2) stopCode = ONE5STOPBITS;
        }
        wanted.BaudRate = static_cast<DWORD>(baud);
        wanted.Parity = static_cast<BYTE>(parity);
        wanted.ByteSize = static_cast<BYTE>(dataBits);
        wanted.StopBits = stopCode;
        const DCB& now = deviceState_;
        // The mode bits count as well: a device left in text mode or stripping
        // nulls would lose bytes although its line values match.
        if (now.BaudRate == wanted.BaudRate && now.Parity == wanted.Parity && now.ByteSize == wanted.ByteSize &&
            now.StopBits == wanted.StopBits && now.fBinary && !now.fParity && !now.fDsrSensitivity &&
            now.fTXContinueOnXoff && !now.fNull)
            return 0;
    }
    // Waits without the general lock, since this can take seconds and the workers need the lock
    // meanwhile.
    WaitLineIdle();
    TCriticalSectionLock lock(generalLock_);
    // Read again because flow control or modem lines may have changed during the wait; only the
    // line values are carried over from the first pass.
    ReadDeviceState(deviceState_);
    DCB state = deviceState_;
    state.fBinary = TRUE;
    state.fParity = FALSE;
    state.fDsrSensitivity = FALSE;
    state.fTXContinueOnXoff = TRUE;
    state.fNull = FALSE;
    state.BaudRate = wanted.BaudRate;
    state.Parity = wanted.Parity;
    state.ByteSize = wanted.ByteSize;
    state.StopBits = wanted.StopBits;
    return WriteCheckedState(state);
}

void TSerBaseDispatcher::WaitLineIdle() {
    // Gives up after 5000 rounds of 2 ms, roughly ten seconds, so output held back by flow control
    // cannot block forever.
    for (int i = 0; i < 5000 && OutputCount() > 0; ++i) Sleep(2);
    DCB state{};
    {
        TCriticalSectionLock lock(generalLock_);
        ReadDeviceState(state);
    }
    const Cardinal baud = std::max<Cardinal>(DecodeBaud(lastBaud_), 1);
    // Data bits plus one start and one stop bit; parity and a longer stop add one each, with one
    // and a half rounded up.
    Cardinal bits = state.ByteSize + 2;
    if (state.Parity != NOPARITY) ++bits;
    if (state.StopBits != ONESTOPBIT) ++bits;
    // Time for 18 characters in units of 100 ns. At 9600 baud with ten bits: 1041 * 10 * 18 =
    // 187380, which rounds up to 19 ms.
    UInt64 t = static_cast<UInt64>(10000000 / baud) * bits * 18;
    if (t < 10000) t *= 2;
    Sleep(static_cast<DWORD>((t + 9999) / 10000));
}

// The callers here hold the general lock. Lines under manual control take the recorded dtrOn_ and
// rtsOn_, whatever the DCB read from the device said.
int TSerBaseDispatcher::WriteCheckedState(DCB& state) {
    if (!dtrAuto_) state.fDtrControl = dtrOn_ ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    if (!rtsAuto_) state.fRtsControl = rtsOn_ ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    const int result = WriteDeviceState(state);
    if (result == 0) deviceState_ = state;
    lastBaud_ = state.BaudRate;
    if (!dtrAuto_) EscapeFunction(dtrOn_ ? SETDTR : CLRDTR);
    // RS-485 mode can be on before SetHardwareFlow has set rtsAuto_, so it is tested separately to
    // leave RTS alone.
    if (!rtsAuto_ && !rs485Mode_) EscapeFunction(rtsOn_ ? SETRTS : CLRRTS);
    return result;
}

void TSerBaseDispatcher::ReadLineSettings(int& baud, int& parity, int& stopBits, int& dataBits) {
    TCriticalSectionLock lock(generalLock_);
    ReadDeviceState(deviceState_);
    baud = static_cast<int>(DecodeBaud(deviceState_.BaudRate));
    parity = deviceState_.Parity;
    // One and a half stop bits are reported as 2, matching ApplyLineSettings, which turns 2 into
    // one and a half for five-bit characters.
    stopBits = deviceState_.StopBits == ONESTOPBIT ? 1 : 2;
    dataBits = deviceState_.ByteSize;
}

// Returns 1 when the driver runs the line, 0 when set and ecBadArgument when refused. The wish is
// recorded even if refused, and the next WriteCheckedState applies it again.
int TSerBaseDispatcher::SetDTRLine(bool on) {
    TCriticalSectionLock lock(generalLock_);
    if (dtrAuto_) return 1;
    dtrOn_ = on;
    return EscapeFunction(on ? SETDTR : CLRDTR) < 0 ? ecBadArgument : 0;
}

int TSerBaseDispatcher::SetRTSLine(bool on) {
    TCriticalSectionLock lock(generalLock_);
    if (rtsAuto_) return 1;
    rtsOn_ = on;
    return EscapeFunction(on ? SETRTS : CLRRTS) < 0 ? ecBadArgument : 0;
}

int TSerBaseDispatcher::SetHardwareFlow(int full, int resume, Cardinal options) {
    if (full < resume || full > inSize_) return ecBadArgument;
    TCriticalSectionLock lock(generalLock_);
    ReadDeviceState(deviceState_);
    DCB state = deviceState_;
    state.fOutxDsrFlow = FALSE;
    state.fOutxCtsFlow = FALSE;
    dtrAuto_ = FlagIsSet(options, kHwUseDTR);
    state.fDtrControl = dtrAuto_ ? DTR_CONTROL_HANDSHAKE : (dtrOn_ ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE);
    rtsAuto_ = FlagIsSet(options, kHwUseRTS);
    state.fRtsControl = rtsAuto_ ? RTS_CONTROL_HANDSHAKE : (rtsOn_ ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
    if (rs485Mode_ && IsWindowsNT()) {
        state.fRtsControl = RTS_CONTROL_TOGGLE;
        // Keeps WriteCheckedState from replacing the toggle mode with a fixed level.
        rtsAuto_ = true;
    }
    // XoffLim counts free space, not bytes held: with a queue of 4096 and full at 3000 it is 1096.
    // XonLim does count bytes held.
    state.XoffLim = static_cast<WORD>(inSize_ - full);
    state.XonLim = static_cast<WORD>(resume);
    state.fOutxDsrFlow = FlagIsSet(options, kHwRequireDSR);
    state.fOutxCtsFlow = FlagIsSet(options, kHwRequireCTS);
    return WriteCheckedState(state);
}

int TSerBaseDispatcher::SetSoftwareFlow(int full, int resume, Cardinal options) {
    if (full < resume || full > inSize_) return ecBadArgument;
    TCriticalSectionLock lock(generalLock_);
    ReadDeviceState(deviceState_);
    DCB state = deviceState_;
    state.fInX = FlagIsSet(options, kSwReceive);
    state.fOutX = FlagIsSet(options, kSwTransmit);
    // Hardware flow uses the same two limits, so they are left as they are when only transmit flow
    // is asked for.
    if (state.fInX) {
        state.XoffLim = static_cast<WORD>(inSize_ - full);
        state.XonLim = static_cast<WORD>(resume);
    }
    // The standard XON and XOFF characters, DC1 and DC3. They replace earlier ones, so
    // SetFlowChars has to be called after this method.
    state.XonChar = 17;
    state.XoffChar = 19;
    return WriteCheckedState(state);
}

int TSerBaseDispatcher::ClearSoftwareFlow() {
    TCriticalSectionLock lock(generalLock_);
    ReadDeviceState(deviceState_);
    DCB state = deviceState_;
    state.fInX = FALSE;
    state.fOutX = FALSE;
    return WriteCheckedState(state);
}

int TSerBaseDispatcher::SetFlowChars(char xOn, char xOff) {
    TCriticalSectionLock lock(generalLock_);
    ReadDeviceState(deviceState_);
    DCB state = deviceState_;
    state.XonChar = xOn;
    state.XoffChar = xOff;
    return WriteCheckedState(state);
}

// RTS in toggle mode, as set for RS-485, is not reported as kHwUseRTS.
void TSerBaseDispatcher::ReadFlowSettings(Cardinal& hardware, Cardinal& software, char& xOn, char& xOff) {
    TCriticalSectionLock lock(generalLock_);
    ReadDeviceState(deviceState_);
    hardware = 0;
    if (deviceState_.fDtrControl == DTR_CONTROL_HANDSHAKE) hardware |= kHwUseDTR;
    if (deviceState_.fRtsControl == RTS_CONTROL_HANDSHAKE) hardware |= kHwUseRTS;
    if (deviceState_.fOutxDsrFlow) hardware |= kHwRequireDSR;
    if (deviceState_.fOutxCtsFlow) hardware |= kHwRequireCTS;
    software = (deviceState_.fInX ? kSwReceive : 0) | (deviceState_.fOutX ? kSwTransmit : 0);
    xOn = deviceState_.XonChar;
    xOff = deviceState_.XoffChar;
}

// Writes nothing to the device; RTS toggling is set up by the next SetHardwareFlow call.
void TSerBaseDispatcher::SetRS485Mode(bool on) {
    {
        TCriticalSectionLock lock(generalLock_);
        rs485Mode_ = on;
    }
    ApplyPriorityBoost(priorityBoost_);
}

void TSerBaseDispatcher::SetOptionFlag(Cardinal flag, bool on) {
    TCriticalSectionLock lock(generalLock_);
    // Several bits may be given at once; the others keep their value.
    optionFlags_ = on ? (optionFlags_ | flag) : (optionFlags_ & ~flag);
}
