// TqxCustomLookupEditProperties, TqxCustomLookupEditLookupData and TqxCustomLookupEdit.
#include "controls/data/lookup/lookup_edit.h"

#include <algorithm>

#include "controls/editcore/variant_utils.h"
#include "controls/editors/dropdown/combo_list.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

namespace {

// Capability flag: the unfocused editor shows a text of its own, not the value.
constexpr Word kLookupTextCapability = 0x1000;

// Raises the properties' lookup data lock for a scope, balanced on every path.
class TLookupLock {
public:
    // The properties are borrowed, not owned, so they have to outlive the scope. The later
    // UnlockLookupData goes to this same pointer, even if the edit's active properties change
    // meanwhile.
    explicit TLookupLock(TqxCustomLookupEditProperties* AProperties) : properties_(AProperties) {
        properties_->LockLookupData();
    }
    ~TLookupLock() { properties_->UnlockLookupData(); }
    // Copying is barred because a copy would release in its destructor a lock that it never took.
    TLookupLock(const TLookupLock&) = delete;
    TLookupLock& operator=(const TLookupLock&) = delete;

private:
    TqxCustomLookupEditProperties* properties_;
};

}  // namespace

// --- TqxCustomLookupEditProperties ---------------------------------------------------

TqxCustomLookupEditProperties::TqxCustomLookupEditProperties(TPersistent* AOwner)
    : TqxCustomComboBoxProperties(AOwner) {
    SetPopupHeight(0);
    SetPopupWidth(0);
    SetDropDownListStyle(lsEditFixedList);
    SetPopupAutoSize(false);
    SetPopupSizeable(false);
}

// A source of another class gets the inherited assignment only. For a lookup source, the settings
// are copied inside one update, and the scope exit closes it even when a setter raises. The list
// field index goes through SetListFieldIndexValue, so it is cut down to the columns this list has
// rather than those of the source.
void TqxCustomLookupEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomLookupEditProperties*>(Source);
    if (!source) {
        TqxCustomComboBoxProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomComboBoxProperties::Assign(Source);
    if (!IsDefinedByLookup()) SetListFieldIndexValue(source->GetListFieldIndex());
    SetIncrementalFiltering(source->incrementalFiltering_);
}

void TqxCustomLookupEditProperties::SetIncrementalFiltering(bool Value) {
    if (incrementalFiltering_ == Value) return;
    incrementalFiltering_ = Value;
    Changed();
}

// The controller is asked for afresh here, not remembered from StartListening. When the list is
// about to be exchanged, this has to run while GetListDataController still returns the old
// controller, or the listener stays registered there.
void TqxCustomLookupEditProperties::StopListening() {
    if (TqxCustomDataController* controller = GetListDataController())
        controller->RemoveDataChangedListener(
            TNotifyEvent(this, &TqxCustomLookupEditProperties::DataControllerDataChanged));
}

void TqxCustomLookupEditProperties::StartListening() {
    if (TqxCustomDataController* controller = GetListDataController())
        controller->AddDataChangedListener(
            TNotifyEvent(this, &TqxCustomLookupEditProperties::DataControllerDataChanged));
}

// Returns a record index, or -1 when there is no controller, the item index is out of range or
// nothing matches. The search gives a position in the controller's record list, which
// GetRecordListItem turns into the record index that callers use for keys and focus.
Integer TqxCustomLookupEditProperties::FindByText(Integer AItemIndex, const String& AText, bool APartial) {
    TqxCustomDataController* controller = GetListDataController();
    if (!controller || AItemIndex < 0 || AItemIndex >= controller->GetItemCount()) return -1;
    const Integer position = controller->FindRecordIndexByText(0, AItemIndex, AText, APartial, false, true);
    return position == -1 ? -1 : controller->GetRecordListItem(position);
}

// The field index can exceed the columns the list has at the moment, so the last column stands in:
// index 3 with 2 columns gives 1. With no columns the result is -1, which callers test for before
// they search or read text.
Integer TqxCustomLookupEditProperties::GetListItemIndex() {
    const Integer count = GetListColumnCount();
    const Integer index = GetListFieldIndex();
    return index < count ? index : count - 1;
}

