// The spin editor: a numeric editor (a mask editor used without a mask) whose
// whole (vtInt, 64-bit) or fractional (vtFloat, Double) value is typed, or
// stepped by the arrow and page keys, the wheel and two or four buttons that
// repeat while held. A step past a bound is clamped, refused or wrapped; a
// typed value outside the bounds fails validation with "Value out of bounds".
// The buttons' layout and painting are in spin_edit_view_info.h.
//
// Button codes, also the indexes of the edit buttons: 0 down, 1 up, 2 fast
// down, 3 fast up (the fast ones step by LargeIncrement).
#pragma once

#include <memory>

#include "controls/editcore/mask_edit.h"
#include "controls/editcore/text_edit_properties.h"

class TqxHeldPress;
class TqxCustomSpinEditProperties;

QV_ENUM(TqxSpinEditButtonsPosition, sbpHorzLeftRight, sbpHorzRight, sbpVert)
QV_ENUM(TqxSpinEditValueType, vtInt, vtFloat)

// How a step past a bound ends (GetValueBoundsMode).
constexpr Integer qxsbmRefuse = 0;
constexpr Integer qxsbmClamp = 1;
constexpr Integer qxsbmWrap = 2;

using TqxSpinEditGetValueEvent =
    TEvent<void(TObject* Sender, const TCaption& AText, Variant& AValue, TCaption& ErrorText, bool& Error)>;

class TqxSpinEditButtons : public TPersistent {
    QV_CLASS(TqxSpinEditButtons, TPersistent)
public:
    explicit TqxSpinEditButtons(TqxCustomSpinEditProperties* AOwner) : owner_(AOwner) {}

    void Assign(TPersistent* Source) override;

    TqxSpinEditButtonsPosition Position() const { return position_; }
    void SetPosition(TqxSpinEditButtonsPosition Value);
    bool ShowFastButtons() const { return showFastButtons_; }
    void SetShowFastButtons(bool Value);

protected:
    TPersistent* GetOwner() override;

private:
    TqxCustomSpinEditProperties* owner_;
    TqxSpinEditButtonsPosition position_ = sbpVert;
    bool showFastButtons_ = false;
};

// The text settings' flags and whether ValueType was assigned.
class TqxSpinEditPropertiesValues : public TqxTextEditPropertiesValues {
    QV_CLASS(TqxSpinEditPropertiesValues, TqxTextEditPropertiesValues)
public:
    explicit TqxSpinEditPropertiesValues(TPersistent* AOwner) : TqxTextEditPropertiesValues(AOwner) {}

    void Assign(TPersistent* Source) override;
    void RestoreDefaults() override;

    bool ValueType() const { return valueType_; }
    void SetValueType(bool Value);

protected:
    friend class TqxCustomSpinEditProperties;
    bool valueType_ = false;
};

class TqxCustomSpinEditProperties : public TqxCustomMaskEditProperties {
    QV_CLASS(TqxCustomSpinEditProperties, TqxCustomMaskEditProperties)
public:
    explicit TqxCustomSpinEditProperties(TPersistent* AOwner);
    ~TqxCustomSpinEditProperties() override;

    void Assign(TPersistent* Source) override;

    TqxSpinEditButtons* SpinButtons() const { return spinButtons_.get(); }
    void SetSpinButtons(TqxSpinEditButtons* Value) { spinButtons_->Assign(Value); }
    // Plain fields: changing them notifies nobody.
    bool CanEdit() const { return canEdit_; }
    void SetCanEdit(bool Value) { canEdit_ = Value; }
    double Increment() const { return increment_; }
    void SetIncrement(double Value) { increment_ = Value; }
    double LargeIncrement() const { return largeIncrement_; }
    void SetLargeIncrement(double Value) { largeIncrement_ = Value; }
    bool ExceptionOnInvalidInput() const { return exceptionOnInvalidInput_; }
    void SetExceptionOnInvalidInput(bool Value) { exceptionOnInvalidInput_ = Value; }
    // The step keys work only with Ctrl held.
    bool UseCtrlIncrement() const { return useCtrlIncrement_; }
    void SetUseCtrlIncrement(bool Value) { useCtrlIncrement_ = Value; }
    bool Circular() const { return circular_; }
    void SetCircular(bool Value);
    // The assigned type, else vtFloat when the defaults provider answers a
    // float value and vtInt when it does not; vtFloat without a provider.
    TqxSpinEditValueType GetValueType();
    TqxSpinEditValueType ValueType() { return GetValueType(); }
    void SetValueType(TqxSpinEditValueType Value);
    bool IsValueTypeStored() const;

    TqxSpinEditPropertiesValues* AssignedValues() const;

    // The plain conversion by value type: vtInt a 64-bit whole number (no
    // separator, no exponent), vtFloat a number within +-1.7e308.
    bool TryTextToValue(const String& AText, Variant& AValue);
    // A number below a defined minimum becomes MinValue, above a defined
    // maximum MaxValue (as Doubles); anything else is copied.
    void ClampValue(const Variant& V, Variant& AResult);
    // A number as the value type's variant (vtInt rounds halves to even).
    Variant CastToValueType(const Variant& V);
    // The value type's lowest (AMax false) or highest representable value.
    Variant GetTypeLimit(bool AMax);

