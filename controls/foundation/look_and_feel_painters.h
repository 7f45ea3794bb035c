// Painters: the class-level drawing and metric operations every control of the
// library draws its buttons, boxes, borders, headers, footers, tabs, scroll-bar
// parts and indicator cells with. A painter class is its own immutable singleton
// (class_builder.h Singleton): a TqxCustomLookAndFeelPainterClass leads to it
// through ClassOps(), and every call from inside a painter is virtual again.
//     TqxLookAndFeelPainterClass painter = lookAndFeel->GetPainter();
//     painter.ClassOps()->DrawButtonFrame(canvas, r, qxbsHot);
#pragma once

#include "framework/rtl/win32.h"

#include <array>

#include "controls/foundation/canvas.h"
#include "framework/rtl/alignment.h"
#include "framework/rtl/events.h"

// Gives controls one virtual interface that pairs drawing operations with the metrics needed to
// lay out the same elements. The root supplies neutral answers, among them zero widths and empty
// frame methods, and builds some operations on other virtual calls, so one override can change
// several results. Standard and Flat take their common part from an intermediate class, while
// UltraFlat derives directly from the root. The painters declare no data and their methods are
// const, so element state always comes in as an argument. Measure and draw with the same painter
// and the same state, or content and frame will not meet.
QV_ENUM(TqxButtonState, qxbsDefault, qxbsNormal, qxbsHot, qxbsPressed, qxbsDisabled)
QV_ENUM(TqxArrowDirection, adUp, adDown, adLeft, adRight)
QV_ENUM(TqxAlignmentVert, vaTop, vaBottom, vaCenter)
// Sides on which another header cell adjoins.
QV_ENUM(TqxNeighbor, nLeft, nTop, nRight, nBottom)
QV_SET(TqxNeighbors, TqxNeighbor)
QV_ENUM(TqxScrollBarPart, sbpNone, sbpLineUp, sbpLineDown, sbpThumbnail, sbpPageUp, sbpPageDown)
QV_ENUM(TqxIndicatorKind, ikNone, ikArrow, ikEdit, ikInsert, ikMultiDot, ikMultiArrow)
QV_ENUM(TqxHeaderArrows, haNone, haLeft, haRight, haBoth)

// The look of an area: background bitmap, background colour, font, text colour.
using TqxViewParams = TqxPaintParams;
// Draws a background itself: answers True when it did.
using TqxDrawBackgroundEvent = TEvent<bool(TObject* Sender, TqxCanvas* ACanvas, const TRect& R)>;
using TqxArrowPoints = std::array<TPoint, 3>;

// Painter style ids.
constexpr Integer qxpsFlat = 0;
// Also the root's answer to PainterStyle, so this id alone does not prove that the painter is the
// Standard class.
constexpr Integer qxpsStandard = 1;
constexpr Integer qxpsUltraFlat = 2;
constexpr Integer qxpsNative = 3;
constexpr Integer qxpsOffice11 = 4;

// The root painter: the defaults every look changes in part. Never chosen.
class TqxCustomLookAndFeelPainter : public TObject {
    QV_CLASS(TqxCustomLookAndFeelPainter, TObject)
public:
    TqxCustomLookAndFeelPainter() = default;

    // The corners of an arrow triangle inside R; AProportional makes R square first.
    virtual TqxArrowPoints CalculateArrowPoints(TRect R, TqxArrowDirection ADirection, bool AProportional) const;

