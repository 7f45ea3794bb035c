// Geometry: counts and sizes, the layout of columns and rows in pixels, cells
// and pixels both ways, scrolling and the scroll bars, repaint requests.
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "grid/cell_grid.h"

#include <algorithm>

namespace {

// Turns counts, sizes, titles and the scroll origin into pixels and back, and keeps the window's
// scroll bars in step. CalcLayout takes a fresh snapshot of both axes from the grid's fields, and
// the helpers below walk cell sizes from its edges to place a cell, find one or work out how far
// the view may scroll. On each axis cell 0 is the title, the fixed cells follow, and the scrolling
// cells start at scrollOrigin_. Scroll messages run through ScrollByCode to SetScrollOrigin, and
// ScrollOriginMoved then shifts the picture; a grid of two columns scrolls sideways by pixels in
// pixelOffset_ instead.
constexpr Integer kMaxColCount = 256;
// A size list of this many entries or more is refused.
constexpr Integer kMaxSizeListCount = 134217726;
// The most cells the store may hold, some 60 MB of cell records: a count from a
// form can ask for no more (a channel table has 12 x 18).
constexpr Int64 kMaxCellCount = 262144;
// Column widths and row heights, default and individual, set or streamed (-1 hides).
constexpr Integer kMinSize = -1;
constexpr Integer kMaxSize = 32767;
// Bars that step by cells run from 0 to this value whatever the count, so their position is a
// proportion, not a cell index.
constexpr Integer kScrollRange = 127;

[[noreturn]] void GridError(const ResourceString& Message) { throw EInvalidGridOperation(LoadResString(Message)); }

void CheckSize(Integer Value) {
    if (Value < kMinSize || Value > kMaxSize) GridError(SGridSizeOutOfRange);
}

// The product is taken in 64 bits, so two large counts cannot wrap round to a small one. With 256
// columns, 1024 rows give exactly 262144 and pass, and 1025 are refused.
void CheckCellCount(Integer Cols, Integer Rows) {
    if (static_cast<Int64>(Cols) * Rows > kMaxCellCount) GridError(SGridTooLarge);
}

// Left or top pixel of cell C on an axis.
Integer CellPosition(const TAxisLayout& A, Integer C, Integer PixelOffset) {
    if (C < 1) return 0;
    if (C <= A.FixedCount) {
        Integer p = A.TitleEnd;
        for (Integer i = 1; i < C; ++i) p += A.Size(i) + A.LineWidth;
        return p;
    }
    // FixedEnd is where FirstCell begins, so the walk goes forward or back from there. With
    // FixedEnd 50, FirstCell 3 and cells of 20 plus a line of 1, cell 5 lies at 92 and cell 2 at
    // 29, under the fixed part. The pixel offset moves scrolling cells only.
    Integer p = A.FixedEnd - PixelOffset;
    if (C >= A.FirstCell)
        for (Integer i = A.FirstCell; i < C; ++i) p += A.Size(i) + A.LineWidth;
    else
        for (Integer i = C; i < A.FirstCell; ++i) p -= A.Size(i) + A.LineWidth;
    return p;
}

// Picks the title, fixed or scrolling region first, because scrolled-off cells share pixels with
// the fixed ones. Within the region it returns the first cell whose far edge lies beyond P, so a
// line belongs to the cell before it. A pixel past the end gives the last cell, not a "none"
// value.
Integer CellAtPixel(const TAxisLayout& A, Integer P) {
    Integer first, last, edge;
    if (P < A.TitleEnd) {
        first = 0;
        last = A.CellCount - 1;
        edge = 0;
    } else if (P < A.FixedEnd) {
        first = 1;
        last = A.FixedCount;
        edge = A.TitleEnd;
    } else {
        first = A.FirstCell;
        last = A.CellCount - 1;
        edge = A.FixedEnd;
    }
    for (Integer i = first; i <= last; ++i) {
        edge += A.Size(i) + A.LineWidth;
        // The test is strict: with an edge at 71, pixel 70 is still in this cell and pixel 71 is
        // in the next. A cell that adds no extent is passed over.
        if (edge > P) return i;
    }
    return last;
}

// Finds the smallest origin at which cell C still fits whole, by taking sizes off the client
// extent backwards from C. If C alone does not fit, C itself is the answer.
Integer MaxOrigin(const TAxisLayout& A, Integer C) {
    Integer result = C;
    // The line after the last cell may fall outside the client area, hence the extra line width.
    // With extent 200, FixedEnd 50 and cells of 49 plus 1, room goes 201, 151, 101, 51, then 1,
    // which is below 50, so the origin is C - 2.
    Integer room = A.ClientExtent + A.LineWidth;
    for (Integer i = C; i >= A.FixedCount + 1; --i) {
        room -= A.Size(i) + A.LineWidth;
        if (room < A.FixedEnd) break;
        // A hidden or empty cell still counts in the sum but is not chosen as origin.
        if (A.Size(i) > 0) result = i;
    }
    return result;
}

}  // namespace

// Sizes are read live from the grid while the edges of the layout are a snapshot, so a layout kept
// across a size change no longer agrees with itself and must be taken again.
Integer TAxisLayout::Size(Integer Index) const {
    return Horizontal ? Grid->GetColWidths(Index) : Grid->GetRowHeights(Index);
}

// --- Sizes ---------------------------------------------------------------------------

