// The printers against a real print server: runs of their own (see
// tools/print-server) start a private server with PDF queues before Wine
// starts; what is printed comes out as PDF files, read back with the
// server machine's PDF tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "report/model/pages.h"
#include "report/output/print_dialog.h"
#include "report/output/printers.h"
#include "report/prepared/page_printing.h"
#include "report/prepared/preview_pages.h"
#include "report/support/report_resources.h"
#include "tests/report/engine_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/host_command.h"
#include "tests/support/print_server.h"
#include "tests/support/test_support.h"

namespace {

using qvtest::DosPath;
using qvtest::Environment;
using qvtest::HostCommand;
using qvtest::ReadFileBytes;
using qvtest::WaitForPdf;

// Drivers give paper sizes in whole points.
constexpr Extended kMillimetreTolerance = 1.0;

// The name of a queue of 100 characters: longer than the 80 a profile read once took.
const std::wstring kLongQueue = L"QV-PDF-" + std::wstring(93, L'x');

// True for a folder as well as a file: whatever the path names has attributes, and a failed read
// counts as absent.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Reads the queue names before each test, so that a run without a print server ends in SetUp with
// its reason instead of failing somewhere inside a test. A fatal failure there makes googletest
// skip the test's body.
class SpooledPrinters : public ::testing::Test {
protected:
    void SetUp() override {
        queues = qvtest::PrintQueues();
        ASSERT_FALSE(queues.empty()) << "no queues: this suite runs under tools/print-server";
    }
    // The short PDF queue, made the list's current printer.
    static TrpCustomPrinter* PdfQueue(TrpPrinters& List) {
        // The selection has to come first: Printer() gives the printer at the current index, and a
        // new list starts on the default queue, which here is the long-named one.
        List.SetPrinterIndex(List.IndexOf(L"QV-PDF"));
        return List.Printer();
    }
    std::vector<std::wstring> queues;
};

TEST_F(SpooledPrinters, QueuesAreListedWithTheLongDefaultCurrent) {
    // This is the shared list, read without selecting a queue first. SpooledReportPrint makes
    // QV-PDF current in the same list, so the checks of the default below hold only while no such
    // selection has gone before in the process.
    TrpPrinters& list = PrinterList();
    EXPECT_TRUE(list.HasPhysicalPrinters());
    EXPECT_EQ(list.Count(), static_cast<Integer>(queues.size()));
    for (const std::wstring& queue : queues) {
        SCOPED_TRACE(queue);
        const Integer index = list.IndexOf(queue);
        // Fatal, because the index is used on the next lines to read the name and the printer.
        ASSERT_GE(index, 0);
        EXPECT_EQ(list.PrinterNames()->Strings(index), queue);
        EXPECT_TRUE(list.Items(index)->InheritsFrom(TrpPrinter::StaticClass()));
        EXPECT_TRUE(list.Items(index)->Port().empty());
    }
    EXPECT_EQ(list.DefaultPrinterName(), kLongQueue);
    ASSERT_NE(list.Printer(), nullptr);
    EXPECT_EQ(list.Printer()->Name(), kLongQueue);
    // The lookup ignores case: the upper-cased name leads to the same index as the current
    // printer's.
    EXPECT_EQ(list.IndexOf(UpperCase(kLongQueue)), list.PrinterIndex());

    // Wine's PostScript driver finds no settings for a queue of so long a name:
    // the printer stays uninitialised, lays pages out at the table's sizes and
    // refuses documents.
    TrpCustomPrinter* printer = list.Printer();
    if (printer->Initialized()) {
        EXPECT_GT(printer->Papers()->Count(), 1);
        EXPECT_GT(printer->DPI().Y, 0);
    } else {
        EXPECT_EQ(printer->Papers()->Count(), 1);
        EXPECT_EQ(printer->Bins()->Count(), 1);
        // Paper 9 given without sides is 210 by 297, which landscape turns into 297 by 210. Paper
        // 256 further down takes the sides passed with it, 100 by 150. Both are compared exactly,
        // since no driver rounds them to points here.
        printer->ApplyViewSettings(9, 0, 0, poLandscape);
        EXPECT_EQ(printer->PaperWidth(), 297);
        EXPECT_EQ(printer->PaperHeight(), 210);
        printer->ApplyPrintSettings(256, 100, 150, poPortrait, 7, 1);
        EXPECT_EQ(printer->PaperWidth(), 100);
        EXPECT_EQ(printer->PaperHeight(), 150);
        // The refusal must come before the printer counts as printing; a flag left set would make
        // it look busy with a document that never began.
        EXPECT_THROW(printer->BeginDocument(), EPrinter);
        EXPECT_FALSE(printer->Printing());
    }
}

TEST_F(SpooledPrinters, AQueueIsInitialisedWithTheDriversPapersAndBins) {
    TrpPrinters list;
    list.SetPrinterIndex(list.IndexOf(L"QV-PDF"));
    TrpCustomPrinter* printer = list.Printer();
    ASSERT_TRUE(printer->Initialized());
    EXPECT_GT(printer->DPI().X, 0);
    EXPECT_GT(printer->DPI().Y, 0);
    EXPECT_GT(printer->DefPaperWidth(), 0);
    EXPECT_GT(printer->DefPaperHeight(), 0);
    EXPECT_NE(printer->Canvas()->Handle(), nullptr);
    // A font's size in points becomes device dots through its pixels per inch, so this has to be
    // the vertical resolution. At 600 dots per inch, 20 points are 20 * 600 / 72, about 167 dots;
    // at a screen's 96 they would be about 27 and print tiny.
    EXPECT_EQ(printer->Canvas()->Font()->PixelsPerInch(), printer->DPI().Y);

    // The driver's papers and bins follow the one "Custom" and the one "Default".
    TStringList* papers = printer->Papers();
    ASSERT_GT(papers->Count(), 2);
    EXPECT_EQ(papers->Strings(0), Resources().Get(L"prCustom"));
    EXPECT_EQ(PaperCode(papers, 0), 256);
    // Starts at 1 because entry 0 is the custom size. A second entry with code 256 would make a
    // lookup by that code ambiguous.
    for (Integer i = 1; i < papers->Count(); ++i) {
        EXPECT_NE(PaperCode(papers, i), 256) << i;
        EXPECT_FALSE(papers->Strings(i).empty()) << i;
    }
    // Greater than 0, not merely found: index 0 is the custom size, so code 9 has to be among the
    // papers the driver added.
    ASSERT_GT(PaperIndexByCode(printer, 9), 0);  // A4
    // Goes round once: code 9 to its index, the index to the paper's name, and the upper-cased
    // name back to 9, which also shows that case is ignored.
    EXPECT_EQ(PaperCodeByName(printer, UpperCase(papers->Strings(PaperIndexByCode(printer, 9)))), 9);
    TStringList* bins = printer->Bins();
    EXPECT_EQ(bins->Strings(0), Resources().Get(L"prDefault"));
    // PaperCode reads the bins as well, so both lists keep their codes in the same way. Code 7
    // belongs to the default entry alone, as 256 does among the papers.
    EXPECT_EQ(PaperCode(bins, 0), 7);
    for (Integer i = 1; i < bins->Count(); ++i) EXPECT_NE(PaperCode(bins, i), 7) << i;
}

TEST_F(SpooledPrinters, WithoutADefaultNamedTheFirstPrinterIsCurrent) {
    // Three ways to have no usable default: no value at all, a value naming a printer that is not
    // installed, and a value without the comma that ends the printer's name.
    struct Case {
        const wchar_t* device;  // the profile's value; nullptr removes it
    } cases[] = {{nullptr}, {L"not installed,winspool,CUPS:x"}, {L"no comma at all"}};
    // Taken before the first write, since the loop overwrites the profile value from which the
    // name comes.
    const String saved = TrpPrinters().DefaultPrinterName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device ? c.device : L"(none)");
        ASSERT_TRUE(WriteProfileStringW(L"windows", L"device", c.device));
        // Built after the profile is written, so that the printer it picks reflects this case's
        // value.
        TrpPrinters list;
        EXPECT_EQ(list.PrinterIndex(), 0);
        ASSERT_NE(list.Printer(), nullptr);
        EXPECT_TRUE(list.Printer()->Initialized());
        // An index of -1 does not leave the list without a current printer: with no usable default
        // to go to, it ends at the first one again.
        list.SetPrinterIndex(-1);
        EXPECT_EQ(list.PrinterIndex(), 0);
    }
    // The profile value has the form name,driver,port. It is put back because other tests here
    // expect the long queue to be the default, and the new list on the last line shows that it is
    // found again.
    const String device = saved + L",winspool,CUPS:" + saved;
    WriteProfileStringW(L"windows", L"device", device.c_str());
    EXPECT_EQ(TrpPrinters().Printer()->Name(), kLongQueue);
}

