/*
 * Registers the published and declared properties of the edit-properties classes and implements
 * how their settings are kept, defaulted, copied and announced. Setters such as SetTransparent
 * store a new value and call Changed, which reaches OnSettingsChanged unless an update or lock is
 * open. Alignment lives in two objects: storedAlignment_ holds what was set, while alignment_ is
 * refilled from it on each read and copies edits back. ReadOnly and Horz pair a value with an
 * assigned flag, and while the flag is off the provider, if there is one, supplies the value.
 * Validation runs through the editor's handler and settles which text remains after an error.
 */
#include "controls/editcore/edit_properties.h"

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_styles.h"
#include "controls/editcore/edit_texts.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"

QV_DEFINE_CLASS(TqxEditAlignment) {
    using A = TqxEditAlignment;
    // Stored follows the assigned flag, not the value: a Horz explicitly set to taLeftJustify
    // still counts as stored, although that is also its initial value.
    c.Property(L"Horz", &A::Horz, &A::SetHorz).Stored(&A::IsHorzAssigned);
    c.Property(L"Vert", &A::Vert, &A::SetVert).Stored(&A::IsVertStored);
}

QV_DEFINE_CLASS(TqxCustomEditPropertiesValues) {
    using V = TqxCustomEditPropertiesValues;
    c.Property(L"ReadOnly", &V::ReadOnly, &V::SetReadOnly).Default(false);
}

QV_DEFINE_CLASS(TqxCustomEditDefaultValuesProvider) {}

QV_DEFINE_CLASS(TqxEditViewDataClassOps) {}

