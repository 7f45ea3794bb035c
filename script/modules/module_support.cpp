/*
 * Gives the script modules one way to return 64-bit numbers and constructed objects: the named
 * class is checked against its base, and the new object is marked as script-created and wrapped in
 * a variant.
 */
#include "script/modules/module_support.h"

#include <climits>

namespace script_modules {

Variant Int64Result(Int64 value) {
    // 2147483647 stays an Integer, 2147483648 becomes a long long.
    if (value >= INT_MIN && value <= INT_MAX) return static_cast<Integer>(value);
    return static_cast<long long>(value);
}

TClass ConstructedClass(TscMethodHelper* caller, TClass base) {
    TClass named = caller->InstanceClass();
    if (named && !named->InheritsFrom(base)) {
        throw EscRuntimeError(L"Class " + named->ClassName() + L" is not a " + base->ClassName());
    }
    return named;
}

Variant ConstructedResult(TObject* object) {
    MarkScriptCreated(object);
    return ObjectToVariant(object);
}

}  // namespace script_modules
