// The serial port component. TSerCustomComPort holds the behaviour; TSerComPort
// publishes it. An open port owns a dispatcher (with its worker threads) and a
// hidden window on which the dispatcher's notifications arrive, so every event
// of the component runs on the user-interface thread.
#pragma once

#include <functional>
#include <memory>

#include "comm/ser_dispatcher.h"
#include "comm/ser_exceptions.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/component.h"
#include "framework/rtl/sets.h"

QV_ENUM(TDeviceLayer, dlWin32, dlWinsock)
QV_ENUM(TParity, pNone, pOdd, pEven, pMark, pSpace)
QV_ENUM(THWFlowOptions, hwfUseDTR, hwfUseRTS, hwfRequireDSR, hwfRequireCTS)
QV_SET(THWFlowOptionSet, THWFlowOptions)
QV_ENUM(TSWFlowOptions, swfNone, swfReceive, swfTransmit, swfBoth)
QV_ENUM(TTraceLogState, tlOff, tlOn, tlDump, tlAppend, tlClear, tlPause)
// Scoped: the window layer's transparent-mode values share the name tmAuto.
enum class TTapiMode { tmNone, tmAuto, tmOn, tmOff };
// The enum above is declared by hand, so its values are listed a second time here; a value added
// to one list has to be added to the other.
QV_ENUM_INFO(TTapiMode, tmNone, tmAuto, tmOn, tmOff)

class TSerCustomComPort;

using TTriggerEvent = TEvent<void(TObject* CP, Word Msg, Word TriggerHandle, Word Data)>;
using TTriggerAvailEvent = TEvent<void(TObject* CP, Word Count)>;
using TTriggerDataEvent = TEvent<void(TObject* CP, Word TriggerHandle)>;
using TTriggerStatusEvent = TEvent<void(TObject* CP, Word TriggerHandle)>;
using TTriggerTimerEvent = TEvent<void(TObject* CP, Word TriggerHandle)>;
using TTriggerLineErrorEvent = TEvent<void(TObject* CP, Word Error, bool LineBreak)>;

// Root of the library's components.
class TSerBaseComponent : public TComponent {
    QV_CLASS(TSerBaseComponent, TComponent)
public:
    explicit TSerBaseComponent(TComponent* AOwner) : TComponent(AOwner) {}
    String Version() const { return L"v4.05"; }
    // Ignores its argument, so Version() still reads v4.05 whatever is assigned.
    void SetVersion(const String&) {}
};

// What the component does with an exception raised by one of its event handlers
// on the user-interface thread; the application points it at its handler.
using TSerExceptionHandler = std::function<void(const std::exception&)>;
void SetSerExceptionHandler(TSerExceptionHandler handler);

// Asks the user for a port when a component without a port number opens with
// PromptForPort on: returns the chosen number, or 0 when cancelled. Unset, the
// port selection form (TComSelectForm) is shown modally.
using TSerPortPrompt = std::function<int()>;
void SetSerPortPrompt(TSerPortPrompt prompt);

// The getters return the fields below, not what the device reports, so settings can be read while
// no dispatcher exists. The steps of opening, closing and notifying are virtual, which lets a
// descendant replace one step and keep the rest.
class TSerCustomComPort : public TSerBaseComponent {
    QV_CLASS(TSerCustomComPort, TSerBaseComponent)
public:
    explicit TSerCustomComPort(TComponent* AOwner);
    ~TSerCustomComPort() override;

    void Assign(TPersistent* Source) override;

