// The private print server of a print run (qv_print_test, tools/print-server):
// its queues, the PDF files its queues write, and the server machine's tools
// that read them back.
#pragma once

#include "framework/rtl/win32.h"

#include <string>
#include <vector>

namespace qvtest {

// The print server converts and writes the PDF after the spooler took the job.
constexpr DWORD kPdfArrivalMs = 60000;

// A variable of the environment, empty when unset.
std::string Environment(const char* name);

// A path of the machine that runs Wine, as Wine's drive Z: shows it.
std::wstring DosPath(const std::string& unixPath);

// The run's queues, as the server lists them; none outside a print run.
std::vector<std::wstring> PrintQueues();

// The folder the queues write their PDF files to (a path of the server's machine).
std::string PrintOutputFolder();

// A whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

// The PDF the server wrote for the document of that title (its name begins
// with the title), once complete; empty when none came within kPdfArrivalMs.
std::string WaitForPdf(const std::string& title);

// The text of a PDF as pdftotext gives it (pages end with a form feed); empty
// when the tool failed.
std::string PdfText(const std::string& pdf);

}  // namespace qvtest
