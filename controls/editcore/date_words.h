// Date words ("today", "tomorrow", a weekday, "bom", "now" ...) with an
// optional signed day offset, the text-to-date and date-to-text conversions of
// the date editors, and calendar arithmetic on years and months.
#pragma once

#include "framework/rtl/datetime.h"

// The date-time value that stands for no date; conversions give it on failure.
inline constexpr TDateTime NullDate = -700000.0;
// 1 January of year 100.
inline constexpr TDateTime MinimumDate = MinDateTime;
inline constexpr int SmartWordCount = 20;

// The word numbered 0 to 19 in the current texts of the editors' table.
String SmartWord(int ANumber);
// The longest word (of equal lengths the one last in alphabetical order) that
// begins the text, case-insensitively.
bool FindSmartWord(const String& AText, int& ANumber);
// A word followed by an optional "+n" or "-n" day offset, against the date and
// time ANow. True whenever a word matched; a damaged offset is ignored.
bool SmartWordToDateAt(const String& AText, TDateTime ANow, TDateTime& ADate);
bool SmartWordToDate(const String& AText, TDateTime& ADate);

// A word or a date text; False (the date left alone for an empty text, else the
// null date) for anything else and for dates outside years 1 to 9999.
bool SmartTextToDate(const String& AText, TDateTime& ADate);
// A date text read with the locale's rules (date separators as blanks) or by
// the platform's date reading; the null date and False when it is none.
bool PlainTextToDate(const String& AText, bool AUseLocaleParsing, TDateTime& ADate);
// The text a date editor shows for the date: mask-shaped (through the format
// controller's masked formats) or in the short date format; empty for the null date.
void DateToEditText(bool AMask, bool AWithTime, bool AFourDigitYear, String& AText, TDateTime ADate);
// The short date format (with the long time format when the date has a time
// part), "yy" widened to "yyyy" with AFourDigitYear.
String DateDisplayFormat(bool AFourDigitYear, TDateTime ADate);
String DateToDisplayText(bool AFourDigitYear, TDateTime ADate);

// AExpression becomes "(AExpression)|(word|word...)" with an optional signed
// offset of one to four digits; "now" only with AWithTime.
void AddSmartWordsToRegExpr(String& AExpression, bool AWithTime);
// A text quoted for a regular expression: runs without a single quote between
// single quotes, each single quote as \'.
String QuoteRegExprText(const String& AText);

void MoveToPreviousMonth(Integer& AYear, Integer& AMonth);
void MoveToNextMonth(Integer& AYear, Integer& AMonth);
void MoveMonths(Integer& AYear, Integer& AMonth, Integer ACount);
// Kind 0 the year, 1 the month, any other the day.
Integer DateElement(Integer AKind, TDateTime ADate);
bool YearIsLeap(Integer AYear);
Integer MonthDayCount(Integer AYear, Integer AMonth);
Integer ClampDayToMonth(Integer AYear, Integer AMonth, Integer ADay);
