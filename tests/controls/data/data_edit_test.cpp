// The edit cycle of the data controller: the calls, the events they fire in
// their order and the records they leave; errors and a freed controller on the
// way out.
#include "controls/data/controller/data_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "controls/editcore/variant_utils.h"
#include "framework/rtl/scope_guard.h"
#include "tests/controls/data/controller_fixture.h"
#include "tests/controls/data/test_allocator.h"

using namespace qv_test;

namespace {

// rfind with position 0 tries the start of the entry alone, so this is a case-sensitive prefix
// test: "record 5>1" is dropped as a change notice, while "NewRecord 1" does not begin with
// "record" and stays.
bool IsEvent(const String& AEntry) {
    return AEntry.rfind(L"row", 0) != 0 && AEntry.rfind(L"record", 0) != 0 && AEntry.rfind(L"data", 0) != 0;
}

// Keeps the order of the log, because the tests compare the sequence of the events and not just
// which ones came.
std::vector<String> Events(const std::vector<String>& ALog) {
    std::vector<String> result;
    for (const String& entry : ALog)
        if (IsEvent(entry)) result.push_back(entry);
    return result;
}

// Reads by record index, so the values come in storage order whatever the sorting or grouping. A
// record that should have left the storage shows up here.
std::vector<Variant> Column(RecordingController& AController) {
    std::vector<Variant> values;
    for (Integer i = 0; i < AController.GetRecordCount(); ++i) values.push_back(AController.ValueAt(i));
    return values;
}

// Reads by row: each row is mapped to its record first, so the text follows the sorting. With the
// values 25, 20, 30 in records 0 to 2 and the rows on records 1, 0, 2 the result is "20,25,30".
String Texts(RecordingController& AController) {
    String text;
    for (Integer row = 0; row < AController.GetRowCount(); ++row) {
        if (!text.empty()) text += L",";
        text += VarToStr(AController.ValueAt(AController.GetRowInfo(row).RecordIndex));
    }
    return text;
}

}  // namespace

