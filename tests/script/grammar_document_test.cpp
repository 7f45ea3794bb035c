/*
 * Pins the grammar documents of the script languages and the functions that read them.
 * RegisterLanguage keeps a grammar text under a name, LoadGrammar finds it and fills an XML
 * document, ApplyGrammarSettings carries the settings over to a TscParser, and GrammarErrorText
 * and TypeOfAlias look up single entries. The registry is shared by the whole program, so the
 * small grammars made up here use names of their own and stay registered for later tests. The last
 * test fixes the script messages, which belong to no single language.
 */
#include "script/grammars/grammar_document.h"

#include <gtest/gtest.h>

#include "script/core/language_registry.h"
#include "script/core/script_messages.h"

namespace {

// The table rows below fill this by position, so the order of the fields must match them. A
// comment block holds its opening and closing marks joined by a comma. declareRequired is not read
// from the parser but is the answer of ApplyGrammarSettings.
struct Settings {
    String commentLine1, commentLine2, commentBlock1, commentBlock2, quotes, hex, skipChar;
    bool caseSensitive, skipEOL, declareRequired;
    String types;  // alias=type ...
};

// Lists the aliases in document order, each resolved through TypeOfAlias and not read off the
// item. A missing types item gives (none) and an empty one gives an empty text, so the two can be
// told apart.
String Types(const TscXMLItem* root) {
    String text;
    const Integer index = root->Find(L"types");
    if (index < 0) return L"(none)";
    const TscXMLItem* types = root->Items(index);
    for (Integer i = 0; i < types->Count(); ++i) {
        text += (i ? L" " : L"") + types->Items(i)->Name() + L"=" + TypeOfAlias(types, types->Items(i)->Name());
    }
    return text;
}

TEST(ScriptGrammars, EachLanguageCarriesItsSettings) {
    // PascalScript and JScript expect an empty alias list, which means a types item that is
    // present but has no children.
    const struct {
        const wchar_t* language;
        Settings expected;
    } cases[] = {
        {kPascalScript, {L"//", L"", L"{,}", L"(*,*)", L"'", L"$", L"", false, true, true, L""}},
        {kCppScript,
         {L"//", L"", L"/*,*/", L"/*,*/", L"\"", L"0x", L"", true, true, true,
          L"int=integer long=integer void=integer bool=boolean float=extended"}},
        {kBasicScript,
         {L"'", L"rem", L"/\\,/\\", L"/\\,/\\", L"\"", L"0x", L"_", false, false, false, L"decimal=extended"}},
        {kJScript, {L"//", L"", L"/*,*/", L"/*,*/", L"\"", L"0x", L"", false, true, false, L""}},
    };
    for (const auto& c : cases) {
        // Each language gets a new document and parser: a setting left out by one grammar must not
        // be covered by what the previous one set.
        TscXMLDocument grammar;
        LoadGrammar(grammar, c.language);
        EXPECT_EQ(grammar.Root()->Name(), L"language");
        EXPECT_EQ(grammar.Root()->Prop(L"text"), c.language);
        TscParser parser;
        const bool declareRequired = ApplyGrammarSettings(grammar.Root(), parser);
        const Settings& e = c.expected;
        const std::string what = ToUtf8(c.language);
        EXPECT_EQ(parser.CommentLine1(), e.commentLine1) << what;
        EXPECT_EQ(parser.CommentLine2(), e.commentLine2) << what;
        EXPECT_EQ(parser.CommentBlock1(), e.commentBlock1) << what;
        EXPECT_EQ(parser.CommentBlock2(), e.commentBlock2) << what;
        EXPECT_EQ(parser.StringQuotes(), e.quotes) << what;
        EXPECT_EQ(parser.HexSequence(), e.hex) << what;
        EXPECT_EQ(parser.SkipChar(), e.skipChar) << what;
        EXPECT_EQ(parser.CaseSensitive(), e.caseSensitive) << what;
        EXPECT_EQ(parser.SkipEOL(), e.skipEOL) << what;
        EXPECT_EQ(declareRequired, e.declareRequired) << what;
        EXPECT_EQ(Types(grammar.Root()), e.types) << what;
        // $ is no identifier character in any of the four, even in PascalScript, where it opens
        // hex numbers.
        EXPECT_TRUE(parser.IsIdentChar(L'_') && !parser.IsIdentChar(L'$')) << what;
    }
}

TEST(ScriptGrammars, KeywordsInDocumentOrder) {
    const struct {
        const wchar_t* language;
        const wchar_t* keywords;
    } cases[] = {
        {kPascalScript,
         L"and array begin break case const continue div do downto else end except exit finally for function goto "
         L"if in is label mod not of or procedure program repeat shl shr then to try until uses var while with xor"},
        {kCppScript,
         L"break case continue define default delete do else except finally for in is if new return switch try while"},
        {kBasicScript,
         L"addressof and as byref byval case catch delete dim do else elseif end endif exit finally for function if "
         L"imports is loop mod new next not or rem return select set step sub then to try wend while with xor"},
        {kJScript,
         L"break case continue default delete do else except finally for function import in is if new return switch "
         L"try var while with"},
    };
    for (const auto& c : cases) {
        TscXMLDocument grammar;
        LoadGrammar(grammar, c.language);
        // The keywords sit under the parser item, not under the root as the types do. Find answers
        // -1 for an absent item and its answer goes straight into Items, so both items have to
        // exist.
        const TscXMLItem* parser = grammar.Root()->Items(grammar.Root()->Find(L"parser"));
        const TscXMLItem* keywords = parser->Items(parser->Find(L"keywords"));
        String text;
        for (Integer i = 0; i < keywords->Count(); ++i) text += (i ? L" " : L"") + keywords->Items(i)->Name();
        EXPECT_EQ(text, c.keywords) << ToUtf8(c.language);
    }
}

TEST(ScriptGrammars, ErrorTexts) {
    const String same = L"*";  // the same text in every language
    // The same key can carry different texts: err10 is 'BEGIN' in PascalScript, 'TO' in
    // BasicScript and '{' in the other two, so a text has to be looked up in the grammar of the
    // script's own language. An empty cell expects an empty answer from the lookup.
    const struct {
        const wchar_t* key;
        const wchar_t* pascalScript;
        const wchar_t* cpp;
        const wchar_t* basic;
        const wchar_t* jscript;
    } rows[] = {
        {L"err1", L"Identifier expected", L"*", L"*", L"*"},
        {L"err2", L"Expression expected", L"*", L"*", L"*"},
        {L"err3", L"Statement expected", L"Statement expected", L"End of line expected", L"Statement expected"},
        {L"err4", L"':' expected", L"*", L"*", L"*"},
        {L"err5", L"';' expected", L"*", L"*", L"*"},
        {L"err6", L"'.' expected", L"*", L"*", L"*"},
        {L"err7", L"')' expected", L"*", L"*", L"*"},
        {L"err8", L"']' expected", L"*", L"*", L"*"},
        {L"err9", L"'=' expected", L"*", L"*", L"*"},
        {L"err10", L"'BEGIN' expected", L"'{' expected", L"'TO' expected", L"'{' expected"},
        {L"err11", L"'END' expected", L"'}' expected", L"'END' expected", L"'}' expected"},
        {L"err12", L"'OF' expected", L"'(' expected", L"'(' expected", L"'(' expected"},
        {L"err13", L"'THEN' expected", L"'DEFINE' expected", L"'THEN' expected", L""},
        {L"err14", L"'UNTIL' expected", L"'WHILE' expected", L"'WHILE' expected", L"'WHILE' expected"},
        {L"err15", L"'TO' or 'DOWNTO' expected", L"", L"'CASE' expected", L""},
        {L"err16", L"'DO' expected", L"", L"'SELECT' expected", L""},
        {L"err17", L"'FINALLY' or 'EXCEPT' expected", L"*", L"'FINALLY' or 'CATCH' expected", L"*"},
        {L"err18", L"'[' expected", L"*", L"*", L"*"},
        {L"err19", L"'..' expected", L"*", L"*", L"*"},
        {L"err20", L"'>' expected", L"*", L"*", L"*"},
        {L"err21", L"", L"", L"'WEND' expected", L""},
        {L"err22", L"", L"", L"'NEXT' expected", L""},
        {L"err23", L"", L"", L"'WITH' expected", L""},
        {L"err24", L"", L"", L"'TRY' expected", L""},
        {L"err25", L"", L"", L"'SUB' expected", L""},
        {L"err26", L"", L"", L"'FUNCTION' expected", L""},
        {L"err27", L"", L"", L"'ELSE' expected", L""},
        {L"err28", L"", L"", L"'IF' expected", L""},
        {L"err29", L"", L"", L"", L""},
    };
    const wchar_t* const languages[] = {kPascalScript, kCppScript, kBasicScript, kJScript};
    TscXMLDocument grammars[4];
    for (int i = 0; i < 4; ++i) LoadGrammar(grammars[i], languages[i]);
    for (const auto& row : rows) {
        // These columns, languages and grammars share the index i, so all three must keep the same
        // order.
        const wchar_t* const texts[] = {row.pascalScript, row.cpp, row.basic, row.jscript};
        for (int i = 0; i < 4; ++i) {
            // same is a String, so == compares characters; between two plain pointers it would
            // compare addresses.
            const String expected = texts[i] == same ? String(row.pascalScript) : String(texts[i]);
            EXPECT_EQ(GrammarErrorText(grammars[i].Root(), row.key), expected)
                << ToUtf8(languages[i]) << " " << ToUtf8(row.key);
        }
    }
}

// A small language of its own: every setting, an unknown one, keywords, errors,
// type aliases and a rule.
const wchar_t* const kTestGrammar =
    LR"xml(<?xml version="1.0"?>
<!-- test grammar -->
<language text="TestScript">
  <parser>
    <IdentChars text="abcdefghijklmnopqrstuvwxyz@"/>
    <commentline1 text="--"/>
    <commentline2 text=";"/>
    <commentblock1 text="[[,]]"/>
    <commentblock2 text="&#60;!,!&#62;"/>
    <stringquotes text="`"/>
    <hexsequence text="&#38;h"/>
    <declarevars text="1"/>
    <skipeol text="0"/>
    <skipchar text="\"/>
    <casesensitive text="1"/>
    <colour text="blue"/>
    <keywords><if/><then/></keywords>
    <errors><err1 text="Name expected &#38; more"/></errors>
  </parser>
  <types><number type="Extended"/></types>
  <program><ident/></program>
</language>
)xml";

