/*
 * Converts, stores and indexes values that carry their own type code. A scalar sits in one of a
 * few plain slots, and its type code tells which slot to read. Conversions meet in VarAsType,
 * which makes and reads text with the framework's own routines and leaves scalar to scalar changes
 * to the platform's automation layer. To get there a value goes out through ToOle and comes back
 * through FromOle, which both make copies. Arrays are a flat element list with bounds per
 * dimension, and copying a variant copies the elements too. Failures leave as exceptions of the
 * EVariant family.
 */
#include "framework/rtl/win32.h"
#include <oleauto.h>

#include "framework/rtl/variant.h"

#include <cmath>

#include "framework/rtl/float_format.h"
#include "framework/rtl/ole_value.h"
#include "framework/rtl/strings.h"

// The contents of an array variant. The length of elements is the product of the extents in
// bounds, so code that changes one must change the other; ElementIndex relies on it and checks
// just the bounds.
struct Variant::ArrayData {
    // SetElement converts to this type before it stores; varVariant means values are stored as
    // they come.
    TVarType elementType = varVariant;
    std::vector<std::pair<Integer, Integer>> bounds;  // low, high per dimension
    std::vector<Variant> elements;                    // first dimension varies slowest
};

// No constructor yields varNull, so the constant is made by passing a VT_NULL value through
// FromOle.
const Variant Null = [] {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_NULL;
    return Variant::FromOle(reinterpret_cast<const tagVARIANT&>(value));
}();
const Variant Unassigned;

namespace {

// Being noreturn, the Raise helpers can end a branch of a function that returns a value, as in
// ScalarText and AsUnknown.
[[noreturn]] void RaiseCast(TVarType from, TVarType to) {
    throw EVariantTypeCastError(L"Could not convert variant of type (" + VarTypeAsText(from) + L") into type (" +
                                VarTypeAsText(to) + L")");
}

[[noreturn]] void RaiseOverflow() { throw EVariantOverflowError(L"Arithmetic overflow"); }
[[noreturn]] void RaiseBadIndex() { throw EVariantBadIndexError(L"Variant or safe array index out of bounds"); }
[[noreturn]] void RaiseNotArray() { throw EVariantInvalidArgError(L"Invalid argument"); }

// The codes VarArrayCreate accepts as element type. Empty, Null and codes carrying the array or
// by-reference flag are refused. VarAsType uses the same list for its targets but turns away the
// interface and error kinds itself.
bool IsScalarType(TVarType type) {
    switch (type) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varOleStr:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varString:
    case varDispatch:
    case varUnknown:
    case varError:
    case varVariant: return true;
    default: return false;
    }
}

