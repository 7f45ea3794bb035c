// The main window under a window manager (the Managed* suites run with openbox,
// tools/wine-run --window-manager): what the window manager does to the
// program's windows, asked of it and clicked through it as the user does, with
// the host's X tools (xdotool, xprop).
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/function_settings.h"
#include "app/main_frame.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_support.h"

namespace {

using qvtest::DialogDriver;

// A host command lasts as long as starting a small X client: well under this.
constexpr DWORD kHostCommandMs = 10000;

// The host's name of a file of the program: Wine's own function.
std::string HostPath(const std::wstring& path) {
    using TUnixName = char*(CDECL*)(const wchar_t*);
    static const auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* name = unixName(path.c_str());
    std::string result = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs a shell command of the host on the run's display and returns its exit
// status, or -1 when it did not end in time. Wine starts a host program without
// a handle to wait on: the command leaves its status in a file.
int HostCommand(const std::string& command) {
    static int count = 0;
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring base = folder + std::wstring(L"qv-host-") + std::to_wstring(++count);
    const std::string hostBase = HostPath(base);
    {
        // Line feeds only: the host's shell reads a carriage return as part of a word.
        std::ofstream script((base + L".sh").c_str(), std::ios::binary);
        script << "export PATH=/usr/bin:/bin\n"
               << command << "\n"
               << "echo $? >>'" << hostBase << ".status'\n";
    }
    const std::wstring status = base + L".status";
    std::ofstream(status.c_str()).close();
    const std::string hostScript = hostBase + ".sh";
    std::wstring line = L"sh \"" + std::wstring(hostScript.begin(), hostScript.end()) + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return -1;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    int result = -1;
    if (!qvtest::PumpUntil([&] { return bool(std::ifstream(status.c_str()) >> result); }, kHostCommandMs)) return -1;
    DeleteFileW(status.c_str());
    DeleteFileW((base + L".sh").c_str());
    return result;
}

// The X window Wine shows a top-level window in.
std::string XWindow(HWND window) {
    return std::to_string(reinterpret_cast<UINT_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

bool XState(HWND window, const char* state) {
    return HostCommand("xprop -id " + XWindow(window) + " WM_STATE | grep -q 'window state: " + state + "'") == 0;
}

class ManagedWindowTest : public MainWindowTest {};

// The window manager minimises a modal window whose frame has no minimise box
// (the about window; the tone picker, the port and model dialogs are alike):
// a click on the main window, which the modal window holds disabled, brings it
// back in front, and the program goes on.
TEST_F(ManagedWindowTest, AClickOnTheMainWindowBringsBackTheMinimisedModalWindow) {
    Start();
    HWND modal = nullptr;
    bool back = false;
    DialogDriver driver(2 * kHostCommandMs);
    driver
        // Once the window manager shows it.
        .Then([&] { return (modal = qvtest::FindThreadWindow(L"TfFrmAbout")) != nullptr && XState(modal, "Normal"); },
              [&] { HostCommand("xdotool windowminimize " + XWindow(modal)); })
        .Then([&] { return XState(modal, "Iconic"); },
              [&] {
                  // The status bar of the main window, clicked through the window manager.
                  RECT bar{};
                  GetWindowRect(fMainFrm->MainBar->Handle(), &bar);
                  HostCommand("xdotool mousemove " + std::to_string((bar.left + bar.right) / 2) + " " +
                              std::to_string((bar.top + bar.bottom) / 2) + " click 1");
              })
        .Then([&] { return XState(modal, "Normal"); },
              [&] {
                  back = GetForegroundWindow() == modal;
                  PostMessageW(modal, WM_CLOSE, 0, 0);
              });
    fMainFrm->RunCommand(kCmdAbout);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(back);
}

// A value its check refuses (a VOX level beyond 9) waits in a window of the
// program when the window manager minimises the whole program. Closing it then,
// as a task bar does (the system command Close), stops at the value: the
// program comes back restored with the focus in the field and the reason shown
// once, and goes on.
TEST_F(ManagedWindowTest, ARefusedValueBringsBackTheMinimisedProgram) {
    Start();
    DoubleClickNode(fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(2));
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet != nullptr; }));
    TqxCheckBox* vox = fBFunSet->chVoxFun;
    qvtest::ClickAt(vox->Handle(), 6, vox->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet->Panel1->Enabled(); }));
    TqxSpinEdit* level = fBFunSet->seVoxLevel;
    qvtest::ClickAt(level->Handle(), 8, level->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return level->Focused(); }));
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(L"12");
    const HWND main = fMainFrm->Handle();
    ASSERT_EQ(0, HostCommand("xdotool windowminimize " + XWindow(main)));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsIconic(main) && XState(main, "Iconic"); }, kHostCommandMs));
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

}  // namespace
