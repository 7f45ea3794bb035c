// TqxPopupWindow: fitting, placing, framing, activation and closing.
#include "controls/foundation/popup_window.h"

#include <algorithm>

#include "controls/foundation/timers.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/screen.h"

// Places a popup form beside an owner rectangle, draws its frame and hides it when it loses
// activation. Popup runs the sequence: take over the font, fit the window around its children,
// work out the position from the resulting size, then show. The position comes from a free
// function that gets the work area through a callback, so its geometry does not depend on the
// monitor functions. Frame width, drawing, position and closing are virtual, and the steps call
// each other through them, so an override affects the whole sequence.
QV_DEFINE_CLASS(TqxPopupWindow) {
    // A popup starts borderless, on top and on the desktop's monitors: those are
    // its defaults, so a form that sets the form's own defaults keeps them.
    c.Publish(L"BorderStyle").Default(bsNone);
    c.Publish(L"DefaultMonitor").Default(dmDesktop);
    c.Publish(L"FormStyle").Default(fsStayOnTop);
}

// --- Placement ---------------------------------------------------------------

void GetMonitorWorkArea(const TPoint& P, TRect& R) {
    using TMonitorFromPoint = HMONITOR(WINAPI*)(POINT, DWORD);
    using TGetMonitorInfo = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
    TMonitorFromPoint monitorFromPoint = nullptr;
    TGetMonitorInfo getMonitorInfo = nullptr;
    // If the library or either function is missing, control falls through to the desktop work area
    // below.
    if (HMODULE library = MonitorFunctionsLibrary()) {
        monitorFromPoint =
            reinterpret_cast<TMonitorFromPoint>(reinterpret_cast<void*>(GetProcAddress(library, "MonitorFromPoint")));
        // The ANSI entry point serves here because a plain MONITORINFO contains no text.
        getMonitorInfo =
            reinterpret_cast<TGetMonitorInfo>(reinterpret_cast<void*>(GetProcAddress(library, "GetMonitorInfoA")));
    }
    if (monitorFromPoint && getMonitorInfo) {
        MONITORINFO info{};
        // Must be set before the call; GetMonitorInfo uses it to tell which structure it was
        // given.
        info.cbSize = sizeof(info);  // 40
        if (getMonitorInfo(monitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST), &info)) {
            R = TRect(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
            return;
        }
    }
    // Starts zeroed, so R becomes an empty rectangle rather than garbage if the call fails.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    R = TRect(work.left, work.top, work.right, work.bottom);
}

