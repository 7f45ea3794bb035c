/*
 * Checks the conversions between stored bytes and text: time stamps, scrambled passwords,
 * printable characters and hexadecimal numbers. Each test works on literal inputs of its own, so
 * the tests share no state and can run in any order.
 */
#include "app/value_text.h"
#include "app/time_stamp.h"
#include "framework/rtl/exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeStampTest, RoundTripsThroughItsText) {
    Byte bytes[kTimeStampSize];
    EncodeTimeStamp(L"2024-03-09 07:05:59", bytes);
    // The year is stored low byte first: 2024 is 0x07E8, hence 0xE8, 0x07. The other five fields
    // take one byte each.
    const Byte expected[kTimeStampSize] = {0xE8, 0x07, 3, 9, 7, 5, 59};
    for (int i = 0; i < kTimeStampSize; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
    EXPECT_EQ(FormatTimeStamp(bytes), L"2024-03-09 07:05:59");

    // Formatting makes no range check, so an erased stamp gives text instead of an exception.
    const Byte blank[kTimeStampSize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(FormatTimeStamp(blank), L"65535-255-255 255:255:255");

    for (const wchar_t* bad : {L"", L"2024-03-09", L"2024-0x-09 07:05:59"})
        EXPECT_THROW(EncodeTimeStamp(bad, bytes), EConvertError) << ToUtf8(bad);
}

TEST(PasswordTest, ScramblesWithTheMaskAndTheFirstByte) {
    const Byte password[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    const auto scrambled = ScramblePassword(password);
    EXPECT_EQ(scrambled[0], '1' ^ 0x5E);
    // The key is the first plain byte, not the scrambled one: '2' becomes 0x32 ^ 0x31 = 3.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(scrambled[i], '1' ^ password[i]) << i;
    const Byte blank[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ScramblePassword(blank), (std::array<Byte, 8>{0xA1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ValueTextTest, ConvertsBytesAndHexText) {
    // Both ends of each range are shown, the characters next to them are not.
    for (Byte shown : {Byte('A'), Byte('Z'), Byte('a'), Byte('z'), Byte('0'), Byte('9')})
        EXPECT_EQ(PrintableCharText(shown), String(1, WideChar(shown))) << shown;
    // The last three are 'D', 'Z' and 'z' with the high bit set, which must not count as letters.
    for (Byte other : {Byte('@'), Byte('['), Byte('`'), Byte('{'), Byte('/'), Byte(':'), Byte(' '), Byte('-'), Byte(0),
                       Byte(0xFF), Byte(0xC4), Byte(0xDA), Byte(0xFA)})
        EXPECT_EQ(PrintableCharText(other), L" ") << int(other);

    const Byte code[] = {'P', 'Q', 'V', 'M', 'A'};
    EXPECT_EQ(BytesToText(code, 5), L"PQVMA");
    EXPECT_EQ(BytesToText(code + 1, 4), L"QVMA");

    EXPECT_EQ(HexTextToInt(L"1F"), 31);
    EXPECT_EQ(HexTextToInt(L"ff"), 255);
    EXPECT_EQ(HexTextToInt(L"00446006"), 0x446006);
    EXPECT_EQ(HexTextToByte(L"C7"), 0xC7);
    EXPECT_EQ(ByteToHexText(0x0A), L"0A");
    for (const wchar_t* bad : {L"", L"G1", L" 1", L"-1", L"$1"})
        EXPECT_THROW(HexTextToInt(bad), EConvertError) << ToUtf8(bad);
    // Three digits give 0x123 = 291, more than a byte holds.
    EXPECT_THROW(HexTextToByte(L"123"), EConvertError);
}

}  // namespace
