// Verbs shared by the test executables: wait on the message loop, look at what a
// window shows, find the serial port a peer listens on.
#pragma once

#include "framework/rtl/win32.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// Timing tolerances. Tests run beside others on a loaded machine, so bounds are
// generous; a wait ends as soon as its condition holds, so a generous bound
// costs nothing when things work. Tolerances of one area live beside its tests,
// each with a name and the reason for its size.

// Bound on every wait for something the message loop brings about, a timer's
// event included (a repeat, a clock's tick, a hint's pause): a timer never fires
// early, but a machine with several jobs per core holds a process back for
// seconds, so a test waits for the event itself and judges what it did, never
// how soon it came.
constexpr DWORD kDefaultWaitMs = 20000;

// Bound on the wait for input sent with SendInput to reach the thread's queue:
// the window system passes it on at once, but another process may hold the
// display server for a while on a loaded machine.
constexpr DWORD kInputArrivalMs = 500;

// Dispatches the messages of this thread until `condition` holds or `timeoutMs`
// passes; returns whether it held. Never sleeps longer than the next message.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = kDefaultWaitMs);

// Dispatches the messages of this thread for `ms`. Only for what elapsed time
// alone defines (the span a measurement covers, a pause a control must see
// pass); waiting for a state is PumpUntil's.
void PumpFor(DWORD ms);

// Runs `action` and gives the local date it ran on from start to end: when
// midnight passed meanwhile, the action runs again (it cannot pass twice), so
// a test that compares with today's date holds at any time of day.
SYSTEMTIME RunOnOneDay(const std::function<void()>& action);

// Dispatches every message already queued for this thread.
void PumpPending();

// Waits until a window being shown is visible, makes it the foreground window
// and lets it paint. False when it never became visible.
bool ShowInFront(HWND window);

// A window of another thread in front while it lives, as another program's
// would be: then no window of this thread is active (GetActiveWindow answers
// none). Fails the current test when it does not come in front.
class OtherThreadInFront {
public:
    OtherThreadInFront();
    ~OtherThreadInFront();
    OtherThreadInFront(const OtherThreadInFront&) = delete;
    OtherThreadInFront& operator=(const OtherThreadInFront&) = delete;

private:
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> ready_{false};
    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
};

// The window layer's own step of the message loop (Application->ProcessMessages:
// keys reach controls as CN_KEYDOWN and dialog keys, as in the program).
void PumpApplication();

// Makes `pump` handle waiting messages (PumpPending, PumpUntil and the verbs
// that pump) while it lives, then restores the pump in use before it. Tests whose
// windows need a loop of their own (the application's, a control's) hold one;
// without, messages are translated and dispatched plainly.
class ScopedMessagePump {
public:
    explicit ScopedMessagePump(void (*pump)());
    ~ScopedMessagePump();
    ScopedMessagePump(const ScopedMessagePump&) = delete;
    ScopedMessagePump& operator=(const ScopedMessagePump&) = delete;

private:
    void (*previous_)();
};

// A 32-bit top-down copy of pixels.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;  // 0x00RRGGBB

    COLORREF At(int x, int y) const;
};

// What the client area of `window` shows on the display now.
Pixels CaptureClient(HWND window);

// What the display shows of the whole area of `window`, its frame and the
// windows over it included: its top-level window's picture there.
Pixels CaptureShown(HWND window);

// How many pixels of `shown` differ from what `window` shows once it and every
// window in it are drawn anew (drawn now): 0 when nothing stale is left.
size_t StalePixels(HWND window, const Pixels& shown);

// The colour the display shows at point (x, y) of `window` in window
// coordinates (its frame and menu bar included).
COLORREF WindowPixel(HWND window, int x, int y);

// Real input, as the user gives it: the window must belong to this thread and
// be on the test display. Each verb pumps until the input has been handled.
// Modifier keys (VK_SHIFT, VK_CONTROL, VK_MENU) given to a verb are pressed
// before its input and let go after it, all in one input as a user's hands give
// it: the window system takes a click's or key's modifiers from its own key
// state as it queues it, and may let go of a key sent as input of its own
// whenever it syncs that state with the display's, which never saw the key.
// Moves the mouse to client point (x, y) of `window` and clicks the left button.
void ClickAt(HWND window, int x, int y, std::initializer_list<WORD> modifiers = {});
// Moves the mouse to client point (x, y) of `window` and clicks twice in one
// input, as a double click arrives: the clicks are never further apart than the
// double-click time, however loaded the machine.
void DoubleClickAt(HWND window, int x, int y);
// Moves the mouse to client point (x, y) of `window` without clicking.
void MoveMouseTo(HWND window, int x, int y);
// Presses or releases the left button where the mouse is (drags: press, move
// with MoveMouseTo, release); a press with modifiers is a modified press.
void PressMouseButton(std::initializer_list<WORD> modifiers = {});
void ReleaseMouseButton();
// Presses and releases the virtual key with the modifiers.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
// A key held down by real input for a scope, for what the hold itself does (a
// key's auto-repeat, Shift through several keys, a drag that changes with
// Ctrl): once constructed the thread's key state shows it down and the input
// has been handled, once destroyed up again. The window system may let go of
// it when it syncs its key state (on the pointer's events, on activation):
// every verb presses it again, in the same input, ahead of what it sends. A
// control that reads the key state of its own has it only until the thread
// next pumps. Key 0 holds nothing.
class THeldKey {
public:
    explicit THeldKey(WORD key);
    ~THeldKey();
    THeldKey(const THeldKey&) = delete;
    THeldKey& operator=(const THeldKey&) = delete;

private:
    WORD key_;
};
// Types the text into the focused window as characters.
void TypeText(const std::wstring& text);
// Turns the mouse wheel by `delta` over the window under the cursor.
void TurnWheel(int delta);

// Input sent into the queue only, without pumping: what a step of a
// DialogDriver sends while a menu or a control runs a message loop of its own,
// which takes it. RawMoveTo moves the mouse to client point (x, y) of `window`;
// RawMouse sends one mouse event (MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_WHEEL ...).
void RawMoveTo(HWND window, int x, int y);
void RawMouse(DWORD flags, DWORD data = 0);
// Presses and releases the virtual key, holding the modifiers, without pumping.
void RawKey(WORD key, std::initializer_list<WORD> modifiers = {});
// The shown popup menu window of this thread that holds `menu`, or nullptr.
HWND PopupShowing(HMENU menu);

// Chooses the item with the command id from the menu bar of `window` as the user
// does, with clicks on the menu bar and on each menu down to the item: the window
// gets WM_INITMENUPOPUP for each menu opened, and a disabled item is clicked to
// no effect (the menu is then closed). Pumps until the menus are gone and the
// command, if any, has been handled; returns whether the item was chosen.
bool SelectMenuItem(HWND window, UINT commandId);
// Posts the command of a menu item to `window` and handles it, without a menu:
// for tests of what a command does, not of how the user reaches it.
void PostMenuCommand(HWND window, UINT commandId);

// Number n of the COMn port whose other end a serial peer holds; fails the
// current test when the executable was not started by a serial run.
int TestComPort();

// The numbers of the run's COM ports, as listed (qv_test_runner: COM1 alone
// unless the run names its ports): the only ports the program finds. Fails the
// current test outside the CTest runs.
std::vector<int> TestComPorts();

// Whether the line of this serial run reports modem lines as a cable does
// (tools/serial-pair --modem-lines); a bare pseudo-terminal has none.
bool TestLineHasModemLines();

}  // namespace qvtest
