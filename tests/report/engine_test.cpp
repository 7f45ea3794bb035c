// The engine over small reports: the page cycle, the band tree and data walk
// with groups and columns, band output with stretching, shifting and splitting,
// and the aggregate functions; each prepared page read back as rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/engine/aggregates.h"
#include "report/engine/engine.h"
#include "report/model/dot_matrix.h"
#include "report/model/report_variables.h"
#include "report/prepared/page_output.h"
#include "report/prepared/preview_pages.h"
#include "report/support/report_resources.h"
#include "script/core/script.h"
#include "tests/report/engine_fixture.h"
#include "tests/support/bitmap_fixture.h"

// A view that asks for the height the test gives it.
class TStretchView : public TrpStretcheable {
    QV_CLASS(TStretchView, TrpStretcheable)
public:
    explicit TStretchView(TComponent* AOwner) : TrpStretcheable(AOwner) {}
    // With Wanted left at 0 the view answers its present height, so stretching leaves its size as
    // designed.
    Extended CalcHeight() override { return Wanted > 0 ? Wanted : Height(); }
    Extended Wanted = 0;
};

QV_DEFINE_CLASS(TStretchView) {
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"ShiftMode", L"StretchMode", L"Visible"})
        c.Publish(name);
}

namespace {

using Rows = PreparedPage;

// Page height of the 100 mm test pages, in pixels, rounded.
const Integer kPageBottom = static_cast<Integer>(std::lround(100 * kPixelsPerMm));

// Each test starts with its own builder and one page of 210 by 100 mm, about 794 by 378 pixels.
// FirstPage and Names read the prepared pages afresh on each call, so after a second run they show
// that run.
class Engine : public ::testing::Test {
protected:
    Engine() { page = b.AddPage(100); }
    // The report hands out its engine as a more general type; the cast gives the tests
    // BuildBandTree, which they call without a run.
    TrpEngine* engine() { return static_cast<TrpEngine*>(b.report->Engine()); }
    // Both ends are included: Numbers(7, 8) gives the rows 7 and 8. The single column fits the
    // default field "x" of AddData.
    std::vector<std::vector<Variant>> Numbers(int From, int To) {
        std::vector<std::vector<Variant>> rows;
        for (int i = From; i <= To; ++i) rows.push_back({Variant(i)});
        return rows;
    }
    // With no prepared page at(0) throws, which fails the test instead of reading past the vector.
    PreparedPage FirstPage() { return b.Pages().at(0); }
    // The object names of each page, in order.
    std::vector<std::vector<String>> Names() {
        std::vector<std::vector<String>> names;
        for (const PreparedPage& p : b.Pages()) {
            names.emplace_back();
            for (const PreparedRow& row : p) names.back().push_back(row.Object);
        }
        return names;
    }
    ReportBuilder b;
    TrpReportPage* page;
};

// The designed tops do not carry over to the print: the page header stands at 40 in the design and
// prints at 30, right below the title. The expected counts follow from the heights: 30 + 20 for
// the title and header, then seven records of 40 reach 330. An eighth would end at 370, past the
// footer's top at 358, so records 8 to 10 go to the second page.
TEST_F(Engine, PageCycleWithTitleHeadersAndFooters) {
    auto* data = b.AddData(L"Data", Numbers(1, 10));
    b.AddMemo(b.AddBand<TrpReportTitle>(page, L"Title", 0, 30), L"TitleText", L"Channels", 0, 30);
    b.AddBand<TrpPageHeader>(page, L"PageHeader", 40, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 80, 40);
    master->SetDataSet(data);
    b.AddMemo(master, L"Value", L"CH[<Data.\"x\">]", 10, 20);
    b.AddBand<TrpPageFooter>(page, L"PageFooter", 200, 20);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());

    std::vector<PreparedPage> pages = b.Pages();
    ASSERT_EQ(pages.size(), 2u);
    Rows first{{L"Title", L"", 0, 30}, {L"TitleText", L"Channels", 0, 30}, {L"PageHeader", L"", 30, 20}};
    for (int i = 0; i < 7; ++i) {
        first.push_back({L"Master", L"", 50 + 40 * i, 40});
        // A memo's top counts from its band, so it stays 10 wherever the band lands.
        first.push_back({L"Value", L"CH" + IntToStr(i + 1), 10, 20});
    }
    // The page footer sits at the page bottom, not below the last band: 378 - 20 = 358.
    first.push_back({L"PageFooter", L"", kPageBottom - 20, 20});
    EXPECT_EQ(pages[0], first);
    Rows second{{L"PageHeader", L"", 0, 20}};
    // Without the title the second page's records begin at 20, right below the page header.
    for (int i = 0; i < 3; ++i) {
        second.push_back({L"Master", L"", 20 + 40 * i, 40});
        second.push_back({L"Value", L"CH" + IntToStr(i + 8), 10, 20});
    }
    second.push_back({L"PageFooter", L"", kPageBottom - 20, 20});
    EXPECT_EQ(pages[1], second);
}

// Ten records of 100 pixels make four pages in all three cases. With everything on, the first page
// holds 50 + 3 x 100 = 350 of the 358 above the footer; the next two hold 20 + 300 each, and the
// tenth record goes to page four with the summary. With neither header nor footer on the first
// page, 30 + 300 still leaves no room for a fourth record.
TEST_F(Engine, FirstAndLastPageOptions) {
    auto* data = b.AddData(L"Data", Numbers(1, 10));
    auto* title = b.AddBand<TrpReportTitle>(page, L"Title", 0, 30);
    auto* header = b.AddBand<TrpPageHeader>(page, L"PageHeader", 40, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 80, 100);
    master->SetDataSet(data);
    auto* footer = b.AddBand<TrpPageFooter>(page, L"PageFooter", 200, 20);
    b.AddBand<TrpReportSummary>(page, L"Summary", 300, 20);
    const struct {
        bool titleBeforeHeader, headerOnFirst, footerOnFirst, footerOnLast;
        std::vector<String> first, last;
    } cases[] = {
        {true, true, true, true, {L"Title", L"PageHeader"}, {L"Summary", L"PageFooter"}},
        {false, true, true, true, {L"PageHeader", L"Title"}, {L"Summary", L"PageFooter"}},
        {true, false, false, false, {L"Title", L"Master"}, {L"Master", L"Summary"}},
    };
    // The same report is prepared again for each case with other options, so a run must leave
    // nothing behind that changes the next.
    for (const auto& c : cases) {
        page->TitleBeforeHeader = c.titleBeforeHeader;
        header->PrintOnFirstPage = c.headerOnFirst;
        footer->PrintOnFirstPage = c.footerOnFirst;
        footer->PrintOnLastPage = c.footerOnLast;
        ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
        auto names = Names();
        // The checks below index names[3], so a wrong page count has to stop the test here.
        ASSERT_EQ(names.size(), 4u);
        // The first two names show whether title or page header comes first, and the last two show
        // whether the footer closes the last page.
        EXPECT_EQ(std::vector<String>(names[0].begin(), names[0].begin() + 2), c.first);
        EXPECT_EQ(std::vector<String>(names[3].end() - 2, names[3].end()), c.last);
        // The middle pages have the page header and footer and no title.
        EXPECT_EQ(names[1].front(), L"PageHeader");
        EXPECT_EQ(names[1].back(), c.footerOnFirst ? L"PageFooter" : L"PageFooter");
        EXPECT_EQ(std::count(names[1].begin(), names[1].end(), L"Title"), 0);
        EXPECT_EQ(std::count(names[0].begin(), names[0].end(), L"PageFooter"), c.footerOnFirst ? 1 : 0);
    }
    (void)title;
}

