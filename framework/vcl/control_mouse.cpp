// TControl: mouse buttons, clicks, capture, context menus, enter and leave, dragging.
#include "framework/vcl/controls.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/screen.h"

// Turns the mouse messages that reach a control into its events and runs the drag and dock
// operations that can follow. A press sets capture and click flags, and the release decides from
// them whether a click happened. Dragging lives in one process-wide controller: BeginDrag arms it,
// enough mouse movement starts it, and messages passed through DragFilterMessage drive it until a
// drop or a cancel. The controller reaches targets through CM_DRAG, which the CMDrag methods turn
// into drag or dock handlers. An accepted dock ends in MoveToDockSite, which moves the control
// from one site's client list to another's.
QV_DEFINE_CLASS(TDragObject) {}

QV_DEFINE_CLASS(TDragControlObject) {}

// --- Buttons and clicks ------------------------------------------------------

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    // Shift carries what the message itself lacks, such as ssDouble from the double-click
    // handlers; the key and button state is added from Message.Keys. A control with csNoStdEvents
    // gets no MouseDown at all.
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
    // csClicked marks a press that may still become a click. WMLButtonUp consumes it, and
    // WMCancelMode drops it when the control loses its capture that way.
    if (controlStyle_.Contains(csClickEvents)) controlState_ += csClicked;
    controlState_ += csLButtonDown;
    DoMouseDown(Message, mbLeft, TShiftState{});
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
    SendCancelMode(this);
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
    // The double click fires on the second press, not on its release. csClicked is not set here,
    // so the release that follows runs MouseUp but no second Click.
    if (controlStyle_.Contains(csClickEvents)) DblClick();
    DoMouseDown(Message, mbLeft, TShiftState{ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& Message) {
    // Capture goes before Click runs, so a handler that opens a window or starts its own capture
    // does not find this control still holding the mouse.
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (controlState_.Contains(csClicked)) {
        controlState_ -= csClicked;
        const TRect client = ClientRect();
        // The click counts only if the release is still inside the client area; right and bottom
        // are exclusive. With a client area 75 wide, X = 74 clicks and X = 75 does not. Capture is
        // what lets a release outside arrive here, and csClicked is cleared either way.
        if (Message.XPos >= client.Left && Message.XPos < client.Right && Message.YPos >= client.Top &&
            Message.YPos < client.Bottom)
            Click();
    }
    // Cleared after Click, so code run by the click still sees the button as down.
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
    // The default window procedure turns the release into WM_CONTEXTMENU (a
    // native class saw the release before, in TWinControl::Dispatch); a
    // control without a window asks here.
    if (auto* window = dynamic_cast<TWinControl*>(this)) {
        if (window->HandleAllocated() && window->DefWndProc() == DefWindowProcW)
            DefaultHandler(reinterpret_cast<TMessage&>(Message));
    } else {
        // WM_CONTEXTMENU carries screen coordinates, while the button message has client ones,
        // hence the conversion before the point is packed into LParam.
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
    // A handler of its own runs instead of the action; else the action runs.
    TBasicAction* action = Action();
    // An OnClick equal to the action's OnExecute does not count as the control's own, so the
    // action link runs it once, through the action. At design time the link is skipped and the
    // last branch calls OnClick directly. A control with neither a handler nor a link does
    // nothing.
    if (OnClick.Assigned() && action && !(OnClick == action->OnExecute))
        OnClick(this);
    else if (actionLink_ && !ComponentState().Contains(csDesigning))
        actionLink_->Execute(this);
    else if (OnClick.Assigned())
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick.Assigned()) OnDblClick(this);
}

void TControl::WMCancelMode(TMessage&) {
    // Only the control that holds the capture reacts. Without csClicked, a later button release
    // over the control no longer counts as a click.
    if (MouseCapture()) {
        SetMouseCapture(false);
        controlState_ -= csClicked;
        controlState_ -= csLButtonDown;
    }
}

// --- Capture -----------------------------------------------------------------

bool TControl::MouseCapture() { return Application && Application->CaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    // Asking for the state that already holds does nothing. In particular, a release from a
    // control that is not the capture control leaves another control's capture alone.
    if (!Application || MouseCapture() == Value) return;
    Application->SetCaptureControl(Value ? this : nullptr);
}

bool TControl::MouseInClient() {
    POINT p;
    if (!GetCursorPos(&p)) return false;
    // True only when this control itself is the one found under the cursor; a child lying over it
    // makes the answer false.
    return FindControlAt(TPoint(p.x, p.y)) == this;
}

// --- Enter and leave ---------------------------------------------------------

void TControl::CMMouseEnter(TCMMouseEnterLeave& Message) {
    // Passed up the parent chain with the control where it began. A label in a panel in a form
    // starts with Control null: the panel is told the label, and passes the label on, not itself,
    // to the form.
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
    // A nonzero result means the message has already been answered, so no second menu opens.
    if (Message.Result != 0) return;
    if (ComponentState().Contains(csDesigning)) return;
    TPoint pos(Message.XPos, Message.YPos);
    // Windows sends (-1, -1) when the menu is asked for from the keyboard. The pair is handed to
    // OnContextPopup unconverted, so a handler can tell the two cases apart.
    const bool keyboard = pos.X == -1 && pos.Y == -1;
    TPoint local = keyboard ? TPoint(-1, -1) : ScreenToClient(pos);
    bool handled = false;
    DoContextPopup(local, handled);
    Message.Result = handled ? 1 : 0;
    if (handled) return;
    if (popupMenu_ && MenuHooks.Popup) {
        // With no mouse position to use, the menu opens at the top left corner of the client area,
        // in screen coordinates.
        if (keyboard) pos = ClientToScreen(TPoint(0, 0));
        SendCancelMode(nullptr);
        if (MenuHooks.Popup(popupMenu_, this, pos)) Message.Result = 1;
    }
}

// --- Mouse wheel -------------------------------------------------------------

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
    Message.Result = 0;
    // Only windowed controls handle the wheel themselves. A windowless one, or a window whose
    // DoMouseWheel returns false, hands it to its parent, so the message climbs until something
    // takes it or the chain ends with result 0.
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        TShiftState shift = TShiftState::FromBits(Message.ShiftState);
        if (w->DoMouseWheel(shift, Message.WheelDelta, TPoint(Message.XPos, Message.YPos))) {
            Message.Result = 1;
            return;
        }
    }
    if (parent_) {
        // The typed message overlays the generic one, so the parent receives the delta, shift
        // state and position exactly as they came.
        const auto& raw = reinterpret_cast<const TMessage&>(Message);
        Message.Result = parent_->Perform(CM_MOUSEWHEEL, raw.WParam, raw.LParam);
    }
}

