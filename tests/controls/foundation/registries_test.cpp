// Class registries, width distribution, object links and free notification.
#include "controls/foundation/class_registries.h"
#include "controls/foundation/shared_classes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// TRegA, TRegB and TRegC form one line of descent, which the ancestor and descendant lookups need,
// while TRegOther comes straight from TObject and so is related to none of them.
class TRegA : public TObject {
    QV_CLASS(TRegA, TObject)
};
class TRegB : public TRegA {
    QV_CLASS(TRegB, TRegA)
};
class TRegC : public TRegB {
    QV_CLASS(TRegC, TRegB)
};
class TRegOther : public TObject {
    QV_CLASS(TRegOther, TObject)
};
// The view classes are siblings with no descent between them. The tests compare only their
// identity, to tell which registration answered.
class TViewA : public TObject {
    QV_CLASS(TViewA, TObject)
};
class TViewB : public TObject {
    QV_CLASS(TViewB, TObject)
};
class TViewOther : public TObject {
    QV_CLASS(TViewOther, TObject)
};

}  // namespace

// The unnamed namespace is closed here and reopened below. Its classes can still be named, because
// its members are visible in the enclosing scope.
QV_DEFINE_CLASS(TRegA) {}
QV_DEFINE_CLASS(TRegB) {}
QV_DEFINE_CLASS(TRegC) {}
QV_DEFINE_CLASS(TRegOther) {}
QV_DEFINE_CLASS(TViewA) {}
QV_DEFINE_CLASS(TViewB) {}
QV_DEFINE_CLASS(TViewOther) {}