Integer TCustomCellGrid::GetColWidths(Integer Index) const {
    // Without a list, or for an index outside it, the default applies, so a layout can be computed
    // while list and count differ for a moment.
    if (!colWidths_ || Index < 0 || Index >= static_cast<Integer>(colWidths_->size())) return defaultColWidth_;
    return (*colWidths_)[static_cast<size_t>(Index)];
}

Integer TCustomCellGrid::GetRowHeights(Integer Index) const {
    if (!rowHeights_ || Index < 0 || Index >= static_cast<Integer>(rowHeights_->size())) return defaultRowHeight_;
    return (*rowHeights_)[static_cast<size_t>(Index)];
}

// An axis without individual sizes stays without a list. Otherwise the sizes that remain are kept
// and added cells get Default; the limit is tested before the list is touched.
void TCustomCellGrid::SizeListTo(std::optional<std::vector<Integer>>& List, Integer Count, Integer Default) {
    if (!List) return;
    if (Count >= kMaxSizeListCount) GridError(SGridTooLarge);
    List->resize(static_cast<size_t>(std::max(Count, 0)), Default);
}

void TCustomCellGrid::RepaintFrom(bool Columns, Integer Index) {
    if (!HandleAllocated()) return;
    Integer from = Index;
    // A merged block may begin before the changed column or row, and its whole picture depends on
    // the new size, so the repaint starts at the earliest block edge that crosses it.
    if (Columns) {
        for (Integer row = 1; row < rowCount_; ++row) from = std::min(from, CellAt(Index, row).MergeRange.Left);
    } else {
        for (Integer col = 1; col < colCount_; ++col) from = std::min(from, CellAt(col, Index).MergeRange.Top);
    }
    const TGridLayout layout = CalcLayout();
    // Everything after the changed cell moves too, so the area runs to the far edge of the
    // control.
    TRect r(0, 0, Width(), Height());
    if (Columns)
        r.Left = CellPosition(layout.Horz, from, pixelOffset_);
    else
        r.Top = CellPosition(layout.Vert, from, 0);
    InvalidateRect(WindowHandle(), r.AsRect(), FALSE);
    if (autoUpdate_) UpdateWindow(WindowHandle());
}

void TCustomCellGrid::SetColWidths(Integer Index, Integer Value) {
    CheckSize(Value);  // before the list is made: a refused size changes nothing
    // The first individual size creates a full list at the default width. From then on the widths
    // are streamed, even if the value set equals the default.
    if (!colWidths_) colWidths_.emplace(static_cast<size_t>(colCount_), defaultColWidth_);
    if (Index < 0 || Index >= colCount_) GridError(SGridIndexOutOfRange);
    Integer& stored = (*colWidths_)[static_cast<size_t>(Index)];
    if (stored == Value) return;
    stored = Value;
    // The new size is already stored here, since the repaint, the scroll range and the editor are
    // all worked out from the current sizes.
    RepaintFrom(true, Index);
    SyncScrollRange();
    UpdateEditorAfterResize();
}

void TCustomCellGrid::SetRowHeights(Integer Index, Integer Value) {
    CheckSize(Value);  // before the list is made: a refused size changes nothing
    if (!rowHeights_) rowHeights_.emplace(static_cast<size_t>(rowCount_), defaultRowHeight_);
    if (Index < 0 || Index >= rowCount_) GridError(SGridIndexOutOfRange);
    Integer& stored = (*rowHeights_)[static_cast<size_t>(Index)];
    if (stored == Value) return;
    stored = Value;
    RepaintFrom(false, Index);
    SyncScrollRange();
    UpdateEditorAfterResize();
}

// --- Streaming of the sizes ---------------------------------------------------------

void TCustomCellGrid::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    // Read after the counts: exactly one size per column (row), each applied.
    auto read = [this](bool Columns) {
        // The returned reader outlives this call, so it holds Columns by value; the count is
        // looked up only when it runs.
        return [this, Columns](TReader* Reader) {
            const Integer count = Columns ? colCount_ : rowCount_;
            const wchar_t* what = Columns ? L" columns" : L" rows";
            std::vector<Integer> sizes;
            Reader->ReadListBegin();
            while (!Reader->EndOfList()) {
                // Tested before the next size is read, so an overlong list is reported at the
                // first surplus entry and the vector never outgrows the count.
                if (static_cast<Integer>(sizes.size()) == count)
                    Reader->Error(L"More sizes than the grid's " + std::to_wstring(count) + what);
                const Integer size = Reader->ReadInteger();
                if (size < kMinSize || size > kMaxSize)
                    Reader->Error(L"Size " + std::to_wstring(size) + L" out of range");
                sizes.push_back(size);
            }
            Reader->ReadListEnd();
            if (static_cast<Integer>(sizes.size()) != count)
                Reader->Error(L"Fewer sizes than the grid's " + std::to_wstring(count) + what);
            // Sizes are applied only once the list has been read to its end and its length
            // matches.
            for (Integer i = 0; i < count; ++i) {
                if (Columns)
                    SetColWidths(i, sizes[static_cast<size_t>(i)]);
                else
                    SetRowHeights(i, sizes[static_cast<size_t>(i)]);
            }
        };
    };
    auto write = [this](bool Columns) {
        return [this, Columns](TWriter* Writer) {
            Writer->WriteListBegin();
            // Goes by the count and the getters rather than the stored list, so it writes exactly
            // as many sizes as the reader demands.
            for (Integer i = 0; i < (Columns ? colCount_ : rowCount_); ++i)
                Writer->WriteInteger(Columns ? GetColWidths(i) : GetRowHeights(i));
            Writer->WriteListEnd();
        };
    };
    // The last argument says whether there is anything to write: a grid with default sizes only
    // streams no list.
    Filer->DefineProperty(L"ColWidths", read(true), write(true), colWidths_.has_value());
    Filer->DefineProperty(L"RowHeights", read(false), write(false), rowHeights_.has_value());
}

