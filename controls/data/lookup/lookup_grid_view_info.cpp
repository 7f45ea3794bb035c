/*
 * Lays out the lookup grid and paints it from the stored result. Calculate runs heights, headers,
 * columns, rows and empty areas in that order, because each step reads sizes or rectangles left by
 * the ones before it. A column's edit view data exists only between an acquire and its release, so
 * code that measures or fills an editor has to sit inside such a pair. The painter computes no
 * layout of its own: it reads the rectangles, texts, flags and editor view infos kept in the view
 * info, so a layout must exist before painting.
 */
#include "controls/data/lookup/lookup_grid_view_info.h"

#include <algorithm>

#include "controls/data/lookup/lookup_grid_layout.h"
#include "controls/editcore/edit_styles.h"
#include "controls/editcore/text_edit_view_info.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxLookupGridColumnViewInfo) {}
QV_DEFINE_CLASS(TqxLookupGridCellViewInfo) {}
QV_DEFINE_CLASS(TqxLookupGridRowViewInfo) {}
QV_DEFINE_CLASS(TqxLookupGridViewInfo) {}
QV_DEFINE_CLASS(TqxLookupGridPainter) {}

namespace {

bool HasHorizontalLines(TqxGridLines ALines) { return ALines == glBoth || ALines == glHorizontal; }
bool HasVerticalLines(TqxGridLines ALines) { return ALines == glBoth || ALines == glVertical; }

// Moves in only the sides named in ABorders. A cell from 0 to 60 with just a right border of width
// 1 becomes 0 to 59, and its other three sides stay.
TRect Shrunk(const TRect& R, TqxBorders ABorders, Integer AWidth) {
    TRect r = R;
    if (ABorders.Contains(bLeft)) r.Left += AWidth;
    if (ABorders.Contains(bTop)) r.Top += AWidth;
    if (ABorders.Contains(bRight)) r.Right -= AWidth;
    if (ABorders.Contains(bBottom)) r.Bottom -= AWidth;
    return r;
}

}  // namespace

// --- TqxLookupGridViewInfo -------------------------------------------------------

TqxLookupGridViewInfo::TqxLookupGridViewInfo(TqxCustomLookupGrid* AGrid) : grid_(AGrid) {}

TqxCustomLookAndFeelPainter* TqxLookupGridViewInfo::LookAndFeelPainter() const {
    return const_cast<TqxCustomLookAndFeelPainter*>(grid_->LookAndFeelPainterClass().ClassOps());
}

// Measured from the header font on the grid's paint canvas, so a font change shows only after the
// heights are calculated again.
Integer TqxLookupGridViewInfo::HeaderHeight() {
    return LookAndFeelPainter()->HeaderHeightForText(grid_->PaintCanvas()->FontHeight(HeaderFont()));
}

TColor TqxLookupGridViewInfo::ContentColor() { return grid_->Color(); }
TFont* TqxLookupGridViewInfo::ContentFont() { return grid_->Font(); }
TColor TqxLookupGridViewInfo::ContentTextColor() { return grid_->Font()->Color(); }
TColor TqxLookupGridViewInfo::HeaderColor() { return LookAndFeelPainter()->DefaultHeaderColor(); }
TFont* TqxLookupGridViewInfo::HeaderFont() { return grid_->Font(); }
TColor TqxLookupGridViewInfo::HeaderTextColor() { return LookAndFeelPainter()->DefaultHeaderTextColor(); }
TColor TqxLookupGridViewInfo::SelectionColor() { return LookAndFeelPainter()->DefaultSelectedRowColor(); }
TColor TqxLookupGridViewInfo::SelectionTextColor() { return LookAndFeelPainter()->DefaultSelectedRowTextColor(); }

// Has to run before AcquireColumnViewData, which passes the style made here to CreateViewData. The
// style stays with the column info after the view data is released.
void TqxLookupGridViewInfo::PrepareColumnStyle(TqxLookupGridColumnViewInfo* AColumnViewInfo) {
    TqxCustomEditProperties* properties = AColumnViewInfo->Column->Properties();
    AColumnViewInfo->EditStyle.reset(properties->GetStyleClass().Create(nullptr, qxcsNormal, nullptr, true));
    // Button transparency is set only on styles derived from TqxCustomEditStyle; other container
    // styles just get the font.
    if (auto* style = dynamic_cast<TqxCustomEditStyle*>(AColumnViewInfo->EditStyle.get()))
        style->SetButtonTransparency(ebtHideInactive);
    AColumnViewInfo->EditStyle->SetFont(AColumnViewInfo->Column->ContentFont());
}

