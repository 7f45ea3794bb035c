// TqxControl: construction, scroll bars and size grip, focus, keys, wheel,
// popup menus, painting and the messages it handles; the settings watcher and
// the shared routines of the unit.
#include "controls/foundation/control.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/screen.h"

// Implements the base control of the library together with its own scroll bars, size grip and the
// window that watches system settings. Messages enter through WndProc, pass to Dispatch and from
// there reach the virtual methods, while WndProc adds follow-up work once the message is done.
// Scroll bar state is first planned in the Data record of the bars, then applied to the real bars,
// and a change of visibility sends the control through its bounds again. A control without scroll
// bars leaves those pointers null, and most scroll bar methods then return at once.
QV_DEFINE_CLASS(TqxControlScrollBar) {}

QV_DEFINE_CLASS(TqxSizeGrip) {}

QV_DEFINE_CLASS(TqxControl) {}

QV_DEFINE_CLASS(TqxControlChildComponent) {}

QV_DEFINE_CLASS(TqxSettingsController) {}

// --- TqxControlScrollBar and TqxSizeGrip -------------------------------------

TqxControlScrollBar::TqxControlScrollBar(TComponent* AOwner) : TqxScrollBar(AOwner) {
    SetColor(clBtnFace);
    SetTabStop(false);
    SetVisible(false);
    SetControlStyle(ControlStyle() + csNoDesignVisible);
    // Makes the bar follow the look of its control, which must therefore have created its own look
    // before it creates the bars.
    if (auto* control = dynamic_cast<TqxControl*>(AOwner)) LookAndFeel()->SetMasterLookAndFeel(control->LookAndFeel());
}

TqxControlScrollBar::~TqxControlScrollBar() = default;

// Carries the planned Data over to the real bar. The range goes in before the bar is shown, and a
// bar planned as hidden keeps its last range.
void TqxControlScrollBar::ApplyData() {
    if (Data.Visible) {
        SetScrollParams(Data.Min, Data.Max, Data.Position, Data.PageSize, true);
        SetSmallChange(Data.SmallChange);
        SetLargeChange(Data.LargeChange);
    }
    SetEnabled(Data.Enabled);
    SetVisible(Data.Visible);
}

void TqxControlScrollBar::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DESIGNHITTEST) {
        // A nonzero answer lets the bar take the mouse itself at design time, so that it can be
        // scrolled in a form designer.
        Message.Result = 1;
        return;
    }
    TqxScrollBar::Dispatch(Message);
}

// Moves the focus to the parent before the bar handles the press. A TqxControl parent can refuse
// through CanFocusOnScrollBarClick; other parents take the focus when they can.
void TqxControlScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbLeft && Parent()) {
        if (auto* control = dynamic_cast<TqxControl*>(Parent())) {
            if (control->CanFocusOnScrollBarClick(this)) control->SetFocus();
        } else if (Parent()->CanFocus()) {
            Parent()->SetFocus();
        }
    }
    TqxScrollBar::MouseDown(Button, Shift, X, Y);
}

TqxSizeGrip::TqxSizeGrip(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clBtnFace);
    SetControlStyle(ControlStyle() + csNoDesignVisible);
}

void TqxSizeGrip::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// --- TqxControl: life --------------------------------------------------------

TqxControl::TqxControl(TComponent* AOwner) : TCustomControl(AOwner) {
    if (HasDragImages()) SetControlStyle(ControlStyle() + csDisplayDragImage);
    // The wrapper does not own the canvas it is given, which belongs to the base class. Here and
    // in Paint both names lead to the same device context.
    canvas_ = std::make_unique<TqxCanvas>(Canvas());
    defaultCursor_ = Cursor();
    lookAndFeel_ = std::make_unique<TqxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TqxLookAndFeelChangedEvent(this, &TqxControl::LookAndFeelChangedHandler);
    // Must come after lookAndFeel_ is set, since the constructor of the bars asks this control for
    // its look.
    CreateScrollBars();
    SetTabStop(MayFocus());
    parentBackground_ = true;
    SetParentBackground(true);
}

// The scroll bars go first, while the look they follow still exists, and the settings watcher
// forgets this control in the same step. Clearing the object links tells a WndProc call still on
// the stack that the control is gone, so it must stay part of this destructor.
TqxControl::~TqxControl() {
    DestroyScrollBars();
    fontListeners_.Clear();
    dragAndDropObject_.reset();
    dragImages_.reset();
    canvas_.reset();
    lookAndFeel_.reset();
    qxClearObjectLinks(this);
}

void TqxControl::BeforeDestruction() {
    // Announces the destruction before the destructors start, unless an owner has already done so.
    if (!ComponentState().Contains(csDestroying)) Destroying();
    TCustomControl::BeforeDestruction();
}

