/*
 * Turns floats and texts into decimal digits, rounds those digits, and lays them out as text or
 * converts them back to a float. FloatToDecimal and TryStrToBcd build a TBcd, and Normalise brings
 * it to the one form the rest relies on. KeepDigits does the rounding behind both RoundDecimal and
 * RoundSignificant. BcdToStrF rounds first, then picks Fixed or Scientific, which work on the
 * digits alone; the sign is added last. Separators and currency layouts are read from the global
 * format settings at the time of the call.
 */
#include "framework/rtl/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/format_settings.h"

namespace {

// Restores the TBcd invariant after digits were collected or cut. Dropping a leading zero moves
// the point, so the exponent falls with it: digits "00750" with exponent 3 become "75" with
// exponent 1, still 7.5. Trailing zeros carry no value after the point of 0.d1d2..., so they go
// without touching the exponent.
void Normalise(TBcd& number) {
    size_t leading = 0;
    while (leading < number.Digits.size() && number.Digits[leading] == '0') ++leading;
    number.Digits.erase(0, leading);
    number.Exponent -= static_cast<int>(leading);
    while (!number.Digits.empty() && number.Digits.back() == '0') number.Digits.pop_back();
    // Zero has a single form without sign or exponent, so a negative number that rounds away to
    // nothing prints without a minus.
    if (number.Digits.empty()) {
        number.Negative = false;
        number.Exponent = 0;
    }
}

// Keeps the first `keep` digits, rounding the rest halves away from zero.
TBcd KeepDigits(const TBcd& number, long keep) {
    if (number.IsZero() || keep >= static_cast<long>(number.Digits.size())) return number;
    TBcd result = number;
    // A negative `keep` means the rounding place lies at least one position left of the first
    // digit, so the value is under a tenth of that place: 0.006 to one decimal gives keep -1 and
    // becomes zero.
    if (keep < 0) return TBcd{};
    // With `keep` 0 the first digit itself decides: 0.6 to no decimals keeps nothing, rounds up,
    // and the carry below makes it 1.
    const bool roundUp = number.Digits[static_cast<size_t>(keep)] >= '5';
    result.Digits.resize(static_cast<size_t>(keep));
    if (roundUp) {
        long at = keep - 1;
        while (at >= 0 && result.Digits[static_cast<size_t>(at)] == '9') result.Digits[static_cast<size_t>(at--)] = '0';
        // The carry ran through nothing but nines (or there were no digits), so a new leading
        // digit is needed: 9.96 to two digits goes from "99" to "00" to "100" with exponent 2,
        // which Normalise trims to "1", that is 10.
        if (at < 0) {
            result.Digits.insert(result.Digits.begin(), '1');
            ++result.Exponent;
        } else {
            ++result.Digits[static_cast<size_t>(at)];
        }
    }
    Normalise(result);
    return result;
}

// The digits of the integer part, "0" when there are none.
String IntegerPart(const TBcd& number, bool grouped) {
    std::string digits;
    // Exponent is the count of integer digits; places past the stored digits are zeros, so "12"
    // with exponent 4 gives "1200". An exponent of zero or less yields no digits here.
    for (int i = 0; i < number.Exponent; ++i) {
        digits += i < static_cast<int>(number.Digits.size()) ? number.Digits[static_cast<size_t>(i)] : '0';
    }
    if (digits.empty()) digits = "0";
    String result;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Groups are counted from the right: in "1234567" separators go before the digits with 6
        // and 3 places left. A NUL separator turns grouping off.
        if (grouped && i > 0 && (digits.size() - i) % 3 == 0 && ThousandSeparator != L'\0') result += ThousandSeparator;
        result += static_cast<WideChar>(digits[i]);
    }
    return result;
}

// `decimals` fraction digits, padded with zeros.
String FractionPart(const TBcd& number, int decimals) {
    String result;
    for (int i = 0; i < decimals; ++i) {
        // The index is negative for zeros between the point and the first digit: 0.05 is "5" with
        // exponent -1, so the first decimal has index -1 and prints '0', the second has index 0
        // and prints '5'.
        const int index = number.Exponent + i;
        result += (index >= 0 && index < static_cast<int>(number.Digits.size()))
                      ? static_cast<WideChar>(number.Digits[static_cast<size_t>(index)])
                      : L'0';
    }
    return result;
}

