/*
 * Ties actions to the links that follow them and runs an action's command on behalf of a
 * component. An action's client list and a link's action_ pointer mirror each other, so
 * registering and unregistering change both. A change flows from the action to its own OnChange
 * and then to the links, while Execute flows from a link to the action's OnExecute.
 */
#include "framework/rtl/basic_actions.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TBasicAction) {}
QV_DEFINE_CLASS(TBasicActionLink) {}

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
    // Links outlive the action: they forget it.
    while (!clients_.empty()) {
        TBasicActionLink* link = clients_.back();
        clients_.pop_back();
        // Cleared directly, without calling the link's Change, so no handler runs against an
        // action being destroyed.
        link->action_ = nullptr;
    }
}

bool TBasicAction::Execute() {
    if (!OnExecute.Assigned()) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate.Assigned()) return false;
    OnUpdate(this);
    return true;
}

bool TBasicAction::HandlesTarget(TObject*) { return false; }
void TBasicAction::ExecuteTarget(TObject*) {}
void TBasicAction::UpdateTarget(TObject*) {}

void TBasicAction::SetActionComponent(TComponent* Value) {
    if (actionComponent_ == Value) return;
    if (actionComponent_) actionComponent_->RemoveFreeNotification(this);
    actionComponent_ = Value;
    // Asks the component to report its destruction, on which Notification clears the pointer;
    // without it the pointer would dangle.
    if (actionComponent_) actionComponent_->FreeNotification(this);
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == actionComponent_) actionComponent_ = nullptr;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
    // A link already listed is skipped, so one change reaches it once.
    if (Value && std::find(clients_.begin(), clients_.end(), Value) == clients_.end()) {
        clients_.push_back(Value);
        Value->action_ = this;
    }
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
    const auto it = std::find(clients_.begin(), clients_.end(), Value);
    if (it == clients_.end()) return;
    clients_.erase(it);
    Value->action_ = nullptr;
}

void TBasicAction::Change() {
    if (OnChange.Assigned()) OnChange(this);
    // A link may unregister while hearing of the change: walk a copy.
    const std::vector<TBasicActionLink*> links = clients_;
    // Only the pointer is compared before the call. If link A frees link B, B's destructor takes
    // it out of clients_, and the copy's stale entry is passed over.
    for (TBasicActionLink* link : links)
        if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
}

TBasicActionLink::~TBasicActionLink() {
    if (action_) action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (action_ == Value) return;
    if (action_) action_->UnRegisterChanges(this);
    if (Value) Value->RegisterChanges(this);
    // Runs after action_ has been updated, so OnChange receives the new action, or nullptr when
    // the link was detached.
    Change();
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (!action_) return false;
    action_->SetActionComponent(AComponent);
    // What the action runs may free it: the link then no longer holds it.
    TBasicAction* action = action_;
    // Runs on return and on an exception alike; a destroyed action has set action_ to nullptr, so
    // the comparison fails and it is not touched.
    TScopeExit clear([&] {
        if (action_ == action) action->SetActionComponent(nullptr);
    });
    return action->Execute();
}

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

void TBasicActionLink::Change() {
    if (OnChange.Assigned()) OnChange(action_);
}
