/*
 * Text routines in two layers: ordinal ones that see case only in ASCII letters, and locale ones
 * that go through Windows. The integer conversions all end in one parser that takes the allowed
 * range; the Try functions report failure by their result, and the others throw or return a
 * default. Positions are 1-based for callers and become 0-based offsets inside. File names are
 * split purely as text around one search for the start of the name, while the functions at the end
 * ask the file system.
 */
#include "framework/rtl/win32.h"

#include "framework/rtl/strings.h"

#include <algorithm>
#include <limits>

#include "framework/rtl/exceptions.h"

namespace {

bool IsTrimmed(WideChar ch) { return ch <= L' '; }

WideChar AsciiUpper(WideChar ch) { return (ch >= L'a' && ch <= L'z') ? WideChar(ch - 32) : ch; }
WideChar AsciiLower(WideChar ch) { return (ch >= L'A' && ch <= L'Z') ? WideChar(ch + 32) : ch; }

String MapCase(const String& text, DWORD flags) {
    // LCMapStringW does not accept a source length of 0, so empty text returns before the call.
    if (text.empty()) return text;
    // Without a buffer the call only returns the length needed, which sizes the result for the
    // second call. If measuring fails, the text comes back unmapped.
    const int size = LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return text;
    String result(static_cast<size_t>(size), L'\0');
    LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

Integer LocaleCompare(const String& left, const String& right, DWORD flags) {
    const int result = CompareStringW(LOCALE_USER_DEFAULT, flags, left.data(), static_cast<int>(left.size()),
                                      right.data(), static_cast<int>(right.size()));
    // CompareStringW returns 1, 2 or 3 for less, equal or greater, so subtracting CSTR_EQUAL (2)
    // gives -1, 0 or 1. Its 0 means failure, and the ordinal order is used instead.
    return result == 0 ? CompareStr(left, right) : result - CSTR_EQUAL;
}

// Parses the whole text as an integer into `value`; false for anything else or on overflow.
bool ParseInteger(const String& text, Int64 minimum, Int64 maximum, Int64& value) {
    size_t at = 0;
    size_t end = text.size();
    while (at < end && text[at] == L' ') ++at;
    while (end > at && text[end - 1] == L' ') --end;
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" gives -16.
    if (at < end && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
    unsigned base = 10;
    if (at < end && text[at] == L'$') {
        base = 16;
        ++at;
    } else if (end - at > 2 && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X')) {
        base = 16;
        at += 2;
    }
    // Refuses texts with no digits left, such as "", "-" and "$". A bare "0x" is too short for the
    // prefix test and fails later at the "x".
    if (at == end) return false;
    // Hexadecimal may fill all bits (`$FFFFFFFF` is -1 as an Integer); decimal may not.
    const UInt64 limit = base == 16 ? (maximum == std::numeric_limits<Int64>::max() ? ~UInt64(0) : 0xFFFFFFFFull)
                                    : (negative ? UInt64(-(minimum + 1)) + 1 : UInt64(maximum));
    // For negative decimals the limit is one higher, 2147483648 instead of 2147483647 for an
    // Integer. Adding 1 to the minimum before negating keeps the lowest Int64 from overflowing.
    UInt64 magnitude = 0;
    for (; at < end; ++at) {
        const WideChar ch = text[at];
        unsigned digit;
        if (ch >= L'0' && ch <= L'9')
            digit = ch - L'0';
        else if (base == 16 && ch >= L'a' && ch <= L'f')
            digit = ch - L'a' + 10;
        else if (base == 16 && ch >= L'A' && ch <= L'F')
            digit = ch - L'A' + 10;
        else
            return false;
        // Tested before multiplying, so the product cannot pass the limit. With limit 2147483647
        // and magnitude 214748364, digit 7 gives (limit - 7) / 10 = 214748364 and passes, while
        // digit 8 gives 214748363 and is refused.
        if (magnitude > (limit - digit) / base) return false;
        magnitude = magnitude * base + digit;
    }
    if (base == 16) {
        // For the Integer range, going through Cardinal and Integer makes bit 31 the sign before
        // widening, so "$80000000" gives -2147483648 and not 2147483648.
        const Int64 bits = maximum == std::numeric_limits<Int64>::max()
                               ? static_cast<Int64>(magnitude)
                               : static_cast<Int64>(static_cast<Integer>(static_cast<Cardinal>(magnitude)));
        value = negative ? -bits : bits;
        return true;
    }
    // Subtracting as unsigned also handles the magnitude 9223372036854775808, which has no
    // positive Int64 counterpart.
    value = negative ? static_cast<Int64>(0 - magnitude) : static_cast<Int64>(magnitude);
    return true;
}

void RaiseNotInteger(const String& text) { throw EConvertError(L"'" + text + L"' is not a valid integer value"); }

bool IsPathDelimiter(WideChar ch) { return ch == L'\\' || ch == L'/'; }

// Index just past the last folder delimiter or drive colon, 0 when none.
size_t NameStart(const String& fileName) {
    // The colon counts too, so "C:a.txt" gives 2 and the drive stays with the path.
    const size_t at = fileName.find_last_of(L"\\/:");
    return at == String::npos ? 0 : at + 1;
}

DWORD Attributes(const String& name) { return GetFileAttributesW(name.c_str()); }

}  // namespace

String Trim(const String& text) { return TrimLeft(TrimRight(text)); }

String TrimLeft(const String& text) {
    size_t at = 0;
    while (at < text.size() && IsTrimmed(text[at])) ++at;
    return text.substr(at);
}

String TrimRight(const String& text) {
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) --end;
    return text.substr(0, end);
}

Integer Pos(const String& sub, const String& text) { return PosEx(sub, text, 1); }

Integer PosEx(const String& sub, const String& text, Integer offset) {
    // find would report an empty `sub` at the offset itself, so that case is ruled out here.
    if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > text.size()) return 0;
    const size_t at = text.find(sub, static_cast<size_t>(offset - 1));
    return at == String::npos ? 0 : static_cast<Integer>(at + 1);
}

