/*
 * Ties a data controller to a data set: fields are bound by name, and keys, focus and edits are
 * kept in step with the data set through the provider. RenameField turns names into sub-fields or
 * references to a field that has the same name, and BindField later looks up the data set field
 * and takes value type and format from it. The key is one internal field whose sub-fields stand in
 * the order of the key names, and GetKeyFields hands them to the code that reads, compares and
 * locates. CanFocusRecord carries a focus change to the data set, and SyncFocusedRecord carries
 * the data set's position back to the focus.
 */
#include "controls/data/db/db_controller.h"

#include <algorithm>

#include "controls/data/controller/data_search.h"
#include "controls/data/db/db_details.h"
#include "controls/data/db/db_fields.h"
#include "controls/data/db/db_selection.h"
#include "controls/data/storage/data_texts.h"
#include "controls/editcore/variant_utils.h"
#include "framework/data/data_link.h"
#include "framework/data/data_set.h"
#include "framework/data/data_set_internal.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"

using data_detail::IsEditState;

namespace {

QV_RESOURCE_STRING(sqxKeyFieldNotFound, L"Key Field not found");
QV_RESOURCE_STRING(sqxSubFieldHasParent, L"ADataField.FParentField <> nil");

// A null field counts as ftString, and a type without a case falls to the variant value type, so a
// new field type still gets storage.
TqxValueTypeClass ValueTypeClassOf(TField* AField) {
    switch (AField ? AField->DataType() : ftString) {
    case ftString: return TqxValueTypeClass::Of<TqxStringValueType>();
    case ftSmallint: return TqxValueTypeClass::Of<TqxSmallintValueType>();
    case ftInteger:
    case ftAutoInc: return TqxValueTypeClass::Of<TqxIntegerValueType>();
    case ftWord: return TqxValueTypeClass::Of<TqxWordValueType>();
    case ftBoolean: return TqxValueTypeClass::Of<TqxBooleanValueType>();
    case ftFloat:
    case ftCurrency: return TqxValueTypeClass::Of<TqxFloatValueType>();
    case ftBCD: return TqxValueTypeClass::Of<TqxCurrencyValueType>();
    case ftDate:
    case ftTime:
    case ftDateTime: return TqxValueTypeClass::Of<TqxDateTimeValueType>();
    case ftWideString: return TqxValueTypeClass::Of<TqxWideStringValueType>();
    case ftLargeint: return TqxValueTypeClass::Of<TqxLargeIntValueType>();
    case ftFMTBcd: return TqxValueTypeClass::Of<TqxFMTBcdValueType>();
    default: return TqxValueTypeClass::Of<TqxVariantValueType>();
    }
}

}  // namespace

// Data mode controller ----------------------------------------------------------------

TPersistent* TqxDBDataModeController::GetOwner() { return dataController_; }

// Values that have a setter go through it, so a changed one takes effect at once with its reset or
// cursor notice. A source of another class is left to the base.
void TqxDBDataModeController::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxDBDataModeController*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    SetDetailInSQLMode(source->DetailInSQLMode());
    SetGridMode(source->GridMode());
    SetGridModeBufferCount(source->GridModeBufferCount());
    SetSmartRefresh(source->SmartRefresh());
    SetSyncMode(source->SyncMode());
    SyncDetails = source->SyncDetails;
    SyncInserts = source->SyncInserts;
    OnDetailFirst = source->OnDetailFirst;
    OnDetailIsCurrentQuery = source->OnDetailIsCurrentQuery;
}

// The flag is a wish; the controller's IsGridMode also asks for a suitable data set. Data is reset
// only when that combined answer changes, so without a data set just the flag is stored.
void TqxDBDataModeController::SetGridMode(bool AValue) {
    if (gridMode_ == AValue) return;
    const bool was = dataController_->IsGridMode();
    gridMode_ = AValue;
    if (dataController_->IsGridMode() != was) dataController_->ResetData();
}

// A negative count becomes 0, and 0 makes GridModeBufferSize answer with the default size. Setting
// -5 over 0 therefore changes nothing.
void TqxDBDataModeController::SetGridModeBufferCount(Integer AValue) {
    AValue = std::max<Integer>(0, AValue);
    if (gridModeBufferCount_ == AValue) return;
    gridModeBufferCount_ = AValue;
    dataController_->UpdateGridModeBuffer();
}

// Smart refresh has no effect in grid mode, as IsSmartRefresh shows, so the cursor notice is left
// out there.
void TqxDBDataModeController::SetSmartRefresh(bool AValue) {
    if (smartRefresh_ == AValue) return;
    smartRefresh_ = AValue;
    if (!dataController_->IsGridMode()) dataController_->DBProvider()->CursorMoved(0);
}

// The flag is stored before the notice, so the provider handles the cursor under the new mode. An
// inactive provider gets no notice.
void TqxDBDataModeController::SetSyncMode(bool AValue) {
    if (syncMode_ == AValue) return;
    syncMode_ = AValue;
    if (dataController_->DBProvider()->IsActive()) dataController_->DBProvider()->CursorMoved(0);
}

