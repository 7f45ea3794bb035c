/*
 * Makes host classes usable from scripts: a class variable keeps the members a script may reach,
 * and its property, method and event helpers turn a script's reads, writes and calls into work on
 * a host object. The helpers find that object in PreviousValue, which has to be set before
 * GetValue or SetValue runs. Published properties come from type information when the class
 * variable is built; other members are registered afterwards and, events apart, run through
 * callbacks. Assigning an event creates a bridge, handed to the calling script, that passes the
 * host's event on to a script procedure.
 */
#include "script/core/host_classes.h"

#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "script/core/declarations.h"
#include "script/core/names.h"
#include "script/core/object_handles.h"
#include "script/core/run_guard.h"
#include "script/core/script_messages.h"
#include "script/core/type_rules.h"

QV_DEFINE_CLASS(TscPropertyHelper) {}
QV_DEFINE_CLASS(TscMethodHelper) {}
QV_DEFINE_CLASS(TscEventHelper) {}
QV_DEFINE_CLASS(TscClassVariable) {}
QV_DEFINE_CLASS(TscCustomEvent) {}

// The one place that reads a class's published-property list without an instance.
const std::vector<const TPropInfo*>& ClassPropertyList(TClass aClass) { return aClass->Properties(); }

// ---- properties ----------------------------------------------------------------

TscPropertyHelper::TscPropertyHelper(const String& name, const String& typeName, TscTypeCode typeCode, TClass hostClass)
    : TscCustomHelper(name, typeName, typeCode), HostClass(hostClass) {}

namespace {

// Enumerations and sets come back as plain integers, so a Boolean property arrives here as a
// number and TscPropertyHelper::GetValue makes it a Boolean. Kinds without a case read as Null.
Variant ReadPublished(TObject* instance, const TPropInfo* prop) {
    switch (prop->Kind()) {
    case tkChar:
    case tkWChar: return String(1, static_cast<WideChar>(GetOrdProp(instance, prop)));
    case tkFloat: return static_cast<double>(GetFloatProp(instance, prop));
    case tkString: return GetStrProp(instance, prop);
    case tkVariant: return GetVariantProp(instance, prop);
    case tkInteger:
    case tkEnumeration:
    case tkSet: return static_cast<Integer>(GetOrdProp(instance, prop));
    case tkClass: return ObjectToVariant(GetObjectProp(instance, prop), instance);
    default: return Null;
    }
}

// A set's bits: a set constructor gives its elements' values (each a bit, as
// sets register their names), a range [a..b] every bit from a to b.
Integer SetBits(const Variant& value) {
    // A value that is not a one-dimensional array is taken as the finished bit mask.
    if (VarArrayDimCount(value) != 1) return value.AsInteger();
    std::uint32_t bits = 0;
    const Integer high = VarArrayHighBound(value, 1);
    for (Integer i = 0; i <= high; ++i) {
        const std::uint32_t low = static_cast<std::uint32_t>(value[i].AsInteger());
        // A range lies in the array as low, Null, high. [1, 4..16] arrives as 1, 4, Null, 16: the
        // 1 is added alone, then 4, 8 and 16 are added for the range, giving 29. The index then
        // skips the Null and the high bound.
        if (i + 2 <= high && value[i + 1].IsNull()) {
            const std::uint32_t top = static_cast<std::uint32_t>(value[i + 2].AsInteger());
            // Shifting past bit 31 leaves 0, and 0 <= top would hold forever; the test of bit
            // itself ends the loop when the range reaches the highest bit.
            for (std::uint32_t bit = low; bit && bit <= top; bit <<= 1) bits |= bit;
            i += 2;
        } else {
            bits |= low;
        }
    }
    return static_cast<Integer>(bits);
}

void WritePublished(TObject* instance, const TPropInfo* prop, const Variant& value, bool asBoolean) {
    switch (prop->Kind()) {
    case tkChar:
    case tkWChar: {
        const String text = VarToStr(value);
        // Only the first character is stored; empty text stores character 0.
        SetOrdProp(instance, prop, text.empty() ? 0 : text[0]);
        break;
    }
    case tkFloat: SetFloatProp(instance, prop, value.AsDouble()); break;
    case tkString: SetStrProp(instance, prop, VarToStr(value)); break;
    case tkVariant: SetVariantProp(instance, prop, value); break;
    case tkInteger:
    case tkEnumeration:
        // For a Boolean property the value is compared with True, so what is stored is 1 or 0 and
        // not the value's own integer form.
        SetOrdProp(instance, prop, asBoolean ? (value == Variant(true) ? 1 : 0) : value.AsInteger());
        break;
    case tkSet: SetOrdProp(instance, prop, SetBits(value)); break;
    case tkClass: SetObjectProp(instance, prop, VariantToObject(value, prop->PropType->ClassType())); break;
    default: break;
    }
}

}  // namespace

