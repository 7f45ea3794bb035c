// The controller's filter criteria, its value list and extra filters, and the
// controller's filter operations (criteria changes, the incremental filter).
#include "controls/data/controller/data_filter.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/data/storage/filter_texts.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"

// Conditions ---------------------------------------------------------------------

TqxCustomDataField* TqxDataFilterCriteriaItem::GetField() const {
    // The base Link() is named explicitly because it returns the stored field. The Link() of this
    // class returns the field's item and calls GetField, so an unqualified call would recurse.
    return dynamic_cast<TqxCustomDataField*>(TqxFilterCriteriaItem::Link());
}

TqxCustomDataController* TqxDataFilterCriteriaItem::GetDataController() const {
    auto* criteria = static_cast<TqxDataFilterCriteria*>(OwnerCriteria());
    return criteria ? criteria->DataController() : nullptr;
}

// A condition without a field reads as Null for every record instead of failing.
Variant TqxDataFilterCriteriaItem::RecordValue(Integer ARecordIndex) const {
    TqxCustomDataField* field = GetField();
    if (!field) return Null;
    return GetDataController()->GetFilterDataValue(ARecordIndex, field);
}

// Empty for a condition without a field and for an internal field, which has no item to ask the
// controller about.
String TqxDataFilterCriteriaItem::LinkCaption() const {
    TqxCustomDataField* field = GetField();
    if (!field || !field->Item()) return String();
    return GetDataController()->GetFilterItemCaption(field->Item());
}

String TqxDataFilterCriteriaItem::LinkFieldName() const {
    TqxCustomDataField* field = GetField();
    if (!field || !field->Item()) return String();
    return GetDataController()->GetFilterItemFieldName(field->Item());
}

// Callers outside see the control's item here, although the condition stores the field. An
// internal field therefore gives null, the same as no field.
TObject* TqxDataFilterCriteriaItem::Link() const {
    TqxCustomDataField* field = GetField();
    return field ? field->Item() : nullptr;
}

QV_DEFINE_CLASS(TqxDataFilterCriteriaItem) {}

// Value list ---------------------------------------------------------------------

TqxCustomDataController* TqxDataFilterValueList::GetDataController() const {
    return static_cast<TqxDataFilterCriteria*>(Criteria())->DataController();
}

// Rebuilds the list in a fixed order: the all and custom entries, the record values, the two blank
// entries, then the event. For records holding 3, Null, 3 and 7, the pairs for 3, 3 and 7 go to
// AddValueEntries, duplicates included, and the Null turns the blank entries on.
void TqxDataFilterValueList::Load(Integer AItemIndex) {
    TqxCustomDataController* controller = GetDataController();
    controller->CheckItemRange(AItemIndex);
    ClearEntries();
    SetSortByDisplayText(controller->IsFilterValueListSortedByText(AItemIndex));
    AddEntry(fviAll, Null, FilterWord(sqxFilterBoxAllCaption));
    AddEntry(fviCustom, Null, FilterWord(sqxFilterBoxCustomCaption));
    // In grid mode the records are not scanned, so whether blanks exist is unknown here and both
    // blank entries are offered regardless.
    bool blanks = controller->Provider()->IsGridMode();
    if (!blanks) {
        TqxCustomDataField* field = controller->Fields()->Items(AItemIndex);
        const Integer count = controller->GetRecordCount();
        std::vector<std::pair<Variant, String>> values;
        values.reserve(static_cast<size_t>(count));
        for (Integer record = 0; record < count; ++record) {
            Variant value = controller->GetFilterDataValue(record, field);
            if (Criteria()->IsNullValue(value))
                blanks = true;
            else
                values.emplace_back(std::move(value), controller->GetFilterDisplayText(record, AItemIndex));
        }
        AddValueEntries(values);
    }
    if (blanks) {
        AddEntry(fviBlanks, Null, FilterWord(sqxFilterBoxBlanksCaption));
        AddEntry(fviNonBlanks, Null, FilterWord(sqxFilterBoxNonBlanksCaption));
    }
    // The event runs last, so its handler gets the list with the entries above already in place.
    auto* criteria = static_cast<TqxDataFilterCriteria*>(Criteria());
    criteria->OnGetValueList(criteria, AItemIndex, this);
}

