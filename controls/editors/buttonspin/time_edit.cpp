// TqxTimeEditMaskMode, TqxCustomTimeEditProperties, the 12-hour mask listener,
// the part-wise digit entry, TqxCustomTimeEdit, TqxTimeEdit and the
// registration of the "TimeEdit" kind.
#include "controls/editors/buttonspin/time_edit.h"

#include <cmath>
#include <memory>

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/format_controller.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

// A time of day is edited here as the number of seconds since midnight, shown in fixed two-digit
// columns. The properties class chooses the mask, tells which part a text position belongs to, and
// turns edit values into text. The editor reads seconds back from the text, picks a step by the
// part under the caret, and turns the result into a day fraction joined to the remembered date.
// Typed characters pass through ValidateTimePartChar, which may rewrite the text itself. The
// 12-hour masks are shared by the whole process and rebuilt by a listener whenever the regional
// formats change, so column arithmetic, format tables and masks must stay in step.
constexpr double kSecondsPerDay = 86400;
constexpr double kHalfDay = 43200;

// These tables and twelveHourMasks are indexed directly by TqxTimeEditTimeFormat, so their entries
// must keep the enum's order: seconds shown, minutes shown, hours alone.
const wchar_t* const k24HourFormats[] = {L"hh:nn:ss", L"hh:nn", L"hh"};
const wchar_t* const k12HourFormats[] = {L"hh:nn:ss ampm", L"hh:nn ampm", L"hh ampm"};
const wchar_t* const k24HourMasks[] = {L"00:00:00;1;0", L"00:00;1;0", L"00;1;0"};
// Rebuilt from the regional designators by the listener.
String twelveHourMasks[] = {L"00:00:00 LL;1;0", L"00:00 LL;1;0", L"00 LL;1;0"};

// Keeps the 12-hour masks in line with the regional AM and PM designators.
class TqxTimeEditFormatListener : public TObject, public IqxFormatControllerListener {
public:
    TqxTimeEditFormatListener() {
        // Building the masks before subscribing means they already match the region when the first
        // properties object asks for one.
        FormatChanged();
        FormatControllerInstance()->AddListener(this);
    }
    ~TqxTimeEditFormatListener() override { FormatControllerInstance()->RemoveListener(this); }

    // The designator of 12:00:00 past the time: blanks kept, any other character a "c".
    void FormatChanged() override {
        // The value 1.5 is noon on day 1, so the text carries the PM designator. With "PM" the
        // result is "12:00:00 PM", the tail from index 8 is " PM", and the full mask becomes
        // "00:00:00 cc;1;0".
        const String text = FormatDateTime(L"hh:mm:ss AMPM", 1.5);
        String tail = text.size() > 8 ? text.substr(8) : String();
        for (WideChar& c : tail)
            if (c != L' ') c = L'c';
        // With no regional designator only a blank may be left; trimming it makes the 12-hour mask
        // end after the digits.
        tail = TrimRight(tail);
        const String digits[] = {L"00:00:00", L"00:00", L"00"};
        for (int i = 0; i < 3; ++i) twelveHourMasks[i] = digits[i] + tail + L";1;0";
    }
};

std::unique_ptr<TqxTimeEditFormatListener> formatListener;
bool timeEditRegistered = false;

// The listener and the registration have separate guards: StopTimeEdit drops the listener but
// leaves the flag set, so a second start subscribes again without registering the properties class
// twice.
void StartTimeEdit() {
    if (!formatListener) formatListener = std::make_unique<TqxTimeEditFormatListener>();
    if (timeEditRegistered) return;
    timeEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxTimeEditProperties::StaticClass(), GetEditText(sqxSEditRepositoryTimeItem));
}

// The listener's destructor calls the format controller, so this has to run while the controller
// still exists.
void StopTimeEdit() { formatListener.reset(); }

// A date with a time, or a time alone.
bool TryTextToDateTime(const String& AText, TDateTime& AValue) {
    return TryStrToDateTime(AText, AValue) || TryStrToTime(AText, AValue);
}