// Declared here; each editor kind's properties publish their list.
QV_DEFINE_CLASS(TqxCustomEditProperties) {
    using P = TqxCustomEditProperties;
    c.Declare(L"Alignment", &P::GetAlignment, &P::SetAlignment).Stored(&P::IsAlignmentStored);
    c.Declare(L"AssignedValues", &P::AssignedValues, &P::SetAssignedValues);
    // Each Default in this list repeats the initial value of its field in the class. Change both
    // together, or a fresh object would disagree with its declared default.
    c.Declare(L"AutoSelect", &P::AutoSelect, &P::SetAutoSelect).Default(true);
    c.Declare(L"BeepOnError", &P::BeepOnError, &P::SetBeepOnError).Default(false);
    c.Declare(L"Buttons", &P::Buttons, &P::SetButtons);
    c.Declare(L"ClearKey", &P::ClearKey, &P::SetClearKey).Default(0);
    c.Declare(L"ClickKey", &P::ClickKey, &P::SetClickKey).Default(0x4000 | 13);
    c.Declare(L"ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost).Default(false);
    // GetReadOnly may answer with the provider's default, so Stored tests the assigned flag to
    // keep a borrowed value from counting as the object's own.
    c.Declare(L"ReadOnly", &P::GetReadOnly, &P::SetReadOnly).Stored(&P::IsReadOnlyStored);
    c.Declare(L"Transparent", &P::Transparent, &P::SetTransparent).Default(false);
    c.Declare(L"UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
        .Stored(&P::IsUseLeftAlignmentOnEditingStored);
    c.Declare(L"ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter).Default(false);
    c.Declare(L"OnButtonClick", &P::OnButtonClick, &P::OnButtonClick);
    c.Declare(L"OnChange", &P::OnChange, &P::OnChange);
    c.Declare(L"OnEditValueChanged", &P::OnEditValueChanged, &P::OnEditValueChanged);
    c.Declare(L"OnValidate", &P::OnValidate, &P::OnValidate);
}

namespace {

// Holds plain pointers: properties objects add themselves when constructed and remove themselves
// when destroyed.
std::unique_ptr<TList> propertiesList;

void StartEditProperties() { propertiesList = std::make_unique<TList>(); }
void StopEditProperties() { propertiesList.reset(); }

}  // namespace

QV_UNIT(kUnitEditCore + 4, EditCoreProperties, StartEditProperties, StopEditProperties);

// Null before the unit starts and after it stops, so callers test the result before using it.
TList* EditPropertiesList() { return propertiesList.get(); }

// TqxEditAlignment ------------------------------------------------------------------

TqxEditAlignment::TqxEditAlignment(TqxCustomEditProperties* AOwner) : owner_(AOwner) {}

TPersistent* TqxEditAlignment::GetOwner() { return owner_; }

// Copies the fields directly because SetHorz would mark Horz as assigned even when the source has
// it unassigned. DoChanged runs once, even if nothing differs.
void TqxEditAlignment::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxEditAlignment*>(Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    vert_ = source->vert_;
    horz_ = source->horz_;
    isHorzAssigned_ = source->isHorzAssigned_;
    DoChanged();
}

// Vert is left as it is, and the listener is told even when Horz was not assigned.
void TqxEditAlignment::Reset() {
    isHorzAssigned_ = false;
    DoChanged();
}

void TqxEditAlignment::SetHorz(TAlignment Value) {
    // An equal value is skipped only if Horz is already assigned. On a new object
    // SetHorz(taLeftJustify) sets the flag and notifies; a second identical call does nothing.
    if (isHorzAssigned_ && horz_ == Value) return;
    isHorzAssigned_ = true;
    horz_ = Value;
    DoChanged();
}

void TqxEditAlignment::SetVert(TqxEditVertAlignment Value) {
    if (vert_ == Value) return;
    vert_ = Value;
    DoChanged();
}

void TqxEditAlignment::DoChanged() {
    if (OnChanged.Assigned()) OnChanged(this);
}

// TqxCustomEditPropertiesValues -------------------------------------------------------

TqxCustomEditPropertiesValues::TqxCustomEditPropertiesValues(TPersistent* AOwner) : owner_(AOwner) {}

// Null when the owner is null or is not a properties object; BeginUpdate, EndUpdate and Changed
// then do nothing.
TqxCustomEditProperties* TqxCustomEditPropertiesValues::Properties() const {
    return dynamic_cast<TqxCustomEditProperties*>(owner_);
}

void TqxCustomEditPropertiesValues::Assign(TPersistent* Source) {
    if (auto* source = dynamic_cast<TqxCustomEditPropertiesValues*>(Source)) {
        SetReadOnly(source->ReadOnly());
        return;
    }
    TPersistent::Assign(Source);
}

void TqxCustomEditPropertiesValues::RestoreDefaults() { SetReadOnly(false); }

void TqxCustomEditPropertiesValues::BeginUpdate() {
    if (TqxCustomEditProperties* properties = Properties()) properties->BeginUpdate();
}

void TqxCustomEditPropertiesValues::EndUpdate(bool AInvokeChanged) {
    if (TqxCustomEditProperties* properties = Properties()) properties->EndUpdate(AInvokeChanged);
}

void TqxCustomEditPropertiesValues::Changed() {
    if (TqxCustomEditProperties* properties = Properties()) properties->Changed();
}

bool TqxCustomEditPropertiesValues::IsPropertyPublished(const String& APropertyName) const {
    return owner_ != nullptr && owner_->ClassType()->FindProperty(APropertyName) != nullptr;
}

// The flag says that ReadOnly was assigned, not that the editor is read-only. Switching it can
// change what GetReadOnly returns, as the answer moves between readOnly_ and the provider, hence
// the notification.
void TqxCustomEditPropertiesValues::SetReadOnly(bool Value) {
    if (readOnly_ == Value) return;
    readOnly_ = Value;
    Changed();
}

// TqxCustomEditDefaultValuesProvider --------------------------------------------------

TqxCustomEditDefaultValuesProvider::TqxCustomEditDefaultValuesProvider(TPersistent* AOwner)
    : TqxInterfacedPersistent(AOwner) {}

// Calling this from the destructor works because ReleaseFromProperties and GetInstance are both
// final, so no already destroyed descendant could have overridden them.
TqxCustomEditDefaultValuesProvider::~TqxCustomEditDefaultValuesProvider() { ReleaseFromProperties(); }

void TqxCustomEditDefaultValuesProvider::ReleaseFromProperties() {
    TList* list = EditPropertiesList();
    if (list == nullptr) return;
    for (Integer i = 0; i < list->Count(); ++i) {
        auto* properties = static_cast<TqxCustomEditProperties*>(list->Items(i));
        IqxEditDefaultValuesProvider* provider = properties->DefaultValuesProvider();
        // Identity is tested on the object behind the interface. GetInstance is called on each
        // provider still set, not just on this one, so any provider must be cleared from the
        // properties before it is destroyed.
        if (provider != nullptr && provider->GetInstance() == this) properties->ClearDefaultValuesProvider();
    }
}

// TqxCustomEditProperties -------------------------------------------------------------

TqxCustomEditProperties::TqxCustomEditProperties(TPersistent* AOwner)
    : TqxCustomEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxCustomEditPropertiesValues>()) {}

TqxCustomEditProperties::TqxCustomEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxInterfacedPersistent(AOwner), valuesClass_(AValuesClass) {
    if (TList* list = EditPropertiesList()) list->Add(this);
    freeNotificator_ = std::make_unique<TqxFreeNotificator>(nullptr);
    freeNotificator_->OnFreeNotification =
        TEvent<void(TComponent*)>(this, &TqxCustomEditProperties::FreeNotificationHandler);
    alignment_ = std::make_unique<TqxEditAlignment>(this);
    alignment_->OnChanged = TNotifyEvent(this, &TqxCustomEditProperties::AlignmentChanged);
    // The class arrives as a constructor argument because a virtual call made here would not reach
    // a descendant's GetAssignedValuesClass.
    assignedValues_.reset(valuesClass_.Create(this));
    buttons_ = std::make_unique<TqxEditButtons>(this);
    buttons_->OnChange = TNotifyEvent(this, &TqxCustomEditProperties::ButtonsChanged);
    // Gets no OnChanged, unlike alignment_: code that changes the stored alignment has to call
    // Changed itself or open an update around it.
    storedAlignment_ = std::make_unique<TqxEditAlignment>(this);
}

TqxCustomEditProperties::~TqxCustomEditProperties() {
    // The provider is not owned, so it is just dropped. The parts are reset here in the body,
    // while the other members still exist, because buttons_ and alignment_ hold handlers that lead
    // back into this object.
    provider_ = nullptr;
    buttons_.reset();
    storedAlignment_.reset();
    assignedValues_.reset();
    alignment_.reset();
    freeNotificator_.reset();
    if (TList* list = EditPropertiesList()) list->Remove(this);
}

void TqxCustomEditProperties::Changed() {
    // A change made while locked is dropped, not queued; the final EndUpdate makes up for it with
    // one notification.
    if (ChangesLocked()) return;
    if (auto* component = dynamic_cast<TComponent*>(Owner()))
        if (component->ComponentState().Contains(csDestroying)) return;
    if (OnSettingsChanged.Assigned()) OnSettingsChanged(this);
}

// Updates nest: after two BeginUpdate calls the first EndUpdate takes the count from 2 to 1
// silently, and the second takes it to 0 and calls Changed, whether or not a setting changed. A
// surplus call is ignored, so the count cannot go negative. Changed still stays silent if
// LockChanges holds the lock.
void TqxCustomEditProperties::EndUpdate(bool AInvokeChanged) {
    if (updateCount_ < 1) return;
    --updateCount_;
    if (updateCount_ == 0 && AInvokeChanged) Changed();
}

void TqxCustomEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomEditProperties*>(Source);
    if (source == nullptr) {
        TqxInterfacedPersistent::Assign(Source);
        return;
    }
    // Assigning the buttons to themselves would empty them first.
    if (source == this) return;
    BeginUpdate();
    // Runs on leaving the scope, also by an exception, so the count is balanced and the listener
    // sees the settings and events already copied. OnSettingsChanged is not copied, so this object
    // keeps its own listener.
    TScopeExit endUpdate([this] { EndUpdate(); });
    SetAutoSelect(source->AutoSelect());
    buttons_->Assign(source->Buttons());
    SetButtonLayoutMode(source->ButtonLayoutMode());
    beepOnError_ = source->beepOnError_;
    clearKey_ = source->clearKey_;
    clickKey_ = source->clickKey_;
    // Reads the source through its getter, so the target ends up with an explicit value even if
    // the source had none: an unset source whose default is true gives a target holding true.
    useLeftAlignmentOnEditing_ = source->UseLeftAlignmentOnEditing();
    provider_ = source->provider_;
    // GetAlignment fills in a default Horz without setting the flag, so a Horz unassigned in the
    // source arrives here unassigned too.
    SetAlignment(source->GetAlignment());
    // Cleared first so that an earlier assignment on this object does not outlive the copy. If the
    // source has no ReadOnly of its own, the provider decides again.
    assignedValues_->SetReadOnly(false);
    if (source->IsReadOnlyStored()) SetReadOnly(source->GetReadOnly());
    immediatePost_ = source->immediatePost_;
    SetTransparent(source->Transparent());
    wheelEnabled_ = source->wheelEnabled_;
    validateOnEnter_ = source->validateOnEnter_;
    OnButtonClick = source->OnButtonClick;
    OnChange = source->OnChange;
    OnEditValueChanged = source->OnEditValueChanged;
    OnValidate = source->OnValidate;
}

void TqxCustomEditProperties::SetAutoSelect(bool Value) {
    if (autoSelect_ == Value) return;
    autoSelect_ = Value;
    Changed();
}

void TqxCustomEditProperties::SetButtons(TqxEditButtons* Value) { buttons_->Assign(Value); }

void TqxCustomEditProperties::SetButtonLayoutMode(Byte Value) {
    if (buttonLayoutMode_ == Value) return;
    buttonLayoutMode_ = Value;
    Changed();
}

void TqxCustomEditProperties::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    Changed();
}

