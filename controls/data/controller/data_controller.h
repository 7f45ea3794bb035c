// TqxCustomDataController: the in-memory data engine behind the data-aware
// controls. Records live in a typed TqxDataStorage; the control's items (its
// columns) are served by data fields; every read and write goes to the storage,
// to a custom data source through the provider, or to the provider's grid-mode
// buffer. Changes inside BeginUpdate/EndUpdate are announced once, when the
// outermost bracket closes.
//
// The focused row, the selection and the bookmark live in the controller info;
// the edit cycle runs through the provider (data_edit.cpp); filtering in
// data_filter.cpp, record keys and the full update in data_keys.cpp. Searching
// and master-detail answer neutrally: nothing is found or detailed.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "controls/data/controller/data_change.h"
#include "controls/data/controller/data_controller_info.h"
#include "controls/data/controller/data_details.h"
#include "controls/data/controller/data_fields.h"
#include "controls/data/controller/data_filter.h"
#include "controls/data/controller/data_provider.h"
#include "controls/data/controller/data_search.h"
#include "framework/rtl/collection.h"
#include "framework/rtl/events.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/persistent.h"

class TComponent;
class TqxCustomDataController;
class TqxDataSummary;
class TqxDataSummaryItem;
class TqxSaveObject;

// Refers to a controller until that controller is destroyed (then nil). Code
// that calls out holds one across the call.
class TqxDataListenerLink : public TObject {
    QV_CLASS(TqxDataListenerLink, TObject)
public:
    explicit TqxDataListenerLink(TqxCustomDataController* ADataController) : DataController(ADataController) {}
    TqxCustomDataController* DataController;
};

class EqxInvalidDataControllerOperation : public Exception {
public:
    using Exception::Exception;
};

QV_ENUM(TqxDataControllerOption, optAnsiSort, optCaseInsensitive, optAssignGroupValues, optAssignMasterKeys,
        optSaveExpanding, optSortByDisplayText, optFocusFirstRowAfterSorting, optGroupsAlwaysExpanded, optImmediatePost,
        optInsertOnNewItemRow)
QV_SET(TqxDataControllerOptions, TqxDataControllerOption)

inline constexpr TqxDataControllerOptions kqxDefaultDataControllerOptions{optAssignGroupValues, optAssignMasterKeys,
                                                                          optSaveExpanding};

// Pending change flags.
enum : Word {
    chLayout = 0x0001,
    chData = 0x0002,
    chFocus = 0x0004,
    chSelection = 0x0008,
    chDetails = 0x0010,
    chSummary = 0x0020,
    chSearch = 0x0040,
    chSorting = 0x0080,
    chGrouping = 0x0100,
    chPatternSync = 0x0200,
    chBookmark = 0x0400,
    chUpdateRecord = 0x0800,
};

using TqxDataControllerRecordEvent = TEvent<void(TObject* Sender, Integer ARecordIndex)>;
using TqxDataControllerFilterRecordEvent = TEvent<void(TObject* Sender, Integer ARecordIndex, bool& Accept)>;
using TqxDataControllerCompareEvent =
    TEvent<void(TqxCustomDataController* ADataController, Integer ARecordIndex1, Integer ARecordIndex2,
                Integer AItemIndex, const Variant& V1, const Variant& V2, Integer& Compare)>;
using TqxDataControllerDetailExpandingEvent = TEvent<void(TObject* Sender, Integer ARecordIndex, bool& AAllow)>;
using TqxDataControllerRecordChangedEvent = TEvent<void(TObject* Sender, Integer ARecordIndex, Integer AItemIndex)>;
using TqxUpdateControlEvent = TEvent<void(TqxUpdateControlInfo* AInfo)>;

class TqxCustomDataController : public TInterfacedPersistent {
    QV_CLASS(TqxCustomDataController, TInterfacedPersistent)
public:
    explicit TqxCustomDataController(TPersistent* AOwner);
    ~TqxCustomDataController() override;
    void BeforeDestruction() override;

    // Options, filter and summary settings and the nine view events; not the edit events.
    void Assign(TPersistent* Source) override;

    // Fields ---------------------------------------------------------------------
    virtual TqxCustomDataField* CreateInternalField();
    virtual TqxCustomDataField* CreateField();
    virtual TqxCustomDataFieldClass GetFieldClass();
    virtual TqxCustomDataProviderClass GetDataProviderClass();
    virtual void UpdateField(TqxCustomDataField*) {}
    // UpdateField for every field, restarting when one was destroyed on the way.
    virtual void UpdateFields();
    virtual void FieldRemoved(TqxCustomDataField* AField);
    virtual void Notification(TComponent* AComponent);

