// TqxLookupComboBoxProperties, TqxLookupComboBox, its repository item, its filter
// helper and the registrations of the kind.
#include "controls/data/lookup/lookup_combo_box.h"

#include "controls/data/lookup/lookup_texts.h"
#include "controls/data/lookup/registered_repository_items.h"
#include "controls/editcore/edit_published.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/look_and_feel.h"
#include "framework/data/data_link.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

constexpr Integer kDefaultSubKey = -1;

// Runs at unit start. The properties class becomes known as an editor kind and as the key under
// which the filter helper is found. The default repository then creates one item, which is
// configured completely before it is registered for lookup fields, so a lookup in that registry
// meets the finished settings.
void StartLookupComboBox() {
    EditorPropertiesRegistry()->Register(TqxLookupComboBoxProperties::StaticClass(),
                                         LoadResString(sqxLookupComboBoxDescription));
    FilterEditsController()->Register(TqxLookupComboBoxProperties::StaticClass(),
                                      TqxFilterLookupComboBoxHelper::StaticClass());
    // The item that edits lookup fields: a plain list without header.
    auto* item = static_cast<TqxEditRepositoryLookupComboBoxItem*>(
        DefaultEditRepository()->CreateItem(TqxEditRepositoryItemClass::Of<TqxEditRepositoryLookupComboBoxItem>()));
    // These calls go through the typed Properties(), so each would throw EInvalidCast if the item
    // held another kind of properties.
    item->Properties()->ListOptions()->SetGridLines(glNone);
    item->Properties()->SetDropDownListStyle(lsEditFixedList);
    item->Properties()->ListOptions()->SetShowHeader(false);
    EditDBRepositoryItems()->RegisterLookupItem(kDefaultSubKey, item);
}

// Takes back the filter helper's registration. The controller is tested first because it may
// already be gone at shutdown.
void StopLookupComboBox() {
    if (TqxFilterEditsController* controller = FilterEditsController())
        controller->Unregister(TqxLookupComboBoxProperties::StaticClass(),
                               TqxFilterLookupComboBoxHelper::StaticClass());
}

}  // namespace

// After the repository registries, before the filter registry goes.
QV_UNIT(kUnitControlsData + 61, DataLookupComboBox, StartLookupComboBox, StopLookupComboBox);

// --- TqxLookupComboBoxProperties -----------------------------------------------------

TqxLookupComboBoxProperties::TqxLookupComboBoxProperties(TPersistent* AOwner)
    : TqxCustomDBLookupEditProperties(AOwner), grid_(std::make_unique<TqxLookupDBGrid>(nullptr)) {
    // Any change of the grid options arrives in OptionsChanged and is passed on as a change of
    // these properties. Listening starts last, when grid_ exists and its options are wired.
    grid_->Options()->OnChanged = TNotifyEvent(this, &TqxLookupComboBoxProperties::OptionsChanged);
    StartListening();
}

// Listening ends while the grid still exists. The grid is then destroyed here and not with the
// members, so it goes while the overrides of this class are still in force.
TqxLookupComboBoxProperties::~TqxLookupComboBoxProperties() {
    StopListening();
    grid_.reset();
}

// Copies the settings from properties of the same kind; any other source is left to the base
// class. The changes are bracketed by BeginUpdate and EndUpdate, and the scope guard ends the
// update even when one of the setters throws.
void TqxLookupComboBoxProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxLookupComboBoxProperties*>(Source);
    if (!source) {
        TqxCustomDBLookupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    SetGridMode(source->GridMode());
    SetListOptions(source->ListOptions());
    // Read once and kept, so that both tests below agree and the columns are copied exactly once,
    // before or after the base Assign.
    const bool defined = IsDefinedByLookup();
    if (!defined) {
        // Skipped for properties defined by a lookup field, because SetListSource begins with
        // CheckNotDefinedByLookup.
        SetListSource(source->ListSource());
        SetListColumns(source->ListColumns());
    }
    SetOnSortingChanged(source->OnSortingChanged());
    TqxCustomDBLookupEditProperties::Assign(Source);
    // In the lookup-defined case the columns come last, so they replace whatever columns the base
    // Assign has left.
    if (defined) SetListColumns(source->ListColumns());
}

