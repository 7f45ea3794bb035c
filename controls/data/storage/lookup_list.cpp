/*
 * Keeps the pairs in key order only through its callers: a failed FindKey yields the index that
 * InsertPair must then be given, as InsertPair checks the range but not the order.
 */
#include "controls/data/storage/lookup_list.h"

#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

bool TqxLookupList::FindKey(const Variant& AKey, Integer& AIndex) const {
    Integer low = 0;
    Integer high = Count() - 1;
    while (low <= high) {
        const Integer middle = (low + high) / 2;
        const Integer result = CompareVariants(items_[middle].Key, AKey);
        if (result == 0) {
            AIndex = middle;
            return true;
        }
        if (result < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // With keys 10, 20, 30 and a search for 25, low moves to 2 and high falls to 1, so 25 belongs
    // at index 2.
    AIndex = low;
    return false;
}

void TqxLookupList::InsertPair(Integer AIndex, const Variant& AKey, const String& ADisplayText) {
    if (AIndex < 0 || AIndex > Count()) throw EListError(L"List index out of bounds (" + IntToStr(AIndex) + L")");
    items_.insert(items_.begin() + AIndex, TqxLookupListItem{AKey, ADisplayText});
}

const TqxLookupListItem& TqxLookupList::PairAt(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(AIndex) + L")");
    return items_[AIndex];
}

QV_DEFINE_CLASS(TqxLookupList) {}
