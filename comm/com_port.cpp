// TSerCustomComPort: settings, opening and closing.
#include "comm/ser_com_port.h"

#include "comm/com_select_form.h"
#include "comm/ser_win32_dispatcher.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/wait_messages.h"

// Publishes the serial port component's properties and carries out its settings, opening and
// closing. Setters keep their value in a field and, while the port is open, hand it to the
// dispatcher, which OpenPort creates and a finished close destroys. portState_ runs from psClosed
// to psOpen, through psClosing and back, while open_ holds what Open reports. SetOpen chooses
// between recording a request, opening, closing and postponing. A close from inside one of the
// port's own handlers is completed later by FinishDeferredClose, which then carries out any
// reopening asked for meanwhile.
QV_DEFINE_CLASS(TSerBaseComponent) {
    c.Property(L"Version", &TSerBaseComponent::Version, &TSerBaseComponent::SetVersion).Stored(false);
}

QV_DEFINE_CLASS(TSerCustomComPort) {}

QV_DEFINE_CLASS(TSerComPort) {
    using T = TSerComPort;
    // As in VCL streaming, a default is the value left out when saving and does not initialise the
    // field, so each one has to agree with the field's initial value.
    c.Property(L"DeviceLayer", &T::DeviceLayer, &T::SetDeviceLayer).Default(dlWin32);
    c.Property(L"ComNumber", &T::ComNumber, &T::SetComNumber).Default(Word(0));
    c.Property(L"Baud", &T::Baud, &T::SetBaud).Default(Integer(19200));
    c.Property(L"PromptForPort", &T::PromptForPort, &T::SetPromptForPort).Default(true);
    c.Property(L"Parity", &T::Parity, &T::SetParity).Default(pNone);
    c.Property(L"DataBits", &T::DataBits, &T::SetDataBits).Default(Word(8));
    c.Property(L"StopBits", &T::StopBits, &T::SetStopBits).Default(Word(1));
    c.Property(L"InSize", &T::InSize, &T::SetInSize).Default(Word(4096));
    c.Property(L"OutSize", &T::OutSize, &T::SetOutSize).Default(Word(4096));
    c.Property(L"AutoOpen", &T::AutoOpen, &T::SetAutoOpen).Default(true);
    c.Property(L"Open", &T::Open, &T::SetOpen).Default(false);
    c.Property(L"DTR", &T::DTR, &T::SetDTR).Default(true);
    c.Property(L"RTS", &T::RTS, &T::SetRTS).Default(true);
    c.Property(L"HWFlowOptions", &T::HWFlowOptions, &T::SetHWFlowOptions);
    c.Property(L"SWFlowOptions", &T::SWFlowOptions, &T::SetSWFlowOptions).Default(swfNone);
    c.Property(L"XOnChar", &T::XOnChar, &T::SetXOnChar).Default(char(17));
    c.Property(L"XOffChar", &T::XOffChar, &T::SetXOffChar).Default(char(19));
    // Zero means no limit has been chosen: turning flow control on replaces it with a percentage
    // of InSize. SetBufferFull also checks against the current input size, so InSize has to be set
    // first or the value is cut against the old size.
    c.Property(L"BufferFull", &T::BufferFull, &T::SetBufferFull).Default(Word(0));
    c.Property(L"BufferResume", &T::BufferResume, &T::SetBufferResume).Default(Word(0));
    c.Property(L"Tracing", &T::Tracing, &T::SetTracing).Default(tlOff);
    c.Property(L"Logging", &T::Logging, &T::SetLogging).Default(tlOff);
    c.Property(L"TraceSize", &T::TraceSize, &T::SetTraceSize).Default(Cardinal(10000));
    c.Property(L"LogSize", &T::LogSize, &T::SetLogSize).Default(Cardinal(10000));
    c.Property(L"TraceName", &T::TraceName, &T::SetTraceName).Default(L"SERIAL.TRC");
    c.Property(L"LogName", &T::LogName, &T::SetLogName).Default(L"SERIAL.LOG");
    c.Property(L"TraceHex", &T::TraceHex, &T::SetTraceHex).Default(true);
    c.Property(L"TraceAllHex", &T::TraceAllHex, &T::SetTraceAllHex).Default(false);
    c.Property(L"LogHex", &T::LogHex, &T::SetLogHex).Default(true);
    c.Property(L"LogAllHex", &T::LogAllHex, &T::SetLogAllHex).Default(false);
    c.Property(L"UseMSRShadow", &T::UseMSRShadow, &T::SetUseMSRShadow).Default(true);
    c.Property(L"UseEventWord", &T::UseEventWord, &T::SetUseEventWord).Default(true);
    c.Property(L"CommNotificationLevel", &T::CommNotificationLevel, &T::SetCommNotificationLevel).Default(Word(10));
    c.Property(L"TapiMode", &T::TapiMode, &T::SetTapiMode).Default(TTapiMode::tmAuto);
    c.Property(L"RS485Mode", &T::RS485Mode, &T::SetRS485Mode).Default(false);
    c.Property(L"OnPortOpen", &T::OnPortOpen, &T::SetOnPortOpen);
    c.Property(L"OnPortClose", &T::OnPortClose, &T::SetOnPortClose);
    c.Property(L"OnTrigger", &T::OnTrigger, &T::SetOnTrigger);
    c.Property(L"OnTriggerAvail", &T::OnTriggerAvail, &T::SetOnTriggerAvail);
    c.Property(L"OnTriggerData", &T::OnTriggerData, &T::SetOnTriggerData);
    c.Property(L"OnTriggerStatus", &T::OnTriggerStatus, &T::SetOnTriggerStatus);
    c.Property(L"OnTriggerTimer", &T::OnTriggerTimer, &T::SetOnTriggerTimer);
    c.Property(L"OnTriggerLineError", &T::OnTriggerLineError, &T::SetOnTriggerLineError);
    c.Property(L"OnTriggerModemStatus", &T::OnTriggerModemStatus, &T::SetOnTriggerModemStatus);
    c.Property(L"OnTriggerOutbuffFree", &T::OnTriggerOutbuffFree, &T::SetOnTriggerOutbuffFree);
    c.Property(L"OnTriggerOutbuffUsed", &T::OnTriggerOutbuffUsed, &T::SetOnTriggerOutbuffUsed);
    c.Property(L"OnTriggerOutSent", &T::OnTriggerOutSent, &T::SetOnTriggerOutSent);
}

