// The system's description of a Win32 error code.
#pragma once

#include "framework/rtl/system.h"

// One sentence ending in a full stop, for messages such as
// "Cannot open file "x". The system cannot find the file specified."
String SystemErrorText(Cardinal code);
