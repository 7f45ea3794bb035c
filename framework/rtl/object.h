// The object model: TObject, class descriptors (TClass), typed class references
// (TClassOf), class-level operations, interfaces and the class registry.
//
// Declaring a class (header):
//     class TFoo : public TComponent {
//         QV_CLASS(TFoo, TComponent)      // ClassType(), StaticClass(), `inherited`; leaves `public:`
//     public:
//         explicit TFoo(TComponent* AOwner);
//         ...
//     };
// Defining its descriptor (one .cpp; the body describes the published part, see
// class_builder.h; an empty body publishes nothing new):
//     QV_DEFINE_CLASS(TFoo) {
//         c.Publish(L"Align");                                        // declared by a base
//         c.Property(L"Caption", &TFoo::Caption, &TFoo::SetCaption);  // its own
//     }
// The definition also enters the class in the name registry (FindClass) when the
// program starts, as long as its object file is linked. A class created only from
// form files and never named in code is registered by the unit that uses it:
// RegisterClasses({TFoo::StaticClass(), ...}) in its start-up (units.h).
//
// A class without QV_CLASS shares its parent's descriptor (and ClassName).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <typeinfo>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/system.h"
#include "framework/rtl/type_info.h"

class TObject;
class Variant;
class TPersistent;
class TComponent;
class TCollection;

// Untyped object-method pointer: any `R (C::*)(Args...)` of a TObject descendant,
// converted. Only TEvent and the published method table convert back.
using TMethodCode = void (TObject::*)();

// Untyped event value: the object and the member function it calls, and the
// signature R(Args...) the member function has (nullptr for none).
struct TMethod {
    TObject* Data = nullptr;
    TMethodCode Code = nullptr;
    const std::type_info* Signature = nullptr;

    bool Assigned() const { return Data != nullptr && Code != nullptr; }
    friend bool operator==(const TMethod& a, const TMethod& b) { return a.Data == b.Data && a.Code == b.Code; }
};

// One published (or declared) property. Its value is read and written through two
// thunks made by the class builder for the accessors' types, shared by every
// property with accessors of the same types: each gives or takes the value in the
// common form of the property's kind (Int64 for ordinals and sets, Extended,
// String, TObject*, TMethod, Variant), and the accessors themselves (member
// pointers or captureless callables) sit in the entry as plain bytes. Calling an
// accessor of another kind raises EPropertyError.
class TPropInfo {
public:
    using TReadThunk = void (*)(const TPropInfo& prop, TObject* instance, void* value);
    using TWriteThunk = void (*)(const TPropInfo& prop, TObject* instance, const void* value);
    using TStoredThunk = bool (*)(const TPropInfo& prop, TObject* instance);
    // Room for a member function pointer (two words) or a captureless callable.
    struct alignas(void*) TCode {
        unsigned char Bytes[2 * sizeof(void*)] = {};
    };

    String Name;
    const TTypeInfo* PropType = nullptr;
    TClass DeclaringClass = nullptr;  // the class that declared or published it
    bool Readable = false;
    bool Writable = false;
    // Declared default: ordinals (and sets as masks) compare with DefaultOrd; floats and
    // strings with theirs. Without one, an ordinal is always stored; a float is stored
    // when not 0, a string when not empty.
    std::optional<Int64> DefaultOrd;
    std::optional<Extended> DefaultFloat;
    std::optional<String> DefaultStr;
    // Stored rule: the predicate when set, else StoredConst.
    bool StoredConst = true;
    TStoredThunk StoredFn = nullptr;
    TCode StoredCode;
    TReadThunk Read = nullptr;
    TCode ReadCode;
    TWriteThunk Write = nullptr;
    TCode WriteCode;

    TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
    bool IsStored(TObject* instance) const { return StoredFn ? StoredFn(*this, instance) : StoredConst; }

    // The value of `instance`'s property in its kind's common form.
    Int64 GetOrd(TObject* instance) const;
    void SetOrd(TObject* instance, Int64 value) const;
    Extended GetFloat(TObject* instance) const;
    void SetFloat(TObject* instance, Extended value) const;
    String GetStr(TObject* instance) const;
    void SetStr(TObject* instance, const String& value) const;
    TObject* GetObject(TObject* instance) const;
    void SetObject(TObject* instance, TObject* value) const;
    TMethod GetMethod(TObject* instance) const;
    void SetMethod(TObject* instance, const TMethod& value) const;
    Variant GetVariant(TObject* instance) const;
    void SetVariant(TObject* instance, const Variant& value) const;

private:
    template <class V>
    V ReadAs(TObject* instance, TTypeKind first, TTypeKind last, const char* what) const;
    template <class V>
    void WriteAs(TObject* instance, const V& value, TTypeKind first, TTypeKind last, const char* what) const;
};

