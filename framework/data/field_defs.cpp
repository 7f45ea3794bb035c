/*
 * Describes the columns of a data set and makes a field object from each description. Setters
 * report edits through Changed, and the list's Update hook then marks the definitions as current,
 * so that a later Update() does not ask the data set to supply them again. Column names are
 * compared with case ignored. CreateField reaches the data set through the owning list, so a
 * definition outside a TFieldDefs yields a field that is not attached.
 */
#include "framework/data/field_defs.h"

#include <memory>

#include "framework/data/data_set.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

TFieldDef::TFieldDef(TCollection* Collection) : TCollectionItem(Collection) {}

// The index comparison lets a definition keep its own name or change only its case, as from "id"
// to "ID".
void TFieldDef::SetName(const String& Value) {
    if (auto* defs = dynamic_cast<TFieldDefs*>(Collection())) {
        const Integer index = defs->IndexOf(Value);
        if (index >= 0 && index != Index()) DatabaseError(L"Duplicate field name '" + Value + L"'", defs->DataSet());
    }
    name_ = Value;
    Changed(false);
}

void TFieldDef::SetDataType(TFieldType Value) {
    dataType_ = Value;
    // Size 4 is also what TBCDField starts with; a size set earlier is kept.
    if (Value == ftBCD && size_ == 0) size_ = 4;
    Changed(false);
}

void TFieldDef::SetSize(Integer Value) {
    size_ = Value;
    Changed(false);
}

void TFieldDef::SetPrecision(Integer Value) {
    precision_ = Value;
    Changed(false);
}

void TFieldDef::SetRequired(bool Value) {
    required_ = Value;
    Changed(false);
}

TField* TFieldDef::CreateField(TComponent* Owner) {
    TFieldClass fieldClass = FieldClass();
    if (!fieldClass) DatabaseError(L"Field '" + name_ + L"' is of an unknown type");
    // Held here until the last setter has run, so that an exception destroys the half-made field.
    std::unique_ptr<TField> made(fieldClass.Create(Owner));
    TField* field = made.get();
    field->SetFieldName(name_);
    // Size 0 keeps the default of the field's class, except for string fields, where it replaces
    // the constructor's 20.
    if (size_ > 0 || dynamic_cast<TStringField*>(field)) field->SetSize(size_);
    field->SetRequired(required_);
    if (auto* f = dynamic_cast<TFloatField*>(field); f && precision_ > 0) f->SetPrecision(precision_);
    if (auto* f = dynamic_cast<TBCDField*>(field); f && precision_ > 0) f->SetPrecision(precision_);
    if (auto* defs = dynamic_cast<TFieldDefs*>(Collection()); defs && defs->DataSet())
        field->SetDataSet(defs->DataSet());
    return made.release();
}

void TFieldDef::Assign(TPersistent* Source) {
    if (auto* def = dynamic_cast<TFieldDef*>(Source)) {
        name_ = def->name_;
        dataType_ = def->dataType_;
        size_ = def->size_;
        precision_ = def->precision_;
        required_ = def->required_;
        Changed(false);
        return;
    }
    inherited::Assign(Source);
}

TFieldDefs::TFieldDefs(TDataSet* AOwner)
    : TOwnedCollection(AOwner, TCollectionItemClass::Of<TFieldDef>()), dataSet_(AOwner) {}

TFieldDef* TFieldDefs::Add(const String& Name, TFieldType DataType, Integer Size, bool Required) {
    // All three checks come before the item is made, so a refused definition leaves the list
    // unchanged.
    if (Name.empty()) DatabaseError(L"Field name missing", dataSet_);
    if (IndexOf(Name) >= 0) DatabaseError(L"Duplicate field name '" + Name + L"'", dataSet_);
    if (!DefaultFieldClass(DataType)) DatabaseError(L"Field '" + Name + L"' is of an unknown type", dataSet_);
    BeginUpdate();
    TFieldDef* def = nullptr;
    TScopeExit endUpdate([&] { EndUpdate(); });
    def = AddFieldDef();
    def->SetName(Name);
    def->SetDataType(DataType);
    // SetDataType has just given a BCD definition size 4, which the default argument 0 must not
    // overwrite: ftBCD with no size ends at 4, with size 2 at 2.
    if (Size != 0 || DataType != ftBCD) def->SetSize(Size);
    def->SetRequired(Required);
    return def;
}

Integer TFieldDefs::IndexOf(const String& Name) const {
    for (Integer i = 0; i < Count(); ++i)
        if (AnsiSameText(Items(i)->Name(), Name)) return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const String& Name) const {
    const Integer index = IndexOf(Name);
    if (index < 0) DatabaseError(L"Field '" + Name + L"' not found", dataSet_);
    return Items(index);
}

void TFieldDefs::Update() {
    // SetUpdated(false) makes the next call ask the data set again.
    if (dataSet_ && !updated_) dataSet_->InitFieldDefs();
    updated_ = true;
}

void TFieldDefs::Update(TCollectionItem*) {
    // Definitions changed by hand describe the data set from now on.
    updated_ = true;
}

QV_DEFINE_CLASS(TFieldDef) {
    c.Property(L"Name", &TFieldDef::Name, &TFieldDef::SetName);
    c.Property(L"DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown);
    c.Property(L"Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision).Default(0);
    c.Property(L"Required", &TFieldDef::Required, &TFieldDef::SetRequired).Default(false);
    c.Property(L"Size", &TFieldDef::Size, &TFieldDef::SetSize).Default(0);
}

QV_DEFINE_CLASS(TFieldDefs) {}