String Copy(const String& text, Integer index, Integer count) {
    // Moving the index up to 1 does not shorten the count: Copy("abc", 0, 2) gives "ab". A count
    // running past the end is cut by substr.
    if (index < 1) index = 1;
    if (count <= 0 || static_cast<size_t>(index) > text.size()) return {};
    return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Delete(String& text, Integer index, Integer count) {
    // Unlike Copy, an index below 1 is not moved up; the text stays as it is. A count past the end
    // removes the rest.
    if (index < 1 || count <= 0 || static_cast<size_t>(index) > text.size()) return;
    text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(const String& source, String& text, Integer index) {
    // Widening first keeps the lowest Integer from overflowing when 1 is subtracted. With "abc",
    // index 0 inserts in front and index 9 appends.
    const size_t at = std::clamp<Int64>(Int64(index) - 1, 0, static_cast<Int64>(text.size()));
    text.insert(at, source);
}

String IntToStr(Int64 value) { return std::to_wstring(value); }

String IntToHex(Int64 value, Integer digits) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    // Shifting an unsigned value brings in zeros, so negative values end the loop too, after 16
    // digits; -1 gives sixteen "F" whatever `digits` asks for.
    UInt64 bits = static_cast<UInt64>(value);
    String result;
    // The body runs once before the test, so 0 gives "0" and not an empty text.
    do {
        result.insert(result.begin(), kDigits[bits & 15]);
        bits >>= 4;
    } while (bits != 0);
    if (static_cast<Integer>(result.size()) < digits)
        result.insert(0, static_cast<size_t>(digits) - result.size(), L'0');
    return result;
}

Integer StrToInt(const String& text) {
    Integer value = 0;
    if (!TryStrToInt(text, value)) RaiseNotInteger(text);
    return value;
}

Int64 StrToInt64(const String& text) {
    Int64 value = 0;
    if (!TryStrToInt64(text, value)) RaiseNotInteger(text);
    return value;
}

Integer StrToIntDef(const String& text, Integer defaultValue) {
    Integer value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

// `value` is written only on success; a failed call leaves the caller's variable alone.
bool TryStrToInt(const String& text, Integer& value) {
    Int64 wide = 0;
    if (!ParseInteger(text, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), wide)) {
        return false;
    }
    value = static_cast<Integer>(wide);
    return true;
}

bool TryStrToInt64(const String& text, Int64& value) {
    return ParseInteger(text, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max(), value);
}

String BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs) return value ? L"True" : L"False";
    return value ? L"-1" : L"0";
}

