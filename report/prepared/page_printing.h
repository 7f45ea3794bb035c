// Printing prepared pages on the current printer: which pages, how many
// copies, collated or not, odd or even pages only, in reverse order, with a
// blank page between collated copies of duplex pages.
#pragma once

#include "report/model/report.h"

// What to print.
struct TrpPrintJob {
    Integer Copies = 1;  // below 1 counts as 1
    bool Collate = true;
    String PageNumbers;  // "1,3,5-7"; empty: every page
    TrpPrintPages PrintPages = ppAll;
    bool Reverse = false;
};

// The job of the report's print options; with ShowDialog the print dialog
// preset from them decides (false when it is not closed with OK). The current
// page is ShownPage of the prepared pages.
bool AskPrintJob(TrpCustomPreviewPages* Pages, TrpPrintJob& Job);

// Prints the job on the current printer between the report's OnPrintReport and
// OnAfterPrintReport, with ptPrinting progress. False when the report was
// terminated (the document is aborted) or a step failed: a refused printer
// step or a damaged page list aborts the document, goes to the report's error
// log and is shown (ReportError).
bool PrintPreparedPages(TrpCustomPreviewPages* Pages, const TrpPrintJob& Job);

// AskPrintJob, then PrintPreparedPages; false when the dialog was cancelled.
bool PrintPreparedPages(TrpCustomPreviewPages* Pages);
