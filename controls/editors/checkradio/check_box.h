// The three-state check box editor. Its edit value is compared with three
// configurable values (ValueChecked, ValueUnchecked, ValueGrayed) to give a
// check state; a click, the space key or the caption's accelerator moves the
// state through a fixed cycle and writes the matching value back. The layout
// and painting of the glyph and caption are in check_box_view_info.h.
#pragma once

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_properties.h"
#include "controls/editcore/edit_styles.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/bitmap.h"

QV_ENUM(TqxCheckBoxState, cbsUnchecked, cbsChecked, cbsGrayed)
// How the grayed state is drawn.
QV_ENUM(TqxCheckBoxNullValueShowingStyle, nssUnchecked, nssInactive, nssGrayedChecked)

class TqxCustomCheckBoxProperties : public TqxCustomEditProperties {
    QV_CLASS(TqxCustomCheckBoxProperties, TqxCustomEditProperties)
public:
    explicit TqxCustomCheckBoxProperties(TPersistent* AOwner);
    ~TqxCustomCheckBoxProperties() override;

    void Assign(TPersistent* Source) override;

    // The side of the glyph: Alignment.Horz of the inherited alignment object.
    TAlignment Alignment() { return GetAlignment()->Horz(); }
    using TqxCustomEditProperties::SetAlignment;
    void SetAlignment(TAlignment Value) { GetAlignment()->SetHorz(Value); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool Value);
    // A one-shot transfer to the editor's caption; never written to a form.
    const String& Caption() const { return caption_; }
    void SetCaption(const String& Value);
    bool CaptionAssigned() const { return captionAssigned_; }
    void ClearCaptionAssigned() { captionAssigned_ = false; }
    const String& DisplayChecked() const { return displayChecked_; }
    void SetDisplayChecked(const String& Value);
    const String& DisplayUnchecked() const { return displayUnchecked_; }
    void SetDisplayUnchecked(const String& Value);
    const String& DisplayGrayed() const { return displayGrayed_; }
    void SetDisplayGrayed(const String& Value);
    bool FullFocusRect() const { return fullFocusRect_; }
    void SetFullFocusRect(bool Value);
    TBitmap* Glyph() { return GetGlyphBitmap(); }
    // Nil frees the strip; a bitmap is copied into it.
    void SetGlyph(TBitmap* Value);
    // The strip when one was made, without making one.
    TBitmap* GlyphIfAny() const { return glyph_.get(); }
    Integer GlyphCount() const { return glyphCount_; }
    void SetGlyphCount(Integer Value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool Value);
    TqxCheckBoxNullValueShowingStyle NullStyle() const { return nullStyle_; }
    void SetNullStyle(TqxCheckBoxNullValueShowingStyle Value);
    bool UseAlignmentWhenInplace() const { return useAlignmentWhenInplace_; }
    void SetUseAlignmentWhenInplace(bool Value);
    const Variant& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const Variant& Value);
    const Variant& ValueGrayed() const { return valueGrayed_; }
    void SetValueGrayed(const Variant& Value);
    const Variant& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const Variant& Value);

    // The check state an edit value stands for.
    TqxCheckBoxState GetValueState(const Variant& AValue);
    // AValue equals none of the three values exactly (same type and value).
    bool IsValueUnique(const Variant& AValue) const;

    bool IsAlignmentHorzStored() { return GetAlignment()->IsHorzAssigned(); }
    bool IsDisplayCheckedStored() const;
    bool IsDisplayUncheckedStored() const;
    bool IsDisplayGrayedStored() const { return !displayGrayed_.empty(); }
    bool IsValueCheckedStored() const;
    bool IsValueGrayedStored() const { return !valueGrayed_.IsNull(); }
    bool IsValueUncheckedStored() const;

    // Operations of the class, in their order.
    // The strip, made empty on first call; its changes notify the properties.
    virtual TBitmap* GetGlyphBitmap();
    // An in-place check box normally drops its caption.
    virtual bool IsCaptionShownInplace() const { return false; }

    // Overrides.
    TClass GetViewDataClass() const override;
    TqxEditControlClass GetEditClass() const override;
    TqxContainerStyleClass GetStyleClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    bool AreChangeEventsSeparate() const override { return true; }
    bool CanCompareEditValue() const override { return true; }
    bool CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;
    Word GetCapabilityFlags() override { return 0x2D2D; }
    bool IsActivationKey(WideChar AKey) override { return AKey == L' '; }
    bool IsEditValueValid(Variant& AEditValue) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    void GlyphChanged(TObject*) { Changed(); }

    bool allowGrayed_ = false;
    String caption_;
    bool captionAssigned_ = false;
    String displayChecked_;
    String displayGrayed_;
    String displayUnchecked_;
    bool fullFocusRect_ = false;
    std::unique_ptr<TBitmap> glyph_;
    Integer glyphCount_ = 6;
    bool multiLine_ = false;
    TqxCheckBoxNullValueShowingStyle nullStyle_ = nssGrayedChecked;
    bool useAlignmentWhenInplace_ = false;
    Variant valueChecked_;
    Variant valueGrayed_;
    Variant valueUnchecked_;
};

