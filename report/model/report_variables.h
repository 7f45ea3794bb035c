// Report variables: named values stored with a report. Names need not be
// unique; lookups find the first item of a name (locale, case ignored).
#pragma once

#include "framework/rtl/collection.h"
#include "framework/rtl/variant.h"

class TrpVariable : public TCollectionItem {
    QV_CLASS(TrpVariable, TCollectionItem)
public:
    explicit TrpVariable(TCollection* Collection);
    void Assign(TPersistent* Source) override;

    const String& Name() const { return name_; }
    void SetName(const String& Value) { name_ = Value; }
    const Variant& Value() const { return value_; }
    void SetValue(const Variant& Value) { value_ = Value; }

private:
    String name_;
    Variant value_ = Null;
};

class TrpVariables : public TCollection {
    QV_CLASS(TrpVariables, TCollection)
public:
    TrpVariables();

    // A new item: empty name, Null value.
    TrpVariable* Add() { return static_cast<TrpVariable*>(TCollection::Add()); }
    TrpVariable* Items(Integer Index) const { return static_cast<TrpVariable*>(TCollection::Items(Index)); }
    // -1 when no item has the name.
    Integer IndexOfName(const String& Name) const;
    // Null when no item has the name.
    Variant GetValueByName(const String& Name) const;
    // Stores into the first item of the name, or appends one.
    void SetValueByName(const String& Name, const Variant& Value);
    // The script's default indexed property.
    Variant Variables(const String& Name) const { return GetValueByName(Name); }
    void SetVariables(const String& Name, const Variant& Value) { SetValueByName(Name, Value); }
};
