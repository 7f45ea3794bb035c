/*
 * Checks how numbers become text and text becomes numbers, for floating point, Currency and
 * decimal values. Results are held against independent sources where there is one: the platform's
 * own formatting, the decimal route and the C library. Tables of expected texts cover the
 * remaining cases. Separators and currency layouts are global settings that the functions read
 * when called, so a test switches them through the fixture's locale member and must do so before
 * the call it concerns.
 */
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "framework/rtl/currency.h"
#include "framework/rtl/decimal.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format.h"
#include "framework/rtl/format_settings.h"
#include "tests/support/locale_guard.h"

namespace {

// The test framework builds a new fixture for each test, so each one starts with the month-first
// settings, whatever the test before it switched to.
class NumberFormatTest : public ::testing::Test {
protected:
    // A point or a comma as decimal separator.
    qvtest::LocaleGuard locale{qvtest::MonthFirstLocale()};
};

// What the platform's number formatting makes of `value` with our separators.
String PlatformNumber(double value, int decimals) {
    // The structure takes separators as strings, so each character gets a terminating zero.
    wchar_t decimal[2] = {DecimalSeparator, 0};
    wchar_t thousand[2] = {ThousandSeparator, 0};
    // The fixed numbers ask for a leading zero, groups of three digits and a minus sign directly
    // before the number.
    NUMBERFMTW format{static_cast<UINT>(decimals), 1, 3, decimal, thousand, 1};
    wchar_t buffer[100];
    wchar_t input[64];
    // The platform call wants plain text with a point and no grouping. Four more decimals than
    // needed are passed on so that the platform does the rounding: -1234567.891 with 2 decimals
    // goes in as -1234567.891000.
    swprintf(input, 64, L"%.*f", decimals + 4, value);
    const int length = GetNumberFormatW(LOCALE_INVARIANT, 0, input, &format, buffer, 100);
    // On failure the buffer holds nothing useful; a "?" makes the comparison fail visibly.
    return length > 0 ? String(buffer) : L"?";
}

String PlatformCurrency(double value, int decimals) {
    wchar_t decimal[2] = {DecimalSeparator, 0};
    wchar_t thousand[2] = {ThousandSeparator, 0};
    // The structure needs a pointer to writable text, so the symbol is copied; the copy must live
    // until the call is done.
    String symbol = CurrencyString;
    // Both layout numbers are taken from the globals on each call, which is what lets the tests
    // step through the layouts by assignment.
    CURRENCYFMTW format{
        static_cast<UINT>(decimals), 1, 3, decimal, thousand, NegCurrFormat, CurrencyFormat, symbol.data()};
    wchar_t buffer[100];
    wchar_t input[64];
    swprintf(input, 64, L"%.*f", decimals + 4, value);
    const int length = GetCurrencyFormatW(LOCALE_INVARIANT, 0, input, &format, buffer, 100);
    return length > 0 ? String(buffer) : L"?";
}

TEST_F(NumberFormatTest, NumberAndCurrencyLayoutsMatchThePlatform) {
    const double values[] = {0, 1, -1, 0.5, 1234.5, -1234567.891, 987.654, 1e9, 0.004, -0.5};
    for (const qvtest::TestLocale* use : {&qvtest::MonthFirstLocale(), &qvtest::DayFirstLocale()}) {
        // Expected and actual text read the same globals, so one switch changes both sides.
        locale.Use(*use);
        for (double value : values) {
            for (int decimals : {0, 2, 3}) {
                EXPECT_EQ(FloatToStrF(value, ffNumber, 18, decimals), PlatformNumber(value, decimals))
                    << value << " " << decimals;
                EXPECT_EQ(FloatToStrF(value, ffCurrency, 18, decimals), PlatformCurrency(value, decimals))
                    << value << " " << decimals;
            }
            EXPECT_EQ(Format(L"%.2n", {value}), PlatformNumber(value, 2));
            EXPECT_EQ(Format(L"%m", {value}), PlatformCurrency(value, 2));
        }
    }
    // A carry into a new group of digits is grouped (the platform under test leaves
    // "1000" there, so this case is checked on its own).
    locale.Use(qvtest::MonthFirstLocale());
    // Grouping must follow rounding: 999.996 has three integer digits, but rounds to 1000.00,
    // which needs a separator.
    EXPECT_EQ(FloatToStrF(999.996, ffNumber, 18, 2), L"1,000.00");
    EXPECT_EQ(FloatToStrF(-999999.5, ffNumber, 18, 0), L"-1,000,000");
    // Goes through all sixteen negative layouts of the platform; the loop after it does the same
    // for the four positive ones.
    for (int layout = 0; layout < 16; ++layout) {
        NegCurrFormat = static_cast<Byte>(layout);
        EXPECT_EQ(FloatToStrF(-12.5, ffCurrency, 18, 2), PlatformCurrency(-12.5, 2)) << layout;
    }
    for (int layout = 0; layout < 4; ++layout) {
        CurrencyFormat = static_cast<Byte>(layout);
        EXPECT_EQ(FloatToStrF(12.5, ffCurrency, 18, 2), PlatformCurrency(12.5, 2)) << layout;
    }
}

TEST_F(NumberFormatTest, FloatToStrLayouts) {
    // One value with its expected text under each of the two decimal separators.
    struct Case {
        Extended value;
        TFloatFormat format;
        int precision, digits;
        const wchar_t* point;
        const wchar_t* comma;
    };
    // In the general layout, precision limits the significant digits and digits sets the least
    // number of exponent digits: 2.5e-7 with 3 gives E-007. It changes to an exponent when the
    // integer part needs more digits than the precision, so 1e15 with its 16 digits does at 15,
    // and for small values such as 1e-5, though not yet at 0.0001. The exponent layout counts the
    // digit before the point too: 12345 at 4 is 1.235E+04. A fixed layout falls back to the
    // general one when the number is too large for the precision, as 1e20 is.
    const Case cases[] = {
        {0, ffGeneral, 15, 0, L"0", L"0"},
        {0.1, ffGeneral, 15, 0, L"0.1", L"0,1"},
        {1.0 / 3, ffGeneral, 15, 0, L"0.333333333333333", L"0,333333333333333"},
        {-2.5, ffGeneral, 15, 0, L"-2.5", L"-2,5"},
        {123456789012345.0, ffGeneral, 15, 0, L"123456789012345", L"123456789012345"},
        {1e15, ffGeneral, 15, 0, L"1E15", L"1E15"},
        {1e-5, ffGeneral, 15, 0, L"1E-5", L"1E-5"},
        {0.0001, ffGeneral, 15, 0, L"0.0001", L"0,0001"},
        {1.5e300, ffGeneral, 15, 3, L"1.5E300", L"1,5E300"},
        {2.5e-7, ffGeneral, 15, 3, L"2.5E-007", L"2,5E-007"},
        {12345, ffExponent, 4, 2, L"1.235E+04", L"1,235E+04"},
        {-0.00012345, ffExponent, 3, 0, L"-1.23E-4", L"-1,23E-4"},
        {0, ffExponent, 3, 2, L"0.00E+00", L"0,00E+00"},
        {2.675, ffFixed, 15, 2, L"2.68", L"2,68"},   // rounded by its 15 significant digits
        {0.125, ffFixed, 15, 2, L"0.13", L"0,13"},   // halves away from zero
        {-0.001, ffFixed, 15, 2, L"0.00", L"0,00"},  // no sign on a zero
        {1234567.891, ffNumber, 15, 2, L"1,234,567.89", L"1.234.567,89"},
        {1e20, ffFixed, 15, 2, L"1E20", L"1E20"},
        {9.999, ffFixed, 15, 2, L"10.00", L"10,00"},
    };
    for (const bool comma : {false, true}) {
        locale.Use(comma ? qvtest::DayFirstLocale() : qvtest::MonthFirstLocale());
        for (const Case& c : cases) {
            EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), comma ? c.comma : c.point)
                << static_cast<double>(c.value);
        }
    }
    // The comma settings from the last round are still in force; these names do not depend on
    // them.
    EXPECT_EQ(FloatToStr(INFINITY), L"INF");
    EXPECT_EQ(FloatToStr(-INFINITY), L"-INF");
    EXPECT_EQ(FloatToStr(NAN), L"NAN");
}

