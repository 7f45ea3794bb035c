// The combo box on a shown form as the application uses it: Items, Text,
// ItemIndex and the change events from code and from the user; a fixed tone
// list searched by typed digits; Down stepping with one event each; OnKeyPress
// dropping a key; opening and closing with the value taken or dropped by each
// way of closing, a row refused by OnEditing; the list sized by its rows, its
// widest item and the room on the screen; a dragged grip snapping to whole
// rows; and a fixed list taking no text from keys, the clipboard, undo, the
// input method or the edit messages.
#include "controls/editors/dropdown/combo_box.h"

#include "framework/rtl/win32.h"

#include <gtest/gtest.h>
#include <imm.h>

#include "controls/editcore/edit_repository.h"
#include "controls/editors/dropdown/combo_list.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A tone's place here is the ItemIndex the tests expect, from 0 for "None" to 11 for "94.8". The
// order also decides the digit searches: 6 finds "67.0" before "69.3", and 8 finds "82.5" before
// "85.4".
const wchar_t* const kTones[] = {L"None", L"67.0", L"69.3", L"71.9", L"74.4", L"77.0",
                                 L"79.7", L"82.5", L"85.4", L"88.5", L"91.5", L"94.8"};

// Receives the combo box's events. The three counters add up until ResetLog clears them, so a test
// clears them just before the action it measures.
struct Log : TObject {
    int changes = 0;
    int valueChanges = 0;
    int clicks = 0;
    // The character KeyPress suppresses. While it is 0 no typed character is affected.
    WideChar dropped = 0;
    // The answer given to OnEditing. It matters only to a test that binds Editing, since SetUp
    // leaves that event unbound.
    bool canEdit = true;
    void Change(TObject*) { ++changes; }
    void Editing(TObject*, bool& CanEdit) { CanEdit = canEdit; }
    void ValueChanged(TObject*) { ++valueChanges; }
    void Click(TObject*) { ++clicks; }
    void KeyPress(TObject*, WideChar& Key) {
        // Key is passed by reference, so writing 0 here is what tells the editor to ignore the
        // character.
        if (Key == dropped) Key = 0;
    }
};

// Puts the combo box under test beside a plain edit that serves as the place for focus and clicks
// to go. The form is built here but not shown: a test sets up items and style first, then calls
// Show and Focus before sending keys.
struct ComboBoxTest : qvtest::ShownFormTest {
    // Being a member, it is in place before SetUp runs and stays until after TearDown.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // The tests move the real mouse pointer, so its position is kept here and put back in
        // TearDown.
        GetCursorPos(&cursor);
        combo = new TqxComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, 10, 160, 24);
        // Tab orders 0 and 1 make the plain edit the next stop after the combo box, which the Tab
        // case of the closing test relies on.
        combo->SetTabOrder(0);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(200, 10, 120, 24);
        other->SetTabOrder(1);
        // The handlers point into the fixture's own log, so assignments made while a test is still
        // preparing the combo box are counted too.
        combo->Properties()->OnChange = TNotifyEvent(&log, &Log::Change);
        combo->Properties()->OnEditValueChanged = TNotifyEvent(&log, &Log::ValueChanged);
        combo->OnClick = TNotifyEvent(&log, &Log::Click);
        combo->OnKeyPress = TKeyPressEvent(&log, &Log::KeyPress);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // Appends without clearing, so it gives the indexes of kTones only on an empty list.
    void FillTones() {
        for (const wchar_t* tone : kTones) combo->Properties()->Items()->Add(tone);
    }
    // Numbers from 0, so item i reads "Item i". Like FillTones it appends, and a test that refills
    // the list clears it first.
    void FillNumbers(int count) {
        for (int i = 0; i < count; ++i) combo->Properties()->Items()->Add(L"Item " + IntToStr(i));
    }
    // Key presses go to whichever window has the focus, so this comes before them. A failed ASSERT
    // here returns from this helper only; the test itself runs on. The last pump handles what the
    // focus change has queued before the caller looks at any state.
    void Focus() {
        combo->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return combo->Focused(); }));
        qvtest::PumpPending();
    }
    // Leaves dropped and canEdit alone, as these are settings of a test and not counts.
    void ResetLog() { log.changes = log.valueChanges = log.clicks = 0; }
    bool WaitOpen() {
        return qvtest::PumpUntil([&] { return combo->DroppedDown(); });
    }
    bool WaitClosed() {
        return qvtest::PumpUntil([&] { return !combo->DroppedDown(); });
    }
    // The cast holds because a combo box's lookup control is its list box. The pointer is fetched
    // anew on each call, and the digit search test checks it for null before using it.
    TqxComboBoxListBox* List() { return static_cast<TqxComboBoxListBox*>(combo->GetLookupData()->GetListControl()); }
    // Needs the focus on the combo box and the list closed, because F4 toggles: on an open list it
    // would close it and take the highlighted row.
    void Open() {
        qvtest::PressKey(VK_F4);
        ASSERT_TRUE(WaitOpen());
        qvtest::PumpPending();
    }
    // The height of row 0 stands for all rows, which holds while no OnMeasureItem handler gives
    // them different heights.
    Integer RowHeight() { return List()->GetItemHeight(0); }

    TqxComboBox* combo = nullptr;
    TEdit* other = nullptr;
    Log log;
    POINT cursor{};
};

