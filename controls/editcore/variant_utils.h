// Comparing edit values (variants), a few variant tests and array builders, and
// the stream form in which variants and typed values are written and read back:
// one value tag (the component stream's tags, TValueType) and the value's data,
// little-endian. Reading checks every length and count against the data there
// and refuses a damaged stream with EReadError naming the position.
#pragma once

#include "framework/rtl/codepage.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/variant.h"

// -1, 0 or 1; arrays of different lengths give the difference of their high
// bounds. Null orders first; values the variant layer cannot compare give -1.
Integer CompareVariants(const Variant& V1, const Variant& V2);
bool VariantsEqual(const Variant& V1, const Variant& V2);
// Equality of edit values: a Boolean against a non-Null value compares as text,
// so True equals "True" and not -1.
bool VariantsEqualBoolAsText(const Variant& V1, const Variant& V2);
// Same variant type and equal.
bool VariantsEqualSameType(const Variant& V1, const Variant& V2);
bool VariantHoldsDate(const Variant& V);
bool VariantHoldsNumber(const Variant& V);
// Null, or a string equal to the empty string (Empty is neither).
bool VariantIsNullOrEmptyString(const Variant& V);
bool VarTypeIsCurrencyOrBcd(TVarType AVarType);

// varVariant arrays from 0.
Variant VariantArrayOfOne(const Variant& V);
Variant VariantArrayOfTwo(const Variant& V1, const Variant& V2);
// A becomes a copy one element longer with V last.
void AppendToVariantArray(Variant& A, const Variant& V);

// Typed values, without a tag. Readers raise EReadError when the data ends early.
void StreamWriteBoolean(TStream* AStream, bool AValue);
void StreamWriteByte(TStream* AStream, Byte AValue);
void StreamWriteSmallInt(TStream* AStream, SmallInt AValue);
void StreamWriteWord(TStream* AStream, Word AValue);
void StreamWriteInteger(TStream* AStream, Integer AValue);
void StreamWriteLargeInt(TStream* AStream, Int64 AValue);
void StreamWriteCurrency(TStream* AStream, Currency AValue);
void StreamWriteDateTime(TStream* AStream, TDateTime AValue);
void StreamWriteExtended(TStream* AStream, Extended AValue);
// A 4-byte length, then the bytes.
void StreamWriteAnsiString(TStream* AStream, const AnsiString& AValue);
// A 4-byte character count, then 2 bytes per character.
void StreamWriteWideString(TStream* AStream, const String& AValue);

bool StreamReadBoolean(TStream* AStream);
Byte StreamReadByte(TStream* AStream);
SmallInt StreamReadSmallInt(TStream* AStream);
Word StreamReadWord(TStream* AStream);
Integer StreamReadInteger(TStream* AStream);
Int64 StreamReadLargeInt(TStream* AStream);
Currency StreamReadCurrency(TStream* AStream);
TDateTime StreamReadDateTime(TStream* AStream);
Extended StreamReadExtended(TStream* AStream);
AnsiString StreamReadAnsiString(TStream* AStream);
String StreamReadWideString(TStream* AStream);
void StreamReadBoolean(TStream* AStream, bool& AValue);
void StreamReadByte(TStream* AStream, Byte& AValue);
void StreamReadSmallInt(TStream* AStream, SmallInt& AValue);
void StreamReadWord(TStream* AStream, Word& AValue);
void StreamReadInteger(TStream* AStream, Integer& AValue);
void StreamReadLargeInt(TStream* AStream, Int64& AValue);
void StreamReadCurrency(TStream* AStream, Currency& AValue);
void StreamReadDateTime(TStream* AStream, TDateTime& AValue);
void StreamReadExtended(TStream* AStream, Extended& AValue);
void StreamReadAnsiString(TStream* AStream, AnsiString& AValue);
void StreamReadWideString(TStream* AStream, String& AValue);

// One variant in the tagged form. Arrays of more than one dimension and values
// without a text raise EWriteError "Stream write error". 8-bit strings (varString)
// are written as their UTF-8 bytes, as the component stream writes texts.
void StreamWriteVariant(TStream* AStream, const Variant& AValue);
// Reads what StreamWriteVariant wrote; integers come back in the type of their
// tagged size, the types written as text as varString. AValue is set only when
// the whole value was read.
Variant StreamReadVariant(TStream* AStream);
void StreamReadVariant(TStream* AStream, Variant& AValue);

// How deep arrays of arrays may nest in a stream that is read.
constexpr int kMaxStreamVariantNesting = 32;
