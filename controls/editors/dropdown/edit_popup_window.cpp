// TqxCustomEditPopupWindowViewInfo and TqxCustomEditPopupWindow: frame, panel,
// grip and close button geometry and painting, placement beside the editor,
// the window region, and resizing by the mouse through a ghost frame.
#include "controls/editors/dropdown/edit_popup_window.h"

#include <algorithm>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/gdi_handles.h"

// Works out where the popup's frame, panel, grip and close button lie, paints them, and lets the
// user drag the popup to a new size. The window copies its size into the view info and has it
// calculate the rectangles, which painting and mouse hit tests then read, so they must be
// recalculated after a change of size, grip corner or button state. A drag runs from MouseDown
// through ResizeTo to MouseUp: only a ghost frame moves on the screen, and the real bounds are set
// on release. Direction, grab point and ghost live in one state shared by all popups.
QV_DEFINE_CLASS(TqxCustomEditPopupWindowViewInfo) {}
QV_DEFINE_CLASS(TqxCustomEditPopupWindow) {}

namespace {

// Theme parts: the caption's close button and the scroll bar's size box.
constexpr int kWindowCloseButtonPart = 18;
constexpr int kScrollBarSizeBoxPart = 10;

// Mouse-resize state, shared by every edit popup: one is resized at a time.
struct TSizingState {
    // True from the press that starts a drag until release, closing or destruction. DrawSizeFrame
    // paints a new ghost only while this is set.
    bool Resizing = false;
    bool CursorShown = false;
    // -1 when the left edge follows the mouse, 1 for the right edge, 0 for neither; VertDirection
    // does the same for top and bottom.
    Integer HorzDirection = 0;
    Integer VertDirection = 0;
    // Distance from the pointer to the dragged edge at the moment of the press, which keeps the
    // edge from jumping to the pointer.
    Integer GrabX = 0;
    Integer GrabY = 0;
    // The ghost now on the screen in screen coordinates, or empty when none is drawn. It must
    // match what was painted, since erasing means drawing it again.
    TRect LastGhost;
    // Last bounds proposed during the drag; MouseUp applies them. Unlike LastGhost, it survives
    // the erasing of the ghost.
    TRect LastSize;
};

TSizingState& Sizing() {
    static TSizingState state;
    return state;
}

// Right and bottom are exclusive, so an empty rectangle contains no point and a hidden grip or
// button can't be hit.
bool Contains(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

bool WindowThemeUsable() { return ThemeClassUsable(totWindow); }
bool ScrollBarThemeUsable() { return ThemeClassUsable(totScrollBar); }

// Returns a default TSize when the theme can't report the part, so callers take a maximum with
// system metrics or test for a size that isn't positive.
TSize ThemedPartSize(TqdThemeClass AClass, int APart, int AState) {
    TSize size;
    if (qd::GetThemePartSizeNoRect(CachedThemeHandle(AClass), nullptr, APart, AState, TS_TRUE, size) != S_OK)
        return TSize();
    return size;
}

// Equal signs lie on the diagonal from top left to bottom right. A bottom-left grip gives -1 and
// 1, hence crSizeNESW; 0 and 0 give the default cursor.
TCursor CursorOfDirection(Integer AHorz, Integer AVert) {
    if (AHorz == 0) return AVert == 0 ? crDefault : crSizeNS;
    if (AVert == 0) return crSizeWE;
    return AHorz == AVert ? crSizeNWSE : crSizeNESW;
}

}  // namespace

// --- TqxCustomEditPopupWindowViewInfo -----------------------------------------

Integer TqxCustomEditPopupWindowViewInfo::FrameWidth() const {
    if (NativeStyle) return 1;
    switch (BorderStyle) {
    case epbsSingle: return 1;
    case epbsFrame3D: return 4;
    case epbsFlat: return 2;
    default: return 0;
    }
}

// InternalPaint draws a second inner edge except for a flat border without native style, which is
// why that case is 1 wide and the other bordered styles are 2.
Integer TqxCustomEditPopupWindowViewInfo::ClientEdgeWidth() const {
    if (NativeStyle) return 2;
    switch (BorderStyle) {
    case epbsSingle:
    case epbsFrame3D: return 2;
    case epbsFlat: return 1;
    default: return 0;
    }
}

// The panel must hold the tallest of the scroll bar, the caption button and, where themes are
// usable, the themed button and size box. Nothing is cached, so changed metrics or themes count at
// the next calculation.
Integer TqxCustomEditPopupWindowViewInfo::MeasuredPanelHeight() {
    Integer height = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
    if (SysPanelStyle && WindowThemeUsable())
        height = std::max(height, ThemedPartSize(totWindow, kWindowCloseButtonPart, 1).cy);
    if (SysPanelStyle && ScrollBarThemeUsable())
        height = std::max(height, ThemedPartSize(totScrollBar, kScrollBarSizeBoxPart, 1).cy);
    return height;
}

// MinSysPanelHeight can only raise the height: with 17 measured, a minimum of 20 gives 20, while 0
// or 12 leaves 17.
Integer TqxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
    const Integer measured = MeasuredPanelHeight();
    return MinSysPanelHeight > 0 && MinSysPanelHeight > measured ? MinSysPanelHeight : measured;
}

