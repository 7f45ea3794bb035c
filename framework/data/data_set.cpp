/*
 * Keeps records in memory and lets fields read and write them through buffers. rows_ holds the
 * records, view_ points to those that pass the filter, and cur_ is the position in that view.
 * Opening binds each field to a slot, builds the view and loads the current record; active_ then
 * points to the buffer that fields use, which drawing, filtering and calculating replace for a
 * while. Changes go out through DataEvent to the sources and their links, or are held back while
 * controls are disabled. After RebuildView the position must be set before LoadCurrent.
 */
#include "framework/data/data_set.h"

#include "framework/data/data_link.h"
#include "framework/data/data_set_internal.h"
#include "framework/data/filter_expression.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

using data_detail::FollowWindow;
using data_detail::IsEditState;

// Three buffers serve different reads: current_ holds the current record with its unsaved edits,
// old_ the values that OldFieldValue returns during an edit, and work_ another row chosen by
// SetReadRecord.
TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      fieldDefs_(std::make_unique<TFieldDefs>(this)),
      fields_(std::make_unique<TFields>(this)),
      aggFields_(std::make_unique<TFields>(this)),
      current_(std::make_unique<Buffer>()),
      old_(std::make_unique<Buffer>()),
      work_(std::make_unique<Buffer>()) {}

TDataSet::~TDataSet() {
    // Links hear that the data set is gone; fields forget it before the owned ones are freed.
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->SetDataSet(nullptr);
    // Set directly, because the sources have already left and there is nobody to notify. This
    // destructor does not go through DoClose, so it raises no BeforeClose or AfterClose.
    state_ = dsInactive;
    for (TFields* list : {fields_.get(), aggFields_.get()}) {
        for (TField* f : list->list_) {
            f->dataSet_ = nullptr;
            f->slot_ = -1;
        }
        list->Clear();
    }
}

void TDataSet::CheckInactive() const {
    // The opening state is let through, so code that runs while the data set opens may still
    // change the definitions.
    if (Active() && state_ != dsOpening)
        DatabaseError(L"Cannot perform this operation on an open dataset", const_cast<TDataSet*>(this));
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError(L"Cannot perform this operation on a closed dataset", const_cast<TDataSet*>(this));
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) DatabaseError(L"Cannot modify a read-only dataset", const_cast<TDataSet*>(this));
}

// ---- opening and closing ----

void TDataSet::SetActive(bool Value) {
    // While the component is being loaded the value is only remembered, since the fields and
    // events it depends on may not be there yet. Loaded opens the data set afterwards.
    if (ComponentState().Contains(csLoading)) {
        streamedActive_ = Value;
        return;
    }
    if (Value == Active()) return;
    if (Value)
        DoOpen();
    else
        DoClose();
}

void TDataSet::Loaded() {
    inherited::Loaded();
    if (streamedActive_) {
        // Cleared before the attempt, so an opening that fails leaves no request behind.
        streamedActive_ = false;
        SetActive(true);
    }
}

void TDataSet::DoOpen() {
    BeforeOpen_(this);
    // Written without SetState, so links hear nothing until the record is ready. BeforeOpen has
    // already run, so an exception thrown there leaves nothing to undo.
    state_ = dsOpening;
    // If a later step throws, the data set goes back to closed, the fields lose their slots and
    // the fields made for this opening are freed. The list is copied because a freed field takes
    // itself off it.
    TScopeExit undo([this] {
        state_ = dsInactive;
        BindFields(false);
        if (defaultFields_) {
            for (TField* f : std::vector<TField*>(fields_->list_)) delete f;
        }
    });
    InitFieldDefs();
    // Without fields of its own the data set makes one for each definition, and the flag lets
    // DoClose free them again. Fields that were already there survive closing.
    defaultFields_ = fields_->Count() == 0;
    if (defaultFields_) CreateFields();
    // Slots have to be assigned before RebuildView, because a filter reads each row through
    // FillBuffer, which sizes its buffer from slotCount_.
    BindFields(true);
    OpenCursor();
    RebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    firstRecord_ = 0;
    readIndex_ = -1;
    LoadCurrent();
    UpdateAggregates();
    undo.Dismiss();
    state_ = dsInactive;
    // Sources hear of the browse state only now, when the view, the position, the current buffer
    // and the aggregates can all be read.
    SetState(dsBrowse);
    AfterOpen_(this);
}