TEST_F(SpooledPrinters, ViewAndPrintSettingsReachTheDriverAndComeBackAsMetrics) {
    TrpPrinters list;
    // Cast to the concrete class, because DevMode() is needed below to see what is handed to the
    // driver. The cast relies on the list's items being TrpPrinter objects, which the first test
    // checks.
    auto* printer = static_cast<TrpPrinter*>(list.Items(list.IndexOf(L"QV-PDF")));
    list.SetPrinterIndex(list.IndexOf(L"QV-PDF"));
    ASSERT_TRUE(printer->Initialized());

    // A4's margins in portrait are kept as the reference for the user's own sizes in the table
    // below.
    printer->ApplyViewSettings(9, 0, 0, poPortrait);
    const Extended a4Left = printer->LeftMargin(), a4Top = printer->TopMargin();
    const Extended a4Right = printer->RightMargin(), a4Bottom = printer->BottomMargin();

    // A paper with a code brings its own sides, which landscape swaps: 9 gives 210 by 297 upright
    // and 297 by 210 across. With 256 the width and height count as given, so 150 by 100 in
    // landscape stays 150 by 100 and is not swapped.
    struct ViewCase {
        Integer paper;
        Extended width, height;
        TPrinterOrientation orientation;
        Extended widthAfter, heightAfter;
    } viewCases[] = {
        {9, 0, 0, poPortrait, 210, 297},        {9, 0, 0, poLandscape, 297, 210}, {1, 0, 0, poPortrait, 215.9, 279.4},
        {256, 100, 150, poPortrait, 100, 150},  // a size of the user's on A4's margins
        {256, 150, 100, poLandscape, 150, 100},
    };
    for (const ViewCase& c : viewCases) {
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.orientation);
        printer->ApplyViewSettings(c.paper, c.width, c.height, c.orientation);
        EXPECT_EQ(printer->Paper(), c.paper);
        EXPECT_EQ(printer->Orientation(), c.orientation);
        EXPECT_NEAR(printer->PaperWidth(), c.widthAfter, kMillimetreTolerance);
        EXPECT_NEAR(printer->PaperHeight(), c.heightAfter, kMillimetreTolerance);
        // A size of the user's is put to the driver as paper 9. The 9 cannot be left over from an
        // earlier row, because the row before the first 256 sets paper 1.
        EXPECT_EQ(printer->DevMode()->dmPaperSize, c.paper == 256 ? 9 : c.paper);
        EXPECT_EQ(printer->DevMode()->dmOrientation, c.orientation == poLandscape ? 2 : 1);
        // Compared in portrait alone, since the reference margins were read in portrait and a
        // turned page has its margins on other sides.
        if (c.paper == 256 && c.orientation == poPortrait) {
            EXPECT_NEAR(printer->LeftMargin(), a4Left, 0.01);
            EXPECT_NEAR(printer->TopMargin(), a4Top, 0.01);
            EXPECT_NEAR(printer->RightMargin(), a4Right, 0.01);
            EXPECT_NEAR(printer->BottomMargin(), a4Bottom, 0.01);
        }
    }

    // A duplex of 1 leaves the driver's own mode as it was, so that row has duplexField false and
    // its duplexAfter is not looked at. The values 2, 3 and 4 become vertical, horizontal and
    // simplex.
    struct PrintCase {
        Integer paper;
        TPrinterOrientation orientation;
        Integer bin, duplex;
        Extended widthAfter, heightAfter;
        bool duplexField;
        short duplexAfter;
    } printCases[] = {
        {9, poLandscape, 7, 1, 297, 210, false, 0},
        {1, poPortrait, 7, 2, 215.9, 279.4, true, DMDUP_VERTICAL},
        {9, poPortrait, 7, 3, 210, 297, true, DMDUP_HORIZONTAL},
        {11, poPortrait, 7, 4, 148, 210, true, DMDUP_SIMPLEX},
    };
    for (const PrintCase& c : printCases) {
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.orientation << " " << c.duplex);
        // A copy, not a reference: ApplyPrintSettings changes the structure DevMode() points to,
        // and the checks below need the duplex mode and paper source from before the call.
        DEVMODEW before = *printer->DevMode();
        printer->ApplyPrintSettings(c.paper, 0, 0, c.orientation, c.bin, c.duplex);
        const DEVMODEW& mode = *printer->DevMode();
        EXPECT_EQ(mode.dmPaperSize, c.paper);
        EXPECT_EQ(mode.dmOrientation, c.orientation == poLandscape ? 2 : 1);
        EXPECT_EQ(mode.dmCopies, 1);
        EXPECT_EQ(mode.dmPaperLength, 0);
        // The bits of dmFields tell a driver which members to read; a member set without its bit
        // may be ignored, so the bits are checked beside the values.
        EXPECT_TRUE(mode.dmFields & DM_COPIES);
        EXPECT_TRUE(mode.dmFields & DM_DEFAULTSOURCE);
        if (c.duplexField)
            EXPECT_EQ(mode.dmDuplex, c.duplexAfter);
        else
            EXPECT_EQ(mode.dmDuplex, before.dmDuplex);
        EXPECT_EQ(mode.dmDefaultSource, before.dmDefaultSource);  // bin 7 keeps the driver's source
        EXPECT_NEAR(printer->PaperWidth(), c.widthAfter, kMillimetreTolerance);
        EXPECT_NEAR(printer->PaperHeight(), c.heightAfter, kMillimetreTolerance);
    }
    // A size of the user's goes to the driver in tenths of a millimetre: 100 by 150 becomes a
    // dmPaperWidth of 1000 and a dmPaperLength of 1500. Bin 15 is passed on as it is, unlike 7,
    // which left the driver's source alone in the loop above.
    printer->ApplyPrintSettings(256, 100, 150, poPortrait, 15, 1);
    EXPECT_TRUE(printer->DevMode()->dmFields & DM_PAPERLENGTH);
    EXPECT_EQ(printer->DevMode()->dmPaperLength, 1500);
    EXPECT_EQ(printer->DevMode()->dmPaperWidth, 1000);
    EXPECT_EQ(printer->DevMode()->dmDefaultSource, 15);
}

