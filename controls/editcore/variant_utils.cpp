/*
 * Orders and tests edit values, and turns them and plain typed values into a byte stream and back.
 * The untagged typed writers and readers are the base, and the variant code puts a tag in front of
 * each value and then calls them for the data. Writing and reading mirror each other, so a change
 * to a tag, a width or the order of fields on one side must be made on the other too. On reading,
 * a length passes CheckLength before memory is set aside for it, and arrays recurse through
 * ReadVariant with a nesting level and a count of bytes they still owe.
 */
#include "controls/editcore/variant_utils.h"

#include <algorithm>
#include <cstring>

#include "framework/rtl/filer.h"

// Comparison and tests --------------------------------------------------------

namespace {

// The small and unsigned integer kinds as a 32-bit integer (or a double when too
// large): the platform's comparison does not take every pair of integer kinds
// everywhere, and a value read back from a stream comes in the type of its size.
Variant Widened(const Variant& V) {
    // A varWord reaches at most 65535 and fits a 32-bit integer. A varLongWord fits only up to
    // 2147483647: 3000000000 becomes the double 3000000000.0, which is exact because a double
    // holds whole numbers of up to 53 bits.
    switch (VarType(V)) {
    case varShortInt:
    case varByte:
    case varWord: return Variant(static_cast<int>(V.AsInteger()));
    case varLongWord: {
        const Int64 value = V.AsInt64();
        return value <= 0x7FFFFFFF ? Variant(static_cast<int>(value)) : Variant(static_cast<double>(value));
    }
    default: return V;
    }
}

}  // namespace

// Any array orders after any single value, and two arrays compare by length first and then element
// by element, recursing into nested arrays. So [9] comes before [1, 2], and [1, 2] before [1, 3].
Integer CompareVariants(const Variant& V1, const Variant& V2) {
    const bool array1 = VarIsArray(V1);
    const bool array2 = VarIsArray(V2);
    if (array1 || array2) {
        if (!array2) return 1;
        if (!array1) return -1;
        const Integer high1 = VarArrayHighBound(V1, 1);
        const Integer difference = high1 - VarArrayHighBound(V2, 1);
        // The length difference is passed on as it is: high bounds 4 and 1 give 3. Callers must
        // test the sign, not compare with 1 or -1. The elements are indexed from 0, so both arrays
        // are taken to start there.
        if (difference != 0) return difference;
        for (Integer i = 0; i <= high1; ++i) {
            const Integer result = CompareVariants(V1[i], V2[i]);
            if (result != 0) return result;
        }
        // Two empty arrays, both with high bound -1, also end here as equal, since the loop does
        // not run.
        return 0;
    }
    // A pair of types the variant layer refuses throws EVariantError. It is caught here so that
    // VariantsEqual answers false instead of passing the exception on.
    try {
        const Variant a = Widened(V1);
        const Variant b = Widened(V2);
        // Equality is tested first, so the Null tests below see only pairs already found unequal.
        if (a == b) return 0;
        if (VarIsNull(a)) return -1;
        if (VarIsNull(b)) return 1;
        return a < b ? -1 : 1;
    } catch (const EVariantError&) {
        return -1;
    }
}

bool VariantsEqual(const Variant& V1, const Variant& V2) { return CompareVariants(V1, V2) == 0; }

bool VariantsEqualBoolAsText(const Variant& V1, const Variant& V2) {
    const bool boolean1 = VarType(V1) == varBoolean;
    const bool boolean2 = VarType(V2) == varBoolean;
    // Text comparison is used only when at least one side is a Boolean and neither is Null. Two
    // Booleans take that way as well.
    if (VarIsNull(V1) || VarIsNull(V2) || (!boolean1 && !boolean2)) return VariantsEqual(V1, V2);
    try {
        return V1.AsString() == V2.AsString();
    } catch (const EVariantError&) {
        return false;
    }
}

