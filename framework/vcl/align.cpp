// TWinControl: aligning children to the client area's edges and anchoring the others.
#include "framework/vcl/controls.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"

// Lays out child controls in passes that a nesting counter can hold back. AlignControl either
// records that a pass is needed or computes the client rectangle and hands it to AlignControls.
// That first moves the anchored children, then docks the aligned ones, each edge control shrinking
// the rectangle left for the next. EnableAlign runs a held pass once the counter is back at zero.
void TWinControl::DisableAlign() { ++alignLevel_; }

void TWinControl::EnableAlign() {
    // Calls nest: after two DisableAlign calls only the second EnableAlign can realign, and only
    // if a request arrived meanwhile. A surplus call leaves the counter at zero.
    if (alignLevel_ > 0 && --alignLevel_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// AControl only settles ties in the sort; every child is laid out whichever control is passed, and
// null favours none.
void TWinControl::AlignControl(TControl* AControl) {
    if (alignLevel_ > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        controlState_ += csAlignmentNeeded;
        return;
    }
    controlState_ -= csAlignmentNeeded;
    DisableAlign();
    {
        // Lowers the counter directly, even on an exception, because EnableAlign could start
        // another pass from inside this one.
        TScopeExit restore([&] { --alignLevel_; });
        TRect rect = GetClientRect();
        AdjustClientRect(rect);
        AlignControls(AControl, rect);
    }
    // Requests raised by the pass's own SetBounds calls are dropped here; otherwise the next
    // EnableAlign would repeat the layout.
    controlState_ -= csAlignmentNeeded;
}

bool TWinControl::CustomAlignInsertBefore(TControl*, TControl*) { return false; }

void TWinControl::CustomAlignPosition(TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                                      Integer& NewHeight, TRect& AlignRect) {
    if (OnAlignPosition.Assigned()) OnAlignPosition(this, Control, NewLeft, NewTop, NewWidth, NewHeight, AlignRect);
}

void TWinControl::AnchorControls() {
    const TRect client = GetClientRect();
    const Integer width = client.Width();
    const Integer height = client.Height();
    for (TControl* c : controls_) {
        if (c->Align() != alNone || !c->anchorsValid_) continue;
        const TAnchors a = c->Anchors();
        // Left and top anchors alone give zero offset and zero growth, so the control stays where
        // it is.
        if (a == TAnchors{akLeft, akTop}) continue;
        const TRect& b = c->anchorBounds_;
        // Measured from the recorded parent size and applied to the recorded bounds, so repeated
        // resizes don't accumulate rounding. With a recorded width of 200 and a current one of
        // 260, dx is 60: both side anchors widen the control by 60, right alone moves it by 60,
        // neither moves it by 30.
        const Integer dx = width - c->anchorParentSize_.cx;
        const Integer dy = height - c->anchorParentSize_.cy;
        Integer left = b.Left, top = b.Top, w = b.Width(), h = b.Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                w += dx;
            else
                left += dx;
        } else if (!a.Contains(akLeft)) {
            left += dx / 2;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                h += dy;
            else
                top += dy;
        } else if (!a.Contains(akTop)) {
            top += dy / 2;
        }
        c->updatingFromParent_ = true;
        TScopeExit restore([&] { c->updatingFromParent_ = false; });
        c->SetBounds(left, top, std::max(w, 0), std::max(h, 0));
    }
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    AnchorControls();
    // Order decides who gets the corners. In a 300 by 200 area, a top control 30 high leaves a
    // left control 50 wide with a height of 170, and the client control gets 250 by 170.
    static constexpr TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient, alCustom};
    for (TAlign align : order) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == align && (c->Visible() || c->ComponentState().Contains(csDesigning))) list.push_back(c);
        // The control being placed wins a tie with the others.
        auto before = [&](TControl* c1, TControl* c2) {
            switch (align) {
            case alTop: return c1->Top() < c2->Top() || (c1->Top() == c2->Top() && c1 == AControl);
            case alBottom:
                return c1->Top() + c1->Height() > c2->Top() + c2->Height() ||
                       (c1->Top() + c1->Height() == c2->Top() + c2->Height() && c1 == AControl);
            case alLeft: return c1->Left() < c2->Left() || (c1->Left() == c2->Left() && c1 == AControl);
            case alRight:
                return c1->Left() + c1->Width() > c2->Left() + c2->Width() ||
                       (c1->Left() + c1->Width() == c2->Left() + c2->Width() && c1 == AControl);
            case alCustom: return CustomAlignInsertBefore(c1, c2);
            default: return false;
            }
        };
        std::stable_sort(list.begin(), list.end(), before);
        for (TControl* c : list) {
            Integer left = c->Left(), top = c->Top(), w = c->Width(), h = c->Height();
            switch (align) {
            case alTop:
                left = Rect.Left;
                top = Rect.Top;
                w = Rect.Width();
                break;
            case alBottom:
                left = Rect.Left;
                top = Rect.Bottom - h;
                w = Rect.Width();
                break;
            case alLeft:
                left = Rect.Left;
                top = Rect.Top;
                h = Rect.Height();
                break;
            case alRight:
                left = Rect.Right - w;
                top = Rect.Top;
                h = Rect.Height();
                break;
            // Takes what the edges left without reducing Rect, so several client controls share
            // the same area.
            case alClient:
                left = Rect.Left;
                top = Rect.Top;
                w = Rect.Width();
                h = Rect.Height();
                break;
            // Rect goes by reference: a handler can shrink it for the custom controls that follow.
            case alCustom: CustomAlignPosition(c, left, top, w, h, Rect); break;
            default: break;
            }
            c->updatingFromParent_ = true;
            {
                TScopeExit restore([&] { c->updatingFromParent_ = false; });
                c->SetBounds(left, top, std::max(w, 0), std::max(h, 0));
            }
            // What the control took (its constraints may have changed the size).
            switch (align) {
            case alTop: Rect.Top += c->Height(); break;
            case alBottom: Rect.Bottom -= c->Height(); break;
            case alLeft: Rect.Left += c->Width(); break;
            case alRight: Rect.Right -= c->Width(); break;
            default: break;
            }
        }
    }
}
