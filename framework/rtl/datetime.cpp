/*
 * Converts date-time values to and from calendar parts and text. A value counts days from 30
 * December 1899, with the time of day as its fraction; encoding and decoding meet in Split and
 * Combine, which define how that fraction is joined to negative days. Formatting decodes the value
 * once and then walks a pattern, expanding the patterns of the format settings where it names
 * them. Parsing passes one Scanner through the date and time readers, then validates with the same
 * TryEncode functions that callers use. Both directions read the global format settings during the
 * call, so their results depend on the settings at that moment.
 */
#include "framework/rtl/win32.h"

#include "framework/rtl/datetime.h"

#include <cmath>
#include <cwctype>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

namespace {

constexpr Int64 kDaysBeforeEpoch = 693594;  // from 1 January 1 to 30 December 1899
constexpr Int64 kMillisecondsPerDay = 86400000;

const Word kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Whole days and milliseconds of the day; the fraction counts forward also before 1899.
void Split(TDateTime value, Int64& days, Int64& milliseconds) {
    // Truncation, not floor, keeps the day part right for negative values: -1.25 is day -1 at
    // 06:00, so days is -1 and milliseconds is 21600000.
    days = static_cast<Int64>(std::trunc(value));
    milliseconds = std::llround(std::fabs(value - std::trunc(value)) * kMillisecondsPerDay);
    // A fraction just below 1 can round up to a full day. It is held at the last millisecond so
    // that the hour stays at most 23 and the day needs no carry.
    if (milliseconds >= kMillisecondsPerDay) milliseconds = kMillisecondsPerDay - 1;
}

TDateTime Combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Pads `value` with zeros to `width` digits.
String Digits(int value, int width) {
    String text = std::to_wstring(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), L'0');
    return text;
}

bool StartsWithNoCase(const String& text, size_t at, const wchar_t* word) {
    const String w = word;
    // `at` must not exceed text.size(), because the subtraction is unsigned.
    return text.size() - at >= w.size() && SameText(text.substr(at, w.size()), w);
}

// Expands one pattern into text. The value is decoded once in the constructor; Append then adds to
// out_, calling itself for specifiers that stand for a whole pattern from the settings.
class DateFormatter {
public:
    explicit DateFormatter(TDateTime value) : value_(value) {
        DecodeDate(value, year_, month_, day_);
        DecodeTime(value, hour_, minute_, second_, millisecond_);
    }

