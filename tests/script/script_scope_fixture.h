// A symbol scope for tests: types, constants and host classes registered by name.
#pragma once

#include <map>
#include <memory>

#include "framework/rtl/strings.h"
#include "script/core/symbols.h"

namespace scripttest {

// Both maps are keyed by the upper-case name, which makes lookups ignore case. The scope owns its
// symbols, so a pointer it hands out is good only while the scope lives.
class FakeScope : public IscSymbolScope {
public:
    FakeScope() {
        AddType(L"Integer", tcInteger);
        AddType(L"Boolean", tcBoolean);
        AddType(L"Extended", tcFloat);
        AddType(L"Char", tcChar);
        AddType(L"String", tcString);
        AddType(L"Variant", tcVariant);
        AddType(L"TFontStyle", tcEnum);
        AddConst(L"True", tcBoolean, true);
        AddConst(L"False", tcBoolean, false);
        AddConst(L"nil", tcVariant, 0);
    }

    // Adding a name again replaces its symbol and destroys the old one, so pointers from the
    // earlier call no longer hold.
    TscCustomVariable* AddType(const String& name, TscTypeCode code) {
        auto symbol = std::make_unique<TscCustomVariable>(name, name, code);
        TscCustomVariable* result = symbol.get();
        symbols_[UpperCase(name)] = std::move(symbol);
        return result;
    }
    void AddConst(const String& name, TscTypeCode code, const Variant& value) { AddType(name, code)->Value = value; }
    // The class goes into both maps: Find gives its type symbol and FindHostClass the class
    // itself.
    void AddClass(TClass hostClass) {
        AddType(hostClass->ClassName(), tcClass);
        classes_[UpperCase(hostClass->ClassName())] = hostClass;
    }

    // An unknown name gives null, not an exception.
    TscCustomVariable* Find(const String& name) const override {
        const auto found = symbols_.find(UpperCase(name));
        return found == symbols_.end() ? nullptr : found->second.get();
    }
    TClass FindHostClass(const String& name) const override {
        const auto found = classes_.find(UpperCase(name));
        return found == classes_.end() ? nullptr : found->second;
    }

private:
    std::map<String, std::unique_ptr<TscCustomVariable>> symbols_;
    std::map<String, TClass> classes_;
};

}  // namespace scripttest
