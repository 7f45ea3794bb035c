// The root painter: the defaults every look changes in part.
#include "controls/foundation/look_and_feel_painters.h"

#include <algorithm>

#include "controls/foundation/painter_drawing.h"
#include "controls/foundation/painter_resources.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

using namespace qxdraw;

// Draws the default look of buttons, check boxes, headers, footers, indicators and sort marks. The
// larger methods are put together from smaller ones: a frame first, then a fill inside it, then a
// glyph or text, with the frame widths, colours and pressed shift asked from further methods, so
// that changing one of those carries through all that use it. The methods are const and pass their
// results on through rectangles and the canvas, whose pen, brush and font are the state they
// share. Where a method alters pen or brush for its own use, a scope object or a closing step puts
// it back, and the order of drawing decides which colour stays on top.
QV_DEFINE_CLASS(TqxCustomLookAndFeelPainter) { c.Singleton(); }

// The two tables are indexed by the alignment enumerators, so their order must follow the enums:
// left, right, centre and top, bottom, centre. Word break and single line exclude each other;
// AMultiLine picks one.
Integer qxTextFlags(TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis) {
    static const Integer horizontal[] = {qxAlignLeft, qxAlignRight, qxAlignHCenter};
    static const Integer vertical[] = {qxAlignTop, qxAlignBottom, qxAlignVCenter};
    return horizontal[AAlignHorz] | vertical[AAlignVert] | (AMultiLine ? qxWordBreak : qxSingleLine) |
           (AShowEndEllipsis ? qxShowEndEllipsis : 0);
}

void qxDrawRing(TqxCanvas* ACanvas, const TRect& R, TColor ALeftTop, TColor ARightBottom) {
    ACanvas->DrawComplexFrame(R, ALeftTop, ARightBottom, qxBordersAll, 1);
}

// A positive delta shrinks the rectangle: (0, 0, 20, 10) with 2 gives (2, 2, 18, 8). Too large a
// delta turns it inside out, as 6 does here with top 6 and bottom 4, so a caller with small
// rectangles has to check the result.
TRect qxInflated(const TRect& R, Integer ADelta) {
    TRect result = R;
    InflateRect(result.AsRect(), -ADelta, -ADelta);
    return result;
}

// Gives the three corners of an arrow centred in R. Only one side of R sets the size: the width
// for up and down, the height for left and right.
TqxArrowPoints TqxCustomLookAndFeelPainter::CalculateArrowPoints(TRect R, TqxArrowDirection ADirection,
                                                                 bool AProportional) const {
    // Trims the longer side equally at both ends until the area is about square: 20 by 10 becomes
    // 10 by 10. An odd difference leaves one pixel over, so 21 by 10 becomes 11 by 10.
    if (AProportional) {
        const Integer d = R.Width() - R.Height();
        if (d > 0)
            InflateRect(R.AsRect(), -(d / 2), 0);
        else
            InflateRect(R.AsRect(), 0, -((-d) / 2));
    }
    Integer w, h;
    if (ADirection == adUp || ADirection == adDown) {
        w = (R.Width() - 1) / 2;
        // The base must be odd for the tip to stand over its middle pixel. A width of 16 gives 7
        // and a height of 4, so each row is two pixels wider than the one before; widths of 1 and
        // 2 give a single pixel.
        if (w % 2 == 0) ++w;
        h = w / 2 + 1;
    } else {
        h = (R.Height() - 1) / 2;
        if (h % 2 == 0) ++h;
        w = h / 2 + 1;
    }
    const Integer xc = (R.Left + R.Right - w) / 2;
    // MulDiv rounds a half up where plain division cuts it off, and a left or right arrow needs
    // that. For rows 0 to 16 and h 7 it gives 5, so the tip at yc 8 is the middle of rows 5 to 11;
    // with 4 it would sit one row too low.
    const Integer ym = MulDiv(R.Top + R.Bottom - h, 1, 2);
    const Integer xm = (R.Left + R.Right - 1) / 2;
    const Integer yc = (R.Top + R.Bottom) / 2;
    switch (ADirection) {
    case adUp: return {TPoint(xm, ym), TPoint(xc, ym + h - 1), TPoint(xc + w - 1, ym + h - 1)};
    case adDown: return {TPoint(xc, ym), TPoint(xc + w - 1, ym), TPoint(xm, ym + h - 1)};
    case adLeft: return {TPoint(xc, yc), TPoint(xc + w - 1, ym), TPoint(xc + w - 1, ym + h - 1)};
    default: return {TPoint(xc, ym), TPoint(xc + w - 1, yc), TPoint(xc, ym + h - 1)};
    }
}

