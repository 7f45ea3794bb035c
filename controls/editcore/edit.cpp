// TqxCustomEdit: construction, properties and repository item, the value,
// change events and the modified flags; the base data binding.
#include "controls/editcore/edit.h"

#include "controls/editcore/edit_buttons.h"
#include "controls/editcore/edit_popup_window.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/timers.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

// Runs the base editor: it builds the properties, the hosted inner control and the data binding,
// holds the edit value and decides when change handlers run. A new value goes through
// InternalSetEditValue, which stores it, refreshes the display, updates the modified flags and
// then raises the events. Events raised under a lock are noted in the catcher and may fire at the
// outermost unlock. Settings are read through GetActiveProperties, from the editor's own
// properties or a repository item's shared ones, and changes to them arrive in PropertiesChanged.
// Locks and unlocks must be paired, as must pushes and pops of the modified flags.
QV_DEFINE_CLASS(TqxEditChangeEventsCatcher) {}

QV_DEFINE_CLASS(TqxEditDataBinding) {}

QV_DEFINE_CLASS(TqxCustomEdit) {
    using E = TqxCustomEdit;
    // Streamed by DefineProperties, which leaves out an auto-sized dimension.
    c.Publish(L"Height").Stored(false);
    c.Publish(L"Width").Stored(false);
    c.Property(L"PropertiesEvents", &E::PropertiesEvents, &E::SetPropertiesEvents);
    c.Property(L"RepositoryItem", &E::RepositoryItem, &E::SetRepositoryItem);
    c.Property(L"OnFocusChanged", &E::OnFocusChanged, &E::OnFocusChanged);
}

// ---------------------------------------------------------------------------
// Change events catcher

void TqxEditChangeEventsCatcher::Lock(bool ALock, bool AInvokeChanges) {
    if (ALock) {
        // Only the outermost lock clears the flags; a nested one must keep what was noted under
        // the outer lock.
        if (lockCount_ == 0) {
            OnChangeEvent = false;
            OnEditValueChangedEvent = false;
        }
        ++lockCount_;
        return;
    }
    // A surplus unlock is ignored, so the count cannot become negative.
    if (lockCount_ == 0) return;
    --lockCount_;
    // The pending flags stay; the next outermost lock clears them.
    if (lockCount_ != 0 || !AInvokeChanges || edit_->IsLoading() || edit_->IsDestroying()) return;
    // However many changes were noted, each event fires once, OnChange first. The handlers are
    // asked for again because they may have been removed during the lock. The count is already
    // down, so changes made by a handler are not caught by this lock.
    if (OnChangeEvent && edit_->OnChangeMayFire()) edit_->DoChange();
    if (OnEditValueChangedEvent && edit_->OnEditValueChangedMayFire()) edit_->DoEditValueChanged();
}

// ---------------------------------------------------------------------------
// Data binding

TqxEditDataBinding::TqxEditDataBinding(TqxCustomEdit* AEdit)
    : TqxEditDataBinding(AEdit, TqxCustomEditDefaultValuesProviderClass::Of<TqxCustomEditDefaultValuesProvider>()) {}

TqxEditDataBinding::TqxEditDataBinding(TqxCustomEdit* AEdit, TqxCustomEditDefaultValuesProviderClass AProviderClass)
    : edit_(AEdit), providerClass_(AProviderClass), provider_(AProviderClass.Create(nullptr)) {}

TqxEditDataBinding::~TqxEditDataBinding() = default;

TPersistent* TqxEditDataBinding::GetOwner() { return edit_; }

// The binding keeps ownership; whoever is given this pointer must let go of it before the binding
// is freed.
IqxEditDefaultValuesProvider* TqxEditDataBinding::GetProviderInterface() const { return provider_.get(); }

bool TqxEditDataBinding::IsDataAvailable() const { return provider_->IsDataAvailable(); }

bool TqxEditDataBinding::IsEditorModified() { return edit_->UserModified(); }

// The base binding has no store of its own and hands back the editor's current value.
void TqxEditDataBinding::ReadStoredValue(Variant& V) { V = edit_->GetEditValue(); }

