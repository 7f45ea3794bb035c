/*
 * Keeps a controller's data fields in one ordered list and manages the value definition behind
 * each. A field either owns a definition in the controller's storage or answers through another
 * field. Changes of type or text storage run between BeginRecreateData and EndRecreateData, which
 * drop the old definition and add a new one. Add attaches a field to the list, and the field's
 * destructor detaches it through Remove, where a referencing field may inherit its definition.
 * That path calls the controller, so the controller has to stay usable until the list is cleared.
 */
#include "controls/data/controller/data_fields.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

TqxCustomDataField::TqxCustomDataField(TqxCustomDataFieldList* AFieldList) : fieldList_(AFieldList) {}

TqxCustomDataField::~TqxCustomDataField() {
    // Remove comes first because it may hand valueDef_ to another field and null it here;
    // FreeValueDef then deletes just what was not inherited.
    if (fieldList_) fieldList_->Remove(this);
    FreeValueDef();
}

void TqxCustomDataField::FreeValueDef() {
    // The member is nulled before the delete, so code that runs while the definition is destroyed
    // finds none here.
    TqxValueDef* def = valueDef_;
    valueDef_ = nullptr;
    delete def;
}

void TqxCustomDataField::Reassign(TqxCustomDataField* ASource) {
    referenceField_ = nullptr;
    FreeValueDef();
    valueDef_ = ASource->valueDef_;
    ASource->valueDef_ = nullptr;
    // The definition was bound to ASource, and qxIsInternalFieldValueDef finds the field through
    // that binding.
    if (valueDef_) valueDef_->SetBoundObject(this);
    valueTypeClass_ = ASource->valueTypeClass_;
    ASource->valueTypeClass_ = nullptr;
    textStored_ = ASource->textStored_;
}

bool TqxCustomDataField::CanModify(bool) const {
    return GetValueDef() != nullptr || GetDataController()->IsCustomDataSourceMode();
}

TqxValueDef* TqxCustomDataField::GetValueDef() const {
    return referenceField_ ? referenceField_->GetValueDef() : valueDef_;
}

TqxValueTypeClass TqxCustomDataField::GetValueTypeClass() const {
    return referenceField_ ? referenceField_->GetValueTypeClass() : valueTypeClass_;
}

bool TqxCustomDataField::GetTextStored() const {
    return referenceField_ ? referenceField_->GetTextStored() : textStored_;
}

Integer TqxCustomDataField::GetIndex() const { return fieldList_->IndexOf(this); }

void TqxCustomDataField::SetIndex(Integer AIndex) { fieldList_->Move(GetIndex(), AIndex); }

TqxCustomDataController* TqxCustomDataField::GetDataController() const { return fieldList_->DataController(); }

TComponent* TqxCustomDataField::GetNotifier() const { return GetDataController()->Notifier(); }

void TqxCustomDataField::SetIsInternal(bool AValue) {
    if (isInternal_ == AValue) return;
    isInternal_ = AValue;
    fieldList_->RecountInternal();
}

// With a null type the begin frees the definition and the end makes none; SetReferenceField uses
// this to strip a field of its own column.
void TqxCustomDataField::SetValueTypeClass(TqxValueTypeClass AValue) {
    if (referenceField_ || valueTypeClass_ == AValue) return;
    BeginRecreateData();
    valueTypeClass_ = AValue;
    EndRecreateData();
}

void TqxCustomDataField::SetTextStored(bool AValue) {
    if (referenceField_ || textStored_ == AValue) return;
    BeginRecreateData();
    textStored_ = AValue;
    EndRecreateData();
}

void TqxCustomDataField::SetReferenceField(TqxCustomDataField* AValue) {
    if (AValue == referenceField_) return;
    // Walks to the end of the chain so that one hop is stored: if B references C, pointing A at B
    // stores C in A. Null clears the reference, and the field then has no value type until one is
    // set.
    TqxCustomDataField* end = AValue;
    while (end && end->referenceField_) end = end->referenceField_;
    if (end == this) return;
    // Must precede the assignment below, because SetValueTypeClass ignores a field that already
    // has a reference.
    if (!referenceField_) SetValueTypeClass(nullptr);
    referenceField_ = end;
}

void TqxCustomDataField::BeginRecreateData() {
    if (recreateLock_++ == 0 && !referenceField_) FreeValueDef();
}

