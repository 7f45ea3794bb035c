// Search and locate: the incremental search driven as a user types and steps
// through matches, the text search over the record list, and locating records by
// the values of one or more fields (keys and groups).
#include "controls/data/controller/data_search.h"

#include <gtest/gtest.h>

#include <functional>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

namespace {

std::vector<Variant> Texts(std::initializer_list<const wchar_t*> AValues) {
    std::vector<Variant> result;
    for (const wchar_t* value : AValues) result.emplace_back(String(value));
    return result;
}

// Values 1..n whose display texts are stored apart, and an answer for sorting by them.
class DisplayTextController : public RecordingController {
public:
    DisplayTextController() {
        OnFilterRecord = TqxDataControllerFilterRecordEvent(this, &DisplayTextController::Filter);
    }
    bool sortByDisplayText = false;
    Integer hiddenRecord = -1;
    bool GetItemSortByDisplayText(Integer, bool) override { return sortByDisplayText; }
    // Record i holds the value i + 1 and the text ATexts[i].
    void Fill(std::initializer_list<const wchar_t*> ATexts) {
        AddTestItem(IntegerType());
        SetItemTextStored(0, true);
        BeginUpdate();
        Integer value = 1;
        for (const wchar_t* text : ATexts) {
            const Integer record = AppendRecord();
            SetValue(record, 0, Variant(value++));
            SetDisplayText(record, 0, text);
        }
        EndUpdate();
    }
    // Record i holds AValues[i], shown as ATexts[value - 1].
    void Fill(std::initializer_list<int> AValues, std::initializer_list<const wchar_t*> ATexts) {
        const std::vector<const wchar_t*> texts(ATexts);
        AddTestItem(IntegerType());
        SetItemTextStored(0, true);
        BeginUpdate();
        for (int value : AValues) {
            const Integer record = AppendRecord();
            SetValue(record, 0, Variant(value));
            SetDisplayText(record, 0, texts[static_cast<size_t>(value - 1)]);
        }
        EndUpdate();
    }
    // The group whose records hold AValue; -1 when none.
    Integer GroupOfValue(int AValue) {
        TqxDataGroups* groups = DataControllerInfo()->DataGroups();
        for (Integer g = 0; g < groups->Count(); ++g)
            if (ValueAt(GetRecordListItem(groups->Items(g).BeginRecordListIndex)).AsInteger() == AValue) return g;
        return -1;
    }

private:
    void Filter(TObject*, Integer ARecordIndex, bool& AAccept) { AAccept = ARecordIndex != hiddenRecord; }
};

// Notes the records whose display texts are read.
class VisitingController : public RecordingController {
public:
    std::vector<Integer> visited;
    String GetDisplayText(Integer ARecordIndex, TqxCustomDataField* AField) override {
        visited.push_back(ARecordIndex);
        return RecordingController::GetDisplayText(ARecordIndex, AField);
    }
};

Integer SearchChanges(const RecordingController& AController) {
    Integer count = 0;
    for (const String& name : AController.received)
        if (name == L"TqxSearchChangedInfo") ++count;
    return count;
}

}  // namespace

