// The format settings number, currency, date and time texts follow. They start
// from the user's locale; GetFormatSettings reads it again (after a locale
// change). Code may set them directly; everything formats and parses with the
// values they hold at the time of the call.
#pragma once

#include <array>
#include <memory>

#include "framework/rtl/system.h"

// Month or day names indexed from 1 (months 1 to 12, days 1 = Sunday to 7).
template <int N>
class TNameArray {
public:
    String& operator[](int index) { return names_.at(static_cast<size_t>(index - 1)); }
    const String& operator[](int index) const { return names_.at(static_cast<size_t>(index - 1)); }

private:
    std::array<String, N> names_;
};

extern WideChar DecimalSeparator;
extern WideChar ThousandSeparator;  // L'\0' when the locale groups without one
extern WideChar DateSeparator;      // what "/" in a date format prints
extern WideChar TimeSeparator;      // what ":" in a time format prints
extern WideChar ListSeparator;
// Date and time patterns in the language of FormatDateTime.
extern String ShortDateFormat;
extern String LongDateFormat;
extern String ShortTimeFormat;
extern String LongTimeFormat;
extern String TimeAMString;
extern String TimePMString;
extern TNameArray<12> ShortMonthNames;
extern TNameArray<12> LongMonthNames;
extern TNameArray<7> ShortDayNames;
extern TNameArray<7> LongDayNames;
extern String CurrencyString;
// Placement of the currency string: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
extern Byte CurrencyFormat;
// Negative currency layouts 0 to 15, as the locale numbers them.
extern Byte NegCurrFormat;
extern Byte CurrencyDecimals;
// Two-digit years fall within this many years before today and the years after.
extern Word TwoDigitYearCenturyWindow;

// Reads every setting above from the user's locale.
void GetFormatSettings();

// Restores the settings it saw when created; tests switch locales with it.
class TFormatSettingsSnapshot {
public:
    TFormatSettingsSnapshot();
    ~TFormatSettingsSnapshot();
    TFormatSettingsSnapshot(const TFormatSettingsSnapshot&) = delete;
    TFormatSettingsSnapshot& operator=(const TFormatSettingsSnapshot&) = delete;

private:
    struct Values;
    std::unique_ptr<Values> values_;
};