// Boolean, currency and date are left out although the first two also live in integer_: their
// stored number is not their numeric value (True is held as 1 but counts as -1, and currency is
// scaled).
bool IsIntegerType(TVarType type) {
    switch (type) {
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

bool IsStringType(TVarType type) { return type == varString || type == varOleStr; }

// The automation conversion between scalar kinds: its rounding and range rules.
Variant ChangeOleType(const Variant& value, TVarType type) {
    TOleValue source(value);
    TOleValue target;
    // Halves round to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4 as varInteger. A
    // value such as 300 for varByte reports DISP_E_OVERFLOW, which is kept apart from the other
    // failures to raise its own exception class.
    const HRESULT result = VariantChangeTypeEx(&target.value, &source.value, LOCALE_USER_DEFAULT, 0, type);
    if (result == DISP_E_OVERFLOW) RaiseOverflow();
    if (FAILED(result)) RaiseCast(value.Type(), type);
    return Variant::FromOle(reinterpret_cast<const tagVARIANT&>(target.value));
}

// Text read as the target kind; false when it is not one.
bool ParseText(const String& text, TVarType type, Variant& result) {
    // The result need not have the requested type yet: numeric text comes back as varInt64 or
    // varDouble, and VarAsType converts it further. "2.5" asked for as varInteger gives the double
    // 2.5 here and 2 after that second step.
    if (type == varBoolean) {
        bool flag = false;
        const String trimmed = Trim(text);
        if (SameText(trimmed, L"True"))
            flag = true;
        else if (SameText(trimmed, L"False"))
            flag = false;
        else {
            // Text other than the two words counts as a flag when it reads as a number: "0" is
            // False, "-3" is True, and "yes" fails.
            Extended number = 0;
            if (!TryStrToFloat(trimmed, number)) return false;
            flag = number != 0;
        }
        result = Variant(flag);
        return true;
    }
    if (type == varDate) {
        TDateTime date = 0;
        if (TryStrToDateTime(text, date)) {
            result = Variant::FromDateTime(date);
            return true;
        }
        // The locale's own reading: month names, blanks between the numbers.
        BSTR wide = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        DATE parsed = 0;
        const HRESULT hr = VarDateFromStr(wide, LOCALE_USER_DEFAULT, 0, &parsed);
        // Freed before the result is tested, so that the failing return does not leak the string.
        SysFreeString(wide);
        if (FAILED(hr)) return false;
        result = Variant::FromDateTime(parsed);
        return true;
    }
    Int64 integer = 0;
    // Whole numbers are tried first because a double holds integers exactly just up to 2^53;
    // longer Int64 values would lose their last digits on the way through a float.
    if (TryStrToInt64(text, integer)) {
        result = Variant(static_cast<long long>(integer));
        return true;
    }
    Extended number = 0;
    if (!TryStrToFloat(text, number)) return false;
    result = Variant(static_cast<double>(number));
    return true;
}

// Text of a value that is not a string itself; both callers deal with strings beforehand. Null,
// arrays, interfaces and error codes have no text and end in RaiseCast.
String ScalarText(const Variant& value) {
    switch (value.Type()) {
    case varEmpty: return {};
    case varBoolean: return value.AsBoolean() ? L"True" : L"False";
    // A single is held widened to double, so 0.1 is stored as about 0.10000000149. Seven
    // significant digits bring back "0.1" instead of showing the widening noise.
    case varSingle: return FloatToStrF(value.AsDouble(), ffGeneral, 7, 0);
    case varDouble: return FloatToStr(value.AsDouble());
    case varCurrency: return CurrToStr(value.AsCurrency());
    case varDate: return DateTimeToStr(value.AsDateTime());
    default:
        if (IsIntegerType(value.Type())) return IntToStr(value.AsInt64());
        RaiseCast(value.Type(), varString);
    }
}

}  // namespace

// ---- lifetime ----

void Variant::CopyShared(const Variant& other) {
    // The copy constructor leaves array_ empty and calls this for a deep copy. Nested arrays are
    // duplicated as well, since copying the elements runs the same constructor for them.
    if (other.array_) array_ = std::make_shared<ArrayData>(*other.array_);
    // The pointer has already been copied by the constructor; this adds the reference that the
    // copy's destructor will release.
    if (interface_) interface_->AddRef();
}

// The caller checks for a null pointer. The body is here because the header just forward-declares
// IUnknown.
void Variant::ReleaseInterface() { interface_->Release(); }

// Assigning a fresh value also releases a held interface and drops text and elements, which
// resetting the type code alone would not do.
void Variant::Clear() { *this = Variant(); }

// Keeps the scaled integer, so currency passes to and from the automation layer without a detour
// through floating point. An amount of 1.5 is held as 15000.
Variant::Variant(Currency value) : type_(varCurrency), integer_(value.Scaled()) {}
Variant::Variant(const String& value) : type_(varString), string_(value) {}
// A null pointer gives an empty varString, not Empty or Null.
Variant::Variant(const wchar_t* value) : type_(varString), string_(value ? value : L"") {}
Variant::Variant(wchar_t value) : type_(varString), string_(1, value) {}

Variant::Variant(IUnknown* value) : type_(varUnknown), interface_(value) {
    if (interface_) interface_->AddRef();
}

Variant::Variant(IDispatch* value) : type_(varDispatch), interface_(value) {
    if (interface_) interface_->AddRef();
}

Variant Variant::FromDateTime(TDateTime value) {
    Variant result;
    result.type_ = varDate;
    // Dates share float_ with varSingle and varDouble, so the type code alone tells them apart.
    result.float_ = value;
    return result;
}

Variant Variant::FromOleString(const String& value) {
    Variant result(value);
    // The text is stored just as for varString; the two differ in their code, and ToOle turns both
    // into a BSTR.
    result.type_ = varOleStr;
    return result;
}

Variant Variant::FromError(Integer code) {
    Variant result;
    result.type_ = varError;
    result.integer_ = code;
    return result;
}

// ---- automation interchange ----

Variant Variant::FromOle(const tagVARIANT& source) {
    const VARIANT& value = reinterpret_cast<const VARIANT&>(source);
    VARTYPE type = V_VT(&value);
    // Arrays are tested before the by-reference flag because an array passed by reference is read
    // through its own pointer here, without the VariantCopyInd step below.
    if (type & VT_ARRAY) {
        SAFEARRAY* array = (type & VT_BYREF) ? *V_ARRAYREF(&value) : V_ARRAY(&value);
        if (!array) return Variant();
        const UINT dimensions = SafeArrayGetDim(array);
        std::vector<Integer> bounds;
        for (UINT d = 1; d <= dimensions; ++d) {
            LONG low = 0, high = 0;
            SafeArrayGetLBound(array, d, &low);
            SafeArrayGetUBound(array, d, &high);
            bounds.push_back(low);
            bounds.push_back(high);
        }
        // Creating the array with varVariant makes the elements start Empty, so an element that
        // cannot be fetched stays Empty. The source's element type is set afterwards and governs
        // later SetElement calls.
        Variant result = VarArrayCreate(bounds, varVariant);
        ArrayData& data = result.Array();
        data.elementType = static_cast<TVarType>(type & VT_TYPEMASK);
        if (data.elementType == VT_BSTR) data.elementType = varOleStr;
        std::vector<LONG> index(dimensions);
        for (size_t flat = 0; flat < data.elements.size(); ++flat) {
            // Splits the flat position into one index per dimension, last dimension first, the
            // reverse of ElementIndex. With bounds 0..1 and 1..3, position 4 gives 4 % 3 + 1 = 2
            // for the second dimension, then rest 1 gives 1 for the first: element [1, 2].
            size_t rest = flat;
            for (UINT d = dimensions; d-- > 0;) {
                const size_t extent = static_cast<size_t>(data.bounds[d].second - data.bounds[d].first + 1);
                index[d] = static_cast<LONG>(rest % extent) + data.bounds[d].first;
                rest /= extent;
            }
            // SafeArrayGetElement takes the rightmost index first in memory order; indices here are per dimension.
            VARIANT element;
            VariantInit(&element);
            if ((type & VT_TYPEMASK) == VT_VARIANT) {
                if (SUCCEEDED(SafeArrayGetElement(array, index.data(), &element))) {
                    data.elements[flat] = FromOle(reinterpret_cast<const tagVARIANT&>(element));
                }
            } else {
                // A typed array delivers the bare value, so it is written into the data part of
                // the VARIANT and the type is set by hand. The type also lets VariantClear free a
                // fetched string or release an interface.
                V_VT(&element) = static_cast<VARTYPE>(type & VT_TYPEMASK);
                if (SUCCEEDED(SafeArrayGetElement(array, index.data(), &V_UI1(&element)))) {
                    data.elements[flat] = FromOle(reinterpret_cast<const tagVARIANT&>(element));
                } else {
                    // Nothing was fetched, so the type is taken back before VariantClear could act
                    // on a value that is not there.
                    V_VT(&element) = VT_EMPTY;
                }
            }
            VariantClear(&element);
        }
        return result;
    }
    if (type & VT_BYREF) {
        VARIANT direct;
        VariantInit(&direct);
        // Fetches the value behind the reference into a VARIANT of its own, which the recursive
        // call then reads as a direct value. That call makes its own copy or reference, so the
        // temporary is cleared afterwards.
        if (FAILED(VariantCopyInd(&direct, const_cast<VARIANT*>(&value)))) RaiseInvalidVariantOp();
        Variant result = FromOle(reinterpret_cast<const tagVARIANT&>(direct));
        VariantClear(&direct);
        return result;
    }
    switch (type) {
    case VT_EMPTY: return Variant();
    case VT_NULL: {
        Variant result;
        result.type_ = varNull;
        return result;
    }
    case VT_I2: return Variant(static_cast<short>(V_I2(&value)));
    case VT_I4:
    case VT_INT: return Variant(static_cast<int>(V_I4(&value)));
    case VT_R4: return Variant(V_R4(&value));
    case VT_R8: return Variant(V_R8(&value));
    case VT_CY: return Variant(Currency::FromScaled(V_CY(&value).int64));
    case VT_DATE: return FromDateTime(V_DATE(&value));
    // The length comes from the BSTR, not from a terminator, so embedded null characters survive.
    // A null BSTR has length 0 and gives empty text.
    case VT_BSTR: return FromOleString(String(V_BSTR(&value), SysStringLen(V_BSTR(&value))));
    case VT_DISPATCH: return Variant(V_DISPATCH(&value));
    case VT_ERROR: return FromError(V_ERROR(&value));
    // The automation layer's True is -1; comparing with VARIANT_FALSE brings it to the 0 or 1 kept
    // in integer_.
    case VT_BOOL: return Variant(V_BOOL(&value) != VARIANT_FALSE);
    case VT_UNKNOWN: return Variant(V_UNKNOWN(&value));
    case VT_I1: return Variant(static_cast<signed char>(V_I1(&value)));
    case VT_UI1: return Variant(static_cast<unsigned char>(V_UI1(&value)));
    case VT_UI2: return Variant(static_cast<unsigned short>(V_UI2(&value)));
    case VT_UI4:
    case VT_UINT: return Variant(static_cast<unsigned>(V_UI4(&value)));
    case VT_I8: return Variant(static_cast<long long>(V_I8(&value)));
    case VT_UI8: return Variant(static_cast<long long>(V_UI8(&value)));
    default: {
        // Decimal and the rest: as a double when the automation layer can.
        VARIANT converted;
        VariantInit(&converted);
        if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_R8))) RaiseCast(type, varDouble);
        // A double owns no memory or reference, so the temporary needs no VariantClear.
        return Variant(V_R8(&converted));
    }
    }
}

