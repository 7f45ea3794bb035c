/*
 * Runs a data set, a data source and one or two links together and compares the notifications that
 * reach the links. RecordingLink turns its callbacks into text lines in a shared vector, so order
 * and count can be checked with one comparison. LinkFixture joins four rows to a source and a
 * link, then clears the vector so a test starts from silence. Calls on the data set travel through
 * the source to the links, and during a post the link can write its pending text back into the
 * record.
 */
#include <gtest/gtest.h>

#include "data_fixtures.h"
#include "framework/rtl/strings.h"

namespace {

// Records every notification it hears, as "Name" or "Name:argument".
class RecordingLink : public TDataLink {
public:
    // The log is borrowed and must outlive the link. The tag goes in front of each entry, so two
    // links can share one log and still be told apart.
    explicit RecordingLink(std::vector<String>* log, const wchar_t* tag = L"") : log_(log), tag_(tag) {}
    String pendingText;  // what UpdateData writes into Name

protected:
    void Add(const String& entry) { log_->push_back(tag_ + entry); }
    void ActiveChanged() override { Add(Active() ? L"ActiveChanged:on" : L"ActiveChanged:off"); }
    void DataSetChanged() override { Add(L"DataSetChanged"); }
    void DataSetScrolled(Integer Distance) override { Add(L"DataSetScrolled:" + IntToStr(Distance)); }
    void LayoutChanged() override { Add(L"LayoutChanged"); }
    void RecordChanged(TField* Field) override { Add(L"RecordChanged:" + (Field ? Field->FieldName() : L"-")); }
    void EditingChanged() override { Add(Editing() ? L"EditingChanged:on" : L"EditingChanged:off"); }
    void CheckBrowseMode() override { Add(L"CheckBrowseMode"); }
    void FocusControl(TField** Field) override { Add(L"FocusControl:" + (*Field)->FieldName()); }
    void UpdateData() override {
        Add(L"UpdateData");
        // With pendingText left empty the request is logged but the record stays as it was, so
        // other tests can post without the link changing Name.
        if (!pendingText.empty()) DataSet()->FieldByName(L"Name")->SetAsString(pendingText);
    }
    void DataEvent(TDataEvent Event, intptr_t Info) override {
        // The extra line is logged before the event goes on to the base class, so recording it
        // does not replace the normal handling.
        if (Event == deDisabledStateChange) Add(L"Event14:" + IntToStr(Info));
        TDataLink::DataEvent(Event, Info);
    }

private:
    std::vector<String>* log_;
    String tag_;
};

// Members are destroyed in reverse order: the link goes before the log and source it points to,
// and the data set goes last.
struct LinkFixture : ::testing::Test {
    std::unique_ptr<TADODataSet> ds = MakeParts({{1, L"a", 1}, {2, L"b", 2}, {3, L"c", 3}, {4, L"d", 4}});
    TDataSource source{nullptr};
    std::vector<String> log;
    RecordingLink link{&log};

    LinkFixture() {
        source.SetDataSet(ds.get());
        link.SetDataSource(&source);
        log.clear();
    }
};

}  // namespace

// Single steps and MoveBy report the distance moved (1, then 2, from record 1 to record 4), while
// First reports a whole DataSetChanged. Post asks for UpdateData before editing is switched off,
// so late input can still enter the record.
TEST_F(LinkFixture, NavigationAndEditingNotifyInOrder) {
    ds->Next();
    ds->MoveBy(2);
    ds->Next();  // at the end already: nothing moves, nothing is said
    ds->First();
    ds->Edit();
    ds->FieldByName(L"Name")->SetAsString(L"x");
    ds->Post();
    ds->Insert();
    ds->Cancel();
    EXPECT_EQ(log,
              (std::vector<String>{L"CheckBrowseMode", L"DataSetScrolled:1", L"CheckBrowseMode", L"DataSetScrolled:2",
                                   L"CheckBrowseMode", L"CheckBrowseMode", L"DataSetChanged", L"EditingChanged:on",
                                   L"RecordChanged:-", L"RecordChanged:Name", L"UpdateData", L"EditingChanged:off",
                                   L"DataSetChanged", L"CheckBrowseMode", L"EditingChanged:on", L"DataSetChanged",
                                   L"EditingChanged:off", L"DataSetChanged"}));
}

TEST_F(LinkFixture, UpdateRecordWritesPendingEditBeforePost) {
    link.pendingText = L"typed";
    source.Edit();  // AutoEdit starts editing
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_TRUE(link.Editing());
    ds->Post();
    EXPECT_EQ(ds->FieldByName(L"Name")->AsString(), L"typed");
    // The link's own write is not echoed back to it as a record change.
    EXPECT_EQ(std::count(log.begin(), log.end(), L"RecordChanged:Name"), 0);
    // Without AutoEdit the link's own request to edit is turned down with false and the data set
    // stays in browse state.
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds->State(), dsBrowse);
}

