/*
 * Gives detail controllers their records by key. A relation reads the key values of a master
 * record, the detail controller keeps them, and its provider uses them to locate the first detail
 * record or to reopen a parameterised query, then reads on until the key changes. Several details
 * of one relation may share a single data set, so flags on providers and controllers record which
 * one it currently serves and stop them from disturbing each other. In the other direction, a move
 * of the detail data set can move the master and expand the matching record. The filter criteria
 * at the end decide whether the data set, an event handler or the controller itself does the
 * filtering.
 */
#include "controls/data/db/db_details.h"

#include <vector>

#include "controls/data/db/db_controller.h"
#include "controls/data/db/db_fields.h"
#include "controls/data/db/db_filter_operators.h"
#include "controls/data/storage/data_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/shared_classes.h"
#include "framework/data/data_set.h"
#include "framework/data/data_set_internal.h"
#include "framework/data/params.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/units.h"

using data_detail::IsEditState;

namespace {

// Gives null both for a null argument and for a controller without a data set, so callers need one
// test for the two cases.
TqxDBDataController* DBControllerOf(TqxCustomDataController* AController) {
    return dynamic_cast<TqxDBDataController*>(AController);
}

}  // namespace

// Relation -----------------------------------------------------------------------------

TqxDBDataRelation::~TqxDBDataRelation() { FreeMasterKeyField(); }

// The member is cleared before the delete, so a RemoveDataField call made while the field is being
// destroyed finds no stale pointer.
void TqxDBDataRelation::FreeMasterKeyField() {
    TqxDBDataField* field = masterKeyField_;
    masterKeyField_ = nullptr;
    delete field;
}

// Only forgets the pointer: the field is being removed elsewhere, and keeping it would make the
// destructor delete it a second time.
void TqxDBDataRelation::RemoveDataField(TqxCustomDataField* AField) {
    if (AField == masterKeyField_) masterKeyField_ = nullptr;
}

TqxDBDataController* TqxDBDataRelation::DetailDBDataController() const {
    return DBControllerOf(DetailDataController());
}

// Both sides are needed: the master key field supplies the values and the detail's key names say
// what to compare them with.
bool TqxDBDataRelation::IsLinked() const {
    TqxDBDataController* detail = DetailDBDataController();
    return masterKeyField_ && detail && !detail->DetailKeyFieldNames().empty();
}

// The names come from the detail controller, but the field is created in the master, whose records
// it reads. An existing field object is renamed instead of replaced. Without a DB master or
// without names the field is dropped, which also makes IsLinked false.
void TqxDBDataRelation::RecreateMasterKeyField() {
    TqxDBDataController* master = DBControllerOf(GetDataController());
    TqxDBDataController* detail = DetailDBDataController();
    const String names = detail ? detail->MasterKeyFieldNames() : String();
    if (!master || names.empty()) {
        FreeMasterKeyField();
        return;
    }
    if (!masterKeyField_) masterKeyField_ = static_cast<TqxDBDataField*>(master->CreateInternalField());
    master->RenameField(masterKeyField_, names, true);
}

// Returns Empty when the relation is not linked; DetailFirst and IsDetailEOF take Empty to mean
// that there are no detail records to read.
Variant TqxDBDataRelation::GetMasterRecordKey(Integer AMasterRecordIndex) {
    TqxCustomDataController* master = GetDataController();
    if (!IsLinked() || !master) return Variant();
    std::vector<TqxCustomDataField*> fields;
    for (Integer i = 0; i < masterKeyField_->FieldCount(); ++i) fields.push_back(masterKeyField_->Fields(i));
    return master->GetKeyValue(AMasterRecordIndex, fields);
}

QV_DEFINE_CLASS(TqxDBDataRelation) { c.template Constructor<TqxCustomDataRelationList*, TObject*>(); }

// Detail filter adapter -----------------------------------------------------------------

TParams* DataSetParams(TDataSet* ADataSet) {
    if (!ADataSet) return nullptr;
    // TDataSet itself declares no Params, so the property is looked up by name at run time. Data
    // sets without it, or with one that is not a TParams object, give null.
    const TPropInfo* info = GetPropInfo(ADataSet, L"Params");
    if (!info || info->Kind() != tkClass) return nullptr;
    return dynamic_cast<TParams*>(GetObjectProp(ADataSet, info));
}

