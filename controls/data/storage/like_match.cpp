#include "controls/data/storage/like_match.h"

#include <vector>

namespace {

enum class TokenKind : Byte { Literal, Single, Multi, LastMulti };

struct Token {
    TokenKind kind;
    wchar_t character;
};

// The pattern as tokens: escapes resolved (one at the very end is dropped); a
// multi wildcard that is the pattern's last character is marked apart.
std::vector<Token> Tokenize(const wchar_t* APattern, Integer ALength, wchar_t AMulti, wchar_t ASingle,
                            wchar_t AEscape) {
    std::vector<Token> tokens;
    tokens.reserve(static_cast<size_t>(ALength));
    bool escaped = false;
    for (Integer i = 0; i < ALength; ++i) {
        const wchar_t c = APattern[i];
        if (AEscape != 0 && !escaped && c == AEscape) {
            escaped = true;
            continue;
        }
        if (!escaped && c == AMulti)
            tokens.push_back({i == ALength - 1 ? TokenKind::LastMulti : TokenKind::Multi, c});
        else if (!escaped && c == ASingle)
            tokens.push_back({TokenKind::Single, c});
        else
            tokens.push_back({TokenKind::Literal, c});
        escaped = false;
    }
    return tokens;
}

}  // namespace

bool MatchesLikePattern(const wchar_t* AText, Integer ATextLength, const wchar_t* APattern, Integer APatternLength,
                        wchar_t AMultiWildcard, wchar_t ASingleWildcard, wchar_t AEscape) {
    const std::vector<Token> tokens = Tokenize(APattern, APatternLength, AMultiWildcard, ASingleWildcard, AEscape);
    const size_t m = static_cast<size_t>(ATextLength);
    // next[j]: the tokens after the current one match the text from j on.
    // Filled from the last token back, one row of text positions at a time.
    std::vector<char> next(m + 1, 0), current(m + 1, 0);
    next[m] = 1;  // no tokens left: only the empty rest matches
    for (size_t t = tokens.size(); t-- > 0;) {
        const Token& token = tokens[t];
        bool any = false;
        switch (token.kind) {
        case TokenKind::LastMulti:
            for (size_t j = 0; j <= m; ++j) current[j] = 1;
            any = true;
            break;
        case TokenKind::Multi: {
            // The rest is tried from j to the last character, never on an empty rest.
            char suffix = 0;
            current[m] = 0;
            for (size_t j = m; j-- > 0;) {
                suffix = static_cast<char>(suffix | next[j]);
                current[j] = suffix;
                any = any || suffix;
            }
            break;
        }
        case TokenKind::Single:
        case TokenKind::Literal:
            current[m] = 0;
            for (size_t j = 0; j < m; ++j) {
                const bool fits = token.kind == TokenKind::Single || AText[j] == token.character;
                current[j] = static_cast<char>(fits && next[j + 1]);
                any = any || current[j];
            }
            break;
        }
        if (!any) return false;
        next.swap(current);
    }
    return next[0] != 0;
}

bool MatchesLikeText(const String& AText, const String& APattern, wchar_t AMultiWildcard, wchar_t ASingleWildcard) {
    return MatchesLikePattern(AText.data(), static_cast<Integer>(AText.size()), APattern.data(),
                              static_cast<Integer>(APattern.size()), AMultiWildcard, ASingleWildcard, 0);
}

void CollapseWildcardRuns(String& APattern, wchar_t AWildcard) {
    String result;
    result.reserve(APattern.size());
    for (const wchar_t c : APattern)
        if (c != AWildcard || result.empty() || result.back() != AWildcard) result += c;
    APattern = std::move(result);
}

Integer StripEdgeWildcards(String& APattern, wchar_t AWildcard) {
    CollapseWildcardRuns(APattern, AWildcard);
    if (APattern.size() < 2) return 0;
    const bool trailing = APattern.back() == AWildcard;
    Integer result = 0;
    if (APattern.front() == AWildcard) {
        APattern.erase(0, 1);
        result += 2;
    }
    if (trailing) {
        APattern.pop_back();
        result += 1;
    }
    return result;
}
