// Window messages as the controls see them: the message record and its cracked
// forms, the component messages (CM_) that controls send one another, the
// notifications a parent reflects back to the child they concern (CN_), and the
// windows that deliver messages to an object method (hidden message windows,
// replaced window procedures).
//
// Cracked records lay the parameters out as the 64-bit TMessage holds them, so a
// TMessage& may be viewed as any of them: low word first, each parameter padded
// to 8 bytes.
#pragma once

#include "framework/rtl/win32.h"

#include <cstddef>

#include "framework/rtl/events.h"
#include "framework/vcl/geometry.h"

class TControl;
class TWinControl;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;

    Word WParamLo() const { return LOWORD(WParam); }
    Word WParamHi() const { return HIWORD(WParam); }
    Word LParamLo() const { return LOWORD(LParam); }
    Word LParamHi() const { return HIWORD(LParam); }
};

// Views of a TMessage. Fields named Unused* only keep the layout.
#define QV_MSG_HEAD \
    UINT Msg;       \
    UINT MsgFiller
#define QV_MSG_TAIL LRESULT Result

struct TWMNoParams {
    QV_MSG_HEAD;
    WPARAM Unused0;
    LPARAM Unused1;
    QV_MSG_TAIL;
};

struct TWMKey {
    QV_MSG_HEAD;
    Word CharCode;
    Word Unused;
    UINT WParamFiller;
    Integer KeyData;
    UINT LParamFiller;
    QV_MSG_TAIL;
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMSysKeyDown = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

struct TWMMouse {
    QV_MSG_HEAD;
    WPARAM Keys;
    SmallInt XPos;
    SmallInt YPos;
    UINT LParamFiller;
    QV_MSG_TAIL;
    TPoint Pos() const;
};
using TWMLButtonDown = TWMMouse;
using TWMMouseMove = TWMMouse;
using TCMDesignHitTest = TWMMouse;

struct TWMMouseWheel {
    QV_MSG_HEAD;
    Word Keys;
    SmallInt WheelDelta;
    UINT WParamFiller;
    SmallInt XPos;  // screen coordinates
    SmallInt YPos;
    UINT LParamFiller;
    QV_MSG_TAIL;
};

// CM_MOUSEWHEEL: the wheel in the shift state of the control layer.
struct TCMMouseWheel {
    QV_MSG_HEAD;
    Word ShiftState;  // TShiftState bits
    SmallInt WheelDelta;
    UINT WParamFiller;
    SmallInt XPos;  // screen coordinates
    SmallInt YPos;
    UINT LParamFiller;
    QV_MSG_TAIL;
};

struct TWMSetCursor {
    QV_MSG_HEAD;
    HWND CursorWnd;
    SmallInt HitTest;
    Word MouseMsg;
    UINT LParamFiller;
    QV_MSG_TAIL;
};

struct TWMNCHitTest {
    QV_MSG_HEAD;
    WPARAM Unused;
    SmallInt XPos;  // screen coordinates
    SmallInt YPos;
    UINT LParamFiller;
    QV_MSG_TAIL;
};
using TCMHitTest = TWMNCHitTest;  // client coordinates

struct TWMScroll {
    QV_MSG_HEAD;
    SmallInt ScrollCode;
    SmallInt Pos;
    UINT WParamFiller;
    HWND ScrollBar;
    QV_MSG_TAIL;
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMSize {
    QV_MSG_HEAD;
    WPARAM SizeType;
    Word Width;
    Word Height;
    UINT LParamFiller;
    QV_MSG_TAIL;
};

struct TWMMove {
    QV_MSG_HEAD;
    WPARAM Unused;
    SmallInt XPos;
    SmallInt YPos;
    UINT LParamFiller;
    QV_MSG_TAIL;
};

struct TWMGetDlgCode {
    QV_MSG_HEAD;
    WPARAM Unused;
    MSG* KeyMessage;
    QV_MSG_TAIL;
};

struct TWMWindowPos {
    QV_MSG_HEAD;
    WPARAM Unused;
    WINDOWPOS* WindowPos;
    QV_MSG_TAIL;
};
using TWMWindowPosChanged = TWMWindowPos;
using TWMWindowPosChanging = TWMWindowPos;

struct TWMNCCalcSize {
    QV_MSG_HEAD;
    WPARAM CalcValidRects;
    NCCALCSIZE_PARAMS* CalcSize_Params;
    QV_MSG_TAIL;
};

struct TWMActivate {
    QV_MSG_HEAD;
    Word Active;  // WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE
    Word Minimized;
    UINT WParamFiller;
    HWND ActiveWindow;
    QV_MSG_TAIL;
};

struct TWMActivateApp {
    QV_MSG_HEAD;
    WPARAM Active;
    LPARAM ThreadId;
    QV_MSG_TAIL;
};

struct TWMPaint {
    QV_MSG_HEAD;
    HDC DC;
    LPARAM Unused;
    QV_MSG_TAIL;
};
using TWMEraseBkgnd = TWMPaint;

struct TWMSetFocus {
    QV_MSG_HEAD;
    HWND FocusedWnd;
    LPARAM Unused;
    QV_MSG_TAIL;
};
using TWMKillFocus = TWMSetFocus;

struct TWMCommand {
    QV_MSG_HEAD;
    Word ItemID;
    Word NotifyCode;
    UINT WParamFiller;
    HWND Ctl;
    QV_MSG_TAIL;
};

struct TWMNotify {
    QV_MSG_HEAD;
    WPARAM IDCtrl;
    NMHDR* NMHdr;
    QV_MSG_TAIL;
};

struct TWMDrawItem {
    QV_MSG_HEAD;
    WPARAM Ctl;
    DRAWITEMSTRUCT* DrawItemStruct;
    QV_MSG_TAIL;
};

struct TWMMeasureItem {
    QV_MSG_HEAD;
    WPARAM IDCtl;
    MEASUREITEMSTRUCT* MeasureItemStruct;
    QV_MSG_TAIL;
};

struct TWMCtlColor {
    QV_MSG_HEAD;
    HDC ChildDC;
    HWND ChildWnd;
    QV_MSG_TAIL;
};

struct TWMTimer {
    QV_MSG_HEAD;
    WPARAM TimerID;
    TIMERPROC TimerProc;
    QV_MSG_TAIL;
};

struct TWMSysCommand {
    QV_MSG_HEAD;
    WPARAM CmdType;
    SmallInt XPos;
    SmallInt YPos;
    UINT LParamFiller;
    QV_MSG_TAIL;
};

struct TWMContextMenu {
    QV_MSG_HEAD;
    HWND hWnd;
    SmallInt XPos;  // screen; -1, -1 from the keyboard
    SmallInt YPos;
    UINT LParamFiller;
    QV_MSG_TAIL;
};

struct TWMShowWindow {
    QV_MSG_HEAD;
    WPARAM Show;
    LPARAM Status;
    QV_MSG_TAIL;
};

struct TWMGetMinMaxInfo {
    QV_MSG_HEAD;
    WPARAM Unused;
    MINMAXINFO* MinMaxInfo;
    QV_MSG_TAIL;
};

// CM_CANCELMODE: the control that asks the others to cancel.
struct TCMCancelMode {
    QV_MSG_HEAD;
    WPARAM Unused;
    TControl* Sender;
    QV_MSG_TAIL;
};

// CM_FOCUSCHANGED: the control that took the focus.
struct TCMFocusChanged {
    QV_MSG_HEAD;
    WPARAM Unused;
    TWinControl* Sender;
    QV_MSG_TAIL;
};

// CM_CHILDKEY: a key a descendant received first.
struct TCMChildKey {
    QV_MSG_HEAD;
    Word CharCode;
    Word Unused;
    UINT WParamFiller;
    TWinControl* Sender;
    QV_MSG_TAIL;
};

// CM_MOUSEENTER / CM_MOUSELEAVE: nullptr for the control itself, else the child
// the mouse entered or left.
struct TCMMouseEnterLeave {
    QV_MSG_HEAD;
    WPARAM Unused;
    TControl* Control;
    QV_MSG_TAIL;
};

// CM_CONTROLLISTCHANGE / CM_CONTROLCHANGE: a child joins (Inserting) or leaves.
struct TCMControlListChange {
    QV_MSG_HEAD;
    TControl* Control;
    LPARAM Inserting;
    QV_MSG_TAIL;
};

#undef QV_MSG_HEAD
#undef QV_MSG_TAIL

template <class T>
T& Crack(TMessage& message) {
    static_assert(sizeof(T) == sizeof(TMessage));
    return reinterpret_cast<T&>(message);
}

static_assert(offsetof(TWMKey, KeyData) == offsetof(TMessage, LParam));
static_assert(offsetof(TWMMouse, XPos) == offsetof(TMessage, LParam));
static_assert(offsetof(TWMKey, Result) == offsetof(TMessage, Result));
static_assert(sizeof(TWMKey) == sizeof(TMessage) && sizeof(TWMMouse) == sizeof(TMessage));

// Component messages. The range keeps clear of the private numbers other areas
// use (0x7E01-0x7E0A, 0x8065-0x806C, 0x812C-0x8131).
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
// LParam: the THintInfo* about to show (controls.h); a nonzero result shows none.
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
// WParam: whether a hint showed just before; LParam: the Integer* pause in
// milliseconds before the control's hint shows, which the control may change.
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
// WParam: the control's new ParentBackground.
constexpr UINT CM_PARENTBACKGROUNDCHANGED = CM_BASE + 70;
// A docked control's text or visibility changed (TDockNotifyRec, controls.h).
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 71;
// Private to the application object: runs the synchronised calls of worker threads.
constexpr UINT CM_SYNCHRONIZE = CM_BASE + 80;

// Notifications reflected to the child control they concern: the original
// message number plus CN_BASE.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

static_assert(CN_BASE + WM_KEYLAST < 0xC000, "reflected messages stay in the private range");

// A method that handles the messages of a window.
using TWndMethod = TEvent<void(TMessage& Message)>;

// A window procedure that calls Method: each call builds a TMessage, calls the
// method and returns its Result. The window handle is not passed: the method's
// object knows its window. Exceptions are reported through the application's
// exception handler and never leave the procedure. Free with FreeObjectInstance.
WNDPROC MakeObjectInstance(const TWndMethod& Method);
void FreeObjectInstance(WNDPROC Instance);

// A hidden window (no parent, no style) whose messages go to Method. Its
// procedure must pass the messages it does not handle to DefWindowProcW.
HWND AllocateHWnd(const TWndMethod& Method);
// The same, made message-only: it hears no broadcasts (setting, colour and theme
// changes), only what is sent or posted to it, and costs a little less to make.
// For timers.
HWND AllocateMessageHWnd(const TWndMethod& Method);
void DeallocateHWnd(HWND Wnd);

// Private message loops (a control that tracks the mouse in a loop of its own, a
// wait that keeps windows alive) call this with every message they take: a quit
// message is posted again, so that the loop that owns it still ends, and the
// answer is true; the private loop then ends too without dispatching it.
bool RepostQuitMessage(const MSG& Msg);

// Reports an exception caught at a window-procedure, hook or callback frame
// through the application's exception handler (shown when no application
// exists). Call only inside a catch block.
void HandleCallbackException();
