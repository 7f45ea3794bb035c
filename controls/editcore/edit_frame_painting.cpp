// The editor's frame, background and buttons, painted through the view info's
// IqxEditPaintViewInfo, and the buttons' measures.
#include "controls/editcore/edit_paint_utils.h"

#include <algorithm>

#include "controls/editcore/container.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/foundation/native_painter.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/office11_painter.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"

namespace {

constexpr Integer kThemePart = 1;  // the push button, drop-down button and edit text parts

bool IsPressedOrHot(TqxEditButtonState AState) { return AState == ebsPressed || AState == ebsHot; }

// There is no lower limit: a rectangle narrower or lower than 2 * D comes out inverted, so callers
// further on test for emptiness.
TRect Shrunk(const TRect& R, Integer D) { return TRect(R.Left + D, R.Top + D, R.Right - D, R.Bottom - D); }

// What the theme's content rectangle of part 1, state 1 leaves of a 100 x 100 box.
TRect ThemeContentMargins(TqdThemeClass AClass, HDC DC) {
    TRect margins;
    if (HTHEME theme = CachedThemeHandle(AClass)) {
        const TRect box(0, 0, 100, 100);
        // Preset to the whole box, so a call that leaves it alone yields margins of zero.
        TRect content = box;
        qd::GetThemeBackgroundContentRectByRef(theme, DC, kThemePart, 1, box, content);
        // Right and Bottom are turned into distances from the far edges: a content of (3, 4, 97,
        // 96) gives (3, 4, 3, 4). Callers add up two opposite sides.
        margins = TRect(content.Left, content.Top, 100 - content.Right, 100 - content.Bottom);
    }
    return margins;
}

// Places a box of ASize in R, shifted by one pixel toward the bottom right when
// pressed as far as the box still fits.
TPoint CenterWithPressedShift(const TRect& R, const TSize& ASize, bool APressed) {
    // Example: a box 10 wide in a space from 0 to 17 starts at (17 - 10) / 2 = 3, and at 4 when
    // pressed, as 3 + 1 + 10 is below 17. A box 12 wide in 13 stays at 0, since the comparison is
    // strict and 13 < 13 fails.
    TPoint P(R.Left + (R.Width() - ASize.cx) / 2, R.Top + (R.Height() - ASize.cy) / 2);
    if (APressed) {
        if (P.X + 1 + ASize.cx < R.Right) ++P.X;
        if (P.Y + 1 + ASize.cy < R.Bottom) ++P.Y;
    }
    return P;
}

// Widens AInner by D = AOuterSize - its size: the larger half of an odd D goes
// to the near side, or to the far side when pressed; an even D moves by one
// toward the far side when pressed (horizontally only).
void WidenToward(Integer& ANear, Integer& AFar, Integer D, bool APressed, bool AShiftEven) {
    // With D = 5, near moves by -3 and far by +2, or by -2 and +3 when pressed. With D = 4 both
    // move by 2, or by -1 and +3 when pressed and AShiftEven is set. The size grows by exactly D
    // each time, so pressing shifts the result without stretching it.
    const Integer half = D / 2;
    if (D % 2 == 0) {
        ANear -= half;
        AFar += half;
        if (APressed && AShiftEven) {
            ++ANear;
            ++AFar;
        }
    } else if (APressed) {
        ANear -= half;
        AFar += D - half;
    } else {
        ANear -= D - half;
        AFar += half;
    }
}

// Paints shadow, frame and background of an unthemed editor. BorderRect is the area inside the
// frame, so the frame is built outward from it.
void DrawFrameByBorderStyle(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, bool ADrawBackground) {
    TqxContainerViewInfo* info = AViewInfo->PaintContainerInfo();
    const TqxEditBorderStyle borderStyle = AViewInfo->PaintBorderStyle();
    const Integer w = ContainerBorderWidth(static_cast<TqxContainerBorderStyle>(borderStyle));
    const TqxBorders edges = info->Edges;
    // This is the visible outline: a missing right or bottom edge adds no width. The shadow needs
    // this shape, so it is drawn before R is extended below.
    TRect R(info->BorderRect.Left - w, info->BorderRect.Top - w,
            info->BorderRect.Right + (edges.Contains(bRight) ? w : 0),
            info->BorderRect.Bottom + (edges.Contains(bBottom) ? w : 0));
    if (info->Shadow) DrawContainerShadow(ACanvas, R);
    // For drawing the frame, R gets its full size back, which puts the line of a missing edge
    // outside BorderRect. Example: BorderRect (2, 2, 98, 19), w = 2 and no right edge give a
    // shadow outline ending at 98 and a frame ending at 100.
    if (!edges.Contains(bRight)) R.Right += w;
    if (!edges.Contains(bBottom)) R.Bottom += w;
    switch (borderStyle) {
    case ebsSingle:
    case ebsThick: ACanvas->FrameRect(R, info->BorderColor, w); break;
    case ebsFlat:
        ACanvas->DrawEdge(R, true, true, edges);
        // The second ring, in the button face color, fills the inner pixel of the two-pixel flat
        // border.
        ACanvas->FrameRect(Shrunk(R, 1), clBtnFace, 1);
        break;
    case ebs3D:
        ACanvas->DrawEdge(R, true, true, edges);
        ACanvas->DrawComplexFrame(Shrunk(R, 1), cl3DDkShadow, cl3DLight, edges, 1);
        break;
    default: break;
    }
    const TColor color = info->BackgroundColor;
    const TRect& bounds = info->Bounds;
    const TRect& border = info->BorderRect;
    // An in-place editor fills its whole Bounds, while a standalone one fills only BorderRect and
    // so keeps the frame just drawn.
    if (AViewInfo->PaintIsInplace()) {
        if (ADrawBackground) {
            FillRectSolid(ACanvas, bounds, color);
        } else if (AViewInfo->PaintHasInplaceBorder()) {
            // Without a background only the strips between Bounds and BorderRect are filled. Left
            // and right run the full height, top and bottom only between them, so no pixel is
            // painted twice and the inside stays untouched.
            FillRectSolid(ACanvas, TRect(bounds.Left, bounds.Top, border.Left, bounds.Bottom), color);
            FillRectSolid(ACanvas, TRect(border.Left, bounds.Top, border.Right, border.Top), color);
            FillRectSolid(ACanvas, TRect(border.Left, border.Bottom, border.Right, bounds.Bottom), color);
            FillRectSolid(ACanvas, TRect(border.Right, bounds.Top, bounds.Right, bounds.Bottom), color);
        }
    } else if (ADrawBackground) {
        FillRectSolid(ACanvas, border, color);
    }
}

void DrawNativeFrame(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, bool ADrawBackground,
                     Integer AComboDrawMode) {
    TqxContainerViewInfo* info = AViewInfo->PaintContainerInfo();
    // Such an editor shows no themed frame, and its whole area is filled even if ADrawBackground
    // is false.
    if (AViewInfo->PaintIsInplace() || AViewInfo->PaintBorderStyle() == ebsNone) {
        FillRectSolid(ACanvas, info->Bounds, info->BackgroundColor);
        return;
    }
    const TRect F = info->Bounds;
    // C is the inside that the frame must not touch. It starts as the full bounds, so in mode 0
    // without a theme no frame is drawn and the whole area counts as inside.
    TRect C = F;
    const HDC dc = ACanvas->GetHandle();
    {
        // The exclusion of C may last only for the themed frame. The clip region has to be
        // restored before the fill below, which paints into C itself.
        const int saved = SaveDC(dc);
        TScopeExit restore([&] { RestoreDC(dc, saved); });
        HTHEME theme = CachedThemeHandle(totEdit);
        switch (AComboDrawMode) {
        case 0:
            if (theme) qd::GetThemeBackgroundContentRectByRef(theme, dc, kThemePart, info->NativeState, F, C);
            break;
        case 1:
            // Three pixels are taken off each side, then the right edge is replaced by one pixel
            // short of the client area, wherever the buttons leave it.
            C = Shrunk(F, 3);
            C.Right = info->ClientRect.Right - 1;
            break;
        default: C = info->ClientRect; break;
        }
        // Must come before the theme draws, or its picture would cover the inside even when no
        // background is wanted.
        ACanvas->ExcludeClipRect(C);
        if (theme) qd::DrawThemeBackgroundByRef(theme, dc, kThemePart, info->NativeState, F);
    }
    if (ADrawBackground)
        FillRectSolid(ACanvas, C, info->BackgroundColor);
    else if (AComboDrawMode != 2)
        FillRectAround(ACanvas, C, info->BorderRect, GetSolidBrush(info->BackgroundColor));
}

}  // namespace