TDataSource* TqxLookupComboBoxProperties::ListSource() { return IsDefinedByLookup() ? nullptr : grid_->DataSource(); }

// Refuses a list source whose master chain leads back to the data set of the edited field, as the
// list would then depend on the record being edited. The test comes before the grid is touched, so
// a refused source leaves the previous one in place. A null Value skips the test and detaches the
// list.
void TqxLookupComboBoxProperties::SetListSource(TDataSource* Value) {
    CheckNotDefinedByLookup();
    if (Value && EditedField() && IsDataSetInMasterChain(Value, EditedField()->DataSet()))
        DatabaseError(LoadResString(sqxLookupCircularDataLink));
    grid_->SetDataSource(Value);
    Changed();
}

void TqxLookupComboBoxProperties::SetListColumns(TqxLookupDBGridColumns* Value) {
    {
        // The inner block closes the column update before the two calls below, so they work on the
        // complete new set of columns.
        BeginColumnUpdate();
        TScopeExit end([this] { EndColumnUpdate(); });
        grid_->Columns()->Assign(Value);
    }
    EnsureResultColumn();
    ListColumnsChanged();
}

// The handler is stored in the grid's data controller and nowhere else, so setter and getter share
// that one place.
TNotifyEvent TqxLookupComboBoxProperties::OnSortingChanged() const { return grid_->DataController()->OnSortingChanged; }

void TqxLookupComboBoxProperties::SetOnSortingChanged(const TNotifyEvent& Value) {
    grid_->DataController()->OnSortingChanged = Value;
}

Integer TqxLookupComboBoxProperties::GetListColumnCount() { return grid_->Columns()->Count(); }

// Null once the destructor has reset grid_. The reset clears the pointer before it deletes the
// grid, so a call that comes back during the grid's destruction gets null and not a dying object.
TqxDBDataController* TqxLookupComboBoxProperties::GetDBListDataController() {
    return grid_ ? grid_->DBDataController() : nullptr;
}

// The sum of the column widths: columns of 50, 80 and 120 give 250, and no columns give 0. Borders
// and scroll bar are not counted.
Integer TqxLookupComboBoxProperties::GetListWidth() {
    Integer width = 0;
    for (Integer i = 0; i < grid_->Columns()->Count(); ++i) width += grid_->Columns()->Items(i)->Width();
    return width;
}

// Undoes the SkipMouseMoves(true) of EnterListPopupMode; LeaveListPopupMode doesn't, so a closing
// list needs both calls.
void TqxLookupComboBoxProperties::ListClosed() { grid_->SkipMouseMoves(false); }

void TqxLookupComboBoxProperties::SetListEvents(const TNotifyEvent& AItemChosen,
                                                const TqxLookupListCloseEvent& ACloseRequest,
                                                const TNotifyEvent& AThird) {
    // Each call replaces all three handlers, since the grid keeps one per event.
    grid_->OnNotifyHookA = AItemChosen;
    grid_->OnCloseUp = ACloseRequest;
    grid_->OnNotifyHookB = AThird;
}

// A null look or font leaves that part of the grid as it is, while the colour is set on every
// call. Look and font are copied with Assign, so the grid keeps its own objects.
void TqxLookupComboBoxProperties::StyleList(TqxLookAndFeel* ALookAndFeel, TColor AColor, TFont* AFont) {
    if (ALookAndFeel) grid_->LookAndFeel()->Assign(ALookAndFeel);
    grid_->SetColor(AColor);
    if (AFont) grid_->Font()->Assign(AFont);
}

void TqxLookupComboBoxProperties::EnterListPopupMode() {
    // The pointer resting where the list opens does not pick a row.
    grid_->SkipMouseMoves(true);
    // Comes after the mouse moves are switched off, so the grid already ignores them when it
    // enters popup mode.
    grid_->SetPopupMode(true);
}

void TqxLookupComboBoxProperties::LeaveListPopupMode() {
    grid_->SetPopupMode(false);
    // Releases the mouse, so that a closed list no longer receives its messages.
    grid_->SetMouseCapture(false);
}

