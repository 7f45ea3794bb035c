// TqxCanvas, TqxScreenCanvas, TqxRegion and the painters' colour routines.
#include "controls/foundation/canvas.h"

#include <algorithm>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"

// Wraps GDI regions and drawing for the painters, and mixes the colours they use. TqxCanvas draws
// through the canvas it holds and calls GDI directly on its handle where that canvas has no
// matching operation. Frames, focus rectangles, inversion and text put back the brush, font or
// copy mode they change through scope guards, so an early exit restores them too. Text flags are
// translated in one place and shared by measuring and drawing. Clip regions are converted between
// the canvas's coordinates and those of the device on their way in and out.
QV_DEFINE_CLASS(TqxRegion) {}

QV_DEFINE_CLASS(TqxCanvas) {}

QV_DEFINE_CLASS(TScreenCanvas) {}

QV_DEFINE_CLASS(TqxScreenCanvas) {}

// ---------------------------------------------------------------- TqxRegion

namespace {

// Indexed directly by TqxRegionCombineMode, so the entries must stay in the order of that
// enumeration.
constexpr int kCombineModes[] = {RGN_COPY, RGN_OR, RGN_DIFF, RGN_AND};

// Floor division, so that tiles stay on whole multiples left of the origin too.
Integer FloorDiv(Integer a, Integer b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

// Starts with a real but empty region, because CombineRgn and GetClipRgn need an existing region
// to write into.
TqxRegion::TqxRegion() : handle_(CreateRectRgn(0, 0, 0, 0)) {}

// Works on the given handle itself; no copy is made.
TqxRegion::TqxRegion(HRGN AHandle) : handle_(AHandle) {}

TqxRegion::TqxRegion(const TRect& R) : handle_(CreateRectRgnIndirect(R.AsRect())) {}

TqxRegion::TqxRegion(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
    : TqxRegion(Rect(ALeft, ATop, ARight, ABottom)) {}

void TqxRegion::Combine(TqxRegion* ARegion, TqxRegionCombineMode AOperation, bool ADestroyRegion) {
    // With ADestroyRegion set this object takes over ARegion and deletes it on return, after the
    // combination has read it. A region combined with itself is never deleted.
    std::unique_ptr<TqxRegion> destroyed(ADestroyRegion && ARegion != this ? ARegion : nullptr);
    // RGN_COPY takes its first source. The general call below has this region in that place and
    // would copy it onto itself, so setting needs a call of its own.
    if (AOperation == rcmSet)
        CombineRgn(handle_, ARegion->Handle(), nullptr, RGN_COPY);
    else
        CombineRgn(handle_, handle_, ARegion->Handle(), kCombineModes[AOperation]);
}

void TqxRegion::Offset(Integer DX, Integer DY) { OffsetRgn(handle_, DX, DY); }

// The right and bottom edges lie outside: in a region from 0 to 10, X = 9 is inside and X = 10 is
// not.
bool TqxRegion::PtInRegionXY(Integer X, Integer Y) const { return ::PtInRegion(handle_, X, Y) != FALSE; }

bool TqxRegion::IsEmpty() const {
    RECT box;
    return GetRgnBox(handle_, &box) == NULLREGION;
}

TRect TqxRegion::BoundsRect() const {
    TRect box;
    GetRgnBox(handle_, box.AsRect());
    return box;
}

// ---------------------------------------------------------------- text flags

UINT TextFlagsToDrawTextFlags(Integer AFlags) {
    // Ampersands are drawn as they are unless qxShowPrefix takes this flag away again below.
    UINT result = DT_NOPREFIX;
    // DT_LEFT and DT_TOP are zero, so these two flags add no bits; left and top are what remains
    // when no other alignment is set.
    if (AFlags & qxAlignLeft) result |= DT_LEFT;
    if (AFlags & qxAlignRight) result |= DT_RIGHT;
    if (AFlags & qxAlignHCenter) result |= DT_CENTER;
    if (AFlags & qxAlignTop) result |= DT_TOP;
    if (AFlags & qxAlignBottom) result |= DT_BOTTOM;
    if (AFlags & qxAlignVCenter) result |= DT_VCENTER;
    if (AFlags & qxSingleLine) result |= DT_SINGLELINE;
    if (AFlags & qxDontClip) result |= DT_NOCLIP;
    if (AFlags & qxExpandTabs) result |= DT_EXPANDTABS;
    if (AFlags & qxShowPrefix) result &= ~static_cast<UINT>(DT_NOPREFIX);
    if (AFlags & qxWordBreak) {
        result |= DT_WORDBREAK;
        // Together with word breaking, DT_EDITCONTROL also breaks a single word that is wider than
        // the line.
        if (!(AFlags & qxDontBreakChars)) result |= DT_EDITCONTROL;
    }
    if (AFlags & qxShowEndEllipsis) result |= DT_END_ELLIPSIS;
    // With DT_CALCRECT the text is only measured and nothing is painted.
    if (AFlags & qxDontPrint) result |= DT_CALCRECT;
    if (AFlags & qxShowPathEllipsis) result |= DT_PATH_ELLIPSIS;
    return result;
}

// ---------------------------------------------------------------- TqxCanvas

TPoint TqxCanvas::GetWindowOrg() const {
    TPoint p;
    GetWindowOrgEx(canvas_->BareHandle(), p.AsPoint());
    return p;
}

void TqxCanvas::SetWindowOrg(const TPoint& P) { SetWindowOrgEx(GetHandle(), P.X, P.Y, nullptr); }

TPoint TqxCanvas::GetViewportOrg() const {
    TPoint p;
    GetViewportOrgEx(canvas_->BareHandle(), p.AsPoint());
    return p;
}

// Gives the device position of the canvas's point (0, 0). With a viewport origin of (10, 20) and a
// window origin of (3, 5) the result is (7, 15).
TPoint TqxCanvas::GetDCOrigin() const {
    const TPoint viewport = GetViewportOrg();
    const TPoint window = GetWindowOrg();
    return TPoint(viewport.X - window.X, viewport.Y - window.Y);
}

// Leaves the brush alone when the colour is already right, so restoring an unchanged colour costs
// nothing.
void TqxCanvas::SetBrushColor(TColor AColor) {
    if (GetBrush()->Color() != AColor) GetBrush()->SetColor(AColor);
}

// Measures the text as one line, since GetTextExtentPoint32W does not act on line breaks. Empty
// text is zero in both directions and does not touch the device context; a failed call also leaves
// zero.
void TqxCanvas::TextExtent(const String& AText, TSize& ASize) {
    if (AText.empty()) {
        ASize = TSize(0, 0);
        return;
    }
    SIZE size{};
    GetTextExtentPoint32W(GetHandle(), AText.c_str(), static_cast<int>(AText.size()), &size);
    ASize = TSize(size.cx, size.cy);
}

TSize TqxCanvas::TextExtent(const String& AText) {
    TSize size;
    TextExtent(AText, size);
    return size;
}

// The font stays set on the canvas afterwards; callers that need their old font must put it back.
Integer TqxCanvas::FontHeight(TFont* AFont) {
    SetFont(AFont);
    return TextHeight(L"Qq");
}

// On entry R is the box to place the text in, on return the rectangle the text takes up in that
// box. The text is measured first and its rectangle then shifted: 40 pixels of text centred in a
// box of 100 move right by 30.
void TqxCanvas::CalculateTextRect(const String& AText, TRect& R, Integer AFlags) {
    // Measuring overwrites R, so the size of the box is kept here for the shifts below.
    const Integer width = R.Width();
    const Integer height = R.Height();
    UINT flags = TextFlagsToDrawTextFlags(AFlags);
    const UINT placement = flags;
    // The placement below is ours: the context measures at the top left (some
    // platforms move a bottom-aligned single line while measuring).
    flags = (flags | DT_CALCRECT) & ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM);
    ::DrawTextW(GetHandle(), AText.c_str(), static_cast<int>(AText.size()), R.AsRect(), flags);
    if (placement & DT_CENTER)
        OffsetRect(R.AsRect(), (width - R.Width()) / 2, 0);
    else if (placement & DT_RIGHT)
        OffsetRect(R.AsRect(), width - R.Width(), 0);
    // Text taller than the box gives a negative shift and rises above its top: 30 pixels of text
    // in a box of 20 move up by 10 when bottom-aligned and by 5 when centred.
    if (placement & DT_VCENTER)
        OffsetRect(R.AsRect(), 0, (height - R.Height()) / 2);
    else if (placement & DT_BOTTOM)
        OffsetRect(R.AsRect(), 0, height - R.Height());
}

// Moves only R.Top; the bottom edge stays. With a box from 0 to 100 and text 30 high, bottom
// alignment gives a top of 70, or 69 when disabled, and centring gives 35.
void TqxCanvas::AlignMultiLineTextVertically(const String& AText, TRect& R, Integer AFlags, bool AEnabled) {
    const Integer d = AEnabled ? 0 : 1;
    // Both copies of disabled text are drawn one pixel narrower than R, so the lines must be
    // measured at that width to wrap in the same places.
    TRect measured(0, 0, R.Width() - d, 0);
    CalculateTextRect(AText, measured,
                      qxAlignTop | qxAlignLeft | (AFlags & (qxWordBreak | qxShowPrefix | qxDontBreakChars)));
    const Integer height = measured.Height();
    if (AFlags & qxAlignBottom)
        R.Top = R.Bottom - height - d;
    else
        R.Top = (R.Top + R.Bottom - height) / 2;
}

// R is a copy, so the placement below can change it freely. Plain single-line text is positioned
// here and written with ExtTextOutW; several lines, prefixes and ellipses need DrawTextW.
void TqxCanvas::DrawText(const String& AText, TRect R, Integer AFlags, bool AEnabled) {
    if (AText.empty()) return;
    const bool drawTextRoad =
        !(AFlags & qxSingleLine) || (AFlags & (qxShowPrefix | qxShowEndEllipsis | qxShowPathEllipsis));
    const TSize size = TextExtent(AText);
    // Text that is smaller than the box both ways cannot be cut, so clipping is dropped. An exact
    // fit keeps it.
    if (size.cx < R.Width() && size.cy < R.Height()) AFlags |= qxDontClip;
    const Integer d = AEnabled ? 0 : 1;

    if (drawTextRoad) {
        // DrawTextW honours vertical centring and bottom alignment only for single lines, so the
        // top of multi-line text is worked out beforehand.
        if (!(AFlags & qxSingleLine) && (AFlags & (qxAlignBottom | qxAlignVCenter)))
            AlignMultiLineTextVertically(AText, R, AFlags, AEnabled);
    } else {
        const Integer horizontal = AFlags & (qxAlignLeft | qxAlignRight | qxAlignHCenter);
        const Integer vertical = AFlags & (qxAlignTop | qxAlignBottom | qxAlignVCenter);
        // Text as wide as the box or wider keeps R.Left and so shows its beginning. For a box from
        // 10 to 110 and text 40 wide, right alignment starts at 70, or 69 when disabled to leave
        // room for the second copy, and centring starts at 40.
        if (size.cx < R.Width()) {
            if (horizontal == qxAlignRight)
                R.Left = R.Right - size.cx - d;
            else if (horizontal == qxAlignHCenter)
                R.Left = (R.Left + R.Right - size.cx) / 2;
        }
        if (size.cy < R.Height()) {
            if (vertical == qxAlignBottom)
                R.Top = R.Bottom - size.cy - d;
            else if (vertical == qxAlignVCenter)
                R.Top = (R.Top + R.Bottom - size.cy) / 2;
        }
    }

    UINT drawTextFlags = TextFlagsToDrawTextFlags(AFlags);
    // Multi-line text was placed vertically above; the platform must not move it again.
    if (!(AFlags & qxSingleLine)) drawTextFlags &= ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM);
    // Takes the rectangle by value, so nothing the platform writes into it reaches the next copy.
    auto draw = [&](TRect area) {
        HDC dc = GetHandle();
        if (drawTextRoad)
            ::DrawTextW(dc, AText.c_str(), static_cast<int>(AText.size()), area.AsRect(), drawTextFlags);
        else
            ExtTextOutW(dc, area.Left, area.Top, (AFlags & qxDontClip) ? 0 : ETO_CLIPPED, area.AsRect(), AText.c_str(),
                        static_cast<UINT>(AText.size()), nullptr);
    };

    TFont* font = GetFont();
    TBrush* brush = GetBrush();
    const TColor fontColor = font->Color();
    const TBrushStyle brushStyle = brush->Style();
    TScopeExit restore([&] {
        if (brush->Style() != brushStyle) brush->SetStyle(brushStyle);
        font->SetColor(fontColor);
    });
    // Disabled text is drawn twice: a highlight copy one pixel right and down, then a shadow copy
    // over it.
    if (!AEnabled) {
        // A clear brush keeps the background of the second copy from wiping out the first.
        brush->SetStyle(bsClear);
        font->SetColor(clBtnHighlight);
        draw(TRect(R.Left + 1, R.Top + 1, R.Right, R.Bottom));
        // The highlight copy's rectangle moved back by one: right and bottom end
        // one pixel further in than the caller's.
        R.Right -= 1;
        R.Bottom -= 1;
        font->SetColor(clBtnShadow);
    }
    draw(R);
}

// Without a usable bitmap R is filled with the current brush. Otherwise the bitmap is tiled from
// the canvas's origin, not from R, so neighbouring fills join without a seam.
void TqxCanvas::FillRect(const TRect& R, TBitmap* ABitmap) {
    if (R.IsEmpty()) return;
    if (!ABitmap || ABitmap->Empty()) {
        canvas_->FillRect(R);
        return;
    }
    const Integer w = ABitmap->Width();
    const Integer h = ABitmap->Height();
    // For a bitmap 8 wide and R from -3 to 16 this gives columns -1 to 1. Right is exclusive, so
    // one is subtracted from it; without that an empty column 2 would follow.
    const Integer firstColumn = FloorDiv(R.Left, w);
    const Integer lastColumn = FloorDiv(R.Right - 1, w);
    const Integer firstRow = FloorDiv(R.Top, h);
    const Integer lastRow = FloorDiv(R.Bottom - 1, h);
    for (Integer j = firstRow; j <= lastRow; ++j)
        for (Integer i = firstColumn; i <= lastColumn; ++i) {
            TRect tile = Bounds(i * w, j * h, w, h);
            // Only the part of the tile inside R is copied. In the example above column -1 covers
            // -8 to 0, the part is -3 to 0, and the shift by 8 makes it 5 to 8 in the bitmap.
            TRect part(std::max(tile.Left, R.Left), std::max(tile.Top, R.Top), std::min(tile.Right, R.Right),
                       std::min(tile.Bottom, R.Bottom));
            TRect source = part;
            OffsetRect(source.AsRect(), -i * w, -j * h);
            canvas_->CopyRect(part, ABitmap->Canvas(), source);
        }
}

// Draws the frame first, then fills what is left inside it. The brush keeps the fill colour
// afterwards, unlike in FrameRect.
void TqxCanvas::FillRectByParams(TRect R, const TqxPaintParams& AParams, TqxBorders ABorders, TColor ABorderColor,
                                 Integer ALineWidth) {
    FrameRect(R, ABorderColor, ALineWidth, ABorders);
    // Only sides that have a border are moved in, so the fill reaches the edge of R where no line
    // was drawn.
    if (ABorders.Contains(bLeft)) R.Left += ALineWidth;
    if (ABorders.Contains(bTop)) R.Top += ALineWidth;
    if (ABorders.Contains(bRight)) R.Right -= ALineWidth;
    if (ABorders.Contains(bBottom)) R.Bottom -= ALineWidth;
    SetBrushColor(AParams.Color);
    FillRect(R, AParams.Bitmap);
}

void TqxCanvas::FrameRect(const TRect& R, TColor AColor, Integer ALineWidth, TqxBorders ABorders) {
    if (R.IsEmpty()) return;
    const TColor brushColor = GetBrush()->Color();
    TScopeExit restore([&] { SetBrushColor(brushColor); });
    // clDefault means that the lines take the brush's current colour.
    if (AColor != clDefault) SetBrushColor(AColor);
    // Each strip is limited to R: a line width of 5 in a rectangle 3 wide paints 3 pixels.
    if (ABorders.Contains(bLeft))
        canvas_->FillRect(TRect(R.Left, R.Top, std::min(R.Left + ALineWidth, R.Right), R.Bottom));
    if (ABorders.Contains(bRight))
        canvas_->FillRect(TRect(std::max(R.Right - ALineWidth, R.Left), R.Top, R.Right, R.Bottom));
    if (ABorders.Contains(bTop))
        canvas_->FillRect(TRect(R.Left, R.Top, R.Right, std::min(R.Top + ALineWidth, R.Bottom)));
    if (ABorders.Contains(bBottom))
        canvas_->FillRect(TRect(R.Left, std::max(R.Bottom - ALineWidth, R.Top), R.Right, R.Bottom));
}

// The right and bottom strips come last, so the top right and bottom left corners take their
// colour. The strips are not limited to R, which must be at least ALineWidth wide and high.
void TqxCanvas::DrawComplexFrame(const TRect& R, TColor ALeftTopColor, TColor ARightBottomColor, TqxBorders ABorders,
                                 Integer ALineWidth) {
    const TColor brushColor = GetBrush()->Color();
    TScopeExit restore([&] { SetBrushColor(brushColor); });
    auto strip = [&](TColor color, const TRect& part) {
        SetBrushColor(color);
        FillRect(part);
    };
    if (ABorders.Contains(bLeft)) strip(ALeftTopColor, TRect(R.Left, R.Top, R.Left + ALineWidth, R.Bottom));
    if (ABorders.Contains(bTop)) strip(ALeftTopColor, TRect(R.Left, R.Top, R.Right, R.Top + ALineWidth));
    if (ABorders.Contains(bRight)) strip(ARightBottomColor, TRect(R.Right - ALineWidth, R.Top, R.Right, R.Bottom));
    if (ABorders.Contains(bBottom)) strip(ARightBottomColor, TRect(R.Left, R.Bottom - ALineWidth, R.Right, R.Bottom));
}

// Draws one ring, one pixel wide, of a three-dimensional edge. A full edge takes two calls, with
// AOuter true for R and false for R made smaller by one pixel on each side.
void TqxCanvas::DrawEdge(const TRect& R, bool ASunken, bool AOuter, TqxBorders ABorders) {
    TColor leftTop, rightBottom;
    if (ASunken) {
        leftTop = AOuter ? clBtnShadow : cl3DDkShadow;
        rightBottom = AOuter ? clBtnHighlight : cl3DLight;
    } else {
        leftTop = AOuter ? cl3DLight : clBtnHighlight;
        rightBottom = AOuter ? cl3DDkShadow : clBtnShadow;
    }
    DrawComplexFrame(R, leftTop, rightBottom, ABorders, 1);
}

void TqxCanvas::DrawFocusRect(const TRect& R) {
    const TColor brushColor = GetBrush()->Color();
    const TColor fontColor = GetFont()->Color();
    TScopeExit restore([&] {
        SetBrushColor(brushColor);
        GetFont()->SetColor(fontColor);
    });
    // The platform draws the focus rectangle by exclusive or. Fixed white and black keep its
    // pattern independent of the canvas's colours, and they must be set before the handle is
    // fetched.
    SetBrushColor(clWhite);
    GetFont()->SetColor(clBlack);
    ::DrawFocusRect(GetHandle(), R.AsRect());
}

// Copies the rectangle onto itself with an operation that only inverts the target, so a second
// call brings the old picture back.
void TqxCanvas::InvertRect(const TRect& R) {
    const TCopyMode mode = canvas_->CopyMode();
    // If the canvas was already inverting, it goes back to plain copying instead, so later copies
    // do not invert.
    TScopeExit restore([&] { canvas_->SetCopyMode(mode == cmDstInvert ? cmSrcCopy : mode); });
    canvas_->SetCopyMode(cmDstInvert);
    canvas_->CopyRect(R, canvas_, R);
}

// Turns the bitmap in place: angle 1 is a quarter turn to the left, 2 a quarter turn to the right,
// 3 a half turn, and other values do not turn it. The mirror is applied after the turn.
void TqxCanvas::RotateBitmap(TBitmap* ABitmap, Integer AAngle, bool AMirror) {
    if (!ABitmap || ABitmap->Empty() || (AAngle == 0 && !AMirror)) return;
    const Integer w = ABitmap->Width();
    const Integer h = ABitmap->Height();
    // The pixels as a top-down 32-bit image.
    TBitmap source;
    source.SetPixelFormat(pf32bit);
    source.SetSize(w, h);
    source.Canvas()->CopyRect(Rect(0, 0, w, h), ABitmap->Canvas(), Rect(0, 0, w, h));
    const bool quarter = AAngle == 1 || AAngle == 2;
    const Integer newW = quarter ? h : w;
    const Integer newH = quarter ? w : h;
    TBitmap turned;
    turned.SetPixelFormat(pf32bit);
    turned.SetSize(newW, newH);
    for (Integer y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint32_t*>(source.ScanLine(y));
        for (Integer x = 0; x < w; ++x) {
            Integer tx, ty;
            switch (AAngle) {
            // For a bitmap 3 wide and 2 high the top right pixel (2, 0) goes to (0, 0), the top
            // left of the new one, which is 2 wide and 3 high.
            case 1:
                tx = y;
                ty = w - 1 - x;
                break;
            case 2:
                tx = h - 1 - y;
                ty = x;
                break;
            case 3:
                tx = w - 1 - x;
                ty = h - 1 - y;
                break;
            default:
                tx = x;
                ty = y;
                break;
            }
            // Angle 0 turns nothing; the mirror flips top to bottom.
            if (AMirror) ty = newH - 1 - ty;
            // One array element is one pixel only because both images were set to 32 bits above.
            static_cast<uint32_t*>(turned.ScanLine(ty))[tx] = row[x];
        }
    }
    // A quarter turn swaps width and height. The whole picture is written below, so the old one is
    // dropped rather than resized.
    if (quarter) {
        ABitmap->SetSize(0, 0);
        ABitmap->SetSize(newW, newH);
    }
    ABitmap->Canvas()->CopyRect(Rect(0, 0, newW, newH), turned.Canvas(), Rect(0, 0, newW, newH));
}

// This can only shrink the clip area. To undo it, take GetClipRegion beforehand and set that
// region again with rcmSet.
void TqxCanvas::ExcludeClipRect(const TRect& R) { ::ExcludeClipRect(GetHandle(), R.Left, R.Top, R.Right, R.Bottom); }

void TqxCanvas::IntersectClipRect(const TRect& R) {
    ::IntersectClipRect(GetHandle(), R.Left, R.Top, R.Right, R.Bottom);
}

// Returns a new region that the caller must delete.
TqxRegion* TqxCanvas::GetClipRegion(bool AConsiderOrigin) {
    auto region = std::make_unique<TqxRegion>();
    // Any result other than 1 means that no clip region was read; a large rectangle then stands
    // for an unclipped canvas, so combining still has something to work on.
    if (GetClipRgn(GetHandle(), region->Handle()) != 1) SetRectRgn(region->Handle(), 0, 0, 30000, 30000);
    // GDI reports the clip region in device coordinates; taking off the origin turns them into the
    // canvas's own. With an origin of (7, 15) a left edge at 7 becomes 0.
    if (AConsiderOrigin) {
        const TPoint origin = GetDCOrigin();
        region->Offset(-origin.X, -origin.Y);
    }
    return region.release();
}

void TqxCanvas::SetClipRegion(TqxRegion* ARegion, TqxRegionCombineMode AOperation, bool ADestroyRegion,
                              bool AConsiderOrigin) {
    // Other modes first combine the current clip region with ARegion and then set the result
    // through this same method. Combine deletes ARegion if asked to, and the inner call deletes
    // the combined region.
    if (AOperation != rcmSet) {
        TqxRegion* clip = GetClipRegion(AConsiderOrigin);
        std::unique_ptr<TqxRegion> owned(clip);
        clip->Combine(ARegion, AOperation, ADestroyRegion);
        SetClipRegion(owned.release(), rcmSet, true, AConsiderOrigin);
        return;
    }
    std::unique_ptr<TqxRegion> destroyed(ADestroyRegion ? ARegion : nullptr);
    const TPoint origin = AConsiderOrigin ? GetDCOrigin() : TPoint();
    ARegion->Offset(origin.X, origin.Y);
    // The caller's region is left where it was, also when selecting fails.
    TScopeExit moveBack([&] {
        if (!ADestroyRegion) ARegion->Offset(-origin.X, -origin.Y);
    });
    // GDI selects a copy, so the region may be moved back or deleted right after this.
    SelectClipRgn(GetHandle(), ARegion->Handle());
}

// ---------------------------------------------------------------- screen canvases

TScreenCanvas::~TScreenCanvas() { FreeContext(); }

void TScreenCanvas::CreateHandle() {
    // A null window stands for the whole screen.
    dc_ = TWindowDC(nullptr);
    AttachOwnHandle(dc_);
}

void TScreenCanvas::FreeContext() {
    // The canvas must let go of the handle before the device context is released, or it would keep
    // one that is no longer valid.
    DetachHandle();
    dc_.Reset();
}

// The base class receives the new screen canvas; screen_ is a second, typed pointer to that same
// object.
TqxScreenCanvas::TqxScreenCanvas() : TqxCanvas(new TScreenCanvas), screen_(static_cast<TScreenCanvas*>(Canvas())) {}

TqxScreenCanvas::~TqxScreenCanvas() = default;

// ---------------------------------------------------------------- colours and rectangles

TRect& qxRectContent(TRect& R, const TRect& AMargins) {
    // AMargins holds four distances, not a rectangle: left 3 and right 5 turn a span of 0 to 100
    // into 3 to 95.
    R.Left += AMargins.Left;
    R.Top += AMargins.Top;
    R.Right -= AMargins.Right;
    R.Bottom -= AMargins.Bottom;
    return R;
}

// Resolves system colours to RGB and maps them to the closest colour the screen can show.
TColor NearestScreenColor(TColor AColor) {
    TWindowDC dc(nullptr);
    return static_cast<TColor>(GetNearestColor(dc, ColorToRGB(AColor)));
}

// Adds up weighted shares of three system colours, channel by channel. Shares may be negative:
// with -2, 30 and 72 percent, channel values of 240, 0 and 255 give -5 + 0 + 184 = 179.
TColor MixSystemColors(ShortInt ABtnFacePercent, ShortInt AHighlightPercent, ShortInt AWindowPercent) {
    const COLORREF face = ColorToRGB(clBtnFace);
    const COLORREF highlight = ColorToRGB(clHighlight);
    const COLORREF window = ColorToRGB(clWindow);
    // A pure black or white button face is not mixed; the highlight colour is returned unchanged.
    if (face == 0 || face == 0xFFFFFF) return static_cast<TColor>(highlight);
    auto channel = [&](int shift) {
        const int value = MulDiv((face >> shift) & 0xFF, ABtnFacePercent, 100) +
                          MulDiv((highlight >> shift) & 0xFF, AHighlightPercent, 100) +
                          MulDiv((window >> shift) & 0xFF, AWindowPercent, 100);
        // The shares can add up to less than 0 or more than 255; unlimited, they would spill into
        // the neighbouring channel.
        return static_cast<COLORREF>(std::clamp(value, 0, 255)) << shift;
    };
    return static_cast<TColor>(channel(0) | channel(8) | channel(16));
}

TColor UltraFlatPressedColor() { return NearestScreenColor(MixSystemColors(14, 44, 40)); }

// The button face is subtracted slightly here, while the three shares still add up to 100.
TColor UltraFlatHotColor() { return NearestScreenColor(MixSystemColors(-2, 30, 72)); }
