// The data controller's summaries: footer values, dates, items that cannot combine
// their values, default formats and finding items.
#include "controls/data/controller/data_summary.h"
#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/data/storage/data_utils.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

// Summaries ---------------------------------------------------------------------------

namespace {

// Footer values of one item per kind over item 0.
std::vector<Variant> FooterValues(RecordingController& AController, std::initializer_list<TqxSummaryKind> AKinds,
                                  TqxSummaryOptions AOptions = {}) {
    // Kinds, links and options are all set inside one update, so the values read after EndUpdate
    // belong to the finished list of items and not to a half-built one.
    TqxDataSummary* summary = AController.Summary();
    summary->BeginUpdate();
    summary->SetOptions(AOptions);
    for (TqxSummaryKind kind : AKinds) {
        TqxDataSummaryItem* item = summary->FooterSummaryItems()->Add();
        item->SetKind(kind);
        // Each item is linked to item 0, so the results differ by kind alone.
        item->SetItemLink(AController.FieldOf(0)->Item());
    }
    summary->EndUpdate();
    std::vector<Variant> values;
    const Variant& all = summary->FooterSummaryValues();
    // The array starts at 0 and its high bound is inclusive, hence the <=. One value comes for
    // each kind, in the order of AKinds, which lets callers address the results by position.
    for (Integer i = 0; i <= VarArrayHighBound(all, 1); ++i) values.push_back(all[i]);
    return values;
}

}  // namespace

// A Null counts as a record unless soNullIgnore is set. For 1, Null, 3 the sum is 4 either way,
// but the count goes from 3 to 2 and the average from 4/3 to 2. Minimum and maximum pass over the
// Null in both cases.
TEST(DataSummaryTest, FooterValuesWithAndWithoutNulls) {
    struct Case {
        const char* name;
        std::vector<Variant> values;
        bool nullIgnore;
        Variant sum, count, average, minimum, maximum;
    };
    // The last two rows mark the difference between having nothing but Null and having no records.
    // Two Nulls still give a sum of 0, a count of 2 and an average of 0, while an empty controller
    // gives Null for everything except the count, which is 0.
    const Case cases[] = {
        {"1, Null, 3",
         {Variant(1), Null, Variant(3)},
         false,
         Variant(4),
         Variant(3),
         Variant(4.0 / 3),
         Variant(1),
         Variant(3)},
        {"1, Null, 3 ignoring Null",
         {Variant(1), Null, Variant(3)},
         true,
         Variant(4),
         Variant(2),
         Variant(2.0),
         Variant(1),
         Variant(3)},
        {"Null, 5, 2",
         {Null, Variant(5), Variant(2)},
         false,
         Variant(7),
         Variant(3),
         Variant(7.0 / 3),
         Variant(2),
         Variant(5)},
        {"only Null", {Null, Null}, false, Variant(0), Variant(2), Variant(0.0), Null, Null},
        {"no records", {}, false, Null, Variant(0), Null, Null, Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = ControllerWith(c.values);
        TqxSummaryOptions options;
        if (c.nullIgnore) options.Include(soNullIgnore);
        const std::vector<Variant> got = FooterValues(*controller, {skSum, skCount, skAverage, skMin, skMax}, options);
        // The loop below reads five entries, so a wrong size has to end the test here.
        ASSERT_EQ(got.size(), 5u);
        const Variant expected[] = {c.sum, c.count, c.average, c.minimum, c.maximum};
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // Null is compared as a state of its own first, because 0 and Null are different
            // results here. Only real numbers go on to the comparison with a tolerance, which
            // values such as 4.0 / 3 need.
            EXPECT_EQ(VarIsNull(got[i]), VarIsNull(expected[i]));
            if (!VarIsNull(expected[i])) {
                EXPECT_NEAR(got[i].AsDouble(), expected[i].AsDouble(), 1e-9);
            }
        }
    }
}

// The average is calculated on the day numbers, (43831 + 43833) / 2 = 43832, and then has to carry
// the date type again, or it would be shown as a plain number.
TEST(DataSummaryTest, AnAverageOfDatesIsADate) {
    auto controller =
        ControllerWith({Variant(43831.0), Variant(43833.0)}, TqxValueTypeClass::Of<TqxDateTimeValueType>());
    const std::vector<Variant> got = FooterValues(*controller, {skAverage, skMin});
    EXPECT_EQ(VarType(got[0]), varDate);
    EXPECT_DOUBLE_EQ(got[0].AsDouble(), 43832.0);
    TqxDataSummaryItem* average = controller->Summary()->FooterSummaryItems()->Items(0);
    // The expected text is built with DateToStr, so it holds under whatever date format is set.
    // The AVG= prefix stays in the footer too.
    EXPECT_EQ(average->DisplayText(got[0], true), L"AVG=" + DateToStr(43832.0));
}

