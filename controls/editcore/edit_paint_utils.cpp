// The editors' drawing primitives: solid fills and one-pixel lines, arrows,
// ellipsis dots, the container shadow, text-flag conversion, hot-key prefixes,
// logical fonts, highlight colours, glyphs, image-list images and the parent's
// background behind a control.
#include "controls/editcore/edit_paint_utils.h"

#include <algorithm>

#include "controls/editcore/container.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/foundation/native_painter.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/office11_painter.h"
#include "framework/rtl/os_version.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/controls.h"

// Fills and lines ------------------------------------------------------------------

void FillRectSolid(TqxCanvas* ACanvas, const TRect& R, TColor AColor) {
    // The brush belongs to the shared cache, so it is neither deleted here nor selected into the
    // device context; FillRect takes it as an argument.
    FillDCRect(ACanvas->GetHandle(), R, GetSolidBrush(AColor));
}

void FillDCRect(HDC DC, const TRect& R, HBRUSH ABrush) { FillRect(DC, R.AsRect(), ABrush); }

// Covers the frame with four strips that don't overlap: left and right take R's full height, top
// and bottom fill the gap between them. With R (0, 0, 10, 10) and AInner (2, 3, 8, 9) they are x
// 0-2, x 8-10, and for x 2-8 the rows 0-3 and 9-10. AInner is expected to lie inside R, since its
// edges are used unclipped.
void FillRectAround(TqxCanvas* ACanvas, const TRect& R, const TRect& AInner, HBRUSH ABrush) {
    if (R.IsEmpty() || R == AInner) return;
    const HDC dc = ACanvas->GetHandle();
    // An empty AInner leaves nothing to spare, so R is filled whole and the strips are not
    // computed from meaningless edges.
    if (AInner.IsEmpty()) {
        FillDCRect(dc, R, ABrush);
        return;
    }
    FillDCRect(dc, TRect(R.Left, R.Top, AInner.Left, R.Bottom), ABrush);
    FillDCRect(dc, TRect(AInner.Left, R.Top, AInner.Right, AInner.Top), ABrush);
    FillDCRect(dc, TRect(AInner.Right, R.Top, R.Right, R.Bottom), ABrush);
    FillDCRect(dc, TRect(AInner.Left, AInner.Bottom, AInner.Right, R.Bottom), ABrush);
}

void DrawPolylineInclusive(TqxCanvas* ACanvas, std::span<const TPoint> APoints, Integer ALastIndex, TColor AColor,
                           bool AUseBrush) {
    // An index outside the span, which includes any index into an empty span, draws nothing. Index
    // 0 is valid and gives a single pixel.
    if (ALastIndex < 0 || ALastIndex >= static_cast<Integer>(APoints.size())) return;
    const std::span<const TPoint> points = APoints.first(static_cast<size_t>(ALastIndex) + 1);
    const TPoint last = points.back();
    if (AUseBrush) {
        const HDC dc = ACanvas->GetHandle();
        const HBRUSH brush = GetSolidBrush(AColor);
        // Each fill covers its segment's start point but not its end, which the next segment or
        // the final one-pixel fill supplies. Every corner is thus painted once.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const TPoint a = points[i];
            const TPoint b = points[i + 1];
            TRect r;
            // Rectangles exclude their right and bottom edges, so a segment running backwards is
            // shifted by one to keep its start and drop its end. From x 2 to 6 the fill is 2-6
            // (pixels 2 to 5); from 6 to 2 it is 3-7 (pixels 3 to 6). The other branch takes only
            // a.X, hence the need for axis-parallel segments.
            if (a.Y == b.Y)
                r = a.X <= b.X ? TRect(a.X, a.Y, b.X, a.Y + 1) : TRect(b.X + 1, a.Y, a.X + 1, a.Y + 1);
            else
                r = a.Y <= b.Y ? TRect(a.X, a.Y, a.X + 1, b.Y) : TRect(a.X, b.Y + 1, a.X + 1, a.Y + 1);
            FillDCRect(dc, r, brush);
        }
        FillDCRect(dc, TRect(last.X, last.Y, last.X + 1, last.Y + 1), brush);
        return;
    }
    // This path changes the canvas pen and leaves it in AColor; the brush path above doesn't touch
    // the pen.
    ACanvas->GetPen()->SetColor(AColor);
    ACanvas->Polyline(points);
    // GDI leaves out the last pixel of a polyline, so it is set separately.
    ACanvas->SetPixel(last.X, last.Y, AColor);
}

