// What the host modules share: arguments read in their declared types, object
// results as handles, and constructors run on the class the script named.
#pragma once

#include "framework/rtl/object.h"
#include "framework/rtl/variant.h"
#include "script/core/host_classes.h"
#include "script/core/object_handles.h"
#include "script/core/run_guard.h"

namespace script_modules {

inline Integer IntArg(TscMethodHelper* caller, Integer index) { return caller->GetParam(index).AsInteger(); }
inline String StrArg(TscMethodHelper* caller, Integer index) { return VarToStr(caller->GetParam(index)); }
inline bool BoolArg(TscMethodHelper* caller, Integer index) {
    const Variant value = caller->GetParam(index);
    return !value.IsNull() && !value.IsEmpty() && !(value == Variant(false)) && !(value == Variant(0));
}
// An object argument, nil allowed; raises when it is no `T`.
template <class T>
T* ObjArg(TscMethodHelper* caller, Integer index) {
    return static_cast<T*>(VariantToObject(caller->GetParam(index), T::StaticClass()));
}
// An object argument that must not be nil.
template <class T>
T* RequiredObjArg(TscMethodHelper* caller, Integer index) {
    T* object = ObjArg<T>(caller, index);
    if (!object) throw EscRuntimeError(L"Object of class " + T::StaticClass()->ClassName() + L" expected, not nil");
    return object;
}

// A 64-bit count or position as the smallest integer variant that holds it.
Variant Int64Result(Int64 value);

// The class a constructor makes: the one the script named, which must descend
// from `base`; nullptr when the constructor was called on an existing object.
TClass ConstructedClass(TscMethodHelper* caller, TClass base);
// A constructed object as the constructor's result: the script may free it.
Variant ConstructedResult(TObject* object);
// Runs `make` for a constructor of `T`'s own class; the class the script named
// must be `T` itself, since the arguments fit no other. Returns the instance
// unchanged when called on an existing object.
template <class T, class Make>
Variant ConstructExact(TObject* instance, TscMethodHelper* caller, Make make) {
    TClass named = ConstructedClass(caller, T::StaticClass());
    if (!named) return ObjectToVariant(instance);
    if (named != T::StaticClass()) {
        throw EscRuntimeError(L"Cannot create an instance of class " + named->ClassName());
    }
    return ConstructedResult(make());
}

}  // namespace script_modules
