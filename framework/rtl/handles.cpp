/*
 * Turns the differing results of four Win32 release calls, nonzero or null on success, into true.
 */
#include "framework/rtl/handles.h"

#include "framework/rtl/win32.h"

bool CloseKernelHandle(void* handle) { return CloseHandle(handle) != FALSE; }
bool CloseFindHandle(void* search) { return FindClose(search) != FALSE; }
bool FreeLocalMemory(void* memory) { return LocalFree(memory) == nullptr; }
bool FreeGlobalMemory(void* memory) { return GlobalFree(memory) == nullptr; }
