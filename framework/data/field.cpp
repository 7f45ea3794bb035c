/*
 * Gives fields their conversions, texts and properties, and keeps the ordered field list of a data
 * set. A field stores no record value itself: GetData and SetData pass through to the data set,
 * which picks the record buffer. The typed getters, DisplayText and Text build on GetAsVariant,
 * while SetText without a handler goes through SetAsStringValue, SetAsVariant and ConvertValue to
 * SetData. Owner, name, kind and size can change only while the data set is closed. Display
 * properties may change at any time and are announced through PropertyChanged.
 */
#include "framework/data/field.h"

#include <algorithm>

#include "framework/data/data_set.h"
#include "framework/rtl/strings.h"

void DatabaseError(const String& Message, TComponent* Component) {
    if (Component && !Component->Name().empty()) throw EDatabaseError(Component->Name() + L": " + Message);
    throw EDatabaseError(Message);
}

String ExtractFieldName(const String& Fields, Integer& Pos) {
    if (Pos < 1) Pos = 1;
    const auto start = static_cast<size_t>(Pos - 1);
    if (start >= Fields.size()) {
        // Nothing is left: the result is empty and Pos rests just past the text, so further calls
        // give the same answer.
        Pos = static_cast<Integer>(Fields.size()) + 1;
        return String();
    }
    size_t end = Fields.find(L';', start);
    if (end == String::npos) end = Fields.size();
    // One step turns the index into a 1-based position, the other skips the ";". For "Id;Name",
    // Pos 1 returns "Id" and sets Pos to 4; the next call returns "Name" and sets it to 9, past
    // the end.
    Pos = static_cast<Integer>(end) + 2;
    // Two separators in a row give an empty name in mid-list, so the end of the list shows in Pos,
    // not in the result.
    return Trim(Fields.substr(start, end - start));
}

// ---- TField ----

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
    // Both data sets hold a pointer to this field and must drop it before the field is gone.
    if (dataSet_) dataSet_->RemoveField(this);
    if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
}

void TField::SetDataSet(TDataSet* Value) {
    if (Value == dataSet_) return;
    // Both data sets are checked before anything changes, so an open one raises its error while
    // the field is still in its old place.
    if (Value) Value->CheckInactive();
    if (dataSet_) {
        dataSet_->CheckInactive();
        dataSet_->RemoveField(this);
    }
    if (Value) Value->AddField(this);
}

void TField::SetFieldName(const String& Value) {
    if (dataSet_) {
        dataSet_->CheckInactive();
        TField* other = dataSet_->Fields()->FindField(Value);
        // Names are compared without regard to case. Finding this same field is allowed, so a
        // field can change the case of its own name.
        if (other && other != this) DatabaseError(L"Duplicate field name '" + Value + L"'", dataSet_);
    }
    fieldName_ = Value;
    PropertyChanged(true);
}

void TField::SetFieldKind(TFieldKind Value) {
    if (Value == fieldKind_) return;
    if (dataSet_) dataSet_->CheckInactive();
    // An aggregate lives in the data set's aggregate list, every other kind in Fields.
    TDataSet* owner = dataSet_;
    if (owner && (Value == fkAggregate || fieldKind_ == fkAggregate)) {
        // The field leaves under its old kind and enters under the new one, since the kind decides
        // which list holds it. owner keeps the pointer, so AddField does not depend on dataSet_
        // after the removal.
        owner->RemoveField(this);
        fieldKind_ = Value;
        owner->AddField(this);
    } else {
        fieldKind_ = Value;
    }
}

void TField::SetSize(Integer Value) {
    if (dataSet_) dataSet_->CheckInactive();
    size_ = Value;
}

// Gives -1 without a data set, and also for a field that is not in Fields, such as an aggregate.
Integer TField::Index() const { return dataSet_ ? dataSet_->Fields()->IndexOf(const_cast<TField*>(this)) : -1; }

void TField::SetIndex(Integer Value) {
    if (!dataSet_) return;
    auto& list = dataSet_->Fields()->list_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The clamp uses the size after the removal. In a list of 4 fields, Value 9 becomes 3, which
    // puts the field last.
    Value = std::clamp<Integer>(Value, 0, static_cast<Integer>(list.size()));
    list.insert(list.begin() + Value, this);
    PropertyChanged(true);
}

void TField::SetDisplayLabel(const String& Value) {
    // A label equal to the field name is kept as empty, meaning the field has no label of its own.
    displayLabel_ = Value == fieldName_ ? String() : Value;
    PropertyChanged(true);
}

void TField::SetDisplayWidth(Integer Value) {
    displayWidth_ = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
    alignment_ = Value;
    PropertyChanged(false);
}

void TField::SetVisible(bool Value) {
    visible_ = Value;
    PropertyChanged(true);
}

void TField::SetEditMask(const String& Value) {
    editMask_ = Value;
    PropertyChanged(false);
}

