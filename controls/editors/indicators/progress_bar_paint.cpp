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
    auto channel = [&](Integer AShift) {
        const Integer c1 = (AColor1 >> AShift) & 0xFF, c2 = (AColor2 >> AShift) & 0xFF;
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
    ACanvas->FillRect(R);
}

}  // namespace

String TqxCustomProgressBarViewInfo::BarText() const {
    if (ShowTextStyle == qxtsPosition) return FloatToStrF(Position, ffGeneral, 15, 0);
    const double range = std::max(Max - Min, 1.0);
    const Int64 percent = std::min<Int64>(Round((Position - Min) / range * 100), 100);
    return IntToStr(static_cast<Integer>(percent)) + L" %";
}

void TqxCustomProgressBarViewInfo::DrawBarBevel(TCanvas* ACanvas, const TRect& R) {
    UINT edge;
    switch (BarBevelOuter) {
    case qxbvLowered: edge = BDR_SUNKENOUTER; break;
    case qxbvRaised: edge = BDR_RAISEDINNER; break;
    default: return;
    }
    RECT r = *R.AsRect();
    const HDC dc = ACanvas->Handle();
    DrawEdge(dc, &r, edge, BF_LEFT | BF_TOP);
    DrawEdge(dc, &r, edge, BF_RIGHT | BF_BOTTOM);
}

void TqxCustomProgressBarViewInfo::Paint(TqxCanvas* ACanvas) {
    if (!NativeStyle && !(IsInplace && Transparent)) DrawEditBackgroundAndButtons(ACanvas, this, false, 0);
    PaintProgressBar(ACanvas);
}

