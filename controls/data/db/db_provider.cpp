/*
 * Connects a data controller to a data set in both directions. Events of the data set arrive at
 * the link, which decides between reloading, refreshing one record, following the cursor or
 * starting an insert, and passes this to the provider; the controller's navigation and editing go
 * through the provider to the data set. Providers on one data set find each other in a common
 * list, and one that hears of a change while another holds the notification lock is queued as its
 * listener. Flags set for a scope tell the link which events the provider caused itself.
 */
#include "controls/data/db/db_provider.h"

#include <algorithm>
#include <memory>

#include "controls/data/db/db_controller.h"
#include "controls/data/db/db_fields.h"
#include "controls/data/db/db_selection.h"
#include "controls/editcore/variant_utils.h"
#include "framework/data/data_set.h"
#include "framework/data/data_set_internal.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

using data_detail::IsEditState;

namespace {

// Created with the first provider and deleted with the last one. It owns only itself, not the
// providers in it.
std::vector<TqxDBDataProvider*>* providerList = nullptr;

TqxDBDataField* DBFieldOf(TqxCustomDataField* AField) { return dynamic_cast<TqxDBDataField*>(AField); }

TqxDBDataField* DBFieldOf(TqxValueDef* AValueDef) { return dynamic_cast<TqxDBDataField*>(AValueDef->BoundObject()); }

// DisableControls for the scope.
class TControlsDisabled {
public:
    // Events held back meanwhile are delivered by EnableControls in the destructor, so code that
    // depends on their effect belongs after the scope.
    explicit TControlsDisabled(TDataSet* ADataSet) : dataSet_(ADataSet) { dataSet_->DisableControls(); }
    ~TControlsDisabled() { dataSet_->EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TDataSet* dataSet_;
};

}  // namespace

// Assigned fields -------------------------------------------------------------------

void TqxDBDataAssignedFields::Add(TField* AField) {
    // Null and repeated fields are dropped, so Contains and IsEmpty can be relied on without
    // cleaning the list.
    if (AField && !Contains(AField)) fields_.push_back(AField);
}

void TqxDBDataAssignedFields::AddFields(const std::vector<TField*>& AFields) {
    for (TField* field : AFields) Add(field);
}

void TqxDBDataAssignedFields::AddFieldNames(TDataSet* ADataSet, const String& AFieldNames) {
    std::vector<TField*> fields;
    ADataSet->GetFieldList(fields, AFieldNames);
    AddFields(fields);
}

bool TqxDBDataAssignedFields::Contains(TField* AField) const {
    return std::find(fields_.begin(), fields_.end(), AField) != fields_.end();
}

QV_DEFINE_CLASS(TqxDBDataAssignedFields) {}

// Reader ----------------------------------------------------------------------------

String TqxValueDefDBReader::ReadText(TqxValueDef* AValueDef) {
    TqxDBDataField* field = DBFieldOf(AValueDef);
    if (field && field->Field()) return field->Field()->DisplayText();
    return TqxValueDefReader::ReadText(AValueDef);
}

Variant TqxValueDefDBReader::ReadValue(TqxValueDef* AValueDef) {
    TqxDBDataField* field = DBFieldOf(AValueDef);
    if (field && field->Field()) return GetFieldValue(field->Field());
    return TqxValueDefReader::ReadValue(AValueDef);
}

// True leaves the item out of a record load. Items bound to a field are left out in grid mode,
// where values come from the link's buffer; unbound ones take part only while the controller is
// reading; items of another kind are always left out.
bool TqxValueDefDBReader::SkipsDefinition(TqxValueDef* AValueDef) {
    TqxDBDataField* field = DBFieldOf(AValueDef);
    if (!field) return true;
    auto* controller = static_cast<TqxDBDataController*>(field->GetDataController());
    if (field->Field()) return controller->IsGridMode();
    return !(field->IsUnbound() && controller->Reading());
}

QV_DEFINE_CLASS(TqxValueDefDBReader) {}

// Data link -------------------------------------------------------------------------

TqxDBDataLink::TqxDBDataLink(TqxDBDataProvider* AProvider) : provider_(AProvider) { SetVisualControl(true); }

void TqxDBDataLink::ActiveChanged() {
    // A detail reopening its query for another master record is no change of
    // activity for the controllers on it: each keeps the records it read.
    if (provider_->InsideFirst) return;
    for (TqxDBDataProvider* other : provider_->OtherProviders())
        if (other->InsideFirst) return;
    TFlagScope changing(provider_->ActiveChanging);
    TqxDBDataController* controller = provider_->DBDataController();
    provider_->ActiveChanged(Active());
    if (controller->IsLoading()) controller->AlreadyRefreshed = true;
    // Remembers that the data set was already inserting when the link became active.
    // EditingChanged uses this once to take over such an insert.
    insertState_ = DataSet() && DataSet()->State() == dsInsert;
}

void TqxDBDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
    TDataLink::DataEvent(Event, Info);
    // Only noted here: the next DataSetChanged turns it into a layout change.
    if (Event == kqxLayoutChangePendingEvent && Info == 0) layoutChangePending_ = true;
}

