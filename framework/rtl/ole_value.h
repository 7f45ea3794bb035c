// The variant code's own helpers around automation VARIANTs (variant.cpp, variant_ops.cpp).
#pragma once

#include "framework/rtl/win32.h"
#include <oleauto.h>

#include "framework/rtl/variant.h"

// Owns an automation VARIANT for the length of a call.
struct TOleValue {
    VARIANT value;
    TOleValue() { VariantInit(&value); }
    explicit TOleValue(const Variant& source) {
        VariantInit(&value);
        source.ToOle(reinterpret_cast<tagVARIANT&>(value));
    }
    ~TOleValue() { VariantClear(&value); }
    TOleValue(const TOleValue&) = delete;
    TOleValue& operator=(const TOleValue&) = delete;
    Variant Get() const { return Variant::FromOle(reinterpret_cast<const tagVARIANT&>(value)); }
};

[[noreturn]] inline void RaiseInvalidVariantOp() { throw EVariantInvalidOpError(L"Invalid variant operation"); }
