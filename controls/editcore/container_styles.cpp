/*
 * Resolves the look of a container editor per state and carries changes between styles and shared
 * controllers. A getter usually tries the style's own assigned value, then the same state in the
 * active controller and that controller's own controller, and last a default, which for state
 * styles mostly leads back to the normal style. Setters store the value, mark it assigned and call
 * Changed, which raises OnChanged once no update is open. A controller hooks the changes of its
 * own styles and tells the normal styles attached to it to refresh their font and report a change.
 */
#include "controls/editcore/container_styles.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TqxContainerStyle) {
    using S = TqxContainerStyle;
    // The bit set is not streamed. Each stored value goes back in through its own setter, which
    // calls AssignValue for it.
    c.Property(L"AssignedValues", &S::AssignedValues, &S::SetAssignedValues).Stored(false);
    c.Property(L"BorderColor", &S::BorderColor, &S::SetBorderColor)
        .Type(TypeInfoTColor())
        .Stored(&S::IsBorderColorStored);
    c.Property(L"BorderStyle", &S::BorderStyle, &S::SetBorderStyle).Stored(&S::IsBorderStyleStored);
    c.Property(L"Color", &S::Color, &S::SetColor).Type(TypeInfoTColor()).Stored(&S::IsColorStored);
    c.Property(L"Edges", &S::Edges, &S::SetEdges).Stored(&S::IsEdgesStored);
    c.Property(L"Font", &S::Font, &S::SetFont).Stored(&S::IsFontStored);
    c.Property(L"HotTrack", &S::HotTrack, &S::SetHotTrack).Stored(&S::IsHotTrackStored);
    c.Property(L"LookAndFeel", &S::LookAndFeel, &S::SetLookAndFeel);
    c.Property(L"Shadow", &S::Shadow, &S::SetShadow).Stored(&S::IsShadowStored);
    c.Property(L"StyleController", &S::StyleController, &S::SetStyleController).Stored(&S::IsStyleControllerStored);
    c.Property(L"TextColor", &S::TextColor, &S::SetTextColor).Type(TypeInfoTColor()).Stored(&S::IsTextColorStored);
    c.Property(L"TextStyle", &S::TextStyle, &S::SetTextStyle).Stored(&S::IsTextStyleStored);
    c.Property(L"TransparentBorder", &S::TransparentBorder, &S::SetTransparentBorder)
        .Stored(&S::IsTransparentBorderStored);
}

QV_DEFINE_CLASS(TqxContainerStyles) {}

QV_DEFINE_CLASS(TqxStyleController) {}

namespace {

TqxStyleController* defaultStyleController = nullptr;

// Indexed by the csv constants, so the order here must follow theirs. StyleValueName checks its
// index against the literal 10, which has to change together with this table.
const wchar_t* const kStyleValueNames[] = {L"BorderColor", L"BorderStyle",      L"Color",  L"Edges",
                                           L"Font",        L"HotTrack",         L"Shadow", L"TextColor",
                                           L"TextStyle",   L"TransparentBorder"};

// The border a hot or focused style shows when the normal one has this one.
TqxContainerBorderStyle RaisedBorderStyle(TqxContainerBorderStyle AStyle) {
    // One step up: cbsSingle becomes cbsThick and cbsFlat becomes cbs3D. Styles without a heavier
    // partner, such as cbs3D itself, come back unchanged.
    switch (AStyle) {
    case cbsNone: return cbsFlat;
    case cbsSingle: return cbsThick;
    case cbsFlat: return cbs3D;
    default: return AStyle;
    }
}

}  // namespace

TqxStyleController* DefaultStyleController() { return defaultStyleController; }
// Only the pointer changes here. Styles that already exist stay with the controller they have; new
// ones pick up this value in their constructor.
void SetDefaultStyleController(TqxStyleController* AController) { defaultStyleController = AController; }

bool StringsEqual(const String& S1, const String& S2, bool ACaseSensitive) {
    return ACaseSensitive ? S1 == S2 : AnsiUpperCase(S1) == AnsiUpperCase(S2);
}

