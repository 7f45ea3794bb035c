// Small shared routines of the serial library: the millisecond clock, the 55 ms
// tick timer and two helpers of the trace and log writers.
#pragma once

#include "framework/rtl/system.h"

// Milliseconds from the high-resolution counter (low 32 bits), or from the
// multimedia timer when there is no usable counter.
Cardinal Milliseconds();

// A span of 55 ms ticks.
struct TTickTimer {
    Cardinal StartTick = 0;
    Cardinal EndTick = 0;
};

constexpr Cardinal kTickMs = 55;
constexpr Cardinal kMaxTicks = 39045157;  // 2^31 ms in ticks

void StartTicks(TTickTimer& timer, Cardinal ticks);
bool TicksExpired(const TTickTimer& timer);

inline bool FlagIsSet(Cardinal value, Cardinal bit) { return (value & bit) != 0; }
bool FileExistsZ(const wchar_t* name);