    // Settings.
    TDeviceLayer DeviceLayer() const { return deviceLayer_; }
    void SetDeviceLayer(TDeviceLayer Value);
    Word ComNumber() const { return comNumber_; }
    void SetComNumber(Word Value);
    Integer Baud() const { return baud_; }
    void SetBaud(Integer Value);
    bool PromptForPort() const { return promptForPort_; }
    // Only stored: it matters when a component without a port number is next opened.
    void SetPromptForPort(bool Value) { promptForPort_ = Value; }
    TParity Parity() const { return parity_; }
    void SetParity(TParity Value);
    Word DataBits() const { return dataBits_; }
    void SetDataBits(Word Value);
    Word StopBits() const { return stopBits_; }
    void SetStopBits(Word Value);
    Word InSize() const { return inSize_; }
    void SetInSize(Word Value);
    Word OutSize() const { return outSize_; }
    void SetOutSize(Word Value);
    bool AutoOpen() const { return autoOpen_; }
    // Only stores the flag; switching it on opens nothing by itself. A later data operation on a
    // closed port is what depends on it.
    void SetAutoOpen(bool Value) { autoOpen_ = Value; }
    // Reports open_, which is kept apart from portState_. Code in the class that must tell closing
    // from closed needs Closing() and IsOpenState() instead.
    bool Open() const { return open_; }
    void SetOpen(bool Value);
    bool DTR() const { return dtr_; }
    void SetDTR(bool Value);
    bool RTS() const { return rts_; }
    void SetRTS(bool Value);
    THWFlowOptionSet HWFlowOptions() const { return hwFlowOptions_; }
    void SetHWFlowOptions(THWFlowOptionSet Value);
    TSWFlowOptions SWFlowOptions() const { return swFlowOptions_; }
    void SetSWFlowOptions(TSWFlowOptions Value);
    char XOnChar() const { return xOnChar_; }
    void SetXOnChar(char Value);
    char XOffChar() const { return xOffChar_; }
    void SetXOffChar(char Value);
    Word BufferFull() const { return bufferFull_; }
    void SetBufferFull(Word Value);
    Word BufferResume() const { return bufferResume_; }
    void SetBufferResume(Word Value);
    TTraceLogState Tracing() const { return tracing_; }
    void SetTracing(TTraceLogState Value);
    TTraceLogState Logging() const { return logging_; }
    void SetLogging(TTraceLogState Value);
    Cardinal TraceSize() const { return traceSize_; }
    void SetTraceSize(Cardinal Value);
    Cardinal LogSize() const { return logSize_; }
    void SetLogSize(Cardinal Value);
    String TraceName() const { return traceName_; }
    // Only the name is stored, as with the hex flags further down: changing it writes no file.
    void SetTraceName(const String& Value) { traceName_ = Value; }
    String LogName() const { return logName_; }
    void SetLogName(const String& Value) { logName_ = Value; }
    bool TraceHex() const { return traceHex_; }
    void SetTraceHex(bool Value) { traceHex_ = Value; }
    bool TraceAllHex() const { return traceAllHex_; }
    void SetTraceAllHex(bool Value) { traceAllHex_ = Value; }
    bool LogHex() const { return logHex_; }
    void SetLogHex(bool Value) { logHex_ = Value; }
    bool LogAllHex() const { return logAllHex_; }
    void SetLogAllHex(bool Value) { logAllHex_ = Value; }
    // Constant and not virtual, so this still returns true when a descendant overrides the setter
    // below.
    bool UseMSRShadow() const { return true; }
    virtual void SetUseMSRShadow(bool) {}
    bool UseEventWord() const { return useEventWord_; }
    void SetUseEventWord(bool Value);
    Word CommNotificationLevel() const { return commNotificationLevel_; }
    void SetCommNotificationLevel(Word Value) { commNotificationLevel_ = Value; }
    TTapiMode TapiMode() const { return tapiMode_; }
    void SetTapiMode(TTapiMode Value) { tapiMode_ = Value; }
    bool RS485Mode() const { return rs485Mode_; }
    void SetRS485Mode(bool Value);
    Integer PriorityBoost() const { return priorityBoost_; }
    void SetPriorityBoost(Integer Value);
    HANDLE TapiHandle() const { return tapiHandle_; }
    // Keeps the bare handle value; replacing it here does not close the previous handle.
    void SetTapiHandle(HANDLE Value) { tapiHandle_ = Value; }
    Word LengthTrigger() const { return lengthTrigger_; }
    void SetLengthTrigger(Word Value);

    // Events.
    TNotifyEvent OnPortOpen() const { return onPortOpen_; }
    void SetOnPortOpen(TNotifyEvent Value) { onPortOpen_ = Value; }
    TNotifyEvent OnPortClose() const { return onPortClose_; }
    void SetOnPortClose(TNotifyEvent Value) { onPortClose_ = Value; }
    TTriggerEvent OnTrigger() const { return onTrigger_; }
    void SetOnTrigger(TTriggerEvent Value);
    TTriggerAvailEvent OnTriggerAvail() const { return onTriggerAvail_; }
    void SetOnTriggerAvail(TTriggerAvailEvent Value);
    TTriggerDataEvent OnTriggerData() const { return onTriggerData_; }
    void SetOnTriggerData(TTriggerDataEvent Value);
    TTriggerStatusEvent OnTriggerStatus() const { return onTriggerStatus_; }
    void SetOnTriggerStatus(TTriggerStatusEvent Value);
    TTriggerTimerEvent OnTriggerTimer() const { return onTriggerTimer_; }
    void SetOnTriggerTimer(TTriggerTimerEvent Value);
    TTriggerLineErrorEvent OnTriggerLineError() const { return onTriggerLineError_; }
    void SetOnTriggerLineError(TTriggerLineErrorEvent Value);
    TNotifyEvent OnTriggerModemStatus() const { return onTriggerModemStatus_; }
    void SetOnTriggerModemStatus(TNotifyEvent Value);
    TNotifyEvent OnTriggerOutbuffFree() const { return onTriggerOutbuffFree_; }
    void SetOnTriggerOutbuffFree(TNotifyEvent Value);
    TNotifyEvent OnTriggerOutbuffUsed() const { return onTriggerOutbuffUsed_; }
    void SetOnTriggerOutbuffUsed(TNotifyEvent Value);
    TNotifyEvent OnTriggerOutSent() const { return onTriggerOutSent_; }
    void SetOnTriggerOutSent(TNotifyEvent Value);

