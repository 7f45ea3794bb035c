/*
 * Paints and lays out an edit-style control that frames an optional inner window, and keeps focus,
 * keys, scroll bars and drag settings of the two in step. Most events end in RefreshViewState:
 * CalculateViewInfo turns focus, pointer and style into the state, rectangles and colours held in
 * viewInfo_, and the inner control, window region and painting then read them from there.
 * ActiveStyle picks the style for the state last stored, so the state has to be set first. The
 * applyingStyle_ flag tells whether a colour or font change comes from the style or has to be
 * written to it.
 */
#include "controls/editcore/container.h"

#include <algorithm>

#include "controls/editcore/edit_paint_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/forms.h"

QV_DEFINE_CLASS(TqxContainerViewInfo) {}

QV_DEFINE_CLASS(TqxContainer) {
    using C = TqxContainer;
    c.Declare(L"Style", &C::Style, &C::SetStyle);
    c.Declare(L"StyleDisabled", &C::StyleDisabled, &C::SetStyleDisabled);
    c.Declare(L"StyleFocused", &C::StyleFocused, &C::SetStyleFocused);
    c.Declare(L"StyleHot", &C::StyleHot, &C::SetStyleHot);
}

namespace {

constexpr int kThemeBorderColor = 3801;  // TMT_BORDERCOLOR
constexpr int kThemeFillColor = 3802;    // TMT_FILLCOLOR

using TGetScrollBarInfo = BOOL(WINAPI*)(HWND, LONG, PSCROLLBARINFO);

// The function is looked up by name on the first call and the answer, null included, is kept for
// later calls. OwnScrollBarsSupported and QueryScrollBarInfo both depend on that null meaning "not
// available".
TGetScrollBarInfo GetScrollBarInfoFunction() {
    static const TGetScrollBarInfo function = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 ? reinterpret_cast<TGetScrollBarInfo>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "GetScrollBarInfo")))
                      : nullptr;
    }();
    return function;
}

std::unique_ptr<TqxScreenCanvas> screenCanvas;

// The right and bottom sides are exclusive: in (0,0,10,10) the point (9,9) is inside and (10,5) is
// not.
bool PointIn(const TRect& R, const TPoint& P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

void OffsetBy(TRect& R, Integer DX, Integer DY) { OffsetRect(R.AsRect(), DX, DY); }

// A negative D shrinks: (2,2,8,8) with -1 gives (3,3,7,7).
TRect Inflated(const TRect& R, Integer D) { return TRect(R.Left - D, R.Top - D, R.Right + D, R.Bottom + D); }

}  // namespace

// Shared routines ------------------------------------------------------------------

Integer ToContainerMouseButton(TMouseButton AButton) {
    switch (AButton) {
    case mbLeft: return qxcmbLeft;
    case mbRight: return qxcmbRight;
    case mbMiddle: return qxcmbMiddle;
    }
    return qxcmbNone;
}

// The width per side in pixels. Styles not named here fall to 1, so cbsSingle, cbsUltraFlat and
// cbsOffice11 measure the same.
Integer ContainerBorderWidth(TqxContainerBorderStyle ABorderStyle) {
    switch (ABorderStyle) {
    case cbsNone: return 0;
    case cbsThick:
    case cbsFlat:
    case cbs3D: return 2;
    default: return 1;
    }
}

// The container test comes first, so a container passed in answers itself; an inner control
// answers through its interface, and any other control gives nullptr.
TqxContainer* ContainerOfControl(TControl* AControl) {
    if (auto* container = dynamic_cast<TqxContainer*>(AControl)) return container;
    if (auto* inner = Supports<IqxContainerInnerControl>(AControl)) return inner->GetControlContainer();
    return nullptr;
}

// The corner where the column of the vertical bar meets the row of the horizontal one, empty
// unless both bars show. The bars are placed in container coordinates, hence the shift by the
// inner control's position: bars giving (180,80,197,97) over an inner control at (2,2) yield
// (178,78,195,95).
TRect InnerControlSizeGripRect(TWinControl* AInnerControl) {
    TRect result;
    TqxContainer* container = ContainerOfControl(AInnerControl);
    if (!container || container == AInnerControl) return result;
    TqxControlScrollBar* h = container->HScrollBar();
    TqxControlScrollBar* v = container->VScrollBar();
    if (!h || !v || !h->Visible() || !v->Visible()) return result;
    result = TRect(v->Left(), h->Top(), v->Left() + v->Width(), h->Top() + h->Height());
    OffsetBy(result, -AInnerControl->Left(), -AInnerControl->Top());
    return result;
}

// The canvas is made on first use and stays owned by screenCanvas; callers must not delete the
// pointer.
TqxScreenCanvas* ContainerScreenCanvas() {
    if (!screenCanvas) screenCanvas = std::make_unique<TqxScreenCanvas>();
    return screenCanvas.get();
}

TRect ControlSizeRect(TControl* AControl) { return TRect(0, 0, AControl->Width(), AControl->Height()); }

void CopyFont(TFont* ASource, TFont* ADest) {
    if (ASource && ADest) ADest->Assign(ASource);
}

TShiftState CurrentShiftState() { return KeyboardStateToShiftState(); }

// The point starts zeroed, so a failed GetCursorPos reads as (0,0).
TPoint GetCursorScreenPos() {
    POINT p{};
    GetCursorPos(&p);
    return TPoint(p.x, p.y);
}

void InvalidateControlRect(TWinControl* AControl) {
    if (AControl && AControl->HandleAllocated())
        ::InvalidateRect(AControl->WindowHandle(), ControlSizeRect(AControl).AsRect(), FALSE);
}

// Invalidates the whole control less R, which is in the control's client coordinates. An empty R
// takes nothing away, so everything is invalidated.
void InvalidateRectOutside(TWinControl* AControl, const TRect& R, bool AEraseBackground) {
    if (!AControl || !AControl->HandleAllocated()) return;
    TGdiObject<HRGN> region(CreateRectRgnIndirect(ControlSizeRect(AControl).AsRect()));
    TGdiObject<HRGN> inner(CreateRectRgnIndirect(R.AsRect()));
    CombineRgn(region, region, inner, RGN_DIFF);
    InvalidateRgn(AControl->WindowHandle(), region, AEraseBackground);
}

// Invalidates the ring between R and AInner; an empty AInner leaves all of R. Unlike the overload
// above, an empty R does nothing.
void InvalidateRectOutside(TWinControl* AControl, const TRect& R, const TRect& AInner, bool AEraseBackground) {
    if (!AControl || !AControl->HandleAllocated() || R.IsEmpty()) return;
    TGdiObject<HRGN> region(CreateRectRgnIndirect(R.AsRect()));
    if (!AInner.IsEmpty()) {
        TGdiObject<HRGN> inner(CreateRectRgnIndirect(AInner.AsRect()));
        CombineRgn(region, region, inner, RGN_DIFF);
    }
    InvalidateRgn(AControl->WindowHandle(), region, AEraseBackground);
}

