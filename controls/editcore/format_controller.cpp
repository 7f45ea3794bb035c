// Parsing date and time formats into items, the masks and display formats
// derived from them, and the controller that rebuilds them on locale changes.
#include "controls/editcore/format_controller.h"

#include <algorithm>
#include <cwctype>

#include "controls/editcore/date_words.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"

QV_DEFINE_CLASS(TqxFormatController) {}

QV_DEFINE_CLASS(TqxFormatControllerWindow) {}

namespace {

// Owns just the controller that FormatControllerInstance creates. The pointer below may instead
// refer to one constructed elsewhere, which is not deleted from here.
std::unique_ptr<TqxFormatController> instanceHolder;
TqxFormatController* instance = nullptr;

WideChar Upper(WideChar c) { return static_cast<WideChar>(std::towupper(c)); }

// Only the text is upper-cased, so the word has to be passed in capitals. A text that ends before
// the word does is no match.
bool StartsWithText(const String& text, size_t at, const wchar_t* word) {
    for (size_t i = 0; word[i] != 0; ++i)
        if (at + i >= text.size() || Upper(text[at + i]) != word[i]) return false;
    return true;
}

// One parse of a format text with the nesting of "c", "ddddd", "t" and the like.
class TFormatParser {
public:
    // Items are appended to the caller's info, and Add consults its DefinedItems, so the info must
    // start out empty and outlive the parser.
    explicit TFormatParser(TqxDateTimeFormatInfo& AInfo) : info_(AInfo) {}

