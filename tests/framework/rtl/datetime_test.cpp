/*
 * Checks date and time encoding, formatting and parsing against fixed tables, against what Windows
 * computes for the same moment, and by round trips through text. The format settings are shared
 * globals: the fixture loads the machine's names and then lays a fixed month-first layout over
 * them, and several tests switch the layout midway, so the statements in a test depend on their
 * order. Checks that depend on the current date take their clock readings inside RunOnOneDay and
 * compare afterwards.
 */
#include "framework/rtl/win32.h"
#include <oleauto.h>

#include "framework/rtl/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/format_settings.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

class DateTimeTest : public ::testing::Test {
protected:
    // Month-first with slashes and a 12-hour clock, or day-first with points and 24 hours.
    qvtest::LocaleGuard locale;
    // GetFormatSettings has to run before locale.Use, because it loads the machine's own date and
    // time layout as well as the names and would replace the fixed one.
    void SetUp() override {
        GetFormatSettings();  // English names from the test machine's locale
        locale.Use(qvtest::MonthFirstLocale());
        TwoDigitYearCenturyWindow = 50;
    }
};

TEST_F(DateTimeTest, EncodeAndDecode) {
    struct Case {
        Word y, m, d;
        // Days counted from 30 December 1899, negative before it.
        double serial;
        // 1 for Sunday up to 7 for Saturday.
        Word dayOfWeek;
    };
    // Takes in day zero and both its sides, the leap day of a century year, and the first and last
    // dates of years 1 to 9999.
    const Case cases[] = {
        {1899, 12, 30, 0, 7},   {1900, 1, 1, 2, 2},    {1899, 12, 29, -1, 6},      {2000, 2, 29, 36585, 3},
        {2024, 3, 9, 45360, 7}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        Word y, m, d;
        DecodeDate(c.serial, y, m, d);
        // Packs the date into one number, 20240309 for 9 March 2024, so a single comparison covers
        // all three fields.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
        EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek);
        // The automation layer agrees on the day numbers.
        SYSTEMTIME st{};
        st.wYear = c.y;
        st.wMonth = c.m;
        st.wDay = c.d;
        double ole = 0;
        // OLE dates begin at year 100, so the year 1 row is checked against the table only.
        if (c.y >= 100) {
            ASSERT_TRUE(SystemTimeToVariantTime(&st, &ole));
            EXPECT_EQ(ole, c.serial);
        }
    }
    TDateTime date;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, date));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, date));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, date));
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    // A century year is a leap year only when 400 divides it: 2000 is one, 1900 is not.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));

    const TDateTime time = EncodeTime(13, 45, 30, 250);
    Word h, n, s, ms;
    DecodeTime(time, h, n, s, ms);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 13 * 10000000 + 45 * 100000 + 30 * 1000 + 250);
    DecodeTime(-1.25, h, n, s, ms);  // before 1899 the fraction still counts forward
    EXPECT_EQ(h, 6);
    Word y, m, d;
    // The day comes from the whole part cut toward zero: -1.25 gives -1, 29 December 1899.
    // Rounding down to -2 would give the 28th.
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(d, 29);
    // Hour 24 stands only for the exact end of the day, 1.0; one second more is refused.
    EXPECT_THROW(EncodeTime(24, 0, 1, 0), EConvertError);
    EXPECT_EQ(EncodeTime(24, 0, 0, 0), 1.0);

    // A day the target month lacks is pulled back to its last day, so 31 January becomes 29
    // February. The other two cases cross a year boundary backwards and forwards, the last keeping
    // its time of day.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 15), -14), EncodeDate(2023, 1, 15));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 12, 1) + 0.5, 1), EncodeDate(2025, 1, 1) + 0.5);
    TDateTime now = 0, today = 0;
    // Both readings must fall on the same day, or the whole part of now could differ from today.
    // The lambda only assigns, so running it again just replaces the pair.
    qvtest::RunOnOneDay([&] {
        now = Now();
        today = Date();
    });
    EXPECT_EQ(std::trunc(now), today);
    EXPECT_LT(Time(), 1.0);
}