// The throwing form of TryTextToDateTime, for callers that have already checked the text or that
// handle EConvertError.
TDateTime TextToDateTime(const String& AText) {
    TDateTime value = 0;
    if (!TryTextToDateTime(AText, value)) throw EConvertError(GetEditText(sqxEditTimeConvertError));
    return value;
}

// Truncation goes toward zero, which suits a TDateTime before day 0: there the fraction is a
// magnitude, so -1.25 is day -1 at 06:00 and gives -1 here.
double DaysOf(double AValue) { return std::trunc(AValue); }
// The sign with which a time fraction joins a date: day -1 and time 0.25 combine as -1 - 0.25 =
// -1.25. Day 0 counts as positive.
double SignOf(double ADatePart) { return ADatePart >= 0 ? 1 : -1; }

bool IsDigit(WideChar C) { return C >= L'0' && C <= L'9'; }

// Two digits at AIndex of AText; -1 when they are not both digits.
Integer TwoDigits(const String& AText, size_t AIndex) {
    // A pair that runs past the end of the text also gives -1. Range checks rely on this, since -1
    // is below every part's lower limit.
    if (AIndex + 1 >= AText.size() || !IsDigit(AText[AIndex]) || !IsDigit(AText[AIndex + 1])) return -1;
    return (AText[AIndex] - L'0') * 10 + (AText[AIndex + 1] - L'0');
}

WideChar Upper(WideChar C) { return UpperCase(String(1, C))[0]; }

void Designators(Byte AKind, String& AAm, String& APm) {
    switch (AKind) {
    case 0:
        AAm = L"A";
        APm = L"P";
        break;
    case 1:
        AAm = L"AM";
        APm = L"PM";
        break;
    default:
        AAm = TimeAMString;
        APm = TimePMString;
        break;
    }
}

}  // namespace

QV_UNIT(kUnitEditors + 41, EditorsTimeEdit, StartTimeEdit, StopTimeEdit);

// --- TqxTimeEditMaskMode ------------------------------------------------------------

WideChar TqxTimeEditMaskMode::GetBlankChar(Integer APosition) {
    // Digit columns are blanked with zeros, so a cleared part still reads as a number.
    auto* properties = dynamic_cast<TqxCustomTimeEditProperties*>(ActiveProperties());
    if (properties && properties->GetTimePart(APosition) == qxtpAmPm) return 0;
    return L'0';
}

QV_DEFINE_CLASS(TqxTimeEditMaskMode) { c.Constructor<IqxMaskEditModeEditor*, TqxCustomMaskEditProperties*>(); }

// --- TqxCustomTimeEditProperties -------------------------------------------------------

QV_DEFINE_CLASS(TqxTimeEditPropertiesValues) {
    using V = TqxTimeEditPropertiesValues;
    // The default has to equal the value that the constructor of the values class sets, or an
    // untouched object would count as changed.
    c.Property(L"ValueType", &V::ValueType, &V::SetValueType).Default(true);
}

TqxCustomTimeEditProperties::TqxCustomTimeEditProperties(TPersistent* AOwner)
    : TqxCustomSpinEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxTimeEditPropertiesValues>()) {
    BeginUpdate();
    // A time has a fraction whatever a defaults provider says of its field.
    SetValueType(vtFloat);
    SetIgnoreMaskBlank(true);
    SetIncrement(1);
    SetMinValue(0);
    // The last second of the day, 86399, which is 23:59:59.
    SetMaxValue(kSecondsPerDay - 1);
    SetAlwaysShowBlanksAndLiterals(true);
    UpdateMask();
    EndUpdate(false);
}

void TqxCustomTimeEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomTimeEditProperties*>(Source);
    if (!source) {
        TqxCustomSpinEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomSpinEditProperties::Assign(Source);
    // The own settings follow the inherited ones because SetTimeFormat and SetUse24HourFormat
    // rebuild the mask. It therefore ends up matching the copied format whatever the base
    // assignment did to it.
    SetAutoCorrectHours(source->autoCorrectHours_);
    SetShowDate(source->showDate_);
    SetTimeFormat(source->timeFormat_);
    SetUse24HourFormat(source->use24HourFormat_);
    SetUseTimeFormatWhenUnfocused(source->useTimeFormatWhenUnfocused_);
}

void TqxCustomTimeEditProperties::UpdateMask() {
    SetEditMask(use24HourFormat_ ? String(k24HourMasks[timeFormat_]) : twelveHourMasks[timeFormat_]);
}

void TqxCustomTimeEditProperties::SetShowDate(bool Value) {
    if (showDate_ == Value) return;
    showDate_ = Value;
    Changed();
}

// Unlike SetShowDate, this setter has no early exit for an equal value, so assigning the same
// format still rebuilds the mask.
void TqxCustomTimeEditProperties::SetTimeFormat(TqxTimeEditTimeFormat Value) {
    timeFormat_ = Value;
    UpdateMask();
    Changed();
}

void TqxCustomTimeEditProperties::SetUse24HourFormat(bool Value) {
    use24HourFormat_ = Value;
    UpdateMask();
    Changed();
}

void TqxCustomTimeEditProperties::SetUseTimeFormatWhenUnfocused(bool Value) {
    if (useTimeFormatWhenUnfocused_ == Value) return;
    useTimeFormatWhenUnfocused_ = Value;
    Changed();
}

String TqxCustomTimeEditProperties::CurrentFormat() const {
    return use24HourFormat_ ? k24HourFormats[timeFormat_] : k12HourFormats[timeFormat_];
}

String TqxCustomTimeEditProperties::FormatTime(TDateTime ATime) const {
    return TrimRight(FormatDateTime(CurrentFormat(), ATime));
}

// Maps a 1-based text position to its part. In "hh:nn:ss", positions 1 and 2 are the hour, the
// separator at 3 moves on to the minute at 4, and position 9, just past the end, falls back to the
// last "s".
Integer TqxCustomTimeEditProperties::GetTimePart(Integer APosition) {
    const Integer maxLength = MaxLength();
    if (maxLength > 0 && APosition > maxLength) APosition = maxLength;
    // The digits take 8, 5 or 2 characters for the three formats. Anything beyond them is the
    // designator, including the blank in front of it, so position 9 of "09:05:30 PM" is already
    // qxtpAmPm.
    if (!use24HourFormat_ && APosition > 8 - 3 * timeFormat_) return qxtpAmPm;
    const String format = UpperCase(CurrentFormat());
    const Integer length = static_cast<Integer>(format.size());
    // A separator looks at the next position; past the end, the last character decides.
    for (Integer position = std::max<Integer>(APosition, 1);; ++position) {
        const WideChar c = format[std::min(position, length) - 1];
        if (c == L'H') return qxtpHour;
        if (c == L'N') return qxtpMinute;
        if (c == L'S') return qxtpSecond;
        if (position >= length) return qxtpHour;
    }
}

void TqxCustomTimeEditProperties::GetTimePartInfo(Integer APosition, TqxTimePartInfo& AInfo) {
    AInfo.Kind = GetTimePart(APosition);
    AInfo.Start = GetTimePartStart(AInfo.Kind);
    AInfo.Length = GetTimePartLength(AInfo.Kind);
    AInfo.DesignatorKind = GetDesignatorKind();
    AInfo.Use24HourFormat = use24HourFormat_;
}

Integer TqxCustomTimeEditProperties::GetTimePartStart(Integer APart) {
    // Digit parts start at 1, 4 and 7. The designator starts at 10, 7 or 4 depending on the
    // format, which presumes exactly one blank between the digits and the designator.
    return APart == qxtpAmPm ? 10 - 3 * timeFormat_ : 3 * APart + 1;
}

TqxEditControlClass TqxCustomTimeEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxTimeEdit>(); }

