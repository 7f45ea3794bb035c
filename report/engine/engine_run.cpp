// The run, the passes, the page cycle with its header list, page columns and
// the moving of kept output to a new page.
#include "report/engine/engine.h"

#include <cmath>

#include "framework/rtl/datetime.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/rtl/variant.h"
#include "report/engine/aggregates.h"
#include "report/model/dialog_pages.h"
#include "report/model/pages.h"
#include "report/model/picture_views.h"
#include "report/model/report_datasets.h"

QV_DEFINE_CLASS(TrpEngine) {}

// Only the first entry for the band goes, and the loop is left at once because erase invalidates
// the iterator. A band that is not listed changes nothing.
void TrpHeaderList::Remove(TrpBand* Band) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->Band == Band) {
            items_.erase(it);
            return;
        }
    }
}

TrpEngine::TrpEngine(TrpReport* AReport)
    : TrpCustomEngine(AReport), aggregates_(std::make_unique<TrpAggregateList>(AReport)) {}

TrpEngine::~TrpEngine() = default;

TrpCustomPreviewPages* TrpEngine::PreviewPages() const { return Report()->PreviewPages(); }

namespace {

// Collects the printable pages in report order. Anything that is not a TrpReportPage, such as a
// dialog page, is left out by the cast.
std::vector<TrpReportPage*> ReportPages(TrpReport* Report) {
    std::vector<TrpReportPage*> pages;
    for (Integer i = 0; i < Report->PageCount(); ++i)
        if (auto* page = dynamic_cast<TrpReportPage*>(Report->PageAt(i))) pages.push_back(page);
    return pages;
}

}  // namespace

// ---- the run ----------------------------------------------------------------------------------

bool TrpEngine::RunReport() {
    bool result = false;
    // Set up before StartRun, so FinishRun also runs when the start fails, a dialog is cancelled
    // or something throws.
    TScopeExit finish([this] { FinishRun(); });
    if (!StartRun()) return false;
    TrpReport* report = Report();
    report->Datasets()->BeginRun();
    // Scope guards unwind in reverse order, so OnStopReport fires while the datasets and prepared
    // pages are still in their run state, and only then does FinishRun close them. It also fires
    // when the dialogs are cancelled.
    TScopeExit stop([report] { report->DoNotifyEvent(report, report->OnStopReport); });
    report->DoNotifyEvent(report, report->OnStartReport);
    if (!ShowDialogPages()) return false;
    for (TrpReportPage* page : ReportPages(report)) {
        PreviewPages()->RegisterSourcePage(page);
        aggregates_->AddItems(page);
    }
    // With a single pass the first pass is already the final one. With two, the first runs with
    // TotalPages at 0 just to count: if it makes 12 pages, the second runs with TotalPages 12.
    FinalPass = !DoublePass();
    TotalPages = 0;
    PreviewPages()->MarkPassStart();
    RunReportPages();
    if (DoublePass()) {
        // The count has to be read before RollBackPass discards the pages of the first pass. The
        // aggregate values are cleared as well, or the second pass would add to the totals of the
        // first.
        TotalPages = PreviewPages()->PageCount();
        PreviewPages()->RollBackPass();
        aggregates_->ClearValues();
        FinalPass = true;
        RunReportPages();
    }
    result = true;
    return result;
}

bool TrpEngine::ShowDialogPages() {
    TrpReport* report = Report();
    // A script handler replaces the page loop completely. Its one parameter starts as true, so a
    // handler that leaves it alone lets the run go on, and setting it to false stops the run.
    if (!Trim(report->OnRunDialogs).empty()) {
        Variant params = VarArrayOf({Variant(true)});
        report->DoParamEvent(report->OnRunDialogs, params);
        return params[0].AsBoolean();
    }
    for (Integer i = 0; i < report->PageCount(); ++i) {
        auto* page = dynamic_cast<TrpDialogPage*>(report->PageAt(i));
        if (!page || !page->Visible()) continue;
        page->Form()->SetBorderStyle(page->BorderStyle);
        // A page without controls has nothing to ask.
        if (page->Form()->ControlCount() == 0) continue;
        if (DialogRunner.Assigned())
            DialogRunner(page);
        else
            page->ShowModal();
        // Only mrCancel ends the run. Every other modal result moves on to the next dialog page.
        if (page->ModalResult() == mrCancel) return false;
    }
    return true;
}

