// Edit properties: an editor's settings and value events kept in an object of
// their own, owned by the editor or by a repository item that any number of
// editors share. The properties object is also the class factory of its editor
// kind (editor, style, view-data, view-info and assigned-values classes) and
// validates and converts display values. Every change reaches one listener,
// OnSettingsChanged; BeginUpdate/EndUpdate fold a burst of changes into one.
//
// A defaults provider (IqxEditDefaultValuesProvider) can supply defaults from a
// data source; TqxCustomEditDefaultValuesProvider answers fixed ones. Every
// properties object alive is in EditPropertiesList(), so that a provider being
// destroyed can clear every reference to it first.
#pragma once

#include <memory>
#include <optional>

#include "framework/rtl/alignment.h"
#include "framework/rtl/lists.h"
#include "framework/rtl/variant.h"
#include "framework/vcl/controls.h"

#include "controls/editcore/container.h"
#include "controls/editcore/container_styles.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/foundation/shared_classes.h"

class TqxCustomEditProperties;
class TqxCustomEditViewData;

QV_ENUM(TqxEditVertAlignment, taTopJustify, taBottomJustify, taVCenter)

using TqxEditButtonClickEvent = TEvent<void(TObject* Sender, Integer AButtonIndex)>;
using TqxEditValidateEvent = TEvent<void(TObject* Sender, Variant& DisplayValue, TCaption& ErrorText, bool& Error)>;
// AReason: a close reason code the popup editors define.
using TqxEditPopupCloseEvent = TEvent<void(TObject* Sender, Integer AReason)>;

// GetDisplayFormatOptions bits.
constexpr Byte qxdfoSupports = 1;         // the data source's display format may be used
constexpr Byte qxdfoNoCurrencyValue = 2;  // the editor formats currency itself

// GetCapabilityFlags bit: the properties hold at least one button.
constexpr Word qxecfHasButtons = 32;

// Horizontal and vertical alignment of an editor's content. Horz counts as set
// only once it was assigned; until then the properties supply a default.
class TqxEditAlignment : public TPersistent {
    QV_CLASS(TqxEditAlignment, TPersistent)
public:
    explicit TqxEditAlignment(TqxCustomEditProperties* AOwner);

    void Assign(TPersistent* Source) override;
    // Forgets the assigned Horz.
    void Reset();
    bool IsHorzAssigned() const { return isHorzAssigned_; }
    bool IsVertStored() const { return vert_ != taTopJustify; }

    TAlignment Horz() const { return horz_; }
    void SetHorz(TAlignment Value);
    TqxEditVertAlignment Vert() const { return vert_; }
    void SetVert(TqxEditVertAlignment Value);

    TNotifyEvent OnChanged;

protected:
    TPersistent* GetOwner() override;
    virtual void DoChanged();

private:
    friend class TqxCustomEditProperties;

    TAlignment horz_ = taLeftJustify;
    bool isHorzAssigned_ = false;
    TqxCustomEditProperties* owner_;
    TqxEditVertAlignment vert_ = taTopJustify;
};

// Which settings were assigned on the properties rather than left to their
// defaults. Editor kinds with more such settings derive their own class.
class TqxCustomEditPropertiesValues : public TPersistent {
    QV_CLASS(TqxCustomEditPropertiesValues, TPersistent)
public:
    explicit TqxCustomEditPropertiesValues(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;
    virtual void RestoreDefaults();

    void BeginUpdate();
    void EndUpdate(bool AInvokeChanged = true);
    // Whether the owning properties publish a property of that name.
    bool IsPropertyPublished(const String& APropertyName) const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);

    TqxCustomEditProperties* Properties() const;

protected:
    TPersistent* GetOwner() override { return owner_; }
    void Changed();

private:
    TPersistent* owner_;
    bool readOnly_ = false;
};

using TqxCustomEditPropertiesValuesClass = TClassOf<TqxCustomEditPropertiesValues, TPersistent*>;

