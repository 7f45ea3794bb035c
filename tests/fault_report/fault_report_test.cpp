// A test program that faults ends at once: the fault's code, address and stack
// on standard error, the code as its status. The test runs this program again
// as a child made to fault in each way below and reads what it wrote.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"

namespace {

constexpr wchar_t kFaultVariable[] = L"QV_TEST_FAULT";
// Bound on the child's whole run: a Wine process start and the units' start-up.
// A child that waited for a debugger would pass it.
constexpr DWORD kChildRunMs = 30000;
// More than the few instructions of FaultFrom, so that its return address lies
// within this many bytes of its start.
constexpr std::uintptr_t kFaultFromBytes = 128;

volatile std::uintptr_t lowAddress = 16;
volatile int afterFault = 0;
// Bytes in read-only data, never code: calling them is how a call through a
// freed object ends.
const unsigned char notCode[16] = {0xC3};

__attribute__((noinline)) void WriteLowAddress() { *reinterpret_cast<volatile int*>(lowAddress) = 1; }

__attribute__((noinline)) void CallData() {
    void (*volatile function)() = reinterpret_cast<void (*)()>(reinterpret_cast<std::uintptr_t>(notCode));
    function();
}

LRESULT CALLBACK FaultingWindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    if (AMessage == WM_USER) WriteLowAddress();
    return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

// A window procedure faulting in a message sent to it.
__attribute__((noinline)) void FaultInWindowProc() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FaultingWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QvFaultingWindow";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(0, L"QvFaultingWindow", L"", 0, 0, 0, 10, 10, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) std::fprintf(stderr, "no window to fault in: error %lu\n", GetLastError());
    SendMessageW(window, WM_USER, 0, 0);
}

// The frame the report must show below the faulting one.
__attribute__((noinline)) void FaultFrom(void (*AFault)()) {
    AFault();
    afterFault = 1;
}

struct FaultCase {
    const wchar_t* name;
    const char* access;  // what the report says was done at the address
    void (*fault)();
    bool onThread;
};

const FaultCase kCases[] = {
    {L"write", "writing address 0x0000000000000010", WriteLowAddress, false},
    {L"call", "executing address", CallData, false},
    {L"thread", "writing address 0x0000000000000010", WriteLowAddress, true},
    {L"window", "writing address 0x0000000000000010", FaultInWindowProc, false},
};

std::uintptr_t ModuleOffset(const void* AAddress) {
    return reinterpret_cast<std::uintptr_t>(AAddress) - reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
}

struct ChildRun {
    bool ended = false;
    DWORD exitCode = 0;
    std::string report;  // its standard error
};

// Runs this program as the child faulting as AName.
ChildRun RunFaultingChild(const wchar_t* AName) {
    ChildRun run;
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self, length) + L"\" --gtest_filter=FaultReportTest.*";
    EXPECT_TRUE(SetEnvironmentVariableW(kFaultVariable, AName));
    TScopeExit unset([] { SetEnvironmentVariableW(kFaultVariable, nullptr); });

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherited, 0));
    const TKernelHandle reading(readEnd);
    TKernelHandle writing(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const TKernelHandle nothing(
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nothing;
    startup.hStdError = writing;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
        return run;
    }
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    writing.Reset();
    run.ended = WaitForSingleObject(process, kChildRunMs) == WAIT_OBJECT_0;
    if (!run.ended) TerminateProcess(process, 1);
    GetExitCodeProcess(process, &run.exitCode);
    // What the child wrote is in the pipe now; a debugger it started may hold the
    // pipe open, so only what is there is read.
    DWORD available = 0;
    while (PeekNamedPipe(reading, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        std::string part(available, '\0');
        DWORD read = 0;
        if (!ReadFile(reading, part.data(), available, &read, nullptr) || read == 0) break;
        run.report.append(part, 0, read);
    }
    return run;
}

TEST(FaultReportTest, AFaultEndsTheProgramWithItsCodeAndStack) {
    wchar_t wanted[16] = {};
    if (GetEnvironmentVariableW(kFaultVariable, wanted, 16) > 0) {
        // The child: fault as asked.
        for (const FaultCase& c : kCases) {
            if (std::wstring(wanted) != c.name) continue;
            if (c.onThread)
                std::thread([&c] { FaultFrom(c.fault); }).join();
            else
                FaultFrom(c.fault);
        }
        // Its standard output is not read: the parent reads why here.
        std::fputs("the child did not fault\n", stderr);
        FAIL() << "the child did not fault";
    }

    const std::uintptr_t caller = ModuleOffset(reinterpret_cast<const void*>(&FaultFrom));
    // "#1 fault_report_tests.exe+0x1a2b3 (0x14001a2b3)"
    const std::regex frame(R"(#(\d+) fault_report_tests\.exe\+0x([0-9a-f]+) \(0x[0-9a-f]+\))");
    for (const FaultCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ChildRun run = RunFaultingChild(c.name);
        ASSERT_TRUE(run.ended) << "the child did not end within " << kChildRunMs << " ms\n" << run.report;
        const std::string& report = run.report;
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << std::hex << run.exitCode;
        EXPECT_NE(report.find("fault: access violation 0xc0000005 at fault_report_tests.exe+0x"), std::string::npos)
            << report;
        EXPECT_NE(report.find(c.access), std::string::npos) << report;
        // The frames go on below the fault to the function that called the faulting one.
        bool callerShown = false;
        for (std::sregex_iterator it(report.begin(), report.end(), frame), end; it != end; ++it) {
            const std::uintptr_t offset = std::stoull((*it)[2].str(), nullptr, 16);
            if (offset > caller && offset < caller + kFaultFromBytes && (*it)[1].str() != "0") callerShown = true;
        }
        EXPECT_TRUE(callerShown) << "no frame in FaultFrom (+0x" << std::hex << caller << ")\n" << report;
    }
}

}  // namespace
