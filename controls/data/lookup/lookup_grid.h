// The lookup grid: the small read-only grid a lookup combo box drops down.
// Column headers with sort marks, rows of cells each drawn by its column's
// editor, a focused row that follows the keys and, in popup mode, the mouse, a
// vertical scroll bar, and a close request on Enter or on a release in a cell.
// Its data controller holds, sorts and navigates the rows; the columns are the
// controller's items. The geometry is in lookup_grid_view_info.h.
//
// The lookup editor drives it through BeginUpdate/EndUpdate, FitHeightToRows,
// HeightForRows, IsRowAt, MakeFocusedRowVisible, SkipMouseMoves, SetPopupMode,
// OnCloseUp and OnDataChanged.
#pragma once

#include <memory>

#include "controls/data/controller/data_sorting.h"
#include "controls/data/db/db_controller.h"
#include "controls/editcore/edit_repository.h"
#include "controls/foundation/control.h"
#include "framework/rtl/collection.h"

class TqxCustomLookupGrid;
class TqxLookupGridColumn;
class TqxLookupGridPainter;
class TqxLookupGridViewInfo;
class TqxTimer;

QV_ENUM(TqxGridLines, glBoth, glNone, glVertical, glHorizontal)

// What a point of the grid lies on.
QV_ENUM(TqxLookupGridHitKind, lghtNone, lghtHeader, lghtCell)

struct TqxLookupGridHitInfo {
    TqxLookupGridHitKind Kind = lghtNone;
    Integer RowIndex = -1;
    Integer ColumnIndex = -1;
};

// Directions of the auto-scroll a drag above or below the rows starts.
constexpr Integer kqxLookupGridScrollNone = 0;
constexpr Integer kqxLookupGridScrollUp = 1;
constexpr Integer kqxLookupGridScrollDown = 2;

// Layout change flags (LayoutNeeded).
constexpr Integer kqxLookupGridLayoutChange = 1;

class TqxLookupGridOptions : public TPersistent {
    QV_CLASS(TqxLookupGridOptions, TPersistent)
public:
    explicit TqxLookupGridOptions(TqxCustomLookupGrid* AGrid) : grid_(AGrid) {}

    // The six options, inside one grid update.
    void Assign(TPersistent* Source) override;

    // Held as the data controller's optAnsiSort and optCaseInsensitive.
    bool AnsiSort() const;
    void SetAnsiSort(bool AValue);
    bool CaseInsensitive() const;
    void SetCaseInsensitive(bool AValue);
    bool ColumnSorting() const { return columnSorting_; }
    void SetColumnSorting(bool AValue) { columnSorting_ = AValue; }
    TqxGridLines GridLines() const { return gridLines_; }
    void SetGridLines(TqxGridLines AValue);
    bool RowSelect() const { return rowSelect_; }
    // True clears the focused column.
    void SetRowSelect(bool AValue);
    bool ShowHeader() const { return showHeader_; }
    void SetShowHeader(bool AValue);

    TqxCustomLookupGrid* Grid() const { return grid_; }
    // Fired after the grid re-laid out for a change of GridLines or ShowHeader.
    TNotifyEvent OnChanged;

protected:
    TPersistent* GetOwner() override;

private:
    void Changed();
    void SetControllerOption(TqxDataControllerOption AOption, bool AValue);

    TqxCustomLookupGrid* grid_;
    bool columnSorting_ = true;
    TqxGridLines gridLines_ = glBoth;
    bool rowSelect_ = true;
    bool showHeader_ = true;
};

// The defaults a column's editor takes: only whether a display format is set,
// which is the data controller's text-stored flag of the column's item.
class TqxLookupGridDefaultValuesProvider : public TqxCustomEditDefaultValuesProvider {
    QV_CLASS(TqxLookupGridDefaultValuesProvider, TqxCustomEditDefaultValuesProvider)
public:
    explicit TqxLookupGridDefaultValuesProvider(TPersistent* AOwner = nullptr)
        : TqxCustomEditDefaultValuesProvider(AOwner) {}
    bool IsDisplayFormatDefined(bool AIsCurrencyAccepted) override;
};

using TqxLookupGridDefaultValuesProviderClass = TClassOf<TqxCustomEditDefaultValuesProvider, TPersistent*>;

