// The tab layout of TqxCustomTabControl: natural sizes, one line with a first
// shown tab and the navigator, or balanced and stretched rows placed on one or
// both sides of the page. "Along" is the strip's axis (X for top and bottom
// strips, Y for side strips), "across" the other.
#include "controls/pagecontrol/tab_control.h"

#include <algorithm>
#include <map>
#include <utility>

#include "framework/rtl/format.h"

namespace {

bool IsHorizontal(TqxTabPosition APosition) { return APosition == tpTop || APosition == tpBottom; }

}  // namespace

// Captions are vertical on a top or bottom strip with rotated tabs, and on a side strip whose tabs
// are not rotated.
bool TqxCustomTabControl::IsVerticalText() const { return IsHorizontal(tabPosition_) == rotate_; }

Integer TqxCustomTabControl::TextDirection() const {
    if (!IsVerticalText()) return 0;
    return options_.Contains(pcoTopToBottomText) ? 2 : 1;
}

// The tab order follows the direction of vertical text. Rotated tabs with top-to-bottom text run
// from right to left on a top or bottom strip; unrotated tabs with bottom-to-top text run upwards
// on a side strip.
bool TqxCustomTabControl::IsReverseOrder() const {
    const bool topToBottom = options_.Contains(pcoTopToBottomText);
    if (IsHorizontal(tabPosition_)) return rotate_ && topToBottom;
    return !rotate_ && !topToBottom;
}

// Measures hidden tabs too, and raises an error without tabs, so the layout calls it after its
// check for visible ones. MultiLineLayout overwrites NormalWidth when it stretches or cuts tabs;
// measuring anew before a layout keeps those changes from adding up.
void TqxCustomTabControl::CalculateTabNormalSizes() {
    if (tabs_->Count() == 0) PCError(L"TqxCustomTabControl", L"CalculateTabNormalSizes", LoadResString(sqxPCNoTabs));
    tabs_->TabNormalHeight = painter_->CalculateTabNormalHeight();
    for (Integer i = 0; i < tabs_->Count(); ++i) {
        TqxTab* tab = tabs_->GetTab(i);
        tab->NormalWidth = painter_->CalculateTabNormalWidth(tab);
    }
}

// The room left for tabs depends on the buttons shown, so both are set together.
// TabsPosition.Extent has to be read again after this call.
void TqxCustomTabControl::SetNavigator(TqxPCNavigatorButtons AButtons) {
    NavigatorButtons = AButtons;
    painter_->GetTabsPosition(AButtons, TabsPosition);
}

// Rotated tabs lie with their width across the strip, so the widest one decides, limited by a
// positive MaxRotatedTabWidth: widths 80 and 120 give 100 with a limit of 100, and 120 with a
// limit of 0. In one-line mode just the shown tabs count, so scrolling can change the result.
Integer TqxCustomTabControl::CalculateRowExtent() const {
    if (!rotate_) return tabs_->TabNormalHeight;
    Integer first = 0;
    Integer last = tabs_->VisibleTabsCount() - 1;
    if (!multiLine_) {
        first = std::max<Integer>(FirstVisibleTab, 0);
        last = std::min(LastVisibleTab, last);
    }
    Integer extent = 0;
    for (Integer i = first; i <= last; ++i) extent = std::max(extent, tabs_->GetVisibleTab(i)->NormalWidth);
    const Integer maxWidth = MaxRotatedTabWidth();
    if (maxWidth > 0 && maxWidth < extent) extent = maxWidth;
    return extent;
}

