/*
 * Supplies reports with data: data sets that step through records by firing events, and the list
 * of data sets one report uses. Every data set enters a process-wide list on construction and
 * leaves it before destruction; that list's lock also guards user names, because FindDataSetByName
 * compares them while it scans. First resets the record number, Next advances it and Eof tests it
 * against the range. A report's items hold a data set pointer beside a name, so an item keeps its
 * name while nothing matches it. BeginRun and EndRun bracket a run for all items together.
 */
#include "report/model/report_datasets.h"

#include <exception>

#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/picture.h"
#include "report/model/report.h"
#include "report/support/report_resources.h"

QV_DEFINE_CLASS(TrpDialogComponent) {}

// Descendants publish by name the properties declared here that they offer: TrpUserDataSet the
// range and navigation events, TrpCustomDBDataSet the opening and closing ones.
QV_DEFINE_CLASS(TrpDataSet) {
    using T = TrpDataSet;
    c.Declare(L"CloseDataSource", &T::CloseDataSource, &T::SetCloseDataSource).Default(false);
    c.Declare(L"Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    c.Declare(L"OpenDataSource", &T::OpenDataSource, &T::SetOpenDataSource).Default(true);
    c.Declare(L"RangeBegin", &T::RangeBegin, &T::SetRangeBegin).Default(rbFirst);
    c.Declare(L"RangeEnd", &T::RangeEnd, &T::SetRangeEnd).Default(reLast);
    c.Declare(L"RangeEndCount", &T::RangeEndCount, &T::SetRangeEndCount).Default(0);
    c.Declare(L"UserName", &T::UserName, &T::SetUserName);
    c.Declare(L"OnCheckEOF", &T::OnCheckEOF, &T::OnCheckEOF);
    c.Declare(L"OnFirst", &T::OnFirst, &T::OnFirst);
    c.Declare(L"OnNext", &T::OnNext, &T::OnNext);
    c.Declare(L"OnPrior", &T::OnPrior, &T::OnPrior);
    c.Declare(L"OnOpen", &T::OnOpen, &T::OnOpen);
    c.Declare(L"OnClose", &T::OnClose, &T::OnClose);
}

QV_DEFINE_CLASS(TrpUserDataSet) {
    using T = TrpUserDataSet;
    c.Publish(L"RangeBegin");
    c.Publish(L"RangeEnd");
    c.Publish(L"RangeEndCount");
    c.Publish(L"UserName");
    c.Property(L"Fields", &T::Fields, &T::SetFields);
    c.Publish(L"OnCheckEOF");
    c.Publish(L"OnFirst");
    c.Publish(L"OnNext");
    c.Publish(L"OnPrior");
    c.Property(L"OnGetValue", &T::OnGetValue, &T::OnGetValue);
}

QV_DEFINE_CLASS(TrpCustomDBDataSet) {
    using T = TrpCustomDBDataSet;
    c.Publish(L"CloseDataSource");
    c.Declare(L"FieldAliases", &T::FieldAliases, &T::SetFieldAliases);
    c.Publish(L"OpenDataSource");
    c.Publish(L"OnClose");
    c.Publish(L"OnOpen");
}

QV_DEFINE_CLASS(TrpCustomDatabase) {}

QV_DEFINE_CLASS(TrpDataSetItem) {
    c.Property(L"DataSet", &TrpDataSetItem::DataSet, &TrpDataSetItem::SetDataSet);
    c.Property(L"DataSetName", &TrpDataSetItem::DataSetName, &TrpDataSetItem::SetDataSetName);
}

QV_DEFINE_CLASS(TrpReportDataSets) {}
QV_DEFINE_CLASS(TrpGlobalDataSetList) {}

// ---- the global list ---------------------------------------------------------------------------

TrpGlobalDataSetList& GlobalDataSetList() {
    // Data sets may outlive the units (a form freed late): the list stays.
    static TrpGlobalDataSetList* list = new TrpGlobalDataSetList;
    return *list;
}

// An empty Name gives nil, which lets a caller clear its reference. Without an Owner, or when
// nothing matches, Current comes back, so a failed lookup leaves the reference as it was. Among
// equal user names the first in list order wins.
TrpDataSet* FindDataSetByName(TrpDataSet* Current, const String& Name, TComponent* Owner) {
    if (Name.empty()) return nullptr;
    if (!Owner) return Current;
    const bool ownerIsReport = dynamic_cast<TrpReport*>(Owner) != nullptr;
    TrpGlobalDataSetList& list = GlobalDataSetList();
    TCriticalSectionLock lock(list.Section());
    for (Integer i = 0; i < list.Count(); ++i) {
        auto* dataSet = static_cast<TrpDataSet*>(list.Items(i));
        // A report sees its own data sets and those no report owns, such as a form's, but not
        // another report's: two reports may each own an "Orders" and resolve it to their own. An
        // Owner that is not a report sees them all.
        if (ownerIsReport && dataSet->Owner() != Owner && dynamic_cast<TrpReport*>(dataSet->Owner())) continue;
        // Case aside, the same characters: the locale's comparison passes over some
        // (a NUL), so that a name holding one would find another data set, or one
        // without a name, and read back as that one's.
        const String& userName = dataSet->UserName();
        if (userName.size() == Name.size() && AnsiSameText(userName, Name)) return dataSet;
    }
    return Current;
}

// ---- TrpDialogComponent ------------------------------------------------------------------------

TrpDialogComponent::TrpDialogComponent(TComponent* AOwner) : TrpReportComponent(AOwner) {
    SetLeft(-10000);
    SetTop(-10000);
}

TrpDialogComponent::~TrpDialogComponent() = default;

// Made on the first request and owned by the component, so one whose picture is not asked for
// carries none.
TPicture* TrpDialogComponent::Picture() {
    if (!picture_) picture_ = std::make_unique<TPicture>();
    return picture_.get();
}

// pLeft and pTop are only read: with no writer and False for having data, they are accepted from a
// stream but not written to one. A value read replaces the -10000 set by the constructor.
void TrpDialogComponent::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    Filer->DefineProperty(
        L"pLeft", [this](TReader* Reader) { SetLeft(Reader->ReadInteger()); }, nullptr, false);
    Filer->DefineProperty(
        L"pTop", [this](TReader* Reader) { SetTop(Reader->ReadInteger()); }, nullptr, false);
}

