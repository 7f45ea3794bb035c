// The mask editor on a shown form, driven by real keys: accepted and refused
// characters, forced literals, Backspace and Delete across literals, pastes
// of fitting and unfitting text, validation on exit, the display of values
// through the mask, and the date and time masks of the format controller.
#include "controls/editcore/mask_edit.h"

#include <gtest/gtest.h>

#include "controls/editcore/edit_texts.h"
#include "framework/vcl/application.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/test_support.h"

namespace {

void PumpApplication() { Application->ProcessMessages(); }

struct ErrorLog : TObject {
    void Caught(TObject*, const Exception& E) { errors.push_back(E.Message()); }
    std::vector<String> errors;
};

struct MaskEditTest : ::testing::Test {
    void SetUp() override {
        qvtest::SetMessagePump(&PumpApplication);
        form = new TForm(nullptr);
        form->SetBounds(60, 60, 400, 300);
        editor = new TqxMaskEdit(form);
        editor->SetParent(form);
        editor->SetBounds(10, 10, 200, 24);
        editor->SetTabOrder(0);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 100, 120, 24);
        other->SetTabOrder(1);
        Application->OnException = TExceptionEvent(&log, &ErrorLog::Caught);
    }
    void TearDown() override {
        Application->OnException = nullptr;
        delete form;
        qvtest::PumpPending();
        qvtest::SetMessagePump(nullptr);
    }
    void Show() {
        form->Show();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(form->Handle()) != FALSE; }));
        SetForegroundWindow(form->Handle());
        form->Update();
        qvtest::PumpPending();
    }
    void Focus() {
        editor->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == editor->InnerControl()->Handle(); }));
        qvtest::PumpPending();
    }
    // Shows the form with the editor focused under AMask of AKind.
    void Start(TqxEditMaskKind AKind, const String& AMask) {
        editor->Properties()->SetMaskKind(AKind);
        editor->Properties()->SetEditMask(AMask);
        Show();
        Focus();
    }
    void Press(WORD key, std::initializer_list<WORD> modifiers = {}) {
        qvtest::PressKey(key, modifiers);
        qvtest::PumpPending();
    }
    void Type(const String& AText) {
        qvtest::TypeText(AText);
        qvtest::PumpPending();
    }
    String Text() { return editor->GetMaskedText(); }
    // Selection start and length of the inner edit.
    TPoint Selection() {
        IqxInnerTextEdit* inner = editor->GetInnerTextEdit();
        return TPoint(inner->GetSelStart(), inner->GetSelLength());
    }
    void Select(Integer AStart, Integer ALength) {
        SendMessageW(editor->InnerControl()->Handle(), EM_SETSEL, AStart, AStart + ALength);
        editor->Mode()->CaretMoved();
    }

    // What WM_GETTEXT answers.
    String MessageText() { return editor->Text(); }
    void Paste(const String& AText) {
        Clipboard()->SetAsText(AText);
        Press('V', {VK_CONTROL});
    }
    void LeaveEditor() {
        other->SetFocus();
        qvtest::PumpPending();
    }

    ErrorLog log;
    TForm* form = nullptr;
    TqxMaskEdit* editor = nullptr;
    TEdit* other = nullptr;
};

TEST_F(MaskEditTest, StandardMaskTypingOverwritesAndSkipsLiterals) {
    Start(emkStandard, L"(000) 000-0000;1;_");
    EXPECT_EQ(Text(), L"(___) ___-____");
    Press(VK_HOME);
    // Home puts the caret on the first digit, not on "(".
    EXPECT_EQ(Selection(), TPoint(1, 1));
    Type(L"5");
    EXPECT_EQ(Text(), L"(5__) ___-____");
    EXPECT_EQ(Selection(), TPoint(2, 1));
    // A letter in a digit position changes nothing.
    Type(L"x");
    EXPECT_EQ(Text(), L"(5__) ___-____");
    EXPECT_EQ(Selection(), TPoint(2, 1));
    Type(L"12");
    // The caret jumps over ") ".
    EXPECT_EQ(Text(), L"(512) ___-____");
    EXPECT_EQ(Selection(), TPoint(6, 1));
    Press(VK_BACK);
    // Backspace goes back over the literals and blanks the digit.
    EXPECT_EQ(Text(), L"(51_) ___-____");
    EXPECT_EQ(Selection(), TPoint(3, 1));
}

