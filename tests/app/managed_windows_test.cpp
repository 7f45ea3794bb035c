// The main window under a window manager (the Managed* suites run with openbox,
// tools/wine-run --window-manager) and without one: what the window manager and
// a task bar see of the program's windows and do to them, and the program clicked
// and typed into through the X server as the user does, with the host's X tools
// (xdotool, xprop).
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/language.h"
#include "app/main_frame.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/handles.h"
#include "framework/vcl/hand_back.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tool_bar.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "tests/app/channel_records.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/host_command.h"
#include "tests/support/test_support.h"

namespace {

using qvtest::DialogDriver;
using qvtest::FindThreadWindow;
using qvtest::HostCommand;
using qvtest::HostPath;
using qvtest::kHostCommandMs;

// The window manager carries out a request (minimise, activate) at once; seeing
// that it did takes a few host commands.
constexpr DWORD kWindowManagerMs = 2 * kHostCommandMs;

// The X window Wine shows a top-level window in.
std::string XWindow(HWND window) {
    return std::to_string(reinterpret_cast<UINT_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

// The X window that has the X server's keyboard focus (decimal), or what
// xdotool says when no window has it. A window manager may name a window
// active before the program has taken the focus it offered.
std::string XFocus() {
    std::string text;
    HostCommand("xdotool getwindowfocus 2>&1", &text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The window the window manager names active, as a decimal number.
std::string ActiveXWindow() {
    std::string text;
    HostCommand("xdotool getactivewindow", &text);
    return text.substr(0, text.find('\n'));
}

bool XState(HWND window, const char* state) {
    return HostCommand("xprop -id " + XWindow(window) + " WM_STATE | grep -q 'window state: " + state + "'") == 0;
}

// A property of a window's X window as xprop prints it: "_NET_WM_WINDOW_TYPE(ATOM) = ...",
// or "... not found." when it has none.
std::string XProperty(HWND window, const char* name) {
    std::string text;
    HostCommand("xprop -id " + XWindow(window) + " " + name, &text);
    return text;
}

// Whether the X server shows a window and whether it is left to the window
// manager, as xwininfo prints it ("Map State: IsViewable", "Override Redirect State: no").
std::string MapState(HWND window) {
    std::string text;
    HostCommand("xwininfo -id " + XWindow(window) + " | grep -E 'Map State|Override Redirect'", &text);
    return text;
}

// The windows a task bar lists as a desktop's task bars do: those the window
// manager manages that do not ask to be left out (as decimal X window ids).
std::vector<std::string> TaskBarEntries() {
    std::string text;
    HostCommand(
        "for w in $(xprop -root _NET_CLIENT_LIST | sed 's/.*#//; s/,/ /g'); do "
        "xprop -id $w _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || echo $((w)); done",
        &text);
    std::vector<std::string> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) entries.push_back(line);
    return entries;
}

class ManagedWindowTest : public MainWindowTest {};

// How xprop names a window in a property: "window id # 0x400005".
std::string XWindowInProperty(HWND window) {
    std::ostringstream text;
    text << "window id # 0x" << std::hex << reinterpret_cast<UINT_PTR>(GetPropW(window, L"__wine_x11_whole_window"));
    return text.str();
}

// What task bars and window switchers read of the program's windows: the main
// window is a normal window, transient for none, not asking to be left out of
// the task bar, the program's one entry there with its title and icon; a modal
// window is a dialog transient for it, left out.
TEST_F(ManagedWindowTest, TheMainWindowIsTheProgramsOneTaskBarEntry) {
    Start();
    const HWND main = fMainFrm->Handle();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return XState(main, "Normal"); }, kWindowManagerMs));
    EXPECT_NE(std::string::npos, XProperty(main, "_NET_WM_WINDOW_TYPE").find("= _NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_EQ(std::string::npos, XProperty(main, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_NE(std::string::npos, XProperty(main, "WM_TRANSIENT_FOR").find("not found"));
    EXPECT_EQ(std::vector<std::string>{XWindow(main)}, TaskBarEntries());
    // What the entry shows: the title and the program's icon.
    EXPECT_NE(std::string::npos, XProperty(main, "_NET_WM_NAME").find("= \"QV-420\""));
    EXPECT_EQ(std::string::npos, XProperty(main, "_NET_WM_ICON").find("not found"));

    std::string type, state, transient;
    std::vector<std::string> entries;
    DialogDriver driver(kWindowManagerMs);
    driver.Then(
        [&] {
            HWND modal = FindThreadWindow(L"TfFrmAbout");
            return modal && XState(modal, "Normal");
        },
        [&] {
            HWND modal = FindThreadWindow(L"TfFrmAbout");
            type = XProperty(modal, "_NET_WM_WINDOW_TYPE");
            state = XProperty(modal, "_NET_WM_STATE");
            transient = XProperty(modal, "WM_TRANSIENT_FOR");
            entries = TaskBarEntries();
            PostMessageW(modal, WM_CLOSE, 0, 0);
        });
    fMainFrm->RunCommand(kCmdAbout);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_NE(std::string::npos, type.find("= _NET_WM_WINDOW_TYPE_DIALOG")) << type;
    EXPECT_NE(std::string::npos, state.find("_NET_WM_STATE_SKIP_TASKBAR")) << state;
    EXPECT_NE(std::string::npos, transient.find(XWindowInProperty(main))) << transient;
    EXPECT_EQ(std::vector<std::string>{XWindow(main)}, entries);
}

// Minimised by the window manager (the main window's minimise button, or a
// modal window's, which takes the main window with it), the program comes back
// on a click on its task bar entry, the activation a task bar asks the window
// manager for: the main window, maximised as it was, and its modal window in
// front of it with the keyboard.
TEST_F(ManagedWindowTest, MinimisedTheProgramComesBackFromItsTaskBarEntry) {
    Start();
    const HWND main = fMainFrm->Handle();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return XState(main, "Normal"); }, kWindowManagerMs));
    ASSERT_TRUE(IsZoomed(main));
    // Whether the task bar lists the program's one entry (kept in `entries`):
    // the window manager updates its list while it minimises the windows.
    std::vector<std::string> entries;
    const auto oneEntry = [&] { return (entries = TaskBarEntries()).size() == 1; };
    // Clicks that entry.
    const auto clickEntry = [&] { HostCommand("xdotool windowactivate " + entries[0]); };

