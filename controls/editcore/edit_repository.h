// The editor unit's process-wide objects and the small routines it shares with
// the other editor units: the list of registered editor kinds (each editor unit
// enters its properties class with a caption such as "TextEdit|Represents a
// single line text editor"), the edit repository whose items own properties
// objects that many editors share, the default repository, and the unit's
// start-up and shut-down. Of the unit's routines, VariantsEqualSameType is in
// variant_utils.h and DefaultEditStyleController in edit_styles.h; the default
// edit style controller and the list of properties objects are created and freed
// by the units of edit_styles.cpp and edit_properties.cpp, which start before
// this one and stop after it.
//
// A repository item tells its listeners (the editors using it) of every change
// of its properties, the one registered last first, and tells them it is going
// before it frees its properties, so that no editor keeps a pointer to them.
#pragma once

#include <memory>

#include "controls/editcore/edit_properties.h"
#include "framework/rtl/component.h"
#include "framework/rtl/interface_list.h"
#include "framework/rtl/lists.h"
#include "framework/vcl/controls.h"

class TqxEditRepository;
class TqxEditRepositoryItem;
class TqxRegion;
class TqxRegisteredClasses;
class TReader;

using TqxEditRepositoryItemClass = TClassOf<TqxEditRepositoryItem, TComponent*>;

// What a user of a repository item (every editor) hears from it.
class IqxRepositoryItemWatcher {
public:
    virtual ~IqxRepositoryItemWatcher() = default;
    // The item is being destroyed; its properties still exist during the call.
    virtual void ItemRemoved(TqxEditRepositoryItem* Sender) = 0;
    virtual void ItemPropertiesChanged(TqxEditRepositoryItem* Sender) = 0;
};

// A component owning one properties object that editors use instead of their own.
class TqxEditRepositoryItem : public TComponent {
    QV_CLASS(TqxEditRepositoryItem, TComponent)
public:
    explicit TqxEditRepositoryItem(TComponent* AOwner);
    ~TqxEditRepositoryItem() override;

    // Tells every listener, the last added first.
    virtual void PropertiesChanged(TObject* Sender);
    // Appended when not yet listed; nothing once the item told its listeners it is going.
    virtual void AddListener(IqxRepositoryItemWatcher* AListener);
    virtual void RemoveListener(IqxRepositoryItemWatcher* AListener);
    virtual TqxCustomEditPropertiesClass GetPropertiesClass() const { return propertiesClass_; }

    TqxCustomEditProperties* Properties() const { return properties_.get(); }
    // The item's properties take Value's settings.
    void SetProperties(TqxCustomEditProperties* Value);
    TqxEditRepository* Repository() const { return repository_; }
    void SetRepository(TqxEditRepository* ARepository);
    Integer ListenerCount() const { return listeners_.Count(); }

    TComponent* GetParentComponent() override;
    bool HasParent() override;
    // Raises EInvalidCast when AParent is not a repository.
    void SetParentComponent(TComponent* AParent) override;
    void ReadState(TReader* Reader) override;

    // A placeholder for the designer; it has no behaviour.
    TNotifyEvent PropertiesEvents;
    TNotifyEvent GetPropertiesEvents() const { return PropertiesEvents; }
    void SetPropertiesEvents(TNotifyEvent AValue) { PropertiesEvents = AValue; }

protected:
    // Descendants name the class of their properties here (it is needed while
    // constructing, before their own GetPropertiesClass is reachable).
    TqxEditRepositoryItem(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

private:
    TInterfaceList<IqxRepositoryItemWatcher> listeners_;
    TqxCustomEditPropertiesClass propertiesClass_;
    std::unique_ptr<TqxCustomEditProperties> properties_;
    TqxEditRepository* repository_ = nullptr;
    bool listenersReleased_ = false;  // set once the listeners heard of the removal
};

// A component holding repository items, in the order they joined.
class TqxEditRepository : public TComponent {
    QV_CLASS(TqxEditRepository, TComponent)
public:
    explicit TqxEditRepository(TComponent* AOwner);
    // Frees the items, the last first.
    ~TqxEditRepository() override;

    // An item of AItemClass owned by the repository.
    virtual TqxEditRepositoryItem* CreateItem(TqxEditRepositoryItemClass AItemClass);
    // An item of AItemClass owned by AOwner that belongs to this repository.
    virtual TqxEditRepositoryItem* CreateOwnedItem(TqxEditRepositoryItemClass AItemClass, TComponent* AOwner);

    Integer Count() const { return items_.Count(); }
    TqxEditRepositoryItem* Items(Integer Index) const {
        return static_cast<TqxEditRepositoryItem*>(items_.Items(Index));
    }
    // The items owned by Root, so that they are written as children of the repository.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    // Used by the items as they join and leave.
    void AddItem(TqxEditRepositoryItem* AItem);
    void RemoveItem(TqxEditRepositoryItem* AItem);

private:
    TList items_;
};

// The registered editor kinds, sorted by name (created on first call).
TqxRegisteredClasses* EditorPropertiesRegistry();
// The default repository (created without owner on first call).
TqxEditRepository* DefaultEditRepository();

// Fetches the display text of a filter operator or a filter value list entry: the
// data controller's filter texts call it when set and take the text unchanged
// otherwise. The editor unit's start-up sets it to SubstituteResourceString.
using TqxFilterResourceStringHook = void (*)(const String& S, String& AResult);
extern TqxFilterResourceStringHook FilterResourceStringHook;

TShiftState MouseButtonToShiftState(TMouseButton AButton);
// Container button codes: 0 none, 1 left, 2 right, 3 middle.
TShiftState ContainerMouseButtonToShiftState(Integer AButton);
// Raises each dimension of ASize to AMinSize's.
void EnlargeSize(TSize& ASize, const TSize& AMinSize);
// APersistent itself when it is a component, else the first component up its owner chain; nil when none.
TComponent* OwningComponentOf(TPersistent* APersistent);
// True for the codes 0, 9, 10, 12, 13 and 32 only.
bool IsBlankChar(wchar_t C);
bool IsRegionEmpty(TqxRegion* ARegion);
// WM_KEYDOWN (AKey, 0) and WM_CHAR (AChar, 0) sent to the editor's window.
void SendKeyDown(TWinControl* AEdit, Word AKey);
void SendChar(TWinControl* AEdit, wchar_t AChar);
// ARegion becomes ARegion united with AAddedRegion.
void AddRegion(TqxRegion* ARegion, TqxRegion* AAddedRegion);
// The MK_ flags of the keys and buttons in Shift.
Word ShiftStateToMouseKeys(TShiftState Shift);
