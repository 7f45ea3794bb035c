// Links handed to the shell: which ones it may open, and opening them.
#pragma once

#include "framework/rtl/strings.h"

// The scheme at the start of AText ("name:" with a letter first, then letters,
// digits, "+", "-" or "."), lower-cased; empty when there is none.
String LinkScheme(const String& AText);

// Whether the shell may open the link: an http, https or mailto link, any
// case, so that text from elsewhere cannot start programs or documents.
bool IsOpenableLink(const String& ALink);

// Hands the link to the shell's "open" with the given show state.
void OpenLinkInShell(const String& ALink, int AShowCommand);