    HostCommand("xdotool windowminimize " + XWindow(main));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return IsIconic(main) && XState(main, "Iconic"); }, kWindowManagerMs));
    EXPECT_TRUE(qvtest::PumpUntil(oneEntry, kWindowManagerMs));
    EXPECT_EQ(std::vector<std::string>{XWindow(main)}, entries);
    if (entries.size() == 1) clickEntry();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !IsIconic(main) && XState(main, "Normal"); }, kWindowManagerMs));
    EXPECT_TRUE(IsZoomed(main));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == main; }));

    struct Case {
        const char* name;
        const wchar_t* className;
        std::function<void()> show;
        std::function<void(DialogDriver&)> close;
    };
    const Case cases[] = {
        {"about window", L"TfFrmAbout", [] { fMainFrm->RunCommand(kCmdAbout); },
         [](DialogDriver& driver) {
             driver.Then([] { return true; }, [] { PostMessageW(FindThreadWindow(L"TfFrmAbout"), WM_CLOSE, 0, 0); });
         }},
        {"message box", L"#32770", [] { ShowMessageText(L"Caption", L"Text", kInfoBox); },
         [](DialogDriver& driver) { driver.AnswerMessageBox(IDOK); }},
        {"open dialog", L"#32770", [] { fMainFrm->RunCommand(kCmdOpen); },
         [](DialogDriver& driver) { driver.AnswerFileDialog(L""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND modal = nullptr;
        bool back = false;
        entries.clear();
        int stepsTaken = 0;
        std::string seen = "none";  // the modal window's X window and its state, as last seen
        DialogDriver driver(3 * kWindowManagerMs);
        driver
            .Then(
                [&] {
                    if (!(modal = FindThreadWindow(c.className))) return false;
                    RECT r{};
                    GetWindowRect(modal, &r);
                    seen = XWindow(modal) + (IsWindowVisible(modal) ? " visible" : " hidden") + " at " +
                           std::to_string(r.left) + "," + std::to_string(r.top) + ": " + XProperty(modal, "WM_STATE") +
                           MapState(modal);
                    return XState(modal, "Normal");
                },
                [&] {
                    stepsTaken = 1;
                    HostCommand("xdotool windowminimize " + XWindow(modal));
                })
            .Then([&] { return XState(main, "Iconic") && oneEntry(); },
                  [&] {
                      stepsTaken = 2;
                      clickEntry();
                  })
            .Then(
                [&] {
                    const HWND front = GetForegroundWindow();
                    seen = "main " + XProperty(main, "WM_STATE") + ", modal " + XProperty(modal, "WM_STATE") +
                           ", foreground " +
                           (front == modal  ? "the modal window"
                            : front == main ? "main"
                                            : "another");
                    return XState(main, "Normal") && XState(modal, "Normal") && front == modal;
                },
                [&] { back = true; });
        c.close(driver);
        c.show();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut()) << "steps taken: " << stepsTaken << "; the modal window: " << seen;
        EXPECT_EQ(std::vector<std::string>{XWindow(main)}, entries);
        EXPECT_TRUE(back);
        ASSERT_TRUE(qvtest::ShowInFront(main));
    }
}

// Opens the function window, turns VOX on and types `text` over its level,
// which keeps the focus.
void TypeVoxLevel(const wchar_t* text) {
    DoubleClickNode(fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(2));
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet && fMainFrm->ActiveMDIChild() == fBFunSet; }));
    TqxCheckBox* vox = fBFunSet->chVoxFun;
    if (!vox->Checked()) qvtest::ClickAt(vox->Handle(), 6, vox->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet->Panel1->Enabled(); }));
    TqxSpinEdit* level = fBFunSet->seVoxLevel;
    qvtest::ClickAt(level->Handle(), 8, level->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return level->Focused(); }));
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(text);
}

// A value its check refuses (a VOX level beyond 9) waits in a window of the
// program when the window manager minimises the whole program. Closing it then,
// as a task bar does (the system command Close), stops at the value: the
// program comes back restored with the focus in the field and the reason shown
// once, and goes on.
TEST_F(ManagedWindowTest, ARefusedValueBringsBackTheMinimisedProgram) {
    Start();
    TypeVoxLevel(L"12");
    if (HasFatalFailure()) return;
    TqxSpinEdit* level = fBFunSet->seVoxLevel;
    const HWND main = fMainFrm->Handle();
    ASSERT_EQ(0, HostCommand("xdotool windowminimize " + XWindow(main)));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsIconic(main) && XState(main, "Iconic"); }, kWindowManagerMs));
    {
        DialogDriver driver(kCommandWaitMs);
        driver.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
        PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(
            qvtest::PumpUntil([&] { return !driver.AnsweredBoxes().empty() && level->Focused(); }, kCommandWaitMs));
        qvtest::PumpPending();
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(0u, driver.AnsweredBoxes()[0].text.find(L"Value out of bounds"));
    }
    EXPECT_FALSE(IsIconic(main));
    EXPECT_TRUE(XState(main, "Normal"));
    EXPECT_EQ(fBFunSet, fMainFrm->ActiveMDIChild());
    EXPECT_EQ(L"12", level->Text());
    EXPECT_FALSE(quitPosted);
}

// ---- A modal window keeps the keyboard whatever is clicked while it shows ----

// The modal windows of the program, each shown by its own way and closed by
// the key its loop takes.
enum class Modal { Model, Port, Language, About, Read, Write, TonePicker, Refusal, SaveQuestion, OpenDialog };
// Where the click on the main window, which the modal window holds disabled, lands.
enum class Place { Client, ToolBar, MenuBar, Child, TreeDoubleClick };

