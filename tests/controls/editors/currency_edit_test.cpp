// The currency editor on a shown form, typed into with real keys: the keystroke
// filter as a table (decimal places, signs, the typed separator, exponents, the
// Double range), the display and editing texts, Value and its bounds, and the
// value a typed text commits.
#include "controls/editors/buttonspin/currency_edit.h"

#include <gtest/gtest.h>

#include "controls/editcore/edit_repository.h"
#include "controls/foundation/class_registries.h"
#include "framework/vcl/application.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

struct ValueLog : TObject {
    int changes = 0;
    void ValueChanged(TObject*) { ++changes; }
    String keys;
    void KeyPress(TObject*, WideChar& Key) { keys += Key; }
};

struct CurrencyEditTest : qvtest::ShownFormTest {
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    qvtest::LocaleGuard locale{qvtest::MonthFirstLocale()};
    void SetUp() override {
        ShownFormTest::SetUp();
        editor = new TqxCurrencyEdit(form);
        editor->SetParent(form);
        editor->SetBounds(10, 10, 160, 24);
        editor->SetTabOrder(0);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 100, 120, 24);
        other->SetTabOrder(1);
        editor->Properties()->OnEditValueChanged = TNotifyEvent(&log, &ValueLog::ValueChanged);
        editor->OnKeyPress = TKeyPressEvent(&log, &ValueLog::KeyPress);
    }
    void Focus() {
        editor->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == editor->InnerControl()->Handle(); }));
        qvtest::PumpPending();
    }
    void Leave() {
        other->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
        qvtest::PumpPending();
    }
    void Type(const String& AText) {
        qvtest::TypeText(AText);
        qvtest::PumpPending();
    }
    String Shown() {
        String text;
        editor->GetDisplayText(text);
        return text;
    }

    TqxCurrencyEdit* editor = nullptr;
    TEdit* other = nullptr;
    ValueLog log;
};

TEST_F(CurrencyEditTest, TheFilterKeepsATypedTextANumber) {
    struct Case {
        Integer decimalPlaces;
        const wchar_t* typed;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {5, L"146.123456", L"146.12345"},  // a sixth decimal is refused
        {0, L"12.5", L"12."},              // no decimal at all
        {2, L"-5", L"-5"},                 // a minus into the empty editor
        {2, L"-5-", L"-5"},                // a second minus after a digit
        {2, L"+", L""},                    // a lone plus
        {2, L"1.2.3", L"1.23"},            // a second separator
        {2, L"1,5", L"1.5"},               // "," becomes the regional separator
        {2, L"1.25E5", L"1.25E5"},         // decimals are counted up to the exponent
        {2, L"1e400", L"1e40"},            // beyond the Double range
        {2, L"1e-320", L"1e-320"},         // a denormal converts
        {2, L"12a$ 3", L"123"},            // letters and blanks
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor->Properties()->SetDecimalPlaces(c.decimalPlaces);
        editor->SetEditValue(Null);
        Focus();
        Type(c.typed);
        EXPECT_EQ(Shown(), c.shown);
        Leave();
    }
}

TEST_F(CurrencyEditTest, TheTypedSeparatorFollowsTheLocaleAndOnKeyPressSeesItAsTyped) {
    locale.Use(qvtest::DayFirstLocale());
    Show();
    Focus();
    Type(L"1.5");
    EXPECT_EQ(Shown(), L"1,5");
    EXPECT_EQ(log.keys, L"1.5");
    // With thousand separators allowed, the typed "." is one of them.
    editor->Properties()->SetUseThousandSeparator(true);
    editor->SetEditValue(Null);
    Focus();
    Type(L"1.234,5");
    qvtest::PressKey(VK_RETURN);
    qvtest::PumpPending();
    EXPECT_EQ(editor->Value(), 1234.5);
}

TEST_F(CurrencyEditTest, AFrequencyShowsItsFormatUnfocusedAndPlainDigitsFocused) {
    editor->Properties()->SetDecimalPlaces(5);
    editor->Properties()->SetDisplayFormat(L"0.00000");
    Show();
    Leave();
    editor->SetValue(146.5);
    EXPECT_EQ(Shown(), L"146.50000");
    Focus();
    EXPECT_EQ(Shown(), L"146.5");
    Leave();
    editor->SetValue(446.00625);
    EXPECT_EQ(Shown(), L"446.00625");
    Focus();
    EXPECT_EQ(Shown(), L"446.00625");
    // A typed frequency is the value after Enter.
    SendMessageW(editor->InnerControl()->Handle(), EM_SETSEL, 0, -1);
    const int before = log.changes;
    Type(L"438.125");
    qvtest::PressKey(VK_RETURN);
    qvtest::PumpPending();
    EXPECT_EQ(editor->Value(), 438.125);
    EXPECT_GT(log.changes, before);
    Leave();
    EXPECT_EQ(Shown(), L"438.12500");
}

TEST_F(CurrencyEditTest, ValueIsClampedOnlyByTheBoundsThatAreSet) {
    Show();
    Leave();
    // Null reads 0, and shows the null string.
    EXPECT_EQ(editor->Value(), 0);
    EXPECT_EQ(Shown(), L"");
    editor->SetValue(9999);
    EXPECT_EQ(editor->Value(), 9999);
    // A lone minimum above the unset maximum counts alone.
    editor->Properties()->SetMinValue(5);
    editor->SetValue(9999);
    EXPECT_EQ(editor->Value(), 9999);
    editor->SetValue(1);
    EXPECT_EQ(editor->Value(), 5);
    // A maximum above the minimum makes both count.
    editor->Properties()->SetMinValue(0);
    editor->Properties()->SetMaxValue(500);
    editor->SetValue(9999);
    EXPECT_EQ(editor->Value(), 500);
    editor->SetValue(-20);
    EXPECT_EQ(editor->Value(), 0);
    // An empty text gives Null, or the currency zero without Nullable.
    editor->Properties()->SetNullString(L"none");
    editor->SetEditValue(Null);
    EXPECT_EQ(Shown(), L"none");
    Variant value;
    editor->DisplayValueToEditValue(String(L"none"), value, false);
    EXPECT_TRUE(value.IsNull());
    editor->Properties()->SetNullable(false);
    editor->DisplayValueToEditValue(String(), value, false);
    EXPECT_EQ(VarType(value), varCurrency);
}

TEST_F(CurrencyEditTest, IsRegisteredAsCurrencyEdit) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxCurrencyEditProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->Descriptions(index), L"CurrencyEdit|Represents an editor enabling editing currency data");
}

}  // namespace
