// The inner list box: searching as the user types (real keys), with the
// delay that starts the search afresh; its own scroll bars over the native
// ones, following the list.
#include "controls/editcore/inner_list_box.h"

#include <gtest/gtest.h>

#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A search delay so long that the keys of one step count as typed together.
constexpr Cardinal kLongSearchDelayMs = 10000;
// A short search delay, and a pause that surely outlasts it: the list compares
// the times of the keys, and a loaded machine may deliver them late, never early.
constexpr Cardinal kShortSearchDelayMs = 50;
constexpr DWORD kPastShortDelayMs = 120;

class InnerListBoxTest : public qvtest::ShownFormTest {
protected:
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        form->SetBounds(80, 80, 300, 300);
        list = new TqxCustomInnerListBox(form);
        list->SetParent(form);
        list->SetBounds(10, 10, 200, 120);
        for (const wchar_t* item : {L"alpha", L"abacus", L"absent", L"beta", L"bravo"}) list->Items()->Add(item);
        Show();
        list->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == list->Handle(); }));
    }
    TqxCustomInnerListBox* list = nullptr;
};

TEST_F(InnerListBoxTest, TypingSearchesTheItemsAndStartsAfreshAfterTheDelay) {
    EXPECT_EQ(list->AutoCompleteDelay(), 500u);
    EXPECT_EQ(list->BorderStyle(), bsNone);
    // Long enough that the keys of one TypeText count as typed together.
    list->SetAutoCompleteDelay(kLongSearchDelayMs);
    qvtest::TypeText(L"ab");
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->SearchText(), L"ab");
    qvtest::TypeText(L"S");  // case is ignored
    EXPECT_EQ(list->ItemIndex(), 2);
    qvtest::PressKey(VK_BACK);
    EXPECT_EQ(list->SearchText(), L"ab");
    EXPECT_EQ(list->ItemIndex(), 1);
    // A letter that matches nothing is taken and leaves the selection alone.
    qvtest::TypeText(L"z");
    EXPECT_EQ(list->SearchText(), L"abz");
    EXPECT_EQ(list->ItemIndex(), 1);

    // After the delay, the next key searches alone.
    list->SetAutoCompleteDelay(kShortSearchDelayMs);
    qvtest::PumpFor(kPastShortDelayMs);
    qvtest::TypeText(L"b");
    EXPECT_EQ(list->SearchText(), L"b");
    EXPECT_EQ(list->ItemIndex(), 3);
    // Backspace emptying the search selects the first item.
    list->SetAutoCompleteDelay(kLongSearchDelayMs);
    qvtest::PressKey(VK_BACK);
    qvtest::PressKey(VK_BACK);
    EXPECT_EQ(list->SearchText(), L"");
    EXPECT_EQ(list->ItemIndex(), 0);
}

TEST_F(InnerListBoxTest, OwnScrollBarsLieOverTheNativeOnesAndFollowTheList) {
    // Five items fit: no native bar, no own bar.
    qvtest::PumpPending();
    EXPECT_FALSE(list->VScrollBar()->Visible());
    EXPECT_FALSE(list->HScrollBar()->Visible());
    EXPECT_TRUE(list->GetSizeGripRect().IsEmpty());

    for (int i = 0; i < 40; ++i) list->Items()->Add(L"item " + IntToStr(i));
    qvtest::PumpPending();
    ASSERT_TRUE(list->VScrollBar()->Visible());
    EXPECT_EQ(list->VScrollBar()->Parent(), form);
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetScrollBarInfo(list->Handle(), OBJID_VSCROLL, &info));
    const TPoint topLeft = form->ScreenToClient(TPoint(info.rcScrollBar.left, info.rcScrollBar.top));
    EXPECT_EQ(list->VScrollBar()->Left(), topLeft.X);
    EXPECT_EQ(list->VScrollBar()->Top(), topLeft.Y);
    EXPECT_EQ(list->VScrollBar()->Width(), info.rcScrollBar.right - info.rcScrollBar.left);
    EXPECT_EQ(list->VScrollBar()->Height(), info.rcScrollBar.bottom - info.rcScrollBar.top);
    EXPECT_EQ(list->VScrollBar()->Max(), list->Count() - 1);

    list->SetTopIndex(20);
    EXPECT_EQ(list->VScrollBar()->Position(), list->TopIndex());
    EXPECT_EQ(list->TopIndex(), 20);
    // The own bar scrolls the list.
    Integer pos = 5;
    list->VScrollBar()->OnScroll(list->VScrollBar(), scLineUp, pos);
    EXPECT_EQ(list->TopIndex(), 5);
    pos = 0;
    list->VScrollBar()->OnScroll(list->VScrollBar(), scTop, pos);
    EXPECT_EQ(list->TopIndex(), 0);
    EXPECT_EQ(pos, 0);

    // The list's look-and-feel leads the bars'.
    EXPECT_EQ(list->VScrollBar()->LookAndFeel()->GetMasterLookAndFeel(), list->LookAndFeel());
    list->Items()->Clear();
    qvtest::PumpPending();
    EXPECT_FALSE(list->VScrollBar()->Visible());
}

}  // namespace