void TDataSet::DoClose() {
    BeforeClose_(this);
    modified_ = false;
    // Links are told first, while the fields and their slots still exist. The steps below then
    // take apart what the links might have been reading.
    SetState(dsInactive);
    CloseCursor();
    BindFields(false);
    if (defaultFields_) {
        for (TField* f : std::vector<TField*>(fields_->list_)) delete f;
    }
    // Only the view is dropped here. rows_ is left alone, and RemapColumns fits its rows to the
    // definitions at the next opening.
    view_.clear();
    viewIndexValid_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    current_ = std::make_unique<Buffer>();
    active_ = nullptr;
    readIndex_ = -1;
    for (TField* f : aggFields_->list_) static_cast<TAggregateField*>(f)->value_ = Null;
    AfterClose_(this);
}

void TDataSet::InitFieldDefs() {
    if (fieldDefs_->Updated()) return;
    // With no definitions, they are derived from the data fields, in field order. Calculated and
    // lookup fields are passed over because they have no column in a row.
    if (fieldDefs_->Count() == 0) {
        for (TField* f : fields_->list_) {
            if (f->FieldKind() != fkData) continue;
            TFieldDef* def = fieldDefs_->AddFieldDef();
            def->SetName(f->FieldName());
            def->SetDataType(f->DataType());
            def->SetSize(f->Size());
            def->SetRequired(f->Required());
        }
    }
    fieldDefs_->SetUpdated(true);
}

void TDataSet::OpenCursor() { RemapColumns(); }

void TDataSet::RemapColumns() {
    std::vector<String> names;
    for (Integer i = 0; i < fieldDefs_->Count(); ++i) names.push_back(fieldDefs_->Items(i)->Name());
    if (names == columns_) return;
    // Rows keep their values by column name when the definitions changed while closed.
    std::vector<Integer> from(names.size(), -1);
    // Finds the old column for each new one, ignoring case. Going from ID, NAME to NAME, ID, QTY
    // gives from = 1, 0, -1, so a row (1, Ann) becomes (Ann, 1, Null).
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = 0; j < columns_.size(); ++j)
            if (AnsiSameText(names[i], columns_[j])) from[i] = static_cast<Integer>(j);
    for (auto& row : rows_) {
        std::vector<Variant> data(names.size(), Null);
        for (size_t i = 0; i < names.size(); ++i)
            if (from[i] >= 0 && static_cast<size_t>(from[i]) < row->Data.size()) data[i] = row->Data[from[i]];
        row->Data = std::move(data);
    }
    columns_ = std::move(names);
}

void TDataSet::ClearRecords() {
    // view_ holds plain pointers to these rows, so it has to be emptied together with rows_, and
    // both index maps become stale.
    rows_.clear();
    view_.clear();
    storeIndexValid_ = viewIndexValid_ = false;
    autoIncValue_ = 0;
    if (Active()) {
        cur_ = -1;
        bof_ = eof_ = true;
        // In other open states the current buffer keeps its values and no event is sent from here.
        if (state_ == dsBrowse) {
            LoadCurrent();
            UpdateAggregates();
            DataEvent(deDataSetChange, 0);
        }
    }
}

void TDataSet::CreateFields() {
    for (Integer i = 0; i < fieldDefs_->Count(); ++i) fieldDefs_->Items(i)->CreateField(this);
}

