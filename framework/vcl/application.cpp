// TApplication: the message loop, the application window, exception reporting.
#include "framework/vcl/application.h"

#include <algorithm>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/threads.h"
#include "framework/rtl/units.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/hint_window.h"
#include "framework/vcl/screen.h"

QV_DEFINE_CLASS(TApplication) {}

TApplication* Application = nullptr;

namespace {

void PostWakeMainThread() {
    if (Application && Application->Handle()) PostMessageW(Application->Handle(), CM_SYNCHRONIZE, 0, 0);
}

void ShowThreadException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        HandleCallbackException();
    }
}

Exception ToException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e;
    } catch (const std::exception& e) {
        return Exception(FromUtf8(e.what()));
    } catch (...) {
        return Exception(L"Unknown exception");
    }
}

}  // namespace

void HandleCallbackException() {
    if (GetCurrentThreadId() != MainThreadID) return;  // no user interface to report on
    if (Application) {
        Application->HandleException(nullptr);
        return;
    }
    const Exception e = ToException(std::current_exception());
    OutputDebugStringW((e.Message() + L"\n").c_str());
}

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), icon_(std::make_unique<TIcon>()), smallIcon_(std::make_unique<TIcon>()) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    String name(path, n);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != String::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != String::npos) name.erase(dot);
    title_ = name;
    handle_ = AllocateHWnd(TWndMethod(this, &TApplication::WndProc));
    SetWindowTextW(handle_, title_.c_str());
    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON")) icon_->SetHandle(CopyIcon(icon));
    if (auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)))
        smallIcon_->SetHandle(icon);
    WakeMainThread = &PostWakeMainThread;
    ThreadExceptionHook = &ShowThreadException;
}

TApplication::~TApplication() {
    if (WakeMainThread == &PostWakeMainThread) WakeMainThread = nullptr;
    if (ThreadExceptionHook == &ShowThreadException) ThreadExceptionHook = nullptr;
    DestroyComponents();
    DeallocateHWnd(handle_);
    handle_ = nullptr;
}

void TApplication::Initialize() {}

TComponent* TApplication::CreateForm(TComponentClass InstanceClass) {
    TComponent* instance = InstanceClass.Create(this);
    if (!mainForm_) {
        if (auto* form = dynamic_cast<TCustomForm*>(instance)) {
            mainForm_ = form;
            form->FreeNotification(this);
            // A window it made while it was read was owned as any form's.
            UpdateFormOwners();
        }
    }
    return instance;
}

HWND TApplication::FormOwner(const TCustomForm* Form) const {
    if (Form == mainForm_) return nullptr;
    if (mainForm_ && mainForm_->HandleAllocated()) return mainForm_->WindowHandle();
    return handle_;
}

void TApplication::UpdateFormOwners(HWND Leaving) {
    if (!Screen) return;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (!form->HandleAllocated()) continue;
        const HWND wnd = form->WindowHandle();
        if (wnd == Leaving || (GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) continue;
        HWND owner = FormOwner(form);
        if (Leaving && owner == Leaving) owner = handle_;
        if (GetWindow(wnd, GW_OWNER) != owner)
            SetWindowLongPtrW(wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    }
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == mainForm_) mainForm_ = nullptr;
}

void TApplication::Run() {
    if (mainForm_ && showMainForm_) mainForm_->Show();
    do {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    } while (!terminated_);
}

bool TApplication::ProcessMessage(MSG& Msg) {
    // A press is taken from the queue once the window it lands in is activated,
    // which leaves the window before (its focused control's exit runs).
    const unsigned formsDisabled = form_detail::FormsDisabled();
    if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        terminated_ = true;
        quitCode_ = Msg.wParam;
        return true;
    }
    // A press whose first effect was a refusal (that window comes back first)
    // or a box goes no further, on a control as on a frame: no move, size,
    // caption button or system menu is left pending after the box.
    if (form_detail::IsButtonDown(Msg.message) &&
        (form_detail::RefusalWaits() || form_detail::FormsDisabled() != formsDisabled))
        return true;
    if (!RedirectHeldKey(Msg)) return true;
    // Keys the loop takes itself (shortcuts) never reach a window procedure.
    if (Msg.hwnd && TWinControl::FindControl(GetAncestor(Msg.hwnd, GA_ROOT))) form_detail::NoteUserAction(Msg.message);
    bool handled = false;
    if (OnMessage.Assigned()) OnMessage(Msg, handled);
    if (!handled) handled = DragFilterMessage(Msg);
    if (!handled) CheckHintInput(Msg);
    if (!handled && !IsMDIMsg(Msg) && !IsKeyMsg(Msg)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
    if (Msg.message == WM_SYSKEYDOWN) NoteAltCombination(Msg);
    return true;
}

