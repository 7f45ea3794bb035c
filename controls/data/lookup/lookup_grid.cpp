/*
 * Runs a grid control that shows the rows of a data controller in columns, for use on its own or
 * inside a popup. Columns, options and the controller all report their changes to the grid, which
 * answers with FullUpdate: it corrects the top row, recalculates the view info, invalidates the
 * window and sets the scroll bars. BeginUpdate and EndUpdate lock grid and controller together,
 * and layout requests made under the lock collapse into one when it ends. A column's index doubles
 * as its item index in the controller, so both lists must stay in the same order. Without a window
 * handle no layout is drawn, but heights can still be measured.
 */
#include "controls/data/lookup/lookup_grid.h"

#include <algorithm>

#include "controls/data/lookup/edit_repository_items.h"
#include "controls/data/lookup/lookup_grid_layout.h"
#include "controls/data/lookup/lookup_grid_view_info.h"
#include "controls/data/lookup/registered_repository_items.h"
#include "controls/foundation/timers.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxLookupGridOptions) {
    using O = TqxLookupGridOptions;
    c.Property(L"AnsiSort", &O::AnsiSort, &O::SetAnsiSort).Default(false);
    c.Property(L"CaseInsensitive", &O::CaseInsensitive, &O::SetCaseInsensitive).Default(false);
    c.Property(L"ColumnSorting", &O::ColumnSorting, &O::SetColumnSorting).Default(true);
    c.Property(L"GridLines", &O::GridLines, &O::SetGridLines).Default(glBoth);
    c.Property(L"RowSelect", &O::RowSelect, &O::SetRowSelect).Default(true);
    c.Property(L"ShowHeader", &O::ShowHeader, &O::SetShowHeader).Default(true);
}

QV_DEFINE_CLASS(TqxLookupGridDefaultValuesProvider) {}

QV_DEFINE_CLASS(TqxLookupGridColumn) {
    using C = TqxLookupGridColumn;
    c.Property(L"Caption", &C::Caption, &C::SetCaption).Stored(&C::IsCaptionStored);
    c.Property(L"Fixed", &C::Fixed, &C::SetFixed).Default(false);
    c.Property(L"HeaderAlignment", &C::HeaderAlignment, &C::SetHeaderAlignment).Default(taLeftJustify);
    // RestoreDefaults resets fields to the same values as declared here, such as 20 for the
    // minimum width and true for Sorting, so change both places together.
    c.Property(L"MinWidth", &C::MinWidth, &C::SetMinWidth).Default(20);
    c.Property(L"Sorting", &C::Sorting, &C::SetSorting).Default(true);
    c.Property(L"SortOrder", &C::SortOrder, &C::SetSortOrder).Default(soNone);
    c.Property(L"RepositoryItem", &C::RepositoryItem, &C::SetRepositoryItem);
    c.Property(L"Width", &C::Width, &C::SetWidth).Stored(&C::IsWidthStored);
}

QV_DEFINE_CLASS(TqxLookupGridColumns) {}

QV_DEFINE_CLASS(TqxLookupGridDataController) {
    using D = TqxLookupGridDataController;
    c.Property(L"OnCompare", &D::OnCompare, &D::OnCompare);
}

QV_DEFINE_CLASS(TqxCustomLookupGrid) {}

// --- TqxLookupGridOptions --------------------------------------------------------

TPersistent* TqxLookupGridOptions::GetOwner() { return grid_; }

// Copies through the setters, with the grid locked meanwhile, so that the several changes end in
// one layout. The scope guard releases the lock even if a setter throws.
void TqxLookupGridOptions::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxLookupGridOptions*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (grid_) grid_->BeginUpdate();
    TScopeExit done([&] {
        if (grid_) grid_->EndUpdate();
    });
    SetAnsiSort(source->AnsiSort());
    SetCaseInsensitive(source->CaseInsensitive());
    SetColumnSorting(source->ColumnSorting());
    SetGridLines(source->GridLines());
    SetRowSelect(source->RowSelect());
    SetShowHeader(source->ShowHeader());
}

// The two sort options are not kept in this object but read from the controller's option set, so
// they are false while there is no grid or controller.
bool TqxLookupGridOptions::AnsiSort() const {
    return grid_ && grid_->DataController() && grid_->DataController()->Options().Contains(optAnsiSort);
}

bool TqxLookupGridOptions::CaseInsensitive() const {
    return grid_ && grid_->DataController() && grid_->DataController()->Options().Contains(optCaseInsensitive);
}

// Reads the whole option set, changes one member and writes it back, which leaves the controller's
// other options as they were. Without a controller the value is dropped, not remembered.
void TqxLookupGridOptions::SetControllerOption(TqxDataControllerOption AOption, bool AValue) {
    if (!grid_ || !grid_->DataController()) return;
    TqxDataControllerOptions options = grid_->DataController()->Options();
    if (AValue)
        options += AOption;
    else
        options -= AOption;
    grid_->DataController()->SetOptions(options);
}

