#include "tests/support/dialog_driver.h"

#include <dlgs.h>

#include <cwchar>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "framework/rtl/handles.h"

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
        if (!driver->Done()) return true;
    return false;
}

DialogDriver& DialogDriver::Then(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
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
}

void DialogDriver::OnTick() {
    if (checking_) return;
    // Past the time-out a step still gets one look: a tick can come late when
    // the thread was busy (a command working before its dialog shows), and a
    // step ready then did not keep the test waiting.
    if (!timedOut_ && TakeReadyStep()) return;
    if (GetTickCount64() - start_ > timeoutMs_) {
        timedOut_ = timedOut_ || !Done();
        if (timedOut_) {
            EndMenu();
            EnumThreadWindows(GetCurrentThreadId(), &CloseOpenWindow, reinterpret_cast<LPARAM>(&shownBefore_));
        }
    }
}

bool DialogDriver::TakeReadyStep() {
    if (Done()) return false;
    // A box answered is gone only once the call that showed it has returned:
    // until then the next step would act inside that call.
    if (answeredBox_ != nullptr && IsWindow(answeredBox_)) return false;
    answeredBox_ = nullptr;
    checking_ = true;
    const bool ready = steps_[next_].ready();
    checking_ = false;
    if (!ready) return false;
    const size_t taken = next_++;
    steps_[taken].act();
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

// The unexpected dialogs reported and not yet destroyed: one activated again
// is reported once.
thread_local std::set<HWND> unexpectedDialogs;

// A dialog is activated as it shows, its texts set.
LRESULT CALLBACK WatchDialogs(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsDialog(window) && !DialogDriver::StepsLeft() &&
        unexpectedDialogs.insert(window).second) {
        const MessageBoxSeen seen = ReadMessageBox(window);
        ADD_FAILURE() << "a dialog no driver was armed for showed: \"" << seen.text << "\" (caption \"" << seen.caption
                      << "\"); closed";
        CancelDialog(window);
    } else if (code == HCBT_DESTROYWND) {
        unexpectedDialogs.erase(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void WatchForUnexpectedDialogs() {
    static TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook;
    if (!hook) hook.Reset(SetWindowsHookExW(WH_CBT, &WatchDialogs, nullptr, GetCurrentThreadId()));
}

}  // namespace qvtest
