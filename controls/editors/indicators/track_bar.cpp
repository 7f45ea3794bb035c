/*
 * Implements the editable side of an integer slider: its settings, the conversion of an edit value
 * to a position, and the keys and mouse that change it. Input handlers work out a target position
 * and pass it to SetPositionByUser, which clamps it, asks whether editing is allowed, stores it
 * and commits it. The mouse code depends on a layout having run first, because it reads ThumbRect,
 * TrackRect and PixelsPerValue from the active properties. Hover and drag are bits in the view
 * info's MouseFlags. A Shift selection is an anchor in the control plus two bounds in the
 * properties.
 */
#include "controls/editors/indicators/track_bar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "controls/editcore/edit_repository.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/indicators/ext_edit_consts.h"
#include "controls/editors/indicators/ext_edit_utils.h"
#include "framework/rtl/arithmetic.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// Shared by the start and stop functions, so repeated calls register or unregister only once.
bool trackBarRegistered = false;

void StartTrackBar() {
    if (trackBarRegistered) return;
    trackBarRegistered = true;
    EditorPropertiesRegistry()->Register(TqxTrackBarProperties::StaticClass(),
                                         LoadResString(sqxSEditRepositoryTrackBarItem));
    // Pairs the properties class with the helper that prepares its filter editor. StopTrackBar has
    // to pass the same pair.
    FilterEditsController()->Register(TqxTrackBarProperties::StaticClass(), TqxFilterTrackBarHelper::StaticClass());
}

void StopTrackBar() {
    if (!trackBarRegistered) return;
    trackBarRegistered = false;
    // Taken down in the reverse order of StartTrackBar.
    FilterEditsController()->Unregister(TqxTrackBarProperties::StaticClass(), TqxFilterTrackBarHelper::StaticClass());
    EditorPropertiesRegistry()->Unregister(TqxTrackBarProperties::StaticClass());
}

// Narrows by saturating instead of wrapping: 3000000000 becomes 2147483647. A later clamp to Min
// and Max therefore still sees the value on its correct side.
Integer ToInteger(Int64 AValue) { return static_cast<Integer>(std::clamp<Int64>(AValue, INT_MIN, INT_MAX)); }

}  // namespace

QV_UNIT(kUnitEditors + 31, EditorsTrackBar, StartTrackBar, StopTrackBar);

// --- TqxCustomTrackBarProperties ----------------------------------------------------------

TqxCustomTrackBarProperties::TqxCustomTrackBarProperties(TPersistent* AOwner) : TqxCustomEditProperties(AOwner) {}

void TqxCustomTrackBarProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomTrackBarProperties*>(Source);
    // A source that is not a track bar's properties has none of the settings below, so only the
    // base class handles it.
    if (!source) {
        TqxCustomEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard closes the update bracket on every way out, also when the base Assign or a setter
    // throws.
    TScopeExit endUpdate([this] { EndUpdate(true); });
    TqxCustomEditProperties::Assign(Source);
    SetAutoSize(source->AutoSize());
    SetBorderWidth(source->BorderWidth());
    SetFrequency(source->Frequency());
    // Setting one bound may drag the other for a moment, but the pair ends right. With an own
    // range of 0 to 10 and a source of 20 to 30, SetMin gives 20 to 20 and SetMax then gives 20 to
    // 30.
    SetMin(source->Min());
    SetMax(source->Max());
    SetOrientation(source->Orientation());
    SetTextOrientation(source->TextOrientation());
    SetPageSize(source->PageSize());
    SetSelectionStart(source->SelectionStart());
    SetSelectionEnd(source->SelectionEnd());
    SetSelectionColor(source->SelectionColor());
    SetShowTicks(source->ShowTicks());
    SetThumbType(source->ThumbType());
    SetShowTrack(source->ShowTrack());
    SetTickColor(source->TickColor());
    SetTickType(source->TickType());
    SetTickMarks(source->TickMarks());
    SetTickSize(source->TickSize());
    SetTrackColor(source->TrackColor());
    SetTrackSize(source->TrackSize());
    SetThumbHeight(source->ThumbHeight());
    SetThumbWidth(source->ThumbWidth());
    SetThumbColor(source->ThumbColor());
    SetThumbHighlightColor(source->ThumbHighlightColor());
    SetThumbStep(source->ThumbStep());
    // Events are plain fields and are assigned without a setter. TrackRect, ThumbRect and
    // PixelsPerValue are left alone, because they describe the source's last layout and not a
    // setting.
    OnGetThumbRect = source->OnGetThumbRect;
    OnDrawThumb = source->OnDrawThumb;
}

