// The date range of the calendar and the date editors: the null date (no
// date) and years 100 to 9999, and the encoding of a day that may not exist.
#pragma once

#include "controls/editcore/date_words.h"

// The last moment a date may hold: 31 December 9999, 23:59:59.136.
inline constexpr TDateTime MaximumDate = 2958465.99999;
// What EncodeDateIfValid gives for a day that does not exist; no setter accepts it.
inline constexpr TDateTime InvalidDate = -699999.0;

// The null date, or a date from MinimumDate to MaximumDate.
bool IsDateInRange(TDateTime ADate);
// The date of a year 100..9999, month 1..12 and existing day; InvalidDate otherwise.
TDateTime EncodeDateIfValid(Integer AYear, Integer AMonth, Integer ADay);