TEST(ScriptGrammars, ASmallGrammarConfiguresTheTokenizer) {
    RegisterLanguage(L"TestScript", kTestGrammar);
    TscXMLDocument grammar;
    // Names match without regard to case, for the language here and for the error key and the
    // alias below. The unknown colour setting is passed over without an error.
    LoadGrammar(grammar, L"testscript");
    TscParser parser;
    EXPECT_TRUE(ApplyGrammarSettings(grammar.Root(), parser));
    EXPECT_EQ(GrammarErrorText(grammar.Root(), L"ERR1"), L"Name expected & more");
    EXPECT_EQ(TypeOfAlias(grammar.Root()->Items(grammar.Root()->Find(L"types")), L"NUMBER"), L"Extended");
    EXPECT_EQ(grammar.Root()->Find(L"program"), 2);

    // The reads share one position: each starts where the one before ended, so the order of the
    // calls matters. With skipeol set to 0 a line end is not blank space and has to be taken by
    // GetEOL.
    parser.SetText(L"if If x@y -- c\r\n[[ b ]] <! c !> `q``s` &hFF \\\r\nz ; c\r\nw");
    EXPECT_EQ(parser.GetWord(), L"if");
    EXPECT_TRUE(parser.IsKeyword(L"if"));
    EXPECT_EQ(parser.GetIdent(), L"");  // "If" is not an identifier character run: capitals are none
    EXPECT_EQ(parser.GetChar(), L"");
    // Neither failed read consumed the capitals, so the test steps over the two characters of If
    // by hand.
    parser.SetPosition(parser.Position() + 2);
    EXPECT_EQ(parser.GetIdent(), L"x@y");
    EXPECT_TRUE(parser.GetEOL());
    // Both block comments are passed over first. The string comes back in single quotes although
    // the grammar has another quote mark, and the doubled mark inside is turned into one.
    EXPECT_EQ(parser.GetString(), L"'q`s'");
    EXPECT_EQ(parser.GetNumber(), L"$FF");
    EXPECT_EQ(parser.GetIdent(), L"z");  // the continuation took the line end
    EXPECT_TRUE(parser.GetEOL());
    EXPECT_EQ(parser.GetIdent(), L"w");
}