void TCustomCellGrid::SetDefaultColWidth(Integer Value) {
    CheckSize(Value);
    // The list is brought to full length with the old default before the new one is stored.
    // Columns in a list therefore keep their widths; the new default shows at once only in a grid
    // without a list, and otherwise in columns added later.
    SizeListTo(colWidths_, colCount_, defaultColWidth_);
    defaultColWidth_ = Value;
    SyncScrollRange();
    UpdateEditorAfterResize();
    InvalidateIfAutoUpdate();
}

void TCustomCellGrid::SetDefaultRowHeight(Integer Value) {
    CheckSize(Value);
    SizeListTo(rowHeights_, rowCount_, defaultRowHeight_);
    defaultRowHeight_ = Value;
    SyncScrollRange();
    UpdateEditorAfterResize();
    InvalidateIfAutoUpdate();
}

void TCustomCellGrid::SetGridLineWidth(Integer Value) {
    if (gridLineWidth_ == Value) return;
    gridLineWidth_ = Value;
    InvalidateIfAutoUpdate();
}

// With the title off, CalcLayout sets TitleEnd to 0 and the fixed columns move to the left edge.
// Column 0 still exists and keeps its width.
void TCustomCellGrid::SetShowRowTitle(bool Value) {
    if (showRowTitle_ == Value) return;
    showRowTitle_ = Value;
    Repaint();
}

void TCustomCellGrid::SetShowColTitle(bool Value) {
    if (showColTitle_ == Value) return;
    showColTitle_ = Value;
    Repaint();
}

void TCustomCellGrid::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value) return;
    scrollBars_ = Value;
    RecreateWnd();
}

void TCustomCellGrid::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

// --- Counts ---------------------------------------------------------------------------

void TCustomCellGrid::SetColCount(Integer Value) {
    if (Value > kMaxColCount) {
        if (Designing()) ShowErrorBox(LoadResString(SColCountTooLarge));
        Value = kMaxColCount;
    }
    if (Value == colCount_) return;
    // The least grid is the title column and one other. The count is compared again further down
    // because this step can bring it back to the present one, as when 1 is asked of a grid of 2.
    Value = std::max(Value, 2);
    CheckCellCount(Value, rowCount_);
    // A merged cell in the columns to be removed refuses the change.
    for (Integer col = Value; col < colCount_; ++col)
        for (Integer row = 1; row < rowCount_; ++row)
            if (IsMergedCell(col, row)) return;
    if (Value == colCount_) return;
    // At least one column must be left to scroll: with 5 columns and 4 fixed, the fixed count
    // drops to 3 and column 4 scrolls.
    if (fixedCols_ >= Value - 1) fixedCols_ = Value - 2;
    // The store is prepared for the new count before colCount_ changes, so that code going by the
    // count finds its cells.
    GrowColumns(Value);
    ResizeGrid(Value, rowCount_);
}

void TCustomCellGrid::SetRowCount(Integer Value) {
    // Refused before the store grows: a count this large cannot be held.
    CheckCellCount(colCount_, Value);
    if (Value == rowCount_) return;
    Value = std::max(Value, 2);
    // A merged cell in the rows to be removed leaves the count as it was, without an error, so a
    // caller that must know has to read the count back. The loop does nothing when the grid grows.
    for (Integer row = Value; row < rowCount_; ++row)
        for (Integer col = 1; col < colCount_; ++col)
            if (IsMergedCell(col, row)) return;
    if (Value == rowCount_) return;
    if (fixedRows_ >= Value - 1) fixedRows_ = Value - 2;
    GrowRows(Value);
    ResizeGrid(colCount_, Value);
}

