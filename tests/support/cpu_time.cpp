/*
 * Adds the kernel and user time of the calling thread, giving zero if the query leaves the times
 * unset.
 */
#include "tests/support/cpu_time.h"

#include "framework/rtl/win32.h"

#include <cstdint>

namespace qvtest {

std::chrono::nanoseconds ThreadCpuTime() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto hundreds = [](const FILETIME& t) {
        return static_cast<int64_t>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
    };
    // FILETIME counts in 100 ns units, so 10000 become 1 ms.
    return std::chrono::nanoseconds((hundreds(kernel) + hundreds(user)) * 100);
}

}  // namespace qvtest
