// Numeric routines the standard library needs that the framework runtime
// does not offer yet: rounding to whole numbers, the fractional part and the
// pseudo-random generator. Kept apart so that callers switch to the runtime's
// own routines in one place once it has them.
#pragma once

#include "framework/rtl/system.h"

namespace script_local {

// The nearest whole number, halves to the even neighbour; ERangeError when it
// does not fit 64 bits (NaN and infinities included).
Int64 Round(Extended value);
// Toward zero; ERangeError when the result does not fit 64 bits.
Int64 Trunc(Extended value);
// The fractional part, with the sign of the value.
Extended Frac(Extended value);
// Seeds the generator from the clock.
void Randomize();
// A number in [0, 1).
Extended Random();

}  // namespace script_local
