// Metafile samples and aims made from the reader's own layout and range tables.
#pragma once

#include <string>
#include <vector>

#include "tests/fuzz/inputs.h"

namespace fuzz {

// Enhanced metafiles holding every record type the reader plays, with fields in range
// and bitmaps of each header and compression; the drawing records also inside paths.
std::vector<std::string> EnhancedSamples();
// Windows metafiles holding every record type the reader converts, and its bitmap
// records with every header (40 and 12 bytes) and compression.
std::vector<std::string> WindowsSamples();
// The record types of the reader's table that no sample holds, by number.
std::vector<std::string> MissingRecordTypes(const std::vector<std::string>& samples, bool enhanced);

// The fields of the range table's rows, each with its edges: low and high, one inside,
// one past; the scales of blt source transforms, with tiny and huge floats; every field of
// every bitmap header a record carries and its colours' usage; each glyph's step of text.
std::vector<TField> EnhancedRangeFields(const std::string& bytes);
// The fields of a Windows metafile's placeable frame and of every bitmap header its records
// carry, each with the values beside those a platform takes.
std::vector<TField> WindowsRangeFields(const std::string& bytes);
// A record turned into another of the table whose fixed part it holds, a run that ends
// its record grown by copies of its last item, a blt's source scaled down and its
// rectangle grown to the edge of what the source check allows, or a shape made a pixel thin
// and as long as a frame of 1,000 pixels (a gradient's repeated up to 300,000 times);
// a placeable frame a few units across one way at many units an inch.
void ReshapeEnhanced(TRandom& r, std::string& bytes);
void ReshapeWindows(TRandom& r, std::string& bytes);

}  // namespace fuzz
