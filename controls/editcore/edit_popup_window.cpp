// TqxCustomPopupWindow: creation, opening with its modal loop, closing,
// placement in the work area and the window's own messages.
#include "controls/editcore/edit_popup_window.h"

#include <algorithm>

#include "controls/editcore/component_state.h"
#include "controls/foundation/timers.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"

// Takes a drop-down window from opening to closing around one shared list of open popups, kept in
// the order of opening. PopupFor sizes and places the window, enters it in the list, shows it,
// sets the focus and, for a modal popup that takes the focus, handles messages until it is hidden.
// Deactivation, hiding and the private close message all lead to ClosePopup, which ignores a popup
// that is not in the list. That check is what ends nested closing, so the list, not the visible
// state, tells whether a popup is open.
QV_DEFINE_CLASS(TqxCustomPopupWindow) {}

namespace {

// Lives as long as the process: popups freed at exit, when the units still
// started are stopped, leave it after the static objects are gone.
std::vector<TqxCustomPopupWindow*>& OpenList() {
    static auto* list = new std::vector<TqxCustomPopupWindow*>;
    return *list;
}

// The hooks that close popups are there only while a popup is open: a
// call-window-procedure hook costs every message of the thread.
void JoinOpenList(TqxCustomPopupWindow* APopup) {
    auto& list = OpenList();
    // Duplicates are not checked here; both callers ask IsPopupWindowOpen first.
    if (list.empty()) StartPopupHooks();
    list.push_back(APopup);
}

void LeaveOpenList(const TqxCustomPopupWindow* APopup) {
    auto& list = OpenList();
    // A popup that is not in the list changes nothing, which the destructor relies on for popups
    // that were never opened or are already closed.
    list.erase(std::remove(list.begin(), list.end(), APopup), list.end());
    if (list.empty()) StopPopupHooks();
}

}  // namespace

const std::vector<TqxCustomPopupWindow*>& OpenPopupWindows() { return OpenList(); }

// Compares addresses and does not touch the object, so it can be asked about a pointer from an
// older copy of the list.
bool IsPopupWindowOpen(const TqxCustomPopupWindow* APopup) {
    const auto& list = OpenList();
    return std::find(list.begin(), list.end(), APopup) != list.end();
}

// Posting lets the handler that is running return before the popup closes. Without a window
// nothing is posted.
void PostClosePopup(TqxCustomPopupWindow* APopup) {
    if (APopup->HandleAllocated()) PostMessageW(APopup->WindowHandle(), CM_QX_CLOSEPOPUP, 0, 0);
}

// --- Window families ----------------------------------------------------------

namespace {

// ADepth counts steps from one popup to the next, and the limit ends the search if popups own each
// other in a circle. With two popups open, depths 0 to 3 are searched and 4 gives false.
bool IsWindowInFamily(TControl* AControl, HWND AWnd, int ADepth) {
    if (!AWnd || ADepth > static_cast<int>(OpenList().size()) + 1) return false;
    auto* windowed = dynamic_cast<TWinControl*>(AControl);
    if (windowed && windowed->HandleAllocated()) {
        // The control's own window is not part of its family. The recursive calls therefore
        // compare the window of a child or popup before they descend into it.
        if (windowed->WindowHandle() == AWnd) return false;
        if (IsChild(windowed->WindowHandle(), AWnd)) return true;
    }
    if (windowed) {
        // The walk over the controls is needed besides IsChild, because a popup opened by a nested
        // control is not a child window of this one and is found only by descending to its owner.
        for (int i = 0; i < windowed->ControlCount(); ++i) {
            auto* child = dynamic_cast<TWinControl*>(windowed->Controls(i));
            if (!child) continue;
            if (child->HandleAllocated() && child->WindowHandle() == AWnd) return true;
            if (IsWindowInFamily(child, AWnd, ADepth)) return true;
        }
    }
    auto* asPopup = dynamic_cast<TqxCustomPopupWindow*>(AControl);
    for (TqxCustomPopupWindow* popup : OpenList()) {
        if (popup == AControl || IsBeingFreed(popup)) continue;
        TControl* owner = popup->OwnerControl();
        // For a popup, the owner may be any control on it, not just the popup itself: the list of
        // a combo box placed on a drop-down panel belongs to that panel.
        const bool belongs = owner && (owner == AControl || (asPopup && GetParentForm(owner) == asPopup));
        if (!belongs) continue;
        if (popup->HandleAllocated() && popup->WindowHandle() == AWnd) return true;
        if (IsWindowInFamily(popup, AWnd, ADepth + 1)) return true;
    }
    return false;
}

}  // namespace

