// What every script language shares: an empty or comment-only text is an
// empty program where the grammar's program is a list of statements, and a
// "#language" first line picks the grammar whatever SyntaxType says.
#include <gtest/gtest.h>

#include <memory>

#include "script/core/script.h"

namespace {

struct TLanguageCase {
    const wchar_t* Language;
    const wchar_t* Source;
    const wchar_t* Error;  // "position message", empty when it compiles
};

class ScriptLanguages : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(ScriptLanguages, CompileAsTheGrammarSays) {
    const TLanguageCase& c = GetParam();
    TscScript script(nullptr);
    script.CreateRTTIModules();
    script.SetSyntaxType(c.Language);
    script.Lines()->SetText(c.Source);
    const bool compiled = script.Compile();
    const String error = compiled ? String() : script.ErrorPosition + L" " + script.ErrorMessage;
    EXPECT_EQ(String(c.Error), error);
    EXPECT_EQ(String(c.Error).empty(), compiled);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ScriptLanguages,
    ::testing::Values(TLanguageCase{L"BasicScript", L"", L""}, TLanguageCase{L"JScript", L"", L""},
                      TLanguageCase{L"BasicScript", L"  \r\n\r\n", L""},
                      TLanguageCase{L"JScript", L"/* nothing */", L""}, TLanguageCase{L"C++Script", L"{}", L""},
                      // C++Script needs its main block, PascalScript its BEGIN.
                      TLanguageCase{L"C++Script", L"", L"1:1 '{' expected"},
                      TLanguageCase{L"PascalScript", L"", L"1:1 'BEGIN' expected"},
                      // Garbage is not an empty program.
                      TLanguageCase{L"BasicScript", L")", L"1:1 Unexpected text"},
                      // The first line's language wins over SyntaxType.
                      TLanguageCase{L"PascalScript", L"#language BasicScript\r\nx = 1 : y = x\r\n", L""},
                      TLanguageCase{L"PascalScript", L"#language JScript\r\nvar x = 1;\r\n", L""},
                      // A full stop that no member name follows, unless a second one makes a range.
                      TLanguageCase{L"PascalScript", L"var x, y: Integer;\r\nbegin\r\n  x := y. ;\r\nend.",
                                    L"3:11 Identifier expected"},
                      TLanguageCase{L"PascalScript",
                                    L"var x, y: Integer;\r\nbegin\r\n  case x of y..y: x := 1; end;\r\nend.", L""}));

}  // namespace