// Changed can itself make the controller report another change, so the flag cuts off the
// recursion. Notices that arrive under the lookup lock or the data change lock are dropped here,
// not queued.
void TqxCustomLookupEditProperties::DataControllerDataChanged(TObject*) {
    if (inDataChanged_ || IsLookupDataLocked() || IsDataChangeLocked()) return;
    inDataChanged_ = true;
    TScopeExit done([this] { inDataChanged_ = false; });
    Changed();
}

bool TqxCustomLookupEditProperties::IsDataChangeLocked() {
    TqxCustomDataController* controller = GetListDataController();
    return controller && controller->IsDataChangeLocked();
}

// Goes to whichever controller the list has at the time of the call and does nothing without one.
// Each lock needs its UnlockDataChange while the same controller is in place.
void TqxCustomLookupEditProperties::LockDataChange() {
    if (TqxCustomDataController* controller = GetListDataController()) controller->LockDataChange();
}

void TqxCustomLookupEditProperties::UnlockDataChange() {
    if (TqxCustomDataController* controller = GetListDataController()) controller->UnlockDataChange();
}

// The upper bound is applied before the lower one, and the order matters for a list without
// columns. There count - 1 is -1, which the second test lifts to 0. With 3 columns, 5 becomes 2
// and -4 becomes 0.
void TqxCustomLookupEditProperties::SetListFieldIndexValue(Integer Value) {
    const Integer count = GetListColumnCount();
    if (Value >= count) Value = count - 1;
    if (Value < 0) Value = 0;
    if (listFieldIndex_ == Value) return;
    listFieldIndex_ = Value;
    Changed();
}

// With no columns the index is left alone, so a list that is emptied and then refilled with enough
// columns keeps its field. The field is written directly, so Changed is not called from here.
void TqxCustomLookupEditProperties::ListColumnsChanged() {
    const Integer count = GetListColumnCount();
    if (listFieldIndex_ >= count && count > 0) listFieldIndex_ = count - 1;
}

// A parent window frees its child controls when it is destroyed. Taking the list out of the popup
// first keeps it alive for the properties.
void TqxCustomLookupEditProperties::DetachListControl() {
    if (TWinControl* list = GetListControl()) list->SetParent(nullptr);
}

// The key here is simply the record index, with the null key for a negative one.
// GetRecordIndexByKey is the inverse, so the two have to be changed together.
Variant TqxCustomLookupEditProperties::GetKeyByRecordIndex(Integer ARecordIndex) {
    return ARecordIndex < 0 ? GetNullKey() : Variant(ARecordIndex);
}

// Accepts whatever the edit value may hold. Null, empty, text that is no number and an index
// outside 0 to GetRecordCount() - 1 all give -1, so a key kept from a longer list is not used on a
// shorter one. With 5 records, key 4 gives 4 and key 5 gives -1.
Integer TqxCustomLookupEditProperties::GetRecordIndexByKey(const Variant& AKey) {
    TqxCustomDataController* controller = GetListDataController();
    if (!controller || AKey.IsNull() || VarType(AKey) == varEmpty) return -1;
    Integer index = -1;
    try {
        index = AKey.AsInteger();
    } catch (const EVariantError&) {
        return -1;
    }
    return index >= 0 && index < controller->GetRecordCount() ? index : -1;
}

Word TqxCustomLookupEditProperties::GetCapabilityFlags() {
    Word flags = TqxCustomComboBoxProperties::GetCapabilityFlags();
    if (GetDataValueKind(false) == 0) flags |= kLookupTextCapability;
    return flags;
}

Byte TqxCustomLookupEditProperties::GetDataValueKind(bool) { return IsKeyListField() ? 1 : 0; }

// Key list fields, and unfocused values when the properties are defined by a lookup, take the
// inherited conversion. Otherwise the value is a key, and the text shown is looked up in the list
// by that key.
void TqxCustomLookupEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                            bool AEditFocused) {
    if (IsKeyListField() || (IsDefinedByLookup() && !AEditFocused)) {
        TqxCustomComboBoxProperties::EditValueToDisplayValue(AEditValue, ADisplayValue, AEditFocused);
        return;
    }
    ADisplayValue = GetDisplayTextByKey(AEditValue);
}

