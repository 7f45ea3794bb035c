// The keys a frequency cell and a tone cell accept as typed.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/rtl/system.h"

inline bool IsFrequencyKey(WideChar key) {
    return key == VK_BACK || key == VK_RETURN || key == L'.' || (key >= L'0' && key <= L'9');
}

inline bool IsToneKey(WideChar key) {
    return IsFrequencyKey(key) || key == L'D' || key == L'I' || key == L'N' || key == L'd' || key == L'i' ||
           key == L'n';
}