// Makes sure the list has a column for the field. An existing column stays where it is; a new one
// goes to the front. With columns NAME and CITY, adding ID gives ID, NAME, CITY, while adding CITY
// changes nothing.
void TqxLookupComboBoxProperties::AddColumnForFieldName(const String& AFieldName) {
    if (grid_->Columns()->ColumnByFieldName(AFieldName)) return;
    TqxLookupDBGridColumn* column = grid_->Columns()->AddColumn();
    column->SetFieldName(AFieldName);
    column->SetIndex(0);
}

// Null for an index out of range, so the -1 of GetColumnIndexByFieldName may be passed in
// directly. A valid column also gives null while its data set is closed.
TField* TqxLookupComboBoxProperties::GetColumnField(Integer AIndex) {
    return AIndex >= 0 && AIndex < GetListColumnCount() ? grid_->Columns()->Items(AIndex)->Field() : nullptr;
}

// Same range rule, with an empty string as the answer. Unlike the field, the name is available
// while the data set is closed.
String TqxLookupComboBoxProperties::GetColumnFieldName(Integer AIndex) {
    return AIndex >= 0 && AIndex < GetListColumnCount() ? grid_->Columns()->Items(AIndex)->FieldName() : String();
}

// Gives the first match from the left, or -1 when no column has the name.
Integer TqxLookupComboBoxProperties::GetColumnIndexByFieldName(const String& AFieldName) {
    for (Integer i = 0; i < GetListColumnCount(); ++i)
        if (grid_->Columns()->Items(i)->FieldName() == AFieldName) return i;
    return -1;
}

// The counterpart of the TqxCustomLookupComboBox constructor, which names this properties class.
// The two must keep pointing at each other.
TqxEditControlClass TqxLookupComboBoxProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxLookupComboBox>();
}

