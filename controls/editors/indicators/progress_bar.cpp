/*
 * Keeps the settings of a progress bar, turns its edit value into a number on a scale and
 * registers the editor at start-up. An edit value is first reduced to a number by
 * EditValueToDisplayValue; the control puts that number into the view info's Position and limits
 * it to the range, and the display text is worked out from the same number. The setters of the
 * range keep Min at or below Max and move the overload threshold along before they call Changed.
 * When settings change, the control limits its edit value first and the painted position second.
 */
#include "controls/editors/indicators/progress_bar.h"

#include <algorithm>
#include <cwchar>

#include "controls/editcore/edit_repository.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/indicators/ext_edit_consts.h"
#include "framework/rtl/arithmetic.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// Lets the start and stop functions be repeated without effect, so a registration is never made or
// withdrawn twice in a row.
bool progressBarRegistered = false;

void StartProgressBar() {
    if (progressBarRegistered) return;
    progressBarRegistered = true;
    // The properties class is the key in both registries: the first pairs it with a display name,
    // the second with the helper that sets up filter editing.
    EditorPropertiesRegistry()->Register(TqxProgressBarProperties::StaticClass(),
                                         LoadResString(sqxSEditRepositoryProgressBarItem));
    FilterEditsController()->Register(TqxProgressBarProperties::StaticClass(),
                                      TqxFilterProgressBarHelper::StaticClass());
}

// Withdraws the registrations in the reverse of the order in which they were made.
void StopProgressBar() {
    if (!progressBarRegistered) return;
    progressBarRegistered = false;
    FilterEditsController()->Unregister(TqxProgressBarProperties::StaticClass(),
                                        TqxFilterProgressBarHelper::StaticClass());
    EditorPropertiesRegistry()->Unregister(TqxProgressBarProperties::StaticClass());
}

// A number written with "." and an optional exponent, the whole text.
bool ParseNumber(const String& AText, double& AValue) {
    if (AText.empty()) return false;
    wchar_t* end = nullptr;
    AValue = std::wcstod(AText.c_str(), &end);
    // wcstod stops at the first character it cannot use, so the end pointer must reach the end of
    // the text: "1e3" gives 1000, while "12 px" stops after 12 and is refused. AValue is written
    // even then, so a caller must check the result first.
    return end == AText.c_str() + AText.size() && end != AText.c_str();
}

}  // namespace

QV_UNIT(kUnitEditors + 30, EditorsProgressBar, StartProgressBar, StopProgressBar);

// --- TqxCustomProgressBarProperties ----------------------------------------------------

TqxCustomProgressBarProperties::TqxCustomProgressBarProperties(TPersistent* AOwner) : TqxCustomEditProperties(AOwner) {}

TqxCustomProgressBarProperties::~TqxCustomProgressBarProperties() = default;

void TqxCustomProgressBarProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomProgressBarProperties*>(Source);
    if (!source) {
        TqxCustomEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // Pairs with BeginUpdate on every way out, also when one of the setters throws.
    TScopeExit endUpdate([this] { EndUpdate(true); });
    TqxCustomEditProperties::Assign(Source);
    SetBeginColor(source->BeginColor());
    SetBarBevelOuter(source->BarBevelOuter());
    SetEndColor(source->EndColor());
    // Reads the field and not the getter, which would create an empty bitmap in the source. Nil
    // frees this object's image.
    SetForegroundImage(source->foregroundImage_.get());
    // Min goes before Max because SetMax refuses a value that is not above the current Min.
    // Copying 0 to 100 over 200 to 300 works in this order; with Max first, 100 would be refused
    // against the old Min of 200.
    SetMin(source->Min());
    SetMax(source->Max());
    SetOrientation(source->Orientation());
    SetShowText(source->ShowText());
    SetShowTextStyle(source->ShowTextStyle());
    SetTextOrientation(source->TextOrientation());
    SetSolidTextColor(source->SolidTextColor());
    SetBarStyle(source->BarStyle());
    SetTransparentImage(source->TransparentImage());
    SetBorderWidth(source->BorderWidth());
    // Must follow the range, because the setter limits the threshold to the Min and Max in force:
    // 150 copied while Max is still 100 would be cut to 100.
    SetOverloadValue(source->OverloadValue());
    SetShowOverload(source->ShowOverload());
    SetOverloadBeginColor(source->OverloadBeginColor());
    SetOverloadEndColor(source->OverloadEndColor());
    // Also after the range, since SetMin and SetMax move a stored peak that falls outside the new
    // limits.
    SetPeakValue(source->PeakValue());
    SetShowPeak(source->ShowPeak());
    SetPeakColor(source->PeakColor());
    SetPeakSize(source->PeakSize());
}