// Paints in two passes: frame and background with the buttons clipped out, then each button. The
// clip region of the first pass ends with its block, since the buttons could not be drawn under
// it.
void DrawEditBackgroundAndButtons(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, bool ADrawBackground,
                                  Integer AComboDrawMode) {
    TqxContainerViewInfo* info = AViewInfo->PaintContainerInfo();
    const Integer count = AViewInfo->PaintButtonCount();
    const HDC dc = ACanvas->GetHandle();
    {
        // The frame and background stay off the buttons, unless the theme's button lets them show through.
        int saved = 0;
        TScopeExit restore([&] {
            if (saved) RestoreDC(dc, saved);
        });
        // The first button's flag decides for all of them. If it is partially transparent, nothing
        // is excluded and the background is painted beneath the buttons.
        if (count > 0 && !AViewInfo->PaintButton(0)->Data.BackgroundPartiallyTransparent) {
            saved = SaveDC(dc);
            for (Integer i = 0; i < count; ++i) ACanvas->ExcludeClipRect(AViewInfo->PaintButton(i)->VisibleBounds);
        }
        // Custom drawing of an in-place editor can take the place of the frame and background; the
        // buttons are still drawn afterwards.
        if (!AViewInfo->DoInplaceCustomDraw(ACanvas)) {
            if (info->NativeStyle)
                DrawNativeFrame(ACanvas, AViewInfo, ADrawBackground, AComboDrawMode);
            else
                DrawFrameByBorderStyle(ACanvas, AViewInfo, ADrawBackground);
        }
    }
    const TRect& border = info->BorderRect;
    for (Integer i = 0; i < count; ++i) {
        TqxEditButtonViewInfo* button = AViewInfo->PaintButton(i);
        // Set ahead of DrawButton because EditButtonFaceColor and the border styles read it. It is
        // also set for buttons skipped as invisible.
        button->Data.BackgroundColor = info->BackgroundColor;
        if (button->VisibleBounds.IsEmpty()) continue;
        const TRect& b = button->Bounds;
        // Only a button reaching beyond BorderRect needs the clip region saved and narrowed. With
        // BorderRect ending at 50, a button from 40 to 57 takes this path.
        if (b.Left < border.Left || b.Top < border.Top || b.Right > border.Right || b.Bottom > border.Bottom) {
            // A button cut by a narrow editor paints only its visible part.
            TqxRegion* saved = ACanvas->GetClipRegion(true);
            TScopeExit restore([&] { ACanvas->SetClipRegion(saved, rcmSet, true, true); });
            ACanvas->IntersectClipRect(button->VisibleBounds);
            AViewInfo->DrawButton(ACanvas, i);
        } else {
            AViewInfo->DrawButton(ACanvas, i);
        }
    }
}

