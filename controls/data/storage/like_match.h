// LIKE patterns of the filter operators: a multi wildcard matches any run of
// characters, a single wildcard one character; the wildcards are the filter
// criteria's own. An escape character makes the next character literal.
#pragma once

#include "framework/rtl/system.h"

// An escape of 0 means none. A multi wildcard followed by more pattern needs
// at least one text character after it ("a%%" does not match "a"); the last
// pattern character being a multi wildcard matches whatever remains. Runs in
// time bounded by pattern length times text length.
bool MatchesLikePattern(const wchar_t* AText, Integer ATextLength, const wchar_t* APattern, Integer APatternLength,
                        wchar_t AMultiWildcard, wchar_t ASingleWildcard, wchar_t AEscape);
bool MatchesLikeText(const String& AText, const String& APattern, wchar_t AMultiWildcard, wchar_t ASingleWildcard);
// Every run of two or more AWildcard becomes one.
void CollapseWildcardRuns(String& APattern, wchar_t AWildcard);
// Collapses runs, then deletes a leading (adds 2) and a trailing (adds 1)
// wildcard; a pattern of fewer than two characters gives 0.
Integer StripEdgeWildcards(String& APattern, wchar_t AWildcard);