// The general layout is worked out with integers for most values; it must give
// the text the decimal route gives, at every precision and with either separator.
TEST_F(NumberFormatTest, GeneralLayoutAgreesWithTheDecimalRoute) {
    // Chosen around the places where the integer method has to take care: powers of ten, values
    // just below them that round up to one, and whole numbers of 15 to 19 digits.
    std::vector<Extended> values = {
        0.01L, 0.0099999L, 0.1L, 0.5L, 1, 9.5L, 10, 18.9L, 100.5L, 37.8L, 0.125L, 2.675L, 999999999999999.5L,
        9.9999999999999995L, 99.999999999999999L, 1e15L, 1e16L, 1e17L, 999999999999999999.0L, 1e18L, 123456.0L / 7,
        // Halfway at the 18th digit: a half to even.
        123456789012345677.5L, 123456789012345678.5L, 100000000000000000.5L, 1.0L / 3, 2.0L / 3};
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 4000; ++i) {
        // With the top bit set the significand lies between 2^63 and 2^64. The scale below runs
        // from 2^-70 to 2^1, so the values go from 2^-7 up to about 2^65.
        const uint64_t significand = random() | (1ull << 63);
        const int exponent = static_cast<int>(random() % 72) - 70;  // about 2^-70 up to 2^65
        values.push_back(std::ldexp(static_cast<Extended>(significand), exponent));
        values.push_back(std::round(values.back()));
        values.push_back(std::round(values.back() * 1000) / 1000);
    }
    for (const bool comma : {false, true}) {
        locale.Use(comma ? qvtest::DayFirstLocale() : qvtest::MonthFirstLocale());
        for (Extended value : values) {
            for (int precision : {1, 2, 7, 15, 17, 18}) {
                for (Extended signed_ : {value, -value}) {
                    // The slower route serves as the reference: the value is first turned into 18
                    // decimal digits, then laid out from those.
                    const String expected = BcdToStrF(FloatToDecimal(signed_, 18), ffGeneral, precision, 0);
                    // Stops at the first difference, as one mistake could otherwise report
                    // thousands of values.
                    ASSERT_EQ(FloatToStrF(signed_, ffGeneral, precision, 0), expected)
                        << static_cast<double>(signed_) << " precision " << precision;
                }
            }
        }
    }
}

