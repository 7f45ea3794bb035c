// The lookup grid's keys, mouse, header sorting and auto-scroll.
#include <algorithm>

#include "controls/data/lookup/lookup_grid.h"
#include "controls/data/lookup/lookup_grid_view_info.h"
#include "controls/foundation/timers.h"
#include "framework/rtl/scope_guard.h"

namespace {

// Given to every timer SetAutoScroll makes, so it sets the pace at which a drag held outside the
// rows moves the focus.
constexpr Cardinal kAutoScrollInterval = 50;

}  // namespace

// --- Keys ------------------------------------------------------------------------

void TqxCustomLookupGrid::MoveFocusedRow(Integer ADistance) {
    // In grid mode the focus can stand on the edge of the loaded rows while the data goes on, so
    // the controller is scrolled first and the index is shifted back by the row that moved. With
    // 10 loaded rows and focus on 9, Down scrolls by 1, row becomes 8, and 8 + 1 focuses index 9
    // again, now the next record. When the scroll reaches the end, row stays as it is and
    // SetFocusedRowIndex clamps the sum.
    Integer row = FocusedRowIndex();
    if (IsGridMode()) {
        if (ADistance > 0 && row == RowCount() - 1 && !dataController_->IsEOF()) {
            dataController_->Scroll(1);
            if (!dataController_->IsEOF()) --row;
        } else if (ADistance < 0 && row == 0 && !dataController_->IsBOF()) {
            dataController_->Scroll(-1);
            if (!dataController_->IsBOF()) ++row;
        }
    }
    SetFocusedRowIndex(row + ADistance);
}

// Goes to the top of the current page first and turns the page only when the focus is already
// there: with first visible row 20 and focus on 25, one press focuses 20 and the next one scrolls.
void TqxCustomLookupGrid::PageUp() {
    MakeFocusedRowVisible();
    if (FocusedRowIndex() == firstVisibleRow_) ScrollPage(-1);
    SetFocusedRowIndex(firstVisibleRow_);
}

void TqxCustomLookupGrid::PageDown() {
    MakeFocusedRowVisible();
    // A lambda because ScrollPage changes firstVisibleRow_, so the last row has to be worked out
    // again after it. The minimum of 1 keeps the result from falling before the first visible row.
    auto lastVisible = [&] { return firstVisibleRow_ + std::max<Integer>(VisibleRowCount(), 1) - 1; };
    if (FocusedRowIndex() == lastVisible()) ScrollPage(1);
    SetFocusedRowIndex(lastVisible());
}

void TqxCustomLookupGrid::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handler can run user code that destroys the grid; the link's Ref is then null
    // and no member may be touched. The mouse handlers guard themselves in the same way.
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    TqxControl::KeyDown(Key, Shift);
    if (!link->Ref || !dataController_) return;
    // With RowSelect there is no focused column to move, so Home and End go to the first and last
    // row even without Ctrl.
    const bool wholeRows = Shift.Contains(ssCtrl) || options_->RowSelect();
    const Integer column = focusedColumn_ ? focusedColumn_->Index() : -1;
    switch (Key) {
    case VK_RETURN: FinishSelection(FocusedRowIndex() != -1); break;
    case VK_PRIOR: PageUp(); break;
    case VK_NEXT: PageDown(); break;
    case VK_HOME:
        if (!wholeRows)
            SetFocusedColumnIndex(0);
        else if (IsGridMode())
            dataController_->First();
        else
            SetFocusedRowIndex(0);
        break;
    case VK_END:
        if (!wholeRows)
            SetFocusedColumnIndex(columns_->Count() - 1);
        else if (IsGridMode())
            dataController_->Last();
        else
            SetFocusedRowIndex(RowCount() - 1);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Without a focused column, column is -1; the sums -2 and 0 rely on SetFocusedColumnIndex
        // to clamp them.
        SetFocusedColumnIndex(column + (Key == VK_LEFT ? -1 : 1));
        MakeFocusedRowVisible();
        break;
    case VK_UP: MoveFocusedRow(-1); break;
    case VK_DOWN: MoveFocusedRow(1); break;
    default: break;
    }
}

// --- Mouse -----------------------------------------------------------------------

void TqxCustomLookupGrid::HeaderClicked(TqxLookupGridColumn* AColumn, TShiftState AShift) {
    if (!options_->ColumnSorting() || !AColumn->Sorting()) return;
    {
        // The inner block ends the update before MakeFocusedRowVisible runs, so the focused row is
        // looked for in the new order.
        BeginUpdate();
        TScopeExit done([&] { EndUpdate(); });
        if (AShift.Contains(ssCtrl)) {
            AColumn->SetSortOrder(soNone);
        } else {
            // Read before ClearSorting, which would drop the column's own order and make each
            // plain click sort ascending. Shift keeps the other columns' sorting, and Ctrl removes
            // this column's alone.
            const TqxDataSortOrder order = AColumn->SortOrder() == soAscending ? soDescending : soAscending;
            if (!AShift.Contains(ssShift)) dataController_->ClearSorting(false);
            AColumn->SetSortOrder(order);
        }
    }
    MakeFocusedRowVisible();
}

