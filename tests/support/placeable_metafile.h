// A placeable Windows metafile built byte by byte, for the picture reader's tests and the
// fuzz driver's samples.
#pragma once

#include "framework/rtl/win32.h"

#include <string>
#include <vector>

namespace qvtest {

// The records (each: its size in words, its function, then 2-byte parameters) and an end
// record, under a metafile header of a table of objects entries, placed as side x side units
// at inch units an inch; the metafile header at byte 22, the first record at 40.
std::string PlaceableMetafileOf(const std::vector<std::string>& records, WORD objects, SHORT side, WORD inch);

}  // namespace qvtest