QV_DEFINE_CLASS(TqxDBDataModeController) {
    c.Property(L"DetailInSQLMode", &TqxDBDataModeController::DetailInSQLMode,
               &TqxDBDataModeController::SetDetailInSQLMode)
        .Default(false);
    c.Property(L"GridMode", &TqxDBDataModeController::GridMode, &TqxDBDataModeController::SetGridMode).Default(false);
    c.Property(L"GridModeBufferCount", &TqxDBDataModeController::GridModeBufferCount,
               &TqxDBDataModeController::SetGridModeBufferCount)
        .Default(0);
    c.Property(L"SmartRefresh", &TqxDBDataModeController::SmartRefresh, &TqxDBDataModeController::SetSmartRefresh)
        .Default(false);
    c.Property(L"SyncMode", &TqxDBDataModeController::SyncMode, &TqxDBDataModeController::SetSyncMode).Default(true);
    c.Property(L"OnDetailFirst", &TqxDBDataModeController::OnDetailFirst);
    c.Property(L"OnDetailIsCurrentQuery", &TqxDBDataModeController::OnDetailIsCurrentQuery);
}

// Field -------------------------------------------------------------------------------

TqxDBDataField::~TqxDBDataField() {
    // Leaving the parent's list here is what ends the loop in the parent's ClearFields, which
    // deletes the last entry until none is left. The field's own sub-fields go next, and the
    // binding is given up last.
    if (parentField_) {
        auto& siblings = parentField_->fields_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parentField_ = nullptr;
    }
    ClearFields();
    SetField(nullptr);
}

// Moves the binding and the sub-fields over instead of copying them. Unbinding the source with
// null leaves its sub-fields alone, so they are still there to be moved; each then has to point to
// its new parent, or its destructor would look in the wrong list.
void TqxDBDataField::Reassign(TqxCustomDataField* ASource) {
    TqxCustomDataField::Reassign(ASource);
    auto* source = dynamic_cast<TqxDBDataField*>(ASource);
    if (!source) return;
    SetField(source->field_);
    source->SetField(nullptr);
    fields_ = std::move(source->fields_);
    source->fields_.clear();
    for (TqxDBDataField* field : fields_) field->parentField_ = this;
}

void TqxDBDataField::RemoveNotification(TComponent* AComponent) {
    if (AComponent != field_) return;
    // Cleared directly and not through SetField, which would call back into the component that is
    // being removed.
    field_ = nullptr;
    // A detail reopening its query while its fields are made again binds them anew.
    auto* controller = dynamic_cast<TqxDBDataController*>(GetDataController());
    TqxDBDataProvider* provider = controller ? controller->DBProvider() : nullptr;
    if (provider && provider->InsideFirst && provider->DataSet() && !provider->DataSet()->Active())
        provider->SetFieldsRecreated(true);
}

// A field with a reference answers with the other field's binding, so its own field_ stays out of
// play until the reference is dropped.
TField* TqxDBDataField::Field() const {
    if (auto* reference = dynamic_cast<TqxDBDataField*>(ReferenceField())) return reference->Field();
    return field_;
}

// A field already being destroyed counts as null. The free notification moves with the binding:
// withdrawn from the old field, asked of the new one. Sub-fields belong to the old field's key
// names, so they go when another field replaces it, but stay when the binding is merely cleared.
void TqxDBDataField::SetField(TField* AValue) {
    if (AValue && AValue->ComponentState().Contains(csDestroying)) AValue = nullptr;
    if (AValue == field_) return;
    TComponent* notifier = GetNotifier();
    if (field_ && notifier) field_->RemoveFreeNotification(notifier);
    if (field_ && AValue) ClearFields();
    field_ = AValue;
    if (field_ && notifier) field_->FreeNotification(notifier);
}

bool TqxDBDataField::IsLookupField() const {
    TField* field = Field();
    return field && field->FieldKind() == fkLookup;
}

// A field with a name that has not been found in the data set is not unbound: it has no data set
// field, yet CanModifyKind refuses it instead of treating it as free storage.
bool TqxDBDataField::IsUnbound() const {
    return !GetIsInternal() && fieldName_.empty() && !Field() && GetValueDef() != nullptr;
}

const std::vector<TqxDBDataField*>& TqxDBDataField::SubFields() const {
    if (auto* reference = dynamic_cast<TqxDBDataField*>(ReferenceField())) return reference->SubFields();
    return fields_;
}

Integer TqxDBDataField::FieldCount() const { return static_cast<Integer>(SubFields().size()); }

// The checked access throws std::out_of_range; a negative index turns into a huge unsigned one and
// throws as well.
TqxDBDataField* TqxDBDataField::Fields(Integer AIndex) const { return SubFields().at(static_cast<size_t>(AIndex)); }

// A field has at most one parent, since its destructor leaves one list. The check comes before the
// list is touched, so a refused field changes nothing.
void TqxDBDataField::AddField(TqxDBDataField* ADataField) {
    if (ADataField->parentField_) throw EqxInvalidDataControllerOperation(LoadResString(sqxSubFieldHasParent));
    fields_.push_back(ADataField);
    ADataField->parentField_ = this;
}

