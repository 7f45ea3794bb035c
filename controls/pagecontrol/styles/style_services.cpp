/*
 * Supplies colours, outline regions, edge drawing and colour brightening for painting tabs. The
 * colours live in file-level variables that the start routine fills and plain getters hand out; a
 * palette notifier, alive between start and stop, has the scheme-dependent ones copied afresh.
 * Outlines are built up as parallel lists of points and line positions, which are then turned into
 * a region covering either the inside alone or the outline as well. The remaining helpers work on
 * their arguments and the canvas passed in, and keep no state here.
 */
#include "controls/pagecontrol/styles/style_services.h"

#include <algorithm>
#include <memory>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/themes.h"
#include "controls/pagecontrol/painter.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/colors.h"

namespace {

TColor lightButtonFaceColor = clBtnFace;
// Working copy of one row of kOneNoteColors. It starts out equal to the system colour row, so the
// getters have usable values even before the first refresh.
TColor oneNoteColors[6] = {clBtnShadow, clBtnShadow, clBtnShadow, 0x6A240A, clBtnFace, clBtnFace};

// Rows by Office 2003 scheme: system colours, blue, olive, silver. Entries 2
// and 4 are loaded but no style reads them.
const TColor kOneNoteColors[4][6] = {
    {clBtnShadow, clBtnShadow, clBtnShadow, 0x6A240A, clBtnFace, clBtnFace},
    {0x9C613B, 0x9A3500, 0x9A3500, 0x800000, 0xF1A675, 0xF1A675},
    {0x588060, 0x6B7760, 0x6B7760, 0x385D3F, 0x8CC2B0, 0x8CC2B0},
    {0x947C7C, 0x927476, 0x927476, 0x6F4B4B, 0xCEB9BA, 0xCEB9BA},
};

// Follows the system colours and the Office 2003 scheme.
class TqxPaletteChangedNotifier : public TqxSystemPaletteChangedNotifier {
    QV_CLASS(TqxPaletteChangedNotifier, TqxSystemPaletteChangedNotifier)
public:
    TqxPaletteChangedNotifier() : TqxSystemPaletteChangedNotifier(true) {}
    void NotifyPaletteChanged() override { RefreshOneNoteColors(); }
};

std::unique_ptr<TqxPaletteChangedNotifier> paletteNotifier;

void StartStyleServices() {
    // clBtnFace is a system colour index, so it has to be resolved to RGB before its channels can
    // be read and raised.
    const TColor face = ColorToRGB(clBtnFace);
    // Capped at 255 because RGB keeps only a byte of each channel: 240 becomes 255, where an
    // unchecked 260 would wrap to 4.
    auto raise = [](Integer AChannel) { return std::min(AChannel + 20, 255); };
    lightButtonFaceColor =
        static_cast<TColor>(RGB(raise(GetRValue(face)), raise(GetGValue(face)), raise(GetBValue(face))));
    RefreshOneNoteColors();
    paletteNotifier = std::make_unique<TqxPaletteChangedNotifier>();
}

// Ends the notifications at unit stop instead of leaving the notifier to static destruction.
void StopStyleServices() { paletteNotifier.reset(); }

}  // namespace

QV_DEFINE_CLASS(TqxPaletteChangedNotifier) {}

QV_UNIT(kUnitPageControl + 10, PageControlStyleServices, StartStyleServices, StopStyleServices);

TColor LightButtonFaceColor() { return lightButtonFaceColor; }
TColor OneNoteColor0() { return oneNoteColors[0]; }
TColor OneNoteColor1() { return oneNoteColors[1]; }
TColor OneNoteColor3() { return oneNoteColors[3]; }
TColor OneNoteColor5() { return oneNoteColors[5]; }

void RefreshOneNoteColors() {
    // Scheme values above 3 fall back to the last row, which keeps the index inside the table.
    const Byte scheme = std::min<Byte>(GetOffice11Scheme(), 3);
    std::copy(std::begin(kOneNoteColors[scheme]), std::end(kOneNoteColors[scheme]), oneNoteColors);
}

TRect ControlBoundsRect(Integer AWidth, Integer AHeight) { return TRect(0, 0, AWidth, AHeight); }

// AOffsets is taken by value, so turning it to suit APosition leaves the caller's offsets alone.
// The turned offsets are then taken off R.
TRect RectLessRotated(const TRect& R, TRect AOffsets, TTabPosition APosition) {
    TqxPCCustomPainter::RotateRect(AOffsets, APosition);
    TRect result = R;
    return qxRectContent(result, AOffsets);
}

