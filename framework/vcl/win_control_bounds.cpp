// TWinControl: its bounds, client area and the size and move messages of its window.
#include "framework/vcl/controls.h"

// --- Bounds ------------------------------------------------------------------

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (AWidth < 0) AWidth = 0;
    if (AHeight < 0) AHeight = 0;
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    // A refusal keeps the old size, but the move to the new position still takes place.
    if (!CanResize(AWidth, AHeight)) {
        AWidth = width_;
        AHeight = height_;
    }
    // With a window the fields are not written here: SetWindowPos sends WM_WINDOWPOSCHANGED, and
    // its handler reads back what the window really took. A minimised window is left alone and the
    // fields take the values directly, as they do for a control without a window.
    if (handle_ && !IsIconic(handle_)) {
        SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        const bool sized = AWidth != width_ || AHeight != height_;
        left_ = ALeft;
        top_ = ATop;
        width_ = AWidth;
        height_ = AHeight;
        if (!updatingFromParent_) UpdateAnchorRules();
        if (sized) {
            Realign();
            if (!ComponentState().Contains(csLoading)) Resize();
        }
    }
    // An aligned control is put back in its place by the parent. The flag keeps the parent's own
    // changes from starting this over.
    if (parent_ && Align() != alNone && !updatingFromParent_) parent_->AlignControl(this);
}

TRect TWinControl::GetClientRect() {
    if (handle_) {
        RECT r;
        ::GetClientRect(handle_, &r);
        return TRect(r.left, r.top, r.right, r.bottom);
    }
    return TControl::GetClientRect();
}

TPoint TWinControl::ClientOrigin() {
    // With neither parent nor window the fields serve as the origin. Otherwise Handle() creates
    // the window if need be.
    if (!parent_ && !handle_) return TPoint(left_, top_);
    POINT p{0, 0};
    ::ClientToScreen(Handle(), &p);
    return TPoint(p.x, p.y);
}

void TWinControl::WMSize(TWMSize& Message) {
    // The fields come first, as Realign and Resize work with the new size.
    UpdateBounds();
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& Message) {
    UpdateBounds();
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMWindowPosChanged(TWMWindowPos& Message) {
    // WM_SIZE and WM_MOVE follow from the default procedure.
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
    // The handlers run by the default procedure may have destroyed the window.
    if (handle_) UpdateBounds();
}

void TWinControl::WMWindowPosChanging(TWMWindowPos& Message) {
    // The structure belongs to the change in progress, so limits written into it take effect
    // before the window is sized. With SWP_NOSIZE the size in it is not used.
    if (Message.WindowPos && !(Message.WindowPos->flags & SWP_NOSIZE)) {
        Integer w = Message.WindowPos->cx, h = Message.WindowPos->cy;
        Constraints()->Apply(w, h);
        Message.WindowPos->cx = w;
        Message.WindowPos->cy = h;
    }
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
}

void TWinControl::WMGetMinMaxInfo(TWMGetMinMaxInfo& Message) {
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
    if (!Message.MinMaxInfo) return;
    TSizeConstraints* c = Constraints();
    // The default values are filled in above; a limit of 0 means none and leaves them as they are.
    if (c->MinWidth() > 0) Message.MinMaxInfo->ptMinTrackSize.x = c->MinWidth();
    if (c->MinHeight() > 0) Message.MinMaxInfo->ptMinTrackSize.y = c->MinHeight();
    if (c->MaxWidth() > 0) Message.MinMaxInfo->ptMaxTrackSize.x = c->MaxWidth();
    if (c->MaxHeight() > 0) Message.MinMaxInfo->ptMaxTrackSize.y = c->MaxHeight();
}
