/*
 * Keeps adapter entries in an order that lets a scan from the end meet the entry for a class
 * before those for its ancestors. Registering asks Find for the place first, then creates the
 * entry and inserts it there, so a changed Find changes the order too.
 */
#include "controls/data/db/db_adapters.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TqxDBAdapterItem) {}

TqxDBAdapterList::~TqxDBAdapterList() = default;

bool TqxDBAdapterList::Find(TDataSetClass ADataSetClass, Integer& AIndex) const {
    for (Integer i = Count() - 1; i >= 0; --i) {
        const TDataSetClass registered = items_[i]->DataSetClass();
        if (ADataSetClass.InheritsFrom(registered)) {
            AIndex = i;
            return true;
        }
        // With only an entry for B, a descendant of A, looking up A returns false with AIndex 0;
        // RegisterAdapter then inserts A at 0, before B.
        if (registered.InheritsFrom(ADataSetClass)) AIndex = i;
    }
    return false;
}

void TqxDBAdapterList::RegisterAdapter(TDataSetClass ADataSetClass, TqxDBAdapterItemClass AAdapterClass) {
    Integer index = -1;
    const bool found = Find(ADataSetClass, index);
    std::unique_ptr<TqxDBAdapterItem> item(AAdapterClass.Create(ADataSetClass));
    if (found)
        items_.insert(items_.begin() + index + 1, std::move(item));
    else if (index == -1)
        items_.push_back(std::move(item));
    else
        items_.insert(items_.begin() + index, std::move(item));
}

void TqxDBAdapterList::UnregisterAdapter(TDataSetClass ADataSetClass, TqxDBAdapterItemClass AAdapterClass) {
    // Runs backwards because an erase shifts only entries already visited; repeated registrations
    // of the pair all go.
    for (Integer i = Count() - 1; i >= 0; --i) {
        TqxDBAdapterItem* item = items_[i].get();
        if (item->DataSetClass() == ADataSetClass && item->ClassType() == AAdapterClass.ClassInfo())
            items_.erase(items_.begin() + i);
    }
}

TqxDBAdapterItem* TqxDBAdapterList::Items(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(AIndex) + L")");
    return items_[AIndex].get();
}

QV_DEFINE_CLASS(TqxDBAdapterList) {}
