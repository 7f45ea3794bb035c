/*
 * Paints tabs, the page frame and the navigator buttons in two looks, themed or classic 3D, and
 * derives a flatter variant from the classic one. The choice is made anew at the paint and
 * measuring steps through IsNativePainting, mostly falling back to TqxPCStandardPainter when
 * themes can't be used. In themed mode Paint first builds an off-screen copy of the background in
 * BackgroundDC, which lives just for that call. A themed tab goes through two steps: DrawNativeTab
 * renders it into a bitmap held by the tab, then CopyNativeTab puts it on the canvas and drops it.
 * Classic and flat tabs are filled by DrawClassicTab and outlined by the virtual DrawTabFrame and
 * DrawTabCorners.
 */
#include "controls/pagecontrol/styles/tabs_painter.h"

#include <array>
#include <climits>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/themes.h"
#include "controls/pagecontrol/styles/style_services.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"

QV_DEFINE_CLASS(TqxPCTabsPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCTabsPainter) {
    c.ClassOps<TqxPCTabsPainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}
QV_DEFINE_CLASS(TqxPCFlatPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCFlatPainter) {
    c.ClassOps<TqxPCFlatPainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}

namespace {

// Visual-style parts and states.
constexpr int kTabItem = 1;           // TABP_TABITEM
constexpr int kTabItemLeftEdge = 2;   // TABP_TABITEMLEFTEDGE
constexpr int kTabItemRightEdge = 3;  // TABP_TABITEMRIGHTEDGE
constexpr int kTopTabItem = 5;        // TABP_TOPTABITEM
constexpr int kTopTabItemLeftEdge = 6;
constexpr int kTopTabItemRightEdge = 7;
constexpr int kTabPane = 9;  // TABP_PANE
// State numbers, shared by the ordinary and the top tab parts; GetTabNativePartAndState pairs them
// with a part.
constexpr int kTabNormal = 1;
constexpr int kTabHot = 2;
constexpr int kTabSelected = 3;
constexpr int kSpinUp = 1;             // SPNP_UP
constexpr int kSpinDown = 2;           // SPNP_DOWN
constexpr int kSpinUpHorz = 3;         // SPNP_UPHORZ
constexpr int kSpinDownHorz = 4;       // SPNP_DOWNHORZ
constexpr int kSmallCloseButton = 19;  // WP_SMALLCLOSEBUTTON

bool InSet(Integer AValue, std::initializer_list<Integer> AValues) {
    for (Integer v : AValues)
        if (v == AValue) return true;
    return false;
}

// R grown by N on the page side of a tab drawn against APosition.
TRect TowardPage(TRect R, TqxTabPosition APosition, Integer N) {
    // Moves just the edge that faces the page; the other three stay. With tpTop and N = 1, (10, 2,
    // 60, 20) becomes (10, 2, 60, 21). A negative N pulls the edge back, which DrawClassicTab uses
    // for the focus rectangle.
    switch (APosition) {
    case tpTop: R.Bottom += N; break;
    case tpBottom: R.Top -= N; break;
    case tpLeft: R.Right += N; break;
    case tpRight: R.Left -= N; break;
    }
    return R;
}

}  // namespace

// One painter serves both styles, since it decides between themed and classic drawing while it
// paints rather than when it is chosen.
bool TqxPCTabsPainterClassOps::HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const {
    const Integer style = TabLookAndFeelPainterStyle(ALookAndFeel);
    return style == qxpsStandard || style == qxpsNative;
}

bool TqxPCTabsPainterClassOps::IsDefault(TqxLookAndFeel* ALookAndFeel) const { return ALookAndFeel->GetNativeStyle(); }

bool TqxPCFlatPainterClassOps::HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const {
    return TabLookAndFeelPainterStyle(ALookAndFeel) == qxpsFlat;
}

// --- geometry

bool TqxPCTabsPainter::IsNativePainting() {
    // The order of the tests matters: a control being destroyed is turned away before its
    // look-and-feel is asked for. PaintPane and GetPageClientRectOffset use the totTab handle
    // without testing it again, so they rely on the null check here.
    TqxCustomTabControl* c = ParentControl();
    return !c->IsDestroying() && c->LookAndFeel()->GetNativeStyle() && ThemeClassesUsable(0) &&
           CachedThemeHandle(totTab) != nullptr;
}

// The main tab is enlarged by 2 pixels on three sides and by 1 on the side that faces the page,
// which is why the 1 changes place with the position. Other tabs keep the default correction.
void TqxPCTabsPainter::GetTabCorrection(Integer TabVisibleIndex, TqxPCTabCorrection& Correction) {
    Correction = TqxPCTabCorrection();
    if (!IsMainTab(TabVisibleIndex)) return;
    switch (VisibleTab(TabVisibleIndex)->PaintingPosition()) {
    case tpTop: Correction = {-2, -2, 2, 1}; break;
    case tpBottom: Correction = {-2, -1, 2, 2}; break;
    case tpLeft: Correction = {-2, -2, 1, 2}; break;
    case tpRight: Correction = {-1, -2, 2, 2}; break;
    }
}

