// The data provider of a database data controller: it loads the records of a
// TDataSet (reached through a TDataSource) into the controller's storage,
// carries the controller's moves and edits over to the data set, and hears the
// data set only through its TqxDBDataLink.
//
// Several providers may share one data set (several controls on one data
// source). A provider that moves the data set for its own purposes (loading,
// locating) raises its notification lock or locate counter; the others skip the
// data set changes meanwhile, enter themselves in its listener list and are
// told once, when its reload is done.
//
// Smart refresh: after a post only the posted record is read again; a record
// that no longer matches the data set's current record leaves the controller.
#pragma once

#include <memory>
#include <vector>

#include "controls/data/controller/data_provider.h"
#include "framework/data/data_link.h"

class TDataSet;
class TField;
class TqxDBDataController;
class TqxDBDataProvider;

// The fields the controller itself filled in the record being inserted (master
// keys, group values): such a record counts as modified only when some other
// field has a value.
class TqxDBDataAssignedFields : public TObject {
    QV_CLASS(TqxDBDataAssignedFields, TObject)
public:
    void Add(TField* AField);
    void AddFields(const std::vector<TField*>& AFields);
    // The data set fields named by a ";" list.
    void AddFieldNames(TDataSet* ADataSet, const String& AFieldNames);
    void Clear() { fields_.clear(); }
    bool IsEmpty() const { return fields_.empty(); }
    bool Contains(TField* AField) const;

private:
    std::vector<TField*> fields_;
};

// Reads the values of the data set's current record into the storage.
class TqxValueDefDBReader : public TqxValueDefReader {
    QV_CLASS(TqxValueDefDBReader, TqxValueDefReader)
public:
    String ReadText(TqxValueDef* AValueDef) override;
    Variant ReadValue(TqxValueDef* AValueDef) override;
    bool SkipsDefinition(TqxValueDef* AValueDef) override;
};

// EnableControls sends this event (with 0) right before the data set change
// that stands for a layout change made while the controls were disabled.
inline constexpr TDataEvent kqxLayoutChangePendingEvent = deDisabledStateChange;

class TqxDBDataLink : public TDataLink {
    QV_CLASS(TqxDBDataLink, TDataLink)
public:
    explicit TqxDBDataLink(TqxDBDataProvider* AProvider);
    TqxDBDataProvider* Provider() const { return provider_; }
    bool PreventLayoutChange = false;
    // Runs the data set change handling as if the data set had sent it.
    void NotifyDataSetChanged() { DataSetChanged(); }

protected:
    void ActiveChanged() override;
    void DataEvent(TDataEvent Event, intptr_t Info) override;
    void DataSetChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    TqxDBDataProvider* provider_;
    bool layoutChangePending_ = false;
    bool insertState_ = false;
};

class TqxDBDataProvider : public TqxCustomDataProvider {
    QV_CLASS(TqxDBDataProvider, TqxCustomDataProvider)
public:
    explicit TqxDBDataProvider(TqxCustomDataController* ADataController);
    ~TqxDBDataProvider() override;

    TqxDBDataController* DBDataController() const;
    TDataSet* DataSet() const { return dataLink_->DataSet(); }
    TqxDBDataLink* DataLink() const { return dataLink_.get(); }
    TqxDBDataAssignedFields* AssignedFields() const { return assignedFields_.get(); }
    // Every live provider, and the others bound to the same data set.
    static const std::vector<TqxDBDataProvider*>& ProviderList();
    std::vector<TqxDBDataProvider*> OtherProviders() const;

