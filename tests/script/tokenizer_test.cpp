/*
 * Pins down how script source is split into tokens, language by language, by flattening the result
 * of a scan into one string that a test can compare. A parser is first given a language's settings
 * by SelectLanguage, then Tokens loads a text and asks its readers in turn until the text is used
 * up. The language tests go through ExpectTokens with tables of fragments. The later ones drive
 * the parser directly, to check positions, resetting, bracketed references and very long input.
 */
#include "script/core/tokenizer.h"

#include <gtest/gtest.h>

#include "script/grammars/grammar_document.h"

namespace {

// A tokenizer set up from a registered language's grammar document.
void SelectLanguage(TscParser& parser, const String& language) {
    TscXMLDocument grammar;
    LoadGrammar(grammar, language);
    // Reset comes before the new settings because a parser may be reused for another language. The
    // grammar document is local and gone on return, while the parser goes on being used.
    parser.Reset();
    ApplyGrammarSettings(grammar.Root(), parser);
}

// The tokens of a text, each as kind ":" text, read the way a grammar walk
// tries them: line end, number, string, identifier, keyword, punctuation.
String Tokens(TscParser& parser, const String& text) {
    parser.SetText(text);
    String result;
    const auto add = [&](const String& kind, const String& token) {
        result += (result.empty() ? L"" : L" ") + kind + L":" + token;
    };
    // Bounds the scan should a reader succeed without moving on. It also caps the result at 1000
    // tokens, so a longer fragment would be cut without notice.
    for (int guard = 0; guard < 1000; ++guard) {
        parser.SkipSpaces();
        // Positions count from 1, so the last character sits at Size() and the scan ends one past
        // it: at 3 for a text of two characters.
        if (parser.Position() > parser.Size()) break;
        String token;
        if (parser.GetEOL()) {
            add(L"eol", L"");
        } else if (!(token = parser.GetNumber()).empty()) {
            add(L"num", token);
        } else if (!(token = parser.GetString()).empty()) {
            // String tokens come back in single quotes whatever quote the language uses, so an
            // empty literal reads as '' and differs from the empty result that means no string was
            // found.
            add(L"str", token);
        } else if (!(token = parser.GetIdent()).empty()) {
            // Identifiers are tried before keywords, which works because GetIdent returns nothing
            // for a keyword and leaves it to GetWord.
            add(L"id", token);
        } else if (!(token = parser.GetWord()).empty()) {
            add(L"kw", token);
        } else if (!(token = parser.GetChar()).empty()) {
            add(L"ch", token);
        } else {
            add(L"other", String(1, text[static_cast<size_t>(parser.Position() - 1)]));
            parser.SetPosition(parser.Position() + 1);
        }
    }
    return result;
}

struct Fragment {
    const wchar_t* source;
    const wchar_t* tokens;
};

// One parser serves the whole table, so a fragment also shows that SetText starts afresh after the
// one before it, including after an unclosed comment or string.
void ExpectTokens(const String& language, std::initializer_list<Fragment> fragments) {
    TscParser parser;
    SelectLanguage(parser, language);
    for (const Fragment& f : fragments) {
        EXPECT_EQ(Tokens(parser, f.source), f.tokens) << ToUtf8(language) << ": " << ToUtf8(f.source);
    }
}

// Readers take the longest valid part and leave the rest: "2e+" gives the number 2, then e and +,
// because the exponent has no digits. An unclosed quote becomes a single character and the text
// after it is read as usual, whereas an unclosed comment swallows everything to the end.
TEST(ScriptTokenizer, PascalScriptFragments) {
    ExpectTokens(
        kPascalScript,
        {
            {L"abc{comment}def", L"id:abc id:def"},
            {L"a (* one\r\ntwo *) b // to the end", L"id:a id:b"},
            {L"x //", L"id:x"},
            {L"a {", L"id:a ch:{"},  // a marker at the very last character is no comment
            {L"a { never closed", L"id:a"},
            {L"a (* never closed *", L"id:a"},
            {L"BEGIN Begin begin beginning", L"kw:BEGIN kw:Begin kw:begin id:beginning"},
            {L"_x1 x_2 1x", L"id:_x1 id:x_2 num:1 id:x"},
            {L"'it''s' ''", L"str:'it's' str:''"},
            {L"#65#66 #$41", L"str:'AB' str:'A'"},
            {L"'ab'#13#10'c'", L"str:'ab\r\nc'"},
            {L"'a' 'b'", L"str:'a' str:'b'"},  // parts join only when adjacent
            {L"'never closed", L"ch:' id:never id:closed"},
            {L"'line\r\nbreak'", L"ch:' id:line kw:break ch:'"},
            {L"'tab\tinside'", L"str:'tab\tinside'"},
            {L"# x", L"ch:# id:x"},
            {L"1.5e10 2E-3 6.02e+23 $FF $ff", L"num:1.5e10 num:2E-3 num:6.02e+23 num:$FF num:$ff"},
            {L"3..5 7.x 1e 2e+ 0.5", L"num:3 ch:. ch:. num:5 num:7 ch:. id:x num:1 id:e num:2 id:e ch:+ num:0.5"},
            {L"$ $G", L"ch:$ ch:$ id:G"},
            {L"a:=b+c;", L"id:a ch:: ch:= id:b ch:+ id:c ch:;"},
            {L"a\r\nb\n\nc", L"id:a id:b id:c"},
            {L"\u53d8\u91cf caf\u00e9", L"other:\u53d8 other:\u91cf id:caf other:\u00e9"},
        });
}

// Escapes are decoded inside the token: \x41 becomes A, a \x without digits adds nothing, and an
// unknown escape such as \q keeps its letter. Hexadecimal numbers are rewritten with a $ prefix,
// but only after a lower-case 0x, so 0XAB splits into 0 and XAB.
TEST(ScriptTokenizer, CppScriptFragments) {
    ExpectTokens(kCppScript, {
                                 {L"if If IF", L"kw:if id:If id:IF"},
                                 {L"a /* block\r\n */ b // line", L"id:a id:b"},
                                 {L"x /* never closed", L"id:x"},
                                 {L"\"a\\\"b\" \"\\x41\\x\" \"\\n\\R\\\\\\q\"", L"str:'a\"b' str:'A' str:'\n\r\\q'"},
                                 {L"\"it's\"", L"str:'it's'"},
                                 {L"\"ab\"\"cd\"", L"str:'abcd'"},  // a doubled quote is two adjacent strings here
                                 {L"\"never closed", L"ch:\" id:never id:closed"},
                                 {L"\"ends in a backslash\\", L"ch:\" id:ends kw:in id:a id:backslash ch:\\"},
                                 {L"0x1F 0XAB 017 1.25e-2", L"num:$1F num:0 id:XAB num:017 num:1.25e-2"},
                                 {L"#0x41#66", L"str:'AB'"},
                                 {L"{ x; }", L"ch:{ id:x ch:; ch:}"},  // braces are no comment in this language
                             });
}

// Line ends are tokens in this language, and a comment stops before its line end so that the eol
// survives. An underscore suppresses the line ends after it. The doubled quotes need no rule of
// their own: "say ", "hi" and "" are three adjacent strings that join into one.
TEST(ScriptTokenizer, BasicScriptFragments) {
    ExpectTokens(kBasicScript, {
                                   {L"x = 1 ' comment\r\ny", L"id:x ch:= num:1 eol: id:y"},
                                   {L"rem note\r\nz", L"eol: id:z"},
                                   {L"a\r\n\r\n  \r\nb", L"id:a eol: eol: id:b"},
                                   {L"a _\r\n b", L"id:a id:b"},
                                   {L"a _ _\r\n\r\n b", L"id:a id:b"},
                                   {L"a _ c", L"id:a id:c"},
                                   {L"Dim dim DIM", L"kw:Dim kw:dim kw:DIM"},
                                   {L"x /\\ block /\\ y", L"id:x id:y"},
                                   {L"\"say \"\"hi\"\"\"", L"str:'say hi'"},
                                   {L"&H10 0x10", L"ch:& id:H10 num:$10"},
                               });
}

// Keywords match in any case here, unlike in CppScript, and line ends are skipped instead of being
// reported.
TEST(ScriptTokenizer, JScriptFragments) {
    ExpectTokens(kJScript, {
                               {L"var x = \"\\x41\";", L"kw:var id:x ch:= str:'A' ch:;"},
                               {L"Var function Function", L"kw:Var kw:function kw:Function"},
                               {L"0xff 1e3", L"num:$ff num:1e3"},
                               {L"a // c\r\nb /* d */ c", L"id:a id:b id:c"},
                           });
}

TEST(ScriptTokenizer, ExtendedIdentifierCharacters) {
    TscParser parser;
    parser.AddExtendedIdentChars();
    EXPECT_EQ(Tokens(parser, L"\u53d8\u91cf1 caf\u00e9 \u00e9t\u00e9 \U0001F600x"),
              L"id:\u53d8\u91cf1 id:caf\u00e9 id:\u00e9t\u00e9 id:\U0001F600x");
    // The new set replaces the old one instead of adding to it: $ now belongs to an identifier,
    // while d, no longer listed, is taken by no reader.
    parser.SetIdentChars(L"abc$");
    EXPECT_EQ(Tokens(parser, L"ab$c d"), L"id:ab$c other:d");
}

TEST(ScriptTokenizer, ReadersThatFindNothingLeavePositionAfterSkipping) {
    TscParser parser;
    parser.Keywords()->Add(L"begin");
    parser.SetText(L"  {c} begin 12");
    EXPECT_EQ(parser.GetIdent(), L"");
    // The blanks at 1, 2 and 6 and the comment at 3 to 5 stay skipped although GetIdent refused
    // the keyword at 7. A reader that fails therefore gives up the token, not the skipping.
    EXPECT_EQ(parser.Position(), 7);
    EXPECT_EQ(parser.TokenStart(), 7);
    EXPECT_EQ(parser.GetString(), L"");
    EXPECT_EQ(parser.GetNumber(), L"");
    EXPECT_EQ(parser.Position(), 7);
    EXPECT_EQ(parser.GetWord(), L"begin");
    EXPECT_EQ(parser.GetChar(), L"");  // does not skip the blank
    EXPECT_EQ(parser.GetNumber(), L"12");
    EXPECT_EQ(parser.Position(), 15);
    parser.SetPosition(3);  // backtracking is one assignment
    EXPECT_EQ(parser.GetWord(), L"begin");
}

TEST(ScriptTokenizer, KeywordsOfCaseSensitiveLanguagesCompareExactly) {
    TscParser parser;
    parser.Keywords()->Add(L"while");
    EXPECT_TRUE(parser.IsKeyword(L"WHILE"));
    // The word was added before the switch, so the mode applies to the comparison and not to how
    // the list was filled.
    parser.SetCaseSensitive(true);
    EXPECT_TRUE(parser.IsKeyword(L"while"));
    EXPECT_FALSE(parser.IsKeyword(L"While"));
}

TEST(ScriptTokenizer, ResetForgetsTheSettingsOfTheLanguageBefore) {
    TscParser parser;
    SelectLanguage(parser, kBasicScript);
    SelectLanguage(parser, kPascalScript);
    // BasicScript opens a comment with "rem", which must no longer have any effect on a word that
    // begins with it.
    EXPECT_EQ(Tokens(parser, L"remainder := 1"), L"id:remainder ch:: ch:= num:1");
    SelectLanguage(parser, kCppScript);
    SelectLanguage(parser, kPascalScript);
    // Exact comparison left over from CppScript would stop Begin from matching a keyword listed in
    // another case.
    EXPECT_EQ(Tokens(parser, L"Begin"), L"kw:Begin");
    EXPECT_EQ(parser.CommentBlock1(), L"{,}");
    EXPECT_EQ(parser.CommentBlock2(), L"(*,*)");
}

// Only the line feed ends a line; the carriage return at 6 takes up a column, which puts the line
// feed at 7 in column 4. Position 10, one past the end, still has a line and column. PositionOf
// goes the other way and returns -1 for a line that does not exist.
TEST(ScriptTokenizer, PositionsCountLinesAndColumns) {
    TscParser parser;
    parser.SetText(L"ab\ncd\r\n\nx");
    const struct {
        Integer position;
        const wchar_t* text;
    } cases[] = {{1, L"1:1"}, {3, L"1:3"}, {4, L"2:1"}, {6, L"2:3"},
                 {7, L"2:4"}, {8, L"3:1"}, {9, L"4:1"}, {10, L"4:2"}};
    for (const auto& c : cases) {
        parser.SetPosition(c.position);
        EXPECT_EQ(parser.PositionText(), c.text) << c.position;
    }
    EXPECT_EQ(parser.PositionOf(1, 1), 1);
    EXPECT_EQ(parser.PositionOf(2, 3), 6);
    EXPECT_EQ(parser.PositionOf(4, 1), 9);
    EXPECT_EQ(parser.PositionOf(5, 1), -1);
    EXPECT_EQ(parser.PositionOf(0, 1), -1);
}

// Position stops on the closing bracket and not after it, so the caller still has to step over it.
// In the second case the inner pair at 2 and 4 is matched first and the bracket at 9 ends the
// token. Without a closing bracket the whole text is the token, and Position is one past its end.
TEST(ScriptTokenizer, AngleBracketReferencesNestAndRespectQuotes) {
    const struct {
        const wchar_t* text;  // what follows the opening "<"
        const wchar_t* token;
        Integer stop;  // where Position stays
    } cases[] = {
        {L"Data.\"Field\"> rest", L"Data.\"Field\"", 13},
        {L"a<b>[c]d> e", L"a<b>[c]d", 9},
        {L"'x>' \"y]\" '\"'> z", L"'x>' \"y]\" '\"'", 14},
        {L"never closed", L"never closed", 13},
    };
    TscParser parser;
    for (const auto& c : cases) {
        parser.SetText(c.text);
        EXPECT_EQ(parser.GetFRString(), c.token) << ToUtf8(c.text);
        EXPECT_EQ(parser.Position(), c.stop) << ToUtf8(c.text);
    }
}

// A reader that called itself once per skipped character would overflow the stack on runs of this
// length. Each text yields at most two tokens, far below the limit in Tokens.
TEST(ScriptTokenizer, LongRunsEndWithoutExhaustingTheStack) {
    TscParser parser;
    SelectLanguage(parser, kBasicScript);
    EXPECT_EQ(Tokens(parser, String(200000, L'_') + L"x"), L"id:x");
    SelectLanguage(parser, kPascalScript);
    EXPECT_EQ(Tokens(parser, String(100000, L'{') + L"x"), L"");
    EXPECT_EQ(Tokens(parser, L"'" + String(100000, L'a')), L"ch:' id:" + String(100000, L'a'));
}

}  // namespace
