// What the check box, radio button and button group sources share: the radio
// button's theme part and the hit test of a rectangle.
#pragma once

#include "framework/vcl/geometry.h"

constexpr int kRadioButtonPart = 2;  // BP_RADIOBUTTON

// P lies inside R (its right and bottom edges outside).
inline bool PointIn(const TRect& R, const TPoint& P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