namespace {

// A static inside the function is built on first use, so a prompt can be installed even from
// another unit's static initialisation.
TSerPortPrompt& PortPrompt() {
    static TSerPortPrompt prompt;
    return prompt;
}

// Shows the port selection form; the chosen number, or 0 when cancelled.
int AskForPort() {
    std::unique_ptr<TComSelectForm> form(CreateForm<TComSelectForm>(nullptr));
    return form->ShowModal() == mrOk ? form->SelectedPortNumber() : 0;
}

// Rounds to the nearest whole number: 10 percent of 4096 is (40960 + 50) / 100 = 410, where plain
// division would give 409. The work is done in int, so a full Word times 90 does not overflow.
int Percent(int value, int percent) { return (value * percent + 50) / 100; }

}  // namespace

// Installing an empty prompt brings back the built-in selection form, because EnsurePortNumber
// tests the prompt before calling it.
void SetSerPortPrompt(TSerPortPrompt prompt) { PortPrompt() = std::move(prompt); }

TSerCustomComPort::TSerCustomComPort(TComponent* AOwner) : TSerBaseComponent(AOwner) {}

TSerCustomComPort::~TSerCustomComPort() {
    // No user code runs for a component being freed.
    onTrigger_ = nullptr;
    onTriggerAvail_ = nullptr;
    onTriggerData_ = nullptr;
    onTriggerStatus_ = nullptr;
    onTriggerTimer_ = nullptr;
    onTriggerLineError_ = nullptr;
    onTriggerModemStatus_ = nullptr;
    onTriggerOutbuffFree_ = nullptr;
    onTriggerOutbuffUsed_ = nullptr;
    onTriggerOutSent_ = nullptr;
    onPortOpen_ = nullptr;
    onPortClose_ = nullptr;
    // An exception leaving a destructor would end the program, so a failing close is swallowed
    // here.
    try {
        if (portState_ == psOpen) ClosePort();
    } catch (...) {
    }
    // A completed ClosePort has already released the dispatcher. One is still here if the close
    // was deferred, was already under way, or threw before reaching its end.
    if (dispatcher_ != nullptr) {
        // A close still finishing: the threads are ending on their own.
        dispatcher_.reset();
        SetupPortWindow(false);
    }
}

