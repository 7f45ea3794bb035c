// The standard vocabulary of every script: base types, True, False, nil and
// Null, the string and array helpers, 64 functions in six categories and the
// variant type constants. The module is the first of the host-module list.
#pragma once

#include "script/core/script.h"

class TscMethodHelper;

namespace script_standard {

// Registers everything into its script when created; answers the calls of
// each category by upper-case function name.
class TFunctions : public TscRTTIModule {
    QV_CLASS(TFunctions, TscRTTIModule)
public:
    explicit TFunctions(TscScript* AScript);

    Variant CallConv(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant CallFormat(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant CallDate(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant CallString(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant CallMath(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant CallOther(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);

    const String CatConv = L"ctConv";
    const String CatFormat = L"ctFormat";
    const String CatDate = L"ctDate";
    const String CatString = L"ctString";
    const String CatMath = L"ctMath";
    const String CatOther = L"ctOther";
};

}  // namespace script_standard