// The raw types are compared before any widening, so an integer 1 and a double 1.0 differ here
// although VariantsEqual may call them equal.
bool VariantsEqualSameType(const Variant& V1, const Variant& V2) {
    return VarType(V1) == VarType(V2) && VariantsEqual(V1, V2);
}

// Our variants have no by-reference values and no decimal or time-stamp types,
// so the type code alone decides.
bool VariantHoldsDate(const Variant& V) { return (VarType(V) & varTypeMask) == varDate; }

bool VariantHoldsNumber(const Variant& V) { return VarIsNumeric(V); }

// AsString is reached only for strings, so a number or a date is never converted to text just to
// be tested.
bool VariantIsNullOrEmptyString(const Variant& V) { return VarIsNull(V) || (VarIsStr(V) && V.AsString().empty()); }

bool VarTypeIsCurrencyOrBcd(TVarType AVarType) { return AVarType == varCurrency; }

Variant VariantArrayOfOne(const Variant& V) { return VarArrayOf({V}); }

Variant VariantArrayOfTwo(const Variant& V1, const Variant& V2) { return VarArrayOf({V1, V2}); }

// A must already be an array from 0. With high bound 2 the copy gets the bounds 0 to 3, and an
// empty array with high bound -1 gets 0 to 0. Each call copies all the elements, so building a
// long array this way costs quadratic time.
void AppendToVariantArray(Variant& A, const Variant& V) {
    const Integer high = VarArrayHighBound(A, 1);
    Variant result = VarArrayCreate({0, high + 1}, varVariant);
    for (Integer i = 0; i <= high; ++i) result.SetElement({i}, A[i]);
    result.SetElement({high + 1}, V);
    // A is replaced last. V may therefore refer to A itself or to something inside it, and a
    // failure while copying leaves A as it was.
    A = std::move(result);
}

// Typed values ----------------------------------------------------------------

namespace {

// Being noreturn lets a switch end in a call to this without a value to return after it.
[[noreturn]] void RaiseReadError(Int64 APosition, const String& AWhat, const String& ADetail = String()) {
    throw EReadError(L"Stream read error: " + AWhat + L" at position " + std::to_wstring(APosition) + ADetail);
}

// Bytes left between the position and the end.
Int64 Remaining(TStream* AStream) { return AStream->Size() - AStream->Position(); }

void ReadExact(TStream* AStream, void* ABuffer, Integer ACount) {
    // Taken before the read, because a short read also moves the stream and the message must name
    // where the value starts.
    const Int64 position = AStream->Position();
    if (AStream->Read(ABuffer, ACount) != ACount)
        RaiseReadError(position, L"the data ends inside a value of " + std::to_wstring(ACount) + L" bytes");
}

template <class T>
T ReadPlain(TStream* AStream) {
    // The bytes go straight into the object, so T must be a plain type without pointers or a
    // constructor that matters, and its size is part of the stream form.
    T value{};
    ReadExact(AStream, &value, sizeof(T));
    return value;
}

template <class T>
void WritePlain(TStream* AStream, const T& AValue) {
    // The object's memory is the stream form: the byte order is the machine's, and sizeof(T) must
    // match what ReadPlain uses for the same value.
    AStream->WriteBuffer(&AValue, sizeof(T));
}

// A length read at APosition must fit the data left, less AOwed bytes that the
// rest of the enclosing arrays need at the least.
void CheckLength(TStream* AStream, Int64 APosition, Int64 ALength, Int64 AUnitSize, Int64 AOwed = 0) {
    if (ALength < 0) RaiseReadError(APosition, L"negative length " + std::to_wstring(ALength));
    // The length itself has been read by now, so this counts only what follows it. With 100 bytes
    // left and 10 owed, 45 wide characters need 90 bytes and pass, while 46 need 92 and are
    // refused. The product is formed in 64 bits, so a 32-bit length cannot overflow it.
    const Int64 remaining = Remaining(AStream);
    if (ALength * AUnitSize > remaining - AOwed) {
        String left = L" bytes left)";
        if (AOwed > 0) left = L" bytes left, " + std::to_wstring(AOwed) + L" of them for the enclosing arrays)";
        RaiseReadError(APosition, L"length " + std::to_wstring(ALength),
                       L" runs past the end of the data (" + std::to_wstring(remaining) + left);
    }
}

AnsiString ReadBytes(TStream* AStream, Int64 APosition, Int64 ALength, Int64 AOwed = 0) {
    // The check must come before the string is made: otherwise a damaged length of 2000000000
    // would allocate that much before the read failed.
    CheckLength(AStream, APosition, ALength, 1, AOwed);
    AnsiString bytes(static_cast<size_t>(ALength), '\0');
    if (ALength > 0) ReadExact(AStream, bytes.data(), static_cast<Integer>(ALength));
    return bytes;
}

String ReadWideChars(TStream* AStream, Int64 APosition, Int64 ACount, Int64 AOwed = 0) {
    // ACount is in characters of 2 bytes, so the check and the read below both work with twice
    // that number of bytes.
    CheckLength(AStream, APosition, ACount, 2, AOwed);
    String text(static_cast<size_t>(ACount), L'\0');
    if (ACount > 0) ReadExact(AStream, text.data(), static_cast<Integer>(ACount * 2));
    return text;
}

}  // namespace