void TqxControl::CreateScrollBars() {
    // Leaves all three pointers null, and the other methods test hScrollBar_ on behalf of the
    // three. A new method that touches the bars needs the same test.
    if (!HasScrollBars()) return;
    hScrollBar_ = std::make_unique<TqxControlScrollBar>(this);
    hScrollBar_->SetKind(sbHorizontal);
    hScrollBar_->OnScroll = TScrollEvent(this, &TqxControl::ScrollBarScroll);
    vScrollBar_ = std::make_unique<TqxControlScrollBar>(this);
    vScrollBar_->SetKind(sbVertical);
    vScrollBar_->OnScroll = TScrollEvent(this, &TqxControl::ScrollBarScroll);
    sizeGrip_ = std::make_unique<TqxSizeGrip>(this);
    sizeGrip_->SetVisible(false);
    SettingsController()->AddListener(this);
}

void TqxControl::DestroyScrollBars() {
    if (!hScrollBar_) return;
    // Done before the bars are freed, because the watcher would otherwise go on sending size
    // messages to this control.
    SettingsController()->RemoveListener(this);
    sizeGrip_.reset();
    vScrollBar_.reset();
    hScrollBar_.reset();
}

void TqxControl::ScrollBarScroll(TObject* Sender, TScrollCode AScrollCode, Integer& AScrollPos) {
    // Both bars share this handler, and Kind tells them apart. AScrollPos is passed on by
    // reference, so a position corrected in Scroll gets back to the bar.
    Scroll(static_cast<TqxScrollBar*>(Sender)->Kind(), AScrollCode, AScrollPos);
}

void TqxControl::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Keeps the painting of this window from drawing over its child windows, among them the scroll
    // bars and the size grip.
    Params.Style |= WS_CLIPCHILDREN;
}

void TqxControl::CreateWnd() {
    TCustomControl::CreateWnd();
    // The bars are given their parent here rather than when they are created, once the control has
    // a window of its own.
    SetInternalControlsParent();
}

void TqxControl::SetBorderStyle(TBorderStyle AValue) {
    if (borderStyle_ == AValue) return;
    borderStyle_ = AValue;
    // The border width is part of ClientBounds, so a new style moves the inner area and not just
    // the frame.
    BoundsChanged();
    Invalidate();
}

void TqxControl::SetScrollBars(TScrollStyle AValue) {
    if (scrollBars_ == AValue) return;
    scrollBars_ = AValue;
    UpdateScrollBars();
}

// --- Popup menu --------------------------------------------------------------

TComponent* TqxControl::PopupMenu() const { return dynamic_cast<TPopupMenu*>(popupMenu_); }

// Accepts a TPopupMenu or a component that implements IqxPopupMenu; anything else counts as no
// menu. PopupMenu answers null for a menu known by its interface alone, whereas the context menu
// code uses the field itself. The free notification moves from the old menu to the new one, so
// that Notification can clear the field when the menu is freed.
void TqxControl::SetPopupMenu(TComponent* AValue) {
    if (!dynamic_cast<TPopupMenu*>(AValue) && !Supports<IqxPopupMenu>(AValue)) AValue = nullptr;
    if (popupMenu_ == AValue) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = AValue;
    if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TqxControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TqxControl::DoShowPopupMenu(TComponent* APopupMenu, Integer X, Integer Y) {
    return ShowPopupMenu(this, APopupMenu, X, Y);
}

void TqxControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    TCustomControl::DoContextPopup(MousePos, Handled);
    if (Handled) return;
    // The position -1, -1 stands for a request from the keyboard, which has no mouse point; the
    // menu then opens at the top left corner of the control.
    const TPoint p = MousePos.X == -1 && MousePos.Y == -1 ? TPoint(0, 0) : MousePos;
    const TPoint screen = ClientToScreen(p);
    Handled = DoShowPopupMenu(popupMenu_, screen.X, screen.Y);
}

