// Describing a class's published part. QV_DEFINE_CLASS(TFoo) { ... } gives the body
// a builder `c` (TClassBuilder<TFoo>&); each call publishes one member, in order:
//
//   c.Property(L"Caption", &TFoo::Caption, &TFoo::SetCaption);      // getter, setter
//   c.Property(L"Enabled", &TFoo::Enabled, &TFoo::SetEnabled).Default(true);
//   c.Property(L"Count", &TFoo::Count);                             // read-only
//   c.Property(L"Font", &TFoo::Font, &TFoo::SetFont);               // sub-object (TFont*)
//   c.Property(L"Source", &TFoo::Source, &TFoo::SetSource);         // component reference
//   c.Property(L"OnClick", &TFoo::OnClick, &TFoo::SetOnClick);      // event (TEvent<...>)
//   c.Property(L"Tag", &TFoo::FTag, &TFoo::FTag);                   // a field as getter/setter
//   c.Property(L"Color", &TFoo::Color, &TFoo::SetColor).Type(TypeInfoTColor).Default(clWindow);
//   c.Property(L"Width", ...).Stored(&TFoo::IsWidthStored);         // stored predicate
//   c.Property(L"Name", ...).Stored(false);
//   c.Method(L"ButtonClick", &TFoo::ButtonClick);                   // published method
//   c.Field(L"Button1", &TFoo::Button1);                            // published field (TButton*)
//   c.Constructor<TqxCustomEditProperties*>();                      // another factory shape
//   c.ClassOps<TFooClassOps>();  c.Singleton();                     // class-level operations
//
// Getters are member functions (const or not) returning the value, or fields; setters
// are member functions taking the value (by value or const reference) or fields;
// both may also be any callable taking (T*) / (T*, value). Members of base classes
// may be given (publishing an inherited property). The value type decides the kind:
// bool and enumerations with names (QV_ENUM) -> enumeration; integers -> integer or
// int64; wchar_t/char -> character; TSet -> set; floating point -> float; String ->
// string; pointer to a TObject descendant -> class; TEvent -> method.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "framework/rtl/events.h"
#include "framework/rtl/object.h"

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
    std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>;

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

[[noreturn]] void RaiseReadOnly(const TPropInfo& prop);
[[noreturn]] void RaiseWriteOnly(const TPropInfo& prop);
[[noreturn]] void RaiseWrongClass(const TPropInfo& prop, TObject* value);

template <class T, class V, class G, class S>
class TPropAccessImpl final : public TPropAccess {
public:
    TPropAccessImpl(const TPropInfo& prop, G getter, S setter)
        : prop_(prop), get_(std::move(getter)), set_(std::move(setter)) {}

    Int64 GetOrd(TObject* o) const override {
        if constexpr (IsOrdinal<V>) return ToOrd(Read(o));
        else return TPropAccess::GetOrd(o);
    }
    void SetOrd(TObject* o, Int64 v) const override {
        if constexpr (IsOrdinal<V>) Write(o, FromOrd<V>(v));
        else TPropAccess::SetOrd(o, v);
    }
    Extended GetFloat(TObject* o) const override {
        if constexpr (std::is_floating_point_v<V>) return static_cast<Extended>(Read(o));
        else return TPropAccess::GetFloat(o);
    }
    void SetFloat(TObject* o, Extended v) const override {
        if constexpr (std::is_floating_point_v<V>) Write(o, static_cast<V>(v));
        else TPropAccess::SetFloat(o, v);
    }
    String GetStr(TObject* o) const override {
        if constexpr (std::is_same_v<V, String>) return Read(o);
        else return TPropAccess::GetStr(o);
    }
    void SetStr(TObject* o, const String& v) const override {
        if constexpr (std::is_same_v<V, String>) Write(o, v);
        else TPropAccess::SetStr(o, v);
    }
    TObject* GetObject(TObject* o) const override {
        if constexpr (IsObjectPointer<V>) return const_cast<TObject*>(static_cast<const TObject*>(Read(o)));
        else return TPropAccess::GetObject(o);
    }
    void SetObject(TObject* o, TObject* v) const override {
        if constexpr (IsObjectPointer<V>) {
            using P = std::remove_cv_t<std::remove_pointer_t<V>>;
            P* typed = dynamic_cast<P*>(v);
            if (v && !typed) RaiseWrongClass(prop_, v);
            Write(o, typed);
        } else {
            TPropAccess::SetObject(o, v);
        }
    }
    TMethod GetMethod(TObject* o) const override {
        if constexpr (IsEvent<V>::value) return Read(o).Method();
        else return TPropAccess::GetMethod(o);
    }
    void SetMethod(TObject* o, const TMethod& v) const override {
        if constexpr (IsEvent<V>::value) Write(o, V(v));
        else TPropAccess::SetMethod(o, v);
    }

private:
    V Read(TObject* o) const {
        if constexpr (std::is_null_pointer_v<G>) {
            RaiseWriteOnly(prop_);
        } else {
            return std::invoke(get_, static_cast<T*>(o));
        }
    }
    void Write(TObject* o, V v) const {
        if constexpr (std::is_null_pointer_v<S>)
            RaiseReadOnly(prop_);
        else if constexpr (std::is_member_object_pointer_v<S>)
            std::invoke(set_, static_cast<T*>(o)) = std::move(v);
        else
            std::invoke(set_, static_cast<T*>(o), std::move(v));
    }