// Each case starts from the rows 10, 20, 30 with the focus on 20, so Insert creates record 1 in
// front of it and Append creates record 3 at the end.
TEST(DataEditTest, CallsAndTheEventsTheyFire) {
    struct Case {
        const char* name;
        std::function<void(RecordingController&)> calls;
        std::vector<String> events;
        String rows;        // values in row order afterwards
        // The bits as the tests see them: 1 after an insert, 2 while an existing record is edited,
        // and 4 and 8 join either of them once a value was set. 0 means no edit is open.
        Integer editState;  // afterwards
    };
    const Case cases[] = {
        {"insert, then post without a change",
         [](auto& c) {
             // No value is set before Post, so it ends the insert as a cancel: the cancel events
             // fire in place of the post events and the new record is gone.
             c.Insert();
             c.Post();
         },
         {L"BeforeInsert", L"NewRecord 1", L"AfterInsert", L"BeforeCancel", L"AfterCancel"},
         L"10,20,30",
         0},
        {"insert, set, post",
         [](auto& c) {
             // The new record takes index 1, which puts 15 between 10 and 20.
             c.Insert();
             c.SetEditValue(0, Variant(15), 0);
             c.Post();
         },
         {L"BeforeInsert", L"NewRecord 1", L"AfterInsert", L"BeforePost", L"AfterPost"},
         L"10,15,20,30",
         0},
        {"append, set, post",
         [](auto& c) {
             c.Append();
             c.SetEditValue(0, Variant(40), 0);
             c.Post();
         },
         {L"BeforeInsert", L"NewRecord 3", L"AfterInsert", L"BeforePost", L"AfterPost"},
         L"10,20,30,40",
         0},
        {"edit, set, cancel",
         [](auto& c) {
             // Opening an edit fires no event of its own; the first one expected is BeforeCancel.
             // The 99 goes into the record when it is set, as the case of the edit left open
             // shows, so Cancel has to bring the 20 back.
             c.Edit();
             c.SetEditValue(0, Variant(99), 0);
             c.Cancel();
         },
         {L"BeforeCancel", L"AfterCancel"},
         L"10,20,30",
         0},
        {"edit, set, post",
         [](auto& c) {
             // There is no call of Edit here: setting a value opens the edit by itself.
             c.SetEditValue(0, Variant(99), 0);
             c.Post();
         },
         {L"BeforePost", L"AfterPost"},
         L"10,99,30",
         0},
        {"edit left open", [](auto& c) { c.SetEditValue(0, Variant(98), 0); }, {}, L"10,98,30", 2 | 4 | 8},
        {"insert, cancel",
         [](auto& c) {
             // Cancelling an insert removes the whole record, even with a value already set, and
             // not just the 15.
             c.Insert();
             c.SetEditValue(0, Variant(15), 0);
             c.Cancel();
         },
         {L"BeforeInsert", L"NewRecord 1", L"AfterInsert", L"BeforeCancel", L"AfterCancel"},
         L"10,20,30",
         0},
        {"a set value moves the focus: the edit is posted first",
         [](auto& c) {
             c.SetEditValue(0, Variant(21), 0);
             c.Next();
         },
         {L"BeforePost", L"AfterPost"},
         L"10,21,30",
         0},
        {"delete the focused row",
         [](auto& c) { c.DeleteFocused(); },
         {L"BeforeDelete 1", L"AfterDelete"},
         L"10,30",
         0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh controller for each case, so that neither edit state nor log carries over from
        // the one before.
        RecordingController controller;
        controller.FillColumn({Variant(10), Variant(20), Variant(30)});
        controller.ChangeFocusedRowIndex(1);
        // Filling and focusing are logged too. Without this their entries could mix with those of
        // the calls under test.
        controller.ClearRecords();
        test.calls(controller);
        EXPECT_EQ(Events(controller.log), test.events);
        EXPECT_EQ(Texts(controller), test.rows);
        EXPECT_EQ(controller.GetEditState(), test.editState);
        // Holds for the open edit as well: an edit state other than 0 is not a lock.
        EXPECT_FALSE(controller.IsLocked());
    }
}

TEST(DataEditTest, AnInsertPostedUnchangedLeavesNoRecordAndEndsWithATotalChange) {
    RecordingController controller;
    controller.FillColumn({Variant(10), Variant(20)});
    controller.ChangeFocusedRowIndex(0);
    // The focus is on record 0, so the new record takes index 0 and moves 10 and 20 up by one.
    controller.Insert();
    EXPECT_EQ(controller.GetEditState(), 1);
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 0);  // the new record, in front of 10
    EXPECT_EQ(controller.GetRecordCount(), 3);
    controller.ClearRecords();
    controller.Post();
    EXPECT_EQ(controller.GetRecordCount(), 2);
    ASSERT_FALSE(controller.notices.empty());
    // The last notice names no single record, hence the -1: a listener has to take everything as
    // changed.
    EXPECT_EQ(controller.notices.back().kind, dckTotal);
    EXPECT_EQ(controller.notices.back().record, -1);
    EXPECT_EQ(Column(controller), (std::vector<Variant>{Variant(10), Variant(20)}));
}

// Null and an empty string are different stored values; the kind passed to SetEditValue decides
// which of them an empty text becomes.
TEST(DataEditTest, EditValuesByKindAndImmediatePost) {
    RecordingController controller;
    controller.FillColumn({Variant(L"a"), Variant(L"b")}, StringType());
    controller.ChangeFocusedRowIndex(0);
    // Kind 1 is edited text: an empty one stores Null; any other kind stores the value.
    EXPECT_TRUE(controller.SetEditValue(0, Variant(L""), 1));
    EXPECT_TRUE(VarIsNull(controller.ValueAt(0)));
    EXPECT_TRUE(VarIsNull(controller.GetEditValue(0, 1)));
    // The edit from the line before is still open, so this replaces the Null within the same edit.
    EXPECT_TRUE(controller.SetEditValue(0, Variant(L""), 0));
    EXPECT_EQ(controller.ValueAt(0), Variant(L""));
    // Closes the edit before the option is switched on, so that the events counted below belong to
    // the two immediate posts.
    controller.Post();

    controller.SetOptions(controller.Options() + optImmediatePost);
    controller.ClearRecords();
    controller.SetEditValue(0, Variant(L"x"), 0);
    // With optImmediatePost the edit is opened and posted within the one call, so no edit is open
    // on return. Two sets therefore give two pairs of post events.
    EXPECT_EQ(controller.GetEditState(), 0);
    controller.SetEditValue(0, Variant(L"y"), 0);
    EXPECT_EQ(Events(controller.log), (std::vector<String>{L"BeforePost", L"AfterPost", L"BeforePost", L"AfterPost"}));

    // No focused row: nothing to edit.
    controller.ChangeFocusedRowIndex(-1);
    EXPECT_THROW(controller.SetEditValue(0, Variant(L"z"), 0), EqxInvalidDataControllerOperation);
    EXPECT_THROW(controller.GetEditValue(0, 0), EqxInvalidDataControllerOperation);
    // Without a focused row the item index makes no difference: the existing item 0 and the
    // missing item 5 raise the same error.
    EXPECT_THROW(controller.GetEditValue(5, 0), EqxInvalidDataControllerOperation);
}

