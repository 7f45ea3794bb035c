// <windows.h> for this area. The object model comes first and the macros that
// share its names go (RegisterClass, GetObject): they would rename the object
// model's functions in every unit that sees both. Use the W functions by name.
#pragma once

#include "framework/rtl/events.h"
#include "framework/rtl/persistent.h"

#include <windows.h>

#undef RegisterClass
#undef GetObject
