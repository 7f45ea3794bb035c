/*
 * Makes lists, string lists, streams, components and XML trees usable from scripts. The TFunctions
 * constructor declares every class with its member signatures and ties each member to one of three
 * callbacks. At run time CallMethod, ReadProperty and WriteProperty find the branch by the class
 * that declared the member and by its upper-case name, convert the arguments and call the real
 * object. A declaration and its branch must therefore be changed together. Objects go back to
 * scripts as handles, and those of owned children are tied to their owner so that they can be
 * released when it is cleared.
 */
#include "script/modules/classes_module.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/collection.h"
#include "framework/rtl/component.h"
#include "framework/rtl/lists.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/units.h"
#include "script/core/script_streams.h"
#include "script/core/xml_tree.h"
#include "script/modules/module_support.h"

namespace script_classes {

QV_DEFINE_CLASS(TFunctions) {}

using namespace script_modules;

// Declares everything in the script passed in. A parent is given by name, so each class comes
// after its parent: TPersistent before TStrings, TStrings before TStringList. Inherited members
// are not repeated, which is why TStringList lists only what it adds. Parameter types may be named
// before their class is declared, as TStream is in TStrings.
TFunctions::TFunctions(TscScript* AScript) : TscRTTIModule(AScript) {
    TscScript* s = Script;
    // The three callbacks hold this object, so the declared members can be used only while the
    // module is alive.
    const TscMethodCallback m(this, &TFunctions::CallMethod);
    const TscPropertyGetter get(this, &TFunctions::ReadProperty);
    const TscPropertySetter set(this, &TFunctions::WriteProperty);

    // The open and share modes are added together by the script: fmOpenReadWrite with
    // fmShareDenyWrite is 2 + 32 = 34. fmCreate fills all 16 bits of a Word, so it survives the
    // cast in the TFileStream constructor unchanged but cannot be combined with a share mode.
    const std::pair<const wchar_t*, Integer> constants[] = {
        {L"fmCreate", 65535},      {L"fmOpenRead", 0},        {L"fmOpenWrite", 1},      {L"fmOpenReadWrite", 2},
        {L"fmShareExclusive", 16}, {L"fmShareDenyWrite", 32}, {L"fmShareDenyNone", 64}, {L"soFromBeginning", 0},
        {L"soFromCurrent", 1},     {L"soFromEnd", 2},
    };
    for (const auto& [name, value] : constants) s->AddConst(name, L"Integer", value);
    // The names must stay in the order of the C++ enumeration, because Duplicates crosses between
    // script and list as a plain integer in ReadProperty and WriteProperty.
    s->AddEnum(L"TDuplicates", L"dupIgnore, dupAccept, dupError");
    s->AddEnum(L"TPrinterOrientation", L"poPortrait, poLandscape");

    TscClassVariable* c = s->AddClass(TObject::StaticClass(), String());
    c->AddConstructor(L"constructor Create", m);
    c->AddMethod(L"procedure Free", m);
    c->AddMethod(L"function ClassName: String", m);

    c = s->AddClass(TPersistent::StaticClass(), L"TObject");
    c->AddMethod(L"procedure Assign(Source: TPersistent)", m);

    // Has no members of its own; it is declared so that Items of TCollection has a type to return.
    s->AddClass(TCollectionItem::StaticClass(), L"TPersistent");

    c = s->AddClass(TCollection::StaticClass(), L"TPersistent");
    c->AddMethod(L"procedure Clear", m);
    // A property with a null setter is read-only, and WriteProperty accordingly has no branch for
    // it.
    c->AddProperty(L"Count", L"Integer", get, nullptr);
    // An indexed property is given the method callback and not the getter, because the index has
    // to travel as an argument. Access arrives in CallMethod as ITEMS.GET or ITEMS.SET with the
    // index as argument 0 and, for SET, the value as argument 1. The last parameter is true where
    // no SET branch exists, as here and for Names.
    c->AddDefaultProperty(L"Items", L"Integer", L"TCollectionItem", m, true);

    c = s->AddClass(TList::StaticClass(), L"TObject");
    c->AddMethod(L"function Add(Item: TObject): Integer", m);
    c->AddMethod(L"procedure Clear", m);
    c->AddMethod(L"procedure Delete(Index: Integer)", m);
    c->AddMethod(L"function IndexOf(Item: TObject): Integer", m);
    c->AddMethod(L"procedure Insert(Index: Integer; Item: TObject)", m);
    c->AddMethod(L"function Remove(Item: TObject): Integer", m);
    c->AddProperty(L"Count", L"Integer", get, nullptr);
    c->AddDefaultProperty(L"Items", L"Integer", L"TObject", m, false);

    c = s->AddClass(TStrings::StaticClass(), L"TPersistent");
    c->AddMethod(L"function Add(const S: string): Integer", m);
    c->AddMethod(L"function AddObject(const S: string; AObject: TObject): Integer", m);
    c->AddMethod(L"procedure Clear", m);
    c->AddMethod(L"procedure Delete(Index: Integer)", m);
    c->AddMethod(L"function IndexOf(const S: string): Integer", m);
    c->AddMethod(L"function IndexOfName(const Name: string): Integer", m);
    c->AddMethod(L"function IndexOfObject(AObject: TObject): Integer", m);
    c->AddMethod(L"procedure Insert(Index: Integer; const S: string)", m);
    c->AddMethod(L"procedure InsertObject(Index: Integer; const S: string; AObject: TObject)", m);
    c->AddMethod(L"procedure LoadFromFile(const FileName: string)", m);
    c->AddMethod(L"procedure LoadFromStream(Stream: TStream)", m);
    c->AddMethod(L"procedure SaveToFile(const FileName: string)", m);
    c->AddMethod(L"procedure Move(CurIndex, NewIndex: Integer)", m);
    c->AddMethod(L"procedure SaveToStream(Stream: TStream)", m);
    c->AddProperty(L"CommaText", L"string", get, set);
    c->AddProperty(L"Count", L"Integer", get, nullptr);
    c->AddIndexProperty(L"Names", L"Integer", L"string", m, true);
    c->AddIndexProperty(L"Objects", L"Integer", L"TObject", m, false);
    // The index is a name and not a number, so VALUES.GET and VALUES.SET read argument 0 as a
    // string.
    c->AddIndexProperty(L"Values", L"String", L"string", m, false);
    c->AddDefaultProperty(L"Strings", L"Integer", L"string", m, false);
    c->AddProperty(L"Text", L"string", get, set);

    c = s->AddClass(TStringList::StaticClass(), L"TStrings");
    c->AddMethod(L"function Find(s: String; var Index: Integer): Boolean", m);
    c->AddMethod(L"procedure Sort", m);
    c->AddProperty(L"Duplicates", L"TDuplicates", get, set);
    c->AddProperty(L"Sorted", L"Boolean", get, set);

    c = s->AddClass(TStream::StaticClass(), L"TObject");
    c->AddMethod(L"function Read(var Buffer: string; Count: Longint): Longint", m);
    c->AddMethod(L"function Write(Buffer: string; Count: Longint): Longint", m);
    c->AddMethod(L"function Seek(Offset: Longint; Origin: Word): Longint", m);
    c->AddMethod(L"function CopyFrom(Source: TStream; Count: Longint): Longint", m);
    c->AddProperty(L"Position", L"Longint", get, set);
    c->AddProperty(L"Size", L"Longint", get, nullptr);

    c = s->AddClass(TFileStream::StaticClass(), L"TStream");
    c->AddConstructor(L"constructor Create(Filename: String; Mode: Word)", m);

    c = s->AddClass(TMemoryStream::StaticClass(), L"TStream");
    c->AddMethod(L"procedure Clear", m);
    c->AddMethod(L"procedure LoadFromStream(Stream: TStream)", m);
    c->AddMethod(L"procedure LoadFromFile(Filename: String)", m);
    c->AddMethod(L"procedure SaveToStream(Stream: TStream)", m);
    c->AddMethod(L"procedure SaveToFile(Filename: String)", m);

    c = s->AddClass(TComponent::StaticClass(), L"TPersistent");
    c->AddConstructor(L"constructor Create(AOwner: TComponent)", m);
    c->AddProperty(L"Owner", L"TComponent", get, nullptr);

    c = s->AddClass(TscXMLItem::StaticClass(), L"TObject");
    c->AddConstructor(L"constructor Create", m);
    c->AddMethod(L"procedure AddItem(Item: TscXMLItem)", m);
    c->AddMethod(L"procedure Clear", m);
    c->AddMethod(L"procedure InsertItem(Index: Integer; Item: TscXMLItem)", m);
    c->AddMethod(L"function Add: TscXMLItem", m);
    c->AddMethod(L"function Find(const Name: String): Integer", m);
    c->AddMethod(L"function FindItem(const Name: String): TscXMLItem", m);
    c->AddMethod(L"function Prop(const Name: String): String", m);
    c->AddMethod(L"function Root: TscXMLItem", m);
    c->AddProperty(L"Data", L"Integer", get, set);
    c->AddProperty(L"Count", L"Integer", get, nullptr);
    c->AddDefaultProperty(L"Items", L"Integer", L"TscXMLItem", m, true);
    c->AddProperty(L"Name", L"String", get, set);
    c->AddProperty(L"Parent", L"TscXMLItem", get, nullptr);
    c->AddProperty(L"Text", L"String", get, set);

    c = s->AddClass(TscXMLDocument::StaticClass(), L"TObject");
    c->AddConstructor(L"constructor Create", m);
    c->AddMethod(L"procedure SaveToStream(Stream: TStream)", m);
    c->AddMethod(L"procedure LoadFromStream(Stream: TStream)", m);
    c->AddMethod(L"procedure SaveToFile(const FileName: String)", m);
    c->AddMethod(L"procedure LoadFromFile(const FileName: String)", m);
    c->AddProperty(L"Root", L"TscXMLItem", get, nullptr);
}

namespace {

// Takes the raw instance and not one checked by Self, because each member treats nil differently:
// Create may have no instance yet, Free ignores nil and ClassName answers with an empty string.
Variant ObjectMethod(TObject* instance, const String& name, TscMethodHelper* caller) {
    if (name == L"CREATE") {
        // The class the script named decides what is built. TStringList declares no constructor
        // here, so TStringList.Create ends up in this branch and must still produce a TStringList.
        // When no class comes back, nothing is built and the existing instance is the result.
        TClass named = ConstructedClass(caller, TObject::StaticClass());
        if (!named) return ObjectToVariant(instance);
        return ConstructedResult(TClassOf<TObject>(named).Create());
    }
    if (name == L"FREE") {
        if (!instance) return 0;
        // An object the script did not create belongs to someone else, who would be left with a
        // dangling pointer if the script deleted it.
        if (!IsScriptCreated(instance)) {
            throw EscRuntimeError(L"Object of class " + instance->ClassName() +
                                  L" was not created by the script and cannot be freed");
        }
        // The handle is ended while the pointer is still valid; after the delete, script variables
        // holding the object would refer to freed memory.
        ReleaseObjectHandle(instance);
        delete instance;
        return 0;
    }
    if (name == L"CLASSNAME") return instance ? instance->ClassName() : String();
    return 0;
}

// The object a method is called on; nil is refused before the platform member runs.
template <class T>
T* Self(TObject* instance) {
    if (!instance) throw EscRuntimeError(L"Method of class " + T::StaticClass()->ClassName() + L" called on nil");
    // The cast is unchecked. It holds because CallMethod chooses T from the class that declared
    // the member, and the instance is of that class or a descendant.
    return static_cast<T*>(instance);
}

// TList stores untyped pointers. Objects go in as TObject pointers, so ITEMS.GET must cast back to
// TObject and to nothing else; an object put in by C++ code has to be stored as a TObject pointer
// as well to be readable from a script.
Variant ListMethod(TList* list, const String& name, TscMethodHelper* caller) {
    if (name == L"ADD") return list->Add(ObjArg<TObject>(caller, 0));
    if (name == L"CLEAR")
        list->Clear();
    else if (name == L"DELETE")
        list->Delete(IntArg(caller, 0));
    else if (name == L"INDEXOF")
        return list->IndexOf(ObjArg<TObject>(caller, 0));
    else if (name == L"INSERT")
        list->Insert(IntArg(caller, 0), ObjArg<TObject>(caller, 1));
    else if (name == L"REMOVE")
        return list->Remove(ObjArg<TObject>(caller, 0));
    else if (name == L"ITEMS.GET")
        return ObjectToVariant(static_cast<TObject*>(list->Items(IntArg(caller, 0))));
    else if (name == L"ITEMS.SET")
        list->SetItems(IntArg(caller, 0), ObjArg<TObject>(caller, 1));
    // Functions have returned by now; procedures, and names without a branch, end here with 0.
    return 0;
}

// Also serves TStringList, whose inherited members arrive with TStrings as the declaring class.
// Objects that are merely stored or compared are fetched with ObjArg, while the streams that a
// call has to read or write go through RequiredObjArg.
Variant StringsMethod(TStrings* strings, const String& name, TscMethodHelper* caller) {
    if (name == L"ADD") return strings->Add(StrArg(caller, 0));
    if (name == L"ADDOBJECT") return strings->AddObject(StrArg(caller, 0), ObjArg<TObject>(caller, 1));
    if (name == L"CLEAR")
        strings->Clear();
    else if (name == L"DELETE")
        strings->Delete(IntArg(caller, 0));
    else if (name == L"INDEXOF")
        return strings->IndexOf(StrArg(caller, 0));
    else if (name == L"INDEXOFNAME")
        return strings->IndexOfName(StrArg(caller, 0));
    else if (name == L"INDEXOFOBJECT")
        return strings->IndexOfObject(ObjArg<TObject>(caller, 0));
    else if (name == L"INSERT")
        strings->Insert(IntArg(caller, 0), StrArg(caller, 1));
    else if (name == L"INSERTOBJECT")
        strings->InsertObject(IntArg(caller, 0), StrArg(caller, 1), ObjArg<TObject>(caller, 2));
    else if (name == L"LOADFROMFILE")
        strings->LoadFromFile(StrArg(caller, 0));
    else if (name == L"LOADFROMSTREAM")
        strings->LoadFromStream(RequiredObjArg<TStream>(caller, 0));
    else if (name == L"SAVETOFILE")
        strings->SaveToFile(StrArg(caller, 0));
    else if (name == L"MOVE")
        strings->Move(IntArg(caller, 0), IntArg(caller, 1));
    else if (name == L"SAVETOSTREAM")
        strings->SaveToStream(RequiredObjArg<TStream>(caller, 0));
    else if (name == L"NAMES.GET")
        return strings->Names(IntArg(caller, 0));
    else if (name == L"OBJECTS.GET")
        return ObjectToVariant(strings->Objects(IntArg(caller, 0)));
    else if (name == L"OBJECTS.SET")
        strings->SetObjects(IntArg(caller, 0), ObjArg<TObject>(caller, 1));
    else if (name == L"VALUES.GET")
        return strings->Values(StrArg(caller, 0));
    else if (name == L"VALUES.SET")
        strings->SetValues(StrArg(caller, 0), StrArg(caller, 1));
    else if (name == L"STRINGS.GET")
        return strings->Strings(IntArg(caller, 0));
    else if (name == L"STRINGS.SET")
        strings->SetStrings(IntArg(caller, 0), StrArg(caller, 1));
    return 0;
}

Variant StreamMethod(TStream* stream, const String& name, TscMethodHelper* caller) {
    if (name == L"READ") {
        // Buffer is a var parameter, so the data goes back through SetParam on argument 0. The
        // result is the length of the string handed back and not the Count asked for, which lets a
        // script notice a short read.
        const String buffer = ScriptStreamRead(stream, IntArg(caller, 1));
        caller->SetParam(0, buffer);
        return static_cast<Integer>(buffer.size());
    }
    if (name == L"WRITE") return ScriptStreamWrite(stream, StrArg(caller, 0), IntArg(caller, 1));
    // The offset is widened to Int64 before the call, and the new position goes through
    // Int64Result because it may exceed an Integer, as Position and Size may.
    if (name == L"SEEK")
        return Int64Result(stream->Seek(Int64{IntArg(caller, 0)}, static_cast<Word>(IntArg(caller, 1))));
    if (name == L"COPYFROM") {
        // The count is read with AsInt64 because IntArg would limit it to an Integer.
        return Int64Result(stream->CopyFrom(RequiredObjArg<TStream>(caller, 0), caller->GetParam(1).AsInt64()));
    }
    return 0;
}

// Handles only what TMemoryStream adds. Read, Write, Seek and CopyFrom on a memory stream arrive
// with TStream as the declaring class and go to StreamMethod.
Variant MemoryStreamMethod(TMemoryStream* stream, const String& name, TscMethodHelper* caller) {
    if (name == L"CLEAR")
        stream->Clear();
    else if (name == L"LOADFROMSTREAM")
        stream->LoadFromStream(RequiredObjArg<TStream>(caller, 0));
    else if (name == L"LOADFROMFILE")
        stream->LoadFromFile(StrArg(caller, 0));
    else if (name == L"SAVETOSTREAM")
        stream->SaveToStream(RequiredObjArg<TStream>(caller, 0));
    else if (name == L"SAVETOFILE")
        stream->SaveToFile(StrArg(caller, 0));
    return 0;
}

Variant XMLItemMethod(TObject* instance, const String& name, TscMethodHelper* caller) {
    // CREATE has to come before Self, which would refuse a construction that has no instance yet.
    if (name == L"CREATE") return ConstructExact<TscXMLItem>(instance, caller, [] { return new TscXMLItem(); });
    auto* item = Self<TscXMLItem>(instance);
    if (name == L"ADDITEM") {
        TscXMLItem* child = RequiredObjArg<TscXMLItem>(caller, 0);
        item->AddItem(child);
        // The tree owns it now: its handle ends with the tree's.
        ObjectToVariant(child, item);
    } else if (name == L"CLEAR") {
        item->Clear();
        // Finds the handles that were made with item as the second argument of ObjectToVariant, as
        // ADD, FINDITEM and ITEMS.GET do. After A := Item.Add; Item.Clear; the variable A would
        // otherwise still lead to a deleted child. A new branch that returns a child must pass
        // item too.
        ReleaseDependentHandles(item);  // the children are gone
    } else if (name == L"INSERTITEM") {
        TscXMLItem* child = RequiredObjArg<TscXMLItem>(caller, 1);
        item->InsertItem(IntArg(caller, 0), child);
        // Called for its effect, the result being dropped: as in ADDITEM, the child's handle
        // becomes dependent on its new parent.
        ObjectToVariant(child, item);
    } else if (name == L"ADD") {
        return ObjectToVariant(item->Add(), item);
    } else if (name == L"FIND") {
        return item->Find(StrArg(caller, 0));
    } else if (name == L"FINDITEM") {
        return ObjectToVariant(item->FindItem(StrArg(caller, 0)), item);
    } else if (name == L"PROP") {
        return item->Prop(StrArg(caller, 0));
    } else if (name == L"ROOT") {
        // No owner is passed, unlike for children: the root is not owned by this item, so clearing
        // the item must not end the root's handle.
        return ObjectToVariant(item->Root());
    } else if (name == L"ITEMS.GET") {
        return ObjectToVariant(item->Items(IntArg(caller, 0)), item);
    }
    return 0;
}

Variant XMLDocumentMethod(TObject* instance, const String& name, TscMethodHelper* caller) {
    if (name == L"CREATE") return ConstructExact<TscXMLDocument>(instance, caller, [] { return new TscXMLDocument(); });
    auto* document = Self<TscXMLDocument>(instance);
    if (name == L"SAVETOSTREAM")
        document->SaveToStream(RequiredObjArg<TStream>(caller, 0));
    else if (name == L"LOADFROMSTREAM")
        document->LoadFromStream(RequiredObjArg<TStream>(caller, 0));
    else if (name == L"SAVETOFILE")
        document->SaveToFile(StrArg(caller, 0));
    else if (name == L"LOADFROMFILE")
        document->LoadFromFile(StrArg(caller, 0));
    return 0;
}

}  // namespace

// ClassType is the class that declared the member, not the class of the instance. For a
// TStringList, Add comes in with TStrings and goes to StringsMethod, while Sort comes in with
// TStringList. Comparing for equality is therefore enough, and a member declared for one class but
// handled under another would silently give 0. Branches with a constructor pass the instance on
// unchecked; the others apply Self first.
Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller) {
    const String& name = MethodName;
    if (ClassType == TObject::StaticClass()) return ObjectMethod(Instance, name, Caller);
    if (ClassType == TPersistent::StaticClass()) {
        if (name == L"ASSIGN") Self<TPersistent>(Instance)->Assign(ObjArg<TPersistent>(Caller, 0));
        return 0;
    }
    if (ClassType == TCollection::StaticClass()) {
        auto* collection = Self<TCollection>(Instance);
        if (name == L"CLEAR") {
            collection->Clear();
            ReleaseDependentHandles(collection);  // the items are gone
        } else if (name == L"ITEMS.GET") {
            // Tied to the collection, which is what lets CLEAR above release the handle once the
            // item is gone.
            return ObjectToVariant(collection->Items(IntArg(Caller, 0)), collection);
        }
        return 0;
    }
    if (ClassType == TList::StaticClass()) return ListMethod(Self<TList>(Instance), name, Caller);
    if (ClassType == TStrings::StaticClass()) return StringsMethod(Self<TStrings>(Instance), name, Caller);
    if (ClassType == TStringList::StaticClass()) {
        auto* list = Self<TStringList>(Instance);
        if (name == L"FIND") {
            Integer index = 0;
            const bool found = list->Find(StrArg(Caller, 0), index);
            // Index is a var parameter and is written back whether or not the string was found, so
            // the script sees whatever position Find left in it.
            Caller->SetParam(1, index);
            return found;
        }
        if (name == L"SORT") list->Sort();
        return 0;
    }
    if (ClassType == TStream::StaticClass()) return StreamMethod(Self<TStream>(Instance), name, Caller);
    if (ClassType == TFileStream::StaticClass()) {
        if (name == L"CREATE") {
            // The arguments are fetched inside the lambda, so the file is opened only if
            // ConstructExact really runs it.
            return ConstructExact<TFileStream>(Instance, Caller, [&] {
                return new TFileStream(StrArg(Caller, 0), static_cast<Word>(IntArg(Caller, 1)));
            });
        }
        return 0;
    }
    if (ClassType == TMemoryStream::StaticClass()) {
        return MemoryStreamMethod(Self<TMemoryStream>(Instance), name, Caller);
    }
    if (ClassType == TComponent::StaticClass()) {
        if (name == L"CREATE") {
            TClass named = ConstructedClass(Caller, TComponent::StaticClass());
            // As for TObject: with no class named, no new component is made and the call gives
            // back the instance.
            if (!named) return ObjectToVariant(Instance);
            // The virtual constructor of the class the script named, so a
            // descendant gets its own construction.
            TComponent* owner = ObjArg<TComponent>(Caller, 0);
            return ConstructedResult(TClassOf<TComponent, TComponent*>(named).Create(owner));
        }
        return 0;
    }
    if (ClassType == TscXMLItem::StaticClass()) return XMLItemMethod(Instance, name, Caller);
    if (ClassType == TscXMLDocument::StaticClass()) return XMLDocumentMethod(Instance, name, Caller);
    return 0;
}