// One name gives the plain value, two names an array of two in the order of the names. Key values
// have the same shape, so VariantsEqual can compare them directly.
Variant GetParamValue(TParams* AParams, const String& ANames) {
    TStringList names;
    SplitFieldNames(ANames, &names);
    if (names.Count() == 1) return AParams->ParamByName(names.Strings(0))->Value();
    std::vector<Variant> values;
    for (Integer i = 0; i < names.Count(); ++i) values.push_back(AParams->ParamByName(names.Strings(i))->Value());
    return VarArrayOf(values);
}

// The counterpart of GetParamValue: a single name takes AValues as it is, otherwise AValues must
// be an array with an element for each name, matched by position.
void SetParamValue(TParams* AParams, const String& ANames, const Variant& AValues) {
    TStringList names;
    SplitFieldNames(ANames, &names);
    if (names.Count() == 1) {
        AParams->ParamByName(names.Strings(0))->SetValue(AValues);
        return;
    }
    for (Integer i = 0; i < names.Count(); ++i) AParams->ParamByName(names.Strings(i))->SetValue(AValues[i]);
}

// A data set without parameters is never reported as current.
bool TqxDBProviderDetailFilterAdapter::IsCurrentQuery(TDataSet* ADataSet, const String& AKeyFieldNames,
                                                      const Variant& AKeyValues) {
    TParams* params = DataSetParams(ADataSet);
    return params && VariantsEqual(GetParamValue(params, AKeyFieldNames), AKeyValues);
}

// Outside SQL mode the data set is only positioned. The result of Locate is not needed: if nothing
// matches, the cursor stands on a record with another key and IsDetailEOF ends the detail at once.
void TqxDBProviderDetailFilterAdapter::First(TDataSet* ADataSet, const String& AKeyFieldNames,
                                             const Variant& AKeyValues, bool ASQLMode, bool& AReopened) {
    if (!ASQLMode) {
        ADataSet->Locate(AKeyFieldNames, AKeyValues, TLocateOptions());
        return;
    }
    TParams* params = DataSetParams(ADataSet);
    if (!params) return;
    // The open query already holds this master's records, so going back to the first one is enough
    // and AReopened stays as it came in.
    if (VariantsEqual(GetParamValue(params, AKeyFieldNames), AKeyValues)) {
        ADataSet->First();
        return;
    }
    // The parameters are set between Close and Open because they take effect when the query is
    // opened. Controls are disabled so that they do not show the closed state in between, and the
    // scope exit enables them again even if Open throws.
    ADataSet->DisableControls();
    TScopeExit enable([&] { ADataSet->EnableControls(); });
    ADataSet->Close();
    SetParamValue(params, AKeyFieldNames, AKeyValues);
    ADataSet->Open();
    AReopened = true;
}

QV_DEFINE_CLASS(TqxDBProviderDetailFilterAdapter) { c.template Constructor<TDataSetClass>(); }

namespace {

// Exists between StartDBDetails and StopDBDetails and is null outside that time, which
// DetailFilterAdapterFor tests.
TqxDBAdapterList* detailAdapters = nullptr;

void StartDBDetails() {
    detailAdapters = new TqxDBAdapterList;
    detailAdapters->RegisterAdapter(TDataSetClass::Of<TDataSet>(),
                                    TqxDBAdapterItemClass::Of<TqxDBProviderDetailFilterAdapter>());
}

void StopDBDetails() {
    delete detailAdapters;
    // With null here a late lookup ends in the "not found" exception instead of reading a deleted
    // list.
    detailAdapters = nullptr;
}

}  // namespace

TqxDBAdapterList* DetailFilterAdapters() { return detailAdapters; }

// Throws for a null data set, for a missing list and for an adapter of another class, so callers
// use the result without testing it.
TqxDBProviderDetailFilterAdapter* DetailFilterAdapterFor(TDataSet* ADataSet) {
    Integer index = -1;
    TqxDBProviderDetailFilterAdapter* adapter = nullptr;
    if (ADataSet && detailAdapters && detailAdapters->Find(TDataSetClass(ADataSet->ClassType()), index))
        adapter = dynamic_cast<TqxDBProviderDetailFilterAdapter*>(detailAdapters->Items(index));
    if (!adapter) throw EqxInvalidDataControllerOperation(LoadResString(sqxDataDetailFilterControllerNotFound));
    return adapter;
}

