/*
 * Supplies the report engine's free helpers for scanning strings, converting numbers and hex data,
 * reading page lists and finding file names. GetToken is the cursor that both SplitString and
 * ParsePageList advance through a text, and the two ExtractBracketed overloads share one template
 * that differs only in how far it steps. String positions passed in and out are 1-based, while the
 * code inside works with 0-based offsets. Damaged hex or page text raises EConvertError before the
 * caller's stream or list is touched, and IsValidPageList turns that into a yes or no.
 */
#include "report/support/report_utils.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <climits>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/component.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

TrpRect MakeRect(Extended ALeft, Extended ATop, Extended ARight, Extended ABottom) {
    return TrpRect{ALeft, ATop, ARight, ABottom};
}

// ---- strings ---------------------------------------------------------------------------------

String GetToken(const String& Text, Integer& Position, WideChar Separator) {
    // A position below 1 is read as 1. One past the end yields an empty token and leaves Position
    // at size + 1, the value the callers' loops stop on.
    const size_t from = static_cast<size_t>(std::max(Position, 1) - 1);
    if (from >= Text.size()) {
        Position = static_cast<Integer>(Text.size()) + 1;
        return {};
    }
    const size_t stop = Text.find(Separator, from);
    if (stop == String::npos) {
        Position = static_cast<Integer>(Text.size()) + 1;
        return Text.substr(from);
    }
    // stop is 0-based, so 1 makes it a position and 1 more passes the separator: in "a,b" the
    // first call finds offset 1 and leaves Position at 3, the "b".
    Position = static_cast<Integer>(stop) + 2;
    return Text.substr(from, stop - from);
}

// Empty tokens between separators are kept, but a separator at the very end adds nothing after it:
// "a,,b," gives "a", "" and "b".
void SplitString(const String& Text, TStrings* List, WideChar Separator) {
    List->Clear();
    Integer position = 1;
    while (position <= static_cast<Integer>(Text.size())) List->Add(GetToken(Text, position, Separator));
}

namespace {

// The scan of ExtractBracketed over characters or over bytes; Step gives the
// length of the unit at i (2 for a double-byte character).
template <class S, class StepFn>
S ScanBracketed(const S& Text, const S& Open, const S& Close, Integer& Start, Integer& End, StepFn Step) {
    const size_t n = Text.size();
    if (Open.empty() || Close.empty() || Start < 1 || static_cast<size_t>(Start) > n ||
        Text.compare(static_cast<size_t>(Start) - 1, Open.size(), Open) != 0) {
        End = Start;
        return S();
    }
    const size_t inner = static_cast<size_t>(Start) - 1 + Open.size();
    bool inDouble = false;
    bool inSingle = false;
    int depth = 0;
    // The scan starts on the opening string itself, so the loop raises depth to 1 by itself. For
    // "[a[b]]c" with Start 1, depth reaches 2 at offset 2, falls to 1 at offset 4 and to 0 at
    // offset 5, giving "a[b]" with End 6.
    size_t i = static_cast<size_t>(Start) - 1;
    while (i < n) {
        const auto c = Text[i];
        if (c == '"') {
            inDouble = !inDouble;
        } else if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (!inDouble && !inSingle) {
            if (Text.compare(i, Open.size(), Open) == 0) {
                ++depth;
                i += Open.size();
                continue;
            }
            if (Text.compare(i, Close.size(), Close) == 0) {
                if (--depth == 0) {
                    End = static_cast<Integer>(i + Close.size());
                    return Text.substr(inner, i - inner);
                }
                i += Close.size();
                continue;
            }
        }
        i += Step(Text, i);
    }
    End = static_cast<Integer>(n);
    return inner < n ? Text.substr(inner) : S();
}

}  // namespace

String ExtractBracketed(const String& Text, const String& Open, const String& Close, Integer& Start, Integer& End) {
    return ScanBracketed(Text, Open, Close, Start, End, [](const String&, size_t) { return size_t{1}; });
}

