/*
 * Feeds report data from a database record set, reached either directly or through a data source.
 * BeginRun hooks the record set's open and close events, Open fills a table of report field names
 * with their TField objects, and EndRun puts the events and, where a bookmark was kept, the
 * position back. Reading methods call EnsureOpen first, so a record set closed in between is
 * opened again. The field table and its lookup caches hold pointers into the record set, so they
 * are cleared together whenever it closes or loses a field.
 */
#include "report/model/db_dataset.h"

#include "framework/data/data_link.h"
#include "framework/data/field_types.h"
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/model/report.h"
#include "report/support/report_resources.h"
#include "report/text/wide_strings.h"

QV_DEFINE_CLASS(TrpDBDataset) {
    using T = TrpDBDataset;
    c.Publish(L"CloseDataSource");
    c.Property(L"DataSet", &T::DataSet, &T::SetDataSet).Stored(&T::IsDataSetStored);
    c.Property(L"DataSource", &T::DataSource, &T::SetDataSource);
    c.Publish(L"Enabled");
    c.Publish(L"FieldAliases");
    c.Publish(L"OpenDataSource");
    c.Publish(L"RangeBegin");
    c.Publish(L"RangeEnd");
    c.Publish(L"RangeEndCount");
    c.Publish(L"UserName");
    c.Publish(L"OnCheckEOF");
    c.Publish(L"OnClose");
    c.Publish(L"OnFirst");
    c.Publish(L"OnNext");
    c.Publish(L"OnOpen");
    c.Publish(L"OnPrior");
}

TrpDBDataset::TrpDBDataset(TComponent* AOwner) : TrpCustomDBDataSet(AOwner) {}

TrpDBDataset::~TrpDBDataset() {
    // A record set that outlives this data set must not keep its handlers.
    RestoreHandlers();
    SetDataSet(nullptr);
    SetDataSource(nullptr);
}

// The data set and the data source exclude each other: setting one to a non-null value clears the
// other. The nested call passes null and so does not call back, which ends the recursion.
void TrpDBDataset::SetDataSet(TDataSet* Value) {
    // Notifications asked for stay: Notification checks every reference.
    dataSet_ = Value;
    if (dataSet_) {
        dataSet_->FreeNotification(this);
        SetDataSource(nullptr);
    }
    UpdateRecordSet();
}

void TrpDBDataset::SetDataSource(TDataSource* Value) {
    dataSource_ = Value;
    if (dataSource_) {
        dataSource_->FreeNotification(this);
        SetDataSet(nullptr);
    }
    UpdateRecordSet();
}

// A data set whose direct owner is the report is left out when properties are stored; with another
// owner it is written.
bool TrpDBDataset::IsDataSetStored() const { return !dynamic_cast<TrpReport*>(Owner()); }

// A directly set data set comes first. The data source may be pointed at another data set at any
// time, so BeginRun and Open work this out again and do not rely on the earlier result.
void TrpDBDataset::UpdateRecordSet() {
    recordSet_ = dataSet_ ? dataSet_ : dataSource_ ? dataSource_->DataSet() : nullptr;
}

bool TrpDBDataset::IsActive() const { return recordSet_ && recordSet_->Active(); }

void TrpDBDataset::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // RestoreHandlers is not used here because it would write to an object that is being
    // destroyed.
    if (AComponent == hooked_) {
        // Its handlers go with it.
        hooked_ = nullptr;
        ownAfterOpen_ = nullptr;
        ownBeforeClose_ = nullptr;
    }
    if (AComponent == dataSource_) SetDataSource(nullptr);
    if (AComponent == dataSet_) SetDataSet(nullptr);
    // Comes after the two setters, since each works out recordSet_ again and a data source could
    // still hand out the data set that is going.
    if (AComponent == recordSet_) recordSet_ = nullptr;
    if (FieldTable()->IndexOfObject(AComponent) >= 0) {
        // A field of the table went (the record set closed while no run
        // listened): the table is made again at the next use.
        FieldTable()->Clear();
        fieldIndexes_.clear();
        lastIndex_ = -1;
        Opened = false;
    }
}

// ---- the run -----------------------------------------------------------------------------------

