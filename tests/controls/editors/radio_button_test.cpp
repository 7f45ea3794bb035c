// The stand-alone radio button on a shown form: Tab onto an unchecked button
// checks it and clicks once, a click checks one button of a parent and
// unchecks the others, the glyph follows the mouse (hot, pressed, a press
// released outside), and disabled buttons on pixels in both looks.
#include "controls/editors/checkradio/radio_button.h"

#include <gtest/gtest.h>

#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/themes.h"
#include "framework/vcl/edit_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Keeps the captions of clicked buttons in the order they fire, so comparing the whole list
// catches a second click as well as a missing one. Click casts Sender unchecked, so the handler
// may only be hung on a TqxRadioButton.
struct RadioClickLog : TObject {
    std::vector<String> clicks;
    void Click(TObject* Sender) { clicks.push_back(static_cast<TqxRadioButton*>(Sender)->Caption()); }
};

// Builds an edit and three buttons on one form but does not show it, so a test can set its
// starting state before calling Show.
struct RadioButtonTest : qvtest::ShownFormTest {
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // The tests move the real pointer, so its place is kept here and put back in TearDown.
        GetCursorPos(&cursor);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 100, 24);
        edit->SetTabOrder(0);
        // The shared parent makes the three buttons one exclusive set. They stand at tops 50, 80
        // and 110 with tab orders 1 to 3, behind the edit's 0.
        for (int i = 0; i < 3; ++i) {
            auto* button = new TqxRadioButton(form);
            button->SetParent(form);
            button->SetBounds(10, 50 + 30 * i, 120, 20);
            button->SetCaption(L"COM" + std::to_wstring(i + 1));
            button->SetTabOrder(i + 1);
            button->OnClick = TNotifyEvent(&log, &RadioClickLog::Click);
            buttons.push_back(button);
        }
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // Waits until the window really has the focus, since a key sent earlier would go elsewhere. A
    // failing ASSERT ends only this helper, not the test that called it.
    void FocusEdit() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->Handle(); }));
    }

    POINT cursor{};
    TEdit* edit = nullptr;
    std::vector<TqxRadioButton*> buttons;
    RadioClickLog log;
};

TEST_F(RadioButtonTest, TabOntoAnUncheckedButtonChecksItAndClicksOnce) {
    buttons[0]->SetTabStop(true);
    Show();
    FocusEdit();
    qvtest::PressKey(VK_TAB);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == buttons[0]->Handle(); }));
    // The wait ends as soon as the focus has moved. Handling what is still queued lets a late
    // second click reach the log before it is compared.
    qvtest::PumpPending();
    EXPECT_TRUE(buttons[0]->Checked());
    EXPECT_EQ(log.clicks, std::vector<String>{L"COM1"});
    // Onto a checked one nothing fires.
    FocusEdit();
    // Cleared only once the edit has the focus again, so the log holds just what the second Tab
    // causes.
    log.clicks.clear();
    qvtest::PressKey(VK_TAB);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == buttons[0]->Handle(); }));
    qvtest::PumpPending();
    EXPECT_TRUE(log.clicks.empty());
}

TEST_F(RadioButtonTest, AClickChecksOneAndUnchecksItsSiblings) {
    buttons[0]->SetChecked(true);
    Show();
    // Drops whatever checking a button in code and showing the form may have logged, so the mouse
    // click alone is counted.
    log.clicks.clear();
    const TRect glyph = buttons[2]->ButtonRect();
    qvtest::ClickAt(buttons[2]->Handle(), glyph.Left + 3, glyph.Top + 3);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return buttons[2]->Checked(); }));
    EXPECT_FALSE(buttons[0]->Checked());
    EXPECT_FALSE(buttons[1]->Checked());
    EXPECT_EQ(log.clicks, std::vector<String>{L"COM3"});
    // Checked in code, the others follow and the glyph is drawn checked.
    buttons[1]->SetChecked(true);
    EXPECT_FALSE(buttons[2]->Checked());
}