TqxMaskEditModeClass TqxCustomTimeEditProperties::GetModeClass(TqxEditMaskKind) const {
    return TqxMaskEditModeClass::Of<TqxTimeEditMaskMode>();
}

void TqxCustomTimeEditProperties::FormatChanged() {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomSpinEditProperties::FormatChanged();
    // In 12-hour form this copies the shared mask as it stands at this moment, so the listener's
    // array has to be current by then.
    UpdateMask();
}

void TqxCustomTimeEditProperties::GetDefaultDisplayValue(Variant& ADisplayValue) { ADisplayValue = FormatTime(0); }

// On success the text is rewritten in the current format; on failure it is left as it was.
bool TqxCustomTimeEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool) {
    TDateTime value = 0;
    if (!TryTextToDateTime(VarToStr(ADisplayValue), value)) return false;
    ADisplayValue = FormatTime(value);
    return true;
}

bool TqxCustomTimeEditProperties::IsEditValueValid(Variant& AEditValue) {
    if (VarIsStr(AEditValue)) {
        // IsDisplayValueValid rewrites its argument, so it works on a copy and the caller's edit
        // value stays untouched.
        Variant text = AEditValue;
        return IsDisplayValueValid(text, false);
    }
    return AEditValue.IsNull() || VariantHoldsDate(AEditValue) || VariantHoldsNumber(AEditValue);
}

// An empty value shows midnight while focused, so that the mask has digits to edit, and nothing
// otherwise. A value of an unsuitable type throws before the try block, so that error reaches the
// caller.
void TqxCustomTimeEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
    if (AEditValue.IsNull() || VarType(AEditValue) == varEmpty) {
        ADisplayValue = AEditFocused ? FormatTime(0) : String();
        return;
    }
    if (!VarIsStr(AEditValue) && !VariantHoldsDate(AEditValue) && !VariantHoldsNumber(AEditValue))
        throw EConvertError(GetEditText(sqxEditTimeConvertError));
    auto show = [&](TDateTime AValue) {
        // The date appears only if ShowDate is on and the value has whole days: 0.25 is shown as a
        // time alone, 45000.25 with its date once the editor loses the focus.
        const bool withDate = AValue != 0 && showDate_ && DaysOf(AValue) != 0;
        if (AEditFocused || (useTimeFormatWhenUnfocused_ && !withDate))
            ADisplayValue = FormatTime(AValue);
        else
            ADisplayValue = TrimRight(withDate ? DateTimeToStr(AValue) : TimeToStr(AValue));
    };
    try {
        show(VarIsStr(AEditValue) ? TextToDateTime(VarToStr(AEditValue)) : AEditValue.AsDateTime());
    } catch (const Exception&) {
        // Text that cannot be converted is displayed as the current time; the edit value itself is
        // not changed here.
        show(Now());
    }
}

void TqxCustomTimeEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                       IqxEditValidation* AEdit) {
    // A message supplied by the caller wins; the standard one only fills an empty text.
    if (AErrorText.empty()) AErrorText = GetEditText(sqxEditTimeConvertError);
    bool changed = false;
    DoValidate(ADisplayValue, AErrorText, changed, AEdit, AError);
}

QV_DEFINE_CLASS(TqxCustomTimeEditProperties) {
    using P = TqxCustomTimeEditProperties;
    c.Declare(L"AutoCorrectHours", &P::AutoCorrectHours, &P::SetAutoCorrectHours).Default(true);
    c.Declare(L"ShowDate", &P::ShowDate, &P::SetShowDate).Default(false);
    c.Declare(L"TimeFormat", &P::TimeFormat, &P::SetTimeFormat).Default(tfHourMinSec);
    c.Declare(L"Use24HourFormat", &P::Use24HourFormat, &P::SetUse24HourFormat).Default(true);
    c.Declare(L"UseTimeFormatWhenUnfocused", &P::UseTimeFormatWhenUnfocused, &P::SetUseTimeFormatWhenUnfocused)
        .Default(true);
}