// The second design page goes on below the first on the same sheet. The header and two records end
// at 20 + 2 x 30 = 80, where Title2 starts, and Master2 follows at 80 + 25 = 105. PageHeader2 is
// not expected at all, because the sheet already began with the first page's header.
TEST_F(Engine, SecondPageOnThePreviousOne) {
    b.AddBand<TrpPageHeader>(page, L"PageHeader", 0, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 40, 30);
    // A data band without a data set prints as many times as its row count says.
    master->SetRowCount(2);
    TrpReportPage* second = b.AddPage(100, L"Second");
    second->PrintOnPreviousPage = true;
    b.AddBand<TrpReportTitle>(second, L"Title2", 0, 25);
    b.AddBand<TrpPageHeader>(second, L"PageHeader2", 30, 20);
    auto* master2 = b.AddBand<TrpMasterData>(second, L"Master2", 60, 30);
    master2->SetRowCount(1);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    auto pages = b.Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (Rows{{L"PageHeader", L"", 0, 20},
                              {L"Master", L"", 20, 30},
                              {L"Master", L"", 50, 30},
                              {L"Title2", L"", 80, 25},
                              {L"Master2", L"", 105, 30}}));
}

// Adds an anchor where the summary prints in the first pass and looks for it
// where the title prints.
class AnchorProbe : public TObject {
public:
    explicit AnchorProbe(TrpReport* AReport) : report(AReport) {}
    // The report calls this for its components as they print, so the handler picks out the two
    // bands by name. In the first pass the title prints before the summary has set the anchor; in
    // the final pass the anchor is already known.
    void BeforePrint(TrpReportComponent* Sender) {
        TrpCustomPreviewPages* pages = report->PreviewPages();
        if (Sender->Name() == L"Summary" && !report->Engine()->FinalPass) pages->AddAnchor(L"Totals");
        // The lookup spells the name in lower case although it was added as "Totals", so letter
        // case must not matter. The answers come out as 1 in the first pass, where the anchor does
        // not exist yet, and 3 in the final pass, the page of the summary.
        if (Sender->Name() == L"Title") found.push_back(pages->GetAnchorPage(L"totals"));
    }
    TrpReport* report;
    std::vector<Integer> found;
};

// Five records of 150 pixels spread as two, two and one: the title and two records reach 320 of
// the 358 above the footer, and a third would not fit. The summary follows the fifth record, so it
// lies on page three.
TEST_F(Engine, DoublePassKnowsTheTotalPagesAndTheAnchors) {
    // The total is printed in the footer of page one, before later pages exist, so it has to come
    // from an earlier pass.
    b.report->EngineOptions()->SetDoublePass(true);
    b.AddBand<TrpReportTitle>(page, L"Title", 0, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 40, 150);
    master->SetRowCount(5);
    b.AddBand<TrpReportSummary>(page, L"Summary", 300, 20);
    b.AddMemo(b.AddBand<TrpPageFooter>(page, L"PageFooter", 200, 20), L"PageNo", L"[Page#] of [TotalPages]", 0, 20);
    AnchorProbe probe(b.report.get());
    b.report->OnBeforePrint = TrpBeforePrintEvent(&probe, &AnchorProbe::BeforePrint);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    auto pages = b.Pages();
    ASSERT_EQ(pages.size(), 3u);
    // The page footer closes each page and its memo follows it, so the last row is the page number
    // text.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i].back().Text, IntToStr(i + 1) + L" of 3");
    // The anchor of the first pass is found on the first page of the final one.
    EXPECT_EQ(probe.found, (std::vector<Integer>{1, 3}));
    // The probe is a local and dies before the fixture's report, so the handler must not keep
    // pointing to it. The second run also goes without it.
    b.report->OnBeforePrint = TrpBeforePrintEvent();
    // Preparing again leaves exactly the final pass's pages.
    ASSERT_TRUE(b.Run());
    EXPECT_EQ(b.Pages().size(), 3u);
}

// Objects placed on the page itself print as parts of their report: their
// expressions and links are filled in, and they stay on their page.
TEST_F(Engine, ObjectsOnThePageTakeTheirDataFromTheReport) {
    b.AddBand<TrpMasterData>(page, L"Master", 0, 30)->SetRowCount(1);
    // The memo's parent is the page itself, not a band. The width is given because the default
    // would span the page.
    auto* memo = b.AddMemo(page, L"OnPage", L"Sum [1 + 2]", 200, 20, 0, 200);
    // The part in brackets is an expression and the # before it is plain text, so the printed link
    // must read "#6".
    memo->SetURL(L"#[2 * 3]");
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    const PreparedPage rows = FirstPage();
    // The row is searched for by value, so the test does not depend on where page objects come
    // among the bands.
    EXPECT_NE(std::find(rows.begin(), rows.end(), PreparedRow{L"OnPage", L"Sum 3", 200, 20}), rows.end());
    TrpReportPage* prepared = b.report->PreviewPages()->PageObject(0);
    ASSERT_NE(prepared, nullptr);
    // The rows carry no link, so the printed object is fetched from the prepared page itself.
    auto* printed = dynamic_cast<TrpView*>(prepared->FindObject(L"OnPage"));
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->URL(), L"#6");
    // Printing must leave the design object as it was: still on its page and still holding the
    // expression, so that another run can compute it anew.
    EXPECT_EQ(memo->Parent(), page);
    EXPECT_EQ(memo->URL(), L"#[2 * 3]");
}

// Every kind of memo draws [TotalPages#] as the number of prepared pages.
TEST_F(Engine, EveryKindOfMemoDrawsTheTotalPages) {
    // Two records of 300 pixels cannot share a page of 378, so there are two pages and the
    // expected total is 2.
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 300);
    master->SetRowCount(2);
    // The three memo classes are handled through their common base, so the same setup and the same
    // check apply to each.
    TrpCustomMemoView* memos[] = {new TrpMemoView(master), new TrpSysMemoView(master), new TrpDMPMemoView(master)};
    for (size_t i = 0; i < std::size(memos); ++i) {
        memos[i]->SetName(L"Memo" + IntToStr(static_cast<Integer>(i)));
        // Steps of 120 pixels with a width of 96 keep the memos apart: they start at 0, 120 and
        // 240.
        memos[i]->SetBounds(120.0 * static_cast<Extended>(i), 0, 96, 34);
        memos[i]->SetText(L"[TotalPages#]");
    }
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    TrpCustomPreviewPages* pages = b.report->PreviewPages();
    ASSERT_EQ(pages->PageCount(), 2);
    qvtest::BitmapFixture drawn(800, 400, clWhite);
    // Painting has to come before the check, because it is the drawing that replaces [TotalPages#]
    // with the number.
    PaintPreparedPage(pages, 0, drawn.bitmap.Canvas(), 1, 1, 0, 0);
    // The page drawn stays in the prepared pages' cache with its texts as drawn.
    TrpReportPage* page0 = pages->PageObject(0);
    ASSERT_NE(page0, nullptr);
    Integer seen = 0;
    for (TrpComponent* object : page0->AllObjects()) {
        auto* memo = dynamic_cast<TrpCustomMemoView*>(object);
        if (!memo) continue;
        ++seen;
        // The text is read from the memo directly and not through Pages(), so the line break at
        // its end is still there.
        EXPECT_EQ(memo->Text(), L"2\r\n") << ToUtf8(memo->ClassName());
    }
    // Without this count the loop would also pass on a page that held no memo at all.
    EXPECT_EQ(seen, 3);
}