void TqxDBDataField::ClearFields() {
    while (!fields_.empty()) delete fields_.back();  // each leaves the list
}

bool TqxDBDataField::CanModify(bool AEditingValue) const { return CanModifyKind(AEditingValue ? 0 : 1); }

// CanModify passes 0 or 1, and for both a lookup field answers false. Kind 2 lets a lookup field
// through when its sub-fields, the key fields it depends on, can all take an editing value; with
// no sub-fields it answers true. For a field that is not a lookup, 1 and 2 act alike.
bool TqxDBDataField::CanModifyKind(Byte AKind) const {
    if (IsUnbound()) return TqxCustomDataField::CanModify(AKind == 0);
    TField* field = Field();
    if (!TqxCustomDataField::CanModify(AKind == 0) || !field) return false;
    if (IsLookupField()) {
        if (AKind != 2) return false;
        for (TqxDBDataField* sub : SubFields())
            if (!sub->CanModifyKind(0)) return false;
        return true;
    }
    return CanModifyField(field, AKind == 0);
}

QV_DEFINE_CLASS(TqxDBDataField) { c.template Constructor<TqxCustomDataFieldList*>(); }

// Summary item --------------------------------------------------------------------------

TqxDBDataSummaryItem::~TqxDBDataSummaryItem() {
    // The pointer is cleared before the delete, so that nothing reached from the field's
    // destructor can find the dying field through this item.
    TqxDBDataField* field = dataField_;
    dataField_ = nullptr;
    delete field;
}

// The first name creates an internal field of the item's own, later names reuse it, and an empty
// name deletes it. Without a controller of this kind the name is stored but no field is made for
// it.
void TqxDBDataSummaryItem::SetFieldName(const String& AValue) {
    if (fieldName_ == AValue) return;
    fieldName_ = AValue;
    auto* controller = dynamic_cast<TqxDBDataController*>(DataController());
    if (AValue.empty()) {
        TqxDBDataField* field = dataField_;
        dataField_ = nullptr;
        delete field;
    } else if (controller) {
        if (!dataField_) dataField_ = static_cast<TqxDBDataField*>(controller->CreateInternalField());
        controller->RenameField(dataField_, AValue, false);
    }
    Changed(true);
}

// The item's own field, made for its FieldName, goes before the one the base would answer with.
TqxCustomDataField* TqxDBDataSummaryItem::Field() const {
    return dataField_ ? dataField_ : TqxDataSummaryItem::Field();
}

// The pointer is dropped without a delete, because the field is already being removed. Left in
// place, it would be deleted again by the destructor.
bool TqxDBDataSummaryItem::DataFieldRemoved(const TqxCustomDataField* AField) {
    if (!dataField_ || dataField_ != AField) return TqxDataSummaryItem::DataFieldRemoved(AField);
    dataField_ = nullptr;
    return true;
}

// The Currency flag counts only while a data set field is bound; otherwise the base decides from
// the value type.
bool TqxDBDataSummaryItem::IsCurrencyValueType(TVarType AType) const {
    auto* field = dynamic_cast<TqxDBDataField*>(Field());
    if (field && field->Field() && field->Currency) return true;
    return TqxDataSummaryItem::IsCurrencyValueType(AType);
}

// Going through SetFieldName gives this item an internal field of its own; sharing the source's
// pointer would have two items delete one field.
void TqxDBDataSummaryItem::Assign(TPersistent* Source) {
    TqxDataSummaryItem::Assign(Source);
    if (auto* source = dynamic_cast<TqxDBDataSummaryItem*>(Source)) SetFieldName(source->FieldName());
}

QV_DEFINE_CLASS(TqxDBDataSummaryItem) {
    c.template Constructor<TCollection*>();
    c.Property(L"FieldName", &TqxDBDataSummaryItem::FieldName, &TqxDBDataSummaryItem::SetFieldName);
}

// Controller --------------------------------------------------------------------------

TqxDBDataController::TqxDBDataController(TPersistent* AOwner)
    : TqxDBDataController(AOwner, TqxCustomDataProviderClass::Of<TqxDBDataProvider>()) {}

TqxDBDataController::TqxDBDataController(TPersistent* AOwner, TqxCustomDataProviderClass AProviderClass)
    : TqxCustomDataController(AOwner, AProviderClass),
      dataModeController_(std::make_unique<TqxDBDataModeController>(this)) {
    // Done in this constructor because virtual calls made while the base is being built do not
    // reach this class's overrides. From here on the filter and summary classes named below can be
    // picked.
    RecreateFilterAndSummary();
    DataControllerInfo()->SetSelection(new TqxDBDataSelection(DataControllerInfo(), this));
}

TqxDBDataController::~TqxDBDataController() {
    // The link goes first: a data set closing meanwhile finds no one to tell.
    DBProvider()->DataLink()->SetDataSource(nullptr);
    // Cleared before the delete, as in the summary item: code that runs during the removal then
    // sees a controller without a key.
    TqxDBDataField* key = keyField_;
    keyField_ = nullptr;
    delete key;
}

