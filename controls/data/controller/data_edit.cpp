// The edit cycle: edit, insert, append, post, cancel and delete, by the
// controller and its provider, with the events in their order. Every call out
// may free the controller (and its provider with it): a link is checked after
// each before anything is touched again.
#include <algorithm>
#include <functional>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "controls/data/storage/data_texts.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/scope_guard.h"

namespace {

// Holds a link to the controller across calls out; Alive() after them.
class TControllerLink {
public:
    // The link is registered on construction and removed by the destructor, so an early return or
    // an exception releases it too.
    explicit TControllerLink(TqxCustomDataController* AController) : link_(qxAddObjectLink(AController)) {}
    ~TControllerLink() { qxRemoveObjectLink(link_); }
    // A copy would share link_, and the two destructors would both remove the same link.
    TControllerLink(const TControllerLink&) = delete;
    TControllerLink& operator=(const TControllerLink&) = delete;
    bool Alive() const { return link_->Ref != nullptr; }

private:
    TqxObjectLink* link_;
};

// A row is a group row when its level is below the number of grouping fields. With two grouping
// fields, levels 0 and 1 are groups and level 2 is a record row. ARowIndex must be an existing
// row.
bool IsGroupRow(TqxCustomDataController* AController, Integer ARowIndex) {
    return AController->GetRowInfo(ARowIndex).Level < AController->DataControllerInfo()->DataGroups()->FieldCount();
}

}  // namespace

// Controller -----------------------------------------------------------------------

void TqxCustomDataController::Edit() {
    if (provider_->CanModify()) provider_->Edit();
}

void TqxCustomDataController::Insert() {
    if (provider_->CanInsert()) provider_->Insert();
}

void TqxCustomDataController::Append() {
    if (provider_->CanAppend()) provider_->Append();
}

void TqxCustomDataController::Post() {
    // The listener link outlives the provider's events. If they free the controller, provider_ may
    // not be touched, so the reset at the end is conditional.
    TqxDataListenerLink* link = CreateListenerLink();
    TScopeExit done([link] { FreeListenerLink(link); });
    FilterChangedFlag = true;
    if (provider_->IsEditing()) provider_->Post();
    // The provider's Post sets this index when it turns the new item row into a real record. It
    // holds only until this call finishes.
    if (link->DataController) provider_->InsertedRecordIndex = -1;
}

// Lets the provider undo the edit, then puts the focus back on the row it had. inCancel_ stops a
// handler from re-entering, and also tells the provider's Cancel to leave the focus correction to
// this method.
void TqxCustomDataController::Cancel() {
    if (inCancel_) return;
    TControllerLink link(this);
    inCancel_ = true;
    TScopeExit done([&] {
        if (link.Alive()) inCancel_ = false;
    });
    Integer row = GetFocusedRowIndex();
    if (provider_->IsEditing()) provider_->Cancel();
    if (!link.Alive()) return;
    // Cancelling an insert can shorten the list. If row 5 of six was focused and five rows remain,
    // the focus goes to row 4; with no rows left it becomes -1.
    row = std::min(row, GetRowCount() - 1);
    if (!info_->InCanFocus()) ChangeFocusedRowIndex(row);
}

void TqxCustomDataController::UpdateData() { provider_->UpdateData(); }

void TqxCustomDataController::PostIfEditing() {
    // The mask 3 covers the insert (1) and edit (2) states. A state without a record being edited
    // is not posted.
    if ((GetEditState() & 3) && provider_->EditingRecordIndex() != kqxNoRecordIndex) Post();
}

// Builds a bit set: 1 for inserting or 2 for editing, never both, plus 4 for changing and 8 for
// modified. A modified insert with no change pending gives 1 + 8 = 9.
Integer TqxCustomDataController::GetEditState() {
    Integer state = 0;
    if (provider_->IsInserting())
        state = 1;
    else if (provider_->IsEditing())
        state = 2;
    // The changing and modified bits are reported only together with an insert or edit state.
    if (state == 0) return 0;
    if (provider_->IsChanging()) state |= 4;
    if (provider_->IsModified()) state |= 8;
    return state;
}

