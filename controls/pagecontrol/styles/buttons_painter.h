// The button styles: tabs drawn as push buttons in rows apart from the page.
// TqxPCButtonedPainter holds what both share (a two-pixel gap to the page, the
// face colours, the pressed look); "Buttons" draws three-dimensional buttons,
// "FlatButtons" flat ones that rise when hot, with etched separators in a row.
#pragma once

#include "controls/pagecontrol/styles/standard_painter.h"

class TqxPCButtonedPainter : public TqxPCStandardPainter {
    QV_CLASS(TqxPCButtonedPainter, TqxPCStandardPainter)
public:
    explicit TqxPCButtonedPainter(TqxCustomTabControl* AParent) : TqxPCStandardPainter(AParent) {}

    void GetPageFrameRectOffset(TRect& Offset) override;
    TColor GetTabColor(Integer TabVisibleIndex) override;
    // Drawn pressed: pressed with the mouse, Selected or the main tab, unless it has the keyboard focus.
    bool IsMainTab(Integer TabVisibleIndex) override;
    void GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) override {
        GetTableButtonContentPosition(Button, Offset);
    }

protected:
    bool IsPressedSelectedOrMain(Integer TabVisibleIndex);
};

class TqxPCButtonsPainterClassOps : public TqxPCStandardPainterClassOps {
    QV_CLASS(TqxPCButtonsPainterClassOps, TqxPCStandardPainterClassOps)
public:
    TqxPCStandardStyle GetStandardStyle() const override { return tsButtons; }
    TqxPCStyleID GetStyleID() const override { return 2; }
    String GetStyleName() const override { return L"Buttons"; }
    bool HasLookAndFeel(TqxLookAndFeel*) const override { return false; }
};

class TqxPCButtonsPainter : public TqxPCButtonedPainter {
    QV_CLASS(TqxPCButtonsPainter, TqxPCButtonedPainter)
public:
    explicit TqxPCButtonsPainter(TqxCustomTabControl* AParent) : TqxPCButtonedPainter(AParent) {}

    // The keyboard-focus tab is drawn pressed too.
    bool IsMainTab(Integer TabVisibleIndex) override;
    void GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) override;
    void GetTextCutMargins(Integer TabVisibleIndex, TPoint& Margins) override {
        GetTextNormalMargins(TabVisibleIndex, Margins);
    }
    void DrawTab(Integer TabVisibleIndex) override;
};

class TqxPCFlatButtonsPainterClassOps : public TqxPCStandardPainterClassOps {
    QV_CLASS(TqxPCFlatButtonsPainterClassOps, TqxPCStandardPainterClassOps)
public:
    TqxPCStandardStyle GetStandardStyle() const override { return tsFlatButtons; }
    TqxPCStyleID GetStyleID() const override { return 3; }
    String GetStyleName() const override { return L"FlatButtons"; }
    bool HasLookAndFeel(TqxLookAndFeel*) const override { return false; }
};

class TqxPCFlatButtonsPainter : public TqxPCButtonedPainter {
    QV_CLASS(TqxPCFlatButtonsPainter, TqxPCButtonedPainter)
public:
    explicit TqxPCFlatButtonsPainter(TqxCustomTabControl* AParent) : TqxPCButtonedPainter(AParent) {}

    void GetTextNormalMargins(Integer, TPoint& Margins) override { Margins = TPoint(2, 3); }
    void GetTextCutMargins(Integer, TPoint& Margins) override { Margins = TPoint(2, 3); }
    void PaintTab(Integer TabVisibleIndex) override;
    void DrawTab(Integer TabVisibleIndex) override;

    // A separator follows the tab in its row.
    bool HasSeparatorAfter(Integer TabVisibleIndex);

protected:
    void DrawSeparator(Integer TabVisibleIndex);
};
