// The controller's sorting operations and its compare chain, from a record pair
// down to one value pair.
#include "controls/data/controller/data_controller.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/strings.h"

// Returns early when the field already has the requested order, so setting it again neither posts
// an edit nor flags a sorting change.
void TqxCustomDataController::ChangeSorting(Integer AItemIndex, TqxDataSortOrder ASortOrder) {
    CheckItemRange(AItemIndex);
    TqxCustomDataField* field = fields_->Items(AItemIndex);
    if (info_->SortingFieldList()->GetSortOrder(field) == ASortOrder) return;
    // The open edit is posted while the old order still stands, before the sorting list is
    // touched.
    PostIfEditing();
    sortingChanged_ = true;
    info_->SortingFieldList()->ChangeSorting(field, ASortOrder);
    // A field can be in both lists, so the grouping list is synchronized with every change made
    // here.
    info_->GroupingFieldList()->SyncSortOrders(info_->SortingFieldList());
    info_->CheckInfoChanges();
}

// With AKeepGroupedItems, entries whose field is also in the grouping list survive; otherwise the
// whole list goes.
void TqxCustomDataController::ClearSorting(bool AKeepGroupedItems) {
    TqxSortingFieldList* sorting = info_->SortingFieldList();
    const Integer count = sorting->Count();
    if (AKeepGroupedItems) {
        // Runs from the end because Delete(i) moves the later entries down; a forward loop would
        // skip the entry after each deleted one.
        for (Integer i = sorting->Count() - 1; i >= 0; --i)
            if (info_->GroupingFieldList()->Find(sorting->GetEntry(i).Field) == -1) sorting->Delete(i);
    } else {
        sorting->Clear();
        info_->GroupingFieldList()->SyncSortOrders(sorting);
    }
    // The count taken at the start tells whether anything was removed: three entries of which one
    // is grouped leave one, and 1 != 3 flags a change. An already empty list flags none.
    if (sorting->Count() != count) {
        PostIfEditing();
        sortingChanged_ = true;
    }
    info_->CheckInfoChanges();
}

TqxDataSortOrder TqxCustomDataController::GetItemSortOrder(Integer AItemIndex) {
    CheckItemRange(AItemIndex);
    TqxCustomDataField* field = fields_->Items(AItemIndex);
    TqxDataSortOrder order = info_->SortingFieldList()->GetSortOrder(field);
    // The sorting list has precedence. The grouping order answers only for a field not sorted
    // there, so soNone means the field has no order in either list.
    if (order == soNone) order = info_->GroupingFieldList()->GetSortOrder(field);
    return order;
}

void TqxCustomDataController::ChangeGroupIndex(Integer AItemIndex, Integer AIndex) {
    CheckItemRange(AItemIndex);
    TqxCustomDataField* field = fields_->Items(AItemIndex);
    PostIfEditing();
    groupingChanged_ = true;
    info_->GroupingFieldList()->ChangeGroupIndex(field, AIndex);
    // Runs after the move, so that a field that has just joined the grouping list is covered too.
    info_->GroupingFieldList()->SyncSortOrders(info_->SortingFieldList());
    info_->CheckInfoChanges();
}

// Decides once per field how it is compared, so that a sort need not repeat the tests for each
// pair: 2 is by display text, 1 by value, -1 by storage, and 0 means undecided.
void TqxCustomDataController::PrepareCompareModes(TqxSortingFieldList* AList) {
    for (Integer i = 0; i < AList->Count(); ++i) {
        TqxCustomDataField* field = AList->GetEntry(i).Field;
        // Must come first: NeedsValueCompare() answers from any nonzero mode, so a leftover -1
        // would return false and be stored as -1 again.
        field->CompareMode = 0;
        const bool byValue = NeedsValueCompare(field);
        field->CompareMode = byValue ? (IsSortByDisplayText(field) ? 2 : 1) : -1;
    }
}

// Back at 0, NeedsValueCompare() looks at the options and the field again; a mode left set would
// hide later changes to them.
void TqxCustomDataController::ResetCompareModes(TqxSortingFieldList* AList) {
    for (Integer i = 0; i < AList->Count(); ++i) AList->GetEntry(i).Field->CompareMode = 0;
}

