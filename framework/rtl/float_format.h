// Floating-point numbers as text and back, in the current format settings.
#pragma once

#include "framework/rtl/decimal.h"
#include "framework/rtl/system.h"

// General layout with 15 significant digits.
String FloatToStr(Extended value);
// `precision` significant digits (1 to 18); `digits` as for BcdToStrF.
// Infinities and NaN give "INF", "-INF" and "NAN".
String FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);

// Pattern formatting. Up to three sections split by ";" (positive, negative,
// zero); in a section "0" is a digit, "#" an optional digit, the first "." the
// decimal separator, any "," turns on thousand grouping, "E+"/"E-"/"e+"/"e-"
// followed by "0"s gives scientific notation, text in ' or " is literal, other
// characters are copied. An empty pattern gives FloatToStr.
String FormatFloat(const String& pattern, Extended value);

// Blanks, sign, digits with DecimalSeparator (no grouping), optional exponent.
bool TextToFloat(const String& text, Extended& value);
bool TryStrToFloat(const String& text, Extended& value);
bool TryStrToFloat(const String& text, double& value);
Extended StrToFloat(const String& text);  // EConvertError when not a number
Extended StrToFloatDef(const String& text, Extended defaultValue);
