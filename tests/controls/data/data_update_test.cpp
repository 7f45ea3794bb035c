// The data controller's update cycle: changes merged into one notice, pending
// changes in their order, selection notices, listeners, and a control read from a form.
#include "controls/data/controller/data_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/component.h"
#include "framework/rtl/form_text.h"
#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

// Update cycle and notifications -----------------------------------------------------

TEST(DataControllerUpdateTest, DirectDataChangesMergeIntoOneNotice) {
    // Item and record are -1 where a change doesn't name one.
    struct Change {
        TqxDataChangeKind kind;
        Integer item, record;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        TqxDataChangeKind kind;
        Integer item;
    };
    // Merging only widens a change. A value without its record can't be placed and becomes a total
    // change; one without its item becomes a change of the whole record. Values of items 0 and 1
    // in record 1 share that record, so the notice is for the record with item -1. Changes in
    // records 0 and 1 share nothing and end as a total.
    const Case cases[] = {
        {"a value without record", {{dckValue, 0, -1}}, dckTotal, 0},
        {"a value without item", {{dckValue, -1, 1}}, dckRecord, -1},
        {"a record without record", {{dckRecord, -1, -1}}, dckTotal, -1},
        {"value then record of another", {{dckValue, 0, 0}, {dckRecord, -1, 1}}, dckTotal, -1},
        {"two values of one record", {{dckValue, 0, 1}, {dckValue, 1, 1}}, dckRecord, -1},
        {"records added", {{dckRecordsAdded, -1, -1}}, dckRecordsAdded, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingController controller;
        controller.AddTestItem();
        controller.AddTestItem();
        controller.SetRecordCount(2);
        // Adding items and records has sent notices of its own, which must not be counted with the
        // one expected below.
        controller.notices.clear();
        controller.BeginUpdate();
        for (const Change& change : c.changes) controller.DataChanged(change.kind, change.item, change.record);
        EXPECT_TRUE(controller.notices.empty());
        controller.EndUpdate();
        ASSERT_EQ(controller.notices.size(), 1u);
        EXPECT_EQ(controller.notices[0].kind, c.kind);
        // A total change covers everything, so the item it happens to carry has no meaning and is
        // not compared.
        if (c.kind != dckTotal) {
            EXPECT_EQ(controller.notices[0].item, c.item);
        }
    }
}

TEST(DataControllerUpdateTest, PendingChangesReachTheControlInTheirOrderOnce) {
    RecordingController controller;
    Integer sortingEvents = 0;
    controller.BeginUpdate();
    // The flags are named in the reverse of the order in which they must arrive: data comes first
    // and the bookmark last, whatever the order of the calls.
    controller.Change(chBookmark | chSearch | chSelection | chData);
    // The layout change gets no notice of its own, because the data notice already covers it.
    controller.Change(chLayout);
    EXPECT_TRUE(controller.received.empty());
    controller.EndUpdate();
    const std::vector<String> expected = {L"TqxDataChangedInfo", L"TqxSelectionChangedInfo", L"TqxSearchChangedInfo",
                                          L"TqxBookmarkChangedInfo"};
    EXPECT_EQ(controller.received, expected);

    controller.received.clear();
    // Outside an update a change is delivered before the call returns. A summary change is told as
    // a layout change, and the record update asked for with it is absorbed; only when it comes
    // alone, as below, does it get its own notice.
    controller.Change(chSummary | chUpdateRecord);
    EXPECT_EQ(controller.received, std::vector<String>{L"TqxLayoutChangedInfo"});
    controller.received.clear();
    controller.Change(chUpdateRecord);
    EXPECT_EQ(controller.received, std::vector<String>{L"TqxUpdateRecordInfo"});
    (void)sortingEvents;
}

TEST(DataControllerUpdateTest, SelectionNoticeNamesTheSingleRowsOnly) {
    struct Case {
        Integer fromCount, fromRow, toCount, toRow;
        std::vector<Integer> rows;
    };
    // The row is -1 wherever the count is not 1, since there is then no single row to name.
    const Case cases[] = {
        {1, 2, 1, 5, {2, 5}},  // one row to another: both
        {0, -1, 1, 3, {3}},    // nothing to one row
        {1, 4, 0, -1, {4}},    // one row to nothing
        {1, 4, 1, 4, {4}},     // the same row once
        {3, -1, 1, 2, {}},     // from several rows
        {1, 2, 3, -1, {}},     // to several rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromCount) + "/" + std::to_string(c.fromRow) + " -> " +
                     std::to_string(c.toCount) + "/" + std::to_string(c.toRow));
        RecordingController controller;
        controller.selectedCount = c.fromCount;
        controller.selectedRow = c.fromRow;
        // The first change only makes the controller take note of the starting selection. The rows
        // compared below belong to the step from there to the second state: row 2 followed by row
        // 5 gives both.
        controller.Change(chSelection);
        controller.selectedCount = c.toCount;
        controller.selectedRow = c.toRow;
        controller.Change(chSelection);
        EXPECT_EQ(controller.selectionRows, c.rows);
    }
}

