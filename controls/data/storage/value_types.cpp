/*
 * Stores, compares, streams and frees values held in untyped cells, where only the value type
 * object knows the layout of the bytes. Numbers, dates and packed records lie in the cell itself,
 * while strings, variants and objects lie on the heap with their pointer in the cell. The base
 * class does its work through Variant, and the concrete types replace the steps where that is too
 * slow, inexact or impossible. Cells of the pointer kind must be zero-filled before first use and
 * released at the end. A registry lists the type classes; it is filled at unit start and destroyed
 * at unit stop.
 */
#include "controls/data/storage/value_types.h"

#include <algorithm>
#include <cstring>

#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/decimal.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// Copying bytes lets a cell lie at an address that is not aligned for T and avoids reading raw
// memory through a wrongly typed pointer. T must be trivially copyable.
template <class T>
T ReadAs(const void* AData) {
    T value;
    std::memcpy(&value, AData, sizeof(T));
    return value;
}

template <class T>
void WriteAs(void* AData, T AValue) {
    std::memcpy(AData, &AValue, sizeof(T));
}

// Uses nothing but "less than", so two values of which neither is smaller give 0. For doubles this
// means that a NaN compares equal to any number.
template <class T>
Integer Order(T A, T B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// The bytes of the cell are the pointer itself. Null means that nothing was stored, which is why a
// fresh cell has to be zero-filled: leftover bytes would be taken for an object.
template <class T>
T* ReferenceIn(const TqxCell* ACell) {
    return ReadAs<T*>(ACell);
}

// The heap object a reference cell holds, made on first store.
template <class T>
T& HeapObjectIn(TqxCell* ACell) {
    T* object = ReferenceIn<T>(ACell);
    if (!object) {
        object = new T();
        WriteAs(ACell, object);
    }
    return *object;
}

// Deleting null does nothing, so an empty cell may be released. Writing null back makes a second
// release harmless and lets a later store create a new object.
template <class T>
void DisposeReference(TqxCell* ACell) {
    delete ReferenceIn<T>(ACell);
    WriteAs<T*>(ACell, nullptr);
}

}  // namespace

// Base --------------------------------------------------------------------------

Integer TqxValueType::CompareCells(const TqxCell* ACell1, const TqxCell* ACell2) const {
    // CellDataPointer hides where the value lives: for reference types it leads to the heap
    // object, or is null for an empty cell. CompareData therefore works on data, not on cells.
    return CompareData(CellDataPointer(ACell1), CellDataPointer(ACell2));
}

// Values kept inside the cell need no cleanup; types that own a heap object override this.
void TqxValueType::ReleaseCell(TqxCell*) const {}

// A text cell holds a heap String whatever the value type is, so this does not go through
// ReleaseCell.
void TqxValueType::ReleaseTextCell(TqxCell* ATextCell) const { DisposeReference<String>(ATextCell); }

Variant TqxValueType::CellToVariant(const TqxCell*) const { return Null; }

String TqxValueType::DefaultCellText(const TqxCell* ACell) const {
    // A value that has no text form shows as empty text. Only variant errors are absorbed; other
    // exceptions reach the caller.
    try {
        return VarToStr(CellToVariant(ACell));
    } catch (const EVariantError&) {
        return String();
    }
}

String TqxValueType::TextCellToString(const TqxCell* ATextCell) const {
    const String* text = ReferenceIn<String>(ATextCell);
    return text ? *text : String();
}

// Mirrors SaveCell, which writes a variant. A type that overrides one of the two must override the
// other with the same stream form, or the reads that follow start at the wrong position.
void TqxValueType::LoadCell(TqxCell* ACell, TStream* AStream) const {
    VariantToCell(ACell, StreamReadVariant(AStream));
}

void TqxValueType::LoadTextCell(TqxCell* ATextCell, TStream* AStream) const {
    StringToTextCell(ATextCell, FromUtf8(StreamReadAnsiString(AStream)));
}

void TqxValueType::VariantToCell(TqxCell*, const Variant&) const {}

void TqxValueType::StringToTextCell(TqxCell* ATextCell, const String& AText) const {
    HeapObjectIn<String>(ATextCell) = AText;
}