// Builds a bit set: 1 append, 2 delete, 4 modify, 8 insert, and 0x10 when the source is inactive
// or in sync mode. A provider that allows only append and modify on an active source outside sync
// mode gives 5.
Integer TqxCustomDataController::GetEditOperations() {
    Integer operations = 0;
    if (provider_->CanAppend()) operations |= 1;
    if (provider_->CanDelete()) operations |= 2;
    if (provider_->CanModify()) operations |= 4;
    if (provider_->CanInsert()) operations |= 8;
    if (!provider_->IsSourceActive() || provider_->IsSyncMode()) operations |= 0x10;
    return operations;
}

Integer TqxCustomDataController::GetEditingRecordIndex() {
    const Integer editing = provider_->EditingRecordIndex();
    // Outside an edit this falls back to the record an edit would start on, which may also be
    // kqxNoRecordIndex.
    return editing != kqxNoRecordIndex ? editing : GetRecordIndexToEdit();
}

Integer TqxCustomDataController::GetRecordIndexToEdit() {
    // The new item row is tested before the row index, because focusing it sets the focused row to
    // -1. Asking here may acquire the internal record.
    if (IsNewItemRowFocused()) return GetNewItemRecordIndex();
    const Integer row = GetFocusedRowIndex();
    return row < 0 || row >= GetRowCount() ? kqxNoRecordIndex : GetRowInfo(row).RecordIndex;
}

// The permission checks come before PrepareRecordEdit, which may start an edit, so a refused item
// does not change the edit state. A field editable without the provider passes even when the
// provider forbids modifying.
bool TqxCustomDataController::PrepareItemEdit(Integer AItemIndex) {
    CheckItemRange(AItemIndex);
    TqxCustomDataField* field = fields_->Items(AItemIndex);
    if (!provider_->CanModify() && !field->IsEditableWithoutProvider()) return false;
    if (!field->CanModify(IsValueEditing(AItemIndex))) return false;
    return provider_->PrepareRecordEdit(GetEditingRecordIndex());
}

bool TqxCustomDataController::SetEditValue(Integer AItemIndex, const Variant& AValue, Byte AKind) {
    TControllerLink link(this);
    if (!PrepareItemEdit(AItemIndex) || !link.Alive()) return false;
    // The record index is asked for only after PrepareItemEdit, since starting the edit or insert
    // can settle which record is being edited.
    const bool set = provider_->SetEditValue(GetEditingRecordIndex(), fields_->Items(AItemIndex), AKind, AValue);
    if (set && link.Alive() && IsImmediatePost()) Post();
    return set;
}

Variant TqxCustomDataController::GetEditValue(Integer AItemIndex, Byte AKind) {
    CheckItemRange(AItemIndex);
    // An idle new item row reads as Null. Returning here also avoids GetEditingRecordIndex, which
    // would acquire an internal record just to show an empty row.
    if (newItemRowMode_ && IsNewItemRowFocused() && !provider_->IsEditing()) return Null;
    Variant value;
    provider_->GetEditValue(GetEditingRecordIndex(), fields_->Items(AItemIndex), value, AKind);
    return value;
}

// Returns one value per grouping field, in grouping order. An index outside the records, such as
// the -1 StartInsert passes when there are no rows, gives Null for each field.
std::vector<Variant> TqxCustomDataController::GetGroupValuesOfRecord(Integer ARecordIndex) {
    TqxGroupingFieldList* grouping = info_->GroupingFieldList();
    std::vector<Variant> values(static_cast<size_t>(grouping->Count()), Variant(Null));
    if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount()) return values;
    for (Integer i = 0; i < grouping->Count(); ++i)
        values[static_cast<size_t>(i)] = GetValue(ARecordIndex, grouping->GetEntry(i).Field);
    return values;
}

Integer TqxCustomDataController::GetNewItemRecordIndex() {
    // Zero means that no internal record is held. The record is acquired on first use and kept
    // until DiscardNewItemRecord or InternalRecordsCleared resets the index.
    if (newItemRecordIndex_ == 0) newItemRecordIndex_ = storage_->AcquireInternalRecord();
    return newItemRecordIndex_;
}

void TqxCustomDataController::DiscardNewItemRecord() {
    if (newItemRecordIndex_ == 0) return;
    storage_->DiscardRecord(newItemRecordIndex_);
    newItemRecordIndex_ = 0;
}

