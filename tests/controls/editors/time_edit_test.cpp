// The time edit on a shown form with real keys: steps by the part under the
// caret (24- and 12-hour, with and without Circular) as a table, typed digits
// kept within each part's range as a table, the AM/PM designator typed and
// toggled, the date of an assigned value kept when the time changes, and the
// value type kept float under a whole-number defaults provider.
#include "controls/editors/buttonspin/time_edit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/foundation/class_registries.h"
#include "framework/rtl/datetime.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

struct TimeEditTest : qvtest::ShownFormTest {
    qvtest::LocaleGuard locale{qvtest::MonthFirstLocale()};
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        edit = new TqxTimeEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 60, 100, 24);
    }
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
        qvtest::PumpPending();
    }
    // Shows AText focused with the caret at ACaret.
    void Start(const String& AText, Integer ACaret) {
        TDateTime time = 0;
        ASSERT_TRUE(TryStrToTime(AText, time)) << AText;
        edit->SetEditValue(Variant::FromDateTime(time));
        Focus();
        edit->SetSelStart(ACaret);
        qvtest::PumpPending();
    }
    String Shown() {
        String text;
        edit->GetDisplayText(text);
        return text;
    }

    TqxTimeEdit* edit = nullptr;
    TEdit* other = nullptr;
};

TEST_F(TimeEditTest, IsRegisteredWithTheSecondsOfADay) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxTimeEditProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"TimeEdit|Represents an editor displaying time values", registry->Descriptions(index));
    EXPECT_EQ(L"00:00:00;1;0", edit->Properties()->EditMask());
    EXPECT_EQ(86399, edit->Properties()->MaxValue());
    edit->Properties()->SetUse24HourFormat(false);
    EXPECT_EQ(L"00:00:00 cc;1;0", edit->Properties()->EditMask());
    edit->Properties()->SetTimeFormat(tfHour);
    EXPECT_EQ(L"00 cc;1;0", edit->Properties()->EditMask());
}

// A defaults provider of a whole-number field does not make the time a whole number.
TEST_F(TimeEditTest, TheValueTypeIsFloatWhateverTheDefaultsProviderSays) {
    TqxCustomEditDefaultValuesProvider wholeNumbers;
    ASSERT_FALSE(wholeNumbers.DefaultIsFloatValue());
    edit->Properties()->SetDefaultValuesProvider(&wholeNumbers);
    EXPECT_TRUE(edit->Properties()->AssignedValues()->ValueType());
    EXPECT_EQ(vtFloat, edit->Properties()->ValueType());
    edit->Properties()->SetDefaultValuesProvider(nullptr);
}

TEST_F(TimeEditTest, KeysStepThePartUnderTheCaret) {
    struct Case {
        const wchar_t* from;
        Integer caret;
        WORD key;
        bool twelveHour;
        bool circular;
        const wchar_t* to;
    };
    const Case cases[] = {
        {L"10:59:30", 3, VK_UP, false, false, L"11:00:30"},     // minute, carried into the hour
        {L"10:59:30", 4, VK_PRIOR, false, false, L"11:09:30"},  // PageUp: ten minutes
        {L"10:59:30", 0, VK_PRIOR, false, false, L"11:59:30"},  // PageUp on the hour: one hour
        {L"10:00:00", 7, VK_DOWN, false, false, L"09:59:59"},
        {L"23:15:00", 0, VK_UP, false, false, L"23:15:00"},  // past midnight: refused
        {L"23:15:00", 1, VK_UP, false, true, L"00:15:00"},   // wrapped
        {L"00:15:00", 0, VK_DOWN, false, true, L"23:15:00"},
        {L"09:05:30 AM", 9, VK_UP, true, false, L"09:05:30 PM"},
        {L"09:05:30 PM", 10, VK_UP, true, false, L"09:05:30 AM"},
        {L"09:05:30 AM", 9, VK_DOWN, true, false, L"09:05:30 PM"},
        {L"11:30:00 AM", 0, VK_UP, true, false, L"12:30:00 PM"},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.from) << " caret " << c.caret << " key " << c.key);
        edit->Properties()->SetUse24HourFormat(!c.twelveHour);
        edit->Properties()->SetCircular(c.circular);
        Start(c.from, c.caret);
        ASSERT_EQ(String(c.from), Shown());
        qvtest::PressKey(c.key);
        qvtest::PumpPending();
        EXPECT_EQ(String(c.to), Shown());
    }
}

TEST_F(TimeEditTest, TypedDigitsKeepEachPartInRange) {
    struct Case {
        const wchar_t* from;
        Integer caret;
        const wchar_t* typed;
        bool twelveHour;
        const wchar_t* to;
    };
    const Case cases[] = {
        {L"00:00:00", 0, L"7", false, L"07:00:00"},   // 70 is no hour: the 7 goes second
        {L"00:00:00", 0, L"25", false, L"05:00:00"},  // 25 is no hour either
        {L"00:00:00", 0, L"2359", false, L"23:59:00"},
        {L"00:00:00", 3, L"7", false, L"00:07:00"},
        {L"00:00:00", 6, L"6", false, L"00:00:06"},
        {L"10:00:00 AM", 0, L"0", true, L"01:00:00 AM"},  // 00 is no 12-hour hour
        {L"01:00:00 AM", 1, L"0", true, L"01:00:00 AM"},  // a second 0 after a first 0 is refused
        {L"09:00:00 AM", 9, L"p", true, L"09:00:00 PM"},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.from) << " caret " << c.caret << " typed " << String(c.typed));
        edit->Properties()->SetUse24HourFormat(!c.twelveHour);
        Start(c.from, c.caret);
        ASSERT_EQ(String(c.from), Shown());
        qvtest::TypeText(c.typed);
        qvtest::PumpPending();
        EXPECT_EQ(String(c.to), Shown());
    }
}

TEST_F(TimeEditTest, AnHourAlone12HourFormKeepsTheDesignatorAndTheHourApart) {
    edit->Properties()->SetUse24HourFormat(false);
    edit->Properties()->SetTimeFormat(tfHour);
    Show();
    Start(L"09:00 AM", 0);
    EXPECT_EQ(L"09 AM", Shown());
    qvtest::PressKey(VK_UP);
    qvtest::PumpPending();
    EXPECT_EQ(L"10 AM", Shown());
    edit->SetSelStart(3);
    qvtest::PressKey(VK_UP);
    qvtest::PumpPending();
    EXPECT_EQ(L"10 PM", Shown());
    EXPECT_NEAR(22.0 / 24, edit->Time(), 1e-9);
}

TEST_F(TimeEditTest, TheDateOfAnAssignedValueIsKept) {
    edit->SetEditValue(Variant::FromDateTime(45123.5));
    Show();
    Focus();
    EXPECT_EQ(L"12:00:00", Shown());
    EXPECT_EQ(45123, edit->DatePart());
    edit->SetSelStart(0);
    qvtest::PressKey(VK_UP);
    qvtest::PumpPending();
    EXPECT_EQ(L"13:00:00", Shown());
    EXPECT_NEAR(45123 + 13.0 / 24, edit->EditValue().AsDateTime(), 1e-9);
    EXPECT_NEAR(13.0 / 24, edit->Time(), 1e-9);
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !edit->Focused(); }));
    edit->Clear();
    EXPECT_NEAR(45123, edit->EditValue().AsDateTime(), 1e-9);  // Clear keeps the date
    EXPECT_EQ(0, edit->Time());
}

}  // namespace
