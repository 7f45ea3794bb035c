// Checks of metafile data before the platform's metafile player sees it.
#pragma once

#include <cstddef>

#include "framework/rtl/system.h"

// Each raises EInvalidGraphic "Metafile is not valid" unless the data's whole record
// chain holds together: the header's sizes and counts agree with the records, every
// record lies inside the data with room for its header and for the counts and
// offsets it declares, every object index it names lies inside the header's object
// table, and the end record comes last.
void CheckEnhancedMetafile(const Byte* data, size_t size);
void CheckWindowsMetafile(const Byte* data, size_t size);  // after any placeable header

// Raises EInvalidGraphic "Metafile is not valid".
[[noreturn]] void RaiseInvalidMetafile();