// A published property without an instance, or one that is not readable, gives Null. A getter is
// called even when the instance is null, so it has to handle that itself.
Variant TscPropertyHelper::GetValue() {
    Variant result = Null;
    TObject* instance = VariantToObject(PreviousValue, HostClass);
    if (FromTypeInfo) {
        if (instance) {
            const TPropInfo* prop = GetPropInfo(instance, Name());
            if (prop && prop->Readable) result = ReadPublished(instance, prop);
        }
    } else if (Getter.Assigned()) {
        result = Getter(instance, HostClass, UpperName());
    }
    // Turns the ordinal of a published Boolean, or whatever a getter returned, into a real
    // Boolean: Null and 0 give False, other values True.
    if (TypeCode == tcBoolean) result = !result.IsNull() && !(result == Variant(0));
    return result;
}

void TscPropertyHelper::SetValue(const Variant& value) {
    // A write to a read-only property is dropped without an error.
    if (ReadOnly) return;
    TObject* instance = VariantToObject(PreviousValue, HostClass);
    if (FromTypeInfo) {
        if (!instance) return;
        const TPropInfo* prop = GetPropInfo(instance, Name());
        if (prop && prop->Writable) WritePublished(instance, prop, value, TypeCode == tcBoolean);
    } else if (Setter.Assigned()) {
        Setter(instance, HostClass, UpperName(), value);
    }
}

// ---- methods -------------------------------------------------------------------

TscMethodHelper::TscMethodHelper(const String& syntax, TscScript* script)
    : TscMethodHelper(ParseDeclaration(syntax, script), syntax) {}

// Takes the parameters over from the parsed declaration. Until Extract both objects list the same
// items, and the loop reads the declaration's list, so Extract has to come after it.
TscMethodHelper::TscMethodHelper(std::unique_ptr<TscCustomVariable> declared, const String& syntax)
    : TscCustomHelper(declared->Name(), declared->TypeName, declared->TypeCode), Syntax(syntax) {
    IsMacro = declared->IsMacro;
    for (Integer i = 0; i < declared->Count(); ++i) Add(declared->Items(i));
    declared->Extract();
    // Methods start read-only; AddIndexProperty sets the flag anew for indexed properties, which
    // can be written.
    ReadOnly = true;
    // Sized from Count(), so the parameters must already be added; Call fills one slot per
    // parameter.
    ArgumentArray = VarArrayOf(std::vector<Variant>(static_cast<size_t>(Count())));
}

Variant TscMethodHelper::GetParam(Integer index) {
    // The index just past the parameters stands for the value being written: in a property with
    // two indexes, GetParam(2) gives it to the callback.
    if (index == Count()) return AssignedValue;
    return Params(index)->GetValue();
}

void TscMethodHelper::SetParam(Integer index, const Variant& value) { Params(index)->SetValue(value); }

