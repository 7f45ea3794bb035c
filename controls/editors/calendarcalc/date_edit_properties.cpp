// The date edit's assigned-value flags, mask mode and properties: masks by
// input kind, date texts and their conversions, validation with the date
// words, DateOnError and the bounds.
#include "controls/editors/calendarcalc/date_edit_properties.h"

#include <cmath>

#include "controls/editcore/container_styles.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/format_controller.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/calendarcalc/date_edit.h"
#include "controls/editors/calendarcalc/date_parts.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"

namespace {

// Asked at each use and not kept, so a change of the setting counts from the next conversion. The
// parsing calls here pass its opposite.
bool UsePlatformFormats() { return FormatControllerInstance()->UsePlatformDateTimeFormats(); }

// The type is tested first, so text and Null answer false and never reach the conversion.
bool IsNullDateValue(const Variant& AValue) {
    return (VariantHoldsNumber(AValue) || VariantHoldsDate(AValue)) && VariantToDateTime(AValue) == NullDate;
}

}  // namespace

TDateTime VariantToDateTime(const Variant& AValue) {
    // A number is taken as it is: the null date lies outside what a date variant holds.
    if (VariantHoldsNumber(AValue)) return static_cast<double>(AValue.AsExtended());
    return AValue.AsDateTime();
}

// --- TqxDateEditPropertiesValues ---------------------------------------------------

void TqxDateEditPropertiesValues::Assign(TPersistent* Source) {
    // The flags change inside one update, and the scope exit ends it even if the base Assign
    // throws.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxTextEditPropertiesValues::Assign(Source);
    // A source of another class hands over only what the base class understands; the two flags
    // here then stay as they are.
    if (auto* source = dynamic_cast<TqxDateEditPropertiesValues*>(Source)) {
        SetDateButtons(source->dateButtons_);
        SetInputKind(source->inputKind_);
    }
}

void TqxDateEditPropertiesValues::RestoreDefaults() {
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxTextEditPropertiesValues::RestoreDefaults();
    // With both flags off, DateButtons and InputKind of the properties follow Kind again, whatever
    // values were set before.
    SetDateButtons(false);
    SetInputKind(false);
}

// Changes only the mark that a value was assigned; the value itself lives in the properties and
// survives the mark being cleared.
void TqxDateEditPropertiesValues::SetDateButtons(bool Value) {
    if (dateButtons_ == Value) return;
    dateButtons_ = Value;
    Changed();
}

void TqxDateEditPropertiesValues::SetInputKind(bool Value) {
    if (inputKind_ == Value) return;
    inputKind_ = Value;
    Changed();
}

// Needed for a maximum that was assigned and is 0, the one case the date itself does not show as
// assigned. It also needs MaxDate to be published; with properties of another class the answer is
// false.
bool TqxDateEditPropertiesValues::IsMaxDateStored() const {
    auto* properties = dynamic_cast<TqxCustomDateEditProperties*>(Properties());
    return MaxValue() && properties && properties->MaxDate() == 0 && IsPropertyPublished(L"MaxDate");
}

// The same rule for the lower bound.
bool TqxDateEditPropertiesValues::IsMinDateStored() const {
    auto* properties = dynamic_cast<TqxCustomDateEditProperties*>(Properties());
    return MinValue() && properties && properties->MinDate() == 0 && IsPropertyPublished(L"MinDate");
}

QV_DEFINE_CLASS(TqxDateEditPropertiesValues) {
    using V = TqxDateEditPropertiesValues;
    c.Property(L"DateButtons", &V::DateButtons, &V::SetDateButtons).Default(false);
    c.Property(L"InputKind", &V::InputKind, &V::SetInputKind).Default(false);
    c.Property(L"MaxDate", &V::MaxDate, &V::SetMaxDate).Stored(&V::IsMaxDateStored);
    c.Property(L"MinDate", &V::MinDate, &V::SetMinDate).Stored(&V::IsMinDateStored);
}

// --- TqxDateEditMaskStandardMode ----------------------------------------------------

WideChar TqxDateEditMaskStandardMode::GetBlankChar(Integer APosition) {
    // Lets the blank depend on the position: the properties know which mask positions belong to
    // the time. Properties of another class keep the usual blank.
    if (auto* properties = dynamic_cast<TqxCustomDateEditProperties*>(ActiveProperties()))
        return properties->GetMaskBlankChar(APosition);
    return TqxMaskEditStandardMode::GetBlankChar(APosition);
}