QV_UNIT(kUnitControlsData + 21, DataDBDetails, StartDBDetails, StopDBDetails);

// Controller: master-detail ----------------------------------------------------------------

TqxCustomDataRelationClass TqxDBDataController::GetRelationClass() {
    return TqxCustomDataRelationClass::Of<TqxDBDataRelation>();
}

void TqxDBDataController::SetDetailKeyFieldNames(const String& AValue) {
    if (detailKeyFieldNames_ == AValue) return;
    detailKeyFieldNames_ = AValue;
    MasterDetailKeyFieldsChanged();
}

void TqxDBDataController::SetMasterKeyFieldNames(const String& AValue) {
    if (masterKeyFieldNames_ == AValue) return;
    masterKeyFieldNames_ = AValue;
    MasterDetailKeyFieldsChanged();
}

// The relation depends on both name lists: MasterKeyFieldNames builds its key field and
// DetailKeyFieldNames decides whether it is linked. It is therefore told when either changes,
// unless there is no master or the master's detail mode is 2.
void TqxDBDataController::MasterDetailKeyFieldsChanged() {
    TqxCustomDataRelation* relation = GetMasterRelation();
    if (!relation || !relation->GetDataController() || relation->GetDataController()->GetDetailMode() == 2) return;
    relation->Changed();
}

// A record index of -1 or a relation of another class leaves the key values Empty. The update
// bracket holds until both the values and the relation are set, and closes on an exception too.
void TqxDBDataController::SetMasterRelation(TqxCustomDataRelation* ARelation, Integer AMasterRecordIndex) {
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    auto* relation = dynamic_cast<TqxDBDataRelation*>(ARelation);
    // The values are in place before the records are read.
    masterDetailKeyValues_ =
        relation && AMasterRecordIndex != -1 ? relation->GetMasterRecordKey(AMasterRecordIndex) : Variant();
    TqxCustomDataController::SetMasterRelation(ARelation, AMasterRecordIndex);
}

// The key fields of all relations are rebuilt, not just that of ARelation, and before the
// inherited call, so that it already meets fields with the new names.
void TqxDBDataController::RelationsChanged(TqxCustomDataRelation* ARelation) {
    if (TqxCustomDataRelationList* relations = RelationsIfAny())
        for (Integer i = 0; i < relations->Count(); ++i)
            if (auto* relation = dynamic_cast<TqxDBDataRelation*>(relations->Items(i)))
                relation->RecreateMasterKeyField();
    TqxCustomDataController::RelationsChanged(ARelation);
}

// Edits are finished from the top master down. With levels A, B and C, C asks B, B asks A, then A
// is brought to browse mode before B and B before C. While the data set is being handed to another
// detail the answer is true at once, so that dropping the focus does not finish edits.
bool TqxDBDataController::CanLeaveFocusedRow() {
    if (switchingDataSetCurrent_) return true;
    TqxCustomDataController* master = GetMasterDataController();
    if (!IsDetailMode() || !master) return TqxCustomDataController::CanLeaveFocusedRow();
    if (!master->CanLeaveFocusedRow()) return false;
    // Finishing an edit may free either controller.
    TqxObjectLink* masterLink = qxAddObjectLink(master);
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit unlink([&] {
        qxRemoveObjectLink(link);
        qxRemoveObjectLink(masterLink);
    });
    master->CheckBrowseMode();
    // After the master's edit is finished this object may be gone, so the local links are tested
    // before any member is used. False tells the caller that the row must not be left when either
    // controller was freed.
    if (link->Ref && masterLink->Ref) CheckBrowseMode();
    return link->Ref && masterLink->Ref;
}

void TqxDBDataController::DataSetHook() {
    if (IsDetailMode() && dataModeController_->SyncDetails) ReopenDetail();
}

// Several names give an array, the same shape as masterDetailKeyValues_. Empty means there is no
// data set or no key names.
Variant TqxDBDataController::GetDetailDataSetKeyValues() {
    TDataSet* dataSet = DataSet();
    return dataSet && !detailKeyFieldNames_.empty() ? dataSet->FieldValues(detailKeyFieldNames_) : Variant();
}