// --- Dragging ----------------------------------------------------------------

TCursor TDragObject::GetDragCursor(bool Accepted, Integer, Integer) { return Accepted ? crDrag : crNoDrop; }

void TDragObject::HideDragImage() {
    if (TDragImageList* images = GetDragImages()) images->HideDragImage();
}

void TDragObject::ShowDragImage() {
    if (TDragImageList* images = GetDragImages()) images->ShowDragImage();
}

// The base object has nothing to tell anyone; the control and dock variants override this to reach
// the source's DoEndDrag or DoEndDock.
void TDragObject::Finished(TObject*, Integer, Integer, bool) {}

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer, Integer) {
    // Without a control there is no cursor to ask for, so the no-drop cursor is shown even when
    // the target accepts.
    return Accepted && control_ ? control_->DragCursor() : crNoDrop;
}

TDragImageList* TDragControlObject::GetDragImages() { return control_ ? control_->GetDragImages() : nullptr; }

void TDragControlObject::Finished(TObject* Target, Integer X, Integer Y, bool) {
    if (control_) control_->DoEndDrag(Target, X, Y);
}

QV_DEFINE_CLASS(TDragDockObject) {}

void TDragDockObject::Finished(TObject* Target, Integer X, Integer Y, bool) {
    if (Control()) Control()->DoEndDock(Target, X, Y);
}