// A transparent button takes the editor's background, which DrawEditBackgroundAndButtons stores in
// its data just before drawing.
TColor EditButtonFaceColor(const TqxEditButtonViewInfo* AButtonViewInfo) {
    return AButtonViewInfo->Data.Transparent ? AButtonViewInfo->Data.BackgroundColor : clBtnFace;
}

void DrawEditButtonDefault(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex) {
    TqxEditButtonViewInfo* button = AViewInfo->PaintButton(AButtonVisibleIndex);
    TqxEditButtonStyle style = button->Data.Style;
    // An unthemed simple button looks flat while hot or pressed. Only the local copy changes, so
    // the stored style is still btsSimple when the button returns to normal.
    if (button->Data.NativePart == 0 && IsPressedOrHot(button->Data.State) && style == btsSimple) style = btsFlat;
    AViewInfo->DrawButtonBorder(ACanvas, AButtonVisibleIndex, style, button->Bounds);
}

void DrawEditButton(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex,
                    TqxEditButtonStyle AStyle, const TRect& R) {
    TqxEditButtonViewInfo* button = AViewInfo->PaintButton(AButtonVisibleIndex);
    const TqxEditButtonViewInfoData& data = button->Data;
    // A nonzero NativeState means the button is themed; AStyle and R are then ignored and the
    // button's own Bounds are used.
    if (data.NativeState != 0) {
        const HDC dc = ACanvas->GetHandle();
        // For the combo box look the theme's picture is the entire button, so no content is drawn
        // over it.
        if (data.ComboBoxStyle) {
            if (HTHEME theme = CachedThemeHandle(totComboBox))
                qd::DrawThemeBackgroundByRef(theme, dc, kThemePart, data.NativeState, button->Bounds);
            return;
        }
        // Starts as the full bounds, which remain the content area if the theme handle is missing.
        TRect content = button->Bounds;
        if (HTHEME theme = CachedThemeHandle(totButton)) {
            qd::DrawThemeBackgroundByRef(theme, dc, kThemePart, data.NativeState, button->Bounds);
            qd::GetThemeBackgroundContentRectByRef(theme, dc, kThemePart, data.NativeState, button->Bounds, content);
        }
        // DrawEditButtonContent paints no button background when themed, so the last color has no
        // effect.
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, content, content, clBtnText, TColor(0));
        return;
    }
    TRect r = R;
    const TColor face = EditButtonFaceColor(button);
    const bool pressed = data.State == ebsPressed;
    switch (AStyle) {
    case bts3D:
        // Pressed or not, two one-pixel rings are drawn, so the content area keeps its size: 17 x
        // 17 leaves 13 x 13. EditButtonContentVertMargin counts the same four pixels of height.
        if (pressed) {
            ACanvas->FrameRect(r, clBtnShadow);
            r = Shrunk(r, 1);
            ACanvas->FrameRect(r, face);
        } else {
            ACanvas->DrawComplexFrame(r, cl3DLight, cl3DDkShadow, qxBordersAll, 1);
            r = Shrunk(r, 1);
            ACanvas->DrawComplexFrame(r, clBtnHighlight, clBtnShadow, qxBordersAll, 1);
        }
        r = Shrunk(r, 1);
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, clBtnText, face);
        break;
    case btsFlat:
        DrawRectSides(ACanvas, r, TqxBorders{bLeft}, face);
        if (pressed)
            ACanvas->DrawComplexFrame(r, clBtnShadow, clBtnHighlight, qxBordersAll, 1);
        else
            ACanvas->DrawComplexFrame(r, clBtnHighlight, clBtnShadow, qxBordersAll, 1);
        r = Shrunk(r, 1);
        DrawRectSides(ACanvas, r, TqxBorders{bRight}, face);
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, clBtnText, face);
        break;
    case btsSimple:
        // The outer ring has the editor's background color and so blends in with it, leaving the
        // button without a visible border.
        ACanvas->FrameRect(r, data.BackgroundColor, 1);
        r = Shrunk(r, 1);
        DrawRectSides(ACanvas, r, TqxBorders{bLeft, bRight}, face);
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, clBtnText, face);
        break;
    case btsHotFlat: {
        TColor K;
        switch (data.State) {
        case ebsPressed: K = clBtnText; break;
        case ebsHot: K = clBtnShadow; break;
        default: K = clBtnFace; break;
        }
        // Transparency overrides the color chosen by state, so a transparent button keeps the
        // editor's background even when pressed.
        if (data.Transparent) K = data.BackgroundColor;
        // The button at the inner end of the row gets a full frame. The others leave the side
        // facing that end in their own face color, since the neighbor there draws its own shadow
        // line; otherwise two lines would stand side by side.
        if (data.LeftAlignment ? data.Rightmost : data.Leftmost) {
            ACanvas->FrameRect(r, clBtnShadow, 1);
            r = Shrunk(r, 1);
        } else if (data.LeftAlignment) {
            DrawRectSides(ACanvas, r, TqxBorders{bLeft, bTop, bBottom}, clBtnShadow);
            DrawRectSides(ACanvas, r, TqxBorders{bRight}, K);
        } else {
            DrawRectSides(ACanvas, r, TqxBorders{bTop, bRight, bBottom}, clBtnShadow);
            DrawRectSides(ACanvas, r, TqxBorders{bLeft}, K);
        }
        DrawRectSides(ACanvas, r, TqxBorders{bLeft, bRight}, K);
        TColor T = clBtnText;
        // The face is dark when pressed or hot, so the content switches to the window color. A
        // transparent hot button keeps a light face and uses the shadow color instead.
        if (IsPressedOrHot(data.State)) T = data.Transparent && data.State == ebsHot ? clBtnShadow : clWindow;
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, T, K);
        break;
    }
    case btsUltraFlat:
    case btsOffice11: {
        const bool office = AStyle == btsOffice11;
        // Order matters: transparency beats every state, and disabled is tested before the Office
        // color, which only a normal button gets.
        TColor K;
        if (data.Transparent)
            K = data.BackgroundColor;
        else if (data.State == ebsDisabled)
            K = clBtnFace;
        else if (data.State == ebsNormal)
            K = office ? Office11FaceColor() : clBtnFace;
        else
            K = GetEditButtonHighlightColor(pressed, office);
        const TColor H = GetEditBorderHighlightColor(office);
        TRect A;
        const bool quiet = data.State == ebsDisabled || data.State == ebsNormal;
        // The full frame serves quiet buttons, and also hot or pressed ones in an in-place editor
        // without drawing flag 4. A quiet frame takes the background color and is not noticeable,
        // yet it holds the pixel that the highlighted frame will use.
        if (quiet || (data.IsInplace && (AViewInfo->PaintDrawingFlags() & 4) == 0)) {
            ACanvas->FrameRect(r, quiet ? data.BackgroundColor : H, 1);
            r = Shrunk(r, 1);
            // A is the area filled with K, r the narrower one that places the content. A button at
            // (80, 2, 97, 19) gets A = (81, 3, 96, 18), and r loses one more pixel left and right.
            A = r;
            qxRectContent(r, TRect(1, 0, 1, 0));
        } else {
            // A highlighted button reaches the full height and gets lines only at its sides. A
            // side lying on the editor's border gets none, as the frame already closes it, but r
            // still gives up that pixel. Example: a rightmost button (80, 2, 97, 19) ending at the
            // border gets a left line and A = (81, 2, 97, 19).
            A = r;
            const TRect& border = AViewInfo->PaintContainerInfo()->BorderRect;
            if (data.LeftAlignment) {
                if (!data.Leftmost) {
                    DrawRectSides(ACanvas, r, TqxBorders{bLeft}, H);
                    ++A.Left;
                } else {
                    ++r.Left;
                }
                if (r.Right != border.Right) {
                    DrawRectSides(ACanvas, r, TqxBorders{bRight}, H);
                    --A.Right;
                } else {
                    --r.Right;
                }
            } else {
                if (!data.Rightmost) {
                    DrawRectSides(ACanvas, r, TqxBorders{bRight}, H);
                    --A.Right;
                } else {
                    --r.Right;
                }
                if (r.Left != border.Left) {
                    DrawRectSides(ACanvas, r, TqxBorders{bLeft}, H);
                    ++A.Left;
                } else {
                    ++r.Left;
                }
            }
            r = Shrunk(r, 1);
        }
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, A, r, clBtnText, K);
        break;
    }
    default: break;
    }
}