// Does nothing when a result is already set. A point outside the client area, with right and
// bottom exclusive, goes to the inherited handler, while a point inside or a keyboard request goes
// to DoContextPopup.
void TqxControl::WMContextMenu(TWMContextMenu& Message) {
    if (Message.Result != 0) return;
    if (IsDesigning()) {
        TCustomControl::WMContextMenu(Message);
        return;
    }
    TPoint p(Message.XPos, Message.YPos);
    // The message carries screen coordinates, but the keyboard mark -1, -1 is no point and must
    // not be converted, or DoContextPopup would not recognise it.
    if (!(p.X == -1 && p.Y == -1)) {
        p = ScreenToClient(p);
        const TRect client = ClientRect();
        if (p.X < client.Left || p.X >= client.Right || p.Y < client.Top || p.Y >= client.Bottom) {
            TCustomControl::WMContextMenu(Message);
            return;
        }
    }
    bool handled = false;
    DoContextPopup(p, handled);
    Message.Result = handled ? 1 : 0;
    // Goes to the default handling directly, since DoContextPopup has already had its turn in this
    // method.
    if (!handled) DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

bool TqxControl::IsPopupMenuShortCut(TWMKey& Message) {
    if (IsDesigning()) return false;
    // Tries this control first and then its parents outwards. Parents that are not a TqxControl
    // are passed over without ending the walk. The global scope mark selects the free function and
    // not this method.
    for (TControl* c = this; c; c = c->Parent())
        if (auto* control = dynamic_cast<TqxControl*>(c))
            if (::IsPopupMenuShortCut(control->popupMenu_, Message)) return true;
    return false;
}

// --- Geometry and scroll bars ------------------------------------------------

Integer TqxControl::OuterBorderWidth() {
    return borderStyle_ == bsNone ? 0 : LookAndFeelPainter().ClassOps()->ControlBorderWidth();
}

// A non-empty override wins. Without a window the stored width and height stand in for the client
// rectangle.
TRect TqxControl::ControlBounds() {
    if (!boundsOverride_.IsEmpty()) return boundsOverride_;
    if (HandleAllocated()) return ClientRect();
    return TRect(0, 0, Width(), Height());
}

// The area left inside the border and the visible bars. For a 200 by 100 control with a border of
// 2 and both bars 17 thick, 2, 2, 198, 98 shrinks to 2, 2, 181, 81.
TRect TqxControl::ClientBounds() {
    TRect r = ControlBounds();
    const Integer border = OuterBorderWidth();
    r = TRect(r.Left + border, r.Top + border, r.Right - border, r.Bottom - border);
    if (IsHScrollBarVisible()) r.Bottom -= hScrollBar_->Height();
    if (IsVScrollBarVisible()) r.Right -= vScrollBar_->Width();
    return r;
}

// Starts where ClientBounds ends, so it is right only while the bar counts as visible and its
// height has been taken off. In the 200 by 100 example the bar gets 2, 81, 181, 98.
TRect TqxControl::HScrollBarBounds() {
    TRect r = ClientBounds();
    r.Top = r.Bottom;
    r.Bottom = r.Top + hScrollBar_->Height();
    return r;
}

TRect TqxControl::VScrollBarBounds() {
    TRect r = ClientBounds();
    r.Left = r.Right;
    r.Right = r.Left + vScrollBar_->Width();
    return r;
}

TRect TqxControl::SizeGripBounds() {
    const TRect h = HScrollBarBounds();
    const TRect v = VScrollBarBounds();
    // The corner both bars leave free: the columns of the vertical bar and the rows of the
    // horizontal one, or 181, 81, 198, 98 in the same example.
    return TRect(v.Left, h.Top, v.Right, h.Bottom);
}

bool TqxControl::IsHScrollBarVisible() const {
    if (!hScrollBar_) return false;
    // During a calculation the planned state counts and not the one on screen, so that
    // ClientBounds describes the layout being tried.
    return calculatingScrollBarsParams_ ? hScrollBar_->Data.Visible : hScrollBar_->Visible();
}

bool TqxControl::IsVScrollBarVisible() const {
    if (!vScrollBar_) return false;
    return calculatingScrollBarsParams_ ? vScrollBar_->Data.Visible : vScrollBar_->Visible();
}

void TqxControl::SetInternalControlsParent() {
    if (!hScrollBar_) return;
    hScrollBar_->SetParent(this);
    vScrollBar_->SetParent(this);
    sizeGrip_->SetParent(this);
}

bool TqxControl::IsInternalControl(TControl* AControl) const {
    // The null test matters in a control without bars, where a null AControl would otherwise equal
    // the three null pointers.
    return AControl && (AControl == hScrollBar_.get() || AControl == vScrollBar_.get() || AControl == sizeGrip_.get());
}

void TqxControl::BringScrollBarsToFront() {
    if (!hScrollBar_) return;
    hScrollBar_->BringToFront();
    vScrollBar_->BringToFront();
    sizeGrip_->BringToFront();
}

void TqxControl::PlaceScrollBars() {
    if (!hScrollBar_) return;
    if (hScrollBar_->Visible()) hScrollBar_->SetBoundsRect(HScrollBarBounds());
    if (vScrollBar_->Visible()) vScrollBar_->SetBoundsRect(VScrollBarBounds());
    if (sizeGrip_->Visible()) sizeGrip_->SetBoundsRect(SizeGripBounds());
}

// Plans one bar and touches Data alone; nothing shows until ApplyData. The bar is hidden when the
// scroll style or the caller does not allow it. It is hidden, or shown disabled if AAllowHide is
// false, when there is nothing to scroll.
void TqxControl::SetScrollBarInfo(TScrollBarKind AKind, Integer AMin, Integer AMax, Integer AStep, Integer APage,
                                  Integer APos, bool AAllowShow, bool AAllowHide) {
    TqxControlScrollBar* bar = ScrollBarOf(AKind);
    if (!bar) return;
    TqxScrollBarData& d = bar->Data;
    const bool styleAllows = AKind == sbHorizontal ? (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
                                                   : (scrollBars_ == ssVertical || scrollBars_ == ssBoth);
    d.AllowShow = AAllowShow && styleAllows;
    d.AllowHide = AAllowHide;
    d.Visible = false;
    if (!d.AllowShow) return;
    // AMax is inclusive, so 0 to 99 has 100 positions: a page of 100 fits and needs no bar, a page
    // of 99 does not. An empty range or a position below AMin is treated like a range that fits.
    // The disabled bar keeps the range planned earlier.
    if (AMax < AMin || APage >= AMax - AMin + 1 || APos < AMin) {
        if (!AAllowHide) {
            d.Visible = true;
            d.Enabled = false;
        }
        return;
    }
    d.Min = AMin;
    d.Max = AMax;
    d.Position = APos;
    d.PageSize = APage;
    d.SmallChange = static_cast<SmallInt>(AStep);
    d.LargeChange = static_cast<SmallInt>(APage);
    d.Visible = true;
    d.Enabled = true;
}

// Needs the bars to exist; UpdateScrollBars checks that. The flag makes the visibility methods
// answer from Data, and the guard clears it even when InitScrollBarsParameters throws.
void TqxControl::CalculateScrollBarsParameters() {
    calculatingScrollBarsParams_ = true;
    TScopeExit done([&] { calculatingScrollBarsParams_ = false; });
    hScrollBar_->Data.Visible = false;
    vScrollBar_->Data.Visible = false;
    // One bar takes room from the other, so the plan is repeated until a pass leaves both as they
    // were. Take a 100 by 100 area, bars of 17 and content of 95 by 200: the first pass can show
    // the vertical bar, the second finds a width of 83 too small for 95 and adds the horizontal
    // one, and the third changes nothing. An InitScrollBarsParameters that kept alternating would
    // never let the loop end.
    for (;;) {
        const bool h = hScrollBar_->Data.Visible;
        const bool v = vScrollBar_->Data.Visible;
        InitScrollBarsParameters();
        if (h == hScrollBar_->Data.Visible && v == vScrollBar_->Data.Visible) break;
    }
    // A pair shown only because of each other goes.
    TqxScrollBarData& hd = hScrollBar_->Data;
    TqxScrollBarData& vd = vScrollBar_->Data;
    // Tests whether both ranges would fit if the two bars gave their room back. With 95 positions,
    // a page of 83 and bars of 17, 83 + 17 = 100 is enough. Both directions must pass, since
    // either bar left alone would still take its room.
    if (hd.Visible && vd.Visible && hd.Enabled && vd.Enabled && hd.AllowHide && vd.AllowHide &&
        HidesScrollBarWhenFits(sbHorizontal) && HidesScrollBarWhenFits(sbVertical) &&
        hd.PageSize + vScrollBar_->Width() >= hd.Max - hd.Min + 1 &&
        vd.PageSize + hScrollBar_->Height() >= vd.Max - vd.Min + 1) {
        const TqxScrollBarData h = hd, v = vd;
        // The enlarged page makes SetScrollBarInfo find that the range fits, and as hiding is
        // allowed it clears Visible.
        SetScrollBarInfo(sbHorizontal, h.Min, h.Max, h.SmallChange, h.PageSize + vScrollBar_->Width(), h.Position,
                         h.AllowShow, h.AllowHide);
        SetScrollBarInfo(sbVertical, v.Min, v.Max, v.SmallChange, v.PageSize + hScrollBar_->Height(), v.Position,
                         v.AllowShow, v.AllowHide);
    }
}

// Plans and applies the bars, and may be entered again while it runs, because BoundsChanged can
// lead back here. The outermost call records which bars were visible at the start, and nested
// calls compare their plan with that record to notice a layout that goes round in circles.
void TqxControl::UpdateScrollBars() {
    if (!hScrollBar_) return;
    const bool outermost = !innerUpdate_;
    if (outermost) {
        initialHScrollBarVisible_ = hScrollBar_->Visible();
        initialVScrollBarVisible_ = vScrollBar_->Visible();
    }
    const bool wasInner = innerUpdate_;
    innerUpdate_ = true;
    // Also runs when something throws. The outermost call alone drops flipBack_, so nested calls
    // that come later in the same update skip the calculation.
    TScopeExit restore([&] {
        innerUpdate_ = wasInner;
        if (outermost) flipBack_ = false;
    });
    const bool hBefore = hScrollBar_->Visible();
    const bool vBefore = vScrollBar_->Visible();
    if (!flipBack_) {
        if (!calculatingScrollBarsParams_) CalculateScrollBarsParameters();
        // Example: no bar at the start, the outer call shows the vertical one, and the nested
        // call, with less room, plans none again. Applying that would start the circle anew.
        if (!outermost && hScrollBar_->Data.Visible == initialHScrollBarVisible_ &&
            vScrollBar_->Data.Visible == initialVScrollBarVisible_) {
            // Going back to where the outermost update began would oscillate:
            // keep what shows and disable the bars that would flip.
            flipBack_ = true;
            for (TqxControlScrollBar* bar : {hScrollBar_.get(), vScrollBar_.get()}) {
                const bool initial = bar == hScrollBar_.get() ? initialHScrollBarVisible_ : initialVScrollBarVisible_;
                // A bar that was shown meanwhile stays and one that was hidden meanwhile comes
                // back, in both cases disabled.
                if (bar->Visible() != initial) {
                    bar->Data.Visible = true;
                    bar->Data.Enabled = false;
                    bar->ApplyData();
                }
            }
        } else {
            hScrollBar_->ApplyData();
            vScrollBar_->ApplyData();
        }
    }
    // A bar that came or went changes ClientBounds, so the control goes through its bounds again.
    // The grip and the bars are placed only by a call that left visibility alone, when the
    // rectangles are settled.
    if (hScrollBar_->Visible() != hBefore || vScrollBar_->Visible() != vBefore) {
        BoundsChanged();
    } else {
        sizeGrip_->SetVisible(hScrollBar_->Visible() && vScrollBar_->Visible());
        PlaceScrollBars();
        if (KeepScrollBarsOnTop()) BringScrollBarsToFront();
    }
}

// Takes over the system thickness of the bars. Called for the message that WM_NCCALCSIZE posts and
// that the settings watcher sends; the early return keeps unchanged sizes from starting another
// round of bounds work.
void TqxControl::NcSizeChanged() {
    if (!hScrollBar_) return;
    const Integer h = GetSystemMetrics(SM_CYHSCROLL);
    const Integer v = GetSystemMetrics(SM_CXVSCROLL);
    if (h == hScrollBar_->Height() && v == vScrollBar_->Width()) return;
    hScrollBar_->SetHeight(h);
    vScrollBar_->SetWidth(v);
    BoundsChanged();
}

void TqxControl::InvalidateRect(const TRect& R, bool AEraseBackground) {
    if (HandleAllocated()) ::InvalidateRect(WindowHandle(), R.AsRect(), AEraseBackground);
}

void TqxControl::ScrollStep(Integer ADirection) {
    if (ADirection == qxdirNone || !hScrollBar_) return;
    const bool horizontal = ADirection == qxdirLeft || ADirection == qxdirRight;
    const TScrollCode code = ADirection == qxdirLeft || ADirection == qxdirUp ? scLineUp : scLineDown;
    TqxControlScrollBar* bar = horizontal ? hScrollBar_.get() : vScrollBar_.get();
    // A local copy, because Scroll takes the position by reference; what Scroll writes into it is
    // not used here.
    Integer position = bar->Position();
    Scroll(horizontal ? sbHorizontal : sbVertical, code, position);
}

void TqxControl::Resize() {
    TCustomControl::Resize();
    BoundsChanged();
}

// --- Focus, keys, wheel ------------------------------------------------------

bool TqxControl::CanFocusOnClick() { return !IsDesigning() && focusOnClick_ && MayFocus() && CanFocus(); }

// The form around the control must also be visible, enabled and able to take the focus. A control
// without a form is judged by itself.
bool TqxControl::IsFocusable() {
    if (!CanFocus()) return false;
    TCustomForm* form = GetParentForm(this);
    return !form || (form->CanFocus() && form->Enabled() && form->Visible());
}

void TqxControl::FocusChanged() {
    if (OnFocusChanged) OnFocusChanged(this);
}

void TqxControl::FontChanged() {
    // Listeners hear of the new font before the repaint is requested, so sizes they derive from it
    // can be ready by then.
    for (IqxFontListener* listener : fontListeners_.Snapshot()) listener->FontChanged(this, Font());
    Invalidate();
}

void TqxControl::MouseEnter(TControl* AControl) {
    if (OnMouseEnter) OnMouseEnter(this, AControl);
}

void TqxControl::MouseLeave(TControl* AControl) {
    if (OnMouseLeave) OnMouseLeave(this, AControl);
}

void TqxControl::KeyDown(Word& Key, TShiftState Shift) {
    // Cancels a drag in progress but leaves Key as it is, so the inherited handler still sees the
    // Escape.
    if (Key == VK_ESCAPE && dragAndDropState_ != ddsNone) FinishDragAndDrop(false);
    TCustomControl::KeyDown(Key, Shift);
}

// The inherited handling goes first and can use up the event. After that a scroll kind of 0
// declines it, 2 scrolls vertically and other values horizontally. Only the sign of WheelDelta
// counts; the number of steps is the system's line setting, or 3 without a Mouse object.
bool TqxControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    const Integer kind = MouseWheelScrollKind();
    if (kind == 0) return false;
    Integer direction;
    if (kind == 2)
        direction = WheelDelta >= 0 ? qxdirUp : qxdirDown;
    else
        direction = WheelDelta >= 0 ? qxdirLeft : qxdirRight;
    const Integer lines = Mouse ? Mouse->WheelScrollLines() : 3;
    for (Integer i = 0; i < lines; ++i) ScrollStep(direction);
    return true;
}

void TqxControl::AddChildComponent(TComponent* AComponent) {
    if (auto* child = dynamic_cast<TqxControlChildComponent*>(AComponent)) child->SetControl(this);
}

void TqxControl::RemoveChildComponent(TComponent* AComponent) {
    if (auto* child = dynamic_cast<TqxControlChildComponent*>(AComponent)) child->SetControl(nullptr);
}

void TqxControl::CancelMouseOperations() {
    mousePressed_ = false;
    SetMouseCaptureObject(nullptr);
}

void TqxControl::DesignerModified() {
    if (!IsDesigning()) return;
    for (TControl* c = this; c; c = c->Parent()) {
        const TComponentState state = c->ComponentState();
        if (state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying)) return;
    }
    // No form designer runs in this program: nothing to tell.
}