// Only forgets the indexes. Unlike DiscardNewItemRecord it gives nothing back to the storage, so
// it fits only when the internal records are already gone.
void TqxCustomDataController::InternalRecordsCleared() {
    provider_->ForgetSavedRecord();
    newItemRecordIndex_ = 0;
}

// Entering the new item row drops the ordinary row focus; leaving it posts the pending edit.
// newItemRowFocused_ changes only after that step, so during the Post the new item row still
// counts as focused.
void TqxCustomDataController::SetNewItemRowFocused(bool AValue) {
    if (newItemRowFocused_ == AValue) return;
    TControllerLink link(this);
    {
        BeginUpdate();
        TScopeExit endUpdate([&] {
            if (link.Alive()) EndUpdate();
        });
        if (!newItemRowFocused_)
            ChangeFocusedRowIndex(-1);
        else if (!IsDestroying())
            Post();
        if (!link.Alive()) return;
        info_->MarkFocusedRecordChanged(true);
        newItemRowFocused_ = AValue;
    }
    if (!link.Alive()) return;
    // The insert starts after the update block has ended. The focus is asked for again because the
    // calls out may have moved it meanwhile.
    if (options_.Contains(optInsertOnNewItemRow) && IsNewItemRowFocused() && !provider_->IsInserting()) Insert();
}

// Deleting -------------------------------------------------------------------------

void TqxCustomDataController::FocusAfterDelete() {
    // -1 means no target was saved. Then the last row's record gets the focus, but only when
    // nothing is focused and the controller is not locked.
    if (recordToFocusAfterDelete_ == -1) {
        if (!IsLocked() && GetFocusedRecordIndex() == -1 && GetRowCount() > 0)
            ChangeFocusedRecordIndex(GetRowInfo(GetRowCount() - 1).RecordIndex);
    } else if (recordToFocusAfterDelete_ < GetRecordCount())
        ChangeFocusedRecordIndex(recordToFocusAfterDelete_);
}

void TqxCustomDataController::DeleteFocused() {
    const Integer row = GetFocusedRowIndex();
    if (row == -1 || !provider_->CanDelete()) return;
    TControllerLink link(this);
    // Runs on each way out, exceptions included, so a saved target cannot leak into a later
    // delete.
    TScopeExit clear([&] {
        if (link.Alive()) provider_->ClearFocusAfterDelete();
    });
    // The target must be saved while the rows still exist; afterwards the row indexes no longer
    // describe the same records.
    provider_->SaveFocusAfterDelete();
    if (IsGroupRow(this, row)) {
        std::vector<Integer> records;
        // Deleting a group row means deleting the records under it, so the row is first turned
        // into record indexes.
        TqxDataControllerGroups(this).LoadRecordIndexesByRowIndex(records, row);
        DeleteRecordList(records);
    } else
        DeleteFocusedRecord();
    if (link.Alive()) ClearSelection();
}

void TqxCustomDataController::DeleteSelection() {
    if (GetSelectedCount() == 0 || !provider_->CanDelete()) return;
    TControllerLink link(this);
    TScopeExit clear([&] {
        if (link.Alive()) provider_->ClearFocusAfterDelete();
    });
    provider_->SaveFocusAfterDelete();
    // Without multi-selection the focused record is the one deleted.
    if (!multiSelect_)
        DeleteFocusedRecord();
    else
        provider_->DeleteSelected();
}

void TqxCustomDataController::DeleteFocusedRecord() {
    const Integer focused = GetFocusedRecordIndex();
    // Records behind the deleted one move down by one: deleting record 5 turns a target of 7 into
    // 6. This is done beforehand because the provider's DeleteFocused already uses the target.
    if (recordToFocusAfterDelete_ >= focused) --recordToFocusAfterDelete_;
    TControllerLink link(this);
    bool done = false;
    // A failed delete leaves the focused record as the one to focus.
    TScopeExit failed([&] {
        if (!done && link.Alive()) recordToFocusAfterDelete_ = focused;
    });
    provider_->DeleteFocused();
    done = true;
}