    void Append(const String& pattern, int depth) {
        if (depth > 2) return;  // settings that name each other
        // The clock is chosen for each pattern before any output, since the hour is usually
        // written before the AM/PM mark is reached. A nested pattern decides for itself.
        const bool twelveHour = UsesTwelveHourClock(pattern);
        // Set by an hour and cleared by the other date and time fields, but not by separators,
        // literals or quoted text. So "h:mm" writes minutes, while "d/mm" writes the month.
        bool afterHour = false;
        size_t at = 0;
        while (at < pattern.size()) {
            const WideChar ch = pattern[at];
            const WideChar upper = static_cast<WideChar>(towupper(ch));
            // Length of the run of the same letter, case ignored. Each case consumes only as much
            // of it as its longest form uses; the rest starts a new specifier.
            size_t run = 1;
            while (at + run < pattern.size() && towupper(pattern[at + run]) == upper) ++run;
            switch (upper) {
            case L'\'':
            case L'"': {
                const size_t close = pattern.find(ch, at + 1);
                // An unclosed quote takes the rest of the pattern; `at` then passes the end and
                // the loop stops.
                const size_t end = close == String::npos ? pattern.size() : close;
                out_.append(pattern, at + 1, end - at - 1);
                at = end + 1;
                continue;
            }
            case L'C':
                Append(ShortDateFormat, depth + 1);
                // The time is left out at exactly midnight, so a pure date shows without a time.
                if (hour_ != 0 || minute_ != 0 || second_ != 0 || millisecond_ != 0) {
                    out_ += L' ';
                    Append(LongTimeFormat, depth + 1);
                }
                at += 1;
                continue;
            case L'D':
                if (run == 1 || run == 2)
                    out_ += Digits(day_, static_cast<int>(run));
                else if (run == 3)
                    out_ += ShortDayNames[DayOfWeek(value_)];
                else if (run == 4)
                    out_ += LongDayNames[DayOfWeek(value_)];
                else if (run == 5)
                    Append(ShortDateFormat, depth + 1);
                else
                    Append(LongDateFormat, depth + 1);
                at += std::min<size_t>(run, 6);
                afterHour = false;
                continue;
            case L'M':
                // Only one or two letters can mean minutes; three or more name the month even
                // after an hour.
                if (afterHour && run <= 2) {
                    out_ += Digits(minute_, static_cast<int>(run));
                    at += run;
                } else {
                    if (run == 1 || run == 2)
                        out_ += Digits(month_, static_cast<int>(run));
                    else if (run == 3)
                        out_ += ShortMonthNames[month_];
                    else
                        out_ += LongMonthNames[month_];
                    at += std::min<size_t>(run, 4);
                }
                afterHour = false;
                continue;
            case L'Y':
                // One or two letters give the last two digits, longer runs give four: 2005 is "05"
                // or "2005".
                out_ += run <= 2 ? Digits(year_ % 100, 2) : Digits(year_, 4);
                at += run;
                afterHour = false;
                continue;
            case L'H': {
                int hour = hour_;
                if (twelveHour) {
                    // Hours 0 and 12 both show as 12, and 13 shows as 1.
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                out_ += Digits(hour, run >= 2 ? 2 : 1);
                at += std::min<size_t>(run, 2);
                afterHour = true;
                continue;
            }
            case L'N':
                out_ += Digits(minute_, run >= 2 ? 2 : 1);
                at += std::min<size_t>(run, 2);
                afterHour = false;
                continue;
            case L'S':
                out_ += Digits(second_, run >= 2 ? 2 : 1);
                at += std::min<size_t>(run, 2);
                afterHour = false;
                continue;
            case L'Z':
                out_ += Digits(millisecond_, run >= 3 ? 3 : 1);
                at += std::min<size_t>(run, 3);
                afterHour = false;
                continue;
            case L'T':
                Append(run >= 2 ? LongTimeFormat : ShortTimeFormat, depth + 1);
                at += std::min<size_t>(run, 2);
                afterHour = false;
                continue;
            case L'A': {
                const bool pm = hour_ >= 12;
                if (StartsWithNoCase(pattern, at, L"AM/PM")) {
                    // The mark is copied from the pattern, so its case is kept: "am/pm" writes
                    // "am" or, from three characters on, "pm". Only AMPM takes its texts from the
                    // settings.
                    out_ += pattern.substr(pm ? at + 3 : at, 2);
                    at += 5;
                } else if (StartsWithNoCase(pattern, at, L"A/P")) {
                    out_ += pattern[pm ? at + 2 : at];
                    at += 3;
                } else if (StartsWithNoCase(pattern, at, L"AMPM")) {
                    out_ += pm ? TimePMString : TimeAMString;
                    at += 4;
                } else {
                    out_ += ch;
                    at += 1;
                }
                continue;
            }
            case L'/':
                // A separator set to the null character writes nothing.
                if (DateSeparator != L'\0') out_ += DateSeparator;
                at += 1;
                continue;
            case L':':
                if (TimeSeparator != L'\0') out_ += TimeSeparator;
                at += 1;
                continue;
            default:
                out_ += ch;
                at += 1;
                continue;
            }
        }
    }

    const String& Text() const { return out_; }

private:
    // Whether the pattern (outside quotes) holds an AM/PM specifier.
    static bool UsesTwelveHourClock(const String& pattern) {
        // Holds the quote that is open, or 0. A closing quote must be the same character, so the
        // other kind may stand inside.
        WideChar quote = 0;
        for (size_t at = 0; at < pattern.size(); ++at) {
            const WideChar ch = pattern[at];
            if (quote != 0) {
                if (ch == quote) quote = 0;
            } else if (ch == L'\'' || ch == L'"') {
                quote = ch;
            } else if (StartsWithNoCase(pattern, at, L"AM/PM") || StartsWithNoCase(pattern, at, L"A/P") ||
                       StartsWithNoCase(pattern, at, L"AMPM")) {
                return true;
            }
        }
        return false;
    }

    TDateTime value_;
    Word year_, month_, day_, hour_, minute_, second_, millisecond_;
    String out_;
};

// Reads the texts of dates and times.
class Scanner {
public:
    // Keeps a reference to the text, which must outlive the scanner.
    explicit Scanner(const String& text) : text_(text) {}

