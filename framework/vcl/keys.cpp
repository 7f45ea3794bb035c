// TWinControl: the keyboard. A key first reaches the focused control as a
// reflected CN_ message from the message loop (menu shortcuts, dialog keys and
// accelerators are taken there); what is left arrives as the window message,
// where the form's key preview and then the control's own handlers see it.
#include "framework/vcl/controls.h"

#include <memory>

#include "framework/rtl/handles.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

bool TWinControl::IsMenuKey(TWMKey& Message) {
    if (ComponentState().Contains(csDesigning)) return false;
    if (MenuHooks.IsShortCut) {
        for (TControl* c = this; c; c = c->Parent())
            if (c->PopupMenu() && MenuHooks.IsShortCut(c->PopupMenu(), Message)) return true;
    }
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    // Keys in an MDI child reach the frame's menu first, then the child's.
    if (form->FormStyle() == fsMDIChild && Application && Application->MainForm() &&
        Application->MainForm()->FormStyle() == fsMDIForm)
        return Application->MainForm()->IsShortCut(Message);
    return form->IsShortCut(Message);
}

void TWinControl::CNKeyDown(TWMKey& Message) {
    Message.Result = 1;
    if (IsMenuKey(Message)) return;
    if (!ComponentState().Contains(csDesigning)) {
        if (Perform(CM_CHILDKEY, Message.CharCode, reinterpret_cast<LPARAM>(this)) != 0) return;
        LRESULT mask = 0;
        switch (Message.CharCode) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
        }
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.CharCode, Message.KeyData) == 0 &&
            (Perform(WM_GETDLGCODE) & mask) == 0) {
            TCustomForm* form = GetParentForm(this);
            if (form && form->Perform(CM_DIALOGKEY, Message.CharCode, Message.KeyData) != 0) return;
        }
    }
    Message.Result = 0;
}

void TWinControl::CNSysKeyDown(TWMKey& Message) {
    Message.Result = 1;
    if (IsMenuKey(Message)) return;
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& Message) { Message.Result = 0; }

void TWinControl::CNChar(TWMKey& Message) {
    Message.Result = 1;
    if (!ComponentState().Contains(csDesigning) && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData) != 0) return;
    }
    Message.Result = 0;
}

void TWinControl::CNSysChar(TWMKey& Message) {
    Message.Result = 0;
    if (Message.CharCode == VK_SPACE) return;
    if (TCustomForm* form = GetParentForm(this))
        Message.Result = form->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData);
}

void TWinControl::CMChildKey(TCMChildKey& Message) {
    if (parent_)
        Message.Result = parent_->Perform(CM_CHILDKEY, Message.CharCode, reinterpret_cast<LPARAM>(Message.Sender));
}

void TWinControl::CMDialogKey(TWMKey& Message) { Broadcast(reinterpret_cast<TMessage&>(Message)); }

void TWinControl::CMDialogChar(TWMKey& Message) { Broadcast(reinterpret_cast<TMessage&>(Message)); }