// Stores a differing value and notifies.
#define QX_TRACK_SETTER(Name, Type, field)                    \
    void TqxCustomTrackBarProperties::Set##Name(Type Value) { \
        if (field == Value) return;                           \
        field = Value;                                        \
        Changed();                                            \
    }

// The properties in this group take any value of their type without a range check. Setting the
// value already held returns early and notifies nobody.
QX_TRACK_SETTER(AutoSize, bool, autoSize_)
QX_TRACK_SETTER(Orientation, TqxTrackBarOrientation, orientation_)
QX_TRACK_SETTER(TextOrientation, TqxTrackBarTextOrientation, textOrientation_)
QX_TRACK_SETTER(SelectionStart, Integer, selectionStart_)
QX_TRACK_SETTER(SelectionEnd, Integer, selectionEnd_)
QX_TRACK_SETTER(SelectionColor, TColor, selectionColor_)
QX_TRACK_SETTER(ShowTicks, bool, showTicks_)
QX_TRACK_SETTER(ThumbType, TqxTrackBarThumbType, thumbType_)
QX_TRACK_SETTER(ShowTrack, bool, showTrack_)
QX_TRACK_SETTER(TickColor, TColor, tickColor_)
QX_TRACK_SETTER(TickType, TqxTrackBarTickType, tickType_)
QX_TRACK_SETTER(TickMarks, TqxTrackBarTickMarks, tickMarks_)
QX_TRACK_SETTER(TrackColor, TColor, trackColor_)
QX_TRACK_SETTER(TrackSize, Integer, trackSize_)
QX_TRACK_SETTER(ThumbHeight, Integer, thumbHeight_)
QX_TRACK_SETTER(ThumbWidth, Integer, thumbWidth_)
QX_TRACK_SETTER(ThumbColor, TColor, thumbColor_)
QX_TRACK_SETTER(ThumbHighlightColor, TColor, thumbHighlightColor_)

#undef QX_TRACK_SETTER

void TqxCustomTrackBarProperties::SetBorderWidth(Integer Value) {
    // Negative input becomes 0. There is no test for an unchanged value here, so Changed runs on
    // each call.
    borderWidth_ = std::max<Integer>(Value, 0);
    Changed();
}

void TqxCustomTrackBarProperties::SetFrequency(Integer Value) {
    // 0 is a permitted frequency, so code that steps or divides by it has to treat 0 separately.
    frequency_ = std::max<Integer>(Value, 0);
    Changed();
}

void TqxCustomTrackBarProperties::SetMin(Integer Value) {
    min_ = Value;
    // Keeps Min <= Max by moving the other bound. From 0 to 10, SetMin(15) gives 15 to 15, and a
    // later lower Min does not bring the old Max back.
    if (max_ < min_) max_ = min_;
    Changed();
}

void TqxCustomTrackBarProperties::SetMax(Integer Value) {
    max_ = Value;
    // The mirror case: from 5 to 10, SetMax(2) gives 2 to 2.
    if (max_ < min_) min_ = max_;
    Changed();
}

void TqxCustomTrackBarProperties::SetPageSize(Integer Value) {
    // A natural number: at least 1.
    Value = std::max<Integer>(Value, 1);
    // Compared after the lower limit is applied, so asking for 0 when the size is already 1 does
    // not notify.
    if (pageSize_ == Value) return;
    pageSize_ = Value;
    Changed();
}

