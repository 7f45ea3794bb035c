// The grid's published interface: what form resources set and scripts see.
// Kept in one block so that it follows the class's published list in order.
#include "grid/cell_grid.h"

// Publishes the grid's properties and events by name, pairing each name with the members that read
// and write it. A Default is the value left out of a stored form; it assigns nothing, so it has to
// agree with what a new grid starts with, or a property left alone loads back as something else.
// The setters of the Cell group write through to the records of the cell store, so assigning one
// changes cells already there.
QV_DEFINE_CLASS(TCellGrid) {
    using G = TCellGrid;
    c.Property(L"AlwaysDrawFocus", &G::AlwaysDrawFocus, &G::SetAlwaysDrawFocus).Default(false);
    c.Property(L"AutoUpdate", &G::AutoUpdate, &G::SetAutoUpdate).Default(true);
    c.Property(L"BorderStyle", &G::BorderStyle, &G::SetBorderStyle).Default(bsSingle);
    c.Property(L"ClientSizeable", &G::ClientSizeable, &G::SetClientSizeable).Default(false);
    // Setting a property of the Cell group overwrites that field in the existing data cells
    // through SetAllCellProp, so cells styled one by one lose their own value. Title cells, in
    // column 0 and row 0, are passed over.
    c.Property(L"CellDataStyle", &G::CellDataStyle, &G::SetCellDataStyle).Default(dsText);
    c.Property(L"CellAlignMode", &G::CellAlignMode, &G::SetCellAlignMode).Default(TAlignMode::taTopLeft);
    c.Property(L"CellShowForeText", &G::CellShowForeText, &G::SetCellShowForeText).Default(true);
    c.Property(L"CellReadOnly", &G::CellReadOnly, &G::SetCellReadOnly).Default(false);
    c.Property(L"CellAutoWordBreak", &G::CellAutoWordBreak, &G::SetCellAutoWordBreak).Default(true);
    c.Property(L"CellLineWidth", &G::CellLineWidth, &G::SetCellLineWidth).Default(1);
    c.Property(L"CellPenStyle", &G::CellPenStyle, &G::SetCellPenStyle).Default(psSolid);
    // This setter and the next three reach the cells that exist at that moment. InitCell gives
    // cells added later its own fixed values, so set the property again after adding rows or
    // columns.
    c.Property(L"CellAllowNegative", &G::CellAllowNegative, &G::SetCellAllowNegative).Default(true);
    c.Property(L"CellTrailingZero", &G::CellTrailingZero, &G::SetCellTrailingZero).Default(false);
    c.Property(L"CellZeroNull", &G::CellZeroNull, &G::SetCellZeroNull).Default(true);
    c.Property(L"CellThousandSep", &G::CellThousandSep, &G::SetCellThousandSep).Default(true);
    c.Property(L"CellMaxLength", &G::CellMaxLength, &G::SetCellMaxLength).Default(255);
    // Used with CellDecLength when a dsNumber cell receives a fore text. Changing either does not
    // reformat texts already stored.
    c.Property(L"CellIntLength", &G::CellIntLength, &G::SetCellIntLength).Default(3);
    c.Property(L"CellDecLength", &G::CellDecLength, &G::SetCellDecLength).Default(2);
    c.Property(L"CellColor", &G::CellColor, &G::SetCellColor).Type(TypeInfoTColor()).Default(clWhite);
    // Stream default 9: a size of 9 chosen while designing is not stored.
    c.Property(L"CellFontSize", &G::CellFontSize, &G::SetCellFontSize).Default(8);
    c.Property(L"CellFontColor", &G::CellFontColor, &G::SetCellFontColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Property(L"CellFontStyle", &G::CellFontStyle, &G::SetCellFontStyle).Default(TFontStyles());
    // The counts include the title column and title row: 5 by 5 holds data in columns 1 to 4 and
    // rows 1 to 4.
    c.Property(L"ColCount", &G::ColCount, &G::SetColCount).Default(5);
    c.Property(L"RowCount", &G::RowCount, &G::SetRowCount).Default(5);
    c.Property(L"DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth).Default(80);
    c.Property(L"DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight).Default(30);
    c.Property(L"DefaultDrawing", &G::DefaultDrawing, &G::SetDefaultDrawing).Default(true);
    c.Property(L"FixedLineColor", &G::FixedLineColor, &G::SetFixedLineColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Property(L"ClientLineColor", &G::ClientLineColor, &G::SetClientLineColor)
        .Type(TypeInfoTColor())
        .Default(clSilver);
    c.Property(L"FixedCols", &G::FixedCols, &G::SetFixedCols).Default(0);
    c.Property(L"FixedRows", &G::FixedRows, &G::SetFixedRows).Default(0);
    c.Property(L"GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth).Default(1);
    // The set is compared as a whole, so switching off goRangeSelect alone is enough to have
    // Options stored.
    c.Property(L"Options", &G::Options, &G::SetOptions)
        .Default(TCellGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    c.Property(L"GridCanCopyMove", &G::GridCanCopyMove, &G::SetGridCanCopyMove).Default(true);
    c.Property(L"GridCanFill", &G::GridCanFill, &G::SetGridCanFill).Default(true);
    c.Property(L"ScrollBars", &G::ScrollBars, &G::SetScrollBars).Default(ssBoth);
    c.Property(L"ShowPopup", &G::ShowPopup, &G::SetShowPopup).Default(true);
    // Without a setter the value can be read but not assigned, and it needs no default because a
    // form has nothing to restore.
    c.Property(L"VisibleColCount", &G::VisibleColCount);
    c.Property(L"VisibleRowCount", &G::VisibleRowCount);
    c.Property(L"HighLightColor", &G::HighLightColor, &G::SetHighLightColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Property(L"HighLightTextColor", &G::HighLightTextColor, &G::SetHighLightTextColor)
        .Type(TypeInfoTColor())
        .Default(clWhite);
    // InitCell gives this colour to new cells in column 0 or row 0, where CellColor does not
    // apply.
    c.Property(L"TitleColor", &G::TitleColor, &G::SetTitleColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"ShowColTitle", &G::ShowColTitle, &G::SetShowColTitle).Default(true);
    c.Property(L"ShowRowTitle", &G::ShowRowTitle, &G::SetShowRowTitle).Default(true);
    c.Property(L"FocusedTitleColor", &G::FocusedTitleColor, &G::SetFocusedTitleColor)
        .Type(TypeInfoTColor())
        .Default(clBlack);
    c.Property(L"TabStop", &G::TabStop, &G::SetTabStop).Default(true);
    // Events name the same member twice because the handler is read and assigned directly, with no
    // setter in between.
    c.Property(L"OnDrawCell", &G::OnDrawCell, &G::OnDrawCell);
    c.Property(L"OnGetEditMask", &G::OnGetEditMask, &G::OnGetEditMask);
    c.Property(L"OnGetEditText", &G::OnGetEditText, &G::OnGetEditText);
    c.Property(L"OnSetEditText", &G::OnSetEditText, &G::OnSetEditText);
    c.Property(L"OnHideEdit", &G::OnHideEdit, &G::OnHideEdit);
    c.Property(L"OnSelectCell", &G::OnSelectCell, &G::OnSelectCell);
    c.Property(L"OnSetForeText", &G::OnSetForeText, &G::OnSetForeText);
    c.Property(L"OnSetBackText", &G::OnSetBackText, &G::OnSetBackText);
    c.Property(L"OnTopLeftChanged", &G::OnTopLeftChanged, &G::OnTopLeftChanged);
    c.Property(L"OnCopyMoveCells", &G::OnCopyMoveCells, &G::OnCopyMoveCells);
    c.Property(L"OnFillCells", &G::OnFillCells, &G::OnFillCells);
}
