/*
 * Maps an edit value to a check state and back, and turns user input, form loading and linked
 * actions into state changes. The state is not stored: it is worked out from the edit value
 * through the properties each time, while the view info keeps a copy for painting that has to
 * follow it. Keyboard, mouse and accelerator input meet in Toggle, which goes through SetState to
 * a new edit value; InternalSetEditValue then compares the states and raises the click and change
 * events. During loading, SetState only remembers the state and Loaded applies it. The class
 * definitions at the end of each section set which properties are published and when they are
 * written to a form.
 */
#include "controls/editors/checkradio/check_box.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/checkradio/check_box_view_info.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"

// --- TqxCustomCheckBoxProperties -----------------------------------------------

TqxCustomCheckBoxProperties::TqxCustomCheckBoxProperties(TPersistent* AOwner)
    : TqxCustomEditProperties(AOwner),
      displayChecked_(GetEditText(sqxCheckBoxDisplayChecked)),
      displayGrayed_(GetEditText(sqxCheckBoxDisplayGrayed)),
      displayUnchecked_(GetEditText(sqxCheckBoxDisplayUnchecked)),
      valueChecked_(true),
      valueGrayed_(Null),
      valueUnchecked_(false) {}

TqxCustomCheckBoxProperties::~TqxCustomCheckBoxProperties() = default;

// A source of another class is left wholly to the inherited Assign. For a check box source, the
// setters' Changed calls fall inside one BeginUpdate/EndUpdate pair, which the scope guard closes
// even when a setter throws.
void TqxCustomCheckBoxProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomCheckBoxProperties*>(Source);
    if (!source) {
        TqxCustomEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(true); });
    TqxCustomEditProperties::Assign(Source);
    // These four fields are written directly and so raise no Changed of their own; the closing
    // EndUpdate(true) covers them.
    allowGrayed_ = source->allowGrayed_;
    displayChecked_ = source->displayChecked_;
    displayUnchecked_ = source->displayUnchecked_;
    displayGrayed_ = source->displayGrayed_;
    SetFullFocusRect(source->FullFocusRect());
    // GlyphIfAny is used because Glyph would create an empty strip in the source just by being
    // read. A null result frees the strip here as well.
    SetGlyph(source->GlyphIfAny());
    SetGlyphCount(source->GlyphCount());
    SetMultiLine(source->MultiLine());
    SetNullStyle(source->NullStyle());
    SetUseAlignmentWhenInplace(source->UseAlignmentWhenInplace());
    SetValueChecked(source->ValueChecked());
    SetValueGrayed(source->ValueGrayed());
    SetValueUnchecked(source->ValueUnchecked());
}

void TqxCustomCheckBoxProperties::DefineProperties(TFiler* Filer) {
    TqxCustomEditProperties::DefineProperties(Filer);
    // Read from older forms only: the caption belongs to the editor.
    Filer->DefineProperty(
        L"Caption", [this](TReader* Reader) { SetCaption(Reader->ReadString()); }, nullptr, false);
}

void TqxCustomCheckBoxProperties::SetAllowGrayed(bool Value) {
    if (allowGrayed_ == Value) return;
    allowGrayed_ = Value;
    Changed();
}

// The flag is set before the comparison, so assigning the same text again still marks the caption
// for transfer. In that case no Changed is raised, and the text waits for the next
// PropertiesChanged of the editor.
void TqxCustomCheckBoxProperties::SetCaption(const String& Value) {
    captionAssigned_ = true;
    if (caption_ == Value) return;
    caption_ = Value;
    Changed();
}

void TqxCustomCheckBoxProperties::SetDisplayChecked(const String& Value) {
    if (displayChecked_ == Value) return;
    displayChecked_ = Value;
    Changed();
}

void TqxCustomCheckBoxProperties::SetDisplayUnchecked(const String& Value) {
    if (displayUnchecked_ == Value) return;
    displayUnchecked_ = Value;
    Changed();
}

void TqxCustomCheckBoxProperties::SetDisplayGrayed(const String& Value) {
    if (displayGrayed_ == Value) return;
    displayGrayed_ = Value;
    Changed();
}

// The default comes from the text resources, not from a constant. A text equal to it is left out
// of the form, and the constructor fetches the resource text again on loading.
bool TqxCustomCheckBoxProperties::IsDisplayCheckedStored() const {
    return displayChecked_ != GetEditText(sqxCheckBoxDisplayChecked);
}

bool TqxCustomCheckBoxProperties::IsDisplayUncheckedStored() const {
    return displayUnchecked_ != GetEditText(sqxCheckBoxDisplayUnchecked);
}

void TqxCustomCheckBoxProperties::SetFullFocusRect(bool Value) {
    if (fullFocusRect_ == Value) return;
    fullFocusRect_ = Value;
    Changed();
}

// The strip is created on first use, with its change event connected at once, so that later
// drawing or loading into the bitmap reaches Changed through GlyphChanged. The properties own the
// bitmap; callers get a plain pointer that ends with SetGlyph(nullptr).
TBitmap* TqxCustomCheckBoxProperties::GetGlyphBitmap() {
    if (!glyph_) {
        glyph_ = std::make_unique<TBitmap>();
        glyph_->OnChange = TNotifyEvent(this, &TqxCustomCheckBoxProperties::GlyphChanged);
    }
    return glyph_.get();
}

void TqxCustomCheckBoxProperties::SetGlyph(TBitmap* Value) {
    if (!Value)
        glyph_.reset();
    else
        GetGlyphBitmap()->Assign(Value);
    // Needed for the null case, where the strip is freed and no bitmap is left to report a change.
    Changed();
}

void TqxCustomCheckBoxProperties::SetGlyphCount(Integer Value) {
    if (glyphCount_ == Value) return;
    glyphCount_ = Value;
    // The count only divides the strip into images, so without a strip nothing visible changes and
    // no notification is sent.
    if (glyph_) Changed();
}

void TqxCustomCheckBoxProperties::SetMultiLine(bool Value) {
    if (multiLine_ == Value) return;
    multiLine_ = Value;
    Changed();
}

void TqxCustomCheckBoxProperties::SetNullStyle(TqxCheckBoxNullValueShowingStyle Value) {
    if (nullStyle_ == Value) return;
    nullStyle_ = Value;
    Changed();
}

void TqxCustomCheckBoxProperties::SetUseAlignmentWhenInplace(bool Value) {
    if (useAlignmentWhenInplace_ == Value) return;
    useAlignmentWhenInplace_ = Value;
    Changed();
}

// The value is compared with all three states, including the one being set. The setters below
// therefore also use it as their no-change test: with the defaults, SetValueChecked(true) and
// SetValueChecked(false) both return without effect.
bool TqxCustomCheckBoxProperties::IsValueUnique(const Variant& AValue) const {
    return !VariantsEqualSameType(AValue, valueChecked_) && !VariantsEqualSameType(AValue, valueGrayed_) &&
           !VariantsEqualSameType(AValue, valueUnchecked_);
}

void TqxCustomCheckBoxProperties::SetValueChecked(const Variant& Value) {
    // Two states never share a value, and only the grayed state may be Null.
    if (VarIsNull(Value) || !IsValueUnique(Value)) return;
    valueChecked_ = Value;
    Changed();
}

// There is no Null test here, unlike in the two other value setters: Null is the default of the
// grayed state and may be set back after another value.
void TqxCustomCheckBoxProperties::SetValueGrayed(const Variant& Value) {
    if (!IsValueUnique(Value)) return;
    valueGrayed_ = Value;
    Changed();
}

void TqxCustomCheckBoxProperties::SetValueUnchecked(const Variant& Value) {
    if (VarIsNull(Value) || !IsValueUnique(Value)) return;
    valueUnchecked_ = Value;
    Changed();
}

bool TqxCustomCheckBoxProperties::IsValueCheckedStored() const {
    return !VariantsEqualSameType(valueChecked_, Variant(true));
}

bool TqxCustomCheckBoxProperties::IsValueUncheckedStored() const {
    return !VariantsEqualSameType(valueUnchecked_, Variant(false));
}

// The state travels as an Integer inside the display value, so an override of
// EditValueToDisplayValue also changes the state, the display text and the comparison of values.
TqxCheckBoxState TqxCustomCheckBoxProperties::GetValueState(const Variant& AValue) {
    Variant display;
    EditValueToDisplayValue(AValue, display, false);
    return static_cast<TqxCheckBoxState>(display.AsInteger());
}

TClass TqxCustomCheckBoxProperties::GetViewDataClass() const { return TqxCustomCheckBoxViewData::StaticClass(); }

TqxEditControlClass TqxCustomCheckBoxProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxCheckBox>(); }

TqxContainerStyleClass TqxCustomCheckBoxProperties::GetStyleClass() const {
    return TqxContainerStyleClass::Of<TqxCheckBoxStyle>();
}

TqxContainerViewInfoClass TqxCustomCheckBoxProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxCustomCheckBoxViewInfo>();
}

// Values are equal when they show the same state. With the default values, the texts 'abc' and
// 'xyz' both give grayed and so compare as equal.
bool TqxCustomCheckBoxProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
    return GetValueState(AEditValue1) == GetValueState(AEditValue2);
}

String TqxCustomCheckBoxProperties::GetDisplayText(const Variant& AEditValue, bool) {
    switch (GetValueState(AEditValue)) {
    case cbsUnchecked: return displayUnchecked_;
    case cbsChecked: return displayChecked_;
    default: return displayGrayed_;
    }
}

// This test is stricter than the display: the value must equal one of the three state values in
// type as well. A value that is merely shown as grayed because it matches nothing is not valid.
bool TqxCustomCheckBoxProperties::IsEditValueValid(Variant& AEditValue) {
    return TqxCustomEditProperties::IsEditValueValid(AEditValue) && !IsValueUnique(AEditValue);
}

// The checked value is tested first, then the unchecked one, and whatever is left is grayed.
// ValueGrayed is not compared at all, so an unknown value such as 'abc' is shown like the grayed
// value instead of failing.
void TqxCustomCheckBoxProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
    // Booleans compare with other values by their texts.
    if (VariantsEqualBoolAsText(AEditValue, valueChecked_))
        ADisplayValue = Variant(Integer(cbsChecked));
    else if (VariantsEqualBoolAsText(AEditValue, valueUnchecked_))
        ADisplayValue = Variant(Integer(cbsUnchecked));
    else
        ADisplayValue = Variant(Integer(cbsGrayed));
}

QV_DEFINE_CLASS(TqxCustomCheckBoxProperties) {
    using P = TqxCustomCheckBoxProperties;
    // The casts select the TAlignment overloads, since the class also brings in the inherited
    // SetAlignment under the same name.
    c.Declare(L"Alignment", static_cast<TAlignment (P::*)()>(&P::Alignment),
              static_cast<void (P::*)(TAlignment)>(&P::SetAlignment))
        .StoredBy<P>([](P* p) { return p->IsAlignmentHorzStored(); });
    c.Declare(L"AllowGrayed", &P::AllowGrayed, &P::SetAllowGrayed).Default(false);
    c.Declare(L"Caption", &P::Caption, &P::SetCaption).Stored(false);
    c.Declare(L"DisplayChecked", &P::DisplayChecked, &P::SetDisplayChecked).Stored(&P::IsDisplayCheckedStored);
    c.Declare(L"DisplayUnchecked", &P::DisplayUnchecked, &P::SetDisplayUnchecked).Stored(&P::IsDisplayUncheckedStored);
    c.Declare(L"DisplayGrayed", &P::DisplayGrayed, &P::SetDisplayGrayed).Stored(&P::IsDisplayGrayedStored);
    c.Declare(L"FullFocusRect", &P::FullFocusRect, &P::SetFullFocusRect).Default(false);
    c.Declare(L"Glyph", &P::Glyph, &P::SetGlyph);
    // A value equal to the default is left out of the form, so this number has to match the
    // initial value of glyphCount_. If they differed, a form saved with 6 would load with another
    // count. The same holds for the other defaults here.
    c.Declare(L"GlyphCount", &P::GlyphCount, &P::SetGlyphCount).Default(6);
    c.Declare(L"MultiLine", &P::MultiLine, &P::SetMultiLine).Default(false);
    c.Declare(L"NullStyle", &P::NullStyle, &P::SetNullStyle).Default(nssGrayedChecked);
    c.Declare(L"UseAlignmentWhenInplace", &P::UseAlignmentWhenInplace, &P::SetUseAlignmentWhenInplace).Default(false);
    c.Declare(L"ValueChecked", &P::ValueChecked, &P::SetValueChecked).Stored(&P::IsValueCheckedStored);
    c.Declare(L"ValueGrayed", &P::ValueGrayed, &P::SetValueGrayed).Stored(&P::IsValueGrayedStored);
    c.Declare(L"ValueUnchecked", &P::ValueUnchecked, &P::SetValueUnchecked).Stored(&P::IsValueUncheckedStored);
}

QV_DEFINE_CLASS(TqxCheckBoxProperties) {
    c.Publish({L"Alignment",        L"AllowGrayed",   L"AssignedValues", L"Caption",  L"DisplayChecked",
               L"DisplayUnchecked", L"DisplayGrayed", L"FullFocusRect",  L"Glyph",    L"GlyphCount",
               L"ImmediatePost",    L"MultiLine",     L"NullStyle",      L"ReadOnly", L"UseAlignmentWhenInplace",
               L"ValueChecked",     L"ValueGrayed",   L"ValueUnchecked", L"OnChange", L"OnEditValueChanged"});
}

QV_DEFINE_CLASS(TqxCheckBoxStyle) { c.Constructor<TPersistent*, Integer, TqxContainerStyle*, bool>(); }

// --- TqxCustomCheckBox -------------------------------------------------------------

TqxCustomCheckBox::TqxCustomCheckBox(TComponent* AOwner)
    : TqxCustomCheckBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomCheckBoxProperties>()) {}

TqxCustomCheckBox::TqxCustomCheckBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace)
    : TqxCustomEdit(AOwner, APropertiesClass, nullptr, nullptr, AIsInplace) {
    InitializeCheckBox();
}

void TqxCustomCheckBox::InitializeCheckBox() {
    // A quick second click is a second click, not a double click.
    SetControlStyle(ControlStyle() - csDoubleClicks);
    // The container's constructor could not ask this class's DefaultParentColor.
    InitParentColor();
    SetWidth(121);
    // The starting value is put straight into the field, not through SetState, so construction
    // raises no click or change event. CheckState is set along with it, so that the painted state
    // and State() agree from the start.
    Variant unchecked;
    DisplayValueToEditValue(Variant(Integer(cbsUnchecked)), unchecked, false);
    SetEditValueField(unchecked);
    CheckBoxViewInfo()->CheckState = cbsUnchecked;
}

// The cast is unchecked: it relies on the properties' GetViewInfoClass naming
// TqxCustomCheckBoxViewInfo or a class derived from it.
TqxCustomCheckBoxViewInfo* TqxCustomCheckBox::CheckBoxViewInfo() const {
    return static_cast<TqxCustomCheckBoxViewInfo*>(ViewInfo());
}

TqxCheckBoxState TqxCustomCheckBox::State() { return ActiveProperties()->GetValueState(EditValue()); }

void TqxCustomCheckBox::SetState(TqxCheckBoxState Value) {
    if (IsLoading()) {
        // Applied by Loaded, once the action and the rest of the form are known.
        storedState_ = Value;
        stateStored_ = true;
        return;
    }
    // Compares states, not values: an edit value that already shows the wanted state is kept as it
    // is and is not replaced by the configured value of that state.
    if (Value == State()) return;
    Variant value;
    DisplayValueToEditValue(Variant(Integer(Value)), value, InternalFocused());
    ChangeEditValue(value);
}

// Without an action, unchecked is the default and is left out. With a TCustomAction, only a state
// the action cannot express (grayed) or one that differs from its Checked is written. With other
// actions, nothing is written.
bool TqxCustomCheckBox::IsStateStored() {
    TBasicAction* action = Action();
    if (!action) return State() != cbsUnchecked;
    if (auto* custom = dynamic_cast<TCustomAction*>(action))
        return State() == cbsGrayed || Checked() != custom->Checked();
    return false;
}

// The cycle is unchecked, grayed, checked, unchecked when AllowGrayed is set, and otherwise
// unchecked, checked, unchecked. A box that is grayed because of its value still goes to checked
// when AllowGrayed is off, so the user can leave that state but not return to it.
void TqxCustomCheckBox::Toggle() {
    LockChangeEvents(true);
    SetUserAction(true);
    {
        // The inner block ends before the post below, so the user-action mark and the event lock
        // are already released when the value is checked and committed.
        TScopeExit unlock([this] {
            SetUserAction(false);
            LockChangeEvents(false);
        });
        switch (State()) {
        case cbsUnchecked: SetState(ActiveProperties()->AllowGrayed() ? cbsGrayed : cbsChecked); break;
        case cbsChecked: SetState(cbsUnchecked); break;
        case cbsGrayed: SetState(cbsChecked); break;
        }
    }
    if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && CheckEnteredValue(true)) CommitEditValue(false);
}

// Both locks are needed because a change of state calls Click as well as HandleChange. The guard
// releases them in reverse order, even when SetChecked throws.
void TqxCustomCheckBox::SetCheckedLocked(bool Value) {
    LockClick(true);
    LockChangeEvents(true);
    TScopeExit unlock([this] {
        LockChangeEvents(false, false);
        LockClick(false);
    });
    SetChecked(Value);
}

TqxContainerStyleValues TqxCustomCheckBox::GetIgnoredStyleValues() const {
    return TqxCustomEdit::GetIgnoredStyleValues() | (1u << csvEdges);
}

void TqxCustomCheckBox::InvalidateGlyph() {
    if (!HandleAllocated()) return;
    const TRect glyph = CheckBoxViewInfo()->GlyphRect;
    ::InvalidateRect(WindowHandle(), glyph.AsRect(), FALSE);
}

// The inherited handler runs first, so a Key that it sets to 0 is not handled here.
void TqxCustomCheckBox::DoEditKeyDown(Word& Key, TShiftState Shift) {
    TqxCustomEdit::DoEditKeyDown(Key, Shift);
    if (Key != VK_SPACE) return;
    TqxCustomCheckBoxViewInfo* viewInfo = CheckBoxViewInfo();
    // Only a normal or hot glyph can be pressed. This skips a disabled box, the repeated key-downs
    // of a held space, and a space typed while the mouse already holds the glyph down.
    if (viewInfo->GlyphState != cgsNormal && viewInfo->GlyphState != cgsHot) return;
    // Calculate reads this flag and keeps the glyph pressed through each recalculation until the
    // key is released or the focus leaves.
    spacePressed_ = true;
    viewInfo->GlyphState = cgsPressed;
    RefreshContainer(false);
    Key = 0;
}

void TqxCustomCheckBox::DoEditKeyUp(Word& Key, TShiftState Shift) {
    TqxCustomEdit::DoEditKeyUp(Key, Shift);
    if (Key != VK_SPACE) return;
    TqxCustomCheckBoxViewInfo* viewInfo = CheckBoxViewInfo();
    if (viewInfo->GlyphState != cgsPressed) return;
    // The press is undone before Toggle: with the flag still set, a recalculation would show the
    // glyph pressed again. As the glyph goes to normal and not to hot, ProcessViewInfoChanges does
    // not see this release as a mouse click and toggle a second time.
    spacePressed_ = false;
    viewInfo->GlyphState = cgsNormal;
    InvalidateGlyph();
    Toggle();
}

void TqxCustomCheckBox::DoEditKeyPress(WideChar& Key) {
    TqxCustomEdit::DoEditKeyPress(Key);
    // Handles an in-place space whose key-down did not press the glyph here, such as a character
    // passed on when the key opens the editor. After an ordinary key-down the glyph is pressed,
    // this test fails, and the key-up does the toggling.
    if (Key == L' ' && IsInplace() && CheckBoxViewInfo()->GlyphState == cgsNormal) {
        Toggle();
        Key = 0;
    }
}

void TqxCustomCheckBox::DoExit() {
    // Once the focus is gone the key-up goes elsewhere; a flag left set would keep the glyph
    // pressed.
    spacePressed_ = false;
    TqxCustomEdit::DoExit();
}

void TqxCustomCheckBox::CMDialogChar(TWMKey& Message) {
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        SetFocus();
        // The focus may not arrive, for instance when another control refuses to give it up. The
        // state then stays, but the accelerator still counts as handled.
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
    }
    TqxCustomEdit::CMDialogChar(Message);
}

void TqxCustomCheckBox::ProcessViewInfoChanges(TqxCustomEditViewInfo* APrevViewInfo, bool AIsMouseDownUpEvent) {
    TqxCustomEdit::ProcessViewInfoChanges(APrevViewInfo, AIsMouseDownUpEvent);
    // Pressed to hot: the left button was released inside the control.
    auto* previous = static_cast<TqxCustomCheckBoxViewInfo*>(APrevViewInfo);
    // When the button is held and the pointer leaves the control, Calculate gives the normal
    // state, not hot, so dragging out before the release leaves the state alone.
    if (previous->GlyphState == cgsPressed && CheckBoxViewInfo()->GlyphState == cgsHot) Toggle();
}

TqxEditSizeProperties TqxCustomCheckBox::GetEditSizeProperties() {
    TqxEditSizeProperties result;
    result.MaxLineCount = ActiveProperties()->MultiLine() ? 0 : 1;
    result.Width = CheckBoxViewInfo()->TextRect.Width();
    return result;
}

// The state is read before and after the inherited call, and the events depend on the state, not
// on the value. With the default values, going from 'abc' to 'xyz' stays grayed and raises
// nothing. CheckState is updated before Click, so the view info already holds the new state when
// event handlers run.
void TqxCustomCheckBox::InternalSetEditValue(const Variant& Value) {
    const TqxCheckBoxState previous = State();
    TqxCustomEdit::InternalSetEditValue(Value);
    const TqxCheckBoxState current = State();
    if (current != previous) {
        CheckBoxViewInfo()->CheckState = current;
        Click();
        HandleChange();
    }
    RefreshContainer(false);
}

void TqxCustomCheckBox::PropertiesChanged(TObject* Sender) {
    TqxCustomCheckBoxProperties* properties = ActiveProperties();
    // The caption is handed over once and the mark cleared; otherwise each later change of a
    // property would overwrite a caption set on the editor itself.
    if (properties->CaptionAssigned()) {
        SetCaption(properties->Caption());
        properties->ClearCaptionAssigned();
    }
    // The state of the same value changes with ValueChecked and the others.
    TqxCustomCheckBoxViewInfo* viewInfo = CheckBoxViewInfo();
    const TqxCheckBoxState state = State();
    if (viewInfo->CheckState != state) {
        viewInfo->CheckState = state;
        InvalidateGlyph();
        // A state change caused by new properties raises the same events as a new value, unless
        // change events are locked. The copy in the view info is updated either way.
        if (!ChangeEventsLocked()) {
            Click();
            HandleChange();
        }
    }
    TqxCustomEdit::PropertiesChanged(Sender);
}

bool TqxCustomCheckBox::IsNativeBackground() {
    return IsNativeStyle() && ParentBackground() && !IsInplace() && !Transparent();
}

// The reverse of EditValueToDisplayValue: 0, 1 and 2 give the unchecked, checked and grayed
// values. A display value that is not a number, or a number outside that range, gives an empty
// Variant.
void TqxCustomCheckBox::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
    if (!VarIsNumeric(ADisplayValue)) {
        AEditValue = Variant();
        return;
    }
    TqxCustomCheckBoxProperties* properties = ActiveProperties();
    switch (ADisplayValue.AsInteger()) {
    case cbsUnchecked: AEditValue = properties->ValueUnchecked(); break;
    case cbsChecked: AEditValue = properties->ValueChecked(); break;
    case cbsGrayed: AEditValue = properties->ValueGrayed(); break;
    default: AEditValue = Variant(); break;
    }
}

void TqxCustomCheckBox::TextChanged() {
    TqxCustomEdit::TextChanged();
    // The view info holds its own copy of the caption for painting, so it has to be renewed before
    // the repaint.
    CheckBoxViewInfo()->Text = Caption();
    Invalidate();
}

void TqxCustomCheckBox::Loaded() {
    // The inherited Loaded ends the loading state and may run the action's update. This flag lets
    // ActionChange still recognise that phase, so that a state read from the form is not
    // overwritten by the action.
    inLoaded_ = true;
    LockChangeEvents(true);
    LockClick(true);
    TScopeExit unlock([this] {
        LockClick(false);
        LockChangeEvents(false, false);
        inLoaded_ = false;
    });
    TqxCustomEdit::Loaded();
    // This comes after the inherited call, as SetState would only store the value again while the
    // control is loading. A data-bound box with no stored state keeps the value it has.
    if (stateStored_)
        SetState(storedState_);
    else if (!IsDataBound())
        SetState(cbsUnchecked);
}

void TqxCustomCheckBox::WMLButtonUp(TWMMouse& Message) {
    // Every click comes from the value change, none from the release itself.
    SetControlState(ControlState() - csClicked);
    TqxCustomEdit::WMLButtonUp(Message);
}

void TqxCustomCheckBox::Dispatch(TMessage& Message) {
    TqxCustomEdit::Dispatch(Message);
    // With a native style and a parent background, the parent's colour is part of what this
    // control shows, so a change of it needs a repaint.
    if (Message.Msg == CM_PARENTCOLORCHANGED && CheckBoxViewInfo()->NativeStyle && ParentBackground()) Invalidate();
}

std::unique_ptr<TControlActionLink> TqxCustomCheckBox::CreateActionLink() {
    return std::make_unique<TqxCheckBoxActionLink>(this);
}

void TqxCustomCheckBox::ActionChange(TObject* Sender, bool CheckDefaults) {
    TqxCustomEdit::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    const bool streamedState = (IsLoading() || inLoaded_) && stateStored_;
    // The action's Checked is taken unless the form supplied a state. With CheckDefaults set, it
    // is taken only while the box is not checked, so a box that is already checked keeps its
    // state.
    if (!streamedState && (!CheckDefaults || !Checked())) SetCheckedLocked(action->Checked());
}

QV_DEFINE_CLASS(TqxCustomCheckBox) {
    using E = TqxCustomCheckBox;
    // Checked is another view of State, which is the one written; storing both would be redundant
    // and could not express grayed.
    c.Declare(L"Checked", &E::Checked, &E::SetChecked).Stored(false);
    c.Declare(L"State", &E::State, &E::SetState).StoredBy<E>([](E* e) { return e->IsStateStored(); });
}

// --- TqxCheckBox ------------------------------------------------------------------

TqxCheckBox::TqxCheckBox(TComponent* AOwner)
    : TqxCustomCheckBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxCheckBoxProperties>()) {}

QV_DEFINE_CLASS(TqxCheckBox) {
    using E = TqxCheckBox;
    c.Constructor<TComponent*>();
    c.Publish({L"Action", L"Anchors"});
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Property(L"Caption", &E::Caption, &E::SetCaption);
    c.Publish({L"Checked", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish(L"ParentBackground").Default(true);
    // Has to agree with DefaultParentColor, which returns true; the same pairing of default and
    // starting value applies to the other defaults in this list.
    c.Publish(L"ParentColor").Default(true);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Publish({L"ShowHint", L"State"});
    c.Property(L"Style", &E::Style, &E::SetStyle);
    c.Publish({L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Transparent", &E::Transparent, &E::SetTransparent).Default(false);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}

// --- TqxCheckBoxActionLink ---------------------------------------------------------

bool TqxCheckBoxActionLink::IsCheckedLinked() const {
    // A grayed box is not linked, since the action's Boolean cannot express that state. A box
    // whose Checked has moved away from the action's is not linked either and keeps its own state
    // when the action changes.
    TCustomAction* action = CustomAction();
    return TWinControlActionLink::IsCheckedLinked() && checkBox_->State() != cbsGrayed &&
           checkBox_->Checked() == action->Checked();
}

void TqxCheckBoxActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) checkBox_->SetCheckedLocked(Value);
}

QV_DEFINE_CLASS(TqxCheckBoxActionLink) {}