void TqxDBDataController::Assign(TPersistent* Source) {
    TqxCustomDataController::Assign(Source);
    auto* source = dynamic_cast<TqxDBDataController*>(Source);
    if (!source) return;
    dataModeController_->Assign(source->DataModeController());
    SetDataSource(source->DataSource());
    SetKeyFieldNames(source->KeyFieldNames());
    SetDetailKeyFieldNames(source->DetailKeyFieldNames());
    SetMasterKeyFieldNames(source->MasterKeyFieldNames());
    OnDetailHasChildren = source->OnDetailHasChildren;
}

TqxCustomDataFieldClass TqxDBDataController::GetFieldClass() { return TqxCustomDataFieldClass::Of<TqxDBDataField>(); }

TqxCustomDataProviderClass TqxDBDataController::GetDataProviderClass() {
    return TqxCustomDataProviderClass::Of<TqxDBDataProvider>();
}

TqxDataFilterCriteriaClass TqxDBDataController::GetFilterCriteriaClass() {
    return TqxDataFilterCriteriaClass::Of<TqxDBDataFilterCriteria>();
}

TCollectionItemClass TqxDBDataController::GetSummaryItemClass() {
    return TCollectionItemClass::Of<TqxDBDataSummaryItem>();
}

TDataSource* TqxDBDataController::DataSource() const { return DBProvider()->DataLink()->DataSource(); }

void TqxDBDataController::SetDataSource(TDataSource* AValue) { DBProvider()->DataLink()->SetDataSource(AValue); }

TDataSet* TqxDBDataController::DataSet() const { return DBProvider()->DataSet(); }

// Even a single name becomes a sub-field of the key: "Id" gives one, "Id;Line" gives two. An empty
// name deletes the key field, which also ends key navigation, and the provider is told of the
// changed structure.
void TqxDBDataController::SetKeyFieldNames(const String& AValue) {
    if (keyFieldNames_ == AValue) return;
    keyFieldNames_ = AValue;
    if (AValue.empty()) {
        TqxDBDataField* key = keyField_;
        keyField_ = nullptr;
        delete key;
        DBProvider()->StructureChanged(0);
        return;
    }
    if (!keyField_) keyField_ = static_cast<TqxDBDataField*>(CreateInternalField());
    RenameField(keyField_, AValue, true);
}

// Has three outcomes. A key or a list of names is split into internal sub-fields, each named by a
// recursive call; a name that another field already carries makes this field refer to that one;
// any other name leaves it on its own, to be bound later. Old sub-fields go first in every case.
void TqxDBDataController::RenameField(TqxDBDataField* AField, const String& ANames, bool AKeyPart) {
    AField->ClearFields();
    // The key field itself gets no name, so BindField looks up nothing for it and only its
    // sub-fields are bound.
    if (!AKeyPart) AField->SetFieldNameOnly(ANames);
    if (AKeyPart || HasMultipleFieldNames(ANames)) {
        // A field of sub-fields refers to no other: it would answer with that one's.
        AField->SetReferenceField(nullptr);
        // Brackets the whole split, because the recursive call for each sub-field announces a
        // change or refresh of its own.
        BeginUpdate();
        TScopeExit done([&] { EndUpdate(); });
        TStringList names;
        SplitFieldNames(ANames, &names);
        for (Integer i = 0; i < names.Count(); ++i) {
            auto* sub = static_cast<TqxDBDataField*>(CreateInternalField());
            AField->AddField(sub);
            RenameField(sub, names.Strings(i), false);
        }
        RefreshData(0);
        return;
    }
    AField->SetReferenceField(nullptr);
    if (!ANames.empty())
        for (Integer i = 0; i < Fields()->Count(); ++i) {
            auto* other = static_cast<TqxDBDataField*>(Fields()->Items(i));
            // A field that itself refers to another is passed over, so a new reference points
            // straight at a field that holds its own binding. Internal fields are shared only with
            // internal ones, and item fields with item fields.
            if (other == AField || other->ReferenceField() || other->GetIsInternal() != AField->GetIsInternal() ||
                !IsSameFieldName(other->FieldName(), ANames))
                continue;
            // Two items on one field share its values.
            AField->SetReferenceField(other);
            // A shared field announces changed data only; the full refresh below is for a name no
            // suitable field carries.
            Change(chData);
            return;
        }
    RefreshData(0);
}

// An unchanged name returns early, which keeps the present binding and sub-fields; RenameField
// would drop the sub-fields even for the same name.
void TqxDBDataController::ChangeFieldName(Integer AItemIndex, const String& AFieldName) {
    CheckItemRange(AItemIndex);
    TqxDBDataField* field = DBField(AItemIndex);
    if (field->FieldName() != AFieldName) RenameField(field, AFieldName, false);
}

TField* TqxDBDataController::GetItemField(Integer AItemIndex) {
    CheckItemRange(AItemIndex);
    return DBField(AItemIndex)->Field();
}

String TqxDBDataController::GetItemFieldName(Integer AItemIndex) {
    CheckItemRange(AItemIndex);
    return DBField(AItemIndex)->FieldName();
}

