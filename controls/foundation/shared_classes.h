// Small shared building blocks of the control library: the persistent base of
// look-and-feel objects and properties objects, a component with design-time
// link slots, an owning object list, a proportional width distributor, object
// links that let a control notice its own destruction inside a handler, a
// free-notification forwarder and a few one-line routines.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <vector>

#include "framework/rtl/component.h"
#include "framework/rtl/lists.h"
#include "framework/rtl/persistent.h"
#include "framework/vcl/geometry.h"

// A persistent object with an owner it does not own.
class TqxInterfacedPersistent : public TInterfacedPersistent {
    QV_CLASS(TqxInterfacedPersistent, TInterfacedPersistent)
public:
    explicit TqxInterfacedPersistent(TPersistent* AOwner) : owner_(AOwner) {}

    TPersistent* Owner() const { return owner_; }

protected:
    TPersistent* GetOwner() override { return owner_; }

private:
    TPersistent* owner_;
};

// The owner of a persistent object when it is one of ours or a component.
TPersistent* GetPersistentOwner(TPersistent* APersistent);

// A component with three link slots the form designer fills; nil at run time.
class TqxComponent : public TComponent {
    QV_CLASS(TqxComponent, TComponent)
public:
    static constexpr int FakeComponentLinkCount = 3;

    explicit TqxComponent(TComponent* AOwner) : TComponent(AOwner) {}
    ~TqxComponent() override;

    TComponent* FakeComponentLink1() const { return links_[0]; }
    void SetFakeComponentLink1(TComponent*) {}
    TComponent* FakeComponentLink2() const { return links_[1]; }
    void SetFakeComponentLink2(TComponent*) {}
    TComponent* FakeComponentLink3() const { return links_[2]; }
    void SetFakeComponentLink3(TComponent*) {}

protected:
    void BeforeDestruction() override;
    void Loaded() override;
    // The components the designer should show as linked to this one.
    virtual void GetFakeComponentLinks(std::vector<TComponent*>& AList);
    void UpdateFakeLinks();

private:
    TComponent* links_[FakeComponentLinkCount] = {};
};

// A list that owns its objects: clearing and destruction free them.
class TqxObjectList : public TList {
    QV_CLASS(TqxObjectList, TList)
public:
    TqxObjectList() = default;
    ~TqxObjectList() override;
    void Clear() override;
    TObject* GetItem(Integer AIndex) const { return static_cast<TObject*>(Items(AIndex)); }
};

// One item of a width distribution.
struct TqxAutoWidthItem {
    Integer AutoWidth = -1;  // -1 until Calculate assigns it
    bool Fixed = false;
    Integer MinWidth = 0;
    Integer Width = 0;
};

// Spreads AvailableWidth over items in proportion to their Width: fixed items
// keep theirs, an item whose share would fall to its MinWidth is pinned there.
class TqxAutoWidthObject : public TObject {
    QV_CLASS(TqxAutoWidthObject, TObject)
public:
    explicit TqxAutoWidthObject(Integer ACapacity);

    TqxAutoWidthItem* AddItem();
    TqxAutoWidthItem* GetItem(Integer AIndex) const { return items_.at(AIndex).get(); }
    Integer GetCount() const { return static_cast<Integer>(items_.size()); }
    Integer GetWidth() const;
    void Clear() { items_.clear(); }
    void Calculate();

    Integer AvailableWidth = 0;

private:
    std::vector<std::unique_ptr<TqxAutoWidthItem>> items_;
};

// A reference to an object that becomes nil when the object is destroyed:
// taken before calling out, tested afterwards.
struct TqxObjectLink {
    TObject* Ref = nullptr;
};

TqxObjectLink* qxAddObjectLink(TObject* AObject);
// Frees the link (and the shared link list with the last link).
void qxRemoveObjectLink(TqxObjectLink* ALink);
// Tells every link to AObject that it is gone; the holders still free the links.
void qxClearObjectLinks(TObject* AObject);
// How many links exist (the shared link list lives while this is above 0).
int qxObjectLinkCount();

// Fires OnFreeNotification when a component it watches is destroyed.
class TqxFreeNotificator : public TComponent {
    QV_CLASS(TqxFreeNotificator, TComponent)
public:
    explicit TqxFreeNotificator(TComponent* AOwner) : TComponent(AOwner) {}

    void AddSender(TComponent* ASender);
    void RemoveSender(TComponent* ASender);

    TEvent<void(TComponent* AComponent)> OnFreeNotification;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

inline TSize qxSize(Integer ACX, Integer ACY) { return TSize{ACX, ACY}; }
// The floor of (A + B) / 2.
inline Integer qxMidValue(Integer A, Integer B) {
    const Integer sum = A + B;
    return sum > 0 ? sum / 2 : (sum - 1) / 2;
}

// The text as the library shows it: no replacement is ever registered, so the
// text comes back unchanged.
void SubstituteResourceString(const String& S, String& AResult);

// The component is being read from a form stream.
inline bool IsComponentLoading(TComponent* AComponent) {
    return AComponent && AComponent->ComponentState().Contains(csLoading);
}
