// TCollection: an ordered list of items of one item class, owned by the
// collection; TOwnedCollection: one that names its owner for streaming.
//
// Items are created by Add/Insert (or read from a stream) through the item class,
// which constructs them with the collection: `TMyItem(TCollection* Collection)`.
// The item's constructor enters it in the collection silently; Add/Insert then
// report the new, fully constructed item (Notify cnAdded, then Update). An item
// constructed directly with a collection is in it, but nobody is told.
// `delete item` takes it out of its collection (Notify cnDeleting, then Update).
//
// Change reporting: Changed() calls Update(nullptr) when no BeginUpdate is open;
// the item's Changed(AllItems) calls Update(item) or Update(nullptr). EndUpdate
// reports once when the count returns to zero.
#pragma once

#include <vector>

#include "framework/rtl/persistent.h"

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
    QV_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    // Moves the item to another collection (nullptr: none) at its end.
    virtual void SetCollection(TCollection* Value);
    int ID() const { return id_; }
    int Index() const;
    virtual void SetIndex(int Value);  // moves the item within its collection
    virtual String DisplayName();      // the class name unless overridden
    virtual void SetDisplayName(const String& Value);
    String GetNamePath() override;

protected:
    void BeforeDestruction() override;
    TPersistent* GetOwner() override;
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

using TCollectionItemClass = TClassOf<TCollectionItem, TCollection*>;

class TCollection : public TPersistent {
    QV_CLASS(TCollection, TPersistent)
public:
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    TCollectionItemClass ItemClass() const { return itemClass_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int Index) const;           // raises EListError out of range
    void SetItems(int Index, TCollectionItem* Value);  // assigns Value into the item
    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    TCollectionItem* FindItemID(int ID) const;
    // The persistent this collection belongs to (TOwnedCollection's owner).
    TPersistent* Owner() { return GetOwner(); }

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Copies another collection item by item (Add + Assign), as one update.
    void Assign(TPersistent* Source) override;
    String GetNamePath() override;
    // The name of the owner's published property that holds this collection.
    String PropName();

protected:
    void Changed();
    // Reports a change of Item (nullptr: of the whole collection).
    virtual void Update(TCollectionItem* Item);
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item, TCollectionNotification Action);

    TCollectionItemClass itemClass_;
    std::vector<TCollectionItem*> items_;
    int nextID_ = 0;
    int updateCount_ = 0;
    bool destroying_ = false;
};

class TOwnedCollection : public TCollection {
    QV_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass);

protected:
    TPersistent* GetOwner() override { return owner_; }

private:
    TPersistent* owner_;
};
