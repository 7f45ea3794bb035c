// TSerCustomComPort: data operations, triggers, trace and log.
#include "comm/ser_com_port.h"

// Opens the port on first use, but only from psClosed, with autoOpen_ set and outside design time
// and loading. Without a dispatcher and with any of those conditions unmet, the result is null.
TSerBaseDispatcher* TSerCustomComPort::CurrentDispatcher() {
    if (dispatcher_ == nullptr && !DesigningOrLoading() && portState_ == psClosed && autoOpen_) SetOpen(true);
    return dispatcher_.get();
}

TSerBaseDispatcher* TSerCustomComPort::RequireDispatcher() {
    TSerBaseDispatcher* dispatcher = CurrentDispatcher();
    // Callers use the result without a null test, so they depend on this Check not returning for
    // ecCommNotOpen.
    if (dispatcher == nullptr) Check(ecCommNotOpen);
    return dispatcher;
}

// A result of 0 means either that the block was accepted or that the port is closing and the data
// was dropped. A block that does not fit whole is refused by WriteOutput, so a caller need not
// work out how much of it went in.
Integer TSerCustomComPort::WriteBlock(const void* Data, Word Len) {
    if (Closing()) return 0;
    TSerBaseDispatcher* dispatcher = RequireDispatcher();
    // Bytes queued for a device that stopped answering would be lost unseen.
    if (dispatcher->DeviceFailure() != 0) Check(ecPutBlockFail);
    Check(dispatcher->WriteOutput(static_cast<const Byte*>(Data), Len));
    return 0;
}

bool TSerCustomComPort::ByteAvailable() {
    if (Closing()) return false;
    return RequireDispatcher()->InputReady();
}

// While the port closes, the 0 returned cannot be told from a received zero byte; ByteAvailable
// answers false in that state.
Byte TSerCustomComPort::ReadByte() {
    if (Closing()) return 0;
    Byte value = 0;
    Check(RequireDispatcher()->TakeInput(value));
    return value;
}

Integer TSerCustomComPort::PendingOutputCount() {
    // Testing portState_ first keeps a mere query from opening an auto-open port, which
    // RequireDispatcher could otherwise do.
    if (Closing() || portState_ != psOpen) return 0;
    return Check(RequireDispatcher()->OutputCount());
}

void TSerCustomComPort::DiscardInput() {
    if (Closing()) return;
    Check(RequireDispatcher()->DiscardInputQueue());
}

void TSerCustomComPort::DiscardOutput() {
    if (Closing()) return;
    Check(RequireDispatcher()->DiscardOutputQueue());
}

void TSerCustomComPort::Yield() {
    // Reads dispatcher_ directly, so yielding does not open the port.
    if (dispatcher_ != nullptr)
        dispatcher_->Yield();
    else
        Sleep(0);
}

// Check hands a result that is no error back to the caller, here the trigger handle that
// SetTimerTrigger and RemoveTrigger take.
Integer TSerCustomComPort::AddTimerTrigger() { return Check(RequireDispatcher()->AddTimerTrigger()); }

Integer TSerCustomComPort::AddDataTrigger(const std::string& Data, bool IgnoreCase) {
    return Check(RequireDispatcher()->AddDataTrigger(Data, IgnoreCase));
}

Integer TSerCustomComPort::AddStatusTrigger(Integer Kind) { return Check(RequireDispatcher()->AddStatusTrigger(Kind)); }

void TSerCustomComPort::SetTimerTrigger(Integer Handle, Cardinal Ticks, bool Activate) {
    Check(RequireDispatcher()->SetTimerTrigger(Handle, Ticks, Activate));
}

void TSerCustomComPort::SetStatusTrigger(Integer Handle, Word Value, bool Activate) {
    Check(RequireDispatcher()->SetStatusTrigger(Handle, Value, Activate));
}

void TSerCustomComPort::RemoveTrigger(Integer Handle) { Check(RequireDispatcher()->RemoveTrigger(Handle)); }

Byte TSerCustomComPort::ModemStatus() {
    TSerBaseDispatcher* dispatcher = RequireDispatcher();
    // The mask 0xFF keeps every bit, so change bits survive this call and are still set at the
    // next one.
    dispatcher->RefreshModemStatus(0xFF);
    return dispatcher->ModemStatus();
}

// Trace and log.

