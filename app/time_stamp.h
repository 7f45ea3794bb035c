// The write time kept in the radio image: year (16 bits, low byte first),
// month, day, hour, minute, second, each byte the number itself.
#pragma once

#include "framework/rtl/system.h"

constexpr int kTimeStampSize = 7;

// Reads "yyyy-MM-dd HH:mm:ss" at its fixed positions into 7 bytes; raises
// EConvertError when a field is not a decimal number.
void EncodeTimeStamp(const String& text, Byte* bytes);
void EncodeTimeStamp(int year, int month, int day, int hour, int minute, int second, Byte* bytes);

// "yyyy-MM-dd HH:mm:ss" from 7 bytes; the year is written without padding.
String FormatTimeStamp(const Byte* bytes);