Integer TabLookAndFeelPainterStyle(TqxLookAndFeel* ALookAndFeel) {
    const TqxCustomLookAndFeelPainterClass painter = ALookAndFeel->PainterForThemeClasses(qdThemeClassBit(totTab));
    const auto* ops = painter.ClassOps();
    // Without class operations for the tab theme class, the answer is the standard style.
    return ops ? ops->PainterStyle() : qxpsStandard;
}

// Appends to both lists in one call because CreateOutlineRegion pairs them by index: line k joins
// points k and k + 1. A complete open chain therefore has one point more than it has lines.
void AddOutlinePoints(TPoints& APoints, std::initializer_list<TPoint> ANewPoints, TLinePositions& ALines,
                      std::initializer_list<TLinePosition> ANewLines) {
    APoints.insert(APoints.end(), ANewPoints);
    ALines.insert(ALines.end(), ANewLines);
}

bool OutlineHasLine(TLinePosition ALine, const TLinePositions& ALines) {
    return std::find(ALines.begin(), ALines.end(), ALine) != ALines.end();
}

// Works on a copy of the points, so the same outline can still be drawn afterwards. A polygon
// region leaves out the pixels on its right and bottom edges. The interior therefore needs only
// its left and top sides moved in by one, and the full shape only its right and bottom sides moved
// out by one. For a square from 0 to 10 the interior covers 1 to 9 and the full shape 0 to 10.
// Points must run clockwise on screen, since each case treats p as the line's start and q as its
// end.
TqxRegion* CreateOutlineRegion(const TPoints& APoints, const TLinePositions& ALines, bool AInterior) {
    TPoints points = APoints;
    auto has = [&](TLinePosition ALine) { return OutlineHasLine(ALine, ALines); };
    // Neighbouring lines share a point, so p may already carry the shift made for the previous
    // line. The has() tests make the two shifts add up correctly.
    for (size_t k = 0; k < ALines.size() && k + 1 < points.size(); ++k) {
        TPoint& p = points[k];
        TPoint& q = points[k + 1];
        if (AInterior) {
            switch (ALines[k]) {
            case lpL:
                ++p.X;
                ++q.X;
                if (has(lpLB)) ++p.Y;
                if (has(lpLT)) --q.Y;
                break;
            // With a left side before it and a top side after it, the corner (0,3)-(3,0) ends as
            // (1,3)-(3,1). The left side moves the first point to (1,2) and this case brings it
            // back to (1,3); the second goes to (4,0) here and the top side then makes it (3,1).
            // Where a neighbouring side is absent, the end is shifted across that side instead, so
            // the diagonal still moves by one.
            case lpLT:
                if (has(lpL))
                    ++p.Y;
                else
                    ++p.X;
                if (has(lpT))
                    ++q.X;
                else
                    ++q.Y;
                break;
            case lpT:
                ++p.Y;
                ++q.Y;
                if (has(lpLT)) --p.X;
                if (has(lpRT)) ++q.X;
                break;
            case lpLB:
                if (has(lpB))
                    ++p.X;
                else
                    --p.Y;
                if (has(lpL))
                    --q.Y;
                else
                    ++q.X;
                break;
            default: break;
            }
        } else {
            // Mirror image of the interior cases: right and bottom lines move outwards, with the
            // same cancelling at the diagonals.
            switch (ALines[k]) {
            case lpRT:
                if (has(lpT))
                    ++p.X;
                else
                    --p.Y;
                if (has(lpR))
                    --q.Y;
                else
                    ++q.X;
                break;
            case lpR:
                ++p.X;
                ++q.X;
                if (has(lpRT)) ++p.Y;
                if (has(lpRB)) --q.Y;
                break;
            case lpRB:
                if (has(lpR))
                    ++p.Y;
                else
                    ++p.X;
                if (has(lpB))
                    ++q.X;
                else
                    ++q.Y;
                break;
            case lpB:
                ++p.Y;
                ++q.Y;
                if (has(lpRB)) --p.X;
                if (has(lpLB)) ++q.X;
                break;
            default: break;
            }
        }
    }
    HRGN region =
        CreatePolygonRgn(reinterpret_cast<const POINT*>(points.data()), static_cast<int>(points.size()), WINDING);
    return new TqxRegion(region);
}

