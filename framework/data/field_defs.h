// Field definitions: the columns a data set's records store, kept with the data
// set in form files. Opening a data set without persistent fields creates one
// field per definition.
#pragma once

#include "framework/data/field_types.h"
#include "framework/rtl/collection.h"

class TFieldDefs;

class TFieldDef : public TCollectionItem {
    QV_CLASS(TFieldDef, TCollectionItem)
public:
    explicit TFieldDef(TCollection* Collection);

    String Name() const { return name_; }
    void SetName(const String& Value);
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType Value);
    Integer Size() const { return size_; }
    void SetSize(Integer Value);
    Integer Precision() const { return precision_; }
    void SetPrecision(Integer Value);
    bool Required() const { return required_; }
    void SetRequired(bool Value);
    // 1-based position in the definitions.
    Integer FieldNo() const { return Index() + 1; }
    TFieldClass FieldClass() const { return DefaultFieldClass(dataType_); }
    // A field for this definition, owned by Owner, entered in the data set's fields.
    TField* CreateField(TComponent* Owner);

    String DisplayName() override { return name_; }
    void Assign(TPersistent* Source) override;

private:
    String name_;
    TFieldType dataType_ = ftUnknown;
    Integer size_ = 0;
    Integer precision_ = 0;
    bool required_ = false;
};

class TFieldDefs : public TOwnedCollection {
    QV_CLASS(TFieldDefs, TOwnedCollection)
public:
    explicit TFieldDefs(TDataSet* AOwner);

    TDataSet* DataSet() const { return dataSet_; }
    TFieldDef* Items(Integer Index) const { return static_cast<TFieldDef*>(TCollection::Items(Index)); }
    TFieldDef* operator[](Integer Index) const { return Items(Index); }
    TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
    // EDatabaseError for a duplicate name or a data type without a field class.
    TFieldDef* Add(const String& Name, TFieldType DataType, Integer Size = 0, bool Required = false);
    TFieldDef* Find(const String& Name) const;  // EDatabaseError "Field 'X' not found" when none
    Integer IndexOf(const String& Name) const;  // case ignored; -1 when none
    // Whether the definitions describe the data set as it stands; Update makes it so.
    bool Updated() const { return updated_; }
    void SetUpdated(bool Value) { updated_ = Value; }
    void Update();

protected:
    void Update(TCollectionItem* Item) override;

private:
    TDataSet* dataSet_;
    bool updated_ = false;
};
