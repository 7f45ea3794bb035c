/*
 * Guards the settings and the opening of an in-memory record set, publishes its properties and
 * registers the data classes by name. Cursor and lock type pass through CheckInactive before they
 * change, since CanModify and IsUniDirectional answer straight from them. CreateDataSet insists on
 * a source of columns, drops the old records and opens; OpenCursor makes its own check for
 * definitions before the base class takes over.
 */
#include "framework/data/record_set.h"

#include "framework/data/data_link.h"
#include "framework/rtl/units.h"

TADODataSet::TADODataSet(TComponent* AOwner) : TDataSet(AOwner) {}

void TADODataSet::SetCursorType(TCursorType Value) {
    CheckInactive();
    cursorType_ = Value;
}

void TADODataSet::SetLockType(TADOLockType Value) {
    CheckInactive();
    lockType_ = Value;
}

void TADODataSet::CreateDataSet() {
    CheckInactive();
    // Only fkData fields count as columns: with no definitions and two fields of other kinds the
    // flag stays false and the call raises.
    bool hasDataFields = false;
    for (Integer i = 0; i < Fields()->Count(); ++i)
        if (Fields()->Fields(i)->FieldKind() == fkData) hasDataFields = true;
    if (FieldDefs()->Count() == 0 && !hasDataFields)
        DatabaseError(L"Cannot create a record set without field definitions", this);
    // Comes after the checks, so a refused call keeps the records, and before Open, so the set
    // opens empty.
    ClearRecords();
    Open();
}

void TADODataSet::OpenCursor() {
    if (FieldDefs()->Count() == 0) DatabaseError(L"Cannot open a record set without field definitions", this);
    inherited::OpenCursor();
}

// The order of these lines is the order in which the properties are enumerated and streamed.
QV_DEFINE_CLASS(TADODataSet) {
    c.Publish({L"Active", L"AutoCalcFields", L"FieldDefs", L"Filter", L"Filtered", L"FilterOptions"});
    c.Publish({L"BeforeOpen", L"AfterOpen", L"BeforeClose", L"AfterClose", L"BeforeInsert", L"AfterInsert"});
    c.Publish({L"BeforeEdit", L"AfterEdit", L"BeforePost", L"AfterPost", L"BeforeCancel", L"AfterCancel"});
    c.Publish({L"BeforeDelete", L"AfterDelete", L"BeforeScroll", L"AfterScroll", L"BeforeRefresh"});
    c.Publish({L"AfterRefresh", L"OnCalcFields", L"OnDeleteError", L"OnEditError", L"OnFilterRecord"});
    c.Publish({L"OnNewRecord", L"OnPostError"});
    c.Property(L"CommandText", &TADODataSet::CommandText, &TADODataSet::SetCommandText);
    // The defaults here and on LockType repeat the member initializers in the class; change both
    // together.
    c.Property(L"CursorType", &TADODataSet::CursorType, &TADODataSet::SetCursorType).Default(ctStatic);
    c.Property(L"LockType", &TADODataSet::LockType, &TADODataSet::SetLockType).Default(ltBatchOptimistic);
}

// Classes that form files name without code naming them.
static void StartData() {
    RegisterClasses({TADODataSet::StaticClass(),        TDataSource::StaticClass(),      TFieldDef::StaticClass(),
                     TStringField::StaticClass(),       TWideStringField::StaticClass(), TSmallintField::StaticClass(),
                     TIntegerField::StaticClass(),      TWordField::StaticClass(),       TAutoIncField::StaticClass(),
                     TLargeintField::StaticClass(),     TFloatField::StaticClass(),      TCurrencyField::StaticClass(),
                     TBCDField::StaticClass(),          TFMTBCDField::StaticClass(),     TBooleanField::StaticClass(),
                     TDateField::StaticClass(),         TTimeField::StaticClass(),       TDateTimeField::StaticClass(),
                     TSQLTimeStampField::StaticClass(), TBlobField::StaticClass(),       TMemoField::StaticClass(),
                     TGraphicField::StaticClass(),      TAggregateField::StaticClass()});
}

QV_UNIT(kUnitData, Data, StartData, nullptr);
