/*
 * Works out where the spin buttons of an edit go and how they look, then paints them. The view
 * data first lays out all the buttons in one pass, storing rectangles, theme parts, arrow size and
 * separator line in the view info, then turns each button's state into a theme state once the
 * inherited calculation is done. Painting reads only those stored results: a nonzero theme state
 * sends a button to the theme, otherwise the button style picks one of the hand-drawn looks.
 * Button codes, not visible positions, select rectangles, parts and arrows, so the codes must stay
 * 0 to 3.
 */
#include "controls/editors/buttonspin/spin_edit_view_info.h"

#include <algorithm>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"

namespace {

// Spin theme parts.
constexpr int kSpinUpPart = 1;        // SPNP_UP
constexpr int kSpinDownPart = 2;      // SPNP_DOWN
constexpr int kSpinUpHorzPart = 3;    // SPNP_UPHORZ
constexpr int kSpinDownHorzPart = 4;  // SPNP_DOWNHORZ

// Button codes.
constexpr Integer kDown = 0;
constexpr Integer kUp = 1;
constexpr Integer kFastDown = 2;
constexpr Integer kFastUp = 3;

// Arrow directions of DrawArrowGlyphs.
constexpr Integer kArrowUp = 0;
constexpr Integer kArrowDown = 1;
constexpr Integer kArrowLeft = 2;
constexpr Integer kArrowRight = 3;

// The result is never 0, because DrawButtonBorder takes a zero NativeState to mean that the button
// is not themed. States without a case of their own count as normal, 1.
Integer NativeStateOf(TqxEditButtonState AState) {
    switch (AState) {
    case ebsDisabled: return 4;
    case ebsPressed: return 3;
    case ebsHot: return 2;
    default: return 1;
    }
}

// The fast buttons use the horizontal parts even in sbpVert, since LayOutButtons makes them
// full-height columns beside the stacked pair.
Integer NativePartOf(Integer AButton, TqxSpinEditButtonsPosition APosition) {
    const bool vertical = APosition == sbpVert;
    switch (AButton) {
    case kDown: return vertical ? kSpinDownPart : kSpinDownHorzPart;
    case kUp: return vertical ? kSpinUpPart : kSpinUpHorzPart;
    case kFastDown: return kSpinDownHorzPart;
    default: return kSpinUpHorzPart;
    }
}

// Rounds up for values of zero or more: 7 gives 4, 6 gives 3.
Integer CeilHalf(Integer V) { return (V + 1) / 2; }

}  // namespace

// --- TqxSpinEditViewData ---------------------------------------------------------------

TqxSpinEditButtonsPosition TqxSpinEditViewData::Position() const {
    // Properties of another class, or none, fall back to the stacked layout.
    auto* props = dynamic_cast<TqxCustomSpinEditProperties*>(Properties);
    return props ? props->SpinButtons()->Position() : sbpVert;
}

// While a step key is held, KeySpinButton is nonzero and no button can be pressed with the mouse,
// so only the key's button shows as pressed.
bool TqxSpinEditViewData::CanPressButton(TqxCustomEditViewInfo*, Integer) { return KeySpinButton == 0; }

// KeySpinButton is the button code plus 1, which leaves 0 free for "no key". Holding the key for
// up stores 2 and matches the button whose ButtonIndex is 1, wherever that button stands among the
// visible ones.
bool TqxSpinEditViewData::IsButtonPressed(TqxCustomEditViewInfo* AViewInfo, Integer AButtonVisibleIndex) {
    return KeySpinButton != 0 && AViewInfo->ButtonInfo(AButtonVisibleIndex)->ButtonIndex + 1 == KeySpinButton;
}

void TqxSpinEditViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                    TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The inherited calculation has to come first: the loop below reads the State it leaves in
    // each button.
    TqxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    const bool native = AViewInfo->NativeStyle && NativeStyleThemeUsable(totSpin);
    HTHEME theme = native ? CachedThemeHandle(totSpin) : nullptr;
    for (Integer i = 0; i < AViewInfo->ButtonCount(); ++i) {
        TqxEditButtonViewInfoData& data = AViewInfo->ButtonInfo(i)->Data;
        // Clearing both fields turns theming off for painting: a zero state sends DrawButtonBorder
        // to the style painters, and a zero part makes InternalPaint skip the separator line. This
        // also discards parts that the layout set when the theme proves unusable.
        if (!native) {
            data.NativeState = 0;
            data.NativePart = 0;
            continue;
        }
        data.NativeState = NativeStateOf(data.State);
        // The theme handle can be null even when native is true; the flag is then false and the
        // theme is not queried.
        data.BackgroundPartiallyTransparent =
            theme && qd::IsThemeBackgroundPartiallyTransparent(theme, data.NativePart, data.NativeState);
    }
}