// In both states SetOpen only records the wanted value and does not touch a device.
bool TSerCustomComPort::DesigningOrLoading() const {
    const TComponentState state = ComponentState();
    return state.Contains(csDesigning) || state.Contains(csLoading);
}

int TSerCustomComPort::Check(int code) { return RaiseForCode(code, ComponentState().Contains(csLoading)); }

// Carries out an Open that was read from the form, now that all the other settings have arrived.
// The inherited call comes first because, as in the VCL, it ends the loading state; until then
// SetOpen would merely record the request again.
void TSerCustomComPort::Loaded() {
    inherited::Loaded();
    if (openWhenLoaded_) {
        openWhenLoaded_ = false;
        // SetOpen left this true while loading. Without the reset the call below would see no
        // change and return without opening.
        open_ = false;
        try {
            SetOpen(true);
        } catch (const std::exception& error) {
            // A port that cannot be opened does not stop its form from loading: Open reads false
            // and the message goes to the debugger output.
            open_ = false;
            if (auto* e = dynamic_cast<const Exception*>(&error)) OutputDebugStringW(e->Message().c_str());
        }
    }
}

// Copies the fields directly instead of through the setters, so no value reaches a dispatcher from
// here, and then closes this port; the copied settings take effect at the next open. A source of
// another type is ignored without an error.
void TSerCustomComPort::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TSerCustomComPort*>(Source);
    if (source == nullptr) return;
    if (source->dispatcher_ != nullptr && source->portState_ == psOpen)
        source->dispatcher_->SaveTriggers(savedTriggers_);
    force_ = source->force_;
    deviceLayer_ = source->deviceLayer_;
    comNumber_ = source->comNumber_;
    baud_ = source->baud_;
    parity_ = source->parity_;
    dataBits_ = source->dataBits_;
    stopBits_ = source->stopBits_;
    inSize_ = source->inSize_;
    outSize_ = source->outSize_;
    autoOpen_ = source->autoOpen_;
    promptForPort_ = source->promptForPort_;
    rs485Mode_ = source->rs485Mode_;
    priorityBoost_ = source->priorityBoost_;
    dtr_ = source->dtr_;
    rts_ = source->rts_;
    bufferFull_ = source->bufferFull_;
    bufferResume_ = source->bufferResume_;
    hwFlowOptions_ = source->hwFlowOptions_;
    swFlowOptions_ = source->swFlowOptions_;
    xOnChar_ = source->xOnChar_;
    xOffChar_ = source->xOffChar_;
    // Only on and off are lasting states. Any other value, such as the tlDump request made by
    // ClosePort, is copied as off.
    tracing_ = source->tracing_ == tlOn ? tlOn : tlOff;
    logging_ = source->logging_ == tlOn ? tlOn : tlOff;
    traceSize_ = source->traceSize_;
    logSize_ = source->logSize_;
    traceName_ = source->traceName_;
    logName_ = source->logName_;
    traceHex_ = source->traceHex_;
    traceAllHex_ = source->traceAllHex_;
    logHex_ = source->logHex_;
    logAllHex_ = source->logAllHex_;
    lengthTrigger_ = source->lengthTrigger_;
    onTrigger_ = source->onTrigger_;
    onTriggerAvail_ = source->onTriggerAvail_;
    onTriggerData_ = source->onTriggerData_;
    onTriggerStatus_ = source->onTriggerStatus_;
    onTriggerTimer_ = source->onTriggerTimer_;
    onPortOpen_ = source->onPortOpen_;
    onPortClose_ = source->onPortClose_;
    tapiMode_ = source->tapiMode_;
    SetOpen(false);
}

// Line settings.

void TSerCustomComPort::SetDeviceLayer(TDeviceLayer Value) {
    // The layer can change only while the port is fully closed, and only to dlWin32; any other
    // request is ignored silently.
    if (Value == deviceLayer_ || portState_ != psClosed || Value != dlWin32) return;
    deviceLayer_ = Value;
    DeviceLayerChanged();
}

