// Incremental search, text search over the record list, locate objects and the
// value readers they read through.
#include "controls/data/controller/data_search.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

namespace {

// AText begins with AUpperPrefix (already upper-cased); only the part compared
// is upper-cased, as the locale maps character by character.
bool BeginsWithUpper(const String& AText, const String& AUpperPrefix) {
    // Lengths are compared before any case mapping. For "Berlin" and the prefix "BER" only "Ber"
    // is upper-cased; "Be" is turned down here at once.
    if (AText.size() < AUpperPrefix.size()) return false;
    if (AUpperPrefix.empty()) return true;
    return AnsiUpperCase(AText.substr(0, AUpperPrefix.size())) == AUpperPrefix;
}

// Holds a link to the controller across calls out.
class TControllerLink {
public:
    explicit TControllerLink(TObject* AObject) : link_(qxAddObjectLink(AObject)) {}
    ~TControllerLink() { qxRemoveObjectLink(link_); }
    // Not copyable, since a copy would remove the same link a second time.
    TControllerLink(const TControllerLink&) = delete;
    TControllerLink& operator=(const TControllerLink&) = delete;
    // Reads only the link, so it may be asked after the controller has gone.
    bool Alive() const { return link_->Ref != nullptr; }

private:
    TqxObjectLink* link_;
};

}  // namespace

// Incremental search --------------------------------------------------------------

void TqxDataControllerSearch::FocusRecordListPosition(Integer APosition) {
    // The controller owns this search object, and changing the focus can end both. The local
    // pointer and the link therefore stand in for the members: after each call out, Alive()
    // decides whether anything may still be touched. The lock makes Cancel do nothing while the
    // focus moves, so moving to the match does not end the search that found it.
    TqxCustomDataController* controller = dataController_;
    TControllerLink link(controller);
    Lock();
    // Declared after the link, so it runs while the link still exists.
    TScopeExit unlock([&] {
        if (link.Alive()) Unlock();
    });
    controller->ChangeFocusedRecordIndex(controller->GetRecordListItem(APosition));
    if (link.Alive()) controller->SelectFocusedRowOnly();
}

// Returns a position in the record list, not a record index. An ATo of -1 stands for the end in
// the search direction: with 10 records and AFrom 4, forward covers 4 to 9 and backward 4 to 0.
Integer TqxDataControllerSearch::DoSearch(Integer AFrom, Integer ATo, bool AForward, const String& AText) {
    TqxCustomDataController* controller = dataController_;
    const Integer count = controller->GetRecordListCount();
    if (!field_ || count == 0) return -1;
    if (ATo == -1) ATo = AForward ? count - 1 : 0;
    const Integer item = field_->GetIndex();
    const String text = AnsiUpperCase(AText);
    const Integer step = AForward ? 1 : -1;
    for (Integer p = AFrom; AForward ? p <= ATo : p >= ATo; p += step) {
        // A start outside the list ends the search with -1 before any record is read.
        if (p < 0 || p >= count) break;
        if (BeginsWithUpper(controller->GetSearchDisplayText(controller->GetRecordListItem(p), item), text)) return p;
    }
    return -1;
}

// The search begins at the focused row itself, so a row that still matches a longer text keeps the
// focus, and then wraps round. With 10 records and the focus at position 4, it tries 4 to 9, then
// 0 to 3.
bool TqxDataControllerSearch::Locate(Integer AItemIndex, const String& AText) {
    TqxCustomDataController* controller = dataController_;
    if (AText.empty() || controller->GetRecordListCount() == 0) return false;
    controller->CheckItemRange(AItemIndex);
    field_ = controller->Fields()->Items(AItemIndex);
    TControllerLink link(controller);
    bool found;
    if (controller->Provider()->IsGridMode()) {
        found = controller->LocateByTextInProvider(AText, true, false);
    } else {
        const Integer record = controller->GetFocusedRecordIndex();
        // Without a focused record, or with one that is not in the list, the search starts at the
        // top.
        const Integer start = record < 0 ? 0 : std::max(controller->GetRecordListIndex(record), 0);
        Integer position = DoSearch(start, -1, true, AText);
        // The test for start > 0 matters: with start 0 the end would be -1, which DoSearch takes
        // as the end of the list, and the whole list would be searched again.
        if (position == -1 && start > 0) position = DoSearch(0, start - 1, true, AText);
        found = position != -1;
        if (found) FocusRecordListPosition(position);
    }
    // If the controller has gone, so has this object. Only the local result may be returned; the
    // members below must not be written.
    if (!found || !link.Alive()) return found;
    // The new state is complete before Change is called, so code that reads the search from there
    // sees the new text.
    active_ = true;
    text_ = AText;
    controller->Change(chSearch);
    if (link.Alive()) controller->SyncSelectionWithFocus();
    return true;
}