// TqxContainerStyle -------------------------------------------------------------

TqxContainerStyle::TqxContainerStyle(TPersistent* AOwner, Integer AState, TqxContainerStyle* AParentStyle,
                                     bool ADirectAccessMode)
    : TqxContainerStyle(AOwner, AState, AParentStyle, ADirectAccessMode, DefaultStyleController()) {}

// The parent is dropped for the normal state, so a normal style ends its own fallback chain. A raw
// style gets no font of its own: it points at one supplied through SetFont or Assign, and starts
// with colour, font, text colour and text style marked as assigned.
TqxContainerStyle::TqxContainerStyle(TPersistent* AOwner, Integer AState, TqxContainerStyle* AParentStyle,
                                     bool ADirectAccessMode, TqxStyleController* AInitialController)
    : raw_(ADirectAccessMode), owner_(AOwner), parent_(AState == qxcsNormal ? nullptr : AParentStyle), state_(AState) {
    if (raw_)
        assignedValues_ = StyleValueBit(csvColor) | StyleValueBit(csvFont) | StyleValueBit(csvTextColor) |
                          StyleValueBit(csvTextStyle);
    if (IsBaseStyle() && !raw_) {
        ownedFont_ = std::make_unique<TFont>();
        font_ = ownedFont_.get();
        font_->OnChange = TNotifyEvent(this, &TqxContainerStyle::FontChanged);
    }
    paintFont_ = std::make_unique<TFont>();
    // The controller comes last because attaching to it already uses the other parts: AddListener
    // links the look-and-feel, and ControllerChanged refreshes the font.
    if (IsBaseStyle()) {
        lookAndFeel_ = std::make_unique<TqxLookAndFeel>(this);
        lookAndFeel_->OnChanged = TqxLookAndFeelChangedEvent(this, &TqxContainerStyle::LookAndFeelChanged);
        // Null must not be passed on, since SetStyleController would replace it with the default
        // controller.
        if (AInitialController) SetStyleController(AInitialController);
    }
}

TqxContainerStyle::~TqxContainerStyle() {
    // Set first so that changes reported during the teardown no longer reach OnChanged.
    destroying_ = true;
    // Must come before the look-and-feel is released, because RemoveListener clears that object's
    // master.
    if (IsBaseStyle() && controller_) controller_->RemoveListener(this);
    controller_ = nullptr;
    lookAndFeel_.reset();
    paintFont_.reset();
    font_ = nullptr;
    ownedFont_.reset();
}

void TqxContainerStyle::Assign(TPersistent* ASource) {
    auto* source = dynamic_cast<TqxContainerStyle*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    // The steps below call Changed several times. The open update merges them into one OnChanged,
    // raised when the scope ends.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    {
        if (IsBaseStyle()) {
            // StyleController returns null when the source uses the default controller, and
            // SetStyleController turns null back into the default, so "default" is copied as such
            // and not as an explicit choice.
            SetStyleController(source->StyleController());
            SetLookAndFeel(source->LookAndFeel());
        }
        borderColor_ = source->borderColor_;
        borderStyle_ = source->borderStyle_;
        edges_ = source->edges_;
        hotTrack_ = source->hotTrack_;
        shadow_ = source->shadow_;
        transparentBorder_ = source->transparentBorder_;
        color_ = source->color_;
        if (raw_) {
            // Raw styles share the source's font object by pointer; nothing is copied, so that
            // font must outlive its use here.
            font_ = source->Font();
            textColor_ = source->GetTextColor();
        } else {
            if (font_ && source->Font()) {
                // The copy fires FontChanged, which would mark the font as assigned. The lock
                // prevents that, as whether it counts as assigned is the source's decision, copied
                // further down.
                LockFontAssignedValue(true);
                TScopeExit unlock([this] { LockFontAssignedValue(false); });
                font_->Assign(source->Font());
                if (source->raw_) font_->SetColor(source->textColor_);
            }
            // Takes the resolved colour, not the source's field, so the field holds what the
            // source really shows even when the value is not assigned there.
            textColor_ = source->GetTextColor();
            textStyle_ = source->GetTextStyle();
        }
        // Copied after the setters and the font so that the final bits are exactly the source's,
        // whatever those steps marked.
        assignedValues_ = source->assignedValues_;
        Changed();
    }
}

