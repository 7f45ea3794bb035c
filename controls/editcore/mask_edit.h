// The mask editor: the text editor with an input mask of one of three kinds
// (standard template, regular expression, regular expression with
// auto-completion). The properties turn values into display text through the
// mask and refuse incomplete entries; the editor hands every editing key,
// paste and text change to its mode object while a mask is in force, and
// behaves exactly as the text editor while the mask is blank.
#pragma once

#include <memory>

#include "controls/editcore/mask_edit_modes.h"
#include "controls/editcore/text_edit.h"
#include "controls/editcore/text_edit_properties.h"

using TqxEditMask = String;

class TqxCustomMaskEditProperties : public TqxCustomTextEditProperties {
    QV_CLASS(TqxCustomMaskEditProperties, TqxCustomTextEditProperties)
public:
    explicit TqxCustomMaskEditProperties(TPersistent* AOwner);
    ~TqxCustomMaskEditProperties() override;

    void Assign(TPersistent* Source) override;

    bool AlwaysShowBlanksAndLiterals() const { return alwaysShowBlanksAndLiterals_; }
    void SetAlwaysShowBlanksAndLiterals(bool Value);
    bool CaseInsensitive() const { return caseInsensitive_; }
    void SetCaseInsensitive(bool Value);
    // The effective mask: for a standard kind with a blank stored mask, the
    // defaults provider's mask; otherwise the stored one.
    TqxEditMask EditMask() const;
    void SetEditMask(const TqxEditMask& Value);
    bool IgnoreMaskBlank() const { return ignoreMaskBlank_; }
    void SetIgnoreMaskBlank(bool Value) { ignoreMaskBlank_ = Value; }
    TqxEditMaskKind MaskKind() const { return maskKind_; }
    void SetMaskKind(TqxEditMaskKind Value);

    bool HasEditMask() const { return !IsBlankMask(EditMask()); }
    void GetEmptyMaskText(String& AText) const { AText = emptyMaskText_; }
    String EmptyMaskText() const { return emptyMaskText_; }
    // A mode of the current kind without editor, no mask applied; the caller owns it.
    TqxMaskEditCustomMode* CreateMode();
    // Nil for a blank mask; otherwise CreateMode with the mask applied.
    TqxMaskEditCustomMode* CreateModeWithMask();

    // Operations of the class, in their order.
    virtual TqxMaskEditModeClass GetModeClass(TqxEditMaskKind AMaskKind) const;

    // Overrides.
    TqxEditControlClass GetEditClass() const override;
    Byte GetDisplayFormatOptions() override;
    bool IsEditValueValid(Variant& AEditValue) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;
    void MaxLengthChanged() override;
    void SetCharCase(TEditCharCase Value) override;
    bool UseLookupData() override;

protected:
    // Descendants with an assigned-values class of their own pass it here.
    TqxCustomMaskEditProperties(TPersistent* AOwner, TqxCustomEditPropertiesValuesClass AValuesClass);

private:
    friend class TqxCustomMaskEdit;
    // By the editor's own mode when AEdit is a mask editor, else by these
    // properties' mask.
    bool IsDisplayTextComplete(const String& AText, IqxEditValidation* AEdit);

    bool alwaysShowBlanksAndLiterals_ = false;
    bool caseInsensitive_ = true;
    TqxEditMask editMask_;
    String emptyMaskText_;
    bool ignoreMaskBlank_ = false;
    TqxEditMaskKind maskKind_ = emkStandard;
    bool maxLengthSetting_ = false;
    std::unique_ptr<TqxMaskEditCustomMode> tempMode_;
};

class TqxMaskEditProperties : public TqxCustomMaskEditProperties {
    QV_CLASS(TqxMaskEditProperties, TqxCustomMaskEditProperties)
public:
    explicit TqxMaskEditProperties(TPersistent* AOwner) : TqxCustomMaskEditProperties(AOwner) {}
};

class TqxCustomMaskEdit : public TqxCustomTextEdit, public IqxMaskEditModeOwner {
    QV_CLASS(TqxCustomMaskEdit, TqxCustomTextEdit)
public:
    explicit TqxCustomMaskEdit(TComponent* AOwner);
    ~TqxCustomMaskEdit() override;

    TqxCustomMaskEditProperties* ActiveProperties() {
        return static_cast<TqxCustomMaskEditProperties*>(GetActiveProperties());
    }
    TqxMaskEditCustomMode* Mode() const override { return mode_.get(); }
    // Shift was held when the last key went down.
    bool Selecting() const { return selecting_; }
    // The value the inner edit's text stands for.
    const String& ValueText() const { return valueText_; }

    // A key or a character sent to the inner edit with the editor's own key
    // handling bypassed, so that the inner edit performs it natively.
    void SendSyntheticKey(Word AKey);
    void SendSyntheticChar(WideChar AChar);
    // The inner edit's current text.
    String GetMaskedText();
    void PassTextToMode(const String& AText);
    String GetModeEmptyText();

    // Operations of the class, in their order.
    // Called after the mask item accepted a typed character (1-based
    // position); False refuses it, clearing AChar refuses it with a beep.
    virtual bool ValidateMaskChar(WideChar& AChar, Integer APosition);
    virtual void ReapplyText();

    // Overrides.
    void InnerEditChanged(TObject* Sender) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(WideChar& Key) override;
    void InternalSetDisplayValue(const Variant& Value) override;
    void PropertiesChanged(TObject* Sender) override;
    void SynchronizeDisplayValue() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void GetMessageText(String& AText) override;
    bool SetMessageText(const String& AText) override;
    void SetSelLength(Integer Value) override;
    void SetSelStart(Integer Value) override;
    void SetSelText(const String& AText) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;

protected:
    TqxCustomMaskEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace = false);
    // Descendants with an inner edit class of their own name it here.
    TqxCustomMaskEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                      TqxInnerEditClass AInnerEditClass, bool AIsInplace);

    void Loaded() override;
    void DblClick() override;
    void DoEnter() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

private:
    class TModeEditor;
    void InitializeMaskEdit();
    bool HasMask() { return ActiveProperties()->HasEditMask(); }
    void SendSynthetic(UINT AMsg, WPARAM AWParam);

    std::unique_ptr<TModeEditor> modeEditor_;
    std::unique_ptr<TqxMaskEditCustomMode> mode_;
    bool syntheticKey_ = false;
    bool selecting_ = false;
    String valueText_;
};

// The published mask editor.
class TqxMaskEdit : public TqxCustomMaskEdit {
    QV_CLASS(TqxMaskEdit, TqxCustomMaskEdit)
public:
    explicit TqxMaskEdit(TComponent* AOwner);

    TqxMaskEditProperties* Properties() const {
        return static_cast<TqxMaskEditProperties*>(TqxCustomMaskEdit::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxMaskEditProperties* Value) { TqxCustomMaskEdit::Properties()->Assign(Value); }

protected:
    TqxMaskEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace);
};