bool TWinControl::DoKeyDown(TWMKey& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(Message)) return true;
    if (ControlStyle().Contains(csNoStdEvents)) return false;
    Word key = Message.CharCode;
    KeyDown(key, KeyDataToShiftState(Message.KeyData));
    Message.CharCode = key;
    return key == 0;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(Message)) return true;
    if (ControlStyle().Contains(csNoStdEvents)) return false;
    Word key = Message.CharCode;
    KeyUp(key, KeyDataToShiftState(Message.KeyData));
    Message.CharCode = key;
    return key == 0;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(Message)) return true;
    if (ControlStyle().Contains(csNoStdEvents)) return false;
    WideChar ch = static_cast<WideChar>(Message.CharCode);
    KeyPress(ch);
    Message.CharCode = static_cast<Word>(ch);
    return ch == 0;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown.Assigned()) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp.Assigned()) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(WideChar& Key) {
    if (OnKeyPress.Assigned()) OnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TWMKey& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMSysKeyDown(TWMKey& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMKeyUp(TWMKey& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMSysKeyUp(TWMKey& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMChar(TWMKey& Message) {
    // A character the handlers replaced by 0 is dropped.
    if (!DoKeyPress(Message)) DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

// The thread's key state changes as it takes key messages; the keyboard's (the
// asynchronous state) as the window system reads the keys. A key whose press
// the thread took and whose release the window system kept (a window manager's
// shortcut taking the keyboard in the middle of Ctrl+F6, the focus moving to
// another program during a press) stays held for the thread, and every later
// key reads as typed with it: the platform puts the keyboard's state right
// when its window gets the keys back, not the thread's. With no key waiting,
// every key read has been taken, so a key the thread holds is let go when the
// keyboard has it up, its toggle kept. Only the keys held are read: reading
// all 255 at each tick of a platform's loop (below) now and then kept a click
// on a window that loop holds disabled from bringing its window back. Reading
// the keyboard reads the window system's events that came meanwhile: a key
// found up whose release (or a key typed with it) now waits for the thread is
// let go by taking it, so nothing is let go while a key waits. The mouse
// buttons follow their own messages.
void form_detail::FollowKeysReallyDown() {
    BYTE state[256];
    if (!GetKeyboardState(state)) return;
    bool changed = false;
    for (int key = 1; key < 256; ++key) {
        if (!(state[key] & 0x80) || key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON || key == VK_XBUTTON1 ||
            key == VK_XBUTTON2)
            continue;
        if (GetAsyncKeyState(key) & 0x8000) continue;
        state[key] &= 0x01;
        changed = true;
    }
    if (changed && !(HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY)) SetKeyboardState(state);
}

// ---- The same rule in the platform's own loops ----
//
// A message box, a common dialog, a menu or a window being moved runs the
// platform's loop, where the application's idle time never comes. Each such
// loop hands every message it takes to the thread's message filter, which
// keeps a thread timer ticking while they run. The platform gives a timer's
// message only when no input waits, so at each tick every key read has been
// taken, as at idle. The filter itself only notes the message and reads
// nothing: the loop is in the middle of its turn.
namespace {

constexpr UINT kPlatformLoopTickMs = 100;

BOOL KillThreadTimer(UINT_PTR Timer) { return KillTimer(nullptr, Timer); }

struct TPlatformLoopKeys {
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> filter;
    TOwnedHandle<UINT_PTR, &KillThreadTimer> timer;
    bool loopSeen = false;
};

std::unique_ptr<TPlatformLoopKeys> platformLoopKeys;

void CALLBACK PlatformLoopTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!platformLoopKeys) return;
    form_detail::FollowKeysReallyDown();
    // Back in the application's loop (no filtered message since the last
    // tick), the idle time takes over.
    if (!platformLoopKeys->loopSeen) platformLoopKeys->timer.Reset();
    platformLoopKeys->loopSeen = false;
}

LRESULT CALLBACK NotePlatformLoop(int Code, WPARAM WParam, LPARAM LParam) {
    if (platformLoopKeys && Code >= 0) {
        platformLoopKeys->loopSeen = true;
        if (!platformLoopKeys->timer)
            platformLoopKeys->timer.Reset(SetTimer(nullptr, 0, kPlatformLoopTickMs, &PlatformLoopTick));
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// For the thread that starts the units, the program's windows' thread.
void StartPlatformLoopKeys() {
    auto keys = std::make_unique<TPlatformLoopKeys>();
    keys->filter.Reset(SetWindowsHookExW(WH_MSGFILTER, &NotePlatformLoop, nullptr, GetCurrentThreadId()));
    if (keys->filter) platformLoopKeys = std::move(keys);
}

void StopPlatformLoopKeys() { platformLoopKeys.reset(); }

}  // namespace

QV_UNIT(kUnitVcl + 120, VclPlatformLoopKeys, StartPlatformLoopKeys, StopPlatformLoopKeys);