TEST_F(MaskEditTest, StandardMaskDeletesBlankPositionsAndKeepsLiterals) {
    Start(emkStandard, L"000-000;1;_");
    Type(L"123456");
    EXPECT_EQ(Text(), L"123-456");
    // Typing with the caret after the last position changes nothing.
    EXPECT_EQ(Selection(), TPoint(7, 0));
    Type(L"7");
    EXPECT_EQ(Text(), L"123-456");
    // A selection across the literal: Delete blanks the digits, the hyphen stays.
    Select(2, 3);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), L"12_-_56");
    EXPECT_EQ(Selection().X, 2);
    // Backspace from the first digit after the hyphen steps over it.
    Select(4, 0);
    EXPECT_EQ(Selection(), TPoint(4, 1));
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"12_-_56");
    EXPECT_EQ(Selection(), TPoint(2, 1));
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"1__-_56");
    EXPECT_EQ(Selection(), TPoint(1, 1));
    // End goes after the last position, Home to the first; Left there stays.
    Press(VK_END);
    EXPECT_EQ(Selection(), TPoint(7, 0));
    Press(VK_HOME);
    EXPECT_EQ(Selection(), TPoint(0, 1));
    Press(VK_LEFT);
    EXPECT_EQ(Selection(), TPoint(0, 1));
    // Up and Down change nothing without a popup.
    Press(VK_DOWN);
    Press(VK_UP);
    EXPECT_EQ(Text(), L"1__-_56");
}

TEST_F(MaskEditTest, StandardMaskPasteFitsTheTextIntoTheTemplate) {
    Start(emkStandard, L"000-000;1;_");
    Press(VK_HOME);
    // A fitting text fills the positions, and the caret lands after the hyphen.
    Paste(L"123");
    EXPECT_EQ(Text(), L"123-___");
    EXPECT_EQ(Selection(), TPoint(4, 1));
    // Characters the positions refuse are dropped; a literal's own character
    // moves on behind it.
    Press(VK_HOME);
    Paste(L"9x8-7");
    EXPECT_EQ(Text(), L"983-7__");
    // A text longer than the rest of the template never grows it.
    Select(4, 0);
    Paste(L"456789");
    EXPECT_EQ(Text(), L"983-456");
    EXPECT_EQ(editor->ValueText(), L"983-456");
    // Blanks in the pasted text blank their positions.
    Press(VK_HOME);
    Paste(L"1 2");
    EXPECT_EQ(Text(), L"1_2-456");
    EXPECT_EQ(editor->ValueText(), L"1 2-456");
}

TEST_F(MaskEditTest, StandardMaskShowsValueTextUnfocusedAndTemplateFocused) {
    editor->Properties()->SetEditMask(L"000-000;1;_");
    editor->SetEditValue(String(L"12"));
    Show();
    LeaveEditor();
    EXPECT_EQ(Text(), L"12 -   ");
    Focus();
    EXPECT_EQ(Text(), L"12_-___");
    // The window's text is the value text, not the template with blanks.
    EXPECT_EQ(MessageText(), L"12 -   ");
    LeaveEditor();
    EXPECT_EQ(Text(), L"12 -   ");
    editor->Properties()->SetAlwaysShowBlanksAndLiterals(true);
    EXPECT_EQ(Text(), L"12_-___");
}