void StreamWriteBoolean(TStream* AStream, bool AValue) { WritePlain<Byte>(AStream, AValue ? 1 : 0); }
void StreamWriteByte(TStream* AStream, Byte AValue) { WritePlain(AStream, AValue); }
void StreamWriteSmallInt(TStream* AStream, SmallInt AValue) { WritePlain(AStream, AValue); }
void StreamWriteWord(TStream* AStream, Word AValue) { WritePlain(AStream, AValue); }
void StreamWriteInteger(TStream* AStream, Integer AValue) { WritePlain(AStream, AValue); }
void StreamWriteLargeInt(TStream* AStream, Int64 AValue) { WritePlain(AStream, AValue); }
// The scaled integer is stored rather than a floating-point value, so StreamReadCurrency gets back
// the same amount without rounding.
void StreamWriteCurrency(TStream* AStream, Currency AValue) { WritePlain(AStream, AValue.Scaled()); }
void StreamWriteDateTime(TStream* AStream, TDateTime AValue) { WritePlain(AStream, AValue); }

void StreamWriteExtended(TStream* AStream, Extended AValue) {
    static_assert(sizeof(Extended) >= 10, "Extended must hold the 80-bit form");
    // Only the 10 bytes that hold the value are written. Where Extended takes 12 or 16 bytes in
    // memory, the rest is padding with no defined content and stays out of the stream.
    AStream->WriteBuffer(&AValue, 10);
}

void StreamWriteAnsiString(TStream* AStream, const AnsiString& AValue) {
    // The length is written for an empty string too, which then takes four zero bytes and no data.
    // The reader depends on that.
    StreamWriteInteger(AStream, static_cast<Integer>(AValue.size()));
    if (!AValue.empty()) AStream->WriteBuffer(AValue.data(), static_cast<Integer>(AValue.size()));
}

void StreamWriteWideString(TStream* AStream, const String& AValue) {
    StreamWriteInteger(AStream, static_cast<Integer>(AValue.size()));
    // The count written above is in characters, the size here in bytes, which holds as long as
    // wchar_t has 2 bytes, as on Windows.
    if (!AValue.empty()) AStream->WriteBuffer(AValue.data(), static_cast<Integer>(AValue.size() * 2));
}