TEST(DataSearchTest, TypedTextFindsAndStepsThroughMatches) {
    // Rows: apple, Banana, avocado, berry, apricot, Blue.
    struct Step {
        const char* name;
        std::function<bool(TqxDataControllerSearch&)> call;
        bool found;
        Integer row;  // focused afterwards
        bool searching;
    };
    const Step steps[] = {
        {"the focused row itself matches", [](auto& s) { return s.Locate(0, L"a"); }, true, 0, true},
        {"next match forward", [](auto& s) { return s.LocateNext(true); }, true, 2, true},
        {"next again", [](auto& s) { return s.LocateNext(true); }, true, 4, true},
        {"no wrap after the last match", [](auto& s) { return s.LocateNext(true); }, false, 4, true},
        {"backward", [](auto& s) { return s.LocateNext(false); }, true, 2, true},
        {"case ignored, searched from the focus on", [](auto& s) { return s.Locate(0, L"BL"); }, true, 5, true},
        {"wraps once to the start", [](auto& s) { return s.Locate(0, L"AP"); }, true, 0, true},
        {"backward from the first row finds nothing", [](auto& s) { return s.LocateNext(false); }, false, 0, true},
        {"a longer typed text", [](auto& s) { return s.Locate(0, L"avoc"); }, true, 2, true},
        {"no match keeps focus and search", [](auto& s) { return s.Locate(0, L"avocx"); }, false, 2, true},
        {"empty text", [](auto& s) { return s.Locate(0, L""); }, false, 2, true},
    };
    RecordingController controller;
    controller.FillColumn(Texts({L"apple", L"Banana", L"avocado", L"berry", L"apricot", L"Blue"}), StringType());
    controller.ChangeFocusedRowIndex(0);
    TqxDataControllerSearch* search = controller.Search();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.call(*search), step.found);
        EXPECT_EQ(controller.GetFocusedRowIndex(), step.row);
        EXPECT_EQ(search->IsSearching(), step.searching);
    }
    EXPECT_EQ(search->GetSearchText(), L"avoc");
    EXPECT_EQ(search->GetItemIndex(), 0);
}

TEST(DataSearchTest, FocusMovedElsewhereEndsTheSearch) {
    RecordingController controller;
    controller.FillColumn(Texts({L"ab", L"ac", L"b"}), StringType());
    TqxDataControllerSearch* search = controller.Search();
    controller.ClearRecords();
    ASSERT_TRUE(search->Locate(0, L"a"));
    ASSERT_TRUE(search->LocateNext(true));
    // The search's own focus changes keep it running.
    EXPECT_TRUE(search->IsSearching());
    EXPECT_EQ(SearchChanges(controller), 1);
    controller.ChangeFocusedRowIndex(2);
    EXPECT_FALSE(search->IsSearching());
    EXPECT_EQ(search->GetSearchText(), L"");
    EXPECT_EQ(SearchChanges(controller), 2);
    EXPECT_FALSE(search->LocateNext(false));

    // The search's field going ends it too.
    ASSERT_TRUE(search->Locate(0, L"b"));
    controller.Fields()->Clear();
    EXPECT_FALSE(search->IsSearching());
    EXPECT_EQ(search->GetItemIndex(), -1);
}

TEST(DataSearchTest, SearchFollowsTheDisplayTextOrder) {
    // Values 1..4 shown as Zulu, alpha, Mike, able; sorted on the item, with or
    // without its display texts deciding the order.
    struct Case {
        bool byDisplayText;
        std::vector<Integer> rows;  // the values in row order
        Integer first, second;      // rows found by "a" and the next match
    };
    const Case cases[] = {
        {false, {1, 2, 3, 4}, 1, 3},
        {true, {4, 2, 3, 1}, 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.byDisplayText ? "by display text" : "by value");
        DisplayTextController controller;
        TqxDataControllerOptions options = controller.Options();
        options.Include(optCaseInsensitive);
        controller.SetOptions(options);
        controller.sortByDisplayText = test.byDisplayText;
        controller.Fill({L"Zulu", L"alpha", L"Mike", L"able"});
        controller.ChangeSorting(0, soAscending);
        std::vector<Integer> rows;
        for (Integer row = 0; row < controller.GetRowCount(); ++row)
            rows.push_back(controller.ValueAt(controller.GetRowInfo(row).RecordIndex).AsInteger());
        EXPECT_EQ(rows, test.rows);
        controller.ChangeFocusedRowIndex(0);
        TqxDataControllerSearch* search = controller.Search();
        ASSERT_TRUE(search->Locate(0, L"A"));
        EXPECT_EQ(controller.GetFocusedRowIndex(), test.first);
        ASSERT_TRUE(search->LocateNext(true));
        EXPECT_EQ(controller.GetFocusedRowIndex(), test.second);
        EXPECT_FALSE(search->LocateNext(true));
    }
}