// Short numbers are read with integers; every text must read as the C library
// reads it (half to even, to the last bit).
TEST_F(NumberFormatTest, NumberTextsReadAsTheCLibraryReadsThem) {
    std::vector<std::string> texts = {"0.1", "18.9", "100.5", "1e-5", "123456789012345678.9", "0.0000000000000000001",
                                      "9999999999999999999", "1.8446744073709551615e19", "5e-324", "1e4000",
                                      // Halfway between two values: to the even one.
                                      "36893488147419103230", "36893488147419103250", "73786976294838206470"};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // One to 22 digits. A 64-bit integer holds at most 20, so the texts include some too long
        // to be gathered in one.
        const int count = 1 + static_cast<int>(random() % 22);
        std::string digits;
        for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + random() % 10);
        // The point may stand before the first digit or after the last one.
        const int point = static_cast<int>(random() % (count + 1));
        std::string text = (random() % 4 == 0 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
        // Puts a zero before a leading point: "271" with the point at 0 gives ".271" and then
        // "0.271", and a minus sign stays in front.
        if (point == 0) text.insert(text.find('.'), "0");
        // About a third of the texts get an exponent between -20 and 20.
        if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 41) - 20);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        Extended value = 0;
        const bool read = TextToFloat(String(text.begin(), text.end()), value);
        const Extended expected = std::strtold(text.c_str(), nullptr);
        // Where the C library overflows to infinity, TextToFloat has to report failure instead.
        if (!std::isfinite(expected)) {
            EXPECT_FALSE(read) << text;
            continue;
        }
        ASSERT_TRUE(read) << text;
        // Compared exactly and not within a tolerance, since a difference in the last bit is what
        // this test looks for.
        ASSERT_EQ(value, expected) << text;
    }
}

