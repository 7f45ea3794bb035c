/*
 * Measures, places and paints the tabs, the page frame and the navigator buttons of a tab control
 * in its standard looks, and gives derived painters the virtual steps they replace. Sizes, insets
 * and margins come from small tables indexed by StandardStyle(). A layout pass goes through
 * GetTabsPosition, which reserves room for the buttons and refreshes ButtonsRegion and
 * NavigatorButtonPositions; hit testing, popup placement and button painting only read those two,
 * so layout has to come first. Painting works from front to back: a finished button or tab is
 * taken out of the clip region, and the background fill at the end reaches only what is left.
 */
#include "controls/pagecontrol/styles/standard_painter.h"

#include <algorithm>
#include <array>

#include "controls/foundation/themes.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"

QV_DEFINE_CLASS(TqxPCStandardPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCStandardPainter) { c.ClassOps<TqxPCStandardPainterClassOps>(); }

namespace {

// Insets (left, top, right, bottom) and margins by standard style, not main / main.
const TRect kImageOffsets[3][2] = {{TRect(6, 1, 0, 0), TRect(8, 1, 0, 3)},
                                   {TRect(6, -1, 0, 1), TRect(7, -1, 0, 1)},
                                   {TRect(6, -1, 0, 1), TRect(7, -1, 0, 1)}};
// All the tables here have three rows, so StandardStyle() must stay within 0 to 2; in the
// two-column ones IsMainTab picks the second column.
const TRect kTextOffsets[3][2] = {{TRect(5, 1, 5, -1), TRect(5, 1, 5, 2)},
                                  {TRect(6, 0, 4, 1), TRect(6, 0, 4, 1)},
                                  {TRect(6, 0, 4, 1), TRect(6, 0, 4, 1)}};
const TPoint kTextNormalMargins[3][2] = {
    {TPoint(2, 2), TPoint(4, 4)}, {TPoint(3, 3), TPoint(3, 3)}, {TPoint(2, 2), TPoint(4, 2)}};
// Differs from the normal margins in one entry only: the main tab of the third style has 3 instead
// of 4 for X.
const TPoint kTextCutMargins[3][2] = {
    {TPoint(2, 2), TPoint(4, 4)}, {TPoint(3, 3), TPoint(3, 3)}, {TPoint(2, 2), TPoint(3, 2)}};
const Integer kMinTabNormalHeight[3] = {18, 20, 20};
// X is not used by the layout here; GetTabsPosition passes Y on as the distance between rows.
const TPoint kTabsInterval[3] = {TPoint(0, 0), TPoint(3, 3), TPoint(10, 3)};

}  // namespace

// Decides which axis is "along" the strip. Button widths and the reserved length run along it,
// button heights across it, so on a left or right strip a button's width is its vertical extent.
bool TqxPCStandardPainter::IsHorizontalStrip() const {
    const TqxTabPosition position = ParentControl()->TabPosition();
    return position == tpTop || position == tpBottom;
}

// The codes are 0 up, 1 down, 2 left and 3 right, matching the triangles in DrawButtonGlyph and
// the order of kArrows. nbClose gets -1, so callers must deal with it before using the result as
// an index.
Integer TqxPCStandardPainter::ArrowDirection(TqxPCNavigatorButton Button) const {
    switch (Button) {
    case nbTopLeft: return IsHorizontalStrip() ? 2 : 0;
    case nbBottomRight: return IsHorizontalStrip() ? 3 : 1;
    case nbGoDialog: return 1;
    default: return -1;
    }
}

// Measures with a copy of the control canvas's font on the screen canvas. DT_CALCRECT only
// computes the rectangle and draws nothing; as DT_NOPREFIX is not given, an ampersand that marks a
// mnemonic adds no width.
Integer TqxPCStandardPainter::CaptionWidth(const String& ACaption) {
    TqxScreenCanvas* screen = GetScreenCanvas();
    screen->GetFont()->Assign(Canvas()->GetFont());
    TRect r(0, 0, 0, 0);
    ::DrawTextW(screen->GetHandle(), ACaption.c_str(), static_cast<int>(ACaption.size()), r.AsRect(),
                DT_SINGLELINE | DT_CALCRECT);
    return r.Width();
}

