// Bands by kind, data band columns and rows, dot-matrix snapping, subreports,
// and report pages: paper sizes, turning, columns, arranging, the background,
// and sizes or counts from a template beyond any real paper refused.
#include <gtest/gtest.h>

#include "report/model/pages.h"
#include "report/model/report_datasets.h"
#include "tests/report/report_fixture.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// A page of a dot-matrix report: its bands snap to character cells.
class TTestDotMatrixPage : public TrpReportPage {
public:
    explicit TTestDotMatrixPage(TComponent* AOwner) : TrpReportPage(AOwner) {}
    // The one override, so any difference from a plain TrpReportPage in the snapping test comes
    // from this answer.
    bool IsDotMatrixPage() const override { return true; }
};

}  // namespace

TEST(ReportBands, BandNumbersFollowTheKinds) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    // The rows create their bands on the page in table order, and a check below refers to the
    // master data band as cases[2]; a row added above it would shift that index.
    struct Case {
        TrpBand* band;
        Integer number;
    } cases[] = {
        {new TrpReportTitle(page), 0}, {new TrpPageFooter(page), 3},   {new TrpMasterData(page), 6},
        {new TrpDataBand6(page), 11},  {new TrpGroupHeader(page), 12}, {new TrpChild(page), 14},
        {new TrpOverlay(page), 17},    {new TrpNullBand(page), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.band->ClassName()));
        EXPECT_EQ(c.band->BandNumber(), c.number);
    }
    // Asked for the base class, the search finds the TrpMasterData band, so descendants match as
    // well. A class with no band on the page gives null.
    EXPECT_EQ(page->FindBand(TrpDataBand::StaticClass()), cases[2].band);
    EXPECT_EQ(page->FindBand(TrpColumnHeader::StaticClass()), nullptr);
}

TEST(ReportBands, DataBandColumnsAndRows) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    auto* band = new TrpMasterData(page);
    band->SetColumns(3);
    band->ColumnWidth = 100;
    band->ColumnGap = 10;
    band->ColumnBottom = 50;
    // Columns count from 1, so column 3 starts at (3 - 1) * (100 + 10) = 220. Moving within the
    // row keeps ColumnBottom.
    band->SetCurrentColumn(3);
    EXPECT_EQ(band->Left(), 220);
    EXPECT_EQ(band->ColumnBottom, 50);
    // One past the last column wraps to column 1 and starts a new row, so the bottom collected for
    // the old row is reset to 0.
    band->SetCurrentColumn(4);
    EXPECT_EQ(band->CurrentColumn(), 1);
    EXPECT_EQ(band->Left(), 0);
    EXPECT_EQ(band->ColumnBottom, 0);
    // The count is stored as the range of the band's own row dataset, which then ends after 5
    // records.
    band->SetRowCount(5);
    EXPECT_EQ(band->RowDataSet()->RangeEnd(), reCount);
    EXPECT_EQ(band->RowDataSet()->RangeEndCount(), 5);
    // The range is checked before anything is stored, so the band still has its 3 columns after
    // both refusals.
    EXPECT_THROW(band->SetColumns(kMaxColumns + 1), ERangeError);
    EXPECT_THROW(band->SetColumns(-1), ERangeError);
    EXPECT_EQ(band->Columns(), 3);
}

TEST(ReportBands, BandsOnADotMatrixPageSnapToCharacterCells) {
    TTestReport t;
    auto* page = new TTestDotMatrixPage(t.Report);
    auto* band = new TrpPageHeader(page);
    // Values go to the nearest cell, not always downwards: a top of 40 falls to 34 while a height
    // of 30 rises to 34. Both fit rows of 17 pixels, as 40 / 17 = 2.35 and 30 / 17 = 1.76 each
    // round to 2.
    band->SetTop(40);
    band->SetLeft(20);
    band->SetHeight(30);
    EXPECT_EQ(band->Top(), 34);
    EXPECT_NEAR(band->Left(), 19.2, 1e-9);
    EXPECT_EQ(band->Height(), 34);
    // The same band class on an ordinary page keeps 40, which shows that the page decides about
    // snapping.
    auto* plain = new TrpPageHeader(new TrpReportPage(t.Report));
    plain->SetTop(40);
    EXPECT_EQ(plain->Top(), 40);
}

