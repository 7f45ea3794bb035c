// Checks of metafile data before the platform's metafile player sees it.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/rtl/system.h"

// Where checked data came from, for the refusal: the file's name ("" for a stream that is
// none), the position of the data's first byte in it, and what part of the file the data
// is ("" for the metafile itself, else ending in ", at its ").
struct TMetafileOrigin {
    String File;
    Int64 Start = 0;
    String Part;
};

// What a real device or picture has. The player scales every record by the reference
// device's millimetres per pixel and the frame, and widens every line by its pen: beyond
// these, drawing one line takes seconds, and at 2,000,000,000 it does not end. A picture
// (a device's surface, its bounds, a pen) is at most this many pixels or logical units each
// way: a sheet of 1 m at 2,400 dots per inch is 94,488.
constexpr Int64 kLargestPicturePixels = 100000;
// A device has at least a pixel per millimetre (25.4 dots per inch), so at most as many
// millimetres as pixels; a frame (hundredths of a millimetre) is no larger than that.
constexpr Int64 kLargestFrameUnits = kLargestPicturePixels * 100;

// Each raises EInvalidGraphic "Metafile is not valid: <file>, byte <n>: <reason>" unless the
// data's whole record chain holds together: the header's sizes and counts agree with the
// records, the sizes the player scales by lie within a real device's and picture's, every
// record lies inside the data with room for its header and for the counts and offsets it
// declares, every object index it names lies inside the header's object table, no pen is
// wider than a picture, and the end record comes last.
void CheckEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin);
void CheckWindowsMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin);  // after any placeable header
// The enhanced metafile that comments from a checked Windows metafile's first record on
// carry, which the platform plays instead of the records; empty when there is none. Raises
// as above unless every chunk lies inside its comment and they add up to the size given.
// The result is not checked yet.
std::vector<Byte> CarriedEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin);

// Raises EInvalidGraphic naming the origin and the byte `At` of the data.
[[noreturn]] void RefuseMetafile(const TMetafileOrigin& Origin, Int64 At, const String& Reason);