// The first visible, enabled top-level window of the thread with a caption
// other than the main window: the modal window that shows.
HWND ModalShowing() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM data) -> BOOL {
            const LONG style = GetWindowLongW(wnd, GWL_STYLE);
            if (wnd == fMainFrm->Handle() || !(style & WS_VISIBLE) || (style & WS_DISABLED) ||
                (style & WS_CAPTION) != WS_CAPTION)
                return TRUE;
            *reinterpret_cast<HWND*>(data) = wnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Gives a window the X focus at the server's time, from a dialog's loop. Wine
// requests it for a modal window as the window maps, stamped with the time of
// the thread's last message, and on a busy machine that request sometimes does
// not take: the X focus then stays on the main window (the keys still reach
// the modal window, which has Wine's focus).
void GiveXFocus(HWND window) { HostCommand("xdotool windowfocus " + XWindow(window), nullptr, false); }

// Whether the modal window is active with the keyboard's focus in it.
bool TakesKeys(HWND modal) {
    const HWND focus = GetFocus();
    return modal && GetActiveWindow() == modal && (focus == modal || IsChild(modal, focus));
}

// The screen point of a window's client point.
POINT OnScreen(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

TTreeNode* TreeNodeOfChannel(int channel) {
    return fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(1)->Item(channel - 1);
}

// Where on the screen a click on that place of the main window lands.
POINT PlacePoint(Place place) {
    switch (place) {
    case Place::Client: {
        RECT client{};
        GetClientRect(fMainFrm->ClientHandle(), &client);
        return OnScreen(fMainFrm->ClientHandle(), client.right - 20, client.bottom - 20);
    }
    case Place::ToolBar:
        return OnScreen(fMainFrm->tbar->Handle(), fMainFrm->tbar->ClientWidth() - 20,
                        fMainFrm->tbar->ClientHeight() / 2);
    case Place::MenuBar: {
        RECT title{};
        GetMenuItemRect(fMainFrm->Handle(), GetMenu(fMainFrm->Handle()), 1, &title);
        return {(title.left + title.right) / 2, (title.top + title.bottom) / 2};
    }
    case Place::Child: {
        const TRect cell = fChInfo->gvData->CellRect(0, 2);
        return OnScreen(fChInfo->gvData->Handle(), (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    }
    case Place::TreeDoubleClick: {
        TTreeNode* node = TreeNodeOfChannel(5);
        node->MakeVisible();
        const TRect r = node->DisplayRect(true);
        return OnScreen(fMainFrm->qxZN7341->InnerTreeView()->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    }
    return {};
}

// Clicks (twice for a double click) at a screen point through the X server and
// waits until the program has taken the input.
bool HostClick(POINT at, bool twice) {
    LASTINPUTINFO before{sizeof(before), 0};
    GetLastInputInfo(&before);
    const std::string command = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                (twice ? " click --repeat 2 1" : " click 1");
    if (HostCommand(command) != 0) return false;
    return qvtest::PumpUntil([&] {
        LASTINPUTINFO now{sizeof(now), 0};
        GetLastInputInfo(&now);
        return now.dwTime != before.dwTime;
    });
}

// A modal window of the program and the key its loop closes it with.
struct ModalCase {
    Modal modal;
    const char* name;  // a test's name: letters only
    const char* key;
};

const ModalCase kModalCases[] = {
    {Modal::Model, "Model", "Escape"},
    {Modal::Port, "Port", "Escape"},
    {Modal::Language, "Language", "Escape"},
    {Modal::About, "About", "Return"},
    {Modal::Read, "Read", "Escape"},
    {Modal::Write, "Write", "Escape"},
    {Modal::TonePicker, "TonePicker", "Escape"},
    {Modal::Refusal, "Refusal", "Return"},
    {Modal::SaveQuestion, "SaveQuestion", "Escape"},
    {Modal::OpenDialog, "OpenDialog", "Escape"},
};

std::string ModalCaseName(const testing::TestParamInfo<ModalCase>& info) { return info.param.name; }

// The program's modal windows, shown each its own way.
class ModalWindowsTest : public MainWindowTest {
protected:
    // The channel the rows change, as each row finds it (the model chosen with
    // Return starts a new image).
    void ResetImage() {
        SetRecord(kChannel, kUhfChannel);
        fChInfo->LoadAllRows();
        AppState->Modified = 0;
    }

    // The modal window, clicked beside at every place while it shows, then
    // closed with its key through the X server: the key reaches it, and it
    // closes at once, leaving the main window the only one shown.
    void KeepsTheKeyboard(const ModalCase& c) {
        const std::pair<Place, const char*> places[] = {{Place::Client, "client area"},
                                                        {Place::ToolBar, "tool bar"},
                                                        {Place::MenuBar, "menu bar"},
                                                        {Place::Child, "child"},
                                                        {Place::TreeDoubleClick, "tree, double click"}};
        Start();
        ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
        ResetImage();
        for (const auto& [place, where] : places) {
            SCOPED_TRACE(testing::Message() << c.name << ", clicked on the " << where);
            HWND modal = nullptr;
            bool covered = false;
            int stepsTaken = 0;
            bool clicked = false;
            // A key that goes astray leaves the window open until the driver's time-out.
            constexpr DWORD kCaseMs = kCommandWaitMs + 2 * kHostCommandMs;
            DialogDriver driver(kCaseMs);
            driver
                .Then([&] { return TakesKeys(modal = ModalShowing()); },
                      [&] {
                          const POINT at = PlacePoint(place);
                          RECT r{};
                          GetWindowRect(modal, &r);
                          // A large one (the Open dialog) is moved aside, as the user would.
                          if (PtInRect(&r, at)) {
                              constexpr int kMargin = 80;
                              SetWindowPos(modal, nullptr, GetSystemMetrics(SM_CXSCREEN) - kMargin - (r.right - r.left),
                                           GetSystemMetrics(SM_CYSCREEN) - kMargin - (r.bottom - r.top), 0, 0,
                                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                              qvtest::PumpPending();
                              GetWindowRect(modal, &r);
                          }
                          covered = PtInRect(&r, at);
                          stepsTaken = 1;
                          if (!covered) HostClick(at, place == Place::TreeDoubleClick);
                          clicked = true;
                      })
                // Typed from the modal window's own loop, not from a tick
                // that the click's wait handled.
                .Then([&] { return clicked; },
                      [&] {
                          stepsTaken = 2;
                          HostCommand(std::string("xdotool key ") + c.key, nullptr, false);
                      })
                .Then([&] { return !IsWindowVisible(modal); }, [] {});
            Show(c.modal);
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, 2 * kCaseMs));
            EXPECT_FALSE(driver.TimedOut()) << "steps taken: " << stepsTaken;
            EXPECT_FALSE(covered) << "the modal window covers the place clicked";
            EXPECT_EQ(nullptr, ModalShowing());
            if (c.modal == Modal::Refusal) EndRefusedEdit();
            AppState->Modified = 0;
        }
    }

    static constexpr int kChannel = 3;

    // Shows the modal window; returns once its loop has ended.
    void Show(Modal modal) {
        switch (modal) {
        case Modal::Model: fMainFrm->RunCommand(kCmdModel); break;
        case Modal::Port: fMainFrm->RunCommand(kCmdPort); break;
        case Modal::Language: fMainFrm->RunCommand(kCmdLanguage); break;
        case Modal::About: fMainFrm->RunCommand(kCmdAbout); break;
        case Modal::Read: fMainFrm->RunCommand(kCmdReadRadio); break;
        case Modal::Write: fMainFrm->RunCommand(kCmdWriteRadio); break;
        case Modal::TonePicker: {
            // A double click on the decode selector of the channel's row.
            TCellGrid* grid = fChInfo->gvData;
            const TRect cell = grid->CellRect(kColDecode, kChannel + 1);
            qvtest::ClickAt(grid->Handle(), (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
            TqxComboBox* decode = fChInfo->cbQT;
            ASSERT_TRUE(qvtest::PumpUntil([&] { return decode->Visible() && IsWindowVisible(decode->Handle()); }));
            qvtest::DoubleClickAt(decode->Handle(), decode->Width() / 4, decode->Height() / 2);
            break;
        }
        case Modal::Refusal: {
            // The function window's VOX level refused as Tab leaves it.
            TypeVoxLevel(L"12");
            ASSERT_FALSE(HasFatalFailure());
            qvtest::PressKey(VK_TAB);
            break;
        }
        case Modal::SaveQuestion:
            AppState->Modified = 1;
            fMainFrm->RunCommand(kCmdNew);
            break;
        case Modal::OpenDialog: fMainFrm->RunCommand(kCmdOpen); break;
        }
    }

    // The refused text stays in the field, which has the focus back: Escape
    // puts back the level.
    static void EndRefusedEdit() {
        TqxSpinEdit* level = fBFunSet->seVoxLevel;
        EXPECT_TRUE(level->Focused());
        EXPECT_EQ(L"12", level->Text());
        qvtest::PressKey(VK_ESCAPE);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return level->Text() != L"12"; }));
    }
};

// One test per modal window, so that the runs share them out.
class ModalWindowKeysTest : public ModalWindowsTest, public testing::WithParamInterface<ModalCase> {};

TEST_P(ModalWindowKeysTest, KeepsTheKeyboardWhateverIsClicked) { KeepsTheKeyboard(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Modals, ModalWindowKeysTest, testing::ValuesIn(kModalCases), ModalCaseName);

// The same under a window manager, which gives the focus on a click itself
// (the runs under one take the names that start with Managed).
class ManagedModalWindowKeysTest : public ModalWindowKeysTest {};

TEST_P(ManagedModalWindowKeysTest, KeepsTheKeyboardWhateverIsClicked) { KeepsTheKeyboard(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Managed, ManagedModalWindowKeysTest, testing::ValuesIn(kModalCases), ModalCaseName);

// ---- A closed modal window hands the keyboard back to the main window ----

// Records the top-level window of the program that each key went to.
class TKeyWindows : public TObject {
public:
    TKeyWindows() { Application->OnMessage = TMessageEvent(this, &TKeyWindows::Heard); }
    ~TKeyWindows() override { Application->OnMessage = nullptr; }
    std::vector<HWND> roots;

private:
    void Heard(MSG& Msg, bool&) {
        if (Msg.message == WM_KEYDOWN && Msg.hwnd) roots.push_back(GetAncestor(Msg.hwnd, GA_ROOT));
    }
};

// Where the keys are, for a failure's message: the foreground and the active
// window, the X focus and the window manager's active window, and how the X
// server shows the modal window's.
std::string WhereTheKeysAre(HWND modal) {
    const HWND main = fMainFrm->Handle();
    const auto name = [&](HWND window) -> std::string {
        if (!window) return "none";
        if (window == main) return "the main window";
        if (window == modal) return "the modal window";
        return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? "another of the program"
                                                                                 : "another thread's";
    };
    return "foreground " + name(GetForegroundWindow()) + ", active " + name(GetActiveWindow()) + "; X focus " +
           XFocus() + ", active X window " + ActiveXWindow() + " (the main window's " + XWindow(main) +
           ", the modal window's " +
           (modal ? XWindow(modal) + ": " + XProperty(modal, "WM_STATE") + MapState(modal) : "") + ")";
}

// Records, with the tick it came at, each activation and focus message a
// window of the thread took: how the keyboard went, for a failure's message.
class TActivationTrace {
public:
    TActivationTrace() {
        tracing = this;
        hook_.Reset(SetWindowsHookExW(WH_CALLWNDPROC, &Heard, nullptr, GetCurrentThreadId()));
    }
    ~TActivationTrace() { tracing = nullptr; }
    void Note(const std::string& what) { lines_.push_back(std::to_string(GetTickCount64()) + " " + what + "\n"); }
    std::string Text() const {
        std::string text;
        for (const std::string& line : lines_) text += line;
        return text;
    }

private:
    std::vector<std::string> lines_;
    static std::string Name(HWND window) {
        if (!window) return "none";
        if (fMainFrm && window == fMainFrm->Handle()) return "main";
        wchar_t cls[64]{};
        GetClassNameW(window, cls, 64);
        std::string name;
        for (const wchar_t* c = cls; *c; ++c) name += static_cast<char>(*c);
        char hex[32];
        std::snprintf(hex, sizeof(hex), "%p", static_cast<void*>(window));
        return name + "@" + hex;
    }
    static LRESULT CALLBACK Heard(int Code, WPARAM WParam, LPARAM LParam) {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (Code == HC_ACTION && tracing && msg) {
            std::string what;
            switch (msg->message) {
            case WM_ACTIVATE:
                what = "WM_ACTIVATE " + std::to_string(LOWORD(msg->wParam)) + " other " +
                       Name(reinterpret_cast<HWND>(msg->lParam));
                break;
            case WM_NCACTIVATE: what = "WM_NCACTIVATE " + std::to_string(msg->wParam); break;
            case WM_ACTIVATEAPP: what = "WM_ACTIVATEAPP " + std::to_string(msg->wParam); break;
            case WM_SETFOCUS: what = "WM_SETFOCUS from " + Name(reinterpret_cast<HWND>(msg->wParam)); break;
            case WM_KILLFOCUS: what = "WM_KILLFOCUS to " + Name(reinterpret_cast<HWND>(msg->wParam)); break;
            case WM_SHOWWINDOW: what = "WM_SHOWWINDOW " + std::to_string(msg->wParam); break;
            case WM_SYSCOMMAND: what = "WM_SYSCOMMAND " + std::to_string(msg->wParam); break;
            case WM_CLOSE: what = "WM_CLOSE"; break;
            case WM_DESTROY: what = "WM_DESTROY"; break;
            case WM_MOUSEACTIVATE: what = "WM_MOUSEACTIVATE"; break;
            case WM_CANCELMODE: what = "WM_CANCELMODE"; break;
            default: break;
            }
            if (!what.empty())
                tracing->lines_.push_back(std::to_string(GetTickCount64()) + " " + Name(msg->hwnd) + " " + what +
                                          " (fg " + Name(GetForegroundWindow()) + ")\n");
        }
        return CallNextHookEx(nullptr, Code, WParam, LParam);
    }
    static inline TActivationTrace* tracing = nullptr;
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook_;
};

class ModalHandBackTest : public ModalWindowsTest {
protected:
    // The program started with another program's window just behind the main
    // window, which the user clicked.
    void StartBehindAnother(std::optional<qvtest::OtherThreadInFront>& Other) {
        Start();
        ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
        const HWND main = fMainFrm->Handle();
        Other.emplace();
        ASSERT_TRUE(qvtest::ShowInFront(main));
        // The user's click: a window manager gives the main window the focus.
        ASSERT_TRUE(HostClick(PlacePoint(Place::Client), false));
    }

    // After the modal window closed, without a window manager: the main window
    // is the foreground window and has the X server's keyboard focus, and the
    // next key typed reaches it.
    void ExpectTheMainWindowHasTheKeys() {
        const HWND main = fMainFrm->Handle();
        EXPECT_EQ(nullptr, ModalShowing());
        EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == main; }, kHostCommandMs))
            << "the foreground window is another one";
        EXPECT_EQ(main, GetActiveWindow());
        std::string focus;
        EXPECT_TRUE(qvtest::PumpUntil([&] { return (focus = XFocus()) == XWindow(main); }, kHostCommandMs))
            << "the X focus is on " << focus << ", not on the main window's " << XWindow(main);
        TKeyWindows keys;
        HostCommand("xdotool key shift");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return !keys.roots.empty(); }, kHostCommandMs)) << "no key arrived";
        EXPECT_EQ(std::vector<HWND>{main}, keys.roots);
    }

    // Another program's window stands just behind the main window. Every
    // modal window, closed every way through the X server, leaves the main
    // window the foreground window and the only one of the program shown, and
    // the next key typed reaches it.
    // Under a window manager Alt+F4 is the window manager's key, for the
    // window it gives the focus: its rows are left to the run without one.
    void EveryModalWindowHandsTheKeyboardBack(bool managed) {
        struct Case {
            Modal modal;
            const char* name;
            const char* key;  // nullptr: the close box, the system command Close
        };
        const Case cases[] = {
            {Modal::Model, "model", "Escape"},
            {Modal::Model, "model", "Return"},
            {Modal::Model, "model", "alt+F4"},
            {Modal::Model, "model", nullptr},
            {Modal::Port, "port", "Escape"},
            {Modal::Port, "port", "alt+F4"},
            {Modal::About, "about", "Return"},
            {Modal::About, "about", "Escape"},
            {Modal::About, "about", nullptr},
            {Modal::Read, "read", "Escape"},
            {Modal::Write, "write", "Escape"},
            {Modal::TonePicker, "tone picker", "Escape"},
            {Modal::Refusal, "refusal", "Return"},
            {Modal::SaveQuestion, "save question", "Escape"},
            {Modal::OpenDialog, "open dialog", "Escape"},
            {Modal::Language, "language", "Escape"},
            // Last: choosing the language closes the child windows.
            {Modal::Language, "language", "Return"},
        };
        std::optional<qvtest::OtherThreadInFront> other;
        StartBehindAnother(other);
        if (HasFatalFailure()) return;
        const HWND main = fMainFrm->Handle();
        for (const Case& c : cases) {
            if (managed && c.key && std::string(c.key) == "alt+F4") continue;
            SCOPED_TRACE(testing::Message() << c.name << ", closed by " << (c.key ? c.key : "its close box"));
            ResetImage();
            HWND modal = nullptr;
            TActivationTrace trace;
            DialogDriver driver(kCommandWaitMs + kHostCommandMs);
            // Under a window manager, closed once it shows the window, as
            // the user sees it: its close box is there only then.
            driver
                .Then([&] { return TakesKeys(modal = ModalShowing()) && (!managed || XState(modal, "Normal")); },
                      [&] {
                          trace.Note("closing");
                          if (c.key)
                              HostCommand(std::string("xdotool key ") + c.key, nullptr, false);
                          else
                              PostMessageW(modal, WM_SYSCOMMAND, SC_CLOSE, 0);
                      })
                .Then([&] { return !IsWindowVisible(modal); }, [] {});
            Show(c.modal);
            trace.Note("loop ended");
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, kFileDialogMs));
            EXPECT_FALSE(driver.TimedOut()) << trace.Text();
            EXPECT_EQ(nullptr, ModalShowing());
            EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == main; }, kHostCommandMs))
                << WhereTheKeysAre(modal) << "\n"
                << trace.Text();
            EXPECT_EQ(main, GetActiveWindow());
            TKeyWindows keys;
            HostCommand("xdotool key shift");
            EXPECT_TRUE(qvtest::PumpUntil([&] { return !keys.roots.empty(); }, kHostCommandMs)) << "no key arrived";
            EXPECT_EQ(std::vector<HWND>{main}, keys.roots);
            if (c.modal == Modal::Refusal) EndRefusedEdit();
            AppState->Modified = 0;
        }
    }

    // A key typed before the modal window had the X focus, as a quick key on a
    // busy machine is, closes it: the key's time is older than the focus the
    // window was given, and the main window still gets the X focus back with
    // the activation. The program's own form, a box of the platform (a
    // question, a refusal) and a common dialog.
    void AKeyOlderThanTheModalWindowsFocusHandsTheKeyboardBack() {
        struct Case {
            Modal modal;
            const char* name;
            WORD key;
        };
        const Case cases[] = {
            {Modal::Model, "model", VK_ESCAPE},
            {Modal::About, "about", VK_RETURN},
            {Modal::SaveQuestion, "save question", VK_ESCAPE},
            {Modal::Refusal, "refusal", VK_RETURN},
            {Modal::OpenDialog, "open dialog", VK_ESCAPE},
        };
        std::optional<qvtest::OtherThreadInFront> other;
        StartBehindAnother(other);
        if (HasFatalFailure()) return;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ResetImage();
            // Older than any message the thread takes from here on, and so
            // than the time Wine gives the modal window's X focus.
            const DWORD typedAt = static_cast<DWORD>(GetMessageTime()) - 1;
            HWND modal = nullptr;
            DialogDriver driver(kCommandWaitMs + kHostCommandMs);
            driver.Then([&] { return TakesKeys(modal = ModalShowing()); }, [&] { GiveXFocus(modal); })
                .Then([&] { return XFocus() == XWindow(modal); },
                      [&] {
                          INPUT key[2]{};
                          for (INPUT& input : key) {
                              input.type = INPUT_KEYBOARD;
                              input.ki.wVk = c.key;
                              input.ki.time = typedAt;
                          }
                          key[1].ki.dwFlags = KEYEVENTF_KEYUP;
                          SendInput(2, key, sizeof(INPUT));
                      })
                .Then([&] { return !IsWindowVisible(modal); }, [] {});
            Show(c.modal);
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, kFileDialogMs));
            EXPECT_FALSE(driver.TimedOut());
            ExpectTheMainWindowHasTheKeys();
            if (c.modal == Modal::Refusal) EndRefusedEdit();
            AppState->Modified = 0;
        }
    }

    // The read or the write started with the channel editor open, with a key
    // of the main window that activates its next child typed and the main window
    // clicked while its dialog shows: the message that no radio answered
    // comes in front of the dialog, which it belongs to, and takes the key
    // that closes it; the main window's active child stays as it was.
    void TheLinksMessageComesInFrontOfItsDialog(const char* shortcut, const wchar_t* dialogClass,
                                                const char* nextChild) {
        Start();
        fMainFrm->RunCommand(kCmdChannelEditor);
        ASSERT_TRUE(qvtest::PumpUntil([] { return fBInfoEdit && fMainFrm->ActiveMDIChild() == fBInfoEdit; }));
        const HWND main = fMainFrm->Handle();
        ASSERT_TRUE(qvtest::ShowInFront(main));
        HWND dialog = nullptr;
        HWND box = nullptr;
        bool boxTakesKeys = false;
        HWND boxOwner = nullptr;
        TCustomForm* childDuringBox = nullptr;
        DialogDriver driver(kTransferWaitMs);
        driver
            .Then([&] { return TakesKeys(dialog = qvtest::FindThreadWindow(dialogClass)); },
                  [&] {
                      HostCommand(std::string("xdotool key ") + nextChild, nullptr, false);
                      HostClick(PlacePoint(Place::Client), false);
                  })
            .Then([&] { return TakesKeys(dialog); },
                  [&] {
                      RECT r{};
                      GetWindowRect(dialog, &r);
                      HostClick({(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2}, false);
                  })
            .Then([&] { return TakesKeys(dialog); }, [&] { HostCommand("xdotool key Return", nullptr, false); })
            .Then([&] { return (box = qvtest::FindThreadWindow(L"#32770")) != nullptr && TakesKeys(box); },
                  [&] {
                      boxTakesKeys = true;
                      boxOwner = GetWindow(box, GW_OWNER);
                      childDuringBox = fMainFrm->ActiveMDIChild();
                      HostCommand("xdotool key Return", nullptr, false);
                  })
            .Then([&] { return !IsWindow(box); }, [] {});
        HostCommand(std::string("xdotool key ") + shortcut, nullptr, false);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, kTransferWaitMs));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(boxTakesKeys);
        EXPECT_EQ(dialog, boxOwner);
        EXPECT_EQ(fBInfoEdit, childDuringBox);
        // The dialog closes by itself after the message.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return ModalShowing() == nullptr; }, kTransferWaitMs));
        EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == main; }, kHostCommandMs));
        EXPECT_EQ(fBInfoEdit, fMainFrm->ActiveMDIChild());
    }

    // No radio answers: the link's time-out and its pause before the message.
    static constexpr DWORD kTransferWaitMs = 4 * qvtest::kDefaultWaitMs;
};