TEST_F(LinkFixture, ActiveChangesReachEveryLinkInAttachOrder) {
    RecordingLink second(&log, L"2.");
    second.SetDataSource(&source);
    EXPECT_TRUE(second.Active());
    log.clear();
    ds->Close();
    ds->Open();
    // Disabling the source looks like closing to the links: it reports dsInactive although the
    // data set itself is still open.
    source.SetEnabled(false);
    EXPECT_EQ(log, (std::vector<String>{L"ActiveChanged:off", L"2.ActiveChanged:off", L"ActiveChanged:on",
                                        L"2.ActiveChanged:on", L"ActiveChanged:off", L"2.ActiveChanged:off"}));
    EXPECT_EQ(source.State(), dsInactive);
    EXPECT_FALSE(link.Active());
}

TEST_F(LinkFixture, DisabledControlsHearOneChangeWhenEnabled) {
    // The calls nest. After two disables the first EnableControls still leaves the links muted,
    // and the second one releases a single DataSetChanged.
    ds->DisableControls();
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->Last();
    ds->Edit();
    ds->FieldByName(L"Name")->SetAsString(L"x");
    ds->Post();
    ds->EnableControls();
    // Only the requests to finish edits reach the links meanwhile.
    EXPECT_EQ(log, (std::vector<String>{L"CheckBrowseMode", L"UpdateData"}));
    log.clear();
    ds->FieldByName(L"ID")->SetDisplayLabel(L"Number");  // a layout change while disabled
    ds->EnableControls();
    EXPECT_EQ(log, (std::vector<String>{L"Event14:0", L"DataSetChanged"}));
    log.clear();
    ds->DisableControls();
    ds->Close();  // opening and closing still reach the links
    EXPECT_EQ(log, (std::vector<String>{L"ActiveChanged:off"}));
    ds->EnableControls();
}

// Four rows are seen through a three-row window, first over IDs 1 to 3. MoveBy(2) goes to the
// window's last row, so the scroll distance is 0; Next then shifts the window to IDs 2 to 4 and
// reports 1.
TEST_F(LinkFixture, BufferWindowFollowsTheCursor) {
    link.SetBufferCount(3);
    EXPECT_EQ(link.RecordCount(), 3);
    EXPECT_EQ(link.ActiveRecord(), 0);
    log.clear();
    ds->MoveBy(2);  // still inside the window
    ds->Next();     // the window moves by one
    EXPECT_EQ(
        log, (std::vector<String>{L"CheckBrowseMode", L"DataSetScrolled:0", L"CheckBrowseMode", L"DataSetScrolled:1"}));
    EXPECT_EQ(link.ActiveRecord(), 2);
    EXPECT_EQ(ds->BufferCount(), 3);
    // Reading another row of the window, then back.
    link.SetActiveRecord(0);
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 2);
    link.SetActiveRecord(2);
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 4);
    // Choosing another row of the window changes what the fields read, but the record number stays
    // at 4.
    EXPECT_EQ(ds->RecNo(), 4);
}

TEST_F(LinkFixture, RequiredFieldAsksForFocusAndSourceEventsFire) {
    struct Events : TObject {
        int dataChanges = 0, stateChanges = 0, updates = 0;
        TField* lastField = nullptr;
        void DataChange(TObject*, TField* f) {
            ++dataChanges;
            lastField = f;
        }
        void StateChange(TObject*) { ++stateChanges; }
        void UpdateData(TObject*) { ++updates; }
    } events;
    source.SetOnDataChange(TDataChangeEvent(&events, &Events::DataChange));
    source.SetOnStateChange(TNotifyEvent(&events, &Events::StateChange));
    source.SetOnUpdateData(TNotifyEvent(&events, &Events::UpdateData));
    ds->Append();
    ds->FieldByName(L"ID")->SetAsInteger(5);
    EXPECT_EQ(events.lastField, ds->FieldByName(L"ID"));
    // Name is still null, so Post fails, but only after it has asked for pending updates; that is
    // why updates is 1 below.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_NE(std::find(log.begin(), log.end(), L"FocusControl:Name"), log.end());
    ds->Cancel();
    EXPECT_EQ(events.stateChanges, 2);  // browse -> insert -> browse
    EXPECT_EQ(events.updates, 1);
    EXPECT_GE(events.dataChanges, 3);
}

TEST_F(LinkFixture, FreeingTheDataSetDetachesSourceAndLinks) {
    // The source and the link outlive the data set here. They must drop their reference to it, and
    // the link hears one ActiveChanged:off.
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(log, (std::vector<String>{L"ActiveChanged:off"}));
}
