/*
 * Reads and writes published properties by name, by dotted path or through a TPropInfo, and
 * converts their values to and from text and Variant. The by-name calls first go through Resolve,
 * which finds the descriptor and moves the instance on to the object that holds the last step of
 * the path; the work is then done on that pair. Access itself runs through the accessors kept in
 * the descriptor, while this code adds the checks of kind, event signature, enumeration name and
 * set element. Failures surface as EPropertyError or EPropertyConvertError.
 */
#include "framework/rtl/properties.h"

#include <cstdint>
#include <cwctype>
#include <limits>

#include "framework/rtl/variant.h"

namespace {

[[noreturn]] void RaiseUnknown(TObject* instance, const String& name) {
    throw EPropertyError(L"Property " + name + L" does not exist" +
                         (instance ? L" in " + instance->ClassName() : String()));
}

// The property for a name or path; raises when there is none.
const TPropInfo* Resolve(TObject*& instance, const String& path) {
    if (!instance) throw EPropertyError(L"Property " + path + L" of a nil object");
    TObject* target = nullptr;
    const TPropInfo* prop = FindPropPath(instance, path, target);
    // The instance has not moved yet, so the message names the class the path started from
    // together with the whole path, not the step that failed.
    if (!prop) RaiseUnknown(instance, path);
    // The caller's pointer now refers to the object holding the last step: for "Font.Size" it
    // becomes the font. Callers therefore resolve in a statement of their own before using the
    // instance; within one call the order of argument evaluation is unspecified, and the old
    // pointer could be passed.
    instance = target;
    return prop;
}

// Returns on the first kind that matches. A property without type information reports tkUnknown
// and so fails here, which is why callers may use PropType without a null test afterwards.
void CheckKind(const TPropInfo* prop, std::initializer_list<TTypeKind> kinds) {
    for (TTypeKind k : kinds)
        if (prop->Kind() == k) return;
    throw EPropertyError(L"Invalid property type of " + prop->Name);
}

String TrimBlanks(const String& s) {
    // The kept text is the half-open range from b to e; for a string of blanks both meet and the
    // result is empty.
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

const TPropInfo* GetPropInfo(TClass aClass, const String& name) {
    return aClass ? aClass->FindProperty(name) : nullptr;
}

const TPropInfo* GetPropInfo(TObject* instance, const String& name) {
    return instance ? GetPropInfo(instance->ClassType(), name) : nullptr;
}

// Walks the path one dot at a time. With "Font.Size" the first dot is at 4, the step is "Font",
// and start becomes 5; the next search finds no dot, so "Size" is looked up in the font, which
// becomes the target. On failure the target stays null.
const TPropInfo* FindPropPath(TObject* instance, const String& path, TObject*& target) {
    target = nullptr;
    TObject* current = instance;
    size_t start = 0;
    // A nil object in the middle of the path ends the loop, so the path counts as not found
    // instead of being dereferenced.
    while (current) {
        const size_t dot = path.find(L'.', start);
        const String step = path.substr(start, dot == String::npos ? String::npos : dot - start);
        const TPropInfo* prop = GetPropInfo(current, step);
        if (!prop) return nullptr;
        if (dot == String::npos) {
            target = current;
            return prop;
        }
        // Only a readable object property can lead further. The last step returns earlier and is
        // not tested for being readable.
        if (prop->Kind() != tkClass || !prop->Readable) return nullptr;
        current = prop->GetObject(current);
        start = dot + 1;
    }
    return nullptr;
}

// Unlike the lookups by name, this needs a non-null instance. The reference is to the class's own
// list, so the order is the one the descriptor keeps.
const std::vector<const TPropInfo*>& GetPropList(TObject* instance) { return instance->ClassType()->Properties(); }

bool IsPublishedProp(TObject* instance, const String& name) {
    TObject* target = nullptr;
    return instance && FindPropPath(instance, name, target) != nullptr;
}

// A single expression is enough here, because the kind is read from the descriptor and the moved
// instance is not used.
TTypeKind PropType(TObject* instance, const String& name) { return Resolve(instance, name)->Kind(); }

// --- ordinal ------------------------------------------------------------------

Int64 GetOrdProp(TObject* instance, const TPropInfo* prop) { return prop->GetOrd(instance); }
void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value) { prop->SetOrd(instance, value); }
Int64 GetOrdProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return GetOrdProp(instance, p);
}
void SetOrdProp(TObject* instance, const String& name, Int64 value) {
    const TPropInfo* p = Resolve(instance, name);
    SetOrdProp(instance, p, value);
}
void SetInt64Prop(TObject* instance, const String& name, Int64 value) { SetOrdProp(instance, name, value); }

