// The inner tree view: messages offered to the container first, events passed
// on to it, the container's scroll bars kept in step with the tree's own.
#include "controls/editors/textmedia/tree_view.h"

#include "controls/editcore/inner_control_access.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/gdi_handles.h"

// Runs a native tree window inside a container control. Window messages are offered to the
// container first and reach the tree only when it does not take them; mouse and key events are
// handed on, mouse positions moved into the container's coordinates. Whatever may change the
// scroll range ends in UpdateContainerScrollBars, while ScrollBy goes the other way: it takes a
// scroll request, lets the tree scroll and returns the position reached. The container may be
// null, so it is tested before use.
QV_DEFINE_CLASS(TqxCustomInnerTreeView) {}

namespace {

// The container's focus handler, protected, which the inner tree calls when
// the focus moves; its other handlers through TqxHostAccess.
struct ContainerAccess : TqxContainer {
    // Naming the member through the derived struct passes the protected access check, yet the
    // pointer has the type of the class that declares it. It therefore applies to a plain
    // TqxContainer, and no ContainerAccess object is needed.
    static void CallFocusChanged(TqxContainer* C) { (C->*&ContainerAccess::FocusChanged)(); }
};

// The settings-change notification of the window layer (CM_WININICHANGE).
constexpr UINT kSettingsChange = CM_WININICHANGE;

// Either bar may be null. Only when both show is there a square left between them, so one visible
// bar gives false.
bool BothContainerBarsVisible(TqxContainer* AContainer) {
    TqxControlScrollBar* h = AContainer->HScrollBar();
    TqxControlScrollBar* v = AContainer->VScrollBar();
    return h && v && h->Visible() && v->Visible();
}

}  // namespace

TqxCustomInnerTreeView::TqxCustomInnerTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {
    qxCanvas_ = std::make_unique<TqxCanvas>(Canvas());
    lookAndFeel_ = std::make_unique<TqxLookAndFeel>(this);
    SetBorderStyle(bsNone);
    // Without this style the VCL turns a double-click message into a plain press, and DblClick
    // would not run.
    SetControlStyle(ControlStyle() + csDoubleClicks);
    SetParentColor(false);
    SetParentFont(true);
    SetDoubleBuffered(true);
}

// Both helpers go in reverse order of creation, before the base destructor, while the canvas that
// qxCanvas_ was built on still exists.
TqxCustomInnerTreeView::~TqxCustomInnerTreeView() {
    lookAndFeel_.reset();
    qxCanvas_.reset();
}

TqxContainer* TqxCustomInnerTreeView::GetControlContainer() { return container_; }

void TqxCustomInnerTreeView::UpdateContainerScrollBars() {
    if (container_) container_->UpdateInnerScrollBars(false);
}

// --- Window procedure ------------------------------------------------------------

void TqxCustomInnerTreeView::WndProc(TMessage& Message) {
    TqxCustomTreeView* container = container_;
    // A message the container takes ends here: the tree does not see it and the scroll bars are
    // not read again.
    if (container && container->InnerControlMessage(Message)) return;
    switch (Message.Msg) {
    case WM_RBUTTONUP: {
        // The release shows the tree's menu, never a second one of the container.
        if (container) container->LockContextPopup(true);
        // The guard unlocks on every way out, an exception included; a lock left behind would keep
        // the container's menu blocked.
        TScopeExit unlock([&] {
            if (container) container->LockContextPopup(false);
        });
        TCustomTreeView::WndProc(Message);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Docking drags the whole editor; the press selects nothing.
        if (container && container->DragMode() == dmAutomatic && container->DragKind() == dkDock &&
            !container->IsDesigning()) {
            // With false the VCL waits for the mouse to move a little before the drag starts, so a
            // plain click does not drag.
            container->BeginDrag(false);
            return;
        }
        break;
    default: break;
    }
    TCustomTreeView::WndProc(Message);
    // This second switch runs after the tree has handled the message, so the bars are read from
    // its new state.
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case TVM_INSERTITEMA:
    case TVM_INSERTITEMW:
    // The tree tells of a deletion before the item goes, and scrolls to a
    // node it shows without a scroll message: both are read back here.
    case TVM_DELETEITEM:
    case TVM_ENSUREVISIBLE:
    case kSettingsChange: UpdateContainerScrollBars(); break;
    default: break;
    }
}