TEST_F(SpooledPrinters, TwoPagesComeOutInOrderWithTheirTextsTheSecondLandscape) {
    TrpPrinters list;
    list.SetPrinterIndex(list.IndexOf(L"QV-PDF"));
    TrpCustomPrinter* printer = list.Printer();
    printer->SetTitle(L"qvtwopages");
    const struct {
        const wchar_t* text;
        TPrinterOrientation orientation;
    } pages[] = {{L"Channel table first page", poPortrait}, {L"Radio functions second page", poLandscape}};

    printer->ApplyPrintSettings(9, 0, 0, poPortrait, 7, 1);
    printer->BeginDocument();
    EXPECT_TRUE(printer->Printing());
    for (const auto& page : pages) {
        // Applied between the pages, after the last EndPage and before the next BeginPage, so that
        // each sheet gets its own orientation within the one document.
        printer->ApplyPrintSettings(9, 0, 0, page.orientation, 7, 1);
        printer->BeginPage();
        TCanvas* canvas = printer->Canvas();
        // Positions are multiples of the resolution, so the drawing lies in the same place at
        // whatever resolution the driver has. The text starts one inch in and one inch down,
        // inside a frame that runs from half an inch to 6 by 2 inches.
        const Integer inch = printer->DPI().X;
        canvas->Font()->SetName(L"Arial");
        canvas->Font()->SetSize(20);
        // A clear brush keeps the rectangle an outline and leaves no filled background behind the
        // text.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(inch / 2, inch / 2, inch * 6, inch * 2);
        canvas->TextOut(inch, inch, page.text);
        printer->EndPage();
    }
    printer->EndDocument();
    EXPECT_FALSE(printer->Printing());
    // Bin 7 was applied for every page, and it still leaves the printer without a bin of its own,
    // which reads as -1.
    EXPECT_EQ(printer->Bin(), -1);

    const std::string pdf = WaitForPdf("qvtwopages");
    ASSERT_FALSE(pdf.empty()) << "no PDF from the server";
    const std::string folder = Environment("QV_TEST_PRINT_OUTPUT");
    // The tool runs on the server's machine and takes that machine's paths, while DosPath turns
    // them into ones this program can open. The && makes a failure of either call stop the test
    // before a missing file is read.
    ASSERT_EQ(0, HostCommand("pdftotext '" + pdf + "' '" + folder + "/pages.txt' && pdftotext -bbox '" + pdf + "' '" +
                             folder + "/words.html'"));
    const std::string text = ReadFileBytes(DosPath(folder + "/pages.txt"));
    const size_t first = text.find("Channel table first page"), second = text.find("Radio functions second page");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    // pdftotext ends every page with a form feed. The first text must stand before the first of
    // them and the second after it, and two pages give exactly two.
    const size_t pageBreak = text.find('\f');
    EXPECT_LT(first, pageBreak);
    EXPECT_GT(second, pageBreak);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);

    // Each word with its box: the first page's words run across, the second
    // page's down its portrait sheet, as a landscape page lies on it.
    std::istringstream words(ReadFileBytes(DosPath(folder + "/words.html")));
    // Starts before the first page, and each page element moves it on by one: 0 while the first
    // page's words are read, and 1 at the end for a document of two pages.
    int page = -1;
    // Words counted by the shape of their boxes: wider than high runs across the sheet, otherwise
    // down it. A box 40 wide and 12 high counts as across. Each text has four words, so one
    // counter of each page must reach 4 and the other stay 0.
    int across[2] = {}, down[2] = {};
    for (std::string line; std::getline(words, line);) {
        double left, top, right, bottom;
        if (line.find("<page ") != std::string::npos)
            ++page;
        else if (page >= 0 && page < 2 &&
                 std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &left, &top,
                             &right, &bottom) == 4)
            ++(right - left > bottom - top ? across : down)[page];
    }
    EXPECT_EQ(page, 1);
    EXPECT_EQ(across[0], 4);
    EXPECT_EQ(down[0], 0);
    EXPECT_EQ(across[1], 0);
    EXPECT_EQ(down[1], 4);
}

