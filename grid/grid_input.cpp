// Keyboard and mouse: moving the current cell, extending the selection,
// sizing columns and rows, dragging the selection to move, copy or fill it.
#include "framework/rtl/win32.h"

#include <windowsx.h>

#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"
#include "grid/cell_grid.h"
#include "grid/inplace_edit.h"

#include <algorithm>

// --- Selection moves ----------------------------------------------------------------

Integer TCustomCellGrid::NextShownCell(bool Columns, Integer C) const {
    // A negative width or height marks a hidden cell, so the scan runs forward from C to the first
    // index whose size is not negative. When none is left it returns C - 1, so a caller passing
    // start + 1 gets start back and stays put. With C equal to the count, the loop is skipped and
    // the last index comes back.
    const Integer count = Columns ? colCount_ : rowCount_;
    for (Integer i = C; i < count; ++i)
        if ((Columns ? GetColWidths(i) : GetRowHeights(i)) >= 0) return i;
    return C - 1;
}

Integer TCustomCellGrid::PrevShownCell(bool Columns, Integer C) const {
    // The mirror of NextShownCell: it scans down and stops before the fixed cells, so those are
    // not returned by the scan. When nothing is shown it gives C + 1, which is the starting cell
    // for a caller that passed start - 1. A C far below the fixed cells yields an out-of-range
    // index, so paging callers clamp the result.
    const Integer fixed = Columns ? fixedCols_ : fixedRows_;
    for (Integer i = C; i > fixed; --i)
        if ((Columns ? GetColWidths(i) : GetRowHeights(i)) >= 0) return i;
    return C + 1;
}

void TCustomCellGrid::SetAnchorCell(const TPoint& ACell, bool UpdateSelection) {
    // Without range selection the anchor has no life of its own, so moving it means moving the
    // current cell.
    if (!options_.Contains(goRangeSelect)) {
        SetCurrentCell(ACell.X, ACell.Y, true, true);
        return;
    }
    anchorCell_ = ACell;
    // In row select mode the anchor sits in the last column, so a range normalized against it
    // reaches the right end of the row.
    if (options_.Contains(goRowSelect)) anchorCell_.X = colCount_ - 1;
    // Callers that have already worked out a range widened to merged blocks pass false and set the
    // selection themselves.
    if (UpdateSelection) selectedRange_ = NormalizeRange(currentCell_, anchorCell_);
}

void TCustomCellGrid::GoToCell(Integer ACol, Integer ARow, bool MoveAnchor) {
    // Going to the cell that is already current does nothing, so neither the editor is placed nor
    // Click raised.
    if (currentCell_ == TPoint(ACol, ARow)) return;
    SetCurrentCell(ACol, ARow, MoveAnchor, true);
    PlaceEditor();
    Click();
}

