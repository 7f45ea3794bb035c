// Date words with offsets against a fixed day, date texts read and written for
// two locales (damaged and out-of-range texts refused without exceptions), the
// word alternatives of the date expressions, and calendar arithmetic.
#include "controls/editcore/date_words.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/editcore/format_controller.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/resource_strings.h"
#include "tests/support/locale_guard.h"

namespace {

// Wednesday, 14 February 2024 (a leap year), 10:30.
const TDateTime kNow = EncodeDate(2024, 2, 14) + EncodeTime(10, 30, 0, 0);

// The year is fixed to 2024, the year of kNow, so Day(2, 29) is a valid date and the expected
// values don't depend on the clock.
TDateTime Day(Word AMonth, Word ADay) { return EncodeDate(2024, AMonth, ADay); }

TEST(DateWords, WordsAndOffsetsAgainstAFixedDay) {
    struct Case {
        const wchar_t* text;
        TDateTime expected;
    };
    // A weekday means its next occurrence, today included: Wednesday stays on the 14th, while
    // Tuesday, already past, gives the 20th. The ordinals instead count through the current week
    // from Sunday, so "first" goes back to the 11th. An offset that can't be read, such as +x or
    // one with too many digits, is dropped and the word still counts. "now" keeps the time of day,
    // "today" loses it.
    const Case cases[] = {
        {L"Tomorrow", Day(2, 15)},
        {L"TODAY", Day(2, 14)},
        {L"today +3", Day(2, 17)},
        {L"today+3", Day(2, 17)},
        {L"  today - 1 ", Day(2, 13)},
        {L"today -1", Day(2, 13)},
        {L"today+x", Day(2, 14)},
        {L"today+", Day(2, 14)},
        {L"todayxyz", Day(2, 14)},
        {L"today+99999999999", Day(2, 14)},
        {L"yesterday", Day(2, 13)},
        {L"Wednesday", Day(2, 14)},
        {L"monday", Day(2, 19)},
        {L"Sunday", Day(2, 18)},
        {L"Tuesday", Day(2, 20)},
        {L"Saturday+7", Day(2, 24)},
        {L"first", Day(2, 11)},
        {L"fourth", Day(2, 14)},
        {L"seventh", Day(2, 17)},
        {L"bom", Day(2, 1)},
        {L"eom", Day(2, 29)},
        {L"eom-28", Day(2, 1)},
        {L"now", kNow},
        {L"now+1", kNow + 1},
    };
    for (const Case& c : cases) {
        TDateTime date = 0;
        ASSERT_TRUE(SmartWordToDateAt(c.text, kNow, date)) << ToUtf8(c.text);
        EXPECT_DOUBLE_EQ(date, c.expected) << ToUtf8(c.text);
    }
    TDateTime date = 0;
    EXPECT_TRUE(SmartWordToDateAt(L"eom", EncodeDate(2023, 2, 3), date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2023, 2, 28));
    // Refused here are blanks, an unfinished word, an offset without a word, and a plain date,
    // which SmartTextToDate reads instead.
    for (const wchar_t* text : {L"", L"  ", L"x", L"tod", L"+3", L"3/5/2024"})
        EXPECT_FALSE(SmartWordToDateAt(text, kNow, date)) << ToUtf8(text);
}

TEST(DateWords, LongerWordsAreTriedFirst) {
    const TResourceStringHook saved = ResourceStringHook;
    // The hook renames "eom" to "bomx", so that one word begins with another, "bom". Since
    // trailing characters are ignored, as in "todayxyz", trying "bom" first would read BOMX as 1
    // February instead of 29 February.
    ResourceStringHook = [](const String& text, String& result) {
        if (text == L"eom") result = L"bomx";
    };
    TDateTime date = 0;
    EXPECT_TRUE(SmartWordToDateAt(L"BOMX", kNow, date));
    EXPECT_DOUBLE_EQ(date, Day(2, 29));
    // The blank breaks the longer word, so "bom" matches and the rest is ignored.
    EXPECT_TRUE(SmartWordToDateAt(L"bom x", kNow, date));
    EXPECT_DOUBLE_EQ(date, Day(2, 1));
    // The hook is global and must be put back for later tests. The checks above are EXPECT, not
    // ASSERT, so a failed one still reaches this line.
    ResourceStringHook = saved;
}

class DateTexts : public ::testing::Test {
protected:
    void SetUp() override {
        locale.Use(qvtest::MonthFirstLocale());
        TwoDigitYearCenturyWindow = 50;
        // Rebuilding comes after the locale and the century window are set, so the controller
        // works from the new settings.
        FormatControllerInstance()->RebuildFormats();
    }
    void TearDown() override {
        // The platform switch belongs to the controller that the tests share, so it must not stay
        // on after a test that sets it.
        FormatControllerInstance()->SetUsePlatformDateTimeFormats(false);
        FormatControllerInstance()->RebuildFormats();
    }
    // Day first with two-digit years.
    void UseDayMonthYear() {
        qvtest::TestLocale dayFirst = qvtest::DayFirstLocale();
        // The slash stands for the locale's date separator, which is why the texts written with
        // this format show points, as in 05.03.24.
        dayFirst.shortDateFormat = L"dd/mm/yy";
        locale.Use(dayFirst);
        FormatControllerInstance()->RebuildFormats();
    }
    qvtest::LocaleGuard locale;
};

TEST_F(DateTexts, ReadsDateTextsAndRefusesDamagedOnes) {
    FormatControllerInstance()->SetUsePlatformDateTimeFormats(true);
    struct Case {
        const wchar_t* text;
        bool ok;
        TDateTime expected;
    };
    // The month comes first, so 13/5/2024 is refused and not reread as 13 May. Words are expected
    // relative to Date() because SmartTextToDate takes no base day.
    const Case cases[] = {
        {L"3/5/2024", true, Day(3, 5)},
        {L"  3/5/2024 ", true, Day(3, 5)},
        {L"3/5/2024 10:30:00 AM", true, Day(3, 5) + EncodeTime(10, 30, 0, 0)},
        {L"12/31/9999", true, EncodeDate(9999, 12, 31)},
        {L"tomorrow", true, Date() + 1},
        {L"13/5/2024", false, NullDate},
        {L"2/30/2024", false, NullDate},
        {L"3/5/99999", false, NullDate},
        {L"3//2024", false, NullDate},
        {L"3/5/2024 25:00", false, NullDate},
        {L"abc", false, NullDate},
        {L"\x4ECA\x5929", false, NullDate},
        {L"99999999999/1/1", false, NullDate},
        {L"today+9999", true, Date() + 9999},
    };
    for (const Case& c : cases) {
        // The 7 is a marker: a refused text has to overwrite it with NullDate, not just return
        // false.
        TDateTime date = 7;
        EXPECT_EQ(SmartTextToDate(c.text, date), c.ok) << ToUtf8(c.text);
        EXPECT_DOUBLE_EQ(date, c.expected) << ToUtf8(c.text);
    }
    // A word beyond the last day is refused too.
    TDateTime date = 7;
    // Ten million days are over 27,000 years, past the year 9999. The offset itself is readable
    // here, so the whole text is refused, unlike the overlong offset that SmartWordToDateAt drops.
    EXPECT_FALSE(SmartTextToDate(L"today+9999999", date));
    EXPECT_EQ(date, NullDate);
    // An empty text leaves the date alone.
    date = 7;
    EXPECT_FALSE(SmartTextToDate(L"   ", date));
    EXPECT_EQ(date, 7);

    UseDayMonthYear();
    EXPECT_TRUE(SmartTextToDate(L"5.3.2024", date));
    EXPECT_DOUBLE_EQ(date, Day(3, 5));
    // 31 February is refused, not carried over to 2 March.
    EXPECT_FALSE(SmartTextToDate(L"31.2.2024", date));
    EXPECT_EQ(date, NullDate);
}

TEST_F(DateTexts, LocaleReadingTakesSeparatorsAsBlanks) {
    TDateTime date = 7;
    EXPECT_TRUE(SmartTextToDate(L"today", date));
    EXPECT_DOUBLE_EQ(date, Date());
    EXPECT_FALSE(SmartTextToDate(L"no date at all", date));
    EXPECT_EQ(date, NullDate);
    EXPECT_FALSE(SmartTextToDate(L"1/1/123456", date));
    EXPECT_EQ(date, NullDate);

    EXPECT_TRUE(PlainTextToDate(L"3/5/2024", false, date));
    EXPECT_DOUBLE_EQ(date, Day(3, 5));
    // A date without its year is refused, not completed with the current one.
    EXPECT_FALSE(PlainTextToDate(L"3/5/", false, date));
    EXPECT_EQ(date, NullDate);
    EXPECT_FALSE(PlainTextToDate(L"junk", true, date));
    EXPECT_EQ(date, NullDate);
}

TEST_F(DateTexts, WritesEditTexts) {
    const TDateTime day = Day(3, 5);
    const TDateTime withTime = day + EncodeTime(14, 7, 9, 0);
    String text = L"x";
    DateToEditText(true, false, false, text, NullDate);
    EXPECT_EQ(text, L"");
    DateToEditText(true, false, false, text, withTime);
    EXPECT_EQ(text, L"03/05/2024");
    DateToEditText(true, true, false, text, withTime);
    EXPECT_EQ(text, L"03/05/2024 02:07:09 PM");
    DateToEditText(false, false, false, text, day);
    EXPECT_EQ(text, L"3/5/2024");
    // With the first flag false the time follows the value: it is written although the second flag
    // is false, and the call above, given a whole day, wrote none.
    DateToEditText(false, false, false, text, withTime);
    EXPECT_EQ(text, L"3/5/2024 2:07:09 PM");
    // Values no calendar holds give an empty text.
    for (TDateTime bad : {1e12, -1e12, static_cast<double>(NAN)}) {
        // NAN compares false with every number, so a range check that only asks whether a value is
        // too small or too large would let it through.
        DateToEditText(true, true, false, text, bad);
        EXPECT_EQ(text, L"");
        DateToEditText(false, false, true, text, bad);
        EXPECT_EQ(text, L"");
    }

    UseDayMonthYear();
    DateToEditText(true, false, false, text, day);
    EXPECT_EQ(text, L"05.03.24");
    DateToEditText(true, true, false, text, withTime);
    EXPECT_EQ(text, L"05.03.24 14:07:09");
    DateToEditText(false, false, false, text, day);
    EXPECT_EQ(text, L"05.03.24");
    // The third flag widens the locale's two-digit year to four digits.
    DateToEditText(false, false, true, text, day);
    EXPECT_EQ(text, L"05.03.2024");
    EXPECT_EQ(DateDisplayFormat(true, day), L"dd/mm/yyyy");
    // The format is assigned without RebuildFormats, and DateDisplayFormat still follows it. Only
    // a two-letter year is doubled, in its own letter case; yyy stays as it is.
    ShortDateFormat = L"dd/MM/YY";
    EXPECT_EQ(DateDisplayFormat(true, day), L"dd/MM/YYYY");
    ShortDateFormat = L"yyy/m/d";
    EXPECT_EQ(DateDisplayFormat(true, day), L"yyy/m/d");
}

TEST(DateWords, ExtendsExpressionsByTheWords) {
    String expression = L"\\d";
    AddSmartWordsToRegExpr(expression, false);
    const String words =
        L"'today'|'yesterday'|'tomorrow'|'Sunday'|'Monday'|'Tuesday'|'Wednesday'|'Thursday'|"
        L"'Friday'|'Saturday'|'first'|'second'|'third'|'fourth'|'fifth'|'sixth'|'seventh'|'bom'|'eom'";
    // The offset is optional and takes a sign and one to four digits, so today+9999 fits and a
    // fifth digit does not.
    const String offset = L")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
    EXPECT_EQ(expression, L"(\\d)|(" + words + offset);
    expression = L"\\d";
    AddSmartWordsToRegExpr(expression, true);
    EXPECT_EQ(expression, L"(\\d)|(" + words + L"|'now'" + offset);

    // An apostrophe can't stand inside a quoted run, so the run is closed, the apostrophe escaped
    // with a backslash and a new run opened. No empty runs are written, hence nothing at all for
    // an empty text.
    EXPECT_EQ(QuoteRegExprText(L"it's"), L"'it'\\''s'");
    EXPECT_EQ(QuoteRegExprText(L"'a''"), L"\\''a'\\'\\'");
    EXPECT_EQ(QuoteRegExprText(L""), L"");
}

TEST(DateWords, CalendarArithmetic) {
    struct MoveCase {
        Integer year, month, count, expectedYear, expectedMonth;
    };
    // Counted in months, January 2000 is 2000 * 12 + 0 = 24000; less 13 gives 23987 = 1998 * 12 +
    // 11, December 1998.
    const MoveCase moves[] = {{2000, 1, -13, 1998, 12}, {2000, 12, 1, 2001, 1},  {2000, 6, 0, 2000, 6},
                              {2000, 6, 30, 2002, 12},  {2000, 6, -6, 1999, 12}, {2000, 6, 7, 2001, 1}};
    for (const MoveCase& c : moves) {
        Integer year = c.year;
        Integer month = c.month;
        MoveMonths(year, month, c.count);
        EXPECT_EQ(year, c.expectedYear) << c.count;
        EXPECT_EQ(month, c.expectedMonth) << c.count;
    }
    Integer year = 2000;
    Integer month = 1;
    MoveToPreviousMonth(year, month);
    // Year and month are compared as one number, so a month that wraps without its year shows up.
    EXPECT_EQ(year * 100 + month, 199912);
    MoveToNextMonth(year, month);
    EXPECT_EQ(year * 100 + month, 200001);
    month = 12;
    MoveToNextMonth(year, month);
    EXPECT_EQ(year * 100 + month, 200101);

    EXPECT_TRUE(YearIsLeap(2000));
    EXPECT_TRUE(YearIsLeap(2024));
    // A century year is a leap year only when divisible by 400, so 2000 is one and 1900 is not.
    EXPECT_FALSE(YearIsLeap(1900));
    EXPECT_FALSE(YearIsLeap(2023));
    EXPECT_EQ(MonthDayCount(2024, 2), 29);
    EXPECT_EQ(MonthDayCount(1900, 2), 28);
    EXPECT_EQ(MonthDayCount(2023, 4), 30);
    EXPECT_EQ(MonthDayCount(2023, 12), 31);
    EXPECT_EQ(ClampDayToMonth(2023, 2, 31), 28);
    EXPECT_EQ(ClampDayToMonth(2023, 2, 0), 1);
    EXPECT_EQ(ClampDayToMonth(2023, 2, -5), 1);
    EXPECT_EQ(ClampDayToMonth(2023, 2, 12), 12);
    EXPECT_EQ(DateElement(0, Day(3, 5)), 2024);
    EXPECT_EQ(DateElement(1, Day(3, 5)), 3);
    EXPECT_EQ(DateElement(7, Day(3, 5)), 5);
    // This lies before day zero of TDateTime, 30 December 1899, so the smallest valid date is a
    // negative number.
    EXPECT_DOUBLE_EQ(MinimumDate, EncodeDate(100, 1, 1));
}

}  // namespace
