/*
 * Keeps an ordered list of owned items and reports changes to it through two virtual hooks, Notify
 * for one item's coming or going and Update for a finished change. The item and its collection
 * point at each other, and InsertItem and RemoveItem set or clear both sides together. An open
 * update count holds Update back but not Notify. Deleting an item makes it take itself out of the
 * list, which Clear and Delete rely on.
 */
#include "framework/rtl/collection.h"

#include <algorithm>

#include "framework/rtl/properties.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TCollectionItem) {}
QV_DEFINE_CLASS(TCollection) {}
QV_DEFINE_CLASS(TOwnedCollection) {}

// --- TCollectionItem --------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) {
    if (Collection) Collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    // Normally already out through BeforeDestruction; an item that was not
    // allocated with `new` leaves here, silently.
    if (collection_) {
        auto& items = collection_->items_;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
        collection_ = nullptr;
    }
}

void TCollectionItem::BeforeDestruction() {
    TPersistent::BeforeDestruction();
    // The item is still whole at this point, so Notify can use it as its real class. RemoveItem
    // clears collection_, and the destructor then finds nothing left to do.
    if (collection_) collection_->RemoveItem(this, cnDeleting);
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (collection_ == Value) return;
    // The old collection hears of the loss and reports it before the new one gains the item.
    // InsertItem gives the item a new ID from the new collection's counter.
    if (collection_) collection_->RemoveItem(this, cnExtracting);
    if (Value) {
        Value->InsertItem(this);
        Value->Notify(this, cnAdded);
        Value->Changed();
    }
}

int TCollectionItem::Index() const {
    if (!collection_) return -1;
    auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
    const int current = Index();
    // An item without a collection has index -1 and leaves here, before collection_ is used. A
    // negative Value is ignored, while one past the end is cut to the last place.
    if (current < 0 || Value < 0 || current == Value) return;
    auto& items = collection_->items_;
    const int last = static_cast<int>(items.size()) - 1;
    if (Value > last) Value = last;
    // Value is the final place, counted after the item is taken out: moving A to 2 in A B C D
    // first leaves B C D, then gives B C A D.
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

String TCollectionItem::DisplayName() { return ClassName(); }

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

String TCollectionItem::GetNamePath() {
    if (!collection_) return ClassName();
    return collection_->GetNamePath() + L"[" + std::to_wstring(Index()) + L"]";
}

TPersistent* TCollectionItem::GetOwner() { return collection_; }

void TCollectionItem::Changed(bool AllItems) {
    if (collection_ && collection_->updateCount_ == 0) collection_->Update(AllItems ? nullptr : this);
}

// --- TCollection ----------------------------------------------------------------

TCollection::TCollection(TCollectionItemClass ItemClass) : itemClass_(ItemClass) {}

// Each item is unlinked before its delete, so neither its BeforeDestruction nor its destructor
// calls back, and no cnDeleting is sent. The list is read afresh on each pass because an item's
// destructor may free a sibling.
TCollection::~TCollection() {
    destroying_ = true;
    ++updateCount_;  // no reports while the items go
    while (!items_.empty()) {
        TCollectionItem* last = items_.back();
        items_.pop_back();
        last->collection_ = nullptr;
        delete last;
    }
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return items_[static_cast<size_t>(Index)];
}

void TCollection::SetItems(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = itemClass_.Create(this);
    if (item->collection_ != this) InsertItem(item);  // a constructor that did not pass the collection on
    Notify(item, cnAdded);
    Changed();
    return item;
}

TCollectionItem* TCollection::Insert(int Index) {
    // The open update folds the reports of Add and SetIndex into one. Notify cnAdded still comes
    // at once, while the item stands at the end; a negative Index leaves it there.
    BeginUpdate();
    TCollectionItem* item;
    TScopeExit endUpdate([&] { EndUpdate(); });
    item = Add();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index) { delete Items(Index); }

// Goes from the last item to the first; the loop ends because each delete takes the item out of
// items_. An empty collection reports nothing.
void TCollection::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == ID) return item;
    return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
    // With two updates open, the first EndUpdate lowers the count to 1 and stays silent, and the
    // second reaches 0 and reports.
    if (updateCount_ > 0) --updateCount_;
    Changed();
}

void TCollection::Changed() {
    if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* Item) {
    items_.push_back(Item);
    Item->collection_ = this;
    // The counter only goes up, so an ID is not given again after its item is deleted, and moving
    // an item within the list keeps its ID.
    Item->id_ = nextID_++;
}

void TCollection::RemoveItem(TCollectionItem* Item, TCollectionNotification Action) {
    // Notify runs before the erase, so a handler still finds the item at its index; Changed runs
    // after it, so Update sees the shortened list.
    Notify(Item, Action);
    items_.erase(std::remove(items_.begin(), items_.end(), Item), items_.end());
    Item->collection_ = nullptr;
    if (!destroying_) Changed();
}

void TCollection::Assign(TPersistent* Source) {
    if (auto* source = dynamic_cast<TCollection*>(Source)) {
        BeginUpdate();
        {
            TScopeExit endUpdate([&] { EndUpdate(); });
            Clear();
            // Copies are new items made by this collection's own item class, in the source's order
            // and with new IDs.
            for (TCollectionItem* item : source->items_) Add()->Assign(item);
        }
        return;
    }
    TPersistent::Assign(Source);
}

String TCollection::PropName() {
    TPersistent* owner = GetOwner();
    if (!owner) return String();
    // The owner's property is found by value: the first readable class property whose object is
    // this collection gives the name.
    for (const TPropInfo* prop : owner->ClassType()->Properties())
        if (prop->Kind() == tkClass && prop->Readable && prop->GetObject(owner) == this) return prop->Name;
    return String();
}

String TCollection::GetNamePath() {
    TPersistent* owner = GetOwner();
    if (!owner) return ClassName();
    const String ownerPath = owner->GetNamePath();
    const String prop = PropName();
    // A path such as Grid1.Columns needs both parts; if either is empty, the class name stands in
    // for the whole.
    if (ownerPath.empty() || prop.empty()) return ClassName();
    return ownerPath + L"." + prop;
}

// --- TOwnedCollection -----------------------------------------------------------------

TOwnedCollection::TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
    : TCollection(ItemClass), owner_(AOwner) {}
