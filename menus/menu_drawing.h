// Solid fills, frames and one-pixel lines that the styler's painters share.
#pragma once

#include "framework/vcl/canvas.h"

namespace menu_drawing {

void Fill(TCanvas* canvas, const TRect& r, TColor color);
void Frame(TCanvas* canvas, const TRect& r, TColor color);
void Line(TCanvas* canvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor color);

}  // namespace menu_drawing
