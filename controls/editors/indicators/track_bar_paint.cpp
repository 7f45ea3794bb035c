// Painting of the track bar: background, track, selection band, ticks or
// numbers and the thumb, composed in the view info's own bitmap and copied to
// the canvas in one block. With visual styles the track and thumb are the
// TrackBar theme's parts; otherwise two-colour frames per look-and-feel kind.
#include <algorithm>
#include <array>
#include <cmath>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editors/indicators/ext_edit_utils.h"
#include "controls/editors/indicators/track_bar.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/arithmetic.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/gdi_handles.h"

namespace {

constexpr int kTrackPart = 1;      // TKP_TRACK
constexpr int kTrackVertPart = 2;  // TKP_TRACKVERT

// DrawTrack and DrawThumb use the same test, so the two are either both themed or both drawn by
// hand.
bool ThemedLook(const TqxLookAndFeel* ALookAndFeel) {
    return ALookAndFeel->GetNativeStyle() && NativeStyleThemeUsable(totTrackBar);
}

}  // namespace

// Builds the whole picture in the bitmap before touching the target canvas, so no half-painted
// state shows. Needs the rectangles that the layout has left in the view info.
void TqxCustomTrackBarViewInfo::Paint(TqxCanvas* ACanvas) {
    Bitmap->SetSize(std::max<Integer>(0, Bounds.Width()), std::max<Integer>(0, Bounds.Height()));
    // Bounds that are empty or reversed end up as size zero and paint nothing.
    if (Bitmap->Width() == 0 || Bitmap->Height() == 0) return;
    // Runs before the clip is set, because the frame and background also cover the strip outside
    // ContentRect.
    DrawBackground(ACanvas);
    {
        const HDC dc = BitmapCanvas->GetHandle();
        // The bitmap's canvas is kept between paints. Without the restore, this clip would still
        // be in force when the next background is drawn.
        const int saved = SaveDC(dc);
        TScopeExit restore([&] { RestoreDC(dc, saved); });
        // Marks, numbers or a thumb that run past the content are cut off here and leave the frame
        // intact.
        IntersectClipRect(dc, ContentRect.Left, ContentRect.Top, ContentRect.Right, ContentRect.Bottom);
        DrawContent(BitmapCanvas.get());
    }
    BitBlt(ACanvas->GetHandle(), Bounds.Left, Bounds.Top, Bitmap->Width(), Bitmap->Height(), BitmapCanvas->GetHandle(),
           0, 0, SRCCOPY);
}

void TqxCustomTrackBarViewInfo::DrawBackground(TqxCanvas* ACanvas) {
    TCanvas* canvas = Bitmap->Canvas();
    const TRect whole(0, 0, Bitmap->Width(), Bitmap->Height());
    if (!IsInplace) {
        // With transparency or the native style, a standalone control starts from what its parent
        // shows behind it.
        if ((Transparent || NativeStyle) && EditControl) {
            DrawParentBackground(EditControl, canvas, Bounds);
        } else {
            // The frame and background, drawn where the control's coordinates put them.
            SetWindowOrgEx(canvas->Handle(), Bounds.Left, Bounds.Top, nullptr);
            // The origin must return to zero, even after an exception, as DrawContent and the
            // final copy work in bitmap coordinates.
            TScopeExit reset([&] { SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr); });
            DrawEditBackgroundAndButtons(BitmapCanvas.get(), this, true, 0);
        }
    } else if (Transparent) {
        // Takes what is already on the target into the bitmap, so that the final copy puts it back
        // with the track bar on top.
        BitBlt(canvas->Handle(), 0, 0, whole.Width(), whole.Height(), ACanvas->GetHandle(), Bounds.Left, Bounds.Top,
               SRCCOPY);
    } else {
        bool done;
        {
            // The custom drawing works in the coordinates of Bounds, so the origin is shifted for
            // it. The inner scope ends that shift before the fallback fill, whose rectangle starts
            // at 0, 0.
            SetWindowOrgEx(canvas->Handle(), Bounds.Left, Bounds.Top, nullptr);
            TScopeExit reset([&] { SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr); });
            done = DoInplaceCustomDraw(BitmapCanvas.get());
        }
        if (!done) FillRectSolid(BitmapCanvas.get(), whole, BackgroundColor);
    }
}

