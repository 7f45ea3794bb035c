#include "tests/support/dialog_driver.h"

#include <dlgs.h>

#include <atomic>
#include <cwchar>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "framework/rtl/handles.h"
#include "framework/vcl/forms.h"

namespace qvtest {

namespace {

thread_local DialogDriver* current = nullptr;
constexpr UINT kTickMs = 30;
constexpr int kMessageBoxTextId = 0xFFFF;  // the static control of a message box

// The visible windows of this thread.
std::set<HWND> ShownWindows() {
    std::set<HWND> shown;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            if (IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(found)->insert(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    return shown;
}

bool IsDialog(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return std::wstring(name) == L"#32770";
}

// Whether a window holds its thread in a loop of its own until it closes: a
// dialog (a message box, the platform's file and print dialogs) or a form shown
// with ShowModal.
bool IsModalWindow(HWND window) {
    if (IsDialog(window)) return true;
    auto* form = dynamic_cast<TCustomForm*>(TWinControl::FindControl(window));
    return form != nullptr && form->FormState().Contains(fsModal);
}

// Dialogs shown while a driver had steps left: the driver judges each at its
// first tick that finds it on the screen (watch below).
thread_local std::vector<HWND> awaiting;
void ReportUnexpected(HWND window);

// Those of the dialogs awaiting judgement that are on the screen (all with All).
std::vector<HWND> ShownAwaiting(bool All) {
    std::erase_if(awaiting, [](HWND window) { return !IsWindow(window); });
    std::vector<HWND> shown;
    for (HWND window : awaiting)
        if (All || IsWindowVisible(window)) shown.push_back(window);
    return shown;
}

// The dialogs (those on the screen unless All) no step is for.
void ReportAwaiting(bool All) {
    for (HWND window : ShownAwaiting(All)) {
        std::erase(awaiting, window);
        ReportUnexpected(window);
    }
}

// Leaves a dialog undecided: Cancel, or No where a box has no Cancel.
void CancelDialog(HWND dialog) {
    const bool yesNo = GetDlgItem(dialog, IDNO) != nullptr && GetDlgItem(dialog, IDCANCEL) == nullptr;
    PostMessageW(dialog, WM_COMMAND, yesNo ? IDNO : IDCANCEL, 0);
}

// Past the time-out (after ending menus): cancels dialogs and closes the forms
// that are still enabled, i.e. modal ones, of those shown since the driver was
// made. The windows shown before (the main window) stay: closed again on every
// tick, each would keep asking whether to exit.
BOOL CALLBACK CloseOpenWindow(HWND window, LPARAM before) {
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    if (reinterpret_cast<const std::set<HWND>*>(before)->count(window) != 0) return TRUE;
    if (IsDialog(window)) {
        CancelDialog(window);
    } else if (GetWindow(window, GW_OWNER) != nullptr || (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) != 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

}  // namespace

DialogDriver::DialogDriver(DWORD timeoutMs)
    : timeoutMs_(timeoutMs), start_(GetTickCount64()), shownBefore_(ShownWindows()) {
    previous_ = current;
    current = this;
    timer_ = SetTimer(nullptr, 0, kTickMs, &DialogDriver::Tick);
}

DialogDriver::DialogDriver(std::function<bool()> step, DWORD timeoutMs) : DialogDriver(timeoutMs) {
    // Runs as its own readiness check; its action is empty.
    Then(std::move(step), [] {});
}

DialogDriver::~DialogDriver() {
    KillTimer(nullptr, timer_);
    if (current == this) current = previous_;
}

bool DialogDriver::StepsLeft() {
    for (const DialogDriver* driver = current; driver != nullptr; driver = driver->previous_)
        for (size_t i = driver->next_; i < driver->steps_.size(); ++i)
            if (driver->steps_[i].forWindow) return true;
    return false;
}

DialogDriver& DialogDriver::Then(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
    return *this;
}

DialogDriver& DialogDriver::ThenWithoutWindow(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act), false});
    return *this;
}

DialogDriver& DialogDriver::AnswerMessageBox(int id) {
    auto box = std::make_shared<HWND>(nullptr);
    return Then(
        [box, id] {
            *box = FindThreadWindow(L"#32770");
            return *box != nullptr && GetDlgItem(*box, id) != nullptr;
        },
        [this, box, id] {
            answeredBoxes_.push_back(ReadMessageBox(*box));
            answered_.push_back(answeredBoxes_.back().text);
            answeredBox_ = *box;
            ClickControl(GetDlgItem(*box, id));
        });
}

DialogDriver& DialogDriver::AnswerFileDialog(const std::wstring& path) {
    auto dialog = std::make_shared<HWND>(nullptr);
    Then(
        [dialog] {
            HWND box = FindThreadWindow(L"#32770");
            *dialog = box && (GetDlgItem(box, cmb13) || GetDlgItem(box, edt1)) ? box : nullptr;
            return *dialog != nullptr;
        },
        [dialog, path] {
            if (!path.empty()) {
                HWND name = GetDlgItem(*dialog, cmb13);
                if (!name) name = GetDlgItem(*dialog, edt1);
                SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            }
            ClickControl(GetDlgItem(*dialog, path.empty() ? IDCANCEL : IDOK));
        });
    return Then([dialog] { return !IsWindow(*dialog); }, [] {});
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    // One tick per period, on the timer of the innermost driver, whichever acts.
    if (current == nullptr || timer != current->timer_) return;
    // The innermost driver with steps left (or past its time-out) acts. One made
    // for a menu is done once its item is clicked, while the loop the command
    // opens (a dialog, a message box, a preview) runs inside the wait for the
    // menu to close: that loop is for the driver made before.
    for (DialogDriver* driver = current; driver != nullptr; driver = driver->previous_)
        if (!driver->Done() || driver->timedOut_) {
            driver->OnTick();
            return;
        }
    ReportAwaiting(true);
}

void DialogDriver::OnTick() {
    if (checking_) return;
    // Past the time-out a step still gets one look: a tick can come late when
    // the thread was busy (a command working before its dialog shows), and a
    // step ready then did not keep the test waiting.
    if (!timedOut_ && TakeReadyStep()) return;
    // A dialog on the screen that the next step, one waiting for a window, is
    // not ready for is for no step; while a box answered is still closing, the
    // next step waits for that.
    const bool windowStepNext = !Done() && steps_[next_].forWindow;
    if ((windowStepNext && answeredBox_ == nullptr) || timedOut_) ReportAwaiting(timedOut_);
    if (GetTickCount64() - start_ > timeoutMs_) {
        timedOut_ = timedOut_ || !Done();
        if (timedOut_) CloseWhatItShowed();
    }
}

void DialogDriver::CloseWhatItShowed() {
    EndMenu();
    EnumThreadWindows(GetCurrentThreadId(), &CloseOpenWindow, reinterpret_cast<LPARAM>(&shownBefore_));
}

bool DialogDriver::TakeReadyStep() {
    if (Done()) return false;
    // A box answered is gone only once the call that showed it has returned:
    // until then the next step would act inside that call.
    if (answeredBox_ != nullptr && IsWindow(answeredBox_)) return false;
    answeredBox_ = nullptr;
    const std::vector<HWND> shown = ShownAwaiting(false);
    checking_ = true;
    const bool ready = steps_[next_].ready();
    checking_ = false;
    if (!ready) return false;
    // The dialogs on the screen were what a step for a window waited for
    // (taken before its action, which may pump the ticks of the loops it opens).
    if (steps_[next_].forWindow)
        for (HWND window : shown) std::erase(awaiting, window);
    const size_t taken = next_++;
    // An action that raised leaves its dialog waiting for steps that will not
    // come: the test fails and the dialog closes, so the test reaches its end.
    try {
        steps_[taken].act();
    } catch (const Exception& e) {
        ADD_FAILURE() << "step " << taken + 1 << " of a dialog driver raised: " << e.Message();
        CloseWhatItShowed();
    }
    return true;
}

namespace {
struct FindData {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindWindowOfClass(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<FindData*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (IsWindowVisible(window) && std::wstring(name) == find->className) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindThreadWindow(const wchar_t* className) {
    FindData data{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindWindowOfClass, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring MessageBoxText(HWND box) {
    HWND text = GetDlgItem(box, kMessageBoxTextId);
    return text ? WindowText(text) : std::wstring();
}

namespace {

bool HasButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button != nullptr && IsWindowVisible(button);
}

// The icon a message box shows, as MessageBox's MB_ICON flag.
UINT IconOf(HWND box) {
    struct Icon {
        const wchar_t* resource;
        UINT flag;
    };
    static const Icon icons[] = {{IDI_HAND, MB_ICONHAND},
                                 {IDI_QUESTION, MB_ICONQUESTION},
                                 {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                                 {IDI_ASTERISK, MB_ICONASTERISK}};
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Static") != 0) continue;
        const auto shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        for (const Icon& icon : icons)
            if (shown != nullptr && shown == LoadIconW(nullptr, icon.resource)) return icon.flag;
    }
    return 0;
}

}  // namespace

MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.caption = WindowText(box);
    seen.text = MessageBoxText(box);
    seen.owner = GetWindow(box, GW_OWNER);
    // The buttons in the order the box shows them, and their MessageBox flag.
    std::vector<int> buttons;
    if (HasButton(box, IDABORT)) {
        buttons = {IDABORT, IDRETRY, IDIGNORE};
        seen.flags = MB_ABORTRETRYIGNORE;
    } else if (HasButton(box, IDYES)) {
        buttons = {IDYES, IDNO};
        seen.flags = MB_YESNO;
        if (HasButton(box, IDCANCEL)) {
            buttons.push_back(IDCANCEL);
            seen.flags = MB_YESNOCANCEL;
        }
    } else if (HasButton(box, IDRETRY)) {
        buttons = {IDRETRY, IDCANCEL};
        seen.flags = MB_RETRYCANCEL;
    } else if (HasButton(box, IDCANCEL) && HasButton(box, IDOK)) {
        buttons = {IDOK, IDCANCEL};
        seen.flags = MB_OKCANCEL;
    } else {
        buttons = {IDOK};
        seen.flags = MB_OK;
    }
    // The default button has the focus while the box waits; failing that, the
    // default push-button style, or what the dialog names as its default.
    int defaultId = 0;
    for (int id : buttons)
        if (GetFocus() == GetDlgItem(box, id)) defaultId = id;
    for (int id : buttons)
        if (defaultId == 0 && (GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defaultId = id;
    if (defaultId == 0) defaultId = LOWORD(SendMessageW(box, DM_GETDEFID, 0, 0));
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == defaultId) seen.flags |= static_cast<UINT>(i) * MB_DEFBUTTON2;
    seen.flags |= IconOf(box);
    return seen;
}

void ClickControl(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    ClickAt(control, client.right / 2, client.bottom / 2);
}

namespace {

// The modal windows judged in their present showing: one activated again is
// judged once. A dialog leaves at its destruction, a form once it is no longer
// modal (it is hidden, not destroyed, after ShowModal).
thread_local std::set<HWND> judged;

void ForgetClosedWindows() {
    std::erase_if(judged, [](HWND window) { return !IsWindow(window) || !IsModalWindow(window); });
}

// Modal forms found unexpected while they show, reported once their showing
// is over (their OnShow may set the caption they show): at the first moment
// their loop waits, before anything else runs in it.
thread_local std::vector<HWND> unexpectedForms;
thread_local UINT_PTR formReport = 0;

void CALLBACK ReportUnexpectedForms(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, std::exchange(formReport, 0));
    for (HWND form : std::exchange(unexpectedForms, {})) {
        if (!IsWindow(form) || !IsModalWindow(form)) continue;
        ADD_FAILURE() << "a modal window no driver was armed for showed: caption \"" << WindowText(form)
                      << "\"; closed";
        PostMessageW(form, WM_CLOSE, 0, 0);
    }
}

void ReportUnexpected(HWND window) {
    if (!IsDialog(window)) {
        unexpectedForms.push_back(window);
        if (formReport == 0) formReport = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &ReportUnexpectedForms);
        return;
    }
    const MessageBoxSeen seen = ReadMessageBox(window);
    ADD_FAILURE() << "a dialog no driver was armed for showed: \"" << seen.text << "\" (caption \"" << seen.caption
                  << "\"); closed";
    CancelDialog(window);
}

// A modal window showing: with no step left it is unexpected at once. While a
// driver has steps left, a modal form is left to it (its steps wait for the
// form's state, which comes later), and a dialog must be what its next step is
// for (above).
void Judge(HWND window) {
    if (!judged.insert(window).second) return;
    if (!DialogDriver::StepsLeft())
        ReportUnexpected(window);
    else if (IsDialog(window))
        awaiting.push_back(window);
}

// A dialog is activated as it shows, its texts set. A modal form is judged at
// the first activation since it became modal, its own or that of a box its
// showing opened (before the form is activated), when the driver that answers
// the box may have no step left for the form, which closes by itself.
LRESULT CALLBACK WatchDialogs(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE) {
        ForgetClosedWindows();
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND form, LPARAM) {
                if (!IsDialog(form) && IsModalWindow(form)) Judge(form);
                return TRUE;
            },
            0);
        if (IsModalWindow(window)) Judge(window);
    } else if (code == HCBT_DESTROYWND) {
        judged.erase(window);
        std::erase(awaiting, window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Set once the program's main thread watches: every thread started after
// hooks itself as it starts, so a box another thread shows is caught too.
std::atomic<bool> watching{false};
// Held from the thread's start to its end (the callback below unhooks it).
thread_local HHOOK threadHook = nullptr;

void WatchThisThread() { threadHook = SetWindowsHookExW(WH_CBT, &WatchDialogs, nullptr, GetCurrentThreadId()); }

// The program's thread callback, which the loader calls as each thread starts and ends.
void NTAPI WatchNewThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH && watching) WatchThisThread();
    if (reason == DLL_THREAD_DETACH && threadHook != nullptr) UnhookWindowsHookEx(std::exchange(threadHook, nullptr));
}

}  // namespace

ModalWindowNet::ModalWindowNet()
    : timer_(SetTimer(nullptr, 0, kDefaultWaitMs, [](HWND, UINT, UINT_PTR, DWORD) {
          EnumThreadWindows(
              GetCurrentThreadId(),
              [](HWND window, LPARAM) {
                  if (!IsWindowVisible(window) || !IsModalWindow(window)) return TRUE;
                  if (IsDialog(window))
                      CancelDialog(window);
                  else
                      PostMessageW(window, WM_CLOSE, 0, 0);
                  return TRUE;
              },
              0);
      })) {}

ModalWindowNet::~ModalWindowNet() { KillTimer(nullptr, timer_); }

// Entered among the thread callbacks of the program's TLS directory.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK qvWatchNewThread = &WatchNewThread;

void WatchForUnexpectedDialogs() {
    if (watching.exchange(true)) return;
    WatchThisThread();
}

}  // namespace qvtest
