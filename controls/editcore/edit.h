// TqxCustomEdit: the base of every editor. A container that adds an edit value
// held as a variant, a properties object (its own, or a repository item's
// shared one), an optional inner window reached through IqxCustomInnerEdit, the
// enter / validate / post / revert cycle with its keys, the modified flags, and
// change events that a lock defers. Descendants supply the value
// representation (display text, display value, selection).
//
// TqxEditDataBinding is the link through which the value is read, committed
// and reverted; the base binding binds the editor to nothing and owns the
// defaults provider of the editor's properties.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "controls/editcore/container.h"
#include "controls/editcore/edit_properties.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_styles.h"
#include "framework/rtl/variant.h"

class TqxCustomEdit;
class TqxTimer;

// The editor's way into its inner window. GetHostedControl (of the container
// interface) gives the inner control itself.
class IqxCustomInnerEdit : public IqxContainerInnerControl {
public:
    // The inner window's default window procedure, bypassing the editor's handling.
    virtual LRESULT PassToDefaultWindowProc(UINT Msg, WPARAM WParam, LPARAM LParam) = 0;
    virtual void ReadValue(Variant& Value) = 0;
    virtual TNotifyEvent GetChangeHandler() = 0;
    virtual bool GetReadOnlyState() = 0;
    virtual void LockBoundsChanges(bool ALock) = 0;
    // Focus without selecting the content.
    virtual void FocusWithoutSelecting() = 0;
    virtual void WriteValue(const Variant& Value) = 0;
    virtual void SetParentControl(TWinControl* AParent) = 0;
    virtual void SetChangeHandler(const TNotifyEvent& Value) = 0;
    virtual void SetReadOnlyState(bool Value) = 0;
};

// An inner control that is not itself the inner edit but hands it out.
class IqxInnerEditProvider {
public:
    virtual ~IqxInnerEditProvider() = default;
    virtual IqxCustomInnerEdit* GetInnerEdit() = 0;
};

// A class of inner edit controls, created with the editor as owner.
using TqxInnerEditClass = TClassOf<TWinControl, TComponent*>;

// Holds back OnChange and OnEditValueChanged while locked and remembers which
// of them are due.
class TqxEditChangeEventsCatcher : public TObject {
    QV_CLASS(TqxEditChangeEventsCatcher, TObject)
public:
    explicit TqxEditChangeEventsCatcher(TqxCustomEdit* AEdit) : edit_(AEdit) {}

    bool IsLocked() const { return lockCount_ > 0; }
    // Unlocking the outermost lock with AInvokeChanges fires what is due.
    void Lock(bool ALock, bool AInvokeChanges = true);

    bool OnChangeEvent = false;
    bool OnEditValueChangedEvent = false;

private:
    TqxCustomEdit* edit_;
    Integer lockCount_ = 0;
};

// The base data binding: the stored value is the edit value itself, editing is
// always allowed and committing changes nothing outside the editor.
class TqxEditDataBinding : public TPersistent {
    QV_CLASS(TqxEditDataBinding, TPersistent)
public:
    explicit TqxEditDataBinding(TqxCustomEdit* AEdit);
    ~TqxEditDataBinding() override;

    TqxCustomEdit* Edit() const { return edit_; }
    IqxEditDefaultValuesProvider* GetProviderInterface() const;
    bool IsDataAvailable() const;

    virtual bool CanEditData() { return true; }
    virtual bool IsEditorModified();
    virtual void ReadStoredValue(Variant& V);
    virtual bool BeginDataEdit() { return true; }
    virtual void WriteDataValue(const Variant&) {}
    virtual void RefreshDisplayValue();
    // Called when the editor has been loaded, renamed or got its first parent.
    virtual void RefreshLink() {}

protected:
    TPersistent* GetOwner() override;

private:
    TqxCustomEdit* edit_;
    std::unique_ptr<TqxCustomEditDefaultValuesProvider> provider_;
};
using TqxEditDataBindingClass = TClassOf<TqxEditDataBinding, TqxCustomEdit*>;

using TqxEditEditingEvent = TEvent<void(TObject* Sender, bool& CanEdit)>;
using TqxEditAfterKeyDownEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;

class TqxCustomEdit : public TqxContainer, public IqxRepositoryItemWatcher, public IqxEditValidation {
    QV_CLASS(TqxCustomEdit, TqxContainer)
public:
    // An editor with base properties.
    explicit TqxCustomEdit(TComponent* AOwner);
    ~TqxCustomEdit() override;

    // Inner edits hand their focus changes and their keys to the editor first.
    void FocusChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;

    void SetName(const String& NewName) override;
    void SetParent(TWinControl* AParent) override;

    // The value.
    Variant EditValue() const { return editValue_; }
    void ChangeEditValue(const Variant& Value);
    virtual Variant GetEditValue() { return editValue_; }
    virtual void SetEditValue(const Variant& Value);
    virtual void Clear() { SetEditValue(Null); }