// Ten records of 40 pixels with a header of 20 need two pages. A ninth record on the first would
// end at 380, so two are left for the second page whether or not the header is repeated.
TEST_F(Engine, HeadersReprintedOnNewPagesOnlyWhenAsked) {
    auto* data = b.AddData(L"Data", Numbers(1, 10));
    auto* header = b.AddBand<TrpHeader>(page, L"Header", 0, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 30, 40);
    master->SetDataSet(data);
    // Both settings run on the same report. The first page comes out the same, as the option
    // matters from the second page on; there the records start at 20 below a repeated header, or
    // at 0 without one.
    for (bool reprint : {true, false}) {
        header->ReprintOnNewPage = reprint;
        ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
        auto pages = b.Pages();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].front(), (PreparedRow{L"Header", L"", 0, 20}));
        EXPECT_EQ(pages[0].size(), 9u);  // 20 + 8 x 40 = 340 of 378
        if (reprint)
            EXPECT_EQ(pages[1], (Rows{{L"Header", L"", 0, 20}, {L"Master", L"", 20, 40}, {L"Master", L"", 60, 40}}));
        else
            EXPECT_EQ(pages[1], (Rows{{L"Master", L"", 0, 40}, {L"Master", L"", 40, 40}}));
    }
}

// The data set has no rows, so the master band does not print and only the page header and the
// overlay can appear.
TEST_F(Engine, OverlaysUnderAndOverAndEmptyPages) {
    auto* data = b.AddData(L"Data", {});
    b.AddBand<TrpPageHeader>(page, L"PageHeader", 0, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 30, 40);
    master->SetDataSet(data);
    auto* overlay = b.AddBand<TrpOverlay>(page, L"Overlay", 100, 50);
    b.report->EngineOptions()->SetPrintIfEmpty(false);
    // A run that yields no page still succeeds: an empty report is not an error.
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_EQ(b.Pages().size(), 0u);
    b.report->EngineOptions()->SetPrintIfEmpty(true);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_EQ(b.Pages().at(0), (Rows{{L"Overlay", L"", 0, 50}, {L"PageHeader", L"", 0, 20}}));
    // The overlay prints at the top of the page in both runs, although designed at 100. The option
    // changes its place in the order of objects: before the page header it lies under it, after it
    // on top.
    overlay->PrintOnTop = true;
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_EQ(b.Pages().at(0), (Rows{{L"PageHeader", L"", 0, 20}, {L"Overlay", L"", 0, 50}}));
}

// The same subreport is printed in two ways. Beside its band, its page prints bands of its own on
// the sheet; inside the band, the texts of that page become part of the master band and the
// InnerData bands are gone from the result.
TEST_F(Engine, SubreportsBesideAndInsideTheirBand) {
    TrpReportPage* inner = b.AddPage(100, L"Inner");
    auto* innerData = b.AddBand<TrpMasterData>(inner, L"InnerData", 0, 15);
    innerData->SetRowCount(2);
    // Line counts the records of the inner band, so its two rows read S1 and S2.
    b.AddMemo(innerData, L"InnerText", L"S[Line]", 0, 15, 0, 60);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 30);
    master->SetRowCount(1);
    auto* subreport = new TrpSubreport(master);
    subreport->SetName(L"Subreport");
    subreport->SetBounds(100, 5, 100, 20);
    // This ties the inner page to the subreport. Its bands then print where the subreport stands,
    // and the page does not print a second time after the first.
    subreport->SetReportPage(inner);
    b.AddBand<TrpFooter>(page, L"Footer", 40, 10);

    // Beside: its page runs from the subreport's place; the report goes on below the lowest point.
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    // The subreport starts 5 pixels down the master band, so its two rows of 15 take 5 to 20 and
    // 20 to 35. That is lower than the band's own end at 30, so the footer starts at 35.
    EXPECT_EQ(b.Pages(), (std::vector<PreparedPage>{{{L"Master", L"", 0, 30},
                                                     {L"InnerData", L"", 5, 15},
                                                     {L"InnerText", L"S1", 0, 15},
                                                     {L"InnerData", L"", 20, 15},
                                                     {L"InnerText", L"S2", 0, 15},
                                                     {L"Footer", L"", 35, 10}}}));

    // Inside: the subreport's views become objects of the band, which grows to hold them.
    subreport->PrintOnParent = true;
    // The band has to be allowed to grow: the inner rows end at 5 + 2 x 15 = 35, and it is
    // designed 30 high.
    master->Stretched = true;
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    // Stored without a source object, the copies are stored whole and come back unnamed.
    EXPECT_EQ(b.Pages(),
              (std::vector<PreparedPage>{
                  {{L"Master", L"", 0, 35}, {L"", L"S1", 5, 15}, {L"", L"S2", 20, 15}, {L"Footer", L"", 35, 10}}}));
    // The objects lent for the output are gone again.
    EXPECT_EQ(master->Objects().size(), 1u);
}

// A dialog procedure that sets Go to False ends the run before any page is made. Run then answers
// false with an empty error log, so a caller can tell a cancelled run from a failed one by the
// log.
TEST_F(Engine, DialogProcedureCancelsTheRun) {
    b.AddBand<TrpMasterData>(page, L"Master", 0, 30)->SetRowCount(1);
    b.report->ScriptText()->SetText(
        L"procedure RunDialogs(var Go: Boolean);\r\nbegin\r\n  Go := False;\r\nend;\r\n\r\nbegin\r\nend.");
    // The event holds the name of a script procedure. It stays set when the script text is
    // replaced below, so the new script has to define a procedure of the same name.
    b.report->OnRunDialogs = L"RunDialogs";
    EXPECT_FALSE(b.Run());
    EXPECT_EQ(b.Errors(), L"");
    EXPECT_EQ(b.report->PreviewPages()->PageCount(), 0);
    // The engine must have left its running state after the cancel, since the same report is
    // prepared again below.
    EXPECT_FALSE(b.report->Engine()->Running);
    b.report->ScriptText()->SetText(
        L"procedure RunDialogs(var Go: Boolean);\r\nbegin\r\n  Go := True;\r\nend;\r\n\r\nbegin\r\nend.");
    EXPECT_TRUE(b.Run());
    EXPECT_EQ(b.report->PreviewPages()->PageCount(), 1);
}

