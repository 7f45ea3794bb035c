// Focus moves by Tab and Shift+Tab, a control that refuses to give up the focus,
// and the order in which the key handlers see a key.
#include <functional>
#include <utility>

#include "framework/rtl/form_text.h"
#include "framework/vcl/page_control.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/std_controls.h"
#include "tests/framework/vcl/window_fixture.h"

using qvtest::PressKey;
using qvtest::PumpUntil;
using qvtest::TypeText;

namespace {

class TFocusForm : public TObject {
public:
    std::vector<std::wstring> log;
    bool refuse = false;
    void Enter(TObject* Sender) { log.push_back(static_cast<TComponent*>(Sender)->Name() + L".Enter"); }
    void Exit(TObject* Sender) {
        log.push_back(static_cast<TComponent*>(Sender)->Name() + L".Exit");
        if (refuse) throw Exception(L"Value required");
        if (Sender == redirectFrom) {
            redirectFrom = nullptr;
            redirectTo->SetFocus();
        }
        if (disableOnExit) disableOnExit->SetEnabled(false);
    }
    // Disabled by every exit (fields greying out as the one left was emptied).
    TControl* disableOnExit = nullptr;
    // The exit handler of redirectFrom focuses redirectTo, once.
    TObject* redirectFrom = nullptr;
    TWinControl* redirectTo = nullptr;
    void FormKeyDown(TObject*, Word& Key, TShiftState) {
        log.push_back(L"Form.KeyDown");
        if (Key == 'Q') Key = 0;
    }
    void FormKeyPress(TObject*, WideChar&) { log.push_back(L"Form.KeyPress"); }
    void BoxKeyDown(TObject*, Word& Key, TShiftState) {
        if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU) log.push_back(L"Box.OnKeyDown");
    }
    void BoxKeyPress(TObject*, WideChar& Key) {
        log.push_back(std::wstring(L"Box.OnKeyPress ") + Key);
        typed += Key;
        if (Key == L'x') Key = 0;
    }
    void ShortCut(TWMKey& Msg, bool& Handled) {
        log.push_back(L"ShortCut");
        Handled = Msg.CharCode == VK_F5;
    }
    std::wstring typed;
};

// A box that keeps the characters that reach its window procedure.
class TCharBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    std::wstring received;

protected:
    void DefaultHandler(TMessage& Message) override {
        if (Message.Msg == WM_CHAR) received += static_cast<wchar_t>(Message.WParam);
        TTestBox::DefaultHandler(Message);
    }
};

}  // namespace

class FocusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        for (int i = 0; i < 3; ++i) {
            auto* box = new TCharBox(form);
            box->SetName(L"Box" + std::to_wstring(i + 1));
            box->SetBounds(10 + 50 * i, 10, 40, 30);
            box->SetParent(form);
            box->OnEnter = TNotifyEvent(&handler, &TFocusForm::Enter);
            box->OnExit = TNotifyEvent(&handler, &TFocusForm::Exit);
            boxes.push_back(box);
        }
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
        boxes[0]->SetFocus();
        ASSERT_TRUE(boxes[0]->Focused());
        handler.log.clear();
    }

    TForm* form = nullptr;
    std::vector<TCharBox*> boxes;
    TFocusForm handler;
};

