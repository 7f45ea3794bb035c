/*
 * Paints tabs as flat captions in a strip where only the main tab has a border and thin separators
 * stand between the others. Painting runs from the page area to the navigator buttons and then row
 * by row, and each finished row is cut out of the clip region. The size and offset methods must
 * agree with the drawing code, since the same few pixels are reserved in one and painted in the
 * other. Margins are written as if the tabs were on top and are turned to the real side by
 * RectLessRotated. The UltraFlat painter keeps this flow and replaces the button look, the focus
 * rectangle and the row lines.
 */
#include "controls/pagecontrol/styles/extraflat_painter.h"

#include <algorithm>

#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/office11_colors.h"
#include "controls/pagecontrol/styles/style_services.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxPCExtraFlatPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCExtraFlatPainter) {
    c.ClassOps<TqxPCExtraFlatPainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}
QV_DEFINE_CLASS(TqxPCUltraFlatPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCUltraFlatPainter) {
    c.ClassOps<TqxPCUltraFlatPainterClassOps>();
    c.Constructor<TqxCustomTabControl*>();
}

namespace {

// Tells on which side the page lies: below or to the right of the tabs when true, above or to the
// left when false.
bool TopOrLeft(TqxTabPosition APosition) { return APosition == tpTop || APosition == tpLeft; }

// Decides in common whether the page band, the extra client offset and the open side of the page
// frame apply, so these stay in step.
bool HasRows(TqxCustomTabControl* AControl) { return !AControl->HideTabs() && AControl->RowCount > 0; }

}  // namespace

bool TqxPCUltraFlatPainterClassOps::HasLookAndFeel(TqxLookAndFeel* ALookAndFeel) const {
    // This match is what lets GetStyleIDByLookAndFeel pick the style from a look-and-feel.
    return TabLookAndFeelPainterStyle(ALookAndFeel) == qxpsUltraFlat;
}

// --- sizes and insets

void TqxPCExtraFlatPainter::GetTabCorrection(Integer TabVisibleIndex, TqxPCTabCorrection& Correction) {
    // Only the main tab is corrected, by one pixel in each value. GetTabBackgroundRect depends on
    // this difference: it starts from the full rectangle for the main tab and from the normal one
    // for the others.
    Correction = IsMainTab(TabVisibleIndex) ? TqxPCTabCorrection{-1, -1, 1, 1} : TqxPCTabCorrection();
}

void TqxPCExtraFlatPainter::GetTabImageOffsets(Integer TabVisibleIndex, TRect& Offsets) {
    Offsets = TRect(IsMainTab(TabVisibleIndex) ? 3 : 2, 0, 0, 0);
}

void TqxPCExtraFlatPainter::GetTabTextOffsets(Integer TabVisibleIndex, TRect& Offsets) {
    const bool main = IsMainTab(TabVisibleIndex);
    Offsets = TRect(main ? 6 : 5, 2, 3, 0);
    const Integer code = VisibleTab(TabVisibleIndex)->PaintingPositionIndex();
    // These painting positions drop the vertical offsets, so Top goes from 2 to 0.
    if (code == 5 || code == 7 || code == 10) Offsets.Top = Offsets.Bottom = 0;
    // With an image the left offset becomes 7 for main and other tabs alike, 6 + 1 and 5 + 2;
    // without one it stays at 6 and 5.
    if (HasImage(TabVisibleIndex)) Offsets.Left += main ? 1 : 2;
}

void TqxPCExtraFlatPainter::GetTextNormalMargins(Integer TabVisibleIndex, TPoint& Margins) {
    Margins = IsMainTab(TabVisibleIndex) ? TPoint(3, 3) : TPoint(2, 2);
}

void TqxPCExtraFlatPainter::GetTabsInterval(TPoint& Interval) {
    // X is the gap between neighbours and Y the gap between rows, before any rotation. A separator
    // width of 1 and a row bottom width of 3 would give (1, 6), and (6, 1) when rotated.
    Interval = TPoint(GetTabSeparatorWidth(), GetTabsRowBottomWidth() + 3);
    if (ParentControl()->Rotate()) std::swap(Interval.X, Interval.Y);
}

TColor TqxPCExtraFlatPainter::GetPageClientColor() {
    const Integer main = ParentControl()->MainTabVisibleIndex;
    // With no main tab there is no page to take a colour from, and -1 must not reach PageColor.
    return main == -1 ? clBtnFace : ParentInfo()->PageColor(main);
}

