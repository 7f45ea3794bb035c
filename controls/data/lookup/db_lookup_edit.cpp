// TqxCustomDBLookupEditProperties, TqxCustomDBLookupEditLookupData and TqxCustomDBLookupEdit.
#include "controls/data/lookup/db_lookup_edit.h"

#include <set>

#include "controls/data/db/db_edit_defaults.h"
#include "controls/data/db/db_fields.h"
#include "controls/data/lookup/lookup_texts.h"
#include "controls/foundation/shared_classes.h"
#include "framework/data/data_link.h"
#include "framework/data/data_set.h"
#include "framework/data/field.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

// --- TqxCustomDBLookupEditProperties -------------------------------------------------

TqxCustomDBLookupEditProperties::TqxCustomDBLookupEditProperties(TPersistent* AOwner)
    : TqxCustomLookupEditProperties(AOwner) {}

TqxCustomDBLookupEditProperties::~TqxCustomDBLookupEditProperties() {
    // The watch goes before the source, so LookupFieldFreed cannot be called while the source is
    // being destroyed. Left to the declaration order, the members would go the other way round.
    lookupFieldWatch_.reset();
    lookupSource_.reset();
}

void TqxCustomDBLookupEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomDBLookupEditProperties*>(Source);
    if (!source) {
        TqxCustomLookupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    // Key fields defined by a lookup field are left alone; SetKeyFieldNames would raise for them.
    if (!IsDefinedByLookup()) SetKeyFieldNames(source->KeyFieldNames());
    SetListFieldNames(source->ListFieldNames());
    SetGridMode(source->GridMode());
    TqxCustomLookupEditProperties::Assign(Source);
}

String TqxCustomDBLookupEditProperties::KeyFieldNames() {
    TqxDBDataController* controller = GetDBListDataController();
    return controller ? controller->KeyFieldNames() : String();
}

void TqxCustomDBLookupEditProperties::SetKeyFieldNames(const String& Value) {
    CheckNotDefinedByLookup();
    if (TqxDBDataController* controller = GetDBListDataController()) controller->SetKeyFieldNames(Value);
}

String TqxCustomDBLookupEditProperties::ListFieldNames() {
    String names;
    for (Integer i = 0; i < GetListColumnCount(); ++i) {
        // Columns on Name and City give "Name;City"; no columns give an empty string.
        if (i > 0) names += L';';
        names += GetColumnFieldName(i);
    }
    return names;
}

void TqxCustomDBLookupEditProperties::SetListFieldNames(const String& Value) {
    // The names are read back from the columns for the comparison, not taken from Value, because
    // EnsureResultColumn may add a column that Value does not name. The column update is closed
    // before Changed runs.
    const String previous = ListFieldNames();
    {
        BeginColumnUpdate();
        TScopeExit end([this] { EndColumnUpdate(); });
        SetColumnsFromFieldNames(Value);
        EnsureResultColumn();
        ListColumnsChanged();
    }
    if (previous != ListFieldNames()) Changed();
}

void TqxCustomDBLookupEditProperties::SetGridMode(bool Value) {
    if (gridMode_ == Value) return;
    gridMode_ = Value;
    // GetDisplayTextByKey uses the cache unchecked whenever grid mode is on, so the flag and the
    // cache must change together, before Changed is called.
    if (gridMode_)
        lookupCache_ = std::make_unique<TqxLookupList>();
    else
        lookupCache_.reset();
    Changed();
}

TField* TqxCustomDBLookupEditProperties::EditedField() {
    auto* provider = dynamic_cast<TqxCustomDBEditDefaultValuesProvider*>(DefaultValuesProvider());
    return provider ? provider->Field() : nullptr;
}

bool TqxCustomDBLookupEditProperties::IsBoundToLookupField() {
    TField* field = EditedField();
    // A field under destruction counts as unbound, so RebindLookupField lets go of it instead of
    // binding to it again.
    return field && field->FieldKind() == fkLookup && !field->ComponentState().Contains(csDestroying);
}