// The default procedure opens the menu bar when Alt is let go after being
// pressed alone, and learns that it was not alone from the other key's
// WM_SYSKEYDOWN. A control that takes such a key (Alt+Down opening a list)
// keeps it from the default procedure: it is told of the key here, which for
// keys other than Alt+F4 and Alt+Print Screen does nothing else (and nothing
// more when the control passed it on already).
void TApplication::NoteAltCombination(const MSG& Msg) {
    if (!(HIWORD(Msg.lParam) & KF_ALTDOWN) || !Msg.hwnd || !IsWindow(Msg.hwnd)) return;
    switch (Msg.wParam) {
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_F4:
    case VK_SNAPSHOT: return;
    default: DefWindowProcW(Msg.hwnd, WM_SYSKEYDOWN, Msg.wParam, Msg.lParam);
    }
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage() {
    MSG msg;
    if (!ProcessMessage(msg)) Idle(msg);
}

void TApplication::Idle(const MSG&) {
    form_detail::FollowKeysReallyDown();
    POINT p;
    if (GetCursorPos(&p)) {
        TControl* control = FindControlAt(TPoint(p.x, p.y));
        if (control != mouseControl_) NoteMouseControl(control);
    }
    bool done = true;
    try {
        UpdateFormActions();
        if (OnIdle.Assigned()) OnIdle(this, done);
    } catch (...) {
        HandleException(this);
    }
    if (GetCurrentThreadId() == MainThreadID && CheckSynchronize()) done = false;
    if (done) WaitMessage();
}

void TApplication::Terminate() { PostQuitMessage(0); }

// A key queued for a window that a modal one has since disabled (typed ahead
// of it, or while a window manager moved the focus on a click there) goes to
// the focus in front, as one typed now would: no control, menu or shortcut of
// a disabled window acts on it. With no window in front to take it (the modal
// one hidden, another program active) it goes nowhere: false.
bool TApplication::RedirectHeldKey(MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST || !Msg.hwnd) return true;
    if (IsWindowEnabled(GetAncestor(Msg.hwnd, GA_ROOT))) return true;
    const HWND focus = GetFocus();
    if (focus && IsWindowEnabled(GetAncestor(focus, GA_ROOT))) {
        Msg.hwnd = focus;
    } else if (const HWND owner = DialogOwner()) {
        Msg.hwnd = owner;
    } else {
        return false;
    }
    return true;
}

