// Lists of pointers.
#pragma once

#include <functional>
#include <vector>

#include "framework/rtl/system.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Orders two items: negative, zero or positive.
using TListSortCompare = std::function<int(void* item1, void* item2)>;

// An ordered list of untyped pointers. Index errors raise EListError
// "List index out of bounds (n)". Descendants that own their items override
// Notify to free them on lnDeleted.
class TList {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    // Frees the storage only: descendants that own items clear in their own destructor.
    virtual ~TList() = default;

    Integer Add(void* item);
    void Insert(Integer index, void* item);
    void Delete(Integer index);
    // Removes the first occurrence; returns its former index or -1.
    Integer Remove(void* item);
    // Removes the first occurrence without deleting it (lnExtracted); returns it or nullptr.
    void* Extract(void* item);
    // Removes every item, last first.
    virtual void Clear();
    Integer IndexOf(void* item) const;

    void* Items(Integer index) const;
    void SetItems(Integer index, void* item);
    void* operator[](Integer index) const { return Items(index); }
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    // Setting a larger count appends nil items; a smaller one deletes from the end.
    void SetCount(Integer count);
    Integer Capacity() const { return static_cast<Integer>(items_.capacity()); }
    void SetCapacity(Integer capacity);

    void Exchange(Integer index1, Integer index2);
    void Move(Integer curIndex, Integer newIndex);
    // Removes the nil items.
    void Pack();
    // Stable: items that compare equal keep their order.
    void Sort(const TListSortCompare& compare);

    // The items as a plain array, valid until the list changes.
    void** List() { return items_.data(); }

protected:
    virtual void Notify(void* item, TListNotification action);

private:
    void CheckIndex(Integer index) const;

    std::vector<void*> items_;
};
