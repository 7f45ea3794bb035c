/*
 * Converts Extended values to Int64 with range checks and draws pseudo-random numbers from one
 * engine shared by the whole process. Round and Trunc both finish in ToInt64, and the random
 * functions hold the generator's lock while they touch the engine.
 */
#include "framework/rtl/arithmetic.h"

#include "framework/rtl/win32.h"

#include <cmath>
#include <random>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/threads.h"

namespace {

// 2^63: the first magnitude that no longer fits a signed 64-bit integer.
constexpr Extended kInt64Limit = 9223372036854775808.0L;

// The limits are uneven: -2^63 is accepted as the lowest Int64, 2^63 is not. Casting a value out
// of range would be undefined.
Int64 ToInt64(Extended whole) {
    if (!std::isfinite(whole) || whole >= kInt64Limit || whole < -kInt64Limit)
        throw EInvalidOp(L"Invalid floating point operation");
    return static_cast<Int64>(whole);
}

struct Generator {
    TCriticalSection lock;
    std::mt19937_64 engine;
};

// Until Randomize runs, the engine has its default seed, so each run yields the same sequence.
Generator& TheGenerator() {
    static Generator generator;
    return generator;
}

}  // namespace

Int64 Round(Extended X) {
    if (!std::isfinite(X)) throw EInvalidOp(L"Invalid floating point operation");
    // Ties to even whatever the current rounding mode is.
    Extended whole = std::floor(X);
    const Extended rest = X - whole;
    // For -2.5 the floor is -3 and the rest 0.5; -3 is odd, so the result is -2.
    if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    return ToInt64(whole);
}

Int64 Trunc(Extended X) {
    if (!std::isfinite(X)) throw EInvalidOp(L"Invalid floating point operation");
    return ToInt64(std::trunc(X));
}

Extended Int(Extended X) { return std::trunc(X); }

Extended Frac(Extended X) { return X - std::trunc(X); }

void Randomize() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    auto& g = TheGenerator();
    TCriticalSectionLock guard(g.lock);
    g.engine = std::mt19937_64(static_cast<std::uint64_t>(counter.QuadPart) ^ GetTickCount64());
}

Extended Random() {
    auto& g = TheGenerator();
    TCriticalSectionLock guard(g.lock);
    // 53 random bits over 2^53: every value below 1.
    return static_cast<Extended>(g.engine() >> 11) / 9007199254740992.0L;
}

Integer Random(Integer Range) {
    // Must precede the modulo, where zero would divide by zero.
    if (Range <= 0) return 0;
    auto& g = TheGenerator();
    TCriticalSectionLock guard(g.lock);
    return static_cast<Integer>(g.engine() % static_cast<std::uint64_t>(Range));
}