// Extends the selection from the keyboard by feeding the middle of the cell to SelectingMove, as
// if the mouse had been dragged there. Scrolling, merged blocks and row selection thus follow the
// same rules for both. The state is gsIdle afterwards, whatever it was before.
void TCustomCellGrid::ExtendByKey(const TPoint& ACell) {
    const TRect r = CellRect(ACell.X, ACell.Y);
    mouseState_ = gsSelecting;
    SelectingMove(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    mouseState_ = gsIdle;
}

void TCustomCellGrid::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The inherited handler gets Key by reference and can zero it to consume the press. The range
    // from VK_SHIFT to VK_CAPITAL holds Shift, Ctrl, Alt, Pause and Caps Lock, which do not
    // navigate by themselves.
    if (Key == 0 || (Key >= VK_SHIFT && Key <= VK_CAPITAL)) return;
    const bool shift = Shift.Contains(ssShift);
    // With Shift the step is measured from the anchor, the moving end of the selection, so
    // repeated presses keep growing or shrinking it while the current cell stays.
    const TPoint start = shift ? anchorCell_ : currentCell_;
    TPoint cell = start;
    TPoint origin = scrollOrigin_;
    const TGridLayout l = CalcLayout();
    const Integer pageX = std::max(1, l.Horz.LastFullCell - scrollOrigin_.X);
    // A page is one row less than the rows fully in view, and at least 1. With the origin at 5 and
    // the last full row at 14 it is 9, so Page Down makes row 14 the new top row and one row of
    // context remains.
    const Integer pageY = std::max(1, l.Vert.LastFullCell - scrollOrigin_.Y);
    (void)pageX;
    // Right and Down step from the far edge of the block that holds the start cell, so one press
    // leaves a merged block instead of landing inside it again.
    const TRect& block = CellAt(start.X, start.Y).MergeRange;
    bool moves = false;  // a key whose Shift form extends the selection
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_PRIOR:
            // Ctrl with Page Up or Page Down goes to the first or last row in view and leaves the
            // origin alone.
            cell.Y = NextShownCell(false, scrollOrigin_.Y);
            moves = true;
            break;
        case VK_NEXT:
            cell.Y = PrevShownCell(false, l.Vert.LastFullCell);
            moves = true;
            break;
        case VK_HOME:
            cell = TPoint(NextShownCell(true, fixedCols_ + 1), NextShownCell(false, fixedRows_ + 1));
            moves = true;
            break;
        case VK_END:
            cell = TPoint(PrevShownCell(true, colCount_ - 1), PrevShownCell(false, rowCount_ - 1));
            moves = true;
            break;
        // Ctrl with an arrow changes the scroll origin by one shown line instead of the cell. The
        // flag for moves stays false, so these keys do not take the Shift path below.
        case VK_LEFT: origin.X = PrevShownCell(true, origin.X - 1); break;
        case VK_UP: origin.Y = PrevShownCell(false, origin.Y - 1); break;
        case VK_RIGHT: origin.X = NextShownCell(true, origin.X + 1); break;
        case VK_DOWN: origin.Y = NextShownCell(false, origin.Y + 1); break;
        default: break;
        }
    } else {
        const bool rowSelect = options_.Contains(goRowSelect);
        switch (Key) {
        case VK_TAB:
            // Alt+Tab is left alone. Otherwise Tab walks along the row and stops at its ends
            // without wrapping to the next one; Shift reverses it rather than extending the
            // selection.
            if (Shift.Contains(ssAlt)) break;
            if (shift)
                cell.X = std::max(PrevShownCell(true, start.X - 1), fixedCols_ + 1);
            else
                cell.X = std::min(NextShownCell(true, start.X + 1), colCount_ - 1);
            break;
        case VK_ESCAPE: CloseEditor(); break;
        case VK_PRIOR:
            // Paging shifts the cell and the origin by the same distance, which keeps the cell at
            // about the same height in the window. Either may overshoot here: from row 15 of 20
            // with a page of 9, Page Down asks for 24 and gets 23, and the clamp below brings it
            // to 19.
            cell.Y = PrevShownCell(false, start.Y - pageY);
            origin.Y = PrevShownCell(false, origin.Y - pageY);
            moves = true;
            break;
        case VK_NEXT:
            cell.Y = NextShownCell(false, start.Y + pageY);
            origin.Y = NextShownCell(false, origin.Y + pageY);
            moves = true;
            break;
        case VK_HOME:
            if (rowSelect)
                cell.Y = NextShownCell(false, fixedRows_ + 1);
            else
                cell.X = NextShownCell(true, fixedCols_ + 1);
            moves = true;
            break;
        case VK_END:
            if (rowSelect)
                cell.Y = PrevShownCell(false, rowCount_ - 1);
            else
                cell.X = PrevShownCell(true, colCount_ - 1);
            moves = true;
            break;
        case VK_LEFT:
            // A whole row is selected in this mode, so a step to the next column would show
            // nothing; Left and Right aim one column outside the visible span instead.
            cell.X = rowSelect ? scrollOrigin_.X - 1 : PrevShownCell(true, start.X - 1);
            moves = true;
            break;
        case VK_RIGHT:
            cell.X = rowSelect ? l.Horz.LastFullCell + 1 : NextShownCell(true, block.Right + 1);
            moves = true;
            break;
        case VK_UP:
            cell.Y = PrevShownCell(false, start.Y - 1);
            moves = true;
            break;
        case VK_DOWN:
            cell.Y = NextShownCell(false, block.Bottom + 1);
            moves = true;
            break;
        case VK_DELETE:
            // Delete clears the whole selected range, not just the current cell, and has no effect
            // unless editing is enabled.
            if (options_.Contains(goEditing)) {
                ClearRangeText(selectedRange_);
                InvalidateCellRange(selectedRange_);
            }
            break;
        case VK_F2: ShowInplaceEditor(true); break;
        default: break;
        }
    }
    if (shift && moves) {
        // ClampCell takes its limits as left, top, bottom, right, so the row limit comes before
        // the column limit. The return below leaves the origin computed above unused, because
        // SelectingMove works out its own scrolling.
        ClampCell(cell, fixedCols_ + 1, fixedRows_ + 1, rowCount_ - 1, colCount_ - 1);
        ExtendByKey(cell);
        return;
    }
    const TPoint max = MaxScrollOrigin(TPoint(colCount_ - 1, rowCount_ - 1), l);
    // The inner max keeps the upper bound from falling below the lower one when the whole grid
    // fits in the window; std::clamp is undefined for reversed bounds.
    origin.X = std::clamp(origin.X, fixedCols_ + 1, std::max(fixedCols_ + 1, max.X));
    origin.Y = std::clamp(origin.Y, fixedRows_ + 1, std::max(fixedRows_ + 1, max.Y));
    ClampCell(cell, fixedCols_ + 1, fixedRows_ + 1, rowCount_ - 1, colCount_ - 1);
    // The current cell is kept at the top left of its merged block, so a target inside a block is
    // moved to that corner.
    const TRect& target = CellAt(cell.X, cell.Y).MergeRange;
    cell = TPoint(target.Left, target.Top);
    if (origin != scrollOrigin_) SetScrollOrigin(origin.X, origin.Y);
    if (cell != currentCell_) GoToCell(cell.X, cell.Y, true);
}

