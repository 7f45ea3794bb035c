/*
 * Reads components from form resources in the running program, walking the class chain so that a
 * descendant's resource is applied over those of its ancestors.
 */
#include "framework/rtl/form_resources.h"

#include <windows.h>

#include "framework/rtl/form_text.h"

bool ReadComponentResource(TComponent* Instance, const String& ResourceName) {
    HMODULE module = GetModuleHandleW(nullptr);
    // A missing resource is an ordinary case, answered before a stream is opened.
    if (!FindResourceW(module, ResourceName.c_str(), RT_RCDATA)) return false;
    TResourceStream stream(module, ResourceName, RT_RCDATA);
    try {
        ReadComponentFromStream(&stream, Instance);
    } catch (const EReadError& e) {
        throw EReadError(L"Form resource " + ResourceName + L": " + e.Message());
    }
    return true;
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
    std::vector<TClass> chain;
    for (TClass c = Instance->ClassType(); c && c != RootAncestor && c != TComponent::StaticClass();
         c = c->ClassParent())
        chain.push_back(c);
    bool found = false;
    // The chain was collected from the class upwards, hence the reverse walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (ReadComponentResource(Instance, (*it)->ClassName())) found = true;
    return found;
}