void TqxEditDataBinding::RefreshDisplayValue() { edit_->SynchronizeDisplayValue(); }

// ---------------------------------------------------------------------------
// Construction

// The style and view-info classes an editor needs before its own properties
// exist: asked from a short-lived properties object of the class.
TqxCustomEdit::TStyleAndViewInfoClasses TqxCustomEdit::StyleAndViewInfoClassesOf(
    TqxCustomEditPropertiesClass APropertiesClass) {
    std::unique_ptr<TqxCustomEditProperties> probe(APropertiesClass.Create(nullptr));
    TqxContainerViewInfoClass viewInfoClass = probe->GetViewInfoClass();
    // A properties class that names no view info gets the container's plain one.
    if (!viewInfoClass) viewInfoClass = TqxContainerViewInfoClass::Of<TqxContainerViewInfo>();
    // The order of the pair counts: the constructor passes first on as the style class and second
    // as the view-info class.
    return {probe->GetStyleClass(), viewInfoClass};
}

TqxCustomEdit::TqxCustomEdit(TComponent* AOwner)
    : TqxCustomEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomEditProperties>()) {}

TqxCustomEdit::TqxCustomEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                             TqxInnerEditClass AInnerEditClass, TqxEditDataBindingClass ADataBindingClass,
                             bool AIsInplace)
    : TqxCustomEdit(AOwner, StyleAndViewInfoClassesOf(APropertiesClass), APropertiesClass, AInnerEditClass,
                    ADataBindingClass, AIsInplace) {}

// Takes the two classes as one argument, so that a single probe serves both base-class parameters.
// A nil binding class stands for the plain binding.
TqxCustomEdit::TqxCustomEdit(TComponent* AOwner, const TStyleAndViewInfoClasses& AClasses,
                             TqxCustomEditPropertiesClass APropertiesClass, TqxInnerEditClass AInnerEditClass,
                             TqxEditDataBindingClass ADataBindingClass, bool AIsInplace)
    : TqxContainer(AOwner, AClasses.first, AClasses.second),
      inplace_(AIsInplace),
      propertiesClass_(APropertiesClass),
      innerEditClass_(AInnerEditClass),
      dataBindingClass_(ADataBindingClass ? ADataBindingClass : TqxEditDataBindingClass::Of<TqxEditDataBinding>()) {
    // During construction virtual calls reach this class's versions, not a descendant's, so what
    // differs by descendant has to come in through the class arguments.
    Initialize();
}

void TqxCustomEdit::Initialize() {
    // The catcher and the properties must exist before the inner edit is hooked up, because a
    // change reported by it goes to HandleChange, which uses both.
    changeEventsCatcher_ = std::make_unique<TqxEditChangeEventsCatcher>(this);
    properties_.reset(propertiesClass_.Create(this));
    {
        // An in-place editor's view data starts from these.
        std::unique_ptr<TqxCustomEditViewData> data(CreateViewData());
        // The view data is freed at the end of this block; only the content parameters stay with
        // the editor.
        data->InitializeContentParams(contentParams_);
        contentParamsRemembered_ = true;
    }
    SetControlStyle(ControlStyle() + csCaptureMouse + csSetCaption);
    SetTabStop(true);
    innerEdit_ = CreateInnerEdit();
    if (innerEdit_) {
        InitializeInnerEdit();
        SetInnerControl(innerEdit_->GetHostedControl());
    }
    SetControlStyle(ControlStyle() + csReplicatable);
    // Runs after the inner edit is set up, so that a hosted control parented to the editor gets
    // the flag too. Children added later are not reached by this loop.
    for (Integer i = 0; i < ControlCount(); ++i)
        Controls(i)->SetControlStyle(Controls(i)->ControlStyle() + csReplicatable);
    dataBinding_.reset(dataBindingClass_.Create(this));
    autoSize_ = !IsInplace();
    capturedButtonIndex_ = -1;
    // Null and not an unassigned variant: the type matters, because InternalSetEditValue compares
    // variant types to detect a change.
    editValue_ = Null;
    // Hooked only once the data binding exists, because PropertiesChanged calls IsReadOnly, which
    // reads it.
    properties_->OnSettingsChanged = TNotifyEvent(this, &TqxCustomEdit::PropertiesChanged);
    if (IsInplace()) {
        // An in-place editor asks for all keys and the arrows itself. Tab is added only when there
        // is no inner edit class.
        TqxControlKeys keys = Keys() + ckAll + ckArrows;
        if (!GetInnerEditClass()) keys += ckTab;
        SetKeys(keys);
    }
    clickTimer_ = std::make_unique<TqxTimer>(this);
    clickTimer_->SetEnabled(false);
    clickTimer_->SetInterval(GetDoubleClickTime());
    clickTimer_->SetOnTimer(TNotifyEvent(this, &TqxCustomEdit::ClickTimerTick));
    // Comes after the hook above, since setting the provider notifies the editor. An in-place
    // editor is given no provider here.
    if (!IsInplace()) properties_->SetDefaultValuesProvider(dataBinding_->GetProviderInterface());
    // Makes SetParent do one refresh when the first real parent arrives.
    firstParentPending_ = true;
}