void TqxValueType::SaveCell(const TqxCell* ACell, TStream* AStream) const {
    StreamWriteVariant(AStream, CellToVariant(ACell));
}

void TqxValueType::SaveTextCell(const TqxCell* ATextCell, TStream* AStream) const {
    StreamWriteAnsiString(AStream, ToUtf8(TextCellToString(ATextCell)));
}

// Strips the prefix and the nine characters of "ValueType": TqxSQLTimeStampValueType becomes
// "SQLTimeStamp". A name without either part is left as it is.
String TqxValueType::TypeCaption() const {
    String caption = ClassName();
    if (caption.compare(0, 3, L"Tqx") == 0) caption.erase(0, 3);
    const size_t at = caption.find(L"ValueType");
    if (at != String::npos) caption.erase(at, 9);
    return caption;
}

Integer TqxValueType::CompareData(const void* AData1, const void* AData2) const {
    return CompareVariants(DataToVariant(AData1), DataToVariant(AData2));
}

// Treats the data pointer as the cell, which holds only for values kept in the cell. A type whose
// data lies on the heap needs its own version, and so does a type whose CellToVariant forwards
// here, since the two would otherwise call each other without end.
Variant TqxValueType::DataToVariant(const void* AData) const {
    return CellToVariant(static_cast<const TqxCell*>(AData));
}

// On success AValue is replaced by the converted value, so callers go on with the type's own kind.
// Null passes unchanged, and a type of kind varVariant takes anything. On failure AValue keeps its
// old value, because the assignment comes after the conversion.
bool TqxValueType::CanHoldValue(Variant& AValue) const {
    if (VarIsNull(AValue) || VariantKind() == varVariant) return true;
    try {
        AValue = VarAsType(AValue, VariantKind());
        return true;
    } catch (const EVariantError&) {
        return false;
    }
}

QV_DEFINE_CLASS(TqxValueType) { c.Singleton(); }

// Reference types ---------------------------------------------------------------

template <class T>
void TqxReferenceValueType<T>::ReleaseCell(TqxCell* ACell) const {
    DisposeReference<T>(ACell);
}

// Gives null for an empty cell, so CompareData and DataToVariant of the derived types have to
// accept null.
template <class T>
const void* TqxReferenceValueType<T>::CellDataPointer(const TqxCell* ACell) const {
    return ReferenceIn<T>(ACell);
}

// The member bodies exist only in this source file, so a T used by a derived class must be
// instantiated here or the program will not link.
template class TqxReferenceValueType<String>;
template class TqxReferenceValueType<Variant>;

// String and wide string ---------------------------------------------------------

void TqxStringValueType::LoadCell(TqxCell* ACell, TStream* AStream) const {
    HeapObjectIn<String>(ACell) = FromUtf8(StreamReadAnsiString(AStream));
}

void TqxStringValueType::VariantToCell(TqxCell* ACell, const Variant& AValue) const {
    String text = AValue.AsString();  // before the heap string is made: it may raise
    HeapObjectIn<String>(ACell) = std::move(text);
}

// An empty cell is written as empty text. After loading, it holds an empty string and no longer
// reads as Null.
void TqxStringValueType::SaveCell(const TqxCell* ACell, TStream* AStream) const {
    const String* text = ReferenceIn<String>(ACell);
    StreamWriteAnsiString(AStream, text ? ToUtf8(*text) : std::string());
}