void DrawRectSides(TqxCanvas* ACanvas, TRect& R, TqxBorders ASides, TColor AColor) {
    // Taken before R shrinks, so the right and bottom lines stay on the original edges whatever
    // sides were drawn earlier. With R (0, 0, 10, 8) and all four sides, x2 is 9, y2 is 7, and R
    // ends as (1, 1, 9, 7).
    const Integer x2 = R.Right - 1;
    const Integer y2 = R.Bottom - 1;
    auto line = [&](TPoint a, TPoint b) {
        const TPoint points[] = {a, b};
        DrawPolylineInclusive(ACanvas, points, 1, AColor);
    };
    if (ASides.Contains(bLeft)) {
        line(TPoint(R.Left, R.Top), TPoint(R.Left, y2));
        ++R.Left;
    }
    if (ASides.Contains(bRight)) {
        line(TPoint(x2, R.Top), TPoint(x2, y2));
        --R.Right;
    }
    if (ASides.Contains(bTop)) {
        line(TPoint(R.Left, R.Top), TPoint(x2, R.Top));
        ++R.Top;
    }
    if (ASides.Contains(bBottom)) {
        line(TPoint(R.Left, y2), TPoint(x2, y2));
        --R.Bottom;
    }
}

// Derives the arrow from the shorter side of ASize. The longer arrow side is kept odd so that it
// can narrow by two pixels a row to a one-pixel tip: for 15 x 17, m is 15, w is 7 and h is 4,
// matching rows of 7, 5, 3 and 1. Sideways arrows swap the two. Even a zero size gives 1 x 1.
void ArrowDimensions(const TSize& ASize, Integer ADirection, TSize& AResult) {
    const Integer m = std::min(ASize.cx, ASize.cy);
    Integer w = (m - 1) / 2;
    if (w % 2 == 0) ++w;
    const Integer h = w / 2 + 1;
    AResult = ADirection == 2 || ADirection == 3 ? TSize{h, w} : TSize{w, h};
}

// ASize is the number of rows from tip to base, and the base is 2 * ASize - 1 pixels long. The
// glyph is built from one-pixel fills, centred in R but not clipped to it; a double arrow puts the
// second directly after the first.
void DrawArrowGlyphs(TqxCanvas* ACanvas, Integer ASize, const TRect& R, Integer ADirection, bool ADouble, bool APressed,
                     TColor AColor) {
    if (ASize <= 0) return;
    const Integer count = ADouble ? 2 : 1;
    const bool vertical = ADirection == 0 || ADirection == 1;
    const Integer boxWidth = vertical ? 2 * ASize - 1 : count * ASize;
    const Integer boxHeight = vertical ? count * ASize : 2 * ASize - 1;
    // The division leaves an odd spare pixel on the right or bottom: a 7-pixel box in a width of
    // 16 starts at offset 4, with 5 pixels after it.
    Integer left = R.Left + (R.Width() - boxWidth) / 2;
    Integer top = R.Top + (R.Height() - boxHeight) / 2;
    // A pressed arrow moves one pixel right and down, as the face of a pushed button would.
    if (APressed) {
        ++left;
        ++top;
    }
    const HDC dc = ACanvas->GetHandle();
    const HBRUSH brush = GetSolidBrush(AColor);
    for (Integer n = 0; n < count; ++n) {
        for (Integer i = 0; i < ASize; ++i) {
            TRect line;
            // With ASize 4, an up arrow's rows span offsets 3-4, 2-5, 1-6 and 0-7 from left; the
            // down arrow runs through the same spans in reverse. Any direction other than 0, 1 or
            // 2 is drawn as right.
            switch (ADirection) {
            case 0: {  // up: a point first, each row one pixel longer at both ends
                const Integer y = top + n * ASize + i;
                line = TRect(left + ASize - 1 - i, y, left + ASize + i, y + 1);
                break;
            }
            case 1: {  // down: the full width first
                const Integer y = top + n * ASize + i;
                line = TRect(left + i, y, left + boxWidth - i, y + 1);
                break;
            }
            case 2: {  // left: a point at the middle first
                const Integer x = left + n * ASize + i;
                line = TRect(x, top + ASize - 1 - i, x + 1, top + ASize + i);
                break;
            }
            default: {  // right: the full height first
                const Integer x = left + n * ASize + i;
                line = TRect(x, top + i, x + 1, top + boxHeight - i);
                break;
            }
            }
            FillDCRect(dc, line, brush);
        }
    }
}