QV_DEFINE_CLASS(TqxDataFilterValueList) {}

// Criteria -----------------------------------------------------------------------

TqxDataFilterCriteria::TqxDataFilterCriteria(TqxCustomDataController* ADataController)
    : dataController_(ADataController) {}

TqxDataFilterCriteria::~TqxDataFilterCriteria() {
    // Set before anything else because DoChanged tests it: the deactivation below must not make
    // the controller filter again with a criteria that is going away.
    destroying_ = true;
    if (dataController_ && dataController_->ExtraFilters()) dataController_->ExtraFilters()->Remove(this);
    SetActive(false);
}

void TqxDataFilterCriteria::SetActive(bool AValue) {
    if (active_ == AValue) return;
    active_ = AValue;
    Changed();
}

void TqxDataFilterCriteria::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxDataFilterCriteria*>(Source);
    if (!source) {
        TqxFilterCriteria::Assign(Source);
        return;
    }
    // The conditions and the Active flag change inside one update, so they are handled as one
    // change. The scope guard ends the update even when the base Assign throws.
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    TqxFilterCriteria::Assign(Source);
    SetActive(source->Active());
}

void TqxDataFilterCriteria::AssignEvents(TqxFilterCriteria* ASource) {
    TqxFilterCriteria::AssignEvents(ASource);
    if (auto* source = dynamic_cast<TqxDataFilterCriteria*>(ASource)) OnGetValueList = source->OnGetValueList;
}

// Gives -1 for a null link and for a field without an item.
Integer TqxDataFilterCriteria::LinkId(TObject* ALink) const {
    // Conditions hold fields; streams name the fields' items.
    if (auto* field = dynamic_cast<TqxCustomDataField*>(ALink)) ALink = field->Item();
    return ALink ? dataController_->GetItemID(ALink) : -1;
}

TObject* TqxDataFilterCriteria::LinkFromId(Integer AId) const { return dataController_->GetItemByID(AId); }

// An override has to return a descendant of TqxDataFilterCriteriaItem, because IsConditionOfLink
// casts conditions to that type unchecked.
TqxFilterCriteriaItemClass TqxDataFilterCriteria::ConditionClass() const {
    return TqxFilterCriteriaItemClass::Of<TqxDataFilterCriteriaItem>();
}

TClassOf<TqxFilterValueList, TqxFilterCriteria*> TqxDataFilterCriteria::ValueListClass() const {
    return TClassOf<TqxFilterValueList, TqxFilterCriteria*>::Of<TqxDataFilterValueList>();
}

// The cast is unchecked, so an override of ValueListClass must name a descendant of
// TqxDataFilterValueList.
TqxDataFilterValueList* TqxDataFilterCriteria::CreateValueList() {
    return static_cast<TqxDataFilterValueList*>(ValueListClass().Create(this));
}

// An active criteria without conditions does not filter, and neither does one in grid mode,
// whatever its conditions.
bool TqxDataFilterCriteria::IsFiltering() {
    return active_ && !IsEmpty() && !dataController_->Provider()->IsGridMode();
}

void TqxDataFilterCriteria::DoChanged() {
    TqxCustomDataController* controller = dataController_;
    // A change to an extra filter stops here: it neither refreshes the controller nor reaches the
    // base class notification.
    if (controller->ExtraFilters() && controller->ExtraFilters()->Contains(this)) return;
    if (destroying_ || controller->destroying_ || controller->IsDestroying() || controller->IsLoading()) return;
    // Post and FilterChanged can run code that frees the controller. The link's Ref is then null,
    // and the method must leave without touching the controller or this criteria again.
    TqxObjectLink* link = qxAddObjectLink(controller);
    TScopeExit unlink([link] { qxRemoveObjectLink(link); });
    // Pending edits are posted before FilterChanged, which begins with Cancel.
    if (!controller->Provider()->IsSourceActive()) controller->Post();
    if (!link->Ref) return;
    controller->FilterChanged();
    if (!link->Ref) return;
    TqxFilterCriteria::DoChanged();
}

