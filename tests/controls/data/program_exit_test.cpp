// A program that started the units and leaves main without stopping them (as
// the data controller benchmarks did) ends cleanly: the areas' process-wide
// objects (the default editor repository, the list of editor properties) must
// not be freed in static destruction order, one after another it still uses.
// The test runs this executable again as the child that leaves so.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"

namespace {

constexpr wchar_t kChildVariable[] = L"QV_TEST_EXIT_CHILD";
// Bound on the child's whole run: a Wine process start and the units' start-up.
constexpr DWORD kChildRunMs = 30000;

TEST(ProgramExitTest, LeavingWithUnitsStartedEndsCleanly) {
    // The child: the test main started the units; exit without FinalizeUnits.
    // A fault ends it at once with the fault's code (as in every test program).
    if (GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0) std::exit(0);

    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_GT(length, 0u);
    std::wstring commandLine =
        L"\"" + std::wstring(self, length) + L"\" --gtest_filter=ProgramExitTest.* --gtest_brief=1";
    ASSERT_TRUE(SetEnvironmentVariableW(kChildVariable, L"1"));
    TScopeExit unset([] { SetEnvironmentVariableW(kChildVariable, nullptr); });
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        << "CreateProcess failed: " << GetLastError();
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    TScopeExit end([&] {
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
    });

    ASSERT_EQ(WaitForSingleObject(process, kChildRunMs), WAIT_OBJECT_0) << "the child did not end";
    DWORD exitCode = 1;
    GetExitCodeProcess(process, &exitCode);
    EXPECT_EQ(exitCode, 0u) << "exit code 0x" << std::hex << exitCode;
}

}  // namespace
