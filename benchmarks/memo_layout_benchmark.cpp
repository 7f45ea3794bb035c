// Lays out and draws 10,000 memo lines of mixed length (one memo of 100 lines
// at a time, wrapped into 300 pixels and drawn at zoom 1), against measuring the
// same lines with GetTextExtentExPointW on a 600-dpi font alone; prints the
// median of five runs of each and their ratio.
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "framework/rtl/win32.h"
#include "benchmarks/timing.h"

#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "report/text/draw_text.h"

namespace {

constexpr int kLines = 10000;
constexpr int kPerMemo = 100;

std::vector<String> MakeLines() {
    std::vector<String> lines;
    std::minstd_rand random(7);  // the same lines on every run
    std::uniform_int_distribution<int> wordCount(1, 30);
    for (int k = 0; k < kLines; ++k) {
        const int words = wordCount(random);
        String line;
        for (int w = 0; w < words; ++w) {
            if (w) line += L' ';
            line += String(1 + (w * 7 + k) % 9, static_cast<WideChar>(L'a' + (w + k) % 26));
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

int main() {
    InitializeUnits();
    {
        const std::vector<String> lines = MakeLines();
        TFont font;
        font.SetName(L"DejaVu Sans");
        font.SetSize(10);
        TBitmap target;
        target.SetWidth(320);
        target.SetHeight(2000);

        const double layout = bench::MedianMilliseconds(5, [&] {
            TrpDrawText text;
            text.SetFont(&font);
            text.SetOptions(true, false, 0, true, false, false);
            text.SetGaps(2, 0, 0);
            const TRect rect(0, 0, 300, 2000);
            text.SetDimensions(rect, rect, 1, 1);
            for (int from = 0; from < kLines; from += kPerMemo) {
                text.SetText(std::vector<String>(lines.begin() + from, lines.begin() + from + kPerMemo));
                text.DrawTo(target.Canvas(), haLeft, vaTop);
            }
        });

        TBitmap probe;
        probe.SetWidth(1);
        probe.SetHeight(1);
        probe.Canvas()->Font()->SetName(L"DejaVu Sans");
        probe.Canvas()->Font()->SetHeight(-83);
        const HDC dc = probe.Canvas()->Handle();
        std::vector<int> extents;
        const double measure = bench::MedianMilliseconds(5, [&] {
            for (const String& line : lines) {
                extents.resize(line.size());
                SIZE size{};
                int fit = 0;
                GetTextExtentExPointW(dc, line.c_str(), static_cast<int>(line.size()), 0, &fit, extents.data(), &size);
            }
        });
        std::printf("memo layout and drawing of %d lines: %.1f ms\n", kLines, layout);
        std::printf("measuring the same lines at 600 dpi alone: %.1f ms\n", measure);
        std::printf("ratio: %.2f\n", layout / measure);
    }
    FinalizeUnits();
    return 0;
}
