// The radio group on a shown form: columns and rows of its buttons, the arrow
// keys moving by row and column, the value mapping (values, captions,
// DefaultValue, ItemIndex clamped) as a table, the order of the events from
// code and from a click, a read-only group ignoring clicks, exactly the
// deleted item's button freed; the buttons following the group (disabled with
// it, a disabled item's caption in the disabled style's colour, drag settings,
// the parent background, the tab order, activation, the caption's
// accelerator), drags over a button reaching the group, and a press dragging
// a group with automatic drag.
#include "controls/editors/checkradio/radio_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "controls/foundation/class_registries.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The three handlers append to one string, so the order across different events can be compared as
// a single text. Each word brings a trailing space, which the expected strings must have too.
struct RadioGroupEventLog : TObject {
    String events;
    void Change(TObject*) { events += L"change "; }
    void ValueChanged(TObject*) { events += L"value "; }
    void Click(TObject*) { events += L"click "; }
};

// Starts with an empty group on a form not yet shown. Tests add their own items and call Show when
// their starting state is ready.
struct RadioGroupTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        group = new TqxRadioGroup(form);
        group->SetParent(form);
        group->SetBounds(10, 10, 360, 120);
        group->SetCaption(L"Power");
        // Two of the events belong to the properties and the click to the group itself, but all
        // three write to the same log.
        group->Properties()->OnChange = TNotifyEvent(&log, &RadioGroupEventLog::Change);
        group->Properties()->OnEditValueChanged = TNotifyEvent(&log, &RadioGroupEventLog::ValueChanged);
        group->OnClick = TNotifyEvent(&log, &RadioGroupEventLog::Click);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // Appends an item, before or after the form is shown. With AValue left at Null the item has no
    // value of its own and its caption stands in for it.
    TqxRadioGroupItem* Add(const String& ACaption, const Variant& AValue = Null) {
        TqxRadioGroupItem* item = group->Properties()->GetItems()->Add();
        item->SetCaption(ACaption);
        item->SetValue(AValue);
        return item;
    }
    // Clicks near the left edge at half height, in the button's own client coordinates, and
    // handles the resulting messages before returning. The form must be shown first.
    void ClickItem(Integer AIndex) {
        HWND button = group->RadioButton(AIndex)->Handle();
        RECT r;
        GetClientRect(button, &r);
        qvtest::ClickAt(button, 6, r.bottom / 2);
        qvtest::PumpPending();
    }
    HWND FocusedButton() { return GetFocus(); }

    TqxRadioGroup* group = nullptr;
    RadioGroupEventLog log;
    POINT cursor{};
};

TEST_F(RadioGroupTest, IsRegisteredByTheRadioButtonsStartUp) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxRadioGroupProperties::StaticClass());
    // An index of -1 means the class is not registered, and the description must not be read with
    // it.
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"RadioGroup|Represents a group of radio buttons", registry->Descriptions(index));
}

TEST_F(RadioGroupTest, FiveItemsInFourColumnsLayOutFourByTwo) {
    for (const wchar_t* caption : {L"1", L"2", L"3", L"4", L"5"}) Add(caption);
    group->Properties()->SetColumns(4);
    Show();
    // Five items in four columns need two rows, since one row holds only four. The column count
    // stays at the four that were set, even though one is left empty.
    EXPECT_EQ(4, group->Properties()->GetColumnCount());
    EXPECT_EQ(2, group->Properties()->GetRowCount());
    ASSERT_EQ(5, group->ButtonCount());
    // A set drops equal positions, so its size is the number of distinct columns or rows in use.
    std::set<Integer> lefts, tops;
    for (Integer i = 0; i < 5; ++i) {
        lefts.insert(group->Buttons(i)->Left());
        tops.insert(group->Buttons(i)->Top());
        EXPECT_TRUE(IsWindowVisible(group->Buttons(i)->Handle()));
    }
    EXPECT_EQ(3u, lefts.size());  // items 1-2, 3-4 and 5; the fourth column stays empty
    EXPECT_EQ(2u, tops.size());
    // Items fill a column downwards before the next one begins: the first two share a left edge
    // and differ in top.
    EXPECT_EQ(group->Buttons(0)->Left(), group->Buttons(1)->Left());
    EXPECT_LT(group->Buttons(0)->Top(), group->Buttons(1)->Top());
    EXPECT_EQ(group->Buttons(2)->Left() - group->Buttons(0)->Left(),
              group->Buttons(4)->Left() - group->Buttons(2)->Left());
    // A quarter of the content width per column.
    EXPECT_NEAR((360 - 6 - 4) / 4, group->Buttons(0)->Width(), 4);
    // The base rule spreads the items evenly: three columns of two rows.
    TqxCustomButtonGroupProperties base(nullptr);
    for (int i = 0; i < 5; ++i) base.Items()->Add();
    base.SetColumns(4);
    // With two items to a column, five items fill only three columns, so the base class reports 3
    // where the radio group above keeps 4.
    EXPECT_EQ(3, base.GetColumnCount());
    EXPECT_EQ(2, base.GetRowCount());
}

