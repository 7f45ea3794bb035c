// The stages and item states of the common controls' custom drawing
// (NM_CUSTOMDRAW), as controls hand them to their custom-draw events.
#pragma once

#include "framework/rtl/sets.h"
#include "framework/rtl/type_info.h"

QV_ENUM(TCustomDrawTarget, dtControl, dtItem, dtSubItem)
QV_ENUM(TCustomDrawStage, cdPrePaint, cdPostPaint, cdPreErase, cdPostErase)
// Bit n is the system's item state 1 << n (CDIS_SELECTED, CDIS_GRAYED, ...).
QV_ENUM(TCustomDrawStateItem, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot,
        cdsMarked, cdsIndeterminate, cdsShowKeyboardCues, cdsNearHot, cdsOtherSideHot, cdsDropHilited)
QV_SET(TCustomDrawState, TCustomDrawStateItem)