bool TqxCustomLookupEditProperties::IsLookupItemText(const String& AText) {
    const Integer item = GetListItemIndex();
    return item != -1 && GetListDataController() && FindByText(item, AText, false) != -1;
}

// Alt with an arrow or page key is left out, and Home and End count only together with Ctrl, so
// the plain keys remain with the text being edited.
bool TqxCustomLookupEditProperties::IsPopupKey(Word Key, TShiftState Shift) {
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: return !Shift.Contains(ssAlt);
    case VK_HOME:
    case VK_END: return Shift.Contains(ssCtrl);
    default: return false;
    }
}

TClass TqxCustomLookupEditProperties::GetLookupDataClass() const {
    return TqxCustomLookupEditLookupData::StaticClass();
}

TqxEditControlClass TqxCustomLookupEditProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxCustomLookupEdit>();
}

QV_DEFINE_CLASS(TqxCustomLookupEditProperties) {
    using P = TqxCustomLookupEditProperties;
    c.Declare(L"IncrementalFiltering", &P::IncrementalFiltering, &P::SetIncrementalFiltering).Default(true);
    c.Declare(L"ListFieldIndex", &P::ListFieldIndex, &P::SetListFieldIndex).Default(0);
    c.Declare(L"DropDownAutoSize", &P::DropDownAutoSize, &P::SetDropDownAutoSize).Default(false);
    c.Declare(L"DropDownHeight", &P::DropDownHeight, &P::SetDropDownHeight).Default(0);
}

// --- TqxCustomLookupEditLookupData ---------------------------------------------------

TqxCustomLookupEditLookupData::TqxCustomLookupEditLookupData(TPersistent* AOwner) : TqxInterfacedPersistent(AOwner) {}

// Null when the owner is not a lookup edit. ActiveProperties, DataController and RowCount pass
// this on as null or 0, which is why many methods here test their results first.
TqxCustomLookupEdit* TqxCustomLookupEditLookupData::Edit() const { return dynamic_cast<TqxCustomLookupEdit*>(Owner()); }

TqxCustomLookupEditProperties* TqxCustomLookupEditLookupData::ActiveProperties() {
    TqxCustomLookupEdit* edit = Edit();
    return edit ? edit->ActiveProperties() : nullptr;
}

TqxCustomDataController* TqxCustomLookupEditLookupData::DataController() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    return properties ? properties->GetListDataController() : nullptr;
}

Integer TqxCustomLookupEditLookupData::RowCount() {
    TqxCustomDataController* controller = DataController();
    return controller ? controller->GetRowCount() : 0;
}

// The key is kept exactly as given even if no record has it; in that case the list merely loses
// its focused row.
void TqxCustomLookupEditLookupData::SetCurrentKey(const Variant& AKey) {
    currentKey_ = AKey;
    MoveListToCurrentKey();
    if (TqxCustomLookupEditProperties* properties = ActiveProperties()) properties->MakeListFocusedRowVisible();
}

// Moves only the list's focus and leaves currentKey_ untouched. A non-null controller implies
// non-null properties, because DataController obtains it through them.
void TqxCustomLookupEditLookupData::MoveListToCurrentKey() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TqxCustomDataController* controller = DataController();
    if (!controller) return;
    const Integer record = properties->GetRecordIndexByKey(currentKey_);
    if (record != -1)
        controller->ChangeFocusedRecordIndex(record);
    else
        controller->ChangeFocusedRowIndex(-1);
}

Variant TqxCustomLookupEditLookupData::GetKeyOfRecord(Integer ARecordIndex) {
    return ActiveProperties()->GetKeyByRecordIndex(ARecordIndex);
}

// Needs a controller, which callers have checked. Focus, key and selection are set together so
// that the list and currentKey_ name the same record.
void TqxCustomLookupEditLookupData::MakeRecordCurrent(Integer ARecordIndex) {
    TqxCustomDataController* controller = DataController();
    controller->ChangeFocusedRecordIndex(ARecordIndex);
    currentKey_ = GetKeyOfRecord(ARecordIndex);
    controller->SetFocusSelected(true);
}

