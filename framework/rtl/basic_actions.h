// Actions: a component that stands for one command (OnExecute) and says whether
// it is available now (OnUpdate). Clients follow an action through an action
// link, which hears each change of the action.
#pragma once

#include <vector>

#include "framework/rtl/component.h"
#include "framework/rtl/events.h"

class TBasicActionLink;

class TBasicAction : public TComponent {
    QV_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;

    // Runs the command: OnExecute; whether something ran it.
    virtual bool Execute();
    // Brings the action up to date: OnUpdate; whether something updated it.
    virtual bool Update();
    // Target-driven actions: whether the action works on Target, and running
    // or updating it there (components answer through ExecuteAction/UpdateAction).
    virtual bool HandlesTarget(TObject* Target);
    virtual void ExecuteTarget(TObject* Target);
    virtual void UpdateTarget(TObject* Target);

    // The client component that ran the action last.
    TComponent* ActionComponent() const { return actionComponent_; }
    void SetActionComponent(TComponent* Value);

    // Links that follow this action; the action tells each of every change.
    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value);
    int ClientCount() const { return static_cast<int>(clients_.size()); }

    TNotifyEvent OnChange;
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    // Tells the links and OnChange that a property changed.
    virtual void Change();
    const std::vector<TBasicActionLink*>& Clients() const { return clients_; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::vector<TBasicActionLink*> clients_;
    TComponent* actionComponent_ = nullptr;
};

// A client's tie to an action. Freeing the link unregisters it.
class TBasicActionLink : public TObject {
    QV_CLASS(TBasicActionLink, TObject)
public:
    explicit TBasicActionLink(TObject* AClient) { (void)AClient; }
    ~TBasicActionLink() override;
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;

    TBasicAction* Action() const { return action_; }
    virtual void SetAction(TBasicAction* Value);
    // Runs the action on behalf of AComponent; whether it ran.
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();

    // Runs when the action changed, with the action as Sender.
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    virtual void Change();

    TBasicAction* action_ = nullptr;
};