QV_DEFINE_CLASS(TqxTimeEditProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AssignedValues", L"AutoCorrectHours", L"AutoSelect", L"BeepOnError", L"Circular",
               L"HideSelection", L"ImeMode", L"ImeName", L"ImmediatePost", L"ReadOnly", L"ShowDate", L"TimeFormat",
               L"UseCtrlIncrement", L"UseLeftAlignmentOnEditing", L"Use24HourFormat", L"UseTimeFormatWhenUnfocused"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnChange", L"OnEditValueChanged", L"OnValidate"});
}

// --- Digit and designator entry ---------------------------------------------------------

bool ValidateTimePartChar(TqxCustomMaskEdit* AEdit, WideChar& AChar, Integer APosition, const TqxTimePartInfo& AInfo) {
    // Works on the whole masked text, with APosition 1-based and indexes into the text 0-based.
    // Three outcomes are possible: False refuses the character, True with the character kept lets
    // normal entry go on, and True with #0 means the edit is complete.
    String text = AEdit->GetMaskedText();
    const Integer first = AInfo.Start - 1;  // 0-based
    const Integer offset = APosition - AInfo.Start;
    if (first < 0 || first + AInfo.Length > static_cast<Integer>(text.size()) || offset < 0 || offset >= AInfo.Length)
        return true;
    // Puts AChars over the text from the 0-based AAt, keeping the caret.
    auto replace = [&](Integer AAt, const String& AChars) {
        // Setting the display value can move the caret, so it is saved first and put back
        // afterwards.
        const Integer caret = AEdit->SelStart();
        for (size_t i = 0; i < AChars.size() && AAt + i < text.size(); ++i) text[AAt + i] = AChars[i];
        AEdit->SetDisplayValue(text);
        AEdit->SetSelStart(caret);
    };
    // A 1-based position used as a 0-based caret lands just behind the typed character.
    auto caretRight = [&] { AEdit->SetSelStart(APosition); };

    if (AInfo.Kind == qxtpAmPm) {
        String am, pm;
        Designators(AInfo.DesignatorKind, am, pm);
        const size_t shorter = std::min(am.size(), pm.size());
        // Finds the first character in which the two designators differ, ignoring case. Only that
        // character can choose between them; for "AM" and "PM" it is index 0.
        size_t differ = 0;
        while (differ < shorter && Upper(am[differ]) == Upper(pm[differ])) ++differ;
        const size_t at = static_cast<size_t>(offset);
        // Characters before the deciding one are common to both designators, so only the expected
        // letter is accepted, and it takes the designator's own case.
        if (at < differ) {
            if (Upper(AChar) != Upper(am[at])) return false;
            AChar = am[at];
            return true;
        }
        // Behind the deciding character the designator is settled, so typing may only confirm what
        // is there: after "PM" has been chosen, only an "m" passes at the second place.
        if (at > differ) {
            const WideChar current = text[APosition - 1];
            if (Upper(AChar) != Upper(current)) return false;
            AChar = current;
            return true;
        }
        for (const String* designator : {&am, &pm}) {
            if (at < designator->size() && Upper(AChar) == Upper((*designator)[at])) {
                // The whole designator is exchanged at once, so typing "p" over "AM" gives "PM"
                // with the caret behind it.
                replace(first, *designator);
                AEdit->SetSelStart(first + static_cast<Integer>(designator->size()));
                AChar = 0;
                return true;
            }
        }
        return false;
    }

    Integer low = 0, high = 59;
    if (AInfo.Kind == qxtpHour) {
        low = AInfo.Use24HourFormat ? 0 : 1;
        high = AInfo.Use24HourFormat ? 23 : 12;
    }
    String part = text.substr(first, AInfo.Length);
    // Tries the part as it would read with the new character. If that is in range, ordinary mask
    // entry does the work; the cases below correct the other digit instead of refusing.
    part[offset] = AChar;
    const Integer value = TwoDigits(part, 0);
    if (value >= low && value <= high) return true;
    if (offset == 0) {
        // The largest possible tens digit: 5 for minutes and seconds, 2 for 24-hour and 1 for
        // 12-hour form.
        const WideChar highFirst = static_cast<WideChar>(L'0' + high / 10);
        if (AChar == L'0') {
            // A zero typed over the tens of a 12-hour "10" would give "00", which is below 1. The
            // old tens digit moves to the units instead, giving "01".
            replace(first, String(1, L'0') + text[APosition - 1]);
            caretRight();
            AChar = 0;
        } else if (AChar > highFirst) {
            // The digit is too large for the tens, so it is meant as units: 7 typed over "12" in
            // 24-hour form puts a zero first and moves the caret on. AChar is kept, so the 7 can
            // follow as "07".
            replace(first, L"0");
            caretRight();
        } else {
            // The tens digit is possible but the old units are not: 2 typed over "19" would give
            // 29 hours, so the part becomes "20" and the caret waits at the units.
            replace(first, String(1, AChar) + L'0');
            caretRight();
            AChar = 0;
        }
        return true;
    }
    // At the units place a zero fails in the 12-hour "00", and no change of the tens to zero could
    // help, so it is refused.
    if (AChar == L'0') return false;
    // The typed units digit wins over the old tens: 7 typed behind the 2 of a 24-hour "20" would
    // give 27, so the tens become 0 and the part reads "07" once the 7 is entered.
    replace(first, L"0");
    return true;
}

