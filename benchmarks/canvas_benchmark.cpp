// Drawing through TCanvas against the same drawing through GDI directly:
// 10,000 text runs and 10,000 rectangles into a 32-bit bitmap, best of five
// runs each, on the bitmap's own canvas, on a borrowed context and (text) on a
// context attached through TCanvasContextScope. Prints the times and the
// ratios canvas / GDI.
#include "benchmarks/timing.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kCount = 10000;
constexpr int kRuns = 5;
constexpr int kSize = 600;
const wchar_t kText[] = L"Channel 16: 462.56250 MHz";

double BestOf(const std::function<void()>& work) {
    return bench::BestMilliseconds(kRuns, [&] {
        work();
        GdiFlush();
    });
}

int X(int i) { return (i * 37) % (kSize - 200); }
int Y(int i) { return (i * 53) % (kSize - 20); }

}  // namespace

int main() {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(kSize, kSize);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName(L"Arial");
    canvas->Font()->SetSize(9);
    canvas->Font()->SetColor(clBlack);
    canvas->Pen()->SetColor(clNavy);

    // The same drawing on a memory context of its own, set up once by hand.
    TBitmap rawTarget;
    rawTarget.SetPixelFormat(pf32bit);
    rawTarget.SetSize(kSize, kSize);
    const TGdiObject<HBITMAP> rawBitmap(rawTarget.ReleaseHandle());
    LOGFONTW logFont{};
    logFont.lfHeight = canvas->Font()->Height();
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(logFont.lfFaceName, L"Arial");
    const TGdiObject<HFONT> font(CreateFontIndirectW(&logFont));
    const TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0x80)));
    const TGdiObject<HBRUSH> brush(CreateSolidBrush(RGB(0xFF, 0xFF, 0)));
    const TMemoryDC dc(rawBitmap);
    const UINT length = static_cast<UINT>(wcslen(kText));

    double rawText = 0, rawRects = 0;
    {
        const TDCSelection selectFont(dc, font), selectPen(dc, pen), selectBrush(dc, brush);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        rawText = BestOf([&] {
            for (int i = 0; i < kCount; ++i) ExtTextOutW(dc, X(i), Y(i), 0, nullptr, kText, length, nullptr);
        });
        rawRects = BestOf([&] {
            for (int i = 0; i < kCount; ++i) Rectangle(dc, X(i), Y(i), X(i) + 40, Y(i) + 15);
        });
    }

    canvas->Brush()->SetStyle(bsClear);
    const String text = kText;
    const double canvasText = BestOf([&] {
        for (int i = 0; i < kCount; ++i) canvas->TextOut(X(i), Y(i), text);
    });
    canvas->Brush()->SetColor(clYellow);
    const double canvasRects = BestOf([&] {
        for (int i = 0; i < kCount; ++i) canvas->Rectangle(X(i), Y(i), X(i) + 40, Y(i) + 15);
    });

    // A canvas on the hand-made context: it selects and restores for every call.
    TCanvas foreign;
    foreign.SetHandle(dc);
    foreign.SetFont(canvas->Font());
    foreign.SetPen(canvas->Pen());
    foreign.Brush()->SetStyle(bsClear);
    const double foreignText = BestOf([&] {
        for (int i = 0; i < kCount; ++i) foreign.TextOut(X(i), Y(i), text);
    });
    foreign.Brush()->SetColor(clYellow);
    const double foreignRects = BestOf([&] {
        for (int i = 0; i < kCount; ++i) foreign.Rectangle(X(i), Y(i), X(i) + 40, Y(i) + 15);
    });
    foreign.SetHandle(nullptr);

    // A painter drawing into the hand-made context through a context scope: the
    // tools are selected once and the context's state is put back once a run.
    TCanvas painter;
    painter.SetFont(canvas->Font());
    painter.Brush()->SetStyle(bsClear);
    const double scopedText = BestOf([&] {
        TCanvasContextScope scope(painter, dc);
        for (int i = 0; i < kCount; ++i) painter.TextOut(X(i), Y(i), text);
    });

    std::printf("%d text runs, %d rectangles; best of %d runs, milliseconds\n", kCount, kCount, kRuns);
    std::printf("%-34s %10s %10s\n", "", "text", "rectangles");
    std::printf("%-34s %10.1f %10.1f\n", "GDI", rawText, rawRects);
    std::printf("%-34s %10.1f %10.1f\n", "TCanvas (bitmap canvas)", canvasText, canvasRects);
    std::printf("%-34s %10.1f %10.1f\n", "TCanvas (foreign context)", foreignText, foreignRects);
    std::printf("%-34s %10.2f %10.2f\n", "ratio bitmap canvas / GDI", canvasText / rawText, canvasRects / rawRects);
    std::printf("%-34s %10.2f %10.2f\n", "ratio foreign context / GDI", foreignText / rawText, foreignRects / rawRects);
    std::printf("%-34s %10.1f\n", "TCanvas (context scope)", scopedText);
    std::printf("%-34s %10.2f\n", "ratio context scope / GDI", scopedText / rawText);
    return 0;
}
