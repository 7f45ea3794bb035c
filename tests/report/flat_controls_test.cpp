// The report windows' flat controls on a shown form: the scrolling surface's
// positions and scroll bars, driven by scroll messages and a click on an
// arrow; the flat combo box's list size, its opening upward near the bottom
// of the screen, its list that never scrolls when all items fit, and its flat
// frame on pixels.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cmath>

#include "framework/rtl/string_lists.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/std_controls.h"
#include "report/output/flat_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

class CountingScrollWin : public TrpScrollWin {
public:
    using TrpScrollWin::TrpScrollWin;
    int horzChanges = 0, vertChanges = 0;

protected:
    void HorzPositionChanged() override { ++horzChanges; }
    void VertPositionChanged() override { ++vertChanges; }
};

SCROLLINFO BarInfo(HWND window, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    FlatSB_GetScrollInfo(window, bar, &info);
    return info;
}

class FlatControlsTest : public qvtest::ShownFormTest {};

TEST_F(FlatControlsTest, ScrollPositionsStayWithinTheRangeLessTheViewAndNotifyOnlyOnChange) {
    auto* surface = new CountingScrollWin(form);
    surface->SetParent(form);
    surface->SetBounds(10, 10, 200, 150);
    Show();
    surface->SetViewWidth(30);
    surface->SetHorzRange(100);
    struct Case {
        Integer set, expected;
        int changes;  // notifications so far
    } cases[] = {{50, 50, 1}, {50, 50, 1}, {80, 70, 2}, {70, 70, 2}, {-5, 0, 3}, {0, 0, 3}, {1000, 70, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        surface->SetHorzPosition(c.set);
        EXPECT_EQ(surface->HorzPosition(), c.expected);
        EXPECT_EQ(surface->horzChanges, c.changes);
        const SCROLLINFO info = BarInfo(surface->Handle(), SB_HORZ);
        EXPECT_EQ(info.nMax, 100);
        EXPECT_EQ(info.nPage, 30u);
        EXPECT_EQ(info.nPos, c.expected);
    }
    EXPECT_EQ(surface->vertChanges, 0);
    // A range smaller than the view: nothing to scroll.
    surface->SetViewHeight(120);
    surface->SetVertRange(100);
    surface->SetVertPosition(10);
    EXPECT_EQ(surface->VertPosition(), 0);
    EXPECT_EQ(BarInfo(surface->Handle(), SB_VERT).nMax, 0);
    EXPECT_EQ(surface->vertChanges, 0);
}

TEST_F(FlatControlsTest, ScrollBarMessagesMoveByTheStepsAndAClickOnAnArrowByOne) {
    auto* surface = new CountingScrollWin(form);
    surface->SetParent(form);
    surface->SetBounds(10, 10, 200, 150);
    Show();
    surface->SetViewHeight(100);
    surface->SetVertRange(1000);
    surface->SetLargeChange(300);
    surface->SetSmallChange(8);
    const HWND window = surface->Handle();
    struct Case {
        WORD code;
        Integer expected;
    } cases[] = {
        {SB_LINEDOWN, 8}, {SB_PAGEDOWN, 308}, {SB_LINEUP, 300},  {SB_PAGEUP, 0},
        {SB_BOTTOM, 900}, {SB_TOP, 0},        {SB_ENDSCROLL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SendMessageW(window, WM_VSCROLL, MAKEWPARAM(c.code, 0), 0);
        EXPECT_EQ(surface->VertPosition(), c.expected);
    }
    EXPECT_EQ(surface->vertChanges, 6);

    // A click on the down arrow of the vertical bar.
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    ASSERT_TRUE(GetScrollBarInfo(window, OBJID_VSCROLL, &bar));
    POINT down{(bar.rcScrollBar.left + bar.rcScrollBar.right) / 2, bar.rcScrollBar.bottom - bar.dxyLineButton / 2};
    ScreenToClient(window, &down);
    qvtest::ClickAt(window, down.x, down.y);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return surface->VertPosition() == 8; }));
    EXPECT_EQ(BarInfo(window, SB_VERT).nPos, 8);
}

// Opens the list with F4 in the edit part and waits until it shows.
bool DropDown(TrpComboBox* combo) {
    SetFocus(combo->EditHandle());
    qvtest::PressKey(VK_F4);
    return qvtest::PumpUntil([&] { return combo->ListHandle() && IsWindowVisible(combo->ListHandle()); });
}

TEST_F(FlatControlsTest, TheListShowsUpToDropDownCountItemsAndScrollsOnlyWhenSomeAreHidden) {
    struct Case {
        int items;
        Integer shown;
        bool scrolls;
    } cases[] = {{8, 8, false}, {3, 3, false}, {12, 8, true}};
    auto* combo = new TrpComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, 10, 120, 21);
    Show();
    ASSERT_GT(combo->ItemHeight(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        combo->Items()->Clear();
        for (int i = 0; i < c.items; ++i) combo->Items()->Add(L"Zoom " + std::to_wstring(25 * (i + 1)) + L"%");
        ASSERT_TRUE(DropDown(combo));
        RECT list;
        GetWindowRect(combo->ListHandle(), &list);
        EXPECT_EQ(list.bottom - list.top, c.shown * combo->ItemHeight() + 4);
        EXPECT_EQ(list.right - list.left, combo->Width() - 1);
        EXPECT_FALSE(combo->ListOpenedUpward());
        SendMessageW(combo->ListHandle(), LB_SETTOPINDEX, 2, 0);
        EXPECT_EQ(SendMessageW(combo->ListHandle(), LB_GETTOPINDEX, 0, 0), c.scrolls ? 2 : 0);
        qvtest::PressKey(VK_ESCAPE);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !IsWindowVisible(combo->ListHandle()); }));
    }
}

