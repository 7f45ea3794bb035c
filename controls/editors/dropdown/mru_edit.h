// TqxMRUEdit: a combo box that keeps the texts entered in it most recently
// used first: a confirmed text moves to the top of LookupItems (a new one is
// inserted there) and the list is cut to MaxItemCount. A second button, an
// ellipsis, fires OnButtonClick with its index 1.
#pragma once

#include "controls/editors/dropdown/combo_box.h"

class TqxCustomMRUEditProperties : public TqxCustomComboBoxProperties {
    QV_CLASS(TqxCustomMRUEditProperties, TqxCustomComboBoxProperties)
public:
    explicit TqxCustomMRUEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    // 0: no limit; negative values become 0.
    Integer MaxItemCount() const { return maxItemCount_; }
    void SetMaxItemCount(Integer Value);
    bool ShowEllipsis() const { return showEllipsis_; }
    void SetShowEllipsis(bool Value);

    // Deletes the last items while there are more than MaxItemCount.
    void TruncateItems();

    // Overrides.
    void CopyRuntimeDataTo(TqxCustomEditProperties* AProperties) override;
    TqxEditControlClass GetEditClass() const override;

private:
    Integer maxItemCount_ = 0;
    bool showEllipsis_ = true;
};

class TqxMRUEditProperties : public TqxCustomMRUEditProperties {
    QV_CLASS(TqxMRUEditProperties, TqxCustomMRUEditProperties)
public:
    explicit TqxMRUEditProperties(TPersistent* AOwner) : TqxCustomMRUEditProperties(AOwner) {}
};

class TqxCustomMRUEdit : public TqxCustomComboBox {
    QV_CLASS(TqxCustomMRUEdit, TqxCustomComboBox)
public:
    explicit TqxCustomMRUEdit(TComponent* AOwner);

    TqxCustomMRUEditProperties* ActiveProperties() {
        return static_cast<TqxCustomMRUEditProperties*>(GetActiveProperties());
    }

    // Operations of the class, in their order.
    // Moves AText to the top of the items, inserting it when new.
    virtual void AddItem(const String& AText);

    // Overrides.
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void StoreValidatedDisplayValue(const Variant& ADisplayValue) override;
    void LookupItemChanged(TObject* Sender) override;
    void DoButtonClick(Integer AButtonVisibleIndex) override;
    void PropertiesChanged(TObject* Sender) override;

protected:
    TqxCustomMRUEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

private:
    // Set while keys, the wheel or a double click step the current item.
    bool stepping_ = false;
};

class TqxMRUEdit : public TqxCustomMRUEdit {
    QV_CLASS(TqxMRUEdit, TqxCustomMRUEdit)
public:
    explicit TqxMRUEdit(TComponent* AOwner);

    TqxMRUEditProperties* Properties() const {
        return static_cast<TqxMRUEditProperties*>(TqxCustomMRUEdit::Properties());
    }
    TqxMRUEditProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxMRUEditProperties* Value) { TqxCustomMRUEdit::Properties()->Assign(Value); }
};
