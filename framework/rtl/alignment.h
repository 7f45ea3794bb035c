// Horizontal alignment of a text within its space, shared by controls and data fields.
#pragma once

#include "framework/rtl/type_info.h"

QV_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