bool TqxCustomEditProperties::UseLeftAlignmentOnEditing() const {
    return useLeftAlignmentOnEditing_.value_or(DefaultUseLeftAlignmentOnEditing());
}

void TqxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool Value) {
    // Compares with the effective value. Unset with a default of true, setting true records the
    // choice silently, while setting false alters the result and notifies.
    if (UseLeftAlignmentOnEditing() == Value) {
        useLeftAlignmentOnEditing_ = Value;
        return;
    }
    useLeftAlignmentOnEditing_ = Value;
    Changed();
}

bool TqxCustomEditProperties::IsUseLeftAlignmentOnEditingStored() const {
    // Tests the value, not whether one was set: an explicit value equal to the default does not
    // count as stored.
    return UseLeftAlignmentOnEditing() != DefaultUseLeftAlignmentOnEditing();
}

TqxEditAlignment* TqxCustomEditProperties::GetAlignment() {
    // Detached because the Assign below fires OnChanged, which would run AlignmentChanged and so
    // call Changed from a mere read.
    alignment_->OnChanged = nullptr;
    alignment_->Assign(storedAlignment_.get());
    if (IsAlignmentStored()) {
        TComponent* component = OwningComponentOf(this);
        // While the owning component is being written, the stored values go out as they are,
        // without a provider's default in Horz.
        if (component != nullptr && component->ComponentState().Contains(csWriting)) return alignment_.get();
    }
    // Written to the field, since SetHorz would turn the default into an assigned value. Without a
    // provider the base default is alignment_'s own Horz, which leaves the value just copied.
    if (!storedAlignment_->IsHorzAssigned()) alignment_->horz_ = GetDefaultHorzAlignment();
    alignment_->OnChanged = TNotifyEvent(this, &TqxCustomEditProperties::AlignmentChanged);
    return alignment_.get();
}

