// TWinControl: its class, the window's life and the binding of a window to its control.
#include "framework/vcl/controls.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/os_error.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/read_tab_order.h"
#include "framework/vcl/screen.h"

QV_DEFINE_CLASS(TWinControl) {
    c.Declare(L"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    c.Declare(L"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    c.Declare(L"OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    c.Declare(L"OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    c.Declare(L"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    c.Declare(L"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    c.Declare(L"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    c.Declare(L"OnMouseWheel", &TWinControl::OnMouseWheel, &TWinControl::OnMouseWheel);
    c.Declare(L"OnMouseWheelDown", &TWinControl::OnMouseWheelDown, &TWinControl::OnMouseWheelDown);
    c.Declare(L"OnMouseWheelUp", &TWinControl::OnMouseWheelUp, &TWinControl::OnMouseWheelUp);
    // Docking.
    c.Declare(L"DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(false);
    c.Declare(L"OnDockDrop", &TWinControl::OnDockDrop, &TWinControl::OnDockDrop);
    c.Declare(L"OnDockOver", &TWinControl::OnDockOver, &TWinControl::OnDockOver);
    c.Declare(L"OnGetSiteInfo", &TWinControl::OnGetSiteInfo, &TWinControl::OnGetSiteInfo);
    c.Declare(L"OnUnDock", &TWinControl::OnUnDock, &TWinControl::OnUnDock);
    // Background and input method.
    c.Declare(L"ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground).Default(false);
    c.Declare(L"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    c.Declare(L"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
}

namespace {

// The control whose window is being created: the first message of the new
// window binds it (messages arrive before CreateWindowEx returns).
thread_local TWinControl* creationControl = nullptr;

// The control of each window bound here. Kept in the process rather than as a
// window property: under Wine each property read is a request to the server,
// and routing a notification or a command looks the control up.
struct TBoundWindows {
    // Held for each look-up and change of the map, which all threads share, while creationControl
    // is one per thread.
    std::mutex lock;
    std::unordered_map<HWND, TWinControl*> controls;
};
TBoundWindows& BoundWindows() {
    static TBoundWindows* bound = new TBoundWindows;  // kept: windows may outlive static destruction
    return *bound;
}

void Bind(HWND Wnd, TWinControl* Control) {
    auto& bound = BoundWindows();
    std::lock_guard guard(bound.lock);
    // Assignment rather than insertion: when the system gives a handle value out again, the newest
    // control replaces whatever stale entry it had.
    bound.controls[Wnd] = Control;
}

void Unbind(HWND Wnd) {
    auto& bound = BoundWindows();
    std::lock_guard guard(bound.lock);
    bound.controls.erase(Wnd);
}

// Whatever window still names Control (one destroyed without its last message
// reaching it) stops naming it.
void UnbindControl(TWinControl* Control) {
    auto& bound = BoundWindows();
    std::lock_guard guard(bound.lock);
    // The search goes by control and not by handle, because handle_ may already be null when the
    // destructor calls this.
    std::erase_if(bound.controls, [Control](const auto& entry) { return entry.second == Control; });
}

[[noreturn]] void RaiseLastOSError() {
    // The code is read before the text is built, since a later system call may replace it. Callers
    // therefore make no other system call between the failure and this function.
    const DWORD code = GetLastError();
    throw EOSError(L"System Error. Code: " + std::to_wstring(code) + L". " + SystemErrorText(code));
}

}  // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), brush_(std::make_unique<TBrush>()) {
    // The procedure is made once per control and outlasts its windows: a window made again is
    // bound to the same one, and it is freed at the very end of the destructor.
    objectInstance_ = MakeObjectInstance(TWndMethod(this, &TWinControl::MainWndProc));
    brush_->SetColor(Color());
}

TWinControl::~TWinControl() {
    tab_order_detail::Forget(this);
    // A docked control lives on without its site, so it must not keep a pointer to it.
    for (TControl* client : dockClients_) client->hostDockSite_ = nullptr;
    dockClients_.clear();
    // Children go with their parent, as the windows do.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        // RemoveControl takes the child out of controls_, which is what ends the loop, and clears
        // its parent_, so a windowed child has no parent left to detach from in its own
        // destructor.
        RemoveControl(child);
        delete child;
    }
    // This goes straight to the window without DestroyWnd, as the text that would be saved has no
    // further use. With handle_ null, the DestroyHandle call inside the parent's RemoveControl
    // then returns at once.
    if (handle_) DestroyWindowHandle();
    if (parent_) parent_->RemoveControl(this);
    UnbindControl(this);
    // Freed last: the window sends its messages through this procedure until it is destroyed.
    FreeObjectInstance(objectInstance_);
}

// --- Binding windows to controls ---------------------------------------------

LRESULT CALLBACK TWinControl::InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* control = creationControl;
    // Without a control waiting to be bound, a window of the class behaves as a plain one.
    if (!control) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    // Cleared before the control sees the message, so that a second window of the class made while
    // it is handled does not bind to the same control.
    creationControl = nullptr;
    // Set here and not after CreateWindowExW returns: DefaultHandler needs handle_ to pass the
    // creation messages on to the window's default procedure.
    control->handle_ = Wnd;
    Bind(Wnd, control);
    // From the next message on the system calls the control's own procedure directly; the current
    // message is handed to it below.
    SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control->objectInstance_));
    return CallWindowProcW(control->objectInstance_, Wnd, Msg, WParam, LParam);
}

TWinControl* TWinControl::FindControl(HWND Wnd) {
    if (!Wnd) return nullptr;
    auto& bound = BoundWindows();
    std::lock_guard guard(bound.lock);
    const auto found = bound.controls.find(Wnd);
    // The lock covers the look-up and not the control's life: the pointer holds good until the
    // control is deleted.
    return found == bound.controls.end() ? nullptr : found->second;
}

// Climbs from Wnd to the nearest window bound to a control. The edit field inside a native combo
// box, for example, has no control of its own and leads to that of the combo box. GetParent yields
// the owner for an owned popup window, so the climb can go on from there into the owner.
TWinControl* TWinControl::FindOwningControl(HWND Wnd) {
    while (Wnd) {
        if (TWinControl* c = FindControl(Wnd)) return c;
        Wnd = GetParent(Wnd);
    }
    return nullptr;
}

// --- Handle life -------------------------------------------------------------

HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

void TWinControl::HandleNeeded() {
    if (handle_) return;
    // The parent's window comes first, because a child window can't be created without one.
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
}

// Places a control that has no parent control inside a window given by handle; with parent_ set
// the call does nothing. An existing window moves to the new parent, or is destroyed when Value is
// null. The stored handle serves CreateParams when the window is made again.
void TWinControl::SetParentWindow(HWND Value) {
    if (parent_ || parentWindow_ == Value) return;
    if (handle_ && Value) {
        ::SetParent(handle_, Value);
    } else if (handle_) {
        DestroyHandle();
    }
    parentWindow_ = Value;
    UpdateControlState();
}

void TWinControl::AddBorderStyle(TCreateParams& Params, TBorderStyle Style) const {
    if (Style != bsSingle) return;
    if (Ctl3D())
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
        Params.Style |= WS_BORDER;
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
    // Points into text_ and does not copy it, so text_ must stay unchanged until CreateWindowExW
    // has run.
    Params.Caption = text_.c_str();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!Enabled()) Params.Style |= WS_DISABLED;
    if (tabStop_) Params.Style |= WS_TABSTOP;
    Params.X = left_;
    Params.Y = top_;
    Params.Width = width_;
    Params.Height = height_;
    // Asking the parent for its Handle creates the parent's window if there is none yet.
    Params.WndParent = parent_ ? parent_->Handle() : parentWindow_;
    Params.WindowClass.cbSize = sizeof(WNDCLASSEXW);
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW;
    if (controlStyle_.Contains(csDoubleClicks)) Params.WindowClass.style |= CS_DBLCLKS;
    // DefWindowProcW also marks a control without a native class behind it: Dispatch and
    // WMMouseWheel compare defWndProc_ with it. CreateSubClass puts the native procedure in its
    // place.
    Params.WindowClass.lpfnWndProc = DefWindowProcW;
    Params.WindowClass.hInstance = GetModuleHandleW(nullptr);
    static const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);  // shared: one handle for the process
    Params.WindowClass.hCursor = arrow;
    const String& name = ClassName();
    // A long name is cut to leave room for the closing null. Classes whose names are alike up to
    // that length would share one window class name.
    const size_t n = std::min(name.size(), std::size(Params.WinClassName) - 1);
    std::copy_n(name.data(), n, Params.WinClassName);
    Params.WinClassName[n] = 0;
}

