// Number texts of the numeric editors: the run-time conversion, widened to the
// forms a number passes through while its exponent is typed.
#pragma once

#include "framework/rtl/system.h"

// TextToFloat of AText; a text ending in an exponent letter, or in one and its
// sign ("1.25E", "1e-"), reads as the number before the letter.
bool TextToNumber(const String& AText, Extended& AValue);