void TqxLookupGridViewInfo::AcquireColumnViewData(TqxLookupGridColumnViewInfo* AColumnViewInfo) {
    TqxLookupGridColumn* column = AColumnViewInfo->Column;
    TqxCustomEditProperties* properties = column->Properties();
    // The properties may be a repository item's, shared: the column's defaults
    // hold only while its view data exists.
    properties->LockChanges(true);
    // The lock is already held here and ReleaseColumnViewData drops it last, so both changes of
    // provider happen while changes are locked.
    AColumnViewInfo->SavedProvider = properties->DefaultValuesProvider();
    properties->SetDefaultValuesProvider(column->DefaultValuesProvider());
    AColumnViewInfo->EditViewData.reset(properties->CreateViewData(AColumnViewInfo->EditStyle.get(), true, false));
}

void TqxLookupGridViewInfo::ReleaseColumnViewData(TqxLookupGridColumnViewInfo* AColumnViewInfo) {
    // The view data goes first, while the provider it was created under is still set on the
    // properties.
    AColumnViewInfo->EditViewData.reset();
    TqxCustomEditProperties* properties = AColumnViewInfo->Column->Properties();
    properties->SetDefaultValuesProvider(AColumnViewInfo->SavedProvider);
    AColumnViewInfo->SavedProvider = nullptr;
    properties->LockChanges(false);
}

// Takes the tallest EditContentHeight, which CalculateHeights fills in. Contents of 13 and 17 give
// 17 + 2 = 19, and a grid without columns gives 2.
Integer TqxLookupGridViewInfo::MinRowHeight() {
    Integer height = 0;
    for (auto& column : Columns) height = std::max(height, column->EditContentHeight);
    return height + 2;
}

Integer TqxLookupGridViewInfo::RowHeight() {
    // Vertical lines take no height. With a minimum of 19 and a line width of 1, glBoth and
    // glHorizontal give 20, while glVertical and glNone give 19.
    return MinRowHeight() + (HasHorizontalLines(grid_->Options()->GridLines()) ? GridLineWidth() : 0);
}

void TqxLookupGridViewInfo::CalculateHeights() {
    TqxLookupGridColumns* columns = grid_->Columns();
    // Every column info is replaced, so bounds, texts and borders are blank until CalculateHeaders
    // and CalculateColumns run. Calling this method alone yields heights but nothing that can be
    // painted.
    Columns.clear();
    for (int i = 0; i < columns->Count(); ++i)
        Columns.push_back(std::make_unique<TqxLookupGridColumnViewInfo>(columns->Items(i)));
    TqxCanvas* canvas = grid_->PaintCanvas();
    for (auto& info : Columns) {
        PrepareColumnStyle(info.get());
        AcquireColumnViewData(info.get());
        // Releases at the end of each pass, also when measuring throws, so the properties do not
        // stay locked.
        TScopeExit release([&] { ReleaseColumnViewData(info.get()); });
        TSize size;
        // Measures a Null value, so the row height comes from the editor and its style and not
        // from any record.
        info->EditViewData->GetEditContentSize(canvas, Variant(Null), size, TqxEditSizeProperties{1, -1});
        info->EditContentHeight = size.cy;
    }
    // A zero height leaves HeadersRect empty, which makes DrawHeaders skip the strip. Its left and
    // right edges still set the horizontal extent of the rows.
    HeaderHeightValue = Columns.empty() || !grid_->Options()->ShowHeader() ? 0 : HeaderHeight();
    // Must follow the loop, since RowHeight reads the content heights stored there.
    RowHeightValue = RowHeight();
}

