// A driver's code (paper, bin) carried as the object of a string list item.
#pragma once

#include <cstdint>

#include "framework/rtl/object.h"

inline TObject* CodeObject(Integer code) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(code)); }
