/*
 * Loads a registered language's grammar into an XML tree and answers questions about it: tokenizer
 * settings, error texts and type aliases. LoadGrammar comes first, after the language has been
 * registered; the document's Root is then the language element that ApplyGrammarSettings and
 * GrammarErrorText expect, while TypeOfAlias takes the types element itself. These lookups go
 * through Child, which accepts null, so an absent section gives a default or an empty text instead
 * of an exception. They read the tree without changing it, and the parser is the only thing
 * ApplyGrammarSettings alters.
 */
#include "script/grammars/grammar_document.h"

#include "framework/rtl/strings.h"
#include "script/core/language_registry.h"

// These names are the keys for registration and lookup: the grammar units pass them to
// RegisterLanguage, and LoadGrammar takes the same spelling. As pointers to literals they are
// initialized at compile time, so they are valid in start-up code of any other source file.
const wchar_t* const kPascalScript = L"PascalScript";
const wchar_t* const kCppScript = L"C++Script";
const wchar_t* const kBasicScript = L"BasicScript";
const wchar_t* const kJScript = L"JScript";

namespace {

// The child of that name (case ignored), without adding one.
const TscXMLItem* Child(const TscXMLItem* item, const String& name) {
    // A null item counts as having no such child, which lets calls be nested without a test at
    // each step. When several children share the name, the first one is found.
    const Integer index = item ? item->Find(name) : -1;
    // Find's -1 must not reach Items, which raises EListError for it.
    return index >= 0 ? item->Items(index) : nullptr;
}

}  // namespace

// Fills the document with the grammar of that language. Damaged grammar text raises EscXMLError
// and leaves the document's tree as it was.
void LoadGrammar(TscXMLDocument& document, const String& languageName) {
    // The text is parsed anew on each call, so every document gets a tree of its own that it owns
    // and may change.
    LoadXMLText(document, GetLanguage(languageName));
}

// Copies the grammar's parser section into the tokenizer and returns whether variables must be
// declared. It expects a freshly set up parser: keywords are added to those already there,
// settings the grammar leaves out keep their present values, and the two switches for line ends
// and letter case are set in one direction only. A parser used for BasicScript before would
// therefore still have SetSkipEOL(false) when C++Script is applied to it.
bool ApplyGrammarSettings(const TscXMLItem* grammarRoot, TscParser& parser) {
    // Declarations are required unless the grammar says otherwise: BasicScript has declarevars "0"
    // and gets false, C++Script has no such entry and gets true.
    bool declareRequired = true;
    const TscXMLItem* settings = Child(grammarRoot, L"parser");
    // Without a parser section the parser is left untouched.
    if (!settings) return declareRequired;
    if (const TscXMLItem* keywords = Child(settings, L"keywords")) {
        // The element's name is the keyword itself, spelled as in the document; any attributes are
        // ignored.
        for (Integer i = 0; i < keywords->Count(); ++i) parser.Keywords()->Add(keywords->Items(i)->Name());
    }
    // This pass also meets the keywords and errors elements; they match no branch and are passed
    // over, as is any setting with an unknown name.
    for (Integer i = 0; i < settings->Count(); ++i) {
        const TscXMLItem* setting = settings->Items(i);
        // Lowercasing makes setting names case-insensitive, in line with the lookups through
        // Child. The names compared below must therefore be written in lower case.
        const String name = AnsiLowerCase(setting->Name());
        // Prop decodes character codes, so the stringquotes value written as code 34 arrives as a
        // plain double quote. A setting without a text attribute gives an empty string, which the
        // text settings below pass on to the parser.
        const String value = setting->Prop(L"text");
        if (name == L"identchars") {
            parser.SetIdentChars(value);
        } else if (name == L"commentline1") {
            parser.SetCommentLine1(value);
        } else if (name == L"commentline2") {
            parser.SetCommentLine2(value);
        } else if (name == L"commentblock1") {
            parser.SetCommentBlock1(value);
        } else if (name == L"commentblock2") {
            parser.SetCommentBlock2(value);
        } else if (name == L"stringquotes") {
            parser.SetStringQuotes(value);
        } else if (name == L"hexsequence") {
            parser.SetHexSequence(value);
        } else if (name == L"skipchar") {
            parser.SetSkipChar(value);
        } else if (name == L"declarevars") {
            // Only the exact text "0" lifts the requirement; any other value, an empty one
            // included, leaves it in place.
            if (value == L"0") declareRequired = false;
        } else if (name == L"skipeol") {
            // Needed by grammars whose rules contain eol elements, such as BasicScript. A value of
            // "1" does not switch skipping back on; it leaves the parser as it is.
            if (value == L"0") parser.SetSkipEOL(false);
        } else if (name == L"casesensitive") {
            // Only "1" has an effect; "0" does not reset a parser that is already case-sensitive.
            if (value == L"1") parser.SetCaseSensitive(true);
        }
    }
    return declareRequired;
}

// Finds the message for a key that a rule gives in its err attribute: with the BasicScript
// grammar, "err7" gives "')' expected". The key is matched without regard to case.
String GrammarErrorText(const TscXMLItem* grammarRoot, const String& key) {
    // If the root, its parser section or the errors list is absent, the null passes through the
    // outer calls and ends as an empty text.
    const TscXMLItem* error = Child(Child(Child(grammarRoot, L"parser"), L"errors"), key);
    // An absent entry and an entry without a text attribute both give "", so a caller cannot tell
    // them apart.
    return error ? error->Prop(L"text") : String();
}

// Translates a type name of the language into the one it stands for: with C++Script's types
// element, "int" and "long" both give "integer". An empty result means the name is not an alias,
// as for "string" there. Letter case is ignored even for a case-sensitive language, so "INT" gives
// "integer" too. The lookup is a single step: the result is not itself looked up as an alias.
String TypeOfAlias(const TscXMLItem* types, const String& alias) {
    const TscXMLItem* entry = Child(types, alias);
    return entry ? entry->Prop(L"type") : String();
}