// Switches to the new counts, then brings in line all that depends on them: fixed cells, origin,
// size lists, current cell, anchor, selection and scroll bars. The callers have already checked
// the counts and grown the store.
void TCustomCellGrid::ResizeGrid(Integer NewColCount, Integer NewRowCount) {
    // Must come before the counts change, because CalcLayout reads them from the fields.
    const TGridLayout oldLayout = CalcLayout();
    const Integer oldCols = colCount_;
    const Integer oldRows = rowCount_;
    const TPoint oldOrigin = scrollOrigin_;
    colCount_ = NewColCount;
    rowCount_ = NewRowCount;
    fixedCols_ = std::min(fixedCols_, NewColCount - 2);
    fixedRows_ = std::min(fixedRows_, NewRowCount - 2);
    if (NewColCount < oldCols || NewRowCount < oldRows) {
        // Only a smaller grid can leave the origin too far along. The lower bound is applied last
        // and so wins: the origin never falls among the fixed cells, even if the maximum does.
        const TPoint max = MaxScrollOrigin(TPoint(colCount_ - 1, rowCount_ - 1));
        scrollOrigin_.X = std::max(std::min(scrollOrigin_.X, max.X), fixedCols_ + 1);
        scrollOrigin_.Y = std::max(std::min(scrollOrigin_.Y, max.Y), fixedRows_ + 1);
    }
    // If resizing a size list throws, counts, origin, lists and store go back to the old counts.
    // The counts are restored first because the list calls read them.
    TScopeExit restore([&] {
        colCount_ = oldCols;
        rowCount_ = oldRows;
        scrollOrigin_ = oldOrigin;
        SizeListTo(colWidths_, colCount_, defaultColWidth_);
        SizeListTo(rowHeights_, rowCount_, defaultRowHeight_);
        GrowColumns(oldCols);
        GrowRows(oldRows);
    });
    SizeListTo(colWidths_, colCount_, defaultColWidth_);
    SizeListTo(rowHeights_, rowCount_, defaultRowHeight_);
    // From here the new counts stand: an exception from a later step, such as an event handler, no
    // longer rolls them back.
    restore.Dismiss();
    if (currentCell_.X >= colCount_ || currentCell_.Y >= rowCount_) {
        // Moved without asking OnSelectCell: a veto cannot keep it outside the grid.
        currentCell_ = TPoint(std::min(currentCell_.X, colCount_ - 1), std::min(currentCell_.Y, rowCount_ - 1));
        // The anchor takes the far corner of the block, so a merged current cell is selected
        // whole.
        const TRect& block = CellAt(currentCell_.X, currentCell_.Y).MergeRange;
        anchorCell_ = TPoint(block.Right, block.Bottom);
        ScrollCellIntoView(currentCell_);
    }
    anchorCell_.X = std::min(anchorCell_.X, colCount_ - 1);
    anchorCell_.Y = std::min(anchorCell_.Y, rowCount_ - 1);
    // In row selection the range spans all scrolling columns, so it has to follow the new last
    // column in both directions.
    if (options_.Contains(goRowSelect)) {
        anchorCell_.X = colCount_ - 1;
        selectedRange_.Left = fixedCols_ + 1;
        selectedRange_.Right = colCount_ - 1;
    }
    selectedRange_ = ClampToScrolling(selectedRange_);
    if (scrollOrigin_ != oldOrigin) {
        if (autoUpdate_) Invalidate();
    } else if (HandleAllocated() && autoUpdate_) {
        const TGridLayout layout = CalcLayout();
        const Integer col = std::min(oldLayout.Horz.LastFullCell, layout.Horz.LastFullCell);
        const Integer row = std::min(oldLayout.Vert.LastFullCell, layout.Vert.LastFullCell);
        TRect right(CellPosition(layout.Horz, col, pixelOffset_), 0, Width(), Height());
        TRect below(0, CellPosition(layout.Vert, row, 0), Width(), Height());
        InvalidateRect(WindowHandle(), right.AsRect(), FALSE);
        InvalidateRect(WindowHandle(), below.AsRect(), FALSE);
    }
    // Runs after the counts, sizes and origin have settled, since it derives the furthest origin
    // from them and may still pull the view back.
    SyncScrollRange();
    InvalidateIfAutoUpdate();
}

void TCustomCellGrid::SetFixedCols(Integer Value) {
    // A value that would leave no scrolling column is ignored, while a negative one raises an
    // error. With 5 columns, 0 to 3 are accepted and 4 does nothing.
    if (Value == fixedCols_ || Value >= colCount_ - 1) return;
    if (Value < 0) GridError(SGridIndexOutOfRange);
    fixedCols_ = Value;
    ResetSelection();
    InvalidateIfAutoUpdate();
}

void TCustomCellGrid::SetFixedRows(Integer Value) {
    if (Value == fixedRows_ || Value >= rowCount_ - 1) return;
    if (Value < 0) GridError(SGridIndexOutOfRange);
    fixedRows_ = Value;
    ResetSelection();
    InvalidateIfAutoUpdate();
}

// --- Layout ---------------------------------------------------------------------------

TGridLayout TCustomCellGrid::CalcLayout() const {
    RECT client{};
    // Before the window exists the control's outer size stands in, so positions and counts can
    // already be asked for.
    if (HandleAllocated())
        ::GetClientRect(WindowHandle(), &client);
    else
        client = RECT{0, 0, Width(), Height()};
    return CalcLayout(client.right, client.bottom);
}

// Takes the client size as arguments so that SyncScrollRange can lay out for a size the window
// does not have at the moment.
TGridLayout TCustomCellGrid::CalcLayout(Integer ClientWidth, Integer ClientHeight) const {
    TGridLayout layout;
    auto fill = [&](TAxisLayout& a, bool horz) {
        // Grid and Horizontal are set first, because Size, used below, depends on both.
        a.Grid = this;
        a.Horizontal = horz;
        // Either kind of line reserves the width along the whole axis, so fixed and scrolling
        // cells are spaced alike.
        const bool lines = horz ? (options_.Contains(goFixedVertLine) || options_.Contains(goVertLine))
                                : (options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine));
        a.LineWidth = lines ? gridLineWidth_ : 0;
        a.ClientExtent = horz ? ClientWidth : ClientHeight;
        a.FixedCount = horz ? fixedCols_ : fixedRows_;
        a.FirstCell = horz ? scrollOrigin_.X : scrollOrigin_.Y;
        a.CellCount = horz ? colCount_ : rowCount_;
        a.TitleEnd = (horz ? showRowTitle_ : showColTitle_) ? a.Size(0) + a.LineWidth : 0;
        a.FixedEnd = a.TitleEnd;
        for (Integer i = 1; i <= a.FixedCount; ++i) a.FixedEnd += a.Size(i) + a.LineWidth;
        a.GridEnd = a.FixedEnd;
        a.FullCellsEnd = a.FixedEnd;
        // Starts at the first cell, so at least one scrolling cell counts as visible even when it
        // does not fit.
        a.LastFullCell = a.FirstCell;
        for (Integer i = a.FirstCell; i < a.CellCount; ++i) {
            a.GridEnd += a.Size(i) + a.LineWidth;
            // A cell counts as full if only its line is cut off. With FixedEnd 50, extent 200 and
            // cells of 59 plus 1, the ends are 110, 170 and 230; 230 exceeds 201, so GridEnd
            // becomes 200, FullCellsEnd stays 170 and LastFullCell is the second cell.
            if (a.GridEnd > a.ClientExtent + a.LineWidth) {
                a.GridEnd = a.ClientExtent;
                break;
            }
            a.LastFullCell = i;
            a.FullCellsEnd = a.GridEnd;
        }
    };
    fill(layout.Horz, true);
    fill(layout.Vert, false);
    return layout;
}