// The limit is applied before the snapping, so SnapListHeight works from the height that really is
// available. A limit of 0 or less means none: height 300 stays 300 with limit 0, and becomes 200
// with limit 200.
bool TqxCustomLookupEditLookupData::AdjustListSize(TSize& ASize, Integer AMaxHeight) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    if (AMaxHeight > 0 && AMaxHeight < ASize.cy) ASize.cy = AMaxHeight;
    if (properties && properties->CanSnapListHeight()) ASize.cy = properties->SnapListHeight(ASize.cy);
    return true;
}

// The counterpart of BeforeDropDown, which leaves the data change lock held for as long as the
// list is open. The visible_ test makes a second call do nothing, so that lock is not released
// twice.
void TqxCustomLookupEditLookupData::ResetListSelection() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    if (!properties || !visible_) return;
    TLookupLock lock(properties);
    // Locals are destroyed in reverse order, so the data change lock is released while the lookup
    // lock is still held. Any change notice set off by that release is then ignored by
    // DataControllerDataChanged.
    TScopeExit unlock([&] { properties->UnlockDataChange(); });
    if (TqxCustomDataController* controller = DataController()) controller->ResetIncrementalFilter();
    visible_ = false;
    // The handlers are emptied before the list leaves popup mode, so nothing it raises while
    // closing comes back to this object as a choice or a close request.
    properties->SetListEvents(TNotifyEvent(), TqxLookupListCloseEvent(), TNotifyEvent());
    properties->LeaveListPopupMode();
    properties->ListClosed();
}

void TqxCustomLookupEditLookupData::EditorDestroying() {
    if (TqxCustomLookupEditProperties* properties = ActiveProperties()) properties->DetachListControl();
}

void TqxCustomLookupEditLookupData::BeforeDropDown() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    if (!properties) return;
    TLookupLock lock(properties);
    // Not released at the end of this method: ResetListSelection does that when the list closes.
    // Between the two calls, DataControllerDataChanged takes no notice of the list's data.
    properties->LockDataChange();
    properties->BeforeListStyled();
    properties->SetListEvents(TNotifyEvent(this, &TqxCustomLookupEditLookupData::ListItemChosen),
                              TqxLookupListCloseEvent(this, &TqxCustomLookupEditLookupData::ListCloseRequest),
                              TNotifyEvent(this, &TqxCustomLookupEditLookupData::ListNotification));
    TqxContainerStyle* style = Edit()->ActiveStyle();
    properties->StyleList(Edit()->PopupControlsLookAndFeel(), style->Color(), style->Font());
    properties->EnterListPopupMode();
    // Has to be set before SyncListWithEditText, which filters only a visible list. The list is
    // moved to the current key first so that, when several records show the same text, the one
    // already chosen can keep the focus.
    visible_ = true;
    MoveListToCurrentKey();
    properties->MakeListFocusedRowVisible();
    SyncListWithEditText();
}

void TqxCustomLookupEditLookupData::ListCloseRequest(TObject*, bool Accept) {
    Edit()->CloseUp(Accept ? pcrAccept : pcrCancel);
}

void TqxCustomLookupEditLookupData::SyncListWithTypedText(const String& AText) {
    if (TqxCustomLookupEditProperties* properties = ActiveProperties()) properties->ListTextTyped(AText);
}

bool TqxCustomLookupEditLookupData::IsItemText(const String& AText) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    return properties && properties->IsLookupItemText(AText);
}

TWinControl* TqxCustomLookupEditLookupData::GetListControl() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    return properties ? properties->GetListActiveControl() : nullptr;
}

void TqxCustomLookupEditLookupData::GetItemTextOfKey(const Variant& AKey, String& AText) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    AText = properties ? properties->GetDisplayTextByKey(AKey) : String();
}

// The height covers between 1 and DropDownRows rows, so an empty list still has one row's height.
// With DropDownRows at 8, 3 rows give 3, 20 give 8 and 0 gives 1.
void TqxCustomLookupEditLookupData::CalculateListSize(Integer, Integer, TSize& ASize) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    const Integer rows = std::max<Integer>(1, std::min(properties->DropDownRows(), RowCount()));
    ASize.cx = properties->GetListWidth();
    ASize.cy = properties->GetListRowsHeight(rows);
}

