// TWinControl: the child controls it holds, finding them and telling them of changes.
#include "framework/vcl/controls.h"

#include <algorithm>

#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/read_tab_order.h"

void DragForgetControl(TControl* control);

// --- Children ----------------------------------------------------------------

void TWinControl::InsertControl(TControl* AControl) {
    controls_.push_back(AControl);
    // Set before the messages below, whose handlers may ask the child for its parent.
    AControl->parent_ = this;
    auto* w = dynamic_cast<TWinControl*>(AControl);
    if (w) {
        tabList_.push_back(w);
        // A window the child already has moves along if this control has one too. If not, it is
        // destroyed with its text kept in the control, and can be made again under the new parent.
        if (w->handle_) {
            if (handle_)
                ::SetParent(w->handle_, handle_);
            else
                w->DestroyHandle();
        }
    }
    // A control still loading does not take over the parent's settings here.
    if (!AControl->ComponentState().Contains(csLoading)) {
        TMessage color;
        color.Msg = CM_PARENTCOLORCHANGED;
        AControl->Perform(color);
        AControl->Perform(CM_PARENTFONTCHANGED);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED);
        AControl->Perform(CM_PARENTCTL3DCHANGED);
        AControl->Perform(CM_PARENTBIDIMODECHANGED);
    }
    if (w)
        w->UpdateControlState();
    else
        AControl->Invalidate();
    if (AControl->Align() != alNone) Realign();
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
}

// Lets go of a child without deleting it; a control that is not in the list is ignored.
void TWinControl::RemoveControl(TControl* AControl) {
    auto it = std::find(controls_.begin(), controls_.end(), AControl);
    if (it == controls_.end()) return;
    // Sent while the child is still listed and still has its parent, in the reverse order of
    // InsertControl.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
    auto* w = dynamic_cast<TWinControl*>(AControl);
    if (w) {
        // The focus leaves the child before its window goes.
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(w, true);
        w->DestroyHandle();
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    } else {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    // The application and the drag code may hold pointers to the control, which may be about to be
    // deleted.
    if (Application) Application->ControlDestroyed(AControl);
    DragForgetControl(AControl);
    // Searched again because the calls above may run handlers that change controls_, which would
    // make the first iterator invalid.
    controls_.erase(std::find(controls_.begin(), controls_.end(), AControl));
    AControl->parent_ = nullptr;
    if (AControl->Align() != alNone) Realign();
}

// A control contains itself; null gives false.
bool TWinControl::ContainsControl(TControl* Control) const {
    for (TControl* c = Control; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
    // Backwards, because the last child lies on top: CreateHandle raises the child windows in list
    // order.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
        if (windowed && !AllowWinControls) continue;
        if (!c->Visible() && !c->ComponentState().Contains(csDesigning)) continue;
        if (!c->Enabled() && !AllowDisabled) continue;
        const TRect r = c->BoundsRect();
        // The right and bottom edges lie outside: a child with Left 10 and Right 60 is hit from 10
        // to 59.
        if (Pos.X < r.Left || Pos.X >= r.Right || Pos.Y < r.Top || Pos.Y >= r.Bottom) continue;
        TMessage hit;
        hit.Msg = CM_HITTEST;
        // The child is asked in its own coordinates and may decline the point, in which case the
        // search goes on with the children below it.
        hit.LParam = MAKELPARAM(Pos.X - r.Left, Pos.Y - r.Top);
        if (c->Perform(hit) != 0) return c;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
    // Walks a copy, since a handler may add or remove children. The first child that sets a result
    // ends the round.
    for (TControl* c : std::vector<TControl*>(controls_)) {
        c->Perform(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage message;
    message.Msg = Msg;
    for (TControl* c : std::vector<TControl*>(controls_)) {
        // Cleared for each child, so one child's answer does not reach the next; unlike Broadcast,
        // this round does not stop early.
        message.Result = 0;
        c->Perform(message);
    }
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TControl* c : controls_)
        if (c->Owner() == Root) Proc(c);
}

void TWinControl::SetChildOrder(TComponent* Child, int Order) {
    auto* w = dynamic_cast<TWinControl*>(Child);
    // Components that are not windowed children of this control are passed over.
    if (w && w->parent_ == this) w->SetTabOrder(Order);
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent) return;
    TControl::SetParent(AParent);
    // With no parent control and no parent window left, the window has nowhere to be.
    if (!AParent && handle_ && !parentWindow_) DestroyHandle();
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
    TControl::Notification(AComponent, Operation);
}

void TWinControl::Loaded() {
    // The tab list is put in order before the windows are brought up to date at the end of this
    // method.
    tab_order_detail::Place(tabList_);
    TControl::Loaded();
    if (handle_) UpdateBounds();
    Realign();
    UpdateControlState();
}

void TWinControl::ChangeScale(Integer M, Integer D) {
    if (M == D) return;
    // Aligning waits until both the children and this control are scaled; otherwise a half-scaled
    // layout would move the children in between.
    DisableAlign();
    for (TControl* c : controls_) c->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}
