/*
 * Folds and compares names, with the ASCII routines where the text permits and the locale's
 * otherwise.
 */
#include "script/core/names.h"

#include "framework/rtl/strings.h"

bool IsAscii(const String& text) {
    for (const WideChar ch : text) {
        if (ch >= 0x80) return false;
    }
    return true;
}

String NameKey(const String& name) { return IsAscii(name) ? UpperCase(name) : AnsiUpperCase(name); }

String NameLower(const String& name) { return IsAscii(name) ? LowerCase(name) : AnsiLowerCase(name); }

bool NamesEqual(const String& left, const String& right) {
    // One non-ASCII side is enough to need the locale's mapping.
    if (IsAscii(left) && IsAscii(right)) return SameText(left, right);
    return AnsiSameText(left, right);
}
