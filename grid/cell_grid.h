// The owner-drawn grid: TCustomCellGrid holds every behaviour (cell store and
// texts, geometry and scrolling, painting, selection), TCellGrid publishes it.
// Column 0 is the title column (row numbers), row 0 the title row (column
// letters); columns 1..FixedCols and rows 1..FixedRows do not scroll.
#pragma once

#include <optional>
#include <vector>

#include "framework/rtl/events.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/edit_controls.h"
#include "grid/cell_info.h"
#include "grid/grid_messages.h"

QV_ENUM(TCellGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
        goRowSizing, goColSizing, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking)
QV_SET(TCellGridOptions, TCellGridOption)
QV_ENUM(TCellGridDrawStateItem, gdSelected, gdFocused, gdFixed, gdTitled)
QV_SET(TCellGridDrawState, TCellGridDrawStateItem)

using TSetCellTextEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, String& Value)>;
using TDrawCellEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TCellGridDrawState State)>;
using TSelectCellEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;
using TGetEditEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, String& Value)>;
using TSetEditEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, const String& Value)>;
using TCopyMoveCellsEvent = TEvent<void(TObject* Sender, const TRect& SrcRect, const TRect& DestRect)>;
using TFillCellsEvent = TEvent<void(TObject* Sender, const TRect& SrcRect, const TRect& DestRect)>;
// Events forms may assign that no grid operation raises.
using TBeforeSetCellPropEvent = TEvent<void(TObject* Sender, const TRect& Range, bool& CanSetCellProp)>;
using TAfterSetCellPropEvent = TEvent<void(TObject* Sender, const TRect& Range)>;
using TInsertColEvent = TEvent<void(TObject* Sender, const TRect& InsertRect)>;
using TInsertRowEvent = TEvent<void(TObject* Sender, const TRect& InsertRect)>;
using TDeleteColEvent = TEvent<void(TObject* Sender, const TRect& DeleteRect)>;
using TDeleteRowEvent = TEvent<void(TObject* Sender, const TRect& DeleteRect)>;
using TInsertCellRightEvent = TEvent<void(TObject* Sender, const TRect& InsertRect)>;
using TInsertCellDownEvent = TEvent<void(TObject* Sender, const TRect& InsertRect)>;
using TDeleteCellRightEvent = TEvent<void(TObject* Sender, const TRect& DeleteRect)>;
using TDeleteCellDownEvent = TEvent<void(TObject* Sender, const TRect& DeleteRect)>;
using TPasteCellsEvent =
    TEvent<void(TObject* Sender, const TPoint& SrcTopLeft, const TSize& SrcSize, const TRect& DestRect)>;
using TCutCellsEvent = TEvent<void(TObject* Sender, const TRect& DestRect)>;

// Fill directions of a fill drag.
enum TFillDirection { fdNone, fdHorizontal, fdVertical };
// What the mouse is doing on the grid.
enum TGridMouseState { gsIdle, gsSelecting, gsRowSizing, gsColSizing, gsMoving, gsCopying, gsFilling };

// Screen cursors the grid registers; it shows the first over its cells.
constexpr TCursor crGridCell = 1001;
constexpr TCursor crGridZoomIn = 1002;
constexpr TCursor crGridZoomOut = 1003;

class TInplaceEdit;

class TCustomCellGrid;

// One axis of the layout: columns across or rows down, in client pixels.
struct TAxisLayout {
    Integer LineWidth = 0;     // grid line width when the axis draws lines, else 0
    Integer TitleEnd = 0;      // where the title ends (0 when hidden)
    Integer FixedEnd = 0;      // where the fixed band ends
    Integer GridEnd = 0;       // where the drawn cells end
    Integer ClientExtent = 0;  // client width or height
    Integer LastFullCell = 0;  // last cell shown whole
    Integer FullCellsEnd = 0;  // where LastFullCell ends
    Integer FixedCount = 0;
    Integer FirstCell = 0;  // first scrolling cell shown
    Integer CellCount = 0;
    const TCustomCellGrid* Grid = nullptr;
    bool Horizontal = true;

    Integer Size(Integer Index) const;
};

struct TGridLayout {
    TAxisLayout Horz;
    TAxisLayout Vert;
};

class TCustomCellGrid : public TCustomControl {
    QV_CLASS(TCustomCellGrid, TCustomControl)
public:
    explicit TCustomCellGrid(TComponent* AOwner);
    ~TCustomCellGrid() override;

