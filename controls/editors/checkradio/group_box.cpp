/*
 * Lays out and paints a group box, a container control whose frame line runs through the middle of
 * a caption on one of its four sides, or whose caption stands in the centre. The control keeps its
 * own copies of the caption's font and text, turned and stripped of prefixes for a side caption.
 * Calculate refreshes both copies and places CaptionRect; InternalPaint then draws the frame with
 * that rectangle clipped out and the caption in a second pass. The extents, DrawFrame and
 * DrawNativeFrame each work out the frame line from the height of the caption font, so a change to
 * one must be matched in the others.
 */
#include "controls/editors/checkradio/group_box.h"

#include <algorithm>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/gdi_handles.h"

namespace {

// Part and state numbers belong to the Button theme class, so they are used with the totButton
// handle.
constexpr int kGroupBoxPart = 4;       // BP_GROUPBOX
constexpr int kGroupBoxNormal = 1;     // GBS_NORMAL
constexpr int kGroupBoxDisabled = 2;   // GBS_DISABLED
constexpr int kThemeTextColor = 3803;  // TMT_TEXTCOLOR
// Where a caption starts from the corner along its side.
constexpr Integer kCaptionIndent = 8;
// Calculate keeps this many pixels free when it places captions, and DrawFrame paints background
// of this width beside a shadow that starts lower.
constexpr Integer kShadowWidth = 3;

// Escapements of the turned captions, in tenths of a degree.
constexpr LONG kLeftCaptionEscapement = 900;
// GDI counts escapement counterclockwise, so 900 runs the left caption from bottom to top and 2700
// runs the right one from top to bottom.
constexpr LONG kRightCaptionEscapement = 2700;

}  // namespace

// Compares by range, so it depends on the declared order of the alignments: top, bottom, left,
// right, then centre. A new alignment must be put inside the group of its side.
TqxCaptionSide CaptionSideOf(TqxCaptionAlignment AAlignment) {
    if (AAlignment <= alTopRight) return csdTop;
    if (AAlignment <= alBottomRight) return csdBottom;
    if (AAlignment <= alLeftBottom) return csdLeft;
    if (AAlignment <= alRightBottom) return csdRight;
    return csdCenter;
}

// --- TqxCustomGroupBoxProperties ------------------------------------------------------

TqxEditControlClass TqxCustomGroupBoxProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxCustomGroupBox>();
}

// The view data and view info classes go together: Calculate casts the view info to
// TqxGroupBoxViewInfo and places no caption when the cast fails.
TClass TqxCustomGroupBoxProperties::GetViewDataClass() const { return TqxGroupBoxViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomGroupBoxProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxGroupBoxViewInfo>();
}

QV_DEFINE_CLASS(TqxCustomGroupBoxProperties) {}

QV_DEFINE_CLASS(TqxGroupBoxButtonViewInfo) { c.Constructor<>(); }

// --- TqxGroupBoxViewData ---------------------------------------------------------------

TqxCustomGroupBox* TqxGroupBoxViewData::GroupBox() const { return dynamic_cast<TqxCustomGroupBox*>(GetEdit()); }

// Without a group box control, the layout falls back to a caption at the top left.
TqxCaptionAlignment TqxGroupBoxViewData::Alignment() const {
    TqxCustomGroupBox* box = GroupBox();
    return box ? box->Alignment() : alTopLeft;
}

// Measures a fixed sample, not the caption, so the frame line stays in place when the text changes
// or is empty. Without a control, the style's paint font is measured. The shared screen canvas is
// left with the font set here.
Integer TqxGroupBoxViewData::CaptionHeight() const {
    TqxScreenCanvas* canvas = ContainerScreenCanvas();
    TqxCustomGroupBox* box = GroupBox();
    canvas->SetFont(box ? box->CaptionFont() : Style->GetPaintFont());
    return canvas->TextHeight(L"Qq");
}

// Mouse position, buttons and focus are ignored, so the box has just the normal and the disabled
// state.
TqxContainerState TqxGroupBoxViewData::GetContainerState(const TRect&, const TPoint&, Integer, TShiftState, bool) {
    return Enabled ? TqxContainerState{qcsNormal} : TqxContainerState{qcsDisabled};
}

