// The cell store: records, defaults, bulk setters, merged-block queries and the
// cell texts with their validation.
#include "framework/rtl/datetime.h"
#include "framework/rtl/scope_guard.h"
#include "grid/cell_grid.h"

#include <algorithm>

namespace {

// Keeps one record per cell, stored by column and then by row, and carries out the grid's
// operations on those records. CellAt leads through both list levels, and a bad index at either
// ends here as an EListError. Growing fills new records from the grid's defaults, and the bulk
// setters change existing ones through SetCellField, which passes texts on to SetForeText and
// SetBackText. The merge queries rest on MergeRange, which must hold the same block in each of its
// cells. Column 0 and row 0 are titles, so bulk work starts at 1.
[[noreturn]] void ListIndexError(Integer Index) {
    throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
}

}  // namespace

// --- Store ---------------------------------------------------------------------

TCellInfo& TColCellInfoList::Items(Integer Row) {
    // Tested before the cast, since a negative row would turn into a huge unsigned index. With 5
    // rows, 0 to 4 pass while -1 and 5 raise.
    if (Row < 0 || Row >= Count()) ListIndexError(Row);
    return *cells_[static_cast<size_t>(Row)];
}

// A negative Count empties the list; without the max, pop_back would run on an empty vector. A
// Count above the present size changes nothing.
void TColCellInfoList::Truncate(Integer Count) {
    while (this->Count() > std::max(Count, 0)) cells_.pop_back();
}

TColCellInfoList& TCells::Items(Integer Col) {
    if (Col < 0 || Col >= Count()) ListIndexError(Col);
    // The column sits behind a unique_ptr, so the reference outlives growth of the vector but not
    // a Truncate that drops the column.
    return *columns_[static_cast<size_t>(Col)];
}

void TCells::Truncate(Integer Count) {
    while (this->Count() > std::max(Count, 0)) columns_.pop_back();
}

// Takes two opposite corners in either order: (4,2) and (1,5) give columns 1 to 4 and rows 2 to 5.
TRect NormalizeRange(const TPoint& A, const TPoint& B) {
    return TRect(std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y));
}

// Bounds are inclusive, so a cell on the Right column or Bottom row is inside, and a reversed
// range contains nothing.
bool PointInRange(Integer ACol, Integer ARow, const TRect& ARange) {
    return ACol >= ARange.Left && ACol <= ARange.Right && ARow >= ARange.Top && ARow <= ARange.Bottom;
}

// Sharing a single column and row is enough: columns 1..3 and 3..5 meet, 1..3 and 4..5 do not. The
// last two terms make a reversed A overlap nothing; B has to arrive in order.
bool RangesOverlap(const TRect& A, const TRect& B) {
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom && A.Left <= A.Right &&
           A.Top <= A.Bottom;
}

// Mind the parameter order, with MaxRow ahead of MaxCol. The minimum is applied last and so wins
// when the limits cross: X of 7 within 1..0 ends as 1.
void ClampCell(TPoint& ACell, Integer MinCol, Integer MinRow, Integer MaxRow, Integer MaxCol) {
    if (ACell.X > MaxCol) ACell.X = MaxCol;
    if (ACell.X < MinCol) ACell.X = MinCol;
    if (ACell.Y > MaxRow) ACell.Y = MaxRow;
    if (ACell.Y < MinRow) ACell.Y = MinRow;
}

// The result can take in cells of neither range: 1,1,2,2 with 4,4,5,5 gives 1,1,5,5.
TRect UnionRange(const TRect& A, const TRect& B) {
    return TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                 std::max(A.Bottom, B.Bottom));
}

TCellInfo& TCustomCellGrid::CellAt(Integer ACol, Integer ARow) { return cells_->Items(ACol).Items(ARow); }

