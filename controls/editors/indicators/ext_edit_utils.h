// Small routines shared by the indicator editors (progress bar, track bar)
// and the splitter's hot-zone styles: frame and line drawing, rectangle
// arithmetic, a colour lightener, value tests and conversions, and the current
// keyboard shift state.
#pragma once

#include "controls/foundation/canvas.h"
#include "framework/rtl/variant.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/controls.h"

// A one-pixel frame whose Right and Bottom are the last pixels covered: the
// left column and top row in ATopLeftColor, the right column (but its top
// pixel) and the bottom row (but its left pixel) in ABottomRightColor. AInner
// is R one pixel further in. Leaves the pen in the second colour.
void DrawTwoColorFrame(TqxCanvas* ACanvas, const TRect& R, TColor ATopLeftColor, TColor ABottomRightColor,
                       TRect& AInner);
// A line from P1 to P2 (P2 itself not drawn) in AColor; the pen keeps the colour.
void DrawColoredLine(TCanvas* ACanvas, TColor AColor, const TPoint& P1, const TPoint& P2);
// Adds each amount to its edge.
void ExtendRect(TRect& R, Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
// Width and height, 0 when negative.
Integer RectWidth(const TRect& R);
Integer RectHeight(const TRect& R);
// AColor as RGB with the amounts added to its channels, capped at 255; a
// negative sum keeps its low 8 bits.
TColor LightenColor(TColor AColor, Integer ARed, Integer AGreen, Integer ABlue);

bool IsNullOrEmptyVariant(const Variant& AValue);
// S, trimmed of blanks and control characters, is a whole 32-bit integer
// (decimal with an optional sign, or hexadecimal after "$").
bool IsIntegerText(const String& S);
// The minus signs and digits of S, up to the first other character with
// AStopAtInvalid, as an integer ("0" when there are none). Raises
// EConvertError when they do not form one (5-3, a lone minus).
Integer ExtractInteger(const String& S, bool AStopAtInvalid);
TShiftState GetKeyboardShiftState();