    // --- Cell store -------------------------------------------------------
    // The record itself; EListError for a column or row outside the store.
    TCellInfo& CellAt(Integer ACol, Integer ARow);
    TColor GetCellColor(Integer ACol, Integer ARow) { return CellAt(ACol, ARow).Color; }
    TRect GetMergeRange(Integer ACol, Integer ARow) { return CellAt(ACol, ARow).MergeRange; }
    // The record of a new cell at that position, from the grid's defaults.
    void InitCell(Integer ACol, Integer ARow, TCellInfo& ACell) const;
    void SetColCellProp(Integer ACol, TCellProp ACode, const TCellPropValue& AValue);
    void SetRowCellProp(Integer ARow, TCellProp ACode, const TCellPropValue& AValue);
    void SetRangeCellProp(const TRect& ARange, TCellProp ACode, const TCellPropValue& AValue);
    void SetAllCellProp(TCellProp ACode, const TCellPropValue& AValue);
    // Every non-title cell of the range back to the defaults, then repainted.
    void ResetCellRange(const TRect& ARange);

    // Merged blocks.
    bool IsMergedCell(Integer ACol, Integer ARow);
    bool RangeHasMerge(const TRect& ARange);
    // The smallest range holding cells A and B that cuts no merged block.
    TRect ExpandToMerges(const TPoint& A, const TPoint& B);
    bool RangeCutsMerge(const TRect& ARange);
    bool RangeFitsMerges(const TRect& ARange);
    bool RangeHasReadOnly(const TRect& ARange);

    // --- Texts --------------------------------------------------------------
    String GetForeText(Integer ACol, Integer ARow) { return CellAt(ACol, ARow).ForeText; }
    String GetBackText(Integer ACol, Integer ARow) { return CellAt(ACol, ARow).BackText; }
    // Normalised by the cell's data style; a text that does not convert is
    // reported in a box and leaves the cell as it was.
    void SetForeText(Integer ACol, Integer ARow, const String& Value);
    void SetBackText(Integer ACol, Integer ARow, const String& Value);
    void ClearRangeText(const TRect& ARange);

    // --- Counts and sizes ---------------------------------------------------
    Integer ColCount() const { return colCount_; }
    void SetColCount(Integer Value);
    Integer RowCount() const { return rowCount_; }
    void SetRowCount(Integer Value);
    Integer FixedCols() const { return fixedCols_; }
    void SetFixedCols(Integer Value);
    Integer FixedRows() const { return fixedRows_; }
    void SetFixedRows(Integer Value);
    Integer DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(Integer Value);
    Integer DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(Integer Value);
    Integer GetColWidths(Integer Index) const;
    void SetColWidths(Integer Index, Integer Value);
    Integer GetRowHeights(Integer Index) const;
    void SetRowHeights(Integer Index, Integer Value);
    Integer GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(Integer Value);
    bool ShowRowTitle() const { return showRowTitle_; }
    void SetShowRowTitle(bool Value);
    bool ShowColTitle() const { return showColTitle_; }
    void SetShowColTitle(bool Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);

    // --- Layout and scrolling -----------------------------------------------
    TGridLayout CalcLayout() const;
    TGridLayout CalcLayout(Integer ClientWidth, Integer ClientHeight) const;
    TRect CellRangeRect(const TRect& ARange, bool AIncludeLines) const;
    TRect CellRect(Integer ACol, Integer ARow) const { return CellRangeRect(TRect(ACol, ARow, ACol, ARow), false); }
    // The column width that shows the cell's text on one line between the text
    // margins, in the cell's font.
    Integer OneLineWidth(Integer ACol, Integer ARow);
    TPoint CellAtPoint(Integer X, Integer Y) const;
    TPoint MaxScrollOrigin(const TPoint& ACell) const;
    TPoint MaxScrollOrigin(const TPoint& ACell, const TGridLayout& Layout) const;
    TPoint ScrollOrigin() const { return scrollOrigin_; }
    void SetScrollOrigin(Integer ACol, Integer ARow);
    Integer PixelOffset() const { return pixelOffset_; }
    void ScrollCellIntoView(const TPoint& ACell);
    // A scroll-bar request: ABar SB_HORZ or SB_VERT, ACode an SB_* code. It
    // only moves the view: an edit stays open, its editor moving with its cell.
    void ScrollByCode(Integer ABar, Integer ACode, Integer APos);
    void SyncScrollPos();
    void SyncScrollRange();
    Integer VisibleColCount() const;
    Integer VisibleRowCount() const;

    // --- Repainting ---------------------------------------------------------
    void InvalidateCellRange(const TRect& ARange);
    void InvalidateRow(Integer ARow);
    void InvalidateIfAutoUpdate();
    bool AutoUpdate() const { return autoUpdate_; }
    void SetAutoUpdate(bool Value);

