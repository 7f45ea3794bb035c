// Comparison and arithmetic of variants. Numbers, Booleans, dates and amounts
// are combined by the automation layer (its widening, rounding and range
// rules); texts, Null and Empty are handled here first.
#include "framework/rtl/win32.h"
#include <oleauto.h>

#include <cmath>

#include "framework/rtl/variant.h"

#include "framework/rtl/ole_value.h"
#include "framework/rtl/strings.h"

namespace {

// Gives variants their comparison, arithmetic, bitwise and shift operators. The public binary
// operators rest on Combine, Compare or Shift, while unary minus and VarNot treat their single
// operand themselves. Null is settled before any conversion, the common numeric kinds are computed
// in place, and the remaining pairs go through Prepare, which reads texts as numbers, dates or
// Booleans, and then to an automation function working on TOleValue operands. A failed HRESULT
// becomes a C++ exception, and no state is kept between calls.
bool IsText(const Variant& value) { return VarIsStr(value); }

// Integer kinds of every width and sign (not Boolean).
bool IsWhole(const Variant& value) {
    switch (value.Type()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
    }
}

// Whole numbers and the binary floats (not currency, dates or Booleans).
bool IsNumber(const Variant& value) { return IsWhole(value) || value.Type() == varSingle || value.Type() == varDouble; }

// Arrays, interfaces and error values take no part in operators. Null and Empty do count as plain,
// so a caller still has to settle Null itself after this test.
bool IsPlain(const Variant& value) {
    if (value.IsArray()) return false;
    switch (value.Type()) {
    case varDispatch:
    case varUnknown:
    case varError: return false;
    default: return true;
    }
}

// The text read as the kind of the other operand: a date against a date, a
// Boolean against a Boolean, else a number. Raises EVariantTypeCastError.
Variant TextAsOperand(const Variant& text, const Variant& other) {
    if (other.Type() == varDate) return VarAsType(text, varDate);
    if (other.Type() == varBoolean) return VarAsType(text, varBoolean);
    Variant number = VarAsType(text, varDouble);
    // The round trip through Int64 only finds out whether the value has a fraction. The result is
    // then parsed from the text again, not cast from the double: "9007199254740993" would come
    // back from the double as 9007199254740992.
    if (number.AsDouble() == static_cast<double>(static_cast<Int64>(number.AsDouble()))) {
        // Whole numbers keep integer arithmetic when the text was an integer.
        Int64 integer = 0;
        if (TryStrToInt64(text.AsString(), integer)) return Variant(static_cast<long long>(integer));
    }
    return number;
}

// Both operands in a form the automation layer combines.
void Prepare(const Variant& left, const Variant& right, Variant& a, Variant& b) {
    if (!IsPlain(left) || !IsPlain(right)) RaiseInvalidVariantOp();
    a = left;
    b = right;
    // Empty has no kind that a text could be read as, so a text against Empty becomes a double.
    if (IsText(a) && !IsText(b)) a = b.IsEmpty() ? VarAsType(a, varDouble) : TextAsOperand(a, b);
    if (IsText(b) && !IsText(a)) b = a.IsEmpty() ? VarAsType(b, varDouble) : TextAsOperand(b, a);
    // Still true only when both operands came in as texts, because the two lines above convert a
    // lone text. "12" and "3" become 12.0 and 3.0 here.
    if (IsText(a) && IsText(b)) {
        a = VarAsType(a, varDouble);
        b = VarAsType(b, varDouble);
    }
}

using OleBinary = HRESULT(STDAPICALLTYPE*)(LPVARIANT, LPVARIANT, LPVARIANT);

// The automation layer widens 32-bit results but may wrap 64-bit ones; a sum,
// difference or product of integers outside 64 bits is an overflow.
void CheckIntegerRange(const Variant& a, const Variant& b, OleBinary operation) {
    // Matters for pairs that Combine did not compute itself, such as an Int64 with a Byte or with
    // a text read as a whole number. Without a 64-bit operand there is nothing to check.
    if (!VarIsOrdinal(a) || !VarIsOrdinal(b) || (a.Type() != varInt64 && b.Type() != varInt64)) return;
    // The widest product, INT64_MIN squared, is 2^126 and so fits 128 bits. For 2^62 times 2 the
    // exact result is 2^63, one above INT64_MAX, and the check below throws.
    const __int128 x = a.AsInt64();
    const __int128 y = b.AsInt64();
    __int128 exact;
    if (operation == VarAdd)
        exact = x + y;
    else if (operation == VarSub)
        exact = x - y;
    else if (operation == VarMul)
        exact = x * y;
    else
        return;
    if (exact > INT64_MAX || exact < INT64_MIN) throw EVariantOverflowError(L"Arithmetic overflow");
}

Variant Combine(const Variant& left, const Variant& right, OleBinary operation, bool integerDivision) {
    // Null with any plain operand gives Null before a conversion is tried, so Null and a text that
    // is no number do not raise. Null with an array or an interface still does.
    if (left.IsNull() || right.IsNull()) {
        if (!IsPlain(left) || !IsPlain(right)) RaiseInvalidVariantOp();
        return Null;
    }
    // The common kinds are computed here as the automation layer computes
    // them: 32-bit integers widen to 64 bits, doubles stay doubles.
    const TVarType leftType = left.Type();
    const TVarType rightType = right.Type();
    // Division, modulus and the bitwise operations skip this block and are left to the automation
    // layer, as are the narrower integer kinds.
    if (operation == VarAdd || operation == VarSub || operation == VarMul) {
        const bool leftWhole = leftType == varInteger || leftType == varInt64;
        const bool rightWhole = rightType == varInteger || rightType == varInt64;
        if (leftWhole && rightWhole) {
            const __int128 x = left.AsInt64();
            const __int128 y = right.AsInt64();
            const __int128 exact = operation == VarAdd ? x + y : (operation == VarSub ? x - y : x * y);
            // Two Integers stay Integer while the result fits: 2147483647 + 1 gives 2147483648 and
            // becomes a 64-bit value. One Int64 operand is enough to make even 1 + 1 a 64-bit
            // result.
            if (leftType == varInteger && rightType == varInteger && exact >= INT32_MIN && exact <= INT32_MAX) {
                return Variant(static_cast<int>(exact));
            }
            // Only reachable with an Int64 operand, since the product of two 32-bit integers is at
            // most 2^62.
            if (exact > INT64_MAX || exact < INT64_MIN) throw EVariantOverflowError(L"Arithmetic overflow");
            return Variant(static_cast<long long>(exact));
        }
        const bool leftNumber = leftWhole || leftType == varDouble;
        const bool rightNumber = rightWhole || rightType == varDouble;
        if (leftNumber && rightNumber) {
            const double x = left.AsDouble();
            const double y = right.AsDouble();
            const double result = operation == VarAdd ? x + y : (operation == VarSub ? x - y : x * y);
            // An infinite result from finite operands, such as 1e308 * 10, is an overflow.
            // Operands that are already infinite or NaN pass their result on without an exception.
            if (!std::isfinite(result) && std::isfinite(x) && std::isfinite(y)) {
                throw EVariantOverflowError(L"Arithmetic overflow");
            }
            return Variant(result);
        }
    }
    Variant a, b;
    Prepare(left, right, a, b);
    CheckIntegerRange(a, b, operation);
    TOleValue x(a), y(b), result;
    const HRESULT hr = operation(&x.value, &y.value, &result.value);
    // The same HRESULT serves both kinds of division, so the caller's flag picks the exception:
    // VarIntDiv and VarMod raise EDivByZero, operator/ raises EZeroDivide.
    if (hr == DISP_E_DIVBYZERO) {
        if (integerDivision) throw EDivByZero(L"Division by zero");
        throw EZeroDivide(L"Floating point division by zero");
    }
    if (hr == DISP_E_OVERFLOW) throw EVariantOverflowError(L"Arithmetic overflow");
    if (hr == DISP_E_TYPEMISMATCH) {
        // Names the kinds of the operands as passed in, not those Prepare converted them to.
        throw EVariantTypeCastError(L"Could not convert variant of type (" + VarTypeAsText(left.Type()) +
                                    L") into type (" + VarTypeAsText(right.Type()) + L")");
    }
    if (FAILED(hr)) RaiseInvalidVariantOp();
    return result.Get();
}

// -1, 0 or 1; Null orders before everything.
int Compare(const Variant& left, const Variant& right) {
    if (!IsPlain(left) || !IsPlain(right)) RaiseInvalidVariantOp();
    if (left.IsNull() || right.IsNull()) return left.IsNull() ? (right.IsNull() ? 0 : -1) : 1;
    // Two texts compare as texts, not as the numbers they may spell. A text against a number goes
    // on to Prepare and is compared by value.
    if ((IsText(left) || left.IsEmpty()) && (IsText(right) || right.IsEmpty())) {
        const int result = AnsiCompareStr(VarToStr(left), VarToStr(right));
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    // Numbers of the plain kinds compare by value here: the automation layer
    // refuses some mixed kinds (an unsigned 16-bit against a 32-bit integer).
    if (IsNumber(left) && IsNumber(right)) {
        // Whole numbers are compared as Int64 because doubles would make 9007199254740993 and
        // 9007199254740992 equal.
        if (IsWhole(left) && IsWhole(right)) {
            const Int64 a = left.AsInt64();
            const Int64 b = right.AsInt64();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const double a = left.AsDouble();
        const double b = right.AsDouble();
        // With a NaN all three tests are false and control reaches the raise, so even == and !=
        // throw for NaN instead of returning a result.
        if (a == b) return 0;
        if (a < b) return -1;
        if (a > b) return 1;
        RaiseInvalidVariantOp();  // NaN
    }
    Variant a, b;
    Prepare(left, right, a, b);
    TOleValue x(a), y(b);
    // VarCmp reports the order through its HRESULT, so the success codes must be told apart here.
    // Failure codes end in the default branch.
    const HRESULT hr = VarCmp(&x.value, &y.value, LOCALE_USER_DEFAULT, 0);
    switch (hr) {
    case VARCMP_LT: return -1;
    case VARCMP_EQ: return 0;
    case VARCMP_GT: return 1;
    default: RaiseInvalidVariantOp();
    }
}

Int64 ShiftOperand(const Variant& value) {
    if (IsText(value)) return VarAsType(value, varInt64).AsInt64();
    return value.AsInt64();
}

Variant Shift(const Variant& left, const Variant& right, bool toLeft) {
    if (!IsPlain(left) || !IsPlain(right)) RaiseInvalidVariantOp();
    if (left.IsNull() || right.IsNull()) return Null;
    const Int64 value = ShiftOperand(left);
    const Int64 count = ShiftOperand(right);
    // The kind of the left operand alone sets the width. A text is not varInt64, so it is shifted
    // as 32 bits although ShiftOperand reads it as Int64.
    if (left.Type() == varInt64) {
        const unsigned bits = static_cast<unsigned>(count & 63);
        const UInt64 raw = static_cast<UInt64>(value);
        return Variant(static_cast<long long>(toLeft ? raw << bits : raw >> bits));
    }
    // The mask keeps the count below the width, as C++ leaves larger shifts undefined: 33 shifts
    // by 1 and -1 by 31. The unsigned raw value makes a right shift fill with zeros, so -1 shifted
    // right by 1 gives 2147483647.
    const unsigned bits = static_cast<unsigned>(count & 31);
    const Cardinal raw = static_cast<Cardinal>(value);
    return Variant(static_cast<int>(static_cast<Integer>(toLeft ? raw << bits : raw >> bits)));
}

}  // namespace

bool VarSameValue(const Variant& left, const Variant& right) { return left == right; }

TVariantRelationship VarCompareValue(const Variant& left, const Variant& right) {
    // One Null against another value is reported as unequal, without an order, and this comes
    // before the check for arrays and interfaces. Two Nulls go on to Compare and are equal.
    if (left.IsNull() != right.IsNull()) return vrNotEqual;
    const int result = Compare(left, right);
    return result < 0 ? vrLessThan : (result > 0 ? vrGreaterThan : vrEqual);
}

bool operator==(const Variant& left, const Variant& right) {
    if (left.IsNull() || right.IsNull()) {
        if (!IsPlain(left) || !IsPlain(right)) RaiseInvalidVariantOp();
        return left.IsNull() && right.IsNull();
    }
    return Compare(left, right) == 0;
}

bool operator!=(const Variant& left, const Variant& right) { return !(left == right); }
// The ordering operators take over Compare's rule for Null: Null < 5 is true and Null >= 5 is
// false.
bool operator<(const Variant& left, const Variant& right) { return Compare(left, right) < 0; }
bool operator<=(const Variant& left, const Variant& right) { return Compare(left, right) <= 0; }
bool operator>(const Variant& left, const Variant& right) { return Compare(left, right) > 0; }
bool operator>=(const Variant& left, const Variant& right) { return Compare(left, right) >= 0; }

Variant operator+(const Variant& left, const Variant& right) {
    // "1" + "2" joins to "12", while "1" + 2 goes to Combine and gives 3. Two Empties are left to
    // Combine as well, so they do not turn into a text.
    if ((IsText(left) || left.IsEmpty()) && (IsText(right) || right.IsEmpty()) &&
        !(left.IsEmpty() && right.IsEmpty())) {
        return Variant(VarToStr(left) + VarToStr(right));
    }
    return Combine(left, right, VarAdd, false);
}

Variant operator+(Variant&& left, const Variant& right) {
    // Appending to the temporary's own buffer spares a copy of the left text, which counts in
    // chains such as a + b + c.
    if (left.type_ == varString && IsText(right)) {
        left.string_ += right.Type() == varString ? right.string_ : VarToStr(right);
        return std::move(left);
    }
    return static_cast<const Variant&>(left) + right;
}

Variant operator-(const Variant& left, const Variant& right) { return Combine(left, right, VarSub, false); }
Variant operator*(const Variant& left, const Variant& right) { return Combine(left, right, VarMul, false); }

Variant operator/(const Variant& left, const Variant& right) {
    Variant result = Combine(left, right, VarDiv, false);
    // A quotient is a float whatever the automation layer narrowed it to.
    if (VarIsOrdinal(result) || result.Type() == varCurrency) return Variant(result.AsDouble());
    return result;
}

Variant VarIntDiv(const Variant& left, const Variant& right) { return Combine(left, right, VarIdiv, true); }
// The name is shared by this function and the automation function. The OleBinary parameter type
// selects the latter.
Variant VarMod(const Variant& left, const Variant& right) { return Combine(left, right, ::VarMod, true); }
Variant VarAnd(const Variant& left, const Variant& right) { return Combine(left, right, ::VarAnd, false); }
Variant VarOr(const Variant& left, const Variant& right) { return Combine(left, right, ::VarOr, false); }
Variant VarXor(const Variant& left, const Variant& right) { return Combine(left, right, ::VarXor, false); }
Variant VarShl(const Variant& left, const Variant& right) { return Shift(left, right, true); }
Variant VarShr(const Variant& left, const Variant& right) { return Shift(left, right, false); }

Variant operator-(const Variant& value) {
    if (!IsPlain(value)) RaiseInvalidVariantOp();
    if (value.IsNull()) return Null;
    // The integer 0 stands in as the other operand so that the text is read as a number: "5" gives
    // -5 and "1.5" gives -1.5.
    const Variant operand = IsText(value) ? TextAsOperand(value, Variant(0)) : value;
    TOleValue x(operand), result;
    const HRESULT hr = VarNeg(&x.value, &result.value);
    if (hr == DISP_E_OVERFLOW) throw EVariantOverflowError(L"Arithmetic overflow");
    if (FAILED(hr)) RaiseInvalidVariantOp();
    return result.Get();
}

Variant VarNot(const Variant& value) {
    if (!IsPlain(value)) RaiseInvalidVariantOp();
    if (value.IsNull()) return Null;
    Variant operand = value;
    if (IsText(value)) {
        bool flag = false;
        // Texts made only of digits and minus signs are kept out of the Boolean reading. "1" is
        // thus inverted bitwise to -2, while "True" becomes a Boolean and gives False.
        if (TryStrToBool(value.AsString(), flag) && !SameText(Trim(value.AsString()), L"0") &&
            Trim(value.AsString()).find_first_not_of(L"-0123456789") != String::npos) {
            operand = Variant(flag);
        } else {
            operand = VarAsType(value, varInt64);
        }
    }
    TOleValue x(operand), result;
    const HRESULT hr = ::VarNot(&x.value, &result.value);
    if (FAILED(hr)) RaiseInvalidVariantOp();
    return result.Get();
}
