// Full repaints of the grid on the display: a 17 x 17 grid filled like the
// channel table, and a 100 x 1000 grid scrolled to its middle. Each figure is
// the median of the runs; the baseline is the repaint of a window of the same
// size that only fills its background, measured in the same run.
#include "benchmarks/window_timing.h"
#include "framework/rtl/units.h"
#include "framework/vcl/forms.h"
#include "grid/cell_grid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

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

TForm* NewForm(int width, int height) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBounds(0, 0, width + 40, height + 60);
    return form;
}

void Report(const char* name, int width, int height, const std::function<void(TForm*, TCustomCellGrid*)>& fill) {
    TForm* form = NewForm(width, height);
    auto* grid = new TCustomCellGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, width, height);
    auto* plain = new TPlainBox(form);
    plain->SetParent(form);
    plain->SetBounds(0, 0, width, height);
    plain->SetDoubleBuffered(true);
    plain->Hide();
    fill(form, grid);
    form->Show();
    bench::PumpMessages();
    const double gridMs = bench::MedianRepaintMilliseconds(grid->Handle(), kRuns);
    grid->Hide();
    plain->Show();
    bench::PumpMessages();
    const double plainMs = bench::MedianRepaintMilliseconds(plain->Handle(), kRuns);
    std::printf("%-34s grid %7.2f ms   plain window %6.2f ms   (%d x %d pixels, median of %d)\n", name, gridMs, plainMs,
                width, height, kRuns);
    delete form;
}

}  // namespace

int main() {
    InitializeUnits();
    Report("17 x 17, channel table", 1100, 480, [](TForm*, TCustomCellGrid* grid) {
        grid->SetColCount(17);
        grid->SetRowCount(17);
        grid->SetDefaultColWidth(62);
        grid->SetDefaultRowHeight(24);
        grid->SetColWidths(0, 40);
        grid->SetAutoUpdate(false);
        grid->SetCellAlignMode(TAlignMode::taCenter);
        for (Integer col = 1; col < 17; ++col)
            for (Integer row = 1; row < 17; ++row) grid->SetForeText(col, row, L"462.56250");
        grid->SetAllCellProp(cpDataStyle, dsNumber);
        grid->SetRangeCellProp(TRect(1, 1, 1, 16), cpColor, clBtnFace);
        grid->SetAutoUpdate(true);
    });
    Report("100 x 1000, scrolled to the middle", 1000, 700, [](TForm*, TCustomCellGrid* grid) {
        grid->SetColCount(100);
        grid->SetRowCount(1000);
        grid->SetAutoUpdate(false);
        for (Integer col = 40; col < 70; ++col)
            for (Integer row = 490; row < 530; ++row) grid->SetForeText(col, row, std::to_wstring(col * row));
        grid->SetAutoUpdate(true);
        grid->SetScrollOrigin(50, 500);
    });
    FinalizeUnits();
    return 0;
}