void TqxLookupGridOptions::SetAnsiSort(bool AValue) { SetControllerOption(optAnsiSort, AValue); }
void TqxLookupGridOptions::SetCaseInsensitive(bool AValue) { SetControllerOption(optCaseInsensitive, AValue); }

void TqxLookupGridOptions::SetGridLines(TqxGridLines AValue) {
    if (gridLines_ == AValue) return;
    gridLines_ = AValue;
    Changed();
}

void TqxLookupGridOptions::SetRowSelect(bool AValue) {
    if (rowSelect_ == AValue) return;
    rowSelect_ = AValue;
    // rowSelect_ must already be true here: SetFocusedColumnIndex reads it and then clears the
    // focused column whatever index it gets. Turning row selection off leaves the focused column
    // empty until one is set.
    if (rowSelect_ && grid_) grid_->SetFocusedColumnIndex(-1);
}

void TqxLookupGridOptions::SetShowHeader(bool AValue) {
    if (showHeader_ == AValue) return;
    showHeader_ = AValue;
    Changed();
}

// The grid is laid out before OnChanged fires, unless it is locked, in which case the handler runs
// ahead of the layout.
void TqxLookupGridOptions::Changed() {
    if (grid_) grid_->LayoutChanged();
    if (OnChanged) OnChanged(this);
}

// --- Columns ---------------------------------------------------------------------

bool TqxLookupGridDefaultValuesProvider::IsDisplayFormatDefined(bool AIsCurrencyAccepted) {
    return LookupGridColumnTextStored(dynamic_cast<TqxLookupGridColumn*>(Owner()), AIsCurrencyAccepted);
}

bool LookupGridColumnTextStored(TqxLookupGridColumn* AColumn, bool AIsCurrencyAccepted) {
    if (!AColumn || !AColumn->Grid() || !AColumn->Collection()) return false;
    TqxCustomDataController* controller = AColumn->Grid()->DataController();
    const Integer index = AColumn->Index();
    // A column can sit in the collection before the controller has an item for it, so the index is
    // checked against the item count first.
    return controller && index < controller->GetItemCount() &&
           controller->IsItemTextStored(index, !AIsCurrencyAccepted);
}

// Registers the new column with its grid. In a collection of another class grid_ stays null, and
// the methods that need the grid then do nothing or return a neutral value.
TqxLookupGridColumn::TqxLookupGridColumn(TCollection* Collection) : TCollectionItem(Collection) {
    if (auto* columns = dynamic_cast<TqxLookupGridColumns*>(Collection)) grid_ = columns->Grid();
    if (grid_) grid_->ColumnAdded(this);
}

// Leaves the grid first, so that the focused column and the controller item are dropped while the
// column is still whole, then stops listening so that the repository item cannot call a destroyed
// column.
TqxLookupGridColumn::~TqxLookupGridColumn() {
    if (grid_) grid_->ColumnRemoved(this);
    if (repositoryItem_) repositoryItem_->RemoveListener(this);
    internalItem_.reset();
    defaultValuesProvider_.reset();
}

// Caption and width are copied only if the source had them assigned; otherwise this column goes on
// using its own defaults. The collection is locked throughout, so the setters cause one layout.
void TqxLookupGridColumn::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxLookupGridColumn*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    if (Collection()) Collection()->BeginUpdate();
    TScopeExit done([&] {
        if (Collection()) Collection()->EndUpdate();
    });
    // This does not touch the sort order or the repository item; both are overwritten
    // unconditionally below.
    RestoreDefaults();
    if (source->captionAssigned_) SetCaption(source->caption_);
    SetHeaderAlignment(source->HeaderAlignment());
    SetMinWidth(source->MinWidth());
    SetFixed(source->Fixed());
    SetSorting(source->Sorting());
    SetSortOrder(source->SortOrder());
    SetRepositoryItem(source->RepositoryItem());
    // Must follow SetMinWidth, because SetWidth clamps to the current minimum. With a source
    // minimum of 10 and width of 15, setting the width first would clamp it to the default minimum
    // and give 20.
    if (source->widthAssigned_) SetWidth(source->width_);
}

// After the collection has moved the column, the controller has to renumber its items, since sort
// order and value type are looked up by Index().
void TqxLookupGridColumn::SetIndex(int Value) {
    TCollectionItem::SetIndex(Value);
    if (grid_ && grid_->DataController()) grid_->DataController()->UpdateItemIndexes();
}

String TqxLookupGridColumn::Caption() {
    if (captionAssigned_) return caption_;
    String text;
    DefaultCaption(text);
    return text;
}

void TqxLookupGridColumn::SetCaption(const String& AValue) {
    // Equality counts only once a caption is assigned. The first call must go through even for an
    // equal text, because it switches Caption() from the default to caption_.
    if (captionAssigned_ && caption_ == AValue) return;
    caption_ = AValue;
    captionAssigned_ = true;
    ReportChange();
}

