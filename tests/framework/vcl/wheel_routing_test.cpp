// The wheel changes a value only in the control that holds the focus: over a
// native combo box without the focus it steps nothing, over a list box without
// it the list still scrolls, and over the focused combo box it steps. A turn a
// window passes on to its parent stays the turn over that window.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/edit_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"

using qvtest::PumpUntil;

namespace {

// Counts the wheel events a control raises.
struct TWheelCount : TObject {
    void Wheel(TObject*, TShiftState, Integer, TPoint, bool&) { ++turns; }
    int turns = 0;
};

}  // namespace

class WheelRoutingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(360, 260);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 120, 24);
        combo = new TComboBox(form);
        combo->SetParent(form);
        combo->SetStyle(csDropDownList);
        combo->SetBounds(8, 40, 120, 24);
        list = new TListBox(form);
        list->SetParent(form);
        list->SetBounds(160, 8, 150, 100);
        for (int i = 0; i < 40; ++i) {
            combo->Items()->Add(L"Item " + std::to_wstring(i));
            list->Items()->Add(L"Line " + std::to_wstring(i));
        }
        combo->SetItemIndex(0);
        list->SetItemIndex(0);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
        edit->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    }
    static void TurnWheelOver(TWinControl* control, int delta) {
        qvtest::MoveMouseTo(control->Handle(), control->Width() / 2, control->Height() / 2);
        qvtest::TurnWheel(delta);
        qvtest::PumpPending();
    }
    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TComboBox* combo = nullptr;
    TListBox* list = nullptr;
};

// The focus in the edit: the combo box keeps its item (its wheel event still
// runs), the list scrolls and keeps its selection, the focus stays. Focused,
// the combo box steps: a turn before does not stay in force.
TEST_F(WheelRoutingTest, ANativeControlChangesOnlyWithTheFocus) {
    TWheelCount count;
    combo->OnMouseWheel = TMouseWheelEvent(&count, &TWheelCount::Wheel);
    TurnWheelOver(combo, -WHEEL_DELTA);
    EXPECT_EQ(1, count.turns);
    EXPECT_EQ(0, combo->ItemIndex());
    TurnWheelOver(list, -WHEEL_DELTA);
    EXPECT_GT(list->TopIndex(), 0);
    EXPECT_EQ(0, list->ItemIndex());
    EXPECT_TRUE(edit->Focused());

    combo->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return combo->Focused(); }));
    TurnWheelOver(combo, -WHEEL_DELTA);
    EXPECT_EQ(1, combo->ItemIndex());
}

// A form holding the focus itself (its focused control disabled, no other to
// take it) makes none of its controls focused: the combo box keeps its item.
TEST_F(WheelRoutingTest, AFormHoldingTheFocusItselfChangesNoControl) {
    combo->SetTabStop(false);
    list->SetTabStop(false);
    edit->SetEnabled(false);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form->Handle(); }));
    TurnWheelOver(combo, -WHEEL_DELTA);
    EXPECT_EQ(0, combo->ItemIndex());
}

// A turn over a window that its own handling passes on to its parent (the
// platform's default hands the wheel up) is decided over the window turned
// over: a panel inside a combo box whose edit holds the focus changes nothing
// in the combo box, which steps when the turn is decided over itself.
TEST_F(WheelRoutingTest, ATurnPassedToTheParentIsDecidedWhereItWasTurned) {
    auto* box = new TComboBox(form);
    box->SetParent(form);
    box->SetBounds(8, 150, 150, 24);
    for (int i = 0; i < 10; ++i) box->Items()->Add(L"Item " + std::to_wstring(i));
    box->SetItemIndex(0);
    auto* inner = new TPanel(form);
    inner->SetParent(box);
    inner->SetBounds(box->ClientWidth() - 24, 0, 24, box->ClientHeight());
    inner->BringToFront();
    box->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() && IsChild(box->Handle(), GetFocus()); }));
    const HWND edit = GetFocus();
    POINT middle = {inner->Width() / 2, inner->Height() / 2};
    ClientToScreen(inner->Handle(), &middle);
    ASSERT_EQ(inner->Handle(), WindowFromPoint(middle));
    TurnWheelOver(inner, -WHEEL_DELTA);
    EXPECT_EQ(0, box->ItemIndex());
    EXPECT_EQ(edit, GetFocus());
}