void TqxCustomProgressBarViewInfo::PaintProgressBar(TqxCanvas* ACanvas) {
    LOGFONTW savedFont;
    GetCanvasLogFont(ACanvas, savedFont);
    TScopeExit restoreFont([&] { SetCanvasLogFont(ACanvas, savedFont); });

    const Integer P = std::max<Integer>(0, OuterRect.Width()), Q = std::max<Integer>(0, OuterRect.Height());
    if (P == 0 || Q == 0) return;
    // Bitmap coordinates are the control's, so the bitmap reaches from the
    // control's origin; in place they start at the outer rectangle.
    TRect bar = BarRect, overload = OverloadRect, peak = PeakRect;
    Integer ox = 0, oy = 0;
    if (IsInplace) {
        for (TRect* r : {&bar, &overload, &peak}) OffsetRect(r->AsRect(), -OuterRect.Left, -OuterRect.Top);
    } else if (!NativeStyle) {
        ox = OuterRect.Left;
        oy = OuterRect.Top;
    }
    TBitmap bitmap;
    bitmap.SetSize(P + ox, Q + oy);
    TCanvas* canvas = bitmap.Canvas();
    const TRect whole(0, 0, bitmap.Width(), bitmap.Height());

    // 1. Background.
    if (Transparent && IsInplace)
        BitBlt(canvas->Handle(), 0, 0, P, Q, ACanvas->GetHandle(), OuterRect.Left, OuterRect.Top, SRCCOPY);
    else if (Transparent && EditControl)
        DrawParentBackground(EditControl, canvas, whole);
    else
        FillSolid(canvas, whole, BackgroundColor);

    // 2. The themed trough and one line of the chunk.
    const bool vertical = Orientation == qxorVertical;
    TBitmap slice;
    if (NativeStyle) {
        if (HTHEME theme = CachedThemeHandle(totProgress)) {
            slice.SetSize(vertical ? std::max<Integer>(1, bar.Width()) : 1,
                          vertical ? 1 : std::max<Integer>(1, bar.Height()));
            TRect sliceRect(0, 0, slice.Width(), slice.Height());
            if (vertical)
                sliceRect.Top = -4;
            else
                sliceRect.Left = -4;
            if (!IsInplace && !Transparent)
                qd::DrawThemeBackgroundByRef(theme, canvas->Handle(), vertical ? kBarVertPart : kBarPart, kNormalState,
                                             OuterRect);
            qd::DrawThemeBackgroundByRef(theme, slice.Canvas()->Handle(), vertical ? kChunkVertPart : kChunkPart,
                                         kNormalState, sliceRect);
        }
        // 3. The native looks draw their fill from the chunk.
        if (BarStyle == qxbsSolid) BarStyle = qxbsGradient;
        if (BarStyle == qxbsLEDs) BarStyle = qxbsGradientLEDs;
    }

    // 4. The bar.
    TRect draw = bar;
    if (OverloadActive)
        draw = vertical ? TRect(overload.Left, overload.Top, bar.Right, bar.Bottom)
                        : TRect(bar.Left, bar.Top, overload.Right, overload.Bottom);
    TRect chunk = draw;
    // Loops need not run past the bitmap.
    const Integer width = bitmap.Width();
    auto copySlice = [&](Integer X, Integer Y) {
        BitBlt(canvas->Handle(), X, Y, slice.Width(), slice.Height(), slice.Canvas()->Handle(), 0, 0, SRCCOPY);
    };
    auto fillBevelled = [&](const TRect& R, TColor AColor) {
        FillSolid(canvas, R, AColor);
        DrawBarBevel(canvas, R);
    };
    switch (BarStyle) {
    case qxbsSolid:
        if (OverloadActive) {
            FillSolid(canvas, bar, BeginColor);
            FillSolid(canvas, overload, OverloadBeginColor);
        } else {
            FillSolid(canvas, draw, BeginColor);
        }
        DrawBarBevel(canvas, draw);
        break;
    case qxbsGradient:
        if (!vertical) {
            for (Integer x = draw.Left; x < std::min(draw.Right, width); ++x) {
                if (NativeStyle) {
                    copySlice(x, draw.Top);
                    continue;
                }
                TColor c1 = BeginColor, c2 = EndColor;
                Integer step = x - draw.Left, count = P;
                if (OverloadActive && x - draw.Left >= overload.Left - 1) {
                    c1 = OverloadBeginColor;
                    c2 = OverloadEndColor;
                    step = x - overload.Left;
                    count = overload.Left;
                }
                canvas->Pen()->SetColor(CalcGradientColor(c1, c2, step, count));
                canvas->MoveTo(x, draw.Top);
                canvas->LineTo(x, draw.Bottom);
            }
        } else {
            for (Integer y = draw.Bottom - 1; y >= std::max(draw.Top, 0); --y) {
                if (NativeStyle) {
                    copySlice(draw.Left, y);
                    continue;
                }
                TColor c1 = BeginColor, c2 = EndColor;
                Integer step = draw.Bottom - y, count = Q;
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
        break;
    case qxbsLEDs: {
        const Integer thickness = vertical ? P : Q;
        const Integer pitch = static_cast<Integer>(Trunc(2.0 * thickness / 3)) + 2;
        TColor color = BeginColor;
        Integer mark = vertical ? draw.Bottom : draw.Left;
        if (!vertical) {
            for (Integer x = draw.Left; x < std::min(draw.Right, width + pitch); ++x) {
                if ((x - draw.Left) % pitch != 0 || x - pitch < draw.Left) continue;
                if (OverloadActive && x >= overload.Left - 1) color = OverloadBeginColor;
                fillBevelled(TRect(x - pitch, draw.Top, x - 2, draw.Bottom), color);
                mark = x;
                chunk.Right = x - 2;
                if (draw.Right - x - 2 < pitch) fillBevelled(TRect(x, draw.Top, draw.Right, draw.Bottom), color);
            }
            if (Position >= Max) {
                if (OverloadActive) color = OverloadBeginColor;
                fillBevelled(TRect(mark, draw.Top, draw.Right, draw.Bottom), color);
            }
        } else {
            for (Integer y = draw.Bottom - 1; y >= std::max(draw.Top, -pitch); --y) {
                if ((draw.Bottom - y - 1) % pitch != 0 || y + pitch > draw.Bottom) continue;
                if (OverloadActive && y < overload.Bottom) color = OverloadBeginColor;
                fillBevelled(TRect(draw.Left, y + 2, draw.Right, y + pitch), color);
                mark = y;
                chunk.Top = y + 2;
                if (y - draw.Top < pitch) fillBevelled(TRect(draw.Left, draw.Top, draw.Right, y), color);
            }
            if (Position >= Max) {
                if (OverloadActive) color = OverloadBeginColor;
                fillBevelled(TRect(draw.Left, draw.Top, draw.Right, mark), color);
            }
        }
        break;
    }
    case qxbsGradientLEDs: {
        const Integer thickness = vertical ? draw.Width() : draw.Height();
        const Integer n = static_cast<Integer>(Trunc(2.0 * thickness / 3));
        const Integer pitch = n + 2;
        Integer mark = vertical ? draw.Bottom : draw.Left;
        auto colorAt = [&](Integer AStep, Integer ACount, bool AOverload, Integer AOverloadStep,
                           Integer AOverloadCount) {
            return AOverload ? CalcGradientColor(OverloadBeginColor, OverloadEndColor, AOverloadStep, AOverloadCount)
                             : CalcGradientColor(BeginColor, EndColor, AStep, ACount);
        };
        if (!vertical) {
            for (Integer x = draw.Left; x < std::min(draw.Right, width + pitch); ++x) {
                if ((x - draw.Left) % pitch != 0 || x - pitch < draw.Left) continue;
                const bool rest = draw.Right - x - 2 < pitch;
                if (NativeStyle) {
                    for (Integer c = x - pitch; c < x - pitch + n; ++c) copySlice(c, draw.Top);
                    if (rest)
                        for (Integer c = x; c <= std::min(draw.Right, width); ++c) copySlice(c, draw.Top);
                } else {
                    const bool inOverload = OverloadActive && x - draw.Left >= overload.Left - 1;
                    const TColor color = colorAt(x - draw.Left, P, inOverload, x - overload.Left, overload.Left);
                    fillBevelled(TRect(x - pitch, draw.Top, x - 2, draw.Bottom), color);
                    chunk.Right = x - 2;
                    if (rest) fillBevelled(TRect(x, draw.Top, draw.Right, draw.Bottom), color);
                }
                mark = x;
            }
            if (Position >= Max) {
                if (NativeStyle) {
                    for (Integer c = mark; c < std::min(draw.Right, width); ++c) copySlice(c, draw.Top);
                } else {
                    const TColor color =
                        OverloadActive ? CalcGradientColor(OverloadBeginColor, OverloadEndColor, mark - draw.Left, P)
                                       : CalcGradientColor(BeginColor, EndColor, mark - draw.Left, P);
                    fillBevelled(TRect(mark, draw.Top, draw.Right, draw.Bottom), color);
                }
            }
        } else {
            for (Integer y = draw.Bottom - 1; y >= std::max(draw.Top, -pitch); --y) {
                if ((draw.Bottom - y - 1) % pitch != 0 || y + pitch > draw.Bottom) continue;
                const bool rest = y - draw.Top < pitch;
                if (NativeStyle) {
                    for (Integer r = y + 3; r <= y + n + 2; ++r) copySlice(draw.Left, r);
                    if (rest)
                        for (Integer r = std::max(draw.Top, 0); r <= y; ++r) copySlice(draw.Left, r);
                } else {
                    const bool inOverload = OverloadActive && y < overload.Bottom;
                    const TColor color = colorAt(draw.Bottom - y, Q, inOverload, overload.Bottom - y, overload.Bottom);
                    fillBevelled(TRect(draw.Left, y + 2, draw.Right, y + pitch), color);
                    chunk.Top = y + 2;
                    if (rest) fillBevelled(TRect(draw.Left, draw.Top, draw.Right, y), color);
                }
                mark = y;
            }
            if (Position >= Max) {
                if (NativeStyle) {
                    for (Integer r = std::max(draw.Top, 0); r <= mark; ++r) copySlice(draw.Left, r);
                } else {
                    const TColor color =
                        OverloadActive ? CalcGradientColor(OverloadBeginColor, OverloadEndColor, draw.Bottom - mark, Q)
                                       : CalcGradientColor(BeginColor, EndColor, draw.Bottom - mark, Q);
                    fillBevelled(TRect(draw.Left, draw.Top, draw.Right, mark), color);
                }
            }
        }
        break;
    }
    case qxbsBitmap:
    case qxbsBitmapLEDs: {
        if (ImageCopy->Width() < 1 || ImageCopy->Height() < 1) break;
        canvas->Brush()->SetBitmap(ImageCopy.get());
        TScopeExit clearPattern([canvas] { canvas->Brush()->SetBitmap(nullptr); });
        if (BarStyle == qxbsBitmap) {
            canvas->FillRect(draw);
            break;
        }
        if (!vertical) {
            const Integer u = std::min(ImageCopy->Width(), draw.Height());
            for (Integer x = draw.Left; x < std::min(draw.Right, width + u + 2); ++x) {
                if ((x - draw.Left) % (u + 2) != 0) continue;
                chunk.Right = x - 2;
                canvas->FillRect(chunk);
                chunk.Left = x;
                if (draw.Right - x - 2 < u) canvas->FillRect(TRect(x, draw.Top, draw.Right, draw.Bottom));
            }
            if (Position == Max) {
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
        break;
    }
    }

    // 5. The peak.
    if (PeakVisible) FillSolid(canvas, peak, PeakColor);

    // 6. The text, inverted over the fill.
    if (ShowText) {
        const String text = BarText();
        canvas->SetFont(Font);
        canvas->Font()->SetColor(TextColor);
        canvas->Brush()->SetStyle(bsClear);
        const TSize extent = canvas->TextExtent(text);
        const Integer tw = extent.cx, th = extent.cy;
        // Draws the text into a white mask in black, then turns it white on black; a turned
        // text in the font ATurned describes.
        auto makeMask = [&](TBitmap& AMask, Integer AWidth, Integer AHeight, Integer X, Integer Y,
                            const LOGFONTW* ATurned) {
            AMask.SetSize(AWidth, AHeight);
            TCanvas* mask = AMask.Canvas();
            FillSolid(mask, TRect(0, 0, AWidth, AHeight), clWhite);
            mask->SetFont(canvas->Font());
            mask->Font()->SetColor(clBlack);
            if (ATurned) mask->Font()->SetHandle(CreateFontIndirectW(ATurned));
            mask->Brush()->SetStyle(bsClear);
            mask->TextOut(X, Y, text);
            BitBlt(mask->Handle(), 0, 0, AWidth, AHeight, nullptr, 0, 0, DSTINVERT);
        };
        if (TextOrientation == qxorHorizontal) {
            const Integer x = (P - tw) / 2 + ox, y = (Q - th) / 2 + oy;
            if (x >= chunk.Right || SolidTextColor) {
                canvas->TextOut(x, y, text);
            } else {
                const Integer w = std::min(chunk.Right - x, tw);
                TBitmap mask, save;
                makeMask(mask, w, th, 0, 0, nullptr);
                save.SetSize(w, th);
                BitBlt(save.Canvas()->Handle(), 0, 0, w, th, canvas->Handle(), x, y, SRCCOPY);
                canvas->TextOut(x, y, text);
                BitBlt(canvas->Handle(), x, y, w, th, save.Canvas()->Handle(), 0, 0, SRCCOPY);
                BitBlt(canvas->Handle(), x, y, w, th, mask.Canvas()->Handle(), 0, 0, SRCINVERT);
            }
        } else {
            LOGFONTW logFont{};
            GetObjectW(Font->Handle(), sizeof(logFont), &logFont);
            TEXTMETRICW metrics{};
            GetTextMetricsW(canvas->Handle(), &metrics);
            if (!(metrics.tmPitchAndFamily & TMPF_TRUETYPE)) wcscpy_s(logFont.lfFaceName, L"Arial");
            logFont.lfEscapement = 2700;
            logFont.lfOrientation = 2700;
            // The canvas's own font takes the turned handle, keeping its colour: a font
            // assigned from another would be made again from its name and size, unturned.
            canvas->Font()->SetHandle(CreateFontIndirectW(&logFont));
            const Integer y0 = (Q - tw) / 2 + oy;
            const Integer x0 = (P - th) / 2 + th + ox;
            if (chunk.Top >= y0 + tw || SolidTextColor) {
                canvas->TextOut(x0, y0, text);
            } else {
                TBitmap mask, save;
                Integer ym;
                if (chunk.Top < y0) {
                    makeMask(mask, th, tw, th, 0, &logFont);
                    ym = y0;
                } else {
                    makeMask(mask, th, tw, th, y0 - chunk.Top, &logFont);
                    ym = chunk.Top;
                }
                save.SetSize(th, tw);
                BitBlt(save.Canvas()->Handle(), 0, 0, th, tw, canvas->Handle(), x0 - th, ym, SRCCOPY);
                canvas->TextOut(x0, y0, text);
                BitBlt(canvas->Handle(), x0 - th, ym, th, tw, save.Canvas()->Handle(), 0, 0, SRCCOPY);
                BitBlt(canvas->Handle(), x0 - th, ym, th, tw, mask.Canvas()->Handle(), 0, 0, SRCINVERT);
            }
        }
        canvas->Brush()->SetStyle(bsSolid);
    }

    // 7. One copy to the canvas.
    BitBlt(ACanvas->GetHandle(), OuterRect.Left, OuterRect.Top, P, Q, canvas->Handle(), ox, oy, SRCCOPY);
}