// Must write each field of the record, because ResetCellRange also runs it over cells in use,
// where a skipped field would keep its old value. It neither repaints nor fires events.
void TCustomCellGrid::InitCell(Integer ACol, Integer ARow, TCellInfo& ACell) const {
    ACell.DataStyle = cellDataStyle_;
    ACell.AlignMode = cellAlignMode_;
    ACell.ReadOnly = cellReadOnly_;
    ACell.AutoWordBreak = cellAutoWordBreak_;
    ACell.ShowForeText = cellShowForeText_;
    ACell.LineWidth = cellLineWidth_;
    ACell.PenStyle = cellPenStyle_;
    ACell.MaxLength = cellMaxLength_;
    ACell.IntLength = cellIntLength_;
    ACell.DecLength = cellDecLength_;
    ACell.FontSize = cellFontSize_;
    ACell.FontColor = cellFontColor_;
    ACell.FontName = DefaultCellFontName;
    ACell.ForeText.clear();
    ACell.BackText.clear();
    ACell.TopLine = ACell.LeftLine = ACell.BottomLine = ACell.RightLine = false;
    // New cells take these fixed values whatever the grid's defaults hold.
    ACell.AllowNegative = true;
    ACell.TrailingZero = false;
    ACell.ZeroNull = false;
    ACell.ThousandSep = false;
    ACell.FontStyle = TFontStyles();
    ACell.UserValue = 0;
    // Either coordinate being 0 makes a title cell, so (0,3) and (2,0) both take the title colour.
    ACell.Color = ACol > 0 && ARow > 0 ? cellColor_ : titleColor_;
    // An unmerged cell is its own block: (3,2) gets 3,2,3,2, which IsMergedCell reports as not
    // merged.
    ACell.MergeRange = TRect(ACol, ARow, ACol, ARow);
}

// A count of 1 or less is ignored, so the title column keeps at least one data column beside it.
// New columns get rowCount_ records, so that field must match the height of the existing columns.
void TCustomCellGrid::GrowColumns(Integer ACount) {
    if (ACount <= 1) return;
    const Integer old = cells_->Count();
    if (ACount < old) {
        cells_->Truncate(ACount);
        return;
    }
    // Built aside first, so that running out of memory leaves the store as it was.
    std::vector<std::unique_ptr<TColCellInfoList>> added;
    for (Integer col = old; col < ACount; ++col) {
        auto column = std::make_unique<TColCellInfoList>();
        column->Reserve(rowCount_);
        for (Integer row = 0; row < rowCount_; ++row) {
            auto cell = std::make_unique<TCellInfo>();
            InitCell(col, row, *cell);
            column->Add(std::move(cell));
        }
        added.push_back(std::move(column));
    }
    // Reserving before the first Add means the moves below need no further memory and cannot stop
    // halfway.
    cells_->Reserve(ACount);
    for (auto& column : added) cells_->Add(std::move(column));
}

// Compares with rowCount_, so it has to run while that still holds the old count.
void TCustomCellGrid::GrowRows(Integer ACount) {
    if (ACount <= 1) return;
    const Integer old = rowCount_;
    if (ACount < old) {
        for (Integer col = 0; col < cells_->Count(); ++col) cells_->Items(col).Truncate(ACount);
        return;
    }
    // Columns must stay equally long. If memory runs out in column 2 while growing from 5 to 8
    // rows, columns 0 and 1 are cut from 8 back to 5.
    TScopeExit undo([&] {
        for (Integer col = 0; col < cells_->Count(); ++col) cells_->Items(col).Truncate(old);
    });
    for (Integer col = 0; col < cells_->Count(); ++col) {
        TColCellInfoList& column = cells_->Items(col);
        column.Reserve(ACount);
        for (Integer row = column.Count(); row < ACount; ++row) {
            auto cell = std::make_unique<TCellInfo>();
            InitCell(col, row, *cell);
            column.Add(std::move(cell));
        }
    }
    // Without this the guard would remove the new rows on the way out.
    undo.Dismiss();
}

// --- Bulk setters -----------------------------------------------------------------

