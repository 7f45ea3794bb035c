// The grid's construction, window, options and selection state.
#include "grid/cell_grid.h"

#include <algorithm>

#include "framework/vcl/cursors.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

namespace {

// The grid's cursors from the program's resources (grid/CMakeLists.txt).
void RegisterGridCursors() {
    if (!Screen) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    Screen->SetCursors(crGridCell, LoadCursorResource(instance, L"EXCEL"));
    Screen->SetCursors(crGridZoomIn, LoadCursorResource(instance, L"ZOOMIN"));
    Screen->SetCursors(crGridZoomOut, LoadCursorResource(instance, L"ZOOMOUT"));
}

}  // namespace

TCustomCellGrid::TCustomCellGrid(TComponent* AOwner) : TCustomControl(AOwner), cells_(std::make_unique<TCells>(this)) {
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks});
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetDoubleBuffered(true);
    SetBounds(Left(), Top(), colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
    ResetSelection();
    RegisterGridCursors();
    GrowColumns(colCount_);
}

TCustomCellGrid::~TCustomCellGrid() = default;

void TCustomCellGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
    // Double-clicks only: no redraw of the whole window on resizing.
    Params.WindowClass.style = CS_DBLCLKS;
    AddBorderStyle(Params, borderStyle_);
}

void TCustomCellGrid::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    // Paint covers every pixel.
    reinterpret_cast<TMessage&>(Message).Result = 1;
}

void TCustomCellGrid::SetColorField(TColor& Field, TColor Value) {
    if (Field == Value) return;
    Field = Value;
    InvalidateIfAutoUpdate();
}

void TCustomCellGrid::SetOptions(TCellGridOptions Value) {
    if (Value.Contains(goRowSelect)) Value -= goAlwaysShowEditor;
    if (Value == options_) return;
    options_ = Value;
    if (options_.Contains(goRowSelect)) SetCurrentCell(currentCell_.X, currentCell_.Y, true, false);
    InvalidateIfAutoUpdate();
}

// --- Selection --------------------------------------------------------------------------

bool TCustomCellGrid::CanSelectCell(Integer ACol, Integer ARow) {
    bool can = true;
    if (OnSelectCell.Assigned()) OnSelectCell(this, ACol, ARow, can);
    return can;
}

bool TCustomCellGrid::IsFocusedGrid() {
    if (TCustomForm* form = GetParentForm(this)) return form->ActiveControl() == this;
    if (!HandleAllocated()) return false;
    const HWND focus = GetFocus();
    return focus != nullptr && (focus == WindowHandle() || IsChild(WindowHandle(), focus));
}

TRect TCustomCellGrid::ClampToScrolling(const TRect& ARange) const {
    TPoint a(ARange.Left, ARange.Top);
    TPoint b(ARange.Right, ARange.Bottom);
    ClampCell(a, fixedCols_ + 1, fixedRows_ + 1, rowCount_ - 1, colCount_ - 1);
    ClampCell(b, fixedCols_ + 1, fixedRows_ + 1, rowCount_ - 1, colCount_ - 1);
    return TRect(a.X, a.Y, b.X, b.Y);
}

void TCustomCellGrid::ResetSelection() {
    const TPoint first(fixedCols_ + 1, fixedRows_ + 1);
    scrollOrigin_ = first;
    currentCell_ = first;
    anchorCell_ = first;
    if (options_.Contains(goRowSelect)) anchorCell_.X = colCount_ - 1;
    selectedRange_ = NormalizeRange(currentCell_, anchorCell_);
}

void TCustomCellGrid::SetCurrentCell(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
    if (ACol < 0 || ACol >= colCount_ || ARow < 0 || ARow >= rowCount_)
        throw EInvalidGridOperation(LoadResString(SGridIndexOutOfRange));
    if (!CanSelectCell(ACol, ARow)) return;
    currentCell_ = TPoint(ACol, ARow);
    CloseEditorOnMove();
    if (MoveAnchor || !options_.Contains(goRangeSelect)) {
        const TRect& block = CellAt(ACol, ARow).MergeRange;
        anchorCell_ = TPoint(block.Right, block.Bottom);
        if (options_.Contains(goRowSelect)) anchorCell_.X = colCount_ - 1;
    }
    if (Show) ScrollCellIntoView(currentCell_);
    if (HandleAllocated()) {
        TRect r = CellRangeRect(NormalizeRange(currentCell_, anchorCell_), true);
        InvalidateRect(WindowHandle(), r.AsRect(), FALSE);
    }
    TPoint from = currentCell_;
    if (options_.Contains(goRowSelect)) from.X = fixedCols_ + 1;
    SetSelectedRange(NormalizeRange(from, anchorCell_));
}

void TCustomCellGrid::SetSelectedRange(const TRect& ARange) {
    if (ARange == selectedRange_) return;
    const TRect old = ClampToScrolling(selectedRange_);
    selectedRange_ = ClampToScrolling(ARange);
    RepaintSelectionChange(old);
}

namespace {

// The parts of a and b outside their intersection (both whole when apart).
std::vector<TRect> RectDifference(const TRect& a, const TRect& b) {
    const TRect i(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom));
    if (i.IsEmpty()) return {a, b};
    const TRect u(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                  std::max(a.Bottom, b.Bottom));
    return {TRect(u.Left, u.Top, i.Left, u.Bottom), TRect(i.Left, u.Top, i.Right, i.Top),
            TRect(i.Right, u.Top, u.Right, u.Bottom), TRect(i.Left, i.Bottom, i.Right, u.Bottom)};
}

}  // namespace

void TCustomCellGrid::RepaintSelectionChange(const TRect& Old) {
    if (!HandleAllocated()) return;
    const HWND wnd = WindowHandle();
    auto invalidate = [&](const TRect& r) {
        if (r.IsEmpty()) return;
        const TRect grown(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
        InvalidateRect(wnd, grown.AsRect(), FALSE);
    };
    for (const TRect& range : {Old, selectedRange_}) {
        invalidate(CellRangeRect(TRect(range.Left, 0, range.Right, 0), true));
        invalidate(CellRangeRect(TRect(0, range.Top, 0, range.Bottom), true));
        if (!RangeFitsMerges(range)) {
            const TRect own = CellRangeRect(range, true);
            const TRect whole = CellRangeRect(
                ExpandToMerges(TPoint(range.Left, range.Top), TPoint(range.Right, range.Bottom)), true);
            for (const TRect& part : RectDifference(whole, own))
                if (!(part.Left >= own.Left && part.Right <= own.Right && part.Top >= own.Top &&
                      part.Bottom <= own.Bottom))
                    invalidate(part);
        }
    }
    for (const TRect& part : RectDifference(CellRangeRect(Old, true), CellRangeRect(selectedRange_, true)))
        invalidate(part);
}
