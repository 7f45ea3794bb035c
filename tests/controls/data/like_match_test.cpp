// LIKE matching: the rule table, escapes, edge wildcards, and agreement with the
// plain recursive rule on every small pattern and text, without its blow-up.
#include "controls/data/storage/like_match.h"

#include <gtest/gtest.h>

namespace {

// The rule as written: recursion at every multi wildcard followed by more pattern.
bool Reference(const String& text, size_t t, const String& pattern, size_t p, wchar_t escape) {
    // Set by an escape character and cleared once the next pattern character has matched. If the
    // pattern ends right after an escape, that escape matches nothing by itself, so "a\" accepts
    // "a".
    bool escaped = false;
    while (true) {
        if (p == pattern.size()) return t == text.size();
        const wchar_t c = pattern[p++];
        // An escape of 0 switches escaping off. The test for a pending escape lets a doubled one
        // through as a literal, so "a\\b" written with two backslashes matches a text with one.
        if (escape && !escaped && c == escape) {
            escaped = true;
            continue;
        }
        if (!escaped && c == L'%') {
            // A multi wildcard at the end of the pattern takes whatever is left, even nothing.
            if (p == pattern.size()) return true;
            // The loop stops before the end of the text, so a wildcard with more pattern behind it
            // needs at least one character left at its position. That is why "%%" rejects the
            // empty text and "a%%" rejects "a" but accepts "ab".
            for (size_t start = t; start < text.size(); ++start)
                if (Reference(text, start, pattern, p, escape)) return true;
            return false;
        }
        if (t == text.size()) return false;
        // An escaped wildcard has to equal the text character itself. The comparison is exact, so
        // case matters.
        if (!((!escaped && c == L'_') || c == text[t])) return false;
        escaped = false;
        ++t;
    }
}

// Fixes the wildcards to % and _ so that the tables vary only text, pattern and escape. The
// default escape of 0 means none.
bool Like(const String& text, const String& pattern, wchar_t escape = 0) {
    return MatchesLikePattern(text.data(), static_cast<Integer>(text.size()), pattern.data(),
                              static_cast<Integer>(pattern.size()), L'%', L'_', escape);
}

TEST(LikeMatch, RuleTable) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* text;
        bool matches;
    } cases[] = {
        {L"%", L"", true},        {L"%%", L"", false},
        {L"%_", L"", false},      {L"%_", L"x", true},
        {L"%_", L"xyz", true},    {L"a%b", L"ab", true},
        {L"a%b", L"axb", true},   {L"a%b", L"axxb", true},
        {L"a%b", L"a", false},    {L"a%b", L"b", false},
        {L"a_c", L"abc", true},   {L"a_c", L"ac", false},
        {L"a_c", L"abbc", false}, {L"", L"", true},
        {L"", L"a", false},       {L"Abc", L"abc", false},
        {L"a%%", L"a", false},    {L"a%%", L"ab", true},
        {L"%a", L"a", true},      {L"%b%", L"abc", true},
        {L"%b%", L"b", true},     {L"\x4E2D%", L"\x4E2D\x6587", true},
    };
    for (const auto& c : cases) EXPECT_EQ(Like(c.text, c.pattern), c.matches) << c.pattern << L" ~ " << c.text;
}

TEST(LikeMatch, EscapeCharacter) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* text;
        bool matches;
    } cases[] = {
        {L"a\\%b", L"a%b", true}, {L"a\\%b", L"axb", false}, {L"a\\\\b", L"a\\b", true}, {L"a\\", L"a", true},
        {L"a\\_", L"a_", true},   {L"a\\_", L"ax", false},   {L"\\%%", L"%abc", true},   {L"%\\", L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Like(c.text, c.pattern, L'\\'), c.matches) << c.pattern << L" ~ " << c.text;
    EXPECT_TRUE(MatchesLikeText(L"a%b", L"a%b", L'%', L'_'));  // no escape in the filter's form
    // Here * takes over the role of %, so "a*" accepts "ab".
    EXPECT_TRUE(MatchesLikeText(L"ab", L"a*", L'*', L'?'));    // the criteria's own wildcards
}

