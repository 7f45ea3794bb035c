/*
 * Draws tabs as outlined shapes with slanted, cut or slightly bevelled corners, and hit-tests them
 * by the same shapes. A shape is laid out as if the tab stood on top of the page and is then
 * turned to its painting position. In the base painter one outline gives both the border and the
 * region that clips the fill, so the two agree; the OneNote painter brings its own region, border
 * lines and joint. PaintTabs handles the main tab first, then the rows from the page outwards, and
 * each row ends with the base line that separates it from the page side.
 */
#include "controls/pagecontrol/styles/slanted_painter.h"

#include <algorithm>
#include <array>
#include <memory>

#include "controls/foundation/office11_colors.h"
#include "controls/pagecontrol/tab_control.h"
#include "controls/pagecontrol/tab_images.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"

QV_DEFINE_CLASS(TqxPCSlantedPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCSlantedPainter) {
    c.ClassOps<TqxPCSlantedPainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}
QV_DEFINE_CLASS(TqxPCOneNotePainterClassOps) {}
QV_DEFINE_CLASS(TqxPCOneNotePainter) {
    c.ClassOps<TqxPCOneNotePainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}

namespace {

Integer SidesCount(TqxTabSlantPositions ASides) {
    return (ASides.Contains(spLeft) ? 1 : 0) + (ASides.Contains(spRight) ? 1 : 0);
}

TRect Grown(const TRect& R, Integer N) { return TRect(R.Left - N, R.Top - N, R.Right + N, R.Bottom + N); }

// The side a segment forms once the tab is turned to APosition.
TLinePosition TurnedLine(TLinePosition ALine, TqxTabPosition APosition) {
    // Bottom is a mirror image of top, left a quarter turn, and right the mirror image of left.
    // The design's left side therefore ends up at the bottom for both side positions.
    switch (APosition) {
    case tpBottom:
        switch (ALine) {
        case lpLT: return lpLB;
        case lpT: return lpB;
        case lpRT: return lpRB;
        default: return ALine;
        }
    case tpLeft:
        switch (ALine) {
        case lpL: return lpB;
        case lpLT: return lpLB;
        case lpT: return lpL;
        case lpRT: return lpLT;
        case lpR: return lpT;
        default: return ALine;
        }
    case tpRight:
        switch (ALine) {
        case lpL: return lpB;
        case lpLT: return lpRB;
        case lpT: return lpR;
        case lpR: return lpT;
        // With tabs on the right, lpRT falls in here and rightly keeps its value: the design's
        // right top corner is again the right top one after the turn.
        default: return ALine;
        }
    default: return ALine;
    }
}

// One pixel on along a segment of the side.
TPoint StepAlong(TPoint P, TLinePosition ALine) {
    // The steps run clockwise round the shape: up the left side, right along the top, down the
    // right side. A segment list walked the other way must be reversed first, as CreateTabRegion
    // does.
    switch (ALine) {
    case lpL: return TPoint(P.X, P.Y - 1);
    case lpLT: return TPoint(P.X + 1, P.Y - 1);
    case lpT: return TPoint(P.X + 1, P.Y);
    case lpRT: return TPoint(P.X + 1, P.Y + 1);
    case lpR: return TPoint(P.X, P.Y + 1);
    case lpRB: return TPoint(P.X - 1, P.Y + 1);
    case lpB: return TPoint(P.X - 1, P.Y);
    case lpLB: return TPoint(P.X - 1, P.Y - 1);
    }
    return P;
}

TqxRegion* PolygonRegion(const std::vector<TPoint>& APoints) {
    // The points are passed on in place, so TPoint must keep the memory layout of POINT. The
    // caller owns the new region.
    return new TqxRegion(
        CreatePolygonRgn(reinterpret_cast<const POINT*>(APoints.data()), static_cast<int>(APoints.size()), WINDING));
}

}  // namespace

bool TqxPCSlantedPainter::HasSlants() { return !ParentControl()->TabSlants()->Positions().Empty(); }

TqxTabSlantKind TqxPCSlantedPainter::SlantKind() { return ParentControl()->TabSlants()->Kind(); }

void TqxPCSlantedPainter::GetDesignFrame(const TRect& R, TqxTabPosition APosition, Integer& L, Integer& B, Integer& W,
                                         Integer& H) {
    // The origin is the bottom left corner, W runs along the strip and H across it. For (0, 0, 20,
    // 80) with tabs on the left this gives L 0, B 80, W 80, H 20. Points laid out this way can
    // fall outside R until they are rotated with the same R and position.
    L = R.Left;
    B = R.Bottom;
    W = SideStrip(APosition) ? R.Height() : R.Width();
    H = SideStrip(APosition) ? R.Width() : R.Height();
}

// --- sizes

Integer TqxPCSlantedPainter::GetSlantWidth() { return SlantKind() == skSlant ? CalculateTabNormalHeight() - 1 : 6; }