// Sends all four line settings together, so changing one repeats the other three. The callers
// store their field first, so the new value stays in the field even if Check raises. On a closed
// port nothing is sent, and OpenThroughDispatcher passes the fields later.
void TSerCustomComPort::ApplyLine() {
    if (portState_ == psOpen && dispatcher_ != nullptr)
        Check(dispatcher_->ApplyLineSettings(baud_, parity_, stopBits_, dataBits_));
}

void TSerCustomComPort::SetBaud(Integer Value) {
    baud_ = Value;
    ApplyLine();
}

void TSerCustomComPort::SetParity(TParity Value) {
    parity_ = Value;
    ApplyLine();
}

void TSerCustomComPort::SetDataBits(Word Value) {
    dataBits_ = Value;
    ApplyLine();
}

void TSerCustomComPort::SetStopBits(Word Value) {
    stopBits_ = Value;
    ApplyLine();
}

void TSerCustomComPort::SetInSize(Word Value) {
    inSize_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) Check(dispatcher_->ResizeQueues(inSize_, outSize_));
}

void TSerCustomComPort::SetOutSize(Word Value) {
    outSize_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) Check(dispatcher_->ResizeQueues(inSize_, outSize_));
}

// An open port moves to the new number by closing and opening again, with its triggers, tracing
// and logging carried across. In any other state, including psClosing, the number is just stored
// for the next open.
void TSerCustomComPort::SetComNumber(Word Value) {
    if (Value == comNumber_) return;
    if (portState_ != psOpen) {
        comNumber_ = Value;
        return;
    }
    TSerTriggerCopy triggers;
    dispatcher_->SaveTriggers(triggers);
    // Read before ClosePort, whose dump request goes through the same setters and may change these
    // fields.
    const TTraceLogState tracing = tracing_;
    const TTraceLogState logging = logging_;
    ClosePort();
    comNumber_ = Value;
    // Off during the reopening, so OpenPort does not start them itself; the two calls after it
    // bring back the remembered states.
    tracing_ = tlOff;
    logging_ = tlOff;
    OpenPort();
    SetTracing(tracing);
    SetLogging(logging);
    if (dispatcher_ != nullptr) dispatcher_->RestoreTriggers(triggers);
}

// On an open port the field follows the device: 0 stores the value, a negative code goes to Check,
// and a positive one leaves the field unchanged without an error. On a closed port the value is
// kept for OpenPort.
void TSerCustomComPort::SetDTR(bool Value) {
    if (portState_ == psOpen && dispatcher_ != nullptr) {
        const int result = dispatcher_->SetDTRLine(Value);
        if (result == 0)
            dtr_ = Value;
        else if (result < 0)
            Check(result);
    } else {
        dtr_ = Value;
    }
}

// Treats result codes as SetDTR does. SetRS485Mode also calls this to lower the line.
void TSerCustomComPort::SetRTS(bool Value) {
    if (portState_ == psOpen && dispatcher_ != nullptr) {
        const int result = dispatcher_->SetRTSLine(Value);
        if (result == 0)
            rts_ = Value;
        else if (result < 0)
            Check(result);
    } else {
        rts_ = Value;
    }
}

// Flow control.

void TSerCustomComPort::SetHWFlowOptions(THWFlowOptionSet Value) {
    if (!Value.Empty()) {
        // Missing or impossible limits are filled in before use. With InSize 4096 and both limits
        // 0, full becomes 3686 and resume 410. Full has to be settled first, because resume is
        // checked against it.
        if (bufferFull_ == 0 || bufferFull_ > inSize_) bufferFull_ = static_cast<Word>(Percent(inSize_, 90));
        if (bufferResume_ == 0 || bufferResume_ > bufferFull_) bufferResume_ = static_cast<Word>(Percent(inSize_, 10));
    }
    if (portState_ == psOpen && dispatcher_ != nullptr) {
        Cardinal options = 0;
        if (Value.Contains(hwfUseDTR)) options |= kHwUseDTR;
        if (Value.Contains(hwfUseRTS)) options |= kHwUseRTS;
        if (Value.Contains(hwfRequireDSR)) options |= kHwRequireDSR;
        if (Value.Contains(hwfRequireCTS)) options |= kHwRequireCTS;
        Check(dispatcher_->SetHardwareFlow(bufferFull_, bufferResume_, options));
    }
    // Stored after Check, so options the dispatcher refuses do not replace the old ones, although
    // limits filled in above remain.
    hwFlowOptions_ = Value;
    // RS-485 mode and flow control over RTS or CTS exclude each other; SetRS485Mode removes these
    // two options in the other direction.
    if (Value.Contains(hwfUseRTS) || Value.Contains(hwfRequireCTS)) rs485Mode_ = false;
}