TEST(LikeMatch, AgreesWithTheRecursiveRuleOnEverySmallCase) {
    // Patterns are drawn from two letters, both wildcards and the escape. Texts leave out the
    // underscore, which keeps the number of combinations down.
    const String alphabet = L"ab%_\\";
    const String texts = L"ab\\%";
    int compared = 0;
    // Every pattern up to 5 characters against every text up to 4.
    for (int length = 0; length <= 5; ++length) {
        // Each entry is an index into the alphabet, so the vector works as a counter that spells
        // one pattern per step.
        std::vector<size_t> digits(length, 0);
        while (true) {
            String pattern;
            for (size_t d : digits) pattern += alphabet[d];
            for (int textLength = 0; textLength <= 4; ++textLength) {
                std::vector<size_t> t(textLength, 0);
                while (true) {
                    String text;
                    for (size_t d : t) text += texts[d];
                    // Every pair is compared without an escape and again with the backslash, which
                    // is an ordinary character in the first pass.
                    for (wchar_t escape : {wchar_t(0), L'\\'}) {
                        ASSERT_EQ(Like(text, pattern, escape), Reference(text, 0, pattern, 0, escape))
                            << pattern << L" ~ " << text << L" escape " << int(escape);
                        ++compared;
                    }
                    // Adds one to the counter: a digit that reaches the alphabet size goes back to
                    // 0 and carries into the next. When the carry runs off the end, all texts of
                    // this length are done; length 0 stops after the single empty text. The
                    // pattern counter below works the same way.
                    size_t k = 0;
                    while (k < t.size() && ++t[k] == texts.size()) t[k++] = 0;
                    if (k == t.size()) break;
                }
            }
            size_t k = 0;
            while (k < digits.size() && ++digits[k] == alphabet.size()) digits[k++] = 0;
            if (k == digits.size()) break;
        }
    }
    // Guards against loops that end early and compare little. In full there are 3906 patterns, 341
    // texts and 2 escape settings, or 2663892 comparisons.
    EXPECT_GT(compared, 100000);
}

TEST(LikeMatch, ManyWildcardsOverALongTextFinish) {
    // Backtracking takes exponential time on this; the filter would hang.
    const String text(20000, L'a');
    // The text has no b, so a backtracking matcher would try every way of sharing out the letters
    // before it could give up.
    EXPECT_FALSE(MatchesLikeText(text, L"%a%a%a%a%a%a%a%b", L'%', L'_'));
    EXPECT_TRUE(MatchesLikeText(text + L"b", L"%a%a%a%a%a%a%a%b", L'%', L'_'));
}

TEST(LikeMatch, EdgeWildcards) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* stripped;
        // 1 means that a trailing wildcard was removed, 2 a leading one, and 3 both. A pattern
        // made only of wildcards shrinks to a single one and reports 0.
        Integer result;
    } cases[] = {
        {L"%abc%", L"abc", 3}, {L"abc%", L"abc", 1}, {L"%abc", L"abc", 2}, {L"%%abc", L"abc", 2}, {L"%", L"%", 0},
        {L"a%", L"a", 1},      {L"%%", L"%", 0},     {L"abc", L"abc", 0},  {L"%a%%", L"a", 3},    {L"", L"", 0},
    };
    for (const auto& c : cases) {
        // Copied into a String because the call edits the pattern in place.
        String pattern = c.pattern;
        EXPECT_EQ(StripEdgeWildcards(pattern, L'%'), c.result) << c.pattern;
        EXPECT_EQ(pattern, c.stripped) << c.pattern;
    }
    // Runs collapse inside the pattern as well as at its end, and a single wildcard remains for
    // each.
    String runs = L"a%%%b%%";
    CollapseWildcardRuns(runs, L'%');
    EXPECT_EQ(runs, L"a%b%");
}

}  // namespace