// Continues a successful Locate from the row next to the focused one, without wrapping.
bool TqxDataControllerSearch::LocateNext(bool AForward) {
    TqxCustomDataController* controller = dataController_;
    const Integer count = controller->GetRecordListCount();
    if (!active_ || text_.empty() || !field_ || count == 0) return false;
    TControllerLink link(controller);
    bool found = false;
    if (controller->Provider()->IsGridMode()) {
        found = controller->LocateByTextInProvider(text_, AForward, true);
    } else {
        const Integer record = controller->GetFocusedRecordIndex();
        const Integer position = record < 0 ? -1 : controller->GetRecordListIndex(record);
        if (position == -1) return false;
        // Stays -1 at the edge of the list: from position 9 of 10 there is nothing further
        // forward. Backward from position 1, DoSearch gets 0 and -1 and looks at position 0 only.
        Integer next = -1;
        if (AForward && position + 1 < count)
            next = DoSearch(position + 1, -1, true, text_);
        else if (!AForward && position - 1 >= 0)
            next = DoSearch(position - 1, -1, false, text_);
        found = next != -1;
        if (found) FocusRecordListPosition(next);
    }
    if (found && link.Alive()) controller->SyncSelectionWithFocus();
    return found;
}

// Ignored while locked, which is how the search survives its own focus change. The field is kept,
// so GetItemIndex still names it afterwards.
void TqxDataControllerSearch::Cancel() {
    if (Locked() || !active_) return;
    text_.clear();
    active_ = false;
    dataController_->Change(chSearch);
}

Integer TqxDataControllerSearch::GetItemIndex() const { return field_ ? field_->GetIndex() : -1; }

void TqxDataControllerSearch::FieldRemoved(TqxCustomDataField* AField) {
    if (AField != field_) return;
    // The field goes: the search cannot go on, locked or not.
    field_ = nullptr;
    // Remembered because the state is cleared before Change is called; a search that was not
    // active ends without a notification.
    const bool wasActive = active_;
    active_ = false;
    text_.clear();
    if (wasActive) dataController_->Change(chSearch);
}

// Controller: search ----------------------------------------------------------------

TqxDataControllerSearch* TqxCustomDataController::Search() {
    // Created on first use, and owned by the controller from then on.
    if (!search_) search_.reset(GetSearchClass().Create(this));
    return search_.get();
}

TqxDataControllerSearchClass TqxCustomDataController::GetSearchClass() {
    return TqxDataControllerSearchClass::Of<TqxDataControllerSearch>();
}

void TqxCustomDataController::CancelIncSearching() {
    // Tests the member instead of calling Search(), which would create a search object only to
    // cancel it.
    if (search_) search_->Cancel();
}

// Returns a position in the record list, or -1. With 10 records, start 4 and wrapping, forward
// tries 4 to 9 and then 0 to 3, backward 4 to 0 and then 9 to 5, so no position is tried twice. An
// empty list fails the start check. An empty text matches the first position tried when APartial
// is set, otherwise only an empty display text.
Integer TqxCustomDataController::FindRecordIndexByText(Integer AStartPosition, Integer AItemIndex, const String& AText,
                                                       bool APartial, bool AWrap, bool AForward) {
    CheckItemRange(AItemIndex);
    const Integer count = GetRecordListCount();
    if (AStartPosition < 0 || AStartPosition >= count) return -1;
    TqxCustomDataField* field = fields_->Items(AItemIndex);
    const String text = AnsiUpperCase(AText);
    auto matches = [&](Integer APosition) {
        const String display = GetDisplayText(GetRecordListItem(APosition), field);
        if (APartial) return BeginsWithUpper(display, text);
        return display.size() == text.size() && AnsiUpperCase(display) == text;
    };
    // [AFrom, ATo] walked in the direction.
    auto walk = [&](Integer AFrom, Integer ATo) {
        if (AForward) {
            for (Integer p = AFrom; p <= ATo; ++p)
                if (matches(p)) return p;
        } else {
            for (Integer p = AFrom; p >= ATo; --p)
                if (matches(p)) return p;
        }
        return -1;
    };
    Integer found = AForward ? walk(AStartPosition, count - 1) : walk(AStartPosition, 0);
    // Here -1 is a plain bound, unlike in DoSearch: starting forward from 0, the second walk runs
    // from 0 to -1 and tries nothing.
    if (found == -1 && AWrap) found = AForward ? walk(0, AStartPosition - 1) : walk(count - 1, AStartPosition + 1);
    return found;
}

// Controller: locate ------------------------------------------------------------------

