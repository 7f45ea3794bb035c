// TqxScrollBar: layout, painting, stepping and thumb dragging.
#include "controls/foundation/scroll_bar.h"

#include <algorithm>

#include <vssym32.h>

#include "controls/foundation/painter_resources.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/vcl/screen.h"

// Runs a scroll bar as one custom control whose picture is derived from range, page size and
// position. Layout flows one way: the arrows bound the track, track and range place the thumb, and
// the thumb bounds the page areas; hit testing and painting read these rectangles. Presses, held
// repeats and scroll messages become scroll codes that meet in DoScroll, which lets OnScroll
// adjust a position before it is stored. A thumb drag runs the other way, moving the thumb first
// and deriving the position from it. Releasing, hiding, disabling and cancel mode end a press
// through StopScroll.
QV_DEFINE_CLASS(TqxScrollBar) {
    c.Property(L"Kind", &TqxScrollBar::Kind, &TqxScrollBar::SetKind).Default(sbHorizontal);
    // The defaults in this block repeat the field initializers in the class, so the two have to
    // change together.
    c.Property(L"LargeChange", &TqxScrollBar::LargeChange, &TqxScrollBar::SetLargeChange).Default(SmallInt{1});
    c.Property(L"LookAndFeel", &TqxScrollBar::LookAndFeel, &TqxScrollBar::SetLookAndFeel);
    c.Property(L"Max", &TqxScrollBar::Max, &TqxScrollBar::SetMax).Default(100);
    c.Property(L"Min", &TqxScrollBar::Min, &TqxScrollBar::SetMin).Default(0);
    c.Property(L"PageSize", &TqxScrollBar::PageSize, &TqxScrollBar::SetPageSize).Default(0);
    c.Property(L"Position", &TqxScrollBar::Position, &TqxScrollBar::SetPosition).Default(0);
    c.Property(L"SmallChange", &TqxScrollBar::SmallChange, &TqxScrollBar::SetSmallChange).Default(SmallInt{1});
    c.Property(L"UnlimitedTracking", &TqxScrollBar::UnlimitedTracking, &TqxScrollBar::SetUnlimitedTracking)
        .Default(false);
    c.Property(L"OnChange", &TqxScrollBar::OnChange, &TqxScrollBar::OnChange);
    c.Property(L"OnScroll", &TqxScrollBar::OnScroll, &TqxScrollBar::OnScroll);
}

