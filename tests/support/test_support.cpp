#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "framework/vcl/application.h"
#include "framework/vcl/gdi_handles.h"
#include "tests/support/dialog_driver.h"

namespace qvtest {

namespace {
void (*messagePump)() = nullptr;
}

void PumpApplication() { Application->ProcessMessages(); }

ScopedMessagePump::ScopedMessagePump(void (*pump)()) : previous_(messagePump) { messagePump = pump; }

ScopedMessagePump::~ScopedMessagePump() { messagePump = previous_; }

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

OtherThreadInFront::OtherThreadInFront()
    : thread_([this] {
          threadId_ = GetCurrentThreadId();
          window_ = CreateWindowExW(0, L"STATIC", L"Another program", WS_POPUP | WS_CAPTION | WS_VISIBLE, 600, 400, 200,
                                    100, nullptr, nullptr, nullptr, nullptr);
          ready_ = true;
          MSG msg;
          while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
          if (window_) DestroyWindow(window_);
      }) {
    EXPECT_TRUE(PumpUntil([&] { return ready_.load(); }));
    EXPECT_NE(nullptr, window_.load());
    if (window_) SetForegroundWindow(window_);
    EXPECT_TRUE(PumpUntil([] { return GetActiveWindow() == nullptr; })) << "another thread's window is not in front";
}

OtherThreadInFront::~OtherThreadInFront() {
    // The thread's queue exists once its window is made.
    PumpUntil([&] { return ready_.load(); }, 60000);
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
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

namespace {

// The area (width, height) at (x, y) of the context's window.
Pixels Capture(HDC windowDc, int x, int y, int width, int height) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.data.resize(static_cast<size_t>(pixels.width) * pixels.height);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    const TOwnedDC memoryDc(CreateCompatibleDC(windowDc));
    void* bits = nullptr;
    const TGdiObject<HBITMAP> bitmap(CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const TDCSelection selected(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, pixels.width, pixels.height, windowDc, x, y, SRCCOPY);
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.data.size(); ++i) pixels.data[i] = source[i] & 0xFFFFFF;
    return pixels;
}

}  // namespace

Pixels CaptureClient(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const TWindowDC windowDc(window);
    return Capture(windowDc, 0, 0, client.right, client.bottom);
}

Pixels CaptureShown(HWND window) {
    const HWND root = GetAncestor(window, GA_ROOT);
    RECT area{}, rootArea{};
    GetWindowRect(window, &area);
    GetWindowRect(root, &rootArea);
    const TWindowDC rootDc(root, GetWindowDC(root));
    return Capture(rootDc, area.left - rootArea.left, area.top - rootArea.top, area.right - area.left,
                   area.bottom - area.top);
}

size_t StalePixels(HWND window, const Pixels& shown) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Pixels drawn = CaptureShown(window);
    if (drawn.data.size() != shown.data.size()) return std::max(drawn.data.size(), shown.data.size());
    size_t stale = 0;
    for (size_t i = 0; i < drawn.data.size(); ++i) stale += drawn.data[i] != shown.data[i];
    return stale;
}

COLORREF WindowPixel(HWND window, int x, int y) {
    const TWindowDC dc(window, GetWindowDC(window));
    return GetPixel(dc, x, y);
}

namespace {

// Keys a keyboard sends with the extended prefix: without it the window
// system takes the arrows and the editing block for the number pad's keys.
bool IsExtendedKey(WORD key) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_APPS:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
    }
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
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

// Keys a THeldKey of this thread holds.
thread_local std::vector<WORD> heldKeys;

