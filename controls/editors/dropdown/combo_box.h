// TqxComboBox: the combo box editor, a drop-down editor whose popup lists its
// Items. The list style decides how the text relates to the items: free text
// (lsEditList), text that must begin an item (lsEditFixedList) or always one
// of the items (lsFixedList). Owner drawing of the rows, and of a fixed list's
// text, goes through OnDrawItem and OnMeasureItem. The list box and the sizing
// of list and popup are in combo_list.h.
#pragma once

#include "controls/editors/dropdown/drop_down_edit.h"
#include "framework/vcl/owner_draw.h"

class TqxCustomComboBox;

QV_ENUM(TqxEditDropDownListStyle, lsEditFixedList, lsEditList, lsFixedList)

using TqxEditDrawItemEvent = TEvent<void(TqxCustomComboBox* AControl, TqxCanvas* ACanvas, Integer AIndex,
                                         const TRect& ARect, TOwnerDrawState AState)>;
using TqxEditMeasureItemEvent =
    TEvent<void(TqxCustomComboBox* AControl, Integer AIndex, TqxCanvas* ACanvas, Integer& AHeight)>;

class TqxCustomComboBoxProperties : public TqxCustomDropDownEditProperties {
    QV_CLASS(TqxCustomComboBoxProperties, TqxCustomDropDownEditProperties)
public:
    explicit TqxCustomComboBoxProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    TqxEditDropDownListStyle DropDownListStyle() const { return dropDownListStyle_; }
    void SetDropDownListStyle(TqxEditDropDownListStyle Value);
    // Rows the list shows before it scrolls; values below 1 are ignored.
    Integer DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(Integer Value);
    // Fixed row height; 0 or less: the height of "Wg" in the list's font.
    Integer ItemHeight() const { return itemHeight_; }
    void SetItemHeight(Integer Value);
    // A double click on the closed editor steps to the next item, round.
    bool Revertable() const { return revertable_; }
    void SetRevertable(bool Value) { revertable_ = Value; }

    // The items: the lookup items under their combo box names.
    TStringList* Items() const { return LookupItems(); }
    TStringList* GetItems() const { return Items(); }
    void SetItems(TStringList* Value) { SetLookupItems(Value); }
    bool Sorted() const { return LookupItemsSorted(); }
    void SetSorted(bool Value) { SetLookupItemsSorted(Value); }
    bool DropDownAutoWidth() const { return PopupAutoSize(); }
    void SetDropDownAutoWidth(bool Value) { SetPopupAutoSize(Value); }
    bool DropDownSizeable() const { return PopupSizeable(); }
    void SetDropDownSizeable(bool Value) { SetPopupSizeable(Value); }
    Integer DropDownWidth() const { return PopupWidth(); }
    void SetDropDownWidth(Integer Value) { SetPopupWidth(Value); }

    // Overrides.
    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    TClass GetLookupDataClass() const override;
    TqxCustomEditPopupWindowClass GetPopupWindowClass() const override;
    bool UseLookupData() override { return true; }
    Integer GetDropDownRowCount() override { return dropDownRows_; }
    bool DropDownOnClick() override { return dropDownListStyle_ == lsFixedList; }
    Byte GetTextEditingMode() override;

    TqxEditDrawItemEvent OnDrawItem;
    TqxEditMeasureItemEvent OnMeasureItem;

private:
    TqxEditDropDownListStyle dropDownListStyle_ = lsEditList;
    Integer dropDownRows_ = 8;
    Integer itemHeight_ = 0;
    bool revertable_ = false;
};

class TqxComboBoxProperties : public TqxCustomComboBoxProperties {
    QV_CLASS(TqxComboBoxProperties, TqxCustomComboBoxProperties)
public:
    explicit TqxComboBoxProperties(TPersistent* AOwner) : TqxCustomComboBoxProperties(AOwner) {}
};

// The inner edit: a left button release raises no Click.
class TqxCustomComboBoxInnerEdit : public TqxCustomDropDownInnerEdit {
    QV_CLASS(TqxCustomComboBoxInnerEdit, TqxCustomDropDownInnerEdit)
public:
    explicit TqxCustomComboBoxInnerEdit(TComponent* AOwner) : TqxCustomDropDownInnerEdit(AOwner) {}

protected:
    void Dispatch(TMessage& Message) override;
};

class TqxCustomComboBoxViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxCustomComboBoxViewInfo, TqxCustomTextEditViewInfo)
public:
    TqxCustomComboBoxViewInfo();

    // The item drawn through OnDrawItem in place of the text; -1 none.
    Integer OwnerDrawnItemIndex = -1;
    // The combo box drawn through; nil when painting without an editor.
    TqxCustomComboBox* ComboBox = nullptr;

    // Operations of the class, in their order.
    virtual void DrawOwnerDrawnText(TqxCanvas* ACanvas, const TRect& R);

private:
    void CustomDraw(TObject* AData, TqxCanvas* ACanvas, const TRect& R);
};

class TqxCustomComboBoxViewData : public TqxCustomDropDownEditViewData {
    QV_CLASS(TqxCustomComboBoxViewData, TqxCustomDropDownEditViewData)
public:
    using TqxCustomDropDownEditViewData::TqxCustomDropDownEditViewData;

    bool HasComboBoxLook() override { return true; }
    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
};

class TqxCustomComboBox : public TqxCustomDropDownEdit {
    QV_CLASS(TqxCustomComboBox, TqxCustomDropDownEdit)
public:
    explicit TqxCustomComboBox(TComponent* AOwner);

    TqxCustomComboBoxProperties* ActiveProperties() {
        return static_cast<TqxCustomComboBoxProperties*>(GetActiveProperties());
    }
    TqxCustomComboBoxProperties* Properties() const {
        return static_cast<TqxCustomComboBoxProperties*>(TqxCustomDropDownEdit::Properties());
    }

    // The next opening sizes the list by its rows again.
    void ResetPopupHeight();
    void DoDrawItem(TqxCanvas* ACanvas, Integer AIndex, const TRect& ARect, TOwnerDrawState AState);
    void DoMeasureItem(Integer AIndex, TqxCanvas* ACanvas, Integer& AHeight);
    bool IsOwnerDrawnItems();
    bool IsOwnerMeasuredItems();

    // Overrides.
    bool CanDropDown() override;
    void Activate(TqxCustomEditData*& AEditData) override;
    void InnerEditChanged(TObject* Sender) override;
    void GetPopupContentSize(TSize& ASize) override;
    void SetupPopupWindow() override;
    void PopupWindowShowed(TObject* Sender) override;

protected:
    TqxCustomComboBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void DblClick() override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;

private:
    void InitializeComboBox();
};

class TqxComboBox : public TqxCustomComboBox {
    QV_CLASS(TqxComboBox, TqxCustomComboBox)
public:
    explicit TqxComboBox(TComponent* AOwner);

    TqxComboBoxProperties* Properties() const {
        return static_cast<TqxComboBoxProperties*>(TqxCustomComboBox::Properties());
    }
    TqxComboBoxProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxComboBoxProperties* Value) { TqxCustomComboBox::Properties()->Assign(Value); }
};