void TqxLookupGridViewInfo::CalculateHeaders() {
    HeadersRect = ClientBounds;
    HeadersRect.Bottom = HeadersRect.Top + HeaderHeightValue;
    // Without columns the strip has no width, so CalculateEmptyAreas hands the whole client area
    // to EmptyAreaRight.
    if (Columns.empty()) HeadersRect.Right = HeadersRect.Left;
    TqxCustomLookAndFeelPainter* painter = LookAndFeelPainter();
    for (auto& info : Columns) {
        TqxLookupGridColumn* column = info->Column;
        info->Alignment = column->HeaderAlignment();
        info->Neighbors = {};
        if (!column->IsLeftmost()) info->Neighbors += nLeft;
        if (!column->IsRightmost()) info->Neighbors += nRight;
        // The borders depend on the neighbours just set, and CalculateColumns needs them to get
        // the header's content bounds.
        info->Borders = painter->HeaderVisibleBorders(info->Neighbors);
        info->SortOrder = column->SortOrder();
        info->Text = column->Caption();
    }
}

void TqxLookupGridViewInfo::CalculateColumns() {
    if (Columns.empty()) return;
    TqxAutoWidthObject widths(static_cast<Integer>(Columns.size()));
    for (auto& info : Columns) {
        TqxAutoWidthItem* item = widths.AddItem();
        item->MinWidth = info->Column->MinWidth();
        item->Width = info->Column->Width();
        item->Fixed = info->Column->Fixed();
    }
    // The strip still spans the full client width here, and that is the width shared out among the
    // columns.
    widths.AvailableWidth = HeadersRect.Width();
    widths.Calculate();
    TqxCustomLookAndFeelPainter* painter = LookAndFeelPainter();
    // Columns are placed edge to edge: each one starts where the one before it ended.
    Integer left = HeadersRect.Left;
    for (size_t i = 0; i < Columns.size(); ++i) {
        TqxLookupGridColumnViewInfo* info = Columns[i].get();
        info->Bounds =
            TRect(left, HeadersRect.Top, left + widths.GetItem(static_cast<Integer>(i))->AutoWidth, HeadersRect.Bottom);
        info->ContentBounds = painter->HeaderContentBounds(info->Bounds, info->Borders);
        left = info->Bounds.Right;
    }
    // Columns may fill less than the strip. With a strip from 0 to 300 and widths of 100 and 120,
    // Right becomes 220, so rows end at 220 and EmptyAreaRight starts there. A sum above 300
    // leaves the strip as it is.
    if (left < HeadersRect.Right) HeadersRect.Right = left;
}

// Needs the column's EditViewData to be acquired; RecalculateRow does that around its loop over
// the cells.
void TqxLookupGridViewInfo::CalculateCellValue(TqxLookupGridRowViewInfo* ARow, TqxLookupGridCellViewInfo* ACell) {
    TqxLookupGridColumnViewInfo* column = Columns[ACell->ColumnIndex].get();
    TqxCustomEditViewData* data = column->EditViewData.get();
    TqxCustomEditProperties* properties = column->Column->Properties();
    // Created on the first calculation of a cell and reused when RecalculateRow runs on the same
    // row again.
    if (!ACell->EditViewInfo)
        ACell->EditViewInfo.reset(static_cast<TqxCustomEditViewInfo*>(properties->GetViewInfoClass().Create()));
    TqxCustomDataController* controller = grid_->DataController();
    TqxCanvas* canvas = grid_->PaintCanvas();
    auto* textData = dynamic_cast<TqxCustomTextEditViewData*>(data);
    auto* textInfo = dynamic_cast<TqxCustomTextEditViewInfo*>(ACell->EditViewInfo.get());
    // Text editors whose properties report a non-zero data value kind draw the controller's
    // display text. All other cases hand the raw value to the editor's own preparation.
    if (properties->GetDataValueKind(false) != 0 && textData && textInfo)
        textData->DisplayValueToDrawText(
            Variant(controller->GetDisplayTextByItem(ARow->RecordIndex, ACell->ColumnIndex)), textInfo);
    else
        data->PrepareDrawnValue(canvas, controller->GetValueByItem(ARow->RecordIndex, ACell->ColumnIndex),
                                ACell->EditViewInfo.get());
    // Passes a fixed point of (-1, -1) and no mouse button, so the cell is calculated without the
    // live mouse state.
    data->Calculate(canvas, qxInflated(ACell->ContentBounds, 1), TPoint(-1, -1), qxcmbNone, {},
                    ACell->EditViewInfo.get(), false);
}