// Moves each side without a border inward by AWidth, undoing for that side an earlier growth by
// the same width. GetVisibleBounds relies on this pairing.
void ShrinkRectWhereNoBorder(TRect& R, TqxBorders AEdges, Integer AWidth) {
    if (!AEdges.Contains(bLeft)) R.Left += AWidth;
    if (!AEdges.Contains(bTop)) R.Top += AWidth;
    if (!AEdges.Contains(bRight)) R.Right -= AWidth;
    if (!AEdges.Contains(bBottom)) R.Bottom -= AWidth;
}

// Builds the window's shape as R, joined with a copy of R moved right and down for the shadow,
// less AHole. With ANoRegion the handle stays null, and handing null to SetWindowRgn gives the
// window back its full rectangle.
void SetShadowedWindowRegion(HWND AWindow, const TRect& R, bool ANoRegion, const TRect& AHole, bool AShadow) {
    TGdiObject<HRGN> region;
    if (!ANoRegion) {
        region.Reset(CreateRectRgnIndirect(R.AsRect()));
        if (AShadow) {
            TRect shadow = R;
            OffsetBy(shadow, qxContainerShadowWidth, qxContainerShadowWidth);
            TGdiObject<HRGN> moved(CreateRectRgnIndirect(shadow.AsRect()));
            CombineRgn(region, region, moved, RGN_OR);
        }
        if (!AHole.IsEmpty()) {
            TGdiObject<HRGN> hole(CreateRectRgnIndirect(AHole.AsRect()));
            CombineRgn(region, region, hole, RGN_DIFF);
        }
    }
    // GetWindowRgn copies into a region that already exists, so an empty one is made to receive
    // it; ERROR here means the window has no region.
    TGdiObject<HRGN> current(CreateRectRgn(0, 0, 0, 0));
    const bool hasCurrent = GetWindowRgn(AWindow, current) != ERROR;
    if (!region && !hasCurrent) return;
    // An equal region is left alone because this runs on every refresh, mouse moves included.
    // Setting it again would repaint the window and send WM_WINDOWPOSCHANGED, which Dispatch
    // answers with another refresh when the background is transparent.
    if (region && hasCurrent && EqualRgn(region, current)) return;
    // The window owns the region from here on.
    SetWindowRgn(AWindow, region.Release(), TRUE);
}

bool OwnScrollBarsSupported() { return GetScrollBarInfoFunction() != nullptr; }

bool QueryScrollBarInfo(HWND AWindow, LONG AObject, SCROLLBARINFO& AInfo) {
    TGetScrollBarInfo function = GetScrollBarInfoFunction();
    if (!function) return false;
    // The size must be filled in before the call, as the system checks it and fails otherwise.
    AInfo.cbSize = sizeof(SCROLLBARINFO);
    return function(AWindow, AObject, &AInfo) != FALSE;
}

bool NativeStyleThemeUsable(TqdThemeClass AThemeClass) { return ThemeClassUsable(AThemeClass); }

// TqxContainerViewInfo -------------------------------------------------------------

void TqxContainerViewInfo::OffsetRects(Integer DX, Integer DY) {
    OffsetBy(Bounds, DX, DY);
    OffsetBy(BorderRect, DX, DY);
    OffsetBy(ClientRect, DX, DY);
}

// The flat and 3D styles draw two nested one-pixel frames, which add up to the 2 that
// ContainerBorderWidth reserves for them. The plain styles draw a single frame of BorderWidth, and
// cbsNone draws nothing.
void TqxContainerViewInfo::DrawBorder(TqxCanvas* ACanvas, const TRect& R) {
    switch (GetBorderStyle()) {
    case cbsSingle:
    case cbsThick: ACanvas->FrameRect(R, BorderColor, BorderWidth); break;
    case cbsFlat: {
        ACanvas->DrawEdge(R, true, true, Edges);
        ACanvas->FrameRect(Inflated(R, -1), clBtnFace, 1);
        break;
    }
    case cbs3D: {
        ACanvas->DrawEdge(R, true, true, Edges);
        ACanvas->DrawComplexFrame(Inflated(R, -1), cl3DDkShadow, cl3DLight, Edges, 1);
        break;
    }
    default: break;
    }
}

void TqxContainerViewInfo::InternalPaint(TqxCanvas* ACanvas) {
    if (NativeStyle) {
        if (GetBorderStyle() == cbsNone) {
            FillRectSolid(ACanvas, Bounds, BackgroundColor);
            return;
        }
        // Content starts as the full Bounds, so without a theme handle the background covers
        // everything and no frame area is left around it.
        TRect content = Bounds;
        if (HTHEME theme = CachedThemeHandle(ThemeClass))
            qd::GetThemeBackgroundContentRectByRef(theme, ACanvas->GetHandle(), NativePart, NativeState, Bounds,
                                                   content);
        // The window frame colour is the fallback; the combo box theme overwrites it when it has a
        // border colour.
        COLORREF border = ColorToRGB(clWindowFrame);
        if (HTHEME combo = CachedThemeHandle(totComboBox)) qd::GetThemeColor(combo, 1, 1, kThemeBorderColor, &border);
        FillRectSolid(ACanvas, content, BackgroundColor);
        FillRectAround(ACanvas, Bounds, content, GetSolidBrush(static_cast<TColor>(border)));
        return;
    }
    const Integer w = BorderWidth;
    // Grows BorderRect back to the outer edge of the border. Right and bottom grow only where an
    // edge exists, so that the shadow is drawn against the side as it is seen.
    TRect r(BorderRect.Left - w, BorderRect.Top - w, BorderRect.Right + (Edges.Contains(bRight) ? w : 0),
            BorderRect.Bottom + (Edges.Contains(bBottom) ? w : 0));
    if (Shadow) DrawContainerShadow(ACanvas, r);
    // With the shadow drawn, the missing sides are pushed outward so that their frame line misses
    // the content. With width 100, no right edge, no shadow and border width 1, BorderRect.Right
    // is 100 and r.Right becomes 101, putting that line just past the window.
    if (!Edges.Contains(bRight)) r.Right += w;
    if (!Edges.Contains(bBottom)) r.Bottom += w;
    DrawBorder(ACanvas, r);
    FillRectSolid(ACanvas, BorderRect, BackgroundColor);
}

// TqxContainer: life ---------------------------------------------------------------

TqxContainer::TqxContainer(TComponent* AOwner)
    : TqxContainer(AOwner, TqxContainerStyleClass::Of<TqxContainerStyle>(),
                   TqxContainerViewInfoClass::Of<TqxContainerViewInfo>()) {}

