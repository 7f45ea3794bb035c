/*
 * Links a controller to its records by turning record indexes and fields into the handles that a
 * custom source works with. Without a source, most requests end in a neutral result such as -1,
 * Null or an empty string. With one, they go through Source(), which first marks this provider as
 * the source's current one. SetCustomDataSource keeps the source's provider list and the
 * provider's own pointer in step, then has the controller reset its data. Changes reported by the
 * source take the other way: DataChanged and CursorMoved call the controller first and reset the
 * provider's edit state afterwards.
 */
#include "controls/data/controller/data_provider.h"

#include "controls/editcore/variant_utils.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Source -------------------------------------------------------------------------

TqxCustomDataSource::~TqxCustomDataSource() {
    while (!providers_.empty()) providers_.back()->SetCustomDataSource(nullptr);
}

// The default handle is the item index itself, widened to pointer size: index 3 becomes the
// pointer value 3. It must be cast back, never dereferenced, and item 0 gives a null handle that
// is still valid.
TqxDataItemHandle TqxCustomDataSource::GetItemHandle(Integer AItemIndex) {
    return reinterpret_cast<TqxDataItemHandle>(static_cast<intptr_t>(AItemIndex));
}

TqxCustomDataProvider* TqxCustomDataSource::Provider() const {
    return currentProvider_ ? currentProvider_ : defaultProvider_;
}

TqxCustomDataController* TqxCustomDataSource::DataController() const {
    TqxCustomDataProvider* provider = Provider();
    return provider ? provider->DataController() : nullptr;
}

// A provider is listed once however often it is added, so a single RemoveProvider takes it out
// completely.
void TqxCustomDataSource::AddProvider(TqxCustomDataProvider* AProvider) {
    if (std::find(providers_.begin(), providers_.end(), AProvider) == providers_.end()) providers_.push_back(AProvider);
}

void TqxCustomDataSource::RemoveProvider(TqxCustomDataProvider* AProvider) {
    auto place = std::find(providers_.begin(), providers_.end(), AProvider);
    if (place != providers_.end()) providers_.erase(place);
    // Both pointers are cleared along with the list entry; otherwise Provider() could still return
    // a provider that has gone.
    if (currentProvider_ == AProvider) currentProvider_ = nullptr;
    if (defaultProvider_ == AProvider) defaultProvider_ = nullptr;
}

QV_DEFINE_CLASS(TqxCustomDataSource) {}

// Provider -----------------------------------------------------------------------

TqxCustomDataProvider::TqxCustomDataProvider(TqxCustomDataController* ADataController)
    : dataController_(ADataController) {}

// The controller must still exist here, because the saved record is given back to its storage.
// During destruction CanChangeDataSource resolves to this class's version, which returns true, so
// a derived class's refusal cannot keep the source attached.
TqxCustomDataProvider::~TqxCustomDataProvider() {
    DeleteSavedRecord();
    SetCustomDataSource(nullptr);
}

// The mark stays after the call: when two providers share a source, the one that asked last is
// current. Any call to the source has to fetch it here, or the source may answer for the other
// controller.
TqxCustomDataSource* TqxCustomDataProvider::Source() {
    if (customDataSource_) customDataSource_->currentProvider_ = this;
    return customDataSource_;
}

// Needs an attached source, as the result of Source() is used unchecked; callers test
// customDataSource_ first.
TqxDataItemHandle TqxCustomDataProvider::ItemHandleOf(TqxCustomDataField* AField) {
    return Source()->GetItemHandle(AField->GetIndex());
}

TqxDataRecordHandle TqxCustomDataProvider::HandleOf(Integer ARecordIndex) {
    return dataController_->GetRecordHandle(ARecordIndex);
}

void TqxCustomDataProvider::SetCustomDataSource(TqxCustomDataSource* AValue) {
    if (!CanChangeDataSource() || AValue == customDataSource_) return;
    if (customDataSource_) customDataSource_->RemoveProvider(this);
    customDataSource_ = AValue;
    if (customDataSource_) customDataSource_->AddProvider(this);
    // The lists are already correct at this point. A controller on its way out only needs the
    // detaching, not a reset of its data.
    if (dataController_->destroying_ || dataController_->IsDestroying()) return;
    dataController_->dataSourceChanging_ = true;
    // Clears the flag even when ResetData throws.
    TScopeExit done([&] { dataController_->dataSourceChanging_ = false; });
    dataController_->ResetData();
}

