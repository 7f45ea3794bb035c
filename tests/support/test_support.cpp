#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"

namespace qvtest {

namespace {
void (*messagePump)() = nullptr;
}

void SetMessagePump(void (*pump)()) { messagePump = pump; }

void PumpPending() {
    if (messagePump) {
        messagePump();
        return;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool ShowInFront(HWND window) {
    if (!PumpUntil([&] { return IsWindowVisible(window) != FALSE; })) return false;
    SetForegroundWindow(window);
    UpdateWindow(window);
    PumpPending();
    return true;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpPending();
        if (condition()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // Wake on the next message, or after a short slice for conditions that
        // change without one (another thread, another process).
        const DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10));
        MsgWaitForMultipleObjectsEx(0, nullptr, slice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void PumpFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    PumpUntil([end] { return GetTickCount64() >= end; }, ms);
}

SYSTEMTIME RunOnOneDay(const std::function<void()>& action) {
    const auto sameDay = [](const SYSTEMTIME& a, const SYSTEMTIME& b) {
        return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
    };
    SYSTEMTIME before{}, after{};
    for (;;) {
        GetLocalTime(&before);
        action();
        GetLocalTime(&after);
        if (sameDay(before, after)) return after;
    }
}

COLORREF Pixels::At(int x, int y) const {
    const uint32_t value = data.at(static_cast<size_t>(y) * width + x);
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

Pixels CaptureClient(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    Pixels pixels;
    pixels.width = client.right;
    pixels.height = client.bottom;
    pixels.data.resize(static_cast<size_t>(pixels.width) * pixels.height);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    // The support library sees only the runtime, so the generic owning handle
    // stands in for the window layer's device-context types.
    HDC windowDc = GetDC(window);
    const TScopeExit releaseWindowDc([&] { ReleaseDC(window, windowDc); });
    const TOwnedHandle<HDC, &DeleteDC> memoryDc(CreateCompatibleDC(windowDc));
    void* bits = nullptr;
    const TOwnedHandle<HBITMAP, &DeleteObject> bitmap(
        CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    const TScopeExit deselect([&] { SelectObject(memoryDc, old); });
    BitBlt(memoryDc, 0, 0, pixels.width, pixels.height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.data.size(); ++i) pixels.data[i] = source[i] & 0xFFFFFF;
    return pixels;
}

namespace {

void Send(std::vector<INPUT>& inputs) {
    if (!inputs.empty()) SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Input reaches the queue through the window system: let it arrive and be handled.
    PumpUntil([] { return GetQueueStatus(QS_INPUT) == 0; }, 500);
    PumpPending();
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

INPUT MouseInput(DWORD flags, int x = 0, int y = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.dx = x;
    input.mi.dy = y;
    return input;
}

POINT ToAbsolute(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

}  // namespace

void MoveMouseTo(HWND window, int x, int y) {
    const POINT p = ToAbsolute(window, x, y);
    SetCursorPos(p.x, p.y);
    std::vector<INPUT> inputs;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    inputs.push_back(MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (p.x * 65535 + w / 2) / (w - 1),
                                (p.y * 65535 + h / 2) / (h - 1)));
    Send(inputs);
}

void ClickAt(HWND window, int x, int y) {
    MoveMouseTo(window, x, y);
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    Send(inputs);
}

void PressMouseButton() {
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_LEFTDOWN)};
    Send(inputs);
}

void ReleaseMouseButton() {
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_LEFTUP)};
    Send(inputs);
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> inputs;
    for (WORD m : modifiers) inputs.push_back(KeyInput(m, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) inputs.push_back(KeyInput(*it, true));
    Send(inputs);
}

void TypeText(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t ch : text) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = ch;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(input);
        input.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    Send(inputs);
}

void SelectMenuItem(HWND window, UINT commandId) {
    // What choosing the item with the mouse or keyboard sends its window.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
    PumpPending();
}

int TestComPort() {
    const char* value = std::getenv("QV_TEST_COM");
    if (value == nullptr || std::atoi(value) <= 0) {
        ADD_FAILURE() << "QV_TEST_COM is not set: serial suites run only under tools/serial-pair";
        return 0;
    }
    return std::atoi(value);
}

bool TestLineHasModemLines() {
    const char* value = std::getenv("QV_TEST_MODEM_LINES");
    return value != nullptr && std::string(value) == "1";
}

}  // namespace qvtest
