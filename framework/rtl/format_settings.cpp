/*
 * Fills the process-wide format settings from the current user's locale and can put an earlier set
 * of them back. GetFormatSettings asks GetLocaleInfoW for one item after another, uses a fallback
 * where the query gives nothing, and rewrites the date and time pictures into the pattern language
 * used here. An initializer in this file calls it once during start-up, after the globals it
 * assigns have been constructed. A later call overwrites values that code has set directly. The
 * snapshot works on the same globals: it copies them when built and assigns them back when
 * destroyed.
 */
#include "framework/rtl/win32.h"

#include "framework/rtl/format_settings.h"

// These initial values last only until settingsRead is initialized further down. Variables of one
// file are initialized in the order of their definitions, so these must stay above it:
// GetFormatSettings would otherwise assign to strings not yet constructed.
WideChar DecimalSeparator = L'.';
WideChar ThousandSeparator = L',';
WideChar DateSeparator = L'/';
WideChar TimeSeparator = L':';
WideChar ListSeparator = L',';
String ShortDateFormat = L"m/d/yyyy";
String LongDateFormat = L"dddd, mmmm d, yyyy";
String ShortTimeFormat = L"h:nn AMPM";
String LongTimeFormat = L"h:nn:ss AMPM";
String TimeAMString = L"AM";
String TimePMString = L"PM";
TNameArray<12> ShortMonthNames;
TNameArray<12> LongMonthNames;
TNameArray<7> ShortDayNames;
TNameArray<7> LongDayNames;
String CurrencyString = L"$";
Byte CurrencyFormat = 0;
Byte NegCurrFormat = 0;
Byte CurrencyDecimals = 2;
// GetFormatSettings does not touch this one, so it stays at 50 until code assigns another value;
// the snapshot does save and restore it.
Word TwoDigitYearCenturyWindow = 50;

namespace {

// GetLocaleInfoW counts the terminating null, so "AM" gives 3 and becomes a string of 2
// characters. A result of 1 is an empty text and 0 a failure, and both return the fallback.
String LocaleText(LCTYPE type, const String& fallback) {
    wchar_t buffer[256];
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 256);
    return length > 1 ? String(buffer, static_cast<size_t>(length - 1)) : fallback;
}

// Keeps just the first character of a longer separator: ". " gives '.'.
WideChar LocaleChar(LCTYPE type, WideChar fallback) {
    const String text = LocaleText(type, String(1, fallback));
    return text.empty() ? fallback : text[0];
}

// The fallback serves only an empty text; _wtoi turns a text that does not start with a number
// into 0.
Byte LocaleNumber(LCTYPE type, Byte fallback) {
    const String text = LocaleText(type, L"");
    if (text.empty()) return fallback;
    return static_cast<Byte>(_wtoi(text.c_str()));
}

// Turns a locale date or time picture into our pattern language: month "M" is
// "m", minute "m" is "n", 24-hour "H" is "h", "tt"/"t" become "AMPM", the
// locale's separators become "/" and ":", and quoted text stays as it is.
String TranslateLocalePicture(const String& picture, bool isTime, WideChar dateSeparator, WideChar timeSeparator) {
    String result;
    for (size_t at = 0; at < picture.size(); ++at) {
        const WideChar ch = picture[at];
        // Copies the quoted run with its quotes, so that letters inside are not translated. In "d
        // 'de' MMMM" the quote at 2 closes at 5, four characters are copied and at becomes 5,
        // which the loop then steps past. A quote that never closes takes the rest of the picture.
        if (ch == L'\'') {
            const size_t close = picture.find(L'\'', at + 1);
            const size_t end = close == String::npos ? picture.size() : close + 1;
            result.append(picture, at, end - at);
            at = end - 1;
        } else if (ch == L'M') {
            result += L'm';
        } else if (ch == L'm' && isTime) {
            // Only a time picture has minutes: "HH:mm" becomes "hh:nn". In a date picture "m"
            // falls through and is copied.
            result += L'n';
        } else if (ch == L'H') {
            result += L'h';
        } else if (ch == L't') {
            while (at + 1 < picture.size() && picture[at + 1] == L't') ++at;
            result += L"AMPM";
        } else if (ch == L'g') {
            // Era names are not shown.
            while (at + 1 < picture.size() && picture[at + 1] == L'g') ++at;
            while (at + 1 < picture.size() && picture[at + 1] == L' ') ++at;
        } else if (!isTime && ch == dateSeparator) {
            result += L'/';
        } else if (isTime && ch == timeSeparator) {
            result += L':';
        } else {
            result += ch;
        }
    }
    return result;
}

}  // namespace

