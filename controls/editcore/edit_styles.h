// Edit styles: container styles with four more values about edit buttons and
// popups (button style, button transparency, popup border style, gradient
// buttons), read through the same assigned-value lookup: the style's own value,
// else its style controller's style of the same state, else a default. The edit
// style controller is the style controller whose styles are edit styles; one
// default edit style controller serves every editor style that names none.
#pragma once

#include "controls/editcore/container_styles.h"

QV_ENUM(TqxEditBorderStyle, ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsUltraFlat, ebsOffice11)
QV_ENUM(TqxEditButtonStyle, btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat, btsUltraFlat, btsOffice11)
QV_ENUM(TqxEditButtonTransparency, ebtNone, ebtInactive, ebtAlways, ebtHideInactive, ebtHideUnselected)
QV_ENUM(TqxEditPopupBorderStyle, epbsDefault, epbsSingle, epbsFrame3D, epbsFlat)

// Style values of edit styles, after the container's ten.
constexpr TqxContainerStyleValue esvButtonStyle = 10;
constexpr TqxContainerStyleValue esvButtonTransparency = 11;
constexpr TqxContainerStyleValue esvPopupBorderStyle = 12;
constexpr TqxContainerStyleValue esvGradientButtons = 13;

class TqxEditStyleController;

class TqxCustomEditStyle : public TqxContainerStyle {
    QV_CLASS(TqxCustomEditStyle, TqxContainerStyle)
public:
    TqxCustomEditStyle(TPersistent* AOwner, Integer AState, TqxContainerStyle* AParentStyle, bool ADirectAccessMode);

    void Assign(TPersistent* ASource) override;
    TqxContainerStyleValues GetBaseStyleValues() const override;
    Integer StyleValueCount() const override { return 14; }
    bool StyleValueName(TqxContainerStyleValue AValue, String& AName) const override;
    bool IsValueAssigned(TqxContainerStyleValue AValue) const override;

    // Each state style keeps its own button style.
    TqxEditButtonStyle GetButtonStyle() const;
    void SetButtonStyle(TqxEditButtonStyle AValue);
    // Kept by the normal style: a state style passes writes to it.
    TqxEditButtonTransparency GetButtonTransparency() const;
    void SetButtonTransparency(TqxEditButtonTransparency AValue);
    TqxEditPopupBorderStyle GetPopupBorderStyle() const;
    void SetPopupBorderStyle(TqxEditPopupBorderStyle AValue);
    // No setter: assigned only through a controller's style or a copied style.
    bool GetGradientButtons() const;
    // Whether drop-down editors hand their popup the option; kept by the normal style.
    bool GetRootPopupOption() const;
    void SetRootPopupOption(bool AValue);

protected:
    virtual TqxEditButtonStyle DefaultButtonStyle() const;
    virtual TqxEditButtonTransparency DefaultButtonTransparency() const;
    virtual bool DefaultGradientButtons() const;
    virtual TqxEditPopupBorderStyle DefaultPopupBorderStyle() const;
    // nil for a raw style and for the style of an in-place editor, else the
    // default edit style controller.
    TqxStyleController* GetDefaultStyleController() const override;

    TqxCustomEditStyle* EditParent() const { return static_cast<TqxCustomEditStyle*>(Parent()); }
    TqxCustomEditStyle* EditBaseStyle() { return static_cast<TqxCustomEditStyle*>(GetBaseStyle()); }
    const TqxCustomEditStyle* EditBaseStyle() const { return static_cast<const TqxCustomEditStyle*>(GetBaseStyle()); }

private:
    // The style (own or of a controller) holding the edit value, or nil.
    const TqxCustomEditStyle* FindEditAssigned(TqxContainerStyleValue AValue) const;

    TqxEditButtonStyle buttonStyle_ = btsDefault;
    TqxEditButtonTransparency buttonTransparency_ = ebtNone;
    bool gradientButtons_ = false;
    TqxEditPopupBorderStyle popupBorderStyle_ = epbsDefault;
    bool popupOption_ = true;
};

class TqxEditStyle : public TqxCustomEditStyle {
    QV_CLASS(TqxEditStyle, TqxCustomEditStyle)
public:
    using TqxCustomEditStyle::TqxCustomEditStyle;

    // The container style's values, typed for editors.
    TqxContainerStyleValues GetAssignedValues() const { return AssignedValues(); }
    // (SetAssignedValues is the container style's.)
    TqxEditBorderStyle GetBorderStyle() const { return static_cast<TqxEditBorderStyle>(BorderStyle()); }
    void SetBorderStyle(TqxEditBorderStyle AValue) {
        TqxContainerStyle::SetBorderStyle(TqxContainerBorderStyle(AValue));
    }
    TqxEditStyleController* GetStyleController() const;
    void SetStyleController(TqxEditStyleController* AValue);
    using TqxContainerStyle::SetStyleController;

    bool IsButtonStyleStored() const { return IsValueStored(esvButtonStyle); }
    bool IsButtonTransparencyStored() const { return IsValueStored(esvButtonTransparency); }
    bool IsPopupBorderStyleStored() const { return IsValueStored(esvPopupBorderStyle); }
};

class TqxEditStyleController : public TqxStyleController {
    QV_CLASS(TqxEditStyleController, TqxStyleController)
public:
    explicit TqxEditStyleController(TComponent* AOwner);

    TqxContainerStyleClass GetStyleClass() const override;
    // The styles of states 0, 2, 1 and 3; the setters assign into them.
    TqxEditStyle* Style() const { return static_cast<TqxEditStyle*>(TqxStyleController::Style(qxcsNormal)); }
    void SetStyle(TqxEditStyle* AValue) { Style()->Assign(AValue); }
    TqxEditStyle* StyleDisabled() const { return static_cast<TqxEditStyle*>(TqxStyleController::Style(qxcsDisabled)); }
    void SetStyleDisabled(TqxEditStyle* AValue) { StyleDisabled()->Assign(AValue); }
    TqxEditStyle* StyleFocused() const { return static_cast<TqxEditStyle*>(TqxStyleController::Style(qxcsFocused)); }
    void SetStyleFocused(TqxEditStyle* AValue) { StyleFocused()->Assign(AValue); }
    TqxEditStyle* StyleHot() const { return static_cast<TqxEditStyle*>(TqxStyleController::Style(qxcsHot)); }
    void SetStyleHot(TqxEditStyle* AValue) { StyleHot()->Assign(AValue); }
    using TqxStyleController::Style;
};

// The default edit style controller: created at start-up, also installed as the
// container styles' default controller until shut-down.
TqxEditStyleController* DefaultEditStyleController();