    // Cell content, style and colours
    virtual void DrawDownArrow(TqxCanvas* ACanvas, const TRect& R, TColor AColor) const;
    // R and ATextRect are passed separately, so the text can keep clear of the edges of the area
    // being filled. AState is a plain Integer here, not the TqxButtonState that the button and
    // header methods take, so the two must not be mixed up.
    virtual void DrawCellContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, Integer AState,
                                 TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                 bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
                                 TColor ABkColor, const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr,
                                 bool AIsFooterCell = false) const;
    virtual TRect FooterCellContentBounds(const TRect& R) const;
    virtual TRect FooterCellTextBounds(const TRect& R) const;
    // The root has no id of its own and reports qxpsStandard, so a descendant that forgets to
    // override this is taken for the Standard look. Standard, Flat and UltraFlat each override it.
    virtual Integer PainterStyle() const { return qxpsStandard; }
    // The DefaultColor methods only answer a colour and draw nothing. The clBtn, clWindow and
    // clHighlight names are system colours that follow the user's Windows colour scheme, while
    // clBlack, clWhite and the literal values stay fixed. A look overrides just those it changes.
    virtual TColor DefaultColor5() const { return clBlack; }
    virtual TColor DefaultColor6() const { return clBlack; }
    virtual TColor DefaultColor7() const { return clBlack; }
    virtual TColor DefaultColor8() const { return 0xCFCFCF; }
    virtual TColor DefaultColor9() const { return clWhite; }
    virtual TColor DefaultColor10() const { return clBtnShadow; }
    virtual TColor DefaultColor11() const { return 0xF0CAA6; }
    virtual TColor DefaultColor12() const { return clNavy; }
    virtual TColor DefaultColor13() const { return clBlue; }
    virtual TColor DefaultColor14() const { return clBtnShadow; }
    virtual TColor DefaultColor15() const { return clWindowText; }
    // UltraFlat answers clNavy instead; Standard and Flat keep the window text colour.
    virtual TColor DefaultPlusSignColor() const { return clWindowText; }
    virtual TColor DefaultColor17() const { return clWindowText; }
    virtual TColor DefaultColor18() const { return clWindow; }
    virtual TColor DefaultColor19() const { return clWindow; }
    virtual TColor DefaultColor20() const { return clWindow; }
    virtual TColor DefaultColor21() const { return clWindowText; }
    virtual TColor DefaultColor22() const { return clWindow; }
    virtual TColor DefaultColor23() const { return clWindowText; }
    virtual TColor DefaultColor24() const { return clBtnShadow; }
    virtual TColor DefaultColor25() const { return clBtnHighlight; }
    virtual TColor DefaultColor26() const { return clBtnText; }
    virtual TColor DefaultColor27() const { return clBtnFace; }
    virtual TColor DefaultColor28() const { return clBtnText; }
    virtual TColor DefaultColor29() const { return clBtnShadow; }
    virtual TColor DefaultColor30() const { return clBtnFace; }
    virtual TColor DefaultColor31() const { return clBtnText; }
    virtual TColor DefaultColor32() const { return clBtnShadow; }
    virtual TColor DefaultColor33() const { return clBtnFace; }
    virtual TColor DefaultHeaderColor() const { return clBtnFace; }
    virtual TColor DefaultHeaderTextColor() const { return clBtnText; }
    virtual TColor DefaultColor36() const { return clBtnShadow; }
    virtual TColor DefaultColor37() const { return clBtnFace; }
    virtual TColor DefaultColor38() const { return clBtnFace; }
    virtual TColor DefaultColor39() const { return clBtnText; }
    virtual TColor DefaultColor40() const { return clBlue; }
    // Answers through the virtual DefaultColor29, so overriding that one changes both. With the
    // root values the result is clBtnShadow. Override this method too when the two colours must
    // differ.
    virtual TColor DefaultColor41() const { return DefaultColor29(); }
    virtual TColor DefaultContentColor() const { return clBtnFace; }
    virtual TColor DefaultSelectionColor() const { return clHighlight; }
    virtual TColor DefaultSelectionTextColor() const { return clHighlightText; }
    virtual TColor DefaultColor45() const { return clWindow; }
    virtual TColor DefaultColor46() const { return clWindowText; }
    // Standard and Flat keep this red, while UltraFlat answers clBtnShadow.
    virtual TColor DefaultThinFrameColor() const { return clRed; }
    virtual TColor DefaultColor48() const { return clBtnFace; }
    // Flat and UltraFlat inherit this fixed value. Standard answers clWindow, so there the colour
    // follows the system scheme.
    virtual TColor DefaultColor49() const { return 0xD5FFFF; }
    virtual TColor DefaultColor50() const { return clWindowText; }
    virtual TColor DefaultSelectedRowColor() const { return clHighlight; }
    virtual TColor DefaultSelectedRowTextColor() const { return clHighlightText; }
    virtual TColor DefaultColor53() const { return clBtnFace; }
    virtual TColor DefaultColor54() const { return clBtnFace; }
    virtual TColor DefaultColor55() const { return clBtnText; }
    virtual TColor DefaultColor56() const { return clBtnFace; }
    virtual TColor DefaultColor57() const { return clWhite; }
    virtual TColor DefaultColor58() const { return clBlack; }
    virtual TColor DefaultColor59() const { return clBtnFace; }
    virtual TColor DefaultColor60() const { return clBtnText; }
    virtual TColor DefaultColor61() const { return clWhite; }

    // Buttons, check boxes and radio buttons
    virtual void DrawArrow(TqxCanvas* ACanvas, const TRect& R, TqxArrowDirection ADirection, TColor AColor) const;
    virtual void DrawArrowButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                 TqxArrowDirection ADirection, bool AWithButton = true) const;
    virtual void DrawButtonBackground(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const;
    virtual void DrawButtonGlyphArrow(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                      TqxArrowDirection ADirection) const;
    // Goes with DrawControlBorder and must equal the thickness that method paints: zero with an
    // empty method here, 1 in Flat and UltraFlat, 2 in Standard. Changing one without the other
    // makes the content overlap the border or leaves a strip unpainted.
    virtual Integer ControlBorderWidth() const { return 0; }
    virtual void DrawControlBorder(TqxCanvas*, const TRect&) const {}
    // The two unnamed integers are ignored here: whatever the group and the position in it, the
    // button gets the whole of R.
    virtual TRect GroupButtonBounds(const TRect& R, Integer, Integer) const { return R; }
    // Zero in every state, to match the empty DrawButtonFrame. The state is a parameter because
    // the frame can depend on it: Standard, Flat and UltraFlat each add one pixel for qxbsDefault.
    virtual Integer ButtonFrameWidth(TqxButtonState) const { return 0; }
    // One face colour for all states. UltraFlat overrides this because its hot and pressed faces
    // differ from the normal one.
    virtual TColor ButtonFaceColor(TqxButtonState) const { return clBtnFace; }
    virtual TRect ButtonFocusBounds(TqxCanvas* ACanvas, const TRect& R) const;
    virtual TRect GroupButtonMargins(Integer AButtonCount, Integer AButtonIndex) const;
    virtual Integer ButtonTextMargin() const { return 0; }
    // Zero leaves the content of a pressed button where it is. Standard and Flat answer 1, and
    // UltraFlat states the zero again.
    virtual Integer ButtonPressedShift() const { return 0; }
    // C++ takes a default argument from the static type of the object, not from the override that
    // runs. An override must therefore repeat clDefault exactly, or the same call would mean
    // different things through a root pointer and through a descendant pointer.
    virtual TColor ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor = clDefault) const;
    // The state to draw the glyph in, which may differ from that of the button. The root passes it
    // through, but UltraFlat answers qxbsNormal for every state, so glyph code has to ask here and
    // not reuse the button's own state.
    virtual TqxButtonState ButtonGlyphState(TqxButtonState AState) const { return AState; }
    // clDefault stands for no colour given and is not itself a colour to paint with. The root
    // DrawToolButton comes through here, so an override of this method also changes the tool
    // buttons of a look that keeps that root version, as Standard and Flat do.
    virtual void DrawPushButton(TqxCanvas* ACanvas, const TRect& R, const String& ACaption, TqxButtonState AState,
                                bool AWithFrame = true, TColor AColor = clDefault, TColor ATextColor = clDefault) const;
    virtual void DrawGroupButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, Integer AButtonCount,
                                 Integer AButtonIndex, TColor AFrameColor) const;
    // Empty because the root's ButtonFrameWidth is zero; override the two together.
    virtual void DrawButtonFrame(TqxCanvas*, const TRect&, TqxButtonState) const {}
    // Draws nothing for Standard and Flat, which inherit it; among the painters here UltraFlat
    // alone overrides it.
    virtual void DrawStateFrame(TqxCanvas*, const TRect&, bool, bool) const {}
    virtual void DrawPlusMinusButton(TqxCanvas*, const TRect&, bool, TColor) const {}
    virtual bool PlusMinusButtonOption() const { return true; }
    virtual void DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TqxButtonState AState) const;
    virtual void DrawPlusMinusBox(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                                  TColor AColor) const;
    // Zero goes with the empty DrawPlusMinusButton. Standard answers 12, Flat and UltraFlat 11, so
    // layout code has to ask for the size each time the look changes.
    virtual Integer PlusMinusButtonSize() const { return 0; }
    // Standard overrides DrawChevronButton but not this size, so its drawing still has to fit a
    // button laid out with 15 pixels.
    virtual Integer ChevronButtonSize() const { return 15; }
    // Tells a control whether its buttons look different under the mouse. UltraFlat answers true,
    // Standard and Flat false.
    virtual bool HotTracksButtons() const { return false; }
    // P is tested against the button in R, so both must be in the same coordinate system.
    virtual bool PointInChevronButton(const TRect& R, const TPoint& P) const;
    // Belongs to DrawPlusMinusBox and is separate from PlusMinusButtonSize, which varies with the
    // look. The odd size leaves one middle pixel for the sign, as 9 is 4 + 1 + 4.
    virtual Integer PlusMinusBoxSize() const { return 9; }
    // Standard, Flat and UltraFlat all inherit this 2, even though the other frames of the last
    // two are mostly one pixel wide. A DrawCheckBoxFrame override has to fill both pixels on each
    // side, or the interior will not meet the frame.
    virtual Integer CheckBoxFrameWidth() const { return 2; }
    virtual TColor CheckBoxBackgroundColor(TqxButtonState AState) const;
    virtual void DrawCheckBoxInterior(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool AChecked,
                                      TColor ACheckColor) const;
    // The one check box method that Standard, Flat and UltraFlat override. The interior, the
    // background colour and the frame width come from the root, so a change to those reaches all
    // three looks.
    virtual void DrawCheckBoxFrame(TqxCanvas*, const TRect&, TqxButtonState) const {}
    virtual void DrawCheckBox(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool AChecked) const;
    // Takes a position where the other button methods take a rectangle, so the caller cannot scale
    // the button through the arguments.
    virtual void DrawRadioButton(TqxCanvas* ACanvas, Integer X, Integer Y, TqxButtonState AState, bool AChecked,
                                 bool AFocused, TColor ABkColor, bool ASecondHighlight = false) const;

    // Headers
    virtual void DrawHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                            TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz,
                            TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                            TFont* AFont, TColor ATextColor, TColor ABkColor,
                            const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr, bool AIsLast = false) const;
    // Takes the arguments of DrawHeader except AIsLast. UltraFlat overrides this method but not
    // DrawHeader, so a change to one kind of header does not carry over to the other by itself.
    virtual void DrawInsetHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                                 TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz,
                                 TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis,
                                 const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                                 const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    // Empty to match the zero HeaderFrameWidth. The looks that answer 1 there override this as
    // well.
    virtual void DrawHeaderFrame(TqxCanvas*, const TRect&, TqxNeighbors, TqxBorders) const {}
    // Inversion undoes itself: a second call with the same R brings the old pixels back, provided
    // nothing was painted there in between. Calls therefore have to come in pairs with an
    // unchanged rectangle.
    virtual void InvertHeaderSection(TqxCanvas* ACanvas, const TRect& R) const { ACanvas->InvertRect(R); }
    // The frame, the content and the text of a section are separate virtual methods, so a look can
    // replace one part alone. Standard and Flat replace the frame, UltraFlat the frame and the
    // content.
    virtual void DrawHeaderSection(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                                   TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz,
                                   TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis,
                                   const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor) const;
    // HeaderSectionFrameWidth already reserves one pixel in the root, so a look has to override
    // this method to fill it. Standard, Flat and UltraFlat all do.
    virtual void DrawHeaderSectionFrame(TqxCanvas*, const TRect&, TqxBorders, TqxButtonState) const {}
    virtual void DrawHeaderSectionContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                          TqxButtonState AState, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                                          bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                          TColor ATextColor, TColor ABkColor) const;
    virtual void DrawHeaderSectionText(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, TAlignment AAlignHorz,
                                       TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis,
                                       const String& AText, TFont* AFont, TColor ATextColor) const;
    virtual void DrawSortOrderMark(TqxCanvas*, const TRect&, bool) const {}
    // Answers all four borders whatever the neighbours are. UltraFlat overrides this, so its
    // borders can depend on the adjoining cells; pass the real neighbours even where the root
    // ignores them.
    virtual TqxBorders HeaderVisibleBorders(TqxNeighbors) const { return qxBordersAll; }
    virtual Integer HeaderFrameWidth() const { return 0; }
    virtual TRect HeaderOuterBounds(const TRect& R, TqxNeighbors ANeighbors, TqxBorders ABorders) const;
    virtual TRect HeaderContentBounds(const TRect& R, TqxBorders ABorders) const;
    virtual bool HeaderOptionA() const { return true; }
    // Adds a frame above and below the text and 4 spare pixels. A text height of 13 gives 0 + 13 +
    // 4 = 17 in the root, and 2 * 1 + 13 + 4 = 19 in the looks whose header frame is 1. They need
    // no override, because the frame width is a virtual call.
    virtual Integer HeaderHeightForText(Integer ATextHeight) const { return 2 * HeaderFrameWidth() + ATextHeight + 4; }
    // The root ignores the state, and Flat and UltraFlat inherit that. Standard does not, so
    // bounds worked out for one state must not be reused for another.
    virtual Integer HeaderSectionFrameWidth(TqxButtonState) const { return 1; }
    virtual TRect HeaderSectionTextBounds(const TRect& R, TqxButtonState AState) const;
    virtual TRect HeaderSectionContentBounds(const TRect& R, TqxButtonState AState) const;
    // Takes a canvas and a font because the width of a text is known only after measuring it on a
    // device. HeaderHeightForText needs neither, since its caller passes a height already
    // measured.
    virtual Integer HeaderWidthForText(TqxCanvas* ACanvas, TqxBorders ABorders, const String& AText,
                                       TFont* AFont) const;
    virtual bool HeaderHotTracked() const { return false; }
    // The width is fixed at 16 while the height follows the virtual SortOrderMarkSize: 16 by 7 in
    // Standard and Flat, 16 by 8 in UltraFlat, 16 by 0 in the root. The marks are 8 and 7 pixels
    // wide, so at least 8 pixels stay free beside them.
    virtual TSize SortOrderMarkAreaSize() const { return TSize(16, SortOrderMarkSize().cy); }
    // Zero because the root's DrawSortOrderMark draws nothing; a look that draws a mark overrides
    // both.
    virtual TSize SortOrderMarkSize() const { return TSize(0, 0); }

    // Footers, small buttons, tabs, indicator, scroll bar and splitter
    virtual void DrawFooterCell(TqxCanvas* ACanvas, const TRect& R, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                                bool AMultiLine, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                                const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    // The sides of a footer cell that carry its frame. Standard and Flat keep all four, UltraFlat
    // narrows them to two.
    virtual TqxBorders FooterCellSides() const { return qxBordersAll; }
    virtual Integer FooterFrameWidth() const { return 0; }
    virtual Integer FooterCellFrameWidth() const { return 0; }
    // The gap goes from 0 here to 1 in Standard and Flat and 2 in UltraFlat, so the width of a row
    // of footer cells depends on the look.
    virtual Integer FooterCellSpacing() const { return 0; }
    virtual bool FooterOptionA() const { return true; }
    virtual TColor FooterLineColor() const { return clBtnShadow; }
    virtual Integer FooterSeparatorSize() const { return 1; }
    virtual void DrawFooterFrame(TqxCanvas*, const TRect&) const {}
    virtual void DrawFooterCellFrame(TqxCanvas*, const TRect&) const {}
    virtual void DrawFooterSeparator(TqxCanvas* ACanvas, const TRect& R) const;
    // Goes through the virtual DrawCheckBox, so an override there changes the small box too. A
    // look that wants a different small box has to override this method as well.
    virtual void DrawSmallCheckBox(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool AChecked) const {
        DrawCheckBox(ACanvas, R, AState, AChecked);
    }
    virtual void DrawCrossButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const;
    virtual void DrawDropDownButton(TqxCanvas*, const TRect&, TqxButtonState, bool) const {}
    // With the CheckBoxFrameWidth of 2 on both sides, a box of 13 keeps 13 - 2 * 2 = 9 pixels for
    // its interior.
    virtual TSize SmallCheckBoxSize() const { return TSize(13, 13); }
    // UltraFlat answers 16 by 15, one pixel taller than the other 16 by 14 buttons it inherits, so
    // a row of small buttons must not assume a single height.
    virtual TSize CrossButtonSize() const { return TSize(16, 14); }
    // Gives only a width. The height is zero, so this cannot serve as a complete button size, and
    // the caller has to supply the height itself.
    virtual TSize DropDownButtonSize() const { return TSize(15, 0); }
    virtual bool SmallButtonsOption() const { return true; }
    virtual TSize SmallButtonSizeA() const { return TSize(16, 14); }
    virtual TSize SmallButtonSizeB() const { return TSize(16, 14); }
    // Square, unlike the 16 by 14 sizes around it; UltraFlat makes it 12 by 12.
    virtual TSize SmallButtonSizeC() const { return TSize(13, 13); }
    virtual TSize PinButtonSize() const { return TSize(16, 14); }
    virtual TSize SmallButtonSizeD() const { return TSize(16, 14); }
    virtual void DrawPlusButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const;
    // Separate from DrawPlusButton, so a look can change the sign alone. Standard and Flat do so
    // through their common base, while UltraFlat keeps the root version.
    virtual void DrawPlusSign(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const;
    virtual void DrawPinButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool APinned,
                               TColor AColor) const;
    virtual void DrawTab(TqxCanvas*, const TRect&, TqxBorders, TqxButtonState, bool, const String&, TFont*, TColor,
                         TAlignment, TqxAlignmentVert, bool, bool) const {}
    // One argument is a single border and the other a set of them. In the root nothing is drawn
    // and TabFrameWidth is zero; the looks that override this answer 1 there.
    virtual void DrawTabFrame(TqxCanvas*, const TRect&, TqxBorder, TqxBorders, bool) const {}
    virtual void DrawTabPane(TqxCanvas*, const TRect&, TqxBorders, bool) const {}
    virtual Integer TabMetricA(bool) const { return 0; }
    virtual Integer TabMetricB(bool) const { return 0; }
    virtual Integer TabFrameWidth(bool) const { return 0; }
    virtual void DrawIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind, TColor ABkColor,
                                   const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    virtual void DrawInsetIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind, TColor ABkColor,
                                        const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    virtual bool IndicatorOption() const { return true; }
    // The unnamed bool is AHorizontal in the overrides. One call paints one part, so a whole
    // scroll bar takes several calls, each with the rectangle and the state of its own part.
    virtual void DrawScrollBarElement(TqxCanvas*, bool, const TRect&, TqxScrollBarPart, TqxButtonState) const {}
    // Takes the font, colours and bitmap together in AViewParams, where DrawHeader takes a font
    // and two colours one by one. Standard overrides it; Flat and UltraFlat use the root version.
    virtual void DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText, TqxNeighbors ANeighbors,
                                      const TqxViewParams& AViewParams, TqxHeaderArrows AArrows, Integer AArrowOffset,
                                      const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    // The same as the control border unless a look overrides it, so ControlBorderWidth gives the
    // thickness here too. An override with another thickness would break that link.
    virtual void DrawAreaBorder(TqxCanvas* ACanvas, const TRect& R) const { DrawControlBorder(ACanvas, R); }
    // Draws a tool button as a push button with its frame on and both colours left at clDefault,
    // so the look's own push button decides the result.
    virtual void DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
        DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
    }
    virtual void DrawSplitter(TqxCanvas*, const TRect&, const TqxViewParams&, bool) const {}

