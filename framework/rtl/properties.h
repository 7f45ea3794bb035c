// Generic access to published properties by name, by path and by descriptor.
//
// A path follows class-kind properties through their objects: "Style.LookAndFeel.Kind"
// reads Style, then its LookAndFeel, then Kind of that. Every function taking a
// name accepts a path. Unknown names raise EPropertyError; a value of another
// kind than the accessor's raises EPropertyError; a text that names no value of an
// enumeration or set raises EPropertyConvertError.
#pragma once

#include <vector>

#include "framework/rtl/object.h"

// The property of that name in the instance's class (nullptr when none).
const TPropInfo* GetPropInfo(TObject* instance, const String& name);
const TPropInfo* GetPropInfo(TClass aClass, const String& name);
// Follows a path from `instance`; gives the final property and sets `target` to the
// object it belongs to. nullptr (and target nullptr) when a step does not exist or
// an intermediate object is nil.
const TPropInfo* FindPropPath(TObject* instance, const String& path, TObject*& target);
// All published properties, inherited first, in declaration order.
const std::vector<const TPropInfo*>& GetPropList(TObject* instance);
bool IsPublishedProp(TObject* instance, const String& name);
TTypeKind PropType(TObject* instance, const String& name);

// Ordinal kinds (integer, char, enumeration, set as mask; int64 too).
Int64 GetOrdProp(TObject* instance, const TPropInfo* prop);
void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value);
Int64 GetOrdProp(TObject* instance, const String& name);
// The values an integer, character or Int64 property's type holds, which readers
// of stored values take and no others.
void IntegerRange(const TTypeInfo* type, Int64& min, Int64& max);
void SetOrdProp(TObject* instance, const String& name, Int64 value);
void SetInt64Prop(TObject* instance, const String& name, Int64 value);

// Enumerations by value name ("lfFlat"; Booleans "False"/"True").
String GetEnumProp(TObject* instance, const TPropInfo* prop);
void SetEnumProp(TObject* instance, const TPropInfo* prop, const String& value);
String GetEnumProp(TObject* instance, const String& name);
void SetEnumProp(TObject* instance, const String& name, const String& value);

// Sets as element names: "akLeft,akTop", with brackets "[akLeft,akTop]". Setting
// accepts either, with blanks.
String GetSetProp(TObject* instance, const TPropInfo* prop, bool brackets = false);
void SetSetProp(TObject* instance, const TPropInfo* prop, const String& value);
String GetSetProp(TObject* instance, const String& name, bool brackets = false);
void SetSetProp(TObject* instance, const String& name, const String& value);
// Set <-> text for a set type.
String SetToString(const TTypeInfo* setType, Int64 mask, bool brackets = false);
Int64 StringToSet(const TTypeInfo* setType, const String& value);

Extended GetFloatProp(TObject* instance, const TPropInfo* prop);
void SetFloatProp(TObject* instance, const TPropInfo* prop, Extended value);
Extended GetFloatProp(TObject* instance, const String& name);
void SetFloatProp(TObject* instance, const String& name, Extended value);

String GetStrProp(TObject* instance, const TPropInfo* prop);
void SetStrProp(TObject* instance, const TPropInfo* prop, const String& value);
String GetStrProp(TObject* instance, const String& name);
void SetStrProp(TObject* instance, const String& name, const String& value);

// Class kind: sub-objects and component references. Setting checks the class.
TObject* GetObjectProp(TObject* instance, const TPropInfo* prop);
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value);
TObject* GetObjectProp(TObject* instance, const String& name);
void SetObjectProp(TObject* instance, const String& name, TObject* value);

// Events. Setting checks the signature when the value carries one.
TMethod GetMethodProp(TObject* instance, const TPropInfo* prop);
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value);
TMethod GetMethodProp(TObject* instance, const String& name);
void SetMethodProp(TObject* instance, const String& name, const TMethod& value);
// Binds an event to the published method `methodName` of `handlerObject` (the
// form); raises EPropertyError when there is no such method or its signature is
// not the event's. An empty method name clears the event.
void BindMethodProp(TObject* instance, const TPropInfo* prop, TObject* handlerObject, const String& methodName);

// Whether the property is to be written: its stored rule holds.
bool IsStoredProp(TObject* instance, const TPropInfo* prop);
bool IsStoredProp(TObject* instance, const String& name);
// Whether the property holds its default: ordinals equal to the declared default
// (none declared: never), floats equal to theirs (else 0), strings equal to theirs
// (else empty), references and events nil. Sub-objects are never "default" here;
// writers look into them.
bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop);

// Variant-kind properties.
Variant GetVariantProp(TObject* instance, const TPropInfo* prop);
void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value);
Variant GetVariantProp(TObject* instance, const String& name);
void SetVariantProp(TObject* instance, const String& name, const Variant& value);

// Any property through a variant (script hosts, report store): Booleans as
// Booleans, other enumerations by value name, sets as "a,b", characters as
// one-character texts. Setting converts back (an enumeration from its name or
// number, a set from its text or mask). Class and event properties raise
// EPropertyError.
Variant GetPropValue(TObject* instance, const String& name);
void SetPropValue(TObject* instance, const String& name, const Variant& value);
