// The controller info: what the controller derives from its records (the record
// list in display order, the sorting and grouping lists). Changes only mark what
// is stale; one recalculation rebuilds it when no update is open and hands the
// result to the controller's change flags.
#pragma once

#include <memory>
#include <vector>

#include "controls/data/controller/data_focus.h"
#include "controls/data/controller/data_sorting.h"

class TqxCustomDataController;
class TqxCustomDataField;
class TqxDataGroups;
class TqxDataExpandingInfos;

// Info changes.
enum : Word {
    icLoad = 0x0001,
    icGrouping = 0x0002,
    icSorting = 0x0004,
    icFocusedRow = 0x0008,
    icView = 0x0010,
    icExpanding = 0x0020,
    icResetFocus = 0x0040,
    icSelection = 0x0080,
    icSummary = 0x0100,
    icFocusedRecord = 0x0200,
};

struct TqxRowInfo {
    bool Expanded = false;
    Integer Level = 0;
    Integer RecordIndex = -1;
};

class TqxCustomDataControllerInfo : public TObject {
    QV_CLASS(TqxCustomDataControllerInfo, TObject)
public:
    explicit TqxCustomDataControllerInfo(TqxCustomDataController* ADataController);
    ~TqxCustomDataControllerInfo() override;

    void BeginUpdate() { ++lockCount_; }
    void EndUpdate();
    Integer LockCount() const { return lockCount_; }
    void CheckInfoChanges();
    void RequestReload();
    void ResetFocus();
    void LayoutOrSummaryChanged(bool ALayout);
    void ExpandingChanged();
    void MarkFocusedRecordChanged(bool AMark);
    void RemoveField(TqxCustomDataField* AField);
    void FieldChanged(TqxCustomDataField* AField);
    // Drops selection entries whose records are gone.
    virtual void ValidateSelection();

    // Focus -----------------------------------------------------------------------
    TqxDataFocusingInfo* FocusingInfo() const { return focusingInfo_.get(); }
    TqxDataFocusingInfo* PrevFocusingInfo() const { return prevFocusingInfo_.get(); }
    Integer GetFocusedRowIndex() const { return focusingInfo_->RowIndex; }
    // The record of the focused row; -1 without one.
    Integer GetFocusedRecordIndex() const;
    bool CanFocusRow(Integer ARowIndex);
    // AForce skips the controller's CanFocusRecord.
    void ChangeFocusedRowIndex(Integer ARowIndex, bool AForce);
    void FocusRow(Integer ARowIndex);
    void ResetAndFocusRow(Integer ARowIndex);
    // The row of the focused record after a rebuild; expands groups to show it.
    Integer FindFocusedRow();
    bool Focusing() const { return focusing_; }
    bool InCanFocus() const { return inCanFocus_; }

    // Selection -------------------------------------------------------------------
    TqxDataSelection* Selection() const { return selection_.get(); }
    // A descendant controller's own selection replaces the plain one (owned).
    void SetSelection(TqxDataSelection* ASelection);
    void ChangeRowSelection(Integer ARowIndex, bool ASelect);
    void ClearSelection();
    Integer GetSelectedCount() const { return selection_->Count(); }
    Integer GetSelectedRowIndex(Integer AIndex) const { return selection_->Items(AIndex).RowIndex; }
    bool IsRowSelected(Integer ARowIndex) const;
    void RecomputeSelectionRows();

    // Rows: without groups a row is a record-list position.
    Integer GetRowCount() const;
    TqxRowInfo GetRowInfo(Integer ARowIndex) const;
    void CheckRowIndex(Integer ARowIndex) const;
    Integer GetRecordListCount() const { return static_cast<Integer>(recordList_.size()); }
    Integer GetRecordListItem(Integer APosition) const { return recordList_.at(static_cast<size_t>(APosition)); }
    Integer GetRecordListIndex(Integer ARecordIndex) const;
    const std::vector<Integer>& RecordList() const { return recordList_; }

    // The row of a record (-1 when filtered out or inside a collapsed group);
    // with AMakeVisible the groups on its path are expanded.
    Integer GetRowIndexByRecordIndex(Integer ARecordIndex, bool AMakeVisible);
    // The row that takes the focus when ARowIndex is deleted (-1 for the only row).
    Integer GetRowIndexToFocusAfterDelete(Integer ARowIndex) const;
    TqxDataGroups* DataGroups() const { return dataGroups_.get(); }
    bool HasGroups() const;
    TqxSortingFieldList* SortingFieldList() const { return sortingFieldList_.get(); }
    TqxGroupingFieldList* GroupingFieldList() const { return groupingFieldList_.get(); }
    TqxSortingFieldList* TotalSortingFieldList() const { return totalSortingFieldList_.get(); }
    Word Changes() const { return changes_; }
    bool Calculating() const { return calculating_; }
    TqxCustomDataController* DataController() const { return dataController_; }

protected:
    void AddChanges(Word AChanges);
    virtual void Recalculate();

private:
    friend class TqxSelectedKeys;
    void Calculate();
    void FilterRecords();
    void SortRecords();
    void BuildGroups();
    void SaveExpandingState(Byte AMode);
    void RestoreExpandingState();
    // The group's first record (down through first children); -1 when none.
    Integer FirstRecordOfGroup(Integer AGroup) const;
    void HandOver();
    void UpdateFocusingInfo();
    void RestoreFocus();
    // Focuses the record's row when it has a shown one.
    void FocusRecordAfterRefresh(Integer ARecordIndex);
    void FocusFirstRowAfterSorting();
    // Selection entries: group entries onto their groups' rows, data entries onto their records' rows.
    void RebuildSelectionRows();
    void SelectionChanged();
    void GroupingListChanged();
    void SortingListChanged();

    Word changes_ = 0;
    TqxCustomDataController* dataController_;
    bool expanding_ = false;
    bool focusing_ = false;
    bool focusFirstRowAfterFilter_ = false;
    bool inCanFocus_ = false;
    std::unique_ptr<TqxDataFocusingInfo> focusingInfo_;
    std::unique_ptr<TqxDataFocusingInfo> prevFocusingInfo_;
    std::unique_ptr<TqxDataSelection> selection_;
    std::unique_ptr<TqxDataGroups> dataGroups_;
    std::unique_ptr<TqxDataExpandingInfos> expandingInfos_;
    std::unique_ptr<TqxGroupingFieldList> groupingFieldList_;
    bool calculating_ = false;
    // Changes asked for while a recalculation runs: they wait for its end.
    bool recalculateAgain_ = false;
    Word changesDuringCalculation_ = 0;
    Integer lockCount_ = 0;
    std::vector<Integer> recordList_;
    // Record-list positions by record, made when first asked after the list changed.
    mutable std::vector<Integer> recordPositions_;
    mutable bool recordPositionsValid_ = false;
    std::unique_ptr<TqxSortingFieldList> sortingFieldList_;
    std::unique_ptr<TqxSortingFieldList> totalSortingFieldList_;
};