TqxCustomEdit::~TqxCustomEdit() {
    // The timer goes first, so that no tick reaches a half-destroyed editor.
    clickTimer_.reset();
    if (repositoryItem_) repositoryItem_->RemoveListener(this);
    repositoryItem_ = nullptr;
    // The inner control outlives this part of the editor (its owner frees it later).
    if (innerEdit_) innerEdit_->SetChangeHandler(nullptr);
    innerEdit_ = nullptr;
    // Unhooked before the provider is cleared, so that clearing it cannot call back into the
    // editor. The own properties drop the provider before the binding that owns it is freed.
    properties_->OnSettingsChanged = nullptr;
    if (!IsInplace()) properties_->ClearDefaultValuesProvider();
    dataBinding_.reset();
    modifiedFlagsStack_.clear();
    properties_.reset();
    changeEventsCatcher_.reset();
}

// One shot: the first tick stops the timer, so each start lasts one double-click interval.
void TqxCustomEdit::ClickTimerTick(TObject*) { clickTimer_->SetEnabled(false); }

IqxCustomInnerEdit* TqxCustomEdit::CreateInnerEdit() {
    const TqxInnerEditClass innerClass = GetInnerEditClass();
    if (!innerClass) return nullptr;
    TWinControl* control = innerClass.Create(this);
    // The control may hand out a separate inner edit object or implement the interface itself. If
    // it does neither the result is nil, and IsInnerEditUnavailable then reports True.
    if (auto* provider = dynamic_cast<IqxInnerEditProvider*>(control)) return provider->GetInnerEdit();
    return Supports<IqxCustomInnerEdit>(control);
}

void TqxCustomEdit::InitializeInnerEdit() {
    innerEdit_->SetParentControl(this);
    // Set after the parent, so that a change caused by the parenting is not taken for an edit.
    innerEdit_->SetChangeHandler(TNotifyEvent(this, &TqxCustomEdit::InnerEditChanged));
    innerEdit_->GetHostedControl()->SetParentShowHint(false);
}

// ---------------------------------------------------------------------------
// Properties and repository item

TqxCustomEditProperties* TqxCustomEdit::GetActiveProperties() {
    // The result can change with the repository item, so ask again instead of keeping the pointer.
    // With an item assigned this call is more than a read: it sets the provider of the shared
    // properties.
    if (!repositoryItem_) return properties_.get();
    TqxCustomEditProperties* shared = repositoryItem_->Properties();
    // Shared properties follow the editor that reads them.
    shared->SetDefaultValuesProvider(dataBinding_->GetProviderInterface());
    return shared;
}

void TqxCustomEdit::AttachOwnProperties() {
    properties_->OnSettingsChanged = TNotifyEvent(this, &TqxCustomEdit::PropertiesChanged);
}

void TqxCustomEdit::DetachOwnProperties() { properties_->OnSettingsChanged = nullptr; }