// Resets the run state, builds the band trees and checks the dataset assignments. The result
// depends on the whole error log being empty, not just on the entries added here.
bool TrpEngine::StartRun() {
    TrpReport* report = Report();
    PreviewPages()->OpenRun();
    StartDate = Date();
    StartTime = Time();
    Running = true;
    Keeping = false;
    CurVColumn = 0;
    aggregates_->Clear();
    report->SetTerminated(false);

    const std::vector<TrpReportPage*> pages = ReportPages(report);
    for (TrpReportPage* page : pages) {
        CurReportPage = page;
        BuildBandTree(page, false);
        BuildBandTree(page, true);
    }
    // Report, page and band loops are nested and each moves its own dataset. If two levels shared
    // one, the inner loop would run it to the end and the outer loop would stop after its first
    // record.
    for (TrpReportPage* page : pages) {
        if (report->DataSet() && report->DataSet() == page->DataSet()) {
            report->ErrorLog()->Add(L"Cannot use the same dataset for Report.DataSet and Page.DataSet");
            // This break ends the check for all pages, while the two in the band loop below end it
            // only for the current page.
            break;
        }
        for (Integer i = 0; i < page->MasterBands()->Count(); ++i) {
            auto* band = static_cast<TrpDataBand*>(page->MasterBands()->Items(i));
            TrpDataSet* data = band->DataSet();
            if (!data) continue;
            if (data == report->DataSet()) {
                report->ErrorLog()->Add(L"Cannot use the same dataset for Report.DataSet and Band.DataSet");
                break;
            }
            if (data == page->DataSet()) {
                report->ErrorLog()->Add(L"Cannot use the same dataset for Page.DataSet and Band.DataSet");
                break;
            }
        }
    }
    return report->ErrorLog()->Count() == 0;
}

void TrpEngine::FinishRun() {
    // The guard closes the prepared pages and clears Running even if EndRun throws. Running is
    // still set when the test below reads it.
    TScopeExit close([this] {
        PreviewPages()->CloseRun();
        Running = false;
    });
    if (Running) Report()->Datasets()->EndRun();
}

// Makes one pass: all pages once for each record of the report dataset, or just once without a
// dataset. Termination is checked before each record.
void TrpEngine::RunReportPages() {
    FirstReportPage = true;
    TrpReport* report = Report();
    if (TrpDataSet* data = report->DataSet()) {
        data->First();
        while (!data->Eof() && !report->Terminated()) {
            RunPages();
            data->Next();
        }
    } else {
        RunPages();
    }
}

void TrpEngine::RunPages() {
    for (TrpReportPage* page : ReportPages(Report())) {
        CurReportPage = page;
        // Subreport pages are not printed on their own here. RunPage has a separate branch for
        // them that runs only their bands, without page start, page finish or page events.
        if (!page->IsSubreportPage() && page->Visible()) RunPage(page);
        if (Report()->Terminated()) break;
        FirstReportPage = false;
    }
}

void TrpEngine::RunPage(TrpReportPage* Page) {
    if (Page->IsSubreportPage()) {
        RunDataBands(Page);
        return;
    }
    TrpReport* report = Report();
    // While this is set StartKeep returns at once, so no keep can begin until it is cleared.
    KeepSuppressed = true;
    report->DoNotifyEvent(Page, Page->OnBeforePrint);
    if (TrpDataSet* data = Page->DataSet()) {
        data->First();
        while (!data->Eof() && !report->Terminated()) {
            RunPageBody(Page);
            data->Next();
        }
    } else {
        RunPageBody(Page);
    }
    report->DoNotifyEvent(Page, Page->OnAfterPrint);
}

