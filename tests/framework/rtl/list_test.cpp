/*
 * Checks the pointer lists: item order after edits, the exact error for a bad index, the
 * notifications a list sends, and who frees the items. TList is tested with plain addresses, and a
 * derived class records what its Notify hook is told. TObjectList is tested with objects that log
 * their own destruction, which shows both what is freed and in which order. TInterfaceList gets
 * the same index checks with listeners that live on the stack.
 */
#include "framework/rtl/lists.h"

#include <gtest/gtest.h>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/interface_list.h"

namespace {

// Gives P six distinct non-null addresses. The numbers rise with the index so that the Sort
// comparison can read them through the pointers.
int values[6] = {0, 1, 2, 3, 4, 5};
void* P(int i) { return &values[i]; }

// Records notifications, as an owning list would act on them.
class RecordingList : public TList {
public:
    // Clears while this class's Notify is still in force; in the base destructor the call would no
    // longer reach it. The record is still alive at this point as well.
    ~RecordingList() override { Clear(); }
    std::vector<std::pair<void*, TListNotification>> seen;

protected:
    void Notify(void* item, TListNotification action) override { seen.emplace_back(item, action); }
};

std::vector<void*> ItemsOf(const TList& list) {
    std::vector<void*> items;
    for (Integer i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

TEST(ListTest, EditsKeepOrder) {
    TList list;
    EXPECT_EQ(list.Add(P(1)), 0);
    EXPECT_EQ(list.Add(P(3)), 1);
    list.Insert(1, P(2));
    list.Insert(0, P(0));
    // An index equal to the count, here 4, is allowed and appends.
    list.Insert(4, P(4));
    EXPECT_EQ(ItemsOf(list), (std::vector<void*>{P(0), P(1), P(2), P(3), P(4)}));
    EXPECT_EQ(list.IndexOf(P(3)), 3);
    EXPECT_EQ(list.IndexOf(P(5)), -1);
    EXPECT_EQ(list.First(), P(0));
    EXPECT_EQ(list.Last(), P(4));

    // The item is taken out and put back at index 4, so the others each move down by one.
    list.Move(0, 4);
    EXPECT_EQ(ItemsOf(list), (std::vector<void*>{P(1), P(2), P(3), P(4), P(0)}));
    // Leaves 0 2 3 4 1. Removing P(2) reports its old index 1, and deleting index 0 then leaves 3
    // 4 1.
    list.Exchange(0, 4);
    EXPECT_EQ(list.Remove(P(2)), 1);
    EXPECT_EQ(list.Remove(P(2)), -1);
    list.Delete(0);
    EXPECT_EQ(ItemsOf(list), (std::vector<void*>{P(3), P(4), P(1)}));

    // The list becomes 3, null, 1, null; Pack drops the nulls and keeps the order of the rest.
    list.SetItems(1, nullptr);
    list.Add(nullptr);
    list.Pack();
    EXPECT_EQ(ItemsOf(list), (std::vector<void*>{P(3), P(1)}));

    list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
    EXPECT_EQ(ItemsOf(list), (std::vector<void*>{P(1), P(3)}));

    list.SetCapacity(100);
    EXPECT_GE(list.Capacity(), 100);
    // Growing from two items to four fills the new places with null.
    list.SetCount(4);
    EXPECT_EQ(list[3], nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ListTest, BadIndexesRaiseListError) {
    TList list;
    list.Add(P(0));
    // The list holds one item. Insert accepts index 1 as an append, so 2 is its first bad index,
    // while Move needs an existing target and already fails at 1. A capacity of 0 is refused
    // because it is below the count, and Last on an empty list asks for index -1.
    const std::vector<std::pair<std::function<void()>, const wchar_t*>> cases = {
        {[&] { list.Items(1); }, L"List index out of bounds (1)"},
        {[&] { list.Items(-1); }, L"List index out of bounds (-1)"},
        {[&] { list.Delete(5); }, L"List index out of bounds (5)"},
        {[&] { list.Insert(2, P(1)); }, L"List index out of bounds (2)"},
        {[&] { list.Exchange(0, 3); }, L"List index out of bounds (3)"},
        {[&] { list.Move(0, 1); }, L"List index out of bounds (1)"},
        {[&] { list.SetCount(-2); }, L"List count out of bounds (-2)"},
        {[&] { list.SetCapacity(0); }, L"List capacity out of bounds (0)"},
        {[&] { TList().Last(); }, L"List index out of bounds (-1)"},
    };
    for (const auto& [action, message] : cases) {
        try {
            action();
            ADD_FAILURE() << "no error for " << ToUtf8(message);
        } catch (const EListError& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
    // None of the refused calls changed the list.
    EXPECT_EQ(list.Count(), 1);
}

TEST(ListTest, NotifiesAddDeleteAndExtract) {
    RecordingList list;
    list.Add(P(1));
    list.Add(P(2));
    list.Add(P(3));
    EXPECT_EQ(list.Extract(P(2)), P(2));
    // The item is already gone, so the result is null and no second notification is sent.
    EXPECT_EQ(list.Extract(P(2)), nullptr);
    list.Remove(P(1));
    // Replacing reports the old item as deleted before the new one as added.
    list.SetItems(0, P(4));
    list.Clear();
    using N = std::pair<void*, TListNotification>;
    EXPECT_EQ(list.seen, (std::vector<N>{{P(1), lnAdded},
                                         {P(2), lnAdded},
                                         {P(3), lnAdded},
                                         {P(2), lnExtracted},
                                         {P(1), lnDeleted},
                                         {P(3), lnDeleted},
                                         {P(4), lnAdded},
                                         {P(4), lnDeleted}}));
}

// Records its own destruction.
class Tracked : public TObject {
public:
    // Keeps a reference, so the vector must outlive the object; the test declares it first.
    explicit Tracked(std::vector<int>& freed, int id) : freed_(freed), id_(id) {}
    ~Tracked() override { freed_.push_back(id_); }

private:
    std::vector<int>& freed_;
    int id_;
};

TEST(ListTest, ObjectListFreesWhatItDeletes) {
    std::vector<int> freed;
    {
        TObjectList list;
        auto* kept = new Tracked(freed, 2);
        for (int id = 1; id <= 5; ++id) list.Add(id == 2 ? kept : new Tracked(freed, id));
        // Frees 1 and leaves 2 3 4 5, which puts id 4 at index 2 for the next line.
        list.Delete(0);
        list.Remove(list[2]);  // id 4
        // Extracting hands the object back without freeing it, so the test has to delete it itself
        // further down.
        EXPECT_EQ(list.Extract(kept), kept);
        list.SetItems(0, new Tracked(freed, 6));  // replaces id 3
        EXPECT_EQ(freed, (std::vector<int>{1, 4, 3}));
        delete kept;
        freed.clear();
    }
    // The list held 6 and 5 in that order when it went out of scope.
    EXPECT_EQ(freed, (std::vector<int>{5, 6}));  // last first

    freed.clear();
    Tracked a(freed, 7);
    {
        // With false the list does not own its items. That is essential here, because the object
        // is on the stack and must not be deleted.
        TObjectList borrowed(false);
        borrowed.Add(&a);
        borrowed.Clear();
    }
    EXPECT_TRUE(freed.empty());
}

}  // namespace

namespace {
struct IListener {
    virtual ~IListener() = default;
    virtual void Heard() = 0;
};
struct TListener : IListener {
    int heard = 0;
    void Heard() override { ++heard; }
};
}  // namespace

TEST(ListTest, InterfaceListKeepsOrderAndChecksIndexes) {
    TListener a, b, c;
    TInterfaceList<IListener> list;
    EXPECT_EQ(0, list.Add(&a));
    EXPECT_EQ(1, list.Add(&c));
    list.Insert(1, &b);
    EXPECT_EQ(1, list.IndexOf(&b));
    EXPECT_EQ(&a, list.First());
    EXPECT_EQ(&c, list.Last());
    for (IListener* listener : list.Snapshot()) listener->Heard();
    EXPECT_EQ(1, a.heard);
    EXPECT_EQ(1, b.heard);
    EXPECT_EQ(1, c.heard);
    // Returns the index the item had; the second try finds nothing and gives -1.
    EXPECT_EQ(2, list.Remove(&c));
    EXPECT_EQ(-1, list.Remove(&c));
    list.Exchange(0, 1);
    EXPECT_EQ(&b, list.Items(0));
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Insert(5, &c), EListError);
    list.Lock();
    // Delete has to work while the calling thread already holds the list's lock.
    list.Delete(0);
    list.Unlock();
    EXPECT_EQ(1, list.Count());
    list.Clear();
    EXPECT_EQ(0, list.Count());
}
