// The calc edit on a shown form: the calculator dropped down by key and by the
// button, its keys writing the editor's text while open, Enter keeping the
// result, Esc giving back the text and value from before opening, an "Error"
// becoming 0 on closing, the typed-character filter and the precision cap; the
// clipboard through the editor and the popup, QuickClose, DisplayFormat and
// thousand separators.
#include "controls/editors/calendarcalc/calc_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/foundation/class_registries.h"
#include "framework/rtl/format_settings.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

struct CalcEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        edit = new TqxCalcEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
        edit->SetTabOrder(0);
        edit->Properties()->SetBeepOnError(false);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 200, 120, 24);
        other->SetTabOrder(1);
        Show();
        Focus();
    }
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->InnerControl()->Handle(); }));
    }
    String Text() const {
        String text;
        edit->GetDisplayText(text);
        return text;
    }
    // F4 drops the calculator down; it takes the focus.
    void Open() {
        qvtest::PressKey(VK_F4);
        ASSERT_TRUE(
            qvtest::PumpUntil([&] { return edit->DroppedDown() && GetFocus() == edit->Calculator()->Handle(); }));
    }
    void WaitClosed() {
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !edit->DroppedDown(); }));
    }

    TqxCalcEdit* edit = nullptr;
    TEdit* other = nullptr;
};

TEST_F(CalcEditTest, IsRegisteredAndANewEditorHoldsZero) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxCalcEditProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"CalcEdit|Represents an edit control with a dropdown calculator window", registry->Descriptions(index));
    EXPECT_EQ(L"0", Text());
    EXPECT_EQ(0, edit->Value());
    edit->SetEditValue(Null);
    EXPECT_EQ(0, edit->Value());
    EXPECT_FALSE(edit->Properties()->PopupSizeable());
    EXPECT_FALSE(edit->Properties()->ImmediateDropDown());
}

TEST_F(CalcEditTest, TheCalculatorKeysWriteTheTextAndEnterKeepsTheResult) {
    edit->Properties()->SetAutoSelect(false);
    Open();
    const wchar_t* keys = L"2+3*4";
    const std::vector<String> shown = {L"2", L"2", L"3", L"5", L"4"};
    for (size_t i = 0; keys[i]; ++i) {
        qvtest::TypeText(String(1, keys[i]));
        EXPECT_EQ(shown[i], Text()) << "after key " << i;
        EXPECT_TRUE(edit->DroppedDown());
    }
    qvtest::PressKey(VK_RETURN);  // "=", then the popup closes accepting
    WaitClosed();
    EXPECT_EQ(pcrAccept, edit->CloseReason());
    EXPECT_EQ(L"20", Text());
    EXPECT_EQ(GetFocus(), edit->InnerControl()->Handle());
    EXPECT_EQ(2, edit->SelStart());  // the caret at the end, without AutoSelect
    EXPECT_EQ(0, edit->SelLength());
    qvtest::PressKey(VK_TAB);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_EQ(20, edit->Value());
}

TEST_F(CalcEditTest, TheButtonOpensAndEscGivesBackTextAndValue) {
    edit->SetValue(7);
    qvtest::PressKey(VK_END);
    qvtest::TypeText(L"5");  // typed, not yet committed: "75"
    ASSERT_EQ(L"75", Text());
    const bool modified = edit->Modified();
    const TRect r = edit->GetViewInfo()->ButtonInfo(0)->Bounds;
    qvtest::ClickAt(edit->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->DroppedDown(); }));
    qvtest::TypeText(L"9*9=");
    EXPECT_EQ(L"81", Text());
    qvtest::PressKey(VK_ESCAPE);
    WaitClosed();
    EXPECT_EQ(pcrCancel, edit->CloseReason());
    EXPECT_EQ(L"75", Text());
    EXPECT_EQ(7, edit->Value());
    EXPECT_EQ(modified, edit->Modified());
}

