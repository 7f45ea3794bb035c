// The "Tabs" style (TqxPCTabsPainter): raised tabs standing on a framed page,
// the main tab one step larger and open into the page; through the visual
// styles' Tab, Spin and Window parts when the look-and-feel's NativeStyle is on
// and themes are usable, else with three-dimensional lines in system colours.
// The "Flat" style (TqxPCFlatPainter) keeps its geometry and themed road with
// one-pixel frames, smaller navigator buttons and a flat outline.
#pragma once

#include "controls/pagecontrol/styles/standard_painter.h"

class TqxPCTabsPainterClassOps : public TqxPCStandardPainterClassOps {
    QV_CLASS(TqxPCTabsPainterClassOps, TqxPCStandardPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 1; }
    String GetStyleName() const override { return L"Tabs"; }
    bool HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const override;
    bool IsDefault(TqxLookAndFeel* ALookAndFeel) const override;
};

class TqxPCTabsPainter : public TqxPCStandardPainter {
    QV_CLASS(TqxPCTabsPainter, TqxPCStandardPainter)
public:
    explicit TqxPCTabsPainter(TqxCustomTabControl* AParent) : TqxPCStandardPainter(AParent) {}

    // Introduced, in their order.
    virtual TColor GetTabCornersColor() { return clBtnFace; }
    virtual void DrawTabCorners(Integer TabVisibleIndex);
    virtual void DrawTabFrame(Integer TabVisibleIndex);

    void GetTabCorrection(Integer TabVisibleIndex, TqxPCTabCorrection& Correction) override;
    void GetPageClientRectOffset(TRect& Offset) override;
    void GetPageFrameRectOffset(TRect& Offset) override;
    void GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    void GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) override;
    TColor GetTabColor(Integer TabVisibleIndex) override;
    TqxRegion* GetTabClipRgn(Integer TabVisibleIndex) override;
    TqxRegionCombineMode GetTabClipRgnOperation(Integer TabVisibleIndex) override;
    void GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) override;
    void GetTextCutMargins(Integer TabVisibleIndex, TPoint& Margins) override {
        GetTextNormalMargins(TabVisibleIndex, Margins);
    }
    void GetTabNativePartAndState(Integer TabVisibleIndex, Integer& PartId, Integer& StateId) override;
    void GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) override;
    void PrepareTabImageAndTextRects(Integer TabVisibleIndex, const TRect& ImageRect, const TRect& TextRect) override;
    bool IsNativePainting() override;
    bool PtInTab(Integer, Integer, Integer) override { return true; }
    bool HasFrame() override { return true; }
    void Paint() override;
    void PaintPageArea() override;
    void PaintTabs() override;
    void RepaintTab(Integer TabVisibleIndex, TqxPCTabPropertyChanged APropertyChanged) override;
    void GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) override {
        GetTableButtonContentPosition(Button, Offset);
    }
    Integer GetButtonHeight() override;
    Integer GetButtonWidth(TqxPCNavigatorButton Button) override;
    Integer GetTabContentHeight() override { return TqxPCStandardPainter::GetTabContentHeight() - 3; }
    void DrawButton(TqxPCNavigatorButton Button, const TRect& R) override;
    void DrawTab(Integer TabVisibleIndex) override;
    void DrawNativeTab(Integer TabVisibleIndex) override;

protected:
    // The full rectangle, the main tab's one pixel longer toward the page.
    TRect NativeTabRect(Integer TabVisibleIndex);
    void PaintPane(TCanvas* ACanvas);
    void DrawClassicTab(Integer TabVisibleIndex);
    void CopyNativeTab(Integer TabVisibleIndex);
    // The themed part's own width of the go-dialog arrow, 17 when the theme cannot tell.
    Integer ThemedGoDialogWidth();

    HDC BackgroundDC = nullptr;  // a copy of the parent's background, during a themed paint
};

class TqxPCFlatPainterClassOps : public TqxPCTabsPainterClassOps {
    QV_CLASS(TqxPCFlatPainterClassOps, TqxPCTabsPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 7; }
    String GetStyleName() const override { return L"Flat"; }
    bool HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const override;
};

class TqxPCFlatPainter : public TqxPCTabsPainter {
    QV_CLASS(TqxPCFlatPainter, TqxPCTabsPainter)
public:
    explicit TqxPCFlatPainter(TqxCustomTabControl* AParent) : TqxPCTabsPainter(AParent) {}

    Integer GetFrameWidth() override { return 1; }
    TqxRegion* GetTabClipRgn(Integer TabVisibleIndex) override;
    TqxRegionCombineMode GetTabClipRgnOperation(Integer) override { return rcmIntersect; }
    void PaintFrame() override;
    void GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) override;
    Integer GetButtonHeight() override { return TqxPCTabsPainter::GetButtonHeight() - 2; }
    Integer GetButtonWidth(TqxPCNavigatorButton Button) override {
        return TqxPCTabsPainter::GetButtonWidth(Button) - 2;
    }
    void DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) override;
    TColor GetTabCornersColor() override;
    void DrawTabFrame(Integer TabVisibleIndex) override;
};
