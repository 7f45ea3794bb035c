// Start-up of the main window against a trivial Win32 window: the time from
// process creation to the window painted, and the working set at rest after it
// (painted, its queue empty), medians of 10 runs after a warm-up run.
// The program starts itself in each role:
//   start_benchmark            measures both and prints the figures
//   start_benchmark --main E   the program's start sequence (every area's unit
//                              start-up, the data module with its settings and
//                              language file, the main window with its port
//                              probes), shown and painted, then sets event E;
//                              at rest sets E_rest and waits for E_done
//   start_benchmark --plain E  one plain window, the same
// A slow start is measured however long it takes; a start that fails (the
// program cannot start, ends before its window is painted or does not end
// cleanly) ends the benchmark with its reason.
#include "framework/rtl/win32.h"
#include "benchmarks/timing.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/program_start.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"

namespace {

constexpr int kRuns = 10;
constexpr int kWarmUpRuns = 1;
// Only for a start that hangs: a start takes a second or two, some tens of
// seconds on a loaded machine, and is measured whatever it takes below this.
constexpr DWORD kHangMs = 10 * 60 * 1000;
// A role that fails in its own code says why on standard error and ends so.
constexpr int kRoleFailed = 3;

// Whether the window and every visible window inside it are shown and painted.
bool Painted(HWND window) {
    if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
    bool painted = true;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            if (!IsWindowVisible(child) || !GetUpdateRect(child, nullptr, FALSE)) return TRUE;
            *reinterpret_cast<bool*>(data) = false;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&painted));
    return painted;
}

// Handles messages until the window is shown and it and everything in it are
// painted, waiting for messages in between.
void PumpUntilPainted(HWND window) {
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (Painted(window)) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// Sets the measuring process's event: 0, or the error that stopped it.
DWORD Signal(const std::wstring& eventName) {
    const TKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()));
    if (!event || !SetEvent(event)) return GetLastError();
    return 0;
}

// Once painted: handles messages until none waits, says so with E_rest, then
// keeps handling them until the measuring process has read the working set
// and sets E_done. 0, or the error that stopped it.
DWORD RestUntilMeasured(const std::wstring& eventName) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const TKernelHandle done(OpenEventW(SYNCHRONIZE, FALSE, (eventName + L"_done").c_str()));
    if (!done) return GetLastError();
    if (const DWORD error = Signal(eventName + L"_rest")) return error;
    HANDLE waits[] = {done};
    while (MsgWaitForMultipleObjectsEx(1, waits, kHangMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}

int RunMain(const wchar_t* eventName) {
    try {
        InitializeUnits();
        Application->Initialize();
        CreateProgramForms();
        Application->MainForm()->Show();
        PumpUntilPainted(Application->MainForm()->Handle());
        DWORD error = Signal(eventName);
        if (!error) error = RestUntilMeasured(eventName);
        if (error) {
            std::fprintf(stderr, "could not signal the measuring process (error %lu)\n", error);
            return kRoleFailed;
        }
        // Leave without the exit questions.
        delete Application->MainForm();
        FinalizeUnits();
    } catch (const Exception& e) {
        std::fprintf(stderr, "start-up failed: %s\n", ToUtf8(e.Message()).c_str());
        return kRoleFailed;
    }
    return 0;
}

LRESULT CALLBACK PlainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        FillRect(paint.hdc, &paint.rcPaint, GetSysColorBrush(COLOR_WINDOW));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

int RunPlain(const wchar_t* eventName) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"PlainWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"PlainWindow", L"Plain", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800,
                                  600, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    UpdateWindow(window);
    PumpUntilPainted(window);
    DWORD error = Signal(eventName);
    if (!error) error = RestUntilMeasured(eventName);
    DestroyWindow(window);
    if (error) {
        std::fprintf(stderr, "could not signal the measuring process (error %lu)\n", error);
        return kRoleFailed;
    }
    return 0;
}

// What ended a process, for a reason given in words.
std::string ExitText(DWORD code) {
    char text[96];
    switch (code) {
    case kRoleFailed: return "it failed (its reason above)";
    case static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION):
        std::snprintf(text, sizeof text, "an access violation (0x%08lX)", static_cast<unsigned long>(code));
        return text;
    case static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW):
        std::snprintf(text, sizeof text, "a stack overflow (0x%08lX)", static_cast<unsigned long>(code));
        return text;
    default:
        std::snprintf(text, sizeof text, "exit code %lu (0x%08lX)", static_cast<unsigned long>(code),
                      static_cast<unsigned long>(code));
        return text;
    }
}

// One start: its time in milliseconds and working set at rest, or why it failed.
struct StartRun {
    double ms = 0;
    double workingSetMb = 0;
    std::string failure;  // empty when the start was measured
};