// Shared by reads, calls and indexed writes; `written` is null except for a write. The object or
// class is resolved first, then ArrayCallback is preferred to Callback. With neither assigned the
// result is 0.
Variant TscMethodHelper::Call(const String& member, const Variant* written) {
    TObject* instance = nullptr;
    instanceClass_ = nullptr;
    if (TypeCode == tcConstructor) {
        // Called on a class reference (the class the script named) or on an object.
        instanceClass_ = VariantToClass(PreviousValue);
        if (instanceClass_ && HostClass && !instanceClass_->InheritsFrom(HostClass)) {
            throw EscRuntimeError(L"Class " + instanceClass_->ClassName() + L" is not a " + HostClass->ClassName());
        }
        // When PreviousValue names a class, the instance stays null and the callback can tell from
        // instanceClass_ which class to create.
        if (!instanceClass_) instance = VariantToObject(PreviousValue, HostClass);
    } else if (HostClass) {
        instance = VariantToObject(PreviousValue, HostClass);
    }
    if (ArrayCallback.Assigned()) {
        const Integer count = Count();
        if (written) {
            std::vector<Variant> values;
            for (Integer i = 0; i < count; ++i) values.push_back(Params(i)->GetValue());
            // The written value follows the indexes, so a write to [2, 5] passes three elements. A
            // separate array is used because ArgumentArray has no slot for the extra one.
            values.push_back(*written);
            Variant args = VarArrayOf(values);
            ArrayCallback(instance, HostClass, member, args);
            return Null;
        }
        for (Integer i = 0; i < count; ++i) ArgumentArray.SetElement({i}, Params(i)->GetValue());
        const Variant result = ArrayCallback(instance, HostClass, member, ArgumentArray);
        for (Integer i = 0; i < count; ++i) {
            // The callback changes only the array, so by-reference parameters are copied back from
            // it. Callbacks of the other kind get the helper itself and can use SetParam.
            if (Params(i)->ByRef) Params(i)->SetValue(ArgumentArray.GetElement({i}));
        }
        return result;
    }
    if (Callback.Assigned()) {
        if (written) {
            AssignedValue = *written;
            // Clears the written value after the callback has returned or thrown, so a later
            // GetParam does not see it.
            const TScopeExit clear([this] { AssignedValue = Null; });
            return Callback(instance, HostClass, member, this);
        }
        return Callback(instance, HostClass, member, this);
    }
    return 0;
}

// An indexed property has one callback for both directions and tells them apart by the suffix:
// Cells is read as "CELLS.GET" and written as "CELLS.SET".
Variant TscMethodHelper::GetValue() { return Call(IndexedProperty ? UpperName() + L".GET" : UpperName(), nullptr); }

void TscMethodHelper::SetValue(const Variant& value) {
    if (!IndexedProperty || ReadOnly) return;
    Call(UpperName() + L".SET", &value);
}

// ---- events --------------------------------------------------------------------

TscEventHelper::TscEventHelper(const String& name, TClass hostClass, TscCustomEventClass bridgeClass)
    : TscCustomHelper(name, L"String", tcString), HostClass(hostClass), BridgeClass(bridgeClass) {}

// The value is the name of a script procedure, or "0" to remove the handler. An unknown name, a
// name that is not a procedure, or no calling script raises SEventError.
void TscEventHelper::SetValue(const Variant& value) {
    TObject* instance = VariantToObject(PreviousValue, HostClass);
    if (!instance) throw EscRuntimeError(L"Event " + Name() + L" of a nil object");
    const TPropInfo* prop = GetPropInfo(instance, Name());
    if (!prop || prop->Kind() != tkMethod) throw EPropertyError(L"Unknown event " + Name());
    const String text = VarToStr(value);
    if (text == L"0") {
        SetMethodProp(instance, prop, TMethod());
        return;
    }
    auto* proc = CallingScript ? dynamic_cast<TscProcVariable*>(CallingScript->Find(text)) : nullptr;
    if (!proc) throw EscRuntimeError(SEventError);
    std::unique_ptr<TscCustomEvent> bridge(BridgeClass.Create(instance, proc));
    // Set before the handler is installed, because the bridge's destructor does nothing while
    // PropName is empty.
    bridge->PropName = prop->Name;
    SetMethodProp(instance, prop, bridge->GetMethod());
    // The unique_ptr holds the bridge until this point, so an exception in the steps above
    // destroys it.
    CallingScript->Add(String(), bridge.release());
}

// The handle is kept beside the raw pointer because the pointer alone cannot show whether the
// object still exists.
TscCustomEvent::TscCustomEvent(TObject* eventObject, TscProcVariable* handlerProc)
    : EventObject(eventObject), HandlerProc(handlerProc), eventHandle_(ObjectToVariant(eventObject)) {}