// The platform's date and time pictures next to ours, with the locale's names.
TEST_F(DateTimeTest, FormatMatchesThePlatform) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 9;
    st.wHour = 14;
    st.wMinute = 5;
    st.wSecond = 7;
    // SYSTEMTIME counts from Sunday as 0, so Saturday is 6 here but 7 in DayOfWeek.
    st.wDayOfWeek = 6;
    const TDateTime value = EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 7, 0);
    struct Case {
        const wchar_t* ours;
        const wchar_t* picture;
        bool time;
    };
    // Windows tells months from minutes by case, M against m. Our patterns use m for months and n
    // for minutes, but m straight after an hour also means minutes, as in h:mm:ss. Our h is a
    // 24-hour one unless the pattern has an am/pm marker, hence H in the pictures.
    const Case cases[] = {
        {L"d/m/yy", L"d/M/yy", false},         {L"dd/mm/yyyy", L"dd/MM/yyyy", false},
        {L"ddd, mmm d", L"ddd, MMM d", false}, {L"dddd d mmmm yyyy", L"dddd d MMMM yyyy", false},
        {L"h:nn:ss", L"H:mm:ss", true},        {L"hh:nn am/pm", L"hh:mm tt", true},
        {L"h:mm:ss", L"H:mm:ss", true},
    };
    for (const Case& c : cases) {
        wchar_t buffer[100];
        if (c.time)
            GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, c.picture, buffer, 100);
        else
            GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, c.picture, buffer, 100);
        String expected = buffer;
        if (String(c.ours).find(L"am/pm") != String::npos) {
            for (wchar_t& ch : expected) ch = static_cast<wchar_t>(towlower(ch));  // am/pm keeps the pattern's case
        }
        EXPECT_EQ(FormatDateTime(c.ours, value), expected) << ToUtf8(c.ours);
    }
}

TEST_F(DateTimeTest, FormatPatterns) {
    const TDateTime value = EncodeDate(2024, 3, 9) + EncodeTime(9, 5, 7, 45);
    // Fixed names make the table independent of the machine's language. Both columns expect them,
    // so switching the layout must leave the names alone.
    ShortMonthNames[3] = L"Mar";
    LongMonthNames[3] = L"March";
    ShortDayNames[7] = L"Sat";
    LongDayNames[7] = L"Saturday";
    struct Case {
        const wchar_t* pattern;
        const wchar_t* monthFirst;
        const wchar_t* dayFirst;
    };
    // A slash becomes the layout's date separator, while a hyphen and unknown letters such as x
    // and q are copied. An empty pattern acts like c. The marker ampm prints the layout's own
    // strings, which are empty for day-first, so "hh ampm" ends in a bare space there; am/pm and
    // a/p print in both layouts.
    const Case cases[] = {
        {L"yyyy/mm/dd", L"2024/03/09", L"2024.03.09"},
        {L"yyyy-mm-dd", L"2024-03-09", L"2024-03-09"},
        {L"YY M D", L"24 3 9", L"24 3 9"},
        {L"y", L"24", L"24"},
        {L"mmm mmmm ddd dddd", L"Mar March Sat Saturday", L"Mar March Sat Saturday"},
        {L"ddddd", L"3/9/2024", L"09.03.2024"},
        {L"dddddd", L"Saturday, March 9, 2024", L"9. March 2024"},
        {L"c", L"3/9/2024 9:05:07 AM", L"09.03.2024 09:05:07"},
        {L"", L"3/9/2024 9:05:07 AM", L"09.03.2024 09:05:07"},
        {L"t", L"9:05 AM", L"09:05"},
        {L"tt", L"9:05:07 AM", L"09:05:07"},
        {L"h:m:s.z", L"9:5:7.45", L"9:5:7.45"},
        {L"hh:nn:ss.zzz", L"09:05:07.045", L"09:05:07.045"},
        {L"h a/p", L"9 a", L"9 a"},
        {L"h AM/PM", L"9 AM", L"9 AM"},
        {L"hh ampm", L"09 AM", L"09 "},
        {L"'yyyy' \"mm\" yyyy", L"yyyy mm 2024", L"yyyy mm 2024"},
        {L"d-x-q", L"9-x-q", L"9-x-q"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, value), c.monthFirst) << ToUtf8(c.pattern);
    locale.Use(qvtest::DayFirstLocale());
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, value), c.dayFirst) << ToUtf8(c.pattern);

    locale.Use(qvtest::MonthFirstLocale());
    const TDateTime afternoon = EncodeDate(2024, 3, 9) + EncodeTime(12, 30, 0, 0);
    const TDateTime midnight = EncodeDate(2024, 3, 9);
    // On the 12-hour clock both noon and midnight show as 12, so only the marker tells them apart.
    EXPECT_EQ(FormatDateTime(L"h:nn am/pm", afternoon), L"12:30 pm");
    EXPECT_EQ(FormatDateTime(L"h:nn AMPM", midnight), L"12:00 AM");
    // A quarter of a day is six hours: 12:30 becomes 18:30.
    EXPECT_EQ(FormatDateTime(L"hh:nn", afternoon + 0.25), L"18:30");
    EXPECT_EQ(DateToStr(midnight), L"3/9/2024");
    EXPECT_EQ(TimeToStr(afternoon), L"12:30:00 PM");
    EXPECT_EQ(DateTimeToStr(midnight), L"3/9/2024");  // no time part, no time
    EXPECT_EQ(DateTimeToStr(afternoon), L"3/9/2024 12:30:00 PM");
}