void TqxCustomTrackBarProperties::SetTickSize(Integer Value) {
    Value = std::max<Integer>(Value, 1);
    if (tickSize_ == Value) return;
    tickSize_ = Value;
    Changed();
}

Integer TqxCustomTrackBarProperties::ClampPosition(Int64 AValue) const {
    // Takes Int64 so that callers can add a step to a position near the Integer limits without
    // overflow. The result fits an Integer because both bounds do.
    return static_cast<Integer>(std::clamp<Int64>(AValue, min_, max_));
}

Integer TqxCustomTrackBarProperties::EditValueToPosition(const Variant& AValue) const {
    if (IsNullOrEmptyVariant(AValue)) return min_;
    // Saturated to Integer only. Bringing the result into Min to Max is left to ClampPosition,
    // which the callers apply.
    if (VarIsOrdinal(AValue)) return ToInteger(AValue.AsInt64());
    if (VarIsStr(AValue)) {
        // The text is read by the parser that accepted it, "$1A" as 26.
        Integer value = 0;
        const String text = Trim(AValue.AsString());
        // Blank text and text that is no integer, such as "2.5", both give Min.
        return !text.empty() && TryStrToInt(text, value) ? value : min_;
    }
    if (VariantHoldsNumber(AValue)) {
        const double value = AValue.AsDouble();
        // NaN must be caught before the clamp: every ordering comparison with it is false, so
        // std::clamp would hand it on to Round.
        if (std::isnan(value)) return min_;
        // The clamp comes first so that Round sees only values in Integer's range. 1e12 ends as
        // 2147483647, and 2.7 as 3.
        return ToInteger(Round(std::clamp<double>(value, INT_MIN, INT_MAX)));
    }
    return min_;
}

void TqxCustomTrackBarProperties::DoDrawThumb(TqxCanvas* ACanvas, const TRect& ARect) {
    if (OnDrawThumb.Assigned()) OnDrawThumb(this, ACanvas, ARect);
}

// This and the three class getters below tie the properties to their control, style, view data and
// view info. The unchecked casts in those classes rely on this pairing.
TqxEditControlClass TqxCustomTrackBarProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxTrackBar>(); }

TqxContainerStyleClass TqxCustomTrackBarProperties::GetStyleClass() const {
    return TqxContainerStyleClass::Of<TqxTrackBarStyle>();
}

TClass TqxCustomTrackBarProperties::GetViewDataClass() const { return TqxCustomTrackBarViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomTrackBarProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxCustomTrackBarViewInfo>();
}

void TqxCustomTrackBarProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
    // Change notifications stay locked during the conversion, and the guard unlocks them even if
    // it throws.
    LockChanges(true);
    TScopeExit unlock([this] { LockChanges(false); });
    // Only the display value is clamped. With Max at 10, an edit value of 25 is shown as 10 and
    // stays 25 itself.
    ADisplayValue = Variant(ClampPosition(EditValueToPosition(AEditValue)));
}

String TqxCustomTrackBarProperties::GetDisplayText(const Variant& AEditValue, bool) {
    Variant display;
    // Goes through the display value so that the text agrees with the position. An empty edit
    // value therefore reads as Min and not as blank text.
    EditValueToDisplayValue(AEditValue, display, false);
    return VarToStr(display);
}

