/*
 * Does exact fixed-point arithmetic and text conversion on amounts held as 64-bit counts of
 * ten-thousandths. Operators compute in 128 bits, so an intermediate sum or product cannot
 * overflow, and the result is then narrowed with a range check that raises EOverflow. Text goes
 * through TBcd decimal digits in both directions and never through binary floating point.
 */
#include "framework/rtl/currency.h"

#include <cmath>

#include "framework/rtl/decimal.h"
#include "framework/rtl/exceptions.h"

namespace {

constexpr long double kMaximum = 922337203685477.5807L;

[[noreturn]] void RaiseOverflow() { throw EOverflow(L"Floating point overflow"); }

Int64 Checked(__int128 scaled) {
    if (scaled > INT64_MAX || scaled < INT64_MIN) RaiseOverflow();
    return static_cast<Int64>(scaled);
}

// Divides rounding halves to even, as conversions of amounts do.
Int64 DivideRounded(__int128 numerator, __int128 denominator) {
    // Division truncates toward zero, so the remainder decides whether to step one away from zero.
    // 1.0001 * 0.5 gives 50005000 / 10000: quotient 5000, remainder 5000, an exact tie; 5000 is
    // even and stays, giving 0.5000.
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    if (remainder != 0) {
        const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
        const __int128 magnitude = denominator < 0 ? -denominator : denominator;
        // The sign comes from the operands because a truncated quotient may be 0 and carry none.
        const bool negative = (numerator < 0) != (denominator < 0);
        if (twice > magnitude || (twice == magnitude && (quotient & 1) != 0)) quotient += negative ? -1 : 1;
    }
    return Checked(quotient);
}

TBcd ToDecimal(Currency value) {
    TBcd number;
    const Int64 scaled = value.Scaled();
    number.Negative = scaled < 0;
    // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude does not
    // fit in Int64.
    const UInt64 magnitude = scaled < 0 ? UInt64(0) - static_cast<UInt64>(scaled) : static_cast<UInt64>(scaled);
    number.Digits = std::to_string(magnitude);
    // Digits are read as a fraction times ten to Exponent. 12.5 is scaled 125000: six digits give
    // exponent 2, and dropping the trailing zeros leaves "125", that is 0.125 * 10^2.
    number.Exponent = static_cast<int>(number.Digits.size()) - 4;
    // Drop leading and trailing zeros.
    size_t leading = 0;
    while (leading < number.Digits.size() && number.Digits[leading] == '0') ++leading;
    number.Digits.erase(0, leading);
    number.Exponent -= static_cast<int>(leading);
    while (!number.Digits.empty() && number.Digits.back() == '0') number.Digits.pop_back();
    if (number.Digits.empty()) return TBcd{};
    return number;
}

}  // namespace

Currency::Currency(Extended value) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // raises.
    if (!(std::fabs(value) <= kMaximum)) RaiseOverflow();
    scaled_ = std::llrint(value * Scale);
}

Currency Currency::operator+(Currency other) const { return FromScaled(Checked(__int128(scaled_) + other.scaled_)); }
Currency Currency::operator-(Currency other) const { return FromScaled(Checked(__int128(scaled_) - other.scaled_)); }
Currency Currency::operator*(Currency other) const {
    // The product of two scaled values carries Scale twice; dividing by it once restores the unit.
    return FromScaled(DivideRounded(__int128(scaled_) * other.scaled_, Scale));
}
Currency Currency::operator/(Currency other) const {
    if (other.scaled_ == 0) throw EZeroDivide(L"Floating point division by zero");
    return FromScaled(DivideRounded(__int128(scaled_) * Scale, other.scaled_));
}
Currency Currency::operator-() const { return FromScaled(Checked(-__int128(scaled_))); }

String CurrToStr(Currency value) { return BcdToStrF(ToDecimal(value), ffGeneral, 19, 0); }

String CurrToStrF(Currency value, int format, int digits) {
    return BcdToStrF(ToDecimal(value), static_cast<TFloatFormat>(format), 19, digits);
}

bool TryStrToCurr(const String& text, Currency& value) {
    TBcd number;
    if (!TryStrToBcd(text, number)) return false;
    number = RoundDecimal(number, 4);
    // Fifteen whole digits are the most an Int64 of ten-thousandths can hold. Stopping here also
    // bounds the loops below, so the 128-bit value cannot overflow before the final range check.
    if (number.Exponent > 15) return false;
    // After rounding every digit weighs a whole number of ten-thousandths.
    __int128 scaled = 0;
    for (char digit : number.Digits) scaled = scaled * 10 + (digit - '0');
    // Puts back the trailing zeros that Digits does not hold: "12.5" has digits 125 and exponent
    // 2, so three more tens give 125000.
    for (int i = static_cast<int>(number.Digits.size()); i < number.Exponent + 4; ++i) scaled *= 10;
    if (number.Negative) scaled = -scaled;
    if (scaled > INT64_MAX || scaled < INT64_MIN) return false;
    value = Currency::FromScaled(static_cast<Int64>(scaled));
    return true;
}

Currency StrToCurr(const String& text) {
    Currency value;
    if (!TryStrToCurr(text, value)) throw EConvertError(L"'" + text + L"' is not a valid floating point value");
    return value;
}
