// Picture values: a picture travels as a string holding its graphic's stream
// bytes, one byte per character, as blob fields hold binary data. The graphic
// classes a picture editor may name are registered here (bitmap, icon,
// metafile, JPEG image).
#pragma once

#include "framework/rtl/variant.h"
#include "framework/vcl/picture.h"

// The registered classes in their order; filled on first use.
const std::vector<TGraphicClass>& RegisteredGraphicClasses();
// Adds a class unless present.
void RegisterGraphicClass(TGraphicClass AGraphicClass);
// The registered class of that name (any letter case), or nil.
TGraphicClass FindGraphicClass(const String& AName);

// Empty when the picture has no graphic or an empty one.
bool PictureHasNoGraphic(TPicture* APicture);
// The graphic's stream bytes as a picture value; Null for an empty picture.
Variant PictureToBlobValue(TPicture* APicture);

// What became of a value loaded into a picture.
struct TqxPictureLoadResult {
    bool Loaded = true;  // false: the value was no picture of the class
    String ErrorText;    // why, naming the position in the value
};

// Loads a picture value: not a string or empty: no picture. The 8-byte header of
// a graphic field (count 1, type 0x0100, the size of the rest) is skipped when
// it matches the value; a class loads its own format, without one the bytes are
// read as a bitmap. A value the class cannot read leaves the picture empty and
// says why: the caller keeps the value itself.
TqxPictureLoadResult LoadPictureFromBlobValue(TPicture* APicture, TGraphicClass AGraphicClass, const Variant& AValue);
