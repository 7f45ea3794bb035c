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
// one past; and the scales of blt source transforms, with tiny and huge floats.
std::vector<TField> EnhancedRangeFields(const std::string& bytes);
// A record turned into another of the table whose fixed part it holds, a run that ends
// its record grown by copies of its last item, or a blt's source scaled down and its
// rectangle grown to the edge of what the source check allows.
void ReshapeEnhanced(TRandom& r, std::string& bytes);
void ReshapeWindows(TRandom& r, std::string& bytes);

}  // namespace fuzz