void TqxSpinEditViewData::CalculateButtonViewInfo(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                                                  Integer AButtonVisibleIndex) {
    TqxCustomTextEditViewData::CalculateButtonViewInfo(ACanvas, AViewInfo, R, AButtonVisibleIndex);
    TqxEditButtonViewInfo* info = AViewInfo->ButtonInfo(AButtonVisibleIndex);
    // The down buttons of the left-right layout sit at the left end.
    if (Position() == sbpHorzLeftRight && (info->ButtonIndex == kDown || info->ButtonIndex == kFastDown))
        info->Data.LeftAlignment = true;
}

// The framework asks for the buttons from the last one back; the first call lays out all.
void TqxSpinEditViewData::CalculateButtonBounds(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                                                Integer AButtonVisibleIndex) {
    auto* viewInfo = dynamic_cast<TqxSpinEditViewInfo*>(AViewInfo);
    // Fewer than two buttons leave no pair to arrange, so the inherited layout handles them.
    if (!viewInfo || viewInfo->ButtonCount() < 2) {
        TqxCustomTextEditViewData::CalculateButtonBounds(ACanvas, AViewInfo, R, AButtonVisibleIndex);
        return;
    }
    if (AButtonVisibleIndex == viewInfo->ButtonCount() - 1) LayOutButtons(ACanvas, viewInfo, R);
}

