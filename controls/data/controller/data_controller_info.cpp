/*
 * Rebuilds what the controller shows from its records: the list of record indexes in display
 * order, the groups laid over it, and the focus and selection that point into both. Callers mark
 * what is stale through AddChanges and then ask CheckInfoChanges, which starts a pass only when
 * something is marked and no update is open. A pass saves the group state, loads and filters the
 * list, sorts it, builds groups from the sorted list and then restores expansion, selection and
 * focus, in that order. HandOver ends it by turning the marks into change flags for the
 * controller. Record indexes, record-list positions and row indexes are three separate numberings.
 */
#include "controls/data/controller/data_controller_info.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "controls/data/controller/data_search.h"
#include "controls/data/controller/data_summary.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

TqxCustomDataControllerInfo::TqxCustomDataControllerInfo(TqxCustomDataController* ADataController)
    : dataController_(ADataController) {
    groupingFieldList_ = std::make_unique<TqxGroupingFieldList>();
    groupingFieldList_->OnChanged = TEvent<void()>(this, &TqxCustomDataControllerInfo::GroupingListChanged);
    sortingFieldList_ = std::make_unique<TqxSortingFieldList>();
    sortingFieldList_->OnChanged = TEvent<void()>(this, &TqxCustomDataControllerInfo::SortingListChanged);
    // No handler here, unlike the two lists above: SortRecords refills this list during a pass,
    // and it must not mark new changes by doing so.
    totalSortingFieldList_ = std::make_unique<TqxSortingFieldList>();
    dataGroups_ = std::make_unique<TqxDataGroups>();
    expandingInfos_ = std::make_unique<TqxDataExpandingInfos>();
    focusingInfo_ = std::make_unique<TqxDataFocusingInfo>(this);
    prevFocusingInfo_ = std::make_unique<TqxDataFocusingInfo>(this);
    selection_ = std::make_unique<TqxDataSelection>(this);
    selection_->OnChanged = TEvent<void()>(this, &TqxCustomDataControllerInfo::SelectionChanged);
}

TqxCustomDataControllerInfo::~TqxCustomDataControllerInfo() = default;

// Marks gather as bits and are cleared together in HandOver. The second copy lets Recalculate
// bring back those that came in while a pass was running, after HandOver has wiped them along with
// the finished ones.
void TqxCustomDataControllerInfo::AddChanges(Word AChanges) {
    changes_ |= AChanges;
    if (calculating_) changesDuringCalculation_ |= AChanges;
}

// Grouping implies sorting, because BuildGroups only compares neighbours with an open group and so
// needs equal values side by side. The mark is 0x0002 + 0x0004 + 0x0100 = 0x0106; it waits until
// somebody calls CheckInfoChanges.
void TqxCustomDataControllerInfo::GroupingListChanged() { AddChanges(icGrouping | icSorting | icSummary); }

void TqxCustomDataControllerInfo::SortingListChanged() { AddChanges(icSorting); }

// Updates nest: after two BeginUpdate calls the first EndUpdate leaves the count at 1 and the
// check returns, and the second brings it to 0 and may run a pass.
void TqxCustomDataControllerInfo::EndUpdate() {
    --lockCount_;
    CheckInfoChanges();
}

void TqxCustomDataControllerInfo::CheckInfoChanges() {
    if (changes_ == 0 || lockCount_ != 0) return;
    // A handler called by the pass (a comparison, a filter) must not rebuild the
    // record list the pass is walking: its changes wait for one more pass.
    if (calculating_) {
        recalculateAgain_ = true;
        return;
    }
    Recalculate();
}

// A load puts the list back into storage order, so sorting and grouping are marked again whenever
// they have fields. With one sorting field, no grouping and no grid mode reload pending, the mark
// is 0x0001 + 0x0100 + 0x0004 = 0x0105.
void TqxCustomDataControllerInfo::RequestReload() {
    Word changes = icLoad;
    if (!dataController_->IsGridModeReloadPending()) changes |= icSummary;
    if (sortingFieldList_->Count() > 0) changes |= icSorting;
    if (groupingFieldList_->Count() > 0) changes |= icGrouping;
    AddChanges(changes);
    CheckInfoChanges();
}