TPoint CalculatePopupPosition(const TRect& AOwner, Integer AWidth, Integer AHeight, TqxPopupDirection ADirection,
                              TqxPopupAlignHorz AAlignHorz, TqxPopupAlignVert AAlignVert,
                              const std::function<TRect(const TPoint&)>& AWorkArea) {
    const TRect& o = AOwner;
    // p is the popup's top left corner, r the reference point that selects the work area. They
    // differ where the popup extends back from the owner's edge: above it, left of it, or aligned
    // to its right or bottom.
    TPoint p, r;
    // A centred axis is set once here; neither place nor the flip below touches it.
    if (AAlignHorz == phaCenter) p.X = r.X = (o.Left + o.Right - AWidth) / 2;
    if (AAlignVert == pvaCenter) p.Y = r.Y = (o.Top + o.Bottom - AHeight) / 2;
    // Captures the alignments by reference, so the second call, after a flip, works with the
    // changed side.
    const auto place = [&] {
        if (ADirection == podVertical) {
            if (AAlignHorz == phaLeft) p.X = r.X = o.Left;
            if (AAlignHorz == phaRight) {
                p.X = o.Right - AWidth;
                r.X = o.Right;
            }
            if (AAlignVert == pvaTop) {
                p.Y = o.Top - AHeight;
                r.Y = o.Top;
            }
            if (AAlignVert == pvaBottom) p.Y = r.Y = o.Bottom;
        } else {
            if (AAlignHorz == phaLeft) {
                p.X = o.Left - AWidth;
                r.X = o.Left;
            }
            if (AAlignHorz == phaRight) p.X = r.X = o.Right;
            if (AAlignVert == pvaTop) p.Y = r.Y = o.Top;
            if (AAlignVert == pvaBottom) {
                p.Y = o.Bottom - AHeight;
                r.Y = o.Bottom;
            }
        }
    };
    place();
    // Asked once, for the side first wanted; a flip afterwards is judged and placed within the
    // same area.
    const TRect w = AWorkArea(r);
    if (ADirection == podVertical) {
        // Flips only when the popup does not fit and the other side has more room. In a work area
        // from 0 to 1000, with the owner at 900 to 920 and a height of 200, the bottom would be
        // 1120. Above there are 900 pixels against 80 below, so it flips and starts at 700. With
        // equal room, below is preferred.
        const bool moreAbove = o.Top - w.Top > w.Bottom - o.Bottom;
        if (AAlignVert == pvaBottom && p.Y + AHeight > w.Bottom && moreAbove)
            AAlignVert = pvaTop;
        else if (AAlignVert == pvaTop && p.Y < w.Top && !moreAbove)
            AAlignVert = pvaBottom;
    } else {
        const bool moreLeft = o.Left - w.Left > w.Right - o.Right;
        if (AAlignHorz == phaRight && p.X + AWidth > w.Right && moreLeft)
            AAlignHorz = phaLeft;
        else if (AAlignHorz == phaLeft && p.X < w.Left && !moreLeft)
            AAlignHorz = phaRight;
    }
    place();
    if (ADirection == podVertical || AAlignHorz == phaCenter) {
        // The far edge is corrected first and the near edge last, so a popup wider than the work
        // area keeps its left side visible: 900 in 0 to 800 goes to -100 and then to 0.
        if (p.X + AWidth > w.Right) p.X = w.Right - AWidth;
        if (p.X < w.Left) p.X = w.Left;
    }
    // Along its direction a popup that isn't centred is not pushed back, since that would move it
    // over its owner. If neither side has room, it may stick out.
    if (ADirection == podHorizontal || AAlignVert == pvaCenter) {
        if (p.Y + AHeight > w.Bottom) p.Y = w.Bottom - AHeight;
        if (p.Y < w.Top) p.Y = w.Top;
    }
    return p;
}

// --- TqxPopupWindow ----------------------------------------------------------

TqxPopupWindow::TqxPopupWindow(TComponent*) : TForm(nullptr) {
    // Qualified because this class has a SetBorderStyle of its own, for the frame it draws. The
    // base gets a null owner, so no component frees the popup.
    TForm::SetBorderStyle(bsNone);
    SetDefaultMonitor(dmDesktop);
    SetFormStyle(fsStayOnTop);
    canvas_ = std::make_unique<TqxCanvas>(Canvas());
}

TqxPopupWindow::~TqxPopupWindow() { canvas_.reset(); }

void TqxPopupWindow::SetBorderStyle(TqxPopupWindowBorderStyle AValue) {
    // Read before the style changes, as FrameOffset depends on it. Taking the old offset off the
    // children lets the next FitToChildren add the new one: under a 3D frame without border space,
    // a child at 2 goes back to 0.
    const Integer dx = FrameOffset(qxsLeft);
    const Integer dy = FrameOffset(qxsTop);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        child->SetBounds(child->Left() - dx, child->Top() - dy, child->Width(), child->Height());
    }
    borderStyle_ = AValue;
}

// The same for all four sides here; the side is passed for overrides that differ. The widths must
// match what DrawFrame paints.
Integer TqxPopupWindow::FrameWidth(Integer) {
    switch (borderStyle_) {
    case pwbsSingle:
    case pwbsFlat: return 1;
    case pwbs3D: return 2;
    default: return 0;
    }
}

void TqxPopupWindow::InheritOwnerFont() {
    if (ownerParent_) Font()->Assign(ownerParent_->Font());
}