TColor TqxPCExtraFlatPainter::GetTabColor(Integer TabVisibleIndex) {
    if (VisibleTab(TabVisibleIndex)->Highlighted()) return clHighlight;
    return IsMainTab(TabVisibleIndex) ? clBtnFace : LightButtonFaceColor();
}

Integer TqxPCExtraFlatPainter::GetMinTabNormalWidth() {
    TSize image;
    GetImageSize(image);
    // An image 16 wide with an image border of 1 gives 16 + 2 + 4 = 22. Without images there is no
    // minimum.
    return image.cx > 0 ? image.cx + 2 * ParentControl()->ImageBorder() + 4 : 0;
}

Integer TqxPCExtraFlatPainter::CalculateTabNormalWidth(TqxTab* Tab) {
    const Integer minimum = GetMinTabNormalWidth();
    // A fixed tab width skips the measuring of the caption but still cannot go below the image
    // minimum.
    if (ParentControl()->TabWidth() >= 1) return std::max<Integer>(ParentControl()->TabWidth(), minimum);
    TSize image;
    GetImageSize(image);
    Integer width = image.cx > 0 ? image.cx + 2 * ParentControl()->ImageBorder() + 4 : 0;
    // The caption part is added to the image part: a 16-pixel image with border 1 and a caption of
    // 40 pixels give 22 + 49 = 71. An empty caption counts as 12.
    width += Tab->Caption().empty() ? 12 : CaptionWidth(Tab->Caption()) + 9;
    return std::max(width, minimum);
}

Integer TqxPCExtraFlatPainter::CalculateTabNormalHeight() {
    // A TabHeight of 0 yields -4 and so drops out of the maximum, leaving the content height or
    // 17. A TabHeight of 25 asks for 21.
    return std::max({GetTabContentHeight(), Integer(17), static_cast<Integer>(ParentControl()->TabHeight() - 4)});
}

// --- navigator

Integer TqxPCExtraFlatPainter::GetButtonsDistance(TqxPCNavigatorButton B1, TqxPCNavigatorButton B2) {
    const bool goDialog = B1 == nbGoDialog || B2 == nbGoDialog;
    const bool close = B1 == nbClose || B2 == nbClose;
    // The dialog button touches its neighbour unless that is the close button; other pairs, such
    // as two arrows, stand 3 pixels apart.
    return goDialog && !close ? 0 : 3;
}

TColor TqxPCExtraFlatPainter::GetButtonColor(TqxPCNavigatorButtonState State) {
    // Pressed and hot share one face colour; the frame from DrawButtonFrame tells them apart.
    return State == nbsPressed || State == nbsHot ? clBtnFace : LightButtonFaceColor();
}

TColor TqxPCExtraFlatPainter::GetButtonGlyphColor(TqxPCNavigatorButtonState State) {
    // A disabled control overrides the button's own state, so even a pressed button gets the
    // shadow colour.
    if (!ParentControl()->Enabled() || State == nbsDisabled) return clBtnShadow;
    return State == nbsPressed ? clBtnHighlight : clBtnText;
}

void TqxPCExtraFlatPainter::GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info) {
    TqxPCStandardPainter::GetButtonGlyphInfo(Button, Info);
    // Enabled is set even for a disabled button, whose look comes from the thin cross and the
    // brush colour below. The inherited call has to run first, because these lines overwrite parts
    // of its result.
    Info.Enabled = true;
    const bool disabled = !ParentControl()->Enabled() || ParentInfo()->NavigatorButtonState(Button) == nbsDisabled;
    Info.ThinCross = Button == nbClose || disabled;
    // A disabled arrow is drawn hollow.
    if (disabled) Info.BrushColor = LightButtonFaceColor();
}

void TqxPCExtraFlatPainter::GetButtonContentPosition(TqxPCNavigatorButton Button, TPoint& Offset) {
    switch (Button) {
    case nbClose: Offset = IsHorizontalStrip() ? TPoint(2, 3) : TPoint(3, 2); break;
    case nbGoDialog:
        Offset = TPoint(3, 4);
        // The pressed dialog glyph moves one pixel down, from (3, 4) to (3, 5).
        if (ParentInfo()->NavigatorButtonState(Button) == nbsPressed) ++Offset.Y;
        break;
    default: {
        static const TPoint kArrows[4] = {TPoint(2, 5), TPoint(2, 3), TPoint(5, 2), TPoint(3, 2)};
        // ArrowDirection must return 0 to 3, as the table has one offset for each of four
        // directions.
        Offset = kArrows[ArrowDirection(Button)];
    }
    }
}