// The order of the tests matters: the narrow types are picked out by kind or name before the
// Unsigned test, since a Byte reaching that test would get 0 to 4294967295 instead of 0 to 255.
// Whatever matches nothing gets the full range of Integer.
void IntegerRange(const TTypeInfo* type, Int64& min, Int64& max) {
    const String& name = type->TypeName;
    if (type->Kind == tkInt64) {
        min = std::numeric_limits<Int64>::min();
        max = std::numeric_limits<Int64>::max();
    } else if (type->Kind == tkChar || name == L"Byte") {
        min = 0, max = 255;
    } else if (type->Kind == tkWChar || name == L"Word") {
        min = 0, max = 65535;
    } else if (name == L"ShortInt") {
        min = -128, max = 127;
    } else if (name == L"SmallInt") {
        min = -32768, max = 32767;
    } else if (type->Unsigned) {
        min = 0, max = std::numeric_limits<std::uint32_t>::max();
    } else {
        min = std::numeric_limits<Integer>::min();
        max = std::numeric_limits<Integer>::max();
    }
}

// --- enumeration ----------------------------------------------------------------

String GetEnumProp(TObject* instance, const TPropInfo* prop) {
    CheckKind(prop, {tkEnumeration});
    return prop->PropType->EnumName(prop->GetOrd(instance));
}

void SetEnumProp(TObject* instance, const TPropInfo* prop, const String& value) {
    CheckKind(prop, {tkEnumeration});
    // A negative result means the name is unknown. The check comes before SetOrd, so a bad name
    // leaves the property as it was.
    const int v = prop->PropType->EnumValue(TrimBlanks(value));
    if (v < 0) throw EPropertyConvertError(L"Invalid enumeration value '" + value + L"' for property " + prop->Name);
    prop->SetOrd(instance, v);
}

String GetEnumProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return GetEnumProp(instance, p);
}
void SetEnumProp(TObject* instance, const String& name, const String& value) {
    const TPropInfo* p = Resolve(instance, name);
    SetEnumProp(instance, p, value);
}

// --- set ------------------------------------------------------------------------

String SetToString(const TTypeInfo* setType, Int64 mask, bool brackets) {
    const TTypeInfo* element = setType->ElementType();
    String result;
    // Bit i stands for the element with ordinal i, so elements come out in ascending order.
    // Without an element type, mask 5 gives "0,2", or "[0,2]" with brackets. The unsigned cast
    // keeps the shift well behaved when bit 63 is set.
    for (int i = 0; i < 64; ++i) {
        if ((static_cast<std::uint64_t>(mask) >> i) & 1) {
            if (!result.empty()) result += L',';
            result += element ? element->EnumName(i) : std::to_wstring(i);
        }
    }
    return brackets ? L"[" + result + L"]" : result;
}

// Inverse of SetToString, more lenient about blanks and brackets. For a set without enumeration
// names, "[0, 2]" loses its brackets, gives the items "0" and "2", and returns 1 | 4 = 5.
Int64 StringToSet(const TTypeInfo* setType, const String& value) {
    const TTypeInfo* element = setType->ElementType();
    String text = TrimBlanks(value);
    if (!text.empty() && text.front() == L'[') {
        // A lone "[" fails this test as well, so the text has at least two characters when both
        // brackets are cut off.
        if (text.back() != L']') throw EPropertyConvertError(L"Invalid set value: " + value);
        text = text.substr(1, text.size() - 2);
    }
    std::uint64_t mask = 0;
    size_t start = 0;
    // The bound is inclusive so that empty text still makes one pass and yields mask 0, and so
    // that start may equal the size after a trailing comma, where substr is still valid and
    // returns an empty item.
    while (start <= text.size()) {
        const size_t comma = text.find(L',', start);
        const String item = TrimBlanks(text.substr(start, comma == String::npos ? String::npos : comma - start));
        if (!item.empty()) {
            int v = -1;
            if (element && element->Kind == tkEnumeration) {
                v = element->EnumValue(item);
            } else {
                try {
                    size_t used = 0;
                    v = std::stoi(item, &used);
                    // stoi stops at the first character that is not a digit, so "3x" would pass as
                    // 3 without this comparison. Text that is no number, or one too large for int,
                    // throws and takes the same -1 route.
                    if (used != item.size()) v = -1;
                } catch (...) {
                    v = -1;
                }
            }
            // Limits the ordinal to 0 to 63, the bits of the mask; shifting by more would be
            // undefined. An element given twice just sets the same bit again.
            if (v < 0 || v >= 64) throw EPropertyConvertError(L"Invalid set element: " + item);
            mask |= std::uint64_t{1} << v;
        } else if (comma != String::npos) {
            // An empty item is accepted only at the end: "1," passes, while "1,,2" and ",1" raise.
            throw EPropertyConvertError(L"Invalid set value: " + value);
        }
        if (comma == String::npos) break;
        start = comma + 1;
    }
    return static_cast<Int64>(mask);
}

