// The drop-down edit base on a shown form, with a stand-in editor whose popup
// has a fixed content size: the setters' clamps, opening and closing by the
// button, keys, typing, Tab and clicks as a table with the close reason of
// each, docking, a show request posted twice, a form hidden under an open
// popup, and a size the user gives the popup kept for the next opening.
#include "controls/editors/dropdown/drop_down_edit.h"

#include <gtest/gtest.h>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Answers the two questions the base class asks before and during an opening: whether it may open,
// from a flag that a test can flip, and how large the popup's content is.
class TTestDropDownEdit : public TqxCustomDropDownEdit {
public:
    explicit TTestDropDownEdit(TComponent* AOwner)
        : TqxCustomDropDownEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomDropDownEditProperties>()) {}

    // Hides the base method so that tests reach the popup setters without a cast. The downcast
    // holds because the constructor passes TqxCustomDropDownEditProperties as the properties
    // class.
    TqxCustomDropDownEditProperties* Properties() const {
        return static_cast<TqxCustomDropDownEditProperties*>(TqxCustomDropDownEdit::Properties());
    }
    bool CanDropDown() override { return canDropDown; }
    void GetPopupContentSize(TSize& ASize) override { ASize = TSize(120, 80); }

    bool canDropDown = true;
};

// The counts only grow. A test with several openings takes a copy first and checks for that copy
// plus one.
struct DropDownLog : TObject {
    int popups = 0;
    int closeUps = 0;
    void Popup(TObject*) { ++popups; }
    void CloseUp(TObject*) { ++closeUps; }
};

// The form owns both controls, so the fixture never deletes them. The log is a member and so
// outlives TearDown, which lets the handlers bound in SetUp still count a popup that closes with
// the form.
struct DropDownEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        edit = new TTestDropDownEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
        edit->SetTabOrder(0);
        other = new TEdit(form);
        other->SetParent(form);
        // The editor ends at y 34 and the popup's content is 80 high, so a popup opened below it
        // stays well above y 200 and does not cover this control when a test clicks on it.
        other->SetBounds(10, 200, 120, 24);
        other->SetTabOrder(1);
        edit->Properties()->OnPopup = TNotifyEvent(&log, &DropDownLog::Popup);
        edit->Properties()->OnCloseUp = TNotifyEvent(&log, &DropDownLog::CloseUp);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // The focus lands on the inner control's window, not on the editor's own, so that handle is
    // the one to wait for. A failed assertion leaves only this helper, not the calling test.
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->InnerControl()->Handle(); }));
    }
    // Opening is posted rather than done in the call, so messages must be pumped before
    // DroppedDown turns true. The result is false if that never happens, hence the ASSERT_TRUE
    // around each call.
    bool WaitOpen() {
        return qvtest::PumpUntil([&] { return edit->DroppedDown(); });
    }
    bool WaitClosed() {
        return qvtest::PumpUntil([&] { return !edit->DroppedDown(); });
    }
    TPoint ButtonCentre() {
        const TRect r = edit->GetViewInfo()->ButtonInfo(0)->Bounds;
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TTestDropDownEdit* edit = nullptr;
    TEdit* other = nullptr;
    DropDownLog log;
    POINT cursor{};
};

TEST_F(DropDownEditTest, PopupSizeSettersClampAndAlignmentReadsBack) {
    TqxCustomDropDownEditProperties* p = edit->Properties();
    p->SetPopupMinWidth(100);
    p->SetPopupWidth(5);
    EXPECT_EQ(100, p->PopupWidth());
    // The minimum is still 100 here, yet -1 gives 0 and not 100: a negative width becomes 0 and is
    // not raised to the minimum.
    p->SetPopupWidth(-1);
    EXPECT_EQ(0, p->PopupWidth());
    p->SetPopupWidth(150);
    p->SetPopupMinWidth(200);
    EXPECT_EQ(200, p->PopupWidth());  // re-applied through the setter
    p->SetPopupMinWidth(-4);
    EXPECT_EQ(0, p->PopupMinWidth());
    p->SetPopupMinHeight(50);
    p->SetPopupHeight(10);
    EXPECT_EQ(50, p->PopupHeight());
    // Each value differs from the one before it, so a setter that stored nothing would fail by the
    // second round.
    for (TAlignment a : {taRightJustify, taCenter, taLeftJustify}) {
        p->SetPopupAlignment(a);
        EXPECT_EQ(a, p->PopupAlignment());
    }
}

