// Master-detail: relations, detail objects and their link objects, and the
// controller's operations on its details and on its master.
#include "controls/data/controller/data_details.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/data/storage/data_texts.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

namespace {

// Holds a link to an object across calls out; Alive() after them.
class TLinkScope {
public:
    explicit TLinkScope(TObject* AObject) : link_(qxAddObjectLink(AObject)) {}
    ~TLinkScope() { qxRemoveObjectLink(link_); }
    // Not copied, because two scopes would then remove the same link.
    TLinkScope(const TLinkScope&) = delete;
    TLinkScope& operator=(const TLinkScope&) = delete;
    // To be asked after each call that can run a handler and before the object's members are used
    // again.
    bool Alive() const { return link_->Ref != nullptr; }

private:
    TqxObjectLink* link_;
};

// Used where a wrong record is the caller's mistake: with three records, -1 and 3 both throw.
// ReadDetailObject answers null for the same values instead.
void CheckRecordIndex(TqxCustomDataController* AController, Integer ARecordIndex) {
    if (ARecordIndex < 0 || ARecordIndex >= AController->GetRecordCount())
        throw EqxInvalidDataControllerOperation(LoadResString(sqxDataRecordIndexError));
}

}  // namespace

// Relation ---------------------------------------------------------------------------

TqxCustomDataRelation::TqxCustomDataRelation(TqxCustomDataRelationList* ARelationList, TObject* AItem) : item_(AItem) {
    // Joins the list at once, so the list's change notice goes out while this constructor is still
    // running. The constructor of a descendant has not begun then.
    ARelationList->Add(this);
}

// Lets the pattern detail go before the relation disappears, then leaves the list, which detaches
// the details made for single records.
TqxCustomDataRelation::~TqxCustomDataRelation() {
    if (TqxCustomDataController* detail = detailDataController_) {
        // Read while the detail is still attached: being attached without a record is what makes
        // it a pattern. It is set again after the detach, so that the controller does not turn
        // into an ordinary one.
        const bool pattern = detail->IsPattern();
        detail->SetMasterRelation(nullptr, -1);
        detail->SetIsPattern(pattern);
        detailDataController_ = nullptr;
    }
    if (relationList_) relationList_->Remove(this);
}

void TqxCustomDataRelation::Changed() {
    if (relationList_) relationList_->Changed(this);
}

TqxCustomDataController* TqxCustomDataRelation::GetDataController() const {
    return relationList_ ? relationList_->DataController() : nullptr;
}

Integer TqxCustomDataRelation::GetIndex() const { return relationList_ ? relationList_->IndexOf(this) : -1; }

// Detail info and detail objects ----------------------------------------------------

TqxDetailInfoObject::~TqxDetailInfoObject() {
    // Forgotten before it goes (reset() empties first): a detail freed with it
    // looks for its link here.
    linkObject_.reset();
}

// The caller owns the object afterwards. DetachFromMaster uses this to take out a link object
// without freeing it.
TObject* TqxDetailInfoObject::ReleaseLinkObject() { return linkObject_.release(); }

void TqxDetailInfoObject::SetLinkObject(TObject* AValue) {
    // Setting the object already held must do nothing, as the reset below would free it and then
    // store it again. Any other object is owned from here on.
    if (AValue == linkObject_.get()) return;
    linkObject_.reset();  // the old one goes while none is set
    linkObject_.reset(AValue);
}

// Adds places but takes none away, and keeps the active index within them. With two places, -1
// becomes 0 and 5 becomes 1; with no places it is -1.
void TqxDetailObject::SetInfoObjectCount(Integer ACount) {
    if (InfoObjectCount() < ACount) infoObjects_.resize(static_cast<size_t>(ACount));
    if (infoObjects_.empty())
        ActiveRelationIndex = -1;
    else
        ActiveRelationIndex = std::clamp(ActiveRelationIndex, 0, InfoObjectCount() - 1);
}

// Null has two meanings here: no such place, or a place for which no link object was set yet.
TqxDetailInfoObject* TqxDetailObject::GetInfoObject(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= InfoObjectCount()) return nullptr;
    return infoObjects_[static_cast<size_t>(AIndex)].get();
}

TObject* TqxDetailObject::GetLinkObject(Integer AIndex) const {
    TqxDetailInfoObject* info = GetInfoObject(AIndex);
    return info ? info->LinkObject() : nullptr;
}

