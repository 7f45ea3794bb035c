/*
 * Builds and tears down the data controller and runs its update cycle. Change() collects flags and
 * DataChanged() merges data changes into one pending description; both wait while the controller
 * info is locked. CheckChanges() then runs a postponed refresh and ProcessChanges(), which sends
 * info objects to the control through Update() and raises the events. Handlers may free the
 * controller, so code that calls out holds an object link and stops touching members once the link
 * is dead. Refreshes go through RefreshWith(), which ignores, postpones or starts them, or
 * straight to DoRefresh(), which updates fields and reloads data inside an update bracket.
 */
#include "controls/data/controller/data_controller.h"

#include <algorithm>

#include "controls/data/controller/data_keys.h"
#include "controls/data/controller/data_summary.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/component.h"
#include "framework/rtl/scope_guard.h"

namespace {

// Passes the removal of a component that registered free notification with it
// to its controller (and so to the fields).
class TqxDataControllerNotifier : public TComponent {
    QV_CLASS(TqxDataControllerNotifier, TComponent)
public:
    // Created without an owner component, because the controller holds it in notifier_ and frees
    // it itself.
    explicit TqxDataControllerNotifier(TqxCustomDataController* ADataController)
        : TComponent(nullptr), dataController_(ADataController) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove) return;
        // The notifier's own removal during its destruction is not news for the fields.
        if (AComponent == this && ComponentState().Contains(csDestroying)) return;
        dataController_->Notification(AComponent);
    }

private:
    TqxCustomDataController* dataController_;
};

// Holds a link to an object across calls out; Alive() after them.
class TObjectLinkScope {
public:
    explicit TObjectLinkScope(TObject* AObject) : link_(qxAddObjectLink(AObject)) {}
    ~TObjectLinkScope() { qxRemoveObjectLink(link_); }
    // Copying is ruled out because two scopes would each remove the same link.
    TObjectLinkScope(const TObjectLinkScope&) = delete;
    TObjectLinkScope& operator=(const TObjectLinkScope&) = delete;
    // Turns false as soon as BeforeDestruction() clears the object's links, which is before the
    // destructor runs.
    bool Alive() const { return link_->Ref != nullptr; }

private:
    TqxObjectLink* link_;
};

}  // namespace

QV_DEFINE_CLASS(TqxDataControllerNotifier) {}

TqxCustomDataController::TqxCustomDataController(TPersistent* AOwner)
    : TqxCustomDataController(AOwner, TqxCustomDataProviderClass::Of<TqxCustomDataProvider>()) {}

// The order matters: the parts receive this controller while it is still being built, so each may
// rely only on those made before it.
TqxCustomDataController::TqxCustomDataController(TPersistent* AOwner, TqxCustomDataProviderClass AProviderClass)
    : owner_(AOwner) {
    storage_ = std::make_unique<TqxDataStorage>();
    fields_ = std::make_unique<TqxCustomDataFieldList>(this);
    extraFilters_ = std::make_unique<TqxDataFilterList>();
    filter_.reset(GetFilterCriteriaClass().Create(this));
    provider_.reset(AProviderClass.Create(this));
    info_ = std::make_unique<TqxCustomDataControllerInfo>(this);
    summary_ = std::make_unique<TqxDataSummary>(this);
    ResetPendingDataChange();
    notifier_ = std::make_unique<TqxDataControllerNotifier>(this);
    storage_->OnInternalRecordsCleared =
        TEvent<void(TqxDataStorage*)>(this, &TqxCustomDataController::StorageInternalRecordsCleared);
    // Comes after the provider and the storage exist, since it asks the one and sets the other.
    // During construction WantsRecordIds() resolves to this class's answer, so record ids start
    // switched off.
    RenewRecordIdUse();
}

void TqxCustomDataController::RecreateFilterAndSummary() {
    // Emptied in a separate step so that the old criteria are gone before the new ones are
    // created; a single reset() would create the new object first.
    filter_.reset();
    filter_.reset(GetFilterCriteriaClass().Create(this));
    summary_.reset();
    summary_ = std::make_unique<TqxDataSummary>(this);
}

