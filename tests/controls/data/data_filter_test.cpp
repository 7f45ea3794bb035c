// The controller's filter criteria, its value list, the incremental filter and
// the "Criteria" property in form files (round trip and damaged data), through
// the recording control.
#include "controls/data/controller/data_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "controls/data/controller/data_controller.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/component.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/streams.h"
#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

namespace {

// Items known by their index in streams.
class FilterController : public RecordingController {
public:
    using RecordingController::RecordingController;
    // The position among the items serves as the ID, so conditions written by one controller find
    // their items in another one with the same columns. An item that is not in this controller
    // gives -1.
    Integer GetItemID(TObject* AItem) override {
        for (Integer i = 0; i < GetItemCount(); ++i)
            if (GetItem(i) == AItem) return i;
        return -1;
    }
    // Gives "Column1" for the second item; the tests see this name again in the filter's caption.
    String GetFilterItemCaption(TObject* AItem) override { return L"Column" + IntToStr(GetItemID(AItem)); }
};

// Records: 0 "apple" 3, 1 "Banana" 1, 2 Null 4, 3 "cherry" Null, 4 "banana" 1, 5 "Apricot" 2.
void FillTable(FilterController& AController) {
    // The order counts: the tests use item 0 for the texts and item 1 for the numbers.
    AController.AddTestItem(StringType());
    AController.AddTestItem(IntegerType());
    const Variant texts[] = {Variant(L"apple"),  Variant(L"Banana"), Null,
                             Variant(L"cherry"), Variant(L"banana"), Variant(L"Apricot")};
    const Variant numbers[] = {Variant(3), Variant(1), Variant(4), Null, Variant(1), Variant(2)};
    // Brackets the six appended records and their values, so that they are taken as one update.
    AController.BeginUpdate();
    for (Integer i = 0; i < 6; ++i) {
        const Integer record = AController.AppendRecord();
        AController.SetValue(record, 0, texts[i]);
        AController.SetValue(record, 1, numbers[i]);
    }
    AController.EndUpdate();
}

// Takes the texts in list order, so that a comparison checks the order of the entries along with
// their presence.
std::vector<String> EntryTexts(TqxFilterValueList* AList) {
    std::vector<String> texts;
    for (Integer i = 0; i < AList->Count(); ++i) texts.push_back(AList->Items(i).DisplayText);
    return texts;
}

// A provider in grid mode: the value list reads no records then.
class GridModeFilterProvider : public TqxCustomDataProvider {
    QV_CLASS(GridModeFilterProvider, TqxCustomDataProvider)
public:
    using TqxCustomDataProvider::TqxCustomDataProvider;
    bool IsGridMode() override { return true; }
};

struct Accept : TObject {
    // No record has the index -1, so a fresh object accepts all of them until a test sets another
    // value.
    Integer rejected = -1;
    void Filter(TObject*, Integer ARecordIndex, bool& AAccept) { AAccept = ARecordIndex != rejected; }
};

}  // namespace

