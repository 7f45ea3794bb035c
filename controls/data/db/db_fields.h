// Routines the database-aware parts use with data sets: field values singly
// and as key values (Null for no field, the value for one, a variant array for
// several), filter field names, ";" name lists, what a field lets edit and show.
#pragma once

#include <vector>

#include "framework/rtl/variant.h"

class TDataSet;
class TField;
class TStrings;

Variant GetFieldValue(TField* AField);
void SetFieldValue(TField* AField, const Variant& AValue);
Variant GetFieldValues(TDataSet* ADataSet, const std::vector<TField*>& AFields);
void SetFieldValues(TDataSet* ADataSet, const std::vector<TField*>& AFields, const Variant& AValues);

// A name that is no identifier is enclosed in "[" and "]", a "]" in it doubled.
void QuoteFieldName(String& AName);
// The field's Origin unless AIgnoreOrigin; else (or when empty) its quoted name.
String GetFilterFieldName(TField* AField, bool AIgnoreOrigin);
bool IsSameFieldName(const String& A, const String& B);
Integer GetFieldNameCount(const String& AFieldNames);
bool HasMultipleFieldNames(const String& AFieldNames);
void SplitFieldNames(const String& AFieldNames, TStrings* AList);

bool CanModifyField(TField* AField, bool AValueEditing);
bool CanModifyLookupField(TField* AField);
// The field shows its display text rather than its value.
bool IsFieldFormatted(TField* AField, bool ADefault);
bool UsesCurrencyFormat(TField* AField);
