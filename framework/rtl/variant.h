// Variant: a value that carries its own type, with the type codes of the
// platform's automation layer, arrays of values, conversions between every
// kind and text, and the operators a script computes with.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "framework/rtl/currency.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/system.h"

struct IUnknown;
struct IDispatch;
struct tagVARIANT;

using TVarType = Word;

enum : TVarType {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varStrArg = 0x0048,
    varString = 0x0100,
    varAny = 0x0101,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

// A variant of an incompatible type for a conversion or operation.
QV_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// An operation the operands' types do not have (arrays, interfaces, errors).
QV_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
// A result outside the range of the target type.
QV_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
// An index outside an array's bounds, or bad bounds.
QV_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
// An array operation on a value that is no array.
QV_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError);

class Variant {
public:
    Variant() = default;  // varEmpty
    // Copying, moving, destroying and the plain scalars are inline: a script
    // computes with variants on every step.
    [[gnu::always_inline]] Variant(const Variant& other)
        : type_(other.type_),
          integer_(other.integer_),
          float_(other.float_),
          string_(other.string_),
          interface_(other.interface_) {
        if (other.array_ || interface_) CopyShared(other);
    }
    [[gnu::always_inline]] Variant(Variant&& other) noexcept
        : type_(other.type_),
          integer_(other.integer_),
          float_(other.float_),
          string_(std::move(other.string_)),
          interface_(other.interface_),
          array_(std::move(other.array_)) {
        other.interface_ = nullptr;
        other.type_ = varEmpty;
    }
    Variant& operator=(const Variant& other) {
        if (this != &other) {
            Variant copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    [[gnu::always_inline]] Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            if (interface_) ReleaseInterface();
            type_ = other.type_;
            integer_ = other.integer_;
            float_ = other.float_;
            // Scalars carry no text or elements: nothing to move there.
            if (!string_.empty() || !other.string_.empty()) string_ = std::move(other.string_);
            if (array_ || other.array_) array_ = std::move(other.array_);
            interface_ = other.interface_;
            other.interface_ = nullptr;
            other.type_ = varEmpty;
        }
        return *this;
    }
    [[gnu::always_inline]] ~Variant() {
        if (interface_) ReleaseInterface();
    }

    Variant(bool value) : type_(varBoolean), integer_(value ? 1 : 0) {}
    Variant(signed char value) : type_(varShortInt), integer_(value) {}
    Variant(unsigned char value) : type_(varByte), integer_(value) {}
    Variant(short value) : type_(varSmallint), integer_(value) {}
    Variant(unsigned short value) : type_(varWord), integer_(value) {}
    Variant(int value) : type_(varInteger), integer_(value) {}
    Variant(long value) : type_(varInteger), integer_(value) {}
    Variant(unsigned value) : type_(varLongWord), integer_(value) {}
    Variant(unsigned long value) : type_(varLongWord), integer_(value) {}
    Variant(long long value) : type_(varInt64), integer_(value) {}
    Variant(unsigned long long value) : type_(varInt64), integer_(static_cast<Int64>(value)) {}  // the bits
    Variant(float value) : type_(varSingle), float_(value) {}
    Variant(double value) : type_(varDouble), float_(value) {}
    Variant(long double value) : type_(varDouble), float_(static_cast<double>(value)) {}
    Variant(Currency value);           // varCurrency
    Variant(const String& value);      // varString
    Variant(const wchar_t* value);     // varString
    Variant(wchar_t value);            // varString of one character
    Variant(IUnknown* value);          // varUnknown, holds a reference
    Variant(IDispatch* value);         // varDispatch, holds a reference
    Variant(std::nullptr_t) = delete;  // say Null or Unassigned

    static Variant FromDateTime(TDateTime value);       // varDate
    static Variant FromOleString(const String& value);  // varOleStr
    static Variant FromError(Integer code);             // varError
    // A copy of an automation VARIANT (by-reference values are read through).
    static Variant FromOle(const tagVARIANT& value);
    // Fills `target` (which must be cleared or fresh) with an automation copy.
    void ToOle(tagVARIANT& target) const;

    TVarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsArray() const { return (type_ & varArray) != 0; }
    void Clear();

    // Conversions. EVariantTypeCastError when the value cannot become the type,
    // EVariantOverflowError when it does not fit. Empty gives 0, False or "";
    // Null raises. Text becomes a number through StrToFloat rules (DecimalSeparator),
    // a Boolean from "True"/"False" or a number, a date by the locale's date order.
    bool AsBoolean() const { return type_ == varBoolean ? integer_ != 0 : ConvertedToBoolean(); }
    Integer AsInteger() const { return type_ == varInteger ? static_cast<Integer>(integer_) : ConvertedToInteger(); }
    Int64 AsInt64() const {
        if (type_ == varInteger || type_ == varInt64) return integer_;
        return ConvertedToInt64();
    }
    double AsDouble() const { return type_ == varDouble || type_ == varSingle ? float_ : ConvertedToDouble(); }
    Extended AsExtended() const { return AsDouble(); }
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    // Booleans give "True"/"False", dates DateTimeToStr, floats FloatToStr.
    String AsString() const;
    IUnknown* AsUnknown() const;    // no added reference; nullptr for Empty
    IDispatch* AsDispatch() const;  // no added reference; nullptr for Empty

