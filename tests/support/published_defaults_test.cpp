// Every registered class of the program (each area's test program compiles this
// file in, so a class added to an area later is swept too): a freshly created
// object holds the declared default of each of its published properties. The form writer leaves out values equal to
// their default, so a default that is not the fresh value loses that value from saved forms.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

#include "framework/rtl/collection.h"
#include "framework/rtl/component.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/variant.h"

namespace {

// Process-wide objects that exist once and are made by the start-up, not by forms.
const std::set<String> kNotCreatedHere = {L"TApplication", L"TScreen", L"TMonitor"};

// A font always has a name and none is its default: the writer writes it whatever
// it is (the system's dialog font on a new font, never empty). A report's creation
// and change dates are the time it was made, never a fixed default.
bool AlwaysWritten(const TPropInfo* prop) {
    const String& owner = prop->DeclaringClass->ClassName();
    return (prop->Name == L"Name" && owner == L"TFont") ||
           ((prop->Name == L"CreateDate" || prop->Name == L"LastChange") && owner == L"TrpReportOptions");
}

// Forms and modules with a form resource (of their own or an ancestor's) start as
// designed, and are written against that design, not against their defaults.
bool StartsFromResource(TClass aClass) {
    for (TClass c = aClass; c; c = c->ClassParent())
        if (FindResourceW(nullptr, c->ClassName().c_str(), RT_RCDATA)) return true;
    return false;
}

TObject* CreateFresh(TClass aClass) {
    TObject* object = nullptr;
    if (auto make = aClass->FindFactory<TComponent*>())
        object = make(nullptr);
    else if (auto make = aClass->FindFactory<>())
        object = make();
    else if (auto make = aClass->FindFactory<TCollection*>())
        object = make(nullptr);
    else if (auto make = aClass->FindFactory<TPersistent*>())
        object = make(nullptr);
    if (object) object->AfterConstruction();
    return object;
}

String ValueText(TObject* instance, const TPropInfo* prop) {
    switch (prop->Kind()) {
    case tkFloat: return std::to_wstring(static_cast<double>(GetFloatProp(instance, prop)));
    case tkString: return L"'" + GetStrProp(instance, prop) + L"'";
    case tkEnumeration: return GetEnumProp(instance, prop);
    case tkSet: return GetSetProp(instance, prop, true);
    default: return std::to_wstring(GetOrdProp(instance, prop));
    }
}

String DefaultText(const TPropInfo* prop) {
    switch (prop->Kind()) {
    case tkFloat: return std::to_wstring(static_cast<double>(prop->DefaultFloat.value_or(0)));
    case tkString: return L"'" + prop->DefaultStr.value_or(String()) + L"'";
    case tkEnumeration: return prop->PropType->EnumName(*prop->DefaultOrd);
    case tkSet: return SetToString(prop->PropType, *prop->DefaultOrd, true);
    default: return std::to_wstring(*prop->DefaultOrd);
    }
}

// Whether the writer compares the property with a default: an ordinal with a declared
// one, every float and string (their default is 0 or empty when none is declared).
bool HasDefault(const TPropInfo* prop) {
    switch (prop->Kind()) {
    case tkFloat:
    case tkString: return true;
    case tkClass:
    case tkMethod:
    case tkVariant:
    case tkUnknown: return false;
    default: return prop->DefaultOrd.has_value();
    }
}

// Checks `instance`'s properties and those of the sub-objects it owns (which the
// writer writes nested), adding a line per mismatch.
void CheckDefaults(TObject* instance, const String& path, int depth, std::vector<String>& faults) {
    for (const TPropInfo* prop : GetPropList(instance)) {
        if (!prop->Readable || !IsStoredProp(instance, prop)) continue;
        if (prop->Kind() == tkClass) {
            TObject* sub = GetObjectProp(instance, prop);
            // Component references are not written nested; sub-objects are.
            if (sub && depth < 4 && !dynamic_cast<TComponent*>(sub))
                CheckDefaults(sub, path + prop->Name + L".", depth + 1, faults);
            continue;
        }
        if (!HasDefault(prop) || AlwaysWritten(prop) || IsDefaultPropValue(instance, prop)) continue;
        faults.push_back(path + prop->Name + L": new object has " + ValueText(instance, prop) + L", declared default " +
                         DefaultText(prop));
    }
}

TEST(PublishedDefaults, EveryRegisteredClassStartsAtItsDeclaredDefaults) {
    int swept = 0;
    for (TClass aClass : RegisteredClasses()) {
        if (kNotCreatedHere.count(aClass->ClassName()) || StartsFromResource(aClass)) continue;
        // Abstract classes have no factory: forms cannot create them either.
        std::unique_ptr<TObject> object;
        try {
            object.reset(CreateFresh(aClass));
        } catch (const Exception& e) {
            // A class that needs more around it (an MDI child needs its frame) is
            // named, so a class the sweep cannot reach is seen.
            std::printf("Not swept: %s (%s)\n", ToUtf8(aClass->ClassName()).c_str(), ToUtf8(e.Message()).c_str());
            continue;
        }
        if (!object) continue;
        ++swept;
        std::vector<String> faults;
        CheckDefaults(object.get(), aClass->ClassName() + L".", 0, faults);
        for (const String& fault : faults) ADD_FAILURE() << ToUtf8(fault);
    }
    // Every test program links the runtime, whose classes have factories.
    EXPECT_GT(swept, 0);
}

}  // namespace