void TqxSpinEditViewData::LayOutButtons(TqxCanvas* ACanvas, TqxSpinEditViewInfo* AViewInfo, const TRect& AArea) {
    TqxSpinEditViewInfo& vi = *AViewInfo;
    const TqxSpinEditButtonsPosition position = Position();
    const bool fast = vi.ButtonCount() >= 4;
    // One pixel kept free between the down and up buttons under the native style; InternalPaint
    // fills it with the background colour where a separator line is set.
    const Integer N = NativeStyle ? 1 : 0;
    TRect R = AArea;

    const Integer BW = CalcEditButtonWidth(ACanvas, vi.ButtonInfo(vi.ButtonCount() - 1));
    Integer W;
    // W is the width of a side-by-side down or up button. The native style takes half the height
    // of a one-line edit in the current font, so a height of 21 gives 11. Otherwise it follows the
    // arrow: an arrow.cy of 3 gives 4 * 3 - 3 = 9.
    if (NativeStyle) {
        TSize margins;
        GetContentMarginsSize(margins);
        ACanvas->SetFont(Style->GetPaintFont());
        TRect content, client;
        GetContentExtent(ACanvas, AViewInfo, content);
        GetClientExtent(ACanvas, client);
        const Integer h =
            margins.cy + ACanvas->TextHeight(L"Zg") + content.Top + content.Bottom - client.Top - client.Bottom - 1;
        W = CeilHalf(h);
    } else {
        TSize arrow;
        // The arrow is measured against half the height so that it suits a stacked button; the
        // same size then serves all the layouts.
        ArrowDimensions(TSize(BW + 2, R.Height() / 2 + 2), kArrowUp, arrow);
        vi.ArrowSize = arrow.cy;
        W = 4 * arrow.cy - 3;
    }
    // Fast buttons are one and a half times as wide, rounded up: W = 9 gives 14, W = 11 gives 17.
    const Integer FW = CeilHalf(3 * W);

    TRect bounds[4];
    vi.ButtonsPosition = position;
    // Buttons are cut from the right end of R, which shrinks after each cut, so the order of these
    // steps is the order on screen. From left to right, sbpVert gives fast down, the stacked pair,
    // fast up; sbpHorzRight gives fast down, down, up, fast up.
    if (fast) {
        bounds[kFastUp] = TRect(R.Right - FW, R.Top, R.Right, R.Bottom);
        R.Right = bounds[kFastUp].Left;
    }
    if (position == sbpVert) {
        // The down button takes what is left, including an odd pixel. With a height of 20 and N =
        // 1, up covers rows 0 to 8, row 9 is the gap and down covers rows 10 to 19.
        bounds[kUp] = TRect(R.Right - BW, R.Top, R.Right, R.Top + (R.Height() - N) / 2);
        bounds[kDown] = TRect(R.Right - BW, bounds[kUp].Bottom + N, R.Right, R.Bottom);
        R.Right = bounds[kDown].Left;
        if (fast) bounds[kFastDown] = TRect(R.Right - FW, R.Top, R.Right, R.Bottom);
    } else {
        bounds[kUp] = TRect(R.Right - W, R.Top, R.Right, R.Bottom);
        R.Right = bounds[kUp].Left - N;
        // Here the down buttons are cut from the left end instead, fast down outermost, which
        // leaves the space between down and up free.
        if (position == sbpHorzLeftRight) {
            if (fast) {
                bounds[kFastDown] = TRect(R.Left, R.Top, R.Left + FW, R.Bottom);
                R.Left = bounds[kFastDown].Right;
            }
            bounds[kDown] = TRect(R.Left, R.Top, R.Left + W, R.Bottom);
        } else {
            bounds[kDown] = TRect(R.Right - W, R.Top, R.Right, R.Bottom);
            R.Right = bounds[kDown].Left;
            if (fast) bounds[kFastDown] = TRect(R.Right - FW, R.Top, R.Right, R.Bottom);
        }
    }

    // Reset first, because sbpHorzLeftRight and the non-native styles set no line and would
    // otherwise keep one from an earlier layout.
    vi.SeparatorLine[0] = TPoint();
    vi.SeparatorLine[1] = TPoint();
    // Both end points lie on the line itself, hence the - 1 on the far end. The line runs through
    // the gap of N pixels, which starts at the down button's right edge here and at the up
    // button's bottom edge in sbpVert.
    if (NativeStyle && position == sbpHorzRight) {
        vi.SeparatorLine[0] = TPoint(bounds[kDown].Right, bounds[kDown].Top);
        vi.SeparatorLine[1] = TPoint(bounds[kDown].Right, bounds[kDown].Bottom - 1);
    } else if (NativeStyle && position == sbpVert) {
        vi.SeparatorLine[0] = TPoint(bounds[kUp].Left, bounds[kUp].Bottom);
        vi.SeparatorLine[1] = TPoint(bounds[kUp].Right - 1, bounds[kUp].Bottom);
    }
    for (Integer i = 0; i < vi.ButtonCount() && i < 4; ++i) {
        TqxEditButtonViewInfo* info = vi.ButtonInfo(i);
        // The rectangles are stored by button code, so each button finds its own whatever its
        // visible position.
        const Integer code = info->ButtonIndex;
        info->Bounds = bounds[code];
        info->VisibleBounds = bounds[code];
        info->Data.NativePart = NativeStyle ? NativePartOf(code, position) : 0;
    }
}