void Variant::ToOle(tagVARIANT& targetValue) const {
    VARIANT& target = reinterpret_cast<VARIANT&>(targetValue);
    // VariantInit overwrites the type without releasing what the target held, which is why a
    // filled target must be cleared beforehand. Afterwards the target owns its string, array or
    // reference, and whoever holds it must clear it.
    VariantInit(&target);
    if (IsArray()) {
        const ArrayData& data = Array();
        std::vector<SAFEARRAYBOUND> bounds;
        for (const auto& [low, high] : data.bounds) bounds.push_back({static_cast<ULONG>(high - low + 1), low});
        // The automation array is made of VARIANT elements whatever the element type here; each
        // element carries its own type instead.
        SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, static_cast<UINT>(bounds.size()), bounds.data());
        if (!array) throw EOutOfMemory(L"Out of memory");
        std::vector<LONG> index(bounds.size());
        for (size_t flat = 0; flat < data.elements.size(); ++flat) {
            size_t rest = flat;
            for (size_t d = bounds.size(); d-- > 0;) {
                const size_t extent = bounds[d].cElements;
                index[d] = static_cast<LONG>(rest % extent) + bounds[d].lLbound;
                rest /= extent;
            }
            TOleValue element(data.elements[flat]);
            // SafeArrayPutElement stores a copy, so the temporary may end with each pass.
            SafeArrayPutElement(array, index.data(), &element.value);
        }
        V_VT(&target) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&target) = array;
        return;
    }
    switch (type_) {
    case varEmpty: break;
    case varNull: V_VT(&target) = VT_NULL; break;
    case varSmallint:
        V_VT(&target) = VT_I2;
        V_I2(&target) = static_cast<SHORT>(integer_);
        break;
    case varInteger:
        V_VT(&target) = VT_I4;
        V_I4(&target) = static_cast<LONG>(integer_);
        break;
    case varSingle:
        V_VT(&target) = VT_R4;
        V_R4(&target) = static_cast<float>(float_);
        break;
    case varDouble:
        V_VT(&target) = VT_R8;
        V_R8(&target) = float_;
        break;
    case varCurrency:
        V_VT(&target) = VT_CY;
        V_CY(&target).int64 = integer_;
        break;
    case varDate:
        V_VT(&target) = VT_DATE;
        V_DATE(&target) = float_;
        break;
    case varString:
    case varOleStr:
        V_VT(&target) = VT_BSTR;
        // Passing the length keeps embedded null characters, matching how FromOle reads them back.
        V_BSTR(&target) = SysAllocStringLen(string_.data(), static_cast<UINT>(string_.size()));
        break;
    case varDispatch:
        V_VT(&target) = VT_DISPATCH;
        V_DISPATCH(&target) = static_cast<IDispatch*>(interface_);
        // The target gets a reference of its own, which clearing it releases; without this the
        // variant's reference would be given up twice.
        if (interface_) interface_->AddRef();
        break;
    case varUnknown:
        V_VT(&target) = VT_UNKNOWN;
        V_UNKNOWN(&target) = interface_;
        if (interface_) interface_->AddRef();
        break;
    case varError:
        V_VT(&target) = VT_ERROR;
        V_ERROR(&target) = static_cast<SCODE>(integer_);
        break;
    case varBoolean:
        V_VT(&target) = VT_BOOL;
        // Turns the stored 1 into the -1 that automation code expects for True.
        V_BOOL(&target) = integer_ ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case varShortInt:
        V_VT(&target) = VT_I1;
        V_I1(&target) = static_cast<CHAR>(integer_);
        break;
    case varByte:
        V_VT(&target) = VT_UI1;
        V_UI1(&target) = static_cast<BYTE>(integer_);
        break;
    case varWord:
        V_VT(&target) = VT_UI2;
        V_UI2(&target) = static_cast<USHORT>(integer_);
        break;
    case varLongWord:
        V_VT(&target) = VT_UI4;
        V_UI4(&target) = static_cast<ULONG>(integer_);
        break;
    case varInt64:
        V_VT(&target) = VT_I8;
        V_I8(&target) = integer_;
        break;
    default: RaiseInvalidVariantOp();
    }
}

