/*
 * Gives the tab tests a painter with fixed metrics and a fixture that puts a tab control on a
 * form. The metrics are static fields shared by all painters of the class, so SetUp resets them
 * before each test, and a test that changes one must then cause a new layout. SetUp also registers
 * the painter class before it creates the control.
 */
#include "tests/controls/pagecontrol/test_painter.h"

#include "controls/pagecontrol/painters_factory.h"
#include "framework/rtl/class_builder.h"

QV_DEFINE_CLASS(TTestPainterOps) {}
QV_DEFINE_CLASS(TTestPainter) {
    // Ties the style's id and name to the class reference, and the next line lets a painter be
    // made from that reference.
    c.ClassOps<TTestPainterOps>();
    c.Constructor<TqxCustomTabControl*>();
}

Integer TTestPainter::CalculateTabNormalWidth(TqxTab* Tab) {
    auto it = Widths.find(Tab->Caption());
    return it == Widths.end() ? 60 : it->second;
}

// The strip along the top (or the side), TabHeight deep, starting at 0.
void TTestPainter::GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) {
    TqxCustomTabControl* c = ParentControl();
    Position = TqxPCTabsPosition();
    // Only the arrows shorten the strip: a set with just nbClose or nbGoDialog gets the longer
    // extent.
    Position.Extent = NavigatorButtons.Contains(nbTopLeft) ? ExtentWithNavigator : ExtentWithoutNavigator;
    const bool horizontal = c->TabPosition() == tpTop || c->TabPosition() == tpBottom;
    if (horizontal) {
        Position.TabsRect = TRect(0, 0, Position.Extent, c->Height());
        Position.NormalTabsRect = TRect(0, 0, Position.Extent, c->Height());
    } else {
        Position.TabsRect = TRect(0, 0, c->Width(), Position.Extent);
        Position.NormalTabsRect = TRect(0, 0, c->Width(), Position.Extent);
    }
}

void TTestPainter::PaintTabs() {
    TqxCustomTabControl* c = ParentControl();
    for (Integer i = 0; i < c->Tabs()->VisibleTabsCount(); ++i) {
        TqxTab* tab = c->Tabs()->GetVisibleTab(i);
        // Skips tabs scrolled out of the strip, which still count as visible tabs.
        if (!tab->IsShown()) continue;
        ParentInfo()->Canvas()->SetBrushColor(TabColor);
        ParentInfo()->Canvas()->FillRect(tab->GetVisibleRect());
        DrawTabImageAndText(i);
    }
}

void TabControlTest::SetUp() {
    ShownFormTest::SetUp();
    TTestPainter::Widths.clear();
    TTestPainter::ExtentWithoutNavigator = 250;
    TTestPainter::ExtentWithNavigator = 200;
    TTestPainter::TabHeight = 20;
    TTestPainter::TabColor = clWhite;
    RegisterPCPainterClass(TqxPCPainterClass::Of<TTestPainter>());
    control = new TqxCustomTabControl(form);
    control->SetParent(form);
    control->SetBounds(10, 10, 300, 150);
}

void TabControlTest::TearDown() {
    ShownFormTest::TearDown();
    // Comes after the base TearDown, the reverse of the order in SetUp.
    UnregisterPCPainterClass(TqxPCPainterClass::Of<TTestPainter>());
}

void TabControlTest::AddTabs(std::initializer_list<const wchar_t*> ACaptions) {
    for (const wchar_t* caption : ACaptions) control->Tabs()->Add(caption);
}
