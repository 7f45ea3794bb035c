// Report data sets: the record range, names and the global list, the report's
// data-set items, and the database data set over the application's record sets.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "framework/data/data_link.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "report/support/report_resources.h"
#include "tests/report/report_data_fixture.h"

namespace {

// Counts the data set's events.
class EventCounter : public TObject {
public:
    int next = 0;
    int first = 0;
    int stopAt = -1;  // OnCheckEOF ends the range at this RecNo
    void Next(TObject*) { ++next; }
    void First(TObject*) { ++first; }
    // Only ever turns Eof on, so an end the range has found by itself is kept. RecNo counts from 0
    // at the start of the range: stopAt 2 lets records 0 and 1 through, and the default -1 matches
    // no record.
    void CheckEof(TObject* Sender, bool& Eof) {
        if (static_cast<TrpDataSet*>(Sender)->RecNo == stopAt) Eof = true;
    }
};

}  // namespace

// Steps a range of three by hand to pin the moment Eof turns true: false before each of the three
// Next calls, true after the third.
TEST(ReportDataSet, ACountRangeEndsAfterItsRecordsAndOnCheckEOFCanEndAnyRange) {
    TrpUserDataSet data(nullptr);
    EventCounter counter;
    data.OnNext = TNotifyEvent(&counter, &EventCounter::Next);
    data.OnFirst = TNotifyEvent(&counter, &EventCounter::First);
    data.SetRangeEnd(reCount);
    data.SetRangeEndCount(3);
    EXPECT_EQ(data.RecordCount(), 3);
    data.First();
    std::vector<bool> eofs;
    for (int i = 0; i < 3; ++i) {
        eofs.push_back(data.Eof());
        data.Next();
    }
    eofs.push_back(data.Eof());
    EXPECT_EQ(eofs, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(counter.first, 1);
    EXPECT_EQ(counter.next, 2);  // not for the Next that reached the end
    // The end is still reCount with a count of 3, but RecordCount gives that number only while the
    // range begins at the first record.
    data.SetRangeBegin(rbCurrent);
    EXPECT_EQ(data.RecordCount(), 0);

    // A range to the end of the data: OnCheckEOF decides.
    data.SetRangeEnd(reLast);
    counter.stopAt = 2;
    data.OnCheckEOF = TrpCheckEOFEvent(&counter, &EventCounter::CheckEof);
    int records = 0;
    // Nothing but the handler ends this range, so the limit of 10 keeps the loop finite if
    // OnCheckEOF is not called. RecNo 0 and 1 are counted, and at 2 the handler sets Eof.
    for (data.First(); !data.Eof() && records < 10; data.Next()) ++records;
    EXPECT_EQ(records, 2);
}

// UserName mirrors Name through two renames; once set explicitly it stays, whatever Name becomes.
TEST(ReportDataSet, UserNameFollowsTheNameUnlessSetAndRefusesBlanks) {
    TrpUserDataSet data(nullptr);
    data.SetName(L"rpDataset");
    EXPECT_EQ(data.UserName(), L"rpDataset");
    data.SetName(L"Data2");
    EXPECT_EQ(data.UserName(), L"Data2");
    data.SetUserName(L"Channels");
    data.SetName(L"Data3");
    EXPECT_EQ(data.UserName(), L"Channels");
    try {
        // The refused value must leave no trace: after the exception UserName is still Channels.
        data.SetUserName(L"   ");
        FAIL() << "a name of blanks was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Resources().Get(L"prInvProp"));
    }
    EXPECT_EQ(data.UserName(), L"Channels");

    // Fields holds one name per line, and HasField ignores case.
    data.Fields()->SetText(L"Name\r\nQty");
    EXPECT_TRUE(data.HasField(L"NAME"));
    EXPECT_FALSE(data.HasField(L"Price"));
    EXPECT_EQ(data.FieldsCount(), 2);
}

// Both reports own a data set called X, so a lookup has to go by owner as well as by name. The
// second half repeats the lookups while other threads change the global list under them.
TEST(ReportDataSet, FindDataSetByNameKeepsEachReportsDataSetsApart) {
    TrpReport reportA(nullptr), reportB(nullptr);
    auto* a = new TrpUserDataSet(&reportA);
    a->SetUserName(L"X");
    auto* b = new TrpUserDataSet(&reportB);
    b->SetUserName(L"X");
    TrpUserDataSet current(nullptr);
    current.SetUserName(L"Current");

    // An empty name gives null even though a current data set is passed.
    EXPECT_EQ(FindDataSetByName(&current, L"", &reportA), nullptr);
    // Without a report the data sets owned by reportA and reportB are not considered, and the
    // current one is the answer. It is also the fallback when the report has no match, as in the
    // next check.
    EXPECT_EQ(FindDataSetByName(&current, L"x", nullptr), &current);
    EXPECT_EQ(FindDataSetByName(&current, L"Nothing", &reportA), &current);
    EXPECT_EQ(FindDataSetByName(nullptr, L"x", &reportA), a);
    EXPECT_EQ(FindDataSetByName(nullptr, L"x", &reportB), b);

    // Other threads make and free data sets of the same name meanwhile.
    constexpr int kThreads = 3, kMadePerThread = 2000;
    // Set to the full thread count before any thread starts, so the loop below cannot see 0 until
    // every thread has finished.
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&running] {
            for (int i = 0; i < kMadePerThread; ++i) {
                // The strays have no owner, so neither report's lookup may return one, although
                // the name matches.
                auto* stray = new TrpUserDataSet(nullptr);
                stray->SetUserName(L"X");
                delete stray;
            }
            --running;
        });
    }
    int crossed = 0, lookups = 0;
    // Looks up for as long as any thread is running, and at least 100 times if they finish early.
    while (running > 0 || lookups < 100) {
        if (FindDataSetByName(nullptr, L"X", &reportA) != a) ++crossed;
        if (FindDataSetByName(nullptr, L"X", &reportB) != b) ++crossed;
        ++lookups;
    }
    // The threads must be joined before they and the counter they hold by reference go out of
    // scope; destroying a joinable std::thread ends the program.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(crossed, 0);
}