// One editor goes through all the cases in turn, so every pass must leave it closed and ready for
// the next.
TEST_F(DropDownEditTest, OpensAndClosesByButtonKeysTypingAndClicksWithTheirReasons) {
    enum Open { ByButton, ByF4, ByAltDown, ByTyping };
    enum Close { WithEnter, WithEsc, WithF4, WithAltUp, WithTab, WithTabPosting, WithClickOutside, WithButton };
    struct Case {
        Open open;
        Close close;
        TqxPopupCloseReason reason;
    };
    // Similar closings differ in their reason: F4 toggles while a press on the button gives
    // pcrOther, and Tab gives pcrTab only when the popup value is posted on Tab.
    const Case cases[] = {
        {ByButton, WithEnter, pcrAccept},       {ByF4, WithEsc, pcrCancel},   {ByAltDown, WithF4, pcrToggle},
        {ByTyping, WithAltUp, pcrToggle},       {ByF4, WithTab, pcrOther},    {ByF4, WithTabPosting, pcrTab},
        {ByButton, WithClickOutside, pcrOther}, {ByF4, WithButton, pcrOther},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " close " << c.close);
        // Tab or a click on the other control in the previous pass may have taken the focus away,
        // and the keys go to whatever has it.
        Focus();
        // Set on every pass, so the value from the posting case does not carry over into the later
        // ones.
        edit->Properties()->SetPostPopupValueOnTab(c.close == WithTabPosting);
        const int popups = log.popups, closeUps = log.closeUps;
        const TPoint button = ButtonCentre();
        switch (c.open) {
        case ByButton: qvtest::ClickAt(edit->Handle(), button.X, button.Y); break;
        case ByF4: qvtest::PressKey(VK_F4); break;
        case ByAltDown: qvtest::PressKey(VK_DOWN, {VK_MENU}); break;
        case ByTyping: qvtest::TypeText(L"a"); break;
        }
        ASSERT_TRUE(WaitOpen());
        EXPECT_EQ(popups + 1, log.popups);
        EXPECT_TRUE(edit->Focused());
        switch (c.close) {
        case WithEnter: qvtest::PressKey(VK_RETURN); break;
        case WithEsc: qvtest::PressKey(VK_ESCAPE); break;
        case WithF4: qvtest::PressKey(VK_F4); break;
        case WithAltUp: qvtest::PressKey(VK_UP, {VK_MENU}); break;
        case WithTab:
        case WithTabPosting: qvtest::PressKey(VK_TAB); break;
        case WithClickOutside: qvtest::ClickAt(other->Handle(), 5, 5); break;
        case WithButton: qvtest::ClickAt(edit->Handle(), button.X, button.Y); break;
        }
        ASSERT_TRUE(WaitClosed());
        // Handles what is still queued after the close, so that a second opening or close-up would
        // show in the checks below.
        qvtest::PumpPending();
        EXPECT_EQ(c.reason, edit->CloseReason());
        EXPECT_EQ(closeUps + 1, log.closeUps);
        EXPECT_FALSE(edit->DroppedDown());  // a press on the button closed it and did not open it again
        EXPECT_EQ(nullptr, GetCapture());
    }
}

TEST_F(DropDownEditTest, AnEditorThatCannotDropDownStaysClosed) {
    edit->canDropDown = false;
    Show();
    Focus();
    qvtest::PressKey(VK_F4);
    // There is no opening to wait for, so the queue is emptied before checking that nothing
    // happened.
    qvtest::PumpPending();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(0, log.popups);
}