protected:
    // Shared drawing of the descendants.
    void DrawExpandCross(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const;
    // The protected helpers are not virtual. A look varies this one through the arguments, by
    // passing its own light and dark colours.
    void DrawSortMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending, TColor ALightColor, TColor ADarkColor) const;
    void DrawHeaderArrows(TqxCanvas* ACanvas, const TRect& R, TqxHeaderArrows AArrows, Integer AArrowOffset,
                          TColor AColor) const;
    // Has no colour argument, unlike the helpers above, so a look cannot tint the image through
    // the call.
    void DrawIndicatorImage(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind) const;
};
using TqxCustomLookAndFeelPainterClass = TClassOf<TqxCustomLookAndFeelPainter>;

// One-pixel ring of R, left and top in the first colour, right and bottom in the second.
void qxDrawRing(TqxCanvas* ACanvas, const TRect& R, TColor ALeftTop, TColor ARightBottom);
// R shrunk by ADelta on every side.
TRect qxInflated(const TRect& R, Integer ADelta);
// The canvas text flags of the four text placement arguments.
Integer qxTextFlags(TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis);

// What the Standard and Flat looks draw alike. Not a painter class of its own:
// it has no class descriptor, so both looks remain children of the root
// painter for class references and registration.
class TqxClassicLookAndFeelPainter : public TqxCustomLookAndFeelPainter {
public:
    // Between the 0 of the root and the 2 of UltraFlat, so the room left for a caption differs by
    // look even when the frames are equally wide.
    Integer ButtonTextMargin() const override { return 1; }
    Integer ButtonPressedShift() const override { return 1; }
    bool HotTracksButtons() const override { return false; }
    // Has to stay within the single pixel that HeaderFrameWidth reserves. The height and bounds
    // methods of the root allow for no more.
    void DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors,
                         TqxBorders ABorders) const override;
    // One method serves both directions, and either mark has to fit the 8 by 7 pixels of
    // SortOrderMarkSize.
    void DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
    Integer HeaderFrameWidth() const override { return 1; }
    TSize SortOrderMarkSize() const override { return TSize(8, 7); }
    Integer FooterFrameWidth() const override { return 1; }
    Integer FooterCellFrameWidth() const override { return 1; }
    Integer FooterCellSpacing() const override { return 1; }
    // Neither Standard nor Flat overrides the footer methods again, so a change here shows in both
    // looks.
    void DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const override;
    void DrawFooterCellFrame(TqxCanvas* ACanvas, const TRect& R) const override;
    void DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool AIsActive) const override;
    void DrawPlusSign(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide, TqxBorders ABorders,
                      bool AVertical) const override;
    void DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, bool AVertical) const override;
    // The flag is ignored: horizontal and vertical tabs have the same one-pixel frame.
    Integer TabFrameWidth(bool) const override { return 1; }
};

