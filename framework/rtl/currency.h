// Currency: a fixed-point amount with four decimals, held as a 64-bit integer
// of ten-thousandths so sums of money stay exact.
#pragma once

#include <compare>

#include "framework/rtl/system.h"

class Currency {
public:
    static constexpr Int64 Scale = 10000;

    constexpr Currency() = default;
    // Rounds to the nearest ten-thousandth (ties to even). EOverflow outside the range.
    Currency(Extended value);                                           // NOLINT: converts implicitly, as amounts do
    Currency(double value) : Currency(static_cast<Extended>(value)) {}  // NOLINT
    constexpr Currency(int value) : scaled_(Int64(value) * Scale) {}
    static constexpr Currency FromScaled(Int64 scaled) {
        Currency result;
        result.scaled_ = scaled;
        return result;
    }

    constexpr Int64 Scaled() const { return scaled_; }
    Extended ToExtended() const { return static_cast<Extended>(scaled_) / Scale; }
    double ToDouble() const { return static_cast<double>(ToExtended()); }
    explicit operator double() const { return ToDouble(); }

    // EOverflow when a result leaves the range.
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator*(Currency other) const;
    Currency operator/(Currency other) const;  // EZeroDivide for a zero divisor
    Currency operator-() const;
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }

    constexpr bool operator==(const Currency&) const = default;
    constexpr auto operator<=>(const Currency&) const = default;

private:
    Int64 scaled_ = 0;
};

// Text of an amount: general layout, up to four decimals, DecimalSeparator.
String CurrToStr(Currency value);
// As FloatToStrF of the amount, exactly.
String CurrToStrF(Currency value, int format, int digits);
// A number text (DecimalSeparator, optional exponent) rounded to four decimals.
Currency StrToCurr(const String& text);  // EConvertError when not a number
bool TryStrToCurr(const String& text, Currency& value);