void TqxPCTabsPainter::GetPageFrameRectOffset(TRect& Offset) {
    TqxPCStandardPainter::GetPageFrameRectOffset(Offset);
    // With a row of tabs showing, the frame starts one pixel nearer the strip. Hidden tabs or no
    // rows leave the inherited offset as it is.
    if (!ParentControl()->HideTabs() && ParentControl()->RowCount > 0) --Offset.Top;
}

void TqxPCTabsPainter::GetPageClientRectOffset(TRect& Offset) {
    TqxPCStandardPainter::GetPageClientRectOffset(Offset);
    // The theme is queried through a window DC, so a window handle must exist already. Without
    // one, or if the query fails, the inherited offset stays in force.
    if (!IsNativePainting() || !ParentControl()->HandleAllocated()) return;
    TWindowDC dc(ParentControl()->WindowHandle());
    // A rectangle of the largest possible size is used because just the distances from its edges
    // matter. A content rectangle ending at INT_MAX - 4 gives a margin of 4 on that side.
    const TRect all(0, 0, INT_MAX, INT_MAX);
    TRect content;
    if (FAILED(qd::GetThemeBackgroundContentRectByRef(CachedThemeHandle(totTab), dc.Get(), kTabPane, 0, all, content)))
        return;
    TRect m(content.Left, content.Top, INT_MAX - content.Right, INT_MAX - content.Bottom);
    // Physical sides into the tab-position frame (the inverse of RotateRect).
    switch (ParentControl()->TabPosition()) {
    case tpTop: break;
    case tpBottom: m = TRect(m.Right, m.Bottom, m.Left, m.Top); break;
    // For physical margins (1, 2, 3, 4) this gives (4, 1, 2, 3): the left margin, 1, becomes the
    // top one, because the strip on the left counts as the top in that frame.
    case tpLeft: m = TRect(m.Bottom, m.Left, m.Top, m.Right); break;
    case tpRight: m = TRect(m.Top, m.Right, m.Bottom, m.Left); break;
    }
    // Two pixels come off each inherited side before the theme's margin is added, so an inherited
    // 5 with a theme margin of 3 gives 6.
    Offset = TRect(Offset.Left - 2 + m.Left, Offset.Top - 2 + m.Top, Offset.Right - 2 + m.Right,
                   Offset.Bottom - 2 + m.Bottom);
}

void TqxPCTabsPainter::GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) {
    TqxPCStandardPainter::GetTabImageOffsets(TabVisibleIndex, Offsets);
    // The same three position codes get the same extra pixel in GetTabTextOffsets; change both
    // together or image and text drift apart by a pixel.
    if (InSet(VisibleTab(TabVisibleIndex)->PaintingPositionIndex(), {5, 7, 10})) ++Offsets.Bottom;
}

void TqxPCTabsPainter::GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) {
    TqxPCStandardPainter::GetTabTextOffsets(TabVisibleIndex, Offsets);
    if (InSet(VisibleTab(TabVisibleIndex)->PaintingPositionIndex(), {5, 7, 10})) ++Offsets.Bottom;
    TSize image;
    GetImageSize(image);
    // The main tab's text gets two more pixels on the left when the image size reports no width;
    // with an image the inherited offset is enough.
    if (IsMainTab(TabVisibleIndex) && image.cx == 0) Offsets.Left += 2;
}

TColor TqxPCTabsPainter::GetTabColor(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    // A highlighted tab that is disabled falls back to the button face, so the highlight colour
    // implies an enabled tab.
    return tab->RealEnabled() && tab->Highlighted() ? clHighlight : clBtnFace;
}

TqxRegion* TqxPCTabsPainter::GetTabClipRgn(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    TRect r = tab->GetVisibleRect();
    // The main tab may draw one pixel into the page side, where DrawTabFrame replaces the frame's
    // line. Without this growth that line would be clipped and would cut the tab off from its
    // page.
    if (IsMainTab(TabVisibleIndex)) r = TowardPage(r, tab->PaintingPosition(), 1);
    return new TqxRegion(r);
}

TqxRegionCombineMode TqxPCTabsPainter::GetTabClipRgnOperation(Integer TabVisibleIndex) {
    // Setting the clip replaces whatever is in force, so the main tab can reach pixels excluded
    // earlier, such as the pane removed by PaintPane. Other tabs intersect and stay within the
    // current clip.
    return IsMainTab(TabVisibleIndex) ? rcmSet : rcmIntersect;
}

void TqxPCTabsPainter::GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) {
    if (!IsMainTab(TabVisibleIndex))
        Margins = TPoint(2, 2);
    else
        Margins = ParentControl()->Rotate() ? TPoint(3, 4) : TPoint(4, 4);
    // X and Y change places for these codes. It has a visible effect just for the main tab of a
    // rotated control, where (3, 4) becomes (4, 3); the pairs (2, 2) and (4, 4) are the same
    // either way.
    if (InSet(VisibleTab(TabVisibleIndex)->PaintingPositionIndex(), {3, 6, 11})) std::swap(Margins.X, Margins.Y);
}

