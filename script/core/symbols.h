// The base of every name a script can use: an owning item list, the symbol with
// its value, type code and parameter list, and the parameter. The symbol kinds
// (variables, procedures, host classes and their members) derive from these.
#pragma once

#include <vector>

#include "framework/rtl/object.h"
#include "framework/rtl/system.h"
#include "framework/rtl/variant.h"

// Type codes of script values.
enum TscTypeCode : Byte {
    tcInteger = 0,
    tcBoolean = 1,
    tcFloat = 2,
    tcChar = 3,
    tcString = 4,
    tcClass = 5,  // a host class; the type name names it
    tcArray = 6,
    tcVariant = 7,
    tcEnum = 8,  // an enumeration; the type name names it
    tcConstructor = 9,
};

// The text messages show for a type: "Integer", "Boolean", "Extended", "Char",
// "String", "Class " and the type name, "Array", the type name of an
// enumeration, "Variant" for the rest.
String TypeText(TscTypeCode code, const String& typeName);

// An object reference travels in a script value as a 64-bit integer holding its
// address (nil as 0): a 32-bit Integer cannot hold the addresses of this program.
Variant ObjectToVariant(const TObject* object);
// The object of such a value; nullptr for Null, Empty and 0.
TObject* VariantToObject(const Variant& value);

// A list that owns its elements: Clear (and the destructor) frees them.
class TscItemList : public TObject {
    QV_CLASS(TscItemList, TObject)
public:
    TscItemList() = default;
    ~TscItemList() override;
    TscItemList(const TscItemList&) = delete;
    TscItemList& operator=(const TscItemList&) = delete;

    virtual void Clear();
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    // EListError outside 0 .. Count - 1.
    TObject* Items(Integer index) const;
    // Appends without checks; the list owns the item from now on.
    void Add(TObject* item);
    // Takes the item out without freeing it.
    void Remove(TObject* item);

private:
    std::vector<TObject*> items_;
};

class TscParamItem;

// A symbol: the list holds its parameters (TscParamItem, owned).
class TscCustomVariable : public TscItemList {
    QV_CLASS(TscCustomVariable, TscItemList)
public:
    TscCustomVariable(const String& name, const String& typeName, TscTypeCode typeCode);

    const String& Name() const { return name_; }
    // Upper-case copy of Name, made at construction.
    const String& UpperName() const { return upperName_; }

    // Stores Value; ignored while ReadOnly.
    virtual void SetValue(const Variant& value);
    virtual Variant GetValue();

    // EListError outside 0 .. Count - 1.
    TscParamItem* Params(Integer index) const;
    // The parameters without Optional.
    Integer RequiredCount() const;
    String TypeText() const { return ::TypeText(TypeCode, TypeName); }

    Integer OwnerTag = 0;   // stamped by the script that adds the symbol
    bool IsMacro = false;   // arguments are passed as their source text
    bool ReadOnly = false;  // SetValue does nothing
    bool ResultUsed = true;
    TObject* Target = nullptr;  // not owned
    String SourcePos;           // "line:column" of the declaration
    String UnitName;
    TscTypeCode TypeCode;
    String TypeName;
    Variant Value = Null;

private:
    String name_;
    String upperName_;
};

class TscParamItem : public TscCustomVariable {
    QV_CLASS(TscParamItem, TscCustomVariable)
public:
    TscParamItem(const String& name, bool byRef, bool optional, const String& typeName, TscTypeCode typeCode);

    bool Optional;
    bool ByRef;
    Variant DefaultValue = Null;
};

// What the compiler's shared services ask of the scope they work in: names
// looked up through the chain of scopes, and the host class a name is
// registered for.
class IscSymbolScope {
public:
    virtual ~IscSymbolScope() = default;
    // The symbol of that name (case ignored), or nullptr.
    virtual TscCustomVariable* Find(const String& name) const = 0;
    // The host class registered under that name, or nullptr.
    virtual TClass FindHostClass(const String& name) const = 0;
};
