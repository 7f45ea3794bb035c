// The report's script glue: bracketed expressions through the fast path and
// the expression cache, the script's set-up with Get, Set and the macro
// functions, and script procedures called for objects' events.
#include <gtest/gtest.h>

#include "framework/rtl/format.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/model/expression_cache.h"
#include "report/support/report_resources.h"
#include "script/core/object_handles.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"
#include "tests/report/report_data_fixture.h"
#include "tests/report/report_fixture.h"

namespace {

// Stands in for the engine: its run state, page figures and the aggregate calls.
class TTestEngine : public TrpCustomEngine {
    QV_CLASS(TTestEngine, TrpCustomEngine)
public:
    explicit TTestEngine(TrpReport* AReport) : TrpCustomEngine(AReport) {}
    bool Run() override { return true; }
    // Records each call as name, expression, band and flags joined by bars, with nil for a null
    // band, so that a test can compare the whole call as one text.
    void Aggregate(const String& FunctionName, const String& Expression, TrpComponent* Band, Integer Flags,
                   Variant& Result) override {
        calls.push_back(FunctionName + L"|" + Expression + L"|" + (Band ? Band->Name() : String(L"nil")) + L"|" +
                        IntToStr(Flags));
        // A fixed answer: 42 in a test's result shows that the value came through this method and
        // was not computed elsewhere.
        Result = 42;
    }
    std::vector<String> calls;
};

class ScriptGlue : public ::testing::Test {
protected:
    ScriptGlue() : previousEngine_(ReportParts().CreateEngine) {
        // Has to be set before the report makes its engine, because the cast to TTestEngine below
        // is unchecked.
        ReportParts().CreateEngine = [](TrpReport* Report) -> TrpCustomEngine* { return new TTestEngine(Report); };
        data = std::make_unique<ReportDataFixture>();
        report = data->report.get();
        engine = static_cast<TTestEngine*>(report->Engine());
        page = new TTestPage(report);
        page->SetName(L"Page1");
        memo = new TTestMemo(page);
        memo->SetName(L"Memo1");
        // AField is CH1 in the first row and Squelch in the second, so a test can tell which row
        // was read.
        data->AddRows({{8, L"Channel Info", L"CH1", L"450.000"}, {9, L"Function Setting", L"Squelch", nullptr}});
        report->Datasets()->BeginRun();
        data->rpDataset->First();
    }
    ~ScriptGlue() override {
        // The run has to end while the report still exists. The reset then frees the report with
        // its engine, and only after that does the old factory come back.
        report->Datasets()->EndRun();
        data.reset();
        ReportParts().CreateEngine = previousEngine_;
    }

    // Sets the script up with this text and runs its main block.
    void RunScript(const String& Text) {
        report->ScriptText()->SetText(Text);
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // test goes on without the main block having run.
        ASSERT_TRUE(report->SetUpScript()) << ToUtf8(report->ErrorLog()->Text());
        report->Script()->Execute();
    }
    // The number of expressions held in the cache; if it does not change over a call, the value
    // came without a new compilation.
    Integer Compiled() const { return report->ExpressionCache()->Count(); }
    String Variable(const wchar_t* Name) const { return report->Variables()->GetValueByName(Name).AsString(); }

    std::unique_ptr<ReportDataFixture> data;
    // These pointers do not own anything: the objects belong to the report and are gone once data
    // is reset.
    TrpReport* report;
    TTestEngine* engine;
    TTestPage* page;
    TTestMemo* memo;

private:
    TrpCustomEngine* (*previousEngine_)(TrpReport*);
};

// Answers OnGetValue for the names it knows.
class ValueSource : public TObject {
public:
    // Value stays untouched for other names, which leaves them to the later steps of the lookup.
    // Total and Page are also known elsewhere, so they show which source wins.
    void GetValue(const String& Name, Variant& Value) {
        if (Name == L"Custom" || Name == L"Total" || Name == L"Page") Value = String(L"from OnGetValue");
    }
};

}  // namespace