// R is the area to fill, AContentRect the one that positions the dots, arrow, glyph or caption. An
// empty R draws nothing at all.
void DrawEditButtonContent(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex,
                           const TRect& R, const TRect& AContentRect, TColor AContentColor, TColor ABackgroundColor) {
    if (R.IsEmpty()) return;
    TqxEditButtonViewInfo* button = AViewInfo->PaintButton(AButtonVisibleIndex);
    const TqxEditButtonViewInfoData& data = button->Data;
    const bool native = data.NativeState != 0;
    const bool pressed = data.State == ebsPressed;
    const bool enabled = data.State != ebsDisabled;
    const bool glyphDrawn = data.Kind == bkGlyph && IsBitmapDrawable(button->Glyph);
    // A themed button already has its background, and a drawable glyph paints it together with the
    // image further down. A glyph button without a usable bitmap gets the background alone.
    if (!native && !glyphDrawn) AViewInfo->DrawButtonBackground(ACanvas, AButtonVisibleIndex, ABackgroundColor, R);
    switch (data.Kind) {
    case bkEllipsis: {
        // From a width of 12 on the dots are 2 pixels in size and need a box of 10 x 2; below that
        // they are 1 pixel and need 7 x 1.
        const Integer S = AContentRect.Width() > 11 ? 2 : 1;
        const TPoint P = CenterWithPressedShift(AContentRect, TSize(3 * S + 4, S), pressed);
        if (enabled) {
            DrawEditEllipsisDots(ACanvas, P.X, P.Y, S, AContentColor);
        } else {
            // The disabled look is embossed: a light copy one pixel to the lower right first, the
            // shadow-colored one over it. Arrow and caption follow the same order.
            DrawEditEllipsisDots(ACanvas, P.X + 1, P.Y + 1, S, clBtnHighlight);
            DrawEditEllipsisDots(ACanvas, P.X, P.Y, S, clBtnShadow);
        }
        break;
    }
    case bkDown: {
        TRect A = AContentRect;
        // The arrow is centered on the button's full width, not on the content area. Bounds 17
        // wide and content 12 wide give D = 5: A grows by 3 left and 2 right, or by 2 and 3 when
        // pressed, which moves the arrow one pixel to the right.
        WidenToward(A.Left, A.Right, button->Bounds.Width() - AContentRect.Width(), pressed, true);
        if (pressed) {
            ++A.Top;
            ++A.Bottom;
        }
        // Vertically the shift for an even difference is switched off, because pressing has
        // already moved A down by one above.
        if (data.IsInplace)
            WidenToward(A.Top, A.Bottom, button->Bounds.Height() - AContentRect.Height(), pressed, false);
        const TqxCustomLookAndFeelPainter* painter =
            TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>().ClassOps();
        if (enabled) {
            painter->DrawArrow(ACanvas, A, adDown, AContentColor);
        } else {
            TRect shifted = A;
            OffsetRect(shifted.AsRect(), 1, 1);
            painter->DrawArrow(ACanvas, shifted, adDown, clBtnHighlight);
            painter->DrawArrow(ACanvas, A, adDown, clBtnShadow);
        }
        break;
    }
    case bkGlyph: {
        if (!glyphDrawn) break;
        TBitmap* glyph = button->Glyph;
        // Limiting the size to the content area keeps a large glyph from starting outside it: 20
        // pixels in a space of 13 begin at the left edge, do not shift when pressed, and the area
        // ends at the right edge.
        const TSize size(std::min<Integer>(glyph->Width(), AContentRect.Width()),
                         std::min<Integer>(glyph->Height(), AContentRect.Height()));
        const TPoint P = CenterWithPressedShift(AContentRect, size, pressed);
        const TRect area(P.X, P.Y, std::min<Integer>(P.X + glyph->Width(), AContentRect.Right),
                         std::min<Integer>(P.Y + glyph->Height(), AContentRect.Bottom));
        if (native) {
            if (area.IsEmpty()) break;
            // The theme's picture behind the glyph is drawn into a bitmap of its own, which
            // DrawGlyphBitmap receives as the background for the glyph.
            TBitmap background;
            background.SetSize(area.Width(), area.Height());
            if (HTHEME theme = CachedThemeHandle(totButton)) {
                TRect themed = button->Bounds;
                // Moves the button's bounds so that the top left of area falls on (0, 0) of the
                // bitmap. Bounds (80, 2, 97, 19) with area at (84, 6) become (-4, -4, 13, 13).
                OffsetRect(themed.AsRect(), -area.Left, -area.Top);
                qd::DrawThemeBackgroundClipped(theme, background.Canvas()->Handle(), kThemePart, data.NativeState,
                                               themed, TRect(0, 0, area.Width(), area.Height()));
            }
            DrawGlyphBitmap(ACanvas, P.X, P.Y, glyph, enabled, clNone, &background);
        } else {
            // Background and glyph are composed off screen and reach the canvas in one copy.
            TBitmap composed;
            composed.SetSize(R.Width(), R.Height());
            TqxCanvas canvas(composed.Canvas());
            // With this origin DrawButtonBackground can go on using the editor's coordinates for
            // R. It is reset before the glyph, whose position is computed relative to R.
            canvas.SetWindowOrg(TPoint(R.Left, R.Top));
            AViewInfo->DrawButtonBackground(&canvas, AButtonVisibleIndex, ABackgroundColor, R);
            canvas.SetWindowOrg(TPoint(0, 0));
            DrawGlyphBitmap(&canvas, P.X - R.Left, P.Y - R.Top, glyph, enabled, clNone);
            ACanvas->Draw(R.Left, R.Top, &composed);
        }
        break;
    }
    case bkText: {
        TBrush* brush = ACanvas->GetBrush();
        // A clear brush lets the background painted before show through around the letters. The
        // scope guard makes it solid again on every way out, including the break for disabled
        // buttons.
        brush->SetStyle(bsClear);
        TScopeExit solid([brush] { brush->SetStyle(bsSolid); });
        if (TFont* font = AViewInfo->PaintFont()) ACanvas->SetFont(font);
        TFont* font = ACanvas->GetFont();
        TRect T = AContentRect;
        qxRectContent(T, data.IsInplace ? TRect(1, 0, 1, 0) : TRect(1, 1, 1, 1));
        constexpr Integer kFlags = qxAlignHCenter | qxAlignVCenter | qxSingleLine | qxShowPrefix | qxShowEndEllipsis;
        if (!enabled) {
            TRect shifted = T;
            OffsetRect(shifted.AsRect(), 1, 1);
            font->SetColor(clBtnHighlight);
            ACanvas->DrawText(data.Caption, shifted, kFlags);
            font->SetColor(clBtnShadow);
            ACanvas->DrawText(data.Caption, T, kFlags);
            break;
        }
        // Only hot-flat buttons that are hot or pressed take the passed color, as their face
        // changes with the state. Otherwise the button's own text color applies, with clDefault
        // meaning the editor's.
        if (data.Style == btsHotFlat && IsPressedOrHot(data.State))
            font->SetColor(AContentColor);
        else
            font->SetColor(data.TextColor == clDefault ? AViewInfo->PaintTextColor() : data.TextColor);
        if (pressed) OffsetRect(T.AsRect(), 1, 1);
        ACanvas->DrawText(data.Caption, T, kFlags);
        break;
    }
    default: break;
    }
}

