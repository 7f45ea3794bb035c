// TWinControl: its window procedure, message dispatch, reflected notifications,
// the cursor and the mouse wheel.
#include "framework/vcl/controls.h"

#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

// --- Window procedure --------------------------------------------------------

void TWinControl::MainWndProc(TMessage& Message) {
    // Every message of the bound window enters here through objectInstance_, then takes the path
    // Perform, WndProc, Dispatch and, if no handler keeps it, DefaultHandler.
    form_detail::NoteUserAction(Message.Msg);
    try {
        Perform(Message);
    } catch (...) {
        // An exception must not unwind through the system code that called the window procedure,
        // so it ends here.
        HandleCallbackException();
    }
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* form = GetParentForm(this);
        // Returning leaves the message undispatched: when the form does not accept the change,
        // WMSetFocus does not run.
        if (form && !form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        // A loss of focus that happens while the control is being focused is not passed on.
        if (controlState_.Contains(csFocusing)) return;
        break;
    default:
        // The wheel is left out because its messages carry screen coordinates, while the routing
        // below works in client coordinates.
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
            Message.Msg != WM_MOUSEHWHEEL) {
            bool handled = false;
            RouteMouseToControl(Message, handled);
            if (handled) return;
            // The system sends WM_MOUSELEAVE once per request. The flag spares a request on each
            // move; WMMouseLeave clears it, so the next move over the window asks again.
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
    // A windowless child that holds the capture gets the mouse even outside its bounds. If another
    // control holds it, no child is looked up and this window handles the message itself.
    if (capture && capture->Parent() == this && !dynamic_cast<TWinControl*>(capture)) {
        target = capture;
    } else if (!capture || capture == this) {
        TControl* c = ControlAtPos(TPoint(mouse.XPos, mouse.YPos), false);
        if (c && !dynamic_cast<TWinControl*>(c)) target = c;
    }
    if (!target) return;
    if (Message.Msg == WM_MOUSEMOVE && Application) Application->NoteMouseControl(target);
    // A copy is changed, so Message keeps the coordinates of this window.
    TMessage forwarded = Message;
    // With the mouse at (70, 30) and a child at Left 50, Top 20 the child sees (20, 10). A
    // captured child may get negative values: at 40 the horizontal one is -10, which is why the
    // type is signed.
    Crack<TWMMouse>(forwarded).XPos = static_cast<SmallInt>(mouse.XPos - target->Left());
    Crack<TWMMouse>(forwarded).YPos = static_cast<SmallInt>(mouse.YPos - target->Top());
    // A double click on a control that does not take them is a press.
    if (!target->ControlStyle().Contains(csDoubleClicks)) {
        if (forwarded.Msg == WM_LBUTTONDBLCLK) forwarded.Msg = WM_LBUTTONDOWN;
        if (forwarded.Msg == WM_RBUTTONDBLCLK) forwarded.Msg = WM_RBUTTONDOWN;
        if (forwarded.Msg == WM_MBUTTONDBLCLK) forwarded.Msg = WM_MBUTTONDOWN;
    }
    target->Perform(forwarded);
    // The child's answer becomes the answer to the system.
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
        // Kept aside because the control layer may write a result of its own, while the system is
        // to get that of the native class.
        const LRESULT nativeResult = Message.Result;
        TControl::Dispatch(Message);
        Message.Result = nativeResult;
        // A class that tracks a press in a loop of its own (a tree view
        // detecting a drag) took the release: the control layer is told of it
        // now, so that it lets the mouse go and the next click reaches the
        // window under it.
        if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && GetKeyState(VK_LBUTTON) >= 0 && handle_ &&
            GetCapture() == handle_) {
            // A copy again, so the result of this extra message does not replace the native one.
            TMessage release = Message;
            release.Msg = WM_LBUTTONUP;
            // A release no longer reports its own button as down: keys of 0x0005 (left button and
            // Shift) become 0x0004.
            release.WParam &= ~static_cast<WPARAM>(MK_LBUTTON);
            TControl::Dispatch(release);
        }
        return;
    }
    // A handler called here decides by itself whether DefaultHandler runs. Messages without a case
    // go on to TControl::Dispatch at the end.
    switch (msg) {
    case WM_PAINT: WMPaint(Crack<TWMPaint>(Message)); return;
    case WM_ERASEBKGND: WMEraseBkgnd(Crack<TWMEraseBkgnd>(Message)); return;
    case WM_PRINTCLIENT: WMPrintClient(Crack<TWMPaint>(Message)); return;
    case WM_COMMAND: WMCommand(Crack<TWMCommand>(Message)); return;
    case WM_NOTIFY: WMNotify(Crack<TWMNotify>(Message)); return;
    case CM_DOCKNOTIFICATION: CMDockNotification(Message); return;
    case WM_DRAWITEM: WMDrawItem(Crack<TWMDrawItem>(Message)); return;
    case WM_MEASUREITEM: WMMeasureItem(Crack<TWMMeasureItem>(Message)); return;
    // What this group shares is a request about a child window or its items; WMCtlColor finds that
    // child and reflects the message to it.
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
        // Without a window the base class answers the text messages.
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
    // Without a window there is no default procedure to call.
    if (!handle_) {
        TControl::DefaultHandler(Message);
        return;
    }
    // Registered window messages start at 0xC000 and do go to the default procedure; component
    // messages lie below that and would mean nothing to it, or something else.
    if (Message.Msg >= CM_BASE && Message.Msg < 0xC000) {
        // Component and reflected messages are ours alone; a reflected colour
        // request still gets the window's colours.
        if (Message.Msg >= CN_CTLCOLORMSGBOX && Message.Msg <= CN_CTLCOLORSTATIC) {
            // WParam of a colour request is the device context the native control is about to draw
            // with.
            auto dc = reinterpret_cast<HDC>(Message.WParam);
            SetTextColor(dc, ColorToRGB(Font()->Color()));
            SetBkColor(dc, ColorToRGB(brush_->Color()));
            // The result is the brush the background is painted with. It stays owned by brush_, so
            // the receiver must not delete it.
            Message.Result = reinterpret_cast<LRESULT>(brush_->Handle());
        }
        return;
    }
    // The default procedure answers the mouse over a windowless child on behalf of the child.
    Message.Result = CallWindowProcW(defWndProc_, handle_, Message.Msg, Message.WParam, Message.LParam);
}

