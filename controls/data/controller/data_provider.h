// The data provider decides where the controller's records live: its own storage,
// or a custom data source the application derives, which hands out record
// handles. The provider holds the edit state of the one record being edited.
#pragma once

#include <vector>

#include "controls/data/controller/data_change.h"
#include "controls/data/storage/data_storage.h"
#include "framework/rtl/variant.h"

class TqxCustomDataController;
class TqxCustomDataField;
class TqxCustomDataProvider;

// Handles are the source's own values and pointer-sized: the controller keeps
// them whole in a 64-bit column.
using TqxDataRecordHandle = void*;
using TqxDataItemHandle = void*;

// A record source of the application's. The provider sets itself as the current
// provider before every call, so the source reaches the controller it serves.
class TqxCustomDataSource : public TObject {
    QV_CLASS(TqxCustomDataSource, TObject)
public:
    TqxCustomDataSource() = default;
    // Detaches from every provider still attached.
    ~TqxCustomDataSource() override;

    virtual TqxDataRecordHandle AppendRecord() { return nullptr; }
    virtual void CustomSort() {}
    virtual void DeleteRecord(TqxDataRecordHandle) {}
    virtual bool GetDetailHasChildren(Integer, Integer) { return false; }
    virtual String GetDisplayText(TqxDataRecordHandle, TqxDataItemHandle) { return String(); }
    // False for a null value.
    virtual bool GetCompareValue(TqxDataRecordHandle, TqxDataItemHandle, Variant&) { return false; }
    virtual TqxDataItemHandle GetItemHandle(Integer AItemIndex);
    virtual bool CanInsertRecords() { return false; }
    virtual Variant GetRecordId(TqxDataRecordHandle) { return Null; }
    virtual Variant GetValue(TqxDataRecordHandle, TqxDataItemHandle) { return Null; }
    // The handle of a record inserted in front of AHandle.
    virtual TqxDataRecordHandle InsertRecord(TqxDataRecordHandle) { return nullptr; }
    virtual bool IsCustomSorting() { return false; }
    virtual bool HasCompareValues() { return false; }
    virtual bool IsNativeCompare() { return false; }
    virtual bool IsRecordIdSupported() { return false; }
    // Gives every record to the provider (AddSourceRecordHandle).
    virtual void LoadRecordHandles() {}
    virtual Integer NativeCompare(TqxDataRecordHandle, TqxDataRecordHandle, TqxDataItemHandle) { return 0; }
    virtual void SetRecordCount(Integer) {}
    virtual void SetValue(TqxDataRecordHandle, TqxDataItemHandle, const Variant&) {}

    // The current provider, else the default one.
    TqxCustomDataProvider* Provider() const;
    TqxCustomDataProvider* CurrentProvider() const { return currentProvider_; }
    TqxCustomDataProvider* DefaultProvider() const { return defaultProvider_; }
    void SetDefaultProvider(TqxCustomDataProvider* AValue) { defaultProvider_ = AValue; }
    TqxCustomDataController* DataController() const;
    const std::vector<TqxCustomDataProvider*>& Providers() const { return providers_; }

private:
    friend class TqxCustomDataProvider;
    void AddProvider(TqxCustomDataProvider* AProvider);
    void RemoveProvider(TqxCustomDataProvider* AProvider);

    TqxCustomDataProvider* currentProvider_ = nullptr;
    TqxCustomDataProvider* defaultProvider_ = nullptr;
    std::vector<TqxCustomDataProvider*> providers_;
};

class TqxCustomDataProvider : public TObject {
    QV_CLASS(TqxCustomDataProvider, TObject)
public:
    explicit TqxCustomDataProvider(TqxCustomDataController* ADataController);
    ~TqxCustomDataProvider() override;