    // --- Selection ----------------------------------------------------------
    TPoint CurrentCell() const { return currentCell_; }
    TPoint AnchorCell() const { return anchorCell_; }
    TRect SelectedRange() const { return selectedRange_; }
    void SetCurrentCell(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
    void SetSelectedRange(const TRect& ARange);
    // Invalidates what differs between the old selection and the current one.
    void RepaintSelectionChange(const TRect& Old);
    void ResetSelection();
    // The grid is its form's active control, or (without a form) the focus is
    // in it.
    bool IsFocusedGrid();
    bool EditorActive() const { return editorActive_; }
    void SetAnchorCell(const TPoint& ACell, bool UpdateSelection);
    // Moves the current cell (when it changes), re-places the editor, fires OnClick.
    void GoToCell(Integer ACol, Integer ARow, bool MoveAnchor);
    // First cell at or after C (at or before C) whose size is not negative.
    Integer NextShownCell(bool Columns, Integer C) const;
    Integer PrevShownCell(bool Columns, Integer C) const;

    // --- In-place editing ---------------------------------------------------
    TInplaceEdit* InplaceEditor() const { return editor_; }
    TPoint EditingCell() const { return editingCell_; }
    void OpenEditor();
    void CloseEditor();
    void PlaceEditor();
    void ShowInplaceEditor(bool AShow);
    void SelectInplaceEditorText();
    void OpenEditorWithChar(WideChar ACh);
    virtual bool EditorAllowed();
    virtual void ReadEditText(Integer ACol, Integer ARow, String& Value);
    virtual void WriteEditText(Integer ACol, Integer ARow, const String& Value);
    virtual void ReadEditMask(Integer ACol, Integer ARow, String& Value);
    virtual Integer EditLengthLimit() { return 0; }

    // --- Range move, copy and fill -----------------------------------------
    void SaveRangeToBuffer(const TRect& ARange);
    void LoadBufferTo(const TRect& ADest);
    void ClearBuffer() { buffer_.clear(); }
    const std::vector<Byte>& RangeBuffer() const { return buffer_; }
    bool CanDropMoveCopy(const TRect& ASource, const TPoint& AOffset);
    // Moves (or copies) the source by the offset after CanDropMoveCopy; false when refused.
    bool DropMoveCopy(const TRect& ASource, const TPoint& AOffset, bool Copy);
    bool CanDropFill(const TRect& ASource, Integer AAmount, TFillDirection ADirection);
    void FillRange(const TRect& ASource, Integer AAmount, TFillDirection ADirection);
    TGridMouseState MouseState() const { return mouseState_; }

    // --- Look ----------------------------------------------------------------
    TCellGridOptions Options() const { return options_; }
    void SetOptions(TCellGridOptions Value);
    TColor FixedLineColor() const { return fixedLineColor_; }
    void SetFixedLineColor(TColor Value) { SetColorField(fixedLineColor_, Value); }
    TColor ClientLineColor() const { return clientLineColor_; }
    void SetClientLineColor(TColor Value) { SetColorField(clientLineColor_, Value); }
    TColor TitleColor() const { return titleColor_; }
    void SetTitleColor(TColor Value) { SetColorField(titleColor_, Value); }
    TColor HighLightColor() const { return highLightColor_; }
    void SetHighLightColor(TColor Value) { SetColorField(highLightColor_, Value); }
    TColor HighLightTextColor() const { return highLightTextColor_; }
    void SetHighLightTextColor(TColor Value) { SetColorField(highLightTextColor_, Value); }
    TColor FocusedTitleColor() const { return focusedTitleColor_; }
    void SetFocusedTitleColor(TColor Value) { SetColorField(focusedTitleColor_, Value); }
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; }
    bool AlwaysDrawFocus() const { return alwaysDrawFocus_; }
    void SetAlwaysDrawFocus(bool Value) { alwaysDrawFocus_ = Value; }
    bool GridCanCopyMove() const { return gridCanCopyMove_; }
    void SetGridCanCopyMove(bool Value) { gridCanCopyMove_ = Value; }
    bool GridCanFill() const { return gridCanFill_; }
    void SetGridCanFill(bool Value) { gridCanFill_ = Value; }
    bool ClientSizeable() const { return clientSizeable_; }
    void SetClientSizeable(bool Value) { clientSizeable_ = Value; }
    bool ShowPopup() const { return showPopup_; }
    void SetShowPopup(bool Value) { showPopup_ = Value; }
    // Letters of column AIndex + 1: A..Z, then AA..IV; empty outside 0..255.
    static String ColumnTitle(Integer AIndex);