    void SkipBlanks() {
        while (at_ < text_.size() && text_[at_] == L' ') ++at_;
    }
    bool AtEnd() {
        SkipBlanks();
        return at_ >= text_.size();
    }
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        // Nine digits at most keep the value within int. Further digits stay unread, and the
        // caller then meets them as unexpected text. The digit count is returned because leading
        // zeros matter for years and fractions.
        while (at_ < text_.size() && text_[at_] >= L'0' && text_[at_] <= L'9' && digits < 9) {
            value = value * 10 + (text_[at_++] - L'0');
            ++digits;
        }
        return digits > 0;
    }
    bool Char(WideChar ch) {
        SkipBlanks();
        // A null character never matches, so a separator that is switched off in the settings is
        // simply not found.
        if (at_ < text_.size() && ch != L'\0' && text_[at_] == ch) {
            ++at_;
            return true;
        }
        return false;
    }
    // Matches one of the words ignoring case; returns its index or -1.
    int Word(std::initializer_list<String> words) {
        SkipBlanks();
        int index = 0;
        for (const String& word : words) {
            // Empty words are skipped but still counted, so the positions of the later ones hold.
            // The first match wins; a longer word must therefore come before its own beginning, as
            // "AM" before "A".
            if (!word.empty() && at_ + word.size() <= text_.size() &&
                AnsiSameText(text_.substr(at_, word.size()), word)) {
                at_ += word.size();
                return index;
            }
            ++index;
        }
        return -1;
    }
    size_t Position() const { return at_; }
    void SetPosition(size_t at) { at_ = at; }

private:
    const String& text_;
    size_t at_ = 0;
};

// Order of day, month and year in ShortDateFormat: "DMY", "MDY" or "YMD".
String DateOrder() {
    String order;
    for (WideChar ch : ShortDateFormat) {
        const WideChar upper = static_cast<WideChar>(towupper(ch));
        // Takes the first appearance of each letter: "dd/MM/yyyy" gives DMY. A format lacking one
        // of the three falls back to MDY below.
        if ((upper == L'D' || upper == L'M' || upper == L'Y') && order.find(upper) == String::npos) order += upper;
    }
    if (order.size() != 3) return L"MDY";
    return order;
}