namespace {

// The drag object a drag makes for a source that gave none: handlers see the
// control itself as the source, as they would without drag objects.
class TAutoDragObject : public TDragControlObject {
public:
    using TDragControlObject::TDragControlObject;
};

// What OnDragOver and OnDragDrop are given as Source.
TObject* EventSource(TDragObject* object) {
    // Only the automatic object is replaced by its control. A drag object supplied by an
    // OnStartDrag handler reaches the target's handlers as itself.
    if (auto* automatic = dynamic_cast<TAutoDragObject*>(object)) return automatic->Control();
    return object;
}

}  // namespace

// One drag at a time: the source, its drag object, the control under the mouse
// and whether it accepts.
class TDragController {
public:
    // Lives as long as the process: controls freed at exit, when the units still
    // started are stopped, leave it after the static objects are gone.
    static TDragController& Instance() {
        static auto* instance = new TDragController;
        return *instance;
    }

    // Arms a drag without starting it, unless immediate is set. While another drag is armed or
    // running the call is ignored. A negative threshold means the system-wide one, or 5 if there
    // is no Mouse object.
    void Begin(TControl* source, bool immediate, Integer threshold) {
        if (source_) return;
        source_ = source;
        started_ = false;
        threshold_ = threshold < 0 ? (Mouse ? Mouse->DragThreshold() : 5) : threshold;
        start_ = CursorPos();
        target_ = nullptr;
        accepted_ = false;
        object_ = nullptr;
        // With the capture, mouse moves keep arriving after the cursor leaves the source, so the
        // threshold can still be reached.
        source->SetMouseCapture(true);
        if (immediate) Start();
    }

    TControl* Source() const { return source_; }
    // Null while the drag is only armed, and also during the start handler, since the object is
    // chosen after it returns.
    TDragObject* Object() const { return started_ ? object_ : nullptr; }

