// TScreen and TMouse.
#include "framework/vcl/screen.h"

#include <algorithm>
#include <utility>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"

QV_DEFINE_CLASS(TScreen) {}

QV_DEFINE_CLASS(TMonitor) {}

TScreen* Screen = nullptr;
TMouse* Mouse = nullptr;

// --- TMonitor ----------------------------------------------------------------

namespace {

// The system requires cbSize to be filled in before the call. The rest starts at zero, so a failed
// query yields empty rectangles.
MONITORINFO InfoOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    return info;
}

TRect ToRect(const RECT& r) { return TRect(r.left, r.top, r.right, r.bottom); }

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    try {
        reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    } catch (...) {
        // An exception must not pass through the system's enumeration code, so it is dealt with
        // here and FALSE ends the enumeration.
        HandleCallbackException();
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Asks the system on each call instead of caching, so a changed resolution or taskbar shows up at
// once.
TRect TMonitor::BoundsRect() const { return ToRect(InfoOf(handle_).rcMonitor); }
TRect TMonitor::WorkareaRect() const { return ToRect(InfoOf(handle_).rcWork); }
bool TMonitor::Primary() const { return (InfoOf(handle_).dwFlags & MONITORINFOF_PRIMARY) != 0; }

// --- TScreen -----------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    pixelsPerInch_ = GetDeviceCaps(TWindowDC(nullptr), LOGPIXELSY);
    ResetFonts();
}

TScreen::~TScreen() = default;

TRect TScreen::WorkAreaRect() const {
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return ToRect(r);
}

// Enumerates the monitors anew on each call, so it refreshes the list as well as counting it.
int TScreen::MonitorCount() {
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&handles));
    // Monitors still attached keep their objects, so that pointers handed out
    // before stay valid.
    std::vector<std::unique_ptr<TMonitor>> current;
    for (HMONITOR h : handles) {
        // The test for null is needed because entries already carried over have been moved from
        // and are empty.
        const auto kept = std::find_if(monitors_.begin(), monitors_.end(),
                                       [&](const std::unique_ptr<TMonitor>& m) { return m && m->Handle() == h; });
        current.push_back(kept != monitors_.end() ? std::move(*kept) : std::make_unique<TMonitor>(h));
    }
    // The objects of monitors no longer attached are freed here, so pointers to those end with
    // this call.
    monitors_ = std::move(current);
    return static_cast<int>(monitors_.size());
}

TMonitor* TScreen::Monitors(int Index) {
    // Uses the list from the last enumeration and fetches one only if there is none, so a loop
    // over the indexes does not enumerate each time.
    if (monitors_.empty()) MonitorCount();
    if (Index < 0 || Index >= static_cast<int>(monitors_.size())) throw EListError(L"List index out of bounds");
    return monitors_[Index].get();
}

TMonitor* TScreen::MonitorFromPoint(const TPoint& Point) {
    HMONITOR h = ::MonitorFromPoint(POINT{Point.X, Point.Y}, MONITOR_DEFAULTTONEAREST);
    // Refreshes the list first, so a monitor attached since the last call can be found. If the
    // handle still has no match, the first monitor stands in, or nullptr when there are none.
    const int count = MonitorCount();
    for (int i = 0; i < count; ++i)
        if (monitors_[i]->Handle() == h) return monitors_[i].get();
    return count ? monitors_[0].get() : nullptr;
}

TMonitor* TScreen::MonitorFromWindow(HWND Wnd) {
    HMONITOR h = ::MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST);
    const int count = MonitorCount();
    for (int i = 0; i < count; ++i)
        if (monitors_[i]->Handle() == h) return monitors_[i].get();
    return count ? monitors_[0].get() : nullptr;
}

void TScreen::AddForm(TCustomForm* Form) { forms_.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
    // The form leaves the list before the active form and control are reset, so the handlers of
    // those changes no longer find it there.
    forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
    if (activeForm_ == Form) SetActiveForm(nullptr);
    if (activeControl_ && GetParentForm(activeControl_) == Form) SetActiveControl(nullptr);
}

void TScreen::AddDataModule(TDataModule* Module) { dataModules_.push_back(Module); }

void TScreen::RemoveDataModule(TDataModule* Module) {
    dataModules_.erase(std::remove(dataModules_.begin(), dataModules_.end(), Module), dataModules_.end());
}

void TScreen::SetActiveForm(TCustomForm* Form) {
    if (activeForm_ == Form) return;
    activeForm_ = Form;
    // The active form goes first in the list, as the z-order of forms has it.
    if (Form) {
        auto it = std::find(forms_.begin(), forms_.end(), Form);
        // Moves the form to the front and keeps the order of the rest: with A, B, C, activating C
        // gives C, A, B.
        if (it != forms_.end()) std::rotate(forms_.begin(), it, it + 1);
    }
    // Raised last, when the active form and the list already agree.
    if (OnActiveFormChange.Assigned()) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* Control) {
    if (activeControl_ == Control) return;
    activeControl_ = Control;
    if (OnActiveControlChange.Assigned()) OnActiveControlChange(this);
}