void TqxLookupGridColumn::SetFixed(bool AValue) {
    if (fixed_ == AValue) return;
    fixed_ = AValue;
    ReportChange();
}

void TqxLookupGridColumn::SetHeaderAlignment(TAlignment AValue) {
    if (headerAlignment_ == AValue) return;
    headerAlignment_ = AValue;
    ReportChange();
}

// Negative values become 0. Raising the minimum above the present width also turns the width into
// an assigned one: with a default width of 64, a minimum of 100 stores width_ = 100, and lowering
// the minimum later does not bring the default back.
void TqxLookupGridColumn::SetMinWidth(Integer AValue) {
    AValue = std::max<Integer>(AValue, 0);
    if (minWidth_ == AValue) return;
    minWidth_ = AValue;
    if (Width() < minWidth_) {
        width_ = minWidth_;
        widthAssigned_ = true;
    }
    ReportChange();
}

void TqxLookupGridColumn::SetSorting(bool AValue) {
    if (sorting_ == AValue) return;
    sorting_ = AValue;
    ReportChange();
}

// The order is held by the controller, not by the column. A column that has no controller item yet
// reports soNone.
TqxDataSortOrder TqxLookupGridColumn::SortOrder() {
    if (!grid_ || !grid_->DataController() || !Collection()) return soNone;
    const Integer index = Index();
    if (index >= grid_->DataController()->GetItemCount()) return soNone;
    return grid_->DataController()->GetItemSortOrder(index);
}

void TqxLookupGridColumn::SetSortOrder(TqxDataSortOrder AValue) {
    if (!grid_ || !grid_->DataController() || !Collection()) return;
    grid_->DataController()->ChangeSorting(Index(), AValue);
}

// The item is not owned. The listener registration moves along with the pointer, so the column
// hears of property changes and removal from its current item only.
void TqxLookupGridColumn::SetRepositoryItem(TqxEditRepositoryItem* AValue) {
    if (repositoryItem_ == AValue) return;
    if (repositoryItem_) repositoryItem_->RemoveListener(this);
    repositoryItem_ = AValue;
    if (repositoryItem_) repositoryItem_->AddListener(this);
    ReportChange();
}

Integer TqxLookupGridColumn::Width() { return widthAssigned_ ? width_ : DefaultWidth(); }

void TqxLookupGridColumn::SetWidth(Integer AValue) {
    // Clamping comes before the comparison, so a repeated request below the minimum is seen as no
    // change: with a minimum of 20, SetWidth(5) twice stores 20 and reports once.
    ClampWidth(AValue);
    if (widthAssigned_ && width_ == AValue) return;
    width_ = AValue;
    widthAssigned_ = true;
    ReportChange();
}

// Created on first use and owned by the column; later calls return the same object.
TqxCustomEditDefaultValuesProvider* TqxLookupGridColumn::DefaultValuesProvider() {
    if (!defaultValuesProvider_) defaultValuesProvider_.reset(DefaultValuesProviderClass().Create(this));
    return defaultValuesProvider_.get();
}

void TqxLookupGridColumn::ClampWidth(Integer& AWidth) { AWidth = std::max(AWidth, minWidth_); }

TqxLookupGridDefaultValuesProviderClass TqxLookupGridColumn::DefaultValuesProviderClass() {
    return TqxLookupGridDefaultValuesProviderClass::Of<TqxLookupGridDefaultValuesProvider>();
}

TqxValueTypeClass TqxLookupGridColumn::ValueTypeClass() {
    if (!grid_ || !grid_->DataController() || !Collection()) return TqxValueTypeClass();
    return grid_->DataController()->GetItemValueTypeClass(Index());
}

void TqxLookupGridColumn::SetValueTypeClass(TqxValueTypeClass AValue) {
    if (!grid_ || !grid_->DataController() || !Collection()) return;
    grid_->DataController()->SetItemValueTypeClass(Index(), AValue);
}

TqxEditRepositoryItem* TqxLookupGridColumn::RegisteredRepositoryItem() {
    return EditDataRepositoryItems()->GetItem(ValueTypeClass());
}

TFont* TqxLookupGridColumn::ContentFont() { return grid_ ? grid_->Font() : nullptr; }

// Prefers the item registered for the column's value type. If there is none, a text item is made
// once and kept, owned by the column, so the result is never null.
TqxEditRepositoryItem* TqxLookupGridColumn::DefaultRepositoryItem() {
    if (TqxEditRepositoryItem* item = RegisteredRepositoryItem()) return item;
    if (!internalItem_) internalItem_ = std::make_unique<TqxEditRepositoryTextItem>(nullptr);
    return internalItem_.get();
}

// An item set explicitly wins over the registered one, which wins over the internal text item.
TqxEditRepositoryItem* TqxLookupGridColumn::ActiveRepositoryItem() {
    return repositoryItem_ ? repositoryItem_ : DefaultRepositoryItem();
}