// Paints from back to front: the thumb comes last and covers the track, the band and the marks.
// The band belongs to the track and is left out together with it.
void TqxCustomTrackBarViewInfo::DrawContent(TqxCanvas* ACanvas) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    if (p->ShowTrack()) {
        DrawTrack(ACanvas);
        if (SelectionVisible) DrawSelection(ACanvas);
    }
    if (p->ShowTicks()) DrawTicks(ACanvas);
    switch (p->ThumbType()) {
    case qxttRegular: DrawThumb(ACanvas); break;
    // The handler draws into the bitmap, so it gets ThumbRect relative to the bitmap and not to
    // the control.
    case qxttCustom: p->DoDrawThumb(ACanvas, ThumbRect); break;
    case qxttNone: break;
    }
}

void TqxCustomTrackBarViewInfo::DrawTrack(TqxCanvas* ACanvas) {
    if (ThemedLook(LookAndFeel.get())) {
        const bool horizontal = TrackBarProperties()->Orientation() == tboHorizontal;
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTrackBar), ACanvas->GetHandle(),
                                     horizontal ? kTrackPart : kTrackVertPart, ThumbState, TrackRect);
        return;
    }
    FillRectSolid(ACanvas, TrackRect, TrackBarProperties()->TrackColor());
    TRect R = TrackRect;
    R.Right -= 1;
    TRect inner;
    // A second frame is drawn in the rectangle the first hands back through inner, which gives the
    // flat and standard kinds a border of two nested lines. Other kinds get a single one.
    switch (LookAndFeel->GetKind()) {
    case lfFlat:
        DrawTwoColorFrame(ACanvas, R, clBtnShadow, clBtnHighlight, inner);
        DrawTwoColorFrame(ACanvas, inner, clBtnFace, clBtnFace, inner);
        break;
    case lfStandard:
        DrawTwoColorFrame(ACanvas, R, clBtnShadow, clBtnHighlight, inner);
        DrawTwoColorFrame(ACanvas, inner, cl3DDkShadow, cl3DLight, inner);
        break;
    default: DrawTwoColorFrame(ACanvas, R, clWindowFrame, clWindowFrame, inner); break;
    }
}

void TqxCustomTrackBarViewInfo::DrawSelection(TqxCanvas* ACanvas) {
    FillRectSolid(ACanvas, SelectionRect, TrackBarProperties()->SelectionColor());
}