void TqxCustomDataController::BeginLocate() {
    ++locateCount_;
    provider_->BeginLocate();
}

void TqxCustomDataController::EndLocate() {
    // Undoes BeginLocate in reverse order. Both sides count, so the calls may be nested but must
    // be paired.
    provider_->EndLocate();
    --locateCount_;
}

// Bisects the record list, which must be ordered by the first ALevelCount sorting entries. The
// result is the record index of some member of the group, not necessarily its first. With group
// values 1, 1, 2, 2, 2, 3, 3 and 2 wanted, the first middle is position 3 and matches, though the
// group starts at position 2.
Integer TqxCustomDataController::FindGroupRecord(Integer AInternalRecordIndex, Integer ALevelCount) {
    TqxSortingFieldList* entries = info_->TotalSortingFieldList();
    const Integer levels = std::min(ALevelCount, entries->Count());
    Integer low = 0;
    Integer high = GetRecordListCount() - 1;
    while (low <= high) {
        const Integer middle = low + (high - low) / 2;
        const Integer record = GetRecordListItem(middle);
        Integer result = 0;
        // The first level that differs decides, as in the sort order; deeper levels count only
        // among equal outer ones.
        for (Integer level = 0; level < levels && result == 0; ++level)
            result = CompareGroupRecords(record, AInternalRecordIndex, entries->GetEntry(level));
        if (result == 0) return record;
        if (result < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

Integer TqxCustomDataController::FindRecordByFields(Integer AInternalRecordIndex,
                                                    const std::vector<TqxCustomDataField*>& AFields,
                                                    bool AInRecordList) {
    // With no fields to compare, every record would count as equal.
    if (AFields.empty()) return -1;
    // This temporary list only serves to set up the compare modes of the fields. Since just
    // equality is tested, the ascending order has no effect on the result. The modes are reset on
    // every way out, before the list itself is destroyed.
    TqxSortingFieldList list;
    for (TqxCustomDataField* field : AFields) list.Add(field, soAscending);
    PrepareCompareModes(&list);
    TScopeExit reset([&] { ResetCompareModes(&list); });
    const Integer count = AInRecordList ? GetRecordListCount() : GetRecordCount();
    for (Integer i = 0; i < count; ++i) {
        const Integer record = AInRecordList ? GetRecordListItem(i) : i;
        bool equal = true;
        for (TqxCustomDataField* field : AFields)
            if (CompareByField(record, AInternalRecordIndex, field) != 0) {
                equal = false;
                break;
            }
        if (equal) return record;
    }
    return -1;
}

// Value readers ----------------------------------------------------------------------

Variant TqxValueDefUnboundReader::ReadValue(TqxValueDef* AValueDef) {
    // An internal definition mirrors another one; the value is looked up under the main
    // definition.
    if (auto* mirror = dynamic_cast<TqxInternalValueDef*>(AValueDef)) AValueDef = mirror->MainDefinition();
    auto place = std::find(defs_.begin(), defs_.end(), AValueDef);
    if (place == defs_.end()) return Null;
    const size_t index = static_cast<size_t>(place - defs_.begin());
    // After Truncate, held_ can be shorter than defs_, so the index is checked before the flag is
    // read.
    return index < held_.size() && held_[index] ? values_[index] : Variant(Null);
}

bool TqxValueDefUnboundReader::SkipsDefinition(TqxValueDef* AValueDef) { return qxIsInternalFieldValueDef(AValueDef); }

// One index serves defs_, held_ and values_. With three definitions known, Truncate(1) and then a
// value for the third leave the flags true, false, true, so the second reads as Null until it is
// set again.
void TqxValueDefUnboundReader::SetValue(TqxValueDef* AValueDef, const Variant& AValue) {
    auto place = std::find(defs_.begin(), defs_.end(), AValueDef);
    if (place == defs_.end()) place = defs_.insert(defs_.end(), AValueDef);
    const size_t index = static_cast<size_t>(place - defs_.begin());
    held_.resize(defs_.size(), false);
    values_.resize(defs_.size());
    held_[index] = true;
    values_[index] = AValue;
}

// The definitions stay listed and keep their indexes; only the values from ACount on are dropped.
// A negative count drops them all.
void TqxValueDefUnboundReader::Truncate(Integer ACount) {
    const size_t count = static_cast<size_t>(std::max(ACount, 0));
    if (held_.size() > count) held_.resize(count);
    if (values_.size() > count) values_.resize(count);
}

// Internal fields give an empty text here, while ReadValue still returns their value.
String TqxValueDefRecordReader::ReadText(TqxValueDef* AValueDef) {
    auto* field = dynamic_cast<TqxCustomDataField*>(AValueDef->BoundObject());
    if (!field || field->GetIsInternal()) return String();
    return dataController_->GetDisplayText(recordIndex_, field);
}

Variant TqxValueDefRecordReader::ReadValue(TqxValueDef* AValueDef) {
    auto* field = dynamic_cast<TqxCustomDataField*>(AValueDef->BoundObject());
    if (!field) return Null;
    return dataController_->GetValue(recordIndex_, field);
}

bool TqxValueDefRecordReader::SkipsDefinition(TqxValueDef* AValueDef) { return qxIsInternalFieldValueDef(AValueDef); }

// Locate objects -----------------------------------------------------------------------

void TqxDataControllerLocateObject::ReadData(TqxValueDefReader* AReader) {
    TqxDataStorage* storage = dataController_->DataStorage();
    // Zero means that no record is held yet. The record is reused by later reads until Clear gives
    // it back.
    if (recordIndex_ == 0) recordIndex_ = storage->AcquireInternalRecord();
    dataController_->BeginLocateRead();
    TScopeExit done([&] { dataController_->EndLocateRead(); });
    storage->LoadRecordFromReader(recordIndex_, AReader);
}

void TqxDataControllerLocateObject::Clear() {
    if (recordIndex_ == 0) return;
    // Internal records count down from -1, so -3 exists only while the storage has at least three.
    // Otherwise the index is just forgotten.
    TqxDataStorage* storage = dataController_->DataStorage();
    // The storage may have dropped its internal records meanwhile.
    if (-recordIndex_ <= storage->InternalRecordCount()) storage->DiscardRecord(recordIndex_);
    recordIndex_ = 0;
}

Integer TqxDataControllerKeyLocateObject::FindRecordIndex() {
    // Nothing has been read to compare with, or Clear has dropped it.
    if (RecordIndex() == 0) return -1;
    return DataController()->FindRecordByFields(RecordIndex(), KeyFields);
}

// The grouping fields are copied here, so later changes to the grouping are not followed. A single
// field sorted by display text rules out bisection for all levels.
TqxDataControllerGroupLocateObject::TqxDataControllerGroupLocateObject(TqxCustomDataController* ADataController)
    : TqxDataControllerLocateObject(ADataController) {
    TqxGroupingFieldList* grouping = ADataController->DataControllerInfo()->GroupingFieldList();
    for (Integer i = 0; i < grouping->Count(); ++i) {
        TqxCustomDataField* field = grouping->GetEntry(i).Field;
        groupingFields_.push_back(field);
        if (ADataController->IsSortByDisplayText(field)) bisectionAllowed_ = false;
    }
    // Has to follow the loop, because SetLevel relies on the collected fields and on
    // bisectionAllowed_.
    SetLevel(0);
}

// Levels count from 0 and include the outer ones: level 1 takes the first two grouping fields. A
// level beyond the last takes all of them, and -1 takes none, so the linear search then finds
// nothing. Bisection does not use this list.
void TqxDataControllerGroupLocateObject::SetLevel(Integer AValue) {
    if (AValue == level_) return;
    level_ = AValue;
    if (bisectionAllowed_) return;
    const size_t count = std::min(groupingFields_.size(), static_cast<size_t>(std::max(AValue + 1, 0)));
    linearFields_.assign(groupingFields_.begin(), groupingFields_.begin() + static_cast<std::ptrdiff_t>(count));
}

Integer TqxDataControllerGroupLocateObject::FindRecordIndex() {
    if (RecordIndex() == 0) return -1;
    TqxCustomDataController* controller = DataController();
    // The zero-based level becomes a count: level 0 compares one sorting entry.
    if (bisectionAllowed_) return controller->FindGroupRecord(RecordIndex(), level_ + 1);
    // The list is in display-text order: compare the values one record after
    // another, among the records the groups are made of.
    const bool was = controller->LocatingByFields();
    // The earlier state is put back rather than false, so a caller that had already set it keeps
    // it.
    controller->SetLocatingByFields(true);
    TScopeExit done([&] { controller->SetLocatingByFields(was); });
    return controller->FindRecordByFields(RecordIndex(), linearFields_, true);
}

QV_DEFINE_CLASS(TqxDataControllerSearch) { c.template Constructor<TqxCustomDataController*>(); }
QV_DEFINE_CLASS(TqxValueDefUnboundReader) {}
QV_DEFINE_CLASS(TqxValueDefRecordReader) {}
QV_DEFINE_CLASS(TqxDataControllerLocateObject) {}
QV_DEFINE_CLASS(TqxDataControllerKeyLocateObject) {}
QV_DEFINE_CLASS(TqxDataControllerGroupLocateObject) {}
