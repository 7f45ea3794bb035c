#include "controls/editcore/edit_paint_utils.h"

#include <algorithm>

#include "controls/editcore/container.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/foundation/native_painter.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/office11_painter.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/controls.h"

QV_DEFINE_CLASS(TqxSolidBrushCache) {}

namespace {

constexpr int kSystemBrushCount = 31;
HBRUSH systemBrushes[kSystemBrushCount] = {};
bool systemBrushesTaken = false;
std::unique_ptr<TqxSolidBrushCache> sharedCache;
bool hotLightIsSystemColor = false;

// The index of a system colour the platform has a brush for, or -1.
int SystemBrushIndex(TColor AColor) {
    const Cardinal value = static_cast<Cardinal>(AColor);
    if ((value & 0xFF000000u) != 0x80000000u) return -1;
    const Cardinal index = value & 0xFFu;
    return index < kSystemBrushCount && (value & 0x00FFFF00u) == 0 ? static_cast<int>(index) : -1;
}

}  // namespace

// TqxSolidBrushCache -------------------------------------------------------------

TqxSolidBrushCache::TqxSolidBrushCache(Integer AMaxDepth) : maxDepth_(AMaxDepth > 0 ? AMaxDepth : 128) {
    entries_.reserve(maxDepth_);
    paletteNotifier_ = std::make_unique<TqxSystemPaletteChangedNotifier>(true);
    paletteNotifier_->OnSystemPaletteChanged = TNotifyEvent(this, &TqxSolidBrushCache::PaletteChanged);
}

TqxSolidBrushCache::~TqxSolidBrushCache() { paletteNotifier_.reset(); }

HBRUSH TqxSolidBrushCache::GetBrush(TColor AColor) {
    if (systemBrushesTaken) {
        const int index = SystemBrushIndex(AColor);
        if (index >= 0 && systemBrushes[index]) return systemBrushes[index];
    }
    const Cardinal key = static_cast<Cardinal>(AColor);
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const TEntry& e, Cardinal k) { return static_cast<Cardinal>(e.Color) < k; });
    if (at != entries_.end() && static_cast<Cardinal>(at->Color) == key) {
        ++at->UseCount;
        return at->Brush.Get();
    }
    size_t position = static_cast<size_t>(at - entries_.begin());
    if (static_cast<Integer>(entries_.size()) >= maxDepth_) {
        // The least used entry that no selection holds gives way (the lowest colour among equals).
        auto victim = entries_.end();
        for (auto e = entries_.begin(); e != entries_.end(); ++e)
            if (e->PinCount == 0 && (victim == entries_.end() || e->UseCount < victim->UseCount)) victim = e;
        if (victim != entries_.end()) {
            const size_t victimIndex = static_cast<size_t>(victim - entries_.begin());
            entries_.erase(victim);
            if (position > victimIndex) --position;
        }
    }
    TEntry entry{AColor, TGdiObject<HBRUSH>(CreateSolidBrush(ColorToRGB(AColor)))};
    const HBRUSH brush = entry.Brush.Get();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    return brush;
}

void TqxSolidBrushCache::Clear() {
    for (TEntry& entry : entries_)
        if (entry.PinCount > 0) retired_.emplace_back(std::move(entry.Brush), entry.PinCount);
    entries_.clear();
}

void TqxSolidBrushCache::Pin(HBRUSH ABrush) {
    for (TEntry& entry : entries_)
        if (entry.Brush.Get() == ABrush) {
            ++entry.PinCount;
            return;
        }
}

void TqxSolidBrushCache::Unpin(HBRUSH ABrush) {
    for (TEntry& entry : entries_)
        if (entry.Brush.Get() == ABrush) {
            if (entry.PinCount > 0) --entry.PinCount;
            return;
        }
    for (auto retired = retired_.begin(); retired != retired_.end(); ++retired)
        if (retired->first.Get() == ABrush) {
            if (--retired->second <= 0) retired_.erase(retired);
            return;
        }
}

TqxSolidBrushCache::TSelection::TSelection(TqxSolidBrushCache& ACache, HDC DC, TColor AColor)
    : cache_(ACache), dc_(DC), brush_(ACache.GetBrush(AColor)) {
    cache_.Pin(brush_);
    old_ = SelectObject(dc_, brush_);
}

TqxSolidBrushCache::TSelection::~TSelection() {
    if (old_) SelectObject(dc_, old_);
    cache_.Unpin(brush_);
}

TqxSolidBrushCache* SolidBrushCache() { return sharedCache.get(); }

