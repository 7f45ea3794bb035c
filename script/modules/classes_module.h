// The classes module: lists, string lists, collections, streams, components and
// the script engine's XML classes for scripts. Second in the module list.
#pragma once

#include "script/core/script.h"

class TscMethodHelper;

namespace script_classes {

class TFunctions : public TscRTTIModule {
    QV_CLASS(TFunctions, TscRTTIModule)
public:
    explicit TFunctions(TscScript* AScript);

    Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant ReadProperty(TObject* Instance, TClass ClassType, const String& PropName);
    void WriteProperty(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);
};

}  // namespace script_classes