TscCustomEvent::~TscCustomEvent() {
    // The host object may outlive the script that owns this bridge: take the
    // handler out of its event while it still names this bridge. A host object
    // already freed has lost its handle, and is left alone.
    if (PropName.empty()) return;
    TObject* instance = nullptr;
    try {
        instance = VariantToObject(eventHandle_);
    } catch (const EscRuntimeError&) {
        return;
    }
    if (instance != EventObject) return;
    const TPropInfo* prop = GetPropInfo(instance, PropName);
    // After a second assignment to the same event the earlier bridge is still in the script; this
    // test keeps its destruction from removing the newer handler.
    if (prop && prop->Kind() == tkMethod && GetMethodProp(instance, prop).Data == this) {
        SetMethodProp(instance, prop, TMethod());
    }
}

// An event that fires while its handler is still running is dropped, not nested. Arguments are
// matched by position up to the shorter list: with three arguments and one parameter only the
// first is passed. The handler's result is discarded, and changed parameters are not copied back.
void TscCustomEvent::CallHandler(const std::vector<TscArg>& args) {
    if (HandlerProc->Executing) return;
    const size_t count = std::min(args.size(), static_cast<size_t>(HandlerProc->Count()));
    for (size_t i = 0; i < count; ++i) {
        HandlerProc->Params(static_cast<Integer>(i))->SetValue(ArgToVariant(args[i]));
    }
    HandlerProc->GetValue();
}

// ---- classes -------------------------------------------------------------------

namespace {

// The tcBoolean chosen here is what makes TscPropertyHelper convert on reading and writing. Sets
// share tcEnum with enumerations, and kinds without a case count as Integer.
void TypeOfProperty(const TPropInfo* prop, TscTypeCode& code, String& typeName) {
    const String name = prop->PropType ? prop->PropType->Name() : String();
    switch (prop->Kind()) {
    case tkChar:
    case tkWChar:
        code = tcChar;
        typeName = L"Char";
        break;
    case tkEnumeration:
        if (SameText(name, L"Boolean") || SameText(name, L"bool")) {
            code = tcBoolean;
            typeName = L"Boolean";
        } else {
            code = tcEnum;
            typeName = name;
        }
        break;
    case tkFloat:
        code = tcFloat;
        typeName = L"Extended";
        break;
    case tkString:
        code = tcString;
        typeName = L"String";
        break;
    case tkSet:
        code = tcEnum;
        typeName = name;
        break;
    case tkClass:
        code = tcClass;
        typeName = name;
        break;
    case tkVariant:
        code = tcVariant;
        typeName = L"Variant";
        break;
    default:
        code = tcInteger;
        typeName = L"Integer";
        break;
    }
}

}  // namespace

TscClassVariable::TscClassVariable(TClass aClass, const String& ancestorName)
    : TscCustomVariable(aClass->ClassName(), aClass->ClassName(), tcClass),
      HostClass(aClass),
      AncestorName(ancestorName),
      Members(std::make_unique<TscItemList>()) {
    // This single parameter receives the operand of a cast written as a call on the class name;
    // GetValue takes it from there.
    Add(new TscParamItem(String(), false, true, L"Variant", tcVariant));
    for (const TPropInfo* prop : ClassPropertyList(aClass)) {
        // Events are left out here and have to be registered with AddEvent, which supplies their
        // bridge class.
        if (prop->Kind() == tkMethod) continue;
        TscTypeCode code;
        String typeName;
        TypeOfProperty(prop, code, typeName);
        auto* helper = new TscPropertyHelper(prop->Name, typeName, code, aClass);
        helper->FromTypeInfo = true;
        helper->ReadOnly = !prop->Writable;
        Members->Add(helper);
    }
}

TscClassVariable::~TscClassVariable() = default;

Variant TscClassVariable::GetValue() {
    TscParamItem* cast = Params(0);
    const Variant value = cast->Value;
    // The operand is used once: without this reset, the next plain mention of the class would
    // return the old operand and not the class reference.
    cast->Value = Null;
    if (value.IsNull()) return ClassToVariant(HostClass);
    return value;
}

