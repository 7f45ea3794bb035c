// TqxInnerControlForwarding<TBase>: what a platform window hosted inside an
// editor (the single-line edit, the memo) does for the container that owns
// it. The container sees every window message first, takes the window's
// mouse, drag, click and focus events (coordinates moved into its own client
// area), answers whether the window may take the focus, runs the actions the
// window does not, and places the window: bounds set by anyone else are
// ignored while the window is made or its bounds are locked.
#pragma once

#include "controls/editcore/edit.h"
#include "controls/editcore/inner_control_access.h"
#include "framework/rtl/scope_guard.h"

template <class TBase>
class TqxInnerControlForwarding : public TBase {
public:
    using TBase::TBase;

    // The hosting editor (nil without one).
    TqxContainer* Container() const { return dynamic_cast<TqxContainer*>(this->Owner()); }

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override {
        if (creating_ || boundsLockCount_ > 0) return;
        TqxContainer* container = Container();
        if (!container) {
            TBase::SetBounds(ALeft, ATop, AWidth, AHeight);
            return;
        }
        container->LockInnerControlAlign(true);
        TScopeExit unlock([&] { container->LockInnerControlAlign(false); });
        TBase::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    bool CanFocus() override {
        if (TqxContainer* container = Container()) return container->IsFocusable();
        return TBase::CanFocus();
    }
    void DefaultHandler(TMessage& Message) override {
        TqxContainer* container = Container();
        if (container && container->InnerControlDefaultHandler(Message)) return;
        TBase::DefaultHandler(Message);
    }
    void WndProc(TMessage& Message) override {
        TqxContainer* container = Container();
        if (container && container->InnerControlMessage(Message)) return;
        // Before the window's own drag handling: the editor is what is dragged.
        if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && BeginsAutomaticDrag()) return;
        TBase::WndProc(Message);
    }
    bool ExecuteAction(TBasicAction* Action) override {
        if (TBase::ExecuteAction(Action)) return true;
        TqxContainer* container = Container();
        return container && container->ExecuteAction(Action);
    }
    bool UpdateAction(TBasicAction* Action) override {
        if (TBase::UpdateAction(Action)) return true;
        TqxContainer* container = Container();
        return container && container->UpdateAction(Action);
    }
    void Click() override {
        TBase::Click();
        if (TqxContainer* container = Container()) container->Click();
    }
    void DblClick() override {
        TBase::DblClick();
        if (TqxContainer* container = Container()) container->DblClick();
    }
    void DragDrop(TObject* Source, Integer X, Integer Y) override {
        if (TqxContainer* container = Container())
            container->DragDrop(Source, X + this->Left(), Y + this->Top());
        else
            TBase::DragDrop(Source, X, Y);
    }

    // Counts a lock on bounds changes, or drops one (none left: nothing happens).
    void LockBounds(bool ALock) {
        if (ALock)
            ++boundsLockCount_;
        else if (boundsLockCount_ > 0)
            --boundsLockCount_;
    }

    // The mouse came over or left the window (AControl: the control concerned).
    virtual void MouseEnter(TControl*) {}
    virtual void MouseLeave(TControl*) {
        if (auto* owner = dynamic_cast<TqxCustomEdit*>(Container())) owner->RefreshContainer(true);
    }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        TBase::MouseDown(Button, Shift, X, Y);
        TqxContainer* container = Container();
        if (!container) return;
        container->SetForwardedMouseEvent(true);
        TScopeExit done([&] { container->SetForwardedMouseEvent(false); });
        TqxHostAccess::CallMouseDown(container, Button, Shift, X + this->Left(), Y + this->Top());
    }
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override {
        TBase::MouseMove(Shift, X, Y);
        if (TqxContainer* container = Container())
            TqxHostAccess::CallMouseMove(container, Shift, X + this->Left(), Y + this->Top());
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        TBase::MouseUp(Button, Shift, X, Y);
        if (TqxContainer* container = Container())
            TqxHostAccess::CallMouseUp(container, Button, Shift, X + this->Left(), Y + this->Top());
    }
    bool DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) override {
        if (TqxContainer* container = Container())
            return TqxHostAccess::CallDoDragOver(container, Source, X + this->Left(), Y + this->Top(), State);
        return TBase::DoDragOver(Source, X, Y, State);
    }
    // The wheel is the editor's.
    bool DoMouseWheel(TShiftState, Integer, TPoint) override { return false; }
    void CMMouseEnter(TCMMouseEnterLeave& Message) override {
        TBase::CMMouseEnter(Message);
        MouseEnter(Message.Control);
    }
    void CMMouseLeave(TCMMouseEnterLeave& Message) override {
        TBase::CMMouseLeave(Message);
        MouseLeave(Message.Control);
    }

    // After the window handled WM_SETFOCUS or WM_KILLFOCUS: the container hears
    // of the change, unless it handed the focus over itself.
    void NotifyContainerOfFocus(const TMessage& Message) {
        TqxContainer* container = Container();
        if (!container || container->IsDestroying() || this->ComponentState().Contains(csDestroying)) return;
        if (Message.Msg == WM_SETFOCUS && container->HandleAllocated() &&
            reinterpret_cast<HWND>(Message.WParam) == container->WindowHandle())
            return;
        static_cast<TqxControl*>(container)->FocusChanged();
    }

    // Set while the window is constructed; bounds are not taken meanwhile.
    bool creating_ = false;
    // Counted locks on bounds changes (the editor's LockBoundsChanges).
    Integer boundsLockCount_ = 0;

private:
    bool BeginsAutomaticDrag() {
        TqxContainer* container = Container();
        if (!container || container->DragMode() != dmAutomatic || container->IsDesigning()) return false;
        container->BeginDrag(false);
        return true;
    }
};
