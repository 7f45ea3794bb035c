// The printers as a machine without a print server sees them: the paper table,
// the virtual printer that stands in for a real one, and the printer canvas
// drawing at the printer's resolution on a real device context. The same
// classes against a real print queue are in spooled_printer_test.cpp.
#include <gtest/gtest.h>

#include "framework/rtl/string_lists.h"
#include "report/output/printers.h"
#include "report/support/report_resources.h"
#include "tests/support/bitmap_fixture.h"

namespace {

TEST(PaperTable, HoldsTheSixtySixPapersWithoutCodes48And49AndCustom) {
    const auto table = PaperTable();
    ASSERT_EQ(table.size(), 66u);
    // The codes run from 1 to 68 with 48 and 49 left out, which makes 68 - 2 = 66 rows in
    // ascending order.
    Integer expected = 1;
    for (const TPaperInfo& paper : table) {
        if (expected == 48) expected = 50;
        EXPECT_EQ(paper.Typ, expected);
        EXPECT_TRUE(paper.Name.empty());
        ++expected;
    }
    EXPECT_EQ(table.back().Typ, 68);
}

TEST(PaperTable, LookUpGivesPortraitMillimetresOfTheStoredRow) {
    // Sizes come back as stored: 4 and 35 are wider than high and are not turned. The codes not
    // found are the gap at 48 and 49, the neighbours 0 and 69 of the two ends, the custom code 256
    // and a negative one.
    struct Case {
        Integer code;
        bool found;
        Extended width, height;
    } cases[] = {
        {1, true, 215.9, 279.4}, {9, true, 210, 297},       {4, true, 431.8, 279.4},  // stored wider than high
        {35, true, 176, 125},    {26, true, 863.6, 1117.6}, {47, true, 220, 220},    {50, true, 235.5, 304.8},
        {68, true, 322, 445},    {48, false, 0, 0},         {49, false, 0, 0},       {256, false, 0, 0},
        {0, false, 0, 0},        {69, false, 0, 0},         {-9, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // No paper measures -1, so a size written in spite of a failed look-up would show.
        Extended width = -1, height = -1;
        EXPECT_EQ(LookUpPaperSize(c.code, width, height), c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(width, c.width);
            EXPECT_DOUBLE_EQ(height, c.height);
        } else {
            EXPECT_EQ(width, -1);  // untouched
        }
    }
}

// Test programs run without a print server: the spooler lists no printer.
TEST(VirtualPrinter, StandsInAloneWithTheTableAndFixedSettings) {
    TrpPrinters& list = PrinterList();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.HasPhysicalPrinters());
    EXPECT_EQ(list.PrinterIndex(), 0);
    TrpCustomPrinter* printer = list.Printer();
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(printer->InheritsFrom(TrpVirtualPrinter::StaticClass()));
    EXPECT_EQ(printer->Name(), Resources().Get(L"prVirtual"));
    EXPECT_EQ(list.PrinterNames()->Text(), Resources().Get(L"prVirtual") + L"\r\n");
    EXPECT_TRUE(printer->Initialized());
    EXPECT_EQ(printer->DPI(), TPoint(600, 600));
    EXPECT_EQ(printer->DefPaper(), 9);
    EXPECT_EQ(printer->DefPaperWidth(), 210);
    EXPECT_EQ(printer->DefPaperHeight(), 297);
    EXPECT_EQ(printer->DefOrientation(), poPortrait);
    EXPECT_EQ(printer->Bin(), -1);

    TStringList* papers = printer->Papers();
    ASSERT_EQ(papers->Count(), 67);
    EXPECT_EQ(papers->Strings(0), Resources().Get(L"prCustom"));
    EXPECT_EQ(PaperCode(papers, 0), 256);
    for (Integer i = 1; i < papers->Count(); ++i) {
        // Entry 0 is the custom size, so entry i matches table row i - 1, and 66 rows give 67
        // entries.
        EXPECT_EQ(PaperCode(papers, i), PaperTable()[i - 1].Typ);
        EXPECT_TRUE(papers->Strings(i).empty());
    }
    ASSERT_EQ(printer->Bins()->Count(), 1);
    EXPECT_EQ(printer->Bins()->Strings(0), Resources().Get(L"prDefault"));
    // PaperCode reads the number stored with a list entry, so it serves the bins as well. The bin
    // in force above is -1, not this 7.
    EXPECT_EQ(PaperCode(printer->Bins(), 0), 7);

    EXPECT_EQ(PaperIndexByCode(printer, 9), 9);
    // Up to 47 a code equals its index. Past the gap the index falls two behind: code 50 is row 47
    // of the table counted from 0 and entry 48 of the list.
    EXPECT_EQ(PaperIndexByCode(printer, 50), 48);
    EXPECT_EQ(PaperIndexByCode(printer, 48), -1);
    EXPECT_EQ(PaperCodeByName(printer, Resources().Get(L"prCustom")), 256);
    // An unknown name falls back to the custom code, whereas an unknown code or printer name gives
    // -1.
    EXPECT_EQ(PaperCodeByName(printer, L"no such paper"), 256);
    EXPECT_EQ(list.IndexOf(Resources().Get(L"prVirtual")), 0);
    EXPECT_EQ(list.IndexOf(L"no such printer"), -1);
}

TEST(VirtualPrinter, ViewSettingsTakeTheTableSizeAsOrientedWithFiveMillimetreMargins) {
    TrpVirtualPrinter printer(L"virtual", L"");
    printer.Initialize();
    // For a paper in the table the given width and height are ignored: 4 with 1 by 2 yields 431.8
    // by 279.4, and landscape swaps the sides. The custom code 256 keeps the given size in both
    // orientations, and a code missing from the table turns into 256.
    struct Case {
        Integer paper;
        Extended width, height;
        TPrinterOrientation orientation;
        Integer paperAfter;
        Extended widthAfter, heightAfter;
    } cases[] = {
        {9, 0, 0, poPortrait, 9, 210, 297},          {9, 0, 0, poLandscape, 9, 297, 210},
        {4, 1, 2, poPortrait, 4, 431.8, 279.4},  // the stored row as it is
        {4, 1, 2, poLandscape, 4, 279.4, 431.8},     {256, 100, 150, poPortrait, 256, 100, 150},
        {256, 100, 150, poLandscape, 256, 100, 150},  // a size of the user's is already oriented
        {48, 120, 130, poPortrait, 256, 120, 130},    // not in the table: the given size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.orientation);
        printer.ApplyViewSettings(c.paper, c.width, c.height, c.orientation);
        EXPECT_EQ(printer.Paper(), c.paperAfter);
        EXPECT_DOUBLE_EQ(printer.PaperWidth(), c.widthAfter);
        EXPECT_DOUBLE_EQ(printer.PaperHeight(), c.heightAfter);
        EXPECT_EQ(printer.Orientation(), c.orientation);
        EXPECT_EQ(printer.LeftMargin(), 5);
        EXPECT_EQ(printer.TopMargin(), 5);
        EXPECT_EQ(printer.RightMargin(), 5);
        EXPECT_EQ(printer.BottomMargin(), 5);
    }
    // Print settings follow the same rule: the zero size is ignored and landscape turns paper 11
    // from 148 by 210 into 210 by 148.
    printer.ApplyPrintSettings(11, 0, 0, poLandscape, 15, 3);
    EXPECT_DOUBLE_EQ(printer.PaperWidth(), 210);
    EXPECT_DOUBLE_EQ(printer.PaperHeight(), 148);
    EXPECT_EQ(printer.Bin(), 15);
}

TEST(VirtualPrinter, RefusesDocumentsInsteadOfPrintingNothing) {
    TrpCustomPrinter* printer = PrinterList().Printer();
    for (auto begin : {&TrpCustomPrinter::BeginDocument, &TrpCustomPrinter::BeginRawDocument}) {
        try {
            (printer->*begin)();
            ADD_FAILURE() << "a document started on the virtual printer";
        } catch (const EPrinter& e) {
            EXPECT_EQ(String(e.Message()), Resources().Get(L"clNoPrinters"));
        }
        EXPECT_FALSE(printer->Printing());
    }
    EXPECT_NO_THROW(printer->AbortDocument());
    EXPECT_THROW(printer->Canvas()->TextOut(0, 0, L"x"), EInvalidOperation);  // no surface to draw on
}

// The canvas of a 600 dpi printer, on a bitmap's context: text keeps its point
// size, so it is drawn 600 / 96 times as high as on the screen.
TEST(PrinterCanvas, FontFollowsThePrinterResolutionOnARealContext) {
    TrpVirtualPrinter printer(L"virtual", L"");
    printer.Initialize();
    qvtest::BitmapFixture screen(200, 120, clWhite), device(200, 120, clWhite);
    screen.bitmap.Canvas()->Font()->SetName(L"Arial");
    screen.bitmap.Canvas()->Font()->SetSize(8);
    screen.bitmap.Canvas()->TextOut(0, 0, L"H");

    TrpPrinterCanvas* canvas = printer.Canvas();
    canvas->Font()->SetName(L"Arial");
    // The font starts out at 96 pixels per inch; drawing has to raise that to the printer's 600
    // and leave the 8 points alone.
    canvas->Font()->SetPixelsPerInch(96);
    canvas->Font()->SetSize(8);
    {
        // The virtual printer has no surface of its own, so the canvas borrows the bitmap's
        // context for the length of this block.
        TCanvasContextScope scope(*canvas, device.bitmap.Canvas()->Handle());
        canvas->TextOut(0, 0, L"H");
    }
    EXPECT_EQ(canvas->Font()->PixelsPerInch(), 600);
    EXPECT_EQ(canvas->Font()->Size(), 8);
    // 8 * 600 / 72 = 66.7, rounded to 67; the minus sign makes GDI take it as the character height
    // without internal leading.
    EXPECT_EQ(canvas->Font()->Height(), -67);  // 8 points at 600 dpi

    const TRect small = qvtest::InkBounds(screen.bitmap, clWhite);
    const TRect large = qvtest::InkBounds(device.bitmap, clWhite);
    ASSERT_GT(small.Height(), 0);
    const double ratio = static_cast<double>(large.Height()) / small.Height();
    // The exact factor is 6.25. The screen letter is only a few pixels high, so a single pixel of
    // rounding shifts the ratio a good deal, hence the wide tolerance.
    EXPECT_NEAR(ratio, 600.0 / 96, 1.0) << small.Height() << " " << large.Height();
}

}  // namespace