// The registry is looked up by the class of the properties object, not of the control, and the
// published names are checked on the object that owns them: the list settings on Properties, the
// value and key events on the combo box.
TEST_F(ComboBoxTest, IsRegisteredAndPublishesItsProperties) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxComboBoxProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"ComboBox|Represents the combo box editor", registry->Descriptions(index));
    for (const wchar_t* name : {L"Items", L"DropDownListStyle", L"DropDownRows", L"Sorted", L"DropDownWidth",
                                L"OnChange", L"OnEditValueChanged"})
        EXPECT_TRUE(IsPublishedProp(combo->Properties(), name)) << name;
    for (const wchar_t* name : {L"ItemIndex", L"Text", L"Properties", L"OnKeyPress", L"OnExit", L"OnDblClick"})
        EXPECT_TRUE(IsPublishedProp(combo, name)) << name;
}

// Text and index are two ways to set one value: text "69.3" must give index 2, and index 4 must
// give text "74.4".
TEST_F(ComboBoxTest, TextAndItemIndexSetFromCodeFireTheChangeEventsOnce) {
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    Show();
    struct Step {
        bool byIndex;
        Integer index;
        const wchar_t* text;
        Integer expectedIndex;
        const wchar_t* expectedText;
        int events;  // each of OnChange and OnEditValueChanged
    };
    // The steps build on each other. The third sets index 4 again right after the second and
    // expects no event, which shows that the events follow a change of value and not the call.
    const Step steps[] = {
        {false, 0, L"69.3", 2, L"69.3", 1}, {true, 4, nullptr, 4, L"74.4", 1},   {true, 4, nullptr, 4, L"74.4", 0},
        {false, 0, L"None", 0, L"None", 1}, {true, 11, nullptr, 11, L"94.8", 1},
    };
    for (const Step& s : steps) {
        // Steps by index carry a null text, so an empty string takes its place in the trace.
        SCOPED_TRACE(testing::Message() << "index " << s.index << " text " << (s.text ? s.text : L""));
        ResetLog();
        if (s.byIndex)
            combo->SetItemIndex(s.index);
        else
            combo->SetText(s.text);
        EXPECT_EQ(s.expectedIndex, combo->ItemIndex());
        EXPECT_EQ(String(s.expectedText), combo->Text());
        EXPECT_EQ(s.events, log.changes);
        EXPECT_EQ(s.events, log.valueChanges);
    }
    // Items filled at run time, as the port list is.
    combo->Properties()->Items()->Clear();
    // After the clear, index 1 must refer to the new items and give "COM3", with nothing left of
    // the earlier tone "69.3" at 2 or "94.8" at 11.
    combo->Properties()->Items()->Add(L"COM1");
    combo->Properties()->Items()->Add(L"COM3");
    combo->SetItemIndex(1);
    EXPECT_EQ(L"COM3", combo->Text());
}