    // Data operations: a closed port opens itself while AutoOpen is on; failures raise.
    Integer WriteBlock(const void* Data, Word Len);
    bool ByteAvailable();
    Byte ReadByte();
    Integer PendingOutputCount();
    void DiscardInput();
    void DiscardOutput();
    // The Windows headers define Yield() as a macro, which would erase the name from this
    // declaration. comm/ser_dispatcher.h removes the macro, so it has to be included before this
    // class.
    virtual void Yield();

    // Triggers beyond the length trigger; handles come back in the trigger events.
    Integer AddTimerTrigger();
    Integer AddDataTrigger(const std::string& Data, bool IgnoreCase);
    Integer AddStatusTrigger(Integer Kind);
    // AddTimerTrigger takes no time, so a new timer gets its tick count here, together with its
    // active state.
    void SetTimerTrigger(Integer Handle, Cardinal Ticks, bool Activate);
    // The kind was chosen in AddStatusTrigger; Value and the active state are supplied here, for
    // the handle that call returned.
    void SetStatusTrigger(Integer Handle, Word Value, bool Activate);
    void RemoveTrigger(Integer Handle);
    // In the dispatcher's modem-status byte the high four bits are the current lines and the low
    // four the changes: 0x11 is CTS on and just changed, 0x10 is CTS on without a change.
    Byte ModemStatus();

    // The dispatcher of the open port (opening it while AutoOpen is on), or none.
    TSerBaseDispatcher* CurrentDispatcher();
    TSerBaseDispatcher* RequireDispatcher();
    HWND PortWindow() const { return portWindow_; }

    // Called by the port window on the user-interface thread.
    virtual void HandleTrigger(Word Msg, Word TriggerHandle, Word Data);
    // The parameters of this and the following notifications are those of the matching event type
    // without its CP argument, so a change to one signature must be carried to the other.
    virtual void NotifyAvail(Word Count);
    virtual void NotifyData(Word TriggerHandle);
    virtual void NotifyStatus(Word TriggerHandle);
    virtual void NotifyTimer(Word TriggerHandle);
    virtual void NotifyLineError(Word Error, bool LineBreak);
    virtual void NotifyModemStatus();
    virtual void NotifyOutbuffFree();
    virtual void NotifyOutbuffUsed();
    virtual void NotifyOutSent();
    // No event property of this class corresponds to this notification; a descendant that wants
    // the character overrides it.
    virtual void NotifyWaitChar(char C);
    // Completes a close that was asked for inside an event handler. The dispatcher cannot release
    // its threads and buffers until the running notification has returned, so that part of the
    // close has to wait.
    void FinishDeferredClose();

protected:
    void Loaded() override;
    // Returns a bare pointer, while dispatcher_ is a unique_ptr with the default deleter: an
    // override must return an object created with new that nothing else owns.
    virtual TSerBaseDispatcher* MakeDispatcher();
    // Does nothing here, like AnnouncePortClosing() below; an override has no inherited work to
    // call.
    virtual void DeviceLayerChanged() {}
    virtual int OpenThroughDispatcher();
    virtual void SetupPortWindow(bool Create);
    virtual void EnsurePortNumber();
    virtual void RefreshHandlerFlags();
    virtual void ClosePort();
    virtual void OpenPort();
    virtual void AnnouncePortOpened();
    virtual void AnnouncePortClosed();
    virtual void AnnouncePortClosing() {}

    // Stands between two conventions: dispatcher operations return a code and never raise, while
    // this component's data operations raise on failure. A result of 12 is a count to be passed
    // on; -1002 is a failure.
    int Check(int code);
    // Closing() and IsOpenState() are both false on a closed port, so neither is the opposite of
    // the other.
    bool Closing() const { return portState_ == psClosing; }
    bool IsOpenState() const { return portState_ == psOpen; }
    bool DesigningOrLoading() const;
    void ApplyLine();
    // The dispatcher sets hardware and software flow control in separate calls, and both take a
    // full and a resume level. This class has one pair of levels, bufferFull_ and bufferResume_,
    // for the two.
    void ApplyFlow();