void TqxDBDataLink::DataSetChanged() {
    // LayoutChanged clears the flag before it may call back here, so the two do not call each
    // other forever.
    if (layoutChangePending_) {
        LayoutChanged();
        return;
    }
    TqxDBDataProvider* provider = provider_;
    TqxDBDataController* controller = provider->DBDataController();
    const bool keyNavigation = controller->IsKeyNavigation();
    // Another provider is moving the data set: this one hears of it when it is done.
    for (TqxDBDataProvider* other : provider->OtherProviders())
        if (other->NotifyLock() != 0 || (keyNavigation && other->LocateCount() != 0)) {
            // A controller locating on its own is not followed afterwards.
            if (other->DataController()->LocateCount() != 0) return;
            // Queued once at most, however many changes arrive during the move; NotifyListeners of
            // the moving provider delivers a single notification later.
            auto& listeners = other->Listeners;
            if (std::find(listeners.begin(), listeners.end(), provider) == listeners.end())
                listeners.push_back(provider);
            return;
        }
    if (controller->IgnoresDataSetChange()) return;
    // This provider is included, since its own lock or locate has to hold off a reload as well.
    std::vector<TqxDBDataProvider*> all{provider};
    for (TqxDBDataProvider* other : provider->OtherProviders()) all.push_back(other);
    const bool gridMode = controller->IsGridMode();
    for (TqxDBDataProvider* busy : all)
        if (busy->NotifyLock() != 0 || busy->NotifyingListeners ||
            (busy->LocateCount() != 0 && (keyNavigation || gridMode))) {
            // In grid mode this controller's own locate reloads the buffer.
            if (!provider->PostLocate && (busy->NotifyingListeners || !gridMode || controller->LocateCount() == 0)) {
                // The data are left alone and only the position is followed.
                provider->CursorMoved(0);
                return;
            }
            break;
        }
    TDataSet* dataSet = DataSet();
    if (gridMode) {
        // While this is set, GetSourceFocusedRecordIndex answers with the new-item row or the
        // active buffer row instead of the editing record.
        TFlagScope updating(provider->UpdatingGridMode);
        controller->BeginUpdate();
        TScopeExit done([&] { controller->EndUpdate(); });
        provider->UpdateGridMode();
        // Comes after the buffer is updated: records deleted elsewhere no longer have a valid
        // bookmark and leave the selection.
        if (controller->MultiSelect()) controller->DBSelection()->DropInvalidBookmarks();
        controller->CheckBookmarkValid(-1);
        if (dataSet->State() == dsInsert) provider->SynchronizeInsert();
        return;
    }
    // Back in browse state, a post, cancel or delete is over. Smart refresh then brings just the
    // touched record up to date; otherwise all records are read again. The record remembered for
    // the refresh is forgotten last, as RefreshUpdatedRecord needs it.
    if (!IsEditState(dataSet->State())) {
        if (controller->IsSmartRefresh()) {
            provider->RefreshUpdatedRecord();
            provider->CursorMoved(0);
        } else
            provider->DataChanged(dckTotal, -1, -1);
        provider->ResetSmartRefresh();
        return;
    }
    // A detail synchronises only an insert into the records it shows. An insert
    // from elsewhere leaves a focused new-item row alone, but the provider's own
    // insert from that row makes the row's record the one being edited.
    const bool syncAllowed = (!controller->IsNewItemRowFocused() || provider->InsertingWrapper) &&
                             controller->DataModeController()->SyncInserts && provider->IsSyncMode();
    // An insert is taken over only when no record is being edited yet and none is being
    // synchronised, so the events it causes itself do not start another.
    if (dataSet->State() == dsInsert && provider->EditingRecordIndex() == kqxNoRecordIndex &&
        (!controller->IsDetailMode() || provider->IsDataSetCurrent()) && syncAllowed && !provider->SynchronisingInsert)
        provider->SynchronizeInsert();
}

void TqxDBDataLink::DataSetScrolled(Integer Distance) { provider_->CursorMoved(Distance); }

void TqxDBDataLink::EditingChanged() {
    TqxDBDataProvider* provider = provider_;
    // The remembered insert holds for one state change only and is forgotten on every way out, the
    // early return included.
    TScopeExit forget([&] { insertState_ = false; });
    if (!provider->IsSyncMode()) return;
    TqxDBDataController* controller = provider->DBDataController();
    TDataSet* dataSet = DataSet();
    if (Active() && IsEditState(dataSet->State())) {
        // Marked as reading during the start of the edit; the former state is put back because
        // this can happen inside another read.
        if (dataSet->State() == dsEdit) {
            const bool reading = controller->Reading();
            controller->SetReading(true);
            TScopeExit restore([&] { controller->SetReading(reading); });
            provider->StartEdit();
        } else if (insertState_ && !dataSet->ControlsDisabled() && controller->IsGridMode() &&
                   !provider->InsertingWrapper)
            provider->SynchronizeInsert();
        return;
    }
    // From here on the data set has left its edit state. The index is taken before ResetEditing
    // clears it.
    const Integer editing = provider->EditingRecordIndex();
    if (controller->IsSmartRefresh() && controller->NewItemRowMode() && editing != kqxNoRecordIndex &&
        editing == controller->GetNewItemRecordIndex() && provider->UpdatedRecordInserting) {
        // The new-item row is about to be reset, so its values are copied to a real record first.
        // RefreshUpdatedRecord later finds that record through NewRecordIndex.
        provider->NewRecordIndex = controller->AppendRecord();
        controller->CopyRecord(editing, provider->NewRecordIndex);
    }
    provider->ResetEditing();
}

void TqxDBDataLink::FocusControl(TField** Field) {
    TqxDBDataController* controller = provider_->DBDataController();
    for (Integer i = 0; i < controller->GetItemCount(); ++i) {
        TqxDBDataField* field = controller->DBField(i);
        // The first visible item bound to the field decides, even when its control refuses the
        // focus.
        if (field->GetIsInternal() || field->Field() != *Field) continue;
        bool done = false;
        controller->FocusItemControl(i, done);
        // A nulled field tells the data set that the focus has been dealt with, so no other
        // control is asked for it.
        if (done) *Field = nullptr;
        return;
    }
}

void TqxDBDataLink::LayoutChanged() {
    // Cleared before anything else, because DataSetChanged would otherwise come straight back
    // here.
    layoutChangePending_ = false;
    TDataSet* dataSet = DataSet();
    // During an insert, or while DeleteFocused asks for it under smart refresh, the change is
    // treated as one of data. Rebuilding the structure then would lose the records the controller
    // holds.
    if (dataSet->State() == dsInsert || (provider_->DBDataController()->IsSmartRefresh() && PreventLayoutChange)) {
        DataSetChanged();
        return;
    }
    provider_->StructureChanged(3);
}

void TqxDBDataLink::RecordChanged(TField*) { provider_->RecordChangedFromLink(); }

void TqxDBDataLink::UpdateData() {
    // The editor's values have to reach the data set first; under smart refresh the record is then
    // read back, with whatever the field handlers made of it.
    provider_->UpdateEditingData();
    if (provider_->DBDataController()->IsSmartRefresh()) provider_->RecordChangedFromLink();
    provider_->ResetChanging();
}

