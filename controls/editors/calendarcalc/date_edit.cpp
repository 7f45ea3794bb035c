// TqxDateEditPopupWindow, TqxCustomDateEdit, TqxDateEdit and the registration
// of the "DateEdit" kind.
#include "controls/editors/calendarcalc/date_edit.h"

#include <cmath>

#include "controls/editcore/container_styles.h"
#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/format_controller.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/calendarcalc/date_parts.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// Set on the first run, so that a second StartDateEdit does not register the class again.
bool dateEditRegistered = false;

void StartDateEdit() {
    if (dateEditRegistered) return;
    dateEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxDateEditProperties::StaticClass(), GetEditText(sqxSEditRepositoryDateItem));
}

// The control or one of its parents is of class T.
template <class T>
T* ControlOrParent(TWinControl* AControl) {
    // The walk starts at the control itself and climbs to the topmost parent; a null control gives
    // null at once.
    for (TWinControl* control = AControl; control; control = control->Parent())
        if (auto* found = dynamic_cast<T*>(control)) return found;
    return nullptr;
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 47, EditorsDateEdit, StartDateEdit, nullptr);

// --- TqxDateEditPopupWindow ------------------------------------------------------------

TqxDateEditPopupWindow::TqxDateEditPopupWindow(TControl* AOwnerControl) : TqxPopupEditPopupWindow(AOwnerControl) {
    // With key preview the window gets a key before the focused child does, which KeyDown below
    // depends on.
    SetKeyPreview(true);
}

// Decides which keys KeyDown passes on to the calendar, by the key, the Alt state and, for Esc,
// the control that has the focus.
bool TqxDateEditPopupWindow::IsCalendarKey(Word Key, TShiftState Shift) {
    switch (Key) {
    case VK_ESCAPE: {
        TWinControl* active = ActiveControl();
        if (ControlOrParent<TqxButton>(active)) return true;
        auto* timeEdit = ControlOrParent<TqxTimeEdit>(active);
        // A time editor with typed changes keeps Esc for itself; an untouched one lets it go to
        // the calendar.
        return timeEdit && !timeEdit->UserModified();
    }
    case VK_UP:
    case VK_DOWN: return Shift.Contains(ssAlt);
    // Alt+F4 is left alone, as it is the system's key for closing a window.
    case VK_F4: return !Shift.Contains(ssAlt);
    default: return false;
    }
}

// The base class goes first and may change Key; the test that follows sees what it left. When the
// owner is not a date edit, the key goes on its normal way.
void TqxDateEditPopupWindow::KeyDown(Word& Key, TShiftState Shift) {
    TqxPopupEditPopupWindow::KeyDown(Key, Shift);
    auto* edit = dynamic_cast<TqxCustomDateEdit*>(OwnerControl());
    if (!edit || !IsCalendarKey(Key, Shift)) return;
    TqxPopupCalendar* calendar = edit->Calendar();
    // The calendar hears its own keys itself; a second hearing would close twice.
    if (ActiveControl() == calendar) return;
    calendar->KeyDown(Key, Shift);
    // Zero marks the key as used, so the focused button or time editor does not act on it as well.
    Key = 0;
}

QV_DEFINE_CLASS(TqxDateEditPopupWindow) { c.Constructor<TControl*>(); }

// --- TqxCustomDateEdit -------------------------------------------------------------------

TqxCustomDateEdit::TqxCustomDateEdit(TComponent* AOwner)
    : TqxCustomDateEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomDateEditProperties>()) {}

TqxCustomDateEdit::TqxCustomDateEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomPopupEdit(AOwner, APropertiesClass) {
    InitializeDateEdit();
}

// Called once, from the constructor, when the base class part is complete. It builds the calendar,
// ties it to the popup window and to this editor, and makes it the popup control of the editor's
// own properties.
void TqxCustomDateEdit::InitializeDateEdit() {
    TControlStyle style = ControlStyle();
    // With csSetCaption a change of Name would be copied into the text, and a component name is no
    // date.
    style.Exclude(csSetCaption);
    SetControlStyle(style);
    // The calendar popup runs no message loop of its own.
    if (PopupWindow()) PopupWindow()->SetModalMode(false);
    calendar_ = std::make_unique<TqxPopupCalendar>(this);
    calendar_->SetEdit(this);
    calendar_->SetParent(PopupWindow());
    // The calendar closes the popup through this event. The cast to the base class makes the
    // object's type match the class whose HidePopup is bound.
    calendar_->OnHidePopup =
        TqxCalendarHidePopupEvent(static_cast<TqxCustomPopupEdit*>(this), &TqxCustomPopupEdit::HidePopup);
    for (TqxButton* button :
         {calendar_->TodayButton(), calendar_->NowButton(), calendar_->ClearButton(), calendar_->OKButton()})
        button->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    calendar_->TimeEdit()->GetStyle()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    // This reaches the editor's own properties; DropDown and DoInitPopup set the same control on
    // the active ones.
    Properties()->SetPopupControl(calendar_.get());
    popupDate_ = NullDate;
}

