// Shared building blocks of the control library.
#include "controls/foundation/shared_classes.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"

// Gives controls a set of small helpers. Object links are the part with shared state: a caller
// takes a link, calls out, tests its Ref and then frees it, while the destructor of TqxComponent
// clears the links to itself. The list and its count are globals without locking, so they have to
// be used from one thread. The width distributor takes items filled in beforehand and writes its
// results back into them.
QV_DEFINE_CLASS(TqxInterfacedPersistent) { c.Constructor<TPersistent*>(); }

QV_DEFINE_CLASS(TqxComponent) {
    // The setters are empty, so assigning these properties changes nothing; UpdateFakeLinks fills
    // the slots.
    c.Property(L"FakeComponentLink1", &TqxComponent::FakeComponentLink1, &TqxComponent::SetFakeComponentLink1);
    c.Property(L"FakeComponentLink2", &TqxComponent::FakeComponentLink2, &TqxComponent::SetFakeComponentLink2);
    c.Property(L"FakeComponentLink3", &TqxComponent::FakeComponentLink3, &TqxComponent::SetFakeComponentLink3);
}

QV_DEFINE_CLASS(TqxObjectList) {}

QV_DEFINE_CLASS(TqxAutoWidthObject) {}

QV_DEFINE_CLASS(TqxFreeNotificator) {}

// Null fails both casts and gives null, as does a persistent of another kind.
TPersistent* GetPersistentOwner(TPersistent* APersistent) {
    if (auto* persistent = dynamic_cast<TqxInterfacedPersistent*>(APersistent)) return persistent->Owner();
    if (auto* component = dynamic_cast<TComponent*>(APersistent)) return component->Owner();
    return nullptr;
}

// TqxComponent

TqxComponent::~TqxComponent() { qxClearObjectLinks(this); }

void TqxComponent::BeforeDestruction() {
    if (!ComponentState().Contains(csDestroying)) Destroying();
    TComponent::BeforeDestruction();
}

void TqxComponent::Loaded() {
    TComponent::Loaded();
    UpdateFakeLinks();
}

void TqxComponent::GetFakeComponentLinks(std::vector<TComponent*>&) {}

// Slots past the end of the list become null and entries past the third are ignored: two
// components fill the first two slots and empty the last.
void TqxComponent::UpdateFakeLinks() {
    if (!ComponentState().Contains(csDesigning) || ComponentState().Contains(csDestroying) || !Owner()) return;
    std::vector<TComponent*> list;
    GetFakeComponentLinks(list);
    for (int i = 0; i < FakeComponentLinkCount; ++i) links_[i] = i < static_cast<int>(list.size()) ? list[i] : nullptr;
}

// TqxObjectList

TqxObjectList::~TqxObjectList() { Clear(); }

// The list still holds the deleted pointers until TList::Clear, so an item's destructor must not
// read it.
void TqxObjectList::Clear() {
    for (Integer i = 0; i < Count(); ++i) delete GetItem(i);
    TList::Clear();
}

// TqxAutoWidthObject

TqxAutoWidthObject::TqxAutoWidthObject(Integer ACapacity) { items_.reserve(std::max<Integer>(ACapacity, 0)); }

// Items are allocated one by one, so the returned pointer survives growth of the vector and is
// valid until Clear.
TqxAutoWidthItem* TqxAutoWidthObject::AddItem() {
    items_.push_back(std::make_unique<TqxAutoWidthItem>());
    return items_.back().get();
}

Integer TqxAutoWidthObject::GetWidth() const {
    Integer sum = 0;
    for (const auto& item : items_) sum += item->Width;
    return sum;
}

// Passes pin items to their minimum until none needs it, then a final pass hands out the rest.
// With 100 available and two items of Width 50, one with MinWidth 70, the first pass pins that one
// at 70, the second finds nothing to pin, and the third gives the other 30. Items must enter with
// AutoWidth -1, or they are skipped.
void TqxAutoWidthObject::Calculate() {
    Integer restWidth = AvailableWidth;
    Integer restTotal = GetWidth();
    for (auto& item : items_)
        if (item->Fixed) {
            item->AutoWidth = item->Width;
            restWidth -= item->Width;
            restTotal -= item->Width;
        }
    bool finalPass = false;
    bool changed;
    do {
        // Shares use the totals from the start of the pass, so pinning one item doesn't shift the
        // shares of those after it.
        const Integer width = restWidth;
        const Integer total = restTotal;
        Integer cumulative = 0;
        changed = false;
        for (auto& item : items_) {
            if (item->AutoWidth != -1) continue;
            // Cumulative rounding: the shares of one pass add up exactly to width.
            const Integer share = MulDiv(cumulative + item->Width, width, total) - MulDiv(cumulative, width, total);
            if (finalPass)
                item->AutoWidth = share;
            else if (item->MinWidth >= share) {
                item->AutoWidth = item->MinWidth;
                restWidth -= item->MinWidth;
                restTotal -= item->Width;
                changed = true;
            }
            cumulative += item->Width;
        }
        // A pass that pins nothing switches the final pass on; the final pass switches it off
        // again, which ends the loop.
        if (!changed) finalPass = !finalPass;
    } while (restTotal != 0 && (changed || finalPass));
}

// Object links

namespace {

// Every live link; exists while at least one link does.
std::unique_ptr<std::vector<TqxObjectLink*>> objectLinks;
// Counts links until their holders free them, including those whose object is gone, so the list
// can be empty and still exist.
int objectLinkCount = 0;

}  // namespace

TqxObjectLink* qxAddObjectLink(TObject* AObject) {
    if (!objectLinks) objectLinks = std::make_unique<std::vector<TqxObjectLink*>>();
    auto link = std::make_unique<TqxObjectLink>();
    link->Ref = AObject;
    objectLinks->push_back(link.get());
    ++objectLinkCount;
    return link.release();
}

void qxRemoveObjectLink(TqxObjectLink* ALink) {
    if (!ALink) return;
    std::unique_ptr<TqxObjectLink> link(ALink);
    // A link whose Ref was cleared has already left the list.
    if (link->Ref && objectLinks) std::erase(*objectLinks, ALink);
    if (--objectLinkCount == 0) objectLinks.reset();
}

void qxClearObjectLinks(TObject* AObject) {
    if (!objectLinks) return;
    // Runs backwards so that erasing an entry doesn't shift those still to be visited.
    for (auto i = objectLinks->size(); i-- > 0;) {
        TqxObjectLink* link = (*objectLinks)[i];
        if (link->Ref != AObject) continue;
        link->Ref = nullptr;
        objectLinks->erase(objectLinks->begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int qxObjectLinkCount() { return objectLinkCount; }

// TqxFreeNotificator

void TqxFreeNotificator::AddSender(TComponent* ASender) {
    if (ASender) ASender->FreeNotification(this);
}

void TqxFreeNotificator::RemoveSender(TComponent* ASender) {
    if (ASender) ASender->RemoveFreeNotification(this);
}

// Each opRemove is forwarded, without checking that the component was added through AddSender.
void TqxFreeNotificator::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) OnFreeNotification(AComponent);
}

void SubstituteResourceString(const String& S, String& AResult) { AResult = S; }