// ---- conversions ----

Variant VarAsType(const Variant& value, TVarType type) {
    // An array converts to nothing but its own exact type code; elements are not converted one by
    // one.
    if (value.IsArray()) {
        if (type == value.Type()) return value;
        RaiseCast(value.Type(), type);
    }
    if (value.Type() == type) return value;
    // Null is refused before the string and number branches, so it never turns into "" or 0 the
    // way Empty does.
    if (value.Type() == varNull) {
        if (type == varNull) return value;
        RaiseCast(varNull, type);
    }
    if (type == varEmpty) return Variant();
    if (type == varVariant) return value;
    // Text is made by ScalarText rather than by the automation layer, so True gives "True" and
    // floats follow the framework's formatting.
    if (IsStringType(type)) {
        const String text = IsStringType(value.Type()) ? value.string_ : ScalarText(value);
        return type == varOleStr ? Variant::FromOleString(text) : Variant(text);
    }
    if (!IsScalarType(type) || type == varDispatch || type == varUnknown || type == varError) {
        if (type == varNull) return Null;
        RaiseCast(value.Type(), type);
    }
    // Stops these kinds before the automation call, which for an object would otherwise try to
    // read its default property.
    switch (value.Type()) {
    case varDispatch:
    case varUnknown:
    case varError: RaiseCast(value.Type(), type);
    default: break;
    }
    if (IsStringType(value.Type())) {
        Variant parsed;
        if (!ParseText(value.string_, type, parsed)) RaiseCast(value.Type(), type);
        // ParseText may return a wider number than asked for; the second conversion then applies
        // rounding and range, so "300" as varByte raises the overflow error.
        return parsed.Type() == type ? parsed : ChangeOleType(parsed, type);
    }
    return ChangeOleType(value, type);
}

