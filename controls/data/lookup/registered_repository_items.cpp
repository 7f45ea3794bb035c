/*
 * Keeps sorted lists that map a key and sub-key to the repository item used for editing.
 * Registration and lookup share one binary search, so every insertion has to keep the descending
 * order, and a key without an entry falls back to the default item. The registry listens to the
 * items it holds, and ItemRemoved drops their entries. Two process-wide registries, one keyed by
 * value type and one by field type, are filled from the default repository at start-up and freed
 * at shut-down.
 */
#include "controls/data/lookup/registered_repository_items.h"

#include <memory>

#include "controls/data/lookup/edit_repository_items.h"
#include "framework/data/field.h"
#include "framework/data/field_types.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/units.h"

QV_DEFINE_CLASS(TqxEditRegisteredRepositoryItems) {}
QV_DEFINE_CLASS(TqxEditDataRegisteredRepositoryItems) {}
QV_DEFINE_CLASS(TqxEditDBRegisteredRepositoryItems) {}

// TqxEditRegisteredRepositoryItems

TqxEditRegisteredRepositoryItems::~TqxEditRegisteredRepositoryItems() {
    destroying_ = true;
    Clear();
}

bool TqxEditRegisteredRepositoryItems::Find(const TEntries& AList, TKey AKey, Integer ASubKey, Integer& AIndex) {
    // Descending by key, then by sub-key.
    Integer low = 0;
    Integer high = static_cast<Integer>(AList.size()) - 1;
    while (low <= high) {
        // With keys 9, 5, 2 and a search for 7, the middle entry 5 sends the search left, then 9
        // sends it right, and it ends with low = 1: the slot between 9 and 5.
        const Integer middle = low + (high - low) / 2;
        const TEntry& entry = AList[middle];
        bool before;  // the searched pair comes after the middle entry
        if (AKey != entry.Key)
            before = AKey < entry.Key;
        else if (ASubKey == AnySubKey || ASubKey == entry.SubKey) {
            // With AnySubKey this is the first entry of the key that the search happens to hit,
            // not necessarily the one with the highest sub-key.
            AIndex = middle;
            return true;
        } else
            before = ASubKey < entry.SubKey;
        if (before)
            low = middle + 1;
        else
            high = middle - 1;
    }
    AIndex = low;
    return false;
}

Integer TqxEditRegisteredRepositoryItems::AddItem(TEntries& AList, TKey AKey, Integer ASubKey,
                                                  TqxEditRepositoryItem* AItem) {
    Integer index = 0;
    if (Find(AList, AKey, ASubKey, index)) return index;
    // Find left the insertion index in index, so the list stays sorted without a separate sort.
    AList.insert(AList.begin() + index, TEntry{AKey, ASubKey, AItem});
    if (AItem) AItem->AddListener(this);
    Changed();
    return index;
}

// AIndex must be valid, as it is not checked. The item is read before the erase, which destroys
// the entry holding its pointer.
void TqxEditRegisteredRepositoryItems::DeleteItem(TEntries& AList, Integer AIndex) {
    TqxEditRepositoryItem* item = AList[AIndex].Item;
    if (item) item->RemoveListener(this);
    AList.erase(AList.begin() + AIndex);
    Changed();
}

void TqxEditRegisteredRepositoryItems::RemoveItemFrom(TEntries& AList, TqxEditRepositoryItem* AItem) {
    // Runs backwards, so an erase shifts only entries that were already checked.
    for (Integer i = static_cast<Integer>(AList.size()) - 1; i >= 0; --i)
        if (AList[i].Item == AItem) DeleteItem(AList, i);
}

void TqxEditRegisteredRepositoryItems::ClearList(TEntries& AList) {
    while (!AList.empty()) DeleteItem(AList, static_cast<Integer>(AList.size()) - 1);
}

void TqxEditRegisteredRepositoryItems::Clear() {
    ClearList(defaultItems_);
    ClearList(items_);
}

// DeleteItem still calls RemoveListener on AItem, so the item must be able to take that call while
// it reports its removal.
void TqxEditRegisteredRepositoryItems::ItemRemoved(TqxEditRepositoryItem* AItem) {
    RemoveItemFrom(defaultItems_, AItem);
    RemoveItemFrom(items_, AItem);
}