void TqxContainerStyle::EndUpdate() {
    // The guard keeps an unmatched EndUpdate from driving the count below zero, which would block
    // CheckChanges.
    if (updateCount_ > 0) --updateCount_;
    CheckChanges();
}

void TqxContainerStyle::Changed() {
    modified_ = true;
    CheckChanges();
}

void TqxContainerStyle::CheckChanges() {
    if (!modified_ || updateCount_ != 0) return;
    // Cleared before the event, so a change made inside the handler is recorded as a new one.
    // Example: two setters in one update set the flag twice, and the closing EndUpdate raises a
    // single OnChanged.
    modified_ = false;
    if (!destroying_ && !raw_ && OnChanged.Assigned()) OnChanged(this);
}

void TqxContainerStyle::RestoreDefaults() {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    {
        SetAssignedValues(0);
        if (IsBaseStyle()) {
            lookAndFeel_->Reset();
            if (IqxContainerStyleOwner* container = GetContainer()) {
                container->StyleOwnerSetParentColor(false);
                container->StyleOwnerSetParentFont(true);
            } else if (!raw_) {
                ResetFont(font_);
            }
            if (IqxContainerStyleOwner* container = GetContainer()) {
                TqxStyleController* controller = ActiveStyleController();
                // IsValueAssigned also searches the controllers behind this one. Parent colour is
                // switched back on only when none of them supplies a colour, because Color prefers
                // the parent's colour and would hide theirs.
                const bool controllerColor = controller && controller->GetStyle()->IsValueAssigned(csvColor);
                if (container->StyleOwnerDefaultParentColor() && !controllerColor)
                    container->StyleOwnerSetParentColor(true);
            }
        }
    }
}

// Returns the style that holds the value, or null if the caller must use its default. The parent
// style is not searched here: a hot colour set in a controller therefore wins over the editor's
// own normal colour, which is reached only through DefaultColor. The recursion ends because
// SetStyleController refuses circular chains.
const TqxContainerStyle* TqxContainerStyle::FindAssigned(TqxContainerStyleValue AValue) const {
    if (OwnsValue(AValue)) return this;
    if (TqxStyleController* controller = ActiveStyleController())
        return controller->Style(state_)->FindAssigned(AValue);
    return nullptr;
}

bool TqxContainerStyle::IsValueAssigned(TqxContainerStyleValue AValue) const { return FindAssigned(AValue) != nullptr; }

IqxContainerStyleOwner* TqxContainerStyle::GetContainer() const {
    // Null when the owner does not implement the interface; callers then take the path without a
    // container.
    return dynamic_cast<IqxContainerStyleOwner*>(owner_);
}

TqxStyleController* TqxContainerStyle::ActiveStyleController() const { return GetBaseStyle()->controller_; }

TqxStyleController* TqxContainerStyle::GetDefaultStyleController() const { return DefaultStyleController(); }

TqxContainerStyleValues TqxContainerStyle::AssignedValues() const {
    // Sets one bit for each value, so ten values give 1024 - 1 = 1023. A raw style thus reports
    // everything as assigned, whatever its own bits say.
    if (raw_) return (1u << StyleValueCount()) - 1;
    return assignedValues_;
}

void TqxContainerStyle::SetAssignedValues(TqxContainerStyleValues AValue) {
    if (assignedValues_ == AValue) return;
    assignedValues_ = AValue;
    // Other values are looked up on each read, but the font is a live copy. When its bit is
    // dropped, it has to be filled again from the controller or the defaults.
    if (IsBaseStyle()) UpdateFont();
    Changed();
}

