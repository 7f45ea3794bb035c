// The "Office11" style (TqxPCOffice11Painter) in the colours of the Office 2003
// set: rows are gradient bands, ordinary tabs transparent parts of them split by
// etched two-colour lines, the main tab an outlined face in the warm colours,
// navigator buttons lit by warm gradients when hot or pressed, the page plain or
// a gradient. Without pcoGradient every gradient is a solid mix of its colours.
#pragma once

#include "controls/pagecontrol/styles/extraflat_painter.h"

class TqxPCOffice11PainterClassOps : public TqxPCUltraFlatPainterClassOps {
    QV_CLASS(TqxPCOffice11PainterClassOps, TqxPCUltraFlatPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 8; }
    String GetStyleName() const override { return L"Office11"; }
    bool HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const override;
};

class TqxPCOffice11Painter : public TqxPCUltraFlatPainter {
    QV_CLASS(TqxPCOffice11Painter, TqxPCUltraFlatPainter)
public:
    explicit TqxPCOffice11Painter(TqxCustomTabControl* AParent) : TqxPCUltraFlatPainter(AParent) {}

    // Entry 21 of the colour set.
    static TColor GetBorderColor();

    void PaintPageClientArea() override;
    void GetPageClientRectOffset(TRect& Offset) override;
    bool IsTabTransparent(Integer TabVisibleIndex) override;
    bool NeedRedrawOnResize() override { return IsClientAreaGradient(); }
    void PaintPageArea() override;
    void PaintFrame() override;
    void PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, Integer TabVisibleIndex) override;
    TColor GetBackgroundColor() override { return GetBorderColor(); }
    TColor GetButtonGlyphColor(TqxPCNavigatorButtonState State) override;
    void DrawButtonBackground(const TRect& R, TqxPCNavigatorButtonState State) override;
    void DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) override;
    Integer GetTabsRowBottomWidth() override { return 1; }
    void GetTabSeparatorOffsets(TPoint& P) override;
    void FillTabBackground(TCanvas* ACanvas, const TRect& R, Integer TabVisibleIndex) override;
    void AdjustPageClientRect(TRect&) override {}
    TColor GetPageBandColor() override;
    void GetPageBandRect(TRect& R) override;
    Integer GetTabSeparatorWidth() override { return 2; }
    bool AreTabsInsideFrame() override { return HasFrame(); }
    void DrawMainTabBorder(TRect& R) override { DrawMainTabLines(R, GetBorderColor(), GetBorderColor()); }
    void DrawTabSeparator(const TRect& R) override;
    void DrawTabsRowBottom(TRect& R, Integer) override { DrawRowLines(R, {GetBorderColor()}); }

    // R in the tab's gradient (the index -1: the row's band); Swap exchanges its colours.
    void FillTabGradient(TCanvas* ACanvas, const TRect& R, bool Swap, bool Vertical, Integer TabVisibleIndex);
    // Options hold both pcoGradient and pcoGradientClientArea.
    bool IsClientAreaGradient();
    // No frame and rows on the side opposite TabPosition.
    bool HasUnframedFarRows();
    void DrawFarRowsLine();

private:
    bool IsGradient();
    // The pair's mix twice without pcoGradient.
    void GradientPair(TColor& AColor1, TColor& AColor2);
};
