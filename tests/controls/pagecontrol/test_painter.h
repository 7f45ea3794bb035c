// A tab painter of the tests' own that answers fixed metrics, so that layout
// and caption drawing are checked without a real style: tabs NormalWidth from
// a table (else 60), 20 high, an extent chosen per navigator state, margins
// 6 (3 when cut), tabs drawn as white boxes with their image and caption.
#pragma once

#include <map>

#include "controls/pagecontrol/painter.h"
#include "controls/pagecontrol/tab_control.h"
#include "tests/support/form_fixture.h"

constexpr TqxPCStyleID kTestStyleID = 100;

class TTestPainterOps : public TqxPCPainterClassOps {
    QV_CLASS(TTestPainterOps, TqxPCPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return kTestStyleID; }
    String GetStyleName() const override { return L"Test"; }
    bool HasLookAndFeel(TqxLookAndFeel*) const override { return true; }
};

class TTestPainter : public TqxPCCustomPainter {
    QV_CLASS(TTestPainter, TqxPCCustomPainter)
public:
    explicit TTestPainter(TqxCustomTabControl* AParent) : TqxPCCustomPainter(AParent) {}

    // Metrics the tests set.
    static inline std::map<String, Integer> Widths;  // by caption; 60 when absent
    static inline Integer ExtentWithoutNavigator = 250;
    static inline Integer ExtentWithNavigator = 200;
    static inline Integer TabHeight = 20;
    static inline TColor TabColor = clWhite;

    Integer CalculateTabNormalWidth(TqxTab* Tab) override;
    void GetTabImageOffsets(Integer, TRect& Offsets) override { Offsets = TRect(); }
    void GetTabTextOffsets(Integer, TRect& Offsets) override { Offsets = TRect(); }
    TPoint CalculateGoDialogPosition(const TPoint&) override { return TPoint(); }
    Integer GetImageTextDistance() override { return 3; }
    Integer GetMinTabNormalWidth() override { return 10; }
    void GetExtraOffsets(TPoint& Offsets) override { Offsets = TPoint(); }
    TColor GetTabColor(Integer) override { return TabColor; }
    void GetTextNormalMargins(Integer, TPoint& Margins) override { Margins = TPoint(6, 6); }
    void GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) override;
    void GetTextCutMargins(Integer, TPoint& Margins) override { Margins = TPoint(3, 3); }
    void PrepareTabImageAndTextRects(Integer TabVisibleIndex, const TRect& ImageRect, const TRect& TextRect) override {
        PrepareTabContent(TabVisibleIndex, ImageRect, TextRect);
    }
    bool IsOverButton(Integer, Integer, TqxPCNavigatorButton&) override { return false; }
    bool IsMainTab(Integer TabVisibleIndex) override { return TabVisibleIndex == ParentControl()->MainTabVisibleIndex; }
    void PaintButtons() override {}
    void PaintFrame() override {}
    void PaintTabs() override;
    Integer CalculateTabNormalHeight() override { return TabHeight; }
    void GetGoDialogButtonBounds(TRect& R) override { R = TRect(); }
};

// A form with a tab control of 300 x 150 at (10, 10) drawn by the test painter;
// the painter class is registered for the test and the metrics reset.
class TabControlTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Adds tabs with these captions.
    void AddTabs(std::initializer_list<const wchar_t*> ACaptions);

    TqxCustomTabControl* control = nullptr;
};
