// The data controller's recalculation and sorting: stable order, notices, the
// edited record, OnCompare, text comparison and inconsistent comparisons.
#include "controls/data/controller/data_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "controls/editcore/variant_utils.h"
#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

// Recalculation and sorting --------------------------------------------------------

TEST(DataControllerSortingTest, EqualValuesKeepRecordOrderBothWays) {
    // The list holds record indices in display order, not values.
    struct Case {
        TqxDataSortOrder order;
        std::vector<Integer> list;
    };
    // With values 2, 1, 2, 1, 3 the ascending list starts with the two 1s (records 1 and 3), then
    // the two 2s (0 and 2). Descending reverses the values but not the ties: 4, then 0 before 2,
    // then 1 before 3. Flipping the ascending list would give 4, 2, 0, 3, 1 and fail.
    const Case cases[] = {
        {soAscending, {1, 3, 0, 2, 4}},
        {soDescending, {4, 0, 2, 1, 3}},
        {soNone, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        auto controller = ControllerWith({Variant(2), Variant(1), Variant(2), Variant(1), Variant(3)});
        controller->ChangeSorting(0, c.order);
        EXPECT_EQ(controller->RecordList(), c.list);
        EXPECT_EQ(controller->GetItemSortOrder(0), c.order);
    }
}

TEST(DataControllerSortingTest, SortingChangesNotifyOnceAndAnUnchangedOrderNothing) {
    auto controller = ControllerWith({Variant(2), Variant(1)});
    Integer events = 0;
    struct Counter : TObject {
        Integer* events;
        void Changed(TObject*) { ++*events; }
    } counter;
    // The handler counts through a pointer into the test's own variable, which has to be set
    // before the first sorting change calls it.
    counter.events = &events;
    controller->OnSortingChanged = TNotifyEvent(&counter, &Counter::Changed);
    // Drops whatever the set-up recorded, so the sizes checked below belong to the sorting changes
    // alone.
    controller->received.clear();
    controller->ChangeSorting(0, soAscending);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(controller->received, std::vector<String>{L"TqxLayoutChangedInfo"});
    // Asking for the order already in force must stop before both the event and the layout notice.
    controller->ChangeSorting(0, soAscending);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(controller->received.size(), 1u);
    controller->ClearSorting(false);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(controller->GetItemSortOrder(0), soNone);
}

TEST(DataControllerSortingTest, TheRecordBeingEditedKeepsItsPlace) {
    struct Case {
        const char* name;
        // Each anchor is a record index or kqxNoRecordIndex. The append anchor puts the edited
        // record last, and the insert anchor names the record it must stand in front of.
        Integer append, insert;
        std::vector<Integer> list;
    };
    // Values 5, 1, 9, 3; record 0 (value 5) is being edited.
    const Case cases[] = {
        {"appended", 0, kqxNoRecordIndex, {1, 3, 2, 0}},
        {"inserted before record 2", kqxNoRecordIndex, 2, {1, 3, 0, 2}},
        {"inserted before record 1", kqxNoRecordIndex, 1, {0, 1, 3, 2}},
        {"not anchored", kqxNoRecordIndex, kqxNoRecordIndex, {1, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = ControllerWith({Variant(5), Variant(1), Variant(9), Variant(3)});
        controller->ChangeSorting(0, soAscending);  // a sorting change posts an edit first
        // The editing index and the anchors are set straight on the provider, so Refresh is what
        // rebuilds the list with them. Without the edited record the order is 1, 3, 2 (values 1,
        // 3, 9). Record 0 is then placed last, before 2 or before 1. With no anchor its value 5
        // puts it between 3 and 9.
        controller->Provider()->SetEditingRecordIndex(0);
        controller->Provider()->AppendAnchor = c.append;
        controller->Provider()->InsertAnchor = c.insert;
        controller->Refresh();
        EXPECT_EQ(controller->RecordList(), c.list);
        controller->Provider()->SetEditingRecordIndex(kqxNoRecordIndex);
    }
}

TEST(DataControllerSortingTest, OnCompareDecidesExceptForInternalFields) {
    auto controller = ControllerWith({Variant(1), Variant(2), Variant(3)});
    struct Reverser : TObject {
        Integer calls = 0;
        void Compare(TqxCustomDataController*, Integer, Integer, Integer, const Variant& V1, const Variant& V2,
                     Integer& ACompare) {
            ++calls;
            // Swapped arguments turn the natural order round, so an ascending sort of 1, 2, 3
            // lists records 2, 1, 0. That result can only come from the handler.
            ACompare = CompareVariants(V2, V1);
        }
    } reverser;
    controller->OnCompare = TqxDataControllerCompareEvent(&reverser, &Reverser::Compare);
    controller->ChangeSorting(0, soAscending);
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{2, 1, 0}));
    EXPECT_GT(reverser.calls, 0);

    // An internal field compares through the storage even with OnCompare set.
    TqxCustomDataField* internal = controller->CreateInternalField();
    internal->SetValueTypeClass(IntegerType());
    controller->SetStoredValue(0, internal, Variant(30));
    controller->SetStoredValue(1, internal, Variant(10));
    controller->SetStoredValue(2, internal, Variant(20));
    // The sort above has already used the counter. Starting again from zero shows that the two
    // field comparisons below never reach the handler.
    reverser.calls = 0;
    // Records 0, 1 and 2 hold 30, 10 and 20 in the internal field, so 1 against 2 is 10 against
    // 20, and 0 against 2 is 30 against 20. By item values, or through the reversing handler, at
    // least one sign would differ.
    EXPECT_LT(controller->CompareByField(1, 2, internal), 0);
    EXPECT_GT(controller->CompareByField(0, 2, internal), 0);
    EXPECT_EQ(reverser.calls, 0);
}

TEST(DataControllerSortingTest, TextCompareFollowsTheTwoOptions) {
    struct Case {
        bool ansi, caseInsensitive;
        const wchar_t *s1, *s2;
        int sign;
    };
    // The rows pin down which comparison runs. Upper-casing turns "aB" into "AB", and '_' (0x5F)
    // follows 'B' (0x42); lower-casing would put '_' before 'b' (0x62) and flip the sign. In the
    // last row plain character codes would place "apple" before "APPLE" wrongly and "Banana"
    // before "apple", so comparing as variants is not a comparison by code.
    const Case cases[] = {
        {true, true, L"apple", L"APPLE", 0},    {true, true, L"apple", L"Banana", -1},
        {true, false, L"apple", L"Banana", -1}, {true, false, L"apple", L"APPLE", -1},
        {false, true, L"apple", L"APPLE", 0},   {false, true, L"apple", L"Banana", -1},
        {false, true, L"a_", L"aB", 1},  // upper-cased, then by code: '_' after 'B'
        {false, false, L"apple", L"APPLE", -1}, {false, false, L"Banana", L"apple", 1},  // as variants
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ansi) + std::to_string(c.caseInsensitive));
        RecordingController controller;
        TqxDataControllerOptions options;
        if (c.ansi) options.Include(optAnsiSort);
        if (c.caseInsensitive) options.Include(optCaseInsensitive);
        controller.SetOptions(options);
        const Integer result = controller.TextCompare(c.s1, c.s2);
        // Only the sign counts as the result, so any positive or negative number is folded to 1 or
        // -1 first.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(DataControllerSortingTest, AGroupedItemSortedToNoneStaysAscending) {
    auto controller = ControllerWith({Variant(2), Variant(1), Variant(3)});
    // Grouping comes first because the rule under test holds for an item that is part of the
    // grouping: soNone on it falls back to ascending, where an ungrouped item would return to
    // record order 0, 1, 2.
    controller->ChangeGroupIndex(0, 0);
    controller->ChangeSorting(0, soDescending);
    EXPECT_EQ(controller->GetItemSortOrder(0), soDescending);
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{2, 0, 1}));
    controller->ChangeSorting(0, soNone);
    EXPECT_EQ(controller->GetItemSortOrder(0), soAscending);
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{1, 0, 2}));
}