bool TryStrToBool(const String& text, bool& value) {
    const String trimmed = Trim(text);
    if (SameText(trimmed, L"True") || SameText(trimmed, L"Yes")) {
        value = true;
        return true;
    }
    if (SameText(trimmed, L"False") || SameText(trimmed, L"No")) {
        value = false;
        return true;
    }
    // Takes each form TryStrToInt64 accepts, so "-1" from BoolToStr and "$1" both read as true.
    Int64 number = 0;
    if (!TryStrToInt64(trimmed, number)) return false;
    value = number != 0;
    return true;
}

bool StrToBool(const String& text) {
    bool value = false;
    if (!TryStrToBool(text, value)) throw EConvertError(L"'" + text + L"' is not a valid boolean value");
    return value;
}

bool StrToBoolDef(const String& text, bool defaultValue) {
    bool value = false;
    return TryStrToBool(text, value) ? value : defaultValue;
}

String UpperCase(const String& text) {
    String result = text;
    for (WideChar& ch : result) ch = AsciiUpper(ch);
    return result;
}

String LowerCase(const String& text) {
    String result = text;
    for (WideChar& ch : result) ch = AsciiLower(ch);
    return result;
}

String AnsiUpperCase(const String& text) { return MapCase(text, LCMAP_UPPERCASE); }
String AnsiLowerCase(const String& text) { return MapCase(text, LCMAP_LOWERCASE); }

Integer CompareStr(const String& left, const String& right) {
    // Reduced to the sign, so the result has the same range as LocaleCompare, which falls back to
    // this function.
    const int result = left.compare(right);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Gives the difference of the first unequal pair, or of the lengths when one text starts with the
// other, so only the sign has meaning. Folding to upper case places "_" (95) after the letters (65
// to 90).
Integer CompareText(const String& left, const String& right) {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const int difference = int(AsciiUpper(left[i])) - int(AsciiUpper(right[i]));
        if (difference != 0) return difference;
    }
    return static_cast<Integer>(left.size()) - static_cast<Integer>(right.size());
}

bool SameText(const String& left, const String& right) {
    return left.size() == right.size() && CompareText(left, right) == 0;
}

Integer AnsiCompareStr(const String& left, const String& right) { return LocaleCompare(left, right, 0); }
Integer AnsiCompareText(const String& left, const String& right) { return LocaleCompare(left, right, NORM_IGNORECASE); }
bool AnsiSameText(const String& left, const String& right) { return AnsiCompareText(left, right) == 0; }

String StringReplace(const String& text, const String& oldPattern, const String& newPattern, TReplaceFlags flags) {
    // An empty pattern would be found at every position without moving on, and the replacing loop
    // would never end.
    if (oldPattern.empty()) return text;
    const bool ignoreCase = flags.Contains(rfIgnoreCase);
    // Case folding keeps lengths for the letters it maps, so positions carry over.
    const String searched = ignoreCase ? AnsiUpperCase(text) : text;
    const String pattern = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
    if (searched.size() != text.size() || pattern.size() != oldPattern.size()) {
        // Fall back to character-wise folding when the locale changed a length.
        String result;
        size_t at = 0;
        bool replaced = false;
        while (at < text.size()) {
            // Without rfReplaceAll, `replaced` stops further matching after the first hit and the
            // rest is copied character by character.
            if ((!replaced || flags.Contains(rfReplaceAll)) && at + oldPattern.size() <= text.size() &&
                AnsiSameText(text.substr(at, oldPattern.size()), oldPattern)) {
                result += newPattern;
                at += oldPattern.size();
                replaced = true;
            } else {
                result += text[at++];
            }
        }
        return result;
    }
    String result;
    size_t from = 0;
    for (;;) {
        const size_t at = searched.find(pattern, from);
        if (at == String::npos) break;
        // Copies from `text` and not from the folded `searched`, so the parts between matches keep
        // their case.
        result.append(text, from, at - from);
        result += newPattern;
        // Goes on after the match, so matches do not overlap and inserted text is not searched:
        // replacing "aa" by "b" in "aaa" gives "ba".
        from = at + pattern.size();
        if (!flags.Contains(rfReplaceAll)) break;
    }
    result.append(text, from, String::npos);
    return result;
}

