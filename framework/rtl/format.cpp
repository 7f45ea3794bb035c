/*
 * Expands a format string against a list of typed arguments. Format builds a short-lived
 * Formatter, whose Run copies plain text and hands each specifier to Specifier, which reads index,
 * width and precision, fetches the value and pads what Convert returns. Star values and printed
 * values draw on one cursor, next_, so the order of reads decides which argument goes where. Bad
 * syntax, a missing argument or a wrong kind raises EConvertError, and no partial text is
 * returned.
 */
#include "framework/rtl/format.h"

#include <algorithm>
#include <cwctype>

#include "framework/rtl/decimal.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

namespace {

// Being noreturn, it may end a path in a function that must return a value, as in FloatOf and
// Convert.
[[noreturn]] void RaiseInvalid(const String& format) {
    throw EConvertError(L"Format '" + format + L"' invalid or incompatible with argument");
}

class Formatter {
public:
    Formatter(const String& format, const FormatArg* args, size_t count)
        : format_(format), args_(args), count_(count) {}

    String Run() {
        String result;
        size_t at = 0;
        while (at < format_.size()) {
            const WideChar ch = format_[at++];
            if (ch != L'%') {
                result += ch;
                continue;
            }
            if (at >= format_.size()) RaiseInvalid(format_);
            if (format_[at] == L'%') {
                result += L'%';
                ++at;
                continue;
            }
            // Specifier moves at past the type letter, so the loop resumes on the text after it.
            result += Specifier(at);
        }
        return result;
    }

private:
    // A number or "*" at `at`; -1 when neither.
    int Number(size_t& at) {
        if (at < format_.size() && format_[at] == L'*') {
            ++at;
            const FormatArg& arg = Next();
            if (arg.GetKind() != FormatArg::kInteger) RaiseInvalid(format_);
            return static_cast<int>(arg.Integer());
        }
        if (at >= format_.size() || format_[at] < L'0' || format_[at] > L'9') return -1;
        int value = 0;
        while (at < format_.size() && format_[at] >= L'0' && format_[at] <= L'9') {
            // Capping at every step keeps the product far below the int limit, however many digits
            // follow.
            value = std::min(value * 10 + (format_[at++] - L'0'), 100000);
        }
        return value;
    }

    const FormatArg& Next() {
        if (next_ >= count_) RaiseInvalid(format_);
        // The cursor moves on even for star values, so "%*.*f" takes width, precision and value in
        // that order.
        return args_[next_++];
    }

    String Specifier(size_t& at) {
        const size_t start = at;
        int first = Number(at);
        // The first number is an index only if a colon follows; otherwise it is already the width.
        // "%:d" counts as index 0.
        if (at < format_.size() && format_[at] == L':') {
            ++at;
            if (first < 0) first = 0;
            // Moves the shared cursor, so later specifiers carry on from here: "%1:s %s" prints
            // arguments 1 and 2.
            next_ = static_cast<size_t>(first);
            first = -1;
        }
        bool left = false;
        int width = first;
        if (width < 0) {
            if (at < format_.size() && format_[at] == L'-') {
                left = true;
                ++at;
            }
            width = Number(at);
        }
        int precision = -1;
        if (at < format_.size() && format_[at] == L'.') {
            ++at;
            precision = Number(at);
            // A bare dot means 0, while no dot leaves -1, which makes Convert use its defaults.
            if (precision < 0) precision = 0;
        }
        (void)start;
        if (at >= format_.size()) RaiseInvalid(format_);
        const WideChar type = static_cast<WideChar>(towlower(format_[at++]));
        const FormatArg& arg = Next();
        String text = Convert(type, arg, precision);
        // Width is a minimum: "%5s" with "abc" gains two spaces, and longer text stays whole.
        if (width > 0 && static_cast<int>(text.size()) < width) {
            const size_t pad = static_cast<size_t>(width) - text.size();
            if (left)
                text.append(pad, L' ');
            else
                text.insert(0, pad, L' ');
        }
        return text;
    }

    // Integer arguments are not converted, so "%f" with 3 raises.
    Extended FloatOf(const FormatArg& arg) {
        if (arg.GetKind() == FormatArg::kFloat) return arg.Float();
        if (arg.GetKind() == FormatArg::kCurrency) return arg.AsCurrency().ToExtended();
        RaiseInvalid(format_);
    }

    String Convert(WideChar type, const FormatArg& arg, int precision) {
        switch (type) {
        case L'd':
        case L'u': {
            if (arg.GetKind() != FormatArg::kInteger) RaiseInvalid(format_);
            Int64 value = arg.Integer();
            // Arguments are held as Int64, so a negative in the 32-bit range is reread as 32 bits:
            // -1 prints as 4294967295.
            if (type == L'u' && value < 0 && value >= INT32_MIN) value = static_cast<Cardinal>(value);
            // Negating in unsigned arithmetic also gives the right magnitude for the lowest Int64,
            // where signed negation would overflow.
            String digits =
                std::to_wstring(value < 0 ? UInt64(0) - static_cast<UInt64>(value) : static_cast<UInt64>(value));
            // The sign is added after the zeros and not counted: "%.5d" with -42 gives "-00042".
            if (precision > 0 && static_cast<int>(digits.size()) < precision) {
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), L'0');
            }
            return value < 0 ? L"-" + digits : digits;
        }
        case L'x': {
            if (arg.GetKind() != FormatArg::kInteger) RaiseInvalid(format_);
            Int64 value = arg.Integer();
            // 32-bit values print as 32-bit patterns.
            if (value < 0 && value >= INT32_MIN) value = static_cast<Cardinal>(value);
            return IntToHex(value, std::max(precision, 0));
        }
        // For e and g the precision is passed as the digit count; f, n and m fix that at 18 and
        // pass it as decimals.
        case L'e': return FloatToStrF(FloatOf(arg), ffExponent, precision < 0 ? 15 : precision, 3);
        case L'f': return FloatToStrF(FloatOf(arg), ffFixed, 18, precision < 0 ? 2 : precision);
        case L'g': return FloatToStrF(FloatOf(arg), ffGeneral, precision < 0 ? 15 : precision, 3);
        case L'n': return FloatToStrF(FloatOf(arg), ffNumber, 18, precision < 0 ? 2 : precision);
        case L'm': return FloatToStrF(FloatOf(arg), ffCurrency, 18, precision < 0 ? CurrencyDecimals : precision);
        case L'p':
            if (arg.GetKind() != FormatArg::kPointer) RaiseInvalid(format_);
            return IntToHex(static_cast<Int64>(reinterpret_cast<UInt64>(arg.Pointer())), 16);
        case L's': {
            if (arg.GetKind() != FormatArg::kString) RaiseInvalid(format_);
            if (precision >= 0 && static_cast<size_t>(precision) < arg.Text().size()) {
                return arg.Text().substr(0, static_cast<size_t>(precision));
            }
            return arg.Text();
        }
        default: RaiseInvalid(format_);
        }
    }

    // The format and the arguments are borrowed, so both must outlive the Formatter.
    const String& format_;
    const FormatArg* args_;
    size_t count_;
    size_t next_ = 0;
};

}  // namespace

String Format(const String& format, std::initializer_list<FormatArg> args) {
    return Formatter(format, args.begin(), args.size()).Run();
}

// With an empty vector the count is 0, so Next raises before the data pointer is read.
String Format(const String& format, const std::vector<FormatArg>& args) {
    return Formatter(format, args.data(), args.size()).Run();
}
