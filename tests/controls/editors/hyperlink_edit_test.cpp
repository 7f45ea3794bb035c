// The hyperlink edit: prefixing and the links the shell may open as tables; on
// a shown form, the link opened by Ctrl+Enter, a double click or, with
// SingleClick, one click (not by a drag that selects), never a path or a
// program, OnStartClick instead of the shell; a seam records what would be
// opened. The link colour and underline on pixels.
#include "controls/editors/buttonspin/hyperlink_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/foundation/class_registries.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// RecordOpen is a free function with no fixture to write to, so the record lives at namespace
// scope. SetUp and each row of the click table clear it, so that a size of 1 belongs to one
// trigger.
std::vector<String> opened;
void RecordOpen(const String& ALink) { opened.push_back(ALink); }

// TNotifyEvent binds an object to one of its methods, so the handler needs an instance that
// outlives the edit's use of it; the fixture holds one.
struct StartLog : TObject {
    int clicks = 0;
    void StartClick(TObject*) { ++clicks; }
};

TEST(HyperLinkPrefixTest, OnlyTextWithoutSchemeGetsThePrefix) {
    struct Case {
        const wchar_t* prefix;
        const wchar_t* text;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"http://", L"www.example.com", L"http://www.example.com"},
        {L"http://", L"  www.example.com ", L"http://www.example.com"},
        {L"http://", L"http://example.com", L"http://example.com"},
        {L"http://", L" HTTP://example.com", L" HTTP://example.com"},  // a scheme in capitals is a scheme
        {L"http://", L"https://example.com", L"https://example.com"},
        {L"http://", L"mailto:someone@example.com", L"mailto:someone@example.com"},
        {L"http://", L"C:\\Windows\\notepad.exe", L"C:\\Windows\\notepad.exe"},
        {L"http://", L"   ", L"   "},
        {L"", L"www.example.com", L"www.example.com"},
        {L"https://", L"example.com", L"https://example.com"},
    };
    TqxHyperLinkEditProperties properties(nullptr);
    // The default has to be read before the loop, which sets a prefix for each row.
    EXPECT_EQ(L"http://", properties.Prefix());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prefix " << String(c.prefix) << " text " << String(c.text));
        properties.SetPrefix(c.prefix);
        // A fresh string for each row, so a call that wrote nothing would show as empty text and
        // not as the result of the row before.
        String result;
        properties.AddPrefix(c.text, result);
        EXPECT_EQ(String(c.result), result);
    }
}

struct HyperLinkEditTest : qvtest::ShownFormTest {
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it spans
    // the whole life of the test.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        opened.clear();
        // The recorder goes in before the edit exists, so no link of a test reaches the real
        // shell. The opener it replaces is kept for TearDown.
        previousOpener = SetHyperLinkOpener(&RecordOpen);
        edit = new TqxHyperLinkEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 200, 24);
        // A second control that can take the focus, so that a test can make the edit lose it.
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 60, 100, 24);
    }
    void TearDown() override {
        // The form is torn down while the recorder is still installed; the previous opener comes
        // back after that.
        ShownFormTest::TearDown();
        SetHyperLinkOpener(previousOpener);
        SetCursorPos(cursor.x, cursor.y);
    }
    // Waits until the edit reports the focus, then drains what the change left in the queue. A
    // failed ASSERT leaves just this helper: the test records the failure and goes on.
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
        qvtest::PumpPending();
    }
    HWND Inner() { return edit->InnerControl()->Handle(); }

    TqxHyperLinkEdit* edit = nullptr;
    TEdit* other = nullptr;
    TqxHyperLinkOpener previousOpener = nullptr;
    StartLog startLog;
    POINT cursor{};
};

TEST_F(HyperLinkEditTest, IsRegisteredAndCompletesATypedLinkOnExit) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxHyperLinkEditProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"HyperLink|Represents a text editor with hyperlink functionality", registry->Descriptions(index));
    Show();
    Focus();
    qvtest::TypeText(L"www.example.com");
    // Leaving the edit is what completes the typed text, so the prefix is checked after the focus
    // has gone.
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !edit->Focused(); }));
    EXPECT_EQ(L"http://www.example.com", edit->Text());
}

