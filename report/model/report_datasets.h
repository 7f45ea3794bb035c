// Report data sets: the named sources of rows a report walks. TrpDataSet holds
// the record range and the cursor numbering, TrpUserDataSet answers its values
// through callbacks, TrpCustomDBDataSet adds field aliases for data sets over
// record sets (db_dataset.h). Every data set is entered in one process-wide list
// under its lock, where FindDataSetByName finds it by its UserName; a report
// names the data sets it may use in its Datasets collection.
#pragma once

#include <memory>
#include <string_view>

#include "framework/rtl/collection.h"
#include "framework/rtl/events.h"
#include "framework/rtl/lists.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/threads.h"
#include "framework/rtl/variant.h"
#include "report/model/report_component.h"

class TPicture;
class TrpReport;

QV_ENUM(TrpRangeBegin, rbFirst, rbCurrent)
QV_ENUM(TrpRangeEnd, reLast, reCurrent, reCount)
QV_ENUM(TrpFieldType, fftNumeric, fftString, fftBoolean)

using TrpCheckEOFEvent = TEvent<void(TObject* Sender, bool& Eof)>;
using TrpUserGetValueEvent = TEvent<void(const String& VarName, Variant& Value)>;

// Base of the report's non-visual objects: placed far off the page, draws
// nothing. Reads the form properties "pLeft" and "pTop" as Left and Top.
class TrpDialogComponent : public TrpReportComponent {
    QV_CLASS(TrpDialogComponent, TrpReportComponent)
public:
    explicit TrpDialogComponent(TComponent* AOwner);
    ~TrpDialogComponent() override;
    void Paint(TCanvas*, Extended, Extended, Extended, Extended) override {}
    // Made on first request, freed with the component.
    TPicture* Picture();

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    std::unique_ptr<TPicture> picture_;
};

class TrpDataSet : public TrpDialogComponent {
    QV_CLASS(TrpDataSet, TrpDialogComponent)
public:
    explicit TrpDataSet(TComponent* AOwner);
    ~TrpDataSet() override;
    void BeforeDestruction() override;

    // ---- properties ----
    bool CloseDataSource() const { return closeDataSource_; }
    void SetCloseDataSource(bool Value) { closeDataSource_ = Value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value) { enabled_ = Value; }
    bool OpenDataSource() const { return openDataSource_; }
    void SetOpenDataSource(bool Value) { openDataSource_ = Value; }
    TrpRangeBegin RangeBegin() const { return rangeBegin_; }
    void SetRangeBegin(TrpRangeBegin Value) { rangeBegin_ = Value; }
    TrpRangeEnd RangeEnd() const { return rangeEnd_; }
    void SetRangeEnd(TrpRangeEnd Value) { rangeEnd_ = Value; }
    Integer RangeEndCount() const { return rangeEndCount_; }
    void SetRangeEndCount(Integer Value) { rangeEndCount_ = Value; }
    // The report that last began a run with this data set (not the report up
    // the object tree, which a data set on a form does not have).
    TrpReport* Report() const { return report_; }
    void SetReport(TrpReport* Value) { report_ = Value; }
    // The name expressions use. Written under the global list's lock, under
    // which other threads' lookups read it; the thread that uses the data set
    // reads it directly.
    const String& UserName() const { return userName_; }
    // Fails with the "prInvProp" text for a name of blanks only; the old name stays.
    virtual void SetUserName(const String& Value);

    TrpCheckEOFEvent OnCheckEOF;
    TNotifyEvent OnFirst;
    TNotifyEvent OnNext;
    TNotifyEvent OnPrior;
    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;

    bool Opened = false;
    // The current record's number within the run, from 0.
    Integer RecNo = 0;

    // ---- fields of the current record, by name ----
    virtual String DisplayText(const String& FieldName);      // empty
    virtual Integer DisplayWidth(const String& FieldName);    // 10
    virtual TrpFieldType FieldType(const String& FieldName);  // fftNumeric
    virtual Variant Value(const String& FieldName);           // Null

    // ---- the run ----
    virtual void BeginRun() {}
    virtual void EndRun() {}
    virtual void Open();   // OnOpen
    virtual void Close();  // OnClose
    virtual void First();  // RecNo 0, OnFirst
    // RecNo + 1, then OnNext unless a count range has just reached its end.
    virtual void Next();
    virtual void Prior();  // RecNo - 1, OnPrior
    // A count range's end, then OnCheckEOF may change the answer.
    virtual bool Eof();
    virtual Integer FieldsCount() { return 0; }
    virtual bool IsBlobField(const String&) { return false; }
    // RangeEndCount for a count range from the first record, else 0.
    virtual Integer RecordCount();
    virtual void CopyBlobTo(const String&, TObject*) {}
    // Empties the target.
    virtual void GetFieldList(TStrings* List);

    // Whether GetFieldList names the field (case ignored).
    bool HasField(const String& FieldName);

    // A new name takes UserName along when UserName was empty or the old name.
    void SetName(const String& NewName) override;

private:
    void Unlist();