// Draws the sides in the order given and shrinks R past each one, so an earlier side owns the
// shared corner. With R at 0,0,10,10 and left then top, the left line starts at (0,0), the top
// line at (1,0), and R ends as 1,1,10,10.
void DrawRectLines(TqxCanvas* ACanvas, TRect& R, std::initializer_list<Integer> ASides, bool AExcludeFromClip,
                   std::initializer_list<TColor> AColors) {
    const TRect original = R;
    auto color = AColors.begin();
    for (Integer side : ASides) {
        // Colours are used up side by side; once they run out, the pen keeps its last colour. An
        // empty list draws with the pen as it was.
        if (color != AColors.end()) ACanvas->GetPen()->SetColor(*color++);
        TPoint line[2];
        switch (side) {
        case qxSideLeft:
            line[0] = TPoint(R.Left, R.Top);
            line[1] = TPoint(R.Left, R.Bottom);
            ++R.Left;
            break;
        case qxSideTop:
            line[0] = TPoint(R.Left, R.Top);
            line[1] = TPoint(R.Right, R.Top);
            ++R.Top;
            break;
        case qxSideRight:
            line[0] = TPoint(R.Right - 1, R.Top);
            line[1] = TPoint(R.Right - 1, R.Bottom);
            --R.Right;
            break;
        case qxSideBottom:
            line[0] = TPoint(R.Left, R.Bottom - 1);
            line[1] = TPoint(R.Right, R.Bottom - 1);
            --R.Bottom;
            break;
        default: continue;
        }
        ACanvas->Polyline(line);
    }
    // The band is the original rectangle less what remains of R, that is, just the drawn edges.
    // Taking it out of the clip region keeps later painting from covering them.
    if (AExcludeFromClip) {
        auto band = std::make_unique<TqxRegion>(original);
        band->Combine(new TqxRegion(R), rcmSubtract);
        // release() gives up ownership here, so the region must not be used or freed after this
        // call.
        ACanvas->SetClipRegion(band.release(), rcmSubtract);
    }
}

// Converts to hue in degrees and saturation and value in percent, scales the value by APercent and
// converts back, so hue and saturation survive apart from rounding. RGB(100,50,0) with 50 has hue
// 30 and full saturation, and comes out at about RGB(150,75,0). Black stays black whatever the
// percentage.
TColor BrightenColor(TColor AColor, Integer APercent) {
    const COLORREF rgb = ColorToRGB(AColor);
    const long double r = GetRValue(rgb);
    const long double g = GetGValue(rgb);
    const long double b = GetBValue(rgb);
    const long double maxValue = std::max({r, g, b});
    const long double minValue = std::min({r, g, b});
    long double v = maxValue * 100 / 255;
    const long double s = maxValue == 0 ? 0 : 100 - minValue * 100 / maxValue;
    long double h = 0;
    // Greys have no hue, and d would be zero as a divisor. Hue 0 serves for them, since equal hi
    // and lo give three equal channels below.
    if (s != 0) {
        const long double d = maxValue - minValue;
        if (maxValue == r)
            h = (g - b) * 60 / d;
        else if (maxValue == g)
            h = (b - r) * 60 / d + 120;
        else
            h = (r - g) * 60 / d + 240;
        if (h < 0) h += 360;
    }
    // The cap at 100 keeps hi within 255, so the byte casts at the end cannot wrap for bright
    // colours.
    v = std::min<long double>((APercent + 100) * v / 100, 100);
    if (v == 0) return static_cast<TColor>(RGB(0, 0, 0));
    const long double hi = v * 255 / 100;
    const long double lo = hi * (100 - s) / 100;
    const long double d = hi - lo;
    long double cr, cg, cb;
    // Each 60 degree sector holds one channel at hi and one at lo while the third moves linearly
    // between them.
    if (h <= 60) {
        cr = hi, cg = lo + d * h / 60, cb = lo;
    } else if (h <= 120) {
        cr = hi + d * (60 - h) / 60, cg = hi, cb = lo;
    } else if (h <= 180) {
        cr = lo, cg = hi, cb = lo + d * (h - 120) / 60;
    } else if (h <= 240) {
        cr = lo, cg = hi + d * (180 - h) / 60, cb = hi;
    } else if (h <= 300) {
        cr = lo + d * (h - 240) / 60, cg = lo, cb = hi;
    } else {
        cr = hi, cg = lo, cb = hi + d * (300 - h) / 60;
    }
    return static_cast<TColor>(RGB(static_cast<Byte>(static_cast<int>(cr)), static_cast<Byte>(static_cast<int>(cg)),
                                   static_cast<Byte>(static_cast<int>(cb))));
}
