// The forms module: controls, forms and the application with their events
// for scripts.
#pragma once

#include "script/core/script.h"

class TscMethodHelper;

namespace script_forms {

class TFunctions : public TscRTTIModule {
    QV_CLASS(TFunctions, TscRTTIModule)
public:
    explicit TFunctions(TscScript* AScript);

    Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant ReadProperty(TObject* Instance, TClass ClassType, const String& PropName);
    void WriteProperty(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);
};

}  // namespace script_forms
