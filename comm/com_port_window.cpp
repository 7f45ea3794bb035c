// The hidden port window: the dispatcher's notifications arrive here, on the
// user-interface thread, and become the component's events.
#include "comm/ser_com_port.h"

// Marks a port as running its handlers for one notification.
struct TSerHandlerScope {
    // The depth is a counter, not a flag, so nested notifications balance out. The destructor
    // lowers it even when a handler throws, and the port must outlive the scope.
    explicit TSerHandlerScope(TSerCustomComPort* port) : port_(port) { ++port_->handlerDepth_; }
    ~TSerHandlerScope() { --port_->handlerDepth_; }
    TSerCustomComPort* port_;
};

namespace {

constexpr wchar_t kPortWindowClass[] = L"awComWindow";

// Lives as long as the process: a port closed at exit, when the units still
// started are stopped, may report through it after the static objects are gone.
TSerExceptionHandler& ExceptionHandler() {
    static auto* handler = new TSerExceptionHandler;
    return *handler;
}

DWORD MainThreadId() {
    static const DWORD id = GetCurrentThreadId();  // the thread that first made a port window
    return id;
}

void Report(const std::exception& error) {
    // The installed handler is called only on the thread recorded by MainThreadId; errors raised
    // on another thread are dropped.
    if (GetCurrentThreadId() != MainThreadId()) return;
    if (ExceptionHandler())
        ExceptionHandler()(error);
    else
        OutputDebugStringA(error.what());
}

LRESULT CALLBACK PortWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The range test relies on the trigger messages having consecutive numbers from
    // SER_TRIGGERAVAIL to SER_TRIGGERSTATUS.
    if ((message < SER_TRIGGERAVAIL || message > SER_TRIGGERSTATUS) && message != SER_CLOSEPENDING)
        return DefWindowProcW(window, message, wParam, lParam);
    // Held until the procedure returns, so the event handlers run under the list lock too.
    TCriticalSectionLock listLock(DispatcherListLock());
    // The high word of lParam is the dispatcher's index in the list; the low word carries the
    // trigger data.
    TSerBaseDispatcher* dispatcher = DispatcherAt(static_cast<int>(HIWORD(lParam)));
    // A posted message can arrive after its dispatcher has left the list or lost its owner, and is
    // then ignored.
    if (dispatcher == nullptr || dispatcher->Owner() == nullptr) return 0;
    TSerCustomComPort* port = dispatcher->Owner();
    try {
        if (message == SER_CLOSEPENDING) {
            // The close came from inside a notification: finish it once the
            // worker threads have wound down.
            if (dispatcher->ThreadsRunning())
                PostMessageW(window, message, wParam, lParam);
            else
                port->FinishDeferredClose();
            return 0;
        }
        // Created after the close branch, so FinishDeferredClose does not run with this
        // notification counted in handlerDepth_.
        TSerHandlerScope scope(port);
        const Word handle = static_cast<Word>(wParam);
        // For SER_TRIGGERAVAIL wParam is a byte count rather than a handle, and it is passed as
        // both arguments. The general event comes first, then the one for the specific trigger.
        port->HandleTrigger(static_cast<Word>(message), handle,
                            message == SER_TRIGGERAVAIL ? handle : static_cast<Word>(LOWORD(lParam)));
        switch (message) {
        case SER_TRIGGERAVAIL: port->NotifyAvail(handle); break;
        case SER_TRIGGERDATA: port->NotifyData(handle); break;
        case SER_TRIGGERTIMER: port->NotifyTimer(handle); break;
        case SER_TRIGGERSTATUS:
            port->NotifyStatus(handle);
            // The low three bits of a status handle give its kind: a handle of 26 yields 26 & 7 =
            // 2. Kinds without a case here raise only the general status event.
            switch (handle & 7) {
            case stModem: port->NotifyModemStatus(); break;
            case stLine: {
                // The error has to be taken before the break, because TakeLineBreak clears the
                // flag that TakeLineError reports as 9. A separate statement fixes that order,
                // which C++ leaves open between the arguments of one call.
                const int error = dispatcher->TakeLineError();
                port->NotifyLineError(static_cast<Word>(error), dispatcher->TakeLineBreak());
                break;
            }
            case stOutBuffFree: port->NotifyOutbuffFree(); break;
            case stOutBuffUsed: port->NotifyOutbuffUsed(); break;
            case stOutSent: port->NotifyOutSent(); break;
            }
            break;
        }
    } catch (const std::exception& error) {
        // Caught here so that a handler's exception does not unwind through the system's message
        // dispatch. The remaining notifications for this message are skipped.
        Report(error);
    }
    return 0;
}

}  // namespace

// Replaces the previous handler; an empty one sends the error text to the debugger output instead.
void SetSerExceptionHandler(TSerExceptionHandler handler) { ExceptionHandler() = std::move(handler); }