// The one way test input goes out: keys held for a scope that the window system
// has let go of pressed again, the modifiers pressed, the input, the modifiers
// let go, all in one SendInput, so that the window system's key state holds
// them as it queues the input. Pressed in input of their own they could be let
// go before it: the window system syncs its key state with the display's
// (which never sees keys sent with SendInput) on the display's events, which
// this thread handles whenever it pumps, late on a loaded machine.
void SendModified(const std::vector<INPUT>& inputs, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> all;
    for (WORD held : heldKeys)
        if (GetAsyncKeyState(held) >= 0) all.push_back(KeyInput(held, false));
    for (WORD m : modifiers) all.push_back(KeyInput(m, false));
    all.insert(all.end(), inputs.begin(), inputs.end());
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) all.push_back(KeyInput(*it, true));
    if (!all.empty()) SendInput(static_cast<UINT>(all.size()), all.data(), sizeof(INPUT));
}

void Send(const std::vector<INPUT>& inputs, std::initializer_list<WORD> modifiers = {}) {
    SendModified(inputs, modifiers);
    // Input reaches the queue through the window system: let it arrive and be handled.
    PumpUntil([] { return GetQueueStatus(QS_INPUT) == 0; }, kInputArrivalMs);
    PumpPending();
}

// A move of the mouse to screen point p, in SendInput's absolute units.
INPUT MoveToScreenPoint(POINT p) {
    SetCursorPos(p.x, p.y);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (p.x * 65535 + w / 2) / (w - 1),
                      (p.y * 65535 + h / 2) / (h - 1));
}

POINT ToScreen(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

}  // namespace

void MoveMouseTo(HWND window, int x, int y) {
    std::vector<INPUT> inputs{MoveToScreenPoint(ToScreen(window, x, y))};
    Send(inputs);
}

void RawMoveTo(HWND window, int x, int y) { SendModified({MoveToScreenPoint(ToScreen(window, x, y))}, {}); }

void RawMouse(DWORD flags, DWORD data) {
    INPUT input = MouseInput(flags);
    input.mi.mouseData = data;
    SendModified({input}, {});
}

void TurnWheel(int delta) {
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_WHEEL)};
    inputs[0].mi.mouseData = static_cast<DWORD>(delta);
    Send(inputs);
}

void ClickAt(HWND window, int x, int y, std::initializer_list<WORD> modifiers) {
    MoveMouseTo(window, x, y);
    Send({MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)}, modifiers);
}

void DoubleClickAt(HWND window, int x, int y) {
    MoveMouseTo(window, x, y);
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP),
                              MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    Send(inputs);
}

void PressMouseButton(std::initializer_list<WORD> modifiers) { Send({MouseInput(MOUSEEVENTF_LEFTDOWN)}, modifiers); }

void ReleaseMouseButton() {
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_LEFTUP)};
    Send(inputs);
}

THeldKey::THeldKey(WORD key) : key_(key) {
    if (key_ == 0) return;
    // The window system takes the state of input that follows (the modifier
    // flags of a click) from its own key state, and may let go of the key there
    // while this thread still sees it down, when it syncs with the display's key
    // state on an event of the display that arrives late. Pressed again until
    // both hold it.
    if (!PumpUntil([this] {
            if (GetAsyncKeyState(key_) >= 0) {
                INPUT input = KeyInput(key_, false);
                SendInput(1, &input, sizeof(INPUT));
            }
            return GetKeyState(key_) < 0 && GetAsyncKeyState(key_) < 0 && GetQueueStatus(QS_INPUT) == 0;
        }))
        ADD_FAILURE() << "key " << key_ << " not seen down";
    heldKeys.push_back(key_);
}

THeldKey::~THeldKey() {
    if (key_ == 0) return;
    heldKeys.erase(std::find(heldKeys.begin(), heldKeys.end(), key_));
    INPUT input = KeyInput(key_, true);
    SendInput(1, &input, sizeof(INPUT));
    if (!PumpUntil([this] { return GetKeyState(key_) >= 0 && GetQueueStatus(QS_INPUT) == 0; }))
        ADD_FAILURE() << "key " << key_ << " not seen up";
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
    Send({KeyInput(key, false), KeyInput(key, true)}, modifiers);
}