void TqxCustomDataControllerInfo::ResetFocus() {
    AddChanges(icResetFocus);
    // Taken before the check, since the check may run a whole pass at once.
    focusingInfo_->TakeCurrentRecord();
    CheckInfoChanges();
}

void TqxCustomDataControllerInfo::LayoutOrSummaryChanged(bool ALayout) {
    AddChanges(ALayout ? icView : icSummary);
    CheckInfoChanges();
}

// Marks only; the caller follows with CheckInfoChanges, as GetRowIndexByRecordIndex does, or is
// already inside a pass that will hand the mark over.
void TqxCustomDataControllerInfo::ExpandingChanged() {
    AddChanges(icExpanding);
    expanding_ = true;
}

void TqxCustomDataControllerInfo::MarkFocusedRecordChanged(bool AMark) {
    AddChanges(icFocusedRecord);
    if (AMark) prevFocusingInfo_->Changed = true;
}

// The lists report their own changes through their handlers, so nothing is marked here directly.
// The grouping list is asked for the field before the field is removed, because afterwards it
// would no longer be found and the selection, whose entries carry group levels, would be kept.
void TqxCustomDataControllerInfo::RemoveField(TqxCustomDataField* AField) {
    sortingFieldList_->RemoveField(AField);
    if (groupingFieldList_->Find(AField) != -1) selection_->ClearAll();
    groupingFieldList_->RemoveField(AField);
    expandingInfos_->RemoveField(AField);
    groupingFieldList_->SyncSortOrders(sortingFieldList_.get());
    totalSortingFieldList_->RemoveField(AField);
    CheckInfoChanges();
}

// The view is marked even for a field that is neither sorted nor grouped, so the controller gets
// at least a layout change. A grouping field also loses the selection, and the field's saved
// expanding values are dropped.
void TqxCustomDataControllerInfo::FieldChanged(TqxCustomDataField* AField) {
    AddChanges(icView);
    sortingFieldList_->CheckField(AField);
    if (groupingFieldList_->Find(AField) != -1) selection_->ClearAll();
    groupingFieldList_->CheckField(AField);
    expandingInfos_->RemoveField(AField);
    CheckInfoChanges();
}

bool TqxCustomDataControllerInfo::HasGroups() const { return dataGroups_->FieldCount() > 0; }

Integer TqxCustomDataControllerInfo::GetRowCount() const {
    return HasGroups() ? dataGroups_->GetRowCount() : GetRecordListCount();
}

Integer TqxCustomDataControllerInfo::GetRowIndexByRecordIndex(Integer ARecordIndex, bool AMakeVisible) {
    dataController_->CheckRecordRange(ARecordIndex);
    const Integer position = GetRecordListIndex(ARecordIndex);
    if (position == -1 || !HasGroups()) return position;
    // Only groups of the deepest level hold record-list positions, so the record's group is looked
    // for there.
    const Integer group = dataGroups_->FindGroupOfRecordListIndex(position, dataGroups_->FieldCount() - 1);
    if (group == -1) return -1;
    if (!AMakeVisible) {
        // The group's own row being visible is not enough: the group must also be expanded for its
        // records to have rows.
        if (!dataGroups_->IsGroupVisible(group) || !dataGroups_->Items(group).Expanded) return -1;
    } else if (dataGroups_->MakeVisible(group, true)) {
        ExpandingChanged();
        CheckInfoChanges();
    }
    const TqxDataGroupInfo& info = dataGroups_->Items(group);
    // The group's own row comes first, then its records. For a group on row 3 whose records begin
    // at list position 5, the record at position 7 is on row 7 + 3 - 5 + 1 = 6.
    return position + info.RowIndex - info.BeginRecordListIndex + 1;
}

void TqxCustomDataControllerInfo::CheckRowIndex(Integer ARowIndex) const {
    if (ARowIndex < 0 || ARowIndex >= GetRowCount()) throw EqxInvalidDataControllerOperation(L"RowIndex out of range");
}

TqxRowInfo TqxCustomDataControllerInfo::GetRowInfo(Integer ARowIndex) const {
    CheckRowIndex(ARowIndex);
    TqxRowInfo info;
    if (HasGroups()) {
        info = dataGroups_->GetRowInfo(ARowIndex);
        // The groups answer with a record-list position in RecordIndex; it is turned into the
        // record's index here.
        info.RecordIndex = GetRecordListItem(info.RecordIndex);
    } else
        info.RecordIndex = GetRecordListItem(ARowIndex);
    return info;
}

