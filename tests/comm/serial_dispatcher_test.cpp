// The Win32 dispatcher over a real serial line with a peer on the other end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm/ser_win32_dispatcher.h"
#include "tests/support/test_support.h"

namespace {

// A window that answers 0x7E01 by reading every announced byte.
class ReadingWindow {
public:
    // Keeps only a reference, so the dispatcher has to outlive this object; the test below
    // declares the dispatcher first for that reason.
    explicit ReadingWindow(TSerBaseDispatcher& dispatcher) : dispatcher_(dispatcher) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &ReadingWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CommTestReader";
        RegisterClassW(&windowClass);
        // HWND_MESSAGE makes a message-only window: it is never shown and gets no broadcasts. Its
        // messages run on the thread that creates it, so that thread has to pump.
        window_ = CreateWindowExW(0, L"CommTestReader", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // Messages sent during CreateWindowExW reach Procedure before this pointer is stored,
        // which is why Procedure checks self for null.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ReadingWindow() { DestroyWindow(window_); }

    HWND Window() const { return window_; }
    std::string received;
    int notifications = 0;
    DWORD threadOfLastNotification = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ReadingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == SER_TRIGGERAVAIL) {
            ++self->notifications;
            self->threadOfLastNotification = GetCurrentThreadId();
            // wParam carries the announced byte count. TakeInput returns 0 when it delivered a
            // byte; any other result adds nothing to received, so the string holds only real
            // input.
            for (WPARAM i = 0; i < wParam; ++i) {
                Byte value = 0;
                if (self->dispatcher_.TakeInput(value) == 0) self->received += static_cast<char>(value);
            }
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    TSerBaseDispatcher& dispatcher_;
    HWND window_ = nullptr;
};

TEST(SerialDispatcherTest, ExchangesBytesAndNotifiesTheWindowOnItsThread) {
    const int port = qvtest::TestComPort();
    ASSERT_GT(port, 0);
    TSerWin32Dispatcher dispatcher(nullptr);
    ASSERT_EQ(dispatcher.OpenLine(ComDeviceName(port), 2400, kOpenDTR | kOpenRTS, 4096, 4096, 2, 8, NOPARITY), 0);
    ReadingWindow reader(dispatcher);
    // The window is registered before anything is written, so the answer to the first byte already
    // has a receiver. It is removed again before the line closes and the window is destroyed.
    dispatcher.AddWindowHandler(reader.Window());
    dispatcher.RefreshServiceFlags(1);
    dispatcher.SetLengthTrigger(1);

    const std::string request = "PROGRAM";
    ASSERT_EQ(dispatcher.WriteOutput(reinterpret_cast<const Byte*>(request.data()), 7), 0);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return reader.received.size() >= 7; }));
    // Each byte comes back plus one: P becomes Q, R becomes S, and so on up to M, which becomes N.
    EXPECT_EQ(reader.received, "QSPHSBN");
    EXPECT_EQ(reader.threadOfLastNotification, GetCurrentThreadId());
    EXPECT_EQ(dispatcher.InputCount(), 0);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return dispatcher.OutputCount() == 0; }));
    std::printf("failure %lu notifications %d\n", dispatcher.DeviceFailure(), reader.notifications);
    dispatcher.RemoveWindowHandler(reader.Window());
    EXPECT_EQ(dispatcher.CloseLine(), 0);
}

}  // namespace

namespace {

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        // FILETIME counts units of 100 ns, so 1e7 of them make a second; a high part of 1 with a
        // low part of 0 is about 429.5 s.
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Only opening, the first write and closing are checked; CPU load, failure codes and the later
// write are just printed.
TEST(SerialDispatcherTest, PeerHangup) {
    const int port = qvtest::TestComPort();
    TSerWin32Dispatcher dispatcher(nullptr);
    ASSERT_EQ(dispatcher.OpenLine(ComDeviceName(port), 2400, kOpenDTR | kOpenRTS, 4096, 4096, 2, 8, NOPARITY), 0);
    const Byte hangup = 0xFE;
    ASSERT_EQ(dispatcher.WriteOutput(&hangup, 1), 0);
    // The predicate never holds, so this simply pumps messages for the full 500 ms.
    qvtest::PumpUntil([] { return false; }, 500);
    const double before = ProcessCpuSeconds();
    qvtest::PumpUntil([] { return false; }, 1000);
    // The span is about one second, so the difference reads directly as load: 1.0 would be one
    // core fully busy.
    std::printf("cpu after hangup %.3f s/s failure %lu wait %lu\n", ProcessCpuSeconds() - before,
                dispatcher.DeviceFailure(), dispatcher.EventWaitFailure());
    const Byte more = 'A';
    std::printf("write %d\n", dispatcher.WriteOutput(&more, 1));
    qvtest::PumpUntil([] { return false; }, 500);
    std::printf("failure %lu wait %lu out %d\n", dispatcher.DeviceFailure(), dispatcher.EventWaitFailure(),
                dispatcher.OutputCount());
    EXPECT_EQ(dispatcher.CloseLine(), 0);
}

}  // namespace
