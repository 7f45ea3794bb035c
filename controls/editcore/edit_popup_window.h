// TqxCustomPopupWindow: the window drop-down editors open below themselves.
// It adds to the popup form an owner control, a style and a view info that
// lays out and paints the frame and client area, focus capture, the
// process-wide list of open popups and an optional modal message loop. Three
// hooks of the user-interface thread (edit_popup_hooks.cpp), installed at
// start-up, close open popups when the user clicks elsewhere, when the owner
// goes away or is hidden, and when the application loses activation.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <vector>

#include "controls/editcore/container.h"
#include "controls/editcore/container_styles.h"
#include "controls/foundation/popup_window.h"

// Private messages: close after the current message, open after it.
constexpr UINT CM_QX_CLOSEPOPUP = 0x8065;
constexpr UINT CM_QX_SHOWPOPUP = 0x8066;

class TqxCustomPopupWindow : public TqxPopupWindow {
    QV_CLASS(TqxCustomPopupWindow, TqxPopupWindow)
public:
    explicit TqxCustomPopupWindow(TControl* AOwnerControl);
    ~TqxCustomPopupWindow() override;

    // On: a focus-taking pop-up owned by the owner's form; off: a
    // non-activating tool window. Changing it (or TopMost) recreates the window
    // and opens an open popup again.
    bool CaptureFocus() const { return captureFocus_; }
    void SetCaptureFocus(bool AValue);
    bool TopMost() const { return topMost_; }
    void SetTopMost(bool AValue);
    // A focus-taking popup runs its own message loop while shown.
    bool ModalMode() const { return modalMode_; }
    void SetModalMode(bool AValue) { modalMode_ = AValue; }
    // Set while the popup is closed by a click elsewhere or the private close message.
    bool ClosingInProgress() const { return closingInProgress_; }
    TWinControl* FocusedControl() const { return focusedControl_; }
    // The control the show request gives the focus to.
    void SetFocusedControl(TWinControl* AControl);
    // The editor the popup belongs to; nil once it is freed.
    TControl* OwnerControl() const { return ownerControl_; }
    TqxContainerStyle* Style() const { return style_.get(); }
    TqxContainerViewInfo* ViewInfo() const { return viewInfo_.get(); }

    virtual bool IsSizeAdjustable() { return false; }
    virtual void DoClosed();
    virtual void DoClosing();
    virtual void DoShowed();
    virtual bool NeedsEraseBackground() { return false; }
    virtual void CloseByModalResult() { ClosePopup(); }
    virtual void StyleChanged(TObject*) {}
    // Page Up to the arrows, and F4.
    virtual bool IsSysKeyAccepted(WORD AKey);
    // Fits position and size into the work area at the position.
    virtual void FitToWorkArea(TPoint& P);
    virtual TqxContainerStyleClass GetStyleClass() const { return styleClass_; }
    virtual TqxContainerViewInfoClass GetViewInfoClass() const { return viewInfoClass_; }
    // Opens the popup and gives the focus to AFocusControl (see the .cpp);
    // returns when a modal popup is hidden again.
    virtual void PopupFor(TWinControl* AFocusControl);
    void ClosePopup() override;
    void InheritOwnerFont() override {}

    // Open, capturing the focus, and the focus in the popup or its family.
    bool Focused() override;
    bool CanFocus() override { return Visible(); }

    TNotifyEvent OnClosed;
    TNotifyEvent OnClosing;
    TNotifyEvent OnShowed;
    TNotifyEvent OnShowing;

protected:
    // Descendants name their style and view-info classes here (they are needed while constructing).
    TqxCustomPopupWindow(TControl* AOwnerControl, TqxContainerStyleClass AStyleClass,
                         TqxContainerViewInfoClass AViewInfoClass);

    virtual void MouseEnter(TControl*) {}
    virtual void MouseLeave(TControl*) {}
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Deactivate() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void VisibleChanged() override;
    // Lays out the view info before it places the children and paints: here
    // its bounds, border and client rectangles cover the client area.
    virtual void CalculateViewInfo();
    // Child controls lie in the view info's client rectangle.
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;

private:
    friend struct TqxPopupHooks;
    // Closes with the closing-in-progress flag set.
    void CloseFlagged();
    void RecreateAndReopen();

    bool captureFocus_ = true;
    TWinControl* focusedControl_ = nullptr;
    bool closingInProgress_ = false;
    bool topMost_ = false;
    bool modalMode_ = true;
    TControl* ownerControl_ = nullptr;
    TqxContainerStyleClass styleClass_;
    TqxContainerViewInfoClass viewInfoClass_;
    std::unique_ptr<TqxContainerStyle> style_;
    std::unique_ptr<TqxContainerViewInfo> viewInfo_;
    // The window being activated when this one is deactivated.
    HWND activatingWindow_ = nullptr;
};

// Posts the private close message to the popup's window.
void PostClosePopup(TqxCustomPopupWindow* APopup);
bool IsPopupWindowOpen(const TqxCustomPopupWindow* APopup);
// The open popups, the first opened first (the last one is the topmost).
const std::vector<TqxCustomPopupWindow*>& OpenPopupWindows();
// The user-interface thread's hooks that close open popups, installed while
// the list above holds one, and removed at the latest when the unit stops.
void StartPopupHooks();
void StopPopupHooks();
// The window belongs to the control: one of its descendant windows or of its
// windowed children, or an open popup of the control (or, for a popup, of a
// control on it) and that popup's family. Not the control's own window.
bool IsWindowInControlFamily(TControl* AControl, HWND AWnd);
// The window is the owner's form or in its family, or, for a form inside
// another top-level window, in that window.
bool IsWindowInOwnerForm(TControl* AOwnerControl, HWND AWnd);