void TqxDetailObject::SetLinkObject(Integer AIndex, TObject* AValue) {
    if (AIndex < 0) return;
    // Index 2 on an empty object makes three places, of which the first two stay empty.
    if (AIndex >= InfoObjectCount()) infoObjects_.resize(static_cast<size_t>(AIndex) + 1);
    std::unique_ptr<TqxDetailInfoObject>& info = infoObjects_[static_cast<size_t>(AIndex)];
    if (!info) info = std::make_unique<TqxDetailInfoObject>();
    info->SetLinkObject(AValue);
}

// Only the contents go. The place itself stays, so the indexes of the other relations still fit.
void TqxDetailObject::FreeInfoObject(Integer AIndex) {
    if (AIndex < 0 || AIndex >= InfoObjectCount()) return;
    // reset() empties the place before the object goes.
    infoObjects_[static_cast<size_t>(AIndex)].reset();
}

// Removes the places too; SetInfoObjectCount makes them again at the next GetDetailObject.
// Expanded and ActiveRelationIndex are left as they are, so an expanded record stays expanded.
void TqxDetailObject::Clear() {
    // Emptied before the objects go, for the same reason as above.
    std::vector<std::unique_ptr<TqxDetailInfoObject>> infos;
    infos.swap(infoObjects_);
}

// A place whose info object has no link object counts as empty.
bool TqxDetailObject::IsEmpty() const {
    for (const auto& info : infoObjects_)
        if (info && info->LinkObject()) return false;
    return true;
}

// Goes through all places even after finding a change, so that no flag is left set for the next
// call.
bool TqxDetailObject::ResetChanged() {
    bool changed = false;
    for (const auto& info : infoObjects_)
        if (info && info->Changed) {
            info->Changed = false;
            changed = true;
        }
    return changed;
}

// Relation list ------------------------------------------------------------------------

void TqxCustomDataRelationList::EndUpdate() {
    // Changes reported while the list was locked were dropped, not collected; a single one without
    // a relation stands for them once the last lock is gone.
    --lockCount_;
    Changed(nullptr);
}

void TqxCustomDataRelationList::Add(TqxCustomDataRelation* ARelation) {
    items_.push_back(ARelation);
    ARelation->relationList_ = this;
    Changed(ARelation);
}

void TqxCustomDataRelationList::Remove(TqxCustomDataRelation* ARelation) {
    if (IndexOf(ARelation) == -1) return;
    // Comes before the erase, because the details of the relation are found by its index in this
    // list.
    dataController_->DetachDetailsOfRelation(ARelation);
    items_.erase(std::find(items_.begin(), items_.end(), ARelation));
    ARelation->relationList_ = nullptr;
    Changed(ARelation);
}

// Each delete runs the relation's destructor, which takes the relation out of items_ through
// Remove; that is what ends the loop. The lock turns the notices of the single removals into one
// at the end.
void TqxCustomDataRelationList::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    while (!items_.empty()) delete items_.back();
}

Integer TqxCustomDataRelationList::IndexOf(const TqxCustomDataRelation* ARelation) const {
    auto place = std::find(items_.begin(), items_.end(), ARelation);
    return place == items_.end() ? -1 : static_cast<Integer>(place - items_.begin());
}

TqxCustomDataRelation* TqxCustomDataRelationList::FindByItem(TObject* AItem) const {
    for (TqxCustomDataRelation* relation : items_)
        if (relation->Item() == AItem) return relation;
    return nullptr;
}

// While the list is locked the change is forgotten. EndUpdate makes up for it, but code that only
// lowers lockCount_ again, such as FreeDetailObject, deliberately reports nothing.
void TqxCustomDataRelationList::Changed(TqxCustomDataRelation* ARelation) {
    if (!Locked()) Update(ARelation);
}

// Keeps the hidden field for the detail objects in step with the list: the first relation creates
// it, the last one leaving removes it, and any change in between clears the details, whose link
// objects are stored by relation index.
void TqxCustomDataRelationList::Update(TqxCustomDataRelation* ARelation) {
    TqxCustomDataController* master = dataController_;
    // A master being destroyed only lets its details go; it notifies nobody.
    const bool quiet = master->destroying_;
    if (!quiet) master->BeginUpdate();
    TLinkScope link(master);
    // Declared after the link, so it runs before the link is removed and can still ask whether the
    // master exists.
    TScopeExit done([&] {
        if (!quiet && link.Alive()) master->EndUpdate();
    });
    if (items_.empty()) {
        TqxCustomDataField* field = detailObjectField_;
        // Forgotten before the field is deleted, so that ReadDetailObject answers null while the
        // field and its detail objects are going.
        detailObjectField_ = nullptr;
        // The field's column owns the detail objects: they go with it (when the
        // master is destroyed, with its records and fields).
        if (!quiet) delete field;
    } else if (detailObjectField_) {
        master->ClearDetails();
    } else {
        TqxCustomDataField* field = master->CreateInternalField();
        field->SetValueTypeClass(TqxValueTypeClass::Of<TqxObjectValueType>());
        detailObjectField_ = field;
    }
    if (link.Alive()) master->RelationsChanged(ARelation);
}

