// The dialogs module: the common dialogs, message boxes and input boxes
// for scripts. It comes after the report engine's module.
#pragma once

#include "script/core/script.h"

class TscMethodHelper;

namespace script_dialogs {

class TFunctions : public TscRTTIModule {
    QV_CLASS(TFunctions, TscRTTIModule)
public:
    explicit TFunctions(TscScript* AScript);

    Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
};

}  // namespace script_dialogs