// Each Default must equal the initial value of its field in the class. A property at its default
// is not written to the form, so on loading it keeps what the constructor gave it, and a mismatch
// would change the setting on a save and reload.
QV_DEFINE_CLASS(TqxCustomTrackBarProperties) {
    using P = TqxCustomTrackBarProperties;
    c.Declare(L"AutoSize", &P::AutoSize, &P::SetAutoSize).Default(true);
    c.Declare(L"BorderWidth", &P::BorderWidth, &P::SetBorderWidth).Default(0);
    c.Declare(L"Frequency", &P::Frequency, &P::SetFrequency).Default(1);
    c.Declare(L"Min", &P::Min, &P::SetMin).Default(0);
    c.Declare(L"Max", &P::Max, &P::SetMax).Default(10);
    c.Declare(L"Orientation", &P::Orientation, &P::SetOrientation).Default(tboHorizontal);
    c.Declare(L"TextOrientation", &P::TextOrientation, &P::SetTextOrientation).Default(tbtoHorizontal);
    c.Declare(L"PageSize", &P::PageSize, &P::SetPageSize).Default(1);
    c.Declare(L"SelectionStart", &P::SelectionStart, &P::SetSelectionStart).Default(0);
    c.Declare(L"SelectionEnd", &P::SelectionEnd, &P::SetSelectionEnd).Default(0);
    c.Declare(L"SelectionColor", &P::SelectionColor, &P::SetSelectionColor).Type(TypeInfoTColor()).Default(clHighlight);
    c.Declare(L"ShowTicks", &P::ShowTicks, &P::SetShowTicks).Default(true);
    c.Declare(L"ThumbType", &P::ThumbType, &P::SetThumbType).Default(qxttRegular);
    c.Declare(L"ShowTrack", &P::ShowTrack, &P::SetShowTrack).Default(true);
    c.Declare(L"TickColor", &P::TickColor, &P::SetTickColor).Type(TypeInfoTColor()).Default(clWindowText);
    c.Declare(L"TickType", &P::TickType, &P::SetTickType).Default(tbttTicks);
    c.Declare(L"TickMarks", &P::TickMarks, &P::SetTickMarks).Default(qxtmBottomRight);
    c.Declare(L"TickSize", &P::TickSize, &P::SetTickSize).Default(3);
    c.Declare(L"TrackColor", &P::TrackColor, &P::SetTrackColor).Type(TypeInfoTColor()).Default(clWindow);
    c.Declare(L"TrackSize", &P::TrackSize, &P::SetTrackSize).Default(5);
    c.Declare(L"ThumbHeight", &P::ThumbHeight, &P::SetThumbHeight).Default(12);
    c.Declare(L"ThumbWidth", &P::ThumbWidth, &P::SetThumbWidth).Default(7);
    c.Declare(L"ThumbColor", &P::ThumbColor, &P::SetThumbColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Declare(L"ThumbHighlightColor", &P::ThumbHighlightColor, &P::SetThumbHighlightColor)
        .Type(TypeInfoTColor())
        .Default(clSilver);
    c.Declare(L"ThumbStep", &P::ThumbStep, &P::SetThumbStep).Default(qxtsNormal);
    c.Declare(L"OnGetThumbRect", &P::OnGetThumbRect, &P::OnGetThumbRect);
    c.Declare(L"OnDrawThumb", &P::OnDrawThumb, &P::OnDrawThumb);
}

QV_DEFINE_CLASS(TqxTrackBarProperties) {
    // Publishes by name only, as the accessors and defaults are declared by the ancestors. A
    // property added to TqxCustomTrackBarProperties has to be listed here as well to be published.
    c.Publish({L"AutoSize",
               L"BorderWidth",
               L"Frequency",
               L"Min",
               L"Max",
               L"Orientation",
               L"TextOrientation",
               L"PageSize",
               L"SelectionStart",
               L"SelectionEnd",
               L"SelectionColor",
               L"ShowTicks",
               L"ThumbType",
               L"ShowTrack",
               L"TickColor",
               L"TickType",
               L"TickMarks",
               L"TickSize",
               L"TrackColor",
               L"TrackSize",
               L"ThumbHeight",
               L"ThumbWidth",
               L"ThumbColor",
               L"ThumbHighlightColor",
               L"ThumbStep",
               L"OnGetThumbRect",
               L"OnDrawThumb",
               L"OnChange"});
}

// --- TqxTrackBarStyle -------------------------------------------------------------------

TqxContainerBorderStyle TqxTrackBarStyle::DefaultBorderStyle() const {
    // Only the base style drops the border. The other styles keep the inherited default.
    return IsBaseStyle() ? cbsNone : TqxEditStyle::DefaultBorderStyle();
}

QV_DEFINE_CLASS(TqxTrackBarStyle) { c.Constructor<TPersistent*, Integer, TqxContainerStyle*, bool>(); }

// --- TqxCustomTrackBar ------------------------------------------------------------------

TqxCustomTrackBar::TqxCustomTrackBar(TComponent* AOwner)
    : TqxCustomTrackBar(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomTrackBarProperties>()) {}

TqxCustomTrackBar::TqxCustomTrackBar(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace)
    : TqxCustomEdit(AOwner, APropertiesClass, nullptr, nullptr, AIsInplace) {
    // Runs in the constructor's body because it works on state of the finished base: edit value,
    // control style, colour and bounds.
    InitializeTrackBar();
}

void TqxCustomTrackBar::InitializeTrackBar() {
    // Starts from the integer 0 and not from null, so the value matches what IsPositionStored
    // leaves unwritten.
    SetEditValueField(Variant(Integer(0)));
    selectingWithShift_ = false;
    SetAutoSize(false);
    // The mouse stays captured while a button is held.
    SetControlStyle(ControlStyle() - csAcceptsControls - csClickEvents - csDoubleClicks);
    // The container's constructor could not ask this class's DefaultParentColor.
    InitParentColor();
    SetBounds(Left(), Top(), 196, 76);
}

Integer TqxCustomTrackBar::Position() {
    TqxCustomTrackBarProperties* properties = ActiveProperties();
    // Worked out afresh on each call, so a new range applies without touching the value: an edit
    // value of 8 reads as 5 once Max is 5.
    return properties->ClampPosition(properties->EditValueToPosition(EditValue()));
}

void TqxCustomTrackBar::SetPosition(Integer Value) {
    // While a form loads, the properties may still hold their default range. Clamping then would
    // cut a saved position of 50 to 10 before its real Max has been read.
    if (!IsLoading()) Value = ActiveProperties()->ClampPosition(Value);
    if (Value != Position()) ChangeEditValue(Variant(Value));
}

const TqxGetThumbRectEvent& TqxCustomTrackBar::GetThumbRectHandler() {
    auto* own = static_cast<TqxCustomTrackBarProperties*>(Properties());
    // The result refers to a field of a properties object, so it must not be kept longer than that
    // object lives.
    if (own->OnGetThumbRect.Assigned()) return own->OnGetThumbRect;
    return ActiveProperties()->OnGetThumbRect;
}

void TqxCustomTrackBar::SynchronizeDisplayValue() { RefreshContainer(false); }

void TqxCustomTrackBar::SetPositionByUser(Integer APosition) {
    // Clamped before the comparison, so pushing past an end counts as no change: at a Max of 10 a
    // request for 11 becomes 10, and the method returns without asking DoEditing.
    APosition = ActiveProperties()->ClampPosition(APosition);
    if (APosition == Position() || !DoEditing()) return;
    ChangeEditValue(Variant(APosition));
    // StoreSelection writes the band silently, so this call is what announces new bounds along
    // with the position.
    ActiveProperties()->Changed();
    // Set before the commit, so that the commit already finds the value marked as changed by the
    // user.
    SetUserModifiedFlag(true);
    CommitEditValue(false);
}

void TqxCustomTrackBar::UpdateSelection(Integer APosition) {
    TqxCustomTrackBarProperties* properties = ActiveProperties();
    // Keeps the lower bound first whichever way the thumb goes. With the anchor at 5, moving to 3
    // stores 3 to 5 and moving to 8 stores 5 to 8.
    if (APosition < selectionAnchor_)
        properties->StoreSelection(APosition, selectionAnchor_);
    else
        properties->StoreSelection(selectionAnchor_, APosition);
}

Integer TqxCustomTrackBar::GetPositionForKey(Word Key) {
    TqxCustomTrackBarProperties* p = ActiveProperties();
    // Held as Int64 so that adding PageSize near the top of the Integer range cannot overflow.
    // Position 8 with a page of 5 and a Max of 10 gives 13, which is clamped to 10.
    const Int64 position = Position();
    switch (Key) {
    case VK_PRIOR: return p->ClampPosition(position - p->PageSize());
    case VK_NEXT: return p->ClampPosition(position + p->PageSize());
    case VK_END: return p->Max();
    case VK_HOME: return p->Min();
    // Orientation plays no part: Left and Up lower the position and Right and Down raise it, in a
    // vertical bar too.
    case VK_LEFT:
    case VK_UP: return p->ClampPosition(position - 1);
    case VK_RIGHT:
    case VK_DOWN: return p->ClampPosition(position + 1);
    default: return static_cast<Integer>(position);
    }
}

void TqxCustomTrackBar::KeyDown(Word& Key, TShiftState Shift) {
    TqxCustomEdit::KeyDown(Key, Shift);
    // A key of 0 means that the inherited handling, including the user's OnKeyDown, has already
    // consumed it.
    if (Key == 0) return;
    if (Key == VK_SHIFT) {
        // Holding Shift repeats the key message. Testing the flag keeps the first anchor instead
        // of moving it along with the thumb.
        if (!IsInplace() && !selectingWithShift_) {
            selectingWithShift_ = true;
            selectionAnchor_ = Position();
        }
        return;
    }
    const Integer position = GetPositionForKey(Key);
    if (position == Position()) return;
    // The bounds are stored first, so the notifications raised by the position change already find
    // the new band.
    if (selectingWithShift_) UpdateSelection(position);
    SetPositionByUser(position);
}

void TqxCustomTrackBar::KeyUp(Word& Key, TShiftState Shift) {
    TqxCustomEdit::KeyUp(Key, Shift);
    // Ends the tracking only. The band stored so far stays in the properties.
    if (Key == VK_SHIFT && !IsInplace()) selectingWithShift_ = false;
}

bool TqxCustomTrackBar::InThumb(const TPoint& P) {
    // PtInRect leaves out the right and bottom edges, so for a thumb from 50 to 57 a press at 57
    // is not on it.
    const TRect& thumb = ActiveProperties()->ThumbRect;
    return PtInRect(thumb.AsRect(), POINT{P.X, P.Y});
}

Integer TqxCustomTrackBar::GetPositionAtPoint(const TPoint& P) {
    TqxCustomTrackBarProperties* p = ActiveProperties();
    // Guards the division below: without a layout, or with a track of no length, the scale is not
    // positive.
    if (p->PixelsPerValue <= 0) return p->Min();
    const double offset = p->Orientation() == tboHorizontal ? P.X - p->TrackRect.Left : P.Y - p->TrackRect.Top;
    // Truncates to the value whose stretch holds the point. With Min 5, 10 pixels per value and a
    // point 27 pixels into the track, 2.7 becomes 2 and the result is 7.
    return ToInteger(Trunc(offset / p->PixelsPerValue) + p->Min());
}

Integer TqxCustomTrackBar::GetClickPosition(const TPoint& P) {
    TqxCustomTrackBarProperties* p = ActiveProperties();
    const TRect& thumb = p->ThumbRect;
    const bool horizontal = p->Orientation() == tboHorizontal;
    const Integer at = horizontal ? P.X : P.Y;
    const Integer first = horizontal ? thumb.Left : thumb.Top;
    const Integer last = horizontal ? thumb.Right : thumb.Bottom;
    const Int64 position = Position();
    // Looks along the slider's axis only, with both ends included. A press level with the thumb
    // but outside it, above a horizontal one for example, leaves the position as it is.
    if (at >= first && at <= last) return static_cast<Integer>(position);
    if (p->ThumbStep() == qxtsJump) return p->ClampPosition(GetPositionAtPoint(P));
    // Without jumping, a press moves one unit towards the point, however far away it is and
    // whatever PageSize says.
    return p->ClampPosition(at < first ? position - 1 : position + 1);
}

void TqxCustomTrackBar::MouseEnter(TControl* AControl) {
    TqxCustomEdit::MouseEnter(AControl);
    TqxCustomTrackBarViewInfo* vi = TrackBarViewInfo();
    vi->MouseFlags |= qxtbmfInside;
    // The button may have been released outside the control. The real keyboard and mouse state is
    // asked here, so a stale drag does not resume when the pointer comes back.
    if ((vi->MouseFlags & qxtbmfDragging) && !GetKeyboardShiftState().Contains(ssLeft))
        vi->MouseFlags &= ~(qxtbmfDragging | qxtbmfOverThumb);
}

void TqxCustomTrackBar::MouseLeave(TControl* AControl) {
    // The dragging bit is kept, so a drag goes on when the pointer leaves the control with the
    // button held.
    TrackBarViewInfo()->MouseFlags &= ~(qxtbmfInside | qxtbmfOverThumb);
    TqxCustomEdit::MouseLeave(AControl);
    RefreshContainer(false);
}

void TqxCustomTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomEdit::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const TPoint P(X, Y);
    if (InThumb(P)) {
        TrackBarViewInfo()->MouseFlags |= qxtbmfDragging;
        // Ctrl with a press on the thumb drops the selection. It also ends Shift tracking, so the
        // drag that follows does not start a new band from the old anchor.
        if (Shift.Contains(ssCtrl)) {
            selectingWithShift_ = false;
            ActiveProperties()->StoreSelection(0, 0);
        }
        RefreshContainer(false);
        // A press on the thumb only prepares the drag. The position changes later, in MouseMove.
        return;
    }
    const Integer position = GetClickPosition(P);
    if (position != Position()) SetPositionByUser(position);
}

void TqxCustomTrackBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxCustomEdit::MouseMove(Shift, X, Y);
    TqxCustomTrackBarViewInfo* vi = TrackBarViewInfo();
    const TPoint P(X, Y);
    // Both tests are needed: the bit says the press began on the thumb, and the shift state says
    // the button is still down. Otherwise this is plain hovering and only the highlight can
    // change.
    if (!((vi->MouseFlags & qxtbmfDragging) && Shift.Contains(ssLeft))) {
        const Integer flags = InThumb(P) ? vi->MouseFlags | qxtbmfOverThumb : vi->MouseFlags & ~qxtbmfOverThumb;
        if (flags != vi->MouseFlags) {
            vi->MouseFlags = flags;
            RefreshContainer(false);
        }
        return;
    }
    TqxCustomTrackBarProperties* p = ActiveProperties();
    const TRect& thumb = p->ThumbRect;
    // Computed in double, since Max minus Min can exceed an Integer when the bounds lie far apart.
    const double range = static_cast<double>(p->Max()) - p->Min();
    double distance, scale;
    if (p->Orientation() == tboHorizontal) {
        // Distance is measured from the thumb's centre as last laid out: for a thumb from 50 to 57
        // that is 53.
        distance = X - (thumb.Left + (thumb.Right - thumb.Left) / 2);
        // Values per pixel. A range of 10 over a width of 196 is about 0.051, so a pointer 40
        // pixels from the centre moves the position by 2.
        scale = Width() > 0 ? range / Width() : 0;
    } else {
        distance = Y - (thumb.Top + (thumb.Bottom - thumb.Top) / 2);
        scale = Height() > 0 ? range / Height() : 0;
    }
    // The scale is the whole control's, so the thumb closes in over several moves.
    const Integer position = p->ClampPosition(Position() + Round(distance * scale));
    // A short distance rounds to no change. The thumb stays where it is, so the distance keeps
    // growing until it is worth a step: at 0.051 per pixel, 9 pixels give 0 and 10 give 1.
    if (position == Position()) return;
    // Needs Shift held now as well as an anchor recorded by KeyDown.
    if (Shift.Contains(ssShift) && selectingWithShift_) UpdateSelection(position);
    SetPositionByUser(position);
}

void TqxCustomTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomEdit::MouseUp(Button, Shift, X, Y);
    TqxCustomTrackBarViewInfo* vi = TrackBarViewInfo();
    // Collected in a local first, so the control is refreshed only if the release really alters a
    // bit.
    Integer flags = vi->MouseFlags & ~qxtbmfDragging;
    flags = InThumb(TPoint(X, Y)) ? flags | qxtbmfOverThumb : flags & ~qxtbmfOverThumb;
    if (flags != vi->MouseFlags) {
        vi->MouseFlags = flags;
        RefreshContainer(false);
    }
    SetMouseCapture(false);
}

void TqxCustomTrackBar::WMLButtonUp(TWMMouse& Message) {
    // Releasing the mouse never raises Click.
    SetControlState(ControlState() - csClicked);
    // VCL's button-up handling raises Click when csClicked is set, so the flag has to be cleared
    // before this call.
    TqxCustomEdit::WMLButtonUp(Message);
}

void TqxCustomTrackBar::WndProc(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        // Claims the arrow keys, which a dialog would otherwise use to move the focus. An in-place
        // editor claims Tab as well.
        Message.Result = DLGC_WANTARROWS | (IsInplace() ? DLGC_WANTTAB : 0);
        return;
    }
    TqxCustomEdit::WndProc(Message);
}

