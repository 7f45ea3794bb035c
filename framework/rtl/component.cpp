#include "framework/rtl/component.h"

#include "framework/rtl/basic_actions.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

QV_DEFINE_CLASS(TComponent) {
    c.Property(L"Name", &TComponent::Name, &TComponent::SetName).Stored(false);
    c.Property(L"Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

bool IsValidIdent(const String& name) {
    if (name.empty()) return false;
    auto alpha = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; };
    if (!alpha(name[0])) return false;
    for (wchar_t c : name)
        if (!alpha(c) && !(c >= L'0' && c <= L'9')) return false;
    return true;
}

namespace {

// An owner indexes the names of its components, and a component the places of
// those it tells or is told of its end, from this many on; fewer are found
// faster by looking at each.
constexpr size_t kNameIndexCount = 16;
constexpr size_t kFreeNotifyIndexCount = 16;

// Removes Item from List, looking from both ends: components are freed first
// first (a report's Clear) or last first (DestroyComponents).
void EraseFromEnds(std::vector<TComponent*>& List, TComponent* Item) {
    size_t front = 0, back = List.size();
    while (front < back) {
        if (List[front] == Item) {
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(front));
            return;
        }
        if (List[--back] == Item) {
            List.erase(List.begin() + static_cast<std::ptrdiff_t>(back));
            return;
        }
        ++front;
    }
}

}  // namespace

struct TFreeNotifyList::TIndex {
    std::unordered_map<TComponent*, size_t> places;
};

TFreeNotifyList::TFreeNotifyList() = default;
TFreeNotifyList::~TFreeNotifyList() = default;

size_t TFreeNotifyList::Find(TComponent* AComponent) const {
    if (index_) {
        const auto it = index_->places.find(AComponent);
        return it == index_->places.end() ? items_.size() : it->second;
    }
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == AComponent) return i;
    return items_.size();
}

void TFreeNotifyList::Add(TComponent* AComponent) {
    if (index_) index_->places.emplace(AComponent, items_.size());
    items_.push_back(AComponent);
    if (!index_ && items_.size() - holes_ >= kFreeNotifyIndexCount) {
        CloseHoles();
        index_ = std::make_unique<TIndex>();
        for (size_t i = 0; i < items_.size(); ++i) index_->places.emplace(items_[i], i);
    }
}

void TFreeNotifyList::Remove(TComponent* AComponent) {
    const size_t at = Find(AComponent);
    if (at == items_.size()) return;
    if (index_) index_->places.erase(AComponent);
    // As an owner's list does: a hole, closed once the holes are half the list.
    items_[at] = nullptr;
    ++holes_;
    while (!items_.empty() && !items_.back()) {
        items_.pop_back();
        --holes_;
    }
    if (holes_ > 0 && holes_ >= items_.size() / 2) CloseHoles();
}

TComponent* TFreeNotifyList::TakeLast() {
    TComponent* last = items_.back();
    if (index_) index_->places.erase(last);
    items_.pop_back();
    while (!items_.empty() && !items_.back()) {
        items_.pop_back();
        --holes_;
    }
    return last;
}

void TFreeNotifyList::CloseHoles() {
    size_t to = 0;
    for (TComponent* c : items_) {
        if (!c) continue;
        if (index_) index_->places[c] = to;
        items_[to++] = c;
    }
    items_.resize(to);
    holes_ = 0;
}

// The owned components with a name, looked up by a name; a component leaves it
// before its name changes.
struct TComponent::TNameIndex {
    struct Hash {
        using is_transparent = void;
        size_t operator()(const String& Name) const { return NameHash(Name); }
        size_t operator()(const TComponent* C) const { return NameHash(C->name_); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const TComponent* A, const TComponent* B) const { return SameName(A->name_, B->name_); }
        bool operator()(const String& A, const TComponent* B) const { return SameName(A, B->name_); }
        bool operator()(const TComponent* A, const String& B) const { return SameName(A->name_, B); }
    };
    std::unordered_set<TComponent*, Hash, Equal> byName;
    // Set for good when two components shared a name (a ValidateRename that
    // allows it): lookups then look at each component, to find the first.
    bool shared = false;
};

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Those that asked to be told hear it first, then the owned components go,
    // then the owner's tree hears of the removal.
    while (!freeNotifies_.Empty()) {
        TComponent* other = freeNotifies_.TakeLast();
        other->freeNotifies_.Remove(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
    TPersistent::BeforeDestruction();
    Destroying();
}

void TComponent::Destroying() {
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    for (TComponent* c : components_)
        if (c) c->Destroying();
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    CloseHoles();
    return components_[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    owner_->CloseHoles();
    return static_cast<int>(ownerIndex_);
}

void TComponent::CloseHoles() const {
    if (holes_ == 0) return;
    size_t to = firstHole_;
    for (size_t from = firstHole_; from < components_.size(); ++from) {
        TComponent* c = components_[from];
        if (!c) continue;
        c->ownerIndex_ = to;
        components_[to++] = c;
    }
    components_.resize(to);
    holes_ = 0;
}

TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty()) return nullptr;
    if (names_ && !names_->shared) {
        const auto it = names_->byName.find(AName);
        return it == names_->byName.end() ? nullptr : *it;
    }
    for (TComponent* c : components_)
        if (c && SameName(c->name_, AName)) return c;
    return nullptr;
}