// Looks in three places in turn: a resource registered but not yet loaded, a cursor already held
// for the index, then the system's own shapes. An index known to none of them gets the arrow.
HCURSOR TScreen::Cursors(TCursor Index) {
    if (auto pending = cursorResources_.find(Index); pending != cursorResources_.end()) {
        // Taken off the waiting list before it is loaded, so one registration leads to one load,
        // at the first use.
        const TCursorResource resource = std::move(pending->second);
        cursorResources_.erase(pending);
        cursors_[Index].Reset(LoadCursorResource(resource.instance, resource.name));
    }
    if (auto it = cursors_.find(Index); it != cursors_.end()) return it->second;
    const wchar_t* id = IDC_ARROW;
    switch (Index) {
    // A null cursor shows no pointer at all, unlike the arrow that unknown indexes get.
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: id = IDC_WAIT; break;
    case crNoDrop:
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: break;
    }
    // System cursors are shared and must not be destroyed, so the handle is returned without being
    // kept in cursors_.
    return LoadCursorW(nullptr, id);
}

void TScreen::SetCursorResource(TCursor Index, HINSTANCE Instance, const wchar_t* Name) {
    // Checked now, so a wrong name is reported where it is registered and not later when the
    // cursor is first shown. The loading itself waits for Cursors.
    if (!FindResourceW(Instance, Name, RT_GROUP_CURSOR))
        throw EResNotFound(L"Resource " + String(Name) + L" not found");
    cursors_.erase(Index);
    cursorResources_[Index] = {Instance, String(Name)};
}

void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
    // A waiting resource has to go, since Cursors would load it over the handle set here.
    cursorResources_.erase(Index);
    if (auto it = cursors_.find(Index); it != cursors_.end()) {
        // A null handle removes the entry, and the index falls back to the system's shape. Setting
        // the handle already held changes nothing.
        if (!Handle)
            cursors_.erase(it);
        else if (it->second != Handle)
            it->second.Reset(Handle);
        return;
    }
    if (Handle) cursors_[Index].Reset(Handle);
}

void TScreen::SetCursor(TCursor Value) {
    if (cursor_ == Value) return;
    cursor_ = Value;
    POINT p;
    if (Value == crDefault) {
        // Let the window under the mouse choose again.
        if (GetCursorPos(&p)) {
            HWND wnd = WindowFromPoint(p);
            DWORD process = 0;
            GetWindowThreadProcessId(wnd, &process);
            // The message goes only to windows of this process. WM_SETCURSOR expects the hit-test
            // code in the low word, so the window is asked for that first.
            if (wnd && process == GetCurrentProcessId())
                SendMessageW(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd),
                             MAKELPARAM(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), WM_MOUSEMOVE));
        }
    } else {
        ::SetCursor(Cursors(Value));
    }
}

void TScreen::ResetFonts() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    menuFont_ = std::make_unique<TFont>();
    hintFont_ = std::make_unique<TFont>();
    iconFont_ = std::make_unique<TFont>();
    // If the query fails, the fonts stay as TFont creates them.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        menuFont_->SetHandle(CreateFontIndirectW(&metrics.lfMenuFont));
        // The system uses its status font for tooltips too, hence its use for hints.
        hintFont_->SetHandle(CreateFontIndirectW(&metrics.lfStatusFont));
    }
    LOGFONTW icon{};
    if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(icon), &icon, 0))
        iconFont_->SetHandle(CreateFontIndirectW(&icon));
}

namespace {

int CALLBACK CollectFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
    try {
        auto* list = reinterpret_cast<TStringList*>(data);
        const String name = font->lfFaceName;
        // Names starting with @ are the variants for vertical writing. A family is reported once
        // for each character set it supports, so names already in the list are skipped.
        if (!name.empty() && name[0] != L'@' && list->IndexOf(name) < 0) list->Add(name);
    } catch (...) {
        HandleCallbackException();
        return 0;
    }
    return 1;
}

}  // namespace

// The list is built at the first call and then kept, so fonts installed later do not appear in it.
TStrings* TScreen::Fonts() {
    if (!fonts_) {
        fonts_ = std::make_unique<TStringList>();
        LOGFONTW filter{};
        // With this character set and an empty face name the system goes through the families of
        // all character sets.
        filter.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(TWindowDC(nullptr), &filter, &CollectFontFamily, reinterpret_cast<LPARAM>(fonts_.get()), 0);
        // Sorted once after filling, since the callback adds names in the order the system reports
        // them.
        fonts_->Sort();
    }
    return fonts_.get();
}

// --- TMouse ------------------------------------------------------------------

void TMouse::SetCapture(HWND Wnd) {
    // A null window means letting go of the capture.
    if (Wnd)
        ::SetCapture(Wnd);
    else
        ReleaseCapture();
}

TPoint TMouse::CursorPos() const {
    // Starts at zero, so a failed query gives the point (0, 0).
    POINT p{};
    GetCursorPos(&p);
    return TPoint(p.x, p.y);
}

void TMouse::SetCursorPos(const TPoint& Pos) { ::SetCursorPos(Pos.X, Pos.Y); }

Integer TMouse::WheelScrollLines() const {
    // Three lines remain if the query fails. The system's setting for scrolling a page at a time
    // is the largest UINT, which becomes -1 in the result, so callers have to expect a negative
    // value.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return static_cast<Integer>(lines);
}