void TDataSet::BindFields(bool Binding) {
    Integer slot = 0;
    // slot_ is the field's place in a buffer, while fieldNo_ is its column in a row counted from
    // 1, or 0 without a column. Data field ID, a calculated field and data field NAME get slots 0,
    // 1, 2 and field numbers 1, 0, 2 when the definitions are ID, NAME.
    slotCount_ = Binding ? fields_->Count() : 0;
    for (TField* f : fields_->list_) {
        if (!Binding) {
            f->slot_ = -1;
            f->fieldNo_ = 0;
            continue;
        }
        f->slot_ = slot++;
        f->fieldNo_ = 0;
        if (f->FieldKind() == fkData) {
            const Integer index = fieldDefs_->IndexOf(f->FieldName());
            if (index < 0) DatabaseError(L"Field '" + f->FieldName() + L"' not found", this);
            f->fieldNo_ = index + 1;
        } else if (f->FieldKind() == fkLookup) {
            // Checked while opening, so an incomplete lookup stops the opening before a record is
            // read.
            if (!f->LookupDataSet() || f->KeyFields().empty() || f->LookupKeyFields().empty() ||
                f->LookupResultField().empty())
                DatabaseError(L"Lookup information for field '" + f->DisplayName() + L"' is incomplete", this);
        }
    }
}

void TDataSet::AddField(TField* Field) {
    Field->dataSet_ = this;
    // Aggregates live in their own list and take no slot, because their value belongs to the whole
    // view and not to a record.
    if (Field->FieldKind() == fkAggregate)
        aggFields_->Add(Field);
    else
        fields_->Add(Field);
    FreeNotification(Field);
}

void TDataSet::RemoveField(TField* Field) {
    fields_->Remove(Field);
    aggFields_->Remove(Field);
    Field->dataSet_ = nullptr;
    Field->slot_ = -1;
    RemoveFreeNotification(Field);
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (auto* f = dynamic_cast<TField*>(AComponent); f && f->dataSet_ == this) {
        // The remaining fields are not bound again, so their slots stay valid while the data set
        // is open.
        fields_->Remove(f);
        aggFields_->Remove(f);
    }
}

void TDataSet::SetFieldDefs(TFieldDefs* Value) {
    CheckInactive();
    fieldDefs_->Assign(Value);
}

void TDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TFields* list : {fields_.get(), aggFields_.get()})
        for (TField* f : std::vector<TField*>(list->list_))
            if (f->Owner() == Root) Proc(f);
}

// ---- fields ----

TField* TDataSet::FindField(const String& FieldName) const {
    if (TField* f = fields_->FindField(FieldName)) return f;
    return aggFields_->FindField(FieldName);
}

TField* TDataSet::FieldByName(const String& FieldName) const {
    TField* f = FindField(FieldName);
    if (!f) DatabaseError(L"Field '" + FieldName + L"' not found", const_cast<TDataSet*>(this));
    return f;
}

void TDataSet::GetFieldNames(std::vector<String>& Names) const {
    Names.clear();
    // Without fields the names come from the definitions, so a closed data set can still list its
    // columns. Aggregate fields are not included.
    if (fields_->Count() == 0) {
        for (Integer i = 0; i < fieldDefs_->Count(); ++i) Names.push_back(fieldDefs_->Items(i)->Name());
        return;
    }
    fields_->GetFieldNames(Names);
}

void TDataSet::GetFieldList(std::vector<TField*>& List, const String& FieldNames) const {
    List.clear();
    Integer pos = 1;
    while (pos <= static_cast<Integer>(FieldNames.size())) {
        // ExtractFieldName has to move pos past the name it returns, or the loop would not end.
        // Empty names are skipped and unknown ones raise an error in FieldByName.
        const String name = ExtractFieldName(FieldNames, pos);
        if (!name.empty()) List.push_back(FieldByName(name));
    }
}

Variant TDataSet::FieldValues(const String& FieldNames) const {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldNames);
    // One field gives its plain value and several give an array in field order. CalculateFields
    // and SetFieldValues rely on the same convention.
    if (fields.size() == 1) return fields[0]->Value();
    std::vector<Variant> values;
    for (TField* f : fields) values.push_back(f->Value());
    return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldNames);
    if (fields.size() == 1) {
        fields[0]->SetValue(Value);
        return;
    }
    if (fields.empty()) return;
    if (!Value.IsArray() ||
        VarArrayHighBound(Value, 1) - VarArrayLowBound(Value, 1) + 1 != static_cast<Integer>(fields.size()))
        DatabaseError(L"The values do not match the fields " + FieldNames, this);
    // The array need not start at 0: with bounds 1 to 2 and two fields, elements 1 and 2 go to
    // fields 0 and 1.
    const Integer low = VarArrayLowBound(Value, 1);
    for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(Value[low + static_cast<Integer>(i)]);
}

