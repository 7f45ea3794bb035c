// Filter value editor helpers: which helper answers for an editor kind, the
// operators each offers, and the filter editor's properties they prepare.
#include "controls/editors/filter_edit_helpers.h"

#include <gtest/gtest.h>

#include "controls/data/lookup/filter_edit_values.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/editcore/mask_edit.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editors/buttonspin/currency_edit.h"
#include "controls/editors/buttonspin/hyperlink_edit.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/buttonspin/time_edit.h"
#include "controls/editors/calendarcalc/calc_edit.h"
#include "controls/editors/calendarcalc/date_edit_properties.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/checkradio/radio_group.h"
#include "controls/editors/dropdown/button_edit.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/dropdown/image_combo_box.h"
#include "controls/editors/dropdown/mru_edit.h"
#include "controls/editors/dropdown/popup_edit.h"
#include "controls/editors/indicators/progress_bar.h"
#include "controls/editors/indicators/track_bar.h"
#include "controls/editors/textmedia/blob_edit.h"
#include "controls/editors/textmedia/image.h"
#include "controls/editors/textmedia/memo.h"
#include "framework/rtl/string_lists.h"

// The lookup takes the entry of the class itself or of its closest registered ancestor, so an
// editor kind without a helper of its own still gets one. The image kind has no registered
// ancestor and gives nullptr, so callers must expect that.
TEST(FilterEditsController, FindsTheNearestRegisteredKind) {
    struct Case {
        TClass properties;
        TClass helper;
    };
    const Case cases[] = {
        {TqxTextEditProperties::StaticClass(), TqxFilterTextEditHelper::StaticClass()},
        {TqxMaskEditProperties::StaticClass(), TqxFilterMaskEditHelper::StaticClass()},
        // Their nearest registered ancestor is the custom mask kind.
        {TqxButtonEditProperties::StaticClass(), TqxFilterMaskEditHelper::StaticClass()},
        {TqxBlobEditProperties::StaticClass(), TqxFilterMaskEditHelper::StaticClass()},
        {TqxPopupEditProperties::StaticClass(), TqxFilterMaskEditHelper::StaticClass()},
        // More specific kinds beat the mask and spin kinds they descend from.
        {TqxCalcEditProperties::StaticClass(), TqxFilterCalcEditHelper::StaticClass()},
        {TqxDateEditProperties::StaticClass(), TqxFilterDateEditHelper::StaticClass()},
        {TqxSpinEditProperties::StaticClass(), TqxFilterSpinEditHelper::StaticClass()},
        {TqxTimeEditProperties::StaticClass(), TqxFilterTimeEditHelper::StaticClass()},
        {TqxProgressBarProperties::StaticClass(), TqxFilterProgressBarHelper::StaticClass()},
        {TqxTrackBarProperties::StaticClass(), TqxFilterTrackBarHelper::StaticClass()},
        {TqxComboBoxProperties::StaticClass(), TqxFilterComboBoxHelper::StaticClass()},
        {TqxImageComboBoxProperties::StaticClass(), TqxFilterImageComboBoxHelper::StaticClass()},
        {TqxMRUEditProperties::StaticClass(), TqxFilterMRUEditHelper::StaticClass()},
        {TqxMemoProperties::StaticClass(), TqxFilterMemoHelper::StaticClass()},
        {TqxCurrencyEditProperties::StaticClass(), TqxFilterCurrencyEditHelper::StaticClass()},
        {TqxHyperLinkEditProperties::StaticClass(), TqxFilterHyperLinkEditHelper::StaticClass()},
        {TqxCheckBoxProperties::StaticClass(), TqxFilterCheckBoxHelper::StaticClass()},
        {TqxRadioGroupProperties::StaticClass(), TqxFilterRadioGroupHelper::StaticClass()},
        {TqxImageProperties::StaticClass(), nullptr},
    };
    // This is the shared controller with its built-in registrations. The class name is printed on
    // failure because the loop checks all kinds in a single expectation.
    for (const Case& c : cases)
        EXPECT_EQ(FilterEditsController()->GetClass(c.properties), c.helper) << c.properties->ClassName();
}

TEST(FilterEditsController, StoresAndRemovesUnderTheParentKind) {
    // A controller of its own keeps the shared registrations untouched and makes the counts start
    // from zero.
    TqxFilterEditsController controller;
    controller.Register(TqxMemoProperties::StaticClass(), TqxFilterMemoHelper::StaticClass());
    ASSERT_EQ(controller.Count(), 1);
    // Register is given the memo kind but files the helper under its parent, the custom memo kind,
    // so other kinds derived from that parent find it too. Unregister makes the same step up, so
    // it has to be called with the same class that was registered.
    EXPECT_EQ(controller.Items(0).ItemClass, TqxCustomMemoProperties::StaticClass());
    controller.Unregister(TqxMemoProperties::StaticClass(), TqxFilterMemoHelper::StaticClass());
    EXPECT_EQ(controller.Count(), 0);
}

