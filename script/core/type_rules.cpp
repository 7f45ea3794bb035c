/*
 * Decides assignments by switching on the target's type code and testing the source's code against
 * it. Codes alone settle it except for class to class, which goes through the scope's host
 * classes, and enum to enum, which compares type names.
 */
#include "script/core/type_rules.h"

#include "framework/rtl/strings.h"
#include "script/core/names.h"

namespace {

constexpr size_t kTypeNameLength = 32;

// Names that differ only after the 32nd character count as equal; a shorter name is compared
// whole.
bool SameTypeName(const String& a, const String& b) {
    return NamesEqual(a.substr(0, kTypeNameLength), b.substr(0, kTypeNameLength));
}

// Without a scope, or when either name finds no host class, the answer is false, even for two
// identical names.
bool ClassAccepts(const TscCustomVariable& target, const TscCustomVariable& source, const IscSymbolScope* scope) {
    if (!scope) return false;
    const TClass targetClass = scope->FindHostClass(target.TypeName);
    const TClass sourceClass = scope->FindHostClass(source.TypeName);
    return targetClass && sourceClass && sourceClass->InheritsFrom(targetClass);
}

}  // namespace

TscTypeCode TypeCodeOf(const String& typeName, const IscSymbolScope* scope) {
    const TscCustomVariable* symbol = scope ? scope->Find(typeName) : nullptr;
    return symbol ? symbol->TypeCode : tcClass;
}

bool IsCompatible(const TscCustomVariable& target, const TscCustomVariable& source, const IscSymbolScope* scope) {
    const TscTypeCode s = source.TypeCode;
    switch (target.TypeCode) {
    case tcInteger: return s == tcInteger || s == tcVariant || s == tcEnum;
    case tcBoolean: return s == tcBoolean || s == tcVariant;
    // Widening is one-way: an Integer source fits a Float target, but the tcInteger case refuses
    // tcFloat.
    case tcFloat: return s == tcInteger || s == tcFloat || s == tcVariant;
    case tcChar:
    case tcString: return s == tcChar || s == tcString || s == tcVariant;
    case tcClass: return s == tcVariant || (s == tcClass && ClassAccepts(target, source, scope));
    case tcArray: return s == tcArray || s == tcVariant;
    case tcVariant: return true;
    case tcEnum:
        return (s == tcEnum && SameTypeName(target.TypeName, source.TypeName)) || s == tcInteger || s == tcVariant;
    default: return false;
    }
}