// True when the text of AColumn's item is kept by the data controller; without
// AIsCurrencyAccepted a text kept only for the currency format does not count,
// as a data set field's currency format counts only for editors that accept it.
bool LookupGridColumnTextStored(TqxLookupGridColumn* AColumn, bool AIsCurrencyAccepted);

class TqxLookupGridColumn : public TCollectionItem, public IqxRepositoryItemWatcher {
    QV_CLASS(TqxLookupGridColumn, TCollectionItem)
public:
    explicit TqxLookupGridColumn(TCollection* Collection);
    ~TqxLookupGridColumn() override;

    // Restores the defaults, then copies what the source has (inside the collection's update).
    void Assign(TPersistent* Source) override;
    // Also renumbers the data controller's items.
    void SetIndex(int Value) override;

    String Caption();
    void SetCaption(const String& AValue);
    bool IsCaptionStored() const { return captionAssigned_; }
    bool Fixed() const { return fixed_; }
    void SetFixed(bool AValue);
    TAlignment HeaderAlignment() const { return headerAlignment_; }
    void SetHeaderAlignment(TAlignment AValue);
    Integer MinWidth() const { return minWidth_; }
    // A negative value is taken as 0; a width below the new minimum widens.
    void SetMinWidth(Integer AValue);
    bool Sorting() const { return sorting_; }
    void SetSorting(bool AValue);
    // The sort order of the column's item in the data controller.
    TqxDataSortOrder SortOrder();
    void SetSortOrder(TqxDataSortOrder AValue);
    TqxEditRepositoryItem* RepositoryItem() const { return repositoryItem_; }
    void SetRepositoryItem(TqxEditRepositoryItem* AValue);
    Integer Width();
    void SetWidth(Integer AValue);
    bool IsWidthStored() const { return widthAssigned_; }

    TqxCustomLookupGrid* Grid() const { return grid_; }
    // Made on first use, owned by the column.
    TqxCustomEditDefaultValuesProvider* DefaultValuesProvider();
    // The active repository item's properties.
    TqxCustomEditProperties* Properties() { return ActiveRepositoryItem()->Properties(); }

    // Operations of the class, in their order.
    virtual void ClampWidth(Integer& AWidth);
    virtual TqxLookupGridDefaultValuesProviderClass DefaultValuesProviderClass();
    virtual TqxValueTypeClass ValueTypeClass();
    virtual void SetValueTypeClass(TqxValueTypeClass AValue);
    virtual void DefaultCaption(String& AText) { AText.clear(); }
    virtual TqxEditRepositoryItem* RegisteredRepositoryItem();
    virtual Integer DefaultWidth() { return 64; }
    virtual TFont* ContentFont();
    virtual TqxEditRepositoryItem* DefaultRepositoryItem();
    virtual TqxEditRepositoryItem* ActiveRepositoryItem();
    virtual bool IsLeftmost() { return Index() == 0; }
    virtual bool IsRightmost() { return Collection() && Index() == Collection()->Count() - 1; }
    virtual void RestoreDefaults();

    void ItemRemoved(TqxEditRepositoryItem* Sender) override;
    void ItemPropertiesChanged(TqxEditRepositoryItem* Sender) override;

private:
    void ReportChange() { Changed(false); }

    TqxCustomLookupGrid* grid_ = nullptr;
    String caption_;
    bool captionAssigned_ = false;
    Integer width_ = 0;
    bool widthAssigned_ = false;
    TAlignment headerAlignment_ = taLeftJustify;
    Integer minWidth_ = 20;
    bool fixed_ = false;
    bool sorting_ = true;
    TqxEditRepositoryItem* repositoryItem_ = nullptr;
    std::unique_ptr<TqxEditRepositoryItem> internalItem_;
    std::unique_ptr<TqxCustomEditDefaultValuesProvider> defaultValuesProvider_;
};

using TqxLookupGridColumnClass = TClassOf<TCollectionItem, TCollection*>;

class TqxLookupGridColumns : public TCollection {
    QV_CLASS(TqxLookupGridColumns, TCollection)
public:
    TqxLookupGridColumns(TqxCustomLookupGrid* AGrid, TqxLookupGridColumnClass AColumnClass);

    TqxLookupGridColumn* Items(int AIndex) const {
        return static_cast<TqxLookupGridColumn*>(TCollection::Items(AIndex));
    }
    TqxLookupGridColumn* Add() { return static_cast<TqxLookupGridColumn*>(TCollection::Add()); }
    TqxCustomLookupGrid* Grid() const { return grid_; }