TqxContainer::TqxContainer(TComponent* AOwner, TqxContainerStyleClass AStyleClass,
                           TqxContainerViewInfoClass AViewInfoClass, TqxContainerStylesClass AStylesClass)
    : TqxControl(AOwner),
      styleClass_(AStyleClass),
      stylesClass_(StylesClassOrDefault(AStylesClass)),
      viewInfoClass_(AViewInfoClass) {
    // While this is set, ContainerStyleChanged, Resize and AlignControls hold back, since they
    // would otherwise work with styles and view info that are not complete yet.
    creating_ = true;
    styles_.reset(stylesClass_.Create(this, styleClass_));
    styles_->SetOnChanged(TNotifyEvent(this, &TqxContainer::ContainerStyleChanged));
    // Primes the pair that ActiveStyle compares and returns; the state and the style must always
    // be stored together.
    cachedState_ = TqxContainerState{qcsNormal};
    cachedStyle_ = Style();
    viewInfo_.reset(viewInfoClass_.Create());
    LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
    SetControlStyle(ControlStyle() + csCaptureMouse + csSetCaption);
    SetTabStop(true);
    InitParentColor();
    ResetInnerControlRegion();
    creating_ = false;
}

// The order matters: tracking stops before the object it would call back is taken apart, and
// destroying_ is set before viewInfo_ goes, because methods such as AdjustClientRect test it
// before reading viewInfo_. The change event is cut and the cached pointer dropped before the
// styles they refer to are freed.
TqxContainer::~TqxContainer() {
    EndMouseTracking(this);
    destroying_ = true;
    viewInfo_.reset();
    styles_->SetOnChanged(TNotifyEvent());
    cachedStyle_ = nullptr;
    styles_.reset();
}

// The parent's colour is followed only if the class wants it, the control is not in place and the
// style has no colour of its own. Otherwise clWindow is set with applyingStyle_ on, so that
// CM_COLORCHANGED does not record it in the style as an assigned colour.
void TqxContainer::InitParentColor() {
    SetParentColor(DefaultParentColor() && !IsInplace() && !Style()->IsValueAssigned(csvColor));
    if (!ParentColor()) {
        const bool applying = applyingStyle_;
        applyingStyle_ = true;
        TScopeExit restore([&] { applyingStyle_ = applying; });
        SetColor(clWindow);
    }
}

bool TqxContainer::IsDestroying() const { return destroying_ || ComponentState().Contains(csDestroying); }

// Without a parent the answer is false and AColor is left as it was.
bool TqxContainer::StyleOwnerParentControlColor(TColor& AColor) const {
    if (!Parent()) return false;
    AColor = Parent()->Color();
    return true;
}

// Styles and state ---------------------------------------------------------------------

TqxContainerStyle* TqxContainer::ActiveStyle() {
    // The style is looked up again only when the state differs from that of the last call. Code
    // that changes ContainerState must do so before calling this, as CalculateViewInfo does.
    if (viewInfo_->ContainerState == cachedState_ && cachedStyle_) return cachedStyle_;
    cachedState_ = viewInfo_->ContainerState;
    cachedStyle_ = InternalGetActiveStyle();
    return cachedStyle_;
}

// One state wins when several are set: disabled, then focused, then hot. A control both focused
// and hot gets StyleFocused, and hot counts only while the normal style has hot tracking on.
TqxContainerStyle* TqxContainer::InternalGetActiveStyle() {
    const TqxContainerState state = viewInfo_->ContainerState;
    if (state.Contains(qcsDisabled)) return StyleDisabled();
    if (state.Contains(qcsFocused)) return StyleFocused();
    if (Style()->HotTrack() && state.Contains(qcsHot)) return StyleHot();
    return Style();
}

bool TqxContainer::IsNativeStyle() const {
    return Style()->LookAndFeel()->GetNativeStyle() && NativeStyleThemeUsable(GetThemeClass());
}

// Themed drawing never has a shadow, whatever the style says; the extent, the region and the
// painting all take this answer.
bool TqxContainer::HasShadow() { return ActiveStyle()->Shadow() && !IsNativeStyle(); }

// The theme state number, tested in order of precedence: disabled 4, focused 5, hot 2, otherwise
// 1. It reads ContainerState, so it is right only once that has been calculated.
Integer TqxContainer::GetNativeState() const {
    if (!Enabled()) return 4;
    if (const_cast<TqxContainer*>(this)->Focused()) return 5;
    return viewInfo_->ContainerState.Contains(qcsHot) ? 2 : 1;
}

void TqxContainer::ContainerStyleChanged(TObject*) {
    // Changes during loading are dropped here because Loaded calls this once at the end.
    if (creating_ || ComponentState().Contains(csLoading) || IsDestroying()) return;
    RefreshViewStateAtCursor(false);
    const bool applying = applyingStyle_;
    // With the flag on, the SetColor and SetFont below are taken by Dispatch as coming from the
    // style. Without it they would be written back to the style and start this handler again. The
    // earlier value is restored, so nested calls work.
    applyingStyle_ = true;
    TScopeExit restore([&] { applyingStyle_ = applying; });
    // A control that follows its parent's colour keeps doing so unless the style has a colour
    // assigned.
    if (!ParentColor() || Style()->IsValueAssigned(csvColor)) SetColor(Style()->GetEffectiveColor());
    if (Style()->Font()) {
        // The control's font follows the style without giving up ParentFont.
        const bool parentFont = ParentFont();
        SetFont(Style()->Font());
        if (parentFont && !ParentFont() && !Style()->IsValueAssigned(csvFont)) SetParentFont(true);
    }
}

// Geometry ---------------------------------------------------------------------------------

void TqxContainer::GetBorderExtent(TRect& R) {
    // R returns four widths, not a rectangle: how far BorderRect lies in from each side of the
    // window. A single border on all edges gives (1,1,1,1), and a shadow then adds its width to
    // the right and bottom only. A transparent border takes 2 on every side, whichever edges are
    // on.
    TqxContainerStyle* style = ActiveStyle();
    const bool native = viewInfo_->NativeStyle;
    if (style->TransparentBorder()) {
        R = TRect(2, 2, 2, 2);
    } else if (!style->HasBorder() || (native && Style()->BorderStyle() == cbsNone)) {
        R = TRect(0, 0, 0, 0);
    } else if (native) {
        R = TRect(2, 2, 2, 2);
    } else {
        const Integer w = ContainerBorderWidth(viewInfo_->GetBorderStyle());
        const TqxBorders edges = style->Edges();
        R = TRect(edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
                  edges.Contains(bBottom) ? w : 0);
    }
    if (HasShadow()) {
        R.Right += qxContainerShadowWidth;
        R.Bottom += qxContainerShadowWidth;
    }
}

