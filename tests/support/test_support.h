// Verbs shared by the test executables: wait on the message loop, look at what a
// window shows, find the serial port a peer listens on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qvtest {

// Bound on every wait for something the message loop brings about.
constexpr DWORD kDefaultWaitMs = 5000;

// Dispatches the messages of this thread until `condition` holds or `timeoutMs`
// passes; returns whether it held. Never sleeps longer than the next message.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = kDefaultWaitMs);

// Dispatches every message already queued for this thread.
void PumpPending();

// A 32-bit top-down copy of pixels.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;  // 0x00RRGGBB

    COLORREF At(int x, int y) const;
};

// What the client area of `window` shows on the display now.
Pixels CaptureClient(HWND window);

// Number n of the COMn port whose other end a serial peer holds; fails the
// current test when the executable was not started by a serial run.
int TestComPort();

}  // namespace qvtest