TColor TqxGroupBoxViewData::GetBorderColor() {
    const TqxContainerBorderStyle style = Style->BorderStyle();
    // These two styles ignore the style's border colour: they take the edit highlight colour when
    // enabled and the button shadow colour when disabled.
    if (style != cbsUltraFlat && style != cbsOffice11) return Style->BorderColor();
    return Enabled ? GetEditBorderHighlightColor(style == cbsOffice11) : clBtnShadow;
}

// Widens the inherited extent on the caption's side so that the frame line passes through the
// caption's middle. A font height of 13 gives 13 / 2 + 1 = 7 at the top or bottom and 6 at the
// left or right, because turned captions sit one pixel further out.
void TqxGroupBoxViewData::GetBorderExtent(TRect& R) {
    TqxCustomEditViewData::GetBorderExtent(R);
    const TqxCaptionAlignment alignment = Alignment();
    if (IsInplace || alignment == alCenterCenter) return;
    const Integer h = CaptionHeight();
    switch (CaptionSideOf(alignment)) {
    case csdTop: R.Top = h / 2 + 1; break;
    case csdBottom: R.Bottom = h / 2 + 1; break;
    case csdLeft: R.Left = h / 2; break;
    case csdRight: R.Right = h / 2; break;
    default: break;
    }
}

void TqxGroupBoxViewData::GetContentExtent(TqxCanvas*, TqxCustomEditViewInfo*, TRect& R) {
    // Calls the inherited GetBorderExtent, not the override above, so the sides without a caption
    // keep the plain border width.
    TqxCustomEditViewData::GetBorderExtent(R);
    const TqxCaptionAlignment alignment = Alignment();
    if (IsInplace || alignment == alCenterCenter) return;
    // Children must clear the whole caption and not just its half: a font height of 13 keeps 16
    // pixels free on that side.
    const Integer h = CaptionHeight() + 3;
    switch (CaptionSideOf(alignment)) {
    case csdTop: R.Top = h; break;
    case csdBottom: R.Bottom = h; break;
    case csdLeft: R.Left = h; break;
    case csdRight: R.Right = h; break;
    default: break;
    }
}

// The shadow falls to the right and below, the same sides where a bottom or right caption sits, so
// those two captions switch it off.
bool TqxGroupBoxViewData::HasShadow() {
    const TqxCaptionSide side = CaptionSideOf(Alignment());
    return side != csdBottom && side != csdRight && TqxCustomEditViewData::HasShadow();
}

bool TqxGroupBoxViewData::IsNativeStyle(TqxLookAndFeel* ALookAndFeel) const {
    // Office 11 look also counts as native. The test asks for the Edit theme while painting opens
    // the Button theme, so the paint code checks that handle for null itself.
    return ALookAndFeel && (ALookAndFeel->GetNativeStyle() || ALookAndFeel->GetKind() == lfOffice11) &&
           NativeStyleThemeUsable(totEdit);
}

void TqxGroupBoxViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                    TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    auto* vi = dynamic_cast<TqxGroupBoxViewInfo*>(AViewInfo);
    TqxCustomGroupBox* box = GroupBox();
    // Painting reads the alignment, caption and background settings through this pointer; it is
    // null when no group box control stands behind the view data.
    if (vi) vi->Edit = box;
    // Both copies must be current before anything is measured, since CaptionHeight and the caption
    // measurement below use them.
    if (box && !IsInplace) {
        box->UpdateCaptionFont();
        box->UpdateCaptionText();
    }
    TqxCustomEditViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    if (!vi || !box || IsInplace) return;
    // Cleared first, so an empty caption leaves an empty rectangle and not the one from the last
    // layout.
    vi->CaptionRect = TRect();
    const String& text = box->CaptionText();
    if (text.empty()) return;
    const TqxCaptionAlignment alignment = box->Alignment();
    const TqxCaptionSide side = CaptionSideOf(alignment);
    // A single-line measurement; prefixes count only for captions that are not turned.
    ACanvas->SetFont(box->CaptionFont());
    // DT_CALCRECT moves only the right and bottom edges here, so the indent is subtracted again to
    // get the width.
    RECT measured{kCaptionIndent, 0, kCaptionIndent, ACanvas->TextHeight(L"Qq")};
    UINT flags = static_cast<UINT>(DrawTextBiDiModeFlags(box, DT_CALCRECT | DT_SINGLELINE));
    // UpdateCaptionText has already removed the prefixes for these sides, so an ampersand still in
    // the text is a literal character and must be measured.
    if (side == csdLeft || side == csdRight) flags |= DT_NOPREFIX;
    ::DrawTextW(ACanvas->GetHandle(), text.c_str(), static_cast<int>(text.size()), &measured, flags);
    const Integer w = measured.right - kCaptionIndent;
    const Integer h = measured.bottom - measured.top;
    const Integer S = Style->Shadow() ? kShadowWidth : 0;
    const Integer W = ABounds.Width();
    const Integer H = ABounds.Height();
    TRect R;
    // For turned captions the text width w runs down the side and the text height h runs across
    // it. All positions count from a zero origin, as only the width and height of ABounds are
    // used.
    switch (side) {
    case csdLeft:
        R.Left = -1;
        R.Right = h - 1;
        if (alignment == alLeftTop) {
            R.Top = kCaptionIndent;
            R.Bottom = kCaptionIndent + w;
        } else if (alignment == alLeftCenter) {
            // Anchored at the bottom, where the upward-reading text begins. With H 105, no shadow
            // and w 40, Bottom is 105 - 65 / 2 = 73 and Top is 33.
            R.Bottom = H - S - (H - S - w) / 2;
            R.Top = R.Bottom - w;
        } else {
            R.Bottom = H - S - kCaptionIndent;
            R.Top = R.Bottom - w;
        }
        break;
    case csdRight:
        // Reaches one pixel past the right edge, mirroring the left caption, which starts at -1.
        R.Left = W - h + 1;
        R.Right = W + 1;
        if (alignment == alRightTop) {
            R.Top = kCaptionIndent;
            R.Bottom = kCaptionIndent + w;
        } else if (alignment == alRightCenter) {
            R.Top = (H - w) / 2;
            R.Bottom = R.Top + w;
        } else {
            R.Top = H - kCaptionIndent - w;
            R.Bottom = H - kCaptionIndent;
        }
        break;
    default:
        switch (alignment) {
        case alTopLeft:
        case alBottomLeft: R.Left = kCaptionIndent; break;
        case alTopRight:
        // With W 185, a shadow of 3 and w 50, the caption runs from 124 to 174, leaving the indent
        // and the shadow to its right.
        case alBottomRight: R.Left = W - kCaptionIndent - S - w; break;
        default: R.Left = (W - S - w) / 2; break;
        }
        R.Right = R.Left + w;
        if (side == csdTop)
            R.Top = 0;
        else if (side == csdBottom)
            R.Top = H - h - 2;
        else
            R.Top = (H - S - h) / 2;
        R.Bottom = R.Top + h;
        break;
    }
    vi->CaptionRect = R;
}

