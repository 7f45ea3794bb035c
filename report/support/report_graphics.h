// Image routines of the report engine: cutting a strip of button images into
// image lists, drawing a bitmap with its transparent colour left out, and
// drawing any graphic stretched into a rectangle of a screen, metafile or
// printer canvas.
#pragma once

#include "framework/rtl/system.h"
#include "framework/vcl/geometry.h"

class TBitmap;
class TCanvas;
class TGraphic;
class TImageList;

// Adds the Width x Height tiles of Strip to List, left to right and row by row,
// each masked by its own transparent colour; tiles cut off by the strip's edge
// are left out. With GreyList the tiles alternate: one to List, the next, its
// pure white turned light grey (224, 224, 224), to GreyList.
void CutImages(TBitmap* Strip, Integer Width, Integer Height, TImageList* GreyList, TImageList* List);

// Draws Bitmap at (X, Y) without the pixels of its transparent colour; nothing
// for nil or an empty bitmap.
void DrawTransparent(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap);

// Stretches Graphic into Rect: a metafile directly; anything else first drawn
// onto a 32-bit bitmap of its own size, which is stretched as a device-independent
// bitmap (what printers take), colour on colour unless it is a monochrome bitmap.
void DrawGraphic(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic);