bool ScanDate(Scanner& scanner, TDateTime& date) {
    int values[3];
    int digits[3];
    int count = 0;
    // Needs at least two numbers joined by DateSeparator. On failure the scanner may already have
    // moved, so a caller that wants to try something else must restore the position itself.
    if (!scanner.Number(values[0], digits[0])) return false;
    count = 1;
    while (count < 3) {
        const size_t before = scanner.Position();
        if (!scanner.Char(DateSeparator)) break;
        if (!scanner.Number(values[count], digits[count])) {
            scanner.SetPosition(before);
            return false;
        }
        ++count;
    }
    if (count < 2) return false;
    // A trailing separator is allowed ("1/2/").
    scanner.Char(DateSeparator);
    const String order = DateOrder();
    int year = -1, month = 0, day = 0, yearDigits = 0;
    if (count == 3) {
        for (int i = 0; i < 3; ++i) {
            if (order[static_cast<size_t>(i)] == L'Y') {
                year = values[i];
                yearDigits = digits[i];
            } else if (order[static_cast<size_t>(i)] == L'M') {
                month = values[i];
            } else {
                day = values[i];
            }
        }
    } else {
        // Day and month in the order they take in the pattern.
        const bool monthFirst = order.find(L'M') < order.find(L'D');
        // With two numbers the year's place is ignored: "3/4" is 4 March under MDY and 3 April
        // under DMY.
        month = monthFirst ? values[0] : values[1];
        day = monthFirst ? values[1] : values[0];
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (year < 0) {
        year = now.wYear;
    } else if (yearDigits <= 2 && year < 100) {
        // Places a two-digit year in the hundred years starting TwoDigitYearCenturyWindow before
        // now. With a window of 50 in 2024 the range starts at 1974: 74 becomes 1974, while 73
        // gives 1973 and moves to 2073. With a window of 0 the year stays in the current century.
        // A year typed with three digits, such as 099, is taken literally.
        const int century = now.wYear - TwoDigitYearCenturyWindow;
        year += century / 100 * 100;
        if (TwoDigitYearCenturyWindow > 0 && year < century) year += 100;
    }
    // Must come before the casts: Word has 16 bits, and 65537 would wrap to a valid 1. Zeros and
    // short months are left to TryEncodeDate.
    if (year > 9999 || month > 12 || day > 31) return false;
    return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date);
}

bool ScanTime(Scanner& scanner, TDateTime& time) {
    // -1 none, 0 AM, 1 PM
    int half = scanner.Word({TimeAMString, TimePMString, L"AM", L"PM", L"A", L"P"});
    // The list alternates morning and afternoon words, so the parity of the index tells the half
    // whichever spelling matched. The mark may stand before the time or, as tried again below,
    // after it.
    if (half >= 0) half %= 2;
    int hour = 0, minute = 0, second = 0, millisecond = 0, digits = 0;
    if (!scanner.Number(hour, digits)) return false;
    bool hasMinute = false;
    if (scanner.Char(TimeSeparator)) {
        if (!scanner.Number(minute, digits)) return false;
        hasMinute = true;
        if (scanner.Char(TimeSeparator)) {
            if (!scanner.Number(second, digits)) return false;
            if (scanner.Char(DecimalSeparator) || scanner.Char(L'.')) {
                if (!scanner.Number(millisecond, digits)) return false;
                // Scales the fraction to exactly three digits by the count typed, not by the
                // value: ".5" becomes 500, ".05" becomes 50, and ".1234" is cut to 123.
                while (digits > 3) {
                    millisecond /= 10;
                    --digits;
                }
                while (digits < 3) {
                    millisecond *= 10;
                    ++digits;
                }
            }
        }
    }
    if (half < 0) {
        half = scanner.Word({TimeAMString, TimePMString, L"AM", L"PM", L"A", L"P"});
        if (half >= 0) half %= 2;
    }
    // A bare number is not a time: "7" is refused, while "7:00" and "7 PM" are accepted.
    if (!hasMinute && half < 0) return false;
    if (half >= 0) {
        // With a mark the hour must be 1 to 12. Turning 12 into 0 first makes 12 AM hour 0 and 12
        // PM hour 12.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        if (half == 1) hour += 12;
    }
    // Checked before the casts to Word, and stricter than TryEncodeTime: 24:00 is refused in text.
    if (hour > 23 || minute > 59 || second > 59) return false;
    return TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(minute), static_cast<Word>(second),
                         static_cast<Word>(millisecond), time);
}

}  // namespace

