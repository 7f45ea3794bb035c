// Russian words broken with a hyphen (only in the Windows-1251 code page), words
// longer than 127 characters among them, and pixel units spread over slots.
#include <gtest/gtest.h>

#include "report/text/hyphenation.h"

namespace {

constexpr unsigned kCyrillic = 1251;
constexpr unsigned kChinese = 936;

String Repeat(const String& Text, int Times) {
    String s;
    for (int k = 0; k < Times; ++k) s += Text;
    return s;
}

}  // namespace

TEST(Hyphenation, BreakPositionsFollowTheSyllableRules) {
    struct Case {
        const wchar_t* word;
        std::vector<Integer> positions;
    } cases[] = {
        {L"МОЛОКО", {2, 4}},  // the last position is dropped: nothing follows
        {L"МАССА", {3}},      // a doubled consonant breaks between its letters
        {L"ЧАЙНИК", {3}},     // not before Й
        {L"ПОДЪЕЗД", {2}},    // not before a hard sign (3)
        {L"КОТ", {}},        {L"HELLO", {}}, {L"МО1ЛО", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.word));
        EXPECT_EQ(HyphenPositions(c.word, kCyrillic), c.positions);
        EXPECT_TRUE(HyphenPositions(c.word, kChinese).empty());
    }
    EXPECT_TRUE(HasVowel(L"МО", kCyrillic));
    EXPECT_FALSE(HasVowel(L"О", kCyrillic));
    EXPECT_FALSE(HasVowel(L"МЛ", kCyrillic));
}

TEST(Hyphenation, TheFrontPartLeavesRoomForTheHyphen) {
    struct Case {
        const wchar_t* line;
        Integer s, i;
        const wchar_t* part;
    } cases[] = {
        {L"ДА МОЛОКО", 4, 8, L"МО"},  // МОЛО fits (4): a break at 4 needs a place for "-"
        {L"ДА МОЛОКО", 4, 9, L"МОЛО"},  {L"ДА молоко, хлеб", 4, 9, L"моло"},  // as written, though matched upper-cased
        {L"ДА МОЛОКО", 4, 6, L""},      {L"ДА КОТ", 4, 6, L""},
        {L"ДА HELLOWORLD", 4, 10, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.line) + L" " + std::to_wstring(c.i));
        const String line = c.line;
        EXPECT_EQ(HyphenPart(line, c.s, c.i, static_cast<Integer>(line.size()), kCyrillic), c.part);
    }
    // Outside the Cyrillic code page no word breaks.
    EXPECT_EQ(HyphenPart(L"ДА МОЛОКО", 4, 9, 9, kChinese), L"");
}

TEST(Hyphenation, WordsLongerThan127CharactersBreakNearTheirEnd) {
    const String word = Repeat(L"МОЛО", 50);  // 200 letters, breaks after every vowel
    const std::vector<Integer> positions = HyphenPositions(word, kCyrillic);
    ASSERT_EQ(positions.size(), 99u);
    EXPECT_EQ(positions.back(), 198);
    const String line = L"Я " + word;
    EXPECT_EQ(HyphenPart(line, 3, 3 + 180, static_cast<Integer>(line.size()), kCyrillic), word.substr(0, 178));
}

TEST(Hyphenation, ExtraUnitsAreSpreadEvenlyOverTheSlots) {
    struct Case {
        Integer slots, units;
        std::vector<Integer> expected;
    } cases[] = {
        {5, 1, {0, 1, 0, 0, 0}}, {5, 2, {1, 0, 1, 0, 0}},    {4, 3, {1, 0, 1, 1}}, {1, 1, {1}},
        {4, 0, {0, 0, 0, 0}},    {6, 6, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slots) + "/" + std::to_string(c.units));
        std::vector<Integer> values(static_cast<size_t>(c.slots), 0);
        DistributeExtra(values, 1, c.slots, 1, c.units);
        EXPECT_EQ(values, c.expected);
    }
    // A part of a longer array, and a negative correction.
    std::vector<Integer> values(6, 10);
    DistributeExtra(values, 3, 5, -1, 1);
    EXPECT_EQ(values, (std::vector<Integer>{10, 10, 9, 10, 10, 10}));
    DistributeExtra(values, 4, 3, 1, 1);  // an empty range
    EXPECT_EQ(values, (std::vector<Integer>{10, 10, 9, 10, 10, 10}));
}