    // False originates only from an unquoted G and is passed outward through the nested calls.
    // Items added before that point stay in info_, which is why ParseDateTimeFormat clears it on
    // failure.
    bool Parse(const String& AText, int ADepth) {
        // Stops endless recursion when ShortDateFormat or a similar setting itself contains C, T
        // or DDDDD. The caller's text is depth 0 and a setting it names is depth 1; anything named
        // from there adds nothing and still counts as success.
        if (ADepth >= 2) return true;
        WideChar lastLetter = 0;
        size_t at = 0;
        while (at < AText.size()) {
            const WideChar written = AText[at];
            const WideChar c = Upper(written);
            // Length of the run of the same letter, ignoring case, so "dD" counts as 2. Cases that
            // take a single character ignore it and advance by one.
            size_t count = 1;
            while (at + count < AText.size() && Upper(AText[at + count]) == c) ++count;
            const bool letter = std::iswalpha(c) != 0;
            switch (c) {
            case L'\'':
            case L'"': {
                // The literal ends at the same quote character that opened it, so the other kind
                // may stand inside. Without a closing quote the rest of the format is taken as
                // text, which may be empty when the quote comes last.
                const size_t close = AText.find(written, at + 1);
                const size_t end = close == String::npos ? AText.size() : close;
                AddText(AText.substr(at + 1, end - at - 1));
                at = close == String::npos ? AText.size() : close + 1;
                break;
            }
            case L'/':
                Add(dtiDateSeparator, L"");
                ++at;
                break;
            case L':':
                Add(dtiTimeSeparator, L"");
                ++at;
                break;
            case L'A':
                // The suffix forms are tried before the run length, since all of them start with
                // A. The slash forms keep the case in which they were written, so later
                // comparisons go through IsAP and IsAMPM.
                if (StartsWithText(AText, at, L"AM/PM")) {
                    Add(dtiAMPM, AText.substr(at, 5));
                    twelveHour_ = true;
                    at += 5;
                } else if (StartsWithText(AText, at, L"A/P")) {
                    Add(dtiAMPM, AText.substr(at, 3));
                    twelveHour_ = true;
                    at += 3;
                } else if (StartsWithText(AText, at, L"AMPM")) {
                    Add(dtiAMPM, L"AMPM");
                    twelveHour_ = true;
                    // Runs of A name the day as well: four or more give DDDD, exactly three give
                    // DDD, and one or two are plain text.
                    at += 4;
                } else if (count >= 4) {
                    Add(dtiDay, L"DDDD");
                    at += 4;
                } else if (count == 3) {
                    Add(dtiDay, L"DDD");
                    at += 3;
                } else {
                    AddText(String(1, written));
                    ++at;
                }
                break;
            case L'C':
                // C stands for the short date, a space and the long time. Both settings are parsed
                // into the same info one level deeper.
                if (!Parse(ShortDateFormat, ADepth + 1)) return false;
                AddText(L" ");
                if (!Parse(LongTimeFormat, ADepth + 1)) return false;
                ++at;
                break;
            case L'D':
                // One to four letters are a day item of that width. Five expand to the short date
                // format and six or more to the long one.
                if (count <= 4) {
                    Add(dtiDay, String(count, L'D'));
                } else if (!Parse(count == 5 ? ShortDateFormat : LongDateFormat, ADepth + 1)) {
                    return false;
                }
                at += count;
                break;
            case L'E':
            case L'Y':
                // One or two letters give a two-digit year and three or more a four-digit one, so
                // later code needs to tell just YY from YYYY.
                Add(dtiYear, count > 2 ? L"YYYY" : L"YY");
                at += count;
                break;
            case L'G': return false;
            case L'H':
                Add(dtiHour, String(std::min<size_t>(count, 2), L'H'));
                at += count;
                break;
            case L'M':
                // M means minutes when the last letter handled was H. Separators and quoted text
                // do not change lastLetter, so "hh:mm" gives HH and NN, while in "dd/mm" the M
                // follows D and stays a month.
                if (lastLetter == L'H')
                    Add(dtiMinute, String(std::min<size_t>(count, 2), L'N'));
                else
                    Add(dtiMonth, String(std::min<size_t>(count, 4), L'M'));
                at += count;
                break;
            case L'N':
                Add(dtiMinute, String(std::min<size_t>(count, 2), L'N'));
                at += count;
                break;
            case L'S':
                Add(dtiSecond, String(std::min<size_t>(count, 2), L'S'));
                at += count;
                break;
            case L'Z':
                Add(dtiMSec, String(std::min<size_t>(count, 3), L'Z'));
                at += count;
                break;
            case L'T':
                if (!Parse(count == 1 ? ShortTimeFormat : LongTimeFormat, ADepth + 1)) return false;
                at += count;
                break;
            default:
                AddText(String(1, written));
                ++at;
                break;
            }
            // The letter is recorded after the switch, so a case still sees the one before it.
            // Nested parses keep their own lastLetter; after a T the outer one holds T, not the H
            // inside the expansion.
            if (letter) lastLetter = c;
        }
        return true;
    }

    bool TwelveHour() const { return twelveHour_; }

private:
    // Adjacent text is merged into one item. The default case passes single characters, so a comma
    // and a space after it become one text item of length 2.
    void AddText(const String& AText) {
        if (AText.empty()) return;
        if (!info_.Items.empty() && info_.Items.back().Kind == dtiText) {
            info_.Items.back().Data += AText;
            return;
        }
        Add(dtiText, AText);
    }

    void Add(Byte AKind, const String& AData) {
        // For kinds from dtiYear to dtiAMPM the first item wins and a repeat is dropped, so an
        // edit has one zone for such a part. Kinds outside that range, such as text, may repeat.
        if (AKind >= dtiYear && AKind <= dtiAMPM && info_.DefinedItems[AKind]) return;
        info_.Items.push_back({AKind, AData});
        info_.DefinedItems[AKind] = true;
    }