// A lookup field is filtered by its key fields, so two of them give a list such as
// "CityId;ZoneId", in the order GetRecordValue gives their values. An unbound item gives an empty
// name. With criteria of another class, the origin is ignored.
String TqxDBDataController::GetFilterItemFieldName(TObject* AItem) {
    auto* field = dynamic_cast<TqxDBDataField*>(Fields()->FindByItem(AItem));
    if (!field || !field->Field()) return String();
    if (field->IsLookupField()) {
        String names;
        for (Integer i = 0; i < field->FieldCount(); ++i) {
            if (i > 0) names += L';';
            names += field->Fields(i)->FieldName();
        }
        return names;
    }
    auto* criteria = dynamic_cast<TqxDBDataFilterCriteria*>(Filter());
    return GetFilterFieldName(field->Field(), !criteria || criteria->IgnoreOrigin());
}

// A lookup field's value here is its key, not the text shown: one sub-field gives the plain value,
// while two holding 7 and "A" give the array [7, "A"].
Variant TqxDBDataController::GetRecordValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    auto* field = dynamic_cast<TqxDBDataField*>(AField);
    if (!field || !field->IsLookupField() || field->FieldCount() == 0)
        return TqxCustomDataController::GetRecordValue(ARecordIndex, AField);
    if (field->FieldCount() == 1) return GetValue(ARecordIndex, field->Fields(0));
    std::vector<Variant> values;
    for (Integer i = 0; i < field->FieldCount(); ++i) values.push_back(GetValue(ARecordIndex, field->Fields(i)));
    return VarArrayOf(values);
}

Variant TqxDBDataController::GetFilterDataValue(Integer ARecordIndex, TqxCustomDataField* AField) {
    auto* field = dynamic_cast<TqxDBDataField*>(AField);
    // A lookup field whose sub-fields do not exist yet has no key to compare, so it answers Null;
    // GetRecordValue would fall back to the base value.
    if (field && field->IsLookupField() && field->FieldCount() == 0) return Null;
    if (field && field->IsLookupField()) return GetRecordValue(ARecordIndex, AField);
    return TqxCustomDataController::GetFilterDataValue(ARecordIndex, AField);
}

bool TqxDBDataController::IsProviderField(TqxCustomDataField* AField) {
    if (TqxCustomDataController::IsProviderField(AField)) return true;
    auto* field = dynamic_cast<TqxDBDataField*>(AField);
    return field && field->Field();
}

// With AExceptCurrency, a field shown in currency format counts as not stored even when the base
// says its text is.
bool TqxDBDataController::IsItemTextStored(Integer AItemIndex, bool AExceptCurrency) {
    if (!TqxCustomDataController::IsItemTextStored(AItemIndex, AExceptCurrency)) return false;
    return !(AExceptCurrency && UsesCurrencyFormat(GetItemField(AItemIndex)));
}

void TqxDBDataController::SetItemValueTypeClass(Integer AItemIndex, TqxValueTypeClass AValue) {
    CheckItemRange(AItemIndex);
    // A bound field takes its type from the data set field in BindField, so a type set from
    // outside is ignored for it.
    if (!DBField(AItemIndex)->Field()) TqxCustomDataController::SetItemValueTypeClass(AItemIndex, AValue);
}

void TqxDBDataController::UpdateField(TqxCustomDataField* AField) {
    BindField(static_cast<TqxDBDataField*>(AField), false);
}

void TqxDBDataController::FieldRemoved(TqxCustomDataField* AField) {
    // The key field can be removed by way of the field list too; a pointer kept here would be
    // deleted a second time later.
    if (AField == keyField_) keyField_ = nullptr;
    TqxCustomDataController::FieldRemoved(AField);
}

// Binding a lookup field creates sub-fields that have a name but no data set field yet. The second
// pass binds those, and reads the count anew each round because binding may add fields.
void TqxDBDataController::UpdateFields() {
    TqxCustomDataController::UpdateFields();
    for (Integer i = 0; i < Fields()->Count(); ++i) BindField(static_cast<TqxDBDataField*>(Fields()->Items(i)), true);
}

// Runs the normal binding passes with a flag that makes BindField unbind instead. The data set
// must still be assigned, since BindField returns before the unbinding without one. The guard
// lowers the flag even if a pass throws.
void TqxDBDataController::ClearBindings() {
    clearingBindings_ = true;
    TScopeExit done([&] { clearingBindings_ = false; });
    UpdateFields();
}

