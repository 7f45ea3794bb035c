// Up-down buttons and progress bars.
#include "framework/vcl/ext_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/native_control.h"

// Wraps the native up-down and progress bar windows, keeping their settings in fields so that they
// can be set before a window exists. CreateParams turns some fields into window styles and
// CreateWnd sends others as messages once the window is there. Setters follow that split: a style
// needs RecreateWnd, while a message goes straight to a live window. The position can move inside
// the window, so Position() reads it back into the field. A user's step of the up-down reaches
// Dispatch twice, first as a question, then as a result.
QV_DEFINE_CLASS(TCustomUpDown) {}

// The defaults given here equal the initial values of the fields in the header, so a change to one
// has to be made in the other as well.
QV_DEFINE_CLASS(TUpDown) {
    c.Property(L"AlignButton", &TUpDown::AlignButton, &TUpDown::SetAlignButton).Default(udRight);
    c.Publish(L"Anchors");
    c.Property(L"Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
    c.Property(L"ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys).Default(true);
    c.Publish(L"Enabled");
    c.Property(L"Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
    c.Property(L"Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
    c.Property(L"Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
    c.Publish(L"Constraints");
    c.Property(L"Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical);
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop"});
    c.Property(L"Thousands", &TUpDown::Thousands, &TUpDown::SetThousands).Default(true);
    c.Publish(L"Visible");
    c.Property(L"Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
    // The event is a public member, so the same member pointer serves for both reading and
    // writing.
    c.Property(L"OnChanging", &TUpDown::OnChanging, &TUpDown::OnChanging);
    c.Publish(L"OnContextPopup");
    c.Property(L"OnClick", &TUpDown::OnClick, &TUpDown::OnClick);
    c.Publish({L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
}

QV_DEFINE_CLASS(TProgressBar) {
    c.Publish({L"Align", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
    c.Property(L"Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
    c.Property(L"Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal);
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
    c.Property(L"Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false);
    c.Property(L"Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// Bits enter the mask only after a successful call, so a failed registration is tried again next
// time. With 0x10 (up-down) done, a request for 0x20 (progress) finds no common bit, registers and
// leaves 0x30.
void EnsureCommonControlClasses(DWORD Classes) {
    static DWORD done = 0;
    if ((done & Classes) == Classes) return;
    INITCOMMONCONTROLSEX init{sizeof(init), Classes};
    if (InitCommonControlsEx(&init)) done |= Classes;
}

// --- TCustomUpDown -----------------------------------------------------------

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TWinControl(AOwner) {
    // Assigned rather than added to, so styles set by the base constructor do not carry over.
    controlStyle_ = TControlStyle{csFixedWidth, csDoubleClicks};
    SetBounds(0, 0, 17, 25);
    EnsureCommonControlClasses(ICC_UPDOWN_CLASS);
}

// The base call comes first because the later lines add to the styles it fills in. The buddy
// styles are set only with an associate: they make the window write its number into the buddy and
// attach itself to one of the buddy's edges.
void TCustomUpDown::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, UPDOWN_CLASSW);
    if (associate_) Params.Style |= UDS_SETBUDDYINT | (alignButton_ == udRight ? UDS_ALIGNRIGHT : UDS_ALIGNLEFT);
    if (arrowKeys_) Params.Style |= UDS_ARROWKEYS;
    if (orientation_ == udHorizontal) Params.Style |= UDS_HORZ;
    // The native flag has the opposite sense: it is set when separators are not wanted.
    if (!thousands_) Params.Style |= UDS_NOTHOUSANDS;
    if (wrap_) Params.Style |= UDS_WRAP;
}

// Brings a new window up to the stored state. The position goes last: the range must already hold
// for it, and the buddy must be attached for the number to be written there.
void TCustomUpDown::CreateWnd() {
    TWinControl::CreateWnd();
    HWND wnd = WindowHandle();
    SendMessageW(wnd, UDM_SETRANGE32, min_, max_);
    // A single entry starting at second 0, so the step is the same however long the button is
    // held.
    UDACCEL accel{0, static_cast<UINT>(increment_)};
    SendMessageW(wnd, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    if (associate_) SendMessageW(wnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(associate_->Handle()), 0);
    SendMessageW(wnd, UDM_SETPOS32, 0, position_);
}

void TCustomUpDown::SetAssociate(TWinControl* Value) {
    if (associate_ == Value) return;
    // The old associate stops reporting its destruction here before the new one is asked to do so,
    // so associate_ is the one being watched.
    if (associate_) associate_->RemoveFreeNotification(this);
    associate_ = Value;
    if (Value) {
        Value->FreeNotification(this);
        // Only buttons without a parent move in beside the associate; a parent already chosen is
        // kept.
        if (!Parent() && Value->Parent()) SetParent(Value->Parent());
    }
    // Needed even for null, as the buddy styles in CreateParams depend on there being an
    // associate.
    RecreateWnd();
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == associate_) {
        // Cleared at once so that no later call uses the dying control; a live window is then told
        // to drop its buddy too.
        associate_ = nullptr;
        if (HandleAllocated() && !ComponentState().Contains(csDestroying))
            SendMessageW(WindowHandle(), UDM_SETBUDDY, 0, 0);
    }
}

// The message carries both ends of the range, so SetMin and SetMax each send the pair.
void TCustomUpDown::SetMin(Integer Value) {
    if (min_ == Value) return;
    min_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), UDM_SETRANGE32, min_, max_);
}

void TCustomUpDown::SetMax(Integer Value) {
    if (max_ == Value) return;
    max_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), UDM_SETRANGE32, min_, max_);
}

// Asks the window first, since the user may have stepped it since the field was last written. When
// the window reports an error, the last known value stands.
Integer TCustomUpDown::Position() {
    if (HandleAllocated()) {
        BOOL failed = FALSE;
        const auto value =
            static_cast<Integer>(SendMessageW(WindowHandle(), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
        if (!failed) position_ = value;
    }
    return position_;
}

void TCustomUpDown::SetPosition(Integer Value) {
    // std::clamp needs its bounds in order, while Min may lie above Max. With Min 10 and Max 0, a
    // value of 12 is held between 0 and 10 and becomes 10.
    position_ = std::clamp(Value, std::min(min_, max_), std::max(min_, max_));
    // Sent even when the field has not changed, because the window may have moved on since
    // position_ was last read.
    if (HandleAllocated()) SendMessageW(WindowHandle(), UDM_SETPOS32, 0, position_);
}

void TCustomUpDown::SetIncrement(Integer Value) {
    if (increment_ == Value) return;
    increment_ = Value;
    if (HandleAllocated()) {
        UDACCEL accel{0, static_cast<UINT>(increment_)};
        SendMessageW(WindowHandle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    }
}

void TCustomUpDown::SetOrientation(TUDOrientation Value) {
    if (orientation_ == Value) return;
    orientation_ = Value;
    // Width and height change places, so the initial 17 by 25 becomes 25 by 17.
    SetBounds(Left(), Top(), Height(), Width());
    RecreateWnd();
}

void TCustomUpDown::SetAlignButton(TUDAlignButton Value) {
    if (alignButton_ == Value) return;
    alignButton_ = Value;
    RecreateWnd();
}

void TCustomUpDown::SetArrowKeys(bool Value) {
    if (arrowKeys_ == Value) return;
    arrowKeys_ = Value;
    RecreateWnd();
}

void TCustomUpDown::SetThousands(bool Value) {
    if (thousands_ == Value) return;
    thousands_ = Value;
    RecreateWnd();
}

void TCustomUpDown::SetWrap(bool Value) {
    if (wrap_ == Value) return;
    wrap_ = Value;
    RecreateWnd();
}

// Without a handler the change is allowed; a handler refuses it by clearing the flag.
bool TCustomUpDown::CanChange() {
    bool allow = true;
    if (OnChanging.Assigned()) OnChanging(this, allow);
    return allow;
}

void TCustomUpDown::DoClick(TUDBtnType Button) {
    if (OnClick.Assigned()) OnClick(this, Button);
}

void TCustomUpDown::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_NOTIFY: {
        auto* header = Crack<TWMNotify>(Message).NMHdr;
        if (header->code == UDN_DELTAPOS) {
            const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
            // Kept for the scroll message that follows, which does not say which button was
            // pressed. A delta of 1 gives btNext, -1 gives btPrev.
            lastButton_ = change->iDelta > 0 ? btNext : btPrev;
            // Nonzero refuses the change.
            Message.Result = CanChange() ? 0 : 1;
        }
        return;
    }
    case CN_HSCROLL:
    case CN_VSCROLL:
        // Other scroll codes, such as the one ending a press, raise no click.
        if (LOWORD(Message.WParam) == SB_THUMBPOSITION) {
            // The message has room for just 16 bits: 70000 arrives as 4464. Position() then
            // replaces this with the full value when the window can supply it, before the handler
            // runs.
            position_ = static_cast<SmallInt>(HIWORD(Message.WParam));
            Position();
            DoClick(lastButton_);
        }
        return;
    default: TWinControl::Dispatch(Message);
    }
}

// --- TProgressBar ------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ = TControlStyle{csDoubleClicks};
    SetBounds(0, 0, 150, 16);
    EnsureCommonControlClasses(ICC_PROGRESS_CLASS);
}

void TProgressBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, PROGRESS_CLASSW);
    if (smooth_) Params.Style |= PBS_SMOOTH;
    if (orientation_ == pbVertical) Params.Style |= PBS_VERTICAL;
}

void TProgressBar::CreateWnd() {
    TWinControl::CreateWnd();
    HWND wnd = WindowHandle();
    // The range precedes the position, which the window limits to the range in force. A new bar
    // runs from 0 to 100, so a position of 250 sent before a Max of 500 would end up as 100.
    SendMessageW(wnd, PBM_SETRANGE32, min_, max_);
    SendMessageW(wnd, PBM_SETSTEP, step_, 0);
    SendMessageW(wnd, PBM_SETPOS, position_, 0);
}

void TProgressBar::SetMin(Integer Value) {
    if (min_ == Value) return;
    min_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), PBM_SETRANGE32, min_, max_);
}

void TProgressBar::SetMax(Integer Value) {
    if (max_ == Value) return;
    max_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), PBM_SETRANGE32, min_, max_);
}

Integer TProgressBar::Position() {
    if (HandleAllocated()) position_ = static_cast<Integer>(SendMessageW(WindowHandle(), PBM_GETPOS, 0, 0));
    return position_;
}

void TProgressBar::SetPosition(Integer Value) {
    // The bounds are sorted first, as in the up-down, so a Min above Max still gives a valid
    // clamp.
    position_ = std::clamp(Value, std::min(min_, max_), std::max(min_, max_));
    if (HandleAllocated()) SendMessageW(WindowHandle(), PBM_SETPOS, position_, 0);
}

void TProgressBar::SetStep(Integer Value) {
    step_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), PBM_SETSTEP, step_, 0);
}

void TProgressBar::SetSmooth(bool Value) {
    if (smooth_ == Value) return;
    smooth_ = Value;
    RecreateWnd();
}

// Unlike the up-down, the bar keeps its bounds: one of 150 by 16 turned vertical is still 150 wide
// until it is resized.
void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    if (orientation_ == Value) return;
    orientation_ = Value;
    RecreateWnd();
}

void TProgressBar::Dispatch(TMessage& Message) { TWinControl::Dispatch(Message); }