QV_DEFINE_CLASS(TqxGroupBoxViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- TqxGroupBoxViewInfo ---------------------------------------------------------------

TqxEditButtonViewInfoClass TqxGroupBoxViewInfo::GetButtonViewInfoClass() const {
    return TqxEditButtonViewInfoClass::Of<TqxGroupBoxButtonViewInfo>();
}

void TqxGroupBoxViewInfo::InternalPaint(TqxCanvas* ACanvas) {
    // An in-place box has no frame or caption: with a control it is a plain background, and
    // without one the value is painted as text.
    if (IsInplace) {
        if (Edit)
            FillRectSolid(ACanvas, Bounds, BackgroundColor);
        else
            PaintTextEditViewInfo(ACanvas, this);
        return;
    }
    if (!Edit || Edit->CaptionText().empty()) {
        DrawFrame(ACanvas, TRect());
        return;
    }
    {
        // The braces end this clip before the second pass saves its own; otherwise that pass would
        // save a region with the caption cut out and could not paint there. The guard is declared
        // after the saved region, so it runs while the region still exists.
        std::unique_ptr<TqxRegion> saved(ACanvas->GetClipRegion());
        TScopeExit restore([&] { ACanvas->SetClipRegion(saved.release(), rcmSet); });
        ACanvas->ExcludeClipRect(CaptionRect);
        DrawFrame(ACanvas, CaptionRect);
    }
    std::unique_ptr<TqxRegion> saved(ACanvas->GetClipRegion());
    TScopeExit restore([&] { ACanvas->SetClipRegion(saved.release(), rcmSet); });
    // Limits the background and text of the second pass to the caption, so the frame just drawn
    // stays intact.
    ACanvas->IntersectClipRect(CaptionRect);
    if (Edit->IsTransparentBackground())
        DrawParentBackground(Edit, ACanvas->Canvas(), CaptionRect);
    else
        FillRectSolid(ACanvas, CaptionRect, BackgroundColor);
    DrawCaption(ACanvas);
    if (Edit->IsPaintingDataCopy())
        for (Integer i = 0; i < ButtonCount(); ++i) DrawButton(ACanvas, i);
}

void TqxGroupBoxViewInfo::DrawNativeFrame(TqxCanvas* ACanvas, const TRect& ACaptionRect) {
    const int state = Enabled ? kGroupBoxNormal : kGroupBoxDisabled;
    HTHEME theme = CachedThemeHandle(totButton);
    // Chooses what lies behind the frame: the parent for a transparent box, the theme's view of
    // the parent when the group box part lets it show through, or else a solid fill.
    if (Edit->IsTransparent()) {
        DrawParentBackground(Edit, ACanvas->Canvas(), Bounds);
    } else if (Edit->IsNativeBackground() && theme &&
               qd::IsThemeBackgroundPartiallyTransparent(theme, kGroupBoxPart, state)) {
        qd::DrawThemeParentBackground(Edit->Handle(), ACanvas->GetHandle(), &Bounds);
    } else {
        FillRectSolid(ACanvas, Bounds, BackgroundColor);
    }
    // By now the background is painted, so a box without a border, or without an open theme, is
    // complete.
    if (GetBorderStyle() == cbsNone || !theme) return;
    const TqxCaptionAlignment alignment = Edit->Alignment();
    if (alignment != alCenterCenter && !ACaptionRect.IsEmpty()) ACanvas->ExcludeClipRect(ACaptionRect);
    ACanvas->SetFont(Edit->CaptionFont());
    // Moves the themed frame in by half the font height, so its line meets the caption's middle:
    // with a height of 13 the top goes from 0 to 6.
    const Integer half = ACanvas->TextHeight(L"Qq") / 2;
    TRect R = Bounds;
    switch (CaptionSideOf(alignment)) {
    case csdTop: R.Top += half; break;
    case csdBottom: R.Bottom -= half; break;
    case csdLeft: R.Left += half; break;
    case csdRight: R.Right -= half; break;
    default: break;
    }
    qd::DrawThemeBackgroundByRef(theme, ACanvas->GetHandle(), kGroupBoxPart, state, R);
}

// Paints from the outside in: the band beyond the frame line, the border, the shadow, then the
// background. Each border strip leaves the clip once drawn, so the last fill cannot cover it.
void TqxGroupBoxViewInfo::DrawFrame(TqxCanvas* ACanvas, const TRect& ACaptionRect) {
    if (NativeStyle) {
        DrawNativeFrame(ACanvas, ACaptionRect);
        return;
    }
    const bool transparent = Edit && Edit->IsTransparent();
    const TqxCaptionAlignment alignment = Edit ? Edit->Alignment() : alTopLeft;
    const TqxCaptionSide side = CaptionSideOf(alignment);
    const Integer W = Bounds.Width();
    const Integer H = Bounds.Height();
    ACanvas->SetFont(Edit ? Edit->CaptionFont() : Font);
    const Integer h = ACanvas->TextHeight(L"Qq");
    const Integer bw = ContainerBorderWidth(GetBorderStyle());
    // The border rectangle with its caption side at the inset of its neighbour.
    TRect R = BorderRect;
    // The caption side of BorderRect is already moved in to the caption's middle. Borrowing the
    // neighbouring inset gives the rectangle the frame would have without a caption, which the
    // bands and the shadow need.
    switch (side) {
    case csdTop: R.Top = R.Left; break;
    case csdLeft: R.Left = R.Top; break;
    case csdBottom: R.Bottom = H - (W - R.Right); break;
    case csdRight: R.Right = W - (H - R.Bottom); break;
    default: break;
    }
    InflateRect(R.AsRect(), bw, bw);
    // R2 keeps this outer rectangle for the bands and the shadow, while R shrinks as the border is
    // drawn.
    TRect R2 = R;
    // Outer edge of the frame line on the caption side. A font height of 13 and a border of 1 give
    // 6, one less than the extent of 7 because the border lies outside BorderRect.
    const Integer o = alignment == alCenterCenter ? bw : h / 2 + 1 - bw;
    auto band = [&](const TRect& B) {
        // Transparent boxes skip the band because the parent background is painted over the whole
        // bounds at the end.
        if (!transparent) FillRectSolid(ACanvas, B, BackgroundColor);
    };
    switch (side) {
    case csdTop:
        band(TRect(R2.Left, 0, R2.Right, o));
        R.Top = o;
        break;
    case csdBottom:
        band(TRect(R2.Left, H - o, R2.Right, Bounds.Bottom));
        R.Bottom = H - o;
        break;
    case csdLeft:
        band(TRect(0, R2.Top, o - 1, R2.Bottom));
        // One pixel less than at the top, to match the turned caption, which is shifted one pixel
        // outwards; with o at 6 the line starts in column 5.
        R.Left = o - 1;
        break;
    case csdRight:
        band(TRect(W - o + 1, R2.Top, Bounds.Right, R2.Bottom));
        R.Right = W - o + 1;
        break;
    default: break;
    }
    // The border: each drawn strip is filled, then left out of the clip.
    auto leaveOut = [&](const TRect& AInner) {
        // Compares the old and new rectangle side by side. A side that has not moved excludes
        // nothing, so the area of a missing edge can still be filled with background.
        const TRect before = R;
        R = AInner;
        if (before.Left != R.Left) ACanvas->ExcludeClipRect(TRect(before.Left, before.Top, R.Left, before.Bottom));
        if (before.Top != R.Top) ACanvas->ExcludeClipRect(TRect(before.Left, before.Top, before.Right, R.Top));
        if (before.Right != R.Right) ACanvas->ExcludeClipRect(TRect(R.Right, before.Top, before.Right, before.Bottom));
        if (before.Bottom != R.Bottom)
            ACanvas->ExcludeClipRect(TRect(before.Left, R.Bottom, before.Right, before.Bottom));
    };
    auto strip = [&](TqxBorders ASides, TColor AColor) {
        TRect inner = R;
        DrawRectSides(ACanvas, inner, ASides * Edges, AColor);
        leaveOut(inner);
    };
    switch (GetBorderStyle()) {
    case cbsSingle: strip(qxBordersAll, BorderColor); break;
    // Each strip shrinks R, so the second call draws its line directly inside the first.
    case cbsThick:
        strip(qxBordersAll, BorderColor);
        strip(qxBordersAll, BorderColor);
        break;
    case cbsFlat:
        strip(qxBordersAll, clBtnShadow);
        strip(qxBordersAll, clBtnHighlight);
        break;
    case cbs3D: {
        // Without Ctl3D the border keeps its two-pixel thickness: a window frame line with a line
        // of background inside it.
        if (Edit && !Edit->Ctl3D()) {
            strip(qxBordersAll, clWindowFrame);
            strip(qxBordersAll, BackgroundColor);
            break;
        }
        // An etched line: highlight one pixel right and down, shadow over it.
        const TRect outer = R;
        TRect light(outer.Left + 1, outer.Top + 1, outer.Right, outer.Bottom);
        DrawRectSides(ACanvas, light, Edges, clBtnHighlight);
        TRect dark(outer.Left, outer.Top, outer.Right - 1, outer.Bottom - 1);
        DrawRectSides(ACanvas, dark, Edges, clBtnShadow);
        // The shifted lines miss two corner pixels, bottom left and top right. They are filled
        // here because the strips are about to leave the clip, after which the last fill could not
        // reach them.
        FillRectSolid(ACanvas, TRect(outer.Left, outer.Bottom - 1, outer.Left + 1, outer.Bottom), BackgroundColor);
        FillRectSolid(ACanvas, TRect(outer.Right - 1, outer.Top, outer.Right, outer.Top + 1), BackgroundColor);
        // Both lines are left out of the clip.
        leaveOut(TRect(outer.Left + (Edges.Contains(bLeft) ? 2 : 0), outer.Top + (Edges.Contains(bTop) ? 2 : 0),
                       outer.Right - (Edges.Contains(bRight) ? 2 : 0),
                       outer.Bottom - (Edges.Contains(bBottom) ? 2 : 0)));
        break;
    }
    default: break;
    }
    if (Shadow) {
        ShrinkRectWhereNoBorder(R2, Edges, bw);
        // The frame line starts lower than R2, so the corner beside it gets background before the
        // shadow is moved down to the line. With o at 6 the band ends at 9, where the top of the
        // shadow's right side begins. A left caption does the same along the bottom, ending at o +
        // 2.
        if (side == csdTop) {
            band(TRect(R2.Right, R2.Top, R2.Right + kShadowWidth, o + kShadowWidth));
            R2.Top = o;
        } else if (side == csdLeft) {
            band(TRect(R2.Left, R2.Bottom, o + 2, R2.Bottom + kShadowWidth));
            R2.Left = o - 1;
        }
        DrawContainerShadow(ACanvas, R2);
    }
    // Comes last and relies on the clip to spare the border. The parent is painted over the full
    // bounds since no bands were filled; the solid fill needs just the inside, R.
    if (transparent)
        DrawParentBackground(Edit, ACanvas->Canvas(), Bounds);
    else
        FillRectSolid(ACanvas, R, BackgroundColor);
}

void TqxGroupBoxViewInfo::DrawCaption(TqxCanvas* ACanvas) {
    ACanvas->SetFont(Edit->CaptionFont());
    // The font's colour is the fallback; under native style the theme's text colour for the
    // enabled or disabled state replaces it if the theme supplies one.
    TColor textColor = Edit->CaptionFont()->Color();
    if (NativeStyle)
        if (HTHEME theme = CachedThemeHandle(totButton)) {
            COLORREF color;
            if (SUCCEEDED(qd::GetThemeColor(theme, kGroupBoxPart, Enabled ? kGroupBoxNormal : kGroupBoxDisabled,
                                            kThemeTextColor, &color)))
                textColor = static_cast<TColor>(color);
        }
    const HDC dc = ACanvas->GetHandle();
    SetTextColor(dc, ColorToRGB(textColor));
    SetBkMode(dc, TRANSPARENT);
    const String& text = Edit->CaptionText();
    const TqxCaptionSide side = CaptionSideOf(Edit->Alignment());
    // DrawTextW does not support turned fonts, so side captions go through ExtTextOutW, which
    // takes a starting point. Left text starts at the bottom and runs up; right text starts at the
    // top right corner and runs down.
    if (side == csdLeft || side == csdRight) {
        const bool left = side == csdLeft;
        const Integer x = left ? CaptionRect.Left : CaptionRect.Right;
        const Integer y = left ? CaptionRect.Bottom - 1 : CaptionRect.Top + 1;
        // The turned font itself: a canvas font keeps only the plain attributes.
        TDCSelection turned(dc, Edit->CaptionFont()->Handle());
        ExtTextOutW(dc, x, y, ETO_CLIPPED, CaptionRect.AsRect(), text.c_str(), static_cast<UINT>(text.size()), nullptr);
        return;
    }
    // Uses the same bidirectional and single-line flags as the measurement in Calculate, so the
    // text fits CaptionRect and prefixes are underlined.
    RECT r = *CaptionRect.AsRect();
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              static_cast<UINT>(DrawTextBiDiModeFlags(Edit, DT_SINGLELINE)));
}