// Brings the stored indices back into range, measures the tabs and hands over to one of the two
// layouts. Without visible tabs it leaves empty rectangles, no rows and no navigator buttons.
void TqxCustomTabControl::CalculateTabsLayout() {
    if (!painter_) return;
    const Integer visibleCount = tabs_->VisibleTabsCount();
    TopLeftTabsRect = TRect();
    BottomRightTabsRect = TRect();
    if (visibleCount > 0) {
        if (FirstVisibleTab == -1) FirstVisibleTab = 0;
        if (FirstVisibleTab >= visibleCount) FirstVisibleTab = visibleCount - 1;
    }
    // A layout that finds no room returns before placing tabs, so the last shown tab needs a valid
    // value beforehand.
    LastVisibleTab = FirstVisibleTab;
    if (HotTrackTabVisibleIndex >= visibleCount) HotTrackTabVisibleIndex = -1;
    if (MainTabVisibleIndex >= visibleCount) MainTabVisibleIndex = -1;
    if (PressedTabVisibleIndex >= visibleCount) PressedTabVisibleIndex = -1;
    RowCount = 0;
    if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
    TopLeftRowCount = 0;
    if (visibleCount == 0) {
        SetNavigator({});
        return;
    }
    CalculateTabNormalSizes();
    if (multiLine_)
        MultiLineLayout();
    else
        OneLineLayout();
}

// Places tabs one after another and records how far it got. Positions are inclusive: a strip from
// 10 with extent 100 ends at 109. With a gap of 2, a tab of 40 covers 10 to 49 and the next starts
// at 52; in reverse order it covers 70 to 109 and the next one ends at 67. A tab that starts
// inside the strip is placed even if its end is cut off. ANoStop goes on past the strip's end, to
// test whether the whole range fits.
void TqxCustomTabControl::PlaceTabsInLine(Integer AFirst, Integer ALast, bool ANoStop) {
    TPoint interval;
    painter_->GetTabsInterval(interval);
    const Integer gap = rotate_ ? interval.Y : interval.X;
    const bool horizontal = IsHorizontal(tabPosition_);
    const Integer stripStart = horizontal ? TabsPosition.NormalTabsRect.Left : TabsPosition.NormalTabsRect.Top;
    const Integer limit = stripStart + TabsPosition.Extent - 1;
    const bool reverse = IsReverseOrder();
    const Integer step = reverse ? -1 : 1;
    Integer start = reverse ? limit : stripStart;
    auto beyond = [&](Integer P) { return reverse ? P < stripStart : P > limit; };
    Integer end = start;
    for (Integer i = AFirst; i <= ALast; ++i) {
        TqxTab* tab = tabs_->GetVisibleTab(i);
        LastVisibleTab = i;
        end = start + step * (tab->NormalLongitude() - 1);
        (horizontal ? tab->Left : tab->Top) = reverse ? end : start;
        start = end + step * (gap + 1);
        if (!ANoStop && beyond(start)) break;
    }
    LastTabFullyVisible = !beyond(end) && LastVisibleTab == ALast;
}

// First tries the tabs from the first one on without arrows; if they fit, any scrolling is
// dropped. Otherwise the saved first tab returns, the scroll buttons are added and the tabs are
// placed again in the smaller extent.
void TqxCustomTabControl::OneLineLayout() {
    const Integer last = tabs_->VisibleTabsCount() - 1;
    RowCount = 1;
    TopLeftRowCount = tabPosition_ == tpTop || tabPosition_ == tpLeft ? 1 : 0;
    const Integer saved = FirstVisibleTab;
    FirstVisibleTab = 0;
    TqxPCNavigatorButtons buttons;
    if (options_.Contains(pcoCloseButton)) buttons += nbClose;
    SetNavigator(buttons);
    if (NoTabRoom()) return;
    PlaceTabsInLine(0, last, true);
    if (!LastTabFullyVisible) {
        FirstVisibleTab = saved;
        // The arrows are left out just when pcoNoArrows comes with pcoGoDialog, so that some way
        // to reach the tabs outside the strip remains.
        if (!(options_.Contains(pcoNoArrows) && options_.Contains(pcoGoDialog))) buttons += {nbTopLeft, nbBottomRight};
        if (options_.Contains(pcoGoDialog)) buttons += nbGoDialog;
        SetNavigator(buttons);
        if (NoTabRoom()) return;
        PlaceTabsInLine(FirstVisibleTab, last, false);
        if (LastTabFullyVisible) {
            // Fills room left free after the last tab by moving the first tab back. With extent
            // 100, no gap and four tabs of 40, a saved first tab 3 moves to 2; trying 1 cuts off
            // the last tab, so that step is undone and the line placed again.
            while (FirstVisibleTab > 0) {
                --FirstVisibleTab;
                PlaceTabsInLine(FirstVisibleTab, last, false);
                if (!LastTabFullyVisible) {
                    ++FirstVisibleTab;
                    PlaceTabsInLine(FirstVisibleTab, last, false);
                    break;
                }
            }
        }
    }
    HotButtons = HotButtons * NavigatorButtons;
    PressedButtons = PressedButtons * NavigatorButtons;
    UpdateButtonsState();

    const TRect& band = TabsPosition.TabsRect;
    if (IsHorizontal(tabPosition_)) {
        TopLeftTabsRect.Left = BottomRightTabsRect.Left = band.Left;
        TopLeftTabsRect.Right = BottomRightTabsRect.Right = band.Right;
    } else {
        TopLeftTabsRect.Top = BottomRightTabsRect.Top = band.Top;
        TopLeftTabsRect.Bottom = BottomRightTabsRect.Bottom = band.Bottom;
    }
    for (Integer i = FirstVisibleTab; i <= LastVisibleTab; ++i) {
        TqxTab* tab = tabs_->GetVisibleTab(i);
        tab->Line = 0;
        tab->VisibleRow = 0;
    }
    // Needs the final first and last shown tabs, and PlaceRows needs the extent, hence this order.
    RowExtent = CalculateRowExtent();
    PlaceRows();
}

