// The keys that move the focus, on every dialog and child window of the
// program as it shows them: Tab, Shift+Tab and the arrows never leave the
// focus where the user cannot see it, and a dialog that Escape closes still
// closes on it after them.
#include "tests/app/main_window_fixture.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/info_msg.h"
#include "app/small_windows.h"
#include "app/tone_picker.h"

namespace {

using qvtest::DialogDriver;

// Whether the user sees the window with the keyboard's focus: it is in
// `window`, a control that shows a focus, shown, and some of it lies inside
// the client area of each window it is in, up to `window`; else what is wrong,
// in `fault`.
bool FocusInView(HWND window, std::string& fault) {
    const HWND focus = GetFocus();
    if (focus != window && !IsChild(window, focus)) {
        fault = "the focus is not in the window";
        return false;
    }
    if (focus != window) {
        TWinControl* control = TWinControl::FindControl(focus);
        if (!control || !control->ShowsFocus()) {
            fault = "the focus is in " + (control ? ToUtf8(control->Name()) : std::string("a window")) +
                    ", which shows no focus";
            return false;
        }
    }
    if (!IsWindowVisible(focus)) {
        fault = "the focus is in a hidden window";
        return false;
    }
    RECT shown{};
    GetWindowRect(focus, &shown);
    for (HWND w = focus; w != window;) {
        w = GetParent(w);
        RECT client{};
        GetClientRect(w, &client);
        MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!IntersectRect(&shown, &shown, &client)) {
            fault = "the focus is in a window outside the visible area";
            return false;
        }
    }
    return true;
}

struct FocusKey {
    const char* name;
    WORD key;
    bool shift;
};

const FocusKey kFocusKeys[] = {
    {"Tab", VK_TAB, false},     {"Shift+Tab", VK_TAB, true}, {"Left", VK_LEFT, false},
    {"Right", VK_RIGHT, false}, {"Up", VK_UP, false},        {"Down", VK_DOWN, false},
};

// Presses the key again and again while it moves the focus to windows not yet
// visited (a cycle through the window ends it), checking after each press
// that the user sees the focus.
void PressThroughWindow(HWND window, const FocusKey& key) {
    constexpr int kMostPresses = 40;
    std::set<HWND> visited{GetFocus()};
    for (int press = 1; press <= kMostPresses; ++press) {
        if (key.shift)
            qvtest::PressKey(key.key, {VK_SHIFT});
        else
            qvtest::PressKey(key.key);
        std::string fault;
        EXPECT_TRUE(FocusInView(window, fault)) << fault << " after press " << press;
        if (!visited.insert(GetFocus()).second) return;
    }
}

const FocusKey kArrows[] = {
    {"Left", VK_LEFT, false}, {"Right", VK_RIGHT, false}, {"Up", VK_UP, false}, {"Down", VK_DOWN, false}};

constexpr int kMostStops = 40;

// Presses Tab through the window's cycle from the focus it shows with, and
// answers the stops in order, that one first.
std::vector<HWND> TabStops() {
    std::vector<HWND> stops{GetFocus()};
    for (int press = 1; press <= kMostStops; ++press) {
        qvtest::PressKey(VK_TAB);
        if (std::find(stops.begin(), stops.end(), GetFocus()) != stops.end()) break;
        stops.push_back(GetFocus());
    }
    return stops;
}

// From the stop with the focus, each arrow once, the focus put back on the
// stop before each: the user sees where each one leaves it.
void ArrowsFromStop(HWND window) {
    const HWND stop = GetFocus();
    TWinControl* control = TWinControl::FindControl(stop);
    ASSERT_TRUE(control);
    for (const FocusKey& key : kArrows) {
        SCOPED_TRACE(key.name);
        control->SetFocus();
        ASSERT_EQ(stop, GetFocus());
        qvtest::PressKey(key.key);
        std::string fault;
        EXPECT_TRUE(FocusInView(window, fault)) << fault << " from " << ToUtf8(control->Name());
    }
    control->SetFocus();
}

// A window of the program and how it shows and closes.
struct FocusCase {
    const char* name;  // a test's name: letters only
    // Shows a modal dialog and returns once its loop has ended, or opens a
    // child window of the main window.
    void (*show)();
    TForm* (*child)();  // the child window opened, or nullptr for a dialog
    bool escapeCloses;  // else the dialog closes as its close box does
    // The window's Tab stops in order from the focus it shows with, by the
    // names of their controls: every control a user needs, as the window
    // opens (an empty channel's fields wait for its receive frequency, the
    // password's new field for its check box; a radio group is one stop).
    std::vector<std::string> stops;
};

