// Focus, navigation, selection and bookmark: the focusing information and the
// selection, the info's focus change, and the controller's operations on both.
#include "controls/data/controller/data_focus.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "controls/data/controller/data_summary.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Focusing information ------------------------------------------------------------

void TqxDataFocusingInfo::Assign(const TqxDataFocusingInfo& ASource) {
    Level = ASource.Level;
    PrevRecordIndex = ASource.PrevRecordIndex;
    RecordIndex = ASource.RecordIndex;
    RowIndex = ASource.RowIndex;
    // The copy never takes over the source's flag; ClearNewItemRowFocused raises it on the
    // previous info when the new item row loses the focus.
    Changed = false;
}

// PrevRecordIndex and Changed keep their values; only the position is reset, with -1 standing for
// none.
void TqxDataFocusingInfo::Clear() {
    Level = -1;
    RecordIndex = -1;
    RowIndex = -1;
}

bool TqxDataFocusingInfo::IsEqual(const TqxDataFocusingInfo& AOther) const {
    if (RecordIndex != AOther.RecordIndex || Level != AOther.Level) return false;
    // The row counts only while a sorting change is pending: the same record and level at row 3
    // and then at row 7 are equal without icSorting and different with it.
    return !(info_->Changes() & icSorting) || RowIndex == AOther.RowIndex;
}

void TqxDataFocusingInfo::TakeCurrentRecord() {
    // Level -1 says that the level is not known, and FindFocusedRow then picks the outermost group
    // row the record starts. RowIndex is not touched here, so it can disagree with the record
    // until the row is searched again.
    Level = -1;
    RecordIndex = info_->DataController()->GetCurrentRecordIndex();
}

void TqxDataFocusingInfo::UpdateFromRow() {
    // A row outside the present rows gives no record, but RowIndex itself stays as it is; the
    // callers reset it.
    if (RowIndex < 0 || RowIndex >= info_->GetRowCount()) {
        Level = -1;
        RecordIndex = -1;
    } else {
        Level = info_->GetRowInfo(RowIndex).Level;
        // The record is the controller's current one, not the one of the row info. In sync mode
        // that is the source's record, so the two can differ, which UpdateFocusingInfo checks
        // afterwards.
        RecordIndex = info_->DataController()->GetCurrentRecordIndex();
    }
    PrevRecordIndex = RecordIndex;
}

// Selection ---------------------------------------------------------------------

void TqxDataSelection::InternalAdd(Integer APosition, Integer ARowIndex, Integer ALevel, Integer ARecordIndex) {
    const TqxDataSelectionInfo entry{ALevel, ARecordIndex, ARowIndex};
    // Position -1 appends. Any other position should come from FindByRowIndex, because its binary
    // search works only while the entries ascend by row.
    if (APosition == -1)
        entries_.push_back(entry);
    else
        entries_.insert(entries_.begin() + APosition, entry);
}

void TqxDataSelection::Add(Integer APosition, Integer ARowIndex, Integer ALevel, Integer ARecordIndex) {
    InternalAdd(APosition, ARowIndex, ALevel, ARecordIndex);
    Changed();
}

void TqxDataSelection::InternalDelete(Integer APosition) {
    // The anchor is compared before the erase, while the entry can still be read; an anchor must
    // not outlive the entry of its row.
    if (Items(APosition).RowIndex == AnchorRowIndex) ClearAnchor();
    entries_.erase(entries_.begin() + APosition);
}

// Compacts in one pass and keeps the order: kept is the next free slot and never runs ahead of i,
// so no unread entry is overwritten. With marks no, yes, no over A, B, C, the entry C moves to
// slot 1 and the resize leaves A, C. Entries beyond the end of AMarked are kept.
void TqxDataSelection::InternalDeleteMarked(const std::vector<bool>& AMarked) {
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i < AMarked.size() && AMarked[i]) {
            if (entries_[i].RowIndex == AnchorRowIndex) ClearAnchor();
            continue;
        }
        entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
}

void TqxDataSelection::Delete(Integer APosition) {
    InternalDelete(APosition);
    Changed();
}

// The anchor survives this, and SelectFromAnchor depends on it: it clears the selection first and
// then selects from the anchor. ClearAll is the variant that drops the anchor too.
void TqxDataSelection::InternalClear() {
    Fields.clear();
    entries_.clear();
}

void TqxDataSelection::Clear() {
    InternalClear();
    Changed();
}