// Takes half the full width, unlike CalculateArrowPoints, so its arrow can come out larger: a
// width of 16 gives a base of 9 and a height of 5. The height of R affects the position but not
// the size.
void TqxCustomLookAndFeelPainter::DrawDownArrow(TqxCanvas* ACanvas, const TRect& R, TColor AColor) const {
    Integer w = R.Width() / 2;
    if (w % 2 == 0) ++w;
    const Integer h = w / 2 + 1;
    const Integer x = (R.Left + R.Right - w) / 2;
    const Integer y = MulDiv(R.Top + R.Bottom - h, 1, 2);
    const TPoint points[] = {TPoint(x, y), TPoint(x + w - 1, y), TPoint(x + w / 2, y + h - 1)};
    FillPolygon(ACanvas, points, AColor);
}

void TqxCustomLookAndFeelPainter::DrawCellContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, Integer,
                                                  TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                  bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                  TColor ATextColor, TColor ABkColor,
                                                  const TqxDrawBackgroundEvent& AOnDrawBackground, bool) const {
    // A handler that returns true has painted the background itself. Without a handler, or when it
    // returns false, the plain fill is done; the text follows in both cases.
    if (!(AOnDrawBackground && AOnDrawBackground(AOnDrawBackground.Data(), ACanvas, R))) Fill(ACanvas, R, ABkColor);
    DrawCellText(ACanvas, ATextRect, AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor);
}

TRect TqxCustomLookAndFeelPainter::FooterCellContentBounds(const TRect& R) const {
    return qxInflated(R, FooterCellFrameWidth());
}

// Text keeps 2 pixels from the content's edge. With a frame 1 wide, a cell of (0, 0, 50, 20)
// leaves (3, 3, 47, 17) for it.
TRect TqxCustomLookAndFeelPainter::FooterCellTextBounds(const TRect& R) const {
    return qxInflated(FooterCellContentBounds(R), 2);
}

void TqxCustomLookAndFeelPainter::DrawArrow(TqxCanvas* ACanvas, const TRect& R, TqxArrowDirection ADirection,
                                            TColor AColor) const {
    const TqxArrowPoints points = CalculateArrowPoints(R, ADirection, true);
    FillPolygon(ACanvas, points, AColor);
}

// Without the button only the face colour is laid down, with no frame. The arrow is measured from
// the whole of R, frame included, and does not move when pressed, unlike the one in
// DrawButtonGlyphArrow.
void TqxCustomLookAndFeelPainter::DrawArrowButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                  TqxArrowDirection ADirection, bool AWithButton) const {
    if (AWithButton)
        DrawButtonBackground(ACanvas, R, AState);
    else
        Fill(ACanvas, R, ButtonFaceColor(AState));
    const TqxArrowPoints points = CalculateArrowPoints(R, ADirection, false);
    FillPolygon(ACanvas, points, ButtonGlyphColor(AState, clDefault));
}

void TqxCustomLookAndFeelPainter::DrawButtonBackground(TqxCanvas* ACanvas, const TRect& R,
                                                       TqxButtonState AState) const {
    ACanvas->GetBrush()->SetStyle(bsSolid);
    Fill(ACanvas, R, ButtonFaceColor(AState));
    // The frame comes after the fill, which covers all of R and would otherwise paint over it.
    DrawButtonFrame(ACanvas, R, AState);
}