TEST_F(FocusTest, TabAndShiftTabFollowTabOrderAndSkipWhatCannotTakeFocus) {
    boxes[2]->SetTabOrder(1);  // order: Box1, Box3, Box2
    PressKey(VK_TAB);
    EXPECT_TRUE(boxes[2]->Focused());
    EXPECT_EQ(boxes[2], form->ActiveControl());
    PressKey(VK_TAB);
    EXPECT_TRUE(boxes[1]->Focused());
    PressKey(VK_TAB);  // wraps round
    EXPECT_TRUE(boxes[0]->Focused());
    PressKey(VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(boxes[1]->Focused());
    EXPECT_EQ((std::vector<std::wstring>{L"Box1.Exit", L"Box3.Enter", L"Box3.Exit", L"Box2.Enter", L"Box2.Exit",
                                         L"Box1.Enter", L"Box1.Exit", L"Box2.Enter"}),
              handler.log);

    // Disabled, hidden and non-tab-stop controls are passed over.
    boxes[0]->SetEnabled(false);
    boxes[2]->SetTabStop(false);
    PressKey(VK_TAB);
    EXPECT_TRUE(boxes[1]->Focused());
    EXPECT_FALSE(boxes[0]->CanFocus());
    EXPECT_THROW(form->SetActiveControl(boxes[0]), EInvalidOperation);
}

// A control takes the focus only where the user sees some of it: inside the
// client area of each parent up to its form, and shown and enabled with each
// of them. A minimised form, a parent of no size and a control of no size are
// not judged by their size, so that a focus stands until they are laid out.
// Each edge is tried exactly at it and one pixel in, in the form and in a
// panel; nested panels judge every level. In a panel with a border (a sunken
// edge, or a line) the control's place counts from inside the border: beside
// it at the form's edge, a control just out of sight takes no focus and one a
// pixel in sight takes it.
TEST_F(FocusTest, AControlOutOfSightTakesNoFocus) {
    const TRect client = form->ClientRect();
    const auto newPanel = [&](TWinControl* parent, int left, int top, int width, int height) {
        auto* panel = new TTestBox(form);
        panel->SetBounds(left, top, width, height);
        panel->SetParent(parent);
        return panel;
    };
    TTestBox* panel = newPanel(form, 100, 80, 80, 60);
    TTestBox* edgePanel = newPanel(form, client.Right - 40, 80, 80, 60);  // its right half past the form's edge
    TTestBox* leftEdgePanel = newPanel(form, -40, 80, 80, 60);            // its left half past the form's edge
    TTestBox* topEdgePanel = newPanel(form, 150, -40, 80, 60);            // its top part above the form
    TTestBox* noSizePanel = newPanel(form, 50, 50, 0, 0);
    TTestBox* hiddenPanel = newPanel(form, 10, 100, 80, 60);
    hiddenPanel->SetVisible(false);
    TTestBox* disabledPanel = newPanel(form, 10, 100, 80, 60);
    disabledPanel->SetEnabled(false);
    TTestBox* inHidden = newPanel(hiddenPanel, 0, 0, 80, 60);  // shown, in a hidden panel
    TTestBox* inDisabled = newPanel(disabledPanel, 0, 0, 80, 60);
    TTestBox* outer = newPanel(form, 20, 80, 80, 60);
    TTestBox* inner = newPanel(outer, 40, 5, 80, 50);  // its right half past the outer panel's edge
    // Bordered panels half past the form's right, left and top edges: a sunken
    // edge (Ctl3D) and a line.
    struct Bordered {
        TPanel* right;
        TPanel* left;
        TPanel* top;
        int border;  // its width, as the window has it
    };
    const auto newBordered = [&](bool sunken) {
        const auto make = [&](int left, int top) {
            auto* panel = new TPanel(form);
            panel->SetCtl3D(sunken);
            panel->SetBorderStyle(bsSingle);
            panel->SetBevelOuter(bvNone);
            panel->SetBounds(left, top, 80, 60);
            panel->SetParent(form);
            return panel;
        };
        Bordered b{make(client.Right - 40, 80), make(-40, 80), make(150, -40), 0};
        RECT window{};
        GetWindowRect(b.right->Handle(), &window);
        POINT origin{0, 0};
        ClientToScreen(b.right->Handle(), &origin);
        b.border = origin.x - window.left;
        return b;
    };
    const Bordered sunken = newBordered(true);
    const Bordered line = newBordered(false);
    ASSERT_GT(sunken.border, 0);
    ASSERT_GT(line.border, 0);
    struct Row {
        const char* name;
        TWinControl* parent;
        int left, top;
        bool minimised, focusable;
        int width = 40, height = 30;
    };
    const Row rows[] = {
        {"inside the form", form, 10, 60, false, true},
        {"partly past the right edge", form, client.Right - 5, 60, false, true},
        {"one pixel in at the right edge", form, client.Right - 1, 60, false, true},
        {"past the right edge", form, client.Right, 60, false, false},
        {"one pixel in at the bottom edge", form, 10, client.Bottom - 1, false, true},
        {"past the bottom edge", form, 10, client.Bottom, false, false},
        {"one pixel in at the left edge", form, -39, 60, false, true},
        {"left of the form", form, -40, 60, false, false},
        {"one pixel in at the top edge", form, 10, -29, false, true},
        {"above the form", form, 10, -30, false, false},
        {"inside a panel", panel, 5, 5, false, true},
        {"outside its panel, inside the form", panel, -45, 5, false, false},
        {"one pixel in at its panel's left edge", panel, -39, 5, false, true},
        {"left of its panel, at its edge", panel, -40, 5, false, false},
        {"one pixel in at its panel's right edge", panel, 79, 5, false, true},
        {"right of its panel, at its edge", panel, 80, 5, false, false},
        {"in the part of a panel inside the form", edgePanel, 0, 5, false, true},
        {"in the part of a panel past the form's edge", edgePanel, 40, 5, false, false},
        {"in the part of a panel left of the form", leftEdgePanel, 0, 5, false, false},
        {"one pixel in, in a panel past the form's left edge", leftEdgePanel, 1, 5, false, true},
        {"in the part of a panel above the form", topEdgePanel, 5, 10, false, false},
        {"one pixel in, in a panel past the form's top edge", topEdgePanel, 5, 11, false, true},
        {"in a panel of no size", noSizePanel, 5, 5, false, true},
        {"of no size, past the right edge", form, client.Right + 10, 60, false, true, 0, 0},
        {"in a hidden panel", hiddenPanel, 5, 5, false, false},
        {"in a disabled panel", disabledPanel, 5, 5, false, false},
        {"in a panel in a hidden panel", inHidden, 5, 5, false, false},
        {"in a panel in a disabled panel", inDisabled, 5, 5, false, false},
        {"in the part of a nested panel inside its outer panel", inner, 0, 5, false, true},
        {"in the part of a nested panel past its outer panel", inner, 40, 5, false, false},
        {"beside the sunken edge of a panel, past the form's right edge", sunken.right, 40 - sunken.border, 5, false,
         false},
        {"beside the sunken edge of a panel, one pixel in at the form's right edge", sunken.right, 39 - sunken.border,
         5, false, true},
        {"at the sunken edge of a panel, one pixel in at the form's left edge", sunken.left, 1 - sunken.border, 5,
         false, true},
        {"at the sunken edge of a panel, left of the form", sunken.left, -sunken.border, 5, false, false},
        {"at the sunken edge of a panel, one pixel in at the form's top edge", sunken.top, 5, 11 - sunken.border, false,
         true},
        {"at the sunken edge of a panel, above the form", sunken.top, 5, 10 - sunken.border, false, false},
        {"beside the line of a panel, past the form's right edge", line.right, 40 - line.border, 5, false, false},
        {"at the line of a panel, one pixel in at the form's left edge", line.left, 1 - line.border, 5, false, true},
        {"at the line of a panel, one pixel in at the form's top edge", line.top, 5, 11 - line.border, false, true},
        {"past the edge of a minimised form", form, client.Right, 60, true, true},
        {"outside its panel in a minimised form", panel, -45, 5, true, false},
    };
    TCharBox* box = boxes[1];
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes[0]->SetFocus();
        box->SetParent(row.parent);
        box->SetBounds(row.left, row.top, row.width, row.height);
        if (row.minimised) ShowWindow(form->Handle(), SW_MINIMIZE);
        EXPECT_EQ(row.focusable, box->CanFocus());
        if (row.focusable) {
            EXPECT_NO_THROW(box->SetFocus());
            EXPECT_EQ(box, form->ActiveControl());
        } else {
            EXPECT_THROW(box->SetFocus(), EInvalidOperation);
            EXPECT_FALSE(box->Focused());
        }
        if (row.minimised) ShowWindow(form->Handle(), SW_RESTORE);
    }
}