namespace {

// The split of tabs into consecutive rows with the smallest largest free space.
class TRowBalancer {
public:
    TRowBalancer(std::vector<Integer> ALengths, Integer AExtent, Integer AInterval)
        : lengths_(std::move(ALengths)), extent_(AExtent), interval_(AInterval) {}

    // Row starts (relative to the group) of the best split of the whole group into ARows rows.
    std::vector<Integer> Solve(Integer ARows) {
        // An empty result means that no split into this many rows fits.
        const Result result = Best(static_cast<Integer>(lengths_.size()) - 1, ARows);
        return result.Feasible ? result.Starts : std::vector<Integer>();
    }

private:
    struct Result {
        bool Feasible = false;
        Integer MaxFree = 0;
        std::vector<Integer> Starts;
    };

    Integer RowLength(Integer AFirst, Integer ALast) const {
        Integer length = 0;
        for (Integer i = AFirst; i <= ALast; ++i) length += lengths_[static_cast<size_t>(i)];
        return length + interval_ * (ALast - AFirst);
    }

    // Tabs 0..ALast in ARows rows. The last row's start moves down from the
    // latest possible one while it fits; only a strictly better split replaces
    // the one found first, so ties keep the split nearest the greedy one.
    Result Best(Integer ALast, Integer ARows) {
        const auto key = std::make_pair(ALast, ARows);
        // Different starts of the last row lead to the same smaller splits, so results are kept by
        // last tab and row count. They hold for this object's lengths alone.
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;
        Result best;
        if (ARows == 1) {
            const Integer length = RowLength(0, ALast);
            if (length <= extent_ || ALast == 0) {
                best.Feasible = true;
                best.MaxFree = extent_ - length;
                best.Starts = {0};
            }
        } else {
            // The lower bound leaves at least one tab for each earlier row. A tab longer than the
            // extent may still stand alone in a row.
            for (Integer start = ALast; start >= ARows - 1; --start) {
                const Integer length = RowLength(start, ALast);
                if (length > extent_ && start != ALast) break;
                Result before = Best(start - 1, ARows - 1);
                if (!before.Feasible) continue;
                const Integer maxFree = std::max(before.MaxFree, extent_ - length);
                // Lengths 30, 30, 30, 20 in two rows of 100 without gaps: starting the last row at
                // tab 3 leaves at most 80 free, at tab 2 it leaves 50, at tab 1 it leaves 70. The
                // result is rows of 60 and 50.
                if (!best.Feasible || maxFree < best.MaxFree) {
                    best.Feasible = true;
                    best.MaxFree = maxFree;
                    best.Starts = before.Starts;
                    best.Starts.push_back(start);
                }
            }
        }
        memo_[key] = best;
        return best;
    }