void TComponent::SetName(const String& NewName) {
    if (name_ == NewName) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(L"'" + NewName + L"' is not a valid component name");
    if (owner_)
        owner_->ValidateRename(this, name_, NewName);
    else
        ValidateRename(nullptr, name_, NewName);
    SetReference(false);
    ChangeName(NewName);
    SetReference(true);
}

void TComponent::ValidateRename(TComponent* AComponent, const String&, const String& NewName) {
    if (NewName.empty()) return;
    TComponent* existing = FindComponent(NewName);
    if (existing && existing != AComponent) throw EComponentError(L"A component named " + NewName + L" already exists");
}

void TComponent::SetReference(bool Enable) {
    if (!owner_ || name_.empty() || owner_->state_.Contains(csDestroying)) return;
    const TFieldEntry* field = owner_->ClassType()->FindField(name_);
    if (!field) return;
    if (Enable) {
        if (InheritsFrom(field->FieldClass)) field->Set(owner_, this);
    } else if (field->Get(owner_) == this) {
        field->Set(owner_, nullptr);
    }
}

void TComponent::ChangeName(const String& NewName) {
    if (owner_) owner_->UnindexName(this);
    name_ = NewName;
    if (owner_) owner_->IndexName(this);
}

void TComponent::IndexName(TComponent* AComponent) {
    if (!names_) {
        if (static_cast<size_t>(ComponentCount()) < kNameIndexCount) return;
        names_ = std::make_unique<TNameIndex>();
        for (TComponent* c : components_)
            if (c && c != AComponent) IndexName(c);
    }
    if (AComponent->name_.empty()) return;
    const auto [it, added] = names_->byName.insert(AComponent);
    if (!added && *it != AComponent) names_->shared = true;
}

void TComponent::UnindexName(TComponent* AComponent) {
    if (!names_ || AComponent->name_.empty()) return;
    const auto it = names_->byName.find(AComponent);
    if (it != names_->byName.end() && *it == AComponent) names_->byName.erase(it);
}

void TComponent::Insert(TComponent* AComponent) {
    AComponent->ownerIndex_ = components_.size();
    components_.push_back(AComponent);
    if (AComponent->siblingNotifications_) notified_.push_back(AComponent);
    AComponent->owner_ = this;
    IndexName(AComponent);
}

void TComponent::Remove(TComponent* AComponent) {
    UnindexName(AComponent);
    // A hole instead of moving the rest: an owner whose components are freed
    // one after another, from whichever end, spends a constant time on each.
    const size_t at = AComponent->ownerIndex_;
    components_[at] = nullptr;
    if (holes_ == 0 || at < firstHole_) firstHole_ = at;
    ++holes_;
    while (!components_.empty() && !components_.back()) {
        components_.pop_back();
        --holes_;
    }
    // Closed once they are half the list, so that they never cost more than
    // the removals that made them.
    if (holes_ > 0 && holes_ >= components_.size() / 2) CloseHoles();
    if (AComponent->siblingNotifications_) EraseFromEnds(notified_, AComponent);
    AComponent->owner_ = nullptr;
}

void TComponent::SetSiblingNotifications(bool Value) {
    if (siblingNotifications_ == Value) return;
    siblingNotifications_ = Value;
    if (!owner_) return;
    std::vector<TComponent*>& notified = owner_->notified_;
    if (!Value) {
        EraseFromEnds(notified, this);
        return;
    }
    // notified_ keeps the order of components_.
    size_t at = 0;
    for (TComponent* c : owner_->components_) {
        if (!c) continue;
        if (c == this) break;
        if (at < notified.size() && notified[at] == c) ++at;
    }
    notified.insert(notified.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent) return;
    if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
    ValidateRename(AComponent, String(), AComponent->name_);
    Insert(AComponent);
    AComponent->SetReference(true);
    if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->owner_ != this) return;
    Notification(AComponent, opRemove);
    AComponent->SetReference(false);
    Remove(AComponent);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        Remove(last);
        delete last;
    }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    for (size_t i = notified_.size(); i-- > 0;) {
        if (i >= notified_.size()) continue;  // a handler freed some
        notified_[i]->Notification(AComponent, Operation);
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (!freeNotifies_.Contains(AComponent)) freeNotifies_.Add(AComponent);
    if (!AComponent->freeNotifies_.Contains(this)) AComponent->freeNotifies_.Add(this);
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    freeNotifies_.Remove(AComponent);
    AComponent->freeNotifies_.Remove(this);
    if (freeNotifies_.Empty()) state_.Exclude(csFreeNotification);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}
TComponent* TComponent::GetParentComponent() { return nullptr; }
bool TComponent::HasParent() { return false; }
void TComponent::SetParentComponent(TComponent*) {}
void TComponent::SetChildOrder(TComponent*, int) {}
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }

String TComponent::GetNamePath() { return name_; }

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    if (Value)
        state_.Include(csDesigning);
    else
        state_.Exclude(csDesigning);
    if (SetChildren)
        for (TComponent* c : components_)
            if (c) c->SetDesigning(Value);
}

void TComponent::SetInline(bool Value) {
    if (Value)
        state_.Include(csInline);
    else
        state_.Exclude(csInline);
}

void TComponent::Updating() { state_.Include(csUpdating); }
void TComponent::Updated() { state_.Exclude(csUpdating); }

bool TComponent::ExecuteAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->ExecuteTarget(this);
    return true;
}

bool TComponent::UpdateAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->UpdateTarget(this);
    return true;
}
