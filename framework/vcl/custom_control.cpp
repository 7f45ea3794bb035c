// Controls that paint themselves: TCustomControl (own window), TGraphicControl
// (painted by its parent), and the canvas over a control's surface.
#include "framework/vcl/controls.h"

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Control) {
    if (control_ == Control) return;
    FreeHandle();
    control_ = Control;
}

void TControlCanvas::FreeHandle() {
    if (paintDC_) {
        // Tools first, then whatever else the painting changed.
        AttachOwnHandle(nullptr);
        RestoreDC(paintDC_, savedState_);
        paintDC_ = nullptr;
    }
    if (!ownDC_) return;
    AttachOwnHandle(nullptr);
    ReleaseDC(ownWindow_, ownDC_);
    ownDC_ = nullptr;
    ownWindow_ = nullptr;
}

// The painting context is the canvas's own until it is detached, so tools stay
// selected between operations; the context's state is saved and put back whole.
void TControlCanvas::UsePaintContext(HDC DC) {
    FreeHandle();
    if (!DC) return;
    savedState_ = SaveDC(DC);
    paintDC_ = DC;
    AttachOwnHandle(DC);
}

void TControlCanvas::CreateHandle() {
    if (!control_) return;
    HWND wnd = nullptr;
    TPoint offset;
    if (auto* w = dynamic_cast<TWinControl*>(control_)) {
        wnd = w->Handle();
    } else if (control_->Parent()) {
        wnd = control_->Parent()->Handle();
        offset = TPoint(control_->Left(), control_->Top());
    }
    if (!wnd) return;
    HDC dc = GetDCEx(wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (!dc) return;
    if (offset.X || offset.Y) {
        SetViewportOrgEx(dc, offset.X, offset.Y, nullptr);
        IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
    }
    ownDC_ = dc;
    ownWindow_ = wnd;
    AttachOwnHandle(dc);
}

// --- TCustomControl ----------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() { canvas_->FreeHandle(); }

void TCustomControl::PaintWindow(HDC DC) {
    TPaintContextScope scope(*canvas_, DC);
    controlState_ += csCustomPaint;
    try {
        Paint();
    } catch (...) {
        controlState_ -= csCustomPaint;
        throw;
    }
    controlState_ -= csCustomPaint;
}

// --- TGraphicControl ---------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() { canvas_->FreeHandle(); }

void TGraphicControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        WMPaint(Crack<TWMPaint>(Message));
        return;
    }
    TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TWMPaint& Message) {
    if (!Message.DC) return;
    TPaintContextScope scope(*canvas_, Message.DC);
    Paint();
}