void TqxPCTabsPainter::GetTabNativePartAndState(Integer TabVisibleIndex, Integer& PartId, Integer& StateId) {
    TqxCustomTabControl* c = ParentControl();
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    TqxPCLineIndexBoundsArray bounds;
    GetLineIndexBounds(c, bounds);
    TqxPCLineIndexBounds row;
    // A row number outside the computed bounds leaves row at its default instead of reading past
    // the array.
    if (tab->VisibleRow >= 0 && tab->VisibleRow < static_cast<Integer>(bounds.size()))
        row = bounds[static_cast<size_t>(tab->VisibleRow)];
    const bool main = IsMainTab(TabVisibleIndex);
    enum { kLeft, kMiddle, kRight } edge = kMiddle;
    // Multi-line rows without a ragged right edge have a tab at both ends, so the edge is judged
    // per row. Last is tested before First, hence a tab alone in its row takes the right-edge
    // part.
    if (c->MultiLine() && !c->RaggedRight()) {
        if (TabVisibleIndex == row.Last)
            edge = kRight;
        else if (TabVisibleIndex == row.First)
            edge = kLeft;
    } else {
        // Here First is tested first, and the right edge belongs to the last visible tab of the
        // whole control, not of the row. With visible tabs 0 to 4, tab 4 gets the right-edge part,
        // or the middle one if it is the main tab.
        if (TabVisibleIndex == row.First)
            edge = kLeft;
        else if (TabVisibleIndex == c->Tabs()->VisibleTabsCount() - 1)
            edge = main ? kMiddle : kRight;
    }
    // Indexed by main and then by edge, so the columns must keep the order of the enum above. A
    // main tab at the left edge gives part 6.
    static const int kParts[2][3] = {{kTabItemLeftEdge, kTabItem, kTabItemRightEdge},
                                     {kTopTabItemLeftEdge, kTopTabItem, kTopTabItemRightEdge}};
    PartId = kParts[main ? 1 : 0][edge];
    // Being the main tab outranks hot tracking: the mouse over it does not change its state.
    StateId = main ? kTabSelected : tab->IsHotTrack() ? kTabHot : kTabNormal;
}

// Computes the strip's area, the length available for tabs and the rectangle of the normal tabs,
// then has the buttons placed. Example for a single line on top, width 300, buttons 40 wide at the
// right, normal order: TabsRect ends at 260, Extent is 258, and NormalTabsRect runs from 2 to 260.
void TqxPCTabsPainter::GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) {
    TqxCustomTabControl* c = ParentControl();
    const Integer width = c->Width();
    const Integer height = c->Height();
    const Integer l = GetButtonsRegionWidth(NavigatorButtons);
    const TqxPCNavigatorPosition navigator = c->NavigatorPosition();
    Position = TqxPCTabsPosition();
    Position.TabsRect = TRect(0, 0, width, height);
    // Given as if the strip lay along the top, then turned to the real side. The two pixels on the
    // outer edge match the amount by which GetTabCorrection enlarges the main tab there.
    TRect m(0, 2, 0, 0);
    RotateRect(m, c->TabPosition());
    if (!IsHorizontalStrip()) {
        // In multi-line mode the button length is not taken from the extent; two pixels are kept
        // free at both ends instead.
        if (c->MultiLine()) {
            Position.Extent = height - 4;
            m.Top = m.Bottom = 2;
        } else {
            m.Top = c->IsReverseOrder() ? 0 : 2;
            if (navigator == npLeftBottom || navigator == npRightBottom) {
                Position.TabsRect.Bottom -= l;
            } else {
                m.Top += l;
                Position.TabsRect.Top = l;
            }
            Position.Extent = height - l - 2;
            // The far margin is whatever remains, so both margins and Extent always add up to the
            // height. Changing the near margin or Extent alone therefore shifts this one.
            m.Bottom = height - Position.Extent - m.Top;
        }
    } else {
        if (c->MultiLine()) {
            Position.Extent = width - 4;
            m.Left = m.Right = 2;
        } else {
            // Reverse order moves the spare two pixels to the far end. With width 300 and 40
            // pixels of buttons at the right, the tabs run from 0 to 258 instead of 2 to 260.
            m.Left = c->IsReverseOrder() ? 0 : 2;
            if (navigator == npRightTop || navigator == npRightBottom) {
                Position.TabsRect.Right -= l;
            } else {
                // Buttons at the left push the tabs along: with the same numbers in normal order
                // TabsRect starts at 40, the tabs at 42, and the right margin comes out as 0.
                m.Left += l;
                Position.TabsRect.Left = l;
            }
            Position.Extent = width - l - 2;
            m.Right = width - Position.Extent - m.Left;
        }
    }
    Position.NormalTabsRect = TRect(m.Left, m.Top, width - m.Right, height - m.Bottom);
    const bool topLeft = c->TabPosition() == tpTop || c->TabPosition() == tpLeft;
    Position.TopLeftOffset = topLeft ? 1 : 0;
    Position.BottomRightOffset = topLeft ? 0 : -1;
    Position.RowInterval = 0;
    CalculateButtonsPositions(NavigatorButtons);
}

void TqxPCTabsPainter::PrepareTabImageAndTextRects(Integer TabVisibleIndex, const TRect& ImageRect,
                                                   const TRect& TextRect) {
    TRect image = ImageRect;
    TRect text = TextRect;
    // A themed main tab with one of these codes has its image and text moved down a pixel, sizes
    // unchanged, before the standard painter gets them. Empty rectangles are passed on as they
    // are.
    if (IsNativePainting() && IsMainTab(TabVisibleIndex) &&
        InSet(VisibleTab(TabVisibleIndex)->PaintingPositionIndex(), {5, 7, 10})) {
        if (!image.IsEmpty()) image = TRect(image.Left, image.Top + 1, image.Right, image.Bottom + 1);
        if (!text.IsEmpty()) text = TRect(text.Left, text.Top + 1, text.Right, text.Bottom + 1);
    }
    TqxPCStandardPainter::PrepareTabImageAndTextRects(TabVisibleIndex, image, text);
}