Integer TqxCustomDataController::CompareRecords(Integer ARecordIndex1, Integer ARecordIndex2) {
    return CompareRecordsBy(ARecordIndex1, ARecordIndex2, nullptr);
}

// While a record is edited or added, another record stands in for it, so that its unposted values
// do not move it to another group.
Integer TqxCustomDataController::CompareGroupRecords(Integer ARecordIndex1, Integer ARecordIndex2,
                                                     const TqxSortingFieldInfo& AEntry) {
    if (ARecordIndex1 == ARecordIndex2) return 0;
    const Integer editing = provider_->EditingRecordIndex();
    const Integer saved = provider_->SavedRecordIndex();
    const Integer append = provider_->AppendAnchor;
    const Integer insert = provider_->InsertAnchor;
    // A saved index of 0 counts as no saved record here.
    if (saved != 0 && editing != kqxNoRecordIndex) {
        // The edited record stays in the group of its values before the edit.
        if (ARecordIndex1 == editing) ARecordIndex1 = saved;
        if (ARecordIndex2 == editing) ARecordIndex2 = saved;
    } else if ((append != kqxNoRecordIndex || insert != kqxNoRecordIndex) &&
               (ARecordIndex1 == editing || ARecordIndex2 == editing)) {
        // A new record belongs to the group it was added in.
        if (append != kqxNoRecordIndex) return 0;
        // With record 9 being inserted at anchor 4, the pair (9, 4) gives 0 and the pair (9, 6) is
        // compared as (4, 6).
        if (ARecordIndex1 == editing) {
            if (ARecordIndex2 == insert) return 0;
            ARecordIndex1 = insert;
        } else {
            if (ARecordIndex1 == insert) return 0;
            ARecordIndex2 = insert;
        }
    }
    // There is no tie-break by record index here: equal values have to give 0 for the records to
    // share a group.
    return CompareBySortingEntry(ARecordIndex1, ARecordIndex2, AEntry);
}

// Places a record being added by its anchor instead of its values, then compares by AEntry alone
// or, when that is null, by the whole sorting chain.
Integer TqxCustomDataController::CompareRecordsBy(Integer ARecordIndex1, Integer ARecordIndex2,
                                                  const TqxSortingFieldInfo* AEntry) {
    if (ARecordIndex1 == ARecordIndex2) return 0;
    const Integer editing = provider_->EditingRecordIndex();
    const Integer append = provider_->AppendAnchor;
    const Integer insert = provider_->InsertAnchor;
    if (append != kqxNoRecordIndex || insert != kqxNoRecordIndex) {
        if (ARecordIndex1 == editing) {
            // An appended record sorts last; an inserted one just before its anchor.
            if (append != kqxNoRecordIndex) return 1;
            // With record 9 inserted at anchor 4, (9, 4) gives -1, while (9, 3) is compared as (4,
            // 3). The new record thus takes the anchor's place against all others.
            if (insert == ARecordIndex2) return -1;
            ARecordIndex1 = insert;
        } else if (ARecordIndex2 == editing) {
            if (append != kqxNoRecordIndex) return -1;
            // The mirror of the branch above; both argument orders must agree or the sort would
            // get contradictory answers.
            if (insert == ARecordIndex1) return 1;
            ARecordIndex2 = insert;
        }
    }
    if (AEntry) return CompareBySortingEntry(ARecordIndex1, ARecordIndex2, *AEntry);
    TqxSortingFieldList* list = info_->TotalSortingFieldList();
    // The first entry that tells the records apart decides; later entries matter only for ties.
    for (Integer i = 0; i < list->Count(); ++i)
        if (const Integer result = CompareBySortingEntry(ARecordIndex1, ARecordIndex2, list->GetEntry(i)))
            return result;
    // The default breaks the tie by record index, so two different records do not compare as
    // equal.
    return CompareEqualRecords(ARecordIndex1, ARecordIndex2);
}

Integer TqxCustomDataController::CompareBySortingEntry(Integer ARecordIndex1, Integer ARecordIndex2,
                                                       const TqxSortingFieldInfo& AEntry) {
    const Integer result = CompareByField(ARecordIndex1, ARecordIndex2, AEntry.Field);
    // Any order other than soDescending counts as ascending, and a tie stays 0 either way.
    return AEntry.SortOrder == soDescending ? -result : result;
}