// X and Y are the top-left of the first dot. Dots are ASize squares two pixels apart, so the row
// is 3 * ASize + 4 wide: for size 2 they start at X, X + 4 and X + 8 and end at X + 10.
void DrawEditEllipsisDots(TqxCanvas* ACanvas, Integer X, Integer Y, Integer ASize, TColor AColor) {
    const HDC dc = ACanvas->GetHandle();
    const HBRUSH brush = GetSolidBrush(AColor);
    for (Integer i = 0; i < 3; ++i) {
        const Integer x = X + i * (ASize + 2);
        FillDCRect(dc, TRect(x, Y, x + ASize, Y + ASize), brush);
    }
}

// The null test must come first, as the other tests dereference the pointer.
bool IsBitmapDrawable(TBitmap* ABitmap) {
    return ABitmap && !ABitmap->Empty() && ABitmap->Width() >= 1 && ABitmap->Height() >= 1;
}

// The right strip owns the bottom-right corner, so the strips meet without overlapping: R (0, 0,
// 100, 20) gives (3, 20, 100, 23) and (100, 3, 103, 23). Each is excluded only after its fill, or
// the fill itself would be clipped away. The narrowed clip stays on the canvas for the caller to
// restore.
void DrawContainerShadow(TqxCanvas* ACanvas, const TRect& R) {
    const TRect bottom(R.Left + 3, R.Bottom, R.Right, R.Bottom + 3);
    const TRect right(R.Right, R.Top + 3, R.Right + 3, R.Bottom + 3);
    FillRectSolid(ACanvas, bottom, clBtnShadow);
    ACanvas->ExcludeClipRect(bottom);
    FillRectSolid(ACanvas, right, clBtnShadow);
    ACanvas->ExcludeClipRect(right);
}

TqxCustomLookAndFeelPainterClass PainterClassForKind(bool ANativeStyle, TqxLookAndFeelKind AKind) {
    // A native request without usable themes falls through to the painter of AKind.
    if (ANativeStyle && ThemeClassesUsable(0))
        return TqxCustomLookAndFeelPainterClass::Of<TqxWinXPLookAndFeelPainter>();
    switch (AKind) {
    case lfFlat: return TqxCustomLookAndFeelPainterClass::Of<TqxFlatLookAndFeelPainter>();
    case lfStandard: return TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>();
    case lfOffice11: return TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>();
    default: return TqxCustomLookAndFeelPainterClass::Of<TqxUltraFlatLookAndFeelPainter>();
    }
}

// Text flags, prefixes, fonts, colours -----------------------------------------

namespace {
// One row ties a text-output bit to its canvas flag, and both conversions below walk the same
// table, so a new row serves both directions.
struct TFlagPair {
    Integer TextOut;
    Integer Canvas;
};
constexpr TFlagPair kFlagPairs[] = {{0x1, qxAlignHCenter}, {0x2, qxAlignRight},  {0x10, qxAlignVCenter},
                                    {0x20, qxAlignBottom}, {0x100, qxWordBreak}, {0x200, qxSingleLine}};
}  // namespace

// Bits without a row in the table are dropped. For example 0x211 becomes qxAlignHCenter,
// qxAlignVCenter and qxSingleLine combined.
Integer MapTextOutFlagsToDT(Integer AFlags) {
    Integer result = 0;
    for (const TFlagPair& pair : kFlagPairs)
        if (AFlags & pair.TextOut) result |= pair.Canvas;
    return result;
}

Integer MapDTFlagsToTextOut(Integer AFlags) {
    Integer result = 0;
    for (const TFlagPair& pair : kFlagPairs)
        if (AFlags & pair.Canvas) result |= pair.TextOut;
    return result;
}