// Each operator runs on a fresh table, and the records expected are in record order because
// nothing is sorted. The condition is also checked for its link: it is added with an item and can
// be found by the item or by its field.
TEST(DataFilterTest, ConditionsByOperatorAndValueType) {
    struct Case {
        const char* name;
        Integer item;
        TqxFilterOperatorKind kind;
        Variant value;
        std::vector<Integer> records;
    };
    // Null takes part in comparisons: it is less than 3, not equal to 1 and not like "a%". Case
    // counts for foLike as well, since "Apricot" passes the not-like test for "a%". In the
    // locale's order "Banana" comes after "b", while by character codes the capital would come
    // before it.
    const Case cases[] = {
        {"integer equals", 1, foEqual, Variant(1), {1, 4}},
        {"integer not equal", 1, foNotEqual, Variant(1), {0, 2, 3, 5}},
        {"integer less (Null is least)", 1, foLess, Variant(3), {1, 3, 4, 5}},
        {"integer at least", 1, foGreaterEqual, Variant(3), {0, 2}},
        {"integer between", 1, foBetween, VarArrayOf({Variant(2), Variant(3)}), {0, 5}},
        {"integer in list", 1, foInList, VarArrayOf({Variant(4), Variant(2)}), {2, 5}},
        {"integer blank", 1, foEqual, Null, {3}},
        {"integer not blank", 1, foNotEqual, Null, {0, 1, 2, 4, 5}},
        {"string equals, case kept", 0, foEqual, Variant(L"banana"), {4}},
        {"string like", 0, foLike, Variant(L"%an%"), {1, 4}},
        {"string not like", 0, foNotLike, Variant(L"a%"), {1, 2, 3, 4, 5}},
        {"string greater, in the locale's order", 0, foGreater, Variant(L"b"), {1, 3, 4}},
        {"string blank", 0, foIsNull, Null, {2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FilterController controller;
        FillTable(controller);
        TqxDataFilterCriteria* filter = controller.Filter();
        // Adding the condition and switching the criteria on are bracketed, so that they count as
        // one change.
        filter->BeginUpdate();
        // An item stands for its field.
        TqxFilterCriteriaItem* condition =
            filter->AddCondition(nullptr, controller.GetItem(test.item), test.kind, test.value, String());
        filter->SetActive(true);
        filter->EndUpdate();
        EXPECT_EQ(static_cast<TqxDataFilterCriteriaItem*>(condition)->GetField(), controller.FieldOf(test.item));
        EXPECT_EQ(condition->Link(), controller.GetItem(test.item));
        EXPECT_TRUE(filter->IsFiltering());
        EXPECT_EQ(controller.RecordList(), test.records);
        EXPECT_EQ(filter->FindConditionByLink(controller.GetItem(test.item)), condition);
        EXPECT_EQ(filter->FindConditionByLink(controller.FieldOf(test.item)), condition);
    }
}

TEST(DataFilterTest, OnlyActiveCriteriaWithConditionsFilter) {
    FilterController controller;
    FillTable(controller);
    const std::vector<Integer> all{0, 1, 2, 3, 4, 5};
    TqxDataFilterCriteria* filter = controller.Filter();
    // Being active is not enough: without a condition IsFiltering stays false and all the records
    // are listed.
    filter->SetActive(true);  // no conditions
    EXPECT_FALSE(filter->IsFiltering());
    EXPECT_EQ(controller.RecordList(), all);
    // Outside of a BeginUpdate bracket a condition takes effect at once.
    filter->AddCondition(nullptr, controller.GetItem(1), foEqual, Variant(1), L"1");
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{1, 4}));
    // The caption is made of the item's caption, the operator and the display text passed as the
    // last argument, here "1", and not of the value.
    EXPECT_EQ(filter->FilterCaption(), L"(Column1 = 1)");
    filter->SetActive(false);
    EXPECT_EQ(controller.RecordList(), all);
    filter->SetActive(true);

    // With OnFilterRecord both apply; an extra filter takes no part.
    Accept accept;
    // The criteria let records 1 and 4 through and the handler refuses 4, which leaves 1.
    accept.rejected = 4;
    controller.OnFilterRecord = TqxDataControllerFilterRecordEvent(&accept, &Accept::Filter);
    // Builds the list again with the handler in place.
    controller.Refresh();
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{1}));
    TqxDataFilterCriteria* extra = controller.AddDataFilter();
    controller.ClearRecords();
    extra->SetActive(true);
    // This condition fits record 3 alone. The controller's list stays at record 1 and no notice is
    // sent; an extra filter answers when EvaluateRecord asks it.
    extra->AddCondition(nullptr, controller.GetItem(0), foEqual, Variant(L"cherry"), String());
    EXPECT_TRUE(controller.notices.empty());
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{1}));
    EXPECT_TRUE(extra->EvaluateRecord(3));
    EXPECT_FALSE(extra->EvaluateRecord(1));
    EXPECT_EQ(controller.ExtraFilters()->Count(), 1);
    // The deleted filter takes itself out of the controller's list, so the count falls to 0
    // without a further call.
    delete extra;
    EXPECT_EQ(controller.ExtraFilters()->Count(), 0);

    // A removed item takes its conditions along; an extra filter's too.
    extra = controller.AddDataFilter();
    extra->AddCondition(nullptr, controller.GetItem(1), foEqual, Variant(1), String());
    // The handler still refuses record 4. It has to go first, or the list would not return to all
    // six records once the conditions are gone.
    controller.OnFilterRecord = {};
    controller.RemoveItem(controller.GetItem(1));
    EXPECT_TRUE(filter->IsEmpty());
    EXPECT_TRUE(extra->IsEmpty());
    EXPECT_EQ(controller.RecordList(), all);
}