// Fills R with the thickness of each border, not with a rectangle. For a non-native epbsFrame3D
// with client edge, no shadow and a 17 high panel at the bottom, the sides are 4 + 2 = 6 and the
// bottom is 6 + 17 = 23. It also stores SysPanelHeight and SizingOffset, which Calculate and
// GetSizingDirection rely on.
void TqxCustomEditPopupWindowViewInfo::CalculateClientExtent(TRect& R) {
    const Integer side = FrameWidth() + (ClientEdge ? ClientEdgeWidth() : 0);
    R = TRect(side, side, side, side);
    if (Shadow) {
        R.Right += kEditPopupShadowWidth;
        R.Bottom += kEditPopupShadowWidth;
    }
    if (SysPanelStyle) {
        SysPanelHeight = GetSysPanelHeight();
        // Native and single borders reserve one more row for the line between panel and client
        // area.
        const Integer panel = SysPanelHeight + (NativeStyle || BorderStyle == epbsSingle ? 1 : 0);
        if (GripAtTop())
            R.Top += panel;
        else
            R.Bottom += panel;
    } else {
        SysPanelHeight = 0;
    }
    SizingOffset = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
}

void TqxCustomEditPopupWindowViewInfo::Calculate() {
    TRect e;
    CalculateClientExtent(e);
    const TRect whole(0, 0, Bounds.Width(), Bounds.Height());
    ClientRect = TRect(whole.Left + e.Left, whole.Top + e.Top, whole.Right - e.Right, whole.Bottom - e.Bottom);
    // With a panel only the frame is taken off, because the panel lies between frame and client
    // edge; without one the client edge goes too. GetSizingDirection treats whatever lies outside
    // InnerRect as border.
    InnerRect = qxInflated(whole, FrameWidth() + (SysPanelStyle ? 0 : (ClientEdge ? ClientEdgeWidth() : 0)));
    if (Shadow) {
        InnerRect.Right -= kEditPopupShadowWidth;
        InnerRect.Bottom -= kEditPopupShadowWidth;
    }
    // Zero doubles as the mark for an unthemed button, and both the layout below and
    // DrawCloseButton branch on it.
    CloseButtonNativeState = SysPanelStyle && WindowThemeUsable() ? static_cast<Integer>(CloseButtonState) : 0;
    SizeGripRect = SizeGripSizingRect = CloseButtonRect = TRect();
    if (!SysPanelStyle) return;
    // Grip and button are sized from the measured height, not SysPanelHeight, so a larger
    // MinSysPanelHeight makes the panel taller without enlarging them.
    const Integer measured = MeasuredPanelHeight();
    const TRect panel =
        GripAtTop() ? TRect(InnerRect.Left, InnerRect.Top, InnerRect.Right, InnerRect.Top + SysPanelHeight)
                    : TRect(InnerRect.Left, InnerRect.Bottom - SysPanelHeight, InnerRect.Right, InnerRect.Bottom);
    if (Sizeable) {
        // Unthemed with 17 measured, the mouse area is 15 by 15 and the painted grip, cut by 2 on
        // its inner sides, 13 by 13. A larger themed size box widens both.
        Integer w = measured - 2, h = measured - 2;
        if (ScrollBarThemeUsable()) {
            const TSize box = ThemedPartSize(totScrollBar, kScrollBarSizeBoxPart, 1);
            w = std::max(w, box.cx + 2);
            h = std::max(h, box.cy + 2);
        }
        const Integer left = GripAtLeft() ? InnerRect.Left : InnerRect.Right - w;
        const Integer top = GripAtTop() ? InnerRect.Top : InnerRect.Bottom - h;
        SizeGripSizingRect = TRect(left, top, left + w, top + h);
        SizeGripRect = SizeGripSizingRect;
        // Shrunk on the two sides that face the inside.
        if (GripAtLeft())
            SizeGripRect.Right -= 2;
        else
            SizeGripRect.Left += 2;
        if (GripAtTop())
            SizeGripRect.Bottom -= 2;
        else
            SizeGripRect.Top += 2;
    }
    if (!CloseButton) return;
    const bool themed = CloseButtonNativeState != 0;
    TSize size = themed ? ThemedPartSize(totWindow, kWindowCloseButtonPart, CloseButtonNativeState)
                        : TSize(measured - 4, measured - 4);
    // Covers a theme that reports no size for the button; it then gets the square an unthemed
    // button has, 13 by 13 for a measured height of 17.
    if (size.cx <= 0 || size.cy <= 0) size = TSize(measured - 4, measured - 4);
    Integer left;
    // The button goes to the end of the panel opposite the grip, so the two swap sides when the
    // grip corner changes.
    if (!GripAtLeft())
        left = panel.Left + (themed ? 0 : 2) + 1;
    else
        left = panel.Right - (themed ? 0 : 2) - size.cx - 1;
    Integer top;
    if (themed)
        top = panel.Top + (panel.Height() - size.cy) / 2;
    else
        top = GripAtTop() ? panel.Top + 2 : panel.Bottom - 2 - size.cy;
    CloseButtonRect = TRect(left, top, left + size.cx, top + size.cy);
}

