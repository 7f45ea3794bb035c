// TWinControl: the window's life, its procedure, children, showing and painting.
#include "framework/vcl/controls.h"

#include <algorithm>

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

const wchar_t kControlProperty[] = L"QvControl";

[[noreturn]] void RaiseLastOSError() {
    const DWORD code = GetLastError();
    throw EOSError(L"System Error. Code: " + std::to_wstring(code) + L". " + SystemErrorText(code));
}

}  // namespace

void DragForgetControl(TControl* control);

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), brush_(std::make_unique<TBrush>()) {
    objectInstance_ = MakeObjectInstance(TWndMethod(this, &TWinControl::MainWndProc));
    brush_->SetColor(Color());
}

TWinControl::~TWinControl() {
    tab_order_detail::Forget(this);
    for (TControl* client : dockClients_) client->hostDockSite_ = nullptr;
    dockClients_.clear();
    // Children go with their parent, as the windows do.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        RemoveControl(child);
        delete child;
    }
    if (handle_) DestroyWindowHandle();
    if (parent_) parent_->RemoveControl(this);
    FreeObjectInstance(objectInstance_);
}

// --- Window procedure --------------------------------------------------------

LRESULT CALLBACK TWinControl::InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* control = creationControl;
    if (!control) return DefWindowProcW(Wnd, Msg, WParam, LParam);
    creationControl = nullptr;
    control->handle_ = Wnd;
    SetPropW(Wnd, kControlProperty, control);
    SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control->objectInstance_));
    return CallWindowProcW(control->objectInstance_, Wnd, Msg, WParam, LParam);
}

void TWinControl::MainWndProc(TMessage& Message) {
    try {
        Perform(Message);
    } catch (...) {
        HandleCallbackException();
    }
}

TWinControl* TWinControl::FindControl(HWND Wnd) {
    if (!Wnd) return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(Wnd, &process);
    if (process != GetCurrentProcessId()) return nullptr;
    return static_cast<TWinControl*>(GetPropW(Wnd, kControlProperty));
}

TWinControl* TWinControl::FindOwningControl(HWND Wnd) {
    while (Wnd) {
        if (TWinControl* c = FindControl(Wnd)) return c;
        Wnd = GetParent(Wnd);
    }
    return nullptr;
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* form = GetParentForm(this);
        if (form && !form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        if (controlState_.Contains(csFocusing)) return;
        break;
    default:
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
            Message.Msg != WM_MOUSEHWHEEL) {
            bool handled = false;
            RouteMouseToControl(Message, handled);
            if (handled) return;
            if (!trackingMouse_ && handle_ && Message.Msg == WM_MOUSEMOVE) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
                trackingMouse_ = TrackMouseEvent(&track) != FALSE;
            }
        }
        break;
    }
    TControl::WndProc(Message);
}

// Mouse messages over a windowless child (or captured by one) go to that child
// in its own coordinates.
void TWinControl::RouteMouseToControl(TMessage& Message, bool& Handled) {
    auto& mouse = Crack<TWMMouse>(Message);
    TControl* target = nullptr;
    TControl* capture = Application ? Application->CaptureControl() : nullptr;
    if (capture && capture->Parent() == this && !dynamic_cast<TWinControl*>(capture)) {
        target = capture;
    } else if (!capture || capture == this) {
        TControl* c = ControlAtPos(TPoint(mouse.XPos, mouse.YPos), false);
        if (c && !dynamic_cast<TWinControl*>(c)) target = c;
    }
    if (!target) return;
    if (Message.Msg == WM_MOUSEMOVE && Application) Application->NoteMouseControl(target);
    TMessage forwarded = Message;
    Crack<TWMMouse>(forwarded).XPos = static_cast<SmallInt>(mouse.XPos - target->Left());
    Crack<TWMMouse>(forwarded).YPos = static_cast<SmallInt>(mouse.YPos - target->Top());
    // A double click on a control that does not take them is a press.
    if (!target->ControlStyle().Contains(csDoubleClicks)) {
        if (forwarded.Msg == WM_LBUTTONDBLCLK) forwarded.Msg = WM_LBUTTONDOWN;
        if (forwarded.Msg == WM_RBUTTONDBLCLK) forwarded.Msg = WM_RBUTTONDOWN;
        if (forwarded.Msg == WM_MBUTTONDBLCLK) forwarded.Msg = WM_MBUTTONDOWN;
    }
    target->Perform(forwarded);
    Message.Result = forwarded.Result;
    Handled = true;
}