// The calendar points back to this editor and sits in its popup window, so it is destroyed before
// the base class takes those apart.
TqxCustomDateEdit::~TqxCustomDateEdit() { calendar_.reset(); }

// Numbers and dates are converted directly, text goes through TextToDate. An exception from either
// conversion is swallowed and ends, like a value of another type, at the null date below.
TDateTime TqxCustomDateEdit::Date() {
    const Variant value = EditValue();
    try {
        if (value.IsNull()) return NullDate;
        if (VariantHoldsNumber(value) || VariantHoldsDate(value)) return VariantToDateTime(value);
        if (VarIsStr(value)) return TextToDate(VarToStr(value));
    } catch (const std::exception&) {
    }
    return NullDate;
}

void TqxCustomDateEdit::SetDate(TDateTime Value) {
    if (Value == NullDate) {
        ChangeEditValue(Null);
        return;
    }
    TqxCustomDateEditProperties* properties = ActiveProperties();
    // A date without a time of its own gets the saved one: 45000 with a saved 0.25 becomes
    // 45000.25. A value that brings a time keeps it.
    if (properties->Kind() == ckDate && !HasTimePart(Value) && properties->SaveTime())
        Value = WithTime(DatePart(Value), savedTime_);
    ChangeEditValue(Variant::FromDateTime(Value));
}

// Uses the same conversion as the editor, so a date-only editor with SaveTime adds its saved time
// here too. Exceptions are left to the callers; Date and GetCurrentDate catch them.
TDateTime TqxCustomDateEdit::TextToDate(const String& AText) {
    Variant value;
    DisplayValueToEditValue(AText, value, InternalFocused());
    if (value.IsNull()) return NullDate;
    return VariantToDateTime(value);
}

TDateTime TqxCustomDateEdit::GetCurrentDate() {
    // Text that was typed but not yet validated is newer than the edit value, so it is read
    // instead. If it does not convert, the answer is the null date and not the old value.
    if (InternalFocused() && UserModified() && !Validated()) {
        String text;
        GetDisplayText(text);
        try {
            return TextToDate(text);
        } catch (const std::exception&) {
            return NullDate;
        }
    }
    return Date();
}

// Works in three steps: complete the picked day with a time, make the text that a focused editor
// would show for it, then store value and text together if either differs. SetupPopupWindow
// detaches this handler while it fills the calendar.
void TqxCustomDateEdit::CalendarDateTimeChanged(TObject*) {
    TqxCustomDateEditProperties* properties = ActiveProperties();
    // In date-time mode the time comes from the calendar's time editor. In date-only mode with
    // SaveTime it comes from the date the popup opened with: opened at 45000.25, a pick of 45010
    // gives 45010.25.
    TDateTime date = calendar_->SelectDate();
    if (date != NullDate) {
        if (properties->Kind() == ckDateTime)
            date = WithTime(DatePart(date), calendar_->TimeEdit()->Time());
        else if (properties->SaveTime())
            date = WithTime(DatePart(date), popupDate_ == NullDate ? 0 : TimePart(popupDate_));
    }
    String text;
    if (date != NullDate && properties->InputKind() == ikStandard) {
        text = properties->DateToFocusedText(date);
        Variant back;
        DisplayValueToEditValue(text, back, true);
        // The text is read back to make sure it gives the picked day. A short text may not, for
        // example when a two-digit year is taken for another century; it is then built again with
        // the third flag of DateToEditText set.
        if (back.IsNull() || DatePart(VariantToDateTime(back)) != DatePart(date)) {
            const bool withTime = properties->ShowsTimePart(true, date);
            DateToEditText(false, withTime, true, text, withTime ? date : DatePart(date));
            text = TrimRight(text);
        }
    } else {
        // A masked editor, or the null date in any input kind, takes its text from the properties,
        // which also know the empty mask text.
        Variant shown;
        properties->EditValueToDisplayValue(date == NullDate ? Null : Variant::FromDateTime(date), shown, true);
        text = VarToStr(shown);
    }
    String current;
    GetDisplayText(current);
    // Both must match. An equal date with different text, such as a half-typed entry, still has to
    // be rewritten.
    if (Date() == date && StringsEqual(current, text, false)) return;
    // DoEditing can refuse the change; nothing has been written up to this point.
    if (!DoEditing()) return;
    // Value and text change in separate steps, so the lock spans both. The scope exit lifts it
    // even if a step throws.
    LockChangeEvents(true);
    TScopeExit unlock([this] { LockChangeEvents(false); });
    ChangeEditValue(date == NullDate ? Null : Variant(static_cast<double>(date)));
    SetUserModifiedFlag(true);
    SetDisplayValue(text);
    SelectAll();
}