// A raw document reaches the queue byte for byte: here a PostScript page,
// which the PDF queue turns into a PDF as it would any PostScript job.
TEST_F(SpooledPrinters, ARawDocumentGoesToTheQueueAsItIs) {
    TrpPrinters list;
    list.SetPrinterIndex(list.IndexOf(L"QV-PDF"));
    TrpCustomPrinter* printer = list.Printer();
    // The title is what WaitForPdf later finds the document by, so each document printed in this
    // suite gets one of its own.
    printer->SetTitle(L"qvraw");
    // No BeginPage or EndPage goes with a raw document: the data describes its page itself, and
    // showpage in it ends the page.
    printer->BeginRawDocument();
    printer->WriteRaw("%!PS\n/Helvetica findfont 24 scalefont setfont\n");
    printer->WriteRaw("72 700 moveto (Written raw) show showpage\n");
    printer->EndRawDocument();

    const std::string pdf = WaitForPdf("qvraw");
    ASSERT_FALSE(pdf.empty()) << "no PDF from the server";
    const std::string folder = Environment("QV_TEST_PRINT_OUTPUT");
    ASSERT_EQ(0, HostCommand("pdftotext '" + pdf + "' '" + folder + "/raw.txt'"));
    EXPECT_NE(ReadFileBytes(DosPath(folder + "/raw.txt")).find("Written raw"), std::string::npos);
}