bool IsWindowInControlFamily(TControl* AControl, HWND AWnd) { return AControl && IsWindowInFamily(AControl, AWnd, 0); }

bool IsWindowInOwnerForm(TControl* AOwnerControl, HWND AWnd) {
    TCustomForm* form = AOwnerControl ? GetParentForm(AOwnerControl) : nullptr;
    if (!form || !form->HandleAllocated()) return false;
    const HWND formWindow = form->WindowHandle();
    if (AWnd == formWindow || IsWindowInControlFamily(form, AWnd)) return true;
    // The search for a foreign host is only for a form without a parent control. For an ordinary
    // top-level form the root is the form itself and the answer stays false.
    if (form->Parent()) return false;
    const HWND root = GetAncestor(formWindow, GA_ROOT);
    if (root && root != formWindow) return AWnd == root || IsChild(root, AWnd);
    return false;
}

// --- TqxCustomPopupWindow -----------------------------------------------------

TqxCustomPopupWindow::TqxCustomPopupWindow(TControl* AOwnerControl)
    : TqxCustomPopupWindow(AOwnerControl, TqxContainerStyleClass::Of<TqxContainerStyle>(),
                           TqxContainerViewInfoClass::Of<TqxContainerViewInfo>()) {}

// The two classes come in as arguments because a virtual call made while constructing would not
// reach a descendant's override.
TqxCustomPopupWindow::TqxCustomPopupWindow(TControl* AOwnerControl, TqxContainerStyleClass AStyleClass,
                                           TqxContainerViewInfoClass AViewInfoClass)
    : TqxPopupWindow(AOwnerControl),
      ownerControl_(AOwnerControl),
      styleClass_(AStyleClass),
      viewInfoClass_(AViewInfoClass) {
    SetFormStyle(fsNormal);
    style_.reset(styleClass_.Create(this, qxcsNormal, nullptr, false));
    style_->OnChanged = TNotifyEvent(this, &TqxCustomPopupWindow::StyleChanged);
    viewInfo_.reset(viewInfoClass_.Create());
    // Asks to be told when the owner is freed; Notification then clears the pointer that the hooks
    // and the closing code test.
    if (ownerControl_) ownerControl_->FreeNotification(this);
    SetKeyPreview(true);
}

// Leaves the list without raising the closing events. The style's change handler is removed before
// the style goes, so a late change cannot call into a popup that is half destroyed.
TqxCustomPopupWindow::~TqxCustomPopupWindow() {
    LeaveOpenList(this);
    if (ownerControl_) ownerControl_->RemoveFreeNotification(this);
    viewInfo_.reset();
    style_->OnChanged = nullptr;
    style_.reset();
}

// Recomputed for each layout and each paint, so a new size or style colour is picked up without
// any separate invalidation.
void TqxCustomPopupWindow::CalculateViewInfo() {
    const TRect r = ClientRect();
    viewInfo_->Bounds = r;
    viewInfo_->BorderRect = r;
    viewInfo_->ClientRect = r;
    viewInfo_->SetBackgroundColor(style_->GetEffectiveColor());
}

void TqxCustomPopupWindow::AdjustClientRect(TRect& Rect) {
    // There is no view info until the constructor has created it, although the window may be asked
    // for its layout before that.
    if (!viewInfo_) return;
    CalculateViewInfo();
    Rect = viewInfo_->ClientRect;
}

void TqxCustomPopupWindow::Paint() {
    if (!viewInfo_) return;
    CalculateViewInfo();
    viewInfo_->Paint(QxCanvas());
}

void TqxCustomPopupWindow::Notification(TComponent* AComponent, TOperation Operation) {
    TqxPopupWindow::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Two separate tests, because the same component can be both the owner and the focused
    // control.
    if (AComponent == ownerControl_) ownerControl_ = nullptr;
    if (AComponent == focusedControl_) focusedControl_ = nullptr;
}