// The pattern's relations are asked, not this list's own, because a detail made for a single
// record takes its structure from its pattern. No pattern, or a pattern without relations, also
// counts as none.
bool TqxCustomDataRelationList::NoPatternControllers() const {
    TqxCustomDataController* pattern = dataController_->GetPatternDataController();
    TqxCustomDataRelationList* list = pattern ? pattern->RelationsIfAny() : nullptr;
    if (!list) return true;
    for (TqxCustomDataRelation* relation : list->items_)
        if (relation->DetailDataController()) return false;
    return true;
}

// Only looks and never creates, which makes it the one to use when walking over all records. The
// cell holds the detail object's address as an integer; a Null cell means that the record has none
// yet.
TqxDetailObject* TqxCustomDataRelationList::ReadDetailObject(Integer ARecordIndex) const {
    if (!detailObjectField_ || ARecordIndex < 0 || ARecordIndex >= dataController_->GetRecordCount()) return nullptr;
    TqxValueDef* def = detailObjectField_->GetValueDef();
    if (!def) return nullptr;
    const Variant value = dataController_->DataStorage()->ValueAt(ARecordIndex, def);
    if (VarIsNull(value)) return nullptr;
    return reinterpret_cast<TqxDetailObject*>(static_cast<intptr_t>(value.AsInt64()));
}

// Creates the record's detail object on first use. Not a plain reader: when no pattern has a
// detail controller, it frees the object the record has and answers null.
TqxDetailObject* TqxCustomDataRelationList::GetDetailObject(Integer ARecordIndex) {
    CheckRecordIndex(dataController_, ARecordIndex);
    if (!detailObjectField_) return nullptr;
    if (NoPatternControllers()) {
        FreeDetailObject(ARecordIndex);
        return nullptr;
    }
    TqxDetailObject* detail = ReadDetailObject(ARecordIndex);
    if (!detail) {
        detail = new TqxDetailObject();
        detail->ActiveRelationIndex = dataController_->GetDefaultActiveRelationIndex();
        // The cell owns the object from here on.
        dataController_->SetStoredValue(ARecordIndex, detailObjectField_,
                                        Variant(static_cast<long long>(reinterpret_cast<intptr_t>(detail))));
    }
    // Done on each call, because relations may have been added, or Clear may have removed the
    // places, since the last one.
    detail->SetInfoObjectCount(Count());
    return detail;
}

// Detaches the controllers first and frees the object last, because they are reached through its
// link objects. The cell is read again before Null is stored, as the object may have gone during
// the detaching.
void TqxCustomDataRelationList::FreeDetailObject(Integer ARecordIndex) {
    TqxDetailObject* detail = ReadDetailObject(ARecordIndex);
    if (!detail) return;
    {
        // Detaching a detail reports a change to this list: held until all are detached.
        ++lockCount_;
        TScopeExit unlock([&] { --lockCount_; });
        for (Integer i = 0; i < detail->InfoObjectCount(); ++i)
            if (TqxCustomDataController* controller =
                    dataController_->GetDetailDataControllerByLinkObject(detail->GetLinkObject(i)))
                controller->SetMasterRelation(nullptr, -1);
    }
    // Storing Null frees the object the cell holds.
    if (ReadDetailObject(ARecordIndex) == detail)
        dataController_->SetStoredValue(ARecordIndex, detailObjectField_, Null);
}

// Relation -1 asks for any link object at all. Nothing is created by asking.
bool TqxCustomDataRelationList::HasDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex) {
    CheckRecordIndex(dataController_, ARecordIndex);
    TqxDetailObject* detail = ReadDetailObject(ARecordIndex);
    if (!detail) return false;
    return ARelationIndex == -1 ? !detail->IsEmpty() : detail->GetLinkObject(ARelationIndex) != nullptr;
}

// Frees the link objects but keeps the detail object with its expanded state, unlike
// FreeDetailObject. True means that the record had a detail object, not that something was freed.
bool TqxCustomDataRelationList::ClearDetailObject(Integer ARecordIndex, Integer ARelationIndex) {
    CheckRecordIndex(dataController_, ARecordIndex);
    TqxDetailObject* detail = ReadDetailObject(ARecordIndex);
    if (!detail) return false;
    if (ARelationIndex == -1)
        detail->Clear();
    else
        detail->FreeInfoObject(ARelationIndex);
    return true;
}