void TrpEngine::RunPageBody(TrpReportPage* Page) {
    TrpReport* report = Report();
    // Returning before StartPage means that a page body without anything to print opens no
    // prepared page.
    if (!HasData(Page, report->EngineOptions()->PrintIfEmpty())) return;
    StartPage();
    ShowPageObjects(Page);
    // Exactly one source fills the page: the handler in code comes first, then the script handler,
    // then the data bands.
    if (report->OnManualBuild.Assigned())
        report->OnManualBuild(Page);
    else if (!Trim(Page->OnManualBuild).empty())
        report->DoNotifyEvent(Page, Page->OnManualBuild);
    else
        RunDataBands(Page);
    // LastPage is true only around this FinishPage, which then prints the report summary and
    // applies PrintOnLastPage. Page breaks inside the body call FinishPage with it false.
    LastPage = true;
    FinishPage();
    LastPage = false;
}

void TrpEngine::ShowPageObjects(TrpReportPage* Page) {
    std::vector<TrpComponent*> loose;
    for (TrpComponent* object : Page->Objects())
        if (!object->IsBand() && object->IsView() && object != static_cast<TrpComponent*>(Page->BackgroundView()))
            loose.push_back(object);
    if (loose.empty()) return;
    // The null band holds them for the output without becoming their parent:
    // they stay in the page and the report, which evaluate their expressions.
    std::unique_ptr<TrpNullBand> null(new TrpNullBand(nullptr));
    null->SetWidth(PageWidth);
    null->SetHeight(PageHeight);
    const Extended savedY = CurY;
    // Declared after the null band, so it runs first and empties the object list before the band
    // is deleted. Putting CurY back makes the loose objects take no space from the bands.
    TScopeExit restore([&] {
        null->SetObjectList({});
        CurY = savedY;
    });
    null->SetObjectList(loose);
    null->ArrangeChildren();
    CurY = 0;
    ShowBand(null.get());
}

// ---- pages ------------------------------------------------------------------------------------