    // Items ----------------------------------------------------------------------
    virtual TObject* GetItem(Integer AIndex) = 0;
    virtual Integer GetItemCount();
    virtual Integer GetItemID(TObject*) { return -1; }
    virtual TObject* GetItemByID(Integer AID);
    virtual TObject* FindItemWithSameID(TObject* AItem);
    // "Item already exists" when a field serves AItem already; AItem may be nil.
    virtual TqxCustomDataField* AddItem(TObject* AItem);
    virtual void RemoveItem(TObject* AItem);
    virtual void UpdateItemIndexes();
    virtual bool GetItemCompareByValue(Integer) { return false; }
    virtual bool GetItemTextStored(Integer AItemIndex);
    // The item shows its stored text; with AExceptCurrency a text stored only for
    // the currency format does not count (descendants that know the format answer).
    virtual bool IsItemTextStored(Integer AItemIndex, bool AExceptCurrency) {
        (void)AExceptCurrency;
        return GetItemTextStored(AItemIndex);
    }
    virtual void SetItemCompareByValue(Integer AItemIndex, bool AValue);
    virtual void SetItemTextStored(Integer AItemIndex, bool AValue);
    virtual void SetItemValueTypeClass(Integer AItemIndex, TqxValueTypeClass AValue);
    virtual void ItemValueTypeClassChanged(Integer) {}
    virtual bool GetItemSortByDisplayText(Integer, bool) { return false; }
    TqxValueTypeClass GetItemValueTypeClass(Integer AItemIndex);

    // Values ---------------------------------------------------------------------
    virtual bool IsProviderField(TqxCustomDataField* AField);
    virtual Variant GetValue(Integer ARecordIndex, TqxCustomDataField* AField);
    virtual String GetDisplayText(Integer ARecordIndex, TqxCustomDataField* AField);
    virtual Variant GetRecordValue(Integer ARecordIndex, TqxCustomDataField* AField);
    virtual Variant GetValueByItem(Integer ARecordIndex, Integer AItemIndex);
    virtual String GetDisplayTextByItem(Integer ARecordIndex, Integer AItemIndex);
    virtual void SetValue(Integer ARecordIndex, Integer AItemIndex, const Variant& AValue);
    virtual void SetDisplayText(Integer ARecordIndex, Integer AItemIndex, const String& AText);
    virtual Variant GetRecordId(Integer ARecordIndex);
    virtual Variant GetSortingValue(Integer ARecordIndex, TqxCustomDataField* AField);
    virtual Variant GetFilterDataValue(Integer ARecordIndex, TqxCustomDataField* AField);
    virtual String GetSearchDisplayText(Integer ARecordIndex, Integer AItemIndex);
    virtual String GetFilterDisplayText(Integer ARecordIndex, Integer AItemIndex);
    virtual String GetFilterItemCaption(TObject*) { return String(); }
    virtual String GetFilterItemFieldName(TObject* AItem) { return GetFilterItemCaption(AItem); }
    virtual void CopyValueToProvider(TqxValueDef* AValueDef, Integer ASourceRecordIndex,
                                     Integer ADestinationRecordIndex);
    void SetStoredValue(Integer ARecordIndex, TqxCustomDataField* AField, const Variant& AValue);

    // Records --------------------------------------------------------------------
    virtual Integer GetRecordCount();
    virtual void SetRecordCount(Integer ACount);
    Integer AppendRecord();
    // AIndex may be the record count (appends).
    Integer InsertRecord(Integer ARecordIndex);
    void DeleteRecord(Integer ARecordIndex);
    // DeleteRecord of each listed storage record (ascending, no repeats, in range)
    // from the last to the first, in one pass over the storage.
    void DeleteStorageRecords(const std::vector<Integer>& ARecordIndexes);
    virtual Integer AppendRecordFromProvider();
    virtual Integer AppendRecordFromReader(TqxValueDefReader* AReader);
    virtual Integer AppendRecordFromReader(TqxDataRecordHandle AHandle);
    virtual void DeleteProviderRecord(Integer ARecordIndex);
    virtual void CopyRecord(Integer ASourceRecordIndex, Integer ADestinationRecordIndex);
    virtual void ResetEditingIfAffected(Integer ARecordIndex);
    void ResetAfterRecordChange(Integer ARecordIndex);
    virtual void RecordLoaded(Integer ARecordIndex);
    virtual void InternalRecordsCleared();

    // Range checks: EqxInvalidDataControllerOperation.
    void CheckItemRange(Integer AItemIndex);
    // Allows the new-item record (made here on first use) and the saved record.
    void CheckRecordRange(Integer ARecordIndex);
    void CheckRecordAndItem(Integer ARecordIndex, Integer AItemIndex);

