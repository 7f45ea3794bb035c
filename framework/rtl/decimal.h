// Exact decimal numbers: the digits a float or a text stands for, rounding of
// those digits, and the float-to-text layouts built on them.
#pragma once

#include <string>

#include "framework/rtl/system.h"

// A decimal number: 0.d1d2d3... x 10^Exponent. Digits are ASCII '0'-'9' without
// leading or trailing zeros; zero has no digits. Also the value of a text
// parsed exactly (BCD).
struct TBcd {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
    bool IsZero() const { return Digits.empty(); }
};

// Layouts of float text. General: shortest of fixed and scientific; Exponent:
// d.ddd E+ddd; Fixed: fixed decimals; Number: fixed with thousand separators;
// Currency: Number placed with the currency string by the locale's layout.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The digits of `value` rounded to `precision` significant digits (at most 18),
// halves away from zero. Infinities and NaN are not decimal numbers: see FloatToStrF.
TBcd FloatToDecimal(Extended value, int precision);
// Rounds to `decimals` digits after the decimal point (may be negative), halves away from zero.
TBcd RoundDecimal(const TBcd& number, int decimals);
// Rounds to `precision` significant digits, halves away from zero.
TBcd RoundSignificant(const TBcd& number, int precision);

// A number text: optional blanks, sign, digits with DecimalSeparator, optional
// exponent. Exact; no digit limit.
bool TryStrToBcd(const String& text, TBcd& number);
TBcd StrToBcd(const String& text);  // EConvertError when not a number
Extended BcdToFloat(const TBcd& number);

// The layouts of TFloatFormat applied to exact digits; `precision` counts
// significant digits (general, exponent, and where fixed falls back to exponent),
// `digits` is decimals for fixed/number/currency and minimum exponent digits otherwise.
String BcdToStrF(const TBcd& number, TFloatFormat format, int precision, int digits);
// Shortest general text of all the digits.
String BcdToStr(const TBcd& number);