    TqxDateTimeFormatInfo& info_;
    bool twelveHour_ = false;
};

bool IsAP(const String& AData) { return UpperCase(AData) == L"A/P"; }
bool IsAMPM(const String& AData) { return UpperCase(AData) == L"AM/PM"; }

// Width of an item in the edited text, in characters. It has to agree with what StandardMaskOf and
// DisplayFormatOf write for the same item, or positions found by FindFormatItemAtPos drift. That
// is why a single D counts as 2, a month name as 3, and milliseconds, which those two leave out,
// as 0.
Integer ItemLength(const TqxDateTimeFormatItem& AItem) {
    switch (AItem.Kind) {
    case dtiText: return static_cast<Integer>(AItem.Data.size());
    case dtiYear: return AItem.Data == L"YY" ? 2 : 4;
    case dtiMonth:
    case dtiDay: return AItem.Data.size() > 2 ? 3 : 2;
    case dtiHour:
    case dtiMinute:
    case dtiSecond: return 2;
    case dtiAMPM:
        if (IsAP(AItem.Data)) return 1;
        if (IsAMPM(AItem.Data)) return 2;
        // The locale's own AM and PM words may differ in length, so room is kept for the longer
        // one.
        return static_cast<Integer>(std::max(TimeAMString.size(), TimePMString.size()));
    case dtiDateSeparator:
    case dtiTimeSeparator: return 1;
    default: return 0;
    }
}

// A zero character means the locale has no separator and adds nothing. A space is quoted, in the
// form RebuildMasks also uses between date and time; other characters are escaped, so a period
// becomes "\." and matches itself alone.
String SeparatorExpression(WideChar ASeparator) {
    if (ASeparator == 0) return L"";
    if (ASeparator == L' ') return L"' '";
    return String(L"\\") + ASeparator;
}

// A literal for FormatDateTime: single quotes unless the text holds one.
String DisplayLiteral(const String& AText) {
    const wchar_t quote = AText.find(L'\'') == String::npos ? L'\'' : L'"';
    return quote + AText + quote;
}

// Each d and M (either case) with no like letter beside it doubled.
String DoubleSingleDayAndMonth(const String& AFormat) {
    String result;
    for (size_t i = 0; i < AFormat.size(); ++i) {
        const WideChar c = Upper(AFormat[i]);
        result += AFormat[i];
        if (c != L'D' && c != L'M') continue;
        // Looking at both neighbours leaves longer runs as they are: "d/M/yyyy" becomes
        // "dd/MM/yyyy", while "MMM" is unchanged.
        const bool before = i > 0 && Upper(AFormat[i - 1]) == c;
        const bool after = i + 1 < AFormat.size() && Upper(AFormat[i + 1]) == c;
        if (!before && !after) result += AFormat[i];
    }
    return result;
}

Integer LocaleFirstDayOfWeek() {
    wchar_t buffer[8];
    const int length = GetLocaleInfoW(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, buffer, 8);
    // The returned length includes the terminating zero, so 1 means an empty text and 0 a failed
    // call. Both fall back to 0, which is Monday in the locale's numbering.
    if (length <= 1) return 0;
    return StrToIntDef(String(buffer, static_cast<size_t>(length - 1)), 0);
}

void StopFormatController() {
    instanceHolder.reset();
    // The destructor clears this only for the controller being destroyed; here a pointer to one
    // owned elsewhere is dropped as well. A later FormatControllerInstance call would build a new
    // controller.
    instance = nullptr;
}

}  // namespace

QV_UNIT(kUnitEditCore + 7, EditCoreFormatController, nullptr, StopFormatController);

// Derivations

String StandardMaskOf(const TqxDateTimeFormatInfo& AInfo, TqxStandardMaskKind AKind) {
    if (AInfo.Items.empty()) return L"";
    const bool time = AKind == smkTime;
    String result = time ? L"" : L"!";
    for (const TqxDateTimeFormatItem& item : AInfo.Items) {
        switch (item.Kind) {
        case dtiText:
            for (WideChar c : item.Data) {
                // Escaping every character keeps letters and digits of the literal from being read
                // as mask codes.
                result += L'\\';
                result += c;
            }
            break;
        case dtiYear: result += item.Data == L"YY" ? L"99" : L"9999"; break;
        case dtiMonth:
        case dtiDay: result += item.Data.size() > 2 ? L"lll" : L"99"; break;
        case dtiHour:
        case dtiMinute:
        case dtiSecond: result += time ? L"00" : L"99"; break;
        case dtiAMPM:
            if (IsAP(item.Data))
                result += L"c";
            else if (IsAMPM(item.Data))
                result += L"cc";
            else
                result += String(std::max(TimeAMString.size(), TimePMString.size()), L'c');
            break;
        case dtiDateSeparator: result += L'/'; break;
        case dtiTimeSeparator: result += L':'; break;
        default: break;
        }
    }
    return result + (time ? L";1;0" : L";1; ");
}