TEST_F(DropDownEditTest, TwoQuickDropDownsShowThePopupOnce) {
    Show();
    Focus();
    edit->DropDown();
    edit->DropDown();
    EXPECT_FALSE(edit->DroppedDown());  // the requests wait in the queue
    ASSERT_TRUE(WaitOpen());
    // Lets a second request still in the queue run before the popups are counted.
    qvtest::PumpPending();
    EXPECT_EQ(1, log.popups);
    EXPECT_EQ(1u, OpenPopupWindows().size());
}

TEST_F(DropDownEditTest, StartingToDockClosesThePopup) {
    edit->SetDragKind(dkDock);
    Show();
    Focus();
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    const int closeUps = log.closeUps;
    edit->BeginDrag(true);
    // Ends a drag still in progress when the test leaves, before TearDown frees the form.
    TScopeExit end([&] {
        if (edit->Dragging()) edit->EndDrag(false);
    });
    // Checked without pumping: the popup must already be closed when BeginDrag returns.
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(closeUps + 1, log.closeUps);
    EXPECT_EQ(pcrOther, edit->CloseReason());
}

TEST_F(DropDownEditTest, AFormHiddenUnderAnOpenPopupLeavesNoPopupOrCapture) {
    Show();
    Focus();
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    form->Hide();
    ASSERT_TRUE(WaitClosed());
    EXPECT_TRUE(OpenPopupWindows().empty());
    // Hiding the form keeps the popup's window and only makes it invisible, whereas freeing the
    // form destroys it.
    EXPECT_FALSE(IsWindowVisible(edit->PopupWindow()->Handle()));
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(1, log.closeUps);
}

TEST_F(DropDownEditTest, AFormFreedUnderAnOpenPopupLeavesNoPopupOrCapture) {
    Show();
    Focus();
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    // Copied beforehand, because the editor is freed with the form and cannot be asked for its
    // popup afterwards.
    const HWND popup = edit->PopupWindow()->Handle();
    delete form;
    // Keeps the base TearDown from meeting a pointer to the deleted form.
    form = nullptr;
    qvtest::PumpPending();
    EXPECT_TRUE(OpenPopupWindows().empty());
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(DropDownEditTest, APopupResizedByTheUserOpensWithThatSizeNextTime) {
    edit->Properties()->SetPopupAutoSize(false);
    edit->Properties()->SetPopupSizeable(true);
    edit->Properties()->SetPopupSysPanelStyle(true);
    Show();
    Focus();
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    // The same window serves both openings, so this pointer is used again after the popup has
    // closed and reopened.
    TqxCustomEditPopupWindow* popup = edit->PopupWindow();
    const Integer width = popup->Width(), height = popup->Height();
    const TRect grip = popup->ViewInfo()->SizeGripSizingRect;
    ASSERT_FALSE(grip.IsEmpty());
    // The drag starts at the grip's centre and moves by 30 and 20. The popup grows by the distance
    // the mouse travels, wherever in the grip the press falls.
    const Integer gx = (grip.Left + grip.Right) / 2, gy = (grip.Top + grip.Bottom) / 2;
    qvtest::MoveMouseTo(popup->Handle(), gx, gy);
    qvtest::PressMouseButton();
    qvtest::MoveMouseTo(popup->Handle(), gx + 30, gy + 20);
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(width + 30, popup->Width());
    EXPECT_EQ(height + 20, popup->Height());
    // Esc cancels the value but not the size, which is written to the properties all the same.
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(width + 30, edit->Properties()->PopupWidth());
    EXPECT_EQ(height + 20, edit->Properties()->PopupHeight());

    // Pressed without another Focus call, since closing with Esc leaves the focus in the editor.
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(WaitOpen());
    EXPECT_EQ(width + 30, popup->Width());
    EXPECT_EQ(height + 20, popup->Height());
}

}  // namespace
