// The edit state machine: Edit, Insert, Append, Post, Cancel, Delete.
#include "framework/data/data_set.h"
#include "framework/data/data_set_internal.h"

using data_detail::IsEditState;

void TDataSet::Edit() {
    // A record already being edited or inserted stays as it is, with no events.
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckActive();
    if (view_.empty()) {
        // Editing an empty data set starts its first record.
        Insert();
        return;
    }
    // Repeats the check for as long as HandleError returns true; otherwise the error goes on to
    // the caller.
    for (;;) {
        try {
            CheckCanModify();
            break;
        } catch (EDatabaseError& e) {
            if (!HandleError(onEditError_, e)) throw;
        }
    }
    BeforeEdit_(this);
    *old_ = *current_;
    // old_ was filled before this state change, so it holds the record as it was before the first
    // edit.
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    AfterEdit_(this);
}

void TDataSet::Insert() { BeginInsert(false); }

void TDataSet::Append() { BeginInsert(true); }

void TDataSet::BeginInsert(bool AtEnd) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    BeforeInsert_(this);
    BeforeScroll_(this);
    // cur_ itself does not move during an insert; Cancel returns to this saved position.
    savedCur_ = cur_;
    // This is the view index the new record goes in front of. With 5 records and the cursor at 2,
    // Insert gives 2 and Append gives 5; an empty view gives 0.
    insertPos_ = AtEnd ? static_cast<Integer>(view_.size()) : (cur_ < 0 ? 0 : cur_);
    FillBuffer(*current_, nullptr);
    active_ = current_.get();
    // Without this reset, GetBookmark could return the bookmark of another row during the insert.
    readIndex_ = -1;
    SetState(dsInsert);
    CalculateFields(*current_);
    OnNewRecord_(this);
    // Values set by OnNewRecord_ do not count as changes, so CheckBrowseMode cancels a new record
    // nobody has touched instead of posting it.
    modified_ = false;
    DataEvent(deDataSetChange, 0);
    AfterInsert_(this);
    AfterScroll_(this);
}

void TDataSet::CheckRequiredFields() {
    for (TField* f : fields_->list_) {
        // Auto-increment fields may be empty here because InternalPost numbers them afterwards.
        if (f->FieldKind() != fkData || !f->Required() || f->ReadOnly() || f->DataType() == ftAutoInc) continue;
        const Variant& v = current_->Values[static_cast<size_t>(f->slot_)];
        if (v.IsNull() || v.IsEmpty()) {
            // The focus moves before the error is raised, so the user lands on the field to fill.
            f->FocusControl();
            DatabaseError(L"Field '" + f->DisplayName() + L"' must have a value", this);
        }
    }
}

void TDataSet::InternalPost() {
    Row* row = nullptr;
    std::unique_ptr<Row> added;
    if (state_ == dsEdit) {
        // The row is found by Id, since cur_ counts positions in the view and not in rows_.
        const Integer index = StoreIndexOfId(current_->Id);
        if (index < 0) DatabaseError(L"Record not found", this);
        row = rows_[static_cast<size_t>(index)].get();
    } else {
        added = std::make_unique<Row>();
        row = added.get();
        row->Data.assign(columns_.size(), Null);
    }
    // Values are collected in a copy, so an error midway leaves the stored row unchanged.
    std::vector<Variant> data = row->Data;
    for (TField* f : fields_->list_) {
        // Only fields bound to a column are stored; fieldNo_ counts columns from 1.
        if (f->fieldNo_ <= 0) continue;
        Variant& value = current_->Values[static_cast<size_t>(f->slot_)];
        if (f->DataType() == ftAutoInc) {
            // An empty value takes the next number, while a given one can only raise the counter.
            // With the counter at 7, a given 20 makes the next number 21 and a given 3 leaves it
            // at 7. As value refers to the buffer, the number shows there too.
            if (value.IsNull() || value.IsEmpty())
                value = Variant(++autoIncValue_);
            else
                autoIncValue_ = std::max(autoIncValue_, value.AsInteger());
        }
        data[static_cast<size_t>(f->fieldNo_ - 1)] = value;
    }
    row->Data = std::move(data);
    if (added) {
        added->Id = nextId_++;
        current_->Id = added->Id;
        // A new record goes before the record the cursor was on, or at the end.
        Integer at = static_cast<Integer>(rows_.size());
        // insertPos_ counts in the view and must be turned into a store position. If the view
        // shows stored records 0, 3 and 5, an insertPos_ of 1 becomes 3.
        if (insertPos_ < static_cast<Integer>(view_.size()))
            at = StoreIndexOfId(view_[static_cast<size_t>(insertPos_)]->Id);
        rows_.insert(rows_.begin() + at, std::move(added));
        storeIndexValid_ = false;
    }
}

