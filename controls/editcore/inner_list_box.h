// TqxCustomInnerListBox: the platform's list box made fit for editors and
// their popups. Inside a container it hands keys, mouse, drag, the popup menu,
// focus changes and every message to the container first (points moved into
// the container's client area). It covers its native scroll bars with the
// library's own, which follow the look-and-feel, fills the square between
// them, and searches its items as the user types, starting afresh after
// AutoCompleteDelay.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/editcore/container.h"
#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/scroll_bar.h"
#include "framework/vcl/list_controls.h"

class TqxCustomInnerListBox : public TCustomListBox, public IqxContainerInnerControl {
    QV_CLASS(TqxCustomInnerListBox, TCustomListBox)
public:
    explicit TqxCustomInnerListBox(TComponent* AOwner);
    ~TqxCustomInnerListBox() override;

    // Milliseconds after which the typed search text starts afresh.
    Cardinal AutoCompleteDelay() const { return autoCompleteDelay_; }
    void SetAutoCompleteDelay(Cardinal AValue) { autoCompleteDelay_ = AValue; }
    TqxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }
    TqxScrollBar* HScrollBar() const { return hScrollBar_; }
    TqxScrollBar* VScrollBar() const { return vScrollBar_; }
    TqxCanvas* QxCanvas() const { return qxCanvas_.get(); }
    const String& SearchText() const { return searchText_; }
    // The square between both own bars when both show, in window coordinates.
    TRect GetSizeGripRect();
    // The container hosting the list; nil when it stands alone (as in a popup).
    TqxContainer* Container() const { return container_; }
    void SetContainer(TqxContainer* AValue);

    // IqxContainerInnerControl
    TWinControl* GetHostedControl() override { return this; }
    TqxContainer* GetControlContainer() override { return container_; }

    void Click() override;
    void DblClick() override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    void DefaultHandler(TMessage& Message) override;

    virtual void DoAutoComplete(WideChar& Key);
    virtual void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues);
    bool IsFocusRectDrawn() override { return !OnDrawItem.Assigned(); }
    virtual void UpdateScrollBars();

protected:
    // The mouse came over or left the list (AControl: the control concerned).
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);

    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    void CMMouseEnter(TCMMouseEnterLeave& Message) override;
    void CMMouseLeave(TCMMouseEnterLeave& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;

private:
    void CreateScrollBars();
    void HScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    void VScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    void UpdateScrollBar(TqxScrollBar* ABar);
    bool BothBarsVisible() const;
    // Handles messages the container takes part in; false for the rest.
    bool ContainerMessage(TMessage& Message);
    void ContainerLeftButtonDown(TMessage& Message);
    Integer FindItemStartingWith(const String& AText);

    Cardinal autoCompleteDelay_ = 500;
    String searchText_;
    std::unique_ptr<TqxCanvas> qxCanvas_;
    TqxScrollBar* hScrollBar_ = nullptr;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
    DWORD lastKeyTime_ = 0;
    bool updatingScrollBars_ = false;
    Integer scrollBarsLockCount_ = 0;
    TqxScrollBar* vScrollBar_ = nullptr;
    TqxContainer* container_ = nullptr;
};
