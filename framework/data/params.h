// TParams: the named parameters of a query data set, each a TParam holding a
// value. A data set that takes parameters publishes them as "Params".
#pragma once

#include "framework/rtl/collection.h"
#include "framework/rtl/variant.h"

class TParam : public TCollectionItem {
    QV_CLASS(TParam, TCollectionItem)
public:
    explicit TParam(TCollection* Collection) : TCollectionItem(Collection) {}

    const String& Name() const { return name_; }
    void SetName(const String& Value) { name_ = Value; }
    const Variant& Value() const { return value_; }
    void SetValue(const Variant& Value) { value_ = Value; }
    bool IsNull() const { return VarIsNull(value_) || VarIsEmpty(value_); }
    String DisplayName() override { return name_; }

private:
    String name_;
    Variant value_ = Null;
};

class TParams : public TOwnedCollection {
    QV_CLASS(TParams, TOwnedCollection)
public:
    explicit TParams(TPersistent* AOwner) : TOwnedCollection(AOwner, TCollectionItemClass::Of<TParam>()) {}

    TParam* Items(int Index) const { return static_cast<TParam*>(TCollection::Items(Index)); }
    TParam* CreateParam(const String& Name);
    // Case ignored; nullptr when none.
    TParam* FindParam(const String& Value) const;
    // EDatabaseError naming the parameter when none.
    TParam* ParamByName(const String& Value) const;
};
