// TqxRadioGroupItem and its collection, TqxCustomRadioGroupProperties, the
// radio group's view data and view info, TqxCustomRadioGroupButton,
// TqxCustomRadioGroup and TqxRadioGroup. The "RadioGroup" kind is registered
// by the radio button's start-up.
#include "controls/editors/checkradio/radio_group.h"

#include <algorithm>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/checkradio/button_parts.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/messages.h"

namespace {

// Variants of different types count as unequal, so the integer 1 and the text "1" differ and a
// setter stores the new one. Two Nulls are equal without reaching the value comparison.
bool ExactlyEqual(const Variant& A, const Variant& B) {
    return VarType(A) == VarType(B) && (A.IsNull() || VariantsEqualBoolAsText(A, B));
}

// Styles outside the three flat ones, later additions included, fall back to the standard look.
TqxLookAndFeelKind KindOfButtonStyle(TqxEditButtonStyle AStyle) {
    switch (AStyle) {
    case btsFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
    }
}

// Converts the edit framework's button state into the painter's; a state other than disabled,
// pressed or hot is drawn as normal.
TqxButtonState PainterStateOf(TqxEditButtonState AState) {
    switch (AState) {
    case ebsDisabled: return qxbsDisabled;
    case ebsPressed: return qxbsPressed;
    case ebsHot: return qxbsHot;
    default: return qxbsNormal;
    }
}

// Theme state of BP_RADIOBUTTON: unchecked normal 1, hot 2, pressed 3, disabled 4; checked 5 to 8.
int ThemeStateOf(TqxEditButtonState AState, bool AChecked) {
    // The unchecked state is found first and the checked one lies four higher: a hot button gives
    // 2 unchecked and 2 + 4 = 6 checked.
    int state = 1;
    switch (AState) {
    case ebsDisabled: state = 4; break;
    case ebsHot: state = 2; break;
    case ebsPressed: state = 3; break;
    default: break;
    }
    return AChecked ? state + 4 : state;
}

TSize ThemedRadioSize(int AState) {
    TSize size;
    // When the theme cannot give a size, the glyph size measured at start-up stands in, so layout
    // and painting still have usable dimensions.
    if (qd::GetThemePartSizeNoRect(CachedThemeHandle(totButton), nullptr, kRadioButtonPart, AState, TS_TRUE, size) !=
        S_OK)
        return RadioButtonGlyphSize();
    return size;
}

}  // namespace

// --- TqxRadioGroupItem ------------------------------------------------------------

void TqxRadioGroupItem::Assign(TPersistent* Source) {
    // The value is taken over only from another radio item. The inherited Assign runs in both
    // cases and deals with the rest of the source, or with a source of a foreign type.
    if (auto* source = dynamic_cast<TqxRadioGroupItem*>(Source)) SetValue(source->value_);
    TqxButtonGroupItem::Assign(Source);
}

void TqxRadioGroupItem::SetValue(const Variant& Value) {
    if (ExactlyEqual(value_, Value)) return;
    value_ = Value;
    // False reports a change of this one item to the collection; true would stand for a change of
    // the whole collection.
    Changed(false);
}

QV_DEFINE_CLASS(TqxRadioGroupItem) {
    using I = TqxRadioGroupItem;
    c.Constructor<TCollection*>();
    c.Publish(L"Caption");
    c.Property(L"Value", &I::Value, &I::SetValue).Stored(&I::IsValueStored);
    c.Publish(L"Tag");
}

QV_DEFINE_CLASS(TqxRadioGroupItems) {}

// --- TqxCustomRadioGroupProperties ----------------------------------------------------

TqxCustomRadioGroupProperties::TqxCustomRadioGroupProperties(TPersistent* AOwner)
    : TqxCustomButtonGroupProperties(AOwner), defaultCaption_(GetEditText(sqxRadioGroupDefaultCaption)) {}

// A source of another type is left wholly to the inherited Assign. Otherwise the copy runs inside
// an update bracket, because each setter below can call Changed by itself; the scope guard closes
// the bracket even when a setter throws.
void TqxCustomRadioGroupProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomRadioGroupProperties*>(Source);
    if (!source) {
        TqxCustomButtonGroupProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(true); });
    TqxCustomButtonGroupProperties::Assign(Source);
    SetDefaultCaption(source->defaultCaption_);
    SetDefaultValue(source->defaultValue_);
    SetWordWrap(source->WordWrap());
}

void TqxCustomRadioGroupProperties::SetDefaultCaption(const String& Value) {
    if (defaultCaption_ == Value) return;
    defaultCaption_ = Value;
    Changed();
}

// The constructor fills the caption from the text resource, so a caption still equal to it need
// not be stored, and a form without one takes the resource text in force when it loads.
bool TqxCustomRadioGroupProperties::IsDefaultCaptionStored() const {
    return defaultCaption_ != GetEditText(sqxRadioGroupDefaultCaption);
}

void TqxCustomRadioGroupProperties::SetDefaultValue(const Variant& Value) {
    if (ExactlyEqual(defaultValue_, Value)) return;
    defaultValue_ = Value;
    Changed();
}

// Finds the item that stands for an edit value; the first match wins and -1 means none. An item
// whose own Value is Null is known by its caption. With items "A" (Value Null) and "B" (Value 2),
// the text "A" gives 0 and the number 2 gives 1. A Null edit value does not match an item of the
// first kind.
Integer TqxCustomRadioGroupProperties::GetRadioGroupItemIndex(const Variant& Value) const {
    TqxRadioGroupItems* items = GetItems();
    for (Integer i = 0; i < items->Count(); ++i) {
        TqxRadioGroupItem* item = items->GetItem(i);
        if (item->Value().IsNull()) {
            if (!Value.IsNull() && VarToStr(Value) == item->Caption()) return i;
        } else if (VariantsEqualBoolAsText(Value, item->Value())) {
            return i;
        }
    }
    return -1;
}

TqxButtonGroupItems* TqxCustomRadioGroupProperties::CreateItems() const {
    // The collection needs a non-const owner although this method is const, hence the cast. The
    // item class passed here makes the collection's new items radio items, which the casts to this
    // item type rely on.
    return new TqxRadioGroupItems(const_cast<TqxCustomRadioGroupProperties*>(this),
                                  TCollectionItemClass::Of<TqxRadioGroupItem>());
}

Integer TqxCustomRadioGroupProperties::GetColumnCount() const {
    // Limits the columns to the number of items but keeps at least one: 5 columns with 3 items
    // give 3, and an empty group gives 1, so a division by the result stays possible.
    return std::max<Integer>(std::min<Integer>(Columns(), Items()->Count()), 1);
}

// Two values are the same for display when they select the same item. Two different values that
// match no item both give -1 and so compare as equal too.
bool TqxCustomRadioGroupProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
    return GetRadioGroupItemIndex(AEditValue1) == GetRadioGroupItemIndex(AEditValue2);
}

String TqxCustomRadioGroupProperties::GetDisplayText(const Variant& AEditValue, bool) {
    // A value without an item is shown with the default caption, so text output does not reveal
    // which unmatched value it was.
    const Integer index = GetRadioGroupItemIndex(AEditValue);
    return index == -1 ? defaultCaption_ : GetItems()->GetItem(index)->Caption();
}

// The display value of this editor is the item index, with -1 for no item.
// TqxCustomRadioGroup::DisplayValueToEditValue is the way back, and the two must stay in step.
void TqxCustomRadioGroupProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
    ADisplayValue = Variant(GetRadioGroupItemIndex(AEditValue));
}

Word TqxCustomRadioGroupProperties::GetCapabilityFlags() {
    return TqxCustomButtonGroupProperties::GetCapabilityFlags() | 0x1010;
}

TqxEditControlClass TqxCustomRadioGroupProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxRadioGroup>();
}

TClass TqxCustomRadioGroupProperties::GetViewDataClass() const { return TqxCustomRadioGroupViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomRadioGroupProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxCustomRadioGroupViewInfo>();
}

QV_DEFINE_CLASS(TqxCustomRadioGroupProperties) {
    using P = TqxCustomRadioGroupProperties;
    // Declared here with their accessors and storage rules; TqxRadioGroupProperties below
    // publishes them by name.
    c.Declare(L"DefaultCaption", &P::DefaultCaption, &P::SetDefaultCaption).Stored(&P::IsDefaultCaptionStored);
    c.Declare(L"DefaultValue", &P::DefaultValue, &P::SetDefaultValue).Stored(&P::IsDefaultValueStored);
    c.Declare(L"Items", &P::GetItems, &P::SetRadioItems);
}

QV_DEFINE_CLASS(TqxRadioGroupProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"AssignedValues", L"Columns", L"DefaultCaption", L"DefaultValue"});
    c.Publish(L"ImmediatePost").Default(false);
    c.Publish({L"Items", L"ReadOnly", L"WordWrap", L"OnChange", L"OnEditValueChanged"});
}

// --- View data -----------------------------------------------------------------------

void TqxCustomRadioGroupViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                            TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The inherited calculation comes first and handles the common layout; the cast then skips the
    // radio part for a view info of another class.
    TqxButtonGroupViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TqxCustomRadioGroupViewInfo*>(AViewInfo);
    if (!vi) return;
    vi->BackgroundColor = Style->Color();
    // With a live edit the checked item is read from its buttons. Without one, the index set by
    // PrepareDrawnValue from the drawn value stays in place.
    if (auto* group = dynamic_cast<TqxCustomRadioGroup*>(GetEdit())) vi->ItemIndex = group->ItemIndex();
}

// Takes the checked item from the value to be drawn, so a group can be painted without button
// windows. A preview shows the first item as checked, whatever the value.
void TqxCustomRadioGroupViewData::PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue,
                                                    TqxCustomEditViewInfo* AViewInfo) {
    TqxButtonGroupViewData::PrepareDrawnValue(ACanvas, AValue, AViewInfo);
    if (auto* vi = dynamic_cast<TqxCustomRadioGroupViewInfo*>(AViewInfo))
        vi->ItemIndex =
            Preview ? 0 : static_cast<TqxCustomRadioGroupProperties*>(Properties)->GetRadioGroupItemIndex(AValue);
}

// The gaps depend on two independent choices, native or painted glyph and in-place or stand-alone.
// A native in-place group, for example, gets a text gap of 5 and a left offset of 1; a painted
// stand-alone one gets 7 and 6.
void TqxCustomRadioGroupViewData::GetButtonMetrics(bool, TqxCanvas*, TqxButtonGroupMetrics& AMetrics) {
    const bool native = IsButtonNativeStyle(Style->LookAndFeel());
    AMetrics.TextGapWithWidthLimit = native ? 1 : 3;
    AMetrics.WidthCorrection = IsInplace ? -5 : -6;
    AMetrics.TextGap = native ? 5 : 7;
    AMetrics.TotalHorizontalMargin = IsInplace ? 1 : 6;
    AMetrics.LeftOffset = IsInplace ? 1 : 6;
    AMetrics.ColumnAreaWidthCorrection = IsInplace ? -2 : -6;
    AMetrics.ColumnSpacing = 0;
    // The layout measures the theme glyph in state 1, unchecked and normal, so the positions do
    // not shift when a button becomes hot or checked.
    const TSize glyph = native ? ThemedRadioSize(1) : RadioButtonGlyphSize();
    AMetrics.GlyphWidth = glyph.cx;
    AMetrics.GlyphHeight = glyph.cy;
}

void TqxCustomRadioGroupViewData::CalculateButtonNativeInfo(TqxCustomEditViewInfo* AViewInfo,
                                                            TqxButtonGroupButtonViewInfo* AButton) {
    // The native fields are filled for theme-drawn buttons alone. The view info must be of the
    // radio group's class, as the cast below does not test it.
    if (!AButton->Data.NativeStyle) return;
    auto* vi = static_cast<TqxCustomRadioGroupViewInfo*>(AViewInfo);
    AButton->Data.NativePart = kRadioButtonPart;
    // The theme state combines mouse state and check mark: the normal button whose index equals
    // ItemIndex gets 5, its unchecked neighbours 1. The transparency question below is asked for
    // that same state.
    AButton->Data.NativeState = ThemeStateOf(AButton->Data.State, AButton->ButtonIndex == vi->ItemIndex);
    AButton->Data.BackgroundPartiallyTransparent = qd::IsThemeBackgroundPartiallyTransparent(
        CachedThemeHandle(totButton), kRadioButtonPart, AButton->Data.NativeState);
}

QV_DEFINE_CLASS(TqxCustomRadioGroupViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- View info: painting without the child windows ---------------------------------------

void TqxCustomRadioGroupViewInfo::DrawButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex) {
    // Draws one button in the order glyph and background, then caption. Its index among the
    // visible buttons selects the view info, while the check mark is decided by ButtonIndex, the
    // item's own index.
    TqxButtonGroupButtonViewInfo* button = Button(AButtonVisibleIndex);
    const TRect r = button->Bounds;
    const bool native = button->Data.NativeStyle;
    const bool checked = button->ButtonIndex == ItemIndex;
    const TSize size = native ? ThemedRadioSize(ThemeStateOf(button->Data.State, checked)) : RadioButtonGlyphSize();
    const Integer x = r.Left + (PaintingDataCopy && !native ? 1 : 0);
    // Centres the glyph vertically: in a row 21 high a glyph of 13 starts 4 below the top. A glyph
    // taller than the row starts above it and is cut off by the clip set below.
    const Integer y = r.Top + (r.Height() - size.cy) / 2;
    const TRect glyph(x, y, x + size.cx, y + size.cy);
    // The caller's clip region is fetched before it is narrowed and put back on every way out,
    // exceptions included. The release hands the region over to SetClipRegion, so it must not be
    // used afterwards.
    std::unique_ptr<TqxRegion> saved(ACanvas->GetClipRegion());
    TScopeExit restore([&] { ACanvas->SetClipRegion(saved.release(), rcmSet); });
    ACanvas->IntersectClipRect(r);
    if (native) {
        // The theme glyph may have see-through pixels, so the background has to be filled before
        // it is drawn.
        if (!button->Data.Transparent) FillRectSolid(ACanvas, r, BackgroundColor);
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totButton), ACanvas->GetHandle(), kRadioButtonPart,
                                     ThemeStateOf(button->Data.State, checked), glyph);
    } else {
        PainterClassForKind(false, KindOfButtonStyle(button->Data.Style))
            .ClassOps()
            ->DrawRadioButton(ACanvas, glyph.Left, glyph.Top, PainterStateOf(button->Data.State), checked, false,
                              button->Data.Transparent ? clDefault : BackgroundColor);
        // Here the order is reversed: the painter draws the glyph with its own background colour,
        // and the glyph is then cut out of the clip so that the fill of the row does not paint
        // over it.
        ACanvas->ExcludeClipRect(glyph);
        if (!button->Data.Transparent) FillRectSolid(ACanvas, r, BackgroundColor);
    }
    // The caption starts right of the glyph, with a gap by style. With a row at 10 and a glyph 13
    // wide the glyph ends at 23; native text starts at 26, painted text at 28 and ends one pixel
    // before the row's right edge.
    TRect text(glyph.Right, r.Top, r.Right, r.Bottom);
    if (native)
        text = TRect(text.Left + 3, text.Top - 1, text.Right, text.Bottom + 1);
    else
        text = TRect(text.Left + 5, text.Top, text.Right - 1, text.Bottom);
    // A data copy moves the caption up by one pixel without changing its height.
    if (PaintingDataCopy) text = TRect(text.Left, text.Top - 1, text.Right, text.Bottom - 1);
    if (Font) ACanvas->SetFont(Font);
    PrepareCanvasFont(ACanvas);
    ACanvas->GetFont()->SetColor(TextColor);
    // The clear brush keeps the text output from filling the caption's background over what was
    // just drawn; later drawing on this canvas finds a solid brush again.
    ACanvas->GetBrush()->SetStyle(bsClear);
    ACanvas->DrawText(button->Caption, text, CaptionFlags, true);
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

QV_DEFINE_CLASS(TqxCustomRadioGroupViewInfo) { c.Constructor<>(); }

// --- TqxCustomRadioGroupButton ---------------------------------------------------------

TqxCustomRadioGroupButton::TqxCustomRadioGroupButton(TComponent* AOwner)
    : TqxRadioButton(AOwner), group_(dynamic_cast<TqxCustomRadioGroup*>(AOwner)) {}

// The group refers to its buttons by pointer, so a button reports its own end, whoever deletes it.
TqxCustomRadioGroupButton::~TqxCustomRadioGroupButton() {
    if (group_) group_->ForgetButton(this);
}

// Sets the check mark on behalf of the group. Setting Checked raises Click unless clicks are
// disabled, so the flag is switched for this one call and then returned to its former value, even
// after an exception.
void TqxCustomRadioGroupButton::SetCheckedByGroup(bool AValue, bool AWithClick) {
    const bool disabled = ClicksDisabled();
    SetClicksDisabled(!AWithClick);
    TScopeExit restore([&] { SetClicksDisabled(disabled); });
    SetChecked(AValue);
}

bool TqxCustomRadioGroupButton::IsInplace() { return group_ && group_->IsInplace(); }

bool TqxCustomRadioGroupButton::IsNativeBackground() {
    return group_ ? group_->IsNativeBackground() : TqxRadioButton::IsNativeBackground();
}

// Inside a group the style comes from the group's active style, not from the button's own
// look-and-feel. The theme must also be usable, or the painter draws the glyph.
bool TqxCustomRadioGroupButton::IsNativeStyle() {
    TqxLookAndFeel* lookAndFeel = group_ ? group_->ActiveStyle()->LookAndFeel() : LookAndFeel();
    return lookAndFeel && lookAndFeel->GetNativeStyle() && NativeStyleThemeUsable(totButton);
}

bool TqxCustomRadioGroupButton::IsTransparent() {
    return group_ ? group_->IsTransparent() : TqxRadioButton::IsTransparent();
}

// Passes the click on to the group, whose OnClick is the one users handle. Clicks raised while the
// form loads stay with the button.
void TqxCustomRadioGroupButton::Click() {
    TqxRadioButton::Click();
    if (group_ && !ComponentState().Contains(csLoading)) group_->ButtonClicked();
}

TqxContainer* TqxCustomRadioGroupButton::GetControlContainer() { return group_; }

void TqxCustomRadioGroupButton::WndProc(TMessage& Message) {
    // The group sees each message first and can consume it, in which case the button does nothing
    // with it.
    if (group_ && group_->InnerControlMessage(Message)) return;
    // With automatic dragging, a left press on a button drags the whole group, and the press does
    // not reach the button. At design time the press is handled normally.
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && group_ &&
        group_->DragMode() == dmAutomatic && !group_->IsDesigning()) {
        group_->BeginDrag(false);
        return;
    }
    TqxRadioButton::WndProc(Message);
}

void TqxCustomRadioGroupButton::DefaultHandler(TMessage& Message) {
    if (group_ && group_->InnerControlDefaultHandler(Message)) return;
    TqxRadioButton::DefaultHandler(Message);
}

void TqxCustomRadioGroupButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS:
        // The group decides: the radio button's own check on focus is not used.
        TButtonControl::Dispatch(Message);
        if (!group_) return;
        // WParam names the window that loses the focus here, and in the WM_KILLFOCUS case the one
        // that receives it. GroupFocusChanged needs that other window to recognise moves inside
        // the group.
        GroupFocusChanged(reinterpret_cast<HWND>(Message.WParam));
        group_->ButtonFocused(this);
        return;
    case WM_KILLFOCUS:
        TqxRadioButton::Dispatch(Message);
        if (!group_) return;
        GroupFocusChanged(reinterpret_cast<HWND>(Message.WParam));
        group_->RefreshContainer(false);
        return;
    case CN_COMMAND: {
        const Word code = HIWORD(Message.WParam);
        // Stops the click before the inherited handling can check the button when the group
        // refuses the edit, so the check mark and the edit value stay together.
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && group_ && !group_->AcceptsButtonCommand(this)) return;
        break;
    }
    case WM_CHAR:
        // These keys are dropped while the group cannot be edited.
        if ((Message.WParam == VK_SPACE || Message.WParam == VK_BACK) && group_ && !group_->IsEditable()) return;
        break;
    case WM_GETDLGCODE:
        TqxRadioButton::Dispatch(Message);
        // In place, the button claims arrows and Tab, since dialog navigation would otherwise take
        // them before the container could use them.
        if (IsInplace()) Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    default: break;
    }
    TqxRadioButton::Dispatch(Message);
}

// Callers have tested group_ already. Nothing is reported during destruction, or when the focus
// passes between this button and the group's own window. A move to a sibling button is still
// reported, because the sibling has a window of its own.
void TqxCustomRadioGroupButton::GroupFocusChanged(HWND AOther) {
    if (group_->IsDestroying() || ComponentState().Contains(csDestroying)) return;
    if (group_->HandleAllocated() && AOther == group_->WindowHandle()) return;
    static_cast<TqxControl*>(group_)->FocusChanged();
}

QV_DEFINE_CLASS(TqxCustomRadioGroupButton) { c.Constructor<TComponent*>(); }

// --- TqxCustomRadioGroup -----------------------------------------------------------------

TqxCustomRadioGroup::TqxCustomRadioGroup(TComponent* AOwner)
    : TqxCustomRadioGroup(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomRadioGroupProperties>()) {}

TqxCustomRadioGroup::TqxCustomRadioGroup(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomButtonGroup(AOwner, APropertiesClass) {
    InitializeRadioGroup();
}

void TqxCustomRadioGroup::InitializeRadioGroup() {
    // No child controls but its own buttons.
    TControlStyle style{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
    // The new set replaces the inherited style entirely, so the parent background flag is carried
    // over if it was there.
    if (ControlStyle().Contains(csParentBackground)) style.Include(csParentBackground);
    SetControlStyle(style);
    // Automatic sizing goes off before the bounds are set, so that it cannot override the default
    // size.
    SetAutoSize(false);
    SetBounds(Left(), Top(), 185, 105);
}

// The buttons themselves hold the selection; the index is read from the first checked one, and -1
// means that none is checked. Code that rebuilds buttons must therefore save the index first.
Integer TqxCustomRadioGroup::ItemIndex() const {
    for (Integer i = 0; i < ButtonCount(); ++i)
        if (RadioButton(i)->Checked()) return i;
    return -1;
}

void TqxCustomRadioGroup::SetItemIndex(Integer Value) {
    // While the form is being read the items and buttons may not be complete, so the index is just
    // remembered; Loaded applies it.
    if (ComponentState().Contains(csReading)) {
        streamItemIndex_ = Value;
        return;
    }
    const Integer count = ActiveProperties()->Items()->Count();
    // Out-of-range indexes are pulled in, not rejected: with 3 items, 7 becomes 2 and -5 becomes
    // -1. Without items the result is -1, for which the default value becomes the edit value.
    Value = std::clamp<Integer>(Value, -1, count - 1);
    Variant value;
    DisplayValueToEditValue(Variant(Value), value, false);
    SetValueAndIndex(value, Value);
}

// Expects -1 or more. Clearing the selection is silent, whereas checking a button raises its
// click. An index with no button yet is ignored.
void TqxCustomRadioGroup::CheckButton(Integer AIndex) {
    if (AIndex == -1) {
        const Integer checked = ItemIndex();
        if (checked != -1) RadioButton(checked)->SetCheckedByGroup(false, false);
    } else if (AIndex < ButtonCount()) {
        RadioButton(AIndex)->SetCheckedByGroup(true, true);
    }
}

void TqxCustomRadioGroup::SetValueAndIndex(const Variant& Value, Integer AIndex) {
    {
        // While the base class stores the value, SynchronizeDisplayValue must stay out. If it
        // checked the button now, the comparison below would find the index already in place and
        // HandleChange would be skipped.
        assigning_ = true;
        TScopeExit done([this] { assigning_ = false; });
        TqxCustomButtonGroup::InternalSetEditValue(Value);
    }
    if (ItemIndex() != AIndex) {
        CheckButton(AIndex);
        // A value assigned during loading also replaces the remembered index; otherwise Loaded
        // would set the older one again.
        if (IsLoading()) streamItemIndex_ = ItemIndex();
        HandleChange();
    } else if (!UserAction()) {
        // An assignment from code that leaves the selection as it was does not count as a
        // modification. During a user action the flag is kept.
        SetModifiedFlag(false);
    }
    RefreshContainer(false);
}

void TqxCustomRadioGroup::InternalSetEditValue(const Variant& Value) {
    // A value from outside goes through the same path as an index, so both ways of selecting
    // update the button, the value and the events alike.
    SetValueAndIndex(Value, ActiveProperties()->GetRadioGroupItemIndex(Value));
}

// Turns an item index back into an edit value. Null and out-of-range indexes give the default
// value. An item without a Value yields its caption, which GetRadioGroupItemIndex maps back to it,
// unless an earlier item matches the same text.
void TqxCustomRadioGroup::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
    const Integer index = ADisplayValue.IsNull() ? -1 : static_cast<Integer>(ADisplayValue.AsInt64());
    TqxRadioGroupItems* items = ActiveProperties()->GetItems();
    if (index < 0 || index >= items->Count()) {
        AEditValue = ActiveProperties()->DefaultValue();
        return;
    }
    TqxRadioGroupItem* item = items->GetItem(index);
    AEditValue = item->Value().IsNull() ? Variant(item->Caption()) : item->Value();
}

// Brings the buttons in line with the edit value, without notifications.
void TqxCustomRadioGroup::SynchronizeDisplayValue() {
    if (assigning_) return;
    const Integer index = ActiveProperties()->GetRadioGroupItemIndex(EditValue());
    if (ItemIndex() == index) return;
    if (index == -1) {
        CheckButton(-1);
    } else if (index < ButtonCount()) {
        // Checked without a click, unlike in CheckButton. The bound is tested because there can be
        // more items than buttons until UpdateButtons has run.
        RadioButton(index)->SetCheckedByGroup(true, false);
    }
}

// Focus selects: a button reached by arrow key, mouse or SetFocus becomes the selected item here.
// Change events stay locked until the method ends, after any posting.
void TqxCustomRadioGroup::ButtonFocused(TqxCustomRadioGroupButton* AButton) {
    RefreshContainer(false);
    if (AButton->Checked()) return;
    LockChangeEvents(true);
    TScopeExit unlock([this] { LockChangeEvents(false); });
    const bool focused = AButton->Focused();
    // When the edit may not be started, the button keeps the focus but the selection and value
    // remain unchanged.
    if (focused && !DoEditing()) return;
    const auto it = std::find(ButtonsBegin(), ButtonsEnd(), AButton);
    const Integer index = static_cast<Integer>(it - ButtonsBegin());
    {
        // Marks the change as the user's, so that SetValueAndIndex does not clear the modified
        // flag. The inner block ends the mark before the value is posted.
        SetUserAction(focused);
        TScopeExit clear([this] { SetUserAction(false); });
        SetItemIndex(index);
    }
    // Immediate posting applies to real focus alone, and the value has to pass the checks first.
    if (focused && ActiveProperties()->ImmediatePost() && CanPostEditValue() && CheckEnteredValue(true))
        CommitEditValue(false);
}

void TqxCustomRadioGroup::ButtonClicked() { Click(); }

// A button already checked needs no edit, so its command passes. For another button the group must
// be editable, and DoEditing is asked last because it can start the edit.
bool TqxCustomRadioGroup::AcceptsButtonCommand(TqxCustomRadioGroupButton* AButton) {
    return AButton->Checked() || (IsEditable() && DoEditing());
}

// The group is passed as owner, from which the button also derives its link back to the group. The
// master look-and-feel lets the button follow the group's active style.
TWinControl* TqxCustomRadioGroup::CreateButton() {
    auto* button = new TqxCustomRadioGroupButton(this);
    button->LookAndFeel()->SetMasterLookAndFeel(ActiveStyle()->LookAndFeel());
    return button;
}

void TqxCustomRadioGroup::UpdateButtons() {
    // Saved before the inherited update, which may remove or recreate buttons and with them the
    // check mark. Setting it again clamps it: with item 3 checked and two items left, item 1
    // becomes selected.
    const Integer remembered = ItemIndex();
    TqxCustomButtonGroup::UpdateButtons();
    if (ComponentState().Contains(csReading)) return;
    SetItemIndex(remembered);
    TqxRadioGroupItems* items = ActiveProperties()->GetItems();
    for (Integer i = 0; i < ButtonCount() && i < items->Count(); ++i) {
        RadioButton(i)->SetCaption(items->GetItem(i)->Caption());
        RadioButton(i)->SetWordWrap(ActiveProperties()->WordWrap());
    }
}

void TqxCustomRadioGroup::UpdateButtonStyles() {
    TqxCustomButtonGroup::UpdateButtonStyles();
    auto* vi = dynamic_cast<TqxButtonGroupViewInfo*>(GetViewInfo());
    // The look is taken from the first calculated button and applied to all of them, so without
    // one there is nothing to apply.
    if (!vi || vi->ButtonCount() == 0) return;
    const TqxLookAndFeelKind kind = KindOfButtonStyle(vi->Button(0)->Data.Style);
    for (Integer i = 0; i < ButtonCount(); ++i) {
        TqxCustomRadioGroupButton* button = RadioButton(i);
        button->LookAndFeel()->SetKind(kind);
        if (!button->Enabled()) button->Font()->SetColor(GetStyleDisabled()->GetPaintFont()->Color());
        button->SetTransparent(Transparent());
    }
}

void TqxCustomRadioGroup::Activate(TqxCustomEditData*& AEditData) {
    TqxCustomButtonGroup::Activate(AEditData);
    if (ButtonCount() == 0) return;
    // The checked button receives the focus, or the first when none is checked. In the latter case
    // ButtonFocused then selects the first item if editing is allowed.
    TWinControl* button = Buttons(std::max<Integer>(ItemIndex(), 0));
    if (button->CanFocus()) button->SetFocus();
}

// Focus and messages of the buttons count as the group's own, as they are separate windows inside
// it.
bool TqxCustomRadioGroup::IsInternalControl(TControl* AControl) const {
    if (!AControl) return false;
    return TqxCustomButtonGroup::IsInternalControl(AControl) ||
           std::find(ButtonsBegin(), ButtonsEnd(), AControl) != ButtonsEnd();
}

// The buttons cover much of the group and receive the mouse themselves, so they need the same drag
// mode.
void TqxCustomRadioGroup::SetDragMode(TDragMode AValue) {
    TqxCustomButtonGroup::SetDragMode(AValue);
    for (Integer i = 0; i < ButtonCount(); ++i) Buttons(i)->SetDragMode(AValue);
}

void TqxCustomRadioGroup::SetDragKind(TDragKind AValue) {
    TqxCustomButtonGroup::SetDragKind(AValue);
    for (Integer i = 0; i < ButtonCount(); ++i) Buttons(i)->SetDragKind(AValue);
}

void TqxCustomRadioGroup::GetTabOrderList(std::vector<TWinControl*>& List) {
    TqxCustomButtonGroup::GetTabOrderList(List);
    // With TabStop off the group leaves the list, but its checked button is still added at the
    // end.
    if (!TabStop()) List.erase(std::remove(List.begin(), List.end(), this), List.end());
    const Integer checked = ItemIndex();
    if (checked != -1) List.push_back(Buttons(checked));
}

void TqxCustomRadioGroup::ParentBackgroundChanged() {
    TqxCustomButtonGroup::ParentBackgroundChanged();
    for (Integer i = 0; i < ButtonCount(); ++i) Buttons(i)->SetParentBackground(ParentBackground());
}

// True when the group has the focus without one of its buttons holding it, which is narrower than
// the name suggests.
bool TqxCustomRadioGroup::IsFocusWithin() {
    if (FocusedButtonIndex() != -1) return false;
    return TqxCustomButtonGroup::Focused();
}

void TqxCustomRadioGroup::Loaded() {
    TqxCustomButtonGroup::Loaded();
    // Without a data binding the group starts from the default value, written straight to the
    // field. The remembered index is applied afterwards and can replace it.
    if (!IsDataBound()) SetEditValueField(ActiveProperties()->DefaultValue());
    LockChangeEvents(true);
    LockClick(true);
    {
        // Restoring the streamed selection is no user change, so clicks and change events stay
        // locked around it and are released even if it throws.
        TScopeExit unlock([this] {
            LockClick(false);
            LockChangeEvents(false, false);
        });
        SetItemIndex(streamItemIndex_);
    }
}

void TqxCustomRadioGroup::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_QX_FOCUSRADIOGROUPITEM) {
        const Integer index = static_cast<Integer>(Message.WParam);
        // The index comes from a message and is checked against the buttons. CanFocus is asked
        // because SetFocus raises an exception for a hidden or disabled control. Focusing the
        // button also selects it through ButtonFocused.
        if (index >= 0 && index < ButtonCount() && RadioButton(index)->CanFocus()) RadioButton(index)->SetFocus();
        return;
    }
    TqxCustomButtonGroup::Dispatch(Message);
}

