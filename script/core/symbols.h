// The base of every name a script can use: an owning item list, the symbol with
// its value, type code and parameter list, and the parameter. The symbol kinds
// (variables, procedures, host classes and their members) derive from these.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "framework/rtl/object.h"
#include "framework/rtl/system.h"
#include "framework/rtl/variant.h"
#include "script/core/names.h"
#include "script/core/object_handles.h"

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

// A Variant made on demand and destroyed with the holder: std::optional fills
// its whole storage with zeros first, which costs more than the rest of an
// operator's work.
class TscHeldValue {
public:
    TscHeldValue() {}
    ~TscHeldValue() {
        if (held_) value_.~Variant();
    }
    TscHeldValue(const TscHeldValue&) = delete;
    TscHeldValue& operator=(const TscHeldValue&) = delete;

    Variant& Emplace(Variant&& value) {
        if (held_) {
            value_ = std::move(value);
        } else {
            new (&value_) Variant(std::move(value));
            held_ = true;
        }
        return value_;
    }
    bool Held() const { return held_; }
    Variant& operator*() { return value_; }

private:
    union {
        Variant value_;
    };
    bool held_ = false;
};

// Puts a scalar (a whole number, a float, a Boolean) into `target` in place:
// moving a temporary variant in reads its parts back from memory just written.
template <class T>
[[gnu::always_inline]] inline void StoreScalar(Variant& target, T value) {
    target.~Variant();
    new (&target) Variant(value);
}

// A copy of `value`; a scalar (Integer, Int64, Double, Boolean) is made
// without copying the empty text and elements that a general copy copies.
[[gnu::always_inline]] inline Variant CopyOf(const Variant& value) {
    switch (value.Type()) {
    case varInteger: return Variant(value.AsInteger());
    case varInt64: return Variant(static_cast<long long>(value.AsInt64()));
    case varDouble: return Variant(value.AsDouble());
    case varBoolean: return Variant(value.AsBoolean());
    default: return value;
    }
}

// `value` moved out; a scalar (Integer, Int64, Double, Boolean) is made afresh
// as CopyOf makes it, the general move copying the empty text through a library
// call. A scalar keeps its value; anything else is left empty.
[[gnu::always_inline]] inline Variant TakeOf(Variant& value) {
    switch (value.Type()) {
    case varInteger:
    case varInt64:
    case varDouble:
    case varBoolean: return CopyOf(value);
    default: return std::move(value);
    }
}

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
    TObject* Items(Integer index) const {
        if (static_cast<size_t>(index) >= items_.size()) IndexError(index);
        return items_[static_cast<size_t>(index)].get();
    }
    // Items without the bounds check, for loops bounded by Count.
    TObject* ItemAt(Integer index) const { return items_[static_cast<size_t>(index)].get(); }
    // Appends without checks; the list owns the item from now on.
    void Add(TObject* item);
    // Puts the item at `index` (0 .. Count); the list owns it from now on.
    void Insert(Integer index, TObject* item);
    // Takes every item out without freeing them.
    void Extract();
    Integer IndexOf(const TObject* item) const;
    // Takes the item out without freeing it.
    void Remove(TObject* item);

private:
    [[noreturn]] static void IndexError(Integer index);
    std::vector<std::unique_ptr<TObject>> items_;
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

    // Stores the value; ignored while ReadOnly.
    virtual void SetValue(const Variant& value);
    virtual Variant GetValue();

    // Where the value lies: a procedure's local or parameter in the procedure's
    // frame (that of the running call), anything else in Value.
    Variant& Ref() { return frame_ ? (*frame_)[slot_] : Value; }
    // Makes this symbol a local held at `slot` of the frame that `frame` points
    // to; nullptr makes it hold its value in Value again.
    void PlaceInFrame(Variant* const* frame, Integer slot) {
        frame_ = frame;
        slot_ = slot;
    }
    // The slot this symbol holds in the frame `frame` points to, or -1.
    Integer FrameSlot(Variant* const* frame) const { return frame_ && frame_ == frame ? slot_ : -1; }

    // EListError outside 0 .. Count - 1.
    TscParamItem* Params(Integer index) const;
    // The parameters without Optional.
    Integer RequiredCount() const;
    String TypeText() const { return ::TypeText(TypeCode, TypeName); }

    std::intptr_t OwnerTag = 0;  // stamped by the script that adds the symbol
    bool IsMacro = false;        // arguments are passed as their source text
    bool ReadOnly = false;       // SetValue does nothing
    bool ResultUsed = true;
    TObject* Target = nullptr;  // not owned
    String SourcePos;           // "line:column" of the declaration
    String UnitName;
    TscTypeCode TypeCode;
    String TypeName;
    // The value of a symbol that lies in no frame.
    Variant Value = Null;

