// <windows.h> as every unit of ours includes it. The object model comes first
// and the macros that share names with ours go (RegisterClass, GetObject,
// DeleteFile, MessageBox): they would rename our functions in every unit that sees both.
// Use the W functions by name (RegisterClassW, GetObjectW, DeleteFileW, MessageBoxW).
#pragma once

#include "framework/rtl/object.h"

#include <windows.h>

#undef RegisterClass
#undef GetObject
#undef DeleteFile
#undef MessageBox