Integer CalcEditButtonWidth(TqxCanvas* ACanvas, TqxEditButtonViewInfo* AButtonViewInfo) {
    TqxEditButtonViewInfoData& data = AButtonViewInfo->Data;
    const TqdThemeClass themeClass = data.ComboBoxStyle ? totComboBox : totButton;
    // The flag is cleared in the button's data, not just locally, so a CalcEditButtonNativeInfo
    // call made afterwards treats the button as unthemed too.
    if (data.NativeStyle && !NativeStyleThemeUsable(themeClass)) data.NativeStyle = false;
    Integer margin = 4;
    if (data.NativeStyle) {
        const TRect margins = ThemeContentMargins(themeClass, ACanvas ? ACanvas->GetHandle() : nullptr);
        margin = margins.Left + margins.Right;
    }
    // A fixed width wins over any measuring but never drops below the margins: a width of 2 with
    // margin 4 becomes 4.
    if (AButtonViewInfo->Width > 0) return std::max(AButtonViewInfo->Width, margin);
    const Integer scrollBarHeight = GetSystemMetrics(SM_CYHSCROLL);
    // The height of a horizontal scroll bar is the usual width, but a glyph is not held to that
    // minimum: 16 pixels with margin 4 give 20.
    if (data.Kind == bkGlyph && IsBitmapDrawable(AButtonViewInfo->Glyph))
        return AButtonViewInfo->Glyph->Width() + margin;
    // With a scroll bar height of 17, a caption of 30 pixels gives 4 + 30 + 3 = 37, while one of 5
    // pixels gives 12 and is raised to 17. ACanvas must not be null here, though the other
    // branches allow it.
    if (data.Kind == bkText) return std::max(scrollBarHeight, margin + ACanvas->TextWidth(data.VisibleCaption) + 3);
    return scrollBarHeight;
}