TEST(ScriptGrammars, ADocumentWithoutSettingsKeepsTheDefaults) {
    RegisterLanguage(L"Bare", L"<?xml version=\"1.0\"?><language text=\"Bare\"><program/></language>");
    TscXMLDocument grammar;
    LoadGrammar(grammar, L"Bare");
    TscParser parser;
    // Without a parser item the tokenizer keeps Pascal-like defaults: braces for comments, single
    // quotes, $ for hex numbers, and variables that have to be declared.
    EXPECT_TRUE(ApplyGrammarSettings(grammar.Root(), parser));
    parser.SetText(L"a{c}b 'x''y' $1F");
    EXPECT_EQ(parser.GetIdent(), L"a");
    EXPECT_EQ(parser.GetIdent(), L"b");
    EXPECT_EQ(parser.GetString(), L"'x'y'");
    EXPECT_EQ(parser.GetNumber(), L"$1F");
    EXPECT_EQ(grammar.Root()->Find(L"parser"), -1);  // looking did not add one
}

TEST(ScriptLanguageRegistry, ReplacesByNameWithoutRegardToCase) {
    RegisterLanguage(L"TwiceScript", L"first");
    // The registry stores the text without parsing it, so plain words will do. The line break and
    // the equals sign must come back unchanged.
    RegisterLanguage(L"TWICESCRIPT", L"second\r\nwith=lines");
    EXPECT_EQ(GetLanguage(L"twicescript"), L"second\r\nwith=lines");
    EXPECT_EQ(GetLanguage(L"TwiceScript"), L"second\r\nwith=lines");
    try {
        GetLanguage(L"NoSuchScript");
        ADD_FAILURE() << "found a language never registered";
    } catch (const EscLanguageError& e) {
        EXPECT_EQ(e.Message(), L"Language 'NoSuchScript' not found");
    }
}

TEST(ScriptMessages, SeventeenMessagesInOrder) {
    // ASSERT and not EXPECT: if the count is wrong, the test stops before it indexes entry 16, the
    // last one.
    ASSERT_EQ(kScriptMessageCount, 17);
    EXPECT_STREQ(ScriptMessages[0].Key, L"SLangNotFound");
    // %s is the place of the language name; the registry test above reads the filled text,
    // Language 'NoSuchScript' not found.
    EXPECT_EQ(*ScriptMessages[0].Text, L"Language '%s' not found");
    EXPECT_EQ(*ScriptMessages[4].Text, L"Incompatible types");
    EXPECT_STREQ(ScriptMessages[16].Key, L"SEventError");
    EXPECT_EQ(*ScriptMessages[16].Text, L"Event handler must be a procedure");
    for (const TscMessage& message : ScriptMessages) EXPECT_FALSE(message.Text->empty()) << ToUtf8(message.Key);
}

}  // namespace
