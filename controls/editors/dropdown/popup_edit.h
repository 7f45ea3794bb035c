// TqxPopupEdit: a drop-down editor whose popup lends an application's control
// (a panel, a form, a grid) named by Properties.PopupControl. While the popup
// is open the control lives in the popup window filling its client area;
// closing, or destroying the editor while open, gives it back its parent,
// alignment, bounds, border style and visibility. The popup takes the focus
// and runs its own message loop. TqxCustomPopupEdit is also the base of the
// editors whose popup control is their own (calculator, calendar, memo).
#pragma once

#include "controls/editors/dropdown/drop_down_edit.h"

class TqxCustomPopupEditProperties : public TqxCustomDropDownEditProperties {
    QV_CLASS(TqxCustomPopupEditProperties, TqxCustomDropDownEditProperties)
public:
    explicit TqxCustomPopupEditProperties(TPersistent* AOwner);
    ~TqxCustomPopupEditProperties() override;

    void Assign(TPersistent* Source) override;

    // Not owned; forgotten when it is destroyed.
    TControl* PopupControl() const { return popupControl_; }
    void SetPopupControl(TControl* Value);

    // Overrides.
    void FreeNotification(TComponent* AComponent) override;
    TqxEditControlClass GetEditClass() const override;
    TqxCustomEditPopupWindowClass GetPopupWindowClass() const override;
    bool UseLookupListInPopup() override { return false; }
    bool PopupWindowCapturesFocus() override { return true; }

protected:
    // Descendants with an assigned-values class of their own pass it here.
    TqxCustomPopupEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);

private:
    TControl* popupControl_ = nullptr;
};

class TqxPopupEditProperties : public TqxCustomPopupEditProperties {
    QV_CLASS(TqxPopupEditProperties, TqxCustomPopupEditProperties)
public:
    explicit TqxPopupEditProperties(TPersistent* AOwner);
};

// The 3-D frame is always raised edges with a two-pixel band, client edge or not.
class TqxPopupEditPopupWindowViewInfo : public TqxCustomEditPopupWindowViewInfo {
    QV_CLASS(TqxPopupEditPopupWindowViewInfo, TqxCustomEditPopupWindowViewInfo)
public:
    void DrawBorderFrame(TqxCanvas* ACanvas, TRect& R) override;
};

class TqxPopupEditPopupWindow : public TqxCustomEditPopupWindow {
    QV_CLASS(TqxPopupEditPopupWindow, TqxCustomEditPopupWindow)
public:
    explicit TqxPopupEditPopupWindow(TControl* AOwnerControl);
};

class TqxCustomPopupEdit : public TqxCustomDropDownEdit {
    QV_CLASS(TqxCustomPopupEdit, TqxCustomDropDownEdit)
public:
    explicit TqxCustomPopupEdit(TComponent* AOwner);
    ~TqxCustomPopupEdit() override;

    TqxCustomPopupEditProperties* ActiveProperties() {
        return static_cast<TqxCustomPopupEditProperties*>(GetActiveProperties());
    }
    TqxCustomPopupEditProperties* Properties() const {
        return static_cast<TqxCustomPopupEditProperties*>(TqxCustomDropDownEdit::Properties());
    }

    // Operations of the class, in their order.
    // Closes the popup with AReason after the current message; the editor gets the focus back.
    virtual void HidePopup(TObject* Sender, TqxPopupCloseReason AReason);
    virtual void RestorePopupControl();
    virtual void SavePopupControlState();

    // Overrides.
    bool CanDropDown() override { return ActiveProperties()->PopupControl() != nullptr; }
    void DoInitPopup() override;
    TWinControl* GetPopupFocusedControl() override;
    void GetPopupContentSize(TSize& ASize) override;
    void PopupWindowClosed(TObject* Sender) override;
    void SetPopupContentBounds(const TRect& R) override;
    void PreparePopupWindow() override;

protected:
    TqxCustomPopupEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The control lent to the popup now; nil while nothing is lent.
    TControl* lent_ = nullptr;
    TAlign savedAlign_ = alNone;
    TFormBorderStyle savedBorderStyle_ = bsNone;
    TRect savedBounds_;
    TWinControl* savedParent_ = nullptr;
    bool savedVisible_ = false;
};

class TqxPopupEdit : public TqxCustomPopupEdit {
    QV_CLASS(TqxPopupEdit, TqxCustomPopupEdit)
public:
    explicit TqxPopupEdit(TComponent* AOwner);

    TqxPopupEditProperties* Properties() const {
        return static_cast<TqxPopupEditProperties*>(TqxCustomPopupEdit::Properties());
    }
    TqxPopupEditProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxPopupEditProperties* Value) { TqxCustomPopupEdit::Properties()->Assign(Value); }
};
