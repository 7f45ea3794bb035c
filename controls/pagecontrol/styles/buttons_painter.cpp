/*
 * Paints tabs as push buttons in two styles that differ in how much of the button shows at rest.
 * IsMainTab decides whether a tab looks pressed, and DrawTab turns that answer into a frame, a
 * face fill and a focus rectangle. The flat style draws a frame only for pressed, hot or focused
 * tabs, and its PaintTab adds an etched line in the gap after a tab. Drawing the line narrows the
 * clip region in nested steps that must be undone in reverse order.
 */
#include "controls/pagecontrol/styles/buttons_painter.h"

#include <algorithm>
#include <array>

#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxPCButtonedPainter) {}
QV_DEFINE_CLASS(TqxPCButtonsPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCButtonsPainter) {
    c.ClassOps<TqxPCButtonsPainterClassOps>();
    // The argument type matches the tab control that GetPainterInstance passes to Create.
    c.Constructor<TqxCustomTabControl*>();
}
QV_DEFINE_CLASS(TqxPCFlatButtonsPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCFlatButtonsPainter) {
    c.ClassOps<TqxPCFlatButtonsPainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}

namespace {

// A negative N grows the rectangle, which the DrawTab methods use to step back out: (2, 2, 78, 22)
// with -1 becomes (1, 1, 79, 23).
TRect Shrunk(const TRect& R, Integer N) { return TRect(R.Left + N, R.Top + N, R.Right - N, R.Bottom - N); }

}  // namespace

// --- both styles

void TqxPCButtonedPainter::GetPageFrameRectOffset(TRect& Offset) {
    TqxPCStandardPainter::GetPageFrameRectOffset(Offset);
    // The gap is added to the inherited offset only while rows of tabs are shown, so a page
    // without tabs gets no extra space.
    if (!ParentControl()->HideTabs() && ParentControl()->RowCount > 0) Offset.Top += 2;
}

TColor TqxPCButtonedPainter::GetTabColor(Integer TabVisibleIndex) {
    // The highlight colour wins over the main tab colour. The second test asks the tab itself and
    // not the painter's IsMainTab, so a tab that is merely pressed or selected gets a sunken frame
    // but keeps clBtnFace.
    if (VisibleTab(TabVisibleIndex)->Highlighted()) return clHighlight;
    return VisibleTab(TabVisibleIndex)->IsMainTab() ? clBtnHighlight : clBtnFace;
}

bool TqxPCButtonedPainter::IsPressedSelectedOrMain(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    return tab->IsPressed() || tab->Selected() || tab->IsMainTab();
}

bool TqxPCButtonedPainter::IsMainTab(Integer TabVisibleIndex) {
    // The range test must come first, since VisibleTab needs a valid index; an index outside the
    // visible tabs counts as not pressed.
    if (TabVisibleIndex < 0 || TabVisibleIndex >= ParentControl()->Tabs()->VisibleTabsCount()) return false;
    return !VisibleTab(TabVisibleIndex)->IsFocused() && IsPressedSelectedOrMain(TabVisibleIndex);
}

// --- Buttons

bool TqxPCButtonsPainter::IsMainTab(Integer TabVisibleIndex) {
    if (TabVisibleIndex < 0 || TabVisibleIndex >= ParentControl()->Tabs()->VisibleTabsCount()) return false;
    // Focus adds to the pressed look here, where the shared version lets it cancel that look: a
    // focused main tab gives true here and false there.
    return VisibleTab(TabVisibleIndex)->IsFocused() || IsPressedSelectedOrMain(TabVisibleIndex);
}

void TqxPCButtonsPainter::GetTextNormalMargins(Integer, TPoint& Margins) {
    TSize image;
    GetImageSize(image);
    // Without an image the horizontal margin is one pixel wider.
    Margins = image.cx == 0 ? TPoint(3, 3) : TPoint(2, 3);
}

