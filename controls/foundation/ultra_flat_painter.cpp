// The UltraFlat painter: one-pixel frames in flat colours.
#include "controls/foundation/look_and_feel_painters.h"

#include "controls/foundation/painter_drawing.h"
#include "framework/rtl/class_builder.h"

using namespace qxdraw;

QV_DEFINE_CLASS(TqxUltraFlatLookAndFeelPainter) { c.Singleton(); }

// Only the idle state keeps the shadow colour. Each other state, disabled and default included,
// gets the highlight colour. DrawDropDownButton takes its outer ring from here.
TColor TqxUltraFlatLookAndFeelPainter::SmallButtonFrameColor(TqxButtonState AState) const {
    return AState == qxbsNormal ? clBtnShadow : clHighlight;
}

void TqxUltraFlatLookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, clBtnShadow);
}

// Hot and pressed have shades of their own; normal, default and disabled all fall through to
// clBtnFace. Group buttons, drop-down buttons and header sections fill from this one method, so a
// change here shows in all three.
TColor TqxUltraFlatLookAndFeelPainter::ButtonFaceColor(TqxButtonState AState) const {
    if (AState == qxbsHot) return UltraFlatHotColor();
    if (AState == qxbsPressed) return UltraFlatPressedColor();
    return clBtnFace;
}

// A positive amount makes qxInflated shrink the rectangle, here by three pixels a side: a 20 by 20
// button gets a 14 by 14 focus rectangle. A button 6 pixels wide would be left with nothing, so
// the full R is returned instead.
TRect TqxUltraFlatLookAndFeelPainter::ButtonFocusBounds(TqxCanvas*, const TRect& R) const {
    const TRect bounds = qxInflated(R, 3);
    return bounds.IsEmpty() ? R : bounds;
}

// Inner edges get 1 pixel and the group's outer ends 2. With three buttons the left and right
// margins are 2 and 1, then 1 and 1, then 1 and 2. A lone button has index 0, so it widens on the
// left only.
TRect TqxUltraFlatLookAndFeelPainter::GroupButtonMargins(Integer AButtonCount, Integer AButtonIndex) const {
    TRect margins(1, 2, 1, 2);
    if (AButtonIndex == 0) margins.Left = 2;
    if (AButtonIndex == AButtonCount - 1 && AButtonIndex != 0) margins.Right = 2;
    return margins;
}

// A pressed glyph ignores ADefaultColor, because it has to stand out on the pressed face; the base
// class decides for the other states.
TColor TqxUltraFlatLookAndFeelPainter::ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor) const {
    if (AState == qxbsPressed) return clHighlightText;
    return TqxCustomLookAndFeelPainter::ButtonGlyphColor(AState, ADefaultColor);
}

void TqxUltraFlatLookAndFeelPainter::DrawGroupButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                     Integer AButtonCount, Integer AButtonIndex,
                                                     TColor AFrameColor) const {
    // The outermost pixel of the group stays unpainted: one row above and below each button, and
    // one column at the left of the first button and the right of the last.
    TRect r(R.Left, R.Top + 1, R.Right, R.Bottom - 1);
    if (AButtonIndex == 0) ++r.Left;
    if (AButtonIndex == AButtonCount - 1) --r.Right;
    // Idle and disabled buttons carry a full ring in the caller's colour. The other states draw
    // only the separators that face a neighbour, so the outer ends show the face itself. Hot
    // button 0 of 3 in (0, 0, 20, 20) starts as (1, 1, 20, 19), puts its separator in column 19
    // and fills (1, 1, 19, 19).
    if (AState == qxbsNormal || AState == qxbsDisabled) {
        ACanvas->FrameRect(r, AFrameColor);
        r = qxInflated(r, 1);
    } else {
        if (AButtonIndex > 0) {
            Fill(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), HotFrameColor());
            ++r.Left;
        }
        if (AButtonIndex < AButtonCount - 1) {
            Fill(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), HotFrameColor());
            --r.Right;
        }
    }
    // By now r has been reduced by the lines drawn above, so the fill cannot cover them.
    Fill(ACanvas, r, ButtonFaceColor(AState));
}

