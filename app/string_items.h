// Items of a string list reached through a published object property. Kept in
// a unit of its own: the string list header and the event header cannot yet be
// included together.
#pragma once

#include "framework/rtl/system.h"

#include <functional>

class TObject;

// Replaces items 0 to last-1 (all when last is negative) of the object, when it
// is a string list, by what `relabel` (index, current text) gives.
void RelabelStringItems(TObject* items, Integer last,
                        const std::function<String(Integer index, const String& text)>& relabel);
