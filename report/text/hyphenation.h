// Breaking a Russian word at the end of a line with a hyphen, and spreading
// pixel corrections evenly over the characters of a line. Letters are told by
// their byte in the ANSI code page (the system's unless given): only where it
// is Windows-1251 does a word break.
#pragma once

#include <vector>

#include "framework/rtl/system.h"

// The 1-based positions after which the upper-case Word may break, ascending;
// none for words of fewer than 4 characters.
std::vector<Integer> HyphenPositions(const String& Word, unsigned CodePage = 0);

// True when Text has two characters or more and one of them is a vowel.
bool HasVowel(const String& Text, unsigned CodePage = 0);

// The front of the word that starts at S in Line and overflows at I (Line's
// first N characters count) that stays on the line before a hyphen, or empty
// when it cannot break in the room left. Positions are 1-based.
String HyphenPart(const String& Line, Integer S, Integer I, Integer N, unsigned CodePage = 0);

// Adds C to D of the slots A..B (1-based) of Values, spread evenly over the
// range; nothing for D <= 0 or an empty range. D is at most the slot count.
void DistributeExtra(std::vector<Integer>& Values, Integer A, Integer B, Integer C, Integer D);