// The report's script catches what a called procedure raises on two passes of
// a loop, in its main block and in a band's event for each record: the run
// goes on and the report is then freed cleanly.
TEST_F(Engine, ScriptCatchingExceptionsInLoopsRunsAndTheReportFreesCleanly) {
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 30);
    master->SetDataSet(b.AddData(L"Data", Numbers(1, 3)));
    b.AddMemo(master, L"Cell", L"[Data.\"x\"]");
    // This is a procedure of the script given below, found by name and called for each of the
    // three records.
    master->OnBeforePrint = L"EachRecord";
    // The script keeps its variables: the report is not reloaded after the run.
    b.report->EngineOptions()->FreeDialogForms = false;
    b.report->ScriptText()->SetText(
        L"var Handled: Integer;\r\n"
        L"procedure Risky(n: Integer);\r\n"
        L"begin\r\n"
        L"  if n > 2 then RaiseException('too big');\r\n"
        L"end;\r\n"
        L"procedure EachRecord(Sender: TComponent);\r\n"
        L"var k: Integer;\r\n"
        L"begin\r\n"
        L"  for k := 3 to 4 do\r\n"
        L"    try Risky(k); except Handled := Handled + 1; end;\r\n"
        L"end;\r\n"
        L"var i: Integer;\r\n"
        L"begin\r\n"
        L"  Handled := 0;\r\n"
        L"  for i := 3 to 4 do\r\n"
        L"    try Risky(i); except Handled := Handled + 1; end;\r\n"
        L"end.");
    // The report is prepared directly here and not through the builder's Run.
    ASSERT_TRUE(b.report->Prepare()) << ToUtf8(b.Errors());
    EXPECT_EQ(b.report->PreviewPages()->PageCount(), 1);
    // Both loops pass 3 and 4, which are greater than 2, so each call raises. The main block adds
    // 2 and the three records add 2 each, which makes 8.
    EXPECT_EQ(b.report->Script()->FindLocal(L"Handled")->GetValue().AsInteger(), 2 + 3 * 2);
    // Freeing the report inside the test puts a failure there down to this test. The builder's
    // destructor later resets an empty pointer, which does nothing.
    b.report.reset();
}

// Five cells 200 pixels wide on a page of 794: three on the first page, two on
// the next; the second row fills the same two pages below the first.
TEST_F(Engine, VerticalBandsWiderThanThePageGoOnToTheNextPage) {
    // A horizontal band crossed by a vertical one prints a cell for each record of the vertical
    // band. A fourth cell would need 800 of the 794 pixels, so the first page takes three and the
    // next page two.
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 20);
    master->SetRowCount(2);
    // The memo runs from 110 to 210, inside the vertical band's 100 to 300, which makes it that
    // band's cell, 10 pixels from its left edge.
    b.AddMemo(master, L"Cell", L"[Line]", 0, 20, 110, 100);
    auto* columns = b.AddBand<TrpMasterData>(page, L"Columns", 0, 200);
    columns->Vertical = true;
    // AddBand laid the band out across the page, so its bounds are set again as a column: 200 wide
    // and as high as the page.
    columns->SetBounds(100, 0, 200, page->Height());
    columns->SetRowCount(5);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    auto pages = b.Pages();
    ASSERT_EQ(pages.size(), 2u);
    // Lists one printed row: the band at the given top, then its cells. A cell's top counts from
    // the band, so it stays 0.
    auto row = [](Integer Top, std::vector<const wchar_t*> Cells) {
        Rows rows{{L"Master", L"", Top, 20}};
        for (const wchar_t* cell : Cells) rows.push_back({L"Cell", cell, 0, 20});
        return rows;
    };
    Rows first = row(0, {L"1", L"2", L"3"}), second = row(0, {L"4", L"5"});
    // The second row lies on the same two pages at 20, directly below the first; no further pages
    // are opened for it.
    for (const PreparedRow& r : row(20, {L"1", L"2", L"3"})) first.push_back(r);
    for (const PreparedRow& r : row(20, {L"4", L"5"})) second.push_back(r);
    EXPECT_EQ(pages[0], first);
    EXPECT_EQ(pages[1], second);
    TrpReportPage* built = b.report->PreviewPages()->PageObject(1);
    ASSERT_NE(built, nullptr);
    const auto& cells = built->Objects()[0]->Objects();
    ASSERT_EQ(cells.size(), 2u);
    // The first cell keeps its 110 - 100 = 10 pixels from the column's edge and the next lies one
    // column width further, at 210. Cells on a later page start from the left again.
    EXPECT_EQ(cells[0]->Left(), 10);
    EXPECT_EQ(cells[1]->Left(), 210);
    // A second run finds the cells where the first one moved them.
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_EQ(b.Pages().size(), 2u);
}

// Rows taller than a page of 378 pixels, crossed by five cells 200 pixels wide:
// no row is split; each goes out in its two page-wide pieces, on a fresh page
// and the one after it, running past the page bottom, with a word in the
// warning log.
TEST_F(Engine, CrossedBandTallerThanThePageGoesOutInPageWidePieces) {
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 500);
    master->SetRowCount(2);
    // Splitting is allowed on purpose: a crossed band must stay whole in height even so.
    master->AllowSplit = true;
    b.AddMemo(master, L"Cell", L"[Line]", 0, 480, 110, 100);
    auto* columns = b.AddBand<TrpMasterData>(page, L"Columns", 0, 200);
    columns->Vertical = true;
    columns->SetBounds(100, 0, 200, page->Height());
    columns->SetRowCount(5);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    // The run succeeds, and the oversized band is named in the warning log rather than the error
    // log.
    EXPECT_NE(b.Warnings().find(L"Master"), String::npos) << ToUtf8(b.Warnings());
    auto row = [](std::vector<const wchar_t*> Cells) {
        // The full height of 500 is kept although the page ends at 378.
        Rows rows{{L"Master", L"", 0, 500}};
        for (const wchar_t* cell : Cells) rows.push_back({L"Cell", cell, 0, 480});
        return rows;
    };
    // Both pieces of the first row come out before the second row begins: two rows in two pieces
    // make four pages.
    const std::vector<Rows> expected{row({L"1", L"2", L"3"}), row({L"4", L"5"}), row({L"1", L"2", L"3"}),
                                     row({L"4", L"5"})};
    EXPECT_EQ(b.Pages(), expected);
    // The cells of a page lie side by side within it.
    const std::vector<std::vector<Integer>> lefts{{10, 210, 410}, {10, 210}, {10, 210, 410}, {10, 210}};
    for (size_t p = 0; p < lefts.size(); ++p) {
        TrpReportPage* built = b.report->PreviewPages()->PageObject(static_cast<Integer>(p));
        ASSERT_NE(built, nullptr);
        // The master band is the single object on the top level; the vertical band leaves no
        // object of its own.
        ASSERT_EQ(built->Objects().size(), 1u) << "page " << p;
        std::vector<Integer> cellLefts;
        for (TrpComponent* cell : built->Objects()[0]->Objects())
            cellLefts.push_back(static_cast<Integer>(std::lround(cell->Left())));
        EXPECT_EQ(cellLefts, lefts[p]) << "page " << p;
    }
}

