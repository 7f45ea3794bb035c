// Timing of window work for the benchmark programs.
#pragma once

#include "framework/rtl/win32.h"

#include "benchmarks/timing.h"

namespace bench {

// Dispatches every message waiting for this thread.
inline void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The median of `runs` repaints of a whole window, each after the queue is
// empty, until its drawing reached the screen.
inline double MedianRepaintMilliseconds(HWND window, int runs) {
    return MedianMilliseconds(
        runs,
        [window] {
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            GdiFlush();
        },
        PumpMessages);
}

}  // namespace bench