AnsiString ExtractBracketed(const AnsiString& Text, const AnsiString& Open, const AnsiString& Close, Integer& Start,
                            Integer& End) {
    // In code page 936 the second byte of a character can have the value of "[" or "]", so
    // stepping one byte at a time would find brackets inside Chinese characters.
    return ScanBracketed(Text, Open, Close, Start, End, [](const AnsiString& s, size_t i) {
        const bool lead = IsDBCSLeadByteEx(CodePageChinese, static_cast<BYTE>(s[i])) != 0;
        return (lead && i + 1 < s.size()) ? size_t{2} : size_t{1};
    });
}

Extended StrToFloatLenient(const String& Text) {
    String s;
    s.reserve(Text.size());
    for (WideChar c : Text) {
        // Commas are not taken as thousands separators: "1 234,5" reads as 1234.5, but "1,234.50"
        // ends up with two decimal separators and is refused.
        if (c == L' ') continue;
        s += (c == L',' || c == L'.') ? DecimalSeparator : c;
    }
    return StrToFloat(s);
}

String FloatToShortStr(Extended X) {
    // The test is on X itself, not on the rounded text, so 2.999 gives "3.00" and not "3".
    if (Frac(X) != 0) return Format(L"%2.2f", {X});
    return FloatToStr(X);
}

String StreamToHex(TStream* Stream) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    const Int64 size = Stream->Size();
    String out;
    out.reserve(static_cast<size_t>(size) * 2);
    Stream->SetPosition(0);
    Byte buffer[4096];
    for (;;) {
        // The stream's size only reserves room for the text; the loop ends when Read returns
        // nothing.
        const Integer n = Stream->Read(buffer, sizeof buffer);
        if (n <= 0) break;
        for (Integer i = 0; i < n; ++i) {
            out += digits[buffer[i] >> 4];
            out += digits[buffer[i] & 15];
        }
    }
    return out;
}

