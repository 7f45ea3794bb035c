/*
 * Paints tab rows, the page area and navigator buttons in colours taken by index from
 * Office11Colors(). Tabs, row bands and lit buttons are two-colour fills: FillTabGradient picks
 * the pair for a tab or a band, and the band of row 0 is reused behind the buttons so that they
 * blend into the row. When pcoGradient is off, both ends of a pair become one mixed colour and the
 * same fill calls still serve. GetPageClientRectOffset reserves a line that PaintPageArea later
 * has drawn, both on the condition of HasUnframedFarRows, so the two must stay in step.
 */
#include "controls/pagecontrol/styles/office11_painter.h"

#include <array>

#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/office11_colors.h"
#include "controls/pagecontrol/styles/style_services.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"

QV_DEFINE_CLASS(TqxPCOffice11PainterClassOps) {}
QV_DEFINE_CLASS(TqxPCOffice11Painter) {
    c.ClassOps<TqxPCOffice11PainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}

namespace {

// Entries of the Office 2003 colour set.
TColor SetColor(int AEntry) { return Office11Colors()[static_cast<size_t>(AEntry)]; }
// The warm pair serves the main tab, the hot button and the page band alike, so a change to it
// shows in all three.
constexpr int kBandBegin = 0, kBandEnd = 1, kSeparatorDark = 14, kSeparatorLight = 15, kBorder = 21, kWarmBegin = 22,
              kWarmEnd = 23, kPressedBegin = 24, kPressedEnd = 25, kGlyph = 30, kDisabledGlyph = 31;

TColor Mix(TColor A, TColor B) { return MixColors(A, B, 50); }

}  // namespace

bool TqxPCOffice11PainterClassOps::HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const {
    return TabLookAndFeelPainterStyle(ALookAndFeel) == qxpsOffice11;
}

TColor TqxPCOffice11Painter::GetBorderColor() { return SetColor(kBorder); }

bool TqxPCOffice11Painter::IsGradient() { return ParentControl()->Options().Contains(pcoGradient); }

bool TqxPCOffice11Painter::IsClientAreaGradient() {
    const TqxPCOptions options = ParentControl()->Options();
    return options.Contains(pcoGradient) && options.Contains(pcoGradientClientArea);
}

// Equal ends make FillTwoColorGradient paint one solid colour, so callers need no separate branch
// for the plain look.
void TqxPCOffice11Painter::GradientPair(TColor& AColor1, TColor& AColor2) {
    if (IsGradient()) return;
    AColor1 = AColor2 = Mix(AColor1, AColor2);
}

void TqxPCOffice11Painter::FillTabGradient(TCanvas* ACanvas, const TRect& R, bool Swap, bool Vertical,
                                           Integer TabVisibleIndex) {
    TColor first = SetColor(kBandBegin);
    TColor second = SetColor(kBandEnd);
    // The index is tested first because -1 has no tab to look up. A main tab that is also
    // highlighted keeps the warm colours.
    if (TabVisibleIndex >= 0 && IsMainTab(TabVisibleIndex)) {
        first = SetColor(kWarmBegin);
        second = SetColor(kWarmEnd);
    } else if (TabVisibleIndex >= 0 && VisibleTab(TabVisibleIndex)->Highlighted()) {
        first = second = clHighlight;
    }
    if (IsGradient()) {
        if (Swap) std::swap(first, second);
    } else {
        GradientPair(first, second);
    }
    FillTwoColorGradient(ACanvas->Handle(), R, first, second, Vertical);
}

void TqxPCOffice11Painter::FillTabBackground(TCanvas* ACanvas, const TRect& R, Integer TabVisibleIndex) {
    FillTabGradient(ACanvas, R, false, SideStrip(ParentControl()->TabPosition()), TabVisibleIndex);
}

// True for just those tabs that FillTabGradient paints in the band's own colours; a new special
// colour there needs a matching case here.
bool TqxPCOffice11Painter::IsTabTransparent(Integer TabVisibleIndex) {
    return !IsMainTab(TabVisibleIndex) && !VisibleTab(TabVisibleIndex)->Highlighted();
}

// --- page

void TqxPCOffice11Painter::PaintPageClientArea() {
    TqxCustomTabControl* c = ParentControl();
    TRect client;
    GetPageClientRect(client);
    const Integer main = c->MainTabVisibleIndex;
    TControl* page = main == -1 ? nullptr : c->GetTabPage(VisibleTab(main)->Index());
    TColor color;
    // A page with a colour of its own wins over the client area gradient, even with both gradient
    // options set.
    if (!page || page->ParentColor()) {
        if (IsClientAreaGradient()) {
            FillTwoColorGradient(Canvas()->GetHandle(), client, SetColor(kBandBegin), SetColor(kBandEnd),
                                 SideStrip(c->TabPosition()));
            return;
        }
        color = Mix(SetColor(kBandBegin), SetColor(kBandEnd));
    } else {
        color = page->Color();
    }
    Canvas()->SetBrushColor(color);
    Canvas()->FillRect(client);
}

void TqxPCOffice11Painter::GetPageClientRectOffset(TRect& Offset) {
    TqxPCExtraFlatPainter::GetPageClientRectOffset(Offset);
    // With tabs on top this ends the client area one pixel higher, which leaves the free line that
    // DrawFarRowsLine fills.
    if (HasUnframedFarRows()) ++Offset.Bottom;
}

bool TqxPCOffice11Painter::HasUnframedFarRows() { return !HasFrame() && ParentInfo()->HasOppositeRows(); }