QV_DEFINE_CLASS(TqxDBDataLink) {}

// Provider --------------------------------------------------------------------------

TqxDBDataProvider::TqxDBDataProvider(TqxCustomDataController* ADataController)
    : TqxCustomDataProvider(ADataController),
      assignedFields_(std::make_unique<TqxDBDataAssignedFields>()),
      dataLink_(std::make_unique<TqxDBDataLink>(this)) {
    if (!providerList) providerList = new std::vector<TqxDBDataProvider*>();
    providerList->push_back(this);
}

TqxDBDataProvider::~TqxDBDataProvider() {
    // Taken out of every queue before the object goes, since NotifyListeners calls the pointers it
    // finds there.
    for (TqxDBDataProvider* other : *providerList) {
        auto& listeners = other->Listeners;
        listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
    }
    providerList->erase(std::remove(providerList->begin(), providerList->end(), this), providerList->end());
    if (providerList->empty()) {
        delete providerList;
        providerList = nullptr;
    }
}

const std::vector<TqxDBDataProvider*>& TqxDBDataProvider::ProviderList() {
    // The function returns a reference, so an empty list has to exist even when there are no
    // providers.
    static const std::vector<TqxDBDataProvider*> none;
    return providerList ? *providerList : none;
}

// Returns a copy, so a caller can loop over it while providers come and go. Without a data set it
// is empty: providers that have none are not related to each other.
std::vector<TqxDBDataProvider*> TqxDBDataProvider::OtherProviders() const {
    std::vector<TqxDBDataProvider*> result;
    TDataSet* dataSet = DataSet();
    if (!dataSet) return result;
    for (TqxDBDataProvider* other : ProviderList())
        if (other != this && other->DataSet() == dataSet) result.push_back(other);
    return result;
}

TqxDBDataController* TqxDBDataProvider::DBDataController() const {
    return static_cast<TqxDBDataController*>(DataController());
}

void TqxDBDataProvider::First() {
    TqxCustomDataProvider::First();
    if (!ValidDataSet()) return;
    // A detail shares the data set with other masters' records, so its first record is generally
    // not that of the data set.
    if (IsDetail() && !IsGridMode()) {
        DetailFirst();
        return;
    }
    // A detail query may reopen on this call, and the link's ActiveChanged ignores that while the
    // flag is set.
    TFlagScope inside(InsideFirst);
    DataSet()->First();
}

void TqxDBDataProvider::Prior() {
    if (ValidDataSet()) DataSet()->Prior();
}

void TqxDBDataProvider::Next() {
    if (ValidDataSet()) DataSet()->Next();
}

void TqxDBDataProvider::Last() {
    if (ValidDataSet()) DataSet()->Last();
}

void TqxDBDataProvider::MoveBy(Integer ADistance) {
    if (ValidDataSet()) DataSet()->MoveBy(ADistance);
}

bool TqxDBDataProvider::IsBOF() { return !dataLink_->Active() || DataSet()->Bof(); }

bool TqxDBDataProvider::IsEOF() {
    if (!dataLink_->Active()) return true;
    if (IsDetail() && !IsGridMode()) return IsDetailEOF();
    return DataSet()->Eof();
}

bool TqxDBDataProvider::IsActive() {
    TDataSet* dataSet = DataSet();
    // A data set with disabled controls counts as inactive, because its buffer and position may be
    // in the middle of a move.
    return dataSet && dataSet->Active() && !dataSet->ControlsDisabled();
}

bool TqxDBDataProvider::NeedsFieldUpdate() {
    TDataSet* dataSet = DataSet();
    // Fields made at design time exist while the data set is closed; default ones only while it is
    // open.
    return dataSet && dataSet->FieldCount() > 0 && (dataSet->Active() || !dataSet->DefaultFields());
}

bool TqxDBDataProvider::IsSyncMode() {
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsUniDirectional()) return false;
    TqxDBDataController* controller = DBDataController();
    const bool gridMode = controller->IsGridMode();
    // Grid mode is always synchronised, whatever the mode object says, since its rows are the data
    // set's own buffer.
    if (!gridMode && !controller->DataModeController()->SyncMode()) return false;
    if (!IsDetail()) return true;
    TqxDBDataModeController* mode = controller->DataModeController();
    if (!mode->SyncDetails) return false;
    // A detail fed by its own query can follow only while the data set holds the records of its
    // master; other details need a key, or grid mode, to find their records.
    if (mode->DetailInSQLMode()) return IsDataSetCurrent();
    return controller->IsKeyNavigation() || gridMode;
}

bool TqxDBDataProvider::CanModify() {
    TDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active() && dataSet->CanModify() && IsSyncMode();
}

bool TqxDBDataProvider::CanDelete() { return CanModify() && !DataSet()->IsEmpty(); }

bool TqxDBDataProvider::IsEditing() { return ValidDataSet() && IsEditState(DataSet()->State()); }

bool TqxDBDataProvider::IsInserting() { return ValidDataSet() && DataSet()->State() == dsInsert; }

bool TqxDBDataProvider::IsInsertingElsewhere() {
    for (TqxDBDataProvider* other : OtherProviders())
        if (other->InsertingWrapper) return true;
    return false;
}

bool TqxDBDataProvider::IsModified() { return TqxCustomDataProvider::IsModified() || IsDataSetModified(); }

bool TqxDBDataProvider::IsDataSetModified() {
    TDataSet* dataSet = DataSet();
    // Asked in order of cost: the data set's own answer first, and the unbound values only when
    // the base class knows of changes in the controller.
    if (!dataSet) return false;
    if (IsDataSetRecordModified(dataSet)) return true;
    // Values of unbound items live in the controller: input there is worth a record too.
    if (!TqxCustomDataProvider::IsModified()) return false;
    TqxDBDataController* controller = DBDataController();
    const Integer record = controller->GetEditingRecordIndex();
    if (record == kqxNoRecordIndex) return false;
    for (Integer i = 0; i < controller->Fields()->Count(); ++i) {
        auto* field = dynamic_cast<TqxDBDataField*>(controller->Fields()->Items(i));
        if (!field || !field->IsUnbound()) continue;
        // A single non-null unbound value is enough to make the record worth keeping.
        Variant value;
        GetEditValue(record, field, value, 0);
        if (!VarIsNull(value)) return true;
    }
    return false;
}