TEST_F(ModalHandBackTest, EveryModalWindowHandsTheKeyboardBackToTheMainWindow) {
    EveryModalWindowHandsTheKeyboardBack(false);
}

TEST_F(ModalHandBackTest, AKeyOlderThanTheModalWindowsFocusHandsTheKeyboardBack) {
    AKeyOlderThanTheModalWindowsFocusHandsTheKeyboardBack();
}

TEST_F(ModalHandBackTest, TheWritesMessageComesInFrontOfTheWriteDialog) {
    TheLinksMessageComesInFrontOfItsDialog("ctrl+w", L"TfWriteRadio", "ctrl+F6");
}

TEST_F(ModalHandBackTest, TheReadsMessageComesInFrontOfTheReadDialog) {
    TheLinksMessageComesInFrontOfItsDialog("ctrl+r", L"TfReadRadio", "ctrl+Tab");
}

// The same under a window manager.
class ManagedModalHandBackTest : public ModalHandBackTest {};

TEST_F(ManagedModalHandBackTest, EveryModalWindowHandsTheKeyboardBackToTheMainWindow) {
    EveryModalWindowHandsTheKeyboardBack(true);
}

TEST_F(ManagedModalHandBackTest, TheWritesMessageComesInFrontOfTheWriteDialog) {
    TheLinksMessageComesInFrontOfItsDialog("ctrl+w", L"TfWriteRadio", "ctrl+F6");
}

