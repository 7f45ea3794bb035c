// The calculator on a shown form, driven by real keys and mouse: key sequences
// evaluated left to right, the error state, backspace and the decimal key, the
// memory keys graying, the digit limit, clicks that leave the button, and the
// button faces on pixels.
#include "controls/editors/calendarcalc/calculator.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/rtl/format_settings.h"
#include "framework/vcl/forms.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A calculator showing its number in a string of its own.
class TTextCalculator : public TqxCustomCalculator {
public:
    using TqxCustomCalculator::TqxCustomCalculator;
    String display = L"0";
    void GetDisplayText(String& AText) override { AText = display; }
    void SetDisplayText(const String& AText) override { display = AText; }
};

struct CalculatorTest : qvtest::ShownFormTest {
    void SetUp() override {
        ShownFormTest::SetUp();
        calculator = new TTextCalculator(form);
        calculator->SetParent(form);
        calculator->SetLeft(10);
        calculator->SetTop(10);
        calculator->SetBeepOnError(false);
        Show();
        calculator->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == calculator->Handle(); }));
    }
    HWND Handle() const { return calculator->Handle(); }
    TPoint Centre(TqxCalcButtonKind AKind) const {
        const TRect& r = calculator->Button(AKind).Bounds;
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void Click(TqxCalcButtonKind AKind) {
        const TPoint p = Centre(AKind);
        qvtest::ClickAt(Handle(), p.X, p.Y);
    }
    TTextCalculator* calculator = nullptr;
};

