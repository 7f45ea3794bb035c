// Hints: the hint window over the control under the mouse, its short text and
// colour, the long text for a status bar, and what hides it.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/hint_window.h"

using qvtest::ClickAt;
using qvtest::MoveMouseTo;
using qvtest::PressKey;
using qvtest::PumpUntil;

namespace {

// How long a test watches for a hint that must not show: ten times the hint
// pause the fixture sets (20 ms), so a hint that would come has come.
constexpr DWORD kNoHintSpanMs = 200;

// A control with a hint per half, as a grid has one per cell; a control that
// refuses its hint.
class TCellBox : public TTestBox {
    QV_CLASS(TCellBox, TTestBox)
public:
    explicit TCellBox(TComponent* AOwner) : TTestBox(AOwner) {}
    bool refuse = false;

protected:
    void CMHintShow(TCMHintShow& Message) override {
        THintInfo& info = *Message.HintInfo;
        const bool left = info.CursorPos.X < Width() / 2;
        info.HintStr += left ? L" left" : L" right";
        info.CursorRect = left ? Rect(0, 0, Width() / 2, Height()) : Rect(Width() / 2, 0, Width(), Height());
        Message.Result = refuse ? 1 : 0;
    }
};

class THintLog : public TObject {
public:
    std::vector<std::wstring> hints;
    void Hint(TObject*) { hints.push_back(Application->Hint()); }
};

// The texts the hint window showed with, each as it showed: a hint that goes
// by itself after a short pause may come and go between two looks.
class THintShows : public TObject {
public:
    explicit THintShows(THintWindow* AWindow) : window_(AWindow), old_(AWindow->WindowProc) {
        AWindow->WindowProc = TWndMethod(this, &THintShows::Hear);
    }
    ~THintShows() override { window_->WindowProc = old_; }
    std::vector<std::wstring> texts;

private:
    void Hear(TMessage& Message) {
        if (Message.Msg == WM_WINDOWPOSCHANGED &&
            (reinterpret_cast<const WINDOWPOS*>(Message.LParam)->flags & SWP_SHOWWINDOW))
            texts.push_back(window_->Caption());
        old_(Message);
    }
    THintWindow* window_;
    TWndMethod old_;
};

}  // namespace

QV_DEFINE_CLASS(TCellBox) {}

class HintTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Application->SetHintPause(20);
        Application->SetHintShortPause(10);
        Application->SetHintHidePause(60000);
        Application->SetHintColor(clLime);
        Application->OnHint = TNotifyEvent(&log, &THintLog::Hint);
        form = NewForm(300, 200);
        form->SetShowHint(true);
        box = new TTestBox(form);
        box->SetBounds(10, 10, 60, 40);
        box->SetHint(L"Read|Reads the memory of the radio");
        box->SetParent(form);
        pad = new TTestPad(form);
        pad->SetBounds(100, 10, 40, 40);
        pad->SetHint(L"Pad");
        pad->SetParent(form);
        cells = new TCellBox(form);
        cells->SetBounds(150, 10, 100, 40);
        cells->SetHint(L"Cell");
        cells->SetParent(form);
        quiet = new TTestBox(form);
        quiet->SetBounds(10, 100, 60, 40);
        quiet->SetHint(L"Quiet|Shown in the status bar only");
        quiet->SetShowHint(false);
        quiet->SetParent(form);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
        MoveMouseTo(form->Handle(), 200, 150);
        ASSERT_TRUE(PumpUntil([&] { return Application->MouseControl() == form; }));
    }
    void TearDown() override {
        Application->CancelHint();
        Application->SetShowHint(true);
        Application->OnHint = nullptr;
        Application->SetHintPause(500);
        Application->SetHintShortPause(50);
        Application->SetHintHidePause(2500);
        Application->SetHintColor(clInfoBk);
        WindowTest::TearDown();
    }

    // The hint window when it is on the screen.
    static THintWindow* ShownHint() {
        HWND wnd = FindWindowW(L"THintWindow", nullptr);
        if (!wnd || !IsWindowVisible(wnd)) return nullptr;
        return dynamic_cast<THintWindow*>(TWinControl::FindControl(wnd));
    }
    static bool HintShows(const std::wstring& text) { return ShownHint() && ShownHint()->Caption() == text; }
    // Pumps a while, bounded, and says whether no hint showed all along.
    static bool NoHintFor(DWORD ms) {
        return !PumpUntil([] { return ShownHint() != nullptr; }, ms);
    }

    THintLog log;
    TForm* form = nullptr;
    TTestBox* box = nullptr;
    TTestPad* pad = nullptr;
    TCellBox* cells = nullptr;
    TTestBox* quiet = nullptr;
};