Integer DrawTextBiDiModeFlags(const TControl* AControl, Integer AFlags) {
    // Without a control there is no reading direction to apply, so the flags come back unchanged.
    if (!AControl || AControl->BiDiMode() == bdLeftToRight) return AFlags;
    if (AControl->BiDiMode() == bdRightToLeft) {
        // DT_LEFT is zero, so left alignment shows only as the absence of DT_RIGHT and DT_CENTER.
        // Clearing DT_RIGHT therefore means left, and setting it on uncentred text means right.
        if ((AFlags & DT_RIGHT) == DT_RIGHT)
            AFlags &= ~DT_RIGHT;
        else if ((AFlags & DT_CENTER) != DT_CENTER)
            AFlags |= DT_RIGHT;
    }
    return AFlags | DT_RTLREADING;
}

// AResult is cleared before S is read, so the two must be different strings. "&Save" gives "Save",
// "S&&P" gives "S&P" and "Save&" gives "Save_".
void StripHotKeyPrefixes(const String& S, String& AResult) {
    AResult.clear();
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] != L'&') {
            AResult += S[i];
            continue;
        }
        if (i + 1 == S.size()) {
            AResult += L'_';
            break;
        }
        // The character after the ampersand is copied without being examined, which is why a
        // doubled ampersand yields one instead of starting another prefix.
        AResult += S[++i];
    }
}

void SetCanvasLogFont(TqxCanvas* ACanvas, const LOGFONTW& ALogFont) {
    ACanvas->GetFont()->SetHandle(CreateFontIndirectW(&ALogFont));
}

void GetCanvasLogFont(TqxCanvas* ACanvas, LOGFONTW& ALogFont) {
    // Zeroed first, so the caller gets an empty structure rather than stale data if GetObjectW
    // fails.
    ALogFont = LOGFONTW{};
    GetObjectW(ACanvas->GetFont()->Handle(), sizeof(ALogFont), &ALogFont);
}

TColor HotLightColor() {
    // The hot-tracking colour exists on Windows 98/ME and 2000/XP; elsewhere plain blue.
    static const bool systemColor = [] {
        // If the version can't be read, the zeroed structure matches neither platform test and the
        // blue is used. The choice is made once per process, while the system colour is asked for
        // on each call.
        const OSVERSIONINFOW version = OSVersionInfo().value_or(OSVERSIONINFOW{});
        return (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMinorVersion > 0) ||
               (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 5);
    }();
    return systemColor ? SystemColor(COLOR_HOTLIGHT) : TColor(0xFF0000);
}

TColor GetEditBorderHighlightColor(bool AIsOffice11) {
    return AIsOffice11 ? Office11SelectedFrameColor() : clHighlight;
}

TColor GetEditButtonHighlightColor(bool APressed, bool AIsOffice11) {
    // A highlight is the painter's own face colour for a pressed or hot button, so it follows
    // whatever that painter draws.
    const TqxButtonState state = APressed ? qxbsPressed : qxbsHot;
    if (AIsOffice11)
        return TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>().ClassOps()->ButtonFaceColor(state);
    return TqxCustomLookAndFeelPainterClass::Of<TqxUltraFlatLookAndFeelPainter>().ClassOps()->ButtonFaceColor(state);
}

// Glyphs, images and the parent's background ----------------------------------------

void DrawGlyphBitmap(TqxCanvas* ACanvas, Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled, TColor ABackgroundColor,
                     TBitmap* ABackgroundBitmap) {
    DrawGlyphBitmap(ACanvas->Canvas(), X, Y, AGlyph, AEnabled, ABackgroundColor, ABackgroundBitmap);
}