void TField::SetReadOnly(bool Value) {
    readOnly_ = Value;
    PropertyChanged(false);
}

void TField::SetLookupDataSet(TDataSet* Value) {
    // A field cannot look values up in the data set it belongs to.
    if (Value && Value == dataSet_) DatabaseError(L"Circular datalinks are not allowed", this);
    if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
    lookupDataSet_ = Value;
    // Asks to be told when the lookup data set is destroyed; Notification then clears the pointer.
    if (Value) Value->FreeNotification(this);
}

void TField::PropertyChanged(bool LayoutAffected) {
    // A layout change makes links rebuild more than a data change does, so setters pass true only
    // where names, order, labels, width or visibility change. A closed data set sends nothing.
    if (dataSet_ && dataSet_->Active()) dataSet_->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

bool TField::CanModify() const {
    if (readOnly_ || !dataSet_ || !dataSet_->CanModify()) return false;
    switch (fieldKind_) {
    case fkData:
    case fkInternalCalc: return true;
    // A lookup field takes its value from its key fields, so it can be modified only if every one
    // of them can.
    case fkLookup: {
        std::vector<TField*> keys;
        try {
            dataSet_->GetFieldList(keys, keyFields_);
        } catch (const EDatabaseError&) {
            // A key name that cannot be resolved makes the field unmodifiable instead of raising
            // an error.
            return false;
        }
        // The test for an empty list is needed because all_of is true for no elements.
        return !keys.empty() && std::all_of(keys.begin(), keys.end(), [](TField* f) { return f->CanModify(); });
    }
    default: return false;
    }
}

// Refuses control characters such as tab (9) and carriage return (13).
bool TField::IsValidChar(WideChar Ch) const { return Ch >= L' '; }

bool TField::IsNull() const {
    const Variant v = GetAsVariant();
    return v.IsNull() || v.IsEmpty();
}

Variant TField::GetData() const {
    if (!dataSet_) DatabaseError(L"Field '" + DisplayName() + L"' has no dataset");
    return dataSet_->ReadField(this);
}

void TField::SetData(const Variant& Value) {
    if (!dataSet_) DatabaseError(L"Field '" + DisplayName() + L"' has no dataset");
    dataSet_->WriteField(this, Value);
}

Variant TField::GetAsVariant() const {
    Variant v = GetData();
    // An unassigned value becomes Null here, so the getters below need to test only IsNull.
    return v.IsEmpty() ? Null : v;
}

void TField::SetAsVariant(const Variant& Value) { SetData(ConvertValue(Value)); }

Variant TField::OldValue() const {
    if (!dataSet_) DatabaseError(L"Field '" + DisplayName() + L"' has no dataset");
    return dataSet_->OldFieldValue(this);
}

Variant TField::ConvertValue(const Variant& Value) const { return Value.IsEmpty() ? Null : Value; }

String TField::GetAsString() const {
    const Variant v = GetAsVariant();
    return v.IsNull() ? String() : VarToStr(v);
}

void TField::SetAsStringValue(const String& Value) {
    // Empty text is stored as Null, so clearing a field's text clears its value.
    if (Value.empty())
        SetAsVariant(Null);
    else
        SetAsVariant(Variant(Value));
}

String TField::FormatText(const Variant& Value, bool) const { return VarToStr(Value); }

[[noreturn]] void TField::ConversionError(const String& TypeName) const {
    DatabaseError(L"'" + DisplayName() + L"' cannot be converted to " + TypeName);
}

[[noreturn]] void TField::InvalidValue(const String& Text) const {
    DatabaseError(L"'" + Text + L"' is not a valid value for field '" + DisplayName() + L"'");
}

Integer TField::AsInteger() const {
    const Variant v = GetAsVariant();
    // Null reads as zero; callers that must tell the two apart use IsNull. The other typed getters
    // follow the same pattern, each with its own neutral value.
    if (v.IsNull()) return 0;
    try {
        return v.AsInteger();
    } catch (const EVariantError&) {
        // The variant error becomes an EDatabaseError that names the field, so callers have one
        // error type to handle.
        ConversionError(L"Integer");
    }
}

double TField::AsFloat() const {
    const Variant v = GetAsVariant();
    if (v.IsNull()) return 0;
    try {
        return v.AsDouble();
    } catch (const EVariantError&) {
        ConversionError(L"Float");
    }
}

::Currency TField::AsCurrency() const {
    const Variant v = GetAsVariant();
    if (v.IsNull()) return ::Currency();
    try {
        return v.AsCurrency();
    } catch (const EVariantError&) {
        ConversionError(L"Currency");
    } catch (const EMathError&) {
        // A math error during the conversion is reported just like a variant error.
        ConversionError(L"Currency");
    }
}

TDateTime TField::AsDateTime() const {
    const Variant v = GetAsVariant();
    if (v.IsNull()) return 0;
    try {
        return v.AsDateTime();
    } catch (const EVariantError&) {
        ConversionError(L"DateTime");
    }
}

bool TField::AsBoolean() const {
    const Variant v = GetAsVariant();
    if (v.IsNull()) return false;
    try {
        return v.AsBoolean();
    } catch (const EVariantError&) {
        ConversionError(L"Boolean");
    }
}

String TField::DisplayText() const {
    String text;
    if (onGetText_.Assigned()) {
        // A handler replaces the formatting entirely and runs for null values too. The last
        // argument is true for display and false for the text to edit, as in Text.
        onGetText_(const_cast<TField*>(this), text, true);
        return text;
    }
    const Variant v = GetAsVariant();
    return v.IsNull() ? String() : FormatText(v, true);
}

String TField::Text() const {
    String text;
    if (onGetText_.Assigned()) {
        onGetText_(const_cast<TField*>(this), text, false);
        return text;
    }
    const Variant v = GetAsVariant();
    return v.IsNull() ? String() : FormatText(v, false);
}

void TField::SetText(const String& Value) {
    // An assigned handler takes over completely: nothing is stored unless it does so itself.
    if (onSetText_.Assigned())
        onSetText_(this, Value);
    else
        SetAsStringValue(Value);
}

void TField::FocusControl() {
    if (!dataSet_ || !dataSet_->Active()) return;
    // The event carries the address of this local pointer, so receivers may use it only while
    // DataEvent runs.
    TField* field = this;
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&field));
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Drops the pointer when the lookup data set is removed, so the destructor does not call into
    // a destroyed object.
    if (Operation == opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

TComponent* TField::GetParentComponent() { return dataSet_; }

void TField::SetParentComponent(TComponent* Value) {
    // A parent that is not a data set, or is null, is ignored and the field stays where it is.
    if (auto* ds = dynamic_cast<TDataSet*>(Value)) SetDataSet(ds);
}

// ---- TFields ----

TField* TFields::Fields(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return list_[static_cast<size_t>(Index)];
}

TField* TFields::FindField(const String& FieldName) const {
    // Ignores case and returns the first match in list order, or null; FieldByName raises an error
    // instead.
    for (TField* f : list_)
        if (AnsiSameText(f->FieldName(), FieldName)) return f;
    return nullptr;
}

TField* TFields::FieldByName(const String& FieldName) const {
    TField* f = FindField(FieldName);
    if (!f) DatabaseError(L"Field '" + FieldName + L"' not found", dataSet_);
    return f;
}

Integer TFields::IndexOf(TField* Field) const {
    auto it = std::find(list_.begin(), list_.end(), Field);
    return it == list_.end() ? -1 : static_cast<Integer>(it - list_.begin());
}

void TFields::Add(TField* Field) {
    // A field already listed keeps its place and is not added twice.
    if (IndexOf(Field) < 0) list_.push_back(Field);
}

void TFields::Remove(TField* Field) {
    auto it = std::find(list_.begin(), list_.end(), Field);
    // Only the pointer leaves the list; the field object is not destroyed.
    if (it != list_.end()) list_.erase(it);
}

void TFields::GetFieldNames(std::vector<String>& Names) const {
    Names.clear();
    for (TField* f : list_) Names.push_back(f->FieldName());
}

QV_DEFINE_CLASS(TFields) {}

// Registers the published properties. Loading goes through the same setters as code does, so their
// checks and notifications apply there too.
QV_DEFINE_CLASS(TField) {
    c.Property(L"Alignment", &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
    // The label is stored only when it differs from the field name.
    c.Property(L"DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel).StoredBy<TField>([](TField* f) {
        return f->DisplayLabel() != f->FieldName();
    });
    c.Property(L"DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth).Stored(&TField::IsDisplayWidthStored);
    c.Property(L"EditMask", &TField::EditMask, &TField::SetEditMask);
    c.Property(L"FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
    c.Property(L"FieldName", &TField::FieldName, &TField::SetFieldName);
    c.Property(L"KeyFields", &TField::KeyFields, &TField::SetKeyFields);
    // Lookup is never stored, whatever its value.
    c.Property(L"Lookup", &TField::Lookup, &TField::SetLookup).Default(false).Stored(false);
    c.Property(L"LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
    c.Property(L"LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
    c.Property(L"LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
    c.Property(L"Origin", &TField::Origin, &TField::SetOrigin);
    c.Property(L"ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
    c.Property(L"Required", &TField::Required, &TField::SetRequired).Default(false);
    c.Property(L"Visible", &TField::Visible, &TField::SetVisible).Default(true);
    c.Property(L"OnChange", &TField::OnChange, &TField::SetOnChange);
    c.Property(L"OnGetText", &TField::OnGetText, &TField::SetOnGetText);
    c.Property(L"OnSetText", &TField::OnSetText, &TField::SetOnSetText);
    c.Property(L"OnValidate", &TField::OnValidate, &TField::SetOnValidate);
}