TRect TCustomCellGrid::CellRangeRect(const TRect& ARange, bool AIncludeLines) const {
    if (ARange.Left > ARange.Right || ARange.Top > ARange.Bottom) return TRect();
    const TGridLayout l = CalcLayout();
    TRect r;
    r.Left = CellPosition(l.Horz, ARange.Left, pixelOffset_);
    r.Right = CellPosition(l.Horz, ARange.Right, pixelOffset_) + GetColWidths(ARange.Right) +
              (AIncludeLines ? l.Horz.LineWidth : 0);
    r.Top = CellPosition(l.Vert, ARange.Top, 0);
    r.Bottom =
        CellPosition(l.Vert, ARange.Bottom, 0) + GetRowHeights(ARange.Bottom) + (AIncludeLines ? l.Vert.LineWidth : 0);
    return r;
}

TPoint TCustomCellGrid::CellAtPoint(Integer X, Integer Y) const {
    const TGridLayout l = CalcLayout();
    // Only the scrolling part is shifted by the pixel offset, so it is added back there alone;
    // title and fixed columns stay where they are.
    return TPoint(CellAtPixel(l.Horz, X + (X >= l.Horz.FixedEnd ? pixelOffset_ : 0)), CellAtPixel(l.Vert, Y));
}

TPoint TCustomCellGrid::MaxScrollOrigin(const TPoint& ACell) const { return MaxScrollOrigin(ACell, CalcLayout()); }

TPoint TCustomCellGrid::MaxScrollOrigin(const TPoint& ACell, const TGridLayout& Layout) const {
    return TPoint(MaxOrigin(Layout.Horz, ACell.X), MaxOrigin(Layout.Vert, ACell.Y));
}

// Counts the scrolling columns that fit whole, without title and fixed columns. It is at least 1,
// and hidden columns in between are included.
Integer TCustomCellGrid::VisibleColCount() const { return CalcLayout().Horz.LastFullCell - scrollOrigin_.X + 1; }

Integer TCustomCellGrid::VisibleRowCount() const { return CalcLayout().Vert.LastFullCell - scrollOrigin_.Y + 1; }

// --- Scrolling ---------------------------------------------------------------------------

void TCustomCellGrid::PaintNow() {
    if (HandleAllocated()) UpdateWindow(WindowHandle());
}

// Takes the origin as given: the caller must have brought it within the first scrolling cell and
// the furthest origin, as ScrollByCode does.
void TCustomCellGrid::SetScrollOrigin(Integer ACol, Integer ARow) {
    const TPoint old = scrollOrigin_;
    if (old == TPoint(ACol, ARow)) return;
    scrollOrigin_ = TPoint(ACol, ARow);
    ScrollOriginMoved(old);
    if (autoUpdate_) PaintNow();
}

// Called after scrollOrigin_ has changed, with the old value to measure the distance. It moves the
// existing picture where it can, then the editor, and fires the event last, when the new state is
// complete.
void TCustomCellGrid::ScrollOriginMoved(const TPoint& OldOrigin) {
    SyncScrollPos();
    if (!HandleAllocated()) {
        if (OnTopLeftChanged.Assigned()) OnTopLeftChanged(this);
        return;
    }
    const TGridLayout l = CalcLayout();
    // Adds up the cells between the two origins. Going from 3 to 5 with cells of 20 plus 1 gives
    // -42: the contents move 42 pixels left or up.
    auto span = [](const TAxisLayout& a, Integer from, Integer to) {
        Integer sum = 0;
        for (Integer i = std::min(from, to); i < std::max(from, to); ++i) sum += a.Size(i) + a.LineWidth;
        return to > from ? -sum : sum;  // forward moves the contents back
    };
    const Integer dx = span(l.Horz, OldOrigin.X, scrollOrigin_.X);
    const Integer dy = span(l.Vert, OldOrigin.Y, scrollOrigin_.Y);
    const HWND wnd = WindowHandle();
    // Beyond the visible scrolling area nothing of the old picture can be reused, so the window is
    // redrawn whole.
    if (std::abs(dx) > l.Horz.GridEnd - l.Horz.FixedEnd || std::abs(dy) > l.Vert.GridEnd - l.Vert.FixedEnd) {
        if (autoUpdate_) Invalidate();
    } else {
        RECT client;
        ::GetClientRect(wnd, &client);
        const UINT flags = SW_INVALIDATE | (defaultDrawing_ ? 0 : SW_ERASE);
        auto scroll = [&](Integer x, Integer y, RECT r) {
            // The same rectangle serves as source and clip, so moved pixels cannot spill over the
            // title and fixed cells.
            if (r.right > r.left && r.bottom > r.top) ScrollWindowEx(wnd, x, y, &r, &r, nullptr, nullptr, flags);
        };
        const Integer fx = l.Horz.FixedEnd, fy = l.Vert.FixedEnd;
        if (dx != 0 && dy == 0) {
            // Starts at the top of the window, since the headings above the scrolling columns must
            // travel with them.
            scroll(dx, 0, RECT{fx, 0, client.right, client.bottom});
        } else if (dy != 0 && dx == 0) {
            scroll(0, dy, RECT{0, fy, client.right, client.bottom});
        } else if (dx != 0 && dy != 0) {
            // On a diagonal move the headings go sideways only, the fixed columns up or down only,
            // and the body both ways; the corner stays still.
            scroll(dx, 0, RECT{fx, 0, client.right, fy});
            scroll(0, dy, RECT{0, fy, fx, client.bottom});
            scroll(dx, dy, RECT{fx, fy, client.right, client.bottom});
        }
    }
    if (options_.Contains(goRowSelect)) InvalidateCellRange(selectedRange_);
    MoveEditorAfterScroll();
    if (OnTopLeftChanged.Assigned()) OnTopLeftChanged(this);
}