void DrawGlyphBitmap(TCanvas* ACanvas, Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled, TColor ABackgroundColor,
                     TBitmap* ABackgroundBitmap) {
    // Null, empty or zero-sized glyphs draw nothing, and a given background bitmap is then not
    // copied to the canvas either.
    if (!IsBitmapDrawable(AGlyph)) return;
    const Integer w = AGlyph->Width(), h = AGlyph->Height();
    const TRect source(0, 0, w, h);
    if (!AEnabled) {
        // A temporary one-image list masks out the transparent colour, and drawing it with false
        // as the last argument gives the greyed look.
        TImageList images(nullptr, w, h);
        images.AddMasked(AGlyph, AGlyph->TransparentColor());
        if (ABackgroundBitmap) {
            // The glyph is drawn into the caller's bitmap, which stays changed afterwards. A
            // background bitmap takes precedence over ABackgroundColor.
            images.Draw(ABackgroundBitmap->Canvas(), 0, 0, 0, false);
            ACanvas->Draw(X, Y, ABackgroundBitmap);
        } else if (ABackgroundColor != clNone) {
            // Background and glyph are combined off screen, so the canvas receives one finished
            // copy and never shows the bare fill.
            TBitmap composed;
            composed.SetSize(w, h);
            FillDCRect(composed.Canvas()->Handle(), source, GetSolidBrush(ABackgroundColor));
            images.Draw(composed.Canvas(), 0, 0, 0, false);
            ACanvas->Draw(X, Y, &composed);
        } else {
            images.Draw(ACanvas, X, Y, 0, false);
        }
        return;
    }
    // With a background bitmap the glyph goes to that bitmap's own (0, 0), and X and Y matter only
    // in the final copy to ACanvas.
    TCanvas* target = ABackgroundBitmap ? ABackgroundBitmap->Canvas() : ACanvas;
    const TRect dest = ABackgroundBitmap ? source : Bounds(X, Y, w, h);
    TBrush* brush = target->Brush();
    const TBrushStyle style = brush->Style();
    const TColor color = brush->Color();
    // The target's brush belongs to the caller, so its colour and style are put back however the
    // function ends.
    TScopeExit restore([&] {
        brush->SetColor(color);
        brush->SetStyle(style);
    });
    if (ABackgroundBitmap || ABackgroundColor == clNone) {
        // A clear brush: the transparent pixels keep what is under them.
        brush->SetStyle(bsClear);
        // TransparentBlt compares real RGB values, so a TColor that may name a system colour has
        // to be resolved first.
        TransparentBlt(target->Handle(), dest.Left, dest.Top, w, h, AGlyph->Canvas()->Handle(), 0, 0, w, h,
                       ColorToRGB(AGlyph->TransparentColor()));
    } else {
        // BrushCopy replaces the transparent colour with the brush colour, so background and glyph
        // arrive in one operation.
        brush->SetColor(ABackgroundColor);
        target->BrushCopy(dest, AGlyph, source, AGlyph->TransparentColor());
    }
    if (ABackgroundBitmap) ACanvas->Draw(X, Y, ABackgroundBitmap);
}

void DrawImageListImage(TqxCanvas* ACanvas, TImageList* AImageList, Integer AImageIndex, const TRect& R,
                        TColor ABackgroundColor, bool AEnabled, TBitmap* ABackgroundBitmap) {
    if (!AImageList) return;
    TBitmap composed;
    // A supplied bitmap already holds the background, so ABackgroundColor is ignored and the image
    // is drawn into that bitmap, altering it. Otherwise a bitmap of one image's size is filled
    // first.
    TBitmap* bitmap = ABackgroundBitmap;
    if (!bitmap) {
        composed.SetSize(AImageList->Width(), AImageList->Height());
        FillDCRect(composed.Canvas()->Handle(), TRect(0, 0, AImageList->Width(), AImageList->Height()),
                   GetSolidBrush(ABackgroundColor));
        bitmap = &composed;
    }
    AImageList->Draw(bitmap->Canvas(), 0, 0, AImageIndex, AEnabled);
    ACanvas->Draw(R.Left, R.Top, bitmap);
}