// Only real slants count here, since only they make neighbours overlap. Cut corners and rotated
// tabs give an empty set even when the slant positions are not empty, so code that cares about cut
// corners must ask for the positions themselves.
TqxTabSlantPositions TqxPCSlantedPainter::GetSlantedSides() {
    if (SlantKind() == skSlant && !ParentControl()->Rotate()) return ParentControl()->TabSlants()->Positions();
    return TqxTabSlantPositions();
}

Integer TqxPCSlantedPainter::GetMinTabWidth() {
    // Zero leaves the width of rotated tabs to the other limits.
    if (ParentControl()->Rotate()) return 0;
    if (!HasSlants()) return 8;
    const Integer s = GetSlantWidth();
    const Integer n = SidesCount(ParentControl()->TabSlants()->Positions());
    // A tab 20 high has a slant of 19, so two slanted sides need 38 - 4 + 8 = 42 pixels.
    if (SlantKind() == skSlant) return s * n - 2 * n + 8;
    // Only the sides without a cut corner add a frame width: two cut corners need 12 + 0 + 4 = 16
    // pixels.
    return s * n + GetFrameWidth() * (2 - n) + 4;
}

void TqxPCSlantedPainter::GetImageAreaSize(TPoint& P) {
    TSize image;
    GetImageSize(image);
    const Integer border = 2 * ParentControl()->ImageBorder();
    // The border is added only to a size above zero, so a control without images reserves no room
    // for one.
    P = TPoint(image.cx > 0 ? image.cx + border : 0, image.cy > 0 ? image.cy + border : 0);
}

Integer TqxPCSlantedPainter::GetTabWidthWithoutCaption(Integer TabVisibleIndex) {
    TPoint margins;
    GetTextNormalMargins(TabVisibleIndex, margins);
    Integer width = margins.X + margins.Y;
    if (HasImage(TabVisibleIndex)) {
        TPoint area;
        GetImageAreaSize(area);
        width += area.X;
    }
    // This is the floor for the whole width, so even a tab without caption or image has room for
    // both its corners.
    return std::max(width, GetMinTabWidth());
}

Integer TqxPCSlantedPainter::CalculateTabNormalWidth(TqxTab* Tab) {
    if (!Tab->Visible()) return 0;
    const Integer index = Tab->VisibleIndex();
    const Integer a = GetTabWidthWithoutCaption(index);
    Integer w = a;
    // A fixed TabWidth takes precedence over the caption, but the result never drops below the
    // width without caption: with a floor of 40, a TabWidth of 30 still gives 40.
    if (ParentControl()->TabWidth() >= 1)
        w = ParentControl()->TabWidth();
    else if (!Tab->Caption().empty())
        w = CaptionWidth(Tab->Caption()) + a + (HasImage(index) ? GetImageTextDistance() : 0);
    return std::max(a, w);
}

Integer TqxPCSlantedPainter::GetTabContentHeight() {
    TRect text, image;
    // The index -1 stands for no particular tab; both offset methods ignore it, which gives all
    // tabs one content height.
    GetTabTextOffsets(-1, text);
    GetTabImageOffsets(-1, image);
    TPoint area;
    GetImageAreaSize(area);
    const Integer fontHeight = GetScreenCanvas()->FontHeight(Canvas()->GetFont());
    return std::max(fontHeight + text.Top + text.Bottom, area.Y + image.Top + image.Bottom);
}

void TqxPCSlantedPainter::GetTabImageOffsets(Integer, TRect& Offsets) {
    const Integer fw = GetFrameWidth();
    if (!ParentControl()->Rotate()) {
        Offsets = TRect(0, fw + 3, 0, 1);
        return;
    }
    // Rotated tabs keep the same distance at both edges, one pixel more when corners are cut.
    const Integer across = SlantKind() == skCutCorner && HasSlants() ? fw + 2 : fw + 1;
    Offsets = TRect(0, across, 0, across);
}

void TqxPCSlantedPainter::GetTabTextOffsets(Integer, TRect& Offsets) {
    const Integer fw = GetFrameWidth();
    Offsets = ParentControl()->Rotate() ? TRect(0, fw + 3, 0, fw + 1) : TRect(0, fw + 4, 0, 1);
}

void TqxPCSlantedPainter::GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) {
    TqxCustomTabControl* c = ParentControl();
    const Integer fw = GetFrameWidth();
    const Integer direction = c->TextDirection();
    const TqxTabSlantPositions positions = c->TabSlants()->Positions();
    if (c->Rotate()) {
        // For rotated text the margins lie across the strip. The wide one belongs at the outer
        // edge of the tab and the 2 at the page, and the swap below puts them there according to
        // position and text direction.
        Margins = TPoint(2, fw + 5);
        if (SlantKind() == skCutCorner && !positions.Empty()) ++Margins.Y;
        // Without a tab, the control's own position decides.
        const TqxTabPosition position =
            TabVisibleIndex >= 0 ? VisibleTab(TabVisibleIndex)->PaintingPosition() : c->TabPosition();
        if ((position == tpTop && direction == 2) || (position == tpBottom && direction == 1) || position == tpLeft)
            std::swap(Margins.X, Margins.Y);
        return;
    }
    Margins = TPoint(fw + 2, fw + 2);
    // Text starts where the slant or cut ends: with a tab height of 20 and a left slant the left
    // margin is 19. A side without a slant keeps the frame width plus 2.
    const Integer slanted = SlantKind() == skCutCorner ? 6 : GetSlantWidth();
    if (positions.Contains(spLeft)) Margins.X = slanted;
    if (positions.Contains(spRight)) Margins.Y = slanted;
    if (direction == 2) std::swap(Margins.X, Margins.Y);
}