const FocusCase kFocusCases[] = {
    {"Read", [] { fMainFrm->RunCommand(kCmdReadRadio); }, nullptr, true, {"btnOk", "btnCancel"}},
    {"Write", [] { fMainFrm->RunCommand(kCmdWriteRadio); }, nullptr, true, {"btnOk", "btnCancel"}},
    {"Port", [] { fMainFrm->RunCommand(kCmdPort); }, nullptr, true, {"qxPort1", "btnOk", "btnCancel"}},
    {"Language", [] { fMainFrm->RunCommand(kCmdLanguage); }, nullptr, true, {"cbLanguage", "btnOk", "btnCancel"}},
    {"Model", [] { fMainFrm->RunCommand(kCmdModel); }, nullptr, true, {"cbCopmut", "cbPd", "btnOk", "btnCancel"}},
    {"About", [] { fMainFrm->RunCommand(kCmdAbout); }, nullptr, true, {"Memo1"}},
    {"TonePicker", [] { PickTone(fMainFrm); }, nullptr, true, {"rCTCSS", "gvCtcss"}},
    {"TestFrequency",
     [] { fMainFrm->RunCommand(kCmdTestFrequency); },
     nullptr,
     false,
     {"gvData", "btnOk", "btnCancel"}},
    {"EmbeddedMessage",
     [] { fMainFrm->RunCommand(kCmdEmbeddedMessage); },
     nullptr,
     false,
     {"edEMA", "edEMB", "btnOk", "btnCancel"}},
    {"ChannelTable",
     [] { fMainFrm->RunCommand(kCmdChannelTable); },
     []() -> TForm* { return fChInfo; },
     false,
     {"gvData"}},
    {"ChannelEditor",
     [] { fMainFrm->RunCommand(kCmdChannelEditor); },
     []() -> TForm* { return fBInfoEdit; },
     false,
     {"eRx", "sexd", "btnClose", "qxChInfo"}},
    {"FunctionSettings",
     [] { fMainFrm->RunCommand(kCmdFunctionSettings); },
     []() -> TForm* { return fBFunSet; },
     false,
     {"qxWaveof", "cbVoice", "qxScan", "qxAlt", "qxFM", "qxRevTx", "qxRate", "cbSQvelch", "cbMonikey", "cbTxTimeout",
      "chVoxFun", "cbVolLow", "cbVolhigh", "cbBeepTone", "btnCancel"}},
    {"RadioInformation",
     [] { fMainFrm->RunCommand(kCmdRadioInformation); },
     []() -> TForm* { return fInfoMsg; },
     false,
     {"qxModel", "qxFreq", "qxSerial", "qxRadioTime", "btnCancel"}},
    {"Password",
     [] { fMainFrm->RunCommand(kCmdPassword); },
     []() -> TForm* { return fPassWord; },
     false,
     {"qxoPasd", "cbNps", "btnCancel"}},
};

std::string FocusCaseName(const testing::TestParamInfo<FocusCase>& info) { return info.param.name; }

// The modal window that shows with the keyboard in it, or nullptr.
HWND ModalTakingKeys() {
    const HWND active = GetActiveWindow();
    if (!active || active == fMainFrm->Handle() || !IsWindowVisible(active)) return nullptr;
    const HWND focus = GetFocus();
    return focus == active || IsChild(active, focus) ? active : nullptr;
}

// Whether the child window comes up in front with the focus in it, within the bound.
bool ShownWithTheFocus(TForm* child) {
    return qvtest::PumpUntil([&] {
        return IsWindowVisible(child->Handle()) && fMainFrm->ActiveMDIChild() == child &&
               IsChild(child->Handle(), GetFocus());
    });
}

// Shows the case's dialog, acts on it once it takes the keys, then closes it
// as a user does (Escape, or the close box where Escape leaves it open): the
// dialog closes at once, with no message box.
void ActInModalDialog(const FocusCase& c, const std::function<void(HWND)>& act) {
    HWND dialog = nullptr;
    DialogDriver driver;
    driver
        .Then([&] { return (dialog = ModalTakingKeys()) != nullptr; },
              [&] {
                  act(dialog);
                  if (c.escapeCloses)
                      qvtest::RawKey(VK_ESCAPE);
                  else
                      PostMessageW(dialog, WM_CLOSE, 0, 0);
              })
        // Bounded by the driver: a dialog Escape leaves open is closed at its time-out.
        .Then([&] { return !IsWindowVisible(dialog); }, [] {});
    c.show();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() || driver.TimedOut(); }));
    EXPECT_FALSE(driver.TimedOut()) << (c.escapeCloses ? "Escape" : "the close box") << " left the dialog open";
    EXPECT_TRUE(driver.Answered().empty()) << "no message box";
}