void TqxPCExtraFlatPainter::DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) {
    // An idle or disabled button has no frame and leaves R at full size. Otherwise R is reduced to
    // the area inside the one-pixel frame.
    if (State != nbsPressed && State != nbsHot) return;
    DrawStandardFrame(R, State == nbsPressed, true);
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

// --- tabs position and page rectangles

void TqxPCExtraFlatPainter::GetTabsPosition(TqxPCNavigatorButtons NavigatorButtons, TqxPCTabsPosition& Position) {
    TqxCustomTabControl* c = ParentControl();
    const TqxTabPosition position = c->TabPosition();
    const Integer l = GetButtonsRegionWidth(NavigatorButtons);
    // Left, top, right and bottom as seen with the tabs on top; the top value matches the 3 pixels
    // that GetTabBackgroundRect adds above a row.
    TRect margins(6, 3, 6, 0);
    if (AreTabsInsideFrame()) {
        margins.Top += GetFrameWidth();
        margins.Bottom += GetFrameWidth();
    }
    Position = TqxPCTabsPosition();
    TRect& normal = Position.NormalTabsRect;
    normal = RectLessRotated(ControlBoundsRect(c->Width(), c->Height()), margins, position);
    // The 12 is the sum of both side margins. With a width of 300 and a button region of 40 the
    // extent is 248, which equals the width of NormalTabsRect once the region is taken off below.
    Position.Extent = (IsHorizontalStrip() ? c->Width() : c->Height()) - l - 12;
    const TqxPCNavigatorPosition navigator = c->NavigatorPosition();
    if (IsHorizontalStrip()) {
        // The button region is cut from the end where the navigator sits, so tabs and buttons do
        // not overlap.
        if (navigator == npLeftTop || navigator == npLeftBottom)
            normal.Left += l;
        else
            normal.Right -= l;
    } else {
        if (navigator == npLeftTop || navigator == npRightTop)
            normal.Top += l;
        else
            normal.Bottom -= l;
    }
    // Negative margins enlarge the rectangle by one pixel on three sides, in line with the
    // one-pixel correction of the main tab. The side facing the page stays as it is.
    Position.TabsRect = RectLessRotated(normal, TRect(-1, -1, -1, 0), position);
    Position.TopLeftOffset = TopOrLeft(position) ? 1 : 0;
    Position.BottomRightOffset = TopOrLeft(position) ? 0 : -1;
    TPoint interval;
    GetTabsInterval(interval);
    Position.RowInterval = interval.Y - 1;
    CalculateButtonsPositions(NavigatorButtons);
}

void TqxPCExtraFlatPainter::GetPageFrameRectOffset(TRect& Offset) {
    TqxPCStandardPainter::GetPageFrameRectOffset(Offset);
    // Rows on the opposite side of the page need 3 more pixels there.
    if (!ParentControl()->HideTabs() && ParentInfo()->HasOppositeRows()) Offset.Bottom += 3;
}

void TqxPCExtraFlatPainter::GetPageClientRectOffset(TRect& Offset) {
    TqxPCStandardPainter::GetPageClientRectOffset(Offset);
    // Makes room for the two-pixel page band. With a frame, AdjustPageClientRect takes one pixel
    // back, so the net gain is then 1.
    if (HasRows(ParentControl())) Offset.Top += 2;
    AdjustPageClientRect(Offset);
}

void TqxPCExtraFlatPainter::AdjustPageClientRect(TRect& R) {
    if (HasFrame() && HasRows(ParentControl())) --R.Top;
}

void TqxPCExtraFlatPainter::GetPageBandRect(TRect& R) {
    R = TRect();
    if (!HasRows(ParentControl())) return;
    TRect client;
    GetPageClientRect(client);
    // The band lies just outside the client rectangle on the tab side: with tabs on top, a client
    // of (4, 30, 296, 196) gives (4, 28, 296, 30). Without rows the result is empty.
    R = client;
    switch (ParentControl()->TabPosition()) {
    case tpTop: R = TRect(client.Left, client.Top - 2, client.Right, client.Top); break;
    case tpBottom: R = TRect(client.Left, client.Bottom, client.Right, client.Bottom + 2); break;
    case tpLeft: R = TRect(client.Left - 2, client.Top, client.Left, client.Bottom); break;
    case tpRight: R = TRect(client.Right, client.Top, client.Right + 2, client.Bottom); break;
    }
}

// --- painting

void TqxPCExtraFlatPainter::InternalPaint() {
    // The page comes before the HideTabs test because it is painted even when the tabs are hidden.
    PaintPageArea();
    if (ParentControl()->HideTabs()) return;
    PaintButtons();
    PaintTabs();
}

void TqxPCExtraFlatPainter::PaintPageArea() {
    PaintPageBand();
    TqxPCStandardPainter::PaintPageArea();
}

void TqxPCExtraFlatPainter::PaintPageBand() {
    if (!HasRows(ParentControl())) return;
    TRect band;
    GetPageBandRect(band);
    Canvas()->SetBrushColor(GetPageBandColor());
    Canvas()->FillRect(band);
}

void TqxPCExtraFlatPainter::DrawPageFrame(TColor ALightColor, TColor ADarkColor) {
    TRect r;
    GetPageFrameRect(r);
    TqxCanvas* canvas = Canvas();
    // Without rows the frame is closed on all four sides. With rows, the side towards the tabs
    // stays open and the tab rows draw the edge there.
    if (!HasRows(ParentControl())) {
        canvas->DrawComplexFrame(r, ALightColor, ADarkColor, qxBordersAll, 1);
        return;
    }
    const TColor a = ALightColor;
    const TColor d = ADarkColor;
    switch (ParentControl()->TabPosition()) {
    // Colours pair with sides by position in the two lists: right and bottom are dark, left and
    // top light, whichever side is left out.
    case tpTop: DrawRectLines(canvas, r, {qxSideRight, qxSideBottom, qxSideLeft}, false, {d, d, a}); break;
    case tpBottom: DrawRectLines(canvas, r, {qxSideRight, qxSideTop, qxSideLeft}, false, {d, a, a}); break;
    case tpLeft: DrawRectLines(canvas, r, {qxSideBottom, qxSideRight, qxSideTop}, false, {d, d, a}); break;
    case tpRight: DrawRectLines(canvas, r, {qxSideBottom, qxSideLeft, qxSideTop}, false, {d, a, a}); break;
    }
}

void TqxPCExtraFlatPainter::PaintTabs() {
    TqxPCLineIndexBoundsArray rows;
    GetLineIndexBounds(ParentControl(), rows);
    for (Integer row = 0; row < static_cast<Integer>(rows.size()); ++row) {
        const TqxPCLineIndexBounds bounds = rows[static_cast<size_t>(row)];
        // A row without tabs has no bounds to paint and is skipped.
        if (bounds.First == -1) continue;
        const TRect r = GetRowRect(row);
        SaveClipRgn();
        {
            // Ends the clip changes made while painting the tabs, before the row as a whole is
            // excluded.
            TScopeExit restore([this] { RestoreClipRgn(); });
            for (Integer i = bounds.First; i <= bounds.Last; ++i) {
                PaintTab(i);
                DrawSeparatorAfter(i);
            }
            // The copy keeps r intact for the exclusion below, while DrawTabsRowBottom reduces
            // band to what its lines leave free. The rest is filled last; separators survive this
            // because DrawTabSeparator took them out of the clip.
            TRect band = r;
            DrawTabsRowBottom(band, row);
            FillTabBackground(Canvas()->Canvas(), band, -1);
        }
        // Must come after the restore, which would otherwise cancel it. From here on nothing
        // paints over this row.
        Canvas()->ExcludeClipRect(r);
    }
}

TRect TqxPCExtraFlatPainter::GetRowRect(Integer RowIndex) {
    TqxPCLineIndexBoundsArray rows;
    GetLineIndexBounds(ParentControl(), rows);
    TRect r;
    if (RowIndex < 0 || RowIndex >= static_cast<Integer>(rows.size()) || rows[static_cast<size_t>(RowIndex)].First < 0)
        return r;
    // The first tab supplies the thickness of the row, and the length is then stretched over the
    // whole control so that the empty ends are painted too.
    GetTabBackgroundRect(rows[static_cast<size_t>(RowIndex)].First, true, r);
    TqxCustomTabControl* c = ParentControl();
    if (IsHorizontalStrip()) {
        r.Left = 0;
        r.Right = c->Width();
    } else {
        r.Top = 0;
        r.Bottom = c->Height();
    }
    // Leaves one pixel at both ends of the row for the surrounding frame.
    if (AreTabsInsideFrame()) r = RectLessRotated(r, TRect(1, 0, 1, 0), c->TabPosition());
    return r;
}

void TqxPCExtraFlatPainter::GetTabBackgroundRect(Integer TabVisibleIndex, bool AsRow, TRect& R) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    // Negative margins extend the tab 3 pixels away from the page and by the row bottom width
    // towards it, together the row gap of GetTabsInterval. With tabs on top and a bottom width of
    // 3, (10, 6, 60, 23) becomes (10, 3, 60, 26). The main tab instead loses one pixel on the
    // three sides where its border runs.
    if (AsRow || !IsMainTab(TabVisibleIndex))
        R = RectLessRotated(tab->GetNormalRect(), TRect(0, -3, 0, -GetTabsRowBottomWidth()),
                            ParentControl()->TabPosition());
    else
        R = RectLessRotated(tab->GetFullRect(), TRect(1, 1, 1, 0), tab->PaintingPosition());
}