void TqxCustomLookAndFeelPainter::DrawButtonGlyphArrow(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                       TqxArrowDirection ADirection) const {
    TRect r = R;
    // Shifted before the points are worked out, so the whole arrow moves with the pressed face.
    if (AState == qxbsPressed) r = Moved(r, ButtonPressedShift(), ButtonPressedShift());
    const TqxArrowPoints points = CalculateArrowPoints(r, ADirection, true);
    // A disabled arrow looks engraved: a light copy one pixel right and down, then the dark one
    // over it. In the other order the light copy would cover most of the dark one.
    if (AState == qxbsDisabled) {
        TqxArrowPoints moved = points;
        for (TPoint& p : moved) p = TPoint(p.X + 1, p.Y + 1);
        FillPolygon(ACanvas, moved, clBtnHighlight);
        FillPolygon(ACanvas, points, clBtnShadow);
    } else
        FillPolygon(ACanvas, points, ButtonGlyphColor(AState, clDefault));
}

// A button too small for the 4 pixel inset gets its whole area: at a height of 8, top and bottom
// meet at 4 and the inset rectangle is empty.
TRect TqxCustomLookAndFeelPainter::ButtonFocusBounds(TqxCanvas*, const TRect& R) const {
    const TRect bounds = qxInflated(R, 4);
    return bounds.IsEmpty() ? R : bounds;
}

// The result holds four margins, one for each side, and not a position.
TRect TqxCustomLookAndFeelPainter::GroupButtonMargins(Integer, Integer) const {
    const Integer w = ButtonFrameWidth(qxbsNormal);
    return TRect(w, w, w, w);
}

// The disabled colour wins even over a colour the caller asked for; clDefault stands for the
// button text colour.
TColor TqxCustomLookAndFeelPainter::ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor) const {
    if (AState == qxbsDisabled) return clBtnShadow;
    return ADefaultColor == clDefault ? clBtnText : ADefaultColor;
}

// Draws frame, face and caption. clDefault for either colour means the one that belongs to the
// state, and an empty caption leaves just the face, which DrawGroupButton and DrawChevronButton
// build on.
void TqxCustomLookAndFeelPainter::DrawPushButton(TqxCanvas* ACanvas, const TRect& R, const String& ACaption,
                                                 TqxButtonState AState, bool AWithFrame, TColor AColor,
                                                 TColor ATextColor) const {
    TRect r = R;
    if (AWithFrame) {
        DrawButtonFrame(ACanvas, r, AState);
        r = qxInflated(r, ButtonFrameWidth(AState));
    }
    if (AColor == clDefault) AColor = ButtonFaceColor(AState);
    ACanvas->GetBrush()->SetStyle(bsSolid);
    Fill(ACanvas, r, AColor);
    if (ATextColor == clDefault) ATextColor = ButtonGlyphColor(AState, clDefault);
    // Set up before the brush is cleared, so the brush becomes solid again even when drawing the
    // text raises.
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->GetFont()->SetColor(ATextColor);
    ACanvas->GetBrush()->SetStyle(bsClear);
    // From here on r serves the caption alone, as the face is already filled. An odd height loses
    // its last row, and a height then below 18 gains a row at the top: 21 becomes 20, while 16
    // becomes 17 and the text sits slightly higher.
    if (r.Height() % 2 != 0) --r.Bottom;
    if (r.Height() < 18) --r.Top;
    // Moves the caption but not the face, which was filled at its resting place.
    if (AState == qxbsPressed) r = Moved(r, ButtonPressedShift(), ButtonPressedShift());
    if (!ACaption.empty())
        ACanvas->DrawText(ACaption, r, qxAlignHCenter | qxAlignVCenter | qxSingleLine | qxShowPrefix,
                          AState != qxbsDisabled);
}

void TqxCustomLookAndFeelPainter::DrawGroupButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, Integer,
                                                  Integer, TColor) const {
    DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
}

// The glyph keeps its place when the button is pressed; only its colour follows the state.
void TqxCustomLookAndFeelPainter::DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                    TqxButtonState AState) const {
    DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ButtonGlyphColor(AState, clDefault));
    const Integer x0 = (R.Left + R.Right - 7) / 2;
    const Integer y0 = (R.Top + R.Bottom - 8) / 2;
    // Each chevron is two strokes one row apart, which makes it two pixels thick; the second
    // chevron starts 4 rows below the first.
    for (Integer y : {y0, y0 + 1, y0 + 4, y0 + 5}) {
        // Seven pixels wide, the middle three rows above (up) or below the ends.
        const TPoint up[] = {TPoint(x0, y + 3), TPoint(x0 + 3, y), TPoint(x0 + 7, y + 4)};
        // The last point lies one step past the stroke, because GDI leaves the end of a polyline
        // undrawn. The stroke therefore stops at x0 + 6, seven pixels from its start.
        const TPoint down[] = {TPoint(x0, y), TPoint(x0 + 3, y + 3), TPoint(x0 + 7, y - 1)};
        ACanvas->Polyline(AExpanded ? std::span<const TPoint>(up) : std::span<const TPoint>(down));
    }
}