void TCustomCellGrid::KeyPress(WideChar& Key) {
    TCustomControl::KeyPress(Key);
    // Return toggles the editor. Zeroing Key marks the character as consumed; with an editor that
    // is shown permanently the key is left untouched.
    if (!options_.Contains(goAlwaysShowEditor) && Key == VK_RETURN) {
        if (editorActive_)
            CloseEditor();
        else
            OpenEditor();
        Key = 0;
    }
}

bool TCustomCellGrid::TakeFocusForScrollBarPress() {
    // The result tells Dispatch whether the scroll bar press may go on. A grid that cannot or
    // should not take the focus lets the press through without asking for it.
    if (!Visible() || !CanFocus() || !TabStop() || Designing() || !HandleAllocated()) return true;
    auto holdsFocus = [this] {
        const HWND focus = GetFocus();
        // Focus in a child window such as the in-place editor counts as the grid's own, so a press
        // on the bar does not pull it away from there.
        return focus && (focus == WindowHandle() || IsChild(WindowHandle(), focus));
    };
    if (holdsFocus()) return true;
    // The press holds the mouse while the focus comes: a message shown on the
    // way takes it (TApplication::EndHeldPress) and so ends the press.
    SetMouseCapture(true);
    SetFocus();
    // Whether the capture survived has to be read before it is released on the next line. Losing
    // either the capture or the focus makes the result false, and the press is dropped.
    const bool held = MouseCapture();
    SetMouseCapture(false);
    return held && holdsFocus();
}

void TCustomCellGrid::DoExit() {
    TCustomControl::DoExit();
    if (!options_.Contains(goAlwaysShowEditor)) CloseEditor();
}

// --- Mouse hit tests ---------------------------------------------------------------------

void TCustomCellGrid::CalcSizingState(Integer X, Integer Y, const TGridLayout& Layout, Integer& Index, Integer& Pos,
                                      Integer& Offset, TGridMouseState& State) {
    // Index, Pos and Offset are written only on a hit, so a caller must check State before using
    // them.
    State = gsIdle;
    if (X < 0 || Y < 0) return;
    TCellGridOptions o = options_;
    // At design time both axes can be sized whatever the options say.
    if (Designing()) o += TCellGridOptions{goRowSizing, goColSizing};
    if (!o.Contains(goRowSizing) && !o.Contains(goColSizing)) return;
    TPoint cell = CellAtPoint(X, Y);
    ClampCell(cell, 0, 0, rowCount_ - 1, colCount_ - 1);
    // Points in the selected range are no sizing hit, which leaves the edges of the selection to
    // CalcCopyFillHit.
    if (PointInRange(cell.X, cell.Y, selectedRange_)) return;
    const TRect block = CellAt(cell.X, cell.Y).MergeRange;
    // Looks along one axis for a cell border near p, and on a hit returns the cell to size and the
    // position of its line. Columns and rows share it through the flag.
    auto test = [&](const TAxisLayout& a, Integer p, bool columns, Integer& index, Integer& line) {
        const Integer w = a.LineWidth;
        // Thin lines get a grab zone of 7 pixels, starting h before the border. A line width of 1
        // gives h = 3, so p may lie from border - 3 to border + 4; a width of 10 gives h = 0 and
        // the line itself is the zone.
        const Integer h = w < 7 ? (7 - w) / 2 : 0;
        const Integer zone = std::max(w, 7);
        const Integer c = columns ? cell.X : cell.Y;
        const Integer first = columns ? block.Left : block.Top;
        const Integer last = columns ? block.Right : block.Bottom;
        if (last > first) {
            const TRect r = CellRangeRect(block, false);
            // Lines covered by a merged block are not drawn borders, so its inner cells give no
            // hit. In the first cell just the near outer edge counts, in the last just the far
            // one.
            if (c > first && c < last) return false;
            if (c == first && p > (columns ? r.Left : r.Top) + h && c != last) return false;
            if (c == last && p < (columns ? r.Right : r.Bottom) - h && c != first) return false;
        }
        Integer edge = a.TitleEnd;
        for (Integer i = 1; i < a.CellCount; ++i) {
            // After the fixed cells the walk jumps to the first scrolled cell, since those between
            // are out of view. With 1 fixed and the first cell at 10, i goes from 1 straight to
            // 10.
            if (i == a.FixedCount + 1 && i < a.FirstCell) i = a.FirstCell;
            const Integer border = edge + a.Size(i);
            if (border > a.GridEnd) break;
            if (p >= border - h && p <= border - h + zone) {
                index = i;
                // Hidden cells share the border of the shown cell before them. If column 3 is
                // shown and 4 and 5 are hidden, a press up to the border sizes 3 and a press
                // beyond it picks 5, which is how a hidden column can be pulled open again.
                if (p > border)
                    while (index + 1 < a.CellCount && a.Size(index + 1) < 0) ++index;
                line = border;
                return true;
            }
            // A hidden cell of size -1 with a line width of 1 leaves edge where it was, so it
            // takes no room in the walk.
            edge = border + a.LineWidth;
        }
        // When the cells reach the far side of the client area, the border of the cell cut off
        // there is out of view. The last h pixels stand in for it, and the line starts at the
        // client edge.
        if (a.GridEnd == a.ClientExtent && p >= a.ClientExtent - h && a.LastFullCell + 1 < a.CellCount) {
            index = a.LastFullCell + 1;
            line = a.ClientExtent;
            return true;
        }
        return false;
    };
    Integer index = 0, line = 0;
    // Unless clientSizeable_ is set, columns are sized from the fixed rows only, and rows below
    // from the fixed columns only.
    if (X >= Layout.Horz.TitleEnd && o.Contains(goColSizing) && (clientSizeable_ || Y <= Layout.Vert.FixedEnd) &&
        test(Layout.Horz, X, true, index, line) && index > 0) {
        Index = index;
        Pos = line;
        // The gap between pointer and line is kept so the line does not jump on the first move. A
        // line at 120 pressed at 118 gives 2, and moving to 150 then puts it at 152.
        Offset = line - X;
        State = gsColSizing;
    }
    // This is not an else branch: where a column border and a row border both hit, the row result
    // overwrites the column one.
    if (Y >= Layout.Vert.TitleEnd && o.Contains(goRowSizing) && (clientSizeable_ || X <= Layout.Horz.FixedEnd) &&
        test(Layout.Vert, Y, false, index, line) && index > 0) {
        Index = index;
        Pos = line;
        Offset = line - Y;
        State = gsRowSizing;
    }
}