void TqxCustomDataController::DeleteRecordList(std::vector<Integer>& AList) {
    // Sorting and removing duplicates changes the caller's vector. A record can occur twice when
    // both its group row and its own row are selected, and the provider deletes by position, so a
    // repeat would hit another record.
    std::sort(AList.begin(), AList.end());
    AList.erase(std::unique(AList.begin(), AList.end()), AList.end());
    const Integer focused = GetFocusedRecordIndex();
    // The original target is kept for the comparison. With target 6 and records 1, 2 and 5 the
    // result is 3; compared with the falling value, record 5 would be missed.
    const Integer target = recordToFocusAfterDelete_;
    for (Integer record : AList)
        if (record <= target) --recordToFocusAfterDelete_;
    TControllerLink link(this);
    bool done = false;
    TScopeExit failed([&] {
        // done stays false only when the provider throws. The adjusted target would then count
        // records that were not deleted.
        if (!done && link.Alive()) recordToFocusAfterDelete_ = focused;
    });
    provider_->DeleteRecords(AList);
    done = true;
}

// Provider -------------------------------------------------------------------------

bool TqxCustomDataProvider::PrepareRecordEdit(Integer ARecordIndex) {
    dataController_->CheckRecordRange(ARecordIndex);
    if (!IsEditing()) Edit();
    // Edit may not have started anything, so the state is asked for again before a change is
    // marked as pending.
    if (IsEditing()) SetChanging();
    return true;
}

bool TqxCustomDataProvider::SetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Byte AKind,
                                         const Variant& AValue) {
    // For kind 1 a value whose text is empty is stored as Null, so clearing the text clears the
    // field. Other kinds store the value unchanged.
    if (AKind == 1 && VarToStr(AValue).empty())
        dataController_->SetValue(ARecordIndex, AField->GetIndex(), Null);
    else
        dataController_->SetValue(ARecordIndex, AField->GetIndex(), AValue);
    SetModified();
    return true;
}

void TqxCustomDataProvider::GetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Variant& AValue, Byte) {
    if (ARecordIndex == kqxNoRecordIndex) {
        // The caller's variant is reset before the throw, so it holds no stale value if the
        // exception is caught.
        AValue = Null;
        throw EqxInvalidDataControllerOperation(LoadResString(sqxDataRecordIndexError));
    }
    AValue = dataController_->GetValue(ARecordIndex, AField);
}

void TqxCustomDataProvider::UpdateEditingData() {
    // Updating the record calls out and can lead back here; the flag makes the nested call do
    // nothing.
    if (inUpdateData_) return;
    TControllerLink link(dataController_);
    inUpdateData_ = true;
    TScopeExit done([&] {
        if (link.Alive()) inUpdateData_ = false;
    });
    if (IsChanging()) dataController_->UpdateEditingRecord();
}

void TqxCustomDataProvider::UpdateData() {
    TControllerLink link(dataController_);
    UpdateEditingData();
    // Only this method drops the changing state by itself. Post calls UpdateEditingData directly
    // and leaves the reset to ResetEditing.
    if (link.Alive()) ResetChanging();
}

void TqxCustomDataProvider::InitInsertingRecord(Integer ARecordIndex, const std::vector<Variant>& AGroupValues) {
    TqxGroupingFieldList* grouping = dataController_->DataControllerInfo()->GroupingFieldList();
    // Group values are assigned before DoNewRecord, so whatever it sets comes last. The loop stops
    // at the shorter of the two lists.
    if (grouping->Count() > 0 && dataController_->Options().Contains(optAssignGroupValues))
        for (Integer i = 0; i < grouping->Count() && i < static_cast<Integer>(AGroupValues.size()); ++i)
            AssignGroupValue(ARecordIndex, grouping->GetEntry(i).Field, AGroupValues[static_cast<size_t>(i)]);
    dataController_->DoNewRecord(ARecordIndex);
}

void TqxCustomDataProvider::StartEdit() {
    TqxCustomDataController* controller = dataController_;
    // The new item row has no record of its own to edit, so an edit there becomes an insert.
    if (controller->NewItemRowMode() && controller->IsNewItemRowFocused() && !IsInserting()) {
        Insert();
        return;
    }
    const Integer record = controller->GetRecordIndexToEdit();
    // Editing the record already edited keeps its saved copy for cancel.
    if (IsEditing() && record == editingRecordIndex_) return;
    editingRecordIndex_ = record;
    if (record >= 0) {
        // The anchors keep the record in its row while it is edited.
        const Integer row = controller->GetFocusedRowIndex();
        const Integer last = controller->GetRowCount() - 1;
        // A row with a successor is anchored to the next row's record, the last row to the
        // previous one's. With five rows, row 2 uses row 3 as InsertAnchor and row 4 uses row 3 as
        // AppendAnchor; a single row is its own anchor.
        if (row != -1 && row < last)
            InsertAnchor = controller->GetRowInfo(row + 1).RecordIndex;
        else if (row != -1)
            AppendAnchor = controller->GetRowInfo(row > 0 ? row - 1 : row).RecordIndex;
    }
    if (record == kqxNoRecordIndex) return;
    // The saved copy is what Cancel writes back. An insert needs none, because Cancel deletes its
    // record.
    if ((!IsSourceActive() || controller->IsSmartRefresh()) && !inserting_) SaveEditingRecord(record);
    controller->Change(chUpdateRecord);
}