    // Input while dragging; whether it was consumed.
    bool Filter(const MSG& msg) {
        if (!source_) return false;
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            const TPoint pos = CursorPos();
            if (!started_) {
                // Reaching the threshold on either axis is enough. With 5, a move of (4, 4) stays
                // an ordinary mouse move and is passed on, while (5, 0) starts the drag. With 0
                // the first mouse move starts it.
                if (std::abs(pos.X - start_.X) < threshold_ && std::abs(pos.Y - start_.Y) < threshold_) return false;
                Start();
                if (!source_) return true;  // the start cancelled it
            }
            Move(pos);
            return true;
        }
        case WM_LBUTTONUP: End(true, false); return true;
        case WM_RBUTTONDOWN:
        case WM_CANCELMODE: End(false, true); return true;
        case WM_KEYDOWN:
            // Escape also ends a drag that is merely armed, and the key is swallowed.
            if (msg.wParam == VK_ESCAPE) {
                End(false, true);
                return true;
            }
            [[fallthrough]];
        case WM_KEYUP:
            // Ctrl or Shift changes what a drop would do: the target and the
            // cursor are asked again where the mouse stands, as the user sees
            // it at once without moving. The key still goes on to its window.
            if (started_ && (msg.wParam == VK_CONTROL || msg.wParam == VK_SHIFT)) Move(CursorPos());
            return false;
        default: return false;
        }
    }

    // Ends the drag: dropped on an accepting target when `drop`, else cancelled
    // (`cancel`: told to the target with dmDragCancel).
    void End(bool drop, bool cancel) {
        if (!source_) return;
        TControl* source = source_;
        TControl* target = target_;
        TDragObject* object = object_;
        const bool wasStarted = started_;
        const bool accept = drop && accepted_ && target;
        const TPoint pos = CursorPos();
        // The state is copied to locals and cleared before anything is called. Releasing the
        // capture or running a handler can lead back into End, which then finds no source and
        // returns; a handler may even begin a new drag.
        source_ = nullptr;
        target_ = nullptr;
        object_ = nullptr;
        started_ = false;
        // The automatic object dies with the drag, also when a handler throws.
        std::unique_ptr<TAutoDragObject> automatic = std::move(automatic_);
        std::unique_ptr<TDragDockObject> automaticDock = std::move(automaticDock_);
        const bool docking = docking_;
        docking_ = false;
        source->SetMouseCapture(false);
        if (Screen) Screen->SetCursor(crDefault);
        // A drag that never passed the threshold, or was cancelled inside its start handler, has
        // no object: nobody was told it began, so nobody is told it ended.
        if (!wasStarted || !object) return;
        if (TDragImageList* images = object->GetDragImages()) images->EndDrag();
        // Set before the messages go out, so the target's handlers and Finished can read the
        // outcome from the object.
        object->dropped_ = accept;
        object->cancelling_ = !accept;
        if (target) {
            // The target gets a leave even when it is about to receive the drop, so hover feedback
            // can be removed in one place. A plain EndDrag(false) sends the leave alone, without
            // dmDragCancel.
            Send(target, dmDragLeave, object, pos, docking);
            if (accept)
                Send(target, dmDragDrop, object, pos, docking);
            else if (cancel)
                Send(target, dmDragCancel, object, pos, docking);
        }
        // After a drop the end position is in the target's client coordinates; otherwise it is in
        // the source's, and the target passed on is null.
        const TPoint local = accept ? target->ScreenToClient(pos) : source->ScreenToClient(pos);
        TObject* targetObject = accept ? target : nullptr;
        object->Finished(targetObject, local.X, local.Y, accept);  // may free a caller's object
    }

    void Cancel() { End(false, true); }

    // A control going away leaves the drag: as source it ends the drag unseen,
    // as target it is simply no longer under the mouse.
    void Forget(TControl* control) {
        if (target_ == control) {
            target_ = nullptr;
            accepted_ = false;
        }
        if (source_ != control) return;
        if (object_) {
            if (TDragImageList* images = object_->GetDragImages()) images->EndDrag();
        }
        // The automatic objects lose their control before they are destroyed, so nothing they do
        // on the way out can reach the control that is going away. Neither Finished nor the end
        // handlers run on this path.
        if (automatic_) automatic_->SetControl(nullptr);
        if (automaticDock_) automaticDock_->SetControl(nullptr);
        source_ = nullptr;
        object_ = nullptr;
        started_ = false;
        docking_ = false;
        automatic_.reset();
        automaticDock_.reset();
        if (Screen) Screen->SetCursor(crDefault);
    }