// Two reports each have a data set called Rows, and an item may bind only to the one of its own
// report. The second half deletes that data set and checks that nothing still points to it.
TEST(ReportDataSet, ItemsBindByNameWithinTheirReportAndGoWithTheirDataSet) {
    TrpReport report(nullptr), other(nullptr);
    auto* mine = new TrpUserDataSet(&report);
    mine->SetUserName(L"Rows");
    auto* foreign = new TrpUserDataSet(&other);
    foreign->SetUserName(L"Rows");

    auto* item = static_cast<TrpDataSetItem*>(report.Datasets()->Add());
    item->SetDataSetName(L"rows");
    EXPECT_EQ(item->DataSet(), mine);
    // The name is read back from the bound data set, hence Rows and not the rows that was asked
    // for.
    EXPECT_EQ(item->DataSetName(), L"Rows");
    item->SetDataSetName(L"Missing");  // no match: the binding stays
    EXPECT_EQ(item->DataSet(), mine);
    EXPECT_EQ(report.GetDataset(L"ROWS"), mine);
    EXPECT_EQ(report.Datasets()->FindByDataSet(mine), item);

    report.SetDataSetName(L"Rows");
    EXPECT_EQ(report.DataSet(), mine);
    // Takes the item out of the list and clears the report's own DataSet, so item must not be used
    // after this line.
    delete mine;
    EXPECT_EQ(report.Datasets()->Count(), 0);
    EXPECT_EQ(report.DataSet(), nullptr);
}

