/*
 * Free functions with no state of their own that move values between variants and fields, take ";"
 * name lists apart and judge what a field lets edit or show. Questions about the kind of field are
 * settled by As<> casts or by its DataType, through private predicates that the public tests
 * combine. The value and editing routines dereference the field without a check, so a caller rules
 * out null first; GetFilterFieldName does that test itself. Name lists are walked with a 1-based
 * position that ExtractFieldName moves on.
 */
#include "controls/data/db/db_fields.h"

#include <algorithm>

#include "controls/data/db/field_cast.h"
#include "framework/data/data_set.h"
#include "framework/data/field_types.h"
#include "framework/rtl/component.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

namespace {

// Types whose values are not edited as text unless the field parses texts itself.
bool IsBinaryOrComplexType(TFieldType AType) {
    // Memo types count here too, although they hold text: CanModifyField then refuses them for
    // text editing unless the field has an OnSetText handler.
    switch (AType) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet: return true;
    default: return false;
    }
}

// The `currency` property of the float-like fields; False for the others.
bool HasCurrencySet(TField* AField) {
    if (auto* field = As<TFloatField>(AField)) return field->currency();
    if (auto* field = As<TBCDField>(AField)) return field->currency();
    if (auto* field = As<TFMTBCDField>(AField)) return field->currency();
    return false;
}

// UsesCurrencyFormat casts to TNumericField on the strength of this test, so a type added here has
// to be a numeric field.
bool IsCurrencyCapable(TField* AField) {
    return As<TFloatField>(AField) || As<TBCDField>(AField) || As<TFMTBCDField>(AField);
}

}  // namespace

Variant GetFieldValue(TField* AField) {
    if (As<TAggregateField>(AField)) return AField->Value();
    if (AField->IsNull()) return Null;
    if (As<TWideStringField>(AField)) return Variant::FromOleString(AField->AsWideString());
    return AField->Value();
}

void SetFieldValue(TField* AField, const Variant& AValue) {
    // A plain double is assigned as a date-time number; other variants are left to the field's own
    // conversion.
    if (As<TDateTimeField>(AField) && VarType(AValue) == varDouble)
        AField->SetAsDateTime(AValue.AsDouble());
    else
        AField->SetValue(AValue);
}

Variant GetFieldValues(TDataSet*, const std::vector<TField*>& AFields) {
    if (AFields.empty()) return Null;
    if (AFields.size() == 1) return AFields[0]->Value();
    // Both bounds are inclusive: three fields give an array from 0 to 2.
    Variant values = VarArrayCreate({0, static_cast<Integer>(AFields.size()) - 1}, varVariant);
    for (size_t i = 0; i < AFields.size(); ++i) values.SetElement({static_cast<Integer>(i)}, AFields[i]->Value());
    return values;
}

void SetFieldValues(TDataSet*, const std::vector<TField*>& AFields, const Variant& AValues) {
    if (AFields.empty()) return;
    if (AFields.size() == 1) {
        AFields[0]->SetValue(AValues);
        return;
    }
    // With several fields AValues has to be an array indexed from 0 with an element for each
    // field, the shape GetFieldValues returns.
    for (size_t i = 0; i < AFields.size(); ++i) AFields[i]->SetValue(AValues[static_cast<Integer>(i)]);
}

void QuoteFieldName(String& AName) {
    if (IsValidIdent(AName)) return;
    String quoted = L"[";
    // The name a]b becomes [a]]b].
    for (const wchar_t c : AName) {
        quoted += c;
        if (c == L']') quoted += c;  // so the name cannot end the brackets early
    }
    AName = quoted + L"]";
}

String GetFilterFieldName(TField* AField, bool AIgnoreOrigin) {
    if (!AField) return String();
    // An Origin is returned as it stands, without quoting; only the field's own name goes through
    // QuoteFieldName.
    String name = AIgnoreOrigin ? String() : AField->Origin();
    if (name.empty()) {
        name = AField->FieldName();
        QuoteFieldName(name);
    }
    return name;
}

bool IsSameFieldName(const String& A, const String& B) { return AnsiUpperCase(A) == AnsiUpperCase(B); }

namespace {

std::vector<String> FieldNames(const String& AFieldNames) {
    std::vector<String> names;
    Integer position = 1;
    // For "A;B" the position goes 1, 3, 4 and the loop ends past the length of 3. An empty string
    // gives no names.
    while (position <= static_cast<Integer>(AFieldNames.size()))
        names.push_back(ExtractFieldName(AFieldNames, position));
    return names;
}

}  // namespace

Integer GetFieldNameCount(const String& AFieldNames) { return static_cast<Integer>(FieldNames(AFieldNames).size()); }

bool HasMultipleFieldNames(const String& AFieldNames) {
    // One extraction is enough: anything left after the first name means there are more.
    Integer position = 1;
    ExtractFieldName(AFieldNames, position);
    return position <= static_cast<Integer>(AFieldNames.size());
}

void SplitFieldNames(const String& AFieldNames, TStrings* AList) {
    AList->Clear();
    for (const String& name : FieldNames(AFieldNames)) AList->Add(name);
}

bool CanModifyField(TField* AField, bool AValueEditing) {
    if (!AField->CanModify()) return false;
    // When the value itself is edited, not its text, the type does not matter.
    if (AValueEditing) return true;
    return !IsBinaryOrComplexType(AField->DataType()) || static_cast<bool>(AField->OnSetText());
}

bool CanModifyLookupField(TField* AField) {
    TDataSet* dataSet = AField->DataSet();
    if (!dataSet) return false;
    std::vector<TField*> keys;
    for (const String& name : FieldNames(AField->KeyFields()))
        if (TField* key = dataSet->FindField(name)) keys.push_back(key);
    // The emptiness test is needed because all_of is true for an empty range, which would make a
    // lookup without any key found modifiable.
    return !keys.empty() && std::all_of(keys.begin(), keys.end(), [](TField* key) { return key->CanModify(); });
}

bool IsFieldFormatted(TField* AField, bool ADefault) {
    // A text handler or a mask decides for every type, so it is asked before the type tests.
    if (AField->OnGetText() || !AField->EditMask().empty()) return true;
    if (IsBinaryOrComplexType(AField->DataType()) || As<TBooleanField>(AField)) return ADefault;
    if (auto* numeric = As<TNumericField>(AField))
        return !numeric->DisplayFormat().empty() || !numeric->EditFormat().empty() || HasCurrencySet(AField);
    if (auto* date = As<TDateTimeField>(AField)) return !date->DisplayFormat().empty();
    if (auto* aggregate = As<TAggregateField>(AField))
        return !aggregate->DisplayFormat().empty() || aggregate->currency();
    return false;
}

bool UsesCurrencyFormat(TField* AField) {
    if (!IsCurrencyCapable(AField) || !HasCurrencySet(AField) || AField->OnGetText()) return false;
    // An explicit display format takes precedence over the currency property.
    return static_cast<TNumericField*>(AField)->DisplayFormat().empty();
}