QV_DEFINE_CLASS(TqxGroupBoxViewInfo) { c.Constructor<>(); }

// --- TqxCustomGroupBox -----------------------------------------------------------------

TqxCustomGroupBox::TqxCustomGroupBox(TComponent* AOwner)
    : TqxCustomGroupBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomGroupBoxProperties>()) {}

// Lets a derived box supply its own properties class; the other constructor delegates here, so the
// setup runs once.
TqxCustomGroupBox::TqxCustomGroupBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomEdit(AOwner, APropertiesClass) {
    InitializeGroupBox();
}

TqxCustomGroupBox::~TqxCustomGroupBox() = default;

void TqxCustomGroupBox::InitializeGroupBox() {
    SetControlStyle(ControlStyle() + csAcceptsControls + csCaptureMouse + csClickEvents);
    // The container's constructor could not ask this class's DefaultParentColor.
    InitParentColor();
    SetBounds(Left(), Top(), 185, 105);
    SetAutoSize(false);
    UpdateCaptionFont();
    SetTabStop(false);
}

// The copies are renewed before the refresh because a caption that changes sides needs a different
// turn and prefix handling. Realign follows because the client area moves with the caption.
void TqxCustomGroupBox::SetAlignment(TqxCaptionAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    UpdateCaptionFont();
    UpdateCaptionText();
    RefreshContainer(false);
    Realign();
}