// The typed characters gather into a prefix. The found item fills the text, and the part not yet
// typed stays selected.
TEST_F(ComboBoxTest, ATypedDigitMovesAFixedToneListToTheFirstMatchingItem) {
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    combo->SetText(L"None");
    Show();
    Focus();
    struct Step {
        const wchar_t* typed;
        const wchar_t* text;
        Integer selStart;
        Integer selLength;
    };
    // The steps run on without a reset. "6" finds "67.0", with the caret after 1 character and 3
    // selected; "9" makes the prefix "69" and finds "69.3", with 2 and 2; "x" would make "69x", so
    // text and selection stay as they were.
    const Step steps[] = {
        {L"6", L"67.0", 1, 3}, {L"9", L"69.3", 2, 2}, {L"x", L"69.3", 2, 2},  // no item begins so: swallowed
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "typed " << String(s.typed));
        qvtest::TypeText(s.typed);
        qvtest::PumpPending();
        EXPECT_EQ(String(s.text), combo->Text());
        EXPECT_EQ(s.selStart, combo->SelStart());
        EXPECT_EQ(s.selLength, combo->SelLength());
    }
    EXPECT_TRUE(combo->DroppedDown());  // typing opened the list
    // The null check turns a list that was never created into a failed comparison with -1 instead
    // of a crash. Index 2 is "69.3", so the highlight has followed the search.
    EXPECT_EQ(2, combo->GetLookupData()->GetListControl() ? List()->ItemIndex() : -1);
}

TEST_F(ComboBoxTest, DownOnAClosedFixedListStepsWithOneEventEachAndStopsAtTheLast) {
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    Show();
    Focus();
    struct Step {
        Integer from;
        Integer to;
        int events;
    };
    // From 9 to 10 and 10 to 11 covers the approach to the end. From 11 the key has nowhere to go,
    // so the index stays and no event is raised: it does not wrap round.
    const Step steps[] = {{0, 1, 1}, {9, 10, 1}, {10, 11, 1}, {11, 11, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "from " << s.from);
        combo->SetItemIndex(s.from);
        // SetItemIndex has just raised events of its own, so the counts are cleared between it and
        // the key.
        ResetLog();
        qvtest::PressKey(VK_DOWN);
        qvtest::PumpPending();
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(s.to, combo->ItemIndex());
        EXPECT_EQ(String(kTones[s.to]), combo->Text());
        EXPECT_EQ(s.events, log.changes);
        EXPECT_EQ(s.events, log.valueChanges);
        EXPECT_EQ(s.events, log.clicks);
    }
}

TEST_F(ComboBoxTest, AKeyDroppedByOnKeyPressNeitherOpensNorSearches) {
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    combo->SetText(L"None");
    Show();
    Focus();
    // '7' would otherwise find "71.9", so an unchanged "None" and a closed list show that the
    // character was stopped before the search.
    log.dropped = L'7';
    ResetLog();
    qvtest::TypeText(L"7");
    qvtest::PumpPending();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(L"None", combo->Text());
    EXPECT_EQ(0, log.changes);
    // The counterpart: '8' is not dropped and must still open the list and find "82.5". It also
    // shows that the dropped '7' left nothing in the search prefix, since no item begins with
    // "78".
    qvtest::TypeText(L"8");
    qvtest::PumpPending();
    EXPECT_EQ(L"82.5", combo->Text());
    EXPECT_TRUE(combo->DroppedDown());
}

TEST_F(ComboBoxTest, ADoubleClickStepsOnlyARevertableCombo) {
    FillTones();  // free text, as the tone selectors that handle double clicks
    int doubleClicks = 0;
    // A local struct cannot use the test's local variables, so it reaches the count through a
    // pointer.
    struct Counter : TObject {
        int* count;
        void DblClick(TObject*) { ++*count; }
    } counter;
    counter.count = &doubleClicks;
    combo->OnDblClick = TNotifyEvent(&counter, &Counter::DblClick);
    Show();
    Focus();
    struct Case {
        bool revertable;
        Integer from;
        Integer to;
    };
    // Without Revertable the double click changes nothing. With it, 3 steps to 4, and the last
    // item, 11, wraps to 0, unlike the Down key, which stops there.
    const Case cases[] = {{false, 3, 3}, {true, 3, 4}, {true, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "revertable " << c.revertable << " from " << c.from);
        combo->Properties()->SetRevertable(c.revertable);
        combo->SetItemIndex(c.from);
        // The mouse input must start from a closed list, and the Escape must come before ResetLog
        // so that nothing it causes is counted.
        if (combo->DroppedDown()) {
            qvtest::PressKey(VK_ESCAPE);
            ASSERT_TRUE(WaitClosed());
        }
        ResetLog();
        const int before = doubleClicks;
        qvtest::DoubleClickAt(combo->Handle(), 20, combo->Height() / 2);
        qvtest::PumpPending();
        // OnDblClick is raised in all three cases, whether or not the item steps. The count is
        // never cleared, hence the comparison with the value before.
        EXPECT_EQ(before + 1, doubleClicks);
        EXPECT_EQ(c.to, combo->ItemIndex());
        EXPECT_EQ(c.from != c.to ? 1 : 0, log.changes);
    }
}