void TqxCustomEditProperties::SetAlignment(TqxEditAlignment* Value) {
    storedAlignment_->Assign(Value);
    Changed();
}

bool TqxCustomEditProperties::IsAlignmentStored() const {
    return storedAlignment_->IsHorzAssigned() || storedAlignment_->IsVertStored();
}

// Carries an edit of the handed-out object back to the stored one.
// GetAlignment()->SetHorz(taRightJustify) sets value and flag on alignment_, and both are copied
// here. If just Vert was edited, a default Horz is copied along, but its flag stays off.
void TqxCustomEditProperties::AlignmentChanged(TObject*) {
    storedAlignment_->Assign(alignment_.get());
    Changed();
}

void TqxCustomEditProperties::ButtonsChanged(TObject*) { Changed(); }

bool TqxCustomEditProperties::GetReadOnly() {
    if (assignedValues_->ReadOnly()) return readOnly_;
    if (provider_ != nullptr) return provider_->DefaultReadOnly();
    return false;
}

void TqxCustomEditProperties::SetReadOnly(bool Value) {
    // An equal value is skipped only when already assigned. With a provider that defaults to
    // read-only, SetReadOnly(false) on an unassigned object must still record the false to
    // override it.
    if (assignedValues_->ReadOnly() && readOnly_ == Value) return;
    // The flag change alone must not notify: one Changed for the whole setting.
    BeginUpdate();
    assignedValues_->SetReadOnly(true);
    readOnly_ = Value;
    EndUpdate(false);
    Changed();
}