TEST(DataEditTest, AnEditedRecordKeepsItsRowWhileItsSortValueChanges) {
    RecordingController controller;
    controller.FillColumn({Variant(10), Variant(20), Variant(30)});
    // The values are in ascending order already, so row n still shows record n and row 0 is the
    // record with 10.
    controller.ChangeSorting(0, soAscending);
    controller.ChangeFocusedRowIndex(0);
    controller.SetEditValue(0, Variant(25), 0);
    // 25 belongs between 20 and 30, but the row stays on top while the edit is open, so it does
    // not jump away under the user.
    EXPECT_EQ(Texts(controller), L"25,20,30");
    controller.Post();
    EXPECT_EQ(Texts(controller), L"20,25,30");
    // Post sorts again and the focus follows the record, not the row: record 0 stays focused and
    // is now found at row 1.
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 0);
    EXPECT_EQ(controller.GetFocusedRowIndex(), 1);
}

TEST(DataEditTest, DeletingTheLastRowFocusesTheNewLastRowAndAGroupRowDeletesItsRecords) {
    RecordingController controller;
    controller.FillColumn({Variant(10), Variant(20), Variant(30)});
    // Focuses row 2. Once it is deleted no row follows, so the focus steps back to row 1.
    controller.Last();
    controller.DeleteFocused();
    EXPECT_EQ(Texts(controller), L"10,20");
    EXPECT_EQ(controller.GetFocusedRowIndex(), 1);
    // Two more deletions empty the controller, and the focused row becomes -1.
    controller.DeleteFocused();
    controller.DeleteFocused();
    EXPECT_EQ(controller.GetRowCount(), 0);
    EXPECT_EQ(controller.GetFocusedRowIndex(), -1);
    controller.DeleteFocused();  // nothing left

    RecordingController grouped;
    grouped.FillColumn({Variant(L"b"), Variant(L"a"), Variant(L"b"), Variant(L"c")}, StringType());
    // The groups are collapsed, so there are three rows for the four records; row 1 stands for
    // "b", that is records 0 and 2.
    grouped.ChangeGroupIndex(0, 0);  // rows: a, b, c
    grouped.ChangeFocusedRowIndex(1);
    grouped.ClearRecords();
    grouped.DeleteFocused();
    EXPECT_EQ(Column(grouped), (std::vector<Variant>{Variant(L"a"), Variant(L"c")}));
    // The records go from the highest index down. Deleting record 0 first would move the other "b"
    // from index 2 to 1.
    EXPECT_EQ(Events(grouped.log),
              (std::vector<String>{L"BeforeDelete 2", L"AfterDelete", L"BeforeDelete 0", L"AfterDelete"}));
    // The focus went to the next group's record, its group expanded to show it.
    EXPECT_EQ(grouped.GetRowInfo(grouped.GetFocusedRowIndex()).Level, 1);
    EXPECT_EQ(grouped.ValueAt(grouped.GetFocusedRecordIndex()), Variant(L"c"));
}

TEST(DataEditTest, DeletingASelectionDeletesItsRecordsAndFocusesTheNextRow) {
    RecordingController controller;
    controller.SetMultiSelect(true);
    controller.FillColumn({Variant(10), Variant(20), Variant(30), Variant(40), Variant(50)});
    controller.ChangeFocusedRowIndex(1);
    controller.ChangeRowSelection(1, true);
    controller.ChangeRowSelection(3, true);
    controller.ClearRecords();
    controller.DeleteSelection();
    // Rows 1 and 3 held 20 and 40. The focus was on 20, and 30 is the next row that stays.
    EXPECT_EQ(Texts(controller), L"10,30,50");
    EXPECT_EQ(Events(controller.log),
              (std::vector<String>{L"BeforeDelete 3", L"AfterDelete", L"BeforeDelete 1", L"AfterDelete"}));
    EXPECT_EQ(controller.GetSelectedCount(), 0);
    EXPECT_EQ(controller.ValueAt(controller.GetFocusedRecordIndex()), Variant(30));
}