    // The modified flags.
    bool Modified() const { return modified_; }
    bool UserModified() const { return userModified_; }
    void SetModifiedFlag(bool V);
    void SetUserModifiedFlag(bool V);
    void PushModifiedFlags();
    void PopModifiedFlags();

    // The properties in use: the repository item's when one is set, else the own.
    TqxCustomEditProperties* GetActiveProperties();
    TqxCustomEditProperties* Properties() const { return properties_.get(); }
    TqxEditRepositoryItem* RepositoryItem() const { return repositoryItem_; }
    void SetRepositoryItem(TqxEditRepositoryItem* Value);
    TqxEditDataBinding* DataBinding() const { return dataBinding_.get(); }
    IqxCustomInnerEdit* InnerEdit() const { return innerEdit_; }

    // Change events and locks.
    void LockChangeEvents(bool ALock, bool AInvokeChanges = true);
    bool ChangeEventsLocked() const { return changeEventsCatcher_->IsLocked(); }
    void LockClick(bool ALock);
    void LockEditValueChanging(bool ALock);
    void HandleChange();
    void HandleEditValueChanged();

    // The value cycle.
    bool CheckEnteredValue(bool ARaiseException);
    void CommitEditValue(bool AValidateFirst);
    bool CanPostEditValue();
    bool DoEditing();
    bool IsDataBound();
    bool IsPaintingDataCopy();
    bool HasValidateHandler() override;
    // Fires OnValidate of the own properties, then of the repository item's.
    void DoOnValidate(Variant& DisplayValue, TCaption& ErrorText, bool& Error) override;
    void DoAfterKeyDown(Word& Key, TShiftState Shift);
    void DoInplacePost();
    void DoClosePopup(Integer AReason);
    void SetModifiedAndClick();
    bool UseMouseWheelNow(TShiftState Shift);
    bool RefreshContainer(bool AIsMouseEvent);

    bool AutoSize() const { return autoSize_; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool Validated() const { return validated_; }

    const TNotifyEvent& PropertiesEvents() const { return propertiesEvents_; }
    void SetPropertiesEvents(const TNotifyEvent& Value) { propertiesEvents_ = Value; }

    TqxEditAfterKeyDownEvent OnAfterKeyDown;
    TqxEditEditingEvent OnEditing;
    // Fired instead of the data binding when an in-place editor commits.
    TNotifyEvent OnInplacePost;

    // The repository item's listener.
    void ItemRemoved(TqxEditRepositoryItem* Sender) override;
    void ItemPropertiesChanged(TqxEditRepositoryItem* Sender) override;

    // Operations of the class, in their order.
    virtual void AdjustInnerEditPosition();
    virtual void EndCommit() { committing_ = false; }
    virtual void BeginCommit() { committing_ = true; }
    virtual bool IsAutoHeight() { return autoSize_ && !IsInplace(); }
    virtual bool IsAutoWidth();
    virtual bool IsValueChangingKey(Word, TShiftState) { return false; }
    virtual bool IsValueChangingChar(WideChar) { return false; }
    virtual bool IsEditable();
    virtual void InnerEditChanged(TObject* Sender);
    virtual bool ClickDefaultButton();
    virtual void DoButtonClick(Integer AButtonIndex);
    virtual void DoButtonDown(Integer) {}
    virtual void DoButtonUp(Integer) {}
    virtual void DoEditKeyDown(Word& Key, TShiftState Shift);
    virtual void DoEditKeyPress(WideChar& Key) { CanKeyPressModifyEdit(Key); }
    virtual void DoEditKeyUp(Word&, TShiftState) {}
    virtual void BeforeTabNavigation(TShiftState) {}
    virtual void DoChange();
    virtual void DoEditValueChanged();
    void GetDisplayText(String&) override {}
    // Gives the editor the focus back and selects its content; raises AErrorText when given.
    virtual void HandleValidationError(const String* AErrorText);
    virtual bool CanModify() { return true; }
    virtual void InternalSetDisplayValue(const Variant&) {}
    virtual void InternalSetEditValue(const Variant& Value);
    virtual void StoreValidatedDisplayValue(const Variant& ADisplayValue);
    virtual bool IsFocusedOrActive();
    virtual bool CanClickAtDesignTime() { return false; }
    virtual bool IsEditorKey(Word Key, TShiftState Shift);
    virtual bool IsEditValueStored() { return !editValue_.IsNull(); }
    virtual bool IsNativeBackground() { return false; }
    virtual bool IsTransparent() { return transparent_ && !IsInplace(); }
    virtual bool IsValidChar(WideChar AChar);
    virtual void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused);
    virtual void PropertiesChanged(TObject* Sender);
    virtual bool IsReadOnly();
    virtual void RepositoryItemAssigned() {}
    virtual void RepositoryItemAssigning() {}
    virtual void RevertEditValue();
    virtual bool TrySetDisplayText(const String&) { return false; }
    virtual void SetDisplayValue(const Variant&) {}
    virtual void SynchronizeDisplayValue() {}
    virtual void SynchronizeEditValue() {}
    virtual bool SynchronizeOnFocusChange() { return true; }
    virtual void UpdateDrawnValue() {}
    virtual bool CanKeyDownModifyEdit(Word& Key, TShiftState Shift);
    virtual bool CanKeyPressModifyEdit(WideChar& Key);
    virtual bool WantNavigationKeys() { return false; }
    virtual TqxCustomEditPropertiesClass GetPropertiesClass() const { return propertiesClass_; }
    virtual TqxInnerEditClass GetInnerEditClass() const { return innerEditClass_; }
    virtual TqxEditDataBindingClass GetDataBindingClass() const { return dataBindingClass_; }
    virtual bool InternalFocused() { return Focused(); }
    virtual bool IsChildWindow(HWND AWnd);
    virtual bool IsInnerEditShown() { return false; }
    virtual bool IsRepositoryItemAcceptable(TqxEditRepositoryItem* AItem);
    virtual void DisplayValueToEditValue(const Variant&, Variant&, bool) {}
    virtual void SelectAll() {}