TCollectionItemClass TqxCustomDataController::GetSummaryItemClass() {
    return TCollectionItemClass::Of<TqxDataSummaryItem>();
}

// Cuts the outside ties while the object is still whole and virtual calls still reach descendants.
void TqxCustomDataController::BeforeDestruction() {
    DetachFromMaster();
    destroying_ = true;
    // From here on each TObjectLinkScope on this controller reports it as gone, so callers further
    // up the stack stop using it.
    qxClearObjectLinks(this);
    // The links belong to those who created them, so they are only emptied here;
    // FreeListenerLink() deletes them later.
    for (TqxDataListenerLink* link : listenerLinks_) link->DataController = nullptr;
    listenerLinks_.clear();
    TInterfacedPersistent::BeforeDestruction();
}

TqxCustomDataController::~TqxCustomDataController() {
    // Freed in this order, each pointer emptied before its object goes (reset()):
    // a summary item freeing a field of its own is not answered by the summary
    // being taken apart.
    saveObject_.reset();
    notifier_.reset();
    relations_.reset();
    summary_.reset();
    filter_.reset();
    extraFilters_.reset();
    storage_->ResetStorage(false);
    // The filters, the summary and the relations are already null here, which is why
    // FieldRemoved() tests each pointer before using it.
    fields_.reset();
    storage_.reset();
    provider_.reset();
    info_.reset();
    search_.reset();
}

void TqxCustomDataController::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomDataController*>(Source);
    if (!source) {
        TInterfacedPersistent::Assign(Source);
        return;
    }
    // Goes through the setter, so that options which differ also cause a refresh.
    SetOptions(source->Options());
    AssignFilter(source->Filter());
    summary_->Assign(source->Summary());
    // Handlers are copied even when the source has none, which clears the ones set here.
    OnCompare = source->OnCompare;
    OnDataChanged = source->OnDataChanged;
    OnDetailCollapsing = source->OnDetailCollapsing;
    OnDetailCollapsed = source->OnDetailCollapsed;
    OnDetailExpanding = source->OnDetailExpanding;
    OnDetailExpanded = source->OnDetailExpanded;
    OnGroupingChanged = source->OnGroupingChanged;
    OnRecordChanged = source->OnRecordChanged;
    OnSortingChanged = source->OnSortingChanged;
}

void TqxCustomDataController::SetOptions(TqxDataControllerOptions AValue) {
    if (options_ == AValue) return;
    options_ = AValue;
    Refresh();
}

// Fields -------------------------------------------------------------------------

TqxCustomDataFieldClass TqxCustomDataController::GetFieldClass() {
    return TqxCustomDataFieldClass::Of<TqxCustomDataField>();
}

TqxCustomDataProviderClass TqxCustomDataController::GetDataProviderClass() {
    return TqxCustomDataProviderClass::Of<TqxCustomDataProvider>();
}

TqxCustomDataField* TqxCustomDataController::CreateInternalField() {
    TqxCustomDataField* field = GetFieldClass().Create(fields_.get());
    // Marked before it is added, so the list receives the field already flagged as internal.
    field->SetIsInternal(true);
    fields_->Add(field);
    return field;
}

TqxCustomDataField* TqxCustomDataController::CreateField() {
    TqxCustomDataField* field = GetFieldClass().Create(fields_.get());
    fields_->Add(field);
    return field;
}

