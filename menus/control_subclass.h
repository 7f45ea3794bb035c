// TControlSubClass: takes the place of a control's window procedure. Every
// message goes on to the control's own procedure; the subclass keeps a small
// hot, focus and pressed state and, after the messages that change the look,
// paints a flat frame, face or arrow over what the control drew, in its
// styler's colours. Once the styler is no longer Active, the next message gives
// the control its own procedure, Ctl3D and border back and frees the subclass.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/vcl/buttons.h"
#include "framework/vcl/controls.h"
#include "menus/menu_styler.h"

class TControlSubClass : public TComponent {
    QV_CLASS(TControlSubClass, TComponent)
public:
    // Subclasses Control for Menu, which owns the subclass.
    TControlSubClass(TMenuStyler* Menu, TControl* Control);
    // Takes over Source's control for Menu (the control's procedure before
    // subclassing and its saved look travel along).
    TControlSubClass(TMenuStyler* Menu, const TControlSubClass& Source);
    ~TControlSubClass() override;

    TControl* Control() const { return control_; }
    TMenuStyler* Menu() const { return menu_; }
    const TWndMethod& OldWindowProc() const { return oldWindowProc_; }
    bool Hot() const { return hot_; }
    bool Pressed() const { return pressed_; }

    void WndProc(TMessage& Message);
    void PaintControl();
    // Gives the control its own window procedure, Ctl3D and border back.
    void Restore();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool IsOurs() const;
    bool IsGraphic() const;
    void Invalidate();
    void Repaint();
    // Face colour at rest: the button face, or for Tag 1000 the parent's colour.
    TColor FaceBase() const;
    TColor ParentColor() const;

    // The combo box; a lookup combo (by class name) on its whole window.
    void PaintCombo(bool Lookup);
    void PaintEdit();
    void PaintCheckBox(bool Radio);
    // The face, frame and pressed edge every push button shares.
    void PaintButtonFace(TCanvas* ACanvas, const TRect& R);
    void PaintButton();
    void PaintBitButton();
    // A glyph and a caption (in the canvas's font) as one block by Layout and
    // Spacing, as the bit and speed buttons share it.
    void DrawGlyphAndCaption(TCanvas* ACanvas, const TRect& R, TBitmap* Glyph, const String& Caption, TFont* AFont,
                             TButtonLayout Layout, Integer Spacing, bool RightToLeft, bool Down, bool Default);
    void PaintUpDown();
    void PaintSpeedButton();
    void PaintPanel();
    void PaintGroupBox();
    void PaintListBorder(bool HasBorder);
    void PaintProgressBar();

    TControl* control_;
    TMenuStyler* menu_;
    TWndMethod oldWindowProc_;
    TWndMethod ownProc_;
    bool origCtl3D_ = true;
    TBorderStyle origBorderStyle_ = bsSingle;
    bool busy_ = false;
    bool hot_ = false;
    bool focused_ = false;
    bool pressed_ = false;
    bool spaceDown_ = false;
    bool spaceSeen_ = false;
    UINT lastMessage_ = 0;
    HDC paintDC_ = nullptr;  // the parent's context while a windowless control paints
};

// Three strokes of a tick with its corner at (X, Y).
void DrawTick(TCanvas* ACanvas, Integer X, Integer Y);
