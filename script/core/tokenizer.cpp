/*
 * Cuts a source text into words, numbers, strings, line ends and punctuation under changeable
 * lexical settings. The readers share two positions: skipping blanks and comments sets
 * tokenStart_, scanning moves position_ on, and the token is the text between them. A reader that
 * finds nothing leaves position_ at the start of what it refused, so a caller can try one reader
 * after another. Line starts are recorded once per text to turn positions into line and column,
 * and keyword lookups use sets rebuilt on demand.
 */
#include "script/core/tokenizer.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "script/core/names.h"

QV_DEFINE_CLASS(TscParser) {}

namespace {

bool IsDigit(WideChar ch) { return ch >= L'0' && ch <= L'9'; }

bool IsHexDigit(WideChar ch) { return IsDigit(ch) || (ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F'); }

// Expects a character that IsHexDigit accepts; anything else gives a meaningless number.
unsigned HexValue(WideChar ch) {
    if (IsDigit(ch)) return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    return ch - L'A' + 10;
}

// Printable ASCII without the blank, letters and digits. The underscore (95) counts, although it
// is also an identifier character by default.
bool IsPunctuation(WideChar ch) {
    return (ch >= 33 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 126);
}

bool IsLineEnd(WideChar ch) { return ch == L'\n' || ch == L'\r'; }

// Appends the character of a code; codes that name no character give U+FFFD.
void AppendCode(String& text, Cardinal code) {
    if (code > 0x10FFFF) {
        text += static_cast<WideChar>(0xFFFD);
    } else if (code >= 0x10000) {
        // Beyond 16 bits a code becomes a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits
        // 0x3D give 0xD83D and lower bits 0x200 give 0xDE00.
        code -= 0x10000;
        text += static_cast<WideChar>(0xD800 + (code >> 10));
        text += static_cast<WideChar>(0xDC00 + (code & 0x3FF));
    } else {
        text += static_cast<WideChar>(code);
    }
}

// Adds a digit to a code, saturating above the largest code point.
Cardinal AddDigit(Cardinal code, unsigned base, unsigned digit) {
    const UInt64 next = static_cast<UInt64>(code) * base + digit;
    // The cap is one above the largest code point, so further digits stay at it and AppendCode
    // writes U+FFFD. Without it a long digit run could wrap round to a valid character.
    return next > 0x110000 ? 0x110000 : static_cast<Cardinal>(next);
}

// "{,}" gives "{" and "}". A single part leaves the closing text empty, which turns that block
// comment off; parts after the second are ignored.
void SplitBlock(const String& text, String& open, String& close) {
    TStringList parts;
    parts.SetCommaText(text);
    open = parts.Count() > 0 ? parts[0] : String();
    close = parts.Count() > 1 ? parts[1] : String();
}

String JoinBlock(const String& open, const String& close) {
    if (open.empty() && close.empty()) return {};
    return open + L"," + close;
}

}  // namespace

TscParser::TscParser() : keywords_(std::make_unique<TStringList>()) {
    keywords_->SetSorted(true);
    keywords_->SetDuplicates(dupIgnore);
    // An edit to the list by any caller must reach KeywordsChanged, or IsKeyword would go on
    // answering from old sets.
    keywords_->OnChange = TNotifyEvent(this, &TscParser::KeywordsChanged);
    Reset();
    // Even an empty text needs its closing NUL and line table before the position can be used.
    SetText(String());
}

TscParser::~TscParser() = default;

// Touches settings only; the text, the position and the line table stay as they are.
void TscParser::Reset() {
    keywords_->Clear();
    commentLine1_ = L"//";
    commentLine2_.clear();
    SetCommentBlock1(L"{,}");
    SetCommentBlock2(L"(*,*)");
    hexSequence_ = L"$";
    SetIdentChars(L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_");
    skipChar_.clear();
    skipEOL_ = true;
    stringQuotes_ = L"'";
    caseSensitive_ = false;
    skipFirst_ = true;
}

void TscParser::SetText(const String& source) {
    text_ = source;
    // The NUL lets At read position size_ + 1; size_ leaves it out.
    text_ += L'\0';
    size_ = static_cast<Integer>(source.size());
    position_ = 1;
    tokenStart_ = 1;
    // Each entry is the position just before a line starts: 0 for the first, then that of each
    // line feed. "a\nb" gives 0 and 2.
    lines_.assign(1, 0);
    for (Integer i = 1; i <= size_; ++i) {
        if (At(i) == L'\n') lines_.push_back(i);
    }
}

void TscParser::SetPosition(Integer position) {
    // size_ + 1 is the valid position past the end. Moving tokenStart_ along keeps Token() from
    // seeing a start behind the position.
    position_ = std::clamp(position, 1, size_ + 1);
    tokenStart_ = position_;
}

namespace {

// The decimal digits of a non-negative number, appended.
void AppendNumber(String& text, Integer number) {
    WideChar digits[12];
    size_t count = 0;
    // Runs at least once so that 0 gives "0"; digits come lowest first and are written back in
    // reverse.
    do {
        digits[count++] = static_cast<WideChar>(L'0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 12);
    while (count > 0) text += digits[--count];
}

}  // namespace

String TscParser::PositionText() const {
    // Entries below Position: the line; the last of them: where the line starts.
    const auto above = std::lower_bound(lines_.begin(), lines_.end(), position_);
    const Integer line = static_cast<Integer>(above - lines_.begin());
    const Integer column = position_ - *(above - 1);
    String text;
    AppendNumber(text, line);
    text += L':';
    AppendNumber(text, column);
    return text;
}

Integer TscParser::PositionOf(Integer line, Integer column) const {
    if (line < 1 || line > static_cast<Integer>(lines_.size())) return -1;
    // The column is not checked: one past the line's end gives a position in a later line or
    // beyond the text.
    return column + lines_[static_cast<size_t>(line - 1)];
}

String TscParser::CommentBlock1() const { return JoinBlock(block1Open_, block1Close_); }
void TscParser::SetCommentBlock1(const String& text) { SplitBlock(text, block1Open_, block1Close_); }
String TscParser::CommentBlock2() const { return JoinBlock(block2Open_, block2Close_); }
void TscParser::SetCommentBlock2(const String& text) { SplitBlock(text, block2Open_, block2Close_); }

void TscParser::SetIdentChars(const String& chars) {
    identChars_.reset();
    for (const WideChar ch : chars) identChars_.set(ch);
}

void TscParser::AddExtendedIdentChars() {
    for (size_t ch = 128; ch < identChars_.size(); ++ch) identChars_.set(ch);
}

bool TscParser::StartsWith(Integer position, const String& text) const {
    // An empty text never matches, which is how an unset comment marker or prefix stays inactive.
    // The bound is size_, so the closing NUL is never part of a match.
    if (text.empty() || position < 1 || position - 1 + static_cast<Integer>(text.size()) > size_) return false;
    return text_.compare(static_cast<size_t>(position - 1), text.size(), text) == 0;
}

// With SkipFirst off, the start is the one last set by SkipSpaces or SetPosition, so the caller
// must have placed it.
String TscParser::Token() const {
    return text_.substr(static_cast<size_t>(tokenStart_ - 1), static_cast<size_t>(position_ - tokenStart_));
}

void TscParser::SkipSpaces() {
    // Each line continuation may take one run of line ends after it; counted
    // instead of nested, so a long run of continuations cannot exhaust the stack.
    Integer continuations = 0;
    // Only the first character of the setting is used; 0 means no line continuation.
    const WideChar skipChar = skipChar_.empty() ? 0 : skipChar_[0];
    for (;;) {
        while (position_ <= size_ && At(position_) <= L' ' && (skipEOL_ || At(position_) != L'\r')) ++position_;
        if (skipChar && position_ <= size_ && At(position_) == skipChar) {
            ++position_;
            ++continuations;
            continue;
        }
        if (position_ < size_) {
            if (StartsWith(position_, commentLine1_) || StartsWith(position_, commentLine2_)) {
                // Up to the line end: with significant line ends the CR of a CR LF
                // must stay for GetEOL, so a comment cannot swallow its line's end.
                while (position_ <= size_ && !IsLineEnd(At(position_))) ++position_;
                continue;
            }
            const String* close = nullptr;
            // A block without closing text must be passed over here, as the search for its end
            // would never match and would swallow the rest of the text.
            if (!block1Close_.empty() && StartsWith(position_, block1Open_)) {
                close = &block1Close_;
            } else if (!block2Close_.empty() && StartsWith(position_, block2Open_)) {
                close = &block2Close_;
            }
            if (close) {
                position_ += static_cast<Integer>(close->size());
                while (position_ <= size_ && !StartsWith(position_, *close)) ++position_;
                // An unclosed comment runs to the end; the minimum keeps the position from passing
                // size_ + 1.
                position_ = std::min(position_ + static_cast<Integer>(close->size()), size_ + 1);
                continue;
            }
        }
        // Reached when SkipEOL is off. With "_" as continuation, "_ CR LF b" counts one, stops at
        // the CR, takes CR LF here and ends on b.
        if (continuations > 0 && position_ <= size_ && IsLineEnd(At(position_))) {
            while (position_ <= size_ && IsLineEnd(At(position_))) ++position_;
            --continuations;
            continue;
        }
        break;
    }
    // Token() and the rollback in GetIdent both rely on this start.
    tokenStart_ = position_;
}

// With skipping on, SkipEOL must be off, or the line ends are gone before the test. Several in a
// row count as one.
bool TscParser::GetEOL() {
    SkipIfFirst();
    if (position_ > size_ || !IsLineEnd(At(position_))) return false;
    while (position_ <= size_ && IsLineEnd(At(position_))) ++position_;
    return true;
}

String TscParser::GetWord() {
    SkipIfFirst();
    // Digits are normally identifier characters, so the first one needs its own test: "a9" is a
    // word, "9a" is not.
    if (position_ > size_ || !IsIdentChar(At(position_)) || IsDigit(At(position_))) return {};
    while (position_ <= size_ && IsIdentChar(At(position_))) ++position_;
    return Token();
}

String TscParser::GetIdent() {
    String word = GetWord();
    if (!word.empty() && IsKeyword(word)) {
        // Back to the keyword's start, so that GetWord can still read it.
        position_ = tokenStart_;
        return {};
    }
    return word;
}

// Only marks the sets as stale; adding many keywords costs one rebuild, at the next IsKeyword.
void TscParser::KeywordsChanged(TObject*) { keywordSetValid_ = false; }

bool TscParser::IsKeyword(const String& word) const {
    // The list is searched by the locale's comparison; a set answers for the
    // ASCII words a program is made of.
    if (!keywordSetValid_) {
        exactKeywords_.clear();
        upperKeywords_.clear();
        asciiKeywords_ = true;
        for (Integer i = 0; i < keywords_->Count(); ++i) {
            const String& keyword = keywords_->Strings(i);
            exactKeywords_.insert(keyword);
            upperKeywords_.insert(UpperCase(keyword));
            asciiKeywords_ = asciiKeywords_ && IsAscii(keyword);
        }
        keywordSetValid_ = true;
    }
    if (caseSensitive_) return exactKeywords_.count(word) > 0;
    // One keyword or word outside ASCII sends the question to the list, since upper-casing and the
    // locale's comparison may disagree there.
    if (asciiKeywords_ && IsAscii(word)) return upperKeywords_.count(UpperCase(word)) > 0;
    Integer index;
    return keywords_->Find(word, index);
}

// Neither skips nor moves tokenStart_, so two calls can tell ">=" from "> =".
String TscParser::GetChar() {
    if (position_ > size_ || !IsPunctuation(At(position_))) return {};
    return String(1, At(position_++));
}

// Finds only the end and leaves position_ alone. A prefix without a hexadecimal digit after it
// fails; it is not retried as decimal.
bool TscParser::ReadInteger(Integer& end) const {
    Integer at = position_;
    if (!hexSequence_.empty() && StartsWith(at, hexSequence_)) {
        at += static_cast<Integer>(hexSequence_.size());
        const Integer digits = at;
        while (at <= size_ && IsHexDigit(At(at))) ++at;
        if (at == digits) return false;
    } else {
        const Integer digits = at;
        while (at <= size_ && IsDigit(At(at))) ++at;
        if (at == digits) return false;
    }
    end = at;
    return true;
}

bool TscParser::ReadCharCode(Integer& end, Cardinal& code) const {
    if (!ReadInteger(end)) return false;
    Integer at = position_;
    unsigned base = 10;
    if (!hexSequence_.empty() && StartsWith(at, hexSequence_)) {
        at += static_cast<Integer>(hexSequence_.size());
        base = 16;
    }
    code = 0;
    // The digits were checked by ReadInteger. "65" goes 6, then 6 * 10 + 5 = 65; "$41" gives 4 *
    // 16 + 1, the same character.
    for (; at < end; ++at) code = AddDigit(code, base, HexValue(At(at)));
    return true;
}

String TscParser::GetString() {
    SkipIfFirst();
    const WideChar quote = stringQuotes_.empty() ? 0 : stringQuotes_[0];
    const bool cStyle = quote == L'"';
    String value;
    // Tells an empty literal, returned as two quotes, from no literal at all, returned as the
    // empty string.
    bool any = false;
    for (;;) {
        const Integer partStart = position_;
        if (quote && position_ <= size_ && At(position_) == quote) {
            String part;
            Integer at = position_ + 1;
            bool closed = false;
            while (at <= size_) {
                const WideChar ch = At(at);
                if (ch == quote) {
                    // 'it''s' holds one quote. With double quotes this is off: "a""b" is read as
                    // two parts and joined to ab.
                    if (!cStyle && at < size_ && At(at + 1) == quote) {
                        part += quote;
                        at += 2;
                        continue;
                    }
                    closed = true;
                    ++at;
                    break;
                }
                // An unescaped line end or other control character, tab excepted, leaves the part
                // unclosed, so a missing quote cannot swallow the following lines.
                if (ch < L' ' && ch != L'\t') break;
                if (cStyle && ch == L'\\') {
                    if (at + 1 > size_) break;
                    const WideChar escaped = At(at + 1);
                    at += 2;
                    if (escaped == L'n' || escaped == L'N') {
                        part += L'\n';
                    } else if (escaped == L'r' || escaped == L'R') {
                        part += L'\r';
                    } else if (escaped == L'x' || escaped == L'X') {
                        Cardinal code = 0;
                        const Integer digits = at;
                        while (at <= size_ && IsHexDigit(At(at))) code = AddDigit(code, 16, HexValue(At(at++)));
                        if (at > digits) AppendCode(part, code);
                    } else {
                        part += escaped;
                    }
                    continue;
                }
                part += ch;
                ++at;
            }
            if (!closed) {
                // Back to the opening quote of the failed part; parts joined before it are still
                // returned.
                position_ = partStart;
                break;
            }
            value += part;
            position_ = at;
            any = true;
            continue;
        }
        if (position_ <= size_ && At(position_) == L'#') {
            ++position_;
            Integer end;
            Cardinal code;
            if (!ReadCharCode(end, code)) {
                // Back to the "#", which GetChar can then read as punctuation.
                position_ = partStart;
                break;
            }
            AppendCode(value, code);
            position_ = end;
            any = true;
            continue;
        }
        break;
    }
    if (!any) return {};
    // Quotes inside the value are not doubled again, so a user should strip just the first and
    // last character.
    return L"'" + value + L"'";
}

String TscParser::GetNumber() {
    SkipIfFirst();
    Integer end;
    if (!ReadInteger(end)) return {};
    Integer at = end;
    // The dot needs a digit after it, so "1..5" yields 1 and leaves the two dots.
    if (at < size_ && At(at) == L'.' && IsDigit(At(at + 1))) {
        at += 2;
        while (at <= size_ && IsDigit(At(at))) ++at;
    }
    if (at <= size_ && (At(at) == L'E' || At(at) == L'e')) {
        Integer exponent = at + 1;
        if (exponent <= size_ && (At(exponent) == L'+' || At(exponent) == L'-')) ++exponent;
        const Integer digits = exponent;
        while (exponent <= size_ && IsDigit(At(exponent))) ++exponent;
        // An exponent without digits is left unread: "2else" yields 2 with the position on the e.
        if (exponent > digits) at = exponent;
    }
    position_ = at;
    String token = Token();
    // With the prefix "0x", "0x1F" comes back as "$1F", so callers meet one notation.
    if (hexSequence_ != L"$" && !hexSequence_.empty()) {
        token = StringReplace(token, hexSequence_, L"$", {rfReplaceAll});
    }
    return token;
}

String TscParser::GetFRString() {
    const Integer start = position_;
    // Starts at 1 for the "<" the caller has already read. In x[1]> the depth goes 2, 1, 0 and the
    // result is x[1].
    Integer depth = 1;
    bool inSingle = false;
    bool inDouble = false;
    while (position_ <= size_) {
        const WideChar ch = At(position_);
        // Brackets inside quotes do not count, and a quote of one kind is plain text within the
        // other.
        if (ch == L'\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (ch == L'"' && !inSingle) {
            inDouble = !inDouble;
        } else if (!inSingle && !inDouble) {
            if (ch == L'<' || ch == L'[') {
                ++depth;
            } else if (ch == L'>' || ch == L']') {
                if (--depth == 0) break;
            }
        }
        ++position_;
    }
    // Without a closing bracket this is the rest of the text, with the position past the end.
    return text_.substr(static_cast<size_t>(start - 1), static_cast<size_t>(position_ - start));
}