// Stores a differing value and notifies.
#define QX_PROGRESS_SETTER(Name, Type, field)                    \
    void TqxCustomProgressBarProperties::Set##Name(Type Value) { \
        if (field == Value) return;                              \
        field = Value;                                           \
        Changed();                                               \
    }

// For settings that need no limits; the equality test keeps an unchanged value from notifying.
// Settings that depend on the range or have a lower bound are written out by hand below.
QX_PROGRESS_SETTER(BeginColor, TColor, beginColor_)
QX_PROGRESS_SETTER(BarBevelOuter, TqxProgressBarBevelOuter, barBevelOuter_)
QX_PROGRESS_SETTER(EndColor, TColor, endColor_)
QX_PROGRESS_SETTER(Orientation, TqxProgressBarOrientation, orientation_)
QX_PROGRESS_SETTER(ShowText, bool, showText_)
QX_PROGRESS_SETTER(ShowTextStyle, TqxProgressBarTextStyle, showTextStyle_)
QX_PROGRESS_SETTER(TextOrientation, TqxProgressBarOrientation, textOrientation_)
QX_PROGRESS_SETTER(SolidTextColor, bool, solidTextColor_)
QX_PROGRESS_SETTER(BarStyle, TqxProgressBarBarStyle, barStyle_)
QX_PROGRESS_SETTER(TransparentImage, bool, transparentImage_)
QX_PROGRESS_SETTER(BorderWidth, TqxBorderWidth, borderWidth_)
QX_PROGRESS_SETTER(ShowOverload, bool, showOverload_)
QX_PROGRESS_SETTER(OverloadBeginColor, TColor, overloadBeginColor_)
QX_PROGRESS_SETTER(OverloadEndColor, TColor, overloadEndColor_)
QX_PROGRESS_SETTER(PeakValue, double, peakValue_)
QX_PROGRESS_SETTER(ShowPeak, bool, showPeak_)
QX_PROGRESS_SETTER(PeakColor, TColor, peakColor_)

#undef QX_PROGRESS_SETTER

void TqxCustomProgressBarProperties::SetPeakSize(TqxNaturalNumber Value) {
    // A natural number: at least 1.
    Value = std::max<TqxNaturalNumber>(Value, 1);
    // Compared after the limiting, so passing 0 when the size is already 1 notifies nobody.
    if (peakSize_ == Value) return;
    peakSize_ = Value;
    Changed();
}

TBitmap* TqxCustomProgressBarProperties::GetForegroundImage() {
    if (!foregroundImage_) {
        foregroundImage_ = std::make_unique<TBitmap>();
        // Hooks the bitmap, so that drawing into it directly also reaches Changed and not just a
        // call of the setter.
        foregroundImage_->OnChange = TNotifyEvent(this, &TqxCustomProgressBarProperties::ForegroundImageChanged);
    }
    return foregroundImage_.get();
}

// Copies through the getter, so the bitmap that receives the picture has its change hook. The
// caller keeps ownership of Value.
void TqxCustomProgressBarProperties::SetForegroundImage(TBitmap* Value) {
    if (!Value)
        foregroundImage_.reset();
    else
        GetForegroundImage()->Assign(Value);
    Changed();
}

// Takes any value and moves the others out of its way. With 0 to 100, a threshold of 80 and a peak
// of 0, setting 120 makes Max, threshold and peak all 120. The range is then empty, and positions
// are not limited until Max is raised.
void TqxCustomProgressBarProperties::SetMin(double Value) {
    if (min_ == Value) return;
    min_ = Value;
    // Comes before Changed, so that whoever is notified finds a consistent range.
    AdjustToMin();
    Changed();
}

void TqxCustomProgressBarProperties::AdjustToMin() {
    if (min_ > max_) max_ = min_;
    if (overloadValue_ < min_) overloadValue_ = min_;
    if (peakValue_ < min_) peakValue_ = min_;
}

void TqxCustomProgressBarProperties::SetMax(double Value) {
    // A value at or below Min is ignored without a notice, so to move the range downwards, set Min
    // first.
    if (max_ == Value || Value <= min_) return;
    max_ = Value;
    AdjustToMax();
    Changed();
}