// --- Painting ----------------------------------------------------------------

void TqxControl::Paint() {
    // The frame is drawn first and the clip region then narrowed to ClientBounds, so that later
    // painting on this canvas cannot cover the frame. Nothing here widens the region again, so a
    // descendant that paints after this call is held to the same area.
    if (borderStyle_ == bsSingle) {
        LookAndFeelPainter().ClassOps()->DrawControlBorder(canvas_.get(), ControlBounds());
        canvas_->IntersectClipRect(ClientBounds());
    }
    TCustomControl::Paint();
}

// --- Messages ----------------------------------------------------------------

void TqxControl::FixMousePos(Integer& X, Integer& Y) const {
    // Replaces the coordinates only while Dispatch is handling a mouse message for a very large
    // control; otherwise the caller's values stand.
    if (!largeMousePos_) return;
    X = largeMousePoint_.X;
    Y = largeMousePoint_.Y;
}

void TqxControl::WndProc(TMessage& Message) {
    // A handler may free this control while the message is being processed. The link outlives the
    // control and its Ref turns null, so members may be touched after the handler only when Ref is
    // still set.
    TqxObjectLink* link = qxAddObjectLink(this);
    // Runs on every way out, including the early return below. The inner guard gives the link back
    // even when the control is gone or the follow-up throws.
    TScopeExit after([&] {
        TScopeExit release([&] { qxRemoveObjectLink(link); });
        if (!link->Ref) return;
        switch (Message.Msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS: FocusChanged(); break;
        case WM_PAINT:
            // A changed ParentBackground is noticed here by comparing it with the last known value
            // after a paint, so ParentBackgroundChanged comes with the next paint and not with the
            // change itself.
            if (ParentBackground() != parentBackground_) {
                parentBackground_ = ParentBackground();
                ParentBackgroundChanged();
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            const TMouseButton button = Message.Msg == WM_LBUTTONDOWN   ? mbLeft
                                        : Message.Msg == WM_RBUTTONDOWN ? mbRight
                                                                        : mbMiddle;
            // The halves of LParam are signed: with the mouse captured, a point left of the
            // control arrives as 0xFFFB and must be read as -5, not 65531.
            Integer x = static_cast<SmallInt>(LOWORD(Message.LParam));
            Integer y = static_cast<SmallInt>(HIWORD(Message.LParam));
            AfterMouseDown(button, x, y);
            break;
        }
        default: break;
        }
    });
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && !::DragObject()) {
        const TPoint p(static_cast<SmallInt>(LOWORD(Message.LParam)), static_cast<SmallInt>(HIWORD(Message.LParam)));
        // At run time this concerns controls that drag automatically; at design time, points the
        // control wants to handle itself. A drag already under way leaves the message to the
        // normal route.
        const bool direct = IsDesigning() ? GetDesignHitTest(p.X, p.Y, TShiftState{ssLeft}) : DragMode() == dmAutomatic;
        if (direct) {
            // Past the platform's procedure, which would begin dragging at once.
            if (dynamic_cast<TGraphicControl*>(ControlAtPos(p, false))) {
                Dispatch(Message);
            } else {
                // Sets the pressed state that the bypassed procedure would have set. It is cleared
                // once the handlers return, provided the control still exists.
                SetControlState(ControlState() + csLButtonDown);
                TScopeExit clear([&] {
                    if (link->Ref) SetControlState(ControlState() - csLButtonDown);
                });
                Dispatch(Message);
            }
            return;
        }
    }
    TCustomControl::WndProc(Message);
}

