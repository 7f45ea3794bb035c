// The report classes in scripts: golden PascalScript procedures run as a memo's
// before-print event while a small report prepares, each checked by the texts
// of its prepared page or by the script error it gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/rtl/strings.h"
#include "report/model/expression_cache.h"
#include "report/model/report_view.h"
#include "report/prepared/page_output.h"
#include "report/scripting/report_classes_module.h"
#include "script/core/script.h"
#include "script/modules/classes_module.h"
#include "script/modules/dialogs_module.h"
#include "script/modules/forms_module.h"
#include "script/modules/graphics_module.h"
#include "tests/report/engine_fixture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// One row of the golden table. A case expects either texts or an error; when Error is set, Texts
// and Check are not looked at. The later members have defaults, so a row stops at the last one it
// needs.
struct GoldenCase {
    // Becomes the last part of the gtest name, so it must be unique and hold letters, digits and
    // underscores only.
    const wchar_t* Name;
    // Declarations and statements of Memo1's before-print procedure.
    const wchar_t* Var;
    const wchar_t* Body;
    // Memo1's text on each data row, or the script error (a part of it).
    std::vector<String> Texts;
    String Error = String();
    // Memo1's text when not empty (expressions run by the expression script).
    const wchar_t* MemoText = L"";
    std::function<void(TrpReport*)> Check = nullptr;
    // Changes to the report before it prepares.
    std::function<void(TrpReport*)> Setup = nullptr;
};