TEST_F(RadioGroupTest, ArrowsMoveByRowAndColumnAndCheckTheItemReached) {
    for (const wchar_t* caption : {L"1", L"2", L"3", L"4", L"5"}) Add(caption);
    group->Properties()->SetColumns(4);
    Show();
    // The click gives the first button the focus and checks it, which is the position the first
    // step starts from.
    ClickItem(0);
    ASSERT_EQ(group->RadioButton(0)->Handle(), FocusedButton());
    ASSERT_EQ(0, group->ItemIndex());
    struct Step {
        WORD key;
        Integer to;
    };
    // The upper row holds items 0, 2 and 4, the lower one 1 and 3. Each step starts where the one
    // before ended, so inserting or removing a step changes the later ones.
    const Step steps[] = {
        {VK_RIGHT, 2}, {VK_DOWN, 3},  {VK_DOWN, 3},  // the last row
        {VK_RIGHT, 3},                               // no item right of it
        {VK_LEFT, 1},  {VK_UP, 0},    {VK_UP, 0},
        {VK_RIGHT, 2}, {VK_RIGHT, 4}, {VK_DOWN, 4},  // the last column holds one row only
        {VK_LEFT, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to " << s.to);
        qvtest::PressKey(s.key);
        qvtest::PumpPending();
        // Focus and checked item are tested together, because an arrow key has to move both.
        EXPECT_EQ(group->RadioButton(s.to)->Handle(), FocusedButton());
        EXPECT_EQ(s.to, group->ItemIndex());
    }
}

TEST_F(RadioGroupTest, ValuesCaptionsAndTheDefaultValueMapToItems) {
    Add(L"Low");  // no value: its caption is the value
    Add(L"High", Variant(2));
    Add(L"Turbo", Variant(-1));
    Add(L"Again", Variant(2));  // the same value as High
    // No item has the value 99, so reading it back can only mean that the default was used.
    group->Properties()->SetDefaultValue(Variant(99));
    group->Properties()->SetDefaultCaption(L"(none)");
    Show();
    // A case uses either index or value, as byIndex says; the other field is only a filler.
    struct Case {
        bool byIndex;
        Integer index;
        Variant value;
        Integer expectedIndex;
        Variant expectedValue;
        const wchar_t* text;
    };
    const Case cases[] = {
        {true, 1, Null, 1, Variant(2), L"High"},
        {true, 0, Null, 0, Variant(String(L"Low")), L"Low"},
        {false, 0, Variant(String(L"Low")), 0, Variant(String(L"Low")), L"Low"},
        {false, 0, Variant(2), 1, Variant(2), L"High"},           // the first item of that value
        {false, 0, Variant(true), -1, Variant(true), L"(none)"},  // True is not -1: Booleans compare as text
        {false, 0, Variant(7), -1, Variant(7), L"(none)"},
        {true, 10, Null, 3, Variant(2), L"High"},      // clamped to the last item, whose value is High's
        {true, -5, Null, -1, Variant(99), L"(none)"},  // none checked: the default value
    };
    // The cases share one group and run in order, so each starts from the state the previous one
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.byIndex ? "index " : "value ") << c.index << " " << VarToStr(c.value));
        if (c.byIndex)
            group->SetItemIndex(c.index);
        else
            group->SetEditValue(c.value);
        // Index 10 must stay 3 after clamping. Looking the item up again by its value 2 would give
        // 1, the first item with that value.
        EXPECT_EQ(c.expectedIndex, group->ItemIndex());
        // Both sides are compared as text, so a difference in the variants' types alone would not
        // be noticed.
        EXPECT_EQ(VarToStr(c.expectedValue), VarToStr(group->EditValue()));
        // For an expected index of -1 no i is equal, so every button must be unchecked.
        for (Integer i = 0; i < group->ButtonCount(); ++i)
            EXPECT_EQ(i == c.expectedIndex, group->RadioButton(i)->Checked()) << i;
        // The text is found from the value and not from the index, which is why item 3 shows High
        // and not Again.
        EXPECT_EQ(String(c.text), group->Properties()->GetDisplayText(group->EditValue(), true));
    }
}

