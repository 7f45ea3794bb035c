// Describing a class's published part. QV_DEFINE_CLASS(TFoo) { ... } gives the body
// a builder `c` (TClassBuilder<TFoo>&); each line declares or publishes one member.
//
// Declaring and publishing. A property is published by one class and enumerated,
// streamed and scripted exactly in the published list: the ancestors' published
// properties first, then the class's own in the order it publishes them. Base
// classes mostly declare (`Declare`: known by name, not published); each concrete
// class names the declared ones it publishes (`Publish`), in its own order, among
// properties of its own (`Property`: declared and published at once):
//
//   QV_DEFINE_CLASS(TControl) {                                       // base: declares
//       c.Property(L"Left", &TControl::Left, &TControl::SetLeft);    //   every control has it
//       c.Declare(L"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
//   }
//   QV_DEFINE_CLASS(TButton) {                                        // concrete: its list
//       c.Publish(L"Align");                                          //   a declared one
//       c.Property(L"Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
//       c.Publish(L"TabStop").Default(true);                          //   with its own default
//   }
//
// Publishing a name no ancestor declares stops the program at start-up, naming it.
// Refinements and other members:
//
//   c.Property(L"Caption", &TFoo::Caption, &TFoo::SetCaption);      // getter, setter
//   c.Property(L"Count", &TFoo::Count);                             // read-only
//   c.Property(L"Font", &TFoo::Font, &TFoo::SetFont);               // sub-object (TFont*)
//   c.Property(L"OnClick", &TFoo::OnClick, &TFoo::SetOnClick);      // event (TEvent<...>)
//   c.Property(L"Tag", &TFoo::FTag, &TFoo::FTag);                   // a field as getter/setter
//   c.Property(L"Color", ...).Type(TypeInfoTColor()).Default(clWindow);
//   c.Property(L"Width", ...).Stored(&TFoo::IsWidthStored);         // stored predicate
//   c.Property(L"Name", ...).Stored(false);
//   c.Method(L"ButtonClick", &TFoo::ButtonClick);                   // published method
//   c.Field(L"Button1", &TFoo::Button1);                            // published field (TButton*)
//   c.Constructor<TqxCustomEditProperties*>();                      // another factory shape
//   c.ClassOps<TFooClassOps>();  c.Singleton();                     // class-level operations
//
// Getters are member functions (const or not) returning the value, or fields; setters
// are member functions taking the value (by value or const reference) or fields;
// both may also be captureless callables taking (T*) / (T*, value). Members of base
// classes may be given. The value type decides the kind: bool and enumerations with
// names (QV_ENUM) -> enumeration; integers -> integer or int64; wchar_t/char ->
// character; TSet -> set; floating point -> float; String -> string; pointer to a
// TObject descendant -> class; TEvent -> method; Variant -> variant.
//
// Cost: a property is one table entry (TPropInfo) holding its accessors as bytes and
// two thunk pointers. The thunks are templates of the accessor types only, shared by
// every property whose accessors have the same types (all `bool (TControl::*)() const`
// getters use one), so publishing a property instantiates nothing new in most cases.
#pragma once

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "framework/rtl/events.h"
#include "framework/rtl/object.h"
#include "framework/rtl/variant.h"

namespace rtl_detail {

template <class V>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};

template <class V>
struct IsEvent : std::false_type {};
template <class Sig>
struct IsEvent<TEvent<Sig>> : std::true_type {};

template <class V>
constexpr bool IsOrdinal = std::is_integral_v<V> || std::is_enum_v<V> || IsSet<V>::value;

template <class V>
constexpr bool IsObjectPointer =
    std::is_pointer_v<V>&& std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>;

template <class V>
Int64 ToOrd(const V& v) {
    if constexpr (IsSet<V>::value)
        return static_cast<Int64>(v.Bits());
    else
        return static_cast<Int64>(v);
}

template <class V>
V FromOrd(Int64 v) {
    if constexpr (IsSet<V>::value)
        return V::FromBits(static_cast<std::uint64_t>(v));
    else if constexpr (std::is_same_v<V, bool>)
        return v != 0;
    else
        return static_cast<V>(v);
}

