// What a gradient rectangle costs the platform by the way its colours run through it: 20,000
// rectangles a pixel thin and as long as a 1,000 x 750 bitmap, their colours running along
// them or across, against filling the same rectangles with a brush (the baseline). Prints the
// nanoseconds each pixel took, best of five runs, and the ratio to the fill: the figures the
// metafile reader's drawing bound charges a gradient rectangle by (`metafile_records.cpp`).
#include "benchmarks/timing.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"

#include <cstdio>

namespace {

constexpr int kCount = 20000;
constexpr int kRuns = 5;
constexpr int kWidth = 1000, kHeight = 750;

}  // namespace

int main() {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(kWidth, kHeight);
    const HDC dc = bitmap.Canvas()->Handle();
    const TGdiObject<HBRUSH> brush(CreateSolidBrush(RGB(20, 160, 80)));
    const struct {
        const char* what;
        int width, height;
    } shapes[] = {{"rows 1,000 wide, 1 high", kWidth, 1}, {"columns 1 wide, 750 high", 1, kHeight}};
    std::printf("%d rectangles at %d x %d, ns a pixel (ratio to the fill)\n", kCount, kWidth, kHeight);
    for (const auto& shape : shapes) {
        const double pixels = double(kCount) * shape.width * shape.height;
        const double fill = bench::BestMilliseconds(kRuns, [&] {
            for (int i = 0; i < kCount; ++i) {
                const RECT r{0, 0, shape.width, shape.height};
                FillRect(dc, &r, brush);
            }
            GdiFlush();
        });
        std::printf("  %s: fill %.2f", shape.what, fill * 1e6 / pixels);
        for (const ULONG mode : {ULONG{GRADIENT_FILL_RECT_H}, ULONG{GRADIENT_FILL_RECT_V}}) {
            TRIVERTEX corners[2] = {{0, 0, 0xFF00, 0x1000, 0x8000, 0},
                                    {shape.width, shape.height, 0, 0xF000, 0x2000, 0}};
            GRADIENT_RECT rect{0, 1};
            const double gradient = bench::BestMilliseconds(kRuns, [&] {
                for (int i = 0; i < kCount; ++i) GdiGradientFill(dc, corners, 2, &rect, 1, mode);
                GdiFlush();
            });
            const bool along = (mode == GRADIENT_FILL_RECT_H) == (shape.width > shape.height);
            std::printf(", colours %s %.2f (%.1f)", along ? "along" : "across", gradient * 1e6 / pixels,
                        gradient / fill);
        }
        std::printf("\n");
    }
    return 0;
}