TColor TqxContainerStyle::BorderColor() const {
    if (raw_) return clDefault;
    if (const TqxContainerStyle* style = FindAssigned(csvBorderColor)) return style->borderColor_;
    return DefaultBorderColor();
}

void TqxContainerStyle::SetBorderColor(TColor AValue) {
    // Equal values are skipped only if already assigned. Writing a colour that merely matches the
    // unassigned field must still set the bit, or the style would go on following its controller.
    // The other setters use the same test.
    if (OwnsValue(csvBorderColor) && borderColor_ == AValue) return;
    borderColor_ = AValue;
    AssignValue(csvBorderColor);
    Changed();
}

TqxContainerBorderStyle TqxContainerStyle::BorderStyle() const {
    if (raw_) return OwnsValue(csvBorderStyle) ? borderStyle_ : DefaultBorderStyle();
    if (const TqxContainerStyle* style = FindAssigned(csvBorderStyle)) return style->borderStyle_;
    return DefaultBorderStyle();
}

void TqxContainerStyle::SetBorderStyle(TqxContainerBorderStyle AValue) {
    if (OwnsValue(csvBorderStyle) && borderStyle_ == AValue) return;
    borderStyle_ = AValue;
    AssignValue(csvBorderStyle);
    Changed();
}

TColor TqxContainerStyle::Color() const {
    if (raw_) return color_;
    // The parent control's colour comes before assigned colours here. With clRed assigned and a
    // parent of clBtnFace in use, Color gives clBtnFace while GetEffectiveColor gives clRed.
    if (IsBaseStyle())
        if (IqxContainerStyleOwner* container = GetContainer()) {
            TColor parentColor;
            if (container->StyleOwnerParentColor() && container->StyleOwnerParentControlColor(parentColor))
                return parentColor;
        }
    if (const TqxContainerStyle* style = FindAssigned(csvColor)) return style->color_;
    return DefaultColor();
}

TColor TqxContainerStyle::GetEffectiveColor() const {
    if (raw_) return color_;
    if (const TqxContainerStyle* style = FindAssigned(csvColor)) return style->color_;
    // Reached only when no style or controller assigns a colour, and skipped for in-place editors,
    // which go straight to the default.
    if (IsBaseStyle())
        if (IqxContainerStyleOwner* container = GetContainer()) {
            TColor parentColor;
            if (!container->StyleOwnerIsInplace() && container->StyleOwnerParentColor() &&
                container->StyleOwnerParentControlColor(parentColor))
                return parentColor;
        }
    return DefaultColor();
}

void TqxContainerStyle::SetColor(TColor AValue) {
    if (OwnsValue(csvColor) && color_ == AValue) return;
    color_ = AValue;
    AssignValue(csvColor);
    Changed();
}

TqxBorders TqxContainerStyle::Edges() const {
    // Edges, font, hot tracking, shadow and transparent border exist once for all states. State
    // styles forward reads and writes to the parent, so setting them on a hot style changes the
    // normal one. GetBaseStyleValues must list the same five.
    if (!IsBaseStyle()) return parent_->Edges();
    if (raw_) return {};
    if (const TqxContainerStyle* style = FindAssigned(csvEdges)) return style->edges_;
    return DefaultEdges();
}

void TqxContainerStyle::SetEdges(TqxBorders AValue) {
    if (!IsBaseStyle()) return parent_->SetEdges(AValue);
    if (OwnsValue(csvEdges) && edges_ == AValue) return;
    edges_ = AValue;
    AssignValue(csvEdges);
    Changed();
}

TFont* TqxContainerStyle::Font() const { return IsBaseStyle() ? font_ : parent_->Font(); }

void TqxContainerStyle::SetFont(TFont* AValue) {
    if (!IsBaseStyle()) return parent_->SetFont(AValue);
    if (raw_) {
        // The caller keeps ownership of the font, and no change is reported.
        font_ = AValue;
        return;
    }
    {
        LockFontAssignedValue(true);
        TScopeExit unlock([this] { LockFontAssignedValue(false); });
        font_->Assign(AValue);
    }
    // Set explicitly because the lock kept FontChanged from doing it; this way a font equal to the
    // current one also becomes assigned.
    AssignValue(csvFont);
    Changed();
}