// Bases the window class on a native one. It must run after CreateParams, which resets Params and
// supplies the style bits combined here. The system's classes are looked up first, then those
// registered by this module.
void TWinControl::CreateSubClass(TCreateParams& Params, const wchar_t* ControlClassName) {
    WNDCLASSEXW native{};
    native.cbSize = sizeof(native);
    if (!GetClassInfoExW(nullptr, ControlClassName, &native) &&
        !GetClassInfoExW(GetModuleHandleW(nullptr), ControlClassName, &native))
        throw EOSError(L"Window class " + String(ControlClassName) + L" is not registered");
    const DWORD keep = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // The three kept bits are set when either side has them; the other bits come from the native
    // class without CS_GLOBALCLASS. With Params at 0x0003 (both redraw bits) and a native style of
    // 0x4008 (global, double clicks) the result is 0x000B. The next step makes it 0x0003 if the
    // control takes no double clicks.
    Params.WindowClass.style =
        (Params.WindowClass.style & keep) | (native.style & ~(CS_GLOBALCLASS | keep)) | (native.style & keep);
    if (!controlStyle_.Contains(csDoubleClicks)) Params.WindowClass.style &= ~CS_DBLCLKS;
    // CreateWnd moves this into defWndProc_, through which DefaultHandler reaches the native
    // behaviour.
    Params.WindowClass.lpfnWndProc = native.lpfnWndProc;
    Params.WindowClass.cbClsExtra = native.cbClsExtra;
    // The native procedure may keep its own data in these extra bytes, so the new class must
    // reserve as many.
    Params.WindowClass.cbWndExtra = native.cbWndExtra;
    Params.WindowClass.hCursor = native.hCursor;
    Params.WindowClass.hbrBackground = native.hbrBackground;
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    creationControl = this;
    HWND wnd = CreateWindowExW(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y,
                               Params.Width, Params.Height, Params.WndParent, nullptr, Params.WindowClass.hInstance,
                               Params.Param);
    // Creation can fail before a first message arrives. A pointer left behind would bind the next
    // window of such a class on this thread to the wrong control.
    creationControl = nullptr;
    if (!wnd) {
        handle_ = nullptr;
        RaiseLastOSError();
    }
    handle_ = wnd;
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    if ((params.Style & WS_CHILD) && !params.WndParent)
        throw EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    // Needed before the window exists, as its first messages already go through DefaultHandler.
    defWndProc_ = params.WindowClass.lpfnWndProc;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    const bool registered = GetClassInfoExW(params.WindowClass.hInstance, params.WinClassName, &existing) != FALSE;
    // The first control of a class registers it and later ones share the registration, so
    // class-wide values such as style and cursor are those of the first. A class of that name with
    // another procedure is replaced, since its windows would not be bound to their controls.
    if (!registered || existing.lpfnWndProc != &InitWndProc) {
        if (registered) UnregisterClassW(params.WinClassName, params.WindowClass.hInstance);
        WNDCLASSEXW wc = params.WindowClass;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &InitWndProc;
        wc.lpszClassName = params.WinClassName;
        if (!RegisterClassExW(&wc)) RaiseLastOSError();
    }
    CreateWindowHandle(params);
}