// Marks Min, Max and the multiples of Frequency between them with lines or numbers. The marks are
// placed off the thumb's edges, not the track's, so they stay clear of the thumb at each position.
void TqxCustomTrackBarViewInfo::DrawTicks(TqxCanvas* ACanvas) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    TCanvas* canvas = ACanvas->Canvas();
    if (Font) canvas->SetFont(Font);
    canvas->Font()->SetColor(TextColor);
    canvas->Pen()->SetColor(TickColor);
    canvas->Brush()->SetColor(clBtnFace);
    const bool horizontal = p->Orientation() == tboHorizontal;
    const bool verticalText = p->TextOrientation() == tbtoVertical;
    // Vertical text reads upwards, in a TrueType face.
    TFont upright;
    // Copied before the font is turned, colour included. The restore runs on leaving the method,
    // also by an exception; otherwise later text on this canvas would come out sideways.
    upright.Assign(canvas->Font());
    TScopeExit restoreFont([&] {
        if (verticalText) canvas->SetFont(&upright);
    });
    if (verticalText) {
        // Starting from the current font's description keeps its size and weight in the turned
        // font.
        LOGFONTW log{};
        GetObjectW(canvas->Font()->Handle(), sizeof(log), &log);
        TEXTMETRICW metrics{};
        GetTextMetricsW(canvas->Handle(), &metrics);
        // A raster face cannot be turned by GDI, so Arial takes its place.
        if (!(metrics.tmPitchAndFamily & TMPF_TRUETYPE)) wcscpy_s(log.lfFaceName, L"Arial");
        // Escapement and orientation count tenths of a degree anticlockwise, so 900 is a quarter
        // turn.
        log.lfEscapement = 900;
        log.lfOrientation = 900;
        // The canvas's own font takes the turned handle, keeping its colour: a font
        // assigned from another would be made again from its name and size, unturned.
        canvas->Font()->SetHandle(CreateFontIndirectW(&log));
    }
    // On a vertical bar these two stand for the right and the left side.
    const bool below = p->TickMarks() != qxtmTopLeft;
    const bool above = p->TickMarks() != qxtmBottomRight;
    const Integer along0 = horizontal ? TrackRect.Left : TrackRect.Top;
    const TRect& T = ThumbRect;
    // The next value marked after V: a multiple of Frequency or Max. Marks that
    // would fall on the pixel just drawn are passed over, so a range of
    // millions paints no more marks than the track has pixels.
    const Int64 frequency = p->Frequency(), minimum = p->Min(), maximum = p->Max();
    auto offsetOf = [&](Int64 V) { return Trunc(static_cast<double>(V - minimum) * PixelsPerValue); };
    auto nextMarked = [&](Int64 V) {
        // A frequency of zero or less goes straight to Max, which leaves marks at the two ends
        // alone.
        Int64 next = maximum;
        if (frequency > 0) {
            Int64 rest = V % frequency;
            // The remainder of a negative value is negative in C++ and has to be brought into 0 to
            // frequency - 1. From -7 with frequency 5 the rest -2 becomes 3 and the next mark is
            // -7 - 3 + 5 = -5; without this it would be 0.
            if (rest < 0) rest += frequency;
            next = std::min(next, V - rest + frequency);
        }
        return next;
    };
    auto nextMark = [&](Int64 V) {
        // Going one past Max ends the loop. The values are Int64, so this works even when Max is
        // the largest Integer.
        if (V >= maximum) return maximum + 1;
        Int64 next = nextMarked(V);
        // Several marks can share a pixel only below one pixel per value, and the test for more
        // than zero also protects the division. Max is exempt, so the last mark is drawn
        // regardless.
        if (next < maximum && PixelsPerValue > 0 && PixelsPerValue < 1 && offsetOf(next) == offsetOf(V)) {
            // Jumps to the first value on the next pixel. At 0.25 pixels per value and frequency
            // 1, the mark after 0 would be 1, on the same pixel; ceil(1 / 0.25) gives 4. Searching
            // from 3 then lets 4 itself be found.
            const Int64 firstOnNextPixel = minimum + static_cast<Int64>(std::ceil((offsetOf(V) + 1) / PixelsPerValue));
            if (firstOnNextPixel > next) next = nextMarked(firstOnNextPixel - 1);
        }
        return next;
    };
    for (Int64 v = minimum; v <= maximum; v = nextMark(v)) {
        const bool end = v == p->Min() || v == p->Max();
        if (!end && !(p->Frequency() > 0 && v % p->Frequency() == 0)) continue;
        // Half the thumb's length moves the mark from the thumb's leading edge to its middle, so
        // the thumb's centre stands at the mark of its value.
        const Integer pos =
            static_cast<Integer>(Trunc(static_cast<double>(v - p->Min()) * PixelsPerValue)) + along0 + ThumbLength / 2;
        // The marks at Min and Max are half as long again: a size of 4 gives 6.
        const Integer len = end ? p->TickSize() + p->TickSize() / 2 : p->TickSize();
        // In the tbttValueNumber type, numbers appear at the two ends and at the current position
        // if a mark falls there; the other marks are lines. Types other than this and tbttTicks
        // write a number at each mark.
        const bool line = p->TickType() == tbttTicks || (p->TickType() == tbttValueNumber && !end && v != Position);
        if (line) {
            if (horizontal) {
                if (below)
                    DrawColoredLine(canvas, TickColor, TPoint(pos, T.Bottom + 2), TPoint(pos, T.Bottom + len + 2));
                if (above) DrawColoredLine(canvas, TickColor, TPoint(pos, T.Top - len - 1), TPoint(pos, T.Top - 1));
            } else {
                if (below) DrawColoredLine(canvas, TickColor, TPoint(T.Right + 2, pos), TPoint(T.Right + len + 2, pos));
                if (above) DrawColoredLine(canvas, TickColor, TPoint(T.Left - len - 1, pos), TPoint(T.Left - 1, pos));
            }
            continue;
        }
        const String text = IntToStr(static_cast<Integer>(v));
        const Integer W = canvas->TextWidth(text), H = canvas->TextHeight(text);
        // A clear brush keeps the text from painting a box over the background.
        canvas->Brush()->SetStyle(bsClear);
        auto draw = [&](Integer x, Integer y) { ACanvas->DrawText(text, TRect(x, y, x + W + 2, y + H + 2), 0, true); };
        if (horizontal) {
            if (!verticalText) {
                if (below) draw(pos - W / 2, T.Bottom + 1);
                if (above) draw(pos - W / 2, T.Top - H - 1);
            } else {
                // Turned text starts at its lower end and runs up from there. Starting W below
                // puts its upper end one pixel under the thumb, while on the upper side it can
                // start right above the thumb. Its height now lies along the track, hence the
                // centring by H.
                if (below) draw(pos - (H / 2 - 1), T.Bottom + W + 1);
                if (above) draw(pos - (H / 2 - 1), T.Top - 1);
            }
        } else {
            if (!verticalText) {
                if (below) draw(T.Right + 2, pos - H / 2);
                if (above) draw(T.Left - W - 1, pos - H / 2);
            } else {
                // The text runs upwards along the bar, so it starts half its width below the mark
                // to be centred on it.
                if (below) draw(T.Right + 2, pos + W / 2);
                if (above) draw(T.Left - H - 1, pos + W / 2);
            }
        }
    }
}