void TqxCustomDateEdit::ClearValueDirectly() {
    // Cleared before the test below, so an editor that is already Null loses a leftover time too.
    savedTime_ = 0;
    if (EditValue().IsNull()) return;
    SetEditValueField(Null);
    // Reached only when the value really went from something to Null.
    HandleEditValueChanged();
}

// Besides storing the value, this is where a date-only editor learns the time of day that it later
// puts back on typed or picked dates.
void TqxCustomDateEdit::InternalSetEditValue(const Variant& Value) {
    if (IsDestroying()) return;
    TqxCustomDateEditProperties* properties = ActiveProperties();
    if (properties->Kind() == ckDate) {
        // Zero stays for Null, for text that does not parse and when SaveTime is off, so such
        // values wipe the earlier time. Setting 45000.75 with SaveTime on saves 0.75. In date-time
        // mode the saved time is not touched.
        TDateTime time = 0;
        if (properties->SaveTime()) {
            if (VarIsStr(Value)) {
                TDateTime date = NullDate;
                if (PlainTextToDate(VarToStr(Value), !FormatControllerInstance()->UsePlatformDateTimeFormats(), date))
                    time = TimePart(date);
            } else if (VariantHoldsNumber(Value) || VariantHoldsDate(Value)) {
                time = TimePart(VariantToDateTime(Value));
            }
        }
        savedTime_ = time;
    }
    TqxCustomPopupEdit::InternalSetEditValue(Value);
}

void TqxCustomDateEdit::StoreValidatedDisplayValue(const Variant& ADisplayValue) {
    // ValidateDisplayValue of the properties turns an accepted date into a date variant and leaves
    // an empty entry as text. Text takes the base class path; a date is stored below without
    // another trip through the display text.
    if (VarIsStr(ADisplayValue)) {
        TqxCustomPopupEdit::StoreValidatedDisplayValue(ADisplayValue);
        return;
    }
    PushModifiedFlags();
    TScopeExit pop([this] { PopModifiedFlags(); });
    ChangeEditValue(ADisplayValue);
}

// The last parameter is unused: the conversion is the same with and without focus.
void TqxCustomDateEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
    TqxCustomDateEditProperties* properties = ActiveProperties();
    properties->TextToDateValue(VarToStr(ADisplayValue), AEditValue);
    if (AEditValue.IsNull()) return;
    TDateTime date = VariantToDateTime(AEditValue);
    // The saved time replaces any time that was in the text. Validation stores a typed time as the
    // saved one first, so an accepted entry keeps it.
    if (properties->Kind() == ckDate && properties->SaveTime() && date != NullDate)
        date = WithTime(DatePart(date), savedTime_);
    AEditValue = Variant::FromDateTime(date);
}

void TqxCustomDateEdit::ClampValueToBounds() {
    const TDateTime date = Date();
    if (date == NullDate) return;
    const bool savedUserAction = UserAction();
    // While clamping, the change counts as the user's if the user had modified the editor; the
    // former state returns at scope exit.
    SetUserAction(UserModified());
    TScopeExit restore([this, savedUserAction] { SetUserAction(savedUserAction); });
    TqxCustomDateEditProperties* properties = ActiveProperties();
    // At most one bound is applied. When both are set they count only if the maximum is above the
    // minimum, so the new date cannot break the other one.
    if (properties->IsValueBoundDefined(0) && properties->MinDate() > date)
        SetDate(properties->MinDate());
    else if (properties->IsValueBoundDefined(1) && properties->MaxDate() < date)
        SetDate(properties->MaxDate());
}

bool TqxCustomDateEdit::ValidateMaskChar(WideChar& AChar, Integer APosition) {
    TqxTimePartInfo part;
    // Positions outside the time part, and masks without a known time part, accept the character
    // here.
    if (!ActiveProperties()->GetTimePartAt(APosition, part)) return true;
    return ValidateTimePartChar(this, AChar, APosition, part);
}

void TqxCustomDateEdit::CreatePopupWindow() {
    TqxCustomPopupEdit::CreatePopupWindow();
    // The base class has just made the window, so the setting from InitializeDateEdit is repeated
    // for it.
    PopupWindow()->SetModalMode(false);
}