// The classic three-dimensional look: two-pixel bevels in the 3D colours.
class TqxStandardLookAndFeelPainter : public TqxClassicLookAndFeelPainter {
    QV_CLASS(TqxStandardLookAndFeelPainter, TqxClassicLookAndFeelPainter)
public:
    TqxStandardLookAndFeelPainter() = default;

    Integer PainterStyle() const override { return qxpsStandard; }
    TColor DefaultColor49() const override { return clWindow; }
    // Taken on each side, so a control 100 pixels wide keeps 96 for its content, against 98 in
    // Flat and UltraFlat.
    Integer ControlBorderWidth() const override { return 2; }
    void DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const override;
    // The default button has one more pixel of frame on each side. A button 75 pixels wide keeps
    // 75 - 2 * 3 = 69 inside as the default button and 75 - 2 * 2 = 71 in the other states, so its
    // content must be laid out again when it gains or loses that state.
    Integer ButtonFrameWidth(TqxButtonState AState) const override { return AState == qxbsDefault ? 3 : 2; }
    // Has to fill exactly the width that ButtonFrameWidth answers for the same AState, 3 pixels
    // for qxbsDefault and 2 otherwise, because the face begins right inside it.
    void DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    void DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TqxButtonState AState) const override;
    Integer PlusMinusButtonSize() const override { return 12; }
    void DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                TqxButtonState AState) const override;
    // A pressed section has the thinner frame, so its content area grows: a section 100 pixels
    // wide keeps 96 normally and 98 when pressed. Work out the bounds with the state that is about
    // to be drawn.
    Integer HeaderSectionFrameWidth(TqxButtonState AState) const override { return AState == qxbsPressed ? 1 : 2; }
    void DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R, TqxScrollBarPart AElement,
                              TqxButtonState AState) const override;
    // The nullptr default repeats that of the root and must stay equal to it, since the static
    // type of the painter decides which default a call uses.
    void DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText, TqxNeighbors ANeighbors,
                              const TqxViewParams& AViewParams, TqxHeaderArrows AArrows, Integer AArrowOffset,
                              const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    void DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                      bool AHorizontal) const override;