void TrpDBDataset::BeginRun() {
    UpdateRecordSet();
    if (!recordSet_) throw Exception(Format(Resources().Get(L"dbNotConn"), {Name()}));
    // Hooking the same record set twice would save this object's own handlers as the original
    // ones, and AfterOpenWork would then call itself without end. A different record set first
    // gets the old one's handlers put back.
    if (hooked_ != recordSet_) {
        RestoreHandlers();
        hooked_ = recordSet_;
        hooked_->FreeNotification(this);
        ownAfterOpen_ = hooked_->AfterOpen();
        ownBeforeClose_ = hooked_->BeforeClose();
        hooked_->SetAfterOpen(TDataSetNotifyEvent(this, &TrpDBDataset::AfterOpenWork));
        hooked_->SetBeforeClose(TDataSetNotifyEvent(this, &TrpDBDataset::BeforeCloseWork));
    }
    RangeEndReached = false;
    // Forces the next Open to do its full work, so the field table and bookmark are made afresh
    // for this run.
    Opened = false;
}

void TrpDBDataset::RestoreHandlers() {
    if (!hooked_) return;
    hooked_->SetAfterOpen(ownAfterOpen_);
    hooked_->SetBeforeClose(ownBeforeClose_);
    hooked_ = nullptr;
    ownAfterOpen_ = nullptr;
    ownBeforeClose_ = nullptr;
}

void TrpDBDataset::EndRun() {
    // The record set's own handlers come back however the end goes.
    TScopeExit restore([this] {
        RestoreHandlers();
        Opened = false;
    });
    if (!recordSet_) return;
    // The bookmark exists only for ranges tied to the current record. The user's position is
    // restored only if the record set is still open and the record is still there.
    if (!bookmark_.empty()) {
        if (recordSet_->Active() && recordSet_->BookmarkValid(bookmark_)) recordSet_->GotoBookmark(bookmark_);
        recordSet_->FreeBookmark(bookmark_);
    }
    bookmark_.clear();
    // The hooks are still installed at this point, so the record set's own BeforeClose handler is
    // reached through BeforeCloseWork. The guard restores it after that.
    if (CloseDataSource()) Close();
}

void TrpDBDataset::Open() {
    if (Opened) return;
    UpdateRecordSet();
    if (!recordSet_) throw Exception(Format(Resources().Get(L"dbNotConn"), {Name()}));
    // Set before the record set opens, so that a handler calling Open again during the opening
    // returns at once. The guard takes the flag back if a step before Dismiss throws.
    Opened = true;
    TScopeExit notOpened([this] { Opened = false; });
    recordSet_->Open();
    // A record set that was already open, or one without the hook, raises no event to fill the
    // table, so the work is done here directly. The null sender keeps the original handler from
    // being called a second time.
    AfterOpenWork(nullptr);
    bookmark_.clear();
    // Remembers the row that is current now, before First or Next move away from it; both range
    // tests compare against this place.
    if (RangeBegin() == rbCurrent || RangeEnd() == reCurrent) bookmark_ = recordSet_->GetBookmark();
    notOpened.Dismiss();
    inherited::Open();
}

void TrpDBDataset::Close() {
    inherited::Close();
    // Called directly for the case where no hook is installed. With a hook the clearing runs again
    // during the close, which does no harm, and only that second call carries a sender.
    BeforeCloseWork(nullptr);
    if (recordSet_) recordSet_->Close();
}

void TrpDBDataset::EnsureOpen() {
    if (Opened && recordSet_ && recordSet_->Active()) return;
    // Closed behind this data set's back (no run installed the handlers).
    Opened = false;
    Open();
}

// Builds the table in the order of GetFieldList, keyed by the names reports use. A name without a
// matching field stays in with a null object, and TableField then returns null for it.
void TrpDBDataset::AfterOpenWork(TDataSet* Sender) {
    TStringList* table = FieldTable();
    table->Clear();
    fieldIndexes_.clear();
    lastIndex_ = -1;
    TStringList names;
    GetFieldList(&names);
    for (Integer i = 0; i < names.Count(); ++i) {
        const String name = names.Strings(i);
        TField* field = recordSet_ ? recordSet_->FindField(AliasToFieldName(name)) : nullptr;
        // Lets Notification empty the table if a field is destroyed while no close event reaches
        // this object.
        if (field) field->FreeNotification(this);
        table->AddObject(name, field);
    }
    if (Sender && ownAfterOpen_.Assigned()) ownAfterOpen_(Sender);
}

