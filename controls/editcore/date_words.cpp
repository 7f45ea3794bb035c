// Date words, date texts and calendar arithmetic of the date editors.
#include "controls/editcore/date_words.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/format_controller.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/variant.h"

namespace {

// Turns typed text into dates and dates back into text, and does the year and month arithmetic
// beside it. A text is first looked up in this word table and resolved against the current moment;
// when no word begins it, a date parser gets it. The format controller's platform setting picks
// the parser on the way in and the time format on the way out. Parsed dates must pass one range
// check, and a failed conversion leaves the null date. The row order matters: SmartWordToDateAt
// branches on these positions.
const std::array<const ResourceString*, SmartWordCount> smartWordTexts = {
    &sqxDateToday,   &sqxDateYesterday, &sqxDateTomorrow, &sqxDateSunday, &sqxDateMonday,
    &sqxDateTuesday, &sqxDateWednesday, &sqxDateThursday, &sqxDateFriday, &sqxDateSaturday,
    &sqxDateFirst,   &sqxDateSecond,    &sqxDateThird,    &sqxDateFourth, &sqxDateFifth,
    &sqxDateSixth,   &sqxDateSeventh,   &sqxDateBOM,      &sqxDateEOM,    &sqxDateNow,
};

bool UsePlatformFormats() { return FormatControllerInstance()->UsePlatformDateTimeFormats(); }

// A separator of 0 means none is set, and the text is returned unchanged. With "/" the text
// "12/31/2024" becomes "12 31 2024".
String DateSeparatorsToBlanks(const String& AText) {
    String result = AText;
    if (DateSeparator != 0) std::replace(result.begin(), result.end(), DateSeparator, L' ');
    return result;
}

// Years 1 to 9999; anything else (and what the conversions cannot reach) is no date.
bool IsAcceptedDate(TDateTime ADate) {
    static const TDateTime firstDay = EncodeDate(1, 1, 1);
    // Tested before the flooring and written as a negation, so that a NaN, for which both
    // comparisons are False, is refused too.
    if (!(ADate > -2147483648.0 && ADate < 2147483647.0)) return false;
    // Whole days are compared, so every time of day on the last accepted day still passes.
    return std::floor(ADate) >= firstDay && std::floor(ADate) <= std::floor(MaxDateTime);
}

// Midnight counts as no time part: 45000.5 has one, 45000.0 has none.
bool HasTimePart(TDateTime ADate) { return ADate != std::trunc(ADate); }

}  // namespace

// An out-of-range number makes at() throw; a negative one turns into a huge index and throws as
// well.
String SmartWord(int ANumber) { return GetEditText(*smartWordTexts.at(static_cast<size_t>(ANumber))); }

bool FindSmartWord(const String& AText, int& ANumber) {
    std::array<int, SmartWordCount> order{};
    std::array<String, SmartWordCount> words;
    for (int i = 0; i < SmartWordCount; ++i) {
        order[static_cast<size_t>(i)] = i;
        words[static_cast<size_t>(i)] = SmartWord(i);
    }
    // Longest first, so that a short word cannot hide a longer one that begins with the same
    // letters.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const String& left = words[static_cast<size_t>(a)];
        const String& right = words[static_cast<size_t>(b)];
        if (left.size() != right.size()) return left.size() > right.size();
        return AnsiCompareText(left, right) > 0;
    });
    for (int number : order) {
        const String& word = words[static_cast<size_t>(number)];
        // An empty word would match every text, so it is passed over.
        if (word.empty() || word.size() > AText.size()) continue;
        if (AnsiSameText(AText.substr(0, word.size()), word)) {
            ANumber = number;
            return true;
        }
    }
    return false;
}