void TqxControl::Dispatch(TMessage& Message) {
    const UINT msg = Message.Msg;
    // Signed 16-bit values end at 32767: a click at x = 40000 would arrive as -25536. Wheel
    // messages are left out because their coordinates refer to the screen.
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL &&
        HandleAllocated() && (Width() > 0x8000 || Height() > 0x8000)) {
        // 16-bit coordinates cannot reach that far: the cursor tells the truth.
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(WindowHandle(), &p);
        // The earlier values are saved and put back, so a mouse message handled inside another one
        // does not spoil the point of the outer one.
        const bool saved = largeMousePos_;
        const TPoint savedPoint = largeMousePoint_;
        largeMousePos_ = true;
        largeMousePoint_ = TPoint(p.x, p.y);
        TScopeExit restore([&] {
            largeMousePos_ = saved;
            largeMousePoint_ = savedPoint;
        });
        TCustomControl::Dispatch(Message);
        return;
    }
    switch (msg) {
    case WM_CANCELMODE:
        TCustomControl::Dispatch(Message);
        // Something else is taking over input, so a drag ends as cancelled and the capture is
        // given up.
        FinishDragAndDrop(false);
        CancelMouseOperations();
        return;
    case WM_ERASEBKGND:
        // The answer 1 claims that the background is erased, so a control that does not want
        // erasing must cover its whole area when it paints.
        if (WantsEraseBackground())
            TCustomControl::Dispatch(Message);
        else
            Message.Result = 1;
        return;
    case WM_GETDLGCODE: {
        LRESULT code = 0;
        if (keys_.Contains(ckAll)) code |= DLGC_WANTALLKEYS;
        if (keys_.Contains(ckArrows)) code |= DLGC_WANTARROWS;
        if (keys_.Contains(ckChars)) code |= DLGC_WANTCHARS;
        // Tab is claimed only while Ctrl is up; GetKeyState is negative for a key held down.
        // Ctrl+Tab thus remains available for leaving the control.
        if (keys_.Contains(ckTab) && GetKeyState(VK_CONTROL) >= 0) code |= DLGC_WANTTAB;
        Message.Result = code;
        return;
    }
    case WM_NCCALCSIZE:
        TCustomControl::Dispatch(Message);
        // Posted instead of called, because Windows is still working out the window's size at this
        // moment.
        if (HandleAllocated()) PostMessageW(WindowHandle(), QXM_NCSIZECHANGED, 0, 0);
        return;
    case WM_PAINT: {
        TDragObject* drag = CurrentDragObject();
        // The drag image is taken off during the paint so that it does not mix with the new
        // pixels. It comes back only if the same drag is still current, as the handlers may have
        // ended it.
        if (drag) drag->HideDragImage();
        TScopeExit show([&] {
            if (drag && CurrentDragObject() == drag) drag->ShowDragImage();
        });
        TCustomControl::Dispatch(Message);
        return;
    }
    case WM_SETCURSOR:
        // At design time the control shows its own cursor over points it handles itself.
        // Everywhere else the inherited handling chooses.
        if (IsDesigning() && dragAndDropState_ == ddsNone) {
            POINT p;
            GetCursorPos(&p);
            const TPoint local = ScreenToClient(TPoint(p.x, p.y));
            if (GetDesignHitTest(local.X, local.Y, TShiftState{ssLeft})) {
                ::SetCursor(Screen->Cursors(CursorAt(local.X, local.Y)));
                Message.Result = 1;
                return;
            }
        }
        break;
    // The control reacts before the inherited handling here, unlike the font and visibility
    // messages below, where the inherited part runs first.
    case CM_COLORCHANGED: ColorChanged(); break;
    case CM_CURSORCHANGED: CursorChanged(); break;
    case CM_DESIGNHITTEST:
        TCustomControl::Dispatch(Message);
        // The control's own test is asked only when the inherited handling has not already claimed
        // the point.
        if (Message.Result == 0) {
            const auto& m = Crack<TWMMouse>(Message);
            Message.Result = GetDesignHitTest(m.XPos, m.YPos, KeysToShiftState(static_cast<Word>(m.Keys)));
        }
        return;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(Message);
        FontChanged();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TCustomControl::Dispatch(Message);
        // LParam names the child the mouse entered or left; zero means this control itself.
        auto* control = reinterpret_cast<TControl*>(Message.LParam);
        if (!control) control = this;
        if (msg == CM_MOUSEENTER)
            MouseEnter(control);
        else
            MouseLeave(control);
        return;
    }
    case QXM_NCSIZECHANGED: NcSizeChanged(); return;
    case CM_VISIBLECHANGED:
        TCustomControl::Dispatch(Message);
        VisibleChanged();
        return;
    case CN_KEYDOWN:
        if (IsPopupMenuShortCut(Crack<TWMKey>(Message))) {
            Message.Result = 1;
            return;
        }
        // Hands the Escape on as an ordinary key press, which ends the drag in KeyDown, and
        // reports it as handled so that the form does not also take it as its cancel key.
        if (dragAndDropState_ != ddsNone && Message.WParam == VK_ESCAPE) {
            Perform(WM_KEYDOWN, VK_ESCAPE, Message.LParam);
            Message.Result = 1;
            return;
        }
        break;
    case CN_SYSKEYDOWN:
        if (IsPopupMenuShortCut(Crack<TWMKey>(Message))) {
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}