bool TqxPCExtraFlatPainter::HasSeparatorAfter(Integer TabVisibleIndex) {
    TqxCustomTabControl* c = ParentControl();
    TqxTabs* tabs = c->Tabs();
    const Integer count = tabs->VisibleTabsCount();
    const Integer last = c->MultiLine() ? count - 1 : std::min(c->LastVisibleTab, count - 1);
    // Testing against last first keeps the lookups of the next tab below in range.
    if (IsMainTab(TabVisibleIndex) || TabVisibleIndex >= last) return false;
    // Neither side of the main tab gets a separator: if tab 3 is the main tab, none follows tab 2
    // or tab 3. A tab that ends its row has none either.
    return !IsMainTab(TabVisibleIndex + 1) &&
           tabs->GetVisibleTab(TabVisibleIndex + 1)->VisibleRow == tabs->GetVisibleTab(TabVisibleIndex)->VisibleRow;
}

void TqxPCExtraFlatPainter::DrawSeparatorAfter(Integer TabVisibleIndex) {
    if (!HasSeparatorAfter(TabVisibleIndex)) return;
    TPoint offsets;
    GetTabSeparatorOffsets(offsets);
    const Integer w = GetTabSeparatorWidth();
    const TRect t = VisibleTab(TabVisibleIndex)->GetFullRect();
    const bool reverse = ParentControl()->IsReverseOrder();
    TRect s;
    if (IsHorizontalStrip()) {
        const Integer x = reverse ? t.Left - w : t.Right;
        // The offsets shorten the line at its two ends. A tab at (10, 5, 60, 25) with offsets (1,
        // 1) and width 1 gives (60, 6, 61, 24).
        s = TRect(x, t.Top + offsets.X, x + w, t.Bottom - offsets.Y);
    } else {
        const Integer y = reverse ? t.Top - w : t.Bottom;
        s = TRect(t.Left + offsets.X, y, t.Right - offsets.Y, y + w);
    }
    DrawTabSeparator(s);
}