// ---- A key typed with the key that closes a modal window ----

// Where the presses of one key went: each time a loop took one from the queue,
// whether a modal window still showed and whether the application's loop took
// it (its key pipeline routes it; another loop dispatches it past that).
class TKeyRoute : public TObject {
public:
    explicit TKeyRoute(WPARAM Key) : key_(Key) {
        routing = this;
        hook_.Reset(SetWindowsHookExW(WH_GETMESSAGE, &Taken, nullptr, GetCurrentThreadId()));
        Application->OnMessage = TMessageEvent(this, &TKeyRoute::Heard);
    }
    ~TKeyRoute() override {
        Application->OnMessage = nullptr;
        routing = nullptr;
    }
    std::string Text() const {
        if (takes_.empty()) return "never taken from the queue";
        std::string text;
        for (const Take& take : takes_)
            text += std::string("taken ") + (take.modalShown ? "while a modal window showed" : "once none showed") +
                    (take.byApplication ? ", by the application's loop; " : ", by another loop; ");
        return text;
    }

private:
    struct Take {
        bool modalShown;
        bool byApplication;
    };
    static LRESULT CALLBACK Taken(int Code, WPARAM Removed, LPARAM Msg) {
        const auto* msg = reinterpret_cast<const MSG*>(Msg);
        if (Code == HC_ACTION && Removed == PM_REMOVE && routing && msg->message == WM_KEYDOWN &&
            msg->wParam == routing->key_)
            routing->takes_.push_back({ModalShowing() != nullptr, false});
        return CallNextHookEx(nullptr, Code, Removed, Msg);
    }
    void Heard(MSG& Msg, bool&) {
        if (Msg.message == WM_KEYDOWN && Msg.wParam == key_ && !takes_.empty()) takes_.back().byApplication = true;
    }

    WPARAM key_;
    std::vector<Take> takes_;
    static inline TKeyRoute* routing = nullptr;
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook_;
};

