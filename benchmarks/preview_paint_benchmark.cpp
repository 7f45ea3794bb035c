// One page of a two-page prepared report (A4, 40 records of four field memos)
// at zoom 1: drawn into a bitmap the page's size, against a BitBlt of a bitmap
// of the same size; then the preview showing it repainted, with the page drawn
// again and with the page's kept picture, against a window of the view's size
// that repaints by a BitBlt of a bitmap. Medians of 20 runs and their ratios.
#include <cstdio>

#include "benchmarks/report_channel_data.h"
#include "benchmarks/timing.h"
#include "benchmarks/window_timing.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "report/model/bands.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/prepared/page_output.h"
#include "report/preview/preview.h"

namespace {

constexpr int kRecords = 40;
constexpr int kRuns = 20;

// Holds no rows: the range ends after kRecords, and each value is made up on request from RecNo
// alone. RecNo 0 gives "Channel 1 438.125 MHz", whatever field name is asked for.
class TRows : public TrpUserDataSet {
public:
    explicit TRows(TComponent* AOwner) : TrpUserDataSet(AOwner) {
        SetRangeEnd(reCount);
        SetRangeEndCount(kRecords);
    }
    Variant Value(const String&) override { return String(L"Channel ") + IntToStr(RecNo + 1) + L" 438.125 MHz"; }
};

// A window that paints by a BitBlt of a bitmap of its size.
class TBlitBox : public TCustomControl {
public:
    explicit TBlitBox(TComponent* AOwner) : TCustomControl(AOwner) {}
    // Must be sized and filled before the window first paints, since Paint takes the extent to
    // copy from it and not from the window.
    TBitmap Picture;

protected:
    void Paint() override {
        BitBlt(Canvas()->Handle(), 0, 0, Picture.Width(), Picture.Height(), Picture.Canvas()->Handle(), 0, 0, SRCCOPY);
    }
};

}  // namespace