namespace {

// Right and bottom edges count as outside, so parts that share an edge never both claim a pixel.
bool PtIn(const TRect& R, const TPoint& P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// AMin wins if the bounds cross, because the maximum is taken last.
Integer Clamp(Integer AValue, Integer AMin, Integer AMax) { return std::max(AMin, std::min(AValue, AMax)); }

bool IsArrowOrPage(TqxScrollBarPart APart) {
    return APart == sbpLineUp || APart == sbpLineDown || APart == sbpPageUp || APart == sbpPageDown;
}

}  // namespace

// bitmap_ has to stay declared ahead of canvas_ in the class: members are built in declaration
// order, and the canvas is made from the bitmap's own canvas.
TqxScrollBar::TqxScrollBar(TComponent* AOwner)
    : TCustomControl(AOwner),
      bitmap_(std::make_unique<TBitmap>()),
      canvas_(std::make_unique<TqxCanvas>(bitmap_->Canvas())),
      lookAndFeel_(std::make_unique<TqxLookAndFeel>(this)) {
    bitmap_->SetPixelFormat(pfDevice);
    lookAndFeel_->OnChanged = TqxLookAndFeelChangedEvent(this, &TqxScrollBar::LookAndFeelChanged);
    SetWidth(121);
    SetControlStyle(TControlStyle{csCaptureMouse, csFramed, csOpaque});
    SetHeight(GetSystemMetrics(SM_CYHSCROLL));
    themeNotificator_ = std::make_unique<TqdThemeChangedNotificator>();
    themeNotificator_->OnThemeChanged = TNotifyEvent(this, &TqxScrollBar::ThemeChanged);
    heldPress_ = std::make_unique<TqxHeldPress>(this, qxScrollBarFirstRepeat, qxScrollBarRepeat);
    heldPress_->OnStep = TNotifyEvent(this, &TqxScrollBar::PressStep);
    heldPress_->OnEnd = TNotifyEvent(this, &TqxScrollBar::PressEnded);
    // CalcArrowRects ends in CalcThumb, which reads minThumbSize_, so the minimum is computed
    // first. The look-and-feel and theme handlers keep the same order.
    CalcMinThumbSize();
    CalcArrowRects();
}

// The press, the notificator and the look-and-feel hold events bound to this bar, so they go
// first. The canvas goes before the bitmap it draws on.
TqxScrollBar::~TqxScrollBar() {
    heldPress_.reset();
    themeNotificator_.reset();
    lookAndFeel_.reset();
    canvas_.reset();
    bitmap_.reset();
}

TqxCustomLookAndFeelPainterClass TqxScrollBar::Painter() const {
    return lookAndFeel_->PainterForThemeClass(totScrollBar);
}

bool TqxScrollBar::HotTracks() const { return Painter().ClassOps()->HotTracksButtons(); }

// The property setters change one value at a time, and each step has to be valid: moving 0..100 to
// 200..300 works by raising Max first, while SetMin(200) throws against the old Max. An outlying
// position is clamped, not rejected. Unchanged values return without a repaint or OnChange.
void TqxScrollBar::SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APageSize, bool ARedraw) {
    if (AMax < AMin || AMax < APageSize) throw EInvalidOperation(LoadResString(sqxScrollBarOutOfRange));
    const bool redraw = ARedraw && HandleAllocated();
    APosition = Clamp(APosition, AMin, AMax);
    if (min_ == AMin && max_ == AMax && pageSize_ == APageSize && position_ == APosition) return;
    min_ = AMin;
    max_ = AMax;
    pageSize_ = APageSize;
    if (position_ == APosition) {
        CalcThumb();
        if (redraw) Invalidate();
        return;
    }
    // A new position also enables the bar. This precedes CalcThumb, which leaves the thumb empty
    // on a disabled bar.
    SetEnabled(true);
    position_ = APosition;
    CalcThumb();
    if (redraw) Invalidate();
    // Comes last, so OnChange handlers see the finished values and layout.
    Change();
}

void TqxScrollBar::SetKind(TScrollBarKind AValue) {
    if (kind_ == AValue) return;
    kind_ = AValue;
    // While loading, width and height stay as they are. At other times they are swapped, so a 121
    // by 17 bar becomes 17 by 121.
    if (ComponentState().Contains(csLoading))
        CalcArrowRects();
    else
        SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TqxScrollBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    const TRect old = BoundsRect();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The picture follows the size when the bar paints: a bar is sized
    // several times before it shows, if it ever does.
    if (!(old == BoundsRect()) && Width() > 0 && Height() > 0) CalcArrowRects();
}

// The minimum is 8 pixels without a native theme or when the theme reports no minimum size.
// Otherwise the gripper must fit with 4 pixels to spare: a theme minimum of 10 and a true size of
// 16 give max(10, 20) = 20.
void TqxScrollBar::CalcMinThumbSize() {
    minThumbSize_ = 8;
    HTHEME theme = nullptr;
    if (Painter() == NativeLookAndFeelPainterClass() && NativeLookAndFeelPainterClass())
        theme = CachedThemeHandle(totScrollBar);
    if (!theme) return;
    // The gripper parts: horizontal 9, vertical 8.
    const int part = Vertical() ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ;
    TSize minSize, trueSize;
    if (FAILED(qd::GetThemePartSizeNoRect(theme, nullptr, part, 1, TS_MIN, minSize))) return;
    Integer size = Vertical() ? minSize.cy : minSize.cx;
    if (SUCCEEDED(qd::GetThemePartSizeNoRect(theme, nullptr, part, 1, TS_TRUE, trueSize)))
        size = std::max(size, (Vertical() ? trueSize.cy : trueSize.cx) + 4);
    minThumbSize_ = std::max<Integer>(size, 8);
}

