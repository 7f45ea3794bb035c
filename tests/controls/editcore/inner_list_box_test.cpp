// The inner list box: searching as the user types (real keys), with the
// delay that starts the search afresh; its own scroll bars over the native
// ones, following the list; keys, mouse, focus, drag and messages handed to
// the container that hosts it.
#include "controls/editcore/inner_list_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/editcore/container.h"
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

// --- In a container ------------------------------------------------------------

// A container hosting the list, logging what reaches it.
class RecordingContainer : public TqxContainer {
public:
    explicit RecordingContainer(TComponent* AOwner) : TqxContainer(AOwner) {
        list = new TqxCustomInnerListBox(this);
        list->SetParent(this);
        list->SetContainer(this);
        SetInnerControl(list);
    }
    void Click() override {
        log.push_back(L"click");
        TqxContainer::Click();
    }
    void DblClick() override {
        log.push_back(L"dblclick");
        TqxContainer::DblClick();
    }
    void FocusChanged() override {
        log.push_back(L"focus");
        TqxContainer::FocusChanged();
    }
    bool InnerControlMessage(TMessage& Message) override {
        if (Message.Msg == WM_KEYDOWN) log.push_back(L"message key");
        return TqxContainer::InnerControlMessage(Message);
    }
    bool InnerControlDefaultHandler(TMessage& Message) override { return Message.Msg == WM_USER + 7; }

    TqxCustomInnerListBox* list;
    std::vector<String> log;
    Word swallowKey = 0;
    bool takeWheel = false;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override {
        log.push_back(L"down " + IntToStr(Key));
        if (Key == swallowKey) Key = 0;
        TqxContainer::KeyDown(Key, Shift);
    }
    void KeyUp(Word& Key, TShiftState Shift) override {
        log.push_back(L"up " + IntToStr(Key));
        TqxContainer::KeyUp(Key, Shift);
    }
    void KeyPress(WideChar& Key) override {
        log.push_back(String(L"press ") + Key);
        TqxContainer::KeyPress(Key);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        log.push_back(L"mousedown " + IntToStr(X) + L"," + IntToStr(Y));
        TqxContainer::MouseDown(Button, Shift, X, Y);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
        log.push_back(L"mouseup " + IntToStr(X) + L"," + IntToStr(Y));
        TqxContainer::MouseUp(Button, Shift, X, Y);
    }
    bool DoMouseWheel(TShiftState, Integer, TPoint) override {
        log.push_back(L"wheel");
        return takeWheel;
    }
    void DoContextPopup(TPoint MousePos, bool& Handled) override {
        log.push_back(L"context " + IntToStr(MousePos.X) + L"," + IntToStr(MousePos.Y));
        Handled = true;
    }
};

class HostedListBoxTest : public qvtest::ShownFormTest {
protected:
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        container = new RecordingContainer(form);
        container->SetParent(form);
        container->SetBounds(10, 10, 200, 120);
        list = container->list;
        for (int i = 0; i < 30; ++i) list->Items()->Add(L"item " + IntToStr(i));
        Show();
        list->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == list->Handle(); }));
        list->SetItemIndex(0);
        container->log.clear();
    }
    bool Logged(const String& AEntry) const {
        return std::find(container->log.begin(), container->log.end(), AEntry) != container->log.end();
    }
    RecordingContainer* container = nullptr;
    TqxCustomInnerListBox* list = nullptr;
};

TEST_F(HostedListBoxTest, TheListIsTheContainersInnerControl) {
    EXPECT_EQ(ContainerOfControl(list), container);
    auto* inner = Supports<IqxContainerInnerControl>(list);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetHostedControl(), list);
    EXPECT_EQ(inner->GetControlContainer(), container);
    // A list freed apart from its container forgets nothing it should not.
    delete container;
    container = nullptr;
}

