// The three hooks of the user-interface thread that close open popups: the
// call-window-procedure hook (owners destroyed, closed, hidden or moved away;
// the application deactivated; captions kept active), the get-message hook
// (system keys of non-modal popups) and the mouse hook (clicks elsewhere).
// Installed for the thread that opens the first popup while any is open
// (edit_popup_window.cpp), removed when the last one closes or at shut-down. Every scan re-reads the open list, since
// closing re-enters them.
#include "controls/editcore/edit_popup_window.h"

#include "controls/editcore/component_state.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/messages.h"

using THookHandle = TOwnedHandle<HHOOK, &UnhookWindowsHookEx>;

// Watches the messages of one thread and closes open popups when something happens around them
// that they should not outlive. The callbacks for sent, retrieved and mouse messages do nothing
// while the open list is empty, and they pass the call on to the next hook unless a click is
// swallowed. State is static because the system calls plain functions without an object. The mouse
// path sets mouseClosing around a close, and the sent-message path reads it when the caption
// deactivation caused by that close arrives. StartPopupHooks hooks the calling thread, so it has
// to run on the thread that owns the popups.
struct TqxPopupHooks {
    static LRESULT CALLBACK CallWndProc(int ACode, WPARAM AWParam, LPARAM ALParam);
    static LRESULT CALLBACK GetMessageProc(int ACode, WPARAM AWParam, LPARAM ALParam);
    static LRESULT CALLBACK MouseProc(int ACode, WPARAM AWParam, LPARAM ALParam);

    static void CallWndProcAction(const CWPSTRUCT& AMsg);
    static bool MouseAction(UINT AMsg, const MOUSEHOOKSTRUCT& AInfo);
    static void SwallowNCActivate(HWND AWnd);
    static LRESULT CALLBACK SwallowingProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam);

    static THookHandle callWndProcHook;
    static THookHandle getMessageHook;
    static THookHandle mouseHook;
    // Set while the mouse hook closes a popup: caption deactivation is swallowed.
    static bool mouseClosing;
    // The window whose procedure is replaced for one call, and its own procedure.
    static HWND swallowWindow;
    static WNDPROC swallowPrevious;
};

THookHandle TqxPopupHooks::callWndProcHook;
THookHandle TqxPopupHooks::getMessageHook;
THookHandle TqxPopupHooks::mouseHook;
bool TqxPopupHooks::mouseClosing = false;
HWND TqxPopupHooks::swallowWindow = nullptr;
WNDPROC TqxPopupHooks::swallowPrevious = nullptr;

namespace {

// The popup clears its owner pointer when the removal notice arrives, but an owner can still be
// there while its destruction is under way. Both tests are therefore needed before the owner is
// used.
bool OwnerAlive(const TqxCustomPopupWindow* APopup) {
    return APopup->OwnerControl() && !IsBeingFreed(APopup->OwnerControl());
}

// Null for an owner that is not a windowed control or has no window yet. Callers compare the
// result with the window of a message, so such an owner matches nothing.
HWND OwnerWindow(const TqxCustomPopupWindow* APopup) {
    auto* owner = dynamic_cast<TWinControl*>(APopup->OwnerControl());
    return owner && owner->HandleAllocated() ? owner->WindowHandle() : nullptr;
}

TCustomForm* OwnerForm(const TqxCustomPopupWindow* APopup) {
    return APopup->OwnerControl() ? GetParentForm(APopup->OwnerControl()) : nullptr;
}

HWND OwnWindow(const TqxCustomPopupWindow* APopup) {
    return APopup->HandleAllocated() ? APopup->WindowHandle() : nullptr;
}

// A copy: closing changes the list.
std::vector<TqxCustomPopupWindow*> Snapshot() { return OpenPopupWindows(); }

}  // namespace

// Works for one message only. The previous procedure goes back first, so whatever is sent to the
// window while this message is handled already reaches its own procedure.
LRESULT CALLBACK TqxPopupHooks::SwallowingProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    // Kept in a local because the statics are cleared before the call below, and that call can
    // lead to another SwallowNCActivate that fills them again.
    const WNDPROC previous = swallowPrevious;
    SetWindowLongPtrW(AWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    swallowWindow = nullptr;
    swallowPrevious = nullptr;
    // TRUE lets the deactivation go on, but the window's own procedure never sees the message and
    // so does not redraw the caption as inactive.
    if (AMsg == WM_NCACTIVATE) return TRUE;
    // A value returned by SetWindowLongPtrW may be a special handle instead of a function address,
    // so it has to be called through CallWindowProcW.
    return CallWindowProcW(previous, AWnd, AMsg, AWParam, ALParam);
}

