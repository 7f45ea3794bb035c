// The one holder of the locale's date, time and currency formats and of the
// masks and display formats the editors derive from them. It rebuilds them when
// the regional settings change and tells its listeners; it passes system time
// changes on.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controls/foundation/timers.h"
#include "framework/rtl/system.h"

enum TqxDateTimeFormatItemKind : Byte {
    dtiText = 0,
    dtiYear = 1,
    dtiMonth = 2,
    dtiDay = 3,
    dtiHour = 4,
    dtiMinute = 5,
    dtiSecond = 6,
    dtiMSec = 7,
    dtiAMPM = 8,
    dtiDateSeparator = 9,
    dtiTimeSeparator = 10,
};
inline constexpr int DateTimeFormatItemKindCount = 11;

struct TqxDateTimeFormatItem {
    Byte Kind = dtiText;
    // The literal text, or the letters of the part ("YYYY", "MM", "12HH", "AM/PM"...).
    String Data;
    bool operator==(const TqxDateTimeFormatItem&) const = default;
};

struct TqxDateTimeFormatInfo {
    std::array<bool, DateTimeFormatItemKindCount> DefinedItems{};
    std::vector<TqxDateTimeFormatItem> Items;
};

// The AM/PM forms FindFormatItemAtPos reports.
enum TqxTimeSuffixKind : Byte { tskAP = 0, tskAMPM = 1, tskAMPMString = 2 };

struct TqxDateTimeFormatItemInfo {
    Byte Kind = dtiText;
    Integer ItemZoneStart = 0;  // 1-based
    Integer ItemZoneLength = 0;
    Byte TimeSuffixKind = tskAP;
};

enum TqxStandardMaskKind { smkDate, smkTime, smkDateTime };

// Derivations from a parsed format, with the current format settings.
String StandardMaskOf(const TqxDateTimeFormatInfo& AInfo, TqxStandardMaskKind AKind);
String DateRegExprOf(const TqxDateTimeFormatInfo& AInfo);
String TimeRegExprOf(const TqxDateTimeFormatInfo& AInfo);
String DisplayFormatOf(const TqxDateTimeFormatInfo& AInfo);
String CurrencyDisplayFormatOf(const String& ACurrency, Byte ADecimals, Byte AFormat, Byte ANegFormat);
// The locale's first day of the week (0 Monday to 6 Sunday) as 0 Sunday to 6 Saturday.
Byte FirstWeekDayOfLocaleDay(Integer ALocaleDay);

// Told when the formats were rebuilt after a change of the regional settings.
class IqxFormatControllerListener {
public:
    virtual ~IqxFormatControllerListener() = default;
    virtual void FormatChanged() = 0;
};

// A format listener that implements this too is told of system time changes.
class IqxFormatControllerTimeListener {
public:
    virtual ~IqxFormatControllerTimeListener() = default;
    virtual void TimeChanged() = 0;
};

class TqxFormatController;

class TqxFormatControllerWindow : public TqxMessageWindow {
    QV_CLASS(TqxFormatControllerWindow, TqxMessageWindow)
public:
    explicit TqxFormatControllerWindow(TqxFormatController* AController) : controller_(AController) {}
    // The default window procedure.
    void DefaultHandler(TMessage& Message) { TqxMessageWindow::WndProc(Message); }

protected:
    void WndProc(TMessage& Message) override;

private:
    TqxFormatController* controller_;
};

class TqxFormatController : public TObject {
    QV_CLASS(TqxFormatController, TObject)
public:
    TqxFormatController();
    ~TqxFormatController() override;

    void RebuildFormats();
    virtual void AddListener(IqxFormatControllerListener* AListener);
    virtual void RemoveListener(IqxFormatControllerListener* AListener);
    // Empty or damaged formats ("g" anywhere) give an empty info.
    static void ParseDateTimeFormat(const String& AFormat, TqxDateTimeFormatInfo& AInfo);
    static bool FindFormatItemAtPos(const TqxDateTimeFormatInfo& AInfo, Integer APos,
                                    TqxDateTimeFormatItemInfo& AItemInfo);
    static Integer GetFormatTextLength(const TqxDateTimeFormatInfo& AInfo);

    const String& CurrencyDisplayFormat() const { return currencyDisplayFormat_; }
    const String& DateEditPattern() const { return dateEditPattern_; }
    const String& LocaleStandardDateMask() const { return localeStandardDateMask_; }
    const String& MaskedDateFormat() const { return maskedDateFormat_; }
    const String& MaskedDateTimeFormat() const { return maskedDateTimeFormat_; }
    const String& RegExprDateMask() const { return regExprDateMask_; }
    const String& RegExprDateTimeMask() const { return regExprDateTimeMask_; }
    const String& StandardDateMask() const { return standardDateMask_; }
    const String& StandardDateTimeMask() const { return standardDateTimeMask_; }
    Byte FirstWeekDay() const { return firstWeekDay_; }
    const TqxDateTimeFormatInfo& DateFormatInfo() const { return dateFormatInfo_; }
    const TqxDateTimeFormatInfo& DateTimeFormatInfo() const { return dateTimeFormatInfo_; }
    const TqxDateTimeFormatInfo& TimeFormatInfo() const { return timeFormatInfo_; }
    bool StandardDateTimeMaskFixed() const { return standardDateTimeMaskFixed_; }
    bool UsePlatformDateTimeFormats() const { return usePlatformDateTimeFormats_; }
    void SetUsePlatformDateTimeFormats(bool AValue) { usePlatformDateTimeFormats_ = AValue; }
    // The hidden window that hears of locale and time changes; nullptr while
    // nobody listens.
    HWND WindowHandle() const { return window_ ? window_->Handle() : nullptr; }

protected:
    virtual void WndProc(TMessage& Message);

private:
    friend class TqxFormatControllerWindow;
    void RebuildMasks();
    void NotifyFormatChanged();
    void NotifyTimeChanged();
    bool Listed(IqxFormatControllerListener* AListener) const;

    String currencyDisplayFormat_;
    String dateEditPattern_;
    String localeStandardDateMask_;
    String maskedDateFormat_;
    String maskedDateTimeFormat_;
    String regExprDateMask_;
    String regExprDateTimeMask_;
    String standardDateMask_;
    String standardDateTimeMask_;
    Byte firstWeekDay_ = 0;
    bool currencyDisplayFormatFixed_ = false;
    bool regExprDateMaskFixed_ = false;
    bool regExprDateTimeMaskFixed_ = false;
    bool standardDateMaskFixed_ = false;
    bool standardDateTimeMaskFixed_ = false;
    bool firstWeekDayFixed_ = false;
    bool usePlatformDateTimeFormats_ = false;
    TqxDateTimeFormatInfo dateFormatInfo_;
    TqxDateTimeFormatInfo dateTimeFormatInfo_;
    TqxDateTimeFormatInfo timeFormatInfo_;
    std::vector<IqxFormatControllerListener*> listeners_;
    std::unique_ptr<TqxFormatControllerWindow> window_;
};

// The process-wide controller, created on first use and freed at shut-down.
TqxFormatController* FormatControllerInstance();
