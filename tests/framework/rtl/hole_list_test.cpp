// THoleList: order, places and holes whatever leaves, for both ways of keeping places.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/rtl/hole_list.h"

namespace {

struct TItem {
    int id = 0;
    size_t place = 0;
};
struct TItemPlace {
    static size_t& Of(TItem* Item) { return Item->place; }
};
using TInItemList = THoleList<TItem, TPlaceInItem<TItem, TItemPlace>>;
using TIndexedList = THoleList<TItem, TPlaceIndex<TItem>>;

// Removal orders of Count items: indexes into the items as made.
std::vector<std::pair<std::string, std::vector<int>>> RemovalOrders(int Count) {
    std::vector<int> frontFirst, backFirst, everyOther, middleOut;
    for (int i = 0; i < Count; ++i) {
        frontFirst.push_back(i);
        backFirst.push_back(Count - 1 - i);
        everyOther.push_back(i * 2 % Count + (i * 2 >= Count ? 1 : 0));
        middleOut.push_back((Count / 2 + (i % 2 ? (i + 1) / 2 : -(i / 2))) % Count);
    }
    return {
        {"front first", frontFirst}, {"back first", backFirst}, {"every other", everyOther}, {"middle out", middleOut}};
}

template <class TList>
void ExpectItems(const TList& List, const std::vector<TItem*>& Expected) {
    ASSERT_EQ(List.Count(), Expected.size());
    std::vector<TItem*> seen;
    for (TItem* item : List) seen.push_back(item);
    EXPECT_EQ(seen, Expected);
    for (size_t i = 0; i < Expected.size(); ++i) {
        EXPECT_EQ(List.At(i), Expected[i]) << i;
        EXPECT_EQ(List.IndexOf(Expected[i]), i) << i;
        EXPECT_TRUE(List.Contains(Expected[i])) << i;
    }
}

// Items leave in several orders, the list read after each or only at the end:
// what stays keeps its order and its index, what left is not found, the holes
// never outnumber the items, and a newcomer is last.
template <class TList>
void CheckOrderAndPlaces() {
    // Below and above the count from which places are indexed.
    for (const int count : {5, 40}) {
        for (const auto& [name, order] : RemovalOrders(count)) {
            for (const bool readEach : {true, false}) {
                SCOPED_TRACE(std::to_string(count) + " " + name +
                             (readEach ? ", read after each" : ", read at the end"));
                std::vector<TItem> items(static_cast<size_t>(count));
                TList list;
                std::vector<TItem*> staying;
                for (int i = 0; i < count; ++i) {
                    items[static_cast<size_t>(i)].id = i;
                    list.Add(&items[static_cast<size_t>(i)]);
                    staying.push_back(&items[static_cast<size_t>(i)]);
                }
                // Three quarters leave.
                for (int step = 0; step < count * 3 / 4; ++step) {
                    TItem* leaving = &items[static_cast<size_t>(order[static_cast<size_t>(step)])];
                    staying.erase(std::find(staying.begin(), staying.end(), leaving));
                    EXPECT_TRUE(list.Remove(leaving));
                    EXPECT_FALSE(list.Remove(leaving));
                    EXPECT_FALSE(list.Contains(leaving));
                    EXPECT_LE(list.Slots() - list.Count(), list.Count());
                    EXPECT_TRUE(list.Slots() == 0 || list.Slot(list.Slots() - 1)) << "ends in a hole";
                    if (readEach) ExpectItems(list, staying);
                }
                ExpectItems(list, staying);
                EXPECT_EQ(list.Last(), staying.back());
                TItem newcomer{-1};
                list.Add(&newcomer);
                staying.push_back(&newcomer);
                ExpectItems(list, staying);
                // Taken from the end until none is left, last first.
                while (!list.Empty()) {
                    EXPECT_EQ(list.TakeLast(), staying.back());
                    staying.pop_back();
                }
                EXPECT_TRUE(staying.empty());
            }
        }
    }
}

TEST(HoleListTest, ItemsKeepTheirOrderAndIndexWhateverLeaves) {
    {
        SCOPED_TRACE("places in the items");
        CheckOrderAndPlaces<TInItemList>();
    }
    {
        SCOPED_TRACE("places indexed");
        CheckOrderAndPlaces<TIndexedList>();
    }
}

// A removal leaves a hole and moves nothing until the holes are half the list;
// TakeLast and Last pass over holes at the end.
TEST(HoleListTest, RemovalLeavesHolesUntilTheyAreHalfTheList) {
    std::vector<TItem> items(10);
    TInItemList list;
    for (TItem& item : items) list.Add(&item);
    list.Remove(&items[1]);
    list.Remove(&items[3]);
    EXPECT_EQ(list.Slots(), 10u);
    EXPECT_EQ(list.Slot(1), nullptr);
    EXPECT_EQ(list.Slot(4), &items[4]);  // not moved
    EXPECT_EQ(items[4].place, 4u);
    list.Remove(&items[5]);
    list.Remove(&items[7]);
    EXPECT_EQ(list.Slots(), 10u);
    list.Remove(&items[8]);  // five holes in ten: closed
    EXPECT_EQ(list.Slots(), 5u);
    EXPECT_EQ(items[9].place, 4u);
    ExpectItems(list, {&items[0], &items[2], &items[4], &items[6], &items[9]});

    // Holes before the last: TakeLast gives the last item and leaves none at the end.
    list.Remove(&items[4]);
    list.Remove(&items[6]);
    EXPECT_EQ(list.TakeLast(), &items[9]);
    EXPECT_EQ(list.Last(), &items[2]);
    EXPECT_EQ(list.Slots(), 2u);
}

// While places are kept, what a loop over them calls may remove and add items:
// the loop meets each item that stays, in its place, and the list is tidied after.
TEST(HoleListTest, KeptPlacesDoNotMoveWhileItemsLeave) {
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "places indexed" : "places in the items");
        std::vector<TItem> items(40);
        TItem late{99};
        auto run = [&](auto& list) {
            for (size_t i = 0; i < items.size(); ++i) {
                items[i].id = static_cast<int>(i);
                list.Add(&items[i]);
            }
            std::vector<int> met;
            {
                typename std::remove_reference_t<decltype(list)>::TKeepPlaces keep(list);
                for (size_t i = list.Slots(); i-- > 0;) {
                    TItem* item = list.Slot(i);
                    if (!item) continue;
                    met.push_back(item->id);
                    // Meeting 30 takes out every item below 30 but 0; a newcomer comes last.
                    if (item->id == 30) {
                        for (size_t k = 1; k < 30; ++k) list.Remove(&items[k]);
                        list.Add(&late);
                    }
                    EXPECT_EQ(list.Slots(), item->id == 30 || i < 30 ? 41u : 40u);
                }
            }
            std::vector<int> expected;
            for (int id = 39; id >= 30; --id) expected.push_back(id);
            expected.push_back(0);
            EXPECT_EQ(met, expected);
            // Tidied: the holes closed, the places right.
            std::vector<TItem*> staying{&items[0]};
            for (size_t k = 30; k < 40; ++k) staying.push_back(&items[k]);
            staying.push_back(&late);
            EXPECT_EQ(list.Slots(), list.Count());
            ExpectItems(list, staying);
        };
        if (indexed) {
            TIndexedList list;
            run(list);
        } else {
            TInItemList list;
            run(list);
        }
    }
}

// Inserted in the middle, the items after it move up and keep knowing where they are.
TEST(HoleListTest, InsertMovesTheRestUp) {
    std::vector<TItem> items(6);
    TInItemList list;
    for (size_t i = 0; i < 5; ++i) list.Add(&items[i]);
    list.Remove(&items[1]);
    list.Insert(2, &items[5]);
    ExpectItems(list, {&items[0], &items[2], &items[5], &items[3], &items[4]});
    list.Insert(list.Count(), &items[1]);
    ExpectItems(list, {&items[0], &items[2], &items[5], &items[3], &items[4], &items[1]});
}

}  // namespace
