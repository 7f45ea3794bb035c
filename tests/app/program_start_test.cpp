// The real program, started as a user starts it: its main window appears with
// the keys in the channel table, and it ends when that window is closed and
// the exit question answered.
#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/rtl/handles.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

// Bound on the program's start (a first Wine process in a fresh prefix is slow)
// and on its exit after its main window is closed.
constexpr DWORD kProgramStartMs = 30000;
constexpr DWORD kProgramExitMs = 10000;

// The started program; ends it should the test stop before it exits by itself.
class TStartedProgram {
public:
    explicit TStartedProgram(const std::wstring& path) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"\"" + path + L"\"";
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info))
            return;
        process_.Reset(info.hProcess);
        thread_.Reset(info.hThread);
        id_ = info.dwProcessId;
    }
    ~TStartedProgram() {
        if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    }
    TStartedProgram(const TStartedProgram&) = delete;
    TStartedProgram& operator=(const TStartedProgram&) = delete;

    bool Started() const { return static_cast<bool>(process_); }
    HANDLE Process() const { return process_; }
    DWORD Id() const { return id_; }

private:
    TKernelHandle process_;
    TKernelHandle thread_;
    DWORD id_ = 0;
};

// QV420.exe, found from this executable's folder as the build lays them out.
std::wstring ProgramPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + QV_PROGRAM_FROM_TESTS;
}

// The program and its language files copied into `folder`, as an installation
// of their own: the settings the program writes beside itself when it ends
// stay there, and the built program's next start (tools/run) is a first one.
std::wstring InstalledCopy(const qvtest::TempFolder& folder) {
    const std::wstring built = ProgramPath();
    const std::wstring builtDir = built.substr(0, built.find_last_of(L"\\/") + 1);
    for (const wchar_t* name : {L"Chinese.Ini", L"English.Ini"})
        if (!CopyFileW((builtDir + name).c_str(), folder.File(name).c_str(), FALSE)) return std::wstring();
    const std::wstring copy = folder.File(L"QV420.exe");
    return CopyFileW(built.c_str(), copy.c_str(), FALSE) ? copy : std::wstring();
}

// The visible top-level window of process `id` titled `title` (any title when
// `title` is nullptr) of window class `className` (any when nullptr), or nullptr.
HWND FindProgramWindow(DWORD id, const wchar_t* title, const wchar_t* className = nullptr) {
    struct Search {
        DWORD id;
        const wchar_t* title;
        const wchar_t* className;
        HWND found;
    } search{id, title, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[64] = {};
            GetWindowTextW(window, text, 64);
            wchar_t windowClass[64] = {};
            GetClassNameW(window, windowClass, 64);
            if (owner == s.id && IsWindowVisible(window) && (!s.title || std::wstring(text) == s.title) &&
                (!s.className || std::wstring(windowClass) == s.className)) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The command tree of the program's main window: the native tree view inside
// its tree control, whose window class is named for the inner control's class.
HWND CommandTree(HWND window) {
    HWND tree = nullptr;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            wchar_t windowClass[64] = {};
            GetClassNameW(child, windowClass, 64);
            if (std::wstring(windowClass) != L"TqxCustomInnerTreeView") return TRUE;
            *reinterpret_cast<HWND*>(parameter) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tree));
    return tree;
}

HTREEITEM TreeItem(HWND tree, WPARAM relation, HTREEITEM from = nullptr) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

TEST(ProgramStartTest, ShowsItsMainWindowAndEndsWhenItCloses) {
    ASSERT_NE(GetFileAttributesW(ProgramPath().c_str()), INVALID_FILE_ATTRIBUTES) << "no program at the expected place";
    const qvtest::TempFolder folder;
    const std::wstring path = InstalledCopy(folder);
    ASSERT_FALSE(path.empty()) << "the program could not be copied: " << GetLastError();
    TStartedProgram program(path);
    ASSERT_TRUE(program.Started()) << "CreateProcess failed: " << GetLastError();

    HWND window = nullptr;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return (window = FindProgramWindow(program.Id(), L"QV-420")) != nullptr; },
                                  kProgramStartMs))
        << "no visible window titled QV-420 within " << kProgramStartMs << " ms";
    RECT bounds{};
    GetWindowRect(window, &bounds);
    EXPECT_GT(bounds.right - bounds.left, 0);
    EXPECT_GT(bounds.bottom - bounds.top, 0);
    // Shown maximised, as its form says, whatever show state the launcher gave.
    EXPECT_TRUE(IsZoomed(window));

    // The channel table has the keys: Down goes to channel 2, and the command
    // tree selects its node (the second under "Channel Information").
    HWND tree = nullptr;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return (tree = CommandTree(window)) != nullptr; }, kProgramStartMs));
    const HTREEITEM channels = TreeItem(tree, TVGN_NEXT, TreeItem(tree, TVGN_CHILD, TreeItem(tree, TVGN_ROOT)));
    const HTREEITEM channelTwo = TreeItem(tree, TVGN_NEXT, TreeItem(tree, TVGN_CHILD, channels));
    ASSERT_NE(nullptr, channelTwo);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == window; })) << "not in front at start";
    qvtest::RawKey(VK_DOWN);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return TreeItem(tree, TVGN_CARET) == channelTwo; }))
        << "Down did not reach channel 2";

    // Closing asks whether to leave; Yes ends the program (a new image has
    // nothing to save).
    PostMessageW(window, WM_CLOSE, 0, 0);
    HWND question = nullptr;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return (question = FindProgramWindow(program.Id(), nullptr, L"#32770")); },
                                  kProgramExitMs))
        << "no exit question";
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(question, IDYES)));
    ASSERT_EQ(WaitForSingleObject(program.Process(), kProgramExitMs), WAIT_OBJECT_0)
        << "the program did not end after its main window closed";
    DWORD exitCode = 1;
    GetExitCodeProcess(program.Process(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    // Its settings are kept beside it, in the copy's folder.
    EXPECT_TRUE(folder.Exists(L"SysInfo.Ini"));
}

}  // namespace
