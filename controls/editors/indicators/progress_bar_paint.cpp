// Painting of the progress bar: the trough, the filled part in one of six bar
// styles, the overload part, the peak marker and the text, inverted where it
// lies over the fill. Everything is composed in an off-screen bitmap that
// reaches the canvas in one copy; with visual styles the trough and the chunk
// come from the Progress theme, the chunk drawn once into a one-pixel slice
// and repeated.
#include <algorithm>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editors/indicators/progress_bar.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/arithmetic.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/gdi_handles.h"

namespace {

// Progress theme parts.
constexpr int kBarPart = 1;        // PP_BAR
constexpr int kBarVertPart = 2;    // PP_BARVERT
constexpr int kChunkPart = 3;      // PP_CHUNK
constexpr int kChunkVertPart = 4;  // PP_CHUNKVERT
constexpr int kNormalState = 1;

// Gradient colours take their colours as plain RGB values.
TColor CalcGradientColor(TColor AColor1, TColor AColor2, Integer AStep, Integer ACount) {
    // Each channel moves in a straight line from the first colour to the second and is cut to a
    // whole number: from 0 to 255 at step 50 of 200 it gives 63. The result stays between the two
    // colours while AStep lies between 0 and ACount.
    auto channel = [&](Integer AShift) {
        const Integer c1 = (AColor1 >> AShift) & 0xFF, c2 = (AColor2 >> AShift) & 0xFF;
        // An extent of zero would divide by zero, so the first colour stands.
        if (ACount == 0) return c1;
        return static_cast<Integer>(Trunc(static_cast<double>(AStep) * (c2 - c1) / ACount + c1)) & 0xFF;
    };
    return static_cast<TColor>(channel(0) | (channel(8) << 8) | (channel(16) << 16));
}

// Fills R with a solid colour, pen and brush in that colour.
void FillSolid(TCanvas* ACanvas, const TRect& R, TColor AColor) {
    ACanvas->Brush()->SetColor(AColor);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Pen()->SetColor(AColor);
    // The brush is left solid in AColor and the pen in AColor as well. Code that draws text
    // afterwards has to set the brush to clear again.
    ACanvas->FillRect(R);
}

// Repeats the themed chunk's line at (X, Y).
void CopySlice(TCanvas* ACanvas, TBitmap& ASlice, Integer X, Integer Y) {
    BitBlt(ACanvas->Handle(), X, Y, ASlice.Width(), ASlice.Height(), ASlice.Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Draws AText at (X, Y) into a white mask in black, then turns it white on black; a
// turned text in the font ATurned describes.
void MakeTextMask(TBitmap& AMask, TCanvas* ASource, const String& AText, Integer AWidth, Integer AHeight, Integer X,
                  Integer Y, const LOGFONTW* ATurned) {
    AMask.SetSize(AWidth, AHeight);
    TCanvas* mask = AMask.Canvas();
    // White ground and black glyphs become black ground and white glyphs after the inversion
    // below. XORed onto the bar with SRCINVERT, black leaves a pixel as it is and white inverts
    // it.
    FillSolid(mask, TRect(0, 0, AWidth, AHeight), clWhite);
    mask->SetFont(ASource->Font());
    mask->Font()->SetColor(clBlack);
    // The font set above brings no rotation with it, so turned text needs a handle made afresh
    // from the LOGFONT.
    if (ATurned) mask->Font()->SetHandle(CreateFontIndirectW(ATurned));
    mask->Brush()->SetStyle(bsClear);
    mask->TextOut(X, Y, AText);
    // DSTINVERT works on the destination alone, which is why no source device context is given.
    BitBlt(mask->Handle(), 0, 0, AWidth, AHeight, nullptr, 0, 0, DSTINVERT);
}

}  // namespace

// As a percentage, position 50 in a range of 0 to 200 gives "25 %". The range counts as at least
// 1, so equal Min and Max do not divide by zero, and a position beyond Max still reads 100.
String TqxCustomProgressBarViewInfo::BarText() const {
    if (ShowTextStyle == qxtsPosition) return FloatToStrF(Position, ffGeneral, 15, 0);
    const double range = std::max(Max - Min, 1.0);
    const Int64 percent = std::min<Int64>(Round((Position - Min) / range * 100), 100);
    return IntToStr(static_cast<Integer>(percent)) + L" %";
}

// Draws the edge just inside R, over whatever is there, so the fill has to come first. Bevel kinds
// other than lowered and raised draw nothing.
void TqxCustomProgressBarViewInfo::DrawBarBevel(TCanvas* ACanvas, const TRect& R) {
    UINT edge;
    switch (BarBevelOuter) {
    case qxbvLowered: edge = BDR_SUNKENOUTER; break;
    case qxbvRaised: edge = BDR_RAISEDINNER; break;
    default: return;
    }
    RECT r = *R.AsRect();
    const HDC dc = ACanvas->Handle();
    // Without BF_ADJUST DrawEdge leaves r unchanged, so both calls work on the same rectangle.
    DrawEdge(dc, &r, edge, BF_LEFT | BF_TOP);
    DrawEdge(dc, &r, edge, BF_RIGHT | BF_BOTTOM);
}

// The edit background goes first because the bar is then copied over the outer rectangle. It is
// skipped for a transparent bar in place, whose background is taken from the pixels already on the
// canvas and would otherwise be painted over.
void TqxCustomProgressBarViewInfo::Paint(TqxCanvas* ACanvas) {
    if (!NativeStyle && !(IsInplace && Transparent)) DrawEditBackgroundAndButtons(ACanvas, this, false, 0);
    PaintProgressBar(ACanvas);
}

// One paint of the bar, in the coordinates of the off-screen bitmap it is composed in.
struct TqxCustomProgressBarViewInfo::TBarPaint {
    Integer P = 0, Q = 0;    // the outer rectangle's size
    Integer ox = 0, oy = 0;  // where the outer rectangle lies in the bitmap
    // Copies of the view info's rectangles, moved into bitmap coordinates by StartBarPaint.
    TRect bar, overload, peak;
    bool vertical = false;
    TBitmap bitmap;
    // Belongs to the bitmap above and is valid only as long as that is.
    TCanvas* canvas = nullptr;
    // One pixel wide for a horizontal bar, one pixel high for a vertical one. It gets its size and
    // content only in the native style.
    TBitmap slice;  // one line of the themed chunk
    TRect draw;     // the filled part, overload included
    // Starts equal to draw. The block styles pull it back to the end of the last block they
    // painted, and the text painters read it to find where inverting begins or ends.
    TRect chunk;    // how far the fill reaches, for the text
};

// The steps build on each other: the background fills the bitmap, the native step prepares the
// slice and may change BarStyle, PaintBar then picks the painter by that style and leaves chunk
// for the text. The peak lies over the fill and the text over both.
void TqxCustomProgressBarViewInfo::PaintProgressBar(TqxCanvas* ACanvas) {
    LOGFONTW savedFont;
    GetCanvasLogFont(ACanvas, savedFont);
    // Runs on each way out, the early return for an empty rectangle included, so the caller's
    // canvas gets its font back.
    TScopeExit restoreFont([&] { SetCanvasLogFont(ACanvas, savedFont); });

    TBarPaint paint;
    if (!StartBarPaint(paint)) return;
    PaintBarBackground(ACanvas, paint);
    if (NativeStyle) PaintNativeTroughAndChunk(paint);
    PaintBar(paint);
    if (PeakVisible) FillSolid(paint.canvas, paint.peak, PeakColor);
    if (ShowText) PaintBarText(paint);
    // One copy to the canvas.
    BitBlt(ACanvas->GetHandle(), OuterRect.Left, OuterRect.Top, paint.P, paint.Q, paint.canvas->Handle(), paint.ox,
           paint.oy, SRCCOPY);
}

// Returns false for an outer rectangle without width or height, and then nothing is painted.
// Otherwise it sets the size, the offsets and the rectangles that the later steps rely on.
bool TqxCustomProgressBarViewInfo::StartBarPaint(TBarPaint& APaint) {
    const Integer P = std::max<Integer>(0, OuterRect.Width()), Q = std::max<Integer>(0, OuterRect.Height());
    if (P == 0 || Q == 0) return false;
    APaint.P = P;
    APaint.Q = Q;
    // Bitmap coordinates are the control's, so the bitmap reaches from the
    // control's origin; in place they start at the outer rectangle.
    APaint.bar = BarRect;
    APaint.overload = OverloadRect;
    APaint.peak = PeakRect;
    // In place the outer rectangle may lie anywhere on the container's canvas. With its left edge
    // at 100, a bar starting at 102 starts at 2 in the bitmap, and ox and oy stay 0.
    if (IsInplace) {
        for (TRect* r : {&APaint.bar, &APaint.overload, &APaint.peak})
            OffsetRect(r->AsRect(), -OuterRect.Left, -OuterRect.Top);
    } else if (!NativeStyle) {
        // An outer rectangle from (2, 2) to (152, 22) gives P 150 and Q 20, a bitmap of 152 by 22,
        // and a final copy that starts at (2, 2) in it. The rectangles need no shift, as they are
        // in control coordinates already.
        APaint.ox = OuterRect.Left;
        APaint.oy = OuterRect.Top;
    }
    APaint.bitmap.SetSize(P + APaint.ox, Q + APaint.oy);
    APaint.canvas = APaint.bitmap.Canvas();
    APaint.vertical = Orientation == qxorVertical;
    return true;
}

// The background has three sources: the canvas itself for a transparent bar in place, the parent
// for a transparent edit control, and BackgroundColor otherwise, also when a transparent bar has
// no control to ask.
void TqxCustomProgressBarViewInfo::PaintBarBackground(TqxCanvas* ACanvas, TBarPaint& APaint) {
    TCanvas* canvas = APaint.canvas;
    const TRect whole(0, 0, APaint.bitmap.Width(), APaint.bitmap.Height());
    // This reads the canvas, so it has to happen before the finished bitmap is copied back there.
    if (Transparent && IsInplace)
        BitBlt(canvas->Handle(), 0, 0, APaint.P, APaint.Q, ACanvas->GetHandle(), OuterRect.Left, OuterRect.Top,
               SRCCOPY);
    else if (Transparent && EditControl)
        DrawParentBackground(EditControl, canvas, whole);
    else
        FillSolid(canvas, whole, BackgroundColor);
}

// Prepares the native look. It draws the trough into the bitmap and one line of the chunk into the
// slice, which the gradient painters then repeat along the bar.
void TqxCustomProgressBarViewInfo::PaintNativeTroughAndChunk(TBarPaint& APaint) {
    const bool vertical = APaint.vertical;
    const TRect& bar = APaint.bar;
    TBitmap& slice = APaint.slice;
    // Without a theme handle the slice stays unsized and no trough is drawn, yet the style below
    // still changes.
    if (HTHEME theme = CachedThemeHandle(totProgress)) {
        // The slice spans the bar's thickness, at least one pixel, and is a single pixel along its
        // length.
        slice.SetSize(vertical ? std::max<Integer>(1, bar.Width()) : 1,
                      vertical ? 1 : std::max<Integer>(1, bar.Height()));
        // The chunk is drawn into a rectangle that starts four pixels before the slice, so it is
        // five pixels long and only its last line lands in the bitmap. The first four, with the
        // chunk's leading edge, are clipped away.
        TRect sliceRect(0, 0, slice.Width(), slice.Height());
        if (vertical)
            sliceRect.Top = -4;
        else
            sliceRect.Left = -4;
        // A transparent bar or one in place gets no trough, so the background painted before stays
        // visible around the chunk.
        if (!IsInplace && !Transparent)
            qd::DrawThemeBackgroundByRef(theme, APaint.canvas->Handle(), vertical ? kBarVertPart : kBarPart,
                                         kNormalState, OuterRect);
        qd::DrawThemeBackgroundByRef(theme, slice.Canvas()->Handle(), vertical ? kChunkVertPart : kChunkPart,
                                     kNormalState, sliceRect);
    }
    // The native looks draw their fill from the chunk.
    if (BarStyle == qxbsSolid) BarStyle = qxbsGradient;
    // The solid and plain LED painters know nothing of the slice, so their gradient counterparts
    // take over. The change is made in the view info itself and lasts until CalculateViewInfoProps
    // reads the style again. The bitmap styles keep their image.
    if (BarStyle == qxbsLEDs) BarStyle = qxbsGradientLEDs;
}

void TqxCustomProgressBarViewInfo::PaintBar(TBarPaint& APaint) {
    const TRect& bar = APaint.bar;
    const TRect& overload = APaint.overload;
    // The layout cuts the bar at the overload threshold, so with an active overload the filled
    // part is both pieces joined. The overload lies to the right of a horizontal bar and on top of
    // a vertical one.
    APaint.draw = bar;
    if (OverloadActive)
        APaint.draw = APaint.vertical ? TRect(overload.Left, overload.Top, bar.Right, bar.Bottom)
                                      : TRect(bar.Left, bar.Top, overload.Right, overload.Bottom);
    // Painters that fill the whole of draw leave this as it is; the block painters shorten it.
    APaint.chunk = APaint.draw;
    switch (BarStyle) {
    case qxbsSolid: PaintSolidBar(APaint); break;
    case qxbsGradient: PaintGradientBar(APaint); break;
    case qxbsLEDs: PaintLEDsBar(APaint); break;
    case qxbsGradientLEDs: PaintGradientLEDsBar(APaint); break;
    case qxbsBitmap:
    case qxbsBitmapLEDs: PaintBitmapBar(APaint); break;
    }
}

// The bevel is drawn within the same rectangle, so filling second would wipe it out.
void TqxCustomProgressBarViewInfo::FillBevelled(TCanvas* ACanvas, const TRect& R, TColor AColor) {
    FillSolid(ACanvas, R, AColor);
    DrawBarBevel(ACanvas, R);
}

void TqxCustomProgressBarViewInfo::PaintSolidBar(TBarPaint& APaint) {
    TCanvas* canvas = APaint.canvas;
    if (OverloadActive) {
        FillSolid(canvas, APaint.bar, BeginColor);
        FillSolid(canvas, APaint.overload, OverloadBeginColor);
    } else {
        FillSolid(canvas, APaint.draw, BeginColor);
    }
    // One bevel surrounds both pieces, so no edge shows where the overload begins.
    DrawBarBevel(canvas, APaint.draw);
}

// Paints the fill line by line across the bar, each line either a copy of the themed slice or a
// pen line in its own gradient colour.
void TqxCustomProgressBarViewInfo::PaintGradientBar(TBarPaint& APaint) {
    TCanvas* canvas = APaint.canvas;
    const TRect& draw = APaint.draw;
    const TRect& overload = APaint.overload;
    const Integer P = APaint.P, Q = APaint.Q;
    // Loops need not run past the bitmap.
    const Integer width = APaint.bitmap.Width();
    if (!APaint.vertical) {
        for (Integer x = draw.Left; x < std::min(draw.Right, width); ++x) {
            if (NativeStyle) {
                CopySlice(APaint.canvas, APaint.slice, x, draw.Top);
                continue;
            }
            TColor c1 = BeginColor, c2 = EndColor;
            // The gradient spans the whole outer width, not the filled part. With P 200, the
            // column 50 pixels in is a quarter of the way to EndColor however long the bar is, so
            // colours stay in place as the bar grows.
            Integer step = x - draw.Left, count = P;
            if (OverloadActive && x - draw.Left >= overload.Left - 1) {
                c1 = OverloadBeginColor;
                c2 = OverloadEndColor;
                step = x - overload.Left;
                count = overload.Left;
            }
            canvas->Pen()->SetColor(CalcGradientColor(c1, c2, step, count));
            canvas->MoveTo(x, draw.Top);
            // LineTo leaves out its end point, which matches the exclusive bottom edge of the
            // rectangle.
            canvas->LineTo(x, draw.Bottom);
        }
    } else {
        // The bar grows upwards, so the first row is the one just above the exclusive bottom edge.
        // Rows above the bitmap are left out.
        for (Integer y = draw.Bottom - 1; y >= std::max(draw.Top, 0); --y) {
            if (NativeStyle) {
                CopySlice(APaint.canvas, APaint.slice, draw.Left, y);
                continue;
            }
            TColor c1 = BeginColor, c2 = EndColor;
            Integer step = draw.Bottom - y, count = Q;
            // The overload has a gradient of its own, counted from the threshold up to the top of
            // the bitmap. With overload.Bottom 40, row 30 is step 10 of 40, and row 0 would have
            // the full end colour.
            if (OverloadActive && y < overload.Bottom) {
                c1 = OverloadBeginColor;
                c2 = OverloadEndColor;
                step = overload.Bottom - y;
                count = overload.Bottom;
            }
            canvas->Pen()->SetColor(CalcGradientColor(c1, c2, step, count));
            canvas->MoveTo(draw.Left, y);
            canvas->LineTo(draw.Right, y);
        }
    }
    DrawBarBevel(canvas, draw);
}

// Walks along the bar pixel by pixel and acts only where a block ends, painting the block that
// lies behind that point. A fill no longer than one pitch reaches no such point and shows nothing
// until the position gets to Max.
void TqxCustomProgressBarViewInfo::PaintLEDsBar(TBarPaint& APaint) {
    TCanvas* canvas = APaint.canvas;
    const TRect& draw = APaint.draw;
    const TRect& overload = APaint.overload;
    TRect& chunk = APaint.chunk;
    const bool vertical = APaint.vertical;
    const Integer width = APaint.bitmap.Width();
    const Integer thickness = vertical ? APaint.P : APaint.Q;
    // A block is two thirds of the outer rectangle's thickness long and is followed by a gap of
    // two pixels. A thickness of 24 gives blocks of 16 and a pitch of 18.
    const Integer pitch = static_cast<Integer>(Trunc(2.0 * thickness / 3)) + 2;
    TColor color = BeginColor;
    Integer mark = vertical ? draw.Bottom : draw.Left;
    if (!vertical) {
        // A block is painted from its far end, so the loop runs one pitch past the bitmap to catch
        // a block that is cut by its edge.
        for (Integer x = draw.Left; x < std::min(draw.Right, width + pitch); ++x) {
            // With draw.Left 0 and pitch 18, x 18 paints 0 to 16 and x 36 paints 18 to 34. The
            // start of the bar is a multiple too, but has no block behind it.
            if ((x - draw.Left) % pitch != 0 || x - pitch < draw.Left) continue;
            // The colour is chosen by the block's far end and stays with the overload from there
            // on.
            if (OverloadActive && x >= overload.Left - 1) color = OverloadBeginColor;
            FillBevelled(canvas, TRect(x - pitch, draw.Top, x - 2, draw.Bottom), color);
            mark = x;
            chunk.Right = x - 2;
            // When too little is left for another block, the remainder is filled at once. With
            // draw.Right 50, at x 36 the test gives 12, below 18, so 36 to 50 is filled.
            if (draw.Right - x - 2 < pitch) FillBevelled(canvas, TRect(x, draw.Top, draw.Right, draw.Bottom), color);
        }
        // A full bar ends without a gap: everything from the last block's end is filled. If no
        // block was reached, mark is still the start and the whole bar is filled.
        if (Position >= Max) {
            if (OverloadActive) color = OverloadBeginColor;
            FillBevelled(canvas, TRect(mark, draw.Top, draw.Right, draw.Bottom), color);
        }
    } else {
        for (Integer y = draw.Bottom - 1; y >= std::max(draw.Top, -pitch); --y) {
            // Counting goes up from the bottom. With draw.Bottom 100 and pitch 18 the first hit is
            // y 81, which paints rows 83 to 98, and the next is y 63, which paints 65 to 80.
            if ((draw.Bottom - y - 1) % pitch != 0 || y + pitch > draw.Bottom) continue;
            if (OverloadActive && y < overload.Bottom) color = OverloadBeginColor;
            FillBevelled(canvas, TRect(draw.Left, y + 2, draw.Right, y + pitch), color);
            mark = y;
            chunk.Top = y + 2;
            if (y - draw.Top < pitch) FillBevelled(canvas, TRect(draw.Left, draw.Top, draw.Right, y), color);
        }
        if (Position >= Max) {
            if (OverloadActive) color = OverloadBeginColor;
            FillBevelled(canvas, TRect(draw.Left, draw.Top, draw.Right, mark), color);
        }
    }
}

// Uses the block walk of PaintLEDsBar, but gives each block one flat colour from the gradient or
// builds it from themed slices. The thickness comes from the filled part here, not from the outer
// rectangle.
void TqxCustomProgressBarViewInfo::PaintGradientLEDsBar(TBarPaint& APaint) {
    TCanvas* canvas = APaint.canvas;
    const TRect& draw = APaint.draw;
    const TRect& overload = APaint.overload;
    TRect& chunk = APaint.chunk;
    const Integer P = APaint.P, Q = APaint.Q;
    const bool vertical = APaint.vertical;
    const Integer width = APaint.bitmap.Width();
    const Integer thickness = vertical ? draw.Width() : draw.Height();
    const Integer n = static_cast<Integer>(Trunc(2.0 * thickness / 3));
    const Integer pitch = n + 2;
    Integer mark = vertical ? draw.Bottom : draw.Left;
    // Both pairs of step and count are passed in, and AOverload decides which gradient and which
    // pair is used.
    auto colorAt = [&](Integer AStep, Integer ACount, bool AOverload, Integer AOverloadStep, Integer AOverloadCount) {
        return AOverload ? CalcGradientColor(OverloadBeginColor, OverloadEndColor, AOverloadStep, AOverloadCount)
                         : CalcGradientColor(BeginColor, EndColor, AStep, ACount);
    };
    if (!vertical) {
        for (Integer x = draw.Left; x < std::min(draw.Right, width + pitch); ++x) {
            if ((x - draw.Left) % pitch != 0 || x - pitch < draw.Left) continue;
            const bool rest = draw.Right - x - 2 < pitch;
            if (NativeStyle) {
                // Copies n lines from the block's start and leaves the last two of the pitch as
                // the gap. In the native style chunk is not shortened, so the text treats the
                // whole of draw as filled.
                for (Integer c = x - pitch; c < x - pitch + n; ++c) CopySlice(APaint.canvas, APaint.slice, c, draw.Top);
                if (rest)
                    for (Integer c = x; c <= std::min(draw.Right, width); ++c)
                        CopySlice(APaint.canvas, APaint.slice, c, draw.Top);
            } else {
                const bool inOverload = OverloadActive && x - draw.Left >= overload.Left - 1;
                // The colour is taken at the block's far end. With P 180, a block ending 18 pixels
                // in is a tenth of the way along the gradient.
                const TColor color = colorAt(x - draw.Left, P, inOverload, x - overload.Left, overload.Left);
                FillBevelled(canvas, TRect(x - pitch, draw.Top, x - 2, draw.Bottom), color);
                chunk.Right = x - 2;
                if (rest) FillBevelled(canvas, TRect(x, draw.Top, draw.Right, draw.Bottom), color);
            }
            mark = x;
        }
        if (Position >= Max) {
            if (NativeStyle) {
                for (Integer c = mark; c < std::min(draw.Right, width); ++c)
                    CopySlice(APaint.canvas, APaint.slice, c, draw.Top);
            } else {
                const TColor color = OverloadActive
                                         ? CalcGradientColor(OverloadBeginColor, OverloadEndColor, mark - draw.Left, P)
                                         : CalcGradientColor(BeginColor, EndColor, mark - draw.Left, P);
                FillBevelled(canvas, TRect(mark, draw.Top, draw.Right, draw.Bottom), color);
            }
        }
    } else {
        for (Integer y = draw.Bottom - 1; y >= std::max(draw.Top, -pitch); --y) {
            if ((draw.Bottom - y - 1) % pitch != 0 || y + pitch > draw.Bottom) continue;
            const bool rest = y - draw.Top < pitch;
            if (NativeStyle) {
                // The n rows lie one lower than those of the bevelled blocks: with y 81 and n 16
                // they are 84 to 99, so the first block touches the bottom of a bar that ends at
                // 100.
                for (Integer r = y + 3; r <= y + n + 2; ++r) CopySlice(APaint.canvas, APaint.slice, draw.Left, r);
                if (rest)
                    for (Integer r = std::max(draw.Top, 0); r <= y; ++r)
                        CopySlice(APaint.canvas, APaint.slice, draw.Left, r);
            } else {
                const bool inOverload = OverloadActive && y < overload.Bottom;
                const TColor color = colorAt(draw.Bottom - y, Q, inOverload, overload.Bottom - y, overload.Bottom);
                FillBevelled(canvas, TRect(draw.Left, y + 2, draw.Right, y + pitch), color);
                chunk.Top = y + 2;
                if (rest) FillBevelled(canvas, TRect(draw.Left, draw.Top, draw.Right, y), color);
            }
            mark = y;
        }
        if (Position >= Max) {
            if (NativeStyle) {
                for (Integer r = std::max(draw.Top, 0); r <= mark; ++r)
                    CopySlice(APaint.canvas, APaint.slice, draw.Left, r);
            } else {
                const TColor color =
                    OverloadActive ? CalcGradientColor(OverloadBeginColor, OverloadEndColor, draw.Bottom - mark, Q)
                                   : CalcGradientColor(BeginColor, EndColor, draw.Bottom - mark, Q);
                FillBevelled(canvas, TRect(draw.Left, draw.Top, draw.Right, mark), color);
            }
        }
    }
}

// Fills with the image as a brush pattern, which repeats it over the filled part, either in one
// piece or in blocks. Without a usable image the background stays and chunk still equals draw.
void TqxCustomProgressBarViewInfo::PaintBitmapBar(TBarPaint& APaint) {
    if (ImageCopy->Width() < 1 || ImageCopy->Height() < 1) return;
    TCanvas* canvas = APaint.canvas;
    const TRect& draw = APaint.draw;
    TRect& chunk = APaint.chunk;
    const Integer width = APaint.bitmap.Width();
    canvas->Brush()->SetBitmap(ImageCopy.get());
    // The brush must not go on holding the view info's image after the fill, whichever way the
    // method ends.
    TScopeExit clearPattern([canvas] { canvas->Brush()->SetBitmap(nullptr); });
    if (BarStyle == qxbsBitmap) {
        canvas->FillRect(draw);
        return;
    }
    if (!APaint.vertical) {
        // A block is as long as the image is wide, but no longer than the bar is thick. An image
        // 16 wide in a bar 20 high gives blocks of 16 with gaps of 2.
        const Integer u = std::min(ImageCopy->Width(), draw.Height());
        for (Integer x = draw.Left; x < std::min(draw.Right, width + u + 2); ++x) {
            if ((x - draw.Left) % (u + 2) != 0) continue;
            chunk.Right = x - 2;
            // Here chunk serves as the moving block as well. With u 16 and draw.Left 0, x 18
            // paints 0 to 16 and moves Left to 18, and x 36 then paints 18 to 34.
            canvas->FillRect(chunk);
            chunk.Left = x;
            if (draw.Right - x - 2 < u) canvas->FillRect(TRect(x, draw.Top, draw.Right, draw.Bottom));
        }
        if (Position == Max) {
            // A full bar has its last stretch filled up to the end, starting from the Left that
            // the loop stored, and the text then sees the fill reach draw.Right.
            chunk.Right = draw.Right;
            canvas->FillRect(chunk);
        }
    } else {
        const Integer u = std::min(ImageCopy->Height(), draw.Width());
        for (Integer y = draw.Bottom - 1; y >= std::max(draw.Top, -u - 2); --y) {
            if ((draw.Bottom - y - 1) % (u + 2) != 0) continue;
            chunk.Top = y + 2;
            canvas->FillRect(chunk);
            chunk.Bottom = y;
            if (y - draw.Top < u) canvas->FillRect(TRect(draw.Left, draw.Top, draw.Right, y));
        }
        if (Position == Max) {
            chunk.Top = draw.Top;
            canvas->FillRect(chunk);
        }
    }
}

// The text's direction is a setting of its own, separate from the bar's. The font has to be set
// before the two methods below measure the text.
void TqxCustomProgressBarViewInfo::PaintBarText(TBarPaint& APaint) {
    TCanvas* canvas = APaint.canvas;
    const String text = BarText();
    canvas->SetFont(Font);
    canvas->Font()->SetColor(TextColor);
    // A clear brush keeps TextOut from painting a box behind the letters.
    canvas->Brush()->SetStyle(bsClear);
    if (TextOrientation == qxorHorizontal)
        PaintHorizontalText(APaint, text);
    else
        PaintTurnedText(APaint, text);
    canvas->Brush()->SetStyle(bsSolid);
}

// Draws the text centred in the outer rectangle. Where it lies over the fill, the pixels under the
// glyphs are inverted instead of taking the text colour.
void TqxCustomProgressBarViewInfo::PaintHorizontalText(TBarPaint& APaint, const String& AText) {
    TCanvas* canvas = APaint.canvas;
    const TSize extent = canvas->TextExtent(AText);
    const Integer tw = extent.cx, th = extent.cy;
    const Integer x = (APaint.P - tw) / 2 + APaint.ox, y = (APaint.Q - th) / 2 + APaint.oy;
    // Text that starts at or beyond the end of the fill has nothing to invert, and SolidTextColor
    // asks for one colour throughout.
    if (x >= APaint.chunk.Right || SolidTextColor) {
        canvas->TextOut(x, y, AText);
        return;
    }
    // The part over the fill is inverted.
    const Integer w = std::min(APaint.chunk.Right - x, tw);
    TBitmap mask, save;
    MakeTextMask(mask, canvas, AText, w, th, 0, 0, nullptr);
    // The pixels under those columns are kept before the text is drawn, since inverting has to
    // start from the bar and not from the letters.
    save.SetSize(w, th);
    BitBlt(save.Canvas()->Handle(), 0, 0, w, th, canvas->Handle(), x, y, SRCCOPY);
    canvas->TextOut(x, y, AText);
    // Takes the drawn text off the fill again. The XOR that follows then inverts the bar where the
    // mask is white, while the text beyond the fill keeps TextColor.
    BitBlt(canvas->Handle(), x, y, w, th, save.Canvas()->Handle(), 0, 0, SRCCOPY);
    BitBlt(canvas->Handle(), x, y, w, th, mask.Canvas()->Handle(), 0, 0, SRCINVERT);
}

// Draws the text turned to read from top to bottom, inverted below the top of the fill in the same
// way as the horizontal text.
void TqxCustomProgressBarViewInfo::PaintTurnedText(TBarPaint& APaint, const String& AText) {
    TCanvas* canvas = APaint.canvas;
    // Measured before the font is turned, so tw is the length that will run down the bar and th
    // the width it takes across.
    const TSize extent = canvas->TextExtent(AText);
    const Integer tw = extent.cx, th = extent.cy;
    const TRect& chunk = APaint.chunk;
    LOGFONTW logFont{};
    GetObjectW(Font->Handle(), sizeof(logFont), &logFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas->Handle(), &metrics);
    // Raster fonts cannot be turned freely, so a TrueType face takes their place.
    if (!(metrics.tmPitchAndFamily & TMPF_TRUETYPE)) wcscpy_s(logFont.lfFaceName, L"Arial");
    // In tenths of a degree, counter-clockwise: 270 degrees, which makes the text run downwards.
    logFont.lfEscapement = 2700;
    logFont.lfOrientation = 2700;
    // The canvas's own font takes the turned handle, keeping its colour: a font
    // assigned from another would be made again from its name and size, unturned.
    canvas->Font()->SetHandle(CreateFontIndirectW(&logFont));
    const Integer y0 = (APaint.Q - tw) / 2 + APaint.oy;
    // Turned glyphs extend to the left of the drawing point, so x0 is the right edge of the text.
    // With P 40, th 16 and no offset, x0 is 28 and the text covers 12 to 28.
    const Integer x0 = (APaint.P - th) / 2 + th + APaint.ox;
    // The fill rises from the bottom, so a fill whose top is at or below the end of the text does
    // not touch it.
    if (chunk.Top >= y0 + tw || SolidTextColor) {
        canvas->TextOut(x0, y0, AText);
        return;
    }
    // The part over the fill is inverted.
    TBitmap mask, save;
    Integer ym;
    // When the fill begins above the text, the whole text is inverted and the mask is laid at its
    // top.
    if (chunk.Top < y0) {
        MakeTextMask(mask, canvas, AText, th, tw, th, 0, &logFont);
        ym = y0;
    } else {
        // Otherwise the mask begins at the top of the fill, with the text shifted up in it. With
        // y0 50 and chunk.Top 70 it is drawn at -20, so its first 20 rows fall outside. Mask rows
        // below the end of the text stay black and change nothing.
        MakeTextMask(mask, canvas, AText, th, tw, th, y0 - chunk.Top, &logFont);
        ym = chunk.Top;
    }
    // The same order as for horizontal text: keep the bar's pixels, draw the text, put the pixels
    // back, invert through the mask.
    save.SetSize(th, tw);
    BitBlt(save.Canvas()->Handle(), 0, 0, th, tw, canvas->Handle(), x0 - th, ym, SRCCOPY);
    canvas->TextOut(x0, y0, AText);
    BitBlt(canvas->Handle(), x0 - th, ym, th, tw, save.Canvas()->Handle(), 0, 0, SRCCOPY);
    BitBlt(canvas->Handle(), x0 - th, ym, th, tw, mask.Canvas()->Handle(), 0, 0, SRCINVERT);
}