// Completes the QV_CLASS declaration inside the class. It can stand outside the anonymous
// namespace because names from there are visible in the rest of the file.
QV_DEFINE_CLASS(TTestEngine) {}

TEST_F(ScriptGlue, FieldsAreReadFromTheirDataSetWithoutAnyScript) {
    ASSERT_TRUE(report->SetUpScript());
    EXPECT_EQ(report->Calc(L"rpDataset.\"AField\"").AsString(), L"CH1");
    EXPECT_EQ(report->Calc(L"rpDataset.\"TypeID\"").AsInteger(), 8);
    EXPECT_EQ(report->Calc(L"rpMainData.\"Title\"").AsString(), L"QV-420");
    // After the move the same field gives the second row's value, so the value is read anew at
    // each call. The upper-case name shows that case does not matter.
    data->rpDataset->Next();
    EXPECT_EQ(report->Calc(L"RPDATASET.\"AField\"").AsString(), L"Squelch");
    EXPECT_EQ(Compiled(), 0);
    // The cache's own script is empty too: a plain field reference never got as far as the
    // compiler.
    EXPECT_EQ(report->ExpressionCache()->Script()->Count(), 0);
}

TEST_F(ScriptGlue, ANewReportsExpressionsReachTheHostFunctions) {
    // Nothing set up or prepared: the first expression brings the host modules.
    EXPECT_EQ(report->Calc(L"IntToStr(2 * 3)").AsString(), L"6");
    EXPECT_EQ(report->Calc(L"UpperCase('ch') + IntToStr(1)").AsString(), L"CH1");
    EXPECT_EQ(report->ErrorLog()->Count(), 0);
}

TEST_F(ScriptGlue, NullFieldsByConvertNullsAndFieldType) {
    // A record set with a field of each report field type.
    TADODataSet flags(&data->module);
    flags.FieldDefs()->Add(L"Name", ftString, 20);
    flags.FieldDefs()->Add(L"Count", ftInteger);
    flags.FieldDefs()->Add(L"On", ftBoolean);
    flags.CreateDataSet();
    // Posting without assigning anything gives one record whose three fields are all null.
    flags.Append();
    flags.Post();
    TrpDBDataset rpFlags(&data->module);
    rpFlags.SetName(L"rpFlags");
    rpFlags.SetDataSet(&flags);
    // Expressions find a data set only through the report's Datasets; the rpOther case in the next
    // test fails for want of such an entry.
    static_cast<TrpDataSetItem*>(report->Datasets()->Add())->SetDataSet(&rpFlags);

    struct Case {
        const wchar_t* expression;
        bool convertNulls;
        Variant expected;
    };
    // With ConvertNulls a null becomes the empty value of its field's type: an empty text, 0 or
    // False. Without it the result stays Null for all three.
    const Case cases[] = {
        {L"rpFlags.\"Name\"", true, Variant(String())},
        {L"rpFlags.\"Count\"", true, Variant(0)},
        {L"rpFlags.\"On\"", true, Variant(false)},
        {L"rpFlags.\"Name\"", false, Null},
        {L"rpFlags.\"Count\"", false, Null},
        {L"rpFlags.\"On\"", false, Null},
    };
    for (const Case& c : cases) {
        report->EngineOptions()->SetConvertNulls(c.convertNulls);
        const Variant value = report->Calc(c.expression);
        // The type is compared first, since 0, False and an empty text must each come back as
        // their own kind of Variant.
        EXPECT_EQ(VarType(value), VarType(c.expected)) << ToUtf8(c.expression) << " " << c.convertNulls;
        if (!c.expected.IsNull()) {
            EXPECT_EQ(value.AsString(), c.expected.AsString()) << ToUtf8(c.expression);
        }
    }
    EXPECT_EQ(report->ErrorLog()->Count(), 0);
}

