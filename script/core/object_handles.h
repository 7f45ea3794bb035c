// Object references inside scripts. A script value never holds an address: it
// holds a handle, an Integer that the process-wide handle table maps back to
// the object. Nil is 0. Every use checks the handle (and the class where one
// is expected), and the handle of a freed object is refused with an error, so
// no script value can make the host touch memory that is not a live object.
//
// The table learns that an object is gone when it is a component (free
// notification) or when it is freed through ReleaseObjectHandle (what a
// script's Free does). An object freed without either leaves its handle behind;
// when its address is entered again for an object of another class, or for a
// component (which must be watched), that handle ends and the new object gets
// its own. Class references (a class named in a script before its constructor
// runs) are handles of the same table.
#pragma once

#include "framework/rtl/object.h"
#include "framework/rtl/system.h"
#include "framework/rtl/variant.h"

// The handle of the object as an Integer variant (0 for nil); the object is
// entered on first use and keeps its handle while it lives.
Variant ObjectToVariant(const TObject* object);

// The object of a handle; nullptr for Null, Empty and 0. Raises EscRuntimeError
// for a freed object's handle, for a value that is no handle, and for a class
// reference.
TObject* VariantToObject(const Variant& value);
// The same, and the object must be an `expected` or descend from it (no test
// when `expected` is nil).
TObject* VariantToObject(const Variant& value, TClass expected);

// The handle of a class reference.
Variant ClassToVariant(TClass aClass);
// The class of a class-reference handle; nullptr for any other value.
TClass VariantToClass(const Variant& value);

// The handle of an object reached through `source` (a property or a method
// result of it), which may own it: the handle also ends when the handle of
// `source` ends. A component ends its own handle and is entered as above.
Variant ObjectToVariant(const TObject* object, const TObject* source);

// Called before an object is freed: its handle, and the handles of the objects
// reached through it, are refused from now on.
void ReleaseObjectHandle(const TObject* object);

// Ends the handles of the objects reached through `object` (it freed them),
// keeping its own.
void ReleaseDependentHandles(const TObject* object);

// Objects a script constructed; only those may a script's Free destroy (the
// host holds the others and would be left with a dangling reference).
void MarkScriptCreated(const TObject* object);
bool IsScriptCreated(const TObject* object);
