/*
 * Checks an owned collection through the test widget's Items: order and IDs, change reports, and
 * copying. Items are created by the collection and leave it by Delete, by their own destructor or
 * by SetCollection(nullptr). The counter updates and the list notifications record what the
 * collection reports, so tests reset them before the step they measure.
 */
#include <gtest/gtest.h>

#include "tests/framework/rtl/test_classes.h"

namespace {

// Reads the captions in index order, so one comparison checks both order and count.
std::vector<String> Captions(TTestItems* items) {
    std::vector<String> captions;
    for (int i = 0; i < items->Count(); ++i) captions.push_back(items->Items(i)->Caption());
    return captions;
}

TEST(CollectionTest, AddInsertMoveDeleteKeepOrderAndIDs) {
    TTestWidget widget(nullptr);
    TTestItems* items = widget.Items();
    for (const wchar_t* caption : {L"a", L"b", L"c"}) static_cast<TTestItem*>(items->Add())->SetCaption(caption);
    auto* inserted = static_cast<TTestItem*>(items->Insert(1));
    inserted->SetCaption(L"x");
    EXPECT_EQ(Captions(items), (std::vector<String>{L"a", L"x", L"b", L"c"}));
    // IDs follow creation, not position: a, b and c took 0 to 2, so the item inserted at index 1
    // gets 3.
    EXPECT_EQ(inserted->ID(), 3);
    EXPECT_EQ(inserted->Index(), 1);
    EXPECT_EQ(inserted->Collection(), items);
    EXPECT_EQ(static_cast<TTestItem*>(items->FindItemID(2))->Caption(), L"c");

    // The new index is the final position, counted after the item has been taken out.
    items->Items(0)->SetIndex(3);
    EXPECT_EQ(Captions(items), (std::vector<String>{L"x", L"b", L"c", L"a"}));
    items->Items(3)->SetIndex(99);  // past the end: stays last
    EXPECT_EQ(Captions(items), (std::vector<String>{L"x", L"b", L"c", L"a"}));
    items->Delete(1);
    // Delete(1) took b; destroying x directly must also take it out of the list, leaving c and a.
    delete items->Items(0);
    EXPECT_EQ(Captions(items), (std::vector<String>{L"c", L"a"}));
    EXPECT_THROW(items->Items(2), EListError);
    auto* next = items->Add();
    EXPECT_EQ(next->ID(), 4);  // IDs are never reused
    items->Clear();
    EXPECT_EQ(items->Count(), 0);
}

TEST(CollectionTest, ChangesAreReportedOnceOutsideUpdates) {
    TTestWidget widget(nullptr);
    TTestItems* items = widget.Items();
    auto* a = static_cast<TTestItem*>(items->Add());
    EXPECT_EQ(items->updates, 1);
    a->SetCaption(L"a");
    EXPECT_EQ(items->updates, 2);
    items->BeginUpdate();
    // Updates nest: the inner EndUpdate reports nothing, and the outer one reports the three
    // changes as one, from 2 to 3.
    items->BeginUpdate();
    items->Add();
    a->SetValue(3);
    items->Delete(1);
    items->EndUpdate();
    EXPECT_EQ(items->updates, 2);
    items->EndUpdate();
    EXPECT_EQ(items->updates, 3);

    // The notification names the fully constructed item, the removal its reason.
    items->notifications.clear();
    TCollectionItem* b = items->Add();
    // Kept now because b is gone when the notifications are compared.
    const int id = b->ID();
    // Taking the item out hands it to the caller, who must delete it; that delete adds no further
    // notification.
    b->SetCollection(nullptr);
    delete b;
    items->Delete(0);
    EXPECT_EQ(items->notifications, (std::vector<std::pair<int, TCollectionNotification>>{
                                        {id, cnAdded}, {id, cnExtracting}, {0, cnDeleting}}));
}

TEST(CollectionTest, AssignCopiesItemsAndNamePathsNameTheOwner) {
    TTestForm form(nullptr);
    form.SetName(L"Form1");
    auto* source = new TTestWidget(&form);
    source->SetName(L"Grid");
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<TTestItem*>(source->Items()->Add());
        item->SetCaption(L"c" + std::to_wstring(i));
        item->SetValue(i * 10);
    }
    TTestWidget copy(nullptr);
    // An item already there shows that assigning replaces the content and does not append to it.
    copy.Items()->Add();
    copy.Items()->updates = 0;
    copy.SetItems(source->Items());
    EXPECT_EQ(Captions(copy.Items()), (std::vector<String>{L"c0", L"c1", L"c2"}));
    EXPECT_EQ(copy.Items()->Items(2)->Value(), 20);
    // One clear and three copied items count as a single change.
    EXPECT_EQ(copy.Items()->updates, 1);
    EXPECT_THROW(copy.Items()->Assign(copy.Style()), EConvertError);

    EXPECT_EQ(source->Items()->Owner(), source);
    EXPECT_EQ(source->Items()->PropName(), L"Items");
    // The path joins the owner's name, the property name and the index; the form's name is not
    // part of it.
    EXPECT_EQ(source->Items()->Items(1)->GetNamePath(), L"Grid.Items[1]");
    EXPECT_EQ(source->Items()->ItemClass(), TTestItem::StaticClass());
}

}  // namespace