void TqxPCSlantedPainter::GetTabsInterval(TPoint& Interval) {
    const TqxTabSlantPositions sides = GetSlantedSides();
    // Slanted neighbours overlap by half a slant for each slanted side, rounded down: a slant of
    // 19 on both sides gives -(9) * 2 = -18. Rows overlap by 3 pixels. Rotated tabs have no
    // slanted sides here, so the swap below exchanges just 1 and -3.
    Interval = TPoint(sides.Empty() ? 1 : -(GetSlantWidth() / 2) * SidesCount(sides), -3);
    if (ParentControl()->Rotate()) std::swap(Interval.X, Interval.Y);
}

void TqxPCSlantedPainter::GetTabsAreaMargins(TRect& R) {
    R = TRect();
    const TqxTabSlantPositions sides = GetSlantedSides();
    const bool horizontal = IsHorizontalStrip();
    // On a vertical strip the left slant points down and the right one up, which is why they
    // reserve room at the bottom and at the top.
    if (sides.Contains(spLeft)) (horizontal ? R.Left : R.Bottom) = 1;
    if (sides.Contains(spRight)) (horizontal ? R.Right : R.Top) = 1;
}

// --- navigator

Integer TqxPCSlantedPainter::GetButtonsDistance(TqxPCNavigatorButton B1, TqxPCNavigatorButton B2) {
    return B1 == nbClose || B2 == nbClose ? 3 : 1;
}

Integer TqxPCSlantedPainter::GetButtonWidth(TqxPCNavigatorButton Button) {
    switch (Button) {
    case nbGoDialog: return 13;
    case nbClose: return 16;
    default: return 17;
    }
}

TColor TqxPCSlantedPainter::GetButtonColor(TqxPCNavigatorButtonState State) {
    const TColor color = ParentControl()->Color();
    switch (State) {
    case nbsHot: return MixColors(color, clWhite, 35);
    case nbsPressed: return MixColors(color, clBlack, 90);
    default: return color;
    }
}

TColor TqxPCSlantedPainter::GetButtonGlyphColor(TqxPCNavigatorButtonState State) {
    if (State == nbsDisabled || !ParentControl()->Enabled()) return clBtnShadow;
    return State == nbsPressed ? MixColors(ParentControl()->Color(), clWhite, 10) : clBtnText;
}

void TqxPCSlantedPainter::GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info) {
    TqxPCStandardPainter::GetButtonGlyphInfo(Button, Info);
    // The glyph is always requested as enabled; the disabled look comes from the colour that
    // GetButtonGlyphColor returns.
    Info.Enabled = true;
    Info.ThinCross = Button == nbClose;
}