bool TqxCustomEdit::IsRepositoryItemAcceptable(TqxEditRepositoryItem* AItem) {
    // Nil is accepted because it means going back to the own properties. An item's properties must
    // be of the editor's properties class or a descendant, so that the editor can use them like
    // its own.
    return AItem == nullptr || AItem->Properties()->InheritsFrom(GetPropertiesClass());
}

void TqxCustomEdit::SetRepositoryItem(TqxEditRepositoryItem* Value) {
    if (Value == repositoryItem_) return;
    // Checked before anything is touched, so a refused item leaves the editor as it was.
    if (!IsRepositoryItemAcceptable(Value)) throw Exception(LoadResString(sqxEditRepositoryItemNotAcceptable));
    RepositoryItemAssigning();
    if (repositoryItem_) {
        repositoryItem_->RemoveListener(this);
        repositoryItem_->RemoveFreeNotification(this);
    }
    repositoryItem_ = Value;
    if (repositoryItem_) {
        repositoryItem_->AddListener(this);
        repositoryItem_->FreeNotification(this);
        properties_->ClearDefaultValuesProvider();
        ItemPropertiesChanged(repositoryItem_);
        DetachOwnProperties();
    } else {
        // While loading, the hook is left to Loaded. Otherwise it has to be in place before the
        // provider is set, so that the notification from that call refreshes the editor.
        if (!IsLoading() && !IsDestroying()) AttachOwnProperties();
        properties_->SetDefaultValuesProvider(dataBinding_->GetProviderInterface());
    }
    RepositoryItemAssigned();
}

void TqxCustomEdit::ItemRemoved(TqxEditRepositoryItem* Sender) {
    if (Sender != repositoryItem_) return;
    // The item is going away: the own properties take over again and the editor
    // keeps following their changes.
    repositoryItem_ = nullptr;
    if (IsDestroying() || IsLoading()) return;
    AttachOwnProperties();
    // Notifies the editor, which now shows its own settings.
    properties_->SetDefaultValuesProvider(dataBinding_->GetProviderInterface());
}

void TqxCustomEdit::ItemPropertiesChanged(TqxEditRepositoryItem* Sender) {
    // Nothing is lost while loading, because Loaded applies the active properties at its end.
    if (IsLoading() || IsDestroying()) return;
    PropertiesChanged(Sender->Properties());
}

void TqxCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TqxContainer::Notification(AComponent, Operation);
    // If ItemRemoved has already cleared the field, the comparison fails and nothing is done
    // twice.
    if (Operation == opRemove && AComponent != nullptr && AComponent == repositoryItem_) SetRepositoryItem(nullptr);
}

void TqxCustomEdit::PropertiesChanged(TObject*) {
    // A value checked under the old settings has to be checked again under the new ones.
    validated_ = false;
    if (!IsInnerEditUnavailable() && innerEdit_) innerEdit_->SetReadOnlyState(IsReadOnly());
    // Becoming read-only takes away the user's mark only; modified_ keeps its value.
    if (userModified_ && IsReadOnly()) SetUserModifiedFlag(false);
    if (GetActiveProperties()->Transparent()) transparent_ = true;
    RefreshContainer(false);
}

bool TqxCustomEdit::IsInnerEditUnavailable() {
    // An editor whose class names no inner edit is not unavailable; one that names it but has none
    // yet is.
    return IsDestroying() || (GetInnerEditClass() && innerEdit_ == nullptr);
}

// One bit for each value number, as in StyleValueBit: 0x3C00 is 0x400 + 0x800 + 0x1000 + 0x2000,
// bits 10 to 13. The container's own values 0 to 9 are not ignored.
TqxContainerStyleValues TqxCustomEdit::GetIgnoredStyleValues() const {
    // Button style, button transparency, popup border style and gradient buttons.
    return 0x3C00;
}

// ---------------------------------------------------------------------------
// The value

