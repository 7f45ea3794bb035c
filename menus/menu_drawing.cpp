/*
 * Draws solid fills, frames and lines on a canvas and reads a component's text direction. The
 * drawing helpers leave the brush or pen as they set it.
 */
#include "menus/menu_drawing.h"

#include "framework/vcl/controls.h"
#include "framework/vcl/menus.h"

namespace menu_drawing {

void Fill(TCanvas* canvas, const TRect& r, TColor color) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(r);
}

void Frame(TCanvas* canvas, const TRect& r, TColor color) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FrameRect(r);
}

void Line(TCanvas* canvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor color) {
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(x1, y1);
    // GDI's LineTo leaves out the end point, so (x2, y2) itself isn't painted.
    canvas->LineTo(x2, y2);
}

bool IsRightToLeft(const TComponent* component) {
    if (auto* item = dynamic_cast<const TMenuItem*>(component)) {
        TMenu* menu = item->GetParentMenu();
        // A menu item takes the direction of its menu's owner; without a menu the result is false.
        component = menu ? menu->Owner() : nullptr;
    }
    auto* control = dynamic_cast<const TControl*>(component);
    return control && control->BiDiMode() != bdLeftToRight;
}

bool MirrorsLayout(const TComponent* component) {
    auto* control = dynamic_cast<const TControl*>(component);
    // Stricter than IsRightToLeft, which also accepts the right-to-left modes that don't change
    // alignment.
    return control && control->BiDiMode() == bdRightToLeft;
}

}  // namespace menu_drawing
