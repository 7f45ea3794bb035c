// The popup edit on a shown form: a panel and a form lent to the popup and
// given back (parent, alignment, bounds, border style, visibility), the
// popup's default and minimum sizes with the user's size kept, a control in
// the popup closing it through the window's ModalResult, the editor's own
// form refused as popup control, and a destroyed control forgotten.
#include "controls/editors/dropdown/popup_edit.h"

#include <gtest/gtest.h>

#include "controls/foundation/class_registries.h"
#include "framework/rtl/properties.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Counts the times the popup closes. The count runs on through a test, so it is compared with a
// value noted before each opening.
struct PopupCloseLog : TObject {
    int closeUps = 0;
    void CloseUp(TObject*) { ++closeUps; }
};

// Holds the editor and a panel that starts as a child of the form at a known place. The tests lend
// the panel to the popup and check that it comes back there.
struct PopupEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // Saved because the drag and the clicks move the real pointer; TearDown restores it.
        GetCursorPos(&cursor);
        edit = new TqxPopupEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(200, 120, 120, 90);
        // Esc reaches the cancel button of the panel, whose ModalResult closes the popup.
        cancel = new TButton(form);
        cancel->SetParent(panel);
        cancel->SetBounds(5, 5, 60, 24);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        edit->Properties()->OnCloseUp = TNotifyEvent(&log, &PopupCloseLog::CloseUp);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
    }
    bool Open() const { return edit->DroppedDown(); }

    TqxPopupEdit* edit = nullptr;
    TPanel* panel = nullptr;
    TButton* cancel = nullptr;
    PopupCloseLog log;
    POINT cursor{};
};

TEST_F(PopupEditTest, IsRegisteredWithItsDefaults) {
    // The class is looked up first, since the description can be read just with a valid index.
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxPopupEditProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"PopupEdit|Represents an edit control with a dropdown list", registry->Descriptions(index));
    TqxPopupEditProperties* p = edit->Properties();
    EXPECT_TRUE(p->PopupAutoSize());
    EXPECT_TRUE(p->PopupSizeable());
    EXPECT_TRUE(p->ImmediateDropDown());
    EXPECT_TRUE(p->ImmediatePopup());
    EXPECT_EQ(250, p->PopupWidth());
    EXPECT_EQ(200, p->PopupHeight());
    EXPECT_EQ(100, p->PopupMinWidth());
    EXPECT_EQ(100, p->PopupMinHeight());
    // Being published means that the property can be found by name through the type information.
    EXPECT_TRUE(IsPublishedProp(p, L"PopupControl"));
}

TEST_F(PopupEditTest, APanelIsLentToThePopupAndGivenBackAsItWas) {
    struct Case {
        TAlign align;
        bool visible;
    };
    // The rows cover a hidden panel, a visible one and one aligned to the form, so that each of
    // these states has to survive the loan.
    const Case cases[] = {{alNone, false}, {alNone, true}, {alBottom, true}};
    edit->Properties()->SetPopupControl(panel);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << int(c.align) << " visible " << c.visible);
        panel->SetAlign(c.align);
        // Bounds are set just for the unaligned panel; with alBottom the form decides the place
        // itself.
        if (c.align == alNone) panel->SetBounds(200, 120, 120, 90);
        panel->SetVisible(c.visible);
        // Noted after the alignment and visibility are set, so it is the state the panel must
        // return to.
        const TRect bounds = panel->BoundsRect();
        Focus();
        const int closed = log.closeUps;
        TWinControl* parentInPopup = nullptr;
        TAlign alignInPopup = alNone;
        bool visibleInPopup = false;
        TRect client;
        qvtest::DialogDriver driver;
        // The steps are queued before F4 is pressed, because that key press does not return while
        // the popup is open. The driver then runs the action from inside the popup's loop.
        driver.Then([&] { return Open(); },
                    [&] {
                        // The panel's state is copied while the popup is open and compared later,
                        // as closing undoes all of it.
                        parentInPopup = panel->Parent();
                        alignInPopup = panel->Align();
                        visibleInPopup = panel->Visible() && IsWindowVisible(panel->Handle());
                        client = edit->PopupWindow()->ViewInfo()->ClientRect;
                        // The Esc goes by way of the panel's cancel button, whose mrCancel ends
                        // the popup; hence the close reason pcrCancel below.
                        qvtest::PressKey(VK_ESCAPE);
                    });
        qvtest::PressKey(VK_F4);  // the popup's own loop runs until it closes
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Open(); }));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(edit->PopupWindow(), parentInPopup);
        EXPECT_EQ(alClient, alignInPopup);
        EXPECT_TRUE(visibleInPopup);
        EXPECT_EQ(120, client.Width());  // auto-sized to the panel
        // From here on the checks are about the return: parent, alignment, bounds and visibility
        // must equal what was noted before the opening.
        EXPECT_EQ(form, panel->Parent());
        EXPECT_EQ(c.align, panel->Align());
        EXPECT_EQ(bounds, panel->BoundsRect());
        EXPECT_EQ(c.visible, panel->Visible());
        // Closing must be reported exactly once per round, even though the button and the popup
        // both take part in it.
        EXPECT_EQ(closed + 1, log.closeUps);
        EXPECT_EQ(pcrCancel, edit->CloseReason());
    }
}