// Converts G from control coordinates to those of the content bitmap of the tab at R. For vertical
// text both axes are exchanged first: with R at (10, 20), G (15, 30, 25, 40) becomes (30, 15, 40,
// 25), the origin becomes (20, 10) and the result is (10, 5, 20, 15).
TRect TqxPCStandardPainter::PlaceOnContentBitmap(TBitmap* ABitmap, const TRect& R, TRect G, bool& ASwap) {
    TqxCustomTabControl* c = ParentControl();
    TPoint p(R.Left, R.Top);
    if (c->IsVerticalText()) {
        G = TRect(G.Top, G.Left, G.Bottom, G.Right);
        std::swap(p.X, p.Y);
    }
    const Integer direction = c->TextDirection();
    TPoint shift(-p.X, -p.Y);
    // Two combinations of rotation and text direction run against the bitmap's axis, so G is
    // mirrored instead of shifted. With a bitmap 100 wide, an origin of 20 and G from 30 to 40,
    // the result runs from 80 to 90: 10 pixels from the right edge instead of the left.
    if (c->Rotate() && direction == 1)
        shift = TPoint(ABitmap->Width() + p.X - G.Left - G.Right, -p.Y);
    else if (!c->Rotate() && direction == 2)
        shift.Y = p.Y + ABitmap->Height() - G.Top - G.Bottom;
    // True in exactly the two mirrored cases above, so the caller knows that the axis is reversed;
    // keep both conditions in step.
    ASwap = (!c->Rotate() && direction == 2) || (c->Rotate() && direction == 1);
    return TRect(G.Left + shift.X, G.Top + shift.Y, G.Right + shift.X, G.Bottom + shift.Y);
}

// --- sizes

Integer TqxPCStandardPainter::GetMinTabNormalWidth() {
    // Room for the image and the padding but no caption: an image 16 wide with no border needs 16
    // + 6 + 12 = 34, unless the default minimum is larger.
    TSize image;
    GetImageSize(image);
    const Integer imagePart = image.cx > 0 ? image.cx + 2 * ParentControl()->ImageBorder() + 6 : 0;
    return std::max(GetDefaultMinTabWidth(), imagePart + 12);
}

Integer TqxPCStandardPainter::CalculateTabNormalWidth(TqxTab* Tab) {
    // A fixed TabWidth wins outright and is not raised to the minimum, unlike TabHeight, which is
    // only a lower bound.
    if (ParentControl()->TabWidth() > 0) return ParentControl()->TabWidth();
    TSize image;
    GetImageSize(image);
    // An image 16 wide with a border of 1 and a caption 40 wide give 16 + 2 + 6 + 40 + 12 = 76.
    // Without an image its 6 pixels of spacing go too.
    Integer width = image.cx > 0 ? image.cx + 2 * ParentControl()->ImageBorder() + 6 : 0;
    if (!Tab->Caption().empty()) width += CaptionWidth(Tab->Caption());
    width += 12;
    return std::max(width, GetMinTabNormalWidth());
}

Integer TqxPCStandardPainter::GetMinTabNormalHeight() { return kMinTabNormalHeight[StandardStyle()]; }

// Text and image share the height, so the larger need counts, not the sum: a font height of 13
// asks for 21, an image 16 high with a border of 1 asks for 24, and the result is 24.
Integer TqxPCStandardPainter::GetTabContentHeight() {
    TqxScreenCanvas* screen = GetScreenCanvas();
    Integer height = screen->FontHeight(Canvas()->GetFont()) + 8;
    TSize image;
    GetImageSize(image);
    if (image.cy > 0) height = std::max(height, image.cy + 2 * ParentControl()->ImageBorder() + 6);
    return height;
}

// The largest of three needs, so neither the style minimum nor TabHeight can cut off the content.
Integer TqxPCStandardPainter::CalculateTabNormalHeight() {
    return std::max(
        {GetTabContentHeight(), GetMinTabNormalHeight(), static_cast<Integer>(ParentControl()->TabHeight())});
}

// The column is chosen through the virtual IsMainTab, here and in the three getters below. A
// painter that returns false there, as the slanted one does, gets the same values for its main tab
// as for the others.
void TqxPCStandardPainter::GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) {
    Offsets = kImageOffsets[StandardStyle()][IsMainTab(TabVisibleIndex) ? 1 : 0];
}

void TqxPCStandardPainter::GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) {
    Offsets = kTextOffsets[StandardStyle()][IsMainTab(TabVisibleIndex) ? 1 : 0];
}

void TqxPCStandardPainter::GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) {
    Margins = kTextNormalMargins[StandardStyle()][IsMainTab(TabVisibleIndex) ? 1 : 0];
}