// Here the container is asked a second time, now for messages that no handler has taken, before
// they go on to the native window procedure.
void TqxCustomInnerTreeView::DefaultHandler(TMessage& Message) {
    if (container_ && container_->InnerControlDefaultHandler(Message)) return;
    TCustomTreeView::DefaultHandler(Message);
}

// Each case calls the base Dispatch exactly once, here or in its helper, so the native handling is
// neither lost nor doubled. A new case that returns must do the same.
void TqxCustomInnerTreeView::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case WM_SETFOCUS: {
        TCustomTreeView::Dispatch(Message);
        // Read after the base handling, which can run focus handlers. WParam of WM_SETFOCUS is the
        // window that lost the focus, and it is compared with the container's handle below.
        TqxCustomTreeView* container = container_;
        // A focus move from the container to its tree is no change of focus.
        if (container && !container->IsDestroying() && !ComponentState().Contains(csDestroying) &&
            !(container->HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == container->WindowHandle()))
            ContainerAccess::CallFocusChanged(container);
        return;
    }
    case WM_KILLFOCUS:
        TCustomTreeView::Dispatch(Message);
        if (container_ && !container_->IsDestroying()) ContainerAccess::CallFocusChanged(container_);
        return;
    case WM_LBUTTONDOWN: WMLButtonDownMessage(Message); return;
    // The native scroll bars take their space during WM_NCCALCSIZE, and a font change alters the
    // row height, so both are followed by a fresh reading.
    case WM_NCCALCSIZE:
    case WM_FONTCHANGE:
        TCustomTreeView::Dispatch(Message);
        UpdateContainerScrollBars();
        return;
    case WM_NCPAINT: WMNCPaint(Message); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); return;
    case CN_NOTIFY: CNNotifyMessage(Message); return;
    default: break;
    }
    TCustomTreeView::Dispatch(Message);
}

// The base answer comes first, as it fills Result; the flags are then added to it. GetKeyState is
// negative while a key is down, so Tab is claimed only with Ctrl up.
void TqxCustomInnerTreeView::WMGetDlgCode(TMessage& Message) {
    TCustomTreeView::Dispatch(Message);
    if (!container_) return;
    Message.Result |= DLGC_WANTCHARS;
    // Ctrl+Tab is left to the form.
    if (GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
}

void TqxCustomInnerTreeView::WMLButtonDownMessage(TMessage& Message) {
    TCustomTreeView::Dispatch(Message);
    // A drag the tree began itself is the container's.
    if (container_ && Dragging()) {
        // The tree's drag must end before the container's begins, since the VCL runs one drag at a
        // time.
        CancelDrag();
        container_->BeginDrag(false);
    }
}

// The native painting runs first so that the fill lands on top of it; in the other order the tree
// would paint over the square again.
void TqxCustomInnerTreeView::WMNCPaint(TMessage& Message) {
    TCustomTreeView::Dispatch(Message);
    if (!container_ || !OwnScrollBarsSupported() || !BothContainerBarsVisible(container_) || !HandleAllocated()) return;
    // The square between the container's bars would show the tree's own corner.
    const TRect corner = InnerControlSizeGripRect(this);
    // A window DC reaches the non-client area, which an ordinary client DC would clip away.
    TWindowDC dc(WindowHandle(), GetWindowDC(WindowHandle()));
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(clBtnFace)));
    FillRect(dc, corner.AsRect(), brush);
}

// After a move or resize the corner is painted again by sending the tree a WM_NCPAINT limited to
// that square, which normally comes back through Dispatch to WMNCPaint.
void TqxCustomInnerTreeView::WMWindowPosChanged(TMessage& Message) {
    TCustomTreeView::Dispatch(Message);
    if (ComponentState().Contains(csDestroying) || !container_ || !BothContainerBarsVisible(container_) ||
        !HandleAllocated())
        return;
    TGdiObject<HRGN> region(CreateRectRgnIndirect(InnerControlSizeGripRect(this).AsRect()));
    // SendMessageW returns only when the painting is done, so the region lives long enough as a
    // local.
    SendMessageW(WindowHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region.Get()), 0);
}

