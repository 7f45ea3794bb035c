// Printing the radio image in the main window as the program shows it, with
// all 16 channels in use: preparing the report (record sets filled, then the
// report run) against filling the two record sets alone; and Print Preview
// (command 8) from the command to the first page painted in its window,
// against the preview window of an empty report to its first page painted.
// Both with the information and function windows closed, as at start, and
// open. Medians of runs made in the same process.
#include "framework/rtl/win32.h"
#include "benchmarks/window_timing.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/channel_codec.h"
#include "app/channel_table.h"
#include "app/main_data.h"
#include "app/main_frame.h"
#include "app/print_image.h"
#include "app/program_start.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/prepared/preview_pages.h"
#include "report/preview/preview.h"
#include "report/preview/preview_form.h"

namespace {

constexpr int kPrepareRuns = 5;
constexpr int kPreviewRuns = 5;
// A preview not painted by then is closed and the run counts as failed.
constexpr auto kPreviewBound = std::chrono::seconds(20);

using Clock = std::chrono::steady_clock;

// Every channel in use, with tones and mixed switches.
void FillChannels() {
    const wchar_t* const tones[] = {L"67.0", L"D023N", L"250.3", L"D754I", L""};
    for (int channel = 1; channel <= 16; ++channel) {
        StoreChannelField(channel, cfRxFrequency, FormatFrequency(450.0125 + channel * 0.5));
        StoreChannelField(channel, cfTxFrequency, FormatFrequency(455.0125 + channel * 0.5));
        StoreChannelField(channel, cfDecodeTone, tones[channel % 5]);
        StoreChannelField(channel, cfEncodeTone, tones[(channel + 2) % 5]);
        for (int bit = 0; bit < 7; ++bit)
            StoreChannelField(channel, cfFirstBit + bit, (channel >> bit) & 1 ? L"1" : L"0");
    }
}

// Watches the preview window a report opens: once its page view has painted
// with a prepared page, the time is taken and the window is closed.
struct PaintWatch {
    TrpReport* report = nullptr;
    HWND view = nullptr;
    WNDPROC original = nullptr;
    Clock::time_point start, painted;
    bool runEnded = false;
    bool done = false;
};
PaintWatch watch;

// The end of a run: a report of no pages is painted once it ran.
class TRunWatch : public TObject {
public:
    void Stopped(TrpReport*, TrpProgressType ProgressType, Integer) {
        if (ProgressType == ptRunning) watch.runEnded = true;
    }
};
TRunWatch runWatch;

TrpPreviewWorkspace* PageView(TrpPreview* preview) {
    for (int i = 0; i < preview->ControlCount(); ++i)
        if (auto* view = dynamic_cast<TrpPreviewWorkspace*>(preview->Controls(i))) return view;
    return nullptr;
}

LRESULT CALLBACK WatchedViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(watch.original, window, message, wParam, lParam);
    if (message == WM_PAINT && !watch.done) {
        auto* form = dynamic_cast<TrpPreviewForm*>(watch.report->PreviewForm());
        TrpPreview* preview = form ? form->Preview() : nullptr;
        if (preview && (preview->PageCount() > 0 || watch.runEnded) && !preview->Locked()) {
            GdiFlush();
            watch.painted = Clock::now();
            watch.done = true;
            PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
        }
    }
    return result;
}

// Inside the window's modal loop: puts the watch on the page view as soon as
// the window exists (the pages are prepared 50 ms after it opened).
void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD) {
    auto* form = dynamic_cast<TrpPreviewForm*>(watch.report->PreviewForm());
    if (form && !watch.done && Clock::now() - watch.start > kPreviewBound) PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    if (watch.view || !form) return;
    TrpPreviewWorkspace* view = PageView(form->Preview());
    if (!view || !view->HandleAllocated()) return;
    watch.view = view->Handle();
    watch.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(watch.view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchedViewProc)));
}

// Milliseconds from `open` being called to the first page painted in the
// preview window of `report` that it opens (and that the watch closes).
double MillisecondsToFirstPage(TrpReport* report, const std::function<void()>& open) {
    watch = PaintWatch();
    watch.report = report;
    report->OnProgressStop = TrpProgressEvent(&runWatch, &TRunWatch::Stopped);
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, &WatchTick);
    watch.start = Clock::now();
    open();
    KillTimer(nullptr, timer);
    bench::PumpMessages();
    if (!watch.done) return -1;
    return std::chrono::duration<double, std::milli>(watch.painted - watch.start).count();
}

}  // namespace

int wmain() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    InitializeUnits();
    Application->Initialize();
    CreateProgramForms();
    Application->MainForm()->Show();
    bench::PumpMessages();
    FillChannels();
    if (!fChInfo) {
        std::printf("print image benchmark: no channel table\n");
        return 1;
    }
    fChInfo->LoadAllRows();
    bench::PumpMessages();

    TrpReport* report = fMaindb->rpReport;
    if (!PrepareImageReport()) {
        std::printf("print image benchmark: the report did not prepare\n");
        return 1;
    }
    const Integer pages = report->PreviewPages()->PageCount();
    auto* frame = static_cast<TfMainFrm*>(Application->MainForm());
    std::printf("full image (16 channels, %d pages), medians of %d:\n", static_cast<int>(pages), kPrepareRuns);

    // An empty report: one page of no bands, over no data.
    TrpReport empty(nullptr);
    auto* page = new TrpReportPage(&empty);
    page->SetName(L"Page1");
    page->SetPaperSize(1);
    // As at start, the information and function windows closed (made hidden
    // for the moment), then with both open.
    for (bool open : {false, true}) {
        if (open) {
            frame->RunCommand(kCmdRadioInformation);
            frame->RunCommand(kCmdFunctionSettings);
            bench::PumpMessages();
        }
        const double fillMs = bench::MedianMilliseconds(kPrepareRuns, [] { FillPrintRecords(); });
        const double prepareMs = bench::MedianMilliseconds(kPrepareRuns, [] { PrepareImageReport(); });
        std::vector<double> command, baseline;
        for (int run = 0; run < kPreviewRuns; ++run) {
            command.push_back(MillisecondsToFirstPage(report, [frame] { frame->RunCommand(kCmdPrintPreview); }));
            baseline.push_back(MillisecondsToFirstPage(&empty, [&empty] { empty.ShowReport(true); }));
            if (command.back() < 0 || baseline.back() < 0) {
                std::printf("print image benchmark: a preview closed before its first page was painted\n");
                return 1;
            }
        }
        const double commandMs = bench::Median(command), baselineMs = bench::Median(baseline);
        std::printf("  %s:\n", open ? "windows open" : "information and function windows closed");
        std::printf("    filling the record sets alone                      %9.2f ms\n", fillMs);
        std::printf(
            "    preparing the report                               %9.2f ms   (filling included; aim under 100 ms)\n",
            prepareMs);
        std::printf("    ratio                                              %9.2f\n",
                    fillMs > 0 ? prepareMs / fillMs : 0.0);
        std::printf("    Print Preview (command 8) to the first page painted %8.1f ms\n", commandMs);
        std::printf("    preview of an empty report to its page painted     %9.1f ms   (medians of %d)\n", baselineMs,
                    kPreviewRuns);
        std::printf("    ratio                                              %9.2f   (aim within 2)\n",
                    baselineMs > 0 ? commandMs / baselineMs : 0.0);
    }
    std::printf("(both previews wait the 50 ms the preview window is open before it prepares)\n");

    // Leave without the exit questions.
    delete Application->MainForm();
    FinalizeUnits();
    return 0;
}
