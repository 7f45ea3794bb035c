/*
 * Registers the named-value item and its collection, and finds items by scanning from the first
 * one on. Reading and writing by name both go through IndexOfName, so they agree on which item a
 * repeated name means.
 */
#include "report/model/report_variables.h"

#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TrpVariable) {
    c.Property(L"Name", &TrpVariable::Name, &TrpVariable::SetName);
    c.Property(L"Value", &TrpVariable::Value, &TrpVariable::SetValue);
}

QV_DEFINE_CLASS(TrpVariables) {}

TrpVariable::TrpVariable(TCollection* Collection) : TCollectionItem(Collection) {}

void TrpVariable::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TrpVariable*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    name_ = source->name_;
    value_ = source->value_;
}

TrpVariables::TrpVariables() : TCollection(TCollectionItemClass::Of<TrpVariable>()) {}

Integer TrpVariables::IndexOfName(const String& Name) const {
    for (Integer i = 0; i < Count(); ++i) {
        if (AnsiSameText(Items(i)->Name(), Name)) return i;
    }
    return -1;
}

Variant TrpVariables::GetValueByName(const String& Name) const {
    const Integer index = IndexOfName(Name);
    return index < 0 ? Variant(Null) : Items(index)->Value();
}

// With an item "total" present, writing "Total" changes that item's value and keeps its spelling.
// Only a newly appended item takes the name as passed.
void TrpVariables::SetValueByName(const String& Name, const Variant& Value) {
    const Integer index = IndexOfName(Name);
    TrpVariable* item = index < 0 ? nullptr : Items(index);
    if (!item) {
        item = Add();
        item->SetName(Name);
    }
    item->SetValue(Value);
}