    virtual void CustomSort();
    virtual bool CanChangeDataSource() { return true; }
    virtual bool IsCustomSorting();
    virtual bool IsGridMode() { return false; }
    virtual bool IsSourceActive() { return false; }
    virtual bool IsInsertingElsewhere() { return false; }
    virtual bool IsRecordIdSupported();
    virtual bool IsSyncMode() { return false; }
    virtual bool IsActive() { return customDataSource_ != nullptr; }
    virtual bool NeedsFieldUpdate() { return false; }
    virtual bool IsBOF() { return true; }
    virtual bool IsChanging() { return changing_; }
    virtual bool IsEditing() { return editingRecordIndex_ != kqxNoRecordIndex; }
    virtual bool IsEOF() { return true; }
    virtual bool IsUpdatingGridMode() { return false; }
    virtual bool IsInserting() { return IsEditing() && inserting_; }
    virtual bool IsModified() { return modified_; }
    virtual bool IsReadOnly() { return !CanModify(); }
    virtual void RecordLoaded(Integer) {}
    virtual void First() { fieldsRecreated_ = false; }
    virtual void Prior() {}
    virtual void Next() {}
    virtual void Last() {}
    virtual void MoveBy(Integer) {}
    virtual void Scroll(Integer) {}
    virtual void SavePosition() {}
    virtual void RestorePosition() {}
    virtual bool CanAppend() { return CanModify(); }
    virtual bool CanDelete();
    virtual bool CanInsert() { return CanModify(); }
    virtual bool CanModify() { return true; }
    // The edit cycle: events in their order, brackets closed on every way out.
    virtual bool PrepareRecordEdit(Integer ARecordIndex);
    virtual void Append() { StartInsert(true); }
    virtual void Cancel();
    virtual void UpdateEditingData();
    virtual void DeleteFocused();
    // The records go from the last listed to the first.
    virtual void DeleteRecords(const std::vector<Integer>& AList);
    virtual void DeleteSelected();
    virtual void Edit() { DoEdit(); }
    virtual void GetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Variant& AValue, Byte AKind);
    virtual void Insert() { StartInsert(false); }
    virtual void Post();
    virtual void UpdateData();
    virtual bool SetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Byte AKind, const Variant& AValue);
    virtual void SaveFocusAfterDelete();
    virtual void ClearFocusAfterDelete();
    virtual void AssignGroupValue(Integer ARecordIndex, TqxCustomDataField* AField, const Variant& AValue);
    virtual void InitInsertingRecord(Integer ARecordIndex, const std::vector<Variant>& AGroupValues);
    virtual void StartEdit();
    virtual void StartInsert(bool AAppend);
    virtual void ResetChanging() { changing_ = false; }
    // Ends the edit of the edited record (no record is edited afterwards).
    virtual void ResetEditing();
    virtual void DoEdit() { StartEdit(); }
    virtual void ResetModified() { modified_ = false; }
    virtual void SetChanging() { changing_ = true; }
    virtual void SetModified() { modified_ = true; }
    virtual void BeginLocate() { ++locateCount_; }
    virtual void EndLocate() { --locateCount_; }
    virtual void BeginNotifyLock() { ++notifyLock_; }
    virtual void EndNotifyLock() { --notifyLock_; }
    // The record index that holds the new handle; -1 without source or when none does yet.
    virtual Integer AppendSourceRecord();
    virtual void DeleteSourceRecord(Integer ARecordIndex);
    virtual bool GetSourceDetailHasChildren(Integer ARecordIndex, Integer ARelationIndex);
    virtual String GetSourceDisplayText(Integer ARecordIndex, TqxCustomDataField* AField);
    virtual String GetGridModeDisplayText(Integer, TqxCustomDataField*) { return String(); }
    virtual Variant GetGridModeValue(Integer, TqxCustomDataField*) { return Null; }
    virtual Variant GetSourceRecordId(Integer ARecordIndex);
    virtual Integer GetSourceFocusedRecordIndex() { return -1; }
    virtual Variant GetSourceValue(Integer ARecordIndex, TqxCustomDataField* AField);
    virtual TClassOf<TqxValueDefReader> GetValueDefReaderClass();
    // Inserts in front of the record's handle when the source can, else appends.
    virtual Integer InsertSourceRecord(Integer ARecordIndex);
    virtual void LoadGridModeBuffer() {}
    // Internal records compare through the storage, source records by the
    // source's compare values; a null sorts first.
    virtual Integer CompareSourceRecords(Integer ARecordIndex1, Integer ARecordIndex2, TqxCustomDataField* AField);
    virtual Integer NativeCompareSourceRecords(Integer ARecordIndex1, Integer ARecordIndex2,
                                               TqxCustomDataField* AField);
    virtual void SetSourceDisplayText(Integer, TqxCustomDataField*, const String&) {}
    virtual void SetSourceRecordCount(Integer ACount);
    virtual void SetSourceValue(Integer ARecordIndex, TqxCustomDataField* AField, const Variant& AValue);
    virtual void ActiveChanged(bool AActive);
    // Passed on unless the notification lock is raised; the edit state is reset either way.
    virtual void DataChanged(TqxDataChangeKind AKind, Integer AItemIndex, Integer ARecordIndex);
    virtual void CursorMoved(Integer AArgument);
    virtual void StructureChanged(Integer AArgument);

    // Nothing when the source cannot change or is the current one; otherwise
    // the controller resets its data for the new source.
    void SetCustomDataSource(TqxCustomDataSource* AValue);
    TqxCustomDataSource* CustomDataSource() const { return customDataSource_; }
    void DeleteSavedRecord();
    void SaveEditingRecord(Integer ARecordIndex);
    void LoadSourceRecords();
    // The source's new handle (nil without source).
    TqxDataRecordHandle AppendSourceHandle();
    Integer AddSourceRecordHandle(TqxDataRecordHandle AHandle);

    TqxCustomDataController* DataController() const { return dataController_; }
    Integer EditingRecordIndex() const { return editingRecordIndex_; }
    void SetEditingRecordIndex(Integer AValue) { editingRecordIndex_ = AValue; }
    Integer SavedRecordIndex() const { return savedRecordIndex_; }
    void ForgetSavedRecord() { savedRecordIndex_ = 0; }
    Integer NotifyLock() const { return notifyLock_; }
    Integer LocateCount() const { return locateCount_; }
    bool ActivationChanged = false;
    bool DataChangedLocked = false;
    bool FieldsRecreated() const { return fieldsRecreated_; }
    void SetFieldsRecreated(bool AValue) { fieldsRecreated_ = AValue; }
    bool LoadAllNeeded = false;
    bool SynchronisingInsert = false;
    Integer AppendAnchor = kqxNoRecordIndex;
    Integer InsertAnchor = kqxNoRecordIndex;
    Integer InsertedRecordIndex = -1;

protected:
    // The source with this provider set as its current one.
    TqxCustomDataSource* Source();
    TqxDataItemHandle ItemHandleOf(TqxCustomDataField* AField);
    TqxDataRecordHandle HandleOf(Integer ARecordIndex);

private:
    bool changing_ = false;
    TqxCustomDataSource* customDataSource_ = nullptr;
    TqxCustomDataController* dataController_;
    Integer editingRecordIndex_ = kqxNoRecordIndex;
    bool inUpdateData_ = false;
    Integer locateCount_ = 0;
    Integer notifyLock_ = 0;
    bool modified_ = false;
    bool fieldsRecreated_ = false;
    Integer savedRecordIndex_ = 0;
    bool inserting_ = false;
};

using TqxCustomDataProviderClass = TClassOf<TqxCustomDataProvider, TqxCustomDataController*>;
