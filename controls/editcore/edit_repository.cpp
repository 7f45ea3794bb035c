/*
 * Lets several editors share one properties object and hear when it changes or goes away. An item
 * owns the properties, receives their change notification and passes it on to its listeners, and a
 * repository lists items and deletes those still listed when it is destroyed. Membership goes
 * through the item's SetRepository, which keeps its back pointer and the repository's list in
 * step. Around these stand two process-wide objects created on first request, small conversions of
 * button and shift codes, and the start and stop routines of the unit.
 */
#include "controls/editcore/edit_repository.h"

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/foundation/canvas.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/units.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/screen.h"

QV_DEFINE_CLASS(TqxEditRepository) {}

QV_DEFINE_CLASS(TqxEditRepositoryItem) {
    using S = TqxEditRepositoryItem;
    c.Property(L"PropertiesEvents", &S::GetPropertiesEvents, &S::SetPropertiesEvents);
}

// Null until StartEditRepository sets it, so a caller has to test it first.
TqxFilterResourceStringHook FilterResourceStringHook = nullptr;

namespace {

constexpr TCursor crqxEditMouseWheel = 4101;

std::unique_ptr<TqxRegisteredClasses> editorPropertiesRegistry;
std::unique_ptr<TqxEditRepository> defaultEditRepository;

}  // namespace

// TqxEditRepositoryItem

TqxEditRepositoryItem::TqxEditRepositoryItem(TComponent* AOwner)
    : TqxEditRepositoryItem(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomEditProperties>()) {}

TqxEditRepositoryItem::TqxEditRepositoryItem(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TComponent(AOwner), propertiesClass_(APropertiesClass) {
    properties_.reset(propertiesClass_.Create(this));
    // Attached after creation, so a change raised while the properties are being built reaches no
    // listener.
    properties_->OnSettingsChanged = TNotifyEvent(this, &TqxEditRepositoryItem::PropertiesChanged);
}

TqxEditRepositoryItem::~TqxEditRepositoryItem() {
    // The users hear of it, the last added first, while the properties still
    // exist, so that each can let go of them. Each leaves the list before it is
    // told; one that joins or leaves meanwhile is told or not accordingly.
    while (listeners_.Count() > 0) {
        IqxRepositoryItemWatcher* listener = listeners_.Last();
        // Removing before the call also ends the loop: the count falls on each turn even if the
        // listener does nothing in ItemRemoved.
        listeners_.Remove(listener);
        listener->ItemRemoved(this);
    }
    // From here AddListener ignores its argument, so the steps below cannot gain a listener that
    // would miss the removal.
    listenersReleased_ = true;
    SetRepository(nullptr);
    // Detached before the properties are freed, so a change raised during their destruction does
    // not call back into this item.
    properties_->OnSettingsChanged = nullptr;
    properties_.reset();
}

// Walks a copy of the list backwards and checks each entry against the live list. With A, B and C
// listed, C is told first; if C removes A, B is still told and A is skipped without being touched.
// A listener added meanwhile is not in the copy and waits for the next change.
void TqxEditRepositoryItem::PropertiesChanged(TObject*) {
    // A listener may remove itself or another one while being told.
    const auto listeners = listeners_.Snapshot();
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (listeners_.IndexOf(*it) >= 0) (*it)->ItemPropertiesChanged(this);
}

// Refusing duplicates means that a listener is told once per change and that one RemoveListener
// call undoes any number of adds.
void TqxEditRepositoryItem::AddListener(IqxRepositoryItemWatcher* AListener) {
    if (AListener && !listenersReleased_ && listeners_.IndexOf(AListener) < 0) listeners_.Add(AListener);
}

void TqxEditRepositoryItem::RemoveListener(IqxRepositoryItemWatcher* AListener) { listeners_.Remove(AListener); }

// Assigns into the existing object instead of replacing it, so pointers that editors hold to the
// properties stay valid and the change handler stays attached.
void TqxEditRepositoryItem::SetProperties(TqxCustomEditProperties* Value) { properties_->Assign(Value); }

// The one place that writes repository_. The item leaves the old list before it joins the new one,
// so it is never in two; null only takes it out.
void TqxEditRepositoryItem::SetRepository(TqxEditRepository* ARepository) {
    if (repository_ == ARepository) return;
    if (repository_) repository_->RemoveItem(this);
    repository_ = ARepository;
    if (repository_) repository_->AddItem(this);
}

TComponent* TqxEditRepositoryItem::GetParentComponent() { return repository_; }

bool TqxEditRepositoryItem::HasParent() { return repository_ != nullptr; }

void TqxEditRepositoryItem::SetParentComponent(TComponent* AParent) {
    // Ignored while loading; ReadState takes the repository from the reader's parent instead.
    if (ComponentState().Contains(csLoading)) return;
    auto* repository = dynamic_cast<TqxEditRepository*>(AParent);
    // A null parent passes this test and detaches the item.
    if (AParent && !repository) throw EInvalidCast(L"Invalid class typecast");
    SetRepository(repository);
}

void TqxEditRepositoryItem::ReadState(TReader* Reader) {
    TComponent::ReadState(Reader);
    // A parent of another kind leaves the membership as it was.
    if (auto* repository = dynamic_cast<TqxEditRepository*>(Reader->Parent())) SetRepository(repository);
}

// TqxEditRepository

TqxEditRepository::TqxEditRepository(TComponent* AOwner) : TComponent(AOwner) {}

// Deletes listed items whoever owns them, so an item made for another owner goes too. The loop
// ends because the item's destructor calls SetRepository(nullptr), which reaches RemoveItem; it
// runs in this body, while items_ still exists.
TqxEditRepository::~TqxEditRepository() {
    // Each item leaves the list as it is freed.
    while (items_.Count() > 0) delete Items(items_.Count() - 1);
}

TqxEditRepositoryItem* TqxEditRepository::CreateItem(TqxEditRepositoryItemClass AItemClass) {
    return CreateOwnedItem(AItemClass, this);
}

// Ownership and membership are separate: AOwner is the component owner, which GetChildren compares
// with Root, while SetRepository enters the item in this list.
TqxEditRepositoryItem* TqxEditRepository::CreateOwnedItem(TqxEditRepositoryItemClass AItemClass, TComponent* AOwner) {
    TqxEditRepositoryItem* item = AItemClass.Create(AOwner);
    item->SetRepository(this);
    return item;
}

void TqxEditRepository::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (Integer i = 0; i < items_.Count(); ++i)
        if (Items(i)->Owner() == Root) Proc(Items(i));
}

