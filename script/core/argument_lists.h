// Conversions between script values and argument lists: the typed arguments
// that host event bridges pass to script handlers, and the argument lists that
// the formatting functions take.
#pragma once

#include <vector>

#include "framework/rtl/currency.h"
#include "framework/rtl/format.h"
#include "framework/rtl/object.h"
#include "framework/rtl/system.h"
#include "framework/rtl/variant.h"

struct IUnknown;

// One argument of an array of typed values. Text is UTF-16 throughout, so
// there is one character kind and one string kind.
class TscArg {
public:
    enum TKind {
        akInteger,
        akBoolean,
        akChar,
        akFloat,
        akString,
        akObject,
        akPointer,
        akClass,
        akCurrency,
        akVariant,
        akInterface,
        akInt64
    };

    TscArg(int value) : kind_(akInteger), integer_(value) {}
    TscArg(bool value) : kind_(akBoolean), integer_(value) {}
    TscArg(WideChar value) : kind_(akChar), string_(1, value) {}
    TscArg(double value) : kind_(akFloat), float_(value) {}
    TscArg(long double value) : kind_(akFloat), float_(value) {}
    TscArg(const String& value) : kind_(akString), string_(value) {}
    TscArg(const wchar_t* value) : kind_(akString), string_(value ? value : L"") {}
    TscArg(TObject* value) : kind_(akObject), pointer_(value) {}
    TscArg(const void* value) : kind_(akPointer), pointer_(value) {}
    TscArg(TClass value) : kind_(akClass), pointer_(value) {}
    TscArg(Currency value) : kind_(akCurrency), currency_(value) {}
    TscArg(const Variant& value) : kind_(akVariant), variant_(value) {}
    TscArg(IUnknown* value) : kind_(akInterface), pointer_(value) {}
    TscArg(long long value) : kind_(akInt64), integer_(value) {}

    TKind Kind() const { return kind_; }

private:
    friend Variant ArgToVariant(const TscArg& arg);

    TKind kind_;
    Int64 integer_ = 0;
    Extended float_ = 0;
    String string_;
    const void* pointer_ = nullptr;
    Currency currency_;
    Variant variant_;
};

// Integer and object arguments give an Integer (the object as its reference,
// ObjectToVariant), Boolean a Boolean, a character a one-character string, a
// float a float, a string a string, a currency a currency, a variant a copy;
// pointer, class, interface and 64-bit arguments give Null.
Variant ArgToVariant(const TscArg& arg);

// One formatting argument per element of a one-dimensional variant array (a
// single value for a value that is no array): integer kinds and Booleans (as
// 0 or 1) become integers, float kinds, currency and dates floats, strings
// strings (whole), 64-bit integers 64-bit integers, and any other value its text.
std::vector<FormatArg> VariantsToArgs(const Variant& values);
// Releases an argument list made by VariantsToArgs.
void FreeArgs(std::vector<FormatArg>& args);