void TqxPCStandardPainter::GetTextCutMargins(Integer TabVisibleIndex, TPoint& Margins) {
    Margins = kTextCutMargins[StandardStyle()][IsMainTab(TabVisibleIndex) ? 1 : 0];
}

void TqxPCStandardPainter::GetTabsInterval(TPoint& Interval) { Interval = kTabsInterval[StandardStyle()]; }

// -1 stands for no tab. Without the first test it would count as the main tab whenever
// MainTabVisibleIndex is -1 as well.
bool TqxPCStandardPainter::IsMainTab(Integer TabVisibleIndex) {
    return TabVisibleIndex != -1 && TabVisibleIndex == ParentControl()->MainTabVisibleIndex;
}

TColor TqxPCStandardPainter::GetBackgroundColor() { return ParentControl()->Color(); }

// --- tabs position and navigator

void TqxPCStandardPainter::GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) {
    TqxCustomTabControl* c = ParentControl();
    TRect margins;
    GetTabsAreaMargins(margins);
    TRect r(0, 0, c->Width(), c->Height());
    qxRectContent(r, margins);
    // This length is taken off the end of the strip where the navigator sits; it is 0 without
    // buttons, and the tabs then keep the whole strip. If the margins leave 2 to 298 and the
    // buttons need 45 on the right, the tabs get 2 to 253 and Extent is 251.
    const Integer l = GetButtonsRegionWidth(NavigatorButtons);
    const TqxPCNavigatorPosition navigator = c->NavigatorPosition();
    Integer length;
    if (IsHorizontalStrip()) {
        if (navigator == npLeftTop || navigator == npLeftBottom)
            r.Left += l;
        else
            r.Right -= l;
        length = r.Right - r.Left;
    } else {
        if (navigator == npLeftTop || navigator == npRightTop)
            r.Top += l;
        else
            r.Bottom -= l;
        length = r.Bottom - r.Top;
    }
    TPoint interval;
    GetTabsInterval(interval);
    Position = TqxPCTabsPosition();
    Position.TabsRect = r;
    Position.NormalTabsRect = r;
    Position.RowInterval = interval.Y;
    Position.Extent = length;
    // A needed side effect: this refreshes the button rectangles that painting and hit testing
    // read. They are derived from the control's size, not from the rectangle reduced above.
    CalculateButtonsPositions(NavigatorButtons);
}

void TqxPCStandardPainter::GetButtonsOrder(TqxPCNavigatorButtons NavigatorButtons,
                                           TqxPCNavigatorButtonPositions& Positions) {
    const TqxPCNavigatorPosition navigator = ParentControl()->NavigatorPosition();
    // The same test as in GetTabsPosition, so the order fits the end where the room was reserved.
    const bool atStart = IsHorizontalStrip() ? navigator == npLeftTop || navigator == npLeftBottom
                                             : navigator == npLeftTop || navigator == npRightTop;
    // The two orders keep nbClose farthest from the tabs and nbGoDialog nearest to them, while the
    // arrows stay in reading order at both ends.
    static constexpr std::array<TqxPCNavigatorButton, 4> kStart = {nbClose, nbTopLeft, nbBottomRight, nbGoDialog};
    static constexpr std::array<TqxPCNavigatorButton, 4> kEnd = {nbGoDialog, nbTopLeft, nbBottomRight, nbClose};
    Positions.clear();
    for (TqxPCNavigatorButton button : atStart ? kStart : kEnd)
        if (NavigatorButtons.Contains(button)) Positions.push_back({button, TRect()});
}

// The extent along the strip; on a vertical strip CalculateButtonsPositions uses it as the height.
Integer TqxPCStandardPainter::GetButtonWidth(TqxPCNavigatorButton Button) {
    if (Button == nbGoDialog) return IsHorizontalStrip() ? 12 : 13;
    return 20;
}

// Gaps depend on which two buttons meet, so the real order is built first. Gaps are counted
// between neighbours only: three buttons have two.
Integer TqxPCStandardPainter::GetButtonsWidth(TqxPCNavigatorButtons NavigatorButtons) {
    TqxPCNavigatorButtonPositions order;
    GetButtonsOrder(NavigatorButtons, order);
    Integer width = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        width += GetButtonWidth(order[i].Button);
        if (i + 1 < order.size()) width += GetButtonsDistance(order[i].Button, order[i + 1].Button);
    }
    return width;
}

