#include "report/prepared/page_printing.h"

#include <cmath>
#include <memory>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "report/model/pages.h"
#include "report/output/print_dialog.h"
#include "report/output/printers.h"
#include "report/prepared/page_output.h"
#include "report/support/report_utils.h"

bool AskPrintJob(TrpCustomPreviewPages* Pages, TrpPrintJob& Job) {
    TrpReport* report = Pages->Report();
    const TrpPrintOptions* options = report->PrintOptions();
    Job.Copies = options->Copies;
    Job.Collate = options->Collate;
    Job.PageNumbers = options->PageNumbers;
    Job.PrintPages = options->PrintPages;
    Job.Reverse = options->Reverse;
    report->ChooseConfiguredPrinter();
    if (!options->ShowDialog) return true;

    std::unique_ptr<TrpPrintDialog> dialog(CreateForm<TrpPrintDialog>(nullptr));
    dialog->CopiesE->SetText(IntToStr(Job.Copies < 1 ? 1 : Job.Copies));
    dialog->CollateCB->SetChecked(Job.Collate);
    dialog->ReverseCB->SetChecked(Job.Reverse);
    dialog->PrintPagesCB->SetItemIndex(static_cast<Integer>(Job.PrintPages));
    if (!Job.PageNumbers.empty()) {
        dialog->PageNumbersE->SetText(Job.PageNumbers);
        dialog->PageNumbersRB->SetChecked(true);
    }
    if (dialog->ShowModal() != mrOk) return false;
    // The dialog checked the number before it closed.
    Job.Copies = StrToInt(Trim(dialog->CopiesE->Text()));
    Job.Collate = dialog->CollateCB->Checked();
    if (dialog->AllRB->Checked())
        Job.PageNumbers.clear();
    else if (dialog->CurPageRB->Checked())
        Job.PageNumbers = IntToStr(Pages->ShownPage);
    else
        Job.PageNumbers = dialog->PageNumbersE->Text();
    const Integer selection = dialog->PrintPagesCB->ItemIndex();
    Job.PrintPages = selection == 1 ? ppOdd : selection == 2 ? ppEven : ppAll;
    Job.Reverse = dialog->ReverseCB->Checked();
    return true;
}

namespace {

// The printer settings of a page: a new document or a change applies them.
struct TPageSettings {
    Integer Paper = 0, Width = 0, Height = 0, Bin = 0;
    TPrinterOrientation Orientation = poPortrait;
    TrpDuplexMode Duplex = dmNone;
    friend bool operator==(const TPageSettings&, const TPageSettings&) = default;
};

class TPagePrinter {
public:
    TPagePrinter(TrpCustomPreviewPages* Pages, const TrpPrintJob& Job, const TrpPageList& List)
        : pages_(Pages), report_(Pages->Report()), job_(Job), list_(List), printer_(PrinterList().Printer()) {}

    // Every copy; false when printing stopped.
    bool PrintCopies() {
        const Integer copies = job_.Copies < 1 ? 1 : job_.Copies;
        if (!job_.Collate) return PrintAll(copies);
        for (Integer copy = 0; copy < copies; ++copy) {
            printedInCopy_ = 0;
            if (!PrintAll(1)) return false;
            // The next copy starts on a sheet of its own.
            if ((lastDuplex_ == dmVertical || lastDuplex_ == dmHorizontal) && printedInCopy_ % 2 == 1) {
                printer_->BeginPage();
                printer_->EndPage();
            }
            if (report_->Terminated()) return false;
        }
        return true;
    }

    void Finish() {
        if (printer_->Printing()) printer_->EndDocument();
    }
    void Abort() {
        if (printer_->Printing()) printer_->AbortDocument();
    }

private:
    bool PrintAll(Integer Times) {
        const Integer count = pages_->PageCount();
        for (Integer n = 0; n < count; ++n)
            if (!PrintPage(job_.Reverse ? count - 1 - n : n, Times)) return false;
        return true;
    }

    bool PrintPage(Integer Index, Integer Times) {
        const Integer number = Index + 1;
        if (!list_.All && !list_.Contains(number)) return true;
        if ((job_.PrintPages == ppOdd && number % 2 == 0) || (job_.PrintPages == ppEven && number % 2 == 1))
            return true;
        if (report_->Terminated()) {
            printer_->AbortDocument();
            return false;
        }
        TrpReportPage* page = pages_->PageObject(Index);
        if (!page) return true;
        const TPageSettings settings{page->PaperSize(),
                                     static_cast<Integer>(std::lround(static_cast<double>(page->PaperWidth()))),
                                     static_cast<Integer>(std::lround(static_cast<double>(page->PaperHeight()))),
                                     Index == 0 ? page->Bin : page->BinOtherPages,
                                     page->Orientation(),
                                     page->Duplex};
        if (!printer_->Printing() || settings != last_)
            printer_->ApplyPrintSettings(page->PaperSize(), page->PaperWidth(), page->PaperHeight(),
                                         page->Orientation(), settings.Bin, static_cast<Integer>(page->Duplex) + 1);
        if (!printer_->Printing()) printer_->BeginDocument();
        const TPoint dpi = printer_->DPI();
        for (Integer n = 0; n < Times; ++n) {
            printer_->BeginPage();
            PaintPreparedPage(pages_, Index, printer_->Canvas(), dpi.X / 96.0, dpi.Y / 96.0,
                              -printer_->LeftMargin() * dpi.X / 25.4, -printer_->TopMargin() * dpi.Y / 25.4);
            report_->DoProgress(ptPrinting, number);
            printer_->EndPage();
            Application->ProcessMessages();
        }
        ++printedInCopy_;
        lastDuplex_ = page->Duplex;
        last_ = settings;
        return true;
    }

    TrpCustomPreviewPages* pages_;
    TrpReport* report_;
    const TrpPrintJob& job_;
    const TrpPageList& list_;
    TrpCustomPrinter* printer_;
    TPageSettings last_;
    TrpDuplexMode lastDuplex_ = dmNone;
    Integer printedInCopy_ = 0;
};

}  // namespace

bool PrintPreparedPages(TrpCustomPreviewPages* Pages, const TrpPrintJob& Job) {
    TrpReport* report = Pages->Report();
    if (report->OnPrintReport.Assigned()) report->OnPrintReport(report);
    TScopeExit afterPrint([report] {
        if (report->OnAfterPrintReport.Assigned()) report->OnAfterPrintReport(report);
    });
    TrpCustomPrinter* printer = PrinterList().Printer();
    bool printed = false;
    String failure;
    {
        report->SetTerminated(false);
        report->DoProgressStart(ptPrinting);
        TScopeExit stopProgress([report] { report->DoProgressStop(ptPrinting); });
        printer->SetTitle(report->ReportOptions()->Name.empty() ? report->FileName() : report->ReportOptions()->Name);
        TrpPageList list;
        TPagePrinter pagePrinter(Pages, Job, list);
        try {
            ParsePageList(Job.PageNumbers, list, Pages->PageCount());
            printed = pagePrinter.PrintCopies();
            if (printed) pagePrinter.Finish();
        } catch (const Exception& e) {
            // A refused step leaves no half document at the spooler.
            printer->AbortDocument();
            failure = e.Message();
        }
        pagePrinter.Abort();
    }
    if (failure.empty()) return printed;
    report->ErrorLog()->Add(failure);
    report->ShowErrors();
    return false;
}

bool PrintPreparedPages(TrpCustomPreviewPages* Pages) {
    TrpPrintJob job;
    return AskPrintJob(Pages, job) && PrintPreparedPages(Pages, job);
}