// The default button is marked by a second ring inside the first, making its border two pixels
// thick. Hot and pressed share the last branch.
void TqxUltraFlatLookAndFeelPainter::DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    switch (AState) {
    case qxbsDefault:
        ACanvas->FrameRect(R, clWindowFrame);
        ACanvas->FrameRect(qxInflated(R, 1), clWindowFrame);
        break;
    case qxbsNormal: ACanvas->FrameRect(R, clBtnText); break;
    case qxbsDisabled: ACanvas->FrameRect(R, clBtnShadow); break;
    default: ACanvas->FrameRect(R, clHighlight); break;
    }
}

void TqxUltraFlatLookAndFeelPainter::DrawStateFrame(TqxCanvas* ACanvas, const TRect& R, bool AFirstFlag,
                                                    bool ASecondFlag) const {
    // The first flag wins: when both are set the frame is clBtnText and the second flag has no
    // effect.
    ACanvas->FrameRect(R, AFirstFlag ? clBtnText : ASecondFlag ? HotFrameColor() : clBtnShadow);
}

void TqxUltraFlatLookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                         TColor AColor) const {
    ACanvas->FrameRect(R, clBtnShadow);
    const TRect inside = qxInflated(R, 1);
    // clDefault means that the caller has no colour of its own.
    Fill(ACanvas, inside, AColor == clDefault ? clBtnFace : AColor);
    DrawExpandCross(ACanvas, inside, AExpanded, clBtnText);
    // The button leaves the clip region once it is finished, so whatever the caller paints next on
    // this canvas cannot overwrite it. This must stay the last step, since nothing drawn in R
    // afterwards would show.
    ACanvas->ExcludeClipRect(R);
}

void TqxUltraFlatLookAndFeelPainter::DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R,
                                                       TqxButtonState AState) const {
    ACanvas->FrameRect(R, clBtnText);
    // The inner ring takes the box's background colour, so only the outer pixel reads as a frame.
    ACanvas->FrameRect(qxInflated(R, 1), CheckBoxBackgroundColor(AState));
}

void TqxUltraFlatLookAndFeelPainter::DrawInsetHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                     TqxNeighbors ANeighbors, TqxBorders ABorders,
                                                     TqxButtonState AState, TAlignment AAlignHorz,
                                                     TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                     bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                     TColor ATextColor, TColor ABkColor,
                                                     const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    // The content goes first and the frame after it, so the frame lies on top. The text is moved
    // in by one pixel to match the frame, which is also drawn one pixel inside R.
    DrawCellContent(ACanvas, R, qxInflated(ATextRect, 1), AState, AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis,
                    AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
    DrawHeaderFrame(ACanvas, qxInflated(R, 1), ANeighbors, ABorders);
}

void TqxUltraFlatLookAndFeelPainter::DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors,
                                                     TqxBorders ABorders) const {
    // The right and bottom lines are unconditional, while left and top appear only on request, so
    // that adjoining headers can share a single line instead of doubling it. The neighbours play
    // no part here.
    TqxBorders sides{bRight, bBottom};
    if (ABorders.Contains(bLeft)) sides.Include(bLeft);
    if (ABorders.Contains(bTop)) sides.Include(bTop);
    ACanvas->FrameRect(R, clBtnText, 1, sides);
}

void TqxUltraFlatLookAndFeelPainter::DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                            TqxButtonState AState) const {
    ACanvas->FrameRect(R, AState == qxbsDisabled ? clBtnShadow : clBlack, 1, ABorders);
}

void TqxUltraFlatLookAndFeelPainter::DrawHeaderSectionContent(TqxCanvas* ACanvas, const TRect& R,
                                                              const TRect& ATextRect, TqxButtonState AState,
                                                              TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                                                              bool AMultiLine, bool AShowEndEllipsis,
                                                              const String& AText, TFont* AFont, TColor ATextColor,
                                                              TColor ABkColor) const {
    // Normal and default sections keep the caller's background; only the three states listed
    // replace ABkColor with a button face.
    const bool faced = AState == qxbsHot || AState == qxbsPressed || AState == qxbsDisabled;
    Fill(ACanvas, R, faced ? ButtonFaceColor(AState) : ABkColor);
    DrawHeaderSectionText(ACanvas, ATextRect, AState, AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis, AText,
                          AFont, ATextColor);
}

