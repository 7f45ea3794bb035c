// Small data utilities: the currency display format of summaries, the start of
// the week by the locale, and the incremental search's text match.
#pragma once

#include "framework/rtl/datetime.h"
#include "framework/rtl/system.h"

// ",0.00" with the locale's CurrencyDecimals, the symbol placed by CurrencyFormat
// (',' and '.' inside the symbol quoted).
String CurrencyDisplayFormat();
double TruncToFloat(double X);
double FractionOf(double X);
// The thread locale's first day of the week: 0 Sunday .. 6 Saturday.
Integer FirstWeekDay();
// Midnight of the latest day not after X that is AFirstWeekDay (0 Sunday .. 6 Saturday).
TDateTime WeekStart(TDateTime X, Integer AFirstWeekDay);
TDateTime WeekStart(TDateTime X);
// Case ignored; APartial: AText begins with ASubText. An empty ASubText matches only an empty text.
bool TextMatches(const String& AText, const String& ASubText, bool APartial);