void TqxCustomPopupWindow::DoClosed() {
    if (OnClosed.Assigned()) OnClosed(this);
}

void TqxCustomPopupWindow::DoClosing() {
    if (OnClosing.Assigned()) OnClosing(this);
}

void TqxCustomPopupWindow::DoShowed() {
    if (OnShowed.Assigned()) OnShowed(this);
}

void TqxCustomPopupWindow::SetFocusedControl(TWinControl* AControl) {
    if (focusedControl_ == AControl) return;
    // The popup can be its own focused control, as PopupFor sets it when nothing else fits, and
    // then no notice is needed.
    if (focusedControl_ && focusedControl_ != this) focusedControl_->RemoveFreeNotification(this);
    focusedControl_ = AControl;
    if (focusedControl_ && focusedControl_ != this) focusedControl_->FreeNotification(this);
}

bool TqxCustomPopupWindow::IsSysKeyAccepted(WORD AKey) { return (AKey >= 33 && AKey <= 40) || AKey == VK_F4; }

void TqxCustomPopupWindow::SetCaptureFocus(bool AValue) {
    if (captureFocus_ == AValue) return;
    captureFocus_ = AValue;
    RecreateAndReopen();
}

void TqxCustomPopupWindow::SetTopMost(bool AValue) {
    if (topMost_ == AValue) return;
    topMost_ = AValue;
    RecreateAndReopen();
}

// The values set by the callers take effect in CreateParams, which is read only when a window is
// made. Without a window there is nothing to do, as the next creation uses them. For a modal popup
// that takes the focus, reopening runs the message loop, so the setter returns only when the popup
// is hidden again.
void TqxCustomPopupWindow::RecreateAndReopen() {
    if (!HandleAllocated()) return;
    const bool wasOpen = IsPopupWindowOpen(this);
    TWinControl* focused = focusedControl_;
    if (wasOpen) ClosePopup();
    RecreateWnd();
    HandleNeeded();
    if (wasOpen) PopupFor(focused);
}

bool TqxCustomPopupWindow::Focused() {
    if (!IsPopupWindowOpen(this) || !captureFocus_ || !HandleAllocated()) return false;
    const HWND focus = GetFocus();
    return focus == WindowHandle() || IsWindowInControlFamily(this, focus);
}

void TqxCustomPopupWindow::FitToWorkArea(TPoint& P) {
    if (!IsSizeAdjustable()) return;
    TRect area;
    GetMonitorWorkArea(P, area);
    Integer width = Width(), height = Height();
    if (P.X < area.Left) {
        // The part beyond the left edge is cut off, so the right edge stays put: with the area at
        // 0, X -30 and width 200, the result is X 0 and width 170. The top is treated the same
        // way.
        width -= area.Left - P.X;
        P.X = area.Left;
    }
    if (P.Y < area.Top) {
        height -= area.Top - P.Y;
        P.Y = area.Top;
    }
    width = std::min(width, area.Right - P.X);
    height = std::min(height, area.Bottom - P.Y);
    SetWidth(width);
    SetHeight(height);
    // The window may not accept the height asked for. At the top edge the difference moves it so
    // that its bottom stays in place: with the top at 0, 150 asked and 140 obtained, Y becomes 10.
    if (Height() != height && P.Y == area.Top) P.Y += height - Height();
}