void TqxPCExtraFlatPainter::GetTabSeparatorOffsets(TPoint& P) {
    // Both variants shorten the separator by two pixels in total; for bottom and right tabs all of
    // it comes off the start.
    P = TopOrLeft(ParentControl()->TabPosition()) ? TPoint(1, 1) : TPoint(2, 0);
}

void TqxPCExtraFlatPainter::DrawTabSeparator(const TRect& R) {
    Canvas()->SetBrushColor(clBtnShadow);
    Canvas()->FillRect(R);
    // Protects the separator from the background fill that closes the row in PaintTabs.
    Canvas()->ExcludeClipRect(R);
}

void TqxPCExtraFlatPainter::FillTabBackground(TCanvas* ACanvas, const TRect& R, Integer TabVisibleIndex) {
    // An index of -1 stands for the strip behind the tabs and not for a tab, so it must not reach
    // GetTabColor.
    FillRectSolid(ACanvas->Handle(), R, TabVisibleIndex == -1 ? LightButtonFaceColor() : GetTabColor(TabVisibleIndex));
}

void TqxPCExtraFlatPainter::DrawTab(Integer TabVisibleIndex) {
    TRect r = VisibleTab(TabVisibleIndex)->GetFullRect();
    const bool main = IsMainTab(TabVisibleIndex);
    // The border comes first because it reduces r to the inside, and the fill then leaves the
    // lines alone.
    if (main) DrawMainTabBorder(r);
    if (!IsTabTransparent(TabVisibleIndex)) FillTabBackground(Canvas()->Canvas(), r, TabVisibleIndex);
    if (main) {
        TRect focus;
        GetMainTabFocusRect(focus);
        DrawFocusRect(TabVisibleIndex, focus);
    }
}

void TqxPCExtraFlatPainter::DrawMainTabBorder(TRect& R) { DrawMainTabLines(R, clWhite, clBlack); }

void TqxPCExtraFlatPainter::DrawMainTabLines(TRect& R, TColor AColor1, TColor AColor2) {
    const Integer main = ParentControl()->MainTabVisibleIndex;
    // The main tab's own painting position can differ from that of the control, so it is preferred
    // when there is a main tab.
    const TqxTabPosition position = main == -1 ? ParentControl()->TabPosition() : VisibleTab(main)->PaintingPosition();
    // Kept before drawing, since DrawRectLines moves R inwards past each line.
    const TPoint corner(R.Left, R.Top);
    TqxCanvas* canvas = Canvas();
    switch (position) {
    case tpTop:
        DrawRectLines(canvas, R, {qxSideLeft, qxSideTop, qxSideRight}, false, {AColor1, AColor1, AColor2});
        break;
    case tpBottom:
        DrawRectLines(canvas, R, {qxSideLeft, qxSideBottom, qxSideRight}, false, {AColor1, AColor2, AColor2});
        // The left line has just painted this corner in the first colour. It touches the page
        // side, where the row line is dark for this position, so the pixel is repainted to match.
        canvas->SetPixel(corner.X, corner.Y, AColor2);
        break;
    case tpLeft:
        DrawRectLines(canvas, R, {qxSideTop, qxSideLeft, qxSideBottom}, false, {AColor1, AColor1, AColor2});
        break;
    case tpRight:
        DrawRectLines(canvas, R, {qxSideTop, qxSideRight, qxSideBottom}, false, {AColor1, AColor2, AColor2});
        canvas->SetPixel(corner.X, corner.Y, AColor2);
        break;
    }
}

void TqxPCExtraFlatPainter::DrawRowLines(TRect& R, std::initializer_list<TColor> AColors) {
    // The side of the row that faces the page.
    Integer side = qxSideBottom;
    switch (ParentControl()->TabPosition()) {
    case tpTop: side = qxSideBottom; break;
    case tpBottom: side = qxSideTop; break;
    case tpLeft: side = qxSideRight; break;
    case tpRight: side = qxSideLeft; break;
    }
    Integer n = 0;
    for (TColor color : AColors) {
        // At most GetTabsRowBottomWidth lines are drawn, from the page side inwards: a width of 2
        // uses the first two colours, and a width of 0 draws none.
        if (n++ == GetTabsRowBottomWidth()) break;
        DrawRectLines(Canvas(), R, {side}, false, {color});
    }
}

void TqxPCExtraFlatPainter::DrawTabsRowBottom(TRect& R, Integer) {
    // The third line continues the page edge: light where the page lies below or to the right,
    // dark where it lies above or to the left.
    DrawRowLines(R, {clBtnFace, clBtnFace, TopOrLeft(ParentControl()->TabPosition()) ? clWhite : clBlack});
}

bool TqxPCExtraFlatPainter::IsRowNextToPage(Integer RowIndex) {
    TqxCustomTabControl* c = ParentControl();
    // The row holding the main tab counts as the one at the page. With no main tab it is the last
    // row for top and left tabs and row 0 otherwise, so row 2 of three for tabs on top.
    if (c->MainTabVisibleIndex != -1) return RowIndex == VisibleTab(c->MainTabVisibleIndex)->VisibleRow;
    return RowIndex == (TopOrLeft(c->TabPosition()) ? c->RowCount - 1 : 0);
}

void TqxPCExtraFlatPainter::GetMainTabFocusRect(TRect& R) {
    const Integer main = ParentControl()->MainTabVisibleIndex;
    R = main == -1 ? TRect() : VisibleTab(main)->GetFullRect();
    switch (ParentControl()->TabPosition()) {
    // The rectangle reaches one pixel over the page side and gives up the dark line on the right:
    // (10, 5, 60, 25) becomes (10, 5, 59, 26).
    case tpTop: R = TRect(R.Left, R.Top, R.Right - 1, R.Bottom + 1); break;
    case tpBottom: R = TRect(R.Left + 1, R.Top - 1, R.Right - 1, R.Bottom - 1); break;
    case tpLeft: R = TRect(R.Left, R.Top, R.Right + 1, R.Bottom - 1); break;
    case tpRight: R = TRect(R.Left - 1, R.Top + 1, R.Right - 1, R.Bottom - 1); break;
    }
}

void TqxPCExtraFlatPainter::RepaintTab(Integer TabVisibleIndex, TqxPCTabPropertyChanged APropertyChanged) {
    if (TabVisibleIndex < 0 || TabVisibleIndex >= ParentControl()->Tabs()->VisibleTabsCount()) return;
    // Vertical text is held in a bitmap, which is dropped so that the repaint does not show the
    // old caption.
    if (ParentControl()->IsVerticalText()) VisibleTab(TabVisibleIndex)->DropTextBitmap();
    // A tab that stopped being the main tab leaves lines of the old shape across its row.
    if (APropertyChanged == tpcIsMainTab && !IsMainTab(TabVisibleIndex))
        InvalidateTabsArea(TabVisibleIndex);
    else
        InvalidateTab(TabVisibleIndex);
}

// --- UltraFlat

Integer TqxPCUltraFlatPainter::GetButtonsDistance(TqxPCNavigatorButton B1, TqxPCNavigatorButton B2) {
    // Buttons stay a pixel apart even beside the dialog button, where the inherited spacing is 0.
    return B1 == nbClose || B2 == nbClose ? 3 : 1;
}

Integer TqxPCUltraFlatPainter::GetButtonWidth(TqxPCNavigatorButton Button) {
    switch (Button) {
    case nbGoDialog: return 11;
    case nbClose: return 14;
    default: return 15;
    }
}

TColor TqxPCUltraFlatPainter::GetButtonColor(TqxPCNavigatorButtonState State) {
    // Unlike the inherited version, pressed and hot differ in face colour, as both get the same
    // black frame here.
    switch (State) {
    case nbsHot: return clBtnFace;
    case nbsPressed: return clBtnShadow;
    default: return LightButtonFaceColor();
    }
}

void TqxPCUltraFlatPainter::GetButtonGlyphInfo(TqxPCNavigatorButton Button, TqxPCNavigatorButtonGlyphInfo& Info) {
    TqxPCExtraFlatPainter::GetButtonGlyphInfo(Button, Info);
    Info.Enabled = ParentControl()->Enabled();
    Info.ThinCross = Button == nbClose;
    // Must follow the inherited call, which gives a disabled arrow a background-coloured brush;
    // with brush and pen equal the arrow stays solid.
    Info.BrushColor = Info.PenColor;
}

void TqxPCUltraFlatPainter::DrawButtonFrame(TRect& R, TqxPCNavigatorButtonState State) {
    // Every state has a frame here, so R always shrinks by one pixel.
    const TColor color = State == nbsHot || State == nbsPressed ? clBlack : clBtnShadow;
    Canvas()->DrawComplexFrame(R, color, color, qxBordersAll, 1);
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

void TqxPCUltraFlatPainter::GetMainTabFocusRect(TRect& R) {
    const Integer main = ParentControl()->MainTabVisibleIndex;
    // Stays inside the border on three sides and runs up to the page side: with tabs on top, (10,
    // 5, 60, 25) gives (11, 6, 59, 25).
    R = main == -1
            ? TRect()
            : RectLessRotated(VisibleTab(main)->GetFullRect(), TRect(1, 1, 1, 0), ParentControl()->TabPosition());
}

void TqxPCUltraFlatPainter::DrawTabsRowBottom(TRect& R, Integer RowIndex) {
    // Counted from the page side, the black line is third in the row at the page and second in the
    // other rows.
    if (IsRowNextToPage(RowIndex))
        DrawRowLines(R, {clBtnFace, clBtnFace, clBlack});
    else
        DrawRowLines(R, {clBtnFace, clBlack, clBtnFace});
}