TEST_F(ComboBoxTest, APressOnTheTextOpensOnlyAFocusedFixedList) {
    FillTones();
    Show();
    struct Case {
        TqxEditDropDownListStyle style;
        bool opens;
    };
    // Of the three styles only lsFixedList opens from a press on the text; in the other two the
    // press leaves the list closed.
    const Case cases[] = {{lsFixedList, true}, {lsEditList, false}, {lsEditFixedList, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        combo->Properties()->SetDropDownListStyle(c.style);
        combo->SetItemIndex(2);
        // The focus comes before the click, so the press meets an editor that is already focused
        // and is not the one that focuses it.
        Focus();
        qvtest::ClickAt(combo->Handle(), 20, combo->Height() / 2);
        qvtest::PumpPending();
        EXPECT_EQ(c.opens, combo->DroppedDown());
        if (combo->DroppedDown()) {
            qvtest::PressKey(VK_ESCAPE);
            ASSERT_TRUE(WaitClosed());
        }
        EXPECT_EQ(2, combo->ItemIndex());
    }
}

TEST_F(ComboBoxTest, AFocusedFixedListShowsItsTextSelectedWhileClosed) {
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    combo->SetItemIndex(1);
    Show();
    Focus();
    const COLORREF highlight = ColorToRGB(clHighlight);
    // Repaints first so that the capture shows the present state. It samples 56 pixels, x from 4
    // to 59, along the middle row and asks for more than 10 in the highlight colour, which leaves
    // room for the glyphs that cover part of the background.
    auto selectedShown = [&] {
        combo->Repaint();
        const qvtest::Pixels pixels = qvtest::CaptureClient(combo->Handle());
        int count = 0;
        for (int x = 4; x < 60; ++x) count += pixels.At(x, combo->Height() / 2) == highlight;
        return count > 10;
    };
    EXPECT_TRUE(qvtest::PumpUntil(selectedShown));
    Open();
    EXPECT_FALSE(selectedShown());  // not while the list is open
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());
    EXPECT_TRUE(qvtest::PumpUntil(selectedShown));
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !combo->Focused(); }));
    EXPECT_FALSE(selectedShown());
}

// With no items, three ways of opening must all do nothing: F4, a click on the drop-down button
// and a click on the text, which opens a filled fixed list.
TEST_F(ComboBoxTest, AnEmptyComboDoesNotOpen) {
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    Show();
    Focus();
    qvtest::PressKey(VK_F4);
    qvtest::PumpPending();
    EXPECT_FALSE(combo->DroppedDown());
    // The button's bounds come from the view info, so the click lands in its middle whatever its
    // width.
    const TRect button = combo->GetViewInfo()->ButtonInfo(0)->Bounds;
    qvtest::ClickAt(combo->Handle(), (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
    qvtest::ClickAt(combo->Handle(), 10, 10);
    qvtest::PumpPending();
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboBoxTest, ClosingTakesOrDropsTheHighlightedRowByItsWay) {
    enum Close { WithEnter, WithEsc, WithF4, WithTab, WithClickOutside, WithClickOnRow };
    struct Case {
        Close close;
        TqxPopupCloseReason reason;
        bool taken;
    };
    // F4 takes the row just as Enter does, but with its own reason. Tab and a click outside share
    // pcrOther and, like Escape, drop the row.
    const Case cases[] = {
        {WithEnter, pcrAccept, true}, {WithEsc, pcrCancel, false},         {WithF4, pcrToggle, true},
        {WithTab, pcrOther, false},   {WithClickOutside, pcrOther, false}, {WithClickOnRow, pcrAccept, true},
    };
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "close " << c.close);
        combo->SetItemIndex(1);
        // Needed on each pass, since Tab and the click outside can leave the focus on the other
        // edit.
        Focus();
        // Cleared before the list opens, so an event raised by opening or by moving the highlight
        // would also show in the counts below.
        ResetLog();
        Open();
        EXPECT_EQ(1, List()->ItemIndex());
        qvtest::PressKey(VK_DOWN);
        qvtest::PressKey(VK_DOWN);
        qvtest::PumpPending();
        EXPECT_EQ(3, List()->ItemIndex());
        EXPECT_EQ(1, combo->ItemIndex());  // only the highlight moves
        // The list opens on row 1 and two Down presses lead to row 3, so 3 is taken or 1 is kept.
        // The click on a row replaces this with the row clicked.
        Integer expected = c.taken ? 3 : 1;
        switch (c.close) {
        case WithEnter: qvtest::PressKey(VK_RETURN); break;
        case WithEsc: qvtest::PressKey(VK_ESCAPE); break;
        case WithF4: qvtest::PressKey(VK_F4); break;
        case WithTab: qvtest::PressKey(VK_TAB); break;
        case WithClickOutside: qvtest::ClickAt(other->Handle(), 5, 5); break;
        // Row 5 is neither the starting row nor the highlighted one, so the result shows that the
        // clicked row counts and not the highlight.
        case WithClickOnRow: {
            const TRect row = List()->ItemRect(5);
            qvtest::ClickAt(List()->Handle(), 10, (row.Top + row.Bottom) / 2);
            expected = 5;
            break;
        }
        }
        ASSERT_TRUE(WaitClosed());
        qvtest::PumpPending();
        EXPECT_EQ(c.reason, combo->CloseReason());
        EXPECT_EQ(expected, combo->ItemIndex());
        EXPECT_EQ(String(kTones[expected]), combo->Text());
        // Row 1 was the starting item, so a taken row means one event of each kind and a dropped
        // row none.
        const int events = expected != 1 ? 1 : 0;
        EXPECT_EQ(events, log.changes);
        EXPECT_EQ(events, log.valueChanges);
        EXPECT_EQ(events, log.clicks);  // OnClick only when the item changed
    }
}