const GoldenCase kGolden[] = {
    {L"Constants",
     L"",
     L"Memo1.Text := FloatToStr(fr1CharX) + ' ' + FloatToStr(fr01cm) + ' ' + FloatToStr(fr1in) + ' ' +\r\n"
     L"  FloatToStr(fr1CharY) + ' ' + IntToStr(clTransparent) + ' ' + IntToStr(crHand) + IntToStr(crFormat);",
     {L"9.6 3.7795 96 17 536870911 150152", L"9.6 3.7795 96 17 536870911 150152"}},
    {L"Enumerations",
     L"",
     L"Shape1.Shape := skDiamond;\r\n"
     L"Memo1.Text := IntToStr(Shape1.Shape) + IntToStr(baClient) + IntToStr(fftBoolean) + IntToStr(reCount) +\r\n"
     L"  IntToStr(fkBoolean) + IntToStr(dmSimplex) + IntToStr(smMaxHeight) + IntToStr(smWhenOverlapped);",
     {L"46223322", L"46223322"},
     String(),
     L"",
     [](TrpReport* Report) {
         // In scripts an enumeration value is its ordinal: skDiamond prints as 4, the first digit
         // of the text. This checks that the number arrived in the shape as the enumeration value.
         // The cast is unchecked and relies on the test body making Shape1 a TrpShapeView.
         auto* shape = static_cast<TrpShapeView*>(Report->FindObject(L"Shape1"));
         EXPECT_EQ(shape->Shape(), skDiamond);
     }},
    {L"Sets",
     L"",
     L"Report.PreviewOptions.Buttons := [pbTools];\r\n"
     L"Memo1.Frame.Typ := [ftLeft, ftBottom];\r\n"
     L"Shape1.Frame.Typ := [ftLeft..ftTop];\r\n"
     L"if (Report.PreviewOptions.Buttons and pbPrint) = 0 then\r\n"
     L"  Memo1.Text := IntToStr(Report.PreviewOptions.Buttons) + ' ' + IntToStr(Memo1.Frame.Typ) + ' ' +\r\n"
     L"    IntToStr(rfDontDelete) + ' ' + IntToStr(fsx15cpi);",
     {L"256 9 8 256", L"256 9 8 256"},
     String(),
     L"",
     [](TrpReport* Report) {
         // A set reads as a bit mask in the script: [ftLeft, ftBottom] is 1 + 8 = 9 and [pbTools]
         // is 256. Assigning it must turn the mask back into the real set.
         EXPECT_EQ(Report->PreviewOptions()->Buttons, TrpPreviewButtons{pbTools});
         auto* shape = static_cast<TrpShapeView*>(Report->FindObject(L"Shape1"));
         EXPECT_EQ(shape->Frame()->Typ, (TrpFrameTypes{ftLeft, ftRight, ftTop}));
     }},
    {L"SetPropertyMembership",
     L"",
     L"Memo1.Frame.Typ := [ftLeft, ftBottom];\r\n"
     L"Memo1.Text := VarToStr(ftLeft in Memo1.Frame.Typ) + ' ' + VarToStr(ftTop in Memo1.Frame.Typ) + ' ' +\r\n"
     L"  VarToStr(ftBottom in Memo1.Frame.Typ);",
     {L"True False True", L"True False True"}},
    {L"DataSetMembers",
     L"D: TrpDataSet;",
     L"D := Report.GetDataset('D');\r\n"
     L"D.Next;\r\n"
     L"Memo1.Text := IntToStr(D.RecNo) + ' ' + VarToStr(D.Value['x']) + ' ' + IntToStr(VarType(D.Value['n'])) +\r\n"
     L"  ' ' + D.DisplayText['x'] + ' ' + IntToStr(D.FieldType['x']);",
     {L"1 2 1 2 0", L"3 4 1 4 0"}},
    // A null field: Null through Value[], the converted value (0 for a numeric
    // field) between angle brackets, Null there too once conversion is off.
    {L"NullFieldThroughAngleBrackets",
     L"D: TrpDataSet;",
     L"D := Report.GetDataset('D');\r\n"
     L"Memo1.Text := IntToStr(VarType(D.Value['n'])) + ' ' + VarToStr(<D.\"n\">) + ' ' + VarToStr(<D.\"x\">) + ' ' "
     L"+\r\n"
     L"  IntToStr(VarType(<D.\"n\">));",
     {L"1 0 1 3", L"1 0 2 3"}},
    {L"NullFieldThroughAngleBracketsUnconverted",
     L"D: TrpDataSet;",
     L"D := Report.GetDataset('D');\r\n"
     L"Memo1.Text := IntToStr(VarType(D.Value['n'])) + ' ' + IntToStr(VarType(<D.\"n\">));",
     {L"1 1", L"1 1"},
     String(),
     L"",
     nullptr,
     [](TrpReport* Report) { Report->EngineOptions()->SetConvertNulls(false); }},
    {L"MemoLinesAndText",
     L"",
     L"Memo1.Text := 'a' + Chr(13) + Chr(10) + 'b';\r\n"
     L"Memo1.Lines.Add('x');\r\n"
     L"Memo1.Lines[0] := Memo1.Lines.Strings[1] + IntToStr(Memo1.Lines.Count);\r\n"
     L"Memo1.Lines.Insert(3, 'y');",
     {L"b3\r\nb\r\nx\r\ny", L"b3\r\nb\r\nx\r\ny"}},
    {L"ReportVariables",
     L"D: TrpDataSet;",
     L"D := Report.GetDataset('D');\r\n"
     L"Report.Variables['X'] := D.Value['x'] * 5;\r\n"
     L"Memo1.Text := VarToStr(Report.Variables['X']) + ' ' + IntToStr(VarType(Report.Variables['Missing']));",
     {L"5 1", L"10 1"}},
    {L"GlobalFunctions",
     L"D: TrpDataSet;",
     L"D := Report.GetDataset('D');\r\n"
     L"Memo1.Text := IntToStr(DayOf(EncodeDate(2005, 12, 31))) + '.' + IntToStr(MonthOf(EncodeDate(2005, 12, 31))) "
     L"+\r\n"
     L"  '.' + IntToStr(YearOf(EncodeDate(2005, 12, 31))) + ' ' + IIF(D.Value['x'] = 1, 'a', 'b');",
     {L"31.12.2005 a", L"31.12.2005 b"}},
    {L"MethodsGettersAndSetters",
     L"",
     L"Memo1.TagStr := 'tag';\r\n"
     L"Memo1.Text := VarToStr(Report.Calc('2 * 3')) + ' ' + Memo1.Parent.Name + ' ' + Report.FindObject('Shape1').Name "
     L"+\r\n"
     L"  ' ' + FloatToStr(Memo1.AbsLeft) + ' ' + IntToStr(Data.Objects.Count) + ' ' + Memo1.TagStr + ' ' +\r\n"
     L"  Report.GetDataset('D').Name + ' ' + IntToStr(Report.Variables.Count);",
     {L"6 Data Shape1 10 2 tag D 0", L"6 Data Shape1 10 2 tag D 0"}},
    {L"OutlineEntries",
     L"",
     L"Outline.AddItem('Row ' + FloatToStr(Engine.CurY));\r\n"
     L"Outline.LevelRoot;\r\n"
     L"Memo1.Text := 'x';",
     {L"x", L"x"},
     String(),
     L"",
     [](TrpReport* Report) {
         TrpCustomOutline* outline = Report->PreviewPages()->Outline();
         outline->LevelRoot();
         ASSERT_EQ(outline->ItemCount(), 2);
         String text;
         Integer page = -1, top = -1;
         // Entry 1 belongs to the second data row. The first band is 40 high, so Engine.CurY
         // stands at 40 when its event runs, on page 0.
         outline->ItemInfo(1, text, page, top);
         EXPECT_EQ(text, L"Row 40");
         EXPECT_EQ(page, 0);
         EXPECT_EQ(top, 40);
     }},
    {L"ExpressionScriptReachesTheModuleThroughItsParent",
     L"",
     L"",
     {L"17 2005 4 9.6", L"17 2005 4 9.6"},
     String(),
     L"[fr1CharY] [YearOf(EncodeDate(2005, 12, 31))] [skDiamond] [Data.AbsLeft + fr01in]",
     [](TrpReport* Report) {
         // The module's names belong to the report's script. The expression script does not hold
         // them itself, so the memo's text proves that it found them through its parent.
         EXPECT_NE(Report->Script()->FindLocal(L"fr1CharY"), nullptr);
         EXPECT_EQ(Report->ExpressionCache()->Script()->FindLocal(L"fr1CharY"), nullptr);
     }},
    {L"FreedObjectRefused",
     L"m: TrpMemoView;",
     L"m := TrpMemoView.Create(nil);\r\n"
     L"m.Free;\r\n"
     L"m.Text := 'x';",
     {},
     L"refers to a freed object"},
    {L"NumberUsedAsObject",
     L"v: Variant;",
     L"v := 2000000000;\r\n"
     L"Memo1.Lines.SaveToStream(v);",
     {},
     L"SaveToStream: Not an object reference: 2000000000"},
    {L"MemoWhereStreamIsDeclared",
     L"v: Variant;",
     L"v := Memo1;\r\n"
     L"Memo1.Lines.LoadFromStream(v);",
     {},
     L"LoadFromStream: Object of class TrpMemoView is not a TStream"},
    {L"MemoWhereBandIsDeclared",
     L"v: Variant;",
     L"v := Memo1;\r\n"
     L"Engine.ShowBand(v);",
     {},
     L"ShowBand: Object of class TrpMemoView is not a TrpBand"},
    {L"ShowReportWhileRunning",
     L"",
     L"Report.ShowReport;",
     {},
     L"Report.ShowReport cannot be called while the report runs"},
    {L"NumberStoredAsLineObject",
     L"v: Variant;",
     L"v := 2000000001;\r\n"
     L"Memo1.Lines.Objects[0] := v;",
     {},
     L"Objects: Not an object reference: 2000000001"},
};

