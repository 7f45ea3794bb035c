// The controller's items, records and values, record handles and the load path.
#include <cstring>
#include <memory>

#include "controls/data/controller/data_controller.h"
#include "controls/data/storage/data_texts.h"
#include "framework/rtl/scope_guard.h"

namespace {

// Never returns, so a check can end in a bare call to it, as CheckRecordRange does.
[[noreturn]] void RaiseOperationError(const ResourceString& AText) {
    throw EqxInvalidDataControllerOperation(LoadResString(AText));
}

// Reads the values and texts of one storage record (the main or the internal
// definition alike) for a copy into another.
class TqxRecordCopyReader : public TqxValueDefReader {
public:
    // The reader keeps the storage pointer without owning it and copies nothing up front: each
    // read goes to the storage at that moment.
    TqxRecordCopyReader(TqxDataStorage* AStorage, Integer ARecordIndex)
        : storage_(AStorage), recordIndex_(ARecordIndex) {}
    Variant ReadValue(TqxValueDef* ADef) override { return storage_->ValueAt(recordIndex_, MainOf(ADef)); }
    String ReadText(TqxValueDef* ADef) override { return storage_->TextAt(recordIndex_, MainOf(ADef)); }

private:
    // The loader may ask with an internal definition. The cast finds that case and the read goes
    // to the main definition behind it; any other definition is used as given.
    static TqxValueDef* MainOf(TqxValueDef* ADef) {
        auto* mirror = dynamic_cast<TqxInternalValueDef*>(ADef);
        return mirror ? mirror->MainDefinition() : ADef;
    }
    TqxDataStorage* storage_;
    Integer recordIndex_;
};

}  // namespace

// Checks -------------------------------------------------------------------------

void TqxCustomDataController::CheckItemRange(Integer AItemIndex) {
    if (AItemIndex < 0 || AItemIndex >= GetItemCount()) RaiseOperationError(sqxDataItemIndexError);
}

// Accepts three kinds of index: 0 to the record count less one, the new item record, and the
// provider's saved record. The last two may lie outside the ordinary range, so callers must not
// take a checked index for a position among the counted records.
void TqxCustomDataController::CheckRecordRange(Integer ARecordIndex) {
    const Integer newItem = GetNewItemRecordIndex();
    if (ARecordIndex >= 0 && ARecordIndex < GetRecordCount()) return;
    if (ARecordIndex == newItem) return;
    // A saved index of 0 counts as none and does not widen the range.
    if (provider_->SavedRecordIndex() != 0 && ARecordIndex == provider_->SavedRecordIndex()) return;
    RaiseOperationError(sqxDataRecordIndexError);
}

// The record is checked first, so when both indexes are wrong the record error is the one raised.
void TqxCustomDataController::CheckRecordAndItem(Integer ARecordIndex, Integer AItemIndex) {
    CheckRecordRange(ARecordIndex);
    CheckItemRange(AItemIndex);
}

// Items --------------------------------------------------------------------------

Integer TqxCustomDataController::GetItemCount() { return fields_->ItemCount(); }

// A second field for the same item raises before CreateField runs, so a refused item leaves no
// field behind. A null item skips the test, and more than one field may be made without an item.
TqxCustomDataField* TqxCustomDataController::AddItem(TObject* AItem) {
    if (AItem && fields_->FindByItem(AItem)) RaiseOperationError(sqxDataItemExistsError);
    TqxCustomDataField* field = CreateField();
    field->SetItem(AItem);
    return field;
}

// An item without a field is ignored before an update is opened. Otherwise the field is deleted
// inside the update, and the guard closes it afterwards.
void TqxCustomDataController::RemoveItem(TObject* AItem) {
    TqxCustomDataField* field = fields_->FindByItem(AItem);
    if (!field) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    delete field;
}

// Brings the fields into the order GetItem gives. Each field is looked up by its item, not by
// position, because SetIndex in an earlier pass may have moved it. The layout change is reported
// once, after the loop.
void TqxCustomDataController::UpdateItemIndexes() {
    for (Integer i = 0; i < GetItemCount(); ++i) {
        TqxCustomDataField* field = fields_->FindByItem(GetItem(i));
        if (field) field->SetIndex(i);
    }
    Change(chLayout);
}