private:
    static TPoint CursorPos() {
        POINT p;
        GetCursorPos(&p);
        return TPoint(p.x, p.y);
    }

    void Start() {
        started_ = true;
        TObject* given = nullptr;
        TControl* source = source_;
        // The kind is read once here and kept in docking_, so a change of DragKind during the drag
        // does not switch it halfway.
        docking_ = source->DragKind() == dkDock;
        if (docking_)
            source->DoStartDock(given);
        else
            source->DoStartDrag(given);
        // Handlers may call CancelDrag or EndDrag. End has then reset the state, and building an
        // object now would leave it attached to no drag.
        if (source_ != source) return;  // the handler cancelled the drag
        if (docking_) {
            object_ = dynamic_cast<TDragDockObject*>(given);
            if (!object_) {
                automaticDock_ = std::make_unique<TDragDockObject>(source_);
                object_ = automaticDock_.get();
            }
        } else {
            // The cast also turns null, or an object of an unrelated class, into null, so both
            // fall back to the automatic object. One supplied by the handler is never stored in
            // automatic_ and is not deleted here.
            object_ = dynamic_cast<TDragObject*>(given);
            if (!object_) {
                automatic_ = std::make_unique<TAutoDragObject>(source_);
                object_ = automatic_.get();
            }
        }
        const TPoint pos = CursorPos();
        // The image drag is tied to the desktop window, so its positions are screen coordinates,
        // the same ones Move passes to DragMove.
        if (TDragImageList* images = object_->GetDragImages()) images->BeginDrag(GetDesktopWindow(), pos.X, pos.Y);
        // Asks for a target at once, so the cursor and the first dmDragEnter do not wait for
        // another mouse move.
        Move(pos);
    }

    // The record lives on the stack and is valid only during the call: a handler must not keep the
    // pointer. The meaning of the result depends on the message: acceptance for enter and move, a
    // control pointer for dmFindTarget.
    static LRESULT Send(TControl* target, TDragMessage message, TDragObject* object, const TPoint& pos,
                        bool docking = false) {
        TDragRec rec;
        rec.Pos = pos;
        rec.Source = object;
        rec.Target = target;
        rec.Docking = docking;
        return target->Perform(CM_DRAG, message, reinterpret_cast<LPARAM>(&rec));
    }

    // The control that takes the drag at a screen point: the window's control
    // asked with dmFindTarget; for docking the nearest dock site that takes the
    // control, never the control itself or one inside it.
    TControl* FindTarget(const TPoint& pos) {
        TWinControl* control = TWinControl::FindOwningControl(WindowFromPoint(POINT{pos.X, pos.Y}));
        if (!control) return nullptr;
        if (!docking_) return reinterpret_cast<TControl*>(Send(control, dmFindTarget, object_, pos));
        // Starts at the window under the mouse and climbs, so the innermost willing site wins. Any
        // site that is the source or lies within it is passed over, since a control cannot become
        // its own ancestor.
        for (TWinControl* site = control; site; site = site->Parent()) {
            bool inside = false;
            for (TControl* c = site; c; c = c->Parent()) inside = inside || c == source_;
            if (inside || !site->DockSite()) continue;
            TRect influence = site->BoundsRect();
            // BoundsRect is relative to the parent, so it is moved to screen coordinates: a site
            // at (10, 20), 100 by 50, in a parent whose client area starts at (200, 300) gives
            // (210, 320, 310, 370). A site without a parent already has screen bounds.
            if (site->Parent()) {
                const TPoint origin = site->Parent()->ClientToScreen(TPoint(influence.Left, influence.Top));
                influence = TRect(origin.X, origin.Y, origin.X + site->Width(), origin.Y + site->Height());
            }
            // Starts true, so a dock site without an OnGetSiteInfo handler takes the control.
            bool canDock = true;
            site->GetSiteInfo(source_, influence, pos, canDock);
            if (canDock) return site;
        }
        return nullptr;
    }

    // One step of a started drag: finds the target, sends leave to the old one before enter to the
    // new one, or move if it is unchanged, then updates the object, image and cursor from the
    // answer.
    void Move(const TPoint& pos) {
        TDragObject* object = object_;
        TControl* target = FindTarget(pos);
        if (target != target_) {
            if (target_) Send(target_, dmDragLeave, object, pos, docking_);
            if (!source_) return;  // a handler ended the drag
            target_ = target;
            accepted_ = target_ && Send(target_, dmDragEnter, object, pos, docking_) != 0;
        } else if (target_) {
            accepted_ = Send(target_, dmDragMove, object, pos, docking_) != 0;
        }
        // The handlers just called may have ended the drag and with it destroyed the automatic
        // object, so object must not be touched before this check.
        if (!source_) return;
        object->dragPos_ = pos;
        object->dragTarget_ = target_;
        // Relative to the target's client area, or the plain screen position when nothing is under
        // the mouse.
        object->dragTargetPos_ = target_ ? target_->ScreenToClient(pos) : pos;
        if (TDragImageList* images = object->GetDragImages()) {
            // The image is shown only over controls that carry csDisplayDragImage. It is moved
            // even while hidden, so it reappears in the right place.
            if (target_ && target_->ControlStyle().Contains(csDisplayDragImage))
                images->ShowDragImage();
            else
                images->HideDragImage();
            images->DragMove(pos.X, pos.Y);
        }
        if (Screen)
            Screen->SetCursor(object->GetDragCursor(accepted_, object->dragTargetPos_.X, object->dragTargetPos_.Y));
    }

    // Not null from Begin until End or Forget; this is the test for whether a drag exists at all,
    // armed or started.
    TControl* source_ = nullptr;
    TControl* target_ = nullptr;
    // Does not own: points into automatic_ or automaticDock_, or at an object the start handler
    // supplied.
    TDragObject* object_ = nullptr;
    std::unique_ptr<TAutoDragObject> automatic_;
    std::unique_ptr<TDragDockObject> automaticDock_;
    bool started_ = false;
    bool docking_ = false;
    // The target's latest answer. A drop relies on it, as End does not ask again.
    bool accepted_ = false;
    Integer threshold_ = 5;
    TPoint start_;
};

