/*
 * Divides words by classing their letters as vowels, consonants and signs. HyphenPart isolates the
 * overflowing word, capitalises it and takes the last place from HyphenPositions that leaves room
 * for the hyphen, while HasVowel checks both sides of each place. Letters are compared as code
 * page bytes against tables of capitals, so small letters match nothing. DistributeExtra is
 * separate arithmetic that shares nothing with the rest.
 */
#include "report/text/hyphenation.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <string_view>

#include "framework/rtl/codepage.h"
#include "framework/rtl/strings.h"

namespace {

// Upper-case Russian letters as Windows-1251 bytes.
constexpr std::string_view kVowels = "\xC0\xC5\xA8\xC8\xCE\xD3\xDB\xDD\xDE\xDF";
constexpr std::string_view kConsonants =
    "\xC1\xC2\xC3\xC4\xC6\xC7\xC9\xCA\xCB\xCC\xCD\xCF\xD0\xD1\xD2\xD4\xD5\xD6\xD7"
    "\xD8\xD9\xDC\xDA";
// These are among the consonants as well, so a break may follow a sign but not part it from the
// consonant before it.
constexpr std::string_view kSigns = "\xDC\xDA";
constexpr char kShortI = '\xC9';

unsigned CodePageOf(unsigned CodePage) { return CodePage ? CodePage : GetACP(); }

// The character's byte in the code page, or 0 when it takes other than one byte
// or is not in the code page.
char AnsiByte(WideChar C, unsigned CodePage) {
    char out[4];
    BOOL usedDefault = FALSE;
    // For UTF-8 Windows requires the last argument to be null; letters outside ASCII are then
    // ruled out by taking more than one byte.
    const int n = WideCharToMultiByte(CodePage, 0, reinterpret_cast<LPCWCH>(&C), 1, out, sizeof out, nullptr,
                                      CodePage == CP_UTF8 ? nullptr : &usedDefault);
    return n == 1 && !usedDefault ? out[0] : '\0';
}

bool In(std::string_view Set, char C) { return C != '\0' && Set.find(C) != std::string_view::npos; }

}  // namespace

bool HasVowel(const String& Text, unsigned CodePage) {
    if (Text.size() < 2) return false;
    const unsigned cp = CodePageOf(CodePage);
    return std::any_of(Text.begin(), Text.end(), [cp](WideChar c) { return In(kVowels, AnsiByte(c, cp)); });
}

std::vector<Integer> HyphenPositions(const String& Word, unsigned CodePage) {
    std::vector<Integer> positions;
    const Integer l = static_cast<Integer>(Word.size());
    if (l < 4) return positions;
    const unsigned cp = CodePageOf(CodePage);
    std::string bytes(Word.size(), '\0');
    for (size_t k = 0; k < Word.size(); ++k) bytes[k] = AnsiByte(Word[k], cp);
    auto at = [&](Integer p) { return bytes[static_cast<size_t>(p - 1)]; };
    for (Integer p = 1; p <= l; ++p) {
        bool candidate = false;
        if (In(kConsonants, at(p))) {
            candidate = !(p < l && (In(kVowels, at(p + 1)) || In(kSigns, at(p + 1))));
        } else if (In(kVowels, at(p))) {
            const bool beforeShortI = p < l && at(p + 1) == kShortI;
            // p < l - 2 keeps p + 3 inside the word. A doubled consonant before a vowel is divided
            // between its two letters, not in front of them.
            const bool beforeDouble = p < l - 2 && In(kConsonants, at(p + 1)) &&
                                      Word[static_cast<size_t>(p + 1)] == Word[static_cast<size_t>(p)] &&
                                      In(kVowels, at(p + 3));
            candidate = !beforeShortI && !beforeDouble;
        }
        // HasVowel also wants two characters, so p stays within 2 and l - 2. For consonant, vowel,
        // two ordinary consonants, vowel, consonant the places are 2 and 3, or only 3 when the
        // middle two are the same.
        if (candidate && HasVowel(Word.substr(0, static_cast<size_t>(p)), cp) &&
            HasVowel(Word.substr(static_cast<size_t>(p)), cp))
            positions.push_back(p);
    }
    return positions;
}

String HyphenPart(const String& Line, Integer S, Integer I, Integer N, unsigned CodePage) {
    const unsigned cp = CodePageOf(CodePage);
    N = std::min<Integer>(N, static_cast<Integer>(Line.size()));
    if (S < 1 || I < S || S > N) return {};
    Integer end = N + 1;
    // The search starts at I, so S to I - 1 must already lie within one word. Without a delimiter
    // the word runs to N.
    for (Integer k = I; k <= N; ++k) {
        const char c = AnsiByte(Line[static_cast<size_t>(k - 1)], cp);
        if (c == ' ' || c == '.' || c == ',' || c == '-' || c == ';') {
            end = k;
            break;
        }
    }
    const String word = Line.substr(static_cast<size_t>(S - 1), static_cast<size_t>(end - S));
    const Integer room = I - S;
    Integer best = 0;
    for (Integer p : HyphenPositions(AnsiUpperCase(word), cp)) {
        // Strictly less, because the hyphen needs a place: S = 5 and I = 10 give room 5, so at
        // most 4 letters stay. Places ascend, so the last match is the longest.
        if (p < room) best = p;
    }
    return best ? word.substr(0, static_cast<size_t>(best)) : String();
}

void DistributeExtra(std::vector<Integer>& Values, Integer A, Integer B, Integer C, Integer D) {
    if (D <= 0 || B < A) return;
    const Integer e = std::max<Integer>((B - A + 1) / 2, 1);
    if (D == 1) {
        const auto slot = static_cast<size_t>(A + e - 2);
        if (slot < Values.size()) Values[slot] += C;
        return;
    }
    // The smaller half of the range gets the smaller half of D, so neither part receives more than
    // it has slots. For D = 3 over 1..8 the slots hit are 2, 5 and 7.
    DistributeExtra(Values, A, A + e - 1, C, D / 2);
    DistributeExtra(Values, A + e, B, C, D - D / 2);
}
