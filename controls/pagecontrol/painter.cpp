/*
 * Supplies what the tab painting styles have in common: a read-only view that forwards to the
 * control, default page geometry and painting, a stack of saved clip regions, and helpers for
 * rotating shapes and measuring text. Page rectangles start as offsets relative to the tabs' side,
 * are turned to real sides by RotateRect and are then cut from the control's size. Painting runs
 * from InternalPaint through buttons and tabs to the page area. The tracking colour and the screen
 * canvas are shared by all painters; the unit's start and stop routines set the first and free the
 * second.
 */
#include "controls/pagecontrol/painter.h"

#include <algorithm>
#include <vector>

#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/os_version.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"

QV_DEFINE_CLASS(TqxPCPainterClassOps) {}
QV_DEFINE_CLASS(TqxPCPainterParentInfo) {}
// This entry is what PCPainterClassOps falls back on, so the base painter must keep its own class
// operations.
QV_DEFINE_CLASS(TqxPCCustomPainter) { c.ClassOps<TqxPCPainterClassOps>(); }

namespace {

std::unique_ptr<TqxScreenCanvas> screenCanvas;
// Holds plain blue until StartPainters has run.
TColor hotTrackColor = clBlue;

// The systems on which COLOR_HOTLIGHT is the tracking colour: 98, ME and NT 5.
void StartPainters() {
    const auto info = OSVersionInfo();
    const bool hotLight = info && ((info->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info->dwMajorVersion == 4 &&
                                    info->dwMinorVersion >= 10) ||
                                   (info->dwPlatformId == VER_PLATFORM_WIN32_NT && info->dwMajorVersion == 5));
    // TColor keeps blue in the high byte, so 0xFF0000 is full blue, not red.
    hotTrackColor = hotLight ? clHotLight : static_cast<TColor>(0xFF0000);
}

void StopPainters() { screenCanvas.reset(); }

}  // namespace

QV_UNIT(kUnitPageControl + 1, PageControlPainters, StartPainters, StopPainters);

// A painter class without operations of its own gets the base painter's defaults, so callers can
// use the result without testing for a missing entry.
const TqxPCPainterClassOps* PCPainterClassOps(TClass APainterClass) {
    const TqxPCPainterClassOps* ops = ClassOps<TqxPCPainterClassOps>(APainterClass);
    return ops ? ops : ClassOps<TqxPCPainterClassOps>(TqxPCCustomPainter::StaticClass());
}

// The canvas stays owned by this unit and callers only borrow it. Whatever is set on it, such as
// the font in MeasureText, is still there for the next caller, so each must select what it needs
// first.
TqxScreenCanvas* GetScreenCanvas() {
    if (!screenCanvas) screenCanvas = std::make_unique<TqxScreenCanvas>();
    return screenCanvas.get();
}

// --- TqxPCPainterParentInfo ---------------------------------------------------------------

