// Edits and memos: selection, clipboard, undo, limits, change events, lines.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/edit_controls.h"

using qvtest::PressKey;
using qvtest::PumpUntil;
using qvtest::TypeText;

namespace {

// Counts the calls of an OnChange handler. The fixture's counter listens to the first edit only,
// and the memo test adds one of its own.
struct TChangeCounter : TObject {
    int changes = 0;
    void Changed(TObject*) { ++changes; }
};

}  // namespace

class EditTest : public WindowTest {
protected:
    // Leaves the form active and the first edit focused, which the typing tests rely on because
    // keys go to the focused window. Each wait is an assertion, so no test body runs without that
    // state.
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 200, 24);
        second = new TEdit(form);
        second->SetParent(form);
        second->SetBounds(8, 40, 200, 24);
        edit->OnChange = TNotifyEvent(&counter, &TChangeCounter::Changed);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
        edit->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    }
    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TEdit* second = nullptr;
    TChangeCounter counter;
};

TEST_F(EditTest, SelectionAndClipboard) {
    edit->SetText(L"hello world");
    EXPECT_EQ(1, counter.changes);
    // Positions count from 0: start 6 and length 5 in "hello world" select "world".
    edit->SetSelStart(6);
    edit->SetSelLength(5);
    EXPECT_EQ(L"world", edit->SelText());
    edit->CopyToClipboard();
    edit->SetSelStart(0);
    edit->SetSelLength(5);
    // Pasting replaces the selected "hello", which gives "world world", and one Undo takes the
    // whole paste back.
    edit->PasteFromClipboard();
    EXPECT_EQ(L"world world", edit->Text());
    EXPECT_TRUE(edit->CanUndo());
    edit->Undo();
    EXPECT_EQ(L"hello world", edit->Text());

    // Start 5 and length 6 take the space as well, so the clipboard then holds " world" for the
    // paste into the second edit.
    edit->SetSelStart(5);
    edit->SetSelLength(6);
    edit->CutToClipboard();
    EXPECT_EQ(L"hello", edit->Text());
    edit->SetSelStart(0);
    // With nothing selected, setting the selected text inserts it at the caret.
    edit->SetSelText(L">");
    EXPECT_EQ(L">hello", edit->Text());
    second->PasteFromClipboard();
    EXPECT_EQ(L" world", second->Text());
}

TEST_F(EditTest, TypingRespectsLimitsCaseAndReadOnly) {
    TypeText(L"abc");
    EXPECT_EQ(L"abc", edit->Text());
    EXPECT_TRUE(edit->Modified());
    // One change for each typed character.
    EXPECT_EQ(3, counter.changes);

    edit->SetText(L"");
    edit->SetModified(false);
    edit->SetMaxLength(3);
    // Six characters are typed and the limit of 3 keeps the first three.
    TypeText(L"abcdef");
    EXPECT_EQ(L"abc", edit->Text());

    edit->SetCharCase(ecUpperCase);  // a new window, still focused
    EXPECT_EQ(L"ABC", edit->Text());
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    // Emptied first, since "ABC" already fills the limit of 3 and would leave no room for the
    // typed text.
    edit->SetText(L"");
    TypeText(L"xy");
    EXPECT_EQ(L"XY", edit->Text());

    edit->SetReadOnly(true);
    TypeText(L"z");
    EXPECT_EQ(L"XY", edit->Text());
}

TEST_F(EditTest, TabbingInSelectsTheWholeText) {
    second->SetText(L"select me");
    PressKey(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return second->Focused(); }));
    EXPECT_EQ(0, second->SelStart());
    EXPECT_EQ(9, second->SelLength());
    second->SetAutoSelect(false);
    // Clears the selection left by the first visit, which would otherwise still be there when the
    // focus returns. The two Tabs then go to the first edit and back.
    second->SetSelStart(0);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return second->Focused(); }));
    EXPECT_EQ(0, second->SelLength());
}

TEST_F(EditTest, MemoLinesAreTheWindowsText) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(8, 80, 200, 100);
    TChangeCounter memoCounter;
    memo->OnChange = TNotifyEvent(&memoCounter, &TChangeCounter::Changed);
    memo->Lines()->Add(L"first");
    memo->Lines()->Add(L"second");
    memo->Lines()->Insert(1, L"middle");
    EXPECT_EQ(L"first\r\nmiddle\r\nsecond", memo->Text());
    EXPECT_EQ(3, memo->Lines()->Count());
    EXPECT_EQ(L"middle", memo->Lines()->Strings(1));
    memo->Lines()->Delete(0);
    memo->Lines()->SetStrings(1, L"last");
    EXPECT_EQ(L"middle\r\nlast", memo->Text());
    // Two adds, an insert, a delete and a replacement make five edits. The check is a lower bound,
    // so an edit may report more than one change.
    EXPECT_GE(memoCounter.changes, 5);
    EXPECT_THROW(memo->Lines()->Strings(5), EStringListError);

    // Return makes a new line only while the memo wants it.
    memo->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return memo->Focused(); }));
    // The text size counts each line break as two characters, as the window does: "middle", a
    // break and "last" put the caret at 12, the end.
    memo->SetSelStart(static_cast<Integer>(memo->Text().size()));
    PressKey(VK_RETURN);
    TypeText(L"x");
    EXPECT_EQ(L"middle\r\nlast\r\nx", memo->Text());
    memo->SetWantReturns(false);
    PressKey(VK_RETURN);
    EXPECT_EQ(L"middle\r\nlast\r\nx", memo->Text());
    // Column first, then line, both from 0: after the "x" on the third line.
    EXPECT_EQ(Point(1, 2), memo->CaretPos());
}
