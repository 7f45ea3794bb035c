// TWinControl: showing its window and passing property changes on to its children.
#include "framework/vcl/controls.h"

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"

// --- Showing -----------------------------------------------------------------

void TWinControl::UpdateShowing() {
    // A control shows only if its parent does, so one hidden parent turns off the whole subtree.
    // Designing overrides Visible, and being destroyed overrides both.
    const bool show = (Visible() || ComponentState().Contains(csDesigning)) && (parent_ ? parent_->showing_ : true) &&
                      !ComponentState().Contains(csDestroying);
    if (show) HandleNeeded();
    if (show != showing_) {
        showing_ = show;
        // showing_ changes before the message because CMShowingChanged reads it to choose between
        // show and hide. If a handler throws, the old value returns, so the next call tries again.
        TScopeExit undo([&] { showing_ = !show; });
        Perform(CM_SHOWINGCHANGED);
        undo.Dismiss();
    }
    // Walks a copy of the list, since showing a child may run code that adds or removes controls.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::UpdateControlState() {
    if (ComponentState().Contains(csLoading)) return;
    // Under a hidden ancestor this control cannot show; that ancestor's own UpdateShowing comes
    // down to it later.
    for (TWinControl* p = parent_; p; p = p->parent_)
        if (!p->showing_) return;
    if (!parent_ && !parentWindow_ && !dynamic_cast<TCustomForm*>(this)) return;
    UpdateShowing();
}

void TWinControl::ShowControl(TControl* AControl) {
    if (parent_) parent_->ShowControl(this);
    (void)AControl;
}

void TWinControl::CMShowingChanged(TMessage&) {
    if (!handle_) return;
    // The flags make the zero position and size ignored and keep z-order and activation, so only
    // visibility changes.
    SetWindowPos(
        handle_, nullptr, 0, 0, 0, 0,
        SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
    if (!Visible() && parent_) {
        // Done before UpdateControlState, while the window is still shown.
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    UpdateControlState();
    TControl::CMVisibleChanged(Message);
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
    if (!Enabled() && parent_) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    if (handle_) EnableWindow(handle_, Enabled());
    TControl::CMEnabledChanged(Message);
}

void TWinControl::CMColorChanged(TMessage& Message) {
    // WMEraseBkgnd fills with this brush, so it has to follow the colour.
    brush_->SetColor(Color());
    NotifyControls(CM_PARENTCOLORCHANGED);
    TControl::CMColorChanged(Message);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    if (handle_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
    NotifyControls(CM_PARENTFONTCHANGED);
    TControl::CMFontChanged(Message);
}

void TWinControl::CMTextChanged(TMessage& Message) { TControl::CMTextChanged(Message); }

void TWinControl::CMCtl3DChanged(TMessage&) { NotifyControls(CM_PARENTCTL3DCHANGED); }

void TWinControl::CMBiDiModeChanged(TMessage& Message) {
    TControl::CMBiDiModeChanged(Message);
    NotifyControls(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::SetParentBackground(bool Value) {
    if (ParentBackground() == Value) return;
    if (Value)
        controlStyle_ += csParentBackground;
    else
        controlStyle_ -= csParentBackground;
    Perform(CM_PARENTBACKGROUNDCHANGED, Value);
}

void TWinControl::CMParentBackgroundChanged(TMessage&) { Invalidate(); }

void TWinControl::CMSysColorChange(TMessage& Message) {
    brush_->SetColor(Color());
    // The children get a copy, so what they write into it does not reach the sender's message.
    TMessage copy = Message;
    Broadcast(copy);
}

void TWinControl::CMWinIniChange(TMessage& Message) {
    TMessage copy = Message;
    Broadcast(copy);
}

void TWinControl::CMCursorChanged(TMessage& Message) { TControl::CMCursorChanged(Message); }

void TWinControl::CMInvalidate(TMessage&) { Invalidate(); }

void TWinControl::CMControlListChange(TCMControlListChange& Message) {
    // Handed from parent to parent until a control without one is reached.
    if (parent_) parent_->Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(Message.Control), Message.Inserting);
}