void TCustomCellGrid::ScrollCellIntoView(const TPoint& ACell) {
    if (!HandleAllocated()) return;
    const TGridLayout l = CalcLayout();
    // A cell before the origin still counts as visible when the view is at its start, because it
    // is then a title or fixed cell.
    if (ACell.X <= l.Horz.LastFullCell && ACell.Y <= l.Vert.LastFullCell &&
        (ACell.X >= scrollOrigin_.X || scrollOrigin_.X == fixedCols_ + 1) &&
        (ACell.Y >= scrollOrigin_.Y || scrollOrigin_.Y == fixedRows_ + 1))
        return;
    // Pending painting is finished while the old origin still holds, since positions are computed
    // from scrollOrigin_.
    PaintNow();
    const TPoint old = scrollOrigin_;
    const TPoint max = MaxScrollOrigin(ACell, l);
    // A cell before the view becomes its first; one beyond it moves the view just far enough. With
    // origin 3, five equal columns fitting and column 9 wanted, the new origin is 5.
    if (ACell.X < scrollOrigin_.X && scrollOrigin_.X != fixedCols_ + 1)
        scrollOrigin_.X = ACell.X;
    else if (ACell.X > l.Horz.LastFullCell)
        scrollOrigin_.X = max.X;
    if (ACell.Y < scrollOrigin_.Y && scrollOrigin_.Y != fixedRows_ + 1)
        scrollOrigin_.Y = ACell.Y;
    else if (ACell.Y > l.Vert.LastFullCell)
        scrollOrigin_.Y = max.Y;
    if (scrollOrigin_ != old) ScrollOriginMoved(old);
}

// Sets the range of each bar and pulls the origin back if the view now reaches past the end.
// Setting a range can show or hide a bar and so change the client size, which arrives here again
// through WMSize; the flag turns that nested call away.
void TCustomCellGrid::SyncScrollRange() {
    if (scrollBars_ == ssNone || syncingScrollRange_ || !HandleAllocated() || !Showing()) return;
    const HWND wnd = WindowHandle();
    const TPoint oldOrigin = scrollOrigin_;
    const TScrollStyle bars = scrollBars_;
    syncingScrollRange_ = true;
    // While this is ssNone, SyncScrollPos returns at once, so no position is written against a
    // half-set range.
    scrollBars_ = ssNone;
    TScopeExit restore([&] {
        scrollBars_ = bars;
        syncingScrollRange_ = false;
    });
    auto hasRange = [&](int bar) {
        int lo = 0, hi = 0;
        GetScrollRange(wnd, bar, &lo, &hi);
        return hi > lo;
    };
    auto clientSize = [&] {
        RECT r;
        ::GetClientRect(wnd, &r);
        return TSize(r.right, r.bottom);
    };
    TSize size = clientSize();
    // Starts from the size the client area would have without bars, so a bar that is no longer
    // needed does not keep itself alive: 300 pixels beside a bar 17 wide count as 317.
    if (hasRange(SB_VERT)) size.cx += GetSystemMetrics(SM_CXVSCROLL);
    if (hasRange(SB_HORZ)) size.cy += GetSystemMetrics(SM_CYHSCROLL);
    bool painted = false;
    auto pullBack = [&](Integer& origin, Integer max) {
        if (origin <= max) return;
        // What is pending is painted before the origin first changes, and only once for both axes.
        if (!painted) PaintNow();
        painted = true;
        origin = max;
    };
    const bool horz = bars == ssHorizontal || bars == ssBoth;
    const bool vert = bars == ssVertical || bars == ssBoth;
    auto doHorz = [&](TSize s) {
        if (!horz) return;
        // A single column is scrolled by pixels, so here the range is a width and not the fixed
        // scale.
        if (colCount_ == 2) {
            SetScrollRange(wnd, SB_HORZ, 0, std::max(0, GetColWidths(1) - s.cx), TRUE);
            return;
        }
        const TGridLayout l = CalcLayout(s.cx, s.cy);
        const Integer max = MaxScrollOrigin(TPoint(colCount_ - 1, rowCount_ - 1), l).X;
        // A range of 0 to 0 hides the bar, which happens when the first scrolling column is
        // already the furthest origin.
        SetScrollRange(wnd, SB_HORZ, 0, fixedCols_ + 1 < max ? kScrollRange : 0, TRUE);
        pullBack(scrollOrigin_.X, std::max(max, fixedCols_ + 1));
    };
    auto doVert = [&](TSize s) {
        if (!vert) return;
        if (rowCount_ == 2) {
            SetScrollRange(wnd, SB_VERT, 0, std::max(0, GetRowHeights(1) - s.cy), TRUE);
            return;
        }
        const TGridLayout l = CalcLayout(s.cx, s.cy);
        const Integer max = MaxScrollOrigin(TPoint(colCount_ - 1, rowCount_ - 1), l).Y;
        SetScrollRange(wnd, SB_VERT, 0, fixedRows_ + 1 < max ? kScrollRange : 0, TRUE);
        pullBack(scrollOrigin_.Y, std::max(max, fixedRows_ + 1));
    };
    doHorz(size);
    const TSize usedForHorz = size;
    doVert(clientSize());
    const TSize now = clientSize();
    // The vertical bar may have appeared or gone and changed the width, so the horizontal range is
    // worked out once more.
    if (now.cx != usedForHorz.cx) doHorz(now);
    // The fields are put back by hand because SyncScrollPos needs the real scrollBars_; the guard
    // serves only an exception on the way.
    restore.Dismiss();
    scrollBars_ = bars;
    syncingScrollRange_ = false;
    SyncScrollPos();
    // The origin was changed directly above, so the move of the contents is carried out here, once
    // for both axes.
    if (scrollOrigin_ != oldOrigin) ScrollOriginMoved(oldOrigin);
}

