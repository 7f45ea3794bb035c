// The process-wide registry of script languages: name to grammar document text,
// in registration order, names matched without regard to case.
#pragma once

#include "framework/rtl/exceptions.h"
#include "framework/rtl/system.h"

// Raised for a language that is not registered.
QV_DECLARE_EXCEPTION(EscLanguageError, Exception);

// Replaces the grammar of a language of that name, else adds the language.
void RegisterLanguage(const String& name, const String& grammar);
// The grammar text; EscLanguageError "Language '<name>' not found" when none.
String GetLanguage(const String& name);
