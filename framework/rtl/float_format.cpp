/*
 * Formats floating-point numbers as text and reads them back. FloatToStrF tries GeneralFixedText,
 * which works with integers, for the general layout and otherwise goes through TBcd decimals.
 * FormatFloat splits its pattern into sections, picks one by sign, measures it with Analyse,
 * rounds to what it can show and lets Render fill in the digits. In the other direction the
 * parsing functions share TextToFloat, differing in range and in how they report failure. The
 * separators come from the current format settings.
 */
#include "framework/rtl/float_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/format_settings.h"

namespace {

// One section of a FormatFloat pattern, taken apart.
struct Section {
    String text;
    int integerPlaces = 0;    // "0" and "#" before the decimal point
    int minimumInteger = 0;   // places from the first "0" on
    int minimumDecimals = 0;  // up to the last "0" after the point
    int maximumDecimals = 0;  // every "0" and "#" after the point
    // Set by a comma at any place in the section, even after the point.
    bool grouped = false;
    bool scientific = false;
    int exponentDigits = 0;
};

// Splits at ";" outside quotes.
std::vector<String> SplitSections(const String& pattern) {
    // Starts with one section, so the result is not empty even for an empty pattern; ";;" gives
    // three empty ones.
    std::vector<String> sections(1);
    // Holds the quote that opened the literal, so the other kind of quote inside it is plain text.
    // The quotes stay in the section because Analyse and Render look for them again.
    WideChar quote = 0;
    for (WideChar ch : pattern) {
        if (quote != 0) {
            if (ch == quote) quote = 0;
        } else if (ch == L'\'' || ch == L'"') {
            quote = ch;
        } else if (ch == L';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += ch;
    }
    return sections;
}

// An "E" without a sign after it is ordinary text. The length test keeps the look ahead inside the
// string.
bool IsExponentAt(const String& text, size_t at) {
    return (text[at] == L'E' || text[at] == L'e') && at + 1 < text.size() &&
           (text[at + 1] == L'+' || text[at + 1] == L'-');
}

// Counts the placeholders of one section. "#,##0.0#" gives four integer places, the first "0" at
// index 3 and so a minimum of 4 - 3 = 1 integer digit, then one to two decimals, with grouping on.
Section Analyse(const String& text) {
    Section section;
    section.text = text;
    bool afterPoint = false;
    int firstZero = -1;
    int lastDecimalZero = 0;
    WideChar quote = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const WideChar ch = text[at];
        if (quote != 0) {
            if (ch == quote) quote = 0;
            continue;
        }
        if (ch == L'\'' || ch == L'"') {
            quote = ch;
        } else if (ch == L'0' || ch == L'#') {
            if (afterPoint) {
                ++section.maximumDecimals;
                // Remembers the place of the last "0", so "#" before it count as required too:
                // "0.#0" needs two decimals.
                if (ch == L'0') lastDecimalZero = section.maximumDecimals;
            } else {
                if (ch == L'0' && firstZero < 0) firstZero = section.integerPlaces;
                ++section.integerPlaces;
            }
        } else if (ch == L'.') {
            afterPoint = true;
        } else if (ch == L',') {
            section.grouped = true;
        } else if (IsExponentAt(text, at)) {
            section.scientific = true;
            // Steps over the letter and the sign, so that the zeros that follow count as exponent
            // digits and not as decimals.
            at += 2;
            while (at < text.size() && text[at] == L'0') {
                ++section.exponentDigits;
                ++at;
            }
            // The loop header advances again, so this steps back to the last character that was
            // used.
            --at;
        }
    }
    section.minimumDecimals = lastDecimalZero;
    section.minimumInteger = firstZero < 0 ? 0 : section.integerPlaces - firstZero;
    return section;
}

// Scientific layout fixes the count of significant digits, fixed layout the count of decimals.
// "0.00E+00" keeps 1 + 2 = 3 digits, so 12345 becomes 12300 before it is laid out.
TBcd RoundForSection(const TBcd& digits, const Section& section) {
    if (section.scientific)
        return RoundSignificant(digits, std::max(1, section.integerPlaces) + section.maximumDecimals);
    return RoundDecimal(digits, section.maximumDecimals);
}

// Works in two steps: it first splits the digits into an integer and a decimal string, then walks
// the pattern and puts them in place of the placeholders. The number has to be rounded for this
// same section already. Its sign is not shown; FormatFloat adds that.
String Render(const TBcd& number, const Section& section) {
    std::string integerDigits;
    std::string decimalDigits;
    int exponent = 0;
    if (section.scientific) {
        const int integerPlaces = std::max(1, section.integerPlaces);
        // Digits are read as a fraction times a power of ten, so 12345 has Exponent 5 and with one
        // integer place shows the exponent 4. Zero keeps the exponent 0.
        if (!number.IsZero()) exponent = number.Exponent - integerPlaces;
        for (int i = 0; i < integerPlaces; ++i) {
            integerDigits += i < static_cast<int>(number.Digits.size()) ? number.Digits[static_cast<size_t>(i)] : '0';
        }
        for (size_t i = static_cast<size_t>(integerPlaces); i < number.Digits.size(); ++i)
            decimalDigits += number.Digits[i];
        // Leading zeros of the mantissa only where the pattern has no "0" for them.
        while (integerDigits.size() > 1 && integerDigits[0] == '0' &&
               static_cast<int>(integerDigits.size()) > section.minimumInteger) {
            integerDigits.erase(0, 1);
        }
    } else {
        // Digits may be shorter than the integer part, as in 1200 with Digits "12" and Exponent 4;
        // the missing places are zeros. With an Exponent of zero or less no integer digit arises
        // here.
        for (int i = 0; i < number.Exponent; ++i) {
            integerDigits += i < static_cast<int>(number.Digits.size()) ? number.Digits[static_cast<size_t>(i)] : '0';
        }
        for (int place = 0; place < section.maximumDecimals; ++place) {
            // Negative for the zeros right after the point: 0.05 has Exponent -1, so the first
            // place has index -1 and gives '0', the second has index 0 and gives '5'.
            const int index = number.Exponent + place;
            decimalDigits += (index >= 0 && index < static_cast<int>(number.Digits.size()))
                                 ? number.Digits[static_cast<size_t>(index)]
                                 : '0';
        }
    }
    // Pads on the left for the "0" places: 7 in "000" becomes "007".
    if (static_cast<int>(integerDigits.size()) < section.minimumInteger) {
        integerDigits.insert(0, static_cast<size_t>(section.minimumInteger) - integerDigits.size(), '0');
    }
    // Drops trailing zeros that stand only for "#": 1.5 in "0.0##" arrives as "500" and is cut to
    // "5".
    while (static_cast<int>(decimalDigits.size()) > section.minimumDecimals && !decimalDigits.empty() &&
           decimalDigits.back() == '0') {
        decimalDigits.pop_back();
    }
    if (static_cast<int>(decimalDigits.size()) > section.maximumDecimals)
        decimalDigits.resize(static_cast<size_t>(section.maximumDecimals));

    const String& text = section.text;
    String result;
    const int length = static_cast<int>(integerDigits.size());
    // Digits beyond the integer placeholders. 1234 in "0" gives 3, and those three go out before
    // the first placeholder. 7 in "##0" gives -2, and the first two placeholders stay empty.
    const int excess = length - section.integerPlaces;
    int integerPlace = 0;
    int decimalPlace = 0;
    bool afterPoint = false;
    // Sets a separator after a digit when a multiple of three digits is still to come. In 1234567
    // that is after index 0, with six left, and after index 3, with three left.
    auto putIntegerDigit = [&](int index) {
        result += static_cast<WideChar>(integerDigits[static_cast<size_t>(index)]);
        if (section.grouped && index < length - 1 && (length - 1 - index) % 3 == 0 && ThousandSeparator != L'\0') {
            result += ThousandSeparator;
        }
    };
    for (size_t at = 0; at < text.size(); ++at) {
        const WideChar ch = text[at];
        if (ch == L'\'' || ch == L'"') {
            const size_t close = text.find(ch, at + 1);
            // A quote that is not closed makes the rest of the section literal.
            const size_t end = close == String::npos ? text.size() : close;
            result.append(text, at + 1, end - at - 1);
            at = end;
        } else if (ch == L'0' || ch == L'#') {
            if (!afterPoint) {
                if (integerPlace == 0) {
                    for (int i = 0; i < excess; ++i) putIntegerDigit(i);
                }
                const int index = excess + integerPlace;
                // A negative index is a "#" without a digit; it shows nothing, but still counts as
                // a place.
                if (index >= 0) putIntegerDigit(index);
                ++integerPlace;
            } else {
                if (decimalPlace < static_cast<int>(decimalDigits.size())) {
                    result += static_cast<WideChar>(decimalDigits[static_cast<size_t>(decimalPlace)]);
                }
                ++decimalPlace;
            }
        } else if (ch == L'.') {
            // Only the first point of a section counts; later ones show nothing.
            if (!afterPoint) {
                // Digits for a pattern whose point comes before any placeholder.
                if (integerPlace == 0) {
                    // With ".00" no placeholder has taken the integer digits yet, so 12.5 puts
                    // them out here and gives "12.50".
                    for (int i = 0; i < length; ++i) putIntegerDigit(i);
                }
                afterPoint = true;
                // No separator without decimals: 3 in "0.##" shows as "3".
                if (!decimalDigits.empty()) result += DecimalSeparator;
            }
        } else if (ch == L',') {
            // Grouping is decided for the whole section.
        } else if (IsExponentAt(text, at)) {
            result += ch;
            const bool plus = text[at + 1] == L'+';
            // A minus is shown for either form, a plus only if the pattern has "E+".
            if (exponent < 0)
                result += L'-';
            else if (plus)
                result += L'+';
            at += 2;
            int places = 0;
            while (at < text.size() && text[at] == L'0') {
                ++places;
                ++at;
            }
            --at;
            String digits = std::to_wstring(std::abs(exponent));
            // The zeros give a least width: an exponent of 4 in "E+00" shows as "04", while 123
            // keeps its three digits.
            if (static_cast<int>(digits.size()) < places)
                digits.insert(0, static_cast<size_t>(places) - digits.size(), L'0');
            result += digits;
        } else {
            result += ch;
        }
    }
    return result;
}

void RaiseNotFloat(const String& text) { throw EConvertError(L"'" + text + L"' is not a valid floating point value"); }

}  // namespace