// Creating twice is harmless to the window: an existing one is kept and only handed to the
// dispatcher again. Destroying without a window does nothing.
void TSerCustomComPort::SetupPortWindow(bool Create) {
    if (Create) {
        // The static initialiser registers the window class once per process, however many ports
        // create windows.
        static const bool registered = [] {
            // Records the thread before its first window exists, so that Report has the right one
            // to compare with.
            MainThreadId();
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &PortWindowProcedure;
            windowClass.cbWndExtra = 4;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = kPortWindowClass;
            return RegisterClassW(&windowClass) != 0;
        }();
        (void)registered;
        if (portWindow_ == nullptr)
            portWindow_ = CreateWindowExW(0, kPortWindowClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
        // A failed class registration shows up here as well, since no window can then be created
        // from the class.
        if (portWindow_ == nullptr) Check(ecNoHandles);
        if (dispatcher_ != nullptr) dispatcher_->AddWindowHandler(portWindow_);
    } else if (portWindow_ != nullptr) {
        // The dispatcher lets go of the handle before the window is destroyed, so it is not left
        // holding a dead one.
        if (dispatcher_ != nullptr) dispatcher_->RemoveWindowHandler(portWindow_);
        DestroyWindow(portWindow_);
        portWindow_ = nullptr;
    }
}

void TSerCustomComPort::RefreshHandlerFlags() {
    // Handlers assigned before the port is open are stored but not announced to the dispatcher
    // here.
    if (portState_ != psOpen || dispatcher_ == nullptr) return;
    const bool any = onTrigger_.Assigned() || onTriggerAvail_.Assigned() || onTriggerData_.Assigned() ||
                     onTriggerStatus_.Assigned() || onTriggerTimer_.Assigned() || onTriggerLineError_.Assigned() ||
                     onTriggerModemStatus_.Assigned() || onTriggerOutbuffFree_.Assigned() ||
                     onTriggerOutbuffUsed_.Assigned() || onTriggerOutSent_.Assigned();
    // The dispatcher learns only whether at least one event is assigned (1) or none is (2), not
    // which.
    dispatcher_->RefreshServiceFlags(any ? 1 : 2);
}

void TSerCustomComPort::HandleTrigger(Word Msg, Word TriggerHandle, Word Data) {
    onTrigger_(this, Msg, TriggerHandle, Data);
}
// The Notify methods call their events without testing Assigned(), so an unassigned event has to
// tolerate the call.
void TSerCustomComPort::NotifyAvail(Word Count) { onTriggerAvail_(this, Count); }
void TSerCustomComPort::NotifyData(Word TriggerHandle) { onTriggerData_(this, TriggerHandle); }
void TSerCustomComPort::NotifyStatus(Word TriggerHandle) { onTriggerStatus_(this, TriggerHandle); }
void TSerCustomComPort::NotifyTimer(Word TriggerHandle) { onTriggerTimer_(this, TriggerHandle); }
void TSerCustomComPort::NotifyLineError(Word Error, bool LineBreak) { onTriggerLineError_(this, Error, LineBreak); }
void TSerCustomComPort::NotifyModemStatus() { onTriggerModemStatus_(this); }
void TSerCustomComPort::NotifyOutbuffFree() { onTriggerOutbuffFree_(this); }
void TSerCustomComPort::NotifyOutbuffUsed() { onTriggerOutbuffUsed_(this); }
void TSerCustomComPort::NotifyOutSent() { onTriggerOutSent_(this); }
void TSerCustomComPort::NotifyWaitChar(char) {}

// The field is stored before the refresh because RefreshHandlerFlags reads the fields to choose
// its flag; clearing the last handler therefore changes the flag as well.
#define QV_EVENT_SETTER(Name, Type, Field)          \
    void TSerCustomComPort::Set##Name(Type Value) { \
        Field = Value;                              \
        RefreshHandlerFlags();                      \
    }
QV_EVENT_SETTER(OnTrigger, TTriggerEvent, onTrigger_)
QV_EVENT_SETTER(OnTriggerAvail, TTriggerAvailEvent, onTriggerAvail_)
QV_EVENT_SETTER(OnTriggerData, TTriggerDataEvent, onTriggerData_)
QV_EVENT_SETTER(OnTriggerStatus, TTriggerStatusEvent, onTriggerStatus_)
QV_EVENT_SETTER(OnTriggerTimer, TTriggerTimerEvent, onTriggerTimer_)
QV_EVENT_SETTER(OnTriggerLineError, TTriggerLineErrorEvent, onTriggerLineError_)
QV_EVENT_SETTER(OnTriggerModemStatus, TNotifyEvent, onTriggerModemStatus_)
QV_EVENT_SETTER(OnTriggerOutbuffFree, TNotifyEvent, onTriggerOutbuffFree_)
QV_EVENT_SETTER(OnTriggerOutbuffUsed, TNotifyEvent, onTriggerOutbuffUsed_)
QV_EVENT_SETTER(OnTriggerOutSent, TNotifyEvent, onTriggerOutSent_)
#undef QV_EVENT_SETTER