TEST_F(FlatControlsTest, NearTheScreenBottomTheListOpensUpward) {
    auto* combo = new TrpComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, 10, 120, 21);
    for (int i = 0; i < 8; ++i) combo->Items()->Add(std::to_wstring(i));
    combo->SetListWidth(160);
    form->SetTop(GetSystemMetrics(SM_CYSCREEN) - 90);
    Show();
    ASSERT_TRUE(DropDown(combo));
    RECT list, box;
    GetWindowRect(combo->ListHandle(), &list);
    GetWindowRect(combo->Handle(), &box);
    EXPECT_TRUE(combo->ListOpenedUpward());
    EXPECT_EQ(list.bottom, box.top - 2);
    EXPECT_EQ(list.bottom - list.top, 8 * combo->ItemHeight() + 4);
    EXPECT_EQ(list.right - list.left, 160);
    qvtest::PressKey(VK_ESCAPE);
}

TEST_F(FlatControlsTest, AColdComboBoxIsDrawnFlatWithItsArrow) {
    auto* combo = new TrpComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, 10, 120, 22);
    Show();
    qvtest::MoveMouseTo(FormHandle(), 300, 250);
    combo->Invalidate();
    const Integer w = combo->Width(), h = combo->Height(), button = TrpCustomComboBox::kButtonWidth;
    const int x = static_cast<int>(std::lround(button / 2.0)) + w - button - 4;
    const int y = static_cast<int>(std::lround((h - 4) / 2.0)) + 1;
    const COLORREF face = ColorToRGB(clBtnFace), window = ColorToRGB(clWindow), black = RGB(0, 0, 0);
    qvtest::Pixels shown;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        shown = qvtest::CaptureClient(combo->Handle());
        return shown.At(x, y) == black;
    }));
    // The outermost ring is left to the themed native frame under Wine.
    EXPECT_EQ(shown.At(1, h / 2), window);
    EXPECT_EQ(shown.At(w - button - 2, 2), window);  // the flat button's frame
    // The edit part reaches the flat button, and nothing of the native button
    // shows between them: the window colour all round the edit part.
    RECT edit{};
    GetWindowRect(combo->EditHandle(), &edit);
    MapWindowPoints(nullptr, combo->Handle(), reinterpret_cast<POINT*>(&edit), 2);
    EXPECT_EQ(w - button - 4, edit.right);
    for (int ex = 1; ex < w - button - 2; ++ex)
        for (int ey : {1, 2, h - 3, h - 2}) EXPECT_EQ(shown.At(ex, ey), window) << ex << "," << ey;
    for (int ey = 1; ey < h - 1; ++ey)
        for (int ex = static_cast<int>(edit.right); ex < w - button - 2; ++ex)
            EXPECT_EQ(shown.At(ex, ey), window) << ex << "," << ey;
    EXPECT_EQ(shown.At(w - button, h / 2 + 5), face);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(shown.At(x + row - 1, y + row), face);
        for (int dx = row; dx < 5 - row; ++dx) EXPECT_EQ(shown.At(x + dx, y + row), black) << dx;
        EXPECT_EQ(shown.At(x + 5 - row, y + row), face);
    }
}

// Placed into a panel of a tool bar, the panel stacks from the top when the bar
// stands at the left or right, else from the left; it paints in the button face.
TEST_F(FlatControlsTest, AToolBarPanelTakesItsAlignmentFromTheBar) {
    struct Case {
        TAlign bar, expected;
    } cases[] = {{alLeft, alTop}, {alRight, alTop}, {alTop, alLeft}, {alNone, alLeft}};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bar));
        auto* bar = new TPanel(form);
        bar->SetParent(form);
        bar->SetAlign(c.bar);
        auto* holder = new TPanel(form);
        holder->SetParent(bar);
        auto* panel = new TrpTBPanel(form);
        EXPECT_EQ(panel->Align(), alLeft);
        EXPECT_EQ(panel->Width(), 8);
        panel->SetParent(holder);
        EXPECT_EQ(panel->Align(), c.expected);
        if (c.bar == alNone) {
            panel->SetAlign(alNone);
            panel->SetBounds(2, 2, 30, 20);
            EXPECT_TRUE(qvtest::PumpUntil([&] {
                const qvtest::Pixels shown = qvtest::CaptureClient(panel->Handle());
                return shown.width == 30 && shown.At(0, 0) == ColorToRGB(clBtnFace) &&
                       shown.At(29, 19) == ColorToRGB(clBtnFace) && shown.At(15, 10) == ColorToRGB(clBtnFace);
            }));
        }
    }
}

}  // namespace