// Serves the plain properties; indexed ones go through CallMethod. Nil can be refused for all of
// them at the top, because a property has no counterpart to Create or Free that works without an
// object. An unknown name yields 0.
Variant TFunctions::ReadProperty(TObject* Instance, TClass ClassType, const String& PropName) {
    const String& name = PropName;
    if (!Instance) throw EscRuntimeError(L"Property " + name + L" of a nil object");
    if (ClassType == TCollection::StaticClass()) {
        if (name == L"COUNT") return static_cast<TCollection*>(Instance)->Count();
    } else if (ClassType == TList::StaticClass()) {
        if (name == L"COUNT") return static_cast<TList*>(Instance)->Count();
    } else if (ClassType == TStrings::StaticClass()) {
        auto* strings = static_cast<TStrings*>(Instance);
        if (name == L"COMMATEXT") return strings->CommaText();
        if (name == L"COUNT") return strings->Count();
        if (name == L"TEXT") return strings->Text();
    } else if (ClassType == TStringList::StaticClass()) {
        auto* list = static_cast<TStringList*>(Instance);
        // Goes out as the position in the enumeration, the same number that WriteProperty takes
        // back.
        if (name == L"DUPLICATES") return static_cast<Integer>(list->Duplicates());
        if (name == L"SORTED") return list->Sorted();
    } else if (ClassType == TStream::StaticClass()) {
        auto* stream = static_cast<TStream*>(Instance);
        if (name == L"POSITION") return Int64Result(stream->Position());
        if (name == L"SIZE") return Int64Result(stream->Size());
    } else if (ClassType == TComponent::StaticClass()) {
        // The owner is handed out without a tie to this component, since it does not belong to it.
        if (name == L"OWNER") return ObjectToVariant(static_cast<TComponent*>(Instance)->Owner());
    } else if (ClassType == TscXMLItem::StaticClass()) {
        auto* item = static_cast<TscXMLItem*>(Instance);
        // The pointer-sized slot carries an Integer. WriteProperty widens the number to pointer
        // size and this cast narrows it again, so 42 comes back as 42 and -1, which is
        // sign-extended on the way in, as -1.
        if (name == L"DATA") return static_cast<Integer>(reinterpret_cast<intptr_t>(item->Data()));
        if (name == L"COUNT") return item->Count();
        if (name == L"NAME") return item->Name();
        if (name == L"PARENT") return ObjectToVariant(item->Parent());
        if (name == L"TEXT") return item->Text();
    } else if (ClassType == TscXMLDocument::StaticClass()) {
        auto* document = static_cast<TscXMLDocument*>(Instance);
        // The document is passed as owner, so the root's handle depends on it; Parent above is
        // given without one, because a parent does not belong to its child.
        if (name == L"ROOT") return ObjectToVariant(document->Root(), document);
    }
    return 0;
}

