// The Standard painter: the classic three-dimensional look.
#include "controls/foundation/look_and_feel_painters.h"

#include "controls/foundation/painter_drawing.h"
#include "framework/rtl/class_builder.h"

using namespace qxdraw;

// Draws control parts in the classic raised and sunken look. A typical frame is two nested rings,
// one on the given rectangle and one a step further in, and the choice of their colours makes it
// look raised, sunken or flat. DrawScrollBarElement picks how a scroll bar part is painted and
// leaves its edges to DrawScrollButtonBevel. The class is a singleton with const methods, so
// whatever varies between calls comes in as an argument.
QV_DEFINE_CLASS(TqxStandardLookAndFeelPainter) { c.Singleton(); }

void TqxStandardLookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    qxDrawRing(ACanvas, R, clBtnShadow, clBtnHighlight);
    qxDrawRing(ACanvas, qxInflated(R, 1), cl3DDkShadow, cl3DLight);
}

void TqxStandardLookAndFeelPainter::DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    TRect r = R;
    // Pressed uses one colour per ring, so the bevel disappears, and it returns before the
    // default-button ring is considered.
    if (AState == qxbsPressed) {
        qxDrawRing(ACanvas, r, clBlack, clBlack);
        qxDrawRing(ACanvas, qxInflated(r, 1), clBtnShadow, clBtnShadow);
        return;
    }
    if (AState == qxbsDefault) {
        qxDrawRing(ACanvas, r, clBlack, clBlack);
        // The black ring takes the outermost line, so the bevel moves one step in. For R
        // (0,0,75,25) the three rings lie on (0,0,75,25), (1,1,74,24) and (2,2,73,23).
        r = qxInflated(r, 1);
    }
    qxDrawRing(ACanvas, r, clBtnHighlight, cl3DDkShadow);
    qxDrawRing(ACanvas, qxInflated(r, 1), cl3DLight, clBtnShadow);
}

void TqxStandardLookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                        TColor AColor) const {
    ACanvas->DrawEdge(R, false, false, TqxBorders{bLeft, bTop});
    ACanvas->DrawEdge(R, false, true, TqxBorders{bRight, bBottom});
    const TRect inner = qxInflated(R, 1);
    ACanvas->DrawEdge(inner, false, false, TqxBorders{bRight, bBottom});
    // The inner edge has lines on its right and bottom only, so just those sides give up another
    // pixel. With R (0,0,11,11), inner is (1,1,10,10) and interior (1,1,9,9).
    const TRect interior(inner.Left, inner.Top, inner.Right - 1, inner.Bottom - 1);
    Fill(ACanvas, interior, AColor == clDefault ? clBtnFace : AColor);
    DrawExpandCross(ACanvas, interior, AExpanded, clBtnText);
    // Takes the button out of the clip region so later background painting leaves it alone. It has
    // to come last, as drawing inside R after it would have no effect.
    ACanvas->ExcludeClipRect(R);
}

void TqxStandardLookAndFeelPainter::DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                      TqxButtonState AState) const {
    // The qualified name runs the base class's version directly, past any override, but with the
    // flat painter as the object, so virtual calls made inside it resolve to the flat look.
    PainterOf(TqxFlatLookAndFeelPainter::StaticClass())
        ->TqxCustomLookAndFeelPainter::DrawChevronButton(ACanvas, R, AExpanded, AState);
}

void TqxStandardLookAndFeelPainter::DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState) const {
    ACanvas->DrawEdge(R, true, false);
    ACanvas->DrawEdge(qxInflated(R, 1), true, true);
}

void TqxStandardLookAndFeelPainter::DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                           TqxButtonState AState) const {
    if (AState == qxbsPressed) {
        ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnShadow, ABorders);
        return;
    }
    ACanvas->DrawComplexFrame(R, clBtnHighlight, cl3DDkShadow, ABorders);
    ACanvas->DrawComplexFrame(qxInflated(R, 1), cl3DLight, clBtnShadow, ABorders);
}

void TqxStandardLookAndFeelPainter::DrawScrollButtonBevel(TqxCanvas* ACanvas, const TRect& R, TqxScrollBarPart AElement,
                                                          TqxButtonState AState) const {
    // The thumb keeps its raised bevel while pressed; other parts go flat.
    if (AState == qxbsPressed && AElement != sbpThumbnail) {
        qxDrawRing(ACanvas, R, clBtnShadow, clBtnShadow);
        qxDrawRing(ACanvas, qxInflated(R, 1), clBtnFace, clBtnFace);
        return;
    }
    qxDrawRing(ACanvas, R, clBtnFace, cl3DDkShadow);
    qxDrawRing(ACanvas, qxInflated(R, 1), clBtnHighlight, clBtnShadow);
}

void TqxStandardLookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                         TqxScrollBarPart AElement, TqxButtonState AState) const {
    if (R.IsEmpty() || (AElement == sbpThumbnail && AState == qxbsDisabled)) return;
    // This look has no hot state, so hot parts are drawn as normal ones.
    if (AState == qxbsHot) AState = qxbsNormal;
    switch (AElement) {
    case sbpPageUp:
    case sbpPageDown: DrawScrollBarPage(ACanvas, R, AState); break;
    case sbpThumbnail:
        DrawScrollButtonBevel(ACanvas, R, AElement, AState);
        Fill(ACanvas, qxInflated(R, ButtonFrameWidth(qxbsNormal)), clBtnFace);
        break;
    case sbpLineUp:
    case sbpLineDown: {
        static const UINT styles[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
        // ScrollArrowDirection's result indexes the table, so the order up, down, left, right must
        // match its values.
        UINT style = styles[ScrollArrowDirection(AHorizontal, AElement)];
        if (AState == qxbsDisabled) style |= DFCS_INACTIVE;
        if (AState == qxbsPressed) style |= DFCS_FLAT;
        // Pressed shifts the arrow one pixel right and down. The bevel follows on the unshifted R,
        // over the border that DrawFrameControl paints.
        TRect r = AState == qxbsPressed ? Moved(R, 1, 1) : R;
        DrawFrameControl(ACanvas->GetHandle(), r.AsRect(), DFC_SCROLL, style);
        DrawScrollButtonBevel(ACanvas, R, AElement, AState);
        break;
    }
    default: break;
    }
}

void TqxStandardLookAndFeelPainter::DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText,
                                                         TqxNeighbors ANeighbors, const TqxViewParams& AViewParams,
                                                         TqxHeaderArrows AArrows, Integer AArrowOffset,
                                                         const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    TqxBorders sides = qxBordersAll;
    // A side that touches a neighbour gets no black line, and HeaderContentBounds receives the
    // same set, so the content follows the lines really drawn.
    if (ANeighbors.Contains(nRight)) sides.Exclude(bRight);
    if (ANeighbors.Contains(nLeft)) sides.Exclude(bLeft);
    ACanvas->FrameRect(R, clBlack, 1, sides);
    const TRect content = HeaderContentBounds(R, sides);
    DrawHeader(ACanvas, content, content, ANeighbors, qxBordersAll, qxbsNormal, taCenter, vaCenter, false, false, AText,
               AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false);
    DrawHeaderArrows(ACanvas, R, AArrows, AArrowOffset, clWindowText);
}

void TqxStandardLookAndFeelPainter::DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                                                 bool AHorizontal) const {
    TRect r = R;
    DrawSplitterEdges(ACanvas, r, AHorizontal, clBtnFace, cl3DDkShadow);
    DrawSplitterEdges(ACanvas, r, AHorizontal, clBtnHighlight, clBtnShadow);
    ACanvas->FillRectByParams(r, AViewParams);
}
