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
#include "controls/editcore/edit_view_info.h"
#include "framework/rtl/variant.h"

class TBasicAction;
class TqxCustomEdit;
class TqxFreeNotificator;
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

using TqxCustomEditDefaultValuesProviderClass = TClassOf<TqxCustomEditDefaultValuesProvider, TPersistent*>;

// The base data binding: the stored value is the edit value itself, editing is
// always allowed and committing changes nothing outside the editor.
class TqxEditDataBinding : public TPersistent {
    QV_CLASS(TqxEditDataBinding, TPersistent)
public:
    explicit TqxEditDataBinding(TqxCustomEdit* AEdit);
    ~TqxEditDataBinding() override;

    TqxCustomEdit* Edit() const { return edit_; }
    TqxCustomEditDefaultValuesProvider* Provider() const { return provider_.get(); }
    IqxEditDefaultValuesProvider* GetProviderInterface() const;
    bool IsDataAvailable() const;

    virtual bool CanEditData() { return true; }
    // The provider's defaults changed (a bound field changed, for one).
    virtual void ProviderDefaultsChanged();
    virtual void ReadDisplayText(Variant& V);
    virtual bool IsEditorModified();
    virtual void ReadStoredValue(Variant& V);
    virtual void RestoreEditorValue();
    virtual void WriteDisplayValue(const Variant& V);
    virtual bool BeginDataEdit() { return true; }
    virtual void WriteDataValue(const Variant&) {}
    // Whether a text editor may clamp a value to its bounds.
    virtual bool AllowsValueCorrection();
    virtual bool ExecuteDataAction(TBasicAction*) { return false; }
    virtual TqxCustomEditDefaultValuesProviderClass GetProviderClass() const { return providerClass_; }
    virtual bool UpdateDataAction(TBasicAction*) { return false; }
    virtual void RefreshDisplayValue();
    // Called when the editor has been loaded, renamed or got its first parent.
    virtual void RefreshLink() {}

protected:
    // Descendant bindings name their provider class here (it is needed while constructing).
    TqxEditDataBinding(TqxCustomEdit* AEdit, TqxCustomEditDefaultValuesProviderClass AProviderClass);
    TPersistent* GetOwner() override;

private:
    TqxCustomEdit* edit_;
    TqxCustomEditDefaultValuesProviderClass providerClass_;
    std::unique_ptr<TqxCustomEditDefaultValuesProvider> provider_;
};
using TqxEditDataBindingClass = TClassOf<TqxEditDataBinding, TqxCustomEdit*>;

// Per-editor data that a host keeps between in-place activations of the editor
// and frees itself; it forgets an editor that is destroyed.
class TqxCustomEditData : public TObject {
    QV_CLASS(TqxCustomEditData, TObject)
public:
    explicit TqxCustomEditData(TqxCustomEdit* AEdit);
    ~TqxCustomEditData() override;

    TqxCustomEdit* Edit() const { return edit_; }
    // The data still needs the editor's InitializeEditData.
    bool Fresh() const { return fresh_; }

private:
    friend class TqxCustomEdit;
    void EditFreed(TComponent* AComponent);

    bool fresh_ = true;
    TqxCustomEdit* edit_;
    std::unique_ptr<TqxFreeNotificator> freeNotificator_;
};
using TqxCustomEditDataClass = TClassOf<TqxCustomEditData, TqxCustomEdit*>;

using TqxEditEditingEvent = TEvent<void(TObject* Sender, bool& CanEdit)>;
using TqxEditAfterKeyDownEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;

