/*
 * Converts between UTF-16 text and 8-bit code pages by calling the Win32 converters twice, first
 * to measure and then to fill. Reading a file first rewrites marked UTF-16 as marked UTF-8, so
 * that a single test for the UTF-8 mark then picks the code page; writing picks it from a flag.
 */
#include "framework/rtl/win32.h"

#include "framework/rtl/codepage.h"

const char Utf8ByteOrderMark[4] = "\xEF\xBB\xBF";

AnsiString StringToCodePage(const String& text, unsigned codePage) {
    // The converter fails on a length of 0, so empty text returns early. The length is passed
    // explicitly, so no terminator is counted.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    AnsiString result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

String CodePageToString(const AnsiString& bytes, unsigned codePage) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    String result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, result.data(), size);
    return result;
}

AnsiString StringToAnsi(const String& text) { return StringToCodePage(text, CP_ACP); }
String AnsiToString(const AnsiString& bytes) { return CodePageToString(bytes, CP_ACP); }

// compare cuts the range to the bytes present, so input shorter than three bytes is simply
// unequal.
bool HasUtf8ByteOrderMark(const AnsiString& bytes) { return bytes.compare(0, 3, Utf8ByteOrderMark) == 0; }

AnsiString Utf16FileBytesAsUtf8(const AnsiString& bytes) {
    if (bytes.size() < 2) return bytes;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const bool littleEndian = byte(0) == 0xFF && byte(1) == 0xFE;
    if (!littleEndian && !(byte(0) == 0xFE && byte(1) == 0xFF)) return bytes;
    String text;
    text.reserve(bytes.size() / 2);
    // FF FE 2D 4E and FE FF 4E 2D both give the unit 0x4E2D. The bound stops before a lone last
    // byte; the mark takes two bytes, so an odd total means an odd text.
    for (size_t at = 2; at + 1 < bytes.size(); at += 2)
        text += static_cast<wchar_t>(littleEndian ? (byte(at) | byte(at + 1) << 8) : (byte(at) << 8 | byte(at + 1)));
    if (bytes.size() % 2 != 0) text += L'\xFFFD';
    return Utf8ByteOrderMark + StringToCodePage(text, CodePageUtf8);
}

String DecodeTextFileBytes(const AnsiString& fileBytes) {
    const AnsiString bytes = Utf16FileBytesAsUtf8(fileBytes);
    if (HasUtf8ByteOrderMark(bytes)) return CodePageToString(bytes.substr(3), CodePageUtf8);
    return CodePageToString(bytes, CodePageChinese);
}

AnsiString EncodeTextFileBytes(const String& text, bool utf8WithByteOrderMark) {
    if (utf8WithByteOrderMark) return Utf8ByteOrderMark + StringToCodePage(text, CodePageUtf8);
    return StringToCodePage(text, CodePageChinese);
}