Integer TqxPCStandardPainter::GetButtonsRegionWidth(TqxPCNavigatorButtons NavigatorButtons) {
    const Integer width = GetButtonsWidth(NavigatorButtons);
    // With no buttons the offsets are left out as well, otherwise an empty navigator would still
    // take room from the tabs.
    if (width <= 0) return width;
    return width + GetButtonsRegionWOffset() + GetButtonsRegionFromTabsOffset();
}

// The W offset is kept along the strip and the H offset across it, whatever the orientation.
// TabPosition picks the edge and the navigator position the end: for tabs on top, a control 300
// wide, buttons 60 long and an offset of 2, a right-hand region runs from 238 to 298.
void TqxPCStandardPainter::CalculateButtonsRegion(TqxPCNavigatorButtons NavigatorButtons) {
    TqxCustomTabControl* c = ParentControl();
    const Integer across = GetButtonHeight();
    const Integer along = GetButtonsWidth(NavigatorButtons);
    const Integer h = GetButtonsRegionHOffset();
    const Integer v = GetButtonsRegionWOffset();
    const TqxPCNavigatorPosition navigator = c->NavigatorPosition();
    TRect& r = ButtonsRegion;
    if (!IsHorizontalStrip()) {
        r.Left = c->TabPosition() == tpLeft ? h : c->Width() - across - h;
        r.Top = navigator == npLeftBottom || navigator == npRightBottom ? c->Height() - along - v : v;
        r.Right = r.Left + across;
        r.Bottom = r.Top + along;
    } else {
        r.Left = navigator == npRightTop || navigator == npRightBottom ? c->Width() - along - v : v;
        r.Top = c->TabPosition() == tpBottom ? c->Height() - across - h : h;
        r.Right = r.Left + along;
        r.Bottom = r.Top + across;
    }
}

void TqxPCStandardPainter::CalculateButtonsPositions(TqxPCNavigatorButtons NavigatorButtons) {
    // Only the list is cleared; ButtonsRegion keeps its last value, which is why
    // RepaintButtonsRegion checks NavigatorButtons first.
    if (NavigatorButtons.Empty()) {
        NavigatorButtonPositions.clear();
        return;
    }
    // The region has to be current before the walk below, which starts at its top-left corner.
    CalculateButtonsRegion(NavigatorButtons);
    GetButtonsOrder(NavigatorButtons, NavigatorButtonPositions);
    Integer x = ButtonsRegion.Left;
    Integer y = ButtonsRegion.Top;
    // Each button starts where the previous one ended plus their gap: from 238 with a width of 20
    // and a gap of 2, the next starts at 260. The last button has no gap after it.
    for (size_t i = 0; i < NavigatorButtonPositions.size(); ++i) {
        TqxPCNavigatorButtonPosition& entry = NavigatorButtonPositions[i];
        const Integer distance = i + 1 < NavigatorButtonPositions.size()
                                     ? GetButtonsDistance(entry.Button, NavigatorButtonPositions[i + 1].Button)
                                     : 0;
        if (IsHorizontalStrip()) {
            entry.Bounds = TRect(x, y, x + GetButtonWidth(entry.Button), y + GetButtonHeight());
            x = entry.Bounds.Right + distance;
        } else {
            entry.Bounds = TRect(x, y, x + GetButtonHeight(), y + GetButtonWidth(entry.Button));
            y = entry.Bounds.Bottom + distance;
        }
    }
}

// Right and bottom edges are exclusive, so two touching buttons cannot both claim a point. Button
// is left untouched when the result is false.
bool TqxPCStandardPainter::IsOverButton(Integer X, Integer Y, TqxPCNavigatorButton& Button) {
    for (const TqxPCNavigatorButtonPosition& entry : NavigatorButtonPositions) {
        const TRect& r = entry.Bounds;
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) {
            Button = entry.Button;
            return true;
        }
    }
    return false;
}

// Gives an empty rectangle when the dialog button is not shown.
void TqxPCStandardPainter::GetGoDialogButtonBounds(TRect& R) {
    R = TRect();
    for (const TqxPCNavigatorButtonPosition& entry : NavigatorButtonPositions)
        if (entry.Button == nbGoDialog) R = entry.Bounds;
}