void TqxCustomLookupEditLookupData::StepCurrentItem(TqxLookupStepDirection ADirection, bool AWrap) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TqxCustomDataController* controller = DataController();
    if (!controller || controller->GetRecordCount() == 0) return;
    TLookupLock lock(properties);
    // A step goes over the unfiltered list, so the filter is dropped before the last row is worked
    // out. The popup is then fitted to the new number of rows.
    controller->ResetIncrementalFilter();
    AdjustPopupHeightToRows();
    {
        // The inner block ends the data change lock before the focused record is read back below.
        // The lookup lock lasts to the end of the method, and so also covers the call to
        // onSelectItem_.
        properties->LockDataChange();
        TScopeExit unlock([&] { properties->UnlockDataChange(); });
        const Integer last = controller->GetRowCount() - 1;
        if (ADirection == lsdFirst) {
            controller->ChangeFocusedRowIndex(0);
        } else if (ADirection == lsdLast) {
            controller->ChangeFocusedRowIndex(last);
        } else {
            MoveListToCurrentKey();
            const Integer row = controller->GetFocusedRowIndex();
            const Integer page = properties->DropDownRows();
            Integer target = row;
            switch (ADirection) {
            // Wrapping happens only from an end row; any other overshoot is clamped below. With
            // last at 9 and a page of 8, page down from row 5 aims at 13 and lands on 9, and
            // another one from row 9 goes to 0 if AWrap is set, else stays on 9.
            case lsdNext: target = AWrap && row == last ? 0 : row + 1; break;
            case lsdPageDown: target = AWrap && row == last ? 0 : row + page; break;
            case lsdPrevious: target = AWrap && row == 0 ? last : row - 1; break;
            case lsdPageUp: target = AWrap && row == 0 ? last : row - page; break;
            default: break;
            }
            // No focused row: a step forward starts at the first row.
            if (row == -1 && (ADirection == lsdPrevious || ADirection == lsdPageUp)) target = 0;
            controller->ChangeFocusedRowIndex(std::clamp<Integer>(target, 0, last));
        }
    }
    const Integer record = controller->GetFocusedRecordIndex();
    currentKey_ = GetKeyOfRecord(record);
    if (record != -1) controller->SetFocusSelected(true);
    if (onSelectItem_.Assigned()) onSelectItem_(this);
}

void TqxCustomLookupEditLookupData::PrepareList(TqxCustomPopupWindow* AOwner) {
    if (TWinControl* list = GetListControl()) list->SetParent(AOwner);
}

// A list without columns counts as empty even when it has records, since there is no item whose
// text could be shown or searched.
bool TqxCustomLookupEditLookupData::HasNoItems() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TqxCustomDataController* controller = DataController();
    return !(properties && properties->GetListItemIndex() != -1 && controller && controller->GetRecordCount() > 0);
}

bool TqxCustomLookupEditLookupData::IsMouseOverList(const TPoint& P) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TWinControl* list = properties ? properties->GetListControl() : nullptr;
    if (!list) return false;
    return properties->ListHitTest(list->ScreenToClient(P));
}

// Completes typed text from the list. On success the matching record becomes current, AText holds
// the start of its text and ATail the rest: "Ber" matching "Berlin" gives "Ber" and "lin". On
// failure both strings are left as they were, and so is currentKey_; only the selection of the
// focused row is taken away.
bool TqxCustomLookupEditLookupData::FindItemByPrefix(String& AText, String& ATail, bool) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TqxCustomDataController* controller = DataController();
    const Integer item = properties ? properties->GetListItemIndex() : -1;
    if (item == -1 || !controller) return false;
    TLookupLock lock(properties);
    Integer record = -1;
    if (visible_ && properties->GetIncrementalFiltering()) {
        if (!AText.empty()) {
            // Kept so that a filter which leaves no rows can be replaced by the one before it. The
            // record is then set to -1 even though rows are showing again, because the new text
            // did not match.
            const String previous = controller->GetIncrementalFilterText();
            record = controller->SetIncrementalFilter(item, AText);
            if (controller->GetRowCount() == 0) {
                // The list never empties unless any text may be typed.
                if (properties->DropDownListStyle() != lsEditList) controller->SetIncrementalFilter(item, previous);
                record = -1;
            }
        } else {
            controller->ResetIncrementalFilter();
            record = properties->FindByText(item, AText, true);
        }
        AdjustPopupHeightToRows();
    } else {
        record = properties->FindByText(item, AText, true);
    }
    if (record == -1) {
        controller->SetFocusSelected(false);
        return false;
    }
    MakeRecordCurrent(record);
    const String text = controller->GetDisplayTextByItem(record, item);
    // The shorter length is taken so that the cut never falls beyond the end of the item text.
    const size_t length = std::min(AText.size(), text.size());
    AText = text.substr(0, length);
    ATail = text.substr(length);
    return true;
}