// ---- record buffers ----

Variant TDataSet::ReadField(const TField* Field) const {
    CheckActive();
    if (Field->slot_ < 0)
        DatabaseError(L"Field '" + Field->DisplayName() + L"' is not bound to an open dataset",
                      const_cast<TDataSet*>(this));
    // Reads whichever buffer is active, so the same field can give the current record, a row being
    // drawn or a row being filtered. A slot outside the buffer gives Null.
    if (!active_ || static_cast<size_t>(Field->slot_) >= active_->Values.size()) return Null;
    return active_->Values[static_cast<size_t>(Field->slot_)];
}

Variant TDataSet::OldFieldValue(const TField* Field) const {
    // The old values belong to the current record only, so while another buffer is active the
    // field's ordinary value is returned. A record being inserted has Null as its old value.
    if (state_ == dsEdit && active_ == current_.get() && Field->slot_ >= 0 &&
        static_cast<size_t>(Field->slot_) < old_->Values.size())
        return old_->Values[static_cast<size_t>(Field->slot_)];
    if (state_ == dsInsert && active_ == current_.get()) return Null;
    return ReadField(Field);
}

void TDataSet::WriteField(TField* Field, const Variant& Value) {
    CheckActive();
    if (Field->slot_ < 0 || !active_)
        DatabaseError(L"Field '" + Field->DisplayName() + L"' is not bound to an open dataset", this);
    auto& slot = active_->Values[static_cast<size_t>(Field->slot_)];
    const TFieldKind kind = Field->FieldKind();
    // Values set while calculating go straight into the buffer, with no validation, modified flag
    // or event. Going on to the code below would start the calculation again from inside itself.
    if (state_ == dsCalcFields || state_ == dsInternalCalc) {
        if (kind == fkData) DatabaseError(L"Field '" + Field->DisplayName() + L"' cannot be modified", this);
        slot = Value;
        return;
    }
    if (!IsEditState(state_)) DatabaseError(L"Dataset not in edit or insert mode", this);
    if (kind == fkCalculated || kind == fkAggregate || kind == fkInternalCalc || Field->ReadOnly())
        DatabaseError(L"Field '" + Field->DisplayName() + L"' cannot be modified", this);
    if (kind == fkLookup) {
        // A lookup value is set through the key fields of the record it names.
        TDataSet* source = Field->LookupDataSet();
        if (!source || !source->Active())
            DatabaseError(L"Lookup information for field '" + Field->DisplayName() + L"' is incomplete", this);
        // The result value is looked up backwards to find its key. If the lookup set pairs key 3
        // with Oslo, setting the field to Oslo writes 3 to the key field. A null value clears the
        // keys, and an unknown one goes to InvalidValue.
        Variant keys = Null;
        if (!Value.IsNull() && !Value.IsEmpty()) {
            keys = source->Lookup(Field->LookupResultField(), Value, Field->LookupKeyFields());
            if (keys.IsNull()) Field->InvalidValue(VarToStr(Value));
        }
        std::vector<TField*> keyFields;
        GetFieldList(keyFields, Field->KeyFields());
        // SetFieldValues demands an array for several fields, so a single Null cannot be passed on
        // and each key is cleared separately.
        if (keyFields.size() > 1 && keys.IsNull()) {
            for (TField* f : keyFields) f->Clear();
        } else {
            SetFieldValues(Field->KeyFields(), keys);
        }
        return;
    }
    // The new value is in place while OnValidate runs, so the handler can read it through the
    // field. If the handler throws, the guard puts the old value back.
    const Variant old = slot;
    slot = Value;
    if (Field->OnValidate().Assigned()) {
        TScopeExit undo([&] { active_->Values[static_cast<size_t>(Field->slot_)] = old; });
        Field->OnValidate()(Field);
        undo.Dismiss();
    }
    modified_ = true;
    // Calculated and lookup fields are refreshed before the event, so controls that repaint on it
    // read matching values. The field's own OnChange comes last.
    if (autoCalcFields_ && active_ == current_.get()) CalculateFields(*current_);
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
    Field->OnChange()(Field);
}