void TWinControl::Dispatch(TMessage& Message) {
    const UINT msg = Message.Msg;
    if (handle_ && defWndProc_ != DefWindowProcW && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST &&
        msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL) {
        // A native window class presses, selects and tracks with the mouse itself:
        // it sees the message first, then the control layer raises its events.
        DefaultHandler(Message);
        const LRESULT nativeResult = Message.Result;
        TControl::Dispatch(Message);
        Message.Result = nativeResult;
        return;
    }
    switch (msg) {
    case WM_PAINT: WMPaint(Crack<TWMPaint>(Message)); return;
    case WM_ERASEBKGND: WMEraseBkgnd(Crack<TWMEraseBkgnd>(Message)); return;
    case WM_PRINTCLIENT: WMPrintClient(Crack<TWMPaint>(Message)); return;
    case WM_COMMAND: WMCommand(Crack<TWMCommand>(Message)); return;
    case WM_NOTIFY: WMNotify(Crack<TWMNotify>(Message)); return;
    case CM_DOCKNOTIFICATION: CMDockNotification(Message); return;
    case WM_DRAWITEM: WMDrawItem(Crack<TWMDrawItem>(Message)); return;
    case WM_MEASUREITEM: WMMeasureItem(Crack<TWMMeasureItem>(Message)); return;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM: WMCtlColor(Message); return;
    case WM_HSCROLL:
    case WM_VSCROLL: WMScroll(Message); return;
    case WM_SIZE: WMSize(Crack<TWMSize>(Message)); return;
    case WM_MOVE: WMMove(Crack<TWMMove>(Message)); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Crack<TWMWindowPos>(Message)); return;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(Crack<TWMWindowPos>(Message)); return;
    case WM_SETCURSOR: WMSetCursor(Crack<TWMSetCursor>(Message)); return;
    case WM_SETFOCUS: WMSetFocus(Crack<TWMSetFocus>(Message)); return;
    case WM_KILLFOCUS: WMKillFocus(Crack<TWMKillFocus>(Message)); return;
    case WM_KEYDOWN: WMKeyDown(Crack<TWMKey>(Message)); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(Crack<TWMKey>(Message)); return;
    case WM_KEYUP: WMKeyUp(Crack<TWMKey>(Message)); return;
    case WM_SYSKEYUP: WMSysKeyUp(Crack<TWMKey>(Message)); return;
    case WM_CHAR: WMChar(Crack<TWMKey>(Message)); return;
    case WM_MOUSEWHEEL: WMMouseWheel(Crack<TWMMouseWheel>(Message)); return;
    case WM_MOUSELEAVE: WMMouseLeave(Message); return;
    case WM_NCDESTROY: WMNCDestroy(Message); return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(Crack<TWMGetMinMaxInfo>(Message)); return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETTEXT:
        // A window keeps its own text.
        if (handle_) {
            DefaultHandler(Message);
            return;
        }
        break;
    case CN_KEYDOWN: CNKeyDown(Crack<TWMKey>(Message)); return;
    case CN_KEYUP: CNKeyUp(Crack<TWMKey>(Message)); return;
    case CN_CHAR: CNChar(Crack<TWMKey>(Message)); return;
    case CN_SYSKEYDOWN: CNSysKeyDown(Crack<TWMKey>(Message)); return;
    case CN_SYSCHAR: CNSysChar(Crack<TWMKey>(Message)); return;
    case CM_DIALOGKEY: CMDialogKey(Crack<TWMKey>(Message)); return;
    case CM_DIALOGCHAR: CMDialogChar(Crack<TWMKey>(Message)); return;
    case CM_ENTER: CMEnter(Message); return;
    case CM_EXIT: CMExit(Message); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(Message); return;
    case CM_WININICHANGE: CMWinIniChange(Message); return;
    case CM_CHILDKEY: CMChildKey(Crack<TCMChildKey>(Message)); return;
    case CM_FOCUSCHANGED: CMFocusChanged(Crack<TCMFocusChanged>(Message)); return;
    case CM_RECREATEWND: CMRecreateWnd(Message); return;
    case CM_INVALIDATE: CMInvalidate(Message); return;
    case CM_CONTROLLISTCHANGE: CMControlListChange(Crack<TCMControlListChange>(Message)); return;
    case CM_CONTROLCHANGE: CMControlChange(Crack<TCMControlListChange>(Message)); return;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(Message); return;
    case CM_PARENTBACKGROUNDCHANGED: CMParentBackgroundChanged(Message); return;
    case CM_DRAG: CMDrag(Crack<TCMDrag>(Message)); return;
    default: break;
    }
    TControl::Dispatch(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if (!handle_) {
        TControl::DefaultHandler(Message);
        return;
    }
    if (Message.Msg >= CM_BASE && Message.Msg < 0xC000) {
        // Component and reflected messages are ours alone; a reflected colour
        // request still gets the window's colours.
        if (Message.Msg >= CN_CTLCOLORMSGBOX && Message.Msg <= CN_CTLCOLORSTATIC) {
            auto dc = reinterpret_cast<HDC>(Message.WParam);
            SetTextColor(dc, ColorToRGB(Font()->Color()));
            SetBkColor(dc, ColorToRGB(brush_->Color()));
            Message.Result = reinterpret_cast<LRESULT>(brush_->Handle());
        }
        return;
    }
    // The default procedure answers the mouse over a windowless child on behalf of the child.
    Message.Result = CallWindowProcW(defWndProc_, handle_, Message.Msg, Message.WParam, Message.LParam);
}