bool TqxDBDataProvider::IsDataSetRecordModified(TDataSet* ADataSet) {
    if (!ADataSet->Modified()) return false;
    // With nothing filled in by the controller, the Modified flag alone decides.
    if (assignedFields_->IsEmpty()) return true;
    // Only what the controller filled itself does not make a record worth
    // posting; nor do values the data set works out itself (a lookup follows
    // the master key the controller gave).
    for (Integer i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* field = ADataSet->Fields()->Fields(i);
        if (field->FieldKind() != fkData || field->DataType() == ftAutoInc) continue;
        // If only the master key was assigned and every other data field is null, the answer is no
        // and the empty record counts as untouched. An assigned field does not count even when the
        // user has changed it since.
        if (!assignedFields_->Contains(field) && !field->IsNull()) return true;
    }
    return false;
}

template <class F>
void TqxDBDataProvider::InsertWrapper(F AOperation) {
    // Set for the whole operation. It lets InitInsertingRecord assign group and master values, and
    // lets other providers see through IsInsertingElsewhere that the insert is under way.
    TFlagScope inserting(InsertingWrapper);
    TDataSet* dataSet = DataSet();
    if (!IsEditState(dataSet->State())) {
        AOperation();
        return;
    }
    if (!DBDataController()->IsSmartRefresh()) {
        // A pending insert is finished through the controller. If the data set is still in an edit
        // state after that, the editors' values are written to it, and the operation that follows
        // posts them.
        if (dataSet->State() == dsInsert) DBDataController()->CheckBrowseMode();
        if (IsEditState(dataSet->State())) dataLink_->UpdateRecord();
    } else {
        // With the controls disabled the link does not hear of the post, so the refresh it would
        // have started is done by hand. The order matters: RefreshUpdatedRecord uses the indexes
        // that ResetSmartRefresh clears.
        TControlsDisabled disabled(dataSet);
        dataSet->CheckBrowseMode();
        RefreshUpdatedRecord();
        ResetSmartRefresh();
        ResetEditing();
    }
    AOperation();
}

void TqxDBDataProvider::Insert() {
    if (!ValidDataSet()) return;
    // Tells SynchronizeInsert that the record belongs at the current position, even if the data
    // set reports its end.
    TFlagScope operation(InsertOperation);
    InsertWrapper([this] { DataSet()->Insert(); });
}

void TqxDBDataProvider::Append() {
    if (!ValidDataSet()) return;
    TFlagScope operation(AppendOperation);
    InsertWrapper([this] { DataSet()->Append(); });
}

void TqxDBDataProvider::Edit() {
    if (ValidDataSet()) DataSet()->Edit();
}

bool TqxDBDataProvider::PrepareRecordEdit(Integer ARecordIndex) {
    if (!ValidDataSet()) return false;
    TqxDBDataController* controller = DBDataController();
    controller->CheckRecordRange(ARecordIndex);
    // While this is set, ReadRecordFromDataSet stays silent, so the control is not redrawn halfway
    // through the check.
    TFlagScope checking(InEditPermissionCheck);
    const bool newItemRow = controller->NewItemRowMode() && controller->IsNewItemRowFocused();
    // In the new-item row editing begins with an insert; if the data set is inserting already,
    // that insert is simply continued.
    if (newItemRow && !IsInserting())
        Insert();
    else
        dataLink_->Edit();
    // The data set may have declined to enter an edit state without throwing, so the state is what
    // counts.
    if (!IsEditing()) return false;
    SetChanging();
    // The row's record was read again silently during the check: the control
    // shows it now, with what the insert gave it.
    if (newItemRow) controller->DataChanged(dckRecord, -1, controller->GetEditingRecordIndex());
    return true;
}

void TqxDBDataProvider::Post() {
    // CheckBrowseMode posts a modified record and cancels an unmodified one, so an untouched
    // insert leaves no empty record behind.
    if (ValidDataSet()) DataSet()->CheckBrowseMode();
}

void TqxDBDataProvider::Cancel() {
    if (!ValidDataSet()) return;
    TqxDBDataController* controller = DBDataController();
    // A detail appending at its end: the data set's cancel need not leave it
    // among the detail's records, so it goes back to the record before the
    // appended one. Its key is taken while the controller still holds it.
    Variant keyBefore;
    if (IsDetail() && IsEOF() && !controller->KeyFieldNames().empty()) {
        // With five records and number 4 being the appended one, the key of number 3 is taken. If
        // the appended record is the only one, the index falls to -1, no key is taken and a plain
        // cancel follows.
        Integer record = controller->GetRecordCount() - 1;
        if (record == EditingRecordIndex()) --record;
        if (record >= 0) keyBefore = controller->GetRecordId(record);
    }
    if (controller->IsSmartRefresh()) {
        const bool reading = controller->Reading();
        // The base class puts the controller's values back; the reading state marks them as coming
        // from the data set, not from the user.
        controller->SetReading(true);
        TScopeExit restore([&] { controller->SetReading(reading); });
        TqxCustomDataProvider::Cancel();
    }
    TDataSet* dataSet = DataSet();
    if (VarIsEmpty(keyBefore)) {
        dataSet->Cancel();
        return;
    }
    // The controls stay disabled over both calls, so the cancel and the move back reach them as
    // one change.
    TControlsDisabled disabled(dataSet);
    dataSet->Cancel();
    dataSet->Locate(controller->KeyFieldNames(), keyBefore, TLocateOptions());
}

void TqxDBDataProvider::UpdateData() {
    UpdateEditingData();
    if (DBDataController()->IsSmartRefresh()) RecordChangedFromLink();
    ResetChanging();
}