void TqxCustomDataRelationList::FieldRemoved(TqxCustomDataField* AField) {
    // The field is already on its way out, so it is only forgotten and not deleted here.
    if (AField == detailObjectField_) detailObjectField_ = nullptr;
    for (TqxCustomDataRelation* relation : items_) relation->RemoveDataField(AField);
}

// Controller: its place as a detail ----------------------------------------------------

TqxCustomDataRelationList* TqxCustomDataController::GetRelations() {
    // Made on first use. RelationsIfAny looks for the list without creating one.
    if (!relations_) relations_ = std::make_unique<TqxCustomDataRelationList>(this);
    return relations_.get();
}

TqxCustomDataRelationClass TqxCustomDataController::GetRelationClass() {
    return TqxCustomDataRelationClass::Of<TqxCustomDataRelation>();
}

TqxCustomDataController* TqxCustomDataController::GetMasterDataController() const {
    return masterRelation_ ? masterRelation_->GetDataController() : nullptr;
}

// Climbs until a controller has no master, so a controller that is nobody's detail is its own
// root.
TqxCustomDataController* TqxCustomDataController::GetRootMaster() {
    TqxCustomDataController* controller = this;
    while (TqxCustomDataController* master = controller->GetMasterDataController()) controller = master;
    return controller;
}

// 0 is a controller on its own, 1 a pattern, 2 a detail made for one master record. While
// attached, the master record alone decides between 1 and 2, and patternRequested_ has no say.
Integer TqxCustomDataController::GetDetailMode() const {
    if (masterRelation_) return masterRecordIndex_ == -1 ? 1 : 2;
    return patternRequested_ ? 1 : 0;
}

namespace {

// Looks in the controller's own relations first, then down through their pattern details. A detail
// that is the controller itself is skipped, as the search would never end.
TqxCustomDataController* FindPatternOf(TqxCustomDataController* AController, TObject* AItem) {
    TqxCustomDataRelationList* list = AController->RelationsIfAny();
    if (!list) return nullptr;
    if (TqxCustomDataRelation* relation = list->FindByItem(AItem)) return relation->DetailDataController();
    for (Integer i = 0; i < list->Count(); ++i)
        if (TqxCustomDataController* detail = list->Items(i)->DetailDataController(); detail && detail != AController)
            if (TqxCustomDataController* found = FindPatternOf(detail, AItem)) return found;
    return nullptr;
}

}  // namespace

// A controller without a master is its own pattern. Any other is looked up from the root by the
// item of its relation.
TqxCustomDataController* TqxCustomDataController::GetPatternDataController() {
    if (!masterRelation_) return this;
    return FindPatternOf(GetRootMaster(), masterRelation_->Item());
}

// Attaches to and detaches from a master. A relation with record -1 makes this the relation's
// pattern, a relation with a record makes it that record's detail, and no relation with -1 lets it
// go. The old tie is undone before the new one is made, and the link is asked after each notice,
// since the master may free this controller in answer.
void TqxCustomDataController::SetMasterRelation(TqxCustomDataRelation* ARelation, Integer AMasterRecordIndex) {
    // Nothing to detach, so no update is opened and the data is not refreshed.
    if (!masterRelation_ && !ARelation && AMasterRecordIndex == -1 && masterRecordIndex_ == -1) return;
    TLinkScope link(this);
    BeginUpdate();
    TScopeExit done([&] {
        if (link.Alive()) EndUpdate();
    });
    if (TqxCustomDataRelation* old = masterRelation_) {
        // A pattern clears the relation's pointer to itself. A detail of a record gives back the
        // data source it took from its pattern.
        if (old->detailDataController_ == this && AMasterRecordIndex == -1)
            old->detailDataController_ = nullptr;
        else
            provider_->SetCustomDataSource(nullptr);
        TqxCustomDataController* master = old->GetDataController();
        if (master && master->cloneBeingAttached_ == this) master->cloneBeingAttached_ = nullptr;
        // Cleared before the notice goes out, so that code run by it finds this controller already
        // detached.
        masterRelation_ = nullptr;
        // The master may free its details, this one among them.
        old->Changed();
        if (!link.Alive()) return;
    }
    // Set before the pattern is looked up below, since without a relation the lookup would return
    // this controller itself.
    masterRelation_ = ARelation;
    if (ARelation) {
        if (AMasterRecordIndex == -1) {
            ARelation->detailDataController_ = this;
            ARelation->Changed();
            if (!link.Alive()) return;
        } else {
            TqxCustomDataController* pattern = GetPatternDataController();
            provider_->SetCustomDataSource(pattern ? pattern->CustomDataSource() : nullptr);
            // The master has no link object for this detail yet. Until it has, ForEachDetail finds
            // the detail through this pointer.
            if (TqxCustomDataController* master = ARelation->GetDataController()) master->cloneBeingAttached_ = this;
        }
    }
    masterRecordIndex_ = AMasterRecordIndex;
    RefreshData(0);
}