void TqxPCOffice11Painter::DrawFarRowsLine() {
    TRect r;
    GetPageClientRect(r);
    const TqxTabPosition position = ParentControl()->TabPosition();
    // The negative offset gives back the reserved line. With tabs on top and a client area of (10,
    // 30, 110, 200), the bottom becomes 201 and the line runs from (10, 200) to (109, 200).
    r = RectLessRotated(r, TRect(0, 0, 0, -1), position);
    const Integer length = SideStrip(position) ? r.Height() : r.Width();
    const std::array<TPoint, 2> line = {TPoint(r.Left, r.Bottom - 1), TPoint(r.Left + length - 1, r.Bottom - 1)};
    DrawRotatedPolyline(r, line, GetBorderColor(), static_cast<Integer>(position), 1);
}

void TqxPCOffice11Painter::PaintPageArea() {
    if (HasUnframedFarRows()) DrawFarRowsLine();
    TqxPCExtraFlatPainter::PaintPageArea();
}

void TqxPCOffice11Painter::PaintFrame() {
    TRect r;
    GetPageClientRect(r);
    // The border lies one pixel outside the client rectangle on each side, so it does not cover
    // the page.
    Canvas()->FrameRect(TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1), GetBorderColor(), 1);
}

TColor TqxPCOffice11Painter::GetPageBandColor() {
    if (!IsGradient()) return Mix(SetColor(kWarmBegin), SetColor(kWarmEnd));
    const TqxTabPosition position = ParentControl()->TabPosition();
    // Takes the end of the warm gradient that meets the page, so the main tab runs into the band
    // without a step.
    return SetColor(position == tpBottom || position == tpRight ? kWarmBegin : kWarmEnd);
}

void TqxPCOffice11Painter::GetPageBandRect(TRect& R) {
    R = TRect();
    TqxCustomTabControl* c = ParentControl();
    // Without visible rows the band stays an empty rectangle.
    if (c->HideTabs() || c->RowCount == 0) return;
    TRect f;
    GetPageFrameRect(f);
    switch (c->TabPosition()) {
    case tpTop: R = TRect(f.Left, f.Top, f.Right, f.Top + 2); break;
    case tpBottom: R = TRect(f.Left, f.Bottom - 2, f.Right, f.Bottom); break;
    case tpLeft: R = TRect(f.Left, f.Top, f.Left + 2, f.Bottom); break;
    case tpRight: R = TRect(f.Right - 2, f.Top, f.Right, f.Bottom); break;
    }
}

// --- tabs

void TqxPCOffice11Painter::GetTabSeparatorOffsets(TPoint& P) {
    const TqxTabPosition position = ParentControl()->TabPosition();
    // The page-side distance of -1 carries the separator one pixel past that end of the tab.
    P = position == tpTop || position == tpLeft ? TPoint(0, 2) : TPoint(3, -1);
}

void TqxPCOffice11Painter::DrawTabSeparator(const TRect& R) {
    // Two equal lines, the light one shifted by one pixel right and down: (50, 4, 52, 20) gives
    // dark (50, 4, 51, 19) and light (51, 5, 52, 20). Both leave the clip region so that the later
    // band fill cannot cover them.
    const TRect dark(R.Left, R.Top, R.Right - 1, R.Bottom - 1);
    const TRect light(dark.Left + 1, dark.Top + 1, dark.Right + 1, dark.Bottom + 1);
    FillRectSolid(Canvas()->GetHandle(), dark, SetColor(kSeparatorDark));
    Canvas()->ExcludeClipRect(dark);
    FillRectSolid(Canvas()->GetHandle(), light, SetColor(kSeparatorLight));
    Canvas()->ExcludeClipRect(light);
}

void TqxPCOffice11Painter::PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, Integer TabVisibleIndex) {
    TRect g;
    GetTabBackgroundRect(TabVisibleIndex, false, g);
    // The gradient spans the tab without its bottom line, not just the content area R, so the
    // bitmap's background continues that of the tab around it.
    g = RectLessRotated(g, TRect(0, 0, 0, GetTabsRowBottomWidth()), ParentControl()->TabPosition());
    bool swap = false;
    g = PlaceOnContentBitmap(ABitmap, R, g, swap);
    FillTabGradient(ABitmap->Canvas(), g, swap, ParentControl()->Rotate(), TabVisibleIndex);
}

// --- navigator

TColor TqxPCOffice11Painter::GetButtonGlyphColor(TqxPCNavigatorButtonState State) {
    return !ParentControl()->Enabled() || State == nbsDisabled ? SetColor(kDisabledGlyph) : SetColor(kGlyph);
}

void TqxPCOffice11Painter::DrawButtonBackground(const TRect& R, TqxPCNavigatorButtonState State) {
    // On false nothing is painted or restored. The guard below also covers the early return of the
    // default case.
    if (!SaveClipRgnAndSetRect(R, true)) return;
    TScopeExit restore([this] { RestoreClipRgn(); });
    // The band of the first row, so that the button's gradient lines up with it.
    const TRect band = GetRowRect(0);
    TColor first, second;
    switch (State) {
    case nbsPressed:
        first = SetColor(kPressedBegin);
        second = SetColor(kPressedEnd);
        break;
    case nbsHot:
        first = SetColor(kWarmBegin);
        second = SetColor(kWarmEnd);
        break;
    // Normal and disabled buttons show the plain band, clipped to the button.
    default: FillTabBackground(Canvas()->Canvas(), band, -1); return;
    }
    GradientPair(first, second);
    FillTwoColorGradient(Canvas()->GetHandle(), band, first, second, SideStrip(ParentControl()->TabPosition()));
}

void TqxPCOffice11Painter::DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) {
    const bool enabled = ParentControl()->Enabled() && State != nbsDisabled;
    Canvas()->FrameRect(R, enabled ? GetBorderColor() : SetColor(kDisabledGlyph), 1);
    // Hands the caller the area inside the frame.
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}