// What editors expect of a data source's defaults.
class IqxEditDefaultValuesProvider {
public:
    virtual ~IqxEditDefaultValuesProvider() = default;
    // Every properties object that uses this provider drops it.
    virtual void ReleaseFromProperties() = 0;
    virtual TAlignment DefaultAlignment() = 0;
    virtual Byte DefaultBlobKind() = 0;
    virtual bool CanModify() = 0;
    virtual void DefaultDisplayFormat(String& AResult) = 0;
    virtual void DefaultEditFormat(String& AResult) = 0;
    virtual void DefaultEditMask(String& AResult) = 0;
    virtual bool DefaultIsFloatValue() = 0;
    virtual Integer DefaultMaxLength() = 0;
    virtual Extended DefaultMaxValue() = 0;
    virtual Extended DefaultMinValue() = 0;
    virtual Integer DefaultPrecision() = 0;
    virtual bool DefaultReadOnly() = 0;
    virtual bool DefaultRequired() = 0;
    // The object behind the interface.
    virtual TObject* GetInstance() = 0;
    virtual bool IsDataBound() = 0;
    virtual bool IsBlob() = 0;
    virtual bool DefaultCurrency() = 0;
    virtual bool IsDataAvailable() = 0;
    virtual bool IsDisplayFormatDefined(bool AIsCurrencyAccepted) = 0;
    virtual bool HasNonNumericDisplayFormat() = 0;
    virtual bool IsCharAllowed(WideChar AChar) = 0;
};

// Fixed defaults. Providers of data-aware editors override the operations with
// answers taken from a data field. Destroying a provider clears it from every
// properties object that uses it.
class TqxCustomEditDefaultValuesProvider : public TqxInterfacedPersistent, public IqxEditDefaultValuesProvider {
    QV_CLASS(TqxCustomEditDefaultValuesProvider, TqxInterfacedPersistent)
public:
    explicit TqxCustomEditDefaultValuesProvider(TPersistent* AOwner = nullptr);
    ~TqxCustomEditDefaultValuesProvider() override;

    void ReleaseFromProperties() final;
    TObject* GetInstance() final { return this; }

    TAlignment DefaultAlignment() override { return taLeftJustify; }
    Byte DefaultBlobKind() override { return 3; }
    bool CanModify() override { return true; }
    void DefaultDisplayFormat(String& AResult) override { AResult.clear(); }
    void DefaultEditFormat(String& AResult) override { AResult.clear(); }
    void DefaultEditMask(String& AResult) override { AResult.clear(); }
    bool DefaultIsFloatValue() override { return false; }
    Integer DefaultMaxLength() override { return 0; }
    Extended DefaultMaxValue() override { return 0; }
    Extended DefaultMinValue() override { return 0; }
    Integer DefaultPrecision() override { return 15; }
    bool DefaultReadOnly() override { return false; }
    bool DefaultRequired() override { return false; }
    bool IsBlob() override { return false; }
    bool DefaultCurrency() override { return false; }
    bool IsDataAvailable() override { return true; }
    bool IsDataBound() override { return false; }
    bool IsDisplayFormatDefined(bool) override { return false; }
    bool HasNonNumericDisplayFormat() override { return false; }
    bool IsCharAllowed(WideChar) override { return true; }
};

// What validation asks of the editor it validates for. TqxCustomEdit implements
// it with its own operations of these names.
class IqxEditValidation {
public:
    virtual ~IqxEditValidation() = default;
    // OnValidate is assigned on the editor's own properties or on its active ones.
    virtual bool HasValidateHandler() = 0;
    // Fires the editor's validate handlers: its own properties' OnValidate, then,
    // with a repository item, the item's (Sender = the editor).
    virtual void DoOnValidate(Variant& ADisplayValue, TCaption& AErrorText, bool& AError) = 0;
    // The text the editor shows now.
    virtual void GetDisplayText(String& AText) = 0;
};

// Class-level operations of view-data classes, through which the properties
// create view data without knowing the view-data classes: TqxCustomEditViewData
// enters an object of this kind (or of a descendant kind that adds class
// operations) with c.ClassOps<...>(); its descendants inherit it. A view-data
// class is created through its constructor (AProperties, AStyle, AIsInplace),
// entered with c.Constructor<...>() or by naming the class with Of<T>().
class TqxEditViewDataClassOps : public TObject {
    QV_CLASS(TqxEditViewDataClassOps, TObject)
public:
    // A new view data of AClass (a TqxCustomEditViewData descendant), built with
    // (AProperties, AStyle, AIsInplace) and keeping APreview.
    virtual TqxCustomEditViewData* CreateViewData(TClass AClass, TqxCustomEditProperties* AProperties,
                                                  TqxContainerStyle* AStyle, bool AIsInplace, bool APreview) const = 0;
};