void TqxCustomGroupBox::UpdateCaptionFont() {
    TFont* paintFont = captionFont_ ? ActiveStyle()->GetPaintFont() : nullptr;
    if (!paintFont) return;
    // Starts again from the paint font each time, so the turn of a side caption does not stay when
    // the caption moves to the top or bottom.
    captionFont_->Assign(paintFont);
    const TqxCaptionSide side = CaptionSideOf(alignment_);
    if (side != csdLeft && side != csdRight) return;
    // Only outline fonts turn: a raster font becomes Arial first.
    {
        TWindowDC screen(nullptr);
        TDCSelection selection(screen, captionFont_->Handle());
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        // The metrics describe the font GDI really selected, which may differ from the name asked
        // for, so the test needs a device context.
        if ((metrics.tmPitchAndFamily & TMPF_TRUETYPE) == 0) captionFont_->SetName(L"Arial");
    }
    LOGFONTW logFont{};
    GetObjectW(captionFont_->Handle(), sizeof(logFont), &logFont);
    const LONG escapement = side == csdLeft ? kLeftCaptionEscapement : kRightCaptionEscapement;
    if (logFont.lfEscapement == escapement) return;
    logFont.lfEscapement = escapement;
    // GDI's compatible graphics mode expects escapement and orientation to be equal, so both are
    // set. The precision below keeps the font mapper to TrueType fonts, which can turn.
    logFont.lfOrientation = escapement;
    logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    captionFont_->SetHandle(CreateFontIndirectW(&logFont));
}