// --- TqxCustomTimeEdit -------------------------------------------------------------------

TqxCustomTimeEdit::TqxCustomTimeEdit(TComponent* AOwner)
    : TqxCustomTimeEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomTimeEditProperties>()) {}

TqxCustomTimeEdit::TqxCustomTimeEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomSpinEdit(AOwner, APropertiesClass) {
    TControlStyle style = ControlStyle();
    // By the VCL convention this style lets a control's text follow its Name, and a component name
    // is not a time.
    style.Exclude(csSetCaption);
    SetControlStyle(style);
}

// While focused, the time comes from the text on screen, so changes not yet posted are included.
// Otherwise it comes from the edit value, with null giving 0. The date is removed and the fraction
// returned as a magnitude.
TDateTime TqxCustomTimeEdit::Time() {
    TDateTime value = 0;
    if (InternalFocused()) {
        String text;
        GetDisplayText(text);
        Variant edited;
        DisplayValueToEditValue(text, edited, true);
        value = edited.AsDateTime();
    } else if (VarIsStr(EditValue())) {
        value = TextToDateTime(VarToStr(EditValue()));
    } else if (!EditValue().IsNull()) {
        value = EditValue().AsDateTime();
    }
    return std::fabs(value - std::trunc(value));
}

void TqxCustomTimeEdit::SetTime(TDateTime Value) {
    // Only the time of Value is used; its date is dropped in favour of datePart_. With datePart_
    // 45000, a Value of 3.25 yields 45000.25.
    const double time = std::fabs(Value - std::trunc(Value));
    ChangeEditValue(Variant::FromDateTime(time * SignOf(datePart_) + datePart_));
}

void TqxCustomTimeEdit::InternalSetDisplayValue(const Variant& Value) {
    if (ActiveProperties()->Use24HourFormat() || !VarToStr(Value).empty()) {
        TqxCustomSpinEdit::InternalSetDisplayValue(Value);
        return;
    }
    // An empty text in 12-hour form is written straight to the inner edit, bypassing the inherited
    // handling.
    if (InnerEdit()) InnerEdit()->WriteValue(Value);
}

// Remembers the date before the base class stores the value, since later time changes are joined
// to datePart_. A null or invalid value resets it to day 0. Strings have passed the validity check
// before TextToDateTime parses them.
void TqxCustomTimeEdit::InternalSetEditValue(const Variant& Value) {
    Variant checked = Value;
    if (Value.IsNull() || !ActiveProperties()->IsEditValueValid(checked))
        datePart_ = 0;
    else if (VarIsStr(Value))
        datePart_ = DaysOf(TextToDateTime(VarToStr(Value)));
    else
        datePart_ = DaysOf(Value.AsDateTime());
    TqxCustomSpinEdit::InternalSetEditValue(Value);
}

void TqxCustomTimeEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool) {
    TqxCustomTimeEditProperties* properties = ActiveProperties();
    const String shown = VarToStr(ADisplayValue);
    const Integer format = properties->TimeFormat();
    String text = shown;
    // Cuts off the designator, leaving 8, 5 or 2 characters of digits.
    if (!properties->Use24HourFormat()) text = text.substr(0, std::min<size_t>(text.size(), 8 - 3 * format));
    // An hour alone gets minutes so that it parses as a time. This must happen before the
    // designator is appended, while the length still identifies the case: "09 PM" becomes "09",
    // "09:00" and then "09:00" with PM, or 0.875.
    if (text.size() == 2) text += L":00";
    if (!properties->Use24HourFormat()) {
        const size_t from = 8 - 3 * format;
        const String rest = shown.size() > from ? shown.substr(from) : String();
        // The regional AM text is searched for with exact case; whatever does not contain it
        // counts as PM.
        text += !TimeAMString.empty() && rest.find(TimeAMString) != String::npos ? TimeAMString : TimePMString;
    }
    TDateTime time = 0;
    // Text that does not parse counts as midnight, and the date is still added.
    if (!TryStrToTime(text, time)) time = 0;
    const double value = time * SignOf(datePart_) + datePart_;
    // Midnight on day 0 is stored as a plain number 0, every other result as a date-time.
    AEditValue = value != 0 ? Variant::FromDateTime(value) : Variant(value);
}

void TqxCustomTimeEdit::PropertiesChanged(TObject* Sender) {
    // While unfocused, the shown text is rebuilt from the edit value so that a new format takes
    // effect at once; while focused, the text being edited is left alone here.
    if (!Focused()) DataBinding()->RefreshDisplayValue();
    if (HandleAllocated() && !IsInnerEditUnavailable()) {
        String text;
        GetDisplayText(text);
        SetSelStart(static_cast<Integer>(text.size()));
    }
    TqxCustomSpinEdit::PropertiesChanged(Sender);
}

bool TqxCustomTimeEdit::ValidateMaskChar(WideChar& AChar, Integer APosition) {
    TqxTimePartInfo info;
    ActiveProperties()->GetTimePartInfo(APosition, info);
    return ValidateTimePartChar(this, AChar, APosition, info);
}

// Returns the signed step in seconds for the part under the caret. Buttons 1 and 3 go up, 2 and 3
// are the fast ones.
double TqxCustomTimeEdit::GetIncrement(Byte AButton) {
    const Integer part = ActiveProperties()->GetTimePart(SelStart() + 1);
    const bool up = AButton == 1 || AButton == 3;
    double increment = 1;
    switch (part) {
    case qxtpHour: increment = 3600; break;
    case qxtpMinute: increment = 60; break;
    case qxtpSecond: increment = 1; break;
    default: {
        // The designator always toggles.
        const bool pm = GetValue().AsExtended() >= kHalfDay;
        // The sign is chosen so that the final negation for a down button still toggles: at PM
        // both directions return -43200, at AM both return 43200. This keeps the result within the
        // day.
        increment = (up && pm) || (!up && !pm) ? -kHalfDay : kHalfDay;
        break;
    }
    }
    // Fast buttons move minutes and seconds by ten, for example 600 seconds for minutes; hours and
    // the designator keep their single step.
    if (AButton >= 2 && (part == qxtpMinute || part == qxtpSecond)) increment *= 10;
    return up ? increment : -increment;
}

