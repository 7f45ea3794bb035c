// The lookup editors' message texts.
#pragma once

#include "framework/rtl/resource_strings.h"

QV_RESOURCE_STRING(sqxLookupCircularDataLink, L"Circular datalinks are not allowed");
QV_RESOURCE_STRING(sqxLookupPropertyDefinedByField, L"Property already defined by lookup field");
// The vertical bar splits the text in two: a short name before it and a descriptive sentence after
// it.
QV_RESOURCE_STRING(sqxLookupComboBoxDescription, L"LookupComboBox|Represents a lookup combo box control");