TEST_F(ScriptGlue, NamesResolveInOrderAndOnlyTheRestIsCompiled) {
    ValueSource source;
    report->OnGetValue = TrpGetValueEvent(&source, &ValueSource::GetValue);
    report->Variables()->SetValueByName(L"Total", Variant(String(L"Nothing")));  // OnGetValue comes first
    report->Variables()->SetValueByName(L"Two", Variant(String(L"1 + 1")));
    report->Variables()->SetValueByName(L"Note", Variant(String(L"1 + 1\r\nsecond line")));
    report->Variables()->SetValueByName(L"Counter", Variant(100));  // before the script's Counter
    report->Variables()->SetValueByName(L"Number", Variant(5));
    // The main block has to run before the cases, as Hidden is expected to be 9 already.
    RunScript(L"var Counter, Hidden: Integer;\r\nbegin\r\n  Counter := 7;\r\n  Hidden := 9;\r\nend.");
    engine->TotalPages = 3;
    // CurPage counts from 0 while Page counts from 1, hence the expected text 1 below.
    report->PreviewPages()->CurPage = 0;  // as on the first prepared page

    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
        Integer compiled;  // the cache's count after it
    };
    // The order of the cases matters, because the count is a running total. Two compiles its text
    // 1 + 1 and makes it 1, and Hidden * 2 makes it 2. IIF adds three: the call itself, the
    // condition and 'big'. The branch not taken is never compiled, or the total would be 6 instead
    // of 5.
    const Case cases[] = {
        {L"rpDataset.\"AField\"", L"CH1", 0},             // field
        {L"Page", L"1", 0},                               // system variable before OnGetValue
        {L"TotalPages#", L"3", 0},                        //
        {L"Custom", L"from OnGetValue", 0},               // OnGetValue
        {L"Total", L"from OnGetValue", 0},                // before the report variable
        {L"Two", L"2", 1},                                // a one-line text is an expression
        {L"Note", L"1 + 1\r\nsecond line", 1},            // a text of lines is text
        {L"Number", L"5", 1},                             //
        {L"Hidden", L"9", 1},                             // an item of the report script
        {L"Hidden * 2", L"18", 2},                        // compiled
        {L"HIDDEN * 2", L"18", 2},                        // the same function
        {L"IIF(Hidden > 5, 'big', 'small')", L"big", 5},  // its condition and 'big' too
        {L"rpOther.\"AField\" = 1", nullptr, 5},          // not in Datasets: not an expression
    };
    for (const Case& c : cases) {
        if (c.expected) {
            EXPECT_EQ(report->Calc(c.text).AsString(), c.expected) << ToUtf8(c.text);
        } else {
            // A null expected text marks a case that must throw. The count is checked after it as
            // well: the failed expression leaves no entry in the cache.
            EXPECT_THROW(report->Calc(c.text), Exception) << ToUtf8(c.text);
        }
        EXPECT_EQ(Compiled(), c.compiled) << ToUtf8(c.text);
    }
}

TEST(ReportExpressionCache, TwoTimesThreeInEachLanguage) {
    for (const wchar_t* language : {L"PascalScript", L"C++Script", L"BasicScript", L"JScript"}) {
        // Declared before the cache that is given its address, so it is destroyed after it.
        TscScript main(nullptr);
        main.CreateRTTIModules();
        main.AddVariable(L"Three", L"Integer", Variant(3));
        TrpExpressionCache cache(&main);
        // The language is set on the cache and not on the main script. Both expressions are
        // written the same way in all four languages.
        cache.ScriptLanguage = language;
        String error;
        EXPECT_EQ(cache.Evaluate(L"2*3", &main, error).AsInteger(), 6) << ToUtf8(language) << " " << ToUtf8(error);
        // Three exists only in the main script, so this shows that a cached expression can reach
        // that script's variables.
        EXPECT_EQ(cache.Evaluate(L"2*Three", &main, error).AsInteger(), 6) << ToUtf8(language) << " " << ToUtf8(error);
        EXPECT_EQ(cache.Count(), 2);
    }
}