bool DragFilterMessage(const MSG& Msg) { return TDragController::Instance().Filter(Msg); }
// The controller holds plain pointers to its source and target, so a control must be reported here
// before it is destroyed.
void DragForgetControl(TControl* control) { TDragController::Instance().Forget(control); }
void CancelDrag() { TDragController::Instance().Cancel(); }
TDragObject* DragObject() { return TDragController::Instance().Object(); }

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
    if (ComponentState().Contains(csDesigning)) return;
    TDragController::Instance().Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
    // Only the source can end its own drag; on any other control the call does nothing.
    if (TDragController::Instance().Source() == this) TDragController::Instance().End(Drop, false);
}

bool TControl::Dragging() const { return TDragController::Instance().Source() == this; }

void TControl::DoStartDrag(TObject*& DragObject) {
    if (OnStartDrag.Assigned()) OnStartDrag(this, DragObject);
}

bool TControl::DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) {
    // A control without an OnDragOver handler refuses every drag. With one, accept starts true and
    // the handler has to clear it to refuse.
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

void TControl::DoStartDock(TObject*& DragObject) {
    if (OnStartDock.Assigned()) OnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, Integer X, Integer Y) {
    if (OnEndDock.Assigned()) OnEndDock(this, Target, X, Y);
}

bool TControl::ManualDock(TWinControl* NewDockSite, TControl*, TAlign) {
    // Also covers a control that is not docked being asked to undock: both are null and nothing
    // changes.
    if (NewDockSite == hostDockSite_) return true;
    if (!NewDockSite) {
        // Undocking keeps the control at the same place on screen, so its position is converted
        // from the parent's client area before it floats.
        const TPoint origin = parent_ ? parent_->ClientToScreen(TPoint(left_, top_)) : TPoint(left_, top_);
        return ManualFloat(Rect(origin.X, origin.Y, origin.X + width_, origin.Y + height_));
    }
    return MoveToDockSite(NewDockSite, [NewDockSite] { return NewDockSite; });
}

bool TControl::ManualFloat(const TRect& ScreenPos) {
    TWinControl* host = nullptr;
    // The callback runs only if the old site lets go. After a refusal host stays null, no floating
    // form exists and the result is false.
    const bool floated = MoveToDockSite(nullptr, [&] {
        host = CreateFloatingDockSite(ScreenPos);
        if (!host) {
            SetParent(nullptr);
            SetBoundsRect(ScreenPos);
        }
        return host;
    });
    if (host) host->SetVisible(Visible());
    return floated;
}

// Shared by docking and floating. PlaceControl supplies the new site, or null when the control
// ends up in none. Returns false only when the old site refuses, and nothing has been changed by
// then.
bool TControl::MoveToDockSite(TWinControl* NewTarget, const std::function<TWinControl*()>& PlaceControl) {
    TWinControl* old = hostDockSite_;
    if (old && !old->DoUnDock(NewTarget, this)) return false;
    if (old) {
        std::erase(old->dockClients_, this);
        hostDockSite_ = nullptr;
    }
    // The control is in its new place before the old site lets go of what held it.
    if (TWinControl* site = PlaceControl()) {
        site->DoAddDockClient(this, BoundsRect());
        site->dockClients_.push_back(this);
        hostDockSite_ = site;
    }
    if (old) old->DoRemoveDockClient(this);
    return true;
}

TWinControl* TControl::CreateFloatingDockSite(const TRect& Bounds) {
    // Held by the unique_ptr only until its bounds are set, so an exception there does not leak
    // the form.
    auto host = std::make_unique<TCustomDockForm>(Application);
    host->SetClientBounds(Bounds);
    return host.release();
}

// --- Dock sites ------------------------------------------------------------------

void TWinControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
    if (OnGetSiteInfo.Assigned()) OnGetSiteInfo(this, Client, InfluenceRect, MousePos, CanDock);
}

