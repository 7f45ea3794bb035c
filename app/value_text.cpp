/*
 * Turns bytes into characters or hexadecimal digits and back through free functions without shared
 * state; both hexadecimal readers check their text before converting it and throw EConvertError on
 * a bad digit.
 */
#include "app/value_text.h"

#include "framework/rtl/exceptions.h"
#include "framework/rtl/strings.h"

// Bytes 1 to 7 are masked with the plain first byte, not with result[0]: 0x31, 0x32 become 0x6F,
// 0x03.
std::array<Byte, 8> ScramblePassword(const Byte* password) {
    std::array<Byte, 8> result{};
    result[0] = static_cast<Byte>(password[0] ^ 0x5E);
    for (int i = 1; i < 8; ++i) result[i] = static_cast<Byte>(password[0] ^ password[i]);
    return result;
}

String PrintableCharText(Byte value) {
    const bool printable =
        (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z') || (value >= '0' && value <= '9');
    return String(1, printable ? static_cast<WideChar>(value) : L' ');
}

String BytesToText(const Byte* bytes, int count) {
    String text;
    for (int i = 0; i < count; ++i) text += static_cast<WideChar>(bytes[i]);
    return text;
}

bool IsHexDigit(WideChar c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'); }

Integer HexTextToInt(const String& text) {
    // Only hexadecimal digits: no blanks or signs slip through.
    for (WideChar c : text)
        if (!IsHexDigit(c)) throw EConvertError(L"'" + text + L"' is not a valid hexadecimal number");
    return StrToInt(L"$" + text);
}

Byte HexTextToByte(const String& text) {
    // HexTextToInt accepts longer texts, so the length is checked here; two digits give at most
    // 0xFF, which the cast keeps whole.
    if (text.size() != 2) throw EConvertError(L"'" + text + L"' is not a valid hexadecimal byte");
    return static_cast<Byte>(HexTextToInt(text));
}

String ByteToHexText(Byte value) { return IntToHex(value, 2); }