String GetSetProp(TObject* instance, const TPropInfo* prop, bool brackets) {
    CheckKind(prop, {tkSet});
    return SetToString(prop->PropType, prop->GetOrd(instance), brackets);
}

void SetSetProp(TObject* instance, const TPropInfo* prop, const String& value) {
    CheckKind(prop, {tkSet});
    // The text is converted in full before the setter runs, so an invalid element leaves the old
    // set in place.
    prop->SetOrd(instance, StringToSet(prop->PropType, value));
}

String GetSetProp(TObject* instance, const String& name, bool brackets) {
    const TPropInfo* p = Resolve(instance, name);
    return GetSetProp(instance, p, brackets);
}
void SetSetProp(TObject* instance, const String& name, const String& value) {
    const TPropInfo* p = Resolve(instance, name);
    SetSetProp(instance, p, value);
}

// --- float, string, object, method ----------------------------------------------------

Extended GetFloatProp(TObject* instance, const TPropInfo* prop) { return prop->GetFloat(instance); }
void SetFloatProp(TObject* instance, const TPropInfo* prop, Extended value) { prop->SetFloat(instance, value); }
Extended GetFloatProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return GetFloatProp(instance, p);
}
void SetFloatProp(TObject* instance, const String& name, Extended value) {
    const TPropInfo* p = Resolve(instance, name);
    SetFloatProp(instance, p, value);
}

String GetStrProp(TObject* instance, const TPropInfo* prop) { return prop->GetStr(instance); }
void SetStrProp(TObject* instance, const TPropInfo* prop, const String& value) { prop->SetStr(instance, value); }
String GetStrProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return GetStrProp(instance, p);
}
void SetStrProp(TObject* instance, const String& name, const String& value) {
    const TPropInfo* p = Resolve(instance, name);
    SetStrProp(instance, p, value);
}

TObject* GetObjectProp(TObject* instance, const TPropInfo* prop) { return prop->GetObject(instance); }
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value) { prop->SetObject(instance, value); }
TObject* GetObjectProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return GetObjectProp(instance, p);
}
void SetObjectProp(TObject* instance, const String& name, TObject* value) {
    const TPropInfo* p = Resolve(instance, name);
    SetObjectProp(instance, p, value);
}

TMethod GetMethodProp(TObject* instance, const TPropInfo* prop) { return prop->GetMethod(instance); }
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value) {
    CheckKind(prop, {tkMethod});
    // Signatures are compared only when both are known, so an empty TMethod, which carries none,
    // can still clear the event. Calling a member function through a pointer of another type would
    // be undefined, hence the refusal.
    if (value.Signature && prop->PropType->Signature && *value.Signature != *prop->PropType->Signature)
        throw EPropertyError(L"Method of another signature for event " + prop->Name);
    prop->SetMethod(instance, value);
}
TMethod GetMethodProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return GetMethodProp(instance, p);
}
void SetMethodProp(TObject* instance, const String& name, const TMethod& value) {
    const TPropInfo* p = Resolve(instance, name);
    SetMethodProp(instance, p, value);
}

// Connects an event to a published method found by name in the handler's class, inherited methods
// included. An empty name disconnects the event.
void BindMethodProp(TObject* instance, const TPropInfo* prop, TObject* handlerObject, const String& methodName) {
    CheckKind(prop, {tkMethod});
    if (methodName.empty()) {
        prop->SetMethod(instance, TMethod());
        return;
    }
    // A null handler object ends in the same "not found" error as an unknown method name.
    const TMethodEntry* entry = handlerObject ? handlerObject->ClassType()->FindMethod(methodName) : nullptr;
    if (!entry) throw EPropertyError(L"Method " + methodName + L" not found");
    if (entry->Signature && prop->PropType->Signature && *entry->Signature != *prop->PropType->Signature)
        throw EPropertyError(L"Method " + methodName + L" does not fit event " + prop->Name);
    TMethod m;
    m.Data = handlerObject;
    m.Code = entry->Code;
    // Passing the signature on lets SetMethodProp check the value again if it is later read and
    // assigned to another event.
    m.Signature = entry->Signature;
    prop->SetMethod(instance, m);
}

// --- stored and default -------------------------------------------------------------

bool IsStoredProp(TObject* instance, const TPropInfo* prop) { return prop->IsStored(instance); }
bool IsStoredProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return IsStoredProp(instance, p);
}

