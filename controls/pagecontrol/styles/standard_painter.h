// TqxPCStandardPainter: the common base of the tab styles. It measures tabs
// from caption, image and font, places image and caption by tables of its
// standard style, lays out and draws the navigator buttons, paints one tab in
// its fixed order (clip, owner draw, themed background, image and caption, body
// and frame), the focus rectangle, the page frame and the background. Never
// registered itself: DrawTab and GetTabColor are the styles'.
#pragma once

#include <vector>

#include "controls/pagecontrol/painter.h"

struct TqxPCNavigatorButtonPosition {
    TqxPCNavigatorButton Button = nbTopLeft;
    TRect Bounds;
};
using TqxPCNavigatorButtonPositions = std::vector<TqxPCNavigatorButtonPosition>;

struct TqxPCNavigatorButtonGlyphInfo {
    TColor BrushColor = clBtnText;
    TColor PenColor = clBtnText;
    bool Enabled = true;
    // Two-pixel strokes of the close cross instead of three.
    bool ThinCross = false;
};

// The class answers of the standard styles, by standard style.
class TqxPCStandardPainterClassOps : public TqxPCPainterClassOps {
    QV_CLASS(TqxPCStandardPainterClassOps, TqxPCPainterClassOps)
public:
    bool IsTabJoinedToPage() const override { return GetStandardStyle() == tsTabs; }
    bool AllowMultiSelection() const override { return GetStandardStyle() != tsTabs; }
    bool AllowTabRowsRearrangement() const override { return true; }
    bool IsStandardPainter() const override { return true; }
    bool IsTabFocusIndependent() const override { return GetStandardStyle() != tsTabs; }
};

class TqxPCStandardPainter : public TqxPCCustomPainter {
    QV_CLASS(TqxPCStandardPainter, TqxPCCustomPainter)
public:
    explicit TqxPCStandardPainter(TqxCustomTabControl* AParent) : TqxPCCustomPainter(AParent) {}
    ~TqxPCStandardPainter() override { NavigatorButtonPositions.clear(); }

    TqxPCNavigatorButtonPositions NavigatorButtonPositions;
    TRect ButtonsRegion;

    // Introduced, in their order.
    virtual void PaintTab(Integer TabVisibleIndex);
    virtual void GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info);
    virtual void CalculateButtonsRegion(TqxPCNavigatorButtons NavigatorButtons);
    virtual void CalculateButtonsPositions(TqxPCNavigatorButtons NavigatorButtons);
    virtual Integer GetButtonsRegionWidth(TqxPCNavigatorButtons NavigatorButtons);
    virtual TColor GetButtonColor(TqxPCNavigatorButtonState) { return clBtnFace; }
    virtual TColor GetButtonGlyphColor(TqxPCNavigatorButtonState State);
    virtual void GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset);
    virtual Integer GetButtonHeight() { return 20; }
    virtual Integer GetButtonWidth(TqxPCNavigatorButton Button);
    virtual Integer GetMinTabNormalHeight();
    virtual Integer GetDefaultMinTabWidth() { return 42; }
    virtual TColor GetBackgroundColor();
    virtual void GetTabsAreaMargins(TRect& R) { R = TRect(); }
    virtual Integer GetTabContentHeight();
    virtual void DrawButton(TqxPCNavigatorButton Button, const TRect& R);
    virtual void DrawButtonBackground(const TRect& R, TqxPCNavigatorButtonState State);
    virtual void DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State);
    virtual void DrawTab(Integer TabVisibleIndex) = 0;
    virtual void DrawNativeTab(Integer) {}
    virtual void GetButtonsOrder(TqxPCNavigatorButtons NavigatorButtons, TqxPCNavigatorButtonPositions& Positions);

    // Overrides of the interface.
    Integer CalculateTabNormalWidth(TqxTab* Tab) override;
    Integer CalculateTabNormalHeight() override;
    Integer GetMinTabNormalWidth() override;
    void GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    void GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    void GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) override;
    void GetTextCutMargins(Integer TabVisibleIndex, TPoint& Margins) override;
    void GetTabsInterval(TPoint& Interval) override;
    Integer GetFrameWidth() override { return 2; }
    Integer GetImageTextDistance() override { return 6; }
    void GetExtraOffsets(TPoint& Offsets) override { Offsets = TPoint(4, 4); }
    bool IsMainTab(Integer TabVisibleIndex) override;
    void GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) override;
    void PrepareTabImageAndTextRects(Integer TabVisibleIndex, const TRect& ImageRect, const TRect& TextRect) override {
        PrepareTabContent(TabVisibleIndex, ImageRect, TextRect);
    }
    bool IsOverButton(Integer X, Integer Y, TqxPCNavigatorButton& Button) override;
    void GetGoDialogButtonBounds(TRect& R) override;
    TPoint CalculateGoDialogPosition(const TPoint& Size) override;
    void Paint() override;
    void PaintButtons() override;
    void PaintFrame() override;
    void PaintTabs() override;
    void RepaintButton(TqxPCNavigatorButton Button, TqxPCNavigatorButtonState OldState) override;
    void RepaintButtonsRegion() override;
    void RepaintTab(Integer TabVisibleIndex, TqxPCTabPropertyChanged APropertyChanged) override;

    // Shared by the styles.
    Integer GetButtonsWidth(TqxPCNavigatorButtons NavigatorButtons);
    void DrawButtonGlyph(TqxPCNavigatorButton Button, const TPoint& P, const TqxPCNavigatorButtonGlyphInfo& Info);
    void GetCenteredButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset);
    void GetTableButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset);
    void DrawStandardFrame(const TRect& R, bool Pressed, bool Flat);
    void DrawFocusRect(Integer TabVisibleIndex, TRect R);
    bool IsHorizontalStrip() const;
    TqxPCStandardStyle StandardStyle() const { return ClassOps()->GetStandardStyle(); }
    // The caption's width on one line with "&" prefixes processed, in the control's font.
    Integer CaptionWidth(const String& ACaption);
    // G (a tab's background, control coordinates) moved into the coordinates of the
    // bitmap a caption or image at R is drawn through; ASwap: the bitmap reads against G's direction.
    TRect PlaceOnContentBitmap(TBitmap* ABitmap, const TRect& R, TRect G, bool& ASwap);
    // The arrow a navigator button shows: 0 up, 1 down, 2 left, 3 right; -1 for the close button.
    Integer ArrowDirection(TqxPCNavigatorButton Button) const;
};