QV_DEFINE_CLASS(TqxDateEditMaskStandardMode) { c.Constructor<IqxMaskEditModeEditor*, TqxCustomMaskEditProperties*>(); }

// --- TqxCustomDateEditProperties -------------------------------------------------------

TqxCustomDateEditProperties::TqxCustomDateEditProperties(TPersistent* AOwner)
    : TqxCustomDateEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxDateEditPropertiesValues>()) {}

TqxCustomDateEditProperties::TqxCustomDateEditProperties(TPersistent* AOwner,
                                                         TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxCustomPopupEditProperties(AOwner, AValuesClass) {
    // The settings are made inside an update that ends without a notification. Changed, which
    // normally refreshes the mask, is therefore not relied on, and UpdateEditMask is called
    // directly.
    BeginUpdate();
    SetCaseInsensitive(true);
    SetImmediateDropDown(false);
    SetPopupSizeable(false);
    UpdateEditMask();
    EndUpdate(false);
}

// The cast is unchecked: a derived class that passes its own AValuesClass to the protected
// constructor must derive it from TqxDateEditPropertiesValues.
TqxDateEditPropertiesValues* TqxCustomDateEditProperties::AssignedValues() const {
    return static_cast<TqxDateEditPropertiesValues*>(TqxCustomPopupEditProperties::AssignedValues());
}

void TqxCustomDateEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomDateEditProperties*>(Source);
    if (!source) {
        // A source that is no date edit properties object is left entirely to the base class.
        TqxCustomPopupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomPopupEditProperties::Assign(Source);
    SetArrowsForYear(source->arrowsForYear_);
    // The mark is cleared first and comes back only if the source had assigned the value. Copying
    // the source's current answer instead would freeze a default that should follow Kind;
    // InputKind is treated the same way below.
    AssignedValues()->SetDateButtons(false);
    if (source->AssignedValues()->DateButtons()) SetDateButtons(source->dateButtons_);
    SetDateOnError(source->dateOnError_);
    AssignedValues()->SetInputKind(false);
    if (source->AssignedValues()->InputKind()) SetInputKind(source->inputKind_);
    SetKind(source->kind_);
    SetSaveTime(source->saveTime_);
    SetShowTime(source->showTime_);
    SetYearsInMonthList(source->yearsInMonthList_);
}

void TqxCustomDateEditProperties::SetArrowsForYear(bool Value) {
    if (arrowsForYear_ == Value) return;
    arrowsForYear_ = Value;
    Changed();
}

// Until a set is assigned, the answer depends on Kind: Clear and Today for dates, Clear and Now
// for dates with time.
TDateButtons TqxCustomDateEditProperties::DateButtons() const {
    if (AssignedValues()->DateButtons()) return dateButtons_;
    return kind_ == ckDate ? TDateButtons{btnClear, btnToday} : TDateButtons{btnClear, btnNow};
}

void TqxCustomDateEditProperties::SetDateButtons(TDateButtons Value) {
    TqxDateEditPropertiesValues* values = AssignedValues();
    // An equal value returns early only if it was already assigned. Setting the current default
    // explicitly still has to mark it, so that a later change of Kind leaves it alone.
    if (values->DateButtons() && dateButtons_ == Value) return;
    {
        // One notification, from Changed below.
        values->BeginUpdate();
        TScopeExit endUpdate([values] { values->EndUpdate(false); });
        values->SetDateButtons(true);
    }
    dateButtons_ = Value;
    Changed();
}

void TqxCustomDateEditProperties::SetDateOnError(TDateOnError Value) {
    if (dateOnError_ == Value) return;
    dateOnError_ = Value;
    Changed();
}

// Unassigned, a date-only editor uses the regular expression mask and a date-time editor the
// standard one.
TqxInputKind TqxCustomDateEditProperties::InputKind() const {
    if (AssignedValues()->InputKind()) return inputKind_;
    return kind_ == ckDate ? ikRegExpr : ikMask;
}

void TqxCustomDateEditProperties::SetInputKind(TqxInputKind Value) {
    TqxDateEditPropertiesValues* values = AssignedValues();
    if (values->InputKind() && inputKind_ == Value) return;
    {
        values->BeginUpdate();
        TScopeExit endUpdate([values] { values->EndUpdate(false); });
        // Marked before the value is stored, in an update that ends silently; the single
        // notification, with the new mask, comes from Changed below.
        values->SetInputKind(true);
    }
    inputKind_ = Value;
    Changed();
}

void TqxCustomDateEditProperties::SetKind(TqxCalendarKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    // Changed rebuilds the mask for the new kind; InputKind and DateButtons follow by themselves
    // where they are not assigned.
    Changed();
}

void TqxCustomDateEditProperties::SetSaveTime(bool Value) {
    if (saveTime_ == Value) return;
    saveTime_ = Value;
    Changed();
}

void TqxCustomDateEditProperties::SetShowTime(bool Value) {
    if (showTime_ == Value) return;
    showTime_ = Value;
    Changed();
}

void TqxCustomDateEditProperties::SetYearsInMonthList(bool Value) {
    if (yearsInMonthList_ == Value) return;
    yearsInMonthList_ = Value;
    Changed();
}

// Picks the mask by input kind and by whether a time belongs to the value. The masks come from the
// format controller, so they follow its date formats.
void TqxCustomDateEditProperties::UpdateEditMask() {
    // Runs only where no lock of its own is held: from the constructor and from Changed.
    LockChanges(true);
    // While the lock is held, a Changed set off by the two mask setters returns at once instead of
    // calling this method again.
    TScopeExit unlock([this] { LockChanges(false); });
    const TqxFormatController* controller = FormatControllerInstance();
    switch (InputKind()) {
    case ikMask:
        SetMaskKind(emkStandard);
        SetEditMask(kind_ == ckDateTime ? controller->StandardDateTimeMask() : controller->StandardDateMask());
        break;
    case ikRegExpr:
        SetMaskKind(emkRegExprEx);
        SetEditMask(kind_ == ckDateTime ? controller->RegExprDateTimeMask() : controller->RegExprDateMask());
        break;
    // Standard input has no mask; the mask kind keeps its last value, as there is no mask to apply
    // it to.
    default: SetEditMask(String()); break;
    }
}

// The mask is brought up to date before the base class announces the change, so listeners meet a
// mask that fits the new settings. The inner update ends without a notification of its own.
void TqxCustomDateEditProperties::Changed() {
    if (ChangesLocked()) return;
    BeginUpdate();
    {
        TScopeExit endUpdate([this] { EndUpdate(false); });
        UpdateEditMask();
    }
    TqxCustomPopupEditProperties::Changed();
}

// Time parts can be looked up by position only with a standard date-time mask that is not a fixed
// one. In other cases GetTimePartAt finds nothing and the empty text has no zero time.
bool TqxCustomDateEditProperties::UsesDerivedDateTimeMask() const {
    return kind_ == ckDateTime && InputKind() == ikMask && !FormatControllerInstance()->StandardDateTimeMaskFixed();
}

WideChar TqxCustomDateEditProperties::GetMaskBlankChar(Integer APosition) {
    TqxTimePartInfo part;
    if (GetTimePartAt(APosition, part)) return part.Kind == qxtpAmPm ? WideChar(0) : L'0';
    // An unfilled digit of the time counts as 0, so an untouched time reads as midnight. The AM/PM
    // part has the zero character as its blank, and positions outside the time use a space.
    return L' ';
}

// Serves both the blank characters here and the editor's check of typed characters. APart is to be
// read only after a true result; a position in the date part leaves by the default case before it
// is filled.
bool TqxCustomDateEditProperties::GetTimePartAt(Integer APosition, TqxTimePartInfo& APart) {
    if (!UsesDerivedDateTimeMask()) return false;
    const TqxDateTimeFormatInfo& format = FormatControllerInstance()->DateTimeFormatInfo();
    TqxDateTimeFormatItemInfo item;
    if (!TqxFormatController::FindFormatItemAtPos(format, APosition, item)) return false;
    switch (item.Kind) {
    case dtiHour: APart.Kind = qxtpHour; break;
    case dtiMinute: APart.Kind = qxtpMinute; break;
    case dtiSecond: APart.Kind = qxtpSecond; break;
    case dtiAMPM: APart.Kind = qxtpAmPm; break;
    default: return false;
    }
    APart.Start = item.ItemZoneStart;
    APart.Length = item.ItemZoneLength;
    APart.DesignatorKind = item.TimeSuffixKind;
    // Assumed until an hour item says otherwise; with several hour items the last one decides.
    APart.Use24HourFormat = true;
    for (const TqxDateTimeFormatItem& formatItem : format.Items)
        if (formatItem.Kind == dtiHour) APart.Use24HourFormat = formatItem.Data.starts_with(L"24");
    return true;
}

// The text of an editor without a date. TextToDateValue and ValidateDisplayValue compare against
// it to recognise an empty entry, so a change here changes what counts as empty.
String TqxCustomDateEditProperties::GetEmptyDisplayText(bool AEditFocused) {
    String text;
    if (HasEditMask()) GetEmptyMaskText(text);
    if (!AEditFocused || !UsesDerivedDateTimeMask()) return text;
    // The empty time part shows as the zero time.
    const size_t length =
        static_cast<size_t>(TqxFormatController::GetFormatTextLength(FormatControllerInstance()->TimeFormatInfo()));
    String zero;
    DateToEditText(true, true, false, zero, 0);
    // Puts the end of the zero text over the end of the mask text. With 19 characters and a time
    // length of 8, the first 11 stay and the last 8 become the time. The size tests keep the
    // unsigned subtractions from wrapping.
    if (length <= text.size() && length <= zero.size())
        text.replace(text.size() - length, length, zero.substr(zero.size() - length));
    return text;
}

// A focused date-time editor shows midnight only with the standard mask, which has places for it.
// A focused date-only editor shows a time only in standard input, since its masks hold just a
// date. For 45000.5 with ShowTime on and a regular expression mask, the time is therefore visible
// without focus and hidden with it.
bool TqxCustomDateEditProperties::ShowsTimePart(bool AEditFocused, TDateTime D) const {
    const bool hasTime = HasTimePart(D);
    if (AEditFocused) {
        if (kind_ == ckDateTime) return hasTime || InputKind() == ikMask;
        return showTime_ && hasTime && InputKind() == ikStandard;
    }
    return kind_ == ckDateTime || showTime_;
}

TDateTime TqxCustomDateEditProperties::ShownDate(bool AEditFocused, TDateTime D) const {
    // Cutting the time off here keeps a hidden time out of the text made from the result.
    return ShowsTimePart(AEditFocused, D) ? D : DatePart(D);
}

// The text a focused editor shows before any mask is applied. Validation gives it to the
// OnValidate handler, and the calendar's pick uses it for standard input.
String TqxCustomDateEditProperties::DateToFocusedText(TDateTime D) {
    String text;
    DateToEditText(InputKind() == ikMask, kind_ == ckDateTime, false, text, ShownDate(true, D));
    return TrimRight(text);
}

void TqxCustomDateEditProperties::TextToDateValue(const String& AText, Variant& AValue) {
    AValue = Null;
    // The empty text of either focus state means no date. Returning here keeps DateOnError from
    // turning an empty entry into today.
    if (StringsEqual(AText, GetEmptyDisplayText(true), false) || StringsEqual(AText, GetEmptyDisplayText(false), false))
        return;
    TDateTime date = NullDate;
    // The result is not looked at: date starts as the null date, and that is what the next test
    // goes by.
    PlainTextToDate(AText, !UsePlatformFormats(), date);
    if (date != NullDate)
        AValue = Variant::FromDateTime(date);
    else if (dateOnError_ == deToday)
        AValue = Variant::FromDateTime(kind_ == ckDateTime ? Now() : Date());
}

// A bound of 0 is none. Two bounds count only if the maximum is the larger: a minimum of 45000
// with a maximum of 44000, or with an equal one, leaves both undefined. ABound 0 asks for the
// lower bound, any other number for the upper.
bool TqxCustomDateEditProperties::IsValueBoundDefined(Integer ABound) {
    const Extended maxValue = MaxValue();
    const Extended minValue = MinValue();
    if (maxValue != 0 && minValue != 0) return maxValue > minValue;
    return (ABound == 0 ? minValue : maxValue) != 0;
}

// True if at least one bound is in force, by the same rule for a reversed pair. Validation asks
// this before it compares a date with the bounds.
bool TqxCustomDateEditProperties::IsValueBoundsDefined() {
    const Extended maxValue = MaxValue();
    const Extended minValue = MinValue();
    if (maxValue != 0 && minValue != 0) return maxValue > minValue;
    return maxValue != 0 || minValue != 0;
}

TqxEditControlClass TqxCustomDateEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxDateEdit>(); }

