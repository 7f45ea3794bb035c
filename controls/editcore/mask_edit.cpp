#include "controls/editcore/mask_edit.h"

#include "controls/editcore/edit_texts.h"
#include "framework/rtl/scope_guard.h"

// --- TqxCustomMaskEditProperties ---------------------------------------------

TqxCustomMaskEditProperties::TqxCustomMaskEditProperties(TPersistent* AOwner) : TqxCustomTextEditProperties(AOwner) {
    SetMaskKind(emkStandard);
    SetCaseInsensitive(true);
    SetValidateOnEnter(true);
}

TqxCustomMaskEditProperties::~TqxCustomMaskEditProperties() = default;

void TqxCustomMaskEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomMaskEditProperties*>(Source);
    if (!source) {
        TqxCustomTextEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomTextEditProperties::Assign(Source);
    SetMaskKind(source->MaskKind());
    SetEditMask(source->EditMask());
    SetCaseInsensitive(source->CaseInsensitive());
    ignoreMaskBlank_ = source->ignoreMaskBlank_;
    SetAlwaysShowBlanksAndLiterals(source->AlwaysShowBlanksAndLiterals());
}

void TqxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool Value) {
    if (alwaysShowBlanksAndLiterals_ == Value) return;
    alwaysShowBlanksAndLiterals_ = Value;
    Changed();
}

void TqxCustomMaskEditProperties::SetCaseInsensitive(bool Value) {
    caseInsensitive_ = CharCase() != ecNormal || Value;
    Changed();
}

TqxEditMask TqxCustomMaskEditProperties::EditMask() const {
    if (maskKind_ == emkStandard && IsBlankMask(editMask_)) {
        String mask;
        if (IqxEditDefaultValuesProvider* provider = DefaultValuesProvider()) provider->DefaultEditMask(mask);
        return mask;
    }
    return editMask_;
}

void TqxCustomMaskEditProperties::SetEditMask(const TqxEditMask& Value) {
    if (Value == EditMask()) {
        editMask_ = Value;
        return;
    }
    // The mask must compile before it is taken.
    std::unique_ptr<TqxMaskEditCustomMode> mode(CreateMode());
    mode->ApplyMask(Value);
    editMask_ = Value;
    Changed();
}

void TqxCustomMaskEditProperties::SetMaskKind(TqxEditMaskKind Value) {
    if (maskKind_ == Value) return;
    maskKind_ = Value;
    Changed();
}

TqxMaskEditModeClass TqxCustomMaskEditProperties::GetModeClass(TqxEditMaskKind AMaskKind) const {
    switch (AMaskKind) {
    case emkStandard:
        return TqxMaskEditModeClass::Of<TqxMaskEditStandardMode>();
    case emkRegExpr:
        return TqxMaskEditModeClass::Of<TqxMaskEditRegExprMode>();
    default:
        return TqxMaskEditModeClass::Of<TqxMaskEditRegExprExMode>();
    }
}

TqxMaskEditCustomMode* TqxCustomMaskEditProperties::CreateMode() {
    return GetModeClass(maskKind_).Create(nullptr, this);
}

TqxMaskEditCustomMode* TqxCustomMaskEditProperties::CreateModeWithMask() {
    const String mask = EditMask();
    if (IsBlankMask(mask)) return nullptr;
    std::unique_ptr<TqxMaskEditCustomMode> mode(CreateMode());
    mode->ApplyMask(mask);
    return mode.release();
}

Byte TqxCustomMaskEditProperties::GetDisplayFormatOptions() {
    return HasEditMask() ? 0 : TqxCustomTextEditProperties::GetDisplayFormatOptions();
}

bool TqxCustomMaskEditProperties::IsEditValueValid(Variant& AEditValue) {
    return HasEditMask() || TqxCustomTextEditProperties::IsEditValueValid(AEditValue);
}

bool TqxCustomMaskEditProperties::UseLookupData() {
    return !HasEditMask() && TqxCustomTextEditProperties::UseLookupData();
}

void TqxCustomMaskEditProperties::SetCharCase(TEditCharCase Value) {
    if (Value == ecUpperCase || Value == ecLowerCase) caseInsensitive_ = true;
    TqxCustomTextEditProperties::SetCharCase(Value);
}

void TqxCustomMaskEditProperties::MaxLengthChanged() {
    if (!HasEditMask()) {
        TqxCustomTextEditProperties::MaxLengthChanged();
        return;
    }
    if (maxLengthSetting_) return;
    // A mask always runs with MaxLength 0.
    maxLengthSetting_ = true;
    TScopeExit clearFlag([this] { maxLengthSetting_ = false; });
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomTextEditProperties::SetMaxLength(0);
}

void TqxCustomMaskEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
    IqxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    if (!HasEditMask() || (!AEditFocused && provider && provider->IsDisplayFormatDefined(true))) {
        TqxCustomTextEditProperties::EditValueToDisplayValue(AEditValue, ADisplayValue, AEditFocused);
        return;
    }
    const String text = VarToStr(AEditValue);
    // The temporary mode is kept while kind and mask stay the same, so a
    // regular expression is not compiled again for every value shown.
    if (!tempMode_ || !tempMode_->InheritsFrom(GetModeClass(maskKind_)) || tempMode_->EditMask() != EditMask())
        tempMode_.reset(CreateModeWithMask());
    if (!tempMode_) {
        ADisplayValue = text;
        return;
    }
    if (AEditFocused || tempMode_->ModeKind() != emkStandard || alwaysShowBlanksAndLiterals_)
        ADisplayValue = tempMode_->FormatByMask(text);
    else
        ADisplayValue = tempMode_->ValueFromText(text);
}

void TqxCustomMaskEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                       IqxEditValidation* AEdit) {
    if (!AError) {
        if (HasEditMask()) {
            AError = !IsDisplayTextComplete(VarToStr(ADisplayValue), AEdit);
            if (AError) AErrorText = GetEditText(sqxMaskEditInvalidEditValue);
        } else {
            AError = false;
        }
    }
    TqxCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

bool TqxCustomMaskEditProperties::IsDisplayTextComplete(const String& AText, IqxEditValidation* AEdit) {
    if (auto* owner = dynamic_cast<IqxMaskEditModeOwner*>(AEdit))
        if (TqxMaskEditCustomMode* mode = owner->Mode()) return mode->IsTextComplete(AText);
    // Without a mask editor the text is tested against these properties' mask.
    std::unique_ptr<TqxMaskEditCustomMode> mode(CreateModeWithMask());
    return !mode || mode->IsTextComplete(AText);
}