TqxValueTypeClass TqxCustomDataController::GetItemValueTypeClass(Integer AItemIndex) {
    CheckItemRange(AItemIndex);
    return fields_->Items(AItemIndex)->GetValueTypeClass();
}

bool TqxCustomDataController::GetItemTextStored(Integer AItemIndex) {
    CheckItemRange(AItemIndex);
    return fields_->Items(AItemIndex)->GetTextStored();
}

// Setting the present value again does nothing. On a real change the field is altered before info_
// is told, so info_ finds the new setting.
void TqxCustomDataController::SetItemTextStored(Integer AItemIndex, bool AValue) {
    CheckItemRange(AItemIndex);
    if (GetItemTextStored(AItemIndex) == AValue) return;
    fields_->Items(AItemIndex)->SetTextStored(AValue);
    info_->FieldChanged(fields_->Items(AItemIndex));
}

// Works as SetItemTextStored does: no notice for an equal value, and the field changes before
// info_ hears of it.
void TqxCustomDataController::SetItemCompareByValue(Integer AItemIndex, bool AValue) {
    CheckItemRange(AItemIndex);
    if (GetItemCompareByValue(AItemIndex) == AValue) return;
    fields_->Items(AItemIndex)->SetCompareByValue(AValue);
    info_->FieldChanged(fields_->Items(AItemIndex));
}

void TqxCustomDataController::SetItemValueTypeClass(Integer AItemIndex, TqxValueTypeClass AValue) {
    CheckItemRange(AItemIndex);
    if (GetItemValueTypeClass(AItemIndex) == AValue) return;
    // The reset begins while the field still has its old class. The two notices below come after
    // the new class is set.
    if (IsCustomDataSourceMode()) ResetData();
    fields_->Items(AItemIndex)->SetValueTypeClass(AValue);
    info_->FieldChanged(fields_->Items(AItemIndex));
    ItemValueTypeClassChanged(AItemIndex);
}

// Values -------------------------------------------------------------------------

bool TqxCustomDataController::IsProviderField(TqxCustomDataField* AField) {
    // An internal field counts as a provider field when the field it refers to is not internal
    // itself. The reference is followed one step: internal to internal answers false.
    if (!AField->GetIsInternal()) return true;
    TqxCustomDataField* reference = AField->ReferenceField();
    return reference && !reference->GetIsInternal();
}

// Picks the place a value comes from, in this order: the custom data source, the grid mode buffer,
// the storage. Negative indexes skip the source but not the grid mode buffer. A field with no
// value definition gives Null.
Variant TqxCustomDataController::GetValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    const bool providerField = IsProviderField(AField);
    if (ARecordIndex >= 0 && providerField && IsCustomDataSourceMode())
        return provider_->GetSourceValue(ARecordIndex, AField);
    if (providerField && provider_->IsGridMode()) return provider_->GetGridModeValue(ARecordIndex, AField);
    if (TqxValueDef* def = AField->GetValueDef()) return storage_->ValueAt(ARecordIndex, def);
    return Null;
}

// Makes the same choice of place as GetValue. The two must stay in step, or a record's text and
// value would come from different places. Here a field without a definition gives an empty string.
String TqxCustomDataController::GetDisplayText(Integer ARecordIndex, TqxCustomDataField* AField) {
    const bool providerField = IsProviderField(AField);
    if (ARecordIndex >= 0 && providerField && IsCustomDataSourceMode())
        return provider_->GetSourceDisplayText(ARecordIndex, AField);
    if (providerField && provider_->IsGridMode()) return provider_->GetGridModeDisplayText(ARecordIndex, AField);
    if (TqxValueDef* def = AField->GetValueDef()) return storage_->TextAt(ARecordIndex, def);
    return String();
}

// Passes the record index on unchecked; GetValueByItem is the form that checks the record and the
// item.
Variant TqxCustomDataController::GetRecordValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    return GetValue(ARecordIndex, AField);
}

Variant TqxCustomDataController::GetValueByItem(Integer ARecordIndex, Integer AItemIndex) {
    CheckRecordAndItem(ARecordIndex, AItemIndex);
    return GetValue(ARecordIndex, fields_->Items(AItemIndex));
}

String TqxCustomDataController::GetDisplayTextByItem(Integer ARecordIndex, Integer AItemIndex) {
    CheckRecordAndItem(ARecordIndex, AItemIndex);
    return GetDisplayText(ARecordIndex, fields_->Items(AItemIndex));
}