void TqxDataSelection::ClearAll() {
    ClearAnchor();
    InternalClear();
    Changed();
}

void TqxDataSelection::SetInternalCount(Integer ACount) {
    // Shrinking runs from the end so that the remaining positions stay valid. Growing appends
    // placeholders of level 0 whose row and record both equal their position: going from 2 to 4
    // adds 2 and 3. Changed is not called, so a caller that wants a notification has to do it.
    for (Integer i = Count() - 1; i >= ACount; --i) InternalDelete(i);
    for (Integer i = Count(); i < ACount; ++i) InternalAdd(-1, i, 0, i);
}

// Needs the entries in ascending row order. On a miss APosition is the place where the row
// belongs: with rows 2, 5, 9 a search for 6 returns false and position 2, which ChangeRowSelection
// passes on to Add.
bool TqxDataSelection::FindByRowIndex(Integer ARowIndex, Integer& APosition) const {
    auto place =
        std::lower_bound(entries_.begin(), entries_.end(), ARowIndex,
                         [](const TqxDataSelectionInfo& AEntry, Integer ARow) { return AEntry.RowIndex < ARow; });
    APosition = static_cast<Integer>(place - entries_.begin());
    return place != entries_.end() && place->RowIndex == ARowIndex;
}

// For an entry of level -1 RecordIndex holds a group index, so the same number can mean a group in
// one entry and a record in another; the level test keeps them apart. The scan is linear because
// the entries are ordered by row.
Integer TqxDataSelection::FindGroupEntry(Integer AGroupIndex) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i).Level == -1 && Items(i).RecordIndex == AGroupIndex) return i;
    return -1;
}

Integer TqxDataSelection::FindDataEntryByRecord(Integer ARecordIndex) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i).Level != -1 && Items(i).RecordIndex == ARecordIndex) return i;
    return -1;
}

// Restores the order FindByRowIndex needs after rows were reassigned. Entries with equal rows keep
// their relative order.
void TqxDataSelection::SortByRowIndex() {
    std::stable_sort(
        entries_.begin(), entries_.end(),
        [](const TqxDataSelectionInfo& A, const TqxDataSelectionInfo& B) { return A.RowIndex < B.RowIndex; });
}

void TqxDataSelection::RemoveRecordsNotInList() {
    InternalDeleteIf([this](const TqxDataSelectionInfo& AEntry) {
        // Group entries are passed over, since their RecordIndex is a group index and would be
        // looked up as an unrelated record.
        return AEntry.Level != -1 && info_->GetRecordListIndex(AEntry.RecordIndex) == -1;
    });
}

// Info: focus -------------------------------------------------------------------

Integer TqxCustomDataControllerInfo::GetFocusedRecordIndex() const {
    const Integer row = GetFocusedRowIndex();
    // The row list may have shrunk since the focus was set, so the stored row is checked before it
    // is used.
    if (row < 0 || row >= GetRowCount()) return -1;
    return GetRowInfo(row).RecordIndex;
}

bool TqxCustomDataControllerInfo::CanFocusRow(Integer ARowIndex) {
    inCanFocus_ = true;
    // The check may post, and a post handler may free the controller with this info.
    TqxObjectLink* link = qxAddObjectLink(dataController_);
    TScopeExit done([&] {
        // Without Ref the controller is gone and this info with it, so the member must not be
        // written; the link is separate and is removed in either case.
        if (link->Ref) inCanFocus_ = false;
        qxRemoveObjectLink(link);
    });
    // -1 asks for giving up the focus and has no row info to read, so it is passed on as record
    // -1.
    return dataController_->CanFocusRecord(ARowIndex == -1 ? -1 : GetRowInfo(ARowIndex).RecordIndex);
}

