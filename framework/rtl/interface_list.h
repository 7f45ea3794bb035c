// A list of interface references (abstract classes of pure virtual functions),
// in the order added; the list does not own them. Lock and Unlock bracket
// several steps that other threads must not interleave; each single call locks
// on its own.
#pragma once

#include <algorithm>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/threads.h"

template <class I>
class TInterfaceList {
public:
    int Add(I* Item) {
        TCriticalSectionLock guard(lock_);
        items_.push_back(Item);
        return static_cast<int>(items_.size()) - 1;
    }
    void Insert(int Index, I* Item) {
        TCriticalSectionLock guard(lock_);
        if (Index < 0 || Index > static_cast<int>(items_.size())) IndexError(Index);
        items_.insert(items_.begin() + Index, Item);
    }
    // Removes the first occurrence; its former index, -1 when absent.
    int Remove(I* Item) {
        TCriticalSectionLock guard(lock_);
        const auto it = std::find(items_.begin(), items_.end(), Item);
        if (it == items_.end()) return -1;
        const int index = static_cast<int>(it - items_.begin());
        items_.erase(it);
        return index;
    }
    void Delete(int Index) {
        TCriticalSectionLock guard(lock_);
        CheckIndex(Index);
        items_.erase(items_.begin() + Index);
    }
    void Exchange(int Index1, int Index2) {
        TCriticalSectionLock guard(lock_);
        CheckIndex(Index1);
        CheckIndex(Index2);
        std::swap(items_[Index1], items_[Index2]);
    }
    void Clear() {
        TCriticalSectionLock guard(lock_);
        items_.clear();
    }
    int IndexOf(I* Item) const {
        TCriticalSectionLock guard(lock_);
        const auto it = std::find(items_.begin(), items_.end(), Item);
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }
    int Count() const {
        TCriticalSectionLock guard(lock_);
        return static_cast<int>(items_.size());
    }
    I* Items(int Index) const {
        TCriticalSectionLock guard(lock_);
        CheckIndex(Index);
        return items_[Index];
    }
    I* First() const { return Items(0); }
    I* Last() const { return Items(Count() - 1); }
    // A copy to walk while callees may change the list.
    std::vector<I*> Snapshot() const {
        TCriticalSectionLock guard(lock_);
        return items_;
    }

    void Lock() { lock_.Enter(); }
    void Unlock() { lock_.Leave(); }

private:
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= static_cast<int>(items_.size())) IndexError(Index);
    }
    [[noreturn]] static void IndexError(int Index) {
        throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    }

    mutable TCriticalSection lock_;
    std::vector<I*> items_;
};