protected:
    // The bevel is chosen from the part and the state alone; the orientation of the bar is not
    // passed in.
    void DrawScrollButtonBevel(TqxCanvas* ACanvas, const TRect& R, TqxScrollBarPart AElement,
                               TqxButtonState AState) const;
};

// The same elements with one-pixel bevels.
class TqxFlatLookAndFeelPainter : public TqxClassicLookAndFeelPainter {
    QV_CLASS(TqxFlatLookAndFeelPainter, TqxClassicLookAndFeelPainter)
public:
    TqxFlatLookAndFeelPainter() = default;

    Integer PainterStyle() const override { return qxpsFlat; }
    Integer ControlBorderWidth() const override { return 1; }
    void DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const override;
    // One pixel less than Standard in every state, with the same extra pixel for the default
    // button. A button 75 pixels wide keeps 71 inside as the default button and 73 otherwise.
    Integer ButtonFrameWidth(TqxButtonState AState) const override { return AState == qxbsDefault ? 2 : 1; }
    void DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    // One pixel smaller than in Standard. The odd size leaves a middle row and column for the
    // sign, as 11 is 5 + 1 + 5.
    Integer PlusMinusButtonSize() const override { return 11; }
    // CheckBoxFrameWidth is still the 2 of the root, so this frame covers two pixels on each side
    // although the button and control frames of this look take one.
    void DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    // HeaderSectionFrameWidth is inherited as 1 for all states, so a pressed section must not draw
    // a wider frame than a normal one.
    void DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                TqxButtonState AState) const override;
    void DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R, TqxScrollBarPart AElement,
                              TqxButtonState AState) const override;
    void DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                      bool AHorizontal) const override;
};

