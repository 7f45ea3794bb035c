// The calc edit: a numeric text editor whose drop-down button opens the
// calculator in a popup. The popup calculator reads and writes the editor's
// text, so each of its keys changes the text while the popup is open; Enter
// keeps the result, Esc gives back the text and value from before opening.
// Typed characters are limited to those that keep the text a number in the
// double range; the edit value is a float (or Null).
#pragma once

#include <memory>

#include "controls/editors/calendarcalc/calculator.h"
#include "controls/editors/dropdown/popup_edit.h"

class TqxCustomCalcEdit;

// The calculator of the calc edit's popup: its display is the editor's text.
class TqxPopupCalculator : public TqxCustomCalculator {
    QV_CLASS(TqxPopupCalculator, TqxCustomCalculator)
public:
    explicit TqxPopupCalculator(TComponent* AOwner);

    TqxCustomCalcEdit* Edit() const { return edit_; }
    void SetEdit(TqxCustomCalcEdit* Value) { edit_ = Value; }

    // Operations of the class, in their order.
    virtual void ResetKeyboardButton() { keyboardButton_ = cbtNone; }

    // The editor's font: the buttons are sized from its text height.
    void TakeFont(TFont* AFont);

    // Overrides.
    TqxCustomLookAndFeelPainterClass GetButtonPainter() override;
    void GetDisplayText(String& AText) override;
    void SetDisplayText(const String& AText) override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;

private:
    TqxCustomCalcEdit* edit_ = nullptr;
};

// The text settings' flags and whether Precision was assigned.
class TqxCalcEditPropertiesValues : public TqxTextEditPropertiesValues {
    QV_CLASS(TqxCalcEditPropertiesValues, TqxTextEditPropertiesValues)
public:
    explicit TqxCalcEditPropertiesValues(TPersistent* AOwner) : TqxTextEditPropertiesValues(AOwner) {}

    void Assign(TPersistent* Source) override;
    void RestoreDefaults() override;

    bool Precision() const { return precision_; }
    void SetPrecision(bool Value);

private:
    bool precision_ = false;
};

class TqxCustomCalcEditProperties : public TqxCustomPopupEditProperties {
    QV_CLASS(TqxCustomCalcEditProperties, TqxCustomPopupEditProperties)
public:
    explicit TqxCustomCalcEditProperties(TPersistent* AOwner);

    void Assign(TPersistent* Source) override;

    TqxCalcEditPropertiesValues* AssignedValues() const;

    // The assigned value, else the provider's, else 15; never above 15.
    Byte Precision() const;
    void SetPrecision(Byte Value);
    bool IsPrecisionStored() const;
    bool QuickClose() const { return quickClose_; }
    void SetQuickClose(bool Value);
    bool ScientificFormat() const { return scientificFormat_; }
    void SetScientificFormat(bool Value);
    bool UseThousandSeparator() const { return useThousandSeparator_; }
    void SetUseThousandSeparator(bool Value);

    // Overrides.
    TqxEditControlClass GetEditClass() const override;
    bool IsThousandSeparatorUsed(bool) override { return useThousandSeparator_ && !scientificFormat_; }
    bool IsEditValueValid(Variant& AEditValue) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;
    Byte GetDataValueKind(bool AEditFocused) override;
    bool IsDisplayValueValid(Variant&, bool) override { return true; }
    bool PostOnPopupClosed() override { return true; }
    bool IsPopupSizeAdjustable() override { return false; }

protected:
    TqxCustomCalcEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);

private:
    Byte precision_ = 15;
    bool quickClose_ = false;
    bool scientificFormat_ = false;
    bool useThousandSeparator_ = false;
};

class TqxCalcEditProperties : public TqxCustomCalcEditProperties {
    QV_CLASS(TqxCalcEditProperties, TqxCustomCalcEditProperties)
public:
    explicit TqxCalcEditProperties(TPersistent* AOwner) : TqxCustomCalcEditProperties(AOwner) {}
};

// Thousand separators dropped, then the run-time conversion; 0 or a magnitude
// from the smallest positive double to 1.7e308, else AValue 0 and False.
bool TryCalcTextToFloat(const String& AText, Extended& AValue);

class TqxCustomCalcEdit : public TqxCustomPopupEdit {
    QV_CLASS(TqxCustomCalcEdit, TqxCustomPopupEdit)
public:
    explicit TqxCustomCalcEdit(TComponent* AOwner);
    ~TqxCustomCalcEdit() override;

    TqxCustomCalcEditProperties* ActiveProperties() {
        return static_cast<TqxCustomCalcEditProperties*>(GetActiveProperties());
    }
    TqxCustomCalcEditProperties* Properties() const {
        return static_cast<TqxCustomCalcEditProperties*>(TqxCustomPopupEdit::Properties());
    }
    TqxPopupCalculator* Calculator() const { return calculator_.get(); }

    // 0 for Null and the empty string.
    Extended Value();
    void SetValue(Extended Value);
    // An empty text gives Null and True, a number its value, anything else Null and False.
    bool TextToEditValue(const String& AText, Variant& AEditValue);

    // Overrides.
    void PropertiesChanged(TObject* Sender) override;
    bool CanDropDown() override;
    void CreatePopupWindow() override;
    void DoInitPopup() override;
    void SetupPopupWindow() override;
    void PopupWindowShowed(TObject* Sender) override;
    void PopupWindowClosed(TObject* Sender) override;
    void FormatChanged() override;
    void DoEditKeyPress(WideChar& Key) override;
    bool IsValidChar(WideChar AChar) override;
    void PasteFromClipboard() override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;

protected:
    TqxCustomCalcEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void DoEnter() override;
    void DoExit() override;

private:
    void InitializeCalcEdit();

    std::unique_ptr<TqxPopupCalculator> calculator_;
    // The text, value and modified flags from before the popup opened; Esc restores them.
    String savedText_;
    Variant savedValue_;
    bool savedModified_ = false;
    bool savedUserModified_ = false;
};

class TqxCalcEdit : public TqxCustomCalcEdit {
    QV_CLASS(TqxCalcEdit, TqxCustomCalcEdit)
public:
    explicit TqxCalcEdit(TComponent* AOwner);

    TqxCalcEditProperties* Properties() const {
        return static_cast<TqxCalcEditProperties*>(TqxCustomCalcEdit::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxCalcEditProperties* Value) { TqxCustomCalcEdit::Properties()->Assign(Value); }
};