// With CompareMode 2 the records are ordered by what is displayed: a value 10 shown as "10" is
// handed over as a string, not as a number. Any other mode gives the value itself.
Variant TqxCustomDataController::GetSortingValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    if (AField->CompareMode == 2) return Variant(GetDisplayText(ARecordIndex, AField));
    return GetValue(ARecordIndex, AField);
}

// Takes the value whatever CompareMode says, unlike GetSortingValue.
Variant TqxCustomDataController::GetFilterDataValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    return GetValue(ARecordIndex, AField);
}

// Search and filter texts go through GetDisplayTextByItem, so a wrong record or item index raises.
String TqxCustomDataController::GetSearchDisplayText(Integer ARecordIndex, Integer AItemIndex) {
    return GetDisplayTextByItem(ARecordIndex, AItemIndex);
}

String TqxCustomDataController::GetFilterDisplayText(Integer ARecordIndex, Integer AItemIndex) {
    return GetDisplayTextByItem(ARecordIndex, AItemIndex);
}

// In grid mode the write is dropped before the indexes are checked, so even a wrong index passes
// silently there. Otherwise negative records are written to the storage, also when a custom data
// source serves the others. DataChanged follows a write; a field without a definition returns
// before it.
void TqxCustomDataController::SetValue(Integer ARecordIndex, Integer AItemIndex, const Variant& AValue) {
    if (provider_->IsGridMode()) return;
    CheckRecordAndItem(ARecordIndex, AItemIndex);
    TqxCustomDataField* field = fields_->Items(AItemIndex);
    if (ARecordIndex >= 0 && IsCustomDataSourceMode())
        provider_->SetSourceValue(ARecordIndex, field, AValue);
    else if (TqxValueDef* def = field->GetValueDef())
        storage_->PutValueAt(ARecordIndex, def, AValue);
    else
        return;
    DataChanged(dckValue, AItemIndex, ARecordIndex);
}

// Follows the same path as SetValue, with the text in place of the value.
void TqxCustomDataController::SetDisplayText(Integer ARecordIndex, Integer AItemIndex, const String& AText) {
    if (provider_->IsGridMode()) return;
    CheckRecordAndItem(ARecordIndex, AItemIndex);
    TqxCustomDataField* field = fields_->Items(AItemIndex);
    if (ARecordIndex >= 0 && IsCustomDataSourceMode())
        provider_->SetSourceDisplayText(ARecordIndex, field, AText);
    else if (TqxValueDef* def = field->GetValueDef())
        storage_->PutTextAt(ARecordIndex, def, AText);
    else
        return;
    DataChanged(dckValue, AItemIndex, ARecordIndex);
}

// Writes straight to the storage: no range check, no provider and no DataChanged, which are left
// to the caller.
void TqxCustomDataController::SetStoredValue(Integer ARecordIndex, TqxCustomDataField* AField, const Variant& AValue) {
    if (TqxValueDef* def = AField->GetValueDef()) storage_->PutValueAt(ARecordIndex, def, AValue);
}

// The range is narrower than in CheckRecordRange: new item and saved record indexes outside the
// count raise. Ids kept by the storage come before those of the source; with neither the answer is
// Null.
Variant TqxCustomDataController::GetRecordId(Integer ARecordIndex) {
    if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount()) RaiseOperationError(sqxDataRecordIndexError);
    if (storage_->UsesRecordIds()) return Variant(storage_->RecordIdOf(ARecordIndex));
    if (IsCustomDataSourceMode() && provider_->IsRecordIdSupported()) return provider_->GetSourceRecordId(ARecordIndex);
    return Null;
}

// The definition leads back to its field through the bound object. Definitions bound to something
// else, and internal fields, are passed over. A text is sent after the value, and only when the
// storage holds one for this definition.
void TqxCustomDataController::CopyValueToProvider(TqxValueDef* AValueDef, Integer ASourceRecordIndex,
                                                  Integer ADestinationRecordIndex) {
    auto* field = dynamic_cast<TqxCustomDataField*>(AValueDef->BoundObject());
    if (!field || field->GetIsInternal()) return;
    provider_->SetSourceValue(ADestinationRecordIndex, field, storage_->ValueAt(ASourceRecordIndex, AValueDef));
    if (AValueDef->IsTextHeld())
        provider_->SetSourceDisplayText(ADestinationRecordIndex, field,
                                        storage_->TextAt(ASourceRecordIndex, AValueDef));
}

