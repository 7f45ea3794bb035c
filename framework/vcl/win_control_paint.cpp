// TWinControl: painting its window, its windowless children and into a given context.
#include "framework/vcl/controls.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"

// --- Painting ----------------------------------------------------------------

void TWinControl::Invalidate() {
    // An opaque control covers its own area, so no erase is requested for it; any other gets its
    // background erased with the next paint. Without a window nothing happens, and none is
    // created.
    if (handle_) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

// The order matters: UpdateWindow sends WM_PAINT at once, but only for a non-empty update region,
// so the area has to be invalidated first.
void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// With double buffering one paint enters here twice. The message from Windows has no DC, so the
// first pass prepares a memory DC and performs WM_PAINT again with it; the second pass has a DC,
// skips this branch and does the drawing.
void TWinControl::WMPaint(TWMPaint& Message) {
    if (!Message.DC && doubleBuffered_ && handle_) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle_, &ps);
        // Declared before the bitmap and the memory DC, so EndPaint runs after their destructors,
        // and also when painting throws.
        TScopeExit endPaint([&] { EndPaint(handle_, &ps); });
        RECT client;
        ::GetClientRect(handle_, &client);
        // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible
        // with it would lose the colours.
        TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
        TOwnedDC memory(CreateCompatibleDC(dc));
        TDCSelection selection(memory, bitmap);
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.Get()), reinterpret_cast<LPARAM>(memory.Get()));
        TMessage paint;
        paint.Msg = WM_PAINT;
        paint.WParam = reinterpret_cast<WPARAM>(memory.Get());
        Perform(paint);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        return;
    }
    // Custom controls and forms paint themselves (Paint, OnPaint); other
    // windows leave it to their class unless windowless children need it.
    const bool paintsItself =
        dynamic_cast<TCustomControl*>(this) != nullptr || dynamic_cast<TCustomForm*>(this) != nullptr;
    bool graphicChildren = false;
    for (TControl* c : controls_)
        if (!dynamic_cast<TWinControl*>(c)) graphicChildren = true;
    if (paintsItself || graphicChildren)
        PaintHandler(Message);
    else
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMPrintClient(TWMPaint& Message) {
    // A control that paints itself paints into the given context as on WM_PAINT;
    // a window of a native class prints itself.
    const bool paintsItself =
        dynamic_cast<TCustomControl*>(this) != nullptr || dynamic_cast<TCustomForm*>(this) != nullptr;
    if (paintsItself && Message.DC) {
        PaintHandler(Message);
        Message.Result = 0;
    } else {
        DefaultHandler(reinterpret_cast<TMessage&>(Message));
    }
}

void TWinControl::PaintHandler(TWMPaint& Message) {
    PAINTSTRUCT ps{};
    HDC dc = Message.DC;
    if (!dc) dc = BeginPaint(handle_, &ps);
    // The handle and the choice are copied now, so EndPaint matches this BeginPaint even if
    // painting changes handle_ or Message.DC.
    TScopeExit endPaint([&, wnd = handle_, began = Message.DC == nullptr] {
        if (began) EndPaint(wnd, &ps);
    });
    // Opaque windowless children cover their part: the window leaves it out.
    const int saved = SaveDC(dc);
    for (TControl* c : controls_) {
        if (dynamic_cast<TWinControl*>(c) || !c->Visible() || !c->ControlStyle().Contains(csOpaque)) continue;
        const TRect r = c->BoundsRect();
        ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
    PaintWindow(dc);
    // The areas cut out above must be back in the clip region before PaintControls draws the
    // children in them.
    RestoreDC(dc, saved);
    PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
    TMessage message;
    message.Msg = WM_PAINT;
    message.WParam = reinterpret_cast<WPARAM>(DC);
    DefaultHandler(message);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto it = controls_.begin();
    // A First that is not in the list leaves the iterator at the end, so nothing is drawn.
    if (First) it = std::find(controls_.begin(), controls_.end(), First);
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c)) continue;
        if (!c->Visible() && !c->ComponentState().Contains(csDesigning)) continue;
        const TRect r = c->BoundsRect();
        if (!RectVisible(DC, r.AsRect())) continue;
        const int saved = SaveDC(DC);
        POINT origin;
        GetViewportOrgEx(DC, &origin);
        // The child draws from its own (0, 0). The shift is added to the present origin because
        // the DC may be moved already: at origin 100 a child with Left 10 starts at 110.
        SetViewportOrgEx(DC, origin.x + r.Left, origin.y + r.Top, nullptr);
        IntersectClipRect(DC, 0, 0, r.Width(), r.Height());
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, saved);
    }
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    const auto& raw = reinterpret_cast<const TMessage&>(Message);
    // With double buffering only the erase into the buffer (wParam == lParam) paints.
    if (doubleBuffered_ && raw.WParam != static_cast<WPARAM>(raw.LParam)) {
        // The erase sent by BeginPaint has lParam 0 and ends here; the 1 reports it as done, so no
        // bare background flashes up before the buffer is copied.
        Message.Result = 1;
        return;
    }
    RECT clip;
    GetClipBox(Message.DC, &clip);
    FillRect(Message.DC, &clip, brush_->Handle());
    Message.Result = 1;
}

void TWinControl::PaintTo(HDC DC, Integer X, Integer Y) {
    HandleNeeded();
    const int saved = SaveDC(DC);
    POINT origin;
    GetViewportOrgEx(DC, &origin);
    SetViewportOrgEx(DC, origin.x + X, origin.y + Y, nullptr);
    const TRect client = GetClientRect();
    IntersectClipRect(DC, 0, 0, client.Right, client.Bottom);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    TMessage paint;
    paint.Msg = WM_PAINT;
    paint.WParam = reinterpret_cast<WPARAM>(DC);
    {
        // If painting throws, the caller's DC gets its state back here. Otherwise the shifted
        // origin and the clip stay for the child windows, and the last line restores them.
        TScopeExit restoreDC([&] { RestoreDC(DC, saved); });
        const bool buffered = doubleBuffered_;
        // While the flag is off, WMEraseBkgnd fills whatever its parameters are; the guard below
        // puts the flag back.
        doubleBuffered_ = false;
        {
            TScopeExit restoreBuffering([&] { doubleBuffered_ = buffered; });
            Perform(paint);
        }
        restoreDC.Dismiss();  // the children paint into the same state
    }
    for (TControl* c : controls_) {
        auto* w = dynamic_cast<TWinControl*>(c);
        // Left and Top count from this control's shifted origin, so nested children add up. A
        // hidden child leaves out its whole subtree.
        if (w && w->Visible()) w->PaintTo(DC, w->Left(), w->Top());
    }
    RestoreDC(DC, saved);
}