TqxCustomEditPopupWindowClass TqxCustomDateEditProperties::GetPopupWindowClass() const {
    return TqxCustomEditPopupWindowClass::Of<TqxDateEditPopupWindow>();
}

TqxMaskEditModeClass TqxCustomDateEditProperties::GetModeClass(TqxEditMaskKind AMaskKind) const {
    // Only the standard mask has the blanks that depend on the position; other mask kinds use the
    // base class's modes.
    if (AMaskKind == emkStandard) return TqxMaskEditModeClass::Of<TqxDateEditMaskStandardMode>();
    return TqxCustomPopupEditProperties::GetModeClass(AMaskKind);
}

// Null and the empty string are valid, as they stand for no date. Text must convert to a real
// date; under deToday unreadable text passes, because TextToDateValue answers with today.
bool TqxCustomDateEditProperties::IsEditValueValid(Variant& AEditValue) {
    if (VariantIsNullOrEmptyString(AEditValue)) return true;
    if (VarIsStr(AEditValue)) {
        try {
            Variant value;
            TextToDateValue(VarToStr(AEditValue), value);
            return !value.IsNull() && !IsNullDateValue(value);
        } catch (const std::exception&) {
            return false;
        }
    }
    // Judged by type alone; the bounds are not looked at here.
    return VariantHoldsDate(AEditValue) || VariantHoldsNumber(AEditValue);
}