// Works in passes, because UpdateField() may destroy fields and so shift the indexes of the rest.
void TqxCustomDataController::UpdateFields() {
    // Only the outermost call clears updatingFields_; a nested one leaves it set for the pass
    // still running around it.
    const bool outer = !updatingFields_;
    updatingFields_ = true;
    TScopeExit done([&] {
        if (outer) updatingFields_ = false;
    });
    for (Integer i = 0; i < fields_->Count(); ++i) fields_->Items(i)->Processed = false;
    bool restart = true;
    while (restart) {
        restart = false;
        for (Integer i = 0; i < fields_->Count(); ++i) {
            TqxCustomDataField* field = fields_->Items(i);
            if (field->Processed) continue;
            // Set before the call, since the field itself may be gone afterwards, and so that a
            // restarted pass does not update it twice.
            field->Processed = true;
            fields_->FieldDestroyed = false;
            UpdateField(field);
            // If updating B in the list A, B, C destroys A, then C moves from index 2 to 1 and
            // going on at 2 would miss it. The new pass skips B as processed and reaches C.
            if (fields_->FieldDestroyed) {
                restart = true;
                break;
            }
        }
    }
}

// Makes everything that refers to the field by pointer forget it. The null tests are needed
// because fields can also go while the controller is being destroyed.
void TqxCustomDataController::FieldRemoved(TqxCustomDataField* AField) {
    if (AField == recordHandleField_) recordHandleField_ = nullptr;
    if (extraFilters_) extraFilters_->RemoveConditionsOfLink(AField);
    if (filter_) filter_->RemoveConditionsOfLink(AField);
    if (AField == incrementalFilterField_) ResetIncrementalFilter();
    if (info_) info_->RemoveField(AField);
    if (summary_) summary_->RemoveItemByField(AField);
    if (search_) search_->FieldRemoved(AField);
    if (relations_) relations_->FieldRemoved(AField);
}

void TqxCustomDataController::Notification(TComponent* AComponent) { fields_->RemoveNotification(AComponent); }

// Modes --------------------------------------------------------------------------

bool TqxCustomDataController::IsCustomDataSourceMode() { return provider_->CustomDataSource() != nullptr; }

bool TqxCustomDataController::CanUseRecordIds() {
    return provider_->CanChangeDataSource() && !IsCustomDataSourceMode();
}

// Without a custom data source a load happens only when it was asked for through
// dataReloadWanted_.
bool TqxCustomDataController::IsDataLoadWanted() { return IsCustomDataSourceMode() || dataReloadWanted_; }

bool TqxCustomDataController::IsKeyNavigation() { return IsCustomDataSourceMode() && provider_->IsRecordIdSupported(); }

bool TqxCustomDataController::IsGridModeReloadPending() { return provider_->IsGridMode() && refreshPending_; }

// A read-only provider counts as immediate posting whatever the options say.
bool TqxCustomDataController::IsImmediatePost() {
    return options_.Contains(optImmediatePost) || provider_->IsReadOnly();
}

// An owner that is not a component has no state to ask, so the answer is then false; IsLoading()
// works the same way.
bool TqxCustomDataController::IsDestroying() {
    auto* owner = dynamic_cast<TComponent*>(owner_);
    return owner && owner->ComponentState().Contains(csDestroying);
}

bool TqxCustomDataController::IsLoading() {
    auto* owner = dynamic_cast<TComponent*>(owner_);
    return owner && owner->ComponentState().Contains(csLoading);
}

void TqxCustomDataController::RenewRecordIdUse() { storage_->SetUsesRecordIds(CanUseRecordIds() && WantsRecordIds()); }

// Update cycle -------------------------------------------------------------------

void TqxCustomDataController::BeginUpdate() { info_->BeginUpdate(); }

void TqxCustomDataController::EndUpdate() {
    // Ending the update can call out to handlers, so the link tells whether the controller is
    // still there for CheckChanges().
    TObjectLinkScope link(this);
    info_->EndUpdate();
    if (link.Alive()) CheckChanges();
}

void TqxCustomDataController::Change(Word AFlags) {
    // Flags add up while locked: chData and then chFocus give 0x0006, handled in one pass at the
    // outermost EndUpdate().
    pendingChanges_ |= AFlags;
    CheckChanges();
}