// Draws a minus when expanded and a plus otherwise. The arms are 2h + 1 long: a width of 9 gives h
// 2 and arms of 5 pixels. The upright arm is sized by the width too, so R is expected to be
// square.
void TqxCustomLookAndFeelPainter::DrawExpandCross(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                  TColor AColor) const {
    const Integer cx = (R.Left + R.Right) / 2;
    const Integer cy = (R.Top + R.Bottom) / 2;
    const Integer h = (R.Width() - 4) / 2;
    Fill(ACanvas, TRect(cx - h, cy, cx + h + 1, cy + 1), AColor);
    if (!AExpanded) Fill(ACanvas, TRect(cx, cy - h, cx + 1, cy + h + 1), AColor);
}

void TqxCustomLookAndFeelPainter::DrawPlusMinusBox(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                   TColor AFrameColor, TColor AColor) const {
    ACanvas->FrameRect(R, AFrameColor);
    // With clDefault the inside is left as it was, so whatever the caller painted there shows
    // through.
    if (AColor != clDefault) Fill(ACanvas, qxInflated(R, 1), AColor);
    DrawExpandCross(ACanvas, R, AExpanded, clBtnText);
}

// PtInRect counts the left and top edges as inside but not the right and bottom ones, so adjoining
// buttons do not both claim a point.
bool TqxCustomLookAndFeelPainter::PointInChevronButton(const TRect& R, const TPoint& P) const {
    return PtInRect(R.AsRect(), POINT{P.X, P.Y}) != FALSE;
}

TColor TqxCustomLookAndFeelPainter::CheckBoxBackgroundColor(TqxButtonState AState) const {
    return AState == qxbsPressed || AState == qxbsDisabled ? clBtnFace : clWindow;
}

void TqxCustomLookAndFeelPainter::DrawCheckBoxInterior(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                       bool AChecked, TColor ACheckColor) const {
    Fill(ACanvas, R, CheckBoxBackgroundColor(AState));
    if (!AChecked) return;
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ACheckColor);
    // The mark runs from the left down to its low point and up to the right. In an interior of 9
    // by 9 at the origin the first pass goes through (1, 3), (3, 5) and (8, 0), the last of them
    // undrawn.
    const Integer w = R.Width() - 2;
    const Integer h = R.Height() - 4;
    const Integer x = (R.Left + R.Right) / 2 - 1;
    const Integer y0 = (R.Top + R.Bottom + h) / 2 - 2;
    // Three passes, each a row lower, give the mark its thickness; in the 9 by 9 case it fills
    // rows 1 to 7.
    for (Integer d = 0; d < 3; ++d) {
        const TPoint mark[] = {TPoint(x + 1 - w / 2, y0 + d - h / 2), TPoint(x, y0 + d),
                               TPoint(x + w / 2 + 2, y0 + d - h)};
        ACanvas->Polyline(mark);
    }
}

// The interior is inset by the frame width, so its fill leaves the frame standing.
void TqxCustomLookAndFeelPainter::DrawCheckBox(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                               bool AChecked) const {
    DrawCheckBoxFrame(ACanvas, R, AState);
    DrawCheckBoxInterior(ACanvas, qxInflated(R, CheckBoxFrameWidth()), AState, AChecked,
                         AState == qxbsDisabled ? clGrayText : clBtnText);
}

void TqxCustomLookAndFeelPainter::DrawRadioButton(TqxCanvas* ACanvas, Integer X, Integer Y, TqxButtonState AState,
                                                  bool AChecked, bool AFocused, TColor ABkColor,
                                                  bool ASecondHighlight) const {
    const Integer style = PainterStyle();
    // The numbers 0 to 3 stand in the order of TqxLookAndFeelKind. A style that is none of the
    // three named here gets 1, the standard picture.
    const Integer kind = style == qxpsFlat ? 0 : style == qxpsUltraFlat ? 2 : style == qxpsOffice11 ? 3 : 1;
    GetRadioButtonImageList()->Draw(ACanvas, X, Y, kind, AState, AChecked, AFocused, ABkColor, ASecondHighlight);
}