namespace {

TClass A() { return TRegA::StaticClass(); }
TClass B() { return TRegB::StaticClass(); }
TClass C() { return TRegC::StaticClass(); }

// Copies the item classes in index order, so that one comparison checks both the number of entries
// and their order.
std::vector<TClass> ItemClasses(const TqxRegisteredClassList& list) {
    std::vector<TClass> result;
    for (Integer i = 0; i < list.Count(); ++i) result.push_back(list.Items(i).ItemClass);
    return result;
}

TEST(RegisteredClassList, DescendantsComeAfterTheirAncestorsWhateverTheOrderOfRegistration) {
    TqxRegisteredClassList ancestorFirst;
    ancestorFirst.Register(A(), TViewA::StaticClass());
    ancestorFirst.Register(TRegOther::StaticClass(), TViewOther::StaticClass());
    ancestorFirst.Register(B(), TViewB::StaticClass());
    // B was registered last but stands directly behind its ancestor A, which pushes the unrelated
    // class from index 1 to 2.
    EXPECT_EQ(ItemClasses(ancestorFirst), (std::vector<TClass>{A(), B(), TRegOther::StaticClass()}));

    TqxRegisteredClassList descendantFirst;
    descendantFirst.Register(B(), TViewB::StaticClass());
    descendantFirst.Register(A(), TViewA::StaticClass());
    EXPECT_EQ(ItemClasses(descendantFirst), (std::vector<TClass>{A(), B()}));

    for (auto* list : {&ancestorFirst, &descendantFirst}) {
        Integer index = -1;
        // C itself is not registered. Both A at index 0 and B at index 1 are ancestors of it, so
        // the answer B shows that the nearest ancestor wins, not the first match.
        ASSERT_TRUE(list->Find(C(), index));
        EXPECT_EQ(list->Items(index).ItemClass, B());
        EXPECT_EQ(list->GetClass(C()), TViewB::StaticClass());
        EXPECT_EQ(list->GetClass(A()), TViewA::StaticClass());
    }
}

TEST(RegisteredClassList, FindWithoutAncestorNotesTheFirstDescendant) {
    TqxRegisteredClassList list;
    list.Register(TRegOther::StaticClass(), TViewOther::StaticClass());
    list.Register(C(), TViewB::StaticClass());
    list.Register(B(), TViewB::StaticClass());
    Integer index = -1;
    // The list holds the unrelated class, B, C, since B goes in before its descendant C. None of
    // them is A or an ancestor of A, so Find fails, yet it still sets the index.
    EXPECT_FALSE(list.Find(A(), index));
    EXPECT_EQ(index, 1);  // B, the first descendant from the start
    EXPECT_EQ(list.GetClass(TViewA::StaticClass()), nullptr);
}

TEST(RegisteredClassList, UnregisterRemovesEveryEntryOfExactlyThatPair) {
    TqxRegisteredClassList list;
    list.Register(A(), TViewA::StaticClass());
    list.Register(A(), TViewB::StaticClass());
    list.Register(A(), TViewA::StaticClass());
    list.Unregister(A(), TViewA::StaticClass());
    // Both A/TViewA entries went in one call, so duplicates are stored, not merged. The assertion
    // stops the test before an empty list could be indexed.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).RegisteredClass, TViewB::StaticClass());
    // B descends from A and the view matches the entry that is left, but removal does not go by
    // descent, so nothing is removed.
    list.Unregister(B(), TViewB::StaticClass());
    EXPECT_EQ(list.Count(), 1);
}

TEST(RegisteredClasses, KeepsOneEntryPerClassAndSortsByTheNameBeforeTheBar) {
    TqxRegisteredClasses registry;
    registry.Register(A(), L"TextEdit|Represents a single line text editor");
    registry.Register(B(), L"memo|Represents an edit control that allows editing memo data");
    // A second registration of A is dropped and the first description stays, as the text at index
    // 2 shows after sorting.
    registry.Register(A(), L"Again|ignored");
    registry.Register(C(), L"Button");
    ASSERT_EQ(registry.Count(), 3);
    EXPECT_EQ(registry.Classes(0), A());  // registration order while not sorted

    // The order ignores case: by character codes the lower-case "memo" would come after
    // "TextEdit".
    registry.SetSorted(true);
    EXPECT_EQ(registry.GetDescriptionName(0), L"Button");
    EXPECT_EQ(registry.GetDescriptionName(1), L"memo");
    EXPECT_EQ(registry.Descriptions(2), L"TextEdit|Represents a single line text editor");

    registry.Register(TRegOther::StaticClass(), L"Calc|Represents a calculator");
    EXPECT_EQ(registry.IndexOfClass(TRegOther::StaticClass()), 1);  // placed by name while sorted

    registry.Unregister(B());
    EXPECT_EQ(registry.IndexOfClass(B()), -1);
    EXPECT_EQ(registry.Count(), 3);
}

TEST(RegisteredClasses, EntersClassesForStreamingOnlyWhenCreatedSo) {
    // The table behind GetClass outlives a single test, so the class is taken out first to make
    // the null check meaningful, and again at the end to leave no trace.
    UnRegisterClass(TRegOther::StaticClass());
    TqxRegisteredClasses plain;
    plain.Register(TRegOther::StaticClass(), L"Other");
    EXPECT_EQ(GetClass(L"TRegOther"), nullptr);

    TqxRegisteredClasses streaming(true);
    streaming.Register(TRegOther::StaticClass(), L"Other");
    EXPECT_EQ(GetClass(L"TRegOther"), TRegOther::StaticClass());
    UnRegisterClass(TRegOther::StaticClass());
}

TEST(AutoWidthObject, SharesTheWidthWithCumulativeRoundingAndPinsAtMinimumWidths) {
    struct Case {
        std::vector<TqxAutoWidthItem> items;
        Integer available;
        std::vector<Integer> expected;
    };
    // In each item the second value fixes the width, the third is the minimum and the fourth the
    // starting width. In the first case the right edges 66.67, 133.33 and 200 round to 67, 133 and
    // 200, giving 67, 66, 67. In the second, a share of 66.67 is below the minimum 80, so that
    // item takes 80 and the others split 120. In the last, the fixed item leaves 60 unused.
    const Case cases[] = {
        {{{-1, false, 0, 100}, {-1, false, 0, 100}, {-1, false, 0, 100}}, 200, {67, 66, 67}},
        {{{-1, false, 80, 100}, {-1, false, 0, 100}, {-1, false, 0, 100}}, 200, {80, 60, 60}},
        {{{-1, true, 0, 50}, {-1, false, 0, 100}, {-1, false, 0, 100}}, 250, {50, 100, 100}},
        {{{-1, false, 0, 10}, {-1, false, 0, 30}}, 80, {20, 60}},
        {{{-1, true, 0, 40}}, 100, {40}},
    };
    for (const Case& c : cases) {
        TqxAutoWidthObject object(static_cast<Integer>(c.items.size()));
        object.AvailableWidth = c.available;
        // AddItem returns the slot to fill. The items and the available width must be in place
        // before Calculate.
        for (const auto& item : c.items) *object.AddItem() = item;
        object.Calculate();
        std::vector<Integer> widths;
        for (Integer i = 0; i < object.GetCount(); ++i) widths.push_back(object.GetItem(i)->AutoWidth);
        EXPECT_EQ(widths, c.expected) << "available " << c.available;
    }
}

TEST(ObjectLinks, ALinkTellsThatItsObjectWasDestroyedWhileItsHolderStillFreesIt) {
    // Links made elsewhere may still be counted, so the test compares with this starting value
    // instead of zero.
    const int before = qxObjectLinkCount();
    auto* component = new TqxComponent(nullptr);
    TqxObjectLink* first = qxAddObjectLink(component);
    TqxObjectLink* second = qxAddObjectLink(component);
    TqxObjectLink* other = qxAddObjectLink(nullptr);
    EXPECT_EQ(first->Ref, component);
    // Destroying the component clears Ref in both links but does not free them; each is still
    // removed by its own call below.
    delete component;
    EXPECT_EQ(first->Ref, nullptr);
    EXPECT_EQ(second->Ref, nullptr);
    qxRemoveObjectLink(first);
    qxRemoveObjectLink(second);
    qxRemoveObjectLink(other);
    EXPECT_EQ(qxObjectLinkCount(), before);
}

class TFreeWatcher : public TObject {
public:
    // Stores the address only, since the component is on its way out when this is called.
    void Freed(TComponent* AComponent) { freed.push_back(AComponent); }
    std::vector<TComponent*> freed;
};

TEST(FreeNotificator, FiresForWatchedComponentsOnlyAndIgnoresNil) {
    // Declared before the notificator, so it is destroyed after it and the event's target outlives
    // the event's holder.
    TFreeWatcher watcher;
    TqxFreeNotificator notificator(nullptr);
    notificator.OnFreeNotification = TEvent<void(TComponent*)>(&watcher, &TFreeWatcher::Freed);
    auto* watched = new TComponent(nullptr);
    auto* cancelled = new TComponent(nullptr);
    notificator.AddSender(watched);
    notificator.AddSender(cancelled);
    notificator.AddSender(nullptr);
    notificator.RemoveSender(cancelled);
    notificator.RemoveSender(nullptr);
    delete cancelled;
    EXPECT_TRUE(watcher.freed.empty());
    delete watched;
    // The component is gone by now: its address may be compared, but nothing may be read through
    // it.
    EXPECT_EQ(watcher.freed, std::vector<TComponent*>{watched});
}

TEST(SharedRoutines, MidValueFloorsAndSubstitutionKeepsTheText) {
    EXPECT_EQ(qxMidValue(3, 4), 3);
    // The half of -7 is -3.5, which floors to -4, where plain integer division would give -3.
    EXPECT_EQ(qxMidValue(-3, -4), -4);
    EXPECT_EQ(qxMidValue(-1, 0), -1);
    EXPECT_EQ(qxMidValue(0, 0), 0);
    // Starts with other text, so the check proves that the result was overwritten.
    String result = L"x";
    SubstituteResourceString(L"Invalid input value", result);
    EXPECT_EQ(result, L"Invalid input value");
    TComponent owner(nullptr);
    TqxInterfacedPersistent persistent(&owner);
    EXPECT_EQ(GetPersistentOwner(&persistent), &owner);
}

}  // namespace
