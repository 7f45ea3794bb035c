/*
 * Binds the lookup grid to a data set. The grid's constructor hands its column and data controller
 * classes to the base grid; the controller then holds the data source, the key field names and the
 * field of each column. A column finds its field in the controller under its own index, so column
 * order and controller items must correspond. When data changes, the grid passes each column's
 * current field to its default values provider. In grid mode over a sequenced data set, the
 * vertical scroll bar works on record numbers instead of loaded rows.
 */
#include "controls/data/lookup/lookup_db_grid.h"

#include <algorithm>

#include "controls/data/db/db_fields.h"
#include "controls/data/lookup/lookup_grid_view_info.h"
#include "controls/data/lookup/registered_repository_items.h"
#include "framework/data/data_link.h"
#include "framework/data/data_set.h"
#include "framework/data/field.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TqxLookupDBGridDefaultValuesProvider) {}

// FieldName is the one property this class adds to the base column, and it reads and writes the
// controller's item once there is one.
QV_DEFINE_CLASS(TqxLookupDBGridColumn) {
    using C = TqxLookupDBGridColumn;
    c.Property(L"FieldName", &C::FieldName, &C::SetFieldName);
}

QV_DEFINE_CLASS(TqxLookupDBGridColumns) {}

QV_DEFINE_CLASS(TqxLookupGridDBDataController) {
    using D = TqxLookupGridDBDataController;
    c.Property(L"OnCompare", &D::OnCompare, &D::OnCompare);
}

QV_DEFINE_CLASS(TqxCustomLookupDBGrid) {}

QV_DEFINE_CLASS(TqxLookupDBGrid) {
    using G = TqxLookupDBGrid;
    c.Publish({L"Align", L"Anchors"});
    c.Publish(L"Color").Default(clWindow);
    c.Publish({L"Font", L"ParentFont", L"Visible"});
    c.Property(L"Columns", &G::Columns, &G::SetColumns);
    c.Property(L"Options", &G::Options, &G::SetOptions);
    c.Property(L"LookAndFeel", &G::LookAndFeel, &G::SetLookAndFeel);
    c.Property(L"DataSource", &G::DataSource, &G::SetDataSource);
    c.Property(L"KeyFieldNames", &G::KeyFieldNames, &G::SetKeyFieldNames);
}

// --- Provider and columns ---------------------------------------------------------

bool TqxLookupDBGridDefaultValuesProvider::IsDisplayFormatDefined(bool AIsCurrencyAccepted) {
    return LookupGridColumnTextStored(dynamic_cast<TqxLookupGridColumn*>(Owner()), AIsCurrencyAccepted);
}

TqxCustomLookupDBGrid* TqxLookupDBGridColumn::DBGrid() const { return dynamic_cast<TqxCustomLookupDBGrid*>(Grid()); }

void TqxLookupDBGridColumn::Assign(TPersistent* Source) {
    // The field name is copied first, so the base Assign works on a column already bound to its
    // new field. A source of another column class gives its base settings only.
    if (auto* source = dynamic_cast<TqxLookupDBGridColumn*>(Source)) SetFieldName(source->FieldName());
    TqxLookupGridColumn::Assign(Source);
}

// Until the column sits in a grid whose controller has an item for its index, the name is kept in
// pendingFieldName_. After that the controller's item is the source.
String TqxLookupDBGridColumn::FieldName() {
    TqxCustomLookupDBGrid* grid = DBGrid();
    if (!grid || !grid->DataController() || !Collection() || Index() >= grid->DataController()->GetItemCount())
        return pendingFieldName_;
    return grid->DBDataController()->GetItemFieldName(Index());
}

void TqxLookupDBGridColumn::SetFieldName(const String& AValue) {
    TqxCustomLookupDBGrid* grid = DBGrid();
    if (!grid || !grid->DataController() || !Collection() || Index() >= grid->DataController()->GetItemCount()) {
        pendingFieldName_ = AValue;
        return;
    }
    // With an item in place, the name goes to the controller and pendingFieldName_ stays
    // untouched.
    grid->DBDataController()->ChangeFieldName(Index(), AValue);
    Changed(false);
}