// Writes the fields directly rather than through the setters, so a single change is reported and
// no setter clamps or marks a value as assigned.
void TqxLookupGridColumn::RestoreDefaults() {
    captionAssigned_ = false;
    caption_.clear();
    widthAssigned_ = false;
    width_ = 0;
    headerAlignment_ = taLeftJustify;
    minWidth_ = 20;
    fixed_ = false;
    sorting_ = true;
    ReportChange();
}

// The pointer is cleared without RemoveListener, and from then on neither the destructor nor
// SetRepositoryItem touches the item. Notices from an item that is no longer current are ignored.
void TqxLookupGridColumn::ItemRemoved(TqxEditRepositoryItem* Sender) {
    if (Sender != repositoryItem_) return;
    repositoryItem_ = nullptr;
    ReportChange();
}

void TqxLookupGridColumn::ItemPropertiesChanged(TqxEditRepositoryItem*) { ReportChange(); }

TqxLookupGridColumns::TqxLookupGridColumns(TqxCustomLookupGrid* AGrid, TqxLookupGridColumnClass AColumnClass)
    : TCollection(AColumnClass), grid_(AGrid) {}

TPersistent* TqxLookupGridColumns::GetOwner() { return grid_; }

void TqxLookupGridColumns::BeginUpdate() {
    TCollection::BeginUpdate();
    if (grid_ && !grid_->IsDestroying()) grid_->BeginUpdate();
}

void TqxLookupGridColumns::EndUpdate() {
    if (grid_ && !grid_->IsDestroying()) {
        // The collection must end its update first, while the grid is still locked: the layout
        // request from Update is then only noted, and the grid's own EndUpdate carries it out
        // once. The guard unlocks the grid even if the collection's update throws.
        TScopeExit done([&] { grid_->EndUpdate(); });
        TCollection::EndUpdate();
    } else {
        TCollection::EndUpdate();
    }
}

void TqxLookupGridColumns::Update(TCollectionItem*) {
    // Nothing is laid out while the component is loading, since Loaded makes one layout at the
    // end.
    if (grid_ && !grid_->IsDestroying() && !grid_->ComponentState().Contains(csLoading)) grid_->LayoutChanged();
}

// --- TqxLookupGridDataController -------------------------------------------------

TqxLookupGridDataController::~TqxLookupGridDataController() { Fields()->Clear(); }

// Null when the owner is not a lookup grid. The const_cast is needed because GetOwner is not a
// const method.
TqxCustomLookupGrid* TqxLookupGridDataController::Grid() const {
    return dynamic_cast<TqxCustomLookupGrid*>(const_cast<TqxLookupGridDataController*>(this)->GetOwner());
}

// Maps an item index to the column at the same position; an index out of range gives null.
TObject* TqxLookupGridDataController::GetItem(Integer AIndex) {
    TqxCustomLookupGrid* grid = Grid();
    if (!grid || !grid->Columns() || AIndex < 0 || AIndex >= grid->Columns()->Count()) return nullptr;
    return grid->Columns()->Items(AIndex);
}

// --- TqxCustomLookupGrid: life and changes ---------------------------------------

TqxCustomLookupGrid::TqxCustomLookupGrid(TComponent* AOwner)
    : TqxCustomLookupGrid(AOwner, TqxLookupGridColumnsClass::Of<TqxLookupGridColumns>(),
                          TqxLookupGridColumnClass::Of<TqxLookupGridColumn>(),
                          TqxLookupGridDataControllerClass::Of<TqxLookupGridDataController>()) {}

TqxCustomLookupGrid::TqxCustomLookupGrid(TComponent* AOwner, TqxLookupGridColumnsClass AColumnsClass,
                                         TqxLookupGridColumnClass AColumnClass,
                                         TqxLookupGridDataControllerClass ADataControllerClass)
    : TqxControl(AOwner),
      columnsClass_(AColumnsClass),
      columnClass_(AColumnClass),
      dataControllerClass_(ADataControllerClass) {
    screenCanvas_ = std::make_unique<TqxScreenCanvas>();
    options_ = std::make_unique<TqxLookupGridOptions>(this);
    // No descendant's override can be reached while this constructor runs, so ColumnsClass and
    // ColumnClass answer here with the classes passed in as arguments.
    columns_.reset(ColumnsClass().Create(this, ColumnClass()));
    // The view objects must exist before the controller. FullUpdate checks only for the controller
    // before it uses viewInfo_, and adding columns to the new controller can already lead there.
    CreateViewObjects();
    CreateDataController();
    SetColor(clWindow);
    SetParentColor(false);
    SetWidth(250);
    SetHeight(200);
    SetKeys(TqxControlKeys{ckArrows});
    SetScrollBars(ssVertical);
}

