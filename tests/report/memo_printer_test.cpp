// A memo printed on a 600-dpi printer canvas: each line ends where the layout
// measured it, as the platform draws that line at 600 dpi alone (within a
// pixel). A 600-dpi memory context stands in for the printer's: the print
// server's queues give PDF, whose glyph positions are not pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/rtl/strings.h"
#include "framework/vcl/gdi_handles.h"
#include "report/model/memo_view.h"
#include "report/output/printers.h"
#include "report/text/draw_text.h"
#include "tests/report/report_fixture.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// A printer of 600 dots per inch whose page is a white bitmap of this process.
class TBitmapPrinter : public TrpCustomPrinter {
public:
    TBitmapPrinter(int Width, int Height)
        : TrpCustomPrinter(L"600 dpi", L""),
          width_(Width),
          height_(Height),
          page_(CreateBitmap(Width, Height, 1, 32, nullptr)),
          dc_(page_.Get()) {
        dpi_ = {600, 600};
        PatBlt(dc_, 0, 0, Width, Height, WHITENESS);
    }
    void Initialize() override {}
    void AbortDocument() override {}
    // The canvas takes the device context as a printer's does when its document begins.
    void BeginDocument() override { canvas_->ContextChanged(); }
    void BeginPage() override {}
    void BeginRawDocument() override {}
    void EndDocument() override {}
    void EndPage() override {}
    void EndRawDocument() override {}
    void WriteRaw(const AnsiString&) override {}
    void ApplyViewSettings(Integer, Extended, Extended, TPrinterOrientation) override {}
    void ApplyPrintSettings(Integer, Extended, Extended, TPrinterOrientation, Integer, Integer) override {}
    void ShowPropertiesDialog() override {}
    HDC DC() const override { return dc_; }

    // The rows holding ink, as [top, bottom) runs, and the right end of the ink in rows [Top, Bottom).
    std::vector<std::pair<int, int>> InkRows() const {
        std::vector<std::pair<int, int>> rows;
        int start = -1;
        for (int y = 0; y <= height_; ++y) {
            const bool ink = y < height_ && InkRight(y, y + 1) > 0;
            if (ink && start < 0) start = y;
            if (!ink && start >= 0) {
                rows.emplace_back(start, y);
                start = -1;
            }
        }
        return rows;
    }
    int InkRight(int Top, int Bottom) const {
        int right = 0;
        for (int y = Top; y < Bottom; ++y)
            for (int x = width_ - 1; x >= right; --x)
                if ((GetPixel(dc_, x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    right = x + 1;
                    break;
                }
        return right;
    }

private:
    int width_, height_;
    TGdiObject<HBITMAP> page_;
    TMemoryDC dc_;
};

}  // namespace

TEST(MemoOnPrinter, OnA600DpiCanvasEachLineEndsAtItsMeasuredPlace) {
    TTestReport t;
    constexpr Extended kScale = 600 / 96.0L;
    auto* sample = new TrpMemoView(t.Band);
    sample->SetBounds(0, 0, 300, 100);
    sample->Font()->SetName(L"DejaVu Sans");
    sample->Font()->SetSize(10);
    sample->GapX = 0;
    sample->GapY = 0;
    sample->SetText(
        L"The quick brown fox jumps over the lazy dog and runs far away again and again\r\n"
        L"Channel 16 446.0075");
    TBitmapPrinter printer(2000, 700);
    printer.BeginDocument();
    printer.BeginPage();
    sample->Paint(printer.Canvas(), kScale, kScale, 0, 0);
    printer.EndPage();
    printer.EndDocument();

    TrpDrawText& layout = DrawTextOf(t.Report);
    ASSERT_GE(layout.LineCount(), 3);
    const auto rows = printer.InkRows();
    ASSERT_EQ(static_cast<Integer>(rows.size()), layout.LineCount());
    for (Integer k = 0; k < layout.LineCount(); ++k) {
        SCOPED_TRACE(ToUtf8(layout.Line(k)));
        // The line drawn at 600 dpi by the platform alone.
        qvtest::BitmapFixture alone(2000, 150, clWhite);
        TCanvas* canvas = alone.bitmap.Canvas();
        canvas->Font()->SetName(L"DejaVu Sans");
        canvas->Font()->SetHeight(-static_cast<Integer>(std::lround(10 * 600 / 72.0)));
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(0, 0, layout.Line(k));
        const Integer measured = qvtest::InkBounds(alone.bitmap, qvtest::Rgb(clWhite)).Right;
        const auto [top, bottom] = rows[static_cast<size_t>(k)];
        EXPECT_NEAR(printer.InkRight(top, bottom), measured, 1);
    }
}