// --- Reflection of notifications --------------------------------------------

bool TWinControl::ReflectNotification(TMessage& Message, HWND Child) {
    // A message about this very window is not reflected, as there is no child to receive it.
    if (!Child || Child == handle_) return false;
    TWinControl* control = FindControl(Child);
    // A child window no control is bound to leaves the message to the caller's default handling.
    if (!control) return false;
    // The shift by CN_BASE lets a child tell its own notifications from messages sent to it as a
    // parent: WM_COMMAND (0x0111) arrives as CN_BASE + 0x0111. Its result is returned as this
    // window's.
    Message.Result = control->Perform(Message.Msg + CN_BASE, Message.WParam, Message.LParam);
    return true;
}

void TWinControl::WMCommand(TWMCommand& Message) {
    // Commands from menus and accelerators have no control window, so they take the default path.
    if (!ReflectNotification(reinterpret_cast<TMessage&>(Message), Message.Ctl))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMNotify(TWMNotify& Message) {
    if (!ReflectNotification(reinterpret_cast<TMessage&>(Message), Message.NMHdr ? Message.NMHdr->hwndFrom : nullptr))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMDrawItem(TWMDrawItem& Message) {
    const DRAWITEMSTRUCT* item = Message.DrawItemStruct;
    // For a menu hwndItem holds a menu handle and not a window, so it must not be looked up.
    if (!item || item->CtlType == ODT_MENU ||
        !ReflectNotification(reinterpret_cast<TMessage&>(Message), item->hwndItem))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMMeasureItem(TWMMeasureItem& Message) {
    const MEASUREITEMSTRUCT* item = Message.MeasureItemStruct;
    // This message names the child by its id alone, so the window has to be found first. A menu
    // item has no window at all.
    HWND child =
        (item && item->CtlType != ODT_MENU && handle_) ? GetDlgItem(handle_, static_cast<int>(item->CtlID)) : nullptr;
    if (!child || !ReflectNotification(reinterpret_cast<TMessage&>(Message), child))
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMCtlColor(TMessage& Message) {
    HWND child = nullptr;
    switch (Message.Msg) {
    // Here LParam points to a structure that names the window; in the messages of the default case
    // it is the child window itself.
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
    // LParam is null for the window's own scroll bars, which the default procedure then handles.
    if (!ReflectNotification(Message, reinterpret_cast<HWND>(Message.LParam))) DefaultHandler(Message);
}

// --- Cursor and mouse leave --------------------------------------------------

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    if (Message.CursorWnd == handle_ && Message.HitTest == HTCLIENT && Screen) {
        // A cursor set for the whole screen wins. After it comes that of the windowless child
        // under the mouse, then that of this control.
        TCursor cursor = Screen->Cursor();
        if (cursor == crDefault) {
            POINT p;
            // The message carries no position, so the current one is asked for.
            GetCursorPos(&p);
            ::ScreenToClient(handle_, &p);
            TControl* c = ControlAtPos(TPoint(p.x, p.y), false);
            cursor = (c && !dynamic_cast<TWinControl*>(c)) ? c->Cursor() : Cursor();
        }
        // crDefault means that nobody chose a cursor; the default procedure then decides.
        if (cursor != crDefault) {
            ::SetCursor(Screen->Cursors(cursor));
            // A nonzero result tells the system that the cursor is set and ends the search for
            // one.
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMMouseLeave(TMessage& Message) {
    trackingMouse_ = false;
    // A windowless child gets no leave message from the system, so the application is told when
    // the mouse leaves the window.
    if (Application) Application->CheckMouseLeave(this);
    DefaultHandler(Message);
}

void TWinControl::WMMouseWheel(TWMMouseWheel& Message) {
    // Lives until the method returns, so it spans both the events and the question put to
    // WheelTurnChangesValues below.
    const form_detail::TWheelTurn turn(this);
    TShiftState shift = KeysToShiftState(Message.Keys);
    TMessage wheel;
    wheel.Msg = CM_MOUSEWHEEL;
    // Shift state in the low word, turn in the high one: a turn of -120 is 0xFF88 as a word, so
    // with shift bits of 1 the value is 0xFF880001.
    wheel.WParam = MAKEWPARAM(static_cast<Word>(shift.Bits()), static_cast<Word>(Message.WheelDelta));
    wheel.LParam = MAKELPARAM(Message.XPos, Message.YPos);
    // A nonzero result means the turn was handled, and the native class does not see it.
    if (Perform(wheel) != 0) {
        Message.Result = 0;
        return;
    }
    // A native window's own wheel handling may step its value (a combo box
    // its item): without the focus the window is scrolled by lines instead.
    if (defWndProc_ != DefWindowProcW && !WheelTurnChangesValues()) {
        ScrollByWheel(Message.WheelDelta);
        Message.Result = 0;
        return;
    }
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

// Scrolls through WM_VSCROLL messages, as a click on the scroll bar would. The sign of WheelDelta
// gives the direction; its size does not count.
void TWinControl::ScrollByWheel(Integer WheelDelta) {
    const UINT lines = Mouse ? static_cast<UINT>(Mouse->WheelScrollLines()) : 3;
    const bool up = WheelDelta > 0;
    // WHEEL_PAGESCROLL is the largest UINT, so it must be caught before the loop below, which
    // would take it as a number of lines.
    if (lines == WHEEL_PAGESCROLL) {
        Perform(WM_VSCROLL, up ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return;
    }
    // With 3 lines and a turn of -120 the window gets SB_LINEDOWN three times; with 0 lines it
    // does not scroll.
    for (UINT i = 0; i < lines; ++i) Perform(WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
}

bool TWinControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    bool handled = false;
    // The general event is asked first. If it leaves handled false, the event for the direction
    // gets its chance, where a turn of 0 counts as up.
    if (OnMouseWheel.Assigned()) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) handled = WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    return handled;
}

bool TWinControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // Stays false without an event handler, so the turn counts as not handled.
    bool handled = false;
    if (OnMouseWheelDown.Assigned()) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TWinControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    // The same rule as in DoMouseWheelDown: the event handler has to set this to keep the turn.
    bool handled = false;
    if (OnMouseWheelUp.Assigned()) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}