void TqxScrollBar::CalcArrowRects() {
    const Integer length = Vertical() ? Height() : Width();
    // Half the length caps each arrow so the two can't overlap. With a 17 pixel metric, a 20 pixel
    // bar gets two arrows of 10 and a track of 0, on which CalcThumb places no thumb.
    const Integer a = std::min<Integer>(GetSystemMetrics(Vertical() ? SM_CXVSCROLL : SM_CYHSCROLL), length / 2);
    if (Vertical()) {
        firstArrow_ = Bounds(0, 0, Width(), a);
        secondArrow_ = Bounds(0, Height() - a, Width(), a);
    } else {
        firstArrow_ = Bounds(0, 0, a, Height());
        secondArrow_ = Bounds(Width() - a, 0, a, Height());
    }
    CalcThumb();
}

// The thumb stays empty when the bar is disabled, the track is too short or, with a page size, the
// range is a single value. HitTest then finds only the arrows, and Paint fills the bar as one
// plain area.
void TqxScrollBar::CalcThumb() {
    thumb_ = pageBefore_ = pageAfter_ = TRect();
    if (!Enabled()) return;
    const Integer t = TrackEnd() - TrackStart();
    Integer length = 0;
    Integer offset = 0;
    if (pageSize_ > 0) {
        if (t < minThumbSize_ || max_ == min_) return;
        // For range 0..100, page 10 and a 200 pixel track, the length is MulDiv(10, 200, 101) =
        // 20. d is then 91, the last position that still shows a full page: position 45 gives the
        // offset MulDiv(180, 45, 91) = 89, and positions 91 to 100 all put the thumb at the end.
        length = std::min<Integer>(t, MulDiv(pageSize_, t, max_ - min_ + 1));
        length = std::max(length, minThumbSize_);
        const Integer d = max_ - min_ - pageSize_ + 1;
        // A page that covers the whole range leaves no room to move: the thumb
        // fills the track from its start.
        if (d > 0) offset = MulDiv(t - length, std::min(position_ - min_, d), d);
    } else {
        length = GetSystemMetrics(Vertical() ? SM_CYVTHUMB : SM_CXHTHUMB);
        if (t < length) return;
        // MulDiv returns -1 for a zero divisor, so a range of one value keeps offset 0.
        if (t != length && max_ != min_) offset = MulDiv(t - length, position_ - min_, max_ - min_);
    }
    const Integer start = TrackStart() + offset;
    thumb_ = Vertical() ? TRect(0, start, Width(), start + length) : TRect(start, 0, start + length, Height());
    CalcPageRects();
}

// Also called alone by a drag, which moves thumb_ directly. With the thumb at either end of the
// track, the area on that side is empty.
void TqxScrollBar::CalcPageRects() {
    pageBefore_ = pageAfter_ = TRect();
    if (thumb_.IsEmpty()) return;
    if (Vertical()) {
        pageBefore_ = TRect(0, TrackStart(), Width(), thumb_.Top);
        pageAfter_ = TRect(0, thumb_.Bottom, Width(), TrackEnd());
    } else {
        pageBefore_ = TRect(TrackStart(), 0, thumb_.Left, Height());
        pageAfter_ = TRect(thumb_.Right, 0, TrackEnd(), Height());
    }
}