    bool CanChangeDataSource() override { return false; }
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;
    void MoveBy(Integer ADistance) override;
    bool IsBOF() override;
    bool IsEOF() override;
    bool IsActive() override;
    bool IsSourceActive() override { return IsActive(); }
    bool NeedsFieldUpdate() override;
    bool IsSyncMode() override;
    bool CanModify() override;
    bool CanDelete() override;
    bool IsEditing() override;
    bool IsInserting() override;
    bool IsInsertingElsewhere() override;
    bool IsModified() override;
    bool IsDataSetModified();
    void Insert() override;
    void Append() override;
    void Edit() override;
    bool PrepareRecordEdit(Integer ARecordIndex) override;
    void Post() override;
    void Cancel() override;
    void UpdateData() override;
    void GetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Variant& AValue, Byte AKind) override;
    bool SetEditValue(Integer ARecordIndex, TqxCustomDataField* AField, Byte AKind, const Variant& AValue) override;
    void AssignGroupValue(Integer ARecordIndex, TqxCustomDataField* AField, const Variant& AValue) override;
    void InitInsertingRecord(Integer ARecordIndex, const std::vector<Variant>& AGroupValues) override;
    void RecordLoaded(Integer ARecordIndex) override;
    void SavePosition() override;
    void RestorePosition() override;
    void ClearFocusAfterDelete() override;
    void DeleteFocused() override;
    void DeleteRecords(const std::vector<Integer>& AList) override;
    TClassOf<TqxValueDefReader> GetValueDefReaderClass() override;
    Integer GetSourceFocusedRecordIndex() override;
    void BeginLocate() override;
    void BeginNotifyLock() override;
    void EndNotifyLock() override;
    void ActiveChanged(bool AActive) override;
    void CursorMoved(Integer ADistance) override;
    // Grid mode: the controller's records are the data link's buffer.
    bool IsGridMode() override;
    void LoadGridModeBuffer() override;
    Variant GetGridModeValue(Integer ARecordIndex, TqxCustomDataField* AField) override;
    String GetGridModeDisplayText(Integer ARecordIndex, TqxCustomDataField* AField) override;
    void Scroll(Integer ADistance) override;
    // The buffer follows the data set after a change: rows reread as they are
    // when their count stays, else reloaded (db_grid_mode.cpp).
    void UpdateGridMode();
    bool IsUpdatingGridMode() override { return UpdatingGridMode && IsGridMode(); }
    void DeleteSelected() override;
    // The data set's bookmark of a buffer row; empty outside grid mode.
    TBookmark GetRowBookmark(Integer ARecordIndex);
    void StructureChanged(Integer AArgument) override;

    bool BookmarkValid(const TBookmark& ABookmark);
    Integer CompareBookmarks(const TBookmark& A, const TBookmark& B);

    // Master-detail (db_details.cpp).
    // Whether the data set shared by several details belongs to this one now.
    bool IsDataSetCurrent();
    bool GetSourceDetailHasChildren(Integer ARecordIndex, Integer ARelationIndex) override;
    // A detail's First: the data set goes to the master's records.
    void DetailFirst();

    // Smart refresh: reads the posted record again, or drops it when the data set
    // no longer stands on it.
    void RefreshUpdatedRecord();
    void ResetSmartRefresh();
    // The data set's current record becomes the record's values.
    void ReadRecordFromDataSet(Integer ARecordIndex);
    // The data link's record-changed handling (also after UpdateData with smart refresh).
    void RecordChangedFromLink();
    void SynchronizeInsert();
    void NotifyListeners();

    Integer CurrentRecordIndex = -1;
    Integer UpdatingRecordIndex = kqxNoRecordIndex;
    Integer NewRecordIndex = -1;
    bool UpdatedRecordInserting = false;
    Integer DeletedRecordIndex = -1;
    bool PostLocate = false;
    bool InEditPermissionCheck = false;
    bool InsertingWrapper = false;
    bool InsertOperation = false;
    // The data set does not report EOF while it appends: the provider's own Append says so.
    bool AppendOperation = false;
    bool NotifyingListeners = false;
    bool DataSetCurrent = false;
    bool ActiveChanging = false;
    bool UpdatingGridMode = false;
    // While set, a record outside the buffer reads the data set's current one.
    bool IncrementalSearching = false;
    bool InsideFirst = false;
    bool ReopeningDetail = false;
    // Providers on the same data set that skipped a change while this one was busy.
    std::vector<TqxDBDataProvider*> Listeners;

private:
    friend class TqxDBDataLink;
    // Runs AOperation as the insert or append of the provider: a pending edit
    // is finished first.
    template <class F>
    void InsertWrapper(F AOperation);
    bool ValidDataSet() const { return DataSet() != nullptr; }
    bool IsDetail() const;
    bool IsDetailEOF();
    void SetPostLocateFlags();
    // The data set's record holds more than what the controller assigned itself.
    bool IsDataSetRecordModified(TDataSet* ADataSet);

    std::unique_ptr<TqxDBDataAssignedFields> assignedFields_;
    std::unique_ptr<TqxDBDataLink> dataLink_;
    TBookmark savedBookmark_;
    Integer savedActiveRecord_ = 0;
    bool savedBOF_ = false;
    bool savedEOF_ = false;
    bool positionSaved_ = false;
    // The data set each notification lock disabled, so the matching end enables it.
    std::vector<TDataSet*> disabledDataSets_;
};
