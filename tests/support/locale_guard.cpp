/*
 * Fills the global format settings from a fixed locale record and switches the thread's locale. In
 * both guards the saved_ member is initialized before the constructor body calls Use, so the old
 * state is captured first. Later calls of Use change only the current settings, never the saved
 * ones.
 */
#include "tests/support/locale_guard.h"

namespace qvtest {

namespace {
std::array<String, 12> EnglishMonths() {
    return {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun", L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
}
}  // namespace

const TestLocale& MonthFirstLocale() {
    // Built on the first call and shared by later ones. The values match TestLocale's fields by
    // position alone, so a reordered field of the same type would compile and silently swap
    // settings.
    static const TestLocale locale{L'.',
                                   L',',
                                   L'/',
                                   L':',
                                   L"m/d/yyyy",
                                   L"dddd, mmmm d, yyyy",
                                   L"h:nn AMPM",
                                   L"h:nn:ss AMPM",
                                   L"AM",
                                   L"PM",
                                   EnglishMonths(),
                                   L"$",
                                   0,
                                   1,
                                   2};
    return locale;
}

const TestLocale& DayFirstLocale() {
    static const TestLocale locale{L',',     L'.',        L'.', L':', L"dd/mm/yyyy",   L"d. mmmm yyyy",
                                   L"hh:nn", L"hh:nn:ss", L"",  L"",  EnglishMonths(), L"\u20ac",
                                   3,        8,           2};
    return locale;
}

void LocaleGuard::Use(const TestLocale& locale) {
    DecimalSeparator = locale.decimalSeparator;
    ThousandSeparator = locale.thousandSeparator;
    DateSeparator = locale.dateSeparator;
    TimeSeparator = locale.timeSeparator;
    ShortDateFormat = locale.shortDateFormat;
    LongDateFormat = locale.longDateFormat;
    ShortTimeFormat = locale.shortTimeFormat;
    LongTimeFormat = locale.longTimeFormat;
    TimeAMString = locale.timeAMString;
    TimePMString = locale.timePMString;
    // ShortMonthNames counts from 1 and the array from 0: month 1 takes element 0, "Jan", and
    // month 12 takes element 11, "Dec".
    for (int month = 1; month <= 12; ++month) ShortMonthNames[month] = locale.shortMonthNames[month - 1];
    CurrencyString = locale.currencyString;
    CurrencyFormat = locale.currencyFormat;
    NegCurrFormat = locale.negCurrFormat;
    CurrencyDecimals = locale.currencyDecimals;
}

ThreadLocaleGuard::ThreadLocaleGuard(LCID locale) : saved_(GetThreadLocale()) { Use(locale); }

// SetThreadLocale acts on the calling thread, so a guard must end on the thread that made it.
ThreadLocaleGuard::~ThreadLocaleGuard() { SetThreadLocale(saved_); }

void ThreadLocaleGuard::Use(LCID locale) { SetThreadLocale(locale); }

}  // namespace qvtest