// Looks the record up in a table that is rebuilt when it is stale. Any code that changes
// recordList_ must clear recordPositionsValid_, or positions from the old list are returned. The
// answer is -1 for a record that is not listed.
Integer TqxCustomDataControllerInfo::GetRecordListIndex(Integer ARecordIndex) const {
    if (!recordPositionsValid_) {
        // The list holds records from 0 up; the first place of each counts.
        Integer highest = -1;
        for (Integer record : recordList_) highest = std::max(highest, record);
        recordPositions_.assign(static_cast<size_t>(highest + 1), -1);
        // Walked from the back so that the first place is written last and wins. The list 4, 1, 4
        // gives a table of five entries: -1, 1, -1, -1, 0.
        for (size_t i = recordList_.size(); i-- > 0;)
            if (recordList_[i] >= 0) recordPositions_[static_cast<size_t>(recordList_[i])] = static_cast<Integer>(i);
        recordPositionsValid_ = true;
    }
    if (ARecordIndex >= 0 && static_cast<size_t>(ARecordIndex) < recordPositions_.size())
        return recordPositions_[static_cast<size_t>(ARecordIndex)];
    // Only the storage's records are listed.
    for (size_t i = 0; ARecordIndex < 0 && i < recordList_.size(); ++i)
        if (recordList_[i] == ARecordIndex) return static_cast<Integer>(i);
    return -1;
}

// Runs a pass and, when something asked for another meanwhile, one more. The link tells after each
// pass whether the controller still exists; once its Ref is null, no member may be read.
void TqxCustomDataControllerInfo::Recalculate() {
    // The hand-over notifies the control, whose handler may free the controller.
    TqxObjectLink* link = qxAddObjectLink(dataController_);
    TScopeExit unlink([link] { qxRemoveObjectLink(link); });
    // At most one more pass for the changes asked for during a pass; later ones
    // stay pending for the next check.
    for (int pass = 0; pass < 2; ++pass) {
        recalculateAgain_ = false;
        changesDuringCalculation_ = 0;
        Calculate();
        if (!link->Ref || !recalculateAgain_) return;
        // HandOver has cleared changes_, so the marks made during the pass are put back for the
        // next one.
        changes_ |= changesDuringCalculation_;
        // A handler may have opened an update; the marks then wait for its EndUpdate.
        if (lockCount_ != 0 || changes_ == 0) return;
    }
}