// --- Handle life -------------------------------------------------------------

HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

void TWinControl::HandleNeeded() {
    if (handle_) return;
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
}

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
    Params.WndParent = parent_ ? parent_->Handle() : parentWindow_;
    Params.WindowClass.cbSize = sizeof(WNDCLASSEXW);
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW;
    if (controlStyle_.Contains(csDoubleClicks)) Params.WindowClass.style |= CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = DefWindowProcW;
    Params.WindowClass.hInstance = GetModuleHandleW(nullptr);
    Params.WindowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    const String& name = ClassName();
    const size_t n = std::min(name.size(), std::size(Params.WinClassName) - 1);
    std::copy_n(name.data(), n, Params.WinClassName);
    Params.WinClassName[n] = 0;
}

void TWinControl::CreateSubClass(TCreateParams& Params, const wchar_t* ControlClassName) {
    WNDCLASSEXW native{};
    native.cbSize = sizeof(native);
    if (!GetClassInfoExW(nullptr, ControlClassName, &native) &&
        !GetClassInfoExW(GetModuleHandleW(nullptr), ControlClassName, &native))
        throw EOSError(L"Window class " + String(ControlClassName) + L" is not registered");
    const DWORD keep = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WindowClass.style =
        (Params.WindowClass.style & keep) | (native.style & ~(CS_GLOBALCLASS | keep)) | (native.style & keep);
    if (!controlStyle_.Contains(csDoubleClicks)) Params.WindowClass.style &= ~CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = native.lpfnWndProc;
    Params.WindowClass.cbClsExtra = native.cbClsExtra;
    Params.WindowClass.cbWndExtra = native.cbWndExtra;
    Params.WindowClass.hCursor = native.hCursor;
    Params.WindowClass.hbrBackground = native.hbrBackground;
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    creationControl = this;
    HWND wnd = CreateWindowExW(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y,
                               Params.Width, Params.Height, Params.WndParent, nullptr, Params.WindowClass.hInstance,
                               Params.Param);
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
    defWndProc_ = params.WindowClass.lpfnWndProc;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    const bool registered = GetClassInfoExW(params.WindowClass.hInstance, params.WinClassName, &existing) != FALSE;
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
    if (handle_) return;
    controlState_ += csCreating;
    {
        TScopeExit restore([&] { controlState_ -= csCreating; });
        CreateWnd();
    }
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
    // Windows of children made before keep their stacking.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_)
            SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateBounds();
    Realign();
}

