// Sorting and grouping field lists, and the quicksort the record list and the
// group rows are ordered with.
#pragma once

#include <utility>
#include <vector>

#include "framework/rtl/events.h"
#include "framework/rtl/object.h"
#include "framework/rtl/type_info.h"

class TqxCustomDataField;

QV_ENUM(TqxDataSortOrder, soNone, soAscending, soDescending)

struct TqxSortingFieldInfo {
    TqxCustomDataField* Field;
    TqxDataSortOrder SortOrder;
};

class TqxSortingFieldList : public TObject {
    QV_CLASS(TqxSortingFieldList, TObject)
public:
    TqxSortingFieldList() = default;

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    const TqxSortingFieldInfo& GetEntry(Integer AIndex) const { return items_.at(static_cast<size_t>(AIndex)); }
    Integer Find(const TqxCustomDataField* AField) const;
    Integer SortIndexByField(const TqxCustomDataField* AField) const { return Find(AField); }
    TqxDataSortOrder GetSortOrder(const TqxCustomDataField* AField) const;
    void Add(TqxCustomDataField* AField, TqxDataSortOrder ASortOrder);
    void Insert(Integer AIndex, TqxCustomDataField* AField, TqxDataSortOrder ASortOrder);
    void Delete(Integer AIndex);
    void Clear();
    void RemoveField(const TqxCustomDataField* AField);
    void Move(Integer AFromIndex, Integer AToIndex);
    void SetSortOrder(Integer AIndex, TqxDataSortOrder ASortOrder);
    virtual void ChangeSorting(TqxCustomDataField* AField, TqxDataSortOrder ASortOrder);
    void CheckField(const TqxCustomDataField* AField);
    void AppendMissing(const TqxSortingFieldList* AList);
    void ChangeGroupIndex(TqxCustomDataField* AField, Integer AIndex);
    void Changed() { OnChanged(); }

    TEvent<void()> OnChanged;

private:
    std::vector<TqxSortingFieldInfo> items_;
};

// A grouping field is always sorted: soNone is kept as soAscending.
class TqxGroupingFieldList : public TqxSortingFieldList {
    QV_CLASS(TqxGroupingFieldList, TqxSortingFieldList)
public:
    TqxGroupingFieldList() = default;
    void ChangeSorting(TqxCustomDataField* AField, TqxDataSortOrder ASortOrder) override;
    void SyncSortOrders(const TqxSortingFieldList* ASortingList);
};

// Sorts AValues[L..R] by ACompare (a callable taking two values, answering <0,
// 0 or >0). The scans stay inside the range and only the smaller part recurses,
// so an inconsistent comparison neither runs off the list nor exhausts the
// stack; it only leaves the order undefined.
template <class Compare>
void qxQuickSort(std::vector<Integer>& AValues, Integer L, Integer R, const Compare& ACompare) {
    while (L < R) {
        Integer i = L;
        Integer j = R;
        const Integer pivot = AValues[(static_cast<unsigned>(L) + static_cast<unsigned>(R)) >> 1];
        do {
            while (i < R && ACompare(AValues[static_cast<size_t>(i)], pivot) < 0) ++i;
            while (j > L && ACompare(AValues[static_cast<size_t>(j)], pivot) > 0) --j;
            if (i <= j) {
                std::swap(AValues[static_cast<size_t>(i)], AValues[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurse into the smaller part, loop over the larger.
        if (j - L < R - i) {
            if (L < j) qxQuickSort(AValues, L, j, ACompare);
            L = i;
        } else {
            if (i < R) qxQuickSort(AValues, i, R, ACompare);
            R = j;
        }
    }
}