TDateTime Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Combine(EncodeDate(now.wYear, now.wMonth, now.wDay),
                   EncodeTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
    // One reading of the clock serves both terms; two could fall on either side of midnight.
    const TDateTime now = Now();
    return now - std::trunc(now);
}

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
    // The test also keeps the table index in range; callers get 0 for a month that does not exist.
    if (month < 1 || month > 12) return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) {
        return false;
    }
    Int64 days = day;
    for (Word m = 1; m < month; ++m) days += DaysInAMonth(year, m);
    // Counts the full years before this one: 365 days each plus their leap days. For 1 January
    // 1900, 1899 years give 693595 days; adding day 1 and subtracting 693594 gives 2.
    const Int64 y = year - 1;
    days += y * 365 + y / 4 - y / 100 + y / 400;
    date = static_cast<TDateTime>(days - kDaysBeforeEpoch);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) throw EConvertError(L"Invalid argument to date encode");
    return date;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
    Int64 days, milliseconds;
    Split(date, days, milliseconds);
    Int64 n = days + kDaysBeforeEpoch - 1;  // days since 1 January 1, from 0
    // The upper limit is 31 December 9999. A date outside the range is reported as all zeros, not
    // by an exception.
    if (n < 0 || n > 3652058) {
        year = month = day = 0;
        return;
    }
    // Peels off whole 400-year cycles (146097 days), centuries (36524), four-year groups (1461)
    // and years (365), in that order, each step working on the days the previous one left.
    Int64 y = 1;
    y += (n / 146097) * 400;
    n %= 146097;
    Int64 centuries = n / 36524;
    // The last day of a 400-year cycle is day 146096 counted from 0, and divides to 4 centuries
    // because the final century is one day longer. It still belongs to the fourth, index 3.
    if (centuries == 4) centuries = 3;
    y += centuries * 100;
    n -= centuries * 36524;
    y += (n / 1461) * 4;
    n %= 1461;
    Int64 years = n / 365;
    // The same for the 366th day of a leap year: 1460 / 365 is 4, but the day belongs to the
    // fourth year.
    if (years == 4) years = 3;
    y += years;
    n -= years * 365;
    year = static_cast<Word>(y);
    month = 1;
    while (n >= DaysInAMonth(year, month)) {
        n -= DaysInAMonth(year, month);
        ++month;
    }
    day = static_cast<Word>(n + 1);
}

bool TryEncodeTime(Word hour, Word minute, Word second, Word millisecond, TDateTime& time) {
    // 24:00:00.000 is accepted as the end of a day and yields exactly 1.0, which Combine turns
    // into the following day for dates from day 0 on.
    const bool midnightEnd = hour == 24 && minute == 0 && second == 0 && millisecond == 0;
    if (!midnightEnd && (hour > 23 || minute > 59 || second > 59 || millisecond > 999)) return false;
    time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
    return true;
}

TDateTime EncodeTime(Word hour, Word minute, Word second, Word millisecond) {
    TDateTime time = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, time)) {
        throw EConvertError(L"Invalid argument to time encode");
    }
    return time;
}

void DecodeTime(TDateTime time, Word& hour, Word& minute, Word& second, Word& millisecond) {
    Int64 days, milliseconds;
    // Split keeps the milliseconds below one day, so the parts stay in their usual ranges:
    // 45296789 gives 12:34:56.789.
    Split(time, days, milliseconds);
    hour = static_cast<Word>(milliseconds / 3600000);
    minute = static_cast<Word>(milliseconds / 60000 % 60);
    second = static_cast<Word>(milliseconds / 1000 % 60);
    millisecond = static_cast<Word>(milliseconds % 1000);
}

Word DayOfWeek(TDateTime date) {
    // Day 1 (1 January 1) was a Monday.
    const Int64 days = static_cast<Int64>(std::trunc(date)) + kDaysBeforeEpoch;
    // Returns 1 for Sunday to 7 for Saturday: day 1 gives 2, Monday. The second modulo keeps the
    // result positive for dates before year 1, where C++ yields a negative remainder.
    return static_cast<Word>(((days % 7) + 7) % 7 + 1);
}

