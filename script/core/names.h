// Names (of symbols, elements, attributes, units) compare without regard to
// case, as the locale maps it. Most names are ASCII: their case is mapped here
// without a call into the system, with the same result.
#pragma once

#include "framework/rtl/system.h"

String NameKey(const String& name);    // upper case
String NameLower(const String& name);  // lower case
bool NamesEqual(const String& left, const String& right);
// Whether every character is below 128.
bool IsAscii(const String& text);
