// TControl: bounds, parent, look, text and the message plumbing common to all.
#include "framework/vcl/controls.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

namespace {

struct TCursorName {
    TCursor value;
    const wchar_t* name;
};

// Serves both lookups below, which scan it from the top and take the first match.
constexpr TCursorName kCursorNames[] = {
    {crDefault, L"crDefault"},     {crNone, L"crNone"},           {crArrow, L"crArrow"},
    {crCross, L"crCross"},         {crIBeam, L"crIBeam"},         {crSizeNESW, L"crSizeNESW"},
    {crSizeNS, L"crSizeNS"},       {crSizeNWSE, L"crSizeNWSE"},   {crSizeWE, L"crSizeWE"},
    {crUpArrow, L"crUpArrow"},     {crHourGlass, L"crHourGlass"}, {crDrag, L"crDrag"},
    {crNoDrop, L"crNoDrop"},       {crHSplit, L"crHSplit"},       {crVSplit, L"crVSplit"},
    {crMultiDrag, L"crMultiDrag"}, {crSQLWait, L"crSQLWait"},     {crNo, L"crNo"},
    {crAppStart, L"crAppStart"},   {crHelp, L"crHelp"},           {crHandPoint, L"crHandPoint"},
    {crSizeAll, L"crSizeAll"},
};

// On false, value is left as it was; CursorToIdent treats ident the same way.
bool IdentToCursor(const String& ident, Integer& value) {
    for (const auto& c : kCursorNames)
        if (SameName(ident, c.name)) {
            value = c.value;
            return true;
        }
    return false;
}

bool CursorToIdent(Integer value, String& ident) {
    for (const auto& c : kCursorNames)
        if (c.value == value) {
            ident = c.name;
            return true;
        }
    return false;
}

}  // namespace

const TTypeInfo* TypeInfoTCursor() {
    // Runs once, on the first request, so the cursor names are registered a single time.
    static const TTypeInfo* type = [] {
        const TTypeInfo* t = DefineIntegerType(L"TCursor");
        RegisterIntegerConsts(t, &IdentToCursor, &CursorToIdent);
        return t;
    }();
    return type;
}

