// Master-detail: a master with two relations whose patterns read a record
// source, and a master that makes a detail clone per record and relation (the
// clone is its own link object). Expanding, detail focus, pattern sync, details
// following inserts and deletes of master records, and freeing any party while
// linked.
#include "controls/data/controller/data_details.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_summary.h"
#include "tests/controls/data/controller_fixture.h"
#include "tests/controls/data/test_allocator.h"

using namespace qv_test;

namespace {

// Counts living clones but not patterns, across the whole test file. A test that left a clone
// behind would upset the counts of those after it.
int clonesAlive = 0;

// Rows (master value, text); a detail clone loads the rows of its master record's value.
class DetailSource : public TqxCustomDataSource {
public:
    // A row's position here is what its handle stands for, so the rows must not be reordered while
    // a controller holds handles to them.
    std::vector<std::pair<int, String>> rows;
    // Filters the rows by the value in column 0 of the master record. Master record 0 holds 10, so
    // rows 0 and 2 of the orders are added and the detail shows "a1" and "a3".
    void LoadRecordHandles() override {
        TqxCustomDataController* controller = DataController();
        TqxCustomDataController* master = controller ? controller->GetMasterDataController() : nullptr;
        // Without a master there is no value to filter by, so nothing is loaded. This also covers
        // a source that has no controller.
        if (!master) return;
        const Integer key = master->GetValueByItem(controller->GetMasterRecordIndex(), 0).AsInteger();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first == key) Provider()->AddSourceRecordHandle(HandleOf(i));
    }
    // The item handle is ignored, since a detail has a single item and a row a single text.
    Variant GetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle) override {
        return Variant(rows[IndexOf(AHandle)].second);
    }
    String GetDisplayText(TqxDataRecordHandle AHandle, TqxDataItemHandle) override {
        return rows[IndexOf(AHandle)].second;
    }

private:
    // Handles are the row index plus one, so that row 0 does not become a null handle. IndexOf
    // takes the one off again, and the two must change together.
    static TqxDataRecordHandle HandleOf(size_t AIndex) { return reinterpret_cast<TqxDataRecordHandle>(AIndex + 1); }
    static size_t IndexOf(TqxDataRecordHandle AHandle) { return reinterpret_cast<size_t>(AHandle) - 1; }
};

class DetailController : public RecordingController {
public:
    // The flag marks the clones made for a master record. It affects the count only: patterns and
    // clones get the same single string item.
    explicit DetailController(bool AClone = false) : clone_(AClone) {
        AddTestItem(StringType());
        if (clone_) ++clonesAlive;
    }
    ~DetailController() override {
        if (clone_) --clonesAlive;
    }
    // Counts the call and then lets the base do its work, so watching the syncs does not change
    // what they do.
    void SyncFocusedRecord() override {
        ++syncs;
        RecordingController::SyncFocusedRecord();
    }
    // Goes by rows and takes each row's record index from its row info, so the texts come in the
    // order shown, which need not be the order of the records.
    std::vector<String> Texts() {
        std::vector<String> result;
        for (Integer row = 0; row < GetRowCount(); ++row)
            result.push_back(GetDisplayTextByItem(GetRowInfo(row).RecordIndex, 0));
        return result;
    }
    int syncs = 0;

private:
    bool clone_;
};