void TqxCustomDataControllerInfo::ChangeFocusedRowIndex(Integer ARowIndex, bool AForce) {
    // Without rows the upper bound is -1, so a request then ends as no focus. With 5 rows, 9
    // becomes 4 and -3 becomes -1; Next and MoveBy rely on this at the end of the list.
    ARowIndex = std::clamp(ARowIndex, -1, GetRowCount() - 1);
    if (ARowIndex == focusingInfo_->RowIndex) return;
    focusing_ = true;
    // Only the first move of a batch saves the old position. Going from row 2 to 4 and then to 7
    // in one update compares 7 with 2; copying again would lose the starting point.
    if (!(changes_ & icFocusedRow)) prevFocusingInfo_->Assign(*focusingInfo_);
    bool allowed = false;
    TqxObjectLink* link = qxAddObjectLink(dataController_);
    // The focus bookkeeping below runs also when a check or the handler raised.
    TScopeExit settle([&] {
        // A guard of its own, so that the link is removed even when one of the notifications below
        // raises.
        TScopeExit unlink([link] { qxRemoveObjectLink(link); });
        if (!link->Ref) return;
        // The count is read again because the check may have posted and so changed the rows; both
        // infos lose a row that no longer exists.
        const Integer count = GetRowCount();
        if (focusingInfo_->RowIndex >= count) focusingInfo_->RowIndex = -1;
        if (prevFocusingInfo_->RowIndex >= count) prevFocusingInfo_->RowIndex = -1;
        // A refused move still rereads the record if there was a previous row, as the record at
        // that row may have changed during the check.
        if (allowed || prevFocusingInfo_->RowIndex != -1) UpdateFocusingInfo();
        if (!focusingInfo_->IsEqual(*prevFocusingInfo_)) {
            Word changes = icFocusedRow | icFocusedRecord;
            // When the focused row serves as the selection, summaries over the selected records
            // depend on the focus and must be recalculated with it.
            if (dataController_->IsFocusSelection() &&
                dataController_->Summary()->Options().Contains(soSelectedRecords))
                changes |= icSummary;
            AddChanges(changes);
            dataController_->ClearNewItemRowFocused();
            dataController_->FocusedRecordChanged();
            dataController_->SetFocusSelected(true);
        }
        focusing_ = false;
    });
    // With AForce CanFocusRow is not called at all, so nothing is posted on that path.
    // RestoreFocus uses it because it only looks up the row of a record that already has the
    // focus.
    allowed = AForce || CanFocusRow(ARowIndex);
    if (allowed) {
        // Runs while focusingInfo_ still holds the old row.
        dataController_->BeforeFocusedRowChange(ARowIndex);
        focusingInfo_->RowIndex = ARowIndex;
    }
}

void TqxCustomDataControllerInfo::UpdateFocusingInfo() {
    focusingInfo_->UpdateFromRow();
    const Integer row = focusingInfo_->RowIndex;
    // The level came from the row and the record from the controller. If the row shows another
    // record, the row gives way and the record's row is searched.
    if (row >= 0 && row < GetRowCount() && GetRowInfo(row).RecordIndex != focusingInfo_->RecordIndex)
        focusingInfo_->RowIndex = std::clamp(FindFocusedRow(), -1, GetRowCount() - 1);
}

void TqxCustomDataControllerInfo::FocusRow(Integer ARowIndex) {
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    ChangeFocusedRowIndex(ARowIndex, false);
}

void TqxCustomDataControllerInfo::ResetAndFocusRow(Integer ARowIndex) {
    // Clearing makes the stored row -1, so asking for the row that had the focus before is not
    // taken for no change. With -1 as the argument only the clearing has an effect.
    focusingInfo_->Clear();
    ChangeFocusedRowIndex(ARowIndex, false);
}

// Finds the row for the stored record and level. This is more than a lookup: with groups it can
// make the record's groups visible and so change the rows.
Integer TqxCustomDataControllerInfo::FindFocusedRow() {
    const Integer record = focusingInfo_->RecordIndex;
    if (record < 0) return -1;
    const Integer position = GetRecordListIndex(record);
    // Without groups the rows are the record list, so the list position is the row.
    if (position == -1 || !HasGroups()) return position;
    const Integer last = dataGroups_->FieldCount() - 1;
    Integer group = dataGroups_->FindGroupOfRecordListIndex(position, last);
    if (group == -1) return -1;
    const Integer level = focusingInfo_->Level;
    const bool startsGroup = dataGroups_->Items(group).BeginRecordListIndex == position;
    // A group's parent is the nearest item before it of a smaller level; it is
    // the parent's first child when it directly follows it.
    auto firstChildOfParent = [&](Integer AGroup) {
        return AGroup > 0 && dataGroups_->Items(AGroup - 1).Level == dataGroups_->Items(AGroup).Level - 1;
    };
    auto showGroup = [&](Integer AGroup) {
        if (dataGroups_->MakeVisible(AGroup, false)) ExpandingChanged();
        return dataGroups_->Items(AGroup).RowIndex;
    };
    // A data row is wanted when the level equals the number of grouping fields, or when the record
    // is not the first of its last-level group, since only a first record can stand for a group
    // row.
    if (level == dataGroups_->FieldCount() || level == -1 || !startsGroup) {
        if (level == -1 && startsGroup) {
            while (firstChildOfParent(group)) --group;
            return showGroup(group);
        }
        if (dataGroups_->MakeVisible(group, true)) ExpandingChanged();
        const TqxDataGroupInfo& info = dataGroups_->Items(group);
        // Data rows follow directly after their group's row. For a group at row 4 whose records
        // begin at list position 10, position 12 gives 12 + 4 - 10 + 1 = 7.
        return position + info.RowIndex - info.BeginRecordListIndex + 1;
    }
    while (dataGroups_->Items(group).Level > level && firstChildOfParent(group)) --group;
    // The climb from the last level stops at the wanted level, or earlier at a group that is not
    // its parent's first child, since the parent then starts with another record.
    return showGroup(group);
}

