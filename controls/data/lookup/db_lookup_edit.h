// The database lookup editor base: the list comes from a data set through a
// TqxDBDataController, a key is the values of the list's key fields and its
// text the list field of the record with that key. In grid mode the texts of
// keys come from a cache. An editor bound to a lookup field of a data set takes
// its whole list definition from that field. The list control and its columns
// come from descendants (the lookup combo box).
#pragma once

#include <memory>

#include "controls/data/db/db_controller.h"
#include "controls/data/lookup/lookup_edit.h"
#include "controls/data/storage/lookup_list.h"

class TDataSet;
class TDataSource;
class TField;
class TqxFreeNotificator;

class TqxCustomDBLookupEditProperties : public TqxCustomLookupEditProperties {
    QV_CLASS(TqxCustomDBLookupEditProperties, TqxCustomLookupEditProperties)
public:
    explicit TqxCustomDBLookupEditProperties(TPersistent* AOwner);
    ~TqxCustomDBLookupEditProperties() override;

    void Assign(TPersistent* Source) override;

    String KeyFieldNames();
    void SetKeyFieldNames(const String& Value);
    String ListFieldNames();
    void SetListFieldNames(const String& Value);
    bool GridMode() const { return gridMode_; }
    void SetGridMode(bool Value);
    // Present exactly in grid mode; emptied by every change.
    TqxLookupList* LookupCache() const { return lookupCache_.get(); }

    // The field the editor edits (its defaults provider's), nil when none.
    TField* EditedField();
    // The lookup field the properties are bound to, nil when none.
    TField* LookupField() const { return lookupField_; }
    void SetLookupField(TField* AField);
    // "Circular datalinks are not allowed" when the list's source lies in the
    // master chain of the edited field's data set.
    void CheckCircularDataLink();
    // Whether ASource's data set is ADataSet or one of its masters. A chain that
    // comes back to a data set already seen is a circular link and raises.
    static bool IsDataSetInMasterChain(TDataSource* ASource, TDataSet* ADataSet);
    // Set while the properties configure themselves from the bound field.
    bool ConfiguringFromField() const { return configuring_; }

    // Operations of the class, in their order.
    virtual void BeginColumnUpdate() {}
    virtual void AddColumnForFieldName(const String&) {}
    virtual void SetColumnsFromFieldNames(const String&) {}
    virtual void EndColumnUpdate() {}
    virtual TField* GetColumnField(Integer) { return nullptr; }
    virtual String GetColumnFieldName(Integer) { return String(); }
    virtual Integer GetColumnIndexByFieldName(const String&) { return -1; }
    virtual TqxDBDataController* GetDBListDataController() { return nullptr; }
    virtual void RebindLookupField();
    virtual void EnsureResultColumn();
    virtual void LookupFieldFreed(TComponent* AComponent);

    // Overrides.
    void Changed() override;
    void ClearDefaultValuesProvider() override;
    TqxCustomDataController* GetListDataController() override { return GetDBListDataController(); }
    bool IsBoundToLookupField() override;
    Byte GetDataValueKind(bool AEditFocused) override;
    TAlignment GetDefaultHorzAlignment() override;
    Integer GetDefaultMaxLength() override;
    bool GetIncrementalFiltering() override;
    Variant GetNullKey() override;
    Variant GetKeyByRecordIndex(Integer ARecordIndex) override;
    Integer GetRecordIndexByKey(const Variant& AKey) override;
    void LockDataChange() override;
    void UnlockDataChange() override;
    Integer FindByText(Integer AItemIndex, const String& AText, bool APartial) override;
    String GetDisplayTextByKey(const Variant& AKey) override;
    bool IsKeyListField() override;
    Integer GetListFieldIndex() override;
    void SetListFieldIndexValue(Integer Value) override;
    TClass GetLookupDataClass() const override;
    TqxEditControlClass GetEditClass() const override;

protected:
    // The list field: the field of the effective list column, nil when none.
    TField* ListField();
    // "Property already defined by lookup field" while bound, unless configuring.
    void CheckNotDefinedByLookup();

private:
    std::unique_ptr<TqxLookupList> lookupCache_;
    TField* lookupField_ = nullptr;
    std::unique_ptr<TqxFreeNotificator> lookupFieldWatch_;
    std::unique_ptr<TDataSource> lookupSource_;
    Integer gridModeLockCount_ = 0;
    bool configuring_ = false;
    bool gridMode_ = false;
    bool preparingChange_ = false;
};

class TqxCustomDBLookupEditLookupData : public TqxCustomLookupEditLookupData {
    QV_CLASS(TqxCustomDBLookupEditLookupData, TqxCustomLookupEditLookupData)
public:
    explicit TqxCustomDBLookupEditLookupData(TPersistent* AOwner) : TqxCustomLookupEditLookupData(AOwner) {}

    void MoveListToCurrentKey() override;
};

class TqxCustomDBLookupEdit : public TqxCustomLookupEdit {
    QV_CLASS(TqxCustomDBLookupEdit, TqxCustomLookupEdit)
public:
    explicit TqxCustomDBLookupEdit(TComponent* AOwner);

    TqxCustomDBLookupEditProperties* ActiveProperties() {
        return static_cast<TqxCustomDBLookupEditProperties*>(GetActiveProperties());
    }

    bool IsValidChar(WideChar AChar) override;

protected:
    TqxCustomDBLookupEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);
};