// Skips a field with a reference, which uses the other's binding. With ALookupOnly it handles just
// the sub-fields of lookup fields. A name not found in the data set leaves the present binding as
// it is; only ClearBindings takes it away.
void TqxDBDataController::BindField(TqxDBDataField* AField, bool ALookupOnly) {
    if (AField->ReferenceField()) return;
    if (ALookupOnly && !(AField->ParentField() && AField->ParentField()->IsLookupField())) return;
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    TField* field = nullptr;
    if (!clearingBindings_ && !AField->FieldName().empty()) {
        // Ordinary fields are searched first, then aggregate fields, so an ordinary field wins
        // when both have the name.
        field = dataSet->FindField(AField->FieldName());
        if (!field) field = dataSet->AggFields()->FindField(AField->FieldName());
    }
    if (clearingBindings_) AField->SetField(nullptr);
    if (!field) return;
    AField->SetField(field);
    const TqxValueTypeClass type = ValueTypeClassOf(field);
    const bool currency = UsesCurrencyFormat(field);
    // Stored text serves items that show it, so internal fields keep values alone.
    const bool textStored =
        AField->GetIsInternal() ? false : IsFieldFormatted(field, IsValueEditing(AField->GetIndex()));
    const bool typeChanged = AField->GetValueTypeClass() != type;
    // Storage is made anew only when type, currency flag or text storage differs, so binding again
    // to a like field keeps it. The guard ends the bracket with this block, before the item hears
    // of its new type below.
    if (typeChanged || AField->Currency != currency || AField->GetTextStored() != textStored) {
        AField->BeginRecreateData();
        TScopeExit recreated([&] { AField->EndRecreateData(); });
        AField->SetValueTypeClass(type);
        AField->Currency = currency;
        AField->SetTextStored(textStored);
    }
    if (typeChanged && !AField->GetIsInternal()) ItemValueTypeClassChanged(AField->GetIndex());
    // Sub-fields are made once, one per key name of the lookup, and reused while the binding
    // lasts. They get their names without RenameField, whose refresh would come in the middle of
    // binding.
    if (field->FieldKind() == fkLookup && AField->FieldCount() == 0) {
        TStringList names;
        SplitFieldNames(field->KeyFields(), &names);
        for (Integer i = 0; i < names.Count(); ++i) {
            auto* sub = static_cast<TqxDBDataField*>(CreateInternalField());
            AField->AddField(sub);
            sub->SetFieldNameOnly(names.Strings(i));
        }
    }
}

// Keys ---------------------------------------------------------------------------------

bool TqxDBDataController::IsGridMode() const {
    TDataSet* dataSet = DataSet();
    return dataModeController_->GridMode() && dataSet && !dataSet->IsUniDirectional() && !Provider()->LoadAllNeeded &&
           !IsPattern();
}

Integer TqxDBDataController::GridModeBufferSize() const {
    const Integer count = dataModeController_->GridModeBufferCount();
    return count != 0 ? count : GetDefaultGridModeBufferCount();
}

// Tells that key names were set, not that their fields were found; KeyFieldsBound answers that.
bool TqxDBDataController::IsKeyNavigation() { return keyField_ != nullptr && !IsGridMode(); }

bool TqxDBDataController::IsSmartRefresh() {
    return IsKeyNavigation() && !IsGridMode() && dataModeController_->SmartRefresh();
}

// The order follows the key names and must stay so: arrays of key values are matched to these
// fields by position, here and in the data set's Locate.
void TqxDBDataController::GetKeyFields(std::vector<TqxCustomDataField*>& AList) {
    AList.clear();
    if (!keyField_) return;
    if (keyField_->FieldCount() == 0) {
        AList.push_back(keyField_);
        return;
    }
    for (Integer i = 0; i < keyField_->FieldCount(); ++i) AList.push_back(keyField_->Fields(i));
}

void TqxDBDataController::GetKeyDataSetFields(std::vector<TField*>& AList) {
    AList.clear();
    std::vector<TqxCustomDataField*> keys;
    GetKeyFields(keys);
    for (TqxCustomDataField* key : keys) {
        TField* field = static_cast<TqxDBDataField*>(key)->Field();
        // Throws where KeyFieldsBound would answer false, so a caller that may run before the
        // binding asks that first, as SyncFocusedRecord does.
        if (!field) throw EqxInvalidDataControllerOperation(LoadResString(sqxKeyFieldNotFound));
        AList.push_back(field);
    }
}

bool TqxDBDataController::KeyFieldsBound() {
    std::vector<TqxCustomDataField*> keys;
    GetKeyFields(keys);
    for (TqxCustomDataField* key : keys)
        if (!static_cast<TqxDBDataField*>(key)->Field()) return false;
    return !keys.empty();
}

Variant TqxDBDataController::GetDataSetKeyValues() {
    std::vector<TField*> fields;
    GetKeyDataSetFields(fields);
    return GetFieldValues(DataSet(), fields);
}

// Gives Null without a key, the plain value for one key field and an array for several.
// FindRecordIndexByKey expects the same form.
Variant TqxDBDataController::GetRecordId(Integer ARecordIndex) {
    CheckRecordRange(ARecordIndex);
    std::vector<TqxCustomDataField*> keys;
    GetKeyFields(keys);
    if (keys.empty()) return Null;
    if (keys.size() == 1) return GetValue(ARecordIndex, keys[0]);
    std::vector<Variant> values;
    for (TqxCustomDataField* key : keys) values.push_back(GetValue(ARecordIndex, key));
    return VarArrayOf(values);
}