void TqxCustomDataProvider::StartInsert(bool AAppend) {
    TqxCustomDataController* controller = dataController_;
    // An insert nobody has touched yet is kept, so asking again does not pile up empty records.
    if (!IsSourceActive() && IsInserting() && !IsChanging() && !IsModified()) return;
    TControllerLink link(controller);
    // A pending edit is finished first, because the new record is about to take over
    // editingRecordIndex_.
    if (IsEditing() && (IsChanging() || IsModified()) && !IsSourceActive()) {
        if (IsChanging()) UpdateData();
        if (link.Alive()) controller->Post();
        if (!link.Alive()) return;
    }
    controller->DoBeforeInsert();
    if (!link.Alive()) return;
    Integer record;
    {
        controller->BeginUpdate();
        TScopeExit endUpdate([&] {
            if (link.Alive()) controller->EndUpdate();
        });
        std::vector<Variant> groupValues;
        if (controller->NewItemRowMode()) {
            // The anchor supplies the group values. It must be read before SetNewItemRowFocused,
            // which sets the focused row to -1; without a focused record the first row serves.
            Integer anchor = controller->GetFocusedRecordIndex();
            if (anchor == -1 && controller->GetRowCount() > 0) anchor = controller->GetRowInfo(0).RecordIndex;
            record = controller->GetNewItemRecordIndex();
            controller->SetNewItemRowFocused(true);
            if (!link.Alive()) return;
            groupValues = controller->GetGroupValuesOfRecord(anchor);
        } else {
            if (!AAppend) controller->ClearSelection();
            // In grid mode no record is added here: the focused data record becomes the edited
            // one.
            if (IsGridMode()) {
                record = controller->GetFocusedDataRecordIndex();
                groupValues = controller->GetGroupValuesOfRecord(record);
            } else if (AAppend) {
                const Integer rows = controller->GetRowCount();
                const Integer anchor = rows > 0 ? controller->GetRowInfo(rows - 1).RecordIndex : -1;
                groupValues = controller->GetGroupValuesOfRecord(anchor);
                record = controller->AppendRecord();
                AppendAnchor = anchor;
            } else {
                const Integer row = controller->GetFocusedRowIndex();
                const Integer before = row != -1 ? controller->GetRowInfo(row).RecordIndex : 0;
                // Values are read before InsertRecord, which can shift the record at this index.
                groupValues = controller->GetGroupValuesOfRecord(before);
                record = controller->InsertRecord(before);
                // The anchor must follow the record it named. If before is 3 and the new record
                // took index 3, the old one is now 4; if the new record landed at 4, the anchor
                // stays 3.
                InsertAnchor = before >= record ? before + 1 : before;
            }
        }
        // Set before the record is filled, so code called from InitInsertingRecord already finds
        // the record being edited.
        editingRecordIndex_ = record;
        InitInsertingRecord(record, groupValues);
        if (!link.Alive()) return;
        ResetChanging();
        inserting_ = true;
    }
    if (!link.Alive()) return;
    // The focus moves once the update block has closed, and DoAfterInsert comes last, with the new
    // record already made the focus.
    controller->ChangeFocusedRecordIndex(record);
    if (link.Alive()) controller->DoAfterInsert();
}