// Any byte other than 0 reads as true, although the writer puts out only 0 and 1.
bool StreamReadBoolean(TStream* AStream) { return ReadPlain<Byte>(AStream) != 0; }
Byte StreamReadByte(TStream* AStream) { return ReadPlain<Byte>(AStream); }
SmallInt StreamReadSmallInt(TStream* AStream) { return ReadPlain<SmallInt>(AStream); }
Word StreamReadWord(TStream* AStream) { return ReadPlain<Word>(AStream); }
Integer StreamReadInteger(TStream* AStream) { return ReadPlain<Integer>(AStream); }
Int64 StreamReadLargeInt(TStream* AStream) { return ReadPlain<Int64>(AStream); }
Currency StreamReadCurrency(TStream* AStream) { return Currency::FromScaled(ReadPlain<Int64>(AStream)); }
TDateTime StreamReadDateTime(TStream* AStream) { return ReadPlain<double>(AStream); }

Extended StreamReadExtended(TStream* AStream) {
    Extended value = 0;
    // Reading fills 10 bytes only, so the padding is cleared first to keep it from holding
    // leftovers.
    std::memset(&value, 0, sizeof(value));
    ReadExact(AStream, &value, 10);
    return value;
}

AnsiString StreamReadAnsiString(TStream* AStream) {
    // The position is taken in a statement of its own because C++ does not fix the order in which
    // arguments are evaluated. Inside the call it could be read after the length, and an error
    // would then name the wrong place.
    const Int64 position = AStream->Position();
    return ReadBytes(AStream, position, StreamReadInteger(AStream));
}

String StreamReadWideString(TStream* AStream) {
    const Int64 position = AStream->Position();
    return ReadWideChars(AStream, position, StreamReadInteger(AStream));
}

// In these overloads the value is assigned only after the read has succeeded, so a failed read
// leaves the caller's variable unchanged.
void StreamReadBoolean(TStream* AStream, bool& AValue) { AValue = StreamReadBoolean(AStream); }
void StreamReadByte(TStream* AStream, Byte& AValue) { AValue = StreamReadByte(AStream); }
void StreamReadSmallInt(TStream* AStream, SmallInt& AValue) { AValue = StreamReadSmallInt(AStream); }
void StreamReadWord(TStream* AStream, Word& AValue) { AValue = StreamReadWord(AStream); }
void StreamReadInteger(TStream* AStream, Integer& AValue) { AValue = StreamReadInteger(AStream); }
void StreamReadLargeInt(TStream* AStream, Int64& AValue) { AValue = StreamReadLargeInt(AStream); }
void StreamReadCurrency(TStream* AStream, Currency& AValue) { AValue = StreamReadCurrency(AStream); }
void StreamReadDateTime(TStream* AStream, TDateTime& AValue) { AValue = StreamReadDateTime(AStream); }
void StreamReadExtended(TStream* AStream, Extended& AValue) { AValue = StreamReadExtended(AStream); }
void StreamReadAnsiString(TStream* AStream, AnsiString& AValue) { AValue = StreamReadAnsiString(AStream); }
void StreamReadWideString(TStream* AStream, String& AValue) { AValue = StreamReadWideString(AStream); }

// Variants --------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseWriteError() { throw EWriteError(L"Stream write error"); }

void WriteTag(TStream* AStream, TValueType ATag) { StreamWriteByte(AStream, ATag); }

void WriteTaggedInteger(TStream* AStream, Integer AValue) {
    // The smallest signed form that holds the value is chosen: 127 takes 2 bytes with its tag, 128
    // takes 3 and 40000 takes 5. StreamWriteVariant also uses this for array counts, so
    // ReadTaggedCount must accept the same three tags.
    if (AValue >= -128 && AValue <= 127) {
        WriteTag(AStream, vaInt8);
        WritePlain(AStream, static_cast<ShortInt>(AValue));
    } else if (AValue >= -32768 && AValue <= 32767) {
        WriteTag(AStream, vaInt16);
        WritePlain(AStream, static_cast<SmallInt>(AValue));
    } else {
        WriteTag(AStream, vaInt32);
        WritePlain(AStream, AValue);
    }
}