QV_DEFINE_CLASS(TqxCustomTrackBar) {}

TqxTrackBar::TqxTrackBar(TComponent* AOwner)
    : TqxCustomTrackBar(AOwner, TqxCustomEditPropertiesClass::Of<TqxTrackBarProperties>()) {}

QV_DEFINE_CLASS(TqxTrackBar) {
    using E = TqxTrackBar;
    c.Constructor<TComponent*>();
    c.Property(L"Position", &E::Position, &E::SetPosition).Stored(&E::IsPositionStored);
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Property(L"Style", &E::Style, &E::SetStyle);
    c.Publish({L"StyleDisabled", L"StyleFocused", L"StyleHot"});
    c.Property(L"Transparent", &E::Transparent, &E::SetTransparent).Default(false);
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"Align", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    // The default agrees with DefaultParentColor, so an untouched control writes nothing for it.
    c.Publish(L"ParentColor").Default(true);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDock", L"OnEndDrag", L"OnEnter",
               L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Property(L"OnMouseEnter", &E::OnMouseEnter, &E::OnMouseEnter);
    c.Property(L"OnMouseLeave", &E::OnMouseLeave, &E::OnMouseLeave);
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
}

// --- TqxFilterTrackBarHelper --------------------------------------------------------------

void TqxFilterTrackBarHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    // The spin editor's own setup runs first, so the limits and step set below have the last word.
    TqxFilterSpinEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    AProperties->Buttons()->Add();
    AProperties->Buttons()->Add();
    auto* source = dynamic_cast<TqxCustomTrackBarProperties*>(AEditProperties);
    auto* target = dynamic_cast<TqxCustomSpinEditProperties*>(AProperties);
    // The buttons are added whatever the types are. Copying the range needs a track bar as the
    // source and a spin editor as the target.
    if (!source || !target) return;
    target->SetMinValue(source->Min());
    target->SetMaxValue(source->Max());
    // The distance of a Page key in the slider becomes the spin editor's large step.
    target->SetLargeIncrement(source->PageSize());
}

QV_DEFINE_CLASS(TqxFilterTrackBarHelper) { c.Singleton(); }
