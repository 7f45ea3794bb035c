// List boxes and combo boxes driven by the keyboard and the mouse; owner drawing.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/clipboard.h"
#include "framework/vcl/list_controls.h"

using qvtest::CaptureClient;
using qvtest::ClickAt;
using qvtest::PressKey;
using qvtest::PumpUntil;
using qvtest::TypeText;

namespace {

// A pause between typed characters longer than the list box's 500 ms
// type-ahead window, so the next character starts a new search.
constexpr DWORD kTypeAheadPauseMs = 600;

// One log serves the list boxes and the combo boxes. The events are kept as names in the order
// they came, so a test can compare a whole sequence, such as DropDown then CloseUp.
struct TListLog : TObject {
    std::vector<std::wstring> events;
    std::vector<std::pair<Integer, bool>> drawn;  // index, selected
    void Click(TObject*) { events.push_back(L"Click"); }
    void Change(TObject*) { events.push_back(L"Change"); }
    void Select(TObject*) { events.push_back(L"Select"); }
    void DropDown(TObject*) { events.push_back(L"DropDown"); }
    void CloseUp(TObject*) { events.push_back(L"CloseUp"); }
    // Fills the item with one flat colour that tells its state in a captured picture: blue when
    // selected, otherwise lime for an even index and red for an odd one. The cast to a list box is
    // unchecked, so the handler must not be given to a combo box.
    void Draw(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State) {
        drawn.emplace_back(Index, State.Contains(odSelected));
        TCanvas* canvas = static_cast<TCustomListBox*>(Control)->Canvas();
        canvas->Brush()->SetColor(State.Contains(odSelected) ? clBlue : (Index % 2 ? clRed : clLime));
        canvas->FillRect(Rect);
    }
    // A different height for each index, 10, 15 and 20 for the first three, so that a mixed-up
    // index shows.
    void Measure(TWinControl*, Integer Index, Integer& Height) { Height = 10 + 5 * Index; }
};

}  // namespace

class ListTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(360, 260);
        form->Show();
        // The tests type on the keyboard, which goes to the active window, so no test body starts
        // before the form is active.
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    }
    // The parent is set before the items are added, and OnClick after them, so filling the list
    // cannot reach the log.
    TCustomListBox* NewList(std::initializer_list<const wchar_t*> items) {
        auto* list = new TListBox(form);
        list->SetParent(form);
        list->SetBounds(8, 8, 150, 200);
        for (const wchar_t* item : items) list->Items()->Add(item);
        list->OnClick = TNotifyEvent(&log, &TListLog::Click);
        return list;
    }
    void Focus(TWinControl* control) {
        control->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return control->Focused(); }));
    }
    TForm* form = nullptr;
    // A member of the fixture, so the handlers that point to it stay valid until the test and its
    // TearDown are over.
    TListLog log;
};

TEST_F(ListTest, ListBoxSelectionByMouseKeysAndTyping) {
    TCustomListBox* list = NewList({L"alpha", L"beta", L"gamma", L"garnet", L"delta"});
    EXPECT_EQ(-1, list->ItemIndex());
    // The row is asked for its place, so the click hits its middle whatever the height of the
    // font.
    const TRect second = list->ItemRect(1);
    ClickAt(list->Handle(), second.Left + 5, (second.Top + second.Bottom) / 2);
    EXPECT_EQ(1, list->ItemIndex());
    EXPECT_EQ(std::vector<std::wstring>{L"Click"}, log.events);
    EXPECT_EQ(1, list->ItemAtPos(Point(5, (second.Top + second.Bottom) / 2), true));
    // The five rows end above y = 190, so this point is on no item: the answer is -1 when an
    // existing item is asked for, and otherwise the item count, 5.
    EXPECT_EQ(-1, list->ItemAtPos(Point(5, 190), true));
    EXPECT_EQ(5, list->ItemAtPos(Point(5, 190), false));

    PressKey(VK_DOWN);
    EXPECT_EQ(2, list->ItemIndex());
    // Characters typed together search as one prefix.
    TypeText(L"gar");
    // The prefix must pass over gamma at 2, which shares only its first two letters, and reach
    // garnet at 3.
    EXPECT_EQ(3, list->ItemIndex());
    // This first d may still join the prefix before it. After the pause the second one stands
    // alone and finds delta at 4.
    TypeText(L"d");
    qvtest::PumpFor(kTypeAheadPauseMs);
    TypeText(L"d");
    EXPECT_EQ(4, list->ItemIndex());

    // Items and selection survive a new window; the sorted list orders added lines.
    list->SetSorted(true);
    // In sorted order the lines are alpha, beta, beta2, delta, gamma, garnet, so the new one lands
    // at 2 and not at the end.
    list->Items()->Add(L"beta2");
    EXPECT_EQ(L"beta2", list->Items()->Strings(2));
    list->SetItemIndex(2);
    list->SetStyle(lbOwnerDrawFixed);
    EXPECT_EQ(6, list->Count());
    EXPECT_EQ(2, list->ItemIndex());
}