// An assigned event replaces the adapter completely, and no adapter is looked up then. Its handler
// has to set AReopened when it reopens the data set, because DetailFirst relies on that to take
// the data set away from the other details.
bool TqxDBDataController::DoDetailFirst() {
    bool reopened = false;
    TDataSet* dataSet = DataSet();
    if (dataModeController_->OnDetailFirst.Assigned())
        dataModeController_->OnDetailFirst(dataModeController_.get(), dataSet, detailKeyFieldNames_,
                                           masterDetailKeyValues_, reopened);
    else
        DetailFilterAdapterFor(dataSet)->First(dataSet, detailKeyFieldNames_, masterDetailKeyValues_,
                                               dataModeController_->DetailInSQLMode(), reopened);
    return reopened;
}

// The answer decides whether ReopenDetail does anything; a handler that returns true keeps the
// open query as it is.
bool TqxDBDataController::DetailIsCurrentQuery() {
    TDataSet* dataSet = DataSet();
    if (dataModeController_->OnDetailIsCurrentQuery.Assigned())
        return dataModeController_->OnDetailIsCurrentQuery(dataModeController_.get(), dataSet, detailKeyFieldNames_,
                                                           masterDetailKeyValues_);
    return DetailFilterAdapterFor(dataSet)->IsCurrentQuery(dataSet, detailKeyFieldNames_, masterDetailKeyValues_);
}

void TqxDBDataController::ReopenDetail() {
    // The data set is tested before DetailIsCurrentQuery, because the adapter lookup behind it
    // throws for a null data set.
    if (!dataModeController_->DetailInSQLMode() || !DataSet() || DetailIsCurrentQuery()) return;
    TqxDBDataProvider* provider = DBProvider();
    provider->BeginNotifyLock();
    TScopeExit unlock([&] { provider->EndNotifyLock(); });
    // While this flag is set, the walk in DetailFirst rebinds the fields of this controller as
    // well, not just those of the other details.
    TFlagScope reopening(provider->ReopeningDetail);
    provider->First();
    provider->SavePosition();
    provider->RestorePosition();
    provider->CurrentRecordIndex = 0;
}

// Matters when details share one query. If this detail belongs to master key 7 and the query was
// reopened for key 9 by another detail, 9 differs from 7 and the change is ignored. With
// SyncDetails off every change is ignored in SQL mode; with Empty key values none is on account of
// the key.
bool TqxDBDataController::IgnoresDataSetChange() {
    if (!IsDetailMode() || !dataModeController_->DetailInSQLMode()) return false;
    if (!dataModeController_->SyncDetails) return true;
    return !DBProvider()->IsDataSetCurrent() && !VarIsEmpty(masterDetailKeyValues_) &&
           !VariantsEqual(GetDetailDataSetKeyValues(), masterDetailKeyValues_);
}

void TqxDBDataController::ForgetDataSetCurrentOfOtherDetails() {
    auto* relation = GetMasterRelation();
    TqxCustomDataController* master = relation ? relation->GetDataController() : nullptr;
    if (!master) return;
    struct Walk : TObject {
        TqxDBDataController* self;
        void Visit(void*, TqxCustomDataController* ADetail) {
            TqxDBDataController* detail = DBControllerOf(ADetail);
            // Skipping details that are already switching ends the recursion if a focus change
            // leads back here.
            if (!detail || detail == self || detail->switchingDataSetCurrent_) return;
            // Switched off, not to be reopened for its own master record.
            TFlagScope switching(detail->switchingDataSetCurrent_);
            // IsDataSetCurrent denies ownership when the flag is off and no row is focused, so
            // both are reset, the flag first.
            detail->DBProvider()->DataSetCurrent = false;
            detail->ChangeFocusedRecordIndex(-1);
        }
    } walk;
    walk.self = this;
    // Marks this controller too, so that a nested call started by another detail passes over it
    // and leaves its ownership alone.
    TFlagScope switching(switchingDataSetCurrent_);
    master->ForEachDetail(relation, TqxForEachDetailProc(&walk, &Walk::Visit), nullptr);
}

