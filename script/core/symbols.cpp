#include "script/core/symbols.h"

#include <algorithm>
#include <cstdint>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TscItemList) {}
QV_DEFINE_CLASS(TscCustomVariable) {}
QV_DEFINE_CLASS(TscParamItem) {}

String TypeText(TscTypeCode code, const String& typeName) {
    switch (code) {
        case tcInteger: return L"Integer";
        case tcBoolean: return L"Boolean";
        case tcFloat: return L"Extended";
        case tcChar: return L"Char";
        case tcString: return L"String";
        case tcClass: return L"Class " + typeName;
        case tcArray: return L"Array";
        case tcEnum: return typeName;
        default: return L"Variant";
    }
}

Variant ObjectToVariant(const TObject* object) {
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(object));
}

TObject* VariantToObject(const Variant& value) {
    if (value.IsNull() || value.IsEmpty()) return nullptr;
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value.AsInt64()));
}

TscItemList::~TscItemList() {
    // Not the virtual Clear: a descendant is already gone here.
    TscItemList::Clear();
}

void TscItemList::Clear() {
    std::vector<TObject*> items;
    items.swap(items_);
    for (TObject* item : items) delete item;
}

TObject* TscItemList::Items(Integer index) const {
    if (index < 0 || index >= Count()) {
        throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    }
    return items_[static_cast<size_t>(index)];
}

void TscItemList::Add(TObject* item) { items_.push_back(item); }

void TscItemList::Remove(TObject* item) {
    const auto at = std::find(items_.begin(), items_.end(), item);
    if (at != items_.end()) items_.erase(at);
}

TscCustomVariable::TscCustomVariable(const String& name, const String& typeName, TscTypeCode typeCode)
    : TypeCode(typeCode), TypeName(typeName), name_(name), upperName_(AnsiUpperCase(name)) {}

void TscCustomVariable::SetValue(const Variant& value) {
    if (!ReadOnly) Value = value;
}

Variant TscCustomVariable::GetValue() { return Value; }

TscParamItem* TscCustomVariable::Params(Integer index) const { return static_cast<TscParamItem*>(Items(index)); }

Integer TscCustomVariable::RequiredCount() const {
    Integer count = 0;
    for (Integer i = 0; i < Count(); ++i) {
        if (!Params(i)->Optional) ++count;
    }
    return count;
}

TscParamItem::TscParamItem(const String& name, bool byRef, bool optional, const String& typeName,
                           TscTypeCode typeCode)
    : TscCustomVariable(name, typeName, typeCode), Optional(optional), ByRef(byRef) {}
