/*
 * Builds a tree of components in which each owner keeps its components in order and frees them
 * when it goes. Inserting, renaming and removing keep three things in step: the ordered list, an
 * index of names made once there are enough components, and the owner's field of the same name
 * that points to the component. Notification carries insertions and removals down the tree to
 * those that asked for them, while FreeNotification links components regardless of owner.
 * Destruction first marks the whole subtree, then tells linked components, then frees the owned
 * ones, and leaves the owner last.
 */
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
    // Only ASCII letters count, whatever the locale: Button1 and _x pass, 1Button does not.
    auto alpha = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; };
    if (!alpha(name[0])) return false;
    for (wchar_t c : name)
        if (!alpha(c) && !(c >= L'0' && c <= L'9')) return false;
    return true;
}

// The owned components with a name, looked up by a name; a component leaves it
// before its name changes.
struct TComponent::TNameIndex {
    // Hash and Equal also take a plain String, so a lookup needs no component to compare with.
    // Names that SameName calls equal must have the same NameHash, or lookups would miss them.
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
    // Only the TComponent part exists yet and the name is still empty, so no name check or field
    // link happens now; the field is set later by SetName. Handlers of opInsert must not count on
    // the derived class.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Does nothing if BeforeDestruction has already set the mark.
    Destroying();
    // Those that asked to be told hear it first, then the owned components go,
    // then the owner's tree hears of the removal.
    while (!freeNotifies_.Empty()) {
        TComponent* other = freeNotifies_.TakeLast();
        // The link is cut on both sides before the call, so the other component no longer holds a
        // pointer to this one. Taking the last entry on each pass lets handlers change the list.
        other->freeNotifies_.Remove(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // An owner that frees its components has already cleared owner_, so this runs only when the
    // component is freed on its own.
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
    TPersistent::BeforeDestruction();
    Destroying();
}

void TComponent::Destroying() {
    // The mark also ends the recursion early for a subtree already marked.
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    for (TComponent* c : components_) c->Destroying();
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return components_.At(static_cast<size_t>(Index));
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    return static_cast<int>(owner_->components_.IndexOf(const_cast<TComponent*>(this)));
}

TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty()) return nullptr;
    // The index holds just one component per name, so once a name has been shared only the scan in
    // list order finds the first. Small owners have no index and are scanned too.
    if (names_ && !names_->shared) {
        const auto it = names_->byName.find(AName);
        return it == names_->byName.end() ? nullptr : *it;
    }
    for (TComponent* c : components_)
        if (SameName(c->name_, AName)) return c;
    return nullptr;
}

void TComponent::SetName(const String& NewName) {
    if (name_ == NewName) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(L"'" + NewName + L"' is not a valid component name");
    // The owner checks the new name against its components. A component without an owner checks it
    // against those it owns itself.
    if (owner_)
        owner_->ValidateRename(this, name_, NewName);
    else
        ValidateRename(nullptr, name_, NewName);
    // SetReference finds the field by the current name, so the old field is cleared before the
    // change and the new one set after it. Renaming Button1 to OkButton empties the owner's
    // Button1 field and fills OkButton, if those fields exist.
    SetReference(false);
    ChangeName(NewName);
    SetReference(true);
}

void TComponent::ValidateRename(TComponent* AComponent, const String&, const String& NewName) {
    if (NewName.empty()) return;
    TComponent* existing = FindComponent(NewName);
    // Finding the component itself is no clash, so a new spelling that SameName treats as equal to
    // the old one is allowed.
    if (existing && existing != AComponent) throw EComponentError(L"A component named " + NewName + L" already exists");
}

void TComponent::SetReference(bool Enable) {
    // An owner being destroyed is left alone, as the derived part that holds its fields may
    // already be gone.
    if (!owner_ || name_.empty() || owner_->state_.Contains(csDestroying)) return;
    const TFieldEntry* field = owner_->ClassType()->FindField(name_);
    if (!field) return;
    if (Enable) {
        // The class check keeps a component of another class out of a typed field. Clearing, in
        // turn, leaves a field that meanwhile points to something else.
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
        // Below this count a scan does the work. The component that reaches it builds the index
        // for those already present; names_ is set by then, so the nested calls go straight to the
        // insertion.
        if (components_.Count() < kIndexedFromCount) return;
        names_ = std::make_unique<TNameIndex>();
        for (TComponent* c : components_)
            if (c != AComponent) IndexName(c);
    }
    if (AComponent->name_.empty()) return;
    const auto [it, added] = names_->byName.insert(AComponent);
    // insert keeps the earlier component when the name is taken, and the newcomer stays out of the
    // set.
    if (!added && *it != AComponent) names_->shared = true;
}

