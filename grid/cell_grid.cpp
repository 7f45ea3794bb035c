// The grid's construction, window, options and selection state.
#include "grid/cell_grid.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

// TCustomCellGrid declares its properties and events; TCellGrid publishes its
// list, its own and the platform's, in its order.
QV_DEFINE_CLASS(TCustomCellGrid) {
    using G = TCustomCellGrid;
    // Each default has to equal the initial value of the field behind the property. A value equal
    // to its default is not stored, so with a mismatch it would come back as the field's initial
    // value. For example, colCount_ starts at 5 and ColCount declares 5; change both together.
    c.Declare(L"AlwaysDrawFocus", &G::AlwaysDrawFocus, &G::SetAlwaysDrawFocus).Default(false);
    c.Declare(L"AutoUpdate", &G::AutoUpdate, &G::SetAutoUpdate).Default(true);
    c.Declare(L"BorderStyle", &G::BorderStyle, &G::SetBorderStyle).Default(bsSingle);
    c.Declare(L"ClientSizeable", &G::ClientSizeable, &G::SetClientSizeable).Default(false);
    c.Declare(L"CellDataStyle", &G::CellDataStyle, &G::SetCellDataStyle).Default(dsText);
    c.Declare(L"CellAlignMode", &G::CellAlignMode, &G::SetCellAlignMode).Default(TAlignMode::taTopLeft);
    c.Declare(L"CellShowForeText", &G::CellShowForeText, &G::SetCellShowForeText).Default(true);
    c.Declare(L"CellReadOnly", &G::CellReadOnly, &G::SetCellReadOnly).Default(false);
    c.Declare(L"CellAutoWordBreak", &G::CellAutoWordBreak, &G::SetCellAutoWordBreak).Default(true);
    c.Declare(L"CellLineWidth", &G::CellLineWidth, &G::SetCellLineWidth).Default(1);
    c.Declare(L"CellPenStyle", &G::CellPenStyle, &G::SetCellPenStyle).Default(psSolid);
    c.Declare(L"CellAllowNegative", &G::CellAllowNegative, &G::SetCellAllowNegative).Default(true);
    c.Declare(L"CellTrailingZero", &G::CellTrailingZero, &G::SetCellTrailingZero).Default(false);
    c.Declare(L"CellZeroNull", &G::CellZeroNull, &G::SetCellZeroNull).Default(true);
    c.Declare(L"CellThousandSep", &G::CellThousandSep, &G::SetCellThousandSep).Default(true);
    c.Declare(L"CellMaxLength", &G::CellMaxLength, &G::SetCellMaxLength).Default(255);
    c.Declare(L"CellIntLength", &G::CellIntLength, &G::SetCellIntLength).Default(3);
    c.Declare(L"CellDecLength", &G::CellDecLength, &G::SetCellDecLength).Default(2);
    c.Declare(L"CellColor", &G::CellColor, &G::SetCellColor).Type(TypeInfoTColor()).Default(clWhite);
    // The default is the size a new grid has, so that every other size is stored.
    c.Declare(L"CellFontSize", &G::CellFontSize, &G::SetCellFontSize).Default(8);
    c.Declare(L"CellFontColor", &G::CellFontColor, &G::SetCellFontColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Declare(L"CellFontStyle", &G::CellFontStyle, &G::SetCellFontStyle).Default(TFontStyles());
    c.Declare(L"ColCount", &G::ColCount, &G::SetColCount).Default(5);
    c.Declare(L"RowCount", &G::RowCount, &G::SetRowCount).Default(5);
    c.Declare(L"DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth).Default(80);
    c.Declare(L"DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight).Default(30);
    c.Declare(L"DefaultDrawing", &G::DefaultDrawing, &G::SetDefaultDrawing).Default(true);
    c.Declare(L"FixedLineColor", &G::FixedLineColor, &G::SetFixedLineColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Declare(L"ClientLineColor", &G::ClientLineColor, &G::SetClientLineColor).Type(TypeInfoTColor()).Default(clSilver);
    c.Declare(L"FixedCols", &G::FixedCols, &G::SetFixedCols).Default(0);
    c.Declare(L"FixedRows", &G::FixedRows, &G::SetFixedRows).Default(0);
    c.Declare(L"GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth).Default(1);
    c.Declare(L"Options", &G::Options, &G::SetOptions)
        .Default(TCellGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    c.Declare(L"GridCanCopyMove", &G::GridCanCopyMove, &G::SetGridCanCopyMove).Default(true);
    c.Declare(L"GridCanFill", &G::GridCanFill, &G::SetGridCanFill).Default(true);
    c.Declare(L"ScrollBars", &G::ScrollBars, &G::SetScrollBars).Default(ssBoth);
    c.Declare(L"ShowPopup", &G::ShowPopup, &G::SetShowPopup).Default(true);
    // The two visible counts have no setter: they are results of the layout and can only be read.
    c.Declare(L"VisibleColCount", &G::VisibleColCount);
    c.Declare(L"VisibleRowCount", &G::VisibleRowCount);
    c.Declare(L"HighLightColor", &G::HighLightColor, &G::SetHighLightColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Declare(L"HighLightTextColor", &G::HighLightTextColor, &G::SetHighLightTextColor)
        .Type(TypeInfoTColor())
        .Default(clWhite);
    c.Declare(L"TitleColor", &G::TitleColor, &G::SetTitleColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Declare(L"ShowColTitle", &G::ShowColTitle, &G::SetShowColTitle).Default(true);
    c.Declare(L"ShowRowTitle", &G::ShowRowTitle, &G::SetShowRowTitle).Default(true);
    c.Declare(L"FocusedTitleColor", &G::FocusedTitleColor, &G::SetFocusedTitleColor)
        .Type(TypeInfoTColor())
        .Default(clBlack);
    // The events are public fields, so the same member serves for reading and for writing.
    c.Declare(L"OnDrawCell", &G::OnDrawCell, &G::OnDrawCell);
    c.Declare(L"OnGetEditMask", &G::OnGetEditMask, &G::OnGetEditMask);
    c.Declare(L"OnGetEditText", &G::OnGetEditText, &G::OnGetEditText);
    c.Declare(L"OnSetEditText", &G::OnSetEditText, &G::OnSetEditText);
    c.Declare(L"OnHideEdit", &G::OnHideEdit, &G::OnHideEdit);
    c.Declare(L"OnSelectCell", &G::OnSelectCell, &G::OnSelectCell);
    c.Declare(L"OnSetForeText", &G::OnSetForeText, &G::OnSetForeText);
    c.Declare(L"OnSetBackText", &G::OnSetBackText, &G::OnSetBackText);
    c.Declare(L"OnTopLeftChanged", &G::OnTopLeftChanged, &G::OnTopLeftChanged);
    c.Declare(L"OnCopyMoveCells", &G::OnCopyMoveCells, &G::OnCopyMoveCells);
    c.Declare(L"OnFillCells", &G::OnFillCells, &G::OnFillCells);
    c.Declare(L"BeforeSetCellProp", &G::BeforeSetCellProp, &G::BeforeSetCellProp);
    c.Declare(L"AfterSetCellProp", &G::AfterSetCellProp, &G::AfterSetCellProp);
    c.Declare(L"OnInsertCol", &G::OnInsertCol, &G::OnInsertCol);
    c.Declare(L"OnInsertRow", &G::OnInsertRow, &G::OnInsertRow);
    c.Declare(L"OnDeleteCol", &G::OnDeleteCol, &G::OnDeleteCol);
    c.Declare(L"OnDeleteRow", &G::OnDeleteRow, &G::OnDeleteRow);
    c.Declare(L"OnInsertCellRight", &G::OnInsertCellRight, &G::OnInsertCellRight);
    c.Declare(L"OnInsertCellDown", &G::OnInsertCellDown, &G::OnInsertCellDown);
    c.Declare(L"OnDeleteCellRight", &G::OnDeleteCellRight, &G::OnDeleteCellRight);
    c.Declare(L"OnDeleteCellDown", &G::OnDeleteCellDown, &G::OnDeleteCellDown);
    c.Declare(L"OnPasteCells", &G::OnPasteCells, &G::OnPasteCells);
    c.Declare(L"OnCutCells", &G::OnCutCells, &G::OnCutCells);
}

QV_DEFINE_CLASS(TCellGrid) {
    // The grid's own properties.
    c.Publish({L"AlwaysDrawFocus", L"AutoUpdate", L"BorderStyle", L"ClientSizeable"});
    c.Publish({L"CellDataStyle", L"CellAlignMode", L"CellShowForeText", L"CellReadOnly", L"CellAutoWordBreak",
               L"CellLineWidth", L"CellPenStyle", L"CellAllowNegative", L"CellTrailingZero", L"CellZeroNull",
               L"CellThousandSep", L"CellMaxLength", L"CellIntLength", L"CellDecLength", L"CellColor", L"CellFontSize",
               L"CellFontColor", L"CellFontStyle"});
    c.Publish({L"ColCount",        L"RowCount",        L"DefaultColWidth",  L"DefaultRowHeight",   L"DefaultDrawing",
               L"FixedLineColor",  L"ClientLineColor", L"FixedCols",        L"FixedRows",          L"GridLineWidth",
               L"Options",         L"GridCanCopyMove", L"GridCanFill",      L"ScrollBars",         L"ShowPopup",
               L"VisibleColCount", L"VisibleRowCount", L"HighLightColor",   L"HighLightTextColor", L"TitleColor",
               L"ShowColTitle",    L"ShowRowTitle",    L"FocusedTitleColor"});
    // The platform's.
    c.Publish({L"Align", L"Anchors", L"BiDiMode"});
    // The constructor sets Color, ParentColor and TabStop itself, so these three are published
    // with defaults that match it.
    c.Publish(L"Color").Default(clWindow);
    c.Publish(
        {L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Font", L"ParentBiDiMode"});
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    // Events.
    c.Publish({L"OnClick", L"OnDblClick", L"OnDrawCell", L"OnGetEditMask", L"OnGetEditText", L"OnSetEditText",
               L"OnHideEdit", L"OnSelectCell", L"OnSetForeText", L"OnSetBackText", L"OnTopLeftChanged",
               L"OnCopyMoveCells", L"OnFillCells"});
    c.Publish({L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp",
               L"OnMouseWheelDown", L"OnMouseWheelUp", L"OnEnter", L"OnExit", L"OnDragDrop", L"OnDragOver",
               L"OnStartDrag", L"OnEndDrag", L"OnStartDock", L"OnEndDock"});
    c.Publish({L"BeforeSetCellProp", L"AfterSetCellProp", L"OnInsertCol", L"OnInsertRow", L"OnDeleteCol",
               L"OnDeleteRow", L"OnInsertCellRight", L"OnInsertCellDown", L"OnDeleteCellRight", L"OnDeleteCellDown",
               L"OnPasteCells", L"OnCutCells"});
}

namespace {

// The grid's cursors from the program's resources (grid/CMakeLists.txt).
void RegisterGridCursors() {
    // Without a Screen object there is nowhere to register the cursors. The constructor calls this
    // for each grid, which sets the same three entries again.
    if (!Screen) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    Screen->SetCursors(crGridCell, LoadCursorResource(instance, L"EXCEL"));
    Screen->SetCursors(crGridZoomIn, LoadCursorResource(instance, L"ZOOMIN"));
    Screen->SetCursors(crGridZoomOut, LoadCursorResource(instance, L"ZOOMOUT"));
}

}  // namespace

// cells_ is the first field declared, so it is built before the counts and cell defaults get their
// initial values. The TCells constructor may keep the pointer to the grid but must not read those
// fields; GrowColumns follows at the end of the body, when they are set.
TCustomCellGrid::TCustomCellGrid(TComponent* AOwner) : TCustomControl(AOwner), cells_(std::make_unique<TCells>(this)) {
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks});
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetDoubleBuffered(true);
    // The counts include the title column and the title row, so the initial values give 5 * 80 =
    // 400 by 5 * 30 = 150 pixels; grid lines are not added.
    SetBounds(Left(), Top(), colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
    ResetSelection();
    RegisterGridCursors();
    GrowColumns(colCount_);
}

TCustomCellGrid::~TCustomCellGrid() = default;

void TCustomCellGrid::CreateParams(TCreateParams& Params) {
    // The base fills in the parameters first; the bits below are added to its style, and its
    // window class style is replaced.
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
    // Double-clicks only: no redraw of the whole window on resizing.
    Params.WindowClass.style = CS_DBLCLKS;
    AddBorderStyle(Params, borderStyle_);
}

// This also answers the erase that WMPaint and PaintTo of TWinControl perform on their DC, so
// nothing is filled there either. A pixel that Paint left out would show whatever the buffer held.
void TCustomCellGrid::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    // Paint covers every pixel.
    reinterpret_cast<TMessage&>(Message).Result = 1;
}

// Shared by the line, title and highlight colour setters; setting the same colour again causes no
// repaint.
void TCustomCellGrid::SetColorField(TColor& Field, TColor Value) {
    if (Field == Value) return;
    Field = Value;
    InvalidateIfAutoUpdate();
}

void TCustomCellGrid::SetOptions(TCellGridOptions Value) {
    // Selecting whole rows rules out the permanent editor. The option is dropped before the
    // comparison, so asking for both while only goRowSelect is on counts as no change.
    if (Value.Contains(goRowSelect)) Value -= goAlwaysShowEditor;
    if (Value == options_) return;
    options_ = Value;
    // An edit in progress is not touched here. Turning on goRowSelect still closes it through
    // SetCurrentCell if the cell may be selected, because goAlwaysShowEditor is gone by then.
    if (!editorActive_) {
        if (options_.Contains(goAlwaysShowEditor))
            OpenEditor();
        else
            CloseEditor();
    }
    // Selects the current cell again so that the range widens to the row: with 5 columns, none
    // fixed, and an unmerged current cell (2, 3), the anchor becomes (4, 3) and the selection
    // columns 1 to 4 of row 3.
    if (options_.Contains(goRowSelect)) SetCurrentCell(currentCell_.X, currentCell_.Y, true, false);
    InvalidateIfAutoUpdate();
}

// --- Selection --------------------------------------------------------------------------

bool TCustomCellGrid::CanSelectCell(Integer ACol, Integer ARow) {
    bool can = true;
    // Without a handler each cell may be selected; a handler refuses by setting the flag to false.
    if (OnSelectCell.Assigned()) OnSelectCell(this, ACol, ARow, can);
    return can;
}

bool TCustomCellGrid::IsFocusedGrid() {
    if (TCustomForm* form = GetParentForm(this)) return form->ActiveControl() == this;
    if (!HandleAllocated()) return false;
    const HWND focus = GetFocus();
    // Without a form the real focus decides, and a focused child window inside the grid counts as
    // the grid.
    return focus != nullptr && (focus == WindowHandle() || IsChild(WindowHandle(), focus));
}

TRect TCustomCellGrid::ClampToScrolling(const TRect& ARange) const {
    TPoint a(ARange.Left, ARange.Top);
    TPoint b(ARange.Right, ARange.Bottom);
    // The corners are cell indexes and both belong to the range, hence the upper limits of count -
    // 1. Mind the argument order: the lower limits go in as column, row, the upper ones as row,
    // column.
    ClampCell(a, fixedCols_ + 1, fixedRows_ + 1, rowCount_ - 1, colCount_ - 1);
    ClampCell(b, fixedCols_ + 1, fixedRows_ + 1, rowCount_ - 1, colCount_ - 1);
    return TRect(a.X, a.Y, b.X, b.Y);
}

// Writes the fields directly, with no OnSelectCell, scrolling or repaint, so the constructor can
// call it before there is a window. With row selection and 5 columns, none fixed, the range
// becomes columns 1 to 4 of row 1.
void TCustomCellGrid::ResetSelection() {
    const TPoint first(fixedCols_ + 1, fixedRows_ + 1);
    scrollOrigin_ = first;
    currentCell_ = first;
    anchorCell_ = first;
    if (options_.Contains(goRowSelect)) anchorCell_.X = colCount_ - 1;
    selectedRange_ = NormalizeRange(currentCell_, anchorCell_);
}

void TCustomCellGrid::SetCurrentCell(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
    // Title and fixed cells pass this check; only indexes outside the grid throw. With 5 columns,
    // 4 is accepted and 5 is not.
    if (ACol < 0 || ACol >= colCount_ || ARow < 0 || ARow >= rowCount_)
        throw EInvalidGridOperation(LoadResString(SGridIndexOutOfRange));
    // A refusal is silent and comes before any change, so cell, anchor, editor and selection stay
    // as they were.
    if (!CanSelectCell(ACol, ARow)) return;
    currentCell_ = TPoint(ACol, ARow);
    CloseEditorOnMove();
    // Without goRangeSelect the anchor follows the cell even if the caller wants it kept. It goes
    // to the far corner of the merged block, so that the block is selected whole: for a block from
    // (2, 2) to (3, 4), moving to (2, 2) puts the anchor at (3, 4).
    if (MoveAnchor || !options_.Contains(goRangeSelect)) {
        const TRect& block = CellAt(ACol, ARow).MergeRange;
        anchorCell_ = TPoint(block.Right, block.Bottom);
        if (options_.Contains(goRowSelect)) anchorCell_.X = colCount_ - 1;
    }
    // Scrolling comes first, because the rectangle below is worked out from the scroll position.
    if (Show) ScrollCellIntoView(currentCell_);
    if (HandleAllocated()) {
        // The whole block is invalidated here because SetSelectedRange repaints only differences,
        // and does nothing at all when the range stays the same.
        TRect r = CellRangeRect(NormalizeRange(currentCell_, anchorCell_), true);
        InvalidateRect(WindowHandle(), r.AsRect(), FALSE);
    }
    TPoint from = currentCell_;
    // Only the selection starts at the first scrolling column; currentCell_ keeps its own column.
    if (options_.Contains(goRowSelect)) from.X = fixedCols_ + 1;
    SetSelectedRange(NormalizeRange(from, anchorCell_));
}

void TCustomCellGrid::SetSelectedRange(const TRect& ARange) {
    if (ARange == selectedRange_) return;
    // The old range is clamped as well, so that one set under other counts or fixed bands is
    // repainted within the present scrolling cells.
    const TRect old = ClampToScrolling(selectedRange_);
    selectedRange_ = ClampToScrolling(ARange);
    RepaintSelectionChange(old);
}

namespace {

// The parts of a and b outside their intersection (both whole when apart).
std::vector<TRect> RectDifference(const TRect& a, const TRect& b) {
    // Works in pixels, with Right and Bottom outside the rectangle, so rectangles that merely
    // touch have an empty intersection.
    const TRect i(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom));
    if (i.IsEmpty()) return {a, b};
    const TRect u(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                  std::max(a.Bottom, b.Bottom));
    // Four strips around the intersection: left, above, right and below, some of them often empty.
    // They fill the rectangle around both inputs, so when a and b overlap diagonally, corners
    // belonging to neither are included; that only repaints a little more.
    return {TRect(u.Left, u.Top, i.Left, u.Bottom), TRect(i.Left, u.Top, i.Right, i.Top),
            TRect(i.Right, u.Top, u.Right, u.Bottom), TRect(i.Left, i.Bottom, i.Right, u.Bottom)};
}

}  // namespace

void TCustomCellGrid::RepaintSelectionChange(const TRect& Old) {
    if (!HandleAllocated()) return;
    const HWND wnd = WindowHandle();
    auto invalidate = [&](const TRect& r) {
        // Empty parts must go before the growing, which would turn them into real areas: (10, 0,
        // 10, 0) would become (6, -4, 14, 4).
        if (r.IsEmpty()) return;
        const TRect grown(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
        InvalidateRect(wnd, grown.AsRect(), FALSE);
    };
    for (const TRect& range : {Old, selectedRange_}) {
        // The title cells beside both ranges are repainted too. For a range from (2, 3) to (4, 5)
        // this is row 0 over columns 2 to 4, and the next line takes column 0 over rows 3 to 5.
        invalidate(CellRangeRect(TRect(range.Left, 0, range.Right, 0), true));
        invalidate(CellRangeRect(TRect(0, range.Top, 0, range.Bottom), true));
        // A range that cuts a merged block leaves part of the block outside, and that part has to
        // be repainted as well. For the range (2, 2) to (2, 3) and a block from (2, 3) to (3, 3),
        // the expanded range reaches column 3, and what lies beyond the range itself is
        // invalidated.
        if (!RangeFitsMerges(range)) {
            const TRect own = CellRangeRect(range, true);
            const TRect whole =
                CellRangeRect(ExpandToMerges(TPoint(range.Left, range.Top), TPoint(range.Right, range.Bottom)), true);
            // If the range has no pixels of its own, the difference returns both rectangles as
            // they are; the test then drops the range's own.
            for (const TRect& part : RectDifference(whole, own))
                if (!(part.Left >= own.Left && part.Right <= own.Right && part.Top >= own.Top &&
                      part.Bottom <= own.Bottom))
                    invalidate(part);
        }
    }
    // What both selections share stays untouched. Widening from (80, 30, 160, 60) to (80, 30, 240,
    // 60) leaves the part (160, 30, 240, 60), invalidated as (156, 26, 244, 64).
    for (const TRect& part : RectDifference(CellRangeRect(Old, true), CellRangeRect(selectedRange_, true)))
        invalidate(part);
}