// Records ------------------------------------------------------------------------

Integer TqxCustomDataController::GetRecordCount() { return storage_->RecordsHeld(); }

// A negative count is taken as 0, so -3 with five records empties the list. With a custom data
// source the provider alone handles the change.
void TqxCustomDataController::SetRecordCount(Integer ACount) {
    if (provider_->IsGridMode()) return;
    if (ACount < 0) ACount = 0;
    const Integer old = GetRecordCount();
    if (ACount == old) return;
    if (IsCustomDataSourceMode()) {
        provider_->SetSourceRecordCount(ACount);
        return;
    }
    storage_->SetRecordsHeld(ACount);
    // The storage may end with the count it had; then nothing is reported.
    if (GetRecordCount() == old) return;
    // The argument -1 names no particular record. Editing then ends only if its record is past the
    // new count: going from 10 records to 5 ends an edit of record 7 but not of record 3.
    ResetAfterRecordChange(-1);
    ResetEditingIfAffected(-1);
    DataChanged(GetRecordCount() > old ? dckRecordsAdded : dckRecordsDeleted, -1, -1);
}

// Provider mode is asked first because it can hold together with custom data source mode, and
// AppendRecordFromProvider tells the two apart.
Integer TqxCustomDataController::AppendRecord() {
    if (IsProviderMode()) return AppendRecordFromProvider();
    if (IsCustomDataSourceMode()) return provider_->AppendSourceRecord();
    const Integer index = storage_->AppendBlankRecord();
    DataChanged(dckRecordsAdded, -1, -1);
    return index;
}

// An index equal to the record count is allowed and adds at the end. In provider mode the position
// is checked but not used, so callers must go by the returned index.
Integer TqxCustomDataController::InsertRecord(Integer ARecordIndex) {
    if (ARecordIndex < 0 || ARecordIndex > GetRecordCount()) RaiseOperationError(sqxDataRecordIndexError);
    if (IsProviderMode()) return AppendRecordFromProvider();
    if (IsCustomDataSourceMode()) return provider_->InsertSourceRecord(ARecordIndex);
    storage_->InsertBlankRecord(ARecordIndex);
    ShiftDetailsAfterInsert(ARecordIndex);
    DataChanged(dckRecordsAdded, -1, -1);
    return ARecordIndex;
}

void TqxCustomDataController::DeleteRecord(Integer ARecordIndex) {
    CheckRecordRange(ARecordIndex);
    // While a provider mode operation runs, the record just goes from source and storage, without
    // the editing, detail and selection work below.
    if (IsProviderMode() && providerModeRecordOperation_) {
        DeleteProviderRecord(ARecordIndex);
        return;
    }
    // The editing index is given up before the record goes, so it does not stay on whichever
    // record takes that place.
    if (ARecordIndex == provider_->EditingRecordIndex()) provider_->SetEditingRecordIndex(kqxNoRecordIndex);
    if (ARecordIndex >= 0 && IsCustomDataSourceMode()) {
        provider_->DeleteSourceRecord(ARecordIndex);
        return;
    }
    // The storage changes first, since the steps after it work on the records that remain.
    storage_->DiscardRecord(ARecordIndex);
    ShiftDetailsAfterDelete(ARecordIndex);
    ResetAfterRecordChange(ARecordIndex);
    if (ARecordIndex == newItemRecordIndex_) newItemRecordIndex_ = 0;
    DataChanged(dckRecordsDeleted, -1, -1);
}