TEST_F(HostedListBoxTest, InputGoesToTheContainerFirst) {
    const Integer down = list->ItemRect(3).Top + 2;
    struct Case {
        const char* name;
        std::function<void()> input;
        std::vector<String> expected;  // entries that must be in the log
    };
    const std::vector<Case> cases = {
        {"key down, then the list's own", [] { qvtest::PressKey(VK_DOWN); }, {L"message key", L"down 40", L"up 40"}},
        {"a character", [] { qvtest::TypeText(L"i"); }, {L"press i"}},
        {"press and release, moved into the container",
         [&] { qvtest::ClickAt(list->Handle(), 5, down); },
         {L"mousedown " + IntToStr(5 + list->Left()) + L"," + IntToStr(down + list->Top()),
          L"mouseup " + IntToStr(5 + list->Left()) + L"," + IntToStr(down + list->Top()), L"click"}},
        {"double click",
         [&] {
             SendMessageW(list->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, down));
             SendMessageW(list->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, down));
         },
         {L"dblclick"}},
        {"wheel", [&] { SendMessageW(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); }, {L"wheel"}},
        {"popup menu by keyboard",
         [&] { SendMessageW(list->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->Handle()), -1); },
         {L"context -1,-1"}},
        // Last: the container passes the focus on.
        {"Tab: key up not passed", [] { qvtest::PressKey(VK_TAB); }, {L"down 9"}},
    };
    for (const Case& c : cases) {
        container->log.clear();
        c.input();
        qvtest::PumpPending();
        for (const String& entry : c.expected) EXPECT_TRUE(Logged(entry)) << c.name << ": " << entry;
        if (std::string(c.name).rfind("Tab", 0) == 0) {
            EXPECT_FALSE(Logged(L"up 9")) << c.name;
        }
    }
    // The list asks for characters and Tab in a container.
    const LRESULT code = SendMessageW(list->Handle(), WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(code & (DLGC_WANTCHARS | DLGC_WANTTAB), DLGC_WANTCHARS | DLGC_WANTTAB);
    // The container's default handler decides for the list's.
    EXPECT_EQ(SendMessageW(list->Handle(), WM_USER + 7, 0, 0), 0);
}

TEST_F(HostedListBoxTest, WhatTheContainerTakesTheListDoesNotHandle) {
    // A key the container consumes does not move the selection.
    container->swallowKey = VK_DOWN;
    qvtest::PressKey(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 0);
    container->swallowKey = 0;
    qvtest::PressKey(VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 1);
    // A wheel the container takes does not scroll the list.
    container->takeWheel = true;
    SendMessageW(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    qvtest::PumpPending();
    EXPECT_EQ(list->TopIndex(), 0);
    container->takeWheel = false;
    SendMessageW(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    qvtest::PumpPending();
    EXPECT_GT(list->TopIndex(), 0);
}

TEST_F(HostedListBoxTest, FocusChangesOfTheListAreTheContainers) {
    auto* other = new TqxCustomInnerListBox(form);
    other->SetParent(form);
    other->SetBounds(10, 150, 100, 60);
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_TRUE(Logged(L"focus")) << "losing the focus";
    container->log.clear();
    list->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == list->Handle(); }));
    EXPECT_TRUE(Logged(L"focus")) << "gaining it";
}

TEST_F(HostedListBoxTest, AnAutomaticDragOfTheContainerKeepsAMultipleSelection) {
    list->SetMultiSelect(true);
    qvtest::PumpPending();
    list->SetSelected(2, true);
    list->SetSelected(4, true);
    const Integer selected = list->SelCount();
    container->SetDragMode(dmAutomatic);
    const TRect item = list->ItemRect(4);
    SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, item.Top + 2));
    EXPECT_TRUE(container->Dragging());
    EXPECT_EQ(list->DragMode(), dmAutomatic) << "the list's own drag mode comes back";
    container->EndDrag(false);
    SendMessageW(list->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, item.Top + 2));
    qvtest::PumpPending();
    EXPECT_TRUE(list->Selected(2));
    EXPECT_TRUE(list->Selected(4));
    EXPECT_EQ(list->SelCount(), selected);
}

// A virtual list searched through its data-find event.
class DataFinder : public TObject {
public:
    Integer Find(TWinControl*, const String& AText) {
        asked.push_back(AText);
        return AText == L"ab" ? 7 : -1;
    }
    std::vector<String> asked;
};

TEST_F(InnerListBoxTest, AVirtualListIsSearchedByItsDataFind) {
    DataFinder finder;
    list->SetStyle(lbVirtual);
    for (int i = 0; i < 10; ++i) list->Items()->Add(L"x");
    list->OnDataFind = TLBFindDataEvent(&finder, &DataFinder::Find);
    list->SetAutoCompleteDelay(10000);
    list->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == list->Handle(); }));
    qvtest::TypeText(L"ab");
    EXPECT_EQ(finder.asked, (std::vector<String>{L"a", L"ab"}));
    EXPECT_EQ(list->ItemIndex(), 7);
}

}  // namespace