[[noreturn]] void RaiseWrongClass(const TPropInfo& prop, TObject* value);

// The common form of a kind's values, in which thunks pass them.
template <class V>
auto CarrierOf() {
    if constexpr (IsOrdinal<V>)
        return Int64{};
    else if constexpr (std::is_floating_point_v<V>)
        return Extended{};
    else if constexpr (IsObjectPointer<V>)
        return static_cast<TObject*>(nullptr);
    else if constexpr (IsEvent<V>::value)
        return TMethod{};
    else
        return V{};  // String, Variant
}
template <class V>
using Carrier = decltype(CarrierOf<V>());

template <class V>
Carrier<V> ToCarrier(const V& v) {
    if constexpr (IsOrdinal<V>)
        return ToOrd(v);
    else if constexpr (std::is_floating_point_v<V>)
        return static_cast<Extended>(v);
    else if constexpr (IsObjectPointer<V>)
        return const_cast<TObject*>(static_cast<const TObject*>(v));
    else if constexpr (IsEvent<V>::value)
        return v.Method();
    else
        return v;
}

// Strings and variants come as the carrier itself, not a copy of it.
template <class V>
decltype(auto) FromCarrier(const TPropInfo& prop, const Carrier<V>& c) {
    if constexpr (IsOrdinal<V>) {
        return FromOrd<V>(c);
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<V>(c);
    } else if constexpr (IsObjectPointer<V>) {
        V typed = dynamic_cast<V>(c);
        if (c && !typed) RaiseWrongClass(prop, c);
        return typed;
    } else if constexpr (IsEvent<V>::value) {
        return V(c);
    } else {
        return (c);
    }
}

// The class an accessor is called on: the class of a member pointer when that is a
// TObject descendant (so the thunks are shared by every class publishing the same
// member), else the described class.
template <class T, class F>
struct ReceiverOf {
    using type = T;
};
template <class T, class M, class C>
requires std::is_base_of_v<TObject, C>
struct ReceiverOf<T, M C::*> {
    using type = C;
};

template <class F>
void StoreCode(TPropInfo::TCode& code, const F& f) {
    static_assert(
        std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof(code.Bytes) && alignof(F) <= alignof(TPropInfo::TCode),
        "an accessor must be a member pointer or a captureless callable");
    ::new (static_cast<void*>(code.Bytes)) F(f);
}
template <class F>
const F& CodeOf(const TPropInfo::TCode& code) {
    return *std::launder(reinterpret_cast<const F*>(code.Bytes));
}

template <class F, class R>
decltype(auto) Call(const F& f, R* o) {
    if constexpr (std::is_member_function_pointer_v<F>)
        return (o->*f)();
    else if constexpr (std::is_member_object_pointer_v<F>)
        return (o->*f);
    else
        return f(o);
}

template <class R, class V, class G>
void ReadThunk(const TPropInfo& prop, TObject* o, void* value) {
    *static_cast<Carrier<V>*>(value) = ToCarrier<V>(Call(CodeOf<G>(prop.ReadCode), static_cast<R*>(o)));
}

template <class R, class V, class S>
void WriteThunk(const TPropInfo& prop, TObject* o, const void* value) {
    const S& s = CodeOf<S>(prop.WriteCode);
    R* target = static_cast<R*>(o);
    decltype(auto) v = FromCarrier<V>(prop, *static_cast<const Carrier<V>*>(value));
    if constexpr (std::is_member_function_pointer_v<S>)
        (target->*s)(std::forward<decltype(v)>(v));
    else if constexpr (std::is_member_object_pointer_v<S>)
        target->*s = std::forward<decltype(v)>(v);
    else
        s(target, std::forward<decltype(v)>(v));
}

template <class R, class F>
bool StoredThunk(const TPropInfo& prop, TObject* o) {
    return Call(CodeOf<F>(prop.StoredCode), static_cast<R*>(o));
}

}  // namespace rtl_detail

