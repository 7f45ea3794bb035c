/*
 * Keeps an ordered list of fields with their sort orders, for sorting and for grouping. Edits to
 * the list end in Changed, which fires OnChanged, while calls that alter nothing mostly stay
 * silent. The grouping variant reuses these edits but turns soNone into soAscending before storing
 * it.
 */
#include "controls/data/controller/data_sorting.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"

Integer TqxSortingFieldList::Find(const TqxCustomDataField* AField) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Field == AField) return static_cast<Integer>(i);
    return -1;
}

TqxDataSortOrder TqxSortingFieldList::GetSortOrder(const TqxCustomDataField* AField) const {
    const Integer index = Find(AField);
    return index == -1 ? soNone : items_[static_cast<size_t>(index)].SortOrder;
}

// Does not look for an existing entry. ChangeSorting and AppendMissing call Find first, which
// keeps a field from being listed twice.
void TqxSortingFieldList::Add(TqxCustomDataField* AField, TqxDataSortOrder ASortOrder) {
    items_.push_back({AField, ASortOrder});
    Changed();
}

void TqxSortingFieldList::Insert(Integer AIndex, TqxCustomDataField* AField, TqxDataSortOrder ASortOrder) {
    items_.insert(items_.begin() + std::clamp<Integer>(AIndex, 0, Count()), {AField, ASortOrder});
    Changed();
}

void TqxSortingFieldList::Delete(Integer AIndex) {
    items_.erase(items_.begin() + AIndex);
    Changed();
}

// Goes through Delete, so OnChanged fires once per entry and an empty list stays silent.
void TqxSortingFieldList::Clear() {
    while (Count() > 0) Delete(0);
}

void TqxSortingFieldList::RemoveField(const TqxCustomDataField* AField) {
    const Integer index = Find(AField);
    if (index != -1) Delete(index);
}

// AToIndex counts in the list without the moved entry: Move(0, 2) on A, B, C gives B, C, A. The
// entry is copied first because the erase destroys it.
void TqxSortingFieldList::Move(Integer AFromIndex, Integer AToIndex) {
    if (AFromIndex == AToIndex) return;
    const TqxSortingFieldInfo entry = items_.at(static_cast<size_t>(AFromIndex));
    items_.erase(items_.begin() + AFromIndex);
    items_.insert(items_.begin() + AToIndex, entry);
    Changed();
}

void TqxSortingFieldList::SetSortOrder(Integer AIndex, TqxDataSortOrder ASortOrder) {
    TqxSortingFieldInfo& entry = items_.at(static_cast<size_t>(AIndex));
    if (entry.SortOrder == ASortOrder) return;
    entry.SortOrder = ASortOrder;
    Changed();
}

void TqxSortingFieldList::ChangeSorting(TqxCustomDataField* AField, TqxDataSortOrder ASortOrder) {
    const Integer index = Find(AField);
    if (index != -1) {
        if (ASortOrder == soNone)
            Delete(index);
        else
            SetSortOrder(index, ASortOrder);
    } else if (ASortOrder != soNone)
        Add(AField, ASortOrder);
}

// Announces a change though the list itself stays as it is; fields not listed are ignored.
void TqxSortingFieldList::CheckField(const TqxCustomDataField* AField) {
    if (Find(AField) != -1) Changed();
}

void TqxSortingFieldList::AppendMissing(const TqxSortingFieldList* AList) {
    for (const TqxSortingFieldInfo& entry : AList->items_)
        if (Find(entry.Field) == -1) Add(entry.Field, entry.SortOrder);
}

// A negative index removes the field. A move does not lengthen the list, so its last valid index
// is Count() - 1: with three fields, index 5 moves a listed one to 2 but inserts a new one at 3.
void TqxSortingFieldList::ChangeGroupIndex(TqxCustomDataField* AField, Integer AIndex) {
    const Integer index = Find(AField);
    if (AIndex < 0) {
        if (index != -1) Delete(index);
    } else if (index == -1)
        Insert(std::min(AIndex, Count()), AField, soAscending);
    else
        Move(index, std::min(AIndex, Count() - 1));
}

// With soNone replaced, the base never reaches its Delete branch, so changing the sorting cannot
// ungroup a field.
void TqxGroupingFieldList::ChangeSorting(TqxCustomDataField* AField, TqxDataSortOrder ASortOrder) {
    TqxSortingFieldList::ChangeSorting(AField, ASortOrder == soNone ? soAscending : ASortOrder);
}

void TqxGroupingFieldList::SyncSortOrders(const TqxSortingFieldList* ASortingList) {
    for (Integer i = 0; i < Count(); ++i) {
        const TqxDataSortOrder order = ASortingList->GetSortOrder(GetEntry(i).Field);
        SetSortOrder(i, order == soNone ? soAscending : order);
    }
}

QV_DEFINE_CLASS(TqxSortingFieldList) {}
QV_DEFINE_CLASS(TqxGroupingFieldList) {}