TEST_F(RadioGroupTest, EventsComeInTheirOrderFromCodeAndFromAClick) {
    Add(L"A", Variant(1));
    Add(L"B", Variant(2));
    Show();
    group->SetItemIndex(0);
    // Setting the index in code counts as a click too, and the value event comes first.
    EXPECT_EQ(L"value click change ", log.events);
    log.events.clear();
    group->SetEditValue(Variant(2));
    // Setting the value fires no click, unlike setting the index.
    EXPECT_EQ(L"value change ", log.events);
    log.events.clear();
    ClickItem(0);
    EXPECT_EQ(0, group->ItemIndex());
    EXPECT_EQ(1, group->EditValue().AsInt64());
    // From the mouse the order is turned round: the click comes first and the value event last.
    EXPECT_EQ(L"click change value ", log.events);
}

TEST_F(RadioGroupTest, AReadOnlyGroupIgnoresClicks) {
    Add(L"A", Variant(1));
    Add(L"B", Variant(2));
    group->Properties()->SetReadOnly(true);
    // Read-only stops the user but not the code: this index is still taken, and the test relies on
    // it being 0 later.
    group->SetItemIndex(0);
    Show();
    log.events.clear();
    ClickItem(1);
    EXPECT_EQ(0, group->ItemIndex());
    // The buttons' own marks are checked as well as the index, since the click lands on a button
    // and could change its mark alone.
    EXPECT_TRUE(group->RadioButton(0)->Checked());
    EXPECT_FALSE(group->RadioButton(1)->Checked());
    EXPECT_EQ(1, group->EditValue().AsInt64());
    EXPECT_EQ(L"", log.events);
}

TEST_F(RadioGroupTest, AutoSizeFitsTheWidestCaptionOrGrowsRowsForWrappedCaptions) {
    Add(L"Low");
    Add(L"A caption long enough to wrap over several lines of a narrow column");
    group->Properties()->SetColumns(2);
    // Creates new view data on each call, after the wrap setting is changed, and measures with it.
    // A width of -1 leaves the width unlimited.
    auto measure = [&](bool AWrap, Integer AWidth) {
        group->Properties()->SetWordWrap(AWrap);
        std::unique_ptr<TqxCustomEditViewData> data(
            group->Properties()->CreateViewData(group->GetStyle(), false, false));
        TqxEditSizeProperties limit;
        limit.Width = AWidth;
        TSize minimum, size;
        data->GetConstantPartSize(ContainerScreenCanvas(), limit, minimum, nullptr, size);
        return size;
    };
    TqxScreenCanvas* canvas = ContainerScreenCanvas();
    // The canvas needs the group's own font, or the caption width would not be comparable with the
    // measured size.
    canvas->SetFont(group->GetStyle()->GetPaintFont());
    const Integer longest = canvas->TextWidth(group->Properties()->Items()->ItemCaption(1));
    const TSize free = measure(false, -1);
    EXPECT_GT(free.cx, 2 * longest);  // two columns as wide as the longest caption
    // This and the next measurement differ only in word wrap, so the extra height can come from
    // nothing else.
    const TSize plain = measure(false, 200);
    const TSize wrapped = measure(true, 200);
    EXPECT_EQ(200, plain.cx);
    EXPECT_EQ(200, wrapped.cx);
    EXPECT_GE(wrapped.cy, 3 * plain.cy);  // the long caption takes several lines in a column of 100
}

TEST_F(RadioGroupTest, DeletingAnItemFreesExactlyItsButton) {
    for (const wchar_t* caption : {L"A", L"B", L"C"}) Add(caption);
    Show();
    // The pointers are kept to show that the outer buttons survive as the same objects, not as new
    // ones with equal captions.
    TWinControl* first = group->Buttons(0);
    TWinControl* last = group->Buttons(2);
    delete group->Properties()->GetItems()->GetItem(1);
    ASSERT_EQ(2, group->ButtonCount());
    EXPECT_EQ(first, group->Buttons(0));
    EXPECT_EQ(last, group->Buttons(1));
    EXPECT_EQ(L"C", group->RadioButton(1)->Caption());
    // A button added after the deletion must land at the end and match its item, so the two lists
    // are still in step.
    Add(L"D");
    ASSERT_EQ(3, group->ButtonCount());
    EXPECT_EQ(L"D", group->RadioButton(2)->Caption());
}