TEST_F(NumberFormatTest, FormatFloatPatterns) {
    struct Case {
        const wchar_t* pattern;
        Extended value;
        const wchar_t* expected;
    };
    // Sections after a semicolon serve negative numbers and zero. The choice follows the rounded
    // result: -0.001 shows as zero under two decimals and takes the third section. An empty second
    // section falls back to the first with a minus sign, so -3 gives -3.00. With two zeros before
    // the point, 12345 becomes 12.3E+3. A comma anywhere among the digits turns on grouping,
    // quoted text is copied as it is, and an empty pattern gives the general layout.
    const Case cases[] = {
        {L"0.00", 1234.567, L"1234.57"},
        {L"#,##0.00", 1234567.891, L"1,234,567.89"},
        {L"#,##0.00", -1234.5, L"-1,234.50"},
        {L"#.##", 0.5, L".5"},
        {L"0.##", 1, L"1"},
        {L"0.0#", 1.234, L"1.23"},
        {L"000", 7, L"007"},
        {L"#", 0, L""},
        {L"0", 2.5, L"3"},
        {L"0", -2.5, L"-3"},
        {L"0.00", 0.125, L"0.13"},
        {L"0.00E+00", 12345, L"1.23E+04"},
        {L"0.00E-00", 12345, L"1.23E04"},
        {L"0.0e+0", 0.000123, L"1.2e-4"},
        {L"00.0E+0", 12345, L"12.3E+3"},
        {L"'Value: '0.0", 3.14159, L"Value: 3.1"},
        {L"\"#\"0", 5, L"#5"},
        {L"0.0 kHz", 12.345, L"12.3 kHz"},
        {L"0.00;(0.00)", -5, L"(5.00)"},
        {L"0.00;(0.00);'zero'", 0, L"zero"},
        {L"0.00;(0.00);'zero'", -0.001, L"zero"},
        {L"0.00;;'zero'", -3, L"-3.00"},
        {L"0.0", -0.01, L"0.0"},
        {L"#,##0", 999999.6, L"1,000,000"},
        {L"", 1.5, L"1.5"},
        {L"0.000", 1e-10, L"0.000"},
        {L",0.", 1234, L"1,234"},
        {L",0.00", 1234.5, L"1,234.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern;
    // The point and comma in a pattern are fixed marks; the output uses the separators of the
    // locale.
    locale.Use(qvtest::DayFirstLocale());
    EXPECT_EQ(FormatFloat(L"#,##0.00", 1234567.891), L"1.234.567,89");
    EXPECT_EQ(FormatFloat(L"0.00", 0.5), L"0,50");
}

TEST_F(NumberFormatTest, FormatSpecifiers) {
    struct Case {
        const wchar_t* format;
        std::vector<FormatArg> args;
        const wchar_t* expected;
    };
    int anchor = 0;
    // An explicit index also moves the place where counting continues: after %1:s and %0:s a plain
    // %s takes argument 1, giving "b a b". A star takes width or precision from the arguments
    // ahead of the value, so 8, 1 and 3.14159 give "3.1" padded to eight places. For %d the
    // precision is the least number of digits, for %s the most characters, and for %e the
    // significant digits. %u shows -1 as 2^32 - 1.
    const Case cases[] = {
        {L"%d items", {42}, L"42 items"},
        {L"%5d|%-5d|", {42, 42}, L"   42|42   |"},
        {L"%.4d", {-42}, L"-0042"},
        {L"%d", {3000000000LL}, L"3000000000"},
        {L"%u", {-1}, L"4294967295"},
        {L"%x %.4x", {255, 10}, L"FF 000A"},
        {L"%x", {-1}, L"FFFFFFFF"},
        {L"%s and %s", {L"this", String(L"that")}, L"this and that"},
        {L"%.3s", {L"abcdef"}, L"abc"},
        {L"%-6s|%6s", {L"ab", L"cd"}, L"ab    |    cd"},
        {L"%1:s %0:s %s", {L"a", L"b"}, L"b a b"},
        {L"%*d", {4, 7}, L"   7"},
        {L"%-*.*f|", {8, 1, 3.14159}, L"3.1     |"},
        {L"%f", {1.0 / 3}, L"0.33"},
        {L"%.0f", {2.5}, L"3"},
        {L"%2.2f", {12.345}, L"12.35"},
        {L"%e", {1234.5}, L"1.23450000000000E+003"},
        {L"%.3e", {-0.000125}, L"-1.25E-004"},
        {L"%g", {0.1}, L"0.1"},
        {L"%g", {1e20}, L"1E020"},
        {L"%.3g", {1234.5}, L"1.23E003"},
        {L"%n", {1234567.5}, L"1,234,567.50"},
        {L"%.0n", {-1234.5}, L"-1,235"},
        {L"%m", {Currency(-12.5)}, L"-$12.50"},
        {L"%f", {Currency(2.25)}, L"2.25"},
        {L"100%%", {}, L"100%"},
        {L"%c", {}, nullptr},
    };
    (void)anchor;
    for (const Case& c : cases) {
        if (!c.expected) continue;
        EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
    }
    void* pointer = reinterpret_cast<void*>(0x1234ABCD);
    // Sixteen hexadecimal digits, the width of a 64-bit address.
    EXPECT_EQ(Format(L"%p", {pointer}), L"000000001234ABCD");
    locale.Use(qvtest::DayFirstLocale());
    EXPECT_EQ(Format(L"%.2f|%n", {1.5, 1234.5}), L"1,50|1.234,50");
}

TEST_F(NumberFormatTest, FormatErrorsNameTheFormat) {
    // Covers missing arguments, wrong types, an unknown letter, specifiers that end too soon, an
    // index past the last argument and text where a star needs a number. Types are not converted:
    // an integer is refused by %f as well as by %s.
    const std::pair<const wchar_t*, std::vector<FormatArg>> bad[] = {
        {L"%d", {}}, {L"%d", {L"text"}}, {L"%s", {5}},   {L"%f", {5}},        {L"%q", {5}},
        {L"%", {}},  {L"%5", {5}},       {L"%2:d", {1}}, {L"%*d", {L"x", 5}}, {L"%p", {5}},
    };
    for (const auto& [format, args] : bad) {
        try {
            Format(format, args);
            ADD_FAILURE() << "no error for " << ToUtf8(format);
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), L"Format '" + String(format) + L"' invalid or incompatible with argument");
        }
    }
}