void TqxCustomDataProvider::Post() {
    TqxCustomDataController* controller = dataController_;
    TControllerLink link(controller);
    // The pending change goes into the record first, because it can decide whether an insert
    // counts as modified below.
    UpdateEditingData();
    if (!link.Alive()) return;
    Integer record = -1;
    // An edit is posted even when unmodified; only an unmodified insert is turned into a cancel.
    const bool posted = !IsInserting() || IsModified();
    if (posted) {
        controller->DoBeforePost();
        if (!link.Alive()) return;
        record = editingRecordIndex_;
        // The new item row is edited in an internal record. Posting appends a real record and
        // copies the values over, while editingRecordIndex_ still names the source of the copy.
        if (IsInserting() && controller->NewItemRowMode() && editingRecordIndex_ != kqxNoRecordIndex) {
            DataChangedLocked = controller->IsCustomDataSourceMode();
            {
                TScopeExit unlock([&] {
                    if (link.Alive()) DataChangedLocked = false;
                });
                record = controller->AppendRecord();
            }
            if (!link.Alive()) return;
            InsertedRecordIndex = record;
            controller->CopyRecord(editingRecordIndex_, record);
            if (!link.Alive()) return;
        }
        // Comes after the copy, because it discards the internal record.
        ResetEditing();
    } else {
        // An insert that changed nothing leaves no record behind.
        Cancel();
        if (!link.Alive()) return;
    }
    // record is still -1 when an unmodified insert was cancelled, and no after-post event follows
    // then.
    controller->DataChanged(dckRecord, -1, record);
    if (posted && link.Alive()) controller->DoAfterPost();
}

void TqxCustomDataProvider::Cancel() {
    TqxCustomDataController* controller = dataController_;
    TControllerLink link(controller);
    controller->DoBeforeCancel();
    if (!link.Alive()) return;
    {
        controller->BeginUpdate();
        TScopeExit endUpdate([&] {
            if (link.Alive()) controller->EndUpdate();
        });
        const Integer record = editingRecordIndex_;
        if (record != kqxNoRecordIndex &&
            (record < controller->GetRecordCount() || record == controller->newItemRecordIndex_)) {
            // Cancelling an insert deletes its record; cancelling an edit copies the saved values
            // back, and a savedRecordIndex_ of 0 means there are none.
            if (inserting_) {
                // The earlier value is restored rather than false, so a cancel inside another such
                // operation does not end that one's mark.
                const bool wasRunning = controller->providerModeRecordOperation_;
                controller->providerModeRecordOperation_ = controller->IsProviderMode();
                TScopeExit restore([&] {
                    if (link.Alive()) controller->providerModeRecordOperation_ = wasRunning;
                });
                const Integer focused = controller->GetFocusedRecordIndex();
                controller->DeleteRecord(record);
                if (!link.Alive()) return;
                // With five records and the focus on 4, deleting the inserted one leaves four, so
                // the focus moves to 3. During the controller's own Cancel this is skipped, as
                // that method corrects the row itself.
                if (focused >= controller->GetRecordCount() && !controller->inCancel_ && focused > 0)
                    controller->ChangeFocusedRecordIndex(focused - 1);
            } else if (savedRecordIndex_ != 0)
                controller->CopyRecord(savedRecordIndex_, record);
            if (!link.Alive()) return;
        }
        // Must follow the restore, since it deletes the saved copy and forgets which record was
        // edited.
        ResetEditing();
    }
    if (link.Alive()) controller->DoAfterCancel();
}

// Ends the edit for Post and Cancel alike. The internal record is discarded first, while
// editingRecordIndex_ still identifies it; an ordinary record, with an index of 0 or more, is left
// in place.
void TqxCustomDataProvider::ResetEditing() {
    if (editingRecordIndex_ != kqxNoRecordIndex && editingRecordIndex_ < 0 &&
        editingRecordIndex_ == dataController_->newItemRecordIndex_)
        dataController_->DiscardNewItemRecord();
    editingRecordIndex_ = kqxNoRecordIndex;
    AppendAnchor = kqxNoRecordIndex;
    InsertAnchor = kqxNoRecordIndex;
    inserting_ = false;
    ResetChanging();
    ResetModified();
    DeleteSavedRecord();
}