void TqxCustomDataControllerInfo::RestoreFocus() {
    const Integer found = FindFocusedRow();
    const Integer current = focusingInfo_->RowIndex;
    if (found != current) {
        // A row that still shows the focused record is kept even when the search found another
        // one; a group row and a data row can share a record.
        const bool stale =
            current < 0 || current >= GetRowCount() || GetRowInfo(current).RecordIndex != focusingInfo_->RecordIndex;
        // Forced, so that following the record to its new row neither posts nor can be refused.
        if (stale) ChangeFocusedRowIndex(found, true);
    }
    if ((changes_ & icFocusedRow) && prevFocusingInfo_->RowIndex >= GetRowCount()) prevFocusingInfo_->RowIndex = -1;
    if (focusFirstRowAfterFilter_ && focusingInfo_->RowIndex == -1 && !dataController_->IsNewItemRowFocused()) {
        // Reset before the locate test, so the request is used up even when a running locate keeps
        // the first row from being focused.
        focusFirstRowAfterFilter_ = false;
        if (dataController_->Provider()->LocateCount() == 0) {
            ResetFocus();
            ChangeFocusedRowIndex(0, false);
        }
    }
}

void TqxCustomDataControllerInfo::FocusRecordAfterRefresh(Integer ARecordIndex) {
    // The index may date from before the refresh, when there were more records.
    if (ARecordIndex < 0 || ARecordIndex >= dataController_->GetRecordCount()) return;
    const Integer row = GetRowIndexByRecordIndex(ARecordIndex, false);
    if (row != -1 && (row != focusingInfo_->RowIndex || dataController_->IsNewItemRowFocused()))
        ChangeFocusedRowIndex(row, true);
}

void TqxCustomDataControllerInfo::FocusFirstRowAfterSorting() {
    if (!(changes_ & (icGrouping | icSorting)) || dataController_->notifyingControl_ ||
        !dataController_->Options().Contains(optFocusFirstRowAfterSorting))
        return;
    // A sorting or grouping change can be pending without the user-visible order being new; one of
    // these three flags must confirm it, or the focus would jump to the top.
    if (!dataController_->groupingChanged_ && !dataController_->sortingChanged_ && !dataController_->activationChanged_)
        return;
    dataController_->activationChanged_ = false;
    // The old position is dropped first, so that row 0 is focused anew even if it had the focus
    // before.
    ResetAndFocusRow(-1);
    ChangeFocusedRowIndex(0, false);
    // The anchor goes too, because its row number means another record after sorting.
    selection_->ClearAll();
}

// The result counts rows as they are before the deletion. Without groups, of 10 rows row 4 gives
// 5, row 9 gives 8, and a single row gives -1.
Integer TqxCustomDataControllerInfo::GetRowIndexToFocusAfterDelete(Integer ARowIndex) const {
    CheckRowIndex(ARowIndex);
    const Integer count = GetRowCount();
    const bool hasNext = ARowIndex + 1 < count;
    const bool hasPrev = ARowIndex > 0;
    if (!HasGroups()) return hasNext ? ARowIndex + 1 : (hasPrev ? ARowIndex - 1 : -1);
    const Integer level = GetRowInfo(ARowIndex).Level;
    // A neighbour of the same level is preferred: after the last data row of a group the focus
    // goes up to the previous data row, not down to the next group's row.
    if (hasNext && GetRowInfo(ARowIndex + 1).Level == level) return ARowIndex + 1;
    if (hasPrev && GetRowInfo(ARowIndex - 1).Level == level) return ARowIndex - 1;
    if (!hasNext) return hasPrev ? ARowIndex - 1 : ARowIndex;
    return ARowIndex + 1;
}