TEST_F(CalculatorTest, TypedSequencesShowTheirDisplayAfterEachKey) {
    const wchar_t separator = DecimalSeparator;
    struct Case {
        const wchar_t* keys;
        std::vector<String> shown;  // the display after each character
    };
    const String half = String(L"0") + separator + L"5";
    const Case cases[] = {
        {L"2+3*4=", {L"2", L"2", L"3", L"5", L"4", L"20"}},
        {L"5+=", {L"5", L"5", L"5"}},
        {L"200+10%", {L"2", L"20", L"200", L"200", L"1", L"10", L"220"}},
        {L"50*10%", {L"5", L"50", L"50", L"1", L"10", L"5"}},
        {L"9+4@=", {L"9", L"9", L"4", L"2", L"11"}},
        {L"00", {L"0", L"0"}},
        {L"..5", {String(L"0") + separator, String(L"0") + separator, half}},
        {L"7\b", {L"7", L"0"}},
        {L"12\b", {L"1", L"12", L"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        qvtest::PressKey(VK_ESCAPE);
        for (size_t i = 0; c.keys[i]; ++i) {
            qvtest::TypeText(String(1, c.keys[i]));
            EXPECT_EQ(calculator->display, c.shown[i]) << "after key " << i;
        }
    }
    // Back on a negative one-digit number.
    qvtest::PressKey(VK_ESCAPE);
    qvtest::TypeText(L"7");
    qvtest::PressKey(VK_F9);
    EXPECT_EQ(calculator->display, L"-7");
    qvtest::TypeText(L"\b");
    EXPECT_EQ(calculator->display, L"0");
}

TEST_F(CalculatorTest, DivisionByZeroLocksEveryKeyButTheClearKeys) {
    qvtest::TypeText(L"8/0=");
    EXPECT_EQ(calculator->display, L"Error");
    EXPECT_EQ(calculator->EntryState(), cesError);
    qvtest::TypeText(L"5+");
    EXPECT_EQ(calculator->display, L"Error");
    qvtest::PressKey('C');
    EXPECT_EQ(calculator->display, L"0");
    EXPECT_EQ(calculator->EntryState(), cesNewNumber);
    // Reciprocal of 0 and the root of a negative number fail the same way.
    qvtest::TypeText(L"0");
    qvtest::PressKey('R');
    EXPECT_EQ(calculator->display, L"Error");
    qvtest::PressKey(VK_DELETE);
    qvtest::TypeText(L"4-");
    qvtest::PressKey(VK_F9);
    qvtest::TypeText(L"@");
    EXPECT_EQ(calculator->display, L"Error");
}

TEST_F(CalculatorTest, ResultsBeyondTheDoubleRangeShowError) {
    calculator->SetDisplayValue(1e300L);
    qvtest::PressKey('M', {VK_CONTROL});  // memory 1E300
    qvtest::TypeText(L"*");
    qvtest::PressKey('R', {VK_CONTROL});  // recalled as the right operand
    EXPECT_EQ(calculator->display, L"1E300");
    qvtest::TypeText(L"=");
    EXPECT_EQ(calculator->display, L"Error");
    EXPECT_EQ(calculator->EntryState(), cesError);
    // Adding to the memory past the range fails the same way and keeps the memory.
    qvtest::PressKey('C');
    calculator->SetDisplayValue(1.6e308L);
    qvtest::PressKey('M', {VK_CONTROL});
    qvtest::PressKey('P', {VK_CONTROL});
    EXPECT_EQ(calculator->display, L"Error");
    EXPECT_EQ(calculator->Memory(), 1.6e308L);
}

TEST_F(CalculatorTest, MemoryKeysAreGrayedUntilANonZeroValueIsStored) {
    EXPECT_TRUE(calculator->Button(cbtMC).Grayed);
    EXPECT_TRUE(calculator->Button(cbtMR).Grayed);
    // A click on a grayed key does nothing.
    qvtest::TypeText(L"7");
    Click(cbtMR);
    EXPECT_EQ(calculator->display, L"7");
    qvtest::PressKey('M', {VK_CONTROL});
    EXPECT_FALSE(calculator->Button(cbtMC).Grayed);
    EXPECT_FALSE(calculator->Button(cbtMR).Grayed);
    qvtest::TypeText(L"+2=");
    EXPECT_EQ(calculator->display, L"9");
    Click(cbtMR);
    EXPECT_EQ(calculator->display, L"7");
    Click(cbtMP);
    EXPECT_EQ(calculator->Memory(), 14);
    Click(cbtMC);
    EXPECT_TRUE(calculator->Button(cbtMC).Grayed);
    EXPECT_TRUE(calculator->Button(cbtMR).Grayed);
    // Storing 0 keeps them grayed.
    qvtest::PressKey(VK_ESCAPE);
    Click(cbtMS);
    EXPECT_TRUE(calculator->Button(cbtMR).Grayed);
}

TEST_F(CalculatorTest, DigitsBeyondThePrecisionAreRefused) {
    calculator->SetPrecision(4);
    qvtest::TypeText(L"123456");
    EXPECT_EQ(calculator->display, L"1234");
    qvtest::PressKey(VK_F9);
    qvtest::TypeText(L"5");
    EXPECT_EQ(calculator->display, L"-1234");  // the sign does not count, but the text was full
    qvtest::PressKey(VK_ESCAPE);
    calculator->SetPrecision(0);
    qvtest::TypeText(L"123");
    EXPECT_EQ(calculator->display, L"12");
}

TEST_F(CalculatorTest, APressThatLeavesTheButtonBeforeReleaseDoesNothing) {
    const TPoint seven = Centre(cbtNum7);
    const TPoint eight = Centre(cbtNum8);
    qvtest::MoveMouseTo(Handle(), seven.X, seven.Y);
    qvtest::PressMouseButton();
    EXPECT_TRUE(calculator->Button(cbtNum7).Down);
    qvtest::MoveMouseTo(Handle(), eight.X, eight.Y);
    EXPECT_FALSE(calculator->Button(cbtNum7).Down);
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(calculator->display, L"0");
    Click(cbtNum7);
    Click(cbtNum8);
    EXPECT_EQ(calculator->display, L"78");
}

TEST_F(CalculatorTest, ButtonsAreLaidOutAndPaintedWithTheirCaptionColours) {
    // Created 198 x 131, the control snaps to what its metrics give: 6 x 28 + 8 x 3 + 4
    // wide, 5 x 22 + 6 x 3 high, with the wide keys 28 x 1.7 (rounded) wide.
    EXPECT_EQ(calculator->ClientWidth(), 196);
    EXPECT_EQ(calculator->ClientHeight(), 128);
    EXPECT_EQ(calculator->Button(cbtNum7).Bounds, TRect(41, 28, 69, 50));
    EXPECT_EQ(calculator->Button(cbtEqual).Bounds, TRect(165, 103, 193, 125));
    EXPECT_EQ(calculator->Button(cbtClear).Bounds, TRect(145, 3, 193, 25));
    EXPECT_EQ(calculator->Button(cbtMC).Bounds, TRect(3, 28, 31, 50));
    const qvtest::Pixels pixels = qvtest::CaptureClient(Handle());
    auto countColour = [&](const TRect& r, COLORREF colour) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += pixels.At(x, y) == colour;
        return n;
    };
    // Digits in blue, operators in red, the root in navy; grayed memory keys show no red.
    EXPECT_GT(countColour(calculator->Button(cbtNum7).Bounds, RGB(0, 0, 255)), 0);
    EXPECT_GT(countColour(calculator->Button(cbtAdd).Bounds, RGB(255, 0, 0)), 0);
    EXPECT_GT(countColour(calculator->Button(cbtSqrt).Bounds, RGB(0, 0, 128)), 0);
    EXPECT_EQ(countColour(calculator->Button(cbtMC).Bounds, RGB(255, 0, 0)), 0);
    EXPECT_GT(countColour(calculator->Button(cbtMS).Bounds, RGB(255, 0, 0)), 0);
    // Between the buttons the face colour shows.
    EXPECT_EQ(pixels.At(35, 40), ColorToRGB(clBtnFace));
}

}  // namespace