bool TqxDBDataController::RecordHasKey(Integer ARecordIndex, const std::vector<TqxCustomDataField*>& AKeyFields,
                                       const Variant& AKeyValues) {
    for (size_t i = 0; i < AKeyFields.size(); ++i) {
        const Variant wanted = AKeyFields.size() == 1 ? AKeyValues : AKeyValues[static_cast<Integer>(i)];
        if (!VariantsEqual(GetValue(ARecordIndex, AKeyFields[i]), wanted)) return false;
    }
    return true;
}

// The key fields are internal, which the unbound reader leaves out: this one
// reads every definition, Null where no value was set.
class TqxKeyValueReader : public TqxValueDefUnboundReader {
    QV_CLASS(TqxKeyValueReader, TqxValueDefUnboundReader)
public:
    TqxKeyValueReader() = default;
    bool SkipsDefinition(TqxValueDef*) override { return false; }
};

QV_DEFINE_CLASS(TqxKeyValueReader) {}

// Tries the hinted record, then a search in the stored values, then record by record. It gives -1
// when there is no key, when several key fields meet a value that is not an array, and when
// nothing matches.
Integer TqxDBDataController::FindRecordIndexByKey(const Variant& AKeyValues, Integer AHint) {
    std::vector<TqxCustomDataField*> keys;
    GetKeyFields(keys);
    if (keys.empty()) return -1;
    if (keys.size() > 1 && !VarIsArray(AKeyValues)) return -1;
    const Integer count = GetRecordCount();
    // The record the caller expects is tried first: usually it is the one.
    if (AHint >= 0 && AHint < count && RecordHasKey(AHint, keys, AKeyValues)) return AHint;
    TqxDataControllerKeyLocateObject locate(this);
    locate.KeyFields = keys;
    TqxKeyValueReader reader;
    bool stored = true;
    // Fills the reader with the wanted values as if they were a record. The first key field
    // without a definition ends the loop and rules out the stored search, which needs them all.
    for (size_t i = 0; i < keys.size() && stored; ++i) {
        TqxValueDef* def = keys[i]->GetValueDef();
        stored = def != nullptr;
        if (stored) reader.SetValue(def, keys.size() == 1 ? AKeyValues : AKeyValues[static_cast<Integer>(i)]);
    }
    if (stored && !IsGridMode()) {
        locate.ReadData(&reader);
        return locate.FindRecordIndex();
    }
    // In grid mode, and for key fields named while loaded (no storage until they
    // are bound), the values are read through the controller.
    for (Integer record = 0; record < count; ++record)
        if (RecordHasKey(record, keys, AKeyValues)) return record;
    return -1;
}

// Outside grid mode a missing key moves the focus to row -1, meaning none. The result tells that
// the record was found, not that the focus change went through.
bool TqxDBDataController::LocateByKey(const Variant& AKeyValues) {
    const Integer record = FindRecordIndexByKey(AKeyValues);
    if (record == -1 && IsGridMode()) {
        // Only the buffer is loaded: the data set finds the record, and the buffer follows it.
        TDataSet* dataSet = DataSet();
        if (!dataSet || !dataSet->Active()) return false;
        TqxDBDataProvider* provider = DBProvider();
        bool found;
        {
            // The inner block ends the locate bracket before SetFocusSelected runs, also when
            // Locate throws.
            provider->BeginLocate();
            TScopeExit done([&] { provider->EndLocate(); });
            found = dataSet->Locate(keyFieldNames_, AKeyValues, TLocateOptions());
        }
        if (found) SetFocusSelected(true);
        return found;
    }
    ChangeFocusedRowIndex(record == -1 ? -1 : GetRowIndexByRecordIndex(record, true));
    return record != -1;
}

// Editing and focus --------------------------------------------------------------------

void TqxDBDataController::CheckBrowseMode() {
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    const bool was = finishingEdit_;
    finishingEdit_ = true;
    TScopeExit done([&] { finishingEdit_ = was; });
    // Has edits still held in controls written to the record first; otherwise the test for
    // modifications below could miss them and cancel.
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) dataSet->UpdateRecord();
    if (DBProvider()->IsDataSetModified()) {
        // With smart refresh the notices of the post go out as it happens; otherwise they are held
        // back until the controls are enabled again.
        if (IsSmartRefresh())
            dataSet->Post();
        else {
            dataSet->DisableControls();
            TScopeExit enable([&] { dataSet->EnableControls(); });
            dataSet->Post();
        }
    } else
        Cancel();
    CheckDetailsBrowseMode();
}