TEST(DataControllerUpdateTest, ListenersAreCalledInOrderAndLinksOutliveTheController) {
    struct Listener : TObject {
        std::vector<int>* calls;
        int id;
        void Changed(TObject*) { calls->push_back(id); }
    };
    std::vector<int> calls;
    Listener first, second;
    first.calls = second.calls = &calls;
    first.id = 1;
    second.id = 2;
    auto controller = std::make_unique<RecordingController>();
    controller->AddTestItem();
    controller->AddDataChangedListener(TNotifyEvent(&first, &Listener::Changed));
    controller->AddDataChangedListener(TNotifyEvent(&second, &Listener::Changed));
    controller->SetRecordCount(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // The event is built anew for the removal, so a listener is matched by its object and method
    // and not by the identity of the event passed when it was added.
    controller->RemoveDataChangedListener(TNotifyEvent(&first, &Listener::Changed));
    controller->SetRecordCount(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));

    // The link stays with its holder. The controller clears the pointer in it when it is
    // destroyed, so the holder can test for nullptr instead of reaching a dead object.
    TqxDataListenerLink* link = controller->CreateListenerLink();
    EXPECT_EQ(link->DataController, controller.get());
    controller.reset();
    EXPECT_EQ(link->DataController, nullptr);
    // Freed through a static function, because no controller is left to call at this point.
    TqxCustomDataController::FreeListenerLink(link);
}

// Loading ---------------------------------------------------------------------------

namespace {

// A control read from a form: a value stored while it loads changes its record.
class LoadingHost : public TComponent {
    QV_CLASS(LoadingHost, TComponent)
public:
    // The events are connected last, so that adding the item and the record doesn't reach the
    // handlers.
    explicit LoadingHost(TComponent* AOwner) : TComponent(AOwner), controller(this) {
        controller.AddTestItem();
        controller.SetRecordCount(1);
        controller.OnDataChanged = TNotifyEvent(this, &LoadingHost::DataChanged);
        controller.OnRecordChanged = TqxDataControllerRecordChangedEvent(this, &LoadingHost::RecordChanged);
    }
    Integer Number() const { return number_; }
    void SetNumber(Integer AValue) {
        number_ = AValue;
        controller.SetValue(0, 0, Variant(AValue));
        // Read straight after the value is stored: the total stays 0 only if no event has come by
        // then, which is what the test checks for the loading phase.
        firedWhileLoading += fired;
    }
    RecordingController controller;
    int fired = 0;
    int firedWhileLoading = 0;
    std::vector<Integer> changedRecords;

protected:
    // The controller is a plain member and not a component of the form, so it learns of the end of
    // loading only through this call. Without it the event held back during loading would not be
    // released.
    void Loaded() override {
        TComponent::Loaded();
        controller.Loaded();
    }

private:
    void DataChanged(TObject*) { ++fired; }
    void RecordChanged(TObject*, Integer ARecordIndex, Integer) { changedRecords.push_back(ARecordIndex); }
    Integer number_ = 0;
};

}  // namespace

// Publishing the property is what lets the form text reach SetNumber.
QV_DEFINE_CLASS(LoadingHost) { c.Property(L"Number", &LoadingHost::Number, &LoadingHost::SetNumber); }

TEST(DataControllerUpdateTest, DataChangedEventsWaitForLoadedAndComeOnce) {
    LoadingHost host(nullptr);
    // Drops whatever was counted during construction, so that the 1 below stands for loading
    // alone.
    host.fired = 0;
    ReadComponentText(L"object Host: LoadingHost\n  Number = 5\nend\n", &host);
    EXPECT_EQ(host.firedWhileLoading, 0);
    EXPECT_EQ(host.fired, 1);
    EXPECT_EQ(host.controller.ValueAt(0), Variant(5));
    // The control itself was told at once.
    ASSERT_FALSE(host.controller.notices.empty());
    EXPECT_EQ(host.controller.notices.back().kind, dckValue);
    // Once loading is over nothing is held back any more, and a stored value raises the event at
    // once.
    host.SetNumber(6);
    EXPECT_EQ(host.fired, 2);
}