// Returns true over the grip or the border outside InnerRect, and writes the direction to the
// shared state as a side effect; on false the old direction stays. Only edges on the grip's side
// can move. With bounds 200 by 150, SizingOffset 17 and a bottom-right grip, the border point
// (199, 50) gives 1 and 0, and (199, 140) gives 1 and 1. True with both directions 0 is possible,
// for border points away from the grip's sides.
bool TqxCustomEditPopupWindowViewInfo::GetSizingDirection(Integer X, Integer Y) {
    TSizingState& s = Sizing();
    if (!Sizeable || !Contains(Bounds, X, Y)) return false;
    const bool onGrip = !SizeGripSizingRect.IsEmpty() && Contains(SizeGripSizingRect, X, Y);
    if (Contains(InnerRect, X, Y) && !onGrip) return false;
    if (onGrip) {
        s.HorzDirection = GripAtLeft() ? -1 : 1;
        s.VertDirection = GripAtTop() ? -1 : 1;
        return true;
    }
    s.HorzDirection = 0;
    if (X < SizingOffset && GripAtLeft())
        s.HorzDirection = -1;
    else if (X >= Bounds.Right - SizingOffset && !GripAtLeft())
        s.HorzDirection = 1;
    s.VertDirection = 0;
    if (Y < SizingOffset && GripAtTop())
        s.VertDirection = -1;
    else if (Y >= Bounds.Bottom - SizingOffset && !GripAtTop())
        s.VertDirection = 1;
    return true;
}

// R is moved past each painted ring, so on return it bounds the area inside the frame, and
// InternalPaint places client edge and panel from it.
void TqxCustomEditPopupWindowViewInfo::DrawBorderFrame(TqxCanvas* ACanvas, TRect& R) {
    if (NativeStyle || BorderStyle == epbsSingle) {
        ACanvas->FrameRect(R, clBtnText);
        R = qxInflated(R, 1);
        return;
    }
    switch (BorderStyle) {
    case epbsFrame3D:
    case epbsFlat:
        ACanvas->DrawEdge(R, false, true);
        R = qxInflated(R, 1);
        ACanvas->DrawEdge(R, false, false);
        R = qxInflated(R, 1);
        if (BorderStyle == epbsFrame3D) {
            ACanvas->FrameRect(R, ClientEdge ? clInactiveBorder : clBtnFace);
            R = qxInflated(R, 1);
            if (ClientEdge)
                ACanvas->FrameRect(R, clBtnFace);
            else
                ACanvas->DrawEdge(R, true, true);
            R = qxInflated(R, 1);
        }
        break;
    default: R = qxInflated(R, 1); break;
    }
}

void TqxCustomEditPopupWindowViewInfo::DrawSizeGrip(TqxCanvas* ACanvas) {
    FillRectSolid(ACanvas, SizeGripRect, clBtnFace);
    TSize size(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
    const bool themed = NativeStyle && ScrollBarThemeUsable();
    if (themed) {
        const TSize box = ThemedPartSize(totScrollBar, kScrollBarSizeBoxPart, 1);
        size = TSize(box.cx + 2, box.cy + 2);
    }
    // The grip is painted into a bitmap first because the system and the theme supply one image,
    // while the popup needs it for four corners.
    TBitmap grip;
    grip.SetWidth(size.cx);
    grip.SetHeight(size.cy);
    TCanvas* canvas = grip.Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, size.cx, size.cy));
    TRect r(0, 0, size.cx, size.cy);
    if (themed)
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totScrollBar), canvas->Handle(), kScrollBarSizeBoxPart, 1, r);
    else
        DrawFrameControl(canvas->Handle(), r.AsRect(), DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    // The bottom-right image, mirrored toward the corner the grip sits in.
    const Integer w = std::min(size.cx, SizeGripRect.Width());
    const Integer h = std::min(size.cy, SizeGripRect.Height());
    const Integer x = GripAtLeft() ? SizeGripRect.Left : SizeGripRect.Right - w;
    const Integer y = GripAtTop() ? SizeGripRect.Top : SizeGripRect.Bottom - h;
    const Integer srcX = GripAtLeft() ? w - 1 : size.cx - w;
    const Integer srcY = GripAtTop() ? h - 1 : size.cy - h;
    StretchBlt(ACanvas->GetHandle(), x, y, w, h, canvas->Handle(), srcX, srcY, GripAtLeft() ? -w : w,
               GripAtTop() ? -h : h, SRCCOPY);
}