void TqxCustomDataProvider::CustomSort() {
    if (customDataSource_) Source()->CustomSort();
}

bool TqxCustomDataProvider::IsCustomSorting() { return customDataSource_ && Source()->IsCustomSorting(); }

bool TqxCustomDataProvider::IsRecordIdSupported() { return customDataSource_ && Source()->IsRecordIdSupported(); }

bool TqxCustomDataProvider::CanDelete() { return dataController_->GetRecordCount() > 0; }

void TqxCustomDataProvider::ClearFocusAfterDelete() { dataController_->recordToFocusAfterDelete_ = -1; }

void TqxCustomDataProvider::AssignGroupValue(Integer ARecordIndex, TqxCustomDataField* AField, const Variant& AValue) {
    dataController_->SetValue(ARecordIndex, AField->GetIndex(), AValue);
}

TqxDataRecordHandle TqxCustomDataProvider::AppendSourceHandle() {
    return customDataSource_ ? Source()->AppendRecord() : nullptr;
}

Integer TqxCustomDataProvider::AppendSourceRecord() {
    if (!customDataSource_) return -1;
    return dataController_->GetRecordIndexByHandle(Source()->AppendRecord());
}

void TqxCustomDataProvider::DeleteSourceRecord(Integer ARecordIndex) {
    if (customDataSource_) Source()->DeleteRecord(HandleOf(ARecordIndex));
}

bool TqxCustomDataProvider::GetSourceDetailHasChildren(Integer ARecordIndex, Integer ARelationIndex) {
    return customDataSource_ && Source()->GetDetailHasChildren(ARecordIndex, ARelationIndex);
}

String TqxCustomDataProvider::GetSourceDisplayText(Integer ARecordIndex, TqxCustomDataField* AField) {
    if (!customDataSource_) return String();
    return Source()->GetDisplayText(HandleOf(ARecordIndex), ItemHandleOf(AField));
}

Variant TqxCustomDataProvider::GetSourceRecordId(Integer ARecordIndex) {
    if (!customDataSource_) return Null;
    return Source()->GetRecordId(HandleOf(ARecordIndex));
}

Variant TqxCustomDataProvider::GetSourceValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    if (!customDataSource_) return Null;
    return Source()->GetValue(HandleOf(ARecordIndex), ItemHandleOf(AField));
}

TClassOf<TqxValueDefReader> TqxCustomDataProvider::GetValueDefReaderClass() {
    return TClassOf<TqxValueDefReader>::Of<TqxValueDefReader>();
}

Integer TqxCustomDataProvider::InsertSourceRecord(Integer ARecordIndex) {
    if (!customDataSource_) return -1;
    TqxDataRecordHandle handle =
        Source()->CanInsertRecords() ? Source()->InsertRecord(HandleOf(ARecordIndex)) : Source()->AppendRecord();
    return dataController_->GetRecordIndexByHandle(handle);
}