    // Also brackets a grid update (unless the grid is being destroyed).
    void BeginUpdate() override;
    void EndUpdate() override;

protected:
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;

private:
    TqxCustomLookupGrid* grid_;
};

using TqxLookupGridColumnsClass = TClassOf<TqxLookupGridColumns, TqxCustomLookupGrid*, TqxLookupGridColumnClass>;

// Serves the grid's columns as its items; its owner is the grid.
class TqxLookupGridDataController : public TqxDataController {
    QV_CLASS(TqxLookupGridDataController, TqxDataController)
public:
    explicit TqxLookupGridDataController(TPersistent* AOwner) : TqxDataController(AOwner) {}
    ~TqxLookupGridDataController() override;
    TObject* GetItem(Integer AIndex) override;
    TqxCustomLookupGrid* Grid() const;
};

using TqxLookupGridCloseUpEvent = TEvent<void(TObject* Sender, bool AAccept)>;
using TqxLookupGridDataControllerClass = TClassOf<TqxCustomDataController, TPersistent*>;
using TqxLookupGridPainterClass = TClassOf<TqxLookupGridPainter, TqxCustomLookupGrid*>;
using TqxLookupGridViewInfoClass = TClassOf<TqxLookupGridViewInfo, TqxCustomLookupGrid*>;

class TqxCustomLookupGrid : public TqxControl {
    QV_CLASS(TqxCustomLookupGrid, TqxControl)
public:
    explicit TqxCustomLookupGrid(TComponent* AOwner);
    ~TqxCustomLookupGrid() override;
    void BeforeDestruction() override;

    // A lock counter that also brackets the data controller's update; the last
    // EndUpdate applies a pending layout change.
    void BeginUpdate();
    void EndUpdate();
    bool IsLocked() const { return lockCount_ > 0; }

    // The header plus the whole rows that fit into AHeight (at least 1, at most the row count).
    Integer FitHeightToRows(Integer AHeight);
    Integer HeightForRows(Integer ARowCount);
    bool IsRowAt(const TPoint& P);
    TqxLookupGridHitInfo HitTest(const TPoint& P);
    void MakeFocusedRowVisible();
    // On adds one to the mouse-move skip counter, off takes one away (never below 0).
    void SkipMouseMoves(bool AOn);
    Integer MouseMoveSkipCount() const { return skipMouseMoves_; }
    // In popup mode the grid hot-tracks the mouse, draws no outer border and
    // always draws the focus rectangle.
    void SetPopupMode(bool AValue);

    TqxLookupGridColumns* Columns() const { return columns_.get(); }
    void SetColumns(TqxLookupGridColumns* AValue) { columns_->Assign(AValue); }
    TqxLookupGridOptions* Options() const { return options_.get(); }
    void SetOptions(TqxLookupGridOptions* AValue) { options_->Assign(AValue); }
    TqxCustomDataController* DataController() const { return dataController_.get(); }
    TqxLookupGridViewInfo* ViewInfo() const { return viewInfo_.get(); }
    TqxLookupGridPainter* Painter() const { return painter_.get(); }
    TqxLookupGridColumn* FocusedColumn() const { return focusedColumn_; }
    // Clamped to the columns; with RowSelect no column is focused.
    void SetFocusedColumnIndex(Integer AIndex);
    Integer FocusedRowIndex() const { return dataController_ ? dataController_->GetFocusedRowIndex() : -1; }
    // Clamped to the rows, focused and marked selected.
    void SetFocusedRowIndex(Integer ARowIndex);
    Integer RowCount() const { return dataController_ ? dataController_->GetRowCount() : 0; }
    Integer FirstVisibleRow() const { return firstVisibleRow_; }
    void SetFirstVisibleRow(Integer AValue);
    Integer VisibleRowCount() const;
    Integer AutoScrollDirection() const { return autoScrollDirection_; }
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
    // The canvas measuring and painting take: the control's while the window exists.
    TqxCanvas* PaintCanvas();

    TqxLookupGridCloseUpEvent OnCloseUp;
    TNotifyEvent OnDataChanged;
    // Fired by NotifyHookA and NotifyHookB only.
    TNotifyEvent OnNotifyHookA;
    TNotifyEvent OnNotifyHookB;

