/*
 * Passes a data set's events on to the links of the controls that show it. A state change arrives
 * in the source's DataEvent, where UpdateState caches the new state and tells the links, which
 * work out from it whether they are active and editing. Other events pass through only while the
 * source is active, and each link turns them into its own virtual calls. Each link also keeps a
 * window of records, from firstRecord_ on, which follows the data set's current position.
 * Attaching a link or changing its window size makes the data set count its buffers again.
 */
#include "framework/data/data_link.h"

#include <algorithm>

#include "framework/data/data_set_internal.h"
#include "framework/rtl/scope_guard.h"

using data_detail::FollowWindow;
using data_detail::IsEditState;

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    // The loop runs over a copy because SetDataSource(nullptr) makes the link erase itself from
    // links_. The data set is left afterwards without UpdateState, so OnStateChange does not run
    // during destruction.
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
    if (dataSet_) {
        dataSet_->RemoveDataSource(this);
        dataSet_ = nullptr;
    }
}

void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == dataSet_) return;
    if (dataSet_) {
        dataSet_->RemoveDataSource(this);
        dataSet_->RemoveFreeNotification(this);
    }
    dataSet_ = Value;
    if (Value) {
        Value->AddDataSource(this);
        Value->FreeNotification(this);
    }
    UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
    enabled_ = Value;
    UpdateState();
}

void TDataSource::Edit() {
    // state_ is dsBrowse only after UpdateState has seen an enabled source with a data set, so
    // dataSet_ needs no test of its own here.
    if (autoEdit_ && state_ == dsBrowse) dataSet_->Edit();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == dataSet_) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* Link) {
    links_.push_back(Link);
    if (dataSet_) dataSet_->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
    links_.erase(std::remove(links_.begin(), links_.end(), Link), links_.end());
    if (dataSet_) dataSet_->UpdateBufferCount();
}

// The search compares addresses without touching the link, so one that was destroyed by an earlier
// link's handler, and removed itself in its destructor, is skipped.
void TDataSource::NotifyLinks(TDataEvent Event, intptr_t Info) {
    // A link may detach itself while it is told; the ones still attached hear in order.
    for (TDataLink* link : std::vector<TDataLink*>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(Event, Info);
}

void TDataSource::UpdateState() {
    const TDataSetState state = enabled_ && dataSet_ ? dataSet_->State() : dsInactive;
    if (state == state_) return;
    // Stored before the links are told, because their UpdateActive reads it back through State().
    state_ = state;
    NotifyLinks(deUpdateState, 0);
    onStateChange_(this);
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (state_ == dsInactive) return;
    if (Event == deUpdateRecord) onUpdateData_(this);
    NotifyLinks(Event, Info);
    switch (Event) {
    case deFieldChange: onDataChange_(this, reinterpret_cast<TField*>(Info)); break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: onDataChange_(this, nullptr); break;
    default: break;
    }
}

// ---- TDataLink ----

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
    if (dataSource_) dataSource_->RemoveDataLink(this);
    dataSource_ = nullptr;
}

void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == dataSource_) return;
    if (dataSource_) dataSource_->RemoveDataLink(this);
    dataSource_ = Value;
    if (Value) Value->AddDataLink(this);
    UpdateActive();
}

void TDataLink::SetReadOnly(bool Value) {
    if (readOnly_ == Value) return;
    readOnly_ = Value;
    UpdateEditing();
}

void TDataLink::SetBufferCount(Integer Value) {
    bufferCount_ = std::max<Integer>(1, Value);
    // The data set's own window grows or shrinks first, then the link's window is moved to hold
    // the current record. No notification goes to the control.
    if (TDataSet* ds = DataSet()) {
        ds->UpdateBufferCount();
        if (active_) firstRecord_ = FollowWindow(firstRecord_, bufferCount_, ds->CurIndex(), ds->ViewCount());
    }
}

Integer TDataLink::RecordCount() const {
    if (!active_) return 0;
    const Integer total = DataSet()->ViewCount();
    // With 12 records, a window starting at 10 and 5 rows of room, 2 rows are in use. A window
    // that starts past the end gives 0, not a negative count.
    return std::clamp<Integer>(total - firstRecord_, 0, bufferCount_);
}

Integer TDataLink::ActiveRecord() const {
    if (!active_) return 0;
    const TDataSet* ds = DataSet();
    const Integer index = ds->readIndex_ >= 0 ? ds->readIndex_ : ds->CurIndex();
    return std::max<Integer>(0, index - firstRecord_);
}

void TDataLink::SetActiveRecord(Integer Value) {
    // The row becomes a view index: row 3 of a window starting at 10 reads record 13. Passing the
    // current record's row ends the redirection.
    if (active_) DataSet()->SetReadRecord(firstRecord_ + Value);
}

bool TDataLink::Edit() {
    if (!readOnly_ && dataSource_) dataSource_->Edit();
    // The state event raised by a successful Edit has already refreshed editing_, so the result
    // stays false when AutoEdit is off or the link is read-only.
    return editing_;
}

void TDataLink::UpdateRecord() {
    // Fields written by UpdateData raise deFieldChange, which would come back as RecordChanged in
    // the middle of the write. The flag holds that back, and the guard clears it even when
    // UpdateData throws.
    updating_ = true;
    TScopeExit restore([&] { updating_ = false; });
    UpdateData();
}

Integer TDataLink::UpdateRange() {
    TDataSet* ds = DataSet();
    if (!ds) return 0;
    const Integer first = FollowWindow(firstRecord_, bufferCount_, ds->CurIndex(), ds->ViewCount());
    const Integer distance = first - firstRecord_;
    firstRecord_ = first;
    return distance;
}

void TDataLink::UpdateActive() {
    const bool active = dataSource_ && dataSource_->State() != dsInactive;
    if (active != active_) {
        active_ = active;
        // The window is reset and placed before ActiveChanged, so an override can already ask for
        // RecordCount and ActiveRecord.
        firstRecord_ = 0;
        if (active) UpdateRange();
        ActiveChanged();
    }
    // Runs even when active_ did not change, since a move from browse to edit arrives here too.
    UpdateEditing();
}

void TDataLink::UpdateEditing() {
    const bool editing = active_ && IsEditState(dataSource_->State()) && !readOnly_;
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
    if (Event == deUpdateState) {
        UpdateActive();
        return;
    }
    if (!active_) return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_) RecordChanged(reinterpret_cast<TField*>(Info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        // In set-key state the window stays where it is and the distance is 0. Otherwise a start
        // that moves from 10 to 12 is reported as 2.
        const Integer distance = dataSource_->State() == dsSetKey ? 0 : UpdateRange();
        if (Event == deDataSetScroll)
            DataSetScrolled(distance);
        else if (Event == deLayoutChange)
            LayoutChanged();
        else
            DataSetChanged();
        break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(Info)); break;
    default: break;
    }
}

QV_DEFINE_CLASS(TDataSource) {
    c.Property(L"AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
    c.Property(L"DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
    c.Property(L"Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
    c.Property(L"OnDataChange", &TDataSource::OnDataChange, &TDataSource::SetOnDataChange);
    c.Property(L"OnStateChange", &TDataSource::OnStateChange, &TDataSource::SetOnStateChange);
    c.Property(L"OnUpdateData", &TDataSource::OnUpdateData, &TDataSource::SetOnUpdateData);
}

QV_DEFINE_CLASS(TDataLink) {}