// Returns the top-left corner for a popup of the given size, opening away from the strip on top
// and bottom strips and above or below the button on side strips. For tabs on top and a right-hand
// navigator, a button with right edge 112 and bottom 22 and a popup 80 wide give (32, 22). Without
// the button the default point comes back.
TPoint TqxPCStandardPainter::CalculateGoDialogPosition(const TPoint& Size) {
    TPoint result;
    auto it = std::find_if(NavigatorButtonPositions.begin(), NavigatorButtonPositions.end(),
                           [](const TqxPCNavigatorButtonPosition& e) { return e.Button == nbGoDialog; });
    if (it == NavigatorButtonPositions.end()) return result;
    const TRect& g = it->Bounds;
    const TqxPCNavigatorPosition navigator = ParentControl()->NavigatorPosition();
    const bool left = navigator == npLeftTop || navigator == npLeftBottom;
    const bool top = navigator == npLeftTop || navigator == npRightTop;
    switch (ParentControl()->TabPosition()) {
    case tpTop: return left ? TPoint(g.Left, g.Bottom) : TPoint(g.Right - Size.X, g.Bottom);
    case tpBottom: return left ? TPoint(g.Left, g.Top - Size.Y) : TPoint(g.Right - Size.X, g.Top - Size.Y);
    case tpLeft: return top ? TPoint(g.Left, g.Bottom) : TPoint(g.Left, g.Top - Size.Y);
    case tpRight: return top ? TPoint(g.Right - Size.X, g.Bottom) : TPoint(g.Right - Size.X, g.Top - Size.Y);
    }
    return result;
}

// --- navigator drawing

void TqxPCStandardPainter::GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info) {
    const TqxPCNavigatorButtonState state = ParentInfo()->NavigatorButtonState(Button);
    Info.BrushColor = Info.PenColor = GetButtonGlyphColor(state);
    // A disabled control turns off its glyphs even when the button's own state is not nbsDisabled.
    Info.Enabled = ParentControl()->Enabled() && state != nbsDisabled;
    Info.ThinCross = false;
}

// Only the hot state changes the colour here. For a disabled glyph DrawButtonGlyph ignores this
// colour and uses its own pair.
TColor TqxPCStandardPainter::GetButtonGlyphColor(TqxPCNavigatorButtonState State) {
    return State == nbsHot ? ParentInfo()->HotTrackColor() : clBtnText;
}

void TqxPCStandardPainter::GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) {
    GetCenteredButtonContentPosition(Button, Offset);
}

void TqxPCStandardPainter::GetCenteredButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) {
    const bool horizontal = IsHorizontalStrip();
    // Width and height change places on a vertical strip, as the button's width runs along the
    // strip.
    const TSize box = horizontal ? TSize(GetButtonWidth(Button), GetButtonHeight())
                                 : TSize(GetButtonHeight(), GetButtonWidth(Button));
    TSize glyph;
    // The arrow sizes must match the triangles of DrawButtonGlyph: a side of k = 4 gives 5 by 9 or
    // 9 by 5, and k = 3 gives 7 by 4. The dialog arrow points down on every strip, so its size is
    // fixed.
    switch (Button) {
    case nbTopLeft:
    case nbBottomRight: glyph = horizontal ? TSize(5, 9) : TSize(9, 5); break;
    case nbGoDialog: glyph = TSize(7, 4); break;
    case nbClose: glyph = horizontal ? TSize(8, 7) : TSize(7, 8); break;
    }
    // In a box of 20 by 17, a 5 by 9 arrow lands at (7, 4), integer division dropping the halves.
    Offset = TPoint((box.cx - glyph.cx) / 2, (box.cy - glyph.cy) / 2);
    if (Button == nbGoDialog) ++Offset.Y;
    // A pressed glyph moves down and right by one pixel to look pushed in; the dialog arrow moves
    // down only.
    if (ParentInfo()->NavigatorButtonState(Button) == nbsPressed) {
        ++Offset.Y;
        if (Button != nbGoDialog) ++Offset.X;
    }
}

// The alternative to centring: fixed offsets from the button's corner. nbClose must have its own
// case, since ArrowDirection would give -1 as the index into kArrows.
void TqxPCStandardPainter::GetTableButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) {
    switch (Button) {
    case nbClose: Offset = TPoint(5, 5); break;
    case nbGoDialog: Offset = IsHorizontalStrip() ? TPoint(2, 8) : TPoint(6, 4); break;
    default: {
        static const TPoint kArrows[4] = {TPoint(5, 7), TPoint(5, 7), TPoint(6, 5), TPoint(8, 5)};
        Offset = kArrows[ArrowDirection(Button)];
    }
    }
    if (ParentInfo()->NavigatorButtonState(Button) == nbsPressed) {
        ++Offset.X;
        ++Offset.Y;
    }
}

