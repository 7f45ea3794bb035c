// TControl: mouse buttons, clicks, capture, context menus, enter and leave, dragging.
#include "framework/vcl/controls.h"

#include <cstdlib>

#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

// --- Buttons and clicks ------------------------------------------------------

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    if (!controlStyle_.Contains(csNoStdEvents))
        MouseDown(Button, Shift + KeysToShiftState(static_cast<Word>(Message.Keys)), Message.XPos, Message.YPos);
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
    if (!controlStyle_.Contains(csNoStdEvents))
        MouseUp(Button, KeysToShiftState(static_cast<Word>(Message.Keys)), Message.XPos, Message.YPos);
}

void TControl::WMLButtonDown(TWMMouse& Message) {
    SendCancelMode(this);
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (controlStyle_.Contains(csClickEvents)) controlState_ += csClicked;
    controlState_ += csLButtonDown;
    DoMouseDown(Message, mbLeft, TShiftState{});
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
    SendCancelMode(this);
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (controlStyle_.Contains(csClickEvents)) DblClick();
    DoMouseDown(Message, mbLeft, TShiftState{ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& Message) {
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (controlState_.Contains(csClicked)) {
        controlState_ -= csClicked;
        const TRect client = ClientRect();
        if (Message.XPos >= client.Left && Message.XPos < client.Right && Message.YPos >= client.Top &&
            Message.YPos < client.Bottom)
            Click();
    }
    controlState_ -= csLButtonDown;
    DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& Message) {
    SendCancelMode(this);
    DoMouseDown(Message, mbRight, TShiftState{});
}

void TControl::WMRButtonDblClk(TWMMouse& Message) { DoMouseDown(Message, mbRight, TShiftState{ssDouble}); }

void TControl::WMRButtonUp(TWMMouse& Message) {
    DoMouseUp(Message, mbRight);
    // The window procedure turns the release into WM_CONTEXTMENU for windows;
    // a control without one asks here.
    if (!dynamic_cast<TWinControl*>(this)) {
        const TPoint screen = ClientToScreen(TPoint(Message.XPos, Message.YPos));
        Perform(WM_CONTEXTMENU, 0, MAKELPARAM(screen.X, screen.Y));
        Message.Result = 1;
    }
}

void TControl::WMMButtonDown(TWMMouse& Message) {
    SendCancelMode(this);
    DoMouseDown(Message, mbMiddle, TShiftState{});
}

void TControl::WMMButtonDblClk(TWMMouse& Message) { DoMouseDown(Message, mbMiddle, TShiftState{ssDouble}); }

void TControl::WMMButtonUp(TWMMouse& Message) { DoMouseUp(Message, mbMiddle); }

void TControl::WMMouseMove(TWMMouse& Message) {
    if (!controlStyle_.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(static_cast<Word>(Message.Keys)), Message.XPos, Message.YPos);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseDown.Assigned()) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseUp.Assigned()) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseMove.Assigned()) OnMouseMove(this, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick.Assigned()) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick.Assigned()) OnDblClick(this);
}

void TControl::WMCancelMode(TMessage&) {
    if (MouseCapture()) {
        SetMouseCapture(false);
        controlState_ -= csClicked;
        controlState_ -= csLButtonDown;
    }
}

// --- Capture -----------------------------------------------------------------

bool TControl::MouseCapture() { return Application && Application->CaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    if (!Application || MouseCapture() == Value) return;
    Application->SetCaptureControl(Value ? this : nullptr);
}

bool TControl::MouseInClient() {
    POINT p;
    if (!GetCursorPos(&p)) return false;
    return FindControlAt(TPoint(p.x, p.y)) == this;
}

// --- Enter and leave ---------------------------------------------------------

void TControl::CMMouseEnter(TCMMouseEnterLeave& Message) {
    if (parent_) parent_->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(Message.Control ? Message.Control : this));
}

void TControl::CMMouseLeave(TCMMouseEnterLeave& Message) {
    if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(Message.Control ? Message.Control : this));
}

// --- Context menu ------------------------------------------------------------

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup.Assigned()) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
    if (Message.Result != 0) return;
    if (ComponentState().Contains(csDesigning)) return;
    TPoint pos(Message.XPos, Message.YPos);
    const bool keyboard = pos.X == -1 && pos.Y == -1;
    TPoint local = keyboard ? TPoint(-1, -1) : ScreenToClient(pos);
    bool handled = false;
    DoContextPopup(local, handled);
    Message.Result = handled ? 1 : 0;
    if (handled) return;
    if (popupMenu_ && MenuHooks.Popup) {
        if (keyboard) pos = ClientToScreen(TPoint(0, 0));
        SendCancelMode(nullptr);
        if (MenuHooks.Popup(popupMenu_, this, pos)) Message.Result = 1;
    }
}

