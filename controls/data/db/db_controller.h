// The data controller of controls that show a TDataSet: each item is bound by
// field name to a TField, records are identified by key fields, and the
// controller's focus follows the data set's cursor and back. TqxDataController
// is the plain controller without a data set.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_summary.h"
#include "controls/data/db/db_provider.h"

class TDataSource;
class TqxDBDataController;
class TqxDBDataSelection;
class TqxDBDataModeController;

using TqxDBDataModeControllerDetailFirstEvent =
    TEvent<void(TqxDBDataModeController* Sender, TDataSet* ADataSet, const String& AMasterDetailKeyFieldNames,
                const Variant& AMasterDetailKeyValues, bool& AReopened)>;
using TqxDBDataModeControllerDetailIsCurrentQueryEvent =
    TEvent<bool(TqxDBDataModeController* Sender, TDataSet* ADataSet, const String& AMasterDetailKeyFieldNames,
                const Variant& AMasterDetailKeyValues)>;
// Whether a master record has detail records (AHasChildren comes in True).
using TqxDBDataControllerDetailHasChildrenEvent =
    TEvent<void(TqxDBDataController* Sender, Integer ARecordIndex, bool& AHasChildren, const Variant& AKeyValues,
                const String& ADetailKeyFieldNames, Integer ARelationIndex)>;

class TqxDBDataModeController : public TPersistent {
    QV_CLASS(TqxDBDataModeController, TPersistent)
public:
    explicit TqxDBDataModeController(TqxDBDataController* ADataController) : dataController_(ADataController) {}
    void Assign(TPersistent* Source) override;

    bool DetailInSQLMode() const { return detailInSQLMode_; }
    void SetDetailInSQLMode(bool AValue) { detailInSQLMode_ = AValue; }
    bool GridMode() const { return gridMode_; }
    void SetGridMode(bool AValue);
    Integer GridModeBufferCount() const { return gridModeBufferCount_; }
    void SetGridModeBufferCount(Integer AValue);
    bool SmartRefresh() const { return smartRefresh_; }
    void SetSmartRefresh(bool AValue);
    bool SyncMode() const { return syncMode_; }
    void SetSyncMode(bool AValue);
    bool SyncDetails = true;
    bool SyncInserts = true;
    TqxDBDataModeControllerDetailFirstEvent OnDetailFirst;
    TqxDBDataModeControllerDetailIsCurrentQueryEvent OnDetailIsCurrentQuery;

protected:
    TPersistent* GetOwner() override;

private:
    TqxDBDataController* dataController_;
    bool detailInSQLMode_ = false;
    bool gridMode_ = false;
    Integer gridModeBufferCount_ = 0;
    bool smartRefresh_ = false;
    bool syncMode_ = true;
};

// A field bound by name to a TField. A lookup field has one sub-field per name
// of its KeyFields; a key field of several names likewise.
class TqxDBDataField : public TqxCustomDataField {
    QV_CLASS(TqxDBDataField, TqxCustomDataField)
public:
    explicit TqxDBDataField(TqxCustomDataFieldList* AFieldList) : TqxCustomDataField(AFieldList) {}
    ~TqxDBDataField() override;

    void Reassign(TqxCustomDataField* ASource) override;
    void RemoveNotification(TComponent* AComponent) override;
    bool CanModify(bool AEditingValue) const override;
    bool CanModifyKind(Byte AKind) const;

    const String& FieldName() const { return fieldName_; }
    void SetFieldNameOnly(const String& AValue) { fieldName_ = AValue; }
    // A referring field answers with the field it refers to.
    TField* Field() const;
    void SetField(TField* AValue);
    bool IsLookupField() const;
    // Its values live in the controller's storage only.
    bool IsUnbound() const;
    bool Currency = false;

    Integer FieldCount() const;
    TqxDBDataField* Fields(Integer AIndex) const;
    void AddField(TqxDBDataField* ADataField);
    void ClearFields();
    TqxDBDataField* ParentField() const { return parentField_; }

private:
    const std::vector<TqxDBDataField*>& SubFields() const;
    String fieldName_;
    TField* field_ = nullptr;
    std::vector<TqxDBDataField*> fields_;
    TqxDBDataField* parentField_ = nullptr;
};

// A summary item that names its field itself (FieldName): that field, the
// item's own, goes before the one of the item it links to.
class TqxDBDataSummaryItem : public TqxDataSummaryItem {
    QV_CLASS(TqxDBDataSummaryItem, TqxDataSummaryItem)
public:
    explicit TqxDBDataSummaryItem(TCollection* Collection) : TqxDataSummaryItem(Collection) {}
    ~TqxDBDataSummaryItem() override;

    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& AValue);
    TqxCustomDataField* Field() const override;
    bool DataFieldRemoved(const TqxCustomDataField* AField) override;
    // A field bound to a TField shown as currency.
    bool IsCurrencyValueType(TVarType AType) const override;
    void Assign(TPersistent* Source) override;