// --- TqxControlChildComponent ------------------------------------------------

TqxControlChildComponent::TqxControlChildComponent(TComponent* AOwner) : TqxComponent(AOwner) { Initialize(); }

// With AAssignOwner the component gets the owner of the control as its own owner, not the control
// itself. A null control gives a component without owner or control.
TqxControlChildComponent::TqxControlChildComponent(TqxControl* AControl, bool AAssignOwner)
    : TqxComponent(AAssignOwner && AControl ? AControl->Owner() : nullptr) {
    Initialize();
    control_ = AControl;
}

TqxControlChildComponent::~TqxControlChildComponent() {
    // Lets the control drop the component before it disappears; one that was never attached has
    // nothing to undo.
    if (control_) control_->RemoveChildComponent(this);
}

void TqxControlChildComponent::SetParentComponent(TComponent* Value) {
    // A parent of another kind is ignored and leaves the component unattached.
    if (auto* control = dynamic_cast<TqxControl*>(Value)) control->AddChildComponent(this);
}

// --- Settings watcher --------------------------------------------------------

class TqxSettingsController::Window_ : public TqxMessageWindow {
public:
    explicit Window_(TqxSettingsController* AController) : controller_(AController) {}

protected:
    void WndProc(TMessage& Message) override {
        // An exception must not leave a window procedure and pass through Windows, so it is
        // reported here.
        try {
            // Scroll bar thickness is one of the non-client metrics, so the listening controls are
            // told to read it again. Controls without a window are skipped, as there is nothing to
            // send to.
            if (Message.Msg == WM_SETTINGCHANGE && Message.WParam == SPI_SETNONCLIENTMETRICS) {
                for (TqxControl* control : controller_->controls_)
                    if (control->HandleAllocated())
                        SendNotifyMessageW(control->WindowHandle(), QXM_NCSIZECHANGED, 0, 0);
                Message.Result = 0;
                return;
            }
            TqxMessageWindow::WndProc(Message);
        } catch (...) {
            HandleCallbackException();
        }
    }

private:
    TqxSettingsController* controller_;
};