void TqxCustomEdit::SetEditValue(const Variant& Value) {
    // Under the lock the assignment is dropped, not kept for later.
    if (editValueChangeLockCount_ > 0) return;
    // Keeps SetModifiedAndClick from clicking while the value is being set; the guard releases the
    // lock even when a handler throws.
    LockClick(true);
    TScopeExit unlock([this] { LockClick(false); });
    // InternalSetEditValue asks DoEditing during a user action, once.
    InternalSetEditValue(Value);
}

// Same as SetEditValue but without the click lock, so a click may follow from the change.
void TqxCustomEdit::ChangeEditValue(const Variant& Value) {
    if (editValueChangeLockCount_ > 0) return;
    InternalSetEditValue(Value);
}

void TqxCustomEdit::InternalSetEditValue(const Variant& Value) {
    if (userAction_ && !DoEditing()) return;
    bool changed = false;
    // A different variant type counts as a change even when the texts agree, such as 5 replaced by
    // "5". For values that cannot be compared, changed stays False and HandleChange reports the
    // value change instead.
    if (GetActiveProperties()->CanCompareEditValue())
        changed = VarType(editValue_) != VarType(Value) || !VariantsEqualBoolAsText(editValue_, Value);
    // Value, display and flags are all up to date before the events below, so handlers see the new
    // state.
    editValue_ = Value;
    SynchronizeDisplayValue();
    if (userAction_)
        SetUserModifiedFlag(true);
    else
        SetModifiedFlag(false);  // a value set from code is not a modification
    // This cannot loop: HandleChange calls HandleEditValueChanged only for values that cannot be
    // compared, while changed is set only for values that can.
    if (changed) {
        HandleEditValueChanged();
        if (!GetActiveProperties()->AreChangeEventsSeparate()) HandleChange();
    }
}

void TqxCustomEdit::StoreValidatedDisplayValue(const Variant& ADisplayValue) {
    // Showing the checked value must not alter the modified state, so both flags are put back
    // afterwards, also after an exception.
    PushModifiedFlags();
    TScopeExit pop([this] { PopModifiedFlags(); });
    InternalSetDisplayValue(ADisplayValue);
}

void TqxCustomEdit::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) {
    GetActiveProperties()->EditValueToDisplayValue(AEditValue, ADisplayValue, AEditFocused);
}

// ---------------------------------------------------------------------------
// Modified flags

void TqxCustomEdit::SetModifiedFlag(bool V) {
    // True leaves the user's flag alone; False clears both flags and takes the current value as
    // the new starting point.
    modified_ = V;
    if (V) return;
    userModified_ = false;
    // A value set from code or accepted by the check is the one Esc puts back.
    prevEditValue_ = editValue_;
}

// False clears only the user's flag. True also sets modified_ and asks for a new check of the
// value.
void TqxCustomEdit::SetUserModifiedFlag(bool V) {
    userModified_ = V;
    if (V) {
        modified_ = true;
        validated_ = false;
    }
}

// A stack, so that pairs can nest. The previous edit value is not saved with the flags.
void TqxCustomEdit::PushModifiedFlags() { modifiedFlagsStack_.emplace_back(modified_, userModified_); }

void TqxCustomEdit::PopModifiedFlags() {
    if (modifiedFlagsStack_.empty()) return;
    modified_ = modifiedFlagsStack_.back().first;
    userModified_ = modifiedFlagsStack_.back().second;
    modifiedFlagsStack_.pop_back();
}

// ---------------------------------------------------------------------------
// Change events

bool TqxCustomEdit::OnChangeMayFire() {
    // Without a repository item both sides ask the same object. Asking first means that nothing is
    // noted in the catcher when there is no handler.
    return properties_->OnChange.Assigned() || GetActiveProperties()->OnChange.Assigned();
}

bool TqxCustomEdit::OnEditValueChangedMayFire() {
    return properties_->OnEditValueChanged.Assigned() || GetActiveProperties()->OnEditValueChanged.Assigned();
}

void TqxCustomEdit::LockChangeEvents(bool ALock, bool AInvokeChanges) {
    changeEventsCatcher_->Lock(ALock, AInvokeChanges);
}