TEST(DataFilterTest, TheValueListOffersTheSpecialEntriesAndEveryRecordsValue) {
    FilterController controller;
    FillTable(controller);
    // Records hidden by a filter still give their values.
    controller.Filter()->AddCondition(nullptr, controller.GetItem(1), foEqual, Variant(1), String());
    controller.Filter()->SetActive(true);
    // Confirms that the filter hides four of the six records before the value list is loaded;
    // otherwise the entries below would prove nothing about hidden ones.
    ASSERT_EQ(controller.GetRecordListCount(), 2);

    struct Listener : TObject {
        std::vector<Integer> items;
        void GetValueList(TqxFilterCriteria*, Integer AItemIndex, TqxDataFilterValueList* AList) {
            items.push_back(AItemIndex);
            // Added from within the event, this entry ends up behind the special entries and in
            // front of the values read from the records.
            AList->AddEntry(fviUser, Variant(99), L"(Top)");
        }
    } listener;
    // The caller owns the list that CreateValueList returns.
    std::unique_ptr<TqxDataFilterValueList> list(controller.Filter()->CreateValueList());
    list->Load(0);
    // The texts come in the locale's order, not by character codes: "Apricot" stands between
    // "apple" and "banana". "banana" and "Banana" are different values and keep an entry each.
    EXPECT_EQ(EntryTexts(list.get()), (std::vector<String>{L"(All)", L"(Custom...)", L"(Blanks)", L"(NonBlanks)",
                                                           L"apple", L"Apricot", L"banana", L"Banana", L"cherry"}));
    EXPECT_EQ(list->Items(0).Kind, fviAll);
    EXPECT_EQ(list->Items(2).Kind, fviBlanks);
    // The entry for the non-blanks carries Null as its value too, so it is the kind that tells it
    // from the blanks.
    EXPECT_TRUE(VarIsNull(list->Items(3).Value));
    EXPECT_EQ(list->Items(4).Kind, fviValue);

    // optAnsiSort sorts a string column by its texts; equal values merge.
    controller.SetOptions(controller.Options() + optAnsiSort);
    controller.Filter()->OnGetValueList = TqxDataFilterGetValueListEvent(&listener, &Listener::GetValueList);
    list->Load(1);
    // The option does not touch a number column, which is sorted by its values. The two records
    // holding 1 share one entry, and the Null is covered by the blanks entry.
    EXPECT_FALSE(list->SortByDisplayText());
    EXPECT_EQ(EntryTexts(list.get()), (std::vector<String>{L"(All)", L"(Custom...)", L"(Blanks)", L"(NonBlanks)",
                                                           L"(Top)", L"1", L"2", L"3", L"4"}));
    EXPECT_EQ(listener.items, (std::vector<Integer>{1}));
    list->Load(0);
    EXPECT_TRUE(list->SortByDisplayText());

    // A column without Null values has no blanks entries.
    controller.SetValue(3, 1, Variant(7));
    controller.Filter()->OnGetValueList = {};
    list->Load(1);
    EXPECT_EQ(EntryTexts(list.get()), (std::vector<String>{L"(All)", L"(Custom...)", L"1", L"2", L"3", L"4", L"7"}));
    // The table has the items 0 and 1, so 2 is the first index that is refused.
    EXPECT_THROW(list->Load(2), EqxInvalidDataControllerOperation);
}

// Registers the constructor that takes the controller, so that a provider can be created from the
// class reference the next test passes in.
QV_DEFINE_CLASS(GridModeFilterProvider) { c.template Constructor<TqxCustomDataController*>(); }

TEST(DataFilterTest, InGridModeTheBlanksEntriesAreAlwaysOfferedAndNothingIsFiltered) {
    FilterController controller(TqxCustomDataProviderClass::Of<GridModeFilterProvider>());
    controller.AddTestItem(IntegerType());
    TqxDataFilterCriteria* filter = controller.Filter();
    filter->AddCondition(nullptr, controller.GetItem(0), foEqual, Variant(1), String());
    filter->SetActive(true);
    // The criteria are active and have a condition, as in the tests above, but grid mode keeps the
    // controller from filtering by them.
    EXPECT_FALSE(filter->IsFiltering());
    std::unique_ptr<TqxDataFilterValueList> list(filter->CreateValueList());
    list->Load(0);
    // There is no record to find a Null in, yet both blanks entries are there, and no values
    // follow them.
    EXPECT_EQ(EntryTexts(list.get()), (std::vector<String>{L"(All)", L"(Custom...)", L"(Blanks)", L"(NonBlanks)"}));
}

