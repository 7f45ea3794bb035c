// The native painter: draws through the parts of the platform's visual styles.
// Every themed operation first asks for the cached theme handle of its class
// (themes.h) and, when there is none (styles off, class missing), draws what the
// standard painter draws. The look-and-feel chooses it for NativeStyle.
#pragma once

#include "framework/rtl/win32.h"

#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/themes.h"

// Replaces the standard painter's drawing, measuring and option queries through virtual overrides,
// so code that holds the base type gets the themed look without knowing this class. The class body
// lists no data and every method it spells out is const, so whatever a drawing needs comes in
// through the arguments of that one call. Queries answered inline are constants and stay the same
// with or without a theme; the rest are only declared here. The free functions at the end turn a
// TqxButtonState into the integer state id that the theme API expects next to a part id.
class TqxWinXPLookAndFeelPainter : public TqxStandardLookAndFeelPainter {
    QV_CLASS(TqxWinXPLookAndFeelPainter, TqxStandardLookAndFeelPainter)
public:
    TqxWinXPLookAndFeelPainter() = default;

    // AText drawn by the theme's text drawing with part and state, placed in R
    // (a multi-line text measured first and placed by AAlignVert); nothing for
    // an empty text.
    virtual void DrawThemedText(TqxCanvas* ACanvas, HTHEME ATheme, Integer APartId, Integer AStateId,
                                const TRect& AClipRect, const TRect& R, TAlignment AAlignHorz,
                                TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis, bool AShowPrefix,
                                const String& AText, TFont* AFont, TColor ATextColor) const;

    // The answer is fixed, so it names the painter and not the look on screen: it stays qxpsNative
    // while drawing falls back to the standard painter.
    Integer PainterStyle() const override { return qxpsNative; }
    // A fixed dark blue and not a system colour, so it does not follow the user's colour settings.
    TColor DefaultPlusSignColor() const override { return clNavy; }
    TColor DefaultThinFrameColor() const override;
    // TColor keeps blue in the high byte and red in the low one: 0xD5FFFF is red 255, green 255,
    // blue 213, a pale yellow. Read in web order it would wrongly seem a pale cyan.
    TColor DefaultColor49() const override { return 0xD5FFFF; }