TEST(ReportBands, ASubreportAndItsPageKnowEachOtherUntilEitherGoes) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    auto* inner = new TrpReportPage(t.Report);
    auto* band = new TrpMasterData(page);
    auto* sub = new TrpSubreport(band);
    // One call sets both directions of the link. Either object may be deleted first, so each has
    // to clear the other's pointer when it goes; the test tries both orders and needs a second
    // subreport for the other one.
    sub->SetReportPage(inner);
    EXPECT_EQ(inner->Subreport, sub);
    EXPECT_TRUE(inner->IsSubreportPage());
    EXPECT_EQ(sub->Color(), static_cast<TColor>(0xC0C0C0));
    delete sub;
    EXPECT_EQ(inner->Subreport, nullptr);
    auto* again = new TrpSubreport(band);
    again->SetReportPage(inner);
    delete inner;
    EXPECT_EQ(again->ReportPage(), nullptr);
}

TEST(ReportPages, ANewPageIsA4PortraitAndTurnsWithItsMargins) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    EXPECT_EQ(page->PaperSize(), 9);
    EXPECT_EQ(page->PaperWidth(), 210);
    EXPECT_EQ(page->PaperHeight(), 297);
    // Pixels at 96 per inch, rounded: 210 / 25.4 * 96 = 793.7 gives 794, and 297 mm comes to
    // 1122.5, just above the half, giving 1123.
    EXPECT_EQ(page->Width(), 794);
    EXPECT_EQ(page->Height(), 1123);
    // Four different margins show where each one goes. Turning to landscape, left takes the top's
    // 20, top the right's 30, right the bottom's 40 and bottom the left's 10; turning back
    // reverses this exactly.
    page->SetLeftMargin(10);
    page->SetTopMargin(20);
    page->SetRightMargin(30);
    page->SetBottomMargin(40);
    page->SetOrientation(poLandscape);
    EXPECT_EQ(page->LeftMargin(), 20);
    EXPECT_EQ(page->TopMargin(), 30);
    EXPECT_EQ(page->RightMargin(), 40);
    EXPECT_EQ(page->BottomMargin(), 10);
    EXPECT_EQ(page->PaperWidth(), 297);
    EXPECT_EQ(page->Width(), 1123);
    page->SetOrientation(poPortrait);
    EXPECT_EQ(page->LeftMargin(), 10);
    EXPECT_EQ(page->TopMargin(), 20);
    EXPECT_EQ(page->RightMargin(), 30);
    EXPECT_EQ(page->BottomMargin(), 40);
    EXPECT_EQ(page->PaperWidth(), 210);
    // A table size while turned takes its sides turned; a side makes it custom.
    page->SetOrientation(poLandscape);
    // Paper 1 is Letter, 215.9 by 279.4 mm upright, so on a turned page the long side becomes the
    // width.
    page->SetPaperSize(1);
    EXPECT_NEAR(page->PaperWidth(), 279.4, 1e-9);
    page->SetPaperWidth(100);
    EXPECT_EQ(page->PaperSize(), 256);
    EXPECT_EQ(page->Width(), 378);
}

TEST(ReportPages, ColumnsSpreadOverThePrintableWidth) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetColumns(2);
    // The 210 mm of paper less both margins leaves 190, or 95 for each of two columns. Positions
    // count from the left margin, so the first is 0.
    EXPECT_EQ(page->ColumnWidth, 95);
    EXPECT_EQ(page->ColumnPositions()->Text(), L"0\r\n95\r\n");
    page->SetColumns(0);
    EXPECT_EQ(page->ColumnPositions()->Count(), 0);
}