// Builds the date pattern from date items, separators and text; time items in the info are
// skipped.
String DateRegExprOf(const TqxDateTimeFormatInfo& AInfo) {
    String result;
    for (const TqxDateTimeFormatItem& item : AInfo.Items) {
        switch (item.Kind) {
        case dtiText: result += QuoteRegExprText(item.Data); break;
        case dtiYear: result += item.Data == L"YY" ? L"\\d\\d" : L"\\d\\d\\d\\d"; break;
        case dtiMonth: {
            result += L"((0?[1-9]|1[012])|(";
            // A month may be typed as a number or as a name. Long names are accepted just for
            // MMMM, short ones for the other widths. The name tables are read from index 1 to 12.
            const bool longNames = item.Data == L"MMMM";
            for (int month = 1; month <= 12; ++month) {
                if (month > 1) result += L'|';
                result += QuoteRegExprText(longNames ? LongMonthNames[month] : ShortMonthNames[month]);
            }
            result += L"))";
            break;
        }
        // The first branch covers 1 to 9, 11 to 19 and 21 to 29 with an optional leading zero, the
        // second 10, 20 and 30, the third 31. Neither 0 nor 32 fits as a whole.
        case dtiDay: result += L"([012]?[1-9]|[123]0|31)"; break;
        case dtiDateSeparator: result += SeparatorExpression(DateSeparator); break;
        default: break;
        }
    }
    return result;
}

String TimeRegExprOf(const TqxDateTimeFormatInfo& AInfo) {
    String result;
    for (const TqxDateTimeFormatItem& item : AInfo.Items) {
        switch (item.Kind) {
        case dtiText: result += QuoteRegExprText(item.Data); break;
        // Relies on the "12" or "24" that ParseDateTimeFormat puts before the hour letters: "12HH"
        // accepts 1 to 12, "24HH" accepts 0 to 23.
        case dtiHour: result += item.Data.starts_with(L"12") ? L"(0?[1-9]|1[012])" : L"([01]?\\d|2[0-3])"; break;
        case dtiMinute:
        case dtiSecond: result += L"[0-5]?\\d"; break;
        case dtiAMPM:
            if (IsAP(item.Data)) {
                result += L"(A|P)?";
            } else if (IsAMPM(item.Data)) {
                result += L"(AM|PM)?";
            } else if (!TimeAMString.empty() || !TimePMString.empty()) {
                String words;
                if (!TimeAMString.empty()) words = QuoteRegExprText(TimeAMString);
                // The bar is added only between two words. If one of them is empty, a bar would
                // leave an empty alternative in the group.
                if (!TimePMString.empty()) words += (words.empty() ? L"" : L"|") + QuoteRegExprText(TimePMString);
                result += L"(" + words + L")?";
            }
            break;
        case dtiTimeSeparator: result += SeparatorExpression(TimeSeparator); break;
        default: break;
        }
    }
    return result;
}