    const TPropInfo& prop_;
    G get_;
    S set_;
};

}  // namespace rtl_detail

// Refines the property just published.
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
    // A predicate: a member function `bool IsXStored() const` or any callable (T*).
    template <class T, class F>
    TPropBuilder& StoredBy(F predicate) {
        prop_.StoredFn = [predicate](TObject* o) { return std::invoke(predicate, static_cast<T*>(o)); };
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

template <class T>
class TClassBuilder {
public:
    template <class G, class S = std::nullptr_t>
    TPropBuilder Property(const wchar_t* name, G getter, S setter = nullptr) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, T*>>;
        static_assert(rtl_detail::IsOrdinal<V> || std::is_floating_point_v<V> || std::is_same_v<V, String> ||
                          rtl_detail::IsObjectPointer<V> || rtl_detail::IsEvent<V>::value,
                      "unsupported published property type");
        auto prop = std::make_unique<TPropInfo>();
        prop->Name = name;
        prop->PropType = TypeInfoOf<V>();
        prop->DeclaringClass = info_;
        prop->Readable = true;
        prop->Writable = !std::is_null_pointer_v<S>;
        prop->Access = std::make_unique<rtl_detail::TPropAccessImpl<T, V, G, S>>(*prop, std::move(getter),
                                                                                 std::move(setter));
        return TPropBuilder(Add(std::move(prop)));
    }

    template <class C, class R, class... Args>
        requires std::is_base_of_v<C, T>
    TClassBuilder& Method(const wchar_t* name, R (C::*method)(Args...)) {
        info_->methods_.push_back({name, MethodCodeOf(method), &typeid(R(Args...))});
        return *this;
    }

    template <class C, class F>
        requires(std::is_base_of_v<C, T> && std::is_base_of_v<TObject, F>)
    TClassBuilder& Field(const wchar_t* name, F* C::*field) {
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
    explicit TClassBuilder(TClassInfo* info) : info_(info) {}

    TPropInfo& Add(std::unique_ptr<TPropInfo> prop) {
        TPropInfo& added = *prop;
        bool replaced = false;
        for (auto& existing : info_->props_) {
            if (SameName(existing->Name, added.Name)) {
                existing = &added;
                replaced = true;
                break;
            }
        }
        if (!replaced) info_->props_.push_back(&added);
        info_->ownProps_.push_back(std::move(prop));
        return added;
    }

    template <class... Args>
    void AddFactory() {
        TClassInfo::TFactory<Args...> make = [](Args... args) -> TObject* {
            return new T(std::forward<Args>(args)...);
        };
        info_->AddFactory(typeid(TClassInfo::TFactory<Args...>), reinterpret_cast<TClassInfo::TFactoryCode>(make));
    }

    TClassInfo* info_;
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
#define QV_DEFINE_CLASS(Name)                                                           \
    static void QvDescribeClass_##Name(TClassBuilder<Name>& c);                          \
    TClass Name::StaticClass() {                                                         \
        static const TClassInfo* const info = TClassBuilder<Name>::Build(               \
            QV_WIDEN(#Name), TClassParentOf<Name>::Get(), &QvDescribeClass_##Name);      \
        return info;                                                                     \
    }                                                                                    \
    [[maybe_unused]] static const bool qvClassRegistered_##Name =                        \
        (RegisterClass(Name::StaticClass()), true);                                      \
    static void QvDescribeClass_##Name([[maybe_unused]] TClassBuilder<Name>& c)