void TqxCustomDataField::EndRecreateData() {
    if (--recreateLock_ != 0) return;
    if (referenceField_ || !valueTypeClass_) return;
    FreeValueDef();
    valueDef_ = GetDataController()->DataStorage()->Definitions()->AddDefinition(valueTypeClass_, isInternal_, this,
                                                                                 textStored_);
}

void TqxCustomDataField::Changed() {
    TqxCustomDataProvider* provider = GetDataController()->Provider();
    if (provider->NotifyLock() == 0) provider->StructureChanged(0);
}

QV_DEFINE_CLASS(TqxCustomDataField) { c.template Constructor<TqxCustomDataFieldList*>(); }

// List -----------------------------------------------------------------------------

TqxCustomDataFieldList::TqxCustomDataFieldList(TqxCustomDataController* ADataController)
    : dataController_(ADataController) {}

TqxCustomDataFieldList::~TqxCustomDataFieldList() { Clear(); }

void TqxCustomDataFieldList::RemoveNotification(TComponent* AComponent) {
    for (Integer i = Count() - 1; i >= 0; --i)
        if (i < Count()) items_[i]->RemoveNotification(AComponent);
}

// ItemCount() is the slot between the two groups: with 3 item fields and 2 internal ones, a new
// item field is inserted at index 3.
void TqxCustomDataFieldList::Add(TqxCustomDataField* AField) {
    if (AField->GetIsInternal())
        items_.push_back(AField);
    else
        items_.insert(items_.begin() + ItemCount(), AField);
    AField->fieldList_ = this;
    RecountInternal();
}

void TqxCustomDataFieldList::Remove(TqxCustomDataField* AField) {
    FieldDestroyed = true;
    // The controller is told while the field is still listed and still holds its definition.
    dataController_->FieldRemoved(AField);
    TqxCustomDataField* heir = nullptr;
    for (TqxCustomDataField* field : items_) {
        if (field == AField || field->referenceField_ != AField) continue;
        if (!heir) {
            heir = field;
            heir->Reassign(AField);
        } else {
            field->referenceField_ = heir;
        }
    }
    auto place = std::find(items_.begin(), items_.end(), AField);
    // A field that was never added is not found, and nothing is erased.
    if (place != items_.end()) items_.erase(place);
    AField->fieldList_ = nullptr;
    RecountInternal();
}

// Each delete shrinks items_ through the field's destructor and Remove, which is what ends the
// loop.
void TqxCustomDataFieldList::Clear() {
    while (!items_.empty()) delete items_.back();
}

TqxCustomDataField* TqxCustomDataFieldList::Items(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(AIndex) + L")");
    return items_[AIndex];
}

TqxCustomDataField* TqxCustomDataFieldList::FindByItem(TObject* AItem) const {
    for (TqxCustomDataField* field : items_)
        if (field->item_ == AItem) return field;
    return nullptr;
}

Integer TqxCustomDataFieldList::IndexOf(const TqxCustomDataField* AField) const {
    auto place = std::find(items_.begin(), items_.end(), AField);
    return place == items_.end() ? -1 : static_cast<Integer>(place - items_.begin());
}

void TqxCustomDataFieldList::Move(Integer ACurrentIndex, Integer ANewIndex) {
    if (ACurrentIndex == ANewIndex) return;
    TqxCustomDataField* field = Items(ACurrentIndex);
    // Called for its range check alone, so a bad target throws before the field is erased. Moving
    // index 0 to 2 in A, B, C, D gives B, C, A, D.
    Items(ANewIndex);
    items_.erase(items_.begin() + ACurrentIndex);
    items_.insert(items_.begin() + ANewIndex, field);
}

void TqxCustomDataFieldList::RecountInternal() {
    internalCount_ = static_cast<Integer>(
        std::count_if(items_.begin(), items_.end(), [](auto* field) { return field->GetIsInternal(); }));
}

QV_DEFINE_CLASS(TqxCustomDataFieldList) {}

// A definition bound to nothing, or to an object that is not a field, counts as not internal.
bool qxIsInternalFieldValueDef(const TqxValueDef* ADef) {
    auto* field = dynamic_cast<TqxCustomDataField*>(ADef->BoundObject());
    return field && field->GetIsInternal();
}