TEST_F(PopupEditTest, AFormShowsWithoutBorderInThePopupAndGetsItBack) {
    // Owned by the test's form but given no parent and not shown, so afterwards it must again be
    // without a parent and hidden.
    auto* hosted = new TForm(form);
    hosted->SetBorderStyle(bsSizeable);
    hosted->SetBounds(300, 300, 140, 100);
    auto* ok = new TButton(hosted);
    ok->SetParent(hosted);
    ok->SetBounds(10, 10, 60, 24);
    ok->SetModalResult(mrOk);
    edit->Properties()->SetPopupControl(hosted);
    Show();
    Focus();
    // Starts with the value that must not be found in the popup, so the bsNone check fails if the
    // action did not run.
    TFormBorderStyle styleInPopup = bsSizeable;
    TWinControl* parentInPopup = nullptr;
    qvtest::DialogDriver driver;
    driver.Then([&] { return Open(); },
                [&] {
                    styleInPopup = hosted->BorderStyle();
                    parentInPopup = hosted->Parent();
                    qvtest::ClickControl(ok->Handle());  // the button's ModalResult closes the popup
                });
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Open(); }));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(bsNone, styleInPopup);
    EXPECT_EQ(edit->PopupWindow(), parentInPopup);
    EXPECT_EQ(bsSizeable, hosted->BorderStyle());
    EXPECT_EQ(nullptr, hosted->Parent());
    EXPECT_FALSE(hosted->Visible());
    // The bounds 300, 300 with a size of 140 by 100 give the corners 300, 300 and 440, 400.
    EXPECT_EQ(TRect(300, 300, 440, 400), hosted->BoundsRect());
    // A button with mrOk ends the popup as accepted, where the panel's mrCancel in the test before
    // gives pcrCancel.
    EXPECT_EQ(pcrAccept, edit->CloseReason());
}

TEST_F(PopupEditTest, WithoutAutoSizeThePopupIs250By200NeverBelow100AndKeepsTheUsersSize) {
    edit->Properties()->SetPopupControl(panel);
    // With auto-sizing off, the size comes from PopupWidth and PopupHeight and no longer from the
    // 120 by 90 panel.
    edit->Properties()->SetPopupAutoSize(false);
    edit->Properties()->SetPopupSysPanelStyle(true);
    Show();
    Focus();
    TSize opened, dragged;
    qvtest::DialogDriver driver;
    driver.Then([&] { return Open(); },
                [&] {
                    TqxCustomEditPopupWindow* popup = edit->PopupWindow();
                    opened = TSize(popup->Width(), popup->Height());
                    const TRect grip = popup->ViewInfo()->SizeGripSizingRect;
                    // The middle of the grip, in the popup's own coordinates; the button must go
                    // down inside it for the drag to size the window.
                    const Integer gx = (grip.Left + grip.Right) / 2, gy = (grip.Top + grip.Bottom) / 2;
                    qvtest::MoveMouseTo(popup->Handle(), gx, gy);
                    qvtest::PressMouseButton();
                    // The drag asks for 250 - 200 = 50 by 200 - 170 = 30. Both lie below the
                    // minimum of 100, so the popup stops at 100 by 100.
                    qvtest::MoveMouseTo(popup->Handle(), gx - 200, gy - 170);
                    qvtest::ReleaseMouseButton();
                    dragged = TSize(popup->Width(), popup->Height());
                    qvtest::PressKey(VK_ESCAPE);
                });
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Open(); }));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(TSize(250, 200), opened);
    EXPECT_EQ(TSize(100, 100), dragged);
    // The dragged size is written back to the properties, where the defaults 250 and 200 stood
    // before.
    EXPECT_EQ(100, edit->Properties()->PopupWidth());
    EXPECT_EQ(100, edit->Properties()->PopupHeight());
    EXPECT_EQ(form, panel->Parent());
}