QV_DEFINE_CLASS(TqxSpinEditViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- TqxSpinEditViewInfo ---------------------------------------------------------------

void TqxSpinEditViewInfo::InternalPaint(TqxCanvas* ACanvas) {
    PaintTextEditViewInfo(ACanvas, this);
    if (ButtonCount() == 0 || ButtonInfo(0)->Data.NativePart == 0 || ButtonsPosition == sbpHorzLeftRight) return;
    // Turns the inclusive end points into a rectangle with exclusive right and bottom edges: (30,
    // 0) to (30, 19) becomes 30, 0, 31, 20, one pixel wide.
    const TRect line(SeparatorLine[0].X, SeparatorLine[0].Y, SeparatorLine[1].X + 1, SeparatorLine[1].Y + 1);
    FillRectSolid(ACanvas, line, BackgroundColor);
}

void TqxSpinEditViewInfo::DrawButtonBorder(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TqxEditButtonStyle AStyle,
                                           const TRect& R) {
    TqxEditButtonViewInfo* button = ButtonInfo(AButtonVisibleIndex);
    // The state set by Calculate decides, not AStyle. A themed button is done here even if no
    // theme handle can be had; it does not fall through to the style painters.
    if (button->Data.NativeState != 0) {
        if (HTHEME theme = CachedThemeHandle(totSpin))
            qd::DrawThemeBackgroundByRef(theme, ACanvas->GetHandle(), button->Data.NativePart, button->Data.NativeState,
                                         button->Bounds);
        return;
    }
    switch (AStyle) {
    case btsHotFlat: DrawHotFlatButton(ACanvas, AButtonVisibleIndex); break;
    case btsUltraFlat: DrawUltraFlatButton(ACanvas, AButtonVisibleIndex, false); break;
    case btsOffice11: DrawUltraFlatButton(ACanvas, AButtonVisibleIndex, true); break;
    default: DrawEditButton(ACanvas, this, AButtonVisibleIndex, AStyle, R); break;
    }
}

void TqxSpinEditViewInfo::DrawHotFlatButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex) {
    TqxEditButtonViewInfo* button = ButtonInfo(AButtonVisibleIndex);
    const TqxEditButtonViewInfoData& data = button->Data;
    TColor fill = clBtnFace;
    TColor arrow = clBtnText;
    if (data.State == ebsPressed) {
        fill = clBtnText;
        arrow = clBtnHighlight;
    } else if (data.State == ebsHot) {
        fill = clBtnShadow;
        arrow = data.Transparent ? clBtnShadow : clBtnHighlight;
    }
    // Comes after the state colours so that a transparent button shows its background in every
    // state. The arrow colour chosen above stays, which is why the hot case already looks at
    // Transparent.
    if (data.Transparent) fill = data.BackgroundColor;
    // Frame kind by button (down and up of two and of four buttons, fast down, fast up) and position.
    static constexpr Integer kinds[6][3] = {{1, 3, 7}, {3, 2, 6}, {1, 2, 5}, {3, 2, 4}, {0, 3, 3}, {2, 2, 2}};
    const Integer code = button->ButtonIndex;
    // Rows 0 and 1 are down and up of two buttons, 2 and 3 the same of four, 4 and 5 the fast
    // ones: up of four is 2 + 1 = 3, fast down is 2 + 2 = 4. The columns follow the declaration
    // order of TqxSpinEditButtonsPosition, so reordering that enum breaks the table.
    const Integer row = code >= kFastDown ? 2 + code : (ButtonCount() == 4 ? 2 : 0) + code;
    const Integer kind = kinds[row][ButtonsPosition];
    TRect r = button->Bounds;
    auto sides = [&](TqxBorders AShadow, TqxBorders AFill) {
        DrawRectSides(ACanvas, r, AShadow, clBtnShadow);
        DrawRectSides(ACanvas, r, AFill, fill);
    };
    // Neighbours share one shadow line: a side already drawn by the next button is painted in the
    // fill colour instead. In a stacked pair, up has kind 6, a full frame, and down has kind 7,
    // which leaves out its top. Kinds 1, 3 and 6 take the full frame in the default branch.
    switch (kind) {
    case 0: sides(TqxBorders{bLeft, bTop, bBottom}, TqxBorders{bRight}); break;
    case 2:
    case 4: sides(TqxBorders{bTop, bRight, bBottom}, TqxBorders{bLeft}); break;
    case 5: sides(TqxBorders{bRight, bBottom}, TqxBorders{bLeft, bTop}); break;
    case 7: sides(TqxBorders{bLeft, bRight, bBottom}, TqxBorders{bTop}); break;
    default:
        ACanvas->FrameRect(r, clBtnShadow, 1);
        InflateRect(r.AsRect(), -1, -1);
        break;
    }
    DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, arrow, fill);
}

