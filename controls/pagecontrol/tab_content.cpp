// A tab's image and caption: placed inside the tab by the painter's margins and
// offsets, drawn upright or turned (a turned caption is drawn upright on a
// bitmap, turned and cached on the tab). Native styles compose the tab upright
// on its native bitmap, so for them the layout always runs horizontally.
#include "controls/pagecontrol/painter.h"

#include <algorithm>

#include "controls/foundation/themes.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/vcl/bitmap.h"

namespace {

constexpr wchar_t kEllipsis[] = L"...";
constexpr int kThemeTextColor = 3803;  // TMT_TEXTCOLOR

// The text DrawText's end ellipsis shows in AWidth: the caption when it fits,
// else its longest start followed by "...", at last "..." alone.
String ShortenedCaption(const String& ACaption, Integer AWidth, TqxCanvas* ACanvas) {
    // A caption exactly as wide as AWidth still counts as fitting.
    if (MeasureText(ACaption, ACanvas).cx <= AWidth) return ACaption;
    // Tries ever shorter starts, so "Files" is tested as "File...", "Fil..." and so on down to n =
    // 0, which is "..." alone.
    for (size_t n = ACaption.size(); n-- > 0;) {
        String text = ACaption.substr(0, n) + kEllipsis;
        if (MeasureText(text, ACanvas).cx <= AWidth) return text;
    }
    // Reached when even "..." is wider than AWidth. The caller has to check the width again, as
    // CalculateTabContentRects does.
    return kEllipsis;
}

}  // namespace

