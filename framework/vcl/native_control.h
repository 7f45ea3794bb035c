// Helpers shared by the controls that wrap a native window class.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/vcl/canvas.h"
#include "framework/vcl/geometry.h"

// A three-dimensional frame of Width pixels inside Rect, which shrinks by it.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);