// --- navigator

Integer TqxPCTabsPainter::ThemedGoDialogWidth() {
    TSize size;
    // Uses the theme's own size for the spin part; a failed query or a width of zero falls back to
    // 17, the width of the other themed buttons.
    if (SUCCEEDED(qd::GetThemePartSizeNoRect(CachedThemeHandle(totSpin), Canvas()->GetHandle(), kSpinDown, 1, TS_TRUE,
                                             size)) &&
        size.cx > 0)
        return size.cx;
    return 17;
}

Integer TqxPCTabsPainter::GetButtonHeight() {
    return IsNativePainting() ? 17 : TqxPCStandardPainter::GetButtonHeight();
}

Integer TqxPCTabsPainter::GetButtonWidth(TqxPCNavigatorButton Button) {
    if (!IsNativePainting()) return TqxPCStandardPainter::GetButtonWidth(Button);
    return Button == nbGoDialog ? ThemedGoDialogWidth() : 17;
}

void TqxPCTabsPainter::DrawButton(TqxPCNavigatorButton Button, const TRect& R) {
    if (!IsNativePainting()) {
        TqxPCStandardPainter::DrawButton(Button, R);
        return;
    }
    // The close button is a window part, while the arrows and the go-dialog button come from the
    // spin class, so the theme handle and the part number have to be picked together.
    const TqdThemeClass themeClass = Button == nbClose ? totWindow : totSpin;
    int part = kSmallCloseButton;
    if (Button != nbClose) {
        // Indexed by the value ArrowDirection returns, so the table must follow the order of that
        // enumeration.
        static const int kParts[4] = {kSpinUp, kSpinDown, kSpinDownHorz, kSpinUpHorz};
        part = kParts[ArrowDirection(Button)];
    }
    // The theme numbers hot as 2 and pressed as 3, while the button states list pressed before
    // hot, hence the crossed values.
    static const int kStates[4] = {1, 3, 2, 4};  // normal, pressed, hot, disabled
    TqxPCNavigatorButtonState state = ParentInfo()->NavigatorButtonState(Button);
    // A disabled control overrides the button's own state, and must do so before the state number
    // is looked up.
    if (!ParentControl()->Enabled()) state = nbsDisabled;
    const int stateId = kStates[state];
    HTHEME theme = CachedThemeHandle(themeClass);
    // Parts with see-through pixels need the parent's background first, otherwise whatever was on
    // the canvas would show through them.
    if (qd::IsThemeBackgroundPartiallyTransparent(theme, part, stateId))
        qd::DrawThemeParentBackground(ParentControl()->WindowHandle(), Canvas()->GetHandle(), &R);
    qd::DrawThemeBackgroundByRef(theme, Canvas()->GetHandle(), part, stateId, R);
}

// --- painting

void TqxPCTabsPainter::Paint() {
    if (!IsNativePainting()) {
        TqxPCStandardPainter::Paint();
        return;
    }
    TqxCustomTabControl* c = ParentControl();
    // Declaration order counts here, as destruction runs backwards: BackgroundDC is cleared first,
    // then the selection ends, then the bitmap goes and last the DC. A bitmap must not be deleted
    // while it is still selected into a DC.
    TOwnedDC background(CreateCompatibleDC(Canvas()->GetHandle()));
    // Created from the canvas DC, not from the new memory DC, which starts with a monochrome
    // bitmap and would yield a monochrome copy.
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(Canvas()->GetHandle(), c->Width(), c->Height()));
    TDCSelection selection(background, bitmap);
    BackgroundDC = background;
    // Clears the member on every way out, exceptions included, because DrawNativeTab takes a
    // non-null BackgroundDC as usable.
    TScopeExit clear([this] { BackgroundDC = nullptr; });
    const TRect all(0, 0, c->Width(), c->Height());
    qd::DrawThemeParentBackground(c->WindowHandle(), BackgroundDC, &all);
    {
        TCanvas canvas;
        canvas.SetHandle(BackgroundDC);
        // The canvas merely borrows the DC; detaching it before the canvas is destroyed leaves the
        // handle to its owner above.
        TScopeExit release([&] { canvas.SetHandle(nullptr); });
        // The pane goes into the background as well, so a tab that overlaps it has the right
        // pixels behind its transparent parts. This has to be finished before the inherited Paint
        // runs.
        PaintPane(&canvas);
    }
    TqxPCStandardPainter::Paint();
}

