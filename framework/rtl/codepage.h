// Conversion between UTF-16 text and 8-bit code pages, and the encoding of
// text files: UTF-8 or UTF-16 when they start with a byte-order mark, else code
// page 936.
#pragma once

#include <string>

#include "framework/rtl/system.h"

// Bytes in some 8-bit code page.
using AnsiString = std::string;

constexpr unsigned CodePageAnsi = 0;  // the system's ANSI code page
constexpr unsigned CodePageUtf8 = 65001;
constexpr unsigned CodePageChinese = 936;

// Characters the code page cannot hold become the code page's default character.
AnsiString StringToCodePage(const String& text, unsigned codePage);
// Invalid byte sequences become U+FFFD (or the code page's replacement).
String CodePageToString(const AnsiString& bytes, unsigned codePage);

AnsiString StringToAnsi(const String& text);
String AnsiToString(const AnsiString& bytes);

// The three bytes EF BB BF.
extern const char Utf8ByteOrderMark[4];
bool HasUtf8ByteOrderMark(const AnsiString& bytes);

// A file's bytes that begin with UTF-16's byte-order mark (either byte order) as
// UTF-8 with its mark, the text unchanged (a lone last byte becomes U+FFFD);
// any other bytes as they are. Readers take UTF-16 files through it.
AnsiString Utf16FileBytesAsUtf8(const AnsiString& bytes);

// The text of a file's bytes: UTF-8 or UTF-16 after a byte-order mark (which is
// dropped), else code page 936.
String DecodeTextFileBytes(const AnsiString& bytes);
// The bytes of a file: UTF-8 with a byte-order mark, or code page 936.
AnsiString EncodeTextFileBytes(const String& text, bool utf8WithByteOrderMark);
