// What a data change was, and the objects the control is told of a change with.
#pragma once

#include "framework/rtl/object.h"
#include "framework/rtl/type_info.h"

#include <vector>

QV_ENUM(TqxDataChangeKind, dckValue, dckRecord, dckRecordsAdded, dckRecordsDeleted, dckTotal)

// Handed to the control (OnUpdateControl) and freed afterwards.
class TqxUpdateControlInfo : public TObject {
    QV_CLASS(TqxUpdateControlInfo, TObject)
public:
    // Holds no data: the concrete class tells the receiver what changed, so it must be tested
    // before any field is read.
    TqxUpdateControlInfo() = default;
};

class TqxDataChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxDataChangedInfo, TqxUpdateControlInfo)
public:
    // Stores its arguments unchecked, so the receiver has to judge the indexes against its own
    // data.
    TqxDataChangedInfo(TqxDataChangeKind AKind, Integer AItemIndex, Integer ARecordIndex)
        : Kind(AKind), ItemIndex(AItemIndex), RecordIndex(ARecordIndex) {}
    TqxDataChangeKind Kind;
    Integer ItemIndex;
    Integer RecordIndex;
};

// Carries nothing beyond its type.
class TqxLayoutChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxLayoutChangedInfo, TqxUpdateControlInfo)
public:
    TqxLayoutChangedInfo() = default;
};

// The focused record, about to be edited.
class TqxUpdateRecordInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxUpdateRecordInfo, TqxUpdateControlInfo)
public:
    // Explicit, so a bare Integer is not silently converted to an update object.
    explicit TqxUpdateRecordInfo(Integer ARecordIndex) : RecordIndex(ARecordIndex) {}
    Integer RecordIndex;
};

class TqxFocusedRowChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxFocusedRowChangedInfo, TqxUpdateControlInfo)
public:
    // Previous row first, then the new one; both are Integers, so swapped arguments would still
    // compile.
    TqxFocusedRowChangedInfo(Integer APrevFocusedRowIndex, Integer AFocusedRowIndex)
        : PrevFocusedRowIndex(APrevFocusedRowIndex), FocusedRowIndex(AFocusedRowIndex) {}
    Integer PrevFocusedRowIndex;
    Integer FocusedRowIndex;
};

class TqxFocusedRecordChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxFocusedRecordChangedInfo, TqxUpdateControlInfo)
public:
    // The order turns round halfway: previous then new for the records, but new then previous for
    // the rows. Going from record 7 in row 2 to record 9 in row 3 is (7, 9, 3, 2, false).
    TqxFocusedRecordChangedInfo(Integer APrevFocusedRecordIndex, Integer AFocusedRecordIndex, Integer AFocusedRowIndex,
                                Integer APrevFocusedRowIndex, bool ANewItemRowFocusingChanged)
        : PrevFocusedRecordIndex(APrevFocusedRecordIndex),
          FocusedRecordIndex(AFocusedRecordIndex),
          FocusedRowIndex(AFocusedRowIndex),
          PrevFocusedRowIndex(APrevFocusedRowIndex),
          NewItemRowFocusingChanged(ANewItemRowFocusingChanged) {}
    Integer PrevFocusedRecordIndex;
    Integer FocusedRecordIndex;
    Integer FocusedRowIndex;
    Integer PrevFocusedRowIndex;
    bool NewItemRowFocusingChanged;
};

// The rows whose selection changed: none, or the previous and the new single
// selected row.
class TqxSelectionChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxSelectionChangedInfo, TqxUpdateControlInfo)
public:
    TqxSelectionChangedInfo() = default;
    // Appends without looking for duplicates. Moving the selection from row 2 to row 5, with the
    // old row added first, gives a count of 2 and GetRowIndex(0) = 2.
    void AddRowIndex(Integer ARowIndex) { rowIndexes_.push_back(ARowIndex); }
    Integer GetRowIndexCount() const { return static_cast<Integer>(rowIndexes_.size()); }
    // Checked access: an index past the end throws std::out_of_range, and so does -1, since the
    // cast turns it into a huge size_t.
    Integer GetRowIndex(Integer AIndex) const { return rowIndexes_.at(static_cast<size_t>(AIndex)); }

private:
    std::vector<Integer> rowIndexes_;
};

class TqxBookmarkChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxBookmarkChangedInfo, TqxUpdateControlInfo)
public:
    TqxBookmarkChangedInfo() = default;
};

class TqxSearchChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxSearchChangedInfo, TqxUpdateControlInfo)
public:
    TqxSearchChangedInfo() = default;
};