// Resets the data only when the answer of IsPattern really changes. For an attached controller the
// relation decides, so there the call only notes the wish for later.
void TqxCustomDataController::SetIsPattern(bool AValue) {
    const bool was = IsPattern();
    patternRequested_ = AValue;
    if (IsPattern() != was && !destroying_ && !IsDestroying()) ResetData();
}

// Cuts the tie without refreshing data or touching the data source, in contrast to
// SetMasterRelation, and removes what the master still holds about this controller.
void TqxCustomDataController::DetachFromMaster() {
    TqxCustomDataRelation* relation = masterRelation_;
    if (!relation) return;
    // Cleared first, so that anything called below no longer finds a master here.
    masterRelation_ = nullptr;
    TqxCustomDataController* master = relation->GetDataController();
    if (!master) {
        if (relation->detailDataController_ == this) relation->detailDataController_ = nullptr;
        return;
    }
    if (master->cloneBeingAttached_ == this) master->cloneBeingAttached_ = nullptr;
    if (relation->detailDataController_ == this) {
        // The pattern goes: the master lets the details made from it go too.
        relation->detailDataController_ = nullptr;
        if (!master->destroying_) relation->Changed();
        return;
    }
    // A clone: its master record's detail forgets the link to it. A link object
    // other than the clone itself is freed here (it must not own the clone).
    TqxCustomDataRelationList* list = master->relations_.get();
    // Found by masterRecordIndex_, which is why the two Shift methods must keep that number in
    // step with inserted and deleted records.
    TqxDetailObject* detail = list ? list->ReadDetailObject(masterRecordIndex_) : nullptr;
    if (!detail) return;
    for (Integer i = 0; i < detail->InfoObjectCount(); ++i) {
        TqxDetailInfoObject* info = detail->GetInfoObject(i);
        if (!info || !info->LinkObject()) continue;
        if (info->LinkObject() != this && master->GetDetailDataControllerByLinkObject(info->LinkObject()) != this)
            continue;
        // Released rather than freed, because the link object may be this very controller, which
        // must not be deleted from here.
        TObject* linkObject = info->ReleaseLinkObject();
        if (linkObject != this) delete linkObject;
    }
}

// Controller: its details --------------------------------------------------------------

Integer TqxCustomDataController::GetDetailActiveRelationIndex(Integer ARecordIndex) {
    // Without pattern controllers the answer is -1 at once, and GetDetailObject, which would free
    // the record's detail object in that case, is not reached.
    if (!relations_ || relations_->NoPatternControllers()) return -1;
    TqxDetailObject* detail = relations_->GetDetailObject(ARecordIndex);
    return detail ? detail->ActiveRelationIndex : -1;
}

void TqxCustomDataController::ChangeDetailActiveRelationIndex(Integer ARecordIndex, Integer ARelationIndex) {
    if (GetDetailActiveRelationIndex(ARecordIndex) == ARelationIndex) return;
    // Leaving edit mode may run handlers, so the detail object is fetched only after it.
    CheckBrowseMode();
    TqxDetailObject* detail = relations_ ? relations_->GetDetailObject(ARecordIndex) : nullptr;
    if (!detail) return;
    // Stored as given. The next GetDetailObject brings it into range: with two relations, 5
    // becomes 1.
    detail->ActiveRelationIndex = ARelationIndex;
    Change(chDetails);
}

bool TqxCustomDataController::GetDetailExpanding(Integer ARecordIndex) {
    TqxDetailObject* detail = relations_ ? relations_->GetDetailObject(ARecordIndex) : nullptr;
    return detail && detail->Expanded;
}