TqxCanvas* TqxPCPainterParentInfo::Canvas() const { return parent_->QxCanvas(); }
TColor TqxPCPainterParentInfo::Color() const { return parent_->Color(); }
TColor TqxPCPainterParentInfo::FontColor() const { return parent_->Font()->Color(); }
Integer TqxPCPainterParentInfo::Width() const { return parent_->Width(); }
Integer TqxPCPainterParentInfo::Height() const { return parent_->Height(); }
bool TqxPCPainterParentInfo::HideTabs() const { return parent_->HideTabs(); }
Integer TqxPCPainterParentInfo::ImageBorder() const { return parent_->ImageBorder(); }
Integer TqxPCPainterParentInfo::MainTabVisibleIndex() const { return parent_->MainTabVisibleIndex; }
bool TqxPCPainterParentInfo::MultiLine() const { return parent_->MultiLine(); }
TqxPCNavigatorButtons TqxPCPainterParentInfo::NavigatorButtons() const { return parent_->NavigatorButtons; }
TqxPCNavigatorButtonState TqxPCPainterParentInfo::NavigatorButtonState(TqxPCNavigatorButton AButton) const {
    return parent_->NavigatorButtonState[AButton];
}
TqxPCNavigatorPosition TqxPCPainterParentInfo::NavigatorPosition() const { return parent_->NavigatorPosition(); }
TqxPCOptions TqxPCPainterParentInfo::Options() const { return parent_->Options(); }
bool TqxPCPainterParentInfo::RaggedRight() const { return parent_->RaggedRight(); }
bool TqxPCPainterParentInfo::Rotate() const { return parent_->Rotate(); }
Integer TqxPCPainterParentInfo::RowCount() const { return parent_->RowCount; }
bool TqxPCPainterParentInfo::ScrollOpposite() const { return parent_->ScrollOpposite(); }
bool TqxPCPainterParentInfo::ShowFrame() const { return parent_->ShowFrame(); }
Integer TqxPCPainterParentInfo::TabHeight() const { return parent_->TabHeight(); }
TqxTabPosition TqxPCPainterParentInfo::TabPosition() const { return parent_->TabPosition(); }
TqxTabSlants* TqxPCPainterParentInfo::TabSlants() const { return parent_->TabSlants(); }
Integer TqxPCPainterParentInfo::TabWidth() const { return parent_->TabWidth(); }
Integer TqxPCPainterParentInfo::TopLeftRowCount() const { return parent_->TopLeftRowCount; }
TRect TqxPCPainterParentInfo::TopLeftTabsRect() const { return parent_->TopLeftTabsRect; }
TRect TqxPCPainterParentInfo::BottomRightTabsRect() const { return parent_->BottomRightTabsRect; }
TqxTab* TqxPCPainterParentInfo::VisibleTabs(Integer TabVisibleIndex) const {
    return parent_->Tabs()->GetVisibleTab(TabVisibleIndex);
}
TColor TqxPCPainterParentInfo::HotTrackColor() const { return hotTrackColor; }

// The argument counts visible tabs only, while GetTabPage expects the place among all tabs, hence
// the step through the tab's Index. The index must name an existing visible tab;
// GetPageClientColor tests for -1 before coming here.
TColor TqxPCPainterParentInfo::PageColor(Integer TabVisibleIndex) const {
    TControl* page = parent_->GetTabPage(VisibleTabs(TabVisibleIndex)->Index());
    return page ? page->Color() : parent_->Color();
}

// TopLeftRowCount counts the rows at the top or left whatever the tab position is. With 3 rows of
// which 2 are top-left, tpTop leaves one row at the bottom, and tpBottom has the two top rows on
// its opposite side; both give true.
bool TqxPCPainterParentInfo::HasOppositeRows() const {
    const TqxTabPosition position = parent_->TabPosition();
    if (position == tpTop || position == tpLeft) return parent_->TopLeftRowCount != parent_->RowCount;
    return parent_->TopLeftRowCount != 0;
}

// --- TqxPCCustomPainter -------------------------------------------------------------------

TqxPCCustomPainter::TqxPCCustomPainter(TqxCustomTabControl* AParent)
    : parentControl_(AParent), parentInfo_(std::make_unique<TqxPCPainterParentInfo>(AParent)) {}

TqxPCCustomPainter::~TqxPCCustomPainter() = default;

TqxCanvas* TqxPCCustomPainter::Canvas() const { return parentControl_->QxCanvas(); }

TqxTab* TqxPCCustomPainter::VisibleTab(Integer TabVisibleIndex) const {
    return parentControl_->Tabs()->GetVisibleTab(TabVisibleIndex);
}

void TqxPCCustomPainter::GetTabCorrection(Integer, TqxPCTabCorrection& Correction) {
    Correction = TqxPCTabCorrection();
}

// Leaves the page colour in the canvas brush, so later drawing has to set its own.
void TqxPCCustomPainter::PaintPageClientArea() {
    TRect r;
    GetPageClientRect(r);
    Canvas()->SetBrushColor(GetPageClientColor());
    Canvas()->FillRect(r);
}