    bool closeDataSource_ = false;
    bool enabled_ = true;
    bool openDataSource_ = true;
    TrpRangeBegin rangeBegin_ = rbFirst;
    TrpRangeEnd rangeEnd_ = reLast;
    Integer rangeEndCount_ = 0;
    TrpReport* report_ = nullptr;
    String userName_;
    bool listed_ = false;
};

// Values from callbacks: Fields names the fields, OnGetValue answers them.
class TrpUserDataSet : public TrpDataSet {
    QV_CLASS(TrpUserDataSet, TrpDataSet)
public:
    explicit TrpUserDataSet(TComponent* AOwner);
    ~TrpUserDataSet() override;

    TStrings* Fields() const { return fields_.get(); }
    void SetFields(TStrings* Value);  // copies
    TrpUserGetValueEvent OnGetValue;

    String DisplayText(const String& FieldName) override;
    Variant Value(const String& FieldName) override;
    Integer FieldsCount() override;
    void GetFieldList(TStrings* List) override;

private:
    std::unique_ptr<TStringList> fields_;
};

// Base of data sets over record sets: field aliases ("FieldName=Alias" lines)
// and the field table (names reports use, each with its record-set field).
class TrpCustomDBDataSet : public TrpDataSet {
    QV_CLASS(TrpCustomDBDataSet, TrpDataSet)
public:
    explicit TrpCustomDBDataSet(TComponent* AOwner);
    ~TrpCustomDBDataSet() override;

    TStrings* FieldAliases() const { return fieldAliases_.get(); }
    void SetFieldAliases(TStrings* Value);  // copies
    // The field name of the first alias line whose alias equals Alias (locale,
    // case ignored); Alias itself when none does.
    String AliasToFieldName(const String& Alias) const;
    Integer FieldsCount() override;

protected:
    // Sorted without regard to case, duplicates ignored; objects are TField*.
    TStringList* FieldTable() const { return fieldTable_.get(); }

private:
    std::unique_ptr<TStringList> fieldTable_;
    std::unique_ptr<TStringList> fieldAliases_;
};

// Base of database connection components; no connection class exists here.
class TrpCustomDatabase : public TrpDialogComponent {
    QV_CLASS(TrpCustomDatabase, TrpDialogComponent)
public:
    using TrpDialogComponent::TrpDialogComponent;
    virtual bool Connected() const { return false; }
    virtual void SetConnected(bool) {}
    virtual String DatabaseName() const { return {}; }
    virtual void SetDatabaseName(const String&) {}
    virtual bool LoginPrompt() const { return false; }
    virtual void SetLoginPrompt(bool) {}
    virtual TStrings* Params() const { return nullptr; }
    virtual void SetParams(TStrings*) {}
    virtual void SetLogin(const String&, const String&) {}
};

class TrpReportDataSets;

class TrpDataSetItem : public TCollectionItem {
    QV_CLASS(TrpDataSetItem, TCollectionItem)
public:
    explicit TrpDataSetItem(TCollection* Collection);
    ~TrpDataSetItem() override;

    TrpDataSet* DataSet() const { return dataSet_; }
    // Takes the data set's UserName as the stored name.
    void SetDataSet(TrpDataSet* Value);
    // The data set's UserName, or the stored name without data set.
    String DataSetName() const;
    // Stores the name and binds the data set FindDataSetByName gives.
    void SetDataSetName(const String& Value);

private:
    TrpReport* ItemReport() const;
    TrpDataSet* dataSet_ = nullptr;
    String dataSetName_;
};

class TrpReportDataSets : public TCollection {
    QV_CLASS(TrpReportDataSets, TCollection)
public:
    explicit TrpReportDataSets(TrpReport* AReport);

    TrpReport* Report() const { return report_; }
    TrpDataSetItem* Items(Integer Index) const { return static_cast<TrpDataSetItem*>(TCollection::Items(Index)); }
    TrpDataSetItem* FindByDataSet(TComponent* DataSet) const;
    // The first item whose data set's UserName equals Name (ASCII case ignored).
    TrpDataSetItem* FindByName(std::wstring_view Name) const;
    // Each data set learns the report and begins its run; when one fails, those
    // begun end theirs again before the error leaves.
    void BeginRun();
    // Every data set ends its run, also when one of them fails (the first
    // failure leaves afterwards).
    void EndRun();

private:
    TrpReport* report_;
};

// Every data set in existence, in creation order, under its own lock.
class TrpGlobalDataSetList : public TList {
    QV_CLASS(TrpGlobalDataSetList, TList)
public:
    void Lock() { section_.Enter(); }
    void Unlock() { section_.Leave(); }
    TCriticalSection& Section() { return section_; }

private:
    TCriticalSection section_;
};

// The process-wide list, made at the report unit's start (or on first use) and
// kept for the life of the process.
TrpGlobalDataSetList& GlobalDataSetList();

// nil for an empty name; Current without Owner; otherwise the first data set
// of the global list whose UserName equals Name (locale, case ignored),
// skipping data sets of other reports when Owner is a report; Current when
// none matches.
TrpDataSet* FindDataSetByName(TrpDataSet* Current, const String& Name, TComponent* Owner);