// The columns go after the controller, so that each one's ColumnRemoved finds no controller and
// just clears the focus. They are released here, not left to member destruction, while the grid's
// other members can still be reached.
TqxCustomLookupGrid::~TqxCustomLookupGrid() {
    autoScrollTimer_.reset();
    DestroyViewObjects();
    DestroyDataController();
    options_.reset();
    columns_.reset();
}

void TqxCustomLookupGrid::BeforeDestruction() {
    SetAutoScroll(kqxLookupGridScrollNone);
    TqxControl::BeforeDestruction();
}

void TqxCustomLookupGrid::CreateViewObjects() {
    painter_.reset(GridPainterClass().Create(this));
    viewInfo_.reset(ViewInfoClass().Create(this));
}

void TqxCustomLookupGrid::DestroyViewObjects() {
    viewInfo_.reset();
    painter_.reset();
}

void TqxCustomLookupGrid::CreateDataController() {
    dataController_.reset(DataControllerClass().Create(this));
    // Connected before the columns are added, so the grid also hears of the changes that adding
    // them causes.
    dataController_->OnUpdateControl = TqxUpdateControlEvent(this, &TqxCustomLookupGrid::ControllerChanged);
    // Columns made before the controller (from the columns class) become its items.
    for (int i = 0; i < columns_->Count(); ++i) ColumnAdded(columns_->Items(i));
}

void TqxCustomLookupGrid::DestroyDataController() {
    // The event is cut first, so that nothing the controller reports while being destroyed comes
    // back to the grid.
    if (dataController_) dataController_->OnUpdateControl = nullptr;
    dataController_.reset();
}

TqxLookupGridColumnClass TqxCustomLookupGrid::ColumnClass() { return columnClass_; }

TqxLookupGridColumnsClass TqxCustomLookupGrid::ColumnsClass() { return columnsClass_; }

TqxLookupGridDataControllerClass TqxCustomLookupGrid::DataControllerClass() { return dataControllerClass_; }

TqxLookupGridPainterClass TqxCustomLookupGrid::GridPainterClass() {
    return TqxLookupGridPainterClass::Of<TqxLookupGridPainter>();
}

TqxLookupGridViewInfoClass TqxCustomLookupGrid::ViewInfoClass() {
    return TqxLookupGridViewInfoClass::Of<TqxLookupGridViewInfo>();
}

void TqxCustomLookupGrid::ColumnAdded(TqxLookupGridColumn* AColumn) {
    // A column created before the controller is passed over here and picked up later by
    // CreateDataController.
    if (!dataController_ || !AColumn->Collection()) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    dataController_->AddItem(AColumn);
}

void TqxCustomLookupGrid::ColumnRemoved(TqxLookupGridColumn* AColumn) {
    // Done before the controller check, because the pointer would dangle even when there is no
    // controller left.
    if (focusedColumn_ == AColumn) focusedColumn_ = nullptr;
    if (!dataController_) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    dataController_->RemoveItem(AColumn);
}

void TqxCustomLookupGrid::BeginUpdate() {
    ++lockCount_;
    if (dataController_) dataController_->BeginUpdate();
}

// The controller ends its update while the grid is still locked, so the changes it reports then
// are only noted as pending. After that the count drops, and LayoutNeeded(0), which adds no flag
// of its own, lays out if something is pending. With two nested locks the inner call goes from 2
// to 1 and does nothing; the outer one reaches 0 and lays out once.
void TqxCustomLookupGrid::EndUpdate() {
    TScopeExit unlock([&] {
        --lockCount_;
        LayoutNeeded(0);
    });
    if (dataController_) dataController_->EndUpdate();
}

void TqxCustomLookupGrid::LayoutNeeded(Integer AFlags) {
    pendingChanges_ |= AFlags;
    if (IsLocked() || pendingChanges_ == 0 || IsDestroying()) return;
    // Cleared before the update, so that a request raised during FullUpdate is kept instead of
    // being wiped afterwards.
    pendingChanges_ = 0;
    FullUpdate();
}

void TqxCustomLookupGrid::Loaded() {
    TqxControl::Loaded();
    LayoutChanged();
}

void TqxCustomLookupGrid::FullUpdate() {
    if (IsDestroying() || !dataController_) return;
    if (IsLocked()) {
        pendingChanges_ |= kqxLookupGridLayoutChange;
        return;
    }
    // The row count or the height may have changed, so the present top row is corrected again. No
    // notification is wanted, because the next line redraws anyway and would otherwise do it
    // twice.
    SetFirstVisibleRowCore(firstVisibleRow_, false);
    RecalculateAndInvalidate();
}

// Without a window there is nothing to draw; CreateWnd runs FullUpdate again once there is one.
// The calculation must precede UpdateScrollBars, which takes its page size from the visible row
// count.
void TqxCustomLookupGrid::RecalculateAndInvalidate() {
    if (!HandleAllocated() || IsDestroying()) return;
    viewInfo_->Calculate();
    Invalidate();
    UpdateScrollBars();
}

