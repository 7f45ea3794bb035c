// Dates and times: days since 30 December 1899 with the time of day as the
// fraction. Before that day the whole part counts back and the fraction still
// counts forward (-1.25 is 29 December 1899, 06:00).
#pragma once

#include "framework/rtl/system.h"

using TDateTime = double;

constexpr TDateTime MinDateTime = -657434.0;      // 1 January 100
constexpr TDateTime MaxDateTime = 2958465.99999;  // 31 December 9999

TDateTime Now();
TDateTime Date();  // today, no time
TDateTime Time();  // now, no date

bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);
// Years 1 to 9999. EConvertError for a day that does not exist.
TDateTime EncodeDate(Word year, Word month, Word day);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
// Hours 0 to 23 (24:00:00.000 too), minutes and seconds to 59, milliseconds to 999.
TDateTime EncodeTime(Word hour, Word minute, Word second, Word millisecond);
bool TryEncodeTime(Word hour, Word minute, Word second, Word millisecond, TDateTime& time);
void DecodeTime(TDateTime time, Word& hour, Word& minute, Word& second, Word& millisecond);
// 1 = Sunday ... 7 = Saturday.
Word DayOfWeek(TDateTime date);
// The same day `months` months later (earlier when negative), clipped to the
// month's last day; the time of day is kept.
TDateTime IncMonth(TDateTime date, Integer months = 1);

// Pattern formatting, letters in either case:
//   c      ShortDateFormat, and LongTimeFormat when there is a time
//   d dd   day          ddd dddd  short or long day name
//   ddddd  ShortDateFormat           dddddd  LongDateFormat
//   m mm   month, or minutes right after h/hh    mmm mmmm  short or long month name
//   y yy   two-digit year            yyy yyyy  four-digit year
//   h hh   hour   n nn  minute   s ss  second   z zzz  millisecond
//   t      ShortTimeFormat           tt  LongTimeFormat
//   am/pm a/p  the letters in the pattern's case; ampm  TimeAMString/TimePMString;
//          any of them makes h a 12-hour clock
//   /      DateSeparator             :   TimeSeparator
//   'x' "x" literal text; any other character is copied.
// An empty pattern is "c".
String FormatDateTime(const String& pattern, TDateTime value);
String DateToStr(TDateTime date);       // ShortDateFormat
String TimeToStr(TDateTime time);       // LongTimeFormat
String DateTimeToStr(TDateTime value);  // "c"

// Dates: two or three numbers split by DateSeparator in the order of
// ShortDateFormat; a missing year is this year; a two-digit year falls in the
// TwoDigitYearCenturyWindow. Times: hour and minute (second and millisecond
// optional) split by TimeSeparator, with an optional TimeAMString/TimePMString
// or AM/PM before or after. Blanks around the parts are allowed.
bool TryStrToDate(const String& text, TDateTime& date);
bool TryStrToTime(const String& text, TDateTime& time);
bool TryStrToDateTime(const String& text, TDateTime& value);  // a date, then optionally a time
TDateTime StrToDate(const String& text);                      // EConvertError when not a date
TDateTime StrToTime(const String& text);                      // EConvertError when not a time
TDateTime StrToDateTime(const String& text);                  // EConvertError when not a date and time
TDateTime StrToDateDef(const String& text, TDateTime defaultValue);