// Lets callers pass either a field or a control's item: fields and null pass through, and an item
// is looked up in the field list. An item without a field gives null.
TObject* TqxDataFilterCriteria::FieldOfLink(TObject* ALink) const {
    if (!ALink || dynamic_cast<TqxCustomDataField*>(ALink)) return ALink;
    return dataController_->Fields()->FindByItem(ALink);
}

// The link is translated before it is stored, since GetField recognises nothing but a field.
TqxFilterCriteriaItem* TqxDataFilterCriteria::AddCondition(TqxFilterCriteriaItemList* AGroup, TObject* ALink,
                                                           TqxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                                           const String& ADisplayValue) {
    return TqxFilterCriteria::AddCondition(AGroup, FieldOfLink(ALink), AOperatorKind, AValue, ADisplayValue);
}

TqxFilterCriteriaItem* TqxDataFilterCriteria::FindConditionByLink(TObject* ALink) const {
    return TqxFilterCriteria::FindConditionByLink(FieldOfLink(ALink));
}

bool TqxDataFilterCriteria::IsConditionOfLink(TqxFilterCriteriaItem* ACondition, TObject* ALink) const {
    return static_cast<TqxDataFilterCriteriaItem*>(ACondition)->GetField() == FieldOfLink(ALink);
}

void TqxDataFilterCriteria::DefineProperties(TFiler* Filer) {
    TqxFilterCriteria::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        L"Criteria", [this](TStream* AStream) { ReadCriteria(AStream); },
        [this](TStream* AStream) { WriteConditions(AStream); }, HasContent());
}

void TqxDataFilterCriteria::ReadCriteria(TStream* AStream) {
    // The tree must fill the data exactly: a scratch criteria that reports no
    // change reads it first, so refused data leaves these conditions untouched.
    const Int64 start = AStream->Position();
    {
        TqxDataFilterCriteria check(dataController_);
        // Makes DoChanged return early, so neither the trial read nor the destruction of the
        // scratch criteria refreshes the controller.
        check.destroying_ = true;
        check.ReadConditions(AStream);
    }
    // If the data is 120 bytes long and the conditions end at 116, the 4 bytes left over raise
    // EReadError before the real read starts.
    if (AStream->Position() != AStream->Size())
        throw EReadError(L"Filter stream: " + IntToStr(AStream->Size() - AStream->Position()) +
                         L" bytes after the conditions at position " + IntToStr(AStream->Position()));
    // The trial read moved the stream to its end, so it goes back to where the conditions began.
    AStream->SetPosition(start);
    ReadConditions(AStream);
}

QV_DEFINE_CLASS(TqxDataFilterCriteria) {
    c.Property(L"Active", &TqxDataFilterCriteria::Active, &TqxDataFilterCriteria::SetActive).Default(false);
    c.Property(L"OnGetValueList", &TqxDataFilterCriteria::OnGetValueList);
}

// Extra filters --------------------------------------------------------------------

void TqxDataFilterList::Remove(TqxDataFilterCriteria* AFilter) {
    // Takes the pointer out without freeing the filter. An absent filter is no error, which the
    // criteria destructor relies on, as it calls this for any criteria.
    items_.erase(std::remove(items_.begin(), items_.end(), AFilter), items_.end());
}

void TqxDataFilterList::Clear() {
    // Each filter leaves the list as it is freed.
    while (!items_.empty()) {
        // Taken off the list before the delete, so the loop advances even if the filter's
        // destructor finds no extra filter list on the controller.
        TqxDataFilterCriteria* last = items_.back();
        items_.pop_back();
        delete last;
    }
}

bool TqxDataFilterList::Contains(const TqxDataFilterCriteria* AFilter) const {
    return std::find(items_.begin(), items_.end(), AFilter) != items_.end();
}

// Conditions hold plain field pointers, so those of a field about to be freed have to be dropped
// from the extra filters as well.
void TqxDataFilterList::RemoveConditionsOfLink(TqxCustomDataField* AField) {
    for (TqxDataFilterCriteria* filter : items_) filter->RemoveConditionsOfLink(AField);
}

