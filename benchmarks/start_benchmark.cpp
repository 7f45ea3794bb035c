// Start-up of the main window against a trivial Win32 window: the time from
// process creation to the window painted, and the working set at rest after it
// (painted, its queue empty), medians of 10 runs after a warm-up run, in each
// language of the shipped files.
// The program starts itself in each role:
//   start_benchmark                 measures every role and prints the figures
//   start_benchmark --main E L      the program's start sequence (every area's
//                                   unit start-up, the data module with its
//                                   settings and language file, the main window
//                                   with its port probes) in language L (Chinese
//                                   or English), shown and painted, then sets
//                                   event E; at rest sets E_rest and waits for
//                                   E_done
//   start_benchmark --plain E       one plain window, the same
//   start_benchmark --bare E L      the main window's tree of windows made
//                                   straight with the system's own classes (frame
//                                   with menu bar, tool bar, tree of 20 nodes,
//                                   status bar, MDI client and child with a
//                                   painted grid) showing the texts of language
//                                   L's file in the fonts the main window draws
//                                   them in, and the same port probes: what any
//                                   program showing that window pays before its
//                                   own code, the same
// A slow start is measured however long it takes; a start that fails (the
// program cannot start, ends before its window is painted or does not end
// cleanly) ends the benchmark with its reason.
#include "framework/rtl/win32.h"
#include "benchmarks/timing.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_frame.h"
#include "app/program_start.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/gdi_handles.h"

namespace {

constexpr int kRuns = 10;
constexpr int kWarmUpRuns = 1;
// Only for a start that hangs: a start takes a second or two, some tens of
// seconds on a loaded machine, and is measured whatever it takes below this.
constexpr DWORD kHangMs = 10 * 60 * 1000;
// A role that fails in its own code says why on standard error and ends so.
constexpr int kRoleFailed = 3;

// Whether the window and every visible window inside it are shown and painted.
bool Painted(HWND window) {
    if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
    bool painted = true;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            if (!IsWindowVisible(child) || !GetUpdateRect(child, nullptr, FALSE)) return TRUE;
            *reinterpret_cast<bool*>(data) = false;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&painted));
    return painted;
}

// Handles messages until the window is shown and it and everything in it are
// painted, waiting for messages in between.
void PumpUntilPainted(HWND window) {
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (Painted(window)) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// Sets the measuring process's event: 0, or the error that stopped it.
DWORD Signal(const std::wstring& eventName) {
    const TKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()));
    if (!event || !SetEvent(event)) return GetLastError();
    return 0;
}

// Once painted: handles messages until none waits, says so with E_rest, then
// keeps handling them until the measuring process has read the working set
// and sets E_done. 0, or the error that stopped it.
DWORD RestUntilMeasured(const std::wstring& eventName) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const TKernelHandle done(OpenEventW(SYNCHRONIZE, FALSE, (eventName + L"_done").c_str()));
    if (!done) return GetLastError();
    if (const DWORD error = Signal(eventName + L"_rest")) return error;
    HANDLE waits[] = {done};
    while (MsgWaitForMultipleObjectsEx(1, waits, kHangMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}

// The languages of the shipped files, in the order of the built-in language list.
const wchar_t* const kLanguages[] = {L"Chinese", L"English"};

int RunMain(const wchar_t* eventName, const std::wstring& language) {
    try {
        InitializeUnits();
        Application->Initialize();
        CreateProgramForms();
        // As a settings file naming the language would: the main window's first
        // showing takes it, its file's texts and its fonts.
        AppState->LanguageName = language;
        AppState->LanguageIndex = language == kLanguages[0] ? 0 : 1;
        Application->MainForm()->Show();
        PumpUntilPainted(Application->MainForm()->Handle());
        DWORD error = Signal(eventName);
        if (!error) error = RestUntilMeasured(eventName);
        if (error) {
            std::fprintf(stderr, "could not signal the measuring process (error %lu)\n", error);
            return kRoleFailed;
        }
        // Leave without the exit questions.
        delete Application->MainForm();
        FinalizeUnits();
    } catch (const Exception& e) {
        std::fprintf(stderr, "start-up failed: %s\n", ToUtf8(e.Message()).c_str());
        return kRoleFailed;
    }
    return 0;
}

LRESULT CALLBACK PlainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        FillRect(paint.hdc, &paint.rcPaint, GetSysColorBrush(COLOR_WINDOW));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

// Shows the window of a plain role maximised, signals once it is painted, rests
// until measured and destroys it. 0, or the role's failure.
int ShowUntilMeasured(HWND window, const wchar_t* eventName) {
    ShowWindow(window, SW_SHOWMAXIMIZED);
    UpdateWindow(window);
    PumpUntilPainted(window);
    DWORD error = Signal(eventName);
    if (!error) error = RestUntilMeasured(eventName);
    DestroyWindow(window);
    if (error) {
        std::fprintf(stderr, "could not signal the measuring process (error %lu)\n", error);
        return kRoleFailed;
    }
    return 0;
}

int RunPlain(const wchar_t* eventName) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"PlainWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"PlainWindow", L"Plain", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800,
                                  600, nullptr, nullptr, windowClass.hInstance, nullptr);
    return ShowUntilMeasured(window, eventName);
}

