// The lookup editor base: a combo box whose drop-down is a multi-column list
// control over its own data controller. The value is a record's key, the text
// that record's list column. TqxCustomLookupEditLookupData searches, filters
// and steps through the list's records for the editor; the properties' virtual
// operations supply the list control and its data controller, which
// descendants provide (the database lookup editor, the lookup combo box).
#pragma once

#include "controls/data/controller/data_controller.h"
#include "controls/editors/dropdown/combo_box.h"

class TFont;
class TqxCustomLookupEdit;
class TqxLookAndFeel;

// The list's close request: Accept when a row was chosen.
using TqxLookupListCloseEvent = TEvent<void(TObject* Sender, bool Accept)>;

class TqxCustomLookupEditProperties : public TqxCustomComboBoxProperties {
    QV_CLASS(TqxCustomLookupEditProperties, TqxCustomComboBoxProperties)
public:
    explicit TqxCustomLookupEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    bool IncrementalFiltering() const { return incrementalFiltering_; }
    void SetIncrementalFiltering(bool Value);
    Integer ListFieldIndex() { return GetListFieldIndex(); }
    void SetListFieldIndex(Integer Value) { SetListFieldIndexValue(Value); }
    // The popup settings under the lookup editors' names.
    bool DropDownAutoSize() const { return PopupAutoSize(); }
    // Stored without a change notification.
    void SetDropDownAutoSize(bool Value) { SetPopupAutoSize(Value); }
    Integer DropDownHeight() const { return PopupHeight(); }
    void SetDropDownHeight(Integer Value) { SetPopupHeight(Value); }

    Integer LookupDataLockCount() const { return lookupDataLockCount_; }
    void LockLookupData() { ++lookupDataLockCount_; }
    void UnlockLookupData() { --lookupDataLockCount_; }

    // Operations of the class, in their order.
    virtual TWinControl* GetListActiveControl() { return GetListControl(); }
    virtual bool CanSnapListHeight() { return true; }
    virtual Integer GetListColumnCount() { return 0; }
    virtual TWinControl* GetListControl() { return nullptr; }
    virtual TqxCustomDataController* GetListDataController() { return nullptr; }
    virtual Integer GetListWidth() { return 0; }
    virtual Integer SnapListHeight(Integer AHeight) { return AHeight; }
    virtual Integer GetListRowsHeight(Integer) { return 0; }
    // P in list client coordinates.
    virtual bool ListHitTest(const TPoint&) { return false; }
    virtual void ListClosed() {}
    virtual void ListTextTyped(const String&) {}
    virtual void SetListEvents(const TNotifyEvent&, const TqxLookupListCloseEvent&, const TNotifyEvent&) {}
    virtual void BeforeListStyled() {}
    virtual void StyleList(TqxLookAndFeel*, TColor, TFont*) {}
    virtual void EnterListPopupMode() {}
    virtual void MakeListFocusedRowVisible() {}
    virtual void LeaveListPopupMode() {}
    virtual void StopListening();
    // The record whose text of the item equals AText (or, with APartial, starts
    // with it, case ignored), searched from the first row without wrapping; -1 none.
    virtual Integer FindByText(Integer AItemIndex, const String& AText, bool APartial);
    virtual Integer GetListFieldIndex() { return listFieldIndex_; }
    virtual String GetDisplayTextByKey(const Variant&) { return String(); }
    virtual bool GetIncrementalFiltering() { return incrementalFiltering_; }
    // The column searched and shown: the list field index within the columns, -1 without columns.
    virtual Integer GetListItemIndex();
    virtual Variant GetNullKey() { return Null; }
    virtual void DataControllerDataChanged(TObject* Sender);
    virtual void StartListening();
    virtual bool IsLookupDataLocked() { return lookupDataLockCount_ > 0; }
    virtual bool IsDataChangeLocked();
    virtual bool IsKeyListField() { return false; }
    virtual void LockDataChange();
    virtual void SetListFieldIndexValue(Integer Value);
    virtual void UnlockDataChange();
    virtual void DetachListControl();
    virtual bool IsDefinedByLookup() { return IsBoundToLookupField(); }
    virtual bool IsBoundToLookupField() { return false; }
    // The key of a list record and the record of a key (the record index here).
    virtual Variant GetKeyByRecordIndex(Integer ARecordIndex);
    virtual Integer GetRecordIndexByKey(const Variant& AKey);

    // The column count shrank below the list field index.
    void ListColumnsChanged();