    // Operations the grid adds, in their order.
    virtual void ColumnAdded(TqxLookupGridColumn* AColumn);
    virtual void LayoutNeeded(Integer AFlags);
    virtual void CreateViewObjects();
    virtual void CreateDataController();
    virtual void DestroyViewObjects();
    virtual void DestroyDataController();
    virtual void CellClicked(Integer ARowIndex, Integer AColumnIndex, TShiftState AShift);
    virtual void HeaderClicked(TqxLookupGridColumn* AColumn, TShiftState AShift);
    virtual TqxLookupGridColumnClass ColumnClass();
    virtual TqxLookupGridColumnsClass ColumnsClass();
    virtual TqxLookupGridDataControllerClass DataControllerClass();
    virtual TqxCustomLookAndFeelPainterClass LookAndFeelPainterClass() { return LookAndFeelPainter(); }
    virtual TqxLookupGridPainterClass GridPainterClass();
    virtual Integer RowsBeforeWindow();
    virtual Integer RowsAfterWindow();
    virtual TqxLookupGridViewInfoClass ViewInfoClass();
    virtual bool IsPopupMode() const { return popupMode_; }
    virtual void ColumnRemoved(TqxLookupGridColumn* AColumn);
    virtual void SetAutoScroll(Integer ADirection);
    virtual void InvalidateFocusedRow();
    virtual void RepaintRow(Integer ARowIndex, bool ARecalculate);
    virtual void RecalculateAndInvalidate();
    virtual void DataChanged();
    virtual void LayoutChanged();
    virtual void NotifyHookA();
    virtual void FinishSelection(bool AAccept);
    virtual void NotifyHookB();
    virtual void FocusedRowChanged(Integer APrevFocusedRowIndex, Integer AFocusedRowIndex);
    virtual void FullUpdate();
    virtual void SelectionChanged(TqxSelectionChangedInfo* AInfo);
    virtual void ControllerChanged(TqxUpdateControlInfo* AInfo);
    virtual void MarkFocusedRowSelected(bool AFlag);

    Integer OuterBorderWidth() override;

protected:
    // Descendants name their column, columns and data controller classes here:
    // the constructor makes the objects, before a descendant's operations are reachable.
    TqxCustomLookupGrid(TComponent* AOwner, TqxLookupGridColumnsClass AColumnsClass,
                        TqxLookupGridColumnClass AColumnClass, TqxLookupGridDataControllerClass ADataControllerClass);

    void Loaded() override;
    void CreateWnd() override;
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool AcceptsMouseDownWithoutFocus() override { return true; }
    void CancelMouseOperations() override;
    void ColorChanged() override { FullUpdate(); }
    void FontChanged() override;
    void BoundsChanged() override;
    void FocusChanged() override;
    void SetInternalControlsParent() override;
    void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) override;
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) override;

    bool IsGridMode();
    // The first row that keeps the last page full, with the controller's window
    // moved in grid mode when the row lies beyond it.
    Integer ClampFirstVisibleRow(Integer ARow);
    // Moves the first visible row a page up (ADirection -1) or down (1).
    void ScrollPage(Integer ADirection);
    void PageUp();
    void PageDown();
    // Up (-1) or Down (1) as the keys move the focus.
    void MoveFocusedRow(Integer ADistance);

private:
    void AutoScrollTimer(TObject* Sender);
    void SetFirstVisibleRowCore(Integer AValue, bool ANotify);

    TqxLookupGridColumnsClass columnsClass_;
    TqxLookupGridColumnClass columnClass_;
    TqxLookupGridDataControllerClass dataControllerClass_;
    std::unique_ptr<TqxLookupGridColumns> columns_;
    TqxLookupGridColumn* focusedColumn_ = nullptr;
    std::unique_ptr<TqxLookupGridOptions> options_;
    std::unique_ptr<TqxLookupGridPainter> painter_;
    std::unique_ptr<TqxLookupGridViewInfo> viewInfo_;
    std::unique_ptr<TqxCustomDataController> dataController_;
    std::unique_ptr<TqxScreenCanvas> screenCanvas_;
    Integer firstVisibleRow_ = 0;
    Integer lockCount_ = 0;
    Integer pendingChanges_ = 0;
    bool popupMode_ = false;
    bool pressedInCell_ = false;
    Integer skipMouseMoves_ = 0;
    std::unique_ptr<TqxTimer> autoScrollTimer_;
    Integer autoScrollDirection_ = kqxLookupGridScrollNone;
};
