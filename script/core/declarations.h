// Declaration texts of host functions ("function IntToStr(i: Integer): String"),
// constants as the tokenizer reads them, and position texts.
#pragma once

#include <memory>

#include "framework/rtl/system.h"
#include "framework/rtl/variant.h"
#include "script/core/symbols.h"

// A symbol with the declared name, result type (for functions; none for
// procedures and constructors), IsMacro for "macrofunction" and the like, and
// one TscParamItem per parameter. Type codes and default values named by a
// word come from `scope` (which may be nil). The text is not validated.
std::unique_ptr<TscCustomVariable> ParseDeclaration(const String& text, const IscSymbolScope* scope);

// "" gives Null; a quoted text the text between its first and last character;
// a "$"-prefixed or decimal integer an Integer, or a 64-bit integer when it does
// not fit 32 bits; otherwise a float written with ".", in any locale.
// EConvertError for anything else.
Variant ParseConstant(const String& text);

struct TscPosition {
    Integer Column = 0;
    Integer Line = 0;
};

// The column and line of a "line:column" text; 0 and 0 for an empty text.
TscPosition ParsePosition(const String& text);