class TypedAlongTest : public ModalWindowsTest {
protected:
    // Each modal window closed by each of its keys with the next key typed at
    // once, as a quick user types them: both are queued before the program
    // takes either. Once the window has gone the next key reaches the window
    // in front: Ctrl+S saves the image with no box (Escape puts back the value
    // a refusal's box was about). Under a window manager Alt+F4 is the window
    // manager's key: its rows are left to the run without one.
    void AKeyTypedWithTheClosingKeyReachesTheWindowInFront(bool managed) {
        struct Case {
            Modal modal;
            const char* name;
            const char* key;
        };
        const Case cases[] = {
            {Modal::Model, "model", "Escape"},
            {Modal::Model, "model", "alt+c"},
            {Modal::Model, "model", "alt+F4"},
            {Modal::Model, "model", "Return"},
            {Modal::Port, "port", "Escape"},
            {Modal::Port, "port", "alt+c"},
            {Modal::Port, "port", "alt+F4"},
            {Modal::Port, "port", "Return"},
            {Modal::Language, "language", "Escape"},
            {Modal::Language, "language", "alt+c"},
            {Modal::Language, "language", "Return"},
            {Modal::About, "about", "Return"},
            {Modal::About, "about", "Escape"},
            {Modal::About, "about", "alt+F4"},
            {Modal::Read, "read", "Escape"},
            {Modal::Read, "read", "alt+c"},
            {Modal::Read, "read", "alt+F4"},
            {Modal::Write, "write", "Escape"},
            {Modal::Write, "write", "alt+c"},
            {Modal::Write, "write", "alt+F4"},
            {Modal::TonePicker, "tone picker", "Escape"},
            {Modal::SaveQuestion, "save question", "Escape"},
            {Modal::OpenDialog, "open dialog", "Escape"},
            {Modal::Refusal, "refusal", "Return"},
        };
        Start();
        ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
        const String file = folder.File(L"along.dat");
        for (const Case& c : cases) {
            const std::string key = c.key;
            if (managed && key == "alt+F4") continue;
            SCOPED_TRACE(testing::Message() << c.name << ", closed by " << key);
            ResetImage();
            DeleteFileW(file.c_str());
            fMainFrm->FileName = file;
            fMainFrm->UpdateStatusBar();
            const bool refusal = c.modal == Modal::Refusal;
            const WORD along = refusal ? VK_ESCAPE : 'S';
            TKeyRoute route(along);
            HWND modal = nullptr;
            DialogDriver driver(kCommandWaitMs + kHostCommandMs);
            driver
                .Then([&] { return TakesKeys(modal = ModalShowing()) && (!managed || XState(modal, "Normal")); },
                      [&] {
                          HostCommand("xdotool key --delay 0 " + key + (refusal ? " Escape" : " ctrl+s"), nullptr,
                                      false);
                      })
                .Then([&] { return !IsWindowVisible(modal); }, [] {});
            // The model chosen starts a new image, which has no file yet: Ctrl+S asks for one.
            if (c.modal == Modal::Model && key == "Return") AnswerFileDialog(driver, file);
            Show(c.modal);
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, kFileDialogMs));
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_EQ(nullptr, ModalShowing());
            if (refusal) {
                TqxSpinEdit* level = fBFunSet->seVoxLevel;
                EXPECT_TRUE(qvtest::PumpUntil([&] { return level->Text() != L"12"; }, kHostCommandMs))
                    << "Escape " << route.Text();
                if (level->Text() == L"12") EndRefusedEdit();
            } else {
                EXPECT_TRUE(qvtest::PumpUntil(
                    [&] { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES && !AppState->Modified; },
                    kHostCommandMs))
                    << "nothing saved: Ctrl+S " << route.Text();
            }
            EXPECT_TRUE(driver.Answered().empty()) << "a box";
            AppState->Modified = 0;
        }
    }
};

TEST_F(TypedAlongTest, AKeyTypedWithTheClosingKeyReachesTheWindowInFront) {
    AKeyTypedWithTheClosingKeyReachesTheWindowInFront(false);
}

// The same under a window manager.
class ManagedTypedAlongTest : public TypedAlongTest {};

TEST_F(ManagedTypedAlongTest, AKeyTypedWithTheClosingKeyReachesTheWindowInFront) {
    AKeyTypedWithTheClosingKeyReachesTheWindowInFront(true);
}

// ---- No key left held after the window manager took one ----

// Records the keys the program took, pressed and let go, in its own loop or
// the platform's, and how often its own loop has waited for input since.
class TKeysTaken : public TObject {
public:
    TKeysTaken() {
        taking = this;
        hook_.Reset(SetWindowsHookExW(WH_GETMESSAGE, &Taken, nullptr, GetCurrentThreadId()));
        Application->OnIdle = TIdleEvent(this, &TKeysTaken::Idled);
    }
    ~TKeysTaken() override {
        Application->OnIdle = nullptr;
        taking = nullptr;
    }
    bool Pressed(WPARAM Key) const { return std::find(pressed.begin(), pressed.end(), Key) != pressed.end(); }
    bool Released(WPARAM Key) const { return std::find(released.begin(), released.end(), Key) != released.end(); }
    std::vector<WPARAM> pressed, released;
    int idles = 0;

private:
    static LRESULT CALLBACK Taken(int Code, WPARAM Removed, LPARAM Msg) {
        const auto* msg = reinterpret_cast<const MSG*>(Msg);
        if (Code == HC_ACTION && Removed == PM_REMOVE && taking) {
            if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) taking->pressed.push_back(msg->wParam);
            if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) taking->released.push_back(msg->wParam);
        }
        return CallNextHookEx(nullptr, Code, Removed, Msg);
    }
    void Idled(TObject*, bool&) { ++idles; }

    static inline TKeysTaken* taking = nullptr;
    TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook_;
};

class ManagedGrabbedKeysTest : public ModalWindowsTest {};

// What a row saw as the user typed the key that answers the modal window.
struct TAnswer {
    bool ctrlHeld = false;
    bool ctrlReleased = false;
    bool closed = false;
    ULONGLONG typedAt = 0;
};

// The step that types `key` once `ready` holds, then the steps that wait for
// the modal window to go. The program reads the key as the command ends; one
// it did not take leaves the window open, closed here.
void TypeAnswer(DialogDriver& driver, std::function<bool()> ready, const HWND* modal, const TKeysTaken* keys,
                const std::string& key, TAnswer* answer) {
    driver
        .Then(std::move(ready),
              [=] {
                  answer->ctrlHeld = GetKeyState(VK_CONTROL) < 0;
                  answer->ctrlReleased = keys->Released(VK_CONTROL);
                  HostCommand("xdotool key " + key, nullptr, false);
                  answer->typedAt = GetTickCount64();
              })
        .Then([=] { return !IsWindowVisible(*modal) || GetTickCount64() - answer->typedAt > kHostCommandMs; },
              [=] {
                  answer->closed = !IsWindowVisible(*modal);
                  if (!answer->closed) PostMessageW(*modal, WM_CLOSE, 0, 0);
              })
        .Then([=] { return !IsWindowVisible(*modal); }, [] {});
}

// The window manager took F6 and Ctrl's release, which the program never saw;
// the key typed next answered the window, taken with no Ctrl held.
void ExpectAnsweredWithNoCtrlHeld(const TKeysTaken& keys, const TAnswer& answer, const DialogDriver& driver) {
    EXPECT_TRUE(keys.Pressed(VK_CONTROL));
    EXPECT_FALSE(keys.Pressed(VK_F6)) << "the window manager did not take Ctrl+F6";
    EXPECT_FALSE(answer.ctrlReleased) << "Ctrl's release reached the program";
    EXPECT_FALSE(answer.ctrlHeld);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(answer.closed) << "the key did not answer the window";
    EXPECT_EQ(nullptr, ModalShowing());
    // A Ctrl left held is let go as the user would, for the next row.
    HostCommand("xdotool key ctrl");
    AppState->Modified = 0;
}