// The inline accessors in the header come here when the stored type does not match. VarAsType
// returns exactly the requested type or raises, so the slot belonging to that type can be read
// directly.
bool Variant::ConvertedToBoolean() const { return VarAsType(*this, varBoolean).integer_ != 0; }

Integer Variant::ConvertedToInteger() const { return static_cast<Integer>(VarAsType(*this, varInteger).integer_); }

Int64 Variant::ConvertedToInt64() const {
    // Negating the stored 0 or 1 gives -1 for True, the same number the automation conversion
    // yields for AsInteger.
    if (IsIntegerType(type_) || type_ == varBoolean) return type_ == varBoolean ? -integer_ : integer_;
    return VarAsType(*this, varInt64).integer_;
}

double Variant::ConvertedToDouble() const { return VarAsType(*this, varDouble).float_; }

Currency Variant::AsCurrency() const {
    if (type_ == varCurrency) return Currency::FromScaled(integer_);
    return Currency::FromScaled(VarAsType(*this, varCurrency).integer_);
}

TDateTime Variant::AsDateTime() const {
    if (type_ == varDate) return float_;
    return VarAsType(*this, varDate).float_;
}

String Variant::AsString() const {
    if (IsStringType(type_)) return string_;
    // Null raises here, while VarToStr returns "" for it. Empty passes on to ScalarText and
    // becomes "".
    if (IsArray() || type_ == varNull) RaiseCast(type_, varString);
    return ScalarText(*this);
}

