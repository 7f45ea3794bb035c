// The flat band styles. "ExtraFlat" (TqxPCExtraFlatPainter): every row of tabs
// is a light band across the control, ordinary tabs flat parts of it split by
// thin lines, the main tab a raised face outlined on three sides and open into
// the page, three lines under each row; navigator buttons are small and framed
// only when hot or pressed. "UltraFlat" (TqxPCUltraFlatPainter) draws the same
// with dark one-colour lines and button frames. Rows are painted band by band:
// the tabs first (each excluded from the clip), then the band fills the gaps.
#pragma once

#include "controls/pagecontrol/styles/standard_painter.h"

class TCanvas;

class TqxPCExtraFlatPainterClassOps : public TqxPCStandardPainterClassOps {
    QV_CLASS(TqxPCExtraFlatPainterClassOps, TqxPCStandardPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 5; }
    String GetStyleName() const override { return L"ExtraFlat"; }
    bool HasLookAndFeel(TqxLookAndFeel*) const override { return false; }
};

class TqxPCExtraFlatPainter : public TqxPCStandardPainter {
    QV_CLASS(TqxPCExtraFlatPainter, TqxPCStandardPainter)
public:
    explicit TqxPCExtraFlatPainter(TqxCustomTabControl* AParent) : TqxPCStandardPainter(AParent) {}

    // Introduced, in their order.
    // The number of lines under a row.
    virtual Integer GetTabsRowBottomWidth() { return 3; }
    virtual void GetMainTabFocusRect(TRect& R);
    // How far a separator keeps off the tab-side (X) and the page-side (Y) end of a tab.
    virtual void GetTabSeparatorOffsets(TPoint& P);
    // R in the tab's colour; the index -1 is the row's band.
    virtual void FillTabBackground(TCanvas* ACanvas, const TRect& R, Integer TabVisibleIndex);
    // R: the page client offsets in the tab-position frame.
    virtual void AdjustPageClientRect(TRect& R);
    virtual TColor GetPageBandColor() { return clBtnFace; }
    virtual void GetPageBandRect(TRect& R);
    virtual void GetTabBackgroundRect(Integer TabVisibleIndex, bool AsRow, TRect& R);
    virtual Integer GetTabSeparatorWidth() { return 1; }
    virtual bool AreTabsInsideFrame() { return false; }
    virtual void DrawMainTabBorder(TRect& R);
    virtual void DrawTabSeparator(const TRect& R);
    virtual void DrawTabsRowBottom(TRect& R, Integer RowIndex);

    // Overrides.
    void GetTabCorrection(Integer TabVisibleIndex, TqxPCTabCorrection& Correction) override;
    Integer GetFrameWidth() override { return 1; }
    void GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    void GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    void GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) override;
    void GetTextCutMargins(Integer TabVisibleIndex, TPoint& Margins) override {
        GetTextNormalMargins(TabVisibleIndex, Margins);
    }
    void GetTabsInterval(TPoint& Interval) override;
    TColor GetPageClientColor() override;
    TColor GetTabColor(Integer TabVisibleIndex) override;
    Integer GetMinTabNormalWidth() override;
    Integer CalculateTabNormalWidth(TqxTab* Tab) override;
    Integer CalculateTabNormalHeight() override;
    Integer GetMinTabNormalHeight() override { return 17; }
    Integer GetTabContentHeight() override { return TqxPCStandardPainter::GetTabContentHeight() - 3; }
    TColor GetBackgroundColor() override { return clBtnFace; }
    Integer GetButtonsDistance(TqxPCNavigatorButton B1, TqxPCNavigatorButton B2) override;
    Integer GetButtonsRegionHOffset() override { return 6; }
    Integer GetButtonsRegionWOffset() override { return AreTabsInsideFrame() ? GetFrameWidth() + 1 : 1; }
    Integer GetButtonHeight() override { return 13; }
    Integer GetButtonWidth(TqxPCNavigatorButton) override { return 13; }
    TColor GetButtonColor(TqxPCNavigatorButtonState State) override;
    TColor GetButtonGlyphColor(TqxPCNavigatorButtonState State) override;
    void GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info) override;
    void GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) override;
    void DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) override;
    void GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) override;
    void GetPageFrameRectOffset(TRect& Offset) override;
    void GetPageClientRectOffset(TRect& Offset) override;
    void InternalPaint() override;
    void PaintPageArea() override;
    void PaintFrame() override { DrawPageFrame(clBtnHighlight, clBtnShadow); }
    void PaintTabs() override;
    void RepaintTab(Integer TabVisibleIndex, TqxPCTabPropertyChanged APropertyChanged) override;
    void DrawTab(Integer TabVisibleIndex) override;

    // Shared with the styles built on this one.
    void DrawPageFrame(TColor ALightColor, TColor ADarkColor);
    void PaintPageBand();
    void DrawMainTabLines(TRect& R, TColor AColor1, TColor AColor2);
    // One line per colour on the page side of R, each moving R inward.
    void DrawRowLines(TRect& R, std::initializer_list<TColor> AColors);
    bool IsRowNextToPage(Integer RowIndex);
    TRect GetRowRect(Integer RowIndex);
    bool HasSeparatorAfter(Integer TabVisibleIndex);
    void DrawSeparatorAfter(Integer TabVisibleIndex);
};

class TqxPCUltraFlatPainterClassOps : public TqxPCExtraFlatPainterClassOps {
    QV_CLASS(TqxPCUltraFlatPainterClassOps, TqxPCExtraFlatPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 6; }
    String GetStyleName() const override { return L"UltraFlat"; }
    bool HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const override;
};

class TqxPCUltraFlatPainter : public TqxPCExtraFlatPainter {
    QV_CLASS(TqxPCUltraFlatPainter, TqxPCExtraFlatPainter)
public:
    explicit TqxPCUltraFlatPainter(TqxCustomTabControl* AParent) : TqxPCExtraFlatPainter(AParent) {}

    Integer GetButtonsDistance(TqxPCNavigatorButton B1, TqxPCNavigatorButton B2) override;
    Integer GetButtonsRegionHOffset() override { return 3; }
    void PaintFrame() override { DrawPageFrame(clBtnShadow, clBtnShadow); }
    Integer GetButtonHeight() override { return 15; }
    Integer GetButtonWidth(TqxPCNavigatorButton Button) override;
    TColor GetButtonColor(TqxPCNavigatorButtonState State) override;
    void GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info) override;
    void GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) override {
        GetCenteredButtonContentPosition(Button, Offset);
    }
    void DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) override;
    void GetMainTabFocusRect(TRect& R) override;
    void GetTabSeparatorOffsets(TPoint& P) override { P = TPoint(2, 2); }
    void DrawMainTabBorder(TRect& R) override { DrawMainTabLines(R, clBlack, clBlack); }
    void DrawTabsRowBottom(TRect& R, Integer RowIndex) override;
};