// Refines the property just declared or published.
class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo& prop) : prop_(prop) {}

    // The default value: an ordinal (bool, enumeration, integer, set), a float or a string.
    template <class V>
    TPropBuilder& Default(const V& value) {
        if constexpr (rtl_detail::IsOrdinal<V>)
            prop_.DefaultOrd = rtl_detail::ToOrd(value);
        else if constexpr (std::is_floating_point_v<V>)
            prop_.DefaultFloat = static_cast<Extended>(value);
        else
            prop_.DefaultStr = String(value);
        return *this;
    }
    // No default: an ordinal is always stored.
    TPropBuilder& NoDefault() {
        prop_.DefaultOrd.reset();
        prop_.DefaultFloat.reset();
        prop_.DefaultStr.reset();
        return *this;
    }
    TPropBuilder& Stored(bool stored) {
        prop_.StoredConst = stored;
        prop_.StoredFn = nullptr;
        return *this;
    }
    // A predicate: a member function `bool IsXStored() const` or a captureless callable (T*).
    template <class T, class F>
    TPropBuilder& StoredBy(F predicate) {
        rtl_detail::StoreCode(prop_.StoredCode, predicate);
        prop_.StoredFn = &rtl_detail::StoredThunk<typename rtl_detail::ReceiverOf<T, F>::type, F>;
        return *this;
    }
    template <class C>
    TPropBuilder& Stored(bool (C::*predicate)() const) {
        return StoredBy<C>(predicate);
    }
    // Publishes under another type descriptor of the same kind (an Integer as TColor).
    TPropBuilder& Type(const TTypeInfo* type);

private:
    TPropInfo& prop_;
};

// What the builder does that does not depend on the described class.
class TClassBuilderBase {
public:
    // Publishes a property this class or an ancestor declared (or published), as the
    // next of this class's list; a refinement applies to this class's entry only.
    TPropBuilder Publish(const wchar_t* name);
    // Publishes several in that order.
    void Publish(std::initializer_list<const wchar_t*> names);
    // Puts the whole published list, inherited entries included, in the order
    // named, for a class whose list interleaves its own properties with its
    // ancestors'. Every published name appears once.
    void PublishedOrder(std::initializer_list<const wchar_t*> names);

protected:
    explicit TClassBuilderBase(TClassInfo* info) : info_(info) {}
    TPropInfo& NewProp(const wchar_t* name, const TTypeInfo* type);
    TPropBuilder AddPublished(TPropInfo& prop);
    TPropBuilder AddDeclared(TPropInfo& prop);

    TClassInfo* info_;
};

template <class T>
class TClassBuilder : public TClassBuilderBase {
public:
    using TClassBuilderBase::Publish;

    // Declares and publishes a property of this class.
    template <class G, class S = std::nullptr_t>
    TPropBuilder Property(const wchar_t* name, G getter, S setter = nullptr) {
        return AddPublished(Make(name, getter, setter));
    }
    // Declares a property that descendants publish by name.
    template <class G, class S = std::nullptr_t>
    TPropBuilder Declare(const wchar_t* name, G getter, S setter = nullptr) {
        return AddDeclared(Make(name, getter, setter));
    }

    template <class C, class R, class... Args>
    requires std::is_base_of_v<C, T> TClassBuilder& Method(const wchar_t* name, R (C::*method)(Args...)) {
        info_->methods_.push_back({name, MethodCodeOf(method), &typeid(R(Args...))});
        return *this;
    }

    template <class C, class F>
    requires(std::is_base_of_v<C, T>&& std::is_base_of_v<TObject, F>) TClassBuilder& Field(const wchar_t* name,
                                                                                           F* C::*field) {
        TFieldEntry entry;
        entry.Name = name;
        entry.FieldClass = F::StaticClass();
        entry.Set = [field](TObject* o, TObject* v) { static_cast<T*>(o)->*field = dynamic_cast<F*>(v); };
        entry.Get = [field](TObject* o) -> TObject* { return static_cast<T*>(o)->*field; };
        info_->fields_.push_back(std::move(entry));
        return *this;
    }

    template <class... Args>
    TClassBuilder& Constructor() {
        static_assert(std::is_constructible_v<T, Args...>);
        AddFactory<Args...>();
        return *this;
    }