void TqxCustomPopupWindow::PopupFor(TWinControl* AFocusControl) {
    if (IsPopupWindowOpen(this)) return;
    auto* ownerWindowed = dynamic_cast<TWinControl*>(ownerControl_);
    if (ownerWindowed && ownerWindowed->HandleAllocated() && !IsWindowVisible(ownerWindowed->WindowHandle())) {
        // The popup of a hidden owner is never shown, but it joins the list for a moment because
        // ClosePopup raises the closing events only for a popup found there.
        JoinOpenList(this);
        ClosePopup();
        return;
    }
    // The order matters: the font affects the size of the children, their size affects the
    // position, and the work area can then change both.
    InheritOwnerFont();
    FitToChildren();
    TPoint p;
    CalculatePosition(p);
    FitToWorkArea(p);
    // Joined before the window is shown, so the hooks are running and a close requested by a
    // handler during showing already takes effect.
    JoinOpenList(this);
    if (OnShowing.Assigned()) OnShowing(this);
    SetBounds(p.X, p.Y, Width(), Height());
    Show();

    TWinControl* focus = AFocusControl;
    if (captureFocus_) {
        // A requested control that cannot take the focus or is no tab stop is replaced by the next
        // suitable control on the popup, and failing that by the popup itself. With no request the
        // popup itself is used.
        if (!focus || !(focus->CanFocus() && focus->TabStop())) {
            focus = AFocusControl ? FindNextControl(nullptr, true, true, false) : nullptr;
            if (!focus) focus = this;
        }
    }
    SetFocusedControl(focus);
    if (focus)
        focus->SetFocus();
    else
        SetFocus();

    TCustomForm* ownerForm = ownerControl_ ? GetParentForm(ownerControl_) : nullptr;
    // A focus-taking popup goes topmost only along with its owner's form, so it does not float
    // above other applications on its own. One that leaves the focus alone has no owning form to
    // keep it in front.
    const bool topmost =
        !captureFocus_ || !ownerForm ||
        (ownerForm->HandleAllocated() && (GetWindowLongW(ownerForm->WindowHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    SetWindowPos(WindowHandle(), topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // A result left from an earlier showing would end the loop below at once.
    SetModalResult(mrNone);
    DoShowed();

    if (!captureFocus_ || !modalMode_) return;
    while (Visible() && !(Application && Application->Terminated())) {
        MSG msg;
        // Alt with Enter, Alt alone and Alt+Space are taken out before the application handles
        // them. The first peek leaves the message queued, so other keys such as Alt+Down still
        // arrive. The get-message hook does not filter keys for a modal popup.
        if (PeekMessageW(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
            (msg.wParam == VK_RETURN || msg.wParam == VK_MENU || msg.wParam == VK_SPACE))
            PeekMessageW(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
        if (ModalResult() != mrNone) {
            if (CloseQuery())
                CloseByModalResult();
            else
                SetModalResult(mrNone);
        }
        // Checked again before waiting, because handling the next message could block although the
        // popup is already hidden.
        if (!Visible()) break;
        // A quit ends this loop and stays queued for the loop that owns it.
        if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            RepostQuitMessage(msg);
            break;
        }
        if (Application) {
            try {
                Application->HandleMessage();
            } catch (...) {
                // Caught for each message, so an error in one handler does not leave the loop
                // while the popup is still open.
                Application->HandleException(this);
            }
        } else if (GetMessageW(&msg, nullptr, 0, 0) > 0 && !DragFilterMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else if (msg.message == WM_QUIT) {
            // GetMessageW has already removed the quit message, so it must be posted again for the
            // outer loop to end as well.
            RepostQuitMessage(msg);
            break;
        }
    }
}

void TqxCustomPopupWindow::ClosePopup() {
    if (!IsPopupWindowOpen(this)) return;
    // Leaving the list comes first. Hide leads to VisibleChanged, and the events can call
    // ClosePopup again; both then find the popup closed and return.
    LeaveOpenList(this);
    DoClosing();
    if (HandleAllocated()) ShowWindow(WindowHandle(), SW_HIDE);
    Hide();
    DoClosed();
    if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
    // The closing events may have freed the owner, so it is looked at only after they have run.
    if (!captureFocus_ || !ownerControl_ || IsBeingFreed(ownerControl_)) return;
    TCustomForm* form = GetParentForm(ownerControl_);
    auto* owner = dynamic_cast<TWinControl*>(ownerControl_);
    // The owner gets the focus only if it fell back to the form itself. If the user clicked
    // another control, that control keeps it.
    if (form && owner && form->HandleAllocated() && GetFocus() == form->WindowHandle() && owner->CanFocus() &&
        !owner->ComponentState().Contains(csDesigning))
        owner->SetFocus();
}

void TqxCustomPopupWindow::CloseFlagged() {
    // The old value is restored instead of false, so a nested close does not clear the flag for
    // the outer one that is still running.
    const bool previous = closingInProgress_;
    closingInProgress_ = true;
    TScopeExit restore([&] { closingInProgress_ = previous; });
    ClosePopup();
}

void TqxCustomPopupWindow::VisibleChanged() {
    // Hidden by other means (the form's Close): the popup is closed too.
    if (!Visible() && IsPopupWindowOpen(this)) ClosePopup();
}

void TqxCustomPopupWindow::CreateParams(TCreateParams& Params) {
    TqxPopupWindow::CreateParams(Params);
    if (captureFocus_) {
        TCustomForm* form = ownerControl_ ? GetParentForm(ownerControl_) : nullptr;
        // With the form as owner window, the system keeps the popup above it and destroys it
        // together with the form.
        if (form) Params.WndParent = form->Handle();
        Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
        if (topMost_ && (!form || (GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0))
            Params.ExStyle |= WS_EX_TOPMOST;
    } else {
        Params.Style = WS_CHILD;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        // A child window cannot be created without a parent, so the message window stands in.
        // CreateWnd detaches the popup from it right afterwards.
        if (!Params.WndParent) Params.WndParent = GetMessageWindow()->Handle();
    }
    Params.Style |= WS_CLIPCHILDREN;
}

void TqxCustomPopupWindow::CreateWnd() {
    // The messages of creation count as the popup's own for the hooks.
    const bool joined = !IsPopupWindowOpen(this);
    if (joined) JoinOpenList(this);
    // Undone even if creation throws, and only when the popup was added here; one that is being
    // opened keeps its place in the list.
    TScopeExit leave([&] {
        if (joined) LeaveOpenList(this);
    });
    TqxPopupWindow::CreateWnd();
    if (!captureFocus_) ::SetParent(WindowHandle(), nullptr);
}

// Closes popups from the newest to the oldest until it meets the one being activated. With A, B
// and C open and A activated, C and B close and A stays. During a flagged close it does nothing.
void TqxCustomPopupWindow::Deactivate() {
    TForm::Deactivate();
    if (closingInProgress_) return;
    // Closing activates other windows and changes the field: the one of this deactivation.
    const HWND activating = activatingWindow_;
    const std::vector<TqxCustomPopupWindow*> open = OpenList();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        TqxCustomPopupWindow* popup = *it;
        if (!IsPopupWindowOpen(popup)) continue;
        if (popup->HandleAllocated() && popup->WindowHandle() == activating) return;
        if (popup->HandleAllocated() && IsWindowEnabled(popup->WindowHandle())) popup->ClosePopup();
    }
    // Reached when none of the open popups is being activated. If others remain, this one is
    // closed even if the loop passed over it because its window is disabled.
    if (!OpenList().empty()) ClosePopup();
}

void TqxCustomPopupWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Reporting the background as erased avoids flicker, since Paint fills the area itself.
        if (!NeedsEraseBackground()) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_ACTIVATE:
        // Has to be stored before the message goes on to the base class, because Deactivate reads
        // it to learn which window takes over.
        if (LOWORD(Message.WParam) == WA_INACTIVE) activatingWindow_ = reinterpret_cast<HWND>(Message.LParam);
        break;
    case WM_ACTIVATEAPP: return;
    case WM_KEYDOWN:
    case CN_KEYDOWN:
        // While the popup holds the mouse, Escape ends only the capture. The key is marked as
        // handled, so the popup stays open until Escape is pressed again.
        if (Message.WParam == VK_ESCAPE && IsPopupWindowOpen(this) && HandleAllocated() &&
            GetCapture() == WindowHandle()) {
            ReleaseCapture();
            Message.Result = 1;
            return;
        }
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TqxPopupWindow::Dispatch(Message);
        TControl* control = Crack<TCMMouseEnterLeave>(Message).Control;
        if (!control) control = this;
        if (Message.Msg == CM_MOUSEENTER)
            MouseEnter(control);
        else
            MouseLeave(control);
        return;
    }
    case CM_QX_CLOSEPOPUP: {
        CloseFlagged();
        auto* owner = dynamic_cast<TWinControl*>(ownerControl_);
        // Sending WM_SETFOCUS does not move the system focus; it makes the owner run its own focus
        // handling. The owner is read after closing, when it may already be gone.
        if (owner && owner->HandleAllocated()) SendMessageW(owner->WindowHandle(), WM_SETFOCUS, 0, 0);
        return;
    }
    // For a modal popup that takes the focus, the whole loop runs inside this handler, so the
    // message is finished only when the popup is hidden.
    case CM_QX_SHOWPOPUP: PopupFor(focusedControl_); return;
    default: break;
    }
    TqxPopupWindow::Dispatch(Message);
}