private:
    String name_;
    String upperName_;
    Variant* const* frame_ = nullptr;  // the procedure's running frame, for its locals
    Integer slot_ = 0;
};

class TscParamItem final : public TscCustomVariable {
    QV_CLASS(TscParamItem, TscCustomVariable)
public:
    TscParamItem(const String& name, bool byRef, bool optional, const String& typeName, TscTypeCode typeCode);

    bool Optional;
    bool ByRef;
    Variant DefaultValue = Null;
};

inline TscParamItem* TscCustomVariable::Params(Integer index) const { return static_cast<TscParamItem*>(Items(index)); }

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

class TscScript;

// A variable or constant holding a Variant.
class TscVariable : public TscCustomVariable {
    QV_CLASS(TscVariable, TscCustomVariable)
public:
    using TscCustomVariable::TscCustomVariable;
};

// A registered type name; only its type code matters.
class TscTypeVariable : public TscCustomVariable {
    QV_CLASS(TscTypeVariable, TscCustomVariable)
public:
    using TscCustomVariable::TscCustomVariable;
};

// A Char or String variable: holds its value as a string.
class TscStringVariable final : public TscVariable {
    QV_CLASS(TscStringVariable, TscVariable)
public:
    using TscVariable::TscVariable;
    void SetValue(const Variant& value) override;
    Variant GetValue() override;
};

// Base of expressions and set constructors.
class TscCustomExpression : public TscCustomVariable {
    QV_CLASS(TscCustomExpression, TscCustomVariable)
public:
    using TscCustomVariable::TscCustomVariable;
    // The value as a condition: GetValue converted to Boolean.
    virtual bool IsTrue() { return GetValue().AsBoolean(); }
};

// A member of a host class or a built-in accessor. The designator fills the
// three fields below before each use.
class TscCustomHelper : public TscCustomVariable {
    QV_CLASS(TscCustomHelper, TscCustomVariable)
public:
    using TscCustomVariable::TscCustomVariable;

    TscCustomVariable* Previous = nullptr;  // the preceding item of the chain, not owned
    Variant PreviousValue = Null;           // for members the object's handle
    TscScript* CallingScript = nullptr;     // the script the designator runs in
};

// Element access of array variables: one required index per dimension; the
// dimension count -1 makes one required and two optional indexes (the general
// helper). Reads and writes the `Value` of Previous.
class TscArrayHelper : public TscCustomHelper {
    QV_CLASS(TscArrayHelper, TscCustomHelper)
public:
    TscArrayHelper(const String& name, const String& typeName, TscTypeCode typeCode, Integer dimensions);
    void SetValue(const Variant& value) override;
    Variant GetValue() override;
};

// Character access of strings ("__StringHelper"): one required 1-based index.
// Writing replaces the character and writes the whole string back to Previous.
// An index outside the string raises EscRuntimeError.
class TscStringHelper : public TscCustomHelper {
    QV_CLASS(TscStringHelper, TscCustomHelper)
public:
    explicit TscStringHelper(const String& name);
    void SetValue(const Variant& value) override;
    Variant GetValue() override;
};

// The character at the 1-based index of `text`; EscRuntimeError outside it.
WideChar& ScriptCharAt(String& text, const Variant& index);
