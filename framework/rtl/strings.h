// Text routines: trimming, searching, 1-based copy and edit, integer text,
// case and comparison, replacing and quoting, file names.
#pragma once

#include <initializer_list>

#include "framework/rtl/system.h"

// Blanks and control characters (code 32 and below) are trimmed.
String Trim(const String& text);
String TrimLeft(const String& text);
String TrimRight(const String& text);

// 1-based position of `sub` in `text`, 0 when absent or `sub` is empty.
Integer Pos(const String& sub, const String& text);
// As Pos, searching from position `offset` on; 0 when `offset` is out of range.
Integer PosEx(const String& sub, const String& text, Integer offset = 1);
// `count` characters from 1-based `index`; indexes and counts outside the text are clipped.
String Copy(const String& text, Integer index, Integer count);
// Removes `count` characters from 1-based `index`; nothing when `index` is outside.
void Delete(String& text, Integer index, Integer count);
// Inserts `source` before 1-based `index` (clipped to the ends of `text`).
void Insert(const String& source, String& text, Integer index);

String IntToStr(Int64 value);
// Hexadecimal with at least `digits` digits, upper case, as two's complement.
String IntToHex(Int64 value, Integer digits);
// Decimal with an optional sign, or hexadecimal after "$" or "0x"; leading and
// trailing blanks allowed. EConvertError for anything else or a value out of range.
Integer StrToInt(const String& text);
Int64 StrToInt64(const String& text);
Integer StrToIntDef(const String& text, Integer defaultValue);
bool TryStrToInt(const String& text, Integer& value);
bool TryStrToInt64(const String& text, Int64& value);

// "True"/"False", or "-1"/"0" when `useBoolStrs` is false.
String BoolToStr(bool value, bool useBoolStrs = false);
// "True"/"False"/"Yes"/"No" ignoring case, or a number (non-zero is true).
bool StrToBool(const String& text);
bool TryStrToBool(const String& text, bool& value);
bool StrToBoolDef(const String& text, bool defaultValue);

// Case of ASCII letters only.
String UpperCase(const String& text);
String LowerCase(const String& text);
// Case by the user's locale, every letter.
String AnsiUpperCase(const String& text);
String AnsiLowerCase(const String& text);

// Ordinal comparisons; CompareText folds ASCII letters only. Negative, 0 or positive.
Integer CompareStr(const String& left, const String& right);
Integer CompareText(const String& left, const String& right);
bool SameText(const String& left, const String& right);
// Comparisons by the user's locale.
Integer AnsiCompareStr(const String& left, const String& right);
Integer AnsiCompareText(const String& left, const String& right);
bool AnsiSameText(const String& left, const String& right);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };

// A set of TReplaceFlag values: StringReplace(s, a, b, {rfReplaceAll, rfIgnoreCase}).
class TReplaceFlags {
public:
    TReplaceFlags() = default;
    TReplaceFlags(std::initializer_list<TReplaceFlag> flags) {
        for (TReplaceFlag flag : flags) bits_ |= flag;
    }
    bool Contains(TReplaceFlag flag) const { return (bits_ & flag) != 0; }

private:
    unsigned bits_ = 0;
};

// Replaces the first (or every) occurrence; rfIgnoreCase matches by the locale's case rules.
String StringReplace(const String& text, const String& oldPattern, const String& newPattern, TReplaceFlags flags);

// Text in single quotes, inner quotes doubled.
String QuotedStr(const String& text);
String AnsiQuotedStr(const String& text, WideChar quote);
// Removes the quotes AnsiQuotedStr put around the text and undoubles the inner ones;
// text that does not start with `quote` comes back unchanged. An unterminated quote
// ends at the end of the text.
String AnsiDequotedStr(const String& text, WideChar quote);

// File names: "\" and "/" separate folders, ":" ends a drive.
String ExtractFilePath(const String& fileName);  // with the trailing delimiter
String ExtractFileDir(const String& fileName);   // without it
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);  // with the dot, or empty
String ChangeFileExt(const String& fileName, const String& extension);
String IncludeTrailingPathDelimiter(const String& path);
String ExcludeTrailingPathDelimiter(const String& path);
String ExpandFileName(const String& fileName);
bool FileExists(const String& fileName);  // a file, not a folder
bool DirectoryExists(const String& directory);
#ifdef DeleteFile
#undef DeleteFile
#endif
bool DeleteFile(const String& fileName);  // framework/rtl/win32.h keeps <windows.h> from renaming it
bool RenameFile(const String& oldName, const String& newName);