// The indexes must be ascending and distinct: only the last is range-checked, the loops take the
// first as the lowest, and a duplicate would throw off the shift counted below.
void TqxCustomDataController::DeleteStorageRecords(const std::vector<Integer>& ARecordIndexes) {
    if (ARecordIndexes.empty()) return;
    CheckRecordRange(ARecordIndexes.back());
    // The edit ends as it would with the records going one by one from the last.
    Integer count = GetRecordCount();
    // The storage still holds every record here, so count is lowered by hand to what it would be
    // after each deletion. The editing index is read afresh each time because the line before may
    // have changed it. Of 10 records, deleting 8 leaves an edit of record 3 alone, while deleting
    // 2 resets it.
    for (auto record = ARecordIndexes.rbegin(); record != ARecordIndexes.rend(); ++record) {
        --count;
        if (*record == provider_->EditingRecordIndex()) provider_->SetEditingRecordIndex(kqxNoRecordIndex);
        const Integer editing = provider_->EditingRecordIndex();
        if (*record <= editing || editing >= count) provider_->ResetEditing();
    }
    storage_->DiscardRecords(ARecordIndexes);
    // Every record left moves up by the number deleted before it; so do its details.
    if (relations_ && relations_->DetailObjectField()) {
        const Integer deletedCount = static_cast<Integer>(ARecordIndexes.size());
        size_t deleted = 0;
        // The upper bound is the old record count. With six records and 1 and 3 deleted, old
        // record 2 is now 1, and 4 and 5 are now 2 and 3. Details are read at the new index, since
        // the storage has already closed the gaps.
        for (Integer old = ARecordIndexes.front(); old < count + deletedCount; ++old) {
            if (deleted < ARecordIndexes.size() && ARecordIndexes[deleted] == old) {
                ++deleted;
                continue;
            }
            TqxDetailObject* detail = relations_->ReadDetailObject(old - static_cast<Integer>(deleted));
            if (!detail) continue;
            // Each detail controller remembers the index of its master record, which must drop by
            // the same shift. Link objects without a controller are skipped.
            for (Integer i = 0; i < detail->InfoObjectCount(); ++i)
                if (TqxCustomDataController* controller = GetDetailDataControllerByLinkObject(detail->GetLinkObject(i)))
                    controller->masterRecordIndex_ -= static_cast<Integer>(deleted);
        }
    }
    // The deleted record is named to CheckBookmarkValid only if the bookmark stands on it; the
    // general check that follows passes -1.
    for (Integer record : ARecordIndexes)
        if (record == bookmarkRecordIndex_) CheckBookmarkValid(record);
    ResetAfterRecordChange(-1);
    DataChanged(dckRecordsDeleted, -1, -1);
}

// Reports no change and leaves selection and bookmark alone.
void TqxCustomDataController::DeleteProviderRecord(Integer ARecordIndex) {
    if (IsCustomDataSourceMode()) provider_->DeleteSourceRecord(ARecordIndex);
    storage_->DiscardRecord(ARecordIndex);
}

// Call it after the storage has changed. ARecordIndex is the record deleted, or -1 when no single
// record is meant.
void TqxCustomDataController::ResetAfterRecordChange(Integer ARecordIndex) {
    info_->ValidateSelection();
    CheckBookmarkValid(ARecordIndex);
}

// With record 4 in edit, a change at 2 or 4 resets the edit and one at 6 does not, unless 4 or
// fewer records remain. The count is read here, so the storage must have changed already.
void TqxCustomDataController::ResetEditingIfAffected(Integer ARecordIndex) {
    const Integer editing = provider_->EditingRecordIndex();
    if ((ARecordIndex >= 0 && ARecordIndex <= editing) || editing >= GetRecordCount()) provider_->ResetEditing();
}

Integer TqxCustomDataController::AppendRecordFromProvider() {
    const bool wasRunning = providerModeRecordOperation_;
    // The flag keeps ReloadData from resetting the storage in provider mode, which would drop the
    // record being added. The guard puts back the former value instead of false, so a nested call
    // does not end the outer operation.
    providerModeRecordOperation_ = true;
    TScopeExit done([&] { providerModeRecordOperation_ = wasRunning; });
    if (IsCustomDataSourceMode()) {
        return AppendRecordFromReader(provider_->AppendSourceHandle());
    }
    std::unique_ptr<TqxValueDefReader> reader(provider_->GetValueDefReaderClass().Create());
    const Integer index = AppendRecordFromReader(reader.get());
    // Still runs with the flag set, as the guard acts on return.
    DataChanged(dckRecordsAdded, -1, -1);
    return index;
}

// The blank record must exist before the reader can fill it, and RecordLoaded comes last, when its
// values are in place. LoadData takes the same steps for each record.
Integer TqxCustomDataController::AppendRecordFromReader(TqxValueDefReader* AReader) {
    const Integer index = storage_->AppendBlankRecord();
    storage_->LoadRecordFromReader(index, AReader);
    RecordLoaded(index);
    return index;
}

