// TComponent: named objects in an ownership tree.
//
// - An owner frees the components it owns, last created first; `delete` of a
//   component removes it from its owner. A component leaving its owner leaves a
//   hole in the owner's list, closed on the next question by index, so that
//   freeing thousands of an owner's components in any order takes linear time.
// - Notification(AComponent, Operation) tells a component that AComponent joined
//   (opInsert) or leaves (opRemove) its owner's tree or a component it asked
//   FreeNotification of is being freed. The base passes it on to every owned
//   component but those that turned SiblingNotifications off. During opInsert the
//   new component's own constructor is still running: only its identity may be used.
// - Names are identifiers, unique among the components of one owner (case ignored);
//   an owner of many components finds them by name through an index.
//   When the owner's class publishes a field of that name (class_builder.h Field),
//   the field follows the component: set on naming, cleared on removal.
#pragma once

#include <functional>
#include <memory>

#include "framework/rtl/hole_list.h"
#include "framework/rtl/persistent.h"
#include "framework/rtl/sets.h"

class TReader;
class TWriter;
class TBasicAction;

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
    csLoading,           // being read; Loaded ends it
    csReading,           // its properties are being read
    csWriting,           // being written
    csDestroying,        // being freed
    csDesigning,         // in a form designer
    csAncestor,          // read as part of an inherited form
    csUpdating,          // between Updating and Updated
    csFixups,            // has references to resolve
    csFreeNotification,  // someone asked to be told when it is freed
    csInline,            // a frame inside a form
    csDesignInstance,    // the root of a design
};
QV_ENUM_INFO(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
             csFixups, csFreeNotification, csInline, csDesignInstance)
QV_SET(TComponentState, TComponentStateItem)

// Called for each child a component streams (GetChildren).
using TGetChildProc = std::function<void(TComponent* Child)>;

// The components one component asked to be told of being freed, or that asked
// to be told of its own end, in the order they came: found and taken out in a
// constant time however many there are (a data set that thousands of views
// refer to), for TComponent's use.
using TFreeNotifyList = THoleList<TComponent, TPlaceIndex<TComponent>>;

class TComponent : public TPersistent {
    QV_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.Count()); }
    TComponent* Components(int Index) const;               // raises EListError out of range
    int ComponentIndex() const;                            // index in the owner's list, -1 without owner
    TComponent* FindComponent(const String& AName) const;  // owned component by name, case ignored

    const String& Name() const { return name_; }
    virtual void SetName(const String& NewName);
    Integer Tag() const { return tag_; }
    void SetTag(Integer Value) { tag_ = Value; }
    TComponentState ComponentState() const { return state_; }

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();
    // Marks this component and its owned components as being freed.
    void Destroying();

    // Asks to be told (Notification opRemove) when AComponent is freed; it works
    // both ways.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Whether this component hears (Notification) of the components that join and
    // leave its owner's tree. On by default. A component whose references to other
    // components all go through FreeNotification can do without, so that an owner
    // of thousands does not call each of them on each change.
    bool SiblingNotifications() const { return siblingNotifications_; }
    void SetSiblingNotifications(bool Value);

    // Streaming tree: the children written with this component, and the parent
    // relation of components that are written under another one.
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
    virtual TComponent* GetParentComponent();
    virtual bool HasParent();
    virtual void SetParentComponent(TComponent* Value);
    virtual void SetChildOrder(TComponent* Child, int Order);
    // The owner and parent a reader gives to components read under this one.
    virtual TComponent* GetChildOwner();
    virtual TComponent* GetChildParent();

    String GetNamePath() override;

    void SetDesigning(bool Value, bool SetChildren = true);
    void SetInline(bool Value);
    void Updating();
    void Updated();

    // Reads this component's properties and children (the base: Reader->ReadData(this)).
    virtual void ReadState(TReader* Reader);

    // Target-driven actions offered to this component: when the action handles
    // it, the action runs (or updates) on it and the answer is true.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);

protected:
    void BeforeDestruction() override;
    virtual void Loaded();  // after the whole tree was read: clears csLoading
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);

    friend class TReader;
    friend class TWriter;

private:
    struct TNameIndex;
    // Where a component is in its owner's lists.
    struct TOwnerPlace {
        static size_t& Of(TComponent* C) { return C->ownerIndex_; }
    };
    struct TNotifiedPlace {
        static size_t& Of(TComponent* C) { return C->notifiedIndex_; }
    };
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void SetReference(bool Enable);
    void ChangeName(const String& NewName);
    void IndexName(TComponent* AComponent);
    void UnindexName(TComponent* AComponent);

    TComponent* owner_ = nullptr;
    // This component's places in owner_->components_ and owner_->notified_.
    size_t ownerIndex_ = 0;
    size_t notifiedIndex_ = 0;
    // The owned components in the order they joined.
    THoleList<TComponent, TPlaceInItem<TComponent, TOwnerPlace>> components_;
    // Those of them that hear of changes to the tree, in the same order.
    THoleList<TComponent, TPlaceInItem<TComponent, TNotifiedPlace>> notified_;
    // Owned components by name, kept once there are kIndexedFromCount of them.
    std::unique_ptr<TNameIndex> names_;
    TFreeNotifyList freeNotifies_;
    String name_;
    Integer tag_ = 0;
    TComponentState state_;
    bool siblingNotifications_ = true;
};

using TComponentClass = TClassOf<TComponent, TComponent*>;

// Whether `name` is an identifier: a letter or '_', then letters, digits or '_'.
bool IsValidIdent(const String& name);