void TqxCustomDataControllerInfo::Calculate() {
    calculating_ = true;
    // Decided once, before any handler can add marks, so that the start of the summaries below and
    // their end in the hand-over go by the same answer.
    const bool summariesWanted =
        (changes_ & icSummary) && !dataController_->IsLoading() && !dataController_->IsDestroying();
    // Runs when the pass leaves its scope, whichever way it does, so that calculating_ is not left
    // set and the marks are handed over.
    TScopeExit handOver([this, summariesWanted] {
        expandingInfos_->Clear();
        if (expanding_) RecomputeSelectionRows();
        if (changes_ & (icSorting | icExpanding)) dataController_->TrackSingleSelection();
        if (summariesWanted) {
            TqxDataSummary* summary = dataController_->Summary();
            // Summaries over selected records are calculated whole at this point, because they
            // need the selection the pass has just restored. The others were begun before sorting
            // and are only ended here.
            if (summary->Options().Contains(soSelectedRecords))
                summary->Calculate();
            else
                summary->EndCalculate();
            if (dataController_->HasGroupSummarySorting()) dataController_->SortGroupsBySummary();
        }
        // Cleared before the hand-over, so that a change asked for by a notified handler can start
        // its own pass instead of waiting for this one. HandOver stays last because nothing here
        // may be touched after it.
        calculating_ = false;
        HandOver();
    });
    TqxCustomDataProvider* provider = dataController_->Provider();
    const bool wasGridMode = provider->IsGridMode();
    // Grouping needs all records loaded. The flag can switch the provider in or out of grid mode,
    // so the mode is compared before and after, and the data is reset when it differs.
    provider->LoadAllNeeded = groupingFieldList_->Count() > 0;
    if (provider->IsGridMode() != wasGridMode) dataController_->ResetData();
    // Cleared here so that at the hand-over it tells only of groups expanded during this pass,
    // whose rows moved after the selection was placed.
    expanding_ = false;
    // Bit 1 keeps the expanded groups, bit 2 the selection. Sorting again with a selection gives
    // 2; a reload with optSaveExpanding and a selection gives 3.
    Byte saveMode = 0;
    if (dataController_->Options().Contains(optSaveExpanding) && (changes_ & (icLoad | icGrouping))) saveMode |= 1;
    if (selection_->Count() > 0 && (changes_ & (icLoad | icGrouping | icSorting | icExpanding))) saveMode |= 2;
    // Must come before the list and the groups change, because it reads the old groups and finds
    // their values through the old list.
    SaveExpandingState(saveMode);
    if (changes_ & icLoad) {
        // Starts from storage order: three records give 0, 1, 2. Filtering and sorting then work
        // on this list.
        const Integer count = dataController_->GetRecordCount();
        recordList_.resize(static_cast<size_t>(count));
        for (Integer i = 0; i < count; ++i) recordList_[static_cast<size_t>(i)] = i;
        recordPositionsValid_ = false;
        FilterRecords();
    }
    if (summariesWanted && !dataController_->Summary()->Options().Contains(soSelectedRecords))
        dataController_->Summary()->BeginCalculate();
    // Sorting comes before grouping, as BuildGroups opens a new group wherever the value changes
    // along the list. Expansion is restored before the focus, since the row of a record depends on
    // which groups are open.
    if (changes_ & (icGrouping | icSorting)) SortRecords();
    if (changes_ & icGrouping) BuildGroups();
    FocusFirstRowAfterSorting();
    RestoreExpandingState();
    RestoreFocus();
    FocusRecordAfterRefresh(dataController_->TakeRecordToFocusAfterRefresh());
    dataController_->CheckBookmarkValid(-1);
}

// Drops the records refused by the filter event, the incremental filter or the filter criteria. A
// record is asked of each in turn only while the ones before accepted it, and the event is left
// out in grid mode.
void TqxCustomDataControllerInfo::FilterRecords() {
    TqxCustomDataController* controller = dataController_;
    const bool byEvent = !controller->Provider()->IsGridMode() && controller->HasFilterRecordHandler();
    const bool byIncrementalFilter = controller->IsIncrementalFilterActive();
    const bool byCriteria = controller->Filter()->IsFiltering();
    if (!byEvent && !byIncrementalFilter && !byCriteria) return;
    const Integer editing = controller->Provider()->EditingRecordIndex();
    const Integer before = GetRecordListCount();
    // Rejected records are marked, then dropped in one pass. A handler may change
    // the records: the list is walked by position and checked against its own
    // length on each step.
    std::vector<bool> rejected;
    for (Integer i = GetRecordListCount() - 1; i >= 0; --i) {
        if (i >= GetRecordListCount()) continue;
        const Integer record = recordList_[static_cast<size_t>(i)];
        // The record being edited stays in the list whatever the filters say, so that it does not
        // vanish under the editor.
        if (record == editing || record < 0) continue;
        bool accept = true;
        if (byEvent) accept = controller->DoFilterRecord(record);
        if (accept && byIncrementalFilter) accept = controller->MatchesIncrementalFilter(record);
        if (accept && byCriteria) accept = controller->Filter()->EvaluateRecord(record);
        if (accept) continue;
        // Marks go by record, not by position, so they still hold if a handler replaced the list.
        // The walk runs down from the end of a list in storage order, so the first rejected record
        // is the highest: record 7 makes eight places, and the lower ones fit.
        if (static_cast<size_t>(record) >= rejected.size()) rejected.resize(static_cast<size_t>(record) + 1);
        rejected[static_cast<size_t>(record)] = true;
    }
    recordList_.erase(std::remove_if(recordList_.begin(), recordList_.end(),
                                     [&](Integer ARecord) {
                                         return ARecord >= 0 && static_cast<size_t>(ARecord) < rejected.size() &&
                                                rejected[static_cast<size_t>(ARecord)];
                                     }),
                      recordList_.end());
    recordPositionsValid_ = false;
    // With nothing dropped, the selection needs no cleaning and FilterChangedFlag stays set for a
    // later pass.
    if (GetRecordListCount() >= before) return;
    selection_->RemoveRecordsNotInList();
    if (controller->FilterChangedFlag) {
        controller->FilterChangedFlag = false;
        focusFirstRowAfterFilter_ = true;
    }
}