TEST_F(NumberFormatTest, TextToFloatInBothLocales) {
    struct Case {
        const wchar_t* text;
        bool valid;
        double value;
    };
    // Blanks around the number, a leading point and a trailing point are accepted. Group
    // separators are not, so "1,000.5" fails, and neither is an exponent without digits or a
    // number too large to hold.
    const Case point[] = {
        {L"1.5", true, 1.5},      {L" -2.25 ", true, -2.25}, {L"+3", true, 3},   {L"1e3", true, 1000},
        {L"1.5E-2", true, 0.015}, {L".5", true, 0.5},        {L"5.", true, 5},   {L"1,5", false, 0},
        {L"1,000.5", false, 0},   {L"", false, 0},           {L"abc", false, 0}, {L"1e", false, 0},
        {L"1.2.3", false, 0},     {L"1e99999", false, 0},    {L"-", false, 0},
    };
    for (const Case& c : point) {
        // No row expects -7, so a call that reports success without storing a result is noticed.
        Extended value = -7;
        EXPECT_EQ(TryStrToFloat(c.text, value), c.valid) << c.text;
        if (c.valid)
            EXPECT_DOUBLE_EQ(static_cast<double>(value), c.value) << c.text;
        else
            EXPECT_THROW(StrToFloat(c.text), EConvertError) << c.text;
    }
    locale.Use(qvtest::DayFirstLocale());
    EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(L"1,5")), 1.5);
    EXPECT_THROW(StrToFloat(L"1.5"), EConvertError);
    EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloatDef(L"x", 9.5)), 9.5);
    try {
        // That this throws was checked just above; here the wording matters, with the rejected
        // text quoted in it.
        StrToFloat(L"1.5");
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), L"'1.5' is not a valid floating point value");
    }
    // Text and back keeps the value.
    for (double value : {0.1, 1.0 / 3, -123456.789, 6.02214076e23}) {
        // Seventeen significant digits are enough to tell any two doubles apart, so the value must
        // come back exactly once narrowed to double. Both directions use the comma here.
        EXPECT_EQ(static_cast<double>(StrToFloat(FloatToStrF(value, ffGeneral, 17, 0))), value);
    }
}