// Pads the exponent with zeros to the minimum width without ever shortening it: -5 with two digits
// gives "E-05", 5 with three digits and a plus sign gives "E+005".
String ExponentText(int exponent, int minimumDigits, bool plusSign) {
    String digits = std::to_wstring(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minimumDigits)
        digits.insert(0, static_cast<size_t>(minimumDigits) - digits.size(), L'0');
    String sign = exponent < 0 ? L"-" : (plusSign ? L"+" : L"");
    return L"E" + sign + digits;
}

// Expects digits already rounded to `mantissaDigits`. With padMantissa the mantissa is filled with
// zeros to that length; otherwise it shows just the digits there are, and a single digit gets no
// separator. The sign is left to the caller.
String Scientific(const TBcd& number, int mantissaDigits, int exponentDigits, bool plusSign, bool padMantissa) {
    const std::string& digits = number.Digits;
    String result(1, digits.empty() ? L'0' : static_cast<WideChar>(digits[0]));
    const int shown = padMantissa ? mantissaDigits : static_cast<int>(std::max<size_t>(digits.size(), 1));
    if (shown > 1) {
        result += DecimalSeparator;
        for (int i = 1; i < shown; ++i) {
            result +=
                i < static_cast<int>(digits.size()) ? static_cast<WideChar>(digits[static_cast<size_t>(i)]) : L'0';
        }
    }
    // The stored form is 0.d1d2..., the printed one d1.d2..., hence one less: 1234.5 has exponent
    // 4 and prints as 1.2345E3.
    return result + ExponentText(number.IsZero() ? 0 : number.Exponent - 1, exponentDigits, plusSign);
}

// Cuts off digits beyond `decimals` rather than rounding them, so callers round first. The sign is
// left out.
String Fixed(const TBcd& number, int decimals, bool grouped) {
    String result = IntegerPart(number, grouped);
    if (decimals > 0) result += DecimalSeparator + FractionPart(number, decimals);
    return result;
}

// `amount` must come without a sign, since the layout decides where the minus or the parentheses
// go. Values of either format setting outside the listed cases use the default layout, currency
// string first.
String PlaceCurrency(const String& amount, bool negative) {
    const String& c = CurrencyString;
    if (!negative) {
        switch (CurrencyFormat) {
        case 1: return amount + c;
        case 2: return c + L' ' + amount;
        case 3: return amount + L' ' + c;
        default: return c + amount;
        }
    }
    switch (NegCurrFormat) {
    case 1: return L"-" + c + amount;
    case 2: return c + L"-" + amount;
    case 3: return c + amount + L"-";
    case 4: return L"(" + amount + c + L")";
    case 5: return L"-" + amount + c;
    case 6: return amount + L"-" + c;
    case 7: return amount + c + L"-";
    case 8: return L"-" + amount + L" " + c;
    case 9: return L"-" + c + L" " + amount;
    case 10: return amount + L" " + c + L"-";
    case 11: return c + L" " + amount + L"-";
    case 12: return c + L" -" + amount;
    case 13: return amount + L"- " + c;
    case 14: return L"(" + c + L" " + amount + L")";
    case 15: return L"(" + amount + L" " + c + L")";
    default: return L"(" + c + amount + L")";
    }
}

}  // namespace

TBcd FloatToDecimal(Extended value, int precision) {
    precision = std::clamp(precision, 1, 18);
    TBcd result;
    // Infinities and NaN come back as zero. They must not reach the scan below, which runs until
    // it meets the 'e' that their printed text lacks.
    if (value == 0 || !std::isfinite(value)) return result;
    char buffer[64];
    // 18 significant digits, correctly rounded; our own rounding follows.
    __mingw_snprintf(buffer, sizeof buffer, "%.17Le", value);
    const char* at = buffer;
    if (*at == '-') {
        result.Negative = true;
        ++at;
    }
    for (; *at != 'e'; ++at) {
        if (*at >= '0' && *at <= '9') result.Digits += *at;
    }
    // The printed form has one digit before the point, the stored form none: 1234.5 prints with
    // e+03 and gets exponent 4.
    result.Exponent = std::atoi(at + 1) + 1;
    Normalise(result);
    return RoundSignificant(result, precision);
}

TBcd RoundDecimal(const TBcd& number, int decimals) {
    // Exponent digits stand before the point, so the count to keep is that plus the decimals:
    // 123.456 to one decimal keeps 4 digits, and -1 decimals keeps 2, giving 120.
    return KeepDigits(number, static_cast<long>(number.Exponent) + decimals);
}