TGridMouseState TCustomCellGrid::CalcCopyFillHit(Integer X, Integer Y, const TGridLayout&, bool ACopy) {
    if (X < 0 || Y < 0 || (!gridCanCopyMove_ && !gridCanFill_) || !RangeFitsMerges(selectedRange_)) return gsIdle;
    const TRect R = CellRangeRect(selectedRange_, true);
    if (!(X > R.Left - 3 && X < R.Right + 3 && Y > R.Top - 3 && Y < R.Bottom + 3)) return gsIdle;
    // The hit is a thin frame around the selection, reaching 2 pixels outside it and 2 or 3
    // inside. Points further in are ordinary clicks.
    if (!(X - R.Left < 3 || R.Right - X < 4 || Y - R.Top < 3 || R.Bottom - Y < 4)) return gsIdle;
    TGridMouseState state = gsMoving;
    // Ctrl is tested first, so a press with Ctrl on the bottom right corner copies rather than
    // fills.
    if (ACopy)
        state = gsCopying;
    else if (std::abs(R.Right - X) <= 4 && std::abs(R.Bottom - Y) <= 5)
        state = gsFilling;
    // A disabled action is not replaced by the other one: with filling off, the corner gives no
    // hit even if moving is allowed.
    if ((state == gsMoving || state == gsCopying) && !gridCanCopyMove_) return gsIdle;
    if (state == gsFilling && !gridCanFill_) return gsIdle;
    return state;
}

// --- Outlines -------------------------------------------------------------------------------

void TCustomCellGrid::DrawDragOutline() {
    const TGridLayout l = CalcLayout();
    TRect range = dragSource_;
    if (mouseState_ == gsFilling) {
        if (fillDirection_ == fdHorizontal) {
            // The sign of the amount picks the edge that moves. From columns 5 to 7, -2 gives 3 to
            // 7 and 3 gives 5 to 10.
            if (fillAmount_ < 0)
                range.Left += fillAmount_;
            else
                range.Right += fillAmount_;
        } else if (fillDirection_ == fdVertical) {
            if (fillAmount_ < 0)
                range.Top += fillAmount_;
            else
                range.Bottom += fillAmount_;
        }
    } else {
        range = TRect(range.Left + dragOffset_.X, range.Top + dragOffset_.Y, range.Right + dragOffset_.X,
                      range.Bottom + dragOffset_.Y);
    }
    TRect r = CellRangeRect(range, true);
    r.Right -= 1;
    r.Bottom -= 1;
    TWindowDC dc(WindowHandle());
    // Clipping keeps the outline off the fixed cells when part of the range is scrolled beneath
    // them.
    IntersectClipRect(dc, l.Horz.FixedEnd, l.Vert.FixedEnd, l.Horz.ClientExtent, l.Vert.ClientExtent);
    DrawFocusRect(dc, r.AsRect());
}