// The highlighted row is taken only through the editing check: refused, the
// editor stays unmodified and no click is raised.
TEST_F(ComboBoxTest, ARowRefusedByOnEditingLeavesTheEditorUnmodifiedAndUnclicked) {
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    combo->OnEditing = TqxEditEditingEvent(&log, &Log::Editing);
    combo->SetItemIndex(1);
    Show();
    Focus();
    Open();
    // Refusal starts only once the list is open, so it is the taking of the row that meets it and
    // not the opening.
    log.canEdit = false;
    ResetLog();
    qvtest::PressKey(VK_DOWN);
    qvtest::PumpPending();
    EXPECT_EQ(2, List()->ItemIndex());
    // F4 normally takes the highlighted row, so without the refusal this would set item 2. The
    // close reason is still pcrToggle: it tells how the list was closed, not whether the value was
    // taken.
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitClosed());
    qvtest::PumpPending();
    EXPECT_EQ(pcrToggle, combo->CloseReason());
    EXPECT_EQ(String(kTones[1]), combo->Text());
    EXPECT_FALSE(combo->UserModified());
    EXPECT_EQ(0, log.clicks);
    EXPECT_EQ(0, log.changes);
}

TEST_F(ComboBoxTest, TheListIsSizedByItsRowsItsWidestItemAndTheRoomOnTheScreen) {
    Show();
    Focus();
    // 3 items, 8 rows: 3 rows high, no vertical bar, as wide as the editor.
    FillNumbers(3);
    Open();
    // Kept for the whole test. The later parts reopen the list and read this same pointer, so they
    // rely on the list control outliving each closing.
    TqxComboBoxListBox* list = List();
    EXPECT_EQ(3 * RowHeight(), list->Height());
    EXPECT_FALSE(list->VScrollBar() && list->VScrollBar()->Visible());
    TRect owner;  // the editor's visible bounds
    combo->GetPopupOwnerRect(owner);
    EXPECT_EQ(owner.Width(), combo->PopupWindow()->Width());
    // The owner rectangle is in the coordinates of the combo box's parent, so the parent's origin
    // on the screen is added before comparing it with the popup.
    EXPECT_EQ(owner.Left + combo->Parent()->ClientToScreen(TPoint(0, 0)).X, combo->PopupWindow()->Left());
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());

    // 20 items: 8 rows and a vertical bar; PageDown moves by 7.
    combo->Properties()->Items()->Clear();
    FillNumbers(20);
    // Gives PageDown a known start: from row 0 with 8 rows in view it lands on row 7, the last one
    // visible.
    combo->SetItemIndex(0);
    Open();
    EXPECT_EQ(8 * RowHeight(), list->Height());
    qvtest::PressKey(VK_NEXT);
    qvtest::PumpPending();
    EXPECT_EQ(7, list->ItemIndex());
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());

    // An item wider than the work area: the popup keeps to the work area, the
    // list scrolls sideways and grows by the horizontal bar.
    TRect area;
    GetMonitorWorkArea(combo->ClientToScreen(TPoint(0, 0)), area);
    combo->Properties()->Items()->Clear();
    FillNumbers(2);
    String wide;
    // Adds ten letters at a time until item 0 is at least 100 pixels wider than the work area. The
    // limit of 2000 characters ends the loop if the measured width should not grow.
    while (list->GetItemWidth(0) < area.Width() + 100 && wide.size() < 2000) {
        wide += L"WWWWWWWWWW";
        combo->Properties()->Items()->SetStrings(0, wide);
    }
    Open();
    EXPECT_LE(combo->PopupWindow()->Width(), area.Width());
    EXPECT_GE(combo->PopupWindow()->Left(), area.Left);
    // The bar's height is added to that of the two rows, so that it does not cover the second one.
    EXPECT_EQ(2 * RowHeight() + GetSystemMetrics(SM_CYHSCROLL), list->Height());
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());

    // Near the bottom of the screen the list opens above the editor.
    combo->Properties()->Items()->Clear();
    FillNumbers(20);
    // The editor's lower edge lies at least 34 pixels below the form's top, so at most 46 pixels
    // of the work area remain under it, too few for 8 rows.
    form->SetTop(area.Bottom - 80);
    qvtest::PumpPending();
    Open();
    const TPoint editorTop = combo->ClientToScreen(TPoint(0, 0));
    // The popup's lower edge may pass the editor's top by up to the shadow's width, as the
    // window's height can include the shadow.
    EXPECT_LE(combo->PopupWindow()->Top() + combo->PopupWindow()->Height(), editorTop.Y + kEditPopupShadowWidth);
    EXPECT_EQ(8 * RowHeight(), list->Height());
}