// AKind chooses what is wanted: 1 the text to edit, 2 the key values behind a lookup field,
// anything else the field's value. Unbound items are answered from the controller's own storage,
// and an item that should have a field but has none gives Null.
void TqxDBDataProvider::GetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Variant& AValue, Byte AKind) {
    TqxDBDataField* dbField = DBFieldOf(AField);
    TField* field = dbField ? dbField->Field() : nullptr;
    if (!field) {
        if (dbField && dbField->IsUnbound())
            TqxCustomDataProvider::GetEditValue(ARecordIndex, AField, AValue, AKind);
        else
            AValue = Null;
        return;
    }
    // A null field still gives its text when it has an OnGetText handler, because the handler may
    // have something to show for it.
    if (AKind == 1)
        AValue = !field->IsNull() || field->OnGetText() ? Variant(field->Text()) : Variant(Null);
    else if (AKind == 2 && field->Lookup())
        AValue = DataSet()->FieldValues(field->KeyFields());
    else
        AValue = field->IsNull() ? Variant(Null) : field->Value();
}

bool TqxDBDataProvider::SetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Byte AKind,
                                     const Variant& AValue) {
    TqxDBDataField* dbField = DBFieldOf(AField);
    TField* field = dbField ? dbField->Field() : nullptr;
    if (!field) {
        if (dbField && dbField->IsUnbound())
            return TqxCustomDataProvider::SetEditValue(ARecordIndex, AField, AKind, AValue);
        return false;
    }
    // A field that parses its own texts gets the value as text whatever the kind, so its OnSetText
    // handler is not bypassed. This comes before the lookup case.
    if (AKind == 1 || field->OnSetText())
        field->SetText(VarToStr(AValue));
    else if (AKind == 2 && field->Lookup())
        DataSet()->SetFieldValues(field->KeyFields(), AValue);
    else
        SetFieldValue(field, AValue);
    return true;
}

void TqxDBDataProvider::AssignGroupValue(Integer, TqxCustomDataField* AField, const Variant& AValue) {
    TqxDBDataField* dbField = DBFieldOf(AField);
    TField* field = dbField ? dbField->Field() : nullptr;
    if (!field) return;
    // A lookup field stores nothing itself: the value goes to its key fields, and these are what
    // is recorded as assigned.
    if (field->Lookup() && !field->KeyFields().empty()) {
        DataSet()->SetFieldValues(field->KeyFields(), AValue);
        assignedFields_->AddFieldNames(DataSet(), field->KeyFields());
    } else {
        SetFieldValue(field, AValue);
        assignedFields_->Add(field);
    }
}

void TqxDBDataProvider::InitInsertingRecord(Integer ARecordIndex, const std::vector<Variant>& AGroupValues) {
    // Defaults are given only to an insert started through a provider. One begun directly on the
    // data set keeps the values its own code sets.
    if (InsertingWrapper || InEditPermissionCheck || IsInsertingElsewhere()) {
        // What was assigned to an earlier record must not make this one look untouched.
        assignedFields_->Clear();
        TqxCustomDataProvider::InitInsertingRecord(ARecordIndex, AGroupValues);
        TqxDBDataController* controller = DBDataController();
        const String& names = controller->DetailKeyFieldNames();
        // The foreign key is written last, so the new record belongs to the master shown. It is
        // recorded as assigned, so that it alone does not make the record worth posting.
        if (controller->Options().Contains(optAssignMasterKeys) && IsDetail() && !names.empty() &&
            !VarIsEmpty(controller->MasterDetailKeyValues())) {
            DataSet()->SetFieldValues(names, controller->MasterDetailKeyValues());
            assignedFields_->AddFieldNames(DataSet(), names);
        }
    }
    // The record is read back to pick up these values and the data set's own defaults. The
    // remembered index is what RefreshUpdatedRecord works on after the post.
    if (EditingRecordIndex() != kqxNoRecordIndex) {
        UpdatingRecordIndex = EditingRecordIndex();
        UpdatedRecordInserting = IsInserting();
        ReadRecordFromDataSet(UpdatingRecordIndex);
    }
}

void TqxDBDataProvider::RecordLoaded(Integer ARecordIndex) {
    // During a reload the position has been saved, and the record carrying the saved bookmark
    // becomes the current one. With key navigation the record is found by its key instead.
    if (positionSaved_ && !savedBookmark_.empty() && !DBDataController()->IsKeyNavigation() &&
        DataSet()->Bookmark() == savedBookmark_)
        CurrentRecordIndex = ARecordIndex;
}

void TqxDBDataProvider::SavePosition() {
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    // Without a bookmark an empty one is stored, which RestorePosition takes as nothing to go back
    // to.
    savedBookmark_ = dataSet->BookmarkAvailable() ? dataSet->GetBookmark() : TBookmark();
    savedActiveRecord_ = dataSet->ActiveRecord();
    savedBOF_ = dataSet->Bof();
    savedEOF_ = dataSet->Eof();
    positionSaved_ = true;
}

void TqxDBDataProvider::RestorePosition() {
    // Cleared before the data set is touched or any early return, so RecordLoaded no longer
    // compares against an old bookmark.
    positionSaved_ = false;
    TDataSet* dataSet = DataSet();
    if (!dataSet || savedBookmark_.empty() || !dataSet->BookmarkValid(savedBookmark_)) return;
    try {
        dataSet->GotoBookmark(savedBookmark_);
        // The record goes back to the buffer row it stood on.
        const Integer saved = savedActiveRecord_;
        const Integer active = dataSet->ActiveRecord();
        const Integer buffers = dataSet->BufferCount();
        // Moving to one edge of the buffer and back scrolls the record to its old row. With 10
        // buffer rows, saved row 3 and active row 7, MoveBy(6) runs four past the last row and
        // scrolls by four; MoveBy(-6) then ends on row 3. From row 1, MoveBy(-3) and MoveBy(3) do
        // the same at the top.
        if (active > saved) {
            dataSet->MoveBy(buffers - 1 - saved);
            dataSet->MoveBy(saved - buffers + 1);
        } else if (active < saved) {
            dataSet->MoveBy(-saved);
            dataSet->MoveBy(saved);
        }
        // GotoBookmark does not bring these flags back. A step against the end sets them without
        // leaving the first or last record.
        if (savedBOF_ && !dataSet->Bof()) dataSet->Prior();
        if (savedEOF_ && !dataSet->Eof()) dataSet->Next();
    } catch (EDatabaseError&) {
        // The position is a courtesy: a data set that refuses it stays where it is.
    }
}