// Picks one of four routes: the storage, the source's native comparison, the OnCompare handler, or
// the two values fetched here.
Integer TqxCustomDataController::CompareByField(Integer ARecordIndex1, Integer ARecordIndex2,
                                                TqxCustomDataField* AField) {
    // Internal fields always compare through the storage, never through OnCompare.
    const bool byEvent = OnCompare.Assigned() && !AField->GetIsInternal();
    if (!byEvent && !NeedsValueCompare(AField)) return CompareByStorage(ARecordIndex1, ARecordIndex2, AField);
    // A negative index, such as that of the new-item record, is not passed to the source's native
    // comparison; such pairs go on to the values below.
    if (!OnCompare.Assigned() && IsCustomDataSourceMode() && CustomDataSource()->IsNativeCompare() &&
        ARecordIndex1 >= 0 && ARecordIndex2 >= 0)
        return provider_->NativeCompareSourceRecords(ARecordIndex1, ARecordIndex2, AField);
    const Variant v1 = GetSortingValue(ARecordIndex1, AField);
    const Variant v2 = GetSortingValue(ARecordIndex2, AField);
    if (byEvent) {
        // Starts at 0, so a handler that leaves it alone declares the records equal for this
        // field.
        Integer compare = 0;
        OnCompare(this, ARecordIndex1, ARecordIndex2, AField->GetIndex(), v1, v2, compare);
        return compare;
    }
    // The text options apply only when both values are strings; a string against Null goes to
    // CompareVariants().
    if (VarIsStr(v1) && VarIsStr(v2)) return TextCompare(VarToStr(v1), VarToStr(v2));
    return CompareVariants(v1, v2);
}

Integer TqxCustomDataController::CompareByStorage(Integer ARecordIndex1, Integer ARecordIndex2,
                                                  TqxCustomDataField* AField) {
    TqxValueDef* def = AField->GetValueDef();
    // A field without a value definition has nothing to compare, so it never affects the order.
    if (!def) return 0;
    if (IsCustomDataSourceMode()) return provider_->CompareSourceRecords(ARecordIndex1, ARecordIndex2, AField);
    return storage_->CompareRecordValues(ARecordIndex1, ARecordIndex2, def);
}

Integer TqxCustomDataController::TextCompare(const String& S1, const String& S2) {
    const bool ansi = options_.Contains(optAnsiSort);
    const bool caseInsensitive = options_.Contains(optCaseInsensitive);
    if (ansi) return caseInsensitive ? AnsiCompareText(S1, S2) : AnsiCompareStr(S1, S2);
    // Both sides are raised to upper case first, so "apple" and "APPLE" tie even without
    // optAnsiSort.
    if (caseInsensitive) return CompareStr(AnsiUpperCase(S1), AnsiUpperCase(S2));
    return CompareVariants(Variant(S1), Variant(S2));
}

bool TqxCustomDataController::NeedsValueCompare(TqxCustomDataField* AField) {
    // During a sort the mode set by PrepareCompareModes() answers at once: 1 and 2 give true, -1
    // gives false.
    if (AField->CompareMode != 0) return AField->CompareMode > 0;
    if (AField->CompareByValue() || NeedsTextCompare(AField) || IsSortByDisplayText(AField)) return true;
    // A custom source that offers no compare values leaves only the route through the fetched
    // values.
    return IsCustomDataSourceMode() && !CustomDataSource()->HasCompareValues();
}

bool TqxCustomDataController::NeedsTextCompare(TqxCustomDataField* AField) {
    if (!options_.Contains(optAnsiSort) && !options_.Contains(optCaseInsensitive)) return false;
    const TqxValueTypeClass type = AField->GetValueTypeClass();
    // Types derived from the string type count too; a field without a type class does not.
    return type && type.InheritsFrom(TqxStringValueType::StaticClass());
}

bool TqxCustomDataController::IsSortByDisplayText(TqxCustomDataField* AField) {
    // The index test keeps fields that serve no item away from GetItemSortByDisplayText(), which
    // expects an item index.
    if (locatingByFields_ || AField->GetIsInternal() || AField->GetIndex() >= GetItemCount()) return false;
    return GetItemSortByDisplayText(AField->GetIndex(), options_.Contains(optSortByDisplayText));
}
