// What the tab styles share: outline regions of shaped tabs (points and the
// side each segment forms), one-pixel lines along chosen sides of a rectangle,
// brightening a colour in hue, saturation and brightness, the light button
// face and the OneNote colours that follow the Office 2003 scheme.
#pragma once

#include <initializer_list>
#include <vector>

#include "controls/foundation/canvas.h"
#include "framework/vcl/geometry.h"
#include "framework/vcl/graphics.h"
#include "framework/vcl/page_control.h"

class TqxLookAndFeel;

// The side of a shape a segment of an outline forms.
enum TLinePosition : Byte { lpL, lpLT, lpT, lpRT, lpR, lpRB, lpB, lpLB };
using TPoints = std::vector<TPoint>;
using TLinePositions = std::vector<TLinePosition>;

void AddOutlinePoints(TPoints& APoints, std::initializer_list<TPoint> ANewPoints, TLinePositions& ALines,
                      std::initializer_list<TLinePosition> ANewLines);
bool OutlineHasLine(TLinePosition ALine, const TLinePositions& ALines);
// The polygon of the outline with (AInterior False) or without its outline pixels; the caller's.
TqxRegion* CreateOutlineRegion(const TPoints& APoints, const TLinePositions& ALines, bool AInterior);

// Sides of DrawRectLines.
constexpr Integer qxSideLeft = 0;
constexpr Integer qxSideTop = 1;
constexpr Integer qxSideRight = 2;
constexpr Integer qxSideBottom = 3;
// One-pixel lines along the sides in turn, each side then moving inward; R is returned shrunk.
void DrawRectLines(TqxCanvas* ACanvas, TRect& R, std::initializer_list<Integer> ASides, bool AExcludeFromClip,
                   std::initializer_list<TColor> AColors);

// Whether tabs on that side stand on end (left and right).
inline bool SideStrip(TTabPosition APosition) { return APosition == tpLeft || APosition == tpRight; }

// The colour with its brightness raised by APercent (limited to full brightness).
TColor BrightenColor(TColor AColor, Integer APercent);

// clBtnFace with each channel raised by 20, computed at start-up.
TColor LightButtonFaceColor();
TColor OneNoteColor0();
TColor OneNoteColor1();
TColor OneNoteColor3();
TColor OneNoteColor5();
// Loads the OneNote colours of the current Office 2003 scheme.
void RefreshOneNoteColors();

// The control's bounds (0, 0, Width, Height).
TRect ControlBoundsRect(Integer AWidth, Integer AHeight);
// R less offsets given in the tab-position frame (the strip along the top), turned to APosition.
TRect RectLessRotated(const TRect& R, TRect AOffsets, TTabPosition APosition);
// The painter style of the look-and-feel painter chosen for the theme class "Tab".
Integer TabLookAndFeelPainterStyle(TqxLookAndFeel* ALookAndFeel);
