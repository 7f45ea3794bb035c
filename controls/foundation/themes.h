// Access to the platform's visual styles. The visual-style library is loaded at
// start-up and its functions bound by name, so the program also runs where it is
// missing; everything here is then inert and the painters of each Kind draw.
// One theme handle is cached per theme class, opened at first use and closed when
// the user switches the visual style.
#pragma once

#include "framework/rtl/win32.h"

#include <uxtheme.h>

#include "framework/rtl/codepage.h"
#include "framework/rtl/events.h"
#include "framework/rtl/object.h"
#include "framework/vcl/geometry.h"

// Theme classes by index; a set of them is a 24-bit mask, bit i for class i.
enum TqdThemeClass {
    totButton,
    totClock,
    totComboBox,
    totEdit,
    totExplorerBar,
    totHeader,
    totListView,
    totMenu,
    totPage,
    totProgress,
    totRebar,
    totScrollBar,
    totSpin,
    totStartPanel,
    totStatus,
    totTab,
    totTaskBand,
    totTaskBar,
    totToolBar,
    totToolTip,
    totTrackBar,
    totTrayNotify,
    totTreeView,
    totWindow
};
constexpr int qdThemeClassCount = 24;
using TqdThemeClasses = unsigned;
constexpr TqdThemeClasses qdThemeClassBit(TqdThemeClass AClass) { return 1u << AClass; }
// The class name OpenThemeData is given by default.
const wchar_t* ThemeClassName(TqdThemeClass AClass);

// The names bound from the library, in binding order.
// clang-format off
#define QD_THEME_FUNCTIONS(X) \
    X(CloseThemeData) \
    X(DrawThemeBackground) \
    X(DrawThemeEdge) \
    X(DrawThemeIcon) \
    X(DrawThemeParentBackground) \
    X(DrawThemeText) \
    X(EnableThemeDialogTexture) \
    X(GetCurrentThemeName) \
    X(GetThemeAppProperties) \
    X(GetThemeBackgroundContentRect) \
    X(GetThemeBackgroundRegion) \
    X(GetThemeBackgroundExtent) \
    X(GetThemeBool) \
    X(GetThemeColor) \
    X(GetThemeDocumentationProperty) \
    X(GetThemeEnumValue) \
    X(GetThemeFilename) \
    X(GetThemeFont) \
    X(GetThemeInt) \
    X(GetThemeIntList) \
    X(GetThemeMargins) \
    X(GetThemeMetric) \
    X(GetThemePartSize) \
    X(GetThemePosition) \
    X(GetThemePropertyOrigin) \
    X(GetThemeRect) \
    X(GetThemeString) \
    X(GetThemeSysBool) \
    X(GetThemeSysColor) \
    X(GetThemeSysColorBrush) \
    X(GetThemeSysFont) \
    X(GetThemeSysInt) \
    X(GetThemeSysSize) \
    X(GetThemeSysString) \
    X(GetThemeTextExtent) \
    X(GetThemeTextMetrics) \
    X(GetWindowTheme) \
    X(HitTestThemeBackground) \
    X(IsAppThemed) \
    X(IsThemeActive) \
    X(IsThemePartDefined) \
    X(IsThemeBackgroundPartiallyTransparent) \
    X(IsThemeDialogTextureEnabled) \
    X(OpenThemeData) \
    X(SetThemeAppProperties) \
    X(SetWindowTheme)
// clang-format on

// One pointer per bound name; nil when the library or the name is missing.
struct TqdThemeFunctions {
#define QD_THEME_POINTER(Name) decltype(&::Name) Name = nullptr;
    QD_THEME_FUNCTIONS(QD_THEME_POINTER)
#undef QD_THEME_POINTER
};
const TqdThemeFunctions& ThemeFunctions();
// How many names were bound.
int BoundThemeFunctionCount();

// Loads the library (on Windows XP or later) and binds the names; what start-up
// runs. A library that does not load leaves everything inert.
void BindThemeLibrary(const wchar_t* ALibraryName = L"UxTheme.dll");
// Closes every cached handle and frees the library; what shut-down runs.
void ReleaseThemeLibrary();
bool IsThemeLibraryLoaded();
bool IsWinXPOrLater();

// The library's forwarders, under the platform's names in a namespace of their
// own. They do not check their pointers: callers test ThemeClassUsable or
// ThemeClassesUsable first.
namespace qd {
HTHEME OpenThemeData(HWND AWnd, LPCWSTR AClassList);
HRESULT CloseThemeData(HTHEME ATheme);
HRESULT DrawThemeBackground(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* R, const RECT* AClip);
HRESULT DrawThemeBackgroundByRef(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& R,
                                 const TRect* AClip = nullptr);
HRESULT DrawThemeBackgroundClipped(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& R,
                                   const TRect& AClip);
HRESULT DrawThemeText(HTHEME ATheme, HDC DC, int APartId, int AStateId, const String& AText, DWORD AFlags,
                      DWORD AFlags2, const RECT* R);
// An 8-bit text in the system code page.
HRESULT DrawThemeTextAnsi(HTHEME ATheme, HDC DC, int APartId, int AStateId, const AnsiString& AText, DWORD AFlags,
                          DWORD AFlags2, const RECT* R);
HRESULT GetThemeBackgroundContentRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ABounds,
                                      RECT* AContent);
HRESULT GetThemeBackgroundContentRectByRef(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& ABounds,
                                           TRect& AContent);
HRESULT GetThemePartSize(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* R, THEMESIZE ASizeKind,
                         SIZE* ASize);
HRESULT GetThemePartSizeByRef(HTHEME ATheme, HDC DC, int APartId, int AStateId, const TRect& R, THEMESIZE ASizeKind,
                              TSize& ASize);
HRESULT GetThemePartSizeNoRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, THEMESIZE ASizeKind, TSize& ASize);
HRESULT GetThemeBackgroundRegion(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* R, HRGN* ARegion);
HRESULT DrawThemeEdge(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ADest, UINT AEdge, UINT AFlags,
                      RECT* AContent);
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME ATheme, int APartId, int AStateId);
HRESULT GetThemeColor(HTHEME ATheme, int APartId, int AStateId, int APropId, COLORREF* AColor);
BOOL IsThemeActive();
HRESULT GetCurrentThemeName(LPWSTR AFileName, int AMaxFileNameChars, LPWSTR AColorName, int AMaxColorChars,
                            LPWSTR ASizeName, int AMaxSizeChars);
// Draws the parent's background under AWnd; the font selected in DC stays.
HRESULT DrawThemeParentBackground(HWND AWnd, HDC DC, const TRect* R);
}  // namespace qd

// Visual styles are active and the library loaded, and every class of the mask
// has an openable theme handle (an empty mask opens nothing).
bool ThemeClassesUsable(TqdThemeClasses AClasses);
bool ThemeClassUsable(TqdThemeClass AClass);
// The cached handle of the class; with AClassList, one opened with that list
// (case ignored). 0 when styles are not usable or opening fails.
HTHEME CachedThemeHandle(TqdThemeClass AClass, const wchar_t* AClassList = nullptr);
// 1 when styles are not usable, 0 when nothing was cached, else CloseThemeData's answer.
HRESULT CloseThemeHandle(TqdThemeClass AClass);
// Closes every cached handle; the class lists they were opened with stay.
void CloseAllThemeHandles();

// Told after every visual-style change (while the library is loaded).
class TqdThemeChangedNotificator : public TObject {
    QV_CLASS(TqdThemeChangedNotificator, TObject)
public:
    TqdThemeChangedNotificator();
    ~TqdThemeChangedNotificator() override;

    TNotifyEvent OnThemeChanged;
};

// The hidden window that receives WM_THEMECHANGED (nullptr while the library is
// not loaded).
HWND ThemeChangedEventReceiverWindow();