bool TqxContainerStyle::HotTrack() const {
    if (!IsBaseStyle()) return parent_->HotTrack();
    if (raw_) return OwnsValue(csvHotTrack) ? hotTrack_ : DefaultHotTrack();
    if (const TqxContainerStyle* style = FindAssigned(csvHotTrack)) return style->hotTrack_;
    return DefaultHotTrack();
}

void TqxContainerStyle::SetHotTrack(bool AValue) {
    if (!IsBaseStyle()) return parent_->SetHotTrack(AValue);
    if (OwnsValue(csvHotTrack) && hotTrack_ == AValue) return;
    hotTrack_ = AValue;
    AssignValue(csvHotTrack);
    Changed();
}

TqxLookAndFeel* TqxContainerStyle::LookAndFeel() const {
    return IsBaseStyle() ? lookAndFeel_.get() : parent_->LookAndFeel();
}

void TqxContainerStyle::SetLookAndFeel(TqxLookAndFeel* AValue) {
    if (!IsBaseStyle()) return parent_->SetLookAndFeel(AValue);
    // Copies the settings into the owned object and sets no bit. Changes come back through
    // LookAndFeelChanged.
    lookAndFeel_->Assign(AValue);
}

void TqxContainerStyle::LookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) { Changed(); }

bool TqxContainerStyle::Shadow() const {
    if (!IsBaseStyle()) return parent_->Shadow();
    if (raw_) return false;
    if (const TqxContainerStyle* style = FindAssigned(csvShadow)) return style->shadow_;
    return DefaultShadow();
}

void TqxContainerStyle::SetShadow(bool AValue) {
    if (!IsBaseStyle()) return parent_->SetShadow(AValue);
    if (OwnsValue(csvShadow) && shadow_ == AValue) return;
    shadow_ = AValue;
    AssignValue(csvShadow);
    Changed();
}

bool TqxContainerStyle::TransparentBorder() const {
    if (!IsBaseStyle()) return parent_->TransparentBorder();
    if (raw_) return true;
    if (const TqxContainerStyle* style = FindAssigned(csvTransparentBorder)) return style->transparentBorder_;
    return DefaultTransparentBorder();
}

void TqxContainerStyle::SetTransparentBorder(bool AValue) {
    if (!IsBaseStyle()) return parent_->SetTransparentBorder(AValue);
    if (OwnsValue(csvTransparentBorder) && transparentBorder_ == AValue) return;
    transparentBorder_ = AValue;
    AssignValue(csvTransparentBorder);
    Changed();
}

TColor TqxContainerStyle::GetTextColor() const {
    if (raw_) return textColor_;
    if (const TqxContainerStyle* style = FindAssigned(csvTextColor)) return style->textColor_;
    return DefaultTextColor();
}

void TqxContainerStyle::SetTextColor(TColor AValue) {
    if (OwnsValue(csvTextColor) && GetTextColor() == AValue) return;
    textColor_ = AValue;
    AssignValue(csvTextColor);
    Changed();
}

TFontStyles TqxContainerStyle::GetTextStyle() const {
    if (raw_) return font_ ? font_->Style() : TFontStyles{};
    if (const TqxContainerStyle* style = FindAssigned(csvTextStyle)) return style->textStyle_;
    return DefaultTextStyle();
}

void TqxContainerStyle::SetTextStyle(TFontStyles AValue) {
    if (OwnsValue(csvTextStyle) && GetTextStyle() == AValue) return;
    textStyle_ = AValue;
    AssignValue(csvTextStyle);
    Changed();
}