// Only one window can be waiting at a time. A second replacement would overwrite swallowPrevious,
// and the first window would then be given back the wrong procedure.
void TqxPopupHooks::SwallowNCActivate(HWND AWnd) {
    if (swallowWindow) return;
    swallowPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(AWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TqxPopupHooks::SwallowingProc)));
    // If the replacement failed, swallowWindow stays null and the next deactivation can try again.
    if (swallowPrevious) swallowWindow = AWnd;
}

// Runs before the target window handles the message. Closing a popup sends further messages that
// come back here, so the loops walk a copy of the list and most of them ask again whether a popup
// is still open.
void TqxPopupHooks::CallWndProcAction(const CWPSTRUCT& AMsg) {
    switch (AMsg.message) {
    case WM_DESTROY:
        for (TqxCustomPopupWindow* popup : Snapshot()) {
            if (IsBeingFreed(popup) || !IsPopupWindowOpen(popup)) continue;
            if (OwnWindow(popup) == AMsg.hwnd) {
                popup->Close();
                return;
            }
        }
        return;
    case WM_CLOSE:
        for (TqxCustomPopupWindow* popup : Snapshot()) {
            if (IsBeingFreed(popup) || !IsPopupWindowOpen(popup)) continue;
            if (OwnWindow(popup) == AMsg.hwnd) {
                popup->Close();
                // Close may leave the popup open. Only when it has left the list does the close
                // request go on to the owner's form, so closing a focus-taking drop-down also asks
                // the form below it to close.
                if (!IsPopupWindowOpen(popup) && popup->CaptureFocus() && OwnerAlive(popup)) {
                    TCustomForm* form = OwnerForm(popup);
                    if (form && form->HandleAllocated()) SendMessageW(form->WindowHandle(), WM_CLOSE, 0, 0);
                }
                return;
            }
            // The first non-capturing popup with a living owner decides here: it closes if the
            // message is for the owner's form, or if there is no form with a window. The scan ends
            // either way.
            if (popup->CaptureFocus()) continue;
            if (!OwnerAlive(popup)) continue;
            TCustomForm* form = OwnerForm(popup);
            if (!form || !form->HandleAllocated() || form->WindowHandle() == AMsg.hwnd) popup->ClosePopup();
            return;
        }
        return;
    case WM_SHOWWINDOW: {
        if (AMsg.wParam != 0) return;
        const auto open = Snapshot();
        // Searches from the newest popup for one whose owner window is being hidden, then closes
        // from the end of the list down to it, so popups opened later go first. With three open
        // and the owner of index 1 hidden, i stops at 1, j takes 2 and 1, and index 0 stays open.
        for (size_t i = open.size(); i-- > 0;) {
            TqxCustomPopupWindow* popup = open[i];
            if (IsBeingFreed(popup) || !OwnerAlive(popup) || OwnerWindow(popup) != AMsg.hwnd) continue;
            for (size_t j = open.size(); j-- > i;)
                if (!IsBeingFreed(open[j])) open[j]->ClosePopup();
            return;
        }
        return;
    }
    case WM_WINDOWPOSCHANGED:
        // Each close may change the list in other ways too, so the scan starts again with a fresh
        // copy until a full pass closes nothing.
        for (bool closed = true; closed;) {
            closed = false;
            for (TqxCustomPopupWindow* popup : Snapshot()) {
                if (IsBeingFreed(popup) || !IsPopupWindowOpen(popup) || !popup->HandleAllocated()) continue;
                // IsWindowVisible also looks at the parent windows, so an owner on a hidden page
                // counts as hidden. An owner that is moved but still visible keeps its popup.
                if (!OwnerAlive(popup) || OwnerWindow(popup) != AMsg.hwnd || IsWindowVisible(AMsg.hwnd)) continue;
                popup->ClosePopup();
                closed = true;
                break;
            }
        }
        return;
    case WM_ACTIVATEAPP:
        if (AMsg.wParam != 0) return;
        for (bool closed = true; closed;) {
            closed = false;
            for (TqxCustomPopupWindow* popup : Snapshot()) {
                if (IsBeingFreed(popup) || !IsPopupWindowOpen(popup)) continue;
                // The form's caption may have been kept active by the WM_NCACTIVATE case below.
                // This message makes it inactive, and it is posted because posted messages do not
                // pass the call-window-procedure hook and so are not swallowed again.
                if (TCustomForm* form = OwnerForm(popup); form && form->HandleAllocated())
                    PostMessageW(form->WindowHandle(), WM_NCACTIVATE, FALSE, 0);
                // A disabled popup stays open. So does a focus-taking popup that is still active,
                // which has its own way of closing in Deactivate.
                if (popup->HandleAllocated() && IsWindowEnabled(popup->WindowHandle()) &&
                    (!popup->CaptureFocus() || !popup->Active())) {
                    popup->ClosePopup();
                    // The owner redraws itself for the focus it no longer shares with the popup.
                    if (auto* container = dynamic_cast<TqxContainer*>(popup->OwnerControl());
                        container && !IsBeingFreed(container))
                        static_cast<TqxControl*>(container)->FocusChanged();
                    closed = true;
                    break;
                }
            }
        }
        return;
    case WM_NCACTIVATE:
        if (AMsg.wParam != 0) return;
        // While a click closes a popup, the deactivation is swallowed for whichever window
        // receives it. Otherwise only a form that owns a popup in the list keeps its active
        // caption.
        if (mouseClosing) {
            SwallowNCActivate(AMsg.hwnd);
            return;
        }
        for (TqxCustomPopupWindow* popup : Snapshot()) {
            if (IsBeingFreed(popup)) continue;
            TCustomForm* form = OwnerForm(popup);
            if (form && form->HandleAllocated() && form->WindowHandle() == AMsg.hwnd) {
                SwallowNCActivate(AMsg.hwnd);
                return;
            }
        }
        return;
    default: return;
    }
}