// The text between the two numbers breaks the sum, which becomes Null without an error leaving the
// calculation. The count needs no arithmetic and still gives 3, so one failing item doesn't stop
// the items after it.
TEST(DataSummaryTest, AnItemThatCannotCombineItsValuesGivesNullAndTheOthersGoOn) {
    auto controller =
        ControllerWith({Variant(1), Variant(L"text"), Variant(2)}, TqxValueTypeClass::Of<TqxVariantValueType>());
    controller->notices.clear();
    const std::vector<Variant> got = FooterValues(*controller, {skSum, skCount, skMax});
    EXPECT_TRUE(VarIsNull(got[0]));
    EXPECT_EQ(got[1].AsDouble(), 3);
    // The rows still come up: a later reload recalculates and notifies.
    controller->notices.clear();
    controller->SetValue(0, 1, Variant(7));
    EXPECT_EQ(controller->notices.size(), 1u);
    // No change may stay pending after the single notice, or the next update would report it
    // again.
    EXPECT_EQ(controller->DataControllerInfo()->Changes(), 0);
}

TEST(DataSummaryTest, DefaultFormatsAndTheirTexts) {
    // These settings are global to the process. The scope guard puts them back on every way out of
    // the test, so later tests don't format with the values set here.
    const WideChar decimal = DecimalSeparator;
    const String currency = CurrencyString;
    const Byte currencyFormat = CurrencyFormat;
    TScopeExit restore([&] {
        DecimalSeparator = decimal;
        CurrencyString = currency;
        CurrencyFormat = currencyFormat;
    });
    DecimalSeparator = L'.';
    struct Case {
        Integer valueClass;
        TqxSummaryKind kind;
        bool footer;
        const wchar_t* format;
    };
    CurrencyString = L"$";
    CurrencyFormat = 0;
    // Read only after the currency string and format are set, since the expected texts below are
    // built from it.
    const String c = CurrencyDisplayFormat();
    // Value class 0 formats with two decimals, class 1 as currency and class 2 has no number
    // format at all. Sum and count lose their prefix in the footer, while the average keeps it.
    // The part after the semicolon is for negative numbers and repeats the prefix before the minus
    // sign.
    const Case cases[] = {
        {0, skSum, false, L"SUM=0.00;SUM=-0.00"},
        {0, skSum, true, L"0.00;-0.00"},
        {2, skSum, true, L""},
        {2, skMin, false, L"MIN="},
        {0, skCount, false, L"COUNT=0"},
        {1, skCount, true, L"0"},
        {0, skAverage, true, L"AVG=0.00;AVG=-0.00"},
        {0, skNone, true, L""},
    };
    for (const Case& k : cases) EXPECT_EQ(TqxDataSummaryItems::DefaultFormat(k.valueClass, k.kind, k.footer), k.format);
    EXPECT_EQ(TqxDataSummaryItems::DefaultFormat(1, skMax, false), L"MAX=" + c + L";MAX=-" + c);
    EXPECT_EQ(TqxDataSummaryItems::DefaultFormat(1, skSum, true), c + L";-" + c);

    auto controller = ControllerWith({Variant(L"b"), Variant(L"a"), Variant(L"b")}, StringType());
    // Grouping by item 0 makes two groups from three records, and the groups come sorted by value:
    // a first, then b.
    controller->ChangeGroupIndex(0, 0);
    TqxDataGroupSummaryItems* items = controller->Summary()->DefaultGroupSummaryItems();
    TqxDataSummaryItem* sum = items->Add();
    sum->SetKind(skSum);
    sum->SetItemLink(controller->FieldOf(1)->Item());
    // The count gets no item link: it counts the records of the group and needs no values.
    items->Add()->SetKind(skCount);
    const TqxDataGroups* groups = controller->DataControllerInfo()->DataGroups();
    // Group b holds records 0 and 2 (item 1 holds the record index).
    EXPECT_EQ(items->GroupSummaryText(groups->Items(1).SummaryValues), L"(SUM=2.00, COUNT=2)");
    // Group a comes first although its record is the second one. It holds record 1 alone, so the
    // sum of the record indexes is 1 and the count 1.
    EXPECT_EQ(items->GroupSummaryText(groups->Items(0).SummaryValues), L"(SUM=1.00, COUNT=1)");
    // The separator is read when the text is made, not when the item is set up, so the same item
    // now writes 10,50.
    DecimalSeparator = L',';
    EXPECT_EQ(sum->DisplayText(Variant(10.5), false), L"SUM=10,50");
    CurrencyFormat = 3;
    CurrencyString = L"kr";
    // The type of the value picks the format: the item that wrote a double with two decimals takes
    // the currency format for a Currency value.
    EXPECT_EQ(sum->DisplayText(Variant(Currency(12.5)), true),
              FormatFloat(CurrencyDisplayFormat() + L";-" + CurrencyDisplayFormat(), 12.5));
    // The comparison above uses the same currency format on both sides, so the digits and the
    // comma are checked here on their own.
    EXPECT_NE(sum->DisplayText(Variant(Currency(12.5)), true).find(L"12,50"), String::npos);
}