void WriteTaggedString(TStream* AStream, const String& AText) {
    const AnsiString bytes = ToUtf8(AText);
    // The limit counts UTF-8 bytes, not characters, because the short form has one byte for the
    // length. A text of 200 characters of two bytes each makes 400 bytes and takes the long form.
    if (bytes.size() <= 255) {
        WriteTag(AStream, vaString);
        StreamWriteByte(AStream, static_cast<Byte>(bytes.size()));
        if (!bytes.empty()) AStream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    } else {
        WriteTag(AStream, vaLString);
        StreamWriteAnsiString(AStream, bytes);
    }
}

// AOwed: the bytes that the elements still to come of the enclosing arrays need at
// the least. Every length and count is checked against the data left less that, so
// arrays nested in arrays cannot each claim the same bytes: all the elements held
// at once never outnumber the bytes of the stream.
Variant ReadVariant(TStream* AStream, int ANesting, Int64 AOwed);

// The least an element takes: its tag byte.
constexpr Int64 kMinElementSize = 1;

// The element count of an array: a tagged integer.
Integer ReadTaggedCount(TStream* AStream, Int64 AOwed) {
    const Int64 position = AStream->Position();
    const Byte tag = StreamReadByte(AStream);
    Integer count = 0;
    switch (tag) {
    case vaInt8: count = ReadPlain<ShortInt>(AStream); break;
    case vaInt16: count = ReadPlain<SmallInt>(AStream); break;
    case vaInt32: count = ReadPlain<Integer>(AStream); break;
    default: RaiseReadError(position, L"value tag " + std::to_wstring(tag) + L" for an element count");
    }
    // Since an element needs at least its tag, a count of 1000 with 10 bytes left is refused here,
    // before any element is read.
    CheckLength(AStream, position, count, kMinElementSize, AOwed);
    return count;
}

Variant ReadVariant(TStream* AStream, int ANesting, Int64 AOwed) {
    const Int64 position = AStream->Position();
    const Byte tag = StreamReadByte(AStream);
    switch (tag) {
    case vaNull: return Null;
    case vaNil: return Unassigned;
    case vaFalse: return Variant(false);
    case vaTrue: return Variant(true);
    case vaInt8: return Variant(static_cast<signed char>(ReadPlain<ShortInt>(AStream)));
    case vaInt16: return Variant(static_cast<short>(ReadPlain<SmallInt>(AStream)));
    case vaInt32: return Variant(static_cast<int>(ReadPlain<Integer>(AStream)));
    // StreamWriteVariant widens a double to this form, so narrowing it again gives the same
    // double.
    case vaExtended: return Variant(static_cast<double>(StreamReadExtended(AStream)));
    case vaSingle: return Variant(ReadPlain<float>(AStream));
    case vaCurrency: return Variant(StreamReadCurrency(AStream));
    case vaDate: return Variant::FromDateTime(StreamReadDateTime(AStream));
    case vaString: {
        // This is the position of the length, one byte past the tag, so that a length error names
        // the length and not the start of the value.
        const Int64 at = AStream->Position();
        return Variant(FromUtf8(ReadBytes(AStream, at, StreamReadByte(AStream), AOwed)));
    }
    case vaLString: {
        const Int64 at = AStream->Position();
        return Variant(FromUtf8(ReadBytes(AStream, at, StreamReadInteger(AStream), AOwed)));
    }
    case vaWString: {
        const Int64 at = AStream->Position();
        return Variant::FromOleString(ReadWideChars(AStream, at, StreamReadInteger(AStream), AOwed));
    }
    case vaList: {
        // The outermost array has level 0, so levels 0 to 31 are read and the next one is refused.
        // This bounds the recursion whatever the data says.
        if (ANesting >= kMaxStreamVariantNesting)
            RaiseReadError(position,
                           L"arrays nested deeper than " + std::to_wstring(kMaxStreamVariantNesting) + L" levels");
        const Integer count = ReadTaggedCount(AStream, AOwed);
        // Grown by doubling as the elements come, up to the count, so that a
        // count the data does not bear out costs only about what was read.
        Variant result = VarArrayCreate({0, -1}, varVariant);
        Integer size = 0;
        for (Integer i = 0; i < count; ++i) {
            // In an array of three with nothing owed outside, the first element must leave 2
            // bytes, the second 1 and the last 0. A string as the first element therefore cannot
            // claim the tag bytes of the other two.
            const Variant element = ReadVariant(AStream, ANesting + 1, AOwed + (count - 1 - i) * kMinElementSize);
            // A count of 100 grows the array to 16, 32, 64 and then 100. The cap at the count
            // makes the final size exact, so no trimming is needed afterwards. A count of 0 leaves
            // the empty array made above.
            if (i == size) {
                size = static_cast<Integer>(std::min<Int64>(count, std::max<Int64>(16, 2 * Int64(size))));
                VarArrayRedim(result, size - 1);
            }
            result.SetElement({i}, element);
        }
        return result;
    }
    default: RaiseReadError(position, L"unknown value tag " + std::to_wstring(tag));
    }
}

}  // namespace