// Cells of vertical bands stretch as any object does, and a stretched band
// with them.
TEST_F(Engine, CellsOfVerticalBandsStretch) {
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 20);
    master->SetRowCount(2);
    master->Stretched = true;
    // Three lines of text do not fit in 20 pixels, so the cell has to grow, and the band with it
    // because it is Stretched.
    b.AddMemo(master, L"Cell", L"[Line]\r\nsecond\r\nthird", 0, 20, 110, 100)->SetStretchMode(smActualHeight);
    auto* columns = b.AddBand<TrpMasterData>(page, L"Columns", 0, 200);
    columns->Vertical = true;
    columns->SetBounds(100, 0, 200, page->Height());
    columns->SetRowCount(2);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    const PreparedPage rows = FirstPage();
    // Two rows of one band and two cells make six entries, which the index 3 * row + cell below
    // relies on.
    ASSERT_EQ(rows.size(), 6u);
    // The stretched height depends on the font, so it is taken from the first printed cell. The
    // lower limit of 40 shows that it really grew from the designed 20.
    const Integer height = rows[1].Height;
    EXPECT_GT(height, 40);
    for (Integer row = 0; row < 2; ++row) {
        // The second band starts where the grown first one ends, not at the designed height of 20.
        EXPECT_EQ(rows[3 * row], (PreparedRow{L"Master", L"", row * height, height}));
        for (Integer cell = 1; cell <= 2; ++cell)
            EXPECT_EQ(rows[3 * row + cell], (PreparedRow{L"Cell", IntToStr(cell) + L"\r\nsecond\r\nthird", 0, height}));
    }
}

// Each case lays out bands in a way the engine has to refuse: a group header with no data band, a
// footer above the first data band, a group footer without its header, and a subdetail with no
// detail between it and the master.
TEST_F(Engine, TreeErrorsNameTheBands) {
    const struct {
        const wchar_t* key;
        const wchar_t* text;
        const wchar_t* band;
        // A plain function pointer is enough here as the lambdas capture nothing; the builder and
        // the page come in as arguments.
        void (*build)(ReportBuilder&, TrpReportPage*);
    } cases[] = {
        {L"enUnconnGroup", L"群组未连接至数据库", L"Group",
         [](ReportBuilder& b, TrpReportPage* p) { b.AddBand<TrpGroupHeader>(p, L"Group", 0, 20); }},
        {L"enUnconnHeader", L"未连接至表首", L"Footer",
         [](ReportBuilder& b, TrpReportPage* p) {
             b.AddBand<TrpFooter>(p, L"Footer", 0, 20);
             b.AddBand<TrpMasterData>(p, L"Master", 30, 20)->SetRowCount(1);
         }},
        {L"enUnconnGFooter", L"没有群组表尾er for", L"GroupFooter",
         [](ReportBuilder& b, TrpReportPage* p) {
             b.AddBand<TrpMasterData>(p, L"Master", 0, 20)->SetRowCount(1);
             b.AddBand<TrpGroupFooter>(p, L"GroupFooter", 30, 20);
         }},
        {L"enBandPos", L"Band的位置错误:", L"Sub",
         [](ReportBuilder& b, TrpReportPage* p) {
             b.AddBand<TrpMasterData>(p, L"Master", 0, 20)->SetRowCount(1);
             b.AddBand<TrpSubdetailData>(p, L"Sub", 30, 20)->SetRowCount(1);
         }},
    };
    for (const auto& c : cases) {
        // Every case gets its own builder, so no band of an earlier layout can cause the error of
        // a later one.
        ReportBuilder report;
        c.build(report, report.AddPage(100));
        EXPECT_FALSE(report.Run()) << ToUtf8(c.key);
        // The resource text is checked by itself first, so that a changed resource is not mistaken
        // for a wrong log entry.
        EXPECT_EQ(Resources().Get(c.key), c.text);
        // The log must hold exactly one entry: the message, a space, the band's name and a line
        // break.
        EXPECT_EQ(report.Errors(), String(c.text) + L" " + c.band + L"\r\n");
        EXPECT_EQ(report.report->PreviewPages()->PageCount(), 0);
    }
}

// The two data sets are not linked, so both detail records print again under each master. Line
// starts over with each master, which gives D7 1 and D8 2 twice.
TEST_F(Engine, MasterDetailAndRowCounts) {
    auto* masters = b.AddData(L"M", Numbers(1, 2));
    auto* details = b.AddData(L"D", Numbers(7, 8));
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 20);
    master->SetDataSet(masters);
    b.AddMemo(master, L"MValue", L"M[<M.\"x\">]");
    auto* detail = b.AddBand<TrpDetailData>(page, L"Detail", 40, 20);
    detail->SetDataSet(details);
    b.AddMemo(detail, L"DValue", L"D[<D.\"x\">] [Line]");
    // The footer directly after its data band; the subdetail below still belongs to the detail.
    b.AddBand<TrpFooter>(page, L"DetailFooter", 60, 10);
    auto* sub = b.AddBand<TrpSubdetailData>(page, L"Sub", 80, 10);
    sub->SetRowCount(1);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    std::vector<String> texts;
    // A memo is listed by its text and a band, which has none, by its name. One list then shows
    // the order of bands and values together.
    for (const PreparedRow& row : FirstPage()) texts.push_back(row.Text.empty() ? row.Object : row.Text);
    EXPECT_EQ(texts, (std::vector<String>{L"Master", L"M1", L"Detail", L"D7 1", L"Sub", L"Detail", L"D8 2", L"Sub",
                                          L"DetailFooter", L"Master", L"M2", L"Detail", L"D7 1", L"Sub", L"Detail",
                                          L"D8 2", L"Sub", L"DetailFooter"}));
}

// Rows three and four both have h = y while g changes from A to B. The outer change must close and
// reopen the inner group as well, although the inner condition kept its value.
TEST_F(Engine, GroupsNestedAndChangingEveryRecord) {
    auto* data = b.AddData(L"Data",
                           {{Variant(L"A"), Variant(L"x"), Variant(1)},
                            {Variant(L"A"), Variant(L"y"), Variant(2)},
                            {Variant(L"A"), Variant(L"y"), Variant(3)},
                            {Variant(L"B"), Variant(L"y"), Variant(4)}},
                           {L"g", L"h", L"x"});
    auto* outer = b.AddBand<TrpGroupHeader>(page, L"Outer", 0, 10);
    outer->Condition = L"<Data.\"g\">";
    b.AddMemo(outer, L"OuterText", L"[<Data.\"g\">]", 0, 10);
    auto* inner = b.AddBand<TrpGroupHeader>(page, L"Inner", 20, 10);
    inner->Condition = L"<Data.\"h\">";
    // The number after the value is the inner group's line: x1 and y2 within A, then y1 for the
    // first inner group of B.
    b.AddMemo(inner, L"InnerText", L"[<Data.\"h\">][Line]", 0, 10);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 40, 10);
    master->SetDataSet(data);
    b.AddMemo(master, L"Value", L"[<Data.\"x\">]", 0, 10);
    // Group footers nest in reverse: the one nearest to the data band closes the inner group, the
    // next one the outer.
    b.AddMemo(b.AddBand<TrpGroupFooter>(page, L"InnerFooter", 60, 10), L"InnerEnd", L"/[<Data.\"h\">]", 0, 10);
    b.AddMemo(b.AddBand<TrpGroupFooter>(page, L"OuterFooter", 80, 10), L"OuterEnd", L"/[<Data.\"g\">]", 0, 10);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    std::vector<String> texts;
    for (const PreparedRow& row : FirstPage())
        if (!row.Text.empty()) texts.push_back(row.Text);
    // Footers print while the data set stands on the group's last record; the
    // inner group's line number starts again when the outer group changes.
    EXPECT_EQ(texts, (std::vector<String>{L"A", L"x1", L"1", L"/x", L"y2", L"2", L"3", L"/y", L"/A", L"B", L"y1", L"4",
                                          L"/y", L"/B"}));
}