    enum TPortState { psClosed = 0, psClosing = 1, psOpen = 2 };

    TDeviceLayer deviceLayer_ = dlWin32;
    // 0 means that no port is chosen. The port prompt also returns 0 when cancelled, so a
    // cancelled prompt leaves nothing that could be mistaken for a port.
    Word comNumber_ = 0;
    Integer baud_ = 19200;
    bool promptForPort_ = true;
    TParity parity_ = pNone;
    Word dataBits_ = 8;
    Word stopBits_ = 1;
    // Separate from the dispatcher's input ring, whose size is the constant kInputRingSize (8192)
    // whatever is set here.
    Word inSize_ = 4096;
    Word outSize_ = 4096;
    bool autoOpen_ = true;
    bool open_ = false;
    bool dtr_ = true;
    bool rts_ = true;
    // The ordinals of THWFlowOptions follow the order of the dispatcher's kHw bits: hwfUseRTS (1)
    // and hwfRequireCTS (3) correspond to 2 and 8, together 10. Reordering the enum would break
    // that match.
    THWFlowOptionSet hwFlowOptions_;
    // These ordinals are not the dispatcher's bits: swfReceive is 1 but kSwReceive is 2, and
    // swfTransmit is 2 but kSwTransmit is 1. A plain cast would swap the directions; only swfNone
    // (0) and swfBoth (3) agree.
    TSWFlowOptions swFlowOptions_ = swfNone;
    // 17 and 19 are the ASCII controls DC1 and DC3, the customary XON and XOFF. Binary data can
    // contain the same values, which software flow control cannot tell from its own signals.
    char xOnChar_ = 17;
    char xOffChar_ = 19;
    Word bufferFull_ = 0;
    Word bufferResume_ = 0;
    TTraceLogState tracing_ = tlOff;
    TTraceLogState logging_ = tlOff;
    Cardinal traceSize_ = 10000;
    Cardinal logSize_ = 10000;
    String traceName_ = L"SERIAL.TRC";
    String logName_ = L"SERIAL.LOG";
    bool traceHex_ = true;
    bool traceAllHex_ = false;
    bool logHex_ = true;
    bool logAllHex_ = false;
    bool useEventWord_ = true;
    Word commNotificationLevel_ = 10;
    TTapiMode tapiMode_ = TTapiMode::tmAuto;
    bool rs485Mode_ = false;
    Integer priorityBoost_ = 0;
    HANDLE tapiHandle_ = nullptr;
    Word lengthTrigger_ = 1;

    TPortState portState_ = psClosed;
    // Owns the dispatcher. Destroying it first takes it off the dispatcher list, so notifications
    // still on their way find no dispatcher and are dropped.
    std::unique_ptr<TSerBaseDispatcher> dispatcher_;
    // A bare window handle with no automatic cleanup. Win32 lets only the creating thread destroy
    // a window, so creation and removal belong on the same thread.
    HWND portWindow_ = nullptr;
    bool force_ = false;
    // A counter and not a flag, because handlers can nest: when an inner one returns, 2 drops to 1
    // and the port still counts as inside a handler.
    int handlerDepth_ = 0;  // inside one of this port's event handlers
    friend struct TSerHandlerScope;
    bool openWhenLoaded_ = false;
    bool openPending_ = false;
    // Kept in the component so that the triggers can outlive the dispatcher they were saved from
    // and be restored into the next one. FreeTriggerCopy is static, so the copy can be released
    // with no dispatcher alive.
    TSerTriggerCopy savedTriggers_;

    TNotifyEvent onPortOpen_, onPortClose_, onTriggerModemStatus_, onTriggerOutbuffFree_, onTriggerOutbuffUsed_,
        onTriggerOutSent_;
    TTriggerEvent onTrigger_;
    TTriggerAvailEvent onTriggerAvail_;
    TTriggerDataEvent onTriggerData_;
    TTriggerStatusEvent onTriggerStatus_;
    TTriggerTimerEvent onTriggerTimer_;
    TTriggerLineErrorEvent onTriggerLineError_;
};

class TSerComPort : public TSerCustomComPort {
    QV_CLASS(TSerComPort, TSerCustomComPort)
public:
    explicit TSerComPort(TComponent* AOwner) : TSerCustomComPort(AOwner) {}
};
