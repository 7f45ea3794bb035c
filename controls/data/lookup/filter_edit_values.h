// The filter helpers' questions that depend on the filtered data's value type.
#pragma once

#include "controls/data/storage/value_types.h"
#include "controls/editors/filter_edit_helpers.h"

inline TqxFilterValueKind FilterValueKindOf(const TqxValueType* AValueType) {
    if (!AValueType) return TqxFilterValueKind::Untyped;
    return AValueType->IsTextType() ? TqxFilterValueKind::Text : TqxFilterValueKind::Other;
}

inline TqxFilterOperatorSet FilterSupportedOperators(const TqxCustomFilterEditHelper* AHelper,
                                                     TqxCustomEditProperties* AEditProperties,
                                                     const TqxValueType* AValueType, bool AExtended) {
    return AHelper->SupportedOperators(AEditProperties, FilterValueKindOf(AValueType), AExtended);
}

// Whether the entered value may go into a condition on data of AValueType
// (converted to it when it can be).
inline bool FilterAcceptsValue(const TqxCustomFilterEditHelper* AHelper, const TqxValueType* AValueType,
                               Variant& AValue) {
    return AHelper->AcceptsAnyValue() || (AValueType && AValueType->CanHoldValue(AValue));
}