bool TqxCustomDateEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) {
    // With a mask the base class judges the text. Standard input has none, so the text itself must
    // parse to a date.
    if (InputKind() != ikStandard)
        return TqxCustomPopupEditProperties::IsDisplayValueValid(ADisplayValue, AEditFocused);
    TDateTime date = NullDate;
    return PlainTextToDate(VarToStr(ADisplayValue), !UsePlatformFormats(), date) && date != NullDate;
}

void TqxCustomDateEditProperties::EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
    // Null, the empty string and the null date all show as the empty text, which differs with the
    // focus.
    if (VariantIsNullOrEmptyString(AEditValue) || IsNullDateValue(AEditValue)) {
        ADisplayValue = GetEmptyDisplayText(AEditFocused);
        return;
    }
    Variant value = AEditValue;
    if (VarIsStr(AEditValue)) {
        TextToDateValue(VarToStr(AEditValue), value);
        // Text is the one kind of value that may fail to convert. The error is thrown rather than
        // shown as empty, so a caller can tell a wrong value from a missing one.
        if (value.IsNull() || IsNullDateValue(value)) throw EConvertError(GetEditText(sqxEditDateConvertError));
    } else if (!VariantHoldsDate(AEditValue) && !VariantHoldsNumber(AEditValue)) {
        throw EConvertError(GetEditText(sqxEditDateConvertError));
    }
    // The time is dropped before formatting if this focus state does not show it.
    const TDateTime date = ShownDate(AEditFocused, VariantToDateTime(value));
    String text;
    // Without focus the first flag is false even for a masked editor: the mask form is needed only
    // while typing.
    if (AEditFocused)
        DateToEditText(InputKind() == ikMask, kind_ == ckDateTime, false, text, date);
    else
        DateToEditText(false, kind_ == ckDateTime, false, text, date);
    text = TrimRight(text);
    // The base class fits the text to the mask. Without focus or without a mask the plain text is
    // the result.
    if (AEditFocused && HasEditMask())
        TqxCustomPopupEditProperties::EditValueToDisplayValue(text, ADisplayValue, true);
    else
        ADisplayValue = text;
}