// The loaded copy must bind to the very data sets the fixture holds, found again by name, although
// the copy does not own them.
TEST(ReportDataSet, DatasetsAndVariablesTravelWithTheTemplate) {
    ReportDataFixture data;
    // The value is text that looks like an expression; it has to come back as 1+1, not as 2.
    data.report->Variables()->SetValueByName(L"Total", Variant(String(L"1+1")));
    TMemoryStream stream;
    data.report->SaveToStream(&stream);

    TrpReport copy(nullptr);
    // Saving leaves the stream at its end, so it is rewound before loading.
    stream.SetPosition(0);
    copy.LoadFromStream(&stream);
    ASSERT_EQ(copy.Datasets()->Count(), 2);
    EXPECT_EQ(copy.Datasets()->Items(0)->DataSet(), data.rpMainData);
    EXPECT_EQ(copy.Datasets()->Items(1)->DataSet(), data.rpDataset);
    EXPECT_EQ(copy.Variables()->GetValueByName(L"TOTAL").AsString(), L"1+1");

    copy.Clear();
    EXPECT_EQ(copy.Datasets()->Count(), 0);
    EXPECT_EQ(copy.Variables()->Count(), 0);
}

// ---- the database data set ----------------------------------------------------------------------

namespace {

// One range setting and the TypeName values it should visit. The count matters only with reCount;
// the other cases pass 0.
struct RangeCase {
    TrpRangeBegin begin;
    TrpRangeEnd end;
    int count;
    std::vector<String> visited;
    int stopAt = -1;  // OnCheckEOF ends the range at this RecNo
};

}  // namespace

TEST(ReportDBDataSet, RangesVisitTheRecordsTheyName) {
    // The record set stands on "C" when the run opens it.
    const RangeCase cases[] = {
        {rbFirst, reLast, 0, {L"A", L"B", L"C", L"D", L"E"}},
        {rbFirst, reCurrent, 0, {L"A", L"B", L"C"}},
        {rbFirst, reCount, 2, {L"A", L"B"}},
        {rbCurrent, reLast, 0, {L"C", L"D", L"E"}},
        {rbCurrent, reCurrent, 0, {L"C"}},
        {rbCurrent, reCount, 2, {L"C", L"D"}},
        {rbFirst, reLast, 0, {L"A", L"B"}, 2},
        {rbCurrent, reLast, 0, {L"C"}, 1},
    };
    // Each case gets a fresh fixture, so no cursor position or range carries over. For example,
    // rbCurrent with reCount 2 starts on C and visits C and D, while rbFirst with reCurrent runs
    // from A up to and including C.
    for (const RangeCase& c : cases) {
        ReportDataFixture data;
        data.AddRows({{1, L"A"}, {1, L"B"}, {2, L"C"}, {2, L"D"}, {3, L"E"}});
        // AddRows leaves the cursor on A. It has to stand on C before BeginRun, since that
        // position is what rbCurrent and reCurrent refer to.
        data.GoTo(L"C");
        data.rpDataset->SetRangeBegin(c.begin);
        data.rpDataset->SetRangeEnd(c.end);
        data.rpDataset->SetRangeEndCount(c.count);
        EventCounter counter;
        counter.stopAt = c.stopAt;
        data.rpDataset->OnCheckEOF = TrpCheckEOFEvent(&counter, &EventCounter::CheckEof);
        data.report->Datasets()->BeginRun();
        EXPECT_EQ(Walk(data.rpDataset), c.visited) << c.begin << " " << c.end;
        data.report->Datasets()->EndRun();
        // The record set is back on the record it stood on when opened, when one was remembered.
        if (c.begin == rbCurrent || c.end == reCurrent) {
            EXPECT_EQ(data.rows->FieldByName(L"TypeName")->AsString(), L"C");
        }
        EXPECT_TRUE(data.rows->Active());  // CloseDataSource is off
    }
}

namespace {

// Both events go into one list, so a test can check their order as well as that each came once.
class HandlerLog : public TObject {
public:
    std::vector<String> calls;
    void AfterOpen(TDataSet*) { calls.push_back(L"after open"); }
    void BeforeClose(TDataSet*) { calls.push_back(L"before close"); }
};

}  // namespace

