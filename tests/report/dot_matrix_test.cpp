// Dot-matrix objects: snapping to the character grid, paper cut or rounded to
// whole cells, the frame half a cell outside the text on pixels, font styles
// following the page, a template with every kind loaded, prepared and saved, and
// sizes read from templates and prepared reports written so that they read again.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "framework/rtl/streams.h"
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
    // The band is 68 pixels high, four lines of 17. The objects are named because the tests find
    // them again by name after a load and address their elements in the saved text.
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
    // Holds the report in which the objects below are created. Nothing here deletes the pointers,
    // and a test that loads a template looks its objects up again instead of going on with them.
    ReportBuilder b;
    TrpDMPPage* page;
    TrpDataBand* band;
    TrpDMPMemoView* memo;
    TrpDMPLineView* line;
    TrpDMPCommand* command;
};

// Set applies a setter to a report and returns what the getter gives afterwards, in pixels.
// Expected is met within 1e-6 and not exactly, since a cell of 9.6 pixels has no exact binary
// value.
struct SnapCase {
    const char* What;
    std::function<Extended(DotMatrixReport&)> Set;
    Extended Expected;
};

TEST(DotMatrixObjects, PositionsAndSizesSnapToTheCharacterGrid) {
    const SnapCase cases[] = {
        {"text Left rounds to a cell",
         [](auto& r) {
             // 100 / 9.6 is 10.4 cells, which rounds to 10, and 10 * 9.6 = 96.
             r.memo->SetLeft(100);
             return r.memo->Left();
         },
         96},
        {"right-aligned text keeps the cell it starts in",
         [](auto& r) {
             // Align is set first because it decides how Left snaps. 105 / 9.6 is 10.94 cells;
             // right-aligned text is cut to 10, where rounding would give 11 cells or 105.6.
             r.memo->SetAlign(baRight);
             r.memo->SetLeft(105);
             return r.memo->Left();
         },
         96},
        {"text Width rounds to cells",
         [](auto& r) {
             // 53 / 9.6 is 5.52 cells, so the text grows to 6 cells.
             r.memo->SetWidth(53);
             return r.memo->Width();
         },
         57.6},
        {"text Top rounds to lines",
         [](auto& r) {
             // 26 / 17 is 1.53 lines, which rounds to 2.
             r.memo->SetTop(26);
             return r.memo->Top();
         },
         34},
        {"text Height rounds to lines",
         [](auto& r) {
             // 8 / 17 is 0.47 lines, so a small height rounds away to nothing; no minimum of one
             // line applies to a text.
             r.memo->SetHeight(8);
             return r.memo->Height();
         },
         0},
        {"line Top runs through the middle of a line",
         [](auto& r) {
             // A line object is cut to a whole text line and then moved half a line on: 20 / 17
             // gives 1, and 17 + 8.5 = 25.5.
             r.line->SetTop(20);
             return r.line->Top();
         },
         25.5},
        {"line Left runs through the middle of a cell",
         [](auto& r) {
             // The same rule across: 100 / 9.6 is cut to 10 cells, and 96 + 4.8 = 100.8.
             r.line->SetLeft(100);
             return r.line->Left();
         },
         100.8},
        {"negative line Left",
         [](auto& r) {
             // The cut goes toward zero and the half cell is added away from zero: -10 / 9.6 gives
             // -1, and -9.6 - 4.8 = -14.4.
             r.line->SetLeft(-10);
             return r.line->Left();
         },
         -14.4},
        {"right-aligned line Left",
         [](auto& r) {
             // 100 lies between the half-cell places 91.2 (9.5 cells) and 100.8 (10.5 cells). A
             // right-aligned line takes the lower one, where the line without alignment above went
             // to the higher.
             r.line->SetAlign(baRight);
             r.line->SetLeft(100);
             return r.line->Left();
         },
         91.2},
        {"right-aligned line on a half cell stays",
         [](auto& r) {
             r.line->SetAlign(baRight);
             // 100.8 is already 10.5 cells. It must not fall back to 91.2, so that setting a
             // snapped position again leaves it where it is.
             r.line->SetLeft(100.8);
             return r.line->Left();
         },
         100.8},
        {"line Width of a width-aligned line truncates",
         [](auto& r) {
             // 19 / 9.6 is 1.98 cells, cut to 1 under baWidth; the next case rounds the same width
             // to 2.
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
             // 14.5 / 9.6 is 1.51 cells and rounds to 2: a command sits on whole cells like a
             // text, not on half cells like a line.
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
             // 210 mm are 793.7 pixels or 82.7 cells, so the paper becomes slightly wider than
             // asked for.
             r.page->SetPaperWidth(210);
             return r.page->PaperWidth() * kPixelsPerMm;
         },
         83 * 9.6},
        {"page PaperHeight 100 mm rounds to 22 lines",
         [](auto& r) {
             // 100 mm are 378 pixels or 22.2 lines. Height is in pixels already, so it needs no
             // conversion, unlike PaperHeight.
             r.page->SetPaperHeight(100);
             return r.page->Height();
         },
         22 * 17},
        {"page PaperSize A4 rounds both sides",
         [](auto& r) {
             // The sum checks both sides with one number: 83 cells across, and 297 mm or 66.03
             // lines rounded to 66 down.
             r.page->SetPaperSize(9);
             return (r.page->PaperWidth() + r.page->PaperHeight()) * kPixelsPerMm;
         },
         83 * 9.6 + 66 * 17},
        {"printer default of 210 mm truncates to 82 cells",
         [](auto& r) {
             // The defaults are cut instead of rounded, so the page does not outgrow the sheet: 82
             // cells are 787.2 pixels, 83 would be 796.8 on a sheet of 793.7.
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
        // A new report for each case, since an alignment left behind by one would change how the
        // next one snaps.
        DotMatrixReport r;
        EXPECT_NEAR(c.Set(r), c.Expected, 1e-6) << c.What;
    }
    DotMatrixReport r;
    r.page->SetPaperWidth(210);
    // 83 cells are 796.8 pixels, which is 210.82 mm: the getter returns the snapped width, not the
    // 210 that was set. After a width is set by hand the paper size reads 256.
    EXPECT_NEAR(r.page->PaperWidth(), 210.82, 0.005);
    EXPECT_EQ(r.page->PaperSize(), 256);
}

TEST(DotMatrixObjects, TheFontIsCourierNewWithTheStylesOfThePage) {
    DotMatrixReport r;
    auto* own = new TrpDMPMemoView(r.band);
    // Set before the page's own style, so that the checks below show a later change of the page
    // leaving this object alone.
    own->SetFontStyle({fsxItalic, fsx12cpi});
    r.page->SetFontStyle({fsxBold, fsxCondensed});

    for (TrpComponent* object : {static_cast<TrpComponent*>(r.memo), static_cast<TrpComponent*>(own)}) {
        EXPECT_EQ(object->Font()->Name(), L"Courier New");
        EXPECT_EQ(object->Font()->Size(), 12);
    }
    EXPECT_EQ(r.memo->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    EXPECT_TRUE(r.memo->ParentFont());
    // The condensed style has no counterpart in TFontStyles, so of the page's two styles just bold
    // reaches the font. The same goes for 12 cpi beside italic further down.
    EXPECT_EQ(r.memo->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(r.line->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    EXPECT_EQ(own->FontStyle(), (TrpDMPFontStyles{fsxItalic, fsx12cpi}));
    EXPECT_FALSE(own->ParentFont());
    EXPECT_EQ(own->Font()->Style(), TFontStyles{fsItalic});
    EXPECT_EQ(r.page->Font()->Style(), TFontStyles{fsBold});

    // A new object follows the page it is put on; one set to follow again takes the style.
    EXPECT_EQ((new TrpDMPMemoView(r.band))->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    // Following the page again replaces the object's own italic and 12 cpi at once; the page's
    // style does not have to be set a second time.
    own->SetParentFont(true);
    EXPECT_EQ(own->FontStyle(), (TrpDMPFontStyles{fsxBold, fsxCondensed}));
    EXPECT_EQ(own->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(own->Font()->Name(), L"Courier New");
}

// Text 96..144 x 34..51 in a band at the page's top left: the frame lies half a
// cell (4.8 x 8.5 pixels) outside it, the text's own edges stay clear.
TEST(DotMatrixObjects, TheFrameLiesHalfACellOutsideTheText) {
    DotMatrixReport r;
    // 10 cells, 2 lines, 5 cells and 1 line: the bounds are on the grid already, so snapping does
    // not move the text and the pixel places below hold.
    r.memo->SetBounds(96, 34, 48, 17);
    r.memo->Frame()->Typ = TrpFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
    qvtest::BitmapFixture f(200, 100, clWhite);
    r.memo->Paint(f.bitmap.Canvas(), 1, 1, 0, 0);
    const auto black = [&](int x, int y) { return f.At(x, y) == Rgb(clBlack); };
    const int midY = 42, midX = 120;
    // The frame is expected at 96 - 4.8 = 91.2, 144 + 4.8 = 148.8, 34 - 8.5 = 25.5 and 51 + 8.5 =
    // 59.5. One pixel of tolerance covers the rounding to whole pixels.
    const TRect ink = f.BoundsOf(clBlack);
    EXPECT_NEAR(ink.Left, 91, 1);
    EXPECT_NEAR(ink.Right, 149, 1);
    EXPECT_NEAR(ink.Top, 26, 1);
    EXPECT_NEAR(ink.Bottom, 60, 1);
    EXPECT_TRUE(black(ink.Left, midY) && black(midX, ink.Top));
    // The neighbours of each edge are checked too, since a frame drawn on the edge itself could
    // land one pixel to either side.
    for (int x : {95, 96, 97, 143, 144, 145}) EXPECT_FALSE(black(x, midY)) << x;
    for (int y : {33, 34, 35, 50, 51, 52}) EXPECT_FALSE(black(midX, y)) << y;
}

// A printer command with characters XML escapes.
const String kCommand = String(1, L'\x1B') + L"E<\"&>";

TEST(DotMatrixObjects, ATemplateWithEveryKindLoadsPreparesAndSavesBackTheSame) {
    DotMatrixReport r;
    r.band->SetDataSet(r.b.AddData(L"Data", {{Variant(L"one")}, {Variant(L"two")}}));
    r.page->SetFontStyle({fsxUnderline});
    // Left is off the grid on purpose: 100 is held as 96, and that is what must come back from the
    // template.
    r.memo->SetBounds(100, 20, 100, 17);
    r.memo->SetText(L"[Data.\"x\"]");
    r.memo->SetFontStyle({fsxBold, fsx15cpi});
    // Top 40 is cut to 2 lines and moved half a line on, 34 + 8.5 = 42.5, the value expected after
    // the load.
    r.line->SetBounds(0, 40, 200, 0);
    r.command->SetBounds(0, 0, 0, 0);
    r.command->Command = kCommand;
    // This text gets no style of its own, to show that following the page survives saving and
    // loading.
    auto* plain = new TrpDMPMemoView(r.band);
    plain->SetName(L"Text2");
    plain->SetBounds(300, 0, 96, 17);
    plain->SetText(L"row");

    const std::string saved = SaveText(r.b.report.get());
    LoadText(r.b.report.get(), saved);
    // The second save must match the first to the byte, so no attribute may be lost and no size
    // may move when a snapped value is snapped again.
    EXPECT_EQ(SaveText(r.b.report.get()), saved);

    // The casts check the kind as well as the presence: a load that made a general page or text
    // here would give a null pointer.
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
        // The name keeps out Text2, which is of the same class and is printed with the same band.
        if (auto* m = dynamic_cast<TrpDMPMemoView*>(object); m && m->Name() == L"Text1") {
            texts.push_back(m->Text());
            EXPECT_EQ(m->FontStyle(), (TrpDMPFontStyles{fsxBold, fsx15cpi}));
        }
        if (auto* c = dynamic_cast<TrpDMPCommand*>(object)) {
            EXPECT_EQ(c->Command, kCommand);
        }
    }
    // One entry for each of the two records, in their order. The prepared text ends in a line
    // break that the data does not have.
    EXPECT_EQ(texts, (std::vector<String>{L"one\r\n", L"two\r\n"}));
}

// Text with the attribute Name of the element of object Object set to Value.
std::string WithValue(std::string Text, const String& Object, const char* Name, const char* Value) {
    // The search runs forward from the Name attribute, so the wanted attribute has to stand after
    // it in the same element. The test against the next '>' reports a match that belongs to a
    // later element. If several elements carry the name, the first is changed.
    const size_t element = Text.find("Name=\"" + ToUtf8(Object) + "\"");
    // The leading blank stops a longer name from matching, such as PaperWidth when Width is
    // wanted.
    const std::string key = std::string(" ") + Name + "=\"";
    const size_t at = Text.find(key, element);
    EXPECT_TRUE(element != std::string::npos && at < Text.find('>', element)) << ToUtf8(Object) << " " << Name;
    const size_t start = at + key.size();
    return Text.replace(start, Text.find('"', start) - start, Value);
}

std::string SavedPrepared(TrpReport* Report) {
    TMemoryStream stream;
    Report->PreviewPages()->SaveToStream(&stream);
    // The size is passed because the bytes may contain zeros, at which a plain C string would end.
    // The copy is made while the stream still holds its memory.
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

void LoadPrepared(TrpReport* Report, const std::string& Bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), static_cast<Integer>(Bytes.size()));
    // Writing leaves the position at the end, so without going back the load would find nothing to
    // read.
    stream.SetPosition(0);
    Report->PreviewPages()->LoadFromStream(&stream, false);
}

// Name and Value are an attribute as it stands in the file: millimetres for the sides of the
// paper, pixels for the other objects. Expected is in pixels for both.
struct ReadBackCase {
    const char* What;
    const wchar_t* Object;
    const char* Name;
    const char* Value;
    // What the object holds once read, in pixels.
    std::function<Extended(TrpComponent*)> Read;
    Extended Expected;
};

// The sides belong to TrpReportPage and not to TrpComponent, hence the cast. It is not checked, so
// these two readers may be given pages and nothing else.
Extended PaperWidthOf(TrpComponent* Page) { return static_cast<TrpReportPage*>(Page)->PaperWidth() * kPixelsPerMm; }
Extended PaperHeightOf(TrpComponent* Page) { return static_cast<TrpReportPage*>(Page)->PaperHeight() * kPixelsPerMm; }
Extended LeftOf(TrpComponent* Object) { return Object->Left(); }
Extended TopOf(TrpComponent* Object) { return Object->Top(); }
Extended WidthOf(TrpComponent* Object) { return Object->Width(); }

// A size a file may hold snaps to the grid as it is read, from a template and
// from a prepared report's source page, and what is written then reads again to
// the same: paper that rounds to no cell or line keeps one, a position that
// rounds beyond what a file may hold keeps the last cell within.
TEST(DotMatrixObjects, SizesReadFromAFileAreWrittenSoThatTheyReadAgain) {
    // Paper of 1 mm is 3.78 pixels or 0.39 cells, which would round to none, so one cell stays.
    // Left 99999 is 10416.56 cells; 10417 would be 100003.2 pixels, beyond the bound, so 10416
    // stays. Line Top 99999 is cut to 5882 lines, and the half line would take it to 100002.5, so
    // it goes back to 5881 and a half. Line Left -99999 ends at -99998.4, still within.
    const ReadBackCase cases[] = {
        {"paper width rounding down to no cell", L"Page1", "PaperWidth", "1", PaperWidthOf, 9.6},
        {"paper width rounding up to one cell", L"Page1", "PaperWidth", "2", PaperWidthOf, 9.6},
        {"paper width of 10 m rounding up", L"Page1", "PaperWidth", "10000", PaperWidthOf, 3937 * 9.6},
        {"paper height rounding down to no line", L"Page1", "PaperHeight", "2", PaperHeightOf, 17},
        {"paper height rounding up to one line", L"Page1", "PaperHeight", "3", PaperHeightOf, 17},
        {"paper height of 10 m rounding down", L"Page1", "PaperHeight", "10000", PaperHeightOf, 2223 * 17},
        {"text Left rounding up beyond a file's bound", L"Text1", "Left", "99999", LeftOf, 10416 * 9.6},
        {"text Width rounding down beyond a file's bound", L"Text1", "Width", "-99999", WidthOf, -10416 * 9.6},
        {"text Top rounding down", L"Text1", "Top", "99999", TopOf, 5882 * 17},
        {"line Top truncated and moved beyond a file's bound", L"Line1", "Top", "99999", TopOf, 5881 * 17 + 8.5},
        {"line Left truncated toward zero", L"Line1", "Left", "-99999", LeftOf, -10416 * 9.6 - 4.8},
        {"line Width rounding up beyond a file's bound", L"Line1", "Width", "99999", WidthOf, 10416 * 9.6},
        {"command Left rounding up beyond a file's bound", L"Command1", "Left", "99999", LeftOf, 10416 * 9.6},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.What);
        DotMatrixReport r;
        TrpReport* report = r.b.report.get();
        // A paper of its own, so that the sides are read as they stand.
        r.page->SetPaperWidth(100);
        r.page->SetPaperHeight(100);
        r.band->SetDataSet(r.b.AddData(L"Data", {{Variant(L"one")}}));
        // The report runs before anything is loaded, because the prepared pages have to exist to
        // be saved. Both altered files are made here, so the template half cannot influence the
        // input of the prepared half.
        ASSERT_TRUE(r.b.Run()) << ToUtf8(r.b.Errors());
        const std::string prepared = WithValue(SavedPrepared(report), c.Object, c.Name, c.Value);
        const std::string read = WithValue(SaveText(report), c.Object, c.Name, c.Value);
        // Lets an error in reading reach the catch blocks below as an exception, where it is
        // recorded with its message and the remaining cases still run.
        report->EngineOptions()->SetNewSilentMode(simReThrow);

        try {
            LoadText(report, read);
            TrpComponent* object = report->FindObject(c.Object);
            ASSERT_NE(object, nullptr);
            EXPECT_NEAR(c.Read(object), c.Expected, 1e-6);
            // This save holds the snapped size. Reading it must succeed and saving once more must
            // give the same text, which fails if a size is written beyond the bound or moves with
            // every reading.
            const std::string written = SaveText(report);
            LoadText(report, written);
            EXPECT_EQ(SaveText(report), written);
        } catch (const Exception& e) {
            ADD_FAILURE() << "template: " << ToUtf8(e.Message());
        }
        // A block of its own, so that an exception from the template does not hide the result for
        // the prepared report.
        try {
            LoadPrepared(report, prepared);
            const std::string written = SavedPrepared(report);
            LoadPrepared(report, written);
            EXPECT_EQ(SavedPrepared(report), written);
        } catch (const Exception& e) {
            ADD_FAILURE() << "prepared report: " << ToUtf8(e.Message());
        }
    }

    // Turned, the sides swap between cells and lines and are taken to them again.
    DotMatrixReport r;
    // A page of 83 cells by 66 lines is 796.8 by 1122 pixels. Turned, 1122 / 9.6 is 116.9 and
    // rounds to 117 cells, and 796.8 / 17 is 46.9 and rounds to 47 lines.
    r.page->SetOrientation(poLandscape);
    EXPECT_NEAR(r.page->PaperWidth() * kPixelsPerMm, 117 * 9.6, 1e-6);
    EXPECT_NEAR(r.page->PaperHeight() * kPixelsPerMm, 47 * 17, 1e-6);
    const std::string written = SaveText(r.b.report.get());
    LoadText(r.b.report.get(), written);
    EXPECT_EQ(SaveText(r.b.report.get()), written);
}

// Text1 takes the Text fields, and a second text beside it takes SideFrame. The heights are the
// pixels expected on the prepared page; by default Text1 keeps its one line of 17.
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
    // One framed line makes 17 + 17 = 34 for the band while the text itself stays 17 high; two
    // lines make 34 + 17 = 51. A side text with its own bottom line ends at 34 - 17 = 17, leaving
    // its last line free for the frame.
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
        // Without the line and the command, the two texts alone decide how high the band becomes.
        delete r.line;
        delete r.command;
        r.band->SetDataSet(r.b.AddData(L"Data", {{Variant(L"one")}}));
        // The band starts at one line, so whatever it has above 17 in the results comes from
        // stretching.
        r.band->SetBounds(0, 0, r.band->Width(), 17);
        r.band->Stretched = true;
        r.memo->SetBounds(0, 0, 96, 17);
        r.memo->SetText(c.Text);
        r.memo->Frame()->Typ = c.TextFrame;
        r.memo->SetStretchMode(c.TextStretch);
        auto* side = new TrpDMPMemoView(r.band);
        side->SetName(L"Side");
        side->SetBounds(192, 0, 96, 17);
        // With smMaxHeight the side text follows the stretched band, so its height shows how far
        // down the band was taken to reach.
        side->SetStretchMode(smMaxHeight);
        side->Frame()->Typ = c.SideFrame;
        ASSERT_TRUE(r.b.Run()) << ToUtf8(r.b.Errors());
        const std::vector<PreparedPage> pages = r.b.Pages();
        ASSERT_EQ(pages.size(), 1u);
        std::map<String, Integer> heights;
        // With one record a name comes up once, so no height overwrites another. An object that
        // was not printed reads as 0 and fails the comparison.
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
    // Pages of 0 means that the number of pages is not checked. Height and Width are the bounds
    // given to the text before it stretches.
    struct Case {
        const char* What;
        const wchar_t* Text;
        TrpStretchMode Stretch;
        bool AllowSplit;
        size_t Pages;
        Extended Height = 17;
        Extended Width = 96;
    };
    // A framed line takes 34 pixels with the added line. Two such bands need 68 and the page has
    // 51, so three records fill three pages. A text 68 high is a line taller than the page by
    // itself; one of 51 fits exactly until the added line makes it 68.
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
        // Without margins the whole height of the paper, three lines, is free for bands.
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
        // A split text is counted once for each piece, so there may be more than three; fewer
        // would mean that a record was lost. That the run comes back at all is the check against
        // endless paging.
        EXPECT_GE(texts, 3);
    }
}

}  // namespace