bool TApplication::IsKeyMsg(MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    HWND wnd = GetCapture();
    if (!wnd) wnd = Msg.hwnd;
    // An MDI frame passes keys on to its active child's focused control.
    TWinControl* control = TWinControl::FindOwningControl(wnd);
    if (!control) return false;
    return control->Perform(Msg.message + CN_BASE, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::IsMDIMsg(MSG& Msg) {
    if (!mainForm_ || mainForm_->FormStyle() != fsMDIForm || !mainForm_->ClientHandle()) return false;
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) return false;
    if (!mainForm_->ActiveMDIChild()) return false;
    // The frame's keys (Ctrl+F6, Ctrl+Tab, Ctrl+F4) act only in the frame, and
    // not while a modal window holds it disabled.
    const HWND frame = mainForm_->WindowHandle();
    if (!Msg.hwnd || GetAncestor(Msg.hwnd, GA_ROOT) != frame || !IsWindowEnabled(frame)) return false;
    return TranslateMDISysAccel(mainForm_->ClientHandle(), &Msg) != FALSE;
}

void TApplication::HookMainWindow(const TWindowHook& Hook) {
    if (std::find(windowHooks_.begin(), windowHooks_.end(), Hook) == windowHooks_.end()) windowHooks_.push_back(Hook);
}

void TApplication::UnhookMainWindow(const TWindowHook& Hook) {
    windowHooks_.erase(std::remove(windowHooks_.begin(), windowHooks_.end(), Hook), windowHooks_.end());
}

void TApplication::WndProc(TMessage& Message) {
    // A hook may unhook (itself or another) while it runs: walk a copy.
    const std::vector<TWindowHook> hooks = windowHooks_;
    for (const TWindowHook& hook : hooks)
        if (hook(Message)) return;
    switch (Message.Msg) {
    case CM_SYNCHRONIZE: CheckSynchronize(); return;
    case WM_ACTIVATEAPP: ActivateApp(Message.WParam != 0); break;
    case WM_CLOSE:
        if (mainForm_) mainForm_->Close();
        return;
    case WM_TIMER:
        if (Message.WParam == kHintShowTimer) {
            ShowHintNow();
            return;
        }
        if (Message.WParam == kHintHideTimer) {
            HideHintWindow();
            return;
        }
        break;
    case WM_SETTINGCHANGE: SettingChange(Message); break;
    case WM_SYSCOLORCHANGE: NotifyForms(CM_SYSCOLORCHANGE, Message.WParam, Message.LParam); break;
    case WM_SYSCOMMAND:
        if ((Message.WParam & 0xFFF0) == SC_RESTORE) {
            Restore();
            return;
        }
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) {
            Minimize();
            return;
        }
        break;
    default: break;
    }
    Message.Result = DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::SettingChange(TMessage& Message) {
    // Locale changes name the "intl" section; a change without a section may be any.
    const auto* section = reinterpret_cast<const wchar_t*>(Message.LParam);
    const bool locale = Message.WParam == 0 && (!section || lstrcmpiW(section, L"intl") == 0);
    try {
        if (locale && updateFormatSettings_) GetFormatSettings();
        NotifyForms(CM_WININICHANGE, Message.WParam, Message.LParam);
    } catch (...) {
        HandleException(this);
    }
}

void TApplication::NotifyForms(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!Screen) return;
    std::vector<TCustomForm*> forms;
    for (int i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
    for (TCustomForm* form : forms) {
        // A form freed by an earlier one's handler is skipped.
        bool present = false;
        for (int i = 0; i < Screen->FormCount() && !present; ++i) present = Screen->Forms(i) == form;
        if (present) form->Perform(Msg, WParam, LParam);
    }
}

void TApplication::ActivateApp(bool Value) {
    if (active_ == Value) return;
    active_ = Value;
    try {
        if (Value) {
            if (OnActivate.Assigned()) OnActivate(this);
        } else {
            CancelHint();
            EndHeldPress();
            if (OnDeactivate.Assigned()) OnDeactivate(this);
        }
    } catch (...) {
        HandleException(this);
    }
}

void TApplication::HandleException(TObject* Sender) {
    const std::exception_ptr error = std::current_exception();
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    const Exception e = ToException(error);
    if (handlingException_) {
        OutputDebugStringW((e.Message() + L"\n").c_str());
        return;
    }
    // The handler sees the exception raised, of its own class, where it is an
    // Exception (the object lives as long as `error` holds it).
    const Exception* raised = &e;
    try {
        std::rethrow_exception(error);
    } catch (const Exception& original) {
        raised = &original;
    } catch (...) {
    }
    handlingException_ = true;
    try {
        if (OnException.Assigned())
            OnException(Sender, *raised);
        else
            ShowException(e);
    } catch (...) {
    }
    handlingException_ = false;
}

void TApplication::ShowException(const Exception& E) {
    String message = E.Message();
    if (!message.empty() && message.back() > L'.') message += L'.';
    MessageBox(message, title_, MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags) {
    return ::MessageBoxW(DialogOwner(), Text.c_str(), Caption.c_str(), Flags);
}

HWND TApplication::DialogOwner() const {
    // The innermost modal form in front, else the window the user works in,
    // else the main form: never a window that a modal one holds disabled.
    const TCustomForm* modal = modalForms_.empty() ? nullptr : modalForms_.back();
    const TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    for (const TCustomForm* form : {modal, active, static_cast<const TCustomForm*>(mainForm_)}) {
        if (!form || !form->HandleAllocated()) continue;
        const HWND root = GetAncestor(form->WindowHandle(), GA_ROOT);
        if (IsWindowVisible(root) && IsWindowEnabled(root)) return root;
    }
    // All held by a window of the platform's own (a message box): that one.
    const HWND activeWindow = GetActiveWindow();
    return activeWindow && IsWindowEnabled(activeWindow) ? activeWindow : nullptr;
}

String TApplication::ExeName() const {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return String(path, n);
}

void TApplication::SetTitle(const String& Value) {
    title_ = Value;
    if (handle_) SetWindowTextW(handle_, Value.c_str());
}

void TApplication::Minimize() {
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->WindowHandle(), SW_MINIMIZE);
}

void TApplication::Restore() {
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->WindowHandle(), SW_RESTORE);
}

