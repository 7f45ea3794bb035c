// The channel table in the main window as the program shows it: after opening
// an image file of 16 channels in use, the median time of LoadAllRows and of a
// full repaint of the table's grid, against the repaint of a window of the same
// size that only fills its background, measured in the same run.
#include "framework/rtl/win32.h"
#include "benchmarks/window_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/channel_codec.h"
#include "app/channel_table.h"
#include "app/image_file.h"
#include "app/program_start.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "grid/cell_grid.h"

namespace {

constexpr int kRuns = 41;

// A window that paints its background and nothing else.
class TPlainBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
    }
};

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

}  // namespace

int wmain() {
    InitializeUnits();
    Application->Initialize();
    CreateProgramForms();
    Application->MainForm()->Show();
    bench::PumpMessages();

    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const String file = String(folder) + L"channel_table_benchmark.dat";
    FillChannels();
    if (!SaveImageFile(file) || !OpenImageFile(file) || !fChInfo) {
        std::printf("channel table benchmark: the image file could not be saved and opened\n");
        return 1;
    }
    DeleteFileW(file.c_str());
    bench::PumpMessages();

    TCellGrid* grid = fChInfo->gvData;
    const double loadMs = bench::MedianMilliseconds(kRuns, [] { fChInfo->LoadAllRows(); });
    const double tableMs = bench::MedianRepaintMilliseconds(grid->Handle(), kRuns);
    const TRect bounds = grid->BoundsRect();
    auto* plain = new TPlainBox(fChInfo);
    plain->SetParent(fChInfo);
    plain->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    plain->SetDoubleBuffered(true);
    grid->Hide();
    bench::PumpMessages();
    const double plainMs = bench::MedianRepaintMilliseconds(plain->Handle(), kRuns);
    std::printf("LoadAllRows after Open            %7.3f ms   (16 channels in use, median of %d)\n", loadMs, kRuns);
    std::printf("channel table full repaint        %7.2f ms   plain window %6.2f ms   (%d x %d pixels, median of %d)\n",
                tableMs, plainMs, bounds.Width(), bounds.Height(), kRuns);

    // Leave without the exit questions.
    delete Application->MainForm();
    FinalizeUnits();
    return 0;
}