// Tab and the arrows stop only on a control that shows the focus: a panel, a
// group box or a static text between two boxes is passed over, even as a tab
// stop; a page control, which shows it on its tabs, is a stop.
TEST_F(FocusTest, TabAndTheArrowsStopOnlyWhereTheFocusShows) {
    const struct {
        const char* name;
        TWinControl* (*make)(TForm* form);
        bool stop;
    } cases[] = {
        {"a panel", [](TForm* form) -> TWinControl* { return new TPanel(form); }, false},
        {"a group box", [](TForm* form) -> TWinControl* { return new TGroupBox(form); }, false},
        {"a static text", [](TForm* form) -> TWinControl* { return new TStaticText(form); }, false},
        {"a page control",
         [](TForm* form) -> TWinControl* {
             auto* pages = new TPageControl(form);
             auto* sheet = new TTabSheet(form);
             sheet->SetCaption(L"Page");
             sheet->SetPageControl(pages);
             return pages;
         },
         true},
        {"a box", [](TForm* form) -> TWinControl* { return new TTestBox(form); }, true},
    };
    const struct {
        const char* name;
        WORD key;
    } keys[] = {{"Tab", VK_TAB}, {"Right", VK_RIGHT}, {"Down", VK_DOWN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWinControl* between = c.make(form);
        between->SetBounds(10, 60, 120, 80);
        between->SetParent(form);
        between->SetTabStop(true);
        between->SetTabOrder(1);
        for (const auto& key : keys) {
            SCOPED_TRACE(key.name);
            boxes[0]->SetFocus();
            PressKey(key.key);
            EXPECT_EQ(c.stop ? between : static_cast<TWinControl*>(boxes[1]), form->ActiveControl());
        }
        // And back: Shift+Tab, Left and Up from the box after it.
        for (const auto& key : keys) {
            SCOPED_TRACE(key.name);
            boxes[1]->SetFocus();
            if (key.key == VK_TAB)
                PressKey(VK_TAB, {VK_SHIFT});
            else
                PressKey(key.key == VK_RIGHT ? VK_LEFT : VK_UP);
            EXPECT_EQ(c.stop ? between : static_cast<TWinControl*>(boxes[0]), form->ActiveControl());
        }
        boxes[0]->SetFocus();
        delete between;
    }
}

TEST_F(FocusTest, AFocusedControlFreedLeavesTheScreenWithNone) {
    ASSERT_EQ(Screen->ActiveControl(), boxes[0]);
    form->Hide();
    EXPECT_EQ(Screen->ActiveControl(), boxes[0]);
    delete boxes[0];
    EXPECT_EQ(Screen->ActiveControl(), nullptr);
    boxes.erase(boxes.begin());
}

TEST_F(FocusTest, AnExceptionInOnExitKeepsTheFocus) {
    handler.refuse = true;
    PressKey(VK_TAB);
    EXPECT_TRUE(boxes[0]->Focused());
    EXPECT_EQ(boxes[0], form->ActiveControl());
    EXPECT_EQ(std::vector<std::wstring>{L"Box1.Exit"}, handler.log);
    EXPECT_EQ(std::vector<std::wstring>{L"Value required"}, reported);

    // Once the control lets go, the move happens.
    handler.refuse = false;
    handler.log.clear();
    boxes[1]->SetFocus();
    EXPECT_TRUE(boxes[1]->Focused());
    EXPECT_EQ((std::vector<std::wstring>{L"Box1.Exit", L"Box2.Enter"}), handler.log);
}

// An exit handler that moves the focus on cuts the move short: the control it
// focused is the form's active one, and leaving that later is seen.
TEST_F(FocusTest, AFocusMovedByAnExitHandlerStands) {
    handler.redirectFrom = boxes[0];
    handler.redirectTo = boxes[2];
    PressKey(VK_TAB);
    EXPECT_TRUE(boxes[2]->Focused());
    EXPECT_EQ(boxes[2], form->ActiveControl());
    EXPECT_EQ(boxes[2], Screen->ActiveControl());
    EXPECT_EQ((std::vector<std::wstring>{L"Box1.Exit", L"Box3.Enter"}), handler.log);

    handler.log.clear();
    boxes[1]->SetFocus();
    EXPECT_TRUE(boxes[1]->Focused());
    EXPECT_EQ(boxes[1], form->ActiveControl());
    EXPECT_EQ((std::vector<std::wstring>{L"Box3.Exit", L"Box2.Enter"}), handler.log);
}

// A control that the exit of the one left disables on the focus's way to it
// holds no focus: the control left takes it back (entered again) and the keys
// typed then go there, by Tab and by a focus set on it.
TEST_F(FocusTest, AControlDisabledByTheExitOfTheOneLeftTakesNoFocus) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Tab", [] { PressKey(VK_TAB); }},
        {"SetFocus", [&] { boxes[1]->SetFocus(); }},
    };
    for (const auto& [name, move] : ways) {
        SCOPED_TRACE(name);
        boxes[1]->SetEnabled(true);
        handler.log.clear();
        boxes[0]->received.clear();
        handler.disableOnExit = boxes[1];
        move();
        handler.disableOnExit = nullptr;
        qvtest::PumpPending();
        EXPECT_TRUE(boxes[0]->Focused());
        EXPECT_EQ(boxes[0], form->ActiveControl());
        EXPECT_EQ((std::vector<std::wstring>{L"Box1.Exit", L"Box1.Enter"}), handler.log);
        TypeText(L"k");
        EXPECT_EQ(L"k", boxes[0]->received);
        EXPECT_EQ(L"", boxes[1]->received);
    }
}

