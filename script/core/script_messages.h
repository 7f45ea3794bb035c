// The compiler's messages. They are variables so that a host can replace them
// with translated texts (ScriptMessages lists them by key). Those ending in ": "
// are followed by the offending name in single quotes.
#pragma once

#include "framework/rtl/system.h"

extern String SLangNotFound;       // "Language '%s' not found"
extern String SInvalidLanguage;    // "Invalid language definition"
extern String SIdRedeclared;       // "Identifier redeclared: "
extern String SUnknownType;        // "Unknown type: "
extern String SIncompatibleTypes;  // "Incompatible types", then ": '" a "', '" b "'" when known
extern String SIdUndeclared;       // "Undeclared identifier: "
extern String SClassRequired;      // "Class type required"
extern String SIndexRequired;      // "Index required"
extern String SStringError;        // "Strings doesn't have properties or methods"
extern String SClassError;         // "Class %s does not have a default property"
extern String SArrayRequired;      // "Array type required"
extern String SVarRequired;        // "Variable required"
extern String SNotEnoughParams;    // "Not enough actual parameters"
extern String STooManyParams;      // "Too many actual parameters"
extern String SLeftCantAssigned;   // "Left side cannot be assigned to"
extern String SForError;           // "For loop variable must be numeric variable"
extern String SEventError;         // "Event handler must be a procedure"

struct TscMessage {
    const wchar_t* Key;  // the variable's name
    String* Text;
};

// The 17 messages above, in that order.
constexpr int kScriptMessageCount = 17;
extern const TscMessage ScriptMessages[kScriptMessageCount];