// --- Capture and the mouse control -------------------------------------------

TControl* TApplication::CaptureControl() {
    if (!captureControl_) return nullptr;
    TControl* c = captureControl_;
    HWND wnd = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(c))
        wnd = w->WindowHandle();
    else if (c->Parent())
        wnd = c->Parent()->WindowHandle();
    if (!wnd || GetCapture() != wnd) {
        captureControl_ = nullptr;
        return nullptr;
    }
    return c;
}

void TApplication::SetCaptureControl(TControl* Control) {
    captureControl_ = nullptr;
    if (!Control) {
        ReleaseCapture();
        return;
    }
    HWND wnd = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(Control))
        wnd = w->Handle();
    else if (Control->Parent())
        wnd = Control->Parent()->Handle();
    if (!wnd) return;
    SetCapture(wnd);
    captureControl_ = Control;
}

void TApplication::EndHeldPress(HWND Within) {
    TControl* held = CaptureControl();
    if (!held) return;
    const HWND capture = GetCapture();
    if (Within && capture != Within && !IsChild(Within, capture)) return;
    held->Perform(WM_CANCELMODE);
    // A control that keeps the mouse through its cancel is let go all the same.
    if (CaptureControl() == held) SetCaptureControl(nullptr);
}

void TApplication::NoteMouseControl(TControl* Control) {
    if (Control == mouseControl_) return;
    TControl* old = mouseControl_;
    mouseControl_ = Control;
    if (old) old->Perform(CM_MOUSELEAVE);
    if (Control && Control == mouseControl_) Control->Perform(CM_MOUSEENTER);
    if (Control != mouseControl_) return;  // an enter or leave handler moved on
    SetHint(GetLongHint(ControlHint(Control)));
    UpdateHintControl(Control);
}

void TApplication::CheckMouseLeave(TWinControl*) {
    POINT p;
    if (!GetCursorPos(&p)) return;
    NoteMouseControl(FindControlAt(TPoint(p.x, p.y)));
}

void TApplication::ControlDestroyed(TControl* Control) {
    if (Control == hintWindow_) hintWindow_ = nullptr;
    if (hintControl_ == Control) CancelHint();
    if (mouseControl_ == Control) mouseControl_ = nullptr;
    if (captureControl_ == Control) captureControl_ = nullptr;
    // The screen keeps the last focused control of a hidden form too.
    if (Screen && Screen->ActiveControl() && static_cast<TControl*>(Screen->ActiveControl()) == Control)
        Screen->SetActiveControl(nullptr);
}

// --- Start-up ----------------------------------------------------------------

namespace {

void StartApplication() {
    Screen = new TScreen(nullptr);
    Mouse = new TMouse;
    Application = new TApplication(nullptr);
}

void StopApplication() {
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
    delete Mouse;
    Mouse = nullptr;
}

}  // namespace

QV_UNIT(kUnitVcl + 100, VclApplication, StartApplication, StopApplication);