void TqxCustomInnerTreeView::CNNotifyMessage(TMessage& Message) {
    TCustomTreeView::Dispatch(Message);
    const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
    // Both the ANSI and the wide code are tested, since the notification format decides which one
    // arrives.
    if (header && (header->code == TVN_DELETEITEMA || header->code == TVN_DELETEITEMW)) UpdateContainerScrollBars();
}

// This also runs when the window is created anew. The container's region for the inner control is
// reset before the new window exists, and the bars are read once it does.
void TqxCustomInnerTreeView::CreateWnd() {
    if (container_) container_->ResetInnerControlRegion();
    TCustomTreeView::CreateWnd();
    UpdateContainerScrollBars();
}

// --- Node hooks --------------------------------------------------------------------

void TqxCustomInnerTreeView::Change(TTreeNode* Node) {
    TCustomTreeView::Change(Node);
    // Selecting a node can scroll it into view, which moves the position the container's bars
    // show.
    UpdateContainerScrollBars();
}

// Opening a node with ten children adds ten rows to the scroll range, so the bars are read after
// the base call has added them.
void TqxCustomInnerTreeView::Expand(TTreeNode* Node) {
    TCustomTreeView::Expand(Node);
    UpdateContainerScrollBars();
}

void TqxCustomInnerTreeView::Collapse(TTreeNode* Node) {
    TCustomTreeView::Collapse(Node);
    UpdateContainerScrollBars();
}

// --- Scrolling ----------------------------------------------------------------------

void TqxCustomInnerTreeView::ScrollBy(UINT AMessage, TScrollCode AScrollCode, Integer& AScrollPos) {
    if (!HandleAllocated()) return;
    const bool horizontal = AMessage == WM_HSCROLL;
    TqxControlScrollBar* bar =
        container_ ? (horizontal ? container_->HScrollBar() : container_->VScrollBar()) : nullptr;
    // A scroll message carries the handle of the bar control that sent it, or null for a window's
    // own bar; null is passed when the container has no such bar or its window does not exist yet.
    // The position travels in the high word of WPARAM and is cut to 16 bits.
    const HWND barWindow = bar && bar->HandleAllocated() ? bar->WindowHandle() : nullptr;
    // Past the window layer: the tree's own procedure scrolls.
    CallWindowProcW(DefWndProc(), WindowHandle(), AMessage,
                    MAKEWPARAM(static_cast<WORD>(AScrollCode), static_cast<WORD>(AScrollPos)),
                    reinterpret_cast<LPARAM>(barWindow));
    // While the thumb is tracked the tree scrolls but leaves its bar's position,
    // which its own thumb would carry; read back, the thumb would jump to where
    // the drag began and the release would scroll the tree back there.
    if (AScrollCode == scTrack) SetScrollPos(WindowHandle(), horizontal ? SB_HORZ : SB_VERT, AScrollPos, FALSE);
    // The caller's position is replaced by the one the tree reached, which may differ from the
    // request, as when a page step meets the end of the range.
    AScrollPos = GetScrollPos(WindowHandle(), horizontal ? SB_HORZ : SB_VERT);
}

void TqxCustomInnerTreeView::HScroll(TScrollCode AScrollCode, Integer& AScrollPos) {
    ScrollBy(WM_HSCROLL, AScrollCode, AScrollPos);
}

void TqxCustomInnerTreeView::VScroll(TScrollCode AScrollCode, Integer& AScrollPos) {
    ScrollBy(WM_VSCROLL, AScrollCode, AScrollPos);
}

// Nothing changes between BeginUpdate and EndUpdate; the closing call is what makes the tree
// redraw. The guard runs it last, after the container's bars have been marked for repainting.
void TqxCustomInnerTreeView::RefreshTree() {
    Items()->BeginUpdate();
    TScopeExit endUpdate([&] { Items()->EndUpdate(); });
    if (!container_) return;
    for (TqxControlScrollBar* bar : {container_->HScrollBar(), container_->VScrollBar()})
        if (bar) bar->Invalidate();
}

// --- Events passed to the container ---------------------------------------------------