const TDataSet::Row* TDataSet::RowAt(Integer ViewIndex) const {
    // A record being inserted occupies a view index without being in view_. With rows A, B, C and
    // insertPos_ 2, index 1 is B, index 2 gives null and index 3 is C.
    if (state_ == dsInsert) {
        if (ViewIndex == insertPos_) return nullptr;
        if (ViewIndex > insertPos_) --ViewIndex;
    }
    if (ViewIndex < 0 || ViewIndex >= static_cast<Integer>(view_.size())) return nullptr;
    return view_[static_cast<size_t>(ViewIndex)];
}

Integer TDataSet::ViewCount() const { return static_cast<Integer>(view_.size()) + (state_ == dsInsert ? 1 : 0); }

Integer TDataSet::CurIndex() const { return state_ == dsInsert ? insertPos_ : cur_; }

void TDataSet::FillBuffer(Buffer& Target, const Row* Source) {
    // Sized at open: a field freed while open leaves its slot unused.
    Target.Values.assign(static_cast<size_t>(slotCount_), Null);
    Target.Id = Source ? Source->Id : 0;
    // Without a row, as in an empty view, the buffer stays all Null with Id 0 and nothing is
    // calculated.
    if (!Source) return;
    for (TField* f : fields_->list_)
        if (f->fieldNo_ > 0 && f->slot_ >= 0 && static_cast<size_t>(f->fieldNo_ - 1) < Source->Data.size())
            Target.Values[static_cast<size_t>(f->slot_)] = Source->Data[static_cast<size_t>(f->fieldNo_ - 1)];
    CalculateFields(Target);
}

void TDataSet::CalculateFields(Buffer& Target) {
    // With data fields alone there is nothing to work out, and OnCalcFields is not raised either.
    bool any = false;
    for (TField* f : fields_->list_)
        if (f->FieldKind() != fkData) any = true;
    if (!any) return;
    BufferSwitch calc(this, &Target, dsCalcFields);
    for (TField* f : fields_->list_) {
        if (f->slot_ < 0) continue;
        auto& slot = Target.Values[static_cast<size_t>(f->slot_)];
        // Emptied first, so a field the handler leaves alone does not keep the value of an earlier
        // calculation.
        if (f->FieldKind() == fkCalculated) slot = Null;
        if (f->FieldKind() != fkLookup) continue;
        slot = Null;
        TDataSet* source = f->LookupDataSet();
        if (!source || !source->Active()) continue;
        const Variant keys = FieldValues(f->KeyFields());
        // One null part makes the whole key unusable: with keys (7, Null) no search is made and
        // the lookup field stays Null.
        bool hasKey = !keys.IsNull();
        if (keys.IsArray())
            for (Integer i = VarArrayLowBound(keys, 1); i <= VarArrayHighBound(keys, 1); ++i)
                if (keys[i].IsNull()) hasKey = false;
        if (hasKey) slot = source->Lookup(f->LookupKeyFields(), keys, f->LookupResultField());
    }
    // Raised after the lookup fields are filled, so the handler can use their values.
    OnCalcFields_(this);
}

void TDataSet::LoadCurrent() {
    readIndex_ = -1;
    FillBuffer(*current_,
               cur_ >= 0 && cur_ < static_cast<Integer>(view_.size()) ? view_[static_cast<size_t>(cur_)] : nullptr);
    active_ = current_.get();
}

void TDataSet::SetReadRecord(Integer ViewIndex) {
    if (!Active()) return;
    // The current record, or an index out of range, switches back to current_, which may hold
    // unsaved edits. Other rows are filled afresh into work_, leaving those edits untouched.
    if (ViewIndex < 0 || ViewIndex == CurIndex() || ViewIndex >= ViewCount()) {
        readIndex_ = -1;
        active_ = current_.get();
        return;
    }
    FillBuffer(*work_, RowAt(ViewIndex));
    readIndex_ = ViewIndex;
    active_ = work_.get();
}