void TrpDBDataset::BeforeCloseWork(TDataSet* Sender) {
    // The original handler runs first, while the table and the record set's fields are still
    // usable.
    if (Sender && ownBeforeClose_.Assigned()) ownBeforeClose_(Sender);
    bookmark_.clear();
    Opened = false;
    // The record set's fields may go with the close.
    FieldTable()->Clear();
    fieldIndexes_.clear();
    lastIndex_ = -1;
}

void TrpDBDataset::First() {
    EnsureOpen();
    if (RangeBegin() == rbCurrent && !bookmark_.empty() && recordSet_->BookmarkValid(bookmark_))
        recordSet_->GotoBookmark(bookmark_);
    else
        recordSet_->First();
    RangeEndReached = false;
    inherited::First();
}

void TrpDBDataset::Next() {
    EnsureOpen();
    RangeEndReached = false;
    // The bookmarked row is the last one delivered. With the bookmark on row 3, the call made on
    // row 3 does not move but sets RangeEndReached, and Eof then reports the end.
    if (RangeEnd() == reCurrent && !bookmark_.empty() &&
        recordSet_->CompareBookmarks(recordSet_->GetBookmark(), bookmark_) == 0) {
        RangeEndReached = true;
        return;
    }
    recordSet_->Next();
    inherited::Next();
}

void TrpDBDataset::Prior() {
    EnsureOpen();
    recordSet_->Prior();
    inherited::Prior();
}

bool TrpDBDataset::Eof() {
    EnsureOpen();
    // Evaluated on its own line so that the inherited test runs on each call and is not skipped
    // when the record set is already at its end.
    const bool rangeEnd = inherited::Eof();
    return rangeEnd || recordSet_->Eof() || RangeEndReached;
}

// ---- fields ------------------------------------------------------------------------------------

Integer TrpDBDataset::FieldIndex(const String& FieldName) {
    // Repeated reads of one field are answered from the last lookup, others from the map and then
    // the table. Misses are stored in the map as -1, so a rebuilt table must clear the map too, or
    // a field that has since appeared would stay unknown.
    if (lastIndex_ >= 0 && FieldName == lastName_) return lastIndex_;
    const auto found = fieldIndexes_.find(FieldName);
    Integer index = -1;
    if (found != fieldIndexes_.end()) {
        index = found->second;
    } else {
        // A failed Find may leave an insertion position in index, so it is set back to -1.
        if (!FieldTable()->Find(FieldName, index)) index = -1;
        fieldIndexes_.emplace(FieldName, index);
    }
    lastName_ = FieldName;
    lastIndex_ = index;
    lastField_ = index < 0 ? nullptr : static_cast<TField*>(FieldTable()->Objects(index));
    return index;
}

TField* TrpDBDataset::TableField(const String& FieldName) {
    // lastField_ counts only while lastIndex_ is at least 0. Resetting the index is therefore
    // enough to retire a pointer to a destroyed field.
    if (lastIndex_ >= 0 && FieldName == lastName_) return lastField_;
    const Integer index = FieldIndex(FieldName);
    return index < 0 ? nullptr : lastField_;
}

String TrpDBDataset::NotFoundText(const String& FieldName) {
    return Resources().Get(L"dbFldNotFound") + L" " + UserName() + L".\"" + FieldName + L"\"";
}

void TrpDBDataset::LogNotFound(const String& Text) {
    TrpReport* report = Report();
    if (!report) return;
    // With Memo1 as the current object the line starts with "Memo1: "; without a name there is no
    // prefix.
    const String prefix = report->CurrentObjectName.empty() ? String() : report->CurrentObjectName + L": ";
    report->ErrorLog()->Add(prefix + Text);
}

String TrpDBDataset::DisplayText(const String& FieldName) {
    EnsureOpen();
    if (!recordSet_->Active()) return UserName() + L".\"" + FieldName + L"\"";
    // With nothing in the table the record set is asked directly by the given name, with no alias
    // translation.
    if (FieldTable()->Count() == 0) return recordSet_->FieldByName(FieldName)->DisplayText();
    TField* field = TableField(FieldName);
    if (!field) {
        const String text = NotFoundText(FieldName);
        LogNotFound(text);
        // The message goes into the error log and is also returned as the display text, so a wrong
        // field name does not raise here.
        return text;
    }
    if (field->DataType() == ftWideString) return field->AsWideString();
    return field->DisplayText();
}