// --- Mouse wheel -------------------------------------------------------------

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
    Message.Result = 0;
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        TShiftState shift = TShiftState::FromBits(Message.ShiftState);
        if (w->DoMouseWheel(shift, Message.WheelDelta, TPoint(Message.XPos, Message.YPos))) {
            Message.Result = 1;
            return;
        }
    }
    if (parent_) {
        const auto& raw = reinterpret_cast<const TMessage&>(Message);
        Message.Result = parent_->Perform(CM_MOUSEWHEEL, raw.WParam, raw.LParam);
    }
}

// --- Dragging ----------------------------------------------------------------

// One drag at a time: the source, the control under the mouse and whether it
// accepts the source.
class TDragController {
public:
    static TDragController& Instance() {
        static TDragController instance;
        return instance;
    }

    void Begin(TControl* source, bool immediate, Integer threshold) {
        if (source_) return;
        source_ = source;
        started_ = immediate;
        threshold_ = threshold < 0 ? (Mouse ? Mouse->DragThreshold() : 5) : threshold;
        POINT p;
        GetCursorPos(&p);
        start_ = TPoint(p.x, p.y);
        target_ = nullptr;
        accepted_ = false;
        dragObject_ = nullptr;
        source->SetMouseCapture(true);
        if (immediate) Start();
    }

    bool Active() const { return source_ != nullptr; }
    TControl* Source() const { return source_; }

    // Mouse input while dragging; whether it was consumed.
    bool Filter(const MSG& msg) {
        if (!source_) return false;
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            const TPoint pos = CursorPos();
            if (!started_) {
                if (std::abs(pos.X - start_.X) < threshold_ && std::abs(pos.Y - start_.Y) < threshold_) return false;
                Start();
            }
            Move(pos);
            return true;
        }
        case WM_LBUTTONUP:
            End(true);
            return true;
        case WM_RBUTTONDOWN:
        case WM_CANCELMODE:
            End(false);
            return true;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                End(false);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    void End(bool drop) {
        if (!source_) return;
        TControl* source = source_;
        TControl* target = target_;
        const bool wasStarted = started_;
        const bool accept = drop && accepted_ && target;
        const TPoint pos = CursorPos();
        source_ = nullptr;
        source->SetMouseCapture(false);
        if (Screen) Screen->SetCursor(crDefault);
        if (!wasStarted) return;
        TObject* sourceObject = dragObject_ ? dragObject_ : source;
        if (target) Notify(target, sourceObject, pos, dsDragLeave);
        TPoint local;
        if (accept) {
            local = target->ScreenToClient(pos);
            target->DragDrop(sourceObject, local.X, local.Y);
        } else {
            local = source->ScreenToClient(pos);
        }
        source->DoEndDrag(accept ? target : nullptr, local.X, local.Y);
    }

    void Forget(TControl* control) {
        if (source_ == control) source_ = nullptr;
        if (target_ == control) target_ = nullptr;
    }

private:
    static TPoint CursorPos() {
        POINT p;
        GetCursorPos(&p);
        return TPoint(p.x, p.y);
    }

    void Start() {
        started_ = true;
        source_->DoStartDrag(dragObject_);
        Move(CursorPos());
    }

    bool Notify(TControl* target, TObject* source, const TPoint& pos, TDragState state) {
        const TPoint local = target->ScreenToClient(pos);
        return target->DoDragOver(source, local.X, local.Y, state);
    }

    void Move(const TPoint& pos) {
        TObject* sourceObject = dragObject_ ? dragObject_ : source_;
        TControl* target = FindDragTarget(pos, false);
        if (target != target_) {
            if (target_) Notify(target_, sourceObject, pos, dsDragLeave);
            target_ = target;
            accepted_ = target_ && Notify(target_, sourceObject, pos, dsDragEnter);
        } else if (target_) {
            accepted_ = Notify(target_, sourceObject, pos, dsDragMove);
        }
        if (Screen) Screen->SetCursor(accepted_ ? source_->DragCursor() : crNoDrop);
    }

    TControl* source_ = nullptr;
    TControl* target_ = nullptr;
    TObject* dragObject_ = nullptr;
    bool started_ = false;
    bool accepted_ = false;
    Integer threshold_ = 5;
    TPoint start_;
};

bool DragFilterMessage(const MSG& msg) { return TDragController::Instance().Filter(msg); }
void DragForgetControl(TControl* control) { TDragController::Instance().Forget(control); }

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
    if (ComponentState().Contains(csDesigning)) return;
    TDragController::Instance().Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
    if (TDragController::Instance().Source() == this) TDragController::Instance().End(Drop);
}

bool TControl::Dragging() const { return TDragController::Instance().Source() == this; }

void TControl::DoStartDrag(TObject*& DragObject) {
    if (OnStartDrag.Assigned()) OnStartDrag(this, DragObject);
}

bool TControl::DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) {
    bool accept = OnDragOver.Assigned();
    if (accept) OnDragOver(this, Source, X, Y, State, accept);
    return accept;
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) {
    if (OnDragDrop.Assigned()) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
    if (OnEndDrag.Assigned()) OnEndDrag(this, Target, X, Y);
}

void TControl::CMDrag(TMessage& Message) { Message.Result = 0; }