void TCustomCellGrid::SetCellField(TCellInfo& Cell, Integer ACol, Integer ARow, TCellProp ACode,
                                   const TCellPropValue& AValue) {
    const Integer v = AValue.Ord;
    // Flags look at the low byte alone: 1 and -1 give true, 256 gives false.
    const bool flag = static_cast<Byte>(v) != 0;
    switch (ACode) {
    case cpDataStyle: Cell.DataStyle = static_cast<TDataStyle>(static_cast<Byte>(v)); break;
    case cpAlignMode: Cell.AlignMode = static_cast<TAlignMode>(static_cast<Byte>(v)); break;
    case cpReadOnly: Cell.ReadOnly = flag; break;
    case cpAutoWordBreak: Cell.AutoWordBreak = flag; break;
    case cpShowForeText: Cell.ShowForeText = flag; break;
    case cpTopLine: Cell.TopLine = flag; break;
    case cpLeftLine: Cell.LeftLine = flag; break;
    case cpRightLine: Cell.RightLine = flag; break;
    case cpBottomLine: Cell.BottomLine = flag; break;
    case cpAllowNegative: Cell.AllowNegative = flag; break;
    case cpTrailingZero: Cell.TrailingZero = flag; break;
    case cpZeroNull: Cell.ZeroNull = flag; break;
    case cpThousandSep: Cell.ThousandSep = flag; break;
    case cpMaxLength: Cell.MaxLength = v; break;
    case cpIntLength: Cell.IntLength = v; break;
    case cpDecLength: Cell.DecLength = v; break;
    case cpLineWidth: Cell.LineWidth = v; break;
    case cpPenStyle: Cell.PenStyle = static_cast<TPenStyle>(static_cast<Byte>(v)); break;
    case cpUserValue: Cell.UserValue = v; break;
    case cpColor: Cell.Color = v; break;
    case cpFontSize: Cell.FontSize = v; break;
    case cpFontColor: Cell.FontColor = v; break;
    case cpFontStyle: Cell.FontStyle = AValue.Styles; break;
    case cpFontName: Cell.FontName = AValue.Text; break;
    // Texts go through their setters by position, so Cell must be the record at ACol, ARow. They
    // are formatted and fire their event for each cell, whereas the other codes write the field
    // and leave repainting to the caller.
    case cpForeText: SetForeText(ACol, ARow, AValue.Text); break;
    case cpBackText: SetBackText(ACol, ARow, AValue.Text); break;
    default: break;  // an unknown code changes nothing
    }
}

void TCustomCellGrid::SetColCellProp(Integer ACol, TCellProp ACode, const TCellPropValue& AValue) {
    // The title column is refused here and the loop below skips the title row. Repainting waits
    // until the whole column is done.
    if (ACol <= 0 || ACol >= colCount_) return;
    for (Integer row = 1; row < rowCount_; ++row) SetCellField(CellAt(ACol, row), ACol, row, ACode, AValue);
    if (autoUpdate_) Repaint();
}

void TCustomCellGrid::SetRowCellProp(Integer ARow, TCellProp ACode, const TCellPropValue& AValue) {
    if (ARow <= 0 || ARow >= rowCount_) return;
    for (Integer col = 1; col < colCount_; ++col) SetCellField(CellAt(col, ARow), col, ARow, ACode, AValue);
    if (autoUpdate_) Repaint();
}

// Each corner is moved into the data cells by itself. With 5 columns and 5 rows, 0,0,9,3 becomes
// 1,1,4,3. A range wholly outside lands on the nearest edge cells instead of becoming empty.
TRect TCustomCellGrid::ClampToCells(const TRect& ARange) const {
    TPoint a(ARange.Left, ARange.Top);
    TPoint b(ARange.Right, ARange.Bottom);
    ClampCell(a, 1, 1, rowCount_ - 1, colCount_ - 1);
    ClampCell(b, 1, 1, rowCount_ - 1, colCount_ - 1);
    return TRect(a.X, a.Y, b.X, b.Y);
}