IUnknown* Variant::AsUnknown() const {
    // An IDispatch is also an IUnknown, so both kinds qualify. The caller must add a reference to
    // keep the pointer beyond the life of this variant.
    if (type_ == varUnknown || type_ == varDispatch) return interface_;
    if (type_ == varEmpty) return nullptr;
    RaiseCast(type_, varUnknown);
}

IDispatch* Variant::AsDispatch() const {
    // The downcast holds because varDispatch is set just by the constructor that takes an
    // IDispatch pointer; a varUnknown value is refused, not queried for the interface.
    if (type_ == varDispatch) return static_cast<IDispatch*>(interface_);
    if (type_ == varEmpty) return nullptr;
    RaiseCast(type_, varDispatch);
}

// ---- type queries ----

TVarType VarType(const Variant& value) { return value.Type(); }
bool VarIsNull(const Variant& value) { return value.IsNull(); }
bool VarIsEmpty(const Variant& value) { return value.IsEmpty(); }
bool VarIsArray(const Variant& value) { return value.IsArray(); }
bool VarIsClear(const Variant& value) {
    return value.IsEmpty() ||
           ((value.Type() == varUnknown || value.Type() == varDispatch) && value.AsUnknown() == nullptr);
}
bool VarIsNumeric(const Variant& value) {
    return IsIntegerType(value.Type()) || value.Type() == varSingle || value.Type() == varDouble ||
           value.Type() == varCurrency;
}
bool VarIsOrdinal(const Variant& value) { return IsIntegerType(value.Type()) || value.Type() == varBoolean; }
bool VarIsFloat(const Variant& value) {
    return value.Type() == varSingle || value.Type() == varDouble || value.Type() == varCurrency;
}
bool VarIsStr(const Variant& value) { return IsStringType(value.Type()); }

