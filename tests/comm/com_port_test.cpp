// The port component without a line: errors of opening, settings and timing.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include "comm/ser_com_port.h"
#include "comm/ser_port_probe.h"
#include "comm/ser_timing.h"
#include "framework/rtl/properties.h"
#include "tests/support/test_support.h"

namespace {

constexpr Word kMissingPort = 199;  // no such device in the test prefix

TEST(ComPortTest, MissingPortIsReportedAsBadIdAndLeavesThePortClosed) {
    TSerComPort port(nullptr);
    port.SetComNumber(kMissingPort);
    try {
        port.SetOpen(true);
        FAIL() << "opened a port that does not exist";
    } catch (const EBadId& error) {
        EXPECT_EQ(error.ErrorCode(), -2001);
        EXPECT_EQ(error.Message(), L"ie_BadId - Specified comport doesn't exist");
    }
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.PortWindow(), nullptr);
    EXPECT_FALSE(PortExists(kMissingPort));
    EXPECT_FALSE(PortExists(0));
}

TEST(ComPortTest, DataOperationsOnAClosedPortOpenItOrRaise) {
    TSerComPort port(nullptr);
    port.SetComNumber(kMissingPort);
    // AutoOpen (the default) opens with the current settings, which fails here.
    EXPECT_THROW(port.DiscardInput(), EBadId);
    port.SetAutoOpen(false);
    try {
        port.DiscardInput();
        FAIL();
    } catch (const ECommNotOpen& error) {
        EXPECT_EQ(error.Message(), L"ie_NOpen - device not open");
    }
    EXPECT_EQ(port.PendingOutputCount(), 0);
}

TEST(ComPortTest, NoPortNumberFailsUnlessThePromptChoosesOne) {
    TSerComPort port(nullptr);
    port.SetPromptForPort(false);
    EXPECT_THROW(port.SetOpen(true), ENoPortSelected);
    port.SetPromptForPort(true);
    SetSerPortPrompt([] { return 0; });  // cancelled
    try {
        port.SetOpen(true);
        FAIL();
    } catch (const ENoPortSelected& error) {
        EXPECT_EQ(error.Message(), L"The ComNumber property of the TSerComPort has not been set");
    }
    SetSerPortPrompt([] { return static_cast<int>(kMissingPort); });
    EXPECT_THROW(port.SetOpen(true), EBadId);
    EXPECT_EQ(port.ComNumber(), kMissingPort);
    SetSerPortPrompt(nullptr);
}

TEST(ComPortTest, DefaultsAndFlowThresholds) {
    TSerComPort port(nullptr);
    EXPECT_EQ(port.Baud(), 19200);
    EXPECT_EQ(port.DataBits(), 8);
    EXPECT_EQ(port.StopBits(), 1);
    EXPECT_EQ(port.InSize(), 4096);
    EXPECT_TRUE(port.AutoOpen());
    EXPECT_TRUE(port.PromptForPort());
    EXPECT_EQ(port.TraceName(), L"SERIAL.TRC");
    EXPECT_EQ(port.LogName(), L"SERIAL.LOG");
    EXPECT_EQ(port.Version(), L"v4.05");
    EXPECT_EQ(port.LengthTrigger(), 1);
    port.SetBufferFull(3072);
    EXPECT_EQ(port.BufferFull(), 3072);
    // Beyond the buffer: within it, and the same when set again, as a form read twice sets it.
    for (const Word full : {Word(5000), Word(32767), Word(3686)}) {
        port.SetBufferFull(full);
        EXPECT_EQ(port.BufferFull(), 3686) << full;
    }
    port.SetTracing(tlDump);  // closed: only off or on are stored
    EXPECT_EQ(port.Tracing(), tlOff);
    port.SetTraceSize(5000000);
    EXPECT_EQ(port.TraceSize(), kMaxTraceSize);
    EXPECT_EQ(FindClass(L"TSerComPort"), TSerComPort::StaticClass());
    // A scoped enumeration, published by its value names all the same.
    EXPECT_EQ(GetEnumProp(&port, L"TapiMode"), L"tmAuto");
    SetEnumProp(&port, L"TapiMode", L"tmOff");
    EXPECT_EQ(port.TapiMode(), TTapiMode::tmOff);
}

TEST(SerTimingTest, TickTimerExpiresOnTheFirstLaterTick) {
    TTickTimer timer;
    StartTicks(timer, 0);
    EXPECT_FALSE(TicksExpired(timer) && Milliseconds() / kTickMs == timer.StartTick);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return TicksExpired(timer); }));
    StartTicks(timer, 1000000000);  // capped
    EXPECT_EQ(timer.EndTick - timer.StartTick, kMaxTicks);
    EXPECT_FALSE(TicksExpired(timer));
    const Cardinal first = Milliseconds();
    // The millisecond clock moves on by more than one coarse tick of the system's (about 16 ms).
    constexpr Cardinal kBeyondCoarseTickMs = 20;
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Milliseconds() - first >= kBeyondCoarseTickMs; }));
}

}  // namespace
