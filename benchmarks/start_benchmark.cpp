// Start-up of the main window against a trivial Win32 window: the time from
// process creation to the window painted, median of 10 runs after a warm-up run.
// The program starts itself in each role:
//   start_benchmark            measures both and prints the figures
//   start_benchmark --main E   the program's start sequence (every area's unit
//                              start-up, the data module with its settings and
//                              language file, the main window with its port
//                              probes), shown and painted, then sets event E
//   start_benchmark --plain E  one plain window, shown and painted, then sets E
#include "framework/rtl/win32.h"
#include "benchmarks/timing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/program_start.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"

namespace {

constexpr int kRuns = 10;
constexpr int kWarmUpRuns = 1;
constexpr DWORD kRunBoundMs = 60000;

// Handles every message until no window of the thread waits to be painted.
void PumpUntilPainted() {
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!(GetQueueStatus(QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE) & 0xFFFF0000u)) return;
    }
}

void Signal(const wchar_t* eventName) {
    const TKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName));
    if (event) SetEvent(event);
}

int RunMain(const wchar_t* eventName) {
    InitializeUnits();
    Application->Initialize();
    CreateProgramForms();
    Application->MainForm()->Show();
    PumpUntilPainted();
    Signal(eventName);
    // Leave without the exit questions.
    delete Application->MainForm();
    FinalizeUnits();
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
    PumpUntilPainted();
    Signal(eventName);
    DestroyWindow(window);
    return 0;
}

// Milliseconds from the creation of a process in `role` to its signal.
double TimeStart(const wchar_t* role, int run) {
    const std::wstring eventName =
        L"QvStartBenchmark" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(run);
    const TKernelHandle painted(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + role + L" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return -1;
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    HANDLE waits[] = {painted, process};
    const DWORD which = WaitForMultipleObjects(2, waits, FALSE, kRunBoundMs);
    QueryPerformanceCounter(&end);
    WaitForSingleObject(process, kRunBoundMs);
    if (which != WAIT_OBJECT_0) return -1;
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int Measure() {
    std::vector<double> mainTimes;
    std::vector<double> plainTimes;
    // Alternating, so that a change of the machine's load reaches both.
    for (int run = 0; run < kWarmUpRuns + kRuns; ++run) {
        const double main = TimeStart(L"--main", 2 * run);
        const double plain = TimeStart(L"--plain", 2 * run + 1);
        if (main < 0 || plain < 0) {
            std::printf("a start failed or did not paint within %lu ms\n", static_cast<unsigned long>(kRunBoundMs));
            return 1;
        }
        if (run < kWarmUpRuns) continue;
        mainTimes.push_back(main);
        plainTimes.push_back(plain);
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
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--main") return RunMain(argv[2]);
    if (argc == 3 && std::wstring(argv[1]) == L"--plain") return RunPlain(argv[2]);
    return Measure();
}