// Info: selection ---------------------------------------------------------------

void TqxCustomDataControllerInfo::SetSelection(TqxDataSelection* ASelection) {
    // The info owns the selection from here on, and the previous one is freed. The handler is
    // bound to each new selection, or its changes would go unnoticed.
    selection_.reset(ASelection);
    selection_->OnChanged = TEvent<void()>(this, &TqxCustomDataControllerInfo::SelectionChanged);
}

void TqxCustomDataControllerInfo::SelectionChanged() {
    Word changes = icSelection;
    if (dataController_->Summary()->Options().Contains(soSelectedRecords)) changes |= icSummary;
    AddChanges(changes);
}

void TqxCustomDataControllerInfo::ChangeRowSelection(Integer ARowIndex, bool ASelect) {
    CheckRowIndex(ARowIndex);
    Integer position;
    const bool selected = selection_->FindByRowIndex(ARowIndex, position);
    if (selected && !ASelect)
        selection_->Delete(position);
    else if (!selected && ASelect && dataController_->CanSelectRow(ARowIndex)) {
        Integer group = -1;
        // A group row is stored with level -1 and the group's index in place of a record; a data
        // row keeps its own level and record. CanSelectRow is asked only for selecting, so a row
        // can be deselected regardless.
        const Integer found = HasGroups() ? dataGroups_->FindByRow(ARowIndex, group) : -1;
        if (found != -1)
            selection_->Add(position, ARowIndex, -1, found);
        else {
            const TqxRowInfo info = GetRowInfo(ARowIndex);
            selection_->Add(position, ARowIndex, info.Level, info.RecordIndex);
        }
    }
    CheckInfoChanges();
}

void TqxCustomDataControllerInfo::ClearSelection() {
    selection_->Clear();
    CheckInfoChanges();
}

bool TqxCustomDataControllerInfo::IsRowSelected(Integer ARowIndex) const {
    CheckRowIndex(ARowIndex);
    return selection_->IsRowSelected(ARowIndex);
}

// Only renumbers: entries without a row stay with -1, and nothing is sorted or dropped.
// RebuildSelectionRows does both.
void TqxCustomDataControllerInfo::RecomputeSelectionRows() {
    for (Integer i = 0; i < selection_->Count(); ++i) {
        TqxDataSelectionInfo& entry = selection_->Items(i);
        if (entry.Level == -1)
            entry.RowIndex =
                entry.RecordIndex < dataGroups_->Count() ? dataGroups_->Items(entry.RecordIndex).RowIndex : -1;
        else
            entry.RowIndex = GetRowIndexByRecordIndex(entry.RecordIndex, false);
    }
}

void TqxCustomDataControllerInfo::ValidateSelection() {
    if (selection_->Count() == 0) return;
    if (dataController_->GetRecordCount() == 0) {
        selection_->ClearAll();
        return;
    }
    // While the selected records are being deleted the entries stay put, unless a revalidation is
    // explicitly under way.
    if (dataController_->DeletingSelection() && !dataController_->revalidatingSelection_) return;
    // In grid mode the entries stand for bookmarks, not for loaded records.
    if (dataController_->Provider()->IsGridMode()) return;
    if (dataController_->IsKeyNavigation() && !dataController_->IsSmartRefresh()) return;
    const Integer count = dataController_->GetRecordCount();
    const Integer before = selection_->Count();
    // With 5 records an entry for record 4 stays and one for record 5 goes.
    selection_->InternalDeleteIf([count](const TqxDataSelectionInfo& AEntry) { return AEntry.RecordIndex >= count; });
    // Notifies only when something was removed, so that a plain validation raises no selection
    // change.
    if (selection_->Count() != before) selection_->Changed();
}