void TDataSet::Post() {
    CheckActive();
    if (!IsEditState(state_)) DatabaseError(L"Dataset not in edit or insert mode", this);
    // Controls write their pending edits first, so that BeforePost_ and the required-field check
    // see them.
    UpdateRecord();
    BeforePost_(this);
    for (;;) {
        try {
            CheckRequiredFields();
            InternalPost();
            break;
        } catch (EDatabaseError& e) {
            if (!HandleError(onPostError_, e)) throw;
        }
    }
    // Read after InternalPost, which gives a new record its Id.
    const Int64 id = current_->Id;
    // The state still tells an insert from an edit here. The fallback serves when the posted
    // record is not in the rebuilt view, for example because a filter excludes it.
    const Integer fallback = state_ == dsInsert ? insertPos_ : cur_;
    // An edit keeps every record where it was: without a filter the view, which
    // then holds every record in order, stays as it is.
    const bool viewKept = state_ == dsEdit && !IsFiltering() && view_.size() == rows_.size();
    state_ = dsBrowse;  // the view is rebuilt in browse state; links hear of it below
    if (!viewKept) RebuildView();
    cur_ = ViewIndexOfId(id);
    if (cur_ < 0) cur_ = view_.empty() ? -1 : std::min<Integer>(fallback, static_cast<Integer>(view_.size()) - 1);
    bof_ = eof_ = view_.empty();
    LoadCurrent();
    UpdateAggregates();
    modified_ = false;
    DataEvent(deUpdateState, 0);
    DataEvent(deDataSetChange, 0);
    AfterPost_(this);
}

void TDataSet::Cancel() {
    if (!IsEditState(state_)) return;
    BeforeCancel_(this);
    if (state_ == dsInsert) {
        cur_ = view_.empty() ? -1 : std::clamp<Integer>(savedCur_, 0, static_cast<Integer>(view_.size()) - 1);
        bof_ = eof_ = view_.empty();
    }
    state_ = dsBrowse;
    // Reloading discards the edits, which so far exist only in the buffer.
    LoadCurrent();
    modified_ = false;
    DataEvent(deUpdateState, 0);
    DataEvent(deDataSetChange, 0);
    AfterCancel_(this);
}

void TDataSet::Delete() {
    CheckActive();
    // A record being inserted is not stored yet, so deleting it means cancelling.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (view_.empty()) DatabaseError(L"Cannot perform this operation on an empty dataset", this);
    for (;;) {
        try {
            CheckCanModify();
            break;
        } catch (EDatabaseError& e) {
            if (!HandleError(onDeleteError_, e)) throw;
        }
    }
    BeforeDelete_(this);
    BeforeScroll_(this);
    const Int64 id = view_[static_cast<size_t>(cur_)]->Id;
    // The view gives up its pointer before the row is destroyed below. The Id was saved because it
    // is what finds the row in rows_.
    view_.erase(view_.begin() + cur_);
    viewIndexValid_ = false;
    rows_.erase(rows_.begin() + StoreIndexOfId(id));
    storeIndexValid_ = false;
    // The record that followed becomes current; after the last one, the new last.
    if (view_.empty()) {
        cur_ = -1;
        bof_ = eof_ = true;
    } else {
        // With 5 records and the last one (index 4) deleted, cur_ becomes 3.
        cur_ = std::min<Integer>(cur_, static_cast<Integer>(view_.size()) - 1);
        bof_ = eof_ = false;
    }
    // Remembered before the reset, so that the state change is announced only if there was one.
    const bool wasEditing = state_ != dsBrowse;
    state_ = dsBrowse;
    modified_ = false;
    LoadCurrent();
    UpdateAggregates();
    if (wasEditing) DataEvent(deUpdateState, 0);
    DataEvent(deDataSetChange, 0);
    AfterDelete_(this);
    AfterScroll_(this);
}

// Settles pending work before the cursor moves or the view changes: a changed record is posted, an
// unchanged one cancelled. If Post raises an error, the caller's operation stops there.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (state_ == dsEdit || state_ == dsInsert) {
        // Must come before the test of modified_, since edits still held in controls may be what
        // sets it.
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
    } else if (state_ == dsSetKey) {
        state_ = dsBrowse;
        DataEvent(deUpdateState, 0);
    }
}

void TDataSet::UpdateRecord() {
    if (!IsEditState(state_)) DatabaseError(L"Dataset not in edit or insert mode", this);
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    BeforeRefresh_(this);
    // Id and position are taken before the rebuild. If the record is gone afterwards, the cursor
    // stays as near to its old position as the view allows.
    const Int64 id = current_->Id;
    const Integer position = cur_;
    RebuildView();
    cur_ = ViewIndexOfId(id);
    if (cur_ < 0) cur_ = view_.empty() ? -1 : std::clamp<Integer>(position, 0, static_cast<Integer>(view_.size()) - 1);
    if (view_.empty()) bof_ = eof_ = true;
    LoadCurrent();
    UpdateAggregates();
    DataEvent(deDataSetChange, 0);
    AfterRefresh_(this);
}

void TDataSet::ClearFields() {
    if (!IsEditState(state_)) DatabaseError(L"Dataset not in edit or insert mode", this);
    // Values go straight into the buffer, past WriteField, so one deRecordChange below covers them
    // all. Read-only fields keep their values.
    for (TField* f : fields_->list_)
        if (f->FieldKind() == fkData && !f->ReadOnly()) current_->Values[static_cast<size_t>(f->slot_)] = Null;
    modified_ = true;
    CalculateFields(*current_);
    DataEvent(deRecordChange, 0);
}