// Gives the field only while its data set is open. Null therefore means no controller item, no
// field or a closed data set, and callers need a fallback for it.
TField* TqxLookupDBGridColumn::Field() {
    TqxCustomLookupDBGrid* grid = DBGrid();
    if (!grid || !grid->DataController() || !Collection() || Index() >= grid->DataController()->GetItemCount())
        return nullptr;
    TField* field = grid->DBDataController()->GetItemField(Index());
    return field && field->DataSet() && field->DataSet()->Active() ? field : nullptr;
}

void TqxLookupDBGridColumn::DefaultCaption(String& AText) {
    TField* field = Field();
    // With the data set closed, the caption falls back to the plain field name.
    AText = field ? field->DisplayName() : FieldName();
}

TqxEditRepositoryItem* TqxLookupDBGridColumn::RegisteredRepositoryItem() {
    // Uses the same registry in which the lookup combo box registers its item for lookup fields.
    // The field is fetched anew on each call, so the answer follows the data set's state.
    return EditDBRepositoryItems()->GetItemByField(Field());
}

// Room for DisplayWidth zeros in the content font plus 4 pixels, widened to the header text when
// headers are shown, then clamped. With a zero 7 pixels wide and a DisplayWidth of 10 that is 74;
// a header needing 90 makes it 90.
Integer TqxLookupDBGridColumn::DefaultWidth() {
    TField* field = Field();
    TqxCustomLookupGrid* grid = Grid();
    if (!field || !grid) return TqxLookupGridColumn::DefaultWidth();
    TqxCanvas* canvas = grid->PaintCanvas();
    // The font must be set before measuring, as TextWidth depends on the font the canvas holds.
    canvas->SetFont(ContentFont());
    Integer width = canvas->TextWidth(L"0") * field->DisplayWidth() + 4;
    if (grid->Options()->ShowHeader())
        width = std::max(width, grid->LookAndFeelPainterClass().ClassOps()->HeaderWidthForText(
                                    canvas, qxBordersAll, Caption(), grid->ViewInfo()->HeaderFont()));
    ClampWidth(width);
    return width;
}

TqxLookupGridDefaultValuesProviderClass TqxLookupDBGridColumn::DefaultValuesProviderClass() {
    return TqxLookupGridDefaultValuesProviderClass::Of<TqxLookupDBGridDefaultValuesProvider>();
}

// Ignores case and returns the first match, or null when there is none.
TqxLookupDBGridColumn* TqxLookupDBGridColumns::ColumnByFieldName(const String& AName) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiCompareText(Items(i)->FieldName(), AName) == 0) return Items(i);
    return nullptr;
}

// --- Data controller ----------------------------------------------------------------

TqxLookupGridDBDataController::TqxLookupGridDBDataController(TPersistent* AOwner) : TqxDBDataController(AOwner) {
    DataModeController()->SetSyncMode(false);
    DataModeController()->SyncInserts = false;
}

// The fields are dropped while this class's part of the object still exists; the base destructor
// runs after this body.
TqxLookupGridDBDataController::~TqxLookupGridDBDataController() { Fields()->Clear(); }

TqxCustomLookupDBGrid* TqxLookupGridDBDataController::Grid() const {
    // The const_cast is there because GetOwner can't be called on a const object. An owner that
    // isn't a database lookup grid gives null, which the callers test.
    return dynamic_cast<TqxCustomLookupDBGrid*>(const_cast<TqxLookupGridDBDataController*>(this)->GetOwner());
}

// The item at an index is the grid's column at that index. Null answers a missing grid, missing
// columns or an index out of range.
TObject* TqxLookupGridDBDataController::GetItem(Integer AIndex) {
    TqxCustomLookupDBGrid* grid = Grid();
    if (!grid || !grid->Columns() || AIndex < 0 || AIndex >= grid->Columns()->Count()) return nullptr;
    return grid->Columns()->Items(AIndex);
}

void TqxLookupGridDBDataController::SourceCursorMoved(Integer ADistance) {
    TqxDBDataController::SourceCursorMoved(ADistance);
    TqxCustomLookupDBGrid* grid = Grid();
    // The scroll bar shows the record number in this mode, so each cursor move has to refresh it.
    // Otherwise its position doesn't depend on the record number.
    if (grid && IsGridMode() && DataSet() && DataSet()->IsSequenced()) grid->UpdateScrollBars();
}

// --- TqxCustomLookupDBGrid -------------------------------------------------------------