void TqxPCSlantedPainter::DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) {
    const TColor color = State == nbsHot || State == nbsPressed ? clBlack : clBtnShadow;
    Canvas()->DrawComplexFrame(R, color, color, qxBordersAll, 1);
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

// --- page

void TqxPCSlantedPainter::GetPageClientRectOffset(TRect& Offset) {
    TqxPCStandardPainter::GetPageClientRectOffset(Offset);
    TqxCustomTabControl* c = ParentControl();
    // With a frame, with hidden tabs or without rows there is no base line to make room for.
    // Otherwise each side with tab rows costs the page one pixel, the one DrawRowBaseLines draws
    // on.
    if (HasFrame() || c->HideTabs() || c->RowCount == 0) return;
    ++Offset.Top;
    if (ParentInfo()->HasOppositeRows()) ++Offset.Bottom;
}

void TqxPCSlantedPainter::PaintFrame() {
    TRect r;
    GetPageClientRect(r);
    // Drawn just outside the client rectangle, so the page keeps its full area.
    Canvas()->FrameRect(Grown(r, 1), GetBorderColor(), 1);
}

// --- shapes

void TqxPCSlantedPainter::GetTabOutline(Integer TabVisibleIndex, TPoints& Points, TLinePositions& Lines) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    Integer l, b, w, h;
    // The outline is open towards the page. It starts and ends on the last pixel row, b - 1, and
    // has one line entry fewer than points. With both sides slanted, l 0, b 20, w 80 and h 20 it
    // is (0, 19), (19, 0), (60, 0), (79, 19).
    GetDesignFrame(tab->GetFullRect(), tab->PaintingPosition(), l, b, w, h);
    const TqxTabSlantPositions positions = ParentControl()->TabSlants()->Positions();
    const bool slant = SlantKind() == skSlant;
    // Rotated tabs do not slant; they fall through to the two-pixel bevel.
    const bool turnedSlant = ParentControl()->Rotate() && slant;
    const bool cutWithPositions = !slant && !positions.Empty();
    Points.clear();
    Lines.clear();
    if (positions.Contains(spLeft) && !turnedSlant) {
        if (slant)
            AddOutlinePoints(Points, {TPoint(l, b - 1), TPoint(l + h - 1, b - h)}, Lines, {lpLT});
        else
            AddOutlinePoints(Points, {TPoint(l, b - 1), TPoint(l, b - h + 6), TPoint(l + 6, b - h)}, Lines,
                             {lpL, lpLT});
    } else if (cutWithPositions) {
        // When just one corner is cut, the other stays square.
        AddOutlinePoints(Points, {TPoint(l, b - 1), TPoint(l, b - h)}, Lines, {lpL});
    } else {
        // The bevel serves a slanted tab's straight side as well as tabs without any slant
        // positions.
        AddOutlinePoints(Points, {TPoint(l, b - 1), TPoint(l, b - h + 2), TPoint(l + 2, b - h)}, Lines, {lpL, lpLT});
    }
    if (positions.Contains(spRight) && !turnedSlant) {
        if (slant)
            AddOutlinePoints(Points, {TPoint(l + w - h, b - h), TPoint(l + w - 1, b - 1)}, Lines, {lpT, lpRT});
        else
            AddOutlinePoints(Points, {TPoint(l + w - 7, b - h), TPoint(l + w - 1, b - h + 6), TPoint(l + w - 1, b - 1)},
                             Lines, {lpT, lpRT, lpR});
    } else if (cutWithPositions) {
        AddOutlinePoints(Points, {TPoint(l + w - 1, b - h), TPoint(l + w - 1, b - 1)}, Lines, {lpT, lpR});
    } else {
        // The first line entry of the right half is the top edge, which joins it to the last point
        // of the left half.
        AddOutlinePoints(Points, {TPoint(l + w - 3, b - h), TPoint(l + w - 1, b - h + 2), TPoint(l + w - 1, b - 1)},
                         Lines, {lpT, lpRT, lpR});
    }
}

TqxRegion* TqxPCSlantedPainter::GetTabRegion(Integer TabVisibleIndex, bool AInterior) {
    // Clipping, hit testing and filling get their shape through GetTabRegion, so a painter with
    // another shape replaces it there. The caller owns the result.
    return CreateTabRegion(TabVisibleIndex, AInterior);
}

TqxRegion* TqxPCSlantedPainter::CreateTabRegion(Integer TabVisibleIndex, bool AInterior) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TqxTabPosition position = tab->PaintingPosition();
    TPoints points;
    TLinePositions lines;
    GetTabOutline(TabVisibleIndex, points, lines);
    // The same rotation as in DrawTabBorder, so the region follows the drawn line.
    RotatePoints(tab->GetFullRect(), points, static_cast<Integer>(position), static_cast<Integer>(points.size()) - 1);
    // Bottom and right are mirrored, which makes the walk run anticlockwise. Points and lines are
    // reversed together to restore the clockwise order StepAlong relies on.
    if (position == tpBottom || position == tpRight) {
        std::reverse(points.begin(), points.end());
        std::reverse(lines.begin(), lines.end());
    }
    for (TLinePosition& line : lines) line = TurnedLine(line, position);
    // Carries the open end one pixel further towards the page. It needs the turned line of the
    // final order: for a right slant on top, (79, 19) becomes (80, 20).
    if (!lines.empty()) points.back() = StepAlong(points.back(), lines.back());
    if (position == tpLeft && !lines.empty() && lines.front() == lpLB)
        points.front() = TPoint(points.front().X + 1, points.front().Y + 1);
    return CreateOutlineRegion(points, lines, AInterior);
}

TRect TqxPCSlantedPainter::GetPageSideStrip(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    // The strip lies just outside the visible rectangle. With tabs on top and a bottom of 50 it is
    // the pixel row 50, where the row's base line also runs.
    const TRect r = tab->GetVisibleRect();
    switch (tab->PaintingPosition()) {
    case tpTop: return TRect(r.Left, r.Bottom, r.Right, r.Bottom + 1);
    case tpBottom: return TRect(r.Left, r.Top - 1, r.Right, r.Top);
    case tpLeft: return TRect(r.Right, r.Top, r.Right + 1, r.Bottom);
    case tpRight: return TRect(r.Left - 1, r.Top, r.Left, r.Bottom);
    }
    return TRect();
}

TqxRegion* TqxPCSlantedPainter::GetTabClipRgn(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    auto region = std::unique_ptr<TqxRegion>(GetTabRegion(TabVisibleIndex, false));
    region->Combine(new TqxRegion(tab->GetVisibleRect()), rcmIntersect);
    // Added after the intersection, because the strip lies outside the visible rectangle and would
    // be cut off again. With it the main tab also covers the stretch of base line under it.
    if (tab->IsMainTab()) region->Combine(new TqxRegion(GetPageSideStrip(TabVisibleIndex)), rcmAdd);
    return region.release();
}