// --- The bare window tree ----------------------------------------------------

// What the main window shows in a language, read from its file beside the
// program with the system's own profile reader; the forms' English texts where
// the file has none.
struct TBareTexts {
    std::vector<std::wstring> menus;
    std::wstring info, channels, channelPrefix, function, port, table;
    std::vector<std::wstring> titles;
};

std::wstring ProfileText(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                         const wchar_t* fallback) {
    wchar_t text[256] = {};
    GetPrivateProfileStringW(section, key, fallback, text, static_cast<DWORD>(std::size(text)), file.c_str());
    return text;
}

TBareTexts ReadBareTexts(const std::wstring& language) {
    wchar_t self[MAX_PATH];
    std::wstring file(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    file.erase(file.find_last_of(L"\\/") + 1);
    file += language + L".Ini";
    TBareTexts t;
    const std::pair<const wchar_t*, const wchar_t*> menus[] = {
        {L"nFile.Caption", L"&File"},   {L"nEdit.Caption", L"&Edit"}, {L"nProgram.Caption", L"&Program"},
        {L"nSetup.Caption", L"&Setup"}, {L"nView.Caption", L"&View"}, {L"nHelp.Caption", L"&Help"}};
    for (const auto& [key, fallback] : menus) t.menus.push_back(ProfileText(file, L"fMainFrm", key, fallback));
    t.info = ProfileText(file, L"fMainFrm", L"Label1.Caption", L"Radio Information");
    t.channels = ProfileText(file, L"fMainFrm", L"Label3.Caption", L"Channel Information");
    t.channelPrefix = ProfileText(file, L"fMainFrm", L"Label5.Caption", L"No. - ");
    t.function = ProfileText(file, L"fMainFrm", L"Label6.Caption", L"Function");
    t.port = ProfileText(file, L"fMainFrm", L"lCom.Caption", L"Port: ");
    t.table = ProfileText(file, L"fChInfo", L"fChInfo.Caption", L"Channel Information");
    for (int i = 0; i < 11; ++i)
        t.titles.push_back(ProfileText(file, L"fChInfo", (L"BColText." + std::to_wstring(i)).c_str(), L"Title"));
    return t;
}

// The texts and fonts of the bare tree while it shows: the menu bar's font (the
// styler's), the controls' (the forms' default) and the grid's cells'.
const TBareTexts* bareTexts = nullptr;
HFONT bareMenuFont = nullptr;
HFONT bareControlFont = nullptr;
HFONT bareGridFont = nullptr;

// A font by face and height in pixels, or in points at the screen's resolution
// when `points` is set.
HFONT MakeFont(const wchar_t* face, int size, bool points) {
    LOGFONTW font{};
    if (points) {
        HDC screen = GetDC(nullptr);
        size = MulDiv(size, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
    }
    font.lfHeight = -size;
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

// The menu bar's titles drawn by the frame, as the styler draws the main window's.
bool BareMenuMessage(HWND window, UINT msg, LPARAM lParam) {
    if (msg == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU) return false;
        const auto* text = reinterpret_cast<const std::wstring*>(item->itemData);
        HDC dc = GetDC(window);
        const HGDIOBJ old = SelectObject(dc, bareMenuFont);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text->c_str(), static_cast<int>(text->size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        item->itemWidth = extent.cx + 8;
        item->itemHeight = extent.cy + 4;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU) return false;
        const auto* text = reinterpret_cast<const std::wstring*>(item->itemData);
        const bool selected = item->itemState & ODS_SELECTED;
        FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
        const HGDIOBJ old = SelectObject(item->hDC, bareMenuFont);
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        DrawTextW(item->hDC, text->c_str(), static_cast<int>(text->size()), &item->rcItem,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(item->hDC, old);
        return true;
    }
    return false;
}

LRESULT CALLBACK BareFrameProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    static HWND client = nullptr;
    if (BareMenuMessage(window, msg, lParam)) return TRUE;
    if (msg == WM_CREATE) {
        CLIENTCREATESTRUCT create{};
        create.idFirstChild = 100;
        client = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                 WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0, window,
                                 nullptr, GetModuleHandleW(nullptr), &create);
    }
    if (msg == WM_SIZE && client) {
        // Tool bar above, tree on the left, status bar below, the client in the rest.
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        HWND bar = GetDlgItem(window, 1), tree = GetDlgItem(window, 2), status = GetDlgItem(window, 3);
        SendMessageW(status, WM_SIZE, 0, 0);
        SetWindowPos(bar, nullptr, 0, 0, width, 28, SWP_NOZORDER);
        SetWindowPos(tree, nullptr, 0, 28, 185, height - 48, SWP_NOZORDER);
        SetWindowPos(client, nullptr, 188, 28, width - 188, height - 48, SWP_NOZORDER);
        return 0;
    }
    return DefFrameProcW(window, client, msg, wParam, lParam);
}

LRESULT CALLBACK BareGridProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_WINDOW));
        const HGDIOBJ old = SelectObject(dc, bareGridFont);
        SetBkMode(dc, TRANSPARENT);
        for (int row = 0; row <= 17; ++row) {
            MoveToEx(dc, 0, row * 20, nullptr);
            LineTo(dc, 900, row * 20);
        }
        for (int column = 0; column <= 12; ++column) {
            MoveToEx(dc, column * 75, 0, nullptr);
            LineTo(dc, column * 75, 340);
        }
        for (int column = 0; column < static_cast<int>(bareTexts->titles.size()); ++column) {
            const std::wstring& title = bareTexts->titles[column];
            TextOutW(dc, column * 75 + 4, 3, title.c_str(), static_cast<int>(title.size()));
        }
        for (int row = 1; row <= 16; ++row) {
            const std::wstring text = std::to_wstring(row);
            TextOutW(dc, 30, row * 20 + 3, text.c_str(), static_cast<int>(text.size()));
        }
        SelectObject(dc, old);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