TqxScrollBarPart TqxScrollBar::HitTest(const TPoint& P) const {
    if (!PtIn(TRect(0, 0, Width(), Height()), P)) return sbpNone;
    if (PtIn(firstArrow_, P)) return sbpLineUp;
    if (PtIn(secondArrow_, P)) return sbpLineDown;
    if (thumb_.IsEmpty()) return sbpNone;
    if (PtIn(thumb_, P)) return sbpThumbnail;
    if (PtIn(pageBefore_, P)) return sbpPageUp;
    if (PtIn(pageAfter_, P)) return sbpPageDown;
    return sbpNone;
}

// Inverse of the offset in CalcThumb. With range 0..100, page 10, a 200 pixel track and a 20 pixel
// thumb, a thumb 89 pixels into the track gives MulDiv(91, 89, 180) = 45. A thumb that fills the
// track has no room to move and stands for min_.
Integer TqxScrollBar::PositionFromThumb() const {
    Integer range = max_ - min_;
    if (pageSize_ > 0) range -= pageSize_ - 1;
    const Integer room = TrackEnd() - TrackStart() - ThumbLength();
    if (room <= 0) return min_;
    return min_ + MulDiv(range, ThumbStart() - TrackStart(), room);
}

void TqxScrollBar::Change() {
    Perform(CM_CHANGED);
    if (OnChange) OnChange(this);
}

void TqxScrollBar::Scroll(TScrollCode AScrollCode, Integer& AScrollPos) {
    if (OnScroll) OnScroll(this, AScrollCode, AScrollPos);
}

// The handler is offered a position already in range, and may replace it through the reference,
// hence the second clamp. From position 98, a page down of 10 makes 108, which is offered as 100.
// Codes without a case of their own offer the current position.
void TqxScrollBar::DoScroll(TScrollCode AScrollCode) {
    Integer p = position_;
    switch (AScrollCode) {
    case scLineUp: p -= smallChange_; break;
    case scLineDown: p += smallChange_; break;
    case scPageUp: p -= largeChange_; break;
    case scPageDown: p += largeChange_; break;
    case scTop: p = min_; break;
    case scBottom: p = max_; break;
    default: break;
    }
    p = Clamp(p, min_, max_);
    Scroll(AScrollCode, p);
    p = Clamp(p, min_, max_);
    if (p == position_) return;
    // The thumb follows the mouse during a drag, so a value changed by the handler is stored
    // without SetPosition, which would recompute the thumb and fire OnChange.
    if (AScrollCode == scTrack) {
        position_ = p;
        Invalidate();
    } else {
        SetPosition(p);
    }
}

void TqxScrollBar::DoPartScroll(TqxScrollBarPart APart) {
    switch (APart) {
    case sbpLineUp: DoScroll(scLineUp); break;
    case sbpLineDown: DoScroll(scLineDown); break;
    case sbpThumbnail: DoScroll(scTrack); break;
    case sbpPageUp: DoScroll(scPageUp); break;
    case sbpPageDown: DoScroll(scPageDown); break;
    default: break;
    }
}

void TqxScrollBar::StopScroll() {
    // A held arrow or page area ends through its press, which comes back here.
    if (heldPress_->Active()) {
        heldPress_->Stop();
        return;
    }
    if (pressedPart_ == sbpNone) return;
    if (pressedPart_ == sbpThumbnail) {
        position_ = PositionFromThumb();
        DoScroll(scPosition);
    }
    // Cleared before scEndScroll is reported, so a StopScroll called from that handler returns at
    // once.
    pressedPart_ = hotPart_ = sbpNone;
    DoScroll(scEndScroll);
    // A drag can leave the thumb on any pixel of the track; this moves it to the place computed
    // from position_.
    CalcThumb();
    Invalidate();
}

void TqxScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const TqxScrollBarPart part = HitTest(TPoint(X, Y));
    if (part == sbpNone) return;
    if (part == sbpThumbnail) {
        // Later moves are measured from this origin. It is saved before the scTrack report, so a
        // handler that changes the position doesn't change where a snap-back leads.
        mouseDownPos_ = TPoint(X, Y);
        savedPosition_ = position_;
        savedThumbTopLeft_ = TPoint(thumb_.Left, thumb_.Top);
        DoScroll(scTrack);
    }
    // PressStep reads pressedPart_, so it is set before the press starts. After a false from
    // Start, nothing more is touched here.
    pressedPart_ = hotPart_ = part;
    if (part != sbpThumbnail && !heldPress_->Start()) return;
    Repaint();
}