void TqxCustomEditPopupWindowViewInfo::DrawCloseButton(TqxCanvas* ACanvas) {
    if (CloseButtonNativeState == 0) {
        PainterClassForKind(NativeStyle, CloseButtonKind)
            .ClassOps()
            ->DrawCrossButton(ACanvas, CloseButtonRect, CloseButtonState);
        return;
    }
    HTHEME theme = CachedThemeHandle(totWindow);
    // A partly transparent button image would let old pixels show through, so its background is
    // filled first.
    if (qd::IsThemeBackgroundPartiallyTransparent(theme, kWindowCloseButtonPart, CloseButtonNativeState))
        FillRectSolid(ACanvas, CloseButtonRect, clBtnFace);
    qd::DrawThemeBackgroundByRef(theme, ACanvas->GetHandle(), kWindowCloseButtonPart, CloseButtonNativeState,
                                 CloseButtonRect);
}

// Paints from the outside inwards and excludes finished parts from the clip region. The order
// matters: the panel fill at the end covers the whole panel and would wipe out grip and close
// button if they weren't excluded by then.
void TqxCustomEditPopupWindowViewInfo::InternalPaint(TqxCanvas* ACanvas) {
    TRect r(0, 0, Bounds.Width(), Bounds.Height());
    if (Shadow) {
        r.Right -= kEditPopupShadowWidth;
        r.Bottom -= kEditPopupShadowWidth;
        DrawContainerShadow(ACanvas, r);
    }
    DrawBorderFrame(ACanvas, r);
    const bool separated = NativeStyle || BorderStyle == epbsSingle;
    if (SysPanelStyle && (BorderStyle == epbsSingle || CloseButtonNativeState != 0)) {
        const Integer widen = ClientEdge ? ClientEdgeWidth() : 0;
        // For a single border this is the extra row CalculateClientExtent reserved, just beyond
        // the client edge on the panel's side.
        const Integer y = GripAtTop() ? ClientRect.Top - 1 - widen : ClientRect.Bottom + widen;
        const TRect line(ClientRect.Left - widen, y, ClientRect.Right + widen, y + 1);
        FillRectSolid(ACanvas, line, clBtnText);
        ACanvas->ExcludeClipRect(line);
    }
    if (ClientEdge) {
        TRect edge = r;
        if (SysPanelStyle) {
            const Integer panel = SysPanelHeight + (separated ? 1 : 0);
            if (GripAtTop())
                edge.Top += panel;
            else
                edge.Bottom -= panel;
        }
        ACanvas->DrawEdge(edge, true, true);
        if (BorderStyle != epbsFlat || NativeStyle) ACanvas->DrawEdge(qxInflated(edge, 1), true, false);
        ACanvas->ExcludeClipRect(TRect(edge.Left, edge.Top, edge.Right, edge.Top + ClientEdgeWidth()));
    }
    if (SysPanelStyle) {
        if (Sizeable && !SizeGripRect.IsEmpty()) {
            DrawSizeGrip(ACanvas);
            ACanvas->ExcludeClipRect(SizeGripRect);
        }
        if (!CloseButtonRect.IsEmpty()) {
            DrawCloseButton(ACanvas);
            ACanvas->ExcludeClipRect(CloseButtonRect);
        }
    }
    FillRectSolid(ACanvas, ClientRect, clBtnFace);
    if (SysPanelStyle) {
        const TRect panel = GripAtTop() ? TRect(r.Left, r.Top, r.Right, r.Top + SysPanelHeight)
                                        : TRect(r.Left, r.Bottom - SysPanelHeight, r.Right, r.Bottom);
        FillRectSolid(ACanvas, panel, clBtnFace);
    }
}

// --- TqxCustomEditPopupWindow -------------------------------------------------

TqxCustomEditPopupWindow::TqxCustomEditPopupWindow(TControl* AOwnerControl)
    : TqxCustomEditPopupWindow(AOwnerControl, TqxContainerViewInfoClass::Of<TqxCustomEditPopupWindowViewInfo>()) {}

TqxCustomEditPopupWindow::TqxCustomEditPopupWindow(TControl* AOwnerControl, TqxContainerViewInfoClass AViewInfoClass)
    : TqxCustomPopupWindow(AOwnerControl, TqxContainerStyleClass::Of<TqxContainerStyle>(), AViewInfoClass) {
    ViewInfo()->CloseButtonState = qxbsNormal;
}

TqxCustomEditPopupWindow::~TqxCustomEditPopupWindow() {
    // The resize state is shared, so the capture shows whether the running drag belongs to this
    // window. Without that check, destroying one popup would end another's drag; without the
    // erasing, the ghost would stay on the screen.
    if (Sizing().Resizing && HandleAllocated() && GetCapture() == WindowHandle()) {
        DrawSizeFrame(TRect());
        Sizing().Resizing = false;
    }
}

// Null when the owner control doesn't implement the interface; callers test for it and then skip
// the editor's part.
IqxEditPopupWindowOwner* TqxCustomEditPopupWindow::Edit() const {
    return dynamic_cast<IqxEditPopupWindowOwner*>(OwnerControl());
}

bool TqxCustomEditPopupWindow::Resizing() const { return Sizing().Resizing; }

