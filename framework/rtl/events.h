// Events: object-method closures. An event holds an object and one of its member
// functions; it is empty by default, copyable and comparable (same object and same
// member function), and calling an empty event does nothing (a non-void result is
// then value-initialised). `var` parameters are references.
//
//     using TqxEditValidateEvent = TEvent<void(TObject* Sender, Variant& DisplayValue,
//                                              TCaption& ErrorText, bool& Error)>;
//     TNotifyEvent OnChange;                               // member of the class
//     OnChange = TNotifyEvent(this, &TfMainFrm::EditChange);
//     if (OnChange.Assigned()) OnChange(this);
//
// Published events are properties like any other (class_builder.h); the form reader
// binds them by the name of a published method of the form (signature checked).
#pragma once

#include <bit>
#include <type_traits>
#include <utility>

#include "framework/rtl/object.h"

template <class Signature>
class TEvent;

template <class R, class... Args>
class TEvent<R(Args...)> {
public:
    using Signature = R(Args...);
    using Code = R (TObject::*)(Args...);

    TEvent() = default;
    TEvent(std::nullptr_t) {}
    template <class C>
    requires std::is_base_of_v<TObject, C> TEvent(C* object, R (C::*method)(Args...))
        : data_(object), code_(object && method ? static_cast<Code>(method) : nullptr) {
        if (!code_) data_ = nullptr;
    }
    // From an untyped value; raises EInvalidCast when its signature is another one.
    explicit TEvent(const TMethod& method) {
        if (method.Signature && *method.Signature != typeid(Signature))
            throw EInvalidCast(L"Event handler of another signature");
        if (method.Assigned()) {
            data_ = method.Data;
            code_ = std::bit_cast<Code>(method.Code);
        }
    }

    bool Assigned() const { return data_ != nullptr; }
    explicit operator bool() const { return Assigned(); }
    TObject* Data() const { return data_; }

    TMethod Method() const {
        TMethod m;
        if (data_) {
            m.Data = data_;
            m.Code = std::bit_cast<TMethodCode>(code_);
            m.Signature = &typeid(Signature);
        }
        return m;
    }

    R operator()(Args... args) const {
        if (!data_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return (data_->*code_)(std::forward<Args>(args)...);
    }

    friend bool operator==(const TEvent& a, const TEvent& b) {
        return a.data_ == b.data_ && (a.data_ == nullptr || a.code_ == b.code_);
    }

private:
    TObject* data_ = nullptr;
    Code code_ = nullptr;
};

// Type information of events: kind tkMethod with the event's signature.
template <class Sig>
const TTypeInfo* TypeInfoFor(TEvent<Sig>*) {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkMethod;
        t.TypeName = L"TMethod";
        t.Signature = &typeid(Sig);
        return t;
    }();
    return &info;
}

using TNotifyEvent = TEvent<void(TObject* Sender)>;

// The untyped code of a member function, as published method tables keep it.
template <class C, class R, class... Args>
requires std::is_base_of_v<TObject, C> TMethodCode MethodCodeOf(R (C::*method)(Args...)) {
    return std::bit_cast<TMethodCode>(static_cast<R (TObject::*)(Args...)>(method));
}