class MasterController : public RecordingController {
public:
    // The master handles its own events, logging them and answering with the two flags below.
    MasterController() {
        OnDetailExpanding = TqxDataControllerDetailExpandingEvent(this, &MasterController::Expanding);
        OnDetailExpanded = TqxDataControllerRecordEvent(this, &MasterController::Expanded);
        OnDetailCollapsing = TqxDataControllerDetailExpandingEvent(this, &MasterController::Collapsing);
        OnDetailCollapsed = TqxDataControllerRecordEvent(this, &MasterController::Collapsed);
    }
    // The clone is its own link object. Unlike a pattern, which is set with record index -1, it is
    // bound to a real master record and can load that record's rows.
    TObject* CreateDetailLinkObject(TqxCustomDataRelation* ARelation, Integer ARecordIndex) override {
        auto* clone = new DetailController(true);
        clone->SetMasterRelation(ARelation, ARecordIndex);
        return clone;
    }
    // The reverse of CreateDetailLinkObject: the link object is the controller itself, and any
    // other kind of object gives null.
    TqxCustomDataController* GetDetailDataControllerByLinkObject(TObject* ALinkObject) override {
        return dynamic_cast<TqxCustomDataController*>(ALinkObject);
    }
    // The first request for a record and relation creates the clone, and later ones return the
    // same. The static cast holds because CreateDetailLinkObject makes nothing but
    // DetailController objects.
    DetailController* Detail(Integer ARecordIndex, Integer ARelationIndex) {
        return static_cast<DetailController*>(GetDetailDataController(ARecordIndex, ARelationIndex));
    }
    // Read when an event fires, so a test can expand a record first and forbid the next change
    // afterwards.
    bool allowExpanding = true;
    bool allowCollapsing = true;
    std::vector<String> events;

private:
    // Logs before it answers, so a refused change leaves its "expanding" entry without the
    // matching "expanded".
    void Expanding(TObject*, Integer ARecordIndex, bool& AAllow) {
        events.push_back(L"expanding " + IntToStr(ARecordIndex));
        AAllow = allowExpanding;
    }
    void Expanded(TObject*, Integer ARecordIndex) { events.push_back(L"expanded " + IntToStr(ARecordIndex)); }
    void Collapsing(TObject*, Integer ARecordIndex, bool& AAllow) {
        events.push_back(L"collapsing " + IntToStr(ARecordIndex));
        AAllow = allowCollapsing;
    }
    void Collapsed(TObject*, Integer ARecordIndex) { events.push_back(L"collapsed " + IntToStr(ARecordIndex)); }
};

// A master with records 10, 20, 30 and relations A (orders) and B (notes), each
// with its pattern reading its source.
struct MasterDetail {
    // Members are destroyed in reverse order: the patterns first, then the master, then the items
    // and the sources. The sources thus outlive the controllers that read them.
    DetailSource sourceA, sourceB;
    TestItem itemA, itemB;
    std::unique_ptr<MasterController> master = std::make_unique<MasterController>();
    std::unique_ptr<DetailController> patternA = std::make_unique<DetailController>();
    std::unique_ptr<DetailController> patternB = std::make_unique<DetailController>();
    // The relations are created into the master's relation list and are not deleted by the
    // fixture, so these pointers are good only as long as the master is.
    TqxCustomDataRelation* relationA;
    TqxCustomDataRelation* relationB;

    MasterDetail() {
        sourceA.rows = {{10, L"a1"}, {20, L"a2"}, {10, L"a3"}, {30, L"a4"}};
        sourceB.rows = {{10, L"b1"}, {30, L"b2"}};
        master->FillColumn({Variant(10), Variant(20), Variant(30)});
        // The order of creation sets the relation index: A is 0 and B is 1, the numbers the tests
        // pass to Detail.
        relationA = new TqxCustomDataRelation(master->GetRelations(), &itemA);
        relationB = new TqxCustomDataRelation(master->GetRelations(), &itemB);
        patternA->SetCustomDataSource(&sourceA);
        patternB->SetCustomDataSource(&sourceB);
        // Record index -1 ties the controller to the relation itself and not to a record, which
        // makes it the relation's pattern.
        patternA->SetMasterRelation(relationA, -1);
        patternB->SetMasterRelation(relationB, -1);
    }
    // Asks whether a link object exists and does not fetch the detail, since fetching it would
    // create the very thing being counted.
    Integer LinkCount() {
        Integer count = 0;
        for (Integer record = 0; record < master->GetRecordCount(); ++record)
            for (Integer relation = 0; relation < master->GetRelations()->Count(); ++relation)
                if (master->HasDetailLinkObject(record, relation)) ++count;
        return count;
    }
};

Integer Count(const std::vector<String>& ANames, const String& AName) {
    return static_cast<Integer>(std::count(ANames.begin(), ANames.end(), AName));
}

}  // namespace