void TqxCustomDataController::CheckChanges() {
    if ((pendingChanges_ == 0 && !refreshPending_) || IsLocked()) return;
    if (refreshPending_) {
        // Cleared before the refresh, because DoRefresh() skips ReloadData() while it is set and
        // the EndUpdate() at its end comes back to this method.
        refreshPending_ = false;
        TObjectLinkScope link(this);
        RefreshData(0);
        if (!link.Alive()) return;
    }
    ProcessChanges();
}

// Announces the collected changes in a fixed order: data or layout, focus, selection, search,
// bookmark, then the grouping and sorting events.
bool TqxCustomDataController::ProcessChanges() {
    const Word changes = pendingChanges_;
    // Cleared before anything is announced, so that flags raised by a handler are kept for a later
    // pass.
    pendingChanges_ = 0;
    TObjectLinkScope link(this);
    // The widest change wins: chData together with chLayout (0x0003) sends only the data change.
    if (changes & chData) {
        if (!NotifyDataChanged()) return false;
    } else if (changes & (chLayout | chDetails | chSummary)) {
        if (!Update(new TqxLayoutChangedInfo())) return false;
    } else if (changes & chUpdateRecord) {
        if (!Update(new TqxUpdateRecordInfo(GetFocusedDataRecordIndex()))) return false;
        CancelIncSearching();
        if (!link.Alive()) return false;
    }
    if (changes & chFocus) {
        TqxDataFocusingInfo* prev = info_->PrevFocusingInfo();
        const Integer row = GetFocusedRowIndex();
        const Integer record = GetFocusedDataRecordIndex();
        // The old values are copied out because prev is overwritten below, before the control
        // hears of the change. A nested pass started by a handler then compares with the new
        // focus.
        const Integer prevRow = prev->RowIndex;
        const Integer prevRecord = prev->RecordIndex;
        const bool prevChanged = prev->Changed;
        prev->Assign(*info_->FocusingInfo());
        if (row != prevRow && !Update(new TqxFocusedRowChangedInfo(prevRow, row))) return false;
        // Also sent when the record index is the same as before; it is left out only when both
        // indexes are negative and no change was marked.
        if (prevRecord >= 0 || record >= 0 || prevChanged) {
            if (!Update(new TqxFocusedRecordChangedInfo(prevRecord, record, row, prevRow, prevChanged))) return false;
            CancelIncSearching();
            if (!link.Alive()) return false;
        }
    }
    if ((changes & chSelection) && !NotifySelectionChanged()) return false;
    if ((changes & chSearch) && !Update(new TqxSearchChangedInfo())) return false;
    if ((changes & chBookmark) && !Update(new TqxBookmarkChangedInfo())) return false;
    // While the owner is loading the event is not raised, and the flag, already taken above, is
    // not kept for later.
    if ((changes & chGrouping) && !IsLoading()) {
        OnGroupingChanged(this);
        if (!link.Alive()) return false;
    }
    // The guard stops a handler that changes the sorting from being called again from within
    // itself.
    if ((changes & chSorting) && !IsLoading() && !inSortingChangedEvent_) {
        inSortingChangedEvent_ = true;
        TScopeExit done([&] {
            // The handler may have freed the controller, so the flag is written only while the
            // link is alive.
            if (link.Alive()) inSortingChangedEvent_ = false;
        });
        OnSortingChanged(this);
        if (!link.Alive()) return false;
    }
    // Only a clone bound to a master record passes its focus on to the pattern it was made from.
    if ((changes & chPatternSync) && GetDetailMode() == 2)
        if (TqxCustomDataController* pattern = GetPatternDataController()) pattern->SyncFocusedRecord();
    return true;
}