bool TqxPCSlantedPainter::PtInTab(Integer TabVisibleIndex, Integer X, Integer Y) {
    auto contains = [&](Integer AIndex) {
        const std::unique_ptr<TqxRegion> region(GetTabClipRgn(AIndex));
        return PtInRegion(region->Handle(), X, Y) != 0;
    };
    if (!contains(TabVisibleIndex)) return false;
    const Integer next = TabVisibleIndex + 1;
    // Slanted neighbours overlap, and there the main tab is in front: a point in both shapes
    // belongs to the main tab. The count is checked before the next tab is looked up.
    if (next < ParentControl()->Tabs()->VisibleTabsCount() && VisibleTab(next)->IsShown() &&
        VisibleTab(next)->IsMainTab())
        return !contains(next);
    return true;
}

// --- painting

void TqxPCSlantedPainter::PaintTabs() {
    TqxCustomTabControl* c = ParentControl();
    TqxPCLineIndexBoundsArray rows;
    GetLineIndexBounds(c, rows);
    const Integer main = c->MainTabVisibleIndex;
    if (main != -1) {
        const Integer row = VisibleTab(main)->VisibleRow;
        // The main tab is painted only if its row exists and currently shows it; it may be
        // scrolled out of view.
        if (row >= 0 && row < static_cast<Integer>(rows.size()) && rows[static_cast<size_t>(row)].First <= main &&
            main <= rows[static_cast<size_t>(row)].Last)
            PaintTab(main);
    }
    const Integer topLeft = std::clamp<Integer>(c->TopLeftRowCount, 0, static_cast<Integer>(rows.size()));
    // Rows before topLeft lie on the top or left side and are painted from the page outwards, the
    // others likewise on their side. With 5 rows and topLeft 2 the order is 1, 0, 2, 3, 4; rows 1
    // and 2 are next to the page, 0 and 4 the farthest.
    for (Integer row = topLeft - 1; row >= 0; --row) PaintRow(row, row == 0, row == topLeft - 1);
    const Integer count = static_cast<Integer>(rows.size());
    for (Integer row = topLeft; row < count; ++row) PaintRow(row, row == count - 1, row == topLeft);
}

void TqxPCSlantedPainter::PaintRow(Integer RowIndex, bool Farthest, bool NextToPage) {
    TqxPCLineIndexBoundsArray rows;
    GetLineIndexBounds(ParentControl(), rows);
    const TqxPCLineIndexBounds bounds = rows[static_cast<size_t>(RowIndex)];
    // An empty row ends here, which also protects DrawRowBaseLines: it looks up the first and last
    // tab without a check.
    if (bounds.First == -1) return;
    for (Integer i = bounds.First; i <= bounds.Last; ++i)
        if (!VisibleTab(i)->IsMainTab()) PaintTab(i);
    DrawRowBaseLines(RowIndex, Farthest, NextToPage);
}

void TqxPCSlantedPainter::DrawRowBaseLines(Integer RowIndex, bool Farthest, bool NextToPage) {
    TqxCustomTabControl* c = ParentControl();
    TqxPCLineIndexBoundsArray rows;
    GetLineIndexBounds(c, rows);
    const TqxPCLineIndexBounds bounds = rows[static_cast<size_t>(RowIndex)];
    TqxTab* first = VisibleTab(bounds.First);
    TqxTab* last = VisibleTab(bounds.Last);
    const TqxTabSlantPositions sides = GetSlantedSides();
    const TqxTabPosition position = first->PaintingPosition();
    TRect r = first->GetVisibleRect();
    if (IsHorizontalStrip()) {
        // After the swap, first is the leftmost tab and last the rightmost.
        if (c->IsReverseOrder()) std::swap(first, last);
        // A row next to the page, or one with a slant on this side, runs to the edge of the
        // control; otherwise the line ends with the tabs.
        r.Left = NextToPage || sides.Contains(spLeft) ? 0 : first->GetVisibleRect().Left;
        r.Right = NextToPage || sides.Contains(spRight) ? c->Width() : last->GetVisibleRect().Right;
    } else {
        // Here the swap works on normal order, so that last is the topmost tab and first the
        // lowest.
        if (!c->IsReverseOrder()) std::swap(first, last);
        r.Top = NextToPage || sides.Contains(spRight) ? 0 : last->GetVisibleRect().Top;
        r.Bottom = NextToPage || sides.Contains(spLeft) ? c->Height() : first->GetVisibleRect().Bottom;
    }
    TPoint interval;
    GetTabsInterval(interval);
    // Up to the row behind on the tab side, one pixel into the page.
    r = RectLessRotated(r, TRect(0, interval.Y, 0, -1), position);
    const bool side = SideStrip(position);
    const TColor border = GetBorderColor();
    // Slanted ends get a line back to the row behind; the farthest row has none behind it.
    if (sides.Contains(spLeft) && !Farthest)
        DrawRectLines(Canvas(), r, {side ? qxSideBottom : qxSideLeft}, true, {border});
    if (sides.Contains(spRight) && !Farthest)
        DrawRectLines(Canvas(), r, {side ? qxSideTop : qxSideRight}, true, {border});
    // Indexed by the tab position, so the entries must keep the order of that enumeration: each
    // names the side facing the page.
    static const Integer kBase[4] = {qxSideBottom, qxSideTop, qxSideRight, qxSideLeft};
    DrawRectLines(Canvas(), r, {kBase[position]}, true, {border});
}

