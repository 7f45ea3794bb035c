/*
 * Adds button and popup values to container styles and provides the controller that supplies them
 * to many editors. A getter asks FindEditAssigned which style holds the value and reads that
 * style's field; if none does, a Default method answers, going to the parent for a state style and
 * to a constant for the base style. A setter stores the field, marks the value assigned and calls
 * Changed, and values kept by the base style are first passed up to it. Start-up creates the
 * default controller, which has to exist before the normal styles that should pick it up are
 * constructed.
 */
#include "controls/editcore/edit_styles.h"

#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"

QV_DEFINE_CLASS(TqxCustomEditStyle) { c.Constructor<TPersistent*, Integer, TqxContainerStyle*, bool>(); }

QV_DEFINE_CLASS(TqxEditStyle) {
    using S = TqxEditStyle;
    c.Constructor<TPersistent*, Integer, TqxContainerStyle*, bool>();
    c.Property(L"BorderStyle", &S::GetBorderStyle, static_cast<void (S::*)(TqxEditBorderStyle)>(&S::SetBorderStyle))
        .Stored(&S::IsBorderStyleStored);
    c.Property(L"ButtonStyle", &S::GetButtonStyle, &S::SetButtonStyle).Stored(&S::IsButtonStyleStored);
    c.Property(L"ButtonTransparency", &S::GetButtonTransparency, &S::SetButtonTransparency)
        .Stored(&S::IsButtonTransparencyStored);
    c.Property(L"PopupBorderStyle", &S::GetPopupBorderStyle, &S::SetPopupBorderStyle)
        .Stored(&S::IsPopupBorderStyleStored);
    // SetStyleController is overloaded through the using declaration in the class, so the cast
    // selects the version that takes an edit style controller.
    c.Property(L"StyleController", &S::GetStyleController,
               static_cast<void (S::*)(TqxEditStyleController*)>(&S::SetStyleController))
        .Stored(&S::IsStyleControllerStored);
    // Own and inherited names form one alphabetical sequence here, so a newly published property
    // needs its place in it.
    c.PublishedOrder({L"AssignedValues", L"BorderColor", L"BorderStyle", L"ButtonStyle", L"ButtonTransparency",
                      L"Color", L"Edges", L"Font", L"HotTrack", L"LookAndFeel", L"PopupBorderStyle", L"Shadow",
                      L"StyleController", L"TextColor", L"TextStyle", L"TransparentBorder"});
}

QV_DEFINE_CLASS(TqxEditStyleController) {
    using S = TqxEditStyleController;
    // The cast selects the Style without arguments; the base class's Style, which takes a state,
    // is visible under the same name.
    c.Property(L"Style", static_cast<TqxEditStyle* (S::*)() const>(&S::Style), &S::SetStyle);
    c.Property(L"StyleDisabled", &S::StyleDisabled, &S::SetStyleDisabled);
    c.Property(L"StyleFocused", &S::StyleFocused, &S::SetStyleFocused);
    c.Property(L"StyleHot", &S::StyleHot, &S::SetStyleHot);
    c.Property(L"OnStyleChanged", &S::OnStyleChanged, &S::OnStyleChanged);
}

namespace {

TqxEditStyleController* defaultEditStyleController = nullptr;

// Indexed by the value minus esvButtonStyle, so the order must follow the esv constants:
// esvPopupBorderStyle is 12, and 12 - 10 = 2 gives the third name.
const wchar_t* const kEditStyleValueNames[] = {L"ButtonStyle", L"ButtonTransparency", L"PopupBorderStyle",
                                               L"GradientButtons"};

// The controller a new edit style starts with (what GetDefaultStyleController answers).
TqxStyleController* InitialEditStyleController(TPersistent* AOwner, bool ADirectAccessMode) {
    // A direct access style answers from its own values alone, so a controller would have no use.
    if (ADirectAccessMode) return nullptr;
    if (auto* container = dynamic_cast<IqxContainerStyleOwner*>(AOwner))
        if (container->StyleOwnerIsInplace()) return nullptr;
    // Null before StartEditStyles and after StopEditStyles; a style created then starts with no
    // controller.
    return defaultEditStyleController;
}

void StartEditStyles() {
    // The pointer is set only after the constructor returns, so a style built during that
    // construction gets no controller instead of the unfinished one.
    defaultEditStyleController = new TqxEditStyleController(nullptr);
    SetDefaultStyleController(defaultEditStyleController);
}

void StopEditStyles() {
    // Uninstalled first, so that its listeners fall back to no controller while it goes.
    std::unique_ptr<TqxEditStyleController> controller(defaultEditStyleController);
    // Cleared before the uninstall below, so a style that asks for its default controller during
    // that step gets null and not the one about to be freed.
    defaultEditStyleController = nullptr;
    // Another controller may have been installed since start-up; that one is left in place. The
    // unique_ptr frees ours on return, after this step.
    if (DefaultStyleController() == controller.get()) SetDefaultStyleController(nullptr);
}

}  // namespace

