// Rounding and pseudo-random numbers as scripts and reports compute them.
#pragma once

#include "framework/rtl/system.h"

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// EInvalidOp for a value that is no number or does not fit 64 bits.
Int64 Round(Extended X);
// Toward zero (-2.7 -> -2); EInvalidOp as Round.
Int64 Trunc(Extended X);
// The integral part, as a float (2.7 -> 2.0, -2.7 -> -2.0).
Extended Int(Extended X);
// The fractional part, with the sign of X (2.75 -> 0.75, -2.75 -> -0.75).
Extended Frac(Extended X);

// Starts the generator afresh from the clock.
void Randomize();
// A number in [0, 1).
Extended Random();
// An integer in [0, Range); 0 when Range is not positive.
Integer Random(Integer Range);