    // --- Cell defaults (each also set on every non-title cell) --------------
    TDataStyle CellDataStyle() const { return cellDataStyle_; }
    void SetCellDataStyle(TDataStyle Value);
    TAlignMode CellAlignMode() const { return cellAlignMode_; }
    void SetCellAlignMode(TAlignMode Value);
    bool CellShowForeText() const { return cellShowForeText_; }
    void SetCellShowForeText(bool Value);
    bool CellReadOnly() const { return cellReadOnly_; }
    void SetCellReadOnly(bool Value);
    bool CellAutoWordBreak() const { return cellAutoWordBreak_; }
    void SetCellAutoWordBreak(bool Value);
    Integer CellLineWidth() const { return cellLineWidth_; }
    void SetCellLineWidth(Integer Value);
    TPenStyle CellPenStyle() const { return cellPenStyle_; }
    void SetCellPenStyle(TPenStyle Value);
    bool CellAllowNegative() const { return cellAllowNegative_; }
    void SetCellAllowNegative(bool Value);
    bool CellTrailingZero() const { return cellTrailingZero_; }
    void SetCellTrailingZero(bool Value);
    bool CellZeroNull() const { return cellZeroNull_; }
    void SetCellZeroNull(bool Value);
    bool CellThousandSep() const { return cellThousandSep_; }
    void SetCellThousandSep(bool Value);
    Integer CellMaxLength() const { return cellMaxLength_; }
    void SetCellMaxLength(Integer Value);
    Integer CellIntLength() const { return cellIntLength_; }
    void SetCellIntLength(Integer Value);
    Integer CellDecLength() const { return cellDecLength_; }
    void SetCellDecLength(Integer Value);
    TColor CellColor() const { return cellColor_; }
    void SetCellColor(TColor Value);
    Integer CellFontSize() const { return cellFontSize_; }
    void SetCellFontSize(Integer Value);
    TColor CellFontColor() const { return cellFontColor_; }
    void SetCellFontColor(TColor Value);
    TFontStyles CellFontStyle() const { return cellFontStyle_; }
    void SetCellFontStyle(TFontStyles Value);

    // --- Events ---------------------------------------------------------------
    TSetCellTextEvent OnSetForeText;
    TSetCellTextEvent OnSetBackText;
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TSetEditEvent OnHideEdit;
    TCopyMoveCellsEvent OnCopyMoveCells;
    TFillCellsEvent OnFillCells;
    TBeforeSetCellPropEvent BeforeSetCellProp;
    TAfterSetCellPropEvent AfterSetCellProp;
    TInsertColEvent OnInsertCol;
    TInsertRowEvent OnInsertRow;
    TDeleteColEvent OnDeleteCol;
    TDeleteRowEvent OnDeleteRow;
    TInsertCellRightEvent OnInsertCellRight;
    TInsertCellDownEvent OnInsertCellDown;
    TDeleteCellRightEvent OnDeleteCellRight;
    TDeleteCellDownEvent OnDeleteCellDown;
    TPasteCellsEvent OnPasteCells;
    TCutCellsEvent OnCutCells;

protected:
    void DefineProperties(TFiler* Filer) override;
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    virtual void PaintCell(Integer ACol, Integer ARow, TCellGridDrawState AState, const TRect& AClipRect,
                           const TRect& ARect);
    virtual bool CanSelectCell(Integer ACol, Integer ARow);

    void WMScroll(TMessage& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& Message) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

    virtual TInplaceEdit* CreateEditor();
    virtual void CalcSizingState(Integer X, Integer Y, const TGridLayout& Layout, Integer& Index, Integer& Pos,
                                 Integer& Offset, TGridMouseState& State);
    // What a press at (X, Y) on the selection's frame starts; ACopy when Control
    // is held (for a press, as the press itself found it).
    TGridMouseState CalcCopyFillHit(Integer X, Integer Y, const TGridLayout& Layout, bool ACopy);

    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoExit() override;

    bool Designing() const { return ComponentState().Contains(csDesigning); }
    // A press on a scroll bar takes the focus first, as one on the cells does.
    // False when the press goes no further: the focus was refused, or a message
    // shown on the way took the mouse.
    bool TakeFocusForScrollBarPress();
    void MoveEditorAfterScroll();
    void UpdateEditorAfterResize();
    void CloseEditorOnMove() {
        if (!options_.Contains(goAlwaysShowEditor)) CloseEditor();
    }

private:
    friend struct TAxisLayout;
    friend class TInplaceEdit;
    class TPainter;