// Arrays are handled before the switch, and their elements go through this same function, so
// nested arrays need no code of their own.
void StreamWriteVariant(TStream* AStream, const Variant& AValue) {
    if (VarIsArray(AValue)) {
        if (VarArrayDimCount(AValue) != 1) RaiseWriteError();
        const Integer low = VarArrayLowBound(AValue, 1);
        const Integer high = VarArrayHighBound(AValue, 1);
        WriteTag(AStream, vaList);
        // Only the count is stored, not the low bound: an array from 5 to 7 is written as 3
        // elements and comes back as 0 to 2.
        WriteTaggedInteger(AStream, high - low + 1);
        for (Integer i = low; i <= high; ++i) StreamWriteVariant(AStream, AValue[i]);
        return;
    }
    switch (VarType(AValue) & varTypeMask) {
    case varEmpty: WriteTag(AStream, vaNil); return;
    case varNull: WriteTag(AStream, vaNull); return;
    // Only kinds whose values all fit a signed 32-bit integer are listed. Other integer kinds,
    // varWord and varLongWord among them, fall through to the text form at the end and come back
    // as strings.
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte: WriteTaggedInteger(AStream, AValue.AsInteger()); return;
    case varSingle:
        WriteTag(AStream, vaSingle);
        WritePlain(AStream, static_cast<float>(AValue.AsDouble()));
        return;
    case varDouble:
        WriteTag(AStream, vaExtended);
        StreamWriteExtended(AStream, AValue.AsDouble());
        return;
    case varCurrency:
        WriteTag(AStream, vaCurrency);
        StreamWriteCurrency(AStream, AValue.AsCurrency());
        return;
    case varDate:
        WriteTag(AStream, vaDate);
        StreamWriteDateTime(AStream, AValue.AsDateTime());
        return;
    // Wide strings have their own tag, apart from varString below, so that each kind comes back as
    // the type it had.
    case varOleStr:
        WriteTag(AStream, vaWString);
        StreamWriteWideString(AStream, AValue.AsString());
        return;
    case varBoolean: WriteTag(AStream, AValue.AsBoolean() ? vaTrue : vaFalse); return;
    case varString: WriteTaggedString(AStream, AValue.AsString()); return;
    default: break;
    }
    // The text is made before any tag is written, so a value that has no text raises the error
    // without leaving a tag that lacks its data.
    String text;
    try {
        text = AValue.AsString();
    } catch (const EVariantError&) {
        RaiseWriteError();
    }
    WriteTaggedString(AStream, text);
}

// The outermost value starts at nesting 0 and has no enclosing array to leave bytes for.
Variant StreamReadVariant(TStream* AStream) { return ReadVariant(AStream, 0, 0); }

void StreamReadVariant(TStream* AStream, Variant& AValue) { AValue = ReadVariant(AStream, 0, 0); }
