// The format controller: format texts parsed into items, masks, expressions and
// display formats for two locales, currency formats, and the hidden window that
// hears of locale and time changes.
#include "controls/editcore/format_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/editcore/date_words.h"
#include "framework/rtl/format_settings.h"
#include "framework/vcl/application.h"
#include "tests/support/locale_guard.h"

namespace {

// Month-day-year as written in the United States: capitals, no leading zeros.
qvtest::TestLocale UsLocale() {
    qvtest::TestLocale locale = qvtest::MonthFirstLocale();
    locale.shortDateFormat = L"M/d/yyyy";
    locale.longDateFormat = L"dddd, MMMM d, yyyy";
    return locale;
}

// Day-month-year as written in German: the day's name in long dates, March as "M\u00e4r".
qvtest::TestLocale GermanLocale() {
    qvtest::TestLocale locale = qvtest::DayFirstLocale();
    locale.longDateFormat = L"dddd, d. mmmm yyyy";
    // The array counts from zero, so index 2 is March. The changed name has to turn up again in
    // the German date expression.
    locale.shortMonthNames[2] = L"M\u00e4r";
    return locale;
}

// The words a date expression accepts in place of a date, in the exact order the built text is
// compared with. Only expressions with a time also take 'now'.
String Words(bool AWithTime) {
    String words =
        L"'today'|'yesterday'|'tomorrow'|'Sunday'|'Monday'|'Tuesday'|'Wednesday'|'Thursday'|"
        L"'Friday'|'Saturday'|'first'|'second'|'third'|'fourth'|'fifth'|'sixth'|'seventh'|'bom'|'eom'";
    if (AWithTime) words += L"|'now'";
    return words;
}

// Builds the whole expected expression: the date, or one of the words with an optional signed
// offset of one to four digits, such as today+7 or today-1234. An empty date expression still
// leaves its pair of parentheses.
String WithWords(const String& AExpression, bool AWithTime) {
    return L"(" + AExpression + L")|(" + Words(AWithTime) + L")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
}

using Items = std::vector<TqxDateTimeFormatItem>;

// A format text and the items it must give, in order. An empty list means that the parser drops
// the whole format.
struct ParseCase {
    const wchar_t* format;
    Items items;
};

// An m after an hour means minutes, so hh:mm gives NN. An hour is 12-hour only when an AM/PM mark
// belongs to the format, even one that comes later. A second day, or a mark without an hour, is
// dropped while the blank before it stays. Runs that are too long shrink to the longest known
// form, and neighbouring texts join into one item. One unknown specifier such as gg empties the
// result, including the day already read.
TEST(FormatController, ParsesFormatTextsIntoItems) {
    // The formats t and ddddd expand from the global settings, so the locale has to be in place
    // before anything is parsed.
    const qvtest::LocaleGuard locale(UsLocale());
    const std::vector<ParseCase> cases = {
        {L"M/d/yyyy",
         {{dtiMonth, L"M"}, {dtiDateSeparator, L""}, {dtiDay, L"D"}, {dtiDateSeparator, L""}, {dtiYear, L"YYYY"}}},
        {L"hh:mm:ss AM/PM",
         {{dtiHour, L"12HH"},
          {dtiTimeSeparator, L""},
          {dtiMinute, L"NN"},
          {dtiTimeSeparator, L""},
          {dtiSecond, L"SS"},
          {dtiText, L" "},
          {dtiAMPM, L"AM/PM"}}},
        {L"hh:mm:ss",
         {{dtiHour, L"24HH"},
          {dtiTimeSeparator, L""},
          {dtiMinute, L"NN"},
          {dtiTimeSeparator, L""},
          {dtiSecond, L"SS"}}},
        {L"h a/p", {{dtiHour, L"12H"}, {dtiText, L" "}, {dtiAMPM, L"a/p"}}},
        {L"dd dd", {{dtiDay, L"DD"}, {dtiText, L" "}}},
        {L"dd AM/PM", {{dtiDay, L"DD"}, {dtiText, L" "}}},
        {L"'at' \"o'clock\" h", {{dtiText, L"at o'clock "}, {dtiHour, L"24H"}}},
        {L"yy", {{dtiYear, L"YY"}}},
        {L"yyy", {{dtiYear, L"YYYY"}}},
        {L"e", {{dtiYear, L"YY"}}},
        {L"dddd", {{dtiDay, L"DDDD"}}},
        {L"aaa", {{dtiDay, L"DDD"}}},
        {L"mmmmmm", {{dtiMonth, L"MMMM"}}},
        {L"zzzz", {{dtiMSec, L"ZZZ"}}},
        {L"x-b", {{dtiText, L"x-b"}}},
        {L"t", {{dtiHour, L"12H"}, {dtiTimeSeparator, L""}, {dtiMinute, L"NN"}, {dtiText, L" "}, {dtiAMPM, L"AMPM"}}},
        {L"ddddd",
         {{dtiMonth, L"M"}, {dtiDateSeparator, L""}, {dtiDay, L"D"}, {dtiDateSeparator, L""}, {dtiYear, L"YYYY"}}},
        {L"dd/gg", {}},
        {L"g", {}},
        {L"'unclosed", {{dtiText, L"unclosed"}}},
    };
    for (const ParseCase& c : cases) {
        TqxDateTimeFormatInfo info;
        TqxFormatController::ParseDateTimeFormat(c.format, info);
        EXPECT_EQ(info.Items, c.items) << ToUtf8(c.format);
        for (int kind = 0; kind < DateTimeFormatItemKindCount; ++kind) {
            bool present = false;
            for (const auto& item : c.items) present = present || item.Kind == kind;
            // The flags are checked both ways: set for each kind among the items and clear for the
            // others. After "dd/gg" even the day's flag must be clear.
            EXPECT_EQ(info.DefinedItems[static_cast<size_t>(kind)], present) << ToUtf8(c.format) << " kind " << kind;
        }
    }
}

TEST(FormatController, ExpandsOnlyOneLevelOfNestedFormats) {
    const qvtest::LocaleGuard locale(UsLocale());
    TqxDateTimeFormatInfo info;
    TqxFormatController::ParseDateTimeFormat(L"", info);  // "c": short date, a blank, long time
    // The single M and d of the short date get two places each in the mask, and cc holds the room
    // for the AM/PM text.
    EXPECT_EQ(StandardMaskOf(info, smkDateTime), L"!99/99/9999\\ 99:99:99\\ cc;1; ");
    // An expansion inside an expansion is not parsed.
    ShortDateFormat = L"c";
    TqxFormatController::ParseDateTimeFormat(L"ddddd", info);
    // ddddd expands to "c", which stands for date, blank and time. Date and time would be a second
    // expansion and are skipped, so only the blank is left.
    EXPECT_EQ(info.Items, (Items{{dtiText, L" "}}));
    LongDateFormat = L"dd/gg";
    TqxFormatController::ParseDateTimeFormat(L"dddddd", info);
    // Damage inside an expansion empties the result just as damage in the format itself does. The
    // text item of the parse before is gone too, although the same info is used again.
    EXPECT_TRUE(info.Items.empty());
}

// Positions count from one, and each item covers a zone as wide as its longest text. M takes two
// places because of months such as 12, and the AM/PM zone takes five because "vorm." is longer
// than "nm".
TEST(FormatController, FindsTheItemAtATextPosition) {
    const qvtest::LocaleGuard locale(UsLocale());
    TimeAMString = L"vorm.";
    TimePMString = L"nm";
    TqxDateTimeFormatInfo info;
    TqxFormatController::ParseDateTimeFormat(L"M/d/yyyy hh AMPM", info);
    // 2 + 1 + 2 + 1 + 4 + 1 + 2 + 1 + 5
    EXPECT_EQ(TqxFormatController::GetFormatTextLength(info), 19);
    struct Case {
        Integer pos;
        bool found;
        Byte kind;
        Integer start;
        Integer length;
    };
    // The cases try both ends of zones and the places just outside the text. Position 10 is the
    // last digit of the year, whose zone runs from 7 to 10; 19 is the last place of all, and 20
    // finds nothing.
    const Case cases[] = {{0, false, 0, 0, 0},
                          {-3, false, 0, 0, 0},
                          {1, true, dtiMonth, 1, 2},
                          {2, true, dtiMonth, 1, 2},
                          {3, true, dtiDateSeparator, 3, 1},
                          {10, true, dtiYear, 7, 4},
                          {12, true, dtiHour, 12, 2},
                          {19, true, dtiAMPM, 15, 5},
                          {20, false, 0, 0, 0}};
    for (const Case& c : cases) {
        TqxDateTimeFormatItemInfo item;
        ASSERT_EQ(TqxFormatController::FindFormatItemAtPos(info, c.pos, item), c.found) << c.pos;
        if (!c.found) continue;
        EXPECT_EQ(item.Kind, c.kind) << c.pos;
        EXPECT_EQ(item.ItemZoneStart, c.start) << c.pos;
        EXPECT_EQ(item.ItemZoneLength, c.length) << c.pos;
    }
    TqxDateTimeFormatItemInfo item;
    ASSERT_TRUE(TqxFormatController::FindFormatItemAtPos(info, 15, item));
    // The suffix kind tells a mark written with the locale's own strings from the literal AM/PM.
    EXPECT_EQ(item.TimeSuffixKind, tskAMPMString);
    TqxFormatController::ParseDateTimeFormat(L"h AM/PM", info);
    ASSERT_TRUE(TqxFormatController::FindFormatItemAtPos(info, 4, item));
    EXPECT_EQ(item.TimeSuffixKind, tskAMPM);
}

TEST(FormatController, DerivesMonthDayYearFormatsWithPointDecimals) {
    const qvtest::LocaleGuard locale(UsLocale());
    TqxFormatController controller;
    // The month is a number or a quoted short name. For the day, the first branch takes 1 to 29
    // without 10 and 20, the second adds 10, 20 and 30, and the third 31, so 0 and 32 do not fit.
    const String dateExpression =
        L"((0?[1-9]|1[012])|('Jan'|'Feb'|'Mar'|'Apr'|'May'|'Jun'|'Jul'|'Aug'|'Sep'|'Oct'|'Nov'|'Dec'))"
        L"\\/([012]?[1-9]|[123]0|31)\\/\\d\\d\\d\\d";
    EXPECT_EQ(controller.StandardDateMask(), L"!99/99/9999;1; ");
    EXPECT_EQ(controller.LocaleStandardDateMask(), L"!99/99/9999;1; ");
    EXPECT_EQ(controller.StandardDateTimeMask(), L"!99/99/9999\\ 99:99:99\\ cc;1; ");
    EXPECT_EQ(controller.RegExprDateMask(), WithWords(dateExpression, false));
    // The time is an optional group, but the blank before it stands outside that group. Inside it
    // the AM or PM may be missing as well.
    EXPECT_EQ(controller.RegExprDateTimeMask(),
              WithWords(dateExpression + L"' '((0?[1-9]|1[012])\\:[0-5]?\\d\\:[0-5]?\\d' '('AM'|'PM')?)?", true));
    EXPECT_EQ(controller.MaskedDateFormat(), L"mm/dd/yyyy");
    // Minutes are written nn here, because mm already means the month.
    EXPECT_EQ(controller.MaskedDateTimeFormat(), L"mm/dd/yyyy' 'hh:nn:ss' 'ampm");
    EXPECT_EQ(controller.DateEditPattern(), L"MM/dd/yyyy");
    EXPECT_EQ(controller.CurrencyDisplayFormat(), L"$,0.00;-$,0.00");
    // Time alone uses 0 for its digits and as its blank character, where the date masks use 9 and
    // a space.
    EXPECT_EQ(StandardMaskOf(controller.TimeFormatInfo(), smkTime), L"00:00:00\\ cc;1;0");
}

TEST(FormatController, DerivesDayMonthYearFormatsWithCommaDecimals) {
    const qvtest::LocaleGuard locale(GermanLocale());
    TqxFormatController controller;
    // The expression spells out the locale's real separator, an escaped point, while the masks and
    // display formats keep the slash as a placeholder for it.
    const String dateExpression =
        L"([012]?[1-9]|[123]0|31)\\.((0?[1-9]|1[012])|('Jan'|'Feb'|'M\u00e4r'|'Apr'|'May'|'Jun'|'Jul'|'Aug'|'Sep'|"
        L"'Oct'|'Nov'|'Dec'))\\.\\d\\d\\d\\d";
    EXPECT_EQ(controller.StandardDateMask(), L"!99/99/9999;1; ");
    // This locale has a 24-hour clock, so the mask has no cc part, and the hours in the expression
    // run from 0 to 23.
    EXPECT_EQ(controller.StandardDateTimeMask(), L"!99/99/9999\\ 99:99:99;1; ");
    EXPECT_EQ(controller.RegExprDateMask(), WithWords(dateExpression, false));
    EXPECT_EQ(controller.RegExprDateTimeMask(),
              WithWords(dateExpression + L"' '(([01]?\\d|2[0-3])\\:[0-5]?\\d\\:[0-5]?\\d)?", true));
    EXPECT_EQ(controller.MaskedDateFormat(), L"dd/mm/yyyy");
    EXPECT_EQ(controller.MaskedDateTimeFormat(), L"dd/mm/yyyy' 'hh:nn:ss");
    EXPECT_EQ(controller.DateEditPattern(), L"dd/mm/yyyy");
    EXPECT_EQ(controller.CurrencyDisplayFormat(), L",0.00 \u20ac;-,0.00 \u20ac");
    EXPECT_EQ(StandardMaskOf(controller.TimeFormatInfo(), smkTime), L"00:00:00;1;0");
    // A blank date separator is written as a quoted blank; none leaves nothing.
    DateSeparator = L' ';
    // The day's group is 23 characters long, so index 23 is where the separator starts. The parsed
    // items hold no separator character; the expression takes the global one when it is built, so
    // no new parse is needed.
    EXPECT_EQ(DateRegExprOf(controller.DateFormatInfo()).substr(23, 3), L"' '");
    DateSeparator = 0;
    // With no separator the month's group follows the day's at once, and it opens with two
    // parentheses.
    EXPECT_EQ(DateRegExprOf(controller.DateFormatInfo()).substr(23, 2), L"((");
}

TEST(FormatController, ADamagedFormatGivesEmptyMasks) {
    const qvtest::LocaleGuard locale(UsLocale());
    // The unknown gg comes first, and the valid month and day after it do not save the format.
    ShortDateFormat = L"gg/M/d";
    TqxFormatController controller;
    EXPECT_TRUE(controller.DateFormatInfo().Items.empty());
    EXPECT_EQ(controller.StandardDateMask(), L"");
    EXPECT_EQ(controller.MaskedDateFormat(), L"");
    // Only the date part is lost: the words and their offsets are still accepted.
    EXPECT_EQ(controller.RegExprDateMask(), WithWords(L"", false));
}

// The formats are built from the arguments alone, so no locale is set up. The decimals become
// zeros after the point: 3 gives ,0.000 and 0 gives ",0." with the point kept. A point inside the
// currency text is quoted, so that it is not read as the decimal point.
TEST(FormatController, CurrencyFormats) {
    struct Case {
        const wchar_t* currency;
        Byte decimals;
        Byte format;
        Byte negFormat;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"$", 2, 0, 1, L"$,0.00;-$,0.00"},
        {L"$", 2, 1, 0, L",0.00$;($,0.00)"},
        {L"kr.", 0, 2, 12, L"kr'.' ,0.;kr'.' -,0."},
        {L"F", 3, 3, 15, L",0.000 F;(,0.000 F)"},
        {L"F", 1, 0, 13, L"F,0.0;,0.0- F"},
        {L"F", 1, 0, 10, L"F,0.0;,0.0 F-"},
        {L"", 2, 0, 5, L";-,0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyDisplayFormatOf(c.currency, c.decimals, c.format, c.negFormat), c.expected)
            << ToUtf8(c.currency) << " " << int(c.negFormat);
}

// The locale counts its days from Monday as 0, the result from Sunday as 0, so each day moves up
// by one and 6 wraps round to 0.
TEST(FormatController, FirstWeekDayFromTheLocale) {
    EXPECT_EQ(FirstWeekDayOfLocaleDay(6), 0);  // Sunday
    EXPECT_EQ(FirstWeekDayOfLocaleDay(0), 1);  // Monday
    EXPECT_EQ(FirstWeekDayOfLocaleDay(5), 6);  // Saturday
    // 42 is outside the locale's range of 0 to 6 and gives Monday.
    EXPECT_EQ(FirstWeekDayOfLocaleDay(42), 1);
}

// Counts the changes it is told of. The optional callback runs in the middle of the telling, which
// lets a test alter the list of listeners at that moment.
class RecordingListener : public IqxFormatControllerListener {
public:
    void FormatChanged() override {
        ++formatChanges;
        if (onChange) onChange();
    }
    int formatChanges = 0;
    std::function<void()> onChange;
};

// Hears both kinds of change after being added only once.
class TimeListener : public RecordingListener, public IqxFormatControllerTimeListener {
public:
    void TimeChanged() override { ++timeChanges; }
    int timeChanges = 0;
};

// The message carries the section's name in its last parameter. It is sent, not posted, so the
// listeners have been called by the time this returns.
LRESULT SendIntl(HWND AWnd, const wchar_t* ASection) {
    return SendMessageW(AWnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(ASection));
}

TEST(FormatController, HearsLocaleChangesThroughItsWindowWhileListened) {
    const qvtest::LocaleGuard locale(UsLocale());
    ShortDateFormat = L"yyyy-M-d";
    TqxFormatController controller;
    EXPECT_EQ(controller.WindowHandle(), nullptr);
    // The hyphen is not the locale's date separator, so it counts as plain text and comes out
    // quoted.
    EXPECT_EQ(controller.MaskedDateFormat(), L"yyyy'-'mm'-'dd");

    RecordingListener first;
    TimeListener second;
    controller.AddListener(&first);
    controller.AddListener(&second);
    // Adding a listener twice has no effect: one change is counted once for it, and a single
    // removal at the end is enough.
    controller.AddListener(&first);
    const HWND wnd = controller.WindowHandle();
    ASSERT_NE(wnd, nullptr);

    // Another section changes nothing.
    EXPECT_EQ(SendIntl(wnd, L"Windows"), 0);
    EXPECT_EQ(first.formatChanges, 0);

    // An application that keeps its own format settings hears nothing.
    ASSERT_NE(Application, nullptr);
    Application->SetUpdateFormatSettings(false);
    EXPECT_EQ(SendIntl(wnd, L"intl"), 0);
    // The switch belongs to the whole application, so it goes back on at once; the next "intl"
    // message depends on it.
    Application->SetUpdateFormatSettings(true);
    EXPECT_EQ(first.formatChanges, 0);
    EXPECT_EQ(ShortDateFormat, L"yyyy-M-d");

    // "intl": the settings are read again from the locale and the formats rebuilt.
    EXPECT_EQ(SendIntl(wnd, L"intl"), 0);
    EXPECT_EQ(first.formatChanges, 1);
    EXPECT_EQ(second.formatChanges, 1);
    EXPECT_NE(ShortDateFormat, L"yyyy-M-d");
    // What the system's locale holds differs between machines, so the expected formats are derived
    // from the newly read setting instead of being written out.
    TqxDateTimeFormatInfo info;
    TqxFormatController::ParseDateTimeFormat(ShortDateFormat, info);
    EXPECT_EQ(controller.MaskedDateFormat(), DisplayFormatOf(info));
    EXPECT_EQ(controller.StandardDateMask(), StandardMaskOf(info, smkDate));

    // Time changes reach only the listeners that hear them.
    EXPECT_EQ(SendMessageW(wnd, WM_TIMECHANGE, 0, 0), 0);
    EXPECT_EQ(second.timeChanges, 1);

    // A listener removed by another one while the change is told is not told.
    first.onChange = [&] { controller.RemoveListener(&second); };
    SendIntl(wnd, L"intl");
    EXPECT_EQ(first.formatChanges, 2);
    // The second listener stands after the first in the list and is taken out during the first
    // one's call, so its count stays at 1.
    EXPECT_EQ(second.formatChanges, 1);

    controller.RemoveListener(&first);
    // The second listener is already gone, so this removal empties the list, and the window goes
    // with the last listener.
    EXPECT_EQ(controller.WindowHandle(), nullptr);
    EXPECT_FALSE(IsWindow(wnd));
}

TEST(FormatController, TheInstanceIsCreatedOnFirstUse) {
    TqxFormatController* controller = FormatControllerInstance();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(FormatControllerInstance(), controller);
    EXPECT_FALSE(controller->UsePlatformDateTimeFormats());
}

}  // namespace