    // Array elements, one index per dimension. EVariantBadIndexError outside the bounds.
    Variant GetElement(std::initializer_list<Integer> indices) const;
    void SetElement(std::initializer_list<Integer> indices, const Variant& value);
    Variant operator[](Integer index) const { return GetElement({index}); }

private:
    struct ArrayData;
    friend Variant VarArrayCreate(const std::vector<Integer>& bounds, TVarType elementType);
    friend Integer VarArrayDimCount(const Variant& value);
    friend Integer VarArrayLowBound(const Variant& value, Integer dimension);
    friend Integer VarArrayHighBound(const Variant& value, Integer dimension);
    friend void VarArrayRedim(Variant& value, Integer highBound);
    friend Variant VarAsType(const Variant& value, TVarType type);
    friend Variant operator+(Variant&& left, const Variant& right);

    // The parts of a copy that are not plain values: the elements, a reference.
    void CopyShared(const Variant& other);
    void ReleaseInterface();
    bool ConvertedToBoolean() const;
    Integer ConvertedToInteger() const;
    Int64 ConvertedToInt64() const;
    double ConvertedToDouble() const;
    const ArrayData& Array() const;
    ArrayData& Array();
    size_t ElementIndex(std::initializer_list<Integer> indices) const;

    TVarType type_ = varEmpty;
    Int64 integer_ = 0;  // integers, Boolean (0/1), currency (scaled), error code
    double float_ = 0;   // varSingle, varDouble, varDate
    String string_;
    IUnknown* interface_ = nullptr;
    std::shared_ptr<ArrayData> array_;  // never shared: copies copy the elements
};

extern const Variant Null;
extern const Variant Unassigned;

TVarType VarType(const Variant& value);
bool VarIsNull(const Variant& value);
bool VarIsEmpty(const Variant& value);
bool VarIsArray(const Variant& value);
bool VarIsClear(const Variant& value);    // Empty, or an interface that is nil
bool VarIsNumeric(const Variant& value);  // an integer or a float kind (not Boolean or date)
bool VarIsOrdinal(const Variant& value);  // an integer kind or Boolean
bool VarIsFloat(const Variant& value);    // single, double, currency
bool VarIsStr(const Variant& value);      // varString or varOleStr
// The text of a value; Null and Empty give "".
String VarToStr(const Variant& value);
String VarToStrDef(const Variant& value, const String& defaultValue);
// The value as the type (varString, varOleStr, any scalar); raises as the conversions do.
Variant VarAsType(const Variant& value, TVarType type);
String VarTypeAsText(TVarType type);

// Arrays. Bounds come in low/high pairs, one pair per dimension; the element
// type is a scalar type or varVariant. Elements start as the type's zero
// (Empty for varVariant) and keep that type when set.
Variant VarArrayCreate(std::initializer_list<Integer> bounds, TVarType elementType);
Variant VarArrayCreate(const std::vector<Integer>& bounds, TVarType elementType);
// A one-dimensional varVariant array from 0 holding the values.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const std::vector<Variant>& values);
Integer VarArrayDimCount(const Variant& value);                     // 0 for a value that is no array
Integer VarArrayLowBound(const Variant& value, Integer dimension);  // dimensions from 1
Integer VarArrayHighBound(const Variant& value, Integer dimension);
// A one-dimensional array gets `highBound` as its new high bound, keeping the elements that remain.
void VarArrayRedim(Variant& value, Integer highBound);

// Comparison: numbers by value, texts by the locale (case counts), text against
// a number, date or Boolean by converting the text. Null equals only Null and
// orders before everything; Empty counts as 0 or "". Arrays and interfaces,
// or texts that do not convert, raise EVariantError.
bool VarSameValue(const Variant& left, const Variant& right);
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
// vrNotEqual when exactly one side is Null.
TVariantRelationship VarCompareValue(const Variant& left, const Variant& right);

bool operator==(const Variant& left, const Variant& right);
bool operator!=(const Variant& left, const Variant& right);
bool operator<(const Variant& left, const Variant& right);
bool operator<=(const Variant& left, const Variant& right);
bool operator>(const Variant& left, const Variant& right);
bool operator>=(const Variant& left, const Variant& right);

// Arithmetic as the automation layer computes it (integers widen instead of
// wrapping, Booleans count as -1 and 0). Null in, Null out. "+" joins two texts;
// a text with a number is read as a number. Errors: EVariantTypeCastError,
// EVariantOverflowError, EZeroDivide for "/" by zero, EDivByZero for div and mod.
Variant operator+(const Variant& left, const Variant& right);
// The same; a text on the left is extended in place instead of copied.
Variant operator+(Variant&& left, const Variant& right);
Variant operator-(const Variant& left, const Variant& right);
Variant operator*(const Variant& left, const Variant& right);
Variant operator/(const Variant& left, const Variant& right);  // always a float
Variant operator-(const Variant& value);
Variant VarIntDiv(const Variant& left, const Variant& right);  // div
Variant VarMod(const Variant& left, const Variant& right);     // mod
// Logical for Booleans, bitwise for integers.
Variant VarAnd(const Variant& left, const Variant& right);
Variant VarOr(const Variant& left, const Variant& right);
Variant VarXor(const Variant& left, const Variant& right);
Variant VarNot(const Variant& value);
Variant VarShl(const Variant& left, const Variant& right);
Variant VarShr(const Variant& left, const Variant& right);