// The part of the window that shows: the area inside the extent, grown by the border width on the
// sides that have an edge. At width 100 with a plain single border, 1..99 grows back to 0..100;
// with a transparent border, 2..98 grows to 1..99, and a missing left edge moves the left side
// back to 2.
void TqxContainer::GetVisibleBounds(TRect& R) {
    TRect extent;
    GetBorderExtent(extent);
    R = TRect(extent.Left, extent.Top, Width() - extent.Right, Height() - extent.Bottom);
    const Integer w = ContainerBorderWidth(viewInfo_->GetBorderStyle());
    R = Inflated(R, w);
    ShrinkRectWhereNoBorder(R, ActiveStyle()->Edges(), w);
}

// The area in which the pointer makes the control hot. In-place controls use their whole
// rectangle; others lose the shadow strip and the gap of a transparent border.
void TqxContainer::GetHotTrackBounds(TRect& R) {
    R = TRect(0, 0, Width(), Height());
    if (IsInplace()) return;
    if (viewInfo_->Shadow) {
        R.Right -= qxContainerShadowWidth;
        R.Bottom -= qxContainerShadowWidth;
    }
    TqxContainerStyle* style = Style();
    if (style->HasBorder()) {
        if (!viewInfo_->NativeStyle) {
            if (style->TransparentBorder()) {
                const Integer w = ContainerBorderWidth(viewInfo_->GetBorderStyle());
                // At border width 1 this insets by 1, and a side without an edge moves in by 1
                // more, making 2, the full transparent extent. At width 2 it insets by 0, and a
                // side without an edge then moves in by 2.
                R = Inflated(R, w - 2);
                ShrinkRectWhereNoBorder(R, ActiveStyle()->Edges(), w);
            }
        } else if (style->BorderStyle() == cbsNone && style->TransparentBorder()) {
            R = Inflated(R, -2);
        }
    } else if (style->TransparentBorder()) {
        R = Inflated(R, -2);
    }
}

void TqxContainer::CalculateViewInfo(const TPoint& P, bool AHotTrack) {
    TqxContainerViewInfo& vi = *viewInfo_;
    vi.NativeStyle = IsNativeStyle();
    // The old border width is noted before the state is recalculated, for the check after the
    // first pass.
    const Integer previousWidth = ContainerBorderWidth(vi.GetBorderStyle());
    auto calculateState = [&] {
        TqxContainerState state;
        if (!Enabled()) {
            // Disabled stands alone, and a control being designed is always normal, so neither can
            // be focused or hot.
            state = TqxContainerState{qcsDisabled};
        } else if (IsDesigning()) {
            state = TqxContainerState{qcsNormal};
        } else {
            state = Focused() ? TqxContainerState{qcsFocused} : TqxContainerState{qcsNormal};
            if (AHotTrack) {
                TRect hot;
                GetHotTrackBounds(hot);
                // Hot is added to the focused or normal state rather than replacing it.
                if (PointIn(hot, P)) state += qcsHot;
            }
        }
        vi.ContainerState = state;
        // This has to follow the assignment of ContainerState, on which ActiveStyle bases its
        // choice.
        TqxContainerStyle* style = ActiveStyle();
        if (!style->HotTrack())
            vi.HotState = qxhsNoHotTrack;
        else
            vi.HotState = state.Contains(qcsFocused) || state.Contains(qcsHot) ? qxhsHot : qxhsNotHot;
        // Themed drawing takes the border style of the normal style; otherwise the style of the
        // current state decides. The ultra-flat and Office 11 borders are reduced to a single line
        // here, and differ only in the colour chosen further down.
        if (vi.NativeStyle) {
            vi.BorderStyle = Style()->BorderStyle();
        } else {
            vi.BorderStyle = style->BorderStyle();
            if (vi.BorderStyle == cbsUltraFlat || vi.BorderStyle == cbsOffice11) vi.BorderStyle = cbsSingle;
        }
    };
    calculateState();
    // The hot area depends on the border width, which the state itself can change. Going from a
    // thick border (2) to a single one (1) with a transparent border, the hot area first starts at
    // x = 0 and then at x = 1. A pointer at 0 was hot in the first pass and must be tested again
    // against the narrower border.
    if (!vi.NativeStyle && ContainerBorderWidth(vi.GetBorderStyle()) < previousWidth) calculateState();
    if (vi.NativeStyle) {
        vi.ThemeClass = GetThemeClass();
        vi.NativePart = GetNativePart();
        vi.NativeState = GetNativeState();
    }
    TqxContainerStyle* style = ActiveStyle();
    vi.Bounds = TRect(0, 0, Width(), Height());
    TRect extent;
    GetBorderExtent(extent);
    // The client area is the same as the inside of the border at this point; the inner control is
    // later fitted to it.
    vi.BorderRect = TRect(vi.Bounds.Left + extent.Left, vi.Bounds.Top + extent.Top, vi.Bounds.Right - extent.Right,
                          vi.Bounds.Bottom - extent.Bottom);
    vi.ClientRect = vi.BorderRect;
    vi.BorderWidth = ContainerBorderWidth(vi.GetBorderStyle());
    vi.Edges = style->Edges();
    vi.Shadow = HasShadow();
    // Read from the style and not from vi.BorderStyle, which already holds cbsSingle for these two
    // borders.
    const TqxContainerBorderStyle activeBorder = style->BorderStyle();
    if (activeBorder == cbsUltraFlat || activeBorder == cbsOffice11) {
        const TqxContainerState state = vi.ContainerState;
        // While designing, an enabled control shows the highlighted border although its state is
        // plain normal.
        const bool highlighted =
            state.Contains(qcsFocused) || (state.Contains(qcsHot) && style->HotTrack()) || (IsDesigning() && Enabled());
        vi.BorderColor = highlighted ? GetEditBorderHighlightColor(activeBorder == cbsOffice11) : clBtnShadow;
    } else {
        vi.BorderColor = style->BorderColor();
    }
    TColor background = style->Color();
    // A disabled themed control takes its fill from the theme; if the theme or the colour is not
    // to be had, the style's colour stays.
    if (vi.NativeStyle && !Enabled())
        if (HTHEME theme = CachedThemeHandle(vi.ThemeClass)) {
            COLORREF fill;
            if (SUCCEEDED(qd::GetThemeColor(theme, vi.NativePart, vi.NativeState, kThemeFillColor, &fill)))
                background = static_cast<TColor>(fill);
        }
    vi.SetBackgroundColor(background);
}