// One published method: a member function that events can be bound to by name.
struct TMethodEntry {
    String Name;
    TMethodCode Code = nullptr;
    const std::type_info* Signature = nullptr;
};

// One published field: a component reference member of a form class that the
// form reader sets to the owned component of the same name.
struct TFieldEntry {
    String Name;
    TClass FieldClass = nullptr;
    std::function<void(TObject* instance, TObject* value)> Set;
    std::function<TObject*(TObject* instance)> Get;
};

// The static descriptor of a class. TClass is a pointer to it.
class TClassInfo {
public:
    TClassInfo() = default;
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const String& ClassName() const { return name_; }
    TClass ClassParent() const { return parent_; }
    bool InheritsFrom(TClass ancestor) const;

    // Published properties: those of the ancestors first, then the class's own in the
    // order it publishes them. A property published again by a descendant keeps the
    // place of the inherited one.
    const std::vector<const TPropInfo*>& Properties() const { return props_; }
    const TPropInfo* FindProperty(const String& name) const;  // case ignored; nullptr when none
    // A property this class or an ancestor declares or publishes, published or not
    // (what a descendant may publish); nullptr when none.
    const TPropInfo* FindDeclaredProperty(const String& name) const;

    // Published methods and fields, including inherited ones (case ignored).
    const TMethodEntry* FindMethod(const String& name) const;
    const TMethodEntry* FindMethodByCode(TMethodCode code) const;
    const TFieldEntry* FindField(const String& name) const;

    // The immutable object that carries the class-level operations of this class,
    // or of its nearest ancestor that has one; nullptr when none (see ClassOps<Ops>).
    const TObject* ClassOps() const;

    // Factories. Create<Args...> runs the constructor T(Args...) of this very class;
    // nullptr when the class has none (abstract, or not entered). Classes get the
    // shapes (), (TComponent*), (TCollection*) and (TPersistent*) automatically
    // when they have them; others through .Constructor<Args...>() or TClassOf::Of<T>().
    using TFactoryCode = void (*)();
    template <class... Args>
    using TFactory = TObject* (*)(Args...);
    template <class... Args>
    TFactory<Args...> FindFactory() const {
        return reinterpret_cast<TFactory<Args...>>(FindFactoryCode(typeid(TFactory<Args...>)));
    }
    void AddFactory(const std::type_info& signature, TFactoryCode code) const;

private:
    template <class T>
    friend class TClassBuilder;
    friend class TClassBuilderBase;
    TFactoryCode FindFactoryCode(const std::type_info& signature) const;

    String name_;
    TClass parent_ = nullptr;
    std::vector<const TPropInfo*> props_;               // all, inherited first
    std::vector<const TPropInfo*> declared_;            // own, declared and not published
    std::vector<std::unique_ptr<TPropInfo>> ownProps_;  // own, declared or published
    std::vector<TMethodEntry> methods_;                 // own only
    std::vector<TFieldEntry> fields_;                   // own only
    const TObject* (*classOps_)() = nullptr;
    struct Factory {
        const std::type_info* signature;
        TFactoryCode code;
    };
    mutable std::mutex factoryLock_;
    mutable std::vector<Factory> factories_;
};

// Root of every class.
class TObject {
public:
    using inherited = void;

    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static TClass StaticClass();
    virtual TClass ClassType() const { return StaticClass(); }
    const String& ClassName() const { return ClassType()->ClassName(); }
    TClass ClassParent() const { return ClassType()->ClassParent(); }
    bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }

    // An interface the object gives out other than through its own bases (an
    // aggregated or delegated one): the pointer to it as `I*` cast to void*, or
    // nullptr. The base gives nothing. Supports<I>() asks this after dynamic_cast.
    virtual void* QueryInterface(const std::type_info& iid);

    // The published method of that name (nullptr when none) and the name of a method.
    TMethodCode MethodAddress(const String& name) const;
    String MethodName(TMethodCode code) const;

    // Run by class-reference factories right after the constructor, and, through
    // `delete`, right before the destructor while the object is still whole.
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // `delete` of any TObject first calls BeforeDestruction, then the destructor.
    void operator delete(TObject* object, std::destroying_delete_t);
    // The pair a new-expression uses (and releases with when a constructor throws).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);
};

// Interface access: the object's own base I, else what QueryInterface gives.
// Interfaces are abstract classes of pure virtual functions.
template <class I, class From>
I* Supports(From* object) {
    if (object == nullptr) return nullptr;
    if (I* direct = dynamic_cast<I*>(object)) return direct;
    TObject* asObject;
    if constexpr (std::is_base_of_v<TObject, From>)
        asObject = object;
    else
        asObject = dynamic_cast<TObject*>(object);
    return asObject ? static_cast<I*>(asObject->QueryInterface(typeid(I))) : nullptr;
}
template <class I, class From>
bool Supports(From* object, I*& result) {
    result = Supports<I>(object);
    return result != nullptr;
}