void TqxCustomLookupEditLookupData::SetListBounds(const TRect& R) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TWinControl* list = properties ? properties->GetListControl() : nullptr;
    if (!list) return;
    list->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    // The window handle has to exist, at its final size, before the focused row is scrolled into
    // view.
    list->HandleNeeded();
    properties->MakeListFocusedRowVisible();
}

// The key follows the list only when exactly one row is selected and it is the focused one;
// otherwise the earlier key stands. The event is raised in both cases.
void TqxCustomLookupEditLookupData::SelectListItem() {
    if (TqxCustomDataController* controller = DataController()) {
        if (controller->GetSelectedCount() == 1 &&
            controller->GetSelectedRowIndex(0) == controller->GetFocusedRowIndex())
            currentKey_ = GetKeyOfRecord(controller->GetFocusedRecordIndex());
    }
    if (onSelectItem_.Assigned()) onSelectItem_(this);
}

void TqxCustomLookupEditLookupData::SyncSelection() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    if (!properties || !Edit()->HasPopupWindow()) return;
    TLookupLock lock(properties);
    SyncListWithEditText();
}

// Matches the list to the edit's text, ignoring case for the focused record, which is tried first.
// If no record matches, focus and currentKey_ stay where they are and only the selection is
// cleared. Callers hold the lookup lock and make sure that there are active properties.
void TqxCustomLookupEditLookupData::SyncListWithEditText() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TqxCustomDataController* controller = DataController();
    const Integer item = properties->GetListItemIndex();
    if (!controller || item == -1) return;
    const String text = Edit()->GetLookupEditText();
    if (visible_ && properties->GetIncrementalFiltering() && controller->ChangeIncrementalFilterText(text))
        AdjustPopupHeightToRows();
    const Integer focused = controller->GetFocusedRecordIndex();
    bool matched = false;
    if (visible_ && focused != -1 &&
        AnsiUpperCase(controller->GetDisplayTextByItem(focused, item)) == AnsiUpperCase(text)) {
        matched = true;
    } else {
        const Integer record = properties->FindByText(item, text, false);
        if (record != -1) {
            MakeRecordCurrent(record);
            matched = true;
        }
    }
    controller->SetFocusSelected(matched);
}

// Does nothing until the popup window is really showing, or when the list already has the height
// its rows need. A remembered popup size is kept; otherwise the height is reset so that
// PreparePopupWindow works it out again.
void TqxCustomLookupEditLookupData::AdjustPopupHeightToRows() {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TWinControl* list = properties->GetListControl();
    if (!visible_ || !list || !Edit()->HasPopupWindow() || !Edit()->PopupWindow()->Visible()) return;
    const Integer rows = std::max<Integer>(1, std::min(RowCount(), properties->DropDownRows()));
    if (properties->GetListRowsHeight(rows) == list->ClientHeight()) return;
    if (!Edit()->PopupSizeRemembered()) Edit()->ResetPopupHeight();
    // Sized and placed again for the rows the list has now.
    Edit()->PreparePopupWindow();
}

QV_DEFINE_CLASS(TqxCustomLookupEditLookupData) { c.Constructor<TPersistent*>(); }

// --- TqxCustomLookupEdit ---------------------------------------------------------------

TqxCustomLookupEdit::TqxCustomLookupEdit(TComponent* AOwner)
    : TqxCustomLookupEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomLookupEditProperties>()) {}

TqxCustomLookupEdit::TqxCustomLookupEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomComboBox(AOwner, APropertiesClass) {
    InitializeLookupEdit();
}