TEST_F(MaskEditTest, IncompleteEntryFailsValidationOnEnterAndOnExit) {
    Start(emkStandard, L"000-000;1;_");
    Type(L"12");
    Press(VK_RETURN);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], L"The edit value is invalid");
    LeaveEditor();
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_TRUE(editor->Focused());
    Select(2, 0);
    Type(L"3456");
    LeaveEditor();
    EXPECT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(VarToStr(editor->EditValue()), L"123-456");
}

TEST_F(MaskEditTest, IgnoreMaskBlankAcceptsTheUntouchedTemplateOnly) {
    editor->Properties()->SetIgnoreMaskBlank(true);
    Start(emkStandard, L"000-000;1;_");
    Type(L"1");
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"___-___");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());
    Focus();
    Press(VK_HOME);
    Type(L"12");
    LeaveEditor();
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(MaskEditTest, RegularExpressionMaskRefusesCharactersThatDoNotExtendAPrefix) {
    Start(emkRegExpr, L"\\d\\d-\\d\\d");
    Type(L"1a2");
    EXPECT_EQ(Text(), L"12");
    // Only "-" may follow.
    Type(L"5");
    EXPECT_EQ(Text(), L"12");
    Type(L"-34");
    EXPECT_EQ(Text(), L"12-34");
    Type(L"5");
    EXPECT_EQ(Text(), L"12-34");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(VarToStr(editor->EditValue()), L"12-34");
}

TEST_F(MaskEditTest, RegularExpressionDeleteDropsTheRestThatNoLongerFits) {
    Start(emkRegExpr, L"a\\d+b?c");
    Type(L"a12c");
    EXPECT_EQ(Text(), L"a12c");
    // Deleting "a" leaves "12c", which no longer fits behind the start: it goes.
    Press(VK_HOME);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), L"");
    Type(L"a12bc");
    Select(3, 1);
    // Deleting "b" keeps "c", which still fits.
    Press(VK_DELETE);
    EXPECT_EQ(Text(), L"a12c");
    // Backspace over the digits at the caret.
    Select(2, 0);
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"a2c");
}

TEST_F(MaskEditTest, RegularExpressionPasteKeepsOnlyTheFittingCharacters) {
    Start(emkRegExpr, L"\\d+");
    Paste(L"12ab3");
    EXPECT_EQ(Text(), L"123");
    // Cutting removes the selection and puts it on the clipboard.
    Select(0, 2);
    Press('X', {VK_CONTROL});
    EXPECT_EQ(Text(), L"3");
    EXPECT_EQ(Clipboard()->AsText(), L"12");
}

TEST_F(MaskEditTest, ExtendedMaskInsertsAndRemovesForcedLiterals) {
    Start(emkRegExprEx, L"\\d\\d-\\d\\d");
    Type(L"12");
    EXPECT_EQ(Text(), L"12-");
    EXPECT_EQ(Selection(), TPoint(3, 0));
    // Left from after "-" lands before "2".
    Press(VK_LEFT);
    EXPECT_EQ(Selection(), TPoint(1, 0));
    Press(VK_END);
    // Backspace removes "2-" together.
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"1");
    Type(L"234");
    EXPECT_EQ(Text(), L"12-34");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(MaskEditTest, ExtendedMaskKeepsForcedLeadingLiterals) {
    Start(emkRegExprEx, L"'('\\d+')'");
    editor->Properties()->SetBeepOnError(true);
    EXPECT_EQ(editor->Properties()->EmptyMaskText(), L"(");
    Press(VK_HOME);
    Press(VK_DELETE);
    EXPECT_EQ(Text(), L"(");
    Press(VK_END);
    Type(L"42");
    EXPECT_EQ(Text(), L"(42");
    Press(VK_END);
    Press(VK_BACK);
    Press(VK_BACK);
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"(");
}

TEST_F(MaskEditTest, BlankMaskLeavesTheTextEditorsBehaviour) {
    Show();
    Focus();
    Type(L"ab1");
    EXPECT_EQ(Text(), L"ab1");
    EXPECT_EQ(MessageText(), L"ab1");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());
}

}  // namespace