class TqxCustomEdit : public TqxContainer,
                      public IqxRepositoryItemWatcher,
                      public IqxEditValidation,
                      public IqxEditLink {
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
    // Forgets an OnEditValueChanged held by the change-events lock (a held OnChange stays).
    void DropPendingEditValueChanged();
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
    // Whether a wheel turn may step the value: only over the focused editor,
    // and in place only when the wheel is enabled or Ctrl is held.
    bool UseMouseWheelNow(TShiftState Shift);
    bool RefreshContainer(bool AIsMouseEvent);

    bool AutoSize() const { return autoSize_; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);

    // Display refresh, buttons and auto size.
    // Recalculates the view info and repaints what changed; False when nothing ran
    // (no window, destroying, or a refresh already running) or a mouse event changed nothing.
    bool RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) override;
    void CalculateEditViewInfo(const TPoint& P, Integer AButton, bool AIsMouseEvent, TShiftState AShift);
    void CalculateViewInfoAtCursor();
    // The visible index of the edit button at P (client coordinates), or -1.
    Integer GetButtonIndexAt(const TPoint& P);
    void CalculateAutoSize(Integer& AWidth, Integer& AHeight);
    // The height after auto size (the window is created first when it can be).
    Integer GetHeight();
    void SetHeight(Integer Value);
    void AdjustInnerControl() override;
    void GetBorderExtent(TRect& R) override;
    Integer CapturedButtonIndex() const { return capturedButtonIndex_; }
    bool ClickTimerRunning() const;

    // The container's styles and view info as the editor's types.
    TqxEditStyle* GetStyle() const;
    void SetStyle(TqxEditStyle* Value);
    TqxEditStyle* GetStyleDisabled() const;
    void SetStyleDisabled(TqxEditStyle* Value);
    TqxEditStyle* GetStyleFocused() const;
    void SetStyleFocused(TqxEditStyle* Value);
    TqxEditStyle* GetStyleHot() const;
    void SetStyleHot(TqxEditStyle* Value);
    TqxEditStyle* ActiveStyle();
    TqxCustomEditViewInfo* GetViewInfo() const;

    // In-place activation: a host puts the editor over a cell and starts editing.
    // AEditData is the host's; a fresh one is created when nil and the editor names a class.
    virtual void Activate(TqxCustomEditData*& AEditData);
    // Activates, then delivers Key to the editor once (unless CanSendActivationKey refuses it).
    virtual void ActivateByKey(WideChar Key, TqxCustomEditData*& AEditData);
    // Activates and repeats the press at (X, Y), given in the parent's client coordinates.
    virtual void ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData);
    // Validates the entry (raising its error text) and ends editing.
    virtual bool Deactivate();
    // Initializes AEditData when it is the current, fresh edit data.
    void ApplyEditData(TqxCustomEditData* AEditData);
    TqxCustomEditData* EditData() const { return editData_; }

    // Clipboard commands; the editors that hold text implement them.
    virtual void CopyToClipboard() {}
    virtual void CutToClipboard() {}
    virtual void PasteFromClipboard() {}

    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    void GetTabOrderList(std::vector<TWinControl*>& List) override;

    // The editor as its view data sees it.
    TqxCustomEdit* LinkedEdit() override { return this; }
    TqxContainer* LinkedContainer() override { return this; }
    Integer LinkedCapturedButtonIndex() override { return capturedButtonIndex_; }
    bool LinkedInternalFocused() override { return InternalFocused(); }
    bool LinkedPaintingDataCopy() override { return IsPaintingDataCopy(); }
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
    virtual TqxCustomEditViewData* CreateViewData();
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
    // What auto size fits the editor to.
    virtual TqxEditSizeProperties GetEditSizeProperties();
    void GetDisplayText(String&) override {}
    // Nil: the editor keeps no data between in-place activations.
    virtual TqxCustomEditDataClass GetEditDataClass() const { return nullptr; }
    virtual void InitializeEditData() {}
    virtual void InitializeViewData(TqxCustomEditViewData* AViewData);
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
    virtual void PaintCopyFromDataBinding();
    virtual void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused);
    // Fires the button events for what changed against APrevViewInfo.
    virtual void ProcessViewInfoChanges(TqxCustomEditViewInfo* APrevViewInfo, bool AIsMouseDownUpEvent);
    virtual void PropertiesChanged(TObject* Sender);
    virtual bool IsReadOnly();
    virtual void RepositoryItemAssigned() {}
    virtual void RepositoryItemAssigning() {}
    virtual void RevertEditValue();
    virtual bool CanSendActivationKey(WideChar) { return true; }
    virtual bool TrySetDisplayText(const String&) { return false; }
    virtual void SetAutoSize(bool Value);
    virtual void SetDisplayValue(const Variant&) {}
    virtual void SynchronizeDisplayValue() {}
    virtual void SynchronizeEditValue() {}
    virtual bool SynchronizeOnFocusChange() { return true; }
    virtual void UpdateDrawnValue() {}
    virtual bool CanKeyDownModifyEdit(Word& Key, TShiftState Shift);
    virtual bool CanKeyPressModifyEdit(WideChar& Key);
    virtual bool WantNavigationKeys() { return false; }
    // The inner window's procedure is replaced while an activation key is delivered;
    // InnerEditHookWndProc sees each message and passes it to the saved procedure.
    virtual void InnerEditHookWndProc(TMessage& Message);
    virtual void HookInnerEditWndProc();
    virtual void UnhookInnerEditWndProc();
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
    // The content parameters remembered at construction.
    const TqxEditContentParams& RememberedContentParams() const { return contentParams_; }
    // The value field alone: no display update, no events.
    void SetEditValueField(const Variant& Value) { editValue_ = Value; }

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ReadState(TReader* Reader) override;
    void CreateHandle() override;
    bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
    void DefineProperties(TFiler* Filer) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    void RequestAlign() override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void CMDialogChar(TWMKey& Message) override;
    void CMShowingChanged(TMessage& Message) override;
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
    // The visible index of the first default button of the view info; -1 when none.
    Integer DefaultButtonIndex();
    void ClickTimerTick(TObject* Sender);
    void WMClipboardCommand(TMessage& Message);
    void ReadHeight(TReader* Reader);
    void WriteHeight(TWriter* Writer);
    void ReadWidth(TReader* Reader);
    void WriteWidth(TWriter* Writer);

    friend class TqxEditChangeEventsCatcher;
    friend class TqxEditDataBinding;
    friend class TqxCustomEditData;

    bool autoSize_ = true;
    Integer capturedButtonIndex_ = -1;
    std::unique_ptr<TqxEditChangeEventsCatcher> changeEventsCatcher_;
    Integer clickLockCount_ = 0;
    std::unique_ptr<TqxTimer> clickTimer_;
    TqxCustomEditData* editData_ = nullptr;  // the host's
    Integer editValueChangeLockCount_ = 0;
    bool focusedAndActive_ = false;
    IqxCustomInnerEdit* innerEdit_ = nullptr;
    // A window-procedure instance, freed with its holder.
    class TWndProcInstance {
    public:
        explicit TWndProcInstance(WNDPROC AProc) : proc_(AProc) {}
        ~TWndProcInstance();
        TWndProcInstance(const TWndProcInstance&) = delete;
        TWndProcInstance& operator=(const TWndProcInstance&) = delete;
        WNDPROC Proc() const { return proc_; }

    private:
        WNDPROC proc_;
    };
    WNDPROC innerEditSavedWndProc_ = nullptr;
    std::unique_ptr<TWndProcInstance> innerEditHookInstance_;
    TqxEditContentParams contentParams_;
    bool contentParamsRemembered_ = false;
    bool validated_ = false;
    bool escHandled_ = false;
    bool firstParentPending_ = false;
    bool inplace_ = false;
    bool committing_ = false;
    bool userAction_ = false;
    bool modified_ = false;
    bool userModified_ = false;
    // The value last accepted: set from code, accepted by the check, or shown on entering.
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
    bool suppressNonClientSize_ = false;
    bool creatingHandleForHeight_ = false;
};