    // Record handles of a custom data source ------------------------------------
    TqxDataRecordHandle GetRecordHandle(Integer ARecordIndex);
    // The lowest record holding AHandle; -1 when none.
    Integer GetRecordIndexByHandle(TqxDataRecordHandle AHandle);
    Integer AddRecordHandle(TqxDataRecordHandle AHandle);
    TqxCustomDataField* RecordHandleField() const { return recordHandleField_; }

    // Loading through the provider -----------------------------------------------
    virtual void ResetData();
    virtual void ReloadData();
    void LoadData();
    virtual void AfterReload();
    virtual void AfterReloadHook() {}
    // The record a provider asked to have focused once the rows are rebuilt; -1
    // when none. Taking it clears the request.
    virtual Integer TakeRecordToFocusAfterRefresh() { return -1; }
    virtual void BeginFullLoad();
    virtual void EndFullLoad();
    virtual void SaveProviderPosition();
    virtual void RestoreProviderPosition();

    // Modes ----------------------------------------------------------------------
    virtual bool IsProviderMode() { return false; }
    virtual bool IsCustomDataSourceMode();
    virtual bool CanUseRecordIds();
    virtual bool WantsRecordIds() { return false; }
    virtual bool IsDataLoadWanted();
    virtual bool IsKeyNavigation();
    virtual bool IsSmartRefresh() { return false; }
    virtual bool IsGridModeReloadPending();
    virtual bool IsImmediatePost();
    virtual bool IsDestroying();
    virtual bool IsLoading();
    virtual bool IsDetailMode() { return masterRelation_ != nullptr; }
    virtual bool IsDetailFocusSynchronized() { return false; }
    virtual bool IsFocusSelection() { return !multiSelect_; }
    virtual bool IsValueEditing(Integer) { return true; }
    virtual bool HasFilterRecordHandler() { return OnFilterRecord.Assigned(); }
    virtual bool HasGroupSummarySorting() { return groupSummarySortItem_ != nullptr; }

    // Update cycle and notifications ---------------------------------------------
    virtual void BeginUpdate();
    virtual void EndUpdate();
    bool IsLocked() const { return info_->LockCount() > 0; }
    TqxCustomDataControllerInfo* DataControllerInfo() const { return info_.get(); }
    void Change(Word AFlags);
    virtual void DataChanged(TqxDataChangeKind AKind, Integer AItemIndex, Integer ARecordIndex);
    virtual void DoDataChanged();
    virtual void RefreshData(Integer AArgument);
    virtual void Refresh();
    virtual void SetActive(bool AValue);
    virtual void SourceCursorMoved(Integer) { SyncFocusedRecord(); }
    bool FilterChangedFlag = false;
    virtual void UpdateControl(TqxUpdateControlInfo* AInfo);
    virtual void LayoutOrSummaryChanged(bool ALayout);
    virtual void Loaded();
    // A criteria change: cancels an edit left open, filters again.
    virtual void FilterChanged();
    void LockDataChange() { ++dataChangeLock_; }
    void UnlockDataChange() { --dataChangeLock_; }
    virtual bool IsDataChangeLocked() const { return dataChangeLock_ != 0; }
    TqxDataListenerLink* CreateListenerLink() { return CreateListenerLink(this); }
    static TqxDataListenerLink* CreateListenerLink(TqxCustomDataController* ADataController);
    static void FreeListenerLink(TqxDataListenerLink* ALink);
    void AddDataChangedListener(const TNotifyEvent& AListener);
    // Removes the first equal entry.
    void RemoveDataChangedListener(const TNotifyEvent& AListener);

    // Event raisers ----------------------------------------------------------------
    virtual void DoAfterCancel() { OnAfterCancel(this); }
    virtual void DoAfterDelete() { OnAfterDelete(this); }
    virtual void DoAfterInsert() { OnAfterInsert(this); }
    virtual void DoAfterPost() { OnAfterPost(this); }
    virtual void DoBeforeCancel() { OnBeforeCancel(this); }
    virtual void DoBeforeDelete(Integer ARecordIndex) { OnBeforeDelete(this, ARecordIndex); }
    virtual void DoBeforeInsert() { OnBeforeInsert(this); }
    virtual void DoBeforePost() { OnBeforePost(this); }
    virtual bool DoFilterRecord(Integer ARecordIndex);
    virtual void DoNewRecord(Integer ARecordIndex) { OnNewRecord(this, ARecordIndex); }
    virtual void DoDetailExpanding(Integer ARecordIndex, bool& AAllow) {
        OnDetailExpanding(this, ARecordIndex, AAllow);
    }
    virtual void DoDetailExpanded(Integer ARecordIndex) { OnDetailExpanded(this, ARecordIndex); }
    virtual void DoDetailCollapsing(Integer ARecordIndex, bool& AAllow) {
        OnDetailCollapsing(this, ARecordIndex, AAllow);
    }
    virtual void DoDetailCollapsed(Integer ARecordIndex) { OnDetailCollapsed(this, ARecordIndex); }
    virtual bool CanChangeDetailExpanding(Integer ARecordIndex, bool AExpand);