// Lays the content out in one upright frame, x along the caption and y across it, and turns the
// finished rectangles into control or bitmap coordinates only at the end. An image or caption that
// is absent or does not fit comes back as an empty rectangle, which the drawing methods take as
// nothing to draw.
void TqxPCCustomPainter::CalculateTabContentRects(Integer TabVisibleIndex, TRect& ImageRect, TRect& TextRect) {
    TqxCustomTabControl* control = parentControl_;
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TqxPCPainterClassOps* ops = ClassOps();
    const bool native = IsNativePainting();
    const Integer direction = native ? 0 : control->TextDirection();
    const bool isMain = IsMainTab(TabVisibleIndex);
    const bool hasImage = HasImage(TabVisibleIndex);
    const String& caption = tab->Caption();

    TRect c = tab->GetFullRect();
    if (native) {
        // The native bitmap has its own origin, so the rectangle starts at 0,0. A vertical tab 24
        // wide and 80 high becomes 80 by 24.
        c = control->IsVerticalText() ? TRect(0, 0, c.Height(), c.Width()) : TRect(0, 0, c.Width(), c.Height());
    }
    const Integer fullLength = direction == 0 ? c.Width() : c.Height();
    const Integer thickness = direction == 0 ? c.Height() : c.Width();

    auto adjustMargins = [&](TPoint& M) {
        const Integer position = tab->PaintingPositionIndex();
        if (native && (position == 2 || position == 9 || position == 12)) std::swap(M.X, M.Y);
        // Each step adds to one margin what it takes from the other, so the content moves by one
        // pixel while the usable length stays the same. Margins 6 and 6 become 5 and 7 for the
        // main tab; with an image and text direction 1 the two steps cancel out.
        if (ops->IsTabFocusIndependent()) {
            if (hasImage && control->TextDirection() == 1) {
                ++M.X;
                --M.Y;
            }
            if (isMain) {
                --M.X;
                ++M.Y;
            }
        }
    };
    auto adjustOffsets = [&](TRect& O) {
        if (ops->IsTabFocusIndependent()) {
            // Top grows by what Bottom loses, so centring moves the content by exactly one pixel
            // in y. In direction 2 the y axis runs from right to left (see toReal), so there the
            // other tabs are shifted instead of the main one.
            if ((isMain && direction != 2) || (!isMain && direction == 2)) {
                ++O.Top;
                --O.Bottom;
            }
        } else if (control->Rotate()) {
            O.Top = 0;
            O.Bottom = 0;
        }
        if (ops->IsTabJoinedToPage() && InSet(tab->PaintingPositionIndex(), {5, 7, 10})) std::swap(O.Top, O.Bottom);
    };

    TSize imageSize;
    GetImageSize(imageSize);
    Integer imagePart = 0;
    if (hasImage) {
        imagePart = 2 * control->ImageBorder() + imageSize.cx;
        if (!caption.empty()) imagePart += GetImageTextDistance();
    }
    TPoint margins;
    GetTextNormalMargins(TabVisibleIndex, margins);
    adjustMargins(margins);
    Integer length = fullLength - margins.X - margins.Y;
    TqxCanvas* canvas = Canvas();
    const Integer captionWidth = MeasureText(caption, canvas).cx;
    // Decided with the normal margins. A caption too long for them gets the cut margins instead,
    // and from then on the content starts at the margin and is not centred, even if the wider room
    // now holds the whole caption.
    const bool cut = length - imagePart < captionWidth;
    if (cut) {
        // Gives back the normal margins before taking the cut ones: with a full length of 100,
        // margins 6 and 6 leave 88, and cut margins 2 and 2 then leave 96.
        length += margins.X + margins.Y;
        GetTextCutMargins(TabVisibleIndex, margins);
        adjustMargins(margins);
        length -= margins.X + margins.Y;
    }
    const Integer room = length - imagePart;
    const String shown = ShortenedCaption(caption, room, canvas);
    const TSize shownSize = MeasureText(shown, canvas);
    Integer w = shownSize.cx;
    Integer h = shownSize.cy;
    // Zero width drops the caption altogether, when not even the ellipsis fits or when only an
    // ampersand is left before it.
    if (w > room || shown == L"&...") w = 0;
    // Zero height makes the text frame empty, so toReal turns it into an empty rectangle and a
    // caption taller than the tab is not drawn.
    if (h > thickness) h = 0;

    Integer p = margins.X;
    // Centres image and caption as one block: margin 6, length 88, image part 20 and text 40 give
    // 6 + (88 - 60) / 2 = 20. On a rotated tab with an image, the image stays at the margin and
    // only the text is centred, further down.
    if (!cut && (!hasImage || !control->Rotate())) p += (length - (imagePart + w)) / 2;

    // Rectangles in the caption's upright frame: x along, y across from the caption's top.
    TRect imageFrame;
    TRect textFrame;
    if (hasImage) {
        TRect offsets;
        GetTabImageOffsets(TabVisibleIndex, offsets);
        adjustOffsets(offsets);
        // Centres the image between the offsets: thickness 24, offsets 2 and 2 and a 16 pixel
        // image give y = 2 + (20 - 16) / 2 = 4.
        const Integer y = offsets.Top + (thickness - offsets.Top - offsets.Bottom - imageSize.cy) / 2;
        imageFrame = Bounds(p + control->ImageBorder(), y, imageSize.cx, imageSize.cy);
        p += GetImageTextDistance() + 2 * control->ImageBorder() + imageSize.cx;
    }
    if (w >= 1) {
        // Centres the text in what is left after the image: full length 100, p 30, end margin 6
        // and width 40 move p to 30 + 24 / 2 = 42.
        if (!cut && hasImage && control->Rotate()) p += (fullLength - p - margins.Y - w) / 2;
        TRect offsets;
        GetTabTextOffsets(TabVisibleIndex, offsets);
        adjustOffsets(offsets);
        const Integer y = offsets.Top + (thickness - offsets.Top - offsets.Bottom - h) / 2;
        textFrame = Bounds(p, y, w, h);
    }

    // Direction 1 runs x upward from the bottom edge, direction 2 runs it downward with y counted
    // from the right edge. In a tab of 24 by 100 at the origin, the frame (10, 4, 50, 20) becomes
    // (4, 50, 20, 90) for direction 1 and (4, 10, 20, 50) for direction 2.
    auto toReal = [&](const TRect& F) -> TRect {
        if (F.IsEmpty()) return TRect();
        switch (direction) {
        case 1: return TRect(c.Left + F.Top, c.Bottom - F.Right, c.Left + F.Bottom, c.Bottom - F.Left);
        case 2: return TRect(c.Right - F.Bottom, c.Top + F.Left, c.Right - F.Top, c.Top + F.Right);
        default: return TRect(c.Left + F.Left, c.Top + F.Top, c.Left + F.Right, c.Top + F.Bottom);
        }
    };
    ImageRect = toReal(imageFrame);
    TextRect = toReal(textFrame);
}