void TqxPCSlantedPainter::DrawTab(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect r = tab->GetFullRect();
    SaveClipRgn();
    {
        TScopeExit restore([this] { RestoreClipRgn(); });
        // The border comes before the clip is narrowed to the interior, which would cut it off.
        // The hot mark then takes its strip out of the clip, so the background fills only what is
        // left.
        DrawTabBorder(TabVisibleIndex, r);
        Canvas()->SetClipRegion(GetTabRegion(TabVisibleIndex, true), rcmIntersect);
        DrawTabHotMark(TabVisibleIndex);
        FillTabBackground(Canvas()->Canvas(), r, false, SideStrip(tab->PaintingPosition()), TabVisibleIndex);
    }
    // Waits for the clip to be restored, since the joint lies outside the tab's interior.
    if (tab->IsMainTab()) DrawMainTabJoint(TabVisibleIndex);
    // Without text there is no focus rectangle. Otherwise it stands off the text by 3 pixels along
    // the reading direction and 2 across it.
    TRect focus = TabContentData.TextRect;
    if (!focus.IsEmpty()) {
        const bool vertical = ParentControl()->IsVerticalText();
        const Integer dx = vertical ? 2 : 3;
        const Integer dy = vertical ? 3 : 2;
        focus = TRect(focus.Left - dx, focus.Top - dy, focus.Right + dx, focus.Bottom + dy);
        DrawFocusRect(TabVisibleIndex, focus);
    }
}

void TqxPCSlantedPainter::DrawTabBorder(Integer TabVisibleIndex, const TRect& R) {
    TPoints points;
    TLinePositions lines;
    GetTabOutline(TabVisibleIndex, points, lines);
    DrawRotatedPolyline(R, points, GetBorderColor(),
                        static_cast<Integer>(VisibleTab(TabVisibleIndex)->PaintingPosition()),
                        static_cast<Integer>(points.size()) - 1);
}

void TqxPCSlantedPainter::DrawTabHotMark(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    if (!tab->IsHotTrack() && !tab->IsMainTab()) return;
    const TRect full = tab->GetFullRect();
    // The strip is measured from the outer edge of the tab, border included: with a frame width of
    // 1 and a top of 10 it covers rows 10 to 13. The interior clip then trims it to the tab's
    // shape.
    const Integer depth = GetFrameWidth() + 3;
    TRect strip = full;
    switch (tab->PaintingPosition()) {
    case tpTop: strip.Bottom = full.Top + depth; break;
    case tpBottom: strip.Top = full.Bottom - depth; break;
    case tpLeft: strip.Right = full.Left + depth; break;
    case tpRight: strip.Left = full.Right - depth; break;
    }
    Canvas()->SetBrushColor(clHighlight);
    Canvas()->FillRect(strip);
    Canvas()->ExcludeClipRect(strip);
}

void TqxPCSlantedPainter::GetTabGradientColors(Integer TabVisibleIndex, TColor& AColor1, TColor& AColor2) {
    const TColor color = GetTabColor(TabVisibleIndex);
    if (VisibleTab(TabVisibleIndex)->IsHotTrack()) {
        AColor1 = BrightenColor(color, 20);
        AColor2 = color;
    } else {
        AColor1 = BrightenColor(color, 13);
        AColor2 = ScaleColor(color, 90);
    }
}

void TqxPCSlantedPainter::FillTabBackground(TCanvas* ACanvas, const TRect& R, bool ASwap, bool AVertical,
                                            Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const bool hotMain = tab->IsMainTab() && tab->IsHotTrack() && HasHotMainTabGradient();
    // A main tab is one flat colour unless it is hot and the style has a gradient for that case.
    if (tab->IsMainTab() && !hotMain) {
        FillRectSolid(ACanvas->Handle(), R, GetTabColor(TabVisibleIndex));
        return;
    }
    TColor first, second;
    if (ParentControl()->Options().Contains(pcoGradient))
        GetTabGradientColors(TabVisibleIndex, first, second);
    else
        first = second = GetTabColor(TabVisibleIndex);
    const TqxTabPosition position = tab->PaintingPosition();
    // Keeps the second colour, the plain tab colour for a hot tab, at the page end in every
    // position. A swap asked for by the caller comes on top, and the two cancel each other.
    if (hotMain && (position == tpBottom || position == tpRight)) std::swap(first, second);
    if (ASwap) std::swap(first, second);
    FillTwoColorGradient(ACanvas->Handle(), R, first, second, AVertical);
}