// A notify lock or a running notification of any provider on the data set counts as busy. A
// running locate counts only with key navigation or in grid mode, and both are taken from this
// controller even when the other providers are tested.
bool TqxDBDataController::AnyProviderBusy() {
    TqxDBDataProvider* provider = DBProvider();
    const bool keyNavigation = IsKeyNavigation();
    const bool gridMode = IsGridMode();
    std::vector<TqxDBDataProvider*> all{provider};
    for (TqxDBDataProvider* other : provider->OtherProviders()) all.push_back(other);
    for (TqxDBDataProvider* busy : all)
        if (busy->NotifyLock() != 0 || busy->NotifyingListeners ||
            (busy->LocateCount() != 0 && (keyNavigation || gridMode)))
            return true;
    return false;
}

// Reads the detail's key from its data set, moves the master data set to the record with that key,
// then expands the record and activates this relation on it. It gives up quietly whenever a step
// is not possible.
void TqxDBDataController::SyncMasterWithDetail() {
    if (synchronisingMaster_ || finishingEdit_) return;
    auto* relation = dynamic_cast<TqxDBDataRelation*>(GetMasterRelation());
    TqxDBDataController* master = relation ? DBControllerOf(relation->GetDataController()) : nullptr;
    if (!master || detailKeyFieldNames_.empty() || masterKeyFieldNames_.empty() || !DBProvider()->IsSyncMode()) return;
    // Each controller up the chain must be in sync mode, navigate by key and not be editing, since
    // moving the cursor of a data set in an edit state would end the edit.
    for (TqxDBDataController* level = master; level; level = DBControllerOf(level->GetMasterDataController()))
        if (!level->DBProvider()->IsSyncMode() || !level->IsKeyNavigation() || level->DBProvider()->IsEditing()) return;
    if (master->CreatingDetail()) return;
    TFlagScope synchronising(master->synchronisingMaster_);
    TDataSet* masterSet = master->DataSet();
    // The values are matched with the master's fields by position, so both name lists must have
    // the same number of names in the same order. A detail key of 12 looks for the master record
    // whose key is 12.
    const Variant values = GetDetailDataSetKeyValues();
    if (!VariantsEqual(values, masterSet->FieldValues(masterKeyFieldNames_))) {
        TqxDBDataProvider* masterProvider = master->DBProvider();
        masterProvider->BeginLocate();
        TScopeExit located([&] { masterProvider->EndLocate(); });
        // Without a matching master record nothing is expanded or switched.
        if (!masterSet->Locate(masterKeyFieldNames_, values, TLocateOptions())) return;
    } else if (master->FocusingDetails())
        return;
    master->SyncMasterWithDetail();
    const Integer record = master->GetFocusedRecordIndex();
    if (record == -1) return;
    const Integer index = relation->GetIndex();
    TqxCustomDataController* detail = nullptr;
    // -1 means that no relation is active on the record. If relation 0 is active and relation 1
    // reports the move, the master keys of both are compared: when equal, relation 0 stays in
    // front, otherwise the code below switches to relation 1.
    const Integer active = master->GetDetailActiveRelationIndex(record);
    if (active != -1 && active != index) {
        // Another relation already shows these key values: it stays.
        auto* other = dynamic_cast<TqxDBDataRelation*>(master->GetRelations()->Items(active));
        if (other && VariantsEqual(other->GetMasterRecordKey(record), relation->GetMasterRecordKey(record)))
            detail = master->GetDetailDataController(record, active);
    }
    if (!detail) {
        master->ChangeDetailExpanding(record, true);
        // Expanding can be refused or yield no detail, and then there is nothing to activate.
        if (!master->HasDetailLinkObject(record, -1) && !master->GetDetailDataController(record, index)) return;
        master->ChangeDetailActiveRelationIndex(record, index);
        detail = master->GetDetailDataController(record, index);
    }
    if (detail) detail->AfterReload();
}

// Provider: master-detail ------------------------------------------------------------------

bool TqxDBDataProvider::IsDetail() const { return DBDataController()->IsDetailMode(); }