void TqxCustomProgressBarProperties::AdjustToMax() {
    if (min_ > max_) min_ = max_;
    // With Max lowered from 100 to 50, a threshold of 80 becomes 50.
    if (overloadValue_ > max_) overloadValue_ = max_;
    if (peakValue_ > max_) peakValue_ = max_;
}

void TqxCustomProgressBarProperties::SetOverloadValue(double Value) {
    if (overloadValue_ == Value) return;
    overloadValue_ = Value;
    ClampOverloadValue();
    Changed();
}

void TqxCustomProgressBarProperties::ClampOverloadValue() {
    if (overloadValue_ < min_) overloadValue_ = min_;
    if (overloadValue_ > max_) overloadValue_ = max_;
}

// With a range of 10 to 100, a stored peak of 0 and a position of 40, the peak is lifted to 10,
// then to 40, and 40 is stored and returned. A position above Max is returned as it is, so the
// caller limits it beforehand.
double TqxCustomProgressBarProperties::UpdatePeakValue(double APosition) {
    double peak = peakValue_;
    if (peak < min_) peak = min_;
    if (peak > max_) peak = max_;
    if (peak < APosition) peak = APosition;
    // Writes the field directly, without Changed. A stored peak of 150 over a Max of 100 stays
    // stored, though 100 is returned.
    if (peak > peakValue_) peakValue_ = peak;
    return peak;
}

Integer TqxCustomProgressBarProperties::PercentOf(double APosition) const {
    // The lower bound keeps the division defined when Min equals Max.
    const double range = std::max(max_ - min_, 1.0);
    // With 0 to 200, position 25 is 12.5 percent and gives 12. The cap is applied while the number
    // is still 64 bits wide, before the narrowing. There is no lower cap: a position below Min
    // gives a negative percentage.
    return static_cast<Integer>(std::min<Int64>(Round((APosition - min_) / range * 100), 100));
}

void TqxCustomProgressBarProperties::ClampPosition(TqxCustomProgressBarViewInfo* AViewInfo) {
    // With an empty range the position stays as it is.
    if (min_ < max_) AViewInfo->Position = std::clamp(AViewInfo->Position, min_, max_);
}

TqxEditControlClass TqxCustomProgressBarProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxProgressBar>();
}

TClass TqxCustomProgressBarProperties::GetViewDataClass() const { return TqxCustomProgressBarViewData::StaticClass(); }

// ProgressBarViewInfo() casts to this class without a check, so a descendant may return only a
// class derived from it.
TqxContainerViewInfoClass TqxCustomProgressBarProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxCustomProgressBarViewInfo>();
}

void TqxCustomProgressBarProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
    // The fallback for null, unreadable text and other kinds of value, so callers can always read
    // a number from the result.
    ADisplayValue = Variant(Integer(0));
    if (VarIsStr(AEditValue)) {
        double value = 0;
        if (ParseNumber(AEditValue.AsString(), value)) ADisplayValue = Variant(value);
    } else if (VariantHoldsNumber(AEditValue) || VariantHoldsDate(AEditValue)) {
        // Numbers and dates keep their variant type; AsDouble turns them into a position later.
        ADisplayValue = AEditValue;
    }
}

String TqxCustomProgressBarProperties::GetDisplayText(const Variant& AEditValue, bool) {
    Variant display;
    EditValueToDisplayValue(AEditValue, display, false);
    // The position text shows the number as it is, not limited to the range.
    if (showTextStyle_ == qxtsPosition) return VarToStr(display);
    // The percentage of the range, as the bar paints it.
    double position = display.AsDouble();
    // Limiting first keeps the result between 0 and 100: in a range of 50 to 150, 75 gives "25 %"
    // and 20 gives "0 %".
    if (min_ < max_) position = std::clamp(position, min_, max_);
    return IntToStr(PercentOf(position)) + L" %";
}