// Runs in stages: parse the text, let the handler or DateOnError have its say, then check the
// bounds and settle the time of day. On success ADisplayValue becomes a date variant, or the empty
// text for no date; the editor's StoreValidatedDisplayValue goes by that difference.
void TqxCustomDateEditProperties::ValidateDisplayValue(Variant& ADisplayValue, TCaption& AErrorText, bool& AError,
                                                       IqxEditValidation* AEdit) {
    auto* edit = dynamic_cast<TqxCustomDateEdit*>(AEdit);
    AError = false;
    AErrorText = GetEditText(sqxEditInvalidDate);
    TDateTime date = 0;
    bool handlerChangedText = false;
    const String emptyText = GetEmptyDisplayText(true);
    auto isEmpty = [&] { return StringsEqual(VarToStr(ADisplayValue), emptyText, false); };
    try {
        // An empty entry is no error and leaves date at 0; isEmpty, not the date, tells it apart
        // later on.
        if (!isEmpty()) AError = !SmartTextToDate(VarToStr(ADisplayValue), date);
        if (AEdit && AEdit->HasValidateHandler()) {
            // The handler gets the date in the editor's own form, not as it was typed.
            if (!AError && !isEmpty()) ADisplayValue = DateToFocusedText(date);
            DoValidate(ADisplayValue, AErrorText, handlerChangedText, AEdit, AError);
            // The handler may have put in another text, so that text is parsed again.
            if (!AError && !isEmpty()) AError = !SmartTextToDate(VarToStr(ADisplayValue), date);
        } else if (AError && dateOnError_ != deNoChange) {
            // deToday gives the current moment or day, depending on Kind. The remaining setting
            // gives the null date, which empties the editor below.
            date = dateOnError_ == deToday ? (kind_ == ckDateTime ? Now() : Date()) : NullDate;
            AError = false;
        }
    } catch (const std::exception&) {
        AError = true;
    }
    if (AError) {
        // After an error the editor's own text is given back for correction, unless the handler
        // supplied a text.
        if (!handlerChangedText && edit) {
            String text;
            edit->GetDisplayText(text);
            ADisplayValue = text;
        }
        return;
    }
    if (date != NullDate && !isEmpty()) {
        if (IsValueBoundsDefined()) CheckValueBounds(Variant::FromDateTime(date), AErrorText, AError, nullptr);
        // A date outside the bounds leaves before the saved time is touched.
        if (AError) return;
        if (kind_ == ckDate && edit) {
            // A typed time becomes the saved time. Otherwise, with SaveTime, the saved one is
            // added: 45000 with 0.5 saved gives 45000.5. Without SaveTime an old time is
            // forgotten.
            if (HasTimePart(date))
                edit->SetSavedTime(TimePart(date));
            else if (saveTime_)
                date = WithTime(date, edit->SavedTime());
            else
                edit->SetSavedTime(0);
        }
        ADisplayValue = Variant::FromDateTime(date);
        return;
    }
    // An emptied editor (or deNull) holds no date. A time of day alone kept
    // from the previous value would show as a date in 1899, so it goes too.
    if (edit) edit->ClearValueDirectly();
    // Left as text and not made a date, so the editor stores it by the base class path.
    ADisplayValue = emptyText;
}