TEST_F(NumberFormatTest, CurrencyIsExactFixedPoint) {
    Currency sum;
    // Adding 0.1 ten times in binary floating point would not give exactly 1; as ten-thousandths
    // it is 10 * 1000 = 10000.
    for (int i = 0; i < 10; ++i) sum += Currency(0.1);
    EXPECT_EQ(sum, Currency(1));
    EXPECT_EQ(Currency(1.23455).Scaled(), 12346);                      // nearest ten-thousandth
    // 5 * 0.5 = 2.5 lies halfway and goes to the even 2, while 15 * 0.5 = 7.5 on the next line
    // goes to 8.
    EXPECT_EQ((Currency::FromScaled(5) * Currency(0.5)).Scaled(), 2);  // ties to even
    EXPECT_EQ((Currency::FromScaled(15) * Currency(0.5)).Scaled(), 8);
    EXPECT_EQ((Currency(2.5) * Currency(1.5)).Scaled(), 37500);
    EXPECT_EQ((Currency(10) / Currency(3)).Scaled(), 33333);
    EXPECT_EQ((-Currency(1.5)).ToDouble(), -1.5);
    EXPECT_LT(Currency(1), Currency(1.0001));
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
    // As ten-thousandths this would be 1e20, above the 64-bit limit of about 9.22e18.
    EXPECT_THROW(Currency(1e16), EOverflow);
    EXPECT_THROW(Currency::FromScaled(INT64_MAX) + Currency(1), EOverflow);

    EXPECT_EQ(CurrToStr(Currency(1234.5)), L"1234.5");
    EXPECT_EQ(CurrToStr(Currency(-0.0001)), L"-0.0001");
    EXPECT_EQ(CurrToStr(Currency::FromScaled(INT64_MAX)), L"922337203685477.5807");
    EXPECT_EQ(CurrToStr(Currency(0)), L"0");
    // All 19 digits have to survive, more than a double can carry, so the text cannot be read by
    // way of one.
    EXPECT_EQ(StrToCurr(L"922337203685477.5807"), Currency::FromScaled(INT64_MAX));
    EXPECT_EQ(StrToCurr(L"-1.23456"), Currency::FromScaled(-12346));
    EXPECT_EQ(StrToCurr(L"1e2"), Currency(100));
    // Just above the largest amount, 922337203685477.5807. From text this is a conversion error,
    // not the EOverflow that arithmetic raises.
    EXPECT_THROW(StrToCurr(L"922337203685478"), EConvertError);
    EXPECT_THROW(StrToCurr(L"12x"), EConvertError);
    locale.Use(qvtest::DayFirstLocale());
    EXPECT_EQ(CurrToStr(Currency(1234.5)), L"1234,5");
    EXPECT_EQ(StrToCurr(L"2,75"), Currency(2.75));
    EXPECT_EQ(CurrToStrF(Currency(1234.5), ffCurrency, 2), L"1.234,50 \u20ac");
}

TEST_F(NumberFormatTest, DecimalTextIsExact) {
    TBcd number;
    ASSERT_TRUE(TryStrToBcd(L"0012345678901234567890.1200", number));
    // Digits holds the number without outer zeros, and Exponent says how many of them stand before
    // the point: 22 digits with exponent 20 leave "12" as the fraction.
    EXPECT_EQ(number.Digits, "1234567890123456789012");
    EXPECT_EQ(number.Exponent, 20);
    EXPECT_EQ(BcdToStr(number), L"12345678901234567890.12");
    EXPECT_EQ(BcdToStrF(number, ffFixed, 30, 1), L"12345678901234567890.1");
    EXPECT_EQ(BcdToStrF(number, ffGeneral, 5, 0), L"1.2346E19");
    // 1.25 ten-thousandths round down to 1, and the sign stays because the result is not zero. The
    // next line has exactly 1.5, a tie that goes away from zero to 2.
    EXPECT_EQ(BcdToStrF(StrToBcd(L"-0.000125"), ffFixed, 15, 4), L"-0.0001");
    EXPECT_EQ(BcdToStrF(StrToBcd(L"-0.00015"), ffFixed, 15, 4), L"-0.0002");
    // A zero loses its minus sign.
    EXPECT_EQ(BcdToStr(StrToBcd(L"-0")), L"0");
    EXPECT_FALSE(TryStrToBcd(L"1.2.3", number));
    EXPECT_THROW(StrToBcd(L""), EConvertError);
    EXPECT_DOUBLE_EQ(static_cast<double>(BcdToFloat(StrToBcd(L"-1.5e3"))), -1500);
}

}  // namespace