void TqxCustomDBLookupEditProperties::SetLookupField(TField* AField) {
    // Binding the same field again does nothing, which also stops the recursion through Changed
    // and RebindLookupField.
    if (AField == lookupField_) return;
    if (!AField) {
        lookupFieldWatch_.reset();
        lookupSource_.reset();
        lookupField_ = nullptr;
        return;
    }
    if (!lookupSource_) lookupSource_ = std::make_unique<TDataSource>(nullptr);
    // A new watch replaces the old one, so a field bound earlier no longer reports here.
    lookupFieldWatch_ = std::make_unique<TqxFreeNotificator>(nullptr);
    lookupFieldWatch_->OnFreeNotification =
        TEvent<void(TComponent*)>(this, &TqxCustomDBLookupEditProperties::LookupFieldFreed);
    lookupFieldWatch_->AddSender(AField);
    // Stored before the controller is configured: SetListFieldNames below may call Changed, which
    // comes back here through RebindLookupField and has to find the field already bound.
    lookupField_ = AField;
    lookupSource_->SetDataSet(AField->LookupDataSet());
    TqxDBDataController* controller = GetDBListDataController();
    if (!controller) return;
    // Lets the setters for the key fields and the list field index pass CheckNotDefinedByLookup,
    // which refuses them for a bound field otherwise. The scope exit clears the flag even when one
    // of them raises.
    configuring_ = true;
    TScopeExit done([this] { configuring_ = false; });
    controller->SetDataSource(lookupSource_.get());
    // Columns already set up are kept when one of them shows the result field; otherwise the list
    // is rebuilt with that field alone.
    if (GetColumnIndexByFieldName(AField->LookupResultField()) == -1) SetListFieldNames(AField->LookupResultField());
    SetKeyFieldNames(AField->LookupKeyFields());
    SetListFieldIndexValue(0);
}

void TqxCustomDBLookupEditProperties::LookupFieldFreed(TComponent*) {
    // The watch goes with the binding; the field itself is gone.
    lookupField_ = nullptr;
    // Released here because SetLookupField(nullptr) returns at once when lookupField_ is already
    // null.
    lookupSource_.reset();
    RebindLookupField();
}

void TqxCustomDBLookupEditProperties::RebindLookupField() {
    // Binding comes before the circularity check, since the check reads the data source that the
    // binding gives to the controller.
    SetLookupField(IsBoundToLookupField() ? EditedField() : nullptr);
    CheckCircularDataLink();
}

void TqxCustomDBLookupEditProperties::CheckCircularDataLink() {
    TqxDBDataController* controller = GetDBListDataController();
    if (!IsBoundToLookupField() || !controller || !controller->DataSource()) return;
    if (IsDataSetInMasterChain(controller->DataSource(), EditedField()->DataSet()))
        DatabaseError(LoadResString(sqxLookupCircularDataLink));
}

bool TqxCustomDBLookupEditProperties::IsDataSetInMasterChain(TDataSource* ASource, TDataSet* ADataSet) {
    TDataSet* target = ASource ? ASource->DataSet() : nullptr;
    std::set<TDataSet*> seen;
    // Walks from the data set up through its masters. If items have orders as master and orders
    // have customers, a list on customers is found at the third step. The data set itself counts
    // as the first link, so a list on the edited data set is circular as well.
    for (TDataSet* current = ADataSet; current;) {
        if (current == target) return true;
        // Without this test, a chain running from A to B and back to A would never end when the
        // target is not in it.
        if (!seen.insert(current).second) DatabaseError(LoadResString(sqxLookupCircularDataLink));
        TDataSource* master = current->GetDataSource();
        current = master ? master->DataSet() : nullptr;
    }
    return false;
}

void TqxCustomDBLookupEditProperties::EnsureResultColumn() {
    // This runs again on later changes, so an override of AddColumnForFieldName also gets names
    // that already have a column.
    if (IsBoundToLookupField() && lookupField_) AddColumnForFieldName(lookupField_->LookupResultField());
}

void TqxCustomDBLookupEditProperties::Changed() {
    // The steps below can call Changed themselves, for example through SetListFieldNames. Such a
    // nested call skips the preparation and goes straight to the inherited notification.
    if (!preparingChange_) {
        preparingChange_ = true;
        TScopeExit done([this] { preparingChange_ = false; });
        // Cached texts may belong to another list field or data set after the change, so they are
        // read afresh on demand.
        if (lookupCache_) lookupCache_->ClearPairs();
        if (TqxDBDataController* controller = GetDBListDataController())
            controller->DataModeController()->SetGridMode(gridMode_);
        RebindLookupField();
        EnsureResultColumn();
    }
    TqxCustomLookupEditProperties::Changed();
}

void TqxCustomDBLookupEditProperties::ClearDefaultValuesProvider() {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomLookupEditProperties::ClearDefaultValuesProvider();
    // Makes RebindLookupField run again, so the lookup binding follows the provider just cleared.
    // The update lock holds both steps together.
    Changed();
}

void TqxCustomDBLookupEditProperties::CheckNotDefinedByLookup() {
    if (!configuring_ && IsDefinedByLookup()) DatabaseError(LoadResString(sqxLookupPropertyDefinedByField));
}

Byte TqxCustomDBLookupEditProperties::GetDataValueKind(bool AEditFocused) {
    if (IsBoundToLookupField()) return AEditFocused ? 2 : 1;
    return TqxCustomLookupEditProperties::GetDataValueKind(AEditFocused);
}