void TqxContainer::CalculateInnerControlRegion(const TRect& ABounds, TWinControl* AControl,
                                               TqxContainerInnerControlRegion& ARegion) {
    // Works out which part of the control lies within ABounds, in the control's own coordinates.
    // With bounds (2,2,98,20) and a control at (2,2,98,30), the bottom overhangs by 10, so the
    // rectangle is (0,0,96,18) and WholeVisible is false.
    TRect r(0, 0, AControl->Width(), AControl->Height());
    const TRect b = AControl->BoundsRect();
    if (b.Left < ABounds.Left) r.Left += ABounds.Left - b.Left;
    if (b.Top < ABounds.Top) r.Top += ABounds.Top - b.Top;
    if (b.Right > ABounds.Right) r.Right -= b.Right - ABounds.Right;
    if (b.Bottom > ABounds.Bottom) r.Bottom -= b.Bottom - ABounds.Bottom;
    ARegion.Rect = r;
    ARegion.WholeVisible = r == TRect(0, 0, AControl->Width(), AControl->Height());
}

void TqxContainer::AdjustInnerControl() {
    if (!innerControl_) return;
    const TRect client = viewInfo_->ClientRect;
    // Bounds that already match are not set again, which spares the messages a move would bring.
    if (innerControl_->BoundsRect() == client) return;
    // Setting the bounds can lead back to RefreshViewState; the flag makes it return at once, so
    // the view info is not recalculated halfway through a refresh.
    adjustingInnerControl_ = true;
    TScopeExit done([&] { adjustingInnerControl_ = false; });
    innerControl_->SetBounds(client.Left, client.Top, client.Width(), client.Height());
}

void TqxContainer::ApplyStyleToInnerControl() {
    if (!innerControl_) return;
    innerControl_->SetColor(viewInfo_->BackgroundColor);
    innerControl_->SetFont(ActiveStyle()->GetPaintFont());
}

TRect TqxContainer::ClientBounds() { return viewInfo_->ClientRect; }

void TqxContainer::AdjustClientRect(TRect& Rect) {
    // During destruction viewInfo_ may already be gone, so Rect stays as the caller passed it.
    if (!IsDestroying()) Rect = viewInfo_->ClientRect;
}

void TqxContainer::AlignControls(TControl* AControl, TRect& Rect) {
    // Only a container that accepts child controls aligns them in the usual way. Otherwise a
    // single control is not moved but clipped to the client rectangle by a window region.
    if (ControlStyle().Contains(csAcceptsControls)) {
        TqxControl::AlignControls(AControl, Rect);
        return;
    }
    if (innerControlAlignLock_ > 0 || IsInternalControl(AControl)) return;
    if (!AControl) {
        TqxControl::AlignControls(AControl, Rect);
        return;
    }
    auto* control = dynamic_cast<TWinControl*>(AControl);
    if (creating_ || !control || !control->HandleAllocated()) return;
    TqxContainerInnerControlRegion region;
    CalculateInnerControlRegion(viewInfo_->ClientRect, control, region);
    // The region is set only if it differs from the one last stored, or if the control is not the
    // inner one.
    const bool apply = control != innerControl_ || region.WholeVisible != innerControlRegion_.WholeVisible ||
                       (!region.WholeVisible && region.Rect != innerControlRegion_.Rect);
    if (!apply) return;
    // A null region removes the clipping. A region passed to SetWindowRgn belongs to the system
    // afterwards, so it is created bare and not freed here.
    if (region.WholeVisible)
        SetWindowRgn(control->WindowHandle(), nullptr, TRUE);
    else
        SetWindowRgn(control->WindowHandle(), CreateRectRgnIndirect(region.Rect.AsRect()), TRUE);
    innerControlRegion_ = region;
}

// Recalculation and painting ----------------------------------------------------------

void TqxContainer::SetShadowedRegion() {
    TRect visible;
    GetVisibleBounds(visible);
    // A themed border fills the whole window rectangle, so no region is cut; a themed control
    // without a border still gets one.
    const bool noRegion = viewInfo_->NativeStyle && viewInfo_->GetBorderStyle() != cbsNone;
    SetShadowedWindowRegion(WindowHandle(), visible, noRegion, TRect(), viewInfo_->Shadow);
}

bool TqxContainer::RefreshViewState(const TPoint& P, Integer, TShiftState AShift, bool) {
    // The answer is true here too, although nothing was refreshed.
    if (adjustingInnerControl_ || IsDestroying()) return true;
    // Hot tracking is considered only with no button or modifier key down, so a control does not
    // turn hot while something is dragged across it. The steps after this depend on its results:
    // ClientRect for the inner bounds, BackgroundColor for the inner colour, Shadow for the
    // region.
    CalculateViewInfo(P, AShift.Empty() && ActiveStyle()->HotTrack());
    AdjustInnerControl();
    ApplyStyleToInnerControl();
    if (HandleAllocated()) SetShadowedRegion();
    // With an inner control only the area outside BorderRect is invalidated, because the inner
    // window covers the rest and paints itself.
    if (!innerControl_)
        TqxControl::InvalidateRect(TRect(0, 0, Width(), Height()), false);
    else
        InvalidateRectOutside(this, viewInfo_->BorderRect, false);
    // Tracking starts with the hot area just calculated, so that leaving it is noticed even if no
    // further mouse message reaches the control.
    if (viewInfo_->ContainerState.Contains(qcsHot)) {
        TRect hot;
        GetHotTrackBounds(hot);
        BeginMouseTracking(this, hot, this);
    }
    return true;
}

bool TqxContainer::RefreshViewStateAtCursor(bool AIsMouseEvent) {
    // Moving the inner control or changing the region can send messages that call this again;
    // refreshingViewState_ ends that recursion. A window handle is needed to convert the cursor
    // position, so without one nothing happens and the answer is false.
    if (!HandleAllocated() || IsDestroying() || refreshingViewState_) return false;
    refreshingViewState_ = true;
    TScopeExit done([&] { refreshingViewState_ = false; });
    return RefreshViewState(ScreenToClient(GetCursorScreenPos()), qxcmbNone, CurrentShiftState(), AIsMouseEvent);
}

void TqxContainer::ClipToVisibleBounds() {
    // Repeats on the canvas the shape that SetShadowedRegion gives the window.
    if (viewInfo_->NativeStyle) return;
    TRect visible;
    GetVisibleBounds(visible);
    auto* region = new TqxRegion(visible);
    if (viewInfo_->Shadow) {
        TRect shadow = visible;
        OffsetBy(shadow, qxContainerShadowWidth, qxContainerShadowWidth);
        region->Combine(new TqxRegion(shadow), rcmAdd);
    }
    QxCanvas()->SetClipRegion(region, rcmIntersect);
}

