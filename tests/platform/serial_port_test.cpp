// A COM port under Wine reaches a peer on the other end of a pseudo-terminal:
// overlapped open, line settings, event wait and data both ways.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/rtl/handles.h"
#include "tests/support/test_support.h"

namespace {

constexpr DWORD kIoTimeoutMs = 5000;

// Completes an overlapped operation that may have returned pending; returns the
// Win32 error, or 0 when it completed.
DWORD Finish(HANDLE port, OVERLAPPED& overlapped, BOOL started, DWORD& transferred) {
    if (!started && GetLastError() != ERROR_IO_PENDING) return GetLastError();
    if (WaitForSingleObject(overlapped.hEvent, kIoTimeoutMs) != WAIT_OBJECT_0) {
        CancelIo(port);
        return WAIT_TIMEOUT;
    }
    return GetOverlappedResult(port, &overlapped, &transferred, FALSE) ? 0 : GetLastError();
}

TEST(SerialPortTest, ExchangesBytesWithPeerAndReportsReceivedCharacters) {
    const int number = qvtest::TestComPort();
    ASSERT_GT(number, 0);
    const std::wstring name = L"\\\\.\\COM" + std::to_wstring(number);
    TKernelHandle port(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OVERLAPPED, nullptr));
    ASSERT_TRUE(static_cast<bool>(port)) << "CreateFile error " << GetLastError();

    ASSERT_TRUE(SetupComm(port.Get(), 8192, 8192));
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    ASSERT_TRUE(GetCommState(port.Get(), &dcb));
    dcb.BaudRate = 2400;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fBinary = TRUE;
    ASSERT_TRUE(SetCommState(port.Get(), &dcb)) << GetLastError();
    DCB applied{};
    applied.DCBlength = sizeof(applied);
    ASSERT_TRUE(GetCommState(port.Get(), &applied));
    EXPECT_EQ(applied.BaudRate, 2400u);
    EXPECT_EQ(applied.ByteSize, 8);
    EXPECT_EQ(applied.Parity, NOPARITY);
    EXPECT_EQ(applied.StopBits, TWOSTOPBITS);

    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;  // reads return what is queued
    ASSERT_TRUE(SetCommTimeouts(port.Get(), &timeouts));
    ASSERT_TRUE(PurgeComm(port.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR));
    ASSERT_TRUE(SetCommMask(port.Get(), EV_RXCHAR));

    TKernelHandle waitEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    TKernelHandle ioEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));

    // Arm the event wait before the peer can answer.
    OVERLAPPED waitOverlapped{};
    waitOverlapped.hEvent = waitEvent.Get();
    DWORD eventMask = 0;
    const BOOL waitStarted = WaitCommEvent(port.Get(), &eventMask, &waitOverlapped);

    const char request[] = "PROGRAM";
    OVERLAPPED writeOverlapped{};
    writeOverlapped.hEvent = ioEvent.Get();
    DWORD written = 0;
    const BOOL writeStarted = WriteFile(port.Get(), request, 7, &written, &writeOverlapped);
    ASSERT_EQ(Finish(port.Get(), writeOverlapped, writeStarted, written), 0u);
    EXPECT_EQ(written, 7u);

    DWORD unused = 0;
    ASSERT_EQ(Finish(port.Get(), waitOverlapped, waitStarted, unused), 0u);
    EXPECT_TRUE(eventMask & EV_RXCHAR) << "event mask " << eventMask;

    // The peer answers each byte with the byte plus one.
    std::string received;
    const ULONGLONG deadline = GetTickCount64() + kIoTimeoutMs;
    while (received.size() < 7 && GetTickCount64() < deadline) {
        char buffer[16];
        OVERLAPPED readOverlapped{};
        ResetEvent(ioEvent.Get());
        readOverlapped.hEvent = ioEvent.Get();
        DWORD count = 0;
        const BOOL readStarted = ReadFile(port.Get(), buffer, sizeof(buffer), &count, &readOverlapped);
        ASSERT_EQ(Finish(port.Get(), readOverlapped, readStarted, count), 0u);
        received.append(buffer, count);
        if (count == 0) {
            // Nothing queued yet: wait for the next character event.
            OVERLAPPED again{};
            ResetEvent(waitEvent.Get());
            again.hEvent = waitEvent.Get();
            const BOOL started = WaitCommEvent(port.Get(), &eventMask, &again);
            Finish(port.Get(), again, started, unused);
        }
    }
    EXPECT_EQ(received, "QSPHSBN");
}

}  // namespace