Integer TDataSet::StoreIndexOfId(Int64 Id) const {
    // The map is built on first use and kept until storeIndexValid_ is cleared, so code that adds,
    // removes or reorders rows_ must clear the flag. ViewIndexOfId follows the same rule for
    // view_.
    if (!storeIndexValid_) {
        storeIndex_.clear();
        for (size_t i = 0; i < rows_.size(); ++i) storeIndex_[rows_[i]->Id] = static_cast<Integer>(i);
        storeIndexValid_ = true;
    }
    auto it = storeIndex_.find(Id);
    return it == storeIndex_.end() ? -1 : it->second;
}

Integer TDataSet::ViewIndexOfId(Int64 Id) const {
    if (!viewIndexValid_) {
        viewIndex_.clear();
        for (size_t i = 0; i < view_.size(); ++i) viewIndex_[view_[i]->Id] = static_cast<Integer>(i);
        viewIndexValid_ = true;
    }
    auto it = viewIndex_.find(Id);
    return it == viewIndex_.end() ? -1 : it->second;
}

// Filtered has no effect by itself: without an expression or a handler every row stays in the
// view.
bool TDataSet::IsFiltering() const { return filtered_ && (filterExpr_ || onFilterRecord_.Assigned()); }

void TDataSet::RebuildView() {
    // The view keeps the order of rows_. cur_ is not adjusted here, so the caller has to choose a
    // valid position and load the record again.
    view_.clear();
    viewIndexValid_ = false;
    const bool filtering = IsFiltering();
    for (auto& row : rows_)
        if (!filtering || RecordPasses(row.get())) view_.push_back(row.get());
}

bool TDataSet::RecordPasses(const Row* Source) {
    // Declared before the switch so that it is destroyed after it, and active_ does not point to a
    // dead buffer.
    Buffer buffer;
    FillBuffer(buffer, Source);
    BufferSwitch filter(this, &buffer, dsFilter);
    bool accept = true;
    if (filterExpr_) accept = filterExpr_->Matches(this, filterOptions_);
    // The handler is asked only about rows the expression accepted, and accept reaches it as True,
    // so a handler that does nothing keeps the row.
    if (accept && onFilterRecord_.Assigned()) onFilterRecord_(this, accept);
    return accept;
}

// ---- state and notification ----

void TDataSet::SetState(TDataSetState Value) {
    if (state_ == Value) return;
    state_ = Value;
    // The flag describes edits in the state being left, so it is reset before the sources hear of
    // the new one.
    modified_ = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::DisableControls() {
    // Calls may be nested. Only the outermost one records the state and clears the pending flags.
    if (disableCount_++ == 0) {
        disableState_ = state_;
        pendingChange_ = pendingLayout_ = false;
    }
}

void TDataSet::EnableControls() {
    // A call without a matching DisableControls is ignored, and an inner one just lowers the
    // count.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    const bool layout = pendingLayout_, change = pendingChange_;
    // The flags are copied and cleared before events go out, since a handler may disable the
    // controls again.
    pendingChange_ = pendingLayout_ = false;
    if (state_ != disableState_) DataEvent(deUpdateState, 0);
    // However many changes were held back, links get one deDataSetChange: three scrolls while
    // disabled end in a single refresh. A closed data set sends none.
    if (state_ != dsInactive && (layout || change)) {
        if (layout) DataEvent(deDisabledStateChange, 0);
        DataEvent(deDataSetChange, 0);
    }
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
    if (ControlsDisabled()) {
        switch (Event) {
        case deUpdateState:
            // Links must still learn that the data set opened or closed.
            if ((state_ == dsInactive) == (disableState_ == dsInactive)) return;
            // Remembering the state just announced keeps EnableControls from announcing it a
            // second time.
            disableState_ = state_;
            pendingChange_ = true;
            break;
        // These still pass while controls are disabled, because they ask the links to act, for
        // example to write their pending edits, and do not just report a change.
        case deUpdateRecord:
        case deCheckBrowseMode:
        case deFocusControl: break;
        case deLayoutChange:
        case deFieldListChange: pendingLayout_ = true; return;
        default: pendingChange_ = true; return;
        }
    }
    // The data set's window is moved before the sources hear, so ActiveRecord is right inside
    // their handlers.
    if (Event == deDataSetChange || Event == deDataSetScroll || Event == deLayoutChange || Event == deUpdateState)
        firstRecord_ = FollowWindow(firstRecord_, bufferCount_, CurIndex(), ViewCount());
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->DataEvent(Event, Info);
}

Integer TDataSet::ActiveRecord() const {
    if (!Active()) return 0;
    const Integer index = readIndex_ >= 0 ? readIndex_ : CurIndex();
    return std::max<Integer>(0, index - firstRecord_);
}

void TDataSet::AddDataSource(TDataSource* Source) {
    if (std::find(dataSources_.begin(), dataSources_.end(), Source) == dataSources_.end())
        dataSources_.push_back(Source);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), Source), dataSources_.end());
    UpdateBufferCount();
}