    // Overrides.
    Word GetCapabilityFlags() override;
    Byte GetDataValueKind(bool AEditFocused) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    bool IsEditValueValid(Variant&) override { return true; }
    Byte GetDisplayFormatOptions() override { return 0; }
    bool IsLookupItemText(const String& AText) override;
    bool IsPopupKey(Word Key, TShiftState Shift) override;
    TClass GetLookupDataClass() const override;
    TqxEditControlClass GetEditClass() const override;

private:
    bool incrementalFiltering_ = true;
    Integer listFieldIndex_ = 0;
    Integer lookupDataLockCount_ = 0;
    bool inDataChanged_ = false;
};

class TqxCustomLookupEditLookupData : public TqxInterfacedPersistent, public IqxTextEditLookupData {
    QV_CLASS(TqxCustomLookupEditLookupData, TqxInterfacedPersistent)
public:
    // AOwner: the lookup editor.
    explicit TqxCustomLookupEditLookupData(TPersistent* AOwner);

    Variant CurrentKey() const { return currentKey_; }
    // Stores the key, moves the list to it and shows its row.
    void SetCurrentKey(const Variant& AKey);
    bool Visible() const { return visible_; }
    // The owner seen as a lookup editor: the lookup data is made while the
    // editor's base class is being constructed, so this is not cached.
    TqxCustomLookupEdit* Edit() const;
    TqxCustomLookupEditProperties* ActiveProperties();
    TqxCustomDataController* DataController();

    // Operations of the class, in their order.
    // Focuses the record of CurrentKey.
    virtual void MoveListToCurrentKey();
    virtual Variant GetKeyOfRecord(Integer ARecordIndex);

    // IqxTextEditLookupData
    bool AdjustListSize(TSize& ASize, Integer AMaxHeight) override;
    // The popup closed.
    void ResetListSelection() override;
    void EditorDestroying() override;
    void BeforeDropDown() override;
    void SyncListWithTypedText(const String& AText) override;
    bool IsItemText(const String& AText) override;
    TWinControl* GetListControl() override;
    void GetCurrentItemValue(Variant& Value) override { Value = currentKey_; }
    void GetItemTextOfKey(const Variant& AKey, String& AText) override;
    TNotifyEvent GetOnCurrentKeyChanged() override { return onCurrentKeyChanged_; }
    TNotifyEvent GetOnSelectItem() override { return onSelectItem_; }
    void CalculateListSize(Integer AMaxHeight, Integer AMaxWidth, TSize& ASize) override;
    void StepCurrentItem(TqxLookupStepDirection ADirection, bool AWrap) override;
    void PrepareList(TqxCustomPopupWindow* AOwner) override;
    bool HasNoItems() override;
    bool IsMouseOverList(const TPoint& P) override;
    bool FindItemByPrefix(String& AText, String& ATail, bool AFromCurrent) override;
    void SetListBounds(const TRect& R) override;
    void ListItemsChanged() override {}
    void SelectListItem() override;
    void MakeItemCurrent(const Variant& AKey) override { SetCurrentKey(AKey); }
    void SetOnCurrentKeyChanged(const TNotifyEvent& Value) override { onCurrentKeyChanged_ = Value; }
    void SetOnSelectItem(const TNotifyEvent& Value) override { onSelectItem_ = Value; }
    void SyncSelection() override;

private:
    void MakeRecordCurrent(Integer ARecordIndex);
    void SyncListWithEditText();
    void AdjustPopupHeightToRows();
    void ListCloseRequest(TObject* Sender, bool Accept);
    void ListItemChosen(TObject*) { SelectListItem(); }
    void ListNotification(TObject*) {}
    Integer RowCount();

    Variant currentKey_ = Null;
    bool visible_ = false;
    TNotifyEvent onCurrentKeyChanged_;
    TNotifyEvent onSelectItem_;
};

class TqxCustomLookupEdit : public TqxCustomComboBox {
    QV_CLASS(TqxCustomLookupEdit, TqxCustomComboBox)
public:
    explicit TqxCustomLookupEdit(TComponent* AOwner);
    ~TqxCustomLookupEdit() override;

    TqxCustomLookupEditProperties* ActiveProperties() {
        return static_cast<TqxCustomLookupEditProperties*>(GetActiveProperties());
    }
    TqxCustomLookupEditLookupData* LookupData() const;

    // Overrides.
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    void DropDown() override;
    void SynchronizeDisplayValue() override;
    bool IsStandaloneValue() override { return false; }
    void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) override { AEditValue = AKey; }
    Integer LookupKeyToItemIndex(const Variant& AKey) override;
    void ItemIndexToLookupKey(Integer AIndex, Variant& AKey) override;
    void BeginCommit() override;
    void EndCommit() override;
    TWinControl* PopupKeysTarget() override;
    void RepositoryItemAssigning() override;

protected:
    TqxCustomLookupEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);
    void BeforeDestruction() override;

private:
    void InitializeLookupEdit();
};
