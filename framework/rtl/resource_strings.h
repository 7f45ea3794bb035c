// Translatable texts: each is a named default text fetched on use through
// LoadResString, so that a substitution hook can replace it.
#pragma once

#include "framework/rtl/system.h"

struct ResourceString {
    const wchar_t* Name;
    const wchar_t* DefaultText;
};

// Declares a translatable text: QV_RESOURCE_STRING(sqxEditInvalid, L"The edit value is invalid");
#define QV_RESOURCE_STRING(Identifier, Text) \
    inline constexpr ResourceString Identifier { L## #Identifier, Text }

// Receives the default text and gives the text to show. Unset at start; the
// control library installs its substitution routine.
using TResourceStringHook = void (*)(const String& text, String& result);
extern TResourceStringHook ResourceStringHook;

// The text of a resource string, passed through ResourceStringHook when one is set.
String LoadResString(const ResourceString& resource);