class ReportClassesGolden : public ::testing::TestWithParam<GoldenCase> {};

// Builds the same small report for each case, runs it and compares Memo1's text on the prepared
// pages, or the error. The scripts depend on the names set here: D, Data, Memo1 and Shape1.
TEST_P(ReportClassesGolden, PreparesTheExpectedTexts) {
    const GoldenCase& golden = GetParam();
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100);
    // The case that moves the data set itself walks twice as many rows.
    std::vector<std::vector<Variant>> rows{{1, Null}, {2, Null}};
    // In that case the event moves the data set one row on and the band then takes its own step.
    // With four rows the event starts on 1 and 3 and reads 2 and 4; the record numbers 1 and 3 in
    // the texts count from 0.
    if (String(golden.Body).find(L"D.Next") != String::npos) rows.insert(rows.end(), {{3, Null}, {4, Null}});
    auto* data = b.AddData(L"D", rows, {L"x", L"n"});
    auto* band = b.AddBand<TrpMasterData>(page, L"Data", 0, 40);
    band->SetDataSet(data);
    TrpMemoView* memo = b.AddMemo(band, L"Memo1", golden.MemoText, 0, 20, 10, 300);
    memo->SetStretchMode(smDontStretch);
    auto* shape = new TrpShapeView(band);
    shape->SetName(L"Shape1");
    shape->SetBounds(320, 0, 20, 20);
    if (*golden.Body) {
        memo->OnBeforePrint = L"Memo1OnBeforePrint";
        // Joins the parts into a whole program: the procedure header, a var section only if the
        // case declares something, the body, and an empty main block that the program needs to end
        // with.
        b.report->ScriptText()->SetText(String(L"procedure Memo1OnBeforePrint(Sender: TObject);\r\n") +
                                        (*golden.Var ? L"var " + String(golden.Var) + L"\r\n" : String()) +
                                        L"begin\r\n" + golden.Body + L"\r\nend;\r\n\r\nbegin\r\nend.");
    }

    if (golden.Setup) golden.Setup(b.report.get());

    String error;
    bool prepared = false;
    // An error case ends in an exception, so it is caught and its message kept to be compared
    // below. In a case without an expected error, the message is printed with the failure.
    try {
        prepared = b.Run();
    } catch (const Exception& e) {
        error = e.Message();
    }
    if (!golden.Error.empty()) {
        // Only part of the message is compared. If nothing was thrown, error is empty and does not
        // contain the expected words, so the case fails.
        EXPECT_THAT(ToUtf8(error), ::testing::HasSubstr(ToUtf8(golden.Error)));
        return;
    }
    ASSERT_TRUE(prepared) << ToUtf8(b.Errors()) << ToUtf8(error);
    std::vector<String> texts;
    // The prepared rows are read in page order, so the texts stand in the order of the data rows.
    for (const PreparedPage& p : b.Pages())
        for (const PreparedRow& row : p)
            if (row.Object == L"Memo1") texts.push_back(row.Text);
    EXPECT_EQ(texts, golden.Texts);
    if (golden.Check) golden.Check(b.report.get());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReportClassesGolden, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return ToUtf8(info.param.Name); });

}  // namespace