// Records the rectangles in TabContentData and lets DoDrawTabEx work on the canvas font, then puts
// the saved font back so that no change to it reaches the next tab.
void TqxPCCustomPainter::PrepareTabContent(Integer TabVisibleIndex, const TRect& ImageRect, const TRect& TextRect) {
    TFont saved;
    saved.Assign(Canvas()->GetFont());
    DoDrawTabEx(TabVisibleIndex, Canvas()->GetFont());
    TabContentData.TabVisibleIndex = TabVisibleIndex;
    TabContentData.ImageRect = ImageRect;
    TabContentData.TextRect = TextRect;
    Canvas()->GetFont()->Assign(&saved);
}

void TqxPCCustomPainter::DrawTabImageAndText(Integer TabVisibleIndex) {
    TqxCustomTabControl* control = parentControl_;
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    TRect imageRect;
    TRect textRect;
    CalculateTabContentRects(TabVisibleIndex, imageRect, textRect);
    // TabContentData is filled before PrepareTabImageAndTextRects runs and is what the drawing
    // below reads, so changes made to it there take effect.
    TabContentData.TabVisibleIndex = TabVisibleIndex;
    TabContentData.ImageRect = imageRect;
    TabContentData.TextRect = textRect;
    PrepareTabImageAndTextRects(TabVisibleIndex, imageRect, textRect);

    // Native captions copy this font, and GetHighlightedTextColor falls back on its colour, so it
    // must be set before anything is drawn.
    Canvas()->GetFont()->SetColor(control->Font()->Color());
    const TColor tabColor = GetTabColor(TabVisibleIndex);
    const Integer imageIndex = control->GetImageIndex(tab->Index());
    if (imageIndex != -1) {
        TCanvas* target =
            IsNativePainting() && tab->NativeBitmap() ? tab->NativeBitmap()->Canvas() : Canvas()->Canvas();
        control->ImageList()->Draw(target, TabContentData.ImageRect.Left, TabContentData.ImageRect.Top, imageIndex,
                                   tab->RealEnabled(), tabColor);
    }
    if (!tab->Caption().empty()) {
        if (!IsNativePainting() && control->IsVerticalText())
            DrawTurnedCaption(TabVisibleIndex);
        else
            DrawCaption(TabVisibleIndex);
    }
    ExcludeTabContentFromClip(TabVisibleIndex);
}

void TqxPCCustomPainter::DrawCaption(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect& r = TabContentData.TextRect;
    if (r.IsEmpty()) return;
    const TColor tabColor = GetTabColor(TabVisibleIndex);
    if (IsNativePainting()) {
        if (TBitmap* bitmap = tab->NativeBitmap())
            DrawCaptionOnBitmap(TabVisibleIndex, bitmap, tab->Caption(), r, tab->RealEnabled(), tabColor);
        // A native tab without a bitmap gets no caption here; there is no fallback to the
        // control's canvas.
        return;
    }
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    DrawCaptionOnBitmap(TabVisibleIndex, &bitmap, tab->Caption(), r, tab->RealEnabled(), tabColor);
    Canvas()->Draw(r.Left, r.Top, &bitmap);
}

void TqxPCCustomPainter::DrawTurnedCaption(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    const TRect& r = TabContentData.TextRect;
    if (r.IsEmpty()) return;
    TBitmap* bitmap = GetTextBitmap(TabVisibleIndex);
    // The turned bitmap is built once and reused until the control drops the text bitmaps, so a
    // change that affects the caption's look must lead to such a drop.
    if (!bitmap) {
        bitmap = CreateTextBitmap(TabVisibleIndex);
        bitmap->SetPixelFormat(pf32bit);
        // The text rectangle is already turned, so its sides are swapped: 20 wide and 80 high is
        // drawn as 80 by 20 and then rotated to fit.
        const TRect upright = Bounds(r.Left, r.Top, r.Height(), r.Width());
        DrawCaptionOnBitmap(TabVisibleIndex, bitmap, tab->Caption(), upright, tab->RealEnabled(),
                            GetTabColor(TabVisibleIndex));
        TqxCanvas::RotateBitmap(bitmap, parentControl_->TextDirection(), false);
    }
    Canvas()->Draw(r.Left, r.Top, bitmap);
}