QV_DEFINE_CLASS(TqxCustomDateEditProperties) {
    using P = TqxCustomDateEditProperties;
    c.Declare(L"ArrowsForYear", &P::ArrowsForYear, &P::SetArrowsForYear).Default(true);
    // Stored by the assigned mark and not by a fixed default, since the default changes with Kind;
    // InputKind below does the same.
    c.Declare(L"DateButtons", &P::DateButtons, &P::SetDateButtons).Stored(&P::IsDateButtonsStored);
    c.Declare(L"DateOnError", &P::DateOnError, &P::SetDateOnError).Default(deNoChange);
    c.Declare(L"InputKind", &P::InputKind, &P::SetInputKind).Stored(&P::IsInputKindStored);
    c.Declare(L"Kind", &P::Kind, &P::SetKind).Default(ckDate);
    c.Declare(L"MaxDate", &P::MaxDate, &P::SetMaxDate).StoredBy<P>([](P* p) { return p->IsMaxValueStored(); });
    c.Declare(L"MinDate", &P::MinDate, &P::SetMinDate).StoredBy<P>([](P* p) { return p->IsMinValueStored(); });
    c.Declare(L"SaveTime", &P::SaveTime, &P::SetSaveTime).Default(true);
    c.Declare(L"ShowTime", &P::ShowTime, &P::SetShowTime).Default(true);
    c.Declare(L"YearsInMonthList", &P::YearsInMonthList, &P::SetYearsInMonthList).Default(true);
}

QV_DEFINE_CLASS(TqxDateEditProperties) {
    c.Constructor<TPersistent*>();
    // The date settings in this list got their accessors and defaults in
    // TqxCustomDateEditProperties; here they are named to be published.
    c.Publish({L"Alignment", L"ArrowsForYear", L"AssignedValues", L"AutoSelect", L"ButtonGlyph", L"DateButtons",
               L"DateOnError", L"ImeMode", L"ImeName", L"ImmediatePost", L"InputKind", L"Kind", L"MaxDate", L"MinDate",
               L"PostPopupValueOnTab", L"ReadOnly", L"SaveTime", L"ShowTime", L"UseLeftAlignmentOnEditing"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish(L"YearsInMonthList");
    c.Publish({L"OnChange", L"OnCloseUp", L"OnEditValueChanged", L"OnInitPopup", L"OnPopup", L"OnValidate"});
}