void TqxCustomInnerTreeView::Click() {
    TCustomTreeView::Click();
    if (container_) container_->Click();
}

void TqxCustomInnerTreeView::DblClick() {
    TCustomTreeView::DblClick();
    if (container_) container_->DblClick();
}

void TqxCustomInnerTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomTreeView::MouseDown(Button, Shift, X, Y);
    TqxCustomTreeView* container = container_;
    if (!container) return;
    // The flag marks the press as forwarded for the length of this call only, and the guard clears
    // it even if a handler throws. The position is shifted by the tree's place: a press at (10, 5)
    // in a tree at (2, 2) arrives as (12, 7).
    container->SetForwardedMouseEvent(true);
    TScopeExit done([&] { container->SetForwardedMouseEvent(false); });
    TqxHostAccess::CallMouseDown(container, Button, Shift, X + Left(), Y + Top());
}

void TqxCustomInnerTreeView::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TCustomTreeView::MouseMove(Shift, X, Y);
    if (container_) TqxHostAccess::CallMouseMove(container_, Shift, X + Left(), Y + Top());
}

void TqxCustomInnerTreeView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomTreeView::MouseUp(Button, Shift, X, Y);
    if (container_) TqxHostAccess::CallMouseUp(container_, Button, Shift, X + Left(), Y + Top());
}

// The container has the first say, and true from it keeps the tree from scrolling. MousePos is in
// screen coordinates, so it needs no shift.
bool TqxCustomInnerTreeView::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (container_ && TqxHostAccess::CallDoMouseWheel(container_, Shift, WheelDelta, MousePos)) return true;
    return TCustomTreeView::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// With a container the tree's own drag handling is left out altogether; DragDrop makes the same
// choice, so the control that accepts a drag also receives the drop.
bool TqxCustomInnerTreeView::DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) {
    if (!container_) return TCustomTreeView::DoDragOver(Source, X, Y, State);
    return TqxHostAccess::CallDoDragOver(container_, Source, X + Left(), Y + Top(), State);
}

void TqxCustomInnerTreeView::DragDrop(TObject* Source, Integer X, Integer Y) {
    if (container_)
        container_->DragDrop(Source, X + Left(), Y + Top());
    else
        TCustomTreeView::DragDrop(Source, X, Y);
}

// Key is passed by reference: a container that sets it to 0 has used it up, and the tree skips it.
void TqxCustomInnerTreeView::KeyDown(Word& Key, TShiftState Shift) {
    if (container_) TqxHostAccess::CallKeyDown(container_, Key, Shift);
    if (Key != 0) TCustomTreeView::KeyDown(Key, Shift);
}

void TqxCustomInnerTreeView::KeyPress(WideChar& Key) {
    // WMGetDlgCode lets Tab reach the tree, so its character is dropped here. The container is
    // still called, with a key of 0.
    if (Key == VK_TAB) Key = 0;
    if (container_) {
        TqxHostAccess::CallKeyPress(container_, Key);
        // Enter does nothing in the tree (and so does not beep).
        if (Key == VK_RETURN) Key = 0;
    }
    if (Key != 0) TCustomTreeView::KeyPress(Key);
}

void TqxCustomInnerTreeView::KeyUp(Word& Key, TShiftState Shift) {
    if (Key == VK_TAB) Key = 0;
    if (container_) TqxHostAccess::CallKeyUp(container_, Key, Shift);
    if (Key != 0) TCustomTreeView::KeyUp(Key, Shift);
}

void TqxCustomInnerTreeView::MouseEnter(TControl*) {}

void TqxCustomInnerTreeView::MouseLeave(TControl*) {
    if (container_) container_->RefreshViewStateAtCursor(true);
}

void TqxCustomInnerTreeView::CMMouseEnter(TCMMouseEnterLeave& Message) {
    TCustomTreeView::CMMouseEnter(Message);
    // A null Control stands for the tree itself, so the handler is given a sender in either case.
    MouseEnter(Message.Control ? Message.Control : this);
}

void TqxCustomInnerTreeView::CMMouseLeave(TCMMouseEnterLeave& Message) {
    TCustomTreeView::CMMouseLeave(Message);
    MouseLeave(Message.Control ? Message.Control : this);
}