// The list is in descending order, so the default is the entry with the highest sub-key.
TqxEditRepositoryItem* TqxEditRegisteredRepositoryItems::GetDefaultItem() const { return FirstItem(defaultItems_); }

TqxEditRepositoryItem* TqxEditRegisteredRepositoryItems::GetItem(TKey AKey) const {
    Integer index = 0;
    // Key 0 stands for no key and goes straight to the default. An entry registered with a null
    // item returns null, not the default.
    if (AKey != 0 && Find(items_, AKey, AnySubKey, index)) return items_[index].Item;
    return GetDefaultItem();
}

void TqxEditRegisteredRepositoryItems::RegisterDefaultItem(Integer ASubKey, TqxEditRepositoryItem* AItem) {
    AddItem(defaultItems_, 0, ASubKey, AItem);
}

void TqxEditRegisteredRepositoryItems::RegisterItem(TKey AKey, Integer ASubKey, TqxEditRepositoryItem* AItem) {
    AddItem(items_, AKey, ASubKey, AItem);
}

void TqxEditRegisteredRepositoryItems::UnregisterDefaultItem(Integer ASubKey) {
    Integer index = 0;
    if (Find(defaultItems_, 0, ASubKey, index)) DeleteItem(defaultItems_, index);
}

void TqxEditRegisteredRepositoryItems::UnregisterItem(TKey AKey, Integer ASubKey) {
    Integer index = 0;
    if (Find(items_, AKey, ASubKey, index)) DeleteItem(items_, index);
}

// TqxEditDBRegisteredRepositoryItems

TqxEditDBRegisteredRepositoryItems::~TqxEditDBRegisteredRepositoryItems() {
    destroying_ = true;
    Clear();
    // The base class cannot reach these two lists, so they are emptied here. Its destructor then
    // calls Clear again on lists that are already empty.
    ClearList(lookupItems_);
    ClearList(currencyItems_);
}

void TqxEditDBRegisteredRepositoryItems::ItemRemoved(TqxEditRepositoryItem* AItem) {
    TqxEditRegisteredRepositoryItems::ItemRemoved(AItem);
    RemoveItemFrom(lookupItems_, AItem);
    RemoveItemFrom(currencyItems_, AItem);
}

TqxEditRepositoryItem* TqxEditDBRegisteredRepositoryItems::GetItemByField(TField* AField) const {
    if (!AField) return GetDefaultItem();
    // Tested before currency, so a numeric lookup field shown as currency still gets the lookup
    // item.
    if (AField->FieldKind() == fkLookup) return GetLookupItem();
    if (AField->InheritsFrom(TNumericField::StaticClass()) && IsCurrencyField(AField)) return GetCurrencyItem();
    return GetItemByDataType(AField->DataType());
}

TqxEditRepositoryItem* TqxEditDBRegisteredRepositoryItems::GetCurrencyItem() const {
    TqxEditRepositoryItem* item = FirstItem(currencyItems_);
    return item ? item : GetDefaultItem();
}

TqxEditRepositoryItem* TqxEditDBRegisteredRepositoryItems::GetLookupItem() const {
    // StartRepositoryRegistries registers no lookup item, so lookup fields get the default item
    // until one is added.
    TqxEditRepositoryItem* item = FirstItem(lookupItems_);
    return item ? item : GetDefaultItem();
}

bool TqxEditDBRegisteredRepositoryItems::IsCurrencyField(TField* AField) {
    // The property is checked for existence before it is read, as not every field class publishes
    // it.
    if (!AField || !IsPublishedProp(AField, L"currency")) return false;
    const Variant value = GetPropValue(AField, L"currency");
    return value.Type() == varBoolean && value.AsBoolean();
}

// Field types and the process-wide registries