TEST_F(ScriptGlue, IIFInAProcedureSeesItsLocalsAndScriptsReachFieldsAndVariables) {
    // IIF sits in a procedure and uses its parameter x, which is no global of the script. Field
    // references stand in angle brackets inside script text, and Get takes a whole aggregate call
    // as its name.
    RunScript(
        L"procedure Check(x: Integer);\r\n"
        L"begin\r\n"
        L"  Set('Sign', IIF(x > 0, 'plus', 'minus'));\r\n"
        L"end;\r\n"
        L"begin\r\n"
        L"  Check(5);\r\n"
        L"  Set('Label', <rpDataset.\"AField\">);\r\n"
        L"  Set('Unknown', Get('Nothing'));\r\n"
        L"  Set('Sum', Get('SUM(<rpDataset.\"TypeID\">, 0, 3)'));\r\n"
        L"end.");
    EXPECT_EQ(Variable(L"Sign"), L"plus");
    EXPECT_EQ(Variable(L"Label"), L"CH1");
    EXPECT_EQ(Variable(L"Sum"), L"42");
    // Calls the procedure from outside with -2, so the other branch of IIF is taken and Sign
    // changes from plus to minus.
    report->Script()->CallFunction(L"Check", VarArrayOf({Variant(-2)}));
    EXPECT_EQ(Variable(L"Sign"), L"minus");
    // An unknown name is logged, not raised.
    EXPECT_EQ(report->ErrorLog()->IndexOf(Resources().Get(L"clUnknownVar") + L" Nothing"), 0)
        << ToUtf8(report->ErrorLog()->Text());
    // An ASSERT, because the next check indexes the first call.
    ASSERT_EQ(engine->calls.size(), 1u);
    // The expression arrives as text, not evaluated, so that the engine can work it out itself.
    // The 0 given as the band arrives as null, and 3 as the flags.
    EXPECT_EQ(engine->calls[0], L"SUM|<rpDataset.\"TypeID\">|nil|3");
    EXPECT_EQ(report->Calc(L"COUNT(Page1, 2)").AsInteger(), 42);
    // COUNT has no expression, so its first argument is the band and the expression stays empty.
    EXPECT_EQ(engine->calls[1], L"COUNT||Page1|2");
    // What a memo view hands its highlight condition.
    report->SetValueVariable(Variant(5));
    EXPECT_EQ(report->Calc(L"Value * 2").AsInteger(), 10);
}

TEST_F(ScriptGlue, ErrorsAreLoggedWithTheObjectAndLaterExpressionsStillCompile) {
    ASSERT_TRUE(report->SetUpScript());
    // The name set here becomes the prefix of the error message, which tells the user which object
    // holds the broken expression.
    report->CurrentObjectName = L"Memo1";
    try {
        report->Calc(L"1 +");
        FAIL() << "a broken expression gave a value";
    } catch (const Exception& e) {
        const String start = L"Memo1: " + Resources().Get(L"clExprError") + L" '1 +': ";
        // Only the beginning is compared, since the compiler's own wording follows it. The log
        // must hold exactly the message that was thrown.
        EXPECT_EQ(e.Message().substr(0, start.size()), start) << ToUtf8(e.Message());
        EXPECT_EQ(report->ErrorLog()->IndexOf(e.Message()), 0);
    }
    // The failed text must not stay behind in the script being compiled, or this good expression
    // would fail as well.
    EXPECT_EQ(report->Calc(L"1 + 2").AsInteger(), 3);

    // A variable that leads back to itself stops with an error.
    report->Variables()->SetValueByName(L"Loop", Variant(String(L"Loop + 1")));
    // The variable's text is a single line and so is evaluated as an expression, which asks for
    // Loop again.
    EXPECT_THROW(report->Calc(L"Loop"), Exception);

    // A script that does not compile: the run does not start.
    report->ScriptText()->SetText(L"begin\r\n  x := ;\r\nend.");
    EXPECT_FALSE(report->SetUpScript());
    // Builds the expected entry from the same resource text and the script's own position and
    // message, so the check does not depend on the wording.
    const String scriptError =
        Format(Resources().Get(L"clScrError"), {report->Script()->ErrorPosition, report->Script()->ErrorMessage});
    EXPECT_GE(report->ErrorLog()->IndexOf(scriptError), 0) << ToUtf8(report->ErrorLog()->Text());
    // The position begins with the line number, and the incomplete assignment is on the second
    // line of the text.
    EXPECT_EQ(report->Script()->ErrorPosition.substr(0, 2), L"2:");
    EXPECT_EQ(report->Script()->OwnerTag, 0);
}