void TqxCustomLookAndFeelPainter::DrawHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                             TqxNeighbors ANeighbors, TqxBorders ABorders, TqxButtonState AState,
                                             TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                             bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                             TColor ATextColor, TColor ABkColor,
                                             const TqxDrawBackgroundEvent& AOnDrawBackground, bool) const {
    DrawHeaderFrame(ACanvas, R, ANeighbors, ABorders);
    // The content is inset only on the sides that have a border, so the background reaches the
    // edge where none is drawn. The state goes into a parameter that the default DrawCellContent
    // ignores.
    DrawCellContent(ACanvas, HeaderContentBounds(R, ABorders), ATextRect, AState, AAlignHorz, AAlignVert, AMultiLine,
                    AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

// The default look makes no difference between an inset header and a plain one.
void TqxCustomLookAndFeelPainter::DrawInsetHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                  TqxNeighbors ANeighbors, TqxBorders ABorders, TqxButtonState AState,
                                                  TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                  bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                  TColor ATextColor, TColor ABkColor,
                                                  const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawHeader(ACanvas, R, ATextRect, ANeighbors, ABorders, AState, AAlignHorz, AAlignVert, AMultiLine,
               AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

// The frame and the background follow R, while the text has a rectangle of its own; the neighbours
// play no part in this default.
void TqxCustomLookAndFeelPainter::DrawHeaderSection(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                    TqxNeighbors, TqxBorders ABorders, TqxButtonState AState,
                                                    TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                    bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                    TColor ATextColor, TColor ABkColor) const {
    DrawHeaderSectionFrame(ACanvas, R, ABorders, AState);
    DrawHeaderSectionContent(ACanvas, HeaderSectionContentBounds(R, AState), ATextRect, AState, AAlignHorz, AAlignVert,
                             AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor);
}

void TqxCustomLookAndFeelPainter::DrawHeaderSectionContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                           TqxButtonState AState, TAlignment AAlignHorz,
                                                           TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                           bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                           TColor ATextColor, TColor ABkColor) const {
    Fill(ACanvas, R, ABkColor);
    // Only the text rectangle takes the pressed shift; the background just filled stays where it
    // is.
    DrawHeaderSectionText(ACanvas, HeaderSectionTextBounds(ATextRect, AState), AState, AAlignHorz, AAlignVert,
                          AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor);
}

void TqxCustomLookAndFeelPainter::DrawHeaderSectionText(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                        TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                                                        bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                                                        TFont* AFont, TColor ATextColor) const {
    // Stands before the early return, so that an empty text also leaves the canvas with a solid
    // brush.
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->GetBrush()->SetStyle(bsClear);
    if (AText.empty()) return;
    // The font is chosen before its colour is set, so that the colour goes to the font in use.
    // Without a font the canvas keeps the one it has.
    if (AFont) ACanvas->SetFont(AFont);
    const Integer flags = qxTextFlags(AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis);
    // Disabled text is drawn twice, a light copy one pixel right and down and the dark text over
    // it; the last DrawText is shared with the enabled case.
    if (AState == qxbsDisabled) {
        ACanvas->GetFont()->SetColor(clBtnHighlight);
        ACanvas->DrawText(AText, Moved(R, 1, 1), flags);
        ACanvas->GetFont()->SetColor(clBtnShadow);
    } else
        ACanvas->GetFont()->SetColor(ATextColor);
    ACanvas->DrawText(AText, R, flags);
}

// Widens R on each side where a border is asked for but the neighbours hide it, so that this
// border falls outside R. With a frame 1 wide, (10, 0, 60, 20) and a hidden left border, the
// result starts at 9.
TRect TqxCustomLookAndFeelPainter::HeaderOuterBounds(const TRect& R, TqxNeighbors ANeighbors,
                                                     TqxBorders ABorders) const {
    const TqxBorders visible = HeaderVisibleBorders(ANeighbors);
    const Integer w = HeaderFrameWidth();
    TRect result = R;
    if (ABorders.Contains(bLeft) && !visible.Contains(bLeft)) result.Left -= w;
    if (ABorders.Contains(bTop) && !visible.Contains(bTop)) result.Top -= w;
    if (ABorders.Contains(bRight) && !visible.Contains(bRight)) result.Right += w;
    if (ABorders.Contains(bBottom) && !visible.Contains(bBottom)) result.Bottom += w;
    return result;
}

// Only the sides in ABorders give up room: with a frame 2 wide and just bBottom, (0, 0, 60, 20)
// becomes (0, 0, 60, 18).
TRect TqxCustomLookAndFeelPainter::HeaderContentBounds(const TRect& R, TqxBorders ABorders) const {
    const Integer w = HeaderFrameWidth();
    TRect result = R;
    if (ABorders.Contains(bLeft)) result.Left += w;
    if (ABorders.Contains(bTop)) result.Top += w;
    if (ABorders.Contains(bRight)) result.Right -= w;
    if (ABorders.Contains(bBottom)) result.Bottom -= w;
    return result;
}

TRect TqxCustomLookAndFeelPainter::HeaderSectionTextBounds(const TRect& R, TqxButtonState AState) const {
    return AState == qxbsPressed ? Moved(R, 1, 1) : R;
}

TRect TqxCustomLookAndFeelPainter::HeaderSectionContentBounds(const TRect& R, TqxButtonState AState) const {
    return qxInflated(R, HeaderSectionFrameWidth(AState));
}

Integer TqxCustomLookAndFeelPainter::HeaderWidthForText(TqxCanvas* ACanvas, TqxBorders ABorders, const String& AText,
                                                        TFont* AFont) const {
    // A given font stays set on the canvas afterwards; without one the text is measured in the
    // canvas's current font.
    if (AFont) ACanvas->SetFont(AFont);
    Integer width = ACanvas->TextWidth(AText) + 4;
    if (ABorders.Contains(bLeft)) width += HeaderFrameWidth();
    if (ABorders.Contains(bRight)) width -= HeaderFrameWidth();
    return width;
}

// Footer text is never cut with an ellipsis here, since that flag is passed as false.
void TqxCustomLookAndFeelPainter::DrawFooterCell(TqxCanvas* ACanvas, const TRect& R, TAlignment AAlignHorz,
                                                 TqxAlignmentVert AAlignVert, bool AMultiLine, const String& AText,
                                                 TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                 const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawFooterCellFrame(ACanvas, R);
    DrawCellContent(ACanvas, FooterCellContentBounds(R), FooterCellTextBounds(R), 0, AAlignHorz, AAlignVert, AMultiLine,
                    false, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, true);
}

void TqxCustomLookAndFeelPainter::DrawFooterSeparator(TqxCanvas* ACanvas, const TRect& R) const {
    Fill(ACanvas, R, FooterLineColor());
}

void TqxCustomLookAndFeelPainter::DrawCrossButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    DrawButtonFrame(ACanvas, R, AState);
    // The frame width of the normal state is used for every state, so the glyph does not jump when
    // another state has a thicker frame.
    const TRect r = qxInflated(R, ButtonFrameWidth(qxbsNormal));
    Fill(ACanvas, r, ButtonFaceColor(AState));
    // Half the button size, lowered to an odd number so that both diagonals cross in one middle
    // pixel: 16 gives 8 and then 7.
    Integer s = CrossButtonSize().cx / 2;
    if (s % 2 == 0) --s;
    Integer x = (r.Left + r.Right - s) / 2;
    Integer y = (r.Top + r.Bottom - s) / 2;
    // Asks ButtonGlyphState and not AState, so the glyph's shift can differ from the state that
    // the frame and face are drawn in.
    if (ButtonGlyphState(AState) == qxbsPressed) {
        ++x;
        ++y;
    }
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ButtonGlyphColor(AState, clDefault));
    // Each diagonal is drawn twice, one column apart, to make it two pixels thick. The end points
    // lie one step outside the square of s pixels because a line's last point is left undrawn.
    for (Integer dx : {0, 1}) {
        Line(ACanvas, x + dx, y, x + dx + s, y + s);
        Line(ACanvas, x + dx, y + s - 1, x + dx + s, y - 1);
    }
}