    // Focus and navigation -------------------------------------------------------
    virtual Integer GetFocusedRowIndex() { return info_->GetFocusedRowIndex(); }
    virtual Integer GetFocusedRecordIndex() { return info_->GetFocusedRecordIndex(); }
    virtual Integer GetFocusedDataRecordIndex() { return GetFocusedRecordIndex(); }
    // The source's focused record when the provider follows it, else the focused row's.
    virtual Integer GetCurrentRecordIndex();
    // False when the row may not be left; true otherwise.
    virtual bool ChangeFocusedRowIndex(Integer ARowIndex);
    bool ChangeFocusedRecordIndex(Integer ARecordIndex);
    void FocusFirstRowIfNone();
    virtual void First();
    virtual void Last();
    virtual void Next();
    virtual void Prior();
    virtual void MoveBy(Integer ADistance);
    virtual void Scroll(Integer ADistance);
    virtual bool IsBOF();
    virtual bool IsEOF();
    // Posts a pending edit of another record first.
    virtual bool CanFocusRecord(Integer ARecordIndex);
    virtual bool CanSelectRow(Integer) { return true; }
    virtual bool CanLeaveFocusedRow() { return true; }
    virtual void FocusedRecordChanged() {}
    virtual void BeforeFocusedRowChange(Integer) {}
    virtual void SyncFocusedRecord();
    void ClearNewItemRowFocused();
    virtual void FocusItemControl(Integer, bool& ADone) { ADone = false; }

    // Selection (single-selection unless the owning control switches multi-select on)
    virtual Integer GetSelectedCount();
    virtual Integer GetSelectedRowIndex(Integer AIndex);
    virtual bool IsRowSelected(Integer ARowIndex);
    void ChangeRowSelection(Integer ARowIndex, bool ASelect);
    void ClearSelection();
    void SelectRows(Integer AFromRowIndex, Integer AToRowIndex);
    virtual void SelectAll();
    virtual void SetSelectionAnchor(Integer ARowIndex);
    virtual Integer GetSelectionAnchorRowIndex() const { return info_->Selection()->AnchorRowIndex; }
    virtual bool IsSelectionAnchorSet() const { return GetSelectionAnchorRowIndex() != -1; }
    void ClearSelectionAnchor() { info_->Selection()->ClearAnchor(); }
    virtual void SelectFromAnchor(Integer ARowIndex, bool AKeepSelection);
    void SelectFocusedRowOnly();
    void SyncSelectionWithFocus();
    // Single-selection: whether the focused row counts as selected.
    void SetFocusSelected(bool AValue);
    bool FocusSelected() const { return focusSelected_; }
    void TrackSingleSelection();
    using TqxForEachRowProc = TEvent<void(void* AData, Integer ARowIndex, const TqxRowInfo& ARowInfo)>;
    virtual void ForEachRow(bool ASelectedOnly, const TqxForEachRowProc& AProc, void* AData);
    virtual bool FocusSelectedRow(Integer AIndex);
    virtual Variant GetSelectionKeyValue(Integer AIndex) { return Variant(AIndex); }
    bool MultiSelect() const { return multiSelect_; }

    // Bookmark (a record) ----------------------------------------------------------
    virtual bool IsBookmarkAvailable() { return bookmarkRecordIndex_ != -1; }
    virtual bool IsBookmarkRow(Integer ARowIndex);
    // The focused record becomes the bookmark; true when it changed.
    virtual bool SetBookmark();
    virtual void ClearBookmark();
    virtual void GotoBookmark() { ChangeFocusedRecordIndex(bookmarkRecordIndex_); }
    Integer BookmarkRecordIndex() const { return bookmarkRecordIndex_; }
    virtual bool IsBookmarkInvalidated(Integer ARecordIndex);
    virtual void CheckBookmarkValid(Integer ARecordIndex);