TDataSource* TqxCustomLookupDBGrid::DataSource() const {
    // The getters answer null or an empty string without a controller; the setters use it directly
    // and so need one.
    return DataController() ? DBDataController()->DataSource() : nullptr;
}

void TqxCustomLookupDBGrid::SetDataSource(TDataSource* AValue) { DBDataController()->SetDataSource(AValue); }

String TqxCustomLookupDBGrid::KeyFieldNames() const {
    return DataController() ? DBDataController()->KeyFieldNames() : String();
}

void TqxCustomLookupDBGrid::SetKeyFieldNames(const String& AValue) { DBDataController()->SetKeyFieldNames(AValue); }

TqxCustomLookupDBGrid::TqxCustomLookupDBGrid(TComponent* AOwner)
    : TqxCustomLookupGrid(AOwner, TqxLookupGridColumnsClass::Of<TqxLookupDBGridColumns>(),
                          TqxLookupGridColumnClass::Of<TqxLookupDBGridColumn>(),
                          TqxLookupGridDataControllerClass::Of<TqxLookupGridDBDataController>()) {}

// Appends one column per name, in the order of the list. The update bracket turns the additions
// into one change and closes even on an exception.
void TqxCustomLookupDBGrid::CreateColumnsForFields(TStrings* ANames) {
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    for (Integer i = 0; i < ANames->Count(); ++i) Columns()->AddColumn()->SetFieldName(ANames->Strings(i));
}

void TqxCustomLookupDBGrid::SetListFieldNames(const String& AText) {
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    // The old columns go first, with their widths and captions, even if a name appears again in
    // the new text. The update of CreateColumnsForFields nests inside this one.
    Columns()->Clear();
    TStringList names;
    SplitFieldNames(AText, &names);
    CreateColumnsForFields(&names);
}

// Providers get their fields before the base class reacts, so it already works with the new
// formats. For a closed data set Field() is null, which takes the old field away from the
// provider.
void TqxCustomLookupDBGrid::DataChanged() {
    for (int i = 0; i < Columns()->Count(); ++i) {
        TqxLookupDBGridColumn* column = Columns()->Items(i);
        if (auto* provider = dynamic_cast<TqxCustomDBEditDefaultValuesProvider*>(column->DefaultValuesProvider()))
            provider->SetField(column->Field());
    }
    TqxCustomLookupGrid::DataChanged();
}

// True only when the controller is in grid mode and its data set can number its records; RecNo and
// RecordCount are used for scrolling under this condition alone.
bool TqxCustomLookupDBGrid::IsSequencedGridMode() {
    TqxLookupGridDBDataController* controller = DBDataController();
    return controller && controller->IsGridMode() && controller->DataSet() && controller->DataSet()->IsSequenced();
}

void TqxCustomLookupDBGrid::InitScrollBarsParameters() {
    if (!IsSequencedGridMode()) {
        TqxCustomLookupGrid::InitScrollBarsParameters();
        return;
    }
    TDataSet* dataSet = DBDataController()->DataSet();
    const Integer visible = VisibleRowCount();
    // Positions count from 0 and record numbers from 1. The maximum has visible - 2 added because
    // a scroll bar stops one page short of its end: with 100 records and 10 visible rows it is
    // 108, and the last position is 108 - 10 + 1 = 99, which is record 100.
    SetScrollBarInfo(sbVertical, 0, dataSet->RecordCount() + visible - 2, 1, visible, dataSet->RecNo() - 1, true, true);
}

void TqxCustomLookupDBGrid::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) {
    if (AScrollBarKind != sbVertical || !IsSequencedGridMode()) {
        TqxCustomLookupGrid::Scroll(AScrollBarKind, AScrollCode, AScrollPos);
        return;
    }
    TDataSet* dataSet = DBDataController()->DataSet();
    switch (AScrollCode) {
    case scLineUp: MoveFocusedRow(-1); break;
    case scLineDown: MoveFocusedRow(1); break;
    case scPageUp: PageUp(); break;
    case scPageDown: PageDown(); break;
    // The thumb's position counts from 0, so position 0 selects record 1.
    case scPosition: dataSet->SetRecNo(AScrollPos + 1); break;
    default: break;
    }
    // Reports back where the cursor really is. A move stopped at either end, or a scroll code not
    // handled above, thus puts the thumb back on the current record.
    AScrollPos = dataSet->RecNo() - 1;
}