// The footer follows each record instead of the last one, and each record after the first opens a
// new page. Three records give three pages, with no empty page in front.
TEST_F(Engine, FooterAfterEachAndStartNewPage) {
    auto* data = b.AddData(L"Data", Numbers(1, 3));
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 20);
    master->SetDataSet(data);
    master->FooterAfterEach = true;
    master->StartNewPage = true;
    b.AddBand<TrpFooter>(page, L"Footer", 30, 10);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_EQ(Names(), (std::vector<std::vector<String>>{
                           {L"Master", L"Footer"}, {L"Master", L"Footer"}, {L"Master", L"Footer"}}));
}

// Records fill the columns across before going down. Columns of 200 with a gap of 10 start at 0,
// 210 and 420; seven records take two full rows and one place in a third.
TEST_F(Engine, ThreeColumnsOverSevenRecords) {
    auto* data = b.AddData(L"Data", Numbers(1, 7));
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 20);
    master->SetDataSet(data);
    master->SetColumns(3);
    master->ColumnWidth = 200;
    master->ColumnGap = 10;
    // AddBand made the band as wide as the page; here it is cut down to one column.
    master->SetWidth(200);
    b.AddMemo(master, L"Value", L"[<Data.\"x\">]", 0, 20);
    b.AddBand<TrpFooter>(page, L"Footer", 40, 10);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    TrpReportPage* built = b.report->PreviewPages()->PageObject(0);
    ASSERT_NE(built, nullptr);
    std::vector<std::tuple<Integer, Integer>> places;
    String footer;
    for (TrpComponent* band : built->Objects()) {
        // The footer is kept out of the places list, so that the list holds data bands alone.
        if (band->Name() == L"Footer") {
            footer = L"at " + IntToStr(std::lround(band->Top()));
            continue;
        }
        places.emplace_back(std::lround(band->Left()), std::lround(band->Top()));
    }
    EXPECT_EQ(places, (std::vector<std::tuple<Integer, Integer>>{
                          {0, 0}, {210, 0}, {420, 0}, {0, 20}, {210, 20}, {420, 20}, {0, 40}}));
    // The last row holds one record but still takes its full height, so the footer starts at 3 x
    // 20 = 60.
    EXPECT_EQ(footer, L"at 60");
}

// Views 20 pixels taller than designed, each with one object below it in its
// own column, and objects no view lies above.
TEST_F(Engine, StretchingShiftsTheObjectsBelow) {
    // The tall views go from 10 to 30 in the design and end at 50 once stretched. A view that
    // always shifts moves by the growth, from 50 to 70. One that shifts when overlapped stays at
    // 60, which is clear of the tall view, but moves from 35 down to 50. The views with nothing
    // above them stay at 15.
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 100);
    master->SetRowCount(1);
    const struct {
        const wchar_t* name;
        bool underTall;
        TrpShiftMode mode;
        Extended top;
        Integer expected;
    } cases[] = {
        {L"Always", true, smAlways, 50, 70},
        {L"Never", true, smDontShift, 50, 50},
        {L"OverlappedFar", true, smWhenOverlapped, 60, 60},
        {L"OverlappedNear", true, smWhenOverlapped, 35, 50},
        {L"TopOverlapped", false, smWhenOverlapped, 15, 15},
        {L"TopAlways", false, smAlways, 15, 15},
    };
    std::vector<TStretchView*> talls;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Columns 110 apart with views 100 wide do not touch, so one case cannot shift the objects
        // of another.
        const Extended left = 110.0 * static_cast<Extended>(i);
        if (c.underTall) {
            auto* tall = new TStretchView(master);
            tall->SetName((String(L"Tall") + c.name).c_str());
            tall->SetBounds(left, 10, 100, 20);
            tall->SetStretchMode(smActualHeight);
            tall->Wanted = 40;
            talls.push_back(tall);
        }
        auto* view = new TStretchView(master);
        view->SetName(c.name);
        view->SetBounds(left, c.top, 100, 10);
        view->SetShiftMode(c.mode);
    }
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    // Rows are looked up by name, so the checks do not depend on the order of the printed objects.
    std::map<String, PreparedRow> rows;
    for (const PreparedRow& row : FirstPage()) rows[row.Object] = row;
    EXPECT_EQ(rows[L"TallAlways"], (PreparedRow{L"TallAlways", L"", 10, 40}));
    for (const auto& c : cases) EXPECT_EQ(rows[c.name].Top, c.expected) << ToUtf8(c.name);
    // The band keeps its designed height; Stretched makes it end at its lowest object.
    EXPECT_EQ(rows[L"Master"].Height, 100);
    // The lowest object is the shifted one, which ends at 70 + 10 = 80. Stretched therefore makes
    // the band shorter here than its designed 100.
    master->Stretched = true;
    ASSERT_TRUE(b.Run());
    EXPECT_EQ(b.Pages().at(0)[0].Height, 80);
    // Bounds are the designed ones again after the run.
    EXPECT_EQ(talls[0]->Height(), 20);
    EXPECT_EQ(master->Height(), 100);
}

// The memo grows to hold its sixty lines, Stretched makes the band grow with it, and AllowSplit
// lets the band be cut at the page bottom. The test then checks that the pieces together hold the
// whole text.
TEST_F(Engine, AllowSplitSpreadsALongMemoOverPages) {
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 30);
    master->SetRowCount(1);
    master->AllowSplit = true;
    master->Stretched = true;
    String text;
    for (int i = 1; i <= 60; ++i) text += L"Line " + IntToStr(i) + L"\r\n";
    auto* memo = b.AddMemo(master, L"Long", text, 0, 30);
    memo->SetStretchMode(smActualHeight);
    b.AddBand<TrpPageFooter>(page, L"PageFooter", 200, 20);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    auto pages = b.Pages();
    ASSERT_EQ(pages.size(), 3u);
    String joined;
    for (const PreparedPage& p : pages) {
        // Each page holds a piece of the band, a piece of the memo and the page footer; the
        // indexes below rely on that order.
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[1].Object, L"Long");
        // A piece may reach down to the page footer's top at 358 but not into it.
        EXPECT_LE(p[0].Top + p[0].Height, kPageBottom - 20);
        // Pages() cuts the line break at the end of a piece, so it is put back here. The joined
        // text matches only if no line is lost, doubled or cut in two.
        joined += p[1].Text + L"\r\n";
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(b.Errors(), L"");
}