// ---- TrpDataSet --------------------------------------------------------------------------------

TrpDataSet::TrpDataSet(TComponent* AOwner) : TrpDialogComponent(AOwner) {
    TrpGlobalDataSetList& list = GlobalDataSetList();
    TCriticalSectionLock lock(list.Section());
    // No user name is set at this point; the size test in FindDataSetByName keeps an entry with an
    // empty one from matching.
    list.Add(this);
    listed_ = true;
}

// Runs from both BeforeDestruction and the destructor; listed_, tested under the lock, turns the
// second call into a no-op.
void TrpDataSet::Unlist() {
    TrpGlobalDataSetList& list = GlobalDataSetList();
    TCriticalSectionLock lock(list.Section());
    if (!listed_) return;
    list.Remove(this);
    listed_ = false;
}

// Taken out while the object is still whole, so that no lookup of another
// thread meets it half destroyed.
void TrpDataSet::BeforeDestruction() {
    Unlist();
    inherited::BeforeDestruction();
}

// Covers an object destroyed without passing through BeforeDestruction.
TrpDataSet::~TrpDataSet() { Unlist(); }

// A blank Value raises before anything changes; any other is stored as given, outer spaces
// included.
void TrpDataSet::SetUserName(const String& Value) {
    if (Trim(Value).empty()) throw Exception(Resources().Get(L"prInvProp"));
    TCriticalSectionLock lock(GlobalDataSetList().Section());
    userName_ = Value;
}

// The user name follows the component name until it is given a text of its own: with both
// "Orders", renaming to "Sales" changes both, while a user name "My orders" stays. The comparison
// needs the old Name, so it comes before the inherited call.
void TrpDataSet::SetName(const String& NewName) {
    const String userName = UserName();
    if (!NewName.empty() && (userName.empty() || userName == Name())) SetUserName(NewName);
    inherited::SetName(NewName);
}