HWND MakeBareWindows(HIMAGELIST images) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW frameClass{};
    frameClass.lpfnWndProc = BareFrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frameClass.lpszClassName = L"BareFrame";
    RegisterClassW(&frameClass);
    WNDCLASSW gridClass = frameClass;
    gridClass.lpfnWndProc = BareGridProc;
    gridClass.hbrBackground = nullptr;
    gridClass.lpszClassName = L"BareGrid";
    RegisterClassW(&gridClass);
    WNDCLASSW childClass = frameClass;
    childClass.lpfnWndProc = DefMDIChildProcW;
    childClass.lpszClassName = L"BareChild";
    RegisterClassW(&childClass);

    HMENU menu = CreateMenu();
    for (const std::wstring& title : bareTexts->menus) {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(popup, MF_STRING, 1, L"Item");
        AppendMenuW(menu, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(popup),
                    reinterpret_cast<const wchar_t*>(&title));
    }
    HWND frame = CreateWindowExW(0, L"BareFrame", L"QV-420", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 800, 600, nullptr, menu, instance, nullptr);

    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, 0, 0,
                               0, 0, frame, reinterpret_cast<HMENU>(1), instance, nullptr);
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(bar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    TBBUTTON buttons[8]{};
    for (int i = 0; i < 8; ++i) {
        buttons[i].iBitmap = i;
        buttons[i].idCommand = 10 + i;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON;
    }
    SendMessageW(bar, TB_ADDBUTTONSW, 8, reinterpret_cast<LPARAM>(buttons));
    SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(bareControlFont), FALSE);

    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, nullptr,
                                WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 0, 0,
                                frame, reinterpret_cast<HMENU>(2), instance, nullptr);
    ImageList_AddIcon(images, LoadIconW(nullptr, IDI_APPLICATION));
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    const auto addNode = [&](HTREEITEM parent, const std::wstring& text) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.pszText = const_cast<wchar_t*>(text.c_str());
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    };
    SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(bareControlFont), FALSE);
    HTREEITEM root = addNode(TVI_ROOT, L"QV-420");
    addNode(root, bareTexts->info);
    HTREEITEM channels = addNode(root, bareTexts->channels);
    for (int i = 1; i <= 16; ++i) addNode(channels, bareTexts->channelPrefix + L" " + std::to_wstring(i));
    addNode(root, bareTexts->function);
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(channels));

    HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                  frame, reinterpret_cast<HMENU>(3), instance, nullptr);
    int parts[7];
    for (int i = 0, right = 0; i < 7; ++i) parts[i] = right += 110;
    SendMessageW(status, SB_SETPARTS, 7, reinterpret_cast<LPARAM>(parts));
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(bareControlFont), FALSE);
    const std::wstring port = bareTexts->port + L"COM1";
    for (int i = 0; i < 7; ++i) SendMessageW(status, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(port.c_str()));

    // The port probes of the main window's first showing.
    for (int n = 1; n <= 256; ++n) {
        const std::wstring device = (n <= 9 ? L"COM" : L"\\\\.\\COM") + std::to_wstring(n);
        const TKernelHandle port(
            CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }

    HWND client = GetWindow(frame, GW_CHILD);
    while (client && GetDlgCtrlID(client) != 0) client = GetWindow(client, GW_HWNDNEXT);
    MDICREATESTRUCTW child{};
    child.szClass = L"BareChild";
    child.szTitle = bareTexts->table.c_str();
    child.hOwner = instance;
    child.x = child.y = CW_USEDEFAULT;
    child.cx = 780;
    child.cy = 470;
    HWND table = reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&child)));
    CreateWindowExW(WS_EX_CLIENTEDGE, L"BareGrid", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 760, 440, table, nullptr,
                    instance, nullptr);
    return frame;
}