void TCustomCellGrid::SetRangeCellProp(const TRect& ARange, TCellProp ACode, const TCellPropValue& AValue) {
    const TRect r = ClampToCells(ARange);
    for (Integer col = r.Left; col <= r.Right; ++col)
        for (Integer row = r.Top; row <= r.Bottom; ++row) SetCellField(CellAt(col, row), col, row, ACode, AValue);
    InvalidateCellRange(r);
}

void TCustomCellGrid::SetAllCellProp(TCellProp ACode, const TCellPropValue& AValue) {
    for (Integer col = 1; col < colCount_; ++col)
        for (Integer row = 1; row < rowCount_; ++row) SetCellField(CellAt(col, row), col, row, ACode, AValue);
    if (autoUpdate_) Repaint();
}

// Texts are dropped without events, and merged cells become single again. The range should hold
// whole blocks, since cells of a block outside it would keep the old MergeRange.
void TCustomCellGrid::ResetCellRange(const TRect& ARange) {
    const TRect r = ClampToCells(ARange);
    for (Integer col = r.Left; col <= r.Right; ++col)
        for (Integer row = r.Top; row <= r.Bottom; ++row) InitCell(col, row, CellAt(col, row));
    InvalidateCellRange(r);
}

void TCustomCellGrid::SetDefault(TCellProp ACode, const TCellPropValue& AValue) { SetAllCellProp(ACode, AValue); }

// Existing cells change first, then the field that InitCell reads for later ones. Texts already
// stored are not reformatted for the new style.
void TCustomCellGrid::SetCellDataStyle(TDataStyle Value) {
    SetDefault(cpDataStyle, Value);
    cellDataStyle_ = Value;
}
void TCustomCellGrid::SetCellAlignMode(TAlignMode Value) {
    SetDefault(cpAlignMode, Value);
    cellAlignMode_ = Value;
}
void TCustomCellGrid::SetCellShowForeText(bool Value) {
    SetDefault(cpShowForeText, Value);
    cellShowForeText_ = Value;
}
void TCustomCellGrid::SetCellReadOnly(bool Value) {
    SetDefault(cpReadOnly, Value);
    cellReadOnly_ = Value;
}
void TCustomCellGrid::SetCellAutoWordBreak(bool Value) {
    SetDefault(cpAutoWordBreak, Value);
    cellAutoWordBreak_ = Value;
}
void TCustomCellGrid::SetCellLineWidth(Integer Value) {
    SetDefault(cpLineWidth, Value);
    cellLineWidth_ = Value;
}
void TCustomCellGrid::SetCellPenStyle(TPenStyle Value) {
    SetDefault(cpPenStyle, Value);
    cellPenStyle_ = Value;
}
void TCustomCellGrid::SetCellAllowNegative(bool Value) {
    SetDefault(cpAllowNegative, Value);
    cellAllowNegative_ = Value;
}
void TCustomCellGrid::SetCellTrailingZero(bool Value) {
    SetDefault(cpTrailingZero, Value);
    cellTrailingZero_ = Value;
}
void TCustomCellGrid::SetCellZeroNull(bool Value) {
    SetDefault(cpZeroNull, Value);
    cellZeroNull_ = Value;
}
void TCustomCellGrid::SetCellThousandSep(bool Value) {
    SetDefault(cpThousandSep, Value);
    cellThousandSep_ = Value;
}
void TCustomCellGrid::SetCellMaxLength(Integer Value) {
    SetDefault(cpMaxLength, Value);
    cellMaxLength_ = Value;
}
void TCustomCellGrid::SetCellIntLength(Integer Value) {
    SetDefault(cpIntLength, Value);
    cellIntLength_ = Value;
}
void TCustomCellGrid::SetCellDecLength(Integer Value) {
    SetDefault(cpDecLength, Value);
    cellDecLength_ = Value;
}
void TCustomCellGrid::SetCellColor(TColor Value) {
    SetDefault(cpColor, Value);
    cellColor_ = Value;
}
void TCustomCellGrid::SetCellFontSize(Integer Value) {
    SetDefault(cpFontSize, Value);
    cellFontSize_ = Value;
}
void TCustomCellGrid::SetCellFontColor(TColor Value) {
    SetDefault(cpFontColor, Value);
    cellFontColor_ = Value;
}
void TCustomCellGrid::SetCellFontStyle(TFontStyles Value) {
    SetDefault(cpFontStyle, Value);
    cellFontStyle_ = Value;
}