// A manual-reset event of this process named `name`.
TKernelHandle MakeEvent(const std::wstring& name) {
    return TKernelHandle(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
}

// Milliseconds from the creation of a process in `role` to its signal that its
// window is painted; then the process must end with status 0.
StartRun TimeStart(const wchar_t* role, int run) {
    StartRun result;
    const std::wstring eventName =
        L"QvStartBenchmark" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(run);
    const TKernelHandle painted = MakeEvent(eventName);
    const TKernelHandle rest = MakeEvent(eventName + L"_rest");
    const TKernelHandle done = MakeEvent(eventName + L"_done");
    if (!painted || !rest || !done) {
        result.failure = "could not create the event it signals (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + role + L" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        result.failure = "could not start the program (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    DWORD code = 0;
    // Waits for the role's signal `event`; true when it came, else the failure is
    // said ("<ended> <exit>" or "hung: <hung> within N s") and the role is ended.
    const auto awaitSignal = [&](HANDLE event, const char* ended, const char* hung) {
        HANDLE waits[] = {event, process};
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, kHangMs);
        if (which == WAIT_OBJECT_0) return true;
        if (which == WAIT_OBJECT_0 + 1) {
            GetExitCodeProcess(process, &code);
            result.failure = ended + ExitText(code);
        } else {
            TerminateProcess(process, 1);
            result.failure = std::string("hung: ") + hung + " within " + std::to_string(kHangMs / 1000) + " s";
        }
        return false;
    };
    const bool wasPainted = awaitSignal(painted, "ended before its window was painted: ", "its window was not painted");
    QueryPerformanceCounter(&end);
    if (!wasPainted) return result;
    result.ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    if (!awaitSignal(rest, "painted, then ended before it was at rest: ", "painted, then not at rest")) return result;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters);
    const DWORD readError = GetLastError();
    SetEvent(done);
    if (!read) {
        WaitForSingleObject(process, kHangMs);
        result.failure = "could not read its working set (error " + std::to_string(readError) + ")";
        return result;
    }
    result.workingSetMb = static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
    // The next start begins once this one has ended, so that two never overlap.
    if (WaitForSingleObject(process, kHangMs) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        result.failure = "hung: painted, then did not end within " + std::to_string(kHangMs / 1000) + " s";
        return result;
    }
    GetExitCodeProcess(process, &code);
    if (code != 0) result.failure = "painted, then ended with " + ExitText(code);
    return result;
}

int Measure() {
    std::vector<double> mainTimes, mainSets;
    std::vector<double> plainTimes, plainSets;
    // Alternating, so that a change of the machine's load reaches both.
    for (int run = 0; run < kWarmUpRuns + kRuns; ++run) {
        const StartRun main = TimeStart(L"--main", 2 * run);
        const StartRun plain = TimeStart(L"--plain", 2 * run + 1);
        for (const StartRun* start : {&main, &plain}) {
            if (start->failure.empty()) continue;
            std::printf("start %d of the %s failed: %s\n", run + 1, start == &main ? "main window" : "trivial window",
                        start->failure.c_str());
            return 1;
        }
        if (run < kWarmUpRuns) continue;
        mainTimes.push_back(main.ms);
        plainTimes.push_back(plain.ms);
        mainSets.push_back(main.workingSetMb);
        plainSets.push_back(plain.workingSetMb);
    }
    const double mainMedian = bench::Median(mainTimes);
    const double plainMedian = bench::Median(plainTimes);
    std::printf("process start to window painted, median of %d runs after %d warm-up run(s):\n", kRuns, kWarmUpRuns);
    std::printf("  main window      %8.1f ms (min %.1f, max %.1f)\n", mainMedian,
                *std::min_element(mainTimes.begin(), mainTimes.end()),
                *std::max_element(mainTimes.begin(), mainTimes.end()));
    std::printf("  trivial window   %8.1f ms (min %.1f, max %.1f)\n", plainMedian,
                *std::min_element(plainTimes.begin(), plainTimes.end()),
                *std::max_element(plainTimes.begin(), plainTimes.end()));
    std::printf("  ratio            %8.2f\n", mainMedian / plainMedian);
    const double mainSet = bench::Median(mainSets);
    const double plainSet = bench::Median(plainSets);
    std::printf("working set at rest (painted, queue empty), median of the same runs:\n");
    std::printf("  main window      %8.1f MB (min %.1f, max %.1f)\n", mainSet,
                *std::min_element(mainSets.begin(), mainSets.end()),
                *std::max_element(mainSets.begin(), mainSets.end()));
    std::printf("  trivial window   %8.1f MB (min %.1f, max %.1f)\n", plainSet,
                *std::min_element(plainSets.begin(), plainSets.end()),
                *std::max_element(plainSets.begin(), plainSets.end()));
    std::printf("  ratio            %8.2f\n", mainSet / plainSet);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // A fault ends a role at once with its code (no debugger is started), which the
    // measuring process reports.
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
    if (argc == 3 && std::wstring(argv[1]) == L"--main") return RunMain(argv[2]);
    if (argc == 3 && std::wstring(argv[1]) == L"--plain") return RunPlain(argv[2]);
    return Measure();
}