// Printing to a file: the driver's output goes to the file; a file in a
// missing folder refuses the document, and the printer stays usable.
TEST_F(SpooledPrinters, PrintingToAFileAndToAMissingFolder) {
    TrpPrinters list;
    TrpCustomPrinter* printer = PdfQueue(list);
    const std::wstring target = DosPath(Environment("QV_TEST_PRINT_OUTPUT") + "/to-file.prn");
    // Set before BeginDocument, because the destination is settled when the document starts.
    printer->SetFileName(target);
    printer->SetTitle(L"qvtofile");
    printer->BeginDocument();
    printer->BeginPage();
    printer->Canvas()->TextOut(printer->DPI().X, printer->DPI().Y, L"Printed to a file");
    printer->EndPage();
    printer->EndDocument();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return FileExists(target); }));
    const std::string bytes = ReadFileBytes(target);
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the file begins with the PostScript header.
    EXPECT_EQ(bytes.rfind("%!PS-Adobe", 0), 0u) << bytes.substr(0, 40);
    EXPECT_NE(bytes.find("qvtofile"), std::string::npos);
    EXPECT_NE(bytes.find("showpage"), std::string::npos);

    const std::wstring missing = DosPath(Environment("QV_TEST_PRINT_OUTPUT") + "/missing/out.prn");
    printer->SetFileName(missing);
    printer->SetTitle(L"qvmissing");
    // Caught by hand instead of with EXPECT_THROW, because the message is examined too: it has to
    // name the printer. Should the document start after all, it is aborted so that it does not
    // stay open.
    try {
        printer->BeginDocument();
        ADD_FAILURE() << "the document started";
        printer->AbortDocument();
    } catch (const EPrinter& e) {
        EXPECT_NE(String(e.Message()).find(L"QV-PDF"), String::npos) << e.Message();
    }
    EXPECT_FALSE(printer->Printing());
    EXPECT_FALSE(FileExists(missing));
    // A canvas with a handle and a readable resolution show that the refused start did not leave
    // the printer without its device context.
    EXPECT_NE(printer->Canvas()->Handle(), nullptr);
    EXPECT_GT(printer->DPI().X, 0);
}