TEST_F(DateTimeTest, TextToDateInTheLocalesOrder) {
    // y: the year given; two digits stand for a year near this one, none for this year.
    struct Case {
        const wchar_t* text;
        bool valid;
        int y;
        Word m, d;
    };
    // Lies outside both the two-digit and the full years in the table.
    constexpr int kThisYear = -1;
    // Outer spaces are accepted, but a wrong separator, trailing text or a lone number is not.
    // 13/1/2024 fails rather than being read as day-first.
    const Case monthFirst[] = {
        {L"3/9/2024", true, 2024, 3, 9}, {L" 03/09/2024 ", true, 2024, 3, 9},
        {L"12/31/99", true, 99, 12, 31}, {L"1/2/30", true, 30, 1, 2},
        {L"3/9", true, kThisYear, 3, 9}, {L"13/1/2024", false, 0, 0, 0},
        {L"2/30/2024", false, 0, 0, 0},  {L"3-9-2024", false, 0, 0, 0},
        {L"", false, 0, 0, 0},           {L"3/9/2024x", false, 0, 0, 0},
        {L"3", false, 0, 0, 0},
    };
    // The century window: a two-digit year is the one of the hundred years from
    // 50 back that ends in those digits.
    TwoDigitYearCenturyWindow = 50;
    std::vector<bool> valid;
    std::vector<TDateTime> dates;
    // The lambda clears both vectors first, so a repeated run leaves one result per case. Checks
    // wait until after it, where today is the day the texts were parsed on.
    const SYSTEMTIME today = qvtest::RunOnOneDay([&] {
        valid.clear();
        dates.clear();
        for (const Case& c : monthFirst) {
            TDateTime date = -1;
            valid.push_back(TryStrToDate(c.text, date));
            dates.push_back(date);
        }
    });
    for (size_t i = 0; i < std::size(monthFirst); ++i) {
        const Case& c = monthFirst[i];
        EXPECT_EQ(valid[i], c.valid) << ToUtf8(c.text);
        if (c.valid) {
            Word year = 0, month = 0, day = 0;
            DecodeDate(dates[i], year, month, day);
            EXPECT_EQ(month, c.m) << ToUtf8(c.text);
            EXPECT_EQ(day, c.d) << ToUtf8(c.text);
            // Must come before the two-digit test, since -1 is also below 100.
            if (c.y == kThisYear) {
                EXPECT_EQ(year, today.wYear) << ToUtf8(c.text);
            } else if (c.y < 100) {
                EXPECT_EQ(year % 100, c.y) << ToUtf8(c.text);
                // The range holds exactly one hundred years, so each two-digit ending occurs once.
                // With 2024 as the current year it runs from 1974 to 2073: 99 means 1999 and 30
                // means 2030.
                EXPECT_GE(year, today.wYear - 50) << ToUtf8(c.text);
                EXPECT_LT(year, today.wYear + 50) << ToUtf8(c.text);
            } else {
                EXPECT_EQ(year, c.y) << ToUtf8(c.text);
            }
        } else {
            EXPECT_THROW(StrToDate(c.text), EConvertError);
        }
    }
    locale.Use(qvtest::DayFirstLocale());
    EXPECT_EQ(StrToDate(L"09.03.2024"), EncodeDate(2024, 3, 9));
    EXPECT_THROW(StrToDate(L"3/9/2024"), EConvertError);
    EXPECT_EQ(StrToDateTime(L"09.03.2024 14:05"), EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 0, 0));
    EXPECT_EQ(StrToDateDef(L"bad", 7), 7);
    try {
        StrToDate(L"bad");
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), L"'bad' is not a valid date");
    }
    // The field order comes from ShortDateFormat and the separator from DateSeparator, so the
    // slashes in the format match hyphens in the text.
    ShortDateFormat = L"yyyy/mm/dd";
    DateSeparator = L'-';
    EXPECT_EQ(StrToDate(L"2024-03-09"), EncodeDate(2024, 3, 9));
}

