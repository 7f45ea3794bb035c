// Type information of published property types: what kind of value a property
// holds, the value names of enumerations, the element type of sets, the class of
// object properties and the signature of events.
//
// TypeInfoOf<T>() gives the descriptor of a C++ type. It is found through the
// overload TypeInfoFor(T*) (argument-dependent lookup), so a new type gets type
// information by declaring such an overload next to it:
//   - enumerations:  QV_ENUM(TqxButtonState, qxbsDefault, qxbsNormal, ...) declares the
//                    enumeration and its names; QV_ENUM_INFO(Name, ...) adds names to an
//                    enumeration declared elsewhere (values 0, 1, 2 ... in that order);
//   - sets:          QV_SET(TAnchors, TAnchorKind) declares `using TAnchors = TSet<TAnchorKind>`
//                    and its type name;
//   - classes:       automatic for pointers to classes derived from TObject (object.h);
//   - events:        automatic for TEvent<...> (events.h);
//   - integer types with identifiers (colours): DefineIntegerType(L"TColor") gives a
//                    distinct descriptor to publish an Integer property with, and
//                    RegisterIntegerConsts binds its identifier maps.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "framework/rtl/sets.h"
#include "framework/rtl/system.h"

class TClassInfo;
using TClass = const TClassInfo*;

// Kind of a published property's value, and through which accessor it is read.
enum TTypeKind {
    tkUnknown,
    tkInteger,      // integers up to 32 bits (ordinal)
    tkChar,         // 8-bit character (ordinal)
    tkWChar,        // UTF-16 character (ordinal)
    tkEnumeration,  // enumeration and Boolean: ordinal with value names
    tkSet,          // TSet<E>: ordinal bit mask with element names
    tkFloat,        // Single, Double, Extended
    tkString,       // String
    tkClass,        // pointer to a TObject descendant: sub-object or component reference
    tkMethod,       // event (object-method closure)
    tkVariant,      // Variant
    tkInt64,        // 64-bit integers
};

// Identifier maps of an integer type (colour names and the like).
using TIdentToInt = bool (*)(const String& ident, Integer& value);
using TIntToIdent = bool (*)(Integer value, String& ident);

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    String TypeName;                            // "Integer", "TqxButtonState"; see Name()
    std::vector<String> EnumNames;              // tkEnumeration: name of value i
    const TTypeInfo* (*CompType)() = nullptr;   // tkSet: the element type
    TClass (*ClassOf)() = nullptr;              // tkClass: the property's declared class
    const std::type_info* Signature = nullptr;  // tkMethod: R(Args...) of the event
    bool Unsigned = false;                      // tkInteger/tkInt64: unsigned type

    // The type name; for classes the class name.
    String Name() const;
    TClass ClassType() const { return ClassOf ? ClassOf() : nullptr; }
    const TTypeInfo* ElementType() const { return CompType ? CompType() : nullptr; }
    // tkEnumeration: the value of a name (case ignored), -1 when none.
    int EnumValue(const String& name) const;
    // tkEnumeration: the name of a value ("" when out of range); for element types
    // without names (integer sets) the decimal number.
    String EnumName(Int64 value) const;
    bool IsOrdinal() const {
        return Kind == tkInteger || Kind == tkChar || Kind == tkWChar || Kind == tkEnumeration || Kind == tkSet;
    }
};

// Binds the identifier maps of an integer type (for instance TColor: "clRed" <-> 0xFF).
void RegisterIntegerConsts(const TTypeInfo* type, TIdentToInt identToInt, TIntToIdent intToIdent);
bool FindIdentToInt(const TTypeInfo* type, TIdentToInt& identToInt);
bool FindIntToIdent(const TTypeInfo* type, TIntToIdent& intToIdent);

// A distinct integer type descriptor (for aliases of Integer such as TColor), kept
// for the life of the process. Publish with .Type(...) on the property builder.
const TTypeInfo* DefineIntegerType(const String& name);

// Built-in types.
const TTypeInfo* TypeInfoFor(bool*);
const TTypeInfo* TypeInfoFor(char*);
const TTypeInfo* TypeInfoFor(wchar_t*);
const TTypeInfo* TypeInfoFor(signed char*);
const TTypeInfo* TypeInfoFor(unsigned char*);
const TTypeInfo* TypeInfoFor(short*);
const TTypeInfo* TypeInfoFor(unsigned short*);
const TTypeInfo* TypeInfoFor(int*);
const TTypeInfo* TypeInfoFor(unsigned int*);
const TTypeInfo* TypeInfoFor(long*);
const TTypeInfo* TypeInfoFor(unsigned long*);
const TTypeInfo* TypeInfoFor(long long*);
const TTypeInfo* TypeInfoFor(unsigned long long*);
const TTypeInfo* TypeInfoFor(float*);
const TTypeInfo* TypeInfoFor(double*);
const TTypeInfo* TypeInfoFor(long double*);
const TTypeInfo* TypeInfoFor(String*);
class Variant;
const TTypeInfo* TypeInfoFor(Variant*);

template <class T>
const TTypeInfo* TypeInfoOf() {
    return TypeInfoFor(static_cast<std::remove_cvref_t<T>*>(nullptr));
}

// Sets: element names come from the element type.
template <class E>
const TTypeInfo* TypeInfoFor(TSet<E>*) {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkSet;
        t.CompType = &TypeInfoOf<E>;
        return t;
    }();
    return &info;
}

// Helpers of the declaration macros.
std::vector<String> SplitEnumNames(const char* names);
TTypeInfo MakeEnumTypeInfo(const char* typeName, const char* names);
TTypeInfo MakeSetTypeInfo(const char* typeName, const TTypeInfo* (*element)());

#define QV_ENUM_INFO(Name, ...)                                              \
    inline const TTypeInfo* TypeInfoFor(Name*) {                             \
        static const TTypeInfo info = MakeEnumTypeInfo(#Name, #__VA_ARGS__); \
        return &info;                                                        \
    }

#define QV_ENUM(Name, ...)     \
    enum Name { __VA_ARGS__ }; \
    QV_ENUM_INFO(Name, __VA_ARGS__)

#define QV_SET(Name, Element)                                                       \
    using Name = TSet<Element>;                                                     \
    inline const TTypeInfo* TypeInfoFor(TSet<Element>*) {                           \
        static const TTypeInfo info = MakeSetTypeInfo(#Name, &TypeInfoOf<Element>); \
        return &info;                                                               \
    }