// The driver's properties dialog works on the printer's settings: Cancel
// leaves them, OK keeps what was chosen there and makes the driver's paper
// source the printer's bin. (Wine's driver answers Cancel as OK, so the bin
// is checked after OK only.)
TEST_F(SpooledPrinters, ThePropertiesDialogChangesTheSettingsOnlyWithOK) {
    qvtest::ScopedMessagePump pump(&qvtest::PumpApplication);
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        // A new list for each button, so that both rounds begin with the driver's own settings:
        // portrait, and no bin chosen.
        TrpPrinters list;
        list.SetPrinterIndex(list.IndexOf(L"QV-PDF"));
        auto* printer = static_cast<TrpPrinter*>(list.Printer());
        ASSERT_EQ(printer->DevMode()->dmOrientation, DMORIENT_PORTRAIT);
        ASSERT_EQ(printer->Bin(), -1);
        // The steps are handed over before the dialog opens, because ShowPropertiesDialog does not
        // return while it is shown. Each step is a condition to wait for and an action to take
        // once it holds.
        qvtest::DialogDriver driver;
        driver.Then([] { return qvtest::FindThreadWindow(L"#32770") != nullptr; },
                    [&] {
                        const HWND sheet = qvtest::FindThreadWindow(L"#32770");
                        HWND landscape = nullptr;
                        // The enumeration also reaches the children of child windows, so the
                        // button is found on a property page inside the sheet. Returning FALSE
                        // ends it at the first match, and the handle comes back through the
                        // pointer passed as the parameter.
                        EnumChildWindows(
                            sheet,
                            [](HWND Child, LPARAM Found) {
                                if (qvtest::WindowText(Child) != L"&Landscape") return TRUE;
                                *reinterpret_cast<HWND*>(Found) = Child;
                                return FALSE;
                            },
                            reinterpret_cast<LPARAM>(&landscape));
                        ASSERT_NE(landscape, nullptr);
                        qvtest::ClickControl(landscape);
                        qvtest::ClickControl(GetDlgItem(sheet, button));
                    });
        printer->ShowPropertiesDialog();
        EXPECT_FALSE(driver.TimedOut());
        if (button == IDCANCEL) {
            EXPECT_EQ(printer->DevMode()->dmOrientation, DMORIENT_PORTRAIT);
        } else {
            EXPECT_EQ(printer->DevMode()->dmOrientation, DMORIENT_LANDSCAPE);
            EXPECT_EQ(printer->Bin(), printer->DevMode()->dmDefaultSource);
        }
    }
}