// The editor class a properties class names: a TqxCustomEdit descendant,
// referenced as the container it is.
using TqxEditControlClass = TClassOf<TqxContainer, TComponent*>;
using TqxCustomEditPropertiesClass = TClassOf<TqxCustomEditProperties, TPersistent*>;

class TqxCustomEditProperties : public TqxInterfacedPersistent {
    QV_CLASS(TqxCustomEditProperties, TqxInterfacedPersistent)
public:
    explicit TqxCustomEditProperties(TPersistent* AOwner);
    ~TqxCustomEditProperties() override;

    void Assign(TPersistent* Source) override;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate(bool AInvokeChanged = true);
    // Only sets or clears the lock; releasing it notifies nobody.
    void LockChanges(bool ALock) { changesLocked_ = ALock; }
    bool ChangesLocked() const { return changesLocked_ || updateCount_ > 0; }

    // Settings.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool Value);
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool Value) { beepOnError_ = Value; }
    TqxEditButtons* Buttons() const { return buttons_.get(); }
    void SetButtons(TqxEditButtons* Value);
    // 0 content and buttons, 1 buttons only stretched over the editor, 2 buttons
    // only with the editor's width following them.
    Byte ButtonLayoutMode() const { return buttonLayoutMode_; }
    void SetButtonLayoutMode(Byte Value);
    TShortCut ClearKey() const { return clearKey_; }
    void SetClearKey(TShortCut Value) { clearKey_ = Value; }
    TShortCut ClickKey() const { return clickKey_; }
    void SetClickKey(TShortCut Value) { clickKey_ = Value; }
    bool ImmediatePost() const { return immediatePost_; }
    void SetImmediatePost(bool Value) { immediatePost_ = Value; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool UseLeftAlignmentOnEditing() const;
    void SetUseLeftAlignmentOnEditing(bool Value);
    bool WheelEnabled() const { return wheelEnabled_; }
    void SetWheelEnabled(bool Value) { wheelEnabled_ = Value; }
    bool ValidateOnEnter() const { return validateOnEnter_; }
    void SetValidateOnEnter(bool Value) { validateOnEnter_ = Value; }

    // Alignment as read: the stored alignment with the default Horz filled in.
    TqxEditAlignment* GetAlignment();
    TqxEditAlignment* Alignment() { return GetAlignment(); }
    virtual void SetAlignment(TqxEditAlignment* Value);
    bool IsAlignmentStored() const;
    // The stored ReadOnly while it is assigned, else the provider's default.
    bool GetReadOnly();
    bool ReadOnly() { return GetReadOnly(); }
    void SetReadOnly(bool Value);
    bool IsReadOnlyStored() const;
    TqxCustomEditPropertiesValues* AssignedValues() const { return assignedValues_.get(); }
    void SetAssignedValues(TqxCustomEditPropertiesValues* Value);
    bool IsUseLeftAlignmentOnEditingStored() const;

    IqxEditDefaultValuesProvider* DefaultValuesProvider() const { return provider_; }
    void SetDefaultValuesProvider(IqxEditDefaultValuesProvider* AProvider);
    // The in-place editor's editing permission.
    bool IsValueEditable();
    bool UsesDataDisplayFormat();
    void DoValidate(Variant& ADisplayValue, String& AErrorText, bool& ADisplayValueChanged, IqxEditValidation* AEdit,
                    bool& AError);

    // Operations of the class, in their order.
    virtual void AlignmentChanged(TObject* Sender);
    virtual void ButtonsChanged(TObject* Sender);
    virtual bool CanValidate() { return false; }
    virtual bool DefaultUseLeftAlignmentOnEditing() const { return true; }
    virtual void ClearDefaultValuesProvider() { provider_ = nullptr; }
    virtual void FreeNotification(TComponent* AComponent);
    virtual TqxCustomEditPropertiesValuesClass GetAssignedValuesClass() const { return valuesClass_; }
    virtual TAlignment GetDefaultHorzAlignment();
    virtual Byte GetDisplayFormatOptions() { return 0; }
    virtual void GetValidateErrorText(Integer AErrorKind, String& AText);
    virtual bool IsDataDisplayFormatUsed(bool AEditFocused);
    // A TqxCustomEditViewData descendant.
    virtual TClass GetViewDataClass() const;
    virtual bool AreChangeEventsSeparate() const { return false; }
    virtual bool WantsTabKey() const { return false; }
    virtual bool CanCompareEditValue() const { return false; }
    virtual TqxEditControlClass GetEditClass() const;
    virtual TqxContainerStyleClass GetStyleClass() const;
    // A TqxCustomEditViewInfo descendant.
    virtual TqxContainerViewInfoClass GetViewInfoClass() const;
    virtual void Changed();
    virtual bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2);
    // The caller owns the result.
    virtual TqxCustomEditProperties* CreatePreviewProperties();
    // The caller owns the result. APreview is kept in the view data (editors pass
    // False). Raises EInvalidOperation when the view-data class has no class
    // operations to create it with.
    virtual TqxCustomEditViewData* CreateViewData(TqxContainerStyle* AStyle, bool AIsInplace, bool APreview);
    virtual void ReservedHookA() {}
    virtual String GetDisplayText(const Variant& AEditValue, bool AFullText);
    virtual Word GetCapabilityFlags();
    virtual bool IsActivationKey(WideChar) { return false; }
    virtual bool IsEditValueValid(Variant&) { return true; }
    virtual bool CanResetEditValue() { return false; }
    virtual void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused);
    virtual void RestoreDefaults();
    virtual void CopyRuntimeDataTo(TqxCustomEditProperties*) {}
    virtual void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                      IqxEditValidation* AEdit);
    // What the data binding exchanges with the editor: 0 the value, 1 the data
    // source's display text, 2 a lookup key.
    virtual Byte GetDataValueKind(bool) { return 0; }

    // Events.
    TqxEditButtonClickEvent OnButtonClick;
    TNotifyEvent OnChange;
    TqxEditPopupCloseEvent OnPopupClose;
    TNotifyEvent OnEditValueChanged;
    TqxEditValidateEvent OnValidate;
    // The one change listener, set by the owning editor or repository item.
    TNotifyEvent OnSettingsChanged;

