// TqxRadioGroup: a captioned group of radio buttons, one child button window
// per item, laid out in columns. Its edit value is the Value of the checked
// item, or that item's Caption when it has no value, or DefaultValue when no
// item is checked; ItemIndex is the checked item. Each button is a
// TqxCustomRadioGroupButton, a radio button that leaves its look and its
// editing rules to the group. Painted without the child windows (in place,
// or as a data copy), the view info draws the glyphs and captions itself.
#pragma once

#include "controls/editors/checkradio/button_group.h"
#include "controls/editors/checkradio/radio_button.h"

class TqxRadioGroupItem : public TqxButtonGroupItem {
    QV_CLASS(TqxRadioGroupItem, TqxButtonGroupItem)
public:
    explicit TqxRadioGroupItem(TCollection* Collection) : TqxButtonGroupItem(Collection) {}

    void Assign(TPersistent* Source) override;

    const Variant& Value() const { return value_; }
    // An exactly equal value (type included) changes nothing.
    void SetValue(const Variant& Value);
    bool IsValueStored() const { return !value_.IsNull(); }

private:
    Variant value_ = Null;
};

class TqxRadioGroupItems : public TqxButtonGroupItems {
    QV_CLASS(TqxRadioGroupItems, TqxButtonGroupItems)
public:
    using TqxButtonGroupItems::TqxButtonGroupItems;

    TqxRadioGroupItem* GetItem(int Index) const { return static_cast<TqxRadioGroupItem*>(Items(Index)); }
    TqxRadioGroupItem* Add() { return static_cast<TqxRadioGroupItem*>(TCollection::Add()); }
};

class TqxCustomRadioGroupProperties : public TqxCustomButtonGroupProperties {
    QV_CLASS(TqxCustomRadioGroupProperties, TqxCustomButtonGroupProperties)
public:
    explicit TqxCustomRadioGroupProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    const String& DefaultCaption() const { return defaultCaption_; }
    void SetDefaultCaption(const String& Value);
    bool IsDefaultCaptionStored() const;
    const Variant& DefaultValue() const { return defaultValue_; }
    void SetDefaultValue(const Variant& Value);
    bool IsDefaultValueStored() const { return !defaultValue_.IsNull(); }
    TqxRadioGroupItems* GetItems() const { return static_cast<TqxRadioGroupItems*>(Items()); }
    void SetRadioItems(TqxRadioGroupItems* Value) { SetItems(Value); }

    // The first item the value maps to: by caption text for an item without a
    // value, else by value (Booleans compared as text); -1 when none.
    Integer GetRadioGroupItemIndex(const Variant& Value) const;

    // Overrides.
    TqxButtonGroupItems* CreateItems() const override;
    Integer GetColumnCount() const override;
    bool AreChangeEventsSeparate() const override { return true; }
    bool CanCompareEditValue() const override { return true; }
    bool CanResetEditValue() override { return true; }
    bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    Word GetCapabilityFlags() override;
    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;

private:
    String defaultCaption_;
    Variant defaultValue_ = Null;
};

class TqxRadioGroupProperties : public TqxCustomRadioGroupProperties {
    QV_CLASS(TqxRadioGroupProperties, TqxCustomRadioGroupProperties)
public:
    explicit TqxRadioGroupProperties(TPersistent* AOwner) : TqxCustomRadioGroupProperties(AOwner) {}
};

class TqxCustomRadioGroupViewInfo : public TqxButtonGroupViewInfo {
    QV_CLASS(TqxCustomRadioGroupViewInfo, TqxButtonGroupViewInfo)
public:
    TqxCustomRadioGroupViewInfo() = default;

    // The checked item, -1 for none.
    Integer ItemIndex = -1;

    void DrawButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex) override;
};

class TqxCustomRadioGroupViewData : public TqxButtonGroupViewData {
    QV_CLASS(TqxCustomRadioGroupViewData, TqxButtonGroupViewData)
public:
    using TqxButtonGroupViewData::TqxButtonGroupViewData;

    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
    void GetButtonMetrics(bool AWidthLimited, TqxCanvas* ACanvas, TqxButtonGroupMetrics& AMetrics) override;
    void CalculateButtonNativeInfo(TqxCustomEditViewInfo* AViewInfo, TqxButtonGroupButtonViewInfo* AButton) override;
};