// Rows measured and drawn through the combo box's events; DropDownRows still counts rows.
TEST_F(ComboBoxTest, OwnerMeasuredRowsSizeTheListAndOwnerDrawnRowsPaintIt) {
    // Unequal heights and alternating colours make both the sum of the rows and the place of each
    // row checkable: odd rows are red, even rows lime.
    struct Owner : TObject {
        void Measure(TqxCustomComboBox*, Integer AIndex, TqxCanvas*, Integer& AHeight) { AHeight = 10 + 2 * AIndex; }
        void Draw(TqxCustomComboBox*, TqxCanvas* ACanvas, Integer AIndex, const TRect& R, TOwnerDrawState) {
            ACanvas->SetBrushColor(AIndex % 2 ? clRed : clLime);
            ACanvas->FillRect(R);
        }
    } owner;
    FillNumbers(10);
    combo->Properties()->SetDropDownRows(4);
    combo->Properties()->OnMeasureItem = TqxEditMeasureItemEvent(&owner, &Owner::Measure);
    combo->Properties()->OnDrawItem = TqxEditDrawItemEvent(&owner, &Owner::Draw);
    Show();
    Focus();
    Open();
    TqxComboBoxListBox* list = List();
    EXPECT_EQ(lbOwnerDrawVariable, list->Style());
    // Four rows of 10, 12, 14 and 16 pixels make 52. Multiplying one row's height by four would
    // give 40 for row 0.
    EXPECT_EQ(10 + 12 + 14 + 16, list->Height());
    EXPECT_EQ(12, list->ItemRect(1).Height());
    qvtest::Pixels pixels;
    // Painting may take a few rounds of messages, so it is polled. Row 1 covers y from 10 to 21,
    // so the pixel at y 15 must be red. The last capture is kept for the check of row 2.
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        list->Repaint();
        pixels = qvtest::CaptureClient(list->Handle());
        return pixels.At(20, 15) == RGB(255, 0, 0);
    }));
    EXPECT_EQ(RGB(0, 255, 0), pixels.At(20, 27));  // row 2 starts at 22
}