TqxStyleController* TqxContainerStyle::StyleController() const {
    if (!IsBaseStyle()) return parent_->StyleController();
    // Hides the default controller, so callers see null unless a controller was chosen explicitly.
    return controller_ == DefaultStyleController() ? nullptr : controller_;
}

void TqxContainerStyle::SetStyleController(TqxStyleController* AValue) {
    if (!IsBaseStyle()) return parent_->SetStyleController(AValue);
    // The default controller's own styles take no controller, which makes it the end of every
    // chain that reaches it.
    if (DefaultStyleController() && DefaultStyleController() == owner_) return;
    if (!AValue) AValue = GetDefaultStyleController();
    if (AValue) {
        // A controller whose chain leads back to this style would make lookups cycle.
        for (TqxStyleController* controller = AValue; controller;) {
            TqxContainerStyle* normal = controller->GetStyle();
            if (normal == this) return;
            controller = normal->StyleController();
        }
    }
    if (AValue == controller_) return;
    // Leave the old controller before joining the new one. RemoveListener sets the look-and-feel
    // master to null and would otherwise wipe out the one AddListener has just set.
    if (controller_) controller_->RemoveListener(this);
    controller_ = AValue;
    if (controller_) controller_->AddListener(this);
    ControllerChanged();
}

void TqxContainerStyle::ControllerChanged() {
    // Refreshed before Changed so that OnChanged handlers already see the new font.
    UpdateFont();
    Changed();
}

void TqxContainerStyle::ControllerFreeNotification(TqxStyleController* AController) {
    if (AController && AController == ActiveStyleController()) SetStyleController(nullptr);
}

TFont* TqxContainerStyle::GetPaintFont() {
    // Works on a private copy, since editing the real font would mark it as assigned. Colour and
    // style follow the copy because Assign overwrites them. The style owns the result and rewrites
    // it on the next call.
    if (TFont* font = Font()) paintFont_->Assign(font);
    paintFont_->SetColor(GetTextColor());
    paintFont_->SetStyle(GetTextStyle());
    return paintFont_.get();
}

TqxContainerStyleValues TqxContainerStyle::GetBaseStyleValues() const {
    return StyleValueBit(csvEdges) | StyleValueBit(csvFont) | StyleValueBit(csvHotTrack) | StyleValueBit(csvShadow) |
           StyleValueBit(csvTransparentBorder);
}

bool TqxContainerStyle::StyleValueName(TqxContainerStyleValue AValue, String& AName) const {
    if (AValue >= 0 && AValue < 10) {
        AName = kStyleValueNames[AValue];
        return true;
    }
    AName.clear();
    return false;
}

bool TqxContainerStyle::FindStyleValue(const String& AName, TqxContainerStyleValue& AValue) const {
    // The comparison ignores case. If nothing matches, AValue is left untouched.
    for (TqxContainerStyleValue i = 0; i < StyleValueCount(); ++i) {
        String name;
        if (StyleValueName(i, name) && StringsEqual(name, AName, false)) {
            AValue = i;
            return true;
        }
    }
    return false;
}

bool TqxContainerStyle::IsStateStyleValue(const String& AName) const {
    // Tells whether a property may differ per state: "Color" gives true, "Edges" gives false
    // because it is shared. These two names have no value bit, so they are handled before the
    // lookup, which answers true for unknown names.
    if (AName == L"LookAndFeel" || AName == L"StyleController") return false;
    TqxContainerStyleValue value;
    if (!FindStyleValue(AName, value)) return true;
    return (GetBaseStyleValues() & StyleValueBit(value)) == 0;
}

bool TqxContainerStyle::HasBorder() const { return IsBaseStyle() ? true : parent_->HasBorder(); }

void TqxContainerStyle::LockFontAssignedValue(bool ALock) {
    if (ALock)
        ++fontAssignedLock_;
    else if (fontAssignedLock_ > 0)
        --fontAssignedLock_;
}

void TqxContainerStyle::FontChanged(TObject*) {
    // A direct edit such as changing the size of Font() makes the font assigned. Under the lock
    // the edit is still reported, but the bit stays as it was.
    if (fontAssignedLock_ == 0) AssignValue(csvFont);
    Changed();
}