void TqxUltraFlatLookAndFeelPainter::DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    // Both colour arguments get the same shade, which keeps the mark flat.
    DrawSortMark(ACanvas, R, AAscending, clBtnShadow, clBtnShadow);
}

// A side with a neighbour to the left or above is dropped, because that neighbour draws its own
// right or bottom line there. With only nLeft set, the top, right and bottom remain.
TqxBorders TqxUltraFlatLookAndFeelPainter::HeaderVisibleBorders(TqxNeighbors ANeighbors) const {
    TqxBorders borders = qxBordersAll;
    if (ANeighbors.Contains(nLeft)) borders.Exclude(bLeft);
    if (ANeighbors.Contains(nTop)) borders.Exclude(bTop);
    return borders;
}

void TqxUltraFlatLookAndFeelPainter::DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const {
    // The footer band has lines on two sides only, whereas DrawFooterCellFrame closes the ring
    // around a cell.
    ACanvas->FrameRect(R, FooterLineColor(), 1, TqxBorders{bRight, bBottom});
}

void TqxUltraFlatLookAndFeelPainter::DrawFooterCellFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, FooterLineColor());
}

void TqxUltraFlatLookAndFeelPainter::DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                        bool AIsActive) const {
    ACanvas->FrameRect(R, SmallButtonFrameColor(AState));
    const TRect inside = qxInflated(R, 1);
    Fill(ACanvas, inside, ButtonFaceColor(AState));
    // An active control's arrow is blue in any state, even pressed; only an inactive one follows
    // ButtonGlyphColor.
    DrawDownArrow(ACanvas, inside, AIsActive ? clBlue : ButtonGlyphColor(AState, clDefault));
}

void TqxUltraFlatLookAndFeelPainter::DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide, TqxBorders,
                                                  bool AVertical) const {
    TRect r = R;
    // The shadow side is the right one for horizontal tabs and the bottom one for vertical tabs.
    // The right-hand line also ends one frame width early, leaving the corner at its foot free.
    const bool shadow = (!AVertical && ASide == bRight) || (AVertical && ASide == bBottom);
    if (!AVertical && ASide == bRight) r.Bottom -= TabFrameWidth(AVertical);
    Fill(ACanvas, r, shadow ? TabShadowColor() : TabFrameColor());
}

void TqxUltraFlatLookAndFeelPainter::DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                 bool AVertical) const {
    ACanvas->FrameRect(R, TabFrameColor(), TabFrameWidth(AVertical), ABorders);
}

void TqxUltraFlatLookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                          TqxScrollBarPart AElement, TqxButtonState AState) const {
    // A disabled thumb is left out altogether, while disabled arrows and page areas are still
    // drawn.
    if (R.IsEmpty() || (AElement == sbpThumbnail && AState == qxbsDisabled)) return;
    switch (AElement) {
    case sbpPageUp:
    case sbpPageDown: DrawScrollBarPage(ACanvas, R, AState); break;
    case sbpThumbnail: DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault); break;
    case sbpLineUp:
    case sbpLineDown:
        DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
        // The arrow has to follow the push button, whose face would otherwise cover it.
        DrawButtonGlyphArrow(ACanvas, R, AState, ScrollArrowDirection(AHorizontal, AElement));
        break;
    default: break;
    }
}

void TqxUltraFlatLookAndFeelPainter::DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    // The flag after the state is set only for hot and pressed, unlike the scroll bar parts, which
    // pass true in each state.
    DrawPushButton(ACanvas, R, L"", AState, AState == qxbsHot || AState == qxbsPressed, clDefault, clDefault);
}

void TqxUltraFlatLookAndFeelPainter::DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                                                  bool AHorizontal) const {
    TRect r = R;
    // The edges are drawn before the fill, on a copy because R is const; the fill then takes r as
    // this call leaves it.
    DrawSplitterEdges(ACanvas, r, AHorizontal, DefaultThinFrameColor(), DefaultThinFrameColor());
    ACanvas->FillRectByParams(r, AViewParams);
}
