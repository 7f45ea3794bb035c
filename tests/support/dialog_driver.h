// Drives what a modal loop shows (a tracked menu, a message box, a modal form)
// from a thread timer that fires inside that loop, as a user would answer it.
// Every wait is bounded: past its time-out the driver closes whatever of this
// thread was shown since it was made and is still open, so no loop hangs the
// test. Drivers nest: the innermost one with steps left acts, so a driver made
// before a menu item is chosen answers what the item's command opens once the
// menu's own driver is done. A dialog that shows while no driver has a step
// left fails the test at once (WatchForUnexpectedDialogs).
#pragma once

#include "framework/rtl/win32.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace qvtest {

// A message box as it showed: its caption and text, and the MessageBox flags
// its buttons, default button and icon stand for (MB_OKCANCEL | MB_DEFBUTTON2 |
// MB_ICONQUESTION ...).
struct MessageBoxSeen {
    std::wstring caption;
    std::wstring text;
    UINT flags = 0;
    HWND owner = nullptr;  // the window it belongs to, which it held disabled
};

// A file dialog under Wine reads the folder and its shell icons before it
// shows (the process's first one also loads the shell's folder views): far
// slower than a message box on a loaded machine.
constexpr DWORD kFileDialogMs = 30000;

class DialogDriver {
public:
    explicit DialogDriver(DWORD timeoutMs = kDefaultWaitMs);
    // One step that runs on every tick until it returns true.
    explicit DialogDriver(std::function<bool()> step, DWORD timeoutMs = kDefaultWaitMs);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Steps run in order, each once: on the first tick on which `ready` holds,
    // `act` runs. A step counts as taken before its action runs, so an action
    // that enters a modal loop of its own lets the next steps act inside it.
    DialogDriver& Then(std::function<bool()> ready, std::function<void()> act);
    // A step as Then that waits for no window (the end of a menu): a modal
    // window that shows while only such steps are left is for no step.
    DialogDriver& ThenWithoutWindow(std::function<bool()> ready, std::function<void()> act);
    // A step that answers the next message box of this thread with a click on
    // its button `id` (IDOK, IDYES, IDNO), after recording what it shows. The next
    // step waits until the box is destroyed, i.e. the call that showed it returned.
    // Message boxes in tests are answered this way only.
    DialogDriver& AnswerMessageBox(int id);
    // Steps that answer the next open or save dialog of this thread: the file
    // name typed and OK clicked, or Cancel for an empty path; the next step
    // waits until the dialog is gone.
    DialogDriver& AnswerFileDialog(const std::wstring& path);

    bool Done() const { return next_ == steps_.size(); }
    // Whether a driver of this thread has a step left that waits for a window:
    // a modal window shown now may be one a test armed it for.
    static bool StepsLeft();
    bool TimedOut() const { return timedOut_; }
    // Texts of the message boxes answered, in order.
    const std::vector<std::wstring>& Answered() const { return answered_; }
    // The message boxes answered, in order, as they showed.
    const std::vector<MessageBoxSeen>& AnsweredBoxes() const { return answeredBoxes_; }

private:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
        bool forWindow = true;
    };
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void OnTick();
    // Runs the next step if it is ready; whether it ran.
    bool TakeReadyStep();
    // Ends a menu and closes the windows shown since the driver was made.
    void CloseWhatItShowed();

    std::vector<Step> steps_;
    std::vector<std::wstring> answered_;
    std::vector<MessageBoxSeen> answeredBoxes_;
    size_t next_ = 0;
    DWORD timeoutMs_;
    ULONGLONG start_;
    UINT_PTR timer_ = 0;
    HWND answeredBox_ = nullptr;
    std::set<HWND> shownBefore_;  // left open past the time-out
    DialogDriver* previous_ = nullptr;
    bool timedOut_ = false;
    bool checking_ = false;
};

// A visible top-level window of this thread with that class ("#32768" menus,
// "#32770" dialogs and message boxes), or nullptr.
HWND FindThreadWindow(const wchar_t* className);
// A window's text.
std::wstring WindowText(HWND window);
// The text a message box shows.
std::wstring MessageBoxText(HWND box);
// What a message box shows.
MessageBoxSeen ReadMessageBox(HWND box);
// A real click in the middle of a control.
void ClickControl(HWND control);

// Past the bound, and again each bound after, closes the modal windows of this
// thread (a dialog with Cancel, a modal form with WM_CLOSE). The watch's own
// tests arm it, so that a watch that lets a window through fails its test
// after the bound instead of hanging it.
class ModalWindowNet {
public:
    ModalWindowNet();
    ~ModalWindowNet();
    ModalWindowNet(const ModalWindowNet&) = delete;
    ModalWindowNet& operator=(const ModalWindowNet&) = delete;

private:
    UINT_PTR timer_;
};

// Watches the thread that calls it first, and every thread started after, for
// the rest of the run (every test program's main does). A modal window (a
// message box, a file dialog, a form shown with ShowModal) that shows while no
// driver of its thread has a step left is one the test did not expect; so is
// a dialog that shows while a driver's next step is not ready for it once it
// is on the screen. It fails the running test at once, naming its caption
// (and a box's text), and is closed as a driver past its time-out closes it,
// so the test runs on to its end instead of waiting in its loop for the run's
// time limit. A modal form that shows while a driver has steps left is left to
// that driver.
void WatchForUnexpectedDialogs();

}  // namespace qvtest