void TqxContainerStyle::UpdateFont() {
    // An assigned font belongs to the user and is not overwritten, a raw font belongs to someone
    // else, and state styles have none.
    if (raw_ || OwnsValue(csvFont) || !font_) return;
    LockFontAssignedValue(true);
    TScopeExit unlock([this] { LockFontAssignedValue(false); });
    {
        const TqxContainerStyle* source = FindAssigned(csvFont);
        if (source && source != this && source->Font()) {
            font_->Assign(source->Font());
        } else {
            IqxContainerStyleOwner* container = GetContainer();
            // While the container follows its parent's font, the current font is left alone.
            if (!container || !container->StyleOwnerParentFont()) ResetFont(font_);
        }
    }
}

void TqxContainerStyle::ResetFont(TFont* AFont) {
    if (!AFont) return;
    TFont fresh;
    AFont->Assign(&fresh);
}

bool TqxContainerStyle::IsValueStored(TqxContainerStyleValue AValue) const {
    if (!OwnsValue(AValue)) return false;
    IqxContainerStyleOwner* container = GetContainer();
    if (!container) return true;
    // Values the container ignores are not streamed. State styles also leave out the shared ones,
    // which the normal style stores.
    if (container->StyleOwnerIgnoredValues() & StyleValueBit(AValue)) return false;
    if (IsBaseStyle()) return true;
    String name;
    StyleValueName(AValue, name);
    return IsStateStyleValue(name);
}

TColor TqxContainerStyle::DefaultBorderColor() const {
    switch (state_) {
    case qxcsNormal: return clWindowFrame;
    case qxcsDisabled: return clBtnShadow;
    default: return parent_->BorderColor();
    }
}

TqxContainerBorderStyle TqxContainerStyle::DefaultBorderStyle() const {
    switch (state_) {
    case qxcsNormal:
        switch (LookAndFeel()->GetKind()) {
        case lfFlat: return cbsFlat;
        case lfStandard: return cbs3D;
        case lfOffice11: return cbsOffice11;
        default: return cbsUltraFlat;
        }
    case qxcsDisabled: return parent_->BorderStyle();
    // With the lfFlat kind and nothing assigned, the normal border is cbsFlat, and with hot
    // tracking on the hot one is cbs3D. Disabled styles keep the parent's border regardless of hot
    // tracking.
    default: return HotTrack() ? RaisedBorderStyle(parent_->BorderStyle()) : parent_->BorderStyle();
    }
}

TColor TqxContainerStyle::DefaultColor() const {
    IqxContainerStyleOwner* container = GetContainer();
    // True only for a container that does not take its parent's colour by default; it gets
    // clWindow, and clBtnFace when disabled. Without a container the normal colour is clBtnFace.
    const bool windowColored = container && !container->StyleOwnerDefaultParentColor();
    switch (state_) {
    case qxcsNormal: return windowColored ? clWindow : clBtnFace;
    case qxcsDisabled: return windowColored ? clBtnFace : parent_->Color();
    default: return parent_->Color();
    }
}

TColor TqxContainerStyle::DefaultTextColor() const {
    switch (state_) {
    // Unassigned text colour follows the font, so a colour set on the font shows without assigning
    // csvTextColor.
    case qxcsNormal: return Font() ? Font()->Color() : clWindowText;
    case qxcsDisabled: return clBtnShadow;
    default: return parent_->GetTextColor();
    }
}

TFontStyles TqxContainerStyle::DefaultTextStyle() const {
    if (state_ == qxcsNormal) return Font() ? Font()->Style() : TFontStyles{};
    return parent_->GetTextStyle();
}

// TqxContainerStyles ------------------------------------------------------------

