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
    }
    void TearDown() override {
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
}  // namespace
