// Grammar documents: the syntax of a script language as an XML document held
// as text and registered under the language's name (language_registry.h).
//
//   <language text="Name">
//     <parser>                      tokenizer settings, each <setting text="value"/>:
//       identchars                    the identifier characters become exactly these
//       commentline1, commentline2    line-comment markers
//       commentblock1, commentblock2  block-comment markers "open,close"
//       stringquotes                  the string quote; a double quote enables backslash escapes
//       hexsequence                   prefix of hexadecimal numbers
//       declarevars                   "0": undeclared names become Variant variables
//       skipeol                       "0": line ends are significant (read by "eol")
//       skipchar                      line-continuation character
//       casesensitive                 "1": keywords and literal tokens are case-sensitive
//       <keywords> one empty element per keyword, named by it </keywords>
//       <errors> <err1 text="message"/> ... </errors>
//     </parser>
//     <types> <alias type="registered type name"/> ... </types>
//     every other child is a rule named by its element name; "program" starts
//     the walk and "empty" always succeeds without reading anything.
//   </language>
//
// Body elements of rules: "char" (text: one punctuation character), "keyword"
// (text: a word in upper case; without text any word), "ident", "number",
// "string", "frstring", "eol", "sequence", "switch", "optionalswitch", "loop",
// "optionalloop" (text: a separator character), "optional", or the name of a
// rule. Attributes: "node" wraps what the element produced, "add" emits an
// element for the token read, "addtext" the text it carries instead, "err" the
// error key reported when the element fails, "term" "1" lets a failure end an
// enclosing loop without an error, "skip" ("0" on "char": no blanks before it;
// "1" on a loop: the last failed repetition is forgiven), "notbefore" (on
// "char": the character is not taken when one of these characters follows it
// directly, as a full stop before a second one that makes a range).
#pragma once

#include "framework/rtl/system.h"
#include "script/core/tokenizer.h"
#include "script/core/xml_tree.h"

// The names the four languages are registered under.
extern const wchar_t* const kPascalScript;
extern const wchar_t* const kCppScript;
extern const wchar_t* const kBasicScript;
extern const wchar_t* const kJScript;

// Loads the grammar registered under the name (EscLanguageError when none).
void LoadGrammar(TscXMLDocument& document, const String& languageName);

// Adds the grammar's keywords to the tokenizer's and applies its "parser"
// settings by lower-cased name; unknown names and values change nothing.
// Returns false when the grammar lets undeclared names become variables
// ("declarevars" "0"), else true. A grammar without settings leaves the
// tokenizer as it was.
bool ApplyGrammarSettings(const TscXMLItem* grammarRoot, TscParser& parser);

// The message of an error key ("err5") of the grammar; "" when it has none.
String GrammarErrorText(const TscXMLItem* grammarRoot, const String& key);

// The registered type name an alias of a "types" element stands for (case
// ignored); "" when the alias is not there.
String TypeOfAlias(const TscXMLItem* types, const String& alias);