// Under xfwm4 (the run's window manager) Ctrl+F6 is the window manager's key:
// it takes the keyboard with a grab at F6, and Ctrl's release goes to it. A
// dialog typed Alt+V and Ctrl+F6 in one go, as a quick user does, then Escape
// a moment later: Escape closes it, taken with no Ctrl held.
TEST_F(ManagedGrabbedKeysTest, ADialogTakesTheNextKeyAfterTheWindowManagersShortcut) {
    Start();
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
    const Modal modals[] = {Modal::Model, Modal::Write};
    for (const Modal modalShown : modals) {
        SCOPED_TRACE(modalShown == Modal::Model ? "model" : "write");
        ResetImage();
        TKeysTaken keys;
        HWND modal = nullptr;
        int idlesAfterCtrl = -1;
        TAnswer answer;
        constexpr DWORD kCaseMs = kCommandWaitMs + 2 * kHostCommandMs;
        DialogDriver driver(kCaseMs);
        // Each key typed from the dialog's own loop, which reads them once
        // the command has ended.
        driver.Then([&] { return TakesKeys(modal = ModalShowing()) && XFocus() == XWindow(modal); },
                    [&] { HostCommand("xdotool key --delay 0 alt+v ctrl+F6", nullptr, false); });
        // The user's pause: the loop has waited for input since it took Ctrl's press.
        TypeAnswer(
            driver,
            [&] {
                if (keys.Pressed(VK_CONTROL) && idlesAfterCtrl < 0) idlesAfterCtrl = keys.idles;
                return idlesAfterCtrl >= 0 && keys.idles > idlesAfterCtrl;
            },
            &modal, &keys, "Escape", &answer);
        Show(modalShown);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, 2 * kCaseMs));
        ExpectAnsweredWithNoCtrlHeld(keys, answer, driver);
    }
}

// The same in the platform's own loops (a message box, a common dialog), where
// the program's idle time never comes. The user's pause: the window system
// says Ctrl is up again, and the user waits for the program (at most a second
// and a half) before typing the key that answers.
TEST_F(ManagedGrabbedKeysTest, APlatformWindowTakesTheNextKeyAfterTheWindowManagersShortcut) {
    Start();
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
    constexpr ULONGLONG kPauseMs = 1500;
    const struct {
        Modal shown;
        const char* name;
        const char* answer;
    } rows[] = {{Modal::SaveQuestion, "save question", "n"}, {Modal::OpenDialog, "open dialog", "Escape"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetImage();
        TKeysTaken keys;
        HWND modal = nullptr;
        ULONGLONG ctrlUpAt = 0;
        TAnswer answer;
        constexpr DWORD kCaseMs = kCommandWaitMs + 3 * kHostCommandMs;
        DialogDriver driver(kCaseMs);
        driver.Then([&] { return TakesKeys(modal = ModalShowing()); }, [&] { GiveXFocus(modal); })
            .Then([&] { return XFocus() == XWindow(modal); },
                  [&] { HostCommand("xdotool key --delay 0 alt+v ctrl+F6", nullptr, false); });
        TypeAnswer(
            driver,
            [&] {
                if (!ctrlUpAt && keys.Pressed(VK_CONTROL) && GetAsyncKeyState(VK_CONTROL) >= 0)
                    ctrlUpAt = GetTickCount64();
                return ctrlUpAt && (GetKeyState(VK_CONTROL) >= 0 || GetTickCount64() - ctrlUpAt > kPauseMs);
            },
            &modal, &keys, row.answer, &answer);
        Show(row.shown);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, 2 * kCaseMs));
        ExpectAnsweredWithNoCtrlHeld(keys, answer, driver);
    }
}

// ---- The keyboard handed back after the user left the program ----

// Another program on the display: an X client of the host that prints each key
// it receives (xev), standing at the right of the screen. Gone with the object.
class TOtherProgram {
public:
    TOtherProgram() {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        log_ = folder + std::wstring(L"qv-other-keys.txt");
        DeleteFileW(log_.c_str());
        const int width = 300, height = 160;
        at_ = {GetSystemMetrics(SM_CXSCREEN) - width - 40, GetSystemMetrics(SM_CYSCREEN) / 4};
        std::string pid;
        HostCommand("stdbuf -oL xev -name qv-other -geometry " + std::to_string(width) + "x" + std::to_string(height) +
                        "+" + std::to_string(at_.x) + "+" + std::to_string(at_.y) + " -event keyboard >'" +
                        HostPath(log_) + "' 2>&1 </dev/null & echo $!",
                    &pid);
        pid_ = pid.substr(0, pid.find('\n'));
        at_ = {at_.x + width / 2, at_.y + height / 2};
        qvtest::PumpUntil(
            [&] {
                window_.clear();
                HostCommand("xdotool search --name '^qv-other$' | head -n 1", &window_);
                window_ = window_.substr(0, window_.find('\n'));
                // Shown: by the window manager where one runs, which maps it.
                return !window_.empty() && HostCommand("xwininfo -id " + window_ + " | grep -q IsViewable") == 0;
            },
            kWindowManagerMs);
    }
    ~TOtherProgram() {
        if (!pid_.empty()) HostCommand("kill " + pid_);
        DeleteFileW(log_.c_str());
    }
    TOtherProgram(const TOtherProgram&) = delete;
    TOtherProgram& operator=(const TOtherProgram&) = delete;

    // Its X window as a decimal number, empty when it did not show.
    const std::string& Window() const { return window_; }
    // The middle of its window on the screen.
    POINT Middle() const { return at_; }
    // The keys pressed while it had the keyboard.
    int KeysReceived() const {
        std::ifstream log(log_.c_str(), std::ios::binary);
        int keys = 0;
        for (std::string line; std::getline(log, line);) keys += line.rfind("KeyPress", 0) == 0;
        return keys;
    }

private:
    std::wstring log_;
    std::string pid_;
    std::string window_;
    POINT at_{};
};

// How the user leaves the program while a modal window of it stands and comes back.
enum class Visit {
    OtherProgram,  // activates and clicks the other program, then clicks the main window
    Minimised,     // minimises the program, then activates the main window as a task bar does
};

struct VisitCase {
    ModalCase modal;
    Visit visit;
};

std::string VisitCaseName(const testing::TestParamInfo<VisitCase>& info) {
    return std::string(info.param.modal.name) +
           (info.param.visit == Visit::OtherProgram ? "AfterOtherProgram" : "AfterMinimised");
}

// A program form, a message box of the platform's and a common dialog, each
// left the ways that, without the hand-back, leave the keyboard with the other
// program (the Open dialog left for the other program and a refusal's box did
// not in these runs), and closed by its key.
const VisitCase kVisitCases[] = {
    {{Modal::Model, "Model", "Escape"}, Visit::OtherProgram},
    {{Modal::Model, "Model", "Escape"}, Visit::Minimised},
    {{Modal::About, "About", "Return"}, Visit::OtherProgram},
    {{Modal::SaveQuestion, "SaveQuestion", "Escape"}, Visit::OtherProgram},
    {{Modal::SaveQuestion, "SaveQuestion", "Escape"}, Visit::Minimised},
    {{Modal::OpenDialog, "OpenDialog", "Escape"}, Visit::Minimised},
};

class ManagedHandBackTest : public ModalWindowsTest, public testing::WithParamInterface<VisitCase> {};