    // Edit cycle ---------------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void UpdateData();
    void PostIfEditing();
    // Bits: 1 inserting, 2 editing, 4 changing, 8 modified.
    Integer GetEditState();
    // Bits: 1 append, 2 delete, 4 edit, 8 insert, 0x10 not source-active or in sync mode.
    Integer GetEditOperations();
    // The edited record, else the record an edit would take.
    virtual Integer GetEditingRecordIndex();
    virtual Integer GetRecordIndexToEdit();
    bool PrepareItemEdit(Integer AItemIndex);
    // AKind 1: the value is edited text (an empty one stores Null).
    bool SetEditValue(Integer AItemIndex, const Variant& AValue, Byte AKind);
    Variant GetEditValue(Integer AItemIndex, Byte AKind);
    // One value per grouping field, Null for a record out of range.
    std::vector<Variant> GetGroupValuesOfRecord(Integer ARecordIndex);
    // The internal record behind the new-item row, made on the first call.
    virtual Integer GetNewItemRecordIndex();
    bool IsNewItemRowFocused() const {
        return newItemRowFocused_ && newItemRowMode_ && info_->GetFocusedRowIndex() == -1;
    }
    bool IsNewItemRecord(Integer ARecordIndex) { return newItemRowMode_ && ARecordIndex == GetNewItemRecordIndex(); }
    bool NewItemRowMode() const { return newItemRowMode_; }
    void SetNewItemRowFocused(bool AValue);
    virtual void CheckBrowseMode() {}
    virtual void UpdateEditingRecord() {}
    void DeleteFocused();
    void DeleteSelection();
    void FocusAfterDelete();
    Integer RecordToFocusAfterDelete() const { return recordToFocusAfterDelete_; }
    bool DeletingSelection() const { return deletingSelection_; }