// Puts the data set on the first record of this detail and marks it as owned by this provider.
// With Empty key values the data set is not touched and the ownership stays as it was.
void TqxDBDataProvider::DetailFirst() {
    TqxDBDataController* controller = DBDataController();
    if (VarIsEmpty(controller->MasterDetailKeyValues())) return;
    bool reopened;
    {
        TFlagScope inside(InsideFirst);
        reopened = controller->DoDetailFirst();
    }
    if (reopened) {
        // Bookmarks do not survive closing and opening a data set, so the position is saved anew.
        SavePosition();
        // The data set now shows this detail's records, no other's.
        for (TqxDBDataProvider* other : OtherProviders()) other->DataSetCurrent = false;
    }
    DataSetCurrent = true;
    // Opening a data set without persistent fields creates new TField objects, so bindings to the
    // old ones must be renewed before values are read.
    if (!FieldsRecreated()) return;
    // The data set made its fields again: every detail of the relation binds them.
    struct Walk : TObject {
        TqxDBDataController* self;
        bool reopening;
        void Visit(void*, TqxCustomDataController* ADetail) {
            // This controller is left out during an ordinary load and included when ReopenDetail
            // started the move.
            if (ADetail == self && !reopening) return;
            ADetail->UpdateFields();
            ADetail->Change(chData);
        }
    } walk;
    walk.self = controller;
    walk.reopening = ReopeningDetail;
    TqxCustomDataRelation* relation = controller->GetMasterRelation();
    if (!relation) return;
    if (TqxCustomDataController* master = relation->GetDataController())
        master->ForEachDetail(relation, TqxCustomDataController::TqxForEachDetailProc(&walk, &Walk::Visit), nullptr);
    // The pattern too: it describes the relation with the same fields.
    if (TqxCustomDataController* pattern = relation->DetailDataController())
        if (pattern != controller) pattern->UpdateFields();
}

// A detail ends at the first record with another key. With keys 5, 7, 7, 9 and 7 wanted, reading
// starts at the second record and stops at 9. Outside SQL mode the records of one master must
// therefore lie together in the data set; a later 7 after the 9 would not be reached.
bool TqxDBDataProvider::IsDetailEOF() {
    TqxDBDataController* controller = DBDataController();
    const Variant& wanted = controller->MasterDetailKeyValues();
    if (VarIsEmpty(wanted) || DataSet()->Eof()) return true;
    // A record being edited or inserted may not have its final key yet, so its key is not
    // compared.
    if (IsEditState(DataSet()->State())) return false;
    return !VariantsEqual(controller->GetDetailDataSetKeyValues(), wanted);
}

// For a plain controller, in SQL mode or without sync mode the stored flag is the answer.
// Otherwise the answer is worked out from focus and inserting, and a provider that is checking its
// edit permission goes before the others.
bool TqxDBDataProvider::IsDataSetCurrent() {
    TqxDBDataController* controller = DBDataController();
    if (!IsDetail() || controller->DataModeController()->DetailInSQLMode() || !IsSyncMode()) return DataSetCurrent;
    if (InEditPermissionCheck) return true;
    for (TqxDBDataProvider* other : OtherProviders())
        if (other->InEditPermissionCheck) return false;
    // With no focused row and the flag off the answer is false; with row 3 focused and no insert
    // elsewhere it is true even if the flag is off. An insert elsewhere makes it false, except
    // while this provider inserts in its focused new item row or InsertingWrapper is set.
    if (!InsertingWrapper && ((controller->GetFocusedRowIndex() == -1 && !DataSetCurrent) || IsInsertingElsewhere()) &&
        !(IsInserting() && controller->IsNewItemRowFocused()))
        return false;
    return true;
}