bool TqxCustomDataController::NotifySelectionChanged() {
    const Integer count = GetSelectedCount();
    const Integer row = count == 1 ? GetSelectedRowIndex(0) : -1;
    auto* info = new TqxSelectionChangedInfo();
    // Rows are named only if at most one was selected both before and now. Moving from row 2 to
    // row 5 lists 2 and 5; with more rows selected the list stays empty.
    if (count <= 1 && lastSelectedCount_ <= 1) {
        const Integer last = lastSelectedCount_ == 1 ? lastSelectedRowIndex_ : -1;
        if (last != -1) info->AddRowIndex(last);
        if (row != -1 && row != last) info->AddRowIndex(row);
    }
    // Remembered before the control is told, so that a nested selection change compares with the
    // new state.
    lastSelectedCount_ = count;
    lastSelectedRowIndex_ = row;
    return Update(info);
}

// Takes ownership of AInfo and deletes it even when the handler raises. Returns false when the
// controller was freed during the call, after which the caller must not touch any member.
bool TqxCustomDataController::Update(TqxUpdateControlInfo* AInfo) {
    TObjectLinkScope link(this);
    notifyingControl_ = true;
    TScopeExit done([&] {
        delete AInfo;
        if (link.Alive()) notifyingControl_ = false;
    });
    UpdateControl(AInfo);
    return link.Alive();
}

void TqxCustomDataController::UpdateControl(TqxUpdateControlInfo* AInfo) { OnUpdateControl(AInfo); }

bool TqxCustomDataController::NotifyDataChanged() {
    TqxDataChangeKind kind = pendingKind_;
    // A value change that names no item can only be reported as a change of its record.
    if (kind == dckValue && pendingItemIndex_ == -1) kind = dckRecord;
    // Record -1 names a record only as the new-item record of a control that shows that row.
    if ((kind == dckValue || kind == dckRecord) && pendingRecordIndex_ == -1 &&
        !(newItemRowMode_ && newItemRecordIndex_ == -1))
        kind = dckTotal;
    if (!Update(new TqxDataChangedInfo(kind, pendingItemIndex_, pendingRecordIndex_))) return false;
    TObjectLinkScope link(this);
    DoDataChanged();
    if (!link.Alive()) return false;
    // Reset only now, because FireDataChanged() still reads the pending kind, record and item.
    ResetPendingDataChange();
    return true;
}

void TqxCustomDataController::DoDataChanged() {
    if (IsDestroying() || destroying_) return;
    // With nobody to tell, nothing is marked as pending for Loaded() either.
    if (!OnDataChanged && !OnRecordChanged && dataChangedListeners_.empty()) return;
    if (IsLoading()) {
        // Loaded() makes up for the announcement once the owner has been read in.
        dataChangedPending_ = true;
        return;
    }
    dataChangedPending_ = false;
    FireDataChanged();
}

// Returns false only when a handler freed the controller; the early exits for a pattern and for a
// locate return true.
bool TqxCustomDataController::FireDataChanged() {
    TObjectLinkScope link(this);
    if (IsPattern()) return true;
    if ((pendingKind_ == dckValue || pendingKind_ == dckRecord) && pendingRecordIndex_ != -1) {
        OnRecordChanged(this, pendingRecordIndex_, pendingItemIndex_);
        if (!link.Alive()) return false;
    }
    OnDataChanged(this);
    if (!link.Alive()) return false;
    // While a grid-mode provider is locating, the events above are still raised but the listeners
    // are not called.
    if (provider_->IsGridMode() && provider_->LocateCount() != 0) return true;
    // A copy: a listener may add or remove listeners.
    const std::vector<TNotifyEvent> listeners = dataChangedListeners_;
    for (const TNotifyEvent& listener : listeners) {
        listener(this);
        if (!link.Alive()) return false;
    }
    return true;
}

void TqxCustomDataController::ResetPendingDataChange() {
    pendingKind_ = dckTotal;
    pendingItemIndex_ = -1;
    pendingRecordIndex_ = -1;
    pendingChangeMerged_ = false;
}