void TqxCustomEdit::LockClick(bool ALock) {
    if (ALock)
        ++clickLockCount_;
    else if (clickLockCount_ > 0)
        --clickLockCount_;
}

// A noted OnChange stays pending; only the value event is dropped.
void TqxCustomEdit::DropPendingEditValueChanged() { changeEventsCatcher_->OnEditValueChangedEvent = false; }

// While the count is above zero, SetEditValue and ChangeEditValue do nothing. InternalSetEditValue
// does not look at it.
void TqxCustomEdit::LockEditValueChanging(bool ALock) {
    if (ALock)
        ++editValueChangeLockCount_;
    else if (editValueChangeLockCount_ > 0)
        --editValueChangeLockCount_;
}

template <class F>
void TqxCustomEdit::FireChangeEvent(F&& AFire) {
    if (!IsInplace()) {
        AFire();
        return;
    }
    // An in-place editor's handlers see it modified.
    PushModifiedFlags();
    // Whatever a handler does to the two flags is undone here as well.
    TScopeExit pop([this] { PopModifiedFlags(); });
    modified_ = true;
    userModified_ = true;
    AFire();
}

void TqxCustomEdit::HandleChange() {
    if (IsLoading() || IsDestroying()) return;
    if (OnChangeMayFire()) {
        if (ChangeEventsLocked())
            changeEventsCatcher_->OnChangeEvent = true;
        else
            FireChangeEvent([this] { DoChange(); });
    }
    TqxCustomEditProperties* active = GetActiveProperties();
    // When values cannot be compared and the events are not separate, each change counts as a
    // value change. This runs even if there is no OnChange handler.
    if (!active->AreChangeEventsSeparate() && !active->CanCompareEditValue()) HandleEditValueChanged();
}

void TqxCustomEdit::HandleEditValueChanged() {
    if (IsLoading() || IsDestroying() || !OnEditValueChangedMayFire()) return;
    if (ChangeEventsLocked())
        changeEventsCatcher_->OnEditValueChangedEvent = true;
    else
        FireChangeEvent([this] { DoEditValueChanged(); });
}

void TqxCustomEdit::DoChange() {
    // The own handler runs first, then the item's. Without an item the active properties are the
    // own ones, and the test keeps the handler from running twice.
    properties_->OnChange(this);
    if (repositoryItem_) GetActiveProperties()->OnChange(this);
}

void TqxCustomEdit::DoEditValueChanged() {
    properties_->OnEditValueChanged(this);
    if (repositoryItem_) GetActiveProperties()->OnEditValueChanged(this);
}

void TqxCustomEdit::DoClosePopup(Integer AReason) {
    properties_->OnPopupClose(this, AReason);
    if (repositoryItem_) GetActiveProperties()->OnPopupClose(this, AReason);
}

void TqxCustomEdit::DoAfterKeyDown(Word& Key, TShiftState Shift) { OnAfterKeyDown(this, Key, Shift); }

void TqxCustomEdit::DoInplacePost() { OnInplacePost(this); }

bool TqxCustomEdit::HasValidateHandler() {
    return properties_->OnValidate.Assigned() || GetActiveProperties()->OnValidate.Assigned();
}

void TqxCustomEdit::DoOnValidate(Variant& DisplayValue, TCaption& ErrorText, bool& Error) {
    // The arguments are references, so the item's handler sees the value, text and error flag that
    // the own handler left.
    properties_->OnValidate(this, DisplayValue, ErrorText, Error);
    if (repositoryItem_) GetActiveProperties()->OnValidate(this, DisplayValue, ErrorText, Error);
}

void TqxCustomEdit::InnerEditChanged(TObject*) {
    // Only a change in a focused editor counts as the user's. The flag is set before HandleChange,
    // so that handlers already see it.
    if (Focused()) SetUserModifiedFlag(true);
    HandleChange();
}

void TqxCustomEdit::SetModifiedAndClick() {
    SetUserModifiedFlag(true);
    // The flag is set before the click. A click under the lock is dropped, not made up for later.
    if (clickLockCount_ == 0) Click();
}