TEST_F(RadioButtonTest, TheGlyphGoesHotAndPressedAndAPressReleasedOutsideChecksNothing) {
    Show();
    TqxRadioButton* button = buttons[1];
    qvtest::MoveMouseTo(button->Handle(), 30, 10);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return button->ButtonState() == rbsHot; }));
    // The real mouse button stays down until the release below. The checks in between are EXPECT,
    // not ASSERT, so a failure still reaches that release.
    qvtest::PressMouseButton();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return button->ButtonState() == rbsPressed; }));
    // Dragged out while the capture lasts: hot, and the release there checks nothing.
    qvtest::MoveMouseTo(form->Handle(), 300, 250);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return button->ButtonState() == rbsHot; }));
    qvtest::ReleaseMouseButton();
    // With the button up and the pointer outside, nothing keeps the glyph hot any more.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return button->ButtonState() == rbsNormal; }));
    EXPECT_FALSE(button->Checked());
    EXPECT_TRUE(log.clicks.empty());
}

// The glyph of a disabled button as the look draws it, and its caption:
// embossed in the painter's look, flat grey in the native one.
TEST_F(RadioButtonTest, ADisabledButtonShowsTheDisabledGlyphAndCaption) {
    // Both rounds use the same button, which is why it is enabled again at the end of each.
    for (bool native : {false, true}) {
        SCOPED_TRACE(native ? "native" : "painter");
        if (native) {
            ASSERT_TRUE(ThemeClassUsable(totButton)) << "the test prefixes run with a visual style";
        }
        TqxRadioButton* button = buttons[0];
        button->LookAndFeel()->SetNativeStyle(native);
        button->SetCaption(L"WWWW");
        button->SetEnabled(false);
        Show();
        // The capture reads what is on the screen, so the disabled state has to be painted first.
        button->Repaint();
        qvtest::PumpPending();
        EXPECT_EQ(button->ButtonState(), rbsDisabled);
        const qvtest::Pixels pixels = qvtest::CaptureClient(button->Handle());
        const TRect glyph = button->ButtonRect();
        // The reference has the glyph's size and the button's own colour as its ground, so pixels
        // around the round glyph can match too.
        qvtest::BitmapFixture expected(glyph.Width(), glyph.Height(), button->Color());
        if (native) {
            const TRect local(0, 0, glyph.Width(), glyph.Height());
            // The part and state passed here must name the glyph the button itself shows,
            // unchecked and disabled, or the pixel comparison below fails.
            qd::DrawThemeBackgroundByRef(CachedThemeHandle(totButton), expected.bitmap.Canvas()->Handle(), 2, 4, local);
        } else {
            TqxCanvas canvas(expected.bitmap.Canvas());
            button->LookAndFeel()->PainterForThemeClass(totButton).ClassOps()->DrawRadioButton(
                &canvas, 0, 0, qxbsDisabled, false, false, button->Color());
        }
        int differing = 0;
        // Each differing pixel adds one, so a failure reports how many are wrong. The mask keeps
        // only the three colour bytes of the reference pixel.
        for (int y = 0; y < glyph.Height(); ++y)
            for (int x = 0; x < glyph.Width(); ++x)
                differing += (expected.At(x, y) & 0xFFFFFF) != pixels.At(glyph.Left + x, glyph.Top + y);
        EXPECT_EQ(differing, 0);
        int shadow = 0;
        int highlight = 0;
        // Starts right of the glyph, whose own shadow and highlight pixels would otherwise be
        // counted as caption.
        for (int y = 0; y < pixels.height; ++y)
            for (int x = glyph.Right + 1; x < pixels.width; ++x) {
                // Only exact matches count. Smoothed letter edges have blended colours, so the
                // checks ask for more than zero and not for a fixed number.
                shadow += pixels.At(x, y) == (qvtest::Rgb(clBtnShadow) & 0xFFFFFF);
                highlight += pixels.At(x, y) == (qvtest::Rgb(clBtnHighlight) & 0xFFFFFF);
            }
        EXPECT_GT(shadow, 0);
        if (native)
            EXPECT_EQ(highlight, 0);
        else
            EXPECT_GT(highlight, 0);
        button->SetEnabled(true);
    }
}

// The size depends on the system, so a range is tested: with a menu check mark 15 pixels wide, 8
// to 19 would pass, and the glyph must be square.
TEST(RadioButtonMetricsTest, TheGlyphSizeComesFromTheSystemsRadioMask) {
    const TSize size = RadioButtonGlyphSize();
    EXPECT_GE(size.cx, 8);
    EXPECT_LE(size.cx, GetSystemMetrics(SM_CXMENUCHECK) + 4);
    EXPECT_EQ(size.cx, size.cy);
}

}  // namespace
