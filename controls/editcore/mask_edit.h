// Mask edit properties: the text edit properties with an input mask of one of
// three kinds (standard template, regular expression, regular expression with
// auto-completion), the display of values through the mask and the validation
// of incomplete entries.
#pragma once

#include <memory>

#include "controls/editcore/mask_edit_modes.h"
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
    Byte GetDisplayFormatOptions() override;
    bool IsEditValueValid(Variant& AEditValue) override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                              IqxEditValidation* AEdit) override;
    void MaxLengthChanged() override;
    void SetCharCase(TEditCharCase Value) override;
    bool UseLookupData() override;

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