TEST(DataControllerSortingTest, AnInconsistentComparisonStaysInsideTheList) {
    const Integer count = 100000;
    std::vector<Integer> values(count);
    for (Integer i = 0; i < count; ++i) values[static_cast<size_t>(i)] = i;
    // A fixed seed makes the random answers the same on each run, so a failure can be repeated.
    // The unsigned arithmetic wraps by definition.
    unsigned state = 12345;
    // Both bounds are inclusive, hence count - 1. The comparison ignores its arguments and answers
    // -1, 0 or 1, so a scan that relies on meeting an equal element as its stop could run past
    // either end.
    qxQuickSort(values, 0, count - 1, [&](Integer, Integer) {
        state = state * 1103515245u + 12345u;
        return static_cast<Integer>((state >> 16) % 3) - 1;
    });
    // No order can be expected after random answers, but the list must still be a permutation.
    // Sorting a copy and finding i at place i shows that no value was lost or doubled.
    std::vector<Integer> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (Integer i = 0; i < count; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);

    // A consistent comparison over a list already in order (the deep case of a
    // one-sided recursion) still sorts it.
    std::vector<Integer> descending(count);
    for (Integer i = 0; i < count; ++i) descending[static_cast<size_t>(i)] = count - 1 - i;
    // Taking the difference of two tests gives -1, 0 or 1 and cannot overflow, as A - B could for
    // distant values.
    qxQuickSort(descending, 0, count - 1, [](Integer A, Integer B) { return (A > B) - (A < B); });
    EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end()));
}

TEST(DataControllerSortingTest, AComparisonHandlerThatChangesRecordsWaitsForOneMorePass) {
    auto controller = ControllerWith({Variant(3), Variant(1), Variant(2)});
    struct Changer : TObject {
        RecordingController* controller;
        bool changed = false;
        void Compare(TqxCustomDataController*, Integer, Integer, Integer, const Variant& V1, const Variant& V2,
                     Integer& ACompare) {
            if (!changed) {
                // Set before the record is touched, so a comparison started by the change or the
                // refresh cannot enter this branch again.
                changed = true;
                // Record 1 becomes the largest; a refresh asks for a reload.
                controller->SetValue(1, 0, Variant(10));
                controller->Refresh();
            }
            ACompare = CompareVariants(V1, V2);
        }
    } changer;
    changer.controller = controller.get();
    controller->OnCompare = TqxDataControllerCompareEvent(&changer, &Changer::Compare);
    controller->notices.clear();
    controller->ChangeSorting(0, soAscending);
    EXPECT_TRUE(changer.changed);
    // With record 1 now 10, the values are 3, 10, 2 and the order is 2, 0, 1. A list built from
    // the old values would read 1, 2, 0, so this shows that the change made in the middle of the
    // sort was taken in by a later pass.
    EXPECT_EQ(controller->RecordList(), (std::vector<Integer>{2, 0, 1}));
    // No change may stay pending once ChangeSorting has returned.
    EXPECT_EQ(controller->DataControllerInfo()->Changes(), 0);
}