void TSerCustomComPort::SetSWFlowOptions(TSWFlowOptions Value) {
    // Stays 0 for swfNone, which leaves the limits alone and clears software flow control on an
    // open port.
    Cardinal options = 0;
    if (Value == swfReceive) options = kSwReceive;
    if (Value == swfTransmit) options = kSwTransmit;
    if (Value == swfBoth) options = kSwReceive | kSwTransmit;
    if (options != 0) {
        // Uses the same two fields as hardware flow control but other percentages: 4096 gives 3072
        // and 1024. Limits that the hardware options have already filled in are valid here and are
        // kept.
        if (bufferFull_ == 0 || bufferFull_ > inSize_) bufferFull_ = static_cast<Word>(Percent(inSize_, 75));
        if (bufferResume_ == 0 || bufferResume_ > bufferFull_) bufferResume_ = static_cast<Word>(Percent(inSize_, 25));
    }
    if (portState_ == psOpen && dispatcher_ != nullptr) {
        if (options != 0)
            Check(dispatcher_->SetSoftwareFlow(bufferFull_, bufferResume_, options));
        else
            Check(dispatcher_->ClearSoftwareFlow());
    }
    swFlowOptions_ = Value;
}

// Runs both flow setters again with their current options so that changed limits reach an open
// dispatcher. Hardware goes first, so when both kinds are on and a limit is 0, the hardware
// percentages win. A limit set to 0 while flow control is on is therefore replaced at once.
void TSerCustomComPort::ApplyFlow() {
    const bool forced = force_;
    force_ = true;
    SetHWFlowOptions(hwFlowOptions_);
    SetSWFlowOptions(swFlowOptions_);
    force_ = forced;
}

void TSerCustomComPort::SetBufferFull(Word Value) {
    // Within the buffer, as the hardware flow options set it: a value cut to 90
    // percent of itself could still pass it and be cut again at every load.
    if (Value > inSize_) Value = static_cast<Word>(Percent(inSize_, 90));
    bufferFull_ = Value;
    ApplyFlow();
}

void TSerCustomComPort::SetBufferResume(Word Value) {
    // With a full limit of 3686, a resume of 4000 becomes 369. While the full limit is still 0,
    // any resume value is cut to 0 and is chosen when flow control is turned on.
    if (Value > bufferFull_) Value = static_cast<Word>(Percent(bufferFull_, 10));
    bufferResume_ = Value;
    ApplyFlow();
}

void TSerCustomComPort::SetXOnChar(char Value) {
    xOnChar_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) Check(dispatcher_->SetFlowChars(xOnChar_, xOffChar_));
}

void TSerCustomComPort::SetXOffChar(char Value) {
    xOffChar_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) Check(dispatcher_->SetFlowChars(xOnChar_, xOffChar_));
}

void TSerCustomComPort::SetRS485Mode(bool Value) {
    rs485Mode_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) dispatcher_->SetRS485Mode(Value);
    // Takes RTS and CTS out of flow control and lowers RTS. Turning the mode off does not bring
    // the removed options back.
    if (Value) {
        hwFlowOptions_.Exclude(hwfUseRTS);
        hwFlowOptions_.Exclude(hwfRequireCTS);
        SetRTS(false);
    }
}

void TSerCustomComPort::SetPriorityBoost(Integer Value) {
    priorityBoost_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) dispatcher_->ApplyPriorityBoost(Value);
}

void TSerCustomComPort::SetUseEventWord(bool Value) {
    useEventWord_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) dispatcher_->SetOptionFlag(4, Value);
}

void TSerCustomComPort::SetLengthTrigger(Word Value) {
    lengthTrigger_ = Value;
    if (portState_ == psOpen && dispatcher_ != nullptr) dispatcher_->SetLengthTrigger(Value);
}