// OnDataChanged fires even when the grid is locked and FullUpdate has only noted the layout.
void TqxCustomLookupGrid::DataChanged() {
    FullUpdate();
    if (OnDataChanged) OnDataChanged(this);
}

void TqxCustomLookupGrid::LayoutChanged() { FullUpdate(); }

void TqxCustomLookupGrid::NotifyHookA() {
    if (OnNotifyHookA) OnNotifyHookA(this);
}

void TqxCustomLookupGrid::NotifyHookB() {
    if (OnNotifyHookB) OnNotifyHookB(this);
}

void TqxCustomLookupGrid::FinishSelection(bool AAccept) {
    if (OnCloseUp) OnCloseUp(this, AAccept);
}

// The class of the info object selects the reaction; an info of another class is ignored.
void TqxCustomLookupGrid::ControllerChanged(TqxUpdateControlInfo* AInfo) {
    if (IsDestroying()) return;
    if (dynamic_cast<TqxDataChangedInfo*>(AInfo))
        DataChanged();
    else if (dynamic_cast<TqxLayoutChangedInfo*>(AInfo))
        LayoutChanged();
    else if (auto* focus = dynamic_cast<TqxFocusedRowChangedInfo*>(AInfo))
        FocusedRowChanged(focus->PrevFocusedRowIndex, focus->FocusedRowIndex);
    else if (auto* selection = dynamic_cast<TqxSelectionChangedInfo*>(AInfo))
        SelectionChanged(selection);
}

void TqxCustomLookupGrid::FocusedRowChanged(Integer APrevFocusedRowIndex, Integer AFocusedRowIndex) {
    if (!HandleAllocated()) return;
    TqxLookupGridRowViewInfo* row = viewInfo_->FindRow(AFocusedRowIndex);
    // If the new row is completely in view, only the old and the new row are redrawn. A row cut
    // off at the bottom, say ending at 205 in a client area ending at 200, takes the other branch
    // and is scrolled into view.
    if (row && row->Bounds.Bottom <= viewInfo_->ClientBounds.Bottom) {
        RepaintRow(APrevFocusedRowIndex, true);
        RepaintRow(AFocusedRowIndex, true);
    } else {
        FullUpdate();
        MakeFocusedRowVisible();
    }
}

void TqxCustomLookupGrid::SelectionChanged(TqxSelectionChangedInfo* AInfo) {
    // An empty row list names no particular rows, so the whole grid is refreshed.
    if (AInfo->GetRowIndexCount() == 0) {
        FullUpdate();
        return;
    }
    for (Integer i = 0; i < AInfo->GetRowIndexCount(); ++i) RepaintRow(AInfo->GetRowIndex(i), false);
}

void TqxCustomLookupGrid::RepaintRow(Integer ARowIndex, bool ARecalculate) {
    if (!HandleAllocated()) return;
    TqxLookupGridRowViewInfo* row = viewInfo_->FindRow(ARowIndex);
    if (!row) return;
    // After the data shrank, the view info may still hold rows past the end until the next layout.
    // Such a row is invalidated but not recalculated, as its record is gone.
    if (ARecalculate && ARowIndex < RowCount()) viewInfo_->RecalculateRow(row);
    InvalidateRect(row->Bounds, false);
}

void TqxCustomLookupGrid::InvalidateFocusedRow() { RepaintRow(FocusedRowIndex(), false); }

void TqxCustomLookupGrid::MarkFocusedRowSelected(bool AFlag) {
    if (dataController_) dataController_->SetFocusSelected(AFlag);
}

void TqxCustomLookupGrid::FocusChanged() {
    TqxControl::FocusChanged();
    InvalidateFocusedRow();
}

void TqxCustomLookupGrid::FontChanged() {
    TqxControl::FontChanged();
    FullUpdate();
}

void TqxCustomLookupGrid::BoundsChanged() {
    TqxControl::BoundsChanged();
    FullUpdate();
}

void TqxCustomLookupGrid::SetInternalControlsParent() {
    TqxControl::SetInternalControlsParent();
    FullUpdate();
}

void TqxCustomLookupGrid::LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) {
    TqxControl::LookAndFeelChanged(Sender, AChangedValues);
    LayoutNeeded(kqxLookupGridLayoutChange);
}

Integer TqxCustomLookupGrid::OuterBorderWidth() {
    // In popup mode the grid draws without a border of its own.
    return popupMode_ ? 0 : LookAndFeelPainterClass().ClassOps()->ControlBorderWidth();
}

void TqxCustomLookupGrid::SetPopupMode(bool AValue) {
    if (popupMode_ == AValue) return;
    popupMode_ = AValue;
    LayoutChanged();
}

// A counter, not a flag, so that calls can be nested. A surplus call with false is ignored and the
// count never goes below zero.
void TqxCustomLookupGrid::SkipMouseMoves(bool AOn) {
    if (AOn)
        ++skipMouseMoves_;
    else if (skipMouseMoves_ > 0)
        --skipMouseMoves_;
}