    // Overridden operations of the container.
    TqxContainerStyleValues GetIgnoredStyleValues() const override;
    bool IsTransparentBackground() override { return IsNativeBackground() || IsTransparent(); }
    bool HandlesTabKey() override { return true; }
    void FocusInnerControl() override;
    bool IsInplace() const override { return inplace_; }

protected:
    // Descendants name their properties class, their inner-edit class (nil for
    // none) and their data-binding class (nil for the base binding); all are
    // needed while constructing. AIsInplace marks an editor a host embeds in a cell.
    TqxCustomEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                  TqxInnerEditClass AInnerEditClass = nullptr, TqxEditDataBindingClass ADataBindingClass = nullptr,
                  bool AIsInplace = false);

    // Creates the inner edit from GetInnerEditClass; nil when it names none.
    virtual IqxCustomInnerEdit* CreateInnerEdit();
    virtual void InitializeInnerEdit();

    bool IsInnerEditUnavailable();
    bool IsLoading() const { return ComponentState().Contains(csLoading); }
    bool UserAction() const { return userAction_; }
    void SetUserAction(bool Value) { userAction_ = Value; }
    // Set while DoEditing asks IsEditable.
    bool InEditableTest() const { return inEditableTest_; }
    // Between BeginCommit and EndCommit.
    bool Committing() const { return committing_; }
    // The value field alone: no display update, no events.
    void SetEditValueField(const Variant& Value) { editValue_ = Value; }

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ReadState(TReader* Reader) override;
    void CreateHandle() override;
    void DoEnter() override;
    void DoExit() override;
    void Click() override;

private:
    using TStyleAndViewInfoClasses = std::pair<TqxContainerStyleClass, TqxContainerViewInfoClass>;
    static TStyleAndViewInfoClasses StyleAndViewInfoClassesOf(TqxCustomEditPropertiesClass APropertiesClass);
    TqxCustomEdit(TComponent* AOwner, const TStyleAndViewInfoClasses& AClasses,
                  TqxCustomEditPropertiesClass APropertiesClass, TqxInnerEditClass AInnerEditClass,
                  TqxEditDataBindingClass ADataBindingClass, bool AIsInplace);
    void Initialize();
    void ProcessExit();
    bool OnChangeMayFire();
    bool OnEditValueChangedMayFire();
    // Fires an event of the properties with the in-place modified bracket.
    template <class F>
    void FireChangeEvent(F&& AFire);
    void AttachOwnProperties();
    void DetachOwnProperties();
    Integer DefaultButtonIndex();
    void ClickTimerTick(TObject* Sender);

    friend class TqxEditChangeEventsCatcher;
    friend class TqxEditDataBinding;

    bool autoSize_ = true;
    Integer capturedButtonIndex_ = -1;
    std::unique_ptr<TqxEditChangeEventsCatcher> changeEventsCatcher_;
    Integer clickLockCount_ = 0;
    TqxTimer* clickTimer_ = nullptr;  // owned as a component
    Integer editValueChangeLockCount_ = 0;
    bool focusedAndActive_ = false;
    IqxCustomInnerEdit* innerEdit_ = nullptr;
    bool validated_ = false;
    bool escHandled_ = false;
    bool firstParentPending_ = false;
    bool inplace_ = false;
    bool committing_ = false;
    bool userAction_ = false;
    bool modified_ = false;
    bool userModified_ = false;
    Variant prevEditValue_;
    std::vector<std::pair<bool, bool>> modifiedFlagsStack_;
    TNotifyEvent propertiesEvents_;
    bool refreshing_ = false;
    TqxEditRepositoryItem* repositoryItem_ = nullptr;
    bool transparent_ = false;
    bool refocusing_ = false;
    bool inEditableTest_ = false;
    std::unique_ptr<TqxEditDataBinding> dataBinding_;
    Variant editValue_;
    TqxCustomEditPropertiesClass propertiesClass_;
    TqxInnerEditClass innerEditClass_;
    TqxEditDataBindingClass dataBindingClass_;
    std::unique_ptr<TqxCustomEditProperties> properties_;
};