protected:
    // Descendants with their own assigned-values class pass it here (it is
    // needed while constructing).
    TqxCustomEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);

    TqxEditAlignment* StoredAlignment() const { return storedAlignment_.get(); }
    // Components whose destruction FreeNotification hears of are added here.
    TqxFreeNotificator* FreeNotificator() const { return freeNotificator_.get(); }

private:
    void FreeNotificationHandler(TComponent* AComponent) { FreeNotification(AComponent); }

    bool autoSelect_ = true;
    bool beepOnError_ = false;
    std::unique_ptr<TqxEditButtons> buttons_;
    Byte buttonLayoutMode_ = 0;
    TShortCut clearKey_ = 0;
    TShortCut clickKey_ = 0x4000 | 13;  // Ctrl+Enter
    std::unique_ptr<TqxFreeNotificator> freeNotificator_;
    bool immediatePost_ = false;
    std::unique_ptr<TqxEditAlignment> storedAlignment_;
    bool readOnly_ = false;
    bool transparent_ = false;
    Integer updateCount_ = 0;
    // Unset until assigned: reads DefaultUseLeftAlignmentOnEditing.
    std::optional<bool> useLeftAlignmentOnEditing_;
    bool wheelEnabled_ = true;
    bool validateOnEnter_ = false;
    std::unique_ptr<TqxEditAlignment> alignment_;
    TqxCustomEditPropertiesValuesClass valuesClass_;
    std::unique_ptr<TqxCustomEditPropertiesValues> assignedValues_;
    bool changesLocked_ = false;
    IqxEditDefaultValuesProvider* provider_ = nullptr;
};

// Every properties object alive, in creation order; nil outside the editor
// unit's lifetime.
TList* EditPropertiesList();
