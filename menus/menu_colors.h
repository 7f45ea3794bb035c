// Colour arithmetic of the menu styler: lighter, darker and grey shades of a
// colour, and greyed or lightened copies of a glyph.
#pragma once

#include <initializer_list>

#include "framework/vcl/graphics.h"

class TBitmap;

// Each channel moves Percent (at most 100) of its way to 255, rounded to even.
TColor LightenColor(TColor Color, Integer Percent);
// Red and blue lose Amount, green Amount - 2, each kept within 0 to 255.
TColor DarkenColor(TColor Color, Integer Amount);
// The grey of the channels' mean plus Amount, at most 240.
TColor GrayColor(TColor Color, Integer Amount);
// Each channel the sum of the colours' channel divided by their number.
TColor AverageColor(std::initializer_list<TColor> Colors);
// Every pixel replaced by its GrayColor / LightenColor.
void GrayBitmap(TBitmap* Bitmap, Integer Amount);
void DimBitmap(TBitmap* Bitmap, Integer Percent);
