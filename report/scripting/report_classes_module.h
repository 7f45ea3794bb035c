// The report engine's host module: the report's constants, enumerations and
// sets, its classes with the members their published properties do not give,
// and a few global functions. The report's main script makes it with the other
// modules; its expression script reaches it through that script.
#pragma once

#include <map>
#include <memory>

#include "script/core/script.h"

class TList;
class TscMethodHelper;

namespace report_classes {

class TFunctions : public TscRTTIModule {
    QV_CLASS(TFunctions, TscRTTIModule)
public:
    explicit TFunctions(TscScript* AScript);
    ~TFunctions() override;

    Variant CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller);
    Variant ReadProperty(TObject* Instance, TClass ClassType, const String& PropName);
    void WriteProperty(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value);

private:
    // The lists a component's Objects and AllObjects give, refilled at each read.
    TList* ObjectList(const TObject* Component, bool All);
    std::map<std::pair<const TObject*, bool>, std::unique_ptr<TList>> objectLists_;
};

}  // namespace report_classes