TEST_F(FocusTest, KeysPassShortcutsThenPreviewThenTheControl) {
    TCharBox* box = boxes[0];
    box->Log = &handler.log;
    box->OnKeyDown = TKeyEvent(&handler, &TFocusForm::BoxKeyDown);
    box->OnKeyPress = TKeyPressEvent(&handler, &TFocusForm::BoxKeyPress);
    form->OnShortCut = TShortCutEvent(&handler, &TFocusForm::ShortCut);
    form->SetKeyPreview(true);
    form->OnKeyDown = TKeyEvent(&handler, &TFocusForm::FormKeyDown);
    form->OnKeyPress = TKeyPressEvent(&handler, &TFocusForm::FormKeyPress);

    PressKey('A');
    EXPECT_EQ((std::vector<std::wstring>{L"Box1.CN_KEYDOWN", L"ShortCut", L"Form.KeyDown", L"Box1.KeyDown",
                                         L"Box.OnKeyDown", L"Form.KeyPress", L"Box1.KeyPress", L"Box.OnKeyPress a"}),
              handler.log);
    EXPECT_EQ(L"a", box->received);

    // A shortcut that is taken ends the key there: no key-down, no character.
    handler.log.clear();
    PressKey(VK_F5);
    EXPECT_EQ((std::vector<std::wstring>{L"Box1.CN_KEYDOWN", L"ShortCut"}), handler.log);

    // The preview clearing the key stops the key-down before the control (the
    // character still follows); a character set to 0 by OnKeyPress never
    // reaches the window.
    handler.log.clear();
    PressKey('Q');
    EXPECT_EQ((std::vector<std::wstring>{L"Box1.CN_KEYDOWN", L"ShortCut", L"Form.KeyDown", L"Form.KeyPress",
                                         L"Box1.KeyPress", L"Box.OnKeyPress q"}),
              handler.log);
    handler.typed.clear();
    box->received.clear();
    TypeText(L"axb");
    EXPECT_EQ(L"axb", handler.typed);
    EXPECT_EQ(L"ab", box->received);

    // Tab is a dialog key: the form moves the focus and no key-down follows.
    handler.log.clear();
    PressKey(VK_TAB);
    EXPECT_TRUE(boxes[1]->Focused());
    EXPECT_EQ(handler.log.end(), std::find(handler.log.begin(), handler.log.end(), L"Form.KeyDown"));
}