void TqxLookupGridViewInfo::CalculateRowCells(TqxLookupGridRowViewInfo* ARow, bool ALastDataRow) {
    const TqxGridLines lines = grid_->Options()->GridLines();
    const Integer lineWidth = GridLineWidth();
    // Any line mode closes the row on the right, glHorizontal included.
    ARow->HasRightBorder = lines != glNone;
    // Horizontal modes draw a bottom line under each row. With glVertical only the closing last
    // row gets one, in the extra height CalculateRows added for it.
    ARow->HasBottomBorder = HasHorizontalLines(lines) || (lines == glVertical && ALastDataRow);
    ARow->ContentBounds = ARow->Bounds;
    if (ARow->HasRightBorder) ARow->ContentBounds.Right -= lineWidth;
    if (ARow->HasBottomBorder) ARow->ContentBounds.Bottom -= lineWidth;
    ARow->Cells.clear();
    for (size_t i = 0; i < Columns.size(); ++i) {
        auto cell = std::make_unique<TqxLookupGridCellViewInfo>();
        const bool last = i + 1 == Columns.size();
        cell->ColumnIndex = static_cast<Integer>(i);
        cell->Focused = Columns[i]->Column == grid_->FocusedColumn();
        // The last cell runs to the row's content edge instead of its column's edge, because the
        // row's own right border takes the place of a cell separator. With glBoth, line width 1
        // and columns 0 to 60 and 60 to 100, the first cell's content is 0 to 59 and the last cell
        // spans 60 to 99.
        cell->Bounds = TRect(Columns[i]->Bounds.Left, ARow->ContentBounds.Top,
                             last ? ARow->ContentBounds.Right : Columns[i]->Bounds.Right, ARow->ContentBounds.Bottom);
        if (!last && HasVerticalLines(lines)) cell->Borders = {bRight};
        cell->ContentBounds = Shrunk(cell->Bounds, cell->Borders, lineWidth);
        ARow->Cells.push_back(std::move(cell));
    }
    // The cells have only geometry so far; this call fills in their editors and values.
    RecalculateRow(ARow);
}

// Leaves bounds and borders alone, so moving the focus or changing a value needs no new layout of
// the row. The view data of all columns is acquired once for the whole row, not once per cell.
void TqxLookupGridViewInfo::RecalculateRow(TqxLookupGridRowViewInfo* ARow) {
    ARow->Focused = ARow->RowIndex == grid_->FocusedRowIndex();
    for (auto& column : Columns) AcquireColumnViewData(column.get());
    TScopeExit release([&] {
        for (auto& column : Columns) ReleaseColumnViewData(column.get());
    });
    for (auto& cell : ARow->Cells) {
        cell->Focused = Columns[cell->ColumnIndex]->Column == grid_->FocusedColumn();
        CalculateCellValue(ARow, cell.get());
    }
}

void TqxLookupGridViewInfo::CalculateRows() {
    Rows.clear();
    VisibleRowCount = 0;
    // Leaves no rows and a visible count of 0; the cells could not be laid out without column
    // bounds.
    if (Columns.empty()) return;
    TqxCustomDataController* controller = grid_->DataController();
    const Integer rowCount = controller->GetRowCount();
    TqxLookupGridRowLayout layout(HeaderHeightValue, RowHeightValue, rowCount);
    layout.Calculate(ClientBounds.Height(), grid_->FirstVisibleRow());
    VisibleRowCount = layout.VisibleRowCount();
    const auto& bands = layout.Rows();
    for (size_t i = 0; i < bands.size(); ++i) {
        auto row = std::make_unique<TqxLookupGridRowViewInfo>();
        row->RowIndex = bands[i].RowIndex;
        // RowIndex is the position in the controller's row order, while values are fetched by
        // record, so both are kept.
        row->RecordIndex = controller->GetRowInfo(row->RowIndex).RecordIndex;
        // Only the client top is added to a band, so its offsets must already count the header
        // height given to the layout.
        row->Bounds = TRect(HeadersRect.Left, ClientBounds.Top + bands[i].Top, HeadersRect.Right,
                            ClientBounds.Top + bands[i].Bottom);
        // Vertical lines only: a line closes the data when space is left below it.
        const bool lastDataRow = row->RowIndex == rowCount - 1 && layout.HasEmptyAreaBelow();
        // The line is added to the band so that the content keeps its height: a band from 20 to 39
        // grows to 40, and CalculateRowCells takes the 1 off again for the border.
        if (lastDataRow && grid_->Options()->GridLines() == glVertical) row->Bounds.Bottom += GridLineWidth();
        CalculateRowCells(row.get(), lastDataRow);
        Rows.push_back(std::move(row));
    }
}