TscMethodHelper* TscClassVariable::AddMethod(const String& syntax, TscMethodCallback callEvent) {
    auto* method = new TscMethodHelper(syntax, Script);
    method->Callback = callEvent;
    // Without a host class, Call would pass the callback a null instance.
    method->HostClass = HostClass;
    Members->Add(method);
    return method;
}

TscMethodHelper* TscClassVariable::AddConstructor(const String& syntax, TscMethodCallback callEvent) {
    const size_t blank = syntax.find(L' ');
    const String rest = blank == String::npos ? String() : syntax.substr(blank);
    // Rewrites the declaration as a function so that the same parser takes it: "constructor
    // Create(A: Integer)" becomes "function Create(A: Integer): Constructor". The first word is
    // dropped whatever it is.
    TscMethodHelper* method = AddMethod(L"function" + rest + L": Constructor", callEvent);
    // Call tests this code to accept a class reference in place of an object, so it is set here
    // whatever the parser made of the type name.
    method->TypeCode = tcConstructor;
    method->TypeName = L"Constructor";
    return method;
}

TscPropertyHelper* TscClassVariable::AddProperty(const String& name, const String& typeName, TscPropertyGetter getEvent,
                                                 TscPropertySetter setEvent) {
    auto* helper = new TscPropertyHelper(name, typeName, TypeCodeOf(typeName, Script), HostClass);
    helper->Getter = getEvent;
    helper->Setter = setEvent;
    // Without a setter the property is read-only, and SetValue returns before it looks for one.
    helper->ReadOnly = !setEvent.Assigned();
    Members->Add(helper);
    return helper;
}

TscEventHelper* TscClassVariable::AddEvent(const String& name, TscCustomEventClass eventClass) {
    auto* helper = new TscEventHelper(name, HostClass, eventClass);
    Members->Add(helper);
    return helper;
}

// Builds a function declaration with numbered parameters from a comma-separated list of types:
// name Cells, params "Integer, String" and type Variant give "function Cells(p0: Integer; p1:
// String): Variant". The list needs at least one type, since empty text still produces a p0, with
// no type.
TscMethodHelper* TscClassVariable::AddIndexProperty(const String& name, const String& params, const String& typeName,
                                                    TscMethodCallback callEvent, bool readOnly) {
    String syntax = L"function " + name + L"(";
    Integer index = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = params.find(L',', start);
        const String type = Trim(params.substr(start, comma == String::npos ? String::npos : comma - start));
        if (index > 0) syntax += L"; ";
        syntax += L"p" + std::to_wstring(index++) + L": " + type;
        if (comma == String::npos) break;
        start = comma + 1;
    }
    syntax += L"): " + typeName;
    TscMethodHelper* method = AddMethod(syntax, callEvent);
    method->IndexedProperty = true;
    // Has to follow AddMethod, whose constructor call leaves the method read-only.
    method->ReadOnly = readOnly;
    return method;
}

TscMethodHelper* TscClassVariable::AddDefaultProperty(const String& name, const String& params, const String& typeName,
                                                      TscMethodCallback callEvent, bool readOnly) {
    TscMethodHelper* method = AddIndexProperty(name, params, typeName, callEvent, readOnly);
    // A class has one default property; a later call replaces the earlier choice, though both stay
    // members.
    DefaultProperty = method;
    return method;
}

// A class's own members are searched before its ancestor's, so a member hides an inherited one of
// the same name. Returns nullptr when the chain ends without a match.
TscCustomVariable* TscClassVariable::FindMember(const String& name) const {
    // Along the ancestors by name; a bounded walk, so a cycle of names ends.
    const TscClassVariable* hostClass = this;
    for (int depth = 0; hostClass && depth < 256; ++depth) {
        for (Integer i = 0; i < hostClass->Members->Count(); ++i) {
            auto* member = static_cast<TscCustomVariable*>(hostClass->Members->Items(i));
            if (NamesEqual(member->Name(), name)) return member;
        }
        if (hostClass->AncestorName.empty() || !hostClass->Script) return nullptr;
        // The ancestor is looked up by name at each search, so it need not be registered when this
        // class is; an ancestor that is not found ends the walk.
        hostClass = hostClass->Script->FindClass(hostClass->AncestorName);
    }
    return nullptr;
}