// An empty cell sorts before any stored text, even an empty one, and two empty cells are equal.
// Texts are compared by character code, so case matters and "Z" comes before "a".
Integer TqxStringValueType::CompareData(const void* AData1, const void* AData2) const {
    const auto* text1 = static_cast<const String*>(AData1);
    const auto* text2 = static_cast<const String*>(AData2);
    if (!text1 || !text2) return text1 ? 1 : (text2 ? -1 : 0);
    const int result = text1->compare(*text2);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

Variant TqxStringValueType::DataToVariant(const void* AData) const {
    const auto* text = static_cast<const String*>(AData);
    return text ? Variant(*text) : Null;
}

QV_DEFINE_CLASS(TqxStringValueType) { c.Singleton(); }

// Uses the wide stream form instead of UTF-8, so SaveCell below must stay its exact counterpart.
// Storing and comparing do not differ from the plain string type here.
void TqxWideStringValueType::LoadCell(TqxCell* ACell, TStream* AStream) const {
    HeapObjectIn<String>(ACell) = StreamReadWideString(AStream);
}

void TqxWideStringValueType::SaveCell(const TqxCell* ACell, TStream* AStream) const {
    const String* text = ReferenceIn<String>(ACell);
    StreamWriteWideString(AStream, text ? *text : String());
}

Variant TqxWideStringValueType::DataToVariant(const void* AData) const {
    const auto* text = static_cast<const String*>(AData);
    return text ? Variant::FromOleString(*text) : Null;
}

QV_DEFINE_CLASS(TqxWideStringValueType) { c.Singleton(); }

// Values in the cell --------------------------------------------------------------

namespace {

// The stream and variant forms of a value kept in the cell as a T of kind Kind.
template <class T, TVarType Kind>
struct InCellCodec;

// The codec is chosen by type and kind together because T alone is ambiguous: Int64 serves both
// large integers and currency, and double serves both floats and dates.
template <>
struct InCellCodec<SmallInt, varSmallint> {
    static SmallInt Read(TStream* AStream) { return StreamReadSmallInt(AStream); }
    static void Write(TStream* AStream, SmallInt AValue) { StreamWriteSmallInt(AStream, AValue); }
    // The variant is converted to the small kind before the cast. A bare cast would silently turn
    // 70000 into 4464.
    static SmallInt FromVariant(const Variant& AValue) {
        return static_cast<SmallInt>(VarAsType(AValue, varSmallint).AsInteger());
    }
    static Variant ToVariant(SmallInt AValue) { return Variant(static_cast<short>(AValue)); }
};

template <>
struct InCellCodec<Integer, varInteger> {
    static Integer Read(TStream* AStream) { return StreamReadInteger(AStream); }
    static void Write(TStream* AStream, Integer AValue) { StreamWriteInteger(AStream, AValue); }
    static Integer FromVariant(const Variant& AValue) { return AValue.AsInteger(); }
    static Variant ToVariant(Integer AValue) { return Variant(static_cast<int>(AValue)); }
};

template <>
struct InCellCodec<Word, varWord> {
    static Word Read(TStream* AStream) { return StreamReadWord(AStream); }
    static void Write(TStream* AStream, Word AValue) { StreamWriteWord(AStream, AValue); }
    static Word FromVariant(const Variant& AValue) { return static_cast<Word>(VarAsType(AValue, varWord).AsInteger()); }
    static Variant ToVariant(Word AValue) { return Variant(static_cast<unsigned short>(AValue)); }
};

template <>
struct InCellCodec<Int64, varInt64> {
    static Int64 Read(TStream* AStream) { return StreamReadLargeInt(AStream); }
    static void Write(TStream* AStream, Int64 AValue) { StreamWriteLargeInt(AStream, AValue); }
    static Int64 FromVariant(const Variant& AValue) { return AValue.AsInt64(); }
    static Variant ToVariant(Int64 AValue) { return Variant(static_cast<long long>(AValue)); }
};

// Booleans are normalized to 0 or 1 when stored, and any nonzero byte reads as True.
template <>
struct InCellCodec<Byte, varBoolean> {
    static Byte Read(TStream* AStream) { return StreamReadBoolean(AStream) ? 1 : 0; }
    static void Write(TStream* AStream, Byte AValue) { StreamWriteBoolean(AStream, AValue != 0); }
    static Byte FromVariant(const Variant& AValue) { return AValue.AsBoolean() ? 1 : 0; }
    static Variant ToVariant(Byte AValue) { return Variant(AValue != 0); }
};

template <>
struct InCellCodec<double, varDouble> {
    static double Read(TStream* AStream) { return static_cast<double>(StreamReadExtended(AStream)); }
    static void Write(TStream* AStream, double AValue) { StreamWriteExtended(AStream, AValue); }
    static double FromVariant(const Variant& AValue) { return AValue.AsDouble(); }
    static Variant ToVariant(double AValue) { return Variant(AValue); }
};

// The amount times 10000.
template <>
struct InCellCodec<Int64, varCurrency> {
    // An amount of 12.34 is kept as the integer 123400, so comparing and storing it involves no
    // binary rounding.
    static Int64 Read(TStream* AStream) { return StreamReadCurrency(AStream).Scaled(); }
    static void Write(TStream* AStream, Int64 AValue) { StreamWriteCurrency(AStream, Currency::FromScaled(AValue)); }
    static Int64 FromVariant(const Variant& AValue) { return AValue.AsCurrency().Scaled(); }
    static Variant ToVariant(Int64 AValue) { return Variant(Currency::FromScaled(AValue)); }
};

// A date is kept as its day number with the time as the fraction, in the same form as a float
// cell; only the stream and variant forms differ.
template <>
struct InCellCodec<double, varDate> {
    static double Read(TStream* AStream) { return static_cast<double>(StreamReadDateTime(AStream)); }
    static void Write(TStream* AStream, double AValue) { StreamWriteDateTime(AStream, AValue); }
    static double FromVariant(const Variant& AValue) { return static_cast<double>(AValue.AsDateTime()); }
    static Variant ToVariant(double AValue) { return Variant::FromDateTime(AValue); }
};

}  // namespace

template <class T, TVarType Kind>
void TqxInCellValueType<T, Kind>::LoadCell(TqxCell* ACell, TStream* AStream) const {
    // Overwriting needs no release first, as the cell owns nothing outside itself.
    WriteAs(ACell, InCellCodec<T, Kind>::Read(AStream));
}

template <class T, TVarType Kind>
void TqxInCellValueType<T, Kind>::VariantToCell(TqxCell* ACell, const Variant& AValue) const {
    WriteAs(ACell, InCellCodec<T, Kind>::FromVariant(AValue));
}

template <class T, TVarType Kind>
void TqxInCellValueType<T, Kind>::SaveCell(const TqxCell* ACell, TStream* AStream) const {
    InCellCodec<T, Kind>::Write(AStream, ReadAs<T>(ACell));
}

// Compares the stored values directly, without building two variants as the base class does.
template <class T, TVarType Kind>
Integer TqxInCellValueType<T, Kind>::CompareData(const void* AData1, const void* AData2) const {
    return Order(ReadAs<T>(AData1), ReadAs<T>(AData2));
}

template <class T, TVarType Kind>
Variant TqxInCellValueType<T, Kind>::DataToVariant(const void* AData) const {
    return InCellCodec<T, Kind>::ToVariant(ReadAs<T>(AData));
}

// Each pair used by a value type must be listed here and needs a codec specialization above; a
// pair without one fails to compile.
template class TqxInCellValueType<SmallInt, varSmallint>;
template class TqxInCellValueType<Integer, varInteger>;
template class TqxInCellValueType<Word, varWord>;
template class TqxInCellValueType<Int64, varInt64>;
template class TqxInCellValueType<Byte, varBoolean>;
template class TqxInCellValueType<double, varDouble>;
template class TqxInCellValueType<Int64, varCurrency>;
template class TqxInCellValueType<double, varDate>;

QV_DEFINE_CLASS(TqxSmallintValueType) { c.Singleton(); }
QV_DEFINE_CLASS(TqxIntegerValueType) { c.Singleton(); }
QV_DEFINE_CLASS(TqxWordValueType) { c.Singleton(); }
QV_DEFINE_CLASS(TqxLargeIntValueType) { c.Singleton(); }

// Returns fixed words instead of going through the variant's own text conversion.
String TqxBooleanValueType::DefaultCellText(const TqxCell* ACell) const {
    return ReadAs<Byte>(ACell) ? L"True" : L"False";
}
// Both bytes are reduced to a truth value first. Compared as plain numbers, the bytes 1 and 255
// would differ although both mean True.
Integer TqxBooleanValueType::CompareData(const void* AData1, const void* AData2) const {
    return Order(ReadAs<Byte>(AData1) != 0, ReadAs<Byte>(AData2) != 0);
}
QV_DEFINE_CLASS(TqxBooleanValueType) { c.Singleton(); }

QV_DEFINE_CLASS(TqxFloatValueType) { c.Singleton(); }
QV_DEFINE_CLASS(TqxCurrencyValueType) { c.Singleton(); }

String TqxDateTimeValueType::DefaultCellText(const TqxCell* ACell) const {
    try {
        return VarToStr(CellToVariant(ACell));
    } catch (const EVariantError&) {
        // When the variant's text conversion fails, the stored number is formatted directly, so
        // the cell still shows something.
        return DateTimeToStr(ReadAs<double>(ACell));
    }
}
QV_DEFINE_CLASS(TqxDateTimeValueType) { c.Singleton(); }

// Decimal -------------------------------------------------------------------------

namespace {

constexpr int kBcdMaxDigits = 64;

// The cell's number as decimal digits.
TBcd UnpackBcd(const void* AData) {
    // Byte 0 holds the digit count, byte 1 the sign (0x80) and the number of decimal places (low
    // six bits), and the digits follow two to a byte, high half first. The bytes 3, 1, 0x12, 0x50
    // give the digits "125" with one place, which is 12.5.
    const auto* bytes = static_cast<const Byte*>(AData);
    // Capping the count keeps the loop within the 32 digit bytes even if the cell holds something
    // else; the places can never exceed the digits.
    const int precision = std::min<int>(bytes[0], kBcdMaxDigits);
    const int places = std::min(bytes[1] & 0x3F, precision);
    std::string digits;
    for (int i = 0; i < precision; ++i) {
        const Byte pair = bytes[2 + i / 2];
        digits += static_cast<char>('0' + ((i % 2 == 0) ? (pair >> 4) : (pair & 0x0F)) % 10);
    }
    TBcd number;
    const size_t first = digits.find_first_not_of('0');
    // Zero returns before the sign is read, so there is no negative zero.
    if (first == std::string::npos) return number;
    number.Negative = (bytes[1] & 0x80) != 0;
    // Exponent counts the digits before the point and goes below zero for small fractions. For
    // 0.05, stored as "05" with two places, it is 2 - 2 - 1 = -1 and the digits become "5".
    number.Exponent = precision - places - static_cast<int>(first);
    digits.erase(0, first);
    // CompareBcd relies on digits without leading or trailing zeros, so that equal numbers have
    // equal digit strings.
    digits.erase(digits.find_last_not_of('0') + 1);
    number.Digits = digits;
    return number;
}

void PackBcd(void* AData, const TBcd& ANumber) {
    // Two header bytes plus 64 digits at two per byte make 34. The buffer must start zeroed: zero
    // is stored as all zero bytes, and the digit halves are merged in with OR.
    Byte bytes[34] = {};
    if (!ANumber.IsZero()) {
        const int count = static_cast<int>(ANumber.Digits.size());
        // Digits before the point and after it.
        const int whole = std::max(ANumber.Exponent, 0);
        // The number 1200 has the digits "12" and Exponent 4, giving 4 whole digits and no places;
        // the gap is filled with zeros. For 0.05 (digits "5", Exponent -1) it is 0 whole digits
        // and 2 places.
        const int places = std::max(count - ANumber.Exponent, 0);
        // Places have their own limit because only six bits are kept for them: 64 places would
        // pass the total but not fit the field.
        if (whole + places > kBcdMaxDigits || places > 63)
            throw EVariantOverflowError(L"The number does not fit into a decimal cell");
        std::string digits(whole + places, '0');
        for (int i = 0; i < count; ++i) digits[whole - ANumber.Exponent + i] = ANumber.Digits[i];
        bytes[0] = static_cast<Byte>(digits.size());
        bytes[1] = static_cast<Byte>(places | (ANumber.Negative ? 0x80 : 0));
        for (size_t i = 0; i < digits.size(); ++i)
            bytes[2 + i / 2] |= static_cast<Byte>((digits[i] - '0') << ((i % 2 == 0) ? 4 : 0));
    }
    // Copies the full 34 bytes whatever the number's length, so the cell must have that much room
    // and no digits of an earlier value remain.
    std::memcpy(AData, bytes, sizeof(bytes));
}

// The decimal ANumber / 10^APlaces.
TBcd ScaledToBcd(Int64 AScaled, int APlaces) {
    // For a currency of 12.34, AScaled is 123400 and APlaces 4: six digits give Exponent 2, then
    // the trailing zeros go and "1234" is left. Exponent has to be taken before the zeros are
    // removed.
    TBcd number;
    if (AScaled == 0) return number;
    number.Negative = AScaled < 0;
    // Negating as unsigned also works for the lowest Int64, whose positive value does not fit into
    // Int64.
    const uint64_t magnitude = number.Negative ? 0 - static_cast<uint64_t>(AScaled) : static_cast<uint64_t>(AScaled);
    std::string digits = std::to_string(magnitude);
    number.Exponent = static_cast<int>(digits.size()) - APlaces;
    digits.erase(digits.find_last_not_of('0') + 1);
    number.Digits = digits;
    return number;
}

// Signs decide first, then the exponents, then the digits as text. Text order equals numeric order
// here because the digits carry no outer zeros: "12" sorts before "125" just as 1.2 comes before
// 1.25. For two negative numbers the result is reversed.
Integer CompareBcd(const TBcd& A, const TBcd& B) {
    const int signA = A.IsZero() ? 0 : (A.Negative ? -1 : 1);
    const int signB = B.IsZero() ? 0 : (B.Negative ? -1 : 1);
    if (signA != signB) return signA < signB ? -1 : 1;
    if (signA == 0) return 0;
    Integer magnitude = Order(A.Exponent, B.Exponent);
    if (magnitude == 0) {
        const int result = A.Digits.compare(B.Digits);
        magnitude = result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    return signA < 0 ? -magnitude : magnitude;
}

}  // namespace

Variant TqxFMTBcdValueType::CellToVariant(const TqxCell* ACell) const { return DataToVariant(ACell); }
String TqxFMTBcdValueType::DefaultCellText(const TqxCell* ACell) const { return BcdToStr(UnpackBcd(ACell)); }
void TqxFMTBcdValueType::VariantToCell(TqxCell* ACell, const Variant& AValue) const {
    TBcd number;
    // Texts, currency and integers are converted digit by digit without passing through double,
    // which could not hold a long value exactly.
    switch (VarType(AValue) & varTypeMask) {
    case varString:
    case varOleStr:
        if (!TryStrToBcd(AValue.AsString(), number))
            throw EVariantTypeCastError(L"Could not convert \"" + AValue.AsString() + L"\" to a decimal");
        break;
    case varCurrency: number = ScaledToBcd(AValue.AsCurrency().Scaled(), 4); break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean:
        // True is stored as -1 and False as 0.
        number = ScaledToBcd(VarType(AValue) == varBoolean ? -Int64{AValue.AsBoolean()} : AValue.AsInt64(), 0);
        break;
    // Fifteen significant digits are what a double reliably carries; more would bring in binary
    // noise, such as a tail behind 0.1.
    default: number = FloatToDecimal(AValue.AsDouble(), 15); break;
    }
    PackBcd(ACell, number);
}
// Compares the decimals themselves, so numbers that differ only beyond the precision of a double
// still get an order.
Integer TqxFMTBcdValueType::CompareData(const void* AData1, const void* AData2) const {
    return CompareBcd(UnpackBcd(AData1), UnpackBcd(AData2));
}
// The variant form is a double, so long numbers lose digits here; DefaultCellText formats the
// decimal directly and keeps them.
Variant TqxFMTBcdValueType::DataToVariant(const void* AData) const {
    return Variant(static_cast<double>(BcdToFloat(UnpackBcd(AData))));
}
QV_DEFINE_CLASS(TqxFMTBcdValueType) { c.Singleton(); }

// SQL time stamp ----------------------------------------------------------------

namespace {

struct TimeStamp {
    SmallInt Year;
    Word Month, Day, Hour, Minute, Second;
    Cardinal Fractions;
};
// The record is copied into the cell byte for byte, so its size is part of the cell layout: 2 + 5
// * 2 + 4 = 16, without padding.
static_assert(sizeof(TimeStamp) == 16);

}  // namespace

Variant TqxSQLTimeStampValueType::CellToVariant(const TqxCell* ACell) const { return DataToVariant(ACell); }
void TqxSQLTimeStampValueType::VariantToCell(TqxCell* ACell, const Variant& AValue) const {
    const TDateTime value = AValue.AsDateTime();
    TimeStamp stamp{};
    Word year, millisecond;
    DecodeDate(value, year, stamp.Month, stamp.Day);
    DecodeTime(value, stamp.Hour, stamp.Minute, stamp.Second, millisecond);
    stamp.Year = static_cast<SmallInt>(year);
    // Fractions counts milliseconds, and DataToVariant passes it back to TryEncodeTime as such.
    stamp.Fractions = millisecond;
    WriteAs(ACell, stamp);
}
Integer TqxSQLTimeStampValueType::CompareData(const void* AData1, const void* AData2) const {
    const auto a = ReadAs<TimeStamp>(AData1);
    const auto b = ReadAs<TimeStamp>(AData2);
    // The fields run from the most to the least significant, and the first that differs decides.
    for (const Integer result :
         {Order(a.Year, b.Year), Order(a.Month, b.Month), Order(a.Day, b.Day), Order(a.Hour, b.Hour),
          Order(a.Minute, b.Minute), Order(a.Second, b.Second), Order(a.Fractions, b.Fractions)})
        if (result != 0) return result;
    return 0;
}
Variant TqxSQLTimeStampValueType::DataToVariant(const void* AData) const {
    const auto stamp = ReadAs<TimeStamp>(AData);
    TDateTime date = 0, time = 0;
    // A zero-filled cell (a value never stored) is no valid date: read it as day 0.
    if (!TryEncodeDate(static_cast<Word>(stamp.Year), stamp.Month, stamp.Day, date)) date = 0;
    if (!TryEncodeTime(stamp.Hour, stamp.Minute, stamp.Second, static_cast<Word>(stamp.Fractions), time)) time = 0;
    // In a TDateTime before day 0 the fraction still counts forward from midnight, so it is
    // subtracted: day -1 at 06:00 is -1 - 0.25 = -1.25, not -0.75.
    return Variant::FromDateTime(date < 0 ? date - time : date + time);
}
QV_DEFINE_CLASS(TqxSQLTimeStampValueType) { c.Singleton(); }

// Variant ------------------------------------------------------------------------

void TqxVariantValueType::VariantToCell(TqxCell* ACell, const Variant& AValue) const {
    // Null is stored as a heap variant as well, so such a cell is not empty and CompareData ranks
    // it after one that was never filled.
    HeapObjectIn<Variant>(ACell) = AValue;
}
Integer TqxVariantValueType::CompareData(const void* AData1, const void* AData2) const {
    const auto* value1 = static_cast<const Variant*>(AData1);
    const auto* value2 = static_cast<const Variant*>(AData2);
    if (!value1 || !value2) return value1 ? 1 : (value2 ? -1 : 0);
    return CompareVariants(*value1, *value2);
}
Variant TqxVariantValueType::DataToVariant(const void* AData) const {
    const auto* value = static_cast<const Variant*>(AData);
    return value ? *value : Null;
}
QV_DEFINE_CLASS(TqxVariantValueType) { c.Singleton(); }

// Object -------------------------------------------------------------------------

void TqxObjectValueType::ReleaseCell(TqxCell* ACell) const { DisposeReference<TObject>(ACell); }
Variant TqxObjectValueType::CellToVariant(const TqxCell* ACell) const { return DataToVariant(ACell); }
// An address means nothing in a later run, so objects are neither read nor written. Both methods
// have to stay empty together to keep the stream position right.
void TqxObjectValueType::LoadCell(TqxCell*, TStream*) const {}
// The variant carries the object's address as an integer, and the cell takes over ownership.
// Storing 0 deletes the held object and empties the cell; storing the same object again leaves it
// alive. Two cells must not hold one object, as both would delete it.
void TqxObjectValueType::VariantToCell(TqxCell* ACell, const Variant& AValue) const {
    auto* object = reinterpret_cast<TObject*>(static_cast<intptr_t>(AValue.AsInt64()));
    // The cell owns its object: one stored over it would be lost.
    if (TObject* previous = ReferenceIn<TObject>(ACell); previous && previous != object) delete previous;
    WriteAs(ACell, object);
}
void TqxObjectValueType::SaveCell(const TqxCell*, TStream*) const {}
// Orders by address, which tells whether two cells hold the same object but says nothing about
// their contents.
Integer TqxObjectValueType::CompareData(const void* AData1, const void* AData2) const {
    return Order(ReadAs<intptr_t>(AData1), ReadAs<intptr_t>(AData2));
}
Variant TqxObjectValueType::DataToVariant(const void* AData) const {
    return Variant(static_cast<long long>(ReadAs<intptr_t>(AData)));
}
QV_DEFINE_CLASS(TqxObjectValueType) { c.Singleton(); }

// Registry -----------------------------------------------------------------------

void TqxValueTypeClassList::RegisterValueType(TqxValueTypeClass AClass) {
    // A class already listed is skipped, so repeated registration neither duplicates it nor
    // changes its index.
    if (std::find(items_.begin(), items_.end(), AClass) == items_.end()) items_.push_back(AClass);
}

void TqxValueTypeClassList::UnregisterValueType(TqxValueTypeClass AClass) {
    items_.erase(std::remove(items_.begin(), items_.end(), AClass), items_.end());
}

TqxValueTypeClass TqxValueTypeClassList::Items(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(AIndex) + L")");
    return items_[AIndex];
}

QV_DEFINE_CLASS(TqxValueTypeClassList) {}

namespace {

// Created by the first ValueTypeRegistry call and deleted by StopValueTypes.
TqxValueTypeClassList* registry = nullptr;

// Start and stop share this list, so a type added here is both registered and removed. Its order
// sets the order of registration.
std::vector<TqxValueTypeClass> AllValueTypes() {
    return {TqxValueTypeClass::Of<TqxStringValueType>(),   TqxValueTypeClass::Of<TqxWideStringValueType>(),
            TqxValueTypeClass::Of<TqxSmallintValueType>(), TqxValueTypeClass::Of<TqxIntegerValueType>(),
            TqxValueTypeClass::Of<TqxWordValueType>(),     TqxValueTypeClass::Of<TqxBooleanValueType>(),
            TqxValueTypeClass::Of<TqxFloatValueType>(),    TqxValueTypeClass::Of<TqxCurrencyValueType>(),
            TqxValueTypeClass::Of<TqxDateTimeValueType>(), TqxValueTypeClass::Of<TqxLargeIntValueType>(),
            TqxValueTypeClass::Of<TqxFMTBcdValueType>(),   TqxValueTypeClass::Of<TqxSQLTimeStampValueType>(),
            TqxValueTypeClass::Of<TqxVariantValueType>(),  TqxValueTypeClass::Of<TqxObjectValueType>()};
}

void StartValueTypes() {
    for (const TqxValueTypeClass& item : AllValueTypes()) ValueTypeRegistry()->RegisterValueType(item);
}

// Does nothing if the registry was never made. Resetting the pointer matters: a later
// ValueTypeRegistry call then builds a new empty list instead of returning a deleted one.
void StopValueTypes() {
    if (!registry) return;
    const auto all = AllValueTypes();
    for (auto item = all.rbegin(); item != all.rend(); ++item) registry->UnregisterValueType(*item);
    delete registry;
    registry = nullptr;
}

}  // namespace

// Creating the list on demand lets other code register its types before StartValueTypes has run.
TqxValueTypeClassList* ValueTypeRegistry() {
    if (!registry) registry = new TqxValueTypeClassList;
    return registry;
}

QV_UNIT(kUnitControlsData + 1, DataStorageValueTypes, StartValueTypes, StopValueTypes);