// Starts before the repository unit, which has + 5, and stops after it, so the default controller
// is still there while that unit frees its shared items.
QV_UNIT(kUnitEditCore + 3, EditCoreStyles, StartEditStyles, StopEditStyles);

TqxEditStyleController* DefaultEditStyleController() { return defaultEditStyleController; }

// TqxCustomEditStyle -----------------------------------------------------------

TqxCustomEditStyle::TqxCustomEditStyle(TPersistent* AOwner, Integer AState, TqxContainerStyle* AParentStyle,
                                       bool ADirectAccessMode)
    : TqxContainerStyle(AOwner, AState, AParentStyle, ADirectAccessMode,
                        AState == qxcsNormal ? InitialEditStyleController(AOwner, ADirectAccessMode) : nullptr) {}

// A source that is not an edit style supplies container values only, and the edit fields here keep
// what they had.
void TqxCustomEditStyle::Assign(TPersistent* ASource) {
    auto* source = dynamic_cast<TqxCustomEditStyle*>(ASource);
    if (!source) {
        TqxContainerStyle::Assign(ASource);
        return;
    }
    BeginUpdate();
    // Runs on every way out, so an exception in the base Assign cannot leave the update open.
    TScopeExit endUpdate([this] { EndUpdate(); });
    // Copied field to field: the setters would mark each value assigned and, in a state style,
    // send some of them to the parent. The getters would bring in values the source merely takes
    // from its controller or parent.
    buttonStyle_ = source->buttonStyle_;
    buttonTransparency_ = source->buttonTransparency_;
    gradientButtons_ = source->gradientButtons_;
    popupBorderStyle_ = source->popupBorderStyle_;
    popupOption_ = source->popupOption_;
    TqxContainerStyle::Assign(ASource);
    Changed();
}

// The button style is left out because each state style keeps its own.
TqxContainerStyleValues TqxCustomEditStyle::GetBaseStyleValues() const {
    return TqxContainerStyle::GetBaseStyleValues() | StyleValueBit(esvButtonTransparency) |
           StyleValueBit(esvPopupBorderStyle) | StyleValueBit(esvGradientButtons);
}

bool TqxCustomEditStyle::StyleValueName(TqxContainerStyleValue AValue, String& AName) const {
    if (AValue >= esvButtonStyle && AValue <= esvGradientButtons) {
        AName = kEditStyleValueNames[AValue - esvButtonStyle];
        return true;
    }
    return TqxContainerStyle::StyleValueName(AValue, AName);
}

// A value held by the controller's style counts as assigned too, since the test is whether any
// holder is found.
bool TqxCustomEditStyle::IsValueAssigned(TqxContainerStyleValue AValue) const {
    if (AValue >= esvButtonStyle && AValue <= esvGradientButtons) return FindEditAssigned(AValue) != nullptr;
    return TqxContainerStyle::IsValueAssigned(AValue);
}

// The result may be another style than this one, so callers must read the field from the returned
// style.
const TqxCustomEditStyle* TqxCustomEditStyle::FindEditAssigned(TqxContainerStyleValue AValue) const {
    if (DirectAccessMode()) return OwnsValue(AValue) ? this : nullptr;
    // A controller of plain container styles holds none of these values, whatever its bits say.
    return dynamic_cast<const TqxCustomEditStyle*>(FindAssigned(AValue));
}

// For a hot style with no button style of its own or from its controller, DefaultButtonStyle asks
// the parent. If the parent holds btsFlat, that is the answer; if it finds nothing either,
// btsDefault is.
TqxEditButtonStyle TqxCustomEditStyle::GetButtonStyle() const {
    const TqxCustomEditStyle* style = FindEditAssigned(esvButtonStyle);
    return style ? style->buttonStyle_ : DefaultButtonStyle();
}

void TqxCustomEditStyle::SetButtonStyle(TqxEditButtonStyle AValue) {
    // An equal field is not enough to skip the write. A new style already has btsDefault in the
    // field, but setting btsDefault must still mark it assigned so that it overrides the
    // controller's value.
    if (OwnsValue(esvButtonStyle) && buttonStyle_ == AValue) return;
    buttonStyle_ = AValue;
    // Marked before Changed, so whoever reads the style in response already finds the new value.
    AssignValue(esvButtonStyle);
    Changed();
}