// Opening and closing.

void TSerCustomComPort::SetOpen(bool Value) {
    // Compares with open_, not portState_. ClosePort clears open_ early, so a request to open
    // during a close gets past this test.
    if (Value == open_) return;
    if (DesigningOrLoading()) {
        open_ = Value;
        // Remembered separately because Loaded has to reset open_ before it can open the port.
        if (Value) openWhenLoaded_ = true;
        return;
    }
    if (!Value) {
        openPending_ = false;
        ClosePort();
    } else if (portState_ != psClosed) {
        // The old dispatcher is still closing, so the request waits for FinishDeferredClose; Open
        // keeps reading false until then.
        openPending_ = true;
    } else {
        OpenPort();
    }
}

// A number already set is used without asking. Otherwise the installed prompt, or else the
// built-in form, supplies one, and zero or less counts as cancelled. The choice is stored, so
// later opens do not ask again.
void TSerCustomComPort::EnsurePortNumber() {
    if (comNumber_ != 0) return;
    if (!promptForPort_) Check(ecNoPortSelected);
    const int chosen = PortPrompt() ? PortPrompt()() : AskForPort();
    if (chosen <= 0) Check(ecNoPortSelected);
    comNumber_ = static_cast<Word>(chosen);
}

// The caller owns the returned dispatcher. The device name is built from the current port number,
// for example COM3 for 3.
TSerBaseDispatcher* TSerCustomComPort::MakeDispatcher() {
    if (deviceLayer_ != dlWin32) Check(ecNullApi);
    TSerBaseDispatcher* dispatcher = tapiMode_ == TTapiMode::tmOn
                                         ? new TSerTAPI32Dispatcher(this, tapiHandle_)
                                         : static_cast<TSerBaseDispatcher*>(new TSerWin32Dispatcher(this));
    dispatcher->SetDeviceName(L"COM" + std::to_wstring(comNumber_));
    return dispatcher;
}

int TSerCustomComPort::OpenThroughDispatcher() {
    Cardinal flags = 0;
    if (dtr_) flags |= kOpenDTR;
    if (rts_) flags |= kOpenRTS;
    if (hwFlowOptions_.Contains(hwfUseDTR)) flags |= kOpenAutoDTR;
    if (hwFlowOptions_.Contains(hwfUseRTS)) flags |= kOpenAutoRTS;
    // In TAPI mode the dispatcher already received the line's handle when it was made, so no
    // device name is given.
    const String name = tapiMode_ == TTapiMode::tmOn ? String() : ComDeviceName(comNumber_);
    return dispatcher_->OpenLine(name, baud_, flags, outSize_, inSize_, stopBits_, dataBits_, parity_);
}