// --- Merged blocks ------------------------------------------------------------------

bool TCustomCellGrid::IsMergedCell(Integer ACol, Integer ARow) {
    const TRect& m = CellAt(ACol, ARow).MergeRange;
    // True for each cell of a block, not just its top left one: 3,2,4,2 is merged, 3,2,3,2 is not.
    return m.Right > m.Left || m.Bottom > m.Top;
}

bool TCustomCellGrid::RangeHasMerge(const TRect& ARange) {
    for (Integer col = ARange.Left; col <= ARange.Right; ++col)
        for (Integer row = ARange.Top; row <= ARange.Bottom; ++row)
            if (IsMergedCell(col, row)) return true;
    return false;
}

TRect TCustomCellGrid::ExpandToMerges(const TPoint& A, const TPoint& B) {
    // The corners may come in either order, and each brings its whole block along from the start.
    TRect r = UnionRange(CellAt(A.X, A.Y).MergeRange, CellAt(B.X, B.Y).MergeRange);
    // Widening can bring new blocks to the edge, so passes repeat until one changes nothing. From
    // 1,1,3,3, a block 3,1,4,1 moves Right to 4, and the next pass checks column 4. Only edge
    // cells need checking, as a rectangular block that sticks out must cross an edge.
    for (;;) {
        // The pass walks a fixed copy while r grows, so its loop bounds stay put.
        const TRect pass = r;
        for (Integer col = pass.Left; col <= pass.Right; ++col) {
            r.Top = std::min(r.Top, CellAt(col, pass.Top).MergeRange.Top);
            r.Bottom = std::max(r.Bottom, CellAt(col, pass.Bottom).MergeRange.Bottom);
        }
        for (Integer row = pass.Top; row <= pass.Bottom; ++row) {
            r.Left = std::min(r.Left, CellAt(pass.Left, row).MergeRange.Left);
            r.Right = std::max(r.Right, CellAt(pass.Right, row).MergeRange.Right);
        }
        if (r == pass) return r;
    }
}

// If expanding moves a bound, a block crosses it: for 2,2,3,3 with a block 3,3,4,3, Right becomes
// 4 and the answer is true.
bool TCustomCellGrid::RangeCutsMerge(const TRect& ARange) {
    const TRect e = ExpandToMerges(TPoint(ARange.Left, ARange.Top), TPoint(ARange.Right, ARange.Bottom));
    return e.Left < ARange.Left || e.Top < ARange.Top || e.Right > ARange.Right || e.Bottom > ARange.Bottom;
}

// For a range in order this is the opposite of RangeCutsMerge, found in one walk along the edges
// without expanding.
bool TCustomCellGrid::RangeFitsMerges(const TRect& ARange) {
    for (Integer col = ARange.Left; col <= ARange.Right; ++col) {
        if (CellAt(col, ARange.Top).MergeRange.Top != ARange.Top) return false;
        if (CellAt(col, ARange.Bottom).MergeRange.Bottom != ARange.Bottom) return false;
    }
    for (Integer row = ARange.Top; row <= ARange.Bottom; ++row) {
        if (CellAt(ARange.Left, row).MergeRange.Left != ARange.Left) return false;
        if (CellAt(ARange.Right, row).MergeRange.Right != ARange.Right) return false;
    }
    return true;
}

bool TCustomCellGrid::RangeHasReadOnly(const TRect& ARange) {
    for (Integer col = ARange.Left; col <= ARange.Right; ++col)
        for (Integer row = ARange.Top; row <= ARange.Bottom; ++row)
            if (CellAt(col, row).ReadOnly) return true;
    return false;
}

// --- Texts ------------------------------------------------------------------------------