void TqxPCButtonsPainter::DrawTab(Integer TabVisibleIndex) {
    TRect r = VisibleTab(TabVisibleIndex)->GetFullRect();
    TqxCanvas* canvas = Canvas();
    if (IsMainTab(TabVisibleIndex)) {
        // The pressed look comes from swapping dark and light in both one-pixel rings. For a tab
        // of (0, 0, 80, 24) the outer ring lies on that rectangle and the inner one on (1, 1, 79,
        // 23).
        canvas->DrawComplexFrame(r, cl3DDkShadow, clBtnHighlight, qxBordersAll, 1);
        r = Shrunk(r, 1);
        canvas->DrawComplexFrame(r, clBtnShadow, cl3DLight, qxBordersAll, 1);
    } else {
        canvas->DrawComplexFrame(r, clBtnHighlight, cl3DDkShadow, qxBordersAll, 1);
        r = Shrunk(r, 1);
        canvas->DrawComplexFrame(r, cl3DLight, clBtnShadow, qxBordersAll, 1);
    }
    r = Shrunk(r, 1);
    canvas->SetBrushColor(GetTabColor(TabVisibleIndex));
    canvas->FillRect(r);
    // The face fill stays inside both rings, but the focus rectangle is measured from the inner
    // ring, so the fill's inset is taken back by one pixel.
    r = Shrunk(r, -1);
    DrawFocusRect(TabVisibleIndex, r);
}

// --- FlatButtons

void TqxPCFlatButtonsPainter::DrawTab(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TColor color = GetTabColor(TabVisibleIndex);
    TRect r = tab->GetFullRect();
    if (IsMainTab(TabVisibleIndex)) {
        DrawStandardFrame(r, true, false);
        // The sunken frame takes two pixels on each side, so the fill starts inside it.
        r = Shrunk(r, 2);
    } else if (tab->IsHotTrack() || tab->IsFocused()) {
        // A focused tab arrives here even when it is the main tab, because the shared IsMainTab
        // rejects focus. The two polylines meet without sharing a corner: for (0, 0, 80, 20) the
        // light one runs through (0, 18), (0, 0) and (78, 0), the shadow through (0, 19), (79, 19)
        // and (79, 0).
        const std::array<TPoint, 3> light = {TPoint(r.Left, r.Bottom - 2), TPoint(r.Left, r.Top),
                                             TPoint(r.Right - 2, r.Top)};
        const std::array<TPoint, 3> shadow = {TPoint(r.Left, r.Bottom - 1), TPoint(r.Right - 1, r.Bottom - 1),
                                              TPoint(r.Right - 1, r.Top)};
        DrawPolyline(light, 2, clBtnHighlight);
        DrawPolyline(shadow, 2, clBtnShadow);
        r = Shrunk(r, 1);
    }
    Canvas()->SetBrushColor(color);
    Canvas()->FillRect(r);
    // For a focused tab this restores the full tab rectangle, as the raised edge took exactly one
    // pixel.
    r = Shrunk(r, -1);
    DrawFocusRect(TabVisibleIndex, r);
}

void TqxPCFlatButtonsPainter::PaintTab(Integer TabVisibleIndex) {
    TqxPCButtonedPainter::PaintTab(TabVisibleIndex);
    DrawSeparator(TabVisibleIndex);
}

bool TqxPCFlatButtonsPainter::HasSeparatorAfter(Integer TabVisibleIndex) {
    TqxCustomTabControl* c = ParentControl();
    TqxTabs* tabs = c->Tabs();
    const Integer count = tabs->VisibleTabsCount();
    TqxTab* tab = tabs->GetVisibleTab(TabVisibleIndex);
    if (!c->Rotate()) {
        // A single-line strip may end before the last tab, so the limit is the last tab on
        // display: with 8 tabs and LastVisibleTab 4, tab 3 can have a separator and tab 4 cannot.
        const Integer last = c->MultiLine() ? count - 1 : std::min(c->LastVisibleTab, count - 1);
        return TabVisibleIndex < last && tabs->GetVisibleTab(TabVisibleIndex + 1)->Line == tab->Line;
    }
    // In a rotated control the neighbour across the gap belongs to the next Line, so its index is
    // not simply one higher. The last Line has no such neighbour.
    if (c->RowCount <= 1 || tab->Line >= c->RowCount - 1) return false;
    const TRect own = tab->GetFullRect();
    for (Integer i = 0; i < count; ++i) {
        TqxTab* other = tabs->GetVisibleTab(i);
        if (other->Line != tab->Line + 1 || !other->IsShown()) continue;
        const TRect r = other->GetFullRect();
        // The neighbour must start at the same edge as this tab; a shorter next Line therefore
        // leaves the tabs beyond its end without a separator.
        if (IsHorizontalStrip() ? r.Left == own.Left : r.Top == own.Top) return true;
    }
    return false;
}