// Without a visible main tab the index is -1 and no tab can be looked up, so the control's own
// colour is used.
TColor TqxPCCustomPainter::GetPageClientColor() {
    const Integer main = parentControl_->MainTabVisibleIndex;
    return main == -1 ? parentControl_->Color() : parentInfo_->PageColor(main);
}

// The frame width is added alike on all four sides, so it makes no difference that the offsets
// have not been rotated yet.
void TqxPCCustomPainter::GetPageClientRectOffset(TRect& Offset) {
    GetPageFrameRectOffset(Offset);
    if (!HasFrame()) return;
    const Integer width = GetFrameWidth();
    Offset.Left += width;
    Offset.Top += width;
    Offset.Right += width;
    Offset.Bottom += width;
}

// Top means the side the tabs are on and Bottom the opposite one, whatever the real direction;
// Left and Right stay 0. For tpBottom with height 200 and the bottom tabs starting at 176, Top
// becomes 24, which RotateRect later moves to the real bottom. With hidden tabs or no rows all
// offsets are 0 and the page takes the whole control.
void TqxPCCustomPainter::GetPageFrameRectOffset(TRect& Offset) {
    Offset = TRect();
    TqxCustomTabControl* c = parentControl_;
    if (c->HideTabs() || c->RowCount == 0) return;
    const bool opposite = c->TopLeftRowCount != c->RowCount;
    switch (c->TabPosition()) {
    case tpTop:
        Offset.Top = c->TopLeftTabsRect.Bottom;
        if (opposite) Offset.Bottom = c->Height() - c->BottomRightTabsRect.Top;
        break;
    case tpBottom:
        Offset.Top = c->Height() - c->BottomRightTabsRect.Top;
        if (c->TopLeftRowCount != 0) Offset.Bottom = c->TopLeftTabsRect.Bottom;
        break;
    case tpLeft:
        Offset.Top = c->TopLeftTabsRect.Right;
        if (opposite) Offset.Bottom = c->Width() - c->BottomRightTabsRect.Left;
        break;
    case tpRight:
        Offset.Top = c->Width() - c->BottomRightTabsRect.Left;
        if (c->TopLeftRowCount != 0) Offset.Bottom = c->TopLeftTabsRect.Right;
        break;
    }
}

TqxRegion* TqxPCCustomPainter::GetTabClipRgn(Integer TabVisibleIndex) {
    return new TqxRegion(VisibleTab(TabVisibleIndex)->GetVisibleRect());
}

void TqxPCCustomPainter::GetTabNativePartAndState(Integer, Integer& PartId, Integer& StateId) {
    PartId = 0;
    StateId = 0;
}

// The page area comes last because PaintPageArea leaves the page's rectangle excluded from the
// clip; buttons or tabs drawn after it would lose any part reaching into the page.
void TqxPCCustomPainter::InternalPaint() {
    if (!parentControl_->HideTabs()) {
        PaintButtons();
        PaintTabs();
    }
    PaintPageArea();
}

bool TqxPCCustomPainter::HasFrame() { return parentControl_->ShowFrame(); }

void TqxPCCustomPainter::PaintPageArea() {
    if (HasFrame()) PaintFrame();
    PaintPageClientArea();
    TRect r;
    GetPageFrameRect(r);
    // From here on, drawing on this canvas cannot overwrite the finished page, until the clip is
    // changed or restored.
    Canvas()->ExcludeClipRect(r);
}

// --- clip stack

void TqxPCCustomPainter::SaveClipRgn() {
    // GetClipRgn fills an existing region instead of creating one, so an empty region is made
    // first.
    TGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    // Only a result of 1 means a clip region was copied. Otherwise the handle is dropped to null,
    // since restoring the empty region would clip away everything instead of lifting the clip.
    if (GetClipRgn(Canvas()->GetHandle(), region) != 1) region.Reset();
    clipRgnStack_.push_back(std::move(region));
}