class FocusKeysTest : public MainWindowTest, public testing::WithParamInterface<FocusCase> {
protected:
    // Each key from the focus the dialog shows with, then Escape or the
    // close box: the dialog closes at once.
    void InModalDialog(const FocusCase& c, const FocusKey& key) {
        ActInModalDialog(c, [&](HWND dialog) { PressThroughWindow(dialog, key); });
    }

    // Each key from the focus the child window opens with; the child is then
    // closed, so that the next key starts afresh.
    void InChildWindow(const FocusCase& c, const FocusKey& key) {
        const int before = fMainFrm->MDIChildCount();
        c.show();
        TForm* child = c.child();
        ASSERT_TRUE(child);
        ASSERT_TRUE(ShownWithTheFocus(child));
        PressThroughWindow(child->Handle(), key);
        const int open = fMainFrm->MDIChildCount();
        child->Close();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return fMainFrm->MDIChildCount() == std::min(before, open - 1); }));
    }
};

// Every stop of the window's Tab cycle shows the focus, the arrows from it
// leave the focus where the user sees it, and a dialog that Escape closes
// closes on it from that stop: the dialog is shown again for each stop.
TEST_P(FocusKeysTest, FromEveryStopTheArrowsShowTheFocusAndEscapeCloses) {
    Start();
    const FocusCase& c = GetParam();
    if (c.child) {
        c.show();
        TForm* child = c.child();
        ASSERT_TRUE(child);
        ASSERT_TRUE(ShownWithTheFocus(child));
        const std::vector<HWND> stops = TabStops();
        for (size_t at = 0; at < stops.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "stop " << at);
            TWinControl* stop = TWinControl::FindControl(stops[at]);
            ASSERT_TRUE(stop);
            stop->SetFocus();
            std::string fault;
            EXPECT_TRUE(FocusInView(child->Handle(), fault)) << fault;
            ArrowsFromStop(child->Handle());
        }
        return;
    }
    size_t stopCount = 1;
    for (size_t at = 0; at < stopCount; ++at) {
        SCOPED_TRACE(testing::Message() << "stop " << at);
        ActInModalDialog(c, [&](HWND dialog) {
            if (at == 0) stopCount = TabStops().size();
            const HWND first = GetFocus();
            TWinControl::FindControl(first)->SetFocus();
            for (size_t press = 0; press < at; ++press) qvtest::PressKey(VK_TAB);
            std::string fault;
            EXPECT_TRUE(FocusInView(dialog, fault)) << fault;
            ArrowsFromStop(dialog);
        });
    }
}

// The name of the control a stop belongs to: the window's own control, or the
// named control holding it (an editor's inner edit).
std::string StopName(HWND stop) {
    for (TWinControl* c = TWinControl::FindControl(stop); c; c = c->Parent())
        if (!c->Name().empty()) return ToUtf8(c->Name());
    return "?";
}

// The window's Tab stops in order, from the focus it shows with, are the
// controls a user needs, each once: a control left out (one said to show no
// focus, the page tabs of the channel editor) or one too many fails.
TEST_P(FocusKeysTest, TabStopsInOrderAreEveryControlAUserNeeds) {
    Start();
    const FocusCase& c = GetParam();
    std::vector<std::string> stops;
    const auto read = [&] {
        for (HWND stop : TabStops()) stops.push_back(StopName(stop));
    };
    if (c.child) {
        c.show();
        TForm* child = c.child();
        ASSERT_TRUE(child);
        ASSERT_TRUE(ShownWithTheFocus(child));
        read();
    } else {
        ActInModalDialog(c, [&](HWND) { read(); });
    }
    EXPECT_EQ(c.stops, stops);
}

TEST_P(FocusKeysTest, TheFocusStaysWhereTheUserSeesIt) {
    Start();
    const FocusCase& c = GetParam();
    for (const FocusKey& key : kFocusKeys) {
        SCOPED_TRACE(key.name);
        if (c.child)
            InChildWindow(c, key);
        else
            InModalDialog(c, key);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FocusKeysTest, testing::ValuesIn(kFocusCases), FocusCaseName);

}  // namespace