HBRUSH GetSolidBrush(TColor AColor) {
    if (sharedCache) return sharedCache->GetBrush(AColor);
    const int index = SystemBrushIndex(AColor);
    return index >= 0 ? GetSysColorBrush(index) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

HBRUSH GetCanvasSolidBrush(TqxCanvas*, TColor AColor) { return GetSolidBrush(AColor); }

// Fills and lines ------------------------------------------------------------------

void FillRectSolid(TqxCanvas* ACanvas, const TRect& R, TColor AColor) {
    FillDCRect(ACanvas->GetHandle(), R, GetSolidBrush(AColor));
}

void FillDCRect(HDC DC, const TRect& R, HBRUSH ABrush) { FillRect(DC, R.AsRect(), ABrush); }

void FillRectAround(TqxCanvas* ACanvas, const TRect& R, const TRect& AInner, HBRUSH ABrush) {
    if (R.IsEmpty() || R == AInner) return;
    const HDC dc = ACanvas->GetHandle();
    if (AInner.IsEmpty()) {
        FillDCRect(dc, R, ABrush);
        return;
    }
    FillDCRect(dc, TRect(R.Left, R.Top, AInner.Left, R.Bottom), ABrush);
    FillDCRect(dc, TRect(AInner.Left, R.Top, AInner.Right, AInner.Top), ABrush);
    FillDCRect(dc, TRect(AInner.Right, R.Top, R.Right, R.Bottom), ABrush);
    FillDCRect(dc, TRect(AInner.Left, AInner.Bottom, AInner.Right, R.Bottom), ABrush);
}

void DrawPolylineInclusive(TqxCanvas* ACanvas, std::span<const TPoint> APoints, Integer ALastIndex, TColor AColor,
                           bool AUseBrush) {
    if (ALastIndex < 0 || ALastIndex >= static_cast<Integer>(APoints.size())) return;
    const std::span<const TPoint> points = APoints.first(static_cast<size_t>(ALastIndex) + 1);
    const TPoint last = points.back();
    if (AUseBrush) {
        const HDC dc = ACanvas->GetHandle();
        const HBRUSH brush = GetSolidBrush(AColor);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const TPoint a = points[i];
            const TPoint b = points[i + 1];
            TRect r;
            if (a.Y == b.Y)
                r = a.X <= b.X ? TRect(a.X, a.Y, b.X, a.Y + 1) : TRect(b.X + 1, a.Y, a.X + 1, a.Y + 1);
            else
                r = a.Y <= b.Y ? TRect(a.X, a.Y, a.X + 1, b.Y) : TRect(a.X, b.Y + 1, a.X + 1, a.Y + 1);
            FillDCRect(dc, r, brush);
        }
        FillDCRect(dc, TRect(last.X, last.Y, last.X + 1, last.Y + 1), brush);
        return;
    }
    ACanvas->GetPen()->SetColor(AColor);
    ACanvas->Polyline(points);
    ACanvas->SetPixel(last.X, last.Y, AColor);
}

void DrawRectSides(TqxCanvas* ACanvas, TRect& R, TqxBorders ASides, TColor AColor) {
    const Integer x2 = R.Right - 1;
    const Integer y2 = R.Bottom - 1;
    auto line = [&](TPoint a, TPoint b) {
        const TPoint points[] = {a, b};
        DrawPolylineInclusive(ACanvas, points, 1, AColor);
    };
    if (ASides.Contains(bLeft)) {
        line(TPoint(R.Left, R.Top), TPoint(R.Left, y2));
        ++R.Left;
    }
    if (ASides.Contains(bRight)) {
        line(TPoint(x2, R.Top), TPoint(x2, y2));
        --R.Right;
    }
    if (ASides.Contains(bTop)) {
        line(TPoint(R.Left, R.Top), TPoint(x2, R.Top));
        ++R.Top;
    }
    if (ASides.Contains(bBottom)) {
        line(TPoint(R.Left, y2), TPoint(x2, y2));
        --R.Bottom;
    }
}

void ArrowDimensions(const TSize& ASize, Integer ADirection, TSize& AResult) {
    const Integer m = std::min(ASize.cx, ASize.cy);
    Integer w = (m - 1) / 2;
    if (w % 2 == 0) ++w;
    const Integer h = w / 2 + 1;
    AResult = ADirection == 2 || ADirection == 3 ? TSize{h, w} : TSize{w, h};
}

void DrawArrowGlyphs(TqxCanvas* ACanvas, Integer ASize, const TRect& R, Integer ADirection, bool ADouble, bool APressed,
                     TColor AColor) {
    if (ASize <= 0) return;
    const Integer count = ADouble ? 2 : 1;
    const bool vertical = ADirection == 0 || ADirection == 1;
    const Integer boxWidth = vertical ? 2 * ASize - 1 : count * ASize;
    const Integer boxHeight = vertical ? count * ASize : 2 * ASize - 1;
    Integer left = R.Left + (R.Width() - boxWidth) / 2;
    Integer top = R.Top + (R.Height() - boxHeight) / 2;
    if (APressed) {
        ++left;
        ++top;
    }
    const HDC dc = ACanvas->GetHandle();
    const HBRUSH brush = GetSolidBrush(AColor);
    for (Integer n = 0; n < count; ++n) {
        for (Integer i = 0; i < ASize; ++i) {
            TRect line;
            switch (ADirection) {
            case 0: {  // up: a point first, each row one pixel longer at both ends
                const Integer y = top + n * ASize + i;
                line = TRect(left + ASize - 1 - i, y, left + ASize + i, y + 1);
                break;
            }
            case 1: {  // down: the full width first
                const Integer y = top + n * ASize + i;
                line = TRect(left + i, y, left + boxWidth - i, y + 1);
                break;
            }
            case 2: {  // left: a point at the middle first
                const Integer x = left + n * ASize + i;
                line = TRect(x, top + ASize - 1 - i, x + 1, top + ASize + i);
                break;
            }
            default: {  // right: the full height first
                const Integer x = left + n * ASize + i;
                line = TRect(x, top + i, x + 1, top + boxHeight - i);
                break;
            }
            }
            FillDCRect(dc, line, brush);
        }
    }
}

void DrawEditEllipsisDots(TqxCanvas* ACanvas, Integer X, Integer Y, Integer ASize, TColor AColor) {
    const HDC dc = ACanvas->GetHandle();
    const HBRUSH brush = GetSolidBrush(AColor);
    for (Integer i = 0; i < 3; ++i) {
        const Integer x = X + i * (ASize + 2);
        FillDCRect(dc, TRect(x, Y, x + ASize, Y + ASize), brush);
    }
}

bool IsBitmapDrawable(TBitmap* ABitmap) {
    return ABitmap && !ABitmap->Empty() && ABitmap->Width() >= 1 && ABitmap->Height() >= 1;
}