TqxEditRepositoryItemClass DefaultRepositoryItemClassByFieldType(TFieldType AFieldType) {
    switch (AFieldType) {
    case ftBoolean: return TqxEditRepositoryItemClass::Of<TqxEditRepositoryCheckBoxItem>();
    case ftDate:
    case ftDateTime:
    case ftTimeStamp: return TqxEditRepositoryItemClass::Of<TqxEditRepositoryDateItem>();
    case ftTime: return TqxEditRepositoryItemClass::Of<TqxEditRepositoryTimeItem>();
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return TqxEditRepositoryItemClass::Of<TqxEditRepositoryBlobItem>();
    case ftMemo: return TqxEditRepositoryItemClass::Of<TqxEditRepositoryMemoItem>();
    case ftGraphic: return TqxEditRepositoryItemClass::Of<TqxEditRepositoryImageItem>();
    // Null makes StartRepositoryRegistries skip the type, so its fields end up with the default
    // mask item.
    default: return nullptr;
    }
}

namespace {

// Built-in items use a low sub-key, so a default or currency item registered later under sub-key 0
// sorts ahead of them and is the one FirstItem returns.
constexpr Integer kDefaultSubKey = -1;

std::unique_ptr<TqxEditDataRegisteredRepositoryItems> editDataRepositoryItems;
std::unique_ptr<TqxEditDBRegisteredRepositoryItems> editDBRepositoryItems;
bool registriesStopped = false;

TqxEditRepositoryItem* NewItem(TqxEditRepositoryItemClass AClass) {
    return DefaultEditRepository()->CreateItem(AClass);
}

template <class Item>
TqxEditRepositoryItem* NewItem() {
    return NewItem(TqxEditRepositoryItemClass::Of<Item>());
}

void StartRepositoryRegistries() {
    TqxEditDataRegisteredRepositoryItems* data = EditDataRepositoryItems();
    data->RegisterDefaultItem(kDefaultSubKey, NewItem<TqxEditRepositoryTextItem>());
    data->RegisterItem(TqxBooleanValueType::StaticClass(), kDefaultSubKey, NewItem<TqxEditRepositoryCheckBoxItem>());
    data->RegisterItem(TqxCurrencyValueType::StaticClass(), kDefaultSubKey, NewItem<TqxEditRepositoryCurrencyItem>());
    data->RegisterItem(TqxDateTimeValueType::StaticClass(), kDefaultSubKey, NewItem<TqxEditRepositoryDateItem>());
    data->RegisterItem(TqxFMTBcdValueType::StaticClass(), kDefaultSubKey, NewItem<TqxEditRepositoryCurrencyItem>());
    data->RegisterItem(TqxSQLTimeStampValueType::StaticClass(), kDefaultSubKey, NewItem<TqxEditRepositoryDateItem>());

    TqxEditDBRegisteredRepositoryItems* db = EditDBRepositoryItems();
    db->RegisterDefaultItem(kDefaultSubKey, NewItem<TqxEditRepositoryMaskItem>());
    db->RegisterCurrencyItem(kDefaultSubKey, NewItem<TqxEditRepositoryCurrencyItem>());
    // Walks the field types by ordinal and registers only those that have an item class of their
    // own.
    for (Integer type = ftUnknown; type <= ftFMTBcd; ++type)
        if (TqxEditRepositoryItemClass itemClass = DefaultRepositoryItemClassByFieldType(TFieldType(type)))
            db->RegisterItemByDataType(TFieldType(type), kDefaultSubKey, NewItem(itemClass));
}

// The items stay with the default repository, which frees them.
void StopRepositoryRegistries() {
    // Set before the registries are freed, so a call to either accessor during or after their
    // destruction cannot create a new one.
    registriesStopped = true;
    editDBRepositoryItems.reset();
    editDataRepositoryItems.reset();
}

}  // namespace

// After the value types, before the default repository is freed.
QV_UNIT(kUnitControlsData + 60, DataRepositoryRegistries, StartRepositoryRegistries, StopRepositoryRegistries);

TqxEditDataRegisteredRepositoryItems* EditDataRepositoryItems() {
    // After shut-down this returns null, so code that may run that late has to check the result.
    if (!editDataRepositoryItems && !registriesStopped)
        editDataRepositoryItems = std::make_unique<TqxEditDataRegisteredRepositoryItems>();
    return editDataRepositoryItems.get();
}

TqxEditDBRegisteredRepositoryItems* EditDBRepositoryItems() {
    if (!editDBRepositoryItems && !registriesStopped)
        editDBRepositoryItems = std::make_unique<TqxEditDBRegisteredRepositoryItems>();
    return editDBRepositoryItems.get();
}
