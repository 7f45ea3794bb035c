// TStringList: stored lines, sorting and change notification.
#include <algorithm>
#include <numeric>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TStringList) {}

TStringList::~TStringList() = default;

// Valid indexes run from 0 to Count() - 1, so an empty list rejects every index.
void TStringList::CheckIndex(Integer index) const {
    if (index < 0 || index >= Count()) Error(L"List index out of bounds", index);
}

// Guards the operations where the caller picks a line's place or text, since either could break
// the order that Find relies on.
void TStringList::CheckUnsorted() const {
    if (sorted_) throw EStringListError(L"Operation not allowed on sorted list");
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// BeginUpdate calls this before it raises the count, and EndUpdate after lowering it to zero.
// UpdateCount() is therefore 0 here and the events get through, while changes inside the bracket
// stay silent.
void TStringList::SetUpdateState(bool updating) {
    if (updating) {
        Changing();
    } else {
        Changed();
    }
}

String TStringList::Get(Integer index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].text;
}

Integer TStringList::GetCount() const { return static_cast<Integer>(items_.size()); }

TObject* TStringList::GetObject(Integer index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::Put(Integer index, const String& s) {
    CheckUnsorted();
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

// Allowed on a sorted list, because objects play no part in the order.
void TStringList::PutObject(Integer index, TObject* object) {
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

// Does no checks of its own: callers must pass an index from 0 to Count(), and on a sorted list
// one that keeps the order.
void TStringList::InsertItem(Integer index, const String& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

Integer TStringList::Add(const String& s) { return AddObject(s, nullptr); }

Integer TStringList::AddObject(const String& s, TObject* object) {
    Integer index = Count();
    if (sorted_) {
        // Find replaces the append position with the sorted one, whether or not the line is
        // present.
        if (Find(s, index)) {
            switch (duplicates_) {
            // The list stays as it was: the new object is dropped, no event fires, and the result
            // is the index of the first equal line.
            case dupIgnore: return index;
            case dupError: throw EStringListError(L"String list does not allow duplicates");
            case dupAccept:
                // After the equal lines, so that they keep the order they came in.
                while (index < Count() && CompareStrings(items_[static_cast<size_t>(index)].text, s) == 0) ++index;
                break;
            }
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(Integer index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(Integer index, const String& s, TObject* object) {
    CheckUnsorted();
    // Unlike CheckIndex, this accepts Count() itself, which appends.
    if (index < 0 || index > Count()) Error(L"List index out of bounds", index);
    InsertItem(index, s, object);
}

// Needs no CheckUnsorted, since removing a line leaves the others in order.
void TStringList::Delete(Integer index) {
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Exchange(Integer index1, Integer index2) {
    CheckUnsorted();
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
    Changed();
}

void TStringList::Move(Integer curIndex, Integer newIndex) {
    if (curIndex == newIndex) return;
    CheckUnsorted();
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    Item item = std::move(items_[static_cast<size_t>(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    // The index applies after the removal, so it is the line's final position. With A, B, C, D,
    // Move(0, 2) first leaves B, C, D and then gives B, C, A, D.
    items_.insert(items_.begin() + newIndex, std::move(item));
    Changed();
}

Integer TStringList::CompareStrings(const String& s1, const String& s2) const {
    return caseSensitive_ ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

bool TStringList::Find(const String& s, Integer& index) const {
    Integer low = 0;
    Integer high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const Integer middle = low + (high - low) / 2;
        const Integer order = CompareStrings(items_[static_cast<size_t>(middle)].text, s);
        if (order < 0) {
            low = middle + 1;
        } else {
            // A match does not end the search; it goes on to the left so that low stops at the
            // first of several equal lines.
            high = middle - 1;
            if (order == 0) found = true;
        }
    }
    index = low;
    return found;
}

Integer TStringList::IndexOf(const String& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    Integer index = -1;
    return Find(s, index) ? index : -1;
}

// Sorts a list of indexes rather than the items, because compare looks lines up in this list by
// index. The items must stay in place until the order is settled, and only then are they moved.
// For C, A, B the order becomes 1, 2, 0.
void TStringList::SortItems(const TStringListSortCompare& compare) {
    if (Count() < 2) return;
    Changing();
    std::vector<Integer> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (Integer index : order) sorted.push_back(std::move(items_[static_cast<size_t>(index)]));
    items_.swap(sorted);
    Changed();
}

void TStringList::Sort() {
    if (sorted_) return;
    SortItems([](TStringList* list, Integer a, Integer b) {
        return list->CompareStrings(list->items_[static_cast<size_t>(a)].text,
                                    list->items_[static_cast<size_t>(b)].text);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    CheckUnsorted();
    SortItems(compare);
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Sorting comes before the flag is set, because Sort returns at once on a list marked sorted.
    // Equal lines already present are kept, whatever Duplicates says.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == caseSensitive_) return;
    caseSensitive_ = caseSensitive;
    if (sorted_) {
        // The old order may not hold under the new comparison. The flag is cleared for the moment
        // so that Sort does its work instead of returning early.
        sorted_ = false;
        Sort();
        sorted_ = true;
    }
}