class TqxCheckBoxProperties : public TqxCustomCheckBoxProperties {
    QV_CLASS(TqxCheckBoxProperties, TqxCustomCheckBoxProperties)
public:
    explicit TqxCheckBoxProperties(TPersistent* AOwner) : TqxCustomCheckBoxProperties(AOwner) {}
};

// The check box draws no container border: its BorderStyle only chooses the
// frame of the glyph.
class TqxCheckBoxStyle : public TqxEditStyle {
    QV_CLASS(TqxCheckBoxStyle, TqxEditStyle)
public:
    using TqxEditStyle::TqxEditStyle;
    bool HasBorder() const override { return false; }
};

class TqxCustomCheckBoxViewInfo;

class TqxCustomCheckBox : public TqxCustomEdit {
    QV_CLASS(TqxCustomCheckBox, TqxCustomEdit)
public:
    explicit TqxCustomCheckBox(TComponent* AOwner);

    TqxCustomCheckBoxProperties* ActiveProperties() {
        return static_cast<TqxCustomCheckBoxProperties*>(GetActiveProperties());
    }
    TqxCustomCheckBoxViewInfo* CheckBoxViewInfo() const;

    TqxCheckBoxState State();
    void SetState(TqxCheckBoxState Value);
    bool Checked() { return State() == cbsChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbsChecked : cbsUnchecked); }
    // Space is held down on the control: the glyph shows pressed.
    bool SpacePressed() const { return spacePressed_; }
    // Whether the State is written to a form.
    bool IsStateStored();

    // Operations of the class, in their order.
    // The state cycle of a user toggle.
    virtual void Toggle();

    // Overrides.
    bool DefaultParentColor() const override { return true; }
    TqxContainerStyleValues GetIgnoredStyleValues() const override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(WideChar& Key) override;
    void DoEditKeyUp(Word& Key, TShiftState Shift) override;
    void ProcessViewInfoChanges(TqxCustomEditViewInfo* APrevViewInfo, bool AIsMouseDownUpEvent) override;
    TqxEditSizeProperties GetEditSizeProperties() override;
    void InternalSetEditValue(const Variant& Value) override;
    void PropertiesChanged(TObject* Sender) override;
    bool CanClickAtDesignTime() override { return IsDataBound(); }
    bool IsNativeBackground() override;
    void Clear() override { SetChecked(false); }
    void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void TextChanged() override;

protected:
    TqxCustomCheckBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace = false);

    void Loaded() override;
    void DoExit() override;
    void CMDialogChar(TWMKey& Message) override;
    void WMLButtonUp(TWMMouse& Message) override;
    void Dispatch(TMessage& Message) override;
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

private:
    friend class TqxCheckBoxActionLink;
    void InitializeCheckBox();
    void InvalidateGlyph();
    // Checked set with clicks and change events locked: nothing fires.
    void SetCheckedLocked(bool Value);

    bool spacePressed_ = false;
    bool inLoaded_ = false;
    bool stateStored_ = false;
    TqxCheckBoxState storedState_ = cbsUnchecked;
};

class TqxCheckBox : public TqxCustomCheckBox {
    QV_CLASS(TqxCheckBox, TqxCustomCheckBox)
public:
    explicit TqxCheckBox(TComponent* AOwner);

    TqxCheckBoxProperties* Properties() const {
        return static_cast<TqxCheckBoxProperties*>(TqxCustomCheckBox::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxCheckBoxProperties* Value) { TqxCustomCheckBox::Properties()->Assign(Value); }
    TqxCheckBoxStyle* Style() const { return static_cast<TqxCheckBoxStyle*>(TqxCustomCheckBox::GetStyle()); }
    void SetStyle(TqxCheckBoxStyle* Value) { TqxCustomCheckBox::SetStyle(Value); }
};

// The link of a check box to an action: the action's Checked reaches the check
// box while it still equals the check box's, without firing its events.
class TqxCheckBoxActionLink : public TWinControlActionLink {
    QV_CLASS(TqxCheckBoxActionLink, TWinControlActionLink)
public:
    explicit TqxCheckBoxActionLink(TqxCustomCheckBox* AClient) : TWinControlActionLink(AClient), checkBox_(AClient) {}

    bool IsCheckedLinked() const override;
    void SetChecked(bool Value) override;

private:
    TqxCustomCheckBox* checkBox_;
};