void TqxPCTabsPainter::PaintPane(TCanvas* ACanvas) {
    TRect r;
    GetPageFrameRect(r);
    if (r.IsEmpty()) return;
    HTHEME theme = CachedThemeHandle(totTab);
    // Serves two targets, told apart by their handles. The off-screen one already has the parent's
    // background from Paint and needs no clipping; on the control the background is drawn here if
    // needed.
    const bool onControl = ACanvas->Handle() == Canvas()->GetHandle();
    if (onControl && qd::IsThemeBackgroundPartiallyTransparent(theme, kTabPane, 0))
        qd::DrawThemeParentBackground(ParentControl()->WindowHandle(), ACanvas->Handle(), &r);
    qd::DrawThemeBackgroundByRef(theme, ACanvas->Handle(), kTabPane, 0, r);
    // Keeps later drawing under this clip from painting over the finished pane.
    if (onControl) Canvas()->ExcludeClipRect(r);
}

void TqxPCTabsPainter::PaintPageArea() {
    if (IsNativePainting())
        PaintPane(Canvas()->Canvas());
    else
        TqxPCStandardPainter::PaintPageArea();
}

void TqxPCTabsPainter::PaintTabs() {
    TqxCustomTabControl* c = ParentControl();
    const Integer count = c->Tabs()->VisibleTabsCount();
    if (count == 0) return;
    Integer first = 0;
    Integer last = count - 1;
    // A multi-line control paints its whole range of tabs; a single line is limited to the
    // scrolled-in part, with the last index clamped to the existing tabs.
    if (!c->MultiLine()) {
        first = c->FirstVisibleTab;
        last = std::min(c->LastVisibleTab, count - 1);
    }
    const Integer main = c->MainTabVisibleIndex;
    // The main tab is painted ahead of the rest and skipped in the loop, so it is drawn once. It
    // depends on its own visible rectangle here, not on the first and last indexes.
    if (main >= 0 && main < count && !VisibleTab(main)->GetVisibleRect().IsEmpty()) PaintTab(main);
    // A negative first index means there is no range to go through; the main tab has been dealt
    // with by then.
    if (first < 0) return;
    for (Integer i = first; i <= last; ++i)
        if (i != main) PaintTab(i);
}

void TqxPCTabsPainter::RepaintTab(Integer TabVisibleIndex, TqxPCTabPropertyChanged APropertyChanged) {
    if (TabVisibleIndex < 0 || TabVisibleIndex >= ParentControl()->Tabs()->VisibleTabsCount()) return;
    // A tab that is no longer the main one has lost its enlargement, so its present bounds may not
    // cover what was drawn before. The tabs area is invalidated instead of the tab alone.
    if (APropertyChanged == tpcIsMainTab && !IsMainTab(TabVisibleIndex))
        InvalidateTabsArea(TabVisibleIndex);
    else
        TqxPCStandardPainter::RepaintTab(TabVisibleIndex, APropertyChanged);
}

TRect TqxPCTabsPainter::NativeTabRect(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    // DrawNativeTab sizes the bitmap and CopyNativeTab places it from this same rectangle, so the
    // two must keep sharing it. The full rectangle is used, not the visible one, so a partly
    // hidden tab is cut by the clip and not squeezed.
    TRect r = tab->GetFullRect();
    if (IsMainTab(TabVisibleIndex)) r = TowardPage(r, tab->PaintingPosition(), 1);
    return r;
}

void TqxPCTabsPainter::DrawNativeTab(Integer TabVisibleIndex) {
    TqxCustomTabControl* c = ParentControl();
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect r = NativeTabRect(TabVisibleIndex);
    Integer part = 0;
    Integer state = 0;
    GetTabNativePartAndState(TabVisibleIndex, part, state);
    const TqxTabPosition position = tab->PaintingPosition();
    // The theme part is drawn upright and turned afterwards, so tabs on the left and right need a
    // bitmap with the sides exchanged: a tab 24 wide and 80 high gets one of 80 by 24.
    const bool upright = position == tpTop || position == tpBottom;
    TBitmap* bitmap =
        upright ? tab->PrepareNativeBitmap(r.Width(), r.Height()) : tab->PrepareNativeBitmap(r.Height(), r.Width());
    HDC dc = bitmap->Canvas()->Handle();
    // The saved background can be copied just when the bitmap lies as the tab does on screen, with
    // the strip on top; otherwise the pixels would be turned along with the tab. Then, or outside
    // Paint when BackgroundDC is null, a plain fill stands in, in the parent's colour or the
    // control's own if it has no parent.
    if (c->TabPosition() != tpTop || (c->MultiLine() && c->ScrollOpposite()) || !BackgroundDC) {
        TWinControl* parent = c->Parent();
        bitmap->Canvas()->Brush()->SetColor(parent ? parent->Color() : c->Color());
        bitmap->Canvas()->FillRect(TRect(0, 0, bitmap->Width(), bitmap->Height()));
    } else {
        BitBlt(dc, 0, 0, bitmap->Width(), bitmap->Height(), BackgroundDC, r.Left, r.Top, SRCCOPY);
    }
    qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTab), dc, part, state,
                                 TRect(0, 0, bitmap->Width(), bitmap->Height()));
    // Brings the upright drawing into the position the code asks for; codes not listed stay as
    // drawn. CopyNativeTab turns some codes once more, so the two sets must be changed together.
    switch (tab->PaintingPositionIndex()) {
    case 2:
    case 9: TqxCanvas::RotateBitmap(bitmap, 2, false); break;
    case 3: TqxCanvas::RotateBitmap(bitmap, 1, false); break;
    case 4: TqxCanvas::RotateBitmap(bitmap, 3, true); break;
    case 5:
    case 10: TqxCanvas::RotateBitmap(bitmap, 0, true); break;
    case 6:
    case 11: TqxCanvas::RotateBitmap(bitmap, 1, true); break;
    case 7: TqxCanvas::RotateBitmap(bitmap, 3, false); break;
    case 12: TqxCanvas::RotateBitmap(bitmap, 2, true); break;
    default: break;
    }
}