namespace {

TEST(ReportClassesModule, StartsBetweenTheFormsAndDialogsModules) {
    const std::vector<TscRTTIModuleClass>& modules = *RTTIModuleList();
    const TClass order[] = {script_classes::TFunctions::StaticClass(), script_graphics::TFunctions::StaticClass(),
                            script_forms::TFunctions::StaticClass(), report_classes::TFunctions::StaticClass(),
                            script_dialogs::TFunctions::StaticClass()};
    std::vector<size_t> places;
    for (TClass module : order) {
        const auto found = std::find(modules.begin(), modules.end(), module);
        // Without a match, found is end() and its distance would pass for a place, so the test
        // stops here.
        ASSERT_NE(found, modules.end());
        places.push_back(static_cast<size_t>(found - modules.begin()));
    }
    // The first check allows other modules in between; the second wants the dialogs module
    // directly behind the report classes.
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
    EXPECT_EQ(places[3] + 1, places[4]);
}

}  // namespace

namespace {

using qvtest::Rgb;

void SetScript(ReportBuilder& B, const String& Text) { B.report->ScriptText()->SetText(Text); }

// A page built by hand: the page's manual build procedure shows a band three
// times with a new page after the second, adding an outline entry each time.
TEST(ReportClassesScripts, ManualBuildShowsBandsStartsPagesAndAddsOutlineEntries) {
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100, L"Page1");
    // Nothing but the script's ShowBand prints this band: the expected pages hold it three times
    // and no more.
    auto* band = b.AddBand<TrpChild>(page, L"Band1", 0, 20.5);
    b.AddMemo(band, L"Memo1", L"", 0, 20);
    page->OnManualBuild = L"Page1OnManualBuild";
    // The entry is added after ShowBand, so CurY already stands below the band: 20.5, then 41, and
    // 20.5 again after the new page. LevelRoot keeps the next entry from being nested under the
    // last one.
    SetScript(b,
              L"procedure Page1OnManualBuild(Sender: TObject);\r\n"
              L"var i: Integer;\r\n"
              L"begin\r\n"
              L"  for i := 1 to 3 do begin\r\n"
              L"    Memo1.Text := 'row ' + IntToStr(i);\r\n"
              L"    Engine.ShowBand(Band1);\r\n"
              L"    Outline.AddItem(IntToStr(i) + ' at ' + FloatToStr(Engine.CurY));\r\n"
              L"    Outline.LevelRoot;\r\n"
              L"    if i = 2 then Engine.NewPage;\r\n"
              L"  end;\r\n"
              L"end;\r\n\r\nbegin\r\nend.");
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    using Rows = std::vector<PreparedRow>;
    const std::vector<PreparedPage> pages = b.Pages();
    ASSERT_EQ(pages.size(), 2u);
    // Tops and heights of 20.5 and 41 rounded by the reader.
    EXPECT_EQ(pages[0], (Rows{{L"Band1", L"", 0, 21},
                              {L"Memo1", L"row 1", 0, 20},
                              {L"Band1", L"", 21, 21},
                              {L"Memo1", L"row 2", 0, 20}}));
    // On the second page the band starts at the top again. A memo's top counts from its band, so
    // it is 0 even where the band sits at 21.
    EXPECT_EQ(pages[1], (Rows{{L"Band1", L"", 0, 21}, {L"Memo1", L"row 3", 0, 20}}));