bool SmartWordToDateAt(const String& AText, TDateTime ANow, TDateTime& ADate) {
    const String text = Trim(AText);
    int number = 0;
    if (!FindSmartWord(text, number)) return false;
    // Without its fraction the day starts at midnight; only the last branch keeps the time of
    // ANow.
    const TDateTime today = std::floor(ANow);
    const Integer weekDay = DayOfWeek(today);
    Word year = 0;
    Word month = 0;
    Word day = 0;
    DecodeDate(today, year, month, day);
    if (number == 0) {
        ADate = today;
    } else if (number == 1) {
        ADate = today - 1;
    } else if (number == 2) {
        ADate = today + 1;
    } else if (number <= 9) {
        // Numbers 3 to 9 are Sunday to Saturday, 1 to 7 in DayOfWeek terms, and give the next such
        // day, today included. On a Wednesday (4), Monday (number 4, day 2) gives 2 - 4 = -2, plus
        // 7 is 5 days ahead.
        Integer offset = (number - 2) - weekDay;
        if (offset < 0) offset += 7;
        ADate = today + offset;
    } else if (number <= 16) {
        // Numbers 10 to 16 are the days of the current week, counted from Sunday. On a Wednesday
        // (4), number 10 goes back 4 - 1 = 3 days to Sunday and number 16 goes 3 days forward to
        // Saturday.
        ADate = today - (weekDay - (number - 9));
    } else if (number == 17) {
        ADate = EncodeDate(year, month, 1);
    } else if (number == 18) {
        ADate = EncodeDate(year, month, static_cast<Word>(MonthDayCount(year, month)));
    } else {
        ADate = ANow;
    }
    const String rest = Trim(text.substr(SmartWord(number).size()));
    if (rest.size() >= 2 && (rest[0] == L'+' || rest[0] == L'-')) {
        Integer offset = 0;
        // Blanks after the sign are allowed, so "+ 3" reads as 3. The offset becomes a double
        // before it is negated, because negating the smallest Integer would overflow.
        if (TryStrToInt(Trim(rest.substr(1)), offset)) ADate += rest[0] == L'+' ? offset : -static_cast<double>(offset);
    }
    return true;
}

bool SmartWordToDate(const String& AText, TDateTime& ADate) { return SmartWordToDateAt(AText, Now(), ADate); }

bool SmartTextToDate(const String& AText, TDateTime& ADate) {
    String text = Trim(AText);
    if (text.empty()) return false;
    try {
        const bool platform = UsePlatformFormats();
        if (!platform) text = DateSeparatorsToBlanks(text);
        TDateTime date = 0;
        if (!SmartWordToDate(text, date)) date = platform ? StrToDateTime(text) : Variant(text).AsDateTime();
        // Words are checked as well, since a large offset can carry them out of the range.
        if (!IsAcceptedDate(date)) {
            ADate = NullDate;
            return false;
        }
        ADate = date;
        return true;
    } catch (const std::exception&) {
        // A parser that throws means only that the text is no date; the exception does not reach
        // the caller.
        ADate = NullDate;
        return false;
    }
}