// Folds a change into those not yet announced. Under a lock, item 1 and then item 2 of record 4
// become a change of record 4 without an item; a further change in record 7 makes it a total one.
void TqxCustomDataController::DataChanged(TqxDataChangeKind AKind, Integer AItemIndex, Integer ARecordIndex) {
    // Only a change merged since the last announcement counts as pending: after a
    // reset the record index -1 is no record, even when the new-item record is -1.
    const bool recordPending =
        pendingChangeMerged_ &&
        (pendingRecordIndex_ != -1 || (newItemRowMode_ && pendingRecordIndex_ == newItemRecordIndex_));
    pendingChangeMerged_ = true;
    if (recordPending && ARecordIndex != pendingRecordIndex_)
        pendingKind_ = dckTotal;
    else if (AKind != dckValue || pendingItemIndex_ == -1 || AItemIndex == pendingItemIndex_)
        pendingKind_ = AKind;
    else {
        pendingKind_ = dckRecord;
        AItemIndex = -1;
    }
    pendingItemIndex_ = AItemIndex;
    pendingRecordIndex_ = ARecordIndex;
    TObjectLinkScope link(this);
    if (AKind == dckTotal) {
        DoRefresh(false);
    } else {
        // Adding or deleting records can put another record under the same index, so comparing
        // indexes would not reveal a changed focus.
        if (AKind == dckRecordsAdded || AKind == dckRecordsDeleted) info_->MarkFocusedRecordChanged(false);
        info_->RequestReload();
        if (link.Alive()) CheckChanges();
    }
    if (link.Alive()) ResetMasterDetailsChanged();
}

void TqxCustomDataController::ResetMasterDetailsChanged() {
    TqxCustomDataController* master = GetMasterDataController();
    if (master && !provider_->IsEditing()) master->ResetDetailsChanged();
}

TqxDataListenerLink* TqxCustomDataController::CreateListenerLink(TqxCustomDataController* ADataController) {
    // The caller owns the link and gives it back through FreeListenerLink(); the controller only
    // lists it, to empty it when destroyed.
    auto* link = new TqxDataListenerLink(ADataController);
    ADataController->listenerLinks_.push_back(link);
    return link;
}

void TqxCustomDataController::FreeListenerLink(TqxDataListenerLink* ALink) {
    // An empty reference means the controller has gone and its list with it, so only the link is
    // left to delete.
    if (TqxCustomDataController* controller = ALink->DataController) {
        auto& links = controller->listenerLinks_;
        links.erase(std::remove(links.begin(), links.end(), ALink), links.end());
    }
    delete ALink;
}

void TqxCustomDataController::AddDataChangedListener(const TNotifyEvent& AListener) {
    // Duplicates are not filtered out: a listener added twice is called twice and has to be
    // removed twice.
    dataChangedListeners_.push_back(AListener);
}

void TqxCustomDataController::RemoveDataChangedListener(const TNotifyEvent& AListener) {
    auto place = std::find(dataChangedListeners_.begin(), dataChangedListeners_.end(), AListener);
    if (place != dataChangedListeners_.end()) dataChangedListeners_.erase(place);
}

void TqxCustomDataController::Refresh() {
    BeginUpdate();
    // The bracket is closed even if the reload request raises, so the controller cannot stay
    // locked.
    TScopeExit done([&] { EndUpdate(); });
    info_->RequestReload();
}

void TqxCustomDataController::RefreshData(Integer) { RefreshWith(provider_->IsActive()); }

void TqxCustomDataController::SetActive(bool AValue) {
    active_ = AValue;
    TObjectLinkScope link(this);
    // Whether the fields are updated depends on the provider's state and not on AValue.
    RefreshWith(provider_->IsActive());
    if (link.Alive())
        if (TqxCustomDataController* master = GetMasterDataController()) master->ResetDetailsChanged();
}

void TqxCustomDataController::RefreshWith(bool AReload) {
    // A request made during a running refresh is dropped, while one made under a lock is kept for
    // CheckChanges().
    if (refreshInProgress_) return;
    if (IsLocked()) {
        refreshPending_ = true;
        return;
    }
    if (IsDataLoadWanted()) DoRefresh(AReload);
}