void TqxCustomDataControllerInfo::RebuildSelectionRows() {
    // Data entries by list position onto the rows of the expanded last-level
    // groups; group entries onto their groups' rows; the rest is dropped.
    for (Integer i = selection_->Count() - 1; i >= 0; --i) {
        TqxDataSelectionInfo& entry = selection_->Items(i);
        if (entry.Level == -1) {
            entry.RowIndex = entry.RecordIndex < dataGroups_->Count() && dataGroups_->IsGroupVisible(entry.RecordIndex)
                                 ? dataGroups_->Items(entry.RecordIndex).RowIndex
                                 : -1;
        } else {
            const Integer position = GetRecordListIndex(entry.RecordIndex);
            entry.RowIndex = -1;
            if (position != -1 && HasGroups()) {
                const Integer group = dataGroups_->FindGroupOfRecordListIndex(position, dataGroups_->FieldCount() - 1);
                // Nothing is expanded for the sake of the selection, unlike in FindFocusedRow: a
                // record inside a collapsed or hidden group has no row and loses its entry.
                if (group != -1 && dataGroups_->IsGroupVisible(group) && dataGroups_->Items(group).Expanded) {
                    const TqxDataGroupInfo& info = dataGroups_->Items(group);
                    entry.RowIndex = position + info.RowIndex - info.BeginRecordListIndex + 1;
                }
            } else if (position != -1 && !dataController_->Provider()->IsGridMode())
                entry.RowIndex = position;
        }
    }
    selection_->InternalDeleteIf([](const TqxDataSelectionInfo& AEntry) { return AEntry.RowIndex == -1; });
    // New rows may come in a different order, for example after sorting, so the order is restored
    // before rows are looked up again for the anchor.
    selection_->SortByRowIndex();
    if (selection_->AnchorRowIndex != -1 && !selection_->IsRowSelected(selection_->AnchorRowIndex))
        selection_->ClearAnchor();
}

// Controller: focus and navigation ------------------------------------------------

Integer TqxCustomDataController::GetCurrentRecordIndex() {
    // In sync mode with an active source the source decides which record is current; otherwise it
    // is the record of the focused row.
    if (provider_->IsSourceActive() && provider_->IsSyncMode()) return provider_->GetSourceFocusedRecordIndex();
    return GetFocusedRecordIndex();
}

bool TqxCustomDataController::ChangeFocusedRowIndex(Integer ARowIndex) {
    const bool differs = ARowIndex != GetFocusedRowIndex();
    // Only this veto returns false. SynchronisingInsert skips the question.
    if (provider_->IsSyncMode() && differs && !provider_->SynchronisingInsert && !CanLeaveFocusedRow()) return false;
    if (differs) CheckDetailsBrowseMode();
    // The info may still clamp or refuse the row, so the result true does not prove that ARowIndex
    // has the focus; FocusSelectedRow compares afterwards for that reason.
    info_->FocusRow(ARowIndex);
    if (provider_->IsSyncMode() && IsDetailFocusSynchronized() && GetFocusedRecordIndex() != -1)
        FocusDetailsOfFocusedRecord();
    return true;
}

bool TqxCustomDataController::ChangeFocusedRecordIndex(Integer ARecordIndex) {
    // A record without a row gives -1, which asks for no focus.
    return ChangeFocusedRowIndex(GetRowIndexByRecordIndex(ARecordIndex, true));
}

void TqxCustomDataController::FocusFirstRowIfNone() {
    if (GetFocusedRowIndex() == -1 && !IsNewItemRowFocused()) ChangeFocusedRowIndex(0);
}

// In grid mode the provider moves instead of the row index, and so it is for the other navigation
// methods.
void TqxCustomDataController::First() {
    if (provider_->IsGridMode())
        provider_->First();
    else
        ChangeFocusedRowIndex(0);
}

void TqxCustomDataController::Last() {
    if (provider_->IsGridMode())
        provider_->Last();
    else
        ChangeFocusedRowIndex(GetRowCount() - 1);
}

// One past the last row is clamped back by the info, so at the end nothing changes.
void TqxCustomDataController::Next() {
    if (provider_->IsGridMode())
        provider_->Next();
    else
        ChangeFocusedRowIndex(GetFocusedRowIndex() + 1);
}

// The lower bound 0 keeps the first row from turning into -1, which would remove the focus.
// Without focus it leads to row 0.
void TqxCustomDataController::Prior() {
    if (provider_->IsGridMode())
        provider_->Prior();
    else
        ChangeFocusedRowIndex(std::max(GetFocusedRowIndex() - 1, 0));
}

