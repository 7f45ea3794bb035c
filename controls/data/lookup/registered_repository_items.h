// Which repository item edits a value of a kind: a registry of (key, sub-key,
// item) entries kept in descending key order, with a default item for keys not
// registered. Keys are pointer-sized (a value type class's identity, or a field
// type's ordinal) and compared, never subtracted, so distant keys order right.
// Entries do not own their items; an item being destroyed leaves every list.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "controls/data/storage/value_types.h"
#include "controls/editcore/edit_repository.h"
#include "controls/foundation/shared_classes.h"
#include "framework/data/data_types.h"

class TField;

class TqxEditRegisteredRepositoryItems : public TqxInterfacedPersistent, public IqxRepositoryItemWatcher {
    QV_CLASS(TqxEditRegisteredRepositoryItems, TqxInterfacedPersistent)
public:
    using TKey = std::intptr_t;
    // A search sub-key that matches every sub-key of its key.
    static constexpr Integer AnySubKey = std::numeric_limits<Integer>::max();

    struct TEntry {
        TKey Key = 0;
        Integer SubKey = 0;
        TqxEditRepositoryItem* Item = nullptr;
    };
    using TEntries = std::vector<TEntry>;

    TqxEditRegisteredRepositoryItems() : TqxInterfacedPersistent(nullptr) {}
    ~TqxEditRegisteredRepositoryItems() override;

    // Drops every entry holding AItem.
    void ItemRemoved(TqxEditRepositoryItem* AItem) override;
    void ItemPropertiesChanged(TqxEditRepositoryItem*) override { Changed(); }

    virtual TqxEditRepositoryItem* GetDefaultItem() const;
    // The item under AKey; the default item for key 0 or an unregistered key.
    virtual TqxEditRepositoryItem* GetItem(TKey AKey) const;
    virtual void RegisterDefaultItem(Integer ASubKey, TqxEditRepositoryItem* AItem);
    virtual void RegisterItem(TKey AKey, Integer ASubKey, TqxEditRepositoryItem* AItem);
    virtual void UnregisterDefaultItem(Integer ASubKey);
    virtual void UnregisterItem(TKey AKey, Integer ASubKey);

    const TEntries& Items() const { return items_; }
    const TEntries& DefaultItems() const { return defaultItems_; }

protected:
    // The index of the entry for (AKey, ASubKey); when none, it is added there
    // and the registry starts listening to AItem. A second item under a pair
    // already registered is ignored.
    Integer AddItem(TEntries& AList, TKey AKey, Integer ASubKey, TqxEditRepositoryItem* AItem);
    void DeleteItem(TEntries& AList, Integer AIndex);
    void RemoveItemFrom(TEntries& AList, TqxEditRepositoryItem* AItem);
    void ClearList(TEntries& AList);
    // True with the entry's index when found; else False with the insertion index.
    static bool Find(const TEntries& AList, TKey AKey, Integer ASubKey, Integer& AIndex);
    static TqxEditRepositoryItem* FirstItem(const TEntries& AList) {
        return AList.empty() ? nullptr : AList.front().Item;
    }
    virtual void Changed() {}
    void Clear();

    bool destroying_ = false;

private:
    TEntries items_;
    TEntries defaultItems_;
};

// Keyed by value type class.
class TqxEditDataRegisteredRepositoryItems : public TqxEditRegisteredRepositoryItems {
    QV_CLASS(TqxEditDataRegisteredRepositoryItems, TqxEditRegisteredRepositoryItems)
public:
    TqxEditDataRegisteredRepositoryItems() = default;

    using TqxEditRegisteredRepositoryItems::GetItem;
    using TqxEditRegisteredRepositoryItems::RegisterItem;
    using TqxEditRegisteredRepositoryItems::UnregisterItem;
    static TKey KeyOf(TqxValueTypeClass AValueTypeClass) {
        return reinterpret_cast<TKey>(static_cast<TClass>(AValueTypeClass));
    }
    TqxEditRepositoryItem* GetItem(TqxValueTypeClass AValueTypeClass) const { return GetItem(KeyOf(AValueTypeClass)); }
    void RegisterItem(TqxValueTypeClass AValueTypeClass, Integer ASubKey, TqxEditRepositoryItem* AItem) {
        RegisterItem(KeyOf(AValueTypeClass), ASubKey, AItem);
    }
    void UnregisterItem(TqxValueTypeClass AValueTypeClass, Integer ASubKey) {
        UnregisterItem(KeyOf(AValueTypeClass), ASubKey);
    }
};

// Keyed by field type, with lists of their own for currency and lookup fields.
class TqxEditDBRegisteredRepositoryItems : public TqxEditRegisteredRepositoryItems {
    QV_CLASS(TqxEditDBRegisteredRepositoryItems, TqxEditRegisteredRepositoryItems)
public:
    TqxEditDBRegisteredRepositoryItems() = default;
    ~TqxEditDBRegisteredRepositoryItems() override;

    void ItemRemoved(TqxEditRepositoryItem* AItem) override;

    // Nil: the default item; a lookup field: the lookup item; a numeric field
    // shown as currency: the currency item; else by its data type.
    TqxEditRepositoryItem* GetItemByField(TField* AField) const;
    TqxEditRepositoryItem* GetItemByDataType(TFieldType ADataType) const { return GetItem(ADataType); }
    TqxEditRepositoryItem* GetCurrencyItem() const;
    TqxEditRepositoryItem* GetLookupItem() const;
    // A published "currency" property holding Boolean True.
    static bool IsCurrencyField(TField* AField);

    void RegisterItemByDataType(TFieldType ADataType, Integer ASubKey, TqxEditRepositoryItem* AItem) {
        RegisterItem(ADataType, ASubKey, AItem);
    }
    void UnregisterItemByDataType(TFieldType ADataType, Integer ASubKey) { UnregisterItem(ADataType, ASubKey); }
    void RegisterCurrencyItem(Integer ASubKey, TqxEditRepositoryItem* AItem) {
        AddItem(currencyItems_, 0, ASubKey, AItem);
    }
    void RegisterLookupItem(Integer ASubKey, TqxEditRepositoryItem* AItem) { AddItem(lookupItems_, 0, ASubKey, AItem); }

    const TEntries& CurrencyItems() const { return currencyItems_; }
    const TEntries& LookupItems() const { return lookupItems_; }

private:
    TEntries currencyItems_;
    TEntries lookupItems_;
};

// The repository item class a field type is edited with; nil for the default.
TqxEditRepositoryItemClass DefaultRepositoryItemClassByFieldType(TFieldType AFieldType);

// The process-wide registries (made on first call, freed at shut-down).
TqxEditDataRegisteredRepositoryItems* EditDataRepositoryItems();
TqxEditDBRegisteredRepositoryItems* EditDBRepositoryItems();
