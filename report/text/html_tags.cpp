/*
 * Turns tagged text into plain text plus one formatting record for each character kept. Reset sets
 * the defaults and clears earlier lines; then each source line is read by Parse, with NewLine
 * between lines. Parse walks the line, lets TakeTag change the current style, colour, size and
 * shift, and has AddRecord store that state with the character's source position. The state
 * belongs to the object, so a tag left open carries on into the following lines. SplitLines cuts
 * only the last line's records, so it must run before the next line is started.
 */
#include "report/text/html_tags.h"

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/colors.h"

namespace {

// Whether Text from K on begins with Upper, ignoring the case of ASCII letters.
bool BeginsWith(const String& Text, size_t K, const wchar_t* Upper) {
    // Only Text is folded, so Upper has to be given in capitals. A Text that ends early does not
    // match.
    for (; *Upper; ++Upper, ++K) {
        if (K >= Text.size()) return false;
        WideChar c = Text[K];
        if (c >= L'a' && c <= L'z') c = static_cast<WideChar>(c - 32);
        if (c != *Upper) return false;
    }
    return true;
}

// The NUL past the end lets TakeTag look ahead without length checks, since it equals none of the
// characters tested there.
WideChar At(const String& Text, size_t K) { return K < Text.size() ? Text[K] : L'\0'; }

// Lower must be a small ASCII letter: 32 is the distance to its capital, as from 'b' (98) to 'B'
// (66).
bool Is(WideChar C, WideChar Lower) { return C == Lower || C == Lower - 32; }

// Eight digits at most, so that the value fits 32 bits; the masks keep the low 24. FF8000 is red
// FF, green 80, blue 00 and is stored as 0x0080FF. Color is left alone when the digits are
// refused.
bool HexColor(const String& Digits, TColor& Color) {
    if (Digits.empty() || Digits.size() > 8) return false;
    unsigned value = 0;
    for (WideChar c : Digits) {
        unsigned d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        else
            return false;
        value = value * 16 + d;
    }
    // Written red, green, blue; stored with red in the low byte.
    Color = static_cast<TColor>(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
    return true;
}

}  // namespace

// AllowTags keeps its value, so the caller sets it separately before parsing.
void TrpHTMLTagsList::Reset(TColor Color, Integer Size, TFontStyles Style) {
    defaultColor_ = color_ = Color;
    defaultSize_ = size_ = Size;
    defaultStyle_ = style_ = Style;
    shift_ = 0;
    sourcePos_ = 1;
    lines_.clear();
}

void TrpHTMLTagsList::NewLine() {
    if (!lines_.empty()) lines_.emplace_back();
}

void TrpHTMLTagsList::AddRecord() {
    if (lines_.empty()) lines_.emplace_back();
    TrpHTMLTag tag;
    tag.SourcePos = sourcePos_;
    tag.FontSize = size_;
    tag.Shift = shift_;
    tag.FontStyle = style_;
    tag.FontColor = color_;
    tag.Reduced = size_ != defaultSize_;
    if (!AllowTags) {
        tag.SameAsPrevious = true;
    } else {
        // The character before may be on an earlier line, so empty lines, such as one just started
        // by NewLine, are stepped over. With no record at all the defaults stand in for it, so an
        // untagged first character counts as SameAsPrevious.
        const TrpHTMLTag* previous = nullptr;
        for (auto line = lines_.rbegin(); line != lines_.rend() && !previous; ++line)
            if (!line->empty()) previous = &line->back();
        if (previous)
            tag.SameAsPrevious =
                previous->FontStyle == style_ && previous->FontColor == color_ && previous->FontSize == size_;
        else
            tag.SameAsPrevious = defaultStyle_ == style_ && defaultColor_ == color_ && defaultSize_ == size_;
    }
    lines_.back().push_back(tag);
}

// Tells the tags apart by where the '>' falls, then by name. A return of 0 leaves the formatting
// untouched, so Parse can keep the '<' as text. There is no stack of open tags: an end tag drops
// its style or goes back to the default at once, however many were opened.
size_t TrpHTMLTagsList::TakeTag(const String& Text, size_t K) {
    const WideChar next = At(Text, K + 1);
    if (At(Text, K + 2) == L'>') {
        if (Is(next, L'b'))
            style_.Include(fsBold);
        else if (Is(next, L'i'))
            style_.Include(fsItalic);
        else if (Is(next, L'u'))
            style_.Include(fsUnderline);
        else
            return 0;
        return 3;
    }
    if (At(Text, K + 4) == L'>') {
        const bool sub = BeginsWith(Text, K + 1, L"SUB>");
        if (!sub && !BeginsWith(Text, K + 1, L"SUP>")) return 0;
        // Taken from the default size, not the current one, so nested tags do not shrink the text
        // further: 10 points give 6.67, rounded to 7.
        size_ = static_cast<Integer>(Round(defaultSize_ / 1.5L));
        shift_ = sub ? 1 : 0;
        return 5;
    }
    if (Is(next, L's')) {
        if (!BeginsWith(Text, K + 1, L"STRIKE>")) return 0;
        style_.Include(fsStrikeOut);
        return 8;
    }
    if (next == L'/') {
        if (At(Text, K + 3) == L'>') {
            const WideChar c = At(Text, K + 2);
            if (Is(c, L'b'))
                style_.Exclude(fsBold);
            else if (Is(c, L'i'))
                style_.Exclude(fsItalic);
            else if (Is(c, L'u'))
                style_.Exclude(fsUnderline);
            else
                return 0;
            return 4;
        }
        if (BeginsWith(Text, K + 2, L"STRIKE>")) {
            style_.Exclude(fsStrikeOut);
            return 9;
        }
        if (BeginsWith(Text, K + 2, L"FONT>")) {
            color_ = defaultColor_;
            return 7;
        }
        if (BeginsWith(Text, K + 2, L"SUB>") || BeginsWith(Text, K + 2, L"SUP>")) {
            size_ = defaultSize_;
            shift_ = 0;
            return 6;
        }
        return 0;
    }
    if (BeginsWith(Text, K + 1, L"FONT COLOR")) {
        size_t p = Text.find(L'=', K + 11);
        const size_t close = Text.find(L'>', K + 11);
        // An '=' behind the first '>' belongs to later text, so the tag has no value and stays
        // plain.
        if (p == String::npos || close == String::npos || p > close) return 0;
        for (++p; p < close && Text[p] == L' '; ++p) {
        }
        const String value = Text.substr(p, close - p);
        TColor color;
        bool found;
        // A value in quotes with # is hexadecimal: "#FF8000" has 9 characters, of which the 6 from
        // index 2 are digits. Anything else is looked up as a colour name, so red becomes clred.
        if (value.size() > 3 && value[0] == L'"' && value[1] == L'#' && value.back() == L'"')
            found = HexColor(value.substr(2, value.size() - 3), color);
        else
            found = IdentToColor(L"cl" + value, color);
        if (!found) return 0;
        color_ = color;
        return close - K + 1;
    }
    return 0;
}

// sourcePos_ counts tag characters too, so a record points into the tagged source. For a bold A at
// the very start, the opening tag takes 3, A gets SourcePos 4, and the end tag moves the count on
// to 9.
void TrpHTMLTagsList::Parse(String& Line) {
    if (lines_.empty()) lines_.emplace_back();
    String out;
    out.reserve(Line.size());
    for (size_t k = 0; k < Line.size();) {
        if (AllowTags && Line[k] == L'<') {
            if (const size_t taken = TakeTag(Line, k)) {
                k += taken;
                sourcePos_ += static_cast<Integer>(taken);
                continue;
            }
        }
        out += Line[k];
        AddRecord();
        ++sourcePos_;
        ++k;
    }
    if (out.empty()) {
        // The blank is not in the source, so sourcePos_ does not move for it. It keeps the text as
        // long as its records.
        out = L" ";
        AddRecord();
    }
    Line = std::move(out);
}

void TrpHTMLTagsList::SplitLine(Integer Count, bool Hyphenated) { SplitLines({{Count, Hyphenated}}); }

// Each Count starts where the split before it ended: 10 records with counts 4 and 3 become lines
// of 4, 3 and 3, or 5, 3 and 3 when the first is hyphenated.
void TrpHTMLTagsList::SplitLines(const std::vector<TSplit>& Splits) {
    if (lines_.empty()) return;
    const TrpHTMLTags source = std::move(lines_.back());
    lines_.pop_back();
    size_t from = 0;        // where the last line starts in source
    bool override = false;  // the last line's first record is the record before it
    TrpHTMLTag first;
    auto take = [&](size_t Count) {
        TrpHTMLTags line(source.begin() + static_cast<std::ptrdiff_t>(from),
                         source.begin() + static_cast<std::ptrdiff_t>(from + Count));
        // override is set only while records remain, so front() exists here. It is cleared at once
        // because it serves a single line.
        if (override) line.front() = first;
        override = false;
        return line;
    };
    for (const TSplit& split : Splits) {
        // A split that would leave either side empty is skipped, which also keeps kept.back() and
        // source[from + count] below in range.
        if (split.Count < 1 || static_cast<size_t>(split.Count) >= source.size() - from) continue;
        const auto count = static_cast<size_t>(split.Count);
        TrpHTMLTags kept = take(count);
        const TrpHTMLTag last = kept.back();
        if (split.Hyphenated) {
            kept.push_back(last);
        } else if (source[from + count].SameAsPrevious) {
            override = true;
            first = last;
        }
        lines_.push_back(std::move(kept));
        from += count;
    }
    lines_.push_back(take(source.size() - from));
}