TEST_F(DateTimeTest, TextToTime) {
    struct Case {
        const wchar_t* text;
        bool valid;
        Word h, n, s, ms;
    };
    // A lone hour needs an AM or PM marker, which may stand on either side. 12 am is hour 0, and
    // 13 with PM is refused. The digits after the point are a decimal fraction, so .5 is 500
    // milliseconds. 24:00 is refused here although EncodeTime takes it.
    const Case cases[] = {
        {L"14:05", true, 14, 5, 0, 0},      {L"14:05:07", true, 14, 5, 7, 0}, {L"2:05 PM", true, 14, 5, 0, 0},
        {L"12:00 am", true, 0, 0, 0, 0},    {L"PM 1:30", true, 13, 30, 0, 0}, {L"9 AM", true, 9, 0, 0, 0},
        {L"1:02:03.5", true, 1, 2, 3, 500}, {L"24:00", false, 0, 0, 0, 0},    {L"10:60", false, 0, 0, 0, 0},
        {L"13:00 PM", false, 0, 0, 0, 0},   {L"10", false, 0, 0, 0, 0},       {L"10:x", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TDateTime time = -1;
        EXPECT_EQ(TryStrToTime(c.text, time), c.valid) << ToUtf8(c.text);
        if (c.valid) {
            // The tolerance is in days, about 0.09 milliseconds, so an error of one millisecond
            // still fails.
            EXPECT_NEAR(time, EncodeTime(c.h, c.n, c.s, c.ms), 1e-9) << ToUtf8(c.text);
        } else {
            EXPECT_THROW(StrToTime(c.text), EConvertError);
        }
    }
    // Without a date the result is the time fraction alone, on day zero.
    EXPECT_EQ(StrToDateTime(L"10:30"), EncodeTime(10, 30, 0, 0));
    EXPECT_THROW(StrToDateTime(L"3/9/2024 25:00"), EConvertError);
    // Round trip of every layout through the text.
    const TDateTime value = EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 7, 0);
    // The value has whole seconds because neither layout prints milliseconds; a fraction of a
    // second would be lost in the text.
    for (const qvtest::TestLocale* use : {&qvtest::MonthFirstLocale(), &qvtest::DayFirstLocale()}) {
        locale.Use(*use);
        EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value);
    }
}

TEST_F(DateTimeTest, SettingsComeFromTheLocale) {
    // Replaces the month-first layout from SetUp with the machine's own, which the rest of the
    // test compares with Windows.
    GetFormatSettings();
    wchar_t buffer[100];
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 100);
    EXPECT_EQ(DecimalSeparator, buffer[0]);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1, buffer, 100);
    EXPECT_EQ(LongMonthNames[1], buffer);
    // Windows numbers day names from Monday, LongDayNames from Sunday, so name 7 belongs at index
    // 1.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME7, buffer, 100);  // the locale's Sunday
    EXPECT_EQ(LongDayNames[1], buffer);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, buffer, 100);
    EXPECT_EQ(TimeAMString, buffer);
    // The locale's own short date picture gives the locale's own text.
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 9;
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 100);
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 9)), buffer);
    st.wHour = 14;
    st.wMinute = 5;
    st.wSecond = 7;
    // With no picture and no flags Windows uses the locale's default time format, seconds
    // included, which TimeToStr must match.
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, 100);
    EXPECT_EQ(TimeToStr(EncodeTime(14, 5, 7, 0)), buffer);
    EXPECT_EQ(StrToDate(DateToStr(EncodeDate(2024, 3, 9))), EncodeDate(2024, 3, 9));
}

}  // namespace