TEST_F(RadioGroupTest, DisablingTheGroupDisablesItsButtonsAndADisabledItemKeepsItsOwnOff) {
    Add(L"A");
    Add(L"B")->SetEnabled(false);
    Show();
    EXPECT_TRUE(group->Buttons(0)->Enabled());
    EXPECT_FALSE(group->Buttons(1)->Enabled());
    group->SetEnabled(false);
    EXPECT_FALSE(group->Buttons(0)->Enabled());
    EXPECT_FALSE(group->Buttons(1)->Enabled());
    // A button is enabled only if both the group and its item are. Enabling the group again
    // therefore brings back A but leaves B off.
    group->SetEnabled(true);
    EXPECT_TRUE(group->Buttons(0)->Enabled());
    EXPECT_FALSE(group->Buttons(1)->Enabled());
}

TEST_F(RadioGroupTest, ADisabledItemsCaptionIsDrawnInTheDisabledStylesColour) {
    Add(L"Alpha");
    Add(L"Beta")->SetEnabled(false);
    // Only the disabled style gets red, so red caption pixels tell which style a button was drawn
    // with.
    group->GetStyleDisabled()->SetTextColor(clRed);
    Show();
    for (Integer i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        HWND button = group->Buttons(i)->Handle();
        // RDW_UPDATENOW paints before the call returns, so the capture shows the current state.
        RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const qvtest::Pixels pixels = qvtest::CaptureClient(button);
        // The caption, right of the glyph.
        int red = 0, highlight = 0;
        // Begins at the glyph's right edge to keep its pixels out of the counts.
        for (int y = 0; y < pixels.height; ++y)
            for (int x = group->RadioButton(i)->ButtonRect().Right; x < pixels.width; ++x) {
                red += pixels.At(x, y) == (qvtest::Rgb(clRed) & 0xFFFFFF);
                highlight += pixels.At(x, y) == (qvtest::Rgb(clBtnHighlight) & 0xFFFFFF);
            }
        // Not embossed: no highlight under the text.
        if (i == 1) {
            EXPECT_GT(red, 0);
            EXPECT_EQ(highlight, 0);
        } else {
            EXPECT_EQ(red, 0);
        }
    }
}

TEST_F(RadioGroupTest, DragSettingsAndTheParentBackgroundPassOnToTheButtons) {
    Add(L"A");
    Add(L"B");
    Show();
    // These are set after Show, so they have to reach buttons that already exist.
    group->SetDragMode(dmAutomatic);
    group->SetDragKind(dkDock);
    group->SetParentBackground(false);
    group->Repaint();
    qvtest::PumpPending();
    for (Integer i = 0; i < group->ButtonCount(); ++i) {
        EXPECT_EQ(group->Buttons(i)->DragMode(), dmAutomatic);
        EXPECT_EQ(group->Buttons(i)->DragKind(), dkDock);
        EXPECT_FALSE(group->Buttons(i)->ParentBackground());
    }
}

TEST_F(RadioGroupTest, APressOnAButtonOfAGroupWithAutomaticDragDragsTheGroup) {
    Add(L"A", Variant(1));
    Add(L"B", Variant(2));
    group->SetItemIndex(0);
    group->SetDragMode(dmAutomatic);
    Show();
    HWND button = group->RadioButton(1)->Handle();
    RECT r;
    GetClientRect(button, &r);
    // The same point that ClickItem uses, but the button is held down here so that a drag can
    // begin.
    qvtest::MoveMouseTo(button, 6, r.bottom / 2);
    qvtest::PressMouseButton();
    // Lets go of the real mouse button however the test ends. After the normal release below it
    // merely releases once more.
    TScopeExit release([] { qvtest::ReleaseMouseButton(); });
    EXPECT_TRUE(qvtest::PumpUntil([&] { return group->Dragging(); }));
    EXPECT_FALSE(group->Buttons(1)->Dragging());
    // Ends the drag without a drop, before the mouse button is let go.
    group->EndDrag(false);
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    // The press landed on the second button but turned into a drag, so the first item stays
    // checked.
    EXPECT_EQ(0, group->ItemIndex());
}