void TqxPopupWindow::FitToChildren() {
    if (!adjustable_) return;
    Integer right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        // Measured before the child is moved, so the extent is free of the frame. A child of 100 x
        // 50 at 0, 0 in a 3D frame without border space moves to 2, 2 and the window becomes 104 x
        // 54.
        right = std::max(right, child->Left() + child->Width());
        bottom = std::max(bottom, child->Top() + child->Height());
        child->SetBounds(child->Left() + FrameOffset(qxsLeft), child->Top() + FrameOffset(qxsTop), child->Width(),
                         child->Height());
    }
    // A window without children keeps its size.
    if (right != 0 || ControlCount() > 0) {
        SetWidth(FrameOffset(qxsLeft) + right + FrameOffset(qxsRight));
        SetHeight(FrameOffset(qxsTop) + bottom + FrameOffset(qxsBottom));
    }
}

void TqxPopupWindow::CalculatePosition(TPoint& P) {
    TRect owner = ownerBounds_;
    if (ownerParent_) {
        // With an owner parent the bounds are in its client coordinates and both corners are
        // converted; without one they are taken as screen coordinates.
        const TPoint topLeft = ownerParent_->ClientToScreen(TPoint(owner.Left, owner.Top));
        const TPoint bottomRight = ownerParent_->ClientToScreen(TPoint(owner.Right, owner.Bottom));
        owner = TRect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
    }
    P = CalculatePopupPosition(owner, Width(), Height(), direction_, alignHorz_, alignVert_, [](const TPoint& R) {
        TRect area;
        GetMonitorWorkArea(R, area);
        return area;
    });
}

void TqxPopupWindow::DrawFrame() {
    const TRect r(0, 0, Width(), Height());
    switch (borderStyle_) {
    case pwbsSingle: canvas_->FrameRect(r, frameColor_, 1, qxBordersAll); break;
    case pwbsFlat: canvas_->DrawEdge(r, false, false, qxBordersAll); break;
    case pwbs3D:
        // Two nested edges of one pixel each, which together fill the width of 2 that FrameWidth
        // reports.
        canvas_->DrawEdge(r, false, true, qxBordersAll);
        canvas_->DrawEdge(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), false, false, qxBordersAll);
        break;
    default: break;
    }
}

void TqxPopupWindow::Paint() {
    // The base paints first, so the frame ends up on top.
    TForm::Paint();
    DrawFrame();
}

void TqxPopupWindow::Popup() {
    // The font comes first because it can change the size of children, and the fit comes before
    // the position because that uses Width and Height.
    InheritOwnerFont();
    FitToChildren();
    TPoint p;
    CalculatePosition(p);
    SetLeft(p.X);
    // Asked again after the left edge is set, so an override that looks at the window's place sees
    // the new left when it gives the top.
    CalculatePosition(p);
    SetTop(p.Y);
    Show();
}

void TqxPopupWindow::Deactivate() {
    TForm::Deactivate();
    ClosePopup();
}

void TqxPopupWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ACTIVATE: {
        TForm::Dispatch(Message);
        const auto& m = Crack<TWMActivate>(Message);
        if (m.Active != WA_INACTIVE) {
            // On activation the message carries the window that is losing it, which can be null.
            // Telling that window its caption is active keeps it from looking inactive while the
            // popup is open.
            prevActiveWindow_ = m.ActiveWindow;
            if (prevActiveWindow_) SendMessageW(prevActiveWindow_, WM_NCACTIVATE, 1, 0);
        }
        return;
    }
    case WM_ACTIVATEAPP:
        TForm::Dispatch(Message);
        // Zero means the application is losing activation. The caption kept active above must now
        // be drawn inactive, and the window may have been destroyed in the meantime, hence
        // IsWindow.
        if (Message.WParam == 0) {
            if (prevActiveWindow_ && IsWindow(prevActiveWindow_)) SendMessageW(prevActiveWindow_, WM_NCACTIVATE, 0, 0);
            ClosePopup();
        }
        return;
    case CM_VISIBLECHANGED:
        // The base handles the change first, so VisibleChanged runs once the new state is in
        // effect.
        TForm::Dispatch(Message);
        VisibleChanged();
        return;
    default: break;
    }
    TForm::Dispatch(Message);
}
