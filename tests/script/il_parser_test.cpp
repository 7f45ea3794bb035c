// The walk: what it makes of source text (the intermediate program), where it
// stops and what it reports, the language header, and the source text that
// macro functions receive.
#include <gtest/gtest.h>

#include "framework/rtl/strings.h"
#include "script/compiler/il_parser.h"
#include "script/core/host_classes.h"
#include "script/core/language_registry.h"
#include "script/core/script_messages.h"
#include "script/core/statements.h"
#include "script/grammars/grammar_document.h"

namespace {

// "GO" followed by names; no rule records an error.
const wchar_t* const kTinyGrammar =
    LR"(<?xml version="1.0"?>
<language text="TestTiny">
  <program><keyword text="GO"/><optionalloop><ident add="name"/></optionalloop></program>
</language>)";

// The unknown rule does no harm at registration, which every test here performs; it raises once a
// compile uses the grammar.
const wchar_t* const kBrokenGrammar =
    LR"(<?xml version="1.0"?>
<language text="TestBroken">
  <program><keyword text="GO"/><nosuchrule/></program>
</language>)";

class ScriptWalker : public ::testing::Test {
protected:
    ScriptWalker() : script(new TscScript(nullptr)) {
        // A fixture is built for each test, so these names are registered repeatedly in one
        // process and registering them again has to be accepted.
        RegisterLanguage(L"TestTiny", kTinyGrammar);
        RegisterLanguage(L"TestBroken", kBrokenGrammar);
        script->CreateRTTIModules();
    }

    // Clears the script first, so that one fixture can compile several texts without results
    // carrying over.
    bool Compile(const String& language, const String& text) {
        script->Clear();
        script->SetSyntaxType(language);
        script->Lines()->SetText(text);
        return script->Compile();
    }

    std::unique_ptr<TscScript> script;
};

TEST_F(ScriptWalker, AWalkThatStopsEarlyIsAnErrorAtTheStop) {
    const struct {
        const wchar_t* text;
        bool compiles;
        const wchar_t* position;
    } cases[] = {
        {L"GO", true, L""},
        {L"GO alpha beta", true, L""},
        {L"STOP", false, L"1:1"},          // the program rule fails without an error of its own
        {L"GO alpha 12", false, L"1:10"},  // text no rule accepts
        {L"  \r\n  GO\r\n 1", false, L"3:2"},
    };
    // Positions are line:column, counted from 1. In "GO alpha 12" the loop takes alpha, then stops
    // at the digit in column 10. In the last case the blank first line still counts, which gives
    // 3:2.
    for (const auto& c : cases) {
        EXPECT_EQ(Compile(L"TestTiny", c.text), c.compiles) << ToUtf8(c.text);
        EXPECT_EQ(script->ErrorMessage, c.compiles ? String() : SUnexpectedText) << ToUtf8(c.text);
        EXPECT_EQ(script->ErrorPosition, c.position) << ToUtf8(c.text);
        if (!c.compiles) {
            // A failed compile leaves no partial program behind.
            EXPECT_EQ(script->RootStatement()->Count(), 0) << ToUtf8(c.text);
        }
    }
}

TEST_F(ScriptWalker, TheLanguageHeaderChoosesTheGrammar) {
    // PascalScript is requested, yet the header line selects TestTiny, which accepts GO; the same
    // text without the header is read as Pascal.
    EXPECT_TRUE(Compile(kPascalScript, L"#language TestTiny\r\nGO name"));
    EXPECT_FALSE(Compile(kPascalScript, L"GO name"));
    EXPECT_EQ(script->ErrorMessage, L"'BEGIN' expected");
}

TEST_F(ScriptWalker, GrammarAndLanguageFaultsRaise) {
    // A faulty grammar or an unknown language raises, whereas a mistake in the source text makes
    // Compile return false.
    EXPECT_THROW(Compile(L"TestBroken", L"GO"), Exception);
    EXPECT_THROW(Compile(L"NoSuchLanguage", L"GO"), EscLanguageError);
}

TEST_F(ScriptWalker, TheIntermediateProgramNamesEveryPart) {
    TscILParser parser(script.get());
    parser.SelectLanguage(kPascalScript);
    ASSERT_TRUE(parser.MakeIL(L"begin\r\n  x := -1 + f(2);\r\nend."));
    // The program without the copied types element.
    parser.ILDoc()->Root()->Items(parser.ILDoc()->Root()->Count() - 1)->Clear();
    const String xml = SaveXMLText(*parser.ILDoc());
    // Statements, dsgn and expr carry the position where they start, and pos1 is the column just
    // after an expression. Nodes, operators and numbers carry the column after their own text: x
    // stands in column 3, so its node says 2:4. The expression runs from column 8 to 16, giving
    // 2:8 and 2:17. The unary minus has its own operator name, unminus.
    const String expected =
        L"<program>"
        L"<compoundstmt pos=\"1:1\">"
        L"<assignstmt pos=\"2:3\">"
        L"<dsgn pos=\"2:3\"><node text=\"x\" pos=\"2:4\"/></dsgn>"
        L"<expr pos=\"2:8\" pos1=\"2:17\">"
        L"<op text=\"unminus\" pos=\"2:9\"/><number text=\"1\" pos=\"2:10\"/><op text=\"+\" pos=\"2:12\"/>"
        L"<dsgn pos=\"2:13\"><node text=\"f\" pos=\"2:14\"/><expr pos=\"2:15\" pos1=\"2:16\">"
        L"<number text=\"2\" pos=\"2:16\"/></expr></dsgn>"
        L"</expr></assignstmt></compoundstmt>";
    // Searches for the fragment, so whatever surrounds it in the saved document does not matter.
    EXPECT_NE(xml.find(expected), String::npos) << ToUtf8(xml);
}

class TMacroHost : public TObject {
public:
    // Hands its argument back unchanged, so the script result shows exactly what was passed.
    Variant Source(TObject*, TClass, const String&, TscMethodHelper* caller) { return caller->GetParam(0); }
};

TEST_F(ScriptWalker, MacroFunctionsReceiveTheirArgumentsAsWritten) {
    TMacroHost host;
    // The macrofunction keyword is what makes the argument arrive as source text instead of a
    // value.
    script->AddMethod(L"macrofunction Src(x: Variant): String", String(), String(),
                      TscMethodCallback(&host, &TMacroHost::Source));
    script->Lines()->SetText(L"var r: String;\r\nbegin\r\n  r := Src(1 +  2 * (3));\r\nend.");
    ASSERT_TRUE(script->Compile()) << ToUtf8(script->ErrorMessage);
    script->Execute();
    // Evaluating the argument would give 7; the text keeps even the double space.
    EXPECT_EQ(VarToStr(script->Find(L"r")->GetValue()), L"1 +  2 * (3)");
}

}  // namespace