String TrpDataSet::DisplayText(const String&) { return {}; }
Integer TrpDataSet::DisplayWidth(const String&) { return 10; }
TrpFieldType TrpDataSet::FieldType(const String&) { return fftNumeric; }
Variant TrpDataSet::Value(const String&) { return Null; }

void TrpDataSet::Open() { OnOpen(this); }
void TrpDataSet::Close() { OnClose(this); }

void TrpDataSet::First() {
    RecNo = 0;
    OnFirst(this);
}

// With reCount and a count of 3, the first two calls after First fire OnNext with RecNo 1 and 2;
// the third sets RecNo to 3 and returns without the event, and Eof then starts from True.
void TrpDataSet::Next() {
    ++RecNo;
    if (rangeEnd_ == reCount && RecNo >= rangeEndCount_) return;
    OnNext(this);
}

void TrpDataSet::Prior() {
    --RecNo;
    OnPrior(this);
}

// The handler receives the answer computed from the range and has the last word on it.
bool TrpDataSet::Eof() {
    bool eof = rangeEnd_ == reCount && RecNo >= rangeEndCount_;
    OnCheckEOF(this, eof);
    return eof;
}

// The count is known only for a range from the first record to a fixed count; 0 otherwise means
// unknown, not empty.
Integer TrpDataSet::RecordCount() { return rangeBegin_ == rbFirst && rangeEnd_ == reCount ? rangeEndCount_ : 0; }

void TrpDataSet::GetFieldList(TStrings* List) { List->Clear(); }

bool TrpDataSet::HasField(const String& FieldName) {
    TStringList names;
    GetFieldList(&names);
    for (Integer i = 0; i < names.Count(); ++i) {
        if (AnsiSameText(names.Strings(i), FieldName)) return true;
    }
    return false;
}

// ---- TrpUserDataSet ----------------------------------------------------------------------------

TrpUserDataSet::TrpUserDataSet(TComponent* AOwner) : TrpDataSet(AOwner), fields_(std::make_unique<TStringList>()) {}

TrpUserDataSet::~TrpUserDataSet() = default;

void TrpUserDataSet::SetFields(TStrings* Value) { fields_->Assign(Value); }

// Starts from Null, so a field the handler leaves alone reads as Null.
Variant TrpUserDataSet::Value(const String& FieldName) {
    Variant value = Null;
    OnGetValue(FieldName, value);
    return value;
}

String TrpUserDataSet::DisplayText(const String& FieldName) {
    if (!OnGetValue.Assigned()) return {};
    const Variant value = Value(FieldName);
    return VarIsNull(value) ? String() : value.AsString();
}

Integer TrpUserDataSet::FieldsCount() { return fields_->Count(); }

void TrpUserDataSet::GetFieldList(TStrings* List) { List->Assign(fields_.get()); }

// ---- TrpCustomDBDataSet ------------------------------------------------------------------------

TrpCustomDBDataSet::TrpCustomDBDataSet(TComponent* AOwner)
    : TrpDataSet(AOwner), fieldTable_(std::make_unique<TStringList>()), fieldAliases_(std::make_unique<TStringList>()) {
    // Duplicates are ignored only in a sorted list, so both settings belong together.
    fieldTable_->SetSorted(true);
    fieldTable_->SetDuplicates(dupIgnore);
}

TrpCustomDBDataSet::~TrpCustomDBDataSet() = default;

void TrpCustomDBDataSet::SetFieldAliases(TStrings* Value) { fieldAliases_->Assign(Value); }

// Lines read field=alias, split at the first equals sign: "CUST_NO=Customer" turns "customer" into
// "CUST_NO". A line without the sign has an empty alias. The first match wins, and an unknown
// Alias is returned unchanged, so real field names pass through.
String TrpCustomDBDataSet::AliasToFieldName(const String& Alias) const {
    for (Integer i = 0; i < fieldAliases_->Count(); ++i) {
        const String line = fieldAliases_->Strings(i);
        const size_t equals = line.find(L'=');
        const String alias = equals == String::npos ? String() : line.substr(equals + 1);
        if (AnsiSameText(alias, Alias)) return equals == String::npos ? line : line.substr(0, equals);
    }
    return Alias;
}

