#include <gtest/gtest.h>

#include "framework/rtl/properties.h"
#include "tests/framework/rtl/test_classes.h"

namespace {

// Records what it is told and whether its owner was already marked as being freed.
class TTestWatcher : public TComponent {
    QV_CLASS(TTestWatcher, TComponent)
public:
    explicit TTestWatcher(TComponent* AOwner) : TComponent(AOwner) { ++LifeCount::created; }
    ~TTestWatcher() override {
        ++LifeCount::destroyed;
        if (destroyedOrder) destroyedOrder->push_back(Name());
        delete victim;
        for (int i = 0; i < ComponentCount(); ++i)
            if (childrenMarked && !Components(i)->ComponentState().Contains(csDestroying)) *childrenMarked = false;
    }
    std::vector<std::pair<TComponent*, TOperation>> told;
    std::vector<TComponent*>* heard = nullptr;  // gets this watcher each time it is told
    std::vector<String>* destroyedOrder = nullptr;
    bool* childrenMarked = nullptr;  // cleared when a child is not yet marked in our destructor
    TComponent* victim = nullptr;    // freed in our destructor, as an object frees one it made

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        told.emplace_back(AComponent, Operation);
        if (heard) heard->push_back(this);
    }
};

}  // namespace

QV_DEFINE_CLASS(TTestWatcher) {}

namespace {

TEST(ComponentTest, OwnerFreesOwnedComponentsLastFirstExactlyOnce) {
    LifeCount::Reset();
    std::vector<String> order;
    bool childrenMarked = true;
    {
        auto* owner = new TTestWatcher(nullptr);
        owner->childrenMarked = &childrenMarked;
        for (const wchar_t* name : {L"A", L"B", L"C"}) {
            auto* c = new TTestWatcher(owner);
            c->SetName(name);
            c->destroyedOrder = &order;
        }
        auto* grandChild = new TTestWatcher(owner->FindComponent(L"b"));
        grandChild->SetName(L"B1");
        grandChild->destroyedOrder = &order;
        ASSERT_EQ(owner->ComponentCount(), 3);
        EXPECT_EQ(owner->Components(0)->Name(), L"A");
        EXPECT_EQ(owner->Components(2)->ComponentIndex(), 2);
        EXPECT_THROW(owner->Components(3), EListError);

        // One freed alone leaves its owner's list.
        delete owner->FindComponent(L"A");
        EXPECT_EQ(owner->ComponentCount(), 2);
        EXPECT_EQ(owner->FindComponent(L"A"), nullptr);
        delete owner;
    }
    EXPECT_EQ(order, (std::vector<String>{L"A", L"C", L"B", L"B1"}));  // a destructor body runs before the owned go
    EXPECT_TRUE(childrenMarked);  // `delete` marks the tree csDestroying before any destructor runs
    EXPECT_EQ(LifeCount::created, 5);
    EXPECT_EQ(LifeCount::destroyed, 5);
}

TEST(ComponentTest, ASiblingFreedWhileTheOwnerIsFreedGoesOnceAndIsHeardOf) {
    LifeCount::Reset();
    std::vector<String> order;
    TTestWatcher outside(nullptr);
    std::vector<TComponent*> heardOf;
    {
        auto* owner = new TTestWatcher(nullptr);
        std::vector<TTestWatcher*> made;
        for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E", L"F"}) {
            made.push_back(new TTestWatcher(owner));
            made.back()->SetName(name);
            made.back()->destroyedOrder = &order;
        }
        made[5]->victim = made[1];  // F, freed first, frees B from the middle of the list
        made[3]->victim = made[2];  // D frees C, the next in line
        outside.FreeNotification(made[1]);
        outside.FreeNotification(made[3]);
        heardOf = {made[1], made[3]};
        outside.told.clear();
        delete owner;
    }
    EXPECT_EQ(order, (std::vector<String>{L"F", L"B", L"E", L"D", L"C", L"A"}));
    EXPECT_EQ(LifeCount::created, 8);
    EXPECT_EQ(LifeCount::destroyed, 7);
    // Told of each it asked about, in the order they went; nothing left to tell.
    ASSERT_EQ(outside.told.size(), 2u);
    EXPECT_EQ(outside.told[0], std::make_pair(heardOf[0], opRemove));
    EXPECT_EQ(outside.told[1], std::make_pair(heardOf[1], opRemove));
    EXPECT_FALSE(outside.ComponentState().Contains(csFreeNotification));
}

