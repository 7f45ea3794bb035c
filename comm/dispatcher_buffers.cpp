// TSerBaseDispatcher: the input and output rings and the line and modem status.
#include "comm/ser_dispatcher.h"

#include <algorithm>

// Takes no lock itself; the callers here hold inputLock_. In a ring of 10, head 2 and tail 8 give
// -6, corrected to 4 bytes. Equal indices mean empty or full, and inFull_ decides which.
int TSerBaseDispatcher::RawInputCount() const {
    int count = inHead_ - inTail_;
    if (count < 0) count += kInputRingSize;
    if (count == 0 && inFull_) count = kInputRingSize;
    return count;
}

int TSerBaseDispatcher::InputCount() {
    TCriticalSectionLock lock(inputLock_);
    if (inBuffer_.empty()) return 0;
    // Bytes read during a notification stay in the ring and are only counted in notifyReadCount_,
    // so they are subtracted here.
    return RawInputCount() - (readInNotification_ ? notifyReadCount_ : 0);
}

bool TSerBaseDispatcher::InputReady() {
    TCriticalSectionLock lock(inputLock_);
    if (inBuffer_.empty()) return false;
    // Compares the virtual read position, the tail plus the bytes already read, with the head. In
    // a full ring the two coincide before the first read, hence the second test.
    if (readInNotification_)
        return (inTail_ + notifyReadCount_) % kInputRingSize != inHead_ ||
               (inFull_ && notifyReadCount_ < kInputRingSize);
    return inHead_ != inTail_ || inFull_;
}

// n counts from 1 at the tail, so n = 1 is the oldest byte in the ring, whatever notifyReadCount_
// says.
int TSerBaseDispatcher::PeekInput(Byte& value, int n) {
    TCriticalSectionLock lock(inputLock_);
    if (inBuffer_.empty() || n < 1 || RawInputCount() < n) return ecBufferIsEmpty;
    value = inBuffer_[(inTail_ + n - 1) % kInputRingSize];
    return 0;
}

int TSerBaseDispatcher::TakeInput(Byte& value) {
    {
        TCriticalSectionLock lock(inputLock_);
        if (inBuffer_.empty()) return ecBufferIsEmpty;
        if (readInNotification_) {
            // Advances the virtual position and leaves the tail alone. PeekInput takes inputLock_
            // again, so the lock must be re-entrant, and the count is put back when no byte is
            // there.
            ++notifyReadCount_;
            if (PeekInput(value, notifyReadCount_) < 0) {
                --notifyReadCount_;
                return ecBufferIsEmpty;
            }
        } else {
            if (inHead_ == inTail_ && !inFull_) return ecBufferIsEmpty;
            value = inBuffer_[inTail_];
            inTail_ = (inTail_ + 1) % kInputRingSize;
            inFull_ = false;
        }
    }
    // Taken only after the input lock has been released by the block above.
    TCriticalSectionLock lock(generalLock_);
    if (trace_.On) AddTraceEntry(kTraceReceive, value);
    return 0;
}

int TSerBaseDispatcher::DiscardInputQueue() {
    TCriticalSectionLock lock(inputLock_);
    const int result = PurgeQueue(true);
    ++inputDiscards_;
    if (readInNotification_) {
        // The tail must not move during a notification, so every byte is marked as read instead;
        // InputCount then gives 0.
        notifyReadCount_ = RawInputCount();
    } else {
        inTail_ = inHead_;
        notifyReadCount_ = 0;
        inFull_ = false;
    }
    // The general lock nests inside the input lock here and in FillInputRing, and inside the
    // output lock in WriteOutput. Taking them the other way round could deadlock.
    TCriticalSectionLock general(generalLock_);
    // A half-matched string must not be completed by bytes that arrive after the discard, and
    // checking resumes at the head.
    for (TSerDataTrigger& trigger : triggers_.Data) trigger.Reset();
    lastCheckedPos_ = inHead_;
    return result;
}

bool TSerBaseDispatcher::FillInputRing() {
    TCriticalSectionLock lock(inputLock_);
    if (inBuffer_.empty()) return false;
    // A full ring reports true although nothing was read; the bytes wait in the driver until there
    // is room.
    if (inFull_) return true;
    RefreshLineStatus();
    int waiting = static_cast<int>(status_.InQueue);
    if (waiting <= 0) return false;
    // Free space can wrap round the end, so it takes up to two reads. In a ring of 10 with head 8,
    // tail 3 and 4 bytes waiting, the first pass reads 2 bytes at index 8 and the second 2 at
    // index 0.
    for (int pass = 0; pass < 2 && waiting > 0 && !inFull_; ++pass) {
        const int totalFree = kInputRingSize - RawInputCount();
        const int contiguous = inHead_ >= inTail_ ? kInputRingSize - inHead_ : inTail_ - inHead_;
        const int room = std::min({contiguous, totalFree, waiting});
        if (room <= 0) break;
        int got = ReadDevice(inBuffer_.data() + inHead_, room);
        if (got < 0) {
            ReportDeviceError(-1);
            got = 0;
        }
        if (got > 0) {
            {
                TCriticalSectionLock general(generalLock_);
                // Logged before inHead_ moves, because the entry finds the new bytes through it.
                if (log_.On)
                    AddLogEntry(lkDispatch, lsReadCom, static_cast<Cardinal>(got), inBuffer_.data() + inHead_,
                                static_cast<Cardinal>(got));
            }
            inHead_ = (inHead_ + got) % kInputRingSize;
            // Bytes were added, so equal indices now mean full rather than empty.
            if (inHead_ == inTail_) inFull_ = true;
        }
        waiting -= got;
        if (got < room) break;  // the driver had less than it said
    }
    return true;
}