// Changes the list only. SetRepository calls it after setting the item's pointer; a direct call
// would leave that pointer unchanged.
void TqxEditRepository::AddItem(TqxEditRepositoryItem* AItem) {
    if (items_.IndexOf(AItem) < 0) items_.Add(AItem);
}

void TqxEditRepository::RemoveItem(TqxEditRepositoryItem* AItem) { items_.Remove(AItem); }

// Process-wide objects

TqxRegisteredClasses* EditorPropertiesRegistry() {
    if (!editorPropertiesRegistry) {
        editorPropertiesRegistry = std::make_unique<TqxRegisteredClasses>(false);
        editorPropertiesRegistry->SetSorted(true);
    }
    return editorPropertiesRegistry.get();
}

TqxEditRepository* DefaultEditRepository() {
    // Created without an owner because the unique_ptr frees it; a component owner would free it a
    // second time.
    if (!defaultEditRepository) defaultEditRepository = std::make_unique<TqxEditRepository>(nullptr);
    return defaultEditRepository.get();
}

// Routines

TShiftState MouseButtonToShiftState(TMouseButton AButton) {
    switch (AButton) {
    case mbLeft: return TShiftState{ssLeft};
    case mbRight: return TShiftState{ssRight};
    case mbMiddle: return TShiftState{ssMiddle};
    }
    return TShiftState{};
}

TShiftState ContainerMouseButtonToShiftState(Integer AButton) {
    switch (AButton) {
    case 1: return TShiftState{ssLeft};
    case 2: return TShiftState{ssRight};
    case 3: return TShiftState{ssMiddle};
    default: return TShiftState{};
    }
}

// The dimensions are treated separately: 50 by 10 with a minimum of 20 by 30 becomes 50 by 30.
void EnlargeSize(TSize& ASize, const TSize& AMinSize) {
    if (ASize.cx < AMinSize.cx) ASize.cx = AMinSize.cx;
    if (ASize.cy < AMinSize.cy) ASize.cy = AMinSize.cy;
}

namespace {

// Reaches the protected GetOwner of any persistent object.
struct OwnerAccess : TPersistent {
    // Naming the member through OwnerAccess satisfies the protected access rule, and the resulting
    // pointer can be applied to any TPersistent, not just an OwnerAccess.
    static TPersistent* OwnerOf(TPersistent* APersistent) { return (APersistent->*&OwnerAccess::GetOwner)(); }
};

}  // namespace

TComponent* OwningComponentOf(TPersistent* APersistent) {
    for (TPersistent* p = APersistent; p; p = OwnerAccess::OwnerOf(p))
        if (auto* component = dynamic_cast<TComponent*>(p)) return component;
    return nullptr;
}

bool IsBlankChar(wchar_t C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

bool IsRegionEmpty(TqxRegion* ARegion) { return ARegion->IsEmpty(); }

// SendMessageW returns after the window has handled the message, so the editor has already reacted
// when this returns. No key-up follows.
void SendKeyDown(TWinControl* AEdit, Word AKey) { SendMessageW(AEdit->Handle(), WM_KEYDOWN, AKey, 0); }

void SendChar(TWinControl* AEdit, wchar_t AChar) { SendMessageW(AEdit->Handle(), WM_CHAR, AChar, 0); }

void AddRegion(TqxRegion* ARegion, TqxRegion* AAddedRegion) { ARegion->Combine(AAddedRegion, rcmAdd, false); }

// Ctrl with the left button gives MK_CONTROL | MK_LBUTTON, 8 + 1 = 9. Alt has no MK_ flag and adds
// nothing.
Word ShiftStateToMouseKeys(TShiftState Shift) {
    Word keys = 0;
    if (Shift.Contains(ssCtrl)) keys |= MK_CONTROL;
    if (Shift.Contains(ssShift)) keys |= MK_SHIFT;
    if (Shift.Contains(ssLeft)) keys |= MK_LBUTTON;
    if (Shift.Contains(ssRight)) keys |= MK_RBUTTON;
    if (Shift.Contains(ssMiddle)) keys |= MK_MBUTTON;
    return keys;
}

// Start-up and shut-down

namespace {

void StartEditRepository() {
    // GetModuleHandleW(nullptr) is the module of the running executable, so the cursor resource
    // has to be linked into that one.
    Screen->SetCursorResource(crqxEditMouseWheel, GetModuleHandleW(nullptr), L"QXEDIT_MOUSEWHEEL");
    FilterResourceStringHook = SubstituteResourceString;
}

// Freeing the default repository also deletes its items, which tell any remaining listeners, so
// those must still be alive here.
void StopEditRepository() {
    editorPropertiesRegistry.reset();
    defaultEditRepository.reset();
}

}  // namespace

QV_UNIT(kUnitEditCore + 5, EditCoreRepository, StartEditRepository, StopEditRepository);