void TqxLookupGridViewInfo::CalculateEmptyAreas() {
    EmptyAreaRight = TRect(HeadersRect.Right, ClientBounds.Top, ClientBounds.Right, ClientBounds.Bottom);
    // Without rows the area starts right below the header. It stops at HeadersRect.Right, so it
    // does not overlap EmptyAreaRight.
    const Integer top = Rows.empty() ? HeadersRect.Bottom : Rows.back()->Bounds.Bottom;
    EmptyAreaBottom = TRect(ClientBounds.Left, top, HeadersRect.Right, ClientBounds.Bottom);
}

void TqxLookupGridViewInfo::Calculate() {
    BorderSize = grid_->OuterBorderWidth();
    ClientBounds = grid_->ClientBounds();
    CalculateHeights();
    CalculateHeaders();
    CalculateColumns();
    CalculateRows();
    CalculateEmptyAreas();
}

// Combines the stored header and row heights with the live client height and row count, so
// CalculateHeights or Calculate must have run before.
Integer TqxLookupGridViewInfo::CorrectFirstVisibleRow(Integer ARow) {
    TqxLookupGridRowLayout layout(HeaderHeightValue, RowHeightValue, grid_->DataController()->GetRowCount());
    return layout.CorrectFirstVisibleRow(grid_->ClientBounds().Height(), ARow);
}

// Searches only the rows that were built, so the result is null for a row scrolled out of view.
TqxLookupGridRowViewInfo* TqxLookupGridViewInfo::FindRow(Integer ARowIndex) const {
    for (auto& row : Rows)
        if (row->RowIndex == ARowIndex) return row.get();
    return nullptr;
}

// --- TqxLookupGridPainter --------------------------------------------------------

void TqxLookupGridPainter::Paint(TqxCanvas* ACanvas) {
    canvas_ = ACanvas;
    // Canvas() is null outside Paint, so the drawing methods work only while Paint is running.
    TScopeExit done([&] { canvas_ = nullptr; });
    DrawBorder();
    DrawContent();
}

void TqxLookupGridPainter::DrawBorder() {
    TqxLookupGridViewInfo* info = grid_->ViewInfo();
    if (info->BorderSize == 0) return;
    grid_->LookAndFeelPainterClass().ClassOps()->DrawControlBorder(canvas_, grid_->ControlBounds());
    // Comes after the border, which is drawn over the control bounds and would be cut off by this
    // clip. Without a border the method returns earlier and the clip stays as it was.
    canvas_->IntersectClipRect(info->ClientBounds);
}

void TqxLookupGridPainter::DrawContent() {
    DrawHeaders();
    DrawEmptyAreas();
    DrawRows();
}

void TqxLookupGridPainter::DrawHeaders() {
    TqxLookupGridViewInfo* info = grid_->ViewInfo();
    if (info->HeadersRect.IsEmpty()) return;
    const TqxCustomLookAndFeelPainter* painter = grid_->LookAndFeelPainterClass().ClassOps();
    for (auto& column : info->Columns) {
        TRect text = qxInflated(column->ContentBounds, 2);
        if (column->SortOrder != soNone) {
            const Integer markWidth = painter->SortOrderMarkAreaSize().cx;
            TRect mark = column->ContentBounds;
            mark.Left = std::max(mark.Right - markWidth, mark.Left);
            // Keeps the caption out of the sort mark. With content from 10 to 100 and a mark 16
            // wide, the mark starts at 84 and the text ends there. In a column with content from
            // 10 to 20, both limits stop at 10 instead of running past the left edge.
            text.Right = std::max(std::min(text.Right, mark.Left), column->ContentBounds.Left);
            painter->DrawHeader(canvas_, column->Bounds, text, column->Neighbors, column->Borders, qxbsNormal,
                                column->Alignment, vaCenter, false, true, column->Text, info->HeaderFont(),
                                info->HeaderTextColor(), info->HeaderColor());
            painter->DrawSortOrderMark(canvas_, mark, column->SortOrder == soAscending);
        } else {
            painter->DrawHeader(canvas_, column->Bounds, text, column->Neighbors, column->Borders, qxbsNormal,
                                column->Alignment, vaCenter, false, true, column->Text, info->HeaderFont(),
                                info->HeaderTextColor(), info->HeaderColor());
        }
    }
}