// Side captions are drawn by ExtTextOutW, which would show the prefix itself, so "&Options"
// becomes "Options". Other captions keep it for DrawTextW to underline.
void TqxCustomGroupBox::UpdateCaptionText() {
    const TqxCaptionSide side = CaptionSideOf(alignment_);
    if (side == csdLeft || side == csdRight)
        StripHotKeyPrefixes(Caption(), captionText_);
    else
        captionText_ = Caption();
}

// Focus and hot tracking do not change the active style, and so do not change the caption font
// either.
TqxContainerStyle* TqxCustomGroupBox::InternalGetActiveStyle() { return Enabled() ? GetStyle() : GetStyleDisabled(); }

bool TqxCustomGroupBox::IsNativeBackground() {
    // A transparent box is left out because it draws the parent itself, without asking the theme.
    return ViewInfo()->NativeStyle && ParentBackground() && !IsInplace() && !Transparent();
}

void TqxCustomGroupBox::ContainerStyleChanged(TObject* Sender) {
    // The caption font is a copy and would go stale. It is renewed before the inherited handling
    // so that a layout started there measures the new font.
    UpdateCaptionFont();
    TqxCustomEdit::ContainerStyleChanged(Sender);
}

void TqxCustomGroupBox::LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) {
    TqxCustomEdit::LookAndFeelChanged(Sender, AChangedValues);
    Invalidate();
}