// A band that fits no page and may not split is split all the same, with a
// word in the warning log and none in the error log.
TEST_F(Engine, BandTallerThanThePageIsSplitAndLogged) {
    // AllowSplit is left unset, and the height of 500 cannot fit on a page of 378.
    auto* master = b.AddBand<TrpMasterData>(page, L"Tall", 0, 500);
    master->SetRowCount(1);
    auto* upper = new TStretchView(master);
    upper->SetName(L"Upper");
    upper->SetBounds(0, 0, 100, 100);
    auto* lower = new TStretchView(master);
    lower->SetName(L"Lower");
    // This view starts at 420, below the page end, so the cut passes between the two views and
    // neither is divided.
    lower->SetBounds(0, 420, 100, 60);
    ASSERT_TRUE(b.Run());
    EXPECT_NE(b.Warnings().find(L"Tall"), String::npos) << ToUtf8(b.Warnings());
    EXPECT_EQ(b.Errors(), L"");
    auto pages = b.Pages();
    ASSERT_EQ(pages.size(), 2u);
    // The first piece ends at its lowest object, at 100, and does not fill the page.
    EXPECT_EQ(pages[0], (Rows{{L"Tall", L"", 0, 100}, {L"Upper", L"", 0, 100}}));
    // Places on the second page count from the cut at 378: the lower view moves from 420 to 42 and
    // ends at 480 - 378 = 102, which is also where the band ends.
    EXPECT_EQ(pages[1], (Rows{{L"Tall", L"", 0, 480 - kPageBottom}, {L"Lower", L"", 420 - kPageBottom, 60}}));
    for (const PreparedPage& p : pages) EXPECT_LE(p[0].Top + p[0].Height, kPageBottom);
}

// Headers that fill more than a page would start a new page for ever.
TEST_F(Engine, HeadersTallerThanThePageStayOnTheirPage) {
    // The page header and the reprinted header take 300 + 200 pixels of 378. Moving the header to
    // a new page cannot help, as the page header takes its 300 there too.
    b.AddBand<TrpPageHeader>(page, L"PageHeader", 0, 300);
    auto* header = b.AddBand<TrpHeader>(page, L"Header", 310, 200);
    header->ReprintOnNewPage = true;
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 520, 60);
    master->SetRowCount(3);
    (new TStretchView(master))->SetBounds(0, 0, 100, 20);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_NE(b.Warnings().find(L"Header"), String::npos) << ToUtf8(b.Warnings());
    EXPECT_EQ(b.Errors(), L"");
    // How many pages result is left open; what counts is that the run ends and leaves a page
    // behind.
    EXPECT_GE(b.Pages().size(), 1u);
}

// Blocks of a master record and its two details kept together, on a page
// whose free space is 360 pixels above the page footer.
class Keeping : public Engine {
protected:
    // A block is MasterHeight plus two details of 30. The page footer gets what remains of the
    // page below 360, so a height of 60 makes three blocks end exactly at the boundary, and 70
    // makes the third cross it.
    void Build(Extended MasterHeight) {
        auto* masters = b.AddData(L"M", Numbers(1, 4));
        auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, MasterHeight);
        master->SetDataSet(masters);
        master->KeepTogether = true;
        b.AddMemo(master, L"MValue", L"[<M.\"x\">]", 0, 20);
        auto* detail = b.AddBand<TrpDetailData>(page, L"Detail", 120, 30);
        detail->SetRowCount(2);
        // The sum stands in the page footer, so it covers the records printed on that page.
        b.AddMemo(b.AddBand<TrpPageFooter>(page, L"PageFooter", 200, 100 * kPixelsPerMm - 360), L"Total",
                  L"[SUM(<M.\"x\">)]", 0, 10);
    }
    // Master values and band tops of a page.
    static std::vector<String> Blocks(const PreparedPage& Page) {
        std::vector<String> blocks;
        for (const PreparedRow& row : Page) {
            // A memo's text is added to the entry of the band before it. This needs a band as the
            // page's first row, since back() has nothing to answer on an empty list.
            if (row.Object == L"MValue" || row.Object == L"Total")
                blocks.back() += L" " + row.Text;
            else
                blocks.push_back(row.Object + L"@" + IntToStr(row.Top));
        }
        return blocks;
    }
};

// Three blocks of 120 end at 360, right where the footer starts, and that still counts as fitting.
// The totals are 1 + 2 + 3 = 6 and then 4.
TEST_F(Keeping, BlockEndingAtTheBoundaryStays) {
    Build(60);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    auto pages = b.Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Blocks(pages[0]),
              (std::vector<String>{L"Master@0 1", L"Detail@60", L"Detail@90", L"Master@120 2", L"Detail@180",
                                   L"Detail@210", L"Master@240 3", L"Detail@300", L"Detail@330", L"PageFooter@360 6"}));
    EXPECT_EQ(Blocks(pages[1]), (std::vector<String>{L"Master@0 4", L"Detail@60", L"Detail@90", L"PageFooter@360 4"}));
}

// The third block crosses the boundary at its last detail and moves whole; the
// page footer totals follow it.
TEST_F(Keeping, BlockCrossingTheBoundaryMovesWithItsTotals) {
    // Two blocks of 130 end at 260. The third would put its details at 330 and 360, and the last
    // one would end at 390. The whole block moves and its value must leave the first total: 1 + 2
    // = 3 there, 3 + 4 = 7 on the next page.
    Build(70);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    auto pages = b.Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Blocks(pages[0]), (std::vector<String>{L"Master@0 1", L"Detail@70", L"Detail@100", L"Master@130 2",
                                                     L"Detail@200", L"Detail@230", L"PageFooter@360 3"}));
    EXPECT_EQ(Blocks(pages[1]), (std::vector<String>{L"Master@0 3", L"Detail@70", L"Detail@100", L"Master@130 4",
                                                     L"Detail@200", L"Detail@230", L"PageFooter@360 7"}));
}