void TqxPCStandardPainter::DrawButtonGlyph(TqxPCNavigatorButton Button, const TPoint& P,
                                           const TqxPCNavigatorButtonGlyphInfo& Info) {
    TqxCanvas* canvas = Canvas();
    // Shared by the enabled and disabled branches, which set the colours first; the disabled
    // branch calls it twice.
    auto draw = [&](TPoint At) {
        if (Button == nbClose) {
            static const TPoint kNormal[6][2] = {{{1, 0}, {8, 7}}, {{0, 0}, {8, 8}}, {{0, 1}, {7, 8}},
                                                 {{0, 7}, {7, 0}}, {{0, 8}, {8, 0}}, {{1, 8}, {8, 1}}};
            static const TPoint kThinVertical[4][2] = {
                {{0, 0}, {6, 6}}, {{0, 1}, {6, 7}}, {{0, 6}, {6, 0}}, {{0, 7}, {6, 1}}};
            static const TPoint kThinHorizontal[4][2] = {
                {{1, 0}, {7, 6}}, {{0, 0}, {6, 6}}, {{0, 6}, {6, 0}}, {{1, 6}, {7, 0}}};
            const TPoint(*segments)[2] =
                Info.ThinCross ? (IsHorizontalStrip() ? kThinHorizontal : kThinVertical) : kNormal;
            const int count = Info.ThinCross ? 4 : 6;
            for (int i = 0; i < count; ++i) {
                const TPoint a(At.X + segments[i][0].X, At.Y + segments[i][0].Y);
                const TPoint b(At.X + segments[i][1].X, At.Y + segments[i][1].Y);
                canvas->MoveTo(a.X, a.Y);
                canvas->LineTo(b.X, b.Y);
                // Windows lines stop one pixel short of their end point, so the last pixel is set
                // by hand, otherwise the cross would be missing its tips.
                canvas->SetPixel(b.X, b.Y, canvas->GetPen()->Color());
            }
            return;
        }
        // The triangle's height, and half its base: 3 gives a base of 7 pixels, 4 one of 9.
        const Integer k = Button == nbGoDialog ? 3 : 4;
        std::array<TPoint, 3> points;
        switch (ArrowDirection(Button)) {
        case 0: points = {TPoint(0, k), TPoint(k, 0), TPoint(2 * k, k)}; break;
        case 1: points = {TPoint(0, 0), TPoint(2 * k, 0), TPoint(k, k)}; break;
        case 2: points = {TPoint(0, k), TPoint(k, 0), TPoint(k, 2 * k)}; break;
        default: points = {TPoint(0, 0), TPoint(k, k), TPoint(0, 2 * k)}; break;
        }
        for (TPoint& p : points) p = TPoint(p.X + At.X, p.Y + At.Y);
        canvas->Polygon(points);
    };
    canvas->GetBrush()->SetStyle(bsSolid);
    if (Info.Enabled) {
        canvas->SetBrushColor(Info.BrushColor);
        canvas->GetPen()->SetColor(Info.PenColor);
        draw(P);
    } else {
        // The light copy, one pixel down and right, must go first so that the dark one covers it
        // where they overlap; this gives the embossed look of a disabled glyph.
        canvas->SetBrushColor(clBtnHighlight);
        canvas->GetPen()->SetColor(clBtnHighlight);
        draw(TPoint(P.X + 1, P.Y + 1));
        canvas->SetBrushColor(clBtnShadow);
        canvas->GetPen()->SetColor(clBtnShadow);
        draw(P);
    }
    canvas->GetBrush()->SetStyle(bsSolid);
}

void TqxPCStandardPainter::DrawButton(TqxPCNavigatorButton Button, const TRect& R) {
    const TqxPCNavigatorButtonState state = ParentInfo()->NavigatorButtonState(Button);
    TRect inner = R;
    // The frame step shrinks inner to what it leaves free, so the background does not paint over
    // the frame. The glyph offset below is still measured from the outer rectangle R.
    DrawButtonFrame(inner, state);
    DrawButtonBackground(inner, state);
    TqxPCNavigatorButtonGlyphInfo info;
    GetButtonGlyphInfo(Button, info);
    TPoint p;
    GetButtonContentPosition(Button, p);
    DrawButtonGlyph(Button, TPoint(p.X + R.Left, p.Y + R.Top), info);
}