TEST_F(FocusTest, MenuShortcutHookTakesKeysOfTheFormsMenu) {
    // The menu area answers for a form's main menu through the hook.
    TComponent* menu = new TComponent(form);
    std::vector<TShortCut> asked;
    const auto menusHook = MenuHooks.IsShortCut;
    MenuHooks.IsShortCut = [&](TComponent* m, TWMKey& Message) {
        if (m != menu) return false;
        asked.push_back(ShortCut(Message.CharCode, KeyDataToShiftState(Message.KeyData)));
        return Message.CharCode == 'O' && GetKeyState(VK_CONTROL) < 0;
    };
    form->SetMenu(menu);
    boxes[0]->OnKeyDown = TKeyEvent(&handler, &TFocusForm::BoxKeyDown);
    PressKey('O', {VK_CONTROL});
    MenuHooks.IsShortCut = menusHook;
    form->SetMenu(nullptr);
    EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), static_cast<TShortCut>(scCtrl | 'O')));
    EXPECT_EQ(handler.log.end(), std::find(handler.log.begin(), handler.log.end(), L"Box.OnKeyDown"));
}

namespace {

// Records the root window's requests to open its menu bar by the keyboard,
// and drops them, so that no menu loop starts under the test.
std::vector<WPARAM> menuRequests;
LRESULT CALLBACK KeyMenuProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
    if (Msg == WM_SYSCOMMAND && (WParam & 0xFFF0) == SC_KEYMENU) {
        menuRequests.push_back(LParam);
        return 0;
    }
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

}  // namespace