// Builds a display format whose parts have fixed widths, matching ItemLength: single D, M or H
// become two digits, and MMMM is shortened to "mmm".
String DisplayFormatOf(const TqxDateTimeFormatInfo& AInfo) {
    String result;
    for (const TqxDateTimeFormatItem& item : AInfo.Items) {
        switch (item.Kind) {
        case dtiText: result += DisplayLiteral(item.Data); break;
        case dtiYear: result += LowerCase(item.Data); break;
        case dtiMonth: result += item.Data.size() > 2 ? L"mmm" : L"mm"; break;
        case dtiDay: result += item.Data.size() > 2 ? L"ddd" : L"dd"; break;
        // The item's own data cannot be used here, since it carries the "12" or "24" prefix.
        case dtiHour: result += L"hh"; break;
        case dtiMinute: result += L"nn"; break;
        case dtiSecond: result += L"ss"; break;
        case dtiAMPM: result += LowerCase(item.Data); break;
        case dtiDateSeparator: result += L'/'; break;
        case dtiTimeSeparator: result += L':'; break;
        default: break;
        }
    }
    return result;
}

// Joins a positive and a negative section with a semicolon. With "$", 2 decimals and both codes 0,
// n is ",0.00" and the result is "$,0.00;($,0.00)". Codes beyond the listed cases are treated like
// 0.
String CurrencyDisplayFormatOf(const String& ACurrency, Byte ADecimals, Byte AFormat, Byte ANegFormat) {
    const String n = L",0." + String(ADecimals, L'0');
    String c;
    for (WideChar ch : ACurrency) {
        // Comma and period have a meaning of their own in a number format, so those in the
        // currency text are quoted: "kr." becomes "kr'.'".
        if (ch == L',' || ch == L'.')
            c += String(L"'") + ch + L"'";
        else
            c += ch;
    }
    String positive;
    if (!c.empty()) {
        switch (AFormat) {
        case 1: positive = n + c; break;
        case 2: positive = c + L" " + n; break;
        case 3: positive = n + L" " + c; break;
        default: positive = c + n; break;
        }
    }
    String negative;
    switch (ANegFormat) {
    case 1: negative = L"-" + c + n; break;
    case 2: negative = c + L"-" + n; break;
    case 3: negative = c + n + L"-"; break;
    case 4: negative = L"(" + n + c + L")"; break;
    case 5: negative = L"-" + n + c; break;
    case 6: negative = n + L"-" + c; break;
    case 7: negative = n + c + L"-"; break;
    case 8: negative = L"-" + n + L" " + c; break;
    case 9: negative = L"-" + c + L" " + n; break;
    case 10: negative = n + L" " + c + L"-"; break;
    case 11: negative = c + L" " + n + L"-"; break;
    case 12: negative = c + L" -" + n; break;
    case 13: negative = n + L"- " + c; break;
    case 14: negative = L"(" + c + L" " + n + L")"; break;
    case 15: negative = L"(" + n + L" " + c + L")"; break;
    default: negative = L"(" + c + n + L")"; break;
    }
    return positive + L";" + negative;
}

Byte FirstWeekDayOfLocaleDay(Integer ALocaleDay) {
    // The locale counts from Monday as 0, the result from Sunday as 0. Monday goes 0 to 1, Sunday
    // goes 6 to 7 and wraps to 0; values out of range are taken as Monday.
    const Integer day = (ALocaleDay < 0 || ALocaleDay > 6 ? 0 : ALocaleDay) + 1;
    return static_cast<Byte>(day == 7 ? 0 : day);
}

// TqxFormatControllerWindow

void TqxFormatControllerWindow::WndProc(TMessage& Message) { controller_->WndProc(Message); }

// TqxFormatController

TqxFormatController::TqxFormatController() {
    // The first controller constructed becomes the shared one. It is registered before the formats
    // are built, so a request for the instance during RebuildFormats would find this object
    // instead of creating a second.
    if (!instance) instance = this;
    RebuildFormats();
}

TqxFormatController::~TqxFormatController() {
    // The window forwards its messages to this controller, so it goes first, while the other
    // members still exist.
    window_.reset();
    if (instance == this) instance = nullptr;
}