// Another printer chosen in the print dialog is current while it shows; Cancel
// makes the one before current again, OK keeps the choice.
TEST(SpooledPrintDialog, AnotherPrinterThenCancelRestoresTheOldOne) {
    qvtest::ScopedMessagePump pump(&qvtest::PumpApplication);
    TrpPrinters& list = PrinterList();
    const Integer before = list.PrinterIndex();
    ASSERT_GE(before, 0);
    // A neighbour, so that a single arrow key reaches it: from index 0 the next one with Down,
    // from 2 the one before, 1, with Up.
    const Integer other = before == 0 ? 1 : before - 1;
    // Pointers to members let the loop name the two buttons before any dialog exists; each round
    // applies its pointer to the dialog it creates.
    for (TButton* TrpPrintDialog::*button : {&TrpPrintDialog::CancelB, &TrpPrintDialog::OkB}) {
        // Each round starts from the same printer, whichever one the round before left current.
        list.SetPrinterIndex(before);
        std::unique_ptr<TrpPrintDialog> dialog(CreateForm<TrpPrintDialog>(nullptr));
        String shownType;
        Integer chosen = -1;
        qvtest::DialogDriver driver;
        driver
            .Then([&] { return dialog->Visible() && IsWindowVisible(dialog->Handle()); },
                  [&] {
                      dialog->PrintersCB->SetFocus();
                      qvtest::PressKey(other < before ? VK_UP : VK_DOWN);
                  })
            .Then([&] { return list.PrinterIndex() == other; },
                  [&] {
                      // Noted while the dialog is still open, since after Cancel the list is back
                      // at the old printer and the change could no longer be seen.
                      chosen = list.PrinterIndex();
                      shownType = dialog->TypeL1->Caption();
                      qvtest::ClickControl((dialog.get()->*button)->Handle());
                  });
        const Integer result = dialog->ShowModal();
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(chosen, other);
        EXPECT_EQ(shownType, list.Items(other)->Name());
        if (button == &TrpPrintDialog::CancelB) {
            EXPECT_EQ(result, mrCancel);
            EXPECT_EQ(list.PrinterIndex(), before);
        } else {
            EXPECT_EQ(result, mrOk);
            EXPECT_EQ(list.PrinterIndex(), other);
            EXPECT_TRUE(list.Printer()->Initialized());
        }
    }
    // The list is shared and the last round, OK, left the other printer current.
    list.SetPrinterIndex(before);
}

// A server with two queues and no default queue.
TEST(SpooledWithoutDefault, TheFirstPrinterIsCurrentAndInitialised) {
    TrpPrinters& list = PrinterList();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.HasPhysicalPrinters());
    ASSERT_NE(list.Printer(), nullptr);
    EXPECT_TRUE(list.Printer()->Initialized());
    EXPECT_GT(list.Printer()->DefPaperWidth(), 0);
    // Wine may name a default of its own when the server has none: then that
    // one is current, without one the first.
    const String named = list.DefaultPrinterName();
    const Integer expected = named.empty() ? 0 : list.IndexOf(named);
    ASSERT_GE(expected, 0) << "the default named is no queue: " << ToUtf8(named);
    EXPECT_EQ(list.PrinterIndex(), expected);
}

// ---- a prepared report printed ----

// Five pages, each with the mark "PageN"; pdftotext gives the printed pages in
// order, a blank page as an empty one.
class SpooledReportPrint : public SpooledPrinters {
protected:
    void SetUp() override {
        SpooledPrinters::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is asked for
        // here; otherwise the report would be set up without a queue.
        if (HasFatalFailure()) return;
        PrinterList().SetPrinterIndex(PrinterList().IndexOf(L"QV-PDF"));
        page = builder.AddPage(100);
        auto* band = builder.AddBand<TrpMasterData>(page, L"Rows", 0, 300);
        std::vector<std::vector<Variant>> rows;
        // Each row fills a page of its own, so five rows make the five pages and the memo prints
        // its row's mark on each.
        for (int i = 1; i <= 5; ++i) rows.push_back({Variant(L"Page" + IntToStr(i))});
        data = builder.AddData(L"Data", rows);
        band->SetDataSet(data);
        builder.AddMemo(band, L"Mark", L"[Data.\"x\"]", 20, 30, 20, 400);
        // Errors of the engine are raised, so a failed print reaches the test as an exception and
        // not as a message.
        builder.report->EngineOptions()->SetNewSilentMode(simReThrow);
        builder.report->SetShowProgress(false);
    }
    // The marks of each printed page of the document of that title, "-" for a blank one.
    std::vector<std::string> PrintedPages(const std::string& title) {
        // A failure comes back as a list of one entry giving the reason, so the comparison with
        // the expected pages fails and shows it.
        const std::string pdf = WaitForPdf(title);
        if (pdf.empty()) return {"no PDF from the server"};
        const std::string folder = Environment("QV_TEST_PRINT_OUTPUT");
        if (HostCommand("pdftotext '" + pdf + "' '" + folder + "/" + title + ".txt'") != 0) return {"no text"};
        const std::string text = ReadFileBytes(DosPath(folder + "/" + title + ".txt"));
        std::vector<std::string> pages;
        size_t start = 0;
        for (size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1) {
            // The search may run past this page and find the mark of a later one, or nothing at
            // all. Both give a position not below end, so the page counts as blank. The 5
            // characters taken are "Page" and one digit.
            const size_t mark = text.find("Page", start);
            pages.push_back(mark < end ? text.substr(mark, 5) : "-");
        }
        return pages;
    }