// A first band fills the page almost; the second band's header or footer
// comes at the page bottom and goes with its record when kept.
TEST_F(Engine, KeepHeaderAndKeepFooter) {
    // In the first two cases the header ends at 360 and a record of 30 no longer fits. Left alone,
    // the header stays behind at the bottom; when kept, it moves to the next page with the record.
    const struct {
        bool keepHeader, keepFooter;
        Extended firstHeight;
        std::vector<std::vector<String>> pages;
    } cases[] = {
        {false, false, 340, {{L"First@0", L"Header@340"}, {L"Second@0", L"Second@30", L"Footer@60"}}},
        {true, false, 340, {{L"First@0"}, {L"Header@0", L"Second@20", L"Second@50", L"Footer@80"}}},
        {false, false, 310, {{L"First@0", L"Header@310", L"Second@330"}, {L"Second@0", L"Footer@30"}}},
        {false, true, 290, {{L"First@0", L"Header@290", L"Second@310"}, {L"Second@0", L"Footer@30"}}},
    };
    auto* first = b.AddBand<TrpMasterData>(page, L"First", 0, 340);
    first->SetRowCount(1);
    b.AddBand<TrpHeader>(page, L"Header", 350, 20);
    auto* second = b.AddBand<TrpMasterData>(page, L"Second", 380, 30);
    second->SetRowCount(2);
    auto* footer = b.AddBand<TrpFooter>(page, L"Footer", 420, 20);
    for (const auto& c : cases) {
        second->KeepHeader = c.keepHeader;
        second->KeepFooter = c.keepFooter;
        // The height of the first band decides how much room is left for the second band at the
        // page bottom.
        first->SetHeight(c.firstHeight);
        // With the first band at 290 both records would fit, ending at 370, but a footer of 50
        // would not. KeepFooter then takes the last record over to the next page with the footer.
        footer->SetHeight(c.keepFooter ? 50 : 20);
        ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
        std::vector<std::vector<String>> pages;
        for (const PreparedPage& p : b.Pages()) {
            pages.emplace_back();
            for (const PreparedRow& row : p) pages.back().push_back(row.Object + L"@" + IntToStr(row.Top));
        }
        EXPECT_EQ(pages, c.pages) << c.keepHeader << c.keepFooter << " " << static_cast<double>(c.firstHeight);
    }
}

class Aggregates : public Engine {};

// The Null record counts as a record but not as a value: COUNT gives 3, while the average is 6 / 2
// = 3 and the minimum 2, not 0.
TEST_F(Aggregates, FunctionsOverValuesWithNull) {
    // Null must stay Null for this test; turned into 0 it would change the average and the
    // minimum.
    b.report->EngineOptions()->SetConvertNulls(false);
    auto* data = b.AddData(L"Data", {{Variant(2)}, {Variant(Null)}, {Variant(4)}});
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 10);
    master->SetDataSet(data);
    auto* footer = b.AddBand<TrpFooter>(page, L"Footer", 20, 10);
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"[COUNT(Master)]", L"3"},
        {L"[SUM(<Data.\"x\">)]", L"6"},
        {L"[AVG(<Data.\"x\">)]", L"3"},
        {L"[MIN(<Data.\"x\">)]", L"2"},
        {L"[MAX(<Data.\"x\">)]", L"4"},
        // A band argument that is no data band names nothing: the default band.
        {L"[COUNT(Footer)]", L"3"},
    };
    int n = 0;
    for (const auto& c : cases) b.AddMemo(footer, (L"F" + IntToStr(n++)).c_str(), c.text, 0, 10);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    auto rows = b.Pages().at(0);
    // Three master bands and the footer band come first, so the memo of case i is row 4 + i.
    ASSERT_EQ(rows.size(), 4u + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(rows[4 + i].Text, cases[i].expected) << cases[i].text;
}

// Both sums print at the end of each group. The plain one starts again with the group and gives 3
// and 5; the one with the third argument goes on adding and gives 3 and 3 + 5 = 8.
TEST_F(Aggregates, RunningTotalOverGroupsAndEmptyMinimum) {
    auto* data = b.AddData(
        L"Data", {{Variant(L"A"), Variant(1)}, {Variant(L"A"), Variant(2)}, {Variant(L"B"), Variant(5)}}, {L"g", L"x"});
    auto* group = b.AddBand<TrpGroupHeader>(page, L"Group", 0, 10);
    group->Condition = L"<Data.\"g\">";
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 20, 10);
    master->SetDataSet(data);
    auto* footer = b.AddBand<TrpGroupFooter>(page, L"GroupFooter", 40, 10);
    b.AddMemo(footer, L"Sum", L"[SUM(<Data.\"x\">)]", 0, 10);
    b.AddMemo(footer, L"Running", L"[SUM(<Data.\"x\">,Master,2)]", 0, 10);
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    std::vector<String> texts;
    for (const PreparedRow& row : FirstPage())
        if (!row.Text.empty()) texts.push_back(row.Text);
    EXPECT_EQ(texts, (std::vector<String>{L"3", L"3", L"5", L"8"}));
}

// Calls are found inside other calls, in either letter case, and in the text a variable holds.
// They are skipped inside single or double quotes. CallText keeps the call as written, with its
// spaces, while Expression is trimmed, and it is empty for a COUNT that names a band alone.
TEST_F(Aggregates, ScannerFindsCallsButNotQuotedText) {
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 10);
    master->SetRowCount(1);
    auto* footer = b.AddBand<TrpFooter>(page, L"Footer", 20, 10);
    b.AddMemo(footer, L"Quoted", L"['SUM(a)'] [\"MAX(b)\"]");
    b.AddMemo(footer, L"Calls", L"[IIF(COUNT(Master) > 0, sum( <x> , Master), 0)] [Avg(<y>)]");
    auto& variables = *b.report->Variables();
    // The value is itself a call in text form, so [Total] must lead the scanner to MIN(<z>).
    variables.SetValueByName(L"Total", Variant(L"MIN(<z>)"));
    b.AddMemo(footer, L"ByVariable", L"[Total]");
    TrpAggregateList list(b.report.get());
    // The report is not run here. The band tree is built by hand before the page is scanned, so
    // that the calls can be assigned to their bands.
    engine()->BuildBandTree(page, false);
    list.AddItems(page);
    std::vector<String> calls;
    for (Integer i = 0; i < list.Count(); ++i)
        calls.push_back(list.Items(i).CallText + L"|" + list.Items(i).Expression);
    EXPECT_EQ(calls,
              (std::vector<String>{L"COUNT(Master)|", L"sum( <x> , Master)|<x>", L"Avg(<y>)|<y>", L"MIN(<z>)|<z>"}));
}

TEST_F(Aggregates, PerColumnValuesGrowBeyondAThousandColumns) {
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 10);
    auto* footer = b.AddBand<TrpFooter>(page, L"Footer", 20, 10);
    b.AddMemo(footer, L"Count", L"[COUNT(Master)]");
    master->SetRowCount(1);
    TrpAggregateList list(b.report.get());
    engine()->BuildBandTree(page, false);
    list.AddItems(page);
    ASSERT_EQ(list.Count(), 1);
    // Each call counts one record in the given column: two in column 1500 and one in column 3, far
    // apart, so the storage has to grow to reach them.
    list.Calc(master, 1500);
    list.Calc(master, 1500);
    list.Calc(master, 3);
    EXPECT_EQ(list.Value(footer, 1500, L"COUNT", L"", nullptr, 0).AsInteger(), 2);
    EXPECT_EQ(list.Value(footer, 3, L"COUNT", L"", nullptr, 0).AsInteger(), 1);
    // A column that was not counted reads as 0 and does not fail, even beyond the highest one
    // used.
    EXPECT_EQ(list.Value(footer, 2000, L"COUNT", L"", nullptr, 0).AsInteger(), 0);
    // No memo on the page asks for this sum, so there is no matching item and the answer is Null.
    EXPECT_TRUE(list.Value(footer, 0, L"SUM", L"<x>", nullptr, 0).IsNull());
}

}  // namespace