int RunBare(const wchar_t* eventName, const std::wstring& language) {
    const TBareTexts texts = ReadBareTexts(language);
    bareTexts = &texts;
    // The fonts the main window draws with: the styler's menu font, the forms'
    // default (the system's interface font at 8 points) and the grid's cells'.
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    const TGdiObject<HFONT> menuFont(MakeFont(L"MS Sans Serif", 10, false));
    const TGdiObject<HFONT> controlFont(MakeFont(gui.lfFaceName[0] ? gui.lfFaceName : L"Tahoma", 8, true));
    const TGdiObject<HFONT> gridFont(MakeFont(L"MS Sans Serif", 8, true));
    bareMenuFont = menuFont;
    bareControlFont = controlFont;
    bareGridFont = gridFont;
    // The tree's images outlive its window.
    const TImageListHandle images(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4));
    return ShowUntilMeasured(MakeBareWindows(images), eventName);
}

// What ended a process, for a reason given in words.
std::string ExitText(DWORD code) {
    char text[96];
    switch (code) {
    case kRoleFailed: return "it failed (its reason above)";
    case static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION):
        std::snprintf(text, sizeof text, "an access violation (0x%08lX)", static_cast<unsigned long>(code));
        return text;
    case static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW):
        std::snprintf(text, sizeof text, "a stack overflow (0x%08lX)", static_cast<unsigned long>(code));
        return text;
    default:
        std::snprintf(text, sizeof text, "exit code %lu (0x%08lX)", static_cast<unsigned long>(code),
                      static_cast<unsigned long>(code));
        return text;
    }
}

// One start: its time in milliseconds and working set at rest, or why it failed.
struct StartRun {
    double ms = 0;
    double workingSetMb = 0;
    std::string failure;  // empty when the start was measured
};

