/*
 * Builds symbols from declaration texts and reads constants and position texts. ParseDeclaration
 * takes the kind and the name, finds the result type, then lets ReadGroup consume the parameter
 * list one group at a time from the same parser, whose position carries over between the calls.
 * ReadDefault supplies a group's default, either through ParseConstant or from a symbol in the
 * scope. ParsePosition stands apart and needs no parser.
 */
#include "script/core/declarations.h"

#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"
#include "script/core/tokenizer.h"
#include "script/core/type_rules.h"

namespace {

// The value after "=" in a parameter group.
Variant ReadDefault(TscParser& parser, const IscSymbolScope* scope) {
    // The forms are tried in turn: number, quoted string, signed number, then a word looked up in
    // the scope. The first one that yields text decides.
    String token = parser.GetNumber();
    if (!token.empty()) return ParseConstant(token);
    token = parser.GetString();
    if (!token.empty()) return ParseConstant(token);
    const Integer start = parser.Position();
    parser.SkipSpaces();
    if (parser.GetChar() == L"-") {
        token = parser.GetNumber();
        if (!token.empty()) return ParseConstant(L"-" + token);
    }
    // The character read in search of a minus sign has to be given back, or the word would lose
    // its first letter.
    parser.SetPosition(start);
    token = parser.GetWord();
    if (token.empty()) return Null;
    TscCustomVariable* symbol = scope ? scope->Find(token) : nullptr;
    // A word that the scope does not know gives Null, which ReadGroup treats as no default at all.
    return symbol ? symbol->GetValue() : Null;
}

// One group "[var|const] a, b: Type [= default]", up to its ";" or ")".
// False when the list ends.
bool ReadGroup(TscParser& parser, TscCustomVariable& symbol, const IscSymbolScope* scope) {
    std::vector<String> names;
    bool byRef = false;
    String typeName;
    Variant defaultValue = Null;
    bool more = false;
    for (;;) {
        const String word = parser.GetWord();
        if (!word.empty()) {
            if (SameText(word, L"var")) {
                byRef = true;
            } else if (!SameText(word, L"const")) {  // a constant parameter is passed by value
                names.push_back(word);
            }
            continue;
        }
        parser.SkipSpaces();
        const String mark = parser.GetChar();
        if (mark == L",") continue;
        if (mark == L":") {
            typeName = parser.GetWord();
            parser.SkipSpaces();
            const Integer beforeEquals = parser.Position();
            if (parser.GetChar() == L"=") {
                defaultValue = ReadDefault(parser, scope);
            } else {
                // The character was not "=", so it is given back: it may be the ";" or ")" that
                // decides below whether another group follows.
                parser.SetPosition(beforeEquals);
            }
            parser.SkipSpaces();
            more = parser.GetChar() == L";";
        } else {
            more = mark == L";";
        }
        break;
    }
    const TscTypeCode typeCode = TypeCodeOf(typeName, scope);
    for (size_t i = 0; i < names.size(); ++i) {
        // The default belongs to the last name of a group only: "a, b: Integer = 5" gives b the
        // default 5 and leaves a without one.
        const bool last = i + 1 == names.size();
        auto* param = new TscParamItem(names[i], byRef, last && !defaultValue.IsNull(), typeName, typeCode);
        symbol.Add(param);
        if (last) param->DefaultValue = defaultValue;
    }
    return more;
}

}  // namespace

std::unique_ptr<TscCustomVariable> ParseDeclaration(const String& text, const IscSymbolScope* scope) {
    TscParser parser;
    parser.SetText(text);
    String kind = parser.GetWord();
    bool isMacro = false;
    // "macrofunction" loses its first five letters and goes on as "function", so the result type
    // below is found for macros too.
    if (kind.size() >= 5 && SameText(kind.substr(0, 5), L"macro")) {
        isMacro = true;
        kind.erase(0, 5);
    }
    const String name = parser.GetWord();
    String typeName;
    if (SameText(kind, L"function")) {
        // The result type follows the last colon: in "function F(a: Integer): String" that is the
        // one before String. A second parser reads it, so the main one stays in front of the
        // parameter list.
        const size_t colon = text.rfind(L':');
        if (colon != String::npos) {
            TscParser result;
            result.SetText(text.substr(colon + 1));
            typeName = result.GetWord();
        }
    }
    auto symbol = std::make_unique<TscCustomVariable>(name, typeName, TypeCodeOf(typeName, scope));
    symbol->IsMacro = isMacro;

    parser.SkipSpaces();
    if (parser.GetChar() == L"(") {
        // Each group either ends the list or consumes a ";", so this ends.
        while (ReadGroup(parser, *symbol, scope)) {
        }
    }
    return symbol;
}

Variant ParseConstant(const String& text) {
    if (text.empty()) return Null;
    // Drops the first and last characters, so 'ab' in quotes gives ab; a lone quote gives an empty
    // string.
    if (text[0] == L'\'') return text.size() < 2 ? String() : text.substr(1, text.size() - 2);
    Int64 integer;
    if (TryStrToInt64(text, integer)) {
        // 2147483647 still becomes an Integer, while 2147483648 becomes a 64-bit value.
        if (integer >= -2147483648LL && integer <= 2147483647LL) return static_cast<Integer>(integer);
        return static_cast<long long>(integer);
    }
    String floatText = text;
    // StrToFloat expects the locale's separator, so with a decimal comma "1.5" is changed to "1,5"
    // first.
    if (DecimalSeparator != L'.')
        floatText = StringReplace(floatText, L".", String(1, DecimalSeparator), {rfReplaceAll});
    return static_cast<double>(StrToFloat(floatText));
}

TscPosition ParsePosition(const String& text) {
    TscPosition position;
    if (text.empty()) return position;
    const size_t colon = text.find(L':');
    position.Line = StrToIntDef(Trim(text.substr(0, colon)), 0);
    if (colon != String::npos) position.Column = StrToIntDef(Trim(text.substr(colon + 1)), 0);
    return position;
}