TEST_F(PopupEditTest, TheThreeDFrameIsRaisedEdgesAndATwoPixelBandWithoutClientEdge) {
    edit->Properties()->SetPopupControl(panel);
    // Without the client edge, the face colour has to follow the band directly.
    edit->Properties()->SetPopupClientEdge(false);
    edit->GetStyle()->SetPopupBorderStyle(epbsFrame3D);
    // Native drawing is turned off so that the frame is drawn in the system colours checked below.
    edit->GetStyle()->LookAndFeel()->SetNativeStyle(false);
    Show();
    Focus();
    COLORREF band = 0, inner = 0;
    qvtest::DialogDriver driver;
    driver.Then([&] { return Open(); },
                [&] {
                    const HWND popup = edit->PopupWindow()->Handle();
                    // Has pending painting done at once; otherwise the pixels could be read before
                    // the frame is drawn.
                    UpdateWindow(popup);
                    RECT r;
                    GetClientRect(popup, &r);
                    // Sampled at half the height, clear of the corners. Column 2 must show the
                    // band and column 3 already the face colour.
                    band = qvtest::WindowPixel(popup, 2, r.bottom / 2);
                    inner = qvtest::WindowPixel(popup, 3, r.bottom / 2);
                    qvtest::PressKey(VK_ESCAPE);
                });
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Open(); }));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(static_cast<COLORREF>(qvtest::Rgb(clInactiveBorder)), band);
    EXPECT_EQ(static_cast<COLORREF>(qvtest::Rgb(clBtnFace)), inner);  // no sunken edge inside
}

TEST_F(PopupEditTest, TheEditorsOwnFormOrTheEditorIsRefusedAndNothingMoves) {
    Show();
    Focus();
    // The form contains the editor, so lending it would put it inside a popup that belongs to its
    // own child; the editor inside its own popup is the same circle.
    for (TControl* control : std::initializer_list<TControl*>{form, edit}) {
        // The setter takes such a control without complaint; the error comes when the popup is to
        // open.
        edit->Properties()->SetPopupControl(control);
        try {
            // Called directly and not through F4, so that the exception arrives in this try block.
            edit->DropDown();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(L"Circular referencing is not allowed", e.Message());
        }
        qvtest::PumpPending();
        EXPECT_FALSE(Open());
        // The refusal has to come before any change: the form still has no parent and keeps its
        // border, and the editor is still on the form.
        EXPECT_EQ(nullptr, form->Parent());
        EXPECT_EQ(form, edit->Parent());
        EXPECT_EQ(bsSizeable, form->BorderStyle());
    }
}

TEST_F(PopupEditTest, ADestroyedControlIsForgottenAndAReplacedOneIsNot) {
    auto* first = new TPanel(form);
    auto* second = new TPanel(form);
    edit->Properties()->SetPopupControl(first);
    edit->Properties()->SetPopupControl(second);
    // This panel was replaced before it is destroyed, so its end must not clear the reference to
    // the second one.
    delete first;
    EXPECT_EQ(second, edit->Properties()->PopupControl());
    // Now the current popup control goes, and the property must fall back to null instead of
    // pointing at freed memory.
    delete second;
    EXPECT_EQ(nullptr, edit->Properties()->PopupControl());
    EXPECT_FALSE(edit->CanDropDown());
    Show();
    Focus();
    // With no control there is nothing to show, so F4 opens no popup and returns directly; that is
    // why no driver is set up here.
    qvtest::PressKey(VK_F4);
    qvtest::PumpPending();
    EXPECT_FALSE(Open());
}

}  // namespace