// An exception must not unwind through the system code that called this function, so it is handled
// here and the next hook is called all the same.
LRESULT CALLBACK TqxPopupHooks::CallWndProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && !OpenPopupWindows().empty()) {
        try {
            CallWndProcAction(*reinterpret_cast<const CWPSTRUCT*>(ALParam));
        } catch (...) {
            HandleCallbackException();
        }
    }
    // The first argument of CallNextHookEx is ignored by the system, so null will do, even if the
    // callback has just closed the last popup and removed its own hook.
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

// Acts only when the message is really removed from the queue; a mere peek leaves it unchanged. A
// refused key becomes WM_NULL, which is still delivered but does nothing. With the base
// IsSysKeyAccepted, Alt+Down (40) passes and Alt+Space (32) is dropped. The newest popup alone
// decides.
LRESULT CALLBACK TqxPopupHooks::GetMessageProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && AWParam == PM_REMOVE && !OpenPopupWindows().empty()) {
        auto* msg = reinterpret_cast<MSG*>(ALParam);
        TqxCustomPopupWindow* last = OpenPopupWindows().back();
        if (msg->message == WM_SYSKEYDOWN && !(last->CaptureFocus() && last->ModalMode()) &&
            !last->IsSysKeyAccepted(static_cast<WORD>(msg->wParam)))
            msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

// Returns true when the click must not reach its window. After each close the scan restarts with a
// new copy of the list, because closing one popup can change what holds for the others.
bool TqxPopupHooks::MouseAction(UINT AMsg, const MOUSEHOOKSTRUCT& AInfo) {
    const HWND wnd = AInfo.hwnd;
    // Presses on a caption or border are left out, so they close popups but never count as a press
    // on the owner.
    const bool clientPress = AMsg == WM_LBUTTONDOWN || AMsg == WM_LBUTTONDBLCLK;
    bool swallow = false;
    for (bool closed = true; closed;) {
        closed = false;
        for (TqxCustomPopupWindow* popup : Snapshot()) {
            if (IsBeingFreed(popup) || !IsPopupWindowOpen(popup)) continue;
            if (popup->CaptureFocus() && !popup->Active()) continue;
            // A click in the popup, on its controls or in a popup opened from them belongs to it
            // and keeps it open.
            if (OwnWindow(popup) == wnd || IsWindowInControlFamily(popup, wnd)) continue;
            TControl* owner = popup->OwnerControl();
            TCustomForm* form = OwnerForm(popup);
            auto* formPopup = dynamic_cast<TqxCustomPopupWindow*>(form);
            const auto close = [&] {
                // The flag lasts just for this close and is reset even if a handler throws.
                // CloseFlagged also makes the popup's Deactivate return early, so the loss of
                // activation does not start a second round of closing.
                mouseClosing = true;
                TScopeExit done([] { mouseClosing = false; });
                popup->CloseFlagged();
            };
            // The second condition serves a popup whose owner sits on another popup. Once that
            // outer popup has closed, the inner one is closed on the next pass wherever the click
            // landed.
            if (IsWindowInOwnerForm(owner, wnd) || (formPopup && !IsPopupWindowOpen(formPopup))) {
                bool onOwner = false;
                const HWND ownerWindow = OwnerWindow(popup);
                // Whether the press hit the owner has to be found out before closing, since
                // closing can move, hide or free the owner.
                if (clientPress && owner && (wnd == ownerWindow || IsWindowInControlFamily(owner, wnd))) {
                    TRect bounds = popup->OwnerBounds();
                    // Bounds are relative to the parent, while the hook reports screen
                    // coordinates. With Left 10, Right 110 and the parent's client origin at
                    // screen X 200, the range is 210 to 310: 309 is inside and 310 is not.
                    if (TControl* parent = popup->OwnerParent()) {
                        const TPoint topLeft = parent->ClientToScreen(TPoint(bounds.Left, bounds.Top));
                        const TPoint bottomRight = parent->ClientToScreen(TPoint(bounds.Right, bounds.Bottom));
                        bounds = TRect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
                    }
                    onOwner = AInfo.pt.x >= bounds.Left && AInfo.pt.x < bounds.Right && AInfo.pt.y >= bounds.Top &&
                              AInfo.pt.y < bounds.Bottom;
                }
                close();
                if (onOwner) {
                    TControl* after = popup->OwnerControl();
                    auto* afterWindowed = dynamic_cast<TWinControl*>(after);
                    // If closing made the owner disappear, the press would land on whatever now
                    // lies at that place, so it is swallowed.
                    if (!after || IsBeingFreed(after) || !after->Visible() ||
                        (afterWindowed && afterWindowed->HandleAllocated() &&
                         !IsWindowVisible(afterWindowed->WindowHandle())))
                        swallow = true;
                }
                closed = true;
                break;
            }
            // An MDI child lives inside the main form, so a click on the frame, its client area or
            // its other controls also counts as a click elsewhere.
            if (form && form->FormStyle() == fsMDIChild && Application && Application->MainForm()) {
                TCustomForm* frame = Application->MainForm();
                const HWND client = frame->ClientHandle();
                bool inFrame = client && (wnd == client || IsChild(client, wnd));
                inFrame = inFrame || (frame->HandleAllocated() &&
                                      (wnd == frame->WindowHandle() || IsWindowInControlFamily(frame, wnd)));
                if (inFrame) {
                    close();
                    closed = true;
                    break;
                }
            }
        }
    }
    return swallow;
}

LRESULT CALLBACK TqxPopupHooks::MouseProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HC_ACTION && !OpenPopupWindows().empty()) {
        const auto msg = static_cast<UINT>(AWParam);
        // Only presses of the left button close popups. Moves, releases and the other buttons pass
        // through.
        if (msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONDBLCLK || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
            try {
                // A nonzero result keeps the system from handing the click to the target window.
                if (MouseAction(msg, *reinterpret_cast<const MOUSEHOOKSTRUCT*>(ALParam))) return 1;
            } catch (...) {
                HandleCallbackException();
            }
        }
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

// The module handle may be null because the procedures belong to this process and the hooks to one
// of its threads.
void StartPopupHooks() {
    const DWORD thread = GetCurrentThreadId();
    TqxPopupHooks::callWndProcHook.Reset(
        SetWindowsHookExW(WH_CALLWNDPROC, &TqxPopupHooks::CallWndProc, nullptr, thread));
    TqxPopupHooks::getMessageHook.Reset(
        SetWindowsHookExW(WH_GETMESSAGE, &TqxPopupHooks::GetMessageProc, nullptr, thread));
    TqxPopupHooks::mouseHook.Reset(SetWindowsHookExW(WH_MOUSE, &TqxPopupHooks::MouseProc, nullptr, thread));
}

// Can run while one of the callbacks is still on the stack, namely when that callback closed the
// last popup. It is also called with nothing installed, since LeaveOpenList calls it whenever it
// finds the list empty.
void StopPopupHooks() {
    TqxPopupHooks::mouseHook.Reset();
    TqxPopupHooks::getMessageHook.Reset();
    TqxPopupHooks::callWndProcHook.Reset();
}

// No start routine is given: the hooks are put in by the first popup, and only their removal is
// tied to the unit.
QV_UNIT(kUnitEditCore + 2, EditCorePopupHooks, nullptr, StopPopupHooks);