namespace {
std::unique_ptr<TqxSettingsController> settingsController;
}

TqxSettingsController* SettingsController() {
    if (!settingsController) settingsController = std::make_unique<TqxSettingsController>();
    return settingsController.get();
}

TqxSettingsController::~TqxSettingsController() = default;

// Adding a control twice has no effect. The hidden window is created with the first listener and
// lives until RemoveListener takes the last one away.
void TqxSettingsController::AddListener(TqxControl* AControl) {
    if (std::find(controls_.begin(), controls_.end(), AControl) != controls_.end()) return;
    controls_.push_back(AControl);
    if (!window_) window_ = std::make_unique<Window_>(this);
}

void TqxSettingsController::RemoveListener(TqxControl* AControl) {
    std::erase(controls_, AControl);
    if (controls_.empty()) window_.reset();
}

// --- Shared routines ---------------------------------------------------------

bool ShowPopupMenu(TControl* AControl, TComponent* APopupMenu, Integer X, Integer Y) {
    if (!APopupMenu) return false;
    // The interface is tried first, so a component that is both kinds of menu is shown through
    // IqxPopupMenu.
    if (auto* menu = Supports<IqxPopupMenu>(APopupMenu)) {
        menu->Popup(X, Y);
        return true;
    }
    // A menu with AutoPopup off is not shown and the answer is False, which leaves the context
    // menu request unhandled. The popup component is set before Popup, so that handlers run by the
    // menu can ask for it.
    if (auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu); menu && menu->AutoPopup()) {
        menu->SetPopupComponent(AControl);
        menu->Popup(X, Y);
        return true;
    }
    return false;
}