Integer TqxCustomDataController::AppendRecordFromReader(TqxDataRecordHandle AHandle) {
    return provider_->AddSourceRecordHandle(AHandle);
}

// With a custom data source, a copy to a record of 0 or above is written to the source definition
// by definition. Every other copy stays in the storage. Copies to a negative index are not
// reported as a change.
void TqxCustomDataController::CopyRecord(Integer ASourceRecordIndex, Integer ADestinationRecordIndex) {
    if (IsCustomDataSourceMode() && ADestinationRecordIndex >= 0) {
        TqxValueDefs* defs = storage_->Definitions();
        for (Integer i = 0; i < defs->DefinitionCount(); ++i)
            CopyValueToProvider(defs->DefinitionAt(i), ASourceRecordIndex, ADestinationRecordIndex);
    } else {
        TqxRecordCopyReader reader(storage_.get(), ASourceRecordIndex);
        storage_->LoadRecordFromReader(ADestinationRecordIndex, &reader);
    }
    if (ADestinationRecordIndex >= 0) DataChanged(dckRecord, -1, -1);
}

void TqxCustomDataController::RecordLoaded(Integer ARecordIndex) { provider_->RecordLoaded(ARecordIndex); }

// Record handles -----------------------------------------------------------------

TqxDataRecordHandle TqxCustomDataController::GetRecordHandle(Integer ARecordIndex) {
    if (!recordHandleField_) return nullptr;
    const void* data;
    // When this answers true there is no handle to give, and data is not read.
    if (storage_->CompareInfoAt(ARecordIndex, recordHandleField_->GetValueDef(), data)) return nullptr;
    Int64 value;
    // Copies the bytes out, so the column need not be aligned for Int64. The handle field must
    // hold a 64-bit value, as ResetData sets it up.
    std::memcpy(&value, data, sizeof(value));
    return reinterpret_cast<TqxDataRecordHandle>(static_cast<intptr_t>(value));
}

Integer TqxCustomDataController::GetRecordIndexByHandle(TqxDataRecordHandle AHandle) {
    if (!recordHandleField_) return -1;
    TqxValueDef* def = recordHandleField_->GetValueDef();
    // The map is built on demand and holds until the storage's change count or the handle
    // definition differs from those noted at the last build.
    if (recordsByHandleChangeCount_ != storage_->RecordsChangeCount() || recordsByHandleDef_ != def) {
        recordsByHandle_.clear();
        // Runs downwards so that the lowest index wins for a repeated handle: with A, B, A in
        // records 0 to 2, A is first set to 2 and then to 0.
        for (Integer i = GetRecordCount() - 1; i >= 0; --i) recordsByHandle_[GetRecordHandle(i)] = i;
        recordsByHandleChangeCount_ = storage_->RecordsChangeCount();
        recordsByHandleDef_ = def;
    }
    const auto found = recordsByHandle_.find(AHandle);
    return found == recordsByHandle_.end() ? -1 : found->second;
}

Integer TqxCustomDataController::AddRecordHandle(TqxDataRecordHandle AHandle) {
    // The records by handle stay whole when they were before.
    const bool current = recordHandleField_ && recordsByHandleChangeCount_ == storage_->RecordsChangeCount() &&
                         recordsByHandleDef_ == recordHandleField_->GetValueDef();
    // This must come after the map was tested as current, since that test compares the storage's
    // change count. Without a handle field the record is still added, but blank.
    const Integer index = storage_->AppendBlankRecord();
    if (recordHandleField_)
        storage_->PutValueAt(index, recordHandleField_->GetValueDef(),
                             Variant(static_cast<Int64>(reinterpret_cast<intptr_t>(AHandle))));
    if (current) {
        // emplace leaves an existing entry alone, so a repeated handle keeps its lower index, just
        // as a rebuild would have it. A map that was not current is left for the next lookup to
        // rebuild.
        recordsByHandle_.emplace(AHandle, index);
        recordsByHandleChangeCount_ = storage_->RecordsChangeCount();
    }
    return index;
}

void TqxCustomDataController::FreeRecordHandleField() {
    // The member is cleared before the delete, so code that runs during the field's destruction no
    // longer finds it.
    TqxCustomDataField* field = recordHandleField_;
    recordHandleField_ = nullptr;
    delete field;
}