TDateTime IncMonth(TDateTime date, Integer months) {
    Word year, month, day;
    DecodeDate(date, year, month, day);
    // Numbers the months in one sequence, year * 12 + month - 1, so that adding crosses years by
    // itself. The limits below are January of year 1 and December of 9999; results beyond them
    // stop there.
    Int64 index = Int64(year) * 12 + (month - 1) + months;
    if (index < 12) index = 12;
    if (index > 9999 * 12 + 11) index = 9999 * 12 + 11;
    const Word newYear = static_cast<Word>(index / 12);
    const Word newMonth = static_cast<Word>(index % 12 + 1);
    // The day is cut to the new month's length: 31 January 2024 plus one month is 29 February. For
    // a date DecodeDate cannot decode, the day is 0 and EncodeDate raises EConvertError.
    const Word newDay = std::min(day, DaysInAMonth(newYear, newMonth));
    const TDateTime time = std::fabs(date - std::trunc(date));
    return Combine(EncodeDate(newYear, newMonth, newDay), time);
}

String FormatDateTime(const String& pattern, TDateTime value) {
    DateFormatter formatter(value);
    // An empty pattern means "c": short date, then the time unless it is midnight.
    formatter.Append(pattern.empty() ? String(L"c") : pattern, 0);
    return formatter.Text();
}

String DateToStr(TDateTime date) { return FormatDateTime(L"ddddd", date); }
String TimeToStr(TDateTime time) { return FormatDateTime(L"tt", time); }
String DateTimeToStr(TDateTime value) { return FormatDateTime(L"c", value); }

bool TryStrToDate(const String& text, TDateTime& date) {
    Scanner scanner(text);
    TDateTime result;
    // The whole text must be used up. The caller's variable is written only on success, here and
    // in the other TryStrTo functions.
    if (!ScanDate(scanner, result) || !scanner.AtEnd()) return false;
    date = result;
    return true;
}

bool TryStrToTime(const String& text, TDateTime& time) {
    Scanner scanner(text);
    TDateTime result;
    if (!ScanTime(scanner, result) || !scanner.AtEnd()) return false;
    time = result;
    return true;
}

bool TryStrToDateTime(const String& text, TDateTime& value) {
    Scanner scanner(text);
    TDateTime date = 0;
    TDateTime time = 0;
    const size_t start = scanner.Position();
    // Text such as "12:30" fails as a date for want of a second number after DateSeparator, and is
    // read again from the start as a time.
    if (!ScanDate(scanner, date)) {
        // A time alone is a time on day 0.
        scanner.SetPosition(start);
        if (!ScanTime(scanner, time) || !scanner.AtEnd()) return false;
        value = time;
        return true;
    }
    // After a date the text may end, leaving time 0, or hold one valid time and nothing more.
    if (!scanner.AtEnd() && (!ScanTime(scanner, time) || !scanner.AtEnd())) return false;
    value = Combine(date, time);
    return true;
}

TDateTime StrToDate(const String& text) {
    TDateTime value = 0;
    if (!TryStrToDate(text, value)) throw EConvertError(L"'" + text + L"' is not a valid date");
    return value;
}

TDateTime StrToTime(const String& text) {
    TDateTime value = 0;
    if (!TryStrToTime(text, value)) throw EConvertError(L"'" + text + L"' is not a valid time");
    return value;
}

TDateTime StrToDateTime(const String& text) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value)) throw EConvertError(L"'" + text + L"' is not a valid date and time");
    return value;
}

TDateTime StrToDateDef(const String& text, TDateTime defaultValue) {
    TDateTime value = 0;
    // Invalid text gives defaultValue instead of an exception.
    return TryStrToDate(text, value) ? value : defaultValue;
}