void DrawContainerShadow(TqxCanvas* ACanvas, const TRect& R) {
    const TRect bottom(R.Left + 3, R.Bottom, R.Right, R.Bottom + 3);
    const TRect right(R.Right, R.Top + 3, R.Right + 3, R.Bottom + 3);
    FillRectSolid(ACanvas, bottom, clBtnShadow);
    ACanvas->ExcludeClipRect(bottom);
    FillRectSolid(ACanvas, right, clBtnShadow);
    ACanvas->ExcludeClipRect(right);
}

TqxCustomLookAndFeelPainterClass PainterClassForKind(bool ANativeStyle, TqxLookAndFeelKind AKind) {
    if (ANativeStyle && ThemeClassesUsable(0))
        return TqxCustomLookAndFeelPainterClass::Of<TqxWinXPLookAndFeelPainter>();
    switch (AKind) {
    case lfFlat: return TqxCustomLookAndFeelPainterClass::Of<TqxFlatLookAndFeelPainter>();
    case lfStandard: return TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>();
    case lfOffice11: return TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>();
    default: return TqxCustomLookAndFeelPainterClass::Of<TqxUltraFlatLookAndFeelPainter>();
    }
}

// Text flags, prefixes, fonts, colours -----------------------------------------

namespace {
struct TFlagPair {
    Integer TextOut;
    Integer Canvas;
};
constexpr TFlagPair kFlagPairs[] = {{0x1, qxAlignHCenter}, {0x2, qxAlignRight},  {0x10, qxAlignVCenter},
                                    {0x20, qxAlignBottom}, {0x100, qxWordBreak}, {0x200, qxSingleLine}};
}  // namespace

Integer MapTextOutFlagsToDT(Integer AFlags) {
    Integer result = 0;
    for (const TFlagPair& pair : kFlagPairs)
        if (AFlags & pair.TextOut) result |= pair.Canvas;
    return result;
}

Integer MapDTFlagsToTextOut(Integer AFlags) {
    Integer result = 0;
    for (const TFlagPair& pair : kFlagPairs)
        if (AFlags & pair.Canvas) result |= pair.TextOut;
    return result;
}

void StripHotKeyPrefixes(const String& S, String& AResult) {
    AResult.clear();
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] != L'&') {
            AResult += S[i];
            continue;
        }
        if (i + 1 == S.size()) {
            AResult += L'_';
            break;
        }
        AResult += S[++i];
    }
}

void SetCanvasLogFont(TqxCanvas* ACanvas, const LOGFONTW& ALogFont) {
    ACanvas->GetFont()->SetHandle(CreateFontIndirectW(&ALogFont));
}

void GetCanvasLogFont(TqxCanvas* ACanvas, LOGFONTW& ALogFont) {
    ALogFont = LOGFONTW{};
    GetObjectW(ACanvas->GetFont()->Handle(), sizeof(ALogFont), &ALogFont);
}

TColor HotLightColor() { return hotLightIsSystemColor ? SystemColor(COLOR_HOTLIGHT) : TColor(0xFF0000); }

TColor GetEditBorderHighlightColor(bool AIsOffice11) {
    return AIsOffice11 ? Office11SelectedFrameColor() : clHighlight;
}

TColor GetEditButtonHighlightColor(bool APressed, bool AIsOffice11) {
    const TqxButtonState state = APressed ? qxbsPressed : qxbsHot;
    if (AIsOffice11)
        return TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>().ClassOps()->ButtonFaceColor(state);
    return TqxCustomLookAndFeelPainterClass::Of<TqxUltraFlatLookAndFeelPainter>().ClassOps()->ButtonFaceColor(state);
}

// Start-up and shut-down ------------------------------------------------------------

namespace {

void StartEditPainting() {
    for (int i = 0; i < kSystemBrushCount; ++i) systemBrushes[i] = GetSysColorBrush(i);
    systemBrushesTaken = true;
    sharedCache = std::make_unique<TqxSolidBrushCache>(128);
    // The hot-tracking colour exists on Windows 98/ME and 2000/XP; elsewhere plain blue.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    hotLightIsSystemColor = (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMinorVersion > 0) ||
                            (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 5);
}

void StopEditPainting() {
    sharedCache.reset();
    for (HBRUSH& brush : systemBrushes) brush = nullptr;
    systemBrushesTaken = false;
}

}  // namespace

QV_UNIT(kUnitEditCore + 1, EditCorePainting, StartEditPainting, StopEditPainting);

// Glyphs, images and the parent's background ----------------------------------------

void DrawGlyphBitmap(TqxCanvas* ACanvas, Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled, TColor ABackgroundColor,
                     TBitmap* ABackgroundBitmap) {
    DrawGlyphBitmap(ACanvas->Canvas(), X, Y, AGlyph, AEnabled, ABackgroundColor, ABackgroundBitmap);
}