// From row 3 a distance of -10 gives 0; with 5 rows a distance of 10 gives 13, which the info
// clamps to 4.
void TqxCustomDataController::MoveBy(Integer ADistance) {
    if (provider_->IsGridMode())
        provider_->MoveBy(ADistance);
    else
        ChangeFocusedRowIndex(std::max(GetFocusedRowIndex() + ADistance, 0));
}

void TqxCustomDataController::Scroll(Integer ADistance) {
    if (provider_->IsGridMode()) provider_->Scroll(ADistance);
}

// Outside grid mode an empty list is at both ends at once, while rows without a focused one are at
// neither.
bool TqxCustomDataController::IsBOF() {
    if (provider_->IsGridMode()) return provider_->IsBOF();
    return GetRowCount() == 0 || GetFocusedRowIndex() == 0;
}

bool TqxCustomDataController::IsEOF() {
    if (provider_->IsGridMode()) return provider_->IsEOF();
    return GetRowCount() == 0 || GetFocusedRowIndex() == GetRowCount() - 1;
}

// Never refuses; its effect is to post the edited record when the focus goes to another one. With
// an active source nothing is posted here.
bool TqxCustomDataController::CanFocusRecord(Integer ARecordIndex) {
    if (!provider_->IsSourceActive() && ARecordIndex != provider_->EditingRecordIndex()) Post();
    return true;
}

void TqxCustomDataController::SyncFocusedRecord() {
    // While the info itself moves the focus during a locate, a reset would undo the move in
    // progress.
    if (provider_->LocateCount() != 0 && info_->Focusing()) return;
    info_->ResetFocus();
}

void TqxCustomDataController::ClearNewItemRowFocused() {
    if (newItemRowFocused_) info_->PrevFocusingInfo()->Changed = true;
    newItemRowFocused_ = false;
}

// Controller: selection -----------------------------------------------------------

Integer TqxCustomDataController::GetSelectedCount() {
    if (multiSelect_) return info_->GetSelectedCount();
    return focusSelected_ && GetFocusedRowIndex() != -1 ? 1 : 0;
}

Integer TqxCustomDataController::GetSelectedRowIndex(Integer AIndex) {
    if (multiSelect_) return info_->GetSelectedRowIndex(AIndex);
    return focusSelected_ && AIndex == 0 ? GetFocusedRowIndex() : -1;
}

bool TqxCustomDataController::IsRowSelected(Integer ARowIndex) {
    if (multiSelect_) return info_->IsRowSelected(ARowIndex);
    return focusSelected_ && ARowIndex == GetFocusedRowIndex();
}

void TqxCustomDataController::ChangeRowSelection(Integer ARowIndex, bool ASelect) {
    if (multiSelect_) info_->ChangeRowSelection(ARowIndex, ASelect);
}

void TqxCustomDataController::ClearSelection() { info_->ClearSelection(); }

// Takes the ends in either order and includes both. The update bracket gathers the single row
// changes into one.
void TqxCustomDataController::SelectRows(Integer AFromRowIndex, Integer AToRowIndex) {
    if (!multiSelect_) return;
    if (AFromRowIndex > AToRowIndex) std::swap(AFromRowIndex, AToRowIndex);
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    for (Integer row = AFromRowIndex; row <= AToRowIndex; ++row) ChangeRowSelection(row, true);
}

void TqxCustomDataController::SelectAll() {
    if (GetRowCount() > 0) SelectRows(0, GetRowCount() - 1);
}

void TqxCustomDataController::SetSelectionAnchor(Integer ARowIndex) {
    info_->CheckRowIndex(ARowIndex);
    info_->Selection()->AnchorRowIndex = ARowIndex;
}

// With the anchor at 7, row 3 selects rows 3 to 7. The anchor itself does not move, so the next
// call extends from the same row again.
void TqxCustomDataController::SelectFromAnchor(Integer ARowIndex, bool AKeepSelection) {
    if (!IsSelectionAnchorSet()) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    if (!AKeepSelection) ClearSelection();
    SelectRows(GetSelectionAnchorRowIndex(), ARowIndex);
}

void TqxCustomDataController::SelectFocusedRowOnly() {
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    ClearSelection();
    if (GetFocusedRowIndex() != -1) SelectRows(GetFocusedRowIndex(), GetFocusedRowIndex());
}

// Unlike SelectFocusedRowOnly this leaves everything alone without multi-selection.
void TqxCustomDataController::SyncSelectionWithFocus() {
    if (!multiSelect_) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    ClearSelection();
    if (GetFocusedRowIndex() != -1) ChangeRowSelection(GetFocusedRowIndex(), true);
}