bool PlainTextToDate(const String& AText, bool AUseLocaleParsing, TDateTime& ADate) {
    // Preset, so that each failing exit leaves the null date. Unlike SmartTextToDate, this neither
    // trims nor knows the date words.
    ADate = NullDate;
    try {
        const TDateTime date =
            AUseLocaleParsing ? Variant(DateSeparatorsToBlanks(AText)).AsDateTime() : StrToDateTime(AText);
        if (!IsAcceptedDate(date)) return false;
        ADate = date;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

String DateDisplayFormat(bool AFourDigitYear, TDateTime ADate) {
    String format = ShortDateFormat;
    // With platform formats the time belongs to the format; otherwise DateToDisplayText appends
    // it, so it appears once.
    if (UsePlatformFormats() && HasTimePart(ADate)) format += L" " + LongTimeFormat;
    if (AFourDigitYear) {
        const String lower = LowerCase(format);
        const size_t at = lower.find(L"yy");
        // The position comes from the lower-case copy, the letter from the format itself, so the
        // case is kept: "dd.mm.yy" becomes "dd.mm.yyyy" and "YY" becomes "YYYY". A year of three
        // or more letters is left alone.
        if (at != String::npos && lower.find(L"yyy") == String::npos) format.insert(at + 2, 2, format[at]);
    }
    return format;
}

String DateToDisplayText(bool AFourDigitYear, TDateTime ADate) {
    try {
        String text = FormatDateTime(DateDisplayFormat(AFourDigitYear, ADate), ADate);
        if (!UsePlatformFormats() && HasTimePart(ADate)) text += L" " + TimeToStr(ADate);
        return text;
    } catch (const std::exception&) {
    }
    // Second attempt through the variant conversion when formatting failed; if that throws too,
    // the text is empty.
    try {
        return Variant::FromDateTime(ADate).AsString();
    } catch (const std::exception&) {
    }
    return L"";
}

void DateToEditText(bool AMask, bool AWithTime, bool AFourDigitYear, String& AText, TDateTime ADate) {
    AText.clear();
    if (ADate == NullDate || !IsAcceptedDate(ADate)) return;
    if (!AMask) {
        AText = DateToDisplayText(AFourDigitYear, ADate);
        return;
    }
    try {
        const TqxFormatController* controller = FormatControllerInstance();
        AText = AWithTime ? FormatDateTime(controller->MaskedDateTimeFormat(), ADate)
                          : FormatDateTime(controller->MaskedDateFormat(), std::trunc(ADate));
    } catch (const std::exception&) {
        AText.clear();
    }
}

String QuoteRegExprText(const String& AText) {
    String result;
    size_t at = 0;
    while (at < AText.size()) {
        if (AText[at] == L'\'') {
            result += L"\\'";
            ++at;
            continue;
        }
        // Without a further quote the run reaches the end of the text. O'Clock becomes
        // 'O'\''Clock'.
        const size_t end = std::min(AText.find(L'\'', at), AText.size());
        result += L"'" + AText.substr(at, end - at) + L"'";
        at = end;
    }
    return result;
}

void AddSmartWordsToRegExpr(String& AExpression, bool AWithTime) {
    String words;
    // Relies on "now" being the last entry of the table.
    const int last = AWithTime ? SmartWordCount - 1 : SmartWordCount - 2;
    for (int i = 0; i <= last; ++i) {
        if (i > 0) words += L'|';
        words += QuoteRegExprText(SmartWord(i));
    }
    AExpression = L"(" + AExpression + L")|(" + words + L")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
}

void MoveToPreviousMonth(Integer& AYear, Integer& AMonth) {
    if (AMonth <= 1) {
        AMonth = 12;
        --AYear;
    } else {
        --AMonth;
    }
}

void MoveToNextMonth(Integer& AYear, Integer& AMonth) {
    if (AMonth >= 12) {
        AMonth = 1;
        ++AYear;
    } else {
        ++AMonth;
    }
}

// Expects a month from 1 to 12. Division truncates towards zero, so the remainder has the sign of
// ACount and one correction is enough: March 2024 moved by -15 gives year 2023 and month 0, which
// becomes December 2022.
void MoveMonths(Integer& AYear, Integer& AMonth, Integer ACount) {
    AYear += ACount / 12;
    AMonth += ACount % 12;
    if (AMonth <= 0) {
        AMonth += 12;
        --AYear;
    } else if (AMonth > 12) {
        AMonth -= 12;
        ++AYear;
    }
}

Integer DateElement(Integer AKind, TDateTime ADate) {
    Word year = 0;
    Word month = 0;
    Word day = 0;
    DecodeDate(ADate, year, month, day);
    return AKind == 0 ? year : AKind == 1 ? month : day;
}

bool YearIsLeap(Integer AYear) { return AYear % 4 == 0 && (AYear % 100 != 0 || AYear % 400 == 0); }

Integer MonthDayCount(Integer AYear, Integer AMonth) {
    static constexpr std::array<Integer, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the index inside the table: month 0 counts as January, month 13 as December.
    const Integer month = std::clamp<Integer>(AMonth, 1, 12);
    return month == 2 && YearIsLeap(AYear) ? 29 : days[static_cast<size_t>(month - 1)];
}

// Day 31 becomes 29 in February 2024, and day 0 becomes 1.
Integer ClampDayToMonth(Integer AYear, Integer AMonth, Integer ADay) {
    return std::clamp<Integer>(ADay, 1, MonthDayCount(AYear, AMonth));
}
