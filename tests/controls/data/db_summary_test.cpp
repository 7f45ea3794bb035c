// Summary items of the database controller: made in its item class, summing
// a field named by the item itself before the field of the item it links to,
// currency formats from the bound field, and the item's field going with it.
#include <gtest/gtest.h>

#include "controls/data/controller/data_summary.h"
#include "controls/data/db/db_controller.h"
#include "framework/data/field_types.h"
#include "framework/rtl/float_format.h"
#include "tests/controls/data/db_fixture.h"

using qv_test::ShopData;
using qv_test::TestDBController;
using enum qv_test::CustomerColumn;

namespace {

// 0 + 1.5 + ... over the first ACount customers.
double BalanceSum(Integer ACount) { return 1.5 * ACount * (ACount - 1) / 2; }

TqxDBDataSummaryItem* AddFooterItem(TestDBController& AController, TqxSummaryKind AKind) {
    auto* item = dynamic_cast<TqxDBDataSummaryItem*>(AController.Summary()->FooterSummaryItems()->Add());
    if (item) item->SetKind(AKind);
    return item;
}

Variant FooterValue(TestDBController& AController, Integer AIndex) {
    return AController.Summary()->FooterSummaryValues()[AIndex];
}

TEST(DBSummaryTest, ItemsAreOfTheDatabaseClassInEveryCollection) {
    TestDBController controller;
    TqxDataSummary* summary = controller.Summary();
    EXPECT_NE(dynamic_cast<TqxDBDataSummaryItem*>(summary->FooterSummaryItems()->Add()), nullptr);
    EXPECT_NE(dynamic_cast<TqxDBDataSummaryItem*>(summary->DefaultGroupSummaryItems()->Add()), nullptr);
    EXPECT_NE(dynamic_cast<TqxDBDataSummaryItem*>(summary->SummaryGroups()->Add()->SummaryItems()->Add()), nullptr);
    // The plain controller keeps the plain items.
    struct PlainController : TqxDataController {
        PlainController() : TqxDataController(nullptr) {}
        TObject* GetItem(Integer) override { return nullptr; }
    } plain;
    TqxDataSummaryItem* item = plain.Summary()->FooterSummaryItems()->Add();
    EXPECT_EQ(item->ClassType(), TqxDataSummaryItem::StaticClass());
}

TEST(DBSummaryTest, TheItemsOwnFieldGoesBeforeTheLinkedItem) {
    ShopData shop(40);
    TestDBController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City", L"Balance"}, L"ID");
    TqxDBDataSummaryItem* byName = AddFooterItem(controller, skSum);
    ASSERT_NE(byName, nullptr);
    TqxDBDataSummaryItem* linked = AddFooterItem(controller, skMax);
    linked->SetItemLink(controller.GetItem(cID));
    TqxDBDataSummaryItem* both = AddFooterItem(controller, skSum);
    both->SetItemLink(controller.GetItem(cID));
    const Integer fields = controller.Fields()->Count();

    byName->SetFieldName(L"Balance");
    both->SetFieldName(L"Balance");
    EXPECT_EQ(controller.Fields()->Count(), fields + 2) << "one field of its own per item";
    controller.Summary()->Calculate();
    EXPECT_EQ(FooterValue(controller, 0), Variant(BalanceSum(40)));
    EXPECT_EQ(FooterValue(controller, 1), Variant(40));
    EXPECT_EQ(FooterValue(controller, 2), Variant(BalanceSum(40)));

    // A new name rebinds the same field; an empty one frees it and the link counts again.
    both->SetFieldName(L"ID");
    EXPECT_EQ(controller.Fields()->Count(), fields + 2);
    controller.Summary()->Calculate();
    EXPECT_EQ(FooterValue(controller, 2), Variant(40 * 41 / 2));
    both->SetFieldName(L"");
    EXPECT_EQ(controller.Fields()->Count(), fields + 1);
    EXPECT_EQ(both->Field(), controller.Fields()->FindByItem(controller.GetItem(cID)));

    // The data set changing changes the sum.
    shop.customers->First();
    shop.customers->Edit();
    shop.customers->FieldByName(L"Balance")->SetAsFloat(1000);
    shop.customers->Post();
    controller.Summary()->Calculate();
    EXPECT_EQ(FooterValue(controller, 0), Variant(BalanceSum(40) + 1000));
}

TEST(DBSummaryTest, CurrencyFormatFollowsTheBoundField) {
    ShopData shop(4);
    static_cast<TFloatField*>(shop.customers->FieldByName(L"Balance"))->SetCurrency(true);
    TestDBController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
    TqxDBDataSummaryItem* item = AddFooterItem(controller, skSum);
    item->SetFieldName(L"Balance");
    controller.Summary()->Calculate();
    const Variant sum = FooterValue(controller, 0);
    ASSERT_EQ(sum, Variant(9.0));
    EXPECT_EQ(item->DisplayText(sum, true), FormatFloat(TqxDataSummaryItems::DefaultFormat(1, skSum, true), 9.0));
    // The same double value through a plain float field is no currency.
    static_cast<TFloatField*>(shop.customers->FieldByName(L"Balance"))->SetCurrency(false);
    controller.UpdateFields();
    EXPECT_EQ(item->DisplayText(sum, true), FormatFloat(TqxDataSummaryItems::DefaultFormat(0, skSum, true), 9.0));
}

TEST(DBSummaryTest, AssignCopiesTheFieldNameAndTheFieldGoesWithItsController) {
    ShopData shop(11);
    auto source = std::make_unique<TestDBController>();
    source->Bind(shop.customerSource.get(), {L"ID"}, L"ID");
    TqxDBDataSummaryItem* item = AddFooterItem(*source, skAverage);
    item->SetFieldName(L"Balance");
    item->SetFormat(L"0.0");

    TestDBController copy;
    copy.Bind(shop.customerSource.get(), {L"ID"}, L"ID");
    copy.Summary()->Assign(source->Summary());
    auto* copied = dynamic_cast<TqxDBDataSummaryItem*>(copy.Summary()->FooterSummaryItems()->Items(0));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->FieldName(), L"Balance");
    EXPECT_NE(copied->Field(), item->Field());
    copy.Summary()->Calculate();
    EXPECT_EQ(copied->DisplayText(FooterValue(copy, 0), true), L"7.5");

    // The source's item frees its field with the controller; the copy keeps its own.
    source.reset();
    copy.Summary()->Calculate();
    EXPECT_EQ(copied->DisplayText(FooterValue(copy, 0), true), L"7.5");
}

}  // namespace