void TqxCustomEditPopupWindow::CalculateViewInfo() {
    TqxCustomEditPopupWindowViewInfo* vi = ViewInfo();
    // The view info works in window coordinates starting at 0, 0, the same ones the mouse handlers
    // receive.
    vi->Bounds = TRect(0, 0, Width(), Height());
    vi->Calculate();
    if (IqxEditPopupWindowOwner* edit = Edit()) vi->CloseButtonKind = edit->PopupLookAndFeelKind();
}

void TqxCustomEditPopupWindow::AdjustClientRect(TRect& Rect) {
    CalculateViewInfo();
    Rect = ViewInfo()->ClientRect;
}

void TqxCustomEditPopupWindow::ForwardChar(WideChar AKey) {
    if (HWND focus = GetFocus()) SendMessageW(focus, WM_CHAR, AKey, 0);
}

// Smallest outer size that still shows the borders and, if the user can resize, the close button
// and grip side by side with 10 between them. Borders of 6 on both sides, a 13 wide button and a
// 15 wide grip give 12 + 13 + 15 + 10 = 50.
void TqxCustomEditPopupWindow::GetMinSize(TSize& ASize) {
    TRect e;
    ViewInfo()->GetClientExtent(e);
    ASize = TSize(e.Left + e.Right, e.Top + e.Bottom);
    if (UserSizeable() && ShowSysPanel()) {
        ViewInfo()->Calculate();
        ASize.cx += ViewInfo()->CloseButtonRect.Width() + ViewInfo()->SizeGripSizingRect.Width() + 10;
    }
}

bool TqxCustomEditPopupWindow::IsSizeAdjustable() {
    IqxEditPopupWindowOwner* edit = Edit();
    return edit && edit->IsPopupSizeAdjustable();
}

TRect TqxCustomEditPopupWindow::OwnerScreenRect() {
    TRect o = OwnerBounds();
    if (TControl* parent = OwnerParent()) {
        const TPoint topLeft = parent->ClientToScreen(TPoint(o.Left, o.Top));
        o = TRect(topLeft.X, topLeft.Y, topLeft.X + o.Width(), topLeft.Y + o.Height());
    }
    return o;
}

void TqxCustomEditPopupWindow::CalculatePosition(TPoint& P) {
    // The editor may have moved since the last opening, so its rectangle is refreshed before the
    // inherited placement uses it.
    if (IqxEditPopupWindowOwner* edit = Edit()) {
        TRect owner;
        edit->GetPopupOwnerRect(owner);
        SetOwnerBounds(owner);
    }
    TqxCustomPopupWindow::CalculatePosition(P);
    const TRect o = OwnerScreenRect();
    TRect w;
    GetMonitorWorkArea(P, w);
    const bool below = P.Y > o.Top;
    // The grip goes to the corner that is free to move away from the editor. It's on the right
    // when the popup is left aligned with the editor, when the editor touches the left end of the
    // work area, when a right-aligned popup couldn't line up with the editor's right edge, or when
    // a centred one has at least as much room on the right.
    const bool gripRight = (AlignHorz() == phaLeft && P.X == o.Left) || o.Left <= w.Left ||
                           (AlignHorz() == phaRight && P.X + Width() != o.Right) ||
                           (AlignHorz() == phaCenter && o.Left - w.Left <= w.Right - o.Right);
    ViewInfo()->SizeGripCorner =
        gripRight ? (below ? qxgcBottomRight : qxgcTopRight) : (below ? qxgcBottomLeft : qxgcTopLeft);
    // Above the editor the shadow strip lies over the editor's top edge.
    if (DropShadow() && !below) P.Y += kEditPopupShadowWidth;
}

void TqxCustomEditPopupWindow::FitToChildren() {
    ViewInfo()->SizeGripCorner = qxgcBottomRight;
    IqxEditPopupWindowOwner* edit = Edit();
    if (!edit) return;
    TRect owner;
    edit->GetPopupOwnerRect(owner);
    SetOwnerBounds(owner);
    TRect e;
    ViewInfo()->GetClientExtent(e);
    TSize m;
    GetMinSize(m);
    TSize c;
    edit->GetPopupContentSize(c);
    // Content size wins, then the requested width, then the editor's width. Minimums are applied
    // afterwards and may override each: with no request, an editor 120 wide and minimumWidth_ 150,
    // a user-sizeable popup becomes 150 wide.
    Integer width = fitContent_ ? c.cx + e.Left + e.Right : (requestedWidth_ != 0 ? requestedWidth_ : owner.Width());
    if (UserSizeable() && minimumWidth_ > 0) width = std::max(width, minimumWidth_);
    width = std::max(width, m.cx);
    Integer height;
    if (fitContent_)
        height = c.cy + e.Top + e.Bottom;
    else if (requestedHeight_ > 0)
        height = requestedHeight_;
    else
        height = std::max(minimumHeight_, m.cy);
    if (UserSizeable() && minimumHeight_ > 0) height = std::max(height, minimumHeight_);
    height = std::max(height, m.cy);
    SetBounds(Left(), Top(), width, height);
}