// Supplies the fill for the hand-drawn thumb; a themed or custom thumb does not come here.
// Hovering and dragging differ in colour only for the ultra-flat and Office 11 kinds, while the
// others use ThumbHighlightColor for both.
TColor TqxCustomTrackBarViewInfo::GetThumbColor() const {
    const TqxLookAndFeelKind kind = LookAndFeel->GetKind();
    switch (ThumbState) {
    case 2:
    case 3:
        if (kind == lfUltraFlat || kind == lfOffice11)
            return GetEditButtonHighlightColor(ThumbState == 3, kind == lfOffice11);
        return TrackBarProperties()->ThumbHighlightColor();
    case 5: return clBtnShadow;
    default: return TrackBarProperties()->ThumbColor();
    }
}

void TqxCustomTrackBarViewInfo::DrawThumb(TqxCanvas* ACanvas) {
    if (ThemedLook(LookAndFeel.get())) {
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTrackBar), ACanvas->GetHandle(), GetThumbPart(), ThumbState,
                                     ThumbRect);
        return;
    }
    const TColor color = GetThumbColor();
    if (PointedThumb) {
        // The point faces the marks. PointedThumb excludes marks on both sides, so the else branch
        // is qxtmTopLeft.
        if (TrackBarProperties()->TickMarks() == qxtmBottomRight)
            DrawPointedThumb(ACanvas, color);
        else
            DrawPointedThumbReversed(ACanvas, color);
        return;
    }
    TRect inner;
    switch (LookAndFeel->GetKind()) {
    case lfFlat: DrawTwoColorFrame(ACanvas, ThumbRect, clWindow, clBtnShadow, inner); break;
    case lfStandard:
        DrawTwoColorFrame(ACanvas, ThumbRect, clWindow, clWindowFrame, inner);
        DrawTwoColorFrame(ACanvas, inner, clBtnFace, clBtnShadow, inner);
        break;
    default: DrawTwoColorFrame(ACanvas, ThumbRect, clWindowFrame, clWindowFrame, inner); break;
    }
    // Widens the fill by one pixel to the right and down, the same extra pixel GetThumbBounds adds
    // to the mouse area when it has no theme size.
    inner.Right += 1;
    inner.Bottom += 1;
    FillRectSolid(ACanvas, inner, color);
}

// Each Last argument is the index of the final point, so an array of four is passed with 3. The
// lines go light, mid, dark, and where they share a corner the later one stays visible. The flat
// kind leaves out mid; kinds other than flat and standard draw light and dark in one colour as a
// plain outline.
void TqxCustomTrackBarViewInfo::DrawKindLines(TqxCanvas* ACanvas, const TPoint* ALight, Integer ALightLast,
                                              const TPoint* AMid, Integer AMidLast, const TPoint* ADark,
                                              Integer ADarkLast) {
    auto line = [&](const TPoint* APoints, Integer ALast, TColor AColor) {
        DrawPolylineInclusive(ACanvas, std::span<const TPoint>(APoints, ALast + 1), ALast, AColor);
    };
    switch (LookAndFeel->GetKind()) {
    case lfFlat:
        line(ALight, ALightLast, clBtnHighlight);
        line(ADark, ADarkLast, clBtnShadow);
        break;
    case lfStandard:
        line(ALight, ALightLast, clBtnHighlight);
        line(AMid, AMidLast, clBtnShadow);
        line(ADark, ADarkLast, cl3DDkShadow);
        break;
    default:
        line(ALight, ALightLast, clWindowText);
        line(ADark, ADarkLast, clWindowText);
        break;
    }
}

namespace {

void FillPolygon(TqxCanvas* ACanvas, std::span<const TPoint> APoints, TColor AColor) {
    TCanvas* canvas = ACanvas->Canvas();
    // Polygon draws its outline with the pen, so the pen takes the fill colour too and no edge of
    // another colour remains.
    canvas->Pen()->SetColor(AColor);
    canvas->Brush()->SetColor(AColor);
    // DrawTicks may have left the brush clear after writing numbers, and a clear brush would leave
    // the shape unfilled.
    canvas->Brush()->SetStyle(bsSolid);
    ACanvas->Polygon(APoints);
}

}  // namespace

// Draws the thumb with its point to the bottom, or to the right on a vertical bar. The slopes
// begin c pixels before the tip and run at 45 degrees. They meet in the middle because
// CalculateThumbRect makes the thumb exactly 2 * c long.
void TqxCustomTrackBarViewInfo::DrawPointedThumb(TqxCanvas* ACanvas, TColor AColor) {
    const Integer L = ThumbRect.Left, T = ThumbRect.Top, R = ThumbRect.Right, B = ThumbRect.Bottom;
    const Integer c = ThumbLength / 2;
    if (TrackBarProperties()->Orientation() == tboVertical) {
        const std::array<TPoint, 6> polygon{TPoint(L + 1, B),     TPoint(L + 1, T + 1),     TPoint(R - c, T + 1),
                                            TPoint(R - 1, T + c), TPoint(R - 1, T + c + 1), TPoint(R - c, B)};
        // The tip is two pixels wide here: with T = 65, B = 75 and c = 5, the light line ends in
        // row 70 and the dark one in row 75 - 5 + 1 = 71.
        const std::array<TPoint, 4> light{TPoint(L, B), TPoint(L, T), TPoint(R - c, T), TPoint(R, T + c)};
        const std::array<TPoint, 3> mid{TPoint(L + 1, B), TPoint(R - c, B), TPoint(R - 1, B - c + 1)};
        const std::array<TPoint, 3> dark{TPoint(L, B + 1), TPoint(R - c, B + 1), TPoint(R, B - c + 1)};
        DrawPolylineInclusive(ACanvas, light, 3, clWindow);
        DrawPolylineInclusive(ACanvas, mid, 2, clBtnShadow);
        DrawPolylineInclusive(ACanvas, dark, 2, clWindowText);
        FillPolygon(ACanvas, polygon, AColor);
        // Drawn after the fill, which covers part of the lines above, so the outline of the
        // current kind ends up on top.
        DrawKindLines(ACanvas, light.data(), 3, mid.data(), 2, dark.data(), 2);
    } else {
        const std::array<TPoint, 6> polygon{TPoint(R - 1, T + 1),     TPoint(L + 1, T + 1), TPoint(L + 1, B - c),
                                            TPoint(L + c - 1, B - 1), TPoint(L + c, B - 1), TPoint(R - 1, B - c)};
        // For a thumb from (65, 10) to (75, 29) with c = 5, the sides run straight down to row 24
        // and then slope to the tip at (70, 29). Light covers the top and left, dark the right and
        // the slope up from the tip.
        const std::array<TPoint, 4> light{TPoint(R, T), TPoint(L, T), TPoint(L, B - c), TPoint(L + c, B)};
        const std::array<TPoint, 3> mid{TPoint(L + c, B - 1), TPoint(R - 1, B - c), TPoint(R - 1, T + 1)};
        const std::array<TPoint, 3> dark{TPoint(L + c, B), TPoint(R, B - c), TPoint(R, T)};
        DrawPolylineInclusive(ACanvas, light, 3, clWindow);
        DrawPolylineInclusive(ACanvas, mid, 2, clBtnShadow);
        DrawPolylineInclusive(ACanvas, dark, 2, clWindowText);
        FillPolygon(ACanvas, polygon, AColor);
        DrawKindLines(ACanvas, light.data(), 3, mid.data(), 2, dark.data(), 2);
    }
}