// Both points start at -1, -1, which lies outside the group, so a handler that never ran cannot
// match an expected point.
struct DragLog : TObject {
    TPoint overAt{-1, -1};
    TPoint dropAt{-1, -1};
    TObject* source = nullptr;
    void DragOver(TObject*, TObject* Source, Integer X, Integer Y, TDragState, bool& Accept) {
        overAt = TPoint(X, Y);
        source = Source;
        // A drop is delivered only to a target that accepted the drag, so DragDrop depends on
        // this.
        Accept = true;
    }
    void DragDrop(TObject*, TObject*, Integer X, Integer Y) { dropAt = TPoint(X, Y); }
};

TEST_F(RadioGroupTest, ADragOverAndADropOnAButtonReachTheGroupAtTheGroupsPoint) {
    Add(L"A");
    Add(L"B");
    auto* source = new TPanel(form);
    source->SetParent(form);
    source->SetBounds(10, 200, 60, 40);
    source->SetDragMode(dmAutomatic);
    DragLog drag;
    group->OnDragOver = TDragOverEvent(&drag, &DragLog::DragOver);
    group->OnDragDrop = TDragDropEvent(&drag, &DragLog::DragDrop);
    Show();
    // Declared after the drag log and so destroyed before it: the mouse button is let go while the
    // log still exists.
    TScopeExit release([] { qvtest::ReleaseMouseButton(); });
    qvtest::MoveMouseTo(source->Handle(), 20, 20);
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return source->Dragging(); }));
    HWND button = group->Buttons(1)->Handle();
    RECT r;
    GetClientRect(button, &r);
    // Approaches from 4 pixels to the left, so the second move is a real movement within the
    // button and ends at its centre.
    qvtest::MoveMouseTo(button, r.right / 2 - 4, r.bottom / 2);
    qvtest::MoveMouseTo(button, r.right / 2, r.bottom / 2);
    // A button's Left and Top are relative to the group, so adding half its size gives the centre
    // in the group's coordinates. A button at left 8 and 100 wide would give an X of 58.
    const TPoint expected(group->Buttons(1)->Left() + r.right / 2, group->Buttons(1)->Top() + r.bottom / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return drag.overAt == expected; }));
    EXPECT_NE(drag.source, nullptr);
    qvtest::ReleaseMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return drag.dropAt == expected; }));
}

TEST_F(RadioGroupTest, TabReachesTheCheckedButtonOfAGroupWithoutTabStop) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 200, 100, 24);
    edit->SetTabOrder(0);
    Add(L"A");
    Add(L"B");
    Add(L"C");
    group->SetTabStop(false);
    // The second item is checked so that reaching it cannot be confused with simply landing on the
    // first button.
    group->SetItemIndex(1);
    Show();
    edit->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->Handle(); }));
    qvtest::PressKey(VK_TAB);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == group->Buttons(1)->Handle(); }));
    EXPECT_EQ(1, group->ItemIndex());
}

TEST_F(RadioGroupTest, ActivatingTheGroupFocusesItsCheckedButtonOrTheFirst) {
    Add(L"A");
    Add(L"B");
    Show();
    for (Integer checked : {1, -1}) {
        SCOPED_TRACE(checked);
        // Takes the focus out of the group, so the wait below cannot be met by the button focused
        // in the previous round.
        form->SetFocus();
        group->SetItemIndex(checked);
        TqxCustomEditData* data = nullptr;
        group->Activate(data);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == group->Buttons(std::max(checked, 0))->Handle(); }));
    }
}

// Alt and the caption's letter focus the checked button, the first when none is
// checked (which checks it), never the control before the group on the form.
TEST_F(RadioGroupTest, TheCaptionsAcceleratorFocusesTheCheckedButtonOrTheFirst) {
    auto* before = new TEdit(form);
    before->SetParent(form);
    before->SetBounds(10, 200, 100, 24);
    before->SetTabOrder(0);
    group->SetCaption(L"&Power");
    Add(L"A");
    Add(L"B");
    Add(L"C");
    Show();
    for (Integer checked : {2, -1}) {
        SCOPED_TRACE(checked);
        group->SetItemIndex(checked);
        // Sets the focus outside the group after the index has changed, so only the accelerator
        // can bring it back in.
        before->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == before->Handle(); }));
        qvtest::PressKey('P', {VK_MENU});
        // A checked index of 2 stays 2, while -1 for none becomes 0, the first button.
        const Integer expected = std::max(checked, 0);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == group->Buttons(expected)->Handle(); }));
        EXPECT_EQ(group->ItemIndex(), expected);
        // The flag must be off again once the focus has arrived, in both rounds.
        EXPECT_FALSE(group->SelectingFirst());
    }
}

}  // namespace
