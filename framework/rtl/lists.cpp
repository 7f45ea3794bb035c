/*
 * Holds the pointers in a vector and reports items entering or leaving it to the virtual Notify,
 * which does nothing here and lets a descendant free what it owns. The vector is changed before
 * Notify runs, so an override sees the list in its new state. Remove, Clear and a shrinking
 * SetCount go through Delete and share its notification; Exchange, Move and Sort only reorder and
 * send none.
 */
#include "framework/rtl/lists.h"

#include <algorithm>

#include "framework/rtl/exceptions.h"

namespace {

[[noreturn]] void ListError(const wchar_t* text, Integer value) {
    throw EListError(String(text) + L" (" + std::to_wstring(value) + L")");
}

}  // namespace

void TList::CheckIndex(Integer index) const {
    if (index < 0 || index >= Count()) ListError(L"List index out of bounds", index);
}

Integer TList::Add(void* item) {
    items_.push_back(item);
    if (item != nullptr) Notify(item, lnAdded);
    return Count() - 1;
}

void TList::Insert(Integer index, void* item) {
    // An index equal to Count() is allowed and appends, so the stricter CheckIndex does not fit
    // here.
    if (index < 0 || index > Count()) ListError(L"List index out of bounds", index);
    items_.insert(items_.begin() + index, item);
    if (item != nullptr) Notify(item, lnAdded);
}

void TList::Delete(Integer index) {
    CheckIndex(index);
    void* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    if (item != nullptr) Notify(item, lnDeleted);
}

Integer TList::Remove(void* item) {
    const Integer index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

void* TList::Extract(void* item) {
    const Integer index = IndexOf(item);
    if (index < 0) return nullptr;
    items_.erase(items_.begin() + index);
    Notify(item, lnExtracted);
    return item;
}

// Count() is read afresh on each pass, so the loop still ends correctly if a Notify override
// removes further items.
void TList::Clear() {
    while (!items_.empty()) Delete(Count() - 1);
    items_.shrink_to_fit();
}

Integer TList::IndexOf(void* item) const {
    const auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<Integer>(found - items_.begin());
}

void* TList::Items(Integer index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
}

void TList::SetItems(Integer index, void* item) {
    CheckIndex(index);
    void* old = items_[static_cast<size_t>(index)];
    // Storing the same pointer again must not notify: on lnDeleted an owner would free an item
    // that stays in the list.
    if (old == item) return;
    items_[static_cast<size_t>(index)] = item;
    if (old != nullptr) Notify(old, lnDeleted);
    if (item != nullptr) Notify(item, lnAdded);
}

void TList::SetCount(Integer count) {
    if (count < 0) ListError(L"List count out of bounds", count);
    if (count > Count()) {
        items_.resize(static_cast<size_t>(count), nullptr);
    } else {
        while (Count() > count) Delete(Count() - 1);
    }
}

void TList::SetCapacity(Integer capacity) {
    if (capacity < Count()) ListError(L"List capacity out of bounds", capacity);
    if (capacity > Capacity()) {
        items_.reserve(static_cast<size_t>(capacity));
    } else {
        // reserve never shrinks a vector, so a new one with the smaller reservation takes over the
        // items.
        std::vector<void*> smaller;
        smaller.reserve(static_cast<size_t>(capacity));
        smaller.assign(items_.begin(), items_.end());
        items_.swap(smaller);
    }
}

void TList::Exchange(Integer index1, Integer index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

// newIndex is the final position, counted after the removal: with A B C D, Move(0, 2) gives B C A
// D.
void TList::Move(Integer curIndex, Integer newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    void* item = items_[static_cast<size_t>(curIndex)];
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, item);
}

void TList::Pack() { std::erase(items_, nullptr); }

void TList::Sort(const TListSortCompare& compare) {
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::Notify(void*, TListNotification) {}
