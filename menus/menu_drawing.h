// Solid fills, frames and one-pixel lines that the styler's painters share,
// and the reading direction of what they paint.
#pragma once

#include "framework/vcl/canvas.h"

class TComponent;

namespace menu_drawing {

void Fill(TCanvas* canvas, const TRect& r, TColor color);
void Frame(TCanvas* canvas, const TRect& r, TColor color);
void Line(TCanvas* canvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor color);
// Right to left when the component's BiDiMode asks for it: a control's own, a
// menu item's that of the control owning its menu.
bool IsRightToLeft(const TComponent* component);
// Whether a control lays itself out mirrored (BiDiMode bdRightToLeft): check
// boxes, radio buttons and group box captions change sides.
bool MirrorsLayout(const TComponent* component);

}  // namespace menu_drawing