// Class-level operations reached from a class: the singleton entered with
// .ClassOps<Ops>() or .Singleton() on the class builder, as Ops; nullptr when the
// class has none or it is not an Ops.
template <class Ops>
const Ops* ClassOps(TClass aClass) {
    return aClass ? dynamic_cast<const Ops*>(aClass->ClassOps()) : nullptr;
}

// Typed class reference: a TClass known to be Base or a descendant, whose instances
// are created with the constructor arguments Args. Nil by default.
//     using TqxCustomEditViewInfoClass = TClassOf<TqxCustomEditViewInfo>;
//     using TqxEditButtonClass = TClassOf<TCollectionItem, TCollection*>;
//     TqxEditButtonClass c = TClassOf<...>::Of<TqxEditButton>();   // checked at compile time
//     TqxEditButtonClass d = FindClass(L"TqxEditButton");          // checked when converted
//     TCollectionItem* item = c.Create(collection);                // runs TqxEditButton(collection)
template <class Base, class... Args>
class TClassOf {
public:
    TClassOf() = default;
    TClassOf(std::nullptr_t) {}
    // From any class reference; raises EInvalidCast when the class is not a Base.
    TClassOf(TClass aClass) : class_(aClass) {
        if (aClass && !aClass->InheritsFrom(Base::StaticClass()))
            throw EInvalidCast(aClass->ClassName() + L" is not a " + Base::StaticClass()->ClassName());
    }
    // From a reference to a descendant class with the same construction.
    template <class D>
    requires(std::is_base_of_v<Base, D> && !std::is_same_v<Base, D>) TClassOf(TClassOf<D, Args...> other)
        : class_(other.ClassInfo()) {}

    // The reference to T; enters T's constructor T(Args...) when T has one.
    template <class T>
    static TClassOf Of() {
        static_assert(std::is_base_of_v<Base, T>, "T must descend from Base");
        if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, Args...>) {
            static const bool entered = [] {
                TClassInfo::TFactory<Args...> make = [](Args... args) -> TObject* {
                    return new T(std::forward<Args>(args)...);
                };
                T::StaticClass()->AddFactory(typeid(TClassInfo::TFactory<Args...>),
                                             reinterpret_cast<TClassInfo::TFactoryCode>(make));
                return true;
            }();
            (void)entered;
        }
        TClassOf result;
        result.class_ = T::StaticClass();
        return result;
    }

    TClass ClassInfo() const { return class_; }
    operator TClass() const { return class_; }
    explicit operator bool() const { return class_ != nullptr; }
    const String& ClassName() const { return class_->ClassName(); }
    bool InheritsFrom(TClass ancestor) const { return class_ && class_->InheritsFrom(ancestor); }
    friend bool operator==(const TClassOf& a, const TClassOf& b) { return a.class_ == b.class_; }
    friend bool operator==(const TClassOf& a, TClass b) { return a.class_ == b; }

    // A new instance of the referenced class (its AfterConstruction has run).
    // Raises EInvalidOperation for a nil reference or a class without that constructor.
    Base* Create(Args... args) const {
        if (!class_) throw EInvalidOperation(L"Cannot create an instance of a nil class");
        auto make = class_->template FindFactory<Args...>();
        if (!make) throw EInvalidOperation(L"Cannot create an instance of class " + class_->ClassName());
        TObject* object = make(std::forward<Args>(args)...);
        object->AfterConstruction();
        return static_cast<Base*>(object);
    }

    // The class-level operations of the referenced class.
    template <class Ops = Base>
    const Ops* ClassOps() const {
        return ::ClassOps<Ops>(class_);
    }

private:
    TClass class_ = nullptr;
};

// Name registry of classes (names compared without regard to case).
void RegisterClass(TClass aClass);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass aClass);
std::vector<TClass> RegisteredClasses();  // every registered class, in no set order
TClass GetClass(const String& name);      // nullptr when not registered
TClass FindClass(const String& name);     // raises EClassNotFound "Class %s not found"

// Type information of pointers to classes.
template <class T>
requires std::is_base_of_v<TObject, T>
const TTypeInfo* TypeInfoFor(T**) {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkClass;
        t.ClassOf = &T::StaticClass;
        return t;
    }();
    return &info;
}

// Name comparison of identifiers (ASCII case ignored), as all lookups by name use.
bool SameName(const String& a, const String& b);
// A hash of a name that agrees with SameName: names SameName finds equal hash alike.
size_t NameHash(const String& name);

#define QV_CLASS(Name, Parent)                                        \
public:                                                               \
    using inherited = Parent;                                         \
    static TClass StaticClass();                                      \
    TClass ClassType() const override { return Name::StaticClass(); } \
                                                                      \
public:
