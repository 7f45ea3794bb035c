// Binding of the visual-style library and the cache of theme handles.
#include "controls/foundation/themes.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/os_version.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/messages.h"

// Connects the program to the visual-style library and keeps at most one open theme handle per
// class. BindThemeLibrary loads the library, fills the function table and creates a hidden window;
// CachedThemeHandle then opens handles on demand. When that window hears of a style change, it
// closes the handles, asks again whether styles are active and tells the notificators. Binding
// must succeed before a forwarder in qd is called, and ReleaseThemeLibrary takes everything down,
// after which the usability tests answer false.
QV_DEFINE_CLASS(TqdThemeChangedNotificator) {}

namespace {

// Indexed by TqdThemeClass, so the order must follow the enum: totScrollBar is 11 and its name
// stands at index 11.
const wchar_t* const kThemeClassNames[qdThemeClassCount] = {
    L"Button",   L"Clock",    L"ComboBox", L"Edit",      L"ExplorerBar", L"Header",     L"ListView", L"Menu",
    L"Page",     L"Progress", L"Rebar",    L"ScrollBar", L"Spin",        L"StartPanel", L"Status",   L"Tab",
    L"TaskBand", L"TaskBar",  L"ToolBar",  L"ToolTip",   L"TrackBar",    L"TrayNotify", L"TreeView", L"Window"};

using TLibrary = TOwnedHandle<HMODULE, &FreeLibrary>;

TLibrary library;
TqdThemeFunctions functions;
int boundCount = 0;
bool winXPOrLater = false;
// Remembered answer of IsThemeActive, refreshed at binding and on WM_THEMECHANGED rather than
// asked at each use.
bool stylesActive = false;

// The list can outlive the handle: CloseAllThemeHandles clears the handle alone, and the next open
// can reuse the list.
struct TqdThemeData {
    HTHEME Handle = nullptr;
    String ClassList;  // what it was opened with; empty when none
};
std::array<TqdThemeData, qdThemeClassCount> cache;

// Not owned: constructors add the objects and destructors take them out.
std::vector<TqdThemeChangedNotificator*> notificators;

// Receives WM_THEMECHANGED while the library is loaded.
class TqdThemeChangedEventReceiver {
public:
    TqdThemeChangedEventReceiver() : window_(AllocateHWnd(TWndMethod(&dispatcher_, &Dispatcher::WndProc))) {
        dispatcher_.window = window_;
    }
    HWND Window() const { return window_; }

private:
    struct Dispatcher : TObject {
        void WndProc(TMessage& Message);
        HWND window = nullptr;
    };
    // Declared before window_ so that it is destroyed after it: the window's procedure points at
    // this object.
    Dispatcher dispatcher_;
    TOwnedHandle<HWND, &DeallocateHWnd> window_;
};
std::unique_ptr<TqdThemeChangedEventReceiver> receiver;

void TqdThemeChangedEventReceiver::Dispatcher::WndProc(TMessage& Message) {
    if (Message.Msg != WM_THEMECHANGED) {
        Message.Result = DefWindowProcW(window, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    // Handles of the old style go first, and the flag is refreshed before the handlers run, so a
    // handler that asks for a handle gets one of the new style.
    CloseAllThemeHandles();
    DefWindowProcW(window, Message.Msg, Message.WParam, Message.LParam);
    stylesActive = functions.IsThemeActive && functions.IsThemeActive();
    Message.Result = 0;
    // A handler may add or remove notificators: only those listed now are told.
    const size_t count = notificators.size();
    // The second test keeps the index within a list that a handler has shortened.
    for (size_t i = 0; i < count && i < notificators.size(); ++i)
        if (notificators[i]->OnThemeChanged) notificators[i]->OnThemeChanged(notificators[i]);
}

// Version 5.0, Windows 2000, gives false; 5.1, Windows XP, and 6.0 give true. An unknown version
// counts as too old.
bool DecideWinXPOrLater() {
    const auto info = OSVersionInfo();
    if (!info) return false;
    return info->dwMajorVersion > 5 || (info->dwMajorVersion == 5 && info->dwMinorVersion > 0);
}

}  // namespace

const wchar_t* ThemeClassName(TqdThemeClass AClass) { return kThemeClassNames[AClass]; }

const TqdThemeFunctions& ThemeFunctions() { return functions; }
int BoundThemeFunctionCount() { return boundCount; }
bool IsThemeLibraryLoaded() { return static_cast<bool>(library); }
bool IsWinXPOrLater() { return winXPOrLater; }
HWND ThemeChangedEventReceiverWindow() { return receiver ? receiver->Window() : nullptr; }

void BindThemeLibrary(const wchar_t* ALibraryName) {
    // Starting from a released state lets binding be repeated without the count adding up or old
    // handles staying.
    ReleaseThemeLibrary();
    winXPOrLater = DecideWinXPOrLater();
    InitCommonControls();
    if (!winXPOrLater) return;
    library.Reset(LoadLibraryW(ALibraryName));
    if (!library) return;
// One name serves as both member and exported symbol, so the list must spell it exactly as the
// library does. A missing export leaves a null pointer and is not counted.
#define QD_BIND(Name)                                                                                        \
    functions.Name =                                                                                         \
        reinterpret_cast<decltype(functions.Name)>(reinterpret_cast<void*>(GetProcAddress(library, #Name))); \
    if (functions.Name) ++boundCount;
    QD_THEME_FUNCTIONS(QD_BIND)
#undef QD_BIND
    // The theme manager's part: the styles-active flag and the change receiver.
    stylesActive = functions.IsThemeActive && functions.IsThemeActive();
    receiver = std::make_unique<TqdThemeChangedEventReceiver>();
}

void ReleaseThemeLibrary() {
    if (library) {
        // The receiver goes first so that no style change arrives during the teardown, and handles
        // are closed while CloseThemeData is still bound and the library loaded.
        receiver.reset();
        CloseAllThemeHandles();
        notificators.clear();
    }
    // Also forgets the class lists, which CloseAllThemeHandles keeps.
    for (auto& entry : cache) entry = TqdThemeData();
    stylesActive = false;
    functions = TqdThemeFunctions();
    boundCount = 0;
    library.Reset();
}

// Testing a class opens its handle and leaves it cached; the first failure ends the loop. Button
// and Edit, bits 0 and 3, make the mask 9. CachedThemeHandle calls back with an empty mask, which
// tests only the flag and the library, so the recursion ends there.
bool ThemeClassesUsable(TqdThemeClasses AClasses) {
    if (!stylesActive || !library) return false;
    for (int i = 0; i < qdThemeClassCount; ++i)
        if ((AClasses & (1u << i)) && !CachedThemeHandle(static_cast<TqdThemeClass>(i))) return false;
    return true;
}

bool ThemeClassUsable(TqdThemeClass AClass) { return stylesActive && library && CachedThemeHandle(AClass) != nullptr; }

// The cache owns the result, so callers must not close it. A later call with another list closes
// it and opens a new one, so fetch it for each use instead of storing it.
HTHEME CachedThemeHandle(TqdThemeClass AClass, const wchar_t* AClassList) {
    if (!ThemeClassesUsable(0)) return nullptr;
    TqdThemeData& entry = cache[AClass];
    if (entry.Handle) {
        // Without a list, whatever is cached will do, even if it was opened with a special list.
        if (!AClassList || AnsiUpperCase(AClassList) == AnsiUpperCase(entry.ClassList)) return entry.Handle;
        CloseThemeHandle(AClass);
    }
    // The caller's list wins, then the one remembered from before a style change, then the default
    // name.
    String list = AClassList                 ? String(AClassList)
                  : !entry.ClassList.empty() ? entry.ClassList
                                             : kThemeClassNames[AClass];
    HTHEME handle = functions.OpenThemeData(nullptr, list.c_str());
    if (!handle) {
        // Makes the next call without a list fall back to the default name rather than retry the
        // one that failed.
        entry.ClassList.clear();
        return nullptr;
    }
    entry.Handle = handle;
    entry.ClassList = list;
    return handle;
}

HRESULT CloseThemeHandle(TqdThemeClass AClass) {
    if (!ThemeClassesUsable(0)) return 1;
    TqdThemeData& entry = cache[AClass];
    if (!entry.Handle) return 0;
    const HRESULT result = functions.CloseThemeData(entry.Handle);
    // Clears handle and list even if closing failed, so the next open uses the default name unless
    // given a list.
    entry = TqdThemeData();
    return result;
}

// Tests the pointers alone and not stylesActive, so handles are closed even when styles are
// already off.
void CloseAllThemeHandles() {
    for (auto& entry : cache)
        if (entry.Handle) {
            if (functions.CloseThemeData) functions.CloseThemeData(entry.Handle);
            entry.Handle = nullptr;
        }
}

// TqdThemeChangedNotificator

TqdThemeChangedNotificator::TqdThemeChangedNotificator() {
    // Registration happens only here: an object made while the library is not loaded stays off the
    // list, even if binding succeeds later.
    if (library) notificators.push_back(this);
}

TqdThemeChangedNotificator::~TqdThemeChangedNotificator() { std::erase(notificators, this); }

// Forwarders

namespace qd {

HTHEME OpenThemeData(HWND AWnd, LPCWSTR AClassList) { return functions.OpenThemeData(AWnd, AClassList); }
HRESULT CloseThemeData(HTHEME ATheme) { return functions.CloseThemeData(ATheme); }

HRESULT DrawThemeBackground(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* R, const RECT* AClip) {
    return functions.DrawThemeBackground(ATheme, DC, APartId, AStateId, R, AClip);
}

HRESULT DrawThemeBackgroundByRef(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& R, const TRect* AClip) {
    return functions.DrawThemeBackground(ATheme, DC, APartId, AStateId, R.AsRect(), AClip ? AClip->AsRect() : nullptr);
}

HRESULT DrawThemeBackgroundClipped(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& R,
                                   const TRect& AClip) {
    return functions.DrawThemeBackground(ATheme, DC, APartId, AStateId, R.AsRect(), AClip.AsRect());
}

HRESULT DrawThemeText(HTHEME ATheme, HDC DC, int APartId, int AStateId, const String& AText, DWORD AFlags,
                      DWORD AFlags2, const RECT* R) {
    return functions.DrawThemeText(ATheme, DC, APartId, AStateId, AText.c_str(), static_cast<int>(AText.size()), AFlags,
                                   AFlags2, R);
}

HRESULT DrawThemeTextAnsi(HTHEME ATheme, HDC DC, int APartId, int AStateId, const AnsiString& AText, DWORD AFlags,
                          DWORD AFlags2, const RECT* R) {
    return qd::DrawThemeText(ATheme, DC, APartId, AStateId, AnsiToString(AText), AFlags, AFlags2, R);
}

HRESULT GetThemeBackgroundContentRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ABounds,
                                      RECT* AContent) {
    return functions.GetThemeBackgroundContentRect(ATheme, DC, APartId, AStateId, ABounds, AContent);
}

HRESULT GetThemeBackgroundContentRectByRef(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& ABounds,
                                           TRect& AContent) {
    return functions.GetThemeBackgroundContentRect(ATheme, DC, APartId, AStateId, ABounds.AsRect(), AContent.AsRect());
}

HRESULT GetThemePartSize(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* R, THEMESIZE ASizeKind,
                         SIZE* ASize) {
    return functions.GetThemePartSize(ATheme, DC, APartId, AStateId, const_cast<RECT*>(R), ASizeKind, ASize);
}

HRESULT GetThemePartSizeByRef(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& R, THEMESIZE ASizeKind,
                              TSize& ASize) {
    // Guards the reinterpret_cast here and in GetThemePartSizeNoRect, where the call writes a SIZE
    // into the caller's TSize.
    static_assert(sizeof(TSize) == sizeof(SIZE));
    return qd::GetThemePartSize(ATheme, DC, APartId, AStateId, R.AsRect(), ASizeKind, reinterpret_cast<SIZE*>(&ASize));
}

HRESULT GetThemePartSizeNoRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, THEMESIZE ASizeKind, TSize& ASize) {
    return qd::GetThemePartSize(ATheme, DC, APartId, AStateId, nullptr, ASizeKind, reinterpret_cast<SIZE*>(&ASize));
}

HRESULT GetThemeBackgroundRegion(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* R, HRGN* ARegion) {
    return functions.GetThemeBackgroundRegion(ATheme, DC, APartId, AStateId, R, ARegion);
}

HRESULT DrawThemeEdge(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ADest, UINT AEdge, UINT AFlags,
                      RECT* AContent) {
    return functions.DrawThemeEdge(ATheme, DC, APartId, AStateId, ADest, AEdge, AFlags, AContent);
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME ATheme, int APartId, int AStateId) {
    return functions.IsThemeBackgroundPartiallyTransparent(ATheme, APartId, AStateId);
}

HRESULT GetThemeColor(HTHEME ATheme, int APartId, int AStateId, int APropId, COLORREF* AColor) {
    return functions.GetThemeColor(ATheme, APartId, AStateId, APropId, AColor);
}

BOOL IsThemeActive() { return functions.IsThemeActive(); }

HRESULT GetCurrentThemeName(LPWSTR AFileName, int AMaxFileNameChars, LPWSTR AColorName, int AMaxColorChars,
                            LPWSTR ASizeName, int AMaxSizeChars) {
    return functions.GetCurrentThemeName(AFileName, AMaxFileNameChars, AColorName, AMaxColorChars, ASizeName,
                                         AMaxSizeChars);
}

HRESULT DrawThemeParentBackground(HWND AWnd, HDC DC, const TRect* R) {
    HGDIOBJ font = GetCurrentObject(DC, OBJ_FONT);
    // The parent paints into the same DC and may select its own font; the destructor runs once the
    // result has been computed.
    TDCSelection keepFont(DC, font);  // puts the font back after the call
    return functions.DrawThemeParentBackground(AWnd, DC, R ? const_cast<RECT*>(R->AsRect()) : nullptr);
}

}  // namespace qd

// Start-up binds the library; shut-down frees it.
QV_UNIT(
    kUnitControlsFoundation + 1, ControlsThemes, [] { BindThemeLibrary(); }, ReleaseThemeLibrary);