namespace {

using UInt128 = unsigned __int128;

// Index is the power. The last one, 10^19, is needed for places = -1 and still fits in 64 bits.
constexpr uint64_t kPowersOfTen[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// The general layout of a value from 0.01 to 10^18 in fixed notation, worked out
// with integers: the value rounded half to even to 18 significant digits (as
// FloatToDecimal), then half away from zero to `precision` (as BcdToStrF). The
// same text as the decimal route at a fraction of its cost; false when the value
// lies outside that range or its text takes an exponent.
bool GeneralFixedText(Extended value, int precision, String& text) {
    const Extended magnitude = std::fabs(value);
    // Written as a negated comparison, so a NaN is turned away as well.
    if (!(magnitude >= 0.01L && magnitude < 1e18L)) return false;
    int binaryExponent = 0;
    const Extended fraction = std::frexp(magnitude, &binaryExponent);  // in [0.5, 1)
    // The fraction is below 1, so the result fits in 64 bits, and being at least 0.5 it has the
    // top bit set.
    const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
    const int shift = 64 - binaryExponent;  // magnitude = significand / 2^shift, shift in 4..71

    // The count of digits before the point: 10^(places - 1) <= magnitude < 10^places.
    int places = 0;
    // Shifting a 64-bit value by 64 or more is undefined. With such a shift the magnitude is below
    // 1 and has no digits before the point anyway.
    if (shift < 64) {
        for (uint64_t whole = significand >> shift; whole != 0; whole /= 10) ++places;
    }
    // Scales the value so that 18 digits stand before the binary point: 12.5 has two places and
    // becomes 12.5 * 10^16. Both factors are below 2^64, so the product fits in 128 bits.
    auto scaled = [&](int atPlaces) { return UInt128(significand) * kPowersOfTen[18 - atPlaces]; };
    while (places > -1 && (scaled(places) >> shift) < kPowersOfTen[17]) --places;
    // The loop above lowers places when the value has zeros after the point. 0.05 goes from 0 to
    // -1, because 0.05 * 10^18 has just 17 digits.
    const UInt128 product = scaled(places);
    uint64_t digits = static_cast<uint64_t>(product >> shift);
    // Still short of 18 digits with places at its lowest, so the decimal route takes the value.
    if (digits < kPowersOfTen[17]) return false;
    const UInt128 rest = product - (UInt128(digits) << shift);
    const UInt128 half = UInt128(1) << (shift - 1);
    // An exact half goes up only from an odd digit, which leaves the result even.
    if (rest > half || (rest == half && (digits & 1) != 0)) ++digits;
    // Rounding up 18 nines gives 10^18, one digit too many, so it becomes 10^17 with one more
    // place.
    if (digits == kPowersOfTen[18]) {
        digits = kPowersOfTen[17];
        ++places;
    }
    // Has to be skipped for precision 18: unit would be 1 and unit / 2 zero, and each value would
    // be rounded up.
    if (precision < 18) {
        const uint64_t unit = kPowersOfTen[18 - precision];
        const bool up = digits % unit >= unit / 2;
        digits /= unit;
        // The same carry for the shorter number. 999.6 with precision 3 becomes 1000, is stored as
        // 100 with four places, and the test below then refuses it.
        if (up && ++digits == kPowersOfTen[precision]) {
            digits = kPowersOfTen[precision - 1];
            ++places;
        }
    }
    // More places before the point than digits asked for, so this text takes an exponent.
    if (places > precision) return false;

    char buffer[24];
    int count = 0;
    // The digits come out last first and are then reversed. There are at most 18, so the buffer is
    // large enough.
    for (uint64_t rest10 = digits; rest10 != 0; rest10 /= 10) buffer[count++] = static_cast<char>('0' + rest10 % 10);
    std::reverse(buffer, buffer + count);
    while (count > 1 && buffer[count - 1] == '0') --count;
    text.clear();
    if (value < 0) text += L'-';
    if (places <= 0) {
        text += L'0';
        text += DecimalSeparator;
        // One zero for each place below 0: 0.05 has places -1 and reads "0.0" followed by "5".
        text.append(static_cast<size_t>(-places), L'0');
        text.append(buffer, buffer + count);
        return true;
    }
    // Puts back zeros stripped from the end of the integer part: 1200 has count 2 and places 4.
    for (int i = 0; i < places; ++i) text += i < count ? static_cast<WideChar>(buffer[i]) : L'0';
    if (count > places) {
        text += DecimalSeparator;
        text.append(buffer + places, buffer + count);
    }
    return true;
}

}  // namespace

String FloatToStr(Extended value) { return FloatToStrF(value, ffGeneral, 15, 0); }

String FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
    // Infinities and NaN are dealt with first, because the routes below work on finite digits.
    if (std::isnan(value)) return L"NAN";
    if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
    precision = std::clamp(precision, 1, 18);
    String text;
    if (format == ffGeneral && GeneralFixedText(value, precision, text)) return text;
    return BcdToStrF(FloatToDecimal(value, 18), format, precision, digits);
}