// Negative indexes are internal records held in the storage, the others are source records. Two
// internal records compare directly there. In a mixed pair, say -1 holding 5 against record 3 for
// which the source gives 7, the first side has a data pointer and the second only a variant, so
// both are compared as variants.
Integer TqxCustomDataProvider::CompareSourceRecords(Integer ARecordIndex1, Integer ARecordIndex2,
                                                    TqxCustomDataField* AField) {
    TqxDataStorage* storage = dataController_->DataStorage();
    TqxValueDef* def = AField->GetValueDef();
    if (ARecordIndex1 < 0 && ARecordIndex2 < 0) return storage->CompareRecordValues(ARecordIndex1, ARecordIndex2, def);
    struct Side {
        // Starts as null, so a source record counts as null when no source is attached.
        bool null = true;
        const void* data = nullptr;
        Variant value;
    };
    Side sides[2];
    const Integer records[2] = {ARecordIndex1, ARecordIndex2};
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        if (records[i] < 0) {
            side.null = storage->CompareInfoAt(records[i], def, side.data);
            continue;
        }
        if (!customDataSource_) continue;
        // The data pointer stays nullptr for a source record; the test below uses that to tell
        // variants from storage data.
        side.null = !Source()->GetCompareValue(HandleOf(records[i]), ItemHandleOf(AField), side.value);
    }
    const bool bothValues = !sides[0].null && !sides[1].null;
    if (bothValues && (sides[0].data == nullptr || sides[1].data == nullptr)) {
        // A source's compare value is a variant: both compare as values.
        Variant v1 = sides[0].data ? def->ValueType()->DataToVariant(sides[0].data) : sides[0].value;
        Variant v2 = sides[1].data ? def->ValueType()->DataToVariant(sides[1].data) : sides[1].value;
        return CompareVariants(v1, v2);
    }
    // Only pairs with at least one null arrive here: one side is a source record without a data
    // pointer, so two real values have already returned above.
    return TqxDataStorage::CompareWithNullFlags(def, sides[0].null, sides[1].null, sides[0].data, sides[1].data);
}

Integer TqxCustomDataProvider::NativeCompareSourceRecords(Integer ARecordIndex1, Integer ARecordIndex2,
                                                          TqxCustomDataField* AField) {
    if (!customDataSource_) return 0;
    return Source()->NativeCompare(HandleOf(ARecordIndex1), HandleOf(ARecordIndex2), ItemHandleOf(AField));
}

void TqxCustomDataProvider::SetSourceRecordCount(Integer ACount) {
    if (customDataSource_) Source()->SetRecordCount(ACount);
}

void TqxCustomDataProvider::SetSourceValue(Integer ARecordIndex, TqxCustomDataField* AField, const Variant& AValue) {
    if (customDataSource_) Source()->SetValue(HandleOf(ARecordIndex), ItemHandleOf(AField), AValue);
}

void TqxCustomDataProvider::ActiveChanged(bool AActive) {
    dataController_->SetActive(AActive);
    ResetEditing();
}

void TqxCustomDataProvider::DataChanged(TqxDataChangeKind AKind, Integer AItemIndex, Integer ARecordIndex) {
    if (notifyLock_ == 0) dataController_->DataChanged(AKind, AItemIndex, ARecordIndex);
    // DataChangedLocked lets the edit go on and ends only the changing state. It is independent of
    // notifyLock_, which only holds back the call to the controller.
    if (DataChangedLocked)
        ResetChanging();
    else
        ResetEditing();
}

void TqxCustomDataProvider::CursorMoved(Integer AArgument) {
    dataController_->SourceCursorMoved(AArgument);
    ResetChanging();
}

void TqxCustomDataProvider::StructureChanged(Integer AArgument) { dataController_->RefreshData(AArgument); }

// Zero means that no record is saved, a negative index names the internal record. Going back to 0
// makes a second call harmless and lets SaveEditingRecord acquire a new record.
void TqxCustomDataProvider::DeleteSavedRecord() {
    if (savedRecordIndex_ >= 0) return;
    dataController_->DataStorage()->DiscardRecord(savedRecordIndex_);
    savedRecordIndex_ = 0;
}

// The internal record is acquired at the first save and reused afterwards, so each save overwrites
// the previous copy.
void TqxCustomDataProvider::SaveEditingRecord(Integer ARecordIndex) {
    if (savedRecordIndex_ == 0) savedRecordIndex_ = dataController_->DataStorage()->AcquireInternalRecord();
    dataController_->CopyRecord(ARecordIndex, savedRecordIndex_);
}

void TqxCustomDataProvider::LoadSourceRecords() {
    if (customDataSource_) Source()->LoadRecordHandles();
}

Integer TqxCustomDataProvider::AddSourceRecordHandle(TqxDataRecordHandle AHandle) {
    return customDataSource_ ? dataController_->AddRecordHandle(AHandle) : -1;
}

QV_DEFINE_CLASS(TqxCustomDataProvider) { c.template Constructor<TqxCustomDataController*>(); }