// Relations are taken from the pattern controller. An index out of range or a detail without a
// data set controller is left to the inherited method.
bool TqxDBDataProvider::GetSourceDetailHasChildren(Integer ARecordIndex, Integer ARelationIndex) {
    TqxDBDataController* controller = DBDataController();
    TqxCustomDataController* pattern = controller->GetPatternDataController();
    TqxCustomDataRelationList* relations = pattern ? pattern->RelationsIfAny() : nullptr;
    auto* relation = relations && ARelationIndex >= 0 && ARelationIndex < relations->Count()
                         ? dynamic_cast<TqxDBDataRelation*>(relations->Items(ARelationIndex))
                         : nullptr;
    TqxDBDataController* detail = relation ? relation->DetailDBDataController() : nullptr;
    if (!detail) return TqxCustomDataProvider::GetSourceDetailHasChildren(ARecordIndex, ARelationIndex);
    const Variant values = relation->GetMasterRecordKey(ARecordIndex);
    // Starts as true, so a handler that leaves the parameter alone reports children.
    bool hasChildren = true;
    if (controller->OnDetailHasChildren.Assigned()) {
        controller->OnDetailHasChildren(controller, ARecordIndex, hasChildren, values, detail->DetailKeyFieldNames(),
                                        ARelationIndex);
        return hasChildren;
    }
    // In these modes the detail data set may hold just a part of the records or those of another
    // master, so a search in it proves nothing and the record is taken to have children.
    if (detail->IsGridMode() || detail->DataModeController()->DetailInSQLMode()) return true;
    TDataSet* dataSet = detail->DataSet();
    if (!dataSet || !dataSet->Active()) return false;
    TqxDBDataProvider* provider = detail->DBProvider();
    provider->BeginNotifyLock();
    TScopeExit unlock([&] { provider->EndNotifyLock(); });
    provider->SavePosition();
    // Declared after the unlock, so it runs first: the cursor goes back while notifications are
    // still locked, and the search leaves no trace in the detail's controllers.
    TScopeExit restore([&] { provider->RestorePosition(); });
    return dataSet->Locate(detail->DetailKeyFieldNames(), values, TLocateOptions());
}

// Filter criteria ---------------------------------------------------------------------------

TqxFilterOperatorClass TqxDBDataFilterCriteriaItem::OperatorClass() const {
    // The usual choice by the item comes first; an adapter for the data set may then adjust it.
    TqxFilterOperatorClass result = TqxDataFilterCriteriaItem::OperatorClass();
    auto* controller = DBControllerOf(GetDataController());
    TDataSet* dataSet = controller ? controller->DataSet() : nullptr;
    if (TqxDBFilterOperatorAdapter* adapter = FilterOperatorAdapterFor(dataSet))
        adapter->AdjustOperatorClass(dataSet, result);
    return result;
}

QV_DEFINE_CLASS(TqxDBDataFilterCriteriaItem) {}

TqxDBDataController* TqxDBDataFilterCriteria::DBDataController() const { return DBControllerOf(DataController()); }

// The bracket joins the inherited changes and the two setters into one change. It is opened only
// for a source of this class, as other sources bring no further settings.
void TqxDBDataFilterCriteria::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxDBDataFilterCriteria*>(Source);
    if (source) BeginUpdate();
    TScopeExit unlock([&] {
        if (source) EndUpdate();
    });
    TqxDataFilterCriteria::Assign(Source);
    if (!source) return;
    SetAutoDataSetFilter(source->AutoDataSetFilter());
    SetIgnoreOrigin(source->IgnoreOrigin());
}

void TqxDBDataFilterCriteria::AssignEvents(TqxFilterCriteria* ASource) {
    TqxDataFilterCriteria::AssignEvents(ASource);
    if (auto* source = dynamic_cast<TqxDBDataFilterCriteria*>(ASource)) {
        OnBeforeChange = source->OnBeforeChange;
        OnFormatFilterTextValue = source->OnFormatFilterTextValue;
    }
}

void TqxDBDataFilterCriteria::RestoreDefaults() {
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    TqxDataFilterCriteria::RestoreDefaults();
    SetAutoDataSetFilter(false);
    SetIgnoreOrigin(true);
}

TqxFilterCriteriaItemClass TqxDBDataFilterCriteria::ConditionClass() const {
    return TqxFilterCriteriaItemClass::Of<TqxDBDataFilterCriteriaItem>();
}

// The inherited text is made first, so the handler receives the finished text and may replace it.
void TqxDBDataFilterCriteria::FormatValueText(TqxFilterCriteriaItem* ACondition, const Variant& AValue,
                                              String& ADisplayValue) const {
    TqxDataFilterCriteria::FormatValueText(ACondition, AValue, ADisplayValue);
    OnFormatFilterTextValue(const_cast<TqxDBDataFilterCriteria*>(this), AValue, ADisplayValue);
}

void TqxDBDataFilterCriteria::SetAutoDataSetFilter(bool AValue) {
    if (autoDataSetFilter_ == AValue) return;
    autoDataSetFilter_ = AValue;
    Changed();
}

void TqxDBDataFilterCriteria::SetIgnoreOrigin(bool AValue) {
    if (ignoreOrigin_ == AValue) return;
    ignoreOrigin_ = AValue;
    Changed();
}

