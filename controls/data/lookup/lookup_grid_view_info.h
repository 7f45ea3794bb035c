// The lookup grid's geometry and drawing. The view info lays out the header
// (one column view info per column, widths shared out by TqxAutoWidthObject)
// and the rows from the first visible row down (TqxLookupGridRowLayout), one
// row view info per built row with a cell per column whose editor view info
// holds the value drawn; the painter draws from them.
#pragma once

#include <memory>
#include <vector>

#include "controls/data/controller/data_sorting.h"
#include "controls/data/lookup/lookup_grid.h"
#include "controls/editcore/edit_view_info.h"

class TqxCustomLookupGrid;
class TqxLookupGridColumn;

class TqxLookupGridColumnViewInfo : public TObject {
    QV_CLASS(TqxLookupGridColumnViewInfo, TObject)
public:
    explicit TqxLookupGridColumnViewInfo(TqxLookupGridColumn* AColumn) : Column(AColumn) {}

    TqxLookupGridColumn* Column;
    TRect Bounds;
    TRect ContentBounds;
    TqxBorders Borders;
    TqxNeighbors Neighbors;
    TAlignment Alignment = taLeftJustify;
    TqxDataSortOrder SortOrder = soNone;
    String Text;
    std::unique_ptr<TqxContainerStyle> EditStyle;
    Integer EditContentHeight = 0;
    // Alive between AcquireColumnViewData and ReleaseColumnViewData, with the
    // defaults provider the properties had before.
    std::unique_ptr<TqxCustomEditViewData> EditViewData;
    IqxEditDefaultValuesProvider* SavedProvider = nullptr;
};

class TqxLookupGridCellViewInfo : public TObject {
    QV_CLASS(TqxLookupGridCellViewInfo, TObject)
public:
    TqxLookupGridCellViewInfo() = default;

    Integer ColumnIndex = 0;
    bool Focused = false;
    TRect Bounds;
    TRect ContentBounds;
    TqxBorders Borders;
    std::unique_ptr<TqxCustomEditViewInfo> EditViewInfo;
};

class TqxLookupGridRowViewInfo : public TObject {
    QV_CLASS(TqxLookupGridRowViewInfo, TObject)
public:
    TqxLookupGridRowViewInfo() = default;

    Integer RowIndex = -1;
    Integer RecordIndex = -1;
    bool Focused = false;
    TRect Bounds;
    TRect ContentBounds;
    bool HasBottomBorder = false;
    bool HasRightBorder = false;
    std::vector<std::unique_ptr<TqxLookupGridCellViewInfo>> Cells;
};

using TqxLookupGridColumnsViewInfo = std::vector<std::unique_ptr<TqxLookupGridColumnViewInfo>>;
using TqxLookupGridRowsViewInfo = std::vector<std::unique_ptr<TqxLookupGridRowViewInfo>>;

class TqxLookupGridViewInfo : public TObject {
    QV_CLASS(TqxLookupGridViewInfo, TObject)
public:
    // Operations of the class, in their order.
    virtual Integer HeaderHeight();
    explicit TqxLookupGridViewInfo(TqxCustomLookupGrid* AGrid);
    virtual void CalculateHeaders();
    virtual void CalculateEmptyAreas();
    virtual void CalculateColumns();
    virtual void CalculateRows();
    virtual void Calculate();
    // The first row from which the last page is full.
    virtual Integer CorrectFirstVisibleRow(Integer ARow);
    virtual void PrepareColumnStyle(TqxLookupGridColumnViewInfo* AColumnViewInfo);
    virtual void AcquireColumnViewData(TqxLookupGridColumnViewInfo* AColumnViewInfo);
    virtual void ReleaseColumnViewData(TqxLookupGridColumnViewInfo* AColumnViewInfo);
    virtual TColor ContentColor();
    virtual TFont* ContentFont();
    virtual TColor ContentTextColor();
    virtual TColor GridLineColor() { return clBtnFace; }
    virtual Integer GridLineWidth() { return 1; }
    virtual TColor HeaderColor();
    virtual TFont* HeaderFont();
    virtual TColor HeaderTextColor();
    virtual TColor SelectionColor();
    virtual TColor SelectionTextColor();

    TqxCustomLookupGrid* Grid() const { return grid_; }
    TqxCustomLookAndFeelPainter* LookAndFeelPainter() const;
    // Row heights without laying out: the content plus 2, plus the grid line
    // when horizontal lines show.
    Integer MinRowHeight();
    Integer RowHeight();
    // Header and row heights from the columns as they are now (no window needed).
    void CalculateHeights();
    // Refreshes the focused flags of a built row and its cells, and its values.
    void RecalculateRow(TqxLookupGridRowViewInfo* ARow);
    TqxLookupGridRowViewInfo* FindRow(Integer ARowIndex) const;

    Integer BorderSize = 0;
    TRect ClientBounds;
    TRect HeadersRect;
    TRect EmptyAreaRight;
    TRect EmptyAreaBottom;
    Integer HeaderHeightValue = 0;
    Integer RowHeightValue = 0;
    Integer VisibleRowCount = 0;
    TqxLookupGridColumnsViewInfo Columns;
    TqxLookupGridRowsViewInfo Rows;

private:
    void CalculateRowCells(TqxLookupGridRowViewInfo* ARow, bool ALastDataRow);
    void CalculateCellValue(TqxLookupGridRowViewInfo* ARow, TqxLookupGridCellViewInfo* ACell);

    TqxCustomLookupGrid* grid_;
};

class TqxLookupGridPainter : public TObject {
    QV_CLASS(TqxLookupGridPainter, TObject)
public:
    // Operations of the class, in their order.
    virtual void DrawBorder();
    virtual void DrawCell(TqxLookupGridRowViewInfo* ARow, TqxLookupGridCellViewInfo* ACell);
    virtual void DrawContent();
    virtual void DrawEmptyAreas();
    virtual void DrawHeaders();
    virtual void DrawRow(TqxLookupGridRowViewInfo* ARow);
    virtual void DrawRows();
    explicit TqxLookupGridPainter(TqxCustomLookupGrid* AGrid) : grid_(AGrid) {}

    // The border, then the content clipped to the client area.
    void Paint(TqxCanvas* ACanvas);
    TqxCustomLookupGrid* Grid() const { return grid_; }
    TqxCanvas* Canvas() const { return canvas_; }

private:
    // The cell colours: the selection's or the content's.
    void CellColors(TqxLookupGridRowViewInfo* ARow, TqxLookupGridCellViewInfo* ACell, TColor& ABack, TColor& AText);

    TqxCustomLookupGrid* grid_;
    TqxCanvas* canvas_ = nullptr;
};