void TqxPCStandardPainter::DrawButtonBackground(const TRect& R, TqxPCNavigatorButtonState State) {
    Canvas()->SetBrushColor(GetButtonColor(State));
    Canvas()->FillRect(R);
}

// R is also an output: it comes back smaller by the two one-pixel rings just drawn.
void TqxPCStandardPainter::DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) {
    DrawStandardFrame(R, State == nbsPressed, false);
    R = TRect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
}

void TqxPCStandardPainter::DrawStandardFrame(const TRect& R, bool Pressed, bool Flat) {
    // The two halves of a ring share no pixel; the lower-right half owns the top-right and
    // bottom-left corners. For (0, 0, 20, 17) the upper half turns through (0, 15), (0, 0), (18,
    // 0) and the lower one through (0, 16), (19, 16), (19, 0).
    const std::array<TPoint, 3> outerTopLeft = {TPoint(R.Left, R.Bottom - 2), TPoint(R.Left, R.Top),
                                                TPoint(R.Right - 2, R.Top)};
    const std::array<TPoint, 3> innerTopLeft = {TPoint(R.Left + 1, R.Bottom - 3), TPoint(R.Left + 1, R.Top + 1),
                                                TPoint(R.Right - 3, R.Top + 1)};
    const std::array<TPoint, 3> outerBottomRight = {TPoint(R.Left, R.Bottom - 1), TPoint(R.Right - 1, R.Bottom - 1),
                                                    TPoint(R.Right - 1, R.Top)};
    const std::array<TPoint, 3> innerBottomRight = {TPoint(R.Left + 1, R.Bottom - 2), TPoint(R.Right - 2, R.Bottom - 2),
                                                    TPoint(R.Right - 2, R.Top + 1)};
    // The flat form has just the outer ring; in both forms pressing turns the light and dark sides
    // round.
    if (Flat) {
        DrawPolyline(outerTopLeft, 2, Pressed ? cl3DDkShadow : cl3DLight);
        DrawPolyline(outerBottomRight, 2, Pressed ? cl3DLight : cl3DDkShadow);
        return;
    }
    DrawPolyline(outerTopLeft, 2, Pressed ? clBtnShadow : cl3DLight);
    DrawPolyline(innerTopLeft, 2, Pressed ? cl3DDkShadow : clBtnHighlight);
    DrawPolyline(outerBottomRight, 2, Pressed ? clBtnHighlight : cl3DDkShadow);
    DrawPolyline(innerBottomRight, 2, Pressed ? cl3DLight : clBtnShadow);
}

void TqxPCStandardPainter::PaintButtons() {
    if (ParentControl()->NavigatorButtons.Empty()) return;
    for (const TqxPCNavigatorButtonPosition& entry : NavigatorButtonPositions) {
        // When the clip cannot be set, the button is skipped before the guard exists, so
        // RestoreClipRgn runs only after a successful save.
        if (entry.Bounds.IsEmpty() || !SaveClipRgnAndSetRect(entry.Bounds, true)) continue;
        {
            TScopeExit restore([this] { RestoreClipRgn(); });
            DrawButton(entry.Button, entry.Bounds);
        }
        // Has to follow the inner block: restoring the saved clip would undo the exclusion, and
        // later painting would cover the button.
        Canvas()->ExcludeClipRect(entry.Bounds);
    }
}

// The new state is not needed here; the button is only invalidated, and DrawButton asks ParentInfo
// for the state when it paints.
void TqxPCStandardPainter::RepaintButton(TqxPCNavigatorButton Button, TqxPCNavigatorButtonState) {
    for (const TqxPCNavigatorButtonPosition& entry : NavigatorButtonPositions)
        if (entry.Button == Button) InvalidateRect(entry.Bounds);
}

void TqxPCStandardPainter::RepaintButtonsRegion() {
    if (!ParentControl()->NavigatorButtons.Empty()) InvalidateRect(ButtonsRegion);
}

// --- tabs, page and background