void DrawGlyphBitmap(TCanvas* ACanvas, Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled, TColor ABackgroundColor,
                     TBitmap* ABackgroundBitmap) {
    if (!IsBitmapDrawable(AGlyph)) return;
    const Integer w = AGlyph->Width(), h = AGlyph->Height();
    const TRect source(0, 0, w, h);
    if (!AEnabled) {
        TImageList images(nullptr, w, h);
        images.AddMasked(AGlyph, AGlyph->TransparentColor());
        if (ABackgroundBitmap) {
            images.Draw(ABackgroundBitmap->Canvas(), 0, 0, 0, false);
            ACanvas->Draw(X, Y, ABackgroundBitmap);
        } else if (ABackgroundColor != clNone) {
            TBitmap composed;
            composed.SetSize(w, h);
            FillDCRect(composed.Canvas()->Handle(), source, GetSolidBrush(ABackgroundColor));
            images.Draw(composed.Canvas(), 0, 0, 0, false);
            ACanvas->Draw(X, Y, &composed);
        } else {
            images.Draw(ACanvas, X, Y, 0, false);
        }
        return;
    }
    TCanvas* target = ABackgroundBitmap ? ABackgroundBitmap->Canvas() : ACanvas;
    const TRect dest = ABackgroundBitmap ? source : Bounds(X, Y, w, h);
    TBrush* brush = target->Brush();
    const TBrushStyle style = brush->Style();
    const TColor color = brush->Color();
    TScopeExit restore([&] {
        brush->SetColor(color);
        brush->SetStyle(style);
    });
    if (ABackgroundBitmap || ABackgroundColor == clNone) {
        // A clear brush: the transparent pixels keep what is under them.
        brush->SetStyle(bsClear);
        TransparentBlt(target->Handle(), dest.Left, dest.Top, w, h, AGlyph->Canvas()->Handle(), 0, 0, w, h,
                       ColorToRGB(AGlyph->TransparentColor()));
    } else {
        brush->SetColor(ABackgroundColor);
        target->BrushCopy(dest, AGlyph, source, AGlyph->TransparentColor());
    }
    if (ABackgroundBitmap) ACanvas->Draw(X, Y, ABackgroundBitmap);
}

void DrawImageListImage(TqxCanvas* ACanvas, TImageList* AImageList, Integer AImageIndex, const TRect& R,
                        TColor ABackgroundColor, bool AEnabled, TBitmap* ABackgroundBitmap) {
    if (!AImageList) return;
    TBitmap composed;
    TBitmap* bitmap = ABackgroundBitmap;
    if (!bitmap) {
        composed.SetSize(AImageList->Width(), AImageList->Height());
        FillDCRect(composed.Canvas()->Handle(), TRect(0, 0, AImageList->Width(), AImageList->Height()),
                   GetSolidBrush(ABackgroundColor));
        bitmap = &composed;
    }
    AImageList->Draw(bitmap->Canvas(), 0, 0, AImageIndex, AEnabled);
    ACanvas->Draw(R.Left, R.Top, bitmap);
}