// Paging halts once the thumb arrives under the cursor: HitTest then returns sbpThumbnail instead
// of the pressed page area.
void TqxScrollBar::UpdateTimer(const TPoint& ACursor) { heldPress_->SetPaused(HitTest(ACursor) != pressedPart_); }

void TqxScrollBar::PressStep(TObject*) {
    DoPartScroll(pressedPart_);
    // A scroll handler may have ended the press. If it still runs, the cursor is tested again,
    // since the step may have moved the thumb under a resting mouse.
    if (!heldPress_->Active()) return;
    POINT p;
    GetCursorPos(&p);
    UpdateTimer(ScreenToClient(TPoint(p.x, p.y)));
}

void TqxScrollBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    const TPoint p(X, Y);
    if (pressedPart_ != sbpThumbnail) {
        if (IsArrowOrPage(pressedPart_)) UpdateTimer(p);
        const TqxScrollBarPart part = HitTest(p);
        if (part != hotPart_) {
            hotPart_ = part;
            if (HotTracks()) Repaint();
        }
        return;
    }
    // In client coordinates, a vertical bar of 17 by 200 tracks for X from -136 to 152 and Y from
    // -34 to 233.
    TRect zone = Vertical() ? TRect(-qxScrollBarTrackingAcross, -qxScrollBarTrackingAlong,
                                    Width() + qxScrollBarTrackingAcross, Height() + qxScrollBarTrackingAlong)
                            : TRect(-qxScrollBarTrackingAlong, -qxScrollBarTrackingAcross,
                                    Width() + qxScrollBarTrackingAlong, Height() + qxScrollBarTrackingAcross);
    if (PtIn(zone, p) || unlimitedTracking_) {
        Integer delta = Vertical() ? Y - mouseDownPos_.Y : X - mouseDownPos_.X;
        if (delta == 0) return;
        const Integer saved = Vertical() ? savedThumbTopLeft_.Y : savedThumbTopLeft_.X;
        const Integer length = ThumbLength();
        // The distance counts from the start of the drag, not from the last move, so rounding
        // doesn't build up. With the thumb saved at 106, length 20 and a track of 17..217, a pull
        // of 200 is cut to 197 - 106 = 91, and the thumb stops at the second arrow.
        delta = Clamp(saved + delta, TrackStart(), TrackEnd() - length) - saved;
        if (Vertical())
            thumb_ = Bounds(thumb_.Left, saved + delta, thumb_.Width(), length);
        else
            thumb_ = Bounds(saved + delta, thumb_.Top, length, thumb_.Height());
        CalcPageRects();
        Repaint();
        const Integer position = PositionFromThumb();
        if (position != position_) {
            position_ = position;
            DoScroll(scTrack);
        }
    } else {
        // SetPosition rebuilds the thumb and fires OnChange. pressedPart_ stays on the thumb, so
        // coming back into the zone resumes the drag.
        if (position_ != savedPosition_) SetPosition(savedPosition_);
        DoScroll(scTrack);
    }
}

void TqxScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    StopScroll();
    // StopScroll clears the hot part when it ends a press, so it is found again from the release
    // point.
    hotPart_ = HitTest(TPoint(X, Y));
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TqxScrollBar::MouseEnter(TControl*) {
    if (HotTracks() || IsArrowOrPage(pressedPart_)) Repaint();
}

void TqxScrollBar::MouseLeave(TControl*) {
    // The thumb stays hot when a drag leaves the bar, so PartState can still show it pressed.
    if (pressedPart_ != sbpThumbnail) hotPart_ = sbpNone;
    if (HotTracks() || IsArrowOrPage(pressedPart_)) Invalidate();
}