    void FinishEdit();
    void LoadEditor();
    void CommitEditText();
    void SelectingMove(Integer X, Integer Y);
    TPoint DragCell(Integer X, Integer Y, const TGridLayout& Layout, TPoint& Origin);
    void DrawDragOutline();
    void DrawSizingLine();
    bool SizingLineAllowed();
    void ExtendByKey(const TPoint& ACell);
    void FinishPress(const TPoint& Focus, TRect Range);
    TCursor MouseCursor();
    void GrowColumns(Integer ACount);
    void GrowRows(Integer ACount);
    void ResizeGrid(Integer NewColCount, Integer NewRowCount);
    void ScrollOriginMoved(const TPoint& OldOrigin);
    void ScrollPixels(Integer ACode, Integer APos);
    void SizeListTo(std::optional<std::vector<Integer>>& List, Integer Count, Integer Default);
    void RepaintFrom(bool Columns, Integer Index);
    void SetCellField(TCellInfo& Cell, Integer ACol, Integer ARow, TCellProp ACode, const TCellPropValue& AValue);
    void SetDefault(TCellProp ACode, const TCellPropValue& AValue);
    void SetColorField(TColor& Field, TColor Value);
    void PaintNow();
    TRect ClampToCells(const TRect& ARange) const;
    TRect ClampToScrolling(const TRect& ARange) const;

    std::unique_ptr<TCells> cells_;
    Integer colCount_ = 5;
    Integer rowCount_ = 5;
    Integer fixedCols_ = 0;
    Integer fixedRows_ = 0;
    Integer defaultColWidth_ = 80;
    Integer defaultRowHeight_ = 30;
    Integer gridLineWidth_ = 1;
    std::optional<std::vector<Integer>> colWidths_;
    std::optional<std::vector<Integer>> rowHeights_;
    bool showRowTitle_ = true;
    bool showColTitle_ = true;
    TScrollStyle scrollBars_ = ssBoth;
    TBorderStyle borderStyle_ = bsSingle;
    TPoint scrollOrigin_{1, 1};
    Integer pixelOffset_ = 0;
    bool autoUpdate_ = true;

    TPoint currentCell_{1, 1};
    TPoint anchorCell_{1, 1};
    TRect selectedRange_{1, 1, 1, 1};
    bool editorActive_ = false;
    bool finishingEdit_ = false;

    TCellGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor fixedLineColor_ = clBlack;
    TColor clientLineColor_ = clSilver;
    TColor titleColor_ = clBtnFace;
    TColor highLightColor_ = clBlack;
    TColor highLightTextColor_ = clWhite;
    TColor focusedTitleColor_ = clBlack;
    bool defaultDrawing_ = true;
    bool alwaysDrawFocus_ = false;
    bool gridCanCopyMove_ = true;
    bool gridCanFill_ = true;
    bool clientSizeable_ = false;
    bool showPopup_ = true;

    TDataStyle cellDataStyle_ = dsText;
    TAlignMode cellAlignMode_ = TAlignMode::taTopLeft;
    bool cellShowForeText_ = true;
    bool cellReadOnly_ = false;
    bool cellAutoWordBreak_ = true;
    Integer cellLineWidth_ = 1;
    TPenStyle cellPenStyle_ = psSolid;
    bool cellAllowNegative_ = true;
    bool cellTrailingZero_ = false;
    bool cellZeroNull_ = true;
    bool cellThousandSep_ = true;
    Integer cellMaxLength_ = 255;
    Integer cellIntLength_ = 3;
    Integer cellDecLength_ = 2;
    TColor cellColor_ = clWhite;
    Integer cellFontSize_ = 8;
    TColor cellFontColor_ = clBlack;
    TFontStyles cellFontStyle_;
    bool syncingScrollRange_ = false;

    TInplaceEdit* editor_ = nullptr;  // a child component: freed with the grid
    TPoint editingCell_{-1, -1};
    std::vector<Byte> buffer_;
    TGridMouseState mouseState_ = gsIdle;
    Integer sizingIndex_ = 0, sizingPos_ = 0, sizingOffset_ = 0;
    TRect dragSource_;
    TPoint dragStart_;
    TPoint dragOffset_;
    TFillDirection fillDirection_ = fdNone;
    Integer fillAmount_ = 0;
    TPoint hitPoint_{-1, -1};
};

// The grid as forms create it: publishes the grid's properties and events.
class TCellGrid : public TCustomCellGrid {
    QV_CLASS(TCellGrid, TCustomCellGrid)
public:
    explicit TCellGrid(TComponent* AOwner) : TCustomCellGrid(AOwner) {}
};

// The font new cells take; the grid has no setter for it.
inline constexpr const wchar_t* DefaultCellFontName = L"MS Sans Serif";