void TWinControl::DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    if (OnDockOver.Assigned()) OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, Integer X, Integer Y) {
    TControl* client = Source->Control();
    // The old site can still veto the move at this point; OnDockDrop then does not run.
    if (!client || !client->ManualDock(this)) return;
    if (OnDockDrop.Assigned()) OnDockDrop(this, Source, X, Y);
}

// Docking by default just makes the site the parent. MoveToDockSite does the list keeping, so an
// override only has to place the control.
void TWinControl::DoAddDockClient(TControl* Client, const TRect&) { Client->SetParent(this); }

void TWinControl::DoRemoveDockClient(TControl*) {}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
    bool allow = true;
    if (OnUnDock.Assigned()) OnUnDock(this, Client, NewTarget, allow);
    return allow;
}

void TControl::CMDrag(TCMDrag& Message) {
    TDragRec& rec = *Message.DragRec;
    const TPoint local = ScreenToClient(rec.Pos);
    // Handlers see either the drag object or, for an automatic one, the dragged control.
    TObject* source = EventSource(rec.Source);
    switch (static_cast<TDragMessage>(Message.DragMessage)) {
    case dmDragEnter: Message.Result = DoDragOver(source, local.X, local.Y, dsDragEnter); break;
    case dmDragMove: Message.Result = DoDragOver(source, local.X, local.Y, dsDragMove); break;
    case dmDragLeave: Message.Result = DoDragOver(source, local.X, local.Y, dsDragLeave); break;
    case dmDragDrop: DragDrop(source, local.X, local.Y); break;
    case dmDragCancel: break;
    // The answer travels back as a pointer in Result, and FindTarget casts it to TControl*. Later
    // messages of the drag then go straight to that control.
    case dmFindTarget: Message.Result = reinterpret_cast<LRESULT>(this); break;
    }
}

void TWinControl::CMDrag(TCMDrag& Message) {
    if (Message.DragRec->Docking) {
        auto* source = dynamic_cast<TDragDockObject*>(Message.DragRec->Source);
        const TPoint local = ScreenToClient(Message.DragRec->Pos);
        // Unlike an ordinary drag, which needs an OnDragOver handler, docking is accepted by
        // default: a site without OnDockOver takes the control.
        bool accept = true;
        switch (static_cast<TDragMessage>(Message.DragMessage)) {
        case dmDragEnter: DockOver(source, local.X, local.Y, dsDragEnter, accept); break;
        case dmDragMove: DockOver(source, local.X, local.Y, dsDragMove, accept); break;
        case dmDragLeave: DockOver(source, local.X, local.Y, dsDragLeave, accept); break;
        case dmDragDrop: DockDrop(source, local.X, local.Y); break;
        case dmFindTarget: Message.Result = reinterpret_cast<LRESULT>(this); return;
        case dmDragCancel: break;
        }
        Message.Result = accept;
        return;
    }
    if (static_cast<TDragMessage>(Message.DragMessage) == dmFindTarget) {
        // The enabled windowless child under the point takes it, else this control.
        TControl* child = ControlAtPos(ScreenToClient(Message.DragRec->Pos), false);
        Message.Result = reinterpret_cast<LRESULT>(child ? child : this);
        return;
    }
    TControl::CMDrag(Message);
}
