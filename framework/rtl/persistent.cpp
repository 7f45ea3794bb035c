/*
 * Assignment here is a double dispatch: Assign hands over to the source's AssignTo, whose base
 * version calls the target's AssignError, so a pair that neither class handles ends in
 * EConvertError.
 */
#include "framework/rtl/persistent.h"

QV_DEFINE_CLASS(TPersistent) {}
QV_DEFINE_CLASS(TInterfacedPersistent) {}

void TPersistent::Assign(TPersistent* Source) {
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
    const String sourceName = Source ? Source->ClassName() : String(L"nil");
    throw EConvertError(L"Cannot assign a " + sourceName + L" to a " + ClassName());
}

void TPersistent::DefineProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() { return nullptr; }

// Recurses up through GetOwner; an object without an owner yields just its class name.
String TPersistent::GetNamePath() {
    TPersistent* owner = GetOwner();
    String path = owner ? owner->GetNamePath() : String();
    if (!path.empty()) path += L'.';
    return path + ClassName();
}
