// The library's stand-alone radio button: the class library's radio button
// (its Checked flag, the unchecking of the other radio buttons of its parent,
// OnClick, focus handling) drawn owner-draw, its glyph from the visual style
// when the look-and-feel asks for the native style, else from the
// look-and-feel painter, with hot and pressed glyphs that follow the mouse.
// It is no editor of the framework: it has its own look-and-feel and canvas.
#pragma once

#include <memory>

#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/mouse_tracking.h"
#include "framework/vcl/buttons.h"

// States of the radio button's glyph.
enum TqxRadioButtonState : Byte { rbsDisabled = 0, rbsHot = 1, rbsNormal = 2, rbsPressed = 3 };

class TqxRadioButton : public TRadioButton, public IqxMouseTrackingCaller {
    QV_CLASS(TqxRadioButton, TRadioButton)
public:
    explicit TqxRadioButton(TComponent* AOwner);
    ~TqxRadioButton() override;

    TqxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }
    void SetLookAndFeel(TqxLookAndFeel* Value) { lookAndFeel_->Assign(Value); }
    // Only a popup menu, or a component offering the library's popup-menu
    // interface, is taken; anything else clears it.
    TComponent* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TComponent* Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);

    TqxRadioButtonState ButtonState() const { return buttonState_; }
    // Where the glyph was last painted, in client coordinates.
    const TRect& ButtonRect() const { return buttonRect_; }
    TqxCanvas* PaintCanvas() const { return paintCanvas_.get(); }
    bool IsDesigning() const { return ComponentState().Contains(csDesigning); }

    // Operations of the class, in their order.
    // Shrinks the caption rectangle by the margins of its alignment and look.
    virtual void AdjustTextRect(TRect& R, bool ANative);
    virtual bool DoShowPopupMenu(TComponent* APopupMenu, Integer X, Integer Y);
    virtual bool IsInplace() { return false; }
    virtual bool IsNativeBackground();
    virtual bool IsNativeStyle();
    virtual bool IsTransparent() { return transparent_ && !IsInplace(); }
    virtual bool IsTransparentBackground() { return IsNativeBackground() || IsTransparent(); }
    virtual void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues);
    virtual void Paint();
    // AButton: the container's button code (0 none, 1 left, 2 right, 3 middle).
    virtual void UpdateButtonState(Integer AButton, TShiftState AShift, const TPoint& P);

    // The mouse left the tracked client area.
    void MouseLeave() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateHandle() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void WMContextMenu(TWMContextMenu& Message) override;

private:
    void CNDrawItem(TWMDrawItem& Message);
    void UpdateButtonStateFromCursor();
    // Places the glyph of size ASize (vertically centred, at the side of the alignment).
    void PlaceButtonRect(const TSize& ASize, bool ANative);
    void DrawCaption(bool ANative);

    std::unique_ptr<TControlCanvas> controlCanvas_;
    std::unique_ptr<TqxCanvas> paintCanvas_;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
    TComponent* popupMenu_ = nullptr;
    bool transparent_ = false;
    TqxRadioButtonState buttonState_ = rbsNormal;
    TRect buttonRect_;
    TShiftState shiftState_;
    bool destroying_ = false;
};

// The size of the system's radio glyph, measured once at start-up from its mask.
TSize RadioButtonGlyphSize();
