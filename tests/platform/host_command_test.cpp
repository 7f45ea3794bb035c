// A command of the machine that runs Wine, started from a test, leaves the
// test's own handles alone: Wine starts such a program without handles and
// leaves leftovers in what it returns.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/rtl/handles.h"
#include "tests/support/host_command.h"

namespace {

// Leaves `value` all over the stack below the caller, where the locals of the
// functions it calls next begin with whatever was there.
__attribute__((noinline)) void LeaveOnTheStack(HANDLE value) {
    volatile HANDLE area[8192];
    for (volatile HANDLE& slot : area) slot = value;
}

TEST(HostCommand, LeavesThisProcesssHandlesOpen) {
    // Enough handles that a stray close of a small value lands on one of them.
    std::vector<TKernelHandle> events;
    for (int i = 0; i < 256; ++i) events.emplace_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    for (int run = 1; run <= 20; ++run) {
        std::string said;
        LeaveOnTheStack(events[run].Get());
        ASSERT_EQ(0, qvtest::HostCommand("echo " + std::to_string(run), &said));
        EXPECT_EQ(std::to_string(run) + "\n", said);
        DWORD flags = 0;
        ASSERT_TRUE(GetHandleInformation(output, &flags)) << "standard output closed by command " << run;
        for (const TKernelHandle& event : events)
            ASSERT_TRUE(GetHandleInformation(event.Get(), &flags))
                << "handle " << event.Get() << " closed by command " << run;
    }
}

}  // namespace