// True means that the state was changed. An unknown record, an unchanged state, a record that can
// have no detail and a refusal by CanChangeDetailExpanding all give false.
bool TqxCustomDataController::ChangeDetailExpanding(Integer ARecordIndex, bool AExpanded) {
    if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount()) return false;
    if (GetDetailExpanding(ARecordIndex) == AExpanded) return false;
    if (!relations_ || !relations_->GetDetailObject(ARecordIndex)) return false;
    TLinkScope link(this);
    if (!CanChangeDetailExpanding(ARecordIndex, AExpanded) || !link.Alive()) return false;
    changingDetailExpansion_ = true;
    TScopeExit done([&] {
        if (link.Alive()) changingDetailExpansion_ = false;
    });
    CheckBrowseMode();
    // A handler may have dropped the record or its detail meanwhile.
    if (!link.Alive() || ARecordIndex >= GetRecordCount()) return false;
    // Fetched again instead of kept from the first test, since the calls in between may have freed
    // the object.
    TqxDetailObject* detail = relations_->GetDetailObject(ARecordIndex);
    if (!detail) return false;
    detail->Expanded = AExpanded;
    TqxCustomDataController* master = GetMasterDataController();
    // No change is reported while the master is locked.
    if (!(master && master->IsLocked())) Change(chDetails);
    // Still true, since the state was changed before the notice went out; the handlers below just
    // have no controller to run on.
    if (!link.Alive()) return true;
    if (AExpanded)
        DoDetailExpanded(ARecordIndex);
    else
        DoDetailCollapsed(ARecordIndex);
    return true;
}

// Gives the link object of a record and relation and creates it on first request. Creation calls
// out, so afterwards the controller, the record and its detail object are each checked before the
// result is stored.
TObject* TqxCustomDataController::GetDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex) {
    auto attempt = [&]() -> TObject* {
        TqxDetailObject* detail = relations_ ? relations_->GetDetailObject(ARecordIndex) : nullptr;
        if (!detail) return nullptr;
        if (TObject* linkObject = detail->GetLinkObject(ARelationIndex)) return linkObject;
        // A request that comes in while a detail is being created gets null and does not start
        // another creation.
        if (creatingDetail_ || ARelationIndex < 0 || ARelationIndex >= relations_->Count()) return nullptr;
        TLinkScope link(this);
        TqxCustomDataController* pattern = GetPatternDataController();
        TLinkScope patternLink(pattern);
        // Read before creatingDetail_ is set, because the pattern may be this same controller, and
        // true would then be put back at the end. A different pattern may already be creating a
        // detail, so its earlier value is restored.
        const bool patternWas = pattern ? pattern->creatingDetail_ : false;
        creatingDetail_ = true;
        if (pattern) pattern->creatingDetail_ = true;
        TScopeExit reset([&] {
            if (link.Alive()) creatingDetail_ = false;
            if (pattern && patternLink.Alive()) pattern->creatingDetail_ = patternWas;
        });
        TObject* linkObject = CreateDetailLinkObject(relations_->Items(ARelationIndex), ARecordIndex);
        if (!link.Alive()) return nullptr;
        // From here on the link object leads to the new detail, so the temporary pointer is
        // dropped.
        cloneBeingAttached_ = nullptr;
        // The record or its detail object went away during the creation. The new link object then
        // has no owner and is freed at once.
        if (ARecordIndex >= GetRecordCount() || relations_->ReadDetailObject(ARecordIndex) != detail) {
            delete linkObject;
            return nullptr;
        }
        if (linkObject) detail->SetLinkObject(ARelationIndex, linkObject);
        return linkObject;
    };
    TObject* result = attempt();
    if (result || detailRetry_) return result;
    detailRetry_ = true;
    TLinkScope link(this);
    TScopeExit reset([&] {
        if (link.Alive()) detailRetry_ = false;
    });
    return attempt();
}

TqxCustomDataController* TqxCustomDataController::GetDetailDataController(Integer ARecordIndex,
                                                                          Integer ARelationIndex) {
    // Goes through GetDetailLinkObject, so asking for a controller can create the detail.
    return GetDetailDataControllerByLinkObject(GetDetailLinkObject(ARecordIndex, ARelationIndex));
}

// Answers without creating a detail, unlike GetDetailDataController.
bool TqxCustomDataController::HasDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex) {
    return relations_ && relations_->HasDetailLinkObject(ARecordIndex, ARelationIndex);
}

void TqxCustomDataController::ClearDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex) {
    // A record without a detail object causes no change notice.
    if (relations_ && relations_->ClearDetailObject(ARecordIndex, ARelationIndex)) Change(chDetails);
}

// Frees the link objects of all records in one update. The detail objects stay, and with them the
// expanded state of each record.
void TqxCustomDataController::ClearDetails() {
    if (!relations_ || !relations_->DetailObjectField()) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    for (Integer record = 0; record < GetRecordCount(); ++record) ClearDetailLinkObject(record, -1);
}