// Before the window exists, measuring uses the screen canvas, so a size can be worked out for a
// list that is not shown yet.
TqxCanvas* TqxCustomLookupGrid::PaintCanvas() { return HandleAllocated() ? QxCanvas() : screenCanvas_.get(); }

void TqxCustomLookupGrid::CreateWnd() {
    TqxControl::CreateWnd();
    FullUpdate();
}

void TqxCustomLookupGrid::Paint() { painter_->Paint(QxCanvas()); }

// --- Geometry --------------------------------------------------------------------

namespace {

// PtInRect counts the left and top edges as inside and the right and bottom edges as outside, so a
// point on the border between two neighbours belongs to one of them only.
bool InRect(const TRect& R, const TPoint& P) { return PtInRect(R.AsRect(), *P.AsPoint()); }

}  // namespace

// Rounds through the row layout, using freshly measured header and row heights, so it does not
// depend on an earlier layout.
Integer TqxCustomLookupGrid::FitHeightToRows(Integer AHeight) {
    viewInfo_->CalculateHeights();
    const Integer height = TqxLookupGridRowLayout(viewInfo_->HeaderHeightValue, viewInfo_->RowHeightValue, RowCount())
                               .FitHeightToRows(AHeight);
    // Measuring made the column view infos anew: lay a shown grid out again.
    if (HandleAllocated()) viewInfo_->Calculate();
    return height;
}

Integer TqxCustomLookupGrid::HeightForRows(Integer ARowCount) {
    viewInfo_->CalculateHeights();
    const Integer height = TqxLookupGridRowLayout(viewInfo_->HeaderHeightValue, viewInfo_->RowHeightValue, RowCount())
                               .HeightForRows(ARowCount);
    if (HandleAllocated()) viewInfo_->Calculate();
    return height;
}

Integer TqxCustomLookupGrid::VisibleRowCount() const { return viewInfo_ ? viewInfo_->VisibleRowCount : 0; }

TqxLookupGridHitInfo TqxCustomLookupGrid::HitTest(const TPoint& P) {
    TqxLookupGridHitInfo hit;
    if (!InRect(viewInfo_->ClientBounds, P)) return hit;
    if (InRect(viewInfo_->HeadersRect, P)) {
        for (size_t i = 0; i < viewInfo_->Columns.size(); ++i)
            if (InRect(viewInfo_->Columns[i]->Bounds, P)) {
                hit.Kind = lghtHeader;
                hit.ColumnIndex = static_cast<Integer>(i);
                return hit;
            }
        // A point in the header strip beyond the last column ends here, so it is not looked up
        // among the rows.
        return hit;
    }
    for (auto& row : viewInfo_->Rows) {
        if (!InRect(row->Bounds, P)) continue;
        hit.RowIndex = row->RowIndex;
        for (auto& cell : row->Cells)
            if (P.X >= cell->Bounds.Left && P.X < cell->Bounds.Right) {
                hit.Kind = lghtCell;
                hit.ColumnIndex = cell->ColumnIndex;
                break;
            }
        break;
    }
    return hit;
}

bool TqxCustomLookupGrid::IsRowAt(const TPoint& P) { return HitTest(P).RowIndex != -1; }

bool TqxCustomLookupGrid::IsGridMode() { return dataController_ && dataController_->Provider()->IsGridMode(); }

// In grid mode the controller holds only part of the records. One extra scroll position stands for
// whatever lies before that part, and RowsAfterWindow does the same for the end, so the thumb can
// be moved past the loaded rows.
Integer TqxCustomLookupGrid::RowsBeforeWindow() { return IsGridMode() && !dataController_->IsBOF() ? 1 : 0; }

Integer TqxCustomLookupGrid::RowsAfterWindow() { return IsGridMode() && !dataController_->IsEOF() ? 1 : 0; }

// In grid mode a request outside the loaded rows scrolls the controller and then pins the top row
// to the first row or the last page. With 10 rows and a lastPage of 6, row -2 scrolls by -2 and
// gives 0, row 12 scrolls by 12 - 10 + 1 = 3 and gives 6, and row 8 scrolls by 8 - 6 = 2 and gives
// 6. At either end of the data only the pinning remains.
Integer TqxCustomLookupGrid::ClampFirstVisibleRow(Integer ARow) {
    if (IsGridMode()) {
        const Integer lastPage = viewInfo_->CorrectFirstVisibleRow(RowCount());
        if (ARow < 0) {
            if (!dataController_->IsBOF()) dataController_->Scroll(ARow);
            ARow = 0;
        } else if (ARow >= RowCount()) {
            if (!dataController_->IsEOF()) dataController_->Scroll(ARow - RowCount() + 1);
            ARow = lastPage;
        } else if (ARow > lastPage) {
            if (!dataController_->IsEOF()) dataController_->Scroll(ARow - lastPage);
            ARow = lastPage;
        }
    }
    // The row count is read again, since scrolling may have changed it. The inner max keeps the
    // upper bound at 0 for an empty list; std::clamp requires that it is not below the lower one.
    ARow = std::clamp<Integer>(ARow, 0, std::max<Integer>(RowCount() - 1, 0));
    return viewInfo_->CorrectFirstVisibleRow(ARow);
}