void GetFormatSettings() {
    DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, L'.');
    const String thousand = LocaleText(LOCALE_STHOUSAND, L"");
    // LocaleChar would put its fallback in place of an empty text, but a locale may group digits
    // without a separator, so empty is kept as L'\0'.
    ThousandSeparator = thousand.empty() ? L'\0' : thousand[0];
    // Both separators have to be read before the pictures below, because TranslateLocalePicture
    // compares against them.
    DateSeparator = LocaleChar(LOCALE_SDATE, L'/');
    TimeSeparator = LocaleChar(LOCALE_STIME, L':');
    ListSeparator = LocaleChar(LOCALE_SLIST, L',');
    ShortDateFormat =
        TranslateLocalePicture(LocaleText(LOCALE_SSHORTDATE, L"M/d/yyyy"), false, DateSeparator, TimeSeparator);
    LongDateFormat = TranslateLocalePicture(LocaleText(LOCALE_SLONGDATE, L"dddd, MMMM d, yyyy"), false, DateSeparator,
                                            TimeSeparator);
    // Kept untranslated, because the short time may be cut from it by looking for "m", which
    // translation would have turned into "n".
    const String timePicture = LocaleText(LOCALE_STIMEFORMAT, L"h:mm:ss tt");
    LongTimeFormat = TranslateLocalePicture(timePicture, true, DateSeparator, TimeSeparator);
    String shortTime = LocaleText(LOCALE_SSHORTTIME, L"");
    if (shortTime.empty()) {
        // Without a short picture, drop the seconds and the separator before them.
        shortTime = timePicture;
        const size_t seconds = shortTime.find(L's');
        if (seconds != String::npos) {
            // In "h:mm:ss tt" the seconds start at 5; from moves back to 4, just after the last
            // "m", and to moves on to 7. Erasing ":ss" leaves "h:mm tt", which translates to "h:nn
            // AMPM".
            size_t from = seconds;
            while (from > 0 && shortTime[from - 1] != L'm') --from;
            size_t to = seconds;
            while (to < shortTime.size() && shortTime[to] == L's') ++to;
            shortTime.erase(from, to - from);
        }
    }
    ShortTimeFormat = TranslateLocalePicture(shortTime, true, DateSeparator, TimeSeparator);
    TimeAMString = LocaleText(LOCALE_S1159, L"");
    TimePMString = LocaleText(LOCALE_S2359, L"");
    for (int month = 1; month <= 12; ++month) {
        // The locale constants for months 1 to 12 are consecutive, so month - 1 is the offset from
        // the first.
        ShortMonthNames[month] = LocaleText(LOCALE_SABBREVMONTHNAME1 + month - 1, L"");
        LongMonthNames[month] = LocaleText(LOCALE_SMONTHNAME1 + month - 1, L"");
    }
    // Our day 1 is Sunday; the locale's day 1 is Monday.
    for (int day = 1; day <= 7; ++day) {
        // Day 1 gives 6, the locale's seventh name, Sunday; day 2 gives 0, Monday; day 7 gives 5,
        // Saturday.
        const int localeDay = (day + 5) % 7;
        ShortDayNames[day] = LocaleText(LOCALE_SABBREVDAYNAME1 + localeDay, L"");
        LongDayNames[day] = LocaleText(LOCALE_SDAYNAME1 + localeDay, L"");
    }
    CurrencyString = LocaleText(LOCALE_SCURRENCY, L"");
    CurrencyFormat = LocaleNumber(LOCALE_ICURRENCY, 0);
    NegCurrFormat = LocaleNumber(LOCALE_INEGCURR, 0);
    CurrencyDecimals = LocaleNumber(LOCALE_ICURRDIGITS, 2);
}

namespace {
// Reads the locale before any code that formats runs.
const bool settingsRead = (GetFormatSettings(), true);
}  // namespace

// The member initializers read the globals, so constructing a Values is what takes the copy. A new
// setting needs a member here and an assignment in the snapshot's destructor.
struct TFormatSettingsSnapshot::Values {
    WideChar decimalSeparator = DecimalSeparator, thousandSeparator = ThousandSeparator, dateSeparator = DateSeparator,
             timeSeparator = TimeSeparator, listSeparator = ListSeparator;
    String shortDate = ShortDateFormat, longDate = LongDateFormat, shortTime = ShortTimeFormat,
           longTime = LongTimeFormat, am = TimeAMString, pm = TimePMString;
    TNameArray<12> shortMonths = ShortMonthNames, longMonths = LongMonthNames;
    TNameArray<7> shortDays = ShortDayNames, longDays = LongDayNames;
    String currency = CurrencyString;
    Byte currencyFormat = CurrencyFormat, negCurrFormat = NegCurrFormat, currencyDecimals = CurrencyDecimals;
    Word window = TwoDigitYearCenturyWindow;
};

TFormatSettingsSnapshot::TFormatSettingsSnapshot() : values_(std::make_unique<Values>()) {}

// Undoes whatever changed the settings since construction, a GetFormatSettings call included.
// Nested snapshots must go in reverse order of creation, or an inner one brings back values the
// outer one had already replaced. Defined here because unique_ptr needs the complete Values to
// delete it.
TFormatSettingsSnapshot::~TFormatSettingsSnapshot() {
    DecimalSeparator = values_->decimalSeparator;
    ThousandSeparator = values_->thousandSeparator;
    DateSeparator = values_->dateSeparator;
    TimeSeparator = values_->timeSeparator;
    ListSeparator = values_->listSeparator;
    ShortDateFormat = values_->shortDate;
    LongDateFormat = values_->longDate;
    ShortTimeFormat = values_->shortTime;
    LongTimeFormat = values_->longTime;
    TimeAMString = values_->am;
    TimePMString = values_->pm;
    ShortMonthNames = values_->shortMonths;
    LongMonthNames = values_->longMonths;
    ShortDayNames = values_->shortDays;
    LongDayNames = values_->longDays;
    CurrencyString = values_->currency;
    CurrencyFormat = values_->currencyFormat;
    NegCurrFormat = values_->negCurrFormat;
    CurrencyDecimals = values_->currencyDecimals;
    TwoDigitYearCenturyWindow = values_->window;
}