QV_DEFINE_CLASS(TqxCustomProgressBarProperties) {
    using P = TqxCustomProgressBarProperties;
    // Each Default repeats the initial value of its field in the header, so the two must be
    // changed together.
    c.Declare(L"BeginColor", &P::BeginColor, &P::SetBeginColor).Type(TypeInfoTColor()).Default(clNavy);
    c.Declare(L"BarBevelOuter", &P::BarBevelOuter, &P::SetBarBevelOuter).Default(qxbvNone);
    c.Declare(L"EndColor", &P::EndColor, &P::SetEndColor).Type(TypeInfoTColor()).Default(clWhite);
    c.Declare(L"ForegroundImage", &P::GetForegroundImage, &P::SetForegroundImage);
    c.Declare(L"Min", &P::Min, &P::SetMin).Default(0.0);
    c.Declare(L"Max", &P::Max, &P::SetMax).Default(100.0);
    c.Declare(L"Orientation", &P::Orientation, &P::SetOrientation).Default(qxorHorizontal);
    c.Declare(L"ShowText", &P::ShowText, &P::SetShowText).Default(true);
    c.Declare(L"ShowTextStyle", &P::ShowTextStyle, &P::SetShowTextStyle).Default(qxtsPercent);
    c.Declare(L"TextOrientation", &P::TextOrientation, &P::SetTextOrientation).Default(qxorHorizontal);
    c.Declare(L"SolidTextColor", &P::SolidTextColor, &P::SetSolidTextColor).Default(false);
    c.Declare(L"BarStyle", &P::BarStyle, &P::SetBarStyle).Default(qxbsSolid);
    c.Declare(L"TransparentImage", &P::TransparentImage, &P::SetTransparentImage).Default(true);
    c.Declare(L"BorderWidth", &P::BorderWidth, &P::SetBorderWidth).Default(0);
    c.Declare(L"OverloadValue", &P::OverloadValue, &P::SetOverloadValue).Default(80.0);
    c.Declare(L"ShowOverload", &P::ShowOverload, &P::SetShowOverload).Default(false);
    c.Declare(L"OverloadBeginColor", &P::OverloadBeginColor, &P::SetOverloadBeginColor)
        .Type(TypeInfoTColor())
        .Default(TColor(0x8080FF));
    c.Declare(L"OverloadEndColor", &P::OverloadEndColor, &P::SetOverloadEndColor)
        .Type(TypeInfoTColor())
        .Default(clFuchsia);
    c.Declare(L"PeakValue", &P::PeakValue, &P::SetPeakValue).Default(0.0);
    c.Declare(L"ShowPeak", &P::ShowPeak, &P::SetShowPeak).Default(false);
    c.Declare(L"PeakColor", &P::PeakColor, &P::SetPeakColor).Type(TypeInfoTColor()).Default(clRed);
    c.Declare(L"PeakSize", &P::PeakSize, &P::SetPeakSize).Default(2);
}

QV_DEFINE_CLASS(TqxProgressBarProperties) {
    // Publishes by name what the base class declares, so a new property needs an entry in both
    // places.
    c.Publish({L"BeginColor",
               L"BarBevelOuter",
               L"EndColor",
               L"ForegroundImage",
               L"Min",
               L"Max",
               L"Orientation",
               L"ShowText",
               L"ShowTextStyle",
               L"TextOrientation",
               L"SolidTextColor",
               L"BarStyle",
               L"TransparentImage",
               L"BorderWidth",
               L"OverloadValue",
               L"ShowOverload",
               L"OverloadBeginColor",
               L"OverloadEndColor",
               L"PeakValue",
               L"ShowPeak",
               L"PeakColor",
               L"PeakSize"});
    c.Publish(L"Transparent").Stored(false);
}

// --- TqxCustomProgressBar ---------------------------------------------------------------

TqxCustomProgressBar::TqxCustomProgressBar(TComponent* AOwner)
    : TqxCustomProgressBar(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomProgressBarProperties>()) {}

TqxCustomProgressBar::TqxCustomProgressBar(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass,
                                           bool AIsInplace)
    : TqxCustomEdit(AOwner, APropertiesClass, nullptr, nullptr, AIsInplace) {
    // Virtual calls made from here reach this class's overrides but not those of a descendant,
    // whose constructor has not yet run.
    InitializeProgressBar();
}

void TqxCustomProgressBar::InitializeProgressBar() {
    SetControlStyle(ControlStyle() - csAcceptsControls - csCaptureMouse - csClickEvents - csDoubleClicks);
    // The container's constructor could not ask this class's DefaultParentColor.
    InitParentColor();
    SetBounds(Left(), Top(), 121, 21);
}

TqxContainerStyleValues TqxCustomProgressBar::GetIgnoredStyleValues() const {
    // The enum value is a bit number, hence the shift; the values the base class ignores stay
    // ignored.
    return TqxCustomEdit::GetIgnoredStyleValues() | (1u << csvHotTrack);
}

void TqxCustomProgressBar::SetPosition(double Value) {
    // Compares with the position in the view info, which is already limited, and not with the raw
    // edit value.
    if (Value == Position()) return;
    TqxCustomProgressBarProperties* properties = ActiveProperties();
    // While loading, the value is taken as it comes, since the range may not have been read yet.
    // Otherwise 150 in a range of 0 to 100 is stored as 100.
    if (!IsLoading() && properties->Min() < properties->Max())
        Value = std::clamp(Value, properties->Min(), properties->Max());
    SetEditValue(Variant(Value));
}

