/*
 * Turns a script's read or write of an automation member into one late-bound call: the parameters
 * are emptied into an argument list, then the object is taken out of PreviousValue, so both must
 * be set anew before each run.
 */
#include "script/core/ole_helper.h"

#include "framework/rtl/class_builder.h"

QV_DEFINE_CLASS(TscOLEHelper) {}

TscOLEHelper::TscOLEHelper(const String& name, Integer argumentCount) : TscCustomHelper(name, L"Variant", tcVariant) {
    for (Integer i = 0; i < argumentCount; ++i) Add(new TscParamItem(String(), false, false, L"Variant", tcVariant));
}

std::vector<Variant> TscOLEHelper::ArgumentValues() {
    std::vector<Variant> values;
    values.reserve(static_cast<size_t>(Count()));
    for (Integer i = 0; i < Count(); ++i) {
        TscParamItem* param = Params(i);
        values.push_back(param->GetValue());
        // The helper keeps no object of the call alive after it.
        param->Value = Null;
    }
    return values;
}

Variant TscOLEHelper::GetValue() { return DispatchCall(ArgumentValues(), ikMethod); }

void TscOLEHelper::SetValue(const Variant& value) {
    std::vector<Variant> arguments = ArgumentValues();
    // The stored value goes last: writing 5 to Item(2) passes 2, then 5.
    arguments.push_back(value);
    DispatchCall(arguments, ikPropertyPut);
}

Variant TscOLEHelper::DispatchCall(const std::vector<Variant>& arguments, TInvokeKind kind) {
    const Variant object = PreviousValue;
    // Cleared before the call, so the helper keeps no reference to the object even when the call
    // raises.
    PreviousValue = Null;
    IDispatch* dispatch = object.Type() == varDispatch ? object.AsDispatch() : nullptr;
    return DispatchInvoke(dispatch, Name(), kind, arguments, ResultUsed && kind != ikPropertyPut);
}