bool TqxCustomEditProperties::IsReadOnlyStored() const { return assignedValues_->ReadOnly(); }

// Copies flags, not values: turning the ReadOnly flag on this way makes GetReadOnly return
// whatever readOnly_ currently holds.
void TqxCustomEditProperties::SetAssignedValues(TqxCustomEditPropertiesValues* Value) {
    assignedValues_->Assign(Value);
}

void TqxCustomEditProperties::SetDefaultValuesProvider(IqxEditDefaultValuesProvider* AProvider) {
    provider_ = AProvider;
    // The listener is told just when an editor owns the properties directly; with any other owner
    // the new provider is taken silently.
    if (dynamic_cast<TqxCustomEdit*>(Owner()) != nullptr) Changed();
}

bool TqxCustomEditProperties::IsValueEditable() {
    // An explicitly assigned false wins over the provider: neither DefaultReadOnly nor CanModify
    // is asked. Otherwise both must permit editing, and with no provider an unassigned ReadOnly
    // means editable.
    if (assignedValues_->ReadOnly() && !readOnly_) return true;
    const bool readOnly = GetReadOnly();
    if (!readOnly && provider_ != nullptr) return provider_->CanModify();
    return !readOnly;
}

// Needs GetDataValueKind to answer 0 for true and 1 for false; the base class answers 0 for both,
// so it yields false. The currency bit is inverted for the provider: options 1 ask
// IsDisplayFormatDefined(true), options 3 ask it with false.
bool TqxCustomEditProperties::UsesDataDisplayFormat() {
    return (GetDisplayFormatOptions() & qxdfoSupports) != 0 && GetDataValueKind(true) == 0 &&
           GetDataValueKind(false) == 1 && provider_ != nullptr &&
           provider_->IsDisplayFormatDefined((GetDisplayFormatOptions() & qxdfoNoCurrencyValue) == 0);
}

void TqxCustomEditProperties::FreeNotification(TComponent*) {}

TAlignment TqxCustomEditProperties::GetDefaultHorzAlignment() {
    if (provider_ != nullptr) return provider_->DefaultAlignment();
    return alignment_->Horz();
}

void TqxCustomEditProperties::GetValidateErrorText(Integer, String& AText) {
    AText = GetEditText(sqxEditInvalidInputValue);
}

bool TqxCustomEditProperties::IsDataDisplayFormatUsed(bool AEditFocused) {
    const Byte options = GetDisplayFormatOptions();
    if (AEditFocused || (options & qxdfoSupports) == 0 || provider_ == nullptr) return false;
    return provider_->IsDisplayFormatDefined((options & qxdfoNoCurrencyValue) == 0);
}

TClass TqxCustomEditProperties::GetViewDataClass() const {
    // The static keeps the result of the first lookup for the rest of the run, so the class has to
    // be registered before the first call.
    static const TClass viewDataClass = GetClass(L"TqxCustomEditViewData");
    return viewDataClass;
}

