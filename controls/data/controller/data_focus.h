// The focus of a controller (one focused row and the record it shows) and its
// selection of rows with an anchor.
#pragma once

#include <vector>

#include "framework/rtl/events.h"
#include "framework/rtl/object.h"
#include "framework/rtl/type_info.h"

class TqxCustomDataControllerInfo;
class TqxCustomDataField;

// Where the focus is: the row, the record it showed at the last update and the
// row's level (the grouping field count for a data row, -1 when not known).
class TqxDataFocusingInfo : public TObject {
    QV_CLASS(TqxDataFocusingInfo, TObject)
public:
    explicit TqxDataFocusingInfo(TqxCustomDataControllerInfo* AInfo) : info_(AInfo) {}

    // Copies the position; clears the changed mark.
    void Assign(const TqxDataFocusingInfo& ASource);
    void Clear();
    // The same record at the same level; while a sort is pending also the same row.
    bool IsEqual(const TqxDataFocusingInfo& AOther) const;
    // Forgets the level and takes the controller's current record.
    void TakeCurrentRecord();
    // Level and record from the row (both -1 without a row).
    void UpdateFromRow();

    bool Changed = false;
    Integer Level = -1;
    Integer PrevRecordIndex = -1;  // the record at the last update
    Integer RecordIndex = -1;
    Integer RowIndex = -1;

private:
    TqxCustomDataControllerInfo* info_;
};

// A selected row: a data row (its level and record) or a group row (level -1
// and the group's index).
struct TqxDataSelectionInfo {
    Integer Level = 0;
    Integer RecordIndex = -1;
    Integer RowIndex = -1;
};

// Selected rows sorted by row index, and the anchor a range selection starts from.
class TqxDataSelection : public TObject {
    QV_CLASS(TqxDataSelection, TObject)
public:
    explicit TqxDataSelection(TqxCustomDataControllerInfo* AInfo) : info_(AInfo) {}

    virtual void ClearAnchor() { AnchorRowIndex = -1; }
    // APosition -1 appends.
    virtual void InternalAdd(Integer APosition, Integer ARowIndex, Integer ALevel, Integer ARecordIndex);
    virtual void InternalClear();
    // Clears the anchor when the entry held the anchor's row.
    virtual void InternalDelete(Integer APosition);
    // InternalDelete of every marked entry, in one pass.
    virtual void InternalDeleteMarked(const std::vector<bool>& AMarked);
    virtual void SetInternalCount(Integer ACount);
    virtual void Add(Integer APosition, Integer ARowIndex, Integer ALevel, Integer ARecordIndex);
    // Found: true and its position; else false and the place it would take.
    virtual bool FindByRowIndex(Integer ARowIndex, Integer& APosition) const;

    void Delete(Integer APosition);
    void Clear();
    void ClearAll();
    Integer FindGroupEntry(Integer AGroupIndex) const;
    Integer FindDataEntryByRecord(Integer ARecordIndex) const;
    bool IsRecordSelected(Integer ARecordIndex) const { return FindDataEntryByRecord(ARecordIndex) != -1; }
    bool IsRowSelected(Integer ARowIndex) const {
        Integer position;
        return FindByRowIndex(ARowIndex, position);
    }
    // InternalDelete of every entry APredicate holds for.
    template <class P>
    void InternalDeleteIf(P APredicate) {
        std::vector<bool> marked(entries_.size());
        bool any = false;
        for (size_t i = 0; i < entries_.size(); ++i) any |= marked[i] = APredicate(entries_[i]);
        if (any) InternalDeleteMarked(marked);
    }
    void SortByRowIndex();
    // Drops data entries whose record left the record list.
    void RemoveRecordsNotInList();
    Integer Count() const { return static_cast<Integer>(entries_.size()); }
    TqxDataSelectionInfo& Items(Integer APosition) { return entries_.at(static_cast<size_t>(APosition)); }
    const TqxDataSelectionInfo& Items(Integer APosition) const { return entries_.at(static_cast<size_t>(APosition)); }
    void Changed() { OnChanged(); }

    Integer AnchorRowIndex = -1;
    // Kept for descendants that select by field; only cleared here.
    std::vector<TqxCustomDataField*> Fields;
    TEvent<void()> OnChanged;

private:
    TqxCustomDataControllerInfo* info_;
    std::vector<TqxDataSelectionInfo> entries_;
};