TEST_F(ListTest, MultiSelectTakesShiftAndSelectedWorks) {
    TCustomListBox* list = NewList({L"one", L"two", L"three", L"four"});
    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(2, list->SelCount());
    EXPECT_TRUE(list->Selected(2));
    EXPECT_FALSE(list->Selected(1));
    // Cleared first, so that the count below comes from the mouse and the keys alone.
    list->ClearSelection();
    EXPECT_EQ(0, list->SelCount());
    Focus(list);
    const TRect first = list->ItemRect(0);
    ClickAt(list->Handle(), 5, (first.Top + first.Bottom) / 2);
    // The click selects item 0 and makes it the anchor; each Shift+Down extends the range by one,
    // to items 0 to 2, three in all.
    PressKey(VK_DOWN, {VK_SHIFT});
    PressKey(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(3, list->SelCount());
    EXPECT_THROW(list->Selected(9), EStringListError);
}

TEST_F(ListTest, OwnerDrawnListsPaintThroughTheirEvents) {
    TCustomListBox* list = NewList({L"a", L"b", L"c"});
    list->SetStyle(lbOwnerDrawFixed);
    // With rows of 20 pixels, the heights 10, 30 and 50 sampled below are the middles of items 0,
    // 1 and 2.
    list->SetItemHeight(20);
    list->OnDrawItem = TDrawItemEvent(&log, &TListLog::Draw);
    list->SetItemIndex(1);
    list->Repaint();
    // At least three and not exactly three, since an item may be drawn more than once before the
    // list comes to rest.
    ASSERT_TRUE(PumpUntil([&] { return log.drawn.size() >= 3; }));
    EXPECT_EQ(20, list->ItemRect(1).Height());
    const auto pixels = CaptureClient(list->Handle());
    EXPECT_EQ(RGB(0, 255, 0), pixels.At(30, 10));  // item 0
    EXPECT_EQ(RGB(0, 0, 255), pixels.At(30, 30));  // item 1, selected
    EXPECT_EQ(RGB(0, 255, 0), pixels.At(30, 50));  // item 2
    EXPECT_NE(log.drawn.end(), std::find(log.drawn.begin(), log.drawn.end(), std::make_pair(1, true)));

    // The list starts empty because Windows asks for the height of an item in a variable list as
    // the item is added; the style and the measuring handler must be in place by then.
    TCustomListBox* variable = NewList({});
    variable->SetBounds(180, 8, 150, 200);
    variable->SetStyle(lbOwnerDrawVariable);
    variable->OnMeasureItem = TMeasureItemEvent(&log, &TListLog::Measure);
    variable->Items()->Add(L"x");
    variable->Items()->Add(L"y");
    variable->Items()->Add(L"z");
    EXPECT_EQ(10, variable->ItemRect(0).Height());
    EXPECT_EQ(15, variable->ItemRect(1).Height());
    EXPECT_EQ(20, variable->ItemRect(2).Height());
}

// The sideways scroll width reaches the window, also one made after it was set.
TEST_F(ListTest, ScrollWidthReachesTheWindow) {
    TCustomListBox* list = NewList({L"a"});
    list->SetScrollWidth(400);
    // The window itself is asked, not the property, which could hold the number without having
    // passed it on.
    EXPECT_EQ(400, SendMessageW(list->Handle(), LB_GETHORIZONTALEXTENT, 0, 0));
    // A negative width is taken as 0.
    list->SetScrollWidth(-5);
    EXPECT_EQ(0, list->ScrollWidth());
    list->SetScrollWidth(250);
    // Handle is read again after this, so the question goes to the new window.
    list->RecreateWnd();
    EXPECT_EQ(250, SendMessageW(list->Handle(), LB_GETHORIZONTALEXTENT, 0, 0));
}

TEST_F(ListTest, ComboBoxSelectionTextAndEvents) {
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(8, 8, 150, 21);
    combo->SetStyle(csDropDownList);
    for (const wchar_t* item : {L"red", L"green", L"blue"}) combo->Items()->Add(item);
    combo->OnChange = TNotifyEvent(&log, &TListLog::Change);
    combo->OnDropDown = TNotifyEvent(&log, &TListLog::DropDown);
    combo->OnCloseUp = TNotifyEvent(&log, &TListLog::CloseUp);
    Focus(combo);
    // Nothing is chosen yet, so the first Down goes to item 0 and the second, further below, to
    // item 1.
    PressKey(VK_DOWN);
    EXPECT_EQ(0, combo->ItemIndex());
    EXPECT_EQ(L"red", combo->Text());
    // Without OnSelect a choice is a change.
    EXPECT_EQ(std::vector<std::wstring>{L"Change"}, log.events);
    combo->OnSelect = TNotifyEvent(&log, &TListLog::Select);
    PressKey(VK_DOWN);
    EXPECT_EQ(L"green", combo->Text());
    EXPECT_EQ(L"Select", log.events.back());

    log.events.clear();
    PressKey(VK_F4);
    EXPECT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); }));
    // Escape closes the list without a choice, so neither Select nor Change stands between or
    // after the two.
    EXPECT_EQ((std::vector<std::wstring>{L"DropDown", L"CloseUp"}), log.events);

    combo->SetItemIndex(2);
    EXPECT_EQ(L"blue", combo->Text());
    combo->SetStyle(csDropDown);  // a new window keeps items and choice
    EXPECT_EQ(2, combo->ItemIndex());
    EXPECT_EQ(3, combo->Items()->Count());
    Focus(combo);
    log.events.clear();
    // With the whole text selected, the first letter typed replaces blue; otherwise the letters
    // would be added to it. Four letters give four events, and as cyan is no item the index falls
    // to -1.
    combo->SelectAll();
    TypeText(L"cyan");
    EXPECT_EQ(L"cyan", combo->Text());
    EXPECT_EQ(4u, log.events.size());
    EXPECT_EQ(-1, combo->ItemIndex());
}