// With smart refresh the data set's own filter is not used, even if AutoDataSetFilter is on.
bool TqxDBDataFilterCriteria::UsesDataSetFilter() const {
    TqxDBDataController* controller = DBDataController();
    return autoDataSetFilter_ && controller && controller->DataSet() && !controller->IsSmartRefresh();
}

// The controller tests records itself only when nobody else filters. An assigned OnBeforeChange is
// enough to turn this off, so its handler has to do the filtering.
bool TqxDBDataFilterCriteria::IsFiltering() {
    return TqxDataFilterCriteria::IsFiltering() && !OnBeforeChange.Assigned() && !UsesDataSetFilter();
}

// Needs a data set, which UsesDataSetFilter has checked. Active criteria that give an empty
// expression switch Filtered off.
void TqxDBDataFilterCriteria::ApplyDataSetFilter() {
    TDataSet* dataSet = DBDataController()->DataSet();
    const String text = FilterExpression();
    TFilterOptions options;
    if (Options().Contains(fcoCaseInsensitive)) options.Include(foCaseInsensitive);
    const bool filtered = Active() && !text.empty();
    // An unchanged filter leaves the data set alone: setting it refreshes it.
    if (dataSet->Filter() == text && dataSet->FilterOptions() == options && dataSet->Filtered() == filtered) return;
    // Each of the three setters can refresh the data set; with controls disabled they see just the
    // final state.
    dataSet->DisableControls();
    TScopeExit enable([&] { dataSet->EnableControls(); });
    dataSet->SetFilter(text);
    dataSet->SetFilterOptions(options);
    dataSet->SetFiltered(filtered);
}

// The order matters: a pending edit is finished first, because filtering would move the cursor,
// then the handler and the data set filter do their work, and the rows are refreshed last.
void TqxDBDataFilterCriteria::DoChanged() {
    TqxDBDataController* controller = DBDataController();
    if (Destroying() || !controller || controller->IsDestroying()) return;
    TDataSet* dataSet = controller->DataSet();
    if (dataSet && IsEditState(dataSet->State())) {
        // A filter that cannot be applied is switched off.
        bool finished = false;
        // If CheckBrowseMode throws, for instance because the record cannot be posted, the flag is
        // still false and the criteria are deactivated. The cancelled update keeps this from
        // starting another change, and the exception goes on to the caller.
        TScopeExit off([&] {
            if (finished) return;
            BeginUpdate();
            SetActive(false);
            CancelUpdate();
        });
        controller->CheckBrowseMode();
        finished = true;
    }
    if (!controller->IsLoading()) OnBeforeChange(this, dataSet, FilterExpression());
    if (UsesDataSetFilter()) ApplyDataSetFilter();
    // Handlers run by the inherited call may free the controller, and these criteria with it, so
    // after it only the local link is read before the controller is used.
    TqxObjectLink* link = qxAddObjectLink(controller);
    TScopeExit unlink([link] { qxRemoveObjectLink(link); });
    TqxDataFilterCriteria::DoChanged();
    if (link->Ref && controller->DBProvider()->IsSyncMode()) controller->Refresh();
}

QV_DEFINE_CLASS(TqxDBDataFilterCriteria) {
    using B = TqxDBDataFilterCriteria;
    // A property equal to its default is not written to the stream, so these defaults must agree
    // with the initial values and with RestoreDefaults.
    c.Property(L"AutoDataSetFilter", &B::AutoDataSetFilter, &B::SetAutoDataSetFilter).Default(false);
    c.Property(L"DateTimeFormat", &B::DateTimeFormat, &B::SetDateTimeFormat);
    c.Property(L"IgnoreOrigin", &B::IgnoreOrigin, &B::SetIgnoreOrigin).Default(true);
    c.Property(L"SupportedLike", &B::SupportedLike, &B::SetSupportedLike).Default(true);
    c.Property(L"TranslateBetween", &B::TranslateBetween, &B::SetTranslateBetween).Default(false);
    c.Property(L"TranslateIn", &B::TranslateIn, &B::SetTranslateIn).Default(false);
    c.Property(L"OnBeforeChange", &B::OnBeforeChange);
    c.Property(L"OnFormatFilterTextValue", &B::OnFormatFilterTextValue);
}
