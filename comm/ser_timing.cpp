/*
 * Reads a millisecond clock from the performance counter, with timeGetTime as the fallback, and
 * builds 55 ms tick timers on it. StartTicks must fill a timer before TicksExpired judges it.
 */
#include "comm/ser_timing.h"

#include "framework/rtl/win32.h"
#include <mmsystem.h>

namespace {

// Counter counts per millisecond, 0 when the counter is missing or too fast.
UInt64 CountsPerMillisecond() {
    static const UInt64 counts = [] {
        LARGE_INTEGER frequency{};
        if (!QueryPerformanceFrequency(&frequency)) return UInt64(0);
        if (frequency.QuadPart <= 0 || frequency.QuadPart > 0xFFFFFFFFLL) return UInt64(0);
        UInt64 result = static_cast<UInt64>(frequency.QuadPart) / 1000;
        // Rounds to the nearest count: 3579545 gives 3579, remainder 545, so 3580.
        if (static_cast<UInt64>(frequency.QuadPart) % 1000 > 500) ++result;
        return result;
    }();
    return counts;
}

}  // namespace

Cardinal Milliseconds() {
    const UInt64 counts = CountsPerMillisecond();
    // Also keeps the division below from dividing by zero.
    if (counts == 0) return timeGetTime();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<Cardinal>(static_cast<UInt64>(now.QuadPart) / counts);
}

void StartTicks(TTickTimer& timer, Cardinal ticks) {
    if (ticks > kMaxTicks) ticks = kMaxTicks;
    timer.StartTick = Milliseconds() / kTickMs;
    timer.EndTick = timer.StartTick + ticks;
}

bool TicksExpired(const TTickTimer& timer) {
    const Cardinal now = Milliseconds() / kTickMs;
    // Strictly past the end: started at tick 100 for 2 ticks, the end is 102 and expiry first
    // shows at 103.
    if (now > timer.EndTick) return true;
    return now < timer.StartTick && now + kMaxTicks > timer.EndTick;
}

bool FileExistsZ(const wchar_t* name) {
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
