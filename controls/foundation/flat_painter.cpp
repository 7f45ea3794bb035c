// The Flat painter: the classic elements with one-pixel bevels.
#include "controls/foundation/look_and_feel_painters.h"

#include "controls/foundation/painter_drawing.h"
#include "framework/rtl/class_builder.h"

using namespace qxdraw;

// Draws classic elements from thin rings and edges in the system button colours, swapping
// highlight and shadow to make a frame look pressed. Buttons, scroll bar thumbs and line arrows
// share DrawPushButton, while the methods here choose state, colours and rectangles. No method
// keeps state between calls.
QV_DEFINE_CLASS(TqxFlatLookAndFeelPainter) { c.Singleton(); }

void TqxFlatLookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, true, true);
}

void TqxFlatLookAndFeelPainter::DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    if (AState == qxbsPressed) {
        qxDrawRing(ACanvas, R, clBtnShadow, clBtnHighlight);
        return;
    }
    TRect r = R;
    // The default button gets a black ring on R first, then the usual bevel on the adjusted
    // rectangle.
    if (AState == qxbsDefault) {
        qxDrawRing(ACanvas, r, clBlack, clBlack);
        r = qxInflated(r, 1);
    }
    qxDrawRing(ACanvas, r, clBtnHighlight, clBtnShadow);
}

void TqxFlatLookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                    TColor AColor) const {
    DrawPushButton(ACanvas, R, L"", qxbsNormal, true, AColor, clDefault);
    DrawExpandCross(ACanvas, qxInflated(R, 1), AExpanded, clBtnText);
    // Must come last: it cuts R out of the clip region, so later painting on this canvas leaves
    // the finished button alone.
    ACanvas->ExcludeClipRect(R);
}

void TqxFlatLookAndFeelPainter::DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    ACanvas->DrawEdge(R, true, true);
    ACanvas->FrameRect(qxInflated(R, 1), CheckBoxBackgroundColor(AState));
}

void TqxFlatLookAndFeelPainter::DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                       TqxButtonState AState) const {
    if (AState == qxbsPressed)
        ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight, ABorders);
    else
        ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow, ABorders);
}

void TqxFlatLookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                     TqxScrollBarPart AElement, TqxButtonState AState) const {
    // A disabled scroll bar shows no thumb at all.
    if (R.IsEmpty() || (AElement == sbpThumbnail && AState == qxbsDisabled)) return;
    // Hot is folded into normal, so hovering changes nothing.
    if (AState == qxbsHot) AState = qxbsNormal;
    switch (AElement) {
    case sbpPageUp:
    case sbpPageDown: DrawScrollBarPage(ACanvas, R, AState); break;
    case sbpThumbnail: DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault); break;
    case sbpLineUp:
    case sbpLineDown:
        DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
        // The frame width is taken for the normal state whatever AState is, so the arrow's
        // rectangle stays put when pressed.
        DrawButtonGlyphArrow(ACanvas, qxInflated(R, ButtonFrameWidth(qxbsNormal)), AState,
                             ScrollArrowDirection(AHorizontal, AElement));
        break;
    default: break;
    }
}

void TqxFlatLookAndFeelPainter::DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                                             bool AHorizontal) const {
    // A working copy, since R is const; the fill uses r as it stands after the edges are drawn.
    TRect r = R;
    DrawSplitterEdges(ACanvas, r, AHorizontal, clBtnHighlight, clBtnShadow);
    ACanvas->FillRectByParams(r, AViewParams);
}