String FormatFloat(const String& pattern, Extended value) {
    // A pattern has no layout for infinities and NaN, so they get the fixed words of FloatToStr.
    if (pattern.empty() || !std::isfinite(value)) return FloatToStr(value);
    const std::vector<String> texts = SplitSections(pattern);
    const TBcd digits = FloatToDecimal(value, 18);
    // Negative values use the second section without a sign; an empty or missing
    // second section means the first with a minus sign.
    size_t index = 0;
    bool addMinus = false;
    if (digits.Negative) {
        if (texts.size() > 1 && !texts[1].empty())
            index = 1;
        else
            addMinus = true;
    }
    Section section = Analyse(texts[index]);
    TBcd rounded = RoundForSection(digits, section);
    // Tested after rounding, since what counts is what shows: -0.004 with "0.00" becomes zero and
    // is shown as "0.00" without a minus.
    if (rounded.IsZero()) {
        // What shows as zero takes the zero section, else the first, unsigned.
        addMinus = false;
        if (texts.size() > 2 && !texts[2].empty())
            section = Analyse(texts[2]);
        else if (index != 0)
            section = Analyse(texts[0]);
        rounded = RoundForSection(rounded, section);
    }
    // From here on the sign is carried by addMinus or by the section chosen.
    rounded.Negative = false;
    const String text = Render(rounded, section);
    return addMinus ? L"-" + text : text;
}

// Changes value only on success. Text in proper form but beyond the range of Extended is refused
// too, not returned as infinity.
bool TextToFloat(const String& text, Extended& value) {
    TBcd number;
    if (!TryStrToBcd(text, number)) return false;
    const Extended result = BcdToFloat(number);
    if (!std::isfinite(result)) return false;
    value = result;
    return true;
}

bool TryStrToFloat(const String& text, Extended& value) { return TextToFloat(text, value); }

bool TryStrToFloat(const String& text, double& value) {
    Extended wide = 0;
    // A number such as 1e400 fits in Extended but not in double, so the range is tested before the
    // conversion.
    if (!TextToFloat(text, wide) || std::fabs(wide) > std::numeric_limits<double>::max()) return false;
    value = static_cast<double>(wide);
    return true;
}

Extended StrToFloat(const String& text) {
    Extended value = 0;
    if (!TextToFloat(text, value)) RaiseNotFloat(text);
    return value;
}

Extended StrToFloatDef(const String& text, Extended defaultValue) {
    Extended value = 0;
    return TextToFloat(text, value) ? value : defaultValue;
}