void TqxCustomDataControllerInfo::SortRecords() {
    totalSortingFieldList_->Clear();
    // Grouping fields go first. BuildGroups relies on it: it takes entry 0 of this list for group
    // level 0, entry 1 for level 1 and so on.
    totalSortingFieldList_->AppendMissing(groupingFieldList_.get());
    totalSortingFieldList_->AppendMissing(sortingFieldList_.get());
    // The total list is filled even when no sorting follows, because BuildGroups reads it as well.
    if (dataController_->Provider()->IsGridMode() || recordList_.empty()) return;
    dataController_->PrepareCompareModes(totalSortingFieldList_.get());
    TScopeExit reset([this] { dataController_->ResetCompareModes(totalSortingFieldList_.get()); });
    TqxCustomDataProvider* provider = dataController_->Provider();
    if (dataController_->IsCustomDataSourceMode() && provider->IsCustomSorting()) {
        provider->CustomSort();
        return;
    }
    // Sorted on a copy: a handler that reloads replaces the list meanwhile.
    std::vector<Integer> records = recordList_;
    qxQuickSort(records, 0, static_cast<Integer>(records.size()) - 1,
                [this](Integer A, Integer B) { return dataController_->CompareRecords(A, B); });
    // The sorted copy is taken over only if the list still has the length it was copied with;
    // otherwise the newer list stays.
    if (records.size() == recordList_.size()) {
        recordList_ = std::move(records);
        recordPositionsValid_ = false;
    }
}

// Makes the groups as one flat list, each parent directly before its children. With two levels and
// records (A,x), (A,y), (B,x), the items are A, x, y, B, x: item 0 spans items 1 to 2, item 3
// spans item 4, and the three deepest items hold list positions 0, 1 and 2.
void TqxCustomDataControllerInfo::BuildGroups() {
    dataGroups_->Clear();
    for (Integer i = 0; i < groupingFieldList_->Count(); ++i)
        dataGroups_->AddField(groupingFieldList_->GetEntry(i).Field);
    const Integer levels = dataGroups_->FieldCount();
    const Integer count = GetRecordListCount();
    if (count == 0 || levels == 0) return;
    std::vector<Integer> open(static_cast<size_t>(levels));
    std::vector<Integer> opener(static_cast<size_t>(levels));
    Integer top = 0;
    auto openFrom = [&](Integer ALevel, Integer APosition) {
        for (Integer k = ALevel; k < levels; ++k) {
            const Integer index = dataGroups_->AddItem();
            TqxDataGroupInfo& group = dataGroups_->Items(index);
            group.Level = k;
            group.RowIndex = top;
            // The range means two things: above the deepest level it counts group items, and the
            // first child is always the next item; at the deepest level it counts record-list
            // positions.
            group.BeginRecordListIndex = k < levels - 1 ? index + 1 : APosition;
            open[static_cast<size_t>(k)] = index;
            // Later records are compared with the record that opened the group at each level, not
            // with the one just before them.
            opener[static_cast<size_t>(k)] = recordList_[static_cast<size_t>(APosition)];
        }
    };
    // Ends the open groups from this level down. It must run before openFrom, while the last item
    // still belongs to the groups being closed.
    auto closeFrom = [&](Integer ALevel, Integer ALastPosition) {
        for (Integer k = ALevel; k < levels; ++k)
            dataGroups_->Items(open[static_cast<size_t>(k)]).EndRecordListIndex =
                k < levels - 1 ? dataGroups_->Count() - 1 : ALastPosition;
    };
    openFrom(0, 0);
    dataController_->PrepareCompareModes(totalSortingFieldList_.get());
    TScopeExit reset([this] { dataController_->ResetCompareModes(totalSortingFieldList_.get()); });
    for (Integer p = 1; p < count; ++p) {
        const Integer record = recordList_[static_cast<size_t>(p)];
        for (Integer level = 0; level < levels; ++level) {
            if (dataController_->CompareGroupRecords(opener[static_cast<size_t>(level)], record,
                                                     totalSortingFieldList_->GetEntry(level)) == 0)
                continue;
            // Once a level differs, the deeper ones are closed and opened with it, so the search
            // stops there. Only a change at level 0 starts a new top group.
            if (level == 0) ++top;
            closeFrom(level, p - 1);
            openFrom(level, p);
            break;
        }
    }
    // No later record closes the last groups, so all levels are closed at the end of the list.
    closeFrom(0, count - 1);
    dataGroups_->Renumber();
}

