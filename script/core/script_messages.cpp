/*
 * Holds the default English text of each compiler message and a table that pairs each text with
 * its key. The table stores the addresses of the String variables and not their contents, so a
 * text assigned later is seen both through the table and by code that reads the variable directly.
 */
#include "script/core/script_messages.h"

String SLangNotFound = L"Language '%s' not found";
String SInvalidLanguage = L"Invalid language definition";
String SIdRedeclared = L"Identifier redeclared: ";
String SUnknownType = L"Unknown type: ";
String SIncompatibleTypes = L"Incompatible types";
String SIdUndeclared = L"Undeclared identifier: ";
String SClassRequired = L"Class type required";
String SIndexRequired = L"Index required";
String SStringError = L"Strings doesn't have properties or methods";
String SClassError = L"Class %s does not have a default property";
String SArrayRequired = L"Array type required";
String SVarRequired = L"Variable required";
String SNotEnoughParams = L"Not enough actual parameters";
String STooManyParams = L"Too many actual parameters";
String SLeftCantAssigned = L"Left side cannot be assigned to";
String SForError = L"For loop variable must be numeric variable";
String SEventError = L"Event handler must be a procedure";

// The array size comes from kScriptMessageCount, so a new message needs its row here and a higher
// count together. A row too many does not compile, while a count set too high leaves rows with
// null Key and Text at the end.
const TscMessage ScriptMessages[kScriptMessageCount] = {
    {L"SLangNotFound", &SLangNotFound},
    {L"SInvalidLanguage", &SInvalidLanguage},
    {L"SIdRedeclared", &SIdRedeclared},
    {L"SUnknownType", &SUnknownType},
    {L"SIncompatibleTypes", &SIncompatibleTypes},
    {L"SIdUndeclared", &SIdUndeclared},
    {L"SClassRequired", &SClassRequired},
    {L"SIndexRequired", &SIndexRequired},
    {L"SStringError", &SStringError},
    {L"SClassError", &SClassError},
    {L"SArrayRequired", &SArrayRequired},
    {L"SVarRequired", &SVarRequired},
    {L"SNotEnoughParams", &SNotEnoughParams},
    {L"STooManyParams", &STooManyParams},
    {L"SLeftCantAssigned", &SLeftCantAssigned},
    {L"SForError", &SForError},
    {L"SEventError", &SEventError},
};
