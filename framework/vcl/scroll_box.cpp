// Scroll boxes and their scroll bars.
#include "framework/vcl/scroll_box.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TControlScrollBar) {
    c.Property(L"Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
    c.Property(L"Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
    c.Property(L"Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
    // Position comes after Range because SetPosition clamps to a maximum worked out from the
    // range. Set the other way round, with the range still 0, a Position of 120 would be cut to 0.
    c.Property(L"Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
    c.Property(L"Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false);
    c.Property(L"Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

QV_DEFINE_CLASS(TScrollBox) {
    c.Publish({L"Align", L"Anchors"});
    c.Property(L"AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
    c.Publish({L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Color", L"Ctl3D"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentBackground", L"ParentColor", L"ParentCtl3D", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Property(L"HorzScrollBar", &TScrollBox::HorzScrollBar, &TScrollBox::SetHorzScrollBar);
    c.Property(L"VertScrollBar", &TScrollBox::VertScrollBar, &TScrollBox::SetVertScrollBar);
    c.Publish({L"OnCanResize", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    c.Publish({L"OnMouseWheel", L"OnResize", L"OnStartDrag"});
}

// --- TControlScrollBar -------------------------------------------------------

void TControlScrollBar::Assign(TPersistent* Source) {
    // The fields are copied directly, since SetRange would clear autoRange_ and lose the source's
    // mode. The position goes through SetPosition last, so it is clamped to the range just copied
    // and the controls move with it. Another kind of source, or null, goes to the base.
    if (auto* bar = dynamic_cast<TControlScrollBar*>(Source)) {
        increment_ = bar->increment_;
        margin_ = bar->margin_;
        tracking_ = bar->tracking_;
        visible_ = bar->visible_;
        autoRange_ = bar->autoRange_;
        range_ = bar->range_;
        SetPosition(bar->position_);
        return;
    }
    TPersistent::Assign(Source);
}

// The client area excludes the window's scroll bars, so this changes when the other bar appears or
// goes.
Integer TControlScrollBar::ClientSize() const {
    const TRect client = control_->ClientRect();
    return kind_ == sbHorizontal ? client.Width() : client.Height();
}

// The furthest scroll that still fills the client: a range of 500 in a client of 200 gives 300, a
// range of 150 gives 0.
Integer TControlScrollBar::MaxPosition() const { return std::max<Integer>(range_ - ClientSize(), 0); }

bool TControlScrollBar::IsScrollBarVisible() const { return visible_ && range_ > ClientSize(); }

void TControlScrollBar::SetMargin(Integer Value) {
    margin_ = std::max<Integer>(Value, 0);
    control_->UpdateScrollBars();
}

// A range set by hand stays fixed: UpdateScrollBars no longer derives it, and only Assign from a
// bar that still has autoRange_ brings that back.
void TControlScrollBar::SetRange(Integer Value) {
    autoRange_ = false;
    range_ = std::max<Integer>(Value, 0);
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    control_->UpdateScrollBars();
}

// Scrolling moves the controls themselves, against the position: from 0 to 30 the delta is -30 and
// they go up by 30. position_ is stored first because UpdateScrollBars adds it to their places.
void TControlScrollBar::SetPosition(Integer Value) {
    Value = std::clamp<Integer>(Value, 0, MaxPosition());
    if (Value == position_) return;
    const Integer delta = position_ - Value;
    position_ = Value;
    if (kind_ == sbHorizontal)
        control_->ScrollBy(delta, 0);
    else
        control_->ScrollBy(0, delta);
    control_->ApplyScrollInfo(this);
}

// Serves both bars, as SB_LINELEFT and its family have the same values as SB_LINEUP and the rest.
// A page is nine tenths of the client, 180 of 200, so a strip stays in view.
void TControlScrollBar::ScrollMessage(Word Code, Integer TrackPos) {
    const Integer page = std::max<Integer>(ClientSize() * 9 / 10, 1);
    switch (Code) {
    case SB_LINEUP: SetPosition(position_ - increment_); break;
    case SB_LINEDOWN: SetPosition(position_ + increment_); break;
    case SB_PAGEUP: SetPosition(position_ - page); break;
    case SB_PAGEDOWN: SetPosition(position_ + page); break;
    case SB_THUMBTRACK:
        // Without tracking, the contents wait for SB_THUMBPOSITION, sent when the thumb is
        // released.
        if (tracking_) SetPosition(TrackPos);
        break;
    case SB_THUMBPOSITION: SetPosition(TrackPos); break;
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(MaxPosition()); break;
    default: break;
    }
}

// --- TScrollBox --------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner)
    : TScrollingWinControl(AOwner),
      horz_(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      vert_(std::make_unique<TControlScrollBar>(this, sbVertical)) {
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() = default;

void TScrollBox::CreateParams(TCreateParams& Params) {
    TScrollingWinControl::CreateParams(Params);
    AddBorderStyle(Params, borderStyle_);
}

void TScrollBox::CreateWnd() {
    TScrollingWinControl::CreateWnd();
    // ApplyScrollInfo does nothing without a window, so the bars are set up once it exists, and
    // again after RecreateWnd.
    UpdateScrollBars();
}

void TScrollBox::SetAutoScroll(bool Value) {
    if (autoScroll_ == Value) return;
    autoScroll_ = Value;
    UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

void TScrollBox::ScrollBy(Integer DeltaX, Integer DeltaY) {
    // Alignment is held off so that no layout runs while only some of the controls have moved.
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
    }
    EnableAlign();
    Invalidate();
}

void TScrollBox::ApplyScrollInfo(TControlScrollBar* Bar) {
    if (!HandleAllocated()) return;
    const int which = Bar->kind_ == sbHorizontal ? SB_HORZ : SB_VERT;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    if (Bar->IsScrollBarVisible()) {
        // nMax is inclusive and Windows stops at nMax - nPage + 1: for a range of 500 and a client
        // of 200, 499 - 200 + 1 = 300, the same as MaxPosition.
        info.nMax = Bar->range_ - 1;
        info.nPage = static_cast<UINT>(Bar->ClientSize());
        info.nPos = Bar->position_;
        ShowScrollBar(WindowHandle(), which, TRUE);
        SetScrollInfo(WindowHandle(), which, &info, TRUE);
    } else {
        ShowScrollBar(WindowHandle(), which, FALSE);
    }
}

void TScrollBox::UpdateScrollBars() {
    // Showing a bar resizes the client area, and the WM_SIZE leads back here; updating_ stops that
    // loop. While loading, the ranges would come from half-read controls.
    if (updating_ || ComponentState().Contains(csLoading)) return;
    updating_ = true;
    TScopeExit restore([&] { updating_ = false; });
    // The contents' extent in unscrolled coordinates.
    Integer right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // A client-aligned control takes its size from the box, so it says nothing about how much
        // room the contents need.
        if (!c->Visible() || c->Align() == alClient) continue;
        // A control at Left -30, 100 wide, with 30 scrolled off, ends at 100.
        right = std::max(right, c->Left() + c->Width() + horz_->position_);
        bottom = std::max(bottom, c->Top() + c->Height() + vert_->position_);
    }
    if (autoScroll_) {
        if (horz_->autoRange_) horz_->range_ = right > 0 ? right + horz_->margin_ : 0;
        if (vert_->autoRange_) vert_->range_ = bottom > 0 ? bottom + vert_->margin_ : 0;
    }
    // Showing one bar narrows the client for the other: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        ApplyScrollInfo(horz_.get());
        ApplyScrollInfo(vert_.get());
    }
    // Setting the same value still clamps it: if the client grows from 200 to 300 with a range of
    // 500, a position of 250 drops to 200 and the controls move back.
    horz_->SetPosition(horz_->position_);
    vert_->SetPosition(vert_->position_);
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
    TScrollingWinControl::AlignControls(AControl, Rect);
    UpdateScrollBars();
}

void TScrollBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The window's own bars (a control's bar reflects to it).
        if (Message.LParam == 0) {
            TControlScrollBar* bar = Message.Msg == WM_HSCROLL ? horz_.get() : vert_.get();
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            // The thumb position in WParam has 16 bits, so the full value is asked from the
            // window.
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(WindowHandle(), Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &info);
            bar->ScrollMessage(LOWORD(Message.WParam), info.nTrackPos);
            Message.Result = 0;
            return;
        }
        break;
    case WM_SIZE:
        TScrollingWinControl::Dispatch(Message);
        UpdateScrollBars();
        return;
    case CM_CONTROLLISTCHANGE:
        TScrollingWinControl::Dispatch(Message);
        UpdateScrollBars();
        return;
    default: break;
    }
    TScrollingWinControl::Dispatch(Message);
}
