// Class registries.
#include "controls/foundation/class_registries.h"

#include <algorithm>
#include <numeric>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

// Keeps two kinds of class lists. The first pairs item classes with registered classes: Register
// uses Find to pick the insert position, and GetClass uses the same walk to answer for a class or
// its nearest ancestor, so both depend on ancestors standing before descendants. The second holds
// described classes without duplicates, and re-sorts itself after an addition while sorted.
QV_DEFINE_CLASS(TqxRegisteredClassList) {}

QV_DEFINE_CLASS(TqxRegisteredClasses) {}

// TqxRegisteredClassList

bool TqxRegisteredClassList::Find(TClass AItemClass, Integer& AIndex) const {
    // With TControl, TEdit in the list, asking for TWinControl notes index 1 at TEdit, then stops
    // at TControl with index 0. Register therefore inserts at 1, between the two. A False answer
    // may still have changed AIndex.
    for (Integer i = Count() - 1; i >= 0; --i) {
        const TClass itemClass = items_[i]->ItemClass;
        if (AItemClass->InheritsFrom(itemClass)) {
            AIndex = i;
            return true;
        }
        if (itemClass->InheritsFrom(AItemClass)) AIndex = i;
    }
    return false;
}

// An item class registered twice gets its new entry after the old one, so GetClass answers the
// newer until that is unregistered.
void TqxRegisteredClassList::Register(TClass AItemClass, TClass ARegisteredClass) {
    auto item = std::make_unique<TqxRegisteredClassListItemData>();
    item->ItemClass = AItemClass;
    item->RegisteredClass = ARegisteredClass;
    Integer index = -1;
    if (Find(AItemClass, index))
        ++index;  // after the ancestor found
    else if (index == -1)
        index = Count();  // no descendant seen either: at the end
    items_.insert(items_.begin() + index, std::move(item));
}

void TqxRegisteredClassList::Unregister(TClass AItemClass, TClass ARegisteredClass) {
    // Backwards, so that erasing does not shift entries still to be visited.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (items_[i]->ItemClass == AItemClass && items_[i]->RegisteredClass == ARegisteredClass)
            items_.erase(items_.begin() + i);
}

TClass TqxRegisteredClassList::GetClass(TClass AItemClass) const {
    Integer index = -1;
    return Find(AItemClass, index) ? items_[index]->RegisteredClass : nullptr;
}

// TqxRegisteredClasses

void TqxRegisteredClasses::Register(TClass AClass, const String& ADescription) {
    if (IndexOfClass(AClass) != -1) return;
    items_.push_back({ADescription, AClass});
    if (sorted_) Sort();
    if (registerClasses_) RegisterClass(AClass);
}

void TqxRegisteredClasses::Unregister(TClass AClass) {
    const Integer index = IndexOfClass(AClass);
    if (index != -1) items_.erase(items_.begin() + index);
}

String TqxRegisteredClasses::GetDescriptionName(Integer AIndex) const {
    const String& description = Descriptions(AIndex);
    // Without a "|" the whole description is the name.
    return description.substr(0, description.find(L'|'));
}

Integer TqxRegisteredClasses::IndexOfClass(TClass AClass) const {
    for (Integer i = 0; i < Count(); ++i)
        if (items_[i].Class == AClass) return i;
    return -1;
}

void TqxRegisteredClasses::SetSorted(bool AValue) {
    if (sorted_ == AValue) return;
    sorted_ = AValue;
    if (sorted_) Sort();
}

Integer TqxRegisteredClasses::CompareItems(Integer AIndex1, Integer AIndex2) const {
    return AnsiCompareText(GetDescriptionName(AIndex1), GetDescriptionName(AIndex2));
}

void TqxRegisteredClasses::Sort() {
    // CompareItems takes positions in items_, so the positions are sorted first and the items
    // moved afterwards. Equal names keep their order.
    std::vector<Integer> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](Integer a, Integer b) { return CompareItems(a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (Integer i : order) sorted.push_back(std::move(items_[i]));
    items_ = std::move(sorted);
}