TEST(DataDetailsTest, ExpandingFollowsTheAllowFlags) {
    // The result tells whether the state changed, not whether the record ended up as wanted.
    // Expanding record 2 when it is already expanded returns false and fires no event.
    struct Case {
        const char* name;
        Integer record;
        bool startExpanded, expand, allowExpanding, allowCollapsing;
        bool result, expandedAfter;
        std::vector<String> events;
    };
    const Case cases[] = {
        {"expand", 0, false, true, true, true, true, true, {L"expanding 0", L"expanded 0"}},
        {"expand refused", 1, false, true, false, true, false, false, {L"expanding 1"}},
        {"expand an expanded one", 2, true, true, true, true, false, true, {}},
        {"collapse", 0, true, false, true, true, true, false, {L"collapsing 0", L"collapsed 0"}},
        {"collapse refused", 0, true, false, true, false, false, true, {L"collapsing 0"}},
        {"a record past the end", 3, false, true, true, true, false, false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MasterDetail fixture;
        MasterController& master = *fixture.master;
        // The preparing step runs with both flags still true. The flags under test are set after
        // it, and its events and messages are cleared, so neither can mix with the change being
        // checked.
        if (test.startExpanded) {
            ASSERT_TRUE(master.ChangeDetailExpanding(test.record, true));
        }
        master.events.clear();
        master.ClearRecords();
        master.allowExpanding = test.allowExpanding;
        master.allowCollapsing = test.allowCollapsing;
        EXPECT_EQ(master.ChangeDetailExpanding(test.record, test.expand), test.result);
        // Record 3 lies past the three records of the fixture, so its state is not asked for.
        if (test.record < master.GetRecordCount()) {
            EXPECT_EQ(master.GetDetailExpanding(test.record), test.expandedAfter);
        }
        EXPECT_EQ(master.events, test.events);
        // A change is told to the control as a layout change, once.
        EXPECT_EQ(Count(master.received, L"TqxLayoutChangedInfo"), test.result ? 1 : 0);
    }
    // Without pattern controllers no record has a detail to expand.
    MasterDetail fixture;
    fixture.patternA->SetMasterRelation(nullptr, -1);
    fixture.patternB->SetMasterRelation(nullptr, -1);
    EXPECT_FALSE(fixture.master->ChangeDetailExpanding(0, true));
    EXPECT_TRUE(fixture.master->events.empty());
}

TEST(DataDetailsTest, APatternCallsNoAfterSummaryHandlerItsClonesDo) {
    MasterDetail fixture;
    // Notes which controller each summary belongs to, so the test can tell a call made for the
    // pattern from one made for a clone.
    struct Counter : TObject {
        std::vector<TqxCustomDataController*> calls;
        void AfterSummary(TqxDataSummary* ASender) { calls.push_back(ASender->DataController()); }
    } counter;
    auto listen = [&](TqxCustomDataController* AController) {
        TqxDataSummary* summary = AController->Summary();
        // Gives the summary a count to work out, so that a refresh has something to calculate
        // before the handler would be called.
        summary->FooterSummaryItems()->Add()->SetKind(skCount);
        summary->OnAfterSummary = TqxAfterSummaryEvent(&counter, &Counter::AfterSummary);
    };
    DetailController* pattern = fixture.patternA.get();
    listen(pattern);
    // Adding the item and setting its kind may already have calculated the summary. Calls from
    // that time are dropped, so what follows comes from the refresh.
    counter.calls.clear();
    pattern->Refresh();
    EXPECT_TRUE(counter.calls.empty()) << "the pattern";

    DetailController* orders = fixture.master->Detail(0, 0);
    ASSERT_NE(orders, nullptr);
    // The clone gets its own handler, since it was given none on its way here and the test is
    // about who calls a handler, not about copying one.
    listen(orders);
    counter.calls.clear();
    orders->Refresh();
    EXPECT_EQ(counter.calls, (std::vector<TqxCustomDataController*>{orders})) << "a clone bound to a master record";

    // No longer a pattern, the same controller calls it.
    fixture.master->CollapseDetails();
    pattern->SetMasterRelation(nullptr, -1);
    counter.calls.clear();
    pattern->Refresh();
    EXPECT_EQ(counter.calls, (std::vector<TqxCustomDataController*>{pattern}));
}

TEST(DataDetailsTest, EachRecordHasItsDetailPerRelation) {
    MasterDetail fixture;
    MasterController& master = *fixture.master;
    EXPECT_TRUE(fixture.patternA->IsPattern());
    EXPECT_EQ(fixture.patternA->GetRecordCount(), 0);  // a pattern loads nothing itself
    EXPECT_EQ(fixture.relationA->DetailDataController(), fixture.patternA.get());
    EXPECT_EQ(master.GetDetailMode(), 0);

    DetailController* orders = master.Detail(0, 0);
    ASSERT_NE(orders, nullptr);
    // The mode is 2 for a clone bound to a record, against the 0 of the master above, which has no
    // master of its own.
    EXPECT_EQ(orders->GetDetailMode(), 2);
    EXPECT_EQ(orders->GetMasterRecordIndex(), 0);
    EXPECT_EQ(orders->GetMasterDataController(), &master);
    EXPECT_EQ(orders->GetRootMaster(), &master);
    EXPECT_EQ(orders->GetPatternDataController(), fixture.patternA.get());
    // Record 0 holds 10, which matches the first and third rows of the orders, so the clone loads
    // those two in source order.
    EXPECT_EQ(orders->Texts(), (std::vector<String>{L"a1", L"a3"}));
    EXPECT_EQ(master.Detail(0, 0), orders);  // made once
    EXPECT_EQ(clonesAlive, 1);
    DetailController* notes = master.Detail(0, 1);
    EXPECT_EQ(notes->Texts(), (std::vector<String>{L"b1"}));
    EXPECT_EQ(master.Detail(2, 0)->Texts(), (std::vector<String>{L"a4"}));
    // Record 1 holds 20, and the notes have no row for it. The detail is made all the same and is
    // merely empty.
    EXPECT_EQ(master.Detail(1, 1)->Texts(), (std::vector<String>{}));
    // The four are the details (0, 0), (0, 1), (2, 0) and (1, 1). Asking for (0, 0) a second time
    // added none.
    EXPECT_EQ(clonesAlive, 4);

    // Every existing detail of relation A.
    std::vector<TqxCustomDataController*> visited;
    // The untyped first argument is the caller's own data, passed as nullptr below because the
    // list is already reached through the member.
    struct Collector : TObject {
        std::vector<TqxCustomDataController*>* list;
        void Add(void*, TqxCustomDataController* ADetail) { list->push_back(ADetail); }
    } collector;
    collector.list = &visited;
    master.ForEachDetail(fixture.relationA, TqxCustomDataController::TqxForEachDetailProc(&collector, &Collector::Add),
                         nullptr);
    // The visit goes in record order and makes no details: record 1 has none for relation A and is
    // passed over, and the two details of relation B are left out.
    EXPECT_EQ(visited, (std::vector<TqxCustomDataController*>{orders, master.Detail(2, 0)}));

    // The active relation's detail takes the focus; the other keeps none.
    EXPECT_EQ(master.GetDetailActiveRelationIndex(0), 0);
    master.ClearRecords();
    master.ChangeDetailActiveRelationIndex(0, 1);
    EXPECT_EQ(master.GetDetailActiveRelationIndex(0), 1);
    EXPECT_EQ(Count(master.received, L"TqxLayoutChangedInfo"), 1);
    // Relation 1 was made active just above, so the focus goes to the first row of the notes,
    // while the orders stay at -1, no focused row.
    master.FocusDetails(0);
    EXPECT_EQ(notes->GetFocusedRowIndex(), 0);
    EXPECT_EQ(orders->GetFocusedRowIndex(), -1);

    // A change in a detail clears the master's detail flags (a layout change).
    master.RelationsIfAny()->ReadDetailObject(0)->GetInfoObject(0)->Changed = true;
    master.ClearRecords();
    orders->SetValue(0, 0, Variant(String(L"x")));
    EXPECT_FALSE(master.RelationsIfAny()->ReadDetailObject(0)->GetInfoObject(0)->Changed);
    EXPECT_EQ(Count(master.received, L"TqxLayoutChangedInfo"), 1);

    // Frees the clone along with its link, so the count falls from 4 to 3 and orders must not be
    // used below.
    master.ClearDetailLinkObject(0, 0);
    EXPECT_FALSE(master.HasDetailLinkObject(0, 0));
    EXPECT_TRUE(master.HasDetailLinkObject(0, 1));
    EXPECT_EQ(clonesAlive, 3);
    // Record 2 is expanded first, so that CollapseDetails has both to drop the link objects and to
    // reset the expanded state.
    ASSERT_TRUE(master.ChangeDetailExpanding(2, true));
    master.CollapseDetails();
    EXPECT_EQ(fixture.LinkCount(), 0);
    EXPECT_EQ(clonesAlive, 0);
    EXPECT_FALSE(master.GetDetailExpanding(2));
}

TEST(DataDetailsTest, PatternFollowsItsClonesAndTheirMasterFollowsThePattern) {
    MasterDetail fixture;
    MasterController& master = *fixture.master;
    // Two details of relation A and one of relation B, so that a reload of one clone can be told
    // from an effect on its whole relation or on the other one.
    DetailController* orders = master.Detail(0, 0);
    master.Detail(1, 0);
    master.Detail(0, 1);
    // A clone's reload brings its pattern's focus in line.
    const int syncsA = fixture.patternA->syncs;
    const int syncsB = fixture.patternB->syncs;
    orders->ResetData();
    EXPECT_EQ(fixture.patternA->syncs, syncsA + 1);
    EXPECT_EQ(fixture.patternB->syncs, syncsB);
    // The pattern's own relations change: the master that holds its relation
    // lets its details go, to make them again as the pattern now describes.
    TestItem nested;
    // Creating the relation in the pattern's list is itself the change; no further call is needed
    // to announce it.
    new TqxCustomDataRelation(fixture.patternA->GetRelations(), &nested);
    // The details of relation B go as well, although only A's pattern changed. Pointers to
    // details, such as orders, do not survive a change to a pattern.
    EXPECT_EQ(fixture.LinkCount(), 0);
    EXPECT_EQ(clonesAlive, 0);
    // The detail is made again on request, with the same rows as before.
    EXPECT_EQ(master.Detail(0, 0)->Texts(), (std::vector<String>{L"a1", L"a3"}));
}

TEST(DataDetailsTest, DetailsFollowTheirMasterRecords) {
    MasterDetail fixture;
    MasterController& master = *fixture.master;
    // Record 1 holds 20, whose only order is "a2". The text identifies this detail after its
    // record has moved.
    DetailController* orders = master.Detail(1, 0);
    ASSERT_TRUE(master.ChangeDetailExpanding(1, true));
    // The insert in front moves the master record from 1 to 2, and the detail's master record
    // index has to follow without the clone being made again.
    master.InsertRecord(0);
    EXPECT_EQ(orders->GetMasterRecordIndex(), 2);
    EXPECT_EQ(master.Detail(2, 0), orders);
    // Many records around it: the detail object is found again, unchanged.
    for (int i = 0; i < 300; ++i) {
        // Each pass puts one record before the detail's record and one after it. Only the inserts
        // move it, so from 2 it gets to 2 + 300 = 302.
        master.InsertRecord(0);
        master.AppendRecord();
    }
    EXPECT_EQ(orders->GetMasterRecordIndex(), 302);
    EXPECT_EQ(master.Detail(302, 0), orders);
    EXPECT_TRUE(master.GetDetailExpanding(302));
    EXPECT_EQ(orders->Texts(), (std::vector<String>{L"a2"}));
    // A delete in front moves it the other way, from 302 to 301. The clone count of 1 below shows
    // that none of the lookups made a second detail.
    master.DeleteRecord(0);
    EXPECT_EQ(orders->GetMasterRecordIndex(), 301);
    EXPECT_EQ(master.Detail(301, 0), orders);
    EXPECT_EQ(clonesAlive, 1);
    // Its master record going takes it along.
    master.DeleteRecord(301);
    EXPECT_EQ(clonesAlive, 0);
}

// Each case frees one party of a fully linked fixture and then checks what the others know of it.
// The rest is destroyed afterwards, so leftover pointers would also show in the teardown.
TEST(DataDetailsTest, FreeingAPartyWhileLinked) {
    struct Case {
        const char* name;
        std::function<void(MasterDetail&)> free;
        std::function<void(MasterDetail&)> check;
    };
    const Case cases[] = {
        {"a clone", [](MasterDetail& f) { delete f.master->Detail(1, 0); },
         [](MasterDetail& f) {
             EXPECT_FALSE(f.master->HasDetailLinkObject(1, 0));
             // Three records with two relations make six links. Freeing one clone directly takes
             // away its own link and leaves five.
             EXPECT_EQ(f.LinkCount(), 5);
             EXPECT_EQ(f.master->Detail(1, 0)->Texts(), (std::vector<String>{L"a2"}));  // made again
         }},
        {"a pattern", [](MasterDetail& f) { f.patternA.reset(); },
         [](MasterDetail& f) {
             EXPECT_EQ(f.relationA->DetailDataController(), nullptr);
             EXPECT_EQ(f.LinkCount(), 0);  // the master let its details go
             // Relation B's details went too, but its pattern is still there, so they can be made
             // again on request.
             EXPECT_EQ(f.master->Detail(0, 1)->Texts(), (std::vector<String>{L"b1"}));
         }},
        {"a relation", [](MasterDetail& f) { delete f.relationA; },
         [](MasterDetail& f) {
             EXPECT_EQ(f.patternA->GetMasterRelation(), nullptr);
             EXPECT_EQ(f.master->GetRelations()->Count(), 1);
             // With relation A gone, B moves from index 1 to 0, so Detail(0, 0) now gives a detail
             // made from pattern B.
             EXPECT_EQ(f.master->Detail(0, 0)->GetPatternDataController(), f.patternB.get());
         }},
        {"the master", [](MasterDetail& f) { f.master.reset(); },
         [](MasterDetail& f) {
             // The patterns outlive the master here. Their link has to be cleared when the
             // relations go with it, or they would point at freed relations during the teardown.
             EXPECT_EQ(f.patternA->GetMasterRelation(), nullptr);
             EXPECT_EQ(f.patternB->GetMasterRelation(), nullptr);
             EXPECT_EQ(clonesAlive, 0);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Taken before the quarantine and the fixture exist and compared after both are gone, so
        // the difference is what the case leaked.
        const long live = qvtest::LiveAllocations();
        {
            // Opened outside the fixture's scope, so it also covers the fixture's teardown. It is
            // checked only after that, when the last of the parties has been freed.
            qvtest::FreedMemoryQuarantine quarantine;
            {
                MasterDetail fixture;
                // Creates all six details, so that whichever party is freed has living links to
                // let go.
                for (Integer record = 0; record < 3; ++record)
                    for (Integer relation = 0; relation < 2; ++relation) fixture.master->Detail(record, relation);
                fixture.master->ClearRecords();
                test.free(fixture);
                test.check(fixture);
                // What is left goes in the usual order.
            }
            EXPECT_TRUE(quarantine.Intact());
        }
        EXPECT_EQ(clonesAlive, 0);
        EXPECT_EQ(qvtest::LiveAllocations(), live);
    }
}

namespace {

// Master rows by value, loaded in `order`, with record ids: a reload renumbers them.
class KeyedMasterSource : public TqxCustomDataSource {
public:
    std::vector<int> values;
    // Holds indexes into values, in loading order. Changing it and reloading moves the records
    // without touching the values themselves.
    std::vector<size_t> order;
    void LoadRecordHandles() override {
        // The handle comes from the index into values, not from the position loaded, so a row
        // keeps its handle when the order changes.
        for (size_t index : order) Provider()->AddSourceRecordHandle(reinterpret_cast<TqxDataRecordHandle>(index + 1));
    }
    Variant GetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle) override {
        return Variant(values[reinterpret_cast<size_t>(AHandle) - 1]);
    }
    bool IsRecordIdSupported() override { return true; }
    // The id is the handle as a number, so value 20 has id 2 in any order. That gives a reload
    // something stable to find the record by.
    Variant GetRecordId(TqxDataRecordHandle AHandle) override {
        return Variant(static_cast<Integer>(reinterpret_cast<size_t>(AHandle)));
    }
};

}  // namespace

TEST(DataDetailsTest, AFullUpdateKeepsExpandedDetailsByKey) {
    // Both ways go through the same steps. The bare reload is the counterpart: it shows that the
    // details are kept because of the full update and not by every reload.
    for (bool fullUpdate : {true, false}) {
        SCOPED_TRACE(fullUpdate ? "inside a full update" : "a bare reload");
        KeyedMasterSource source;
        source.values = {10, 20, 30};
        source.order = {0, 1, 2};
        DetailSource sourceA, sourceB;
        sourceA.rows = {{20, L"a1"}};
        sourceB.rows = {{20, L"b1"}, {20, L"b2"}};
        TestItem itemA, itemB;
        // Freed by delete, as controllers with a source must be (BeforeDestruction).
        auto owner = std::make_unique<MasterController>();
        MasterController& master = *owner;
        master.AddTestItem(IntegerType());
        master.SetCustomDataSource(&source);
        // Checked first because the test rests on it: without navigation by key, a renumbered
        // record could not be found again.
        ASSERT_TRUE(master.IsKeyNavigation());
        auto* relationA = new TqxCustomDataRelation(master.GetRelations(), &itemA);
        auto* relationB = new TqxCustomDataRelation(master.GetRelations(), &itemB);
        auto patternA = std::make_unique<DetailController>();
        auto patternB = std::make_unique<DetailController>();
        patternA->SetCustomDataSource(&sourceA);
        patternB->SetCustomDataSource(&sourceB);
        patternA->SetMasterRelation(relationA, -1);
        patternB->SetMasterRelation(relationB, -1);

        // Record 1 (value 20) shows the notes.
        ASSERT_TRUE(master.ChangeDetailExpanding(1, true));
        // Relation 1 is chosen since 0 is the default. After the reload, a 1 can only be the kept
        // choice and not a fresh start.
        master.ChangeDetailActiveRelationIndex(1, 1);
        ASSERT_EQ(master.Detail(1, 1)->Texts(), (std::vector<String>{L"b1", L"b2"}));
        if (fullUpdate) master.BeginFullUpdate();
        // The master now loads 30, 10, 20, so value 20 moves from record 1 to record 2.
        source.order = {2, 0, 1};
        // The total change makes the controller load the handles again in the new order. In the
        // full-update case it comes between begin and end, where the expanded records are
        // remembered.
        master.Provider()->DataChanged(dckTotal, -1, -1);
        if (fullUpdate) master.EndFullUpdate();

        // Value 20 is record 2 now.
        ASSERT_EQ(master.GetValueByItem(2, 0).AsInteger(), 20);
        for (Integer record = 0; record < 3; ++record) {
            SCOPED_TRACE(record);
            // In a full update only record 2 is expanded, so the state went with value 20 and did
            // not stay on record 1. After a bare reload no record is expanded.
            EXPECT_EQ(master.GetDetailExpanding(record), fullUpdate && record == 2);
        }
        if (fullUpdate) {
            EXPECT_EQ(master.GetDetailActiveRelationIndex(2), 1);
            // The detail at the new index shows the rows for value 20 again, so it is bound to the
            // moved record and not to whatever stands at index 1.
            EXPECT_EQ(master.Detail(2, 1)->Texts(), (std::vector<String>{L"b1", L"b2"}));
        }
    }
}
