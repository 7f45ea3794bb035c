// The report classes in scripts: golden PascalScript procedures run as a memo's
// before-print event while a small report prepares, each checked by the texts
// of its prepared page or by the script error it gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/rtl/strings.h"
#include "report/model/expression_cache.h"
#include "report/model/report_classes_module.h"
#include "report/model/report_view.h"
#include "script/core/script.h"
#include "script/modules/classes_module.h"
#include "script/modules/dialogs_module.h"
#include "script/modules/forms_module.h"
#include "script/modules/graphics_module.h"
#include "tests/report/engine_fixture.h"

namespace {

struct GoldenCase {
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
         EXPECT_EQ(Report->PreviewOptions()->Buttons, TrpPreviewButtons{pbTools});
         auto* shape = static_cast<TrpShapeView*>(Report->FindObject(L"Shape1"));
         EXPECT_EQ(shape->Frame()->Typ, (TrpFrameTypes{ftLeft, ftRight, ftTop}));
     }},
    {L"DataSetMembers",
     L"D: TrpDataSet;",
     L"D := Report.GetDataset('D');\r\n"
     L"D.Next;\r\n"
     L"Memo1.Text := IntToStr(D.RecNo) + ' ' + VarToStr(D.Value['x']) + ' ' + IntToStr(VarType(D.Value['n'])) +\r\n"
     L"  ' ' + D.DisplayText['x'] + ' ' + IntToStr(D.FieldType['x']);",
     {L"1 2 1 2 0", L"3 4 1 4 0"}},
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
    {L"NumberStoredAsLineObject",
     L"v: Variant;",
     L"v := 2000000001;\r\n"
     L"Memo1.Lines.Objects[0] := v;",
     {},
     L"Objects: Not an object reference: 2000000001"},
};

class ReportClassesGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ReportClassesGolden, PreparesTheExpectedTexts) {
    const GoldenCase& golden = GetParam();
    ReportBuilder b;
    TrpReportPage* page = b.AddPage(100);
    // The case that moves the data set itself walks twice as many rows.
    std::vector<std::vector<Variant>> rows{{1, Null}, {2, Null}};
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
        b.report->ScriptText()->SetText(String(L"procedure Memo1OnBeforePrint(Sender: TObject);\r\n") +
                                        (*golden.Var ? L"var " + String(golden.Var) + L"\r\n" : String()) +
                                        L"begin\r\n" + golden.Body + L"\r\nend;\r\n\r\nbegin\r\nend.");
    }

    String error;
    bool prepared = false;
    try {
        prepared = b.Run();
    } catch (const Exception& e) {
        error = e.Message();
    }
    if (!golden.Error.empty()) {
        EXPECT_THAT(ToUtf8(error), ::testing::HasSubstr(ToUtf8(golden.Error)));
        return;
    }
    ASSERT_TRUE(prepared) << ToUtf8(b.Errors()) << ToUtf8(error);
    std::vector<String> texts;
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
        ASSERT_NE(found, modules.end());
        places.push_back(static_cast<size_t>(found - modules.begin()));
    }
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
    EXPECT_EQ(places[3] + 1, places[4]);
}

}  // namespace
