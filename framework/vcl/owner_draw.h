// The item states owner-drawn menus and lists hand to their drawing events.
#pragma once

#include "framework/rtl/sets.h"
#include "framework/rtl/type_info.h"

// Bit n is the system's item state 1 << n (ODS_SELECTED, ODS_GRAYED, ...).
QV_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
        odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
QV_SET(TOwnerDrawState, TOwnerDrawStateItem)
