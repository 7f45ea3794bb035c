// The grid's own texts, its error class, its three message boxes and the
// number formatting of number cells.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/rtl/exceptions.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/system.h"

// Index and size errors of the grid; everything else is reported in a box.
QV_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

QV_RESOURCE_STRING(SGridIndexOutOfRange, L"Grid index out of range");
QV_RESOURCE_STRING(SGridTooLarge, L"Grid too large for operation");
QV_RESOURCE_STRING(SGridSizeOutOfRange, L"Grid size out of range");
QV_RESOURCE_STRING(SCellEditInvalid, L"The text entered does not fit the cell's format");
QV_RESOURCE_STRING(SColCountTooLarge, L"A grid has at most 256 columns");
QV_RESOURCE_STRING(SCellNumberInvalid, L" is not a valid number");
QV_RESOURCE_STRING(SCellDateInvalid, L" is not a valid date");
QV_RESOURCE_STRING(SCellTimeInvalid, L" is not a valid time");
QV_RESOURCE_STRING(SMoveCutsMerge, L"The cells cannot be placed there: they would cut a merged block");
QV_RESOURCE_STRING(SRangeReadOnly, L"The range holds read-only cells");
QV_RESOURCE_STRING(SFillCutsMerge, L"The cells cannot be filled there: they would cut a merged block");
QV_RESOURCE_STRING(SOverwriteCells, L"Replace the contents of the destination cells?");

// The grid's message boxes, owned by the application's window. Each takes the
// text; AskConfirmation's DefaultButton 2 makes Cancel the default, and it
// answers true only for OK.
void ShowInfoBox(const String& Text);
void ShowErrorBox(const String& Text);
bool AskConfirmation(const String& Text, Integer DefaultButton = 1);

// S without the locale's thousand separators, trimmed.
String StripThousandSeparators(const String& S);
// The stored form of a number cell's text (empty for zero-like texts); raises
// EConvertError when S is not a number.
String FormatCellNumber(const String& S, Integer IntLength, Integer DecLength, bool TrailingZero, bool ZeroNull,
                        bool ThousandSep);