namespace {

// Applies one trace or log state change to an open dispatcher; returns the new state.
template <class Begin, class End, class Resume, class Pause, class Clear, class Write>
TTraceLogState ApplyState(TTraceLogState current, TTraceLogState wanted, Begin begin, End end, Resume resume,
                          Pause pause, Clear clear, Write write) {
    // A paused recording still counts as active: it can be ended, written out or cleared.
    const bool active = current == tlOn || current == tlPause;
    switch (wanted) {
    case tlOff:
        if (!active) return current;
        end();
        return tlOff;
    case tlOn:
        // Only a paused recording is resumed; from any other state a new one begins.
        if (current == tlPause)
            resume();
        else
            begin();
        return tlOn;
    case tlDump:
    case tlAppend:
        // With nothing recorded there is nothing to write, and the state stays as it was.
        if (!active) return current;
        resume();
        // Dump and append differ only in this flag, and both leave the recording off.
        write(wanted == tlAppend);
        return tlOff;
    case tlClear:
        if (active) clear();
        return current;
    case tlPause:
        if (current != tlOn) return current;
        pause();
        return tlPause;
    }
    return current;
}

}  // namespace

void TSerCustomComPort::SetTracing(TTraceLogState Value) {
    if (Closing()) return;
    // On a port that is not open only the wish to record is kept: tlOn is remembered, and any
    // other value, even tlPause or tlDump, becomes tlOff.
    if (portState_ != psOpen || dispatcher_ == nullptr) {
        tracing_ = Value == tlOn ? tlOn : tlOff;
        return;
    }
    // force_ lets the current value be applied again, which this test would otherwise skip.
    if (Value == tracing_ && !force_) return;
    TSerBaseDispatcher* d = dispatcher_.get();
    // A forced tlOn is presented as coming from tlOff, so that BeginTrace runs even if tracing_
    // already says tlOn or tlPause.
    tracing_ = ApplyState(
        force_ && Value == tlOn ? tlOff : tracing_, Value, [&] { Check(d->BeginTrace(traceSize_)); },
        [&] { d->EndTrace(); }, [&] { d->ResumeTrace(); }, [&] { d->PauseTrace(); }, [&] { d->ClearTrace(); },
        [&](bool append) {
            // Set before the write because an exception from Check would skip the assignment of
            // ApplyState's result and leave the old state standing.
            tracing_ = tlOff;
            Check(d->WriteTraceFile(traceName_, append, traceHex_, traceAllHex_));
        });
}

// Follows the same rules as SetTracing, with the log's own size, file name and hex options.
void TSerCustomComPort::SetLogging(TTraceLogState Value) {
    if (Closing()) return;
    if (portState_ != psOpen || dispatcher_ == nullptr) {
        logging_ = Value == tlOn ? tlOn : tlOff;
        return;
    }
    if (Value == logging_ && !force_) return;
    TSerBaseDispatcher* d = dispatcher_.get();
    logging_ = ApplyState(
        force_ && Value == tlOn ? tlOff : logging_, Value, [&] { Check(d->BeginLog(logSize_)); }, [&] { d->EndLog(); },
        [&] { d->ResumeLog(); }, [&] { d->PauseLog(); }, [&] { d->ClearLog(); },
        [&](bool append) {
            logging_ = tlOff;
            Check(d->WriteLogFile(logName_, append, logHex_, logAllHex_));
        });
}

void TSerCustomComPort::SetTraceSize(Cardinal Value) {
    traceSize_ = std::min<Cardinal>(Value, kMaxTraceSize);
    // The size is handed over only by BeginTrace, so an active trace is ended and begun again to
    // take it; otherwise the new size waits for the next start.
    if (portState_ == psOpen && dispatcher_ != nullptr && dispatcher_->TraceActive()) {
        dispatcher_->EndTrace();
        Check(dispatcher_->BeginTrace(traceSize_));
        tracing_ = tlOn;
    }
}

void TSerCustomComPort::SetLogSize(Cardinal Value) {
    logSize_ = std::min<Cardinal>(Value, kMaxLogSize);
    // As with the trace, an active log has to restart before the new size applies.
    if (portState_ == psOpen && dispatcher_ != nullptr && dispatcher_->LogActive()) {
        dispatcher_->EndLog();
        Check(dispatcher_->BeginLog(logSize_));
        logging_ = tlOn;
    }
}