    // C++ takes a default argument from the static type of the pointer, not from the override that
    // runs. Keep AWithButton = true, and the other defaults in this class, equal to those of the
    // base declaration, or the same call would draw differently through a base pointer.
    void DrawArrowButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, TqxArrowDirection ADirection,
                         bool AWithButton = true) const override;
    void DrawButtonBackground(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    Integer ControlBorderWidth() const override;
    void DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const override;
    TRect GroupButtonBounds(const TRect& R, Integer AButtonCount, Integer AButtonIndex) const override;
    Integer ButtonFrameWidth(TqxButtonState AState) const override;
    TColor ButtonFaceColor(TqxButtonState AState) const override;
    TRect ButtonFocusBounds(TqxCanvas* ACanvas, const TRect& R) const override;
    TRect GroupButtonMargins(Integer AButtonCount, Integer AButtonIndex) const override;
    Integer ButtonTextMargin() const override { return 2; }
    // Zero keeps the content of a pressed button in place, so the pressed look has to come from
    // the state that is drawn. As a constant it also holds when the standard drawing is used.
    Integer ButtonPressedShift() const override { return 0; }
    TColor ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor = clDefault) const override;
    // clDefault is a marker for "no colour given" and not a colour to paint with, so it has to be
    // resolved before it reaches a drawing call.
    void DrawPushButton(TqxCanvas* ACanvas, const TRect& R, const String& ACaption, TqxButtonState AState,
                        bool AWithFrame = true, TColor AColor = clDefault,
                        TColor ATextColor = clDefault) const override;
    void DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    bool PlusMinusButtonOption() const override { return false; }
    void DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TqxButtonState AState) const override;
    void DrawPlusMinusBox(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                          TColor AColor) const override;
    Integer PlusMinusButtonSize() const override;
    Integer ChevronButtonSize() const override;
    // Visual styles carry separate hot pictures for buttons, so a control has to repaint its
    // button when the mouse enters or leaves it.
    bool HotTracksButtons() const override { return true; }
    // The hit test that belongs to DrawChevronButton. Give both the same R, or the clickable area
    // and the picture drift apart.
    bool PointInChevronButton(const TRect& R, const TPoint& P) const override;
    Integer PlusMinusBoxSize() const override;
    Integer CheckBoxFrameWidth() const override;
    void DrawCheckBoxInterior(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool AChecked,
                              TColor ACheckColor) const override;
    void DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    // Takes a position instead of a rectangle, so the caller cannot stretch the button through
    // this call.
    void DrawRadioButton(TqxCanvas* ACanvas, Integer X, Integer Y, TqxButtonState AState, bool AChecked, bool AFocused,
                         TColor ABkColor, bool ASecondHighlight = false) const override;

    // The nullptr default builds a temporary event that lives only until the end of the calling
    // expression. An implementation may call AOnDrawBackground but must not keep the reference for
    // later.
    void DrawHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                    TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                    bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
                    TColor ABkColor, const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr,
                    bool AIsLast = false) const override;
    // Deliberately empty: inverting the pixels would spoil a themed section, so a pressed header
    // shows only through the AState given to the drawing methods.
    void InvertHeaderSection(TqxCanvas*, const TRect&) const override {}
    void DrawHeaderSection(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, TqxNeighbors ANeighbors,
                           TqxBorders ABorders, TqxButtonState AState, TAlignment AAlignHorz,
                           TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                           TFont* AFont, TColor ATextColor, TColor ABkColor) const override;
    void DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
    Integer HeaderFrameWidth() const override;
    bool HeaderOptionA() const override { return false; }
    // The state is ignored, so the frame is equally wide in every state and the content does not
    // jump on hover or press. The call is virtual: a descendant that overrides HeaderFrameWidth
    // changes this width as well.
    Integer HeaderSectionFrameWidth(TqxButtonState) const override { return HeaderFrameWidth(); }
    TRect HeaderSectionContentBounds(const TRect& R, TqxButtonState AState) const override;
    bool HeaderHotTracked() const override { return true; }
    // Width 7, height 8, without asking the theme, so layout reserves the same room for the mark
    // in both looks.
    TSize SortOrderMarkSize() const override { return TSize(7, 8); }

    void DrawFooterCell(TqxCanvas* ACanvas, const TRect& R, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                        bool AMultiLine, const String& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                        const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    Integer FooterFrameWidth() const override { return 1; }
    Integer FooterCellFrameWidth() const override;
    Integer FooterCellSpacing() const override { return 1; }
    bool FooterOptionA() const override { return false; }
    void DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const override;
    void DrawCrossButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool AIsActive) const override;
    TSize SmallCheckBoxSize() const override;
    TSize CrossButtonSize() const override;
    TSize SmallButtonSizeC() const override { return TSize(15, 15); }
    TSize PinButtonSize() const override;
    void DrawPlusButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawPinButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool APinned,
                       TColor AColor) const override;
    // Tabs: AMultiLine is not read; AShowPrefix lets "&" mark the access key.
    void DrawTab(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, TqxButtonState AState, bool AVertical,
                 const String& AText, TFont* AFont, TColor ATextColor, TAlignment AAlignHorz,
                 TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowPrefix) const override;
    void DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide, TqxBorders ABorders,
                      bool AVertical) const override;
    void DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, bool AVertical) const override;
    Integer TabMetricA(bool) const override;
    Integer TabMetricB(bool) const override;
    // The flag is ignored, so both of its values give a frame of 1.
    Integer TabFrameWidth(bool) const override { return 1; }
    void DrawIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind, TColor ABkColor,
                           const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    void DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R, TqxScrollBarPart AElement,
                              TqxButtonState AState) const override;
    void DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText, TqxNeighbors ANeighbors,
                              const TqxViewParams& AViewParams, TqxHeaderArrows AArrows, Integer AArrowOffset,
                              const TqxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    void DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const override;
    void DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                      bool AHorizontal) const override;
};

// The state ids of the visual-style parts for a button state.
Integer NativePushButtonState(TqxButtonState AState);
// One id carries both the button state and the check, because the platform numbers the checked
// pictures after the unchecked ones: 1 is unchecked normal, 5 is checked normal. That is why the
// flag has to be passed in here.
Integer NativeCheckBoxState(TqxButtonState AState, bool AChecked);
Integer NativeHeaderState(TqxButtonState AState);
// State ids are numbered per part and are not interchangeable between these functions: 5 stands
// for the default button on a push button but for checked on a toolbar button.
Integer NativeToolButtonState(TqxButtonState AState);
// The scroll-bar arrow button: 4 x direction + the state (1 to 16).
Integer NativeScrollArrowState(TqxArrowDirection ADirection, TqxButtonState AState);
