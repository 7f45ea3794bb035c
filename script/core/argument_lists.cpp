/*
 * Turns typed host arguments into script values, and script values into the argument list that the
 * formatting functions take, with ToFormatArg choosing the formatting kind of each element from
 * its variant type.
 */
#include "script/core/argument_lists.h"

#include "script/core/symbols.h"

Variant ArgToVariant(const TscArg& arg) {
    switch (arg.kind_) {
    case TscArg::akInteger: return static_cast<Integer>(arg.integer_);
    case TscArg::akObject: return ObjectToVariant(static_cast<const TObject*>(arg.pointer_));
    case TscArg::akBoolean: return arg.integer_ != 0;
    case TscArg::akChar:
    case TscArg::akString: return arg.string_;
    case TscArg::akFloat: return static_cast<double>(arg.float_);
    case TscArg::akCurrency: return arg.currency_;
    case TscArg::akVariant: return arg.variant_;
    default: return Null;
    }
}

namespace {

FormatArg ToFormatArg(const Variant& value) {
    switch (VarType(value)) {
    case varSmallint:
    case varInteger:
    case varByte:
    case varShortInt:
    case varWord:
    case varLongWord: return FormatArg(value.AsInt64());
    case varBoolean: return FormatArg(value.AsBoolean() ? 1 : 0);
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: return FormatArg(static_cast<Extended>(value.AsDouble()));
    case varInt64: return FormatArg(static_cast<long long>(value.AsInt64()));
    // Strings land here too, along with Null and any other kind without a case above, so the
    // formatter receives text for them.
    default: return FormatArg(VarToStr(value));
    }
}

}  // namespace

std::vector<FormatArg> VariantsToArgs(const Variant& values) {
    std::vector<FormatArg> args;
    if (!VarIsArray(values)) {
        args.push_back(ToFormatArg(values));
        return args;
    }
    const Integer low = VarArrayLowBound(values, 1);
    const Integer high = VarArrayHighBound(values, 1);
    if (high >= low) args.reserve(static_cast<size_t>(high - low + 1));
    // Bounds of 0 and -1, an empty array, skip both the reserve and this loop and give an empty
    // list.
    for (Integer i = low; i <= high; ++i) args.push_back(ToFormatArg(values.GetElement({i})));
    return args;
}

void FreeArgs(std::vector<FormatArg>& args) {
    // clear() destroys the elements but keeps the capacity; shrink_to_fit then asks for that
    // memory back.
    args.clear();
    args.shrink_to_fit();
}