namespace {

int HexDigit(WideChar c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

}  // namespace

void HexToStream(const String& Text, TStream* Stream) {
    if (Text.size() % 2 != 0) throw EConvertError(L"Hex data of odd length (" + IntToStr(Text.size()) + L")");
    // The bytes are decoded into a buffer first, so that a bad digit near the end cannot leave
    // half of the data in the stream.
    std::vector<Byte> bytes(Text.size() / 2);
    for (size_t i = 0; i < Text.size(); i += 2) {
        const int hi = HexDigit(Text[i]);
        const int lo = HexDigit(Text[i + 1]);
        // The position reported is 1-based and names the first bad digit of the pair: "0G" fails
        // at position 2.
        if (hi < 0 || lo < 0)
            throw EConvertError(L"Invalid hex digit at position " + IntToStr(static_cast<Int64>(i + (hi < 0 ? 1 : 2))));
        bytes[i / 2] = static_cast<Byte>(hi * 16 + lo);
    }
    Stream->SetPosition(0);
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

// ---- page lists ------------------------------------------------------------------------------

bool TrpPageList::Contains(Integer Page) const {
    if (All) return true;
    for (const TRange& r : Ranges)
        if (Page >= r.First && Page <= r.Last) return true;
    return false;
}

Integer TrpPageList::Count(Integer PageCount) const {
    if (All) return std::max(PageCount, 0);
    // Pages are counted one by one instead of adding up range lengths, because ranges may overlap:
    // "1-3,2-4" names 4 pages, not 6.
    Integer count = 0;
    for (Integer page = 1; page <= PageCount; ++page)
        if (Contains(page)) ++count;
    return count;
}

namespace {

// A page number of the text; numbers past any page count are kept as INT_MAX.
Integer PageNumber(const String& Text, const String& Part) {
    if (Part.empty()) throw EConvertError(L"'" + Text + L"' is not a valid page list");
    Int64 value = 0;
    for (WideChar c : Part) {
        if (c < L'0' || c > L'9') throw EConvertError(L"'" + Part + L"' is not a valid page number");
        // Capping after each digit keeps value * 10 within Int64 however many digits follow.
        value = std::min<Int64>(value * 10 + (c - L'0'), INT_MAX);
    }
    return static_cast<Integer>(value);
}

}  // namespace

void ParsePageList(const String& Text, TrpPageList& List, Integer PageCount) {
    String s;
    for (WideChar c : Text)
        if (c != L' ') s += c;
    TrpPageList result;
    if (s.empty()) {
        List = result;
        return;
    }
    // From here an empty Ranges means that no page is named, whereas blank text returned above
    // with All still true.
    result.All = false;
    Integer position = 1;
    while (position <= static_cast<Integer>(s.size()) + 1) {
        const bool last = position > static_cast<Integer>(s.size());
        const String part = last ? String() : GetToken(s, position, L',');
        if (last) {
            // A text ending in "," has an empty last part: damaged.
            if (!s.empty() && s.back() == L',') PageNumber(Text, part);
            break;
        }
        Integer first, lastPage;
        // Only the first dash splits the part. A leading dash leaves an empty first number and a
        // second dash lands in the last number; PageNumber refuses both.
        const size_t dash = part.find(L'-');
        if (dash == String::npos) {
            first = lastPage = PageNumber(Text, part);
        } else {
            first = PageNumber(Text, part.substr(0, dash));
            const String rest = part.substr(dash + 1);
            lastPage = rest.empty() ? std::max(PageCount, 0) : PageNumber(Text, rest);
        }
        first = std::max(first, 1);
        // Clamping may leave a range empty, and it is then dropped without an error: with 10 pages
        // "5-12" becomes 5 to 10, while "20" becomes 20 to 10 and names nothing.
        lastPage = std::min(lastPage, PageCount);
        if (first <= lastPage) result.Ranges.push_back({first, lastPage});
    }
    List = std::move(result);
}

bool IsValidPageList(const String& Text) {
    TrpPageList list;
    try {
        // With a page count of 0 no range survives the clamping, so only the form of the text is
        // judged, not whether its pages exist.
        ParsePageList(Text, list, 0);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// ---- files -----------------------------------------------------------------------------------

String TempFileName(const String& Directory) {
    String dir = Directory;
    if (dir.empty()) {
        wchar_t path[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, path);
        // A result above MAX_PATH is the size the path would need, not a length that was written.
        if (n == 0 || n > MAX_PATH) throw EOSError(L"No temporary folder");
        dir.assign(path, n);
    }
    dir = IncludeTrailingPathDelimiter(dir);
    wchar_t name[MAX_PATH + 1];
    // The 0 makes Windows pick a unique number and create the empty file, which reserves the name;
    // the file remains until the caller deletes it.
    if (GetTempFileNameW(dir.c_str(), L"fr", 0, name) == 0) throw EOSError(L"Cannot create a temporary file in " + dir);
    return String(name).substr(0, MAX_PATH);
}

String ProgramFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A truncated name fills the buffer and returns its whole size, so only a smaller result
        // is complete. The buffer doubles from 260 up to 33280 characters, where the name is
        // returned as it is.
        if (n < buffer.size()) return String(buffer.data(), n);
        if (buffer.size() >= 32768) return String(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

String ProgramDirectory() { return ExtractFilePath(ProgramFileName()); }

bool SameAsciiText(std::wstring_view A, std::wstring_view B) {
    if (A.size() != B.size()) return false;
    if (A == B) return true;  // mostly written alike
    for (size_t i = 0; i < A.size(); ++i) {
        WideChar a = A[i], b = B[i];
        // Only a to z are folded, by plain arithmetic, so the result does not depend on the user's
        // locale, and accented letters must match exactly.
        if (a >= L'a' && a <= L'z') a = static_cast<WideChar>(a - 32);
        if (b >= L'a' && b <= L'z') b = static_cast<WideChar>(b - 32);
        if (a != b) return false;
    }
    return true;
}