// Components leave an owner of many in several orders, freed, removed or moved
// to another owner, its list read after each or only at the end: what stays
// keeps its order and knows its index, names are found, a newcomer is last.
TEST(ComponentTest, OwnedListKeepsItsOrderWhateverLeavesAndWhenItIsRead) {
    constexpr int kCount = 40;  // above the count from which names are indexed
    std::vector<int> frontFirst, backFirst, everyOther, middleOut;
    for (int i = 0; i < kCount; ++i) {
        frontFirst.push_back(i);
        backFirst.push_back(kCount - 1 - i);
        everyOther.push_back(i * 2 % kCount + (i * 2 >= kCount ? 1 : 0));
        middleOut.push_back((kCount / 2 + (i % 2 ? (i + 1) / 2 : -(i / 2))) % kCount);
    }
    const struct {
        const char* name;
        const std::vector<int>& order;
    } orders[] = {
        {"front first", frontFirst}, {"back first", backFirst}, {"every other", everyOther}, {"middle out", middleOut}};
    auto name = [](int AIndex) { return L"C" + std::to_wstring(AIndex); };
    for (const auto& o : orders) {
        for (const bool readEach : {true, false}) {
            SCOPED_TRACE(std::string(o.name) + (readEach ? ", read after each" : ", read at the end"));
            TComponent owner(nullptr);
            TComponent other(nullptr);
            std::vector<TComponent*> staying, moved;
            for (int i = 0; i < kCount; ++i) {
                staying.push_back(new TComponent(&owner));
                staying.back()->SetName(name(i));
            }
            const std::vector<TComponent*> made = staying;
            auto check = [&] {
                ASSERT_EQ(owner.ComponentCount(), static_cast<int>(staying.size()));
                for (size_t i = 0; i < staying.size(); ++i) {
                    EXPECT_EQ(owner.Components(static_cast<int>(i)), staying[i]) << i;
                    EXPECT_EQ(staying[i]->ComponentIndex(), static_cast<int>(i));
                }
            };
            // Three quarters leave, in turn freed, removed and moved.
            for (int step = 0; step < kCount * 3 / 4; ++step) {
                const int index = o.order[static_cast<size_t>(step)];
                TComponent* leaving = made[static_cast<size_t>(index)];
                staying.erase(std::find(staying.begin(), staying.end(), leaving));
                if (step % 3 == 0) {
                    delete leaving;
                } else if (step % 3 == 1) {
                    owner.RemoveComponent(leaving);
                    delete leaving;
                } else {
                    other.InsertComponent(leaving);
                    moved.push_back(leaving);
                }
                EXPECT_EQ(owner.FindComponent(name(index)), nullptr);
                if (readEach) check();
            }
            check();
            for (size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(other.Components(static_cast<int>(i)), moved[i]);
            for (TComponent* c : staying) EXPECT_EQ(owner.FindComponent(c->Name()), c);
            auto* newcomer = new TComponent(&owner);
            staying.push_back(newcomer);
            check();
        }
    }
}

TEST(ComponentTest, OwnerTreeHearsOfInsertAndRemove) {
    TTestWatcher owner(nullptr);
    auto* first = new TTestWatcher(&owner);
    auto* second = new TTestWatcher(&owner);
    EXPECT_EQ(owner.told.size(), 2u);
    ASSERT_EQ(first->told.size(), 1u);  // the sibling created after it
    EXPECT_EQ(first->told[0], std::make_pair(static_cast<TComponent*>(second), opInsert));
    owner.told.clear();
    first->told.clear();
    delete second;
    ASSERT_EQ(owner.told.size(), 1u);
    EXPECT_EQ(owner.told[0].second, opRemove);
    ASSERT_EQ(first->told.size(), 1u);
    EXPECT_EQ(first->told[0].second, opRemove);

    // Moving to another owner.
    TTestWatcher other(nullptr);
    other.InsertComponent(first);
    EXPECT_EQ(first->Owner(), &other);
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(other.ComponentCount(), 1);
}

TEST(ComponentTest, ComponentsWithoutSiblingNotificationsHearOnlyOfTheirOwn) {
    TTestWatcher owner(nullptr);
    auto* quiet = new TTestWatcher(&owner);
    quiet->SetSiblingNotifications(false);
    auto* first = new TTestWatcher(&owner);
    auto* second = new TTestWatcher(&owner);
    EXPECT_TRUE(quiet->told.empty());
    EXPECT_EQ(first->told.size(), 1u);
    EXPECT_EQ(owner.told.size(), 3u);  // the owner hears of its own always

    // What it owns still hears of its siblings; free notification still reaches it.
    auto* child = new TTestWatcher(quiet);
    auto* grandChild = new TTestWatcher(quiet);
    EXPECT_EQ(child->told.size(), 1u);
    EXPECT_EQ(quiet->told.size(), 2u);
    quiet->told.clear();
    quiet->FreeNotification(second);
    delete second;
    ASSERT_EQ(quiet->told.size(), 1u);
    EXPECT_EQ(quiet->told[0], std::make_pair(static_cast<TComponent*>(second), opRemove));
    EXPECT_EQ(first->told.size(), 2u);

    // Turned on again it takes its place: the owner tells the newest first.
    quiet->SetSiblingNotifications(true);
    std::vector<TComponent*> heard;
    for (TTestWatcher* w : {quiet, first, child, grandChild}) {
        w->told.clear();
        w->heard = &heard;
    }
    auto* third = new TTestWatcher(&owner);
    EXPECT_EQ(heard, (std::vector<TComponent*>{first, grandChild, child, quiet}));
    ASSERT_EQ(quiet->told.size(), 1u);
    EXPECT_EQ(quiet->told[0].first, third);
    EXPECT_EQ(first->told.size(), 1u);
    EXPECT_EQ(child->told.size(), 1u);  // passed on by its owner again
    EXPECT_EQ(grandChild->told.size(), 1u);
}

TEST(ComponentTest, OwnerOfManyFindsThemByName) {
    // Below and above the count from which an owner indexes the names.
    for (int count : {3, 100}) {
        SCOPED_TRACE(count);
        TComponent owner(nullptr);
        std::vector<TComponent*> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(new TComponent(&owner));
            if (i != 1) made.back()->SetName(L"Item" + std::to_wstring(i));
        }
        EXPECT_EQ(owner.FindComponent(L"ITEM2"), made[2]);
        EXPECT_EQ(owner.FindComponent(L"item" + std::to_wstring(count - 1)), made.back());
        EXPECT_EQ(owner.FindComponent(L"Item1"), nullptr);
        EXPECT_EQ(owner.FindComponent(L""), nullptr);
        EXPECT_THROW(made[1]->SetName(L"iTEM0"), EComponentError);
        auto* clash = new TComponent(nullptr);
        clash->SetName(L"ITEM0");
        EXPECT_THROW(owner.InsertComponent(clash), EComponentError);
        EXPECT_EQ(clash->Owner(), nullptr);
        delete clash;

        // Renamed, unnamed, freed, moved away and brought back.
        made[2]->SetName(L"Renamed");
        EXPECT_EQ(owner.FindComponent(L"Item2"), nullptr);
        EXPECT_EQ(owner.FindComponent(L"renamed"), made[2]);
        made[1]->SetName(L"Item2");
        EXPECT_EQ(owner.FindComponent(L"item2"), made[1]);
        made[0]->SetName(L"");
        EXPECT_EQ(owner.FindComponent(L"Item0"), nullptr);
        delete made[1];
        EXPECT_EQ(owner.FindComponent(L"Item2"), nullptr);
        TComponent other(nullptr);
        other.InsertComponent(made[2]);
        EXPECT_EQ(owner.FindComponent(L"Renamed"), nullptr);
        EXPECT_EQ(other.FindComponent(L"Renamed"), made[2]);
        owner.InsertComponent(made[2]);
        EXPECT_EQ(owner.FindComponent(L"RENAMED"), made[2]);
        EXPECT_EQ(owner.Components(owner.ComponentCount() - 1), made[2]);
    }
}