// Publish takes names alone, for properties declared further up; Property also names the
// accessors. Writes through the latter run the same setters as code does, so a ListSource set by
// name still meets the circular link check.
QV_DEFINE_CLASS(TqxLookupComboBoxProperties) {
    using P = TqxLookupComboBoxProperties;
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AutoSelect", L"AssignedValues", L"ButtonGlyph", L"CharCase", L"ClearKey"});
    c.Publish(L"DropDownAutoSize");
    c.Publish(L"DropDownHeight");
    c.Property(L"DropDownListStyle", &P::DropDownListStyle, &P::SetDropDownListStyle).Default(lsEditFixedList);
    c.Publish(L"DropDownRows");
    c.Property(L"DropDownSizeable", &P::DropDownSizeable, &P::SetDropDownSizeable).Default(false);
    c.Property(L"DropDownWidth", &P::DropDownWidth, &P::SetDropDownWidth).Default(0);
    c.Publish({L"GridMode", L"HideSelection", L"ImeMode", L"ImeName", L"ImmediateDropDown", L"ImmediatePost",
               L"IncrementalFiltering", L"KeyFieldNames"});
    c.Property(L"ListColumns", &P::ListColumns, &P::SetListColumns);
    c.Publish({L"ListFieldNames", L"ListFieldIndex"});
    c.Property(L"ListOptions", &P::ListOptions, &P::SetListOptions);
    c.Property(L"ListSource", &P::ListSource, &P::SetListSource);
    c.Publish({L"MaxLength", L"OEMConvert", L"PopupAlignment", L"PostPopupValueOnTab", L"ReadOnly", L"Revertable",
               L"UseLeftAlignmentOnEditing"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish(
        {L"OnChange", L"OnCloseUp", L"OnEditValueChanged", L"OnInitPopup", L"OnNewLookupDisplayText", L"OnPopup"});
    c.Property(L"OnSortingChanged", &P::OnSortingChanged, &P::SetOnSortingChanged);
    c.Publish(L"OnValidate");
}

// --- TqxCustomLookupComboBox, TqxLookupComboBox --------------------------------------

TqxCustomLookupComboBox::TqxCustomLookupComboBox(TComponent* AOwner)
    : TqxCustomDBLookupEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxLookupComboBoxProperties>()) {}

QV_DEFINE_CLASS(TqxCustomLookupComboBox) {}

QV_DEFINE_CLASS(TqxLookupComboBox) {
    using E = TqxLookupComboBox;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    // Writing copies into the editor's own properties object through SetProperties; the object
    // passed in is not adopted.
    c.Property(L"Properties", &E::GetProperties, &E::SetProperties);
    c.Property(L"EditValue", &E::EditValue, &E::SetEditValue);
    c.Publish({L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish(
        {L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
}

// --- TqxEditRepositoryLookupComboBoxItem ------------------------------------------------

TqxEditRepositoryLookupComboBoxItem::TqxEditRepositoryLookupComboBoxItem(TComponent* AOwner)
    : TqxEditRepositoryItem(AOwner, TqxCustomEditPropertiesClass::Of<TqxLookupComboBoxProperties>()) {}

TqxLookupComboBoxProperties* TqxEditRepositoryLookupComboBoxItem::Properties() const {
    // The qualified call reaches the base accessor, which this method hides; unqualified, it would
    // call itself.
    TqxCustomEditProperties* properties = TqxEditRepositoryItem::Properties();
    if (!properties->InheritsFrom(TqxLookupComboBoxProperties::StaticClass()))
        throw EInvalidCast(properties->ClassName() + L" is not a TqxLookupComboBoxProperties");
    return static_cast<TqxLookupComboBoxProperties*>(properties);
}

// The base class does the copying. The typed parameter keeps other kinds of properties out at
// compile time.
void TqxEditRepositoryLookupComboBoxItem::SetProperties(TqxLookupComboBoxProperties* Value) {
    TqxEditRepositoryItem::SetProperties(Value);
}

QV_DEFINE_CLASS(TqxEditRepositoryLookupComboBoxItem) {
    using I = TqxEditRepositoryLookupComboBoxItem;
    c.Constructor<TComponent*>();
    c.Property(L"Properties", &I::Properties, &I::SetProperties);
}

// --- TqxFilterLookupComboBoxHelper -------------------------------------------------------

QV_DEFINE_CLASS(TqxFilterLookupComboBoxHelper) { c.Singleton(); }

// False for null and for properties of another kind, as the cast then gives null.
bool TqxFilterLookupComboBoxHelper::KeepsDefaultValuesProvider(TqxCustomEditProperties* AEditProperties) const {
    auto* source = dynamic_cast<TqxCustomDBLookupEditProperties*>(AEditProperties);
    return source && source->IsDefinedByLookup();
}

TqxEditControlClass TqxFilterLookupComboBoxHelper::GetFilterEditClass() const {
    return TqxEditControlClass::Of<TqxLookupComboBox>();
}

// The set is fixed: neither the properties, the value kind nor the extended flag has any influence
// on it.
TqxFilterOperatorSet TqxFilterLookupComboBoxHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                       bool) const {
    return FilterOperators(1, 2) | FilterOperators(9, 10);
}

void TqxFilterLookupComboBoxHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                               TqxCustomEditProperties* AEditProperties,
                                                               bool AHasButtons) const {
    // The base class goes first, so the four settings below win over whatever it has set.
    TqxFilterComboBoxHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    // Relies on AProperties belonging to the editor class named by GetFilterEditClass; the cast
    // itself doesn't check.
    auto* properties = static_cast<TqxLookupComboBoxProperties*>(AProperties);
    properties->SetDropDownAutoSize(true);
    properties->SetDropDownListStyle(lsFixedList);
    properties->SetDropDownSizeable(true);
    properties->SetIncrementalFiltering(true);
}

void TqxFilterLookupComboBoxHelper::ReadFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties*,
                                                    String& ADisplayText, Variant& AValue) const {
    AValue = AEdit->EditValue();
    // Cleared up front, so the text is empty and not left over from an earlier value when the
    // editor has no lookup data.
    ADisplayText.clear();
    if (auto* edit = dynamic_cast<TqxCustomLookupEdit*>(AEdit); edit && edit->GetLookupData())
        edit->GetLookupData()->GetItemTextOfKey(AValue, ADisplayText);
}