TEST(DataEditTest, ListedRecordsGoAtOnceWhenNobodyIsToldOfEachAndEndTheSame) {
    // Without delete events the selected records leave the storage in one pass;
    // the outcome is that of deleting them one by one.
    struct Outcome {
        String texts;
        Variant focused;
        Integer bookmark;
        Integer selected;
        // Compares member by member, so a field added to Outcome takes part in the comparison of
        // both ways at once.
        bool operator==(const Outcome&) const = default;
    };
    auto run = [](bool AEvents) {
        RecordingController controller;
        if (!AEvents) {
            // Empty handlers are what selects the way in one pass; the rest of the run is the same
            // for both.
            controller.OnBeforeDelete = {};
            controller.OnAfterDelete = {};
        }
        controller.SetMultiSelect(true);
        controller.FillColumn({Variant(10), Variant(20), Variant(30), Variant(40), Variant(50), Variant(60)});
        controller.ChangeFocusedRowIndex(2);
        // The bookmark goes on 30, which stays but moves from record 2 to record 1 when 20 leaves.
        // A bookmark index shifted differently by the two ways would make the outcomes differ.
        controller.SetBookmark();
        // The focus sits on 50, which is itself among the selected rows 1, 3 and 4, so it has to
        // move on to 60.
        controller.ChangeFocusedRowIndex(4);
        for (Integer row : {1, 3, 4}) controller.ChangeRowSelection(row, true);
        controller.DeleteSelection();
        return Outcome{Texts(controller), controller.ValueAt(controller.GetFocusedRecordIndex()),
                       controller.BookmarkRecordIndex(), controller.GetSelectedCount()};
    };
    const Outcome oneByOne = run(true);
    EXPECT_EQ(oneByOne.texts, L"10,30,60");
    EXPECT_EQ(run(false), oneByOne);
}

namespace {

// Refuses a post until raise is cleared, so that one test can see the same edit fail first and
// then go through.
class Raiser : public TObject {
public:
    bool raise = true;
    void BeforePost(TObject*) {
        if (raise) throw Exception(L"refused");
    }
};

// Deletes the controller from inside one of its own events. The pointer is cleared afterwards,
// which tells the test that the event fired.
class RecordingFreer : public TObject {
public:
    RecordingController* victim = nullptr;
    void Free(TObject*) {
        delete victim;
        victim = nullptr;
    }
};

}  // namespace

TEST(DataEditTest, AnErrorFromBeforePostLeavesTheBracketsClosedAndTheEditOpen) {
    RecordingController controller;
    controller.FillColumn({Variant(10), Variant(20)});
    controller.ChangeFocusedRowIndex(0);
    Raiser raiser;
    controller.OnBeforePost = TNotifyEvent(&raiser, &Raiser::BeforePost);
    controller.SetEditValue(0, Variant(11), 0);
    EXPECT_THROW(controller.Post(), Exception);
    EXPECT_FALSE(controller.IsLocked());
    // Tests the edit bit alone: the refused post must not end the edit, whatever the other bits
    // are.
    EXPECT_EQ(controller.GetEditState() & 2, 2);
    // Moving the focus posts first: the error stops the move too.
    EXPECT_THROW(controller.Next(), Exception);
    EXPECT_FALSE(controller.IsLocked());
    EXPECT_EQ(controller.GetFocusedRowIndex(), 0);
    raiser.raise = false;
    // The handler now lets the post pass, so the same move posts the 11 that was kept through both
    // errors and then changes the row.
    controller.Next();
    EXPECT_EQ(controller.GetFocusedRowIndex(), 1);
    EXPECT_EQ(controller.GetEditState(), 0);
    EXPECT_EQ(controller.ValueAt(0), Variant(11));
}