void TCustomCellGrid::SyncScrollPos() {
    if (!HandleAllocated() || scrollBars_ == ssNone) return;
    const HWND wnd = WindowHandle();
    const TPoint max = MaxScrollOrigin(TPoint(colCount_ - 1, rowCount_ - 1));
    auto position = [](Integer origin, Integer first, Integer last) {
        // An axis with nothing to scroll sits at the start.
        return last > first ? MulDiv(origin - first, kScrollRange, last - first) : 0;
    };
    auto write = [&](int bar, Integer pos) {
        if (GetScrollPos(wnd, bar) != pos) SetScrollPos(wnd, bar, pos, TRUE);
    };
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
        if (colCount_ == 2) {
            const TGridLayout l = CalcLayout();
            const Integer room = l.Horz.ClientExtent - l.Horz.FixedEnd;
            // After the column shrinks or the window grows, the offset may leave a gap on the
            // right. With width 500, room 300 and offset 250 only 250 pixels remain, so the offset
            // becomes 200. The nested call comes back here, finds no gap and ends.
            if (pixelOffset_ > 0 && GetColWidths(1) - pixelOffset_ < room)
                ScrollByCode(SB_HORZ, SB_THUMBPOSITION, std::max(0, GetColWidths(1) - room));
            write(SB_HORZ, pixelOffset_);
        } else {
            write(SB_HORZ, position(scrollOrigin_.X, fixedCols_ + 1, max.X));
        }
    }
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        write(SB_VERT, position(scrollOrigin_.Y, fixedRows_ + 1, max.Y));
}

void TCustomCellGrid::ScrollPixels(Integer ACode, Integer APos) {
    const TGridLayout l = CalcLayout();
    const Integer room = l.Horz.ClientExtent - l.Horz.FixedEnd;
    // The offset may go only as far as brings the column's right edge to the edge of the window; a
    // column that fits gives 0.
    const Integer max = std::max(0, GetColWidths(l.Horz.FirstCell) - room);
    Integer offset = pixelOffset_;
    switch (ACode) {
    case SB_LINEUP: offset -= Canvas()->TextWidth(L"0"); break;
    case SB_LINEDOWN: offset += Canvas()->TextWidth(L"0"); break;
    case SB_PAGEUP: offset -= room; break;
    case SB_PAGEDOWN: offset += room; break;
    case SB_THUMBTRACK:
        if (!options_.Contains(goThumbTracking)) return;
        offset = APos;
        break;
    case SB_THUMBPOSITION: offset = APos; break;
    case SB_TOP: offset = 0; break;
    case SB_BOTTOM: offset = max; break;
    default: return;
    }
    offset = std::clamp(offset, 0, max);
    if (offset == pixelOffset_) return;
    // A smaller offset gives a positive delta, which moves the contents right: from 50 to 20 is 30
    // pixels.
    const Integer delta = pixelOffset_ - offset;
    pixelOffset_ = offset;
    if (HandleAllocated()) {
        RECT client;
        ::GetClientRect(WindowHandle(), &client);
        RECT r{l.Horz.FixedEnd, 0, client.right, client.bottom};
        ScrollWindowEx(WindowHandle(), delta, 0, &r, &r, nullptr, nullptr, SW_INVALIDATE);
        InvalidateCellRange(TRect(1, 0, 1, fixedRows_));
        PaintNow();
    }
    SyncScrollPos();
}