// A manual-reset event of this process named `name`.
TKernelHandle MakeEvent(const std::wstring& name) {
    return TKernelHandle(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
}

// Milliseconds from the creation of a process in `role` to its signal that its
// window is painted; then the process must end with status 0.
StartRun TimeStart(const std::wstring& role, const std::wstring& language, int run) {
    StartRun result;
    const std::wstring eventName =
        L"QvStartBenchmark" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(run);
    const TKernelHandle painted = MakeEvent(eventName);
    const TKernelHandle rest = MakeEvent(eventName + L"_rest");
    const TKernelHandle done = MakeEvent(eventName + L"_done");
    if (!painted || !rest || !done) {
        result.failure = "could not create the event it signals (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + role + L" " + eventName;
    if (!language.empty()) commandLine += L" " + language;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        result.failure = "could not start the program (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    DWORD code = 0;
    // Waits for the role's signal `event`; true when it came, else the failure is
    // said ("<ended> <exit>" or "hung: <hung> within N s") and the role is ended.
    const auto awaitSignal = [&](HANDLE event, const char* ended, const char* hung) {
        HANDLE waits[] = {event, process};
        const DWORD which = WaitForMultipleObjects(2, waits, FALSE, kHangMs);
        if (which == WAIT_OBJECT_0) return true;
        if (which == WAIT_OBJECT_0 + 1) {
            GetExitCodeProcess(process, &code);
            result.failure = ended + ExitText(code);
        } else {
            TerminateProcess(process, 1);
            result.failure = std::string("hung: ") + hung + " within " + std::to_string(kHangMs / 1000) + " s";
        }
        return false;
    };
    const bool wasPainted = awaitSignal(painted, "ended before its window was painted: ", "its window was not painted");
    QueryPerformanceCounter(&end);
    if (!wasPainted) return result;
    result.ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    if (!awaitSignal(rest, "painted, then ended before it was at rest: ", "painted, then not at rest")) return result;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters);
    const DWORD readError = GetLastError();
    SetEvent(done);
    if (!read) {
        WaitForSingleObject(process, kHangMs);
        result.failure = "could not read its working set (error " + std::to_string(readError) + ")";
        return result;
    }
    result.workingSetMb = static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
    // The next start begins once this one has ended, so that two never overlap.
    if (WaitForSingleObject(process, kHangMs) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        result.failure = "hung: painted, then did not end within " + std::to_string(kHangMs / 1000) + " s";
        return result;
    }
    GetExitCodeProcess(process, &code);
    if (code != 0) result.failure = "painted, then ended with " + ExitText(code);
    return result;
}

int Measure() {
    struct Role {
        std::wstring option;
        std::wstring language;  // none for the trivial window
        std::string name;
        std::vector<double> times, sets;
    };
    std::vector<Role> roles = {{L"--plain", L"", "trivial window", {}, {}}};
    for (const wchar_t* language : kLanguages) {
        const std::string name = ToUtf8(language);
        roles.push_back({L"--main", language, "main, " + name, {}, {}});
        roles.push_back({L"--bare", language, "bare tree, " + name, {}, {}});
    }
    const int count = static_cast<int>(roles.size());
    // Alternating, so that a change of the machine's load reaches all.
    for (int run = 0; run < kWarmUpRuns + kRuns; ++run) {
        for (int r = 0; r < count; ++r) {
            const StartRun start = TimeStart(roles[r].option, roles[r].language, count * run + r);
            if (!start.failure.empty()) {
                std::printf("start %d of the %s failed: %s\n", run + 1, roles[r].name.c_str(), start.failure.c_str());
                return 1;
            }
            if (run < kWarmUpRuns) continue;
            roles[r].times.push_back(start.ms);
            roles[r].sets.push_back(start.workingSetMb);
        }
    }
    const auto printRow = [](const Role& role, const std::vector<double>& values, const char* unit) {
        std::printf("  %-20s%8.1f %s (min %.1f, max %.1f)\n", role.name.c_str(), bench::Median(values), unit,
                    *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    };
    // Per language: the main window against the trivial window and against the
    // bare tree showing the same texts.
    const auto printRatios = [&](auto values) {
        const double plain = bench::Median(values(roles[0]));
        for (int r = 1; r + 1 < count; r += 2) {
            const double main = bench::Median(values(roles[r]));
            const double bare = bench::Median(values(roles[r + 1]));
            std::printf("  %-20s%8.2f  (main / trivial)  %5.2f  (bare / trivial)  %5.2f  (main / bare)\n",
                        ("ratio, " + ToUtf8(roles[r].language)).c_str(), main / plain, bare / plain, main / bare);
        }
    };
    std::printf("process start to window painted, median of %d runs after %d warm-up run(s):\n", kRuns, kWarmUpRuns);
    for (const Role& role : roles) printRow(role, role.times, "ms");
    printRatios([](const Role& role) { return role.times; });
    std::printf("working set at rest (painted, queue empty), median of the same runs:\n");
    for (const Role& role : roles) printRow(role, role.sets, "MB");
    printRatios([](const Role& role) { return role.sets; });
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // A fault ends a role at once with its code (fault_report.cpp), which the
    // measuring process reports.
    if (argc == 4 && std::wstring(argv[1]) == L"--main") return RunMain(argv[2], argv[3]);
    if (argc == 3 && std::wstring(argv[1]) == L"--plain") return RunPlain(argv[2]);
    if (argc == 4 && std::wstring(argv[1]) == L"--bare") return RunBare(argv[2], argv[3]);
    return Measure();
}