// Follows the first child down to the deepest level, where the range holds record-list positions.
// Also -1 when the record lies past the storage's count, since the groups may be older than the
// records.
Integer TqxCustomDataControllerInfo::FirstRecordOfGroup(Integer AGroup) const {
    while (dataGroups_->Items(AGroup).Level < dataGroups_->FieldCount() - 1)
        AGroup = dataGroups_->Items(AGroup).BeginRecordListIndex;
    const Integer position = dataGroups_->Items(AGroup).BeginRecordListIndex;
    if (position < 0 || position >= GetRecordListCount()) return -1;
    const Integer record = GetRecordListItem(position);
    return record < dataController_->GetRecordCount() ? record : -1;
}

void TqxCustomDataControllerInfo::SaveExpandingState(Byte AMode) {
    // The same mode again keeps what is already saved.
    if (AMode == expandingInfos_->SaveMode) return;
    // The state can only be saved when the old groups were made from the present grouping fields
    // in the same order; otherwise the levels would not correspond. The mode is still noted, so
    // that the restore knows what to do with the selection.
    bool matches = dataGroups_->FieldCount() == groupingFieldList_->Count() && dataGroups_->Count() > 0;
    for (Integer i = 0; matches && i < dataGroups_->FieldCount(); ++i)
        matches = dataGroups_->GetField(i) == groupingFieldList_->GetEntry(i).Field;
    if (AMode == 0 || !matches) {
        expandingInfos_->Clear();
        expandingInfos_->SaveMode = AMode;
        return;
    }
    expandingInfos_->Clear();
    expandingInfos_->SaveMode = AMode;
    for (Integer i = 0; i < dataGroups_->FieldCount(); ++i) expandingInfos_->AddField(dataGroups_->GetField(i));
    const bool alwaysExpanded = dataController_->Options().Contains(optGroupsAlwaysExpanded);
    // The selected group rows, by group.
    std::vector<bool> selected(static_cast<size_t>(dataGroups_->Count()));
    for (Integer i = 0; i < selection_->Count(); ++i) {
        const TqxDataSelectionInfo& entry = selection_->Items(i);
        // An entry with Level -1 stands for a group row, and its RecordIndex is then the group's
        // index, not a record.
        if (entry.Level == -1 && entry.RecordIndex >= 0 && entry.RecordIndex < dataGroups_->Count())
            selected[static_cast<size_t>(entry.RecordIndex)] = true;
    }
    auto save = [&](Integer AGroup) {
        const TqxDataGroupInfo& group = dataGroups_->Items(AGroup);
        const Integer record = FirstRecordOfGroup(AGroup);
        if (record == -1) return;
        // With optGroupsAlwaysExpanded the expanded bit is left out, as the restore opens all
        // groups anyway.
        Byte state = group.Expanded && !alwaysExpanded ? 1 : 0;
        if ((AMode & 2) && selected[static_cast<size_t>(AGroup)]) state |= 2;
        if (state != 0)
            expandingInfos_->AddItem(
                group.Level, dataController_->GetSortingValue(record, dataGroups_->GetField(group.Level)), state);
    };
    // The deepest level whose rows can be seen at this point of the walk. A collapsed group at
    // level 0 sets it to 0, so its level 1 children are skipped until the next level 0 group; an
    // expanded one sets it to 1 and lets them through.
    Integer depth = 0;
    for (Integer g = 0; g < dataGroups_->Count(); ++g) {
        const TqxDataGroupInfo& group = dataGroups_->Items(g);
        if (group.Level > depth) continue;
        if (group.Expanded) {
            save(g);
            depth = group.Level + 1;
        } else {
            if (AMode & 2) save(g);
            depth = group.Level;
        }
    }
}