void TqxCustomDataProvider::SaveFocusAfterDelete() {
    TqxCustomDataController* controller = dataController_;
    const Integer row = controller->GetFocusedRowIndex();
    if (IsGridMode() || row == -1) return;
    // True when the delete will take the focused row: single selection, the row itself selected,
    // or nothing selected. Otherwise the row is not among the selected ones and its own record
    // stays the target.
    const bool whole =
        !controller->MultiSelect() || controller->IsRowSelected(row) || controller->GetSelectedCount() == 0;
    const Integer target = whole ? controller->GetRowIndexToFocusAfterDelete(row) : row;
    if (target >= 0 && target < controller->GetRowCount())
        controller->recordToFocusAfterDelete_ = controller->GetRowInfo(target).RecordIndex;
}

void TqxCustomDataProvider::DeleteFocused() {
    TqxCustomDataController* controller = dataController_;
    const Integer record = controller->GetFocusedRecordIndex();
    if (record == -1) return;
    TControllerLink link(controller);
    controller->DoBeforeDelete(record);
    if (!link.Alive()) return;
    {
        // A source may reload and renumber its records: keys keep the selection.
        const bool fullUpdate = controller->IsCustomDataSourceMode();
        if (fullUpdate) controller->BeginFullUpdate();
        TScopeExit endFullUpdate([&] {
            if (fullUpdate && link.Alive()) controller->EndFullUpdate();
        });
        controller->DeleteRecord(record);
        if (!link.Alive()) return;
        // Runs inside the full update, so the new focus is set before EndFullUpdate and before the
        // after-delete event.
        controller->FocusAfterDelete();
    }
    if (link.Alive()) controller->DoAfterDelete();
}

void TqxCustomDataProvider::DeleteRecords(const std::vector<Integer>& AList) {
    TqxCustomDataController* controller = dataController_;
    TControllerLink link(controller);
    const bool fullUpdate = controller->IsCustomDataSourceMode();
    if (fullUpdate) controller->BeginFullUpdate();
    TScopeExit endFullUpdate([&] {
        if (fullUpdate && link.Alive()) controller->EndFullUpdate();
    });
    {
        // This inner scope closes before the full update does, so EndUpdate runs ahead of
        // EndFullUpdate.
        controller->BeginUpdate();
        TScopeExit endUpdate([&] {
            if (link.Alive()) controller->EndUpdate();
        });
        // With nobody told of each record, the storage's records go in one pass.
        const bool atOnce =
            !fullUpdate && !controller->IsProviderMode() && !controller->OnBeforeDelete.Assigned() &&
            !controller->OnAfterDelete.Assigned() && !AList.empty() && AList.front() >= 0 &&
            AList.back() < controller->GetRecordCount() &&
            std::adjacent_find(AList.begin(), AList.end(), std::greater_equal<Integer>()) == AList.end();
        // The single pass needs a strictly ascending list within range: 2, 4, 9 qualifies, while
        // 2, 4, 4 does not and goes record by record.
        if (atOnce)
            controller->DeleteStorageRecords(AList);
        else
            for (auto place = AList.rbegin(); place != AList.rend(); ++place) {
                // Going from the highest index down keeps the remaining ones valid: deleting 9
                // does not move 4 or 2.
                controller->DoBeforeDelete(*place);
                if (!link.Alive()) return;
                controller->DeleteRecord(*place);
                if (!link.Alive()) return;
                controller->DoAfterDelete();
                if (!link.Alive()) return;
            }
        // DeleteSelected sets this flag. Other deletes leave clearing the selection to their
        // caller.
        if (controller->deletingSelection_) controller->ClearSelection();
    }
    // Called after the inner update has ended, because the fallback to the last row does nothing
    // while the controller is locked.
    if (link.Alive()) controller->FocusAfterDelete();
}

// Turns the selected rows into record indexes before anything is deleted, since deleting changes
// the rows. Repeats are allowed here; DeleteRecordList removes them.
void TqxCustomDataProvider::DeleteSelected() {
    TqxCustomDataController* controller = dataController_;
    std::vector<Integer> records;
    for (Integer i = 0; i < controller->GetSelectedCount(); ++i) {
        const Integer row = controller->GetSelectedRowIndex(i);
        if (IsGroupRow(controller, row))
            TqxDataControllerGroups(controller).LoadRecordIndexesByRowIndex(records, row);
        else
            records.push_back(controller->GetRowInfo(row).RecordIndex);
    }
    TControllerLink link(controller);
    controller->deletingSelection_ = true;
    TScopeExit done([&] {
        if (link.Alive()) controller->deletingSelection_ = false;
    });
    controller->DeleteRecordList(records);
}
