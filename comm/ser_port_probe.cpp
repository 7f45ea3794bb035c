/*
 * Tests for a COM port by trying to open it.
 */
#include "comm/ser_port_probe.h"

#include "comm/ser_win32_dispatcher.h"

bool PortExists(int number) {
    if (number <= 0) return false;
    TSerWin32Dispatcher probe(nullptr);
    if (probe.OpenDevice(ComDeviceName(number), 64, 64) >= 0) {
        probe.CloseDevice();
        return true;
    }
    // Access denied means the port exists but is held elsewhere.
    return GetLastError() == ERROR_ACCESS_DENIED;
}