// Compares the current value with the default only; the stored rule is a separate question that
// IsStoredProp answers.
bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop) {
    switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    // Without a declared default the answer is false even for 0, so an ordinal then never counts
    // as being at its default.
    case tkInt64: return prop->DefaultOrd && *prop->DefaultOrd == prop->GetOrd(instance);
    case tkFloat: {
        // A float default may be declared as a float or as an ordinal, the float taking
        // precedence; with neither, 0 is the default. The comparison is exact, with no tolerance.
        Extended d = 0;
        if (prop->DefaultFloat)
            d = *prop->DefaultFloat;
        else if (prop->DefaultOrd)
            d = static_cast<Extended>(*prop->DefaultOrd);
        return prop->GetFloat(instance) == d;
    }
    // With no declared default, the empty string takes that role.
    case tkString: return prop->GetStr(instance) == prop->DefaultStr.value_or(String());
    // Only nil counts as default, so a property that holds an object is reported as changed
    // whatever that object contains.
    case tkClass: return prop->GetObject(instance) == nullptr;
    case tkMethod: return !prop->GetMethod(instance).Assigned();
    case tkVariant: return prop->GetVariant(instance).IsEmpty();
    default: return false;
    }
}

// --- variant ---------------------------------------------------------------------------

Variant GetVariantProp(TObject* instance, const TPropInfo* prop) { return prop->GetVariant(instance); }
void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value) {
    prop->SetVariant(instance, value);
}
Variant GetVariantProp(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    return GetVariantProp(instance, p);
}
void SetVariantProp(TObject* instance, const String& name, const Variant& value) {
    const TPropInfo* p = Resolve(instance, name);
    SetVariantProp(instance, p, value);
}

namespace {

// Boolean has the enumeration kind and is told apart by its type name, so that variants carry it
// as true or false and not as an element name.
bool IsBooleanType(const TTypeInfo* type) { return type->Kind == tkEnumeration && type->TypeName == L"Boolean"; }

bool IsText(const Variant& v) { return (v.Type() & varTypeMask) == varString || (v.Type() & varTypeMask) == varOleStr; }

}  // namespace

// Integers, floats, strings and variants keep their nature, characters become strings of length
// one, and enumerations and sets become text. Object and event properties raise.
Variant GetPropValue(TObject* instance, const String& name) {
    const TPropInfo* p = Resolve(instance, name);
    switch (p->Kind()) {
    case tkInteger: return Variant(static_cast<Integer>(p->GetOrd(instance)));
    case tkInt64: return Variant(static_cast<long long>(p->GetOrd(instance)));
    case tkChar:
    case tkWChar: return Variant(String(1, static_cast<wchar_t>(p->GetOrd(instance))));
    case tkEnumeration:
        if (IsBooleanType(p->PropType)) return Variant(p->GetOrd(instance) != 0);
        return Variant(GetEnumProp(instance, p));
    case tkSet: return Variant(GetSetProp(instance, p));
    case tkFloat: return Variant(static_cast<double>(p->GetFloat(instance)));
    case tkString: return Variant(p->GetStr(instance));
    case tkVariant: return p->GetVariant(instance);
    default: throw EPropertyError(L"Property " + p->Name + L" has no variant value");
    }
}

// Counterpart of GetPropValue: what that returns for a property can be handed back here, and
// enumerations and sets also accept numbers.
void SetPropValue(TObject* instance, const String& name, const Variant& value) {
    const TPropInfo* p = Resolve(instance, name);
    switch (p->Kind()) {
    case tkInteger: p->SetOrd(instance, value.AsInteger()); break;
    case tkInt64: p->SetOrd(instance, value.AsInt64()); break;
    case tkChar:
    case tkWChar: {
        const String text = value.AsString();
        // Only the first character is used; empty text writes character 0.
        p->SetOrd(instance, text.empty() ? 0 : text[0]);
        break;
    }
    case tkEnumeration:
        // Boolean is tried first, then text that names an element. Any other value, including text
        // that matches no name, goes through the integer conversion.
        if (IsBooleanType(p->PropType))
            p->SetOrd(instance, value.AsBoolean() ? 1 : 0);
        else if (IsText(value) && p->PropType->EnumValue(TrimBlanks(value.AsString())) >= 0)
            SetEnumProp(instance, p, value.AsString());
        else {
            const Integer v = value.AsInteger();
            // The number must index an existing name: with three names 0 to 2 pass, while -1 and 3
            // raise.
            if (v < 0 || v >= static_cast<Integer>(p->PropType->EnumNames.size()))
                throw EPropertyConvertError(L"Invalid enumeration value for property " + p->Name);
            p->SetOrd(instance, v);
        }
        break;
    case tkSet:
        // Text is parsed as a list of elements; any other value is taken as the bit mask itself,
        // without checking its bits against the element type.
        if (IsText(value))
            SetSetProp(instance, p, value.AsString());
        else
            p->SetOrd(instance, value.AsInt64());
        break;
    case tkFloat: p->SetFloat(instance, value.AsDouble()); break;
    case tkString: p->SetStr(instance, value.AsString()); break;
    case tkVariant: p->SetVariant(instance, value); break;
    default: throw EPropertyError(L"Property " + p->Name + L" takes no variant value");
    }
}
