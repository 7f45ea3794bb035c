/*
 * Builds the currency format from locale settings, finds the start of a week by date arithmetic on
 * day numbers, and compares search text in upper case.
 */
#include "controls/data/storage/data_utils.h"

#include "framework/rtl/win32.h"

#include <cmath>

#include "framework/rtl/datetime.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

String CurrencyDisplayFormat() {
    const String format = L",0." + String(CurrencyDecimals, L'0');
    String symbol;
    for (const wchar_t c : CurrencyString) {
        // Quoted so that a symbol such as "kr." is not read as a decimal point or thousands mark
        // of the format.
        if (c == L',' || c == L'.')
            symbol += String(L"'") + c + L"'";
        else
            symbol += c;
    }
    if (symbol.empty()) return format;
    switch (CurrencyFormat) {
    case 0: return symbol + format;
    case 1: return format + symbol;
    case 2: return symbol + L" " + format;
    default: return format + L" " + symbol;
    }
}

double TruncToFloat(double X) { return std::trunc(X); }

double FractionOf(double X) { return X - std::trunc(X); }

Integer FirstWeekDay() {
    wchar_t text[4] = L"0";
    if (GetLocaleInfoW(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, text, 4) == 0) text[0] = L'0';
    const Integer monday0 = (text[0] >= L'0' && text[0] <= L'6') ? text[0] - L'0' : 0;
    // Windows counts from Monday as 0, so Sunday arrives as 6 and (6 + 1) % 7 gives 0.
    return (monday0 + 1) % 7;
}

TDateTime WeekStart(TDateTime X, Integer AFirstWeekDay) {
    const Integer weekday = DayOfWeek(X) - 1;  // 0 Sunday
    const double day = std::trunc(X);
    // The first day has yet to come this calendar week: on a Sunday (0) with Monday (1) first, day
    // - 7 + 1 is the Monday six days back.
    if (AFirstWeekDay > weekday) return day - 7 + (AFirstWeekDay - weekday);
    return day - (weekday - AFirstWeekDay);
}

TDateTime WeekStart(TDateTime X) { return WeekStart(X, FirstWeekDay()); }

bool TextMatches(const String& AText, const String& ASubText, bool APartial) {
    const String text = AnsiUpperCase(AText);
    const String subText = AnsiUpperCase(ASubText);
    if (subText.empty()) return text.empty();
    if (APartial) return text.size() >= subText.size() && text.compare(0, subText.size(), subText) == 0;
    return text == subText;
}