void TqxPCStandardPainter::PaintTab(Integer TabVisibleIndex) {
    // The region belongs to this method and is used twice, to confine the drawing and then to take
    // the tab out of the clip, so it must live to the end.
    std::unique_ptr<TqxRegion> region(GetTabClipRgn(TabVisibleIndex));
    const TqxRegionCombineMode operation = GetTabClipRgnOperation(TabVisibleIndex);
    SaveClipRgn();
    {
        TScopeExit restore([this] { RestoreClipRgn(); });
        Canvas()->SetClipRegion(region.get(), operation, false);
        // DoCustomDrawTab is asked only for owner-drawn tabs; when it returns true, all the
        // drawing below is skipped, but the clip is still updated afterwards.
        if (!(IsOwnerDraw() && DoCustomDrawTab(TabVisibleIndex))) {
            // Comes before the image and text so that it cannot paint over them.
            if (IsNativePainting()) DrawNativeTab(TabVisibleIndex);
            DrawTabImageAndText(TabVisibleIndex);
            DrawTab(TabVisibleIndex);
        }
    }
    // Runs after the saved clip is back, so the exclusion lasts for the painting that follows. A
    // transparent tab protects only its content and lets the background fill the rest; any other
    // tab protects its whole region.
    if (IsTabTransparent(TabVisibleIndex))
        ExcludeTabContentFromClip(TabVisibleIndex);
    else
        Canvas()->SetClipRegion(region.get(), rcmSubtract, false);
}

void TqxPCStandardPainter::PaintTabs() {
    TqxCustomTabControl* c = ParentControl();
    const Integer count = c->Tabs()->VisibleTabsCount();
    if (count == 0) return;
    Integer first = 0;
    Integer last = count - 1;
    // With several rows all visible tabs are painted. A single row paints only the scrolled-in
    // range, whose end is limited to the existing tabs: with 5 tabs and LastVisibleTab at 7,
    // painting stops at index 4.
    if (!c->MultiLine()) {
        first = c->FirstVisibleTab;
        last = std::min(c->LastVisibleTab, count - 1);
    }
    // A negative first index means there is nothing to paint, and it must not reach PaintTab.
    if (first < 0) return;
    for (Integer i = first; i <= last; ++i) PaintTab(i);
}

void TqxPCStandardPainter::Paint() {
    // Must come before the fill, which covers the whole client area: what has been painted by then
    // survives only where it was taken out of the clip.
    TqxPCCustomPainter::Paint();
    TqxCustomTabControl* c = ParentControl();
    const TRect all(0, 0, c->Width(), c->Height());
    // The themed background is drawn for a window, so a control without a handle falls back to the
    // plain colour.
    if (IsNativePainting() && c->HandleAllocated()) {
        qd::DrawThemeParentBackground(c->WindowHandle(), Canvas()->GetHandle(), &all);
    } else {
        Canvas()->SetBrushColor(GetBackgroundColor());
        Canvas()->FillRect(all);
    }
}

// Two nested one-pixel rings make the raised edge; the rectangle is shrunk by one between them so
// that the second does not cover the first.
void TqxPCStandardPainter::PaintFrame() {
    TRect r;
    GetPageFrameRect(r);
    Canvas()->DrawComplexFrame(r, clBtnHighlight, cl3DDkShadow, qxBordersAll, 1);
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    Canvas()->DrawComplexFrame(r, cl3DLight, clBtnShadow, qxBordersAll, 1);
}

void TqxPCStandardPainter::DrawFocusRect(Integer TabVisibleIndex, TRect R) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect visible = tab->GetVisibleRect();
    // The clip keeps the focus rectangle inside the visible part of the tab; an empty part means
    // there is nothing to draw or to restore.
    if (visible.IsEmpty() || !SaveClipRgnAndSetRect(visible, false)) return;
    TScopeExit restore([this] { RestoreClipRgn(); });
    TqxCustomTabControl* c = ParentControl();
    // Only an enabled main tab of the focused control gets the rectangle. HandleAllocated is
    // tested before WindowHandle, so a control without a window is not asked for one.
    if (tab->RealEnabled() && tab->IsMainTab() && c->HandleAllocated() && GetFocus() == c->WindowHandle()) {
        R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
        Canvas()->GetPen()->SetColor(c->Font()->Color());
        Canvas()->DrawFocusRect(R);
    }
}

void TqxPCStandardPainter::RepaintTab(Integer TabVisibleIndex, TqxPCTabPropertyChanged) {
    if (TabVisibleIndex < 0 || TabVisibleIndex >= ParentControl()->Tabs()->VisibleTabsCount()) return;
    // The tab's text bitmap has to go before the repaint, otherwise vertical text could be drawn
    // from the old one. The kind of change is ignored, so every change drops it.
    if (ParentControl()->IsVerticalText()) VisibleTab(TabVisibleIndex)->DropTextBitmap();
    InvalidateTab(TabVisibleIndex);
}
