/*
 * Adds parameters by name and finds them again by a linear scan that ignores case.
 */
#include "framework/data/params.h"

#include "framework/data/data_types.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

// Duplicate names are not refused: a lookup walks up from index 0 and returns the first match, so
// a later namesake stays hidden.
TParam* TParams::CreateParam(const String& Name) {
    auto* param = static_cast<TParam*>(Add());
    param->SetName(Name);
    return param;
}

TParam* TParams::FindParam(const String& Value) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(Items(i)->Name(), Value)) return Items(i);
    return nullptr;
}

TParam* TParams::ParamByName(const String& Value) const {
    TParam* param = FindParam(Value);
    if (!param) DatabaseError(L"Parameter '" + Value + L"' not found");
    return param;
}

QV_DEFINE_CLASS(TParam) {
    c.template Constructor<TCollection*>();
    c.Property(L"Name", &TParam::Name, &TParam::SetName);
}
QV_DEFINE_CLASS(TParams) {}