TEST_F(ComboBoxTest, ADraggedGripSnapsTheListToWholeRows) {
    FillNumbers(20);
    combo->Properties()->SetDropDownSizeable(true);
    Show();
    Focus();
    struct Case {
        Integer rows;      // DropDownRows when opened
        int halfRows;      // the drag target, in half rows
        Integer expected;  // rows shown after the release
    };
    // Both drags aim at 3.5 rows. From 2 rows the list grows and ends at 3; from 8 it shrinks and
    // ends at 4. So a half row is settled towards the size the drag began with.
    const Case cases[] = {{2, 7, 3}, {8, 7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.rows);
        combo->Properties()->SetDropDownRows(c.rows);
        // The second pass follows a drag, and the list must open at the height DropDownRows gives,
        // not at the dragged one, for the check after opening to hold.
        combo->ResetPopupHeight();
        Open();
        TqxCustomEditPopupWindow* popup = combo->PopupWindow();
        ASSERT_EQ(c.rows * RowHeight(), List()->Height());
        const TRect grip = popup->ViewInfo()->SizeGripSizingRect;
        ASSERT_FALSE(grip.IsEmpty());
        const Integer gx = (grip.Left + grip.Right) / 2, gy = (grip.Top + grip.Bottom) / 2;
        // The distance from the present height to the target. For 2 rows and a target of 7 half
        // rows it is 1.5 rows down; for 8 rows it is negative, 4.5 rows up.
        const Integer dy = c.halfRows * RowHeight() / 2 - List()->Height();
        qvtest::MoveMouseTo(popup->Handle(), gx, gy);
        qvtest::PressMouseButton();
        qvtest::MoveMouseTo(popup->Handle(), gx, gy + dy);
        qvtest::ReleaseMouseButton();
        qvtest::PumpPending();
        EXPECT_EQ(c.expected * RowHeight(), List()->Height());
        qvtest::PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitClosed());
    }
}

// What a user may do to an editor's text with keys, the clipboard and the
// edit messages, to the editor's window or to its inner edit.
struct TextInput {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and get all they need
    // from the combo box passed in. Entries that press keys ignore it and rely on the focus.
    void (*give)(TqxComboBox* combo);
};

HWND InnerEdit(TqxComboBox* combo) { return combo->InnerControl()->Handle(); }

// A composition the input method completes in the inner edit, as it ends a
// user's typing there: the start, the result string (one that starts no item)
// and the end of the composition, which the default window procedure turns
// into the result's characters.
void CompleteComposition(TqxComboBox* combo) {
    const HWND edit = InnerEdit(combo);
    const HIMC context = ImmGetContext(edit);
    ASSERT_TRUE(context);
    wchar_t text[] = L"x";
    // The length is in bytes and leaves out the terminating null: 4 - 2 = 2 bytes for the one
    // character.
    ImmSetCompositionStringW(context, SCS_SETSTR, text, sizeof text - sizeof text[0], nullptr, 0);
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    // Each context obtained with ImmGetContext has to be given back for the same window.
    ImmReleaseContext(edit, context);
}

const TextInput kTextInputs[] = {
    {"Ctrl+X", [](TqxComboBox*) { qvtest::PressKey('X', {VK_CONTROL}); }},
    {"Ctrl+V", [](TqxComboBox*) { qvtest::PressKey('V', {VK_CONTROL}); }},
    {"Shift+Delete", [](TqxComboBox*) { qvtest::PressKey(VK_DELETE, {VK_SHIFT}); }},
    {"Shift+Insert", [](TqxComboBox*) { qvtest::PressKey(VK_INSERT, {VK_SHIFT}); }},
    {"Delete", [](TqxComboBox*) { qvtest::PressKey(VK_DELETE); }},
    {"Backspace", [](TqxComboBox*) { qvtest::PressKey(VK_BACK); }},
    {"WM_CUT to the editor", [](TqxComboBox* c) { SendMessageW(c->Handle(), WM_CUT, 0, 0); }},
    {"WM_PASTE to the editor", [](TqxComboBox* c) { SendMessageW(c->Handle(), WM_PASTE, 0, 0); }},
    {"WM_CLEAR to the editor", [](TqxComboBox* c) { SendMessageW(c->Handle(), WM_CLEAR, 0, 0); }},
    {"WM_CUT to the inner edit", [](TqxComboBox* c) { SendMessageW(InnerEdit(c), WM_CUT, 0, 0); }},
    {"WM_PASTE to the inner edit", [](TqxComboBox* c) { SendMessageW(InnerEdit(c), WM_PASTE, 0, 0); }},
    {"WM_CLEAR to the inner edit", [](TqxComboBox* c) { SendMessageW(InnerEdit(c), WM_CLEAR, 0, 0); }},
    {"EM_REPLACESEL to the inner edit",
     [](TqxComboBox* c) { SendMessageW(InnerEdit(c), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"74.4")); }},
    // Undo, which an edit window does even with nothing to undo: it reports a change.
    {"Ctrl+Z", [](TqxComboBox*) { qvtest::PressKey('Z', {VK_CONTROL}); }},
    {"Alt+Backspace", [](TqxComboBox*) { qvtest::PressKey(VK_BACK, {VK_MENU}); }},
    {"WM_UNDO to the editor", [](TqxComboBox* c) { SendMessageW(c->Handle(), WM_UNDO, 0, 0); }},
    {"EM_UNDO to the editor", [](TqxComboBox* c) { SendMessageW(c->Handle(), EM_UNDO, 0, 0); }},
    {"WM_UNDO to the inner edit", [](TqxComboBox* c) { SendMessageW(InnerEdit(c), WM_UNDO, 0, 0); }},
    {"EM_UNDO to the inner edit", [](TqxComboBox* c) { SendMessageW(InnerEdit(c), EM_UNDO, 0, 0); }},
    // Characters of the input method, one that starts no item.
    {"WM_UNICHAR to the inner edit", [](TqxComboBox* c) { SendMessageW(InnerEdit(c), WM_UNICHAR, L'x', 1); }},
    {"WM_IME_CHAR to the inner edit", [](TqxComboBox* c) { SendMessageW(InnerEdit(c), WM_IME_CHAR, L'x', 1); }},
    {"a composition of the input method", CompleteComposition},
};