TEST_F(CalcEditTest, AnErrorOrAResultBeyondTheDoubleRangeBecomesZeroOnClosing) {
    struct Case {
        double start;
        const wchar_t* keys;
    };
    const Case cases[] = {
        {8, L"/0="},
        // 1e300 times 99 five times passes 1.7e308.
        {1e300, L"*99=*99=*99=*99=*99="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        edit->SetValue(c.start);
        Open();
        qvtest::TypeText(c.keys);
        EXPECT_EQ(L"Error", Text());
        qvtest::TypeText(L"5");  // locked: only the clear keys act
        EXPECT_EQ(L"Error", Text());
        qvtest::PressKey(VK_RETURN);
        WaitClosed();
        EXPECT_EQ(L"0", Text());
        EXPECT_EQ(0, edit->Value());
        qvtest::PressKey(VK_ESCAPE);  // leaves any edit state of the editor
    }
}

TEST_F(CalcEditTest, TypingKeepsTheTextANumber) {
    const wchar_t separator = DecimalSeparator;
    struct Case {
        const wchar_t* typed;
        String text;
    };
    const Case cases[] = {
        {L"12e", L"12"},                               // a text ending in the exponent letter does not convert
        {L"--5", L"-5"},                               // a lone "-" starts an empty text, once
        {L"1.5", String(L"1") + separator + L"5"},     // "." becomes the decimal separator
        {L"1,2,5", String(L"1") + separator + L"25"},  // so does ",", and only one goes in
        {L"a1b", L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->SetEditValue(Null);
        qvtest::TypeText(c.typed);
        EXPECT_EQ(c.text, Text());
    }
}

TEST_F(CalcEditTest, PrecisionIsCappedAtFifteenAndShapesTheDisplay) {
    TqxCalcEditProperties* p = edit->Properties();
    p->SetPrecision(20);
    EXPECT_EQ(15, p->Precision());
    EXPECT_TRUE(p->AssignedValues()->Precision());
    p->SetPrecision(4);
    edit->SetValue(2.0 / 3.0);
    EXPECT_EQ(String(L"0") + DecimalSeparator + L"6667", Text());
    EXPECT_EQ(4, edit->Calculator()->Precision());
    // Scientific format: the mantissa without trailing zeros; no thousand separators.
    p->SetScientificFormat(true);
    p->SetUseThousandSeparator(true);
    edit->SetValue(1050);
    EXPECT_EQ(String(L"1") + DecimalSeparator + L"05E+3", Text());
    edit->SetValue(1000);
    EXPECT_EQ(L"1E+3", Text());
}

TEST_F(CalcEditTest, TheClipboardGoesThroughTheCalculator) {
    const wchar_t separator = DecimalSeparator;
    // Pasted into the editor: converted by the calculator and shown in its general format.
    Clipboard()->SetAsText(L"1e3");
    qvtest::PressKey('V', {VK_CONTROL});
    qvtest::PumpPending();
    EXPECT_EQ(L"1000", Text());
    // In the popup Shift+Insert pastes without the currency sign, and the pasted number
    // takes further digits; Ctrl+Insert copies.
    Clipboard()->SetAsText(CurrencyString + L"12" + separator + L"5");
    Open();
    qvtest::PressKey(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(String(L"12") + separator + L"5", Text());
    qvtest::TypeText(L"3");
    EXPECT_EQ(String(L"12") + separator + L"53", Text());
    qvtest::PressKey(VK_INSERT, {VK_CONTROL});
    EXPECT_EQ(String(L"12") + separator + L"53", Clipboard()->AsText());
    // A text that is no number pastes as 0.
    Clipboard()->SetAsText(L"none");
    qvtest::PressKey(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(L"0", Text());
    qvtest::PressKey(VK_ESCAPE);
    WaitClosed();
}

TEST_F(CalcEditTest, WithQuickCloseTheEqualsKeyClosesAccepting) {
    for (bool quickClose : {false, true}) {
        SCOPED_TRACE(quickClose);
        edit->Properties()->SetQuickClose(quickClose);
        edit->SetValue(0);
        Open();
        qvtest::TypeText(L"2+3=");
        EXPECT_EQ(L"5", Text());
        if (!quickClose) {
            qvtest::PumpPending();
            EXPECT_TRUE(edit->DroppedDown());
            qvtest::PressKey(VK_RETURN);
        }
        WaitClosed();
        EXPECT_EQ(pcrAccept, edit->CloseReason());
        EXPECT_EQ(L"5", Text());
    }
}

TEST_F(CalcEditTest, DisplayFormatAndThousandSeparatorsShapeTheText) {
    const wchar_t separator = DecimalSeparator;
    TqxCalcEditProperties* p = edit->Properties();
    // DisplayFormat shapes only the unfocused text.
    p->SetDisplayFormat(L"0.00");
    edit->SetValue(3.5);
    EXPECT_EQ(String(L"3") + separator + L"5", Text()) << "focused";
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_EQ(String(L"3") + separator + L"50", Text()) << "unfocused";
    p->SetDisplayFormat(L"");
    p->AssignedValues()->SetDisplayFormat(false);
    // Thousand separators in both texts, taken out again for the value.
    if (ThousandSeparator == 0) GTEST_SKIP() << "the locale groups without a separator";
    const String grouped = String(L"1") + ThousandSeparator + L"234" + ThousandSeparator + L"567";
    p->SetUseThousandSeparator(true);
    edit->SetValue(1234567);
    EXPECT_EQ(grouped, Text()) << "unfocused";
    Focus();
    EXPECT_EQ(grouped, Text()) << "focused";
    edit->SetEditValue(Null);
    qvtest::TypeText(L"1234567");
    qvtest::PressKey(VK_TAB);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_EQ(1234567, edit->Value());
    EXPECT_EQ(grouped, Text());
}

}  // namespace