class TqxCustomRadioGroup;

// One item's button: its look and its editing rules are the group's. It is an
// inner control of the group, which sees its messages first.
class TqxCustomRadioGroupButton : public TqxRadioButton, public IqxContainerInnerControl {
    QV_CLASS(TqxCustomRadioGroupButton, TqxRadioButton)
public:
    explicit TqxCustomRadioGroupButton(TComponent* AOwner);
    ~TqxCustomRadioGroupButton() override;

    TqxCustomRadioGroup* Group() const { return group_; }
    // Checks or unchecks the button for its group; a check raises the click when AWithClick.
    void SetCheckedByGroup(bool AValue, bool AWithClick);

    bool IsInplace() override;
    bool IsNativeBackground() override;
    bool IsNativeStyle() override;
    bool IsTransparent() override;
    void Click() override;

    // IqxContainerInnerControl
    TWinControl* GetHostedControl() override { return this; }
    TqxContainer* GetControlContainer() override;

protected:
    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

private:
    // The focus moved between the button and AOther: the group hears of it unless AOther is the group.
    void GroupFocusChanged(HWND AOther);

    TqxCustomRadioGroup* group_;
};

// Private message: the focus goes to the button of the item index in WParam.
constexpr UINT CM_QX_FOCUSRADIOGROUPITEM = 0x806A;

class TqxCustomRadioGroup : public TqxCustomButtonGroup {
    QV_CLASS(TqxCustomRadioGroup, TqxCustomButtonGroup)
public:
    explicit TqxCustomRadioGroup(TComponent* AOwner);

    TqxCustomRadioGroupProperties* ActiveProperties() {
        return static_cast<TqxCustomRadioGroupProperties*>(GetActiveProperties());
    }
    TqxCustomRadioGroupButton* RadioButton(Integer AIndex) const {
        return static_cast<TqxCustomRadioGroupButton*>(Buttons(AIndex));
    }

    // The first checked button, -1 when none is.
    Integer ItemIndex() const;
    // Clamped to -1 .. the last item.
    void SetItemIndex(Integer Value);

    // A button took the focus: the user's choice of its item.
    void ButtonFocused(TqxCustomRadioGroupButton* AButton);
    // A button's click becomes the group's.
    void ButtonClicked();
    bool AcceptsButtonCommand(TqxCustomRadioGroupButton* AButton);

    // Overrides.
    void Clear() override { SetItemIndex(-1); }
    void InternalSetEditValue(const Variant& Value) override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void SynchronizeDisplayValue() override;
    TWinControl* CreateButton() override;
    void UpdateButtons() override;
    void UpdateButtonStyles() override;
    bool IsFocusWithin() override;
    bool HandlesTabKey() override { return IsInplace(); }
    void AdjustInnerControl() override {}
    void Activate(TqxCustomEditData*& AEditData) override;
    bool IsInternalControl(TControl* AControl) const override;
    // The group's and every button's.
    void SetDragMode(TDragMode AValue);
    void SetDragKind(TDragKind AValue) override;
    // Without its own tab stop the group is left out; the checked button is a tab stop.
    void GetTabOrderList(std::vector<TWinControl*>& List) override;

protected:
    TqxCustomRadioGroup(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void ParentBackgroundChanged() override;
    void Loaded() override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TqxCustomRadioGroupButton;
    void InitializeRadioGroup();
    // Stores Value and checks the button of AIndex, with the notifications of the group.
    void SetValueAndIndex(const Variant& Value, Integer AIndex);
    void CheckButton(Integer AIndex);

    Integer streamItemIndex_ = -1;
    bool assigning_ = false;
};

class TqxRadioGroup : public TqxCustomRadioGroup {
    QV_CLASS(TqxRadioGroup, TqxCustomRadioGroup)
public:
    explicit TqxRadioGroup(TComponent* AOwner);

    TqxRadioGroupProperties* Properties() const {
        return static_cast<TqxRadioGroupProperties*>(TqxCustomRadioGroup::Properties());
    }
    TqxRadioGroupProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxRadioGroupProperties* Value) { TqxCustomRadioGroup::Properties()->Assign(Value); }
};