void TqxCustomEditPopupWindow::UpdateAfterResize() {
    IqxEditPopupWindowOwner* edit = Edit();
    if (edit) {
        TRect owner;
        edit->GetPopupOwnerRect(owner);
        SetOwnerBounds(owner);
    }
    // The layout has to be current before the content is fitted to ClientRect, and the redraw
    // comes last so that it shows both.
    CalculateViewInfo();
    if (edit) edit->SetPopupContentBounds(ViewInfo()->ClientRect);
    if (HandleAllocated())
        RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TqxCustomEditPopupWindow::SetWindowRegion() {
    if (!HandleAllocated()) return;
    TRect r(0, 0, Width(), Height());
    if (ThemedPaint()) {
        SetShadowedWindowRegion(WindowHandle(), r, true, TRect(), false);
        return;
    }
    TRect hole;
    if (DropShadow()) {
        r.Right -= kEditPopupShadowWidth;
        r.Bottom -= kEditPopupShadowWidth;
        if (!OpenedBelow()) {
            const TRect o = OwnerScreenRect();
            // Above the editor, CalculatePosition lets the shadow strip overlap the editor's top
            // edge. The hole covers that strip along the editor's width, less the shadow width at
            // its right end, converted from screen to window coordinates.
            const Integer left = o.Left - Left(), right = o.Right - kEditPopupShadowWidth - Left();
            hole = TRect(left, Height() - kEditPopupShadowWidth, right, Height());
        }
    }
    SetShadowedWindowRegion(WindowHandle(), r, false, hole, DropShadow());
}

void TqxCustomEditPopupWindow::Resize() {
    TqxCustomPopupWindow::Resize();
    CalculateViewInfo();
    SetWindowRegion();
}

// Adjusts the proposed size in place; false comes only from the inherited veto. Setting the
// current size and returning true means no change. ResizeTo calls this for each mouse move, so the
// ghost already shows the corrected size.
bool TqxCustomEditPopupWindow::CanResize(Integer& NewWidth, Integer& NewHeight) {
    if (!TqxCustomPopupWindow::CanResize(NewWidth, NewHeight)) return false;
    if (!UserSizeable() || (NewWidth == Width() && NewHeight == Height())) return true;
    TSize minimum;
    GetMinSize(minimum);
    if (minimumWidth_ > 0) minimum.cx = std::max(minimum.cx, minimumWidth_);
    if (minimumHeight_ > 0) minimum.cy = std::max(minimum.cy, minimumHeight_);
    NewWidth = std::max(NewWidth, minimum.cx);
    NewHeight = std::max(NewHeight, minimum.cy);
    if (NewWidth == Width() && NewHeight == Height()) return true;
    IqxEditPopupWindowOwner* edit = Edit();
    IqxTextEditLookupData* list = edit ? edit->PopupLookupList() : nullptr;
    if (!list) return true;
    TRect e;
    ViewInfo()->GetClientExtent(e);
    TSize content(NewWidth - e.Left - e.Right, NewHeight - e.Top - e.Bottom);
    const TRect o = OwnerScreenRect();
    TRect area;
    GetMonitorWorkArea(TPoint(Left(), Top()), area);
    // Height available to the content on the popup's side of the editor. Opened below at 220, with
    // the work area ending at 1040 and borders of 6 and 23, it's 820 - 29 = 791.
    const Integer room = (OpenedBelow() ? area.Bottom - Top() : o.Top - area.Top) - e.Top - e.Bottom;
    if (!list->AdjustListSize(content, room)) {
        NewWidth = Width();
        NewHeight = Height();
        return true;
    }
    // The list may have changed the content size, so the borders are added back and the minimum is
    // enforced a second time.
    NewWidth = std::max(content.cx + e.Left + e.Right, minimum.cx);
    NewHeight = std::max(content.cy + e.Top + e.Bottom, minimum.cy);
    return true;
}

void TqxCustomEditPopupWindow::SetCloseButtonState(TqxButtonState AState) {
    if (ViewInfo()->CloseButtonState == AState) return;
    ViewInfo()->CloseButtonState = AState;
    // The themed state and the button's size both derive from CloseButtonState, so the layout must
    // be redone before the rectangle is invalidated.
    CalculateViewInfo();
    if (HandleAllocated() && !ViewInfo()->CloseButtonRect.IsEmpty())
        InvalidateRect(WindowHandle(), ViewInfo()->CloseButtonRect.AsRect(), FALSE);
}

void TqxCustomEditPopupWindow::UpdateSizingCursor(Integer X, Integer Y) {
    TSizingState& s = Sizing();
    if (ViewInfo()->GetSizingDirection(X, Y)) {
        SetCursor(CursorOfDirection(s.HorzDirection, s.VertDirection));
        // Remembers that a sizing cursor was set, so the default is restored once on leaving the
        // border and not on each later move.
        s.CursorShown = true;
    } else if (s.CursorShown) {
        SetCursor(crDefault);
        s.CursorShown = false;
    }
}

void TqxCustomEditPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomPopupWindow::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    CalculateViewInfo();
    TqxCustomEditPopupWindowViewInfo* vi = ViewInfo();
    // Tested before the sizing zones, so a press on the button never starts a drag.
    if (Contains(vi->CloseButtonRect, X, Y)) {
        if (vi->CloseButtonState != qxbsPressed) {
            SetMouseCapture(true);
            SetCloseButtonState(qxbsPressed);
        }
        return;
    }
    if (!vi->GetSizingDirection(X, Y)) return;
    TSizingState& s = Sizing();
    SetMouseCapture(true);
    // With a width of 200 and a press at 195 on the right edge, GrabX is 5. A move to 215 then
    // gives dx = 215 - (200 - 5) = 20 in ResizeTo.
    s.GrabX = s.HorzDirection == -1 ? X : Width() - X;
    s.GrabY = s.VertDirection == -1 ? Y : Height() - Y;
    // Must be set, and the previous ghost forgotten, before DrawSizeFrame below; otherwise no
    // ghost would appear or a stale one would be drawn. LastSize starts as the current bounds, so
    // a click without movement leaves the popup as it is.
    s.Resizing = true;
    s.LastGhost = TRect();
    s.LastSize = BoundsRect();
    SetCursor(CursorOfDirection(s.HorzDirection, s.VertDirection));
    s.CursorShown = true;
    DrawSizeFrame(BoundsRect());
}

