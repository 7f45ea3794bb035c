// Record keys, the save object and the controller's full-update bracket.
#include "controls/data/controller/data_keys.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Keys ---------------------------------------------------------------------------

TqxDetailKeyInfo::~TqxDetailKeyInfo() = default;

// The derived part is already gone here, so this runs the base Clear and releases the remaining
// keys.
TqxKeys::~TqxKeys() { Clear(); }

void TqxKeys::Clear() {
    for (TqxKeyInfo* key : keys_) FreeKey(key);
    keys_.clear();
}

// The key is released before its slot is erased, while the index still leads to it. Later keys
// move down by one but stay sorted, so FindKey keeps working between deletions.
void TqxKeys::Delete(Integer AIndex) {
    FreeKey(Items(AIndex));
    keys_.erase(keys_.begin() + AIndex);
}

// The key fields are read again for each save and restore; the list is emptied first so that
// fields of an earlier controller do not remain.
void TqxKeys::SetDataController(TqxCustomDataController* AValue) {
    dataController_ = AValue;
    keyFields_.clear();
    dataController_->GetKeyFields(keyFields_);
}

Variant TqxKeys::KeyOf(Integer ARecordIndex) { return dataController_->GetKeyValue(ARecordIndex, keyFields_); }

// The controller must be set before collecting, because KeyOf reads through it. Sorting comes last
// and is what FindKey relies on. The stable sort keeps equal keys in the order they were
// collected.
void TqxKeys::Save(TqxCustomDataController* ADataController) {
    Clear();
    SetDataController(ADataController);
    CollectKeys();
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](TqxKeyInfo* A, TqxKeyInfo* B) { return CompareVariants(A->Key, B->Key) < 0; });
}

// A saved set serves one restore: the keys are cleared once applied.
void TqxKeys::Restore(TqxCustomDataController* ADataController) {
    SetDataController(ADataController);
    if (keys_.empty()) return;
    ApplyKeys();
    Clear();
}

bool TqxKeys::FindKey(Integer ARecordIndex, Integer& AIndex) {
    const Variant key = KeyOf(ARecordIndex);
    auto place = std::lower_bound(keys_.begin(), keys_.end(), key, [](TqxKeyInfo* AKey, const Variant& AValue) {
        return CompareVariants(AKey->Key, AValue) < 0;
    });
    // The lower bound may be just the next larger key, so equality is checked separately. AIndex
    // is left untouched when nothing matches.
    if (place == keys_.end() || !VariantsEqual((*place)->Key, key)) return false;
    AIndex = static_cast<Integer>(place - keys_.begin());
    return true;
}

namespace {

// The detail controller behind the record's link object for the relation (made
// when AMake), when it is of the master's class (its state is saved the same
// way); nil otherwise.
TqxCustomDataController* SavableDetail(TqxCustomDataController* AMaster, Integer ARecordIndex, Integer ARelationIndex,
                                       bool AMake) {
    if (ARelationIndex < 0 || (!AMake && !AMaster->HasDetailLinkObject(ARecordIndex, ARelationIndex))) return nullptr;
    TqxCustomDataController* detail = AMaster->GetDetailDataController(ARecordIndex, ARelationIndex);
    return detail && detail->InheritsFrom(AMaster->ClassType()) ? detail : nullptr;
}

}  // namespace

void TqxDetailKeys::CollectKeys() {
    TqxCustomDataController* controller = DataController();
    TqxCustomDataRelationList* relations = controller->RelationsIfAny();
    if (!relations) return;
    for (Integer record = 0; record < controller->GetRecordCount(); ++record) {
        TqxDetailObject* detail = relations->ReadDetailObject(record);
        // Collapsed details get no key, so ApplyKeys leaves their records alone.
        if (!detail || !detail->Expanded) continue;
        auto* key = new TqxDetailKeyInfo();
        key->Key = KeyOf(record);
        key->ActiveRelationIndex = controller->GetDetailActiveRelationIndex(record);
        key->SaveObject = std::make_unique<TqxSaveObject>();
        // The list takes over the key before the nested save, so it is released with the others if
        // that save throws.
        Add(key);
        // Saving does not create a detail controller just to read it; without one the key keeps an
        // empty save object. The nested save collects that detail's own expanded details, so the
        // state is stored level by level.
        if (TqxCustomDataController* saved = SavableDetail(controller, record, key->ActiveRelationIndex, false))
            key->SaveObject->Save(saved);
    }
}