private:
    String fieldName_;
    TqxDBDataField* dataField_ = nullptr;
};

class TqxDBDataController : public TqxCustomDataController {
    QV_CLASS(TqxDBDataController, TqxCustomDataController)
public:
    explicit TqxDBDataController(TPersistent* AOwner);
    ~TqxDBDataController() override;
    void Assign(TPersistent* Source) override;

    TqxCustomDataFieldClass GetFieldClass() override;
    TqxCustomDataProviderClass GetDataProviderClass() override;
    TCollectionItemClass GetSummaryItemClass() override;
    TqxDBDataProvider* DBProvider() const { return static_cast<TqxDBDataProvider*>(Provider()); }
    TqxDBDataModeController* DataModeController() const { return dataModeController_.get(); }
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* AValue);
    TDataSet* DataSet() const;

    const String& KeyFieldNames() const { return keyFieldNames_; }
    void SetKeyFieldNames(const String& AValue);
    TqxDBDataField* KeyField() const { return keyField_; }

    // Item binding.
    void ChangeFieldName(Integer AItemIndex, const String& AFieldName);
    TField* GetItemField(Integer AItemIndex);
    String GetItemFieldName(Integer AItemIndex);
    TqxDBDataField* DBField(Integer AItemIndex) { return static_cast<TqxDBDataField*>(Fields()->Items(AItemIndex)); }
    String GetFilterItemFieldName(TObject* AItem) override;
    Variant GetRecordValue(Integer ARecordIndex, TqxCustomDataField* AField) override;
    Variant GetFilterDataValue(Integer ARecordIndex, TqxCustomDataField* AField) override;
    bool IsProviderField(TqxCustomDataField* AField) override;
    bool IsItemTextStored(Integer AItemIndex, bool AExceptCurrency) override;
    void SetItemValueTypeClass(Integer AItemIndex, TqxValueTypeClass AValue) override;
    void UpdateField(TqxCustomDataField* AField) override;
    void FieldRemoved(TqxCustomDataField* AField) override;
    void UpdateFields() override;

    // Keys.
    bool IsKeyNavigation() override;
    bool IsSmartRefresh() override;
    bool IsDataLoadWanted() override { return true; }
    void AfterReloadHook() override;
    Integer TakeRecordToFocusAfterRefresh() override { return std::exchange(RecordToFocusAfterRefresh, -1); }
    // Grid mode: only the data link's buffer of records is loaded.
    bool IsGridMode() const;
    virtual Integer GetDefaultGridModeBufferCount() const { return 100; }
    Integer GridModeBufferSize() const;
    // Grid mode: the data set is walked, selected records kept as bookmarks
    // (db_grid_mode.cpp). Outside grid mode the plain operations run.
    TqxDBDataSelection* DBSelection() const;
    // "DataController not in GridMode" outside grid mode.
    TBookmark GetAnchorBookmark() const;
    TBookmark GetSelectedBookmark(Integer AIndex);
    Integer GetSelectionAnchorRowIndex() const override;
    bool IsSelectionAnchorSet() const override;
    void SetSelectionAnchor(Integer ARowIndex) override;
    void SelectFromAnchor(Integer ARowIndex, bool AKeepSelection) override;
    void SelectAll() override;
    Integer GetSelectedRowIndex(Integer AIndex) override;
    bool FocusSelectedRow(Integer AIndex) override;
    void ForEachRow(bool ASelectedOnly, const TqxForEachRowProc& AProc, void* AData) override;
    Variant GetSelectionKeyValue(Integer AIndex) override;
    // The incremental search over the data set: from the current record to the
    // end and once more from the start up to it; the next match never wraps.
    bool LocateByTextInProvider(const String& AText, bool AForward, bool ANext) override;
    bool IsGridModeReloadPending() override {
        return bufferUpdating_ || TqxCustomDataController::IsGridModeReloadPending();
    }
    // After a change of the buffer size.
    void UpdateGridModeBuffer();
    // Grid mode: the bookmark is the data set's bookmark of a record.
    bool IsBookmarkAvailable() override;
    bool IsBookmarkRow(Integer ARowIndex) override;
    bool SetBookmark() override;
    void ClearBookmark() override;
    void GotoBookmark() override;
    bool IsBookmarkInvalidated(Integer ARecordIndex) override;
    // Grid mode: an inserted record is not in the buffer until posted.
    bool IsDataChangeLocked() const override;
    // Grid mode: the record is focused (the buffer may move) before expanding.
    bool CanChangeDetailExpanding(Integer ARecordIndex, bool AExpand) override;
    void GetKeyFields(std::vector<TqxCustomDataField*>& AList) override;
    // "Key Field not found" when a key field has no TField.
    void GetKeyDataSetFields(std::vector<TField*>& AList);
    Variant GetDataSetKeyValues();
    // Every key field has its TField (while the fields are rebound some may not yet).
    bool KeyFieldsBound();
    Variant GetRecordId(Integer ARecordIndex) override;
    // The lowest record with the key (AHint first when given); -1 when none.
    Integer FindRecordIndexByKey(const Variant& AKeyValues, Integer AHint = -1);
    bool LocateByKey(const Variant& AKeyValues);

    // Editing and focus.
    void CheckBrowseMode() override;
    bool CanFocusRecord(Integer ARecordIndex) override;
    void SyncFocusedRecord() override;
    void FocusedRecordChanged() override;
    void ShiftDetailsAfterDelete(Integer ARecordIndex) override;
    void DataSetStateHook() override;
    void Loaded() override;
    void BeginLocateRead() override { reading_ = true; }
    void EndLocateRead() override { reading_ = false; }
    bool Reading() const { return reading_; }
    void SetReading(bool AValue) { reading_ = AValue; }
    bool ClearingBindings() const { return clearingBindings_; }
    void ClearBindings();
    bool AlreadyRefreshed = false;
    // The record smart refresh re-read, to focus once the rows are rebuilt.
    Integer RecordToFocusAfterRefresh = -1;

    // Master-detail (db_details.cpp).
    TqxCustomDataRelationClass GetRelationClass() override;
    TqxDataFilterCriteriaClass GetFilterCriteriaClass() override;
    const String& DetailKeyFieldNames() const { return detailKeyFieldNames_; }
    void SetDetailKeyFieldNames(const String& AValue);
    const String& MasterKeyFieldNames() const { return masterKeyFieldNames_; }
    void SetMasterKeyFieldNames(const String& AValue);
    // The master record's key; Empty while not bound to a master record.
    const Variant& MasterDetailKeyValues() const { return masterDetailKeyValues_; }
    void SetMasterRelation(TqxCustomDataRelation* ARelation, Integer AMasterRecordIndex) override;
    // A detail leaves its row once its masters and itself finished their edits.
    bool CanLeaveFocusedRow() override;
    void RelationsChanged(TqxCustomDataRelation* ARelation) override;
    void DataSetHook() override;
    // The data set's values of DetailKeyFieldNames.
    Variant GetDetailDataSetKeyValues();
    // OnDetailFirst or the adapter's First; true when the data set was reopened.
    bool DoDetailFirst();
    bool DetailIsCurrentQuery();
    // In SQL mode: the query is reopened for this detail's master record unless it is.
    void ReopenDetail();
    // The master follows the detail data set's current record.
    void SyncMasterWithDetail();
    // A detail in SQL mode whose data set shows another master's records.
    bool IgnoresDataSetChange();
    TqxDBDataControllerDetailHasChildrenEvent OnDetailHasChildren;