void TqxCustomLookAndFeelPainter::DrawPlusButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    DrawButtonFrame(ACanvas, R, AState);
    const TRect r = qxInflated(R, ButtonFrameWidth(qxbsNormal));
    Fill(ACanvas, r, ButtonFaceColor(AState));
    DrawPlusSign(ACanvas, r, AState);
}

// Draws two crosses one pixel apart, the second over the first. Enabled, both have the same colour
// and merge into one with arms two pixels thick; disabled, the light one shows beside the dark one
// as an engraved edge.
void TqxCustomLookAndFeelPainter::DrawPlusSign(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    const bool disabled = AState == qxbsDisabled;
    const TColor first = disabled ? clBtnHighlight : DefaultPlusSignColor();
    const TColor second = disabled ? clBtnShadow : DefaultPlusSignColor();
    auto plus = [&](const TRect& q, TColor color) {
        const Integer row = q.Top + q.Height() / 2 - 1;
        const Integer column = q.Left + q.Width() / 2 - 1;
        Fill(ACanvas, TRect(q.Left, row, q.Right - 1, row + 1), color);
        Fill(ACanvas, TRect(column, q.Top, column + 1, q.Bottom - 1), color);
        // The crossing point is returned because the single pixels below have to line up with the
        // arms.
        return TPoint(column, row);
    };
    const TRect q = qxInflated(R, 1);
    const TRect moved = Moved(q, 1, 1);
    const TPoint c1 = plus(moved, first);
    // These pixels even out the ends of the arms. For R (0, 0, 10, 10) the bars cover columns 2 to
    // 8 in row 5 and 1 to 7 in row 4; the pixels at (1, 5) and (8, 4) make both rows run from 1 to
    // 8.
    ACanvas->SetPixel(moved.Left - 1, c1.Y, first);
    ACanvas->SetPixel(c1.X, moved.Top - 1, first);
    const TPoint c2 = plus(q, second);
    ACanvas->SetPixel(q.Right - 1, c2.Y, first);
    ACanvas->SetPixel(c2.X, q.Bottom - 1, first);
}