// Carries the edit value into the painted position and leaves the edit value itself alone. The
// limiting must come before RefreshContainer, so that the refresh works with the final position.
void TqxCustomProgressBar::SynchronizeDisplayValue() {
    TqxCustomProgressBarProperties* properties = ActiveProperties();
    Variant display;
    properties->EditValueToDisplayValue(EditValue(), display, InternalFocused());
    ProgressBarViewInfo()->Position = display.AsDouble();
    if (properties->Transparent()) Invalidate();
    properties->ClampPosition(ProgressBarViewInfo());
    RefreshContainer(false);
}

void TqxCustomProgressBar::ClampEditValue() {
    SetUserAction(true);
    // Clears the flag on every way out, including the early return for an empty range.
    TScopeExit clear([this] { SetUserAction(false); });
    TqxCustomProgressBarProperties* properties = ActiveProperties();
    if (!(properties->Min() < properties->Max())) return;
    Variant display;
    properties->EditValueToDisplayValue(EditValue(), display, InternalFocused());
    // The comparison uses the display number, so with Min at 10 a text that is not a number counts
    // as 0 and is replaced by 10. A value inside the range is not rewritten and keeps its type.
    if (display < Variant(properties->Min()))
        InternalSetEditValue(Variant(properties->Min()));
    else if (display > Variant(properties->Max()))
        InternalSetEditValue(Variant(properties->Max()));
}

void TqxCustomProgressBar::CheckEditValue() {
    // In-place and data-bound editors keep their edit value when the range changes; only the
    // painted position is limited for them.
    if (!IsInplace() && !IsDataBound() && !IsInnerEditUnavailable()) ClampEditValue();
}

void TqxCustomProgressBar::PropertiesChanged(TObject* Sender) {
    CheckEditValue();
    // Still needed after CheckEditValue, which may have left the edit value alone. It runs before
    // the inherited handler, so that one finds a position inside the new range.
    ActiveProperties()->ClampPosition(ProgressBarViewInfo());
    TqxCustomEdit::PropertiesChanged(Sender);
    if (ActiveProperties()->Transparent()) Invalidate();
}

QV_DEFINE_CLASS(TqxCustomProgressBar) {}

TqxProgressBar::TqxProgressBar(TComponent* AOwner)
    : TqxCustomProgressBar(AOwner, TqxCustomEditPropertiesClass::Of<TqxProgressBarProperties>()) {}

QV_DEFINE_CLASS(TqxProgressBar) {
    using E = TqxProgressBar;
    c.Constructor<TComponent*>();
    // A position of zero is not stored, as it is also the initial one.
    c.Property(L"Position", &E::Position, &E::SetPosition).Stored(&E::IsPositionStored);
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Property(L"Transparent", &E::Transparent, &E::SetTransparent).Default(false);
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish(
        {L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"Align", L"Anchors", L"Constraints", L"Enabled"});
    c.Publish(L"ParentColor").Default(true);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"DragCursor", L"DragKind", L"DragMode", L"OnContextPopup", L"OnDragDrop", L"OnDragOver",
               L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp",
               L"OnMouseDown"});
    c.Property(L"OnMouseEnter", &E::OnMouseEnter, &E::OnMouseEnter);
    c.Property(L"OnMouseLeave", &E::OnMouseLeave, &E::OnMouseLeave);
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
}

// --- TqxFilterProgressBarHelper -----------------------------------------------------------

void TqxFilterProgressBarHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                            TqxCustomEditProperties* AEditProperties,
                                                            bool AHasButtons) const {
    TqxFilterSpinEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    AProperties->Buttons()->Add();
    AProperties->Buttons()->Add();
    auto* source = dynamic_cast<TqxCustomProgressBarProperties*>(AEditProperties);
    auto* target = dynamic_cast<TqxCustomTextEditProperties*>(AProperties);
    // If either side is of another class, the filter editor keeps its buttons but gets no limits.
    if (!source || !target) return;
    // The limits are copied once here; a later change of the bar's range does not reach this
    // filter editor by itself.
    target->SetMinValue(source->Min());
    target->SetMaxValue(source->Max());
}

QV_DEFINE_CLASS(TqxFilterProgressBarHelper) { c.Singleton(); }