    // Class-level operations: one immutable Ops (a TObject descendant) for the class
    // and the descendants that name none of their own.
    template <class Ops>
    TClassBuilder& ClassOps() {
        static_assert(std::is_base_of_v<TObject, Ops>);
        info_->classOps_ = []() -> const TObject* {
            static const Ops ops;
            return &ops;
        };
        return *this;
    }
    // The class is its own class-level operations (painter classes).
    TClassBuilder& Singleton() { return ClassOps<T>(); }

    // Builds the descriptor; run once by QV_DEFINE_CLASS.
    static const TClassInfo* Build(const wchar_t* name, TClass parent, void (*describe)(TClassBuilder&)) {
        auto* info = new TClassInfo;  // lives as long as the process
        info->name_ = name;
        info->parent_ = parent;
        if (parent) info->props_ = parent->props_;
        TClassBuilder builder(info);
        if constexpr (!std::is_abstract_v<T>) {
            if constexpr (std::is_default_constructible_v<T>) builder.template AddFactory<>();
            if constexpr (std::is_constructible_v<T, TComponent*>) builder.template AddFactory<TComponent*>();
            if constexpr (std::is_constructible_v<T, TCollection*>) builder.template AddFactory<TCollection*>();
            if constexpr (std::is_constructible_v<T, TPersistent*>) builder.template AddFactory<TPersistent*>();
        }
        describe(builder);
        return info;
    }

private:
    explicit TClassBuilder(TClassInfo* info) : TClassBuilderBase(info) {}

    template <class G, class S>
    TPropInfo& Make(const wchar_t* name, const G& getter, const S& setter) {
        using V = std::remove_cvref_t<decltype(rtl_detail::Call(getter, static_cast<T*>(nullptr)))>;
        static_assert(rtl_detail::IsOrdinal<V> || std::is_floating_point_v<V> || std::is_same_v<V, String> ||
                          rtl_detail::IsObjectPointer<V> || rtl_detail::IsEvent<V>::value || std::is_same_v<V, Variant>,
                      "unsupported published property type");
        using RG = typename rtl_detail::ReceiverOf<T, G>::type;
        static_assert(std::is_base_of_v<RG, T>, "the getter is no member of the class or its ancestors");
        TPropInfo& prop = NewProp(name, TypeInfoOf<V>());
        rtl_detail::StoreCode(prop.ReadCode, getter);
        prop.Read = &rtl_detail::ReadThunk<RG, V, G>;
        if constexpr (!std::is_null_pointer_v<S>) {
            using RS = typename rtl_detail::ReceiverOf<T, S>::type;
            static_assert(std::is_base_of_v<RS, T>, "the setter is no member of the class or its ancestors");
            rtl_detail::StoreCode(prop.WriteCode, setter);
            prop.Write = &rtl_detail::WriteThunk<RS, V, S>;
        }
        return prop;
    }

    template <class... Args>
    void AddFactory() {
        TClassInfo::TFactory<Args...> make = [](Args... args) -> TObject* {
            return new T(std::forward<Args>(args)...);
        };
        info_->AddFactory(typeid(TClassInfo::TFactory<Args...>), reinterpret_cast<TClassInfo::TFactoryCode>(make));
    }
};

template <class T>
struct TClassParentOf {
    static TClass Get() {
        if constexpr (std::is_void_v<typename T::inherited>)
            return nullptr;
        else
            return T::inherited::StaticClass();
    }
};

#define QV_WIDEN_(text) L##text
#define QV_WIDEN(text) QV_WIDEN_(text)

// Defines Name::StaticClass() and registers the class by name; the block that
// follows describes its published part through `c`.
#define QV_DEFINE_CLASS(Name)                                                                                  \
    static void QvDescribeClass_##Name(TClassBuilder<Name>& c);                                                \
    TClass Name::StaticClass() {                                                                               \
        static const TClassInfo* const info =                                                                  \
            TClassBuilder<Name>::Build(QV_WIDEN(#Name), TClassParentOf<Name>::Get(), &QvDescribeClass_##Name); \
        return info;                                                                                           \
    }                                                                                                          \
    [[maybe_unused]] static const bool qvClassRegistered_##Name = (RegisterClass(Name::StaticClass()), true);  \
    static void QvDescribeClass_##Name([[maybe_unused]] TClassBuilder<Name>& c)