TqxEditButtonTransparency TqxCustomEditStyle::GetButtonTransparency() const {
    const TqxCustomEditStyle* style = FindEditAssigned(esvButtonTransparency);
    return style ? style->buttonTransparency_ : DefaultButtonTransparency();
}

void TqxCustomEditStyle::SetButtonTransparency(TqxEditButtonTransparency AValue) {
    // Tested first, so a state style changes neither its own field nor its assigned mark.
    if (!IsBaseStyle()) return EditParent()->SetButtonTransparency(AValue);
    if (OwnsValue(esvButtonTransparency) && buttonTransparency_ == AValue) return;
    buttonTransparency_ = AValue;
    AssignValue(esvButtonTransparency);
    Changed();
}

TqxEditPopupBorderStyle TqxCustomEditStyle::GetPopupBorderStyle() const {
    const TqxCustomEditStyle* style = FindEditAssigned(esvPopupBorderStyle);
    return style ? style->popupBorderStyle_ : DefaultPopupBorderStyle();
}

void TqxCustomEditStyle::SetPopupBorderStyle(TqxEditPopupBorderStyle AValue) {
    if (!IsBaseStyle()) return EditParent()->SetPopupBorderStyle(AValue);
    if (OwnsValue(esvPopupBorderStyle) && popupBorderStyle_ == AValue) return;
    popupBorderStyle_ = AValue;
    AssignValue(esvPopupBorderStyle);
    Changed();
}

bool TqxCustomEditStyle::GetGradientButtons() const {
    const TqxCustomEditStyle* style = FindEditAssigned(esvGradientButtons);
    return style ? style->gradientButtons_ : DefaultGradientButtons();
}

// The popup option has no assigned mark, so controllers play no part: the base style's field is
// the answer, true unless changed.
bool TqxCustomEditStyle::GetRootPopupOption() const { return EditBaseStyle()->popupOption_; }

void TqxCustomEditStyle::SetRootPopupOption(bool AValue) {
    if (!IsBaseStyle()) return EditParent()->SetRootPopupOption(AValue);
    // With no assigned mark to set, an equal value leaves nothing to do.
    if (popupOption_ == AValue) return;
    popupOption_ = AValue;
    Changed();
}

// Reached only when the lookup found no holder. The parent is asked through its getter, not its
// field, so its controller is consulted before the constant is used.
TqxEditButtonStyle TqxCustomEditStyle::DefaultButtonStyle() const {
    return IsBaseStyle() ? btsDefault : EditParent()->GetButtonStyle();
}

TqxEditButtonTransparency TqxCustomEditStyle::DefaultButtonTransparency() const {
    return IsBaseStyle() ? ebtNone : EditParent()->GetButtonTransparency();
}

bool TqxCustomEditStyle::DefaultGradientButtons() const {
    return IsBaseStyle() ? false : EditParent()->GetGradientButtons();
}

TqxEditPopupBorderStyle TqxCustomEditStyle::DefaultPopupBorderStyle() const {
    return IsBaseStyle() ? epbsDefault : EditParent()->GetPopupBorderStyle();
}

// Applies the same rule as the constructor, which calls the function directly because this
// override cannot be reached while the base class is being constructed.
TqxStyleController* TqxCustomEditStyle::GetDefaultStyleController() const {
    return InitialEditStyleController(Owner(), DirectAccessMode());
}

// TqxEditStyle -----------------------------------------------------------------

TqxEditStyleController* TqxEditStyle::GetStyleController() const {
    // Null when there is no controller and also when it is a plain container style controller.
    return dynamic_cast<TqxEditStyleController*>(StyleController());
}

// The qualification is needed: an unqualified call would choose this same overload and recurse
// without end.
void TqxEditStyle::SetStyleController(TqxEditStyleController* AValue) { TqxContainerStyle::SetStyleController(AValue); }

// TqxEditStyleController -------------------------------------------------------

TqxEditStyleController::TqxEditStyleController(TComponent* AOwner)
    : TqxStyleController(AOwner, TqxContainerStyleClass::Of<TqxEditStyle>()) {}

// Must agree with the class passed in the constructor, because the typed Style accessors cast to
// TqxEditStyle without a check.
TqxContainerStyleClass TqxEditStyleController::GetStyleClass() const {
    return TqxContainerStyleClass::Of<TqxEditStyle>();
}