void TqxCustomDataControllerInfo::RestoreExpandingState() {
    // Comes before the test of the mode, so it applies even when nothing was saved.
    if (HasGroups() && dataController_->Options().Contains(optGroupsAlwaysExpanded)) dataGroups_->SetAllExpanded(true);
    const Byte mode = expandingInfos_->SaveMode;
    if (mode == 0) return;
    bool matches = expandingInfos_->FieldCount() == dataGroups_->FieldCount();
    for (Integer i = 0; matches && i < dataGroups_->FieldCount(); ++i)
        matches = expandingInfos_->Fields(i) == dataGroups_->GetField(i);
    if (!matches) {
        if (mode & 2) selection_->ClearAll();
        return;
    }
    // Group entries come back from the saved state; data entries keep their records.
    const Integer dataLevel = dataGroups_->FieldCount();
    // A data entry has the number of grouping fields as its level; entries of other levels are
    // dropped and added again below from the saved bits.
    selection_->InternalDeleteIf([dataLevel](const TqxDataSelectionInfo& AEntry) { return AEntry.Level != dataLevel; });
    if (!HasGroups()) {
        if ((mode & 2) && !dataController_->Provider()->IsGridMode()) RebuildSelectionRows();
        return;
    }
    // Each saved group is found again by the values of its path (a locate by
    // group values); its deeper levels are forgotten when the walk goes up.
    bool changed = false;
    {
        TqxDataControllerGroupLocateObject locate(dataController_);
        TqxValueDefUnboundReader reader;
        for (Integer i = 0; i < expandingInfos_->ItemCount(); ++i) {
            const TqxDataExpandingInfo& saved = expandingInfos_->Items(i);
            if (saved.Level < locate.Level()) reader.Truncate(saved.Level);
            locate.SetLevel(saved.Level);
            TqxValueDef* def = dataGroups_->GetField(saved.Level)->GetValueDef();
            if (!def) continue;
            reader.SetValue(def, saved.Value);
            locate.ReadData(&reader);
            const Integer record = locate.FindRecordIndex();
            // The group's values may no longer occur in the records, or the record found may be
            // filtered out of the list; such a group is skipped.
            if (record == -1 || saved.State == 0) continue;
            const Integer position = GetRecordListIndex(record);
            const Integer g = position == -1 ? -1 : dataGroups_->FindGroupOfRecordListIndex(position, saved.Level);
            if (g == -1) continue;
            TqxDataGroupInfo& group = dataGroups_->Items(g);
            if ((saved.State & 1) && (mode & 1) && !group.Expanded) {
                group.Expanded = true;
                changed = true;
            }
            // Added without a row. RebuildSelectionRows gives it one after Renumber has settled
            // the rows of the groups.
            if (saved.State & 2) selection_->InternalAdd(-1, -1, -1, g);
        }
    }
    if (changed || !dataController_->Options().Contains(optGroupsAlwaysExpanded)) dataGroups_->Renumber();
    RebuildSelectionRows();
}

// Turns the info marks into the controller's change flags. The grouping mark 0x0106 gives
// chLayout, chData and chSummary, and chGrouping joins them when groupingChanged_ is set.
void TqxCustomDataControllerInfo::HandOver() {
    const Word changes = changes_;
    // Cleared before the controller is told, so that marks made by its handlers are kept for
    // another pass and not lost.
    changes_ = 0;
    Word flags = 0;
    if (changes & (icSorting | icView)) flags |= chLayout;
    if (changes & (icLoad | icGrouping | icExpanding)) flags |= chData;
    if (changes & (icFocusedRow | icResetFocus | icFocusedRecord)) flags |= chFocus;
    if (changes & icSelection) flags |= chSelection;
    if (changes & icSummary) flags |= chSummary;
    if (dataController_->groupingChanged_) flags |= chGrouping;
    if (dataController_->sortingChanged_) flags |= chSorting;
    dataController_->groupingChanged_ = false;
    dataController_->sortingChanged_ = false;
    dataController_->activationChanged_ = false;
    dataController_->Change(flags);
}

QV_DEFINE_CLASS(TqxCustomDataControllerInfo) {}
