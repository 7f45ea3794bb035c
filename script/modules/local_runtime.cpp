#include "script/modules/local_runtime.h"

#include <chrono>
#include <cmath>
#include <random>

#include "framework/rtl/exceptions.h"

namespace script_local {

namespace {

// 2^63: the first magnitude a 64-bit integer cannot hold.
constexpr Extended kInt64Limit = 9223372036854775808.0;

Int64 CheckedInt64(Extended whole) {
    if (!(whole >= -kInt64Limit && whole < kInt64Limit)) throw ERangeError(L"Range check error");
    return static_cast<Int64>(whole);
}

std::mt19937_64& Generator() {
    static std::mt19937_64 generator;
    return generator;
}

}  // namespace

Int64 Round(Extended value) {
    // Halves go to the even neighbour.
    Extended whole = std::floor(value);
    const Extended rest = value - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return CheckedInt64(whole);
}

Int64 Trunc(Extended value) { return CheckedInt64(std::trunc(value)); }

Extended Frac(Extended value) { return value - std::trunc(value); }

void Randomize() {
    Generator().seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

Extended Random() {
    // 53 random bits make a double in [0, 1).
    return static_cast<Extended>(Generator()() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace script_local