void TqxDetailKeys::ApplyKeys() {
    TqxCustomDataController* controller = DataController();
    for (Integer record = 0; record < controller->GetRecordCount(); ++record) {
        Integer index;
        if (!FindKey(record, index)) continue;
        auto* key = static_cast<TqxDetailKeyInfo*>(Items(index));
        controller->ChangeDetailExpanding(record, true);
        controller->ChangeDetailActiveRelationIndex(record, key->ActiveRelationIndex);
        // The expansion and the active relation are read back, because the nested state fits only
        // the relation it was saved from. If either did not take effect, the nested restore is
        // skipped.
        if (!key->SaveObject || !controller->GetDetailExpanding(record) ||
            controller->GetDetailActiveRelationIndex(record) != key->ActiveRelationIndex)
            continue;
        // Here the detail controller is made when needed, since the saved state has to be put into
        // it.
        if (TqxCustomDataController* detail = SavableDetail(controller, record, key->ActiveRelationIndex, true))
            key->SaveObject->Restore(detail);
    }
}

void TqxSelectedKeys::Clear() {
    TqxKeys::Clear();
    focusSaved_ = false;
    focusedKey_ = Variant();
}

void TqxSelectedKeys::CollectKeys() {
    TqxCustomDataController* controller = DataController();
    TqxCustomDataControllerInfo* info = controller->DataControllerInfo();
    TqxDataSelection* selection = info->Selection();
    const Integer recordCount = controller->GetRecordCount();
    const Integer dataLevel = info->DataGroups()->FieldCount();
    for (Integer i = 0; i < selection->Count(); ++i) {
        const TqxDataSelectionInfo& entry = selection->Items(i);
        // Group rows carry level -1 and a group index in RecordIndex, so they must not be read as
        // records.
        if (entry.Level != dataLevel || entry.RecordIndex < 0 || entry.RecordIndex >= recordCount) continue;
        auto* key = new TqxSelectedKeyInfo();
        // Remembers the entry's place in the selection, where ApplyKeys writes the new record
        // index. Entries must therefore keep their places between save and restore.
        key->SelectionIndex = i;
        key->Key = KeyOf(entry.RecordIndex);
        Add(key);
    }
    // The focused record, so that the focus stays on it when it is renumbered.
    const Integer focused = info->FocusingInfo()->RecordIndex;
    if (focused >= 0 && focused < recordCount) {
        focusSaved_ = true;
        focusedKey_ = KeyOf(focused);
    }
    // The value 3 combines 1 for expanded rows with 2 for selected rows.
    info->SaveExpandingState(3);
}

void TqxSelectedKeys::ApplyKeys() {
    TqxCustomDataController* controller = DataController();
    TqxCustomDataControllerInfo* info = controller->DataControllerInfo();
    TqxDataSelection* selection = info->Selection();
    const Integer recordCount = controller->GetRecordCount();
    if (focusSaved_) {
        TqxDataFocusingInfo* focus = info->FocusingInfo();
        // Starts without a record, so a focused record that is gone does not leave its old number
        // behind.
        focus->RecordIndex = -1;
        // The focused key is kept outside the sorted list, so the records are scanned one by one
        // and the first match wins.
        for (Integer record = 0; record < recordCount; ++record)
            if (VariantsEqual(KeyOf(record), focusedKey_)) {
                focus->RecordIndex = record;
                break;
            }
    }
    if (selection->Count() == 0) return;
    for (Integer record = 0; record < recordCount && Count() > 0; ++record) {
        Integer index;
        if (!FindKey(record, index)) continue;
        const Integer position = static_cast<TqxSelectedKeyInfo*>(Items(index))->SelectionIndex;
        // Only the record index is renewed; the entry's row index is left as it was.
        if (position >= 0 && position < selection->Count()) selection->Items(position).RecordIndex = record;
        // A used key is removed so that it serves one record. If entries 0 and 2 both saved key 7,
        // the first record with 7 takes entry 0 and the next takes entry 2. The loop can also stop
        // as soon as no keys are left.
        Delete(index);
    }
    // Records that did not come back leave the selection.
    for (Integer i = 0; i < Count(); ++i) {
        const Integer position = static_cast<TqxSelectedKeyInfo*>(Items(i))->SelectionIndex;
        if (position >= 0 && position < selection->Count()) selection->Items(position).RecordIndex = -1;
    }
    // Runs backwards because a deletion shifts the entries behind it.
    for (Integer i = selection->Count() - 1; i >= 0; --i)
        if (selection->Items(i).RecordIndex == -1) selection->InternalDelete(i);
    info->ExpandingChanged();
}

