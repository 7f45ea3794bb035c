// The shaped tab styles. "Slanted" (TqxPCSlantedPainter): tabs are polygons
// whose ends are slanted or have a cut corner as TabSlants says; slanted
// neighbours overlap by half a slant; faces are gradients from the page colour,
// outlines one-pixel lines, a hot or main tab carries a highlight strip on its
// outer edge. "OneNote" (TqxPCOneNotePainter): one long slant on the left of
// every tab, a three-tone border blended into its neighbours, colours that
// follow the Office 2003 scheme, no rotation. Tab shapes are regions, so
// clipping and hit testing follow the polygon; where two tabs overlap, the
// main tab wins.
#pragma once

#include "controls/pagecontrol/styles/standard_painter.h"
#include "controls/pagecontrol/styles/style_services.h"

class TCanvas;

class TqxPCSlantedPainterClassOps : public TqxPCStandardPainterClassOps {
    QV_CLASS(TqxPCSlantedPainterClassOps, TqxPCStandardPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 9; }
    String GetStyleName() const override { return L"Slanted"; }
    bool HasLookAndFeel(TqxLookAndFeel*) const override { return false; }
};

class TqxPCSlantedPainter : public TqxPCStandardPainter {
    QV_CLASS(TqxPCSlantedPainter, TqxPCStandardPainter)
public:
    explicit TqxPCSlantedPainter(TqxCustomTabControl* AParent) : TqxPCStandardPainter(AParent) {}

    // Introduced, in their order.
    virtual bool HasHotMainTabGradient() { return false; }
    // AVertical: the colours change from left to right, else from top to bottom.
    virtual void FillTabBackground(TCanvas* ACanvas, const TRect& R, bool ASwap, bool AVertical,
                                   Integer TabVisibleIndex);
    virtual void DrawMainTabJoint(Integer TabVisibleIndex);
    virtual void GetTabGradientColors(Integer TabVisibleIndex, TColor& AColor1, TColor& AColor2);
    virtual Integer GetSlantWidth();
    virtual Integer GetMinTabWidth();
    virtual TColor GetBorderColor() { return clBtnShadow; }
    virtual Integer GetTabWidthWithoutCaption(Integer TabVisibleIndex);
    virtual TqxTabSlantPositions GetSlantedSides();
    virtual void GetImageAreaSize(TPoint& P);
    // The tab's shape with (AInterior false) or without its outline pixels; the caller's.
    virtual TqxRegion* GetTabRegion(Integer TabVisibleIndex, bool AInterior);
    virtual void DrawTabBorder(Integer TabVisibleIndex, const TRect& R);
    virtual void DrawTabHotMark(Integer TabVisibleIndex);

    // Overrides.
    Integer GetFrameWidth() override { return 1; }
    Integer GetImageTextDistance() override { return 3; }
    TColor GetTabColor(Integer TabVisibleIndex) override { return ParentInfo()->PageColor(TabVisibleIndex); }
    // No tab takes the main tab's insets or margins.
    bool IsMainTab(Integer) override { return false; }
    void GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    void GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    void GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) override;
    void GetTextCutMargins(Integer TabVisibleIndex, TPoint& Margins) override {
        GetTextNormalMargins(TabVisibleIndex, Margins);
    }
    void GetTabsInterval(TPoint& Interval) override;
    Integer GetButtonsDistance(TqxPCNavigatorButton B1, TqxPCNavigatorButton B2) override;
    Integer GetButtonsRegionFromTabsOffset() override { return 1; }
    Integer GetButtonsRegionHOffset() override { return 1; }
    Integer GetMinTabNormalHeight() override { return 0; }
    void GetTabsAreaMargins(TRect& R) override;
    Integer GetButtonHeight() override { return 17; }
    Integer GetButtonWidth(TqxPCNavigatorButton Button) override;
    TColor GetButtonColor(TqxPCNavigatorButtonState State) override;
    TColor GetButtonGlyphColor(TqxPCNavigatorButtonState State) override;
    void GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info) override;
    void GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) override {
        GetCenteredButtonContentPosition(Button, Offset);
    }
    void DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) override;
    Integer CalculateTabNormalWidth(TqxTab* Tab) override;
    Integer GetTabContentHeight() override;
    void GetPageClientRectOffset(TRect& Offset) override;
    void PaintFrame() override;
    TqxRegion* GetTabClipRgn(Integer TabVisibleIndex) override;
    bool PtInTab(Integer TabVisibleIndex, Integer X, Integer Y) override;
    void PaintTabs() override;
    void DrawTab(Integer TabVisibleIndex) override;
    void PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, Integer TabVisibleIndex) override;

    // The outline of a tab standing on a top strip, in its full rectangle.
    void GetTabOutline(Integer TabVisibleIndex, TPoints& Points, TLinePositions& Lines);
    TqxRegion* CreateTabRegion(Integer TabVisibleIndex, bool AInterior);

protected:
    void PaintRow(Integer RowIndex, bool Farthest, bool NextToPage);
    void DrawRowBaseLines(Integer RowIndex, bool Farthest, bool NextToPage);
    // The one-pixel strip just beyond the tab's visible rectangle on the page side.
    TRect GetPageSideStrip(Integer TabVisibleIndex);
    // A tab's (L, B) and its extents (w, h) along and across the strip.
    void GetDesignFrame(const TRect& R, TqxTabPosition APosition, Integer& L, Integer& B, Integer& W, Integer& H);
    bool HasSlants();
    TqxTabSlantKind SlantKind();
};

class TqxPCOneNotePainterClassOps : public TqxPCSlantedPainterClassOps {
    QV_CLASS(TqxPCOneNotePainterClassOps, TqxPCSlantedPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 10; }
    String GetStyleName() const override { return L"OneNote"; }
    bool AllowRotate() const override { return false; }
};

class TqxPCOneNotePainter : public TqxPCSlantedPainter {
    QV_CLASS(TqxPCOneNotePainter, TqxPCSlantedPainter)
public:
    explicit TqxPCOneNotePainter(TqxCustomTabControl* AParent) : TqxPCSlantedPainter(AParent) {}

    Integer GetButtonsRegionHOffset() override { return 0; }
    void GetTabImageOffsets(Integer, TRect& Offsets) override { Offsets = TRect(0, 3, 0, 1); }
    void GetTabTextOffsets(Integer, TRect& Offsets) override { Offsets = TRect(0, 4, 0, 1); }
    void GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) override;
    void GetTabsInterval(TPoint& Interval) override { Interval = TPoint(5 - GetSlantWidth(), -3); }
    void GetTabsAreaMargins(TRect& R) override;
    bool HasHotMainTabGradient() override { return true; }
    Integer GetSlantWidth() override { return CalculateTabNormalHeight() + 2; }
    Integer GetMinTabWidth() override { return GetSlantWidth() + 4; }
    TColor GetBorderColor() override { return OneNoteColor0(); }
    TqxTabSlantPositions GetSlantedSides() override { return TqxTabSlantPositions{spLeft}; }
    void DrawMainTabJoint(Integer TabVisibleIndex) override;
    TqxRegion* GetTabRegion(Integer TabVisibleIndex, bool AInterior) override;
    void DrawTabBorder(Integer TabVisibleIndex, const TRect& R) override;
    void DrawTabHotMark(Integer) override {}

private:
    // The page colour of the tab under a point given in the tab's design frame.
    TColor ColorUnder(const TRect& R, TqxTabPosition APosition, TPoint P);
};