    std::vector<Integer> lengths_;
    Integer extent_;
    Integer interval_;
    std::map<std::pair<Integer, Integer>, Result> memo_;
};

}  // namespace

// Spreads a group of tabs over the rows it already takes, so the lines of later groups stay valid.
// Without a feasible split the lines from the first filling remain.
void TqxCustomTabControl::BalanceGroup(Integer AFirst, Integer ALast, Integer AFirstLine, Integer ARows) {
    if (rotate_ && raggedRight_) return;
    TPoint interval;
    painter_->GetTabsInterval(interval);
    std::vector<Integer> lengths;
    for (Integer i = AFirst; i <= ALast; ++i) lengths.push_back(tabs_->GetVisibleTab(i)->NormalLongitude());
    const std::vector<Integer> starts =
        TRowBalancer(std::move(lengths), TabsPosition.Extent, rotate_ ? interval.Y : interval.X).Solve(ARows);
    if (starts.empty()) return;
    for (size_t row = 0; row < starts.size(); ++row) {
        const Integer rowEnd = row + 1 < starts.size() ? starts[row + 1] - 1 : ALast - AFirst;
        for (Integer i = starts[row]; i <= rowEnd; ++i)
            tabs_->GetVisibleTab(AFirst + i)->Line = AFirstLine + static_cast<Integer>(row);
    }
}

// Fills rows greedily, evens out the groups between tabs that need a whole row, stretches the rows
// and places them. The used length includes the gap after the last tab: with extent 100 and gap 2,
// tabs of 40 and 50 use 94, so a tab of 30 opens a new row.
void TqxCustomTabControl::MultiLineLayout() {
    SetNavigator({});
    if (NoTabRoom()) return;
    TPoint interval;
    painter_->GetTabsInterval(interval);
    const Integer gap = rotate_ ? interval.Y : interval.X;
    const Integer extent = TabsPosition.Extent;
    const Integer last = tabs_->VisibleTabsCount() - 1;
    Integer rows = 1;
    Integer used = 0;
    Integer groupStart = 0;
    auto balance = [&](Integer AFirst, Integer ALast) {
        if (ALast <= AFirst) return;
        const Integer firstLine = tabs_->GetVisibleTab(AFirst)->Line;
        const Integer lineCount = tabs_->GetVisibleTab(ALast)->Line - firstLine + 1;
        if (lineCount >= 2) BalanceGroup(AFirst, ALast, firstLine, lineCount);
    };
    for (Integer i = 0; i <= last; ++i) {
        TqxTab* tab = tabs_->GetVisibleTab(i);
        const Integer width = tab->NormalLongitude();
        if (width < extent) {
            if (used + width > extent) {
                ++rows;
                used = width + gap;
            } else {
                used += width + gap;
            }
            tab->Line = rows - 1;
            continue;
        }
        // A tab as long as the strip or longer gets its own row. It closes the row in progress,
        // ends the group to balance and starts the next group behind itself.
        if (used != 0) {
            ++rows;
            used = 0;
        }
        balance(groupStart, i - 1);
        // Cutting makes sense for unrotated tabs, whose width runs along the strip, and when the
        // painter's minimum width is below the extent.
        if (!rotate_ && painter_->GetMinTabNormalWidth() < extent) tab->NormalWidth = extent;
        tab->Line = rows - 1;
        if (i != last) ++rows;
        groupStart = i + 1;
    }
    balance(groupStart, last);
    RowCount = rows;
    FirstVisibleTab = 0;

    const TRect& band = TabsPosition.TabsRect;
    if (RowCount == 1) {
        // A single row takes the one-line path, which can also add the close button.
        OneLineLayout();
        RowCount = 1;
    } else {
        Integer first = 0;
        while (first <= last) {
            Integer rowLast = first;
            while (rowLast < last && tabs_->GetVisibleTab(rowLast + 1)->Line == tabs_->GetVisibleTab(first)->Line)
                ++rowLast;
            if (!rotate_ && !raggedRight_) {
                Integer length = gap * (rowLast - first);
                Integer widths = 0;
                for (Integer i = first; i <= rowLast; ++i) {
                    length += tabs_->GetVisibleTab(i)->NormalLongitude();
                    widths += tabs_->GetVisibleTab(i)->NormalWidth;
                }
                // Free space is shared in proportion to the widths, rounded down, and the last tab
                // takes the rest so that the row ends exactly at the edge. Widths 30, 30, 20
                // without gaps in 100 leave 20: the shares are 7, 7 and 6.
                const Integer spare = extent - length;
                if (spare > 0 && widths > 0) {
                    Integer given = 0;
                    for (Integer i = first; i < rowLast; ++i) {
                        TqxTab* tab = tabs_->GetVisibleTab(i);
                        const Integer share = spare * tab->NormalWidth / widths;
                        tab->NormalWidth += share;
                        given += share;
                    }
                    tabs_->GetVisibleTab(rowLast)->NormalWidth += spare - given;
                }
            }
            PlaceTabsInLine(first, rowLast, false);
            first = rowLast + 1;
        }
        if (IsHorizontal(tabPosition_)) {
            TopLeftTabsRect.Left = BottomRightTabsRect.Left = band.Left;
            TopLeftTabsRect.Right = BottomRightTabsRect.Right = band.Right;
        } else {
            TopLeftTabsRect.Top = BottomRightTabsRect.Top = band.Top;
            TopLeftTabsRect.Bottom = BottomRightTabsRect.Bottom = band.Bottom;
        }
        RowExtent = CalculateRowExtent();
    }
    ArrangeRows();
}