void RawKey(WORD key, std::initializer_list<WORD> modifiers) {
    SendModified({KeyInput(key, false), KeyInput(key, true)}, modifiers);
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

namespace {

// One step down the menus to an item: the menu and the item's place in it.
struct MenuStep {
    HMENU menu;
    int position;
};

// The places leading from `menu` to the item with the command id, outermost first.
bool FindMenuPath(HMENU menu, UINT commandId, std::vector<MenuStep>& path) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
        path.push_back({menu, position});
        if (info.hSubMenu == nullptr && info.wID == commandId) return true;
        if (info.hSubMenu != nullptr && FindMenuPath(info.hSubMenu, commandId, path)) return true;
        path.pop_back();
    }
    return false;
}

bool ItemEnabled(const MenuStep& step) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(step.menu, static_cast<UINT>(step.position), TRUE, &info);
    return (info.fState & (MFS_DISABLED | MFS_GRAYED)) == 0;
}

// A real click, without pumping, in the middle of an item as the screen shows it.
void ClickMenuItem(HWND window, const MenuStep& step) {
    RECT r{};
    GetMenuItemRect(window, step.menu, static_cast<UINT>(step.position), &r);
    INPUT inputs[] = {MoveToScreenPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}),
                      MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
    SendInput(3, inputs, sizeof(INPUT));
}

}  // namespace

HWND PopupShowing(HMENU menu) {
    struct Search {
        HMENU menu;
        HWND found;
    } search{menu, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (!IsWindowVisible(window) || std::wstring(name) != L"#32768") return TRUE;
            if (reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0)) != s->menu) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool SelectMenuItem(HWND window, UINT commandId) {
    std::vector<MenuStep> path;
    if (!FindMenuPath(GetMenu(window), commandId, path)) {
        ADD_FAILURE() << "no item " << commandId << " in the menu bar";
        return false;
    }
    bool chosen = false;
    // Each submenu is opened by a click on its item once its parent shows, and
    // the last item is clicked as a user clicks it. A click on a disabled item
    // leaves the menu open: once the menu has taken the click, it is closed. A
    // popup gone after the click took it, and the command it posted may run a
    // loop of its own (a dialog, a preview) before the next tick: the step is
    // done then, and a driver made before answers that loop.
    const bool inPopup = path.size() > 1;
    DialogDriver driver;
    for (size_t level = 1; level < path.size(); ++level) {
        const MenuStep step = path[level];
        const bool last = level + 1 == path.size();
        driver.Then([step] { return PopupShowing(step.menu) != nullptr; },
                    [step, last, &chosen] {
                        if (last) chosen = ItemEnabled(step);
                        ClickMenuItem(nullptr, step);
                    });
    }
    driver.ThenWithoutWindow(
        [inPopup] { return (inPopup && FindThreadWindow(L"#32768") == nullptr) || GetQueueStatus(QS_INPUT) == 0; },
        [] { EndMenu(); });
    if (path.size() == 1) chosen = ItemEnabled(path[0]);
    ClickMenuItem(window, path[0]);
    const bool closed = PumpUntil([&] { return driver.Done() && FindThreadWindow(L"#32768") == nullptr; });
    // The command was posted as the menu closed.
    PumpPending();
    return closed && chosen && !driver.TimedOut();
}

void PostMenuCommand(HWND window, UINT commandId) {
    // What choosing the item sends its window, without the menu: no WM_INITMENUPOPUP,
    // and nothing keeps a disabled item from being chosen.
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

std::vector<int> TestComPorts() {
    const char* value = std::getenv("QV_TEST_PORTS");
    std::vector<int> numbers;
    if (value != nullptr) {
        std::istringstream list(value);
        std::string number;
        while (std::getline(list, number, ',')) numbers.push_back(std::atoi(number.c_str()));
    }
    if (numbers.empty()) ADD_FAILURE() << "QV_TEST_PORTS is not set: only the CTest runs have it";
    return numbers;
}

bool TestLineHasModemLines() {
    const char* value = std::getenv("QV_TEST_MODEM_LINES");
    return value != nullptr && std::string(value) == "1";
}

}  // namespace qvtest