void TqxCustomEditPopupWindow::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxCustomPopupWindow::MouseMove(Shift, X, Y);
    if (Sizing().Resizing) {
        ResizeTo(X, Y);
        return;
    }
    TqxCustomEditPopupWindowViewInfo* vi = ViewInfo();
    const bool onButton = Contains(vi->CloseButtonRect, X, Y);
    const TqxButtonState state = vi->CloseButtonState;
    // Leaving the button cancels the press, and returning with the left button held doesn't
    // restore it, so releasing there won't close the popup.
    if ((state == qxbsHot || state == qxbsPressed) && !onButton)
        SetCloseButtonState(qxbsNormal);
    else if (state == qxbsNormal && onButton && !Shift.Contains(ssLeft))
        SetCloseButtonState(qxbsHot);
    UpdateSizingCursor(X, Y);
}

// Turns the pointer position into a proposed rectangle and moves the ghost to it. The window keeps
// its real bounds throughout the drag, so offsets are measured from the starting size and not from
// the previous step.
void TqxCustomEditPopupWindow::ResizeTo(Integer X, Integer Y) {
    TSizingState& s = Sizing();
    TqxCustomEditPopupWindowViewInfo* vi = ViewInfo();
    TRect r = BoundsRect();
    Integer dx = X - (s.HorzDirection == -1 ? s.GrabX : Width() - s.GrabX);
    Integer dy = Y - (s.VertDirection == -1 ? s.GrabY : Height() - s.GrabY);
    if (!vi->SizeGripSizingRect.IsEmpty()) {
        const bool onGrip = Contains(vi->SizeGripSizingRect, X, Y);
        // While the pointer is still inside the window but off the grip, an outward offset counts
        // as none; growing begins once the pointer passes the edge or is on the grip.
        if (s.HorzDirection == 1 && dx > 0 && X < Width() && !onGrip) dx = 0;
        if (s.VertDirection == 1 && dy > 0 && Y < Height() && !onGrip) dy = 0;
    }
    if ((s.HorzDirection == -1) != vi->GripAtLeft()) dx = 0;
    if ((s.VertDirection == -1) != vi->GripAtTop()) dy = 0;
    if (s.HorzDirection == -1)
        r.Left += dx;
    else if (s.HorzDirection == 1)
        r.Right += dx;
    if (s.VertDirection == -1)
        r.Top += dy;
    else if (s.VertDirection == 1)
        r.Bottom += dy;
    Integer width = r.Width(), height = r.Height();
    // CanResize may have snapped the size to the list, so several moves can yield the size the
    // ghost already has, and these need no repainting.
    if (!CanResize(width, height) || (width == s.LastSize.Width() && height == s.LastSize.Height())) return;
    const TRect current = BoundsRect();
    // The size is laid out again from the edge that stays fixed. With bounds from 100 to 300, a
    // left grip and an accepted width of 250, the left edge becomes 50.
    if (vi->GripAtLeft())
        r = TRect(current.Right - width, r.Top, current.Right, r.Bottom);
    else
        r = TRect(current.Left, r.Top, current.Left + width, r.Bottom);
    if (vi->GripAtTop())
        r = TRect(r.Left, current.Bottom - height, r.Right, current.Bottom);
    else
        r = TRect(r.Left, current.Top, r.Right, current.Top + height);
    // The popup keeps overlapping the editor and stays on the monitor under the pointer.
    const TRect o = OwnerScreenRect();
    r.Left = std::min(r.Left, o.Right - 1);
    r.Right = std::max(r.Right, o.Left + 1);
    TRect area;
    GetMonitorWorkArea(ClientToScreen(TPoint(X, Y)), area);
    // Applied after the overlap rule, so the work area has the last word where the two conflict.
    r = TRect(std::max(r.Left, area.Left), std::max(r.Top, area.Top), std::min(r.Right, area.Right),
              std::min(r.Bottom, area.Bottom));
    if (r == current && s.LastSize == current) return;
    if (IqxEditPopupWindowOwner* edit = Edit()) edit->PopupResizedByUser();
    DrawSizeFrame(r);
}

void TqxCustomEditPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TSizingState& s = Sizing();
    if (s.Resizing) {
        SetMouseCapture(false);
        // Cleared before the call below, which then only erases. The empty rectangle leaves
        // LastSize untouched, so it still holds the bounds to apply.
        s.Resizing = false;
        DrawSizeFrame(TRect());
        const TRect r = s.LastSize;
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
        UpdateAfterResize();
        SetWindowRegion();
        if (ViewInfo()->GetSizingDirection(X, Y)) {
            SetCursor(CursorOfDirection(s.HorzDirection, s.VertDirection));
        } else {
            SetCursor(crDefault);
            s.CursorShown = false;
        }
        return;
    }
    TqxCustomEditPopupWindowViewInfo* vi = ViewInfo();
    if (vi->CloseButtonState != qxbsPressed) return;
    SetMouseCapture(false);
    if (!Contains(vi->CloseButtonRect, X, Y)) {
        SetCloseButtonState(qxbsNormal);
        return;
    }
    if (CloseQuery())
        if (IqxEditPopupWindowOwner* edit = Edit()) edit->CloseUp(pcrOther);
    // The window is used again here, so CloseUp must not destroy it before returning. If it was
    // hidden, the state is reset directly, without layout or repaint, and the next opening starts
    // with a normal button.
    if (Visible())
        SetCloseButtonState(qxbsHot);
    else
        vi->CloseButtonState = qxbsNormal;
}

void TqxCustomEditPopupWindow::MouseLeave(TControl* AControl) {
    TqxCustomPopupWindow::MouseLeave(AControl);
    if (ViewInfo()->CloseButtonState != qxbsNormal) SetCloseButtonState(qxbsNormal);
    SetCursor(crDefault);
    Sizing().CursorShown = false;
}

// Erases the old ghost and, during a drag, draws R as the new one; an empty R only erases.
// DrawFocusRect inverts pixels, so drawing the same rectangle twice restores the screen. Both
// passes therefore need the same rectangle, line width and shadow setting.
void TqxCustomEditPopupWindow::DrawSizeFrame(const TRect& R) {
    TSizingState& s = Sizing();
    const Integer lineWidth = std::max(2, ViewInfo()->FrameWidth());
    const auto draw = [&](TRect ghost) {
        if (DropShadow()) {
            ghost.Right -= kEditPopupShadowWidth;
            ghost.Bottom -= kEditPopupShadowWidth;
        }
        TWindowDC screen(nullptr);
        for (Integer i = 0; i < lineWidth && !ghost.IsEmpty(); ++i) {
            DrawFocusRect(screen, ghost.AsRect());
            ghost = qxInflated(ghost, 1);
        }
    };
    if (!s.LastGhost.IsEmpty()) draw(s.LastGhost);
    s.LastGhost = TRect();
    if (s.Resizing && !R.IsEmpty()) {
        draw(R);
        s.LastGhost = R;
    }
    if (!R.IsEmpty()) s.LastSize = R;
}

void TqxCustomEditPopupWindow::DoClosing() {
    TqxCustomPopupWindow::DoClosing();
    // Removes a ghost left by a drag that closing interrupts; DoClosed then ends the drag itself.
    DrawSizeFrame(TRect());
}

void TqxCustomEditPopupWindow::DoClosed() {
    TSizingState& s = Sizing();
    // Capture is released only when this window holds it, so that of another window isn't
    // disturbed.
    if (s.Resizing && HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
    s.Resizing = false;
    s.CursorShown = false;
    TqxCustomPopupWindow::DoClosed();
}

// With an editor, closing goes through its CloseUp, which receives the reason: mrOk becomes
// pcrAccept, mrCancel pcrCancel and other results pcrOther. Without one the popup closes itself.
void TqxCustomEditPopupWindow::CloseByModalResult() {
    IqxEditPopupWindowOwner* edit = Edit();
    if (!edit) {
        ClosePopup();
        return;
    }
    switch (ModalResult()) {
    case mrOk: edit->CloseUp(pcrAccept); break;
    case mrCancel: edit->CloseUp(pcrCancel); break;
    default: edit->CloseUp(pcrOther); break;
    }
}

void TqxCustomEditPopupWindow::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_QX_POPUPFORWARDCHAR) {
        // A character that arrives after the popup has closed is dropped; either way the message
        // ends here and doesn't reach the inherited handler.
        if (IsPopupWindowOpen(this)) ForwardChar(static_cast<WideChar>(Message.WParam));
        return;
    }
    TqxCustomPopupWindow::Dispatch(Message);
}