void TqxContainer::Paint() {
    if (!RectVisible(QxCanvas()->GetHandle(), viewInfo_->Bounds.AsRect())) return;
    // A paint copy goes to another device context, where the window's own region does not apply,
    // so the same shape is set as a clip region.
    if (ControlState().Contains(csPaintCopy)) ClipToVisibleBounds();
    viewInfo_->Paint(QxCanvas());
}

// Own scroll bars over the inner window -------------------------------------------

bool TqxContainer::GetInnerScrollBarInfo(SCROLLBARINFO& AInfo, TScrollBarKind AKind) {
    // Both windows must exist, since asking for a handle that is not there yet could create it.
    if (IsDestroying() || !Parent() || !innerControl_ || !HandleAllocated() || !innerControl_->HandleAllocated())
        return false;
    return QueryScrollBarInfo(innerControl_->WindowHandle(), AKind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL,
                              AInfo);
}

bool TqxContainer::IsInnerScrollBarVisible(const SCROLLBARINFO& AInfo) {
    // Element 0 holds the state of the bar as a whole; the others describe its buttons and thumb.
    return (AInfo.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

bool TqxContainer::GetScrollBarEnabled(TqxControlScrollBar* AScrollBar, const SCROLLBARINFO& AInfo) {
    return AScrollBar->Parent() && AScrollBar->Parent()->Enabled() &&
           (AInfo.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

// Turns the screen rectangle into container coordinates. A bar that starts left of or above the
// container, or is larger than it, gives an empty rectangle, and UpdateScrollBarPosition then
// hides its own bar.
void TqxContainer::GetScrollBarBounds(const TRect& AScreenRect, TRect& R) {
    const TPoint topLeft = ScreenToClient(TPoint(AScreenRect.Left, AScreenRect.Top));
    R = TRect(topLeft.X, topLeft.Y, topLeft.X + AScreenRect.Width(), topLeft.Y + AScreenRect.Height());
    if (R.Left < 0 || R.Top < 0 || AScreenRect.Width() > Width() || AScreenRect.Height() > Height()) R = TRect();
}

void TqxContainer::SetScrollBarVisible(TqxControlScrollBar* AScrollBar, bool AVisible) {
    AScrollBar->SetVisible(AVisible);
    // The bar is raised because it has to lie over the inner window's native bar to cover it.
    if (AVisible) {
        AScrollBar->SetCtl3D(false);
        AScrollBar->BringToFront();
    }
}

// Lays the container's bar exactly over the native bar of the inner window, or hides it if that
// bar is missing, invisible or off screen.
void TqxContainer::UpdateScrollBarPosition(TqxControlScrollBar* AScrollBar) {
    SCROLLBARINFO info{};
    if (GetInnerScrollBarInfo(info, AScrollBar->Kind()) && IsInnerScrollBarVisible(info)) {
        AScrollBar->SetEnabled(GetScrollBarEnabled(AScrollBar, info));
        TRect bounds;
        GetScrollBarBounds(
            TRect(info.rcScrollBar.left, info.rcScrollBar.top, info.rcScrollBar.right, info.rcScrollBar.bottom),
            bounds);
        AScrollBar->SetBoundsRect(bounds);
        SetScrollBarVisible(AScrollBar, !bounds.IsEmpty());
        return;
    }
    SetScrollBarVisible(AScrollBar, false);
}

void TqxContainer::UpdateInnerScrollBars(bool AValuesOnly) {
    if (!innerControl_ || !HasScrollBars() || IsDestroying() || !OwnScrollBarsSupported()) return;
    for (TqxControlScrollBar* bar : {HScrollBar(), VScrollBar()}) {
        if (!bar) continue;
        // With AValuesOnly the place and visibility stay as they are, and only range, position and
        // page are taken over.
        if (!AValuesOnly) UpdateScrollBarPosition(bar);
        if (!bar->Visible() || !innerControl_->HandleAllocated()) continue;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        if (!GetScrollInfo(innerControl_->WindowHandle(), bar->Kind() == sbHorizontal ? SB_HORZ : SB_VERT, &info))
            continue;
        // The page is held to at most nMax: a range up to 9 with a page of 20 passes 9.
        const Integer page = std::min<Integer>(static_cast<Integer>(info.nPage), info.nMax);
        bar->SetScrollParams(info.nMin, info.nMax, info.nPos, page, true);
    }
}

void TqxContainer::PostUpdateInnerScrollBars() {
    // Posted rather than called, so the bars are read after the current message is done; Dispatch
    // handles QXM_UPDATEINNERSCROLLBARS with a full update.
    if (HandleAllocated() && innerControl_ && !IsDestroying())
        PostMessageW(WindowHandle(), QXM_UPDATEINNERSCROLLBARS, 0, 0);
}

// Focus --------------------------------------------------------------------------------

bool TqxContainer::OwnWindowHasFocus() const { return HandleAllocated() && GetFocus() == WindowHandle(); }

bool TqxContainer::InnerHasFocus() const {
    return innerControl_ && innerControl_->HandleAllocated() && GetFocus() == innerControl_->WindowHandle();
}

bool TqxContainer::Focused() {
    // While the handle is being destroyed the control counts as unfocused, even if the system
    // still reports the focus here.
    if (IsDesigning() || ControlState().Contains(csDestroyingHandle)) return false;
    return OwnWindowHasFocus() || InnerHasFocus();
}

void TqxContainer::SetFocus() {
    if (IsDesigning() || IsFocusWithin()) return;
    TqxControl::SetFocus();
    // The focus is passed on only if the container really received it. The form is told as well,
    // because GetTabOrderList and KeyDown compare its ActiveControl with the inner control.
    if (innerControl_ && innerControl_->HandleAllocated() && OwnWindowHasFocus()) {
        FocusInnerControl();
        if (TCustomForm* form = GetParentForm(this)) form->FocusControl(innerControl_);
    }
}

void TqxContainer::FocusInnerControl() {
    if (innerControl_) innerControl_->SetFocus();
}

bool TqxContainer::MayFocus() { return !InnerHasFocus(); }

void TqxContainer::GetTabOrderList(std::vector<TWinControl*>& List) {
    if (HasChildTabStops()) {
        TqxControl::GetTabOrderList(List);
        return;
    }
    TCustomForm* form = GetParentForm(this);
    // While the inner control is the active one it takes the container's place in the list, so
    // that moving on from it starts at the right position. The length and order of the list do not
    // change.
    if (!innerControl_ || !form || form->ActiveControl() != innerControl_ || !CanFocus()) return;
    const auto it = std::find(List.begin(), List.end(), this);
    if (it != List.end()) *it = innerControl_;
}

bool TqxContainer::CanFocusOnClick() {
    // A click must not pull the focus from the inner control to the container around it.
    return TqxControl::CanFocusOnClick() && !InnerHasFocus() && !forwardedMouseEvent_;
}

void TqxContainer::FocusChanged() {
    RefreshViewStateAtCursor(false);
    TqxControl::FocusChanged();
}

void TqxContainer::KeyDown(Word& Key, TShiftState Shift) {
    TqxControl::KeyDown(Key, Shift);
    // Only Tab and Shift+Tab move on; with Ctrl or Alt, or when the control uses Tab itself, the
    // key is left alone.
    if (Key != VK_TAB || !Focused() || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt) || HandlesTabKey()) return;
    Key = 0;
    if (TCustomForm* form = GetParentForm(this)) {
        // While the inner control is the form's active one it stands in the tab order in the container's place.
        TWinControl* current = innerControl_ && form->ActiveControl() == innerControl_ ? innerControl_ : this;
        form->SelectNext(current, !Shift.Contains(ssShift), true);
    }
    // If there was nowhere else to go, the focus is still on the container's own window and
    // returns to the inner control.
    if (OwnWindowHasFocus() && innerControl_) innerControl_->SetFocus();
}

// Mouse ------------------------------------------------------------------------------------

void TqxContainer::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseDown(Button, Shift, X, Y);
    RefreshViewState(TPoint(X, Y), ToContainerMouseButton(Button), Shift, true);
}

void TqxContainer::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseUp(Button, Shift, X, Y);
    RefreshViewState(TPoint(X, Y), ToContainerMouseButton(Button), Shift, true);
}

void TqxContainer::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseMove(Shift, X, Y);
    RefreshViewState(TPoint(X, Y), qxcmbNone, Shift, true);
    // The base call may run handlers that begin destruction. RefreshViewState checks for that
    // itself, but GetHotTrackBounds reads viewInfo_ without checking.
    if (IsDestroying()) return;
    TRect hot;
    GetHotTrackBounds(hot);
    BeginMouseTracking(this, hot, this);
}