void TrpEngine::StartPage() {
    TrpReportPage* page = CurReportPage;
    headerList_.Clear();
    TrpBand* title = page->FindBand(TrpReportTitle::StaticClass());
    TrpBand* header = page->FindBand(TrpPageHeader::StaticClass());
    // The order of adding is the order of printing, since ShowPageHeaders walks the list by index.
    if (page->TitleBeforeHeader) {
        headerList_.Add(title, false, 0);
        headerList_.Add(header, false, 0);
    } else {
        headerList_.Add(header, false, 0);
        headerList_.Add(title, false, 0);
    }
    // Paper size and margins are in millimetres. A 297 mm sheet with 10 mm margins at top and
    // bottom leaves 277 mm, times kPixelsPerMm.
    PageHeight = (page->PaperHeight() - page->TopMargin() - page->BottomMargin()) * kPixelsPerMm;
    PageWidth = (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * kPixelsPerMm;
    CurX = 0;
    CurY = 0;
    CurColumn = 1;
    PageX = 0;
    CrossBand = nullptr;
    FirstPage = true;
    LastPage = false;

    TrpCustomPreviewPages* prepared = PreviewPages();
    // Continues below the last prepared page's content instead of opening a new page. The title is
    // printed directly, while the page header is skipped here but stays listed, so it appears from
    // the next page on.
    if (prepared->PageCount() > 0 && page->PrintOnPreviousPage) {
        prepared->CurPage = prepared->PageCount() - 1;
        CurY = prepared->CurrentBottom();
        headerList_.Remove(title);
        if (title) ShowBandOfClass(TrpReportTitle::StaticClass());
    } else {
        ShowPageHeaders();
    }
    if (FirstReportPage) prepared->PageNumberBase = prepared->CurPage;
    // Taken before the column header is shown: StartColumn goes back to this height and prints the
    // column header again at the top of each further column.
    HeaderBottom = CurY;
    TrpBand* columnHeader = page->FindBand(TrpColumnHeader::StaticClass());
    ShowBandOfClass(TrpColumnHeader::StaticClass());
    // Listed only after it has been shown. Added earlier, it would be printed by ShowPageHeaders
    // too, and so twice on the first page.
    headerList_.Add(columnHeader, false, 0);
    headerList_.Remove(title);
    // Needed here as well as in AddPageOutline, which returns early for a page without outline
    // text.
    prepared->Outline()->LevelRoot();
    AddPageOutline();
}

void TrpEngine::ShowPageHeaders() {
    TrpReportPage* page = CurReportPage;
    PreviewPages()->OpenPage(page);
    CurY = 0;
    if (auto* overlay = static_cast<TrpOverlay*>(page->FindBand(TrpOverlay::StaticClass()));
        overlay && !overlay->PrintOnTop)
        ShowBand(overlay);
    // Showing the overlay may have moved CurY. It lies behind the page and takes no space, so the
    // headers start at the top again.
    CurY = 0;
    HeaderBottom = 0;
    const Extended savedX = CurX;
    for (Integer i = 0; i < headerList_.Count(); ++i) {
        TrpHeaderListItem& item = headerList_.Items(i);
        TrpBand* band = item.Band;
        CurX = item.X;
        if (!band || band == NewPageBand) continue;
        auto* pageHeader = dynamic_cast<TrpPageHeader*>(band);
        if (FirstPage && pageHeader && !pageHeader->PrintOnFirstPage) continue;
        // A header added during the keep belongs to the kept output that NewPage pastes below, so
        // printing it here would show it twice.
        if (Keeping && item.AddedWhileKeeping) continue;
        if (CrossPageColumn && dynamic_cast<TrpHeader*>(band)) continue;
        band->Overflow = true;
        // A repeated header prints with the line numbers stored in its band. The current ones are
        // put back afterwards, so the data numbering goes on undisturbed.
        const Integer line = CurLine, lineThrough = CurLineThrough;
        CurLine = band->LineNumber;
        CurLineThrough = band->LineNumberThrough;
        ShowingHeaders = true;
        TScopeExit restore([&] {
            ShowingHeaders = false;
            band->Overflow = false;
            CurLine = line;
            CurLineThrough = lineThrough;
        });
        // Cleared through the reference into the list and before the band is shown, so that a page
        // started meanwhile does not print the title again.
        if (dynamic_cast<TrpReportTitle*>(band)) item.Band = nullptr;
        // On later pages the title is gone and the header starts at 0, so its height is also its
        // bottom edge. For the first page StartPage overwrites this with CurY.
        if (pageHeader) HeaderBottom = pageHeader->Height();
        ShowBand(band);
    }
    CurX = savedX;
    FreshPageTop = CurY;
}

void TrpEngine::FinishPage() {
    TrpReportPage* page = CurReportPage;
    if (page->Columns() > 1) {
        EndColumn();
        // The next page starts again in column 1. On the last page the position is left as it is.
        if (!LastPage) {
            CurX = PageX;
            CurColumn = 1;
        }
    }
    ShowFooterBand(page->FindBand(TrpColumnFooter::StaticClass()));
    // Showing the summary can need a new page, which comes back here with LastPage still true. The
    // flag keeps that inner call from starting a second summary.
    if (LastPage && !SummaryShowing) {
        SummaryShowing = true;
        TScopeExit clear([this] { SummaryShowing = false; });
        ShowBandOfClass(TrpReportSummary::StaticClass());
    }
    if (TrpBand* footer = page->FindBand(TrpPageFooter::StaticClass())) {
        // The page footer is placed from the bottom edge, wherever the content ended: with a
        // PageHeight of 1000 and a footer of 40 it starts at 960.
        CurY = PageHeight - footer->Height();
        ShowFooterBand(footer);
    }
    if (auto* overlay = static_cast<TrpOverlay*>(page->FindBand(TrpOverlay::StaticClass()));
        overlay && overlay->PrintOnTop) {
        CurY = 0;
        ShowFooterBand(overlay);
    }
    FirstPage = false;
}

void TrpEngine::ShowFooterBand(TrpBand* Band) {
    if (!Band) return;
    PrepareBand(Band);
    bool reset = true;
    {
        TScopeExit finish([&] { FinishBand(Band); });
        if (Band->Visible()) {
            Band->SetLeft(0);
            Band->SetTop(CurY);
            auto* footer = dynamic_cast<TrpPageFooter*>(Band);
            if (footer && ((FirstPage && !footer->PrintOnFirstPage) || (LastPage && !footer->PrintOnLastPage))) {
                // A page footer left out on the first or last page keeps its aggregates, so its
                // values carry on to the next footer. A footer that is merely invisible is still
                // reset.
                reset = false;
            } else {
                // EndColumn may already have put out this column footer. It is then not appended
                // again, but its height still counts.
                if (!PreviewPages()->HasBandFrom(Band)) AppendBand(Band);
                CurY += Band->Height();
            }
        }
    }
    if (reset) ResetAggregates(Band);
}

void TrpEngine::NewPage() {
    TrpCustomPreviewPages* prepared = PreviewPages();
    // The kept output is cut off before the footers print, so the old page ends without it. The
    // value last added for the kept band is taken back too, and calculated again once the output
    // is on the new page.
    if (Keeping) {
        if (FooterShowing) aggregates_->UndoLast(KeepBand);
        prepared->CutTail(KeepPosition);
    }
    FinishPage();
    ShowPageHeaders();
    if (Keeping) {
        aggregates_->EndKeep();
        // CurY is now just below the new headers, which is where the kept block goes. Its outline
        // entries move along with it.
        prepared->PasteCut(CurY, 0);
        prepared->Outline()->ShiftAfterKeep(KeepOutlineItem, static_cast<Integer>(std::lround(CurY)));
        CurY = prepared->CurrentBottom();
        if (FooterShowing) aggregates_->Calc(KeepBand, 0);
    }
    // Must stay true until the headers are out, because ShowPageHeaders tests it. Ending the keep
    // here means a block is moved only once, even if it does not fit on the new page either.
    Keeping = false;
    AddPageOutline();
}

void TrpEngine::NewColumn() {
    // With two columns, column 1 leads to column 2 and column 2 to a new page. With one column or
    // none, each call starts a new page.
    if (CurColumn >= CurReportPage->Columns()) {
        NewPage();
    } else {
        EndColumn();
        StartColumn();
    }
}

// Columns count from 1 and the position strings from 0, in millimetres: with positions 0 and 95,
// column 2 gives 95 * kPixelsPerMm. A column without a position gives 0.
Extended TrpEngine::ColumnOffset(Integer Column) const {
    TStrings* positions = CurReportPage->ColumnPositions();
    if (Column < 1 || Column > positions->Count()) return 0;
    return StrToFloatLenient(positions->Strings(Column - 1)) * kPixelsPerMm;
}

void TrpEngine::StartColumn() {
    ++CurColumn;
    const Extended offset = ColumnOffset(CurColumn);
    CurY = HeaderBottom;
    for (Integer i = 0; i < headerList_.Count(); ++i) {
        TrpHeaderListItem item = headerList_.Items(i);
        CurX = item.X + offset;
        if (!item.Band || dynamic_cast<TrpPageHeader*>(item.Band)) continue;
        // The bands are appended directly rather than through ShowBand, so the chain of child
        // bands is followed by hand. An invisible band ends it unless PrintChildIfInvisible is
        // set.
        for (TrpBand* band = item.Band; band;) {
            band->Overflow = true;
            TScopeExit clear([band] { band->Overflow = false; });
            PrepareBand(band);
            {
                TScopeExit finish([&] { FinishBand(band); });
                if (band->Visible()) {
                    band->SetLeft(CurX);
                    band->SetTop(CurY);
                    AppendBand(band);
                    CurY += band->Height();
                }
            }
            const bool goOn = band->Visible() || band->PrintChildIfInvisible;
            band = goOn ? band->Child() : nullptr;
        }
    }
    CurX = PageX + offset;
    FreshPageTop = CurY;
}

void TrpEngine::EndColumn() {
    TrpBand* footer = CurReportPage->FindBand(TrpColumnFooter::StaticClass());
    if (!footer) return;
    PrepareBand(footer);
    {
        TScopeExit finish([&] { FinishBand(footer); });
        if (footer->Visible()) {
            // StartColumn set CurX to PageX plus the column offset, so the difference puts the
            // footer under its own column.
            footer->SetLeft(CurX - PageX);
            footer->SetTop(CurY);
            // CurY is not advanced here: StartColumn resets it, and FinishPage adds the height
            // when it passes the same footer to ShowFooterBand.
            AppendBand(footer);
        }
    }
    ResetAggregates(footer);
}

Extended TrpEngine::FooterSpace() {
    Extended space = 0;
    if (TrpBand* footer = CurReportPage->FindBand(TrpColumnFooter::StaticClass())) space += footer->Height();
    if (TrpBand* footer = CurReportPage->FindBand(TrpPageFooter::StaticClass())) space += footer->Height();
    return space;
}

// With a PageHeight of 1000, footers of 20 and 40 and CurY at 700, 240 is left. The result is
// negative once the content has run into the footer area.
Extended TrpEngine::FreeSpace() { return PageHeight - FooterSpace() - CurY; }

// ---- keeping ----------------------------------------------------------------------------------

void TrpEngine::StartKeep(TrpBand* Band, Integer Position) {
    // Keeps do not nest: the first one stays in force and inner requests are ignored.
    if (Keeping || KeepSuppressed) return;
    Keeping = true;
    KeepBand = Band;
    // Position 0 stands for the current end of the output. Any other value lets the keep begin at
    // output already made.
    KeepPosition = Position == 0 ? PreviewPages()->CurrentPosition() : Position;
    KeepOutlineItem = PreviewPages()->Outline()->LastItem();
    aggregates_->StartKeep();
}

void TrpEngine::EndKeep(TrpBand* Band) {
    // Only the band that opened the keep can close it, so the calls of inner bands have no effect.
    if (!Keeping || Band != KeepBand) return;
    Keeping = false;
    KeepBand = nullptr;
    aggregates_->EndKeep();
}

// ---- aggregates -------------------------------------------------------------------------------

Variant TrpEngine::AggregateValue(const String& Name, const String& Expression, TrpComponent* Band, Integer Flags) {
    return aggregates_->Value(AggregateBand, CurVColumn, Name, Expression, Band, Flags);
}

void TrpEngine::Aggregate(const String& FunctionName, const String& Expression, TrpComponent* Band, Integer Flags,
                          Variant& Result) {
    Result = AggregateValue(FunctionName, Expression, Band, Flags);
}

void TrpEngine::ResetAggregates(TrpBand* Band) { aggregates_->Reset(Band); }

namespace {

void StartEngine() {
    // Lets the report create its engine through a function pointer, without knowing this class.
    // The caller receives a newly allocated engine.
    ReportParts().CreateEngine = [](TrpReport* Report) -> TrpCustomEngine* { return new TrpEngine(Report); };
}

void StopEngine() { ReportParts().CreateEngine = nullptr; }

}  // namespace

QV_UNIT(kUnitReport + 5, ReportEngine, StartEngine, StopEngine);

// ---- outline ----------------------------------------------------------------------------------

void TrpEngine::AddBandOutline(TrpBand* Band) {
    if (Band->OutlineText.empty()) return;
    TrpReport* report = Report();
    report->CurrentObjectName = Band->Name();
    // A null value (an empty field) gives an empty entry, not a failed run.
    const String text = VarToStr(report->Calc(Band->OutlineText));
    // CurY is expected to be already below the band, so its height is taken off to point at its
    // top: CurY 300 and height 40 give 260.
    PreviewPages()->Outline()->AddItem(text, static_cast<Integer>(std::lround(CurY - Band->Height())));
}

void TrpEngine::EndBandOutline(TrpBand* Band) {
    // Uses the same test as AddBandOutline, so a level is left only if one was entered. The two
    // calls must stay paired.
    if (!Band->OutlineText.empty()) PreviewPages()->Outline()->LevelUp();
}

void TrpEngine::AddPageOutline() {
    TrpReportPage* page = CurReportPage;
    if (!page || page->OutlineText.empty()) return;
    TrpCustomOutline* outline = PreviewPages()->Outline();
    outline->LevelRoot();
    Report()->CurrentObjectName = page->Name();
    outline->AddItem(VarToStr(Report()->Calc(page->OutlineText)), 0);
}