// Replaces AInfo completely. An empty format is read as "C", and a format that cannot be parsed
// leaves an info without items.
void TqxFormatController::ParseDateTimeFormat(const String& AFormat, TqxDateTimeFormatInfo& AInfo) {
    AInfo = TqxDateTimeFormatInfo();
    TFormatParser parser(AInfo);
    if (!parser.Parse(AFormat.empty() ? String(L"C") : AFormat, 0)) {
        AInfo = TqxDateTimeFormatInfo();
        return;
    }
    auto hour = std::find_if(AInfo.Items.begin(), AInfo.Items.end(),
                             [](const TqxDateTimeFormatItem& item) { return item.Kind == dtiHour; });
    if (hour != AInfo.Items.end()) {
        // Done after the parse because an AM/PM mark usually follows the hour, so the clock is
        // known only at the end. "h:mm am/pm" turns the hour data into "12H", "hh:mm" into "24HH".
        hour->Data = (parser.TwelveHour() ? L"12" : L"24") + hour->Data;
    } else if (AInfo.DefinedItems[dtiAMPM]) {
        // An AM/PM mark without an hour has nothing to qualify, so it is removed and its flag
        // cleared to keep Items and DefinedItems in step.
        std::erase_if(AInfo.Items, [](const TqxDateTimeFormatItem& item) { return item.Kind == dtiAMPM; });
        AInfo.DefinedItems[dtiAMPM] = false;
    }
}

// Positions count from 1. In "dd/mm/yyyy" the zones start at 1, 3, 4, 6 and 7, so position 5
// yields the month with start 4 and length 2. Items of length 0 are never hit, and AItemInfo is
// left untouched when the result is false.
bool TqxFormatController::FindFormatItemAtPos(const TqxDateTimeFormatInfo& AInfo, Integer APos,
                                              TqxDateTimeFormatItemInfo& AItemInfo) {
    if (APos <= 0) return false;
    Integer start = 1;
    for (const TqxDateTimeFormatItem& item : AInfo.Items) {
        const Integer length = ItemLength(item);
        if (APos >= start && APos < start + length) {
            AItemInfo.Kind = item.Kind;
            AItemInfo.ItemZoneStart = start;
            AItemInfo.ItemZoneLength = length;
            // For kinds other than dtiAMPM the value is a mere filler, so check Kind before using
            // it.
            AItemInfo.TimeSuffixKind = item.Kind != dtiAMPM ? tskAP
                                       : IsAP(item.Data)    ? tskAP
                                       : IsAMPM(item.Data)  ? tskAMPM
                                                            : tskAMPMString;
            return true;
        }
        start += length;
    }
    return false;
}

Integer TqxFormatController::GetFormatTextLength(const TqxDateTimeFormatInfo& AInfo) {
    Integer length = 0;
    for (const TqxDateTimeFormatItem& item : AInfo.Items) length += ItemLength(item);
    return length;
}

// Recomputes what depends on the locale. Values whose Fixed flag is set are kept, so a locale
// change does not overwrite them.
void TqxFormatController::RebuildFormats() {
    if (!currencyDisplayFormatFixed_)
        currencyDisplayFormat_ =
            CurrencyDisplayFormatOf(CurrencyString, CurrencyDecimals, CurrencyFormat, NegCurrFormat);
    if (!firstWeekDayFixed_) firstWeekDay_ = FirstWeekDayOfLocaleDay(LocaleFirstDayOfWeek());
    RebuildMasks();
    dateEditPattern_ = DoubleSingleDayAndMonth(ShortDateFormat);
}