TField* TqxCustomDBLookupEditProperties::ListField() {
    const Integer item = GetListItemIndex();
    return item == -1 ? nullptr : GetColumnField(item);
}

TAlignment TqxCustomDBLookupEditProperties::GetDefaultHorzAlignment() {
    if (TField* field = ListField()) return field->Alignment();
    return TqxCustomLookupEditProperties::GetDefaultHorzAlignment();
}

Integer TqxCustomDBLookupEditProperties::GetDefaultMaxLength() {
    if (TField* field = ListField()) return field->Size();
    return TqxCustomLookupEditProperties::GetDefaultMaxLength();
}

bool TqxCustomDBLookupEditProperties::GetIncrementalFiltering() {
    // In grid mode only a window of the data set is loaded, so filtering the loaded records would
    // miss the rest.
    return !gridMode_ && TqxCustomLookupEditProperties::GetIncrementalFiltering();
}

Variant TqxCustomDBLookupEditProperties::GetNullKey() {
    const Integer count = GetFieldNameCount(KeyFieldNames());
    if (count <= 1) return Null;
    // One Null per key field: a key of two fields gives an array of two Nulls, a single field a
    // plain Null.
    return VarArrayOf(std::vector<Variant>(static_cast<size_t>(count), Null));
}

Variant TqxCustomDBLookupEditProperties::GetKeyByRecordIndex(Integer ARecordIndex) {
    TqxDBDataController* controller = GetDBListDataController();
    if (!controller || ARecordIndex == -1) return GetNullKey();
    return controller->GetRecordId(ARecordIndex);
}

Integer TqxCustomDBLookupEditProperties::GetRecordIndexByKey(const Variant& AKey) {
    TqxDBDataController* controller = GetDBListDataController();
    if (!controller) return -1;
    try {
        return controller->FindRecordIndexByKey(AKey);
    } catch (const EVariantError&) {
        // A key whose value cannot be converted for the comparison counts as not found.
        return -1;
    }
}

void TqxCustomDBLookupEditProperties::LockDataChange() {
    TqxCustomLookupEditProperties::LockDataChange();
    // Only locks taken in grid mode begin a locate, and they are counted so that the unlock can
    // match them.
    if (TqxDBDataController* controller = GetDBListDataController(); controller && gridMode_) {
        controller->BeginLocate();
        ++gridModeLockCount_;
    }
}

void TqxCustomDBLookupEditProperties::UnlockDataChange() {
    // Tests the count and not the current mode. If grid mode is switched off between lock and
    // unlock, the count is still 1, so the locate is ended and the count returns to 0. The
    // inherited lock, taken first, is released last.
    if (TqxDBDataController* controller = GetDBListDataController(); controller && gridModeLockCount_ > 0) {
        controller->EndLocate();
        --gridModeLockCount_;
    }
    TqxCustomLookupEditProperties::UnlockDataChange();
}

Integer TqxCustomDBLookupEditProperties::FindByText(Integer AItemIndex, const String& AText, bool APartial) {
    if (!gridMode_) return TqxCustomLookupEditProperties::FindByText(AItemIndex, AText, APartial);
    TqxDBDataController* controller = GetDBListDataController();
    TDataSet* dataSet = controller ? controller->DataSet() : nullptr;
    // A closed data set or a column index out of range gives -1 before anything is locked or
    // moved.
    if (!dataSet || !dataSet->Active() || AItemIndex < 0 || AItemIndex >= GetListColumnCount()) return -1;
    LockDataChange();
    TScopeExit unlock([this] { UnlockDataChange(); });
    try {
        TLocateOptions options{loCaseInsensitive};
        // With a partial key "ber" finds "Berlin"; without it the whole value must match, though
        // case is still ignored.
        if (APartial) options += loPartialKey;
        if (!dataSet->Locate(GetColumnFieldName(AItemIndex), Variant(AText), options)) return -1;
        // Locate moves the data set itself, so the result is the record the controller has focused
        // afterwards, not a search position.
        return controller->GetFocusedRecordIndex();
    } catch (const EVariantError&) {
        return -1;
    } catch (const EDatabaseError&) {
        return -1;
    }
}