void TqxCustomLookupGrid::SetFirstVisibleRowCore(Integer AValue, bool ANotify) {
    viewInfo_->CalculateHeights();
    const Integer row = ClampFirstVisibleRow(AValue);
    // An unchanged row ends the call, even if clamping has scrolled the controller.
    if (row == firstVisibleRow_) return;
    firstVisibleRow_ = row;
    if (!ANotify) return;
    SkipMouseMoves(true);
    TScopeExit skip([&] { SkipMouseMoves(false); });
    RecalculateAndInvalidate();
}

void TqxCustomLookupGrid::SetFirstVisibleRow(Integer AValue) { SetFirstVisibleRowCore(AValue, true); }

void TqxCustomLookupGrid::MakeFocusedRowVisible() {
    const Integer row = FocusedRowIndex();
    if (row < 0) return;
    if (row < firstVisibleRow_) {
        SetFirstVisibleRow(row);
        return;
    }
    // Before the first layout the visible count is 0; treating it as 1 keeps the arithmetic below
    // valid.
    const Integer visible = std::max<Integer>(VisibleRowCount(), 1);
    // Scrolls just far enough to make the row the last visible one. With rows 3 to 7 in view and
    // row 9 focused, the top becomes 9 - 5 + 1 = 5, which shows 5 to 9.
    if (row >= firstVisibleRow_ + visible) SetFirstVisibleRow(row - visible + 1);
}

void TqxCustomLookupGrid::SetFocusedColumnIndex(Integer AIndex) {
    TqxLookupGridColumn* column = nullptr;
    // With row selection on, or without columns, no column is focused whatever the index.
    // Otherwise the index is clamped: with three columns, 7 gives column 2 and -1 gives column 0.
    if (!options_->RowSelect() && columns_->Count() > 0)
        column = columns_->Items(std::clamp<Integer>(AIndex, 0, columns_->Count() - 1));
    if (focusedColumn_ == column) return;
    focusedColumn_ = column;
    RepaintRow(FocusedRowIndex(), true);
}

void TqxCustomLookupGrid::SetFocusedRowIndex(Integer ARowIndex) {
    // Also protects the clamp below, whose upper bound would be -1 for an empty list.
    if (RowCount() == 0) return;
    dataController_->ChangeFocusedRowIndex(std::clamp<Integer>(ARowIndex, 0, RowCount() - 1));
    MarkFocusedRowSelected(true);
}

void TqxCustomLookupGrid::InitScrollBarsParameters() {
    if (!viewInfo_ || !dataController_) return;
    const Integer before = RowsBeforeWindow();
    // The range counts the extra positions at both ends. Ten rows in the middle of a grid mode
    // data set give 0 to 1 + 10 + 1 - 1 = 11, with the top row shifted by 1; outside grid mode the
    // range is 0 to 9.
    SetScrollBarInfo(sbVertical, 0, before + RowCount() + RowsAfterWindow() - 1, 1, VisibleRowCount(),
                     before + firstVisibleRow_, true, true);
}

void TqxCustomLookupGrid::ScrollPage(Integer ADirection) {
    const Integer visible = VisibleRowCount();
    // A page keeps one row of overlap: with five rows visible from row 10, paging down goes to row
    // 14, the last one seen before. With fewer than two visible rows the step is 1, so paging
    // still moves.
    const Integer step = visible < 2 ? 1 : visible - 1;
    SetFirstVisibleRow(firstVisibleRow_ + ADirection * step);
}

void TqxCustomLookupGrid::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) {
    if (AScrollBarKind != sbVertical) return;
    switch (AScrollCode) {
    case scLineUp: SetFirstVisibleRow(firstVisibleRow_ - 1); break;
    case scLineDown: SetFirstVisibleRow(firstVisibleRow_ + 1); break;
    case scPageUp: ScrollPage(-1); break;
    case scPageDown: ScrollPage(1); break;
    // In grid mode the thumb takes effect only when it is released, not at each step of the drag,
    // as a move may scroll the controller. With a row before the window, position 0 becomes row
    // -1, which asks for the preceding record.
    case scPosition:
        if (IsGridMode()) SetFirstVisibleRow(AScrollPos - RowsBeforeWindow());
        break;
    // With all rows at hand the list follows the thumb during the drag, so the final scPosition
    // has nothing left to do.
    case scTrack:
        if (!IsGridMode()) SetFirstVisibleRow(AScrollPos);
        break;
    default: break;
    }
    // Returns the position actually reached, after clamping and any scrolling, so that the thumb
    // matches the rows on view.
    AScrollPos = RowsBeforeWindow() + firstVisibleRow_;
}
