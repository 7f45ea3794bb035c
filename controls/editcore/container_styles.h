// Styles: how a container, an editor or an editor popup paints itself (border
// colour and style, edges, colour, font, hot tracking, shadow, text colour and
// style, transparent border). A style keeps a value only when it was assigned;
// otherwise its style controller's style of the same state supplies it, else a
// default by state and look-and-feel. A control owns four styles (normal,
// focused, disabled, hot); the three state styles take several values from the
// normal one. A style controller is a component owning four styles that tells
// the styles using it when they change.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel.h"
#include "framework/rtl/component.h"
#include "framework/vcl/graphics.h"

QV_ENUM(TqxContainerBorderStyle, cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11)

// Style values by number; edit styles number theirs from 10 on.
using TqxContainerStyleValue = Integer;
// A set of style values, bit i for value i.
using TqxContainerStyleValues = Cardinal;
constexpr TqxContainerStyleValue csvBorderColor = 0;
constexpr TqxContainerStyleValue csvBorderStyle = 1;
constexpr TqxContainerStyleValue csvColor = 2;
constexpr TqxContainerStyleValue csvEdges = 3;
constexpr TqxContainerStyleValue csvFont = 4;
constexpr TqxContainerStyleValue csvHotTrack = 5;
constexpr TqxContainerStyleValue csvShadow = 6;
constexpr TqxContainerStyleValue csvTextColor = 7;
constexpr TqxContainerStyleValue csvTextStyle = 8;
constexpr TqxContainerStyleValue csvTransparentBorder = 9;
constexpr TqxContainerStyleValues StyleValueBit(TqxContainerStyleValue AValue) { return 1u << AValue; }

// State index of a style.
constexpr Integer qxcsNormal = 0;
constexpr Integer qxcsFocused = 1;
constexpr Integer qxcsDisabled = 2;
constexpr Integer qxcsHot = 3;

// What a style asks of the container that owns it.
class IqxContainerStyleOwner {
public:
    virtual ~IqxContainerStyleOwner() = default;
    virtual bool StyleOwnerParentColor() const = 0;
    virtual void StyleOwnerSetParentColor(bool AValue) = 0;
    virtual bool StyleOwnerParentFont() const = 0;
    virtual void StyleOwnerSetParentFont(bool AValue) = 0;
    // The initial ParentColor of the container.
    virtual bool StyleOwnerDefaultParentColor() const = 0;
    virtual bool StyleOwnerIsInplace() const = 0;
    // Style values the container does not use.
    virtual TqxContainerStyleValues StyleOwnerIgnoredValues() const = 0;
    // The colour of the container's parent control; False when it has none.
    virtual bool StyleOwnerParentControlColor(TColor& AColor) const = 0;
};

class TqxContainerStyle;
class TqxStyleController;

using TqxContainerStyleClass = TClassOf<TqxContainerStyle, TPersistent*, Integer, TqxContainerStyle*, bool>;

class TqxContainerStyle : public TPersistent {
    QV_CLASS(TqxContainerStyle, TPersistent)
public:
    // AParentStyle is nil for the normal style (state 0). A raw style is a plain
    // value holder for painting without a control.
    TqxContainerStyle(TPersistent* AOwner, Integer AState, TqxContainerStyle* AParentStyle, bool ADirectAccessMode);
    ~TqxContainerStyle() override;

    void Assign(TPersistent* ASource) override;
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    virtual void RestoreDefaults();

    TqxContainerStyleValues AssignedValues() const;
    void SetAssignedValues(TqxContainerStyleValues AValue);
    TColor BorderColor() const;
    void SetBorderColor(TColor AValue);
    TqxContainerBorderStyle BorderStyle() const;
    void SetBorderStyle(TqxContainerBorderStyle AValue);
    virtual TColor Color() const;
    void SetColor(TColor AValue);
    TqxBorders Edges() const;
    void SetEdges(TqxBorders AValue);
    TFont* Font() const;
    void SetFont(TFont* AValue);
    bool HotTrack() const;
    void SetHotTrack(bool AValue);
    TqxLookAndFeel* LookAndFeel() const;
    void SetLookAndFeel(TqxLookAndFeel* AValue);
    bool Shadow() const;
    void SetShadow(bool AValue);
    // nil while the default controller is in use.
    TqxStyleController* StyleController() const;
    void SetStyleController(TqxStyleController* AValue);
    TColor TextColor() const { return GetTextColor(); }
    void SetTextColor(TColor AValue);
    TFontStyles TextStyle() const { return GetTextStyle(); }
    void SetTextStyle(TFontStyles AValue);
    bool TransparentBorder() const;
    void SetTransparentBorder(bool AValue);

