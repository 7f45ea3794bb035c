// Format settings for tests that depend on the locale: two fixed locales, and a
// guard that switches to one and restores every setting when it goes.
#pragma once

#include "framework/rtl/win32.h"

#include <array>

#include "framework/rtl/format_settings.h"

namespace qvtest {

// The format settings a test switches to (the globals of format_settings.h).
struct TestLocale {
    WideChar decimalSeparator;
    WideChar thousandSeparator;
    WideChar dateSeparator;
    WideChar timeSeparator;
    String shortDateFormat;
    String longDateFormat;
    String shortTimeFormat;
    String longTimeFormat;
    String timeAMString;
    String timePMString;
    std::array<String, 12> shortMonthNames;
    String currencyString;
    Byte currencyFormat;
    Byte negCurrFormat;
    Byte currencyDecimals;
};

// Month first with "/" ("3/9/2024", "Saturday, March 9, 2024"), a 12-hour clock with AM and
// PM, "1,234.50", "$1.00"; English short month names in both.
const TestLocale& MonthFirstLocale();
// Day first with "." ("09.03.2024", "9. March 2024"), a 24-hour clock, "1.234,50", "1,00 €".
const TestLocale& DayFirstLocale();

// Restores every format setting, as it was when the guard was made, when it goes.
class LocaleGuard {
public:
    LocaleGuard() = default;
    // Saves the settings, then switches to `locale`.
    explicit LocaleGuard(const TestLocale& locale) { Use(locale); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

    // Switches the settings to `locale`; the saved ones still come back at the end.
    void Use(const TestLocale& locale);

private:
    TFormatSettingsSnapshot saved_;
};

// Restores the thread locale (which gives, among others, the week's first day)
// as it was when the guard was made, when it goes.
class ThreadLocaleGuard {
public:
    // Saves the thread locale, then switches to `locale`.
    explicit ThreadLocaleGuard(LCID locale);
    ~ThreadLocaleGuard();
    ThreadLocaleGuard(const ThreadLocaleGuard&) = delete;
    ThreadLocaleGuard& operator=(const ThreadLocaleGuard&) = delete;

    // Switches the thread locale to `locale`; the saved one still comes back at the end.
    void Use(LCID locale);

private:
    LCID saved_;
};

}  // namespace qvtest