TEST(ReportPages, SizesAndCountsBeyondAnyPaperAreRefused) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    EXPECT_THROW(page->SetColumns(2000000000), ERangeError);
    EXPECT_THROW(page->SetColumns(-2), ERangeError);
    EXPECT_THROW(page->SetPaperHeight(1000000), ERangeError);  // a kilometre
    EXPECT_THROW(page->SetPaperWidth(0), ERangeError);
    EXPECT_THROW(page->SetPaperWidth(-5), ERangeError);
    EXPECT_THROW(page->SetLeftMargin(1e12), ERangeError);
    // Each refused call must leave the old value in place, including the pixel height derived from
    // the paper.
    EXPECT_EQ(page->PaperHeight(), 297);
    EXPECT_EQ(page->PaperWidth(), 210);
    EXPECT_EQ(page->Columns(), 0);
    EXPECT_EQ(page->Height(), 1123);

    // From a template: the error is recorded and the page keeps its size.
    page->SetName(L"Big");
    // Gives the saved template a Columns attribute with the value 2 for the replacement below to
    // find.
    page->SetColumns(2);
    std::string text = SaveText(t.Report);
    for (auto [from, to] : {std::pair<std::string, std::string>{"PaperHeight=\"297\"", "PaperHeight=\"1000000\""},
                            {"Columns=\"2\"", "Columns=\"2000000000\""}}) {
        // The search starts at the page's own tag, so an attribute of the same name earlier in the
        // text is not changed by mistake. If either is not found the test stops, since it would
        // otherwise load an unchanged template.
        const size_t at = text.find(from, text.find("<TrpReportPage"));
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    TTestReport u;
    LoadText(u.Report, text);
    // One entry for each changed attribute: a refused property does not stop the rest of the page
    // from loading.
    EXPECT_EQ(u.Report->ErrorLog()->Count(), 2) << ToUtf8(u.Report->ErrorLog()->Text());
    auto* loaded = dynamic_cast<TrpReportPage*>(u.Report->FindObject(L"Big"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Height(), 1123);
    // The two saved positions may still be read, but the refused count must not have produced any
    // of its own.
    EXPECT_LE(loaded->ColumnPositions()->Count(), 2);
}

TEST(ReportPages, TemplatesKeepTheTurnedPaperAndColumns) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    page->SetName(L"Turned");
    page->SetLeftMargin(5);
    page->SetOrientation(poLandscape);
    page->SetColumns(3);
    // Set after SetColumns, which fills in evenly spaced positions. These are uneven on purpose:
    // if loading worked them out again, the check below would fail.
    page->ColumnPositions()->SetText(L"0\r\n50\r\n120");
    const std::string text = SaveText(t.Report);
    TTestReport u;
    LoadText(u.Report, text);
    auto* loaded = dynamic_cast<TrpReportPage*>(u.Report->FindObject(L"Turned"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Orientation(), poLandscape);
    EXPECT_EQ(loaded->PaperSize(), 9);
    EXPECT_EQ(loaded->PaperWidth(), 297);
    // The left margin of 5 moved to the bottom when the page was turned. Turning the margins once
    // more while loading would carry it to another side.
    EXPECT_EQ(loaded->BottomMargin(), 5);
    EXPECT_EQ(loaded->ColumnPositions()->Text(), L"0\r\n50\r\n120\r\n");
    EXPECT_EQ(SaveText(u.Report), text);
}

TEST(ReportPages, ArrangingGivesBandsThePrintableWidthAndKeepsThePaperSize) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    auto* band = new TrpMasterData(page);
    band->SetLeft(4);
    page->ArrangeChildren();
    EXPECT_EQ(page->Width(), 794);
    EXPECT_EQ(page->Height(), 1123);
    // The band keeps its left of 4 and ends at the right margin, so the 4 comes off the 190
    // printable millimetres. The width is not rounded to whole pixels, hence the tolerance.
    EXPECT_NEAR(band->Width(), 190 * kPixelsPerMm - 4, 1e-6);
}

TEST(ReportPages, TheBackgroundFillsThePrintableArea) {
    TTestReport t;
    auto* page = new TrpReportPage(t.Report);
    page->SetPaperWidth(30);
    page->SetPaperHeight(20);
    page->SetLeftMargin(5);
    page->SetRightMargin(5);
    page->SetTopMargin(5);
    page->SetBottomMargin(5);
    page->SetColor(clYellow);
    qvtest::BitmapFixture sheet(120, 80, clWhite);
    page->PaintBackground(sheet.bitmap.Canvas(), 1, 1, 0, 0);
    // The margins fall at 5 and 25 mm across and 5 and 15 mm down: 18.9, 94.5, 18.9 and 56.7
    // pixels, rounded to 19, 94, 19 and 57. The sheet is larger than the page's 113 by 76 pixels,
    // so colour spilling past the margins or the paper would show.
    EXPECT_EQ(sheet.BoundsOf(clYellow), TRect(19, 19, 94, 57));
}
