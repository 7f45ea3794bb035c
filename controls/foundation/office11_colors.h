// The Office 2003 colours: a set that follows the visual style (fixed colours for
// the blue, olive and silver variants of the Luna style, colours mixed from the
// system colours otherwise), rebuilt when the system colours change; the colour
// mixing and gradient routines; the expand-button bitmaps.
//     FillTwoColorGradient(dc, r, Office11GradientBeginColor(), Office11GradientEndColor(), false);
#pragma once

#include "framework/rtl/win32.h"

#include <array>

#include "framework/rtl/system.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/geometry.h"

class TBitmap;

// Schemes: 0 mixed from the system colours, 1 blue, 2 olive, 3 silver.
constexpr Byte qxOffice11SchemeSystem = 0;
constexpr Byte qxOffice11SchemeBlue = 1;
constexpr Byte qxOffice11SchemeOlive = 2;
constexpr Byte qxOffice11SchemeSilver = 3;

// The set by entry number (as $BBGGRR values); the entries nothing here draws
// with hold clNone.
constexpr int qxOffice11ColorCount = 49;
using TqxOffice11Colors = std::array<TColor, qxOffice11ColorCount>;

// One built set: the numbered entries and the two colours no entry holds.
struct TqxOffice11ColorSet {
    TqxOffice11Colors Colors{};
    TColor HighlightEdgeColor = clNone;
    TColor MidShadowColor = clNone;
};

// The scheme of a visual style by its file and colour-variant names.
Byte Office11SchemeOfTheme(const String& AFileName, const String& AColorName);
// The scheme of the current visual style (0 when styles are off or the query fails).
Byte DetectOffice11Scheme();
// The set of a scheme; scheme 0 from the current system colours.
TqxOffice11ColorSet Office11ColorSetOf(Byte AScheme);

// The scheme of the last rebuild.
Byte GetOffice11Scheme();
// Visual styles were active and the scheme not 0 at the last rebuild.
bool Office11SchemeColorsInUse();
// Counted: the first builds the set and loads the expand-button bitmaps.
void CreateOffice11Colors();
// Rebuilds the set; reloads the bitmaps while the set is in use.
void RefreshOffice11Colors();
// The last release frees the bitmaps.
void ReleaseOffice11Colors();
Integer Office11ColorsUsageCount();

const TqxOffice11Colors& Office11Colors();
TColor Office11FaceColor();
TColor Office11FaceLightColor();
TColor Office11GradientBeginColor();
TColor Office11GradientEndColor();
TColor Office11DarkLineColor();
TColor Office11LightLineColor();
TColor Office11ShadowColor();
TColor Office11HighlightEdgeColor();
TColor Office11ControlBorderColor();
TColor Office11ThinFrameColor();
TColor Office11SelectedFrameColor();
TColor Office11HotColor1();
TColor Office11HotColor2();
TColor Office11PressedColor1();
TColor Office11PressedColor2();
TColor Office11TextColor();
TColor Office11DisabledTextColor();
TColor Office11SecondFaceColor();
TColor Office11SelectionColor();
TColor Office11HeaderFaceColor();
TColor Office11MidShadowColor();

// The 11 x 11 expand button showing a minus (AExpanded) or a plus; nullptr while
// no set is in use. Its corners are blended with the background before drawing.
TBitmap* Office11ExpandButtonBitmap(bool AExpanded);
// The colours the expand button's corners are blended from: the top-left one and the other three.
constexpr TColor qxOffice11ExpandCornerColor1 = 0xBFAE9E;  // RGB(158, 174, 191)
constexpr TColor qxOffice11ExpandCornerColor2 = 0x5F462E;  // RGB(46, 70, 95)

// APercent of AColor1 and the rest of AColor2 per channel, then the nearest
// colour the screen shows.
TColor MixColors(TColor AColor1, TColor AColor2, Integer APercent);
// Each channel times APercent / 100, rounded (halves to even), at most 255.
TColor ScaleColor(TColor AColor, Integer APercent);
// R in at most 256 bands from AColor1 to AColor2, left to right when AHorizontal,
// else top to bottom; one solid fill when both are the same colour.
void FillTwoColorGradient(HDC DC, const TRect& R, TColor AColor1, TColor AColor2, bool AHorizontal);
// R filled with a solid brush of the colour.
void FillRectSolid(HDC DC, const TRect& R, TColor AColor);