    // Entry tops: Engine.CurY rounded with halves to even (20.5 gives 20).
    TrpCustomOutline* outline = b.report->PreviewPages()->Outline();
    outline->LevelRoot();
    ASSERT_EQ(outline->ItemCount(), 3);
    // Pages count from 0 here, so the third entry is on the second page. A position of 20.5 reads
    // 21 in the rows above but 20 as an entry's top, as the two round halves differently.
    const struct {
        const wchar_t* text;
        Integer page, top;
    } expected[] = {{L"1 at 20.5", 0, 20}, {L"2 at 41", 0, 41}, {L"3 at 20.5", 1, 20}};
    for (Integer i = 0; i < 3; ++i) {
        String text;
        Integer itemPage = -1, top = -1;
        outline->ItemInfo(i, text, itemPage, top);
        EXPECT_EQ(text, expected[i].text);
        EXPECT_EQ(itemPage, expected[i].page);
        EXPECT_EQ(top, expected[i].top);
    }
}

// A shape turned into a diamond by its event is drawn as one on the prepared
// page: filled rows narrow linearly from the middle to the tips.
TEST(ReportClassesScripts, ShapeMadeADiamondIsDrawnAsOneOnThePreparedPage) {
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100);
    auto* title = b.AddBand<TrpReportTitle>(page, L"Title", 0, 100);
    auto* shape = new TrpShapeView(title);
    shape->SetName(L"Shape1");
    shape->SetBounds(20, 10, 80, 60);  // (20, 10) to (100, 70), the middle at (60, 40)
    shape->SetColor(clYellow);
    shape->OnBeforePrint = L"Shape1OnBeforePrint";
    SetScript(b,
              L"procedure Shape1OnBeforePrint(Sender: TObject);\r\n"
              L"begin\r\n  Shape1.Shape := skDiamond;\r\nend;\r\n\r\nbegin\r\nend.");
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());

    // Scale 1 and no offset make a page coordinate a pixel of the bitmap, and 160 by 100 leaves
    // room around the shape.
    qvtest::BitmapFixture f(160, 100, clWhite);
    PaintPreparedPage(b.report->PreviewPages(), 0, f.bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(f.At(60, 40), Rgb(clYellow));
    // The corners of the bounds stay clear; the tips are drawn.
    for (TPoint p : {TPoint{22, 12}, TPoint{98, 12}, TPoint{22, 68}, TPoint{98, 68}}) {
        SCOPED_TRACE(p.X * 1000 + p.Y);
        EXPECT_EQ(f.At(p.X, p.Y), Rgb(clWhite));
    }
    const TRect ink = qvtest::InkBounds(f.bitmap, Rgb(clWhite));
    EXPECT_NEAR(ink.Left, 20, 1);
    EXPECT_NEAR(ink.Top, 10, 1);
    EXPECT_NEAR(ink.Right, 100, 1);
    EXPECT_NEAR(ink.Bottom, 70, 1);
    // Filled width by row: 80 across the middle, 40 halfway to the tips (an
    // ellipse gives 69 there, a rectangle 78), 20 three quarters of the way.
    const struct { int y, width; } rows[] = {{40, 78}, {25, 38}, {55, 38}, {18, 18}, {62, 18}};
    // At y the diamond is 80 * (1 - |y - 40| / 30) wide, which gives 40 at 25 and about 21 at 18.
    // The outline takes a pixel or so on each side, so the rows expect a few yellow pixels less,
    // and the tolerance of 3 covers the rounding.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        EXPECT_NEAR(f.Count(clYellow, TRect(0, row.y, 160, row.y + 1)), row.width, 3);
    }
}