TqxCustomLookupEdit::~TqxCustomLookupEdit() = default;

void TqxCustomLookupEdit::InitializeLookupEdit() { SetWidth(145); }

// Done before the destructors run, because EditorDestroying reaches the properties through Edit(),
// whose cast gives null once this class's part of the object is gone.
void TqxCustomLookupEdit::BeforeDestruction() {
    // The list belongs to the properties, not to the popup that shows it.
    if (TqxCustomLookupEditLookupData* data = LookupData()) data->EditorDestroying();
    TqxCustomComboBox::BeforeDestruction();
}

TqxCustomLookupEditLookupData* TqxCustomLookupEdit::LookupData() const {
    return dynamic_cast<TqxCustomLookupEditLookupData*>(GetLookupData());
}

// Turns the shown text into a key. Unless the field is a key list field, the result is the current
// key, the key of the record with exactly this text, or the null key when none has it.
void TqxCustomLookupEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                  bool AEditFocused) {
    TqxCustomLookupEditProperties* properties = ActiveProperties();
    TqxCustomLookupEditLookupData* data = LookupData();
    if (properties->IsKeyListField() || !data) {
        AEditValue = ADisplayValue;
        return;
    }
    (void)AEditFocused;
    const String text = VarToStr(ADisplayValue);
    // The current key is tried before any search. If records 2 and 7 both show "Smith" and 7 was
    // chosen, the key stays 7, where a search could return 2.
    if (properties->GetDisplayTextByKey(data->CurrentKey()) == text) {
        AEditValue = data->CurrentKey();
        return;
    }
    const Integer item = properties->GetListItemIndex();
    const Integer record = item == -1 ? -1 : properties->FindByText(item, text, false);
    if (record == -1) {
        AEditValue = properties->GetNullKey();
        return;
    }
    // Also moves the list's focus to the record found, so the list and the edit value agree after
    // the conversion.
    data->SetCurrentKey(properties->GetKeyByRecordIndex(record));
    AEditValue = data->CurrentKey();
}

void TqxCustomLookupEdit::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
    // Values are converted as for the focused editor whatever the focus.
    TqxCustomComboBox::EditValueToDisplayValue(AEditValue, ADisplayValue, true);
}

void TqxCustomLookupEdit::DropDown() {
    TqxCustomComboBox::DropDown();
    if (TqxCustomLookupEditLookupData* data = LookupData()) data->SetCurrentKey(EditValue());
}

// Without a popup window there is no shown list to keep in step, so the current key is not
// touched.
void TqxCustomLookupEdit::SynchronizeDisplayValue() {
    TqxCustomComboBox::SynchronizeDisplayValue();
    if (TqxCustomLookupEditLookupData* data = LookupData(); data && HasPopupWindow()) data->SetCurrentKey(EditValue());
}

Integer TqxCustomLookupEdit::LookupKeyToItemIndex(const Variant& AKey) {
    return ActiveProperties()->GetRecordIndexByKey(AKey);
}

void TqxCustomLookupEdit::ItemIndexToLookupKey(Integer AIndex, Variant& AKey) {
    AKey = ActiveProperties()->GetKeyByRecordIndex(AIndex);
}

// Between BeginCommit and EndCommit the lookup lock keeps list data changes from reaching Changed.
// EndCommit undoes the steps in reverse order, and the two have to be called in pairs with the
// same active properties.
void TqxCustomLookupEdit::BeginCommit() {
    TqxCustomComboBox::BeginCommit();
    ActiveProperties()->LockLookupData();
}

void TqxCustomLookupEdit::EndCommit() {
    ActiveProperties()->UnlockLookupData();
    TqxCustomComboBox::EndCommit();
}

TWinControl* TqxCustomLookupEdit::PopupKeysTarget() { return ActiveProperties()->GetListControl(); }

// The list is detached before the inherited step, while ActiveProperties still gives the
// properties whose list may be sitting in the popup.
void TqxCustomLookupEdit::RepositoryItemAssigning() {
    ActiveProperties()->DetachListControl();
    TqxCustomComboBox::RepositoryItemAssigning();
}

QV_DEFINE_CLASS(TqxCustomLookupEdit) {}