    // Master-detail (data_details.cpp) --------------------------------------------
    // Made on the first call.
    TqxCustomDataRelationList* GetRelations();
    TqxCustomDataRelationList* RelationsIfAny() const { return relations_.get(); }
    virtual TqxCustomDataRelationClass GetRelationClass();
    TqxCustomDataRelation* GetMasterRelation() const { return masterRelation_; }
    // A link object is being made for one of its records.
    bool CreatingDetail() const { return creatingDetail_; }
    // Its details are focusing their first rows.
    bool FocusingDetails() const { return focusingDetails_; }
    virtual Integer GetMasterRecordIndex() { return masterRecordIndex_; }
    TqxCustomDataController* GetMasterDataController() const;
    TqxCustomDataController* GetRootMaster();
    // 0 none, 1 the pattern of a relation, 2 a clone bound to a master record.
    Integer GetDetailMode() const;
    bool IsPattern() const { return GetDetailMode() == 1; }
    TqxCustomDataController* GetPatternDataController();
    virtual void SetMasterRelation(TqxCustomDataRelation* ARelation, Integer AMasterRecordIndex);
    void SetIsPattern(bool AValue);
    Integer GetDetailActiveRelationIndex(Integer ARecordIndex);
    void ChangeDetailActiveRelationIndex(Integer ARecordIndex, Integer ARelationIndex);
    bool GetDetailExpanding(Integer ARecordIndex);
    // False when nothing changed (also when refused).
    bool ChangeDetailExpanding(Integer ARecordIndex, bool AExpanded);
    // Made through CreateDetailLinkObject when missing.
    TObject* GetDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex);
    TqxCustomDataController* GetDetailDataController(Integer ARecordIndex, Integer ARelationIndex);
    bool HasDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex);
    void ClearDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex);
    void ClearDetails();
    void CollapseDetails();
    void ResetDetailsChanged();
    void DetachDetailsOfRelation(TqxCustomDataRelation* ARelation);
    virtual bool CheckDetailsBrowseMode();
    void FocusDetails(Integer ARecordIndex);
    virtual void ShiftDetailsAfterInsert(Integer ARecordIndex);
    // Resets an edit the delete reaches.
    virtual void ShiftDetailsAfterDelete(Integer ARecordIndex);
    virtual void RelationsChanged(TqxCustomDataRelation* ARelation);
    virtual void RelationItemChanged(TObject* AItem);
    using TqxForEachDetailProc = TEvent<void(void* AData, TqxCustomDataController* ADetail)>;
    // Every existing detail controller of ARelation, through every master level.
    void ForEachDetail(TqxCustomDataRelation* ARelation, const TqxForEachDetailProc& AProc, void* AData);
    virtual Integer GetDefaultActiveRelationIndex() { return 0; }
    virtual TObject* CreateDetailLinkObject(TqxCustomDataRelation*, Integer) { return nullptr; }
    virtual TqxCustomDataController* GetDetailDataControllerByLinkObject(TObject*) { return nullptr; }
    // The detail being made for a master record, before its link object is stored.
    TqxCustomDataController* CloneBeingAttached() const { return cloneBeingAttached_; }

    // Rows ---------------------------------------------------------------------
    Integer GetRowCount() const { return info_->GetRowCount(); }
    TqxRowInfo GetRowInfo(Integer ARowIndex) const { return info_->GetRowInfo(ARowIndex); }
    Integer GetRecordListCount() const { return info_->GetRecordListCount(); }
    Integer GetRecordListItem(Integer APosition) const { return info_->GetRecordListItem(APosition); }
    Integer GetRecordListIndex(Integer ARecordIndex) const { return info_->GetRecordListIndex(ARecordIndex); }
    Integer GetRowIndexToFocusAfterDelete(Integer ARowIndex) const {
        return info_->GetRowIndexToFocusAfterDelete(ARowIndex);
    }
    // Ends the incremental search (unless it is locked).
    virtual void CancelIncSearching();

    // Sorting ------------------------------------------------------------------
    void ChangeSorting(Integer AItemIndex, TqxDataSortOrder ASortOrder);
    void ClearSorting(bool AKeepGroupedItems);
    TqxDataSortOrder GetItemSortOrder(Integer AItemIndex);
    // Groups by the item at level AIndex (a negative index ungroups it).
    void ChangeGroupIndex(Integer AItemIndex, Integer AIndex);
    Integer CompareRecords(Integer ARecordIndex1, Integer ARecordIndex2);
    // The group build's comparison: the edited-record rules, then one entry.
    Integer CompareGroupRecords(Integer ARecordIndex1, Integer ARecordIndex2, const TqxSortingFieldInfo& AEntry);
    Integer GetRowIndexByRecordIndex(Integer ARecordIndex, bool AMakeVisible) {
        return info_->GetRowIndexByRecordIndex(ARecordIndex, AMakeVisible);
    }
    Integer CompareBySortingEntry(Integer ARecordIndex1, Integer ARecordIndex2, const TqxSortingFieldInfo& AEntry);
    virtual Integer CompareByField(Integer ARecordIndex1, Integer ARecordIndex2, TqxCustomDataField* AField);
    Integer CompareByStorage(Integer ARecordIndex1, Integer ARecordIndex2, TqxCustomDataField* AField);
    virtual Integer CompareEqualRecords(Integer ARecordIndex1, Integer ARecordIndex2) {
        return ARecordIndex1 < ARecordIndex2 ? -1 : (ARecordIndex1 > ARecordIndex2 ? 1 : 0);
    }
    Integer TextCompare(const String& S1, const String& S2);
    bool NeedsValueCompare(TqxCustomDataField* AField);
    bool NeedsTextCompare(TqxCustomDataField* AField);
    virtual bool IsSortByDisplayText(TqxCustomDataField* AField);
    // Valid during a sort or a group build.
    void PrepareCompareModes(TqxSortingFieldList* AList);
    void ResetCompareModes(TqxSortingFieldList* AList);

    // Search and locate (data_search.cpp) -------------------------------------------
    // Made on the first call.
    TqxDataControllerSearch* Search();
    virtual TqxDataControllerSearchClass GetSearchClass();
    // The record-list position from AStartPosition whose display text of the item
    // begins with (APartial) or equals AText, case ignored; AWrap goes on over the
    // positions not visited; -1 when none.
    Integer FindRecordIndexByText(Integer AStartPosition, Integer AItemIndex, const String& AText, bool APartial,
                                  bool AWrap, bool AForward);
    void BeginLocate();
    void EndLocate();
    Integer LocateCount() const { return locateCount_; }
    // Bisection over the record list by the first ALevelCount total sorting
    // entries; the record found, -1 when none.
    Integer FindGroupRecord(Integer AInternalRecordIndex, Integer ALevelCount);
    // The first record equal to the internal record in every field (AInRecordList:
    // the first in the record list); -1 when none.
    Integer FindRecordByFields(Integer AInternalRecordIndex, const std::vector<TqxCustomDataField*>& AFields,
                               bool AInRecordList = false);
    // While set, no field sorts by its display text.
    bool LocatingByFields() const { return locatingByFields_; }
    void SetLocatingByFields(bool AValue) { locatingByFields_ = AValue; }

    // Filtering (data_filter.cpp) --------------------------------------------------
    TqxDataFilterCriteria* Filter() const { return filter_.get(); }
    // The class of the filter criteria and of extra filters. The constructor makes
    // its criteria of this class's answer.
    virtual TqxDataFilterCriteriaClass GetFilterCriteriaClass();
    TqxDataFilterList* ExtraFilters() const { return extraFilters_.get(); }
    // A criteria the caller evaluates itself: it takes no part in the filter pass.
    TqxDataFilterCriteria* AddDataFilter();
    void AssignFilter(TqxDataFilterCriteria* ASource);
    virtual bool IsFilterValueListSortedByText(Integer AItemIndex);
    // Keeps records whose display text of the item begins with AText (case
    // ignored); returns the first record left, -1 when none.
    Integer SetIncrementalFilter(Integer AItemIndex, const String& AText);
    bool ChangeIncrementalFilterText(const String& AText);
    void ResetIncrementalFilter();
    bool IsIncrementalFilterActive() const { return incrementalFilterField_ && !incrementalFilterText_.empty(); }
    String GetIncrementalFilterText() const { return incrementalFilterText_; }
    virtual bool MatchesIncrementalFilter(Integer ARecordIndex);

    // Record keys and the full update (data_keys.cpp) -------------------------------
    // A record's key: the source's record id without key fields, else the value of
    // the one key field, else a variant array of the key fields' values.
    virtual Variant GetKeyValue(Integer ARecordIndex, const std::vector<TqxCustomDataField*>& AKeyFields);
    virtual void GetKeyFields(std::vector<TqxCustomDataField*>&) {}
    // Saves the selection, the focused record and detail expansion by key at the
    // outermost begin and restores them at the outermost end.
    void BeginFullUpdate();
    void EndFullUpdate();
    bool IsFullUpdating() const { return fullUpdateCount_ > 0; }

    // Searching in a provider (neutral answer) ----------------------------------------
    virtual bool LocateByTextInProvider(const String&, bool, bool) { return false; }
    virtual bool CheckSortedItemChanged(Integer AItemIndex);
    virtual void BeginLocateRead() {}
    virtual void EndLocateRead() {}
    virtual bool ExecuteAction(TObject*) { return false; }
    virtual bool UpdateAction(TObject*) { return false; }
    virtual void DataSetStateHook() {}
    virtual void DataSetHook() {}

    // Properties ---------------------------------------------------------------
    bool Active() const { return active_; }
    TqxDataControllerOptions Options() const { return options_; }
    void SetOptions(TqxDataControllerOptions AValue);
    TqxDataStorage* DataStorage() const { return storage_.get(); }
    TqxCustomDataFieldList* Fields() const { return fields_.get(); }
    TqxCustomDataProvider* Provider() const { return provider_.get(); }
    TComponent* Notifier() const { return notifier_.get(); }
    TqxCustomDataSource* CustomDataSource() const { return provider_->CustomDataSource(); }
    void SetCustomDataSource(TqxCustomDataSource* AValue) { provider_->SetCustomDataSource(AValue); }
    Integer StructureLock = 0;
    bool FieldsNeedRecreation = false;
    bool DataSourceChanging() const { return dataSourceChanging_; }
    TqxDataSummary* Summary() const { return summary_.get(); }
    virtual TCollectionItemClass GetSummaryItemClass();
    // Group rows ordered by a group summary item's values (one grouping field only).
    TqxDataSummaryItem* GroupSummarySortItem() const { return groupSummarySortItem_; }
    TqxDataSortOrder GroupSummarySortOrder() const { return groupSummarySortOrder_; }
    void SetGroupSummarySort(TqxDataSummaryItem* AItem, TqxDataSortOrder AOrder);
    void SortGroupsBySummary();
    // Forgets the group summary sort item when it is AItem (no recalculation).
    void SummaryItemDestroyed(TqxDataSummaryItem* AItem) {
        if (groupSummarySortItem_ == AItem) groupSummarySortItem_ = nullptr;
    }
    bool AfterSummaryPending = false;

    TNotifyEvent OnAfterCancel;
    TNotifyEvent OnAfterDelete;
    TNotifyEvent OnAfterInsert;
    TNotifyEvent OnAfterPost;
    TNotifyEvent OnBeforeCancel;
    TqxDataControllerRecordEvent OnBeforeDelete;
    TNotifyEvent OnBeforeInsert;
    TNotifyEvent OnBeforePost;
    TqxDataControllerFilterRecordEvent OnFilterRecord;
    TqxDataControllerRecordEvent OnNewRecord;
    TqxDataControllerCompareEvent OnCompare;
    TNotifyEvent OnDataChanged;
    TqxDataControllerDetailExpandingEvent OnDetailCollapsing;
    TqxDataControllerRecordEvent OnDetailCollapsed;
    TqxDataControllerDetailExpandingEvent OnDetailExpanding;
    TqxDataControllerRecordEvent OnDetailExpanded;
    TNotifyEvent OnGroupingChanged;
    TqxDataControllerRecordChangedEvent OnRecordChanged;
    TNotifyEvent OnSortingChanged;
    TqxUpdateControlEvent OnUpdateControl;