// A fixed list has no text of its own: from each key and message that edits a
// text it keeps its item and text, raises no event and leaves the clipboard
// alone, though the clipboard holds another item. A list that takes text
// (lsEditList) takes the same cut and paste.
TEST_F(ComboBoxTest, AFixedListTakesNoTextFromKeysTheClipboardOrEditMessages) {
    // Each input runs on a combo box set back to item 3, "71.9", with "74.4" on the clipboard. As
    // "74.4" is itself an item, a paste that got through would be accepted as a valid value and
    // show up as index 4, and a cut would leave "71.9" on the clipboard.
    FillTones();
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    Show();
    for (const TextInput& input : kTextInputs) {
        SCOPED_TRACE(input.name);
        combo->SetItemIndex(3);
        Focus();
        Clipboard()->SetAsText(L"74.4");
        // Cleared after SetItemIndex and Focus, so that only the input itself can be counted.
        ResetLog();
        input.give(combo);
        qvtest::PumpPending();
        EXPECT_EQ(3, combo->ItemIndex());
        EXPECT_EQ(String(kTones[3]), combo->Text());
        EXPECT_EQ(0, log.changes);
        EXPECT_EQ(0, log.valueChanges);
        EXPECT_EQ(L"74.4", Clipboard()->AsText());
        // An input may leave the list open; it is closed so that the next one starts from the same
        // state.
        if (combo->DroppedDown()) {
            qvtest::PressKey(VK_ESCAPE);
            ASSERT_TRUE(WaitClosed());
        }
    }
    // The counterpart that shows the keys do work: with a style that takes text, the same Ctrl+X
    // empties the text and puts "71.9" on the clipboard.
    combo->Properties()->SetDropDownListStyle(lsEditList);
    combo->SetItemIndex(3);
    Focus();
    qvtest::PressKey('X', {VK_CONTROL});
    qvtest::PumpPending();
    EXPECT_EQ(L"", combo->Text());
    EXPECT_EQ(String(kTones[3]), Clipboard()->AsText());
    // Replaces the "71.9" that the cut has just put there, so the pasted text can be told from the
    // one that was cut.
    Clipboard()->SetAsText(L"74.4");
    qvtest::PressKey('V', {VK_CONTROL});
    qvtest::PumpPending();
    EXPECT_EQ(L"74.4", combo->Text());
    // And undoes them (the edit window takes the cut and the paste at its
    // start for one change), and undoes the undo.
    qvtest::PressKey('Z', {VK_CONTROL});
    qvtest::PumpPending();
    EXPECT_EQ(String(kTones[3]), combo->Text());
    // A second undo reverses the first, so the text goes from "71.9" back to the pasted "74.4".
    SendMessageW(InnerEdit(combo), WM_UNDO, 0, 0);
    qvtest::PumpPending();
    EXPECT_EQ(L"74.4", combo->Text());
}

}  // namespace
