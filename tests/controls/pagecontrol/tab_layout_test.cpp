// The tab layout on the test painter's metrics: one line with the navigator,
// scrolling a tab into view, balanced and stretched rows, rows rearranged
// around the main tab, side strips, a tab wider than the strip, no tab at all.
#include <gtest/gtest.h>

#include "tests/controls/pagecontrol/test_painter.h"

namespace {

// Each test lays out tabs on the fixture's control and reads the result back through these
// helpers. They go by visible index, so a hidden tab takes no place in the vectors, and comparing
// whole vectors shows every tab's value when one is off.
class TabLayoutTest : public TabControlTest {
protected:
    void SetUp() override {
        TabControlTest::SetUp();
        control->HandleNeeded();
    }
    // Takes a visible index, unlike Tabs()->GetTab, which counts hidden tabs too; the two differ
    // as soon as a tab is hidden.
    TqxTab* Tab(Integer VisibleIndex) { return control->Tabs()->GetVisibleTab(VisibleIndex); }
    std::vector<Integer> Widths() {
        std::vector<Integer> result;
        for (Integer i = 0; i < control->Tabs()->VisibleTabsCount(); ++i) result.push_back(Tab(i)->NormalWidth);
        return result;
    }
    // Line is the row a tab was wrapped into, counted in tab order. Where that row is drawn is
    // another matter: VisibleRow and Top tell it.
    std::vector<Integer> Lines() {
        std::vector<Integer> result;
        for (Integer i = 0; i < control->Tabs()->VisibleTabsCount(); ++i) result.push_back(Tab(i)->Line);
        return result;
    }
    // The across coordinate of each tab (Top for a top strip).
    std::vector<Integer> Tops() {
        std::vector<Integer> result;
        for (Integer i = 0; i < control->Tabs()->VisibleTabsCount(); ++i) result.push_back(Tab(i)->Top);
        return result;
    }
};

// Five tabs of 60 need 300, more than the 250 there is without the navigator, so the arrows appear
// and the extent drops to 200. Tabs then start at 0, 60, 120 and 180; the fourth shows only 20 of
// its 60, and the fifth would start at 240, past the end.
TEST_F(TabLayoutTest, OneLineShowsTheNavigatorAndScrollsTheMainTabIntoView) {
    AddTabs({L"A", L"B", L"C", L"D", L"E"});
    EXPECT_EQ(control->FirstVisibleTab, 0);
    EXPECT_EQ(control->LastVisibleTab, 3);
    EXPECT_FALSE(control->LastTabFullyVisible);
    EXPECT_EQ(control->NavigatorButtons, (TqxPCNavigatorButtons{nbTopLeft, nbBottomRight}));
    for (Integer i = 0; i <= 3; ++i) EXPECT_EQ(Tab(i)->Left, 60 * i);
    EXPECT_FALSE(Tab(4)->IsShown());
    EXPECT_EQ(Tab(3)->GetVisibleRect(), TRect(180, 0, 200, 20)) << "cut at the strip's end";

    // E has to fit whole into 200, which holds three tabs of 60. The strip therefore starts at C,
    // and E runs from 120 to 180.
    control->SetTabIndex(4);
    EXPECT_EQ(control->MainTabVisibleIndex, 4);
    EXPECT_EQ(control->FirstVisibleTab, 2);
    EXPECT_EQ(control->LastVisibleTab, 4);
    EXPECT_TRUE(control->LastTabFullyVisible);
    EXPECT_EQ(Tab(2)->Left, 0);
    EXPECT_EQ(Tab(4)->Left, 120);
    EXPECT_FALSE(Tab(1)->IsShown());
}

TEST_F(TabLayoutTest, NavigatorButtonsFollowTheOptions) {
    AddTabs({L"A", L"B", L"C", L"D", L"E"});
    struct Case {
        TqxPCOptions options;
        TqxPCNavigatorButtons expected;
    };
    // Each SetOptions call replaces the whole set, so the rows don't build on each other. The last
    // two show that pcoNoArrows drops the arrows only together with pcoGoDialog; alone it leaves
    // them, as the tabs still don't fit.
    const Case cases[] = {
        {{pcoCloseButton}, {nbTopLeft, nbBottomRight, nbClose}},
        {{pcoGoDialog}, {nbTopLeft, nbBottomRight, nbGoDialog}},
        {{pcoGoDialog, pcoNoArrows}, {nbGoDialog}},
        {{pcoNoArrows}, {nbTopLeft, nbBottomRight}},
    };
    for (const Case& c : cases) {
        control->SetOptions(c.options);
        EXPECT_EQ(control->NavigatorButtons, c.expected);
    }
    // The metrics are plain static fields, and setting one tells the control nothing. The
    // SetOptions call that follows is what makes the new extent count: 300 of tabs now fit into
    // 400.
    TTestPainter::ExtentWithoutNavigator = 400;
    control->SetOptions({pcoCloseButton, pcoGoDialog});
    EXPECT_EQ(control->NavigatorButtons, (TqxPCNavigatorButtons{nbClose})) << "everything fits: the close button only";
}

// Three tabs of 60 fit into 200, so the greedy split is 3 and 2, leaving 20 and 80 free. Moving C
// down would leave 80 and 20, which is no better, so C stays.
TEST_F(TabLayoutTest, MultiLineBalancesKeepingTheGreedySplitOnATieAndStretchesRows) {
    TTestPainter::ExtentWithoutNavigator = 200;
    AddTabs({L"A", L"B", L"C", L"D", L"E"});
    control->SetMultiLine(true);
    EXPECT_EQ(control->RowCount, 2);
    EXPECT_EQ(Lines(), (std::vector<Integer>{0, 0, 0, 1, 1}));
    // Stretching shares out the 200 in whole pixels, and the last tab of a row takes the
    // remainder: 66 + 66 + 68, then 100 + 100.
    EXPECT_EQ(Widths(), (std::vector<Integer>{66, 66, 68, 100, 100}));
    EXPECT_EQ(Tab(2)->Left, 132);
    EXPECT_EQ(Tab(4)->Left, 100);
    EXPECT_EQ(control->NavigatorButtons, TqxPCNavigatorButtons());

    control->SetRaggedRight(true);
    EXPECT_EQ(Widths(), (std::vector<Integer>{60, 60, 60, 60, 60}));
}

TEST_F(TabLayoutTest, BalancingMovesTabsDownWhenThatIsStrictlyBetter) {
    TTestPainter::ExtentWithoutNavigator = 200;
    // A, B and C add up to exactly 200, so the greedy pass still puts C in the first row: a row
    // may be filled to its very end.
    TTestPainter::Widths = {{L"A", 90}, {L"B", 90}, {L"C", 20}, {L"D", 90}};
    AddTabs({L"A", L"B", L"C", L"D"});
    control->SetMultiLine(true);
    control->SetRaggedRight(true);
    // Greedy: A B C (free 0) and D (free 110); C moved down: free 20 and 90.
    EXPECT_EQ(Lines(), (std::vector<Integer>{0, 0, 1, 1}));
}

// An extent of 130 holds two tabs of 60, which gives three rows, each stretched to 65 + 65.
TEST_F(TabLayoutTest, RowsTurnAroundTheMainTabOrMoveOppositeThePage) {
    TTestPainter::ExtentWithoutNavigator = 130;
    AddTabs({L"A", L"B", L"C", L"D", L"E", L"F"});
    control->SetMultiLine(true);
    // TabIndex is already 0 once the tabs are added, so going to B and back makes the last call a
    // real change of the main tab.
    control->SetTabIndex(1);
    control->SetTabIndex(0);
    ASSERT_EQ(control->RowCount, 3);
    EXPECT_EQ(Lines(), (std::vector<Integer>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(Widths(), (std::vector<Integer>{65, 65, 65, 65, 65, 65}));
    EXPECT_EQ(Tab(0)->VisibleRow, 2) << "the main tab's row lies next to the page";
    EXPECT_EQ(Tops(), (std::vector<Integer>{40, 40, 0, 0, 20, 20}));
    EXPECT_EQ(control->TopLeftRowCount, 3);
    EXPECT_EQ(control->TopLeftTabsRect, TRect(0, 0, 130, 60));

    // Now only the main row stays on top. The other two rows, 20 high each, end at the control's
    // height of 150, so they start at 110 and 130, and the page keeps 20 to 110.
    control->SetScrollOpposite(true);
    EXPECT_EQ(control->TopLeftRowCount, 1);
    EXPECT_EQ(Tops(), (std::vector<Integer>{0, 0, 110, 110, 130, 130})) << "rows after the main one go below the page";
    EXPECT_EQ(control->BottomRightTabsRect.Top, 110);
    EXPECT_TRUE(control->Painter()->ParentInfo()->HasOppositeRows());
    TRect page;
    control->Painter()->GetPageFrameRect(page);
    EXPECT_EQ(page, TRect(0, 20, 300, 110));
}

TEST_F(TabLayoutTest, SideStripsRunFromTheBottomUnlessTextRunsTopToBottom) {
    AddTabs({L"A", L"B", L"C"});
    control->SetTabPosition(tpLeft);
    EXPECT_TRUE(control->IsVerticalText());
    EXPECT_EQ(control->TextDirection(), 1);
    // Positions count back from the strip's extent of 250, not from the control's height of 150:
    // the first tab starts at 250 - 60 = 190, the third at 250 - 180 = 70.
    EXPECT_EQ(Tab(0)->Top, 190);
    EXPECT_EQ(Tab(2)->Top, 70);
    EXPECT_EQ(Tab(0)->GetNormalRect(), TRect(0, 190, 20, 250));
    EXPECT_EQ(Tab(0)->PaintingPositionIndex(), 4);
    control->SetOptions({pcoTopToBottomText});
    EXPECT_EQ(control->TextDirection(), 2);
    EXPECT_EQ(Tab(0)->Top, 0);
    EXPECT_EQ(Tab(2)->Top, 120);
    EXPECT_EQ(Tab(0)->PaintingPositionIndex(), 5);
}

// Wide asks for 300 where a row has 200. Neither A nor B can share its row, so each tab gets one,
// and Wide's width is limited to 200.
TEST_F(TabLayoutTest, ATabWiderThanTheStripGetsARowOfItsOwnCutToTheStrip) {
    TTestPainter::ExtentWithoutNavigator = 200;
    TTestPainter::Widths = {{L"Wide", 300}};
    AddTabs({L"A", L"Wide", L"B"});
    control->SetMultiLine(true);
    EXPECT_EQ(control->RowCount, 3);
    EXPECT_EQ(Lines(), (std::vector<Integer>{0, 1, 2}));
    EXPECT_EQ(Tab(1)->NormalWidth, 200);

    // In one line the tab keeps its full 300 and only its visible part is cut. Both extents are
    // 200 in this test, so the cut falls there with or without the navigator.
    control->SetMultiLine(false);
    control->Tabs()->GetTab(0)->SetVisible(false);
    control->Tabs()->GetTab(2)->SetVisible(false);
    // With A and B hidden, visible index 0 is Wide.
    EXPECT_EQ(Tab(0)->NormalWidth, 300);
    EXPECT_FALSE(control->LastTabFullyVisible);
    EXPECT_EQ(Tab(0)->GetVisibleRect(), TRect(0, 0, 200, 20));
}

// The tabs still exist but none is visible. That leaves no row and no navigator, even though the
// options ask for two buttons, and the page gets the full 300 x 150.
TEST_F(TabLayoutTest, WithoutVisibleTabsThePageCoversTheControl) {
    AddTabs({L"A", L"B"});
    control->SetOptions({pcoGoDialog, pcoCloseButton});
    control->Tabs()->GetTab(0)->SetVisible(false);
    control->Tabs()->GetTab(1)->SetVisible(false);
    EXPECT_EQ(control->RowCount, 0);
    EXPECT_EQ(control->NavigatorButtons, TqxPCNavigatorButtons());
    TRect page;
    control->Painter()->GetPageFrameRect(page);
    EXPECT_EQ(page, TRect(0, 0, 300, 150));
}

}  // namespace