// Alt let go after a key that a control took with it (Alt+Down opening a list)
// opens no menu bar; Alt pressed alone still does. (Keys typed on an X display
// showed the first fault; keys sent by SendInput reach the default procedure's
// Alt tracking otherwise, so here the cases guard what the mend must keep.)
TEST_F(FocusTest, AltLetGoAfterAKeyAControlTookOpensNoMenu) {
    bool takeAltDown = false;
    struct TTaker : TObject {
        bool* take;
        void KeyDown(TObject*, Word& Key, TShiftState Shift) {
            if (*take && Key == VK_DOWN && Shift.Contains(ssAlt)) Key = 0;
        }
    } taker;
    taker.take = &takeAltDown;
    boxes[0]->OnKeyDown = TKeyEvent(&taker, &TTaker::KeyDown);
    const HWND root = form->Handle();
    ASSERT_TRUE(SetWindowSubclass(root, KeyMenuProc, 1, 0));
    const struct {
        const char* name;
        bool take;
        WORD key;
        size_t requests;
    } cases[] = {
        {"Alt+Down taken by the control", true, VK_DOWN, 0},
        {"Alt+Down left to the window", false, VK_DOWN, 0},
        {"Alt alone", false, VK_MENU, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menuRequests.clear();
        takeAltDown = c.take;
        if (c.key == VK_MENU)
            PressKey(VK_MENU);
        else
            PressKey(c.key, {VK_MENU});
        EXPECT_EQ(c.requests, menuRequests.size());
        EXPECT_TRUE(boxes[0]->Focused());
    }
    RemoveWindowSubclass(root, KeyMenuProc, 1);
}

// Siblings read from a form take the tab orders the file gives them, whatever the
// order they are read in (one placed at once would push those read before it),
// and Tab visits them so.
TEST_F(WindowTest, AFormReadKeepsTheTabOrderOfItsFile) {
    TForm* form = NewForm(300, 200);
    ReadComponentText(
        LR"(object F: TForm
  object A: TEdit
    Left = 10
    Top = 10
    TabOrder = 3
  end
  object B: TPanel
    Left = 10
    Top = 40
    Width = 200
    Height = 40
    TabOrder = 2
    object B1: TEdit
      Left = 10
      Top = 10
      Width = 80
      TabOrder = 1
    end
    object B2: TEdit
      Left = 100
      Top = 10
      Width = 80
      TabOrder = 0
    end
  end
  object C: TEdit
    Left = 10
    Top = 90
    TabOrder = 1
  end
  object D: TEdit
    Left = 10
    Top = 120
    TabOrder = 0
  end
end
)",
        form);
    const std::pair<const wchar_t*, int> stored[] = {{L"A", 3},  {L"B", 2}, {L"B1", 1},
                                                     {L"B2", 0}, {L"C", 1}, {L"D", 0}};
    for (const auto& [name, order] : stored) {
        auto* control = dynamic_cast<TWinControl*>(form->FindComponent(name));
        ASSERT_NE(control, nullptr) << ToUtf8(name);
        EXPECT_EQ(control->TabOrder(), order) << ToUtf8(name);
    }

    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    static_cast<TWinControl*>(form->FindComponent(L"D"))->SetFocus();
    std::vector<std::wstring> visited;
    for (int i = 0; i < 4; ++i) {
        PressKey(VK_TAB);
        visited.push_back(form->ActiveControl() ? form->ActiveControl()->Name() : L"(none)");
    }
    EXPECT_EQ(visited, (std::vector<std::wstring>{L"C", L"B2", L"B1", L"A"}));
}
