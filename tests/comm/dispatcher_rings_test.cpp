// The dispatcher's rings and notifications over a device layer kept in memory:
// no worker threads run, the test makes the passes the dispatch thread makes.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/comm/fake_dispatcher.h"

namespace {

// What the handlers of a notification see and read.
struct Notification {
    UINT message;
    int triggerHandle;
    Word data;
    std::string read;
};

struct Handler {
    TFakeDispatcher* dispatcher = nullptr;
    std::vector<Notification> seen;
    int readLimit = -1;  // bytes to read of each 0x7E01; -1 all announced

    static void Called(void* self, UINT message, int triggerHandle, LPARAM lParam) {
        auto* handler = static_cast<Handler*>(self);
        Notification n{message, triggerHandle, LOWORD(lParam), {}};
        if (message == SER_TRIGGERAVAIL) {
            int count = handler->readLimit < 0 ? triggerHandle : std::min(triggerHandle, handler->readLimit);
            Byte value = 0;
            while (count-- > 0 && handler->dispatcher->TakeInput(value) == 0) n.read += static_cast<char>(value);
        }
        handler->seen.push_back(n);
    }
    void Attach(TFakeDispatcher& d) {
        dispatcher = &d;
        d.AddEventHandler({this, &Handler::Called}, false);
    }
};

class DispatcherRingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, dispatcher.OpenLine(L"COM", 9600, kOpenDTR | kOpenRTS, kOutSize, 4096, 1, 8, NOPARITY));
    }
    // Moves the ring's head and tail to `position` by passing that many bytes
    // through (read by the handlers, if any, else here).
    void MoveRingTo(int position, std::initializer_list<Handler*> handlers = {});

    static constexpr int kOutSize = 16;
    TFakeDispatcher dispatcher;
};

void DispatcherRingsTest::MoveRingTo(int position, std::initializer_list<Handler*> handlers) {
    dispatcher.Arrive(std::string(position, '.'));
    ASSERT_TRUE(dispatcher.FillInputRing());
    while (dispatcher.CheckDataTriggers()) {
    }
    dispatcher.TakeAll();
    ASSERT_EQ(dispatcher.InputCount(), 0);
    for (Handler* handler : handlers) handler->seen.clear();
}

TEST_F(DispatcherRingsTest, InputWrapsAroundTheRingEndInTwoReads) {
    MoveRingTo(kInputRingSize - 5);
    dispatcher.reads = 0;
    const std::string bytes = "0123456789";
    dispatcher.Arrive(bytes);
    ASSERT_TRUE(dispatcher.FillInputRing());
    EXPECT_EQ(dispatcher.reads, 2);  // up to the end, then from the start
    EXPECT_EQ(dispatcher.InputCount(), 10);
    Byte peeked = 0;
    EXPECT_EQ(dispatcher.PeekInput(peeked, 7), 0);
    EXPECT_EQ(peeked, '6');
    EXPECT_EQ(dispatcher.TakeAll(), bytes);
    EXPECT_FALSE(dispatcher.InputReady());
}

TEST_F(DispatcherRingsTest, AFullInputRingLeavesTheRestWithTheDriver) {
    MoveRingTo(100);  // full with head and tail away from 0
    dispatcher.Arrive(std::string(kInputRingSize, 'a') + "bc");
    ASSERT_TRUE(dispatcher.FillInputRing());
    EXPECT_EQ(dispatcher.InputCount(), kInputRingSize);
    EXPECT_TRUE(dispatcher.InputReady());
    EXPECT_EQ(dispatcher.DriverCount(), 2u);
    dispatcher.reads = 0;
    EXPECT_TRUE(dispatcher.FillInputRing());
    EXPECT_EQ(dispatcher.reads, 0);  // full: the driver is not read
    Byte value = 0;
    EXPECT_EQ(dispatcher.TakeInput(value), 0);
    ASSERT_TRUE(dispatcher.FillInputRing());
    EXPECT_EQ(dispatcher.DriverCount(), 1u);  // room for exactly one
    const std::string rest = dispatcher.TakeAll();
    ASSERT_EQ(rest.size(), static_cast<size_t>(kInputRingSize));
    EXPECT_EQ(rest.back(), 'b');
    EXPECT_EQ(dispatcher.TakeInput(value), ecBufferIsEmpty);
}