QV_DEFINE_CLASS(TqxCustomRadioGroup) {}

// --- TqxRadioGroup -----------------------------------------------------------------------

TqxRadioGroup::TqxRadioGroup(TComponent* AOwner)
    : TqxCustomRadioGroup(AOwner, TqxCustomEditPropertiesClass::Of<TqxRadioGroupProperties>()) {}

// The Default values decide whether a property is written to the form; they do not set it. They
// must match what a new group really has, or a changed setting could be lost on saving.
QV_DEFINE_CLASS(TqxRadioGroup) {
    using E = TqxRadioGroup;
    c.Constructor<TComponent*>();
    c.Publish(L"Align");
    c.Property(L"Alignment", &E::Alignment, &E::SetAlignment).Default(alTopLeft);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &E::Caption, &E::SetCaption);
    c.Publish({L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    // An index of 0 is written to the form, as -1 is the default; on reading it arrives in
    // SetItemIndex while csReading is set.
    c.Property(L"ItemIndex", &E::ItemIndex, &E::SetItemIndex).Default(-1);
    c.Publish(L"ParentBackground").Default(true);
    c.Publish({L"ParentBiDiMode"});
    c.Publish(L"ParentColor").Default(true);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Publish({L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Transparent", &E::Transparent, &E::SetTransparent).Default(false);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnStartDock", L"OnStartDrag"});
}
