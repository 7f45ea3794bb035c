// TrpDBDataset: a record set (TDataSet, directly or through a TDataSource)
// exposed to reports under its UserName. While a run uses it, the record set's
// after-open and before-close handlers are this data set's (the record set's
// own ones still run), so that a record set re-opened during the run gets a
// fresh field table; EndRun gives the record set its own handlers back.
#pragma once

#include <unordered_map>

#include "framework/data/data_set.h"
#include "report/model/report_datasets.h"

class TDataSource;

class TrpDBDataset : public TrpCustomDBDataSet {
    QV_CLASS(TrpDBDataset, TrpCustomDBDataSet)
public:
    explicit TrpDBDataset(TComponent* AOwner);
    ~TrpDBDataset() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* Value);  // clears DataSource
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* Value);  // clears DataSet
    // DataSet is kept in forms only outside a report.
    bool IsDataSetStored() const;
    // DataSet, else the data source's data set, else none.
    TDataSet* RecordSet() const { return recordSet_; }
    bool IsActive() const;
    // The record range ended at the record remembered when opened.
    bool RangeEndReached = false;

    // "dbNotConn" without a record set; otherwise installs the handlers.
    void BeginRun() override;
    // Back to the remembered record, Close when CloseDataSource, the record
    // set's own handlers back.
    void EndRun() override;
    void Open() override;
    void Close() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    // A name not in the field table: the "dbFldNotFound" text (also logged).
    String DisplayText(const String& FieldName) override;
    // A name not in the field table: Null, and the error logged.
    Variant Value(const String& FieldName) override;
    Integer DisplayWidth(const String& FieldName) override;
    TrpFieldType FieldType(const String& FieldName) override;
    void GetFieldList(TStrings* List) override;
    bool IsBlobField(const String& FieldName) override;
    Integer RecordCount() override;
    // Into a TWideStrings as lines, or into a stream (rewound); a name not in
    // the field table raises the list's index error.
    void CopyBlobTo(const String& FieldName, TObject* Target) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void UpdateRecordSet();
    // Open unless opened; opened again when the record set was closed meanwhile.
    void EnsureOpen();
    // The field-table index of a name, -1 when none; the names asked for are
    // remembered until the table is filled again, as a band asks for the same
    // fields record after record.
    Integer FieldIndex(const String& FieldName);
    // The field-table field of a name; nil when none.
    TField* TableField(const String& FieldName);
    String NotFoundText(const String& FieldName);
    void LogNotFound(const String& Text);
    void AfterOpenWork(TDataSet* Sender);
    void BeforeCloseWork(TDataSet* Sender);
    void RestoreHandlers();

    TBookmark bookmark_;
    TDataSet* dataSet_ = nullptr;
    TDataSource* dataSource_ = nullptr;
    TDataSet* recordSet_ = nullptr;
    // The record set whose handlers are installed, and its own ones.
    TDataSet* hooked_ = nullptr;
    TDataSetNotifyEvent ownAfterOpen_;
    TDataSetNotifyEvent ownBeforeClose_;
    std::unordered_map<String, Integer> fieldIndexes_;
    String lastName_;  // the name asked for last, and its index
    Integer lastIndex_ = -1;
    TField* lastField_ = nullptr;
};