// Turns logical lines into visible rows and splits them between the two sides of the page.
// VisibleRow is derived from Line afresh, so repeated calls don't add up.
void TqxCustomTabControl::ArrangeRows() {
    const Integer count = tabs_->VisibleTabsCount();
    if (RowCount < 1 || count == 0) return;
    const bool topToBottom = options_.Contains(pcoTopToBottomText);
    const bool reversed = IsHorizontal(tabPosition_) ? (rotate_ && !topToBottom) != (tabPosition_ == tpBottom)
                                                     : (!rotate_ && topToBottom) != (tabPosition_ == tpRight);
    for (Integer i = 0; i < count; ++i) {
        TqxTab* tab = tabs_->GetVisibleTab(i);
        tab->VisibleRow = reversed ? RowCount - tab->Line - 1 : tab->Line;
    }
    TopLeftRowCount = RowCount;
    if (MainTabVisibleIndex != -1 && MainTabVisibleIndex < count && painter_ &&
        painter_->ClassOps()->AllowTabRowsRearrangement()) {
        const Integer mainRow = tabs_->GetVisibleTab(MainTabVisibleIndex)->VisibleRow;
        if (scrollOpposite_) {
            // The rows up to the main tab's row stay on the strip's side and the rest move across
            // the page. With three rows and the main tab in row 0, one stays and two move.
            TopLeftRowCount = mainRow + 1;
        } else {
            for (Integer i = 0; i < count; ++i) {
                TqxTab* tab = tabs_->GetVisibleTab(i);
                // Cycles the rows until the main tab's row is the last, next to the page. With
                // three rows and main row 0, rows 0, 1, 2 become 2, 0, 1.
                tab->VisibleRow = (tab->VisibleRow + RowCount - mainRow - 1) % RowCount;
            }
        }
    }
    // So far the rows were counted as for a top or left strip; mirroring both the rows and the
    // split moves them to the other side.
    if (tabPosition_ == tpBottom || tabPosition_ == tpRight) {
        for (Integer i = 0; i < count; ++i) {
            TqxTab* tab = tabs_->GetVisibleTab(i);
            tab->VisibleRow = RowCount - tab->VisibleRow - 1;
        }
        TopLeftRowCount = RowCount - TopLeftRowCount;
    }
    PlaceRows();
}