void TqxCustomLookupGrid::CellClicked(Integer ARowIndex, Integer AColumnIndex, TShiftState) {
    SetFocusedRowIndex(ARowIndex);
    SetFocusedColumnIndex(AColumnIndex);
}

void TqxCustomLookupGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    TqxControl::MouseDown(Button, Shift, X, Y);
    if (!link->Ref || Button != mbLeft || !dataController_) return;
    const TqxLookupGridHitInfo hit = HitTest(TPoint(X, Y));
    if (hit.Kind == lghtHeader) {
        HeaderClicked(columns_->Items(hit.ColumnIndex), Shift);
    } else if (hit.Kind == lghtCell) {
        CellClicked(hit.RowIndex, hit.ColumnIndex, Shift);
        // Set only after the click is handled, as moving the focus may run handlers that destroy
        // the grid. MouseMove needs the flag to auto-scroll and MouseUp to finish the selection.
        if (link->Ref) pressedInCell_ = true;
    }
}

void TqxCustomLookupGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    TqxControl::MouseMove(Shift, X, Y);
    if (!link->Ref || !dataController_) return;
    const bool captured = MouseCapture();
    // Each move without capture uses up one count from SkipMouseMoves and leaves the focus alone;
    // a drag is not held back by the counter.
    if (!captured && skipMouseMoves_ > 0) {
        --skipMouseMoves_;
        return;
    }
    if (!captured && !IsPopupMode()) return;
    if (pressedInCell_ && captured && !viewInfo_->Rows.empty()) {
        const Integer top = viewInfo_->Rows.front()->Bounds.Top;
        // The bottom of the last whole row, so a drag over a partly visible row already scrolls
        // down.
        const Integer bottom = viewInfo_->Rows[std::max<Integer>(VisibleRowCount(), 1) - 1]->Bounds.Bottom;
        if (Y < top) {
            SetAutoScroll(kqxLookupGridScrollUp);
            return;
        }
        if (Y >= bottom) {
            SetAutoScroll(kqxLookupGridScrollDown);
            return;
        }
    }
    SetAutoScroll(kqxLookupGridScrollNone);
    const TqxLookupGridHitInfo hit = HitTest(TPoint(X, Y));
    if (hit.Kind == lghtCell) SetFocusedRowIndex(hit.RowIndex);
}

void TqxCustomLookupGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    TqxControl::MouseUp(Button, Shift, X, Y);
    if (!link->Ref) return;
    SetAutoScroll(kqxLookupGridScrollNone);
    // Taken and cleared before FinishSelection, so the flag is no longer set whatever the close
    // request leads to. A press in a cell released elsewhere finishes with False.
    const bool pressed = pressedInCell_;
    pressedInCell_ = false;
    if (pressed) FinishSelection(HitTest(TPoint(X, Y)).Kind == lghtCell);
}

void TqxCustomLookupGrid::CancelMouseOperations() {
    SetAutoScroll(kqxLookupGridScrollNone);
    pressedInCell_ = false;
    TqxControl::CancelMouseOperations();
}

// --- Auto-scroll -----------------------------------------------------------------

void TqxCustomLookupGrid::SetAutoScroll(Integer ADirection) {
    // Repeated moves in the same direction keep the running timer; making a new one for each move
    // would restart the interval and hold back the scrolling.
    if (ADirection == autoScrollDirection_ && (ADirection == kqxLookupGridScrollNone || autoScrollTimer_)) return;
    autoScrollTimer_.reset();
    autoScrollDirection_ = ADirection;
    if (ADirection == kqxLookupGridScrollNone) return;
    autoScrollTimer_ = std::make_unique<TqxTimer>(nullptr);
    autoScrollTimer_->SetInterval(kAutoScrollInterval);
    autoScrollTimer_->SetOnTimer(TNotifyEvent(this, &TqxCustomLookupGrid::AutoScrollTimer));
}

void TqxCustomLookupGrid::AutoScrollTimer(TObject*) {
    if (!HandleAllocated() || viewInfo_->Rows.empty() || !dataController_) return;
    // The cursor is read afresh because a pointer held still outside the rows sends no mouse
    // moves.
    POINT cursor;
    GetCursorPos(&cursor);
    const TPoint p = ScreenToClient(TPoint(cursor.x, cursor.y));
    const Integer top = viewInfo_->Rows.front()->Bounds.Top;
    const Integer visible = std::max<Integer>(VisibleRowCount(), 1);
    const Integer bottom = viewInfo_->Rows[visible - 1]->Bounds.Bottom;
    Integer row;
    if (p.Y < top)
        row = firstVisibleRow_ - 1;
    else if (p.Y >= bottom)
        row = firstVisibleRow_ + visible + 1;
    else
        return;
    // Stops the focus at the first and last row; with no rows the upper limit is 0, which keeps
    // the clamp range valid.
    row = std::clamp<Integer>(row, 0, std::max<Integer>(RowCount() - 1, 0));
    dataController_->ChangeFocusedRowIndex(row);
    MakeFocusedRowVisible();
    MarkFocusedRowSelected(false);
}