void TqxCustomLookAndFeelPainter::DrawPinButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool APinned,
                                                TColor) const {
    DrawButtonFrame(ACanvas, R, AState);
    const TRect r = qxInflated(R, ButtonFrameWidth(qxbsNormal));
    Fill(ACanvas, r, ButtonFaceColor(AState));
    TBitmap* pin = PinBitmap(APinned);
    // Without a picture the button is still drawn, with an empty face.
    if (!pin) return;
    Integer x = (r.Left + r.Right - pin->Width()) / 2;
    Integer y = (r.Top + r.Bottom - pin->Height()) / 2;
    if (AState == qxbsPressed) {
        ++x;
        ++y;
    }
    ACanvas->Draw(x, y, pin);
}

void TqxCustomLookAndFeelPainter::DrawIndicatorImage(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind) const {
    if (AKind == ikNone) return;
    // ikNone has no picture, so the picture numbers run one behind the indicator kinds.
    DrawIndicatorBitmap(ACanvas, R, AKind - 1);
}

// Borrows the header for frame and background by giving it an empty text. Its borders are those of
// a header with neighbours above and below, so the cell fits into a column of such cells; the
// picture is drawn last, on top.
void TqxCustomLookAndFeelPainter::DrawIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind,
                                                    TColor ABkColor,
                                                    const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawHeader(ACanvas, R, R, {}, HeaderVisibleBorders(TqxNeighbors{nTop, nBottom}), qxbsNormal, taLeftJustify, vaTop,
               false, false, L"", nullptr, clNone, ABkColor, AOnDrawBackground, false);
    DrawIndicatorImage(ACanvas, R, AKind);
}

// Has all four borders, unlike DrawIndicatorCell, whose borders depend on its neighbours.
void TqxCustomLookAndFeelPainter::DrawInsetIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind,
                                                         TColor ABkColor,
                                                         const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawInsetHeader(ACanvas, R, R, {}, qxBordersAll, qxbsNormal, taLeftJustify, vaTop, false, false, L"", nullptr,
                    clNone, ABkColor, AOnDrawBackground);
    DrawIndicatorImage(ACanvas, R, AKind);
}