String TqxCustomDBLookupEditProperties::GetDisplayTextByKey(const Variant& AKey) {
    const Integer item = GetListItemIndex();
    TqxDBDataController* controller = GetDBListDataController();
    if (item == -1 || !controller) return String();
    if (!gridMode_) {
        // Outside grid mode the records are in the controller, so the text is read from there and
        // the cache is not used.
        const Integer record = GetRecordIndexByKey(AKey);
        return record == -1 ? String() : controller->GetDisplayTextByItem(record, item);
    }
    // On a miss, the place from FindKey is handed to InsertPair below, so nothing in between may
    // change the cache.
    Integer place = 0;
    if (lookupCache_->FindKey(AKey, place)) return lookupCache_->PairAt(place).DisplayText;
    String text;
    {
        // The lock covers the move of the data set and is released at the end of this block,
        // before the text is cached.
        LockDataChange();
        TScopeExit unlock([this] { UnlockDataChange(); });
        TDataSet* dataSet = controller->DataSet();
        TField* field = ListField();
        if (dataSet && dataSet->Active() && field) {
            try {
                if (dataSet->Locate(KeyFieldNames(), AKey, TLocateOptions())) text = field->AsString();
            } catch (const EVariantError&) {
            } catch (const EDatabaseError&) {
            }
        }
    }
    // An empty text from a failed search is cached too, so an unknown key costs one Locate and is
    // then answered from the cache until the next change empties it.
    lookupCache_->InsertPair(place, AKey, text);
    return text;
}

bool TqxCustomDBLookupEditProperties::IsKeyListField() {
    const String names = KeyFieldNames();
    TqxDBDataController* controller = GetDBListDataController();
    TDataSet* dataSet = controller ? controller->DataSet() : nullptr;
    // A key of several fields cannot be the one list field, so the answer is false without looking
    // any further.
    if (GetFieldNameCount(names) != 1 || !dataSet) return false;
    TField* field = dataSet->FindField(Trim(names));
    return field && field == ListField();
}

Integer TqxCustomDBLookupEditProperties::GetListFieldIndex() {
    // Bound, the list shows the lookup field's result column.
    if (IsBoundToLookupField() && lookupField_) {
        const Integer index = GetColumnIndexByFieldName(lookupField_->LookupResultField());
        // When the result field has no column, the inherited index is used instead.
        if (index != -1) return index;
    }
    return TqxCustomLookupEditProperties::GetListFieldIndex();
}

void TqxCustomDBLookupEditProperties::SetListFieldIndexValue(Integer Value) {
    // While bound, only SetLookupField gets past this check, as it sets the configuring flag
    // before passing 0.
    CheckNotDefinedByLookup();
    TqxCustomLookupEditProperties::SetListFieldIndexValue(Value);
}

TClass TqxCustomDBLookupEditProperties::GetLookupDataClass() const {
    return TqxCustomDBLookupEditLookupData::StaticClass();
}

TqxEditControlClass TqxCustomDBLookupEditProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxCustomDBLookupEdit>();
}

QV_DEFINE_CLASS(TqxCustomDBLookupEditProperties) {
    using P = TqxCustomDBLookupEditProperties;
    c.Declare(L"KeyFieldNames", &P::KeyFieldNames, &P::SetKeyFieldNames);
    c.Declare(L"ListFieldNames", &P::ListFieldNames, &P::SetListFieldNames);
    c.Declare(L"GridMode", &P::GridMode, &P::SetGridMode).Default(false);
}

// --- TqxCustomDBLookupEditLookupData ---------------------------------------------------

void TqxCustomDBLookupEditLookupData::MoveListToCurrentKey() {
    auto* properties = dynamic_cast<TqxCustomDBLookupEditProperties*>(ActiveProperties());
    TqxDBDataController* controller = properties ? properties->GetDBListDataController() : nullptr;
    if (!controller) return;
    properties->LockDataChange();
    // The lock keeps the move inside a locate in grid mode; the scope exit releases it on each way
    // out.
    TScopeExit unlock([&] { properties->UnlockDataChange(); });
    try {
        // Variant and data set errors end here, so a key that cannot be searched for does not
        // disturb the caller.
        controller->LocateByKey(CurrentKey());
    } catch (const EVariantError&) {
    } catch (const EDatabaseError&) {
    }
}

QV_DEFINE_CLASS(TqxCustomDBLookupEditLookupData) { c.Constructor<TPersistent*>(); }

// --- TqxCustomDBLookupEdit ---------------------------------------------------------------

TqxCustomDBLookupEdit::TqxCustomDBLookupEdit(TComponent* AOwner)
    : TqxCustomDBLookupEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomDBLookupEditProperties>()) {}

// For descendants with properties of their own. APropertiesClass must descend from
// TqxCustomDBLookupEditProperties, because ActiveProperties casts to it without a check.
TqxCustomDBLookupEdit::TqxCustomDBLookupEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomLookupEdit(AOwner, APropertiesClass) {}

bool TqxCustomDBLookupEdit::IsValidChar(WideChar AChar) {
    TqxCustomDBLookupEditProperties* properties = ActiveProperties();
    const Integer item = properties->GetListItemIndex();
    TField* field = item == -1 ? nullptr : properties->GetColumnField(item);
    // The list field decides which characters may be typed; without one, every character is
    // accepted.
    return field ? field->IsValidChar(AChar) : true;
}

QV_DEFINE_CLASS(TqxCustomDBLookupEdit) {}