namespace {

// Moves the window origin so that what was at (DX, DY) lands where (0, 0) was.
void MoveWindowOrg(HDC DC, Integer DX, Integer DY) {
    POINT p{};
    GetWindowOrgEx(DC, &p);
    SetWindowOrgEx(DC, p.x - DX, p.y - DY, nullptr);
}

// Paints P into DC with what lies at (DX, DY) of P at the current origin, then its windowed children below AStop;
// ASize limits the children visited (device coordinates from the DC's origin).
void PaintControlInto(TWinControl* P, HDC DC, Integer DX, Integer DY, TControl* AStop, const TSize& ASize) {
    if (!P->HandleAllocated()) return;
    TGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    const int kind = GetWindowRgn(P->WindowHandle(), region);
    if (kind == NULLREGION) return;
    const bool hasRegion = kind != ERROR;
    const int saved = SaveDC(DC);
    P->SetControlState(P->ControlState() + csPaintCopy);
    TScopeExit restore([&] {
        P->SetControlState(P->ControlState() - csPaintCopy);
        RestoreDC(DC, saved);
    });
    MoveWindowOrg(DC, -DX, -DY);
    POINT org{};
    GetWindowOrgEx(DC, &org);
    const TPoint o(-org.x, -org.y);
    if (hasRegion) {
        OffsetRgn(region, o.X, o.Y);
        ExtSelectClipRgn(DC, region, RGN_AND);
    } else {
        IntersectClipRect(DC, 0, 0, P->Width(), P->Height());
    }
    if (P != AStop->Parent()) {
        const LONG style = GetWindowLongW(P->WindowHandle(), GWL_STYLE);
        const LONG exStyle = GetWindowLongW(P->WindowHandle(), GWL_EXSTYLE);
        RECT r{0, 0, P->Width(), P->Height()};
        bool bordered = true;
        if (exStyle & WS_EX_CLIENTEDGE)
            DrawEdge(DC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        else if (style & WS_BORDER)
            DrawEdge(DC, &r, BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_MONO);
        else
            bordered = false;
        if (bordered) {
            MoveWindowOrg(DC, r.left, r.top);
            IntersectClipRect(DC, 0, 0, r.right - r.left, r.bottom - r.top);
        }
    }
    SendMessageW(P->WindowHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    SendMessageW(P->WindowHandle(), WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    const TRect area(0, 0, ASize.cx, ASize.cy);
    for (int i = 0; i < P->ControlCount(); ++i) {
        TControl* child = P->Controls(i);
        if (child == AStop) break;
        auto* windowed = dynamic_cast<TWinControl*>(child);
        if (!windowed || !windowed->Visible()) continue;
        TRect bounds = windowed->BoundsRect();
        OffsetRect(bounds.AsRect(), o.X, o.Y);
        RECT common;
        if (!IntersectRect(&common, bounds.AsRect(), area.AsRect())) continue;
        // The child's client origin lands on its place in P.
        PaintControlInto(windowed, DC, -windowed->Left(), -windowed->Top(), AStop, ASize);
    }
}

}  // namespace

void DrawParentBackground(TControl* AControl, TCanvas* ACanvas, const TRect& R) {
    TWinControl* parent = AControl ? AControl->Parent() : nullptr;
    if (!parent) return;
    const TRect r = Bounds(R.Left + AControl->Left(), R.Top + AControl->Top(), R.Width(), R.Height());
    ACanvas->Lock();
    TScopeExit unlock([&] { ACanvas->Unlock(); });
    PaintControlInto(parent, ACanvas->Handle(), r.Left, r.Top, AControl, TSize(r.Width(), r.Height()));
}

// Editor frame and buttons ---------------------------------------------------------

namespace {

constexpr Integer kThemePart = 1;  // the push button, drop-down button and edit text parts

bool IsPressedOrHot(TqxEditButtonState AState) { return AState == ebsPressed || AState == ebsHot; }

TRect Shrunk(const TRect& R, Integer D) { return TRect(R.Left + D, R.Top + D, R.Right - D, R.Bottom - D); }

// What the theme's content rectangle of part 1, state 1 leaves of a 100 x 100 box.
TRect ThemeContentMargins(TqdThemeClass AClass, HDC DC) {
    TRect margins;
    if (HTHEME theme = CachedThemeHandle(AClass)) {
        const TRect box(0, 0, 100, 100);
        TRect content = box;
        qd::GetThemeBackgroundContentRectByRef(theme, DC, kThemePart, 1, box, content);
        margins = TRect(content.Left, content.Top, 100 - content.Right, 100 - content.Bottom);
    }
    return margins;
}

// Places a box of ASize in R, shifted by one pixel toward the bottom right when
// pressed as far as the box still fits.
TPoint CenterWithPressedShift(const TRect& R, const TSize& ASize, bool APressed) {
    TPoint P(R.Left + (R.Width() - ASize.cx) / 2, R.Top + (R.Height() - ASize.cy) / 2);
    if (APressed) {
        if (P.X + 1 + ASize.cx < R.Right) ++P.X;
        if (P.Y + 1 + ASize.cy < R.Bottom) ++P.Y;
    }
    return P;
}

// Widens AInner by D = AOuterSize - its size: the larger half of an odd D goes
// to the near side, or to the far side when pressed; an even D moves by one
// toward the far side when pressed (horizontally only).
void WidenToward(Integer& ANear, Integer& AFar, Integer D, bool APressed, bool AShiftEven) {
    const Integer half = D / 2;
    if (D % 2 == 0) {
        ANear -= half;
        AFar += half;
        if (APressed && AShiftEven) {
            ++ANear;
            ++AFar;
        }
    } else if (APressed) {
        ANear -= half;
        AFar += D - half;
    } else {
        ANear -= D - half;
        AFar += half;
    }
}

void DrawFrameByBorderStyle(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, bool ADrawBackground) {
    TqxContainerViewInfo* info = AViewInfo->PaintContainerInfo();
    const TqxEditBorderStyle borderStyle = AViewInfo->PaintBorderStyle();
    const Integer w = ContainerBorderWidth(static_cast<TqxContainerBorderStyle>(borderStyle));
    const TqxBorders edges = info->Edges;
    TRect R(info->BorderRect.Left - w, info->BorderRect.Top - w,
            info->BorderRect.Right + (edges.Contains(bRight) ? w : 0),
            info->BorderRect.Bottom + (edges.Contains(bBottom) ? w : 0));
    if (info->Shadow) DrawContainerShadow(ACanvas, R);
    if (!edges.Contains(bRight)) R.Right += w;
    if (!edges.Contains(bBottom)) R.Bottom += w;
    switch (borderStyle) {
    case ebsSingle:
    case ebsThick: ACanvas->FrameRect(R, info->BorderColor, w); break;
    case ebsFlat:
        ACanvas->DrawEdge(R, true, true, edges);
        ACanvas->FrameRect(Shrunk(R, 1), clBtnFace, 1);
        break;
    case ebs3D:
        ACanvas->DrawEdge(R, true, true, edges);
        ACanvas->DrawComplexFrame(Shrunk(R, 1), cl3DDkShadow, cl3DLight, edges, 1);
        break;
    default: break;
    }
    const TColor color = info->BackgroundColor;
    const TRect& bounds = info->Bounds;
    const TRect& border = info->BorderRect;
    if (AViewInfo->PaintIsInplace()) {
        if (ADrawBackground) {
            FillRectSolid(ACanvas, bounds, color);
        } else if (AViewInfo->PaintHasInplaceBorder()) {
            FillRectSolid(ACanvas, TRect(bounds.Left, bounds.Top, border.Left, bounds.Bottom), color);
            FillRectSolid(ACanvas, TRect(border.Left, bounds.Top, border.Right, border.Top), color);
            FillRectSolid(ACanvas, TRect(border.Left, border.Bottom, border.Right, bounds.Bottom), color);
            FillRectSolid(ACanvas, TRect(border.Right, bounds.Top, bounds.Right, bounds.Bottom), color);
        }
    } else if (ADrawBackground) {
        FillRectSolid(ACanvas, border, color);
    }
}

void DrawNativeFrame(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, bool ADrawBackground,
                     Integer AComboDrawMode) {
    TqxContainerViewInfo* info = AViewInfo->PaintContainerInfo();
    if (AViewInfo->PaintIsInplace() || AViewInfo->PaintBorderStyle() == ebsNone) {
        FillRectSolid(ACanvas, info->Bounds, info->BackgroundColor);
        return;
    }
    const TRect F = info->Bounds;
    TRect C = F;
    const HDC dc = ACanvas->GetHandle();
    {
        const int saved = SaveDC(dc);
        TScopeExit restore([&] { RestoreDC(dc, saved); });
        HTHEME theme = CachedThemeHandle(totEdit);
        switch (AComboDrawMode) {
        case 0:
            if (theme) qd::GetThemeBackgroundContentRectByRef(theme, dc, kThemePart, info->NativeState, F, C);
            break;
        case 1:
            C = Shrunk(F, 3);
            C.Right = info->ClientRect.Right - 1;
            break;
        default: C = info->ClientRect; break;
        }
        ACanvas->ExcludeClipRect(C);
        if (theme) qd::DrawThemeBackgroundByRef(theme, dc, kThemePart, info->NativeState, F);
    }
    if (ADrawBackground)
        FillRectSolid(ACanvas, C, info->BackgroundColor);
    else if (AComboDrawMode != 2)
        FillRectAround(ACanvas, C, info->BorderRect, GetSolidBrush(info->BackgroundColor));
}

}  // namespace

void DrawEditBackgroundAndButtons(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, bool ADrawBackground,
                                  Integer AComboDrawMode) {
    TqxContainerViewInfo* info = AViewInfo->PaintContainerInfo();
    const Integer count = AViewInfo->PaintButtonCount();
    const HDC dc = ACanvas->GetHandle();
    {
        // The frame and background stay off the buttons, unless the theme's button lets them show through.
        int saved = 0;
        TScopeExit restore([&] {
            if (saved) RestoreDC(dc, saved);
        });
        if (count > 0 && !AViewInfo->PaintButton(0)->Data.BackgroundPartiallyTransparent) {
            saved = SaveDC(dc);
            for (Integer i = 0; i < count; ++i) ACanvas->ExcludeClipRect(AViewInfo->PaintButton(i)->VisibleBounds);
        }
        if (!AViewInfo->DoInplaceCustomDraw(ACanvas)) {
            if (info->NativeStyle)
                DrawNativeFrame(ACanvas, AViewInfo, ADrawBackground, AComboDrawMode);
            else
                DrawFrameByBorderStyle(ACanvas, AViewInfo, ADrawBackground);
        }
    }
    const TRect& border = info->BorderRect;
    for (Integer i = 0; i < count; ++i) {
        TqxEditButtonViewInfo* button = AViewInfo->PaintButton(i);
        button->Data.BackgroundColor = info->BackgroundColor;
        if (button->VisibleBounds.IsEmpty()) continue;
        const TRect& b = button->Bounds;
        if (b.Left < border.Left || b.Top < border.Top || b.Right > border.Right || b.Bottom > border.Bottom) {
            // A button cut by a narrow editor paints only its visible part.
            TqxRegion* saved = ACanvas->GetClipRegion(true);
            TScopeExit restore([&] { ACanvas->SetClipRegion(saved, rcmSet, true, true); });
            ACanvas->IntersectClipRect(button->VisibleBounds);
            AViewInfo->DrawButton(ACanvas, i);
        } else {
            AViewInfo->DrawButton(ACanvas, i);
        }
    }
}

TColor EditButtonFaceColor(const TqxEditButtonViewInfo* AButtonViewInfo) {
    return AButtonViewInfo->Data.Transparent ? AButtonViewInfo->Data.BackgroundColor : clBtnFace;
}

void DrawEditButtonDefault(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex) {
    TqxEditButtonViewInfo* button = AViewInfo->PaintButton(AButtonVisibleIndex);
    TqxEditButtonStyle style = button->Data.Style;
    if (button->Data.NativePart == 0 && IsPressedOrHot(button->Data.State) && style == btsSimple) style = btsFlat;
    AViewInfo->DrawButtonBorder(ACanvas, AButtonVisibleIndex, style, button->Bounds);
}

void DrawEditButton(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex,
                    TqxEditButtonStyle AStyle, const TRect& R) {
    TqxEditButtonViewInfo* button = AViewInfo->PaintButton(AButtonVisibleIndex);
    const TqxEditButtonViewInfoData& data = button->Data;
    if (data.NativeState != 0) {
        const HDC dc = ACanvas->GetHandle();
        if (data.ComboBoxStyle) {
            if (HTHEME theme = CachedThemeHandle(totComboBox))
                qd::DrawThemeBackgroundByRef(theme, dc, kThemePart, data.NativeState, button->Bounds);
            return;
        }
        TRect content = button->Bounds;
        if (HTHEME theme = CachedThemeHandle(totButton)) {
            qd::DrawThemeBackgroundByRef(theme, dc, kThemePart, data.NativeState, button->Bounds);
            qd::GetThemeBackgroundContentRectByRef(theme, dc, kThemePart, data.NativeState, button->Bounds, content);
        }
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, content, content, clBtnText, TColor(0));
        return;
    }
    TRect r = R;
    const TColor face = EditButtonFaceColor(button);
    const bool pressed = data.State == ebsPressed;
    switch (AStyle) {
    case bts3D:
        if (pressed) {
            ACanvas->FrameRect(r, clBtnShadow);
            r = Shrunk(r, 1);
            ACanvas->FrameRect(r, face);
        } else {
            ACanvas->DrawComplexFrame(r, cl3DLight, cl3DDkShadow, qxBordersAll, 1);
            r = Shrunk(r, 1);
            ACanvas->DrawComplexFrame(r, clBtnHighlight, clBtnShadow, qxBordersAll, 1);
        }
        r = Shrunk(r, 1);
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, clBtnText, face);
        break;
    case btsFlat:
        DrawRectSides(ACanvas, r, TqxBorders{bLeft}, face);
        if (pressed)
            ACanvas->DrawComplexFrame(r, clBtnShadow, clBtnHighlight, qxBordersAll, 1);
        else
            ACanvas->DrawComplexFrame(r, clBtnHighlight, clBtnShadow, qxBordersAll, 1);
        r = Shrunk(r, 1);
        DrawRectSides(ACanvas, r, TqxBorders{bRight}, face);
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, clBtnText, face);
        break;
    case btsSimple:
        ACanvas->FrameRect(r, data.BackgroundColor, 1);
        r = Shrunk(r, 1);
        DrawRectSides(ACanvas, r, TqxBorders{bLeft, bRight}, face);
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, clBtnText, face);
        break;
    case btsHotFlat: {
        TColor K;
        switch (data.State) {
        case ebsPressed: K = clBtnText; break;
        case ebsHot: K = clBtnShadow; break;
        default: K = clBtnFace; break;
        }
        if (data.Transparent) K = data.BackgroundColor;
        if (data.LeftAlignment ? data.Rightmost : data.Leftmost) {
            ACanvas->FrameRect(r, clBtnShadow, 1);
            r = Shrunk(r, 1);
        } else if (data.LeftAlignment) {
            DrawRectSides(ACanvas, r, TqxBorders{bLeft, bTop, bBottom}, clBtnShadow);
            DrawRectSides(ACanvas, r, TqxBorders{bRight}, K);
        } else {
            DrawRectSides(ACanvas, r, TqxBorders{bTop, bRight, bBottom}, clBtnShadow);
            DrawRectSides(ACanvas, r, TqxBorders{bLeft}, K);
        }
        DrawRectSides(ACanvas, r, TqxBorders{bLeft, bRight}, K);
        TColor T = clBtnText;
        if (IsPressedOrHot(data.State)) T = data.Transparent && data.State == ebsHot ? clBtnShadow : clWindow;
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, T, K);
        break;
    }
    case btsUltraFlat:
    case btsOffice11: {
        const bool office = AStyle == btsOffice11;
        TColor K;
        if (data.Transparent)
            K = data.BackgroundColor;
        else if (data.State == ebsDisabled)
            K = clBtnFace;
        else if (data.State == ebsNormal)
            K = office ? Office11FaceColor() : clBtnFace;
        else
            K = GetEditButtonHighlightColor(pressed, office);
        const TColor H = GetEditBorderHighlightColor(office);
        TRect A;
        const bool quiet = data.State == ebsDisabled || data.State == ebsNormal;
        if (quiet || (data.IsInplace && (AViewInfo->PaintDrawingFlags() & 4) == 0)) {
            ACanvas->FrameRect(r, quiet ? data.BackgroundColor : H, 1);
            r = Shrunk(r, 1);
            A = r;
            qxRectContent(r, TRect(1, 0, 1, 0));
        } else {
            A = r;
            const TRect& border = AViewInfo->PaintContainerInfo()->BorderRect;
            if (data.LeftAlignment) {
                if (!data.Leftmost) {
                    DrawRectSides(ACanvas, r, TqxBorders{bLeft}, H);
                    ++A.Left;
                } else {
                    ++r.Left;
                }
                if (r.Right != border.Right) {
                    DrawRectSides(ACanvas, r, TqxBorders{bRight}, H);
                    --A.Right;
                } else {
                    --r.Right;
                }
            } else {
                if (!data.Rightmost) {
                    DrawRectSides(ACanvas, r, TqxBorders{bRight}, H);
                    --A.Right;
                } else {
                    --r.Right;
                }
                if (r.Left != border.Left) {
                    DrawRectSides(ACanvas, r, TqxBorders{bLeft}, H);
                    ++A.Left;
                } else {
                    ++r.Left;
                }
            }
            r = Shrunk(r, 1);
        }
        AViewInfo->DrawButtonContent(ACanvas, AButtonVisibleIndex, A, r, clBtnText, K);
        break;
    }
    default: break;
    }
}