void TqxPCTabsPainter::CopyNativeTab(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    TBitmap* bitmap = tab->NativeBitmap();
    // Without a bitmap from DrawNativeTab nothing is drawn, not even the focus rectangle.
    if (!bitmap) return;
    TRect r = NativeTabRect(TabVisibleIndex);
    const Integer code = tab->PaintingPositionIndex();
    // Second turn, paired with the switch in DrawNativeTab: code 2 was given 2 there and gets 1
    // here, code 3 was given 1 there and gets 2 here.
    if (InSet(code, {2, 4, 7, 11}))
        TqxCanvas::RotateBitmap(bitmap, 1, false);
    else if (InSet(code, {3, 5, 8, 12}))
        TqxCanvas::RotateBitmap(bitmap, 2, false);
    Canvas()->CopyRect(r, bitmap->Canvas(), TRect(0, 0, bitmap->Width(), bitmap->Height()));
    r = TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
    DrawFocusRect(TabVisibleIndex, r);
    // The bitmap serves a single copy; the next paint has to render the tab again, so a changed
    // state or size can't show an old picture.
    tab->DropNativeBitmap();
}

void TqxPCTabsPainter::DrawTab(Integer TabVisibleIndex) {
    if (IsNativePainting())
        CopyNativeTab(TabVisibleIndex);
    else
        DrawClassicTab(TabVisibleIndex);
}

void TqxPCTabsPainter::DrawClassicTab(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TqxTabPosition position = tab->PaintingPosition();
    const bool main = IsMainTab(TabVisibleIndex);
    const TRect full = tab->GetFullRect();
    // Leaves two pixels on each side for the bevel. A full rectangle (0, 0, 60, 20) gives (2, 2,
    // 58, 18), and a main tab on top is extended back to 20, as it has no bevel towards the page.
    TRect r(full.Left + 2, full.Top + 2, full.Right - 2, full.Bottom - 2);
    if (main) r = TowardPage(r, position, 2);
    Canvas()->SetBrushColor(GetTabColor(TabVisibleIndex));
    Canvas()->FillRect(r);
    if (main) {
        // One pixel back from the page edge, so in the same example the focus rectangle ends at
        // 19.
        DrawFocusRect(TabVisibleIndex, TowardPage(r, position, -1));
    } else {
        // Other tabs have two rows left over on the page side, 18 to 20 in the example, which take
        // the control's colour rather than the tab's.
        TRect band = r;
        switch (position) {
        case tpTop: band = TRect(r.Left, r.Bottom, r.Right, r.Bottom + 2); break;
        case tpBottom: band = TRect(r.Left, r.Top - 2, r.Right, r.Top); break;
        case tpLeft: band = TRect(r.Right, r.Top, r.Right + 2, r.Bottom); break;
        case tpRight: band = TRect(r.Left - 2, r.Top, r.Left, r.Bottom); break;
        }
        Canvas()->SetBrushColor(ParentControl()->Color());
        Canvas()->FillRect(band);
    }
    // The outline comes after the fills, so that it lies on top of them.
    DrawTabFrame(TabVisibleIndex);
}