int main() {
    InitializeUnits();
    {
        // Declared before the report, so the data set it owns is still there when the report is
        // destroyed. The enclosing block ends both before FinalizeUnits.
        TComponent holder(nullptr);
        auto* data = new TRows(&holder);
        data->SetName(L"Data");
        TrpReport report(nullptr);
        TrpReportPage* page = bench::NewSilentReportPage(report, data);
        auto* master = new TrpMasterData(page);
        master->SetName(L"Rows");
        master->SetBounds(0, 0, 700, 40);
        master->SetDataSet(data);
        for (int i = 0; i < 4; ++i) {
            auto* memo = new TrpMemoView(master);
            memo->SetName(String(L"Field") + IntToStr(i + 1));
            // The memos start at 0, 170, 340 and 510 and are 160 wide, so the last ends at 670,
            // inside the 700 of the band.
            memo->SetBounds(i * 170.0, 0, 160, 20);
            // "Data" is the name given to the data set above. The field name can be anything,
            // because TRows::Value ignores it.
            memo->SetText(L"[Data.\"x\"]");
        }
        // The script has to be set up before the engine runs; if that fails there are no pages to
        // time, and the program ends with 1.
        if (!report.SetUpScript()) {
            std::printf("the script did not compile\n");
            return 1;
        }
        report.Engine()->Run();
        TrpCustomPreviewPages* pages = report.PreviewPages();
        // Both bitmaps take the size of the first page, so the drawing and the BitBlt cover the
        // same pixels.
        const TPoint size = pages->PageSize(0);
        TBitmap target, source;
        target.SetSize(size.X, size.Y);
        source.SetSize(size.X, size.Y);
        const double paint = bench::MedianMilliseconds(kRuns, [&] {
            // Every run starts by wiping the page the last one drew, so the white fill is part of
            // the figure.
            target.Canvas()->Brush()->SetColor(clWhite);
            target.Canvas()->FillRect(TRect(0, 0, size.X, size.Y));
            PaintPreparedPage(pages, 0, target.Canvas(), 1, 1, 0, 0);
            // GDI may batch calls; flushing makes the clock stop only after the drawing has been
            // carried out.
            GdiFlush();
        });
        const double blit = bench::MedianMilliseconds(kRuns, [&] {
            // Nothing was drawn into the source: SRCCOPY moves the same number of pixels whatever
            // they hold.
            BitBlt(target.Canvas()->Handle(), 0, 0, size.X, size.Y, source.Canvas()->Handle(), 0, 0, SRCCOPY);
            GdiFlush();
        });
        std::printf("pages: %d, page %d x %d pixels\n", static_cast<int>(pages->PageCount()), static_cast<int>(size.X),
                    static_cast<int>(size.Y));
        std::printf("repainting page 1 at zoom 1: %.3f ms\n", paint);
        std::printf("BitBlt of a bitmap of that size: %.3f ms\n", blit);
        std::printf("ratio: %.2f\n", blit > 0 ? paint / blit : 0.0);

        TForm* form = CreateForm<TForm>(nullptr);
        form->SetBounds(0, 0, size.X + 60, 1000);
        auto* preview = new TrpPreview(form);
        preview->SetParent(form);
        preview->SetAlign(alClient);
        preview->Connect(&report);
        form->Show();
        // Lets the first showing and its painting finish, so that they do not fall into the timed
        // repaints.
        bench::PumpMessages();
        TrpPreviewWorkspace* workspace = preview->Workspace();
        const HWND view = workspace->Handle();
        const double drawn = bench::MedianMilliseconds(
            kRuns,
            [&] {
                // InvalidateRect only marks the view as needing paint; UpdateWindow then sends
                // WM_PAINT straight to it, so the painting happens inside this call and not later
                // in the message loop.
                InvalidateRect(view, nullptr, FALSE);
                UpdateWindow(view);
                GdiFlush();
            },
            [&] {
                bench::PumpMessages();
                // Drops the kept pictures so that the repaint has to draw the page again. Without
                // it this would measure the same as the kept figure below.
                workspace->ForgetPagePictures();
            });
        // Nothing forgets the pictures here, so the repaints can use the kept one. This has to
        // come after the measurement above and before the preview is hidden.
        const double kept = bench::MedianRepaintMilliseconds(view, kRuns);
        // The size is that of the workspace, not of the page or the form, so the baseline window
        // repaints as many pixels as the view did.
        const Integer width = workspace->ClientWidth(), height = workspace->ClientHeight();
        auto* box = new TBlitBox(form);
        box->Picture.SetSize(width, height);
        box->Picture.Canvas()->Brush()->SetColor(clWhite);
        box->Picture.Canvas()->FillRect(TRect(0, 0, width, height));
        box->SetParent(form);
        box->SetBounds(0, 0, width, height);
        // The preview fills the form's client area, where the box now lies too; hiding it leaves
        // the box uncovered, and pumping settles that before the timing starts.
        preview->Hide();
        bench::PumpMessages();
        const double viewBlit = bench::MedianRepaintMilliseconds(box->Handle(), kRuns);
        std::printf("preview of %d x %d pixels repainted, page drawn again: %.3f ms\n", static_cast<int>(width),
                    static_cast<int>(height), drawn);
        std::printf("preview repainted from the page's kept picture: %.3f ms\n", kept);
        std::printf("a window of the view's size repainted by a BitBlt of a bitmap: %.3f ms\n", viewBlit);
        std::printf("ratio, page drawn again: %.2f\n", viewBlit > 0 ? drawn / viewBlit : 0.0);
        std::printf("ratio, kept picture: %.2f\n", viewBlit > 0 ? kept / viewBlit : 0.0);
        // The form goes while the report its preview is connected to still exists, and takes the
        // preview and the box it owns with it.
        delete form;
    }
    FinalizeUnits();
    return 0;
}
