// The combo box's list and its sizing: TqxComboBoxLookupData sizes the list by
// DropDownRows, item heights, the widest item and the scroll bars, and snaps a
// size the user drags to whole rows; TqxComboBoxPopupWindow sizes the popup
// around it; the list boxes measure and draw rows through the combo box's
// events and close the popup on a click on a row.
#pragma once

#include "controls/editcore/lookup_data.h"
#include "controls/editors/dropdown/edit_popup_window.h"

class TqxCustomComboBox;

class TqxComboBoxPopupWindow : public TqxCustomEditPopupWindow {
    QV_CLASS(TqxComboBoxPopupWindow, TqxCustomEditPopupWindow)
public:
    explicit TqxComboBoxPopupWindow(TControl* AOwnerControl) : TqxCustomEditPopupWindow(AOwnerControl) {}

    void FitToChildren() override;
};

class TqxCustomComboBoxListBox : public TqxCustomEditListBox {
    QV_CLASS(TqxCustomComboBoxListBox, TqxCustomEditListBox)
public:
    explicit TqxCustomComboBoxListBox(TComponent* AOwner);

    // The combo box of the popup the list is in; nil when there is none.
    TqxCustomComboBox* ComboBox();

    bool DoDrawItem(Integer AIndex, const TRect& ARect, TOwnerDrawState AState) override;
    void GetItemText(Integer AIndex, String& AText) override;
    void ApplyItemStyle() override;
    // The rows' own heights added up.
    Integer GetHeight(Integer ARowCount, Integer AMaxHeight) override;

protected:
    void MeasureItem(Integer Index, Integer& Height) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
};

class TqxComboBoxListBox : public TqxCustomComboBoxListBox {
    QV_CLASS(TqxComboBoxListBox, TqxCustomComboBoxListBox)
public:
    explicit TqxComboBoxListBox(TComponent* AOwner) : TqxCustomComboBoxListBox(AOwner) {}

    // ItemHeight of the properties when positive, else "Wg"; then OnMeasureItem for a row.
    Integer GetItemHeight(Integer AIndex) override;
    void ApplyItemStyle() override;
    // A row chosen by keys or code is not replaced by the row under a resting pointer.
    void SetItemIndex(Integer Value) override;

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Resize() override;
};

class TqxComboBoxLookupData : public TqxCustomTextEditLookupData {
    QV_CLASS(TqxComboBoxLookupData, TqxCustomTextEditLookupData)
public:
    explicit TqxComboBoxLookupData(TPersistent* AOwner) : TqxCustomTextEditLookupData(AOwner) {}

    TqxCustomEditListBoxClass GetListBoxClass() const override {
        return TqxCustomEditListBoxClass::Of<TqxComboBoxListBox>();
    }
    void CalculateListSize(Integer AMaxHeight, Integer AMaxWidth, TSize& ASize) override;
    // Snaps a dragged size to whole rows; always True.
    bool AdjustListSize(TSize& ASize, Integer AMaxHeight) override;
    void PrepareList(TqxCustomPopupWindow* AOwner) override;
};