void TqxPCTabsPainter::DrawTabFrame(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect f = tab->GetFullRect();
    const Integer L = f.Left, T = f.Top, R = f.Right, B = f.Bottom;
    using P = TPoint;
    auto line = [this](std::initializer_list<TPoint> APoints, TColor AColor) {
        std::vector<TPoint> points(APoints);
        // The count passed is one less than the number of points, as in DrawTabCorners, which
        // passes 2 for three points.
        DrawPolyline(points, static_cast<Integer>(points.size()) - 1, AColor);
    };
    const TqxTabPosition position = tab->PaintingPosition();
    // The light falls from the top left whatever the position: left and top edges are light, right
    // and bottom ones dark, so the shades are not turned with the tab. The side facing the page
    // stays open. R and B lie just outside the tab, so R - 1 and B - 1 are its last pixels.
    switch (position) {
    case tpTop:
        line({P(L, B - 1), P(L, T + 2), P(L + 2, T), P(R - 3, T)}, clBtnHighlight);
        line({P(L + 1, B - 1), P(L + 1, T + 2), P(L + 2, T + 1), P(R - 3, T + 1)}, cl3DLight);
        line({P(R - 1, B - 1), P(R - 1, T + 2), P(R - 2, T + 1)}, cl3DDkShadow);
        line({P(R - 2, B - 1), P(R - 2, T + 2)}, clBtnShadow);
        break;
    case tpBottom:
        line({P(L, T), P(L, B - 3), P(L + 1, B - 2)}, clBtnHighlight);
        line({P(L + 1, T), P(L + 1, B - 3)}, cl3DLight);
        line({P(L + 2, B - 1), P(R - 3, B - 1), P(R - 1, B - 3), P(R - 1, T)}, cl3DDkShadow);
        line({P(L + 2, B - 2), P(R - 3, B - 2), P(R - 2, B - 3), P(R - 2, T)}, clBtnShadow);
        break;
    case tpLeft:
        line({P(L, B - 3), P(L, T + 2), P(L + 2, T), P(R - 1, T)}, clBtnHighlight);
        line({P(L + 1, B - 3), P(L + 1, T + 2), P(L + 2, T + 1), P(R - 1, T + 1)}, cl3DLight);
        line({P(L + 2, B - 2), P(L + 3, B - 1), P(R - 1, B - 1)}, cl3DDkShadow);
        line({P(L + 1, B - 2), P(L + 2, B - 1), P(L + 3, B - 2), P(R - 1, B - 2)}, clBtnShadow);
        break;
    case tpRight:
        line({P(L, T), P(R - 3, T), P(R - 2, T + 1)}, clBtnHighlight);
        line({P(L, T + 1), P(R - 3, T + 1)}, cl3DLight);
        line({P(L, B - 1), P(R - 3, B - 1), P(R - 1, B - 3), P(R - 1, T + 2)}, cl3DDkShadow);
        line({P(L, B - 2), P(R - 3, B - 2), P(R - 2, B - 3), P(R - 2, T + 2)}, clBtnShadow);
        break;
    }
    if (IsMainTab(TabVisibleIndex)) {
        // The page frame's line under the main tab, so that the tab opens into the page.
        TqxCustomTabControl* c = ParentControl();
        const Integer width = c->Width();
        const Integer height = c->Height();
        auto pixel = [this](Integer X, Integer Y, TColor AColor) { Canvas()->SetPixel(X, Y, AColor); };
        switch (position) {
        case tpTop:
            // At the control's left edge the page frame's own border has to run on past the tab.
            // With L = 0, R = 60 and width 300, pixel 0 is highlight, pixel 1 is light and 2 to 59
            // are button face.
            if (L == 0) pixel(0, B, clBtnHighlight);
            line({P(L == 0 ? 1 : L, B), P(L + 1, B)}, cl3DLight);
            // A tab that reaches the right edge must likewise leave the frame's two shadow pixels
            // there; otherwise the face colour runs to the tab's last pixel.
            if (R == width) {
                line({P(L + 2, B), P(R - 3, B)}, clBtnFace);
                pixel(R - 2, B, clBtnShadow);
                pixel(R - 1, B, cl3DDkShadow);
            } else {
                line({P(L + 2, B), P(R - 1, B)}, clBtnFace);
            }
            break;
        case tpBottom: {
            // The frame's line now lies above the tab, at T - 1, and is its dark side. The face
            // therefore stops at R - 3 and the last two pixels are shadow, the outermost one
            // darker at the control's edge. With L = 0 the face starts at 2, after the frame's two
            // light pixels.
            Integer start = L;
            if (L == 0) {
                pixel(0, T - 1, clBtnHighlight);
                pixel(1, T - 1, cl3DLight);
                start = 2;
            }
            line({P(start, T - 1), P(R - 3, T - 1)}, clBtnFace);
            if (R == width) {
                pixel(R - 2, T - 1, clBtnShadow);
                pixel(R - 1, T - 1, cl3DDkShadow);
            } else {
                line({P(R - 2, T - 1), P(R - 1, T - 1)}, clBtnShadow);
            }
            break;
        }
        case tpLeft:
            // Same scheme as for tpTop with the axes exchanged: column R takes the place of row B,
            // and the tests are against the top and the height.
            if (T == 0) pixel(R, 0, clBtnHighlight);
            line({P(R, T == 0 ? 1 : T), P(R, T + 1)}, cl3DLight);
            if (B == height) {
                line({P(R, T + 2), P(R, B - 3)}, clBtnFace);
                pixel(R, B - 2, clBtnShadow);
                pixel(R, B - 1, cl3DDkShadow);
            } else {
                line({P(R, T + 2), P(R, B - 1)}, clBtnFace);
            }
            break;
        case tpRight: {
            // Same scheme as for tpBottom with the axes exchanged, drawn in column L - 1.
            Integer start = T;
            if (T == 0) {
                pixel(L - 1, 0, clBtnHighlight);
                pixel(L - 1, 1, cl3DLight);
                start = 2;
            }
            line({P(L - 1, start), P(L - 1, B - 3)}, clBtnFace);
            if (B == height) {
                pixel(L - 1, B - 2, clBtnShadow);
                pixel(L - 1, B - 1, cl3DDkShadow);
            } else {
                line({P(L - 1, B - 2), P(L - 1, B - 1)}, clBtnShadow);
            }
            break;
        }
        }
    }
    // Comes last, to cover the pixels outside the slanted corners of the outline just drawn.
    DrawTabCorners(TabVisibleIndex);
}