TqxEditControlClass TqxCustomEditProperties::GetEditClass() const {
    return TqxEditControlClass(GetClass(L"TqxCustomEdit"));
}

TqxContainerStyleClass TqxCustomEditProperties::GetStyleClass() const {
    return TqxContainerStyleClass::Of<TqxEditStyle>();
}

TqxContainerViewInfoClass TqxCustomEditProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass(GetClass(L"TqxCustomEditViewInfo"));
}

// Values count as equal when they display alike, so a descendant whose conversion merges different
// edit values changes the result here. With the base conversion, a plain copy, the edit values
// themselves are compared.
bool TqxCustomEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
    Variant value1, value2;
    EditValueToDisplayValue(AEditValue1, value1, false);
    EditValueToDisplayValue(AEditValue2, value2, false);
    return value1 == value2;
}

TqxCustomEditProperties* TqxCustomEditProperties::CreatePreviewProperties() {
    // Uses the run-time class, so a descendant gets a preview object of its own kind. It has no
    // owner, and no settings are copied into it.
    return TqxCustomEditPropertiesClass(ClassType()).Create(nullptr);
}

TqxCustomEditViewData* TqxCustomEditProperties::CreateViewData(TqxContainerStyle* AStyle, bool AIsInplace,
                                                               bool APreview) {
    const TClass viewDataClass = GetViewDataClass();
    const TqxEditViewDataClassOps* ops = ClassOps<TqxEditViewDataClassOps>(viewDataClass);
    if (ops == nullptr)
        throw EInvalidOperation(L"Cannot create view data of class " +
                                (viewDataClass ? viewDataClass->ClassName() : String(L"nil")));
    return ops->CreateViewData(viewDataClass, this, AStyle, AIsInplace, APreview);
}

String TqxCustomEditProperties::GetDisplayText(const Variant&, bool) { return String(); }

Word TqxCustomEditProperties::GetCapabilityFlags() { return buttons_->Count() > 0 ? qxecfHasButtons : 0; }

void TqxCustomEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
    ADisplayValue = AEditValue;
}

// Resets the assigned Horz and the assigned flags; settings without such a flag, AutoSelect for
// instance, keep their values. Resetting storedAlignment_ is silent, so the EndUpdate at scope
// exit announces it together with the flags.
void TqxCustomEditProperties::RestoreDefaults() {
    storedAlignment_->Reset();
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    assignedValues_->RestoreDefaults();
}

void TqxCustomEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                   IqxEditValidation* AEdit) {
    // The base CanValidate returns false, so nothing happens until a descendant enables
    // validation; AError then keeps the caller's value.
    if (!CanValidate()) return;
    // Filled in before the handler runs, so that the handler can keep, replace or extend the
    // standard message.
    if (AErrorText.empty()) GetValidateErrorText(0, AErrorText);
    bool changed = false;
    DoValidate(ADisplayValue, AErrorText, changed, AEdit, AError);
}

void TqxCustomEditProperties::DoValidate(Variant& ADisplayValue, String& AErrorText, bool& ADisplayValueChanged,
                                         IqxEditValidation* AEdit, bool& AError) {
    ADisplayValueChanged = false;
    if (AEdit == nullptr || !AEdit->HasValidateHandler()) return;
    // Copied beforehand because the handler may overwrite ADisplayValue in place.
    const Variant previous = ADisplayValue;
    AEdit->DoOnValidate(ADisplayValue, AErrorText, AError);
    // When the handler reports no error, its value is kept but ADisplayValueChanged stays false,
    // even if the value was replaced.
    if (!AError) return;
    // Compared as text, so replacing the number 5 with the string "5" does not count as a change.
    ADisplayValueChanged = VarToStr(previous) != VarToStr(ADisplayValue);
    // On an error without a replacement value, the editor's current text is put back: with "abc"
    // rejected and left alone, ADisplayValue becomes what GetDisplayText returns. Had the handler
    // set "0", that would stay and be reported as changed.
    if (!ADisplayValueChanged) {
        String text;
        AEdit->GetDisplayText(text);
        ADisplayValue = text;
    }
}