// The line may not go further back than one line width before the sized cell. The answer depends
// on mouseState_ and sizingPos_, so it is the same for a draw and its matching erase as long as
// neither changes between.
bool TCustomCellGrid::SizingLineAllowed() {
    const TRect r =
        CellRect(mouseState_ == gsColSizing ? sizingIndex_ : 0, mouseState_ == gsRowSizing ? sizingIndex_ : 0);
    const TGridLayout l = CalcLayout();
    return mouseState_ == gsColSizing ? sizingPos_ >= r.Left - l.Horz.LineWidth
                                      : sizingPos_ >= r.Top - l.Vert.LineWidth;
}

void TCustomCellGrid::DrawSizingLine() {
    if (!SizingLineAllowed()) return;
    const TGridLayout l = CalcLayout();
    TWindowDC dc(WindowHandle());
    TGdiObject<HPEN> pen(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
    TDCSelection select(dc, pen);
    // With an XOR pen, drawing the same line twice restores the pixels. The transparent background
    // mode keeps the gaps of the dotted pen from being painted.
    const int rop = SetROP2(dc, R2_XORPEN);
    const int bk = SetBkMode(dc, TRANSPARENT);
    if (mouseState_ == gsRowSizing) {
        MoveToEx(dc, 0, sizingPos_, nullptr);
        LineTo(dc, l.Horz.GridEnd, sizingPos_);
    } else {
        MoveToEx(dc, sizingPos_, l.Vert.GridEnd, nullptr);
        LineTo(dc, sizingPos_, 0);
    }
    SetBkMode(dc, bk);
    SetROP2(dc, rop);
}

// --- Mouse -------------------------------------------------------------------------------------

TPoint TCustomCellGrid::DragCell(Integer X, Integer Y, const TGridLayout& Layout, TPoint& Origin) {
    TPoint cell = CellAtPoint(X, Y);
    // A pointer over or before the fixed columns of a scrolled grid means the next shown column to
    // the left of the view, so dragging there scrolls back a column at a time.
    if (X < Layout.Horz.FixedEnd && scrollOrigin_.X != fixedCols_ + 1)
        cell.X = PrevShownCell(true, scrollOrigin_.X - 1);
    if (Y < Layout.Vert.FixedEnd && scrollOrigin_.Y != fixedRows_ + 1)
        cell.Y = PrevShownCell(false, scrollOrigin_.Y - 1);
    ClampCell(cell, fixedCols_ + 1, fixedRows_ + 1, rowCount_ - 1, colCount_ - 1);
    // Origin is just a proposal: the caller applies it, after erasing any outline. Going back, the
    // cell itself becomes the first one in view; going past the last full cell, the limit from
    // MaxScrollOrigin is used.
    Origin = scrollOrigin_;
    const TPoint max = MaxScrollOrigin(cell, Layout);
    if (cell.X < scrollOrigin_.X || cell.X > Layout.Horz.LastFullCell)
        Origin.X = cell.X < scrollOrigin_.X ? cell.X : max.X;
    if (cell.Y < scrollOrigin_.Y || cell.Y > Layout.Vert.LastFullCell)
        Origin.Y = cell.Y < scrollOrigin_.Y ? cell.Y : max.Y;
    return cell;
}

void TCustomCellGrid::SelectingMove(Integer X, Integer Y) {
    const TGridLayout l = CalcLayout();
    TPoint origin;
    const TPoint cell = DragCell(X, Y, l, origin);
    // While the pointer stays in the anchor's block there is nothing to extend, so small mouse
    // moves cost neither a scroll nor a repaint.
    if (CellAt(cell.X, cell.Y).MergeRange == CellAt(anchorCell_.X, anchorCell_.Y).MergeRange) return;
    if (!options_.Contains(goRangeSelect)) return;
    TRect range = ExpandToMerges(currentCell_, cell);
    if (origin != scrollOrigin_) SetScrollOrigin(origin.X, origin.Y);
    // The anchor follows the pointer without touching the selection, because the range set below
    // is already widened to whole merged blocks.
    SetAnchorCell(cell, false);
    if (options_.Contains(goRowSelect)) {
        range.Left = fixedCols_ + 1;
        range.Right = colCount_ - 1;
    }
    SetSelectedRange(range);
}

void TCustomCellGrid::FinishPress(const TPoint& Focus, TRect Range) {
    // The cell is moved before the range is set, so the range given here is what remains selected.
    GoToCell(Focus.X, Focus.Y, true);
    if (options_.Contains(goRowSelect)) {
        Range.Left = fixedCols_ + 1;
        Range.Right = colCount_ - 1;
    }
    SetSelectedRange(Range);
}

void TCustomCellGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    CloseEditor();
    if (!Designing()) {
        if (CanFocus() || !GetParentForm(this)) SetFocus();
        // SetFocus can fail to bring the focus here, for example when another control keeps it.
        // The press is then abandoned and the capture released.
        if (!IsFocusedGrid()) {
            SetMouseCapture(false);
            return;
        }
    }
    if (Button != mbLeft) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (editor_) editor_->clickTime_ = GetMessageTime();
    const TGridLayout l = CalcLayout();
    TPoint cell = CellAtPoint(X, Y);
    ClampCell(cell, 0, 0, rowCount_ - 1, colCount_ - 1);
    if (Shift.Contains(ssDouble)) {
        // DblClick is raised before the blocks are looked up, so the references below are taken
        // after a handler has had its chance to change the grid.
        DblClick();
        const TRect& block = CellAt(cell.X, cell.Y).MergeRange;
        const TRect& current = CellAt(currentCell_.X, currentCell_.Y).MergeRange;
        if (cell.X >= scrollOrigin_.X && cell.Y >= scrollOrigin_.Y && block.Left == current.Left &&
            block.Top == current.Top)
            OpenEditor();
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Sizing is tested before copy and fill. The results go straight into the members that
    // MouseMove and MouseUp use for the rest of the drag.
    CalcSizingState(X, Y, l, sizingIndex_, sizingPos_, sizingOffset_, mouseState_);
    if (mouseState_ != gsIdle) {
        DrawSizingLine();
        return;
    }
    const TGridMouseState drag = CalcCopyFillHit(X, Y, l, Shift.Contains(ssCtrl));
    if (drag != gsIdle) {
        mouseState_ = drag;
        dragSource_ = selectedRange_;
        dragStart_ = cell;
        // The frame reaches slightly outside the selection, so the pressed cell may be a
        // neighbour. With source columns 3 to 5 and a press landing in 6, the start becomes 5, and
        // a pointer in 6 then means an offset of 1 instead of 0.
        ClampCell(dragStart_, dragSource_.Left, dragSource_.Top, dragSource_.Bottom, dragSource_.Right);
        dragOffset_ = TPoint(0, 0);
        fillDirection_ = fdNone;
        fillAmount_ = 0;
        DrawDragOutline();
        return;
    }
    const Integer firstCol = fixedCols_ + 1, firstRow = fixedRows_ + 1;
    const bool shift = Shift.Contains(ssShift);
    const bool range = options_.Contains(goRangeSelect);
    TRect target;
    TPoint focus = currentCell_;
    // The top left title cell selects all data cells, or just the first block when ranges are not
    // allowed.
    if (cell.X == 0 && cell.Y == 0) {
        target =
            range ? TRect(firstCol, firstRow, colCount_ - 1, rowCount_ - 1) : CellAt(firstCol, firstRow).MergeRange;
        focus = TPoint(target.Left, target.Top);
    } else if (cell.Y == 0 && cell.X >= scrollOrigin_.X) {
        // Shift on a column title extends from the current cell's column and leaves the focus
        // where it is; a plain press moves the focus to the top of the column.
        if (shift) {
            target = range ? ExpandToMerges(TPoint(currentCell_.X, firstRow), TPoint(cell.X, rowCount_ - 1))
                           : CellAt(cell.X, firstRow).MergeRange;
        } else {
            target = range ? TRect(cell.X, firstRow, cell.X, rowCount_ - 1) : CellAt(cell.X, firstRow).MergeRange;
            // A block merged across columns may cover the top of this one. If it spans 3 to 5 and
            // column 4 was pressed, the selection stays on 4 but the focus goes to column 3, the
            // block's own cell.
            focus = TPoint(CellAt(target.Left, target.Top).MergeRange.Left, target.Top);
        }
    } else if (cell.X == 0 && cell.Y >= scrollOrigin_.Y) {
        if (shift) {
            target = range ? ExpandToMerges(TPoint(firstCol, currentCell_.Y), TPoint(colCount_ - 1, cell.Y))
                           : CellAt(firstCol, cell.Y).MergeRange;
        } else {
            target = range ? TRect(firstCol, cell.Y, colCount_ - 1, cell.Y) : CellAt(firstCol, cell.Y).MergeRange;
            focus = TPoint(target.Left, CellAt(target.Left, target.Top).MergeRange.Top);
        }
    } else {
        if (cell.X < scrollOrigin_.X || cell.Y < scrollOrigin_.Y) return;  // fixed cells take no press
        // Title presses leave the state idle; only a press on a data cell starts a selection drag
        // that MouseMove continues.
        mouseState_ = gsSelecting;
        if (shift && range) {
            target = ExpandToMerges(currentCell_, cell);
        } else {
            target = CellAt(cell.X, cell.Y).MergeRange;
            focus = TPoint(target.Left, target.Top);
        }
        FinishPress(focus, target);
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (selectedRange_ == target) return;
    FinishPress(focus, target);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomCellGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    const TGridLayout l = CalcLayout();
    switch (mouseState_) {
    case gsSelecting: SelectingMove(X, Y); break;
    case gsRowSizing:
    case gsColSizing: {
        // The line is erased at its old position before sizingPos_ changes and drawn again after;
        // any other order would leave traces on screen.
        DrawSizingLine();
        const Integer extent = mouseState_ == gsRowSizing ? Height() : Width();
        sizingPos_ = std::clamp((mouseState_ == gsRowSizing ? Y : X) + sizingOffset_, 0, extent);
        DrawSizingLine();
        break;
    }
    case gsMoving:
    case gsCopying: {
        TPoint origin;
        const TPoint cell = DragCell(X, Y, l, origin);
        const TPoint offset(cell.X - dragStart_.X, cell.Y - dragStart_.Y);
        const TRect shifted(dragSource_.Left + offset.X, dragSource_.Top + offset.Y, dragSource_.Right + offset.X,
                            dragSource_.Bottom + offset.Y);
        // The whole shifted range must fit among the data cells. Otherwise the outline stays at
        // its last valid place and the grid does not scroll.
        if (offset == dragOffset_ || shifted.Left <= fixedCols_ || shifted.Top <= fixedRows_ ||
            shifted.Right >= colCount_ || shifted.Bottom >= rowCount_)
            break;
        DrawDragOutline();
        if (origin != scrollOrigin_) SetScrollOrigin(origin.X, origin.Y);
        dragOffset_ = offset;
        DrawDragOutline();
        break;
    }
    case gsFilling: {
        TPoint origin;
        const TPoint cell = DragCell(X, Y, l, origin);
        const TRect& s = dragSource_;
        TFillDirection direction = fdNone;
        Integer amount = 0;
        const bool inCols = cell.X >= s.Left && cell.X <= s.Right;
        const bool inRows = cell.Y >= s.Top && cell.Y <= s.Bottom;
        if (!(inCols && inRows)) {
            // A fill runs along one axis. When the pointer is outside the source both ways, the
            // horizontal direction wins.
            if (!inCols) {
                direction = fdHorizontal;
                // The amount counts from the nearest edge: for source columns 3 to 5, column 8
                // gives 3 and column 1 gives -2.
                amount = cell.X < s.Left ? cell.X - s.Left : cell.X - s.Right;
            } else {
                direction = fdVertical;
                amount = cell.Y < s.Top ? cell.Y - s.Top : cell.Y - s.Bottom;
            }
            if (RangeHasMerge(s)) {
                const Integer size = direction == fdHorizontal ? s.Right - s.Left + 1 : s.Bottom - s.Top + 1;
                // A source with merged blocks can be repeated only as a whole, so the amount is
                // rounded up to a multiple of its size: with size 3, 4 becomes (4 + 2) / 3 * 3 =
                // 6, and -4 becomes -6.
                const Integer whole = (std::abs(amount) + size - 1) / size * size;
                amount = amount < 0 ? -whole : whole;
            }
        }
        TRect extended = s;
        if (direction == fdHorizontal) (amount < 0 ? extended.Left : extended.Right) += amount;
        if (direction == fdVertical) (amount < 0 ? extended.Top : extended.Bottom) += amount;
        if ((direction == fillDirection_ && amount == fillAmount_) || extended.Left <= fixedCols_ ||
            extended.Top <= fixedRows_ || extended.Right >= colCount_ || extended.Bottom >= rowCount_)
            break;
        DrawDragOutline();
        if (origin != scrollOrigin_) SetScrollOrigin(origin.X, origin.Y);
        fillDirection_ = direction;
        fillAmount_ = amount;
        DrawDragOutline();
        break;
    }
    default: break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomCellGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbRight) return;
    // Kept in a local because mouseState_ is reset before the work below, which still has to know
    // what kind of drag ended.
    const TGridMouseState state = mouseState_;
    switch (state) {
    case gsSelecting:
        SelectingMove(X, Y);
        mouseState_ = gsIdle;
        PlaceEditor();
        Click();
        break;
    case gsRowSizing:
    case gsColSizing: {
        // DrawSizingLine picks its axis from mouseState_, so the erase has to come before the
        // reset.
        DrawSizingLine();
        mouseState_ = gsIdle;
        const TGridLayout l = CalcLayout();
        const bool cols = state == gsColSizing;
        const TAxisLayout& a = cols ? l.Horz : l.Vert;
        const TRect r = CellRect(cols ? sizingIndex_ : 0, cols ? 0 : sizingIndex_);
        const Integer start = cols ? r.Left : r.Top;
        (void)a;
        // Releasing at or before the start of the cell gives -1, which hides it. With the start at
        // 100, 160 gives a size of 60 and 100 gives -1.
        const Integer size = sizingPos_ <= start ? -1 : sizingPos_ - start;
        if (cols)
            SetColWidths(sizingIndex_, size);
        else
            SetRowHeights(sizingIndex_, size);
        break;
    }
    case gsMoving:
    case gsCopying:
        // Erased while the state still tells a fill from a move, since DrawDragOutline shapes the
        // range by it.
        DrawDragOutline();
        mouseState_ = gsIdle;
        // A false result skips the inherited handler; the state is already idle by then.
        if (!DropMoveCopy(dragSource_, dragOffset_, state == gsCopying)) return;
        break;
    case gsFilling:
        DrawDragOutline();
        mouseState_ = gsIdle;
        FillRange(dragSource_, fillAmount_, fillDirection_);
        break;
    default: PlaceEditor(); break;
    }
    mouseState_ = gsIdle;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

TCursor TCustomCellGrid::MouseCursor() {
    switch (mouseState_) {
    // During a drag the cursor follows the state, wherever the pointer is. The hit tests below
    // serve the idle grid.
    case gsRowSizing: return crVSplit;
    case gsColSizing: return crHSplit;
    case gsMoving: return crHandPoint;
    case gsCopying: return crDrag;
    case gsFilling: return crMultiDrag;
    case gsSelecting: return crArrow;
    default: break;
    }
    const TGridLayout l = CalcLayout();
    // Locals take the results, so hovering does not disturb the sizing members.
    Integer index = 0, pos = 0, offset = 0;
    TGridMouseState hit = gsIdle;
    CalcSizingState(hitPoint_.X, hitPoint_.Y, l, index, pos, offset, hit);
    if (hit == gsIdle) hit = CalcCopyFillHit(hitPoint_.X, hitPoint_.Y, l, GetKeyState(VK_CONTROL) < 0);
    switch (hit) {
    case gsRowSizing: return crVSplit;
    case gsColSizing: return crHSplit;
    case gsMoving: return crHandPoint;
    case gsCopying: return crDrag;
    case gsFilling: return crMultiDrag;
    default: return crGridCell;
    }
}

void TCustomCellGrid::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE: {
        // The dialog manager would otherwise use arrows, Tab and Return for its own navigation.
        // Tab is claimed only with goTabs, and characters only when editing; row select mode
        // claims neither.
        LRESULT code = DLGC_WANTARROWS;
        if (!options_.Contains(goRowSelect)) {
            if (options_.Contains(goTabs)) code |= DLGC_WANTTAB;
            if (options_.Contains(goEditing)) code |= DLGC_WANTCHARS | DLGC_WANTMESSAGE;
        }
        Message.Result = code;
        return;
    }
    case WM_NCHITTEST: {
        TCustomControl::Dispatch(Message);
        // The position comes in screen coordinates, which can be negative with several monitors,
        // hence the signed macros. It is kept in client coordinates for MouseCursor, as
        // WM_SETCURSOR carries no position.
        POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        if (HandleAllocated()) ::ScreenToClient(WindowHandle(), &p);
        hitPoint_ = TPoint(p.x, p.y);
        return;
    }
    case WM_SETCURSOR:
        // Borders and scroll bars keep their usual cursors, because only the client area is
        // handled here.
        if (LOWORD(Message.LParam) == HTCLIENT && !Designing()) {
            ::SetCursor(Screen->Cursors(MouseCursor()));
            Message.Result = 1;
            return;
        }
        break;
    case WM_CHAR:
        // Typing a printable character or Backspace opens the editor with it. Return is below 32,
        // so it goes on to KeyPress, which toggles the editor.
        if (options_.Contains(goEditing) && (Message.WParam == VK_BACK || Message.WParam >= 32) &&
            !CellAt(currentCell_.X, currentCell_.Y).ReadOnly && !(editor_ && editor_->Visible())) {
            OpenEditorWithChar(static_cast<WideChar>(Message.WParam));
            return;
        }
        break;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        if (editor_ && editor_->HandleAllocated()) editor_->Perform(Message.Msg, Message.WParam, Message.LParam);
        // The line must be erased before the state is reset, as DrawSizingLine reads it.
        if (mouseState_ == gsRowSizing || mouseState_ == gsColSizing) DrawSizingLine();
        mouseState_ = gsIdle;
        break;
    case WM_COMMAND: Message.Result = 0; return;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(Message);
        if (editor_) editor_->Font()->Assign(Font());
        return;
    case WM_SETFOCUS:
        TCustomControl::Dispatch(Message);
        // WParam names the window that lost the focus. Coming back from the grid's own editor
        // needs no repaint and no new placing.
        if (!editor_ || reinterpret_cast<HWND>(Message.WParam) != editor_->WindowHandle()) {
            InvalidateCellRange(selectedRange_);
            PlaceEditor();
        }
        return;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(Message);
        InvalidateCellRange(selectedRange_);
        // Here WParam is the window gaining the focus; the editor is not closed when it is the one
        // receiving it.
        if (!editor_ || reinterpret_cast<HWND>(Message.WParam) != editor_->WindowHandle()) CloseEditor();
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (editor_) editor_->clickTime_ = GetMessageTime();
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // Before the platform tracks the press on the bar: no exit's message
        // shows while it repeats the arrow.
        if ((Message.WParam == HTVSCROLL || Message.WParam == HTHSCROLL) && !TakeFocusForScrollBarPress()) return;
        break;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}