    // The font to paint with: Font with TextColor and TextStyle, rebuilt on each call.
    TFont* GetPaintFont();
    virtual TColor GetEffectiveColor() const;
    virtual TColor GetTextColor() const;
    virtual TFontStyles GetTextStyle() const;
    virtual TqxContainerStyleValues GetBaseStyleValues() const;
    virtual Integer StyleValueCount() const { return 10; }
    virtual bool StyleValueName(TqxContainerStyleValue AValue, String& AName) const;
    bool FindStyleValue(const String& AName, TqxContainerStyleValue& AValue) const;
    bool IsStateStyleValue(const String& AName) const;
    virtual bool HasBorder() const;
    // Found on the style itself or through its controller chain.
    virtual bool IsValueAssigned(TqxContainerStyleValue AValue) const;

    bool IsBaseStyle() const { return parent_ == nullptr; }
    TqxContainerStyle* GetBaseStyle() { return parent_ ? parent_ : this; }
    const TqxContainerStyle* GetBaseStyle() const { return parent_ ? parent_ : this; }
    IqxContainerStyleOwner* GetContainer() const;
    TqxStyleController* ActiveStyleController() const;
    Integer State() const { return state_; }
    bool DirectAccessMode() const { return raw_; }
    bool IsDestroying() const { return destroying_; }
    void LockFontAssignedValue(bool ALock);
    void UpdateFont();
    void ResetFont(TFont* AFont);
    // Takes the value out of the own assigned values without telling anyone.
    void ForgetValue(TqxContainerStyleValue AValue) { assignedValues_ &= ~StyleValueBit(AValue); }

    TNotifyEvent OnChanged;

    // What form streaming stores.
    bool IsBorderColorStored() const { return IsValueStored(csvBorderColor); }
    bool IsBorderStyleStored() const { return IsValueStored(csvBorderStyle); }
    bool IsColorStored() const { return IsValueStored(csvColor); }
    bool IsEdgesStored() const { return IsValueStored(csvEdges); }
    bool IsFontStored() const { return IsValueStored(csvFont); }
    bool IsHotTrackStored() const { return IsValueStored(csvHotTrack); }
    bool IsShadowStored() const { return IsValueStored(csvShadow); }
    bool IsTextColorStored() const { return IsValueStored(csvTextColor); }
    bool IsTextStyleStored() const { return IsValueStored(csvTextStyle); }
    bool IsTransparentBorderStored() const { return IsValueStored(csvTransparentBorder); }
    bool IsStyleControllerStored() const { return IsBaseStyle(); }

    virtual void ControllerChanged();
    virtual void ControllerFreeNotification(TqxStyleController* AController);

protected:
    // AInitialController: the controller a normal style starts with (a
    // descendant's default controller, which it cannot ask for while constructing).
    TqxContainerStyle(TPersistent* AOwner, Integer AState, TqxContainerStyle* AParentStyle, bool ADirectAccessMode,
                      TqxStyleController* AInitialController);
    TPersistent* GetOwner() override { return owner_; }
    virtual void Changed();
    virtual TColor DefaultBorderColor() const;
    virtual TqxContainerBorderStyle DefaultBorderStyle() const;
    virtual TColor DefaultColor() const;
    virtual TqxBorders DefaultEdges() const { return qxBordersAll; }
    virtual bool DefaultHotTrack() const { return true; }
    virtual bool DefaultShadow() const { return false; }
    virtual TColor DefaultTextColor() const;
    virtual TFontStyles DefaultTextStyle() const;
    virtual bool DefaultTransparentBorder() const { return true; }
    virtual void FontChanged(TObject* Sender);
    virtual TqxStyleController* GetDefaultStyleController() const;
    bool IsValueStored(TqxContainerStyleValue AValue) const;
    // The style (own or of a controller) that holds the value, or nil.
    const TqxContainerStyle* FindAssigned(TqxContainerStyleValue AValue) const;
    bool OwnsValue(TqxContainerStyleValue AValue) const { return (assignedValues_ & StyleValueBit(AValue)) != 0; }
    void AssignValue(TqxContainerStyleValue AValue) { assignedValues_ |= StyleValueBit(AValue); }