bool IsPopupMenuShortCut(TComponent* APopupMenu, TWMKey& Message) {
    if (!APopupMenu) return false;
    if (auto* menu = Supports<IqxPopupMenu>(APopupMenu)) return menu->IsShortCutKey(Message);
    if (auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu))
        return menu->Items()->HandleAllocated() && menu->IsShortCut(Message);
    return false;
}

Integer GetPopupMenuHeight(TComponent* APopupMenu) {
    auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu);
    // The 4 pixels are the allowance for the frame, and also the whole answer for a component that
    // is not a TPopupMenu. Three plain visible items with text 15 high give 4 + 3 * (15 + 4) = 61.
    Integer height = 4;
    if (!menu) return height;
    TqxScreenCanvas canvas;
    canvas.SetFont(Screen->MenuFont());
    const Integer textHeight = canvas.TextHeight(L"Qg");
    TMenuItem* items = menu->Items();
    for (int i = 0; i < items->Count(); ++i) {
        TMenuItem* item = items->Items(i);
        if (!item->Visible()) continue;
        // Items with custom drawing or pictures may differ in height, so they measure themselves;
        // hidden items add nothing.
        if (menu->OwnerDraw() || menu->Images() || item->HasBitmap()) {
            Integer w = 0, h = 0;
            item->MeasureItem(canvas.Canvas(), w, h);
            height += h;
        } else {
            height += textHeight + 4;
        }
    }
    return height;
}

bool HasParentWithHandle(TControl* AControl) {
    // Begins with the parent, so the control's own window does not count, and a null control gives
    // False.
    for (TWinControl* p = AControl ? AControl->Parent() : nullptr; p; p = p->Parent())
        if (p->HandleAllocated()) return true;
    return false;
}

UINT DoubleClickTime() { return GetDoubleClickTime(); }

void MapWindowPoint(HWND AFrom, HWND ATo, TPoint& P) { MapWindowPoints(AFrom, ATo, P.AsPoint(), 1); }

void MapWindowRect(HWND AFrom, HWND ATo, TRect& R) {
    // Passes the rectangle as two points, top left and bottom right, which relies on its four
    // fields lying in that order.
    MapWindowPoints(AFrom, ATo, reinterpret_cast<POINT*>(R.AsRect()), 2);
}

void GetSystemScrollBarSizes(TSize& ASize) {
    ASize = TSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
}

// Judges a single character, not the number: signs are accepted wherever they are typed. Value
// types 1 and 2 add the decimal separator, and 2 also the exponent letter, so "e" passes for 2 and
// fails for 1.
bool IsNumericChar(WideChar Ch, Integer AValueType) {
    if ((Ch >= L'0' && Ch <= L'9') || Ch == L'+' || Ch == L'-') return true;
    if ((AValueType == 1 || AValueType == 2) && Ch == DecimalSeparator) return true;
    return AValueType == 2 && (Ch == L'e' || Ch == L'E');
}

// Refuses the control characters below the space, such as Backspace (8) and Enter (13).
bool IsTextChar(WideChar Ch) { return Ch >= 32; }

Word TranslateKey(Word AKey) { return AKey; }