void TqxCustomDataController::DoRefresh(bool AReload) {
    refreshInProgress_ = true;
    BeginUpdate();
    // The flags go down before EndUpdate(), so that a refresh asked for by the handlers it calls
    // is not ignored. EndUpdate() comes last because those handlers may free the controller.
    TScopeExit done([&] {
        refreshInProgress_ = false;
        dataReloadWanted_ = false;
        EndUpdate();
    });
    if (IsDataLoadWanted()) {
        if (AReload || provider_->NeedsFieldUpdate()) {
            // A field destroyed during a pass of UpdateFields makes that pass
            // restart; the flag outlives the pass and must not stop later ones.
            if (StructureLock != 0)
                FieldsNeedRecreation = true;
            else if (!(updatingFields_ && fields_->FieldDestroyed))
                UpdateFields();
        }
        // With another refresh already waiting, loading is left to that one instead of being done
        // twice.
        if (!refreshPending_) ReloadData();
    }
    info_->RequestReload();
}

void TqxCustomDataController::LayoutOrSummaryChanged(bool ALayout) { info_->LayoutOrSummaryChanged(ALayout); }

void TqxCustomDataController::Loaded() {
    // The pending record was reset after the postponed announcement, so unless a new change came
    // in, OnDataChanged and the listeners are called here but not OnRecordChanged.
    if (dataChangedPending_) DoDataChanged();
    if (AfterSummaryPending) summary_->DoAfterSummary();
}

// Events -------------------------------------------------------------------------

bool TqxCustomDataController::DoFilterRecord(Integer ARecordIndex) {
    // Accepted unless a handler says otherwise, so without a handler each record passes.
    bool accept = true;
    OnFilterRecord(this, ARecordIndex, accept);
    return accept;
}

bool TqxCustomDataController::CanChangeDetailExpanding(Integer ARecordIndex, bool AExpand) {
    // Expanding and collapsing are allowed unless the matching event refuses.
    bool allow = true;
    if (AExpand)
        DoDetailExpanding(ARecordIndex, allow);
    else
        DoDetailCollapsing(ARecordIndex, allow);
    return allow;
}

// Items by id -------------------------------------------------------------------

TObject* TqxCustomDataController::GetItemByID(Integer AID) {
    // Walks the items in order and returns the first match; an unknown id gives null.
    for (Integer i = 0; i < GetItemCount(); ++i)
        if (GetItemID(GetItem(i)) == AID) return GetItem(i);
    return nullptr;
}

TObject* TqxCustomDataController::FindItemWithSameID(TObject* AItem) { return GetItemByID(GetItemID(AItem)); }

bool TqxCustomDataController::CheckSortedItemChanged(Integer AItemIndex) {
    // Index -1 stands for no particular item and always refreshes. Otherwise only an item that is
    // sorted or grouped matters, as a change in another does not affect the order of the rows.
    const bool affected = AItemIndex == -1 || GetItemSortOrder(AItemIndex) != soNone;
    if (affected) Refresh();
    return affected;
}

QV_DEFINE_CLASS(TqxCustomDataController) {}
QV_DEFINE_CLASS(TqxUpdateControlInfo) {}
QV_DEFINE_CLASS(TqxDataChangedInfo) {}
QV_DEFINE_CLASS(TqxLayoutChangedInfo) {}
QV_DEFINE_CLASS(TqxUpdateRecordInfo) {}
QV_DEFINE_CLASS(TqxFocusedRowChangedInfo) {}
QV_DEFINE_CLASS(TqxFocusedRecordChangedInfo) {}
QV_DEFINE_CLASS(TqxSelectionChangedInfo) {}
QV_DEFINE_CLASS(TqxBookmarkChangedInfo) {}
QV_DEFINE_CLASS(TqxSearchChangedInfo) {}
QV_DEFINE_CLASS(TqxDataListenerLink) {}