TEST(DataSearchTest, FindRecordIndexByText) {
    // Positions 0..4: ab, b, abc, c, AB.
    struct Case {
        const char* name;
        Integer start;
        const wchar_t* text;
        bool partial, wrap, forward;
        Integer found;
        std::vector<Integer> visited;
    };
    const Case cases[] = {
        {"partial at the start", 0, L"ab", true, false, true, 0, {0}},
        {"partial after it", 1, L"ab", true, false, true, 2, {1, 2}},
        {"exact, case ignored", 1, L"ab", false, false, true, 4, {1, 2, 3, 4}},
        {"exact without wrap", 3, L"abc", false, false, true, -1, {3, 4}},
        {"exact with wrap", 3, L"abc", false, true, true, 2, {3, 4, 0, 1, 2}},
        {"backward", 4, L"b", true, false, false, 1, {4, 3, 2, 1}},
        {"backward from 0 wraps to the end", 0, L"b", true, true, false, 1, {0, 4, 3, 2, 1}},
        {"backward wrap stops before the start", 0, L"zz", true, true, false, -1, {0, 4, 3, 2, 1}},
        {"forward wrap stops before the start", 2, L"zz", true, true, true, -1, {2, 3, 4, 0, 1}},
        {"start past the end", 5, L"ab", true, true, true, -1, {}},
        {"start before the list", -1, L"ab", true, true, true, -1, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        VisitingController controller;
        controller.FillColumn(Texts({L"ab", L"b", L"abc", L"c", L"AB"}), StringType());
        controller.visited.clear();
        EXPECT_EQ(controller.FindRecordIndexByText(test.start, 0, test.text, test.partial, test.wrap, test.forward),
                  test.found);
        EXPECT_EQ(controller.visited, test.visited);
    }
    RecordingController controller;
    controller.FillColumn(Texts({L"ab"}), StringType());
    EXPECT_THROW(controller.FindRecordIndexByText(0, 1, L"ab", true, false, true), EqxInvalidDataControllerOperation);
}

TEST(DataSearchTest, KeyLocateByOneAndSeveralFields) {
    // Records: (1, x), (2, y), (1, y), (2, x).
    RecordingController controller;
    controller.AddTestItem(IntegerType());
    controller.AddTestItem(StringType());
    const std::pair<int, const wchar_t*> rows[] = {{1, L"x"}, {2, L"y"}, {1, L"y"}, {2, L"x"}};
    for (const auto& [number, text] : rows) {
        const Integer record = controller.AppendRecord();
        controller.SetValue(record, 0, Variant(number));
        controller.SetValue(record, 1, Variant(String(text)));
    }
    struct Case {
        const char* name;
        std::vector<Integer> items;
        std::vector<Variant> values;
        Integer found;
    };
    const Case cases[] = {
        {"one field", {0}, {Variant(2)}, 1},
        {"two fields", {0, 1}, {Variant(1), Variant(String(L"y"))}, 2},
        {"two fields, the last record", {0, 1}, {Variant(2), Variant(String(L"x"))}, 3},
        {"the second field alone", {1}, {Variant(String(L"y"))}, 1},
        {"no such value", {1}, {Variant(String(L"z"))}, -1},
        {"a Null key", {0}, {Variant(Null)}, -1},
        {"no key fields", {}, {}, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TqxDataControllerKeyLocateObject locate(&controller);
        EXPECT_EQ(locate.FindRecordIndex(), -1);  // nothing read yet
        TqxValueDefUnboundReader reader;
        for (size_t i = 0; i < test.items.size(); ++i) {
            locate.KeyFields.push_back(controller.FieldOf(test.items[i]));
            reader.SetValue(controller.FieldOf(test.items[i])->GetValueDef(), test.values[i]);
        }
        locate.ReadData(&reader);
        EXPECT_EQ(locate.FindRecordIndex(), test.found);
    }
    // A record read back through the record reader finds itself; the internal
    // record goes with the locate object.
    const Integer internalRecords = controller.DataStorage()->InternalRecordCount();
    {
        TqxDataControllerKeyLocateObject locate(&controller);
        locate.KeyFields = {controller.FieldOf(0), controller.FieldOf(1)};
        TqxValueDefRecordReader reader(&controller, 3);
        locate.ReadData(&reader);
        EXPECT_EQ(locate.FindRecordIndex(), 3);
        // Values the unbound reader forgets read Null again.
        TqxValueDefUnboundReader unbound;
        unbound.SetValue(controller.FieldOf(0)->GetValueDef(), Variant(1));
        unbound.SetValue(controller.FieldOf(1)->GetValueDef(), Variant(String(L"x")));
        unbound.Truncate(1);
        EXPECT_TRUE(VarIsNull(unbound.ReadValue(controller.FieldOf(1)->GetValueDef())));
        locate.ReadData(&unbound);
        locate.KeyFields = {controller.FieldOf(0)};
        EXPECT_EQ(locate.FindRecordIndex(), 0);
    }
    EXPECT_LE(controller.DataStorage()->InternalRecordCount(), internalRecords + 1);
}

TEST(DataSearchTest, GroupLocateBisectsUnlessGroupsFollowDisplayTexts) {
    // Grouped by values 1..6 shown as texts out of value order: with the texts
    // deciding the order the list is not in value order, so the locate walks it.
    for (bool byDisplayText : {false, true}) {
        SCOPED_TRACE(byDisplayText ? "by display text" : "by value");
        DisplayTextController controller;
        controller.sortByDisplayText = byDisplayText;
        controller.Fill({L"f", L"d", L"b", L"e", L"a", L"c"});
        controller.ChangeGroupIndex(0, 0);
        TqxDataControllerGroupLocateObject locate(&controller);
        EXPECT_EQ(locate.BisectionAllowed(), !byDisplayText);
        for (int value = 1; value <= 6; ++value) {
            SCOPED_TRACE(value);
            TqxValueDefUnboundReader reader;
            reader.SetValue(controller.FieldOf(0)->GetValueDef(), Variant(value));
            locate.ReadData(&reader);
            const Integer record = locate.FindRecordIndex();
            ASSERT_NE(record, -1);
            EXPECT_EQ(controller.ValueAt(record).AsInteger(), value);
        }
        // No field sorts by its texts while a locate by fields runs.
        EXPECT_EQ(controller.IsSortByDisplayText(controller.FieldOf(0)), byDisplayText);
        EXPECT_FALSE(controller.LocatingByFields());
    }
}

TEST(DataSearchTest, ExpandedGroupsComeBackThroughTheGroupLocate) {
    // Values 3, 1, 3, 2, 3, 1 shown as b, c, a by value; the first record of group
    // 3 filtered out. Group 3 expanded stays expanded across a reload, found by
    // bisection or, when the texts decide the order, by a walk over the records
    // the groups are made of.
    for (bool byDisplayText : {false, true}) {
        SCOPED_TRACE(byDisplayText ? "by display text" : "by value");
        DisplayTextController controller;
        controller.sortByDisplayText = byDisplayText;
        controller.hiddenRecord = 0;
        controller.Fill({3, 1, 3, 2, 3, 1}, {L"c", L"a", L"b"});
        controller.ChangeGroupIndex(0, 0);
        TqxDataGroups* groups = controller.DataControllerInfo()->DataGroups();
        ASSERT_EQ(groups->Count(), 3);
        groups->Items(controller.GroupOfValue(3)).Expanded = true;
        groups->Renumber();
        // A new record reloads the list and rebuilds the groups.
        controller.BeginUpdate();
        const Integer record = controller.AppendRecord();
        controller.SetValue(record, 0, Variant(2));
        controller.SetDisplayText(record, 0, L"a");
        controller.EndUpdate();
        ASSERT_EQ(groups->Count(), 3);
        for (int value = 1; value <= 3; ++value) {
            SCOPED_TRACE(value);
            EXPECT_EQ(groups->Items(controller.GroupOfValue(value)).Expanded, value == 3);
        }
        EXPECT_EQ(controller.GetRowCount(), 5);
    }
}