void TDataSet::UpdateBufferCount() {
    // The window has to serve the most demanding link: links of 1, 10 and 5 rows give 10. Without
    // links it is one record.
    Integer count = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_) count = std::max(count, link->BufferCount());
    bufferCount_ = count;
    firstRecord_ = Active() ? FollowWindow(firstRecord_, bufferCount_, CurIndex(), ViewCount()) : 0;
}

bool TDataSet::HandleError(const TDataSetErrorEvent& Handler, EDatabaseError& E) {
    // False leaves the error to the caller, which is also the result when the handler keeps
    // daFail. daRetry gives True, and daAbort replaces the error with EAbort.
    if (!Handler.Assigned()) return false;
    TDataAction action = daFail;
    Handler(this, &E, action);
    if (action == daAbort) throw EAbort(E.Message());
    return action == daRetry;
}

// ---- aggregates ----

void TDataSet::UpdateAggregates() {
    for (TField* field : aggFields_->list_) {
        auto* agg = static_cast<TAggregateField*>(field);
        // Cleared first, so an inactive aggregate, or one whose expression raises an error, does
        // not show an old result.
        agg->value_ = Null;
        if (!Active() || !agg->Active()) continue;
        const String expr = Trim(agg->Expression());
        // Sum(Price) splits at the first opening and the last closing bracket into SUM and Price.
        const auto open = expr.find(L'('), close = expr.rfind(L')');
        if (open == String::npos || close == String::npos || close < open)
            DatabaseError(L"Invalid aggregate expression '" + expr + L"' of field '" + agg->DisplayName() + L"'", this);
        const String func = UpperCase(Trim(expr.substr(0, open)));
        const String arg = Trim(expr.substr(open + 1, close - open - 1));
        // The star stands for no field, so each row counts as 1 whatever it contains.
        TField* source = arg == L"*" ? nullptr : FieldByName(arg);
        if (func != L"SUM" && func != L"MIN" && func != L"MAX" && func != L"AVG" && func != L"COUNT")
            DatabaseError(L"Invalid aggregate expression '" + expr + L"' of field '" + agg->DisplayName() + L"'", this);
        Variant result = Null;
        Integer count = 0;
        Buffer buffer;
        // Runs over the stored rows in the view, so filtered rows and edits not yet posted do not
        // count.
        for (const Row* row : view_) {
            FillBuffer(buffer, row);
            BufferSwitch read(this, &buffer, state_);
            const Variant v = source ? source->Value() : Variant(1);
            // Nulls are left out of the sum and the count: 4, Null, 8 give SUM 12, COUNT 2 and AVG
            // 6, while COUNT(*) gives 3.
            if (v.IsNull()) continue;
            ++count;
            if (func == L"SUM" || func == L"AVG")
                result = result.IsNull() ? v : result + v;
            else if (func == L"MIN")
                result = result.IsNull() || v < result ? v : result;
            else if (func == L"MAX")
                result = result.IsNull() || v > result ? v : result;
        }
        // With no values to use COUNT is 0 and the other functions give Null, which also keeps AVG
        // from dividing by zero.
        if (func == L"COUNT")
            agg->value_ = Variant(count);
        else if (func == L"AVG")
            agg->value_ = count ? result / Variant(count) : Null;
        else
            agg->value_ = result;
    }
}