// Does what ClearDetails does and also sets each detail object back to collapsed. The object is
// read after its link objects are freed, and records without one do not get one.
void TqxCustomDataController::CollapseDetails() {
    CheckBrowseMode();
    if (!relations_ || !relations_->DetailObjectField()) return;
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    for (Integer record = 0; record < GetRecordCount(); ++record) {
        ClearDetailLinkObject(record, -1);
        if (TqxDetailObject* detail = relations_->ReadDetailObject(record)) {
            detail->Expanded = false;
            Change(chDetails);
        }
    }
}

// Clears the flags of all records before it reports, so that many changed details give one layout
// change.
void TqxCustomDataController::ResetDetailsChanged() {
    if (!relations_ || !relations_->DetailObjectField()) return;
    bool changed = false;
    for (Integer record = 0; record < GetRecordCount(); ++record)
        if (TqxDetailObject* detail = relations_->ReadDetailObject(record))
            if (detail->ResetChanged()) changed = true;
    if (changed) Change(chLayout);
}

// Needs the relation to be still in the list, because link objects are found by its index; Remove
// therefore calls this before it erases.
void TqxCustomDataController::DetachDetailsOfRelation(TqxCustomDataRelation* ARelation) {
    if (!relations_ || !relations_->DetailObjectField()) return;
    const Integer index = relations_->IndexOf(ARelation);
    if (index == -1) return;
    // Each detach reports a change to the list: held until all are detached.
    ++relations_->lockCount_;
    TScopeExit unlock([&] { --relations_->lockCount_; });
    for (Integer record = 0; record < GetRecordCount(); ++record) {
        TqxDetailObject* detail = relations_->ReadDetailObject(record);
        if (!detail) continue;
        TqxCustomDataController* controller = GetDetailDataControllerByLinkObject(detail->GetLinkObject(index));
        // Only details attached through this relation are let go. Their link objects stay where
        // they are.
        if (controller && controller->masterRelation_ == ARelation) controller->SetMasterRelation(nullptr, -1);
    }
}

// Asks each existing detail to leave edit mode through its own CheckBrowseMode. Records that have
// no detail yet are passed over and get none.
bool TqxCustomDataController::CheckDetailsBrowseMode() {
    if (!relations_ || !relations_->DetailObjectField()) return true;
    for (Integer record = 0; record < GetRecordCount(); ++record) {
        TqxDetailObject* detail = relations_->ReadDetailObject(record);
        if (!detail) continue;
        for (Integer i = 0; i < detail->InfoObjectCount(); ++i)
            if (TqxCustomDataController* controller = GetDetailDataControllerByLinkObject(detail->GetLinkObject(i)))
                controller->CheckBrowseMode();
    }
    return true;
}

// Only the detail of the active relation is focused, and only if it exists already; none is
// created for the sake of the focus.
void TqxCustomDataController::FocusDetails(Integer ARecordIndex) {
    TqxDetailObject* detail = relations_ ? relations_->ReadDetailObject(ARecordIndex) : nullptr;
    if (!detail) return;
    TqxDetailInfoObject* info = detail->GetInfoObject(detail->ActiveRelationIndex);
    if (!info || !info->LinkObject()) return;
    if (TqxCustomDataController* controller = GetDetailDataControllerByLinkObject(info->LinkObject()))
        controller->FocusFirstRowIfNone();
}

void TqxCustomDataController::FocusDetailsOfFocusedRecord() {
    // Focusing a row in a detail can lead back here, and the flag ends that circle.
    if (focusingDetails_) return;
    focusingDetails_ = true;
    TLinkScope link(this);
    TScopeExit done([&] {
        if (link.Alive()) focusingDetails_ = false;
    });
    // Without a focused record the index is -1, for which FocusDetails finds no detail object and
    // does nothing.
    FocusDetails(GetFocusedRecordIndex());
}

// To be called once the storage holds the new record, because the details are read at their new
// places. After an insert at 2, the detail that belonged to record 2 is found at 3, and its
// masterRecordIndex_ goes from 2 to 3.
void TqxCustomDataController::ShiftDetailsAfterInsert(Integer ARecordIndex) {
    if (!relations_ || !relations_->DetailObjectField()) return;
    for (Integer record = ARecordIndex + 1; record < GetRecordCount(); ++record) {
        TqxDetailObject* detail = relations_->ReadDetailObject(record);
        if (!detail) continue;
        for (Integer i = 0; i < detail->InfoObjectCount(); ++i)
            if (TqxCustomDataController* controller = GetDetailDataControllerByLinkObject(detail->GetLinkObject(i)))
                ++controller->masterRecordIndex_;
    }
}

