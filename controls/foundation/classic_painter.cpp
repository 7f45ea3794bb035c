// The operations the Standard and Flat looks draw alike: header, footer and
// tab frames, sort marks, drop-down buttons and plus signs.
#include "controls/foundation/look_and_feel_painters.h"

#include "controls/foundation/painter_drawing.h"

using namespace qxdraw;

// Draws the frames, marks and buttons as raised or sunken edges in the system button colours, then
// touches up single pixels where parts meet. Right and bottom are exclusive throughout, so the
// last column is Right - 1. Most methods hand the work to the canvas or to shared drawing
// routines; the tab frame works out its own strip and corner pixels.
void TqxClassicLookAndFeelPainter::DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors,
                                                   TqxBorders) const {
    ACanvas->DrawEdge(R, false, false);
    // Overwrites the second pixel from the top and from the bottom of the edge in the face colour,
    // which opens the line towards the neighbouring header.
    if (ANeighbors.Contains(nLeft)) {
        ACanvas->SetPixel(R.Left, R.Top + 1, clBtnFace);
        ACanvas->SetPixel(R.Left, R.Bottom - 2, clBtnFace);
    }
    if (ANeighbors.Contains(nRight)) {
        ACanvas->SetPixel(R.Right - 1, R.Top, clBtnHighlight);
        ACanvas->SetPixel(R.Right - 1, R.Top + 1, clBtnFace);
        ACanvas->SetPixel(R.Right - 1, R.Bottom - 2, clBtnFace);
    }
}

void TqxClassicLookAndFeelPainter::DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, AAscending, clBtnHighlight, clBtnShadow);
}

void TqxClassicLookAndFeelPainter::DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, false, false);
}

void TqxClassicLookAndFeelPainter::DrawFooterCellFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, true, true);
}

void TqxClassicLookAndFeelPainter::DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                      bool AIsActive) const {
    // States other than pressed share the raised edge; AIsActive changes the arrow colour alone.
    if (AState == qxbsPressed)
        ACanvas->DrawEdge(R, true, true);
    else
        ACanvas->DrawEdge(R, false, false);
    const TRect inside = qxInflated(R, 1);
    Fill(ACanvas, inside, clBtnFace);
    DrawDownArrow(ACanvas, inside, AIsActive ? clBlue : clBtnText);
}

void TqxClassicLookAndFeelPainter::DrawPlusSign(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    // Giving up the last row and column leaves room for the pressed shift: 0, 0, 10, 10 becomes 0,
    // 0, 9, 9 and, pressed, 1, 1, 10, 10.
    TRect r(R.Left, R.Top, R.Right - 1, R.Bottom - 1);
    if (AState == qxbsPressed) r = Moved(r, 1, 1);
    TqxCustomLookAndFeelPainter::DrawPlusSign(ACanvas, r, AState);
}

void TqxClassicLookAndFeelPainter::DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide,
                                                TqxBorders ABorders, bool AVertical) const {
    TRect r = R;
    if (AVertical) {
        if (ASide == bLeft) {
            // With a top border and R.Top 0 the strip starts at row 2 and the extra pixel falls on
            // row 1, one column in, which bevels the corner.
            r.Top += ABorders.Contains(bTop) ? 2 : 1;
            r.Bottom -= ABorders.Contains(bBottom) ? 2 : 1;
            ACanvas->SetPixel(r.Left + 1, r.Top - 1, clBtnHighlight);
            ACanvas->SetPixel(r.Left + 1, r.Bottom, clBtnHighlight);
        } else if ((ASide == bTop || ASide == bBottom) && ABorders.Contains(bLeft))
            r.Left += 1;
    } else {
        if (ASide == bLeft || ASide == bRight) {
            if (ABorders.Contains(bTop)) r.Top += 2;
            if (ABorders.Contains(bBottom)) r.Bottom -= 1;
        } else if (ASide == bTop) {
            r.Left += 1;
            r.Right -= 1;
            // The strip has lost a pixel at both ends; these two pixels fill the end columns one
            // row lower, for the same bevel.
            ACanvas->SetPixel(r.Left - 1, r.Top + 1, clBtnHighlight);
            ACanvas->SetPixel(r.Right, r.Top + 1, clBtnHighlight);
        }
    }
    const bool dark = (AVertical && ASide == bBottom) || (!AVertical && ASide == bRight);
    Fill(ACanvas, r, dark ? clBtnShadow : clBtnHighlight);
}

void TqxClassicLookAndFeelPainter::DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, bool) const {
    ACanvas->DrawEdge(R, false, false, ABorders);
}