// One edit serves the whole table, so each row sets the prefix, SingleClick and the text anew.
// Ctrl+Enter and a double click open a link without SingleClick; a path, or a bare word with no
// prefix to complete it, opens nothing.
TEST_F(HyperLinkEditTest, CtrlEnterAndClicksOpenTheLinkByTheirRules) {
    enum Trigger { CtrlEnter, DoubleClick, SingleClickOnly, Drag };
    struct Case {
        const wchar_t* text;
        const wchar_t* prefix;
        bool singleClick;
        Trigger trigger;
        const wchar_t* opens;  // nullptr: nothing opened
    };
    const Case cases[] = {
        {L"www.example.com", L"http://", false, CtrlEnter, L"http://www.example.com"},
        {L"mailto:a@example.com", L"http://", false, CtrlEnter, L"mailto:a@example.com"},
        {L"C:\\Windows\\notepad.exe", L"http://", false, CtrlEnter, nullptr},
        {L"notepad", L"", false, CtrlEnter, nullptr},
        {L"www.example.com", L"http://", false, DoubleClick, L"http://www.example.com"},
        {L"www.example.com", L"http://", false, SingleClickOnly, nullptr},
        {L"www.example.com", L"http://", true, SingleClickOnly, L"http://www.example.com"},
        {L"www.example.com", L"http://", true, Drag, nullptr},
    };
    Show();
    // The step of 8 pixels below puts row n at 10 + 8n: the double click of the fifth row lands at
    // 50, the single clicks after it at 58 and 66. The drag has its own start and end.
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.text) << " trigger " << c.trigger);
        // Each case clicks elsewhere: two clicks in one place would make a double click.
        x += 8;
        opened.clear();
        edit->Properties()->SetAutoComplete(false);
        edit->Properties()->SetPrefix(c.prefix);
        edit->Properties()->SetSingleClick(c.singleClick);
        edit->SetText(c.text);
        Focus();
        RECT r;
        GetClientRect(Inner(), &r);
        const int y = r.bottom / 2;
        switch (c.trigger) {
        case CtrlEnter: qvtest::PressKey(VK_RETURN, {VK_CONTROL}); break;
        case DoubleClick: qvtest::DoubleClickAt(Inner(), x, y); break;
        case SingleClickOnly: qvtest::ClickAt(Inner(), x, y); break;
        // Button down at 5, up at 60: the 55 pixels between them select text, so nothing may open
        // although SingleClick is on.
        case Drag:
            qvtest::MoveMouseTo(Inner(), 5, y);
            qvtest::PressMouseButton();
            qvtest::MoveMouseTo(Inner(), 60, y);
            qvtest::ReleaseMouseButton();
            break;
        }
        // Rows that expect nothing have no condition to wait for, so the queue is emptied before
        // the record is read.
        qvtest::PumpPending();
        if (c.opens) {
            // ASSERT, because the next line reads the first element; the exact count also catches
            // a link opened twice.
            ASSERT_EQ(1u, opened.size());
            EXPECT_EQ(String(c.opens), opened[0]);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

TEST_F(HyperLinkEditTest, OnStartClickReplacesTheShell) {
    edit->Properties()->OnStartClick = TNotifyEvent(&startLog, &StartLog::StartClick);
    edit->SetText(L"http://example.com");
    Show();
    Focus();
    qvtest::PressKey(VK_RETURN, {VK_CONTROL});
    qvtest::PumpPending();
    // Both halves matter: the handler ran once, and the link did not go to the opener as well.
    EXPECT_EQ(1, startLog.clicks);
    EXPECT_TRUE(opened.empty());
}

// The style asks for red and the properties for green, so a single red pixel means that the
// style's text colour got through.
TEST_F(HyperLinkEditTest, TheTextIsDrawnInTheLinkColourWhateverTheStyleSays) {
    edit->SetText(L"WWWWWWWW");
    edit->GetStyle()->SetTextColor(clRed);
    edit->Properties()->SetLinkColor(clGreen);
    Show();
    qvtest::PumpPending();
    const qvtest::Pixels pixels = qvtest::CaptureClient(edit->Handle());
    const COLORREF link = static_cast<COLORREF>(qvtest::Rgb(clGreen));
    const COLORREF styled = static_cast<COLORREF>(qvtest::Rgb(clRed));
    int green = 0, red = 0, widestRow = 0;
    for (int y = 0; y < pixels.height; ++y) {
        // The total of link-coloured pixels in this row, not an unbroken stretch: gaps between
        // them do not reset it.
        int run = 0;
        for (int x = 0; x < pixels.width; ++x) {
            const COLORREF c = pixels.At(x, y);
            run += c == link ? 1 : 0;
            red += c == styled ? 1 : 0;
        }
        green += run;
        widestRow = std::max(widestRow, run);
    }
    // Just pixels of the exact link colour count and glyph shapes depend on the font, so the limit
    // is a low floor and not an exact number.
    EXPECT_GT(green, 20);
    EXPECT_EQ(0, red);
    // The underline: one row of the link colour as wide as most of the text.
    EXPECT_GT(widestRow, 40);
}

}  // namespace