void TWinControl::CreateHandle() {
    // HandleNeeded makes the parent's window between its own test and this call; a window that
    // came to be meanwhile is kept.
    if (handle_) return;
    controlState_ += csCreating;
    {
        // Takes the state back on an exception from CreateWnd as well.
        TScopeExit restore([&] { controlState_ -= csCreating; });
        CreateWnd();
    }
    // A new native window draws with the system font until it is told of another.
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
    // Windows of children made before keep their stacking.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_)
            SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The system or the native class may have chosen another size than the one asked for, so the
    // fields are read back before the children are aligned to them.
    UpdateBounds();
    Realign();
}

void TWinControl::DestroyWindowHandle() {
    controlState_ += csDestroyingHandle;
    HWND wnd = handle_;
    // The window may be gone already, for instance with its parent's. While DestroyWindow runs,
    // WMNCDestroy unbinds the handle and clears handle_; the line below covers a window whose last
    // message did not arrive.
    if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    handle_ = nullptr;
    controlState_ -= csDestroyingHandle;
}

void TWinControl::DestroyWnd() {
    // The control keeps the text the window had.
    const auto length = static_cast<size_t>(SendMessageW(handle_, WM_GETTEXTLENGTH, 0, 0));
    // One place more for the closing null, which WM_GETTEXT counts in the buffer size but not in
    // its result: a text of 4 characters takes a buffer of 5 and returns 4.
    String text(length + 1, L'\0');
    const auto got =
        static_cast<size_t>(SendMessageW(handle_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // WM_GETTEXTLENGTH may report more than the text really has, so the number of characters
    // copied decides.
    text.resize(std::min(got, length));
    // CreateParams uses text_ as the caption, so a window made again shows the same text.
    text_ = text;
    DestroyWindowHandle();
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    // Children go first, so that each can save its text in DestroyWnd: destroying the parent's
    // window would take theirs along before that.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    DestroyWnd();
    showing_ = false;
}

void TWinControl::RecreateWnd() {
    // Without a window there is nothing to do, as the next one is built from the current
    // properties anyway.
    if (handle_) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    // Asked before the old window goes, because the focus goes with it.
    const bool wasFocused = Focused();
    DestroyHandle();
    UpdateControlState();
    // UpdateControlState may leave the control without a window, hence the second test.
    if (wasFocused && handle_) ::SetFocus(handle_);
}

void TWinControl::WMNCDestroy(TMessage& Message) {
    // The default procedure comes first, while handle_ is still set; without it DefaultHandler
    // would go to the base class and the native class could not release its data.
    DefaultHandler(Message);
    if (handle_) Unbind(handle_);
    handle_ = nullptr;
    showing_ = false;
    // A request for the leave message ends with its window, so the next window has to ask again.
    trackingMouse_ = false;
}

// Copies the real place of the window into the control's fields. They are in the parent's client
// coordinates for a child window and in screen coordinates for any other.
void TWinControl::UpdateBounds() {
    if (!handle_) return;
    RECT r;
    GetWindowRect(handle_, &r);
    if (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) {
        // Two points are mapped as one rectangle. With the parent's client area starting at (100,
        // 200) on the screen, a window from (110, 220) to (160, 240) becomes (10, 20) to (60, 40).
        if (HWND parent = GetParent(handle_)) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    UpdateBoundsRect(TRect(r.left, r.top, r.right, r.bottom));
}