void TqxSpinEditViewInfo::DrawUltraFlatButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, bool AOffice11) {
    TqxEditButtonViewInfo* button = ButtonInfo(AButtonVisibleIndex);
    const TqxEditButtonViewInfoData& data = button->Data;
    // Quiet buttons get no visible border; hot and pressed ones get highlight lines on selected
    // sides.
    const bool quiet = data.State == ebsDisabled || data.State == ebsNormal;
    TColor color;
    if (data.Transparent)
        color = data.BackgroundColor;
    else if (data.State == ebsDisabled)
        color = clBtnFace;
    else if (data.State == ebsNormal)
        color = AOffice11 ? Office11FaceColor() : clBtnFace;
    else
        color = GetEditButtonHighlightColor(data.State == ebsPressed, AOffice11);
    const bool vertical = ButtonsPosition == sbpVert;
    const bool two = ButtonCount() == 2;
    Integer kind = 0;
    // The kind picks the sides that get a highlight line. In sbpHorzLeftRight the leftmost button,
    // down of two or fast down of four, has kind 0 and a line on its right only. In sbpVert a pair
    // on its own uses 5 and 6, without a right line, while between fast buttons it uses 3 and 4,
    // with lines on both sides.
    switch (button->ButtonIndex) {
    case kDown: kind = vertical ? (two ? 6 : 4) : (ButtonsPosition == sbpHorzLeftRight && two ? 0 : 1); break;
    case kUp: kind = two ? (vertical ? 5 : 2) : (vertical ? 3 : 1); break;
    case kFastDown: kind = ButtonsPosition == sbpHorzLeftRight ? 0 : 1; break;
    default: kind = 2; break;
    }
    TRect r = button->Bounds;
    if (quiet) {
        // Framing in the face colour covers the outer pixel without showing a line.
        ACanvas->FrameRect(r, color, 1);
        InflateRect(r.AsRect(), -1, -1);
    } else {
        // A button that starts at the editor's left border drops its own left line there; kinds 3
        // and 4 keep it.
        const bool atBorderLeft = r.Left == BorderRect.Left;
        TqxBorders sides;
        switch (kind) {
        case 0: sides = TqxBorders{bRight}; break;
        case 1: sides = atBorderLeft ? TqxBorders{bRight} : TqxBorders{bLeft, bRight}; break;
        case 2: sides = TqxBorders{bLeft}; break;
        case 3: sides = TqxBorders{bLeft, bRight, bBottom}; break;
        case 4: sides = TqxBorders{bLeft, bTop, bRight}; break;
        case 5: sides = atBorderLeft ? TqxBorders{bBottom} : TqxBorders{bLeft, bBottom}; break;
        default: sides = atBorderLeft ? TqxBorders{bTop} : TqxBorders{bLeft, bTop}; break;
        }
        DrawRectSides(ACanvas, r, sides, GetEditBorderHighlightColor(AOffice11));
    }
    DrawButtonContent(ACanvas, AButtonVisibleIndex, r, r, clBtnText, color);
}

void TqxSpinEditViewInfo::DrawButtonContent(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, const TRect& R,
                                            const TRect& AContentRect, TColor AContentColor, TColor ABackgroundColor) {
    TqxEditButtonViewInfo* button = ButtonInfo(AButtonVisibleIndex);
    DrawButtonBackground(ACanvas, AButtonVisibleIndex, ABackgroundColor, R);
    const Integer code = button->ButtonIndex;
    const bool up = code == kUp || code == kFastUp;
    // Left and right are the default because the fast buttons point sideways in every layout; only
    // the plain pair in sbpVert turns its arrows up and down.
    Integer direction = up ? kArrowRight : kArrowLeft;
    if (ButtonsPosition == sbpVert && code == kDown) direction = kArrowDown;
    if (ButtonsPosition == sbpVert && code == kUp) direction = kArrowUp;
    const bool doubled = code >= kFastDown;
    if (button->Data.State != ebsDisabled) {
        DrawArrowGlyphs(ACanvas, ArrowSize, AContentRect, direction, doubled, button->Data.State == ebsPressed,
                        AContentColor);
        return;
    }
    // Disabled arrows look engraved: a highlight copy one pixel right and down, then the
    // shadow-coloured arrow over it. Swapping the two calls would let the highlight cover the
    // arrow.
    TRect shifted = AContentRect;
    OffsetRect(shifted.AsRect(), 1, 1);
    DrawArrowGlyphs(ACanvas, ArrowSize, shifted, direction, doubled, false, clBtnHighlight);
    DrawArrowGlyphs(ACanvas, ArrowSize, AContentRect, direction, doubled, false, clBtnShadow);
}

QV_DEFINE_CLASS(TqxSpinEditViewInfo) { c.Constructor<>(); }