void TqxDBDataProvider::ClearFocusAfterDelete() {
    TqxDBDataController* controller = DBDataController();
    const Integer target = controller->RecordToFocusAfterDelete();
    // The remembered record can lie beyond the records left after the delete, so its index is
    // checked before it is focused.
    if (target != -1 && target < controller->GetRecordCount()) controller->ChangeFocusedRecordIndex(target);
    TqxCustomDataProvider::ClearFocusAfterDelete();
}

void TqxDBDataProvider::DeleteFocused() {
    TDataSet* dataSet = DataSet();
    TqxDBDataController* controller = DBDataController();
    const Integer focused = controller->GetFocusedRecordIndex();
    if (!dataSet || focused == -1) return;
    const bool smartRefresh = controller->IsSmartRefresh();
    // Set before the delete, while the index still means the record that is going.
    if (smartRefresh) DeletedRecordIndex = focused;
    {
        dataSet->DisableControls();
        TScopeExit enable([&] {
            // EnableControls delivers the events held back during the delete. With this set, a
            // pending layout change among them is handled as a change of data under smart refresh.
            dataLink_->PreventLayoutChange = true;
            TScopeExit clear([&] { dataLink_->PreventLayoutChange = false; });
            dataSet->EnableControls();
        });
        // The data set then stands on the record that followed, or on the new
        // last one: the neighbour the controller focuses after a delete.
        dataSet->Delete();
    }
    if (!smartRefresh) return;
    // Reset before the controller deletes its record, so that the events this causes no longer see
    // a delete in progress. An index already reset by then means there is nothing left to remove.
    const Integer deleted = DeletedRecordIndex;
    DeletedRecordIndex = -1;
    if (deleted != -1 && deleted < controller->GetRecordCount()) controller->DeleteRecord(deleted);
    controller->SyncFocusedRecord();
}

void TqxDBDataProvider::DeleteRecords(const std::vector<Integer>& AList) {
    TDataSet* dataSet = DataSet();
    TqxDBDataController* controller = DBDataController();
    if (!dataSet || AList.empty()) return;
    const bool smartRefresh = controller->IsSmartRefresh();
    if (controller->IsKeyNavigation()) {
        std::vector<TqxCustomDataField*> keyFields;
        controller->GetKeyFields(keyFields);
        std::vector<Variant> keys;
        // All keys are read before the first delete, because the record indexes in AList stop
        // being right once records go.
        for (Integer record : AList) keys.push_back(controller->GetKeyValue(record, keyFields));
        {
            TControlsDisabled disabled(dataSet);
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
                // A record that has already disappeared from the data set is passed over.
                if (!dataSet->Locate(controller->KeyFieldNames(), *key, TLocateOptions())) continue;
                if (!smartRefresh) {
                    dataSet->Delete();
                    continue;
                }
                // The index is looked up anew by key, since earlier passes have shifted the
                // records. One the controller does not hold is not deleted from the data set
                // either.
                const Integer record = controller->FindRecordIndexByKey(controller->GetDataSetKeyValues());
                if (record == -1) continue;
                dataSet->Delete();
                controller->DeleteRecord(record);
            }
        }
        if (smartRefresh) controller->SyncFocusedRecord();
        return;
    }
    TControlsDisabled disabled(dataSet);
    // The first pass deletes without moving, so it depends on this call leaving the data set on
    // the last listed record. AList has to be in ascending order.
    if (!controller->CanFocusRecord(AList.back())) return;
    Integer count = controller->GetRecordCount();
    Integer previous = -1;
    bool previousWasLast = false;
    for (auto record = AList.rbegin(); record != AList.rend(); ++record) {
        // After a delete the data set stands on the following record, which has taken the deleted
        // index, or on the one before if the last was deleted. With 10 records and 4 and 9 listed,
        // deleting 9 leaves it on 8, and 4 - 9 + 1 moves it by -4 to 4.
        if (previous != -1) dataSet->MoveBy(*record - previous + (previousWasLast ? 1 : 0));
        previousWasLast = *record == count - 1;
        dataSet->Delete();
        previous = *record;
        --count;
    }
}

TClassOf<TqxValueDefReader> TqxDBDataProvider::GetValueDefReaderClass() {
    return TClassOf<TqxValueDefReader>::Of<TqxValueDefDBReader>();
}

Integer TqxDBDataProvider::GetSourceFocusedRecordIndex() {
    if (IsInserting()) {
        // An insert has its focus on the editing record. While the grid mode buffer is being
        // updated that index may be out of date, so only the new-item row is trusted then.
        if (!IsUpdatingGridMode()) {
            if (EditingRecordIndex() != kqxNoRecordIndex) return EditingRecordIndex();
        } else if (DBDataController()->IsNewItemRowFocused())
            return DBDataController()->GetNewItemRecordIndex();
    }
    // The current record; in grid mode the data link's active buffer row.
    return IsGridMode() ? dataLink_->ActiveRecord() : CurrentRecordIndex;
}

// Marks every provider on the data set when it is about to be moved out of an edit. DataSetChanged
// then does not put the change off as a mere cursor move; RefreshUpdatedRecord clears the mark
// again.
void TqxDBDataProvider::SetPostLocateFlags() {
    TDataSet* dataSet = DataSet();
    if (!dataSet || !IsEditState(dataSet->State())) return;
    PostLocate = true;
    for (TqxDBDataProvider* other : OtherProviders()) other->PostLocate = true;
}

void TqxDBDataProvider::BeginLocate() {
    TqxCustomDataProvider::BeginLocate();
    // Called after the base class has counted the locate, but before the data set moves and its
    // edit state is gone.
    SetPostLocateFlags();
}