String VarToStr(const Variant& value) { return VarToStrDef(value, String()); }

String VarToStrDef(const Variant& value, const String& defaultValue) {
    // Tested before AsString, which would raise for Null and return "" for Empty instead of the
    // default.
    if (value.IsNull() || value.IsEmpty()) return defaultValue;
    return value.AsString();
}

String VarTypeAsText(TVarType type) {
    // Indexed by the type code itself, so the order must follow the codes; "$0F" fills the gap at
    // 15.
    static const wchar_t* const kNames[] = {L"Empty",    L"Null",     L"Smallint", L"Integer",  L"Single",   L"Double",
                                            L"Currency", L"Date",     L"OleStr",   L"Dispatch", L"Error",    L"Boolean",
                                            L"Variant",  L"Unknown",  L"Decimal",  L"$0F",      L"ShortInt", L"Byte",
                                            L"Word",     L"LongWord", L"Int64"};
    // Flags are cut off for the lookup and put back as prefixes: 0x2003 has base 3 and gives
    // "Array Integer". With both flags "Ref" comes first.
    const TVarType base = type & varTypeMask;
    String name;
    if (base < std::size(kNames))
        name = kNames[base];
    else if (base == varString)
        name = L"String";
    else if (base == varAny)
        name = L"Any";
    else
        name = L"$" + IntToHex(base, 4);
    if (type & varArray) name = L"Array " + name;
    if (type & varByRef) name = L"Ref " + name;
    return name;
}

// ---- arrays ----

const Variant::ArrayData& Variant::Array() const {
    if (!IsArray() || !array_) RaiseNotArray();
    return *array_;
}

Variant::ArrayData& Variant::Array() {
    if (!IsArray() || !array_) RaiseNotArray();
    return *array_;
}

size_t Variant::ElementIndex(std::initializer_list<Integer> indices) const {
    const ArrayData& data = Array();
    if (indices.size() != data.bounds.size()) RaiseBadIndex();
    size_t flat = 0;
    size_t d = 0;
    for (Integer index : indices) {
        // The check is per dimension because an index outside its own range could still land on a
        // valid flat position belonging to another element.
        const auto [low, high] = data.bounds[d++];
        if (index < low || index > high) RaiseBadIndex();
        // The last index moves fastest. With bounds 0..1 and 1..3, indices 1 and 2 give 0 * 2 + 1
        // = 1, then 1 * 3 + (2 - 1) = 4.
        flat = flat * static_cast<size_t>(high - low + 1) + static_cast<size_t>(index - low);
    }
    return flat;
}

Variant Variant::GetElement(std::initializer_list<Integer> indices) const {
    // Returns a copy, so changing the result does not change the array; SetElement is needed for
    // that.
    return Array().elements[ElementIndex(indices)];
}

void Variant::SetElement(std::initializer_list<Integer> indices, const Variant& value) {
    const size_t at = ElementIndex(indices);
    ArrayData& data = Array();
    // A varVariant array takes the value unchanged, Null included, which VarAsType would refuse.
    // For typed arrays the conversion comes before the store, so a failed one leaves the old
    // element in place.
    data.elements[at] = data.elementType == varVariant ? value : VarAsType(value, data.elementType);
}