TEST(ComponentTest, FreeNotificationClearsReferencesBothWays) {
    LifeCount::Reset();
    TComponent form(nullptr);
    auto* a = new TTestWidget(&form);
    auto* b = new TTestWidget(nullptr);  // in no tree: only free notification tells a
    a->SetBuddy(b);
    b->SetBuddy(a);
    EXPECT_TRUE(b->ComponentState().Contains(csFreeNotification));
    delete b;
    EXPECT_EQ(a->Buddy(), nullptr);
    auto* c = new TTestWidget(nullptr);
    c->SetBuddy(a);
    delete a;  // c must not keep a dangling reference
    EXPECT_EQ(c->Buddy(), nullptr);
    // Dropping the reference ends the notification: nothing touches c later.
    auto* d = new TTestWidget(nullptr);
    c->SetBuddy(d);
    c->SetBuddy(nullptr);
    delete d;
    delete c;
    EXPECT_EQ(LifeCount::created, LifeCount::destroyed);
}

// However many asked to be told of a component's end, those still asking are
// told, each once, the last that asked first.
TEST(ComponentTest, ThoseAskingToBeToldHearOfTheEndLastAskedFirst) {
    // Below and above the count from which their places are indexed.
    for (int count : {5, 40}) {
        SCOPED_TRACE(count);
        auto* target = new TTestWatcher(nullptr);
        std::vector<TTestWatcher*> watchers;
        std::vector<TComponent*> heard;
        for (int i = 0; i < count; ++i) {
            watchers.push_back(new TTestWatcher(nullptr));
            watchers.back()->heard = &heard;
            watchers.back()->FreeNotification(target);
            target->FreeNotification(watchers.back());  // asked both ways already: no second entry
        }
        // Every third stops asking, the next is freed, the one after stays.
        std::vector<TComponent*> expected;
        for (int i = 0; i < count; ++i) {
            if (i % 3 == 0) {
                watchers[i]->RemoveFreeNotification(target);
            } else if (i % 3 == 1) {
                delete watchers[i];
                watchers[i] = nullptr;
            }
        }
        for (int i = count; i-- > 0;)
            if (i % 3 == 2) expected.push_back(watchers[i]);
        delete target;
        EXPECT_EQ(heard, expected);
        for (TTestWatcher* w : watchers) {
            if (!w) continue;
            EXPECT_FALSE(w->ComponentState().Contains(csFreeNotification));
            delete w;
        }
    }
}