protected:
    // A constructor cannot reach a descendant's GetDataProviderClass: descendants
    // pass the class it answers.
    TqxCustomDataController(TPersistent* AOwner, TqxCustomDataProviderClass AProviderClass);
    // Nor its filter criteria and summary item classes: a descendant that has
    // its own calls this from its constructor, while filter and summary are empty.
    void RecreateFilterAndSummary();
    TPersistent* GetOwner() override { return owner_; }
    // The owning control's switches.
    void SetMultiSelect(bool AValue) { multiSelect_ = AValue; }
    void SetNewItemRowMode(bool AValue) { newItemRowMode_ = AValue; }
    // Runs one pass of the pending changes; false when a handler freed the controller.
    bool ProcessChanges();
    void CheckChanges();

private:
    friend class TqxCustomDataProvider;
    friend class TqxCustomDataControllerInfo;
    friend class TqxDataFilterCriteria;
    friend class TqxSaveObject;
    void RefreshWith(bool AReload);
    void DoRefresh(bool AReload);
    // False when a handler freed the controller.
    bool NotifyDataChanged();
    bool NotifySelectionChanged();
    Integer CompareRecordsBy(Integer ARecordIndex1, Integer ARecordIndex2, const TqxSortingFieldInfo* AEntry);
    bool FireDataChanged();
    bool Update(TqxUpdateControlInfo* AInfo);
    void ResetPendingDataChange();
    void RenewRecordIdUse();
    void StorageInternalRecordsCleared(TqxDataStorage*) { InternalRecordsCleared(); }
    void FreeRecordHandleField();
    void DeleteFocusedRecord();
    void DeleteRecordList(std::vector<Integer>& AList);
    void DiscardNewItemRecord();

    bool active_ = false;
    bool dataChangedPending_ = false;
    Integer bookmarkRecordIndex_ = -1;
    Integer dataChangeLock_ = 0;
    Word pendingChanges_ = 0;
    std::unique_ptr<TqxCustomDataControllerInfo> info_;
    std::unique_ptr<TqxDataSummary> summary_;
    bool sortingChanged_ = false;
    bool groupingChanged_ = false;
    bool inSortingChangedEvent_ = false;
    Integer lastSelectedCount_ = 0;
    Integer lastSelectedRowIndex_ = -1;
    std::vector<TqxDataListenerLink*> listenerLinks_;
    std::unique_ptr<TqxDataStorage> storage_;
    bool destroying_ = false;
    bool activationChanged_ = false;
    std::unique_ptr<TqxCustomDataFieldList> fields_;
    bool dataSourceChanging_ = false;
    bool providerModeRecordOperation_ = false;
    bool revalidatingSelection_ = false;
    bool notifyingControl_ = false;
    Integer newItemRecordIndex_ = 0;
    Integer masterRecordIndex_ = -1;
    bool multiSelect_ = false;
    std::unique_ptr<TComponent> notifier_;
    TqxDataControllerOptions options_ = kqxDefaultDataControllerOptions;
    TPersistent* owner_;
    std::unique_ptr<TqxCustomDataProvider> provider_;
    TqxCustomDataField* recordHandleField_ = nullptr;
    // Records by handle (the lowest of records sharing one), made again when the
    // storage's records changed otherwise than by AddRecordHandle.
    std::unordered_map<TqxDataRecordHandle, Integer> recordsByHandle_;
    Int64 recordsByHandleChangeCount_ = -1;
    TqxValueDef* recordsByHandleDef_ = nullptr;
    bool refreshPending_ = false;
    bool dataReloadWanted_ = false;
    bool refreshInProgress_ = false;
    bool updatingFields_ = false;
    TqxDataChangeKind pendingKind_ = dckTotal;
    Integer pendingItemIndex_ = -1;
    Integer pendingRecordIndex_ = -1;
    bool pendingChangeMerged_ = false;
    Integer recordToFocusAfterDelete_ = -1;
    bool focusSelected_ = true;
    bool newItemRowFocused_ = false;
    bool newItemRowMode_ = false;
    bool deletingSelection_ = false;
    bool inCancel_ = false;
    TqxDataSummaryItem* groupSummarySortItem_ = nullptr;
    TqxDataSortOrder groupSummarySortOrder_ = soAscending;
    std::vector<TNotifyEvent> dataChangedListeners_;
    std::unique_ptr<TqxDataFilterList> extraFilters_;
    std::unique_ptr<TqxDataFilterCriteria> filter_;
    TqxCustomDataField* incrementalFilterField_ = nullptr;
    String incrementalFilterText_;
    String incrementalFilterUpperText_;
    std::unique_ptr<TqxSaveObject> saveObject_;
    Integer fullUpdateCount_ = 0;
    // Search and locate.
    std::unique_ptr<TqxDataControllerSearch> search_;
    Integer locateCount_ = 0;
    bool locatingByFields_ = false;
    // Master-detail.
    friend class TqxCustomDataRelation;
    friend class TqxCustomDataRelationList;
    std::unique_ptr<TqxCustomDataRelationList> relations_;
    TqxCustomDataRelation* masterRelation_ = nullptr;
    TqxCustomDataController* cloneBeingAttached_ = nullptr;
    bool creatingDetail_ = false;
    bool detailRetry_ = false;
    bool changingDetailExpansion_ = false;
    bool patternRequested_ = false;
    bool focusingDetails_ = false;
    // A detail being freed: its master forgets it.
    void DetachFromMaster();
    // The master's detail flags, unless this detail is being edited.
    void ResetMasterDetailsChanged();
    void FocusDetailsOfFocusedRecord();
};