void TqxFormatController::RebuildMasks() {
    // The three infos come first because the masks and display formats below are derived from
    // them.
    ParseDateTimeFormat(ShortDateFormat, dateFormatInfo_);
    ParseDateTimeFormat(LongTimeFormat, timeFormatInfo_);
    ParseDateTimeFormat(ShortDateFormat + L" " + LongTimeFormat, dateTimeFormatInfo_);
    // Kept up to date even when standardDateMask_ is fixed, so the locale's own mask remains
    // available.
    localeStandardDateMask_ = StandardMaskOf(dateFormatInfo_, smkDate);
    if (!standardDateMaskFixed_) standardDateMask_ = localeStandardDateMask_;
    if (!regExprDateMaskFixed_) {
        regExprDateMask_ = DateRegExprOf(dateFormatInfo_);
        AddSmartWordsToRegExpr(regExprDateMask_, false);
    }
    if (!regExprDateTimeMaskFixed_) {
        // The space and the time form an optional group, so a date alone matches too.
        regExprDateTimeMask_ = DateRegExprOf(dateFormatInfo_) + L"' '(" + TimeRegExprOf(timeFormatInfo_) + L")?";
        AddSmartWordsToRegExpr(regExprDateTimeMask_, true);
    }
    if (!standardDateTimeMaskFixed_) standardDateTimeMask_ = StandardMaskOf(dateTimeFormatInfo_, smkDateTime);
    maskedDateFormat_ = DisplayFormatOf(dateFormatInfo_);
    maskedDateTimeFormat_ = DisplayFormatOf(dateTimeFormatInfo_);
}

bool TqxFormatController::Listed(IqxFormatControllerListener* AListener) const {
    return std::find(listeners_.begin(), listeners_.end(), AListener) != listeners_.end();
}

// Null and repeated listeners are ignored. The list holds plain pointers without owning them, so a
// listener has to be removed before it is destroyed. The window is created with the first listener
// and lives until the list is empty.
void TqxFormatController::AddListener(IqxFormatControllerListener* AListener) {
    if (!AListener || Listed(AListener)) return;
    listeners_.push_back(AListener);
    if (!window_) window_ = std::make_unique<TqxFormatControllerWindow>(this);
}

void TqxFormatController::RemoveListener(IqxFormatControllerListener* AListener) {
    std::erase(listeners_, AListener);
    if (listeners_.empty()) window_.reset();
}

// A listener may remove itself or another one while told: each is told only
// while it is still listed.
void TqxFormatController::NotifyFormatChanged() {
    // Iterates over a copy because a callback may change listeners_. A listener added during the
    // round is not told until the next one.
    const std::vector<IqxFormatControllerListener*> listeners = listeners_;
    for (IqxFormatControllerListener* listener : listeners)
        if (Listed(listener)) listener->FormatChanged();
}

void TqxFormatController::NotifyTimeChanged() {
    const std::vector<IqxFormatControllerListener*> listeners = listeners_;
    for (IqxFormatControllerListener* listener : listeners) {
        // This test compares addresses only and has to precede the dynamic_cast, which reads the
        // object and would fail on one already destroyed.
        if (!Listed(listener)) continue;
        if (auto* timeListener = dynamic_cast<IqxFormatControllerTimeListener*>(listener)) timeListener->TimeChanged();
    }
}

void TqxFormatController::WndProc(TMessage& Message) {
    // LParam is checked for null before it is read as the name of the changed section; only "intl"
    // concerns the formats.
    if (Message.Msg == WM_SETTINGCHANGE && Message.WParam == 0 && Message.LParam != 0 &&
        AnsiSameText(reinterpret_cast<const wchar_t*>(Message.LParam), L"intl")) {
        if (!Application || Application->UpdateFormatSettings()) {
            // The order matters: the global settings are reloaded, the formats are rebuilt from
            // them, and only then do listeners hear of it, so they read the new values.
            GetFormatSettings();
            RebuildFormats();
            NotifyFormatChanged();
        }
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_TIMECHANGE) {
        NotifyTimeChanged();
        Message.Result = 0;
        return;
    }
    // The pointer is still null while make_unique is constructing the window, and reset clears it
    // before deleting the window, so a message arriving then has no handler to go to.
    if (window_)
        window_->DefaultHandler(Message);
    else
        Message.Result = 0;
}

// Creates the controller on first use. The caller gets a plain pointer and must not delete it.
TqxFormatController* FormatControllerInstance() {
    if (!instance) {
        instanceHolder = std::make_unique<TqxFormatController>();
        instance = instanceHolder.get();
    }
    return instance;
}