// A fixed list (a drop-down list, owner-drawn or not) has no text of its own:
// from each key and message that edits a text it keeps its item, raises no
// event and leaves the clipboard alone, though the clipboard holds another item.
TEST_F(ListTest, AFixedListComboBoxTakesNoTextFromKeysOrTheClipboard) {
    // The inputs are plain function pointers, so their lambdas capture nothing. The key presses go
    // to whatever has the focus and ignore the combo box; the messages are sent straight to its
    // window.
    struct Input {
        const char* name;
        void (*give)(TComboBox* combo);
    };
    const Input inputs[] = {
        {"Ctrl+X", [](TComboBox*) { PressKey('X', {VK_CONTROL}); }},
        {"Ctrl+V", [](TComboBox*) { PressKey('V', {VK_CONTROL}); }},
        {"Shift+Delete", [](TComboBox*) { PressKey(VK_DELETE, {VK_SHIFT}); }},
        {"Shift+Insert", [](TComboBox*) { PressKey(VK_INSERT, {VK_SHIFT}); }},
        {"Delete", [](TComboBox*) { PressKey(VK_DELETE); }},
        {"Backspace", [](TComboBox*) { PressKey(VK_BACK); }},
        {"WM_CUT", [](TComboBox* c) { SendMessageW(c->Handle(), WM_CUT, 0, 0); }},
        {"WM_PASTE", [](TComboBox* c) { SendMessageW(c->Handle(), WM_PASTE, 0, 0); }},
        {"WM_CLEAR", [](TComboBox* c) { SendMessageW(c->Handle(), WM_CLEAR, 0, 0); }},
    };
    for (TComboBoxStyle style : {csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable}) {
        auto* combo = new TComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(8, 8, 150, 21);
        combo->SetStyle(style);
        for (const wchar_t* item : {L"red", L"green", L"blue"}) combo->Items()->Add(item);
        combo->OnChange = TNotifyEvent(&log, &TListLog::Change);
        for (const Input& input : inputs) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", " << input.name);
            // The state is set afresh for each input, and the log is cleared last so that the
            // setting up does not count. Item and clipboard differ on purpose: a paste that worked
            // would choose blue at 2, and a cut would leave green on the clipboard.
            combo->SetItemIndex(1);
            Focus(combo);
            Clipboard()->SetAsText(L"blue");
            log.events.clear();
            input.give(combo);
            // Messages still waiting are handled before the checks, so an event that comes late is
            // seen too.
            qvtest::PumpPending();
            EXPECT_EQ(1, combo->ItemIndex());
            EXPECT_EQ(L"green", combo->Text());
            EXPECT_TRUE(log.events.empty());
            EXPECT_EQ(L"blue", Clipboard()->AsText());
        }
        delete combo;
    }
}

// A combo box freed before its form, focused and dropped down or not, leaves
// nothing behind that the form's end would touch.
TEST_F(ListTest, AComboBoxFreedBeforeItsFormLeavesNothingBehind) {
    for (TComboBoxStyle style : {csDropDown, csDropDownList, csSimple}) {
        // The form has no owner and is deleted by the test itself, which fixes the order: combo
        // box first, form second.
        auto* own = CreateForm<TForm>(nullptr);
        own->SetBounds(40, 40, 200, 120);
        own->Show();
        auto* combo = new TComboBox(own);
        combo->SetParent(own);
        combo->SetStyle(style);
        combo->Items()->Add(L"one");
        combo->HandleNeeded();
        Focus(combo);
        // A simple combo box has its list always in view, so there is nothing to drop down.
        if (style != csSimple) {
            combo->SetDroppedDown(true);
            ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
        }
        delete combo;
        // Messages left over from the combo box are handled while the form still lives. Nothing is
        // compared after this: the test passes when the pumping and the deletion of the form run
        // through.
        qvtest::PumpPending();
        delete own;
    }
}
