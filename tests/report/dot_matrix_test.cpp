// Dot-matrix objects: snapping to the character grid, paper cut or rounded to
// whole cells, the frame half a cell outside the text on pixels, font styles
// following the page, and a template with every kind loaded, prepared and saved.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "framework/vcl/graphics.h"
#include "report/model/bands.h"
#include "report/model/dot_matrix.h"
#include "report/prepared/preview_pages.h"
#include "tests/report/engine_fixture.h"
#include "tests/report/report_fixture.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::Rgb;

namespace {

// A dot-matrix page with a data band at the top and a text, a line and a command on it.
struct DotMatrixReport {
    DotMatrixReport() {
        page = new TrpDMPPage(b.report.get());
        page->SetName(L"Page1");
        band = b.AddBand<TrpMasterData>(page, L"Master", 0, 68);
        memo = new TrpDMPMemoView(band);
        memo->SetName(L"Text1");
        line = new TrpDMPLineView(band);
        line->SetName(L"Line1");
        command = new TrpDMPCommand(band);
        command->SetName(L"Command1");
    }
    ReportBuilder b;
    TrpDMPPage* page;
    TrpDataBand* band;
    TrpDMPMemoView* memo;
    TrpDMPLineView* line;
    TrpDMPCommand* command;
};

struct SnapCase {
    const char* What;
    std::function<Extended(DotMatrixReport&)> Set;
    Extended Expected;
};

TEST(DotMatrixObjects, PositionsAndSizesSnapToTheCharacterGrid) {
    const SnapCase cases[] = {
        {"text Left rounds to a cell",
         [](auto& r) {
             r.memo->SetLeft(100);
             return r.memo->Left();
         },
         96},
        {"right-aligned text keeps the cell it starts in",
         [](auto& r) {
             r.memo->SetAlign(baRight);
             r.memo->SetLeft(105);
             return r.memo->Left();
         },
         96},
        {"text Width rounds to cells",
         [](auto& r) {
             r.memo->SetWidth(53);
             return r.memo->Width();
         },
         57.6},
        {"text Top rounds to lines",
         [](auto& r) {
             r.memo->SetTop(26);
             return r.memo->Top();
         },
         34},
        {"text Height rounds to lines",
         [](auto& r) {
             r.memo->SetHeight(8);
             return r.memo->Height();
         },
         0},
        {"line Top runs through the middle of a line",
         [](auto& r) {
             r.line->SetTop(20);
             return r.line->Top();
         },
         25.5},
        {"line Left runs through the middle of a cell",
         [](auto& r) {
             r.line->SetLeft(100);
             return r.line->Left();
         },
         100.8},
        {"negative line Left",
         [](auto& r) {
             r.line->SetLeft(-10);
             return r.line->Left();
         },
         -14.4},
        {"right-aligned line Left",
         [](auto& r) {
             r.line->SetAlign(baRight);
             r.line->SetLeft(100);
             return r.line->Left();
         },
         91.2},
        {"right-aligned line on a half cell stays",
         [](auto& r) {
             r.line->SetAlign(baRight);
             r.line->SetLeft(100.8);
             return r.line->Left();
         },
         100.8},
        {"line Width of a width-aligned line truncates",
         [](auto& r) {
             r.line->SetAlign(baWidth);
             r.line->SetWidth(19);
             return r.line->Width();
         },
         9.6},
        {"line Width otherwise rounds",
         [](auto& r) {
             r.line->SetWidth(19);
             return r.line->Width();
         },
         19.2},
        {"command Left",
         [](auto& r) {
             r.command->SetLeft(14.5);
             return r.command->Left();
         },
         19.2},
        {"command Top",
         [](auto& r) {
             r.command->SetTop(9);
             return r.command->Top();
         },
         17},
        {"page PaperWidth 210 mm rounds to 83 cells",
         [](auto& r) {
             r.page->SetPaperWidth(210);
             return r.page->PaperWidth() * kPixelsPerMm;
         },
         83 * 9.6},
        {"page PaperHeight 100 mm rounds to 22 lines",
         [](auto& r) {
             r.page->SetPaperHeight(100);
             return r.page->Height();
         },
         22 * 17},
        {"page PaperSize A4 rounds both sides",
         [](auto& r) {
             r.page->SetPaperSize(9);
             return (r.page->PaperWidth() + r.page->PaperHeight()) * kPixelsPerMm;
         },
         83 * 9.6 + 66 * 17},
        {"printer default of 210 mm truncates to 82 cells",
         [](auto& r) {
             r.page->SetDefaults();
             return r.page->PaperWidth() * kPixelsPerMm;
         },
         82 * 9.6},
        {"printer default height of 297 mm truncates to 66 lines",
         [](auto& r) {
             r.page->SetDefaults();
             return r.page->PaperHeight() * kPixelsPerMm;
         },
         66 * 17},
        {"default margins are one cell",
         [](auto& r) {
             r.page->SetDefaults();
             return r.page->LeftMargin() * kPixelsPerMm;
         },
         9.6},
        {"default margins are one line",
         [](auto& r) {
             r.page->SetDefaults();
             return r.page->BottomMargin() * kPixelsPerMm;
         },
         17},
    };
    for (const SnapCase& c : cases) {
        DotMatrixReport r;
        EXPECT_NEAR(c.Set(r), c.Expected, 1e-6) << c.What;
    }
    DotMatrixReport r;
    r.page->SetPaperWidth(210);
    EXPECT_NEAR(r.page->PaperWidth(), 210.82, 0.005);
    EXPECT_EQ(r.page->PaperSize(), 256);
}

TEST(DotMatrixObjects, TheFontIsCourierNewWithTheStylesOfThePage) {
    DotMatrixReport r;
    auto* own = new TrpDMPMemoView(r.band);
    own->SetFontStyle({fsxItalic, fsx12cpi});
    r.page->SetFontStyle({fsxBold, fsxCondensed});

    for (TrpComponent* object : {static_cast<TrpComponent*>(r.memo), static_cast<TrpComponent*>(own)}) {
        EXPECT_EQ(object->Font()->Name(), L"Courier New");
        EXPECT_EQ(object->Font()->Size(), 12);
    }
    EXPECT_EQ(r.memo->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    EXPECT_TRUE(r.memo->ParentFont());
    EXPECT_EQ(r.memo->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(r.line->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    EXPECT_EQ(own->FontStyle(), (TrpDMPFontStyles{fsxItalic, fsx12cpi}));
    EXPECT_FALSE(own->ParentFont());
    EXPECT_EQ(own->Font()->Style(), TFontStyles{fsItalic});
    EXPECT_EQ(r.page->Font()->Style(), TFontStyles{fsBold});

    // A new object follows the page it is put on; one set to follow again takes the style.
    EXPECT_EQ((new TrpDMPMemoView(r.band))->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    own->SetParentFont(true);
    EXPECT_EQ(own->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    EXPECT_EQ(own->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(own->Font()->Name(), L"Courier New");
}

// Text 96..144 x 34..51 in a band at the page's top left: the frame lies half a
// cell (4.8 x 8.5 pixels) outside it, the text's own edges stay clear.
TEST(DotMatrixObjects, TheFrameLiesHalfACellOutsideTheText) {
    DotMatrixReport r;
    r.memo->SetBounds(96, 34, 48, 17);
    r.memo->Frame()->Typ = TrpFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
    qvtest::BitmapFixture f(200, 100, clWhite);
    r.memo->Paint(f.bitmap.Canvas(), 1, 1, 0, 0);
    const auto black = [&](int x, int y) { return f.At(x, y) == Rgb(clBlack); };
    const int midY = 42, midX = 120;
    const TRect ink = f.BoundsOf(clBlack);
    EXPECT_NEAR(ink.Left, 91, 1);
    EXPECT_NEAR(ink.Right, 149, 1);
    EXPECT_NEAR(ink.Top, 26, 1);
    EXPECT_NEAR(ink.Bottom, 60, 1);
    EXPECT_TRUE(black(ink.Left, midY) && black(midX, ink.Top));
    for (int x : {95, 96, 97, 143, 144, 145}) EXPECT_FALSE(black(x, midY)) << x;
    for (int y : {33, 34, 35, 50, 51, 52}) EXPECT_FALSE(black(midX, y)) << y;
}

// A printer command with characters XML escapes.
const String kCommand = String(1, L'\x1B') + L"E<\"&>";

TEST(DotMatrixObjects, ATemplateWithEveryKindLoadsPreparesAndSavesBackTheSame) {
    DotMatrixReport r;
    r.band->SetDataSet(r.b.AddData(L"Data", {{Variant(L"one")}, {Variant(L"two")}}));
    r.page->SetFontStyle({fsxUnderline});
    r.memo->SetBounds(100, 20, 100, 17);
    r.memo->SetText(L"[Data.\"x\"]");
    r.memo->SetFontStyle({fsxBold, fsx15cpi});
    r.line->SetBounds(0, 40, 200, 0);
    r.command->SetBounds(0, 0, 0, 0);
    r.command->Command = kCommand;
    auto* plain = new TrpDMPMemoView(r.band);
    plain->SetName(L"Text2");
    plain->SetBounds(300, 0, 96, 17);
    plain->SetText(L"row");

    const std::string saved = SaveText(r.b.report.get());
    LoadText(r.b.report.get(), saved);
    EXPECT_EQ(SaveText(r.b.report.get()), saved);

    auto* page = dynamic_cast<TrpDMPPage*>(r.b.report->FindObject(L"Page1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->FontStyle(), TrpDMPFontStyles{fsxUnderline});
    auto* memo = dynamic_cast<TrpDMPMemoView*>(r.b.report->FindObject(L"Text1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->FontStyle(), (TrpDMPFontStyles{fsxBold, fsx15cpi}));
    EXPECT_EQ(memo->Left(), 96);
    auto* text2 = dynamic_cast<TrpDMPMemoView*>(r.b.report->FindObject(L"Text2"));
    ASSERT_NE(text2, nullptr);
    EXPECT_TRUE(text2->ParentFont());
    EXPECT_EQ(text2->FontStyle(), TrpDMPFontStyles{fsxUnderline});
    auto* line = dynamic_cast<TrpDMPLineView*>(r.b.report->FindObject(L"Line1"));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->Top(), 42.5, 1e-9);
    auto* command = dynamic_cast<TrpDMPCommand*>(r.b.report->FindObject(L"Command1"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->Command, kCommand);

    ASSERT_TRUE(r.b.Run()) << ToUtf8(r.b.Errors());
    TrpCustomPreviewPages* prepared = r.b.report->PreviewPages();
    ASSERT_EQ(prepared->PageCount(), 1);
    TrpReportPage* out = prepared->PageObject(0);
    ASSERT_TRUE(dynamic_cast<TrpDMPPage*>(out));
    std::vector<String> texts;
    for (TrpComponent* object : out->AllObjects()) {
        if (auto* m = dynamic_cast<TrpDMPMemoView*>(object); m && m->Name() == L"Text1") {
            texts.push_back(m->Text());
            EXPECT_EQ(m->FontStyle(), (TrpDMPFontStyles{fsxBold, fsx15cpi}));
        }
        if (auto* c = dynamic_cast<TrpDMPCommand*>(object)) {
            EXPECT_EQ(c->Command, kCommand);
        }
    }
    EXPECT_EQ(texts, (std::vector<String>{L"one\r\n", L"two\r\n"}));
}

struct BottomCase {
    const char* What;
    TrpFrameTypes TextFrame;
    const wchar_t* Text;
    TrpFrameTypes SideFrame;
    Integer BandHeight;
    Integer SideHeight;
    TrpStretchMode TextStretch = smDontStretch;
    Integer TextHeight = 17;
};

// A text whose frame draws its bottom line half a line below it takes a line
// more at the bottom of a stretched band; a text stretched to the bottom with
// its own bottom line stops a line short of it.
TEST(DotMatrixObjects, ABottomFrameLineAddsALineToTheBand) {
    const TrpFrameTypes all{ftLeft, ftRight, ftTop, ftBottom};
    const BottomCase cases[] = {
        {"framed text", all, L"x", {}, 34, 34},
        {"frame without its bottom line", {ftLeft, ftRight, ftTop}, L"x", {}, 17, 17},
        {"empty framed text", all, L"", {}, 34, 34},
        {"bottom line only", {ftBottom}, L"", {}, 34, 34},
        {"the stretched text's own bottom line", all, L"x", {ftBottom}, 34, 17},
        {"empty framed text stretching", all, L"", {}, 34, 34, smActualHeight},
        {"two lines of framed text stretching", all, L"a\r\nb", {}, 51, 51, smActualHeight, 34},
        {"empty framed text stretched to the bottom", all, L"", {}, 34, 34, smMaxHeight},
    };
    for (const BottomCase& c : cases) {
        SCOPED_TRACE(c.What);
        DotMatrixReport r;
        delete r.line;
        delete r.command;
        r.band->SetDataSet(r.b.AddData(L"Data", {{Variant(L"one")}}));
        r.band->SetBounds(0, 0, r.band->Width(), 17);
        r.band->Stretched = true;
        r.memo->SetBounds(0, 0, 96, 17);
        r.memo->SetText(c.Text);
        r.memo->Frame()->Typ = c.TextFrame;
        r.memo->SetStretchMode(c.TextStretch);
        auto* side = new TrpDMPMemoView(r.band);
        side->SetName(L"Side");
        side->SetBounds(192, 0, 96, 17);
        side->SetStretchMode(smMaxHeight);
        side->Frame()->Typ = c.SideFrame;
        ASSERT_TRUE(r.b.Run()) << ToUtf8(r.b.Errors());
        const std::vector<PreparedPage> pages = r.b.Pages();
        ASSERT_EQ(pages.size(), 1u);
        std::map<String, Integer> heights;
        for (const PreparedRow& row : pages[0]) heights[row.Object] = row.Height;
        EXPECT_EQ(heights[L"Master"], c.BandHeight);
        EXPECT_EQ(heights[L"Text1"], c.TextHeight);
        EXPECT_EQ(heights[L"Side"], c.SideHeight);
    }
}

}  // namespace

namespace {

// A page of three lines: the added line moves bands to new pages, and a framed
// text taller than the page is split over pages; neither may run for ever.
TEST(DotMatrixObjects, BandsWithTheAddedLineOnAShortPage) {
    struct Case {
        const char* What;
        const wchar_t* Text;
        TrpStretchMode Stretch;
        bool AllowSplit;
        size_t Pages;
        Extended Height = 17;
        Extended Width = 96;
    };
    const Case cases[] = {
        {"one text a page", L"x", smDontStretch, false, 3},
        {"empty texts", L"", smActualHeight, false, 3},
        {"taller than the page", L"a\r\nb\r\nc\r\nd", smActualHeight, false, 0},
        {"taller than the page, split", L"a\r\nb\r\nc\r\nd", smActualHeight, true, 0},
        {"an empty text taller than the page", L"", smDontStretch, false, 0, 68},
        {"an empty text taller than the page, split", L"", smDontStretch, true, 0, 68},
        {"an empty text as tall as the page", L"", smDontStretch, true, 0, 51},
        {"an empty text of no height", L"", smActualHeight, false, 0, 0},
        {"an empty text of no size", L"", smActualHeight, false, 0, 0, 0},
        {"a text of no width", L"x", smActualHeight, false, 0, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        DotMatrixReport r;
        delete r.line;
        delete r.command;
        r.page->SetTopMargin(0);
        r.page->SetBottomMargin(0);
        r.page->SetPaperHeight(3 * kCharCellY / kPixelsPerMm);
        r.band->SetDataSet(r.b.AddData(L"Data", {{Variant(1)}, {Variant(2)}, {Variant(3)}}));
        r.band->SetBounds(0, 0, r.band->Width(), 17);
        r.band->Stretched = true;
        r.band->AllowSplit = c.AllowSplit;
        r.memo->SetBounds(0, 0, c.Width, c.Height);
        r.memo->SetText(c.Text);
        r.memo->SetStretchMode(c.Stretch);
        r.memo->Frame()->Typ = {ftLeft, ftRight, ftTop, ftBottom};
        ASSERT_TRUE(r.b.Run()) << ToUtf8(r.b.Errors());
        const std::vector<PreparedPage> pages = r.b.Pages();
        if (c.Pages) {
            EXPECT_EQ(pages.size(), c.Pages);
        }
        Integer texts = 0;
        for (const PreparedPage& page : pages) {
            for (const PreparedRow& row : page) texts += row.Object == L"Text1";
        }
        EXPECT_GE(texts, 3);
    }
}

}  // namespace