TEST_F(HintTest, TheShortHintShowsBelowTheMouseAndTheLongOneGoesToOnHint) {
    MoveMouseTo(form->Handle(), 30, 20);
    ASSERT_TRUE(PumpUntil([] { return HintShows(L"Read"); }));
    EXPECT_EQ(L"Reads the memory of the radio", Application->Hint());
    EXPECT_EQ(L"Reads the memory of the radio", log.hints.back());

    // Drawn by us in the hint colour with the text on it, below the mouse.
    THintWindow* hint = ShownHint();
    POINT cursor;
    GetCursorPos(&cursor);
    RECT r;
    GetWindowRect(hint->Handle(), &r);
    EXPECT_GT(r.top, cursor.y);
    EXPECT_LE(r.left, cursor.x);
    ASSERT_TRUE(PumpUntil([&] { return GetUpdateRect(hint->Handle(), nullptr, FALSE) == FALSE; }));
    const qvtest::Pixels pixels = qvtest::CaptureClient(hint->Handle());
    EXPECT_EQ(RGB(0, 255, 0), pixels.At(1, 1));
    int text = 0;
    for (uint32_t p : pixels.data) text += (p & 0xFF00) < 0x8000;
    EXPECT_GT(text, 5);
    EXPECT_NE(hint->Handle(), GetActiveWindow());  // the form stays active
    EXPECT_TRUE(form->Active());

    // Leaving the control hides it; the status text clears.
    MoveMouseTo(form->Handle(), 200, 150);
    ASSERT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }));
    EXPECT_EQ(L"", Application->Hint());

    // A control without a window has its hint too; a click hides it.
    MoveMouseTo(form->Handle(), 120, 30);
    ASSERT_TRUE(PumpUntil([] { return HintShows(L"Pad"); }));
    EXPECT_EQ(L"Pad", Application->Hint());
    ClickAt(form->Handle(), 120, 30);
    EXPECT_EQ(nullptr, ShownHint());
}

TEST_F(HintTest, AKeyOrTheHidePauseHidesTheHint) {
    MoveMouseTo(form->Handle(), 30, 20);
    ASSERT_TRUE(PumpUntil([] { return HintShows(L"Read"); }));
    THintShows shows(ShownHint());
    PressKey(VK_SHIFT);
    EXPECT_EQ(nullptr, ShownHint());

    // Shown once more after a move, it goes by itself after the hide pause and
    // stays away while the mouse rests. Seen as it shows: a loaded machine may
    // spend the pause before the next look.
    Application->SetHintHidePause(50);
    MoveMouseTo(form->Handle(), 32, 22);
    ASSERT_TRUE(PumpUntil([&] { return !shows.texts.empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{L"Read"}, shows.texts);
    ASSERT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }));
    EXPECT_TRUE(NoHintFor(kNoHintSpanMs));
}

TEST_F(HintTest, OnlyControlsThatShowHintsShowThem) {
    // Off for the control: no hint window, but the status text still follows.
    MoveMouseTo(form->Handle(), 30, 120);
    EXPECT_TRUE(NoHintFor(kNoHintSpanMs));
    EXPECT_EQ(L"Shown in the status bar only", Application->Hint());

    // Children follow their parent's ShowHint until they set their own.
    form->SetShowHint(false);
    EXPECT_FALSE(box->ShowHint());
    EXPECT_FALSE(pad->ShowHint());
    EXPECT_FALSE(quiet->ShowHint());
    MoveMouseTo(form->Handle(), 30, 20);
    EXPECT_TRUE(NoHintFor(kNoHintSpanMs));
    EXPECT_EQ(L"Reads the memory of the radio", Application->Hint());
    form->SetShowHint(true);
    EXPECT_TRUE(box->ShowHint());
    EXPECT_FALSE(quiet->ShowHint());

    // Off for the application: none at all.
    Application->SetShowHint(false);
    MoveMouseTo(form->Handle(), 120, 30);
    EXPECT_TRUE(NoHintFor(kNoHintSpanMs));
    Application->SetShowHint(true);
    MoveMouseTo(form->Handle(), 122, 32);
    EXPECT_TRUE(PumpUntil([] { return HintShows(L"Pad"); }));
}

TEST_F(HintTest, AControlAdjustsItsHintForThePlaceOfTheMouse) {
    MoveMouseTo(form->Handle(), 160, 20);
    ASSERT_TRUE(PumpUntil([] { return HintShows(L"Cell left"); }));
    // Within the same half the hint stays; in the other half it changes.
    MoveMouseTo(form->Handle(), 170, 25);
    EXPECT_TRUE(HintShows(L"Cell left"));
    MoveMouseTo(form->Handle(), 230, 20);
    ASSERT_TRUE(PumpUntil([] { return HintShows(L"Cell right"); }));

    // A control may refuse.
    MoveMouseTo(form->Handle(), 200, 150);
    ASSERT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }));
    cells->refuse = true;
    MoveMouseTo(form->Handle(), 160, 20);
    EXPECT_TRUE(NoHintFor(kNoHintSpanMs));
}

TEST(HintText, ShortAndLongParts) {
    struct Case {
        const wchar_t* hint;
        const wchar_t* shortPart;
        const wchar_t* longPart;
    };
    for (const Case& c : {Case{L"Open|Opens a file", L"Open", L"Opens a file"}, Case{L"Open", L"Open", L"Open"},
                          Case{L"", L"", L""}, Case{L"|Only long", L"", L"Only long"}, Case{L"A|B|C", L"A", L"B|C"}}) {
        EXPECT_EQ(c.shortPart, GetShortHint(c.hint)) << c.hint;
        EXPECT_EQ(c.longPart, GetLongHint(c.hint)) << c.hint;
    }
}