QV_DEFINE_CLASS(TqxDataFilterList) {}

// Controller -----------------------------------------------------------------------

TqxDataFilterCriteriaClass TqxCustomDataController::GetFilterCriteriaClass() {
    return TqxDataFilterCriteriaClass::Of<TqxDataFilterCriteria>();
}

// Once the filter is listed, DoChanged ignores its changes, so whoever edits it has to refresh the
// controller.
TqxDataFilterCriteria* TqxCustomDataController::AddDataFilter() {
    TqxDataFilterCriteria* filter = GetFilterCriteriaClass().Create(this);
    extraFilters_->Add(filter);
    return filter;
}

void TqxCustomDataController::AssignFilter(TqxDataFilterCriteria* ASource) { filter_->Assign(ASource); }

void TqxCustomDataController::FilterChanged() {
    FilterChangedFlag = true;
    // Cancel and Refresh may each lead to the controller being freed, hence a check after both.
    // The scope guard captures the link and not this, so it can still run afterwards.
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit unlink([link] { qxRemoveObjectLink(link); });
    Cancel();
    if (!link->Ref) return;
    Refresh();
    if (!link->Ref) return;
    CheckBookmarkValid(-1);
    TrackSingleSelection();
}

// Text order applies when the item sorts by display text, with optSortByDisplayText as the default
// passed in, or when optAnsiSort is set and the item holds strings. An item without a value type
// has no ClassInfo and fails the second test.
bool TqxCustomDataController::IsFilterValueListSortedByText(Integer AItemIndex) {
    CheckItemRange(AItemIndex);
    const TqxValueTypeClass type = fields_->Items(AItemIndex)->GetValueTypeClass();
    const bool stringType = type.ClassInfo() && type.ClassInfo()->InheritsFrom(TqxStringValueType::StaticClass());
    return GetItemSortByDisplayText(AItemIndex, options_.Contains(optSortByDisplayText)) ||
           (options_.Contains(optAnsiSort) && stringType);
}

Integer TqxCustomDataController::SetIncrementalFilter(Integer AItemIndex, const String& AText) {
    CheckItemRange(AItemIndex);
    incrementalFilterField_ = fields_->Items(AItemIndex);
    incrementalFilterText_ = AText;
    // Upper-cased once here, so MatchesIncrementalFilter converts just the record's text on each
    // call.
    incrementalFilterUpperText_ = AnsiUpperCase(AText);
    Refresh();
    // The first record left after the refresh, or -1 when nothing matches.
    return GetRecordListCount() > 0 ? GetRecordListItem(0) : -1;
}

// False means nothing was done: no incremental filter is set, or the text is the same. The
// comparison is case-sensitive, so going from "ab" to "AB" refreshes although the same records
// match.
bool TqxCustomDataController::ChangeIncrementalFilterText(const String& AText) {
    if (!incrementalFilterField_ || incrementalFilterText_ == AText) return false;
    SetIncrementalFilter(incrementalFilterField_->GetIndex(), AText);
    return true;
}

void TqxCustomDataController::ResetIncrementalFilter() {
    // Read before the filter state is cleared, because it decides whether a refresh is needed at
    // the end.
    const bool wasActive = IsIncrementalFilterActive();
    incrementalFilterField_ = nullptr;
    incrementalFilterText_.clear();
    incrementalFilterUpperText_.clear();
    if (wasActive && !IsDestroying() && !destroying_) Refresh();
}

// A case-insensitive prefix test on the display text. For the filter "Ber", "berlin" matches,
// while "Amber" does not, and neither does "Be", being shorter than the filter. An empty filter
// text matches every record.
bool TqxCustomDataController::MatchesIncrementalFilter(Integer ARecordIndex) {
    if (!incrementalFilterField_) return true;
    const String text = AnsiUpperCase(GetDisplayText(ARecordIndex, incrementalFilterField_));
    return text.compare(0, incrementalFilterUpperText_.size(), incrementalFilterUpperText_) == 0;
}