void TqxContainer::MouseEnter(TControl* AControl) {
    TqxControl::MouseEnter(AControl);
    RefreshViewStateAtCursor(true);
    TRect hot;
    GetHotTrackBounds(hot);
    BeginMouseTracking(this, hot, this);
}

void TqxContainer::MouseLeave(TControl* AControl) {
    TqxControl::MouseLeave(AControl);
    RefreshViewStateAtCursor(true);
    EndMouseTracking(this);
}

void TqxContainer::MouseTrackingLeave() {
    // Leaving the tracked area is treated as an ordinary mouse leave, with no control to name.
    MouseLeave(static_cast<TControl*>(nullptr));
    EndMouseTracking(this);
}

// Other hooks ----------------------------------------------------------------------------

void TqxContainer::CreateParams(TCreateParams& Params) {
    TqxControl::CreateParams(Params);
    // Without these styles the system does not invalidate the whole window on each size change;
    // Resize refreshes the view state and invalidates what is needed.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TqxContainer::CreateWindowHandle(const TCreateParams& Params) {
    // Created without a caption; the text goes in through the default procedure.
    TCreateParams params = Params;
    const String text = Params.Caption ? String(Params.Caption) : String();
    params.Caption = L"";
    TqxControl::CreateWindowHandle(params);
    // Calling the default procedure directly stores the text without sending WM_SETTEXT through
    // WndProc and Dispatch.
    if (HandleAllocated() && !text.empty())
        DefWindowProcW(WindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TqxContainer::CreateWnd() {
    TqxControl::CreateWnd();
    // Refreshes asked for before the handle existed did nothing, so the first one takes place
    // here.
    RefreshViewStateAtCursor(false);
}

void TqxContainer::Resize() {
    TqxControl::Resize();
    if (!creating_) RefreshViewStateAtCursor(false);
}

void TqxContainer::CursorChanged() {
    TqxControl::CursorChanged();
    // The inner window covers the client area, so the cursor and the drag settings below must be
    // set on it too to have an effect there.
    if (innerControl_) innerControl_->SetCursor(Cursor());
}

TDragImageList* TqxContainer::GetDragImages() {
    return innerControl_ ? innerControl_->GetDragImages() : TqxControl::GetDragImages();
}

void TqxContainer::SetDragMode(TDragMode AValue) {
    TqxControl::SetDragMode(AValue);
    if (innerControl_) innerControl_->SetDragMode(AValue);
}

void TqxContainer::SetDragKind(TDragKind AValue) {
    TqxControl::SetDragKind(AValue);
    if (innerControl_) innerControl_->SetDragKind(AValue);
}

void TqxContainer::LockInnerControlAlign(bool ALock) {
    // The lock is a counter, so locks may be nested, each needing its own release; a release
    // without a lock is ignored and cannot make it negative.
    if (ALock)
        ++innerControlAlignLock_;
    else if (innerControlAlignLock_ > 0)
        --innerControlAlignLock_;
}

void TqxContainer::LockContextPopup(bool ALock) {
    // Counts in the same way; while it is above zero DoContextPopup opens no menu.
    if (ALock)
        ++contextPopupLock_;
    else if (contextPopupLock_ > 0)
        --contextPopupLock_;
}

void TqxContainer::DoContextPopup(TPoint MousePos, bool& Handled) {
    // The position (-1,-1) marks a request from the keyboard, which has no point to test. Setting
    // Handled ends the request without a menu.
    const bool keyboard = MousePos.X == -1 && MousePos.Y == -1;
    if (contextPopupLock_ > 0 || (!keyboard && !CanShowPopupMenu(MousePos))) {
        Handled = true;
        return;
    }
    TqxControl::DoContextPopup(MousePos, Handled);
}

bool TqxContainer::InnerControlMessage(TMessage& Message) {
    // A key that is a shortcut of the popup menu is used up here: the result 1 and true tell the
    // caller not to process it further.
    if ((Message.Msg == CN_KEYDOWN || Message.Msg == CN_SYSKEYDOWN) && IsPopupMenuShortCut(Crack<TWMKey>(Message))) {
        Message.Result = 1;
        return true;
    }
    return false;
}

void TqxContainer::ChangeScale(Integer M, Integer D) {
    // Both answers are taken before the base scaling, whose font change can alter what the style
    // has assigned. IsValueAssigned may hold without the style's own bit being set, which is why
    // the two are kept apart.
    const bool scaleFont = M != D && Style()->IsValueAssigned(csvFont);
    const bool ownFont = (Style()->AssignedValues() & StyleValueBit(csvFont)) != 0;
    {
        const bool applying = applyingStyle_;
        // With a font of its own, the control's scaled font must not be written to the style,
        // which is scaled separately below. With the parent's font the change takes the normal
        // path.
        applyingStyle_ = !ParentFont();
        TScopeExit restore([&] { applyingStyle_ = applying; });
        TqxControl::ChangeScale(M, D);
    }
    if (!scaleFont) return;
    // The style's own font is scaled directly: size 8 with M 120 and D 96 becomes 10. Otherwise
    // the controller's font is scaled, and only while loading.
    if (ownFont)
        Style()->Font()->SetSize(MulDiv(Style()->Font()->Size(), M, D));
    else if (ComponentState().Contains(csLoading))
        if (TqxStyleController* controller = Style()->ActiveStyleController()) controller->ScaleFont(M, D);
}

void TqxContainer::Loaded() {
    TqxControl::Loaded();
    // A style with no font assigned starts from the parent's font. This has to come before
    // ContainerStyleChanged, which copies the style's font to the control.
    if (!ParentFont() && !Style()->IsValueAssigned(csvFont) && Parent()) Style()->SetFont(Parent()->Font());
    ContainerStyleChanged(nullptr);
}

void TqxContainer::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case CN_KEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
        // Keys that reach the container's window belong to the inner one. They are sent, not
        // posted, because its result has to be returned to the sender.
        if (innerControl_ && innerControl_->HandleAllocated()) {
            Message.Result = SendMessageW(innerControl_->WindowHandle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // In automatic drag mode the press starts a drag, and the usual mouse-down handling does
        // not run.
        if (DragMode() == dmAutomatic && !IsDesigning()) {
            BeginDrag(false);
            return;
        }
        break;
    default: break;
    }
    TqxControl::WndProc(Message);
}

void TqxContainer::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS:
        if (innerControl_ && innerControl_->HandleAllocated() && !IsDestroying()) {
            // WParam is the window that loses the focus. Coming from the inner control, the focus
            // never left the container, so the base class is not told.
            if (reinterpret_cast<HWND>(Message.WParam) == innerControl_->WindowHandle()) return;
            if (!Visible()) return;
            // The base class sees the focus arrive before it moves on to the inner control.
            TqxControl::Dispatch(Message);
            if (innerControl_->CanFocus()) innerControl_->SetFocus();
            return;
        }
        break;
    case WM_KILLFOCUS:
        // Here WParam is the window that gains the focus; a move to the inner control is not a
        // loss for the container.
        if (innerControl_ && innerControl_->HandleAllocated() &&
            reinterpret_cast<HWND>(Message.WParam) == innerControl_->WindowHandle())
            return;
        break;
    case WM_WINDOWPOSCHANGING:
        if (IsDestroying()) {
            Message.Result = 0;
            return;
        }
        TqxControl::Dispatch(Message);
        // If the container's own window still holds the focus once the base class is done, the
        // form is asked to give it to the inner control.
        if (OwnWindowHasFocus() && innerControl_ && innerControl_->CanFocus())
            if (TCustomForm* form = GetParentForm(this)) form->FocusControl(innerControl_);
        return;
    case WM_SETCURSOR:
        // The border is part of the client area, so the arrow is set by hand outside ClientRect;
        // otherwise the inner control's cursor would show on it. Result 1 stops further cursor
        // handling.
        if (reinterpret_cast<HWND>(Message.WParam) == WindowHandle() && LOWORD(Message.LParam) == HTCLIENT &&
            innerControl_ && !PointIn(viewInfo_->ClientRect, ScreenToClient(GetCursorScreenPos()))) {
            ::SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
            Message.Result = 1;
            return;
        }
        break;
    // The border is drawn by Paint inside the client area, so nothing is left to draw outside it.
    case WM_NCPAINT: Message.Result = 0; return;
    case WM_MOVE:
    case WM_WINDOWPOSCHANGED:
        TqxControl::Dispatch(Message);
        // A transparent background shows what lies beneath, which differs after a move.
        if (IsTransparentBackground()) RefreshViewStateAtCursor(false);
        return;
    case QXM_UPDATEINNERSCROLLBARS: UpdateInnerScrollBars(false); return;
    case CM_CTL3DCHANGED:
    case CM_SYSCOLORCHANGE:
        TqxControl::Dispatch(Message);
        RefreshViewStateAtCursor(false);
        return;
    case CM_ENABLEDCHANGED:
        TqxControl::Dispatch(Message);
        if (HasScrollBars())
            for (TqxControlScrollBar* bar : {HScrollBar(), VScrollBar()})
                if (bar) bar->SetEnabled(Enabled());
        RefreshViewStateAtCursor(false);
        return;
    case CM_COLORCHANGED:
        // With the flag on, the colour came from the style and is applied. With it off, someone
        // set the control's colour, so it goes to the style, whose change handler is
        // ContainerStyleChanged.
        if (applyingStyle_) {
            TqxControl::Dispatch(Message);
            RefreshViewStateAtCursor(false);
        } else {
            Style()->SetColor(Color());
        }
        return;
    case CM_FONTCHANGED:
        if (applyingStyle_) {
            TqxControl::Dispatch(Message);
            AdjustInnerControl();
            UpdateInnerScrollBars(false);
            RefreshViewStateAtCursor(false);
        } else {
            // SetFont marks the font as assigned. If it was not assigned before, the mark is taken
            // off again, so that the style takes the font without counting it as its own.
            const bool wasAssigned = (Style()->AssignedValues() & StyleValueBit(csvFont)) != 0;
            Style()->SetFont(Font());
            if (!wasAssigned) Style()->ForgetValue(csvFont);
            TqxControl::Dispatch(Message);
        }
        return;
    case CM_PARENTCOLORCHANGED: {
        TqxControl::Dispatch(Message);
        // The style drops its colour if it had none of its own or the control follows its parent;
        // the colours are compared only after that.
        if (!(Style()->AssignedValues() & StyleValueBit(csvColor)) || ParentColor()) Style()->ForgetValue(csvColor);
        if (Style()->Color() != Color()) ContainerStyleChanged(nullptr);
        if (IsTransparentBackground() && !ParentColor()) Invalidate();
        return;
    }
    case CM_PARENTFONTCHANGED: {
        // Read before the base class handles the message, since that can change the control's font
        // and, through CM_FONTCHANGED, the style's assigned values.
        const bool hadFont = (Style()->AssignedValues() & StyleValueBit(csvFont)) != 0;
        TqxControl::Dispatch(Message);
        if (!ParentFont()) Style()->UpdateFont();
        if (!hadFont || ParentFont()) Style()->ForgetValue(csvFont);
        return;
    }
    case CM_DRAG:
        TqxControl::Dispatch(Message);
        // A cancelled drag is cancelled in the inner control too.
        if (innerControl_ && Crack<TCMDrag>(Message).DragMessage == static_cast<WPARAM>(dmDragCancel))
            innerControl_->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    default: break;
    }
    TqxControl::Dispatch(Message);
}