void TqxCustomDateEdit::DropDown() {
    // Must come before the base call, which opens the popup with the control found in the active
    // properties.
    ActiveProperties()->SetPopupControl(calendar_.get());
    TqxCustomPopupEdit::DropDown();
}

void TqxCustomDateEdit::DoInitPopup() {
    TqxCustomPopupEdit::DoInitPopup();
    // Set again after the base step, so the calendar is what opens even if that step put another
    // control there.
    ActiveProperties()->SetPopupControl(calendar_.get());
}

void TqxCustomDateEdit::SetupPopupWindow() {
    TqxCustomPopupEdit::SetupPopupWindow();
    TqxCustomDateEditProperties* properties = ActiveProperties();
    calendar_->HandleNeeded();
    calendar_->SetColor(ActiveStyle()->Color());
    calendar_->SetFlat(PopupControlsLookAndFeel()->GetKind() != lfStandard);
    calendar_->SetDateButtons(properties->DateButtons());
    // Without its handler the calendar can be filled below without each change being written back
    // into the editor.
    calendar_->OnDateTimeChanged = nullptr;
    TDateTime date = GetCurrentDate();
    // Remembered before today is put in for an empty editor, so PopupDate still tells that there
    // was no date.
    popupDate_ = date;
    if (date == NullDate) date = ::Date();
    if (properties->Kind() == ckDateTime) calendar_->TimeEdit()->SetTime(TimePart(date));
    calendar_->SetFirstDate(DatePart(date));
    calendar_->SetSelectDate(DatePart(date));
    {
        // A copy is coloured, which leaves the style's own paint font as it was.
        TFont font;
        font.Assign(ActiveStyle()->GetPaintFont());
        font.SetColor(clBtnText);
        calendar_->SetFont(&font);
    }
    calendar_->AdjustSize();
    calendar_->OnDateTimeChanged = TNotifyEvent(this, &TqxCustomDateEdit::CalendarDateTimeChanged);
    calendar_->SetArrowsForYear(properties->ArrowsForYear());
    calendar_->SetKind(properties->Kind());
    const TqxDateTimeFormatInfo& format = FormatControllerInstance()->DateTimeFormatInfo();
    // The calendar's clock follows the finest unit of the date-time format: hours and minutes
    // without seconds give tfHourMin, hours alone tfHour. A format without any time item keeps the
    // full form.
    TqxTimeEditTimeFormat timeFormat = tfHourMinSec;
    if (!format.DefinedItems[dtiSecond] && format.DefinedItems[dtiMinute])
        timeFormat = tfHourMin;
    else if (!format.DefinedItems[dtiSecond] && format.DefinedItems[dtiHour])
        timeFormat = tfHour;
    calendar_->SetTimeFormat(timeFormat);
    bool use24Hour = false;
    // The last hour item decides; a format without one leaves the 12-hour form.
    for (const TqxDateTimeFormatItem& item : format.Items)
        if (item.Kind == dtiHour) use24Hour = item.Data.starts_with(L"24");
    calendar_->SetUse24HourFormat(use24Hour);
    calendar_->SetYearsInMonthList(properties->YearsInMonthList());
}

void TqxCustomDateEdit::PopupWindowShowed(TObject* Sender) {
    TqxCustomPopupEdit::PopupWindowShowed(Sender);
    // The layout waits for the base class to show the window, and the hot part is then worked out
    // against that layout.
    calendar_->CalculateLayout();
    calendar_->UpdateHotPart();
}

void TqxCustomDateEdit::PopupWindowClosed(TObject* Sender) {
    TqxCustomPopupEdit::PopupWindowClosed(Sender);
    calendar_->UpdateHotPart();
}

QV_DEFINE_CLASS(TqxCustomDateEdit) {}

// --- TqxDateEdit ------------------------------------------------------------------------

TqxDateEdit::TqxDateEdit(TComponent* AOwner)
    : TqxCustomDateEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxDateEditProperties>()) {}

QV_DEFINE_CLASS(TqxDateEdit) {
    using E = TqxDateEdit;
    c.Constructor<TComponent*>();
    c.Publish(L"Anchors");
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"BeepOnEnter", L"BiDiMode", L"Constraints"});
    // Not stored, because EditValue below already carries the same date.
    c.Property(L"Date", &E::Date, &E::SetDate).Stored(false);
    c.Publish({L"DragCursor", L"DragKind", L"DragMode"});
    c.Property(L"EditValue", &E::EditValue, &E::SetEditValue).StoredBy<E>([](E* e) { return e->IsEditValueStored(); });
    c.Publish({L"Enabled", L"ImeMode", L"ImeName", L"ParentBiDiMode"});
    PublishEditorStyles(c);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp",
               L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
}