void TqxPCTabsPainter::DrawTabCorners(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect f = tab->GetFullRect();
    const Integer L = f.Left, T = f.Top, R = f.Right, B = f.Bottom;
    const TColor color = GetTabCornersColor();
    const TqxTabPosition position = tab->PaintingPosition();
    // Paints the three pixels that the slanted edge cuts off. For a tab (0, 0, 60, 20) on top
    // these are (0, 1), (0, 0), (1, 0) on the left and (58, 0), (59, 0), (59, 1) on the right.
    auto corner = [&](TPoint A, TPoint M, TPoint C) {
        const std::array<TPoint, 3> points = {A, M, C};
        DrawPolyline(points, 2, color);
    };
    // Each position has two corners painted, those away from the page; the ones that meet the page
    // are square and stay untouched.
    if (position == tpTop || position == tpLeft) corner(TPoint(L, T + 1), TPoint(L, T), TPoint(L + 1, T));
    if (position == tpBottom || position == tpLeft) corner(TPoint(L, B - 2), TPoint(L, B - 1), TPoint(L + 1, B - 1));
    if (position == tpTop || position == tpRight) corner(TPoint(R - 2, T), TPoint(R - 1, T), TPoint(R - 1, T + 1));
    if (position == tpBottom || position == tpRight)
        corner(TPoint(R - 2, B - 1), TPoint(R - 1, B - 1), TPoint(R - 1, B - 2));
}

// --- Flat

TqxRegion* TqxPCFlatPainter::GetTabClipRgn(Integer TabVisibleIndex) {
    // No growth towards the page, even for the main tab: the flat outline draws nothing over the
    // page frame's line.
    return new TqxRegion(VisibleTab(TabVisibleIndex)->GetVisibleRect());
}

void TqxPCFlatPainter::PaintFrame() {
    TRect r;
    GetPageFrameRect(r);
    Canvas()->DrawComplexFrame(r, clBtnHighlight, clBtnShadow, qxBordersAll, 1);
}

void TqxPCFlatPainter::GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) {
    TqxPCTabsPainter::GetButtonContentPosition(Button, Offset);
    // The content sits one pixel further up and left than the inherited position; the button frame
    // of this painter is one pixel wide.
    --Offset.X;
    --Offset.Y;
}

void TqxPCFlatPainter::DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) {
    // Pressing exchanges the two edge colours, which makes the button look sunken.
    const bool pressed = State == nbsPressed;
    Canvas()->DrawComplexFrame(R, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow,
                               qxBordersAll, 1);
    // R is handed back without the frame, so the caller goes on with the inner area.
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

// The control's own colour makes the cut corners blend into the surface around the tab.
TColor TqxPCFlatPainter::GetTabCornersColor() { return ParentControl()->Color(); }

void TqxPCFlatPainter::DrawTabFrame(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect f = tab->GetFullRect();
    const Integer L = f.Left, T = f.Top, R = f.Right, B = f.Bottom;
    // Derived from the tab's current colour, so the inner line of a highlighted tab is a brighter
    // tone of the highlight and not of the button face.
    const TColor frame = BrightenColor(GetTabColor(TabVisibleIndex), 85);
    using P = TPoint;
    auto line = [this](std::initializer_list<TPoint> APoints, TColor AColor) {
        std::vector<TPoint> points(APoints);
        DrawPolyline(points, static_cast<Integer>(points.size()) - 1, AColor);
    };
    // Two one-pixel lines form the outline: highlight or shadow outside, and inside either the
    // brightened tone or, on the dark edges of bottom and right tabs, the plain button face.
    // Unlike the inherited version, it treats the main tab no differently.
    switch (tab->PaintingPosition()) {
    case tpTop:
        line({P(L, B - 1), P(L, T + 2), P(L + 2, T), P(R - 3, T), P(R - 2, T + 1)}, clBtnHighlight);
        line({P(R - 1, T + 2), P(R - 1, B - 1)}, clBtnShadow);
        line({P(L + 1, B - 1), P(L + 1, T + 2), P(L + 2, T + 1), P(R - 3, T + 1), P(R - 2, T + 2), P(R - 2, B - 1)},
             frame);
        break;
    case tpBottom:
        line({P(L, T), P(L, B - 3), P(L + 1, B - 2)}, clBtnHighlight);
        line({P(L + 2, B - 1), P(R - 3, B - 1), P(R - 1, B - 3), P(R - 1, T)}, clBtnShadow);
        line({P(L + 1, T), P(L + 1, B - 3)}, frame);
        line({P(L + 2, B - 2), P(R - 3, B - 2), P(R - 2, B - 3), P(R - 2, T)}, clBtnFace);
        break;
    case tpLeft:
        line({P(R - 1, B - 1), P(L + 2, B - 1)}, clBtnShadow);
        line({P(L + 1, B - 2), P(L, B - 3), P(L, T + 2), P(L + 2, T), P(R - 1, T)}, clBtnHighlight);
        line({P(R - 1, B - 2), P(L + 2, B - 2), P(L + 1, B - 3), P(L + 1, T + 2), P(L + 2, T + 1), P(R - 1, T + 1)},
             frame);
        break;
    case tpRight:
        line({P(L, T), P(R - 3, T), P(R - 2, T + 1)}, clBtnHighlight);
        line({P(R - 1, T + 2), P(R - 1, B - 3), P(R - 3, B - 1), P(L, B - 1)}, clBtnShadow);
        line({P(L, T + 1), P(R - 3, T + 1)}, frame);
        line({P(R - 2, T + 2), P(R - 2, B - 3), P(R - 3, B - 2), P(L, B - 2)}, clBtnFace);
        break;
    }
    DrawTabCorners(TabVisibleIndex);
}