    // Operations of the class, in their order.
    virtual bool CanClampToBounds() { return true; }
    virtual Integer GetValueBoundsMode();
    virtual void GetEffectiveMaxValue(Variant& V);
    virtual void GetEffectiveMinValue(Variant& V);
    virtual bool ChecksNumericText() { return true; }
    virtual void NormalizeValue(const Variant& V, Variant& AResult);
    virtual bool KeepSelectionOnSpin() { return false; }

    // Overrides.
    void Changed() override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    bool IsValueFormatted() override { return true; }
    Byte GetDataValueKind(bool AEditFocused) override;
    void GetDefaultDisplayValue(Variant& ADisplayValue) override;
    bool IsEditValueValid(Variant& AEditValue) override;
    bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;

    TqxSpinEditGetValueEvent OnGetValue;

protected:
    // AValuesClass: a TqxSpinEditPropertiesValues of the kind.
    TqxCustomSpinEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);

private:
    // The value of a defined bound, else the type's limit, as the value type.
    void EffectiveBound(bool AMax, Variant& V);

    bool adjustingButtons_ = false;
    std::unique_ptr<TqxSpinEditButtons> spinButtons_;
    bool canEdit_ = true;
    bool circular_ = false;
    double increment_ = 1.0;
    double largeIncrement_ = 10.0;
    bool exceptionOnInvalidInput_ = false;
    bool useCtrlIncrement_ = false;
    TqxSpinEditValueType valueType_ = vtInt;
};

class TqxSpinEditProperties : public TqxCustomSpinEditProperties {
    QV_CLASS(TqxSpinEditProperties, TqxCustomSpinEditProperties)
public:
    explicit TqxSpinEditProperties(TPersistent* AOwner) : TqxCustomSpinEditProperties(AOwner) {}
};

class TqxCustomSpinEdit : public TqxCustomMaskEdit {
    QV_CLASS(TqxCustomSpinEdit, TqxCustomMaskEdit)
public:
    explicit TqxCustomSpinEdit(TComponent* AOwner);
    ~TqxCustomSpinEdit() override;

    TqxCustomSpinEditProperties* ActiveProperties() {
        return static_cast<TqxCustomSpinEditProperties*>(GetActiveProperties());
    }

    // The value: the typed text's while typed, else the last value shown.
    Variant Value() { return GetValue(); }
    // Only a number the properties accept is taken.
    void SetValueVariant(const Variant& V) { SetValue(V); }
    // 0, or 1 + the code of the step key held down; drawn as that button pressed.
    Byte KeySpinButton() const { return keySpinButton_; }
    // The last numeric value the editor showed.
    const Variant& InternalValue() const { return internalValue_; }
    bool TextTyped() const { return textTyped_; }
    // The press of a spin button, repeating while held.
    TqxHeldPress* HeldPress() const { return heldPress_.get(); }

    // The text-to-value conversion with OnGetValue (see the properties' TryTextToValue).
    bool ParseText(const Variant& ADisplayValue, bool ARaiseError, String& AErrorText, Variant& AValue);

    // Operations of the class, in their order.
    virtual double GetIncrement(Byte AButton);
    virtual Variant GetValue();
    virtual void ValueToText(const Variant& V, String& AText);
    virtual void SetValue(const Variant& V);
    // One step of the button code; True when the shown text changed.
    virtual bool DoStep(Byte AButton);

    // Overrides.
    TqxContainerStyleValues GetIgnoredStyleValues() const override { return 0x1000; }
    void InnerEditChanged(TObject* Sender) override;
    void DoButtonDown(Integer AButtonVisibleIndex) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(WideChar& Key) override;
    void DoEditKeyUp(Word& Key, TShiftState Shift) override;
    bool IsValidChar(WideChar AChar) override;
    void PropertiesChanged(TObject* Sender) override;
    void SynchronizeDisplayValue() override;
    void SynchronizeEditValue() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void ClampValueToBounds() override;
    void FocusChanged() override;
    void InitializeViewData(TqxCustomEditViewData* AViewData) override;

protected:
    TqxCustomSpinEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void DblClick() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

private:
    void InitializeSpinEdit();
    bool GetNextValue(Byte AButton, Variant& V);
    bool TryAddIncrement(Variant& V, double ADelta);
    void SetKeySpinButton(Byte AValue);
    void StopSpinning();
    void PressStep(TObject* Sender);
    void PressEnded(TObject*) { StopSpinning(); }
    // 0 clamped into the bounds, as the value type.
    Variant ClampedZero();
    bool HasOnGetValue();

    Variant internalValue_;
    bool textTyped_ = false;
    bool keyTyped_ = false;
    Byte keySpinButton_ = 0;
    bool stopping_ = false;
    std::unique_ptr<TqxHeldPress> heldPress_;
};

class TqxSpinEdit : public TqxCustomSpinEdit {
    QV_CLASS(TqxSpinEdit, TqxCustomSpinEdit)
public:
    explicit TqxSpinEdit(TComponent* AOwner);

    TqxSpinEditProperties* Properties() const {
        return static_cast<TqxSpinEditProperties*>(TqxCustomSpinEdit::Properties());
    }
    TqxSpinEditProperties* GetProperties() const { return Properties(); }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxSpinEditProperties* Value) { TqxCustomSpinEdit::Properties()->Assign(Value); }
};