// Loading ------------------------------------------------------------------------

void TqxCustomDataController::ResetData() {
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    provider_->ResetEditing();
    // Records stay in the storage when record ids can be used, except when the data source is
    // changing and the new mode is not a custom data source.
    if (!CanUseRecordIds() || (dataSourceChanging_ && !IsCustomDataSourceMode())) storage_->ResetStorage(false);
    ClearBookmark();
    ResetAfterRecordChange(-1);
    storage_->SetHeldValuesOnly(IsCustomDataSourceMode() || provider_->IsGridMode());
    RenewRecordIdUse();
    // The handle field exists only for a custom data source. Once made it is kept through later
    // resets.
    if (!IsCustomDataSourceMode())
        FreeRecordHandleField();
    else if (!recordHandleField_) {
        // Pointer-sized handles: a 32-bit column would cut a 64-bit pointer in half.
        recordHandleField_ = CreateInternalField();
        recordHandleField_->SetValueTypeClass(TqxValueTypeClass::Of<TqxLargeIntValueType>());
    }
    dataReloadWanted_ = true;
    RefreshData(2);
}

void TqxCustomDataController::ReloadData() {
    // A record being added in provider mode is already in the storage, so the storage is not reset
    // then.
    if (!(providerModeRecordOperation_ && IsProviderMode())) storage_->ResetStorage(provider_->DataChangedLocked);
    if (provider_->IsActive() && !IsProviderMode()) {
        // A pattern only describes its relation: its clones hold the records.
        if (!IsPattern()) LoadData();
        // The flag covers just the selection check and the focus update; the guard clears it at
        // the end of this block.
        revalidatingSelection_ = true;
        TScopeExit done([&] { revalidatingSelection_ = false; });
        ResetAfterRecordChange(-1);
        SyncFocusedRecord();
    }
    // Set even when nothing was loaded, so that emptying the storage also counts as a data change.
    pendingChanges_ |= chData;
    AfterReload();
}

void TqxCustomDataController::LoadData() {
    if (provider_->IsGridMode()) {
        storage_->BeginLoad();
        provider_->LoadGridModeBuffer();
        storage_->EndLoad();
        return;
    }
    // Loading moves the provider through its records; the lock holds back its notices meanwhile.
    // The guard opens it last, after the position is restored.
    provider_->BeginNotifyLock();
    TScopeExit unlock([&] { provider_->EndNotifyLock(); });
    provider_->SavePosition();
    provider_->First();
    // Fields made anew must be taken over before the load begins, as the records are filled
    // through them.
    if (provider_->FieldsRecreated()) UpdateFields();
    storage_->BeginLoad();
    if (IsCustomDataSourceMode()) {
        provider_->LoadSourceRecords();
    } else {
        std::unique_ptr<TqxValueDefReader> reader(provider_->GetValueDefReaderClass().Create());
        // One reader serves all records, reading whichever one the provider stands on. With no
        // records IsEOF holds at once and the storage stays empty.
        while (!provider_->IsEOF()) {
            const Integer index = storage_->AppendBlankRecord();
            storage_->LoadRecordFromReader(index, reader.get());
            RecordLoaded(index);
            provider_->Next();
        }
    }
    storage_->EndLoad();
    activationChanged_ = provider_->ActivationChanged;
    provider_->RestorePosition();
}

void TqxCustomDataController::AfterReload() {
    if (GetDetailMode() == 2) pendingChanges_ |= chPatternSync;
    AfterReloadHook();
}

// Must be paired with EndFullLoad: the notify lock, the saved position and the storage load stay
// open until then.
void TqxCustomDataController::BeginFullLoad() {
    provider_->BeginNotifyLock();
    provider_->SavePosition();
    storage_->BeginLoad();
}

void TqxCustomDataController::EndFullLoad() {
    // Closes what BeginFullLoad opened in reverse order. The focused record is synchronised and
    // the view refreshed only once the lock is released.
    storage_->EndLoad();
    provider_->RestorePosition();
    provider_->EndNotifyLock();
    SyncFocusedRecord();
    Refresh();
}

void TqxCustomDataController::SaveProviderPosition() { provider_->SavePosition(); }

void TqxCustomDataController::RestoreProviderPosition() { provider_->RestorePosition(); }
