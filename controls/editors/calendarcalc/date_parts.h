// The date and the time of day of a date-time value, and the two joined again:
// what the date edit and its properties share.
#pragma once

#include <cmath>

#include "framework/rtl/system.h"

inline TDateTime DatePart(TDateTime D) { return std::trunc(D); }
inline TDateTime TimePart(TDateTime D) { return std::fabs(D - std::trunc(D)); }
inline bool HasTimePart(TDateTime D) { return D != std::trunc(D); }
// Before the epoch the time of day counts backwards.
inline TDateTime WithTime(TDateTime ADate, TDateTime ATime) { return ADate + (ADate < 0 ? -ATime : ATime); }