TEST(DataFilterTest, ACriteriaChangePostsTheEditThenFiltersAndKeepsTheFocus) {
    FilterController controller;
    FillTable(controller);
    controller.ChangeFocusedRowIndex(5);  // record 5, "Apricot" 2
    controller.Edit();
    // Changes the number of record 5 from 2 to 1 and leaves the edit open, so the filter change
    // below meets a value that is not posted yet.
    controller.SetEditValue(1, Variant(1), 0);
    controller.ClearRecords();
    controller.Filter()->BeginUpdate();
    controller.Filter()->AddCondition(nullptr, controller.GetItem(1), foEqual, Variant(1), String());
    controller.Filter()->SetActive(true);
    controller.Filter()->EndUpdate();
    ASSERT_FALSE(controller.log.empty());
    // The post comes before anything else in the log: the filter has to judge the value that was
    // typed, not the old one. With its 2 the record would fail the condition.
    EXPECT_EQ(controller.log[0], L"BeforePost");
    EXPECT_NE(std::find(controller.log.begin(), controller.log.end(), L"AfterPost"), controller.log.end());
    EXPECT_EQ(controller.GetEditState(), 0);
    // The posted record now passes and keeps the focus at its new row.
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{1, 4, 5}));
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 5);
    // Record 5 is the third of the listed records 1, 4 and 5, hence row 2.
    EXPECT_EQ(controller.GetFocusedRowIndex(), 2);

    // The focused record filtered out: the first row takes the focus.
    controller.ClearRecords();
    // Joins the condition on the number, and both must hold. Record 5 passes with its 1 but
    // "Apricot" has no "an" in it, so the focused record drops out.
    controller.Filter()->AddCondition(nullptr, controller.GetItem(0), foLike, Variant(L"%an%"), String());
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{1, 4}));
    EXPECT_EQ(controller.GetFocusedRowIndex(), 0);
    EXPECT_EQ(controller.GetFocusedRecordIndex(), 1);
    // The log entry gives the old and the new focused record.
    EXPECT_NE(std::find(controller.log.begin(), controller.log.end(), L"record 5>1"), controller.log.end());
}

TEST(DataFilterTest, TheIncrementalFilterMatchesPrefixesIgnoringCase) {
    struct Case {
        const wchar_t* typed;
        std::vector<Integer> records;
    };
    // "an" finds nothing although "banana" contains it, because the text has to match from the
    // start. "bananas" is longer than any of the values and fails as well.
    const Case cases[] = {
        {L"a", {0, 5}}, {L"A", {0, 5}}, {L"ap", {0, 5}},     {L"apr", {5}},    {L"APRI", {5}},
        {L"an", {}},    {L"b", {1, 4}}, {L"BANANA", {1, 4}}, {L"bananas", {}}, {L"", {0, 1, 2, 3, 4, 5}},
    };
    // One controller serves all the cases: each typed text replaces the one before, and the empty
    // text at the end has to bring all six records back.
    FilterController controller;
    FillTable(controller);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        const Integer first = controller.SetIncrementalFilter(0, test.typed);
        EXPECT_EQ(controller.RecordList(), test.records);
        // The return value is the index of the first matching record, not its row: "b" gives 1
        // although that record is at row 0. Without a match it is -1.
        EXPECT_EQ(first, test.records.empty() ? -1 : test.records.front());
        EXPECT_EQ(controller.IsIncrementalFilterActive(), *test.typed != 0);
    }
    // Typing on: only a different text filters again.
    controller.SetIncrementalFilter(0, L"b");
    controller.ClearRecords();
    // The text is the one already set, so the call returns false and no notice goes out.
    EXPECT_FALSE(controller.ChangeIncrementalFilterText(L"b"));
    EXPECT_TRUE(controller.notices.empty());
    EXPECT_TRUE(controller.ChangeIncrementalFilterText(L"ba"));
    EXPECT_EQ(controller.GetIncrementalFilterText(), L"ba");
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{1, 4}));
    controller.ResetIncrementalFilter();
    EXPECT_FALSE(controller.IsIncrementalFilterActive());
    // After the reset there is no incremental filter whose text could change, so the call is
    // refused and the list stays complete.
    EXPECT_FALSE(controller.ChangeIncrementalFilterText(L"c"));
    EXPECT_EQ(controller.GetRecordListCount(), 6);
    // An invalid item changes nothing.
    controller.SetIncrementalFilter(0, L"c");
    // The item is checked before anything is stored: the text "c" and its one match, "cherry", are
    // still there afterwards.
    EXPECT_THROW(controller.SetIncrementalFilter(7, L"a"), EqxInvalidDataControllerOperation);
    EXPECT_EQ(controller.GetIncrementalFilterText(), L"c");
    EXPECT_EQ(controller.RecordList(), (std::vector<Integer>{3}));
}