// Works out the wanted origin from the scroll code, holds it within the allowed range and passes
// it on. An unknown code, or a thumb drag without goThumbTracking, leaves it unchanged and so does
// nothing.
void TCustomCellGrid::ScrollByCode(Integer ABar, Integer ACode, Integer APos) {
    if (ABar == SB_HORZ && colCount_ == 2) {
        ScrollPixels(ACode, APos);
        return;
    }
    const bool horz = ABar == SB_HORZ;
    const TGridLayout l = CalcLayout();
    const TAxisLayout& a = horz ? l.Horz : l.Vert;
    const Integer m = horz ? MaxScrollOrigin(TPoint(colCount_ - 1, rowCount_ - 1), l).X
                           : MaxScrollOrigin(TPoint(colCount_ - 1, rowCount_ - 1), l).Y;
    const Integer f = a.FixedCount + 1;
    const Integer first = a.FirstCell;
    Integer next = first;
    Integer step = 0;
    switch (ACode) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: {
        // Asks for the page that ends with the present first cell. If that is 10 and four cells
        // fit, the page starts at 7, the step is -3 and cell 10 stays in view at the end.
        const TPoint max = MaxScrollOrigin(TPoint(scrollOrigin_.X, scrollOrigin_.Y), l);
        step = -std::max(1, first - (horz ? max.X : max.Y));
        break;
    }
    // The last full cell becomes the first, so one cell stays in view: from 3 with 7 as the last,
    // the step is 4. At least one cell is moved even if only one fits.
    case SB_PAGEDOWN: step = std::max(1, a.LastFullCell - first); break;
    case SB_THUMBTRACK:
        if (options_.Contains(goThumbTracking)) next = MulDiv(APos, m - f, kScrollRange) + f;
        break;
    // The reverse of the mapping in SyncScrollPos: with origins 1 to 21, position 64 gives 64 * 20
    // / 127, rounded to 10, plus 1, which is 11.
    case SB_THUMBPOSITION: next = MulDiv(APos, m - f, kScrollRange) + f; break;
    case SB_TOP: next = f; break;
    case SB_BOTTOM: next = m; break;
    default: break;
    }
    if (step != 0) {
        next = first + step;
        // Hidden and empty cells are stepped over.
        while (next > f && next < m && a.Size(next) <= 0) next += step;
    }
    // The upper bound is raised to f because clamp needs ordered bounds, and m can be smaller when
    // the last cell is a fixed one or the range is empty.
    next = std::clamp(next, f, std::max(f, m));
    if (next == first) return;
    if (horz)
        SetScrollOrigin(next, scrollOrigin_.Y);
    else
        SetScrollOrigin(scrollOrigin_.X, next);
}

void TCustomCellGrid::WMScroll(TMessage& Message) {
    // A nonzero LParam names a scroll bar control as the sender; only the window's own bars are
    // handled here.
    if (Message.LParam != 0) {
        TCustomControl::WMScroll(Message);
        return;
    }
    const auto& scroll = reinterpret_cast<const TWMScroll&>(Message);
    // The 16-bit position of the message is widened from the bar's own.
    Integer pos = static_cast<Word>(scroll.Pos);
    if (scroll.ScrollCode == SB_THUMBTRACK || scroll.ScrollCode == SB_THUMBPOSITION) {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        // If the bar cannot be asked, the position from the message stays in use.
        if (GetScrollInfo(WindowHandle(), Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &info)) pos = info.nTrackPos;
    }
    ScrollByCode(Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, scroll.ScrollCode, pos);
    Message.Result = 0;
}

void TCustomCellGrid::WMSize(TWMSize& Message) {
    TCustomControl::WMSize(Message);
    SyncScrollRange();
}

void TCustomCellGrid::CMShowingChanged(TMessage& Message) {
    TCustomControl::CMShowingChanged(Message);
    // SyncScrollRange does nothing while the grid is hidden, so changes made in that time are
    // caught up here.
    if (Showing()) SyncScrollRange();
}

void TCustomCellGrid::CMCtl3DChanged(TMessage& Message) {
    TCustomControl::CMCtl3DChanged(Message);
    RecreateWnd();
}

// The wheel scrolls the view and leaves an edit open: what is typed is taken
// or refused when the cell is left.
bool TCustomCellGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // One row for each call, and only if the base class has not handled the wheel; either way the
    // message counts as handled.
    if (!TCustomControl::DoMouseWheelDown(Shift, MousePos)) ScrollByCode(SB_VERT, SB_LINEDOWN, 0);
    return true;
}

bool TCustomCellGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (!TCustomControl::DoMouseWheelUp(Shift, MousePos)) ScrollByCode(SB_VERT, SB_LINEUP, 0);
    return true;
}

// --- Repaint requests -----------------------------------------------------------------

void TCustomCellGrid::InvalidateCellRange(const TRect& ARange) {
    if (!HandleAllocated()) return;
    TRect r = CellRangeRect(ARange, true);
    // The margin of 3 pixels also takes in what is drawn slightly over the edges of the range.
    r = TRect(r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3);
    InvalidateRect(WindowHandle(), r.AsRect(), FALSE);
    if (autoUpdate_) PaintNow();
}

void TCustomCellGrid::InvalidateRow(Integer ARow) {
    if (!HandleAllocated()) return;
    InvalidateCellRange(TRect(0, ARow, VisibleColCount() + 1, ARow));
}

void TCustomCellGrid::InvalidateIfAutoUpdate() {
    if (autoUpdate_) Invalidate();
}

// While this is off, changes still update the state and the scroll bars, but requests through
// InvalidateIfAutoUpdate are dropped. Switching it on invalidates the whole grid once to make up
// for them.
void TCustomCellGrid::SetAutoUpdate(bool Value) {
    autoUpdate_ = Value;
    InvalidateIfAutoUpdate();
}