namespace {

// Moves the window origin so that what was at (DX, DY) lands where (0, 0) was.
void MoveWindowOrg(HDC DC, Integer DX, Integer DY) {
    // Subtracting shifts later drawing by (DX, DY): from origin 0, a DX of 5 sets the window
    // origin to -5, and logical x 0 then falls on device x 5.
    POINT p{};
    GetWindowOrgEx(DC, &p);
    SetWindowOrgEx(DC, p.x - DX, p.y - DY, nullptr);
}

// Paints P into DC with what lies at (DX, DY) of P at the current origin, then its windowed children below AStop;
// ASize limits the children visited (device coordinates from the DC's origin).
void PaintControlInto(TWinControl* P, HDC DC, Integer DX, Integer DY, TControl* AStop, const TSize& ASize) {
    if (!P->HandleAllocated()) return;
    TGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    // ERROR means the window has no region and is a plain rectangle; NULLREGION means an empty
    // region, so nothing of it can show.
    const int kind = GetWindowRgn(P->WindowHandle(), region);
    if (kind == NULLREGION) return;
    const bool hasRegion = kind != ERROR;
    // Saved before the origin and clip change, so that RestoreDC undoes both and a sibling painted
    // next starts from its parent's state.
    const int saved = SaveDC(DC);
    P->SetControlState(P->ControlState() + csPaintCopy);
    TScopeExit restore([&] {
        P->SetControlState(P->ControlState() - csPaintCopy);
        RestoreDC(DC, saved);
    });
    MoveWindowOrg(DC, -DX, -DY);
    POINT org{};
    GetWindowOrgEx(DC, &org);
    // P's origin in device coordinates: with DX 50 and DY 30 on a fresh DC, o is (-50, -30). Clip
    // regions are in device units, so the window region needs this offset; IntersectClipRect takes
    // logical units and doesn't.
    const TPoint o(-org.x, -org.y);
    if (hasRegion) {
        OffsetRgn(region, o.X, o.Y);
        ExtSelectClipRgn(DC, region, RGN_AND);
    } else {
        IntersectClipRect(DC, 0, 0, P->Width(), P->Height());
    }
    // The stop control's position is relative to its parent's client area, so the parent needs no
    // border. Deeper windows are placed by their outer edge: their border is drawn here, then the
    // origin and clip move inside it.
    if (P != AStop->Parent()) {
        const LONG style = GetWindowLongW(P->WindowHandle(), GWL_STYLE);
        const LONG exStyle = GetWindowLongW(P->WindowHandle(), GWL_EXSTYLE);
        RECT r{0, 0, P->Width(), P->Height()};
        bool bordered = true;
        // BF_ADJUST shrinks r to the area within the edge. A sunken edge takes two pixels a side,
        // so 100 x 20 leaves (2, 2, 98, 18): the origin moves by (2, 2) and the clip becomes 96 x
        // 16.
        if (exStyle & WS_EX_CLIENTEDGE)
            DrawEdge(DC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        else if (style & WS_BORDER)
            DrawEdge(DC, &r, BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_MONO);
        else
            bordered = false;
        if (bordered) {
            MoveWindowOrg(DC, r.left, r.top);
            IntersectClipRect(DC, 0, 0, r.right - r.left, r.bottom - r.top);
        }
    }
    // The background must come before the content. Both messages carry the DC in wParam, the VCL
    // convention for painting a control into a given context.
    SendMessageW(P->WindowHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    SendMessageW(P->WindowHandle(), WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    const TRect area(0, 0, ASize.cx, ASize.cy);
    for (int i = 0; i < P->ControlCount(); ++i) {
        TControl* child = P->Controls(i);
        // Children come in bottom-to-top order, so stopping here leaves out the control itself and
        // whatever lies over it. In nested calls AStop is not among the children and the loop runs
        // to its end.
        if (child == AStop) break;
        auto* windowed = dynamic_cast<TWinControl*>(child);
        // Children without a window are skipped, as a VCL parent draws them during its own
        // WM_PAINT.
        if (!windowed || !windowed->Visible()) continue;
        TRect bounds = windowed->BoundsRect();
        OffsetRect(bounds.AsRect(), o.X, o.Y);
        RECT common;
        if (!IntersectRect(&common, bounds.AsRect(), area.AsRect())) continue;
        // The child's client origin lands on its place in P.
        PaintControlInto(windowed, DC, -windowed->Left(), -windowed->Top(), AStop, ASize);
    }
}

}  // namespace

void DrawParentBackground(TControl* AControl, TCanvas* ACanvas, const TRect& R) {
    TWinControl* parent = AControl ? AControl->Parent() : nullptr;
    if (!parent) return;
    // Translates R into the parent's client coordinates: a control at (50, 30) with R (0, 0, 80,
    // 20) gives (50, 30, 130, 50). That top-left becomes the point drawn at the canvas origin.
    const TRect r = Bounds(R.Left + AControl->Left(), R.Top + AControl->Top(), R.Width(), R.Height());
    // The canvas stays locked while its handle is in use, and the scope guard unlocks it on every
    // way out.
    ACanvas->Lock();
    TScopeExit unlock([&] { ACanvas->Unlock(); });
    PaintControlInto(parent, ACanvas->Handle(), r.Left, r.Top, AControl, TSize(r.Width(), r.Height()));
}