// Declared for the data sets that publish them (TADODataSet).
QV_DEFINE_CLASS(TDataSet) {
    c.Declare(L"Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
    c.Declare(L"AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
    // Stored only when there is at least one definition. Those that InitFieldDefs derived from the
    // fields count as well.
    c.Declare(L"FieldDefs", &TDataSet::FieldDefs, &TDataSet::SetFieldDefs).StoredBy<TDataSet>([](TDataSet* d) {
        return d->FieldDefs()->Count() > 0;
    });
    c.Declare(L"Filter", &TDataSet::Filter, &TDataSet::SetFilter);
    c.Declare(L"Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
    c.Declare(L"FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions).Default(TFilterOptions());
    c.Declare(L"BeforeOpen", &TDataSet::BeforeOpen, &TDataSet::SetBeforeOpen);
    c.Declare(L"AfterOpen", &TDataSet::AfterOpen, &TDataSet::SetAfterOpen);
    c.Declare(L"BeforeClose", &TDataSet::BeforeClose, &TDataSet::SetBeforeClose);
    c.Declare(L"AfterClose", &TDataSet::AfterClose, &TDataSet::SetAfterClose);
    c.Declare(L"BeforeInsert", &TDataSet::BeforeInsert, &TDataSet::SetBeforeInsert);
    c.Declare(L"AfterInsert", &TDataSet::AfterInsert, &TDataSet::SetAfterInsert);
    c.Declare(L"BeforeEdit", &TDataSet::BeforeEdit, &TDataSet::SetBeforeEdit);
    c.Declare(L"AfterEdit", &TDataSet::AfterEdit, &TDataSet::SetAfterEdit);
    c.Declare(L"BeforePost", &TDataSet::BeforePost, &TDataSet::SetBeforePost);
    c.Declare(L"AfterPost", &TDataSet::AfterPost, &TDataSet::SetAfterPost);
    c.Declare(L"BeforeCancel", &TDataSet::BeforeCancel, &TDataSet::SetBeforeCancel);
    c.Declare(L"AfterCancel", &TDataSet::AfterCancel, &TDataSet::SetAfterCancel);
    c.Declare(L"BeforeDelete", &TDataSet::BeforeDelete, &TDataSet::SetBeforeDelete);
    c.Declare(L"AfterDelete", &TDataSet::AfterDelete, &TDataSet::SetAfterDelete);
    c.Declare(L"BeforeScroll", &TDataSet::BeforeScroll, &TDataSet::SetBeforeScroll);
    c.Declare(L"AfterScroll", &TDataSet::AfterScroll, &TDataSet::SetAfterScroll);
    c.Declare(L"BeforeRefresh", &TDataSet::BeforeRefresh, &TDataSet::SetBeforeRefresh);
    c.Declare(L"AfterRefresh", &TDataSet::AfterRefresh, &TDataSet::SetAfterRefresh);
    c.Declare(L"OnCalcFields", &TDataSet::OnCalcFields, &TDataSet::SetOnCalcFields);
    c.Declare(L"OnDeleteError", &TDataSet::OnDeleteError, &TDataSet::SetOnDeleteError);
    c.Declare(L"OnEditError", &TDataSet::OnEditError, &TDataSet::SetOnEditError);
    c.Declare(L"OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::SetOnFilterRecord);
    c.Declare(L"OnNewRecord", &TDataSet::OnNewRecord, &TDataSet::SetOnNewRecord);
    c.Declare(L"OnPostError", &TDataSet::OnPostError, &TDataSet::SetOnPostError);
}

void TDataSet::GetFieldNames(TStrings* List) const {
    std::vector<String> names;
    GetFieldNames(names);
    List->BeginUpdate();
    // The guard ends the update even when adding a name throws, so the list is not left locked.
    TScopeExit endUpdate([&] { List->EndUpdate(); });
    List->Clear();
    for (const String& name : names) List->Add(name);
}
