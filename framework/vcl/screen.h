// The screen: its size, monitors and work areas, the forms and data modules that
// exist, the active form and control, the cursor list and screen cursor, the
// system fonts; and the mouse.
#pragma once

#include "framework/rtl/win32.h"

#include <map>
#include <memory>
#include <vector>

#include "framework/rtl/string_lists.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/gdi_handles.h"

class TCustomForm;
class TDataModule;

class TMonitor : public TObject {
    QV_CLASS(TMonitor, TObject)
public:
    explicit TMonitor(HMONITOR Handle) : handle_(Handle) {}
    HMONITOR Handle() const { return handle_; }
    TRect BoundsRect() const;
    TRect WorkareaRect() const;
    bool Primary() const;
    Integer Left() const { return BoundsRect().Left; }
    Integer Top() const { return BoundsRect().Top; }
    Integer Width() const { return BoundsRect().Width(); }
    Integer Height() const { return BoundsRect().Height(); }

private:
    HMONITOR handle_;
};

class TScreen : public TComponent {
    QV_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    Integer Width() const { return GetSystemMetrics(SM_CXSCREEN); }
    Integer Height() const { return GetSystemMetrics(SM_CYSCREEN); }
    Integer DesktopLeft() const { return GetSystemMetrics(SM_XVIRTUALSCREEN); }
    Integer DesktopTop() const { return GetSystemMetrics(SM_YVIRTUALSCREEN); }
    Integer DesktopWidth() const { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }
    Integer DesktopHeight() const { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }
    TRect WorkAreaRect() const;  // of the primary monitor
    int MonitorCount();
    TMonitor* Monitors(int Index);
    TMonitor* MonitorFromPoint(const TPoint& Point);
    TMonitor* MonitorFromWindow(HWND Wnd);
    Integer PixelsPerInch() const { return pixelsPerInch_; }

    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int Index) const { return forms_.at(Index); }
    int DataModuleCount() const { return static_cast<int>(dataModules_.size()); }
    TDataModule* DataModules(int Index) const { return dataModules_.at(Index); }
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const { return activeControl_; }

    // Cursors by number: the built-in ones (crArrow ...) and those registered
    // with SetCursors. An unknown number gives the arrow.
    HCURSOR Cursors(TCursor Index);
    void SetCursors(TCursor Index, HCURSOR Handle);
    // Registers the cursor resource Name of Instance under Index, loaded when
    // Cursors first asks for it; SetCursors on Index replaces it. Raises
    // EResNotFound at once when the module has no such cursor.
    void SetCursorResource(TCursor Index, HINSTANCE Instance, const wchar_t* Name);
    // A cursor for the whole screen (crDefault: each control's own).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value);

    TFont* MenuFont() const { return menuFont_.get(); }
    TFont* IconFont() const { return iconFont_.get(); }
    TFont* HintFont() const { return hintFont_.get(); }
    // Font families installed, sorted.
    TStrings* Fonts();
    // Reads the system fonts again (after a settings change).
    void ResetFonts();

    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;

private:
    friend class TApplication;
    friend class TCustomForm;
    friend class TDataModule;
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void AddDataModule(TDataModule* Module);
    void RemoveDataModule(TDataModule* Module);
    void SetActiveForm(TCustomForm* Form);
    void SetActiveControl(TWinControl* Control);

    std::vector<TCustomForm*> forms_;
    std::vector<TDataModule*> dataModules_;
    std::vector<std::unique_ptr<TMonitor>> monitors_;
    TCustomForm* activeForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    std::map<TCursor, TCursorHandle> cursors_;
    struct TCursorResource {
        HINSTANCE instance;
        String name;
    };
    std::map<TCursor, TCursorResource> cursorResources_;  // not loaded yet
    TCursor cursor_ = crDefault;
    std::unique_ptr<TFont> menuFont_;
    std::unique_ptr<TFont> iconFont_;
    std::unique_ptr<TFont> hintFont_;
    std::unique_ptr<TStringList> fonts_;
    Integer pixelsPerInch_ = 96;
};

class TMouse {
public:
    HWND Capture() const { return GetCapture(); }
    void SetCapture(HWND Wnd);
    TPoint CursorPos() const;
    void SetCursorPos(const TPoint& Pos);
    // How far the mouse moves with a button down before a drag starts.
    Integer DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(Integer Value) { dragThreshold_ = Value; }
    bool MousePresent() const { return GetSystemMetrics(SM_MOUSEPRESENT) != 0; }
    bool WheelPresent() const { return GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0; }
    Integer WheelScrollLines() const;

private:
    Integer dragThreshold_ = 5;
};

extern TScreen* Screen;
extern TMouse* Mouse;