// The mirror image, with the point to the top, or to the left on a vertical bar. Fills first and
// outlines once afterwards.
void TqxCustomTrackBarViewInfo::DrawPointedThumbReversed(TqxCanvas* ACanvas, TColor AColor) {
    const Integer L = ThumbRect.Left, T = ThumbRect.Top, R = ThumbRect.Right, B = ThumbRect.Bottom;
    const Integer c = ThumbLength / 2;
    if (TrackBarProperties()->Orientation() == tboVertical) {
        const std::array<TPoint, 6> polygon{TPoint(R - 2, B),     TPoint(R - 2, T + 1),     TPoint(L + c, T + 1),
                                            TPoint(L + 1, T + c), TPoint(L + 1, T + c + 1), TPoint(L + c, B)};
        const std::array<TPoint, 3> light{TPoint(R, T), TPoint(L + c, T), TPoint(L, T + c)};
        const std::array<TPoint, 4> mid{TPoint(R - 1, T + 1), TPoint(R - 1, B), TPoint(L + c, B),
                                        TPoint(L + 1, B - c + 1)};
        const std::array<TPoint, 4> dark{TPoint(R, T), TPoint(R, B + 1), TPoint(L + c, B + 1), TPoint(L, B - c + 1)};
        FillPolygon(ACanvas, polygon, AColor);
        DrawKindLines(ACanvas, light.data(), 2, mid.data(), 3, dark.data(), 3);
    } else {
        // The fill stays inside the outline, so the lines drawn next frame it. For a thumb from
        // (65, 10) to (75, 29) with c = 5, the tip is at (70, 10) and the slopes reach the sides
        // in row 15.
        const std::array<TPoint, 6> polygon{TPoint(R - 1, B - 2),     TPoint(L + 1, B - 2), TPoint(L + 1, T + c),
                                            TPoint(L + c - 1, T + 2), TPoint(L + c, T + 2), TPoint(R - 1, T + c)};
        const std::array<TPoint, 3> light{TPoint(L, B), TPoint(L, T + c), TPoint(L + c, T)};
        const std::array<TPoint, 4> mid{TPoint(L + c, T + 1), TPoint(R - 1, T + c), TPoint(R - 1, B - 1),
                                        TPoint(L, B - 1)};
        const std::array<TPoint, 4> dark{TPoint(L + c, T), TPoint(R, T + c), TPoint(R, B), TPoint(L, B)};
        FillPolygon(ACanvas, polygon, AColor);
        // Light has three points here and mid and dark four, because the long bottom edge now lies
        // on the shaded side; the last indices must follow the array sizes.
        DrawKindLines(ACanvas, light.data(), 2, mid.data(), 3, dark.data(), 3);
    }
}