Variant TrpDBDataset::Value(const String& FieldName) {
    EnsureOpen();
    TField* field = TableField(FieldName);
    if (!field) {
        LogNotFound(NotFoundText(FieldName));
        return Null;
    }
    // These values reach the report as currency; a null one passes on to Value() and is not
    // converted.
    if (field->DataType() == ftFMTBcd && !field->IsNull()) return Variant(field->AsCurrency());
    return field->Value();
}

Integer TrpDBDataset::DisplayWidth(const String& FieldName) {
    if (!recordSet_) return 10;
    const String name = AliasToFieldName(FieldName);
    if (TField* field = recordSet_->FindField(name)) return field->DisplayWidth();
    // Without a field object the definitions are tried, which can describe the columns of a closed
    // record set. This method does not open it, and it answers 10 when nothing is known.
    TFieldDefs* defs = recordSet_->FieldDefs();
    if (!defs->Updated()) {
        try {
            defs->Update();
        } catch (const Exception&) {
            // The definitions as they stand.
        }
    }
    const Integer index = defs->IndexOf(name);
    if (index < 0) return 10;
    TFieldDef* def = defs->Items(index);
    switch (def->DataType()) {
    case ftString:
    case ftWideString: return def->Size();
    case ftDateTime: return 20;
    case ftLargeint: return 15;
    default: return 10;
    }
}

TrpFieldType TrpDBDataset::FieldType(const String& FieldName) {
    TField* field = recordSet_ ? recordSet_->FindField(AliasToFieldName(FieldName)) : nullptr;
    // An unknown field counts as numeric, and so do dates, which take the default branch below.
    if (!field) return fftNumeric;
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
    case ftWideString: return fftString;
    case ftBoolean: return fftBoolean;
    default: return fftNumeric;
    }
}

void TrpDBDataset::GetFieldList(TStrings* List) {
    List->Clear();
    TStrings* aliases = FieldAliases();
    if (aliases->Count() > 0) {
        // The line "ID=Customer No" lists "Customer No", and a line without an equals sign is
        // passed over. Once there are aliases the record set's names are not used, even if no line
        // yields a name.
        for (Integer i = 0; i < aliases->Count(); ++i) {
            const String line = aliases->Strings(i);
            const size_t equals = line.find(L'=');
            if (equals == String::npos) continue;
            if (!line.empty() && line[0] == L'-') continue;  // hidden from reports
            List->Add(line.substr(equals + 1));
        }
        return;
    }
    if (!recordSet_) return;
    try {
        std::vector<String> names;
        recordSet_->GetFieldNames(names);
        for (const String& name : names) List->Add(name);
    } catch (const Exception&) {
        // Names are added only after the full set was fetched, and a failure gives an empty list
        // instead of an exception.
        List->Clear();
    }
}

bool TrpDBDataset::IsBlobField(const String& FieldName) {
    EnsureOpen();
    TField* field = TableField(FieldName);
    return field && field->IsBlob();
}

Integer TrpDBDataset::RecordCount() {
    EnsureOpen();
    // The record set's own count, which takes no account of RangeBegin or RangeEnd.
    return recordSet_->RecordCount();
}

void TrpDBDataset::CopyBlobTo(const String& FieldName, TObject* Target) {
    EnsureOpen();
    // Objects(-1) raises the list's index error for a name not in the table.
    auto* field = static_cast<TField*>(FieldTable()->Objects(FieldIndex(FieldName)));
    if (!field) return;
    auto save = [field](TStream* Stream) {
        if (auto* blob = dynamic_cast<TBlobField*>(field)) {
            blob->SaveToStream(Stream);
        } else {
            // A field that is not a blob is written as UTF-8 text; empty text writes nothing.
            const AnsiString bytes = ToUtf8(field->AsString());
            if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
        }
    };
    if (auto* lines = dynamic_cast<TWideStrings*>(Target)) {
        TMemoryStream stream;
        save(&stream);
        // The stream stands at its end after saving, so it is rewound before the lines are loaded.
        stream.SetPosition(0);
        TStringList read;
        read.LoadFromStream(&stream);
        lines->Assign(&read);
    } else if (auto* stream = dynamic_cast<TStream*>(Target)) {
        save(stream);
        // Leaves the target at its start, ready to be read by the caller. A target that is neither
        // lines nor a stream is left untouched.
        stream->SetPosition(0);
    }
}