    TqxContainerStyle* Parent() const { return parent_; }
    TPersistent* Owner() const { return owner_; }

private:
    void CheckChanges();
    void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues);

    TColor borderColor_ = clDefault;
    TqxContainerBorderStyle borderStyle_ = cbsNone;
    TqxBorders edges_;
    bool hotTrack_ = false;
    bool shadow_ = false;
    bool transparentBorder_ = false;
    TColor color_ = clDefault;
    TFont* font_ = nullptr;             // ownedFont_, or in direct access mode a font given
    std::unique_ptr<TFont> ownedFont_;  // a normal style's that is not raw
    TColor textColor_ = clDefault;
    TFontStyles textStyle_;
    TqxContainerStyleValues assignedValues_ = 0;
    bool raw_;
    Integer fontAssignedLock_ = 0;
    Integer updateCount_ = 0;
    bool modified_ = false;
    bool destroying_ = false;
    TPersistent* owner_;
    TqxContainerStyle* parent_;
    Integer state_;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
    TqxStyleController* controller_ = nullptr;
    std::unique_ptr<TFont> paintFont_;
};

// The four styles of one owner, by state.
class TqxContainerStyles : public TObject {
    QV_CLASS(TqxContainerStyles, TObject)
public:
    TqxContainerStyles(TPersistent* AOwner, TqxContainerStyleClass AStyleClass);
    ~TqxContainerStyles() override;

    TqxContainerStyle* Style(Integer AState) const { return styles_[AState].get(); }
    TqxContainerStyle* GetNormalStyle() const { return styles_[qxcsNormal].get(); }
    TqxContainerStyle* GetFocusedStyle() const { return styles_[qxcsFocused].get(); }
    TqxContainerStyle* GetDisabledStyle() const { return styles_[qxcsDisabled].get(); }
    TqxContainerStyle* GetHotStyle() const { return styles_[qxcsHot].get(); }
    void SetOnChanged(TNotifyEvent AHandler);
    void AssignNormalStyle(TqxContainerStyle* AValue) { GetNormalStyle()->Assign(AValue); }
    void AssignFocusedStyle(TqxContainerStyle* AValue) { GetFocusedStyle()->Assign(AValue); }
    void AssignDisabledStyle(TqxContainerStyle* AValue) { GetDisabledStyle()->Assign(AValue); }
    void AssignHotStyle(TqxContainerStyle* AValue) { GetHotStyle()->Assign(AValue); }

private:
    // By state; an array frees its elements last first, so the hot style goes
    // first and the normal one, which the others inherit from, last.
    std::array<std::unique_ptr<TqxContainerStyle>, 4> styles_;
};
using TqxContainerStylesClass = TClassOf<TqxContainerStyles, TPersistent*, TqxContainerStyleClass>;
// The style-set class, TqxContainerStyles for a nil one.
TqxContainerStylesClass StylesClassOrDefault(TqxContainerStylesClass AClass);

class TqxStyleController : public TComponent {
    QV_CLASS(TqxStyleController, TComponent)
public:
    explicit TqxStyleController(TComponent* AOwner);
    ~TqxStyleController() override;

    void Loaded() override;
    virtual void Changed();
    virtual void AddListener(TqxContainerStyle* AStyle);
    virtual void RemoveListener(TqxContainerStyle* AStyle);
    virtual TqxContainerStyleClass GetStyleClass() const { return styleClass_; }
    virtual TqxContainerStylesClass GetStylesClass() const { return stylesClass_; }
    TqxContainerStyle* GetStyle() const { return styles_->GetNormalStyle(); }
    TqxContainerStyle* Style(Integer AState) const { return styles_->Style(AState); }
    TqxContainerStyles* Styles() const { return styles_.get(); }
    void ScaleFont(Integer M, Integer D);
    bool IsDestroying() const { return destroying_; }
    Integer ListenerCount() const { return static_cast<Integer>(listeners_.size()); }

    TNotifyEvent OnStyleChanged;

protected:
    // Descendants name their style and style-set classes here (they are needed while constructing).
    TqxStyleController(TComponent* AOwner, TqxContainerStyleClass AStyleClass,
                       TqxContainerStylesClass AStylesClass = nullptr);

private:
    void StyleChanged(TObject*) { Changed(); }

    std::vector<TqxContainerStyle*> listeners_;
    TqxContainerStyleClass styleClass_;
    TqxContainerStylesClass stylesClass_;
    std::unique_ptr<TqxContainerStyles> styles_;
    bool destroying_ = false;
    bool fontScaled_ = false;
};

// The process-wide default style controller (nil until the editor unit sets it).
TqxStyleController* DefaultStyleController();
void SetDefaultStyleController(TqxStyleController* AController);

// Locale-aware equality of two texts.
bool StringsEqual(const String& S1, const String& S2, bool ACaseSensitive);