void TqxCustomDataController::ShiftDetailsAfterDelete(Integer ARecordIndex) {
    ResetEditingIfAffected(ARecordIndex);
    if (!relations_ || !relations_->DetailObjectField()) return;
    // Starts at the deleted index itself, since the next record has already moved there. After
    // deleting 2, the detail found at 2 still says 3 and is set to 2. A negative index starts at
    // the first record.
    for (Integer record = std::max(ARecordIndex, 0); record < GetRecordCount(); ++record) {
        TqxDetailObject* detail = relations_->ReadDetailObject(record);
        if (!detail) continue;
        for (Integer i = 0; i < detail->InfoObjectCount(); ++i)
            if (TqxCustomDataController* controller = GetDetailDataControllerByLinkObject(detail->GetLinkObject(i)))
                --controller->masterRecordIndex_;
    }
}

// A pattern shows no records of its own, so its change is passed to the root master, which clears
// the details made from it. A pattern without a master has nobody to tell.
void TqxCustomDataController::RelationsChanged(TqxCustomDataRelation*) {
    if (destroying_ || IsDestroying()) return;
    if (IsPattern()) {
        if (masterRelation_) GetRootMaster()->RelationItemChanged(masterRelation_->Item());
    } else
        Change(chData);
}

// Goes down through the existing details until it reaches the controllers whose own list has a
// relation for the item, and clears their details. Deeper levels need no visit, because their
// owners go with the details.
void TqxCustomDataController::RelationItemChanged(TObject* AItem) {
    if (!relations_) return;
    if (relations_->FindByItem(AItem)) {
        ClearDetails();
        return;
    }
    if (!relations_->DetailObjectField()) return;
    for (Integer record = 0; record < GetRecordCount(); ++record) {
        TqxDetailObject* detail = relations_->ReadDetailObject(record);
        if (!detail) continue;
        for (Integer i = 0; i < detail->InfoObjectCount(); ++i)
            if (TqxCustomDataController* controller = GetDetailDataControllerByLinkObject(detail->GetLinkObject(i)))
                controller->RelationItemChanged(AItem);
    }
}

// Calls AProc for each existing detail made through ARelation, under all records of all masters
// above it. It climbs from the relation to the root to learn the way, then walks down over the
// records; no detail is created.
void TqxCustomDataController::ForEachDetail(TqxCustomDataRelation* ARelation, const TqxForEachDetailProc& AProc,
                                            void* AData) {
    // The relation indexes from the root master down to ARelation.
    std::vector<Integer> chain;
    TqxCustomDataController* root = nullptr;
    for (TqxCustomDataRelation* relation = ARelation; relation;) {
        // Put in front, so that the chain reads from the root down. For the second relation of a
        // detail that hangs on the root's first relation, the chain is 0, 1.
        chain.insert(chain.begin(), relation->GetIndex());
        root = relation->GetDataController();
        relation = root ? root->masterRelation_ : nullptr;
    }
    if (!root || chain.empty() || chain.front() == -1) return;
    auto walk = [&](auto& self, TqxCustomDataController* AController, size_t ALevel) -> void {
        TqxCustomDataRelationList* list = AController->relations_.get();
        if (!list) return;
        const Integer index = chain[ALevel];
        bool attachingSeen = false;
        for (Integer record = 0; record < AController->GetRecordCount(); ++record) {
            TqxDetailObject* detail = list->ReadDetailObject(record);
            TObject* linkObject = detail ? detail->GetLinkObject(index) : nullptr;
            TqxCustomDataController* controller = nullptr;
            if (linkObject)
                controller = AController->GetDetailDataControllerByLinkObject(linkObject);
            else if (!attachingSeen && AController->cloneBeingAttached_) {
                // A detail still being attached has no link object in any record, so it is taken
                // at the first record without one, and only once for each controller.
                attachingSeen = true;
                controller = AController->cloneBeingAttached_;
            }
            if (!controller) continue;
            // The last index of the chain has been used, so this controller belongs to ARelation.
            // Before that it is only a master on the way and is walked in turn.
            if (ALevel + 1 == chain.size())
                AProc(AData, controller);
            else
                self(self, controller, ALevel + 1);
        }
    };
    walk(walk, root, 0);
}

// Registered with the list and the item, the two arguments needed when a relation is created
// through its class reference.
QV_DEFINE_CLASS(TqxCustomDataRelation) { c.template Constructor<TqxCustomDataRelationList*, TObject*>(); }
QV_DEFINE_CLASS(TqxDetailInfoObject) {}
QV_DEFINE_CLASS(TqxDetailObject) {}
QV_DEFINE_CLASS(TqxCustomDataRelationList) {}