void TqxCustomLookAndFeelPainter::DrawHeaderArrows(TqxCanvas* ACanvas, const TRect& R, TqxHeaderArrows AArrows,
                                                   Integer AArrowOffset, TColor AColor) const {
    if (AArrows == haNone) return;
    TRect area = R;
    area.Top += ControlBorderWidth();
    area = TRect(area.Left, area.Top + 1, area.Right, area.Bottom - 1);
    // An odd height puts the tip on a middle row. With a border 1 wide and R 20 high, the area is
    // 17 high, c becomes 9 and the tip stands 5 columns from the base.
    Integer c = area.Height() / 2;
    if (c % 2 == 0) ++c;
    const Integer y = (area.Top + area.Bottom - c) / 2;
    const Integer reach = c / 2 + 1;
    if (AArrows == haLeft || AArrows == haBoth) {
        // The offset counts columns from the edge to the base of the arrow, the same on both
        // sides: for columns 0 to 40 and an offset of 8 the bases are at 7 and 32. The tip points
        // outwards, so an offset below the reach takes it past the edge.
        const Integer x = area.Left + (AArrowOffset - 1);
        const TPoint points[] = {TPoint(x, y), TPoint(x - reach, y + c / 2), TPoint(x, y + c - 1)};
        FillPolygon(ACanvas, points, AColor);
    }
    if (AArrows == haRight || AArrows == haBoth) {
        const Integer x = area.Right - AArrowOffset;
        const TPoint points[] = {TPoint(x, y), TPoint(x + reach, y + c / 2), TPoint(x, y + c - 1)};
        FillPolygon(ACanvas, points, AColor);
    }
}

void TqxCustomLookAndFeelPainter::DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText,
                                                       TqxNeighbors ANeighbors, const TqxViewParams& AViewParams,
                                                       TqxHeaderArrows AArrows, Integer AArrowOffset,
                                                       const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawHeader(ACanvas, R, R, ANeighbors, HeaderVisibleBorders(ANeighbors), qxbsNormal, taCenter, vaCenter, false,
               false, AText, AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false);
    // The arrows come last, since the header's background would cover them.
    DrawHeaderArrows(ACanvas, R, AArrows, AArrowOffset, clWindowText);
}

void TqxCustomLookAndFeelPainter::DrawSortMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending, TColor ALightColor,
                                               TColor ADarkColor) const {
    const TSize size = SortOrderMarkSize();
    if (size.cx <= 0 || size.cy <= 0) return;
    const Integer left = R.Left + (R.Width() - size.cx) / 2;
    const Integer top = R.Top + (R.Height() - size.cy) / 2;
    const Integer right = left + size.cx - 1;
    const Integer bottom = top + size.cy - 1;
    // An even width has no middle column, so the left one of the two is taken: a width of 8 gives
    // 4 and then 3.
    Integer apex = left + size.cx / 2;
    if (size.cx % 2 == 0) --apex;
    const Integer apexY = AAscending ? top : bottom;
    const Integer baseY = AAscending ? bottom : top;
    // The line ends are set one step beyond the mark, away from the apex, because a line's last
    // point is not drawn; turning the sign serves the mark that points down.
    const Integer step = AAscending ? 1 : -1;
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ALightColor);
    // The right side twice, ending one row apart.
    Line(ACanvas, apex, apexY, right + 1, baseY + step);
    Line(ACanvas, apex + 1, apexY, right + 1, baseY);
    // The edges are shaded as if lit from one side: left and upper edges dark, right and lower
    // ones light. The base is the lower edge when ascending and the upper one when descending,
    // hence the choice.
    ACanvas->GetPen()->SetColor(AAscending ? ALightColor : ADarkColor);
    Line(ACanvas, left, baseY, right + 1, baseY);
    // The left side is drawn last, so the apex and the corner it shares with the base end up dark.
    ACanvas->GetPen()->SetColor(ADarkColor);
    Line(ACanvas, apex, apexY, left - 1, baseY + step);
    Line(ACanvas, apex - 1, apexY, left - 1, baseY);
}
