// Stand-in for the object model until it lands in the runtime library.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "framework/rtl/system.h"

// Gives objects a common polymorphic root, binds an object and its member function into a callable
// event, and packs enumerators into a 64-bit mask. Events pass their sender as a TObject pointer,
// so one handler signature serves senders of different classes.
class TObject {
public:
    virtual ~TObject() = default;
};

class TPersistent : public TObject {
public:
    virtual void Assign(TPersistent* source);
};

// Ignores its argument, null included; copying happens only in overrides.
inline void TPersistent::Assign(TPersistent*) {}

class TNotifyEvent {
public:
    TNotifyEvent() = default;
    // Captures the raw object pointer without owning it, so the object must outlive this event and
    // its copies.
    template <typename T>
    TNotifyEvent(T* object, void (T::*method)(TObject*))
        : code_([object, method](TObject* sender) { (object->*method)(sender); }) {}
    explicit operator bool() const { return static_cast<bool>(code_); }
    // An empty event throws std::bad_function_call here; test it with the bool conversion first.
    void operator()(TObject* sender) const { code_(sender); }

private:
    std::function<void(TObject*)> code_;
};

template <typename E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values) {
        for (E value : values) bits_ |= Bit(value);
    }
    // Keeps the mask unfiltered: bits matching no enumerator still count in Empty and ==.
    static constexpr TSet FromBits(std::uint64_t bits) {
        TSet set;
        set.bits_ = bits;
        return set;
    }
    constexpr std::uint64_t Bits() const { return bits_; }
    constexpr bool Contains(E value) const { return (bits_ & Bit(value)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TSet& Include(E value) { bits_ |= Bit(value); return *this; }
    constexpr TSet& Exclude(E value) { bits_ &= ~Bit(value); return *this; }
    friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    // The enumerator's value is the shift count, so it must lie within 0 to 63: value 3 gives mask
    // 8.
    static constexpr std::uint64_t Bit(E value) { return std::uint64_t{1} << static_cast<unsigned>(value); }
    std::uint64_t bits_ = 0;
};