Integer TrpCustomDBDataSet::FieldsCount() {
    TStringList names;
    GetFieldList(&names);
    return names.Count();
}

// ---- data-set items ----------------------------------------------------------------------------

TrpDataSetItem::TrpDataSetItem(TCollection* Collection) : TCollectionItem(Collection) {}

TrpDataSetItem::~TrpDataSetItem() = default;

// Nil when the item sits in a collection that is not a report's; lookups by name then resolve
// nothing new.
TrpReport* TrpDataSetItem::ItemReport() const {
    auto* dataSets = dynamic_cast<TrpReportDataSets*>(Collection());
    return dataSets ? dataSets->Report() : nullptr;
}

void TrpDataSetItem::SetDataSet(TrpDataSet* Value) {
    // The report hears when the data set goes and frees this item (a
    // notification asked for stays: the report checks what it refers to).
    TrpReport* report = ItemReport();
    dataSet_ = Value;
    if (dataSet_ && report) dataSet_->FreeNotification(report);
    dataSetName_ = dataSet_ ? dataSet_->UserName() : String();
}

String TrpDataSetItem::DataSetName() const { return dataSet_ ? dataSet_->UserName() : dataSetName_; }

// With no match the current data set stays, and an item without one keeps Value for DataSetName to
// return.
void TrpDataSetItem::SetDataSetName(const String& Value) {
    dataSetName_ = Value;
    TrpDataSet* found = FindDataSetByName(dataSet_, Value, ItemReport());
    if (found != dataSet_) {
        SetDataSet(found);
        // SetDataSet has just stored the data set's own spelling; this puts back the one given.
        dataSetName_ = Value;
    }
}

// ---- the report's list -------------------------------------------------------------------------

TrpReportDataSets::TrpReportDataSets(TrpReport* AReport)
    : TCollection(TCollectionItemClass::Of<TrpDataSetItem>()), report_(AReport) {}

// A nil DataSet finds the first item that has no data set.
TrpDataSetItem* TrpReportDataSets::FindByDataSet(TComponent* DataSet) const {
    for (Integer i = 0; i < Count(); ++i) {
        if (Items(i)->DataSet() == DataSet) return Items(i);
    }
    return nullptr;
}

// Compares the data sets' current user names; an item without a data set is passed over even if
// its stored name fits.
TrpDataSetItem* TrpReportDataSets::FindByName(std::wstring_view Name) const {
    for (Integer i = 0; i < Count(); ++i) {
        TrpDataSet* dataSet = Items(i)->DataSet();
        if (dataSet && SameAsciiText(dataSet->UserName(), Name)) return Items(i);
    }
    return nullptr;
}

// Begins all or none: if the item at index 2 fails, items 0 and 1 are ended again and the
// exception goes on to the caller. The failing item itself gets no EndRun.
void TrpReportDataSets::BeginRun() {
    Integer begun = 0;
    TScopeExit endBegun([&] {
        // The failure of the begin is the one that leaves.
        for (Integer i = 0; i < begun; ++i) {
            if (TrpDataSet* dataSet = Items(i)->DataSet()) {
                // This runs while another exception unwinds; one escaping from here would
                // terminate the program.
                try {
                    dataSet->EndRun();
                } catch (...) {
                }
            }
        }
    });
    // begun grows only after an item's BeginRun has returned, so it counts exactly the items to
    // undo.
    for (; begun < Count(); ++begun) {
        TrpDataSet* dataSet = Items(begun)->DataSet();
        if (!dataSet) continue;
        dataSet->SetReport(report_);
        dataSet->BeginRun();
    }
    // From here the data sets stay begun until EndRun.
    endBegun.Dismiss();
}

// A failure does not keep the remaining data sets from being ended; the first exception is raised
// again after the loop and later ones are dropped.
void TrpReportDataSets::EndRun() {
    std::exception_ptr first;
    for (Integer i = 0; i < Count(); ++i) {
        TrpDataSet* dataSet = Items(i)->DataSet();
        if (!dataSet) continue;
        try {
            dataSet->EndRun();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}