// Opens the port in a fixed order: port number, dispatcher, device, then the settings that need an
// open device. The event comes last, when everything is in place.
void TSerCustomComPort::OpenPort() {
    if (tapiMode_ != TTapiMode::tmOn) EnsurePortNumber();
    dispatcher_.reset(MakeDispatcher());
    // Runs on every way out until it is dismissed, so an exception at any later step leaves the
    // port closed, without dispatcher or window. It is set up after the dispatcher is made, since
    // a failure before that has opened nothing.
    TScopeExit undo([this] {
        force_ = false;
        open_ = false;
        portState_ = psClosed;
        SetupPortWindow(false);
        dispatcher_.reset();
    });
    if (tapiMode_ == TTapiMode::tmOn) {
        if (tapiHandle_ == nullptr) Check(ecNotOpenedByTapi);
    }
    int result = OpenThroughDispatcher();
    // Three raw results of OpenLine are turned into the component's own error codes; any other
    // nonzero result goes to Check as it is.
    if (result == -5) result = ecAlreadyOpen;
    if (result == -2 || result == -3) result = ecBadId;
    if (result != 0) Check(result);
    if (tapiMode_ == TTapiMode::tmOn) {
        // Here the line was set up outside this component, so the fields take over the settings
        // the device really has.
        int baud = 0, parity = 0, stop = 0, data = 0;
        dispatcher_->ReadLineSettings(baud, parity, stop, data);
        baud_ = baud;
        parity_ = static_cast<TParity>(parity);
        stopBits_ = static_cast<Word>(stop);
        dataBits_ = static_cast<Word>(data);
    }
    // Has to come before the setters below, because they pass values to the dispatcher only in
    // this state.
    portState_ = psOpen;
    RefreshHandlerFlags();
    force_ = true;
    const TTraceLogState tracing = tracing_, logging = logging_;
    // The new dispatcher has no trace or log running yet, so both setters start from off and are
    // then asked for the wanted state.
    tracing_ = logging_ = tlOff;
    SetTracing(tracing);
    SetLogging(logging);
    SetHWFlowOptions(hwFlowOptions_);
    SetSWFlowOptions(swFlowOptions_);
    Check(dispatcher_->SetFlowChars(xOnChar_, xOffChar_));
    dispatcher_->SetLengthTrigger(lengthTrigger_);
    // OpenLine set the lines already; a device without modem-control lines
    // refusing them again does not fail the open.
    dispatcher_->SetDTRLine(dtr_);
    // In RS-485 mode RTS is not set from the field.
    if (!rs485Mode_) dispatcher_->SetRTSLine(rts_);
    dispatcher_->SetOptionFlag(4, useEventWord_);
    dispatcher_->SetRS485Mode(rs485Mode_);
    dispatcher_->ApplyPriorityBoost(priorityBoost_);
    force_ = false;
    open_ = true;
    SetupPortWindow(true);
    // Brings back the triggers kept by the last close or by Assign. The copy is freed afterwards,
    // so it is used for one open only.
    if (savedTriggers_.Saved) {
        dispatcher_->RestoreTriggers(savedTriggers_);
        TSerBaseDispatcher::FreeTriggerCopy(savedTriggers_);
    }
    // From here on the port counts as open, so an exception from an OnPortOpen handler does not
    // undo the opening.
    undo.Dismiss();
    AnnouncePortOpened();
}

// Does nothing unless the port is fully open, so calling it again during a close is harmless.
void TSerCustomComPort::ClosePort() {
    if (portState_ != psOpen || dispatcher_ == nullptr) return;
    try {
        // Asked for while the dispatcher still exists and before the state changes.
        SetTracing(tlDump);
        SetLogging(tlDump);
    } catch (...) {
        // A trace file that cannot be written does not keep the port open.
    }
    // From now on the setters above only store their values and leave the dispatcher alone.
    portState_ = psClosing;
    // Open reads False from here on, so that opening again while the close
    // finishes is remembered and carried out after it.
    open_ = false;
    AnnouncePortClosing();
    // Taken before the line closes, so the next OpenPort can set the same triggers again.
    dispatcher_->SaveTriggers(savedTriggers_);
    // Only a close from inside one of this port's handlers must wait for the
    // notification to return; any other close waits for the threads here.
    const bool deferred = handlerDepth_ > 0 && dispatcher_->Notifying();
    dispatcher_->CloseLine(deferred);
    if (deferred && portWindow_ != nullptr) {
        // Posted instead of sent, so the running handler can return first. The dispatcher's handle
        // travels in the high word: handle 3 gives 0x30000.
        PostMessageW(portWindow_, SER_CLOSEPENDING, 0, static_cast<LPARAM>(dispatcher_->Handle()) << 16);
        HandleWaitMessage();
    } else {
        // Nothing is running inside a notification here, so window and dispatcher can go at once.
        SetupPortWindow(false);
        dispatcher_.reset();
        portState_ = psClosed;
        open_ = false;
    }
    // After a deferred close this runs while portState_ is still psClosing and the dispatcher
    // still exists.
    AnnouncePortClosed();
}

// Does the part of ClosePort that had to wait for the handler to return.
void TSerCustomComPort::FinishDeferredClose() {
    SetupPortWindow(false);
    dispatcher_.reset();
    // Has to be set before the reopening below, or SetOpen would find the port still closing and
    // only postpone the request again.
    portState_ = psClosed;
    open_ = false;
    if (openPending_) {
        // Cleared first, so a failing open does not leave an old request behind for a later close.
        openPending_ = false;
        SetOpen(true);
    }
}

void TSerCustomComPort::AnnouncePortOpened() { onPortOpen_(this); }

void TSerCustomComPort::AnnouncePortClosed() { onPortClose_(this); }