void DrawEditButtonContent(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex,
                           const TRect& R, const TRect& AContentRect, TColor AContentColor, TColor ABackgroundColor) {
    if (R.IsEmpty()) return;
    TqxEditButtonViewInfo* button = AViewInfo->PaintButton(AButtonVisibleIndex);
    const TqxEditButtonViewInfoData& data = button->Data;
    const bool native = data.NativeState != 0;
    const bool pressed = data.State == ebsPressed;
    const bool enabled = data.State != ebsDisabled;
    const bool glyphDrawn = data.Kind == bkGlyph && IsBitmapDrawable(button->Glyph);
    if (!native && !glyphDrawn) AViewInfo->DrawButtonBackground(ACanvas, AButtonVisibleIndex, ABackgroundColor, R);
    switch (data.Kind) {
    case bkEllipsis: {
        const Integer S = AContentRect.Width() > 11 ? 2 : 1;
        const TPoint P = CenterWithPressedShift(AContentRect, TSize(3 * S + 4, S), pressed);
        if (enabled) {
            DrawEditEllipsisDots(ACanvas, P.X, P.Y, S, AContentColor);
        } else {
            DrawEditEllipsisDots(ACanvas, P.X + 1, P.Y + 1, S, clBtnHighlight);
            DrawEditEllipsisDots(ACanvas, P.X, P.Y, S, clBtnShadow);
        }
        break;
    }
    case bkDown: {
        TRect A = AContentRect;
        WidenToward(A.Left, A.Right, button->Bounds.Width() - AContentRect.Width(), pressed, true);
        if (pressed) {
            ++A.Top;
            ++A.Bottom;
        }
        if (data.IsInplace)
            WidenToward(A.Top, A.Bottom, button->Bounds.Height() - AContentRect.Height(), pressed, false);
        const TqxCustomLookAndFeelPainter* painter =
            TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>().ClassOps();
        if (enabled) {
            painter->DrawArrow(ACanvas, A, adDown, AContentColor);
        } else {
            TRect shifted = A;
            OffsetRect(shifted.AsRect(), 1, 1);
            painter->DrawArrow(ACanvas, shifted, adDown, clBtnHighlight);
            painter->DrawArrow(ACanvas, A, adDown, clBtnShadow);
        }
        break;
    }
    case bkGlyph: {
        if (!glyphDrawn) break;
        TBitmap* glyph = button->Glyph;
        const TSize size(std::min<Integer>(glyph->Width(), AContentRect.Width()),
                         std::min<Integer>(glyph->Height(), AContentRect.Height()));
        const TPoint P = CenterWithPressedShift(AContentRect, size, pressed);
        const TRect area(P.X, P.Y, std::min<Integer>(P.X + glyph->Width(), AContentRect.Right),
                         std::min<Integer>(P.Y + glyph->Height(), AContentRect.Bottom));
        if (native) {
            if (area.IsEmpty()) break;
            TBitmap background;
            background.SetSize(area.Width(), area.Height());
            if (HTHEME theme = CachedThemeHandle(totButton)) {
                TRect themed = button->Bounds;
                OffsetRect(themed.AsRect(), -area.Left, -area.Top);
                qd::DrawThemeBackgroundClipped(theme, background.Canvas()->Handle(), kThemePart, data.NativeState,
                                               themed, TRect(0, 0, area.Width(), area.Height()));
            }
            DrawGlyphBitmap(ACanvas, P.X, P.Y, glyph, enabled, clNone, &background);
        } else {
            // Background and glyph are composed off screen and reach the canvas in one copy.
            TBitmap composed;
            composed.SetSize(R.Width(), R.Height());
            TqxCanvas canvas(composed.Canvas());
            canvas.SetWindowOrg(TPoint(R.Left, R.Top));
            AViewInfo->DrawButtonBackground(&canvas, AButtonVisibleIndex, ABackgroundColor, R);
            canvas.SetWindowOrg(TPoint(0, 0));
            DrawGlyphBitmap(&canvas, P.X - R.Left, P.Y - R.Top, glyph, enabled, clNone);
            ACanvas->Draw(R.Left, R.Top, &composed);
        }
        break;
    }
    case bkText: {
        TBrush* brush = ACanvas->GetBrush();
        brush->SetStyle(bsClear);
        TScopeExit solid([brush] { brush->SetStyle(bsSolid); });
        if (TFont* font = AViewInfo->PaintFont()) ACanvas->SetFont(font);
        TFont* font = ACanvas->GetFont();
        TRect T = AContentRect;
        qxRectContent(T, data.IsInplace ? TRect(1, 0, 1, 0) : TRect(1, 1, 1, 1));
        constexpr Integer kFlags = qxAlignHCenter | qxAlignVCenter | qxSingleLine | qxShowPrefix | qxShowEndEllipsis;
        if (!enabled) {
            TRect shifted = T;
            OffsetRect(shifted.AsRect(), 1, 1);
            font->SetColor(clBtnHighlight);
            ACanvas->DrawText(data.Caption, shifted, kFlags);
            font->SetColor(clBtnShadow);
            ACanvas->DrawText(data.Caption, T, kFlags);
            break;
        }
        if (data.Style == btsHotFlat && IsPressedOrHot(data.State))
            font->SetColor(AContentColor);
        else
            font->SetColor(data.TextColor == clDefault ? AViewInfo->PaintTextColor() : data.TextColor);
        if (pressed) OffsetRect(T.AsRect(), 1, 1);
        ACanvas->DrawText(data.Caption, T, kFlags);
        break;
    }
    default: break;
    }
}