    ReportBuilder builder;
    TrpReportPage* page = nullptr;
    TRowsDataSet* data = nullptr;
};

TEST_F(SpooledReportPrint, PagesCopiesOddEvenReverseAndTheDuplexBlankPage) {
    ASSERT_TRUE(builder.Run()) << ToUtf8(builder.Errors());
    TrpCustomPreviewPages* pages = builder.report->PreviewPages();
    ASSERT_EQ(pages->PageCount(), 5);
    using Pages = std::vector<std::string>;
    // A job gives the copies, whether they are collated, the pages, the odd or even choice and the
    // reverse order. An empty range means all pages, and "1,3-" runs on to the last: 1, 3, 4, 5,
    // reversed to 5, 4, 3, 1. In duplex, three pages leave the back of the second sheet empty, so
    // a blank page follows each copy and the next begins on a new sheet: 8 pages for 2 copies.
    struct Case {
        const char* title;
        TrpPrintJob job;
        TrpDuplexMode duplex;
        Pages printed;
    } cases[] = {
        {"qvcollated", {2, true, L"2-3", ppAll, false}, dmNone, {"Page2", "Page3", "Page2", "Page3"}},
        {"qvuncollated", {2, false, L"2-3", ppAll, false}, dmNone, {"Page2", "Page2", "Page3", "Page3"}},
        {"qveven", {1, true, L"", ppEven, false}, dmNone, {"Page2", "Page4"}},
        {"qvreverse", {1, true, L"1,3-", ppAll, true}, dmNone, {"Page5", "Page4", "Page3", "Page1"}},
        {"qvduplex",
         {2, true, L"1-3", ppAll, false},
         dmVertical,
         {"Page1", "Page2", "Page3", "-", "Page1", "Page2", "Page3", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The duplex mode belongs to the single prepared page, so it is set on all five and each
        // is stored back. Every case does this, dmNone included, so none inherits the mode of the
        // case before.
        for (Integer i = 0; i < pages->PageCount(); ++i) {
            TrpReportPage* built = pages->PageObject(i);
            ASSERT_NE(built, nullptr);
            built->Duplex = c.duplex;
            static_cast<TrpPreviewPages*>(pages)->ReplacePage(i, built);
        }
        // The report's name becomes the document's title, by which PrintedPages finds the PDF.
        // Widening character by character is enough for these plain ASCII titles.
        builder.report->ReportOptions()->Name = String(c.title, c.title + std::strlen(c.title));
        EXPECT_TRUE(PrintPreparedPages(pages, c.job));
        EXPECT_EQ(PrintedPages(c.title), c.printed);
    }
}

// Print right after start prints the data as it is then; a refused document
// is reported and nothing counts as printed.
TEST_F(SpooledReportPrint, PrintPreparesTheCurrentDataAndReportsARefusal) {
    TrpReport* report = builder.report.get();
    report->PrintOptions()->ShowDialog = false;
    report->ReportOptions()->Name = L"qvcurrent";
    // Replaces the five rows of SetUp before the report has ever been prepared, so Page7 and Page8
    // can come out only if Print itself prepares the report from the rows it finds.
    data->SetRows({L"x"}, {{Variant(L"Page7")}, {Variant(L"Page8")}});
    ASSERT_TRUE(report->Print());
    EXPECT_EQ(PrintedPages("qvcurrent"), (std::vector<std::string>{"Page7", "Page8"}));

    PrinterList().Printer()->SetFileName(DosPath(Environment("QV_TEST_PRINT_OUTPUT") + "/missing/out.prn"));
    // The printer is the shared list's, so its file name is cleared on every way out, exceptions
    // included; otherwise later documents would go to the missing folder too.
    TScopeExit noFile([] { PrinterList().Printer()->SetFileName(String()); });
    report->ReportOptions()->Name = L"qvrefused";
    try {
        report->Print();
        ADD_FAILURE() << "a refused document counted as printed";
    } catch (const ErpReportError& e) {
        // The printer's refusal arrives as the report's own error class and still names the
        // printer.
        EXPECT_NE(String(e.Message()).find(L"QV-PDF"), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_FALSE(PrinterList().Printer()->Printing());
}

}  // namespace