// One-pixel frames in flat colours, hot and pressed faces mixed from the highlight.
class TqxUltraFlatLookAndFeelPainter : public TqxCustomLookAndFeelPainter {
    QV_CLASS(TqxUltraFlatLookAndFeelPainter, TqxCustomLookAndFeelPainter)
public:
    TqxUltraFlatLookAndFeelPainter() = default;

    // This and the three colour methods below are new at this level, so they can be reached
    // through an UltraFlat painter or a descendant but not through the root class. Being virtual,
    // they let a descendant change frame colours and keep the drawing methods.
    virtual TColor SmallButtonFrameColor(TqxButtonState AState) const;
    virtual TColor TabFrameColor() const { return clBtnShadow; }
    virtual TColor TabShadowColor() const { return clBtnText; }
    virtual TColor HotFrameColor() const { return clHighlight; }

    Integer PainterStyle() const override { return qxpsUltraFlat; }
    TColor DefaultPlusSignColor() const override { return clNavy; }
    TColor DefaultThinFrameColor() const override { return clBtnShadow; }
    Integer ControlBorderWidth() const override { return 1; }
    void DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const override;
    Integer ButtonFrameWidth(TqxButtonState AState) const override { return AState == qxbsDefault ? 2 : 1; }
    TColor ButtonFaceColor(TqxButtonState AState) const override;
    TRect ButtonFocusBounds(TqxCanvas* ACanvas, const TRect& R) const override;
    // Overridden together with DrawGroupButton. Both take the button count and index, and they
    // must treat the same position alike, or the content will not line up with the frame.
    TRect GroupButtonMargins(Integer AButtonCount, Integer AButtonIndex) const override;
    Integer ButtonTextMargin() const override { return 2; }
    Integer ButtonPressedShift() const override { return 0; }
    // The clDefault here must match the one in the root declaration.
    TColor ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor = clDefault) const override;
    // The glyph is drawn as normal even on a disabled button, so any visible difference between
    // states has to come from ButtonGlyphColor, which this look overrides too.
    TqxButtonState ButtonGlyphState(TqxButtonState) const override { return qxbsNormal; }
    void DrawGroupButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, Integer AButtonCount,
                         Integer AButtonIndex, TColor AFrameColor) const override;
    void DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawStateFrame(TqxCanvas* ACanvas, const TRect& R, bool AFirstFlag, bool ASecondFlag) const override;
    void DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    Integer PlusMinusButtonSize() const override { return 11; }
    // The one look here that answers true, so a control using it has to repaint a button when the
    // mouse enters or leaves it.
    bool HotTracksButtons() const override { return true; }
    void DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawInsetHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                         TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                         bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
                         TColor ABkColor, const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    void DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors,
                         TqxBorders ABorders) const override;
    void DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                TqxButtonState AState) const override;
    void DrawHeaderSectionContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxButtonState AState,
                                  TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                  bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
                                  TColor ABkColor) const override;
    void DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
    // A border left out here is one that the adjoining cell can supply, which keeps two one-pixel
    // lines from standing side by side.
    TqxBorders HeaderVisibleBorders(TqxNeighbors ANeighbors) const override;
    Integer HeaderFrameWidth() const override { return 1; }
    TSize SortOrderMarkSize() const override { return TSize(7, 8); }
    // With a frame of 1 on just these two sides, a cell of 50 by 20 keeps 49 by 19 inside, where a
    // frame on all four would leave 48 by 18.
    TqxBorders FooterCellSides() const override { return TqxBorders{bRight, bBottom}; }
    Integer FooterFrameWidth() const override { return 1; }
    Integer FooterCellFrameWidth() const override { return 1; }
    Integer FooterCellSpacing() const override { return 2; }
    void DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const override;
    void DrawFooterCellFrame(TqxCanvas* ACanvas, const TRect& R) const override;
    void DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool AIsActive) const override;
    TSize CrossButtonSize() const override { return TSize(16, 15); }
    TSize SmallButtonSizeC() const override { return TSize(12, 12); }
    void DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide, TqxBorders ABorders,
                      bool AVertical) const override;
    void DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, bool AVertical) const override;
    Integer TabFrameWidth(bool) const override { return 1; }
    void DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R, TqxScrollBarPart AElement,
                              TqxButtonState AState) const override;
    // Replaces the root version, so the tool buttons of this look need not follow DrawPushButton
    // as those of Standard and Flat do.
    void DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                      bool AHorizontal) const override;
};