TBcd RoundSignificant(const TBcd& number, int precision) { return KeepDigits(number, precision); }

// Accepts the text only when all of it is consumed, and writes `number` only on success. Blanks
// are trimmed at the ends but not allowed after the sign.
bool TryStrToBcd(const String& text, TBcd& number) {
    size_t at = 0;
    size_t end = text.size();
    while (at < end && text[at] == L' ') ++at;
    while (end > at && text[end - 1] == L' ') --end;
    TBcd result;
    if (at < end && (text[at] == L'+' || text[at] == L'-')) result.Negative = text[at++] == L'-';
    bool anyDigit = false;
    bool afterPoint = false;
    for (; at < end; ++at) {
        const WideChar ch = text[at];
        if (ch >= L'0' && ch <= L'9') {
            anyDigit = true;
            result.Digits += static_cast<char>(ch);
            // Leading zeros are counted too; Normalise takes them back out of the exponent.
            if (!afterPoint) ++result.Exponent;
        } else if (ch == DecimalSeparator && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    // Rejects texts such as a lone sign or separator; digits on just one side of the separator are
    // enough.
    if (!anyDigit) return false;
    if (at < end && (text[at] == L'e' || text[at] == L'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < end && (text[at] == L'+' || text[at] == L'-')) negativeExponent = text[at++] == L'-';
        // An exponent letter needs something after it, so "1e" and "1e+" fail here, while "1ex"
        // fails at the final check.
        if (at == end) return false;
        long exponent = 0;
        for (; at < end && text[at] >= L'0' && text[at] <= L'9'; ++at) {
            // The cap keeps a long run of exponent digits from overflowing while the scan still
            // consumes them.
            exponent = std::min(exponent * 10 + (text[at] - L'0'), 100000L);
        }
        result.Exponent += static_cast<int>(negativeExponent ? -exponent : exponent);
    }
    if (at != end) return false;
    Normalise(result);
    number = result;
    return true;
}

TBcd StrToBcd(const String& text) {
    TBcd number;
    if (!TryStrToBcd(text, number)) throw EConvertError(L"'" + text + L"' is not a valid BCD value");
    return number;
}

namespace {

using UInt128 = unsigned __int128;

// Fits 64 bits up to n = 19, the largest power SmallBcdToFloat asks for.
uint64_t PowerOfTen(int n) {
    uint64_t result = 1;
    while (n-- > 0) result *= 10;
    return result;
}

int BitLength(UInt128 n) {
    int bits = 0;
    for (; n != 0; n >>= 1) ++bits;
    return bits;
}

// Whole = Whole * 2^Exponent rounded half to even to the 64 bits of an Extended.
Extended RoundedToExtended(UInt128 whole, int exponent) {
    const int excess = BitLength(whole) - 64;
    // Up to 64 bits fit the mantissa exactly, so no rounding is needed.
    if (excess <= 0) return std::ldexp(static_cast<Extended>(static_cast<uint64_t>(whole)), exponent);
    uint64_t kept = static_cast<uint64_t>(whole >> excess);
    const UInt128 rest = whole - (UInt128(kept) << excess);
    const UInt128 half = UInt128(1) << (excess - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        // Incrementing 64 one-bits wraps to zero; the true result is 2^64, expressed through the
        // exponent.
        if (++kept == 0) return std::ldexp(1.0L, exponent + excess + 64);
    }
    return std::ldexp(static_cast<Extended>(kept), exponent + excess);
}

// The value of a number of at most 19 digits with a power of ten within 10^±19,
// rounded half to even as the C library rounds, worked out with integers; false
// for other numbers.
bool SmallBcdToFloat(const TBcd& number, Extended& value) {
    const int count = static_cast<int>(number.Digits.size());
    const int power = number.Exponent - count;  // value = digits * 10^power
    // These limits keep the integer work in range: 19 digits and 10^19 each fit 64 bits, and their
    // product stays below 10^38, which fits 128 bits.
    if (count > 19 || power < -19 || power > 19) return false;
    uint64_t digits = 0;
    for (char c : number.Digits) digits = digits * 10 + static_cast<uint64_t>(c - '0');
    if (power >= 0) {
        value = RoundedToExtended(UInt128(digits) * PowerOfTen(power), 0);
    } else {
        // digits / 10^-power: a quotient of 64 bits from digits * 2^shift, divided
        // limb by limb, and the remainder for the rounding.
        const uint64_t divisor = PowerOfTen(-power);
        uint64_t quotient = 0;
        UInt128 remainder = 0;
        // Long division in base 2^64, high limb first. The remainder stays below the 64-bit
        // divisor, so shifting it up a limb fits 128 bits. Each round overwrites `quotient`; that
        // loses nothing because the shift keeps the whole quotient under 2^64, leaving the higher
        // limbs' quotients zero.
        auto divide = [&](int shift) {
            uint64_t limbs[3] = {0, 0, 0};  // digits * 2^shift, low limb first
            const UInt128 moved = UInt128(digits) << (shift % 64);
            limbs[shift / 64] = static_cast<uint64_t>(moved);
            limbs[shift / 64 + 1] = static_cast<uint64_t>(moved >> 64);
            remainder = 0;
            for (int i = 2; i >= 0; --i) {
                const UInt128 part = (remainder << 64) | limbs[i];
                quotient = static_cast<uint64_t>(part / divisor);
                remainder = part % divisor;
            }
        };
        // The quotient lies in [2^62, 2^64) at this shift, in [2^63, 2^64) at the next.
        int shift = 63 + BitLength(divisor) - BitLength(digits);
        divide(shift);
        if ((quotient >> 63) == 0) divide(++shift);
        const UInt128 twice = remainder * 2;
        if (twice > divisor || (twice == divisor && (quotient & 1) != 0)) {
            // Rounding up from 64 one-bits wraps to zero; 2^63 with one less shift stands for the
            // same 2^64.
            if (++quotient == 0) {
                quotient = 1ull << 63;
                --shift;
            }
        }
        value = std::ldexp(static_cast<Extended>(quotient), -shift);
    }
    if (number.Negative) value = -value;
    return true;
}

}  // namespace

Extended BcdToFloat(const TBcd& number) {
    if (number.IsZero()) return 0;
    Extended value;
    if (SmallBcdToFloat(number, value)) return value;
    // Mirrors the stored form directly: negative "125" with exponent 3 becomes "-0.125e3", that is
    // -125.
    const std::string text = (number.Negative ? "-0." : "0.") + number.Digits + "e" + std::to_string(number.Exponent);
    return std::strtold(text.c_str(), nullptr);
}

// The sign is taken from the rounded number, so -0.001 with two decimals in fixed layout prints
// 0.00 without a minus.
String BcdToStrF(const TBcd& number, TFloatFormat format, int precision, int digits) {
    precision = std::max(precision, 1);
    String body;
    TBcd rounded = RoundSignificant(number, precision);
    switch (format) {
    case ffGeneral: {
        if (rounded.IsZero()) {
            // Scientific takes over when the integer part needs more digits than `precision`, or
            // when more than three zeros follow the point: 0.0001 has exponent -3 and stays fixed,
            // 0.00001 has -4 and prints as 1E-5.
            body = L"0";
        } else if (rounded.Exponent > precision || rounded.Exponent < -3) {
            body = Scientific(rounded, precision, digits, false, false);
        } else {
            body = Fixed(rounded, std::max<int>(0, static_cast<int>(rounded.Digits.size()) - rounded.Exponent), false);
        }
        break;
    }
    case ffExponent: body = Scientific(rounded, precision, std::clamp(digits, 0, 4), true, true); break;
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        // Too many integer digits for the precision: the scientific text replaces the layout,
        // without grouping or currency string.
        if (rounded.Exponent > precision) {
            body = Scientific(rounded, precision, 0, false, false);
            break;
        }
        rounded = RoundDecimal(rounded, digits);
        body = Fixed(rounded, digits, format != ffFixed);
        // Returns at once because PlaceCurrency has already placed the sign; the last line would
        // add a second one.
        if (format == ffCurrency) return PlaceCurrency(body, rounded.Negative);
        break;
    }
    }
    return rounded.Negative ? L"-" + body : body;
}

String BcdToStr(const TBcd& number) {
    const int precision = std::max<int>(1, static_cast<int>(number.Digits.size()));
    // The precision covers all digits, so nothing is rounded, and also the integer places, so
    // large whole numbers are written out: 10^20 has one digit but exponent 21 and prints with all
    // its zeros. Very small numbers still turn scientific.
    return BcdToStrF(number, ffGeneral, std::max(precision, number.Exponent), 0);
}