void TqxPCFlatButtonsPainter::DrawSeparator(Integer TabVisibleIndex) {
    if (!HasSeparatorAfter(TabVisibleIndex)) return;
    TPoint interval;
    GetTabsInterval(interval);
    const Integer g = interval.X;
    // Centres the two-pixel line in the gap: a gap of 8 gives 3, leaving three pixels on either
    // side, and a gap of 7 gives 2, leaving two before and three after.
    const Integer c = (g - 2) / 2;
    const TRect t = VisibleTab(TabVisibleIndex)->GetFullRect();
    const bool vertical = ParentControl()->IsVerticalText();
    // In reverse order the next tab lies to the left or above, so the gap before this tab is used.
    const bool reverse = ParentControl()->IsReverseOrder();
    TRect s;
    if (vertical)
        s = reverse ? TRect(t.Left, t.Top - g, t.Right, t.Top) : TRect(t.Left, t.Bottom, t.Right, t.Bottom + g);
    else
        s = reverse ? TRect(t.Left - g, t.Top, t.Left, t.Bottom) : TRect(t.Right, t.Top, t.Right + g, t.Bottom);
    if (s.IsEmpty() || !SaveClipRgnAndSetRect(s, true)) return;
    {
        // Created only after the clip region was saved successfully, so that each restore has its
        // matching save.
        TScopeExit restore([this] { RestoreClipRgn(); });
        TRect etched;
        if (vertical) {
            const std::array<TPoint, 2> shadow = {TPoint(s.Left + 1, s.Top + c), TPoint(s.Right - 2, s.Top + c)};
            const std::array<TPoint, 2> light = {TPoint(s.Left + 1, s.Top + c + 1), TPoint(s.Right - 2, s.Top + c + 1)};
            DrawPolyline(shadow, 1, clBtnShadow);
            DrawPolyline(light, 1, clBtnHighlight);
            etched = TRect(s.Left + 1, s.Top + c, s.Right - 1, s.Top + c + 2);
        } else {
            // The lines stop one pixel short of both ends of the gap. With s at (80, 0, 88, 20)
            // and c at 3, the shadow is at x 83, the light at 84, and etched becomes (83, 1, 85,
            // 19).
            const std::array<TPoint, 2> shadow = {TPoint(s.Left + c, s.Top + 1), TPoint(s.Left + c, s.Bottom - 2)};
            const std::array<TPoint, 2> light = {TPoint(s.Left + c + 1, s.Top + 1),
                                                 TPoint(s.Left + c + 1, s.Bottom - 2)};
            DrawPolyline(shadow, 1, clBtnShadow);
            DrawPolyline(light, 1, clBtnHighlight);
            etched = TRect(s.Left + c, s.Top + 1, s.Left + c + 2, s.Bottom - 1);
        }
        SaveClipRgn();
        TScopeExit restoreEtched([this] { RestoreClipRgn(); });
        // Taking the etched lines out of the clip lets the background fill cover the whole gap
        // without painting over them.
        Canvas()->ExcludeClipRect(etched);
        Canvas()->SetBrushColor(ParentControl()->Color());
        Canvas()->FillRect(s);
    }
    // This must follow the block, because restoring the saved region would undo it. It keeps later
    // painting off the finished gap.
    Canvas()->ExcludeClipRect(s);
}