protected:
    TqxDBDataController(TPersistent* AOwner, TqxCustomDataProviderClass AProviderClass);

private:
    friend class TqxDBDataSummaryItem;
    friend class TqxDBDataRelation;
    void MasterDetailKeyFieldsChanged();
    // The other details of the relation no longer own the data set.
    void ForgetDataSetCurrentOfOtherDetails();
    bool AnyProviderBusy();
    void BindField(TqxDBDataField* AField, bool ALookupOnly);
    void RenameField(TqxDBDataField* AField, const String& ANames, bool AKeyPart);
    bool RecordHasKey(Integer ARecordIndex, const std::vector<TqxCustomDataField*>& AKeyFields,
                      const Variant& AKeyValues);

    std::unique_ptr<TqxDBDataModeController> dataModeController_;
    String keyFieldNames_;
    TqxDBDataField* keyField_ = nullptr;
    bool reading_ = false;
    bool clearingBindings_ = false;
    bool finishingEdit_ = false;
    bool bufferUpdating_ = false;
    TBookmark gridBookmark_;
    void CheckGridMode() const;
    bool CanSelectCurrentRecord();
    // From the anchor to ABookmark, both included, in data set order.
    void SelectRange(const TBookmark& ABookmark, bool AKeepSelection);
    // A range grown or shrunk by one record at its moving end; false when the
    // change is not that.
    bool SelectRangeShortcut(const TBookmark& ALower, const TBookmark& AUpper, bool ADownwards);
    bool SearchMatchesCurrentRecord(TField* AField, const String& AText);
    String detailKeyFieldNames_;
    String masterKeyFieldNames_;
    Variant masterDetailKeyValues_;
    bool synchronisingMaster_ = false;
    bool switchingDataSetCurrent_ = false;
};

// The plain controller: active from its construction.
class TqxDataController : public TqxCustomDataController {
    QV_CLASS(TqxDataController, TqxCustomDataController)
public:
    explicit TqxDataController(TPersistent* AOwner);
};