// Zero stands for "no limit" in all four properties.
QV_DEFINE_CLASS(TSizeConstraints) {
    c.Property(L"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    c.Property(L"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    c.Property(L"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    c.Property(L"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// The control bases declare what controls may publish; each concrete control
// publishes its own list. Position, size, cursor and hint every control publishes.
QV_DEFINE_CLASS(TControl) {
    c.Property(L"Left", &TControl::Left, &TControl::SetLeft);
    c.Property(L"Top", &TControl::Top, &TControl::SetTop);
    c.Property(L"Width", &TControl::Width, &TControl::SetWidth);
    c.Property(L"Height", &TControl::Height, &TControl::SetHeight);
    c.Property(L"Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TypeInfoTCursor()).Default(crDefault);
    c.Property(L"Hint", &TControl::Hint, &TControl::SetHint);
    c.Declare(L"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    c.Declare(L"Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
    c.Declare(L"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    // Stored while the control has a colour of its own. While ParentColor is true the value is
    // taken from the parent again after loading, so there is nothing to store. Ctl3D, Font,
    // ShowHint and BiDiMode follow the same pattern.
    c.Declare(L"Color", &TControl::Color, &TControl::SetColor)
        .Type(TypeInfoTColor())
        .StoredBy<TControl>([](TControl* control) { return !control->ParentColor(); });
    c.Declare(L"Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D).StoredBy<TControl>([](TControl* control) {
        return !control->ParentCtl3D();
    });
    c.Declare(L"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TypeInfoTCursor()).Default(crDrag);
    c.Declare(L"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    c.Declare(L"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    c.Declare(L"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    c.Declare(L"Font", &TControl::Font, &TControl::SetFont).StoredBy<TControl>([](TControl* control) {
        return !control->ParentFont();
    });
    c.Declare(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    c.Declare(L"ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D).Default(true);
    c.Declare(L"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    c.Declare(L"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    c.Declare(L"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    c.Declare(L"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).StoredBy<TControl>([](TControl* control) {
        return !control->ParentShowHint();
    });
    c.Declare(L"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    c.Declare(L"OnCanResize", &TControl::OnCanResize, &TControl::OnCanResize);
    c.Declare(L"OnClick", &TControl::OnClick, &TControl::OnClick);
    c.Declare(L"OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    c.Declare(L"OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    c.Declare(L"OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    c.Declare(L"OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    c.Declare(L"OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    c.Declare(L"OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    c.Declare(L"OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    c.Declare(L"OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    c.Declare(L"OnResize", &TControl::OnResize, &TControl::OnResize);
    c.Declare(L"OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    c.Declare(L"OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    c.Declare(L"OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    c.Declare(L"Action", &TControl::Action, &TControl::SetAction);
    // Reading order.
    c.Declare(L"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).StoredBy<TControl>([](TControl* control) {
        return !control->ParentBiDiMode();
    });
    c.Declare(L"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
}

TMenuHooks MenuHooks;

// --- TSizeConstraints --------------------------------------------------------

void TSizeConstraints::Assign(TPersistent* Source) {
    // The fields are copied directly, not through the setters, because a setter may shift the
    // opposite limit while only some values have arrived. It also gives one change notice instead
    // of up to four.
    if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
        minWidth_ = s->minWidth_;
        minHeight_ = s->minHeight_;
        maxWidth_ = s->maxWidth_;
        maxHeight_ = s->maxHeight_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TSizeConstraints::SetMinWidth(Integer Value) {
    if (Value == minWidth_) return;
    minWidth_ = Value;
    // A minimum above the maximum pushes the maximum up: with a maximum of 100, setting the
    // minimum to 120 makes both 120. A maximum of zero means unlimited and is left alone.
    if (maxWidth_ > 0 && maxWidth_ < minWidth_) maxWidth_ = minWidth_;
    Changed();
}
void TSizeConstraints::SetMinHeight(Integer Value) {
    if (Value == minHeight_) return;
    minHeight_ = Value;
    if (maxHeight_ > 0 && maxHeight_ < minHeight_) maxHeight_ = minHeight_;
    Changed();
}
void TSizeConstraints::SetMaxWidth(Integer Value) {
    if (Value == maxWidth_) return;
    maxWidth_ = Value;
    // The mirror case pulls the minimum down: with a minimum of 80, setting the maximum to 50
    // makes both 50. Setting the maximum to 0 lifts the limit and leaves the minimum as it is.
    if (maxWidth_ > 0 && maxWidth_ < minWidth_) minWidth_ = maxWidth_;
    Changed();
}
void TSizeConstraints::SetMaxHeight(Integer Value) {
    if (Value == maxHeight_) return;
    maxHeight_ = Value;
    if (maxHeight_ > 0 && maxHeight_ < minHeight_) minHeight_ = maxHeight_;
    Changed();
}

// Scales the four limits together and sends one notice, or none when rounding changes nothing.
// Zero scales to zero, so "no limit" stays that way.
void TSizeConstraints::Scale(Integer M, Integer D) {
    const Integer minWidth = MulDiv(minWidth_, M, D), minHeight = MulDiv(minHeight_, M, D);
    const Integer maxWidth = MulDiv(maxWidth_, M, D), maxHeight = MulDiv(maxHeight_, M, D);
    if (minWidth == minWidth_ && minHeight == minHeight_ && maxWidth == maxWidth_ && maxHeight == maxHeight_) return;
    minWidth_ = minWidth;
    minHeight_ = minHeight;
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
    Changed();
}

// Forces a size into the limits: with limits of 100 to 200, a width of 300 becomes 200 and a width
// of 50 becomes 100. Limits that are not positive are ignored. The minimum is applied last and so
// wins if the two ever conflict.
void TSizeConstraints::Apply(Integer& Width, Integer& Height) const {
    if (maxWidth_ > 0 && Width > maxWidth_) Width = maxWidth_;
    if (minWidth_ > 0 && Width < minWidth_) Width = minWidth_;
    if (maxHeight_ > 0 && Height > maxHeight_) Height = maxHeight_;
    if (minHeight_ > 0 && Height < minHeight_) Height = minHeight_;
}

// The owning control hooks this event in its constructor and answers by fitting its current size
// to the new limits.
void TSizeConstraints::Changed() {
    if (OnChange.Assigned()) OnChange(this);
}

// --- TControl ----------------------------------------------------------------

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()), constraints_(std::make_unique<TSizeConstraints>(this)) {
    // Messages pass through this replaceable procedure, which starts out as the control's own
    // WndProc. Code that replaces it can call the previous value to keep the normal handling.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    // A change made directly on the font object reaches the control through this event, which is
    // how FontChanged learns that the control no longer follows its parent's font.
    font_->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    constraints_->OnChange = TNotifyEvent(this, &TControl::ConstraintsChanged);
}

TControl::~TControl() {
    // The host's list holds a bare pointer to this control, so it has to go before the object
    // does. The application and the parent are told next for the same reason.
    if (hostDockSite_) std::erase(hostDockSite_->dockClients_, this);
    if (Application) Application->ControlDestroyed(this);
    if (parent_) parent_->RemoveControl(this);
}

// Wraps the arguments in a message record and returns the Result that the handlers leave in it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage message;
    message.Msg = Msg;
    message.WParam = WParam;
    message.LParam = LParam;
    return Perform(message);
}

// Calls the handler directly, without a message queue, so the work is finished on return. Data
// that the parameters point to therefore needs to live no longer than this call.
LRESULT TControl::Perform(TMessage& Message) {
    if (WindowProc.Assigned())
        WindowProc(Message);
    else
        WndProc(Message);
    return Message.Result;
}

// Handles what must come before the individual handlers: telling the application about mouse input
// and starting automatic drags. What is left goes to Dispatch.
void TControl::WndProc(TMessage& Message) {
    // Mouse input that starts a drag, and the mouse position for enter/leave and hints.
    if (Application && Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        if (Message.Msg == WM_MOUSEMOVE) Application->NoteMouseControl(this);
        Application->HintMouseMessage(this, Message);
    }
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // With automatic dragging the button press is consumed here: returning before Dispatch
        // means that WMLButtonDown does not see it. Design mode is excepted.
        if (dragMode_ == dmAutomatic && !ComponentState().Contains(csDesigning)) {
            BeginDrag(false);
            return;
        }
        break;
    default: break;
    }
    Dispatch(Message);
}

// Picks the handler by message number and views the message as the record type that handler
// expects. A message without a case goes to DefaultHandler.
void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Crack<TWMMouse>(Message)); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Crack<TWMMouse>(Message)); break;
    case WM_LBUTTONUP: WMLButtonUp(Crack<TWMMouse>(Message)); break;
    case WM_RBUTTONDOWN: WMRButtonDown(Crack<TWMMouse>(Message)); break;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(Crack<TWMMouse>(Message)); break;
    case WM_RBUTTONUP: WMRButtonUp(Crack<TWMMouse>(Message)); break;
    case WM_MBUTTONDOWN: WMMButtonDown(Crack<TWMMouse>(Message)); break;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(Crack<TWMMouse>(Message)); break;
    case WM_MBUTTONUP: WMMButtonUp(Crack<TWMMouse>(Message)); break;
    case WM_MOUSEMOVE: WMMouseMove(Crack<TWMMouse>(Message)); break;
    case WM_CONTEXTMENU: WMContextMenu(Crack<TWMContextMenu>(Message)); break;
    case WM_CANCELMODE: WMCancelMode(Message); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Crack<TWMWindowPos>(Message)); break;
    case WM_GETTEXT: WMGetText(Message); break;
    case WM_GETTEXTLENGTH: WMGetTextLength(Message); break;
    case WM_SETTEXT: WMSetText(Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Crack<TCMMouseEnterLeave>(Message)); break;
    case CM_MOUSELEAVE: CMMouseLeave(Crack<TCMMouseEnterLeave>(Message)); break;
    case CM_VISIBLECHANGED:
        // The control's own handler runs first, so the dock host is told about visibility after
        // the control has reacted. The same order holds for text changes below.
        CMVisibleChanged(Message);
        NotifyHostDockSite(Message);
        break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(Message); break;
    case CM_HINTSHOW: CMHintShow(Crack<TCMHintShow>(Message)); break;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(Message); break;
    case CM_TEXTCHANGED:
        CMTextChanged(Message);
        NotifyHostDockSite(Message);
        break;
    case CM_CURSORCHANGED: CMCursorChanged(Message); break;
    case CM_HITTEST: CMHitTest(Crack<TCMHitTest>(Message)); break;
    case CM_DESIGNHITTEST: CMDesignHitTest(Crack<TCMDesignHitTest>(Message)); break;
    case CM_MOUSEWHEEL: CMMouseWheel(Crack<TCMMouseWheel>(Message)); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(Message); break;
    case CM_CANCELMODE: CMCancelModeMsg(Crack<TCMCancelMode>(Message)); break;
    case CM_DRAG: CMDrag(Crack<TCMDrag>(Message)); break;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(Message); break;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(Message); break;
    default: DefaultHandler(Message); break;
    }
}

// A control without a window has no system procedure to fall back on, so an unhandled message ends
// here with its Result unchanged.
void TControl::DefaultHandler(TMessage&) {}

void TControl::NotifyHostDockSite(TMessage& Message) {
    if (!hostDockSite_) return;
    // The record lives on the stack and is valid just for the duration of the call; the host must
    // copy what it wants to keep.
    TDockNotifyRec rec{Message.Msg, Message.WParam, Message.LParam};
    hostDockSite_->Perform(CM_DOCKNOTIFICATION, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&rec));
}

// --- Parent and bounds -------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    // Checked before the control leaves its old parent, so the exception leaves everything as it
    // was.
    if (AParent == this) throw EInvalidOperation(L"A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        // Skipped while loading, when bounds and the parent's size may still change; Loaded
        // records the anchors afterwards.
        if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
    }
}

// The common path for moving and sizing: normalise the request, leave if nothing changes, repaint
// the old and the new area, record anchors, ask for layout and finally announce the change.
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (AWidth < 0) AWidth = 0;
    if (AHeight < 0) AHeight = 0;
    // CanResize may also alter both values. A refusal keeps the old size, but the move to the new
    // position still goes ahead.
    if (!CanResize(AWidth, AHeight)) {
        AWidth = width_;
        AHeight = height_;
    }
    // Compared after the limits were applied, so a request that is cut back to the present bounds
    // causes no repaint and no message.
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    // Must come before the fields change, because the area to repaint is computed from them.
    // Passing false for opaque has the uncovered background erased.
    InvalidateControl(visible_, false);
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    InvalidateControl(visible_, controlStyle_.Contains(csOpaque));
    // updatingFromParent_ guards the recorded anchors: bounds set under it do not become the new
    // reference that later anchoring starts from.
    if (!updatingFromParent_) UpdateAnchorRules();
    if (parent_ && (align_ != alNone || !ComponentState().Contains(csLoading))) {
        // Asks for layout just for aligned controls, and not under updatingFromParent_, where the
        // request would lead back into the layout that is placing this control.
        if (align_ != alNone && !updatingFromParent_) RequestAlign();
    }
    // A windowless control hears of its move as a windowed one does.
    TMessage message;
    message.Msg = WM_WINDOWPOSCHANGED;
    WINDOWPOS pos{};
    pos.x = left_;
    pos.y = top_;
    pos.cx = width_;
    pos.cy = height_;
    message.LParam = reinterpret_cast<LPARAM>(&pos);
    // pos is on the stack, which is fine because Perform is synchronous. The handler in this class
    // answers by calling Resize without looking at pos, so OnResize also fires for a plain move.
    Perform(message);
}

void TControl::UpdateBoundsRect(const TRect& R) {
    // Bounds that came from the window itself.
    const bool sized = R.Width() != width_ || R.Height() != height_;
    left_ = R.Left;
    top_ = R.Top;
    width_ = R.Width();
    height_ = R.Height();
    if (!updatingFromParent_) UpdateAnchorRules();
    if (sized) Resize();
}

// Asks the event handler first and applies the limits second, so the limits have the last word:
// with a maximum width of 200, a handler that sets 250 ends up with 200. When the handler refuses,
// the values are not limited, and SetBounds discards them.
bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
    bool resize = true;
    if (OnCanResize.Assigned()) OnCanResize(this, NewWidth, NewHeight, resize);
    if (resize) ConstrainedResize(NewWidth, NewHeight);
    return resize;
}

void TControl::ConstrainedResize(Integer& NewWidth, Integer& NewHeight) { constraints_->Apply(NewWidth, NewHeight); }

void TControl::ConstraintsChanged(TObject*) {
    // Tries the new limits on a copy of the size and calls SetBounds just when they change it, so
    // loosening a limit causes no resize.
    Integer w = width_, h = height_;
    constraints_->Apply(w, h);
    if (w != width_ || h != height_) SetBounds(left_, top_, w, h);
}

void TControl::Resize() {
    if (OnResize.Assigned()) OnResize(this);
}

// Without a window there are no borders, so the client area is the whole control, measured from
// its own corner.
TRect TControl::GetClientRect() { return Rect(0, 0, width_, height_); }

// Passes the present client height along, so that only the width changes.
void TControl::SetClientWidth(Integer Value) { SetClientSize(TSize(Value, ClientHeight())); }
void TControl::SetClientHeight(Integer Value) { SetClientSize(TSize(ClientWidth(), Value)); }
void TControl::SetClientSize(TSize Size) {
    const TRect client = GetClientRect();
    // Adds the difference between the outer and the client size to the wanted one: an outer width
    // of 100 with a client width of 96 and a wanted 200 gives 204. Without borders the result is
    // the wanted size itself.
    SetBounds(left_, top_, width_ - client.Right + Size.cx, height_ - client.Bottom + Size.cy);
}

TPoint TControl::ClientOrigin() {
    // A position on screen can be found only through the parent, so asking without one raises an
    // exception. ClientToScreen and ScreenToClient inherit this condition.
    if (!parent_) throw EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    TPoint origin = parent_->ClientOrigin();
    // The parent's origin plus this control's own position: a parent at (100, 50) and a control at
    // (10, 20) give (110, 70).
    return TPoint(origin.X + left_, origin.Y + top_);
}

TPoint TControl::ClientToScreen(const TPoint& P) {
    const TPoint origin = ClientOrigin();
    return TPoint(P.X + origin.X, P.Y + origin.Y);
}

// The inverse of ClientToScreen: subtracts the origin that the other one adds.
TPoint TControl::ScreenToClient(const TPoint& P) {
    const TPoint origin = ClientOrigin();
    return TPoint(P.X - origin.X, P.Y - origin.Y);
}

void TControl::SetAlign(TAlign Value) {
    if (align_ == Value) return;
    const TAlign old = align_;
    align_ = Value;
    // Without a docked side the anchors fall back to left and top, which replaces anchors set by
    // hand. The switch then gives each aligned value the sides it touches, so alTop holds left,
    // top and right and stretches in width.
    anchors_ = (Value == alNone || Value == alCustom) ? TAnchors{akLeft, akTop} : anchors_;
    switch (Value) {
    case alTop: anchors_ = TAnchors{akLeft, akTop, akRight}; break;
    case alBottom: anchors_ = TAnchors{akLeft, akRight, akBottom}; break;
    case alLeft: anchors_ = TAnchors{akLeft, akTop, akBottom}; break;
    case alRight: anchors_ = TAnchors{akRight, akTop, akBottom}; break;
    case alClient: anchors_ = TAnchors{akLeft, akTop, akRight, akBottom}; break;
    default: break;
    }
    // While loading, siblings and sizes may be incomplete, so no layout is requested from here.
    if (parent_ && !ComponentState().Contains(csLoading)) {
        if (old != alNone || Value != alNone) RequestAlign();
    }
}

void TControl::SetAnchors(TAnchors Value) {
    if (anchors_ == Value) return;
    anchors_ = Value;
    // New anchors count from the present bounds, so the reference is recorded again. During
    // loading Loaded does this later.
    if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

// Stores the control's bounds together with the parent's client size as a matching pair, the
// reference for anchoring. Without a parent there is nothing to measure against, so the pair is
// marked invalid.
void TControl::UpdateAnchorRules() {
    if (!parent_) {
        anchorsValid_ = false;
        return;
    }
    anchorBounds_ = BoundsRect();
    const TRect client = parent_->ClientRect();
    anchorParentSize_ = TSize(client.Width(), client.Height());
    anchorsValid_ = true;
}

void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    // The end of the parent's list is the front: bringing A forward in A, B, C gives B, C, A. The
    // erase depends on this control being in that list, which holds as long as parent_ and the
    // list are kept in step.
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    // A control with a window is raised by the system; one without is drawn by the parent, whose
    // area is repainted so that the new order shows.
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->WindowHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        InvalidateControl(visible_, true);
}

// --- State and look ----------------------------------------------------------

void TControl::SetVisible(bool Value) {
    if (visible_ == Value) return;
    // Called while visible_ still has the old value; CM_VISIBLECHANGED follows once the new one is
    // in place.
    VisibleChanging();
    visible_ = Value;
    Perform(CM_VISIBLECHANGED, Value);
    // An aligned control takes up or gives back space when it appears or disappears, so its
    // siblings must be laid out again.
    if (parent_ && align_ != alNone) RequestAlign();
}

void TControl::Show() {
    if (parent_) parent_->ShowControl(this);
    SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    Perform(CM_ENABLEDCHANGED);
}

// visible_ is the control's own setting; this one also requires the parent to be showing, so a
// visible control in a hidden parent gives false, as does one without a parent.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetColor(TColor Value) {
    if (color_ == Value) {
        // Setting a colour, even the present one, makes it the control's own, so it stops
        // following the parent.
        parentColor_ = false;
        return;
    }
    color_ = Value;
    // Cleared before the message goes out, so handlers already see the final state.
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
    if (parentColor_ == Value) return;
    parentColor_ = Value;
    // Switching this on takes the parent's colour at once; switching it off keeps the colour the
    // control has.
    if (Value && parent_) ParentColorChanged(parent_->Color());
}

void TControl::ParentColorChanged(TColor ParentValue) {
    // Leaving when the colour is unchanged saves a repaint and a needless CM_COLORCHANGED.
    if (!parentColor_ || color_ == ParentValue) return;
    color_ = ParentValue;
    Perform(CM_COLORCHANGED);
    parentColor_ = true;  // CM_COLORCHANGED handlers do not clear it
}

void TControl::SetParentFont(bool Value) {
    if (parentFont_ == Value) return;
    parentFont_ = Value;
    if (Value && parent_) ParentFontChanged(parent_->Font());
}

void TControl::ParentFontChanged(TFont* ParentValue) {
    if (!parentFont_) return;
    // Assign triggers the font's change event, and FontChanged would take that for a change by the
    // user and stop following the parent. The flag tells the two apart, and the scope guard resets
    // it even if Assign throws.
    inFontChange_ = true;
    TScopeExit restore([&] { inFontChange_ = false; });
    font_->Assign(ParentValue);
}

void TControl::FontChanged(TObject*) {
    // A change that did not come from the parent makes the font the control's own.
    if (!inFontChange_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetCtl3D(bool Value) {
    // Comes before the comparison, so setting the present value still ends following the parent.
    parentCtl3D_ = false;
    if (ctl3D_ == Value) return;
    ctl3D_ = Value;
    Perform(CM_CTL3DCHANGED);
}

void TControl::SetParentCtl3D(bool Value) {
    if (parentCtl3D_ == Value) return;
    parentCtl3D_ = Value;
    if (Value && parent_ && ctl3D_ != parent_->Ctl3D()) {
        // Writes the field itself, because SetCtl3D would clear the parentCtl3D_ flag that was
        // just set.
        ctl3D_ = parent_->Ctl3D();
        Perform(CM_CTL3DCHANGED);
    }
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (biDiMode_ == Value) return;
    biDiMode_ = Value;
    // Cleared before the message, so handlers see a control that has its own reading order.
    parentBiDiMode_ = false;
    Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool Value) {
    if (parentBiDiMode_ == Value) return;
    parentBiDiMode_ = Value;
    // Takes the parent's value through the same handler that a later change in the parent uses.
    if (Value && parent_) Perform(CM_PARENTBIDIMODECHANGED);
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (!parentBiDiMode_ || !parent_) return;
    SetBiDiMode(parent_->BiDiMode());
    parentBiDiMode_ = true;  // SetBiDiMode clears it
}

void TControl::CMBiDiModeChanged(TMessage&) { Invalidate(); }

void TControl::RequestAlign() {
    // The layout belongs to the parent, which places this control together with its siblings;
    // without a parent there is nothing to do.
    if (parent_) parent_->AlignControl(this);
}

void TControl::SetCursor(TCursor Value) {
    if (cursor_ == Value) return;
    cursor_ = Value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetShowHint(bool Value) {
    // An explicit value ends following the parent, even when it equals the present one.
    parentShowHint_ = false;
    if (showHint_ == Value) return;
    showHint_ = Value;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
    parentShowHint_ = Value;
    // No check for an unchanged flag is needed: the handler compares with the parent's value and
    // does nothing when they agree.
    if (Value) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TComponent* Value) {
    if (popupMenu_ == Value) return;
    // The menu may be freed before this control, so the control asks to be notified, and
    // Notification then clears the pointer. The request to the old menu is withdrawn first.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
    // A freed action may have untied its links already.
    if (Operation == opRemove && actionLink_ && (AComponent == actionLink_->Action() || !actionLink_->Action()))
        SetAction(nullptr);
}

void TControl::SetName(const String& NewName) {
    const String old = Name();
    // Decided before the name changes, since it compares the text with the old name. At design
    // time, renaming Label1 to Title changes a text that still reads "Label1" but leaves "Total"
    // alone.
    const bool follow = controlStyle_.Contains(csSetCaption) && !ComponentState().Contains(csLoading) && old == text_ &&
                        (Owner() == nullptr || !Owner()->ComponentState().Contains(csLoading));
    TComponent::SetName(NewName);
    if (follow && ComponentState().Contains(csDesigning)) SetText(NewName);
}

// --- Text --------------------------------------------------------------------

String TControl::Text() {
    // Asks through messages instead of reading text_, so a derived class that answers them
    // differently, such as one whose window holds the text, is served as well.
    const auto length = static_cast<size_t>(Perform(WM_GETTEXTLENGTH));
    String text(length + 1, L'\0');
    const auto got = static_cast<size_t>(Perform(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // Removes the place reserved for the terminator and copes with a second answer that is shorter
    // or longer than the first.
    text.resize(std::min(got, length));
    return text;
}

void TControl::SetText(const String& Value) {
    // An equal text sends no messages, so there is no repaint and no change notice.
    if (Value == Text()) return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED);
}

void TControl::WMGetText(TMessage& Message) {
    const auto capacity = static_cast<size_t>(Message.WParam);
    auto* buffer = reinterpret_cast<wchar_t*>(Message.LParam);
    if (capacity == 0 || !buffer) {
        Message.Result = 0;
        return;
    }
    // The capacity includes the terminating null while the returned count does not: with room for
    // 4, "Hello" is copied as "Hel" and the result is 3.
    const size_t n = std::min(capacity - 1, text_.size());
    std::copy_n(text_.data(), n, buffer);
    buffer[n] = 0;
    Message.Result = static_cast<LRESULT>(n);
}

void TControl::WMGetTextLength(TMessage& Message) { Message.Result = static_cast<LRESULT>(text_.size()); }

void TControl::WMSetText(TMessage& Message) {
    const auto* text = reinterpret_cast<const wchar_t*>(Message.LParam);
    // A null pointer is taken as empty text, since a string cannot be built from it.
    text_ = text ? text : L"";
    Message.Result = TRUE;
}

void TControl::CMTextChanged(TMessage&) {
    TextChanged();
    Invalidate();
}

// --- Painting ----------------------------------------------------------------

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    // A control without a window is drawn on its parent's window, so it is that window's area that
    // gets marked. While the parent has no handle there is nothing to mark.
    if (!IsVisible || !parent_ || !parent_->HandleAllocated()) return;
    if (dynamic_cast<TWinControl*>(this)) return;  // windows repaint themselves
    // A parent not on screen has nothing to repaint: showing it paints it whole.
    if (!IsWindowVisible(parent_->WindowHandle())) return;
    const TRect r = BoundsRect();
    // The last argument asks for the background to be erased. An opaque control covers its whole
    // area, so erasing first would just cause flicker.
    InvalidateRect(parent_->WindowHandle(), r.AsRect(), !IsOpaque);
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

void TControl::Update() {
    // The pending paint belongs to the parent's window, so the request is passed up.
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
    // Marks the area and then has the parent paint at once, instead of waiting for the next paint
    // message.
    Invalidate();
    parent_->Update();
}

// --- Change notifications ----------------------------------------------------

void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque)); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage& Message) {
    if (!parentFont_) return;
    // The sender may pass the font in LParam; when it is zero, the parent's font is read instead.
    ParentFontChanged(Message.LParam ? reinterpret_cast<TFont*>(Message.LParam) : parent_ ? parent_->Font() : nullptr);
}

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!parentColor_) return;
    // WParam says whether LParam holds a colour, because a colour of 0 is black and could not mean
    // "none". Without a parent the control's own colour is passed, which changes nothing.
    ParentColorChanged(Message.WParam ? static_cast<TColor>(Message.LParam) : parent_ ? parent_->Color() : color_);
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!parentShowHint_ || !parent_ || showHint_ == parent_->ShowHint()) return;
    // The field is written directly, as SetShowHint would clear parentShowHint_ and so end
    // following the parent. The message then carries the change on to this control's children.
    showHint_ = parent_->ShowHint();
    Perform(CM_SHOWHINTCHANGED);
}

// Children that follow this control's ShowHint learn of the change.
void TControl::CMShowHintChanged(TMessage&) {
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TControl::CMHintShow(TCMHintShow& Message) { Message.Result = 0; }

String GetShortHint(const String& Hint) {
    // A hint may hold two texts: "Open|Open a file" gives "Open" here and "Open a file" from
    // GetLongHint. Without a bar both return the whole hint.
    const size_t bar = Hint.find(L'|');
    return bar == String::npos ? Hint : Hint.substr(0, bar);
}

String GetLongHint(const String& Hint) {
    const size_t bar = Hint.find(L'|');
    // Only the first bar divides, so "a|b|c" gives "b|c".
    return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

void TControl::CMParentCtl3DChanged(TMessage&) {
    if (parentCtl3D_ && parent_ && ctl3D_ != parent_->Ctl3D()) {
        ctl3D_ = parent_->Ctl3D();
        Perform(CM_CTL3DCHANGED);
    }
}

void TControl::CMCursorChanged(TMessage&) {
    // The system asks for a cursor when the mouse moves. Sending the question now updates the
    // pointer while it rests on the control.
    if (MouseInClient()) {
        if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
            SendMessageW(w->WindowHandle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(w->WindowHandle()),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
}

// Counts every point of the control as a hit; a class with transparent parts can answer
// differently.
void TControl::CMHitTest(TCMHitTest& Message) { Message.Result = HTCLIENT; }

void TControl::CMDesignHitTest(TCMDesignHitTest& Message) { Message.Result = 0; }

void TControl::CMSysColorChange(TMessage&) {}

void TControl::CMCancelModeMsg(TCMCancelMode& Message) {
    // The control that caused the cancelling is spared, so that it does not end its own operation.
    if (Message.Sender != this) Perform(WM_CANCELMODE);
}

void TControl::SendCancelMode(TControl* Sender) {
    // Starts with this control, so a form finds itself, and stops at the nearest form. Outside a
    // form nothing is cancelled.
    for (TControl* c = this; c; c = c->parent_)
        if (auto* form = dynamic_cast<TCustomForm*>(c)) {
            form->SendCancelMode(Sender);
            return;
        }
}

void TControl::WMWindowPosChanged(TWMWindowPos&) { Resize(); }

// --- Streaming ---------------------------------------------------------------

TComponent* TControl::GetParentComponent() { return parent_; }

// Tells whether this kind of component can have a parent, and so is true even while parent_ is
// null.
bool TControl::HasParent() { return true; }

void TControl::SetParentComponent(TComponent* Value) {
    // Only a windowed control can be a parent; another component, or null, is ignored and the
    // present parent stays.
    if (auto* parent = dynamic_cast<TWinControl*>(Value)) SetParent(parent);
}

void TControl::Loaded() {
    TComponent::Loaded();
    if (parent_) {
        // The parent's own values may have been read after this control was attached, so the ones
        // that are followed are fetched again now. Controls with values of their own are skipped.
        if (parentColor_) ParentColorChanged(parent_->Color());
        if (parentFont_) ParentFontChanged(parent_->Font());
        if (parentShowHint_ && showHint_ != parent_->ShowHint()) {
            showHint_ = parent_->ShowHint();
            Perform(CM_SHOWHINTCHANGED);
        }
        if (parentBiDiMode_) Perform(CM_PARENTBIDIMODECHANGED);
        // Comes last, when bounds are final. SetParent and SetAnchors skip this step during
        // loading and rely on it being done here.
        UpdateAnchorRules();
    }
}

void TControl::ChangeScale(Integer M, Integer D) {
    if (M == D) return;
    const Integer l = MulDiv(left_, M, D);
    const Integer t = MulDiv(top_, M, D);
    // Scales the right edge and subtracts the left one, so that controls which touched still touch
    // after rounding. At 3/2, left 5 and width 5 give left 8 and right 15, so width 7. Scaling the
    // width alone would give 8 and overlap a neighbour that moves from 10 to 15.
    const Integer w = MulDiv(left_ + width_, M, D) - l;
    const Integer h = MulDiv(top_ + height_, M, D) - t;
    // Must come before SetBounds, or the old limits would cut the new size. It must also come
    // after the four values are computed, because changed limits may resize the control at once
    // through ConstraintsChanged.
    constraints_->Scale(M, D);
    SetBounds(l, t, w, h);
    // The pixel height scales exactly; a size in points would round twice.
    if (!parentFont_) font_->SetHeight(MulDiv(font_->Height(), M, D));
}

// --- Keyboard state helpers --------------------------------------------------

TShiftState KeysToShiftState(Word Keys) {
    TShiftState s;
    if (Keys & MK_SHIFT) s += ssShift;
    if (Keys & MK_CONTROL) s += ssCtrl;
    if (Keys & MK_LBUTTON) s += ssLeft;
    if (Keys & MK_RBUTTON) s += ssRight;
    if (Keys & MK_MBUTTON) s += ssMiddle;
    // The flags of a mouse message do not include Alt, so it is read from the keyboard.
    // GetKeyState returns a negative value while a key is down.
    if (GetKeyState(VK_MENU) < 0) s += ssAlt;
    return s;
}

TShiftState KeyDataToShiftState(Integer KeyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
    // Alt comes from the key message itself, in bit 29 of its data; Shift and Ctrl are not part of
    // that data and are read from the keyboard state.
    if (KeyData & 0x20000000) s += ssAlt;
    return s;
}

TShiftState KeyboardStateToShiftState() {
    // GetKeyState reflects the input messages this thread has taken from its queue, so the result
    // fits the message being handled and not necessarily the keys at this very instant.
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s += ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s += ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s += ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0) s += ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0) s += ssRight;
    if (GetKeyState(VK_MBUTTON) < 0) s += ssMiddle;
    return s;
}

TShortCut ShortCut(Word Key, TShiftState Shift) {
    // The key code has to fit in the low byte, as the modifiers are merged into the same number. A
    // larger code gives 0.
    if (Key & 0xFF00) return 0;
    TShortCut result = Key;
    if (Shift.Contains(ssShift)) result |= scShift;
    if (Shift.Contains(ssCtrl)) result |= scCtrl;
    if (Shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

bool IsAccel(Word key, const String& caption) {
    // Looks for the first single ampersand. The bound keeps caption[i + 1] valid and ignores an
    // ampersand at the very end.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            // A double ampersand is a literal one, so its second half is skipped too: in "Save &&
            // &Exit" the pair is passed over and E is the access key.
            ++i;
            continue;
        }
        // CharUpperW converts a single character when it is passed in place of a pointer, so
        // "&File" matches both f and F. The first access key decides, and later ampersands are not
        // examined.
        return CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(caption[i + 1]))) ==
               CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(key)));
    }
    return false;
}