void TqxDBDataProvider::BeginNotifyLock() {
    TqxCustomDataProvider::BeginNotifyLock();
    TDataSet* dataSet = DataSet();
    // Pushed even when null, so that each EndNotifyLock takes off the entry of its own
    // BeginNotifyLock.
    disabledDataSets_.push_back(dataSet);
    if (!dataSet) return;
    dataSet->DisableControls();
    if (IsEditState(dataSet->State())) {
        SetPostLocateFlags();
        // The walks made under the lock would otherwise post the edit as a side effect of moving.
        dataSet->Cancel();
    }
}

void TqxDBDataProvider::EndNotifyLock() {
    // The controls hear of the data set while the lock still holds, so the
    // change they are told of is not taken for another one.
    TScopeExit unlock([&] { TqxCustomDataProvider::EndNotifyLock(); });
    if (disabledDataSets_.empty()) return;
    TDataSet* dataSet = disabledDataSets_.back();
    disabledDataSets_.pop_back();
    // The controls are enabled only on the data set that is still the provider's. The stored
    // pointer is compared before use, as that data set may have been replaced or destroyed
    // meanwhile.
    if (dataSet && dataSet == DataSet()) dataSet->EnableControls();
}

void TqxDBDataProvider::ActiveChanged(bool AActive) {
    TqxCustomDataProvider::ActiveChanged(AActive);
    TDataSet* dataSet = DataSet();
    // Default fields are destroyed when the data set closes, so items must not keep pointers to
    // them. Design-time fields outlive the closing and stay bound.
    if ((!dataSet || !dataSet->Active()) && (!dataSet || dataSet->DefaultFields())) DBDataController()->ClearBindings();
}

void TqxDBDataProvider::CursorMoved(Integer ADistance) {
    TqxDBDataController* controller = DBDataController();
    if (controller->IsGridMode()) {
        // In grid mode the index is a buffer row and is read from the link; otherwise it is a
        // record number that moves with the distance.
        CurrentRecordIndex = dataLink_->ActiveRecord();
        controller->BeginUpdate();
        TScopeExit done([&] { controller->EndUpdate(); });
        // The buffer moved: every row shows another record.
        if (ADistance != 0) {
            // Details are collapsed as well, because an expanded row would now show them under a
            // different master record.
            controller->Change(chLayout);
            if (controller->RelationsIfAny() && !controller->RelationsIfAny()->NoPatternControllers())
                controller->CollapseDetails();
        }
    } else
        CurrentRecordIndex += ADistance;
    TqxCustomDataProvider::CursorMoved(ADistance);
}

bool TqxDBDataProvider::IsGridMode() { return DBDataController()->IsGridMode(); }

void TqxDBDataProvider::LoadGridModeBuffer() {
    if (!dataLink_->Active() || !IsGridMode()) return;
    TqxDBDataController* controller = DBDataController();
    dataLink_->SetBufferCount(controller->GridModeBufferSize());
    TqxDataStorage* storage = controller->DataStorage();
    storage->DiscardAllRecords(true);
    // The blank records only give the controller the right number of rows; their values are read
    // through GetGridModeValue when asked for.
    for (Integer i = 0; i < dataLink_->RecordCount(); ++i) storage->AppendBlankRecord();
    CurrentRecordIndex = dataLink_->ActiveRecord();
}

namespace {

// Makes the link's fields read one buffer row until it goes out of scope.
template <class F>
auto ReadBufferRow(TDataLink* ALink, Integer ARow, F ARead) {
    const Integer active = ALink->ActiveRecord();
    // Changing the link's active record makes the fields read another buffered row without moving
    // the data set. The result is returned by value, so it no longer depends on the row when the
    // guard switches back.
    ALink->SetActiveRecord(ARow);
    TScopeExit restore([&] { ALink->SetActiveRecord(active); });
    return ARead();
}

}  // namespace

Variant TqxDBDataProvider::GetGridModeValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    TField* field = static_cast<TqxDBDataField*>(AField)->Field();
    if (!field) return Null;
    // The row of an insert is not among the buffered ones, and a search compares records the
    // buffer does not show; in both cases the current record answers. Any other index outside the
    // buffer gives Null.
    if (ARecordIndex < 0 || ARecordIndex >= dataLink_->RecordCount())
        return IsInserting() || IncrementalSearching ? GetFieldValue(field) : Variant(Null);
    return ReadBufferRow(dataLink_.get(), ARecordIndex, [&] { return GetFieldValue(field); });
}

String TqxDBDataProvider::GetGridModeDisplayText(Integer ARecordIndex, TqxCustomDataField* AField) {
    TField* field = static_cast<TqxDBDataField*>(AField)->Field();
    if (!field) return String();
    if (ARecordIndex < 0 || ARecordIndex >= dataLink_->RecordCount())
        return IsInserting() || IncrementalSearching ? field->DisplayText() : String();
    return ReadBufferRow(dataLink_.get(), ARecordIndex, [&] { return field->DisplayText(); });
}

TBookmark TqxDBDataProvider::GetRowBookmark(Integer ARecordIndex) {
    // An empty bookmark stands for no such row, so callers test for it before comparing.
    if (!IsGridMode() || ARecordIndex < 0 || ARecordIndex >= dataLink_->RecordCount()) return TBookmark();
    return ReadBufferRow(dataLink_.get(), ARecordIndex, [&] { return DataSet()->GetBookmark(); });
}

void TqxDBDataProvider::Scroll(Integer ADistance) {
    if (!IsGridMode() || !IsActive() || ADistance == 0) return;
    // Beyond the edge of the buffer, so that the buffer itself moves.
    const Integer active = dataLink_->ActiveRecord();
    // With 10 rows and row 3 active, scrolling by 1 moves 1 + 10 - 3 - 1 = 7 records, one past the
    // last row, and the buffer shifts by one. Scrolling by -1 moves -1 - 3 = -4, one above the
    // first.
    const Integer distance = ADistance < 0 ? ADistance - active : ADistance + dataLink_->RecordCount() - active - 1;
    DataSet()->MoveBy(distance);
    TqxCustomDataController* controller = DataController();
    controller->TrackSingleSelection();
    controller->SetFocusSelected(true);
}