Integer CalcEditButtonWidth(TqxCanvas* ACanvas, TqxEditButtonViewInfo* AButtonViewInfo) {
    TqxEditButtonViewInfoData& data = AButtonViewInfo->Data;
    const TqdThemeClass themeClass = data.ComboBoxStyle ? totComboBox : totButton;
    if (data.NativeStyle && !NativeStyleThemeUsable(themeClass)) data.NativeStyle = false;
    Integer margin = 4;
    if (data.NativeStyle) {
        const TRect margins = ThemeContentMargins(themeClass, ACanvas ? ACanvas->GetHandle() : nullptr);
        margin = margins.Left + margins.Right;
    }
    if (AButtonViewInfo->Width > 0) return std::max(AButtonViewInfo->Width, margin);
    const Integer scrollBarHeight = GetSystemMetrics(SM_CYHSCROLL);
    if (data.Kind == bkGlyph && IsBitmapDrawable(AButtonViewInfo->Glyph))
        return AButtonViewInfo->Glyph->Width() + margin;
    if (data.Kind == bkText) return std::max(scrollBarHeight, margin + ACanvas->TextWidth(data.VisibleCaption) + 3);
    return scrollBarHeight;
}

void CalcEditButtonNativeInfo(TqxEditButtonViewInfo* AButtonViewInfo) {
    TqxEditButtonViewInfoData& data = AButtonViewInfo->Data;
    HTHEME theme = nullptr;
    if (data.NativeStyle) theme = CachedThemeHandle(data.ComboBoxStyle ? totComboBox : totButton);
    data.NativePart = theme ? kThemePart : 0;
    if (data.NativePart == 0) {
        data.BackgroundPartiallyTransparent = false;
        data.NativeState = 0;
        return;
    }
    data.BackgroundPartiallyTransparent =
        qd::IsThemeBackgroundPartiallyTransparent(theme, data.NativePart, data.NativeState) != FALSE;
    static constexpr Integer kNativeStates[] = {4, 1, 3, 2};  // by disabled, normal, pressed, hot
    data.NativeState = kNativeStates[std::min<Integer>(data.State, ebsHot)];
}

Integer EditButtonContentVertMargin(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo) {
    if (AViewInfo->PaintContainerInfo()->NativeStyle) {
        const TRect margins = ThemeContentMargins(totButton, ACanvas ? ACanvas->GetHandle() : nullptr);
        return margins.Top + margins.Bottom;
    }
    if (AViewInfo->PaintButtonCount() == 0) return 0;
    switch (AViewInfo->PaintButton(0)->Data.Style) {
    case btsDefault: return 0;
    case bts3D: return 4;
    default: return 2;
    }
}
