// TDataSet: records with a cursor, an edit state machine, bookmarks, search,
// filters, calculated and lookup fields, and notifications to data sources.
//
// Records live in memory in the data set (no database engine): descendants
// decide how the records come to be (TADODataSet creates them empty). The
// records a data set shows are those that pass the filter, in stored order.
//
// States: Open -> dsBrowse; Edit -> dsEdit; Insert/Append -> dsInsert; Post and
// Cancel return to dsBrowse; Close -> dsInactive. Moving the cursor, Insert and
// Close first finish a pending edit (CheckBrowseMode: post when modified, else cancel).
//
// Events run in this order: Before<op>, the operation, the data event to the
// links, After<op>; moves add BeforeScroll before and AfterScroll after.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/data/field_defs.h"
#include "framework/data/field_types.h"

class TDataSource;
class TDataLink;
class TStrings;

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
using TFilterRecordEvent = TEvent<void(TDataSet* DataSet, bool& Accept)>;
using TDataSetErrorEvent = TEvent<void(TDataSet* DataSet, EDatabaseError* E, TDataAction& Action)>;

class TDataSet : public TComponent {
    QV_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // ---- opening ----
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool Value);  // while the form is read, deferred to Loaded
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }
    // False for read-only data sets.
    virtual bool CanModify() const { return true; }
    virtual bool IsUniDirectional() const { return false; }
    // The master source a detail data set follows; nil for one without master.
    virtual TDataSource* GetDataSource() const { return nullptr; }
    // Whether Fields were made from FieldDefs at open (and go again at close).
    bool DefaultFields() const { return defaultFields_; }

    // ---- fields ----
    TFieldDefs* FieldDefs() const { return fieldDefs_.get(); }
    void SetFieldDefs(TFieldDefs* Value);  // copies
    TFields* Fields() const { return fields_.get(); }
    TFields* AggFields() const { return aggFields_.get(); }
    Integer FieldCount() const { return fields_->Count(); }
    TField* FindField(const String& FieldName) const;
    TField* FieldByName(const String& FieldName) const;  // EDatabaseError naming the field when none
    // Every field name; the data set's field definitions when it has no fields yet.
    void GetFieldNames(TStrings* List) const;
    void GetFieldNames(std::vector<String>& Names) const;
    // The fields named by a ";"-separated list; EDatabaseError when one is missing.
    void GetFieldList(std::vector<TField*>& List, const String& FieldNames) const;
    // One name: that field's value; several (";"): a variant array of their values.
    Variant FieldValues(const String& FieldNames) const;
    void SetFieldValues(const String& FieldNames, const Variant& Value);
    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool Value) { autoCalcFields_ = Value; }

    // ---- navigation ----
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to Distance records; returns how far it moved.
    Integer MoveBy(Integer Distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    // 1-based number of the current record among those shown; -1 when inactive,
    // empty or inserting. Setting moves there (clipped to the records).
    Integer RecNo() const;
    void SetRecNo(Integer Value);
    // Records shown (those passing the filter); 0 when inactive.
    Integer RecordCount() const;
    // Whether RecNo and RecordCount number the records (every data set here does).
    virtual bool IsSequenced() const { return true; }
    bool IsEmpty() const;

    // ---- editing ----
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    // Asks the links to write pending edits into the fields (deUpdateRecord).
    void UpdateRecord();
    void Refresh();
    // Clears every data field of the record being edited.
    void ClearFields();

    // ---- bookmarks ----
    bool BookmarkAvailable() const;
    TBookmark GetBookmark() const;                 // empty when no record is current
    void GotoBookmark(const TBookmark& Bookmark);  // EDatabaseError "Record not found"
    void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
    bool BookmarkValid(const TBookmark& Bookmark) const;
    // Order in the stored records: negative, 0 or positive; an empty bookmark comes first.
    Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;
    TBookmarkStr Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmarkStr& Value) { GotoBookmark(Value); }

    // ---- search ----
    // Moves to the first shown record whose KeyFields equal KeyValues (one value
    // or a variant array); texts compared per Options. False leaves the cursor.
    bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    // The ResultFields of the first matching record without moving; Null when none.
    Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields);

    // ---- filter ----
    // Comparisons (= <> < > <= >=, LIKE with % and _, IS [NOT] NULL) of fields
    // ([names with blanks] in brackets) with 'texts', numbers, TRUE/FALSE/NULL,
    // joined by AND, OR, NOT and parentheses. A text ending in '*' matches as a
    // prefix unless foNoPartialCompare. EDatabaseError for text that does not parse.
    String Filter() const { return filter_; }
    void SetFilter(const String& Value);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions Value);
    TFilterRecordEvent OnFilterRecord() const { return onFilterRecord_; }
    void SetOnFilterRecord(TFilterRecordEvent Value);

    // ---- controls ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // Sends a data event to every data source, each passing it to its links in order.
    virtual void DataEvent(TDataEvent Event, intptr_t Info);
    // The record buffer window the links share: size and the current record's row in it.
    Integer BufferCount() const { return bufferCount_; }
    Integer ActiveRecord() const;

    // ---- events ----