// Undoes the latest SaveClipRgn; an empty stack is ignored.
void TqxPCCustomPainter::RestoreClipRgn() {
    if (clipRgnStack_.empty()) return;
    TGdiObject<HRGN> region = std::move(clipRgnStack_.back());
    clipRgnStack_.pop_back();
    // Windows selects a copy of the region, so the local handle may be deleted on return. A null
    // handle removes clipping altogether.
    SelectClipRgn(Canvas()->GetHandle(), region.Get());
}

// True means one entry was pushed and the caller must match it with RestoreClipRgn. False means
// nothing was saved or changed because there is nothing to draw; restoring then would pop somebody
// else's entry.
bool TqxPCCustomPainter::SaveClipRgnAndSetRect(const TRect& R, bool Intersect) {
    if (R.IsEmpty()) return false;
    // Visibility matters only when intersecting; a replacing clip may well lie outside the current
    // one.
    if (Intersect && !RectVisible(Canvas()->GetHandle(), R.AsRect())) return false;
    SaveClipRgn();
    if (Intersect)
        Canvas()->IntersectClipRect(R);
    else
        Canvas()->SetClipRegion(new TqxRegion(R), rcmSet);
    return true;
}

// --- page rectangles and rotation

namespace {

// Offsets larger than the control give an empty rectangle, never an inverted one: width 50 with
// offsets 30 and 40 yields Right 10, which is raised to Left, 30.
TRect RectLessOffset(Integer AWidth, Integer AHeight, const TRect& AOffset) {
    TRect r(AOffset.Left, AOffset.Top, AWidth - AOffset.Right, AHeight - AOffset.Bottom);
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

}  // namespace

// The offsets come from a virtual method, so a style that overrides them moves this rectangle too,
// and with it the area PaintPageArea excludes.
void TqxPCCustomPainter::GetPageFrameRect(TRect& R) {
    TRect offset;
    GetPageFrameRectOffset(offset);
    RotateRect(offset, parentControl_->TabPosition());
    R = RectLessOffset(parentControl_->Width(), parentControl_->Height(), offset);
}

void TqxPCCustomPainter::GetPageClientRect(TRect& R) {
    TRect offset;
    GetPageClientRectOffset(offset);
    RotateRect(offset, parentControl_->TabPosition());
    R = RectLessOffset(parentControl_->Width(), parentControl_->Height(), offset);
}

// Works from a copy because each side is read after another has been overwritten. Offsets of Top
// 24 and Bottom 10 become Left 24 and Right 10 for tpLeft, and Right 24 and Left 10 for tpRight.
void TqxPCCustomPainter::RotateRect(TRect& Offset, TqxTabPosition ATabPosition) {
    const TRect o = Offset;
    switch (ATabPosition) {
    case tpTop: break;
    case tpBottom: Offset = TRect(o.Right, o.Bottom, o.Left, o.Top); break;
    case tpLeft: Offset = TRect(o.Top, o.Right, o.Bottom, o.Left); break;
    case tpRight: Offset = TRect(o.Bottom, o.Left, o.Top, o.Right); break;
    }
}

// Points are given for a shape standing on R's bottom edge. Kind 2 puts that edge on the right and
// kind 3 on the left, with X running upwards from the bottom. For R = (10, 40, 30, 140), the point
// (15, 139) becomes (29, 134) with kind 2 and (10, 134) with kind 3. The -1 terms keep results on
// the last pixel inside R, as its right and bottom are exclusive.
void TqxPCCustomPainter::RotatePoint(const TRect& R, TPoint& P, Integer Kind) {
    switch (Kind) {
    case 1: P.Y = R.Bottom - 1 - (P.Y - R.Top); break;
    case 2: P = TPoint(R.Right - R.Bottom + P.Y, R.Bottom - 1 - (P.X - R.Left)); break;
    case 3: P = TPoint(R.Left + R.Bottom - 1 - P.Y, R.Bottom - 1 - (P.X - R.Left)); break;
    default: break;
    }
}

// HighIndex is the last index to turn, not a count; points after it keep their values.
void TqxPCCustomPainter::RotatePoints(const TRect& R, std::span<TPoint> Points, Integer Kind, Integer HighIndex) {
    for (Integer i = 0; i <= HighIndex && i < static_cast<Integer>(Points.size()); ++i)
        RotatePoint(R, Points[static_cast<size_t>(i)], Kind);
}

void TqxPCCustomPainter::DrawPolyline(std::span<const TPoint> Points, Integer HighIndex, TColor AColor) {
    if (HighIndex < 0 || Points.empty()) return;
    // HighIndex is inclusive, so it is limited to the last element before the + 1 below makes it a
    // length.
    HighIndex = std::min<Integer>(HighIndex, static_cast<Integer>(Points.size()) - 1);
    TqxCanvas* canvas = Canvas();
    canvas->GetPen()->SetColor(AColor);
    canvas->Polyline(Points.first(static_cast<size_t>(HighIndex) + 1));
    // A GDI polyline omits its final pixel. The short diagonal line starts on that pixel and omits
    // its own end, so exactly the missing one is added.
    const TPoint last = Points[static_cast<size_t>(HighIndex)];
    canvas->MoveTo(last.X, last.Y);
    canvas->LineTo(last.X + 1, last.Y + 1);
}

void TqxPCCustomPainter::DrawRotatedPolyline(const TRect& R, std::span<const TPoint> Points, TColor AColor,
                                             Integer Kind, Integer HighIndex) {
    // Rotation changes points in place, so a copy keeps the caller's shape reusable for other
    // tabs.
    std::vector<TPoint> points(Points.begin(), Points.end());
    RotatePoints(R, points, Kind, HighIndex);
    DrawPolyline(points, HighIndex, AColor);
}

void TqxPCCustomPainter::InvalidateRect(const TRect& R) { parentControl_->InvalidateRect(R, false); }

void TqxPCCustomPainter::InvalidateTab(Integer TabVisibleIndex) {
    InvalidateRect(VisibleTab(TabVisibleIndex)->GetVisibleRect());
}

// Rows are numbered from the top-left group onwards, so a row below TopLeftRowCount lies there.
// The whole group of rows is invalidated, not just the tab.
void TqxPCCustomPainter::InvalidateTabsArea(Integer TabVisibleIndex) {
    InvalidateRect(VisibleTab(TabVisibleIndex)->VisibleRow < parentControl_->TopLeftRowCount
                       ? parentControl_->TopLeftTabsRect
                       : parentControl_->BottomRightTabsRect);
}

bool TqxPCCustomPainter::IsOwnerDraw() { return parentControl_->OwnerDraw() && parentControl_->OnDrawTab; }

// The handler clears defaultDraw when it has drawn the tab itself, so true tells the caller to
// skip its own drawing. Without a handler the result is false.
bool TqxPCCustomPainter::DoCustomDrawTab(Integer TabVisibleIndex) {
    bool defaultDraw = true;
    if (parentControl_->OnDrawTab) parentControl_->OnDrawTab(parentControl_, VisibleTab(TabVisibleIndex), defaultDraw);
    return !defaultDraw;
}

void TqxPCCustomPainter::DoDrawTabEx(Integer TabVisibleIndex, TFont* AFont) {
    if (parentControl_->OnDrawTabEx) parentControl_->OnDrawTabEx(parentControl_, VisibleTab(TabVisibleIndex), AFont);
}

void TqxPCCustomPainter::GetImageSize(TSize& Size) { parentControl_->ImageList()->GetImageSize(Size); }

void TqxPCCustomPainter::GetRotatedImageSize(TSize& Size) { parentControl_->ImageList()->GetRotatedImageSize(Size); }

// An image width of 0 rules out images for every tab; a negative ImageIndex does so for this one.
bool TqxPCCustomPainter::HasImage(Integer TabVisibleIndex) {
    TSize size;
    GetImageSize(size);
    return size.cx >= 1 && VisibleTab(TabVisibleIndex)->ImageIndex() >= 0;
}

TBitmap* TqxPCCustomPainter::CreateTextBitmap(Integer TabVisibleIndex) {
    auto bitmap = std::make_unique<TBitmap>();
    // The pointer is taken before the move empties the unique_ptr. The tab owns the bitmap from
    // then on, so callers must not delete it.
    TBitmap* result = bitmap.get();
    VisibleTab(TabVisibleIndex)->SetTextBitmap(std::move(bitmap));
    return result;
}

TBitmap* TqxPCCustomPainter::GetTextBitmap(Integer TabVisibleIndex) {
    return VisibleTab(TabVisibleIndex)->TextBitmap();
}

// --- routines the styles share -------------------------------------------------------------

Integer GetButtonsCount(TqxPCNavigatorButtons AButtons) {
    Integer count = 0;
    for (TqxPCNavigatorButton button : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
        if (AButtons.Contains(button)) ++count;
    return count;
}

bool ContainsButton(TqxPCNavigatorButton AButton1, TqxPCNavigatorButton AButton2, TqxPCNavigatorButton AButton) {
    return AButton == AButton1 || AButton == AButton2;
}

// Only the font is taken from ACanvas; the measuring itself happens on the shared canvas, whose
// font stays changed afterwards.
TSize MeasureText(const String& AText, TqxCanvas* ACanvas) {
    TqxScreenCanvas* screen = GetScreenCanvas();
    screen->GetFont()->Assign(ACanvas->GetFont());
    TSize size;
    screen->TextExtent(AText, size);
    return size;
}

void PrepareContentBitmap(TBitmap* ABitmap, TqxCanvas* ACanvas, const TSize& ASize, TColor AColor) {
    ABitmap->SetSize(ASize.cx, ASize.cy);
    TCanvas* canvas = ABitmap->Canvas();
    canvas->Font()->Assign(ACanvas->GetFont());
    canvas->Pen()->Assign(ACanvas->GetPen());
    canvas->Brush()->Assign(ACanvas->GetBrush());
    // Must follow the brush Assign, which would otherwise put the canvas's colour back before the
    // fill.
    canvas->Brush()->SetColor(AColor);
    canvas->FillRect(TRect(0, 0, ASize.cx, ASize.cy));
}

// Walks the tabs in ascending order, so the first one met in a row sets First and each later one
// moves Last. If tabs 0 to 2 are in row 1 and 3 to 5 in row 0, Bounds[1] is (0, 2) and Bounds[0]
// is (3, 5).
void GetLineIndexBounds(TqxCustomTabControl* AControl, TqxPCLineIndexBoundsArray& Bounds) {
    Bounds.assign(static_cast<size_t>(std::max<Integer>(AControl->RowCount, 0)), TqxPCLineIndexBounds());
    TqxTabs* tabs = AControl->Tabs();
    Integer first = 0;
    Integer last = tabs->VisibleTabsCount() - 1;
    // On a single line the tabs may be scrolled, so only the range now shown counts.
    if (!AControl->MultiLine()) {
        first = AControl->FirstVisibleTab;
        last = AControl->LastVisibleTab;
    }
    // A negative first index means no tab is shown; all rows then keep -1, -1.
    if (first < 0) return;
    for (Integer i = first; i <= last; ++i) {
        const Integer row = tabs->GetVisibleTab(i)->VisibleRow;
        // Tabs whose row is outside the array are skipped, which keeps the indexing below in
        // range.
        if (row < 0 || row >= static_cast<Integer>(Bounds.size())) continue;
        TqxPCLineIndexBounds& b = Bounds[static_cast<size_t>(row)];
        if (b.First == -1) b.First = i;
        b.Last = i;
    }
}