TEST_F(DispatcherRingsTest, AFullOutputRingTakesNothingMore) {
    const std::string ten(10, 'x');
    ASSERT_EQ(dispatcher.WriteOutput(reinterpret_cast<const Byte*>(ten.data()), 10), 0);
    dispatcher.Sent(6);
    EXPECT_EQ(dispatcher.OutputCount(), 4);
    // Exactly the free room, wrapping past the ring's end.
    const std::string twelve(12, 'y');
    ASSERT_EQ(dispatcher.WriteOutput(reinterpret_cast<const Byte*>(twelve.data()), 12), 0);
    EXPECT_EQ(dispatcher.OutputCount(), kOutSize);
    EXPECT_EQ(dispatcher.OutputFree(), 0);
    const Byte one = 'z';
    EXPECT_EQ(dispatcher.WriteOutput(&one, 1), ecOutputBufferTooSmall);
    EXPECT_EQ(dispatcher.OutputCount(), kOutSize);
    dispatcher.Sent(kOutSize);
    EXPECT_EQ(dispatcher.OutputCount(), 0);
    EXPECT_EQ(dispatcher.WriteOutput(&one, 1), 0);
}

TEST_F(DispatcherRingsTest, ADataTriggerMatchesAcrossTheRingEnd) {
    Handler handler;
    handler.Attach(dispatcher);
    dispatcher.SetLengthTrigger(1);
    MoveRingTo(kInputRingSize - 2, {&handler});
    const int trigger = dispatcher.AddDataTrigger("abc", true);
    ASSERT_GT(trigger, 0);
    dispatcher.Arrive("xABCy");  // 'A' is the ring's last byte, 'B' its first
    ASSERT_TRUE(dispatcher.FillInputRing());
    while (dispatcher.CheckDataTriggers()) {
    }
    ASSERT_EQ(handler.seen.size(), 3u);
    // The byte before the match, then the match, then what is left.
    EXPECT_EQ(handler.seen[0].message, SER_TRIGGERAVAIL);
    EXPECT_EQ(handler.seen[0].read, "x");
    EXPECT_EQ(handler.seen[1].message, SER_TRIGGERDATA);
    EXPECT_EQ(handler.seen[1].triggerHandle, trigger);
    EXPECT_EQ(handler.seen[1].data, 3);
    EXPECT_EQ(handler.seen[2].message, SER_TRIGGERAVAIL);
    EXPECT_EQ(handler.seen[2].read, "ABCy");
    EXPECT_EQ(dispatcher.InputCount(), 0);
}

TEST_F(DispatcherRingsTest, UnreadBytesAreAnnouncedAgainAndHandlersShareTheBytes) {
    Handler first, second;
    first.Attach(dispatcher);
    second.Attach(dispatcher);
    dispatcher.SetLengthTrigger(1);
    MoveRingTo(kInputRingSize - 3, {&first, &second});
    first.readLimit = 2;
    second.readLimit = 4;
    dispatcher.Arrive("abcdef");
    ASSERT_TRUE(dispatcher.FillInputRing());
    EXPECT_FALSE(dispatcher.CheckDataTriggers());  // the handlers took fewer than announced
    ASSERT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(first.seen[0].triggerHandle, 6);
    EXPECT_EQ(first.seen[0].read, "ab");
    EXPECT_EQ(second.seen[0].read, "abcd");  // from the same start
    EXPECT_EQ(dispatcher.InputCount(), 2);   // the ring gave up the larger read
    // The rest is announced again with the next batch.
    first.readLimit = second.readLimit = -1;
    dispatcher.Arrive("g");
    ASSERT_TRUE(dispatcher.FillInputRing());
    EXPECT_TRUE(dispatcher.CheckDataTriggers());
    ASSERT_EQ(first.seen.size(), 2u);
    EXPECT_EQ(first.seen[1].triggerHandle, 3);
    EXPECT_EQ(first.seen[1].read, "efg");
    EXPECT_EQ(second.seen[1].read, "efg");
    EXPECT_EQ(dispatcher.InputCount(), 0);
}

}  // namespace