// A header reprinted on a new page reads Overflow True in its events; its first
// printing and the data band read False, and nothing stays set after the run.
TEST(ReportClassesScripts, OverflowOnlyWhileAHeaderIsPrintedAgain) {
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100);
    // Ten rows of 40 with a header of 20 overflow one page, which is what makes the header print
    // again.
    auto* data = b.AddData(L"D", {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}});
    auto* header = b.AddBand<TrpHeader>(page, L"Header", 0, 20);
    header->ReprintOnNewPage = true;
    b.AddMemo(header, L"HMemo", L"", 0, 20);
    auto* master = b.AddBand<TrpMasterData>(page, L"Master", 30, 40);
    master->SetDataSet(data);
    b.AddMemo(master, L"MMemo", L"", 0, 20);
    header->OnBeforePrint = L"HeaderOnBeforePrint";
    master->OnBeforePrint = L"MasterOnBeforePrint";
    // The data band's event asks for the header's flag as well as its own, so a flag left set
    // after the reprint would show up as set in a row below it.
    SetScript(b,
              L"procedure HeaderOnBeforePrint(Sender: TObject);\r\n"
              L"begin\r\n"
              L"  if Header.Overflow then HMemo.Text := 'again' else HMemo.Text := 'first';\r\n"
              L"end;\r\n\r\n"
              L"procedure MasterOnBeforePrint(Sender: TObject);\r\n"
              L"begin\r\n"
              L"  if Header.Overflow or Master.Overflow then MMemo.Text := 'set' else MMemo.Text := 'clear';\r\n"
              L"end;\r\n\r\nbegin\r\nend.");
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    const std::vector<PreparedPage> pages = b.Pages();
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::vector<String>> texts;
    for (const PreparedPage& p : pages) {
        texts.emplace_back();
        // A data row's text is added only when it differs from the last one, so a page of clear
        // rows shrinks to a single clear. One row reading set would add an entry. The emptiness
        // test comes first because back() needs an element.
        for (const PreparedRow& row : p)
            if (row.Object == L"HMemo" ||
                (row.Object == L"MMemo" && !texts.back().empty() && texts.back().back() != row.Text))
                texts.back().push_back(row.Text);
    }
    // Each page: the header's text, then the data rows' texts without repeats.
    EXPECT_EQ(texts, (std::vector<std::vector<String>>{{L"first", L"clear"}, {L"again", L"clear"}}));
    EXPECT_FALSE(header->Overflow);
    EXPECT_FALSE(master->Overflow);
}

// A missing report file: the script's LoadFromFile answers False and the report
// it runs in stays as it was, so it prepares its own pages.
TEST(ReportClassesScripts, LoadingAMissingFileLeavesTheReportAsItWas) {
    qvtest::TempFolder folder;
    const String missing = folder.File(L"missing.qrt");
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100);
    auto* title = b.AddBand<TrpReportTitle>(page, L"Title", 0, 40);
    b.AddMemo(title, L"Memo1", L"template", 0, 20);
    SetScript(b,
              L"begin\r\n"
              L"  if not Report.LoadFromFile('" +
                  missing +
                  L"') then\r\n"
                  L"    Memo1.Text := 'not loaded ' + Report.FindObject('Memo1').Name;\r\n"
                  L"end.");
    b.report->EngineOptions()->FreeDialogForms = false;
    // The script's main block runs inside this call, before the pages are built, so the text it
    // writes is the one that gets prepared.
    ASSERT_TRUE(b.report->Prepare(true)) << ToUtf8(b.Errors());
    const std::vector<PreparedPage> pages = b.Pages();
    ASSERT_EQ(pages.size(), 1u);
    // The text shows two things at once: LoadFromFile answered False, and FindObject still found
    // Memo1 afterwards.
    EXPECT_EQ(pages[0], (PreparedPage{{L"Title", L"", 0, 40}, {L"Memo1", L"not loaded Memo1", 0, 20}}));
    EXPECT_EQ(b.report->PageAt(0), page);
}

// The report's script cannot show its own report: its main block runs inside
// the preparation that showing would start once more (and again from there),
// so the run stops with the error and no window opens.
TEST(ReportClassesScripts, ShowingTheReportFromItsScriptIsRefused) {
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100);
    b.AddMemo(b.AddBand<TrpReportTitle>(page, L"Title", 0, 40), L"Memo1", L"template", 0, 20);
    SetScript(b, L"begin\r\n  Report.ShowReport;\r\nend.");
    // Here the error does not come out as an exception: Prepare answers False and the message is
    // in Errors().
    EXPECT_FALSE(b.report->Prepare(true));
    // The wording differs from the golden case, where an event calls ShowReport and the message
    // says it cannot be called while the report runs.
    EXPECT_NE(b.Errors().find(L"Report.ShowReport is not available"), String::npos) << ToUtf8(b.Errors());
    // No preview form and no page: the run stopped before either was made.
    EXPECT_EQ(b.report->PreviewForm(), nullptr);
    EXPECT_EQ(b.report->PreviewPages()->PageCount(), 0);
}

}  // namespace