// The user leaves the program while a modal window stands and comes back to it;
// closed by its key, the modal window leaves the window manager's active window
// the main window, whose the next key is, and the other program got no key.
TEST_P(ManagedHandBackTest, TheMainWindowTakesTheKeyboardBack) {
    const VisitCase& c = GetParam();
    Start();
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
    ResetImage();
    const HWND main = fMainFrm->Handle();
    const TOtherProgram other;
    ASSERT_FALSE(other.Window().empty()) << "the other program did not show";
    ASSERT_TRUE(qvtest::ShowInFront(main));
    ASSERT_TRUE(HostClick(PlacePoint(Place::Client), false));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ActiveXWindow() == XWindow(main); }, kWindowManagerMs));

    HWND modal = nullptr;
    // Each step waits for the action before it to end: an action's waits pump
    // the driver's ticks, and a key typed from one of those would be read by
    // that wait's loop, not by the modal window's own.
    int stepsDone = 0;
    constexpr DWORD kCaseMs = kCommandWaitMs + 2 * kWindowManagerMs;
    DialogDriver driver(kCaseMs);
    driver.Then([&] { return TakesKeys(modal = ModalShowing()); },
                [&] {
                    if (c.visit == Visit::OtherProgram) {
                        HostCommand("xdotool windowactivate " + other.Window());
                        HostCommand("xdotool mousemove " + std::to_string(other.Middle().x) + " " +
                                    std::to_string(other.Middle().y) + " click 1");
                    } else {
                        HostCommand("xdotool windowminimize " + XWindow(main));
                    }
                    stepsDone = 1;
                });
    if (c.visit == Visit::OtherProgram) {
        driver.Then([&] { return stepsDone == 1 && ActiveXWindow() == other.Window(); },
                    [&] {
                        // A large modal window (the Open dialog) is moved off the place clicked.
                        const POINT at = PlacePoint(Place::Client);
                        RECT r{};
                        GetWindowRect(modal, &r);
                        if (PtInRect(&r, at))
                            SetWindowPos(modal, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                        HostClick(at, false);
                        stepsDone = 2;
                    });
    } else {
        // The platform keeps the disabled main window as it was: only the window manager's state tells.
        driver.Then([&] { return stepsDone == 1 && XState(main, "Iconic") && ActiveXWindow() == other.Window(); },
                    [&] {
                        HostCommand("xdotool windowactivate " + XWindow(main));
                        stepsDone = 2;
                    });
    }
    // Typed once the modal window shows focused, as the user sees it: with the
    // X focus, which the program takes only when its loop reads the offer.
    driver
        .Then([&] { return stepsDone == 2 && !IsIconic(main) && TakesKeys(modal) && XFocus() == XWindow(modal); },
              [&] {
                  HostCommand(std::string("xdotool key ") + c.modal.key, nullptr, false);
                  stepsDone = 3;
              })
        .Then([&] { return !IsWindowVisible(modal); }, [] {});
    Show(c.modal.modal);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, 2 * kCaseMs));
    ASSERT_FALSE(driver.TimedOut()) << "steps done: " << stepsDone;
    EXPECT_EQ(nullptr, ModalShowing());
    // The window manager gives the focus to one of the two, and the program
    // takes what it is offered.
    std::string active, focused;
    EXPECT_TRUE(qvtest::PumpUntil(
        [&] {
            active = ActiveXWindow();
            focused = XFocus();
            return (active == XWindow(main) && focused == active) || active == other.Window() ||
                   focused == other.Window();
        },
        kWindowManagerMs));
    EXPECT_EQ(XWindow(main), active) << "the other program's window is " << other.Window();
    EXPECT_EQ(XWindow(main), focused) << "the other program's window is " << other.Window();
    TKeyWindows keys;
    HostCommand("xdotool key shift");
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !keys.roots.empty() || other.KeysReceived() > 0; }, kHostCommandMs))
        << "no key arrived";
    EXPECT_EQ(std::vector<HWND>{main}, keys.roots);
    EXPECT_EQ(0, other.KeysReceived());
    if (c.modal.modal == Modal::Refusal) EndRefusedEdit();
    AppState->Modified = 0;
}

INSTANTIATE_TEST_SUITE_P(Managed, ManagedHandBackTest, testing::ValuesIn(kVisitCases), VisitCaseName);

// ---- Without a window manager: the keyboard taken back from another program ----

// A modal window stands; the user gives another program the keyboard, clicks
// it, then clicks the main window, which the modal window holds disabled, before
// the program has taken any other message: the modal window has the X focus
// again and takes its key, and once it is closed the main window has the keys.
// A form of the program, the platform's boxes (the refusal's, a question) and a
// common dialog.
TEST_F(ModalHandBackTest, AClickOnTheMainWindowTakesTheKeyboardBackFromAnotherProgram) {
    const ModalCase cases[] = {
        {Modal::Model, "model", "Escape"},
        {Modal::Refusal, "refusal", "Return"},
        {Modal::SaveQuestion, "save question", "Escape"},
        {Modal::OpenDialog, "open dialog", "Escape"},
    };
    Start();
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
    const TOtherProgram other;
    ASSERT_FALSE(other.Window().empty()) << "the other program did not show";
    const POINT at = PlacePoint(Place::Client);
    const auto point = [](POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetImage();
        HWND modal = nullptr;
        std::string modalWindow;
        int stepsDone = 0;
        std::string focus;  // the X focus as last seen
        constexpr DWORD kCaseMs = kCommandWaitMs + 2 * kHostCommandMs;
        DialogDriver driver(kCaseMs);
        driver
            .Then(
                [&] {
                    if (!TakesKeys(modal = ModalShowing())) return false;
                    modalWindow = XWindow(modal);
                    return true;
                },
                [&] { GiveXFocus(modal); })
            .Then([&] { return (focus = XFocus()) == modalWindow; },
                  [&] {
                      // A large modal window (the Open dialog) is moved off the place clicked.
                      RECT r{};
                      GetWindowRect(modal, &r);
                      if (PtInRect(&r, at))
                          SetWindowPos(modal, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                      // One command, during which the program takes no message.
                      HostCommand("xdotool windowraise " + other.Window() + " windowfocus --sync " + other.Window() +
                                      " mousemove " + point(other.Middle()) + " click 1 mousemove " + point(at) +
                                      " click 1",
                                  nullptr, false);
                      stepsDone = 1;
                  })
            .Then([&] { return TakesKeys(modal) && (focus = XFocus()) == XWindow(modal); },
                  [&] {
                      HostCommand(std::string("xdotool key ") + c.key, nullptr, false);
                      stepsDone = 2;
                  })
            .Then([&] { return !IsWindowVisible(modal); }, [] {});
        Show(c.modal);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, 2 * kCaseMs));
        EXPECT_FALSE(driver.TimedOut()) << "steps done: " << stepsDone << "; the X focus on " << focus
                                        << ", the modal window's is " << modalWindow << ", the other program's "
                                        << other.Window();
        ExpectTheMainWindowHasTheKeys();
        EXPECT_EQ(0, other.KeysReceived());
        if (c.modal == Modal::Refusal) EndRefusedEdit();
        AppState->Modified = 0;
    }
}

}  // namespace

// The window system takes the activation away just after a modal window went,
// as Wine does when it takes late the focus change the window manager made as
// the window showed (a key typed ahead closes it first): the main window loses
// the foreground with the focus on no window of the program, and the window
// that went is the one it last saw with the focus. The window manager's next
// offer, to the focus relay, gives the main window the keys back. The relay is
// held while the row drives that offer: it stands only for a short time, which
// a busy machine may spend before the row looks.
TEST_F(ManagedModalHandBackTest, TheWindowManagersOfferAfterTheActivationWasTakenAwayHandsTheKeysBack) {
    std::optional<qvtest::OtherThreadInFront> other;
    StartBehindAnother(other);
    if (HasFatalFailure()) return;
    const HWND main = fMainFrm->Handle();
    const form_detail::TFocusRelayHold relayHeld;
    HWND modal = nullptr;
    DialogDriver driver(kCommandWaitMs + kHostCommandMs);
    driver
        .Then([&] { return TakesKeys(modal = ModalShowing()) && XFocus() == XWindow(modal); },
              [&] { PostMessageW(modal, WM_SYSCOMMAND, SC_CLOSE, 0); })
        .Then([&] { return !IsWindowVisible(modal); }, [] {});
    Show(Modal::Model);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }, kFileDialogMs));
    ASSERT_FALSE(driver.TimedOut());
    const HWND relay = FindThreadWindow(L"TFocusRelay");
    ASSERT_TRUE(relay && IsWindowVisible(relay));
    const std::string relayWindow = XWindow(relay);
    // Taken away, and the window manager offers the relay the focus.
    SetForegroundWindow(GetDesktopWindow());
    ASSERT_EQ(nullptr, GetActiveWindow());
    HostCommand("xdotool windowactivate " + relayWindow, nullptr, false);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == main; }, kHostCommandMs))
        << WhereTheKeysAre(nullptr);
    EXPECT_EQ(main, GetActiveWindow());
    TKeyWindows keys;
    HostCommand("xdotool key shift");
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !keys.roots.empty(); }, kHostCommandMs)) << "no key arrived";
    EXPECT_EQ(std::vector<HWND>{main}, keys.roots);
}