void TqxPCCustomPainter::DrawCaptionOnBitmap(Integer TabVisibleIndex, TBitmap* ABitmap, const String& ACaption,
                                             const TRect& R, bool AEnabled, TColor ATabColor) {
    const bool native = IsNativePainting();
    TCanvas* canvas = ABitmap->Canvas();
    TRect target = R;
    if (native) {
        canvas->Font()->Assign(Canvas()->GetFont());
    } else {
        // Outside native painting the bitmap holds only the caption, so drawing starts at its
        // origin. A native bitmap is the whole tab, and R is kept as the position on it.
        PrepareContentBitmap(ABitmap, Canvas(), TSize(R.Width(), R.Height()), ATabColor);
        target = TRect(0, 0, R.Width(), R.Height());
    }
    PrepareTabContentBitmap(ABitmap, TabContentData.TextRect, TabVisibleIndex);
    canvas->Brush()->SetStyle(bsClear);
    TqxCanvas drawing(canvas);
    const Integer flags = qxSingleLine | qxShowEndEllipsis | qxAlignLeft | qxAlignTop;
    if (AEnabled) {
        canvas->Font()->SetColor(GetTabTextColor(TabVisibleIndex));
    } else {
        // The disabled look is two passes: the shadow one pixel right and down, then the text over
        // it. The order matters, since the later pass covers the earlier.
        canvas->Font()->SetColor(GetDisabledTextShadowColor());
        TRect shadow = target;
        shadow.Left += 1;
        shadow.Top += 1;
        shadow.Right += 1;
        shadow.Bottom += 1;
        drawing.DrawText(ACaption, shadow, flags);
        canvas->Font()->SetColor(GetDisabledTextColor());
    }
    // Called after the colour is set, so a font change made there wins over the default; a
    // disabled caption's shadow has already been drawn by then.
    DoDrawTabEx(TabVisibleIndex, canvas->Font());
    if (native && AEnabled && ThemeClassUsable(totTab)) {
        Integer part = 0;
        Integer state = 0;
        GetTabNativePartAndState(TabVisibleIndex, part, state);
        qd::DrawThemeText(CachedThemeHandle(totTab), canvas->Handle(), part, state, ACaption,
                          DT_SINGLELINE | DT_END_ELLIPSIS | DT_LEFT | DT_TOP, 0, target.AsRect());
        return;
    }
    drawing.DrawText(ACaption, target, flags);
}

TColor TqxPCCustomPainter::GetTabTextColor(Integer TabVisibleIndex) {
    TqxTab* tab = VisibleTab(TabVisibleIndex);
    // Highlighting takes precedence over hot tracking when a tab has both.
    if (tab->Highlighted()) return GetHighlightedTextColor(TabVisibleIndex);
    if (tab->IsHotTrack()) return parentInfo_->HotTrackColor();
    return clBtnText;
}

TColor TqxPCCustomPainter::GetHighlightedTextColor(Integer TabVisibleIndex) {
    if (!IsNativePainting()) return clHighlightText;
    if (ThemeClassUsable(totTab)) {
        Integer part = 0;
        Integer state = 0;
        GetTabNativePartAndState(TabVisibleIndex, part, state);
        COLORREF color = 0;
        if (SUCCEEDED(qd::GetThemeColor(CachedThemeHandle(totTab), part, state, kThemeTextColor, &color)))
            return static_cast<TColor>(color);
    }
    return Canvas()->GetFont()->Color();
}

void TqxPCCustomPainter::ExcludeTabContentFromClip(Integer TabVisibleIndex) {
    // Native content lives on the tab's bitmap and has nothing to protect on the control's canvas.
    if (IsNativePainting()) return;
    auto content = std::make_unique<TqxRegion>(TabContentData.ImageRect);
    content->Combine(new TqxRegion(TabContentData.TextRect), rcmAdd);
    content->Combine(GetTabClipRgn(TabVisibleIndex), rcmIntersect);
    // Takes the image and caption areas, limited to the tab's own region, out of the clipping, so
    // that what is painted later does not cover them. The canvas receives the region through
    // release.
    Canvas()->SetClipRegion(content.release(), rcmSubtract);
}