// Reads seconds since midnight from fixed columns: hours at index 0, minutes at 3, seconds at 6.
// "09:05:30 PM" gives 32400 + 300 + 30 + 43200 = 75930. Unreadable pairs count as 0.
Variant TqxCustomTimeEdit::GetValue() {
    TqxCustomTimeEditProperties* properties = ActiveProperties();
    String text;
    GetDisplayText(text);
    auto digits = [&](size_t AIndex) { return std::max<Integer>(TwoDigits(text, AIndex), 0); };
    Integer hours = digits(0);
    // Twelve o'clock is hour 0 of its half day, so "12:30:00 AM" gives 1800 and "12:30:00 PM"
    // gives 45000.
    if (!properties->Use24HourFormat()) hours %= 12;
    Integer seconds = hours * 3600;
    if (properties->TimeFormat() != tfHour) seconds += digits(3) * 60;
    if (properties->TimeFormat() == tfHourMinSec) seconds += digits(6);
    const String trimmed = TrimRight(text);
    if (!properties->Use24HourFormat() && !TimePMString.empty() && trimmed.size() >= TimePMString.size() &&
        trimmed.compare(trimmed.size() - TimePMString.size(), TimePMString.size(), TimePMString) == 0)
        seconds += static_cast<Integer>(kHalfDay);
    return Variant(static_cast<double>(seconds));
}

void TqxCustomTimeEdit::ValueToText(const Variant& V, String& AText) {
    // The spin logic counts in seconds but the inherited formatting expects a day fraction, so
    // 43200 is passed on as 0.5.
    TqxCustomSpinEdit::ValueToText(Variant(static_cast<double>(V.AsExtended() / kSecondsPerDay)), AText);
}

void TqxCustomTimeEdit::SetValue(const Variant& V) {
    // Goes through SetTime so that the remembered date survives a spin; a value that is not a
    // number is ignored.
    if (VariantHoldsNumber(V)) SetTime(static_cast<double>(V.AsExtended() / kSecondsPerDay));
}

// The selection is worked out before the step, because stepping replaces the text and the part
// must still be known from the old caret.
bool TqxCustomTimeEdit::DoStep(Byte AButton) {
    bool restore = false;
    Integer start = 0, length = 0;
    if (HandleAllocated()) {
        TqxCustomTimeEditProperties* properties = ActiveProperties();
        restore = true;
        if (properties->GetTimePart(SelStart() + 1) == qxtpAmPm) {
            String text;
            GetDisplayText(text);
            size_t at = 8 - 3 * properties->TimeFormat();
            while (at < text.size() && text[at] == L' ') ++at;
            start = static_cast<Integer>(at);
            const bool pm = GetValue().AsExtended() >= kHalfDay;
            // The step toggles the designator, so the length is that of the one about to appear,
            // which may differ from the present one.
            length = static_cast<Integer>(pm ? TimeAMString.size() : TimePMString.size());
        } else {
            const Integer caret = SelStart();
            // Selects the units digit of the part, which also keeps the caret inside it for the
            // next step. In "09:05:30" a caret at 3 steps the minutes and then selects the 5 at
            // index 4.
            start = caret < 2 ? 1 : caret < 5 ? 4 : 7;
            length = 1;
        }
    }
    const bool result = TqxCustomSpinEdit::DoStep(AButton);
    if (restore) SetSelection(start, length);
    return result;
}

QV_DEFINE_CLASS(TqxCustomTimeEdit) {}

// --- TqxTimeEdit ---------------------------------------------------------------------------

TqxTimeEdit::TqxTimeEdit(TComponent* AOwner)
    : TqxCustomTimeEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxTimeEditProperties>()) {}

QV_DEFINE_CLASS(TqxTimeEdit) {
    using E = TqxTimeEdit;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    c.Property(L"EditValue", &E::GetEditValueProp, &E::SetEditValueProp).StoredBy<E>([](E* e) {
        return e->IsEditValueStored();
    });
    PublishEditorStyles(c);
    // Not stored, because it is only the time portion of EditValue, which is stored together with
    // its date.
    c.Property(L"Time", &E::Time, &E::SetTime).Stored(false);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}