// During a run the data set listens to the record set's open and close events and still passes
// them on to the application's handlers. The test follows those handlers through a normal run, a
// failed start, a close outside a run and the freeing of the data set.
TEST(ReportDBDataSet, AReopenedRecordSetGetsAFreshFieldTableAndItsHandlersComeBack) {
    ReportDataFixture data;
    data.AddRows({{8, L"Channel Info", L"CH1", L"450.000"}, {9, L"Function Setting", L"Squelch", L"3"}});
    HandlerLog log;
    const TDataSetNotifyEvent afterOpen(&log, &HandlerLog::AfterOpen);
    const TDataSetNotifyEvent beforeClose(&log, &HandlerLog::BeforeClose);
    data.rows->SetAfterOpen(afterOpen);
    data.rows->SetBeforeClose(beforeClose);

    data.report->Datasets()->BeginRun();
    data.rpDataset->First();
    EXPECT_EQ(data.rpDataset->Value(L"AField").AsString(), L"CH1");
    // The application closes and opens the record set during the run: its
    // fields are made anew, the old ones freed.
    data.rows->Close();
    data.rows->Open();
    EXPECT_EQ(log.calls, (std::vector<String>{L"before close", L"after open"}));
    // Must read through the new field objects; a pointer kept from before the close would refer to
    // a freed field.
    data.rpDataset->First();
    EXPECT_EQ(data.rpDataset->Value(L"AField").AsString(), L"CH1");
    data.rpDataset->Next();
    EXPECT_EQ(data.rpDataset->Value(L"AValue").AsString(), L"3");
    data.report->Datasets()->EndRun();
    EXPECT_TRUE(data.rows->AfterOpen() == afterOpen);
    EXPECT_TRUE(data.rows->BeforeClose() == beforeClose);

    // A run that fails to begin (a data set without record set) gives every
    // record set its handlers back.
    auto* unbound = new TrpDBDataset(&data.module);
    // The exception text is expected to contain this name, so that a user can tell which data set
    // has no record set.
    unbound->SetName(L"rpUnbound");
    static_cast<TrpDataSetItem*>(data.report->Datasets()->Add())->SetDataSet(unbound);
    try {
        data.report->Datasets()->BeginRun();
        FAIL() << "a data set without record set began its run";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(L"rpUnbound"), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_TRUE(data.rows->AfterOpen() == afterOpen);
    EXPECT_TRUE(data.rows->BeforeClose() == beforeClose);

    // Outside a run nothing hears the record set close: the fields read are
    // those of the record set as it is now.
    data.rpDataset->First();
    EXPECT_EQ(data.rpDataset->Value(L"AField").AsString(), L"CH1");
    data.rows->Close();
    EXPECT_FALSE(data.rpDataset->Opened);  // its fields went: read again when next asked
    data.rows->Open();
    // Moves to the second record, so Squelch shows that the value was read afresh and is not the
    // earlier CH1.
    data.rows->Last();
    EXPECT_EQ(data.rpDataset->Value(L"AField").AsString(), L"Squelch");

    // A data set freed during a run leaves no handler of its own behind.
    delete unbound;
    data.report->Datasets()->BeginRun();
    delete data.rpDataset;
    EXPECT_TRUE(data.rows->AfterOpen() == afterOpen);
    // Fires both events once more: a handler left by the deleted data set would now be called on a
    // freed object.
    data.rows->Close();
    data.rows->Open();
}

// A missing field reads as null through Value and as the error text through DisplayText. The three
// requests together may add only one line to the report's log.
TEST(ReportDBDataSet, AMissingFieldGivesNullOrTheErrorTextAndOneLogLine) {
    ReportDataFixture data;
    data.AddRows({{8, L"Channel Info", L"CH1", L"450.000"}});
    data.report->Datasets()->BeginRun();
    // The log line starts with this name, which tells where in the report the field was asked for.
    data.report->CurrentObjectName = L"Memo3";
    EXPECT_TRUE(data.rpDataset->Value(L"Missing").IsNull());
    EXPECT_TRUE(data.rpDataset->Value(L"Missing").IsNull());
    const String expected = Resources().Get(L"dbFldNotFound") + L" rpDataset.\"Missing\"";
    EXPECT_EQ(data.rpDataset->DisplayText(L"Missing"), expected);
    // An ASSERT, because Strings(0) below needs the entry to exist.
    ASSERT_EQ(data.report->ErrorLog()->Count(), 1);
    EXPECT_EQ(data.report->ErrorLog()->Strings(0), L"Memo3: " + expected);
    EXPECT_EQ(data.rpDataset->DisplayText(L"aField"), L"CH1");  // case ignored
    data.report->Datasets()->EndRun();
}

TEST(ReportDBDataSet, AliasesWidthsTypesAndTheDataSource) {
    ReportDataFixture data;
    data.AddRows({{8, L"Channel Info", L"CH1", L"450.000"}});
    TrpDBDataset& ds = *data.rpDataset;
    // Each line is a field name, an equals sign and its alias; a leading minus hides the field.
    // GetFieldList therefore gives Label and Kind, in the order of these lines and not of the
    // record set, where TypeID comes first.
    ds.FieldAliases()->SetText(L"AField=Label\r\n-AValue=Hidden\r\nTypeID=Kind");
    TStringList names;
    ds.GetFieldList(&names);
    EXPECT_EQ(names.Text(), L"Label\r\nKind\r\n");
    EXPECT_EQ(ds.AliasToFieldName(L"label"), L"AField");
    // A name that is no alias comes back unchanged, so callers can pass either kind.
    EXPECT_EQ(ds.AliasToFieldName(L"Other"), L"Other");
    data.report->Datasets()->BeginRun();
    EXPECT_EQ(ds.Value(L"Label").AsString(), L"CH1");
    EXPECT_EQ(ds.FieldType(L"Label"), fftString);
    EXPECT_EQ(ds.FieldType(L"Kind"), fftNumeric);
    // 100 is the size AField was defined with.
    EXPECT_EQ(ds.DisplayWidth(L"Label"), 100);
    data.report->Datasets()->EndRun();

    // Widths from the definitions when there is no field object.
    TADODataSet closed(nullptr);
    closed.FieldDefs()->Add(L"Name", ftString, 30);
    closed.FieldDefs()->Add(L"When", ftDateTime);
    closed.FieldDefs()->Add(L"Big", ftLargeint);
    closed.FieldDefs()->Add(L"Qty", ftFloat);
    TrpDBDataset defs(nullptr);
    // CreateDataSet was never called here, so only definitions exist. A string takes its defined
    // size, 30; a date and time gives 20, a large integer 15, and both the float and an unknown
    // name give 10.
    defs.SetDataSet(&closed);
    EXPECT_EQ(defs.DisplayWidth(L"Name"), 30);
    EXPECT_EQ(defs.DisplayWidth(L"When"), 20);
    EXPECT_EQ(defs.DisplayWidth(L"Big"), 15);
    EXPECT_EQ(defs.DisplayWidth(L"Qty"), 10);
    EXPECT_EQ(defs.DisplayWidth(L"None"), 10);

    TDataSource source(nullptr);
    source.SetDataSet(data.main);
    // DataSource and DataSet exclude each other: setting one clears the other, and RecordSet
    // answers with whichever is in force, first main through the source, then rows directly.
    ds.SetDataSource(&source);
    EXPECT_EQ(ds.DataSet(), nullptr);
    EXPECT_EQ(ds.RecordSet(), data.main);
    ds.SetDataSet(data.rows);
    EXPECT_EQ(ds.DataSource(), nullptr);
    EXPECT_EQ(ds.RecordSet(), data.rows);
}