TEST(DataEditTest, AHandlerThatFreesTheControllerDuringTheCycleIsSurvived) {
    enum Where { beforePost, afterPost, afterInsert, beforeCancel, afterDelete };
    for (Where where : {beforePost, afterPost, afterInsert, beforeCancel, afterDelete}) {
        SCOPED_TRACE(where);
        RecordingFreer freer;
        // A plain pointer, because the handler deletes the object. After the switch it must not be
        // used; the checks go through freer and quarantine.
        auto* controller = new RecordingController();
        controller->FillColumn({Variant(10), Variant(20)});
        controller->ChangeFocusedRowIndex(0);
        freer.victim = controller;
        const TNotifyEvent free(&freer, &RecordingFreer::Free);
        // Set up before the calls that free the controller and asked after them, so it spans the
        // rest of the interrupted call.
        qvtest::FreedMemoryQuarantine quarantine;
        switch (where) {
        case beforePost:
        case afterPost:
            (where == beforePost ? controller->OnBeforePost : controller->OnAfterPost) = free;
            controller->SetEditValue(0, Variant(11), 0);
            controller->Post();
            break;
        case afterInsert:
            controller->OnAfterInsert = free;
            controller->Insert();
            break;
        case beforeCancel:
            controller->OnBeforeCancel = free;
            // Opens an edit, so that Cancel has something to undo and fires its event.
            controller->SetEditValue(0, Variant(11), 0);
            controller->Cancel();
            break;
        case afterDelete:
            controller->OnAfterDelete = free;
            controller->DeleteFocused();
            break;
        }
        EXPECT_EQ(freer.victim, nullptr);
        EXPECT_TRUE(quarantine.Intact());
        // Frees the controller if the event did not fire; otherwise the pointer is null and delete
        // does nothing.
        delete freer.victim;
    }
}

TEST(DataEditTest, TheNewItemRowInsertsThroughItsOwnRecordAndPostsAnAppendedCopy) {
    RecordingController controller;
    controller.SetNewItemRowMode(true);
    controller.FillColumn({Variant(10), Variant(20)});
    controller.ChangeFocusedRowIndex(1);
    controller.SetNewItemRowFocused(true);
    EXPECT_TRUE(controller.IsNewItemRowFocused());
    // The new item row is not one of the data rows, so no row index stands for it while it has the
    // focus.
    EXPECT_EQ(controller.GetFocusedRowIndex(), -1);
    EXPECT_TRUE(VarIsNull(controller.GetEditValue(0, 0)));

    controller.ClearRecords();
    EXPECT_TRUE(controller.SetEditValue(0, Variant(30), 0));
    const Integer newItem = controller.GetNewItemRecordIndex();
    // A negative index cannot meet that of a stored record, which counts from 0. The NewRecord
    // event below carries the same negative index.
    EXPECT_LT(newItem, 0);
    EXPECT_EQ(controller.GetEditState(), 1 | 4 | 8);
    EXPECT_EQ(controller.GetRecordCount(), 2);  // nothing stored yet
    EXPECT_EQ(controller.GetEditValue(0, 0), Variant(30));
    controller.Post();
    EXPECT_EQ(Events(controller.log), (std::vector<String>{L"BeforeInsert", L"NewRecord " + IntToStr(newItem),
                                                           L"AfterInsert", L"BeforePost", L"AfterPost"}));
    EXPECT_EQ(Texts(controller), L"10,20,30");
    EXPECT_EQ(controller.GetEditState(), 0);
    // A fresh, empty record backs the row again.
    EXPECT_TRUE(VarIsNull(controller.ValueAt(controller.GetNewItemRecordIndex())));

    // Leaving the row for a data row posts; with optInsertOnNewItemRow entering it inserts.
    controller.SetOptions(controller.Options() + optInsertOnNewItemRow);
    controller.ChangeFocusedRowIndex(0);
    EXPECT_FALSE(controller.IsNewItemRowFocused());
    controller.SetNewItemRowFocused(true);
    // Entering the row has opened the insert without a value set, so bits 4 and 8 are missing.
    EXPECT_EQ(controller.GetEditState(), 1);
    controller.SetNewItemRowFocused(false);
    EXPECT_EQ(controller.GetEditState(), 0);
    // Leaving the unchanged insert drops it, as Post does for a data row: the count stays at the
    // three records from before.
    EXPECT_EQ(controller.GetRecordCount(), 3);
}