TEST(ComponentTest, NamesAreIdentifiersUniqueAmongSiblings) {
    TTestForm form(nullptr);
    auto* a = new TTestWidget(&form);
    auto* b = new TTestWidget(&form);
    a->SetName(L"Edit1");
    const struct {
        const wchar_t* name;
        const wchar_t* message;
    } bad[] = {
        {L"1Edit", L"'1Edit' is not a valid component name"},
        {L"Edit 2", L"'Edit 2' is not a valid component name"},
        {L"edit1", L"A component named edit1 already exists"},
    };
    for (const auto& c : bad) {
        try {
            b->SetName(c.name);
            ADD_FAILURE() << ToUtf8(c.name);
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(b->Name(), L"");
    b->SetName(L"_Edit2");
    a->SetName(L"EDIT1");  // renaming itself is no clash
    EXPECT_EQ(form.FindComponent(L"edit1"), a);
    TTestWidget loose(nullptr);
    loose.SetName(L"EDIT1");  // no owner, no clash

    // A published field of the owner follows the component of its name.
    b->SetName(L"Button1");
    EXPECT_EQ(form.Button1, b);
    b->SetName(L"Button2");
    EXPECT_EQ(form.Button1, nullptr);
    b->SetName(L"Button1");
    delete b;
    EXPECT_EQ(form.Button1, nullptr);
    EXPECT_EQ(a->GetNamePath(), L"EDIT1");
}

}  // namespace
