// The Office 2003 painter (lfOffice11): the ultra-flat one-pixel frames in the
// Office 2003 colours (office11_colors.h), header and footer cells with a bottom
// gradient, expand buttons from bitmaps, and the native painter's scroll-bar
// elements and tool buttons.
#pragma once

#include "framework/rtl/win32.h"

#include "controls/foundation/look_and_feel_painters.h"

// Combines two layers: colour methods that answer from the current Office 2003 set, and drawing
// methods that ask those colour methods for what they need. Several colours are defined through
// another virtual method instead of the set, so a derived class that overrides one of them also
// changes its followers. The class adds no fields; what it draws depends on the arguments, the
// canvas and the shared colour set, which has to be created before the expand buttons can appear.
class TqxOffice11LookAndFeelPainter : public TqxUltraFlatLookAndFeelPainter {
    QV_CLASS(TqxOffice11LookAndFeelPainter, TqxUltraFlatLookAndFeelPainter)
public:
    TqxOffice11LookAndFeelPainter() = default;

    // These four are virtual so that a descendant can recolour header cells, header lines and sort
    // marks without replacing the drawing code.
    virtual TColor HeaderGradientColor() const;
    virtual TColor HeaderDarkLineColor() const;
    virtual TColor HeaderLightLineColor() const;
    virtual TColor HeaderBackgroundColor() const;

    // ABkColor is ignored: the background comes from the callback or from the header colours.
    // AIsFooterCell replaces the bottom gradient with a flat fill.
    void DrawCellContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, Integer AState,
                         TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis,
                         const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                         const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr,
                         bool AIsFooterCell = false) const override;
    Integer PainterStyle() const override { return qxpsOffice11; }
    TColor DefaultColor14() const override;
    TColor DefaultColor24() const override;
    TColor DefaultColor25() const override;
    // Follows the header colour, so an override of DefaultHeaderColor changes this one too.
    TColor DefaultColor27() const override { return DefaultHeaderColor(); }
    TColor DefaultColor28() const override { return DefaultHeaderTextColor(); }
    TColor DefaultColor30() const override;
    TColor DefaultColor32() const override;
    TColor DefaultColor33() const override;
    TColor DefaultHeaderColor() const override;
    // Tied to number 32, as 56 is to 54 and 61 to 48; override the source and the follower changes
    // with it.
    TColor DefaultColor36() const override { return DefaultColor32(); }
    TColor DefaultContentColor() const override;
    TColor DefaultSelectionColor() const override;
    // A dark-on-light pairing by system colour: the selection colour comes from the set, but its
    // text stays the window text colour.
    TColor DefaultSelectionTextColor() const override { return clWindowText; }
    TColor DefaultThinFrameColor() const override;
    TColor DefaultColor48() const override;
    TColor DefaultColor54() const override;
    TColor DefaultColor56() const override { return DefaultColor54(); }
    TColor DefaultColor59() const override;
    TColor DefaultColor61() const override { return DefaultColor48(); }

    void DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const override;
    TColor ButtonFaceColor(TqxButtonState AState) const override;
    // ADefaultColor has no effect here; the state and the scheme alone decide.
    TColor ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor = clDefault) const override;
    void DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    bool PlusMinusButtonOption() const override { return false; }
    void DrawPlusMinusBox(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                          TColor AColor) const override;
    // Must agree with the 11 x 11 expand bitmaps, since the corner pixels are written at index 10
    // and the bitmap is drawn without a target size.
    Integer PlusMinusButtonSize() const override { return 11; }
    // Boxes and buttons share one bitmap and so one size.
    Integer PlusMinusBoxSize() const override { return PlusMinusButtonSize(); }
    TColor CheckBoxBackgroundColor(TqxButtonState AState) const override;

    void DrawHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                    TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                    bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
                    TColor ABkColor, const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr,
                    bool AIsLast = false) const override;
    // ANeighbors does not remove a line; it only selects how the ends of the left and right lines
    // fade. ABorders decides which lines are drawn.
    void DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors,
                         TqxBorders ABorders) const override;
    void DrawHeaderSection(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                           TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz,
                           TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                           TFont* AFont, TColor ATextColor, TColor ABkColor) const override;
    void DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
    // All four borders are reported whatever the neighbours are, so adjoining cells each keep
    // their own side line: a dark right one beside a light left one.
    TqxBorders HeaderVisibleBorders(TqxNeighbors) const override { return qxBordersAll; }
    // Matches the one-pixel lines that DrawHeaderFrame draws.
    Integer HeaderFrameWidth() const override { return 1; }
    bool HeaderHotTracked() const override { return true; }
    // Footer lines and tab frames both reuse the dark header line, so overriding
    // HeaderDarkLineColor changes all three.
    TColor FooterLineColor() const override { return HeaderDarkLineColor(); }
    void DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R, TqxScrollBarPart AElement,
                              TqxButtonState AState) const override;
    void DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText, TqxNeighbors ANeighbors,
                              const TqxViewParams& AViewParams, TqxHeaderArrows AArrows, Integer AArrowOffset,
                              const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    void DrawAreaBorder(TqxCanvas* ACanvas, const TRect& R) const override;
    void DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;

    TColor SmallButtonFrameColor(TqxButtonState AState) const override;
    TColor TabFrameColor() const override { return HeaderDarkLineColor(); }
    TColor TabShadowColor() const override { return clBtnText; }
    TColor HotFrameColor() const override;
};