// Sets the positions across the strip and the matching edges of both tab rectangles. Rows of the
// top or left group count from the start, the others back from the finish: with three rows of 20,
// a gap of 2 and a finish of 200, row 2 lies at 180 and row 1 at 158.
void TqxCustomTabControl::PlaceRows() {
    TPoint interval;
    painter_->GetTabsInterval(interval);
    const Integer gap = rotate_ ? interval.X : interval.Y;
    const bool horizontal = IsHorizontal(tabPosition_);
    const TRect& normal = TabsPosition.NormalTabsRect;
    const TRect& band = TabsPosition.TabsRect;
    const Integer start = horizontal ? normal.Top : normal.Left;
    const Integer finish = horizontal ? normal.Bottom : normal.Right;
    const Integer nearEdge = horizontal ? band.Top : band.Left;
    const Integer farEdge = horizontal ? band.Bottom : band.Right;

    Integer first = 0;
    Integer last = tabs_->VisibleTabsCount() - 1;
    if (!multiLine_ || RowCount == 1) {
        first = FirstVisibleTab;
        last = LastVisibleTab;
    }
    for (Integer i = std::max<Integer>(first, 0); i <= last; ++i) {
        TqxTab* tab = tabs_->GetVisibleTab(i);
        const Integer r = tab->VisibleRow;
        const Integer across = r < TopLeftRowCount ? r * (RowExtent + gap) + start
                                                   : finish - (RowCount - r) * RowExtent - (RowCount - r - 1) * gap;
        (horizontal ? tab->Top : tab->Left) = across;
    }

    Integer topLeftFar =
        std::min(farEdge, start + TopLeftRowCount * (RowExtent + gap) - gap + TabsPosition.TopLeftOffset);
    Integer bottomRightNear = std::max(
        nearEdge, finish + gap + TabsPosition.BottomRightOffset - (RowCount - TopLeftRowCount) * (RowExtent + gap));
    // With tabs on both sides of the page, the rectangle opposite the strip's own side gives way
    // to keep RowInterval between them.
    if (TopLeftRowCount != 0 && TopLeftRowCount != RowCount) {
        if (tabPosition_ == tpBottom || tabPosition_ == tpRight)
            topLeftFar = std::min(topLeftFar, std::min(bottomRightNear - TabsPosition.RowInterval, farEdge));
        else
            bottomRightNear = std::max(bottomRightNear, std::max(topLeftFar + TabsPosition.RowInterval, nearEdge));
    }
    if (horizontal) {
        TopLeftTabsRect.Top = nearEdge;
        TopLeftTabsRect.Bottom = topLeftFar;
        BottomRightTabsRect.Top = bottomRightNear;
        BottomRightTabsRect.Bottom = farEdge;
    } else {
        TopLeftTabsRect.Left = nearEdge;
        TopLeftTabsRect.Right = topLeftFar;
        BottomRightTabsRect.Left = bottomRightNear;
        BottomRightTabsRect.Right = farEdge;
    }
}

// Changes just FirstVisibleTab; the tabs move with the next layout. It relies on the sizes and the
// last shown tab of the previous one. Tabs before the last shown one already fit, so they need no
// scrolling.
void TqxCustomTabControl::MakeTabVisible(Integer VisibleIndex) {
    if (multiLine_ || !painter_ || VisibleIndex < 0 || VisibleIndex >= tabs_->VisibleTabsCount()) return;
    if (VisibleIndex < FirstVisibleTab) {
        FirstVisibleTab = VisibleIndex;
        return;
    }
    if ((VisibleIndex == LastVisibleTab && LastTabFullyVisible) || VisibleIndex < LastVisibleTab) return;
    SetNavigator(NavigatorButtons);
    FirstVisibleTab = VisibleIndex;
    if (NoTabRoom()) return;
    TPoint interval;
    painter_->GetTabsInterval(interval);
    const Integer gap = rotate_ ? interval.Y : interval.X;
    Integer total = tabs_->GetVisibleTab(VisibleIndex)->NormalLongitude();
    // Takes in as many earlier tabs as fit in front of the wanted one. With extent 100, gap 2 and
    // tabs of 40, tab 5 makes tab 4 the first, since 82 fits and 124 does not. A tab longer than
    // the strip becomes the first itself.
    while (FirstVisibleTab > 0) {
        const Integer next = total + gap + tabs_->GetVisibleTab(FirstVisibleTab - 1)->NormalLongitude();
        if (next > TabsPosition.Extent) break;
        total = next;
        --FirstVisibleTab;
    }
}