// Save object ----------------------------------------------------------------------

TqxSaveObject::TqxSaveObject()
    : detailKeys_(std::make_unique<TqxDetailKeys>()), selectedKeys_(std::make_unique<TqxSelectedKeys>()) {}

TqxSaveObject::~TqxSaveObject() = default;

// When the controller is creating a detail, is being destroyed or does not navigate by key,
// nothing is read from it and both key lists stay empty.
void TqxSaveObject::Save(TqxCustomDataController* ADataController) {
    if (ADataController->creatingDetail_ || ADataController->destroying_ || ADataController->IsDestroying() ||
        !ADataController->IsKeyNavigation())
        return;
    detailKeys_->Save(ADataController);
    selectedKeys_->Save(ADataController);
}

void TqxSaveObject::Restore(TqxCustomDataController* ADataController) {
    if (ADataController->creatingDetail_) return;
    if (ADataController->IsKeyNavigation()) {
        detailKeys_->Restore(ADataController);
        selectedKeys_->Restore(ADataController);
    } else {
        // Without key navigation records cannot be matched with their earlier selves, so the
        // controller is reset instead.
        ADataController->ResetAfterRecordChange(-1);
    }
}

QV_DEFINE_CLASS(TqxKeyInfo) {}
QV_DEFINE_CLASS(TqxSelectedKeyInfo) {}
QV_DEFINE_CLASS(TqxDetailKeyInfo) {}
QV_DEFINE_CLASS(TqxKeys) {}
QV_DEFINE_CLASS(TqxDetailKeys) {}
QV_DEFINE_CLASS(TqxSelectedKeys) {}
QV_DEFINE_CLASS(TqxSaveObject) {}

// Controller -----------------------------------------------------------------------

Variant TqxCustomDataController::GetKeyValue(Integer ARecordIndex, const std::vector<TqxCustomDataField*>& AKeyFields) {
    // Without key fields a record is identified by its id in custom data source mode and by Null
    // otherwise.
    if (AKeyFields.empty()) return IsCustomDataSourceMode() ? GetRecordId(ARecordIndex) : Variant(Null);
    if (AKeyFields.size() == 1) return GetValue(ARecordIndex, AKeyFields.front());
    std::vector<Variant> values;
    values.reserve(AKeyFields.size());
    for (TqxCustomDataField* field : AKeyFields) values.push_back(GetValue(ARecordIndex, field));
    // Several fields give an array in the order of AKeyFields, while a single field gives its bare
    // value. Saved and current keys are compared with each other, so both must be built from the
    // same fields in the same order.
    return VarArrayOf(values);
}

// Only the outermost call locks and saves; nested calls just count. If the save throws, the guards
// run in reverse order, dropping the save object and then ending the update.
void TqxCustomDataController::BeginFullUpdate() {
    if (fullUpdateCount_ == 0) {
        BeginUpdate();
        TScopeExit unlock([this] { EndUpdate(); });
        saveObject_ = std::make_unique<TqxSaveObject>();
        TScopeExit drop([this] { saveObject_.reset(); });
        saveObject_->Save(this);
        drop.Dismiss();
        unlock.Dismiss();
    }
    // Counted last, so a failed outermost call leaves the count at 0 and needs no matching end.
    ++fullUpdateCount_;
}

// A call without a matching begin is ignored. Two begins and two ends take the count through 1, 2,
// 1, 0, and the restore runs at 0.
void TqxCustomDataController::EndFullUpdate() {
    if (fullUpdateCount_ == 0) return;
    if (--fullUpdateCount_ > 0) return;
    // Declared first so that it runs last: the state is restored and the save object dropped while
    // the update is still locked, even when the restore throws.
    TScopeExit endUpdate([this] { EndUpdate(); });
    TScopeExit drop([this] { saveObject_.reset(); });
    saveObject_->Restore(this);
}