void TqxDBDataProvider::StructureChanged(Integer AArgument) {
    // A detail holding the data set is moving it to its own records: the others
    // only bind their fields anew and keep the records they read.
    std::vector<TqxDBDataProvider*> all{this};
    for (TqxDBDataProvider* other : OtherProviders()) all.push_back(other);
    for (TqxDBDataProvider* holder : all)
        if (holder->NotifyLock() != 0 && holder->DBDataController()->IsDetailMode()) {
            // Binding anew is left out while the data set is inactive or its controls are
            // disabled.
            if (IsActive()) DBDataController()->UpdateFields();
            return;
        }
    TqxCustomDataProvider::StructureChanged(AArgument);
}

bool TqxDBDataProvider::BookmarkValid(const TBookmark& ABookmark) {
    return ValidDataSet() && DataSet()->BookmarkValid(ABookmark);
}

Integer TqxDBDataProvider::CompareBookmarks(const TBookmark& A, const TBookmark& B) {
    // A closed data set cannot compare, and -1 keeps two bookmarks from being taken for the same
    // record.
    if (!dataLink_->Active()) return -1;
    return DataSet()->CompareBookmarks(A, B);
}

void TqxDBDataProvider::ResetSmartRefresh() {
    UpdatingRecordIndex = kqxNoRecordIndex;
    NewRecordIndex = -1;
    UpdatedRecordInserting = false;
}

void TqxDBDataProvider::ReadRecordFromDataSet(Integer ARecordIndex) {
    if (ARecordIndex == kqxNoRecordIndex) return;
    TqxDBDataController* controller = DBDataController();
    // A fresh reader for each read, taken from the provider's own class so that a descendant can
    // supply another.
    std::unique_ptr<TqxValueDefReader> reader(GetValueDefReaderClass().Create());
    controller->DataStorage()->LoadRecordFromReader(ARecordIndex, reader.get());
    if (!InEditPermissionCheck) controller->DataChanged(dckRecord, -1, ARecordIndex);
}

void TqxDBDataProvider::RecordChangedFromLink() {
    // Under an edit the controller's copy is read again at once, and the record is remembered for
    // the refresh after the post.
    if (IsEditing() && EditingRecordIndex() != kqxNoRecordIndex) {
        UpdatingRecordIndex = EditingRecordIndex();
        UpdatedRecordInserting = IsInserting();
        ReadRecordFromDataSet(UpdatingRecordIndex);
    }
    ResetChanging();
}

void TqxDBDataProvider::SynchronizeInsert() {
    TFlagScope synchronising(SynchronisingInsert);
    // On an empty data set Eof is true for an insert too, so an Insert made through the provider
    // overrules the end-of-data test.
    StartInsert((IsEOF() || AppendOperation) && !InsertOperation);
}

void TqxDBDataProvider::NotifyListeners() {
    // A listener's reaction can end another lock and come back here; the outer loop then delivers
    // what was added.
    if (NotifyingListeners) return;
    TFlagScope notifying(NotifyingListeners);
    while (!Listeners.empty()) {
        TqxDBDataProvider* listener = Listeners.back();
        // Taken off before the call, so the listener can be queued again while it reacts, and so
        // its destruction cannot leave it in the queue.
        Listeners.pop_back();
        listener->DataLink()->NotifyDataSetChanged();
    }
}

// Brings the one record that was edited or inserted up to date after a post or cancel, without
// reading the others. The stored key is compared with the data set's current one: equal keys mean
// a plain re-read, a new number means the record takes it, and otherwise the data set stands
// elsewhere and the record may have to go.
void TqxDBDataProvider::RefreshUpdatedRecord() {
    TqxDBDataController* controller = DBDataController();
    TDataSet* dataSet = DataSet();
    // The record at hand goes to the controller to be focused after its refresh.
    Integer toFocus = UpdatingRecordIndex != kqxNoRecordIndex ? controller->GetFocusedRecordIndex() : -1;
    if (dataSet && UpdatingRecordIndex != kqxNoRecordIndex &&
        UpdatingRecordIndex == controller->GetFocusedRecordIndex()) {
        // A negative index is the new-item row. Its values were copied to an appended record when
        // editing ended, and that record stands in for it from here on.
        Integer record = UpdatingRecordIndex;
        if (record < 0 && NewRecordIndex != -1) record = NewRecordIndex;
        toFocus = record;
        // A newly inserted record with an auto-increment key has Null stored here until the data
        // set has posted it, while the current key already holds the number.
        const Variant stored = controller->GetRecordId(record);
        const Variant current = controller->GetDataSetKeyValues();
        std::vector<TField*> keyFields;
        controller->GetKeyDataSetFields(keyFields);
        if (VariantsEqual(stored, current))
            ReadRecordFromDataSet(record);
        else if (UpdatedRecordInserting && VarIsNull(stored) && keyFields.size() == 1 &&
                 keyFields[0]->DataType() == ftAutoInc && controller->FindRecordIndexByKey(current) == -1) {
            // The post gave the new record its number: the record stays, with it.
            if (controller->IsNewItemRowFocused()) {
                // The new-item row itself cannot become an ordinary record, so one is appended
                // unless EditingChanged has already done so.
                if (NewRecordIndex == -1) NewRecordIndex = controller->AppendRecord();
                record = NewRecordIndex;
                toFocus = record;
            }
            ReadRecordFromDataSet(record);
        } else {
            // The data set no longer stands on the posted record (it left the
            // filter, say): unless another record carries its key, it goes, and
            // the focus follows the data set instead.
            const Integer found = controller->FindRecordIndexByKey(stored);
            // A different record holding the stored key means the data are already in place.
            // Finding none, or only this record, means it has left the data set.
            if (found == -1 || found == record) {
                if (record != -1) controller->DeleteRecord(record);
                toFocus = -1;
                controller->SyncFocusedRecord();
            }
        }
    }
    if (toFocus != -1) controller->RecordToFocusAfterRefresh = toFocus;
    // Filtering, sorting and totals are worked out after the record has its final values, since
    // the change can move it or hide it.
    controller->FilterChanged();
    controller->LayoutOrSummaryChanged(false);
    PostLocate = false;
}

QV_DEFINE_CLASS(TqxDBDataProvider) { c.template Constructor<TqxCustomDataController*>(); }