#define QV_DATASET_EVENT(Name)                           \
    TDataSetNotifyEvent Name() const { return Name##_; } \
    void Set##Name(TDataSetNotifyEvent Value) { Name##_ = Value; }
    QV_DATASET_EVENT(BeforeOpen)
    QV_DATASET_EVENT(AfterOpen)
    QV_DATASET_EVENT(BeforeClose)
    QV_DATASET_EVENT(AfterClose)
    QV_DATASET_EVENT(BeforeInsert)
    QV_DATASET_EVENT(AfterInsert)
    QV_DATASET_EVENT(BeforeEdit)
    QV_DATASET_EVENT(AfterEdit)
    QV_DATASET_EVENT(BeforePost)
    QV_DATASET_EVENT(AfterPost)
    QV_DATASET_EVENT(BeforeCancel)
    QV_DATASET_EVENT(AfterCancel)
    QV_DATASET_EVENT(BeforeDelete)
    QV_DATASET_EVENT(AfterDelete)
    QV_DATASET_EVENT(BeforeScroll)
    QV_DATASET_EVENT(AfterScroll)
    QV_DATASET_EVENT(BeforeRefresh)
    QV_DATASET_EVENT(AfterRefresh)
    QV_DATASET_EVENT(OnNewRecord)
    QV_DATASET_EVENT(OnCalcFields)
#undef QV_DATASET_EVENT
    TDataSetErrorEvent OnPostError() const { return onPostError_; }
    void SetOnPostError(TDataSetErrorEvent Value) { onPostError_ = Value; }
    TDataSetErrorEvent OnDeleteError() const { return onDeleteError_; }
    void SetOnDeleteError(TDataSetErrorEvent Value) { onDeleteError_ = Value; }
    TDataSetErrorEvent OnEditError() const { return onEditError_; }
    void SetOnEditError(TDataSetErrorEvent Value) { onEditError_ = Value; }

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Descendants: fill FieldDefs when they are not Updated (the base takes the
    // persistent data fields), and prepare the records before the cursor opens.
    virtual void InitFieldDefs();
    virtual void OpenCursor();
    virtual void CloseCursor() {}
    // Removes every stored record (the data set may be open or closed).
    void ClearRecords();
    void CheckInactive() const;
    void CheckActive() const;

private:
    // A new record before the current one, or after the last one when AtEnd.
    void BeginInsert(bool AtEnd);
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;
    friend class TFieldDefs;
    friend class TAggregateField;
    struct Row;
    struct Buffer;
    struct FilterExpr;
    class BufferSwitch;

    // opening and fields
    void DoOpen();
    void DoClose();
    void CreateFields();
    void BindFields(bool Binding);
    void RemoveField(TField* Field);
    void AddField(TField* Field);
    // records, view and buffers
    bool IsFiltering() const;
    void RebuildView();
    Integer ViewIndexOfId(Int64 Id) const;
    Integer StoreIndexOfId(Int64 Id) const;
    void LoadCurrent();
    void FillBuffer(Buffer& Target, const Row* Source);
    void CalculateFields(Buffer& Target);
    bool RecordPasses(const Row* Source);
    void UpdateAggregates();
    void SetState(TDataSetState Value);
    void Scrolled(TDataEvent Event, Integer Distance);
    void RemapColumns();
    const Row* RowAt(Integer ViewIndex) const;  // nullptr for the record being inserted
    void CheckCanModify() const;
    void CheckRequiredFields();
    void InternalPost();
    bool HandleError(const TDataSetErrorEvent& Handler, EDatabaseError& E);
    Integer ViewCount() const;  // shown records, and the record being inserted
    Integer CurIndex() const;   // the current position in that sequence
    // field data
    Variant ReadField(const TField* Field) const;
    void WriteField(TField* Field, const Variant& Value);
    Variant OldFieldValue(const TField* Field) const;
    bool MatchesKeys(const std::vector<TField*>& Fields, const std::vector<Variant>& Keys,
                     TLocateOptions Options) const;
    Integer FindRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    // links
    void AddDataSource(TDataSource* Source);
    void RemoveDataSource(TDataSource* Source);
    void UpdateBufferCount();
    void SetReadRecord(Integer ViewIndex);  // -1: the current record
    const Buffer* RecordBufferAt(Integer ViewIndex);
    static TBookmark EncodeBookmark(Int64 Id);
    static bool DecodeBookmark(const TBookmark& Bookmark, Int64& Id);

    TDataSetState state_ = dsInactive;
    std::unique_ptr<TFieldDefs> fieldDefs_;
    std::unique_ptr<TFields> fields_;
    std::unique_ptr<TFields> aggFields_;
    bool defaultFields_ = false;
    bool autoCalcFields_ = true;
    bool streamedActive_ = false;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;

    std::vector<std::unique_ptr<Row>> rows_;  // stored order
    std::vector<Row*> view_;                  // shown records
    std::vector<String> columns_;             // FieldDefs names the rows were stored with
    mutable std::unordered_map<Int64, Integer> storeIndex_;
    mutable bool storeIndexValid_ = false;
    mutable std::unordered_map<Int64, Integer> viewIndex_;
    mutable bool viewIndexValid_ = false;
    Int64 nextId_ = 1;
    Integer slotCount_ = 0;     // values in a record buffer while open
    Integer cur_ = -1;          // index in view_, -1 when empty
    Integer insertPos_ = -1;    // view position of the record being inserted
    Integer savedCur_ = -1;     // the cursor before Insert, for Cancel
    Integer autoIncValue_ = 0;  // last number given to an auto-increment field
    std::unique_ptr<Buffer> current_;
    std::unique_ptr<Buffer> old_;   // the record before Edit
    std::unique_ptr<Buffer> work_;  // filter, lookup and link reads of other records
    Buffer* active_ = nullptr;      // what fields read and write
    Integer readIndex_ = -1;        // a link is reading this view index

    String filter_;
    bool filtered_ = false;
    TFilterOptions filterOptions_;
    std::unique_ptr<FilterExpr> filterExpr_;
    TFilterRecordEvent onFilterRecord_;

    std::vector<TDataSource*> dataSources_;
    Integer bufferCount_ = 1;
    Integer firstRecord_ = 0;  // view index of buffer row 0
    Integer disableCount_ = 0;
    TDataSetState disableState_ = dsInactive;
    bool pendingChange_ = false;
    bool pendingLayout_ = false;

    TDataSetNotifyEvent BeforeOpen_, AfterOpen_, BeforeClose_, AfterClose_, BeforeInsert_, AfterInsert_, BeforeEdit_,
        AfterEdit_, BeforePost_, AfterPost_, BeforeCancel_, AfterCancel_, BeforeDelete_, AfterDelete_, BeforeScroll_,
        AfterScroll_, BeforeRefresh_, AfterRefresh_, OnNewRecord_, OnCalcFields_;
    TDataSetErrorEvent onPostError_, onDeleteError_, onEditError_;
};

using TDataSetClass = TClassOf<TDataSet, TComponent*>;