void TComponent::UnindexName(TComponent* AComponent) {
    if (!names_ || AComponent->name_.empty()) return;
    const auto it = names_->byName.find(AComponent);
    // The entry found may be a namesake, so it is erased only if it is this very component.
    if (it != names_->byName.end() && *it == AComponent) names_->byName.erase(it);
}

void TComponent::Insert(TComponent* AComponent) {
    components_.Add(AComponent);
    if (AComponent->siblingNotifications_) notified_.Add(AComponent);
    AComponent->owner_ = this;
    IndexName(AComponent);
}

// A component leaves a hole in its owner's lists: an owner whose components are
// freed one after another, from whichever end, spends a constant time on each.
void TComponent::Remove(TComponent* AComponent) {
    UnindexName(AComponent);
    components_.Remove(AComponent);
    if (AComponent->siblingNotifications_) notified_.Remove(AComponent);
    AComponent->owner_ = nullptr;
}

void TComponent::SetSiblingNotifications(bool Value) {
    if (siblingNotifications_ == Value) return;
    siblingNotifications_ = Value;
    if (!owner_) return;
    auto& notified = owner_->notified_;
    if (!Value) {
        notified.Remove(this);
        return;
    }
    // notified_ keeps the order of components_.
    size_t at = 0;
    // Counts the notified components that stand before this one. With components A B C D and
    // notified A D, turning C on counts A only, inserts at 1 and gives A C D.
    for (TComponent* c : owner_->components_) {
        if (c == this) break;
        if (at < notified.Count() && notified.At(at) == c) ++at;
    }
    notified.Insert(at, this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent) return;
    // The old owner sends its opRemove and clears its field before the new owner takes the
    // component. A name clash then throws before this owner's lists change.
    if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
    ValidateRename(AComponent, String(), AComponent->name_);
    Insert(AComponent);
    AComponent->SetReference(true);
    if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->owner_ != this) return;
    // Handlers run while the component is still listed, named and owned, so they can look it up;
    // the field is cleared next, which needs both owner_ and the name.
    Notification(AComponent, opRemove);
    AComponent->SetReference(false);
    Remove(AComponent);
}

void TComponent::DestroyComponents() {
    while (!components_.Empty()) {
        TComponent* last = components_.Last();
        // Unlinking before the delete means the component's destructor finds no owner and sends no
        // opRemove through this tree; those linked by FreeNotification still hear of it. The last
        // is read anew each time, as a destructor may free others.
        Remove(last);
        delete last;
    }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // Each is told once, the newest first, while handlers free and make others.
    decltype(notified_)::TKeepPlaces keep(notified_);
    // The slot count is read again on each pass because a handler may shorten the list, and a
    // freed component's slot gives null. Each receiver passes the notice on to its own notified
    // components.
    for (size_t i = notified_.Slots(); i-- > 0;)
        if (i < notified_.Slots())
            if (TComponent* c = notified_.Slot(i)) c->Notification(AComponent, Operation);
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Both sides record the link, so whichever is freed first tells the other and no pointer to it
    // stays behind. Asking twice adds nothing.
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

// These defaults describe a component that has no parent and lists no children.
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
        for (TComponent* c : components_) c->SetDesigning(Value);
}

void TComponent::SetInline(bool Value) {
    // Unlike SetDesigning, this changes only the component itself.
    if (Value)
        state_.Include(csInline);
    else
        state_.Exclude(csInline);
}

// A flag and not a count: the first Updated ends the state, however many Updating calls came
// before.
void TComponent::Updating() { state_.Include(csUpdating); }
void TComponent::Updated() { state_.Exclude(csUpdating); }

bool TComponent::ExecuteAction(TBasicAction* Action) {
    // False means that nothing was run because the action does not accept this component;
    // UpdateAction answers by the same test.
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->ExecuteTarget(this);
    return true;
}

bool TComponent::UpdateAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->UpdateTarget(this);
    return true;
}