TEST(DataSummaryTest, ItemsAreFoundByFieldAndByItemIndexAndPosition) {
    auto controller = ControllerWith({Variant(1), Variant(2)});
    TqxDataGroupSummaryItems* items = controller->Summary()->DefaultGroupSummaryItems();
    // The four items stand at indexes 0 to 3: one without a link, one for the footer and two for
    // the group position, the last three all linked to item 0.
    TqxDataSummaryItem* unbound = items->Add();
    TqxDataSummaryItem* footerOfFirst = items->Add();
    footerOfFirst->SetItemLink(controller->FieldOf(0)->Item());
    footerOfFirst->SetPosition(spFooter);
    TqxDataSummaryItem* groupOfFirst = items->Add();
    groupOfFirst->SetItemLink(controller->FieldOf(0)->Item());
    TqxDataSummaryItem* groupOfFirstAgain = items->Add();
    groupOfFirstAgain->SetItemLink(controller->FieldOf(0)->Item());

    // A search by field ignores the position, so the first linked item in the list is found, which
    // is the footer item at index 1.
    EXPECT_EQ(items->IndexOfField(controller->FieldOf(0)), 1);
    EXPECT_EQ(items->ItemOfField(controller->FieldOf(0)), footerOfFirst);
    EXPECT_EQ(items->ItemOfField(controller->FieldOf(1)), nullptr);
    // A null field matches the item that has no link, not the absence of an item.
    EXPECT_EQ(items->ItemOfField(nullptr), unbound);
    // A search by item index also compares the position. It passes over the footer item at index 1
    // and stops at index 2, before the second match at index 3.
    EXPECT_EQ(items->ItemOfItemIndex(0, spGroup), groupOfFirst) << "the first in the position asked";
    EXPECT_EQ(items->ItemOfItemIndex(0, spFooter), footerOfFirst);
    EXPECT_EQ(items->ItemOfItemIndex(1, spGroup), nullptr);
    // The footer collection puts every item in the footer.
    TqxDataSummaryItems* footer = controller->Summary()->FooterSummaryItems();
    TqxDataSummaryItem* inFooter = footer->Add();
    inFooter->SetItemLink(controller->FieldOf(1)->Item());
    EXPECT_EQ(footer->ItemOfItemIndex(1, spFooter), inFooter);
    EXPECT_EQ(footer->ItemOfItemIndex(1, spGroup), nullptr);
    // The controller has two items, so -1 and 2 are the nearest indexes outside the range on
    // either side. A valid index without a match gives nullptr, as above, but an index out of
    // range raises an error.
    for (Integer bad : {-1, 2}) {
        SCOPED_TRACE(bad);
        try {
            items->ItemOfItemIndex(bad, spGroup);
            ADD_FAILURE() << "no error";
        } catch (const EqxInvalidDataControllerOperation& e) {
            EXPECT_EQ(e.Message(), L"ItemIndex out of range");
        }
    }
}

// Bit 1 of the mask refuses a and bit 2 refuses b; a call is allowed when no set bit meets its
// true flag. Mask 3 with both flags false is allowed, since there is nothing to refuse, and mask 1
// with only b true is allowed because bit 1 looks at a alone.
TEST(DataSummaryTest, IsAllowedRefusesWhatTheMaskBitsName) {
    struct Case {
        Integer mask;
        bool a, b, allowed;
    };
    const Case cases[] = {
        {0, true, true, true},  {1, true, false, false}, {1, false, true, true},  {2, false, true, false},
        {2, true, false, true}, {3, false, false, true}, {3, true, false, false}, {3, false, true, false},
    };
    auto controller = ControllerWith({});
    TqxDataSummaryItems* items = controller->Summary()->FooterSummaryItems();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", a " << c.a << ", b " << c.b);
        EXPECT_EQ(items->IsAllowed(c.mask, c.a, c.b), c.allowed);
    }
}