// A part looks pressed only while it is also the hot part; during a press the others stay normal
// instead of hot. Without hot tracking, the thumb of an enabled bar is always normal.
TqxButtonState TqxScrollBar::PartState(TqxScrollBarPart APart) const {
    if (!Enabled()) return qxbsDisabled;
    if (APart == sbpThumbnail && !HotTracks()) return qxbsNormal;
    if (pressedPart_ != sbpNone) return APart == pressedPart_ && APart == hotPart_ ? qxbsPressed : qxbsNormal;
    if (APart == hotPart_ && !ComponentState().Contains(csDesigning)) return qxbsHot;
    return qxbsNormal;
}

void TqxScrollBar::Paint() {
    if (Width() <= 0 || Height() <= 0) return;
    if (bitmap_->Width() != Width() || bitmap_->Height() != Height()) bitmap_->SetSize(Width(), Height());
    const TqxCustomLookAndFeelPainter* painter = Painter().ClassOps();
    const bool horizontal = kind_ == sbHorizontal;
    // This plain area covers the whole bar, so the arrows have to be drawn after it.
    if (thumb_.IsEmpty())
        painter->DrawScrollBarElement(canvas_.get(), horizontal, TRect(0, 0, Width(), Height()), sbpPageUp, qxbsNormal);
    else
        painter->DrawScrollBarElement(canvas_.get(), horizontal, thumb_, sbpThumbnail, PartState(sbpThumbnail));
    painter->DrawScrollBarElement(canvas_.get(), horizontal, firstArrow_, sbpLineUp, PartState(sbpLineUp));
    painter->DrawScrollBarElement(canvas_.get(), horizontal, secondArrow_, sbpLineDown, PartState(sbpLineDown));
    if (!pageBefore_.IsEmpty())
        painter->DrawScrollBarElement(canvas_.get(), horizontal, pageBefore_, sbpPageUp, PartState(sbpPageUp));
    if (!pageAfter_.IsEmpty())
        painter->DrawScrollBarElement(canvas_.get(), horizontal, pageAfter_, sbpPageDown, PartState(sbpPageDown));
    Canvas()->Draw(0, 0, bitmap_.get());
}

void TqxScrollBar::RenewPainterBitmaps() { RefreshScrollBarPatterns(); }

void TqxScrollBar::LookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) {
    CalcMinThumbSize();
    CalcArrowRects();
    Invalidate();
}

void TqxScrollBar::ThemeChanged(TObject*) {
    CalcMinThumbSize();
    CalcArrowRects();
    RenewPainterBitmaps();
    Invalidate();
    if (Parent()) Parent()->Realign();
}

void TqxScrollBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(Message);
        CalcArrowRects();
        if (!Enabled()) StopScroll();
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TCustomControl::Dispatch(Message);
        auto* control = reinterpret_cast<TControl*>(Message.LParam);
        if (!control) control = this;
        if (Message.Msg == CM_MOUSEENTER)
            MouseEnter(control);
        else
            MouseLeave(control);
        return;
    }
    case CM_SYSCOLORCHANGE: RenewPainterBitmaps(); break;
    case CM_VISIBLECHANGED:
        if (Message.WParam == 0) StopScroll();
        break;
    case CN_HSCROLL:
    // The cast relies on TScrollCode keeping the order of the Windows SB_ codes: SB_THUMBTRACK is
    // 5, and scTrack is the sixth name.
    case CN_VSCROLL: DoScroll(static_cast<TScrollCode>(Crack<TWMScroll>(Message).ScrollCode)); return;
    case CN_CTLCOLORSCROLLBAR:
        RenewPainterBitmaps();
        DefaultHandler(Message);
        return;
    // Paint covers the client area from the bitmap, so erasing it first would only add flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_CANCELMODE: StopScroll(); break;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}