// Does more than answer: in sync mode it finishes the edit and moves the data set to the record,
// and the result tells whether the focus may follow. The record being inserted is accepted at
// once, before anything could end the insertion.
bool TqxDBDataController::CanFocusRecord(Integer ARecordIndex) {
    TqxDBDataProvider* provider = DBProvider();
    if (provider->IsInserting() && ARecordIndex == provider->EditingRecordIndex()) return true;
    if (NewItemRowMode() && ARecordIndex < 0) {
        // Going to the new item row posts a pending edit, unless an insertion is already under
        // way.
        if (!provider->IsInserting()) Post();
        return true;
    }
    // From here on every way out, a throw included, ends the locate bracket and then runs
    // AfterReload, in that order.
    provider->BeginLocate();
    TScopeExit done([&] {
        provider->EndLocate();
        AfterReload();
    });
    if (IsDetailMode() && dataModeController_->SyncDetails) {
        // While the current detail is being switched, reopening here would start the same work
        // again, so the base decides.
        if (switchingDataSetCurrent_) return TqxCustomDataController::CanFocusRecord(ARecordIndex);
        ReopenDetail();
    }
    if (!provider->IsSyncMode()) return TqxCustomDataController::CanFocusRecord(ARecordIndex);
    if (ARecordIndex < 0) return false;
    TDataSet* dataSet = DataSet();
    if (IsKeyNavigation()) {
        const Variant key = GetRecordId(ARecordIndex);
        // Worked out before CheckBrowseMode, since a post may move the cursor or change the key.
        // Both key and index must agree for the Locate to be left out.
        const bool current = VariantsEqual(key, GetDataSetKeyValues()) && ARecordIndex == provider->CurrentRecordIndex;
        CheckBrowseMode();
        return current || dataSet->Locate(keyFieldNames_, key, TLocateOptions());
    }
    CheckBrowseMode();
    // Without keys the move is relative, so record order must match the data set's: from record 5
    // to record 2 is MoveBy(-3). The difference is taken after CheckBrowseMode, with the index as
    // it stands then.
    dataSet->MoveBy(ARecordIndex - provider->CurrentRecordIndex);
    return true;
}

// The base first focuses by the provider's index. With keys, the index is then checked against the
// data set's key values; if the record stands elsewhere, the index is corrected and the base runs
// again.
void TqxDBDataController::SyncFocusedRecord() {
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    TqxCustomDataController::SyncFocusedRecord();
    TqxDBDataProvider* provider = DBProvider();
    if (!provider->IsSyncMode()) return;
    if (IsPattern()) {
        // A pattern controller passes the position on to the master, but not while loading,
        // activating or with a provider busy, when positions are still changing.
        if (!IsLoading() && !provider->ActiveChanging && !AnyProviderBusy()) SyncMasterWithDetail();
        return;
    }
    // KeyFieldsBound has to come before GetDataSetKeyValues, which throws on an unbound key field.
    if (!IsKeyNavigation() || provider->IsInserting() || !KeyFieldsBound()) return;
    const Integer record = FindRecordIndexByKey(GetDataSetKeyValues(), provider->CurrentRecordIndex);
    if (record == provider->CurrentRecordIndex) return;
    // May become -1 when no loaded record has the key; the base call then works with no current
    // record.
    provider->CurrentRecordIndex = record;
    TqxCustomDataController::SyncFocusedRecord();
}

// Losing the focus leaves the marks alone. In detail mode the mark is taken from the other
// details, so that one of them counts as current.
void TqxDBDataController::FocusedRecordChanged() {
    if (GetFocusedRecordIndex() == -1) return;
    DBProvider()->DataSetCurrent = true;
    if (IsDetailMode()) ForgetDataSetCurrentOfOtherDetails();
}

void TqxDBDataController::ShiftDetailsAfterDelete(Integer ARecordIndex) {
    TqxCustomDataController::ShiftDetailsAfterDelete(ARecordIndex);
    TqxDBDataProvider* provider = DBProvider();
    // A smart refresh aimed at the deleted record has lost its target and is reset. The deleted
    // index is cleared afterwards, as the shift it was kept for is done.
    if (provider->UpdatingRecordIndex == ARecordIndex) provider->ResetSmartRefresh();
    provider->DeletedRecordIndex = -1;
}

void TqxDBDataController::DataSetStateHook() {
    if (TDataSet* dataSet = DataSet()) dataSet->Refresh();
}

void TqxDBDataController::AfterReloadHook() {
    TqxCustomDataController::AfterReloadHook();
    // Cleared before the listeners are told, so they already see the finished state.
    DBProvider()->PostLocate = false;
    DBProvider()->NotifyListeners();
}

// Fields that still need their update are refreshed before the base finishes loading. The flag is
// set last and keeps a later call from refreshing again.
void TqxDBDataController::Loaded() {
    if (!AlreadyRefreshed && DBProvider()->NeedsFieldUpdate()) RefreshData(0);
    TqxCustomDataController::Loaded();
    AlreadyRefreshed = true;
}

void TqxDBDataController::UpdateGridModeBuffer() {
    if (!IsGridMode()) return;
    // Marks the time in which the provider adjusts its buffer; the guard takes the mark away even
    // if that throws.
    bufferUpdating_ = true;
    TScopeExit done([&] { bufferUpdating_ = false; });
    DBProvider()->UpdateGridMode();
}

QV_DEFINE_CLASS(TqxDBDataController) {}

// Plain controller ----------------------------------------------------------------------

TqxDataController::TqxDataController(TPersistent* AOwner) : TqxCustomDataController(AOwner) { SetActive(true); }

QV_DEFINE_CLASS(TqxDataController) {}