// Has branches only for properties declared with a setter; an unknown name changes nothing. Text
// values are converted with VarToStr, so a script may assign a number to Text or Name.
void TFunctions::WriteProperty(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
    const String& name = PropName;
    if (!Instance) throw EscRuntimeError(L"Property " + name + L" of a nil object");
    if (ClassType == TStrings::StaticClass()) {
        auto* strings = static_cast<TStrings*>(Instance);
        if (name == L"COMMATEXT")
            strings->SetCommaText(VarToStr(Value));
        else if (name == L"TEXT")
            strings->SetText(VarToStr(Value));
    } else if (ClassType == TStringList::StaticClass()) {
        auto* list = static_cast<TStringList*>(Instance);
        if (name == L"DUPLICATES") {
            const Integer value = Value.AsInteger();
            // The range is checked before the cast, because the script may assign any integer and
            // the list would otherwise receive a value outside the enumeration.
            if (value < dupIgnore || value > dupError) throw EscRuntimeError(L"Invalid Duplicates value");
            list->SetDuplicates(static_cast<TDuplicates>(value));
        } else if (name == L"SORTED") {
            // Null, false and 0 switch sorting off and anything else switches it on, so 1 and -1
            // both count as true. Boolean and number are compared separately because a script may
            // supply either kind.
            list->SetSorted(!Value.IsNull() && !(Value == Variant(false)) && !(Value == Variant(0)));
        }
    } else if (ClassType == TStream::StaticClass()) {
        // Read as Int64 so that a position beyond the Integer range can be set, matching the
        // Int64Result used for reading it.
        if (name == L"POSITION") static_cast<TStream*>(Instance)->SetPosition(Value.AsInt64());
    } else if (ClassType == TscXMLItem::StaticClass()) {
        auto* item = static_cast<TscXMLItem*>(Instance);
        if (name == L"DATA")
            item->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(Value.AsInteger())));
        else if (name == L"NAME")
            item->SetName(VarToStr(Value));
        else if (name == L"TEXT")
            item->SetText(VarToStr(Value));
    }
}

namespace {

void RegisterClassesModule() {
    // The list may be absent, in which case nothing is registered. What goes in is the module
    // class and not an object, since a TFunctions needs the script it is to serve.
    if (std::vector<TscRTTIModuleClass>* modules = RTTIModuleList()) {
        modules->push_back(TscRTTIModuleClass::Of<TFunctions>());
    }
}

}  // namespace

// Uses a value one above that of the two grammars. Nothing else here refers to TFunctions by name,
// so scripts get these classes only through this registration.
QV_UNIT(kUnitScript + 2, ScriptClassesModule, RegisterClassesModule, nullptr);

}  // namespace script_classes
