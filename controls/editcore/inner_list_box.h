// TqxCustomInnerListBox: the platform's list box made fit for editors and
// their popups. It covers its native scroll bars with the library's own, which
// follow the look-and-feel, fills the square between them, and searches its
// items as the user types, starting afresh after AutoCompleteDelay.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/scroll_bar.h"
#include "framework/vcl/list_controls.h"

class TqxCustomInnerListBox : public TCustomListBox {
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

    virtual void DoAutoComplete(WideChar& Key);
    virtual void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues);
    bool IsFocusRectDrawn() override { return !OnDrawItem.Assigned(); }
    virtual void UpdateScrollBars();

protected:
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Click() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;

private:
    void CreateScrollBars();
    void HScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    void VScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
    void UpdateScrollBar(TqxScrollBar* ABar);
    bool BothBarsVisible() const;

    Cardinal autoCompleteDelay_ = 500;
    String searchText_;
    std::unique_ptr<TqxCanvas> qxCanvas_;
    TqxScrollBar* hScrollBar_ = nullptr;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
    DWORD lastKeyTime_ = 0;
    bool updatingScrollBars_ = false;
    Integer scrollBarsLockCount_ = 0;
    TqxScrollBar* vScrollBar_ = nullptr;
};