int TSerBaseDispatcher::OutputRingCount() const {
    if (outBuffer_.empty()) return 0;
    if (outFull_) return outSize_;
    int count = outHead_ - outTail_;
    if (count < 0) count += outSize_;
    return count;
}

int TSerBaseDispatcher::WriteOutput(const Byte* data, int length) {
    if (length == 0) return 0;
    bool direct = false;
    {
        TCriticalSectionLock lock(outputLock_);
        if (outBuffer_.empty()) return ecCommNotOpen;
        RefreshLineStatus();
        const int room = outSize_ - OutputRingCount();
        // A block is refused whole when it does not fit, so the caller can retry it unchanged.
        if (room < length) return ecOutputBufferTooSmall;
        // An idle line is written from here: handing the bytes to the output
        // thread would hold each request up by a thread switch.
        direct = room == outSize_ && !outWriting_ && handedOverWrite_ == 0 && !killThreads_ && !closeRequested_ &&
                 OutputThreadRunning();
        // Claimed while the lock is held, so that the line is already marked busy when others can
        // look; the claim is withdrawn if queueing fails.
        if (direct) outWriting_ = true;
        if (QueueOutput(data, length) <= 0) {
            if (direct) outWriting_ = false;
            return ecPutBlockFail;
        }
        // A block that uses up the room brings the head round to the tail, which looks like an
        // empty ring without this flag. With outSize_ 10 and 4 bytes queued, a block of 6 does so.
        if (room == length) outFull_ = true;
        outputQueued_ = true;
    }
    if (direct)
        WriteQueuedOutput();
    else
        SetEvent(outputEvent_);
    TCriticalSectionLock lock(generalLock_);
    if (log_.On)
        AddLogEntry(lkDispatch, lsWriteCom, static_cast<Cardinal>(length), data, static_cast<Cardinal>(length));
    if (trace_.On)
        for (int i = 0; i < length; ++i) AddTraceEntry(kTraceTransmit, data[i]);
    return 0;
}

int TSerBaseDispatcher::OutputCount() {
    TCriticalSectionLock lock(outputLock_);
    return OutputRingCount();
}

int TSerBaseDispatcher::OutputFree() { return outSize_ - OutputCount(); }

int TSerBaseDispatcher::DiscardOutputQueue() { return PurgeQueue(false); }

void TSerBaseDispatcher::AdvanceOutputTail(int count) {
    if (outBuffer_.empty()) return;
    // A write that ends after its bytes were discarded confirms nothing.
    count = std::min(count, OutputRingCount());
    // With outSize_ 10, tail 8, head 3 and 5 bytes sent, the tail goes to 13, wraps to 3 and meets
    // the head, and both return to 0.
    outTail_ += count;
    if (outTail_ >= outSize_) outTail_ -= outSize_;
    if (outTail_ == outHead_) outTail_ = outHead_ = 0;
    outFull_ = false;
}

void TSerBaseDispatcher::RefreshLineStatus() {
    TSerComStatus status;
    const int errors = ReadComStatus(status);
    TCriticalSectionLock lock(generalLock_);
    status_ = status;
    // Error flags add up over successive readings until TakeLineError or TakeLineBreak clears
    // them, whereas status_ holds only the latest reading.
    lineErrors_ |= static_cast<Cardinal>(errors) & 0x1F;
}

int TSerBaseDispatcher::TakeLineError() {
    TCriticalSectionLock lock(generalLock_);
    int result = 0;
    if (lineErrors_ & kLineOverflow)
        result = 1;
    else if (lineErrors_ & kLineOverrun)
        result = 2;
    else if (lineErrors_ & kLineParity)
        result = 3;
    else if (lineErrors_ & kLineFraming)
        result = 4;
    else if (lineErrors_ & kLineBreak)
        result = 9;
    // One call reports the first match in the order above and clears the low four bits together,
    // so a parity error seen along with an overflow is not reported later. Result 9 clears nothing
    // and leaves the break to TakeLineBreak.
    if (result != 0 && result != 9) lineErrors_ &= ~0x0Fu;
    return result;
}

bool TSerBaseDispatcher::TakeLineBreak() {
    TCriticalSectionLock lock(generalLock_);
    const bool seen = (lineErrors_ & kLineBreak) != 0;
    lineErrors_ &= ~kLineBreak;
    return seen;
}

int TSerBaseDispatcher::RefreshModemStatus(Byte mask) {
    TCriticalSectionLock lock(generalLock_);
    DWORD lines = 0;
    // A device that cannot report its lines keeps the last known state: a failed
    // read is not taken for lines that dropped.
    if (IsOpen() && GetCommModemStatus(comHandle_, &lines)) {
        // Changes since the last reading count too: without a modem or line
        // status trigger the event thread does not watch the lines.
        const Byte now = static_cast<Byte>(lines & 0xF0);
        // The high four bits are line levels and the low four mark changes. From 0x10 to a reading
        // of 0x30, the difference 0x20 shifts down to 0x02 and the new state is 0x32.
        const Byte changed = static_cast<Byte>(((modemStatus_ ^ now) & 0xF0) >> 4);
        modemStatus_ = static_cast<Byte>((modemStatus_ & 0x0F) | changed | now);
    }
    if (ringSeen_) {
        // A ring noted in ringSeen_ is merged in once, even when the lines could not be read.
        modemStatus_ |= kTrailingRI;
        ringSeen_ = false;
    }
    // The caller gets the state before masking, so it sees the bits that the mask clears for the
    // next reading.
    const Byte before = modemStatus_;
    modemStatus_ &= mask;
    return before;
}

// Returns the stored state without asking the device; RefreshModemStatus has to run first for a
// current reading.
Byte TSerBaseDispatcher::ModemStatus() {
    TCriticalSectionLock lock(generalLock_);
    return modemStatus_;
}