void TCustomCellGrid::SetForeText(Integer ACol, Integer ARow, const String& Value) {
    TCellInfo& cell = CellAt(ACol, ARow);
    // An unchanged text skips formatting and repainting, yet the event at the end still fires.
    if (cell.ForeText != Value) {
        String text = Value;
        try {
            // Formatting works on a copy, so a failed conversion leaves the old text in the cell.
            // dsText and dsFormula keep the text as given.
            switch (cell.DataStyle) {
            case dsNumber:
                text = FormatCellNumber(text, cell.IntLength, cell.DecLength, cell.TrailingZero, cell.ZeroNull,
                                        cell.ThousandSep);
                break;
            case dsDate:
                // Empty text bypasses StrToDate, which would reject it, so a date cell can be
                // cleared.
                if (!text.empty()) text = FormatDateTime(L"yyyy-mm-dd", StrToDate(text));
                break;
            case dsTime:
                // In these format strings nn stands for minutes, as mm means the month.
                if (!text.empty()) text = FormatDateTime(L"hh:nn:ss", StrToTime(text));
                break;
            default: break;
            }
        } catch (const Exception&) {
            // Just the number, date and time branches can raise a conversion error, so the last
            // choice stands for dsTime.
            const ResourceString* message = cell.DataStyle == dsNumber ? &SCellNumberInvalid
                                            : cell.DataStyle == dsDate ? &SCellDateInvalid
                                                                       : &SCellTimeInvalid;
            ShowErrorBox(L"Cell[" + std::to_wstring(ACol) + L"," + std::to_wstring(ARow) + L"]" +
                         LoadResString(*message));
            return;
        }
        cell.ForeText = text;
        // The whole block is repainted, and only if the fore text is the one displayed.
        if (cell.ShowForeText) InvalidateCellRange(cell.MergeRange);
    }
    // Handlers receive the stored, formatted text, not Value. Since setting an equal text fires
    // again, a handler must not set the same cell's fore text unconditionally.
    if (OnSetForeText.Assigned()) OnSetForeText(this, ACol, ARow, CellAt(ACol, ARow).ForeText);
}

void TCustomCellGrid::SetBackText(Integer ACol, Integer ARow, const String& Value) {
    TCellInfo& cell = CellAt(ACol, ARow);
    // Back text is stored as given, whatever the DataStyle, and repaints only cells that display
    // it.
    if (cell.BackText != Value) {
        cell.BackText = Value;
        if (!cell.ShowForeText) InvalidateCellRange(cell.MergeRange);
    }
    if (OnSetBackText.Assigned()) OnSetBackText(this, ACol, ARow, CellAt(ACol, ARow).BackText);
}

void TCustomCellGrid::ClearRangeText(const TRect& ARange) {
    const bool update = autoUpdate_;
    autoUpdate_ = false;
    // Event handlers run during the loop and may throw; the guard then puts autoUpdate_ back.
    TScopeExit restore([&] { autoUpdate_ = update; });
    const TRect r = ClampToCells(ARange);
    for (Integer col = r.Left; col <= r.Right; ++col) {
        for (Integer row = r.Top; row <= r.Bottom; ++row) {
            // A merged block is cleared through its top left cell, even when that lies outside the
            // range. A 2 by 2 block inside the range is visited four times, with events each time.
            const TRect m = CellAt(col, row).MergeRange;
            if (CellAt(m.Left, m.Top).ReadOnly) continue;
            SetForeText(m.Left, m.Top, String());
            SetBackText(m.Left, m.Top, String());
        }
    }
    // The flag is restored by hand here because the guard would do so only after the final
    // InvalidateCellRange.
    restore.Dismiss();
    autoUpdate_ = update;
    // Blocks reaching beyond the range were cleared too, so the repainted area is expanded to
    // cover them. A reversed range cleared nothing and is skipped.
    if (r.Left <= r.Right && r.Top <= r.Bottom)
        InvalidateCellRange(ExpandToMerges(TPoint(r.Left, r.Top), TPoint(r.Right, r.Bottom)));
}
