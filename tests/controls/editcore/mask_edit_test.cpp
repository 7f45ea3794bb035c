// The mask editor on a shown form, driven by real keys: accepted and refused
// characters, forced literals, Backspace and Delete across literals, pastes
// of fitting and unfitting text, validation on exit, the display of values
// through the mask, and the date and time masks of the format controller.
#include "controls/editcore/mask_edit.h"

#include <gtest/gtest.h>

#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/format_controller.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/format_settings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/locale_guard.h"
#include "tests/support/test_support.h"

namespace {

struct ErrorLog : TObject {
    void Caught(TObject*, const Exception& E) { errors.push_back(E.Message()); }
    std::vector<String> errors;
};

struct MaskEditTest : qvtest::ShownFormTest {
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        // A test may move the cursor; others expect it where it was.
        GetCursorPos(&cursor);
        ShownFormTest::SetUp();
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
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    void Show() {
        ShownFormTest::Show();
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

    POINT cursor{};
    ErrorLog log;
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

TEST_F(MaskEditTest, SelectionSurvivesEchoModeAndWholeTextIsSelectedOnEnteringAndDoubleClick) {
    Start(emkStandard, L"000-000;1;_");
    Type(L"1234");
    Select(1, 2);
    // Switching the echo recreates nothing the user sees of the selection.
    editor->Properties()->SetEchoMode(eemPassword);
    qvtest::PumpPending();
    EXPECT_EQ(Selection(), TPoint(1, 2));
    editor->Properties()->SetEchoMode(eemNormal);
    qvtest::PumpPending();
    EXPECT_EQ(Selection(), TPoint(1, 2));

    // A double click selects the whole text under a mask.
    Select(2, 0);
    HWND inner = editor->InnerControl()->Handle();
    SendMessageW(inner, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(inner, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    qvtest::PumpPending();
    EXPECT_EQ(Selection(), TPoint(0, 7));

    // Entering with AutoSelect does the same.
    editor->Properties()->SetAutoSelect(true);
    LeaveEditor();
    Press(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner; }));
    EXPECT_EQ(Selection(), TPoint(0, 7));
}

TEST_F(MaskEditTest, DraggingTheMouseSelectsAndLeavesTheSelectingFlagAsItWas) {
    Start(emkStandard, L"000-000;1;_");
    Type(L"123456");
    HWND inner = editor->InnerControl()->Handle();
    const auto at = [&](int index) {
        const auto position = SendMessageW(inner, EM_POSFROMCHAR, index, 0);
        return TPoint(static_cast<SmallInt>(LOWORD(position)) + 1, static_cast<SmallInt>(HIWORD(position)) + 3);
    };
    const TPoint from = at(1), to = at(5);
    qvtest::MoveMouseTo(inner, from.X, from.Y);
    qvtest::PressMouseButton();
    qvtest::MoveMouseTo(inner, to.X, to.Y);
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    EXPECT_GT(Selection().Y, 1) << "the drag selected more than the caret cell";
    EXPECT_FALSE(editor->Selecting()) << "restored after each move";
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
    // Ctrl+Right acts as End and Ctrl+Left as Home (the form takes the real
    // Ctrl+arrows for its navigation, so the editor gets them directly).
    Word key = VK_RIGHT;
    editor->DoEditKeyDown(key, TShiftState{ssCtrl});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Selection(), TPoint(7, 0));
    key = VK_LEFT;
    editor->DoEditKeyDown(key, TShiftState{ssCtrl});
    EXPECT_EQ(Selection(), TPoint(0, 1));
    // Up and Down change nothing without a popup.
    Press(VK_DOWN);
    Press(VK_UP);
    EXPECT_EQ(Text(), L"1__-_56");
}

TEST_F(MaskEditTest, StandardMaskShiftArrowsExtendTheSelectionFromTheCaretCell) {
    Start(emkStandard, L"000-000;1;_");
    Type(L"123456");
    Select(1, 0);
    EXPECT_EQ(Selection(), TPoint(1, 1));
    Press(VK_RIGHT, {VK_SHIFT});
    EXPECT_EQ(Selection(), TPoint(1, 2));
    Select(2, 0);
    Press(VK_LEFT, {VK_SHIFT});
    EXPECT_EQ(Selection(), TPoint(1, 2));
    EXPECT_EQ(Text(), L"123-456");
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
    // Setting the window's text sets the value through the mask.
    editor->SetText(L"12x3456");
    EXPECT_EQ(VarToStr(editor->EditValue()), L"123-456");
    EXPECT_EQ(MessageText(), L"123-456");
    EXPECT_EQ(Text(), L"123-456");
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

TEST_F(MaskEditTest, RegularExpressionModeFollowsACaretPutByTheMouse) {
    Start(emkRegExpr, L"\\d\\d-\\d\\d");
    Type(L"12-4");
    // A click before "4" moves the caret there; typing goes on from it.
    HWND inner = editor->InnerControl()->Handle();
    const auto position = SendMessageW(inner, EM_POSFROMCHAR, 3, 0);
    qvtest::ClickAt(inner, static_cast<SmallInt>(LOWORD(position)) + 1, static_cast<SmallInt>(HIWORD(position)) + 3);
    ASSERT_EQ(Selection(), TPoint(3, 0));
    Type(L"3");
    EXPECT_EQ(Text(), L"12-34");
    EXPECT_EQ(Selection(), TPoint(4, 0));
    // Backspace over "3" keeps "4"; over "-" the "4" no longer fits and goes.
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"12-4");
    Press(VK_BACK);
    EXPECT_EQ(Text(), L"12");
    Type(L"5-56");
    EXPECT_EQ(Text(), L"12-56");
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

// The group may end after "z" or be left out: typing forces no "z".
TEST_F(MaskEditTest, ExtendedMaskWithAReferenceRepeatedNoTimesForcesNothing) {
    Start(emkRegExprEx, L"(x|y)(z\\1{0})*");
    Type(L"x");
    EXPECT_EQ(Text(), L"x");
    Type(L"zz");
    EXPECT_EQ(Text(), L"xzz");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(MaskEditTest, DateAndTimeMasksOfTheFormatController) {
    // The format controller's masks for a day-month-year locale with "." between
    // the parts and a 24-hour clock.
    const qvtest::LocaleGuard locale(qvtest::DayFirstLocale());
    TqxFormatController controller;
    // The standard date mask: the separators are literals, the digits typed in turn.
    Start(emkStandard, controller.StandardDateMask());
    EXPECT_EQ(Text(), L"  .  .    ");
    Press(VK_HOME);
    Type(L"24122026");
    EXPECT_EQ(Text(), L"24.12.2026");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(VarToStr(editor->EditValue()), L"24.12.2026");

    // The time mask blanks with "0": what is not typed reads as zero.
    editor->SetEditValue(Null);
    editor->Properties()->SetEditMask(StandardMaskOf(controller.TimeFormatInfo(), smkTime));
    Focus();
    Press(VK_HOME);
    Type(L"093");
    EXPECT_EQ(Text(), L"09:30:00");
    Press(VK_END);
    Type(L"5");
    EXPECT_EQ(Text(), L"09:30:00");
    Press(VK_BACK);
    Type(L"7");
    EXPECT_EQ(Text(), L"09:30:07");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());

    // The regular-expression date mask with auto-completion inserts the separators.
    editor->Properties()->SetMaskKind(emkRegExprEx);
    editor->Properties()->SetEditMask(controller.RegExprDateMask());
    editor->SetEditValue(Null);
    Focus();
    Press(VK_END);
    Type(L"2412");
    EXPECT_EQ(Text(), L"24.12.");
    Type(L"x2026");
    EXPECT_EQ(Text(), L"24.12.2026");
    LeaveEditor();
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(VarToStr(editor->EditValue()), L"24.12.2026");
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

// --- properties and modes without an editor -----------------------------------

TEST(MaskEditProperties, DefaultsAndTheMaskAlwaysRunningWithoutMaxLength) {
    TqxMaskEditProperties properties(nullptr);
    EXPECT_EQ(properties.MaskKind(), emkStandard);
    EXPECT_TRUE(properties.CaseInsensitive());
    EXPECT_TRUE(properties.ValidateOnEnter());
    EXPECT_FALSE(properties.HasEditMask());
    properties.SetMaxLength(10);
    EXPECT_EQ(properties.MaxLength(), 10);
    properties.SetEditMask(L"000");
    properties.SetMaxLength(12);
    EXPECT_EQ(properties.MaxLength(), 0);
    // An editor puts the MaxLength of a new mask to 0 at once.
    TqxMaskEdit editor(nullptr);
    editor.Properties()->SetMaxLength(10);
    editor.Properties()->SetEditMask(L"000");
    EXPECT_EQ(editor.Properties()->MaxLength(), 0);
    editor.Properties()->SetMaxLength(10);
    EXPECT_EQ(editor.Properties()->MaxLength(), 0);
    // Blank masks: only #0, tab, line feed, form feed, carriage return and spaces.
    EXPECT_TRUE(IsBlankMask(String(L" \t\r\n\f") + WideChar(0)));
    EXPECT_FALSE(IsBlankMask(L" 0 "));
}

TEST(MaskEditProperties, CharCaseForcesCaseInsensitivity) {
    TqxMaskEditProperties properties(nullptr);
    properties.SetCaseInsensitive(false);
    EXPECT_FALSE(properties.CaseInsensitive());
    properties.SetCharCase(ecUpperCase);
    EXPECT_TRUE(properties.CaseInsensitive());
    properties.SetCaseInsensitive(false);
    EXPECT_TRUE(properties.CaseInsensitive());
    properties.SetCharCase(ecNormal);
    properties.SetCaseInsensitive(false);
    EXPECT_FALSE(properties.CaseInsensitive());
}

TEST(MaskEditProperties, AMaskThatDoesNotCompileIsRefusedWithEveryError) {
    TqxMaskEditProperties properties(nullptr);
    properties.SetMaskKind(emkRegExpr);
    properties.SetEditMask(L"\\d+");
    try {
        properties.SetEditMask(L"(a|b");
        FAIL() << "no error";
    } catch (const EqxMaskEditError& e) {
        EXPECT_EQ(e.Message().rfind(L"Regular expression errors:\r\n", 0), 0u) << e.Message();
    }
    EXPECT_EQ(properties.EditMask(), L"\\d+");
    try {
        properties.SetEditMask(L"(a{x)|[");
        FAIL() << "no error";
    } catch (const EqxMaskEditError& e) {
        // One line a error after the heading.
        size_t lines = 0;
        for (size_t at = e.Message().find(L"\r\n"); at != String::npos; at = e.Message().find(L"\r\n", at + 2)) ++lines;
        EXPECT_GE(lines, 2u) << e.Message();
    }
    EXPECT_EQ(properties.EditMask(), L"\\d+");
}

TEST(MaskEditProperties, DisplayValuesThroughTheMask) {
    TqxMaskEditProperties properties(nullptr);
    properties.SetEditMask(L"000-000;1;_");
    Variant display;
    properties.EditValueToDisplayValue(String(L"12"), display, true);
    EXPECT_EQ(VarToStr(display), L"12_-___");
    properties.EditValueToDisplayValue(String(L"12"), display, false);
    EXPECT_EQ(VarToStr(display), L"12 -   ");
    properties.SetAlwaysShowBlanksAndLiterals(true);
    properties.EditValueToDisplayValue(String(L"12"), display, false);
    EXPECT_EQ(VarToStr(display), L"12_-___");

    // The mode kept for display follows a change between the two
    // regular-expression kinds: only the extended one adds forced literals.
    properties.SetMaskKind(emkRegExprEx);
    properties.SetEditMask(L"\\d\\d-\\d\\d");
    properties.EditValueToDisplayValue(String(L"12"), display, true);
    EXPECT_EQ(VarToStr(display), L"12-");
    properties.SetMaskKind(emkRegExpr);
    properties.EditValueToDisplayValue(String(L"12"), display, true);
    EXPECT_EQ(VarToStr(display), L"12");
    properties.SetMaskKind(emkStandard);
    properties.SetEditMask(L"000-000;1;_");

    // Validation of an incomplete entry, and of the untouched template with IgnoreMaskBlank.
    const struct {
        const wchar_t* text;
        bool ignoreMaskBlank;
        bool error;
    } cases[] = {
        {L"123-456", false, false}, {L"12_-___", false, true}, {L"___-___", false, true},
        {L"___-___", true, false},  {L"12_-___", true, true},
    };
    for (const auto& c : cases) {
        properties.SetIgnoreMaskBlank(c.ignoreMaskBlank);
        Variant value = String(c.text);
        TCaption errorText;
        bool error = false;
        properties.ValidateDisplayValue(value, errorText, error, nullptr);
        EXPECT_EQ(error, c.error) << c.text;
        if (c.error) {
            EXPECT_EQ(errorText, L"The edit value is invalid") << c.text;
        }
    }
}

TEST(MaskEditProperties, KindChangeAloneDiscardsTheMaskButAssignKeepsANewOne) {
    TqxMaskEdit editor(nullptr);
    TqxMaskEditProperties* properties = editor.Properties();
    properties->SetEditMask(L"000");
    properties->SetMaskKind(emkRegExpr);
    EXPECT_EQ(properties->EditMask(), L"");
    EXPECT_EQ(editor.Mode()->ModeKind(), emkRegExpr);
    properties->SetEditMask(L"\\d+");
    // Between the two regular-expression kinds the mask stays.
    properties->SetMaskKind(emkRegExprEx);
    EXPECT_EQ(properties->EditMask(), L"\\d+");
    EXPECT_EQ(editor.Mode()->ModeKind(), emkRegExprEx);

    TqxMaskEditProperties source(nullptr);
    source.SetEditMask(L"000-00");
    properties->Assign(&source);
    EXPECT_EQ(properties->MaskKind(), emkStandard);
    EXPECT_EQ(properties->EditMask(), L"000-00");
    EXPECT_EQ(editor.Mode()->ModeKind(), emkStandard);
    EXPECT_EQ(editor.Mode()->EditMask(), L"000-00");
}

TEST(MaskEditProperties, StoredFormsSetTheKindBeforeTheMask) {
    const String text =
        L"object Form1: TForm\n"
        L"  object Edit1: TqxMaskEdit\n"
        L"    Properties.MaskKind = emkRegExprEx\n"
        L"    Properties.EditMask = '\\d\\d-\\d\\d'\n"
        L"  end\n"
        L"  object Edit2: TqxMaskEdit\n"
        L"    Properties.EditMask = '000-000;1;_'\n"
        L"    Text = '12x3'\n"
        L"  end\n"
        L"end\n";
    std::unique_ptr<TComponent> root(ReadComponentText(text, nullptr));
    auto* editor = dynamic_cast<TqxMaskEdit*>(root->FindComponent(L"Edit1"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Properties()->MaskKind(), emkRegExprEx);
    EXPECT_EQ(editor->Properties()->EditMask(), L"\\d\\d-\\d\\d");
    // A stored text passes through the mask once loaded.
    auto* second = dynamic_cast<TqxMaskEdit*>(root->FindComponent(L"Edit2"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetMaskedText(), L"123-   ");
    const String written = WriteComponentText(root.get());
    EXPECT_LT(written.find(L"Properties.MaskKind"), written.find(L"Properties.EditMask")) << written;
    qvtest::PumpPending();
}

class MaskProvider : public TqxCustomEditDefaultValuesProvider {
public:
    void DefaultEditMask(String& AResult) override { AResult = L"00-00;1;_"; }
};

TEST(MaskEditProperties, AStandardKindWithoutMaskTakesTheProvidersMask) {
    MaskProvider provider;
    TqxMaskEditProperties properties(nullptr);
    properties.SetDefaultValuesProvider(&provider);
    EXPECT_TRUE(properties.HasEditMask());
    EXPECT_EQ(properties.EditMask(), L"00-00;1;_");
    Variant display;
    properties.EditValueToDisplayValue(String(L"1"), display, true);
    EXPECT_EQ(VarToStr(display), L"1_-__");
    // A mask of its own, or a regular-expression kind, does not look at the provider.
    properties.SetEditMask(L"000");
    EXPECT_EQ(properties.EditMask(), L"000");
    properties.SetEditMask(L"");
    properties.SetMaskKind(emkRegExpr);
    EXPECT_FALSE(properties.HasEditMask());
    properties.SetDefaultValuesProvider(nullptr);
}

TEST(MaskEditProperties, TheMaskEditorKindIsRegistered) {
    const Integer index = EditorPropertiesRegistry()->IndexOfClass(TqxMaskEditProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(EditorPropertiesRegistry()->Descriptions(index), L"MaskEdit|Represents a generic masked edit control.");
    TqxMaskEditProperties properties(nullptr);
    EXPECT_EQ(properties.GetEditClass(), TqxMaskEdit::StaticClass());
}

TEST(MaskEditModes, ModesWithoutEditorFormatAndJudgeTexts) {
    TqxMaskEditProperties properties(nullptr);
    properties.SetMaskKind(emkRegExprEx);
    properties.SetEditMask(L"'('\\d+')'");
    std::unique_ptr<TqxMaskEditCustomMode> mode(properties.CreateModeWithMask());
    ASSERT_TRUE(mode);
    String empty;
    mode->EmptyValueText(empty);
    EXPECT_EQ(empty, L"(");
    // The forced leading literal alone is complete; the empty text is not.
    EXPECT_TRUE(mode->IsTextComplete(L"("));
    EXPECT_FALSE(mode->IsTextComplete(L""));
    EXPECT_FALSE(mode->IsTextComplete(L"(12"));
    EXPECT_TRUE(mode->IsTextComplete(L"(12)"));
    EXPECT_EQ(mode->FormatByMask(L"(1x2"), L"(12");

    properties.SetMaskKind(emkRegExpr);
    properties.SetEditMask(L"\\d\\d-\\d\\d");
    mode.reset(properties.CreateModeWithMask());
    EXPECT_EQ(mode->FormatByMask(L"1a2-3"), L"12-3");
    EXPECT_TRUE(mode->IsTextComplete(L""));
    EXPECT_FALSE(mode->IsTextComplete(L"12-3"));
    EXPECT_TRUE(mode->IsTextComplete(L"12-34"));
    EXPECT_EQ(mode->ValueFromText(L"12-3"), L"12-3");

    properties.SetMaskKind(emkStandard);
    properties.SetEditMask(L">LL-00;0;_");
    mode.reset(properties.CreateModeWithMask());
    EXPECT_EQ(mode->FormatByMask(L"ab12"), L"AB-12");
    // Literals are left out of the value when the mask does not save them.
    EXPECT_EQ(mode->ValueFromText(L"AB-12"), L"AB12");
    EXPECT_EQ(properties.GetModeClass(emkRegExprEx), TqxMaskEditModeClass::Of<TqxMaskEditRegExprExMode>());
}

}  // namespace
