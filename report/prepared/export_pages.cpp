// The export loop: the prepared pages handed page by page, object by object,
// to an export filter.
#include "report/prepared/preview_pages.h"

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/picture_views.h"
#include "report/prepared/export_filter.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"

// Feeds the selected prepared pages to an export filter. For each page the filter gets StartPage,
// a background picture the size of the paper, the page's objects in list order, and FinishPage.
// Memos are first given the look and width they have when drawn, which changes the cached pages,
// so the cache is dropped at the end. Margins are applied by moving the page object for the length
// of its pass.
QV_DEFINE_CLASS(TrpExportFilter) {}

namespace {

// A memo as it will be drawn: highlight, total pages, measured width.
void PrepareMemo(TrpCustomMemoView* Memo, Integer PageCount) {
    if (Memo->Highlight()->Active) {
        // The highlight font has to be in place before CalcWidth below, as does the text with its
        // page total.
        Memo->SetFont(Memo->Highlight()->Font());
        Memo->SetColor(Memo->Highlight()->Color);
    }
    Memo->TotalPages = PageCount;
    Memo->ReplaceTotalPages();
    if (Memo->AutoWidth) {
        const Extended oldWidth = Memo->Width();
        Memo->SetWidth(Memo->CalcWidth());
        // Keeps the aligned edge or the centre in place. A memo at 100 that shrinks from 80 to 50
        // wide moves to 130 when right-aligned and to 115 when centred.
        if (Memo->HAlign == haRight)
            Memo->SetLeft(oldWidth + Memo->Left() - Memo->Width());
        else if (Memo->HAlign == haCenter)
            Memo->SetLeft((oldWidth - Memo->Width()) / 2 + Memo->Left());
    }
}

}  // namespace

// Returns a reference to one static slot, so the same call both reads and registers the filter.
TrpExportFilter*& DotMatrixExportFilter() {
    static TrpExportFilter* filter = nullptr;
    return filter;
}

// False means no filter, a cancelled dialog or an error. A Start that declines and a run stopped
// by the user both return true.
bool TrpPreviewPages::ExportPages(TrpExportFilter* Filter) {
    TrpReport* report = Report();
    if (!Filter) return false;
    // Set before ShowModal, so that the dialog can already reach the report.
    Filter->Report = report;
    if (Filter->ShowDialog && Filter->ShowModal() != mrOk) return false;
    // The page a preview shows (it sets ShownPage), else the first.
    if (Filter->CurPage) Filter->PageNumbers = IntToStr(ShownPage > 0 ? ShownPage : 1);
    TrpPageList selection;
    // Clears a stop left from an earlier run, which would end the loop before its first page.
    report->SetTerminated(false);
    try {
        ParsePageList(Filter->PageNumbers, selection, PageCount());
        if (!Filter->Start()) return true;
        if (Filter->ShowProgress) report->DoProgressStart(ptExporting);
        // The pages were changed for the filter: built again when next used.
        TScopeExit stop([&] {
            // Runs on an exception too, and then before the catch block shows its message.
            ClearCache();
            if (Filter->ShowProgress) report->DoProgressStop(ptExporting);
        });
        const Integer count = PageCount();
        for (Integer index = 0; index < count && !report->Terminated(); ++index) {
            // The selection counts pages from 1, the loop from 0.
            if (!selection.Contains(index + 1)) continue;
            TrpReportPage* page = PageObject(index);
            if (!page) continue;
            // Index 1 is page 2, so the even page numbers swap their side margins.
            const bool mirrored = page->MirrorMargins && index % 2 == 1;
            const Extended left = page->Left(), top = page->Top();
            TScopeExit place([&] {
                page->SetLeft(left);
                page->SetTop(top);
            });
            page->SetLeft((mirrored ? page->RightMargin() : page->LeftMargin()) * kPixelsPerMm);
            page->SetTop(page->TopMargin() * kPixelsPerMm);
            Filter->StartPage(page, index);
            // Lives until the end of this pass, so a filter can still use it in FinishPage but not
            // on the next page.
            TrpPictureView background(nullptr);
            background.SetName(L"_pagebackground");
            background.SetColor(page->Color());
            background.SetFrame(page->Frame());
            background.SetPicture(page->BackPicture());
            background.SetStretched(true);
            background.SetBounds(0, 0, page->PaperWidth() * kPixelsPerMm, page->PaperHeight() * kPixelsPerMm);
            Filter->ExportObject(&background);
            for (TrpComponent* object : page->AllObjects()) {
                if (auto* memo = dynamic_cast<TrpCustomMemoView*>(object)) PrepareMemo(memo, count);
                Filter->ExportObject(object);
            }
            Filter->FinishPage(page, index);
            if (Filter->ShowProgress) report->DoProgress(ptExporting, index + 1);
        }
        // Also reached after the user stops the run, so the filter can close what it began; an
        // exception skips it.
        Filter->Finish();
    } catch (const Exception& e) {
        report->ErrorLog()->Add(e.Message());
        ReportError(report, Resources().Get(L"clErrors") + L"\r\n" + report->ErrorLog()->Text());
        return false;
    }
    return true;
}