void TqxLookupGridPainter::DrawEmptyAreas() {
    TqxLookupGridViewInfo* info = grid_->ViewInfo();
    canvas_->SetBrushColor(grid_->Color());
    canvas_->FillRect(info->EmptyAreaRight);
    canvas_->FillRect(info->EmptyAreaBottom);
}

void TqxLookupGridPainter::DrawRows() {
    for (auto& row : grid_->ViewInfo()->Rows) DrawRow(row.get());
}

void TqxLookupGridPainter::DrawRow(TqxLookupGridRowViewInfo* ARow) {
    TqxLookupGridViewInfo* info = grid_->ViewInfo();
    for (auto& cell : ARow->Cells) DrawCell(ARow, cell.get());
    TqxBorders borders;
    if (ARow->HasRightBorder) borders += bRight;
    if (ARow->HasBottomBorder) borders += bBottom;
    // The cells lie inside the row's content bounds, so this frame fills the strips that
    // CalculateRowCells left free for the borders.
    if (!borders.Empty()) canvas_->FrameRect(ARow->Bounds, info->GridLineColor(), info->GridLineWidth(), borders);
    // A popup grid shows the focus rectangle even without keyboard focus. It is drawn last, so the
    // cells do not cover it.
    if (ARow->Focused && (grid_->IsFocused() || grid_->IsPopupMode())) {
        canvas_->SetBrushColor(clWhite);
        canvas_->GetFont()->SetColor(clBlack);
        canvas_->DrawFocusRect(ARow->ContentBounds);
    }
}

void TqxLookupGridPainter::CellColors(TqxLookupGridRowViewInfo* ARow, TqxLookupGridCellViewInfo* ACell, TColor& ABack,
                                      TColor& AText) {
    TqxLookupGridViewInfo* info = grid_->ViewInfo();
    TqxCustomDataController* controller = grid_->DataController();
    // The stored row index is checked against the current row count before the controller is
    // asked, since rows may have gone since the layout. Only the focused row can show the
    // selection colours.
    const bool selected =
        ARow->Focused && ARow->RowIndex < controller->GetRowCount() && controller->IsRowSelected(ARow->RowIndex);
    // The focused cell of a selected row keeps the content colours and so stands out from the
    // rest. Without a focused column the whole row is highlighted.
    if (selected && !(grid_->FocusedColumn() && ACell->Focused)) {
        ABack = info->SelectionColor();
        AText = info->SelectionTextColor();
    } else {
        ABack = info->ContentColor();
        AText = info->ContentTextColor();
    }
}

void TqxLookupGridPainter::DrawCell(TqxLookupGridRowViewInfo* ARow, TqxLookupGridCellViewInfo* ACell) {
    TqxLookupGridViewInfo* info = grid_->ViewInfo();
    if (!ACell->Borders.Empty())
        canvas_->FrameRect(ACell->Bounds, info->GridLineColor(), info->GridLineWidth(), ACell->Borders);
    TColor back, text;
    // Colours are chosen while painting, but from the focus flags stored in the row and cell, so
    // RecalculateRow has to refresh those after a focus change.
    CellColors(ARow, ACell, back, text);
    if (TqxCustomEditViewInfo* editInfo = ACell->EditViewInfo.get()) {
        editInfo->SetBackgroundColor(back);
        editInfo->TextColor = text;
        editInfo->Paint(canvas_);
    }
    // Drawn after the editor in the cell's own back colour, so the outermost pixel of the content
    // matches the background.
    canvas_->FrameRect(ACell->ContentBounds, back, 1);
}