void TqxPCSlantedPainter::DrawMainTabJoint(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    Canvas()->SetBrushColor(ParentInfo()->PageColor(TabVisibleIndex));
    // Opens the base line under the main tab, so tab and page become one surface.
    Canvas()->FillRect(GetPageSideStrip(TabVisibleIndex));
    const TRect r = tab->GetFullRect();
    const TqxTabPosition position = tab->PaintingPosition();
    Integer l, b, w, h;
    GetDesignFrame(r, position, l, b, w, h);
    const TqxTabSlantPositions sides = GetSlantedSides();
    auto corner = [&](TPoint P) {
        RotatePoint(r, P, static_cast<Integer>(position));
        Canvas()->SetPixel(P.X, P.Y, GetBorderColor());
    };
    // The row b is the base line, one below the tab's last row. A straight side needs its border
    // pixel there to meet the line, while a slanted one ends without it.
    if (!sides.Contains(spLeft)) corner(TPoint(l, b));
    if (!sides.Contains(spRight)) corner(TPoint(l + w - 1, b));
}

void TqxPCSlantedPainter::PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, Integer TabVisibleIndex) {
    bool swap = false;
    // The full tab rectangle is placed on the bitmap, so the gradient is a cut-out of the tab's
    // own and does not start anew at the content.
    const TRect g = PlaceOnContentBitmap(ABitmap, R, VisibleTab(TabVisibleIndex)->GetFullRect(), swap);
    FillTabBackground(ABitmap->Canvas(), g, swap, ParentControl()->Rotate(), TabVisibleIndex);
}

// --- OneNote

void TqxPCOneNotePainter::GetTextNormalMargins(Integer, TPoint& Margins) {
    Margins = TPoint(GetSlantWidth(), 4);
    if (ParentControl()->TextDirection() == 2) std::swap(Margins.X, Margins.Y);
}

void TqxPCOneNotePainter::GetTabsAreaMargins(TRect& R) {
    R = IsHorizontalStrip() ? TRect(4, 0, 4, 0) : TRect(0, 4, 0, 4);
}

// The shape is the closed polygon of these points, made as a region directly
// rather than through a path on a device context: hit tests need no painting context.
TqxRegion* TqxPCOneNotePainter::GetTabRegion(Integer TabVisibleIndex, bool AInterior) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TqxTabPosition position = tab->PaintingPosition();
    TRect r = tab->GetFullRect();
    std::vector<TPoint> points;
    // GDI leaves the right and bottom edge out of a polygon region, and these fall on other sides
    // of the design in each position. Hence the different corrections; a changed number has to be
    // checked in all four positions.
    if (AInterior) {
        switch (position) {
        case tpTop:
            ++r.Top;
            ++r.Bottom;
            break;
        case tpBottom: ++r.Left; break;
        case tpLeft:
            ++r.Top;
            ++r.Left;
            ++r.Right;
            break;
        case tpRight: ++r.Top; break;
        }
        Integer l, b, w, h;
        GetDesignFrame(r, position, l, b, w, h);
        switch (position) {
        case tpTop:
        case tpBottom: {
            const Integer t = r.Top;
            const Integer right = r.Right;
            h = b - t;
            const bool top = position == tpTop;
            // For a full rectangle of (0, 0, 100, 20) on top, r is (0, 1, 100, 21) and the points
            // are (2, 20), (18, 4), (22, 2), (98, 2), (98, 20).
            points = {TPoint(l + 2, b - 1), TPoint(l + h - (top ? 2 : 3), t + (top ? 3 : 4)), TPoint(l + h + 2, t + 1),
                      TPoint(right - 2, t + 1), TPoint(right - 2, b - 1)};
            break;
        }
        case tpLeft:
            points = {TPoint(l + 2, b - 1), TPoint(l + h - 2, b - h + 3), TPoint(l + h + 2, b - h + 1),
                      TPoint(l + w - 2, b - h + 1), TPoint(l + w - 2, b - 1)};
            break;
        case tpRight:
            points = {TPoint(l + 2, b - 1), TPoint(l + h - 1, b - h + 3), TPoint(l + h + 3, b - h + 1),
                      TPoint(l + w - 2, b - h + 1), TPoint(l + w - 2, b - 1)};
            break;
        }
    } else {
        // The grown rectangle makes up for the edges a region leaves out. For (0, 0, 100, 20) on
        // top the right side lies at x = 100, so column 99, the tab's last, is still inside.
        r = Grown(r, 1);
        Integer l, b, w, h;
        GetDesignFrame(r, position, l, b, w, h);
        if (position == tpRight)
            points = {TPoint(l - 1, b - 1),         TPoint(l - 1, b - 3),     TPoint(l + 2, b - 3),
                      TPoint(l + h - 2, b - h + 2), TPoint(l + h + 2, b - h), TPoint(l + w - 4, b - h),
                      TPoint(l + w - 1, b - h + 3), TPoint(l + w - 1, b - 1)};
        else
            points = {TPoint(l, b - 2),
                      TPoint(l + 1, b - 2),
                      TPoint(l + h - 3, b - h + 3),
                      TPoint(l + h + 2, b - h),
                      TPoint(l + w - (position == tpLeft ? 5 : 4), b - h),
                      TPoint(l + w - 1, b - h + (position == tpLeft ? 4 : 3)),
                      TPoint(l + w - 1, b - 1)};
    }
    // Rotated within the adjusted rectangle, since the points were laid out in its frame and not
    // in the tab's.
    RotatePoints(r, points, static_cast<Integer>(position), static_cast<Integer>(points.size()) - 1);
    return PolygonRegion(points);
}

