// Format: printf-style text building over a list of typed arguments.
#pragma once

#include <initializer_list>
#include <vector>

#include "framework/rtl/currency.h"
#include "framework/rtl/system.h"

// One argument of Format. Built implicitly from integers, floats, amounts,
// texts, characters and pointers: Format(L"%d: %s", {3, L"abc"}).
class FormatArg {
public:
    enum Kind { kInteger, kFloat, kCurrency, kString, kPointer };

    FormatArg(int value) : kind_(kInteger), integer_(value) {}
    FormatArg(long value) : kind_(kInteger), integer_(value) {}
    FormatArg(long long value) : kind_(kInteger), integer_(value) {}
    FormatArg(unsigned value) : kind_(kInteger), integer_(value) {}
    FormatArg(unsigned long value) : kind_(kInteger), integer_(static_cast<Int64>(value)) {}
    FormatArg(unsigned long long value) : kind_(kInteger), integer_(static_cast<Int64>(value)) {}
    FormatArg(short value) : kind_(kInteger), integer_(value) {}
    FormatArg(unsigned short value) : kind_(kInteger), integer_(value) {}
    FormatArg(signed char value) : kind_(kInteger), integer_(value) {}
    FormatArg(unsigned char value) : kind_(kInteger), integer_(value) {}
    FormatArg(float value) : kind_(kFloat), float_(value) {}
    FormatArg(double value) : kind_(kFloat), float_(value) {}
    FormatArg(long double value) : kind_(kFloat), float_(value) {}
    FormatArg(Currency value) : kind_(kCurrency), currency_(value) {}
    FormatArg(const String& value) : kind_(kString), string_(value) {}
    FormatArg(const wchar_t* value) : kind_(kString), string_(value ? value : L"") {}
    FormatArg(wchar_t value) : kind_(kString), string_(1, value) {}
    FormatArg(const void* value) : kind_(kPointer), pointer_(value) {}

    Kind GetKind() const { return kind_; }
    Int64 Integer() const { return integer_; }
    Extended Float() const { return float_; }
    ::Currency AsCurrency() const { return currency_; }
    const String& Text() const { return string_; }
    const void* Pointer() const { return pointer_; }

private:
    Kind kind_;
    Int64 integer_ = 0;
    Extended float_ = 0;
    ::Currency currency_;
    String string_;
    const void* pointer_ = nullptr;
};

// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" (taken from the next integer argument).
//   d u  decimal (precision: minimum digits)      x  hexadecimal, upper case
//   e    d.ddd E+ddd, precision digits (15)        f  fixed, precision decimals (2)
//   g    general, precision digits (15)            n  as f with thousand separators
//   m    currency layout, precision decimals (CurrencyDecimals)
//   p    pointer as 16 hexadecimal digits          s  text (precision: maximum length)
//   %%   a percent sign
// Floats and amounts use DecimalSeparator and ThousandSeparator. A bad specifier,
// a missing argument or an argument of the wrong kind raises EConvertError.
String Format(const String& format, std::initializer_list<FormatArg> args);
String Format(const String& format, const std::vector<FormatArg>& args);
