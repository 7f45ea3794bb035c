// Owning GDI and user-interface handles: objects, device contexts (made ones
// and ones taken from a window), icons, image lists, and a selection into a
// device context that puts the old object back when the scope ends.
#pragma once

#include "framework/rtl/win32.h"

#include <commctrl.h>

#include "framework/rtl/handles.h"

// A pen, brush, font, bitmap or region: freed with DeleteObject.
template <class H = HGDIOBJ>
using TGdiObject = TOwnedHandle<H, &DeleteObject>;

// A device context made by CreateCompatibleDC or CreateDC: freed with DeleteDC.
using TOwnedDC = TOwnedHandle<HDC, &DeleteDC>;

// A memory context that measures text and fonts as the screen's context does,
// without the display work a context on the screen costs for each font put in it.
inline TOwnedDC MeasuringDC() { return TOwnedDC(CreateCompatibleDC(nullptr)); }

using TIconHandle = TOwnedHandle<HICON, &DestroyIcon>;
using TCursorHandle = TOwnedHandle<HCURSOR, &DestroyCursor>;
using TEnhMetafileHandle = TOwnedHandle<HENHMETAFILE, &DeleteEnhMetaFile>;
using TMenuHandle = TOwnedHandle<HMENU, &DestroyMenu>;
using TImageListHandle = TOwnedHandle<HIMAGELIST, &ImageList_Destroy>;

// A window's device context (GetDC, GetDCEx, GetWindowDC): given back with
// ReleaseDC. A null window is the screen's.
class TWindowDC {
public:
    TWindowDC() = default;
    explicit TWindowDC(HWND wnd) : wnd_(wnd), dc_(GetDC(wnd)) {}
    // Takes a context already got from wnd.
    TWindowDC(HWND wnd, HDC dc) : wnd_(wnd), dc_(dc) {}
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    TWindowDC(TWindowDC&& other) noexcept
        : wnd_(std::exchange(other.wnd_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
    TWindowDC& operator=(TWindowDC&& other) noexcept {
        if (this != &other) {
            Reset();
            wnd_ = std::exchange(other.wnd_, nullptr);
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    ~TWindowDC() { Reset(); }

    HDC Get() const { return dc_; }
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    HWND Window() const { return wnd_; }
    void Reset() {
        if (dc_) ReleaseDC(wnd_, dc_);
        dc_ = nullptr;
        wnd_ = nullptr;
    }

private:
    HWND wnd_ = nullptr;
    HDC dc_ = nullptr;
};

// Selects an object into a device context for the scope's life; the object it
// replaced goes back on exit. Null objects select nothing.
class [[nodiscard]] TDCSelection {
public:
    TDCSelection(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    TDCSelection(const TDCSelection&) = delete;
    TDCSelection& operator=(const TDCSelection&) = delete;
    ~TDCSelection() {
        if (old_) SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A memory context compatible with the screen, holding a bitmap while it lives.
class TMemoryDC {
public:
    explicit TMemoryDC(HBITMAP bitmap = nullptr) : dc_(CreateCompatibleDC(nullptr)), selection_(dc_, bitmap) {}
    operator HDC() const { return dc_; }
    HDC Get() const { return dc_; }
    explicit operator bool() const { return static_cast<bool>(dc_); }

private:
    TOwnedDC dc_;
    TDCSelection selection_;
};

// What GetIconInfo tells of an icon or cursor; the mask and colour bitmaps it
// makes are freed with this.
class TIconInfo {
public:
    explicit TIconInfo(HICON icon) {
        if (!icon || !GetIconInfo(icon, &info_)) return;
        mask_.Reset(info_.hbmMask);
        color_.Reset(info_.hbmColor);
        valid_ = true;
    }
    explicit operator bool() const { return valid_; }
    const ICONINFO* operator->() const { return &info_; }

private:
    ICONINFO info_{};
    TGdiObject<HBITMAP> mask_;
    TGdiObject<HBITMAP> color_;
    bool valid_ = false;
};