TColor TqxPCOneNotePainter::ColorUnder(const TRect& R, TqxTabPosition APosition, TPoint P) {
    // P comes in design coordinates and is turned before the hit test. Outside the tabs the
    // control's own colour counts as the background.
    RotatePoint(R, P, static_cast<Integer>(APosition));
    const Integer index = ParentControl()->TabAtPos(P.X, P.Y);
    return index == -1 ? ParentControl()->Color() : ParentInfo()->PageColor(index);
}

void TqxPCOneNotePainter::DrawTabBorder(Integer TabVisibleIndex, const TRect& R) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TColor page = ParentInfo()->PageColor(TabVisibleIndex);
    TColor outer, middle, inner;
    // Hot wins over main: all three lines then share one colour.
    if (tab->IsHotTrack()) {
        outer = middle = inner = OneNoteColor3();
    } else if (tab->IsMainTab()) {
        outer = OneNoteColor0();
        middle = MixColors(clWhite, page, 60);
        inner = MixColors(middle, page, 70);
    } else {
        outer = OneNoteColor1();
        middle = MixColors(MixColors(clWhite, OneNoteColor5(), 50), page, 50);
        inner = MixColors(OneNoteColor5(), page, 50);
    }
    const TqxTabPosition position = tab->PaintingPosition();
    const Integer kind = static_cast<Integer>(position);
    Integer l, b, w, h;
    GetDesignFrame(R, position, l, b, w, h);
    auto pixel = [&](TPoint P, TColor AColor) {
        RotatePoint(R, P, kind);
        Canvas()->SetPixel(P.X, P.Y, AColor);
    };
    // Softens the foot of the slant by mixing it with whatever lies to its left, be it a
    // neighbouring tab or the bare control.
    pixel(TPoint(l, b - 1), MixColors(outer, ColorUnder(R, position, TPoint(l - 1, b - 1)), 25));
    const std::array<TPoint, 7> outerLine = {
        TPoint(l + 1, b - 1),     TPoint(l + 1, b - 1),         TPoint(l + h - 3, b - h + 3), TPoint(l + h + 2, b - h),
        TPoint(l + w - 3, b - h), TPoint(l + w - 1, b - h + 2), TPoint(l + w - 1, b - 1)};
    // The last argument is the index of the last point and must change with the size of the array.
    DrawRotatedPolyline(R, outerLine, outer, kind, 6);
    // Comes after the outer line because it replaces one of its pixels, the bend where the slant
    // meets the top edge.
    pixel(TPoint(l + h + 2, b - h), MixColors(outer, ColorUnder(R, position, TPoint(l + h + 1, b - h)), 60));
    // Runs one pixel inside the outer line, up the slant and along the top; the inner line takes
    // over at the next pixel and goes down the straight side.
    const std::array<TPoint, 4> middleLine = {TPoint(l + 2, b - 1), TPoint(l + h - 3, b - h + 4),
                                              TPoint(l + h + 2, b - h + 1), TPoint(l + w - 4, b - h + 1)};
    DrawRotatedPolyline(R, middleLine, middle, kind, 3);
    const std::array<TPoint, 3> innerLine = {TPoint(l + w - 3, b - h + 1), TPoint(l + w - 2, b - h + 2),
                                             TPoint(l + w - 2, b - 1)};
    DrawRotatedPolyline(R, innerLine, inner, kind, 2);
}

void TqxPCOneNotePainter::DrawMainTabJoint(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TColor fill = tab->IsMainTab() ? ParentInfo()->PageColor(TabVisibleIndex) : GetBorderColor();
    const TRect r = tab->GetFullRect();
    const TqxTabPosition position = tab->PaintingPosition();
    Integer l, b, w, h;
    GetDesignFrame(r, position, l, b, w, h);
    TPoint corner(l, b);
    RotatePoint(r, corner, static_cast<Integer>(position));
    // A half-mixed pixel eases the step from the base line into the slant; the line below starts
    // one pixel further on and fills the rest of the tab's width in the row b.
    Canvas()->SetPixel(corner.X, corner.Y, MixColors(GetBorderColor(), fill, 50));
    const std::array<TPoint, 2> line = {TPoint(l + 1, b), TPoint(l + w - 1, b)};
    DrawRotatedPolyline(r, line, fill, static_cast<Integer>(position), 1);
}