TEST(FilterEditHelpers, SupportedOperatorsFollowTheKindAndTheValueType) {
    TqxTextEditProperties text(nullptr);
    TqxMaskEditProperties masked(nullptr);
    // The two mask cases below differ through this mask: without one the helper offers the full
    // range, with one it leaves out the operators between 6 and 9.
    masked.SetEditMask(L"999");
    const TqxValueType* const string = ValueTypeOf(TqxStringValueType::StaticClass());
    const TqxValueType* const integer = ValueTypeOf(TqxIntegerValueType::StaticClass());
    // Turns a helper class into its operations object and asks it for the operators, so the table
    // can name helpers by class alone. The last argument asks for the extended operators as well.
    auto ops = [](TClass helper, TqxCustomEditProperties* p, const TqxValueType* type, bool extended) {
        return FilterSupportedOperators(TqxCustomFilterEditHelperClass(helper).ClassOps(), p, type, extended);
    };
    struct Case {
        TClass helper;
        TqxCustomEditProperties* properties;
        const TqxValueType* type;
        bool extended;
        TqxFilterOperatorSet expected;
    };
    // Both the helper and the value type narrow the set. The text helper gives 1 to 10 for a
    // string but skips from 6 to 9 for an integer or an unknown type. The check box, spin and
    // radio group helpers skip them even for a string, so there the kind decides. The extended
    // flag raises the upper end, to 14 for text and to 26 for dates, and without it the date
    // helper stops at 10. Most cases pass the same plain text properties, since the helper makes
    // the difference.
    const Case cases[] = {
        {TqxFilterTextEditHelper::StaticClass(), &text, string, false, FilterOperators(1, 10)},
        {TqxFilterTextEditHelper::StaticClass(), &text, integer, false, FilterOperators(1, 6) | FilterOperators(9, 10)},
        {TqxFilterTextEditHelper::StaticClass(), &text, nullptr, true, FilterOperators(1, 6) | FilterOperators(9, 14)},
        {TqxFilterMemoHelper::StaticClass(), &text, string, true, FilterOperators(7, 10)},
        {TqxFilterMaskEditHelper::StaticClass(), &text, string, true, FilterOperators(1, 14)},
        {TqxFilterMaskEditHelper::StaticClass(), &masked, string, false,
         FilterOperators(1, 6) | FilterOperators(9, 10)},
        {TqxFilterCheckBoxHelper::StaticClass(), &text, string, true, FilterOperators(1, 2) | FilterOperators(9, 10)},
        {TqxFilterSpinEditHelper::StaticClass(), &text, string, true, FilterOperators(1, 6) | FilterOperators(9, 14)},
        {TqxFilterDateEditHelper::StaticClass(), &text, nullptr, true, FilterOperators(1, 6) | FilterOperators(9, 26)},
        {TqxFilterDateEditHelper::StaticClass(), &text, nullptr, false, FilterOperators(1, 6) | FilterOperators(9, 10)},
        {TqxFilterRadioGroupHelper::StaticClass(), &text, string, true,
         FilterOperators(1, 2) | FilterOperators(9, 10) | FilterOperators(13, 14)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ops(c.helper, c.properties, c.type, c.extended), c.expected) << c.helper->ClassName();
}

TEST(FilterEditHelpers, ASpinColumnKeepsItsButtonsAndATextColumnLosesThem) {
    TqxSpinEditProperties spin(nullptr);
    TqxTextEditProperties text(nullptr);
    // The button gives the text column something to lose; without it the count of 0 at the end
    // would prove nothing.
    text.Buttons()->Add();
    const TqxCustomFilterEditHelper* helper = TqxCustomFilterEditHelperClass::Of<TqxFilterTextEditHelper>().ClassOps();
    EXPECT_TRUE(helper->KeepsEditButtons(&spin));
    EXPECT_FALSE(helper->KeepsEditButtons(&text));
    // Read-only and the change handler are set on the column so that the test can see them
    // dropped. Carried over, the first would keep the user from typing a filter value, and the
    // second would call the column's handler while a filter is being edited.
    text.SetReadOnly(true);
    struct Listener : TObject {
        void Changed(TObject*) {}
    } listener;
    text.OnChange = TNotifyEvent(&listener, &Listener::Changed);
    TqxTextEditProperties filter(nullptr);
    // The decision about buttons is taken by the caller and passed in as the last argument. It is
    // false for the text column, so the filter's copy ends up without buttons.
    helper->InitializeFilterProperties(&filter, &text, helper->KeepsEditButtons(&text));
    EXPECT_EQ(filter.Buttons()->Count(), 0);
    EXPECT_FALSE(filter.ReadOnly());
    EXPECT_FALSE(bool(filter.OnChange));
    EXPECT_TRUE(filter.AutoSelect());
}

TEST(FilterEditHelpers, CheckBoxAndRadioGroupOfferTheirTextsInAFixedList) {
    TqxCheckBoxProperties check(nullptr);
    check.SetDisplayChecked(L"Yes");
    check.SetDisplayUnchecked(L"No");
    // The filter is edited in a combo box although the column uses a check box, so the helper has
    // to translate one kind of properties into another: its two display texts become the items,
    // checked first.
    TqxComboBoxProperties filter(nullptr);
    TqxCustomFilterEditHelperClass::Of<TqxFilterCheckBoxHelper>().ClassOps()->InitializeFilterProperties(&filter,
                                                                                                         &check, true);
    // Text ends each item with a line break, the last one too, so the trailing \r\n is part of the
    // expected value and not an empty third item. The fixed list style limits the user to these
    // texts.
    EXPECT_EQ(filter.Items()->Text(), L"Yes\r\nNo\r\n");
    EXPECT_EQ(filter.DropDownListStyle(), lsFixedList);

    TqxRadioGroupProperties radio(nullptr);
    radio.GetItems()->Add()->SetCaption(L"Low");
    radio.GetItems()->Add()->SetCaption(L"High");
    TqxComboBoxProperties radioFilter(nullptr);
    TqxCustomFilterEditHelperClass::Of<TqxFilterRadioGroupHelper>().ClassOps()->InitializeFilterProperties(
        &radioFilter, &radio, true);
    // The radio group's captions become the items in the order they were added, so the filter
    // offers the same choices as the column.
    EXPECT_EQ(radioFilter.Items()->Text(), L"Low\r\nHigh\r\n");
}