// The "Criteria" property in form files ------------------------------------------

namespace {

// A component around the controller, so that the criteria can be written to and read from a form
// as its property. The table is filled in the constructor, which gives the conditions their items
// before any reading starts.
class FilterHost : public TComponent {
    QV_CLASS(FilterHost, TComponent)
public:
    explicit FilterHost(TComponent* AOwner) : TComponent(AOwner), controller(this) { FillTable(controller); }
    TqxDataFilterCriteria* Filter() const { return controller.Filter(); }
    // Copies the contents and leaves the controller its own criteria object; the one passed in
    // stays with its owner.
    void SetFilter(TqxDataFilterCriteria* AValue) { controller.Filter()->Assign(AValue); }
    FilterController controller;

protected:
    // Hands the end of reading on to the controller after the base class has done its part, then
    // has the records listed again under the criteria that were read.
    void Loaded() override {
        TComponent::Loaded();
        controller.Loaded();
        controller.Refresh();
    }
};

// Writes two digits for each byte, the high half first, as the form text expects between its
// braces: the byte 31 becomes "1F".
String Hex(const std::vector<Byte>& ABytes) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    String text;
    for (Byte b : ABytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Copies the whole stream from its start, whatever its current position, so the bytes can be
// changed without touching the stream.
std::vector<Byte> BytesOf(TMemoryStream& AStream) {
    const Byte* data = static_cast<const Byte*>(AStream.Memory());
    return std::vector<Byte>(data, data + AStream.Size());
}

// Overwrites four bytes with the lowest one first: 100000 is hex 186A0 and becomes A0 86 01 00,
// and -1 becomes four times FF. The position must leave room for all four, since at() throws
// beyond the end.
void PutInteger(std::vector<Byte>& ABytes, size_t APosition, Integer AValue) {
    for (int i = 0; i < 4; ++i) ABytes.at(APosition + i) = static_cast<Byte>(static_cast<uint32_t>(AValue) >> (8 * i));
}

}  // namespace

// Publishes the criteria under the name that the form text and the error messages use as their
// prefix.
QV_DEFINE_CLASS(FilterHost) { c.Property(L"Filter", &FilterHost::Filter, &FilterHost::SetFilter); }

TEST(DataFilterTest, TheCriteriaPropertyGoesThroughAFormFileAndBack) {
    FilterHost source(nullptr);
    source.SetName(L"Host");
    TqxDataFilterCriteria* filter = source.Filter();
    filter->BeginUpdate();
    filter->AddCondition(nullptr, source.controller.GetItem(1), foLess, Variant(3), L"3");
    // The group hangs below the root, so the filter reads: number less than 3, and text like "b%"
    // or blank.
    TqxFilterCriteriaItemList* group = filter->Root()->AddGroup(fboOr);
    filter->AddCondition(group, source.controller.GetItem(0), foLike, Variant(L"b%"), L"b%");
    filter->AddCondition(group, source.controller.GetItem(0), foEqual, Null, String());
    filter->SetActive(true);
    filter->EndUpdate();
    // Numbers below 3 or Null leave the records 1, 3, 4 and 5. Of these only "banana" begins with
    // a small b, and the blank text belongs to record 2, whose 4 fails the first condition.
    ASSERT_EQ(source.controller.RecordList(), (std::vector<Integer>{4}));

    const String text = WriteComponentText(&source);
    EXPECT_NE(text.find(L"Filter.Active = True"), String::npos) << text;
    EXPECT_NE(text.find(L"Filter.Criteria = {"), String::npos) << text;

    FilterHost target(nullptr);
    ReadComponentText(text, &target);
    EXPECT_TRUE(target.Filter()->Active());
    // The target has items of its own; the conditions found them again by the item IDs in the
    // data.
    EXPECT_TRUE(target.Filter()->IsEqual(filter));
    EXPECT_EQ(target.Filter()->FilterCaption(), filter->FilterCaption());
    EXPECT_EQ(target.controller.RecordList(), (std::vector<Integer>{4}));

    // A controller's Assign takes the criteria along.
    FilterController copy;
    FillTable(copy);
    copy.Assign(&source.controller);
    EXPECT_TRUE(copy.Filter()->Active());
    EXPECT_TRUE(copy.Filter()->IsEqual(filter));
    EXPECT_EQ(copy.RecordList(), (std::vector<Integer>{4}));

    // No conditions: nothing stored.
    FilterHost empty(nullptr);
    empty.SetName(L"Empty");
    EXPECT_EQ(WriteComponentText(&empty).find(L"Criteria"), String::npos);
}

TEST(DataFilterTest, DamagedCriteriaDataIsRefusedAndChangesNothing) {
    FilterHost source(nullptr);
    TqxDataFilterCriteria* filter = source.Filter();
    filter->AddCondition(nullptr, source.controller.GetItem(1), foEqual, Variant(1), L"1");
    filter->AddCondition(nullptr, source.controller.GetItem(0), foLike, Variant(L"b%"), L"b%");
    TMemoryStream stream;
    filter->WriteConditions(&stream);
    // Taken as a copy, since the damaged cases below are each made from these bytes.
    const std::vector<Byte> good = BytesOf(stream);
    // Layout: marker (4), root kind (1), count (4), then per condition: node
    // flag (1), operator kind (1), ...
    const size_t firstNode = 9;

    std::vector<Byte> deep = {0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0};
    // Each step adds a group's flag, its kind and a count of 1, lowest byte first, so every group
    // announces one more node inside it, 70 levels down.
    for (int level = 0; level < 70; ++level) deep.insert(deep.end(), {1, 0, 1, 0, 0, 0});
    struct Case {
        const char* name;
        std::vector<Byte> bytes;
    };
    std::vector<Case> cases = {
        {"no data", {}},
        {"cut short", std::vector<Byte>(good.begin(), good.end() - 3)},
        {"bytes after the tree", good},
        {"a count the data cannot hold", good},
        {"a negative count", good},
        {"an unknown node flag", good},
        {"an unknown operator", good},
        {"an unknown root kind", good},
        {"groups nested too deep", deep},
    };
    // The cases from here on are changed by their index in the table above, so its order must not
    // change without these lines.
    cases[2].bytes.insert(cases[2].bytes.end(), {1, 2, 3});
    // Position 5 is where the count starts, behind the marker and the root kind. The data holds
    // two conditions, far from the 100000 announced here.
    PutInteger(cases[3].bytes, 5, 100000);
    PutInteger(cases[4].bytes, 5, -1);
    cases[5].bytes[firstNode] = 7;
    cases[6].bytes[firstNode + 1] = 99;
    cases[7].bytes[4] = 9;

    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FilterHost target(nullptr);
        TqxDataFilterCriteria* criteria = target.Filter();
        // Gives the target criteria of its own, so that a read that stops halfway would be
        // noticed: the condition lists the records 0 and 2, with the numbers 3 and 4.
        criteria->AddCondition(nullptr, target.controller.GetItem(1), foGreater, Variant(2), L"2");
        criteria->SetActive(true);
        const String before = criteria->FilterCaption();
        const std::vector<Integer> records = target.controller.RecordList();
        // Drops the notices of the setup, so that any found after the read were caused by it.
        target.controller.ClearRecords();
        // The property stands on the second line of the text, which is the line the error message
        // has to name.
        const String form = L"object Host: FilterHost\n  Filter.Criteria = {" + Hex(test.bytes) + L"}\nend\n";
        try {
            ReadComponentText(form, &target);
            // Reached when the damaged data was read without an error. An exception of another
            // type is not caught below and fails the test too.
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(L"Filter.Criteria"), String::npos) << e.Message();
            EXPECT_NE(e.Message().find(L"line 2"), String::npos) << e.Message();
            EXPECT_NE(e.Message().find(L"position"), String::npos) << e.Message();
        }
        // Caption, listed records and notices together show that the old criteria were neither
        // replaced nor emptied and that the controller was told of no change.
        EXPECT_EQ(criteria->FilterCaption(), before);
        EXPECT_EQ(target.controller.RecordList(), records);
        EXPECT_TRUE(target.controller.notices.empty());
    }
    // The same bytes undamaged are read.
    FilterHost target(nullptr);
    ReadComponentText(L"object Host: FilterHost\n  Filter.Criteria = {" + Hex(good) + L"}\nend\n", &target);
    // Shows that the form text built here is readable as such, so the refusals above come from the
    // damage and not from the way the text is put together.
    EXPECT_TRUE(target.Filter()->IsEqual(filter));
}