void CalcEditButtonNativeInfo(TqxEditButtonViewInfo* AButtonViewInfo) {
    TqxEditButtonViewInfoData& data = AButtonViewInfo->Data;
    HTHEME theme = nullptr;
    if (data.NativeStyle) theme = CachedThemeHandle(data.ComboBoxStyle ? totComboBox : totButton);
    data.NativePart = theme ? kThemePart : 0;
    // Without a theme all native fields are cleared together: DrawEditButton tests NativeState,
    // DrawEditButtonDefault tests NativePart, and both must agree.
    if (data.NativePart == 0) {
        data.BackgroundPartiallyTransparent = false;
        data.NativeState = 0;
        return;
    }
    data.BackgroundPartiallyTransparent =
        qd::IsThemeBackgroundPartiallyTransparent(theme, data.NativePart, data.NativeState) != FALSE;
    static constexpr Integer kNativeStates[] = {4, 1, 3, 2};  // by disabled, normal, pressed, hot
    // Indexing relies on the order of the state values. Hot picks 2 and pressed picks 3; anything
    // above ebsHot is treated as hot, which keeps the index inside the table.
    data.NativeState = kNativeStates[std::min<Integer>(data.State, ebsHot)];
}

// Returns top and bottom together, not one side. In a themed editor the push button's margins
// count even if there are no buttons.
Integer EditButtonContentVertMargin(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo) {
    if (AViewInfo->PaintContainerInfo()->NativeStyle) {
        const TRect margins = ThemeContentMargins(totButton, ACanvas ? ACanvas->GetHandle() : nullptr);
        return margins.Top + margins.Bottom;
    }
    if (AViewInfo->PaintButtonCount() == 0) return 0;
    // The first button's style stands for the row. The 3D look takes two pixels above and below,
    // hence 4; the other bordered styles count one on each side, hence 2.
    switch (AViewInfo->PaintButton(0)->Data.Style) {
    case btsDefault: return 0;
    case bts3D: return 4;
    default: return 2;
    }
}