void TqxCustomDataController::SetFocusSelected(bool AValue) {
    if (multiSelect_ || focusSelected_ == AValue) return;
    focusSelected_ = AValue;
    // The new state is kept, but without a focused row no selected row has changed, so there is
    // nothing to report.
    if (GetFocusedRowIndex() == -1) return;
    lastSelectedCount_ = 1;
    lastSelectedRowIndex_ = GetFocusedRowIndex();
    Change(chSelection);
}

void TqxCustomDataController::TrackSingleSelection() {
    // Follows only a selection last recorded as one row. Once the count is found to be different,
    // tracking rests until SetFocusSelected records a row again.
    if (lastSelectedCount_ != 1) return;
    lastSelectedCount_ = GetSelectedCount();
    lastSelectedRowIndex_ = lastSelectedCount_ == 1 ? GetSelectedRowIndex(0) : -1;
}

// The count is read once before the loop, so AProc must not change the rows or the selection it is
// walking over.
void TqxCustomDataController::ForEachRow(bool ASelectedOnly, const TqxForEachRowProc& AProc, void* AData) {
    const Integer count = ASelectedOnly ? GetSelectedCount() : GetRowCount();
    for (Integer i = 0; i < count; ++i) {
        const Integer row = ASelectedOnly ? GetSelectedRowIndex(i) : i;
        AProc(AData, row, GetRowInfo(row));
    }
}

bool TqxCustomDataController::FocusSelectedRow(Integer AIndex) {
    const Integer row = GetSelectedRowIndex(AIndex);
    ChangeFocusedRowIndex(row);
    // Compares the outcome, since the move may have been refused or clamped.
    return GetFocusedRowIndex() == row;
}

// Controller: bookmark ------------------------------------------------------------

bool TqxCustomDataController::IsBookmarkRow(Integer ARowIndex) {
    return IsBookmarkAvailable() && GetRowInfo(ARowIndex).RecordIndex == bookmarkRecordIndex_;
}

// Returns true only for a different record and sends no notification, unlike ClearBookmark.
// Without a focused record it stores -1 and so removes the bookmark.
bool TqxCustomDataController::SetBookmark() {
    const Integer record = GetFocusedRecordIndex();
    if (record == bookmarkRecordIndex_) return false;
    bookmarkRecordIndex_ = record;
    return true;
}

void TqxCustomDataController::ClearBookmark() {
    if (bookmarkRecordIndex_ == -1) return;
    bookmarkRecordIndex_ = -1;
    Change(chBookmark);
}

bool TqxCustomDataController::IsBookmarkInvalidated(Integer ARecordIndex) {
    if (bookmarkRecordIndex_ == -1) return false;
    // The caller names a record that is affected; if it is the bookmarked one, the bookmark is
    // invalid even though the record can still be found.
    if (ARecordIndex != -1 && ARecordIndex == bookmarkRecordIndex_) return true;
    // The record list may still be the one before the change.
    return bookmarkRecordIndex_ >= GetRecordCount() || GetRecordListIndex(bookmarkRecordIndex_) == -1;
}

void TqxCustomDataController::CheckBookmarkValid(Integer ARecordIndex) {
    if (IsBookmarkAvailable() && IsBookmarkInvalidated(ARecordIndex)) ClearBookmark();
}

// Group summary sort -----------------------------------------------------------

void TqxCustomDataController::SetGroupSummarySort(TqxDataSummaryItem* AItem, TqxDataSortOrder AOrder) {
    // An order of soNone is read as ascending; sorting by summary is switched off by passing no
    // item, which SortGroupsBySummary tests.
    if (AOrder == soNone) AOrder = soAscending;
    // The same item and order again must not trigger a new layout.
    if (groupSummarySortItem_ == AItem && groupSummarySortOrder_ == AOrder) return;
    groupSummarySortItem_ = AItem;
    groupSummarySortOrder_ = AOrder;
    LayoutOrSummaryChanged(false);
}

void TqxCustomDataController::SortGroupsBySummary() {
    if (!groupSummarySortItem_) return;
    info_->DataGroups()->SortBySummary(groupSummarySortItem_->Index(), groupSummarySortOrder_);
}

QV_DEFINE_CLASS(TqxDataFocusingInfo) {}
QV_DEFINE_CLASS(TqxDataSelection) {}
