// Controls that paint themselves: TCustomControl (own window), TGraphicControl
// (painted by its parent), and the canvas over a control's surface.
#include "framework/vcl/controls.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TCustomControl) {}

QV_DEFINE_CLASS(TGraphicControl) {}

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Control) {
    if (control_ == Control) return;
    // The held DC belongs to the old control's surface, so it must go before the switch; the next
    // CreateHandle then works from the new control.
    FreeHandle();
    control_ = Control;
}

// Acts only on a DC that CreateHandle took, so a repeated call does nothing. The canvas lets go of
// the handle before the DC itself is released.
void TControlCanvas::FreeHandle() {
    if (!ownDC_) return;
    DetachHandle();
    ownDC_.Reset();
}

void TControlCanvas::CreateHandle() {
    if (!control_) return;
    HWND wnd = nullptr;
    TPoint offset;
    // A windowed control draws on its own window; any other control borrows its parent's.
    if (auto* w = dynamic_cast<TWinControl*>(control_)) {
        wnd = w->Handle();
    } else if (control_->Parent()) {
        wnd = control_->Parent()->Handle();
        offset = TPoint(control_->Left(), control_->Top());
    }
    if (!wnd) return;
    HDC dc = GetDCEx(wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (!dc) return;
    // With Left 10 and Top 20, canvas point (0, 0) lands on (10, 20) of the parent. The origin
    // moves first because the clip rectangle is given in the shifted coordinates.
    if (offset.X || offset.Y) {
        SetViewportOrgEx(dc, offset.X, offset.Y, nullptr);
        IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
    }
    ownDC_ = TWindowDC(wnd, dc);
    AttachOwnHandle(dc);
}

// --- TCustomControl ----------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() { canvas_->FreeHandle(); }

void TCustomControl::PaintWindow(HDC DC) {
    TCanvasContextScope scope(*canvas_, DC);
    controlState_ += csCustomPaint;
    // Clears the flag even when Paint throws, and does so before the canvas scope ends, as locals
    // are destroyed in reverse order.
    TScopeExit endPaint([this] { controlState_ -= csCustomPaint; });
    Paint();
}

// --- TGraphicControl ---------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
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
    // A graphic control has no window of its own to begin painting on, so it draws only on a DC
    // that comes with the message.
    if (!Message.DC) return;
    TCanvasContextScope scope(*canvas_, Message.DC);
    Paint();
}