bool TqxCustomEdit::UseMouseWheelNow(TShiftState Shift) {
    // A turn over an editor without the focus changes no value (the framework's rule).
    if (!WheelTurnChangesValues()) return false;
    // An in-place editor takes the wheel only when its properties allow it or Ctrl is held.
    return !IsInplace() || GetActiveProperties()->WheelEnabled() || Shift.Contains(ssCtrl);
}

// ---------------------------------------------------------------------------
// Misc

bool TqxCustomEdit::IsDataBound() { return dataBinding_->GetProviderInterface()->IsDataBound(); }

bool TqxCustomEdit::IsPaintingDataCopy() { return IsDataBound() && ControlState().Contains(csPaintCopy); }

// Without available data the editor is read-only, whatever its properties say.
bool TqxCustomEdit::IsReadOnly() { return GetActiveProperties()->GetReadOnly() || !dataBinding_->IsDataAvailable(); }

bool TqxCustomEdit::IsValidChar(WideChar AChar) {
    IqxEditDefaultValuesProvider* provider = GetActiveProperties()->DefaultValuesProvider();
    // Without a provider every character is accepted.
    return provider == nullptr || provider->IsCharAllowed(AChar);
}

bool TqxCustomEdit::IsAutoWidth() { return GetActiveProperties()->ButtonLayoutMode() == 2; }

void TqxCustomEdit::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    RefreshContainer(false);
}

void TqxCustomEdit::FocusInnerControl() {
    if (innerEdit_) innerEdit_->FocusWithoutSelecting();
}

bool TqxCustomEdit::IsFocusedOrActive() {
    if (Focused()) return true;
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    // The form remembers its active control even while another window has the focus, so this can
    // be True without the keyboard focus.
    TWinControl* active = form->ActiveControl();
    return active == this || (innerEdit_ && active == innerEdit_->GetHostedControl());
}

bool TqxCustomEdit::IsChildWindow(HWND AWnd) {
    // HandleAllocated is asked first, because reading Handle would create the window.
    return (HandleAllocated() && AWnd == Handle()) || IsWindowInControlFamily(this, AWnd);
}

// ---------------------------------------------------------------------------
// Streaming and parent

void TqxCustomEdit::ReadState(TReader* Reader) {
    // Settings read from the stream would otherwise refresh the half-loaded editor one by one;
    // Loaded hooks the own properties up again when no item is assigned.
    DetachOwnProperties();
    TqxContainer::ReadState(Reader);
}

void TqxCustomEdit::Loaded() {
    TqxContainer::Loaded();
    LockChangeEvents(true);
    LockClick(true);
    TScopeExit unlock([this] {
        LockClick(false);
        // Events noted while loading are dropped: a value arriving from the stream is not a change
        // to report.
        LockChangeEvents(false, false);
    });
    dataBinding_->RefreshLink();
    RefreshContainer(false);
    if (!repositoryItem_) AttachOwnProperties();
    // One call catches up on the settings read while the handler was detached.
    PropertiesChanged(GetActiveProperties());
    ViewInfo()->Shadow = false;
    ContainerStyleChanged(Style());
}

void TqxCustomEdit::SetName(const String& NewName) {
    TqxContainer::SetName(NewName);
    dataBinding_->RefreshLink();
}

void TqxCustomEdit::SetParent(TWinControl* AParent) {
    // A nil parent does not use up the first-parent step. The refresh comes before the inherited
    // call, so the settings are applied when the parent is set.
    if (AParent && firstParentPending_) {
        firstParentPending_ = false;
        dataBinding_->RefreshLink();
        PropertiesChanged(properties_.get());
        dataBinding_->RefreshDisplayValue();
    }
    TqxContainer::SetParent(AParent);
}

void TqxCustomEdit::CreateHandle() {
    TqxContainer::CreateHandle();
    // A window created anew while the editor has the focus must pass it on to the inner edit
    // again, without changing the selection.
    if (innerEdit_ && Focused()) innerEdit_->FocusWithoutSelecting();
}