String QuotedStr(const String& text) { return AnsiQuotedStr(text, L'\''); }

String AnsiQuotedStr(const String& text, WideChar quote) {
    String result(1, quote);
    for (WideChar ch : text) {
        result += ch;
        if (ch == quote) result += ch;
    }
    result += quote;
    return result;
}

String AnsiDequotedStr(const String& text, WideChar quote) {
    if (text.empty() || text[0] != quote) return text;
    String result;
    size_t at = 1;
    while (at < text.size()) {
        if (text[at] == quote) {
            if (at + 1 < text.size() && text[at + 1] == quote) {
                result += quote;
                at += 2;
                continue;
            }
            return result;  // closing quote; what follows it is dropped
        }
        result += text[at++];
    }
    return result;
}

String ExtractFilePath(const String& fileName) { return fileName.substr(0, NameStart(fileName)); }

String ExtractFileDir(const String& fileName) {
    // At most one delimiter is dropped: "C:\dir\a.txt" gives "C:\dir", while "C:\a.txt" keeps
    // "C:\" because a colon stands before the delimiter.
    String directory = ExtractFilePath(fileName);
    // Keep the root's delimiter ("C:\", "\").
    if (directory.size() > 1 && IsPathDelimiter(directory.back()) && directory[directory.size() - 2] != L':') {
        directory.pop_back();
    }
    return directory;
}

String ExtractFileName(const String& fileName) { return fileName.substr(NameStart(fileName)); }

String ExtractFileExt(const String& fileName) {
    const size_t dot = fileName.find_last_of(L'.');
    // A dot before the name belongs to a folder. In "C:\v1.2\readme" the dot is at 5 and the name
    // starts at 8, so there is no extension.
    if (dot == String::npos || dot < NameStart(fileName)) return {};
    return fileName.substr(dot);
}

String ChangeFileExt(const String& fileName, const String& extension) {
    const size_t dot = fileName.find_last_of(L'.');
    // `extension` is appended as given, so the caller supplies its dot; an empty one removes the
    // old extension.
    if (dot == String::npos || dot < NameStart(fileName)) return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

String IncludeTrailingPathDelimiter(const String& path) {
    if (!path.empty() && IsPathDelimiter(path.back())) return path;
    return path + L'\\';
}

String ExcludeTrailingPathDelimiter(const String& path) {
    // Unlike ExtractFileDir, this strips a root as well: "C:\" becomes "C:".
    if (!path.empty() && IsPathDelimiter(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

String ExpandFileName(const String& fileName) {
    if (fileName.empty()) return fileName;
    // The measured size includes the terminating null, but the second call returns the length
    // without it, so the resize below drops the terminator.
    const DWORD size = GetFullPathNameW(fileName.c_str(), 0, nullptr, nullptr);
    if (size == 0) return fileName;
    String result(size, L'\0');
    const DWORD length = GetFullPathNameW(fileName.c_str(), size, result.data(), nullptr);
    result.resize(length);
    return result;
}

bool FileExists(const String& fileName) {
    const DWORD attributes = Attributes(fileName);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const String& directory) {
    const DWORD attributes = Attributes(directory);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
    // test a missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFile(const String& fileName) { return ::DeleteFileW(fileName.c_str()) != FALSE; }

bool RenameFile(const String& oldName, const String& newName) {
    // MoveFileW fails when `newName` already exists, so an existing file is not overwritten.
    return MoveFileW(oldName.c_str(), newName.c_str()) != FALSE;
}