TqxContainerStyles::TqxContainerStyles(TPersistent* AOwner, TqxContainerStyleClass AStyleClass) {
    if (!AStyleClass) AStyleClass = TqxContainerStyleClass::Of<TqxContainerStyle>();
    // The normal style must be created first, because each later state receives a pointer to it as
    // its parent.
    for (Integer state = qxcsNormal; state <= qxcsHot; ++state)
        styles_[state].reset(
            AStyleClass.Create(AOwner, state, state == qxcsNormal ? nullptr : styles_[qxcsNormal].get(), false));
}

TqxContainerStyles::~TqxContainerStyles() = default;

void TqxContainerStyles::SetOnChanged(TNotifyEvent AHandler) {
    for (const auto& style : styles_) style->OnChanged = AHandler;
}

TqxContainerStylesClass StylesClassOrDefault(TqxContainerStylesClass AClass) {
    return AClass ? AClass : TqxContainerStylesClass::Of<TqxContainerStyles>();
}

// TqxStyleController ------------------------------------------------------------

TqxStyleController::TqxStyleController(TComponent* AOwner)
    : TqxStyleController(AOwner, TqxContainerStyleClass::Of<TqxContainerStyle>()) {}

TqxStyleController::TqxStyleController(TComponent* AOwner, TqxContainerStyleClass AStyleClass,
                                       TqxContainerStylesClass AStylesClass)
    : TComponent(AOwner), styleClass_(AStyleClass), stylesClass_(StylesClassOrDefault(AStylesClass)) {
    styles_.reset(stylesClass_.Create(this, styleClass_));
    // Hooked after creation, so building the styles does not trigger StyleChanged.
    styles_->SetOnChanged(TNotifyEvent(this, &TqxStyleController::StyleChanged));
}

TqxStyleController::~TqxStyleController() {
    destroying_ = true;
    // Each listener moves to the default controller and leaves this one.
    const std::vector<TqxContainerStyle*> listeners = listeners_;
    for (TqxContainerStyle* style : listeners) style->ControllerFreeNotification(this);
    // Released last: detaching listeners may still read values and look-and-feel settings from
    // these styles.
    styles_.reset();
}

void TqxStyleController::Loaded() {
    TComponent::Loaded();
    Changed();
}

void TqxStyleController::Changed() {
    if (OnStyleChanged.Assigned()) OnStyleChanged(this);
    if (destroying_) return;
    // A copy keeps the iteration valid when a handler attaches or detaches styles.
    const std::vector<TqxContainerStyle*> listeners = listeners_;
    for (TqxContainerStyle* style : listeners) style->ControllerChanged();
}

void TqxStyleController::AddListener(TqxContainerStyle* AStyle) {
    // Duplicates are ignored, so one RemoveListener is enough to detach a style.
    if (!AStyle || std::find(listeners_.begin(), listeners_.end(), AStyle) != listeners_.end()) return;
    listeners_.push_back(AStyle);
    AStyle->LookAndFeel()->SetMasterLookAndFeel(GetStyle()->LookAndFeel());
}

void TqxStyleController::RemoveListener(TqxContainerStyle* AStyle) {
    auto found = std::find(listeners_.begin(), listeners_.end(), AStyle);
    if (found == listeners_.end()) return;
    listeners_.erase(found);
    if (AStyle->LookAndFeel()) AStyle->LookAndFeel()->SetMasterLookAndFeel(nullptr);
}

void TqxStyleController::ScaleFont(Integer M, Integer D) {
    TqxContainerStyle* normal = GetStyle();
    if ((normal->AssignedValues() & StyleValueBit(csvFont)) != 0) {
        // Several editors may share this controller and each ask for scaling; only the first call
        // counts. Size 8 with M = 120 and D = 96 becomes 10, and a second pass would make it 13.
        // The flag is set before the size, so calls made while that change is reported also stop
        // here.
        if (fontScaled_) return;
        fontScaled_ = true;
        normal->Font()->SetSize(MulDiv(normal->Font()->Size(), M, D));
    } else if (TqxStyleController* controller = normal->ActiveStyleController()) {
        if (controller != this) controller->ScaleFont(M, D);
    }
}