void TqxCustomGroupBox::FontChanged() {
    TqxCustomEdit::FontChanged();
    // The caption's height decides the content extent, so children must be laid out again when the
    // font changes.
    Realign();
}

void TqxCustomGroupBox::TextChanged() {
    TqxCustomEdit::TextChanged();
    // The copy must be renewed before the refresh, or an old text could be measured and drawn.
    UpdateCaptionText();
    RefreshContainer(false);
}

// The caption reaches beyond the frame line, so on its side the visible area extends to the
// control's edge.
void TqxCustomGroupBox::GetVisibleBounds(TRect& R) {
    TqxCustomEdit::GetVisibleBounds(R);
    switch (CaptionSideOf(alignment_)) {
    case csdTop: R.Top = 0; break;
    case csdBottom: R.Bottom = Height(); break;
    case csdLeft: R.Left = 0; break;
    case csdRight: R.Right = Width(); break;
    default: break;
    }
}

void TqxCustomGroupBox::AdjustClientRect(TRect& Rect) {
    if (IsDestroying()) return;
    // Builds temporary view data so that the extent reflects the current style and caption font.
    // The incoming rectangle is replaced, not narrowed: in a box of 185 by 105, a top extent of 16
    // and 2 elsewhere give 2, 16, 183, 103.
    std::unique_ptr<TqxCustomEditViewData> data(CreateViewData());
    InitializeViewData(data.get());
    TRect extent;
    data->GetContentExtent(ContainerScreenCanvas(), GetViewInfo(), extent);
    Rect = TRect(extent.Left, extent.Top, Width() - extent.Right, Height() - extent.Bottom);
}

void TqxCustomGroupBox::CMDialogChar(TWMKey& Message) {
    // Tests the raw caption, since the copy for a side caption has lost its prefix. A match moves
    // the focus to the first child and sets the result to mark the key as handled; other keys go
    // to the inherited handler.
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        // The flag lets a button group offer its buttons as tab stops meanwhile.
        TFlagScope selecting(selectingFirst_);
        SelectFirst();
        Message.Result = 1;
        return;
    }
    TqxCustomEdit::CMDialogChar(Message);
}

QV_DEFINE_CLASS(TqxCustomGroupBox) {}

// --- TqxGroupBox -----------------------------------------------------------------------

TqxGroupBox::TqxGroupBox(TComponent* AOwner)
    : TqxCustomGroupBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomGroupBoxProperties>()) {}

QV_DEFINE_CLASS(TqxGroupBox) {
    using E = TqxGroupBox;
    c.Constructor<TComponent*>();
    c.Publish(L"Align");
    c.Property(L"Alignment", &E::Alignment, &E::SetAlignment).Default(alTopLeft);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &E::Caption, &E::SetCaption);
    // Stored(false) keeps this property, Color and Font out of the saved form, though they can be
    // set like the others.
    c.Property(L"CaptionBkColor", &E::CaptionBkColor, &E::SetCaptionBkColor).Type(TypeInfoTColor()).Stored(false);
    c.Property(L"Color", &E::GetColor, &E::SetColor).Type(TypeInfoTColor()).Stored(false);
    c.Publish({L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"Font", &E::GetFont, &E::SetFont).Stored(false);
    c.Property(L"LookAndFeel", &E::LookAndFeel, &E::SetLookAndFeel);
    c.Publish(L"ParentBackground").Default(true);
    c.Publish({L"ParentBiDiMode"});
    c.Publish(L"ParentColor").Default(true);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"Style", L"StyleDisabled",
               L"StyleFocused", L"StyleHot", L"TabOrder"});
    // Must agree with InitializeGroupBox, which turns TabStop off: a value equal to the default is
    // not saved, so a mismatch would change it on loading.
    c.Publish(L"TabStop").Default(false);
    c.Property(L"Transparent", &E::Transparent, &E::SetTransparent).Default(false);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDock", L"OnEndDrag",
               L"OnEnter", L"OnExit", L"OnStartDock", L"OnStartDrag"});
}