Variant VarArrayCreate(const std::vector<Integer>& bounds, TVarType elementType) {
    if (bounds.empty() || bounds.size() % 2 != 0) RaiseBadIndex();
    if (!IsScalarType(elementType)) throw EVariantError(L"Invalid variant type");
    Variant result;
    result.type_ = static_cast<TVarType>(varArray | elementType);
    result.array_ = std::make_shared<Variant::ArrayData>();
    result.array_->elementType = elementType;
    size_t count = 1;
    for (size_t i = 0; i < bounds.size(); i += 2) {
        // A high bound one below the low one is allowed and means no elements; anything lower
        // raises.
        if (bounds[i + 1] < bounds[i] - 1) RaiseBadIndex();
        result.array_->bounds.emplace_back(bounds[i], bounds[i + 1]);
        // Widened to Int64 first, since the distance between two far-apart bounds can exceed the
        // Integer range.
        count *= static_cast<size_t>(Int64(bounds[i + 1]) - bounds[i] + 1);
    }
    Variant zero;
    if (elementType != varVariant) {
        // Strings and interfaces are handled apart: converting 0 would give the text "0", and for
        // interface and error types it would raise. Those last kinds start as Empty.
        if (IsStringType(elementType))
            zero = elementType == varOleStr ? Variant::FromOleString(L"") : Variant(L"");
        else if (elementType == varDispatch || elementType == varUnknown || elementType == varError)
            zero = Variant();
        else
            zero = VarAsType(Variant(0), elementType);
    }
    result.array_->elements.assign(count, zero);
    return result;
}

Variant VarArrayCreate(std::initializer_list<Integer> bounds, TVarType elementType) {
    return VarArrayCreate(std::vector<Integer>(bounds), elementType);
}

Variant VarArrayOf(const std::vector<Variant>& values) {
    // No values give the bounds 0 and -1, the empty array that VarArrayCreate permits.
    Variant result = VarArrayCreate({0, static_cast<Integer>(values.size()) - 1}, varVariant);
    for (size_t i = 0; i < values.size(); ++i) result.SetElement({static_cast<Integer>(i)}, values[i]);
    return result;
}

Variant VarArrayOf(std::initializer_list<Variant> values) { return VarArrayOf(std::vector<Variant>(values)); }

Integer VarArrayDimCount(const Variant& value) {
    return value.IsArray() ? static_cast<Integer>(value.Array().bounds.size()) : 0;
}

Integer VarArrayLowBound(const Variant& value, Integer dimension) {
    // Array() raises for a value that is no array, unlike VarArrayDimCount, which answers 0.
    const auto& bounds = value.Array().bounds;
    if (dimension < 1 || static_cast<size_t>(dimension) > bounds.size()) RaiseBadIndex();
    return bounds[static_cast<size_t>(dimension - 1)].first;
}

Integer VarArrayHighBound(const Variant& value, Integer dimension) {
    const auto& bounds = value.Array().bounds;
    if (dimension < 1 || static_cast<size_t>(dimension) > bounds.size()) RaiseBadIndex();
    return bounds[static_cast<size_t>(dimension - 1)].second;
}

void VarArrayRedim(Variant& value, Integer highBound) {
    Variant::ArrayData& data = value.Array();
    // Just one dimension can be resized, as the flat positions of the kept elements would shift
    // otherwise. A bound of low - 1 empties the array.
    if (data.bounds.size() != 1 || highBound < data.bounds[0].first - 1) RaiseBadIndex();
    const size_t count = static_cast<size_t>(Int64(highBound) - data.bounds[0].first + 1);
    Variant zero = data.elementType == varVariant ? Variant() : VarAsType(Variant(0), data.elementType);
    // Replaces the "0" that converting the number gives, so added string elements start as "" as
    // in VarArrayCreate.
    if (IsStringType(data.elementType)) zero = VarAsType(Variant(L""), data.elementType);
    // With low bound 0, going from high bound 4 to 2 keeps the first three elements, and going to
    // 6 adds two zeros.
    data.elements.resize(count, zero);
    // Set after the resize, so that a failed allocation leaves the bounds matching the elements.
    data.bounds[0].second = highBound;
}
