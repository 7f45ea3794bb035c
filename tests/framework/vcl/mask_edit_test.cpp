// Masked edits: the mask language, typing against masks, validation.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/rtl/format_settings.h"
#include "framework/vcl/mask_edit.h"

using qvtest::PressKey;
using qvtest::PumpUntil;
using qvtest::TypeText;

// Each row formats a value without any window. The mask's second field tells whether the value
// carries the literals: with 1 the phone number comes in as (555)123-4567, with 0 as bare digits,
// and both give the same text. A leading ! fills from the right, so 12 under !000 becomes _12
// where 000 gives 12_.
TEST(MaskTextTest, FormatMaskTextFillsLiteralsAndBlanks) {
    // A slash in the mask comes out as the current DateSeparator, so the expected texts are built
    // from it and hold under any regional setting.
    const String ds(1, DateSeparator);
    struct Case {
        String mask, value, expected;
    } cases[] = {
        {L"!\\(999\\)000-0000;1;_", L"(555)123-4567", L"(555)123-4567"},
        {L"!\\(999\\)000-0000;0;_", L"5551234567", L"(555)123-4567"},
        {L"000;1;_", L"12", L"12_"},
        {L"!000;0;_", L"12", L"_12"},
        {L">LL<ll;0;_", L"abCD", L"ABcd"},
        {L"0000/00/00;0;*", L"20240105", L"2024" + ds + L"01" + ds + L"05"},
        {L"0000/00/00;0;*", L"2024", L"2024" + ds + L"**" + ds + L"**"},
        {L"000;1;_", L"1x3", L"1_3"},  // a character the position refuses is left blank
        {L"", L"as is", L"as is"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, FormatMaskText(c.mask, c.value)) << c.mask << L" " << c.value;
}

// Puts the masked edit beside a plain one, which serves as the source for the clipboard and as the
// place Tab moves to. The form owns both controls, so the raw pointers need no delete here.
class MaskEditTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 120);
        edit = new TMaskEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 200, 24);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(8, 40, 200, 24);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    }
    // Puts the caret at the first position, because typing fills the mask from the caret on and an
    // earlier row may have left it elsewhere.
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
        edit->SetSelStart(0);
    }
    TForm* form = nullptr;
    TMaskEdit* edit = nullptr;
    TEdit* other = nullptr;
};

TEST_F(MaskEditTest, TypedCharactersAreCheckedAgainstTheMask) {
    const String ts(1, TimeSeparator);
    struct Case {
        String mask, typed, editText, text;
    } cases[] = {
        {L"!\\(999\\)000-0000;1;_", L"5551234567", L"(555)123-4567", L"(555)123-4567"},
        {L"000;1;_", L"1a2", L"12_", L"12 "},                                        // the letter is refused
        {L">LL<ll;0;_", L"abCD", L"ABcd", L"ABcd"},                                  // case by the mask
        {L"LL;1;_", L"1ab", L"ab", L"ab"},                                           // a digit is no letter
        {L"00:00;1;_", L"12" + ts + L"34", L"12" + ts + L"34", L"12" + ts + L"34"},  // typed literal steps over
        {L"99-99;0;*", L"1-2", L"1*-2*", L"1 2 "},  // blanks as spaces, literals left out
        {L"#00;1;_", L"-12", L"-12", L"-12"},
        {L"AAA;1;_", L"a-1b", L"a1b", L"a1b"},
    };
    // One edit serves all rows, so each sets its mask and clears the text before typing. For
    // 99-99;0;* the keys 1-2 go so: 1 fills the first position, the dash steps past the second, 2
    // fills the third. EditText is then 1*-2*, while Text drops the dash and gives spaces for the
    // blanks.
    for (const auto& c : cases) {
        edit->SetEditMask(c.mask);
        edit->SetText(L"");
        Focus();
        TypeText(c.typed);
        EXPECT_EQ(c.editText, edit->EditText()) << c.mask;
        EXPECT_EQ(c.text, edit->Text()) << c.mask;
    }
}

TEST_F(MaskEditTest, BackspaceAndDeleteBlankPositionsAndPasteIsFiltered) {
    edit->SetEditMask(L"000-000;1;_");
    Focus();
    TypeText(L"123456");
    EXPECT_EQ(L"123-456", edit->EditText());
    // Backspace blanks the 6 in its place; the mask keeps its length.
    PressKey(VK_BACK);
    EXPECT_EQ(L"123-45_", edit->EditText());
    edit->SetSelStart(1);
    // Deleting at index 1 blanks the 2, and the characters after it do not move up.
    PressKey(VK_DELETE);
    EXPECT_EQ(L"1_3-45_", edit->EditText());

    // Pasting types each character through the mask.
    other->SetText(L"9x8y7");
    other->SelectAll();
    other->CopyToClipboard();
    edit->SetSelStart(0);
    // Seven characters are the whole of 1_3-45_, so the paste also replaces the old 4 and 5. The x
    // and y are refused, leaving 987 for the first group.
    edit->SetSelLength(7);
    edit->PasteFromClipboard();
    EXPECT_EQ(L"987-___", edit->EditText());
}

TEST_F(MaskEditTest, LeavingAnIncompleteTextRaisesTheValidationErrorAndKeepsTheFocus) {
    edit->SetEditMask(L"000;1;_");
    Focus();
    TypeText(L"12");
    // Called directly, the check throws to its caller; leaving by Tab runs into the same error,
    // but it ends up in the reported list, which therefore holds one entry.
    EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
    PressKey(VK_TAB);
    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ(L"Invalid input value. Use escape key to abandon changes", reported[0]);
    EXPECT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    // Index 2 is the position still blank in 12_.
    EXPECT_EQ(2, edit->SelStart());

    // Escape gives back the text from before, which may then be left.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(L"___", edit->EditText());
    EXPECT_FALSE(edit->Modified());
    TypeText(L"123");
    EXPECT_NO_THROW(edit->ValidateEdit());
    PressKey(VK_TAB);
    EXPECT_TRUE(PumpUntil([&] { return other->Focused(); }));
    // The count is still one, so the second Tab, with all three digits present, reported nothing.
    EXPECT_EQ(1u, reported.size());
    EXPECT_EQ(L"123", edit->Text());
}

TEST_F(MaskEditTest, TextSetInCodeIsFormattedAndSurvivesANewWindow) {
    // The blank character here is a space, and the 1 keeps the separators in Text.
    edit->SetEditMask(L"0000/00/00;1; ");
    const String ds(1, DateSeparator);
    edit->SetText(L"2024" + ds + L"01" + ds + L"05");
    EXPECT_EQ(L"2024" + ds + L"01" + ds + L"05", edit->EditText());
    edit->SetBorderStyle(bsNone);  // makes the window again
    EXPECT_EQ(L"2024" + ds + L"01" + ds + L"05", edit->Text());
    // Without a mask the text stays as it was, separators included.
    edit->SetEditMask(L"");
    EXPECT_EQ(L"2024" + ds + L"01" + ds + L"05", edit->Text());
}
