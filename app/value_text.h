// Small conversions between image bytes and the texts the windows show.
#pragma once

#include "framework/rtl/system.h"

#include <array>

// The new password as written to the radio: the first byte masked, each
// further byte masked with the first.
std::array<Byte, 8> ScramblePassword(const Byte* password);

// The character itself for 'A'-'Z', 'a'-'z', '0'-'9', otherwise a space.
String PrintableCharText(Byte value);

// n bytes as an n-character text.
String BytesToText(const Byte* bytes, int count);

// '0'-'9', 'A'-'F' or 'a'-'f'.
bool IsHexDigit(WideChar c);

// The text read as a hexadecimal number; EConvertError when it is not one.
Integer HexTextToInt(const String& text);

// Two hexadecimal digits as one byte; EConvertError when they are not.
Byte HexTextToByte(const String& text);

// A byte as two uppercase hexadecimal digits.
String ByteToHexText(Byte value);