TEST_F(ScriptGlue, EventProceduresGetObjectsAsCheckedHandles) {
    // Seen keeps the object beyond the call that passed it, which the last step needs. Names is
    // the script's only trace of what was called.
    RunScript(
        L"var Seen: TComponent;\r\n"
        L"    Names: String;\r\n"
        L"procedure Before(Sender: TComponent);\r\n"
        L"begin\r\n"
        L"  Seen := Sender;\r\n"
        L"  Names := Sender.Name;\r\n"
        L"end;\r\n"
        L"procedure UseSeen(Sender: TComponent);\r\n"
        L"begin\r\n"
        L"  Names := Seen.Name;\r\n"
        L"end;\r\n"
        L"procedure Clicked(Sender: TComponent; Button, Shift: Integer; var Modified: Boolean);\r\n"
        L"begin\r\n"
        L"  Names := Sender.Name + ' ' + IntToStr(Button) + ' ' + IntToStr(Shift);\r\n"
        L"  Modified := True;\r\n"
        L"end;\r\n"
        L"begin\r\n"
        L"end.");
    // Looks the variable up and reads it at each use, so it gives the value after the latest call.
    auto names = [&] { return report->Script()->FindLocal(L"Names")->GetValue().AsString(); };
    memo->OnBeforePrint = L"Before";
    report->DoBeforePrint(memo);  // the engine is not running: not called
    EXPECT_EQ(names(), L"");
    engine->Running = true;
    report->DoBeforePrint(memo);
    EXPECT_EQ(names(), L"Memo1");

    memo->OnPreviewClick = L"Clicked";
    engine->Running = false;  // a preview click is called all the same
    bool modified = false;
    // The right button arrives as 1. The shift state arrives as a set of bits: ssShift is 1 and
    // ssCtrl is 4, together 5. Modified is a var parameter, so the script's True comes back in the
    // local variable.
    report->DoPreviewClick(memo, mbRight, TShiftState{ssShift, ssCtrl}, modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(names(), L"Memo1 1 5");

    // The object the script kept is gone: using it is refused.
    delete memo;
    // Set again because the preview step left it off, and a procedure that is not called could not
    // throw.
    engine->Running = true;
    // The page passed as Sender still exists, so the exception can only come from the deleted memo
    // in Seen.
    EXPECT_THROW(report->DoNotifyEvent(page, L"UseSeen"), Exception);
}

// The engine and the outline are no components: the report ends their handles
// itself, before it frees them.
TEST(ReportScriptObjects, HandlesOfTheReportsOwnObjectsEndWithTheReport) {
    // Held by the test itself and not by the ScriptGlue fixture, so that the report can be freed
    // halfway through.
    auto data = std::make_unique<ReportDataFixture>();
    TrpReport* report = data->report.get();
    ASSERT_TRUE(report->SetUpScript());
    std::vector<Variant> handles;
    for (const wchar_t* name : {L"Report", L"Engine", L"Outline"}) {
        // Copies of the handles are kept outside the report and outlive it.
        handles.push_back(report->Script()->FindLocal(name)->GetValue());
        // While the report lives each handle leads to an object; without this check the throws
        // below could come from handles that never worked.
        EXPECT_NE(VariantToObject(handles.back()), nullptr) << ToUtf8(name);
    }
    data.reset();
    // A handle whose object is gone must raise an error, not give back the old pointer.
    for (const Variant& handle : handles) EXPECT_THROW(VariantToObject(handle), EscRuntimeError);
}