void TWinControl::DestroyWindowHandle() {
    controlState_ += csDestroyingHandle;
    HWND wnd = handle_;
    if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    handle_ = nullptr;
    controlState_ -= csDestroyingHandle;
}

void TWinControl::DestroyWnd() {
    // The control keeps the text the window had.
    const auto length = static_cast<size_t>(SendMessageW(handle_, WM_GETTEXTLENGTH, 0, 0));
    String text(length + 1, L'\0');
    const auto got =
        static_cast<size_t>(SendMessageW(handle_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(got, length));
    text_ = text;
    DestroyWindowHandle();
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    DestroyWnd();
    showing_ = false;
}

void TWinControl::RecreateWnd() {
    if (handle_) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    const bool wasFocused = Focused();
    DestroyHandle();
    UpdateControlState();
    if (wasFocused && handle_) ::SetFocus(handle_);
}

void TWinControl::WMNCDestroy(TMessage& Message) {
    DefaultHandler(Message);
    if (handle_) RemovePropW(handle_, kControlProperty);
    handle_ = nullptr;
    showing_ = false;
    trackingMouse_ = false;
}

void TWinControl::UpdateBounds() {
    if (!handle_) return;
    RECT r;
    GetWindowRect(handle_, &r);
    if (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) {
        if (HWND parent = GetParent(handle_)) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    UpdateBoundsRect(TRect(r.left, r.top, r.right, r.bottom));
}

// --- Showing -----------------------------------------------------------------

void TWinControl::UpdateShowing() {
    const bool show = (Visible() || ComponentState().Contains(csDesigning)) && (parent_ ? parent_->showing_ : true) &&
                      !ComponentState().Contains(csDestroying);
    if (show) HandleNeeded();
    if (show != showing_) {
        showing_ = show;
        TScopeExit undo([&] { showing_ = !show; });
        Perform(CM_SHOWINGCHANGED);
        undo.Dismiss();
    }
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::UpdateControlState() {
    if (ComponentState().Contains(csLoading)) return;
    for (TWinControl* p = parent_; p; p = p->parent_)
        if (!p->showing_) return;
    if (!parent_ && !parentWindow_ && !dynamic_cast<TCustomForm*>(this)) return;
    UpdateShowing();
}

void TWinControl::ShowControl(TControl* AControl) {
    if (parent_) parent_->ShowControl(this);
    (void)AControl;
}

void TWinControl::CMShowingChanged(TMessage&) {
    if (!handle_) return;
    SetWindowPos(
        handle_, nullptr, 0, 0, 0, 0,
        SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
    if (!Visible() && parent_) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    UpdateControlState();
    TControl::CMVisibleChanged(Message);
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
    if (!Enabled() && parent_) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    if (handle_) EnableWindow(handle_, Enabled());
    TControl::CMEnabledChanged(Message);
}

void TWinControl::CMColorChanged(TMessage& Message) {
    brush_->SetColor(Color());
    NotifyControls(CM_PARENTCOLORCHANGED);
    TControl::CMColorChanged(Message);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    if (handle_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
    NotifyControls(CM_PARENTFONTCHANGED);
    TControl::CMFontChanged(Message);
}

void TWinControl::CMTextChanged(TMessage& Message) { TControl::CMTextChanged(Message); }

void TWinControl::CMCtl3DChanged(TMessage&) { NotifyControls(CM_PARENTCTL3DCHANGED); }

void TWinControl::CMBiDiModeChanged(TMessage& Message) {
    TControl::CMBiDiModeChanged(Message);
    NotifyControls(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::SetParentBackground(bool Value) {
    if (ParentBackground() == Value) return;
    if (Value)
        controlStyle_ += csParentBackground;
    else
        controlStyle_ -= csParentBackground;
    Perform(CM_PARENTBACKGROUNDCHANGED, Value);
}

void TWinControl::CMParentBackgroundChanged(TMessage&) { Invalidate(); }

void TWinControl::CMSysColorChange(TMessage& Message) {
    brush_->SetColor(Color());
    TMessage copy = Message;
    Broadcast(copy);
}

void TWinControl::CMWinIniChange(TMessage& Message) {
    TMessage copy = Message;
    Broadcast(copy);
}

void TWinControl::CMCursorChanged(TMessage& Message) { TControl::CMCursorChanged(Message); }

void TWinControl::CMInvalidate(TMessage&) { Invalidate(); }

void TWinControl::CMControlListChange(TCMControlListChange& Message) {
    if (parent_) parent_->Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(Message.Control), Message.Inserting);
}

// --- Children ----------------------------------------------------------------

void TWinControl::InsertControl(TControl* AControl) {
    controls_.push_back(AControl);
    AControl->parent_ = this;
    auto* w = dynamic_cast<TWinControl*>(AControl);
    if (w) {
        tabList_.push_back(w);
        if (w->handle_) {
            if (handle_)
                ::SetParent(w->handle_, handle_);
            else
                w->DestroyHandle();
        }
    }
    if (!AControl->ComponentState().Contains(csLoading)) {
        TMessage color;
        color.Msg = CM_PARENTCOLORCHANGED;
        AControl->Perform(color);
        AControl->Perform(CM_PARENTFONTCHANGED);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED);
        AControl->Perform(CM_PARENTCTL3DCHANGED);
        AControl->Perform(CM_PARENTBIDIMODECHANGED);
    }
    if (w)
        w->UpdateControlState();
    else
        AControl->Invalidate();
    if (AControl->Align() != alNone) Realign();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
}

void TWinControl::RemoveControl(TControl* AControl) {
    auto it = std::find(controls_.begin(), controls_.end(), AControl);
    if (it == controls_.end()) return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
    auto* w = dynamic_cast<TWinControl*>(AControl);
    if (w) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(w, true);
        w->DestroyHandle();
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    } else {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    if (Application) Application->ControlDestroyed(AControl);
    DragForgetControl(AControl);
    controls_.erase(std::find(controls_.begin(), controls_.end(), AControl));
    AControl->parent_ = nullptr;
    if (AControl->Align() != alNone) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) const {
    for (TControl* c = Control; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
        if (windowed && !AllowWinControls) continue;
        if (!c->Visible() && !c->ComponentState().Contains(csDesigning)) continue;
        if (!c->Enabled() && !AllowDisabled) continue;
        const TRect r = c->BoundsRect();
        if (Pos.X < r.Left || Pos.X >= r.Right || Pos.Y < r.Top || Pos.Y >= r.Bottom) continue;
        TMessage hit;
        hit.Msg = CM_HITTEST;
        hit.LParam = MAKELPARAM(Pos.X - r.Left, Pos.Y - r.Top);
        if (c->Perform(hit) != 0) return c;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
    for (TControl* c : std::vector<TControl*>(controls_)) {
        c->Perform(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage message;
    message.Msg = Msg;
    for (TControl* c : std::vector<TControl*>(controls_)) {
        message.Result = 0;
        c->Perform(message);
    }
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TControl* c : controls_)
        if (c->Owner() == Root) Proc(c);
}

void TWinControl::SetChildOrder(TComponent* Child, int Order) {
    auto* w = dynamic_cast<TWinControl*>(Child);
    if (w && w->parent_ == this) w->SetTabOrder(Order);
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    TControl::SetParent(AParent);
    if (!AParent && handle_ && !parentWindow_) DestroyHandle();
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
    TControl::Notification(AComponent, Operation);
}

void TWinControl::Loaded() {
    tab_order_detail::Place(tabList_);
    TControl::Loaded();
    if (handle_) UpdateBounds();
    Realign();
    UpdateControlState();
}

void TWinControl::ChangeScale(Integer M, Integer D) {
    if (M == D) return;
    DisableAlign();
    for (TControl* c : controls_) c->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}

// --- Bounds ------------------------------------------------------------------

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (AWidth < 0) AWidth = 0;
    if (AHeight < 0) AHeight = 0;
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    if (!CanResize(AWidth, AHeight)) {
        AWidth = width_;
        AHeight = height_;
    }
    if (handle_ && !IsIconic(handle_)) {
        SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        const bool sized = AWidth != width_ || AHeight != height_;
        left_ = ALeft;
        top_ = ATop;
        width_ = AWidth;
        height_ = AHeight;
        if (!updatingFromParent_) UpdateAnchorRules();
        if (sized) {
            Realign();
            if (!ComponentState().Contains(csLoading)) Resize();
        }
    }
    if (parent_ && Align() != alNone && !updatingFromParent_) parent_->AlignControl(this);
}

TRect TWinControl::GetClientRect() {
    if (handle_) {
        RECT r;
        ::GetClientRect(handle_, &r);
        return TRect(r.left, r.top, r.right, r.bottom);
    }
    return TControl::GetClientRect();
}

TPoint TWinControl::ClientOrigin() {
    if (!parent_ && !handle_) return TPoint(left_, top_);
    POINT p{0, 0};
    ::ClientToScreen(Handle(), &p);
    return TPoint(p.x, p.y);
}

void TWinControl::WMSize(TWMSize& Message) {
    UpdateBounds();
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& Message) {
    UpdateBounds();
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMWindowPosChanged(TWMWindowPos& Message) {
    // WM_SIZE and WM_MOVE follow from the default procedure.
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
    if (handle_) UpdateBounds();
}

void TWinControl::WMWindowPosChanging(TWMWindowPos& Message) {
    if (Message.WindowPos && !(Message.WindowPos->flags & SWP_NOSIZE)) {
        Integer w = Message.WindowPos->cx, h = Message.WindowPos->cy;
        Constraints()->Apply(w, h);
        Message.WindowPos->cx = w;
        Message.WindowPos->cy = h;
    }
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) {
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
    if (!Message.MinMaxInfo) return;
    TSizeConstraints* c = Constraints();
    if (c->MinWidth() > 0) Message.MinMaxInfo->ptMinTrackSize.x = c->MinWidth();
    if (c->MinHeight() > 0) Message.MinMaxInfo->ptMinTrackSize.y = c->MinHeight();
    if (c->MaxWidth() > 0) Message.MinMaxInfo->ptMaxTrackSize.x = c->MaxWidth();
    if (c->MaxHeight() > 0) Message.MinMaxInfo->ptMaxTrackSize.y = c->MaxHeight();
}

// --- Reflection of notifications --------------------------------------------

bool TWinControl::ReflectNotification(TMessage& Message, HWND Child) {
    if (!Child || Child == handle_) return false;
    TWinControl* control = FindControl(Child);
    if (!control) return false;
    Message.Result = control->Perform(Message.Msg + CN_BASE, Message.WParam, Message.LParam);
    return true;
}

void TWinControl::WMCommand(TWMCommand& Message) {
    if (!ReflectNotification(reinterpret_cast<TMessage&>(Message), Message.Ctl))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMNotify(TWMNotify& Message) {
    if (!ReflectNotification(reinterpret_cast<TMessage&>(Message), Message.NMHdr ? Message.NMHdr->hwndFrom : nullptr))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMDrawItem(TWMDrawItem& Message) {
    const DRAWITEMSTRUCT* item = Message.DrawItemStruct;
    if (!item || item->CtlType == ODT_MENU ||
        !ReflectNotification(reinterpret_cast<TMessage&>(Message), item->hwndItem))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMMeasureItem(TWMMeasureItem& Message) {
    const MEASUREITEMSTRUCT* item = Message.MeasureItemStruct;
    HWND child =
        (item && item->CtlType != ODT_MENU && handle_) ? GetDlgItem(handle_, static_cast<int>(item->CtlID)) : nullptr;
    if (!child || !ReflectNotification(reinterpret_cast<TMessage&>(Message), child))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMCtlColor(TMessage& Message) {
    HWND child = nullptr;
    switch (Message.Msg) {
    case WM_DELETEITEM: {
        const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(Message.LParam);
        child = item ? item->hwndItem : nullptr;
        break;
    }
    case WM_COMPAREITEM: {
        const auto* item = reinterpret_cast<const COMPAREITEMSTRUCT*>(Message.LParam);
        child = item ? item->hwndItem : nullptr;
        break;
    }
    default: child = reinterpret_cast<HWND>(Message.LParam); break;
    }
    if (!ReflectNotification(Message, child)) DefaultHandler(Message);
}

void TWinControl::WMScroll(TMessage& Message) {
    if (!ReflectNotification(Message, reinterpret_cast<HWND>(Message.LParam))) DefaultHandler(Message);
}

// --- Cursor and mouse leave --------------------------------------------------

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    if (Message.CursorWnd == handle_ && Message.HitTest == HTCLIENT && Screen) {
        TCursor cursor = Screen->Cursor();
        if (cursor == crDefault) {
            POINT p;
            GetCursorPos(&p);
            ::ScreenToClient(handle_, &p);
            TControl* c = ControlAtPos(TPoint(p.x, p.y), false);
            cursor = (c && !dynamic_cast<TWinControl*>(c)) ? c->Cursor() : Cursor();
        }
        if (cursor != crDefault) {
            ::SetCursor(Screen->Cursors(cursor));
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMMouseLeave(TMessage& Message) {
    trackingMouse_ = false;
    if (Application) Application->CheckMouseLeave(this);
    DefaultHandler(Message);
}

void TWinControl::WMMouseWheel(TWMMouseWheel& Message) {
    TShiftState shift = KeysToShiftState(Message.Keys);
    TMessage wheel;
    wheel.Msg = CM_MOUSEWHEEL;
    wheel.WParam = MAKEWPARAM(static_cast<Word>(shift.Bits()), static_cast<Word>(Message.WheelDelta));
    wheel.LParam = MAKELPARAM(Message.XPos, Message.YPos);
    if (Perform(wheel) == 0)
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
    else
        Message.Result = 0;
}

bool TWinControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel.Assigned()) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) handled = WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    return handled;
}

bool TWinControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelDown.Assigned()) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TWinControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp.Assigned()) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

// --- Painting ----------------------------------------------------------------

void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::WMPaint(TWMPaint& Message) {
    if (!Message.DC && doubleBuffered_ && handle_) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle_, &ps);
        TScopeExit endPaint([&] { EndPaint(handle_, &ps); });
        RECT client;
        ::GetClientRect(handle_, &client);
        TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
        TOwnedDC memory(CreateCompatibleDC(dc));
        TDCSelection selection(memory, bitmap);
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.Get()), reinterpret_cast<LPARAM>(memory.Get()));
        TMessage paint;
        paint.Msg = WM_PAINT;
        paint.WParam = reinterpret_cast<WPARAM>(memory.Get());
        Perform(paint);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        return;
    }
    // Custom controls and forms paint themselves (Paint, OnPaint); other
    // windows leave it to their class unless windowless children need it.
    const bool paintsItself =
        dynamic_cast<TCustomControl*>(this) != nullptr || dynamic_cast<TCustomForm*>(this) != nullptr;
    bool graphicChildren = false;
    for (TControl* c : controls_)
        if (!dynamic_cast<TWinControl*>(c)) graphicChildren = true;
    if (paintsItself || graphicChildren)
        PaintHandler(Message);
    else
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMPrintClient(TWMPaint& Message) {
    // A control that paints itself paints into the given context as on WM_PAINT;
    // a window of a native class prints itself.
    const bool paintsItself =
        dynamic_cast<TCustomControl*>(this) != nullptr || dynamic_cast<TCustomForm*>(this) != nullptr;
    if (paintsItself && Message.DC) {
        PaintHandler(Message);
        Message.Result = 0;
    } else {
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
    }
}

void TWinControl::PaintHandler(TWMPaint& Message) {
    PAINTSTRUCT ps{};
    HDC dc = Message.DC;
    if (!dc) dc = BeginPaint(handle_, &ps);
    TScopeExit endPaint([&, wnd = handle_, began = Message.DC == nullptr] {
        if (began) EndPaint(wnd, &ps);
    });
    // Opaque windowless children cover their part: the window leaves it out.
    const int saved = SaveDC(dc);
    for (TControl* c : controls_) {
        if (dynamic_cast<TWinControl*>(c) || !c->Visible() || !c->ControlStyle().Contains(csOpaque)) continue;
        const TRect r = c->BoundsRect();
        ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
    PaintWindow(dc);
    RestoreDC(dc, saved);
    PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
    TMessage message;
    message.Msg = WM_PAINT;
    message.WParam = reinterpret_cast<WPARAM>(DC);
    DefaultHandler(message);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto it = controls_.begin();
    if (First) it = std::find(controls_.begin(), controls_.end(), First);
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c)) continue;
        if (!c->Visible() && !c->ComponentState().Contains(csDesigning)) continue;
        const TRect r = c->BoundsRect();
        if (!RectVisible(DC, r.AsRect())) continue;
        const int saved = SaveDC(DC);
        POINT origin;
        GetViewportOrgEx(DC, &origin);
        SetViewportOrgEx(DC, origin.x + r.Left, origin.y + r.Top, nullptr);
        IntersectClipRect(DC, 0, 0, r.Width(), r.Height());
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, saved);
    }
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    const auto& raw = reinterpret_cast<const TMessage&>(Message);
    // With double buffering only the erase into the buffer (wParam == lParam) paints.
    if (doubleBuffered_ && raw.WParam != static_cast<WPARAM>(raw.LParam)) {
        Message.Result = 1;
        return;
    }
    RECT clip;
    GetClipBox(Message.DC, &clip);
    FillRect(Message.DC, &clip, brush_->Handle());
    Message.Result = 1;
}

void TWinControl::PaintTo(HDC DC, Integer X, Integer Y) {
    HandleNeeded();
    const int saved = SaveDC(DC);
    POINT origin;
    GetViewportOrgEx(DC, &origin);
    SetViewportOrgEx(DC, origin.x + X, origin.y + Y, nullptr);
    const TRect client = GetClientRect();
    IntersectClipRect(DC, 0, 0, client.Right, client.Bottom);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    TMessage paint;
    paint.Msg = WM_PAINT;
    paint.WParam = reinterpret_cast<WPARAM>(DC);
    {
        TScopeExit restoreDC([&] { RestoreDC(DC, saved); });
        const bool buffered = doubleBuffered_;
        doubleBuffered_ = false;
        {
            TScopeExit restoreBuffering([&] { doubleBuffered_ = buffered; });
            Perform(paint);
        }
        restoreDC.Dismiss();  // the children paint into the same state
    }
    for (TControl* c : controls_) {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w && w->Visible()) w->PaintTo(DC, w->Left(), w->Top());
    }
    RestoreDC(DC, saved);
}
